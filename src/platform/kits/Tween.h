#pragma once
// The tween service: eases one local property of an object (scale or position) towards a value over a
// time, once, restarting or back and forth. A tween is a component on the object it moves, so it pauses
// with its object and ends with it; code starts one with Tween::scale / Tween::move, scene files add
// the component with its fields.
//
//   Tween::scale(button, {1.2f, 1.2f, 1}, 0.5f).setEase(Ease::OutElastic).setLoopPingPong();

#include "platform/kits/Ease.h"
#include "platform/scene/Component.h"

namespace nr {

enum class TweenProperty { Scale, Position };
/// Once: plays one cycle. Restart: jumps back to the start after each cycle. PingPong: a cycle goes
/// there and back again.
enum class TweenLoop { Once, Restart, PingPong };

class Tween : public Component {
  public:
    TweenProperty property = TweenProperty::Scale;
    Vec3 to = Vec3::one();
    /// Start value, used when useFrom is set; otherwise the value the object has when the tween begins.
    Vec3 from;
    bool useFrom = false;
    float duration = 1;
    float delay = 0;
    Ease ease = Ease::Linear;
    TweenLoop loopType = TweenLoop::Once;
    /// Number of cycles; negative plays forever. 0 counts as 1.
    int loops = 1;
    /// Runs on real time, so that it moves while the game is paused.
    bool unscaledTime = false;
    bool destroyWhenDone = true;

    /// Starts scaling obj (local scale) towards `to` over `duration` seconds.
    static Tween& scale(SceneObject* obj, Vec3 to, float duration);
    /// Starts moving obj (local position) towards `to` over `duration` seconds.
    static Tween& move(SceneObject* obj, Vec3 to, float duration);
    /// Stops every tween on obj where it stands; returns how many there were.
    static int cancel(SceneObject* obj);

    /// The easing curve; returns this tween for chaining.
    Tween& setEase(Ease e) {
        ease = e;
        return *this;
    }
    /// Seconds to wait before starting; returns this tween for chaining.
    Tween& setDelay(float seconds) {
        delay = seconds;
        return *this;
    }
    /// Back and forth, `cycles` times (negative: forever).
    Tween& setLoopPingPong(int cycles = -1) {
        loopType = TweenLoop::PingPong;
        loops = cycles;
        return *this;
    }
    /// From the start again, `cycles` times (negative: forever).
    Tween& setLoopRestart(int cycles = -1) {
        loopType = TweenLoop::Restart;
        loops = cycles;
        return *this;
    }

    /// True once the last cycle has played (or the tween was cancelled).
    bool done() const { return done_; }
    /// The start value in use (captured when the tween began).
    Vec3 startValue() const { return start_; }

    void update() override;

  private:
    Vec3 current() const;
    void apply(Vec3 v);
    void finish(Vec3 last);

    double elapsed_ = 0;
    float waited_ = 0;
    Vec3 start_;
    bool begun_ = false;
    bool done_ = false;
};

template <>
struct FieldTraits<TweenProperty> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(TweenProperty& v, const nlohmann::json& j, LoadContext& ctx);
    static std::optional<std::string> text(const TweenProperty& v);
    static bool setText(TweenProperty& v, std::string_view s);
};

template <>
struct FieldTraits<TweenLoop> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(TweenLoop& v, const nlohmann::json& j, LoadContext& ctx);
    static std::optional<std::string> text(const TweenLoop& v);
    static bool setText(TweenLoop& v, std::string_view s);
};

}  // namespace nr
