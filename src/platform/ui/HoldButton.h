#pragma once
// A button that, while held, feeds a named button or axis through Input with a value (pedals, fire,
// fly up and down), so behaviours read it as they read the keyboard. Its press and release bindings
// run as on any button.

#include "platform/input/Input.h"
#include "platform/ui/Button.h"

#include <string>

namespace nr {

class HoldButton : public Button {
  public:
    std::string axis = "Fire1";
    float value = 1;

    void onDestroy() override;

  protected:
    void pressChanged(bool down) override;

  private:
    Input::SourceId source_ = -1;
};

}  // namespace nr
