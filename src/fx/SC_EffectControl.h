#pragma once
// Feeds up to four target positions to its renderer's effect shader every frame: for each target that
// is set, "_Activate_Target" (or "_Activate_Target_2" to "_4") becomes 1 and "_target" (or "_target2" to
// "_target4") its world position, with 0 as fourth number.

#include "platform/scene/Component.h"

namespace nr {

class MeshRenderer;
struct Material;

class SC_EffectControl : public Behaviour {
  public:
    /// Its renderer and that renderer's material, taken on the first frame.
    MeshRenderer* rend = nullptr;
    Material* mat = nullptr;
    SceneObject* Target = nullptr;
    Vec3 TargetPosition;
    SceneObject* Target2 = nullptr;
    Vec3 TargetPosition2;
    SceneObject* Target3 = nullptr;
    Vec3 TargetPosition3;
    SceneObject* Target4 = nullptr;
    Vec3 TargetPosition4;

    void start() override;
    void update() override;
};

}  // namespace nr
