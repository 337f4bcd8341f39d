#pragma once
// Game controllers as an input source, through the same named axes and buttons as the keyboard and
// the on-screen controls: the left stick and the d-pad walk and steer, the right stick looks around,
// the right trigger accelerates ("Forward", "Gas"), the left trigger brakes, and the face and shoulder
// buttons do what the on-screen buttons do (fire, switch weapon, camera, pause).
// All pads plugged in feed one source; the one pushed furthest wins, as with any two sources.
//
// With a navigator, the pad also reaches the on-screen buttons while navigation is live (menus, panels):
// the d-pad and left stick move the focus (a flick moves once, held it repeats), A presses the focused
// button, B backs, and meanwhile they stop steering and firing. Start and Back back out of a panel, or
// press the pause button while driving; when there is nothing to press they are the Escape key as always.

#include "platform/input/Input.h"
#include "platform/ui/UiNavigator.h"

#include <array>
#include <string_view>
#include <vector>

namespace nr {

/// Axes and buttons in the order of SDL's game controller API.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

class GamepadInput {
  public:
    /// Trigger travel that reads as 0; the rest is stretched back to 0..1. The sticks' dead zone is the
    /// player's (Input's control options, 0.2 unless set).
    static constexpr float kDeadZone = 0.2f;
    /// "Mouse X"/"Mouse Y" per second at full right stick (a mouse gives 0.1 per pixel).
    static constexpr float kLookPerSecond = 40;
    /// Left stick travel that moves the focus, and below which it is let go again.
    static constexpr float kFlick = 0.5f, kFlickRelease = 0.3f;
    /// A direction held moves the focus again after this long, then at this period (seconds).
    static constexpr float kRepeatDelay = 0.4f, kRepeatPeriod = 0.12f;

    /// What a button does: feeds a named button, or holds a key.
    struct ButtonBinding {
        PadButton button;
        std::string_view axis;  // empty: none
        std::string_view key;   // empty: none
    };
    static const std::vector<ButtonBinding>& buttonBindings();
    /// A stick or trigger value after the dead zone: 0 inside it, then rising linearly to ±1.
    static float shaped(float raw, float deadZone = kDeadZone);
    /// The steering stick's answer to a shaped value: Input::steered.
    static float steered(float shapedValue, float sensitivity) {
        return Input::steered(shapedValue, sensitivity);
    }

    /// Feeds `input` through a source of its own, removed again with this object; `navigator`, when
    /// given, is refreshed by the caller before each feed and outlives this object.
    explicit GamepadInput(Input& input, UiNavigator* navigator = nullptr);
    ~GamepadInput();
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;

    /// Raw value of pad `pad`'s axis: sticks -1..1 (y down, as SDL reports), triggers 0..1.
    void axis(int pad, PadAxis a, float value);
    /// Pad `pad`'s button went down or up.
    void button(int pad, PadButton b, bool down);
    /// A pad was unplugged: what it held is let go.
    void removePad(int pad);
    /// Forgets what every pad holds (the window lost focus).
    void releaseAll();
    /// Once before each frame of `dt` real seconds: writes the source from what the pads hold, and hands
    /// the presses since the last feed to the navigator.
    void feed(float dt);

  private:
    using Buttons = std::array<bool, size_t(PadButton::Count)>;
    struct Pad {
        int id = -1;
        std::array<float, size_t(PadAxis::Count)> axes{};
        Buttons buttons{};
        Buttons fed{};       // held at the last feed
        Buttons wentDown{};  // since the last feed, so that a tap between two frames counts
        Buttons wentUp{};
        Buttons taken{};       // this press went to the navigator: it feeds nothing until let go
        bool escapeB = false;  // B found nothing to back out of: it holds Escape until let go
    };
    Pad& pad(int id);
    void navigate(float dt, bool live);
    /// What `b` did since the last feed, in order; true when it moved the focus.
    bool buttonEvents(Pad& p, PadButton b, bool live);
    bool buttonEvent(Pad& p, PadButton b, bool down, bool live);
    bool heldDirection(UiNavigator::Direction& d) const;

    Input& input_;
    Input::SourceId source_;
    UiNavigator* navigator_;
    std::vector<Pad> pads_;
    bool letGo_ = false;    // a held confirm went away with its pad: no click
    int heldDir_ = -1;      // direction held at the last feed, -1 none
    bool blocked_ = false;  // held since before navigation went live: ignored until let go
    float repeatIn_ = 0;
};

}  // namespace nr
