#pragma once
// Analytics sink: named events appended as JSON lines to analytics.jsonl in the data directory.
// Sending never fails towards the caller; a sink that cannot be written is reported once and the
// events are still kept in memory, where tests and scenarios read them. Without a data directory they
// are kept in memory only, without a word: that run asked for no files.

#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Analytics {
  public:
    /// Appends to dataDir/analytics.jsonl; an empty dataDir keeps events in memory only.
    explicit Analytics(const std::string& dataDir);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    /// Records one event: a line {"time": "<UTC ISO-8601 with ms>", "event": "<name>"} in the file,
    /// and the name in memory.
    void send(std::string_view eventName) noexcept;

    /// The record keeps at least this many of the latest events, so a long run does not grow without end.
    static constexpr size_t kRecordEvents = 20000;

    /// The event names sent so far, in order (the latest kRecordEvents at least).
    const std::vector<std::string>& sent() const { return sent_; }
    /// How many times an event of exactly this name is in the record.
    int count(std::string_view eventName) const;
    /// Forgets the in-memory record (the file is left alone).
    void clearRecord() { sent_.clear(); }

    /// The file events go to; empty when in memory only.
    const std::string& path() const { return path_; }

  private:
    void writeLine(const std::string& line);
    void warnOnce(const std::string& why);

    std::string path_;
    int fd_ = -1;
    bool warned_ = false;
    std::vector<std::string> sent_;
};

}  // namespace nr
