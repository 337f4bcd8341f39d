#pragma once
// The headless backend: plays nothing and records what would play, for tests and scenarios.

#include "platform/audio/AudioBackend.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace nr {

class NullAudioBackend : public AudioBackend {
  public:
    struct Started {
        int voice;
        std::string clip;
        float offset;
        VoiceParams params;
    };
    struct Live {
        int voice;
        std::string clip;
        VoiceParams params;  // as last changed
    };
    /// How many start records are kept (the oldest go first).
    static constexpr size_t kKeep = 512;

    void start(int voice, std::shared_ptr<const AudioClip> clip, float offset, const VoiceParams& p) override;
    void change(int voice, const VoiceParams& p) override;
    void stop(int voice) override;

    /// Voices started, oldest first (at most kKeep).
    const std::deque<Started>& started() const { return started_; }
    /// Every start ever recorded, also those no longer kept.
    uint64_t startCount() const { return startCount_; }
    /// Voices playing now.
    const std::vector<Live>& live() const { return live_; }
    /// True when a voice of this clip is playing now.
    bool isPlaying(const std::string& clip) const;
    void clear();

  private:
    std::deque<Started> started_;
    std::vector<Live> live_;
    uint64_t startCount_ = 0;
};

}  // namespace nr
