/*
 * Reads the stored level on enable, maps it to a list entry through the profile, and shows that
 * entry.
 */
#include "mission/BikeLevelProps.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "platform/services/Console.h"

namespace nr {

void BikeLevelProps::onEnable() {
    currentLevel = keys::read(keys::BikeCurrentLevel);
    int entry = profile_.entryFor(currentLevel);
    // A negative entry is an answer, not a bad index, so it leaves before the clamping: civilians
    // at level 5 give -1.
    if (entry < 0) {
        logDebug("{}: level {} has no {} entry", describe(*this), currentLevel, profile_.listField);
        return;
    }
    std::vector<SceneObject*>& list = props();
    int i = clampStoredIndex(entry, int(list.size()), *this, profile_.listField, "\"BikeCurrentLevel\"");
    if (i >= 0) setActiveAt(list, i, true, *this, profile_.listField);
}

}  // namespace nr
