/*
 * Turns each draw call into a GuiItem stamped with the current font size, colour and skin name,
 * appends it to current_ and hands it to the backend if one is installed. beginFrame empties
 * current_ and resets the style; endFrame moves the finished list to last_, which drewText
 * searches. Scripted presses are kept apart as counts per caption, so they outlast frames until a
 * button with that caption is drawn.
 */
#include "platform/ui/Gui.h"

#include "platform/ui/GuiBackend.h"

#include <algorithm>

namespace nr {

Gui::Gui() = default;
Gui::~Gui() = default;

GuiItem Gui::makeItem(GuiKind kind, const GuiRect& rect, std::string_view text, TextAnchor align) const {
    GuiItem it;
    it.kind = kind;
    it.rect = rect;
    it.text = std::string(text);
    // The first positive size wins, so a negative one counts as unset. After setFontSize(0), a
    // skin of size 24 gives 24, and a skin without a size gives 14.
    it.fontSize = fontSize_ > 0 ? fontSize_ : (skin_.fontSize > 0 ? skin_.fontSize : kDefaultFontSize);
    it.alignment = align;
    it.color = color_;
    it.skin = skin_.name;
    return it;
}

void Gui::label(const GuiRect& rect, std::string_view text) {
    current_.push_back(makeItem(GuiKind::Label, rect, text, alignment_));
    if (backend_) backend_->draw(current_.back());
}

bool Gui::button(const GuiRect& rect, std::string_view caption) {
    GuiItem it = makeItem(GuiKind::Button, rect, caption, TextAnchor::MiddleCenter);
    if (auto p = pendingPresses_.find(caption); p != pendingPresses_.end()) {
        it.pressed = true;
        // Each draw uses up one press: after two pressNext calls the next two draws of this
        // caption return true. The entry must go at zero, because pressPending only looks for its
        // presence.
        if (--p->second == 0) pendingPresses_.erase(p);
    }
    // The backend draws the button even when a scripted press already decided the answer.
    if (backend_ && backend_->button(it)) it.pressed = true;
    // The item is moved away here, so the answer is read from the stored copy.
    current_.push_back(std::move(it));
    return current_.back().pressed;
}

void Gui::texture(const GuiRect& rect, std::string_view name, float angle) {
    current_.push_back(makeItem(GuiKind::Texture, rect, name, TextAnchor::MiddleCenter));
    current_.back().angle = angle;
    if (backend_) backend_->draw(current_.back());
}

void Gui::box(const GuiRect& rect, std::string_view text) {
    current_.push_back(makeItem(GuiKind::Box, rect, text, TextAnchor::UpperCenter));
    if (backend_) backend_->draw(current_.back());
}

void Gui::setScreenSize(int width, int height) {
    // A zero or negative size becomes 1, so neither side of the GUI screen is ever empty.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}

Vec2 Gui::textureSize(std::string_view name) const {
    auto it = textureSizes_.find(name);
    return it != textureSizes_.end() ? it->second : Vec2{256, 256};
}

void Gui::setTextureSize(std::string name, Vec2 size) {
    textureSizes_[std::move(name)] = size;
}

void Gui::resetState() {
    skin_ = GuiSkin{};
    fontSize_ = 0;
    alignment_ = TextAnchor::UpperLeft;
    color_ = Color::white();
}

void Gui::beginFrame() {
    current_.clear();
    resetState();
    if (backend_) backend_->beginFrame(screenWidth_, screenHeight_);
}

void Gui::endFrame() {
    if (backend_) backend_->endFrame();
    // The swap hands the items over without copying them; the clear then drops those of the frame
    // before.
    last_.swap(current_);
    current_.clear();
}

bool Gui::drewText(std::string_view text) const {
    // A texture item keeps its picture name in text, so it is left out: a picture called "hud" is
    // not the text "hud".
    return std::any_of(last_.begin(), last_.end(),
                       [&](const GuiItem& it) { return it.kind != GuiKind::Texture && it.text == text; });
}

void Gui::pressNext(std::string_view caption) {
    auto it = pendingPresses_.find(caption);
    if (it == pendingPresses_.end())
        pendingPresses_.emplace(std::string(caption), 1);
    else
        ++it->second;
}

bool Gui::pressPending(std::string_view caption) const {
    return pendingPresses_.find(caption) != pendingPresses_.end();
}

void Gui::setBackend(std::unique_ptr<GuiBackend> backend) {
    backend_ = std::move(backend);
}

}  // namespace nr
