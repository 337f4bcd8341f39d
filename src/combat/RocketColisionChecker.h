#pragma once
// Wreck effects, carried by the player's control object (tagged "controls"): a dead vehicle, enemy or
// ground target is replaced by an explosion and a burst of physical debris that falls and is cleared
// away. Which debris, and whether the dead object is removed or only switched off, follow its tag:
//
//   tag           debris        console   dead object
//   "Enemy"       dummyCar      "2"       removed
//   "tank"        dummydroid    "dets"    removed
//   "tank1"       robotDummy    "dets"    removed
//   "tank2"       tankDummy     "dets"    removed
//   "tank3"       robotDummy    "dets"    removed
//   "Enemy1"      robotDummy    "dets"    removed
//   "TrafficCar"  dummyCar      "3"       switched off only (also when the control object rams it: "1")
//   any other     nothing happens

#include "platform/scene/Component.h"

#include <string_view>

namespace nr {

struct WreckRow;

class RocketColisionChecker : public Behaviour {
  public:
    SceneObject* bulletCarExplosion = nullptr;
    SceneObject* dummyCar = nullptr;
    SceneObject* dummydroid = nullptr;
    SceneObject* robotDummy = nullptr;
    SceneObject* tankDummy = nullptr;

    /// Seconds the debris pieces and the explosion copy last.
    static constexpr float kDebrisLife = 3;
    static constexpr float kExplosionLife = 3;
    /// Upward push of every debris piece; the sideways push is drawn from -kDebrisSpread..kDebrisSpread.
    static constexpr float kDebrisLift = 20;
    static constexpr float kDebrisSpread = 10;

    /// Wrecks `colinfo` as its tag says (see the table above).
    void show_damgaecar(SceneObject* colinfo);

    /// Makes the sounds of the explosion and the debris ready, so the first wreck does not wait for them.
    void start() override;
    void onCollisionEnter(const Collision& c) override;
    std::string validate() const override;

  private:
    void wreck(SceneObject* colinfo, const WreckRow& row, std::string_view line);
    void scatter(SceneObject* debris);
};

}  // namespace nr
