#pragma once
// Ways through the city's street grid for whoever has to find one (the way arrow, the autopilot): by road
// for a vehicle, keeping to the right-hand lane, and along the sidewalks for someone on foot, crossing the
// roads at the zebra crossings. Points lie on the ground (y = 0) in the grid's own space, which is the
// space of the road generator's object (the mission's city stands at the scene origin).

#include "platform/gen/CityGrid.h"
#include "platform/math/Math.h"

#include <vector>

namespace nr::CityRoute {

/// The shortest way by road from `from`, facing `heading`, to `to`: the nearest road beside `from`, the
/// junctions on the way, the nearest road beside `to`, and `to` itself. All points but the last lie
/// `lane` metres to the right of the roads' centre lines, as right-hand traffic keeps. Turning round
/// costs as much as a detour of a block, so a way that starts behind the vehicle is taken only when it
/// saves more than that.
std::vector<Vec3> drive(const CityGrid& grid, Vec3 from, Vec3 heading, Vec3 to, float lane = 2.25f);

/// The shortest way on foot from `from` to `to`: onto the nearest sidewalk, along the sidewalk rings of
/// the blocks (and the river's promenades), over the zebra crossings, off the sidewalk nearest `to`, and
/// to `to` itself.
std::vector<Vec3> walk(const CityGrid& grid, Vec3 from, Vec3 to);

/// Distance along the points, on the ground.
float length(const std::vector<Vec3>& points);

}  // namespace nr::CityRoute
