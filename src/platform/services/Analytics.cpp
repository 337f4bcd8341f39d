#include "platform/services/Analytics.h"

#include "platform/services/Console.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace nr {

namespace {
std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
    return fmt::format("{}.{:03}Z", buf, ms);
}
}  // namespace

Analytics::Analytics(const std::string& dataDir) {
    if (!dataDir.empty()) path_ = (std::filesystem::path(dataDir) / "analytics.jsonl").string();
}

Analytics::~Analytics() {
    if (fd_ >= 0) ::close(fd_);
}

void Analytics::send(std::string_view eventName) noexcept {
    try {
        // As the console's record: the oldest go a quarter at a time.
        if (sent_.size() >= kRecordEvents + kRecordEvents / 4)
            sent_.erase(sent_.begin(), sent_.begin() + long(sent_.size() - kRecordEvents));
        sent_.emplace_back(eventName);
        // Without a data directory (the demo, benchmarks) memory is where events were asked to go.
        if (path_.empty()) return;
        nlohmann::ordered_json line = {{"time", utcNow()}, {"event", std::string(eventName)}};
        // Names are the game's own text; a stray invalid byte becomes U+FFFD instead of an exception.
        writeLine(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } catch (const std::exception& e) {
        warnOnce(e.what());
    } catch (...) {
        warnOnce("unknown error");
    }
}

void Analytics::writeLine(const std::string& line) {
    if (fd_ < 0) {
        // Opened on first use and reopened after a failure, so a sink that comes back is used again.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            warnOnce(std::strerror(errno));
            return;
        }
    }
    // One write per line: O_APPEND keeps lines of two processes from interleaving.
    ssize_t n = ::write(fd_, line.data(), line.size());
    if (n != ssize_t(line.size())) {
        warnOnce(n < 0 ? std::strerror(errno) : "short write");
        ::close(fd_);
        fd_ = -1;
    }
}

void Analytics::warnOnce(const std::string& why) {
    if (warned_) return;
    warned_ = true;
    try {
        logWarning("analytics: cannot write {} ({}); events are kept in memory only",
                   path_.empty() ? std::string("a file") : path_, why);
    } catch (...) {
        // Even the warning must not reach the caller.
    }
}

int Analytics::count(std::string_view eventName) const {
    return int(std::count(sent_.begin(), sent_.end(), eventName));
}

}  // namespace nr
