#include "platform/services/SettingsCommand.h"

#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"

#include <charconv>
#include <filesystem>
#include <limits>

namespace nr {

namespace {
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage(const std::string& why) {
    logError("settings: {}; usage: nightrescue settings list | get KEY | set KEY VALUE | reset --yes", why);
    return kUsage;
}

// The whole text must be the number: "12abc", "1.5", " 7" and out-of-range values are refused.
bool parseValue(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}
}  // namespace

int runSettingsCommand(const std::vector<std::string>& args, const std::string& dataDir, bool yes,
                       std::ostream& out) {
    if (args.empty()) return usage("missing command");
    const std::string& command = args[0];
    size_t words = command == "list" || command == "reset" ? 1
                   : command == "get"                      ? 2
                   : command == "set"                      ? 3
                                                           : 0;
    if (words == 0) return usage(fmt::format("unknown command \"{}\"", command));
    if (args.size() != words)
        return usage(fmt::format("\"{}\" takes {} argument{}", command, words - 1, words == 2 ? "" : "s"));

    // Usage errors are settled before the store is touched, so a typo creates no files.
    int value = 0;
    if (command == "set" && !parseValue(args[2], value)) {
        logError("settings: VALUE must be an integer from {} to {}, not \"{}\"",
                 std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), args[2]);
        return kUsage;
    }
    if (dataDir.empty()) {
        logError("settings: no data directory");
        return kFailed;
    }
    if (command == "reset" && !yes) {
        logError("settings: reset deletes every key in {}; add --yes to do it",
                 (std::filesystem::path(dataDir) / "settings.db").string());
        return kUsage;
    }

    SettingsStore store(dataDir);
    // A store that fell back to memory would report zeros and forget writes: say so instead.
    if (store.inMemory()) {
        logError("settings: the store in {} cannot be used", dataDir);
        return kFailed;
    }
    if (command == "list") {
        for (const auto& [key, v] : store.list()) out << key << ' ' << v << '\n';
    } else if (command == "get") {
        out << store.getInt(args[1]) << '\n';
    } else if (command == "set") {
        if (!store.setInt(args[1], value)) return kFailed;
    } else {
        size_t n = store.list().size();
        if (!store.reset()) return kFailed;
        out << "deleted " << n << (n == 1 ? " key" : " keys") << '\n';
    }
    return kOk;
}

}  // namespace nr
