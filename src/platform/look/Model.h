#pragma once
// Models: props made of primitives, read from content/models/NAME.json:
//   {"parts": [{"primitive": "box", "position": [0, 0.5, 0], "rotation": [0, 0, 0], "scale": [2, 0.1, 0.7],
//               "material": {"color": "#F2F2F2"}},
//              {"primitive": "cylinder", "position": [0.9, 0.25, 0.3], "scale": [0.05, 0.25, 0.05], "slot":
//              1}]}
// A part with "slot" takes that material slot of its renderer when the renderer has it, else its own.

#include "platform/look/Material.h"
#include "platform/scene/EnumField.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

enum class Primitive : uint8_t { Box, Cylinder, Sphere, Capsule, Plane, Quad };
inline constexpr std::string_view kPrimitiveNames[] = {"box",     "cylinder", "sphere",
                                                       "capsule", "plane",    "quad"};

struct ModelPart {
    Primitive primitive = Primitive::Box;
    Vec3 position{};
    Vec3 rotation{};  // Euler degrees
    Vec3 scale = Vec3::one();
    Material material{};
    int slot = -1;  // renderer material slot that overrides `material`; -1: none
};

struct Model {
    std::string name{};
    std::vector<ModelPart> parts{};

    /// Reads a model from its JSON form; nullopt with `error` naming the key when it does not fit.
    static std::optional<Model> fromJson(const nlohmann::json& j, std::string& error);
    /// Highest material slot a part refers to, -1 when none does.
    int maxSlot() const;
};

}  // namespace nr
