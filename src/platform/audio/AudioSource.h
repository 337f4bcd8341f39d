#pragma once
// A sound source on an object: plays its clip (looping or not) and one-shot clips over it. Playback runs
// in unscaled time, so sounds go on while the game is paused; a clip ends after its length divided by
// the pitch. What is heard is the source's volume times the master volume and its bus's volume.

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioBus.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class AudioSource : public Component {
  public:
    std::string clip;
    float volume = 1;  // 0..1
    float pitch = 1;   // playback speed; 0 holds the sound
    bool loop = false;
    /// Plays the clip each time the source starts running.
    bool playOnAwake = true;
    float spatialBlend = 0;  // 0: flat; 1: placed at the object
    bool mute = false;
    /// Whose volume setting it follows: the effects' or the music's.
    AudioBus bus = AudioBus::Effects;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void update() override;

    /// Plays `clip` from its start (a clip already playing starts over).
    void play();
    /// Stops the clip and every one-shot.
    void stop();
    /// Plays another clip once over whatever plays, at `volumeScale` of the source's volume.
    void playOneShot(std::string_view clipName, float volumeScale = 1);
    /// True while the clip or a one-shot is playing.
    bool isPlaying() const;
    /// Volume x master volume x bus volume (0 when muted): what the listener hears.
    float effectiveVolume() const;
    /// Seconds into the clip (0 when it does not play).
    float time() const;
    /// Number of voices playing (the clip and one-shots).
    int voiceCount() const;
    /// Sends changed volume, pitch and position to the backend and lets ended voices go.
    void syncVoices();

    // Named operations for button bindings and clip events.
    void opPlayOneShot(std::string clipName) { playOneShot(clipName); }

  private:
    struct Voice {
        int id;
        std::shared_ptr<const AudioClip> clip;
        bool oneShot;
        float scale;
        bool loop;
        int64_t startUs;  // unscaled time when `offset` was reached
        double offset;    // clip seconds at startUs
        float pitch;
        VoiceParams sent;
    };
    void startVoice(std::shared_ptr<const AudioClip> c, bool oneShot, float scale, bool looping);
    VoiceParams paramsFor(const Voice& v) const;
    double playhead(const Voice& v, int64_t nowUs) const;
    bool ended(const Voice& v, int64_t nowUs) const;
    std::shared_ptr<const AudioClip> findClip(std::string_view name, const char* what);

    std::vector<Voice> voices_;
    std::set<std::string, std::less<>> warned_;
    bool registered_ = false;
};

}  // namespace nr
