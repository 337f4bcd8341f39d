/*
 * Checks a settings command in full against the key table, then opens the store and carries it
 * out. The check and the run are separate functions, and the run calls the check first, so the
 * code after it can rely on the word count, a known key and a value in range. Results go to the
 * given stream and problems to the console, while the return code tells a wrong command from a
 * store that failed.
 */
#include "platform/services/SettingsCommand.h"

#include "platform/services/Console.h"
#include "platform/services/SettingsStore.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <numeric>

namespace nr {

namespace {
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage(const std::string& why) {
    logError("settings: {} (list | get KEY | set KEY VALUE | reset --yes)", why);
    return kUsage;
}

// The whole text must be the number: "12abc", "1.5", " 7" and out-of-range values are refused.
bool parseValue(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The end pointer must reach the end of the text, since from_chars stops without an error at
    // the first character that is not a digit.
    return ec == std::errc() && ptr == end && !text.empty();
}

// Levenshtein distance with a single row in place of the full table: row[j] holds the cost of
// turning the letters of a read so far into the first j letters of b. "Musc" against "music" gives
// 1, for the inserted i; the capital costs nothing.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), size_t(0));
    for (size_t i = 1; i <= a.size(); ++i) {
        // Keeps the upper-left cell, which the write to row[0] or row[j - 1] would otherwise have
        // destroyed.
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t up = row[j];
            bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
            // The three candidates are deleting a letter of a, inserting one of b, and replacing
            // or matching.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

// Three names come out as "a", "b" or "c"; a single name has no separator.
std::string quotedList(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + ("\"" + names[i] + "\"");
    return s;
}

std::string rangeText(const SettingsKey& k) {
    if (k.isSwitch()) return "0 or 1";
    std::string zero = k.orZero ? "0 or " : "";
    // The largest int stands for no upper limit, so it is not printed as a number.
    if (k.max == std::numeric_limits<int>::max())
        return fmt::format("{}a whole number from {} up", zero, k.min);
    return fmt::format("{}a whole number from {} to {}", zero, k.min, k.max);
}
}  // namespace

std::vector<std::string> nearestKeys(std::string_view name, std::span<const SettingsKey> keys, size_t count) {
    std::vector<std::pair<size_t, std::string>> scored;
    for (const SettingsKey& k : keys) scored.emplace_back(editDistance(name, k.name), std::string(k.name));
    // Stable, so names at equal distance keep the order of the key table.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (size_t i = 0; i < scored.size() && i < count; ++i) out.push_back(scored[i].second);
    return out;
}

int settingsUsageError(const std::vector<std::string>& args, bool yes, std::span<const SettingsKey> keys) {
    if (args.empty()) return usage("missing command");
    const std::string& command = args[0];
    // Counts the command word itself, and 0 marks an unknown command. The message below subtracts
    // one, so "set" is said to take 2 arguments.
    size_t words = command == "list" || command == "reset" ? 1
                   : command == "get"                      ? 2
                   : command == "set"                      ? 3
                                                           : 0;
    if (words == 0) return usage(fmt::format("unknown command \"{}\"", command));
    if (args.size() != words)
        return usage(fmt::format("\"{}\" takes {} argument{}", command, words - 1, words == 2 ? "" : "s"));
    if (command == "get" || command == "set") {
        auto it =
            std::find_if(keys.begin(), keys.end(), [&](const SettingsKey& k) { return k.name == args[1]; });
        if (it == keys.end()) {
            logError(
                "settings: \"{}\" is not a key of the game; did you mean {}? (\"nightrescue settings "
                "list\" shows them all)",
                args[1], quotedList(nearestKeys(args[1], keys)));
            return kUsage;
        }
        int value = 0;
        // The value is parsed before its range is tested, so allows() sees only a number that was
        // read whole.
        if (command == "set" && (!parseValue(args[2], value) || !it->allows(value))) {
            logError("settings: \"{}\" ({}) takes {}, not \"{}\"", it->name, it->meaning, rangeText(*it),
                     args[2]);
            return kUsage;
        }
    }
    if (command == "reset" && !yes) {
        logError("settings: reset deletes every key of the settings store; add --yes to do it");
        return kUsage;
    }
    return kOk;
}

int runSettingsCommand(const std::vector<std::string>& args, const std::string& dataDir, bool yes,
                       std::span<const SettingsKey> keys, std::ostream& out) {
    // Usage errors are settled before the store is touched, so a typo creates no files.
    if (int rc = settingsUsageError(args, yes, keys); rc != kOk) return rc;
    const std::string& command = args[0];
    int value = 0;
    // The check above has already accepted this text, so the result needs no second test.
    if (command == "set") parseValue(args[2], value);
    if (dataDir.empty()) {
        logError("settings: no data directory");
        return kFailed;
    }
    SettingsStore store(dataDir);
    // A store that fell back to memory would report zeros and forget writes: say so instead.
    if (store.inMemory()) {
        logError("settings: the store in {} cannot be used", dataDir);
        return kFailed;
    }
    if (command == "list") {
        bool ok = true;
        std::map<std::string, int> stored;
        // Copied into a map so that keys can be struck off as the table is printed.
        for (const auto& [k, v] : store.list(ok)) stored[k] = v;
        // Leaves before anything is printed, so a failed read gives no partial list.
        if (!ok) return kFailed;
        std::vector<const SettingsKey*> sorted;
        for (const SettingsKey& k : keys) sorted.push_back(&k);
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->name < b->name; });
        for (const SettingsKey* k : sorted) {
            auto it = stored.find(std::string(k->name));
            if (it == stored.end()) {
                out << k->name << ' ' << k->defaultValue << " (default)\n";
            } else {
                out << k->name << ' ' << it->second << '\n';
                // Whatever is still in the map after the loop is stored but absent from the table.
                stored.erase(it);
            }
        }
        for (const auto& [k, v] : stored) out << k << ' ' << v << " (not a key of the game)\n";
    } else if (command == "get") {
        // Tells a stored 0 from a key never written, as both leave value at 0.
        bool found = false;
        if (!store.readInt(args[1], value, &found)) return kFailed;
        // A key never written is what the game reads for it: its default.
        if (!found)
            for (const SettingsKey& k : keys)
                if (k.name == args[1]) value = k.defaultValue;
        out << value << '\n';
    } else if (command == "set") {
        // On failure the store may still hold the value in memory, but that ends with this
        // command, so it counts as failed.
        if (!store.setInt(args[1], value)) return kFailed;
    } else {
        // Counted before the reset, because afterwards there is nothing left to count.
        size_t n = store.list().size();
        if (!store.reset()) return kFailed;
        out << "deleted " << n << (n == 1 ? " key" : " keys") << '\n';
    }
    return kOk;
}

}  // namespace nr
