/*
 * Locates the content folder and reads files through a chain of checks, each stage passing a
 * reason up when it refuses. readContentJson vets the name before it builds a path; readJsonFile
 * loads the text under a size limit and measures its nesting before the parser sees it.
 */
#include "platform/content/ContentPath.h"

#include "platform/Engine.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace nr {

std::filesystem::path contentDir() {
    // Without a running engine, or with its option left empty, the folder fixed at build time is
    // used.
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
    // Slashes have already failed above. Two dots in a row are refused anywhere, so "a.b" passes
    // and "a..b" does not.
    return name.find("..") == std::string_view::npos;
}

bool readTextFile(const std::string& path, std::string& out, std::string* why) {
    auto refuse = [&](std::string text) {
        if (why) *why = std::move(text);
        return false;
    };
    // Judged before opening: opening a FIFO would wait for a writer, and /dev/zero never ends.
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (ec) return refuse(ec.message());
    if (!std::filesystem::is_regular_file(st)) return refuse("not a regular file");
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return refuse(ec.message());
    if (size > kMaxContentFileBytes)
        return refuse(
            fmt::format("{} bytes, more than the {} a content file may have", size, kMaxContentFileBytes));
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse("cannot be opened");
    std::ostringstream ss;
    ss << in.rdbuf();
    // `out` is replaced before the stream is checked, so callers must go by the return value and
    // not by whether `out` holds text.
    out = std::move(ss).str();
    if (in.bad()) return refuse("cannot be read");
    return true;
}

size_t jsonNesting(std::string_view t, size_t stopAt) {
    size_t depth = 0, deepest = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            // Brackets inside a string do not count. The character after a backslash is skipped,
            // so an escaped quote does not end the string early.
            for (++i; i < t.size() && t[i] != '"'; ++i)
                if (t[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            while (i < t.size() && t[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            size_t end = t.find("*/", i + 2);
            // Lands on the closing slash, which the loop's ++i then passes; an unclosed comment
            // ends the scan.
            i = end == std::string_view::npos ? t.size() : end + 1;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // The default stopAt is one above the limit, so a long run of brackets is given up at
            // 257, just enough for the caller to see it is too deep.
            if (deepest >= stopAt) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket is ignored at depth 0, where the unsigned count would wrap;
            // reporting it is left to the parser.
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> readJsonFile(const std::filesystem::path& file, std::string& error) {
    std::string text, why;
    if (!readTextFile(file.string(), text, &why)) {
        error = fmt::format("cannot open {} ({})", file.string(), why);
        return std::nullopt;
    }
    // Has to come before parsing, so that a too deep document is never built.
    if (jsonNesting(text) > kMaxJsonNesting) {
        error =
            fmt::format("{}: lists and objects nest deeper than {} levels", file.string(), kMaxJsonNesting);
        return std::nullopt;
    }
    try {
        // The two flags turn on exceptions, which the catch below relies on, and the skipping of
        // comments.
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
