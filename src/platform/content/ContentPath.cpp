#include "platform/content/ContentPath.h"

#include "platform/Engine.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace nr {

std::filesystem::path contentDir() {
    if (Engine::exists() && !Engine::current().options().contentDir.empty())
        return Engine::current().options().contentDir;
    return NR_SOURCE_CONTENT_DIR;
}

bool isSafeContentName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name[0] == '.' || name[0] == ' ') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.' || c == ' ';
        if (!ok) return false;
    }
    return name.find("..") == std::string_view::npos;
}

bool readTextFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = std::move(ss).str();
    return !in.bad();
}

std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!readTextFile(file.string(), text)) {
        error = fmt::format("cannot open {}", file.string());
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        error = fmt::format("{}: {}", file.string(), e.what());
        return std::nullopt;
    }
}

std::optional<nlohmann::json> readContentJson(std::string_view folder, std::string_view name,
                                              std::string& error) {
    if (!isSafeContentName(name)) {
        error = fmt::format("'{}' is not a plain file name", name);
        return std::nullopt;
    }
    return readJsonFile(contentDir() / folder / (std::string(name) + ".json"), error);
}

}  // namespace nr
