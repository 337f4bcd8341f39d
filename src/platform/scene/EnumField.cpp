/*
 * Maps names to their positions in a fixed list by exact, case-sensitive comparison.
 */
#include "platform/scene/EnumField.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace nr {

int enumIndex(std::string_view name, std::span<const std::string_view> names) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i);
    return -1;
}

int loadEnumIndex(const nlohmann::json& j, LoadContext& ctx, std::span<const std::string_view> names) {
    if (j.is_string()) {
        int i = enumIndex(j.get<std::string>(), names);
        if (i >= 0) return i;
    }
    ctx.fail(fmt::format("expected one of {}, found {}", fmt::join(names, ", "), j.dump()));
    // Index 0 is only a placeholder after ctx.fail; non-strings and unknown names both end here.
    return 0;
}

}  // namespace nr
