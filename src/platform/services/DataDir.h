#pragma once
// Where the game keeps what outlives a run: the settings store, the analytics log, the console log.

#include <string>

namespace nr {

/// The default data directory, not created: $XDG_DATA_HOME/nightrescue (when set and absolute),
/// else ~/.local/share/nightrescue. Empty when neither can be determined.
std::string defaultDataDir();

/// The data directory to use: `override` when not empty (made absolute), else defaultDataDir().
/// Creates it with its parents. On failure logs one console error naming the path and the reason
/// and returns an empty string.
std::string resolveDataDir(const std::string& override);

}  // namespace nr
