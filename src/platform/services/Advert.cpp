/*
 * Loads two web addresses from services.json and passes them to an opener on request. Addresses
 * are checked by isOpenable when loaded and again in openUrl, which also accepts addresses
 * straight from callers. One rejected at load stays empty, so asking for it later only logs a
 * warning.
 */
#include "platform/services/Advert.h"

#include "platform/services/Console.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace nr {

namespace {
constexpr const char* kRateKey = "rateUrl";
constexpr const char* kMoreGamesKey = "moreGamesUrl";

// Refused addresses come from outside; keep control bytes out of the console and its log file.
std::string printable(const std::string& s) {
    std::string out;
    // At most 200 bytes are shown, with "..." marking a cut. A newline comes out as \x0a.
    for (unsigned char c : s.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7f)
            out += char(c);
        else
            out += fmt::format("\\x{:02x}", c);
    }
    if (s.size() > 200) out += "...";
    return out;
}
}  // namespace

// The result of load is dropped: after a failure the object still works, with the affected
// addresses empty.
Advert::Advert(const std::string& contentDir) {
    load((std::filesystem::path(contentDir) / "services.json").string());
}

bool Advert::isOpenable(const std::string& url) {
    static constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    // Printable ASCII only: no shell is involved, but a blank, a newline or a NUL could still split or
    // cut the address on its way to the opener.
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return false;
    const char first = url[scheme.size()];
    return first != '/' && first != '?' && first != '#';
}

bool Advert::load(const std::string& file) {
    // Cleared before reading, so a failed reload does not leave old addresses in use.
    rateUrl_.clear();
    moreGamesUrl_.clear();
    source_ = file;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        logError("advert: cannot read {}: {}", file, std::strerror(errno));
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false, /*ignore_comments=*/true);
    if (doc.is_discarded() || !doc.is_object()) {
        logError("advert: {}: not a JSON object", file);
        return false;
    }
    // Errors from here on are collected, not fatal: a file with a good rateUrl and an unknown key
    // returns false, yet rateUrl_ is set.
    bool ok = true;
    for (const auto& [key, value] : doc.items()) {
        if (key != kRateKey && key != kMoreGamesKey) {
            logError("advert: {}: unknown key \"{}\"", file, key);
            ok = false;
        }
    }
    for (auto [key, target] : {std::pair{kRateKey, &rateUrl_}, std::pair{kMoreGamesKey, &moreGamesUrl_}}) {
        auto it = doc.find(key);
        if (it == doc.end() || !it->is_string()) {
            logError("advert: {}: \"{}\" is missing or not a text", file, key);
            ok = false;
            continue;
        }
        const std::string url = it->get<std::string>();
        if (!isOpenable(url)) {
            logError("advert: {}: \"{}\" is not an https:// address; it will not be opened: {}", file, key,
                     printable(url));
            ok = false;
            continue;
        }
        *target = url;
    }
    return ok;
}

bool Advert::openUrl(const std::string& url) {
    if (!isOpenable(url)) {
        logWarning("advert: refused to open \"{}\": only https:// addresses are opened", printable(url));
        return false;
    }
    // Without an opener the call counts as a success and is recorded, though nothing is opened.
    if (!opener_) {
        logInfo("advert: would open {}", url);
        lastOpened_ = url;
        return true;
    }
    bool opened = false;
    // An exception derived from std::exception becomes an ordinary failure. lastOpened_ keeps its
    // earlier value unless the opener reports success.
    try {
        opened = opener_(url);
    } catch (const std::exception& e) {
        logWarning("advert: opener failed for {}: {}", url, e.what());
        return false;
    }
    if (!opened) {
        logWarning("advert: could not open {}", url);
        return false;
    }
    lastOpened_ = url;
    return true;
}

void Advert::openConfigured(const std::string& url, const char* key) {
    if (url.empty()) {
        logWarning("advert: no \"{}\" address is configured{}", key,
                   source_.empty() ? std::string() : " in " + source_);
        return;
    }
    // The result is not passed on, so callers of the two page methods learn of a failure only from
    // the console.
    openUrl(url);
}

void Advert::openRatePage() {
    openConfigured(rateUrl_, kRateKey);
}

void Advert::openMoreGames() {
    openConfigured(moreGamesUrl_, kMoreGamesKey);
}

}  // namespace nr
