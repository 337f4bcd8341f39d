#pragma once
// The settings store: integers under text keys, kept in SQLite in the data directory.
// Every read asks the database and every write is its own durable transaction, so two processes
// on one store, or a crash right after a write, never lose or mix up a value.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nr {

class SettingsStore {
  public:
    /// Opens settings.db in dataDir, creating it when missing. A store that SQLite finds is not a
    /// database or is corrupt (or another program's database) is moved aside, never deleted, and a
    /// fresh one starts; exactly one of several launches doing this at once moves it. A store that
    /// cannot be opened or written for a passing reason (no permission, a read-only mount, a full disk,
    /// no free file descriptors) is left where it is and read as it is where it can be; when it cannot
    /// be read at all, or dataDir is empty, the store lives in memory for this run. Each is logged.
    explicit SettingsStore(const std::string& dataDir);
    /// A store in memory only, for tests.
    static SettingsStore openInMemory();

    ~SettingsStore();
    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The value under key; 0 when the key is missing or the read fails.
    int getInt(const std::string& key) const;
    /// The value under key into value (0 when missing); false when the read failed. `found`, when
    /// given, tells whether the key holds a value.
    bool readInt(const std::string& key, int& value, bool* found = nullptr) const;
    /// The value under key; `fallback` when the key is missing or the read fails.
    int getInt(const std::string& key, int fallback) const;
    /// Stores value under key and commits it to disk before returning. False (and logged once per run
    /// of failures) when the file did not take it; the value is then still read back for this run.
    bool setInt(const std::string& key, int value);
    /// Every key with its value, sorted by key (byte order).
    std::vector<std::pair<std::string, int>> list() const;
    /// The same; ok is false when the listing failed.
    std::vector<std::pair<std::string, int>> list(bool& ok) const;
    /// Deletes every key in one transaction. False (and logged) on failure.
    bool reset();

    /// True when the store is not backed by a file (openInMemory, or the fallback after a failure).
    bool inMemory() const;
    /// True when writes reach the store (false for a read-only file or mount, or a disk that was full).
    bool writable() const;
    /// The database file, empty when in memory.
    const std::string& path() const;

  private:
    struct Impl;
    SettingsStore();
    std::unique_ptr<Impl> impl_;
};

}  // namespace nr
