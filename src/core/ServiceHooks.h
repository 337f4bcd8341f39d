#pragma once
// The game's only ways to the analytics and advert services: every event goes through
// logLevelStarted, and the two store pages through RateUs and MoreApps.

#include <string_view>

namespace nr {

/// Sends the event "level_started_<level>_<levelNo>" with its console lines; never fails towards the caller.
void logLevelStarted(std::string_view level, std::string_view levelNo);
/// Convenience for callers with a level number: the number as decimal text.
void logLevelStarted(std::string_view level, int levelNo);
/// Opens the rate-this-game page, then logs "RateUs".
void RateUs();
/// Logs "MoreApps", then opens the more-games page.
void MoreApps();

}  // namespace nr
