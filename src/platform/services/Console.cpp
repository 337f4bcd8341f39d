/*
 * Sends a line to the in-memory record, then to standard error if its level passes, then to the
 * log file if one is open. Trimming and clearing the record both add to a running count of dropped
 * lines, which lets an earlier mark still find its place. The log file's size is counted as it is
 * written, and reaching the limit renames the file and starts another.
 */
#include "platform/services/Console.h"

#include <algorithm>
#include <cstdio>

namespace nr {

namespace {
const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug: ";
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
    }
    return "";
}
}  // namespace

Console::Console() = default;
Console::~Console() {
    closeLogFile();
}

void Console::write(LogLevel level, std::string_view text) {
    // Dropping a quarter at a time keeps the cost of trimming the front low.
    if (lines_.size() >= kRecordLines + kRecordLines / 4) {
        // At 25000 lines this drops 5000, leaving 20000 before the new one is added.
        const size_t drop = lines_.size() - kRecordLines;
        lines_.erase(lines_.begin(), lines_.begin() + long(drop));
        dropped_ += drop;
    }
    lines_.push_back({level, std::string(text)});
    if (echo_ && level >= echoLevel_) {
        std::fprintf(stderr, "%s%.*s\n", prefix(level), int(text.size()), text.data());
    }
    if (file_) {
        int n = std::fprintf(file_, "%s%.*s\n", prefix(level), int(text.size()), text.data());
        std::fflush(file_);
        if (n > 0) fileBytes_ += n;
        // Checked after the write, so a line is not split between two files.
        if (fileBytes_ >= fileLimit_) rotateLogFile();
    }
}

bool Console::openLogFile(const std::string& path) {
    closeLogFile();
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) return false;
    filePath_ = path;
    std::fseek(file_, 0, SEEK_END);
    fileBytes_ = std::max(0L, std::ftell(file_));
    if (fileBytes_ >= fileLimit_) rotateLogFile();
    // Rotation may have failed to reopen the file, so the pointer is tested again.
    return file_ != nullptr;
}

void Console::rotateLogFile() {
    std::fclose(file_);
    // Another running copy of the game may have rotated it already; either way a fresh file follows.
    std::rename(filePath_.c_str(), (filePath_ + ".1").c_str());
    file_ = std::fopen(filePath_.c_str(), "a");
    fileBytes_ = 0;
}

void Console::closeLogFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    filePath_.clear();
    fileBytes_ = 0;
}

bool Console::contains(std::string_view text, size_t from) const {
    // With 5000 lines dropped, mark 5003 is index 3; a mark below 5000 starts at index 0.
    for (size_t i = from > dropped_ ? from - dropped_ : 0; i < lines_.size(); ++i)
        if (lines_[i].text == text) return true;
    return false;
}

Console& console() {
    static Console instance;
    return instance;
}

}  // namespace nr
