/*
 * Forwards voice calls to a mixer under keys holding the group in the high 32 bits and the voice
 * in the low 32: group 2, voice 5 becomes 0x200000005.
 */
#include "platform/window/MixerBackend.h"

#include "platform/window/AudioMixer.h"

namespace nr {

MixerBackend::MixerBackend(AudioMixer& mixer, uint32_t group) : mixer_(mixer), group_(group) {}

MixerBackend::~MixerBackend() {
    mixer_.stopGroup(group_);
}

void MixerBackend::start(int voice, std::shared_ptr<const AudioClip> clip, float offset,
                         const VoiceParams& p) {
    mixer_.reap();
    mixer_.start(key(voice), std::move(clip), offset, p);
}

void MixerBackend::change(int voice, const VoiceParams& p) {
    mixer_.change(key(voice), p);
}

void MixerBackend::stop(int voice) {
    mixer_.stop(key(voice));
}

}  // namespace nr
