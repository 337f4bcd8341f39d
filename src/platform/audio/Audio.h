#pragma once
// Audio: the master volume, the player's volume settings, the live sound sources, the clips (synthesized from
// the recipes in content/sounds/ when first needed) and the backend the voices go to. Headless the backend is
// a recorder that plays nothing; a window replaces it with a device mixer.

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioBus.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundRecipe.h"
#include "platform/math/Math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class AudioSource;
class NullAudioBackend;

class Audio {
  public:
    /// `outputMuted` (the --mute option) silences the device without touching the game's master volume.
    explicit Audio(bool outputMuted);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /// The master volume, 0..1.
    float masterVolume() const { return masterVolume_; }
    /// Sets the master volume (clamped to 0..1); playing voices follow at once.
    void setMasterVolume(float v);
    /// The player's volumes, each 0..1 (clamped): `master` over every sound, `music` and `effects` over
    /// their bus. They multiply with the master volume above, which stays the sound switch's (0 muted, 1
    /// on). Playing voices follow at once.
    void setVolumes(float master, float music, float effects);
    /// What a source on `bus` is multiplied by: the player's master volume times the bus's.
    float busVolume(AudioBus bus) const { return mixMaster_ * (bus == AudioBus::Music ? music_ : effects_); }
    /// The device is silenced for the whole run (--mute).
    bool outputMuted() const { return outputMuted_; }

    /// The clip of that name, synthesized from its recipe on first use; nullptr when there is none.
    std::shared_ptr<const AudioClip> clip(std::string_view name);
    /// True when a clip or a recipe of that name exists.
    bool hasClip(std::string_view name);
    /// Names of every clip and recipe, sorted.
    std::vector<std::string> clipNames();
    /// Adds (or replaces) a ready clip.
    void addClip(AudioClip clip);
    /// Adds (or replaces) a recipe; it is synthesized when first needed.
    void addRecipe(SoundRecipe recipe);
    /// Synthesizes every recipe now (a loading screen can spend the few milliseconds up front).
    void synthesizeAll();

    /// Plays a clip once at a world position, from a temporary object that removes itself.
    void playClipAtPoint(std::string_view clip, Vec3 position, float volume = 1);

    /// Sources that are alive (awake and not destroyed), in the order they woke.
    const std::vector<AudioSource*>& sources() const { return sources_; }
    AudioBackend& backend() { return *backend_; }
    /// The headless recorder, or nullptr when another backend plays.
    NullAudioBackend* recorder() { return recorder_; }
    /// Replaces the backend (a window's device mixer). Voices already playing stay with the old one.
    void setBackend(std::unique_ptr<AudioBackend> backend);

    // --- for AudioSource ---------------------------------------------------------------------------
    void addSource(AudioSource* s);
    void removeSource(AudioSource* s);
    int nextVoiceId() { return ++voiceIds_; }
    /// What the device plays for a voice the game hears at `heard` volume.
    float deviceVolume(float heard) const { return outputMuted_ ? 0.0f : heard; }

  private:
    void loadRecipes();

    void syncAll();

    float masterVolume_ = 1;
    float mixMaster_ = 1, music_ = 1, effects_ = 1;
    bool outputMuted_ = false;
    std::unique_ptr<AudioBackend> backend_;
    NullAudioBackend* recorder_ = nullptr;
    std::vector<AudioSource*> sources_;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
    std::map<std::string, SoundRecipe, std::less<>> recipes_;
    bool recipesLoaded_ = false;
    int voiceIds_ = 0;
};

}  // namespace nr
