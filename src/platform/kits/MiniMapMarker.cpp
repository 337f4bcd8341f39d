/*
 * Keeps one shared list of the enabled markers: the enable and disable hooks add and remove the
 * marker itself, and the objective search walks that list and skips markers of other scenes.
 */
#include "platform/kits/MiniMapMarker.h"

#include "platform/scene/ClassBuilder.h"

#include <algorithm>

namespace nr {

MiniMapMarker* MiniMapMarker::currentObjective(const Scene& scene, Vec3 from, int minStep, int maxStep) {
    MiniMapMarker* best = nullptr;
    float bestDist = 0;
    for (MiniMapMarker* m : showing_) {
        // The separate check for a negative step keeps plain places out even when a caller passes
        // a negative minStep.
        if (m->objective < minStep || m->objective > maxStep || m->objective < 0) continue;
        if (m->object()->scene() != &scene) continue;
        float d = (m->object()->position() - from).sqrLength();
        // With steps 2, 1 and 1, the first 1 replaces the 2 and the second 1 wins only if strictly
        // nearer; on a full tie the marker enabled earlier stays.
        if (!best || m->objective < best->objective || (m->objective == best->objective && d < bestDist)) {
            best = m;
            bestDist = d;
        }
    }
    return best;
}

std::string MiniMapMarker::validate() const {
    if (objective < -1) return "field 'objective': a step is 0 or more, or -1 for no objective";
    return {};
}

void MiniMapMarker::onEnable() {
    showing_.push_back(this);
}

void MiniMapMarker::onDisable() {
    auto it = std::find(showing_.begin(), showing_.end(), this);
    if (it != showing_.end()) showing_.erase(it);
}

NR_REGISTER(MiniMapMarker, c) {
    c.field("icon", &MiniMapMarker::icon);
    c.field("color", &MiniMapMarker::color);
    c.field("size", &MiniMapMarker::size);
    c.field("objective", &MiniMapMarker::objective);
}

}  // namespace nr
