/*
 * Starts one ping-pong scale tween and leaves the rest to the tween library, with no per-frame
 * code here.
 */
#include "fx/ScaleBtnEffect.h"

#include "platform/kits/Tween.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void ScaleBtnEffect::start() {
    Tween::scale(object(), targetScale, kSeconds).setEase(Ease::OutElastic).setLoopPingPong();
}

}  // namespace nr

using nr::ScaleBtnEffect;

NR_REGISTER(ScaleBtnEffect, c) {
    c.field("targetScale", &ScaleBtnEffect::targetScale);
}
