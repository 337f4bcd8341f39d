#pragma once
// Reading the content folder: where it is, plain file names that cannot reach outside it, and the
// text and JSON readers every content file goes through (scenes, prefabs, recipes, models, clips).

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nr {

/// The content folder of this run: the engine's content folder, else the one of the source tree.
std::filesystem::path contentDir();

/// True when `name` can name a file of the content folder (no folders, no dots leading, plain characters).
bool isSafeContentName(std::string_view name);

/// Reads a whole file as bytes; false when it cannot be opened or read.
bool readTextFile(const std::string& path, std::string& out);

/// Reads a JSON file (comments allowed). nullopt with `error` set when it is missing or malformed.
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& error);

/// Reads content/FOLDER/NAME.json. NAME must be a plain file name (isSafeContentName), so a value in a
/// scene file can never reach outside the content folder.
std::optional<nlohmann::json> readContentJson(std::string_view folder, std::string_view name,
                                              std::string& error);

}  // namespace nr
