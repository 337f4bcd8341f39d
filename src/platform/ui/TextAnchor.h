#pragma once
// Where text sits in its rectangle; shared by text labels and the immediate-mode GUI.

#include "platform/scene/EnumField.h"

#include <string_view>

namespace nr {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

inline constexpr std::string_view kTextAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                        "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                        "LowerLeft",  "LowerCenter",  "LowerRight"};

/// The name of an anchor as scene files write it ("MiddleCenter").
inline std::string_view textAnchorName(TextAnchor a) {
    return kTextAnchorNames[int(a)];
}

template <>
struct FieldTraits<TextAnchor> : EnumFieldTraits<TextAnchor, kTextAnchorNames, std::size(kTextAnchorNames)> {
};

}  // namespace nr
