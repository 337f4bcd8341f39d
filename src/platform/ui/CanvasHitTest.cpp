#include "platform/ui/CanvasHitTest.h"

#include "platform/scene/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <unordered_map>

namespace nr {

namespace {

// What a component is to a press, worked out once per class: the casts that tell it cost many times
// this lookup, and the navigator lays out every widget in every frame.
enum Kind : unsigned {
    kRect = 1,
    kTakesPress = 2,  // a pointer handler: button, toggle, stick
    kBlocks = 4,      // an image: a press on it goes nowhere
};

unsigned kindOf(const Component& c) {
    static std::unordered_map<const ClassInfo*, unsigned> memo;
    auto [it, added] = memo.try_emplace(&c.classInfo(), 0);
    if (added) {
        const Component* p = &c;
        it->second = (dynamic_cast<const UIRect*>(p) ? kRect : 0u) |
                     (dynamic_cast<const PointerHandler*>(p) ? kTakesPress : 0u) |
                     (dynamic_cast<const Image*>(p) ? kBlocks : 0u);
    }
    return it->second;
}

const UIRect* rectOf(const SceneObject& o) {
    for (auto& c : o.components())
        if (!c->destroyed() && (kindOf(*c) & kRect)) return static_cast<const UIRect*>(c.get());
    return nullptr;
}

bool hittable(const SceneObject& o) {
    return std::any_of(o.components().begin(), o.components().end(),
                       [](auto& c) { return c->running() && (kindOf(*c) & (kTakesPress | kBlocks)); });
}

// A later child is drawn over an earlier one and over its parent: drawing order is this walk's order.
void layOutUnder(const SceneObject& parent, const GuiRect& parentRect,
                 std::vector<std::pair<SceneObject*, GuiRect>>& out) {
    for (SceneObject* ch : parent.children()) {
        if (!ch->activeInHierarchy()) continue;
        const UIRect* r = rectOf(*ch);
        GuiRect rect = r ? r->rectIn(parentRect) : parentRect;
        if (r && hittable(*ch)) out.emplace_back(ch, rect);
        layOutUnder(*ch, rect, out);
    }
}

template <class C>
void sortCanvases(std::vector<C*>& canvases) {
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

}  // namespace

void sortForDrawing(std::vector<const Canvas*>& canvases) {
    sortCanvases(canvases);
}

void sortForDrawing(std::vector<Canvas*>& canvases) {
    sortCanvases(canvases);
}

void CanvasHitTest::layOut(const Scene& active, const Scene& persistent, Vec2 screen) {
    canvases_.clear();
    layers_.clear();
    // Every object of the city in every frame: a class compare, cheaper still than a cast.
    static const ClassInfo& canvasClass = Registry::get().of<Canvas>();
    for (const Scene* s : {&active, &persistent})
        for (const auto& o : s->allObjects()) {
            if (o->destroyed()) continue;
            for (const auto& c : o->components())
                if (&c->classInfo() == &canvasClass && !c->destroyed())
                    canvases_.push_back(static_cast<Canvas*>(c.get()));
        }
    sortForDrawing(canvases_);
    std::reverse(canvases_.begin(), canvases_.end());

    for (const Canvas* c : canvases_) {
        if (!c->running()) continue;
        Layer& l = layers_.emplace_back();
        l.scale = c->scaleFactor(screen);
        Vec2 size = screen * (1.0f / l.scale);
        layOutUnder(*c->object(), {0, 0, size.x, size.y}, l.widgets);
    }
}

SceneObject* CanvasHitTest::widgetAt(Vec2 point) const {
    for (const Layer& l : layers_) {
        Vec2 p = point * (1.0f / l.scale);
        for (auto it = l.widgets.rbegin(); it != l.widgets.rend(); ++it)
            if (it->second.contains(p)) return it->first;
    }
    return nullptr;
}

SceneObject* CanvasHitTest::pressTaker(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->parent())
        for (auto& c : o->components())
            if (c->running() && (kindOf(*c) & kTakesPress)) return o;
    return nullptr;
}

std::vector<PointerHandler*> CanvasHitTest::handlersOf(SceneObject* hit) {
    std::vector<PointerHandler*> out;
    if (SceneObject* o = pressTaker(hit))
        for (auto& c : o->components())
            if (c->running() && (kindOf(*c) & kTakesPress))
                out.push_back(dynamic_cast<PointerHandler*>(c.get()));
    return out;
}

}  // namespace nr
