/*
 * Ties clip tracks to the scene objects they animate and blends several clips' sampled values onto
 * those objects. trackBindings_ holds, for each clip and track, an index into bindings_ or -1, so
 * tracks of different clips that drive the same property of the same object add up in one shared
 * binding. After bind(), each pose runs beginPose() to clear the sums, addClip() once per playing
 * clip, then applyPose() to turn the sums into values and write them.
 */
#include "platform/anim/AnimBindings.h"

#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"

#include <cmath>

namespace nr {

void AnimBindings::bind(SceneObject* root, const std::vector<const AnimClip*>& clips) {
    bindings_.clear();
    trackBindings_.assign(clips.size(), {});
    for (size_t ci = 0; ci < clips.size(); ++ci) trackBindings_[ci].assign(clips[ci]->tracks.size(), -1);
    bound_ = true;
    missing_ = false;
    findMissing(root, clips, {});
}

void AnimBindings::bindMissing(SceneObject* root, const std::vector<const AnimClip*>& clips,
                               std::string_view owner) {
    // The clip list must be the one given to bind(), in the same order, because findMissing()
    // indexes trackBindings_ by clip position.
    if (missing_ && trackBindings_.size() == clips.size()) findMissing(root, clips, owner);
}

void AnimBindings::findMissing(SceneObject* root, const std::vector<const AnimClip*>& clips,
                               std::string_view owner) {
    // Only a pass without an owner raises this again. A pass with an owner leaves it false, so
    // later bindMissing() calls return at once and the error is logged a single time.
    missing_ = false;
    for (size_t ci = 0; ci < clips.size(); ++ci) {
        const AnimClip& clip = *clips[ci];
        for (size_t ti = 0; ti < clip.tracks.size() && ti < trackBindings_[ci].size(); ++ti) {
            // Tracks already resolved keep their binding, so a second pass does not take a rest
            // value from an object that has been animated since.
            if (trackBindings_[ci][ti] >= 0) continue;
            const AnimTrack& track = clip.tracks[ti];
            SceneObject* target = track.path.empty() ? root : root->findChild(track.path);
            if (!target) {
                if (owner.empty())
                    missing_ = true;  // children may still be on their way: look again later
                else
                    logError("{} on '{}': clips[{}] '{}' tracks[{}]: no child '{}'; the track is skipped",
                             owner, root->path(), ci, clip.name, ti, track.path);
                continue;
            }
            int index = -1;
            for (size_t b = 0; b < bindings_.size() && index < 0; ++b)
                if (bindings_[b].target == target && bindings_[b].property == track.property) index = int(b);
            if (index < 0) {
                Binding b;
                b.target = target;
                b.property = track.property;
                // Active is stored as 1 or 0 in x, the same form in which its keys are sampled.
                b.rest = track.property == AnimProperty::Position ? target->localPosition()
                         : track.property == AnimProperty::Scale
                             ? target->localScale()
                             : Vec3{target->activeSelf() ? 1.0f : 0.0f, 0, 0};
                b.restRotation = target->localRotation();
                index = int(bindings_.size());
                bindings_.push_back(b);
            }
            trackBindings_[ci][ti] = index;
        }
    }
}

int AnimBindings::of(int clip, int track) const {
    if (clip < 0 || size_t(clip) >= trackBindings_.size()) return -1;
    const auto& t = trackBindings_[size_t(clip)];
    return track >= 0 && size_t(track) < t.size() ? t[size_t(track)] : -1;
}

void AnimBindings::beginPose() {
    for (Binding& b : bindings_) {
        b.weight = 0;
        b.sum = {};
        b.rotationSum = {0, 0, 0, 0};
        // Below every weight addClip() lets through, so the first active value added always takes
        // hold.
        b.activeWeight = -1;
    }
}

void AnimBindings::addValue(Binding& b, Vec3 v, float w) {
    b.sum += v * w;
    b.weight += w;
}

void AnimBindings::addRotation(Binding& b, Quat q, float w) {
    // q and -q are the same rotation: add on the side of what is there so they do not cancel out.
    Quat& s = b.rotationSum;
    // For example, a sum of (0, 0, 0, 0.5) plus q = (0, 0, 0, -1) at 0.5 gives w = -0.5 and a sum
    // of (0, 0, 0, 1), where plain adding would give zero. The total weight still grows by the
    // absolute value.
    if (s.x * q.x + s.y * q.y + s.z * q.z + s.w * q.w < 0) w = -w;
    s = {s.x + q.x * w, s.y + q.y * w, s.z + q.z * w, s.w + q.w * w};
    b.weight += std::abs(w);
}

void AnimBindings::addActive(Binding& b, bool on, float w) {
    // On/off cannot be averaged, so the heaviest contribution decides; on a tie the one added
    // first stays.
    if (w > b.activeWeight) {
        b.activeWeight = w;
        b.active = on;
    }
    b.weight += w;
}

void AnimBindings::addClip(int clip, const AnimClip& c, float t, float weight) {
    if (weight <= 0) return;
    for (size_t ti = 0; ti < c.tracks.size(); ++ti) {
        int bi = of(clip, int(ti));
        if (bi < 0) continue;
        Binding& b = bindings_[size_t(bi)];
        const AnimTrack& track = c.tracks[ti];
        Vec3 v = track.sample(t);
        switch (track.property) {
            case AnimProperty::Rotation:
                addRotation(b, Quat::euler(v), weight);
                break;
            case AnimProperty::Active:
                addActive(b, v.x != 0, weight);
                break;
            default:
                addValue(b, v, weight);
                break;
        }
    }
}

void AnimBindings::applyPose(bool restFills) {
    for (Binding& b : bindings_) {
        SceneObject* o = b.target;
        if (!o || o->destroyed()) continue;
        // Without rest filling, this also keeps zero-weight bindings away from the divisions
        // below.
        if (b.weight <= 0 && !restFills) continue;
        // Rest tops the total up to 1: a clip at weight 0.25 with x = 8 over a rest x of 4 gives 2
        // + 3 = 5.
        if (restFills && b.weight < 1) {
            float w = 1 - b.weight;
            switch (b.property) {
                case AnimProperty::Rotation:
                    addRotation(b, b.restRotation, w);
                    break;
                case AnimProperty::Active:
                    // Rest competes as one more contributor: two clips at 0.3 each leave it 0.4,
                    // which beats either of them.
                    addActive(b, b.rest.x != 0, w);
                    break;
                default:
                    addValue(b, b.rest, w);
                    break;
            }
        }
        switch (b.property) {
            case AnimProperty::Position: {
                // Dividing by the total weight keeps the result an average even when the weights
                // add up to more or less than 1.
                Vec3 p = b.sum / b.weight;
                if (!(p == o->localPosition())) o->setLocalPosition(p);
                break;
            }
            case AnimProperty::Scale: {
                Vec3 s = b.sum / b.weight;
                if (!(s == o->localScale())) o->setLocalScale(s);
                break;
            }
            case AnimProperty::Rotation: {
                Quat q = b.rotationSum.normalized();
                if (!(q == o->localRotation())) o->setLocalRotation(q);
                break;
            }
            case AnimProperty::Active:
                if (o->activeSelf() != b.active) o->setActive(b.active);
                break;
        }
    }
}

}  // namespace nr
