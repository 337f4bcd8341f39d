#pragma once
// Materials: how a surface looks. A value type held by renderers; effect code changes it through the
// shader-style setters (named floats, vectors, colours, textures and keywords).
//
// In a scene file:
//   {"color": "#FFFFFF", "emission": [0, 0.8, 1], "emissionIntensity": 2, "texture": "windows",
//    "floats": {"_Activate_Target": 0}, "vectors": {"_target": [0, 0, 0, 0]}, "keywords": ["_EMISSION"],
//    "transparent": true, "shader": "standard"}
// Textures are named procedural patterns ("windows", "asphalt", "lane", ...) that the renderer makes.
// Sky materials use shader "sky" with colours "top", "horizon" and "ground" and float "stars" (0..1).

#include "platform/math/Math.h"
#include "platform/scene/FieldTraits.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

/// Four numbers sent to a shader.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(Vec4, Vec4) = default;
};

struct Material {
    std::string shader = "standard";
    Color color = Color::white();
    Color emissionColor = Color::black();
    float emissionIntensity = 1;
    std::string texture{};  // main texture; empty: none
    std::map<std::string, float, std::less<>> floats{};
    std::map<std::string, Vec4, std::less<>> vectors{};
    std::map<std::string, Color, std::less<>> colors{};
    std::map<std::string, std::string, std::less<>> textures{};
    std::vector<std::string> keywords{};
    bool transparent = false;

    /// Named numbers and vectors for effect shaders ("_Activate_Target", "_target", ...).
    void setFloat(std::string_view name, float v);
    /// The named float, or `fallback` when it was never set.
    float getFloat(std::string_view name, float fallback = 0) const;
    bool hasFloat(std::string_view name) const;
    void setVector(std::string_view name, Vec4 v);
    Vec4 getVector(std::string_view name) const;
    bool hasVector(std::string_view name) const;
    /// "_Color" is the main colour and "_EmissionColor" the emission colour; other names are kept by name.
    void setColor(std::string_view name, Color c);
    Color getColor(std::string_view name) const;
    /// "_MainTex" is the main texture; other names ("_EmissionMap", ...) are kept by name.
    void setTexture(std::string_view name, std::string texture);
    std::string getTexture(std::string_view name) const;
    /// Shader keywords ("_EMISSION"), each held once.
    void enableKeyword(std::string_view k);
    void disableKeyword(std::string_view k);
    bool isKeywordEnabled(std::string_view k) const;
    /// Emission as the renderer adds it: colour times intensity.
    Color emission() const;

    friend bool operator==(const Material&, const Material&) = default;
};

/// Reads a material from its JSON form, refusing bad data through ctx.
void loadMaterial(Material& m, const nlohmann::json& j, LoadContext& ctx);
/// "#RRGGBBAA" text of a colour.
std::string colorHex(Color c);

template <>
struct FieldTraits<Material> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(Material& v, const nlohmann::json& j, LoadContext& ctx) { loadMaterial(v, j, ctx); }
    static std::optional<std::string> text(const Material& v) {
        return v.shader + " " + colorHex(v.color) + (v.texture.empty() ? "" : " " + v.texture);
    }
    static bool setText(Material&, std::string_view) { return false; }
};

}  // namespace nr
