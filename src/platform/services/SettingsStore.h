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
    /// Opens settings.db in dataDir, creating it when missing. A store that cannot be opened or fails
    /// its integrity check is moved aside (never deleted) and a fresh one starts; when even that fails,
    /// or dataDir is empty, the store lives in memory for this run. Each of these is logged.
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
    /// Stores value under key and commits it to disk before returning. False (and logged) on failure.
    bool setInt(const std::string& key, int value);
    /// Every key with its value, sorted by key (byte order).
    std::vector<std::pair<std::string, int>> list() const;
    /// Deletes every key in one transaction. False (and logged) on failure.
    bool reset();

    /// True when the store is not backed by a file (openInMemory, or the fallback after a failure).
    bool inMemory() const;
    /// The database file, empty when in memory.
    const std::string& path() const;

  private:
    struct Impl;
    SettingsStore();
    std::unique_ptr<Impl> impl_;
};

}  // namespace nr
