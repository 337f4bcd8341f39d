#include "platform/window/PointerInput.h"

#include "platform/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerHandler.h"

#include <algorithm>
#include <unordered_set>

namespace nr {

namespace {

// The widgets that take a press on `obj`: those of the nearest object, itself or an ancestor, that
// has any (a touch on a knob reaches its stick), as Input finds them for a scripted drag.
std::vector<PointerHandler*> handlersOf(SceneObject* obj) {
    std::vector<PointerHandler*> out;
    for (SceneObject* o = obj; o && out.empty(); o = o->parent())
        for (auto& c : o->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->running()) out.push_back(h);
    return out;
}

bool running(PointerHandler* h) {
    auto* c = dynamic_cast<Component*>(h);
    return c && c->running();
}

void collectHandlers(const Scene& scene, std::unordered_set<PointerHandler*>& out) {
    for (auto& o : scene.allObjects()) {
        if (o->destroyed()) continue;
        for (auto& c : o->components())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->running()) out.insert(h);
    }
}

}  // namespace

PointerInput::PointerInput(Input& input) : input_(input), source_(input.addSource("mouse and touch")) {}

PointerInput::~PointerInput() {
    input_.removeSource(source_);
}

SceneObject* PointerInput::widgetAt(Engine& engine, Vec2 point, Vec2 screenSize) {
    std::vector<Canvas*> canvases = engine.scene().findObjectsOfType<Canvas>();
    for (Canvas* c : engine.persistentScene().findObjectsOfType<Canvas>()) canvases.push_back(c);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    for (Canvas* c : canvases) {
        if (!c->running()) continue;
        if (SceneObject* hit = c->widgetAt(point, screenSize)) return hit;
    }
    return nullptr;
}

// --- events ------------------------------------------------------------------------------------------

PointerInput::Contact* PointerInput::find(int64_t id) {
    for (Contact& c : contacts_)
        if (c.id == id && !c.up) return &c;
    return nullptr;
}

void PointerInput::down(int64_t id, Vec2 position) {
    if (find(id)) up(id, position);  // a press never seen to end
    Contact c;
    c.id = id;
    c.position = c.fedPosition = position;
    contacts_.push_back(c);
}

void PointerInput::move(int64_t id, Vec2 position) {
    if (Contact* c = find(id)) c->position = position;
}

void PointerInput::up(int64_t id, Vec2 position) {
    if (Contact* c = find(id)) {
        c->position = position;
        c->up = true;
    }
}

void PointerInput::mouseMove(Vec2 position) {
    mousePosition_ = position;
    move(kMouse, position);
}

void PointerInput::mouseButton(MouseButton button, bool isDown, Vec2 position) {
    mouseMove(position);
    if (button == MouseButton::Right) {
        rightHeld_ = isDown;
        if (isDown) rightPending_ = true;
        return;
    }
    if (button != MouseButton::Left) return;
    leftHeld_ = isDown;
    // With the cursor locked the left button fires; it points at nothing.
    if (input_.cursorLocked()) return;
    if (isDown)
        down(kMouse, position);
    else
        up(kMouse, position);
}

void PointerInput::mouseRelative(Vec2 delta) {
    relative_ = relative_ + delta;
}

void PointerInput::fingerDown(int64_t finger, Vec2 position) {
    down(finger, position);
}

void PointerInput::fingerMove(int64_t finger, Vec2 position) {
    move(finger, position);
}

void PointerInput::fingerUp(int64_t finger, Vec2 position) {
    up(finger, position);
}

void PointerInput::releaseAll(Engine& engine) {
    for (Contact& c : contacts_) c.up = true;
    leftHeld_ = rightHeld_ = rightPending_ = false;
    relative_ = {};
    feedContacts(engine, input_.screenSize());
    input_.clearSource(source_);
}

// --- feeding -----------------------------------------------------------------------------------------

void PointerInput::feed(Engine& engine, Vec2 screenSize) {
    Vec2 look = feedContacts(engine, screenSize);
    look = look + feedPointer(engine, screenSize);
    if (input_.cursorLocked()) look = look + relative_;
    relative_ = {};
    look = look * kLookPerPixel;

    input_.clearSource(source_);
    if (look.x != 0) input_.setAxisSource(source_, "Mouse X", look.x);
    if (look.y != 0) input_.setAxisSource(source_, "Mouse Y", -look.y);  // screen y is down, the axis up
    if (input_.cursorLocked() && leftHeld_) input_.setAxisSource(source_, "Fire1", 1);
    if (rightHeld_ || rightPending_) input_.setAxisSource(source_, "Fire2", 1);
    rightPending_ = false;
}

Vec2 PointerInput::feedContacts(Engine& engine, Vec2 screenSize) {
    // Widgets found in an earlier frame may have gone since; only those still running in a scene are
    // called. Those found in this frame surely exist.
    std::unordered_set<PointerHandler*> live;
    if (std::any_of(contacts_.begin(), contacts_.end(),
                    [](const Contact& c) { return c.kind == Kind::Widget; })) {
        collectHandlers(engine.scene(), live);
        collectHandlers(engine.persistentScene(), live);
    }
    auto call = [&](Contact& c, auto&& f) {
        for (PointerHandler* h : c.handlers)
            if (live.count(h) && running(h)) f(h);
    };

    Vec2 look;
    for (Contact& c : contacts_) {
        if (c.kind == Kind::New) {
            c.target = widgetAt(engine, c.fedPosition, screenSize);
            c.handlers = handlersOf(c.target);
            if (!c.handlers.empty()) {
                c.kind = Kind::Widget;
                live.insert(c.handlers.begin(), c.handlers.end());
                call(c, [](PointerHandler* h) { h->onPointerDown(); });
            } else if (!pointer_.active) {
                c.kind = Kind::Pointer;
                pointer_.contact = c.id;
                pointer_.active = true;
                pointer_.landed = false;
                pointer_.fedHeld = false;
            } else {
                c.kind = Kind::Look;
            }
        }
        Vec2 delta = c.position - c.fedPosition;
        if (c.kind == Kind::Widget) {
            if (delta.x != 0 || delta.y != 0)
                call(c, [delta](PointerHandler* h) { h->onPointerDrag(delta); });
            c.fedPosition = c.position;
            if (c.up) {
                bool inside = c.target && widgetAt(engine, c.position, screenSize) == c.target;
                call(c, [inside](PointerHandler* h) { h->onPointerUp(inside); });
            }
        } else if (c.kind == Kind::Look) {
            look = look + delta;
            c.fedPosition = c.position;
        }
    }
    std::erase_if(contacts_, [](const Contact& c) { return c.up && c.kind != Kind::Pointer; });
    return look;
}

Vec2 PointerInput::feedPointer(Engine& engine, Vec2 screenSize) {
    Pointer& p = pointer_;
    if (!p.active) {
        // The mouse hovering, so that the next press starts where the pointer is.
        input_.feedPointer(mousePosition_, false, nullptr);
        p.fedPosition = mousePosition_;
        return {};
    }
    auto it = std::find_if(contacts_.begin(), contacts_.end(),
                           [&](const Contact& c) { return c.id == p.contact && c.kind == Kind::Pointer; });
    const bool held = it != contacts_.end() && !it->up;
    if (it != contacts_.end()) p.position = it->position;

    if (!p.landed) {
        p.landed = true;
        if (!(p.position == p.fedPosition)) {
            input_.feedPointer(p.position, false, nullptr);
            p.fedPosition = p.position;
            return {};
        }
    }
    // Held at least one frame, even when it went up before the first.
    const bool pressed = held || !p.fedHeld;
    // Hit-tested every frame it is fed: Input keeps what it is given only until the next feed.
    input_.feedPointer(p.position, pressed, widgetAt(engine, p.position, screenSize));
    Vec2 moved = pressed && p.fedHeld ? p.position - p.fedPosition : Vec2{};
    p.fedPosition = p.position;
    p.fedHeld = pressed;
    if (!pressed) {
        p.active = false;
        if (it != contacts_.end()) contacts_.erase(it);
    }
    return moved;
}

}  // namespace nr
