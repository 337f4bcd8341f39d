/*
 * Lends the plane's cockpit cameras to the scene's camera switcher and takes them back when the
 * plane goes. awake finds the components on its own object, start adds the cameras, and onDestroy
 * removes them and repairs the selection.
 */
#include "combat/PlayerManager.h"

#include "combat/PlayerController.h"
#include "platform/kits/CameraSwitcher.h"
#include "platform/kits/HudIndicator.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace nr {

void PlayerManager::awake() {
    Indicate = object()->getComponent<HudIndicator>();
    PlayerControl = object()->getComponent<PlayerController>();
}

void PlayerManager::start() {
    switcher_ = object()->scene()->findObjectOfType<CameraSwitcher>();
    if (!switcher_ || !Indicate) return;
    for (SceneObject* cam : Indicate->cockpitCameras)
        if (cam) switcher_->addCamera(cam);
}

void PlayerManager::onDestroy() {
    if (!switcher_ || switcher_->destroyed() || !Indicate) return;
    auto& cams = switcher_->cameras;
    // The shown camera is noted before the list shrinks, because the switcher's index may point at
    // another camera afterwards.
    const SceneObject* shown = switcher_->currentCamera();
    const auto& mine = Indicate->cockpitCameras;
    cams.erase(
        std::remove_if(cams.begin(), cams.end(),
                       [&](SceneObject* c) { return std::find(mine.begin(), mine.end(), c) != mine.end(); }),
        cams.end());
    // A camera of the plane was the view: the first one left takes over instead of a blank screen.
    if (std::find(mine.begin(), mine.end(), shown) != mine.end()) {
        switcher_->selectCamera(0);
    } else if (auto it = std::find(cams.begin(), cams.end(), shown); it != cams.end()) {
        // The view stays, but its place may have moved: with two cockpit cameras removed ahead of
        // it, a camera at index 3 is now at 1.
        switcher_->index = int(it - cams.begin());
    }
}

}  // namespace nr

using nr::PlayerManager;

NR_REGISTER(PlayerManager, c) {
    c.field("PlayerControl", &PlayerManager::PlayerControl);
    c.field("Indicate", &PlayerManager::Indicate);
}
