/*
 * Forwards level starts to analytics and the two page requests to the advert service, with console
 * lines around them.
 */
#include "core/ServiceHooks.h"

#include "platform/Engine.h"
#include "platform/services/Advert.h"
#include "platform/services/Analytics.h"
#include "platform/services/Console.h"

#include <exception>
#include <string>

namespace nr {

void logLevelStarted(std::string_view level, std::string_view levelNo) {
    try {
        logInfo("level  {}", level);
        // Level "Story" with number "3" is sent as level_started_Story_3. If sending throws, the
        // two console lines after it are skipped and the handler below reports the error.
        Engine::current().analytics().send(fmt::format("level_started_{}_{}", level, levelNo));
        logInfo("Analytics: level_started{}_{}", level, levelNo);
        logInfo("Analytics: logLevelStarted:{}:{}", level, levelNo);
    } catch (const std::exception& e) {
        // Analytics must never stop a button from doing its job.
        try {
            // Logging may throw too, so it has its own catch-all and such a failure ends silently.
            logInfo("Analytics: Error in Analytics: {}", e.what());
        } catch (...) {
        }
    }
}

void logLevelStarted(std::string_view level, int levelNo) {
    logLevelStarted(level, std::to_string(levelNo));
}

void RateUs() {
    Engine::current().advert().openRatePage();
    logInfo("RateUs");
}

void MoreApps() {
    logInfo("MoreApps");
    Engine::current().advert().openMoreGames();
}

}  // namespace nr
