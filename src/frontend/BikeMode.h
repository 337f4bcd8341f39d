#pragma once
// The bike entry of the family screen: one of two alternative sets of buttons, by story progress (set 1
// from 30 "levels", set 2 below), and the entry's handler, which stores the bike family.

#include "platform/scene/Component.h"

namespace nr {

class BikeMode : public Behaviour {
  public:
    SceneObject* BikeButton1 = nullptr;
    SceneObject* BikeButton2 = nullptr;
    SceneObject* Back1 = nullptr;
    SceneObject* Back2 = nullptr;
    SceneObject* Select1 = nullptr;
    SceneObject* Select2 = nullptr;
    SceneObject* Back3 = nullptr;
    SceneObject* Back4 = nullptr;

    static constexpr int kSetOneLevels = 30;
    static constexpr int kBikeFamily = 2;

    void start() override;

    /// Shows set 1 or set 2 and hides the other.
    void Robot_levelSelection();
    /// Stores the bike family under "PreMode".
    void TempMode();
};

}  // namespace nr
