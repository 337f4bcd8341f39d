#pragma once
// The goal of a family level: the player (whatever is tagged "Player", on foot or at the wheel) staying in
// the spot's trigger volume for `holdTime` seconds fills the ring; full, the level is won: the level clock
// stops, the HUD objects in `hide` go and `winPanel` opens. Leaving before that empties the ring.

#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class Image;

class RescueSpot : public Behaviour {
  public:
    /// The progress ring (a filled image), shown while the player is inside.
    Image* ring = nullptr;
    float holdTime = 2;
    SceneObject* winPanel = nullptr;
    std::vector<SceneObject*> hide;

    // readable state
    float progress = 0;
    bool rescued = false;

    void onTriggerEnter(Collider* other) override;
    void onTriggerExit(Collider* other) override;
    void onDisable() override;
    void update() override;

  private:
    void showRing(bool shown);
    void win();

    int inside_ = 0;  // player colliders in the volume
};

}  // namespace nr
