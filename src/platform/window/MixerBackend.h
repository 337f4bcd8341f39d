#pragma once
// The Audio service's backend in a window: passes voices to the device mixer under this engine's group,
// and silences them all when the engine goes away.

#include "platform/audio/AudioBackend.h"

#include <cstdint>

namespace nr {

class AudioMixer;

class MixerBackend : public AudioBackend {
  public:
    /// `mixer` must outlive the backend; `group` keeps this engine's voices apart from another's.
    MixerBackend(AudioMixer& mixer, uint32_t group);
    ~MixerBackend() override;

    void start(int voice, std::shared_ptr<const AudioClip> clip, float offset, const VoiceParams& p) override;
    void change(int voice, const VoiceParams& p) override;
    void stop(int voice) override;

  private:
    uint64_t key(int voice) const { return (uint64_t(group_) << 32) | uint32_t(voice); }

    AudioMixer& mixer_;
    uint32_t group_;
};

}  // namespace nr
