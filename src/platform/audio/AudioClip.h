#pragma once
// A sound as the device plays it: mono float samples.

#include <string>
#include <vector>

namespace nr {

struct AudioClip {
    static constexpr int kSampleRate = 44100;

    std::string name{};
    int sampleRate = kSampleRate;
    /// Made to loop: its end runs into its start without a click.
    bool loop = false;
    std::vector<float> samples{};  // -1..1

    /// Length in seconds at normal pitch.
    float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};

}  // namespace nr
