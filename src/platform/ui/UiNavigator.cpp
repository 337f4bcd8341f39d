#include "platform/ui/UiNavigator.h"

#include "platform/Engine.h"
#include "platform/input/Input.h"
#include "platform/scene/Registry.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

namespace nr {

namespace {

Weak<const Button> g_focused;
const UiNavigator* g_owner = nullptr;

// Sideways distance counts double, so that the next button along a row wins over a nearer one in the row
// above, and the one straight below over one off to the side.
constexpr float kSidewaysWeight = 2;
constexpr size_t kHistory = 16;

template <class List>
bool contains(const List& list, const Button* b) {
    return b && std::find(list.begin(), list.end(), b) != list.end();
}

// What a component is to the navigator, worked out once per class: the casts that tell it cost many
// times this lookup, and refresh looks at every widget in every frame.
enum Kind : unsigned {
    kCanvas = 1,
    kRect = 2,
    kButton = 4,
    kHoldButton = 8,
    kJoystick = 16,
};

unsigned kindOf(const Component& c) {
    static std::unordered_map<const ClassInfo*, unsigned> memo;
    auto [it, added] = memo.try_emplace(&c.classInfo(), 0);
    if (added) {
        const Component* p = &c;
        auto is = [&](auto* cast, unsigned k) { return cast ? k : 0u; };
        it->second = is(dynamic_cast<const Canvas*>(p), kCanvas) | is(dynamic_cast<const UIRect*>(p), kRect) |
                     is(dynamic_cast<const Button*>(p), kButton) |
                     is(dynamic_cast<const HoldButton*>(p), kHoldButton) |
                     is(dynamic_cast<const Joystick*>(p), kJoystick);
    }
    return it->second;
}

// The first component of `o` of this kind.
const Component* find(const SceneObject& o, unsigned kind) {
    for (auto& c : o.components())
        if (!c->destroyed() && (kindOf(*c) & kind)) return c.get();
    return nullptr;
}

}  // namespace

UiNavigator::~UiNavigator() {
    if (g_owner == this) {
        g_owner = nullptr;
        g_focused = nullptr;
    }
}

const Button* UiNavigator::focused() {
    return g_focused;
}

bool UiNavigator::namedLike(const Button& b, std::initializer_list<std::string_view> words) {
    if (!b.object()) return false;
    // Words break at anything but letters and digits, and where a capital follows a small letter.
    const std::string& name = b.object()->name();
    std::string word;
    auto matches = [&] {
        for (std::string_view w : words)
            if (word == w) return true;
        return false;
    };
    for (size_t i = 0; i <= name.size(); ++i) {
        unsigned char ch = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
        bool boundary = !std::isalnum(ch) ||
                        (i > 0 && std::isupper(ch) && std::islower(static_cast<unsigned char>(name[i - 1])));
        if (boundary && !word.empty()) {
            if (matches()) return true;
            word.clear();
        }
        if (std::isalnum(ch)) word += char(std::tolower(ch));
    }
    return false;
}

// --- finding the buttons ------------------------------------------------------------------------------

void UiNavigator::collectUnder(SceneObject* obj, bool running, std::vector<Button*>& pressable,
                               std::vector<SceneObject*>& controls) {
    for (auto& c : obj->components()) {
        if (c->destroyed()) continue;
        const unsigned kind = kindOf(*c);
        if (kind & kJoystick) {
            if (running && c->running()) controls.push_back(obj);
            continue;
        }
        if (!(kind & kButton)) continue;
        auto* b = static_cast<Button*>(c.get());
        known_.push_back(b);
        if (!running || !b->pressable()) continue;
        if (kind & kHoldButton)
            controls.push_back(obj);
        else
            pressable.push_back(b);
    }
    for (SceneObject* ch : obj->children()) {
        if (ch->destroyed() || find(*ch, kCanvas)) continue;  // a nested canvas is a canvas of its own
        collectUnder(ch, running && ch->activeInHierarchy(), pressable, controls);
    }
}

bool UiNavigator::reachable(const SceneObject* obj, Vec2 screen, Vec2& centre) const {
    auto* r = static_cast<const UIRect*>(find(*obj, kRect));
    if (!r) return false;
    GuiRect rect = r->screenRect(screen);
    if (!(rect.w > 0 && rect.h > 0)) return false;
    centre = {rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
    if (centre.x < 0 || centre.y < 0 || centre.x >= screen.x || centre.y >= screen.y) return false;
    return CanvasHitTest::pressTaker(hits_.widgetAt(centre)) == obj;
}

void UiNavigator::collect(Engine& engine) {
    known_.clear();
    buttons_.clear();
    centres_.clear();
    const Vec2 screen = engine.input().screenSize();
    hits_.layOut(engine.scene(), engine.persistentScene(), screen);

    std::vector<Button*> pressable;
    std::vector<SceneObject*> controls;
    for (Canvas* c : hits_.canvases())
        if (c->object() && !c->object()->destroyed())
            collectUnder(c->object(), c->running(), pressable, controls);

    Vec2 centre;
    for (Button* b : pressable)
        if (reachable(b->object(), screen, centre)) {
            buttons_.push_back(b);
            centres_.push_back(centre);
        }
    bool driving = std::any_of(controls.begin(), controls.end(),
                               [&](const SceneObject* o) { return reachable(o, screen, centre); });
    live_ = !driving || engine.time().timeScale() == 0;
}

// --- keeping the focus --------------------------------------------------------------------------------

bool UiNavigator::offered(const Button* b) const {
    return contains(buttons_, b);
}

bool UiNavigator::known(const Button* b) const {
    return contains(known_, b);
}

void UiNavigator::remember(Button* b) {
    std::erase(history_, b);
    history_.push_back(b);
    if (history_.size() > kHistory) history_.erase(history_.begin());
}

void UiNavigator::setFocus(Button* b) {
    focus_ = b;
    if (g_owner == this) g_focused = focus();
}

void UiNavigator::refresh(Engine& engine) {
    engine_ = &engine;
    stale_ = false;
    collect(engine);
    // Buttons from before are only compared with those found now, never followed: they may be gone.
    std::erase_if(history_, [this](const Button* b) { return !known(b); });
    if (held_ && !offered(held_)) {
        if (known(held_)) held_->releaseUp();
        held_ = nullptr;
    }
    if (focus_ && (!offered(focus_) || !live_)) {
        if (known(focus_)) remember(focus_);
        focus_ = nullptr;
    }
    if (live_ && !focus_ && !buttons_.empty()) {
        // A question that appeared (quit? leave?) opens on its safe answer every time, so that Enter
        // pressed once more by habit does not quit.
        for (Button* b : buttons_)
            if (!focus_ && !contains(previous_, b) && namedLike(*b, {"no", "cancel"})) focus_ = b;
        // Back to where the player was before a panel covered it; else into what just appeared, what
        // leads on (a level, PLAY) before what leads away (back, quit, menu).
        for (auto it = history_.rbegin(); it != history_.rend() && !focus_; ++it)
            if (offered(*it)) focus_ = *it;
        auto leadsAway = [](const Button* b) {
            return namedLike(*b, {"back", "close", "quit", "exit", "menu", "home", "no", "cancel"});
        };
        for (Button* b : buttons_)
            if (!focus_ && !contains(previous_, b) && !leadsAway(b)) focus_ = b;
        for (Button* b : buttons_)
            if (!focus_ && !contains(previous_, b)) focus_ = b;
        if (!focus_) focus_ = buttons_.front();
    }
    previous_.assign(buttons_.begin(), buttons_.end());
    g_owner = this;
    g_focused = focus();
}

void UiNavigator::refreshIfStale() {
    if (stale_ && engine_) refresh(*engine_);
}

// --- what the player does -----------------------------------------------------------------------------

bool UiNavigator::move(Direction d) {
    refreshIfStale();
    if (!live_ || buttons_.empty()) return false;
    auto at = std::find(buttons_.begin(), buttons_.end(), focus_);
    if (at == buttons_.end()) {
        setFocus(buttons_.front());
        return true;
    }
    const Vec2 from = centres_[size_t(at - buttons_.begin())];
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        Vec2 delta = centres_[i] - from;  // screen pixels, y down
        float ahead = d == Direction::Right  ? delta.x
                      : d == Direction::Left ? -delta.x
                      : d == Direction::Down ? delta.y
                                             : -delta.y;
        float sideways = std::fabs(d == Direction::Left || d == Direction::Right ? delta.y : delta.x);
        if (!(ahead > 0.5f)) continue;
        float score = ahead + kSidewaysWeight * sideways;
        if (score < bestScore) {
            bestScore = score;
            best = buttons_[i];
        }
    }
    if (!best) return false;
    setFocus(best);
    return true;
}

bool UiNavigator::step(int delta) {
    refreshIfStale();
    if (!live_ || buttons_.empty()) return false;
    const int n = int(buttons_.size());
    auto at = std::find(buttons_.begin(), buttons_.end(), focus_);
    int i = at == buttons_.end() ? (delta > 0 ? -1 : 0) : int(at - buttons_.begin());
    setFocus(buttons_[size_t(((i + delta) % n + n) % n)]);
    return true;
}

bool UiNavigator::press() {
    refreshIfStale();
    if (!live_ || !focus_) return false;
    if (held_ && held_ != focus_) held_->releaseUp();
    held_ = focus_;
    held_->pressDown();
    stale_ = true;
    return true;
}

bool UiNavigator::release() {
    if (!held_) return false;
    refreshIfStale();  // lets go of a button that went away while held
    if (!held_) return true;
    Button* b = held_;
    held_ = nullptr;
    bool wasPressed = b->pressed();
    b->releaseUp();
    // As a finger that slid off before lifting: no click when the focus moved away meanwhile.
    if (wasPressed && b == focus_ && offered(b)) b->click();
    stale_ = true;
    return true;
}

void UiNavigator::cancel() {
    refreshIfStale();
    if (held_) held_->releaseUp();
    held_ = nullptr;
}

void UiNavigator::tap(Button* b) {
    b->pressDown();
    b->releaseUp();
    b->click();
    stale_ = true;
}

bool UiNavigator::back() {
    refreshIfStale();
    if (!live_) return false;
    for (Button* b : buttons_)
        if (namedLike(*b, {"back", "close", "skip", "resume", "no", "cancel"})) {
            tap(b);
            return true;
        }
    return false;
}

bool UiNavigator::menu() {
    refreshIfStale();
    if (live_ && back()) return true;
    // In play, and wherever a pause button still shows with nothing to back out of (a fade that leaves
    // it uncovered), Escape pauses.
    for (Button* b : buttons_)
        if (namedLike(*b, {"pause"})) {
            tap(b);
            return true;
        }
    return false;
}

}  // namespace nr
