#pragma once
// A named style set for the immediate-mode GUI: font, colours and background pictures. A behaviour
// holds one as a field (written inline in the scene file) and applies it before it draws.
//
//   "skin": { "name": "hud", "font": "Bold", "fontSize": 24, "textColor": "#FFFFFF",
//             "buttonBackground": "button_blue", "boxBackground": "panel" }

#include "platform/scene/FieldTraits.h"

#include <string>

namespace nr {

struct GuiSkin {
    std::string name;  // empty: no skin set
    std::string font;
    int fontSize = 0;  // 0: the GUI's default
    Color textColor = Color::white();
    Color buttonColor = {0.25f, 0.25f, 0.25f, 0.9f};
    Color boxColor = {0.1f, 0.1f, 0.1f, 0.8f};
    std::string buttonBackground;  // picture names; empty: a flat colour
    std::string boxBackground;

    bool set() const { return !name.empty(); }
    friend bool operator==(const GuiSkin&, const GuiSkin&) = default;
};

template <>
struct FieldTraits<GuiSkin> {
    static constexpr FieldKind kind = FieldKind::Custom;
    /// An object with the keys above ("name" required), or null for no skin.
    static void load(GuiSkin& v, const nlohmann::json& j, LoadContext& ctx);
    static std::optional<std::string> text(const GuiSkin& v) { return v.name; }
    static bool setText(GuiSkin&, std::string_view) { return false; }
};

}  // namespace nr
