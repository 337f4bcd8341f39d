/*
 * Types a text field into a label through the shared typewriter, as a routine that can be started
 * by name.
 */
#include "story/textAnimation.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Text.h"
#include "story/Typewriter.h"

namespace nr {

Routine textAnimation::Chating() {
    Text* label = required(dailog, *this, "dailog");
    if (!label) return {};
    // Text and pace are passed by value, so changing the fields later leaves a running routine as
    // it was.
    return Typewriter::type(label, sentences, TypingSpeed);
}

}  // namespace nr

using nr::textAnimation;

NR_REGISTER(textAnimation, c) {
    c.field("dailog", &textAnimation::dailog);
    c.field("sentences", &textAnimation::sentences);
    c.field("TypingSpeed", &textAnimation::TypingSpeed);
    c.op("Chating", &textAnimation::Chating);
}
