/*
 * Runs the scene manager against a small content folder and checks when a scene change takes
 * effect and what survives a failed one. The fixture writes the scene files, starts the engine and
 * makes Alpha the active scene, so a test that still sees Alpha knows no change took place.
 * Requests are made through the scene manager, frames are stepped by hand, and the results are
 * read from the active scene, the console record and a global counter raised by a probe component
 * in Beta.
 */
#include "EngineFixture.h"
#include "TempDir.h"

#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"

#include <string>

namespace nr::test {
namespace {

// Global because the engine creates the probe itself and a test has no pointer to it. SetUp must
// zero it for each test.
int gAwakes = 0;
struct SmProbe : Behaviour {
    void awake() override { ++gAwakes; }
};

}  // namespace
}  // namespace nr::test

using nr::test::SmProbe;
// Scene files name component classes as text, so the probe has to be registered for the "SmProbe"
// in beta.json to resolve.
NR_REGISTER(SmProbe, c) {
    (void)c;
}

namespace nr::test {
namespace {

// A content folder of three scenes: a small one, one big enough to take many frames, and a broken one.
class SceneManagerTest : public EngineTest {
  protected:
    void SetUp() override {
        // The text stays open after the first object so that fillers can be appended; "]}" closes
        // it below. Beta ends up with 601 objects.
        std::string beta = R"({"objects": [{"name": "InBeta", "components": [{"type": "SmProbe"}]})";
        for (int i = 0; i < 600; ++i) beta += R"(, {"name": "Filler"})";
        content_.scenes({
            {"Alpha", "alpha.json", R"({"objects": [{"name": "InAlpha"}]})"},
            {"Beta", "beta.json", beta + "]}"},
            {"Broken", "broken.json",
             R"({"objects": [{"name": "X", "components": [{"type": "NoSuchClass"}]}]})"},
        });

        // The content is written first and the engine used after the base SetUp. The counter and
        // the console mark come last, so nothing from the start-up or the load of Alpha counts in
        // a test.
        EngineTest::SetUp();
        ASSERT_TRUE(engine->scenes().loadBuildList(content_.path()));
        ASSERT_TRUE(engine->scenes().loadSceneNow("Alpha"));
        gAwakes = 0;
        mark_ = console().lines().size();
    }
    void write(const std::string& rel, const std::string& text) { content_.write(rel, text); }
    // Matches part of an error line logged since SetUp; lines of other levels do not count.
    bool logged(const std::string& part) const {
        auto& lines = console().lines();
        for (size_t i = mark_; i < lines.size(); ++i)
            if (lines[i].level == LogLevel::Error && lines[i].text.find(part) != std::string::npos)
                return true;
        return false;
    }
    SceneManager& scenes() { return engine->scenes(); }

    ContentDir content_{"nr-scenes"};
    size_t mark_ = 0;
};

TEST_F(SceneManagerTest, BuildListMapsNamesToIndices) {
    EXPECT_EQ(scenes().buildList().size(), 3u);
    EXPECT_EQ(scenes().indexOf("Beta"), 1);
    // Names are case sensitive, and -1 stands for a name that is not in the list.
    EXPECT_EQ(scenes().indexOf("beta"), -1);
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
    EXPECT_EQ(scenes().activeSceneIndex(), 0);
}

TEST_F(SceneManagerTest, MalformedBuildListIsAConsoleError) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"scenes\": [", "scenes/build.json: parse error"},
        {R"({"scenes": [{"name": "A"}]})",
         "scenes/build.json: scenes[0]: an entry needs a \"name\" and a \"file\""},
        {R"({"scenes": [{"name": "A", "file": "../x.json"}]})",
         "scenes[0]: \"../x.json\" is not a file of content/scenes"},
        {R"({"scenes": [{"name": "A", "file": "a.json"}, {"name": "A", "file": "b.json"}]})",
         "scenes[1]: scene \"A\" is listed twice"},
    };
    // SetUp already loaded a list of three scenes, so the empty list expected here shows that a
    // failed load also drops the earlier entries.
    for (auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        write("scenes/build.json", text);
        EXPECT_FALSE(scenes().loadBuildList(content_.path()));
        EXPECT_TRUE(logged(message));
        EXPECT_TRUE(scenes().buildList().empty());
    }
}

TEST_F(SceneManagerTest, UnknownNamesAndIndicesKeepTheSceneAndLog) {
    EXPECT_FALSE(scenes().loadScene("Gamma"));
    EXPECT_TRUE(logged("scene manager: no scene \"Gamma\" in the build list"));
    EXPECT_FALSE(scenes().loadScene(7));
    EXPECT_TRUE(logged("no scene with build index 7"));
    // Valid indices run from 0 to 2. The value -1, which indexOf gives for an unknown name, is
    // refused like one past the end.
    EXPECT_FALSE(scenes().loadScene(-1));
    EXPECT_EQ(scenes().loadSceneAsync("Gamma"), nullptr);
    EXPECT_EQ(scenes().loadSceneAsync(3), nullptr);
    EXPECT_FALSE(scenes().loadSceneNow("Gamma"));
    // Frames are run because a load takes effect at the end of a frame: a wrongly accepted request
    // would show up here.
    frames(2);
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
    EXPECT_NE(scene().find("InAlpha"), nullptr);
}

TEST_F(SceneManagerTest, LoadSceneChangesAtTheEndOfTheFrame) {
    SceneObject* kept = scene().createObject("Kept");
    engine->keepAcrossLoads(kept);
    ASSERT_TRUE(scenes().loadScene("Beta"));
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
    EXPECT_EQ(gAwakes, 0);
    frames(1);
    EXPECT_EQ(scenes().activeSceneName(), "Beta");
    EXPECT_EQ(scenes().activeSceneIndex(), 1);
    EXPECT_NE(scene().find("InBeta"), nullptr);
    EXPECT_EQ(scene().find("InAlpha"), nullptr);
    EXPECT_EQ(gAwakes, 1);
    EXPECT_FALSE(kept->destroyed());

    ASSERT_TRUE(scenes().loadScene(0));
    frames(1);
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");

    // The same scene loaded again is a new scene, whatever memory it lands in: caches keyed on the
    // scene (the renderer's) must see the change.
    const uint64_t before = scene().serial();
    ASSERT_TRUE(scenes().loadScene("Alpha"));
    frames(1);
    EXPECT_NE(scene().serial(), before);
    EXPECT_NE(scene().serial(), 0u);
}

TEST_F(SceneManagerTest, BrokenSceneFileKeepsTheCurrentScene) {
    // The request succeeds because the name is in the build list. The file's fault shows once the
    // frame has run, and then as a console error.
    ASSERT_TRUE(scenes().loadScene("Broken"));
    frames(1);
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
    EXPECT_TRUE(logged("scenes/broken.json: object 'X': component NoSuchClass: unknown class"));

    auto op = scenes().loadSceneAsync("Broken");
    ASSERT_NE(op, nullptr);
    frames(3);
    EXPECT_TRUE(op->failed());
    // A failed operation also counts as done, so isDone() alone does not tell that the new scene
    // is there.
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->error(), "scenes/broken.json: object 'X': component NoSuchClass: unknown class");
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
}

TEST_F(SceneManagerTest, AsyncProgressRisesHoldsAtNineTenthsThenActivates) {
    scenes().setAsyncBudget(std::chrono::microseconds(0));  // the least work per frame: many frames
    auto op = scenes().loadSceneAsync("Beta");
    ASSERT_NE(op, nullptr);
    op->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);

    std::vector<float> seen;
    // The limit of 200 frames ends the loop if the load stalls.
    for (int i = 0; i < 200 && op->progress() < 0.9f; ++i) {
        frames(1);
        seen.push_back(op->progress());
        EXPECT_EQ(scenes().activeSceneName(), "Alpha");
    }
    // More than four samples show that the work was spread over frames, and make the access to
    // seen[1] below valid.
    ASSERT_GT(seen.size(), 4u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_LT(seen[1], 0.9f);
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);

    // With activation held back, extra frames change nothing: the objects of Beta are loaded but
    // their awake() has not run.
    frames(5);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(scenes().activeSceneName(), "Alpha");
    EXPECT_EQ(gAwakes, 0);

    op->allowSceneActivation = true;
    frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(scenes().activeSceneName(), "Beta");
    EXPECT_EQ(gAwakes, 1);
}

}  // namespace
}  // namespace nr::test
