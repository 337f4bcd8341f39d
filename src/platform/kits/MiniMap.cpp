/*
 * Holds the map's object above the target, gathers the markers of its scene and draws their icons
 * over the map's square on the screen. World places become offsets from the map's centre, where 1
 * is the edge. The list of markers is rebuilt in the late update and read by the GUI pass. The
 * request carries the centre, heading and square worked out by the same rules as the icons.
 */
#include "platform/kits/MiniMap.h"

#include "platform/Engine.h"
#include "platform/kits/MiniMapMarker.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {
// Heading in degrees from the forward vector: 0 along +z, 90 along +x.
float yawOf(const SceneObject* o) {
    Vec3 f = o->forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}
}  // namespace

Vec2 MiniMap::mapOffset(Vec3 world) const {
    Vec3 centre = targetValid() ? target->position() : object()->position();
    Vec3 d = world - centre;
    // Turning by minus the heading brings the target's forward onto +z, which is up on the map.
    if (rotateWithTarget && targetValid()) d = Quat::axisAngle(Vec3::up(), -yawOf(target)) * d;
    return {d.x / range, d.z / range};
}

Vec2 MiniMap::mapPoint(Vec3 world) const {
    Vec2 p = mapOffset(world);
    float m = std::max(std::abs(p.x), std::abs(p.y));
    // Both parts shrink by the larger one, which keeps the direction: (2, 1) becomes (1, 0.5) on
    // the edge.
    if (m > 1) p = p * (1 / m);
    return p;
}

void MiniMap::refreshMarkers() {
    visibleMarkers.clear();
    Scene* mine = object()->scene();
    // Markers of other scenes can be showing too, so they are filtered out.
    for (MiniMapMarker* m : MiniMapMarker::showing())
        if (m->object()->scene() == mine) visibleMarkers.push_back(m->object());
    // Sorting gives a steady drawing order and puts equal entries side by side, which the removal
    // of duplicates below needs when one object carries several markers.
    std::sort(visibleMarkers.begin(), visibleMarkers.end(),
              [](const SceneObject* a, const SceneObject* b) { return a->sequence() < b->sequence(); });
    visibleMarkers.erase(std::unique(visibleMarkers.begin(), visibleMarkers.end()), visibleMarkers.end());
}

GuiRect MiniMap::screenSquare(Vec2 guiScreen) const {
    // Under a canvas the place is in its units, so the map keeps to a frame drawn there at any window
    // shape (a canvas matched between width and height scales otherwise than the GUI screen).
    const Canvas* canvas = object() ? object()->getComponentInParent<Canvas>() : nullptr;
    const float s = canvas ? canvas->scaleFactor(guiScreen) : 1.0f;
    const float side = screenSize * s;
    // A negative position counts from the far edge: -220 on a screen 1920 wide at scale 1 gives x
    // = 1700.
    const float x = screenPosition.x < 0 ? guiScreen.x + screenPosition.x * s : screenPosition.x * s;
    const float y = screenPosition.y < 0 ? guiScreen.y + screenPosition.y * s : screenPosition.y * s;
    return {x, y, side, side};
}

MiniMapRequest MiniMap::miniMapRequest() const {
    MiniMapRequest r;
    r.centre = targetValid() ? target->position() : object()->position();
    r.yaw = rotateWithTarget && targetValid() ? yawOf(target) : 0;
    r.range = std::max(1.0f, range);
    const Gui& gui = Engine::current().gui();
    const GuiRect sq = screenSquare({float(gui.screenWidth()), float(gui.screenHeight())});
    r.screenPosition = {sq.x, sq.y};
    r.screenSize = sq.w;
    return r;
}

void MiniMap::lateUpdate() {
    if (targetValid()) {
        float yaw = rotateWithTarget ? yawOf(target) : 0;
        // A pitch of 90 looks straight down, and the yaw then turns the view with the target.
        // Without a target the object stays put and is itself the centre.
        object()->setPositionAndRotation(target->position() + Vec3{0, height, 0}, Quat::euler(90, yaw, 0));
    }
    refreshMarkers();
}

void MiniMap::onGUI() {
    if (!drawMarkers) return;
    Gui& gui = Engine::current().gui();
    const GuiRect sq = screenSquare({float(gui.screenWidth()), float(gui.screenHeight())});
    const float x = sq.x, y = sq.y, half = sq.w * 0.5f;
    const Vec3 from = targetValid() ? target->position() : object()->position();
    const MiniMapMarker* goal =
        showObjective ? MiniMapMarker::currentObjective(*object()->scene(), from) : nullptr;
    // Swings the objective's icon between 1.15 and 1.55 times its size; unscaled time keeps it
    // pulsing when game time is slowed or stopped.
    const float pulse = 1.35f + 0.2f * std::sin(float(gameTime().unscaledTime()) * 6);
    for (SceneObject* o : visibleMarkers) {
        auto* m = o->getComponent<MiniMapMarker>();
        // The list was built earlier, so the marker may be gone by now.
        if (!m) continue;
        Vec2 p = mapPoint(o->position());
        const float size = m == goal ? m->size * pulse : m->size;
        gui.setColor(m->color);
        // Screen y grows downward, so the map's y is subtracted: with half 100 and p.y 0.5 the
        // icon's centre lies 50 below the square's top.
        gui.texture({x + half + p.x * half - size * 0.5f, y + half - p.y * half - size * 0.5f, size, size},
                    m->icon);
    }
    if (goal) {
        // The unclamped offset is needed here, as the clamped one never exceeds 1 and could not
        // tell that the goal lies outside.
        Vec2 raw = mapOffset(goal->object()->position());
        if (std::max(std::abs(raw.x), std::abs(raw.y)) > 1) {
            // On the edge, a little inside it, pointing out the way to go (clockwise from up).
            Vec2 p = mapPoint(goal->object()->position()) * 0.84f;
            // With x first the angle runs clockwise from up: a goal due right gives 90.
            float angle = std::atan2(raw.x, raw.y) * kRad2Deg;
            gui.setColor(goal->color);
            gui.texture({x + half + p.x * half - arrowSize * 0.5f, y + half - p.y * half - arrowSize * 0.5f,
                         arrowSize, arrowSize},
                        "arrow", angle);
        }
    }
    // Resets the colour so that later drawing is not tinted by the last marker.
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
    c.field("showObjective", &MiniMap::showObjective);
    c.field("arrowSize", &MiniMap::arrowSize);
    c.op("setTarget", &MiniMap::setTarget);
}

}  // namespace nr
