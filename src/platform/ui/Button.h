#pragma once
// A UI button. It is pressable while its object is active in the hierarchy, it is interactable and
// the component is enabled; a press reaches it only then. A click runs the onClick bindings of the
// scene file, then the listeners added in code. Controls that act while held use pressDown/releaseUp,
// which run the onPress and onRelease bindings.

#include "platform/scene/Component.h"
#include "platform/ui/Binding.h"
#include "platform/ui/PointerHandler.h"

#include <functional>
#include <vector>

namespace nr {

class Button : public Component, public PointerHandler {
  public:
    bool interactable = true;
    std::vector<Binding> onClick;
    std::vector<Binding> onPress;
    std::vector<Binding> onRelease;
    Color normalColor = Color::white();
    Color pressedColor = {0.78f, 0.78f, 0.78f, 1};
    Color disabledColor = {0.78f, 0.78f, 0.78f, 0.5f};

    /// Active in the hierarchy, interactable and enabled.
    bool pressable() const;
    /// On the screen: the button has a picture (an Image) or a size (a UIRect). One with neither is a
    /// helper whose bindings other behaviours run in code (CallOnEnable): nothing draws or presses it.
    bool onScreen() const;
    /// A button with neither picture nor size that still shows something below it (a label) is refused:
    /// it would be painted over its whole parent.
    std::string validate() const override;
    /// Runs onClick and the click listeners; nothing unless pressable.
    void click();
    /// Presses and holds: runs onPress and the press listeners; nothing unless pressable or already held.
    void pressDown();
    /// Lets go of a held press: runs onRelease and the release listeners (also when no longer pressable).
    void releaseUp();
    bool pressed() const { return pressed_; }

    /// A click listener added in code; it runs after the bindings of the scene file.
    void addListener(std::function<void()> fn) { clickListeners_.push_back(std::move(fn)); }
    void addPressListener(std::function<void()> fn) { pressListeners_.push_back(std::move(fn)); }
    void addReleaseListener(std::function<void()> fn) { releaseListeners_.push_back(std::move(fn)); }
    /// Drops the listeners added in code (the bindings stay).
    void removeAllListeners();

    /// The colour the window tints the button with now.
    Color currentColor() const;

    void onDisable() override;
    void onPointerDown() override;
    void onPointerUp(bool inside) override;

  protected:
    /// Hook for held controls: the press began (true) or ended (false).
    virtual void pressChanged(bool /*down*/) {}

  private:
    void run(const std::vector<Binding>& bindings, const char* list,
             const std::vector<std::function<void()>>& listeners);

    bool pressed_ = false;
    std::vector<std::function<void()>> clickListeners_;
    std::vector<std::function<void()>> pressListeners_;
    std::vector<std::function<void()>> releaseListeners_;
};

}  // namespace nr
