#pragma once
// Game controllers as an input source, through the same named axes and buttons as the keyboard and
// the on-screen controls: the left stick and the d-pad walk and steer, the right stick looks around,
// the right trigger accelerates ("Forward", "Gas"), the left trigger brakes, and the face and shoulder
// buttons do what the on-screen buttons do (fire, switch weapon, camera, pause).
// All pads plugged in feed one source; the one pushed furthest wins, as with any two sources.

#include "platform/Input.h"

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
    /// Stick travel that reads as 0; the rest is stretched back to 0..1.
    static constexpr float kDeadZone = 0.2f;
    /// "Mouse X"/"Mouse Y" per second at full right stick (a mouse gives 0.1 per pixel).
    static constexpr float kLookPerSecond = 40;

    /// What a button does: feeds a named button, or holds a key.
    struct ButtonBinding {
        PadButton button;
        std::string_view axis;  // empty: none
        std::string_view key;   // empty: none
    };
    static const std::vector<ButtonBinding>& buttonBindings();
    /// A stick or trigger value after the dead zone: 0 inside it, then rising linearly to ±1.
    static float shaped(float raw);

    /// Feeds `input` through a source of its own, removed again with this object.
    explicit GamepadInput(Input& input);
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
    /// Once before each frame of `dt` real seconds: writes the source from what the pads hold.
    void feed(float dt);

  private:
    struct Pad {
        int id = -1;
        std::array<float, size_t(PadAxis::Count)> axes{};
        std::array<bool, size_t(PadButton::Count)> buttons{};
    };
    Pad& pad(int id);

    Input& input_;
    Input::SourceId source_;
    std::vector<Pad> pads_;
};

}  // namespace nr
