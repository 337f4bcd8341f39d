/*
 * Runs small scenes through the physics layer and checks trigger and collision events, body
 * motion, spatial queries and the refusal of bad scene files. A typical test builds objects with
 * the fixture's make, box, body and probe helpers, advances time with steps, then compares poses,
 * velocities or what the probes recorded with values worked out by hand. One step is 0.02 s, so 50
 * steps make a second, and many expected numbers depend on that. Several checks deliberately run
 * before the next step, because a write must show at once in velocities and raycasts. QueryTest
 * adds a fixed layout of objects whose coordinates the ray and overlap tables rely on.
 */
#include "PhysicsFixture.h"

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/services/Console.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using nr::test::PhysicsProbe;
// The using-declaration above lets the macro take the bare class name at global scope. Nothing is
// done with c; the cast only keeps the compiler from warning about an unused name.
NR_REGISTER(PhysicsProbe, c) {
    (void)c;
}

namespace nr::test {

namespace {

// --- triggers ----------------------------------------------------------------------------------------

enum class Story {
    PassesThrough,
    SitsIn,
    // The car is switched off while it overlaps, so the zone hears an exit that the car's own
    // inactive probe does not.
    DeactivatedIn,
    DestroyedIn,
    // The car starts inactive inside the zone, and its enter has to wait until it is activated.
    SwitchedOnIn,
    KinematicIn,
    // The zone's probe acts on the body from within the enter event, so this also covers changing
    // a body while events are being delivered.
    FrozenOnEnter
};

// One row of expected counts. The step that raises the enter raises no stay, so enters plus stays
// equals the number of overlapping steps: passing through takes 15 steps, giving 1 + 14.
struct TriggerCase {
    const char* name;
    Story story;
    int zoneEnters, zoneStays, zoneExits;
    int carEnters, carStays, carExits;
};

// Plays every story in a scene of its own and compares the counts on both sides. The two sides
// differ only where the car is deactivated or destroyed, since it is then no longer there to hear
// the exit.
TEST_F(PhysicsTest, TriggerEventsReachBothSidesInEachStory) {
    // A 2 m zone at the origin and a 1 m body "Car"; the car's probe hears what the zone's hears, while it
    // is active. Touching counts as inside: the car overlaps while its centre is within 1.5 m.
    const std::vector<TriggerCase> cases = {
        // from x = -3 at 10 m/s (0.2 m a step): inside for the 15 steps that start at -1.4 ... 1.4
        {"passes through", Story::PassesThrough, 1, 14, 1, 1, 14, 1},
        // 150 steps, falling asleep on the way (asleep still counts)
        {"sits in", Story::SitsIn, 1, 149, 0, 1, 149, 0},
        {"deactivated in", Story::DeactivatedIn, 1, 9, 1, 1, 9, 0},
        // the destroy happens at the end of the next frame, after that frame's step
        {"destroyed in", Story::DestroyedIn, 1, 10, 1, 1, 10, 0},
        {"switched on in", Story::SwitchedOnIn, 1, 9, 0, 1, 9, 0},
        // kinematic under gravity, 100 steps: Bullet's default filters would never pair it with the zone
        {"kinematic in", Story::KinematicIn, 1, 99, 0, 1, 99, 0},
        // drives in, is frozen on entry and keeps reporting for 2 s
        {"frozen on enter", Story::FrozenOnEnter, 1, 100, 0, 1, 100, 0},
    };
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the fixture for each row, so that objects and counters from the previous story
        // cannot leak into this one. The first pass also discards the scene the test framework has
        // just set up.
        TearDown();
        SetUp();
        SceneObject* zone = make("Zone", {0, 0, 0});
        box(zone, {2, 2, 2}, true);
        PhysicsProbe* zp = probe(zone);
        // The two stories that drive in start at x = -3, outside the 1.5 m reach. The others start
        // at the zone's centre and so overlap from their first active step.
        SceneObject* car =
            make("Car", c.story == Story::PassesThrough || c.story == Story::FrozenOnEnter ? Vec3{-3, 0, 0}
                                                                                           : Vec3{0, 0, 0});
        // Must come before the collider and body are added and before any step runs; otherwise the
        // zone would hear the car too early.
        if (c.story == Story::SwitchedOnIn) car->setActive(false);
        box(car, {1, 1, 1});
        Rigidbody* rb = body(car, c.story == Story::KinematicIn);
        rb->isKinematic = c.story == Story::KinematicIn;
        PhysicsProbe* cp = probe(car);
        std::array<int, 3> carHeard{};
        switch (c.story) {
            case Story::PassesThrough:
                rb->setVelocity({10, 0, 0});
                // 40 steps of 0.2 m carry the car from -3 to 5, well beyond the far edge at 1.5,
                // so the exit falls within the run.
                steps(40);
                break;
            case Story::SitsIn:
                steps(150);
                break;
            case Story::DeactivatedIn:
                steps(10);
                // The zone has counted 1 enter and 9 stays by now. Its exit comes from the
                // deactivation, as the car has not moved.
                car->setActive(false);
                steps(10);
                break;
            case Story::DestroyedIn:
                steps(10);
                Component::destroy(car);
                // The car still takes part in this step, which adds the tenth stay, and its probe
                // can still be read afterwards.
                steps(1);
                carHeard = {cp->enters, cp->stays, cp->exits};  // read while it is there: it is freed next
                // Marks the probe as gone, so the shared check after the switch uses the saved
                // counts instead of reading freed memory.
                cp = nullptr;
                steps(9);
                break;
            case Story::SwitchedOnIn:
                steps(5);
                // Five steps in the overlap while inactive must raise nothing. The 10 steps after
                // activation then give 1 enter and 9 stays.
                EXPECT_EQ(zp->enters, 0);
                car->setActive(true);
                steps(10);
                break;
            case Story::KinematicIn:
                steps(100);
                // Compared exactly, since a kinematic body must not drift at all under gravity.
                EXPECT_EQ(car->position(), (Vec3{0, 0, 0}));
                break;
            case Story::FrozenOnEnter: {
                // Has to be set before the car moves. The overlap begins with the ninth step,
                // which starts at x = -1.4; the frame limit in the loop below turns a missing
                // enter into a failed check instead of an endless wait.
                zp->freezeOnEnter = rb;
                rb->setVelocity({10, 0, 0});
                while (zp->enters == 0 && scene().engine().time().frameCount() < 100) steps(1);
                const Vec3 frozenAt = car->position();
                // The frozen car still overlaps in each of these 100 steps, which gives the 100
                // stays in the table.
                steps(100);
                EXPECT_EQ(car->position(), frozenAt);
                EXPECT_EQ(rb->velocity(), (Vec3{0, 0, 0}));
                break;
            }
        }
        EXPECT_EQ(zp->enters, c.zoneEnters);
        EXPECT_EQ(zp->stays, c.zoneStays);
        EXPECT_EQ(zp->exits, c.zoneExits);
        if (cp) carHeard = {cp->enters, cp->stays, cp->exits};
        EXPECT_EQ(carHeard, (std::array<int, 3>{c.carEnters, c.carStays, c.carExits}));
    }
}

// The other trigger and the static pillar both overlap the zone from the start, yet must raise no
// event. Moving the static crate into the zone must raise one.
TEST_F(PhysicsTest, TriggerIgnoresTriggersAndStaticCollidersUntilOneIsMovedIn) {
    SceneObject* zone = make("Zone", {0, 0, 0});
    box(zone, {4, 4, 4}, true);
    PhysicsProbe* zp = probe(zone);
    box(make("OtherZone", {1, 0, 0}), {2, 2, 2}, true);
    box(make("Pillar", {-1, 0, 0}), {1, 4, 1});
    SceneObject* crate = make("Crate", {10, 0, 0});
    box(crate, {1, 1, 1});
    steps(5);
    EXPECT_EQ(zp->enters, 0);
    crate->setPosition({0.5f, 0, 0});  // a static collider moved by its transform
    // The second step finds the crate still inside and must not log another enter.
    steps(2);
    EXPECT_EQ(zp->log, (std::vector<std::string>{"enter Crate"}));
}

// Moves only the grandparent transform and checks that solid and trigger colliders below it are
// both carried along, as seen by raycasts, bounds and trigger events.
TEST_F(PhysicsTest, CollidersWithoutABodyFollowTheirObjectWhenAParentMoves) {
    SceneObject* lift = make("Lift", {0, 0, 0});
    SceneObject* cabin = make("Cabin", {0, 1, 0}, lift);
    BoxCollider* cabinBox = box(cabin, {2, 2, 2});
    SceneObject* sensor = make("Sensor", {4, 1, 0}, lift);
    box(sensor, {1, 1, 1}, true);
    PhysicsProbe* sp = probe(sensor);
    SceneObject* ball = make("Ball", {4, 11, 0});
    ball->addComponent<SphereCollider>();
    body(ball, false);
    // In this step the sensor is at y = 1 and the ball at y = 11, so they are apart. Raising the
    // lift by 10 brings the sensor onto the ball, which makes the logged enter proof of the move.
    steps(1);
    lift->setPosition({0, 10, 0});  // the parent has no collider: nothing hears the write
    steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 20, 0}, {0, -1, 0}, 30, &hit));
    EXPECT_EQ(hit.object, cabin);
    // The cabin's centre is now at y = 11 and its top at 12, so a ray from y = 20 travels 8. The
    // sideways ray below starts at x = 3 and meets the face at x = 1 after 2.
    EXPECT_NEAR(hit.distance, 8, 1e-4f);
    ASSERT_TRUE(Physics::raycast({3, 11, 0}, {-1, 0, 0}, 30, &hit));
    EXPECT_NEAR(hit.distance, 2, 1e-4f);
    EXPECT_EQ(cabinBox->bounds().center, (Vec3{0, 11, 0}));
    EXPECT_EQ(sp->log, (std::vector<std::string>{"enter Ball"}));
}

// The zone is told the object that carries the collider (Bumper), not the one that carries the
// body (Van), while the probe on the van still hears of the zone through its child's collider.
TEST_F(PhysicsTest, TriggerNamesTheOwnObjectOfEachColliderAndTellsTheBodyToo) {
    SceneObject* zone = make("Zone", {0, 0, 0});
    box(zone, {2, 2, 2}, true);
    PhysicsProbe* zp = probe(zone);
    // Two bodies arriving in the same step, one with its collider on a child: events in scene order.
    SceneObject* van = make("Van", {0, 0, 0.5f});
    body(van, false);
    PhysicsProbe* vp = probe(van);
    box(make("Bumper", {0, 0, 0.5f}, van), {1, 1, 1});
    SceneObject* bike = make("Bike", {0.5f, 0, 0});
    box(bike, {1, 1, 1});
    body(bike, false);
    steps(1);
    EXPECT_EQ(zp->log, (std::vector<std::string>{"enter Bumper", "enter Bike"}));
    EXPECT_EQ(vp->log, (std::vector<std::string>{"enter Zone"}));
}

// A trigger on a child of a body moves with the body and speaks for the body's object, but never pairs
// with the body's own solid colliders, however they overlap.
TEST_F(PhysicsTest, ATriggerOnABodysChildIgnoresItsOwnBodyAndHearsOthers) {
    SceneObject* van = make("Van", {0, 0, 0});
    Rigidbody* rb = body(van, false);
    rb->useGravity = false;
    PhysicsProbe* vanProbe = probe(van);
    // The hull lies wholly inside the sensor's 3 m box, so any pairing of the two would show up in
    // the five steps below.
    box(make("Hull", {0, 0, 0}, van), {2, 1, 2});
    SceneObject* sensor = make("Sensor", {0, 0, 0.5f}, van);
    box(sensor, {3, 3, 3}, true);
    PhysicsProbe* sensorProbe = probe(sensor);
    steps(5);
    EXPECT_TRUE(sensorProbe->log.empty());
    EXPECT_TRUE(vanProbe->log.empty());

    SceneObject* crate = make("Crate", {0, 0, 6});
    box(crate, {1, 1, 1});
    body(crate, false)->useGravity = false;
    rb->setVelocity({0, 0, 10});  // the van drives the sensor onto the crate
    // The sensor's front is at z = 2 and the crate's near face at 5.5. The gap of 3.5 m closes at
    // 0.2 m a step, so the enter comes around step 18 of 25.
    steps(25);
    EXPECT_EQ(sensorProbe->log, (std::vector<std::string>{"enter Crate"}));
    ASSERT_FALSE(vanProbe->log.empty());
    EXPECT_EQ(vanProbe->log.front(), "enter Crate");
}

// --- bodies ------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, KinematicBodyHoldsStillAndStopsWhereItIs) {
    SceneObject* held = make("Held", {0, 10, 0});
    box(held, {1, 1, 1});
    Rigidbody* h = body(held);
    h->isKinematic = true;
    SceneObject* falling = make("Falling", {5, 10, 0});
    box(falling, {1, 1, 1});
    Rigidbody* f = body(falling);
    steps(50);
    EXPECT_EQ(held->position(), (Vec3{0, 10, 0}));
    // One second of free fall covers about 5 m, taking the box from 10 to about 5.
    EXPECT_LT(falling->position().y, 6);
    f->isKinematic = true;  // mid-fall
    // The resting pose is sampled after this step, so the test leaves the switch one step to take
    // effect and demands exact stillness only from then on.
    steps(1);
    const Vec3 stoppedAt = falling->position();
    steps(20);
    EXPECT_EQ(falling->position(), stoppedAt);
    EXPECT_EQ(f->velocity(), (Vec3{0, 0, 0}));
    f->isKinematic = false;  // falls again, from rest
    steps(1);
    EXPECT_LT(falling->position().y, stoppedAt.y);
    // One step from rest gives about -0.196 m/s. Had the earlier fall speed of nearly 10 m/s been
    // kept, this would be far off.
    EXPECT_NEAR(f->velocity().y, -9.81f * kStep, 1e-3f);
}

// The pusher is moved through its transform, with one small move per step so that contacts can
// build up. The faces meet after 20 moves, when its centre is at -1, and the other 20 take it to 0
// with the crate ahead of it.
TEST_F(PhysicsTest, KinematicBodyPushesDynamicOnesAsItIsMoved) {
    SceneObject* pusher = make("Pusher", {-2, 0, 0});
    box(pusher, {1, 1, 1});
    body(pusher)->isKinematic = true;
    SceneObject* crate = make("Crate", {0, 0, 0});
    box(crate, {1, 1, 1});
    body(crate, false);
    for (int i = 0; i < 40; ++i) {
        pusher->translate({0.05f, 0, 0});
        steps(1);
    }
    // Boxes that just touch have centres 1 m apart; 0.9 leaves room for a little overlap in the
    // solver.
    EXPECT_GT(crate->position().x, pusher->position().x + 0.9f);
    EXPECT_GT(crate->position().x, 0.5f);
}

// Both setPosition and setRotation count as teleports. The velocities are read before the next
// step, so they must be cleared by the write itself.
TEST_F(PhysicsTest, WritingThePoseTeleportsTheBodyAndClearsItsVelocity) {
    SceneObject* ball = make("Ball", {0, 20, 0});
    ball->addComponent<SphereCollider>();
    Rigidbody* rb = body(ball);
    rb->setAngularVelocity({0, 3, 0});
    steps(30);
    // Guards the checks that follow: 30 steps of falling give about -5.9 m/s, so there is a real
    // velocity to clear.
    ASSERT_LT(rb->velocity().y, -5);
    ball->setPosition({100, 50, 0});
    EXPECT_EQ(rb->velocity(), (Vec3{0, 0, 0}));
    EXPECT_EQ(rb->angularVelocity(), (Vec3{0, 0, 0}));
    steps(1);
    EXPECT_NEAR(ball->position().x, 100, 1e-4f);
    // Falling from rest for one step drops the ball by about 0.004 m. The old speed would add
    // roughly 0.12 m, far outside the tolerance.
    EXPECT_NEAR(ball->position().y, 50 - 9.81f * kStep * kStep, 1e-3f);
    rb->setVelocity({5, 0, 0});
    ball->setRotation(Quat::euler(0, 90, 0));
    EXPECT_EQ(rb->velocity(), (Vec3{0, 0, 0}));
}

// Colliders that began as static ones, on the object and on its child, must pass to a body added
// later, and then fall and land with it.
TEST_F(PhysicsTest, RigidbodyAddedAtRunTimeTakesTheCollidersOfItsObjectAndChildren) {
    floor();
    SceneObject* worker = make("Worker", {0, 5, 0});
    box(worker, {1, 1, 1});
    SceneObject* arm = make("Arm", {1, 5, 0}, worker);
    box(arm, {1, 0.2f, 0.2f});
    steps(5);
    EXPECT_EQ(worker->position().y, 5);  // static so far
    RaycastHit hit;
    // The worker ends at x = 0.5, where the arm begins, so a ray at x = 1 can only meet the arm.
    ASSERT_TRUE(Physics::raycast({1, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_EQ(hit.object, arm);
    EXPECT_EQ(hit.rigidbody, nullptr);

    Rigidbody* rb = worker->addComponent<Rigidbody>();
    rb->addForce({0, 0, 0});
    // No step has run since the body was added, so the query must already name it as the owner of
    // the arm's collider.
    ASSERT_TRUE(Physics::raycast({1, 10, 0}, {0, -1, 0}, 20, &hit));
    EXPECT_EQ(hit.object, arm);
    EXPECT_EQ(hit.rigidbody, rb);
    steps(100);
    EXPECT_LT(worker->position().y, 1.0f);
    EXPECT_GT(worker->position().y, 0.0f);  // landed on the floor, arm and all
    EXPECT_LT(arm->position().y, 1.0f);
}

// Velocities are read straight after the impulses, with no step in between, so neither contacts
// nor gravity can blur the direction or the falloff.
TEST_F(PhysicsTest, ExplosionPushesBodiesOutwardsFallingOffWithDistanceAndNothingBeyondTheRadius) {
    struct Case {
        Vec3 at;
        bool pushed;
    };
    // Radius 8; distances are measured to the nearest point of each 1 m box.
    const std::vector<Case> cases = {
        {{2, 0, 0}, true},    {{5, 0, 0}, true},  {{-3, 0, 0}, true},   {{0, 0, 6}, true},
        {{8.3f, 0, 0}, true}, {{9, 0, 0}, false}, {{0, 0, -12}, false},
    };
    std::vector<Rigidbody*> bodies;
    // Keeps bodies in the same order as cases, as the checks pair them by index. The 8.3 m box is
    // pushed because its near face is at 7.8; the 9 m box starts at 8.5 and is out of reach.
    for (const Case& c : cases) {
        SceneObject* o = make("Crate", c.at);
        box(o, {1, 1, 1});
        bodies.push_back(body(o, false));
    }
    for (Rigidbody* rb : bodies) rb->addExplosionForce(1000, {0, 0, 0}, 8, 0, ForceMode::Impulse);
    float lastSpeed = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Vec3 v = bodies[i]->velocity();
        if (!cases[i].pushed) {
            EXPECT_EQ(v, (Vec3{0, 0, 0}));
            continue;
        }
        // The speed along the outward direction must be almost the whole speed. The comparison is
        // strict, so a body that was not pushed at all fails here too.
        EXPECT_GT(dot(v, cases[i].at.normalized()), 0.99f * v.length());
        // Only boxes on the positive x axis are compared with one another. Their rows must stay in
        // order of growing distance (2, 5, 8.3), or the falling lastSpeed check would fail.
        if (cases[i].at.x > 0 && cases[i].at.z == 0) {
            EXPECT_LT(v.length(), lastSpeed);  // farther, weaker
            lastSpeed = v.length();
        }
    }
    // The upward modifier lifts what it throws.
    SceneObject* o = make("Lifted", {3, 0, 0});
    box(o, {1, 1, 1});
    Rigidbody* lifted = body(o, false);
    lifted->addExplosionForce(1000, {0, 0, 0}, 8, 3, ForceMode::Impulse);
    // The blast centre and the box are at the same height, so without the modifier the push would
    // run along x only.
    EXPECT_GT(lifted->velocity().y, 0.5f * lifted->velocity().x);
}

// Each side must see the contact from its own point of view: the other object differs and the
// normals point in opposite directions.
TEST_F(PhysicsTest, CollisionEnterReachesBothSidesOnceWithPointNormalAndImpactSpeed) {
    SceneObject* ground = floor();
    PhysicsProbe* gp = probe(ground);
    SceneObject* crate = make("Crate", {0, 3, 0});
    box(crate, {1, 1, 1});
    body(crate);
    PhysicsProbe* cp = probe(crate);
    steps(150);
    // The crate rests on the floor for most of the 150 steps, and that lasting contact must not be
    // recorded as further enters.
    ASSERT_EQ(cp->collisions.size(), 1u);
    ASSERT_EQ(gp->collisions.size(), 1u);
    const Collision& c = cp->collisions[0];
    EXPECT_EQ(c.other, ground);
    EXPECT_EQ(c.collider, ground->getComponent<BoxCollider>());
    EXPECT_NEAR(c.point.y, 0, 0.1f);
    EXPECT_NEAR(c.normal.y, 1, 1e-3f);
    // The crate's bottom falls 2.5 m before contact, which gives about 7 m/s.
    EXPECT_GT(c.relativeVelocity.y, 5);  // the ground, seen from the falling crate, comes up fast
    EXPECT_EQ(gp->collisions[0].other, crate);
    EXPECT_NEAR(gp->collisions[0].normal.y, -1, 1e-3f);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, IgnoredCollidersPassThroughEachOtherAndRaiseNoEvents) {
    SceneObject* ground = floor();
    SceneObject* ghost = make("Ghost", {0, 2, 0});
    BoxCollider* gc = box(ghost, {1, 1, 1});
    body(ghost);
    PhysicsProbe* gp = probe(ghost);
    Physics::ignoreCollision(gc, ground->getComponent<BoxCollider>());
    // Asked with the arguments swapped, since ignoring a pair must not depend on the order in
    // which it is named.
    EXPECT_TRUE(Physics::getIgnoreCollision(ground->getComponent<BoxCollider>(), gc));
    SceneObject* zone = make("Zone", {0, -5, 0});
    BoxCollider* zc = box(zone, {4, 2, 4}, true);
    Physics::ignoreCollision(zc, gc);
    steps(80);
    // 80 steps of free fall cover about 12.7 m, from y = 2 to below -10. The ghost has thus gone
    // through the floor and the whole ignored zone between -4 and -6, so the empty records mean
    // something.
    EXPECT_LT(ghost->position().y, -8);
    EXPECT_TRUE(gp->collisions.empty());
    EXPECT_EQ(gp->enters, 0);
}

// Feeds NaN through velocity, force and explosion, and expects the ball to stay exactly where it
// was and the console to name it.
TEST_F(PhysicsTest, NonFiniteInputNeverReachesATransform) {
    SceneObject* ball = make("Ball", {0, 1, 0});
    ball->addComponent<SphereCollider>();
    Rigidbody* rb = body(ball, false);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Remembers where the log ends now, so that only lines written after this point can count as
    // the report.
    const size_t from = console().lines().size();
    rb->setVelocity({nan, 0, 0});
    rb->addForce({0, nan, 0});
    rb->addExplosionForce(nan, {0, 0, 0}, 5);
    steps(5);
    EXPECT_TRUE(ball->position().finite());
    EXPECT_EQ(ball->position(), (Vec3{0, 1, 0}));
    bool reported = false;
    for (size_t i = from; i < console().lines().size(); ++i)
        reported = reported || console().lines()[i].text.find("'Ball'") != std::string::npos;
    EXPECT_TRUE(reported);
    ball->setPosition({1e7f, 1e7f, 1e7f});  // far away: still finite after a few steps
    rb->setVelocity({0, 0, 1e5f});
    steps(5);
    EXPECT_TRUE(ball->position().finite());
}

// --- queries -----------------------------------------------------------------------------------------

class QueryTest : public PhysicsTest {
  public:
    // The base SetUp must run first, as it provides the scene that the helpers build in. Creation
    // order matters as well: the overlap test expects names in this order.
    void SetUp() override {
        PhysicsTest::SetUp();
        ground = floor();
        wall = make("Wall", {5, 1, 0});
        box(wall, {1, 2, 10});
        // Set after the collider exists, so the mask rows also show that a later change of layer
        // reaches the queries.
        wall->setLayer(3);
        zone = make("Zone", {0, 1, -5});
        box(zone, {2, 2, 2}, true);
        ball = make("Ball", {0, 1, 5});
        ball->addComponent<SphereCollider>();
        ballBody = body(ball, false);
        // The cart has a body but no collider of its own; hits on it can only come through Front
        // and Back.
        cart = make("Cart", {-5, 1, 0});
        cartBody = body(cart, false);
        front = make("Front", {-5, 1, 1}, cart);
        box(front, {1, 1, 1});
        back = make("Back", {-5, 1, -1}, cart);
        box(back, {1, 1, 1});
        post = make("Post", {0, 1, 10});
        post->addComponent<CapsuleCollider>();
    }
    SceneObject *ground = nullptr, *wall = nullptr, *zone = nullptr, *ball = nullptr, *cart = nullptr,
                *front = nullptr, *back = nullptr, *post = nullptr;
    Rigidbody *ballBody = nullptr, *cartBody = nullptr;
};

// Each row is a ray whose distance follows from the layout: from x = 0 to the wall's face at 4.5,
// or from y = 5 to the capsule's top at 2. Starting inside a collider gives no hit on it.
TEST_F(QueryTest, RaysHitTheNearestColliderOnTheirLayers) {
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
        int mask;
        bool triggers;
        // A pointer to a fixture field, read through this at the check, so that a row can name an
        // object of the current scene.
        SceneObject* QueryTest::*expect;  // null: no hit
        float distance;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    const int all = Physics::kDefaultRaycastLayers;
    // The first direction has length 3 while the expected distance is still 5: distances are in
    // metres, not in multiples of the direction.
    const std::vector<Case> cases = {
        {"down onto the floor", {0, 5, 0}, {0, -3, 0}, inf, all, false, &QueryTest::ground, 5},
        {"along to the wall", {0, 1, 0}, {1, 0, 0}, inf, all, false, &QueryTest::wall, 4.5f},
        {"too short", {0, 1, 0}, {1, 0, 0}, 4, all, false, nullptr, 0},
        {"wall's layer masked out", {0, 1, 0}, {1, 0, 0}, inf, all & ~(1 << 3), false, nullptr, 0},
        {"through a trigger", {0, 1, 0}, {0, 0, -1}, 20, all, false, nullptr, 0},
        {"onto a trigger", {0, 1, 0}, {0, 0, -1}, 20, all, true, &QueryTest::zone, 4},
        {"from inside the wall", {5, 1, 0}, {1, 0, 0}, inf, all, false, nullptr, 0},
        {"onto a body", {0, 1, 0}, {0, 0, 1}, inf, all, false, &QueryTest::ball, 4.5f},
        {"onto a body's child", {-5, 1, 5}, {0, 0, -1}, inf, all, false, &QueryTest::front, 3.5f},
        {"onto a capsule's side", {3, 1, 10}, {-1, 0, 0}, inf, all, false, &QueryTest::post, 2.5f},
        {"onto a capsule's cap", {0, 5, 10}, {0, -1, 0}, inf, all, false, &QueryTest::post, 3},
        {"from inside a capsule", {0, 1, 10}, {0, 0, 1}, inf, all, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool got = Physics::raycast(c.origin, c.direction, c.maxDistance, &hit, c.mask, c.triggers);
        if (!c.expect) {
            // hit is read only if the ray did hit, because it names no object otherwise.
            EXPECT_FALSE(got) << (got ? hit.object->name() : "");
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(hit.object, this->*c.expect);
        EXPECT_EQ(hit.collider->object(), hit.object);
        EXPECT_NEAR(hit.distance, c.distance, 0.01f);
        const Vec3 d = c.direction.normalized();
        EXPECT_NEAR(distance(hit.point, c.origin + d * c.distance), 0, 0.01f);
        // Every ray in the table meets its surface head-on, so the normal must point straight back
        // along it. A slanted ray would need another expected value.
        EXPECT_NEAR(dot(hit.normal, d), -1, 0.01f);
    }
    RaycastHit hit;
    // The hit object here is the child Front, while the rigidbody must be the one on its parent.
    ASSERT_TRUE(Physics::raycast({-5, 1, 5}, {0, 0, -1}, 20, &hit));
    EXPECT_EQ(hit.rigidbody, cartBody);
    // Exact to the millimetre a short way above a 100 m floor (where a wheel or a foot probes).
    ASSERT_TRUE(Physics::raycast({40, 0.3f, 30}, {0, -1, 0}, 1, &hit));
    EXPECT_NEAR(hit.distance, 0.3f, 1e-4f);
}

// The lists are compared in order, so this fixes creation order as well as the absence of
// duplicates.
TEST_F(QueryTest, SphereOverlapListsEveryColliderInTheRadiusOnce) {
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->object()->name());
        return out;
    };
    using Names = std::vector<std::string>;
    // The nearest points of Front and Back are 0.5 m away, while the floor is 1.5 m below and
    // stays outside the 1.2 m radius.
    EXPECT_EQ(names(Physics::overlapSphere({-5, 1.5f, 0}, 1.2f)), (Names{"Front", "Back"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 1, 0}, 5.5f)),
              (Names{"Floor", "Wall", "Zone", "Ball", "Front", "Back"}));
    // The last argument leaves out triggers, which removes Zone from the list above and nothing
    // else.
    EXPECT_EQ(names(Physics::overlapSphere({0, 1, 0}, 5.5f, Physics::kAllLayers, false)),
              (Names{"Floor", "Wall", "Ball", "Front", "Back"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 1, 0}, 5.5f, 1 << 3)), (Names{"Wall"}));
    EXPECT_EQ(names(Physics::overlapSphere({0, 20, 0}, 3)), (Names{}));
}

// --- scene files -------------------------------------------------------------------------------------

TEST_F(PhysicsTest, SceneFilesWithImpossibleSizesOrMassAreRefusedNamingTheField) {
    struct Case {
        const char* component;
        const char* fields;
        const char* message;  // empty: loads
    };
    // Zero is where the rules part: a size, radius or height of 0 is refused, while a mass of 0
    // loads and only a negative one is an error.
    const std::vector<Case> cases = {
        {"BoxCollider", R"({"size": [0, 1, 1]})",
         "t.json: object 'A': component BoxCollider: field 'size': every component must be greater than 0, "
         "not 0 1 1"},
        {"BoxCollider", R"({"size": [1, -2, 1], "isTrigger": true})",
         "t.json: object 'A': component BoxCollider: field 'size': every component must be greater than 0, "
         "not 1 -2 1"},
        {"SphereCollider", R"({"radius": 0})",
         "t.json: object 'A': component SphereCollider: field 'radius': must be greater than 0, not 0"},
        {"CapsuleCollider", R"({"height": -1})",
         "t.json: object 'A': component CapsuleCollider: field 'height': must be greater than 0, not -1"},
        {"CharacterController", R"({"radius": 0})",
         "t.json: object 'A': component CharacterController: field 'radius': must be greater than 0, not 0"},
        {"Rigidbody", R"({"mass": -1})",
         "t.json: object 'A': component Rigidbody: field 'mass': must not be negative, not -1"},
        {"Rigidbody", R"({"mass": 0, "isKinematic": true, "drag": 2, "constraints": 112})", ""},
        {"BoxCollider", R"({"size": [2, 3, 4], "center": [0, 1, 0], "friction": 1})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.fields);
        const std::string text = std::string(R"({"objects": [{"name": "A", "components": [{"type": ")") +
                                 c.component + R"(", "fields": )" + c.fields + "}]}]}";
        // The name passed here is the one that opens every expected message.
        SceneLoad r = SceneFile::loadString(*engine, text, "t.json");
        if (*c.message) {
            EXPECT_FALSE(r);
            EXPECT_EQ(r.error, c.message);
        } else {
            EXPECT_TRUE(r) << r.error;
        }
    }
}

}  // namespace
}  // namespace nr::test
