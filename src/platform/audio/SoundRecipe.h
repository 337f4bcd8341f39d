#pragma once
// Sound recipes: a short description of a synthesized sound (content/sounds/NAME.json), turned into
// samples when the sound is first needed.
//
//   {"name": "click", "length": 0.05,
//    "wave": "sine", "freq": [1800, 900], "envelope": [0.001, 0.02, 0.3, 0.02], "noise": 0.05}
// or several layers mixed together:
//   {"name": "explosion", "length": 1.2, "layers": [
//      {"wave": "sine", "freq": [110, 35], "envelope": [0.005, 0.3, 0.2, 0.3]},
//      {"wave": "crackle", "density": 40, "lowpass": 3000, "start": 0.05, "volume": 0.6}]}
//
// Layer keys: wave (sine, square, saw, triangle, noise, crackle); freq (Hz, one value or points spread
// evenly over the layer); sweep ("exp" or "linear" between those points); volume; envelope (attack,
// decay, sustain level, release; as a list or an object); noise (0..1 of white noise mixed in); start and
// length (seconds within the clip); lowpass (cutoff Hz, one value or points); lfo ({"rate", "depth" in Hz,
// "shape": sine or square}, a vibrato; a square one makes a two-tone siren); density (crackles per second).
// Clip keys: name, length, loop (the end is blended into the start so it repeats without a click), gain.

#include "platform/audio/AudioClip.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <vector>

namespace nr {

enum class Wave : uint8_t { Sine, Square, Saw, Triangle, Noise, Crackle };

struct SoundLayer {
    Wave wave = Wave::Sine;
    std::vector<float> freq{440};
    bool expSweep = true;
    float volume = 1;
    float attack = 0.005f, decay = 0, sustain = 1, release = 0.01f;
    bool envelope = true;  // false: constant level (the default for loops)
    float noise = 0;
    float start = 0;
    float length = -1;             // -1: to the end of the clip
    std::vector<float> lowpass{};  // empty: no filter
    float lfoRate = 0, lfoDepth = 0;
    bool lfoSquare = false;
    float density = 40;
};

struct SoundRecipe {
    std::string name{};
    float length = 0.2f;
    bool loop = false;
    float gain = 1;
    std::vector<SoundLayer> layers{};

    /// Reads a recipe; nullopt with `error` naming the key when it does not fit.
    static std::optional<SoundRecipe> fromJson(const nlohmann::json& j, std::string& error);
    /// Renders the recipe to samples (deterministic: the noise is seeded from the name).
    AudioClip synthesize(int sampleRate = AudioClip::kSampleRate) const;
};

}  // namespace nr
