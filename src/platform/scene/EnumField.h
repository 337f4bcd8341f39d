#pragma once
// Scene-file traits for an enum written as one of a fixed list of names (value i is names[i]).
//
//   inline constexpr std::string_view kFogModeNames[] = {"Linear", "Exponential", "ExponentialSquared"};
//   template <> struct FieldTraits<FogMode> : EnumFieldTraits<FogMode, kFogModeNames, 3> {};

#include "platform/scene/FieldTraits.h"

#include <span>
#include <string>
#include <string_view>

namespace nr {

/// Index of `name` in `names`, or -1.
int enumIndex(std::string_view name, std::span<const std::string_view> names);
/// Reads a name from the file; refuses anything else, listing the names allowed.
int loadEnumIndex(const nlohmann::json& j, LoadContext& ctx, std::span<const std::string_view> names);

template <class E, const std::string_view* Names, size_t N>
struct EnumFieldTraits {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(E& v, const nlohmann::json& j, LoadContext& ctx) {
        v = E(loadEnumIndex(j, ctx, {Names, N}));
    }
    static std::optional<std::string> text(const E& v) {
        size_t i = size_t(v);
        return i < N ? std::optional<std::string>(std::string(Names[i])) : std::nullopt;
    }
    static bool setText(E& v, std::string_view s) {
        int i = enumIndex(s, {Names, N});
        if (i < 0) return false;
        v = E(i);
        return true;
    }
};

}  // namespace nr
