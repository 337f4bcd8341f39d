#include "platform/services/SettingsStore.h"

#include "platform/services/Console.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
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

// Damaged means the file itself is the problem and moving it aside helps; Unavailable means the
// store is fine or absent and something around it failed (locked for too long, disk full, no directory).
Outcome classify(int rc, bool existed) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return Outcome::Damaged;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_ERROR:
            return existed ? Outcome::Damaged : Outcome::Unavailable;
        default:
            return Outcome::Unavailable;
    }
}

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
    Outcome open(const std::string& file, std::string& why) {
        const bool memory = file == ":memory:";
        const bool existed = !memory && pathExists(file);
        auto fail = [&](int rc) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            closeUntouched();
            return classify(rc, existed);
        };

        int rc = sqlite3_open_v2(file.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // SQLite quietly opens a file it cannot write read-only; every later write would fail.
        if (!memory && sqlite3_db_readonly(db, "main") == 1) {
            why = "the file is read-only";
            closeUntouched();
            return existed ? Outcome::Damaged : Outcome::Unavailable;
        }

        std::string check;
        if ((rc = exec("PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
        if (check != "ok") {
            why = "integrity check: " + check;
            closeUntouched();
            return Outcome::Damaged;
        }

        // Nothing is written before the file is known to be a settings store: a foreign or damaged one
        // must reach its moved-aside place unchanged. Creating the table is a no-op when it exists.
        rc = exec(
            "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
            "WITHOUT ROWID");
        if (rc != SQLITE_OK) return fail(rc);
        // A database with a foreign "settings" table fails here, which counts as damaged.
        if ((rc = prepare("SELECT value FROM settings WHERE key = ?1", &get)) != SQLITE_OK ||
            (rc = prepare("INSERT INTO settings (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                          &set)) != SQLITE_OK ||
            (rc = prepare("SELECT key, value FROM settings ORDER BY key", &all)) != SQLITE_OK ||
            (rc = prepare("DELETE FROM settings", &clear)) != SQLITE_OK)
            return fail(rc);
        if (!memory) {
            // WAL: a commit is one append and one fsync (DELETE mode needs several), readers never
            // wait for the other process's writer, and it is safe for processes on one local disk.
            std::string mode;
            if ((rc = exec("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
            if (mode != "wal")
                logWarning("settings: {} uses journal mode {}; WAL is not available", file, mode);
            // FULL makes every WAL commit reach the disk before it returns; NORMAL would not.
            if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
        }
        path = memory ? std::string() : file;
        return Outcome::Ok;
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
        return;
    }
    const std::string file = (fs::path(dataDir) / "settings.db").string();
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
            return;
        }
        if (!m.error.empty()) {
            logError(
                "settings: store {} is damaged ({}); moved it to {} but {}; settings are kept in memory "
                "only for this run",
                file, why, m.target, m.error);
            impl_->openMemory();
            return;
        }
        logWarning("settings: store {} is damaged ({}); moved it to {}", file, why, m.target);
        r = impl_->open(file, why);
    }
    if (r != Outcome::Ok) {
        logError("settings: cannot open {} ({}); settings are kept in memory only for this run", file, why);
        impl_->openMemory();
    }
}

SettingsStore SettingsStore::openInMemory() {
    SettingsStore s;
    s.impl_->openMemory();
    return s;
}

SettingsStore::~SettingsStore() = default;
SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;

int SettingsStore::getInt(const std::string& key) const {
    Impl& s = *impl_;
    if (!s.get) return 0;
    sqlite3_bind_text(s.get, 1, key.data(), int(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(s.get);
    int value = rc == SQLITE_ROW ? clampToInt(sqlite3_column_int64(s.get, 0)) : 0;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        if (!s.readFailing)
            logError("settings: cannot read {} from {}: {}", key, s.where(), sqlite3_errmsg(s.db));
        s.readFailing = true;
    } else {
        s.readFailing = false;
    }
    // Resetting ends the read transaction, so the other process's next commit is seen by the next read.
    sqlite3_reset(s.get);
    return value;
}

bool SettingsStore::setInt(const std::string& key, int value) {
    Impl& s = *impl_;
    if (!s.set) return false;
    sqlite3_bind_text(s.set, 1, key.data(), int(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s.set, 2, value);
    int rc = sqlite3_step(s.set);
    if (rc != SQLITE_DONE)
        logError("settings: cannot store {} = {} in {}: {}", key, value, s.where(), sqlite3_errmsg(s.db));
    sqlite3_reset(s.set);
    return rc == SQLITE_DONE;
}

std::vector<std::pair<std::string, int>> SettingsStore::list() const {
    Impl& s = *impl_;
    std::vector<std::pair<std::string, int>> out;
    if (!s.all) return out;
    int rc;
    while ((rc = sqlite3_step(s.all)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s.all, 0));
        int bytes = sqlite3_column_bytes(s.all, 0);
        out.emplace_back(std::string(text ? text : "", size_t(bytes)),
                         clampToInt(sqlite3_column_int64(s.all, 1)));
    }
    if (rc != SQLITE_DONE) logError("settings: cannot list {}: {}", s.where(), sqlite3_errmsg(s.db));
    sqlite3_reset(s.all);
    return out;
}

bool SettingsStore::reset() {
    Impl& s = *impl_;
    if (!s.clear) return false;
    int rc = sqlite3_step(s.clear);
    if (rc != SQLITE_DONE) logError("settings: cannot reset {}: {}", s.where(), sqlite3_errmsg(s.db));
    sqlite3_reset(s.clear);
    return rc == SQLITE_DONE;
}

bool SettingsStore::inMemory() const {
    return impl_->path.empty();
}

const std::string& SettingsStore::path() const {
    return impl_->path;
}

}  // namespace nr
