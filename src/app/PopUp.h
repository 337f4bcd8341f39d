#pragma once
// Opens a message panel with its text each time its own object is switched on.

#include "platform/scene/Component.h"

#include <string>

namespace nr {

class Text;

class PopUp : public Behaviour {
  public:
    SceneObject* pop_up_panel = nullptr;
    std::string text_to_show;
    Text* pop_up_text = nullptr;

    void onEnable() override;
};

}  // namespace nr
