#include "frontend/TouchLayout.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"

namespace nr {

namespace {

bool holdsControls(const SceneObject* block) {
    return block->getComponentInChildren<Joystick>(true) || block->getComponentInChildren<HoldButton>(true);
}

void mirror(UIRect& r) {
    const float minX = r.anchorMin.x;
    r.anchorMin.x = 1 - r.anchorMax.x;
    r.anchorMax.x = 1 - minX;
    r.pivot.x = 1 - r.pivot.x;
    r.anchoredPosition.x = -r.anchoredPosition.x;
}

}  // namespace

void TouchLayout::start() {
    Apply();
}

void TouchLayout::lateUpdate() {
    if (engine().input().controlOptionsRevision() != revision_) Apply();
}

void TouchLayout::onDestroy() {
    // Back as designed, in case the objects outlive this behaviour.
    applyTo(1, false);
}

void TouchLayout::Apply() {
    const Input& in = engine().input();
    revision_ = in.controlOptionsRevision();
    applyTo(in.controlOptions().touchScale, in.controlOptions().touchLeftHanded);
}

void TouchLayout::applyTo(float scale, bool mirrored) {
    if (!object()) return;
    const bool flip = mirrored != appliedMirror_;
    const float grow = appliedScale_ > 0 ? scale / appliedScale_ : 1;
    if (!flip && grow == 1) return;
    for (SceneObject* block : object()->children()) {
        if (!holdsControls(block)) continue;
        if (flip)
            for (UIRect* r : block->getComponentsInChildren<UIRect>(true)) mirror(*r);
        Vec3 s = block->localScale();
        block->setLocalScale({s.x * grow, s.y * grow, s.z});
    }
    appliedMirror_ = mirrored;
    appliedScale_ = scale;
}

}  // namespace nr

using nr::TouchLayout;

NR_REGISTER(TouchLayout, c) {
    c.op("Apply", &TouchLayout::Apply);
}
