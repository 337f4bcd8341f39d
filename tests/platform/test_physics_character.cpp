/*
 * Walks a capsule controller through small worlds of boxes and checks where it ends up, whether it
 * stands and what it touched. A simulated frame is a move followed by one physics step, and the
 * tests repeat that pair before reading the position, grounded state, flags and velocity. The
 * moves include a small drop, so the capsule stays pressed to the ground or falls when there is
 * none. Tests that try several shapes rebuild the world by hand between them, because walkers and
 * obstacles would otherwise pile up in one scene.
 */
#include "PhysicsFixture.h"

#include "platform/physics/CharacterController.h"

#include <cmath>
#include <string>
#include <vector>

namespace nr::test {

namespace {

class CharacterTest : public PhysicsTest {
  protected:
    /// A 2 m capsule standing with its feet at `at` (the controller's centre 1 m up).
    CharacterController* walker(Vec3 at) {
        SceneObject* o = make("Walker", at);
        auto* cc = o->addComponent<CharacterController>();
        cc->center = {0, 1, 0};
        return cc;
    }
    /// One frame: a move of `d`, then the physics step.
    int walk(CharacterController* cc, Vec3 d) {
        const int flags = cc->move(d);
        steps(1);
        return flags;
    }
};

TEST_F(CharacterTest, StandsOnTheFloorAndFallsOffALedge) {
    floor(5);
    CharacterController* cc = walker({0, 0.5f, 0});
    for (int i = 0; i < 10; ++i) walk(cc, {0, -0.2f, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(cc->collisionFlags() & kCollidedBelow);
    EXPECT_NEAR(cc->object()->position().y, cc->skinWidth, 0.02f);
    EXPECT_EQ(cc->velocity(), (Vec3{0, 0, 0}));

    // Walking off the edge at x = 5 (the capsule's radius hangs over it first).
    bool groundedOnFloor = true;
    // Eighty moves of 0.1 m ask for 8 m, so the edge at 5 is passed near the fiftieth and about
    // thirty frames are left for the fall.
    for (int i = 0; i < 80; ++i) {
        walk(cc, {0.1f, -0.2f, 0});
        const float x = cc->object()->position().x;
        if (x < 4.9f) groundedOnFloor = groundedOnFloor && cc->isGrounded();
    }
    EXPECT_TRUE(groundedOnFloor);
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_LT(cc->object()->position().y, -1.0f);
    EXPECT_GT(cc->object()->position().x, 5.4f);
    // Velocity is displacement over time: a drop of 0.2 m in one step of kStep seconds.
    EXPECT_NEAR(cc->velocity().y, -0.2f / kStep, 0.5f);
}

TEST_F(CharacterTest, ClimbsStepsUpToItsStepOffsetAndStopsAtHigherOnes) {
    struct Case {
        float height;
        bool climbs;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.28f, true}, Case{0.5f, false}, Case{1.5f, false}}) {
        SCOPED_TRACE(c.height);
        TearDown();
        SetUp();
        floor();
        // Centred at half its height, the box stands on the floor; 2 m wide about x = 3, its near
        // face is at x = 2.
        box(make("Step", {3, c.height / 2, 0}), {2, c.height, 4});
        CharacterController* cc = walker({0, 0.1f, 0});
        for (int i = 0; i < 40; ++i) walk(cc, {0.1f, -0.2f, 0});
        const Vec3 p = cc->object()->position();
        if (c.climbs) {
            EXPECT_NEAR(p.y, c.height + cc->skinWidth, 0.03f);
            EXPECT_NEAR(p.x, 4, 0.05f);
            EXPECT_TRUE(cc->isGrounded());
        } else {
            EXPECT_LT(p.y, 0.1f);
            // A blocked capsule stops with its centre one radius short of the face, 2 - 0.5 = 1.5,
            // less its skin.
            EXPECT_GT(p.x, 2 - 0.5f - 2 * cc->skinWidth);
            EXPECT_LT(p.x, 1.7f);
        }
    }
}

TEST_F(CharacterTest, SlidesAlongAWallAndWalksUpSlopesOnlyUpToItsSlopeLimit) {
    floor();
    box(make("Wall", {2, 1.5f, 0}), {0.5f, 3, 20});
    CharacterController* cc = walker({0, 0.1f, 0});
    int flags = 0;
    for (int i = 0; i < 40; ++i) flags |= walk(cc, {0.1f, -0.2f, 0.1f});
    EXPECT_TRUE(flags & kCollidedSides);
    EXPECT_NEAR(cc->object()->position().x, 2 - 0.25f - 0.5f - cc->skinWidth, 0.05f);
    EXPECT_NEAR(cc->object()->position().z, 4, 0.05f);

    for (const float degrees : {20.0f, 60.0f}) {
        SCOPED_TRACE(degrees);
        TearDown();
        SetUp();
        floor();
        // A ramp whose top face rises from (1, 0, 0) towards +x.
        const float a = degrees * kDeg2Rad;
        // The centre lies half the length up the slope and half the thickness back along the
        // normal. For 20 degrees that is x = 1 + 4.70 + 0.17 = 5.87 and y = 1.71 - 0.47 = 1.24.
        SceneObject* ramp =
            make("Ramp", {1 + 5 * std::cos(a) + 0.5f * std::sin(a), 5 * std::sin(a) - 0.5f * std::cos(a), 0});
        ramp->setRotation(Quat::euler(0, 0, degrees));
        box(ramp, {10, 1, 4});
        CharacterController* w = walker({0, 0.1f, 0});
        for (int i = 0; i < 40; ++i) walk(w, {0.1f, -0.2f, 0});
        const Vec3 p = w->object()->position();
        if (degrees < w->slopeLimit) {
            EXPECT_NEAR(p.x, 4, 0.1f);
            EXPECT_NEAR(p.y, (p.x - 1) * std::tan(a), 0.2f);
        } else {
            EXPECT_LT(p.x, 1.5f);
            EXPECT_LT(p.y, 0.6f);
        }
    }
}

TEST_F(CharacterTest, TriggersDetectTheControllerAndATeleportStartsItFromRest) {
    floor();
    SceneObject* zone = make("Zone", {3, 1, 0});
    box(zone, {1, 2, 2}, true);
    PhysicsProbe* zp = probe(zone);
    CharacterController* cc = walker({0, 0.1f, 0});
    PhysicsProbe* wp = probe(cc->object());
    // The zone spans x = 2.5 to 3.5 and the capsule's radius is 0.5, so they overlap from x = 2 to
    // 4, about twenty of the sixty moves.
    for (int i = 0; i < 60; ++i) walk(cc, {0.1f, -0.2f, 0});
    EXPECT_EQ(zp->log, (std::vector<std::string>{"enter Walker", "exit Walker"}));
    EXPECT_EQ(wp->log, (std::vector<std::string>{"enter Zone", "exit Zone"}));
    EXPECT_GT(zp->stays, 10);

    ASSERT_GT(cc->velocity().x, 1);
    cc->object()->setPosition({3, 0.1f, 0});  // into the zone at once
    EXPECT_EQ(cc->velocity(), (Vec3{0, 0, 0}));
    steps(1);
    EXPECT_EQ(zp->enters, 2);
    // This move has no sideways part, so motion left over from before the teleport would show in
    // x.
    walk(cc, {0, -0.2f, 0});
    EXPECT_NEAR(cc->object()->position().x, 3, 1e-4f);
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterTest, GetsOutOfWhatItWasPutInto) {
    floor();
    CharacterController* cc = walker({0, -0.5f, 0});  // half a metre into the floor
    walk(cc, {0, -0.1f, 0});
    EXPECT_GT(cc->object()->position().y, -0.01f);
    EXPECT_LT(cc->object()->position().y, 0.2f);
    EXPECT_TRUE(cc->isGrounded());
}

}  // namespace
}  // namespace nr::test
