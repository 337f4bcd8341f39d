/*
 * Follows damage through the combat code, from a projectile or blast to the receiver's hit points
 * and on to wreckage, score and the game-over screen. The receiver tests call applyDamage
 * directly, while the projectile tests fly a small sphere into a target and let physics produce
 * the contact. Deaths need the object tagged "controls" that wrecker() builds, because its
 * component holds the explosion and debris templates. Much of the arithmetic rests on two numbers:
 * a target with an untabled tag starts at 100 hit points, and a shot takes 30.
 */
#include "CombatFixture.h"

#include "combat/Blast.h"
#include "combat/Damage12.h"
#include "combat/Damage123.h"
#include "combat/EnemyDead.h"
#include "combat/GameManager.h"
#include "combat/GameUI.h"
#include "combat/PlayerDead.h"
#include "platform/audio/Audio.h"
#include "platform/kits/MissileMover.h"

#include <climits>

namespace nr::test {

// --- the receiver -------------------------------------------------------------------------------------

struct HpCase {
    const char* tag;
    // Hit points set on the component before it goes live; a tag in the table overrides them.
    int sceneHp;
    int hp;  // after enabling
};

class HpByTag : public CombatTest, public ::testing::WithParamInterface<HpCase> {};

TEST_P(HpByTag, EnablingSetsHitPointsFromTheTagTable) {
    const HpCase& c = GetParam();
    SceneObject* o = scene().createDetached("Target");
    o->setTag(c.tag);
    auto* r = o->addComponent<DamageManager123>();
    r->HP = c.sceneHp;
    scene().goLive({o});
    EXPECT_EQ(r->HP, c.hp);
    r->HP = 1;
    r->setEnabled(false);
    r->setEnabled(true);
    // Rows with equal numbers stand for tags outside the table, where enabling leaves HP alone and
    // the 1 stays. For "tank", 40 became 100, and 100 is expected again.
    EXPECT_EQ(r->HP, c.hp == c.sceneHp ? 1 : c.hp) << "restored by tag on every enable";
}

// A tag from the table needs a scene value that differs from its result. A row of "tank", 100, 100
// would be taken for a tag outside the table and expect 1 after the second enable.
INSTANTIATE_TEST_SUITE_P(Table, HpByTag,
                         ::testing::Values(HpCase{"Player", 100, 3000}, HpCase{"tank", 40, 100},
                                           HpCase{"Enemy", 250, 100}, HpCase{"tank1", 250, 250},
                                           HpCase{"Untagged", 100, 100}));

// The guard is HP below 0, not HP at 0: 100 - 100 leaves 0, the next 30 still lands and gives -30,
// and the one after that is dropped. Being dead is tracked apart from HP, by armed().
TEST_F(CombatTest, OnlyANegativeHpIgnoresAHitAndAnObjectDiesOnce) {
    wrecker();
    DamageManager123* r = target("Tower", "Building");  // not in the wreck table: stays where it is
    r->applyDamage(100, nullptr);
    EXPECT_EQ(r->HP, 0);
    EXPECT_FALSE(r->armed()) << "dead at exactly 0";
    r->applyDamage(30, nullptr);
    EXPECT_EQ(r->HP, -30) << "0 is not negative: the next hit still lands";
    r->applyDamage(30, nullptr);
    EXPECT_EQ(r->HP, -30) << "a negative HP ignores hits";
    EXPECT_TRUE(r->object()->activeSelf());
    EXPECT_EQ(liveNamed("Boom"), 0) << "no explosion, no debris";
}

TEST_F(CombatTest, HitPointsNeverWrapAround) {
    DamageManager123* r = target("Tough", "Untagged");
    r->HP = INT_MAX - 5;
    // Negative damage adds hit points: INT_MAX - 5 + 100 would overflow, so the result must stop
    // at INT_MAX.
    r->applyDamage(-100, nullptr);  // a "heal"
    EXPECT_EQ(r->HP, INT_MAX);
    r->HP = 1;
    r->applyDamage(INT_MAX, nullptr);
    // The lowest value reachable by a hit: damage lands on an HP of 0 or more, and 0 - INT_MAX
    // still fits in an int, one above INT_MIN.
    r->HP = 0;
    r->applyDamage(INT_MAX, nullptr);
    EXPECT_EQ(r->HP, -INT_MAX);
}

TEST_F(CombatTest, HitSoundsPlayAtTheReceiverOnAcceptedHitsOnly) {
    DamageManager123* r = target("Loud", "Untagged");
    r->HitSound = {"hit"};
    const size_t before = engine->audio().sources().size();
    r->applyDamage(10, nullptr);
    EXPECT_EQ(engine->audio().sources().size(), before + 1);
    r->HP = -1;
    r->applyDamage(10, nullptr);
    EXPECT_EQ(engine->audio().sources().size(), before + 1);
}

// --- the wreck table -------------------------------------------------------------------------------------

struct WreckCase {
    const char* tag;
    const char* debris;  // template whose pieces appear; nullptr: none
    int pieces;          // the copy's own object included
    // Console text that tells the branches of the wreck code apart; it has to match a whole line.
    const char* line;
    // True if the victim is destroyed, false if it is merely switched off.
    bool removed;
};

class WreckTable : public CombatTest, public ::testing::WithParamInterface<WreckCase> {};

TEST_P(WreckTable, ADeathExplodesScattersAndRemovesAsTheTagSays) {
    const WreckCase& c = GetParam();
    wrecker();
    DamageManager123* r = target("Victim", c.tag, {5, 1, 0});
    SceneObject* victim = r->object();
    r->applyDamage(100, nullptr);
    frames(1);
    EXPECT_EQ(liveNamed("Boom"), 1) << "the explosion";
    EXPECT_FALSE(victim->activeSelf());
    EXPECT_EQ(victim->destroyed(), c.removed);
    EXPECT_TRUE(loggedLine(c.line));
    int pieces = 0;
    for (const auto& o : scene().allObjects()) {
        // Compares the start of the name, so "CarBits" counts together with "CarBitsPiece0" and
        // "CarBitsPiece1". That is how a template with two pieces comes to 3 in the table.
        if (o->destroyed() || !o->activeInHierarchy() || o->name().rfind(c.debris, 0) != 0) continue;
        ++pieces;
        EXPECT_EQ(o->parent(), nullptr) << "every piece flies on its own";
        ASSERT_NE(o->getComponent<Rigidbody>(), nullptr);
        EXPECT_GT(o->getComponent<Rigidbody>()->velocity().y, 5) << "pushed up";
    }
    EXPECT_EQ(pieces, c.pieces);
    runFor(3.1, kStep);
    EXPECT_EQ(liveNamed("Boom"), 0) << "the explosion is cleared away";
    EXPECT_EQ(liveNamed(c.debris), 0) << "and so is the debris";
}

// The debris templates have two pieces for the car and one for the others, hence 3 and 2 with the
// root counted. TrafficCar shares the car's debris but is kept, switched off, and logs a line of
// its own.
INSTANTIATE_TEST_SUITE_P(Table, WreckTable,
                         ::testing::Values(WreckCase{"Enemy", "CarBits", 3, "2", true},
                                           WreckCase{"tank", "DroidBits", 2, "dets", true},
                                           WreckCase{"tank1", "RobotBits", 2, "dets", true},
                                           WreckCase{"tank2", "TankBits", 2, "dets", true},
                                           WreckCase{"tank3", "RobotBits", 2, "dets", true},
                                           WreckCase{"Enemy1", "RobotBits", 2, "dets", true},
                                           WreckCase{"TrafficCar", "CarBits", 3, "3", false}));

TEST_F(CombatTest, RammingATrafficCarWrecksItWithItsOwnLine) {
    RocketColisionChecker* w = wrecker();
    SceneObject* car = target("Car", "TrafficCar")->object();
    // The contact is handed to the handler directly, so no physics step is needed. The line "1"
    // sets ramming apart from the "3" logged when the same kind of car is shot.
    w->onCollisionEnter(Collision{car, car->getComponent<Collider>()});
    EXPECT_FALSE(car->activeSelf());
    EXPECT_FALSE(car->destroyed());
    EXPECT_TRUE(loggedLine("1"));
}

// wrecker() is left out on purpose here, so neither death finds its wreck component. Both victims
// stay active, and two deaths must still give a single message.
TEST_F(CombatTest, WithoutAControlsObjectADeathIsReportedOnceAndNothingBreaks) {
    DamageManager123* a = target("A", "Enemy");
    DamageManager123* b = target("B", "Enemy");
    a->applyDamage(200, nullptr);
    b->applyDamage(200, nullptr);
    frames(1);
    EXPECT_TRUE(a->object()->activeSelf());
    int lines = 0;
    for (const ConsoleLine& l : console().lines()) lines += l.text.find("\"controls\"") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(CombatTest, TheWreckComponentRefusesUnsetTemplates) {
    RocketColisionChecker* w = wrecker();
    EXPECT_EQ(w->validate(), "");
    // A second template is cleared while the first is still unset, and the message must then name
    // the second one too.
    w->tankDummy = nullptr;
    EXPECT_NE(w->validate().find("tankDummy"), std::string::npos);
    w->bulletCarExplosion = nullptr;
    EXPECT_NE(w->validate().find("bulletCarExplosion"), std::string::npos);
}

// --- deaths reach the score and the game-over screen -------------------------------------------------

TEST_F(CombatTest, AnEnemyDeathScoresItsPointsAndOneKillOnce) {
    wrecker();
    SceneObject* g = scene().createObject("Game");
    auto* game = g->addComponent<GameManager>();
    DamageManager123* r = target("Drone", "Enemy");
    r->object()->addComponent<EnemyDead>()->ScoreAdd = 300;
    frames(1);
    EXPECT_EQ(game->Score, 0);
    r->applyDamage(100, nullptr);
    // The first hit brings HP to exactly 0 and scores. This one still lands, since 0 is not
    // negative, but must not score or count the kill again.
    r->applyDamage(100, nullptr);
    EXPECT_EQ(game->Score, 300);
    EXPECT_EQ(game->Killed, 1);
}

TEST_F(CombatTest, ThePlayersDeathEndsTheGameAndRemovesThePlaneAfterOneAndAHalfSeconds) {
    wrecker();
    SceneObject* g = scene().createObject("Game");
    g->addComponent<GameManager>();
    auto* ui = g->addComponent<GameUI>();
    DamageManager123* r = target("Plane", "Player");
    r->object()->addComponent<PlayerDead>();
    // Held weakly because the plane is destroyed during the test; the last check accepts both a
    // pointer that has gone empty and an object marked destroyed.
    Weak<SceneObject> plane = r->object();
    EXPECT_EQ(r->HP, 3000) << "the armour display starts at 3000";
    r->applyDamage(3000, nullptr);
    EXPECT_EQ(ui->Mode, GameUI::kGameOver);
    EXPECT_TRUE(r->armed()) << "the player keeps checkonetime";
    runFor(1.4, kStep);
    EXPECT_FALSE(r->object()->destroyed());
    // HP stands at 0 after the fatal hit, so this one lands and gives -50, and the next is
    // ignored. Neither may disturb the removal at 1.5 s, which is checked at 1.4 and 1.6.
    r->applyDamage(50, nullptr);
    EXPECT_EQ(r->HP, -50);
    r->applyDamage(50, nullptr);
    EXPECT_EQ(r->HP, -50) << "hits in between are ignored once HP is negative";
    runFor(0.2, kStep);
    EXPECT_TRUE(!plane || plane->destroyed());
    EXPECT_EQ(liveNamed("Boom"), 0) << "the player is not wrecked";
}

// --- projectiles ----------------------------------------------------------------------------------------

class ProjectileTest : public CombatTest {
  protected:
    /// A small dynamic sphere flying along +x at 20 m/s from `at`.
    template <class D>
    D* shot(const char* tag, Vec3 at = {-4, 1, 0}, Vec3 velocity = {20, 0, 0}) {
        SceneObject* o = scene().createDetached("Shot");
        o->setTag(tag);
        o->setPosition(at);
        auto* s = o->addComponent<SphereCollider>();
        s->radius = 0.2f;
        Rigidbody* rb = body(o, false);
        auto* d = o->addComponent<D>();
        // With a target at 100, one hit leaves 70 and two leave 40, so the remaining HP tells how
        // often a shot counted.
        d->Damage = 30;
        scene().goLive({o});
        rb->setVelocity(velocity);
        return d;
    }
};

TEST_F(ProjectileTest, AContactHurtsTheReceiverAndTheProjectileGoesOffWithItsEffect) {
    wrecker();
    DamageManager123* r = target("Wall", "Untagged", {0, 1, 0});
    auto* d = shot<Damage12>("Bullet");
    d->Effect = templ("Spark", 0);
    Weak<SceneObject> bullet = d->object();
    // The sphere starts at x = -4 with radius 0.2 and the wall's face is at -1, which leaves 2.8 m
    // or 0.14 s of flight at 20 m/s before the contact.
    steps(30);
    EXPECT_EQ(r->HP, 70);
    EXPECT_TRUE(!bullet || bullet->destroyed());
    EXPECT_EQ(liveNamed("Spark"), 1);
    runFor(3.1, kStep);
    EXPECT_EQ(liveNamed("Spark"), 0) << "the effect copy lasts 3 s";
}

struct IgnoredCase {
    const char* targetTag;
    const char* shotTag;
};

class IgnoredContact : public ProjectileTest, public ::testing::WithParamInterface<IgnoredCase> {};

// Two kinds of contact are passed over: a target tagged Particle, and a target with the same tag
// as the shot. The shot is explosive so that going off by mistake would also cost the target hit
// points through the blast.
TEST_P(IgnoredContact, NeitherDamagesNorGoesOff) {
    DamageManager123* r = target("Thing", GetParam().targetTag, {0, 1, 0});
    r->HP = 100;
    auto* d = shot<Damage123>(GetParam().shotTag);
    d->Explosive = true;
    steps(30);
    EXPECT_EQ(r->HP, 100);
    EXPECT_FALSE(d->spent());
    EXPECT_FALSE(d->object()->destroyed());
}

INSTANTIATE_TEST_SUITE_P(Tags, IgnoredContact,
                         ::testing::Values(IgnoredCase{"Particle", "Bullet"}, IgnoredCase{"Enemy", "Enemy"}));

TEST_F(ProjectileTest, OneProjectileHurtsEachReceiverItTouchesOnceAndGoesOffOnce) {
    // Two receivers side by side, both touched in the same step; one of them has two colliders.
    DamageManager123* a = target("A", "Untagged", {0, 1, -0.6f});
    // The boxes are 2 m wide, so A covers z from -1.6 to 0.4 and B from -0.4 to 1.6, with their
    // front faces level. The enlarged sphere, 0.9 in radius, meets both at once.
    DamageManager123* b = target("B", "Untagged", {0, 1, 0.6f});
    // A child box gives B a second collider under the same receiver; hits counted by collider
    // would leave B at 40 instead of 70.
    SceneObject* extra = scene().createObject("BPart", b->object());
    extra->setLocalPosition({0, 0, 0.3f});
    box(extra, {2, 2, 2});
    auto* d = shot<Damage12>("Bullet");
    d->object()->getComponent<SphereCollider>()->radius = 0.9f;
    d->Effect = templ("Spark", 0);
    steps(30);
    EXPECT_EQ(a->HP, 70);
    EXPECT_EQ(b->HP, 70);
    EXPECT_EQ(liveNamed("Spark"), 1);
}

TEST_F(ProjectileTest, AShotDoesNotHitTheAircraftThatFiredIt) {
    DamageManager123* plane = target("Plane", "Untagged", {0, 1, 0});
    auto* d = shot<Damage12>("Bullet", {0, 1, 0});
    // The shot starts in the middle of the plane's own box, as if just fired, so they overlap from
    // the first step. Owner is what keeps that contact from counting.
    d->Owner = plane->object();
    steps(5);
    EXPECT_EQ(plane->HP, 100);
    EXPECT_FALSE(d->spent());
}

TEST_F(ProjectileTest, AFusedProjectileGoesOffAfterItsTimeWhereverItIs) {
    auto* d = shot<Damage123>("Mine", {0, 50, 0}, {});
    // With contacts turned off the fuse alone can set it off: not yet at 1.96 s, done by 2.02 s.
    // It hangs at a height of 50 with no target built near it.
    d->HitedActive = false;
    d->TimeActive = 2;
    d->Effect = templ("Flash", 0);
    runFor(1.96, kStep);
    EXPECT_FALSE(d->spent());
    runFor(0.06, kStep);
    EXPECT_TRUE(d->spent());
    EXPECT_EQ(liveNamed("Flash"), 1);
    EXPECT_NEAR(d->createdAt(), 0.02, 0.021);
}

TEST_F(ProjectileTest, WithoutAFuseAContactOnlyProjectileIgnoresContacts) {
    DamageManager123* r = target("Wall", "Untagged", {0, 1, 0});
    auto* d = shot<Damage12>("Bullet");
    d->HitedActive = false;
    // Puts the fuse far beyond the 30 steps, so neither trigger can act during the run.
    d->TimeActive = 100;
    steps(30);
    EXPECT_EQ(r->HP, 100);
}

// The mover ends both projectiles after 0.1 s. Damage123 treats that as going off, so it is spent
// and leaves its effect; Damage12 just disappears. The templates have different names so that the
// second round can't count a copy from the first.
TEST_F(ProjectileTest, OnlyTheMissileDamageAnswersTheMoversEndOfLife) {
    for (bool twelve : {true, false}) {
        ProjectileDamage* d = twelve ? static_cast<ProjectileDamage*>(shot<Damage12>("M", {0, 80, 0}, {}))
                                     : static_cast<ProjectileDamage*>(shot<Damage123>("M", {0, 90, 0}, {}));
        d->Explosive = true;
        d->Effect = templ(twelve ? "Twelve" : "OneTwoThree", 0);
        auto* m = d->object()->addComponent<MissileMover>();
        m->lifeTime = 0.1f;
        m->speed = 0;
        m->speedMax = 0;
        // Read while it is still there to read: the frame after its destruction frees it.
        for (int i = 0; i < 15 && !d->object()->destroyed(); ++i) frames(1, kStep);
        ASSERT_TRUE(d->object()->destroyed());
        EXPECT_EQ(d->spent(), !twelve);
        runFor(0.1, kStep);
        EXPECT_EQ(liveNamed(twelve ? "Twelve" : "OneTwoThree"), twelve ? 0 : 1);
    }
}

// --- blasts ---------------------------------------------------------------------------------------------

TEST_F(CombatTest, ABlastHitsOncePerColliderAndThrowsBodies) {
    // Unlike a projectile's contact, which counts once per receiver, a blast counts once per
    // collider. One hit takes 20 here, so the twin with its extra box drops to 60 and the single
    // to 80, while the target 30 m away is out of reach and keeps 100.
    DamageManager123* twin = target("Twin", "Untagged", {3, 0, 0});
    box(scene().createObject("Second", twin->object()), {1, 1, 1});
    DamageManager123* single = target("Single", "Untagged", {-3, 0, 0});
    DamageManager123* far = target("Far", "Untagged", {30, 0, 0});
    SceneObject* crate = make("Crate", {0, 0, 4});
    box(crate, {1, 1, 1});
    Rigidbody* rb = body(crate, false);
    steps(1);
    blast({0, 0, 0}, {10, 50, 20, 3}, nullptr);
    EXPECT_EQ(twin->HP, 60) << "two colliders in the sphere, two hits";
    EXPECT_EQ(single->HP, 80);
    EXPECT_EQ(far->HP, 100);
    steps(1);
    EXPECT_GT(rb->velocity().z, 0.5f) << "thrown away from the centre";
    EXPECT_GT(rb->velocity().y, 0) << "and lifted";
}

TEST_F(ProjectileTest, AnExplosiveProjectileBlastsItsSurroundings) {
    DamageManager123* wall = target("Wall", "Untagged", {0, 1, 0});
    DamageManager123* near = target("Near", "Untagged", {0, 1, 5});
    // The wall takes 30 from the contact and 30 from the blast, 100 - 60 = 40. The target 5 m to
    // the side is never touched but lies within the radius of 8, so it loses 30 once.
    auto* d = shot<Damage123>("Rocket");
    d->Explosive = true;
    d->ExplosionRadius = 8;
    steps(30);
    EXPECT_EQ(wall->HP, 40) << "the contact, then the blast";
    EXPECT_EQ(near->HP, 70);
}

}  // namespace nr::test
