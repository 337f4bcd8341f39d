#pragma once
// Animation clips: short keyframed tracks of an object's children (position, Euler rotation, scale and
// active flag) and events that call named operations on the animated object's components.
//
// In a scene file a clip is written inline, or as the name of a clip file content/anim/NAME.json:
//   {"name": "walk", "length": 1, "loop": true,
//    "tracks": [{"path": "LegL", "property": "rotation", "keys": [[0, [30, 0, 0]], [0.5, [-30, 0, 0]]]}],
//    "events": [{"t": 0.5, "op": "Step"}, {"t": 0.9, "op": "Play", "arg": "idle"}]}
// A track's path is a slash-separated path of child names from the animated object ("" is the object).

#include "platform/math/Math.h"
#include "platform/scene/FieldTraits.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

enum class AnimProperty : uint8_t { Position, Rotation, Scale, Active };

struct AnimKey {
    float t = 0;
    Vec3 value{};  // Euler degrees for rotation; x != 0 means active for the active flag
};

struct AnimTrack {
    std::string path{};
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimKey> keys{};  // ascending t, at least one

    /// Value at clip time t: linear between keys, stepped for the active flag, held before and after.
    Vec3 sample(float t) const;
};

struct AnimEvent {
    float t = 0;
    std::string op{};
    OpArg arg{};
};

struct AnimClip {
    std::string name{};
    float length = 1;
    bool loop = false;
    std::vector<AnimTrack> tracks{};
    std::vector<AnimEvent> events{};  // ascending t

    /// Clip-local time of a play time that grows without bound (wrapped when looping, else clamped).
    float localTime(double playTime, bool looping) const;
    /// Appends the events passed while the play time moves from `from` to `to` (each once per pass).
    /// `includeFrom` also takes events exactly at `from` (the first advance after the clip starts).
    void eventsBetween(double from, double to, bool looping, bool includeFrom,
                       std::vector<const AnimEvent*>& out) const;
    /// Sorts keys and events by time (clips built in code).
    void sortByTime();
};

/// Name of a track property as written in clip files ("position", "rotation", "scale", "active").
std::string_view animPropertyName(AnimProperty p);

/// Reads a clip from its JSON form, refusing bad data through ctx; a text value names a clip file.
void loadAnimClip(AnimClip& clip, const nlohmann::json& j, LoadContext& ctx);

template <>
struct FieldTraits<AnimClip> {
    static constexpr FieldKind kind = FieldKind::Custom;
    static void load(AnimClip& v, const nlohmann::json& j, LoadContext& ctx) { loadAnimClip(v, j, ctx); }
    static std::optional<std::string> text(const AnimClip& v) { return v.name; }
    static bool setText(AnimClip&, std::string_view) { return false; }
};

}  // namespace nr
