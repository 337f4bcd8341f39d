/*
 * Holds a material's named values and fills a material from JSON. The setters and getters send a
 * few shader-style names to plain members and keep the others in maps, so both sides of a pair
 * must treat the same names specially. loadMaterial starts from a default material, reads the
 * plain keys through JsonFields and passes each named group to loadNamed, which supplies the loop
 * and the error path while a callback reads one value.
 */
#include "platform/look/Material.h"

#include "platform/content/JsonFields.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace nr {

using nlohmann::json;

void Material::setFloat(std::string_view name, float v) {
    floats.insert_or_assign(std::string(name), v);
}

float Material::getFloat(std::string_view name, float fallback) const {
    // The map's transparent comparator lets find() take the string_view without building a string.
    auto it = floats.find(name);
    return it == floats.end() ? fallback : it->second;
}

bool Material::hasFloat(std::string_view name) const {
    return floats.find(name) != floats.end();
}

void Material::setVector(std::string_view name, Vec4 v) {
    vectors.insert_or_assign(std::string(name), v);
}

Vec4 Material::getVector(std::string_view name) const {
    auto it = vectors.find(name);
    // An unset name reads as four zeros, the same as a vector set to zeros; hasVector() tells them
    // apart.
    return it == vectors.end() ? Vec4{} : it->second;
}

bool Material::hasVector(std::string_view name) const {
    return vectors.find(name) != vectors.end();
}

void Material::setColor(std::string_view name, Color c) {
    // The main and emission colours live in members, so they must not go into the map: getColor()
    // would never look for them there.
    if (name == "_Color")
        color = c;
    else if (name == "_EmissionColor")
        emissionColor = c;
    else
        colors.insert_or_assign(std::string(name), c);
}

Color Material::getColor(std::string_view name) const {
    if (name == "_Color") return color;
    if (name == "_EmissionColor") return emissionColor;
    auto it = colors.find(name);
    // An unset colour reads as opaque or not as Color::black() defines it, with no sign that it
    // was missing.
    return it == colors.end() ? Color::black() : it->second;
}

void Material::setTexture(std::string_view name, std::string t) {
    if (name == "_MainTex")
        texture = std::move(t);
    else
        textures.insert_or_assign(std::string(name), std::move(t));
}

std::string Material::getTexture(std::string_view name) const {
    if (name == "_MainTex") return texture;
    auto it = textures.find(name);
    return it == textures.end() ? std::string() : it->second;
}

void Material::enableKeyword(std::string_view k) {
    // Checking first keeps each keyword in the list once, however often it is enabled.
    if (!isKeywordEnabled(k)) keywords.emplace_back(k);
}

void Material::disableKeyword(std::string_view k) {
    std::erase(keywords, k);
}

bool Material::isKeywordEnabled(std::string_view k) const {
    return std::find(keywords.begin(), keywords.end(), k) != keywords.end();
}

Color Material::emission() const {
    float i = emissionIntensity;
    // Intensity scales only red, green and blue; alpha passes through. The result may go above 1.
    return {emissionColor.r * i, emissionColor.g * i, emissionColor.b * i, emissionColor.a};
}

std::string colorHex(Color c) {
    // Clamping keeps each channel to two hex digits. For example 0.5 becomes 127.5, rounds to 128
    // and prints as 80, while 2.0 is cut to 1 and prints as FF.
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

namespace {

template <class V, class F>
void loadNamed(std::map<std::string, V, std::less<>>& out, const json& j, LoadContext& ctx, const char* what,
               F&& one) {
    if (!j.is_object())
        ctx.fail(fmt::format("expected {} as an object of names to values, found {}", what, j.dump()));
    out.clear();
    for (auto it = j.begin(); it != j.end(); ++it) {
        // The key is on the path while its value is read, so an error can name the entry;
        // popPath() below must match it.
        ctx.pushPath("." + it.key());
        V v{};
        one(v, *it);
        out.insert_or_assign(it.key(), v);
        ctx.popPath();
    }
}

}  // namespace

void loadMaterial(Material& m, const json& j, LoadContext& ctx) {
    // Resetting first means a key absent from the JSON gets its default, not what `m` held before.
    m = Material{};
    JsonFields f(j, ctx, "a material",
                 {"shader", "color", "emission", "emissionIntensity", "texture", "floats", "vectors",
                  "colors", "textures", "keywords", "transparent"});
    f.read("shader", m.shader);
    f.read("color", m.color);
    f.read("emission", m.emissionColor);
    f.read("emissionIntensity", m.emissionIntensity);
    f.read("texture", m.texture);
    f.read("transparent", m.transparent);
    f.with("floats", [&](const json& v) {
        loadNamed(m.floats, v, ctx, "floats", [&](float& x, const json& e) { fieldLoadFloat(x, e, ctx); });
    });
    f.with("vectors", [&](const json& v) {
        loadNamed(m.vectors, v, ctx, "vectors", [&](Vec4& x, const json& e) {
            // The size is checked before the loop because `c` has room for four numbers. Missing
            // ones stay 0, so [1, 2] loads as 1, 2, 0, 0.
            if (!e.is_array() || e.size() < 2 || e.size() > 4)
                ctx.fail(fmt::format("expected a vector of 2 to 4 numbers, found {}", e.dump()));
            float c[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < e.size(); ++i) fieldLoadFloat(c[i], e[i], ctx);
            x = {c[0], c[1], c[2], c[3]};
        });
    });
    f.with("colors", [&](const json& v) {
        loadNamed(m.colors, v, ctx, "colors", [&](Color& x, const json& e) { fieldLoadColor(x, e, ctx); });
    });
    f.with("textures", [&](const json& v) {
        loadNamed(m.textures, v, ctx, "textures",
                  [&](std::string& x, const json& e) { fieldLoadText(x, e, ctx); });
    });
    f.with("keywords", [&](const json& v) {
        if (!v.is_array()) ctx.fail(fmt::format("expected a list of keywords, found {}", v.dump()));
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.pushPath(fmt::format("[{}]", i));
            std::string k;
            fieldLoadText(k, v[i], ctx);
            // Going through enableKeyword() drops repeats in the list.
            m.enableKeyword(k);
            ctx.popPath();
        }
    });
}

}  // namespace nr
