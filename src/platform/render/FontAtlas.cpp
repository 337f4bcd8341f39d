/*
 * Rasterises a regular and a bold font into one shared coverage atlas and places text with the
 * resulting glyph tables. load must succeed before text can be measured or laid out; until then
 * measure gives 0 and layout adds nothing. Both decode UTF-8 with nextCodepoint, choose a baked
 * size with sizeIndex and scale its metrics to the requested pixels, so their widths agree. Layout
 * needs the glyph tables and the font bytes but not the texels, which may be released after
 * upload.
 */
#include "platform/render/FontAtlas.h"

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

namespace nr::render {

namespace {

// The code points the atlas holds: ASCII, Latin-1 and a few typographic and UI symbols.
std::vector<int> codepoints() {
    // The list must stay in ascending order, because indexOf searches it by halving. A new symbol
    // has to go in at its sorted place.
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    for (int c = 160; c < 256; ++c) cps.push_back(c);
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190,
                  0x2191, 0x2192, 0x2193, 0x25B2, 0x25B6, 0x25BC, 0x25C0, 0x2605, 0x2713, 0x2715})
        cps.push_back(c);
    return cps;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable, so the font parser always gets at least some bytes.
    return !out.empty();
}

}  // namespace

struct FontAtlas::Face {
    // info keeps a pointer into these bytes and reads them again for every scale, so they must
    // live unchanged as long as the face.
    std::vector<uint8_t> ttf;
    stbtt_fontinfo info{};
    float ascent = 0, descent = 0, gap = 0;  // font units
    std::vector<int> cps;                    // sorted
    // One table per baked size, each parallel to cps: the index from indexOf is valid in all of
    // them.
    std::array<std::vector<stbtt_packedchar>, kSizes> chars;

    int indexOf(uint32_t cp) const {
        auto it = std::lower_bound(cps.begin(), cps.end(), int(cp));
        if (it != cps.end() && *it == int(cp)) return int(it - cps.begin());
        // Characters outside the atlas are shown as '?', which must therefore stay in the list; a
        // tab, for example, ends up here.
        it = std::lower_bound(cps.begin(), cps.end(), int('?'));
        return int(it - cps.begin());
    }
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;

// Needs i < s.size(). At least one byte is consumed per call, so loops over a string always
// finish.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    auto b = uint8_t(s[i++]);
    if (b < 0x80) return b;
    int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return '?';
    // Keeps the payload bits of the lead byte: 5, 4 or 3 for one, two or three following bytes. C3
    // A9 gives 3, then 3 * 64 + 41 = 233.
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks a sequence is not consumed, so a plain letter after a truncated
        // character is still read as itself.
        if (i >= s.size() || (uint8_t(s[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (uint8_t(s[i++]) & 0x3F);
    }
    return cp;
}

bool FontAtlas::load(const std::string& regularFile, const std::string& boldFile, std::string& error) {
    faces_.clear();
    pixels_.clear();
    faces_.resize(2);
    const std::string files[2] = {regularFile, boldFile};
    const std::vector<int> cps = codepoints();
    for (int f = 0; f < 2; ++f) {
        Face& face = faces_[size_t(f)];
        if (!readFile(files[f], face.ttf)) {
            error = "cannot read the font " + files[f];
            faces_.clear();
            return false;
        }
        if (!stbtt_InitFont(&face.info, face.ttf.data(), stbtt_GetFontOffsetForIndex(face.ttf.data(), 0))) {
            error = "not a font: " + files[f];
            faces_.clear();
            return false;
        }
        int a, d, g;
        stbtt_GetFontVMetrics(&face.info, &a, &d, &g);
        face.ascent = float(a), face.descent = float(d), face.gap = float(g);
        face.cps = cps;
    }
    // Grow the atlas until every face and size fits.
    for (int w = 1024, h = 1024; w <= 4096; (w == h ? w : h) *= 2) {
        pixels_.assign(size_t(w) * size_t(h), 0);
        stbtt_pack_context pc;
        // One texel of padding keeps neighbouring glyphs from bleeding into each other under
        // linear filtering.
        if (!stbtt_PackBegin(&pc, pixels_.data(), w, h, 0, 1, nullptr)) break;
        stbtt_PackSetSkipMissingCodepoints(&pc, 1);
        bool ok = true;
        for (int f = 0; f < 2 && ok; ++f) {
            Face& face = faces_[size_t(f)];
            for (int s = 0; s < kSizes && ok; ++s) {
                face.chars[size_t(s)].assign(cps.size(), stbtt_packedchar{});
                // Small text gets horizontal oversampling so it sits on fractional pixels cleanly.
                stbtt_PackSetOversampling(&pc, s == 0 ? 2 : 1, 1);
                stbtt_pack_range range{};
                range.font_size = kBakedSizes[s];
                range.array_of_unicode_codepoints = const_cast<int*>(face.cps.data());
                range.num_chars = int(face.cps.size());
                range.chardata_for_range = face.chars[size_t(s)].data();
                ok = stbtt_PackFontRanges(&pc, face.ttf.data(), 0, &range, 1) != 0;
            }
        }
        stbtt_PackEnd(&pc);
        if (ok) {
            width_ = w, height_ = h;
            return true;
        }
    }
    error = "the font does not fit in a 4096 x 4096 atlas";
    pixels_.clear();
    faces_.clear();
    return false;
}

const FontAtlas::Face& FontAtlas::face(bool bold) const {
    return faces_[bold ? 1 : 0];
}

// Accepts a baked size up to a tenth too small before moving to the next: 19 px uses 18, 24 px
// uses 36. Above the largest, 72 is enlarged.
int FontAtlas::sizeIndex(float px) const {
    for (int s = 0; s < kSizes; ++s)
        if (kBakedSizes[s] >= px * 0.9f) return s;
    return kSizes - 1;
}

float FontAtlas::lineHeight(float px) const {
    if (faces_.empty()) return px;
    const Face& f = faces_[0];
    // The descent is negative in font units, hence the subtraction. The regular face serves bold
    // text too, so both weights share the same line spacing.
    return (f.ascent - f.descent + f.gap) * stbtt_ScaleForPixelHeight(&f.info, px);
}

float FontAtlas::advance(uint32_t cp, const Face& f, int size, float scale) const {
    return f.chars[size_t(size)][size_t(f.indexOf(cp))].xadvance * scale;
}

float FontAtlas::measure(std::string_view s, float px, bool bold) const {
    if (faces_.empty()) return 0;
    const Face& f = face(bold);
    int size = sizeIndex(px);
    float scale = px / kBakedSizes[size], w = 0;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = nextCodepoint(s, i);
        // A line break adds no width but does not reset the sum either, so several lines would
        // measure as one long line.
        if (cp != '\n') w += advance(cp, f, size, scale);
    }
    return w;
}

void FontAtlas::layout(std::string_view s, float px, bool bold, const GuiRect& rect, TextAnchor align,
                       bool wrap, std::vector<PlacedGlyph>& out) const {
    if (faces_.empty() || s.empty() || px <= 0) return;
    const Face& f = face(bold);
    const int size = sizeIndex(px);
    const float scale = px / kBakedSizes[size];
    const float lh = lineHeight(px);
    const float ascent = f.ascent * stbtt_ScaleForPixelHeight(&f.info, px);

    // Break into lines: at '\n', and when wrapping, before a word that would cross the right edge.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    size_t lineStart = 0, lastSpace = std::string_view::npos;
    float width = 0, widthAtSpace = 0;
    for (size_t i = 0; i < s.size();) {
        size_t at = i;
        uint32_t cp = nextCodepoint(s, i);
        if (cp == '\n') {
            lines.push_back({lineStart, at, width});
            lineStart = i, lastSpace = std::string_view::npos, width = 0;
            continue;
        }
        float a = advance(cp, f, size, scale);
        if (cp == ' ') lastSpace = at, widthAtSpace = width;
        // A space never causes a wrap, so it may hang over the edge. A word with no space before
        // it on its line runs past the edge unbroken.
        if (wrap && width + a > rect.w && lastSpace != std::string_view::npos && cp != ' ') {
            lines.push_back({lineStart, lastSpace, widthAtSpace});
            lineStart = lastSpace + 1;
            lastSpace = std::string_view::npos;
            width = 0;
            // Goes back to the start of the word to measure it again on the new line. In "one two
            // three", overflowing inside "three" closes bytes 0 to 7 and resumes at 8. Clearing
            // lastSpace ensures the same space cannot break twice.
            i = lineStart;
            continue;
        }
        width += a;
    }
    // Added even when empty, so text ending in a line break counts one more line in the block's
    // height.
    lines.push_back({lineStart, s.size(), width});

    // The anchor's value counts row by row through a 3 x 3 grid: 5 gives column 2 and row 1, right
    // and middle.
    const int col = int(align) % 3, row = int(align) / 3;
    const float blockH = lh * float(lines.size());
    float y = rect.y + (row == 0 ? 0 : row == 1 ? (rect.h - blockH) * 0.5f : rect.h - blockH);
    const float texW = float(width_), texH = float(height_);
    for (const Line& line : lines) {
        float x = rect.x + (col == 0 ? 0 : col == 1 ? (rect.w - line.width) * 0.5f : rect.w - line.width);
        // Baselines on whole pixels keep the text from shimmering as it moves.
        float baseline = std::round(y + ascent);
        x = std::round(x);
        for (size_t i = line.begin; i < line.end;) {
            uint32_t cp = nextCodepoint(s, i);
            const stbtt_packedchar& c = f.chars[size_t(size)][size_t(f.indexOf(cp))];
            // Blank glyphs only move the pen. The quad's size comes from the offsets, not the
            // atlas box, which is wider than the glyph where oversampling was used.
            if (cp != ' ' && c.x1 > c.x0 && c.xoff2 > c.xoff) {
                out.push_back({x + c.xoff * scale, baseline + c.yoff * scale, x + c.xoff2 * scale,
                               baseline + c.yoff2 * scale, float(c.x0) / texW, float(c.y0) / texH,
                               float(c.x1) / texW, float(c.y1) / texH});
            }
            x += c.xadvance * scale;
        }
        y += lh;
    }
}

}  // namespace nr::render
