#pragma once
// Ease curves for tweens: t runs 0..1, the result is 0 at t = 0 and 1 at t = 1 (back and elastic curves
// leave that range on the way, bounce stays inside it).

#include "platform/scene/FieldTraits.h"

#include <optional>
#include <string_view>

namespace nr {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InBounce,
    OutBounce,
};

/// The eased value of t (clamped to 0..1) on the given curve.
float ease(Ease curve, float t);
/// Scene-file name of a curve ("linear", "easeOutElastic", ...).
std::string_view easeName(Ease curve);
/// The curve with that scene-file name, if any.
std::optional<Ease> easeFromName(std::string_view name);

template <>
struct FieldTraits<Ease> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(Ease& v, const nlohmann::json& j, LoadContext& ctx);
    static std::optional<std::string> text(const Ease& v) { return std::string(easeName(v)); }
    static bool setText(Ease& v, std::string_view s) {
        auto e = easeFromName(s);
        if (e) v = *e;
        return bool(e);
    }
};

}  // namespace nr
