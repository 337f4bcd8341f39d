#include "platform/services/SettingsStore.h"

#include "platform/services/Console.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

namespace nr {

namespace fs = std::filesystem;

namespace {

// Long enough to ride out another process's commit (a few fsyncs), short enough not to hang the game.
constexpr int kBusyTimeoutMs = 5000;

// SQLite finds these beside the database by name; a stale one next to a fresh store would be replayed
// into it, so they always travel with the main file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

enum class Outcome { Ok, Damaged, Unavailable };

bool pathExists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Damaged means the file itself is the problem and moving it aside helps: SQLite says it is not a
// database or is corrupt. Anything else (locked for too long, disk full, out of file descriptors, no
// permission, a read-only mount) passes with its cause, so the store is left where it is.
bool isDamage(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

// Holds the data directory's lock while a store is judged, moved aside or made: several launches that
// find one damaged store at once must not each move it, nor move the fresh store another one just made.
class DirLock {
  public:
    explicit DirLock(const std::string& dir) : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~DirLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

  private:
    int fd_;
};

int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // Filesystems without no-replace renames: the caller checked that the name was free just before.
    return ::rename(from.c_str(), to.c_str());
}

struct Moved {
    std::string target;  // where the main file went; empty when it did not move
    std::string error;
};

Moved moveAside(const std::string& file) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file + ".damaged-" + stamp;

    Moved m;
    for (int n = 0; n < 1000 && m.target.empty(); ++n) {
        std::string target = n == 0 ? base : fmt::format("{}-{}", base, n);
        bool taken = pathExists(target);
        for (const char* c : kCompanions) taken = taken || pathExists(target + c);
        if (taken) continue;
        if (renameNoReplace(file, target) == 0) {
            m.target = target;
        } else if (errno != EEXIST) {
            m.error = std::strerror(errno);
            return m;
        }
    }
    if (m.target.empty()) {
        m.error = "no free name for the damaged copy";
        return m;
    }
    for (const char* c : kCompanions) {
        if (!pathExists(file + c)) continue;
        if (renameNoReplace(file + c, m.target + c) != 0)
            m.error = fmt::format("cannot move {}{}: {}", file, c, std::strerror(errno));
    }
    return m;
}

// The file as a read-only URI that tells SQLite it will not change under it.
std::string snapshotUri(const std::string& file) {
    std::string uri = "file:";
    for (char c : file) {
        if (c == '%' || c == '?' || c == '#')
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            uri += c;
    }
    return uri + "?immutable=1";
}

int clampToInt(sqlite3_int64 v) {
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return int(v);
}

}  // namespace

struct SettingsStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* all = nullptr;
    sqlite3_stmt* clear = nullptr;
    std::string path;
    // Reads run every frame; one line per run of failures keeps the console readable.
    bool readFailing = false;
    bool writeFailing = false;
    // False when the file takes no writes (read-only file or mount, disk full when opened); writeProblem
    // says why.
    bool writable = true;
    std::string writeProblem;
    // Values this run set that the file did not take: the run goes on with them, and says once that
    // they will not be kept.
    std::map<std::string, int, std::less<>> unsaved;

    ~Impl() { close(); }

    // Closes a store that is about to be moved aside or given up: without this, closing the last
    // connection would fold its write-ahead log into the main file first.
    void closeUntouched() {
        if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        close();
    }

    void close() {
        for (sqlite3_stmt** s : {&get, &set, &all, &clear}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close_v2(db);
        db = nullptr;
    }

    // Runs one statement to completion; the first column of its first row goes to firstValue.
    int exec(const char* sql, std::string* firstValue = nullptr) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc != SQLITE_OK) return rc;
        bool first = true;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (first && firstValue) {
                const unsigned char* t = sqlite3_column_text(st, 0);
                *firstValue = t ? reinterpret_cast<const char*>(t) : "";
            }
            first = false;
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    int prepare(const char* sql, sqlite3_stmt** st) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
    }

    // Opens file (or ":memory:") and makes it ready; on failure leaves the store closed and says why.
    // Nothing is written to the file before it is known to be a healthy settings store: a foreign or
    // damaged one must reach its moved-aside place unchanged.
    Outcome open(const std::string& file, std::string& why, bool snapshot = false) {
        const bool memory = file == ":memory:";
        if (!memory && pathExists(file)) {
            std::error_code ec;
            if (!fs::is_regular_file(file, ec) && !ec) {
                why = "it is not a regular file";
                return Outcome::Damaged;
            }
        }
        auto fail = [&](int rc) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            closeUntouched();
            return isDamage(rc) ? Outcome::Damaged : Outcome::Unavailable;
        };

        // A snapshot reads the file as it lies, with no lock and no shared-memory index, for when the
        // disk refuses even those.
        int rc =
            snapshot
                ? sqlite3_open_v2(snapshotUri(file).c_str(), &db,
                                  SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
                : sqlite3_open_v2(file.c_str(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        writable = !snapshot;
        writeProblem.clear();
        // SQLite quietly opens a file it cannot write read-only: it can still be read.
        if (!memory && sqlite3_db_readonly(db, "main") == 1) {
            writable = false;
            writeProblem = "the file or its folder is read-only";
        }

        // Reading the schema is the first touch of the file, and tells a settings store from another
        // program's database.
        std::string foreign;
        {
            sqlite3_stmt* st = nullptr;
            rc = sqlite3_prepare_v2(db,
                                    "SELECT name FROM sqlite_schema WHERE name <> 'settings' AND name NOT "
                                    "LIKE 'sqlite\\_%' ESCAPE '\\'",
                                    -1, &st, nullptr);
            if (rc == SQLITE_OK) {
                if ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                    const unsigned char* t = sqlite3_column_text(st, 0);
                    foreign = t ? reinterpret_cast<const char*>(t) : "?";
                    rc = SQLITE_DONE;
                }
                sqlite3_finalize(st);
            }
            if (rc != SQLITE_OK && rc != SQLITE_DONE) return fail(rc);
        }
        if (!foreign.empty()) {
            why = fmt::format("it is another program's database (it holds \"{}\")", foreign);
            closeUntouched();
            return Outcome::Damaged;
        }

        std::string check;
        // The full check: the quick one passes a table whose rows are out of key order, where lookups
        // then find the wrong row and a stored value seems lost. A settings store is a page or two.
        if ((rc = exec("PRAGMA integrity_check(1)", &check)) != SQLITE_OK) return fail(rc);
        if (check != "ok") {
            why = "integrity check: " + check;
            closeUntouched();
            return Outcome::Damaged;
        }

        bool hasTable = false;
        {
            std::string n;
            if ((rc = exec("SELECT count(*) FROM sqlite_schema WHERE name = 'settings'", &n)) != SQLITE_OK)
                return fail(rc);
            hasTable = n == "1";
        }
        if (!hasTable) {
            if (snapshot) {
                why = "it holds no settings and cannot be written";
                closeUntouched();
                return Outcome::Unavailable;
            }
            rc = exec(
                "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
                "WITHOUT ROWID");
            if (rc != SQLITE_OK) return fail(rc);  // an empty store that cannot be made: nothing to read
        }
        // A "settings" table of another shape is another program's: preparing fails, and counts as damage.
        Outcome out = Outcome::Ok;
        auto prepared = [&](const char* sql, sqlite3_stmt** st) {
            if (out != Outcome::Ok) return;
            int r = prepare(sql, st);
            if (r == SQLITE_OK) return;
            if ((r & 0xff) == SQLITE_ERROR) {
                why = fmt::format("it is another program's database ({})", sqlite3_errmsg(db));
                closeUntouched();
                out = Outcome::Damaged;
            } else {
                out = fail(r);
            }
        };
        prepared("SELECT value FROM settings WHERE key = ?1", &get);
        prepared(
            "INSERT INTO settings (key, value) VALUES (?1, ?2) "
            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
            &set);
        prepared("SELECT key, value FROM settings ORDER BY key", &all);
        prepared("DELETE FROM settings", &clear);
        if (out != Outcome::Ok) return out;
        if (!memory && writable) {
            // WAL: a commit is one append and one fsync (DELETE mode needs several), readers never
            // wait for the other process's writer, and it is safe for processes on one local disk.
            std::string mode;
            if ((rc = exec("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) {
                // The store is healthy and readable; the disk or the lock refuses the change for now.
                writable = false;
                writeProblem = sqlite3_errmsg(db);
            } else if (mode != "wal") {
                logWarning("settings: {} uses journal mode {}; WAL is not available", file, mode);
            }
        }
        // FULL makes every commit reach the disk before it returns; NORMAL would not.
        if (!snapshot && (rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
        path = memory ? std::string() : file;
        return Outcome::Ok;
    }

    // A value the file did not take: kept for this run, said once per run of failures.
    void keepUnsaved(const std::string& key, int value, const char* problem) {
        unsaved[key] = value;
        if (!writeFailing)
            logError("settings: cannot store {} = {} in {} ({}); progress will not be saved in this run", key,
                     value, where(), problem);
        writeFailing = true;
    }

    void openMemory() {
        std::string why;
        if (open(":memory:", why) != Outcome::Ok)
            logError("settings: cannot open a store in memory: {}", why);
    }

    const char* where() const { return path.empty() ? "memory" : path.c_str(); }
};

SettingsStore::SettingsStore() : impl_(std::make_unique<Impl>()) {}

SettingsStore::SettingsStore(const std::string& dataDir) : impl_(std::make_unique<Impl>()) {
    if (dataDir.empty()) {
        logError("settings: no data directory; settings are kept in memory only for this run");
        impl_->openMemory();
        impl_->writable = false;
        impl_->writeProblem = "no data directory";
        return;
    }
    const std::string file = (fs::path(dataDir) / "settings.db").string();
    DirLock lock(dataDir);
    std::string why;
    Outcome r = impl_->open(file, why);
    if (r == Outcome::Damaged) {
        Moved m = moveAside(file);
        if (m.target.empty()) {
            logError(
                "settings: store {} is damaged ({}) and cannot be moved aside ({}); settings are kept in "
                "memory only for this run",
                file, why, m.error);
            impl_->openMemory();
            impl_->writable = false;
            impl_->writeProblem = "the damaged store is in the way";
            return;
        }
        if (!m.error.empty()) {
            logError(
                "settings: store {} is damaged ({}); moved it to {} but {}; settings are kept in memory "
                "only for this run",
                file, why, m.target, m.error);
            impl_->openMemory();
            impl_->writable = false;
            impl_->writeProblem = "the damaged store's companions are in the way";
            return;
        }
        logWarning("settings: store {} is damaged ({}); moved it to {}", file, why, m.target);
        r = impl_->open(file, why);
    }
    if (r == Outcome::Unavailable && pathExists(file)) {
        std::string snapWhy;
        if (impl_->open(file, snapWhy, true) == Outcome::Ok) {
            impl_->writeProblem = why;
            r = Outcome::Ok;
        }
    }
    if (r != Outcome::Ok) {
        logError(
            "settings: cannot open {} ({}); it is left as it is, and settings are kept in memory only for "
            "this run",
            file, why);
        impl_->openMemory();
        impl_->writable = false;
        impl_->writeProblem = why;
        return;
    }
    if (!impl_->writable)
        logWarning("settings: {} cannot be written ({}); progress will not be saved in this run", file,
                   impl_->writeProblem);
}

SettingsStore SettingsStore::openInMemory() {
    SettingsStore s;
    s.impl_->openMemory();
    return s;
}

SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

bool SettingsStore::readInt(const std::string& key, int& value, bool* found) const {
    Impl& s = *impl_;
    value = 0;
    if (found) *found = false;
    if (auto it = s.unsaved.find(key); it != s.unsaved.end()) {
        value = it->second;
        if (found) *found = true;
        return true;
    }
    if (!s.get) return false;
    sqlite3_bind_text(s.get, 1, key.data(), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s.get);
    if (rc == SQLITE_ROW) value = clampToInt(sqlite3_column_int64(s.get, 0));
    if (found) *found = rc == SQLITE_ROW;
    const bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (!ok) {
        if (!s.readFailing)
            logError("settings: cannot read {} from {}: {}", key, s.where(), sqlite3_errmsg(s.db));
        s.readFailing = true;
    } else {
        s.readFailing = false;
    }
    // Resetting ends the read transaction, so the other process's next commit is seen by the next read.
    sqlite3_reset(s.get);
    return ok;
}

int SettingsStore::getInt(const std::string& key) const {
    int value = 0;
    readInt(key, value);
    return value;
}

int SettingsStore::getInt(const std::string& key, int fallback) const {
    int value = 0;
    bool found = false;
    return readInt(key, value, &found) && found ? value : fallback;
}

bool SettingsStore::setInt(const std::string& key, int value) {
    Impl& s = *impl_;
    if (!s.set) return false;
    if (!s.writable) {
        s.keepUnsaved(key, value, s.writeProblem.c_str());
        return false;
    }
    sqlite3_bind_text(s.set, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s.set, 2, value);
    int rc = sqlite3_step(s.set);
    sqlite3_reset(s.set);
    if (rc != SQLITE_DONE) {
        s.keepUnsaved(key, value, sqlite3_errmsg(s.db));
        return false;
    }
    s.unsaved.erase(key);
    s.writeFailing = false;
    return true;
}

std::vector<std::pair<std::string, int>> SettingsStore::list() const {
    bool ok = true;
    return list(ok);
}

std::vector<std::pair<std::string, int>> SettingsStore::list(bool& ok) const {
    Impl& s = *impl_;
    std::map<std::string, int> merged;
    ok = s.all != nullptr;
    if (s.all) {
        int rc;
        while ((rc = sqlite3_step(s.all)) == SQLITE_ROW) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(s.all, 0));
            int bytes = sqlite3_column_bytes(s.all, 0);
            merged[std::string(text ? text : "", size_t(bytes))] = clampToInt(sqlite3_column_int64(s.all, 1));
        }
        if (rc != SQLITE_DONE) {
            ok = false;
            logError("settings: cannot list {}: {}", s.where(), sqlite3_errmsg(s.db));
        }
        sqlite3_reset(s.all);
    }
    for (const auto& [k, v] : s.unsaved) merged[k] = v;
    return {merged.begin(), merged.end()};
}

bool SettingsStore::reset() {
    Impl& s = *impl_;
    if (!s.clear) return false;
    if (!s.writable) {
        logError("settings: cannot reset {}: {}", s.where(), s.writeProblem);
        return false;
    }
    int rc = sqlite3_step(s.clear);
    if (rc != SQLITE_DONE) logError("settings: cannot reset {}: {}", s.where(), sqlite3_errmsg(s.db));
    sqlite3_reset(s.clear);
    if (rc == SQLITE_DONE) s.unsaved.clear();
    return rc == SQLITE_DONE;
}

bool SettingsStore::writable() const {
    return impl_->set && impl_->writable;
}

bool SettingsStore::inMemory() const {
    return impl_->path.empty();
}

const std::string& SettingsStore::path() const {
    return impl_->path;
}

}  // namespace nr
