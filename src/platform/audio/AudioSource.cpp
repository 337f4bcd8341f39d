/*
 * Plays clips as voices: one main voice started by play(), plus overlapping one-shots. The backend
 * is told about starts, changes and stops but reports nothing back, so the position and end of a
 * voice are computed from the engine clock, its pitch and the clip's length. update() calls
 * syncVoices, which drops ended voices and sends parameters that differ from those last sent;
 * Audio calls it too when a volume changes. Disabling or destroying the source stops its voices.
 */
#include "platform/audio/AudioSource.h"

#include "platform/Engine.h"
#include "platform/audio/Audio.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/services/Console.h"

#include <algorithm>

namespace nr {

namespace {
int64_t nowUs() {
    return Engine::current().time().realUs();
}
Audio& audio() {
    return Engine::current().audio();
}
}  // namespace

// The "Play:" key is the one findClip builds for play(), so a missing clip reported here is not
// logged again when play() runs. hasClip answers without synthesizing anything.
void AudioSource::awake() {
    audio().addSource(this);
    registered_ = true;
    // A misspelt clip is reported when the scene loads, not first when something tries to play it.
    if (!clip.empty() && !audio().hasClip(clip) && warned_.insert("Play:" + clip).second)
        logError("AudioSource on '{}': field 'clip': no clip '{}'", object()->path(), clip);
}

void AudioSource::onEnable() {
    if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
    if (registered_) audio().removeSource(this);
    registered_ = false;
}

void AudioSource::update() {
    syncVoices();
}

// Logs a given problem once per source: the key joins the operation and the clip name, so the same
// missing clip can be reported once for Play and once for PlayOneShot.
std::shared_ptr<const AudioClip> AudioSource::findClip(std::string_view name, const char* what) {
    if (name.empty()) {
        if (warned_.insert(std::string(what) + ":").second)
            logError("AudioSource on '{}': {}: field 'clip' names no clip", object()->path(), what);
        return nullptr;
    }
    std::shared_ptr<const AudioClip> c = audio().clip(name);
    if (!c && warned_.insert(std::string(what) + ":" + std::string(name)).second)
        logError("AudioSource on '{}': {}: no clip '{}'", object()->path(), what, name);
    return c;
}

void AudioSource::play() {
    if (!running()) {
        logDebug("AudioSource on '{}': Play: the source is not running", object()->path());
        return;
    }
    // Looked up before anything is stopped, so a missing clip leaves the current main voice
    // playing. One-shots are left alone in either case.
    std::shared_ptr<const AudioClip> c = findClip(clip, "Play");
    if (!c) return;
    for (Voice& v : voices_)
        if (!v.oneShot) audio().backend().stop(v.id);
    std::erase_if(voices_, [](const Voice& v) { return !v.oneShot; });
    startVoice(std::move(c), false, 1, loop);
}

void AudioSource::playOneShot(std::string_view clipName, float volumeScale) {
    if (!running()) {
        logDebug("AudioSource on '{}': PlayOneShot: the source is not running", object()->path());
        return;
    }
    if (auto c = findClip(clipName, "PlayOneShot")) startVoice(std::move(c), true, volumeScale, false);
}

void AudioSource::startVoice(std::shared_ptr<const AudioClip> c, bool oneShot, float scale, bool looping) {
    // The voice keeps its own reference to the clip, because ended() and time() need the length
    // later. A negative pitch is raised to 0.
    Voice v{audio().nextVoiceId(), c, oneShot, scale, looping, nowUs(), 0.0, std::max(0.0f, pitch), {}};
    // Needs the voice's scale, pitch and loop flag already set. The copy kept in `sent` is what
    // syncVoices compares against.
    v.sent = paramsFor(v);
    voices_.push_back(v);
    audio().backend().start(v.id, std::move(c), 0, v.sent);
}

void AudioSource::stop() {
    if (voices_.empty()) return;
    for (Voice& v : voices_) audio().backend().stop(v.id);
    voices_.clear();
}

VoiceParams AudioSource::paramsFor(const Voice& v) const {
    VoiceParams p;
    // The one-shot scale is not clamped: an effective volume of 0.5 with scale 2 gives 1. Muted
    // output zeroes the device volume here and leaves effectiveVolume() unchanged.
    p.volume = audio().deviceVolume(effectiveVolume() * v.scale);
    p.pitch = v.pitch;
    p.loop = v.loop;
    p.spatialBlend = std::clamp(spatialBlend, 0.0f, 1.0f);
    p.position = object()->position();
    return p;
}

// Position in clip seconds, not wrapped for loops. With offset 0 and pitch 2, 1.5 seconds of clock
// time give 3.
double AudioSource::playhead(const Voice& v, int64_t now) const {
    return v.offset + double(now - v.startUs) * 1e-6 * double(v.pitch);
}

// A looping voice does not end by itself. At pitch 0 the playhead stands still, so a voice that
// has not reached its end stays alive.
bool AudioSource::ended(const Voice& v, int64_t now) const {
    return !v.loop && playhead(v, now) >= double(v.clip->length());
}

bool AudioSource::isPlaying() const {
    int64_t now = nowUs();
    // Ended voices remain in voices_ until the next syncVoices, so they are filtered out here and
    // in voiceCount().
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return !ended(v, now); });
}

int AudioSource::voiceCount() const {
    int64_t now = nowUs();
    return int(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return !ended(v, now); }));
}

float AudioSource::effectiveVolume() const {
    // For example, volume 0.5, master volume 1 and a bus volume of 0.8 x 0.5 give 0.2.
    return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f) * audio().masterVolume() * audio().busVolume(bus);
}

float AudioSource::time() const {
    int64_t now = nowUs();
    for (const Voice& v : voices_) {
        if (v.oneShot || ended(v, now)) continue;
        double t = playhead(v, now);
        double len = v.clip->length();
        // A looping playhead of 5 in a 2 second clip reports 1. The length test keeps fmod from
        // dividing by zero, which would give NaN.
        return float(v.loop && len > 0 ? std::fmod(t, len) : t);
    }
    return 0;
}

void AudioSource::syncVoices() {
    int64_t now = nowUs();
    AudioBackend& backend = audio().backend();
    for (Voice& v : voices_) {
        if (ended(v, now)) {
            backend.stop(v.id);
            continue;
        }
        float p = std::max(0.0f, pitch);
        if (p != v.pitch) {  // a new pitch counts from here on
            // The playhead must be taken before startUs and pitch change. After 2 seconds at pitch
            // 1, a switch to 1.5 stores offset 2, and one second later the playhead is 3.5;
            // without this the new pitch would apply to the past as well and give 4.5.
            v.offset = playhead(v, now);
            v.startUs = now;
            v.pitch = p;
        }
        if (!v.oneShot) v.loop = loop;
        VoiceParams params = paramsFor(v);
        if (!(params == v.sent)) {
            v.sent = params;
            backend.change(v.id, params);
        }
    }
    std::erase_if(voices_, [&](const Voice& v) { return ended(v, now); });
}

}  // namespace nr

using nr::AudioSource;
// The names are text of their own, so renaming a member does not change them. "PlayOneShot" is
// bound to opPlayOneShot, not to playOneShot, which also takes a volume scale.
NR_REGISTER(AudioSource, c) {
    c.field("clip", &AudioSource::clip);
    c.field("volume", &AudioSource::volume);
    c.field("pitch", &AudioSource::pitch);
    c.field("loop", &AudioSource::loop);
    c.field("playOnAwake", &AudioSource::playOnAwake);
    c.field("spatialBlend", &AudioSource::spatialBlend);
    c.field("mute", &AudioSource::mute);
    c.field("bus", &AudioSource::bus);
    c.op("Play", &AudioSource::play);
    c.op("Stop", &AudioSource::stop);
    c.op("PlayOneShot", &AudioSource::opPlayOneShot);
}
