#pragma once
// The objects that a set of clips animates, found once from the animated object, with the values they
// had before any clip touched them (their rest pose), and a mixer that blends several clips onto them.

#include "platform/anim/AnimClip.h"
#include "platform/scene/Weak.h"

#include <string_view>
#include <vector>

namespace nr {

class SceneObject;

class AnimBindings {
  public:
    /// Finds every track's object from `root` and notes its rest value. Tracks whose object is not there
    /// yet are looked for again by bindMissing().
    void bind(SceneObject* root, const std::vector<const AnimClip*>& clips);
    /// Looks again for the objects bind() did not find (children made after the animated object). One
    /// still missing logs one error naming `owner`, the clip and the track, and is skipped from then on.
    void bindMissing(SceneObject* root, const std::vector<const AnimClip*>& clips, std::string_view owner);
    /// True once bind() ran.
    bool bound() const { return bound_; }
    /// Number of distinct (object, property) pairs animated.
    int count() const { return int(bindings_.size()); }
    /// Binding of track `track` of clip number `clip` (-1 when its object was not found).
    int of(int clip, int track) const;
    /// The object of a binding.
    SceneObject* target(int binding) const { return bindings_[size_t(binding)].target; }

    /// Starts a new pose: nothing contributes yet.
    void beginPose();
    /// Adds clip number `clip` sampled at clip-local time `t` with a blend weight.
    void addClip(int clip, const AnimClip& c, float t, float weight);
    /// Writes the mixed pose. With `restFills`, the rest pose fills what the clips' weights leave (and
    /// bindings no clip animates go back to rest); otherwise only animated bindings are written, blended
    /// among the clips that animate them.
    void applyPose(bool restFills);

  private:
    struct Binding {
        Weak<SceneObject> target;  // a child may be destroyed alone, while the animation goes on
        AnimProperty property = AnimProperty::Position;
        Vec3 rest;
        Quat restRotation;
        float weight = 0;
        Vec3 sum;
        Quat rotationSum{0, 0, 0, 0};
        float activeWeight = -1;
        bool active = false;
    };
    void addValue(Binding& b, Vec3 v, float w);
    void addRotation(Binding& b, Quat q, float w);
    void addActive(Binding& b, bool on, float w);

    std::vector<Binding> bindings_;
    void findMissing(SceneObject* root, const std::vector<const AnimClip*>& clips, std::string_view owner);

    std::vector<std::vector<int>> trackBindings_;
    bool bound_ = false;
    bool missing_ = false;
};

}  // namespace nr
