#pragma once
// Audio: sources, one-shot clips and the master volume.

namespace nr {

class Audio {
public:
    /// `outputMuted` (the --mute option) silences the device without touching the game's master volume.
    explicit Audio(bool outputMuted) : outputMuted_(outputMuted) {}
    float masterVolume() const { return masterVolume_; }
    void setMasterVolume(float v) { masterVolume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    bool outputMuted() const { return outputMuted_; }

private:
    float masterVolume_ = 1;
    bool outputMuted_ = false;
};

}  // namespace nr
