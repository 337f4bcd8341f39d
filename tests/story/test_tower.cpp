/*
 * Plays the tower cutscene's camera and its worker's fall on the engine clock and checks
 * positions, flags and active objects at chosen moments. The camera test moves a lone TowerCam in
 * small frames and looks at its direction after each one. The worker tests put a TowerShockScene
 * on the cutscene object of level 0, go live and advance time; the sequence ends by opening the
 * dialogue. Times add up from the moment the scene goes live, so changing one step shifts the
 * later checks.
 */
#include "StoryScene.h"

#include "platform/physics/Rigidbody.h"
#include "story/TowerCam.h"
#include "story/TowerShockScene.h"

namespace nr::test {

class Tower : public StoryTest {};

// The camera starts `start` units in front of its target (on -z, facing it).
struct CameraCase {
    float start;
    bool fliesIn;  // moves before the slide begins at 2.2 s
};

TEST_F(Tower, CameraFliesInToFiveUnitsSlidesFrom2_2To7_9AndAlwaysFacesTheTarget) {
    // One start outside the five-unit limit, one inside and one exactly on it. From 20 the camera
    // has 15 units to cover at 8 a second, which takes 1.875 s and so ends before the slide at 2.2
    // s.
    const CameraCase cases[] = {{20, true}, {3, false}, {5, false}};
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.start);
        // Each case gets its own scene, so the camera and target of the case before cannot take
        // part.
        loadFreshScene();
        buildStory(0);
        SceneObject* target = make("Target");
        SceneObject* camObject = make("TowerCamera");
        camObject->setPosition({0, 0, -c.start});
        auto* cam = camObject->addComponent<TowerCam>();
        cam->target = target;
        goLive();
        // Times and distances are measured from here, after going live, so that anything the start
        // itself does to the clock or the camera is already included.
        const double t0 = engine->time().time();
        const Vec3 first = camObject->position();
        const float d0 = distance(first, target->position());
        auto facing = [&] {
            Vec3 to = (target->position() - camObject->position()).normalized();
            // A dot product of 0.999 allows about 2.6 degrees between the view direction and the
            // line to the target.
            return dot(camObject->forward(), to) > 0.999f;
        };
        // Takes seconds since t0, not a duration, so calls must go forward in time; an earlier t
        // runs no frame. The 1e-9 keeps rounding in the summed 0.01 s steps from adding one frame
        // too many. A failed ASSERT leaves only this lambda, and the test goes on.
        auto at = [&](double t) {
            while (engine->time().time() - t0 < t - 1e-9) {
                frames(1, 0.01);
                ASSERT_TRUE(facing()) << "at " << engine->time().time() - t0;
            }
        };
        at(1.0);
        if (c.fliesIn) {
            EXPECT_NEAR(distance(camObject->position(), target->position()), d0 - 8, 0.01);
        }
        at(2.15);
        const Vec3 beforeSlide = camObject->position();
        EXPECT_FALSE(cam->right);
        EXPECT_EQ(c.fliesIn, distance(first, beforeSlide) > 1e-3f);
        EXPECT_LE(distance(beforeSlide, target->position()), TowerCam::kNear);
        at(2.25);
        EXPECT_TRUE(cam->right);
        at(3.2);  // a radian round the target
        // This is the straight line, not the arc: at radius 5, one radian gives 2 x 5 x sin(0.5),
        // about 4.8.
        EXPECT_GT(distance(camObject->position(), beforeSlide), 4);
        at(7.85);
        // During the slide the distance may exceed kNear by up to 0.1; once the camera has
        // settled, the last check of the loop allows no excess.
        EXPECT_LT(distance(camObject->position(), target->position()), TowerCam::kNear + 0.1f);
        at(9);
        EXPECT_FALSE(cam->right);
        const Vec3 settled = camObject->position();
        at(10);
        expectNear(camObject->position(), settled);
        EXPECT_LE(distance(settled, target->position()), TowerCam::kNear);
    }
}

class TowerShock : public StoryTest {
  protected:
    void SetUp() override {
        StoryTest::SetUp();
        buildStory(0);
        // The scene component goes on the cutscene object, so switching that object off and on
        // also stops and wakes the sequence.
        shock = cutscene(0)->addComponent<TowerShockScene>();
        SceneObject* worker = make("Worker", cutscene(0));
        worker->setPosition({4, 30, 10});
        worker->setEulerAngles({10, 30, 0});
        workerAnim = worker->addComponent<Animator>();
        workerAnim->controller.parameters = {{"Fall", AnimatorParamType::Bool}};
        shock->workerAnim = workerAnim;
        shock->sparkParticles = {make("Spark0", cutscene(0), false), make("Spark1", cutscene(0), false)};
        // worker1 is the same object that carries the animator, while worker2 starts inactive and
        // takes its place when the fall ends.
        shock->worker1 = worker;
        shock->worker2 = make("Fallen", cutscene(0), false);
    }
    SceneObject* worker() const { return workerAnim->object(); }

    TowerShockScene* shock = nullptr;
    Animator* workerAnim = nullptr;
};

TEST_F(TowerShock, WorkerIsPushedOffFallsTurnsOverAndTheDialogueOpens) {
    // A stopped clock would hold the sequence at its start, so going live has to bring the scale
    // back to 1.
    engine->time().setTimeScale(0);
    goLive();
    EXPECT_EQ(engine->time().timeScale(), 1.0f);
    advance(9.18);
    EXPECT_TRUE(shock->sparkParticles[0]->activeSelf());
    EXPECT_TRUE(workerAnim->getBool("Fall"));
    ASSERT_NE(worker()->getComponent<Rigidbody>(), nullptr);
    // The worker is yawed 30 degrees, so a push along its own forward axis would also move x by
    // about half its length; x staying at 4 shows that the push follows world z.
    EXPECT_NEAR(worker()->position().x, 4, 1e-3);
    EXPECT_NEAR(worker()->position().z, 10 - TowerShockScene::kPushOff, 1e-3);
    const float fallingAt = worker()->position().y;

    advance(0.37);  // 9.55 s: turned over, still falling as fast as before the turn
    // The turn adds 180 degrees to the starting pitch of 10 and keeps the yaw of 30.
    EXPECT_LT(angleBetween(worker()->rotation(), Quat::euler(190, 30, 0)), 0.5f);
    EXPECT_LT(worker()->getComponent<Rigidbody>()->velocity().y, -3);
    EXPECT_LT(worker()->position().y, fallingAt);

    advance(1.7);  // 11.25 s
    EXPECT_FALSE(workerAnim->getBool("Fall"));
    EXPECT_FALSE(shock->worker1->activeSelf());
    EXPECT_TRUE(shock->worker2->activeSelf());
    EXPECT_FALSE(chatOpen());
    advance(1);
    EXPECT_TRUE(objective->activeSelf());
    EXPECT_TRUE(chatOpen());
}

TEST_F(TowerShock, ClosedBeforeTheEndItNeverHandsOverNorStartsAgain) {
    goLive();
    advance(5);
    cutscene(0)->setActive(false);
    advance(1);
    cutscene(0)->setActive(true);
    // Fifteen seconds outlast the full sequence, which has opened the dialogue by 12.25 s, so a
    // restart would show up in the checks below.
    advance(15);
    EXPECT_FALSE(shock->sparkParticles[0]->activeSelf());
    EXPECT_FALSE(chatOpen());
    EXPECT_EQ(dailogs::i, 0);
}

}  // namespace nr::test
