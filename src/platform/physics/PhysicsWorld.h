#pragma once
// The physics world of one scene. The engine steps it at the fixed step and asks it to deliver the
// trigger and collision events of each step.

#include <memory>

namespace nr {

class Gone;
class Scene;

class PhysicsWorld {
  public:
    virtual ~PhysicsWorld() = default;
    /// Advances the simulation by one fixed step of `dt` game seconds.
    virtual void step(float dt) = 0;
    /// Delivers the trigger enter/stay/leave and collision events of the last step.
    virtual void dispatchEvents() = 0;
    /// Lets go of the colliders and bodies of what `gone` names (the engine is about to free them). The
    /// engine frees a destroyed collider or body only after a step, so its trigger leaves are delivered.
    virtual void forget(const Gone& /*gone*/) {}

    /// The world a new scene gets (the physics module provides it).
    static std::unique_ptr<PhysicsWorld> create(Scene& scene);
};

}  // namespace nr
