#include "platform/input/Input.h"

#include "platform/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Gone.h"
#include "platform/ui/CanvasHitTest.h"
#include "platform/ui/PointerHandler.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace nr {

namespace {
// The scripted drag's "Mouse X"/"Mouse Y" live in a source of their own, so a scripted hold of the
// same axis is not overwritten by it; so do the window contacts' (which add up, where sources do not).
constexpr Input::SourceId kPointerSource = 1;
constexpr Input::SourceId kContactSource = 2;

bool running(PointerHandler* h) {
    auto* c = dynamic_cast<Component*>(h);
    return c && c->running();
}
}  // namespace

bool Input::CaseLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

Input::Input(Engine& engine) : engine_(engine), hits_(std::make_unique<CanvasHitTest>()) {
    addSource("script");
    addSource("pointer");
    addSource("mouse and touch");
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
            sources_[i] = Source{std::move(label), true, {}, {}, {}};
            return SourceId(i);
        }
    }
    sources_.push_back(Source{std::move(label), true, {}, {}, {}});
    return SourceId(sources_.size() - 1);
}

void Input::removeSource(SourceId id) {
    // The built-in sources stay; removing them only empties them.
    if (Source* s = source(id)) *s = Source{s->label, id <= kContactSource, {}, {}, {}};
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

void Input::setAxisRamp(SourceId id, std::string_view name, float seconds) {
    Source* s = source(id);
    if (!s || name.empty()) return;
    if (!(seconds > 0)) {
        if (auto it = s->ramps.find(name); it != s->ramps.end()) s->ramps.erase(it);
        return;
    }
    s->ramps[std::string(name)].perSecond = 1 / seconds;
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
        for (auto& [name, r] : s->ramps) r.value = 0;
    }
}

// --- pointer -----------------------------------------------------------------------------------------

Input::PointerTarget Input::targetOf(SceneObject* obj) {
    PointerTarget t;
    t.object = obj;
    for (SceneObject* o = obj; o; o = o->parent()) t.chain.push_back(o);
    t.handlers = CanvasHitTest::handlersOf(obj);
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
    for (Contact& c : contacts_) scrub(c.handlers);
    std::replace(dispatching_.begin(), dispatching_.end(), handler, static_cast<PointerHandler*>(nullptr));
}

void Input::forget(const Gone& gone) {
    auto goesHandler = [&gone](PointerHandler* h) {
        auto* c = dynamic_cast<Component*>(h);
        return !c || gone.has(c);
    };
    auto scrub = [&](PointerTarget& t) {
        t.object = gone.keep(t.object);
        std::erase_if(t.chain, [&gone](const SceneObject* o) { return gone.has(o); });
        std::erase_if(t.handlers, goesHandler);
    };
    scrub(press_);
    scrub(fed_);
    scrub(drag_.target);
    for (Contact& c : contacts_) {
        c.target = gone.keep(c.target);
        std::erase_if(c.handlers, goesHandler);
    }
    pointer_.over = gone.keep(pointer_.over);
    hitsFresh_ = false;  // the last layout may hold them
}

template <class F>
void Input::dispatch(const std::vector<PointerHandler*>& handlers, F f) {
    if (handlers.empty()) return;
    // A handler may switch others off while we walk (a click that hides a panel): they are scrubbed
    // from dispatching_ then, and skipped. What is on screen may have changed after it, too.
    dispatching_ = handlers;
    for (size_t i = 0; i < dispatching_.size(); ++i)
        if (PointerHandler* h = dispatching_[i]; h && running(h)) f(h);
    dispatching_.clear();
    hitsFresh_ = false;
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

// --- contacts ----------------------------------------------------------------------------------------

Input::Contact* Input::findContact(ContactId id) {
    for (Contact& c : contacts_)
        if (c.id == id && !c.up) return &c;
    return nullptr;
}

void Input::contactDown(ContactId id, Vec2 position) {
    if (id == kMouse) mousePosition_ = position;
    if (findContact(id)) contactUp(id, position);  // a press never seen to end
    Contact c;
    c.id = id;
    c.position = c.fedPosition = position;
    contacts_.push_back(std::move(c));
}

void Input::contactMove(ContactId id, Vec2 position) {
    if (id == kMouse) mousePosition_ = position;
    if (Contact* c = findContact(id)) c->position = position;
}

void Input::contactUp(ContactId id, Vec2 position) {
    if (id == kMouse) mousePosition_ = position;
    if (Contact* c = findContact(id)) {
        c->position = position;
        c->up = true;
    }
}

void Input::lookBy(Vec2 pixels) {
    lookBy_ = lookBy_ + pixels;
}

void Input::releaseContacts() {
    for (Contact& c : contacts_) c.up = true;
    lookBy_ = {};
    hitsFresh_ = false;
    routeContacts();
    clearSource(kContactSource);
}

SceneObject* Input::widgetAt(Vec2 point) {
    if (!hitsFresh_) {
        hits_->layOut(engine_.scene(), engine_.persistentScene(), screenSize_);
        hitsFresh_ = true;
    }
    return hits_->widgetAt(point);
}

Vec2 Input::routeContacts() {
    Vec2 look;
    for (Contact& c : contacts_) {
        if (c.kind == ContactKind::New) {
            c.target = widgetAt(c.fedPosition);
            c.handlers = CanvasHitTest::handlersOf(c.target);
            if (!c.handlers.empty()) {
                c.kind = ContactKind::Widget;
                dispatch(c.handlers, [](PointerHandler* h) { h->onPointerDown(); });
            } else if (!contactPointer_.active) {
                c.kind = ContactKind::Pointer;
                contactPointer_.contact = c.id;
                contactPointer_.active = true;
                contactPointer_.landed = false;
                contactPointer_.fedHeld = false;
            } else {
                c.kind = ContactKind::Look;
            }
        }
        Vec2 delta = c.position - c.fedPosition;
        if (c.kind == ContactKind::Widget) {
            if (delta.x != 0 || delta.y != 0)
                dispatch(c.handlers, [delta](PointerHandler* h) { h->onPointerDrag(delta); });
            c.fedPosition = c.position;
            if (c.up) {
                bool inside = c.target && widgetAt(c.position) == c.target;
                dispatch(c.handlers, [inside](PointerHandler* h) { h->onPointerUp(inside); });
            }
        } else if (c.kind == ContactKind::Look) {
            look = look + delta;
            c.fedPosition = c.position;
        }
    }
    std::erase_if(contacts_, [](const Contact& c) { return c.up && c.kind != ContactKind::Pointer; });
    return look;
}

Vec2 Input::feedContactPointer() {
    ContactPointer& p = contactPointer_;
    if (!p.active) {
        // The mouse hovering, so that the next press starts where the pointer is.
        feedPointer(mousePosition_, false, nullptr);
        p.fedPosition = mousePosition_;
        return {};
    }
    auto it = std::find_if(contacts_.begin(), contacts_.end(), [&](const Contact& c) {
        return c.id == p.contact && c.kind == ContactKind::Pointer;
    });
    const bool held = it != contacts_.end() && !it->up;
    if (it != contacts_.end()) p.position = it->position;

    if (!p.landed) {
        p.landed = true;
        if (!(p.position == p.fedPosition)) {
            feedPointer(p.position, false, nullptr);
            p.fedPosition = p.position;
            return {};
        }
    }
    // Held at least one frame, even when it went up before the first.
    const bool pressed = held || !p.fedHeld;
    // Hit-tested every frame it is fed: what it is over is kept only until the next frame.
    feedPointer(p.position, pressed, widgetAt(p.position));
    Vec2 moved = pressed && p.fedHeld ? p.position - p.fedPosition : Vec2{};
    p.fedPosition = p.position;
    p.fedHeld = pressed;
    if (!pressed) {
        p.active = false;
        if (it != contacts_.end()) contacts_.erase(it);
    }
    return moved;
}

// --- frame -------------------------------------------------------------------------------------------

void Input::combine() {
    for (auto& [name, a] : axes_) {
        a.wasHeld = a.held;
        a.value = 0;
    }
    auto offer = [this](const std::string& name, float v) {
        auto it = axes_.find(name);
        if (it == axes_.end()) it = axes_.emplace(name, AxisState{}).first;
        if (std::fabs(v) > std::fabs(it->second.value)) it->second.value = v;
    };
    for (const Source& s : sources_) {
        if (!s.live) continue;
        for (const auto& [name, v] : s.axes)
            if (!s.ramps.count(name)) offer(name, v);
        for (const auto& [name, r] : s.ramps)
            if (r.value != 0) offer(name, r.value);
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

void Input::setControlOptions(const ControlOptions& o) {
    auto within = [](float v, float lo, float hi, float fallback) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    };
    ControlOptions next;
    next.steerSensitivity = within(o.steerSensitivity, 0.5f, 2.0f, 1.0f);
    next.stickDeadZone = within(o.stickDeadZone, 0.0f, 0.5f, 0.2f);
    next.touchScale = within(o.touchScale, 0.5f, 1.5f, 1.0f);
    next.touchLeftHanded = o.touchLeftHanded;
    if (next == controlOptions_) return;
    controlOptions_ = next;
    ++controlRevision_;
}

void Input::moveRamps(float dt) {
    for (Source& s : sources_) {
        if (!s.live) continue;
        for (auto& [name, r] : s.ramps) {
            auto it = s.axes.find(name);
            const float want = it != s.axes.end() ? it->second : 0.0f;
            const float rate = name == "Horizontal" ? controlOptions_.steerSensitivity : 1.0f;
            const float step = r.perSecond * rate * dt;
            r.value = want > r.value ? std::min(want, r.value + step) : std::max(want, r.value - step);
        }
    }
}

void Input::beginFrame(double realDt) {
    moveRamps(float(std::max(0.0, realDt)));
    // What is on screen may have changed since the last frame.
    hitsFresh_ = false;
    Vec2 look = routeContacts();
    look = look + feedContactPointer();
    if (cursorLocked_) look = look + lookBy_;
    lookBy_ = {};
    look = look * kLookPerPixel;
    clearSource(kContactSource);
    if (look.x != 0) setAxisSource(kContactSource, "Mouse X", look.x);
    if (look.y != 0) setAxisSource(kContactSource, "Mouse Y", -look.y);  // screen y is down, the axis up
    // Widgets hear the pointer first, so what they feed counts in this same frame.
    updatePointer();
    combine();
}

}  // namespace nr
