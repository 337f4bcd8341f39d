/*
 * On each opening, puts the picture set of the family stored under PreMode on the sub-mode
 * buttons, then unlocks the late button if progress allows. A press writes the sub-mode to the
 * store, while LoadScene separately asks for the play scene and falls back to a notice that a
 * delayed call hides again. The registration at the end ties field and operation names to the
 * members.
 */
#include "frontend/ModeSelection.h"

#include "core/GameKeys.h"
#include "core/SceneRefs.h"
#include "frontend/ModeProgress.h"
#include "platform/Engine.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Console.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace nr {

void ModeSelection::onEnable() {
    dress();
    if (progressComplete()) Unlocked();
}

void ModeSelection::dress() {
    const std::vector<std::string>* set = nullptr;
    const char* field = "";
    switch (keys::read(keys::PreMode)) {
        case 1:
            set = &ambulanceModes, field = "ambulanceModes";
            break;
        case 2:
            set = &bikeModes, field = "bikeModes";
            break;
        case 3:
            set = &firemode, field = "firemode";
            break;
        default:
            // Another stored family leaves the buttons' pictures alone, and the loop below can
            // count on a set.
            return;
    }
    for (size_t i = 0; i < sourceModes.size(); ++i) {
        // With 4 buttons and 3 pictures, buttons 0 to 2 are dressed; index 3 logs once and ends
        // the loop.
        if (i >= set->size()) {
            logError("{}: {} has {} pictures for {} buttons; the rest keep theirs", describe(*this), field,
                     set->size(), sourceModes.size());
            return;
        }
        if (Image* img = sourceModes[i])
            img->sprite = (*set)[i];
        else
            reportMissing(*this, "sourceModes", int(i));
    }
}

void ModeSelection::Unlocked() {
    unlockModeButton(mode4, *this, "mode4");
}

void ModeSelection::update() {
    if (!isLoad) return;
    if (Slider* s = required(slider, *this, "slider")) s->setValue(s->value() + kCreep);
}

void ModeSelection::SelectMode(int n) {
    keys::write(keys::Mode, n);
}

void ModeSelection::LoadScene() {
    // A successful load ends here, and so does a failed one whose notice is not alive.
    if (Engine::current().scenes().loadScene("GamePlay") || !alive(unavailableNotice)) return;
    unavailableNotice->setActive(true);
    invoke("hideUnavailable", kNoticeSeconds);
}

void ModeSelection::hideUnavailable() {
    if (alive(unavailableNotice)) unavailableNotice->setActive(false);
}

}  // namespace nr

using nr::ModeSelection;

NR_REGISTER(ModeSelection, c) {
    c.field("mode4", &ModeSelection::mode4);
    c.field("loadingPanel", &ModeSelection::loadingPanel);
    c.field("slider", &ModeSelection::slider);
    c.field("isLoad", &ModeSelection::isLoad);
    c.field("sourceModes", &ModeSelection::sourceModes);
    c.field("ambulanceModes", &ModeSelection::ambulanceModes);
    c.field("bikeModes", &ModeSelection::bikeModes);
    c.field("firemode", &ModeSelection::firemode);
    c.op("Unlocked", &ModeSelection::Unlocked);
    c.op("SelectMode", &ModeSelection::SelectMode);
    c.op("LoadScene", &ModeSelection::LoadScene);
    c.op("ModeBack", &ModeSelection::ModeBack);
    c.field("unavailableNotice", &ModeSelection::unavailableNotice);
    c.op("hideUnavailable", &ModeSelection::hideUnavailable);
}
