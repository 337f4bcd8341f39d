#pragma once
// Where voices go: a device mixer in a window, a recorder headless. The Audio service tells the backend
// when a voice starts, changes and stops; the backend never calls back.

#include "platform/audio/AudioClip.h"
#include "platform/math/Math.h"

#include <memory>

namespace nr {

/// What the device needs to play one voice.
struct VoiceParams {
    float volume = 1;  // device volume: source volume x one-shot scale x master, 0 when output is muted
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;  // 0: flat; 1: placed at `position`
    Vec3 position{};
    friend bool operator==(const VoiceParams&, const VoiceParams&) = default;
};

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    /// Voice `voice` starts playing `clip` from `offset` seconds.
    virtual void start(int voice, std::shared_ptr<const AudioClip> clip, float offset,
                       const VoiceParams& p) = 0;
    /// The parameters of a playing voice changed (a voice the backend does not know is ignored).
    virtual void change(int voice, const VoiceParams& p) = 0;
    /// The voice ended or was stopped (a voice the backend does not know is ignored).
    virtual void stop(int voice) = 0;
};

}  // namespace nr
