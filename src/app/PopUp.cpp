/*
 * Each enable shows the panel and copies text_to_show into the label, so a changed text appears at
 * the next enable.
 */
#include "app/PopUp.h"

#include "core/SceneRefs.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Text.h"

namespace nr {

void PopUp::onEnable() {
    setActiveRef(pop_up_panel, true, *this, "pop_up_panel");
    if (Text* label = required(pop_up_text, *this, "pop_up_text")) label->text = text_to_show;
}

}  // namespace nr

using nr::PopUp;

NR_REGISTER(PopUp, c) {
    c.field("pop_up_panel", &PopUp::pop_up_panel);
    c.field("text_to_show", &PopUp::text_to_show);
    c.field("pop_up_text", &PopUp::pop_up_text);
}
