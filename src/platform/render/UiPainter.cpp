/*
 * Turns canvas widgets and immediate-mode GUI items into sprites, images and glyphs that go to the
 * shared Batch2D in painting order. canvas() finds the scale and the root rectangle, walk() goes
 * down the object tree in unscaled canvas units, and widget() draws one object from a rectangle
 * already scaled to pixels. gui() is a separate path that stretches its own rectangles and meets
 * the first one in text() and minimap(). setFocus() and setMapWindow() leave state behind that
 * decides on the focus ring and the mini-map, so they have to come before the painting they should
 * affect.
 */
#include "platform/render/UiPainter.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIRect.h"

#include <algorithm>
#include <cmath>

namespace nr::render {

namespace {

const Color kButtonFace{0.11f, 0.45f, 0.95f, 1};  // buttons that bring no picture of their own
const Color kGuiButton{0.14f, 0.18f, 0.3f, 0.94f};
const Color kGuiBox{0.03f, 0.04f, 0.09f, 0.84f};

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
// Brightness weighted by channel: white gives 1, pure green 0.59 and pure blue 0.11.
float luma(Color c) {
    return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
}
// Moves each channel towards the grey of the same brightness, from unchanged at t = 0 to full grey
// at t = 1; alpha stays.
Color desaturate(Color c, float t) {
    float l = luma(c);
    return {lerpf(c.r, l, t), lerpf(c.g, l, t), lerpf(c.b, l, t), c.a};
}
// Takes the share f off both sides about the centre: a width of 100 with f = 0.05 becomes 95,
// moved in by 2.5. A negative f grows the rectangle.
GuiRect shrink(const GuiRect& r, float f) {
    float dw = r.w * f * 0.5f, dh = r.h * f * 0.5f;
    return {r.x + dw, r.y + dh, r.w - 2 * dw, r.h - 2 * dh};
}

}  // namespace

UiPainter::UiPainter(const FontAtlas& font, const SpriteAtlas& sprites, Batch2D& out)
    : font_(font), sprites_(sprites), out_(out) {}

void UiPainter::text(std::string_view s, float px, bool bold, const GuiRect& rect, TextAnchor align,
                     Color c) {
    if (s.empty() || c.a <= 0 || px < 1) return;
    glyphs_.clear();
    font_.layout(s, px, bold, rect, align, true, glyphs_);
    // The shadow goes out before the text so that it lies beneath it. Its offset is 6% of the size
    // but at least one pixel (40 px gives 2), and its alpha follows the text, so both fade
    // together.
    if (luma(c) > 0.55f) {
        float off = std::max(1.0f, std::round(px * 0.06f));
        out_.glyphs(glyphs_, {0, 0, 0, 0.55f * c.a}, off, off);
    }
    out_.glyphs(glyphs_, c);
}

void UiPainter::canvas(const Canvas& canvas, Vec2 screen) {
    const SceneObject* o = canvas.object();
    if (!o || !o->activeInHierarchy() || !canvas.running()) return;
    float s = canvas.scaleFactor(screen);
    Vec2 size = canvas.canvasSize(screen);
    walk(*o, {0, 0, size.x, size.y}, s, nullptr);
}

// Depth first, each parent before its children, so children cover their parent. `slider` is the
// nearest running slider above, and an inactive object hides its whole subtree.
void UiPainter::walk(const SceneObject& parent, const GuiRect& parentRect, float scale,
                     const Slider* slider) {
    for (const SceneObject* ch : parent.children()) {
        if (!ch->activeInHierarchy() || ch->getComponent<Canvas>()) continue;  // a nested canvas draws itself
        const auto* r = ch->getComponent<UIRect>();
        // An object without a UIRect hands its parent's rectangle on to its children.
        GuiRect rect = r ? r->rectIn(parentRect) : parentRect;
        // The fill of a slider built from parts shows the slider's share of it.
        if (slider && ch->name() == "Fill") rect.w *= slider->normalizedValue();
        // Only the copy that is drawn gets scaled. The children are laid out in the unscaled
        // rectangle, otherwise the scale would multiply at each level.
        widget(*ch, rect.scaled(scale), scale, slider);
        const auto* own = ch->getComponent<Slider>();
        walk(*ch, rect, scale, own && own->running() ? own : slider);
    }
}

void UiPainter::widget(const SceneObject& o, const GuiRect& rectIn, float scale, const Slider*) {
    GuiRect rect = rectIn;
    const auto* button = o.getComponent<Button>();
    if (button && !button->running()) button = nullptr;
    Color tint = Color::white();
    if (button) {
        tint = button->currentColor();
        if (!button->pressable()) tint = desaturate(tint, 0.7f);
        // The smaller rectangle also holds for the picture and text below; the focus ring uses
        // rectIn and keeps its size.
        if (button->pressed()) rect = shrink(rect, 0.05f);
    }

    const auto* image = o.getComponent<Image>();
    if (image && image->running()) {
        Color c = times(image->color, tint);
        // The product is greyed too, since greying the tint alone would leave a coloured image its
        // hue.
        if (button && !button->pressable()) c = desaturate(c, 0.7f);
        if (image->sprite == "minimap") {
            minimap(rect);
        } else {
            // Corners are capped at 30% of the height, so the top and bottom ones cannot meet:
            // border 40 at scale 1 in a height of 50 gives 15, not 20.
            const Sprite& sp = sprites_.find(image->sprite);
            if (image->filled)
                out_.filledSprite(rect, sp, c, int(image->fillMethod), image->fillAmount());
            else
                out_.sprite(rect, sp, c,
                            sp.border > 0 ? std::min(rect.h * 0.3f, sp.border * scale * 0.5f) : 0);
        }
    } else if (button && button->onScreen()) {  // a helper button (no size, no picture) draws nothing
        Color c = times(kButtonFace, tint);
        out_.sprite(rect, sprites_.find("button"), c, std::min(rect.h * 0.32f, 28 * scale));
    }

    if (button && button == focus_) {
        // The focus ring of pad and keyboard players: a bright frame just outside the button.
        GuiRect ring = shrink(rectIn, -0.06f);
        // Two margins add up, 6% of the size and then 5 units a side: at scale 1 a 100 by 50
        // button gets a ring of 116 by 63.
        float grow = 5 * scale;
        ring = {ring.x - grow, ring.y - grow, ring.w + 2 * grow, ring.h + 2 * grow};
        out_.sprite(ring, sprites_.find("frame"), {0.35f, 0.95f, 1.0f, 0.95f},
                    std::min(ring.h * 0.35f, 26 * scale));
    }

    // A slider with children is built from parts, which walk() draws; only a childless one is
    // painted here.
    if (const auto* slider = o.getComponent<Slider>(); slider && slider->running() && o.childCount() == 0) {
        float corner = rect.h * 0.5f;
        out_.sprite(rect, sprites_.find("rounded"), {0, 0, 0, 0.45f}, corner);
        // The fill is at least as wide as the bar is high, which leaves room for its round ends: a
        // 200 by 20 bar shows 20 at zero and 100 at half.
        GuiRect fill{rect.x, rect.y, std::max(rect.h, rect.w * slider->normalizedValue()), rect.h};
        out_.sprite(fill, sprites_.find("rounded"), {0.2f, 0.8f, 1.0f, 1}, corner);
        if (slider->interactable) {
            float d = rect.h * 1.6f;
            out_.sprite({fill.x + fill.w - d * 0.5f - rect.h * 0.3f, rect.y + rect.h * 0.5f - d * 0.5f, d, d},
                        sprites_.find("knob"), Color::white());
        }
    }

    if (const auto* toggle = o.getComponent<Toggle>(); toggle && toggle->running() && o.childCount() == 0) {
        // The box is the largest square that fits, at the left edge and centred in height.
        float side = std::min(rect.w, rect.h);
        GuiRect box{rect.x, rect.y + (rect.h - side) * 0.5f, side, side};
        out_.sprite(box, sprites_.find("rounded"), {0.1f, 0.12f, 0.2f, 0.9f}, side * 0.25f);
        if (toggle->isOn) out_.sprite(shrink(box, 0.2f), sprites_.find("check"), {0.3f, 1.0f, 0.5f, 1});
    }

    if (const auto* stick = o.getComponent<Joystick>(); stick && stick->running()) {
        if (!image || !image->running()) out_.sprite(rect, sprites_.find("joystick"), Color::white());
        if (!stick->handle || !stick->handle->getComponent<UIRect>()) {
            Vec2 v = stick->value();
            // The knob's travel stops at half the width however large the radius is. A positive y
            // value is subtracted below, so it moves the knob to a smaller y.
            float reach = std::min(stick->radius * scale, rect.w * 0.5f);
            float d = rect.w * 0.42f;
            float cx = rect.x + rect.w * 0.5f + v.x * reach, cy = rect.y + rect.h * 0.5f - v.y * reach;
            out_.sprite({cx - d * 0.5f, cy - d * 0.5f, d, d}, sprites_.find("knob"), {1, 1, 1, 0.9f});
        }
    }

    if (const auto* t = o.getComponent<Text>(); t && t->running() && !t->text.empty()) {
        Color c = t->color;
        if (button && !button->pressable()) c.a *= 0.6f;
        text(t->text, float(t->fontSize) * scale, t->bold || t->font == "Bold", rect, t->alignment, c);
    }
}

void UiPainter::gui(const std::vector<GuiItem>& items, Vec2 guiScreen, Vec2 screen) {
    // Both sizes are divisors below.
    if (guiScreen.x <= 0 || guiScreen.y <= 0) return;
    // Width and height stretch separately, while fonts and corners follow the height: from 800 by
    // 600 to 1600 by 900, a font of 20 becomes 30.
    const float sx = screen.x / guiScreen.x, sy = screen.y / guiScreen.y;
    for (const GuiItem& it : items) {
        GuiRect r{it.rect.x * sx, it.rect.y * sy, it.rect.w * sx, it.rect.h * sy};
        float px = float(it.fontSize) * sy;
        switch (it.kind) {
            case GuiKind::Label:
                text(it.text, px, false, r, it.alignment, it.color);
                break;
            case GuiKind::Button: {
                Color face = it.pressed ? Color{0.22f, 0.5f, 0.95f, 0.96f} : kGuiButton;
                out_.sprite(r, sprites_.find("button"), face, std::min(r.h * 0.35f, 14 * sy));
                out_.sprite(r, sprites_.find("frame"), {0.6f, 0.75f, 1.0f, 0.55f},
                            std::min(r.h * 0.35f, 14 * sy));
                text(it.text, px, true, r, TextAnchor::MiddleCenter, it.color);
                break;
            }
            case GuiKind::Box:
                out_.sprite(r, sprites_.find("panel"), kGuiBox, std::min(r.h * 0.2f, 16 * sy));
                text(it.text, px, true, {r.x, r.y + 6 * sy, r.w, r.h}, TextAnchor::UpperCenter, it.color);
                break;
            case GuiKind::Texture: {
                // For a texture item the text is the sprite's name, and "minimap" stands for the
                // live map instead of an atlas sprite.
                if (it.text == "minimap") {
                    minimap(r);
                    break;
                }
                const Sprite& sp = sprites_.find(it.text);
                out_.sprite(r, sp, it.color, sp.border > 0 ? std::min(r.h * 0.3f, 16 * sy) : 0);
                break;
            }
        }
    }
}

void UiPainter::setMapWindow(const float* uv) {
    // The eight numbers are copied, so the caller's array may go away; nullptr only clears the
    // flag, which keeps minimap() from using old ones.
    hasMap_ = uv != nullptr;
    if (uv) std::copy(uv, uv + 8, map_);
}

void UiPainter::minimap(const GuiRect& rect) {
    if (!hasMap_) return;
    out_.useTexture(UiTexture::Minimap);
    out_.image(rect, map_, Color::white());
    // The atlas has to be selected again before the frame, because the frame and the sprites after
    // it come from there.
    out_.useTexture(UiTexture::Atlas);
    float border = std::max(3.0f, rect.w * 0.035f);
    out_.sprite({rect.x - border, rect.y - border, rect.w + 2 * border, rect.h + 2 * border},
                sprites_.find("frame"), {0.85f, 0.92f, 1.0f, 0.9f}, border * 3);
}

}  // namespace nr::render
