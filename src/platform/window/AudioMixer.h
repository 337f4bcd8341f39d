#pragma once
// Mixes the playing voices into the device's stereo buffer. The game thread starts, changes and stops
// voices; the device thread calls mix(). Voices are keyed by a 64-bit number whose upper half names
// the engine that owns them (several engines play in turn through one device in a scenario run).
// A placed voice (spatial blend above 0) is panned towards its side of the listener and fades with
// distance beyond kNearDistance; a flat one sounds the same on both sides.

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace nr {

class AudioMixer {
  public:
    /// Seconds a stopped voice or a volume change takes to fade (no clicks).
    static constexpr float kFadeSeconds = 0.01f;
    /// Metres within which a placed voice is at full volume; beyond, it falls off as 1 / distance.
    static constexpr float kNearDistance = 5;

    explicit AudioMixer(int outputRate = AudioClip::kSampleRate);

    /// Voice `key` starts playing `clip` from `offset` seconds (a voice of that key is replaced).
    void start(uint64_t key, std::shared_ptr<const AudioClip> clip, float offset, const VoiceParams& p);
    void change(uint64_t key, const VoiceParams& p);
    /// Fades the voice out and drops it.
    void stop(uint64_t key);
    /// Stops every voice whose key's upper half is `group`.
    void stopGroup(uint32_t group);
    /// Lets go of the clips of voices that ended (on the calling thread, not the device's).
    void reap();
    /// Where the player hears from (the drawing camera) and which way is their right.
    void setListener(Vec3 position, Vec3 right);
    /// Voices that still sound.
    int voiceCount() const;
    int outputRate() const { return outputRate_; }

    /// Writes `frames` interleaved stereo frames into `out` (overwriting it); device thread.
    void mix(float* out, int frames);

  private:
    struct Voice {
        uint64_t key = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0;  // in clip samples
        double step = 1;      // clip samples per output frame
        float gain = 0;       // now
        float target = 0;     // faded towards
        bool loop = false;
        float blend = 0;
        Vec3 place{};  // world position, for a placed voice
        bool stopping = false;
        bool done = false;
    };
    double stepFor(const AudioClip& c, float pitch) const;
    /// Left and right gains of a voice's place, before its own gain.
    void sides(const Voice& v, float& left, float& right) const;

    int outputRate_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    Vec3 listener_{};
    Vec3 listenerRight_{1, 0, 0};
};

}  // namespace nr
