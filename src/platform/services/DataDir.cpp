/*
 * Picks one directory from the override, the XDG variable or the home directory, then makes sure
 * it exists. Working out the default creates nothing; the resolving step does that, and it returns
 * a path once a directory is found there. An empty string means failure at each step and is passed
 * up to the caller.
 */
#include "platform/services/DataDir.h"

#include "platform/services/Console.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace nr {

namespace fs = std::filesystem;

namespace {
std::string homeDir() {
    // An empty HOME counts as unset; joining onto it would give a relative path.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // Services and sandboxes sometimes run without HOME; the password database still knows.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}
}  // namespace

std::string defaultDataDir() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return (fs::path(xdg) / "nightrescue").lexically_normal().string();
    std::string home = homeDir();
    if (home.empty()) return {};
    return (fs::path(home) / ".local" / "share" / "nightrescue").lexically_normal().string();
}

std::string resolveDataDir(const std::string& override) {
    std::error_code ec;
    fs::path dir;
    if (!override.empty()) {
        // A relative override is resolved against the current directory now, so a later change of
        // that directory does not move the data.
        dir = fs::absolute(override, ec);
        if (ec) {
            logError("data dir: cannot use {}: {}", override, ec.message());
            return {};
        }
    } else {
        dir = defaultDataDir();
        if (dir.empty()) {
            logError("data dir: neither XDG_DATA_HOME nor a home directory is known; use --data-dir");
            return {};
        }
    }
    // Works on the text alone: "/data/x/../saves/" becomes "/data/saves/", and the step below
    // removes the last slash.
    dir = dir.lexically_normal();
    // lexically_normal keeps a trailing separator as an empty last element; drop it for clean joins.
    if (!dir.has_filename() && dir.has_parent_path() && dir != dir.root_path()) dir = dir.parent_path();

    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        logError("data dir: {} is not a directory, so nothing could be saved; name another with --data-dir",
                 dir.string());
        return {};
    }
    // A directory that already exists is no error but makes the call return false, so ec is judged
    // and not the result.
    fs::create_directories(dir, ec);
    if (ec) {
        logError("data dir: cannot create {} ({}), so nothing could be saved; name another with --data-dir",
                 dir.string(), ec.message());
        return {};
    }
    if (!fs::is_directory(dir, ec)) {
        logError("data dir: {} is not a directory, so nothing could be saved; name another with --data-dir",
                 dir.string());
        return {};
    }
    return dir.string();
}

}  // namespace nr
