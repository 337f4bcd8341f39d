/*
 * Turns a JSON recipe into audio samples in two separate steps. Parsing fills the layers through
 * JsonFields, and a failed check throws out of the whole parse, so fromJson yields either a
 * complete recipe or an error text. Rendering adds the layers one after another into a shared
 * buffer; synthesize then blends the loop seam, applies the gain and scales down a peak above 1,
 * in that order.
 */
#include "platform/audio/SoundRecipe.h"

#include "platform/content/FileLoadContext.h"
#include "platform/content/JsonFields.h"
#include "platform/scene/EnumField.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace nr {

using nlohmann::json;

namespace {

// The index of a name becomes the enum value by a plain cast in loadLayer, so this order must
// match Wave.
constexpr std::string_view kWaveNames[] = {"sine", "square", "saw", "triangle", "noise", "crackle"};
// Index 1 is what sets expSweep; in the list below, index 1 likewise sets lfoSquare.
constexpr std::string_view kSweepNames[] = {"linear", "exp"};
constexpr std::string_view kLfoShapes[] = {"sine", "square"};
constexpr float kTwoPi = 2 * kPi;
// Pitch, vibrato and filter cutoff change at this rate (samples); the waves and envelopes per sample.
constexpr size_t kControlSamples = 16;

void loadPoints(std::vector<float>& out, const json& j, LoadContext& ctx, const char* what) {
    out.clear();
    if (j.is_number()) {
        out.push_back(j.get<float>());
    } else if (j.is_array() && !j.empty()) {
        for (const json& v : j) {
            if (!v.is_number()) ctx.fail(fmt::format("expected {} as a number or a list of numbers", what));
            out.push_back(v.get<float>());
        }
    } else {
        ctx.fail(fmt::format("expected {} as a number or a list of numbers, found {}", what, j.dump()));
    }
    // Zero is refused because an exponential sweep divides one point by the one before it. The
    // negated test refuses NaN as well.
    for (float f : out)
        if (!(f > 0)) ctx.fail(fmt::format("{} must be above 0, found {}", what, formatFloat(f)));
}

void loadEnvelope(SoundLayer& l, const json& j, LoadContext& ctx) {
    if (j.is_string() && j.get<std::string>() == "none") {
        l.envelope = false;
        return;
    }
    // Needed because a loop's layer arrives here with the envelope off. Keys left out of the
    // object form keep the layer's defaults, while the list form must give all four.
    l.envelope = true;
    if (j.is_array()) {
        if (j.size() != 4) ctx.fail("expected the envelope as [attack, decay, sustain, release]");
        float v[4];
        for (size_t i = 0; i < 4; ++i) fieldLoadFloat(v[i], j[i], ctx);
        l.attack = v[0], l.decay = v[1], l.sustain = v[2], l.release = v[3];
    } else {
        JsonFields f(j, ctx, "an envelope", {"attack", "decay", "sustain", "release"});
        f.read("attack", l.attack);
        f.read("decay", l.decay);
        f.read("sustain", l.sustain);
        f.read("release", l.release);
    }
    if (l.attack < 0 || l.decay < 0 || l.release < 0 || l.sustain < 0 || l.sustain > 1)
        ctx.fail("envelope times must not be negative and the sustain level must be within 0..1");
}

// Keys a layer has; the clip itself may carry them too (a recipe of one layer).
#define NR_LAYER_KEYS \
    "wave", "freq", "sweep", "volume", "envelope", "noise", "start", "lowpass", "lfo", "density"

void loadLayer(SoundLayer& l, const JsonFields& f, LoadContext& ctx, bool loop) {
    // Set before the keys are read, so a loop defaults to a constant level but an explicit
    // "envelope" key still wins.
    l.envelope = !loop;
    f.with("wave", [&](const json& w) { l.wave = Wave(loadEnumIndex(w, ctx, kWaveNames)); });
    f.with("freq", [&](const json& v) { loadPoints(l.freq, v, ctx, "a frequency"); });
    f.with("sweep", [&](const json& v) { l.expSweep = loadEnumIndex(v, ctx, kSweepNames) == 1; });
    f.read("volume", l.volume);
    f.with("envelope", [&](const json& v) { loadEnvelope(l, v, ctx); });
    if (f.read("noise", l.noise) && (l.noise < 0 || l.noise > 1)) ctx.fail("noise must be within 0..1");
    if (f.read("start", l.start) && l.start < 0) ctx.fail("start must not be negative");
    f.with("lowpass", [&](const json& v) { loadPoints(l.lowpass, v, ctx, "a cutoff"); });
    f.with("lfo", [&](const json& v) {
        JsonFields lf(v, ctx, "an lfo", {"rate", "depth", "shape"});
        lf.read("rate", l.lfoRate);
        lf.read("depth", l.lfoDepth);
        lf.with("shape", [&](const json& s) { l.lfoSquare = loadEnumIndex(s, ctx, kLfoShapes) == 1; });
    });
    if (f.read("density", l.density) && l.density <= 0) ctx.fail("density must be above 0");
}

SoundRecipe parse(const json& j, LoadContext& ctx) {
    SoundRecipe r;
    JsonFields f(j, ctx, "a sound recipe", {"name", "length", "loop", "gain", "layers", NR_LAYER_KEYS});
    f.read("name", r.name);
    f.read("loop", r.loop);
    f.read("gain", r.gain);
    if (f.read("length", r.length) && !(r.length > 0)) ctx.fail("length must be above 0");
    if (const json* layers = f.get("layers")) {
        // The key check above accepts layer keys at the top level, yet with "layers" present
        // nothing would read them, so they are refused rather than dropped silently.
        for (const char* k : {NR_LAYER_KEYS})
            if (f.get(k))
                ctx.fail(fmt::format("\"{}\" belongs inside a layer when the recipe has \"layers\"", k));
        if (!layers->is_array() || layers->empty()) ctx.fail("expected \"layers\" as a non-empty list");
        for (size_t i = 0; i < layers->size(); ++i) {
            // A bad frequency in the second layer is then reported as "layers[1].freq: ...".
            ctx.pushPath(fmt::format(".layers[{}]", i));
            JsonFields lf((*layers)[i], ctx, "a layer", {NR_LAYER_KEYS, "length"});
            SoundLayer l;
            loadLayer(l, lf, ctx, r.loop);
            if (lf.read("length", l.length) && !(l.length > 0)) ctx.fail("length must be above 0");
            r.layers.push_back(std::move(l));
            ctx.popPath();
        }
    } else {
        SoundLayer l;
        // The clip's own object serves as the only layer. Its "length" went to the recipe, so the
        // layer's length stays -1 and it runs to the end of the clip.
        loadLayer(l, f, ctx, r.loop);
        r.layers.push_back(std::move(l));
    }
    return r;
}

#undef NR_LAYER_KEYS

// Xorshift generator: the same seed gives the same sequence, which keeps rendering repeatable.
struct Rng {
    uint32_t s;
    float next() {  // -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) / 2147483648.0f - 1.0f;
    }
    float unit() { return (next() + 1) * 0.5f; }
};

// Value at u (0..1) of points spread evenly over the layer.
float along(const std::vector<float>& pts, float u, bool exponential) {
    // Needs at least one point: loadPoints refuses an empty list, and renderLayer does not ask for
    // a cutoff when there is none.
    if (pts.size() == 1) return pts[0];
    float x = std::clamp(u, 0.0f, 1.0f) * float(pts.size() - 1);
    // The cap keeps pts[i + 1] in range at u = 1, where t becomes 1 and the last point results.
    // For points 100, 200, 400 at u = 0.75, x is 1.5, so i = 1 and t = 0.5: linear gives 300,
    // exponential about 283.
    size_t i = std::min(size_t(x), pts.size() - 2);
    float t = x - float(i);
    float a = pts[i], b = pts[i + 1];
    return exponential ? a * std::pow(b / a, t) : a + (b - a) * t;
}

float envelopeAt(const SoundLayer& l, float t, float len) {
    if (!l.envelope) return 1;
    float v;
    // The strict comparisons mean a zero attack or decay skips its branch and never divides by
    // zero.
    if (t < l.attack)
        v = t / l.attack;
    else if (t < l.attack + l.decay)
        v = 1 - (1 - l.sustain) * (t - l.attack) / l.decay;
    else
        v = l.sustain;
    // The release counts back from the layer's end and scales whatever stage is running, so a
    // short layer still fades out. With attack 0.1, decay 0.1, sustain 0.5, release 0.2 and len
    // 0.25, t = 0.15 gives 0.75 from the decay, halved to 0.375.
    if (l.release > 0) v *= std::clamp((len - t) / l.release, 0.0f, 1.0f);
    return v;
}

void renderLayer(const SoundLayer& l, size_t index, const std::string& name, float clipLen, int rate,
                 std::vector<float>& out) {
    size_t first = size_t(l.start * float(rate));
    // For a loop, clipLen includes the extra tail, so a layer without its own length also sounds
    // in the part blended back into the head.
    float len = l.length > 0 ? l.length : clipLen - l.start;
    if (first >= out.size() || len <= 0) return;
    // Capped by the room left in the buffer, which keeps the write to out[first + i] in bounds
    // when a layer is longer than the clip.
    size_t count = std::min(out.size() - first, size_t(len * float(rate)));
    uint32_t seed = 2166136261u;  // FNV-1a of the name, so a recipe sounds the same on every build
    for (char c : name) seed = (seed ^ uint8_t(c)) * 16777619u;
    // The index gives each layer its own seed; otherwise two noise layers would draw identical
    // samples and merely add up to a louder one.
    Rng rng{seed + uint32_t(index) * 40503u + 1u};
    double phase = 0;
    float filtered = 0, crackle = 0;
    const float dt = 1.0f / float(rate);
    // Per-sample factor that lets a crackle fall to 1/e of its level in 4 ms at whatever sample
    // rate.
    const float crackleDecay = std::exp(-dt / 0.004f);
    float f = 0, alpha = 1;
    for (size_t i = 0; i < count; ++i) {
        float t = float(i) * dt;
        if (i % kControlSamples == 0) {
            float u = t / len;
            f = along(l.freq, u, l.expSweep);
            if (l.lfoRate > 0) {
                float s = std::sin(kTwoPi * l.lfoRate * t);
                f += l.lfoDepth * (l.lfoSquare ? (s >= 0 ? 1.0f : -1.0f) : s);
            }
            // A vibrato deeper than the base frequency would run the phase backwards; it holds
            // still instead.
            f = std::max(f, 0.0f);
            // Coefficient of a one-pole low-pass: near 1 follows the input, near 0 smooths
            // heavily. A 1000 Hz cutoff at 44100 samples a second gives about 0.133.
            if (!l.lowpass.empty()) alpha = 1 - std::exp(-kTwoPi * along(l.lowpass, u, false) * dt);
        }
        // The phase is accumulated in cycles rather than computed as f * t, so a change of
        // frequency bends the wave without a jump. Only the fraction is kept, so precision does
        // not fade over a long clip.
        phase += double(f) * dt;
        phase -= std::floor(phase);
        float p = float(phase);
        float v = 0;
        switch (l.wave) {
            case Wave::Sine:
                v = std::sin(kTwoPi * p);
                break;
            case Wave::Square:
                v = p < 0.5f ? 1.0f : -1.0f;
                break;
            case Wave::Saw:
                v = 2 * p - 1;
                break;
            case Wave::Triangle:
                v = 4 * std::abs(p - 0.5f) - 1;
                break;
            case Wave::Noise:
                v = rng.next();
                break;
            case Wave::Crackle:
                // The chance per sample is density * dt, which averages density hits a second: 40
                // at 44100 samples a second is about 0.0009. A hit sets the level anew, between
                // 0.3 and 1.
                if (rng.unit() < l.density * dt) crackle = 0.3f + 0.7f * rng.unit();
                v = crackle * rng.next();
                crackle *= crackleDecay;
                break;
        }
        if (l.noise > 0) v = v * (1 - l.noise) + rng.next() * l.noise;
        if (!l.lowpass.empty()) {
            filtered += alpha * (v - filtered);
            v = filtered;
        }
        out[first + i] += v * envelopeAt(l, t, len) * l.volume;
    }
}

}  // namespace

// Catches std::exception, so errors thrown by the JSON library end up in `error` just like the
// loader's own.
std::optional<SoundRecipe> SoundRecipe::fromJson(const json& j, std::string& error) {
    FileLoadContext ctx;
    try {
        return parse(j, ctx);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

AudioClip SoundRecipe::synthesize(int sampleRate) const {
    AudioClip clip;
    clip.name = name;
    clip.sampleRate = sampleRate;
    clip.loop = loop;
    size_t n = size_t(std::lround(double(length) * sampleRate));
    // A loop is rendered a little long and its tail blended into its head, so the seam is smooth.
    size_t tail = loop ? std::min(n / 4, size_t(sampleRate / 20)) : 0;
    std::vector<float> buf(n + tail, 0.0f);
    float renderLen = float(n + tail) / float(sampleRate);
    for (size_t i = 0; i < layers.size(); ++i) renderLayer(layers[i], i, name, renderLen, sampleRate, buf);
    for (size_t i = 0; i < tail; ++i) {
        float w = float(i) / float(tail);
        // At i = 0 the result is buf[n], the sample rendered right after buf[n - 1], so the jump
        // from the clip's end to its start is continuous. The weight then shifts to the head's own
        // samples. At 44100 samples a second, a one-second loop blends 2205 of them.
        buf[i] = buf[i] * w + buf[n + i] * (1 - w);
    }
    // Must follow the blend, which still reads the tail beyond n.
    buf.resize(n);
    float peak = 0;
    for (float& s : buf) {
        s *= gain;
        peak = std::max(peak, std::abs(s));
    }
    // Quiet clips are not raised. A peak of 1.8 divides all samples by 1.8, which keeps the
    // balance between layers where clipping would distort them.
    if (peak > 1)
        for (float& s : buf) s /= peak;
    clip.samples = std::move(buf);
    return clip;
}

}  // namespace nr
