/*
 * Calls the trigger handlers of the mission's zones directly with a chosen collider, so no physics
 * step or movement is needed to enter one. Each zone is wired while detached and then goes live in
 * a mission already running on level 0, whose managers receive the results. Most tests send in a
 * collider with the wrong tag first and expect no change, then the right one and check what it
 * shows, hides, counts or logs.
 */
#include "../platform/ConsoleMatch.h"
#include "MissionScene.h"

#include "combat/GameSetup.h"
#include "mission/AlertScript.h"
#include "mission/WaterHit.h"
#include "mission/buttonnnnn.h"
#include "mission/coinss.h"
#include "mission/fail_script.h"
#include "mission/ontrigg.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Weak.h"
#include "platform/services/SettingsStore.h"

namespace nr::test {

/// The mission scene with a player collider and a stranger's, and zone objects added to it live.
class PickupTest : public MissionTest {
  protected:
    void SetUp() override {
        MissionTest::SetUp();
        play(0);
        // A separate object tagged Player stands in for the robot, as build gives the mission's
        // own robots neither a tag nor a collider.
        SceneObject* p = scene().createObject("Robot");
        p->setTag("Player");
        player = p->addComponent<BoxCollider>();
        SceneObject* s = scene().createObject("Walker");
        s->setTag("Enemy");
        stranger = s->addComponent<BoxCollider>();
    }

    /// A zone of behaviour T whose scene-set fields `wire` fills before it goes live.
    template <class T, class F>
    T* zone(F wire) {
        // The zone stays detached until wire has filled its fields, so code that runs as it goes
        // live already sees them. The caller passes a lambda taking T by reference; an empty one
        // leaves the references unset.
        SceneObject* o = scene().createDetached("Zone");
        T* z = o->addComponent<T>();
        wire(*z);
        scene().goLive({o});
        return z;
    }
    SceneObject* hidden(const char* name) {
        SceneObject* o = scene().createObject(name);
        o->setActive(false);
        return o;
    }

    Collider* player = nullptr;
    Collider* stranger = nullptr;
};

TEST_F(PickupTest, ACoinTakenThreeTimesFourSecondsApartShowsThirty) {
    engine->audio().addClip(AudioClip{"coin", AudioClip::kSampleRate, false, std::vector<float>(4410, 0.1f)});
    SceneObject* setupObject = scene().createDetached("Setup");
    auto* setup = setupObject->addComponent<GameSetup>();
    setup->coins_text = setupObject->addComponent<Text>();
    SceneObject* soundObject = scene().createDetached("CoinSound");
    auto* sound = soundObject->addComponent<AudioSource>();
    sound->clip = "coin";
    // Keeps the source silent until the pickup, so isPlaying below proves that the coin started
    // it.
    sound->playOnAwake = false;
    scene().goLive({setupObject, soundObject});
    // The coin is a separate object from its zone, so hiding it leaves the zone active to bring it
    // back.
    SceneObject* coinObject = scene().createObject("Coin");
    auto* coin = zone<coinss>([&](coinss& c) {
        c.coins1 = coinObject;
        c.audioset = sound;
    });
    // One frame lets GameSetup get running before the first take; without one, the coin logs "no
    // running GameSetup", as the last test shows.
    frames(1);

    // Each round enters three times and must count once: 10, 20, then 30. The entry right after
    // the take and the one at 3.9 seconds find the coin hidden. The coin must be back at 4.05
    // seconds, which brackets the four-second delay.
    for (int take = 1; take <= 3; ++take) {
        coin->onTriggerEnter(stranger);
        EXPECT_TRUE(coinObject->activeSelf());
        coin->onTriggerEnter(player);
        EXPECT_FALSE(coinObject->activeSelf());
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_EQ(setup->coins_text->text, std::to_string(10 * take));
        coin->onTriggerEnter(player);  // out and back in at once: the hidden coin is not there to take
        runFor(3.9);
        coin->onTriggerEnter(player);
        EXPECT_EQ(coinss::coin_counter, 10 * take);
        EXPECT_FALSE(coinObject->activeSelf());
        runFor(0.15);
        EXPECT_TRUE(coinObject->activeSelf());
    }
    EXPECT_EQ(coinss::coin_counter, 30);
    EXPECT_EQ(engine->settings().getInt("Coins"), 0)
        << "picked-up coins are shown, never added to the balance";
    EXPECT_EQ(countLines(LogLevel::Error), 0u);
}

TEST_F(PickupTest, OnlyThePlayerInTheWaterFailsTheMissionEvenOverTheWinPanel) {
    auto* water = zone<WaterHit>([](WaterHit&) {});
    water->onTriggerEnter(stranger);
    // The fail panel opens on a frame, not in the handler, so a frame has to pass before its
    // absence means anything.
    frames(1);
    EXPECT_FALSE(flow->GameFail->activeSelf());

    flow->GameWin->setActive(true);
    water->onTriggerEnter(player);
    // The flag can still be read here because no frame has run since the handler; the next one
    // turns it into flow->failed.
    EXPECT_TRUE(Vok52GAME_MANAGER::isGameFail);
    frames(1);
    EXPECT_TRUE(flow->GameFail->activeSelf());
    EXPECT_TRUE(flow->failed);
}

TEST_F(PickupTest, FailAndDoorZonesShowTheirObjectsOnlyForTheirTag) {
    SceneObject* failObject = hidden("FailObject");
    auto* fail = zone<fail_script>([&](fail_script& f) { f.failcoll = failObject; });
    SceneObject* doorAnim = hidden("DoorAnim");
    auto* door = zone<buttonnnnn>([&](buttonnnnn& b) { b.animmm = doorAnim; });
    SceneObject* background = scene().createObject("Background");
    // The door zone is not given this object. It is reached through the level manager's field, so
    // that field must be set for the background to go off.
    level->backgroundcollider = background;
    SceneObject* hand = scene().createObject("RobotDoorSensor");
    // The door answers to a collider tagged "newdoor", not to Player, so it needs a sensor of its
    // own.
    hand->setTag("newdoor");
    auto* sensor = hand->addComponent<BoxCollider>();

    fail->onTriggerEnter(stranger);
    door->onTriggerEnter(player);  // the robot's body is not its door sensor
    EXPECT_FALSE(failObject->activeSelf());
    EXPECT_FALSE(doorAnim->activeSelf());
    EXPECT_TRUE(background->activeSelf());

    fail->onTriggerEnter(player);
    door->onTriggerEnter(sensor);
    EXPECT_TRUE(failObject->activeSelf());
    EXPECT_TRUE(doorAnim->activeSelf());
    EXPECT_FALSE(background->activeSelf());
}

TEST_F(PickupTest, EntryStationRecordsTheDoorAndPublishesItself) {
    SceneObject* setupObject = scene().createObject("Setup");
    auto* setup = setupObject->addComponent<GameSetup>();
    SceneObject* carDoor = scene().createObject("CarDoor");
    SceneObject* door = hidden("Door");
    SceneObject* collider = scene().createObject("StationCollider");
    SceneObject* canvas = scene().createObject("MainCanvas");
    auto* station = zone<ontrigg>([&](ontrigg& t) {
        t.CarDoor = carDoor;
        t.door = door;
        t.collider = collider;
        t.maincanvas = canvas;
    });
    frames(1);
    EXPECT_EQ(ontrigg::ins, station);

    station->onTriggerEnter(stranger);
    EXPECT_EQ(setup->MyDoor, nullptr);
    station->onTriggerEnter(player);
    // Two fields are easily confused: CarDoor is what GameSetup records, while door is merely
    // shown.
    EXPECT_EQ(setup->MyDoor, carDoor);
    EXPECT_TRUE(door->activeSelf());
    EXPECT_FALSE(collider->activeSelf());
    EXPECT_FALSE(canvas->activeSelf());
}

TEST_F(PickupTest, WarningZoneFiresOnceWithTwoRealSecondsOfSlowMotion) {
    SceneObject* text = hidden("AlertText");
    auto* alert = zone<AlertScript>([&](AlertScript& a) { a.AlertText = text; });
    // The zone destroys itself after the warning, so a weak reference is taken now; alert must not
    // be used once that has happened.
    Weak<SceneObject> zoneObject = alert->object();
    alert->onTriggerEnter(stranger);
    EXPECT_EQ(engine->time().timeScale(), 1.0f);

    alert->onTriggerEnter(player);
    EXPECT_TRUE(text->activeSelf());
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 0.01f);
    // runFor counts real seconds. At a time scale of 0.01, two seconds of game time would take 200
    // real ones, so the end at about 2 shows that the delay ignores the slow motion.
    runFor(1.0);
    alert->onTriggerEnter(player);  // again while the warning shows: still one warning
    runFor(0.9);
    EXPECT_FLOAT_EQ(engine->time().timeScale(), 0.01f);
    EXPECT_TRUE(text->activeSelf());
    // Brings the total to 2.05 seconds. Had the second entry at 1.0 restarted the delay, the
    // warning would last until 3.0 and these checks would fail.
    runFor(0.15);
    EXPECT_EQ(engine->time().timeScale(), 1.0f);
    EXPECT_FALSE(text->activeSelf());
    // Either outcome counts as gone: the reference is already empty, or the object is still there
    // but marked destroyed.
    EXPECT_TRUE(!zoneObject || zoneObject->destroyed());
    runFor(2);
    EXPECT_EQ(engine->time().timeScale(), 1.0f);
}

TEST_F(PickupTest, MissingLabelAndObjectsAreNamedNotFatal) {
    auto* coin = zone<coinss>([](coinss&) {});
    auto* fail = zone<fail_script>([](fail_script&) {});
    coin->onTriggerEnter(player);
    fail->onTriggerEnter(player);
    // The coin still counts although its sound, its object and the label are all missing.
    EXPECT_EQ(coinss::coin_counter, 10);
    EXPECT_TRUE(logged({"coinss", "Zone", "audioset is not set"}));
    EXPECT_TRUE(logged({"coinss", "Zone", "coins1 is not set"}));
    EXPECT_TRUE(logged({"coinss", "no running GameSetup"}));
    EXPECT_TRUE(logged({"fail_script", "Zone", "failcoll is not set"}));
    runFor(4.1);  // coinon with nothing to show
    // Three errors come from the take (audioset, coins1, GameSetup), one from failcoll, and one
    // more when the coin is due back after four seconds: 3 + 1 + 1 = 5.
    EXPECT_EQ(countLines(LogLevel::Error), 5u);
}

}  // namespace nr::test
