#pragma once
// The sound device: a stereo float stream at 44.1 kHz fed by an AudioMixer from SDL's audio thread.

#include <cstdint>
#include <memory>
#include <string>

namespace nr {

class AudioMixer;

class SdlAudioOutput {
  public:
    /// Opens the default device and starts playing `mixer` (which must outlive the output); nullptr
    /// with `error` set when there is no device.
    static std::unique_ptr<SdlAudioOutput> open(AudioMixer& mixer, std::string& error);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    /// Holds the device (the window lost focus) or lets it play again.
    void setPaused(bool paused);
    const std::string& deviceName() const { return name_; }

  private:
    SdlAudioOutput(AudioMixer& mixer) : mixer_(mixer) {}
    static void callback(void* self, uint8_t* stream, int bytes);

    AudioMixer& mixer_;
    uint32_t device_ = 0;
    std::string name_;
};

}  // namespace nr
