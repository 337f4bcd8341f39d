/*
 * Advances one state per entry in clips, kept at the same index, and blends the playing ones into
 * a single pose by weight. play() and crossFade() set those states up; advance() then moves time
 * and weights on, applies the pose, drops finished clips, starts the next queued one and sends
 * events last. ready() has to run before states_, queue_ or bindings_ are relied on, since it
 * rebuilds them when the number of clips changes.
 */
#include "platform/anim/Animation.h"
#include "platform/scene/ClassBuilder.h"

#include "platform/Engine.h"
#include "platform/anim/AnimEvents.h"
#include "platform/services/Console.h"

#include <algorithm>

namespace nr {

// Only the counts are compared, so clips added or removed by code are noticed on the next call,
// but swapping one clip for another is not. The queue is cleared because its indices may now mean
// other clips.
bool Animation::ready() {
    if (!ready_ || states_.size() != clips.size()) {
        ready_ = true;
        states_.assign(clips.size(), {});
        queue_.clear();
        bindings_.bind(object(), clipList());
    }
    return !clips.empty();
}

int Animation::find(std::string_view name, const char* what) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return int(i);
    logError("Animation on '{}': {}: no clip '{}'", object()->path(), what, name);
    return -1;
}

int Animation::defaultClip() const {
    if (clip.empty()) return clips.empty() ? -1 : 0;
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clip) return int(i);
    return -1;
}

void Animation::awake() {
    ready();
    if (!clip.empty() && defaultClip() < 0)
        logError("Animation on '{}': field 'clip': no clip '{}'", object()->path(), clip);
}

void Animation::onEnable() {
    if (!playAutomatically || !ready()) return;
    int d = defaultClip();
    if (d < 0) return;
    // Without this, play() would find a clip still marked as playing and let it run on instead of
    // starting it from zero.
    stop();
    play(clips[size_t(d)].name);
}

std::vector<const AnimClip*> Animation::clipList() const {
    std::vector<const AnimClip*> list;
    for (const AnimClip& c : clips) list.push_back(&c);
    return list;
}

void Animation::start() {
    // Skipped when the clip count has changed since binding, as the next ready() binds everything
    // again.
    if (ready_ && states_.size() == clips.size()) bindings_.bindMissing(object(), clipList(), "Animation");
}

void Animation::update() {
    advance(Engine::current().time().deltaTime() * speed);
}

void Animation::startClip(int i) {
    ClipState& s = states_[size_t(i)];
    s.playing = true;
    s.ended = false;
    s.time = 0;
    // Makes the next advance() include events at exactly time 0.
    s.fresh = true;
    s.weight = 0;
}

bool Animation::play(std::string_view name) {
    if (!ready()) {
        logError("Animation on '{}': Play: no clip '{}'", object()->path(), name);
        return false;
    }
    int i = find(name, "Play");
    if (i < 0) return false;
    // Only the other states are reset, so a clip that is already playing keeps its time. The queue
    // is left alone.
    for (size_t k = 0; k < states_.size(); ++k)
        if (int(k) != i) states_[k] = {};
    ClipState& s = states_[size_t(i)];
    if (!s.playing) startClip(i);
    s.weight = s.target = 1;
    s.fadeRate = 0;
    applyPose();
    return true;
}

bool Animation::play() {
    int d = ready() ? defaultClip() : -1;
    return d >= 0 && play(clips[size_t(d)].name);
}

void Animation::crossFade(std::string_view name, float fadeLength) {
    if (fadeLength <= 0) {
        play(name);
        return;
    }
    if (!ready()) {
        logError("Animation on '{}': CrossFade: no clip '{}'", object()->path(), name);
        return;
    }
    int i = find(name, "CrossFade");
    if (i < 0) return;
    // Weight per second: a fade of 0.5 s gives 2, so a 0.1 s frame moves a weight by 0.2. A clip
    // caught at weight 0.5 therefore reaches 0 in 0.25 s, half the fade length.
    float rate = 1 / fadeLength;
    for (size_t k = 0; k < states_.size(); ++k) {
        ClipState& s = states_[k];
        if (int(k) == i) {
            if (!s.playing) startClip(i);
            s.target = 1;
        } else {
            s.target = 0;
        }
        s.fadeRate = rate;
    }
}

void Animation::playQueued(std::string_view name) {
    if (!ready()) {
        logError("Animation on '{}': PlayQueued: no clip '{}'", object()->path(), name);
        return;
    }
    int i = find(name, "PlayQueued");
    if (i < 0) return;
    if (!isPlaying()) {
        play(name);
        return;
    }
    queue_.push_back(i);
}

bool Animation::isPlaying(std::string_view name) const {
    for (size_t i = 0; i < clips.size() && i < states_.size(); ++i)
        if (clips[i].name == name) return states_[i].playing;
    return false;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const ClipState& s) { return s.playing; });
}

void Animation::stop() {
    for (ClipState& s : states_) s = {};
    queue_.clear();
}

void Animation::stop(std::string_view name) {
    for (size_t i = 0; i < clips.size() && i < states_.size(); ++i)
        if (clips[i].name == name) states_[i] = {};
}

float Animation::weight(std::string_view name) const {
    for (size_t i = 0; i < clips.size() && i < states_.size(); ++i)
        if (clips[i].name == name) return states_[i].playing ? states_[i].weight : 0.0f;
    return 0;
}

// The time is not wrapped: a looping clip of length 1 reports 2.5 after two and a half passes.
float Animation::time(std::string_view name) const {
    for (size_t i = 0; i < clips.size() && i < states_.size(); ++i)
        if (clips[i].name == name) return states_[i].playing ? float(states_[i].time) : 0.0f;
    return 0;
}

void Animation::advance(float dt) {
    if (!ready() || !isPlaying()) return;
    // A negative speed holds the clips still instead of playing them backwards.
    dt = std::max(0.0f, dt);
    crossed_.clear();
    for (size_t i = 0; i < states_.size(); ++i) {
        ClipState& s = states_[i];
        if (!s.playing) continue;
        const AnimClip& c = clips[i];
        double to = s.time + dt;
        // A clip that is fading out no longer sends its events.
        if (s.target > 0) c.eventsBetween(s.time, to, c.loop, s.fresh, crossed_);
        s.time = to;
        s.fresh = false;
        if (s.fadeRate > 0) {
            float step = s.fadeRate * dt;
            s.weight = s.weight < s.target ? std::min(s.target, s.weight + step)
                                           : std::max(s.target, s.weight - step);
        } else {
            s.weight = s.target;
        }
        if (!c.loop && s.time >= c.length) s.ended = true;
    }
    // Copied by value because crossed_ points into clips, which the operations called below may
    // change.
    std::vector<AnimEvent> events;
    for (const AnimEvent* e : crossed_) events.push_back(*e);
    // Comes before the reset below, so a clip that ended in this step still contributes its final
    // pose.
    applyPose();
    for (ClipState& s : states_) {
        if (s.playing && (s.ended || (s.target == 0 && s.weight <= 0))) s = {};
    }
    // The queued clip starts at 0; time by which the last one overran its end is not carried over.
    if (!isPlaying() && !queue_.empty()) {
        int next = queue_.front();
        queue_.pop_front();
        play(clips[size_t(next)].name);
    }
    // Sent after all state changes, because an operation such as Play can call back into this
    // component.
    for (const AnimEvent& e : events) {
        if (object()->destroyed()) return;
        sendAnimEvent(*object(), e, "Animation", warned_);
    }
}

void Animation::applyPose() {
    bindings_.beginPose();
    for (size_t i = 0; i < states_.size(); ++i) {
        const ClipState& s = states_[i];
        if (s.playing)
            bindings_.addClip(int(i), clips[i], clips[i].localTime(s.time, clips[i].loop), s.weight);
    }
    bindings_.applyPose(false);
}

}  // namespace nr

using nr::Animation;
NR_REGISTER(Animation, c) {
    c.field("clips", &Animation::clips);
    c.field("clip", &Animation::clip);
    c.field("playAutomatically", &Animation::playAutomatically);
    c.field("speed", &Animation::speed);
    c.op("Play", &Animation::opPlay);
    c.op("CrossFade", &Animation::opCrossFade);
    c.op("PlayQueued", &Animation::opPlayQueued);
    c.op("Stop", &Animation::opStop);
    c.order(100);
}
