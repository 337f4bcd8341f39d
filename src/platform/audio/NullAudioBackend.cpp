/*
 * Records the starts, parameter changes and stops it is sent, with a bounded history of starts
 * kept apart from the list of live voices.
 */
#include "platform/audio/NullAudioBackend.h"

#include <algorithm>

namespace nr {

void NullAudioBackend::start(int voice, std::shared_ptr<const AudioClip> clip, float offset,
                             const VoiceParams& p) {
    started_.push_back({voice, clip->name, offset, p});
    if (started_.size() > kKeep) started_.pop_front();
    ++startCount_;
    // Nothing here times a clip out: a voice stays live until stop() or clear() removes it, even
    // after its start record has been dropped.
    live_.push_back({voice, clip->name, p});
}

void NullAudioBackend::change(int voice, const VoiceParams& p) {
    for (Live& l : live_)
        if (l.voice == voice) l.params = p;
}

void NullAudioBackend::stop(int voice) {
    std::erase_if(live_, [voice](const Live& l) { return l.voice == voice; });
}

bool NullAudioBackend::isPlaying(const std::string& clip) const {
    return std::any_of(live_.begin(), live_.end(), [&](const Live& l) { return l.clip == clip; });
}

void NullAudioBackend::clear() {
    started_.clear();
    live_.clear();
    startCount_ = 0;
}

}  // namespace nr
