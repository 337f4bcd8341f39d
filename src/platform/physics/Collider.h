#pragma once
// Colliders: the shapes an object has in the physics world. Without a Rigidbody on the object or a
// parent, a collider is static and follows its object's transform; under a Rigidbody, the solid
// colliders of the object and its children form that body's shape. A trigger pushes nothing: it reports
// the solid colliders that enter it, stay in it (every physics step) and leave it, to the running
// behaviours of both objects (and of the Rigidbody's object when a side moves with a body on another
// object). A body that moves or is switched on inside a trigger enters it, one that moves out, is
// switched off or is destroyed leaves it; a static collider meets a trigger only once its own transform
// has moved, and triggers never meet each other.

#include "platform/physics/PhysicsFieldTypes.h"
#include "platform/scene/Component.h"

#include <memory>
#include <string>

namespace nr {

class Rigidbody;
namespace physics {
class BulletWorld;
class CharacterMotor;
struct ColliderState;
}  // namespace physics

/// A world-space axis-aligned box.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half the size
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
};

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    /// A trigger reports overlaps and never pushes or stops anything.
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, in the object's local space.
    Vec3 center;
    /// Surface friction and bounciness (0..1); two surfaces in contact multiply theirs.
    float friction = 0.6f;
    float bounciness = 0;

    /// The tag and layer of the collider's object.
    const std::string& tag() const { return object()->tag(); }
    int layer() const { return object()->layer(); }
    /// The Rigidbody this collider moves with (on its object or a parent), or null for a static one.
    Rigidbody* attachedRigidbody() const;
    /// The world-space box around the shape at its object's pose.
    Bounds bounds() const;
    /// Applies changes made at run time to the shape fields (size, radius, center, isTrigger, friction)
    /// or to the object's scale; the pose needs no call, it is followed.
    void refresh();

    /// The shape in world units, for an object of world scale `scale`.
    struct Shape {
        enum Kind { Box, Sphere, Capsule } kind = Box;
        Vec3 halfExtents;  // box
        float radius = 0;  // sphere, capsule
        float height = 0;  // capsule, end to end
        int axis = 1;      // capsule: 0 x, 1 y, 2 z
    };
    virtual Shape shape(Vec3 scale) const = 0;

    /// The collider joins the physics world while it runs and leaves it when it stops.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class physics::BulletWorld;
    friend class physics::CharacterMotor;
    std::unique_ptr<physics::ColliderState> state_;
};

}  // namespace nr
