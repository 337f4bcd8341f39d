#include "platform/Physics.h"

namespace nr {

namespace {
// Until a physics module is linked, scenes get a world in which nothing moves.
class NullPhysicsWorld final : public PhysicsWorld {
public:
    void step(float) override {}
    void dispatchEvents() override {}
};
}  // namespace

std::unique_ptr<PhysicsWorld> PhysicsWorld::create(Scene&) { return std::make_unique<NullPhysicsWorld>(); }

}  // namespace nr
