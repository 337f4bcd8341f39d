#pragma once
// Collision shapes shared by every collider of one world with the same shape and size (a city of
// buildings needs a few hundred shapes, not thousands). Shapes live as long as the cache.

#include "platform/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <cstddef>
#include <memory>
#include <unordered_map>

class btCollisionShape;

namespace nr::physics {

class ShapeCache {
  public:
    ShapeCache();
    ~ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    /// The shared shape for `s` (sizes are clamped to a small positive minimum).
    btCollisionShape* get(const Collider::Shape& s);
    /// The shape of a body without solid colliders.
    btCollisionShape* empty() { return &empty_; }
    size_t size() const { return shapes_.size(); }

  private:
    struct Key {
        int kind;
        float a, b, c;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, std::unique_ptr<btCollisionShape>, KeyHash> shapes_;
    btEmptyShape empty_;
};

}  // namespace nr::physics
