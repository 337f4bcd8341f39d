/*
 * Loads animation clips from JSON and answers the questions playback asks of them: a track's value
 * at a time, the clip-local time for a play time, and the events passed between two times.
 * loadAnimClip() takes a clip object or the name of a content file and hands the object to
 * loadClipObject(), which reads tracks, keys and events, settles the length and sorts by time.
 * Sampling depends on that order. Bad input is reported through ctx.fail(), and the code after
 * such a call relies on it not returning.
 */
#include "platform/anim/AnimClip.h"

#include "platform/content/ContentPath.h"
#include "platform/content/JsonFields.h"
#include "platform/scene/EnumField.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace nr {

using nlohmann::json;

namespace {

// The order must match AnimProperty's values: loadTrack() casts an index in this table to the
// enum, and animPropertyName() indexes it the other way.
constexpr std::string_view kPropertyNames[] = {"position", "rotation", "scale", "active"};
// A frame far longer than its clip must not spin through millions of passes.
constexpr int64_t kMaxPassesPerAdvance = 64;

Vec3 loadKeyValue(AnimProperty p, const json& v, LoadContext& ctx) {
    if (p == AnimProperty::Active) {
        if (v.is_boolean()) return {v.get<bool>() ? 1.0f : 0.0f, 0, 0};
        if (v.is_number()) return {v.get<float>() != 0 ? 1.0f : 0.0f, 0, 0};
        ctx.fail(fmt::format("expected true or false for an active key, found {}", v.dump()));
    }
    // A single number scales evenly: 2 becomes {2, 2, 2}.
    if (p == AnimProperty::Scale && v.is_number()) {
        float s = v.get<float>();
        return {s, s, s};
    }
    Vec3 out;
    fieldLoadVec3(out, v, ctx);
    return out;
}

void loadKeys(AnimTrack& track, const json& j, LoadContext& ctx) {
    if (!j.is_array() || j.empty())
        ctx.fail(fmt::format("expected a non-empty list of keys, found {}", j.dump()));
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.pushPath(fmt::format("[{}]", i));
        const json& k = j[i];
        const json* t = nullptr;
        const json* v = nullptr;
        if (k.is_array() && k.size() == 2) {
            t = &k[0];
            v = &k[1];
        } else if (k.is_object()) {
            JsonFields f(k, ctx, "a key", {"t", "value"});
            t = &f.require("t");
            v = &f.require("value");
        } else {
            ctx.fail(fmt::format("expected a key as [t, value] or {{\"t\", \"value\"}}, found {}", k.dump()));
        }
        AnimKey key;
        fieldLoadFloat(key.t, *t, ctx);
        if (key.t < 0) ctx.fail(fmt::format("key time {} is negative", formatFloat(key.t)));
        // Equal times are accepted and make a sudden jump between two values; only going backwards
        // is refused.
        if (!track.keys.empty() && key.t < track.keys.back().t)
            ctx.fail(fmt::format("key time {} comes before the previous key's {}", formatFloat(key.t),
                                 formatFloat(track.keys.back().t)));
        key.value = loadKeyValue(track.property, *v, ctx);
        track.keys.push_back(key);
        ctx.popPath();
    }
}

void loadTrack(AnimTrack& track, const json& j, LoadContext& ctx) {
    JsonFields f(j, ctx, "a track", {"path", "property", "keys"});
    f.read("path", track.path);
    // The property has to be known before the keys are read, because loadKeyValue() parses each
    // value according to it.
    f.with("property",
           [&](const json& p) { track.property = AnimProperty(loadEnumIndex(p, ctx, kPropertyNames)); });
    if (!f.get("property")) ctx.fail("a track needs \"property\"");
    ctx.pushPath(".keys");
    loadKeys(track, f.require("keys"), ctx);
    ctx.popPath();
}

void loadEvent(AnimEvent& e, const json& j, LoadContext& ctx) {
    JsonFields f(j, ctx, "an event", {"t", "op", "arg"});
    ctx.pushPath(".t");
    fieldLoadFloat(e.t, f.require("t"), ctx);
    if (e.t < 0) ctx.fail(fmt::format("event time {} is negative", formatFloat(e.t)));
    ctx.popPath();
    ctx.pushPath(".op");
    fieldLoadText(e.op, f.require("op"), ctx);
    if (e.op.empty()) ctx.fail("an event needs the name of an operation");
    ctx.popPath();
    f.with("arg", [&](const json& a) {
        if (a.is_string())
            e.arg = a.get<std::string>();
        else if (a.is_boolean())
            e.arg = a.get<bool>();
        else if (a.is_number_integer()) {
            // Integers are handled before the general number case, which would match them too and
            // turn them into floats.
            auto i = jsonInt(a);
            if (!i) ctx.fail(fmt::format("expected an integer within int's range, found {}", a.dump()));
            e.arg = *i;
        } else if (a.is_number())
            e.arg = a.get<float>();
        else if (!a.is_null())
            ctx.fail(fmt::format("expected a text, number or true/false, found {}", a.dump()));
    });
}

void loadClipObject(AnimClip& clip, const json& j, LoadContext& ctx) {
    JsonFields f(j, ctx, "a clip", {"name", "length", "loop", "tracks", "events"});
    f.read("name", clip.name);
    bool hasLength = f.read("length", clip.length);
    f.read("loop", clip.loop);
    f.with("tracks", [&](const json& ts) {
        if (!ts.is_array()) ctx.fail(fmt::format("expected a list of tracks, found {}", ts.dump()));
        clip.tracks.resize(ts.size());
        for (size_t i = 0; i < ts.size(); ++i) {
            ctx.pushPath(fmt::format("[{}]", i));
            loadTrack(clip.tracks[i], ts[i], ctx);
            ctx.popPath();
        }
    });
    f.with("events", [&](const json& es) {
        if (!es.is_array()) ctx.fail(fmt::format("expected a list of events, found {}", es.dump()));
        clip.events.resize(es.size());
        for (size_t i = 0; i < es.size(); ++i) {
            ctx.pushPath(fmt::format("[{}]", i));
            loadEvent(clip.events[i], es[i], ctx);
            ctx.popPath();
        }
    });
    if (clip.name.empty()) ctx.fail("a clip needs a \"name\"");
    float last = 0;
    // back() exists because loadKeys() refuses an empty list, and it is the latest key because
    // times may not go backwards.
    for (auto& t : clip.tracks) last = std::max(last, t.keys.back().t);
    for (auto& e : clip.events) last = std::max(last, e.t);
    // Without a stated length the clip ends at its last key or event: a key at 1.5 and an event at
    // 2 give 2. If everything sits at 0, the check below fails.
    if (!hasLength) clip.length = last;
    // Written as a negation so that NaN is refused as well.
    if (!(clip.length > 0)) ctx.fail(fmt::format("clip '{}' needs a length above 0", clip.name));
    // The small tolerance lets through a last key that passes the length only by rounding.
    if (last > clip.length + 1e-4f)
        ctx.fail(fmt::format("clip '{}' has a key or event at {}, past its length {}", clip.name,
                             formatFloat(last), formatFloat(clip.length)));
    clip.sortByTime();
}

}  // namespace

std::string_view animPropertyName(AnimProperty p) {
    return kPropertyNames[size_t(p)];
}

Vec3 AnimTrack::sample(float t) const {
    if (keys.empty()) return {};
    if (t <= keys.front().t) return keys.front().value;
    if (t >= keys.back().t) return keys.back().value;
    // Finds the first key later than t. The two returns above leave t strictly between the first
    // and last key times, so the result is neither begin() nor end() and has a key before it.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const AnimKey& k) { return x < k.t; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    // Active holds the earlier key's value until the next key is reached. Other properties
    // interpolate: keys 0 at t = 0 and 10 at t = 2 give 2.5 at t = 0.5.
    if (property == AnimProperty::Active || b.t <= a.t) return a.value;
    return lerp(a.value, b.value, (t - a.t) / (b.t - a.t));
}

float AnimClip::localTime(double playTime, bool looping) const {
    if (length <= 0) return 0;
    // A looping clip wraps, so length 2 at play time 5 gives 1, and exactly 2 gives 0. Without
    // looping, the time stops at the length.
    if (looping) return float(std::fmod(std::max(playTime, 0.0), double(length)));
    return float(std::clamp(playTime, 0.0, double(length)));
}

// The range excludes from and includes to, so consecutive calls that reuse the last to as the next
// from report an event once. includeFrom admits events exactly at from, such as one at 0 when
// playback starts. Matches are appended to out as pointers into events, so they last only as long
// as that vector is unchanged.
void AnimClip::eventsBetween(double from, double to, bool looping, bool includeFrom,
                             std::vector<const AnimEvent*>& out) const {
    if (events.empty() || length <= 0 || to < from || (to == from && !includeFrom)) return;
    auto take = [&](double at, const AnimEvent& e) {
        if ((at > from || (includeFrom && at >= from)) && at <= to) out.push_back(&e);
    };
    if (!looping) {
        for (const AnimEvent& e : events) take(e.t, e);
        return;
    }
    double len = length;
    // Passes are numbered from play time 0. With length 2, going from 3.5 to 4.5 covers passes 1
    // and 2, and an event at 0.25 is tried at 2.25 and 4.25; only the second falls in range.
    int64_t first = int64_t(std::floor(from / len));
    int64_t last = int64_t(std::floor(to / len));
    // Keeps the latest passes and drops the oldest: passes 0 to 99 become 36 to 99.
    if (last - first >= kMaxPassesPerAdvance) first = last - kMaxPassesPerAdvance + 1;
    for (int64_t pass = first; pass <= last; ++pass)
        for (const AnimEvent& e : events) take(double(pass) * len + e.t, e);
}

// Stable sorting keeps entries with equal times in their listed order, which decides the side of a
// jump and the order of simultaneous events.
void AnimClip::sortByTime() {
    for (auto& t : tracks)
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const AnimKey& a, const AnimKey& b) { return a.t < b.t; });
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimEvent& a, const AnimEvent& b) { return a.t < b.t; });
}

void loadAnimClip(AnimClip& clip, const json& j, LoadContext& ctx) {
    // Starts from an empty clip, so fields absent from the JSON take their defaults instead of
    // keeping earlier values.
    clip = AnimClip{};
    if (!j.is_string()) {
        loadClipObject(clip, j, ctx);
        return;
    }
    std::string name = j.get<std::string>();
    std::string error;
    auto file = readContentJson("anim", name, error);
    if (!file) ctx.fail(fmt::format("clip file '{}': {}", name, error));
    json body = *file;
    // A clip file may leave out its name and gets the one it was loaded by; a clip given inline
    // must state its own.
    if (body.is_object() && !body.contains("name")) body["name"] = name;
    loadClipObject(clip, body, ctx);
}

}  // namespace nr
