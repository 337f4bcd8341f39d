#pragma once
// Draws the immediate-mode GUI in the window through Dear ImGui: each item goes at its rectangle on one
// full-screen, see-through ImGui window, scaled from the GUI screen to the window's pixels (text is laid
// out at the pixel size it shows at, so it stays sharp), with the skin's look. Buttons answer the
// engine's pointer (mouse or touch alike): a click is a press and a release on the same button, and a
// pointer held on a canvas widget never reaches them.
//
// ImGui is fed from the engine's Input only, never from window events, so it cannot take the game's
// keys. Without initGl() the frames still run (fonts, layout, clicks): the tests use it that way.

#include "platform/ui/GuiBackend.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ImGuiContext;
struct ImFont;
struct ImFontAtlas;
struct ImDrawList;

namespace nr {

class Input;

class ImGuiGuiBackend : public GuiBackend {
  public:
    /// Where a UI picture lives: its GL texture and corners (u0, v0, u1, v1); false for a stand-in.
    using PictureLookup =
        std::function<bool(std::string_view name, unsigned& texture, float uv[4], float& borderShare)>;

    static constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

    /// Creates the ImGui context and starts building the font atlas from DejaVuSans(-Bold).ttf in
    /// `fontDir` on another thread (the first frame waits for it; ImGui's own font, with a console
    /// error, when they cannot be read). `input` and `gui` must outlive the backend; `gui` gives the
    /// skin in effect while an item is drawn.
    ImGuiGuiBackend(const Input& input, const Gui& gui, PictureLookup pictures,
                    const std::string& fontDir = kFontDir);
    ~ImGuiGuiBackend() override;
    ImGuiGuiBackend(const ImGuiGuiBackend&) = delete;
    ImGuiGuiBackend& operator=(const ImGuiGuiBackend&) = delete;

    /// Sets up ImGui's OpenGL drawing; call with the GL 3.3 core context current. False (and logged)
    /// when it cannot: the GUI then still answers clicks but is not seen.
    bool initGl();
    /// Frees ImGui's GL objects; call while the context is still current, before it goes.
    void shutdownGl();
    /// True when the atlas holds the DejaVu faces (not the fallback font); waits for the atlas.
    bool fontsLoaded();

    /// False: the buttons do not answer the pointer (nor show hover or press), as in a scenario's
    /// window, which must play exactly as a headless run.
    void setPointerEnabled(bool on) { pointerEnabled_ = on; }

    /// Pixels of the drawable the GUI screen is stretched over, from the next frame on (until set, the
    /// size of the last render(), else the GUI screen itself).
    void setDrawableSize(int width, int height);

    void beginFrame(int screenWidth, int screenHeight) override;
    void draw(const GuiItem& item) override;
    bool button(const GuiItem& item) override;
    void endFrame() override;

    /// Draws the last completed frame over what the renderer drew into the drawable's framebuffer.
    void render(int drawableWidth, int drawableHeight);

  private:
    void makeCurrent() const;
    void buildFonts(const std::string& fontDir);
    void waitForFonts();
    void shrinkFontTexture();
    ImFont* fontFor(float pixelSize, bool bold) const;
    void text(ImDrawList& dl, std::string_view s, float px, bool bold, float x, float y, float w, float h,
              TextAnchor align, Color c) const;
    void turnedPicture(ImDrawList& dl, std::string_view name, float x, float y, float w, float h, Color tint,
                       float degrees) const;
    void picture(ImDrawList& dl, std::string_view name, float x, float y, float w, float h, Color tint,
                 float corner) const;

    const Input& input_;
    const Gui& gui_;
    PictureLookup pictures_;
    std::unique_ptr<ImFontAtlas> atlas_;  // the context's, built on another thread
    std::future<void> fontsBuilt_;
    std::string fontError_;  // said on the main thread once the atlas is in
    ImGuiContext* context_ = nullptr;
    std::vector<unsigned char> regularTtf_, boldTtf_;  // the faces, until the atlas is built
    std::vector<ImFont*> regular_, bold_;              // one per baked size, smallest first
    bool fontsLoaded_ = false;
    bool glReady_ = false;
    bool inFrame_ = false;
    bool pointerEnabled_ = true;
    int drawableW_ = 0, drawableH_ = 0;
    float sx_ = 1, sy_ = 1;  // GUI screen pixels to drawable pixels
    double lastTime_ = 0;    // seconds, for ImGui's frame time
};

}  // namespace nr
