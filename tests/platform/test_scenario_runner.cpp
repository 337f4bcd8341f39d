// The scenario runner as a whole: what it prints, what it counts, and that each file is a fresh launch.

#include "TempDir.h"

#include "platform/scenario/Scenario.h"
#include "platform/scenario/ScenarioRunner.h"
#include "platform/services/Console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace nr::test {
namespace {

// A content folder of its own, so these tests do not move with the game's scenes.
class ScenarioRunnerTest : public ::testing::Test {
  protected:
    // Start comes first in the build list, and the scripts that begin with boot expect to land in
    // it. Probe holds the ScenarioProbe component that most scripts act on, plus two objects of
    // the same name, so that the path Twin is ambiguous.
    void SetUp() override {
        content_.scenes({
            {"Start", "start.json", R"({"objects": [{"name": "Hello"}]})"},
            {"Probe", "probe.json", R"({"objects": [
                {"name": "Probe", "components": [{"type": "ScenarioProbe"}]},
                {"name": "Twin"}, {"name": "Twin"}]})"},
        });
        options.contentDir = content_.path();
        // runScenarios takes no stream of its own, so this pointer is how its output reaches the
        // tests. The stream and the options are members of the same fixture, which keeps the
        // pointer valid for the whole test.
        options.out = &out;
        // The console is shared beyond this fixture, so TearDown must turn the echo on again or
        // later tests would run without it.
        console().setEcho(false);
    }
    void TearDown() override { console().setEcho(true); }
    /// A scenario file beside the content's scenes; returns its path.
    std::string file(const std::string& name, const std::string& text) {
        return content_.write("scenarios/" + name, text);
    }
    /// Runs one text as a file labelled "t.scn"; returns what was printed.
    std::string run(const std::string& text, bool* completed = nullptr) {
        // Only the printed text is cleared here. The tally keeps adding up from call to call, so a
        // test that wants counts for one run alone assigns tally = {} first.
        out.str("");
        // A new runner for each call stands for a new launch, and it picks up whatever the test
        // has changed in options since the last one.
        ScenarioRunner r(options, out, tally);
        // The result tells whether the file ran to its end, not whether its checks passed: a file
        // with failed checks still returns true, while an error or a timed-out wait returns false.
        bool ok = r.runText("t.scn", text);
        if (completed) *completed = ok;
        return out.str();
    }

    ContentDir content_{"nr-scenario"};
    ScenarioOptions options;
    ScenarioTally tally;
    std::ostringstream out;
};

TEST_F(ScenarioRunnerTest, FailedCheckPrintsLineAndFoundAndTheFileGoesOn) {
    bool completed = false;
    std::string printed =
        run("scene Probe\n"
            "# a comment, then a blank line\n"
            "\n"
            "expect field Probe ScenarioProbe.count 5\n"
            "expect scene   \"Probe\"  \n"
            "expect setting Coins 1..3\n",
            &completed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(printed,
              "FAIL t.scn:4: expect field Probe ScenarioProbe.count 5 \u2014 expected 5, found 0\n"
              "FAIL t.scn:6: expect setting Coins 1..3 \u2014 expected Coins = 1..3, found Coins = 0\n");
    EXPECT_EQ(tally.passed, 1);
    EXPECT_EQ(tally.failed, 2);
    EXPECT_EQ(tally.errors, 0);
}

TEST_F(ScenarioRunnerTest, ErrorsStopTheFileAndCountOnce) {
    struct Case {
        const char* text;
        const char* printed;
    };
    // The first script has a check after its faulty line that would pass if it were reached, so a
    // passed count of 0 shows that the file really stopped.
    const Case cases[] = {
        {"scene Probe\nactivate Nobody\nexpect scene Probe\n",
         "ERROR t.scn:2: path \"Nobody\": no object called \"Nobody\"\n"},
        {"scene Probe\nexpect active Twin\n",
         "ERROR t.scn:2: path \"Twin\": 2 objects are called \"Twin\": \"Twin\", \"Twin\"\n"},
        {"scene Probe\njump 3\n", "ERROR t.scn:2: unknown command \"jump\"\n"},
        {"scene Probe\nactive Probe\n",
         "ERROR t.scn:2: unknown command \"active\" (a check is written: expect active ...)\n"},
        {"wait soon\n", "ERROR t.scn:1: wait: \"soon\" is not a number\n"},
        {"scene Nowhere\n", "ERROR t.scn:1: no scene \"Nowhere\" in the build list (\"Start\", \"Probe\")\n"},
        {"expect text \"open\n", "ERROR t.scn:1: the quote opened at column 13 is not closed\n"},
        {"scene Probe\ncall Probe ScenarioProbe.Add\n", "ERROR t.scn:2: ScenarioProbe.Add takes an int\n"},
        {"scene Probe\ncall Probe ScenarioProbe.Add x\n",
         "ERROR t.scn:2: ScenarioProbe.Add: \"x\" is not a whole number\n"},
        {"scene Probe\ncall Probe ScenarioProbe.Point Probe\n",
         "ERROR t.scn:2: ScenarioProbe.Point takes an object (ref PATH2)\n"},
        {"scene Probe\nset-field Probe ScenarioProbe.count many\n",
         "ERROR t.scn:2: cannot set ScenarioProbe.count to \"many\" (it holds an int)\n"},
        {"scene Probe\nexpect field Probe ScenarioProbe.numbers 1\n",
         "ERROR t.scn:2: ScenarioProbe.numbers is a list: name one element, ScenarioProbe.numbers[N]\n"},
        {"expect colour Probe red\n", "ERROR t.scn:1: unknown check \"colour\""},
        {"attach Autopiloot\n", "ERROR t.scn:1: no behaviour class \"Autopiloot\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // All cases share one fixture, so the counts of the previous case have to go before the
        // next one runs.
        tally = {};
        // Starts as true so that a false afterwards can only have come from the run.
        bool completed = true;
        std::string printed = run(c.text, &completed);
        EXPECT_FALSE(completed);
        // Only the beginning is compared, because the text for the unknown check "colour" leaves
        // the rest of its message open.
        EXPECT_EQ(printed.substr(0, std::string(c.printed).size()), c.printed);
        EXPECT_EQ(tally.passed, 0);  // nothing after the error ran
        // One error raises both counters: failed includes errors, and errors tells them apart from
        // failed checks.
        EXPECT_EQ(tally.failed, 1);
        EXPECT_EQ(tally.errors, 1);
    }
}

TEST_F(ScenarioRunnerTest, AnAttachedBehaviourRunsOnThroughSceneLoads) {
    // The autopilot's way in: a behaviour on an object of its own that survives scene loads.
    bool completed = false;
    // The count of 3 has to survive the loads of Start and Probe. Scene Probe brings a
    // ScenarioProbe of its own, so from there on the path takes an index to pick one, and the last
    // line shows that the scene's own component still counts 0.
    std::string printed =
        run("attach ScenarioProbe\n"
            "call @ScenarioProbe ScenarioProbe.Add 3\n"
            "scene Start\n"
            "expect field @ScenarioProbe ScenarioProbe.count 3\n"
            "scene Probe\n"
            "expect field @ScenarioProbe[0] ScenarioProbe.count 3\n"
            "expect field Probe ScenarioProbe.count 0\n",
            &completed);
    EXPECT_TRUE(completed) << printed;
    EXPECT_EQ(printed, "");
    EXPECT_EQ(tally.failed, 0);
}

TEST_F(ScenarioRunnerTest, WaitUntilPollsAcrossFramesAndEndsTheFileWhenItTimesOut) {
    // The object comes with a scene loaded at the end of a frame: a path that finds nothing yet is "not yet".
    bool completed = false;
    // A wait-until that comes true counts as a passed check, so together with the expect after it
    // the total is 2.
    run("scene Probe\ncall Probe ScenarioProbe.Load Start\nwait-until active Hello within 1\nexpect scene "
        "Start\n",
        &completed);
    EXPECT_TRUE(completed);
    EXPECT_EQ(tally.passed, 2);

    tally = {};
    std::string printed =
        run("scene Probe\nwait-until field Probe ScenarioProbe.count 1 within 0.5\nexpect scene Probe\n",
            &completed);
    EXPECT_FALSE(completed);
    EXPECT_EQ(
        printed,
        "FAIL t.scn:2: wait-until field Probe ScenarioProbe.count 1 within 0.5 \u2014 not within 0.5 s: "
        "expected 1, found 0\n");
    EXPECT_EQ(tally.failed, 1);
    EXPECT_EQ(tally.passed, 0);

    tally = {};
    // A path that never resolves makes a plain command an ERROR, but in a wait it ends as a FAIL
    // that gives the path's message as the reason.
    printed = run("scene Probe\nwait-until active Nobody within 0.1\n", &completed);
    EXPECT_EQ(printed,
              "FAIL t.scn:2: wait-until active Nobody within 0.1 \u2014 not within 0.1 s: path \"Nobody\": "
              "no object called \"Nobody\"\n");
}

TEST_F(ScenarioRunnerTest, EachFileIsAFreshLaunch) {
    // Leaves four kinds of state behind: a setting, a field addressed without an object, the time
    // scale and an event count. The other script reads each of them back at its starting value.
    const std::string dirty =
        "scene Probe\nset Coins 7\nset-field ScenarioProbe.sharedCount 4\ntimescale 0.5\n"
        "call Probe ScenarioProbe.Send Opened\n";
    const std::string fresh =
        "scene Probe\nexpect setting Coins 0\nexpect field ScenarioProbe.sharedCount 0\nexpect timescale 1\n"
        "expect count-event Opened 0\n";
    run(dirty);
    std::string printed = run(fresh);
    EXPECT_EQ(printed, "");
    // The dirty script has no checks, so all 4 passes come from the fresh one.
    EXPECT_EQ(tally.passed, 4);

    // A data directory given on the command line is kept: the second launch finds the first one's coins.
    options.dataDir = content_.file("data");
    run(dirty);
    printed = run(fresh);
    EXPECT_NE(printed.find("FAIL t.scn:2: expect setting Coins 0 \u2014 expected Coins = 0, found Coins = 7"),
              std::string::npos)
        << printed;
    // Only the coins carried over. The shared field, the time scale and the event count start anew
    // even with a kept data directory.
    EXPECT_EQ(tally.failed, 1);
}

TEST_F(ScenarioRunnerTest, RunScenariosPrintsTheTotalsAndTheExitCode) {
    std::string good = file("good.scn", "boot\nexpect scene Start\nexpect active Hello\n");
    std::string bad = file("bad.scn", "boot\nexpect scene Probe\nexpect inactive Hello\n");
    std::string broken = file("broken.scn", "boot\nexpect active Nobody\n");
    // Just a path: nothing is written there, so the runner meets a file it cannot read.
    std::string missing = content_.file("scenarios/missing.scn");

    EXPECT_EQ(runScenarios({good}, options), 0);
    EXPECT_EQ(out.str(), "2 passed, 0 failed\n");

    out.str("");
    // The good file stands at both ends of the list, so its second pair of passes shows that the
    // failing, broken and missing files before it did not end the run.
    EXPECT_EQ(runScenarios({good, bad, broken, missing, good}, options), 1);
    const std::string printed = out.str();
    EXPECT_NE(printed.find("FAIL " + bad +
                           ":2: expect scene Probe \u2014 expected scene \"Probe\", found scene \"Start\""),
              std::string::npos)
        << printed;
    EXPECT_NE(
        printed.find("FAIL " + bad + ":3: expect inactive Hello \u2014 expected inactive, found active"),
        std::string::npos);
    EXPECT_NE(printed.find("ERROR " + broken + ":2: path \"Nobody\""), std::string::npos);
    EXPECT_NE(printed.find("ERROR " + missing + ": cannot read the file"), std::string::npos);
    // good 2 + 2, bad 0 of 2, broken 1 error, missing 1 error.
    EXPECT_EQ(printed.substr(printed.rfind('\n', printed.size() - 2) + 1), "4 passed, 4 failed\n");

    out.str("");
    // Verbose mode also prints checks that pass, which otherwise leave no trace but the total.
    options.verbose = true;
    EXPECT_EQ(runScenarios({good}, options), 0);
    EXPECT_NE(out.str().find(good + ":2: expect scene Start\n"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace nr::test
