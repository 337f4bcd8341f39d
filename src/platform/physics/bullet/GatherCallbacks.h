#pragma once
// Broadphase gathers: the collision objects whose bounds meet a box or a ray's path, collected into the
// caller's list for the exact tests that follow (the list is kept between queries, so a query does not
// allocate).

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <vector>

namespace nr::physics {

struct GatherCallback final : btBroadphaseAabbCallback {
    explicit GatherCallback(std::vector<const btCollisionObject*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>& out;
};

/// For btBroadphaseInterface::rayTest from `from` to `to`.
struct RayGatherCallback final : btBroadphaseRayCallback {
    RayGatherCallback(const btVector3& from, const btVector3& to, std::vector<const btCollisionObject*>& o)
        : out(o) {
        const btVector3 d = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = d.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>& out;
};

}  // namespace nr::physics
