/*
 * Chooses the level index at start and uses it later to show the carried prop. PickAnimals relies
 * on start having run; before that currentLevel is still 0.
 */
#include "mission/RescueProps.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"

namespace nr {

int RescueProps::familyLevel(std::string_view& source) {
    if (keys::read(keys::PreMode) != 1) {
        source = "\"BikeCurrentLevel\"";
        return keys::read(keys::BikeCurrentLevel);
    }
    switch (keys::read(keys::Mode)) {
        case 1:
            source = "\"Clevels\"";
            return keys::read(keys::Clevels);
        case 2:
            source = "\"Clevels2\"";
            return keys::read(keys::Clevels2);
        case 3:
            source = "\"Clevels3\"";
            return keys::read(keys::Clevels3);
        // An unknown mode falls back to level 0 and names "Mode" as the source, since that key
        // held the unusable value.
        default:
            source = "\"Mode\"";
            return 0;
    }
}

void RescueProps::start() {
    if (profile_.source == RescueLevelSource::StoryLevel) {
        levelKey_ = "\"Clevels\"";
        currentLevel = keys::read(keys::Clevels);
    } else {
        currentLevel = familyLevel(levelKey_);
    }
}

void RescueProps::PickAnimals() {
    setActiveRef(stretcher, true, *this, "stretcher");
    // The stretcher is already shown by now, so a story level of 10 or more gets the stretcher
    // alone.
    if (profile_.storyLevelsOnly && currentLevel > kLastStoryLevel) return;
    int i =
        clampStoredIndex(currentLevel, int(animalPickByRobot.size()), *this, "animalPickByRobot", levelKey_);
    if (i >= 0) setActiveAt(animalPickByRobot, i, true, *this, "animalPickByRobot");
}

}  // namespace nr
