/*
 * Tests the services around the game: console record, data directory, analytics, advert links,
 * application flags and the settings command. Each works on temporary directories or on memory,
 * and many failures are checked through the shared console, so a ConsoleMark is taken just before
 * the call under test and asked afterwards what was logged since. ScopedEnv does the same job for
 * the environment, putting back the old value when a scope ends. The settings steps run in order
 * against one store, so later steps depend on what earlier ones wrote.
 */
#include "TempDir.h"

#include "platform/services/Advert.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/Console.h"
#include "platform/services/DataDir.h"
#include "platform/services/SettingsCommand.h"
#include "platform/services/SettingsStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace nr {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Reads in binary mode and splits at '\n', so other control bytes stay in the text. A final
// newline adds no empty line, and a file that cannot be opened gives an empty list.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Replaces any earlier content. The stream is a temporary, so the file is flushed and closed
// before the function returns.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Console lines written since construction.
class ConsoleMark {
  public:
    // Gives the text of lines at the given level or above, so a filter of Warning also reports
    // errors.
    std::vector<std::string> lines(LogLevel atLeast = LogLevel::Debug) const {
        std::vector<std::string> out;
        for (size_t i = mark_; i < console().lines().size(); ++i)
            if (console().lines()[i].level >= atLeast) out.push_back(console().lines()[i].text);
        return out;
    }
    // Counts lines, not occurrences: a line that holds the text twice counts once. Tests compare
    // with 1 to catch a message that is repeated.
    int containing(const std::string& text, LogLevel atLeast = LogLevel::Debug) const {
        auto l = lines(atLeast);
        return int(
            std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.find(text) != s.npos; }));
    }
    bool has(const std::string& line) const { return console().contains(line, mark_); }

  private:
    // Taken at construction, so the object must be created before the call whose output is to be
    // checked.
    size_t mark_ = console().lines().size();
};

// Sets or clears an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before the variable changes, since the pointer from getenv may
        // not stay valid after setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Keeps the pointer, not a copy, and uses it again in the destructor, so the name must outlive
    // the object; the tests pass string literals.
    const char* name_;
    // Empty when the variable was not set before, which the destructor restores by unsetting it. A
    // variable set to "" is a different case and is put back as "".
    std::optional<std::string> old_;
};

// ---- data directory

// A long run must not grow without end: the record keeps the latest lines, marks stay valid across the
// trimming, and the log file moves to ".1" at its size limit.
TEST(Console, RecordAndLogFileAreBounded) {
    TempDir tmp;
    Console c;
    c.setEcho(false);
    c.setLogFileLimit(4000);
    ASSERT_TRUE(c.openLogFile(tmp.file("console.log")));
    const size_t mark = c.mark();
    const size_t total = Console::kRecordLines * 2;
    // Twice the record's capacity, so that trimming has to happen while the mark from before the
    // loop is still in use.
    for (size_t i = 0; i < total; ++i) c.write(LogLevel::Debug, "line " + std::to_string(i));
    // The record may run over its size by up to a quarter before it is cut.
    EXPECT_LE(c.lines().size(), Console::kRecordLines + Console::kRecordLines / 4);
    // A mark counts every line written, not the lines still held, so it grows by the full total
    // although the record was trimmed.
    EXPECT_EQ(c.mark(), mark + total);
    EXPECT_TRUE(c.contains("line " + std::to_string(total - 1), mark));
    EXPECT_FALSE(c.contains("line 0", mark)) << "the oldest lines are gone from the record";
    const size_t late = c.mark();
    c.write(LogLevel::Info, "after the mark");
    EXPECT_TRUE(c.contains("after the mark", late));
    EXPECT_FALSE(c.contains("line " + std::to_string(total - 1), late));
    c.closeLogFile();
    EXPECT_LE(fs::file_size(tmp.file("console.log")), 4000u);
    EXPECT_LE(fs::file_size(tmp.file("console.log.1")), 4100u);
    EXPECT_FALSE(fs::exists(tmp.file("console.log.2")));
}

TEST(DataDir, OverrideWinsAndIsCreatedWithItsParents) {
    TempDir tmp;
    ScopedEnv xdg("XDG_DATA_HOME", tmp.file("xdg"));
    const std::string wanted = tmp.file("a/b/c");
    // The trailing slash is dropped from the result. XDG_DATA_HOME points to another place, and
    // its absence afterwards shows that an override leaves the default location untouched.
    EXPECT_EQ(resolveDataDir(wanted + "/"), wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
    EXPECT_FALSE(fs::exists(tmp.file("xdg")));
}

TEST(DataDir, DefaultFollowsXdgThenHome) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        const char* expected;  // below the temp dir
    };
    // An empty or relative XDG_DATA_HOME is treated like an unset one, as the XDG base directory
    // rules demand, and the path below HOME is used instead.
    const Case cases[] = {
        {"xdg set", "XDG", "XDG/nightrescue"},
        {"xdg unset", std::nullopt, "home/.local/share/nightrescue"},
        {"xdg empty", "", "home/.local/share/nightrescue"},
        {"xdg relative", "relative/dir", "home/.local/share/nightrescue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        std::optional<std::string> xdg = c.xdg;
        // "XDG" is a placeholder: the temporary directory is new in each round, so its path cannot
        // stand in the table.
        if (xdg && *xdg == "XDG") xdg = tmp.file("XDG");
        ScopedEnv home("HOME", tmp.file("home"));
        ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);
        EXPECT_EQ(resolveDataDir(""), tmp.file(c.expected));
        EXPECT_TRUE(fs::is_directory(tmp.file(c.expected)));
    }
}

TEST(DataDir, FailureIsReportedAndGivesNoDirectory) {
    TempDir tmp;
    writeText(tmp.file("file"), "x");
    // The first path is itself a regular file, the second has one as its parent, so neither can
    // become a directory. An empty result stands for failure, with exactly one error that names
    // the path.
    for (const std::string& bad : {tmp.file("file"), tmp.file("file/sub")}) {
        SCOPED_TRACE(bad);
        ConsoleMark mark;
        EXPECT_EQ(resolveDataDir(bad), "");
        EXPECT_EQ(mark.containing(bad, LogLevel::Error), 1);
    }
}

// ---- analytics

TEST(Analytics, EachEventIsOneEscapedJsonLine) {
    TempDir tmp;
    // Names chosen to break a careless writer: quotes, backslashes, line breaks, a NUL byte,
    // non-ASCII text and a name that looks like a record itself. The length 10 is given because a
    // plain literal would end at the NUL, after "nul".
    const std::vector<std::string> names = {
        "level_started_GamePlay_Pause_3",  "level_started_Play _MainMenu",
        "quote \" and \\ backslash",       "new\nline and\ttab",
        std::string("nul\0 and \x01", 10), "caf\xc3\xa9",
        "{\"event\": \"forged\"}",
    };
    {
        Analytics analytics(tmp.path());
        for (const auto& n : names) analytics.send(n);
        EXPECT_EQ(analytics.sent(), names);
        EXPECT_EQ(analytics.path(), tmp.file("analytics.jsonl"));
    }
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    auto lines = readLines(tmp.file("analytics.jsonl"));
    // One line per event holds only if the newline inside a name is escaped; written raw, it would
    // split that event in two and the count would be too high.
    ASSERT_EQ(lines.size(), names.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        auto doc = nlohmann::json::parse(lines[i]);
        ASSERT_TRUE(doc.is_object());
        // Just "event" and "time". The name that looks like JSON must come back as a string value
        // and add no field of its own.
        EXPECT_EQ(doc.size(), 2u);
        EXPECT_EQ(doc.at("event").get<std::string>(), names[i]);
        EXPECT_TRUE(std::regex_match(doc.at("time").get<std::string>(), iso));
    }
    // Appends: a second run adds to the same file.
    Analytics again(tmp.path());
    again.send("second run");
    // Read while the object is still alive, so an event must have reached the file by the time
    // send() returns.
    EXPECT_EQ(readLines(tmp.file("analytics.jsonl")).size(), names.size() + 1);
}

TEST(Analytics, InvalidUtf8StillGivesValidJson) {
    TempDir tmp;
    Analytics analytics(tmp.path());
    analytics.send("bad \xff byte");
    auto lines = readLines(tmp.file("analytics.jsonl"));
    ASSERT_EQ(lines.size(), 1u);
    // The byte 0xff cannot occur in UTF-8. In the file it becomes U+FFFD, the bytes ef bf bd, so
    // that the line still parses, while the record in memory keeps the name as it was sent.
    EXPECT_EQ(nlohmann::json::parse(lines[0]).at("event"), "bad \xef\xbf\xbd byte");
    EXPECT_EQ(analytics.sent().at(0), "bad \xff byte");
}

TEST(Analytics, CountsByExactName) {
    // An empty directory keeps the events in memory and writes no file.
    Analytics analytics("");
    analytics.send("Level");
    analytics.send("Level");
    analytics.send("Level ");
    EXPECT_EQ(analytics.count("Level"), 2);
    EXPECT_EQ(analytics.count("Level "), 1);
    EXPECT_EQ(analytics.count("level"), 0);
}

TEST(Analytics, RecordKeepsTheLatestEventsOnly) {
    Analytics analytics("");
    const size_t total = Analytics::kRecordEvents * 2;
    for (size_t i = 0; i < total; ++i) analytics.send(std::to_string(i));
    ASSERT_GE(analytics.sent().size(), Analytics::kRecordEvents);
    EXPECT_LE(analytics.sent().size(), Analytics::kRecordEvents + Analytics::kRecordEvents / 4);
    EXPECT_EQ(analytics.sent().back(), std::to_string(total - 1));
    // The names are running numbers, so the first one kept shows that the record is an unbroken
    // tail. If 110 of 200 events were left, they would be "90" to "199".
    EXPECT_EQ(analytics.sent().front(), std::to_string(total - analytics.sent().size()));
}

// A sink that fails warns once; a run without a data directory asked for memory only and hears nothing.
TEST(Analytics, FailingSinkWarnsOnceAndKeepsTheRecord) {
    TempDir tmp;
    writeText(tmp.file("file"), "x");
    // Each data directory is paired with the number of warnings expected from three events. A
    // regular file cannot hold analytics.jsonl, so it gives one warning, not three.
    const std::pair<std::string, int> cases[] = {{tmp.file("file"), 1}, {std::string(), 0}};
    for (const auto& [dataDir, warnings] : cases) {
        SCOPED_TRACE(dataDir);
        ConsoleMark mark;
        Analytics analytics(dataDir);
        analytics.send("a");
        analytics.send("b");
        analytics.send("c");
        EXPECT_EQ(analytics.sent(), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(mark.containing("analytics:", LogLevel::Warning), warnings);
    }
}

// ---- advert

class AdvertTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Replaces the real opener with one that notes the address. The flag is read at each call,
        // so a test can make the opener fail halfway through.
        advert.setOpener([this](const std::string& url) {
            opened.push_back(url);
            return openerSucceeds;
        });
    }
    Advert advert;
    std::vector<std::string> opened;
    bool openerSucceeds = true;
};

TEST_F(AdvertTest, RefusesEverythingButHttps) {
    // Covers other schemes, a missing host, a missing "//", and spaces, control bytes or non-ASCII
    // bytes. The length 33 keeps the NUL and the text after it in the string.
    const std::string refused[] = {
        "http://nightrescue.example/rate",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "",
        "https://",
        "https:///path",
        "https:nightrescue.example",
        " https://nightrescue.example",
        "https://nightrescue.example/a b",
        "https://nightrescue.example/\n--flag",
        std::string("https://nightrescue.example/\0evil", 33),
        "https://nightrescue.example/$(reboot)\xc3\xa9",
        "ftp://nightrescue.example",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        ConsoleMark mark;
        EXPECT_FALSE(advert.openUrl(url));
        EXPECT_EQ(mark.containing("advert: refused", LogLevel::Warning), 1);
        for (const auto& line : mark.lines())
            EXPECT_EQ(line.find('\n'), std::string::npos) << "raw control bytes reached the console";
    }
    // Checked after the loop: not one refused address got as far as the opener or was remembered
    // as opened.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(advert.lastOpened(), "");
}

TEST_F(AdvertTest, HandsHttpsAddressesToTheOpener) {
    // The scheme is matched without regard to case, and the address is handed on exactly as given.
    for (const std::string url :
         {"https://nightrescue.example/rate", "HTTPS://nightrescue.example/x?y=1#z"}) {
        EXPECT_TRUE(advert.openUrl(url));
        EXPECT_EQ(opened.back(), url);
        EXPECT_EQ(advert.lastOpened(), url);
    }
    openerSucceeds = false;
    ConsoleMark mark;
    EXPECT_FALSE(advert.openUrl("https://nightrescue.example/down"));
    // A failed attempt does not count as opened, so the last address that worked stays.
    EXPECT_EQ(advert.lastOpened(), "HTTPS://nightrescue.example/x?y=1#z");
    EXPECT_EQ(mark.containing("could not open", LogLevel::Warning), 1);
}

TEST(Advert, HeadlessOnlyLogs) {
    // Without an opener the address is logged and the call still reports success, so callers need
    // no special case for a run without a display.
    Advert advert;
    ConsoleMark mark;
    EXPECT_TRUE(advert.openUrl("https://nightrescue.example/rate"));
    EXPECT_TRUE(mark.has("advert: would open https://nightrescue.example/rate"));
    EXPECT_EQ(advert.lastOpened(), "https://nightrescue.example/rate");
}

TEST_F(AdvertTest, OpensTheGamesOwnStorePages) {
    ConsoleMark mark;
    // Loads the configuration from the source tree instead of a test copy, so a bad address in the
    // shipped services.json fails here.
    ASSERT_TRUE(advert.load(std::string(NR_SOURCE_CONTENT_DIR) + "/services.json"));
    EXPECT_TRUE(mark.lines(LogLevel::Warning).empty());
    advert.openRatePage();
    advert.openMoreGames();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], advert.rateUrl());
    EXPECT_EQ(opened[1], advert.moreGamesUrl());
    EXPECT_NE(opened[0], opened[1]);
    EXPECT_TRUE(Advert::isOpenable(opened[0]) && Advert::isOpenable(opened[1]));
}

TEST_F(AdvertTest, BadConfigurationIsReportedAndNothingOpens) {
    struct Case {
        const char* name;
        const char* text;
        // Whether the rate address survives the load. Each address is judged on its own, so a
        // fault in one does not discard a good other one.
        bool rateKept;
    };
    const Case cases[] = {
        {"malformed", "{\"rateUrl\": ", false},
        {"not an object", "[\"https://nightrescue.example/rate\"]", false},
        {"missing", "{\"rateUrl\": \"https://nightrescue.example/rate\"}", true},
        {"plain http",
         "{\"rateUrl\": \"http://nightrescue.example/rate\", \"moreGamesUrl\": \"javascript:x\"}", false},
        {"not text", "{\"rateUrl\": 3, \"moreGamesUrl\": null}", false},
        {"unknown key",
         "{\"rateUrl\": \"https://nightrescue.example/rate\", \"moreGamesURL\": "
         "\"https://nightrescue.example/m\"}",
         true},
    };
    TempDir tmp;
    // The same advert object loads every case. "plain http" follows a case that kept a rate
    // address and expects none, which shows that a load drops earlier values. In "unknown key" the
    // name ends in "URL", so "moreGamesUrl" still counts as missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = tmp.file("services.json");
        writeText(file, c.text);
        ConsoleMark mark;
        EXPECT_FALSE(advert.load(file));
        // At least one, because a file with two bad addresses may be reported twice.
        EXPECT_GE(mark.containing(file, LogLevel::Error), 1);
        EXPECT_EQ(advert.moreGamesUrl(), "");
        EXPECT_EQ(advert.rateUrl().empty(), !c.rateKept);
        opened.clear();
        advert.openMoreGames();
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(mark.containing("no \"moreGamesUrl\" address", LogLevel::Warning), 1);
    }
    ConsoleMark mark;
    // Given a directory, the constructor looks for services.json in it by itself.
    Advert missing(tmp.file("nowhere"));
    EXPECT_EQ(mark.containing(tmp.file("nowhere/services.json"), LogLevel::Error), 1);
}

// ---- application

TEST(Application, QuitRaisesTheFlagAndSaysSo) {
    Application app;
    ConsoleMark mark;
    EXPECT_FALSE(app.quitRequested());
    app.quit();
    app.quit();
    EXPECT_TRUE(app.quitRequested());
    // The second quit() leaves the flag raised and logs nothing more.
    EXPECT_EQ(mark.containing("application: quit"), 1);
    EXPECT_TRUE(mark.has("application: quit"));
}

TEST(Application, KeepAwakeReachesAHookInstalledLater) {
    Application app;
    std::vector<bool> seen;
    app.setKeepScreenAwake(true);
    // Installing the hook calls it at once with the current state, here true. Otherwise a request
    // made before the window exists would be lost.
    app.setKeepScreenAwakeHook([&](bool on) { seen.push_back(on); });
    app.setKeepScreenAwake(false);
    EXPECT_FALSE(app.keepScreenAwake());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// ---- settings command

// A small table of keys in the shape of the game's.
constexpr SettingsKey kKeys[] = {
    {"levels", 0, "highest unlocked level", 0, 9},
    {"Coins", 0, "coin balance"},
    {"Car1", 0, "vehicle 1 owned when 1", 0, 1},
    {"Clevels", 0, "level being played", 0, 10},
};

TEST(SettingsCommand, ListGetSetReset) {
    struct Step {
        std::vector<std::string> args;
        bool yes;
        int rc;
        std::string out;
        std::string error;  // part of a console error line, when one is expected
    };
    // The order matters, since all steps share one store. A return code of 2 marks a usage error,
    // and a refused "set" must leave the stored value alone: "Coins" still reads 2147483647 after
    // all the bad values. "reset" then deletes two keys, "Coins" and "levels", the ones that were
    // stored. "2147483648" is one more than a 32-bit int can hold.
    const Step steps[] = {
        {{"get", "Coins"}, false, 0, "0\n", ""},
        {{"set", "Coins", "15000"}, false, 0, "", ""},
        {{"set", "Coins", "2147483647"}, false, 0, "", ""},
        {{"set", "levels", "9"}, false, 0, "", ""},
        {{"get", "Coins"}, false, 0, "2147483647\n", ""},
        {{"list"}, false, 0, "Car1 0 (default)\nClevels 0 (default)\nCoins 2147483647\nlevels 9\n", ""},
        // the value's type and range, from the table
        {{"set", "Coins", "abc"},
         false,
         2,
         "",
         "\"Coins\" (coin balance) takes a whole number from 0 up, not \"abc\""},
        {{"set", "Coins", "12abc"}, false, 2, "", "from 0 up"},
        {{"set", "Coins", "1.5"}, false, 2, "", "from 0 up"},
        {{"set", "Coins", "2147483648"}, false, 2, "", "from 0 up"},
        {{"set", "Coins", ""}, false, 2, "", "from 0 up"},
        {{"set", "Coins", " 1"}, false, 2, "", "from 0 up"},
        {{"set", "Coins", "-5"}, false, 2, "", "from 0 up"},
        {{"set", "Car1", "2"}, false, 2, "", "takes 0 or 1, not \"2\""},
        {{"set", "levels", "10"}, false, 2, "", "a whole number from 0 to 9"},
        // unknown keys name the nearest ones
        {{"get", "coins"}, false, 2, "", "\"coins\" is not a key of the game; did you mean \"Coins\""},
        {{"set", "Clevel", "1"}, false, 2, "", "did you mean \"Clevels\", \"levels\" or"},
        {{"get", "Coins"}, false, 0, "2147483647\n", ""},
        {{"reset"}, false, 2, "", "add --yes"},
        {{"reset"}, true, 0, "deleted 2 keys\n", ""},
        {{"get", "Coins"}, false, 0, "0\n", ""},
        {{}, false, 2, "", "missing command"},
        {{"frobnicate"}, false, 2, "", "unknown command"},
        {{"get"}, false, 2, "", "takes 1 argument"},
        {{"get", "a", "b"}, false, 2, "", "takes 1 argument"},
        {{"set", "a"}, false, 2, "", "takes 2 arguments"},
        {{"list", "all"}, false, 2, "", "takes 0 arguments"},
    };
    // Outside the loop on purpose, so that what one step stores is there for the next.
    TempDir tmp;
    for (const Step& s : steps) {
        std::string words;
        for (const auto& a : s.args) words += a + " ";
        SCOPED_TRACE(words + (s.yes ? "--yes" : ""));
        ConsoleMark mark;
        std::ostringstream out;
        EXPECT_EQ(runSettingsCommand(s.args, tmp.path(), s.yes, kKeys, out), s.rc);
        EXPECT_EQ(out.str(), s.out);
        // An expected error must appear in exactly one line. An empty text means that the step has
        // to pass without a warning or an error.
        if (!s.error.empty())
            EXPECT_EQ(mark.containing(s.error, LogLevel::Error), 1);
        else
            EXPECT_TRUE(mark.lines(LogLevel::Warning).empty());
    }
    // The command writes the same store the game reads, and lists a stored key the game does not use.
    std::ostringstream out;
    runSettingsCommand({"set", "Car1", "1"}, tmp.path(), false, kKeys, out);
    // A separate SettingsStore on the same directory finds the value, so the command has written
    // it to disk and not just kept it in memory.
    EXPECT_EQ(SettingsStore(tmp.path()).getInt("Car1"), 1);
    SettingsStore(tmp.path()).setInt("old", 4);
    runSettingsCommand({"list"}, tmp.path(), false, kKeys, out);
    // The stream also took the output of "set", which is empty. The list is sorted by name with
    // capitals first, not in table order, and includes "old", which is stored but not in the
    // table.
    EXPECT_EQ(out.str(),
              "Car1 1\nClevels 0 (default)\nCoins 0 (default)\nlevels 0 (default)\nold 4 (not a key of the "
              "game)\n");
}

TEST(SettingsCommand, UsageErrorsTouchNothingAndAnUnusableStoreFails) {
    TempDir tmp;
    std::ostringstream out;
    EXPECT_EQ(runSettingsCommand({"set", "Coins", "lots"}, tmp.path(), false, kKeys, out), 2);
    EXPECT_EQ(runSettingsCommand({"set", "Nope", "1"}, tmp.path(), false, kKeys, out), 2);
    EXPECT_EQ(runSettingsCommand({"reset"}, tmp.path(), false, kKeys, out), 2);
    // Arguments are checked before anything is written, so a refused command does not even leave
    // an empty settings file behind.
    EXPECT_TRUE(fs::is_empty(tmp.path()));

    writeText(tmp.file("file"), "x");
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"list"}, {"get", "Coins"}, {"set", "Coins", "1"}}) {
        // Return code 1 means that the store cannot be used, as opposed to 2 for wrong usage.
        // Reading commands fail too and do not fall back to defaults.
        EXPECT_EQ(runSettingsCommand(args, tmp.file("file"), false, kKeys, out), 1);
        EXPECT_EQ(runSettingsCommand(args, "", false, kKeys, out), 1);
    }
    // One stream collected the output of every call above. Errors go to the console, so a script
    // reading the output gets nothing from a failed command.
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace nr
