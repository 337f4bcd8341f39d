#pragma once
// The animation controller: plays the states of its controller (see AnimatorController.h), moves between
// them on its parameters (triggers, integers, booleans, floats) and exit times, and samples the state's
// clip onto the animated object and its children. Clip events call named operations on the components
// of the animated object, each once per pass through the clip, also when a long frame skips past them.

#include "platform/anim/AnimBindings.h"
#include "platform/anim/AnimatorController.h"
#include "platform/scene/Component.h"
#include "platform/scene/EnumField.h"

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

/// "normal": scaled game time (stands still while paused); "unscaled": runs on during a pause.
enum class AnimatorUpdateMode : uint8_t { Normal, Unscaled };
inline constexpr std::string_view kAnimatorUpdateModeNames[] = {"normal", "unscaled"};
template <>
struct FieldTraits<AnimatorUpdateMode> : EnumFieldTraits<AnimatorUpdateMode, kAnimatorUpdateModeNames, 2> {};

class Animator : public Component {
  public:
    AnimatorController controller;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    /// A property that the playing state does not animate goes back to its rest value.
    bool writeDefaults = true;
    /// Without it, re-activating the object starts over: default state, initial parameter values.
    bool keepStateOnDisable = false;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

    /// Switches to a state at once; nothing happens when it is already the current state.
    void play(std::string_view state);
    /// Switches to a state at once, at a normalised time (0 restarts it).
    void play(std::string_view state, float normalizedTime);
    /// Blends from the current state into another over `seconds`.
    void crossFade(std::string_view state, float seconds);
    /// Sets a trigger: it stays set until a transition that tests it fires, or resetTrigger().
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    /// Parameter setters; a name the controller does not declare warns once and does nothing.
    void setInteger(std::string_view name, int value);
    void setBool(std::string_view name, bool value);
    void setFloat(std::string_view name, float value);
    /// Parameter getters; 0 or false for a name the controller does not declare.
    int getInteger(std::string_view name) const;
    /// A bool's value, or whether a trigger is set.
    bool getBool(std::string_view name) const;
    float getFloat(std::string_view name) const;
    /// True when the controller declares the parameter.
    bool hasParameter(std::string_view name) const;

    /// Name of the state playing (the destination while a transition blends); empty before any state.
    const std::string& currentState() const;
    /// True while a transition blends the previous state out.
    bool isInTransition() const { return blending_; }
    /// Time in the current state over its clip's length (grows past 1 while a state loops).
    float normalizedTime() const;
    /// Advances by `dt` seconds of animation time now (update() does this every frame).
    void advance(float dt);
    /// Reads the controller again (after code changed it) and starts from the default state.
    void rebuild();

    // Named operations for button bindings and clip events ("Play", "SetTrigger", ...). The setters take
    // "name=value" text, so one text argument can carry both: "SetInteger" with "state=1".
    void opPlay(std::string state) { play(state); }
    void opCrossFade(std::string state) { crossFade(state, 0.25f); }
    void opSetTrigger(std::string name) { setTrigger(name); }
    void opResetTrigger(std::string name) { resetTrigger(name); }
    void opSetParameter(std::string nameValue) { setParamFromText(nameValue); }

  private:
    struct Playing {
        int state = -1;
        double time = 0;
        bool fresh = true;  // events at the very start are still due
    };

    bool ready();
    std::vector<const AnimClip*> clipList() const;
    void enterDefault();
    void startState(int state, float blend);
    float stateLength(int state) const;
    bool stateLoops(int state) const;
    void advancePlaying(Playing& p, float dt, bool collectEvents);
    bool tryTransitions(double prevNormalized);
    bool conditionsHold(const AnimatorTransition& t) const;
    void applyPose();
    void fireEvents();
    int param(std::string_view name, const char* what) const;
    void setParam(std::string_view name, const char* what, float v);
    void setParamFromText(const std::string& text);

    AnimBindings bindings_;
    std::array<size_t, 4> shape_{};  // sizes of the controller's lists when it was last read
    std::vector<float> values_;
    Playing current_, previous_;
    bool blending_ = false;
    float blendTime_ = 0, blendLength_ = 0;
    bool ready_ = false, broken_ = false, resetOnEnable_ = false;
    std::vector<AnimEvent> pending_;
    std::vector<const AnimEvent*> crossed_;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace nr
