#pragma once
// The two groups of sounds whose volumes the player sets apart: effects and music.

#include "platform/scene/EnumField.h"

#include <iterator>
#include <string_view>

namespace nr {

enum class AudioBus { Effects, Music };

inline constexpr std::string_view kAudioBusNames[] = {"Effects", "Music"};

template <>
struct FieldTraits<AudioBus> : EnumFieldTraits<AudioBus, kAudioBusNames, std::size(kAudioBusNames)> {};

}  // namespace nr
