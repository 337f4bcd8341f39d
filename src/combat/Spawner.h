#pragma once
// Fills the scene with copies of a template, one at a time: while fewer objects than `enemyCount` carry
// the template's tag, a copy appears every `timeSpawnMax` frames (10 when that is 0 or less), 20 m above
// a point within `radiun` of the spawner, at a random width (x scale) from 5 to 19. The spawner's own
// renderer, a marker for the level designer, is hidden when play begins.

#include "platform/scene/Component.h"

namespace nr {

class Spawner : public Behaviour {
  public:
    SceneObject* Objectman = nullptr;
    int timeSpawnMax = 0;
    int enemyCount = 0;
    int radiun = 0;

    static constexpr int kDefaultInterval = 10;
    static constexpr float kHeight = 20;
    static constexpr int kWidthMin = 5, kWidthMax = 20;  // upper end excluded

    void start() override;
    void update() override;
    std::string validate() const override;

    /// Frames counted since the last copy.
    int framesSinceSpawn() const { return timeSpawn; }
    /// Live, active objects of the scene carrying `tag`.
    int countTagged(std::string_view tag) const;

  private:
    void spawn();

    int timeSpawn = 0;
    bool warned_ = false;
};

}  // namespace nr
