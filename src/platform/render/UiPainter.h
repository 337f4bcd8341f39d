#pragma once
// Lays the 2D overlay out on the CPU: the widgets of a canvas scaled to the screen (images, filled
// images, buttons with their pressed and disabled looks, texts, sliders, toggles, joysticks), the items
// of the immediate-mode GUI scaled from the GUI screen, and the mini-map picture.

#include "platform/render/Batch2D.h"
#include "platform/ui/Gui.h"

#include <vector>

namespace nr {

class Button;
class Canvas;
class SceneObject;
class Slider;
}  // namespace nr

namespace nr::render {

class UiPainter {
  public:
    UiPainter(const FontAtlas& font, const SpriteAtlas& sprites, Batch2D& out);

    /// Every active widget under the canvas, in drawing order, for a screen of `screen` pixels.
    void canvas(const Canvas& canvas, Vec2 screen);
    /// The button a pad or keyboard player has in focus, ringed when its canvas is painted (nullptr: none).
    void setFocus(const Button* button) { focus_ = button; }
    /// GUI items drawn on a GUI screen of `guiScreen` pixels, stretched to `screen`.
    void gui(const std::vector<GuiItem>& items, Vec2 guiScreen, Vec2 screen);
    /// The window of the city map the mini-map shows (corner texture coordinates, see Batch2D::image),
    /// or nullptr when there is no map this frame.
    void setMapWindow(const float* uv);
    /// The mini-map's picture in a framed square (nothing without a map window).
    void minimap(const GuiRect& rect);
    /// Text in a rectangle, with a soft shadow under light colours.
    void text(std::string_view s, float pixelSize, bool bold, const GuiRect& rect, TextAnchor align, Color c);

  private:
    void widget(const SceneObject& o, const GuiRect& rect, float scale, const Slider* slider);
    void walk(const SceneObject& parent, const GuiRect& parentRect, float scale, const Slider* slider);

    const FontAtlas& font_;
    const SpriteAtlas& sprites_;
    Batch2D& out_;
    std::vector<PlacedGlyph> glyphs_;
    float map_[8] = {};
    bool hasMap_ = false;
    const Button* focus_ = nullptr;
};

}  // namespace nr::render
