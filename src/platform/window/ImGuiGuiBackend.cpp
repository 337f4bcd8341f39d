/*
 * Turns each frame's GUI items into shapes and text on one ImGui window and reports which buttons
 * were clicked. A frame runs beginFrame(), then draw() and button() in painting order, then
 * endFrame(), and render() sends the finished draw data to OpenGL. beginFrame() sets the scale
 * from GUI screen to drawable pixels that the item calls use, and feeds ImGui the pointer that
 * button() is answered from. The font atlas is filled on another thread, so what that thread
 * writes may be read only after waitForFonts(). Calls made outside an open frame draw nothing and
 * click nothing.
 */
#include "platform/window/ImGuiGuiBackend.h"

#include "platform/input/Input.h"
#include "platform/services/Console.h"

#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>

namespace nr {

namespace {

// Pixel sizes the faces are rasterised at; text is drawn from the nearest one at or above the size it
// shows at, so no size is ever stretched up and none shrinks by more than half again.
constexpr std::array<float, 5> kBakedSizes = {13, 20, 30, 45, 68};

// Latin-1 and the few symbols the game's texts use (dashes, quotes, arrows, ticks, stars).
const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                           0x2022, 0x2022, 0x2026, 0x2026, 0x20AC, 0x20AC, 0x2190, 0x2193,
                           0x25B2, 0x25B2, 0x25B6, 0x25B6, 0x25BC, 0x25BC, 0x25C0, 0x25C0,
                           0x2605, 0x2605, 0x2713, 0x2713, 0x2715, 0x2715, 0};

// Looks without a skin: the same dark-blue faces as the canvas widgets of the night city.
const Color kButtonFace{0.14f, 0.18f, 0.3f, 0.94f};
// Only for buttons drawn without a skin; with one, lighter() derives the hover and pressed faces
// from the skin's own colour.
const Color kButtonHover{0.19f, 0.25f, 0.42f, 0.96f};
const Color kButtonDown{0.22f, 0.5f, 0.95f, 0.96f};
const Color kButtonRim{0.6f, 0.75f, 1.0f, 0.55f};
const Color kBoxFace{0.03f, 0.04f, 0.09f, 0.84f};

// The window covers everything and stays open through the frame, so it must not scroll, move or
// come to the front by itself.
constexpr ImGuiWindowFlags kScreenWindow =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoScrollWithMouse;

// Clamps each channel and rounds it to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. The shifts
// are ImGui's own, so the byte order follows its build.
ImU32 packed(Color c) {
    auto b = [](float v) { return ImU32(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return b(c.r) << IM_COL32_R_SHIFT | b(c.g) << IM_COL32_G_SHIFT | b(c.b) << IM_COL32_B_SHIFT |
           b(c.a) << IM_COL32_A_SHIFT;
}
Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
// Adds the same amount to each colour channel, stopping at 1, and keeps the alpha: 0.9 raised by
// 0.2 gives 1.
Color lighter(Color c, float by) {
    return {std::min(1.0f, c.r + by), std::min(1.0f, c.g + by), std::min(1.0f, c.b + by), c.a};
}
// The weights add up to 1, so white gives 1. text() compares this with 0.55: pure green (0.59)
// counts as light, pure red (0.3) does not.
float luma(Color c) {
    return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
}

// An empty file counts as a failure too, so a true result means there are bytes to parse.
bool readFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !out.empty();
}

// Bytes of the UTF-8 character that starts with `lead`, at most `left`.
long utf8Length(char lead, long left) {
    // The lead byte's high bits tell the length: 0xE2 & 0xF0 is 0xE0, so 3 bytes. A stray
    // continuation byte counts as 1, which keeps the caller moving forward, and the minimum keeps
    // it inside the text.
    const auto b = static_cast<unsigned char>(lead);
    const long n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    return std::min(n, left);
}

// The steady clock never runs backwards when the wall clock is set. Its start is arbitrary, so
// only differences between two readings mean something.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The context is handed the atlas rather than making one, so destroying the context leaves the
// atlas to `atlas_`.
ImGuiGuiBackend::ImGuiGuiBackend(const Input& input, const Gui& gui, PictureLookup pictures,
                                 const std::string& fontDir)
    : input_(input), gui_(gui), pictures_(std::move(pictures)), atlas_(std::make_unique<ImFontAtlas>()) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext(atlas_.get());
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;  // the window owns the cursor
    io.ConfigFlags &= ~(ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad);
    io.DisplaySize = ImVec2(float(gui.screenWidth()), float(gui.screenHeight()));
    ImGui::SetCurrentContext(previous);
    // The faces rasterise while the first scene loads; the first frame waits for them. Until then no
    // context is left current, as ImGui counts its allocations in the current one.
    fontsBuilt_ = std::async(std::launch::async, [this, fontDir] { buildFonts(fontDir); });
}

ImGuiGuiBackend::~ImGuiGuiBackend() {
    // The builder thread works on this object's members, so it must finish before any of them
    // goes.
    waitForFonts();
    makeCurrent();
    // A frame still open is closed without Render(), as nobody will draw it.
    if (inFrame_) {
        ImGui::End();
        ImGui::EndFrame();
    }
    // The OpenGL backend keeps its state in the ImGui context, so it shuts down before the context
    // is destroyed.
    shutdownGl();
    ImGui::DestroyContext(context_);
}

// ImGui works on one global current context, so each method that calls into it selects this one
// first.
void ImGuiGuiBackend::makeCurrent() const {
    ImGui::SetCurrentContext(context_);
}

// Runs on the builder thread and takes no lock: the future is what hands over the atlas, both font
// lists, `fontsLoaded_` and `fontError_`. An error is stored here and logged by waitForFonts().
void ImGuiGuiBackend::buildFonts(const std::string& fontDir) {
    ImFontAtlas& atlas = *atlas_;
    atlas.Flags |= ImFontAtlasFlags_NoMouseCursors;
    fontsLoaded_ = readFile(fontDir + "/DejaVuSans.ttf", regularTtf_) &&
                   readFile(fontDir + "/DejaVuSans-Bold.ttf", boldTtf_);
    if (fontsLoaded_) {
        for (std::vector<unsigned char>* ttf : {&regularTtf_, &boldTtf_}) {
            // The sizes go in ascending, which keeps each list smallest first as fontFor() needs.
            for (float size : kBakedSizes) {
                ImFontConfig cfg;
                cfg.FontDataOwnedByAtlas = false;  // the atlas takes a copy of its own
                // The 13 and 20 pixel faces get twice the horizontal samples, where finer
                // placement shows most; the larger ones do without and take less atlas room.
                cfg.OversampleH = size <= 20 ? 2 : 1;
                cfg.OversampleV = 1;
                // The atlas keeps the pointer to the glyph ranges instead of copying them, so
                // kGlyphs has to be a lasting array.
                ImFont* f = atlas.AddFontFromMemoryTTF(ttf->data(), int(ttf->size()), size, &cfg, kGlyphs);
                (ttf == &regularTtf_ ? regular_ : bold_).push_back(f);
            }
        }
        if (atlas.Build()) {
            // The faces' files (and the atlas's copy of them for every size) are no longer needed once
            // the glyphs are drawn.
            atlas.ClearInputData();
            // Swapping with an empty vector gives the memory back; clear() would keep the
            // capacity.
            std::vector<unsigned char>().swap(regularTtf_);
            std::vector<unsigned char>().swap(boldTtf_);
            return;
        }
        fontError_ = "gui: the font atlas cannot be built; using a fallback font";
        atlas.Clear();
        // Clear() destroyed the fonts these pointers led to, so both lists are emptied before the
        // fallback goes in.
        regular_.clear(), bold_.clear();
        fontsLoaded_ = false;
    } else {
        fontError_ = "gui: cannot read DejaVuSans.ttf and DejaVuSans-Bold.ttf in " + fontDir +
                     "; using a fallback font";
    }
    // One font serves as regular and bold at every size. This also keeps both lists from being
    // empty, which fontFor() relies on.
    ImFont* f = atlas.AddFontDefault();
    regular_ = bold_ = {f};
    atlas.Build();
}

// get() blocks until the builder is done and leaves the future invalid, so later calls return at
// once and an error is logged a single time.
void ImGuiGuiBackend::waitForFonts() {
    if (!fontsBuilt_.valid()) return;
    fontsBuilt_.get();
    if (!fontError_.empty()) logError("{}", fontError_);
}

bool ImGuiGuiBackend::fontsLoaded() {
    waitForFonts();
    return fontsLoaded_;
}

// The first face that is large enough wins, with 2% of slack: 20.4 px asks for 19.99 and takes the
// 20 face, while 21 px asks for 20.58 and takes the 30. Beyond the largest face, the largest is
// used.
ImFont* ImGuiGuiBackend::fontFor(float px, bool bold) const {
    const std::vector<ImFont*>& set = bold ? bold_ : regular_;
    for (ImFont* f : set)
        if (f->FontSize >= px * 0.98f) return f;
    return set.back();
}

// May be called again once it has succeeded. After a failure `glReady_` stays false, so
// beginFrame() and render() skip their OpenGL steps while layout and clicks go on.
bool ImGuiGuiBackend::initGl() {
    if (glReady_) return true;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    makeCurrent();
    glReady_ = ImGui_ImplOpenGL3_Init("#version 330 core");
    ImGui::SetCurrentContext(previous);
    if (!glReady_) logError("gui: Dear ImGui cannot draw with this OpenGL context; the GUI is not shown");
    return glReady_;
}

// Does nothing when OpenGL was never set up or is already shut down, so the destructor can call it
// after the owner has.
void ImGuiGuiBackend::shutdownGl() {
    if (!glReady_) return;
    makeCurrent();
    ImGui_ImplOpenGL3_Shutdown();
    glReady_ = false;
}

void ImGuiGuiBackend::shrinkFontTexture() {
    // The backend made its font texture four bytes a texel, white with the coverage as alpha: the same
    // texture name now holds the coverage alone, one byte a texel, read back as white and alpha, and
    // the atlas's own copies go (a backend makes its texture once: shutdownGl() ends it).
    ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    unsigned char* coverage = nullptr;
    int w = 0, h = 0;
    // The pixels belong to the atlas and are valid until ClearTexData() below, so the upload has
    // to come first.
    fonts.GetTexDataAsAlpha8(&coverage, &w, &h);
    // The texture binding and unpack alignment are shared with the rest of the program's drawing,
    // so they are saved here and put back after the upload.
    GLint bound = 0, alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(fonts.TexID)));
    // Rows are packed at one byte a texel. With an alignment of 4, OpenGL would expect padding
    // after each row whose width is not a multiple of 4 and read the glyphs skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    // Sampling gives (1, 1, 1, coverage), the same as the four-byte texture did, so ImGui's shader
    // needs no change.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    fonts.ClearTexData();
}

// Sizes of zero or less are ignored, so the last usable size stays in force. beginFrame() alone
// turns the size into a scale, so a frame already open keeps its own.
void ImGuiGuiBackend::setDrawableSize(int width, int height) {
    if (width > 0 && height > 0) drawableW_ = width, drawableH_ = height;
}

void ImGuiGuiBackend::beginFrame(int screenWidth, int screenHeight) {
    waitForFonts();
    makeCurrent();
    if (inFrame_) endFrame();  // a frame left open is closed, so the new one starts clean
    ImGuiIO& io = ImGui::GetIO();
    // At least 1, as both are divisors below.
    const float gw = float(std::max(1, screenWidth)), gh = float(std::max(1, screenHeight));
    const float dw = drawableW_ > 0 ? float(drawableW_) : gw, dh = drawableH_ > 0 ? float(drawableH_) : gh;
    // Each axis has its own scale: an 800x600 GUI screen on a 1600x900 drawable gives 2 and 1.5.
    // Font sizes follow `sy_` alone, so letters keep their proportions.
    sx_ = dw / gw, sy_ = dh / gh;
    io.DisplaySize = ImVec2(dw, dh);
    // DisplaySize is already in drawable pixels, so no further scale applies; render() changes it
    // only when the size differs by then.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    const double now = nowSeconds();
    // ImGui requires a time step above zero, so two frames within one clock tick still get 0.0001
    // s. The first frame has nothing to measure from and takes 1/60 s.
    io.DeltaTime = lastTime_ > 0 ? float(std::max(1e-4, now - lastTime_)) : 1.0f / 60.0f;
    lastTime_ = now;

    // The pointer comes in the screen pixels Input measures, whatever fed it (mouse, finger, script).
    const PointerState& p = input_.pointer();
    const Vec2 screen = input_.screenSize();
    // -FLT_MAX is ImGui's sign for no mouse at all, so nothing is hovered.
    io.MousePos = pointerEnabled_ && screen.x > 0 && screen.y > 0
                      ? ImVec2(p.position.x * dw / screen.x, p.position.y * dh / screen.y)
                      : ImVec2(-FLT_MAX, -FLT_MAX);
    std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
    // A pointer held by a canvas widget (the joystick, a hold button) is that widget's alone.
    io.MouseDown[0] = pointerEnabled_ && p.pressed && !input_.pointerOnWidget();

    if (glReady_) {
        ImGui_ImplOpenGL3_NewFrame();
        // The shrink drops the RGBA pixels, which makes this condition false from then on: it
        // happens once per texture.
        if (io.Fonts->TexID && io.Fonts->TexPixelsRGBA32) shrinkFontTexture();
    }
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    // Begin() reads these styles, so they are set before it and can be popped right after.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::Begin("##gui", nullptr, kScreenWindow);
    ImGui::PopStyleVar(2);
    inFrame_ = true;
}

// Breaks the text into lines first, since vertical placement needs their number, then draws them
// one by one. Each line is `px` high, and a width of zero or less turns wrapping off.
void ImGuiGuiBackend::text(ImDrawList& dl, std::string_view s, float px, bool bold, float x, float y, float w,
                           float h, TextAnchor align, Color c) const {
    if (s.empty() || c.a <= 0 || px < 1) return;
    ImFont* font = fontFor(px, bold);
    const float scale = px / font->FontSize;

    // Lines: at '\n', and words wrapped at the rectangle's width.
    struct Line {
        // These point into `s`, so they last only as long as this call.
        const char *begin, *end;
        float width;
    };
    std::vector<Line> lines;
    const char* at = s.data();
    const char* const end = s.data() + s.size();
    // One pass per hard line. The inner loop runs at least once, so an empty line still takes its
    // height: "a\n\nb" makes three lines.
    while (true) {
        const char* hardEnd = std::find(at, end, '\n');
        do {
            const char* cut = w > 0 ? font->CalcWordWrapPositionA(scale, at, hardEnd, w) : hardEnd;
            if (cut <= at && at < hardEnd)
                cut = at + utf8Length(*at, hardEnd - at);  // too narrow: one still shows
            // Spaces at a break are left out of the width, or centred and right-aligned lines
            // would sit too far left; those after the break are skipped so that the next line
            // starts with a word.
            const char* trimmed = cut;
            while (trimmed > at && trimmed[-1] == ' ') --trimmed;
            lines.push_back({at, trimmed, font->CalcTextSizeA(px, FLT_MAX, 0, at, trimmed).x});
            at = cut;
            while (at < hardEnd && *at == ' ') ++at;
        } while (at < hardEnd);
        if (hardEnd == end) break;
        at = hardEnd + 1;
    }

    // The anchor's value is read as a row of three by three: 5 gives column 2 and row 1,
    // right-aligned at middle height.
    const int col = int(align) % 3, row = int(align) / 3;
    // Three lines of 20 px in a height of 100 leave 40, so a middle block starts 20 down. Text
    // taller than its rectangle sticks out evenly at both ends.
    const float blockH = px * float(lines.size());
    float top = y + (row == 0 ? 0 : row == 1 ? (h - blockH) * 0.5f : h - blockH);
    const bool shadow = luma(c) > 0.55f;  // light text keeps its edge over a light sky
    const float off = std::max(1.0f, std::round(px * 0.06f));
    // The shadow's alpha follows the text's, so both fade together.
    const ImU32 ink = packed(c), shade = packed({0, 0, 0, 0.55f * c.a});
    for (const Line& line : lines) {
        // Whole pixels keep the text from shimmering as it moves.
        ImVec2 pos(std::round(x + (col == 0   ? 0
                                   : col == 1 ? (w - line.width) * 0.5f
                                              : w - line.width)),
                   std::round(top));
        if (line.end > line.begin) {
            if (shadow) dl.AddText(font, px, ImVec2(pos.x + off, pos.y + off), shade, line.begin, line.end);
            dl.AddText(font, px, pos, ink, line.begin, line.end);
        }
        // `top` itself is not rounded, so rounding errors do not add up over many lines.
        top += px;
    }
}

void ImGuiGuiBackend::picture(ImDrawList& dl, std::string_view name, float x, float y, float w, float h,
                              Color tint, float corner) const {
    if (!pictures_ || w <= 0 || h <= 0 || tint.a <= 0) return;
    unsigned tex = 0;
    float uv[4] = {0, 0, 0, 0};
    float border = 0;  // the picture's own nine-slice border, a share of its side
    pictures_(name, tex, uv, border);
    if (!tex) return;
    const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex));
    const ImU32 col = packed(tint);
    if (corner <= 0 || border <= 0) {
        dl.AddImage(id, ImVec2(x, y), ImVec2(x + w, y + h), ImVec2(uv[0], uv[1]), ImVec2(uv[2], uv[3]), col);
        return;
    }
    // Corners may not overlap: 16 on a width of 20 becomes 10. The middle column then has no
    // width, and the loop below leaves it out.
    corner = std::min({corner, w * 0.5f, h * 0.5f});
    // The border is a share of the picture's own part of the texture: u from 0.25 to 0.75 with a
    // border of 0.2 gives 0.1.
    const float bu = (uv[2] - uv[0]) * border, bv = (uv[3] - uv[1]) * border;
    const float xs[4] = {x, x + corner, x + w - corner, x + w};
    const float ys[4] = {y, y + corner, y + h - corner, y + h};
    const float us[4] = {uv[0], uv[0] + bu, uv[2] - bu, uv[2]};
    const float vs[4] = {uv[1], uv[1] + bv, uv[3] - bv, uv[3]};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                dl.AddImage(id, ImVec2(xs[i], ys[j]), ImVec2(xs[i + 1], ys[j + 1]), ImVec2(us[i], vs[j]),
                            ImVec2(us[i + 1], vs[j + 1]), col);
}

void ImGuiGuiBackend::turnedPicture(ImDrawList& dl, std::string_view name, float x, float y, float w, float h,
                                    Color tint, float degrees) const {
    if (!pictures_ || w <= 0 || h <= 0 || tint.a <= 0) return;
    unsigned tex = 0;
    float uv[4] = {0, 0, 0, 0};
    float border = 0;
    pictures_(name, tex, uv, border);
    if (!tex) return;
    // The corners turned about the centre; screen y is down, so a positive angle turns clockwise.
    const float a = degrees * kDeg2Rad, c = std::cos(a), s = std::sin(a);
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    // At 90 degrees the top left corner (-hw, -hh) lands at (hh, -hw), the top right. The size is
    // kept, so a turned picture can reach outside its rectangle.
    auto corner = [&](float dx, float dy) { return ImVec2(cx + dx * c - dy * s, cy + dx * s + dy * c); };
    const float hw = w * 0.5f, hh = h * 0.5f;
    dl.AddImageQuad(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), corner(-hw, -hh),
                    corner(hw, -hh), corner(hw, hh), corner(-hw, hh), ImVec2(uv[0], uv[1]),
                    ImVec2(uv[2], uv[1]), ImVec2(uv[2], uv[3]), ImVec2(uv[0], uv[3]), packed(tint));
}

// Items share one window draw list, so a later item covers an earlier one.
void ImGuiGuiBackend::draw(const GuiItem& item) {
    if (!inFrame_) return;
    makeCurrent();
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const GuiSkin* skin = gui_.skin();
    const float x = item.rect.x * sx_, y = item.rect.y * sy_, w = item.rect.w * sx_, h = item.rect.h * sy_;
    const float px = float(item.fontSize) * sy_;
    const Color ink = skin ? times(skin->textColor, item.color) : item.color;
    const bool boldSkin = skin && skin->font == "Bold";
    switch (item.kind) {
        case GuiKind::Label:
            text(dl, item.text, px, boldSkin, x, y, w, h, item.alignment, ink);
            break;
        case GuiKind::Box: {
            // A fifth of the height, at most 16 GUI pixels: at scale 1 a box 60 high gets 12, one
            // 200 high gets 16.
            const float corner = std::min(h * 0.2f, 16 * sy_);
            if (!skin)
                picture(dl, "panel", x, y, w, h, kBoxFace, corner);
            else if (!skin->boxBackground.empty())
                picture(dl, skin->boxBackground, x, y, w, h, skin->boxColor, corner);
            else
                dl.AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), packed(skin->boxColor), corner * 0.5f);
            // A box caption is bold unless the skin names another font, whereas a label is bold
            // only when the skin says "Bold".
            const bool bold = !skin || skin->font.empty() || boldSkin;
            text(dl, item.text, px, bold, x, y + 6 * sy_, w, h, TextAnchor::UpperCenter, ink);
            break;
        }
        case GuiKind::Texture:
            if (item.angle != 0)
                turnedPicture(dl, item.text, x, y, w, h, item.color, item.angle);
            else
                picture(dl, item.text, x, y, w, h, item.color, std::min(h * 0.3f, 16 * sy_));
            break;
        case GuiKind::Button:
            break;  // drawn by button()
    }
}

// Asks ImGui about the pointer before drawing, so the face shows this frame's state. The result is
// true in the one frame where the press is let go on the button.
bool ImGuiGuiBackend::button(const GuiItem& item) {
    if (!inFrame_) return false;
    makeCurrent();
    const float x = item.rect.x * sx_, y = item.rect.y * sy_, w = item.rect.w * sx_, h = item.rect.h * sy_;
    // One button is the same caption at the same place from frame to frame.
    ImGui::PushID(item.text.data(), item.text.data() + item.text.size());
    // Rounded GUI coordinates, not drawable ones, so resizing the window does not change the
    // identity. x 10 and y 20 give 81930. A button that moves while held becomes another one and
    // loses its click.
    ImGui::PushID(int(std::lround(item.rect.x)) * 8191 + int(std::lround(item.rect.y)));
    ImGui::PushID(int(std::lround(item.rect.w)) * 8191 + int(std::lround(item.rect.h)));
    bool clicked = false, held = false, hovered = false;
    // ImGui does not accept an invisible button without a size, so an empty one is never clicked.
    if (w > 0 && h > 0) {
        ImGui::SetCursorScreenPos(ImVec2(x, y));
        clicked = ImGui::InvisibleButton("##button", ImVec2(w, h));
        held = ImGui::IsItemActive();
        hovered = ImGui::IsItemHovered();
    }
    ImGui::PopID();
    ImGui::PopID();
    ImGui::PopID();

    ImDrawList& dl = *ImGui::GetWindowDrawList();
    const GuiSkin* skin = gui_.skin();
    // `item.pressed` changes only the look; what is returned depends on ImGui's click alone.
    const bool down = held || item.pressed || clicked;
    const float corner = std::min(h * 0.35f, 14 * sy_);
    if (!skin) {
        picture(dl, "button", x, y, w, h, down ? kButtonDown : hovered ? kButtonHover : kButtonFace, corner);
        picture(dl, "frame", x, y, w, h, kButtonRim, corner);
    } else {
        const Color face = down      ? lighter(skin->buttonColor, 0.2f)
                           : hovered ? lighter(skin->buttonColor, 0.08f)
                                     : skin->buttonColor;
        if (!skin->buttonBackground.empty())
            picture(dl, skin->buttonBackground, x, y, w, h, face, corner);
        else
            dl.AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), packed(face), corner * 0.5f);
    }
    const Color ink = skin ? times(skin->textColor, item.color) : item.color;
    const bool bold = !skin || skin->font.empty() || skin->font == "Bold";
    // A held button's caption sinks a little with its face.
    const float sink = held ? std::round(2 * sy_) : 0;
    text(dl, item.text, float(item.fontSize) * sy_, bold, x, y + sink, w, h, TextAnchor::MiddleCenter, ink);
    return clicked;
}

// Render() only completes the vertex lists and touches no OpenGL, so frames can end without
// initGl(). The lists stay available to render() until the next frame begins.
void ImGuiGuiBackend::endFrame() {
    if (!inFrame_) return;
    makeCurrent();
    ImGui::End();
    ImGui::Render();
    inFrame_ = false;
}

void ImGuiGuiBackend::render(int drawableWidth, int drawableHeight) {
    if (drawableWidth <= 0 || drawableHeight <= 0) return;
    // Remembered even when OpenGL is not ready, so the next frame is laid out for this size.
    drawableW_ = drawableWidth, drawableH_ = drawableHeight;
    if (!glReady_) return;
    makeCurrent();
    // Null before the first frame has ended and while another is open, so render() belongs after
    // endFrame().
    ImDrawData* data = ImGui::GetDrawData();
    if (!data || data->DisplaySize.x <= 0 || data->DisplaySize.y <= 0) return;
    // Laid out for another size (the window changed since): stretched to this one.
    data->FramebufferScale =
        ImVec2(float(drawableWidth) / data->DisplaySize.x, float(drawableHeight) / data->DisplaySize.y);
    // A frame laid out 800 wide and drawn 1200 wide is scaled by 1.5; the next beginFrame() lays
    // it out afresh and it is sharp again.
    ImGui_ImplOpenGL3_RenderDrawData(data);
}

}  // namespace nr
