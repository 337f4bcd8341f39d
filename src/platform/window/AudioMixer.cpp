/*
 * Adds the sounding voices into one interleaved stereo buffer, resampling each clip to the
 * device's rate and ramping its gain frame by frame. The control calls edit voice records under
 * the mutex, setting targets and flags that the next mix carries out. Mix marks a finished voice
 * done but leaves it in the list until reap removes it, so dropping the clip falls to reap's
 * caller. The same lock guards the listener.
 */
#include "platform/window/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace nr {

AudioMixer::AudioMixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : AudioClip::kSampleRate) {}

// Pitch 2 on a 22050 Hz clip with 44100 Hz output gives a step of 1. A negative pitch becomes 0,
// which mix holds silent instead of playing backwards.
double AudioMixer::stepFor(const AudioClip& c, float pitch) const {
    return std::max(0.0, double(pitch)) * double(c.sampleRate) / double(outputRate_);
}

void AudioMixer::start(uint64_t key, std::shared_ptr<const AudioClip> clip, float offset,
                       const VoiceParams& p) {
    if (!clip || clip->samples.empty()) return;
    Voice v;
    v.key = key;
    v.position = std::max(0.0, double(offset) * double(clip->sampleRate));
    v.step = stepFor(*clip, p.pitch);
    v.gain = v.target = std::max(0.0f, p.volume);  // at full volume at once: the attack is the clip's own
    v.loop = p.loop;
    v.blend = std::clamp(p.spatialBlend, 0.0f, 1.0f);
    v.place = p.position;
    v.clip = std::move(clip);
    std::lock_guard lock(mutex_);
    // The replaced voice fades out beside the new one. Its key becomes 0 so that later calls with
    // this key reach the new voice alone.
    for (Voice& old : voices_)
        if (old.key == key && !old.done) old.stopping = true, old.target = 0, old.key = 0;
    voices_.push_back(std::move(v));
}

// Sets the target and not the current gain, so mix ramps to the new volume without a click.
// Stopping voices are skipped: a raised target would keep their gain from reaching 0, and the stop
// would be undone.
void AudioMixer::change(uint64_t key, const VoiceParams& p) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.key == key && !v.stopping) {
            v.target = std::max(0.0f, p.volume);
            v.step = stepFor(*v.clip, p.pitch);
            v.loop = p.loop;
            v.blend = std::clamp(p.spatialBlend, 0.0f, 1.0f);
            v.place = p.position;
        }
}

void AudioMixer::setListener(Vec3 position, Vec3 right) {
    std::lock_guard lock(mutex_);
    listener_ = position;
    listenerRight_ = right.normalized();
}

void AudioMixer::sides(const Voice& v, float& left, float& right) const {
    left = right = 1;
    if (v.blend <= 0) return;
    Vec3 d = v.place - listener_;
    float dist = d.length();
    // With blend 1 and a voice 10 m straight to the right, near is 5 / 10 = 0.5 and pan is 1,
    // giving left 0 and right 0.5. At almost no distance pan stays 0, which avoids dividing by
    // zero.
    float near = dist > kNearDistance ? kNearDistance / dist : 1.0f;
    float pan = dist > 1e-4f ? std::clamp(dot(d, listenerRight_) / dist, -1.0f, 1.0f) : 0.0f;
    // Straight ahead sounds full on both sides; fully to one side, silent on the other.
    left = (1 - v.blend) + v.blend * near * std::min(1.0f, 1 - pan);
    right = (1 - v.blend) + v.blend * near * std::min(1.0f, 1 + pan);
}

void AudioMixer::stop(uint64_t key) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (v.key == key) v.stopping = true, v.target = 0;
}

void AudioMixer::stopGroup(uint32_t group) {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_)
        if (uint32_t(v.key >> 32) == group) v.stopping = true, v.target = 0;
}

void AudioMixer::reap() {
    std::vector<Voice> ended;  // the clips are let go outside the lock
    {
        std::lock_guard lock(mutex_);
        auto it =
            std::stable_partition(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; });
        std::move(it, voices_.end(), std::back_inserter(ended));
        voices_.erase(it, voices_.end());
    }
}

int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

void AudioMixer::mix(float* out, int frames) {
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    // Gain change per frame: at 48000 Hz a fade from 1 to 0 takes 480 frames, and a smaller change
    // proportionally fewer.
    const float fadeStep = 1.0f / std::max(1.0f, kFadeSeconds * float(outputRate_));
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.done) continue;
        if (v.step <= 0) {  // pitch 0 holds the sound: silent, and it can end at once
            if (v.stopping) v.done = true;
            continue;
        }
        const std::vector<float>& s = v.clip->samples;
        const double size = double(s.size());
        float gl = 1, gr = 1;
        sides(v, gl, gr);
        for (int i = 0; i < frames; ++i) {
            if (v.gain != v.target)
                v.gain = v.gain < v.target ? std::min(v.target, v.gain + fadeStep)
                                           : std::max(v.target, v.gain - fadeStep);
            if (v.stopping && v.gain <= 0) {
                v.done = true;
                break;
            }
            if (v.position >= size) {
                if (!v.loop) {
                    v.done = true;
                    break;
                }
                // One step may pass the end by more than a whole clip: position 250.5 in 100
                // samples becomes 50.5.
                v.position = std::fmod(v.position, size);
            }
            // Linear interpolation between neighbouring samples (a looping clip runs into its start).
            size_t a = size_t(v.position);
            // The last sample of a clip that does not loop is paired with itself, so the read
            // stays in bounds.
            size_t b = a + 1 < s.size() ? a + 1 : (v.loop ? 0 : a);
            float t = float(v.position - double(a));
            float x = (s[a] + (s[b] - s[a]) * t) * v.gain;
            out[2 * i] += x * gl;
            out[2 * i + 1] += x * gr;
            v.position += v.step;
        }
    }
    // Many loud voices at once are held within range rather than wrapped around.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace nr
