/*
 * Moves one property of an object from a start value to a target, a step per update. The static
 * starters only add a component and fill in its fields, so the setters chained after them still
 * take effect before the first step. From then on update does the work: it waits out the delay,
 * fixes the start value, turns the time played into a place within the cycle, eases it and writes
 * the result to the object. The flag done_ ends this for good, whether set by finish or by cancel.
 * The name tables serve both JSON loading and text editing of the two enums.
 */
#include "platform/kits/Tween.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/Engine.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace nr {

namespace {

// Matches the whole name, case included; an unknown name gives nullopt, which callers use to leave
// their value unchanged.
template <class E, size_t N>
std::optional<E> byName(const std::pair<E, std::string_view> (&names)[N], std::string_view s) {
    for (auto& [e, n] : names)
        if (n == s) return e;
    return std::nullopt;
}

template <class E, size_t N>
std::string nameOf(const std::pair<E, std::string_view> (&names)[N], E v) {
    for (auto& [e, n] : names)
        if (e == v) return std::string(n);
    return {};
}

// Writes v only on a match. A value that is no string and an unknown name both end in the same
// failure, which lists the accepted names.
template <class E, size_t N>
void loadByName(const std::pair<E, std::string_view> (&names)[N], E& v, const nlohmann::json& j,
                LoadContext& ctx, const char* what) {
    if (j.is_string())
        if (auto e = byName(names, j.get<std::string>())) {
            v = *e;
            return;
        }
    std::string all;
    for (auto& [_, n] : names) all += (all.empty() ? "" : ", ") + std::string(n);
    ctx.fail(std::string("expected a ") + what + " (one of: " + all + ")");
}

constexpr std::pair<TweenProperty, std::string_view> kProperties[] = {
    {TweenProperty::Scale, "scale"},
    {TweenProperty::Position, "position"},
};
constexpr std::pair<TweenLoop, std::string_view> kLoops[] = {
    {TweenLoop::Once, "once"},
    {TweenLoop::Restart, "restart"},
    {TweenLoop::PingPong, "pingPong"},
};

// obj must not be null. Tweens already on the object keep running, so two on the same property
// both write it each frame; call cancel first to replace one.
Tween& startTween(SceneObject* obj, TweenProperty p, Vec3 to, float duration) {
    auto* t = obj->addComponent<Tween>();
    t->property = p;
    t->to = to;
    t->duration = duration;
    return *t;
}

}  // namespace

Tween& Tween::scale(SceneObject* obj, Vec3 to, float duration) {
    return startTween(obj, TweenProperty::Scale, to, duration);
}

Tween& Tween::move(SceneObject* obj, Vec3 to, float duration) {
    return startTween(obj, TweenProperty::Position, to, duration);
}

int Tween::cancel(SceneObject* obj) {
    if (!obj) return 0;
    int n = 0;
    for (Tween* t : obj->getComponents<Tween>()) {
        // A finished tween can still be on the object when destroyWhenDone is off; it is neither
        // counted nor destroyed here.
        if (t->done_) continue;
        // Set before destroy, so that a further update or cancel that still meets this tween
        // passes it over.
        t->done_ = true;
        destroy(t);
        ++n;
    }
    return n;
}

Vec3 Tween::current() const {
    return property == TweenProperty::Scale ? object()->localScale() : object()->localPosition();
}

void Tween::apply(Vec3 v) {
    if (property == TweenProperty::Scale)
        object()->setLocalScale(v);
    else
        object()->setLocalPosition(v);
}

// Writes the exact end value, since the last frame rarely lands on the end of a cycle.
void Tween::finish(Vec3 last) {
    apply(last);
    done_ = true;
    if (destroyWhenDone) destroy(this);
}

void Tween::update() {
    if (done_) return;
    const Time& time = gameTime();
    float dt = unscaledTime ? time.unscaledDeltaTime() : time.deltaTime();
    if (!begun_) {
        waited_ += dt;
        if (waited_ < delay) return;
        dt = waited_ - delay;  // the part of this frame after the delay counts
        // Read only once the delay is over, so changes made to the object while waiting are part
        // of the start value.
        start_ = useFrom ? from : current();
        begun_ = true;
    }
    elapsed_ += dt;

    // Must come before the divisions by cycle and duration below. Without a duration the tween
    // ends at once, even one set to loop forever.
    if (duration <= 0) {
        finish(loopType == TweenLoop::PingPong ? start_ : to);
        return;
    }
    const double cycle = loopType == TweenLoop::PingPong ? 2.0 * duration : duration;
    // Once ignores loops. A negative count stays negative and so never meets the end test below.
    const int cycles = loopType == TweenLoop::Once ? 1 : (loops == 0 ? 1 : loops);
    // Ping-pong with duration 0.5 and 2 cycles ends at 1.0 * 2 = 2 seconds, back at its start
    // value; the other types end at the target.
    if (cycles > 0 && elapsed_ >= cycle * cycles) {
        finish(loopType == TweenLoop::PingPong ? start_ : to);
        return;
    }
    if (cycles < 0 && elapsed_ >= cycle) elapsed_ = std::fmod(elapsed_, cycle);  // forever: keep it small

    double pos = std::fmod(elapsed_, cycle);
    float t = float(pos / duration);
    // With duration 0.5 and pos 0.8, t is 1.6 and becomes 0.4. The way back thus runs the same
    // curve in reverse. Other loop types never get past 1, as their cycle is one duration long.
    if (t > 1) t = 2 - t;  // the way back of a ping-pong
    const float k = nr::ease(ease, t);
    apply(start_ + (to - start_) * k);
}

void FieldTraits<TweenProperty>::load(TweenProperty& v, const nlohmann::json& j, LoadContext& ctx) {
    loadByName(kProperties, v, j, ctx, "tweened property");
}
std::optional<std::string> FieldTraits<TweenProperty>::text(const TweenProperty& v) {
    return nameOf(kProperties, v);
}
bool FieldTraits<TweenProperty>::setText(TweenProperty& v, std::string_view s) {
    auto e = byName(kProperties, s);
    if (e) v = *e;
    return bool(e);
}

void FieldTraits<TweenLoop>::load(TweenLoop& v, const nlohmann::json& j, LoadContext& ctx) {
    loadByName(kLoops, v, j, ctx, "loop type");
}
std::optional<std::string> FieldTraits<TweenLoop>::text(const TweenLoop& v) {
    return nameOf(kLoops, v);
}
bool FieldTraits<TweenLoop>::setText(TweenLoop& v, std::string_view s) {
    auto e = byName(kLoops, s);
    if (e) v = *e;
    return bool(e);
}

NR_REGISTER(Tween, c) {
    c.field("property", &Tween::property);
    c.field("to", &Tween::to);
    c.field("from", &Tween::from);
    c.field("useFrom", &Tween::useFrom);
    c.field("duration", &Tween::duration);
    c.field("delay", &Tween::delay);
    c.field("ease", &Tween::ease);
    c.field("loopType", &Tween::loopType);
    c.field("loops", &Tween::loops);
    c.field("unscaledTime", &Tween::unscaledTime);
    c.field("destroyWhenDone", &Tween::destroyWhenDone);
}

}  // namespace nr
