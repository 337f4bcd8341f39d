/*
 * Plays the click through the source the scene assigns, when a binding calls the registered
 * operation.
 */
#include "fx/soundmanager.h"

#include "core/SceneRefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ClassBuilder.h"

namespace nr {

void soundmanager::btnclicksound() {
    AudioSource* s = required(_audiosource, *this, "_audiosource");
    // Without a source the click is dropped and the button's other bindings are unaffected.
    if (!s) return;
    s->clip = _btnsound;
    s->playOneShot(_btnsound);
}

}  // namespace nr

using nr::soundmanager;

NR_REGISTER(soundmanager, c) {
    c.field("_audiosource", &soundmanager::_audiosource);
    c.field("_btnsound", &soundmanager::_btnsound);
    c.op("btnclicksound", &soundmanager::btnclicksound);
}
