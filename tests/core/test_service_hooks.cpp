/*
 * Checks the logging hooks by the exact events and console lines they leave behind, and checks
 * that the key table has no duplicates. The Hooks fixture empties the console after a warm-up
 * event, so that texts() returns just what the hook under test wrote.
 */
#include "../platform/EngineFixture.h"

#include "core/GameKeys.h"
#include "core/ServiceHooks.h"
#include "platform/services/Advert.h"
#include "platform/services/Analytics.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace nr::test {

class Hooks : public QuietEngineTest {
  protected:
    void SetUp() override {
        QuietEngineTest::SetUp();
        engine->analytics().send("warm-up");  // the sink's one notice about having no file is not ours
        console().clearRecord();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const ConsoleLine& l : console().lines()) out.push_back(l.text);
        return out;
    }
};

TEST_F(Hooks, LogLevelStartedSendsOneEventWithItsThreeConsoleLines) {
    const struct {
        std::string level, levelNo, event;
        std::vector<std::string> lines;
    } cases[] = {
        {"GamePlay_Pause",
         "3",
         "level_started_GamePlay_Pause_3",
         {"level  GamePlay_Pause", "Analytics: level_startedGamePlay_Pause_3",
          "Analytics: logLevelStarted:GamePlay_Pause:3"}},
        {"Play ",
         "MainMenu",
         "level_started_Play _MainMenu",
         {"level  Play ", "Analytics: level_startedPlay _MainMenu",
          "Analytics: logLevelStarted:Play :MainMenu"}},
    };
    // Both records are emptied for each case because the comparisons are exact. The trailing space
    // of "Play " has to survive into the event name.
    for (const auto& c : cases) {
        console().clearRecord();
        engine->analytics().clearRecord();
        logLevelStarted(c.level, c.levelNo);
        EXPECT_EQ(engine->analytics().sent(), std::vector<std::string>{c.event});
        EXPECT_EQ(texts(), c.lines);
    }
}

TEST_F(Hooks, StorePagesLogAroundTheOpening) {
    Advert& advert = engine->advert();
    RateUs();
    MoreApps();
    auto lines = texts();
    // RateUs logs after asking for its page, MoreApps before.
    auto at = [&](const std::string& t) { return std::find(lines.begin(), lines.end(), t) - lines.begin(); };
    ASSERT_LT(at("RateUs"), std::ptrdiff_t(lines.size()));
    ASSERT_LT(at("MoreApps"), std::ptrdiff_t(lines.size()));
    EXPECT_GT(at("RateUs"), 0);
    EXPECT_EQ(at("MoreApps"), at("RateUs") + 1);
    EXPECT_EQ(advert.lastOpened(), "");
}

TEST(GameKeysTable, EveryKeyIsDeclaredOnce) {
    std::set<std::string_view> names;
    // insert() reports false in its second member for a name already in the set. The count below
    // has to change together with the table.
    for (const keys::Key& k : keys::kAll) EXPECT_TRUE(names.insert(k.name).second) << k.name;
    EXPECT_EQ(names.size(), 33u);
}

}  // namespace nr::test
