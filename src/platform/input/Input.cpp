#include "platform/input/Input.h"

#include "platform/scene/Component.h"
#include "platform/ui/PointerHandler.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace nr {

namespace {
// The scripted drag's "Mouse X"/"Mouse Y" live in a source of their own, so a scripted hold of the
// same axis is not overwritten by it.
constexpr Input::SourceId kPointerSource = 1;
}  // namespace

bool Input::CaseLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

Input::Input() {
    addSource("script");
    addSource("pointer");
}

Input::~Input() = default;

// --- reading -----------------------------------------------------------------------------------------

float Input::getAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it != axes_.end() ? it->second.value : 0.0f;
}

bool Input::getButton(std::string_view name) const {
    auto it = axes_.find(name);
    return it != axes_.end() && it->second.held;
}

bool Input::getButtonDown(std::string_view name) const {
    auto it = axes_.find(name);
    return it != axes_.end() && it->second.held && !it->second.wasHeld;
}

bool Input::getButtonUp(std::string_view name) const {
    auto it = axes_.find(name);
    return it != axes_.end() && !it->second.held && it->second.wasHeld;
}

bool Input::getKey(std::string_view key) const {
    auto it = keys_.find(key);
    return it != keys_.end() && it->second.down;
}

bool Input::getKeyDown(std::string_view key) const {
    auto it = keys_.find(key);
    return it != keys_.end() && it->second.down && !it->second.wasDown;
}

bool Input::getKeyUp(std::string_view key) const {
    auto it = keys_.find(key);
    return it != keys_.end() && !it->second.down && it->second.wasDown;
}

bool Input::dragging(const SceneObject* obj) const {
    if (!pointer_.pressed || !obj) return false;
    return std::find(press_.chain.begin(), press_.chain.end(), obj) != press_.chain.end();
}

// --- scripted source ---------------------------------------------------------------------------------

void Input::hold(std::string_view name, float value) {
    setAxisSource(kScript, name, value);
}

void Input::release(std::string_view name) {
    clearAxisSource(kScript, name);
}

void Input::tapKey(std::string_view key) {
    pendingTaps_.emplace_back(key);
}

void Input::drag(SceneObject* over, float dx, float dy) {
    // Several drags before one frame add up, onto the last object named.
    Vec2 delta = drag_.pending ? drag_.delta : Vec2{};
    Vec2 mouse = drag_.pending ? drag_.mouse : Vec2{};
    drag_.pending = true;
    drag_.target = targetOf(over);
    drag_.delta = delta + Vec2{dx, -dy};
    drag_.mouse = mouse + Vec2{dx, dy};
}

// --- sources -----------------------------------------------------------------------------------------

Input::SourceId Input::addSource(std::string label) {
    for (size_t i = 0; i < sources_.size(); ++i) {
        if (!sources_[i].live) {
            sources_[i] = Source{std::move(label), true, {}, {}};
            return SourceId(i);
        }
    }
    sources_.push_back(Source{std::move(label), true, {}, {}});
    return SourceId(sources_.size() - 1);
}

void Input::removeSource(SourceId id) {
    // The built-in sources stay; removing them only empties them.
    if (Source* s = source(id)) *s = Source{s->label, id <= kPointerSource, {}, {}};
}

Input::Source* Input::source(SourceId id) {
    if (id < 0 || size_t(id) >= sources_.size() || !sources_[size_t(id)].live) return nullptr;
    return &sources_[size_t(id)];
}

void Input::setAxisSource(SourceId id, std::string_view name, float value) {
    Source* s = source(id);
    if (!s || name.empty()) return;
    if (!std::isfinite(value)) value = 0;
    auto it = s->axes.find(name);
    if (it == s->axes.end())
        s->axes.emplace(std::string(name), value);
    else
        it->second = value;
}

void Input::clearAxisSource(SourceId id, std::string_view name) {
    if (Source* s = source(id))
        if (auto it = s->axes.find(name); it != s->axes.end()) s->axes.erase(it);
}

void Input::setKeySource(SourceId id, std::string_view key, bool down) {
    Source* s = source(id);
    if (!s || key.empty()) return;
    auto it = s->keys.find(key);
    if (down && it == s->keys.end()) s->keys.emplace(key);
    if (!down && it != s->keys.end()) s->keys.erase(it);
}

void Input::clearSource(SourceId id) {
    if (Source* s = source(id)) {
        s->axes.clear();
        s->keys.clear();
    }
}

// --- pointer -----------------------------------------------------------------------------------------

Input::PointerTarget Input::targetOf(SceneObject* obj) {
    PointerTarget t;
    t.object = obj;
    for (SceneObject* o = obj; o; o = o->parent()) {
        t.chain.push_back(o);
        if (!t.handlers.empty()) continue;
        // The nearest object with a running widget takes the pointer (a touch on a knob reaches its stick).
        for (auto& c : o->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->running()) t.handlers.push_back(h);
    }
    return t;
}

void Input::feedPointer(Vec2 position, bool pressed, SceneObject* over) {
    fedPosition_ = position;
    fedPressed_ = pressed;
    fed_ = targetOf(over);
}

void Input::forgetHandler(PointerHandler* handler) {
    auto scrub = [handler](std::vector<PointerHandler*>& v) {
        v.erase(std::remove(v.begin(), v.end(), handler), v.end());
    };
    scrub(press_.handlers);
    scrub(fed_.handlers);
    scrub(drag_.target.handlers);
    std::replace(dispatching_.begin(), dispatching_.end(), handler, static_cast<PointerHandler*>(nullptr));
}

template <class F>
void Input::dispatch(const std::vector<PointerHandler*>& handlers, F f) {
    // A handler may switch others off while we walk (a click that hides a panel): they are scrubbed
    // from dispatching_ then, and skipped.
    dispatching_ = handlers;
    for (size_t i = 0; i < dispatching_.size(); ++i)
        if (PointerHandler* h = dispatching_[i]) f(h);
    dispatching_.clear();
}

void Input::updatePointer() {
    sources_[kPointerSource].axes.clear();
    bool was = pointer_.pressed;
    bool scripted = drag_.pending;
    const PointerTarget& now = scripted ? drag_.target : fed_;

    PointerState next;
    next.pressed = scripted || fedPressed_;
    next.over = now.object;
    if (scripted) {
        next.delta = drag_.delta;
        next.position = pointer_.position + drag_.delta;
    } else {
        next.delta = fedPosition_ - pointer_.position;
        next.position = fedPosition_;
    }

    // A scripted drag over another object than the one held ends that press and starts a new one.
    if (was && next.pressed && scripted && now.object != press_.object) {
        PointerTarget old = std::move(press_);
        press_ = {};
        dispatch(old.handlers, [](PointerHandler* h) { h->onPointerUp(false); });
        was = false;
    }
    next.wentDown = next.pressed && !was;
    next.wentUp = !next.pressed && was;
    pointer_ = next;

    if (next.wentDown) {
        press_ = now;
        dispatch(press_.handlers, [](PointerHandler* h) { h->onPointerDown(); });
    }
    if (next.pressed && (next.delta.x != 0 || next.delta.y != 0))
        dispatch(press_.handlers, [&](PointerHandler* h) { h->onPointerDrag(next.delta); });
    if (next.wentUp) {
        bool inside = next.over == press_.object && press_.object;
        PointerTarget old = std::move(press_);
        press_ = {};
        dispatch(old.handlers, [inside](PointerHandler* h) { h->onPointerUp(inside); });
    }
    // A drag that no widget took turns the view, as a mouse drag would. (Widgets may have added
    // sources while they heard the pointer, so the source is looked up again here.)
    if (scripted && press_.handlers.empty()) {
        auto& axes = sources_[kPointerSource].axes;
        axes["Mouse X"] = drag_.mouse.x;
        axes["Mouse Y"] = drag_.mouse.y;
    }
    drag_ = {};
}

// --- frame -------------------------------------------------------------------------------------------

void Input::combine() {
    for (auto& [name, a] : axes_) {
        a.wasHeld = a.held;
        a.value = 0;
    }
    for (const Source& s : sources_) {
        if (!s.live) continue;
        for (const auto& [name, v] : s.axes) {
            auto it = axes_.find(name);
            if (it == axes_.end()) it = axes_.emplace(name, AxisState{}).first;
            if (std::fabs(v) > std::fabs(it->second.value)) it->second.value = v;
        }
    }
    for (auto& [name, a] : axes_) a.held = a.value != 0;

    for (auto& [name, k] : keys_) {
        k.wasDown = k.down;
        k.down = false;
    }
    auto press = [this](std::string_view key) {
        auto it = keys_.find(key);
        if (it == keys_.end()) it = keys_.emplace(std::string(key), KeyState{}).first;
        it->second.down = true;
    };
    for (const Source& s : sources_)
        if (s.live)
            for (const std::string& k : s.keys) press(k);
    for (const std::string& k : pendingTaps_) press(k);
    pendingTaps_.clear();
}

void Input::beginFrame() {
    // Widgets hear the pointer first, so what they feed counts in this same frame.
    updatePointer();
    combine();
}

}  // namespace nr
