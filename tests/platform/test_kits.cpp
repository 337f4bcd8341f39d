// Movement and presentation kits: tween, path mover, weapons, cameras, mini-map.
#include "EngineFixture.h"

#include "platform/input/Input.h"
#include "platform/kits/CameraSwitcher.h"
#include "platform/kits/Ease.h"
#include "platform/kits/FlightSystem.h"
#include "platform/kits/FollowCamera.h"
#include "platform/kits/MiniMap.h"
#include "platform/kits/MiniMapMarker.h"
#include "platform/kits/MissileMover.h"
#include "platform/kits/OrbitCamera.h"
#include "platform/kits/PathMover.h"
#include "platform/kits/RadarMap.h"
#include "platform/kits/Tween.h"
#include "platform/kits/WayArrow.h"
#include "platform/kits/WeaponController.h"
#include "platform/kits/WeaponLauncher.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/Weak.h"
#include "platform/services/Console.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UIRect.h"

#include <gtest/gtest.h>

namespace nr::test {

namespace {
// Stands in for the player's control object and for a projectile's damage component.
struct FireListener : Behaviour {
    int calls = 0;
    void onfirewithweaponsystem() { ++calls; }
};
// Counts calls of Active, so a test can tell a single call from a repeated one.
struct ActiveProbe : Behaviour {
    int calls = 0;
    void Active() { ++calls; }
};
}  // namespace
}  // namespace nr::test

using nr::test::ActiveProbe;
using nr::test::FireListener;
// The launcher is platform code and does not know this test type, so the call reaches it by the
// op's registered name. The string has to match the name the launcher calls.
NR_REGISTER(FireListener, c) {
    c.op("onfirewithweaponsystem", &FireListener::onfirewithweaponsystem);
}
NR_REGISTER(ActiveProbe, c) {
    c.op("Active", &ActiveProbe::Active);
}

namespace nr::test {

namespace {
// Compares component by component, so eps bounds each axis and not the distance. Failures are
// reported at these lines, not at the caller's; a SCOPED_TRACE in the caller tells looped cases
// apart.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

// --- scene files --------------------------------------------------------------------------------------

TEST_F(EngineTest, KitFieldsLoadFromSceneFiles) {
    // References come in two forms: "#gun" names an id and "/B" a path, which is needed for B as
    // it has no id. Several point forward, such as #a and the template #rocket, so they cannot be
    // resolved as each object is met.
    const char* text = R"({"objects": [
      {"name": "Plane", "id": "plane", "components": [
        {"type": "FlightSystem", "fields": {"simpleControl": true, "speedMax": 90}},
        {"type": "WeaponController", "fields": {"weapons": ["#gun", "#rockets"], "currentWeapon": 1}},
        {"type": "HudIndicator", "fields": {"cockpitCameras": ["#cockpit"]}}],
       "children": [
        {"name": "Gun", "id": "gun", "components": [{"type": "WeaponLauncher", "fields": {"fireInterval": 0.1}}]},
        {"name": "Rockets", "id": "rockets", "components": [
          {"type": "WeaponLauncher", "fields": {"projectile": "#rocket", "infiniteAmmo": true}}]},
        {"name": "Cockpit", "id": "cockpit"}]},
      {"name": "Button", "components": [
        {"type": "Tween", "fields": {"to": [1.2, 1.2, 1], "duration": 0.5, "ease": "easeOutElastic",
                                     "loopType": "pingPong", "loops": -1}}]},
      {"name": "Worker", "components": [
        {"type": "PathMover", "fields": {"waypoints": ["#a", "/B"], "speed": 2, "loop": true}}]},
      {"name": "A", "id": "a"}, {"name": "B"}],
     "templates": [{"name": "Rocket", "id": "rocket", "components": [
        {"type": "MissileMover", "fields": {"lifeTime": 3}}, {"type": "DamageBase", "fields": {"Damage": 50}}]}]})";
    SceneLoad r = SceneFile::loadString(*engine, text, "kits.json");
    ASSERT_TRUE(r) << r.error;
    Scene& s = *r.scene;
    auto* wc = s.findObjectOfType<WeaponController>();
    ASSERT_NE(wc, nullptr);
    ASSERT_EQ(wc->weapons.size(), 2u);
    EXPECT_EQ(wc->currentLauncher()->object()->name(), "Rockets");
    EXPECT_TRUE(wc->currentLauncher()->infiniteAmmo);
    EXPECT_EQ(wc->currentLauncher()->projectile->name(), "Rocket");
    EXPECT_TRUE(s.findObjectOfType<FlightSystem>()->simpleControl);
    auto* tw = s.findObjectOfType<Tween>();
    EXPECT_EQ(tw->ease, Ease::OutElastic);
    EXPECT_EQ(tw->loopType, TweenLoop::PingPong);
    auto* pm = s.findObjectOfType<PathMover>();
    ASSERT_EQ(pm->waypoints.size(), 2u);
    EXPECT_EQ(pm->waypoints[1]->name(), "B");

    struct Bad {
        const char* fields;
        const char* message;
    };
    for (const Bad& b : {Bad{R"({"ease": "wobbly"})", "unknown ease curve \"wobbly\""},
                         Bad{R"({"loopType": 3})", "expected a loop type"}}) {
        std::string t =
            std::string(R"({"objects": [{"name": "T", "components": [{"type": "Tween", "fields": )") +
            b.fields + "}]}]}";
        SceneLoad bad = SceneFile::loadString(*engine, t, "bad.json");
        EXPECT_FALSE(bad);
        EXPECT_NE(bad.error.find(b.message), std::string::npos) << bad.error;
        EXPECT_NE(bad.error.find("object 'T'"), std::string::npos) << bad.error;
    }
}

// --- ease curves and tweens --------------------------------------------------------------------------

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The loop runs up to OutBounce, so it relies on that being the last enumerator: a curve added
    // after it would go untested here. The ends are compared exactly, not within a tolerance.
    for (int i = 0; i <= int(Ease::OutBounce); ++i) {
        Ease e = Ease(i);
        SCOPED_TRACE(std::string(easeName(e)));
        EXPECT_EQ(ease(e, 0), 0);
        EXPECT_EQ(ease(e, 1), 1);
        EXPECT_EQ(easeFromName(easeName(e)), e);
        EXPECT_EQ(ease(e, -3), 0);  // clamped
        EXPECT_EQ(ease(e, 7), 1);
    }
}

TEST(Ease, ShapesOfTheCurves) {
    struct Case {
        Ease e;
        float t, want;
    };
    // Worked by hand: OutCubic at 0.5 is 1 - 0.5^3 = 0.875, and InOutCubic at 0.25 is 4 * 0.25^3 =
    // 0.0625. OutBounce first touches its end value at 1 / 2.75.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InCubic, 0.5f, 0.125f},      {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::OutBounce, 1 / 2.75f, 1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(ease(c.e, c.t), c.want, 1e-4f) << easeName(c.e) << " at " << c.t;

    float elasticMax = 0, backMin = 0, bounceMin = 1, bounceMax = 0;
    for (int i = 1; i < 100; ++i) {
        float t = i / 100.0f;
        elasticMax = std::max(elasticMax, ease(Ease::OutElastic, t));
        backMin = std::min(backMin, ease(Ease::InBack, t));
        bounceMin = std::min(bounceMin, ease(Ease::OutBounce, t));
        bounceMax = std::max(bounceMax, ease(Ease::OutBounce, t));
    }
    EXPECT_GT(elasticMax, 1.2f);  // elastic out overshoots its end value
    EXPECT_LT(backMin, -0.05f);   // back in pulls back first
    EXPECT_GE(bounceMin, 0.0f);
    EXPECT_LE(bounceMax, 1.0f);
}

class TweenTest : public EngineTest {};

TEST_F(TweenTest, ScalesToTheTargetAndEndsThere) {
    SceneObject* o = scene().createObject("Button");
    Tween& t = Tween::scale(o, {2, 2, 2}, 0.5f).setEase(Ease::OutQuad);
    runFor(0.25);
    // Half way through, OutQuad has covered 0.75 of the way from 1 to 2, so the scale should be
    // near 1.75.
    EXPECT_GT(o->localScale().x, 1.5f);  // ease-out is past the middle at half time
    EXPECT_LT(o->localScale().x, 2.0f);
    while (!t.done() && gameTime().time() < 1) frames(1);
    // The last use of t: a finished tween is removed from its object, so the reference must not be
    // read after the frames run below.
    EXPECT_TRUE(t.done());
    runFor(0.1);
    expectNear(o->localScale(), {2, 2, 2});
    EXPECT_EQ(o->getComponent<Tween>(), nullptr);  // a finished tween removes itself
}

TEST_F(TweenTest, PingPongGoesThereAndBackAndCancelStopsWhereItIs) {
    SceneObject* o = scene().createObject("Pulse");
    // The count is in there-and-back cycles, not single legs. Two legs of 0.5 s would be over at 1
    // s, yet at 1.25 s the scale is rising again and there is still one tween to cancel.
    Tween::scale(o, {3, 3, 3}, 0.5f).setLoopPingPong(2);
    runFor(0.5);
    EXPECT_NEAR(o->localScale().x, 3, 0.05f);
    runFor(0.5);
    EXPECT_NEAR(o->localScale().x, 1, 0.05f);  // back at the start after one cycle
    runFor(0.25);
    float mid = o->localScale().x;
    EXPECT_GT(mid, 1.5f);
    EXPECT_EQ(Tween::cancel(o), 1);
    runFor(0.5);
    EXPECT_EQ(o->localScale().x, mid);
    EXPECT_EQ(o->getComponent<Tween>(), nullptr);
}

TEST_F(TweenTest, ElasticForeverOvershootsAndKeepsGoing) {
    SceneObject* o = scene().createObject("Pulse");
    Tween& t = Tween::scale(o, {1.2f, 1.2f, 1}, 0.5f).setEase(Ease::OutElastic).setLoopPingPong();
    float most = 0;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        most = std::max(most, o->localScale().x);
    }
    EXPECT_GT(most, 1.2f);
    EXPECT_FALSE(t.done());
}

TEST_F(TweenTest, MovesPositionAfterItsDelay) {
    SceneObject* o = scene().createObject("Sign");
    Tween::move(o, {0, 4, 0}, 1).setDelay(1);
    runFor(0.9);
    EXPECT_EQ(o->localPosition().y, 0);
    // The first 0.9 s was still inside the delay; 0.9 + 1.2 = 2.1 s is past the 1 s delay and the
    // 1 s move together.
    runFor(1.2);
    EXPECT_NEAR(o->localPosition().y, 4, 1e-4f);
}

// --- path mover --------------------------------------------------------------------------------------

class PathMoverTest : public EngineTest {
  protected:
    // Builds a walker at the origin with two points and legs of 4 m each: straight ahead, then to
    // the right. At a speed of 4 each leg takes one second, which gives the positions the tests
    // expect.
    PathMover* makeMover(bool loop) {
        SceneObject* actor = scene().createObject("Worker");
        auto* m = actor->addComponent<PathMover>();
        m->points = {{0, 0, 4}, {4, 0, 4}};
        m->speed = 4;
        m->loop = loop;
        return m;
    }
};

TEST_F(PathMoverTest, WalksThePathFacingWhereItGoes) {
    PathMover* m = makeMover(false);
    m->StartMove();
    runFor(0.5);
    // After 0.5 s it has gone 2 m of the first leg. After 1.5 s it has gone 6 m: 4 to the corner
    // and 2 along x, hence (2, 0, 4).
    expectNear(m->object()->position(), {0, 0, 2}, 0.1f);
    expectNear(m->object()->forward(), {0, 0, 1}, 0.01f);
    runFor(1.0);
    expectNear(m->object()->position(), {2, 0, 4}, 0.1f);
    expectNear(m->object()->forward(), {1, 0, 0}, 0.01f);
}

TEST_F(PathMoverTest, LoopsOrStopsAtTheEnd) {
    struct Case {
        bool loop;
        Vec3 after3s;
        bool moving;
    };
    // The starting place is not a point of the path, so a loop closes from (4, 0, 4) back to (0,
    // 0, 4) and not to the origin. The 0.15 m tolerance is a little over two frames of walking at
    // 4/60 m each.
    for (const Case& c : {Case{false, {4, 0, 4}, false}, Case{true, {0, 0, 4}, true}}) {
        SCOPED_TRACE(c.loop ? "loop" : "stop");
        PathMover* m = makeMover(c.loop);
        m->StartMove();
        runFor(3.0);  // 12 m: to (0,0,4), (4,0,4), and back to the first point when looping
        expectNear(m->object()->position(), c.after3s, 0.15f);
        EXPECT_EQ(m->moving, c.moving);
        EXPECT_EQ(m->finished, !c.loop);
        Component::destroy(m->object());
        frames(1);
    }
}

TEST_F(PathMoverTest, PauseWithoutTimeWaitsAndPauseWithTimeResumes) {
    PathMover* m = makeMover(false);
    m->StartMove();
    runFor(0.25);
    m->Pause(0);
    Vec3 held = m->object()->position();
    runFor(5);
    EXPECT_EQ(m->object()->position(), held);
    EXPECT_FALSE(m->moving);

    m->StartMove();  // carries on from where it stood
    runFor(0.25);
    // The 0.25 s before the pause and the 0.25 s after it make 2 m. The 5 s spent waiting are not
    // made up.
    expectNear(m->object()->position(), {0, 0, 2}, 0.1f);
    m->Pause(1);
    runFor(0.9);
    EXPECT_FALSE(m->moving);
    runFor(0.2);
    EXPECT_TRUE(m->moving);
}

TEST_F(PathMoverTest, WithoutWaypointsItComplainsAndStaysPut) {
    // Lines already in the console are skipped by their count, so an earlier error cannot satisfy
    // the check.
    size_t mark = console().lines().size();
    SceneObject* actor = scene().createObject("Passenger");
    auto* m = actor->addComponent<PathMover>();
    m->StartMove();
    runFor(0.5);
    EXPECT_FALSE(m->moving);
    bool named = false;
    for (size_t i = mark; i < console().lines().size(); ++i) {
        const auto& l = console().lines()[i];
        named |= l.level == LogLevel::Error && l.text.find("Passenger") != std::string::npos &&
                 l.text.find("waypoints") != std::string::npos;
    }
    EXPECT_TRUE(named);
}

// --- weapons -----------------------------------------------------------------------------------------

class WeaponTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneObject* controls = scene().createObject("Rig");
        // The launcher is handed its projectile but not the listener, so the "controls" tag is
        // what leads it there.
        controls->setTag("controls");
        listener = controls->addComponent<FireListener>();
        // A detached template is not part of the live scene, so type searches find its launched
        // copies and not the rocket itself; the tests that count or probe projectiles depend on
        // this.
        rocket = scene().createDetached("Rocket");
        // 100 s outlasts the runs in these tests, so a projectile expires only in a test that
        // shortens this.
        rocket->addComponent<MissileMover>()->lifeTime = 100;
        scene().addTemplate(rocket);
        launcher = scene().createObject("Launcher")->addComponent<WeaponLauncher>();
        launcher->projectile = rocket;
    }
    /// Calls shoot() every frame for `seconds`; returns how many shots left.
    int holdFire(double seconds) {
        int shots = 0;
        // A frame is 1/60 s. Adding 0.5 rounds to the nearest count, since 2.0 / 60 * 60 may come
        // out just under 2 and would be cut to 1.
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) {
            // A true answer means a round left, which adds 1. The call comes before the frame, so
            // the first shot goes at time 0.
            shots += launcher->shoot();
            frames(1);
        }
        return shots;
    }
    FireListener* listener = nullptr;
    SceneObject* rocket = nullptr;
    WeaponLauncher* launcher = nullptr;
};

TEST_F(WeaponTest, RateOfFireLimitsShotsWhileHeld) {
    struct Case {
        float interval;
        double seconds;
        int shots;
    };
    // With 0.25 the shots go at 0, 0.25, 0.5 and 0.75 s, which makes 4: the one due at 1 s falls
    // after the last frame. An interval of 0 gives one shot a frame, so 0.5 s makes 30.
    for (const Case& c : {Case{0.25f, 1.0, 4}, Case{0.1f, 1.0, 10}, Case{0.5f, 2.0, 4}, Case{0, 0.5, 30}}) {
        SCOPED_TRACE(c.interval);
        launcher->fireInterval = c.interval;
        launcher->infiniteAmmo = true;
        runFor(1);  // let the previous case's cool-down pass
        EXPECT_EQ(holdFire(c.seconds), c.shots);
    }
}

TEST_F(WeaponTest, EmptyMagazineReloadsWithReadableProgress) {
    launcher->fireInterval = 0;
    launcher->ammo = launcher->ammoMax = 3;
    launcher->reloadTime = 2;
    EXPECT_EQ(holdFire(2.0 / 60), 2);
    EXPECT_FALSE(launcher->reloading);
    EXPECT_EQ(launcher->reloadProgress, 0);
    EXPECT_TRUE(launcher->shoot());  // the last round starts the reload
    EXPECT_EQ(launcher->ammo, 0);
    EXPECT_TRUE(launcher->reloading);
    // Progress counts down from 1 to 0 as what is left of the reload: after 1.5 of 2 s it is 0.5 /
    // 2 = 0.25.
    EXPECT_EQ(launcher->reloadProgress, 1);
    runFor(1.5);
    EXPECT_NEAR(launcher->reloadProgress, 0.25f, 0.01f);  // a quarter of the reload still to go
    EXPECT_FALSE(launcher->shoot());                      // no shot while reloading
    runFor(0.6);
    EXPECT_FALSE(launcher->reloading);
    EXPECT_EQ(launcher->reloadProgress, 0);
    EXPECT_EQ(launcher->ammo, 3);
    EXPECT_TRUE(launcher->shoot());
}

TEST_F(WeaponTest, InfiniteAmmunitionNeverRunsOut) {
    launcher->fireInterval = 0;
    launcher->ammo = launcher->ammoMax = 2;
    launcher->infiniteAmmo = true;
    EXPECT_EQ(holdFire(1), 60);
    EXPECT_EQ(launcher->ammo, 2);
    EXPECT_FALSE(launcher->reloading);
}

TEST_F(WeaponTest, EachShotTellsTheControlsObjectAndLaunchesProjectiles) {
    launcher->projectilesPerShot = 3;
    launcher->launchSpeed = 50;
    ASSERT_TRUE(launcher->shoot());
    EXPECT_EQ(listener->calls, 1 + 3);  // once for the flash, once per projectile
    auto movers = scene().findObjectsOfType<MissileMover>();
    ASSERT_EQ(movers.size(), 3u);
    for (MissileMover* m : movers) EXPECT_EQ(m->speed, 50);
}

TEST_F(WeaponTest, MissileLifetimeEndsThroughActive) {
    // The template is changed before the shot, since the copy takes its lifetime and components
    // from it when launched.
    rocket->getComponent<MissileMover>()->lifeTime = 1;
    rocket->addComponent<ActiveProbe>();
    launcher->object()->setPosition({0, 10, 0});
    ASSERT_TRUE(launcher->shoot());
    auto* probe = scene().findObjectOfType<ActiveProbe>();
    ASSERT_NE(probe, nullptr);
    runFor(0.9);
    EXPECT_EQ(probe->calls, 0);
    EXPECT_GT(probe->object()->position().z, 10.0f);  // it flies along the launcher's forward
    // 0.9 + 0.2 s passes the 1 s lifetime. A projectile with an Active op is not removed by its
    // mover, which leaves the ending to Active; that is why the probe can still be read
    // afterwards.
    runFor(0.2);
    EXPECT_EQ(probe->calls, 1);
    runFor(1);
    EXPECT_EQ(probe->calls, 1);  // once only
}

TEST_F(WeaponTest, MissileWithoutActiveIsRemoved) {
    rocket->getComponent<MissileMover>()->lifeTime = 0.5f;
    ASSERT_TRUE(launcher->shoot());
    // Held weakly, as the object may be freed during the run: an empty reference and a destroyed
    // object both count as removed.
    Weak<SceneObject> copy = scene().findObjectOfType<MissileMover>()->object();
    runFor(0.6);
    EXPECT_TRUE(!copy || copy->destroyed());
}

TEST_F(WeaponTest, ControllerLaunchesTheCurrentWeaponAndSwitchesRound) {
    auto* second = scene().createObject("Launcher2")->addComponent<WeaponLauncher>();
    second->projectile = rocket;
    auto* wc = scene().createObject("Plane")->addComponent<WeaponController>();
    wc->weapons = {launcher, second};
    EXPECT_TRUE(wc->launchWeapon());
    EXPECT_EQ(launcher->shotsFired, 1);
    wc->switchWeapon();
    EXPECT_EQ(wc->currentWeapon, 1);
    EXPECT_TRUE(wc->launchWeapon());
    EXPECT_EQ(second->shotsFired, 1);
    wc->switchWeapon();
    EXPECT_EQ(wc->currentWeapon, 0);

    // The list has two entries, so 5 is out of range: launchWeapon has to return false and log a
    // line with the index in it, not read past the end.
    wc->currentWeapon = 5;
    size_t mark = console().lines().size();
    EXPECT_FALSE(wc->launchWeapon());
    ASSERT_GT(console().lines().size(), mark);
    EXPECT_NE(console().lines().back().text.find("[5]"), std::string::npos);
}

// --- flight, cameras, maps ---------------------------------------------------------------------------

TEST_F(EngineTest, FlightSystemInstanceIsTheOneFlying) {
    SceneObject* heli = scene().createObject("helicopter");
    SceneObject* plane = scene().createObject("plane");
    auto* h = heli->addComponent<FlightSystem>();
    // Both are active, and the one added last takes the shared instance. When it goes inactive,
    // the instance falls back to the other active one, and to null when none is left.
    auto* p = plane->addComponent<FlightSystem>();
    EXPECT_EQ(FlightSystem::instance, p);
    plane->setActive(false);
    EXPECT_EQ(FlightSystem::instance, h);
    heli->setActive(false);
    EXPECT_EQ(FlightSystem::instance, nullptr);
    heli->setActive(true);

    FlightSystem::instance->speed = 10;
    runFor(1);
    EXPECT_NEAR(heli->position().z, 10, 0.5f);  // forward speed moves it along its nose
    FlightSystem::instance->speed = 0;
    Vec3 held = heli->position();
    runFor(1);
    expectNear(heli->position(), held);
}

TEST_F(EngineTest, FlightSystemTurnsWithTheStick) {
    SceneObject* plane = scene().createObject("plane");
    auto* f = plane->addComponent<FlightSystem>();
    f->speed = 20;
    f->simpleControl = true;
    // One call before the run is enough for a turn over the next frames. The height has to stay
    // within 0.5 while the plane covers about 20 m.
    f->turnControl(1);
    runFor(1);
    EXPECT_GT(plane->forward().x, 0.3f);  // turned right
    EXPECT_NEAR(plane->position().y, 0, 0.5f);
}

TEST_F(EngineTest, OrbitCameraFollowsADrag) {
    SceneObject* robot = scene().createObject("robot");
    robot->setPosition({10, 0, 10});
    SceneObject* rig = scene().createObject("CameraRig");
    auto* orbit = rig->addComponent<OrbitCamera>();
    orbit->target = robot;
    orbit->dragSpeed = 2;
    frames(2);
    const float yaw0 = orbit->yaw;
    const Vec3 focus = robot->position() + orbit->targetOffset;
    EXPECT_NEAR(distance(rig->position(), focus), orbit->distance, 1e-3f);

    engine->input().drag(nullptr, 15, 0);
    frames(1);
    // 15 of drag times a dragSpeed of 2 is 30 degrees.
    EXPECT_NEAR(orbit->yaw - yaw0, 30, 1e-3f);
    EXPECT_NEAR(distance(rig->position(), focus), orbit->distance, 1e-3f);
    expectNear(rig->forward(), (focus - rig->position()).normalized());
    frames(1);
    EXPECT_NEAR(orbit->yaw - yaw0, 30, 1e-3f);  // a drag is one frame long

    engine->input().drag(nullptr, 0, 100);  // pitch stays within its limits
    frames(1);
    EXPECT_EQ(orbit->pitch, orbit->minPitch);

    robot->setPosition({0, 0, -20});  // and the rig goes with the target
    frames(1);
    // The focus above was taken before the target moved and is stale here, so the point is worked
    // out again.
    EXPECT_NEAR(distance(rig->position(), robot->position() + orbit->targetOffset), orbit->distance, 1e-3f);
}

TEST_F(EngineTest, CamerasComeInFrontOfAWallAndGoBackOutWhenItIsGone) {
    // The target stands in its own box (a vehicle's body around the focus); a wall stands 3 m behind it.
    SceneObject* target = scene().createObject("target");
    target->addComponent<BoxCollider>()->size = {2, 4, 2};
    SceneObject* wall = scene().createObject("wall");
    wall->setPosition({0, 2, -3});
    wall->addComponent<BoxCollider>()->size = {20, 10, 0.5f};
    SceneObject* rig = scene().createObject("rig");
    auto* orbit = rig->addComponent<OrbitCamera>();
    orbit->target = target;
    orbit->pitch = 0;
    orbit->distance = 6;
    auto* follow = rig->addComponent<FollowCamera>();
    follow->target = target;
    // Both cameras sit on one rig and each places it, so just one is enabled at a time.
    follow->setEnabled(false);
    follow->distance = 6;
    follow->height = 1.5f;
    follow->lookHeight = 1.5f;
    // No damping, so the follow camera is at its place within the few frames run before each
    // check.
    follow->positionDamping = 0;
    frames(2);
    // The wall is 0.5 thick about z = -3, so its near face is at -2.75, and a clearance of 0.4
    // puts the camera at -2.35 instead of -6.
    EXPECT_NEAR(rig->position().z, -3 + 0.25f + 0.4f, 0.05f) << "in front of the wall, not in it";
    wall->setActive(false);
    frames(1);
    // Coming out is eased: one frame after the wall goes, the camera is still short of -4, and a
    // second later it is at -6.
    EXPECT_GT(rig->position().z, -4.0f) << "back out gently";
    frames(60);
    EXPECT_NEAR(rig->position().z, -6, 1e-3f);

    wall->setActive(true);
    orbit->setEnabled(false);
    follow->setEnabled(true);
    frames(2);
    EXPECT_NEAR(rig->position().z, -3 + 0.25f + 0.4f, 0.05f);
    follow->keepOutOfWalls = false;
    frames(1);
    EXPECT_NEAR(rig->position().z, -6, 0.05f) << "the old way, for comparison";
}

TEST_F(EngineTest, MiniMapFollowsItsTargetAndShowsMarkersWithTheirObjects) {
    SceneObject* robot = scene().createObject("robot");
    SceneObject* car = scene().createObject("CAR");
    car->setPosition({50, 0, 0});
    SceneObject* zone = scene().createObject("PickUpCarCollider");
    zone->addComponent<MiniMapMarker>();
    SceneObject* mapCam = scene().createObject("MiniMap");
    auto* map = mapCam->addComponent<MiniMap>();
    map->setTarget(robot);
    frames(1);
    expectNear(mapCam->position(), {0, map->height, 0});
    expectNear(mapCam->forward(), {0, -1, 0});
    EXPECT_EQ(map->visibleMarkers, std::vector<SceneObject*>{zone});

    map->setTarget(car);
    zone->setActive(false);
    frames(1);
    expectNear(mapCam->position(), {50, map->height, 0});
    EXPECT_TRUE(map->visibleMarkers.empty());
    zone->setActive(true);
    frames(1);
    EXPECT_EQ(map->visibleMarkers, std::vector<SceneObject*>{zone});
    // Map points are offsets from the target divided by the range, so the edge is at 1. The car is
    // at x = 50 and the zone at 0, hence -50.
    Vec2 p = map->mapPoint(zone->position());  // 50 m west of the car, inside the map's range
    EXPECT_NEAR(p.x, -50 / map->range, 1e-4f);
}

TEST_F(EngineTest, MiniMapUnderACanvasKeepsToItsFrameAtEveryWindowShape) {
    // The HUD's layout: a frame 256 units wide 16 from the top left, the map 240 wide inside it.
    SceneObject* canvasObj = scene().createObject("Canvas");
    auto* canvas = canvasObj->addComponent<Canvas>();
    canvas->referenceResolution = {1920, 1080};
    canvas->matchWidthOrHeight = 0.5f;
    SceneObject* frameObj = scene().createObject("Mini Map", canvasObj);
    auto* frame = frameObj->addComponent<UIRect>();
    frame->anchorMin = frame->anchorMax = frame->pivot = {0, 1};
    frame->sizeDelta = {256, 256};
    frame->anchoredPosition = {16, -16};
    auto* map = scene().createObject("Map Camera", frameObj)->addComponent<MiniMap>();
    map->screenPosition = {24, 24};
    map->screenSize = 240;
    // Wide, narrower, very wide and upright (810 by 1080) shapes give different canvas scales, so
    // the map has to scale with its frame.
    for (Vec2 gui : {Vec2{1920, 1080}, Vec2{1440, 1080}, Vec2{2520, 1080}, Vec2{1080 * 0.75f, 1080}}) {
        SCOPED_TRACE(::testing::Message() << gui.x << "x" << gui.y);
        GuiRect f = frame->screenRect(gui), sq = map->screenSquare(gui);
        EXPECT_NEAR(sq.w / f.w, 240.0f / 256, 1e-4f);
        // The map starts at 24 and the frame at 16, leaving 8 units: 8 + 240 + 8 = 256, so the map
        // stays centred at each scale.
        EXPECT_NEAR(sq.x - f.x, (f.w - sq.w) / 2, 1e-3f);
        EXPECT_NEAR(sq.y - f.y, (f.h - sq.h) / 2, 1e-3f);
    }
    // Not under a canvas: GUI pixels, negative from the far edges.
    map->object()->setParent(nullptr);
    map->screenPosition = {-220, -220};
    map->screenSize = 200;
    // 1440 - 220 = 1220 and 1080 - 220 = 860; with a size of 200 that leaves 20 pixels to both far
    // edges.
    EXPECT_EQ(map->screenSquare({1440, 1080}), (GuiRect{1220, 860, 200, 200}));
}

TEST_F(EngineTest, TheLowestObjectiveStepShowingLeadsTheWayOnTheMapAndInTheWorld) {
    SceneObject* robot = scene().createObject("robot");
    robot->addComponent<CharacterController>();  // on foot
    // Makes an object with a marker whose objective is the step. The coin's -1 keeps it out of the
    // order, however near it is.
    auto zone = [&](const char* name, int step, Vec3 at) {
        SceneObject* o = scene().createObject(name);
        o->setPosition(at);
        o->addComponent<MiniMapMarker>()->objective = step;
        return o;
    };
    SceneObject* coin = zone("coin", -1, {0, 0, 5});
    SceneObject* destination = zone("Cube2", 4, {-300, 0, 0});
    SceneObject* boarding = zone("CAR", 2, {0, 0, 200});
    SceneObject* pickup = zone("Cube3", 0, {30, 0, 0});
    SceneObject* mapCam = scene().createObject("MiniMap");
    auto* map = mapCam->addComponent<MiniMap>();
    map->setTarget(robot);
    map->screenPosition = {0, 0};
    SceneObject* rig = scene().createObject("Way");
    SceneObject* arrow = scene().createObject("Arrow", rig);
    auto* way = rig->addComponent<WayArrow>();
    way->miniMap = map;
    way->arrow = arrow;
    frames(1);

    // The pick-up first (not the coin, which is no objective, nor the nearer boarding zone).
    EXPECT_EQ(MiniMapMarker::currentObjective(scene(), robot->position())->object(), pickup);
    // With 3 passed, steps 0 and 2 are passed over and step 4 answers.
    EXPECT_EQ(MiniMapMarker::currentObjective(scene(), robot->position(), 3)->object(), destination);
    EXPECT_TRUE(arrow->activeInHierarchy());
    expectNear(way->direction, {1, 0, 0});
    expectNear(arrow->position(), {way->ahead, way->height, 0});
    // Within reach of its ring, the arrow steps aside; a step later, the next objective.
    robot->setPosition({25, 0, 0});
    frames(1);
    EXPECT_FALSE(arrow->activeInHierarchy());
    pickup->setActive(false);
    // The arrow is given half a second to move on, so the test does not ask for the switch on the
    // very next frame.
    frames(30);
    EXPECT_EQ(MiniMapMarker::currentObjective(scene(), robot->position())->object(), boarding);
    EXPECT_TRUE(arrow->activeInHierarchy());
    expectNear(way->direction, Vec3{-25, 0, 200}.normalized(), 1e-3f);

    // The map: the objective's marker larger than the others, and as it is off the map, an arrow on the
    // edge turned towards it (clockwise from up: north-west of north here, a little left).
    engine->gui().beginFrame();
    // The map is drawn by hand between beginFrame and endFrame, so the record holds its items
    // alone.
    map->onGUI();
    engine->gui().endFrame();
    // 999 is far from the expected angle, so a missing arrow fails the check; a goal marker that
    // is not found stays at 0 and fails too.
    float goalSize = 0, coinSize = 0, arrowAngle = 999;
    const Vec2 boardOn = map->mapPoint(boarding->position()), coinOn = map->mapPoint(coin->position());
    for (const GuiItem& it : engine->gui().lastFrame()) {
        if (it.text == "arrow") arrowAngle = it.angle;
        Vec2 centre{it.rect.x + it.rect.w / 2, it.rect.y + it.rect.h / 2};
        float half = map->screenSize / 2;
        // Turns the item's centre from GUI pixels into map units, -1 to 1 with y up. With a half
        // of 100, a centre of (150, 50) gives (0.5, 0.5). No offset is taken off, as
        // screenPosition is {0, 0}.
        Vec2 mapped{(centre.x - half) / half, -(centre.y - half) / half};
        if (it.text != "marker") continue;
        if (std::abs(mapped.x - boardOn.x) < 0.02f && std::abs(mapped.y - boardOn.y) < 0.02f)
            goalSize = it.rect.w;
        if (std::abs(mapped.x - coinOn.x) < 0.02f && std::abs(mapped.y - coinOn.y) < 0.02f)
            coinSize = it.rect.w;
    }
    EXPECT_GT(goalSize, coinSize * 1.1f);
    // The objective is 25 to the left and 200 ahead, so the angle is about -7.1 degrees; the map's
    // scale cancels out.
    EXPECT_NEAR(arrowAngle, std::atan2(-25.0f, 200.0f) * kRad2Deg, 0.5f);

    // Nothing to do, or no player (the mini-map off, as in a cutscene): no arrow.
    boarding->setActive(false);
    destination->setActive(false);
    frames(1);
    EXPECT_FALSE(arrow->activeInHierarchy());
    // An objective is back, so it is the inactive map alone that hides the arrow.
    destination->setActive(true);
    mapCam->setActive(false);
    frames(1);
    EXPECT_FALSE(arrow->activeInHierarchy());
}

TEST_F(EngineTest, RadarMapIsSharedAndItsPlayerCanBeCleared) {
    SceneObject* robot = scene().createObject("robot");
    robot->setTag("Player");
    auto* radar = scene().createObject("Radar")->addComponent<RadarMap>();
    EXPECT_EQ(RadarMap::instance, radar);
    radar->player = robot;
    RadarMap::instance->clearPlayer();
    frames(1);
    EXPECT_EQ(radar->player, nullptr);  // no tag to pick it up again by
    radar->playerTag = "Player";
    frames(1);
    EXPECT_EQ(radar->player, robot);
    // The shared pointer must be cleared with the object, or it would point at a destroyed
    // component.
    Component::destroy(radar->object());
    frames(1);
    EXPECT_EQ(RadarMap::instance, nullptr);
}

TEST_F(EngineTest, CameraSwitcherKeepsExactlyOneCameraActive) {
    auto* sw = scene().createObject("View")->addComponent<CameraSwitcher>();
    SceneObject* a = scene().createObject("ChaseCam");
    SceneObject* b = scene().createObject("CockpitCam");
    sw->addCamera(a);
    sw->addCamera(b);
    // A second entry for b would make the list a, b, b, so the second switch would land on b again
    // and the last check would fail.
    sw->addCamera(b);  // listed once
    ASSERT_EQ(sw->cameras.size(), 2u);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    sw->switchCamera();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    sw->switchCamera();
    EXPECT_EQ(sw->currentCamera(), a);
}

}  // namespace nr::test
