#include "TempDir.h"

#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace nr {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string garbage(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (auto& c : s) c = char((seed = seed * 1103515245u + 12345u) >> 16);
    return s;
}

class SettingsStoreTest : public ::testing::Test {
  protected:
    // Console lines written since the test began.
    std::vector<std::string> newLines() const {
        std::vector<std::string> out;
        for (size_t i = mark_; i < console().lines().size(); ++i) out.push_back(console().lines()[i].text);
        return out;
    }
    int linesContaining(const std::string& text) const {
        auto lines = newLines();
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Moved-aside stores in the data directory, companions (-wal, -shm) left out.
    std::vector<std::string> damagedCopies() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            std::string name = e.path().filename().string();
            if (name.find(".damaged-") == std::string::npos) continue;
            if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
            out.push_back(e.path().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    TempDir dir;

  private:
    size_t mark_ = console().lines().size();
};

TEST_F(SettingsStoreTest, MissingKeyReadsZero) {
    SettingsStore store(dir.path());
    EXPECT_EQ(store.getInt("levels"), 0);
    store.setInt("Coins", 5);
    EXPECT_EQ(store.getInt("levels"), 0);
    EXPECT_EQ(store.getInt("coins"), 0) << "keys are case-sensitive";
    SettingsStore memory = SettingsStore::openInMemory();
    EXPECT_EQ(memory.getInt("levels"), 0);
}

TEST_F(SettingsStoreTest, KeysAndValuesRoundTripAndListSortsByKey) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"Coins", 15000},
        {"", -1},
        {"with blank", INT_MIN},
        {"x'); DROP TABLE settings; --", INT_MAX},
        {"\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87", 7},
        {std::string("nul\0byte", 8), 42},
        {"Charactor1", 1},
    };
    {
        SettingsStore store(dir.path());
        ASSERT_FALSE(store.inMemory());
        EXPECT_EQ(store.path(), dir.file("settings.db"));
        for (const auto& [k, v] : cases) EXPECT_TRUE(store.setInt(k, v));
        store.setInt("Coins", 14999);  // overwrite, not a second row
    }
    SettingsStore store(dir.path());
    auto expected = cases;
    expected[0].second = 14999;
    for (const auto& [k, v] : expected) EXPECT_EQ(store.getInt(k), v) << k;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(store.list(), expected);
}

TEST_F(SettingsStoreTest, ResetDeletesEveryKeyDurably) {
    {
        SettingsStore store(dir.path());
        store.setInt("levels", 3);
        store.setInt("Coins", 100);
        EXPECT_TRUE(store.reset());
        EXPECT_TRUE(store.list().empty());
        EXPECT_EQ(store.getInt("levels"), 0);
    }
    SettingsStore store(dir.path());
    EXPECT_TRUE(store.list().empty());
    store.setInt("sound", 1);
    EXPECT_EQ(store.getInt("sound"), 1);
}

// A write is on disk when setInt returns: a process killed right after it, with no chance to close
// the store or checkpoint, loses nothing.
TEST_F(SettingsStoreTest, WriteSurvivesTheWriterBeingKilled) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SettingsStore store(dir.path());
        bool ok = store.setInt("levels", 5) && store.setInt("Clevels", 4);
        if (!ok) _exit(1);
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child failed before its kill";

    SettingsStore store(dir.path());
    EXPECT_EQ(store.getInt("levels"), 5);
    EXPECT_EQ(store.getInt("Clevels"), 4);
    EXPECT_TRUE(damagedCopies().empty());
}

// No copy in memory: a store held open sees what another process wrote, at the next read.
TEST_F(SettingsStoreTest, AnOpenStoreSeesAnotherProcesssWrite) {
    int go[2], done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    // Fork before any connection exists: SQLite connections must not cross a fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char byte;
        if (read(go[0], &byte, 1) != 1) _exit(1);
        SettingsStore store(dir.path());
        bool ok = store.setInt("Coins", 1500);
        if (write(done[1], "x", 1) != 1) _exit(1);
        _exit(ok ? 0 : 2);
    }
    SettingsStore store(dir.path());
    store.setInt("Coins", 10);
    EXPECT_EQ(store.getInt("Coins"), 10);
    char byte;
    ASSERT_EQ(write(go[1], "x", 1), 1);
    ASSERT_EQ(read(done[0], &byte, 1), 1);
    EXPECT_EQ(store.getInt("Coins"), 1500);
    EXPECT_EQ(store.list(), (std::vector<std::pair<std::string, int>>{{"Coins", 1500}}));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int fd : {go[0], go[1], done[0], done[1]}) close(fd);
}

// Both children create the store at the same moment and then write in turns as they please.
TEST_F(SettingsStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWrites = 300;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            close(gate[1]);
            char byte;
            (void)!read(gate[0], &byte, 1);  // returns when the parent closes its end
            SettingsStore store(dir.path());
            if (store.inMemory()) _exit(3);
            for (int i = 0; i < kWrites; ++i) {
                std::string key = "p" + std::to_string(c) + "_" + std::to_string(i);
                if (!store.setInt(key, i * 10 + c)) _exit(1);
                if (store.getInt(key) != i * 10 + c) _exit(2);
            }
            _exit(0);
        }
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }

    SettingsStore store(dir.path());
    ASSERT_FALSE(store.inMemory());
    EXPECT_TRUE(damagedCopies().empty());
    auto all = store.list();
    EXPECT_EQ(all.size(), size_t(2 * kWrites));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(store.getInt("p" + std::to_string(c) + "_" + std::to_string(i)), i * 10 + c);
}

struct Damage {
    const char* name;
    // Damages the store at path in dir; returns the bytes expected in the moved copy.
    std::string (*apply)(const std::string& path);
    bool staleLog = false;  // apply also left a write-ahead log that must travel with the store
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

std::string garbageFile(const std::string& path) {
    std::string bytes = garbage(4096, 7);
    writeBytes(path, bytes);
    writeBytes(path + "-wal", "stale log");
    return bytes;
}

// A real store whose table pages were overwritten: the header is fine, only the check can tell.
std::string damagedPages(const std::string& path) {
    {
        SettingsStore store(fs::path(path).parent_path().string());
        for (int i = 0; i < 400; ++i) store.setInt("key number " + std::to_string(i), i);
    }
    std::string bytes = readBytes(path);
    if (bytes.size() < 3 * 4096) throw std::runtime_error("store smaller than expected");
    bytes.replace(4096, 2 * 4096, garbage(2 * 4096, 3));
    writeBytes(path, bytes);
    return bytes;
}

// A real store whose rows are out of key order (one key's bytes changed in place): only the full
// integrity check sees it, and without it a lookup finds the wrong row.
std::string keysOutOfOrder(const std::string& path) {
    {
        SettingsStore store(fs::path(path).parent_path().string());
        for (const char* k : {"key A", "key B", "key C", "key D"}) store.setInt(k, 1);
    }
    std::string bytes = readBytes(path);
    size_t at = bytes.find("key A");
    if (at == std::string::npos) throw std::runtime_error("key not found in the file");
    bytes.replace(at, 5, "key Z");
    writeBytes(path, bytes);
    return bytes;
}

// Another program's database that happens to have a "settings" table of its own.
std::string foreignDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "CREATE TABLE settings (name TEXT); INSERT INTO settings VALUES ('x');",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) throw std::runtime_error("cannot build the foreign database");
    return readBytes(path);
}

// Another program's database with no "settings" table: nothing may be written into it.
std::string foreignWithoutSettings(const std::string& path) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(
                  db, "CREATE TABLE scores (who TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);",
                  nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) throw std::runtime_error("cannot build the foreign database");
    return readBytes(path);
}

std::string directoryInTheWay(const std::string& path) {
    fs::create_directory(path);
    writeBytes(path + "/inside", "kept");
    return "";
}

class DamagedStoreTest : public SettingsStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsMovedAsideNamedAndReplacedByAFreshStore) {
    const std::string file = dir.file("settings.db");
    const std::string original = GetParam().apply(file);

    SettingsStore store(dir.path());
    ASSERT_FALSE(store.inMemory());

    auto copies = damagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    const std::string& copy = copies[0];
    EXPECT_TRUE(fs::path(copy).is_absolute());
    EXPECT_EQ(fs::path(copy).filename().string().rfind("settings.db.damaged-", 0), 0u) << copy;
    EXPECT_EQ(linesContaining(copy), 1) << "one console line names the new place";
    if (fs::is_directory(copy)) {
        EXPECT_EQ(readBytes(copy + "/inside"), "kept");
    } else {
        EXPECT_TRUE(readBytes(copy) == original) << "the moved copy was changed";
    }
    if (GetParam().staleLog) {
        EXPECT_EQ(readBytes(copy + "-wal"), "stale log");
        EXPECT_TRUE(readBytes(file + "-wal") != "stale log");
    }

    EXPECT_EQ(store.getInt("levels"), 0);
    EXPECT_EQ(store.getInt("key number 5"), 0);
    EXPECT_TRUE(store.setInt("levels", 2));
    SettingsStore again(dir.path());
    EXPECT_EQ(again.getInt("levels"), 2);
    EXPECT_EQ(damagedCopies().size(), 1u) << "the fresh store is healthy";
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedStoreTest,
                         ::testing::Values(Damage{"Garbage", garbageFile, true},
                                           Damage{"DamagedPages", damagedPages},
                                           Damage{"KeysOutOfOrder", keysOutOfOrder},
                                           Damage{"ForeignDatabase", foreignDatabase},
                                           Damage{"ForeignWithoutSettings", foreignWithoutSettings},
                                           Damage{"Directory", directoryInTheWay}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs `body` in a child process (with a fresh connection, as SQLite wants across a fork); its exit code.
template <class F>
int inChild(F body) {
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A healthy store that cannot be opened or written for a passing reason stays where it is: it is read as
// it is where that works, refuses writes (which the run still reads back), and afterwards holds its values.
struct Passing {
    const char* name;
    void (*before)();  // in the child, before the store is opened
    void (*after)();   // in the child, after it is opened
    bool readable;     // the values can be read under the condition
};

void PrintTo(const Passing& p, std::ostream* os) {
    *os << p.name;
}

void nothing() {}
void noFileDescriptors() {
    rlimit r{0, 0};
    getrlimit(RLIMIT_NOFILE, &r);
    r.rlim_cur = 3;  // standard input, output and error only
    setrlimit(RLIMIT_NOFILE, &r);
}
void diskFull() {
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{0, 0};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = 0;  // every write past the end of a file fails, as on a full disk
    setrlimit(RLIMIT_FSIZE, &r);
}

class PassingFailureTest : public SettingsStoreTest, public ::testing::WithParamInterface<Passing> {};

TEST_P(PassingFailureTest, LeavesAHealthyStoreWhereItIs) {
    {
        SettingsStore store(dir.path());
        ASSERT_TRUE(store.setInt("levels", 4));
        ASSERT_TRUE(store.setInt("Coins", 900));
    }
    const std::string file = dir.file("settings.db");
    const std::string bytes = readBytes(file);
    const Passing p = GetParam();
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' own checks open files too, and fail where no descriptor is left.
    if (p.before == noFileDescriptors)
        GTEST_SKIP() << "no free file descriptor is no place for the sanitizers";
#endif
    int rc = inChild([&] {
        p.before();
        SettingsStore store(dir.path());
        p.after();
        int v = 0;
        if (p.readable && (!store.readInt("levels", v) || v != 4)) return 1;
        if (p.readable && store.getInt("Coins") != 900) return 2;
        if (store.setInt("Coins", 5)) return 3;    // the disk cannot have taken it
        if (store.getInt("Coins") != 5) return 4;  // but the run goes on with it
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(damagedCopies().empty());
    EXPECT_EQ(readBytes(file), bytes);
    SettingsStore store(dir.path());
    EXPECT_EQ(store.getInt("levels"), 4);
    EXPECT_EQ(store.getInt("Coins"), 900);
}

INSTANTIATE_TEST_SUITE_P(Causes, PassingFailureTest,
                         ::testing::Values(Passing{"NoFileDescriptors", noFileDescriptors, nothing, false},
                                           Passing{"DiskFullAtStart", diskFull, nothing, true},
                                           Passing{"DiskFullWhilePlaying", nothing, diskFull, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// chmod 444, or a store owned by another user after one run with sudo: read as it is, not written, left
// where it is. Root writes read-only files, so there the store is opened as another user instead.
TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenIsReadAndLeftWhereItIs) {
    {
        SettingsStore store(dir.path());
        ASSERT_TRUE(store.setInt("levels", 3));
    }
    const std::string file = dir.file("settings.db");
    const bool root = geteuid() == 0;
    if (root)
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string bytes = readBytes(file);
    int rc = inChild([&] {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
        SettingsStore store(dir.path());
        if (store.writable()) return 1;
        if (store.getInt("levels") != 3) return 2;
        if (store.setInt("levels", 4)) return 3;
        if (store.getInt("levels") != 4) return 4;  // this run goes on with it
        return 0;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(damagedCopies().empty());
    EXPECT_EQ(readBytes(file), bytes);
    fs::permissions(file, fs::perms::owner_all);
    EXPECT_EQ(SettingsStore(dir.path()).getInt("levels"), 3);
}

// Several launches finding one damaged store at once: exactly one moves it, none moves the fresh store
// another one made, and every write that reported success is in the live store.
TEST_F(SettingsStoreTest, LaunchesOnADamagedStoreAtOnceMoveItOnceAndLoseNothing) {
    constexpr int kRounds = 12, kProcesses = 8;
    for (int round = 0; round < kRounds; ++round) {
        writeBytes(dir.file("settings.db"), garbage(4096, unsigned(round)));
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int c = 0; c < kProcesses; ++c) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(gate[1]);
                char byte;
                (void)!read(gate[0], &byte, 1);
                SettingsStore store(dir.path());
                _exit(store.setInt("r" + std::to_string(round) + "p" + std::to_string(c), c) ? 0 : 1);
            }
            children.push_back(pid);
        }
        close(gate[0]);
        close(gate[1]);
        std::vector<int> succeeded;
        for (int c = 0; c < kProcesses; ++c) {
            int status = 0;
            ASSERT_EQ(waitpid(children[size_t(c)], &status, 0), children[size_t(c)]);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) succeeded.push_back(c);
        }
        SettingsStore live(dir.path());
        EXPECT_EQ(damagedCopies().size(), size_t(round + 1)) << "round " << round;
        EXPECT_EQ(succeeded.size(), size_t(kProcesses)) << "round " << round;
        for (int c : succeeded)
            EXPECT_EQ(live.getInt("r" + std::to_string(round) + "p" + std::to_string(c)), c)
                << "round " << round << ", process " << c;
    }
}

TEST_F(SettingsStoreTest, EachDamagedStoreKeepsItsOwnCopy) {
    const std::string file = dir.file("settings.db");
    writeBytes(file, garbage(2048, 1));
    { SettingsStore store(dir.path()); }
    writeBytes(file, garbage(2048, 2));
    { SettingsStore store(dir.path()); }

    auto copies = damagedCopies();
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> contents = {readBytes(copies[0]), readBytes(copies[1])};
    std::sort(contents.begin(), contents.end());
    std::vector<std::string> expected = {garbage(2048, 1), garbage(2048, 2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(contents == expected) << "each copy keeps the bytes of its own damaged store";
}

TEST_F(SettingsStoreTest, UnusableDataDirFallsBackToMemory) {
    const std::string notADir = dir.file("plain-file");
    writeBytes(notADir, "not a directory");
    for (const std::string& dataDir : {notADir, std::string()}) {
        SCOPED_TRACE(dataDir);
        SettingsStore store(dataDir);
        EXPECT_TRUE(store.inMemory());
        EXPECT_TRUE(store.path().empty());
        EXPECT_FALSE(store.setInt("levels", 1)) << "nothing is stored for a later run";
        EXPECT_EQ(store.getInt("levels"), 1) << "but this run goes on with it";
    }
    EXPECT_GE(linesContaining("kept in memory only"), 2);
    EXPECT_EQ(readBytes(notADir), "not a directory");
    EXPECT_TRUE(damagedCopies().empty());
}

TEST_F(SettingsStoreTest, InMemoryStoresAreSeparate) {
    SettingsStore a = SettingsStore::openInMemory();
    SettingsStore b = SettingsStore::openInMemory();
    EXPECT_TRUE(a.inMemory());
    a.setInt("Coins", 3);
    EXPECT_EQ(a.getInt("Coins"), 3);
    EXPECT_EQ(b.getInt("Coins"), 0);
    SettingsStore moved = std::move(a);
    EXPECT_EQ(moved.getInt("Coins"), 3);
}

}  // namespace
}  // namespace nr
