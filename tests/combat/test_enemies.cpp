/*
 * Runs walking enemies, aiming gunners, the melee check and the spawner in a small live scene and
 * reads back their state after counted frames or physics steps. A test that needs a full setup
 * builds its objects detached, fills in their fields and only then calls goLive, so that play
 * starts with everything in place. Decisions are drawn at random, so the tests check ranges over
 * many draws or repeat a draw until it suits.
 */
#include "CombatFixture.h"

#include "combat/Enemy.h"
#include "combat/EnemyShoot1.h"
#include "combat/EnemyShoot2.h"
#include "combat/ShooterHealth.h"
#include "combat/Spawner.h"
#include "platform/anim/Animation.h"
#include "platform/look/MeshRenderer.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Image.h"

#include <cmath>

namespace nr::test {

namespace {
Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}
}  // namespace

class EnemyTest : public CombatTest {
  protected:
    /// A walker with its controller and its two poses, standing at `at` (on the floor when y is 1).
    Enemy* walker(Vec3 at = {0, 1, 0}) {
        SceneObject* o = scene().createDetached("Walker");
        o->setPosition(at);
        o->addComponent<CharacterController>();
        auto* anim = o->addComponent<Animation>();
        anim->clips = {AnimClip{"Run", 1, true}, AnimClip{"Idle", 1, true}};
        anim->playAutomatically = false;
        auto* e = o->addComponent<Enemy>();
        scene().goLive({o});
        return e;
    }
    static Animation* anim(Enemy* e) { return e->object()->getComponent<Animation>(); }
};

TEST_F(EnemyTest, DecisionsPickPointsOfTheCityAndLastOneHundredToFourHundredNinetyNineFrames) {
    floor(300);
    Enemy* e = walker();
    frames(1);
    EXPECT_GE(e->timethink, Enemy::kThinkMin) << "the default timethink of 0 decides on the first frame";
    bool sawRun = false, sawStand = false;
    // A timethink of 0 forces a new decision in the next frame, so the loop samples 400 of them.
    // Both ranges stop one short of a round number: points at 199, waits at 499.
    for (int i = 0; i < 400; ++i) {
        e->timethink = 0;
        frames(1);
        const Vec3 t = e->targetPosition;
        ASSERT_GE(t.x, -200);
        ASSERT_LE(t.x, 199);
        ASSERT_GE(t.z, -200);
        ASSERT_LE(t.z, 199);
        ASSERT_EQ(t.x, std::floor(t.x)) << "whole numbers";
        ASSERT_EQ(t.z, std::floor(t.z));
        ASSERT_GE(e->timethink, 100);
        ASSERT_LE(e->timethink, 499);
        sawRun |= e->state() == Enemy::kRunning;
        sawStand |= e->state() == Enemy::kStanding;
    }
    EXPECT_TRUE(sawRun && sawStand);
    // The wait is at least 100 here, so three frames cannot use it up and set off a new decision.
    const int left = e->timethink;
    frames(3);
    EXPECT_EQ(e->timethink, left - 3) << "it counts frames";
}

TEST_F(EnemyTest, ARunningEnemyGoesToItsPointAndAStandingOneOnlyTurnsToFaceIt) {
    floor(300);
    Enemy* e = walker();
    frames(1);
    // A decision cannot be chosen from outside: decide again until the draw gives the state wanted,
    // then point the enemy at (0, 0, 50) for a long while.
    auto until = [&](int state) {
        // The body runs at least once, so even an enemy already in the wanted state decides anew.
        // Point and wait are set after the loop because a decision overwrites both; 1000 frames
        // outlast the 120 measured below.
        do {
            e->timethink = 0;
            frames(1);
        } while (e->state() != state);
        e->targetPosition = {0, 0, 50};
        e->timethink = 1000;
    };

    until(Enemy::kStanding);
    // Turned a quarter away first, so that facing the point takes a real turn.
    e->object()->setEulerAngles({0, 90, 0});
    const Vec3 start = e->object()->position();
    frames(120);
    EXPECT_LT(distance(flat(e->object()->position()), flat(start)), 0.01f);
    EXPECT_GT(dot(e->object()->forward(), (Vec3{0, 0, 50} - flat(start)).normalized()), 0.99f)
        << "a standing enemy still faces its point";
    EXPECT_GT(anim(e)->weight("Idle"), 0.99f);
    EXPECT_EQ(e->moveDirection(), Vec3{});

    until(Enemy::kRunning);
    // A straight walk to a fixed point shortens the distance by its own length, so 120 frames
    // should bring the enemy 2 * Speed closer.
    const float before = distance(flat(e->object()->position()), Vec3{0, 0, 50});
    frames(120);
    const float after = distance(flat(e->object()->position()), Vec3{0, 0, 50});
    EXPECT_NEAR(before - after, 2 * e->Speed, 0.6f) << "two seconds at Speed";
    EXPECT_GT(anim(e)->weight("Run"), 0.99f);
}

TEST_F(EnemyTest, AnEnemyOffALedgeFallsEverFasterAndKeepsItsFallSpeedOnLanding) {
    Enemy* e = walker({0, 20, 0});
    SceneObject* ground = make("Ground", {0, -0.5f, 0});
    box(ground, {50, 1, 50});
    e->GravityMult = 0.5f;
    frames(1);
    // One physics step lasts 1/50 s, so with GravityMult 0.5 each step in the air changes the
    // speed by 0.5 * -90 / 50 = -0.9.
    const float dt = 1.0f / 50;
    float last = e->fallVelocity();
    for (int i = 0; i < 5; ++i) {
        steps(1);
        if (e->grounded()) break;
        EXPECT_NEAR(e->fallVelocity() - last, 0.5f * -90 * dt, 1e-3f) << "gravity alone changes it";
        last = e->fallVelocity();
    }
    // The limit of 200 steps makes an enemy that never lands fail the assertion below instead of
    // looping for ever.
    for (int i = 0; i < 200 && !e->grounded(); ++i) steps(1);
    ASSERT_TRUE(e->grounded());
    const float landed = e->fallVelocity();
    EXPECT_LT(landed, -20);
    // The comparison after these steps is exact: on the ground neither gravity nor a reset may
    // touch the value.
    steps(20);
    EXPECT_EQ(e->fallVelocity(), landed) << "not reset on landing";
}

TEST_F(EnemyTest, GroundCheckingNeedsACollider) {
    SceneObject* o = scene().createObject("Bare");
    auto* e = o->addComponent<Enemy>();
    EXPECT_FALSE(e->GroundChecking());
    frames(2);
    EXPECT_TRUE(logged({"Enemy", "CharacterController"})) << "moving without a controller is reported";
}

// --- aiming -----------------------------------------------------------------------------------------

struct AimCase {
    const char* cls;
    float inside;  // a distance within range
    float outside;
    bool turnsItself;
};

class Aim : public EnemyTest, public ::testing::WithParamInterface<AimCase> {
  protected:
    // Hands back the gun and the target through its reference parameters. The gun is a child of
    // the enemy and needs no place of its own in the goLive list. Target and shoot are set before
    // that call, while nothing is running yet.
    EnemyAim* gunner(SceneObject*& gun, SceneObject*& target) {
        SceneObject* o = scene().createDetached("Gunner");
        gun = scene().createDetached("Gun", o);
        target = scene().createDetached("Target");
        auto* a = dynamic_cast<EnemyAim*>(o->addComponent(*Registry::get().find(GetParam().cls)));
        a->Target = target;
        a->shoot = gun;
        scene().goLive({o, target});
        return a;
    }
};

TEST_P(Aim, TurnsTowardsAnActiveTargetInRangeOnly) {
    const AimCase& c = GetParam();
    SceneObject *gun, *target;
    EnemyAim* a = gunner(gun, target);
    SceneObject* turned = c.turnsItself ? a->object() : gun;
    SceneObject* still = c.turnsItself ? nullptr : a->object();

    // Off to the side, so a wrong turn would bring the dot product from 1 down to about 0.
    // Afterwards the target stands behind, first inactive and then active at the same spot, which
    // leaves activity as the only difference. The half turn must be complete within one frame.
    target->setPosition({c.outside, 0, 0});
    frames(1);
    EXPECT_GT(dot(turned->forward(), Vec3{0, 0, 1}), 0.999f) << "out of range: unchanged";

    target->setPosition({0, 0, -c.inside});
    target->setActive(false);
    frames(1);
    EXPECT_GT(dot(turned->forward(), Vec3{0, 0, 1}), 0.999f) << "inactive: unchanged";

    target->setActive(true);
    frames(1);
    EXPECT_GT(dot(turned->forward(), Vec3{0, 0, -1}), 0.999f);
    if (still) EXPECT_GT(dot(still->forward(), Vec3{0, 0, 1}), 0.999f) << "only the gun turns";
}

TEST_P(Aim, DieRemovesTheGunAtOnceAndTheEnemyFiveSecondsLater) {
    SceneObject *gun, *target;
    EnemyAim* a = gunner(gun, target);
    // A weak reference, because the object may be freed once destroyed; the last check accepts a
    // null reference as well as a destroyed object.
    Weak<SceneObject> enemy = a->object();
    a->Die();
    frames(1);
    EXPECT_TRUE(gun->destroyed());
    EXPECT_FALSE(enemy->destroyed());
    runFor(5.05);
    EXPECT_TRUE(!enemy || enemy->destroyed());
}

// The distances lie one unit either side of the limit: the range must end between 299 and 301 for
// the first class, between 29 and 31 for the second.
INSTANTIATE_TEST_SUITE_P(Twins, Aim,
                         ::testing::Values(AimCase{"EnemyShoot1", 299, 301, false},
                                           AimCase{"EnemyShoot2", 29, 31, true}));

TEST_F(EnemyTest, AnAimingEnemyRefusesAMissingTargetOrGun) {
    SceneObject* o = scene().createObject("G");
    auto* one = o->addComponent<EnemyShoot1>();
    auto* two = o->addComponent<EnemyShoot2>();
    EXPECT_NE(one->validate().find("Target"), std::string::npos);
    one->Target = two->Target = o;
    EXPECT_NE(one->validate().find("shoot"), std::string::npos);
    EXPECT_EQ(two->validate(), "") << "the flyer turns itself and needs no gun";
}

TEST_F(EnemyTest, TheRobotsHandFinishesAGunnerOnlyWhenItsHealthBarIsEmpty) {
    SceneObject* o = scene().createDetached("Gunner");
    SceneObject* gun = scene().createDetached("Gun", o);
    SceneObject* bar = scene().createDetached("Bar", o);
    auto* fill = bar->addComponent<Image>();
    auto* aim = o->addComponent<EnemyShoot1>();
    aim->Target = o;
    aim->shoot = gun;
    auto* melee = o->addComponent<ShooterHealth>();
    melee->HealthBar = bar;
    SceneObject* hand = scene().createDetached("Hand");
    hand->setTag("PlayerHand");
    auto* handCollider = box(hand, {1, 1, 1});
    SceneObject* foot = scene().createDetached("Foot");
    auto* footCollider = box(foot, {1, 1, 1});
    scene().goLive({o, hand, foot});
    EXPECT_EQ(melee->validate(), "");

    // Two conditions must hold together, and each is first tried without the other: the hand with
    // the bar at 0.3, then the foot with the bar at 0. The trigger is called directly, so no
    // collision has to be staged.
    fill->setFillAmount(0.3f);
    melee->onTriggerEnter(handCollider);
    frames(1);
    EXPECT_TRUE(loggedLine("Collider:PlayerHand"));
    EXPECT_FALSE(gun->destroyed());
    fill->setFillAmount(0);
    melee->onTriggerEnter(footCollider);
    frames(1);
    EXPECT_FALSE(gun->destroyed()) << "only the hand counts";
    melee->onTriggerEnter(handCollider);
    frames(1);
    EXPECT_TRUE(gun->destroyed());
    EXPECT_TRUE(melee->destroyed()) << "the check removes itself";
    EXPECT_EQ(o->getComponent<ShooterHealth>(), nullptr);
}

// --- waves ------------------------------------------------------------------------------------------

TEST_F(EnemyTest, ASpawnerFillsTheSceneUpToItsCountOneCopyPerInterval) {
    SceneObject* tmpl = scene().createDetached("Barge");
    tmpl->setTag("Enemy");
    tmpl->setLocalScale({2, 2, 2});
    scene().addTemplate(tmpl);
    SceneObject* s = scene().createDetached("Spawner");
    s->setPosition({100, 50, 0});
    auto* marker = s->addComponent<MeshRenderer>();
    auto* sp = s->addComponent<Spawner>();
    sp->Objectman = tmpl;
    sp->enemyCount = 3;
    // The interval counts frames: one copy is there by frame 4, it is still alone at frame 7, and
    // the second comes at frame 8.
    sp->timeSpawnMax = 4;
    sp->radiun = 10;
    SceneObject* other = scene().createObject("Tank");  // another enemy of the scene counts too
    other->setTag("Enemy");
    scene().goLive({s});

    frames(1);
    EXPECT_FALSE(marker->enabled()) << "the marker is hidden when play begins";
    frames(3);
    EXPECT_EQ(liveNamed("Barge"), 1);
    frames(3);
    EXPECT_EQ(liveNamed("Barge"), 1);
    frames(1);
    EXPECT_EQ(liveNamed("Barge"), 2);
    frames(40);
    EXPECT_EQ(liveNamed("Barge"), 2) << "two copies and the tank make three";

    for (const auto& o : scene().allObjects()) {
        // Only live copies are measured. With the spawner at x 100 and radiun 10, x runs from 100
        // - 10 to 100 + 9, and y is 50 + 20 = 70.
        if (o->destroyed() || o->name() != "Barge" || !o->activeInHierarchy()) continue;
        const Vec3 p = o->position();
        EXPECT_GE(p.x, 90);
        EXPECT_LE(p.x, 109);
        EXPECT_EQ(p.y, 70);
        EXPECT_EQ(p.x, std::floor(p.x));
        const Vec3 sc = o->localScale();
        EXPECT_GE(sc.x, 5);
        EXPECT_LE(sc.x, 19);
        EXPECT_EQ(sc.y, 2) << "the template's x scale";
        EXPECT_EQ(sc.z, 2);
    }
    // An inactive enemy no longer counts, so the number falls to two. The 40 frames without a
    // spawn have outlasted the interval of 4, so one more frame brings the third copy.
    other->setActive(false);
    frames(1);
    EXPECT_EQ(liveNamed("Barge"), 3) << "a gap is filled at once after a full wait";
}

TEST_F(EnemyTest, ASpawnerWithoutATemplateIsRefused) {
    SceneObject* s = scene().createObject("Spawner");
    auto* sp = s->addComponent<Spawner>();
    EXPECT_NE(sp->validate().find("Objectman"), std::string::npos);
    sp->enemyCount = 5;
    frames(20);
    EXPECT_TRUE(logged({"Spawner", "Objectman"})) << "and at run time only reported";
}

}  // namespace nr::test
