#pragma once
// Diagnostic console: every line goes to standard error, to a log file in the data directory
// (once one is opened) and to an in-memory record that tests and scenarios read. Both the record and
// the file are bounded, so a long run does not grow without end: the record keeps the latest lines,
// and the file is renamed to "<name>.1" (replacing the one before) when it reaches its size limit.

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

enum class LogLevel { Debug, Info, Warning, Error };

struct ConsoleLine {
    LogLevel level;
    std::string text;
};

class Console {
  public:
    /// The record keeps at least this many of the latest lines.
    static constexpr size_t kRecordLines = 20000;
    /// console.log moves to console.log.1 when it grows past this.
    static constexpr long kLogFileBytes = 4 << 20;

    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    /// Writes one line at the given level.
    void write(LogLevel level, std::string_view text);

    /// Appends every following line to this file (created if missing). Returns false if it cannot open.
    bool openLogFile(const std::string& path);
    void closeLogFile();

    /// Lines below this level are kept in the record but not printed to standard error.
    void setEchoLevel(LogLevel level) { echoLevel_ = level; }
    LogLevel echoLevel() const { return echoLevel_; }
    /// Turns the standard-error echo off entirely (benchmarks).
    void setEcho(bool on) { echo_ = on; }

    /// The recorded lines, oldest first: every line since the start or the last clearRecord, less the
    /// oldest ones once there are more than kRecordLines.
    const std::vector<ConsoleLine>& lines() const { return lines_; }
    /// A mark of the lines written so far, for contains(); unlike an index into lines() it stays valid
    /// when the record drops old lines.
    size_t mark() const { return dropped_ + lines_.size(); }
    /// True when a line equal to text was written at or after `from` (a mark(), or 0 for all) and is
    /// still recorded.
    bool contains(std::string_view text, size_t from = 0) const;
    /// Forgets the recorded lines (the log file keeps them).
    void clearRecord() {
        dropped_ += lines_.size();
        lines_.clear();
    }
    /// Sets the log file's size limit (kLogFileBytes unless a test changes it).
    void setLogFileLimit(long bytes) { fileLimit_ = bytes; }

  private:
    void rotateLogFile();

    std::vector<ConsoleLine> lines_;
    size_t dropped_ = 0;  // lines dropped from the front of the record since the start
    std::FILE* file_ = nullptr;
    std::string filePath_;
    long fileBytes_ = 0;
    long fileLimit_ = kLogFileBytes;
    LogLevel echoLevel_ = LogLevel::Info;
    bool echo_ = true;
};

/// The process's console. Always available, also before an engine exists.
Console& console();

template <class... A>
void logDebug(fmt::format_string<A...> f, A&&... a) {
    console().write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void logInfo(fmt::format_string<A...> f, A&&... a) {
    console().write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void logWarning(fmt::format_string<A...> f, A&&... a) {
    console().write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void logError(fmt::format_string<A...> f, A&&... a) {
    console().write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}

}  // namespace nr
