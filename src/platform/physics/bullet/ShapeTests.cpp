/*
 * Answers exactly whether a ray hits a shape and whether two shapes overlap, with the poses passed
 * in and nothing stored. The two public functions pick a test by Bullet's shape type: closed
 * formulas where there is one, and Bullet's GJK solver for the remaining convex pairs. A ray hit
 * is given as a fraction of the way and a world normal, both written only when the result is true.
 * A ray that starts inside a shape does not hit it.
 */
#include "platform/physics/bullet/ShapeTests.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace nr::physics {

namespace {

// Separating-axis test of two oriented boxes.
bool boxesOverlap(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb) {
    const btVector3 ea = a.getHalfExtentsWithMargin(), eb = b.getHalfExtentsWithMargin();
    const btMatrix3x3& ra = ta.getBasis();
    const btMatrix3x3& rb = tb.getBasis();
    // The offset and b's axes are expressed in a's frame, so the tests below need only these small
    // tables.
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    btScalar r[3][3], absR[3][3], t[3];
    for (int i = 0; i < 3; ++i) {
        const btVector3 ai = ra.getColumn(i);
        t[i] = ai.dot(d);
        for (int j = 0; j < 3; ++j) {
            r[i][j] = ai.dot(rb.getColumn(j));
            // Parallel edges give a cross product near zero, where rounding could invent a gap.
            // The small addition tips such cases towards overlap.
            absR[i][j] = std::fabs(r[i][j]) + btScalar(1e-6);
        }
    }
    // Along a's own axes: two aligned boxes with half extents 0.5 and centres 1.2 apart in x are
    // separate, since 1.2 is more than 0.5 + 0.5.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2])
            return false;
    for (int j = 0; j < 3; ++j) {
        const btScalar tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) > eb[j] + ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j])
            return false;
    }
    // Boxes that pass each other edge to edge can be apart though no face direction shows it, so
    // the nine cross products of their edges are tried too. These are not unit length, but both
    // sides of the comparison scale alike.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra_ = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const btScalar rb_ = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra_ + rb_) return false;
        }
    }
    return true;
}

bool sphereBoxOverlap(const btSphereShape& s, const btTransform& ts, const btBoxShape& b,
                      const btTransform& tb) {
    const btVector3 e = b.getHalfExtentsWithMargin();
    // In the box's frame the nearest point is a plain clamp. For half extents 1, a centre at
    // (1.5,0,0) has (1,0,0) nearest, so radius 0.6 overlaps. A centre inside is its own nearest
    // point, at distance zero.
    const btVector3 local = tb.invXform(ts.getOrigin());
    const btVector3 closest(btClamped(local.x(), -e.x(), e.x()), btClamped(local.y(), -e.y(), e.y()),
                            btClamped(local.z(), -e.z(), e.z()));
    const btScalar r = s.getRadius();
    return (local - closest).length2() <= r * r;
}

// The general case: the distance between the shapes' cores against the sum of their margins.
bool convexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b,
                   const btTransform& tb) {
    btGjkEpaSolver2::sResults res;
    // Shapes with the same centre give no starting direction, so x is used. When the solver
    // returns false, only the penetrating status counts as overlap; a failed run does not.
    const btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (!btGjkEpaSolver2::Distance(a, ta, b, tb, guess.fuzzyZero() ? btVector3(1, 0, 0) : guess, res))
        return res.status == btGjkEpaSolver2::sResults::Penetrating;
    // A capsule's margin is its radius and its core a line, so two of radius 0.5 overlap while
    // their cores are at most 1 apart.
    return res.distance <= a->getMargin() + b->getMargin();
}

bool rayHitsBox(const btBoxShape& box, const btTransform& t, const btVector3& from, const btVector3& to,
                btScalar& fraction, btVector3& normal) {
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3 a = t.invXform(from);
    const btVector3 d = t.invXform(to) - a;
    // The ray is inside the box between its last entry into a pair of faces and its first exit
    // from one. From x -3 to 1 against half extent 1, it enters at 0.5 and leaves at 1.
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, the ray either misses or is not limited by them;
        // dividing by almost zero is avoided.
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (std::fabs(a[i]) > half[i]) return false;
            continue;
        }
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        // Travelling in the positive direction it enters through the negative face; the swap marks
        // the opposite case.
        btScalar s = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t1);
    }
    // Without an axis the ray has no length. An entry at or before 0 means it starts inside or the
    // box lies behind, and one above 1 lies past the end.
    if (axis < 0 || enter > leave || enter <= 0 || enter > 1) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    fraction = enter;
    normal = t.getBasis() * n;
    return true;
}

// First root of |o + t·d - c| = r for unit d, if the ray starts outside.
bool rayHitsBall(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
    const btVector3 oc = o - c;
    const btScalar b = d.dot(oc), k = oc.dot(oc) - r * r;
    if (k <= 0) return false;
    // From x -5 towards a ball of radius 1 at the origin, b is -5, k is 24 and h is 1, so the hit
    // is at distance 4. A negative h means the line misses, and a negative root that the ball is
    // behind.
    const btScalar h = b * b - k;
    if (h < 0) return false;
    t = -b - std::sqrt(h);
    return t >= 0;
}

bool rayHitsCapsule(const btCapsuleShape& cap, const btTransform& t, const btVector3& from,
                    const btVector3& to, btScalar& fraction, btVector3& normal) {
    const btScalar len = (to - from).length();
    if (len <= 0) return false;
    const btVector3 d = (to - from) / len;
    const btScalar r = cap.getRadius();
    btVector3 axis(0, 0, 0);
    axis[cap.getUpAxis()] = cap.getHalfHeight();
    const btVector3 pa = t * -axis, pb = t * axis;
    const btVector3 ba = pb - pa;
    const btScalar baba = ba.dot(ba);
    auto closestOnAxis = [&](const btVector3& p) {
        // A capsule without a middle part has both ends in one point, which would make this a
        // division by zero.
        const btScalar s =
            baba > 0 ? btClamped(ba.dot(p - pa) / baba, btScalar(0), btScalar(1)) : btScalar(0);
        return pa + ba * s;
    };
    // Needed before the ball tests: from inside the middle part, a ray could still hit the hidden
    // half of an end ball.
    if ((from - closestOnAxis(from)).length2() <= r * r) return false;
    btScalar best = BT_LARGE_FLOAT, hit;
    if (rayHitsBall(from, d, pa, r, hit)) best = std::min(best, hit);
    if (rayHitsBall(from, d, pb, r, hit)) best = std::min(best, hit);
    const btVector3 oa = from - pa;
    const btScalar bard = ba.dot(d), baoa = ba.dot(oa);
    // This is zero when the ray runs along the axis; it then cannot cross the side, and only the
    // end balls count.
    const btScalar qa = baba - bard * bard;
    if (qa > btScalar(1e-12)) {
        const btScalar qb = baba * d.dot(oa) - baoa * bard;
        const btScalar qc = baba * oa.dot(oa) - baoa * baoa - r * r * baba;
        const btScalar h = qb * qb - qa * qc;
        if (h >= 0) {
            const btScalar tc = (-qb - std::sqrt(h)) / qa;
            // The side formula describes an endless cylinder, so a hit counts only between the two
            // ends. Taking the nearest hit overall also rules out the hidden halves of the balls,
            // as a ray from outside crosses the side first.
            const btScalar y = baoa + tc * bard;
            if (tc >= 0 && y > 0 && y < baba) best = std::min(best, tc);
        }
    }
    if (best > len) return false;
    const btVector3 p = from + d * best;
    fraction = best / len;
    normal = (p - closestOnAxis(p)).normalized();
    return true;
}

}  // namespace

bool rayHitsShape(const btCollisionShape* shape, const btTransform& t, const btVector3& from,
                  const btVector3& to, btScalar& fraction, btVector3& normal) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return rayHitsBox(*static_cast<const btBoxShape*>(shape), t, from, to, fraction, normal);
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar len = (to - from).length();
            btScalar hit;
            // The ball test wants a unit direction and returns a distance, which is turned into a
            // fraction afterwards. A zero-length ray is refused before the division.
            if (len <= 0 ||
                !rayHitsBall(from, (to - from) / len, t.getOrigin(),
                             static_cast<const btSphereShape*>(shape)->getRadius(), hit) ||
                hit > len)
                return false;
            fraction = hit / len;
            normal = (from + (to - from) * fraction - t.getOrigin()).normalized();
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE:
            return rayHitsCapsule(*static_cast<const btCapsuleShape*>(shape), t, from, to, fraction, normal);
        default:
            return false;
    }
}

bool shapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb) {
    const int ka = a->getShapeType(), kb = b->getShapeType();
    if (ka == BOX_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE)
        return boxesOverlap(*static_cast<const btBoxShape*>(a), ta, *static_cast<const btBoxShape*>(b), tb);
    if (ka == SPHERE_SHAPE_PROXYTYPE && kb == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape*>(a)->getRadius() +
                           static_cast<const btSphereShape*>(b)->getRadius();
        return (ta.getOrigin() - tb.getOrigin()).length2() <= r * r;
    }
    if (ka == SPHERE_SHAPE_PROXYTYPE && kb == BOX_SHAPE_PROXYTYPE)
        return sphereBoxOverlap(*static_cast<const btSphereShape*>(a), ta, *static_cast<const btBoxShape*>(b),
                                tb);
    // The helper takes the sphere first, so the pair is passed on swapped.
    if (ka == BOX_SHAPE_PROXYTYPE && kb == SPHERE_SHAPE_PROXYTYPE)
        return sphereBoxOverlap(*static_cast<const btSphereShape*>(b), tb, *static_cast<const btBoxShape*>(a),
                                ta);
    // The cast below needs convex shapes; a compound passed here whole counts as no overlap.
    if (!a->isConvex() || !b->isConvex()) return false;
    return convexOverlap(static_cast<const btConvexShape*>(a), ta, static_cast<const btConvexShape*>(b), tb);
}

}  // namespace nr::physics
