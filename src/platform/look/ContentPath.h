#pragma once
// Where presentation content (sound recipes, clip files, models) is read from.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nr {

/// The content folder of this run: the engine's content folder, else the one of the source tree.
std::filesystem::path contentDir();

/// Reads a JSON file (comments allowed). nullopt with `error` set when it is missing or malformed.
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& error);

/// Reads content/FOLDER/NAME.json. NAME must be a plain file name (isSafeContentName), so a value in a
/// scene file can never reach outside the content folder.
std::optional<nlohmann::json> readContentJson(std::string_view folder, std::string_view name,
                                              std::string& error);

}  // namespace nr
