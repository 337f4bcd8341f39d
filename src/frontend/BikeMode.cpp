/*
 * Switches four pairs of buttons between two sets according to the stored "levels" count, once at
 * start and again whenever the registered operation is called; a second operation only writes the
 * bike family key.
 */
#include "frontend/BikeMode.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void BikeMode::start() {
    Robot_levelSelection();
}

void BikeMode::Robot_levelSelection() {
    // One flag drives both sets: a count of 29 shows set 2, 30 shows set 1. States are written,
    // not toggled, so a repeated call is harmless.
    const bool one = keys::read(keys::levels) >= kSetOneLevels;
    setActiveRef(BikeButton1, one, *this, "BikeButton1");
    setActiveRef(BikeButton2, !one, *this, "BikeButton2");
    setActiveRef(Back2, !one, *this, "Back2");
    setActiveRef(Back1, one, *this, "Back1");
    setActiveRef(Select1, one, *this, "Select1");
    setActiveRef(Select2, !one, *this, "Select2");
    setActiveRef(Back4, !one, *this, "Back4");
    setActiveRef(Back3, one, *this, "Back3");
}

void BikeMode::TempMode() {
    keys::write(keys::PreMode, kBikeFamily);
}

}  // namespace nr

using nr::BikeMode;

NR_REGISTER(BikeMode, c) {
    c.field("BikeButton1", &BikeMode::BikeButton1);
    c.field("BikeButton2", &BikeMode::BikeButton2);
    c.field("Back1", &BikeMode::Back1);
    c.field("Back2", &BikeMode::Back2);
    c.field("Select1", &BikeMode::Select1);
    c.field("Select2", &BikeMode::Select2);
    c.field("Back3", &BikeMode::Back3);
    c.field("Back4", &BikeMode::Back4);
    c.op("Robot_levelSelection", &BikeMode::Robot_levelSelection);
    c.op("TempMode", &BikeMode::TempMode);
}
