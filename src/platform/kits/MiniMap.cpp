#include "platform/kits/MiniMap.h"

#include "platform/Engine.h"
#include "platform/kits/MiniMapMarker.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Gui.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {
float yawOf(const SceneObject* o) {
    Vec3 f = o->forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}
}  // namespace

Vec2 MiniMap::mapPoint(Vec3 world) const {
    Vec3 centre = targetValid() ? target->position() : object()->position();
    Vec3 d = world - centre;
    if (rotateWithTarget && targetValid()) d = Quat::axisAngle(Vec3::up(), -yawOf(target)) * d;
    Vec2 p{d.x / range, d.z / range};
    float m = std::max(std::abs(p.x), std::abs(p.y));
    if (m > 1) p = p * (1 / m);
    return p;
}

void MiniMap::refreshMarkers() {
    visibleMarkers.clear();
    Scene* mine = object()->scene();
    for (MiniMapMarker* m : MiniMapMarker::showing())
        if (m->object()->scene() == mine) visibleMarkers.push_back(m->object());
    std::sort(visibleMarkers.begin(), visibleMarkers.end(),
              [](const SceneObject* a, const SceneObject* b) { return a->sequence() < b->sequence(); });
    visibleMarkers.erase(std::unique(visibleMarkers.begin(), visibleMarkers.end()), visibleMarkers.end());
}

MiniMapRequest MiniMap::miniMapRequest() const {
    MiniMapRequest r;
    r.centre = targetValid() ? target->position() : object()->position();
    r.yaw = rotateWithTarget && targetValid() ? yawOf(target) : 0;
    r.range = std::max(1.0f, range);
    r.screenPosition = screenPosition;
    r.screenSize = screenSize;
    return r;
}

void MiniMap::lateUpdate() {
    if (targetValid()) {
        float yaw = rotateWithTarget ? yawOf(target) : 0;
        object()->setPositionAndRotation(target->position() + Vec3{0, height, 0}, Quat::euler(90, yaw, 0));
    }
    refreshMarkers();
}

void MiniMap::onGUI() {
    if (!drawMarkers) return;
    Gui& gui = Engine::current().gui();
    float x = screenPosition.x < 0 ? float(gui.screenWidth()) + screenPosition.x : screenPosition.x;
    float y = screenPosition.y < 0 ? float(gui.screenHeight()) + screenPosition.y : screenPosition.y;
    const float half = screenSize * 0.5f;
    for (SceneObject* o : visibleMarkers) {
        auto* m = o->getComponent<MiniMapMarker>();
        if (!m) continue;
        Vec2 p = mapPoint(o->position());
        gui.setColor(m->color);
        gui.texture({x + half + p.x * half - m->size * 0.5f, y + half - p.y * half - m->size * 0.5f, m->size,
                     m->size},
                    m->icon);
    }
    gui.setColor(Color::white());
}

NR_REGISTER(MiniMap, c) {
    c.field("target", &MiniMap::target);
    c.field("height", &MiniMap::height);
    c.field("range", &MiniMap::range);
    c.field("rotateWithTarget", &MiniMap::rotateWithTarget);
    c.field("visibleMarkers", &MiniMap::visibleMarkers);
    c.field("screenPosition", &MiniMap::screenPosition);
    c.field("screenSize", &MiniMap::screenSize);
    c.field("drawMarkers", &MiniMap::drawMarkers);
    c.op("setTarget", &MiniMap::setTarget);
}

}  // namespace nr
