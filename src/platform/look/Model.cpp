/*
 * Turns JSON into a Model, part by part. parseModel reports bad data through the load context, and
 * fromJson turns the resulting exception into `error` and nullopt, so a caller gets a whole model
 * or none.
 */
#include "platform/look/Model.h"

#include "platform/content/FileLoadContext.h"
#include "platform/content/JsonFields.h"

#include <fmt/format.h>

#include <algorithm>

namespace nr {

using nlohmann::json;

namespace {

Model parseModel(const json& j, LoadContext& ctx) {
    Model m;
    JsonFields f(j, ctx, "a model", {"name", "parts"});
    f.read("name", m.name);
    const json& parts = f.require("parts");
    if (!parts.is_array() || parts.empty()) ctx.fail("expected \"parts\" as a non-empty list");
    for (size_t i = 0; i < parts.size(); ++i) {
        // Pushed paths name the part and key in an error; each push is popped once its value has
        // been read.
        ctx.pushPath(fmt::format(".parts[{}]", i));
        JsonFields p(parts[i], ctx, "a part",
                     {"primitive", "position", "rotation", "scale", "material", "slot"});
        ModelPart part;
        ctx.pushPath(".primitive");
        // The index is cast straight to the enum, so kPrimitiveNames must keep the order of
        // Primitive.
        part.primitive = Primitive(loadEnumIndex(p.require("primitive"), ctx, kPrimitiveNames));
        ctx.popPath();
        p.read("position", part.position);
        p.read("rotation", part.rotation);
        p.read("scale", part.scale);
        p.read("material", part.material);
        // Only a slot given in the JSON is checked; the default of -1 still means none.
        if (p.read("slot", part.slot) && part.slot < 0) ctx.fail("slot must not be negative");
        m.parts.push_back(std::move(part));
        ctx.popPath();
    }
    return m;
}

}  // namespace

std::optional<Model> Model::fromJson(const json& j, std::string& error) {
    FileLoadContext ctx;
    try {
        return parseModel(j, ctx);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

int Model::maxSlot() const {
    // Starting at -1 makes a model without slots, or without parts, return -1.
    int s = -1;
    for (const ModelPart& p : parts) s = std::max(s, p.slot);
    return s;
}

}  // namespace nr
