/*
 * Reads a skin from JSON strictly: each key goes to the loader for its field's type, an unknown
 * key is reported together with the accepted ones, and the finished skin is then checked as a
 * whole.
 */
#include "platform/ui/GuiSkin.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace nr {

void FieldTraits<GuiSkin>::load(GuiSkin& v, const nlohmann::json& j, LoadContext& ctx) {
    // Starting from the defaults keeps values that v held before from showing through for keys
    // left out.
    v = GuiSkin{};
    if (j.is_null()) return;
    if (!j.is_object()) ctx.fail(fmt::format("expected a skin object {{\"name\": ...}}, found {}", j.dump()));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // The path names the key while its value is read, so each push needs the pop at the end of
        // the loop body.
        ctx.pushPath("." + key);
        if (key == "name")
            fieldLoadText(v.name, *it, ctx);
        else if (key == "font")
            fieldLoadText(v.font, *it, ctx);
        else if (key == "fontSize")
            fieldLoadInt(v.fontSize, *it, ctx);
        else if (key == "textColor")
            fieldLoadColor(v.textColor, *it, ctx);
        else if (key == "buttonColor")
            fieldLoadColor(v.buttonColor, *it, ctx);
        else if (key == "boxColor")
            fieldLoadColor(v.boxColor, *it, ctx);
        else if (key == "buttonBackground")
            fieldLoadText(v.buttonBackground, *it, ctx);
        else if (key == "boxBackground")
            fieldLoadText(v.boxBackground, *it, ctx);
        else
            ctx.fail(
                fmt::format("unknown skin key '{}' (name, font, fontSize, textColor, buttonColor, boxColor, "
                            "buttonBackground, boxBackground)",
                            key));
        ctx.popPath();
    }
    // Checked after the loop, since keys come in any order. GuiSkin::set() tests the name, so a
    // skin without one would count as no skin.
    if (v.name.empty()) ctx.fail("a skin needs a non-empty \"name\"");
    if (v.fontSize < 0) ctx.fail(fmt::format("skin font size must not be negative, found {}", v.fontSize));
}

}  // namespace nr
