#pragma once
// `nightrescue settings list|get KEY|set KEY VALUE|reset`: the settings store from the command line.

#include "platform/services/SettingsKey.h"

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace nr {

/// Runs one settings command on the store in dataDir. args are the words after "settings"; keys is the
/// game's table of keys: "get" and "set" accept only these (an unknown key is refused naming the nearest
/// ones) and "set" only a value in the key's range. Results go to out ("get": the number alone; "list":
/// one "KEY VALUE" line per key of the table, sorted by key, with " (default)" after a value never
/// written, then any stored key the game does not use, marked); errors go to the console. "reset"
/// deletes every key only when yes is true. Returns 0 on success, 1 when the store cannot be read or
/// does not take a write, 2 for a usage error (unknown command or key, wrong arguments, a VALUE that is
/// not a whole number in range, reset without yes). A usage error touches no file.
int runSettingsCommand(const std::vector<std::string>& args, const std::string& dataDir, bool yes,
                       std::span<const SettingsKey> keys, std::ostream& out);

/// The usage check of runSettingsCommand alone, touching no file: 0 when args can run, else 2 after one
/// console error.
int settingsUsageError(const std::vector<std::string>& args, bool yes, std::span<const SettingsKey> keys);

/// Up to `count` names of `keys` nearest to `name` (by edit distance, ignoring case), nearest first.
std::vector<std::string> nearestKeys(std::string_view name, std::span<const SettingsKey> keys,
                                     size_t count = 3);

}  // namespace nr
