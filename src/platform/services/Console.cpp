#include "platform/services/Console.h"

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
    lines_.push_back({level, std::string(text)});
    if (echo_ && level >= echoLevel_) {
        std::fprintf(stderr, "%s%.*s\n", prefix(level), int(text.size()), text.data());
    }
    if (file_) {
        std::fprintf(file_, "%s%.*s\n", prefix(level), int(text.size()), text.data());
        std::fflush(file_);
    }
}

bool Console::openLogFile(const std::string& path) {
    closeLogFile();
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

void Console::closeLogFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool Console::contains(std::string_view text, size_t from) const {
    for (size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].text == text) return true;
    return false;
}

Console& console() {
    static Console instance;
    return instance;
}

}  // namespace nr
