/*
 * Each late step settles on a player and rebuilds the list of markers in range around it; the GUI
 * step then draws an icon for each, placed by radarPoint. Changes made to the list elsewhere last
 * only until the next late step.
 */
#include "platform/kits/RadarMap.h"

#include "platform/Engine.h"
#include "platform/kits/MiniMapMarker.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Gui.h"

#include <algorithm>
#include <cmath>

namespace nr {

void RadarMap::awake() {
    instance = this;
}

Vec2 RadarMap::radarPoint(Vec3 world) const {
    if (!player || player->destroyed()) return {};
    Vec3 d = world - player->position();
    if (rotateWithPlayer) {
        Vec3 f = player->forward();
        // Undoes the player's heading so that ahead is up: facing +x, a marker 75 m ahead at range
        // 150 lands at (0, 0.5).
        d = Quat::axisAngle(Vec3::up(), -std::atan2(f.x, f.z) * kRad2Deg) * d;
    }
    Vec2 p{d.x / range, d.z / range};
    float m = std::sqrt(p.x * p.x + p.y * p.y);
    // Clamps onto a circle, not a square: (1.2, 1.6) has length 2 and becomes (0.6, 0.8).
    return m > 1 ? p * (1 / m) : p;
}

void RadarMap::onGUI() {
    Gui& gui = Engine::current().gui();
    // On a screen 1280 wide, -220 puts the left edge at 1060.
    float x = screenPosition.x < 0 ? float(gui.screenWidth()) + screenPosition.x : screenPosition.x;
    float y = screenPosition.y < 0 ? float(gui.screenHeight()) + screenPosition.y : screenPosition.y;
    const float half = screenSize * 0.5f;
    if (!background.empty()) gui.texture({x, y, screenSize, screenSize}, background);
    for (SceneObject* o : blips) {
        auto* m = o->getComponent<MiniMapMarker>();
        // The object may have lost its marker since the list was built.
        if (!m) continue;
        Vec2 p = radarPoint(o->position());
        // Icons are drawn at half the marker's size: 16 gives a square of 8, which is then centred
        // on the point.
        float s = m->size * 0.5f;
        gui.setColor(m->color);
        gui.texture({x + half + p.x * half - s * 0.5f, y + half - p.y * half - s * 0.5f, s, s}, m->icon);
    }
    // Keeps the last marker's tint from carrying over to what is drawn next.
    gui.setColor(Color::white());
}

void RadarMap::onDestroy() {
    // A radar being destroyed must not clear the entry of one that woke after it.
    if (instance == this) instance = nullptr;
}

void RadarMap::lateUpdate() {
    if (player && player->destroyed()) player = nullptr;
    if (!player && !playerTag.empty()) player = object()->scene()->findWithTag(playerTag);
    blips.clear();
    if (!player) return;
    const Vec3 centre = player->position();
    const float r2 = range * range;
    for (MiniMapMarker* m : MiniMapMarker::showing()) {
        SceneObject* o = m->object();
        if (o == player || o->scene() != object()->scene()) continue;
        Vec3 d = o->position() - centre;
        // Range is measured on the flat, so height does not hide a marker.
        d.y = 0;
        if (d.sqrLength() <= r2) blips.push_back(o);
    }
    std::sort(blips.begin(), blips.end(),
              [](const SceneObject* a, const SceneObject* b) { return a->sequence() < b->sequence(); });
    // An object with two markers is listed twice; the sort has put its entries side by side, as
    // unique needs.
    blips.erase(std::unique(blips.begin(), blips.end()), blips.end());
}

NR_REGISTER(RadarMap, c) {
    c.shared("instance", &RadarMap::instance);
    c.field("player", &RadarMap::player);
    c.field("playerTag", &RadarMap::playerTag);
    c.field("range", &RadarMap::range);
    c.field("blips", &RadarMap::blips);
    c.field("screenPosition", &RadarMap::screenPosition);
    c.field("screenSize", &RadarMap::screenSize);
    c.field("background", &RadarMap::background);
    c.field("rotateWithPlayer", &RadarMap::rotateWithPlayer);
    c.op("clearPlayer", &RadarMap::clearPlayer);
    c.op("setPlayer", &RadarMap::setPlayer);
}

}  // namespace nr
