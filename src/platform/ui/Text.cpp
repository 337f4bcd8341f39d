/*
 * Registers the text label's data members as named fields; nothing is drawn or measured here.
 */
#include "platform/ui/Text.h"
#include "platform/scene/ClassBuilder.h"

using nr::Text;
NR_REGISTER(Text, c) {
    c.field("text", &Text::text);
    c.field("font", &Text::font);
    c.field("fontSize", &Text::fontSize);
    c.field("color", &Text::color);
    c.field("alignment", &Text::alignment);
    c.field("bold", &Text::bold);
}
