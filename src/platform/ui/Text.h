#pragma once
// A UI text label.

#include "platform/scene/Component.h"
#include "platform/ui/TextAnchor.h"

#include <string>

namespace nr {

class Text : public Component {
  public:
    std::string text;
    std::string font;  // empty: the default font
    int fontSize = 14;
    Color color = {0.196f, 0.196f, 0.196f, 1};
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
};

}  // namespace nr
