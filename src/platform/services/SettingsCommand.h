#pragma once
// `nightrescue settings list|get KEY|set KEY VALUE|reset`: the settings store from the command line.

#include <ostream>
#include <string>
#include <vector>

namespace nr {

/// Runs one settings command on the store in dataDir. args are the words after "settings".
/// Results go to out ("get": the number alone; "list": "KEY VALUE" lines sorted by key); errors go to
/// the console. "reset" deletes every key only when yes is true. Returns 0 on success, 1 when the store
/// cannot be used or a write fails, 2 for a usage error (unknown command, wrong arguments, a VALUE that
/// is not an integer, reset without yes).
int runSettingsCommand(const std::vector<std::string>& args, const std::string& dataDir, bool yes,
                       std::ostream& out);

}  // namespace nr
