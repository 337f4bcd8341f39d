#pragma once
// Reading the content folder: where it is, plain file names that cannot reach outside it, and the
// text and JSON readers every content file goes through (scenes, prefabs, recipes, models, clips).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nr {

/// The content folder of this run: the engine's content folder, else the one of the source tree.
std::filesystem::path contentDir();

/// True when `name` can name a file of the content folder (no folders, no dots leading, plain characters).
bool isSafeContentName(std::string_view name);

/// The largest content file read: far above any scene, and a bound on what a link to a device can cost.
inline constexpr uintmax_t kMaxContentFileBytes = 64u << 20;
/// The deepest nesting of lists and objects a content file may have: far above any real scene, and far
/// below what the recursive walks over a parsed document can survive.
inline constexpr size_t kMaxJsonNesting = 256;

/// Reads a whole file as bytes; false when it cannot be opened or read. Only a regular file (or a link
/// to one) of at most kMaxContentFileBytes is read: a folder, a FIFO or a device is refused without
/// waiting on it; `why`, when given, says which.
bool readTextFile(const std::string& path, std::string& out, std::string* why = nullptr);

/// The deepest nesting of lists and objects in JSON text (strings and comments skipped), counted only
/// up to `stopAt`.
size_t jsonNesting(std::string_view text, size_t stopAt = kMaxJsonNesting + 1);

/// Reads a JSON file (comments allowed). nullopt with `error` set when it is missing or malformed.
std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& error);

/// Reads content/FOLDER/NAME.json. NAME must be a plain file name (isSafeContentName), so a value in a
/// scene file can never reach outside the content folder.
std::optional<nlohmann::json> readContentJson(std::string_view folder, std::string_view name,
                                              std::string& error);

}  // namespace nr
