#pragma once
// The immediate-mode GUI: what onGUI steps draw this frame, in pixels of the GUI screen (1920×1080
// unless the window sets another size; the window scales it to its own pixels).
//
// Every draw is recorded: lastFrame() holds the items of the last completed frame, so tests and
// scenarios can read what was shown and press buttons by caption (pressNext). A window adds a drawing
// backend (GuiBackend) behind the same calls.

#include "platform/math/Math.h"
#include "platform/ui/GuiRect.h"
#include "platform/ui/GuiSkin.h"
#include "platform/ui/TextAnchor.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class GuiBackend;

enum class GuiKind { Label, Button, Texture, Box };

/// One drawn item, with the state that was in effect when it was drawn.
struct GuiItem {
    GuiKind kind = GuiKind::Label;
    GuiRect rect;
    std::string text;  // caption, label text, or the picture name of a texture
    int fontSize = 0;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Color color = Color::white();
    std::string skin;      // name of the skin in effect (empty: none)
    bool pressed = false;  // buttons: this draw returned true
    float angle = 0;       // textures: degrees turned clockwise about the rectangle's centre
};

class Gui {
  public:
    static constexpr int kDefaultFontSize = 14;

    Gui();
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // --- drawing, from onGUI steps -----------------------------------------------------------------
    /// Text in a rectangle, with the current font size, alignment and colour.
    void label(const GuiRect& rect, std::string_view text);
    /// A button with a caption (centred); true when it was pressed this frame.
    bool button(const GuiRect& rect, std::string_view caption);
    /// A picture, stretched over the rectangle and turned `angle` degrees clockwise about its centre.
    void texture(const GuiRect& rect, std::string_view name, float angle = 0);
    /// A background panel with an optional title (centred at the top).
    void box(const GuiRect& rect, std::string_view text = {});

    // --- state; reset to the defaults at the start of every frame -----------------------------------
    void setSkin(const GuiSkin& skin) { skin_ = skin; }
    void clearSkin() { skin_ = GuiSkin{}; }
    /// The skin in effect, or nullptr when none is set.
    const GuiSkin* skin() const { return skin_.set() ? &skin_ : nullptr; }
    /// Font size of the following draws; 0 uses the skin's, else kDefaultFontSize.
    void setFontSize(int size) { fontSize_ = size; }
    int fontSize() const { return fontSize_; }
    /// Alignment of label text.
    void setAlignment(TextAnchor a) { alignment_ = a; }
    TextAnchor alignment() const { return alignment_; }
    /// Content colour (text and tint) of the following draws.
    void setColor(Color c) { color_ = c; }
    Color color() const { return color_; }

    /// The GUI screen size in pixels, which onGUI rectangles are laid out in.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    /// The window sets the GUI screen size (its aspect ratio at a reference height, for instance).
    void setScreenSize(int width, int height);

    /// Size in pixels of a picture, as registered by whoever loads pictures; 256×256 when unknown.
    Vec2 textureSize(std::string_view name) const;
    void setTextureSize(std::string name, Vec2 size);

    // --- frame, called by the engine around all onGUI steps -----------------------------------------
    void beginFrame();
    void endFrame();

    // --- record -------------------------------------------------------------------------------------
    /// The items drawn in the last completed frame, in drawing order.
    const std::vector<GuiItem>& lastFrame() const { return last_; }
    /// True when the last completed frame drew a label, button or box with exactly this text.
    bool drewText(std::string_view text) const;
    /// The next button(...) drawn with exactly this caption returns true, once.
    void pressNext(std::string_view caption);
    /// True while a pressNext for this caption has not been used by a draw yet.
    bool pressPending(std::string_view caption) const;

    /// Installs the window's drawing backend (nullptr: record only).
    void setBackend(std::unique_ptr<GuiBackend> backend);
    GuiBackend* backend() const { return backend_.get(); }

  private:
    GuiItem makeItem(GuiKind kind, const GuiRect& rect, std::string_view text, TextAnchor align) const;
    void resetState();

    std::vector<GuiItem> current_;
    std::vector<GuiItem> last_;
    std::map<std::string, int, std::less<>> pendingPresses_;
    std::map<std::string, Vec2, std::less<>> textureSizes_;
    std::unique_ptr<GuiBackend> backend_;
    GuiSkin skin_;
    int fontSize_ = 0;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    Color color_ = Color::white();
    int screenWidth_ = 1920;
    int screenHeight_ = 1080;
};

}  // namespace nr
