#include "platform/kits/WayArrow.h"

#include "platform/Engine.h"
#include "platform/gen/CityRoute.h"
#include "platform/gen/RoadGridGenerator.h"
#include "platform/kits/MiniMap.h"
#include "platform/kits/MiniMapMarker.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/VehicleController.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {

// How far along the way by road the arrow looks: past the junction just ahead, to the turn after it.
constexpr float kLookAlong = 16;
// How often the way by road is worked out again (unscaled seconds).
constexpr double kReplanEvery = 0.5;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// Farther from every road's centre line than the road is wide on each side.
bool offRoad(const CityGrid& grid, Vec3 p) {
    float nearest = 1e30f;
    for (const CityGrid::Segment& s : grid.segments()) {
        const Vec3 ab = flat(s.to - s.from);
        const float t =
            ab.sqrLength() > 0 ? std::clamp(dot(flat(p - s.from), ab) / ab.sqrLength(), 0.0f, 1.0f) : 0;
        nearest = std::min(nearest, (flat(s.from) + ab * t - flat(p)).length());
    }
    return nearest > grid.roadWidth * 0.5f;
}

bool usable(const SceneObject* o) {
    return o && !o->destroyed() && o->activeInHierarchy();
}

}  // namespace

void WayArrow::show(bool on) {
    if (!on) direction = {};
    if (on == shown_) return;
    shown_ = on;
    if (arrow && !arrow->destroyed()) arrow->setActive(on);
}

void WayArrow::onDisable() {
    show(false);
    route_.clear();
}

Vec3 WayArrow::wayFrom(const SceneObject& player, Vec3 goal) {
    const Vec3 at = flat(player.position());
    Vec3 straight = flat(goal) - at;
    if (!roads || roads->destroyed() || !player.getComponent<VehicleController>()) return straight;

    const double now = gameTime().unscaledTime();
    if (route_.empty() || now >= nextPlan_ || (flat(goal) - routeGoal_).length() > 1) {
        const SceneObject& space = *roads->object();
        const CityGrid grid = roads->grid();
        const Vec3 from = space.inverseTransformPoint(player.position());
        const Vec3 to = space.inverseTransformPoint(goal);
        // Off the road (on a sidewalk, nose to a wall) the way it faces says nothing of where the driver
        // means to go: they back out whichever way is shorter, so the way sets off towards the goal.
        Vec3 heading = space.inverseTransformPoint(player.position() + player.forward()) - from;
        if (offRoad(grid, from)) heading = to - from;
        route_.clear();
        route_.push_back(at);
        for (Vec3 p : CityRoute::drive(grid, from, heading, to))
            route_.push_back(flat(space.transformPoint(p)));
        routeGoal_ = flat(goal);
        nextPlan_ = now + kReplanEvery;
    }
    // From the point of the way nearest the player, a little further along it.
    size_t best = 0;
    float bestDist = 1e30f, bestT = 0;
    for (size_t i = 0; i + 1 < route_.size(); ++i) {
        Vec3 a = route_[i], ab = route_[i + 1] - a;
        float t = ab.sqrLength() > 0 ? std::clamp(dot(at - a, ab) / ab.sqrLength(), 0.0f, 1.0f) : 0;
        float d = (a + ab * t - at).length();
        if (d < bestDist) bestDist = d, best = i, bestT = t;
    }
    Vec3 p = route_[best] + (route_[best + 1] - route_[best]) * bestT;
    float left = kLookAlong;
    for (size_t i = best + 1; i < route_.size(); ++i) {
        float d = (route_[i] - p).length();
        if (d >= left) return p + (route_[i] - p) * (left / d) - at;
        left -= d;
        p = route_[i];
    }
    return straight;
}

void WayArrow::lateUpdate() {
    SceneObject* player = miniMap && !miniMap->destroyed() && miniMap->running() ? miniMap->target : nullptr;
    if (!usable(player)) return show(false);
    MiniMapMarker* marker = MiniMapMarker::currentObjective(*object()->scene(), player->position());
    if (!marker) return show(false);
    const Vec3 goal = marker->object()->position();
    const bool walker = player->getComponent<CharacterController>() != nullptr;
    if ((flat(goal) - flat(player->position())).length() < (walker ? walkerHideWithin : hideWithin))
        return show(false);
    Vec3 way = wayFrom(*player, goal);
    if (way.sqrLength() < 1e-6f) return show(false);
    way = way.normalized();
    // The mini-map shows the goal's bearing: a way by road that heads off the other way (round a block,
    // back to a bridge) would read as the arrow and the map disagreeing, so then it points at the goal.
    if (const Vec3 straight = flat(goal) - flat(player->position()); dot(way, straight) < 0)
        way = straight.normalized();

    const float wantYaw = std::atan2(way.x, way.z) * kRad2Deg;
    const float dt = gameTime().unscaledDeltaTime();
    if (!shown_) {
        yaw_ = wantYaw;
    } else {
        float d = std::remainder(wantYaw - yaw_, 360.0f);
        yaw_ += std::clamp(d, -turnSpeed * dt, turnSpeed * dt);
    }
    const Quat turn = Quat::euler(0, yaw_, 0);
    direction = turn * Vec3::forward();
    const Vec3 base = player->position();
    if (arrow && !arrow->destroyed())
        arrow->setPositionAndRotation(
            base + Vec3{0, height + (walker ? 0 : vehicleHeight), 0} + direction * ahead,
            Quat::euler(tilt, yaw_, 0));
    show(true);
}

NR_REGISTER(WayArrow, c) {
    c.field("miniMap", &WayArrow::miniMap);
    c.field("arrow", &WayArrow::arrow);
    c.field("roads", &WayArrow::roads);
    c.field("height", &WayArrow::height);
    c.field("ahead", &WayArrow::ahead);
    c.field("vehicleHeight", &WayArrow::vehicleHeight);
    c.field("hideWithin", &WayArrow::hideWithin);
    c.field("walkerHideWithin", &WayArrow::walkerHideWithin);
    c.field("turnSpeed", &WayArrow::turnSpeed);
    c.field("tilt", &WayArrow::tilt);
    c.field("direction", &WayArrow::direction);
}

}  // namespace nr
