/*
 * Turns a collider's shape description into a Bullet shape, building one for each distinct kind
 * and size and returning the same pointer from then on. Sizes are clamped before the key is made,
 * so lookup and construction use the same numbers. The cache owns the shapes; callers only borrow
 * them.
 */
#include "platform/physics/bullet/ShapeCache.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cstring>

namespace nr::physics {

namespace {
constexpr float kMinSize = 1e-3f;
constexpr float kBoxMargin = 0.04f;

// Hashing the bits would tell 0 from -0 although they compare equal; clamped sizes and literal
// zeros keep -0 out of the keys.
size_t mixBits(size_t h, float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (h ^ u) * 0x100000001b3ull;
}
}  // namespace

ShapeCache::ShapeCache() = default;
ShapeCache::~ShapeCache() = default;

size_t ShapeCache::KeyHash::operator()(const Key& k) const {
    size_t h = 0xcbf29ce484222325ull ^ size_t(k.kind);
    return mixBits(mixBits(mixBits(h, k.a), k.b), k.c);
}

btCollisionShape* ShapeCache::get(const Collider::Shape& s) {
    Key key{};
    switch (s.kind) {
        case Collider::Shape::Box:
            key = {0, std::max(s.halfExtents.x, kMinSize), std::max(s.halfExtents.y, kMinSize),
                   std::max(s.halfExtents.z, kMinSize)};
            break;
        case Collider::Shape::Sphere:
            key = {1, std::max(s.radius, kMinSize), 0, 0};
            break;
        case Collider::Shape::Capsule: {
            float r = std::max(s.radius, kMinSize);
            // The axis picks kind 2, 3 or 4. Height includes both caps: radius 0.5 and height 2
            // leave a middle part of 1, and a height of 0.6 is raised to 1, leaving none.
            key = {2 + std::clamp(s.axis, 0, 2), r, std::max(s.height, 2 * r), 0};
            break;
        }
    }
    auto& slot = shapes_[key];
    if (slot) return slot.get();
    switch (key.kind) {
        case 0: {
            auto box = std::make_unique<btBoxShape>(btVector3(key.a, key.b, key.c));
            // The margin lies inside the box; thin boxes need a thinner one.
            box->setMargin(std::min(kBoxMargin, 0.2f * std::min({key.a, key.b, key.c})));
            slot = std::move(box);
            break;
        }
        case 1:
            slot = std::make_unique<btSphereShape>(key.a);
            break;
        case 2:
            slot = std::make_unique<btCapsuleShapeX>(key.a, key.b - 2 * key.a);
            break;
        case 3:
            slot = std::make_unique<btCapsuleShape>(key.a, key.b - 2 * key.a);
            break;
        default:
            slot = std::make_unique<btCapsuleShapeZ>(key.a, key.b - 2 * key.a);
            break;
    }
    return slot.get();
}

}  // namespace nr::physics
