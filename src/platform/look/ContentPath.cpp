/*
 * Locates the content folder and parses JSON files from it, handing failures back as text in
 * `error`. readContentJson checks the name, builds the path under contentDir() and leaves opening
 * and parsing to readJsonFile.
 */
#include "platform/look/ContentPath.h"

#include "platform/Engine.h"
#include "platform/SceneFile.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

namespace nr {

std::filesystem::path contentDir() {
    // The engine is asked only when one exists, so content can also be read without an engine
    // running.
    if (Engine::exists() && !Engine::current().options().contentDir.empty())
        return Engine::current().options().contentDir;
    return NR_SOURCE_CONTENT_DIR;
}

std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("cannot open {}", file.string());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        // The last two arguments make bad syntax throw, which the catch below turns into `error`,
        // and skip comments.
        return nlohmann::json::parse(text.str(), nullptr, true, true);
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
