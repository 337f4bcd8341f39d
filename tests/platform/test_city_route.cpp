// Ways through the mission city's grid: by road in the right-hand lane, turning round only when it pays,
// over the bridges; on foot along the sidewalks and over the zebra crossings, or straight over the road
// to something close by.

#include "platform/gen/CityGrid.h"
#include "platform/gen/CityRoute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace nr::test {
namespace {

CityGrid missionGrid() {
    CityGrid g;
    g.openRows = {4};
    g.bridges = {1, 4, 7};
    return g;
}

// Distance from p to the nearest road centre line, and whether that line is an avenue.
float offRoadCentre(const CityGrid& g, Vec3 p, bool& avenue) {
    float best = 1e9f;
    for (int i = 0; i <= g.columns; ++i)
        if (float d = std::abs(p.x - g.avenueX(i)); d < best) best = d, avenue = true;
    for (int k = 0; k <= g.rows; ++k)
        if (float d = std::abs(p.z - g.streetZ(k)); d < best) best = d, avenue = false;
    return best;
}

// Every leg of a drive but the last runs along a road, 2.25 m right of its centre line.
void expectInLane(const CityGrid& g, const std::vector<Vec3>& way) {
    ASSERT_GE(way.size(), 3u);
    for (size_t i = 1; i + 1 < way.size(); ++i) {
        Vec3 a = way[i - 1], b = way[i];
        if (i == 1) continue;  // from the kerb into the lane
        Vec3 d = b - a;
        if (d.length() < 0.5f) continue;
        ASSERT_TRUE(std::abs(d.x) < 1e-3f || std::abs(d.z) < 1e-3f) << "leg " << i << " is not along a road";
        Vec3 mid = (a + b) * 0.5f;
        bool avenue = false;
        float off = offRoadCentre(g, mid, avenue);
        EXPECT_NEAR(off, 2.25f, 1e-3f) << "leg " << i;
        // Right-hand traffic: northbound on the east half of an avenue, westbound on the north of a street.
        Vec3 dir = d.normalized();
        Vec3 right{dir.z, 0, -dir.x};
        float side = avenue ? (mid.x - std::round((mid.x + 280) / 70) * 70 + 280) * right.x
                            : (mid.z - std::round((mid.z + 280) / 70) * 70 + 280) * right.z;
        EXPECT_GT(side, 0) << "leg " << i << " keeps left";
    }
}

TEST(CityRouteDrive, KeepsToTheRightHandLaneAndEndsAtTheGoal) {
    const CityGrid g = missionGrid();
    // Level 1: from the kerb on Avenue 8, facing north, to the hospital bay.
    const Vec3 kerb{212.25f, 0, -230}, bay{97, 0, -160};
    std::vector<Vec3> way = CityRoute::drive(g, kerb, {0, 0, 1}, bay);
    expectInLane(g, way);
    EXPECT_EQ(way.back().x, bay.x);
    EXPECT_EQ(way.back().z, bay.z);
    const float len = CityRoute::length(way);
    EXPECT_GT(len, 200);
    EXPECT_LT(len, 240) << "about the shortest way of the city map";
}

TEST(CityRouteDrive, TurnsRoundOnlyWhenGoingOnCostsMoreThanABlock) {
    const CityGrid g = missionGrid();
    const Vec3 kerb{212.25f, 0, -230}, bay{97, 0, -160};
    // Facing south, away from the hospital: round it goes, then north (the long way round is a detour
    // of well over a block).
    std::vector<Vec3> back = CityRoute::drive(g, kerb, {0, 0, -1}, bay);
    ASSERT_GE(back.size(), 3u);
    EXPECT_GT(back[2].z, back[1].z - 1e-3f) << "north after turning round";
    // A goal just behind on the same road: turning round beats going round the block.
    std::vector<Vec3> near = CityRoute::drive(g, {212.25f, 0, -230}, {0, 0, 1}, {212.25f, 0, -260});
    EXPECT_LT(CityRoute::length(near), 60);
}

TEST(CityRouteDrive, CrossesTheRiverOnABridge) {
    const CityGrid g = missionGrid();
    // From the north bank's street to the south bank's, between the bridges.
    std::vector<Vec3> way = CityRoute::drive(g, {105, 0, 72.25f}, {-1, 0, 0}, {-120, 0, -2.25f});
    bool crossed = false;
    for (size_t i = 1; i < way.size(); ++i) {
        Vec3 a = way[i - 1], b = way[i];
        if ((a.z - 35) * (b.z - 35) < 0) {
            crossed = true;
            float x = (a.x + b.x) * 0.5f;
            EXPECT_TRUE(std::abs(x - g.avenueX(1)) < 3 || std::abs(x - g.avenueX(4)) < 3 ||
                        std::abs(x - g.avenueX(7)) < 3)
                << "over the water at x " << x;
        }
    }
    EXPECT_TRUE(crossed);
}

TEST(CityRouteWalk, StaysOnTheSidewalksAndCrossesAtTheJunctions) {
    const CityGrid g = missionGrid();
    struct Case {
        const char* what;
        Vec3 from, to;
    };
    const Case cases[] = {
        {"along one sidewalk", {218.5f, 0, -262}, {218.5f, 0, -235}},
        {"round a block", {-8.8f, 0, -13}, {-61.2f, 0, -35}},
        {"over the avenue, far from the start", {-8.8f, 0, -13}, {8.8f, 0, -55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vec3> way = CityRoute::walk(g, c.from, c.to);
        ASSERT_GE(way.size(), 2u);
        EXPECT_NEAR(way.front().x, c.from.x, 1e-4f);
        EXPECT_NEAR(way.back().z, c.to.z, 1e-4f);
        for (size_t i = 1; i < way.size(); ++i) {
            // Each leg's middle is on a sidewalk (7 to 10 m from a centre line) or, crossing a road, no
            // more than 10 m from the junction: on the zebra crossing.
            Vec3 mid = (way[i - 1] + way[i]) * 0.5f;
            bool avenue = false;
            float off = offRoadCentre(g, mid, avenue);
            if (off >= 7 && off <= 10) continue;
            float alongX = std::abs(mid.x - g.avenueX(int(std::lround((mid.x + 280) / 70))));
            float alongZ = std::abs(mid.z - g.streetZ(int(std::lround((mid.z + 280) / 70))));
            EXPECT_TRUE((alongX >= 7 && alongX <= 10) || (alongZ >= 7 && alongZ <= 10))
                << "leg " << i << " crosses away from a junction at " << mid.x << " " << mid.z;
        }
        EXPECT_LT(CityRoute::length(way), 170);
    }
}

TEST(CityRouteWalk, GoesStraightOverTheRoadToSomethingCloseBy) {
    const CityGrid g = missionGrid();
    // Level 2: from the commuter on Avenue 2's sidewalk to the ambulance across the avenue.
    std::vector<Vec3> way = CityRoute::walk(g, {-218.5f, 0, -245}, {-207.75f, 0, -245.2f});
    EXPECT_EQ(way.size(), 2u);
    // But never through a block's buildings, however close.
    std::vector<Vec3> round = CityRoute::walk(g, {-8.8f, 0, -35}, {-61.2f, 0, -35});
    EXPECT_GT(round.size(), 2u);
    EXPECT_GT(CityRoute::length(round), 80);
}

}  // namespace
}  // namespace nr::test
