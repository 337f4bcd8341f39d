#pragma once
// Diagnostic console: every line goes to standard error, to a log file in the data directory
// (once one is opened) and to an in-memory record that tests and scenarios read.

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

    /// Every line written since the start or the last clearRecord, oldest first.
    const std::vector<ConsoleLine>& lines() const { return lines_; }
    /// True when a line equal to text was written at or after record index `from`.
    bool contains(std::string_view text, size_t from = 0) const;
    /// Forgets the recorded lines (the log file keeps them).
    void clearRecord() { lines_.clear(); }

  private:
    std::vector<ConsoleLine> lines_;
    std::FILE* file_ = nullptr;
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
