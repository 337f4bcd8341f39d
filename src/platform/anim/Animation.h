#pragma once
// The clip player: plays its clips by name on the animated object and its children, cross-fades between
// them (blending position, rotation and scale) and queues a clip to follow the ones playing. Clip events
// call named operations on the components of the animated object.

#include "platform/anim/AnimBindings.h"
#include "platform/anim/AnimClip.h"
#include "platform/scene/Component.h"

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace nr {

class Animation : public Component {
  public:
    std::vector<AnimClip> clips;
    /// The clip played when the object becomes active (with playAutomatically); empty: the first clip.
    std::string clip;
    bool playAutomatically = true;
    float speed = 1;

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;

    /// Plays a clip at full weight and stops every other; a clip already playing is not rewound.
    bool play(std::string_view name);
    /// Plays the default clip.
    bool play();
    /// Fades a clip in (from its start unless it is playing) and every other out, over `fadeLength` seconds.
    void crossFade(std::string_view name, float fadeLength = 0.3f);
    /// Plays a clip once every clip now playing has ended (at once when nothing plays).
    void playQueued(std::string_view name);
    bool isPlaying(std::string_view name) const;
    /// True while any clip plays.
    bool isPlaying() const;
    /// Stops every clip and forgets the queue; the objects keep the pose they have.
    void stop();
    void stop(std::string_view name);
    /// Blend weight of a clip (0 when it does not play).
    float weight(std::string_view name) const;
    /// Play time of a clip in seconds (0 when it does not play).
    float time(std::string_view name) const;
    /// Advances by `dt` seconds of animation time now (update() does this every frame).
    void advance(float dt);

    // Named operations for button bindings and clip events.
    void opPlay(std::string name) { play(name); }
    void opCrossFade(std::string name) { crossFade(name); }
    void opPlayQueued(std::string name) { playQueued(name); }
    void opStop() { stop(); }

  private:
    struct ClipState {
        bool playing = false;
        bool ended = false;  // a clip that does not loop reached its end this frame
        double time = 0;
        bool fresh = true;
        float weight = 0;
        float target = 0;
        float fadeRate = 0;  // weight per second towards target; 0: at once
    };
    bool ready();
    std::vector<const AnimClip*> clipList() const;
    int find(std::string_view name, const char* what) const;
    void startClip(int i);
    void applyPose();
    int defaultClip() const;

    std::vector<ClipState> states_;
    std::deque<int> queue_;
    AnimBindings bindings_;
    std::vector<const AnimEvent*> crossed_;
    std::set<std::string, std::less<>> warned_;
    bool ready_ = false;
};

}  // namespace nr
