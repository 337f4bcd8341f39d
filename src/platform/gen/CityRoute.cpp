#include "platform/gen/CityRoute.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace nr::CityRoute {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// What a way pays for turning, in metres: a turn at a junction slows a driver down a little; turning
// round takes a manoeuvre, worth about a block's detour.
constexpr float kTurnCost = 8;
constexpr float kTurnRoundCost = 80;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

float flatDistance(Vec3 a, Vec3 b) {
    return (flat(a) - flat(b)).length();
}

// The closest point to p on the piece a-b (on the ground) and how far p is from it.
Vec3 closestOn(Vec3 a, Vec3 b, Vec3 p, float& dist) {
    Vec3 ab = flat(b) - flat(a);
    float len2 = ab.sqrLength();
    float t = len2 > 0 ? std::clamp(dot(flat(p) - flat(a), ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec3 q = flat(a) + ab * t;
    dist = flatDistance(p, q);
    return q;
}

// Unit right of a way along the ground (+z ahead has +x on its right).
Vec3 rightOf(Vec3 d) {
    return {d.z, 0, -d.x};
}

Vec3 unitFlat(Vec3 v) {
    Vec3 f = flat(v);
    float l = f.length();
    return l > 1e-6f ? f * (1 / l) : Vec3{0, 0, 1};
}

// Dijkstra over a small graph given as adjacency lists; returns the predecessor of every node.
struct Graph {
    struct Edge {
        int to;
        float cost;
    };
    std::vector<std::vector<Edge>> edges;

    int add() {
        edges.emplace_back();
        return int(edges.size()) - 1;
    }
    void link(int a, int b, float cost) {
        edges[size_t(a)].push_back({b, cost});
        edges[size_t(b)].push_back({a, cost});
    }
    void arc(int a, int b, float cost) { edges[size_t(a)].push_back({b, cost}); }

    std::vector<int> shortest(int start, std::vector<float>& dist) const {
        dist.assign(edges.size(), kInf);
        std::vector<int> prev(edges.size(), -1);
        using Item = std::pair<float, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        dist[size_t(start)] = 0;
        open.push({0, start});
        while (!open.empty()) {
            auto [d, n] = open.top();
            open.pop();
            if (d > dist[size_t(n)]) continue;
            for (const Edge& e : edges[size_t(n)]) {
                float nd = d + e.cost;
                if (nd < dist[size_t(e.to)]) {
                    dist[size_t(e.to)] = nd;
                    prev[size_t(e.to)] = n;
                    open.push({nd, e.to});
                }
            }
        }
        return prev;
    }
};

std::vector<int> pathTo(const std::vector<int>& prev, int goal) {
    std::vector<int> out;
    for (int n = goal; n >= 0; n = prev[size_t(n)]) out.push_back(n);
    std::reverse(out.begin(), out.end());
    return out;
}

// --- roads -----------------------------------------------------------------------------------------

// Directions along the grid: east, north, west, south.
const Vec3 kDirs[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};

int dirIndex(Vec3 d) {
    if (std::abs(d.x) >= std::abs(d.z)) return d.x >= 0 ? 0 : 2;
    return d.z >= 0 ? 1 : 3;
}

float turnCost(int from, int to) {
    if (from == to) return 0;
    return (from + 2) % 4 == to ? kTurnRoundCost : kTurnCost;
}

// Walking straight across the road costs this much more than the same length of sidewalk.
constexpr float kStraightCost = 1.25f;
// Farthest a walker goes straight across rather than by the sidewalks and crossings.
constexpr float kStraightReach = 40;

// The straight line a-b passes over some block's lot (its buildings, behind the sidewalk), or is long.
bool crossesLot(const CityGrid& grid, Vec3 a, Vec3 b) {
    if (flatDistance(a, b) > kStraightReach) return true;
    const float inner =
        grid.blockSize * 0.5f - grid.sidewalkWidth;  // from a block's centre to its lot's edge
    const float len = flatDistance(a, b);
    for (float s = 0; s <= len; s += 0.5f) {
        Vec3 p = lerp(flat(a), flat(b), len > 0 ? s / len : 0);
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.columns; ++c) {
                if (grid.isOpenRow(r)) continue;
                Vec3 centre = grid.blockCentre(c, r);
                if (std::abs(p.x - centre.x) < inner && std::abs(p.z - centre.z) < inner) return true;
            }
    }
    return false;
}

}  // namespace

float length(const std::vector<Vec3>& points) {
    float sum = 0;
    for (size_t i = 1; i < points.size(); ++i) sum += flatDistance(points[i - 1], points[i]);
    return sum;
}

std::vector<Vec3> drive(const CityGrid& grid, Vec3 from, Vec3 heading, Vec3 to, float lane) {
    const int nx = grid.columns + 1, nz = grid.rows + 1;
    auto junction = [&](int i, int k) { return Vec3{grid.avenueX(i), 0, grid.streetZ(k)}; };
    auto index = [&](int i, int k) { return k * nx + i; };

    // The road beside each end: the nearest segment and the point on its centre line.
    const std::vector<CityGrid::Segment> segments = grid.segments();
    if (segments.empty()) return {flat(from), flat(to)};
    auto nearest = [&](Vec3 p, Vec3& on) {
        size_t best = 0;
        float bestDist = kInf;
        for (size_t s = 0; s < segments.size(); ++s) {
            float d;
            Vec3 q = closestOn(segments[s].from, segments[s].to, p, d);
            if (d < bestDist) bestDist = d, best = s, on = q;
        }
        return best;
    };
    auto ends = [&](const CityGrid::Segment& s, int& a, int& b) {
        if (s.avenue) {
            a = index(s.line, s.index), b = index(s.line, s.index + 1);
        } else {
            a = index(s.index, s.line), b = index(s.index + 1, s.line);
        }
    };
    Vec3 start, goal;
    const size_t startSeg = nearest(from, start), goalSeg = nearest(to, goal);
    const Vec3 facing = unitFlat(heading);

    // States: (junction, the direction it was reached in); then the start and the goal.
    Graph g;
    for (int s = 0; s < nx * nz * 4; ++s) g.add();
    const int startNode = g.add(), goalNode = g.add();
    auto state = [](int j, int dir) { return j * 4 + dir; };
    auto leave = [&](int j, int dir, int& next) {
        int i = j % nx, k = j / nx;
        switch (dir) {
            case 0:
                if (i + 1 >= nx) return false;
                next = index(i + 1, k);
                return true;
            case 2:
                if (i - 1 < 0) return false;
                next = index(i - 1, k);
                return true;
            case 1:
                if (!grid.avenueSegment(i, k)) return false;
                next = index(i, k + 1);
                return true;
            default:
                if (!grid.avenueSegment(i, k - 1)) return false;
                next = index(i, k - 1);
                return true;
        }
    };
    for (int j = 0; j < nx * nz; ++j)
        for (int in = 0; in < 4; ++in)
            for (int out = 0; out < 4; ++out) {
                int next;
                if (!leave(j, out, next)) continue;
                float len = flatDistance(junction(j % nx, j / nx), junction(next % nx, next / nx));
                g.arc(state(j, in), state(next, out), len + turnCost(in, out));
            }
    // Setting off: along the start's road one way or the other; turning round first costs extra.
    auto setOff = [&](Vec3 dir) { return dot(dir, facing) < -0.3f ? kTurnRoundCost * 0.5f : 0.0f; };
    int sa, sb, ga, gb;
    ends(segments[startSeg], sa, sb);
    ends(segments[goalSeg], ga, gb);
    for (int j : {sa, sb}) {
        Vec3 p = junction(j % nx, j / nx);
        Vec3 dir = unitFlat(p - start);
        if (flatDistance(p, start) < 1e-3f) dir = facing;
        g.arc(startNode, state(j, dirIndex(dir)), flatDistance(start, p) + setOff(dir));
    }
    // Arriving: from either end of the goal's road, turning onto it.
    for (int j : {ga, gb})
        for (int in = 0; in < 4; ++in) {
            Vec3 p = junction(j % nx, j / nx);
            Vec3 dir = unitFlat(goal - p);
            float turn = flatDistance(p, goal) < 1e-3f ? 0 : turnCost(in, dirIndex(dir));
            g.arc(state(j, in), goalNode, flatDistance(p, goal) + turn);
        }
    if (startSeg == goalSeg) {
        Vec3 dir = unitFlat(goal - start);
        g.arc(startNode, goalNode, flatDistance(start, goal) + setOff(dir));
    }

    std::vector<float> dist;
    std::vector<int> nodes = pathTo(g.shortest(startNode, dist), goalNode);
    // The centre line: start, the junctions, the goal's road.
    std::vector<Vec3> centre{start};
    for (int n : nodes)
        if (n < nx * nz * 4) centre.push_back(junction((n / 4) % nx, (n / 4) / nx));
    centre.push_back(goal);
    centre.erase(
        std::unique(centre.begin(), centre.end(), [](Vec3 a, Vec3 b) { return flatDistance(a, b) < 0.01f; }),
        centre.end());

    // The lane: right of each leg; at a corner, right of both legs.
    std::vector<Vec3> out;
    if (centre.size() == 1) {
        out.push_back(centre[0] + rightOf(facing) * lane);
    } else {
        for (size_t i = 0; i < centre.size(); ++i) {
            Vec3 in = i > 0 ? unitFlat(centre[i] - centre[i - 1]) : Vec3{};
            Vec3 next = i + 1 < centre.size() ? unitFlat(centre[i + 1] - centre[i]) : Vec3{};
            if (i == 0) {
                out.push_back(centre[i] + rightOf(next) * lane);
            } else if (i + 1 == centre.size()) {
                out.push_back(centre[i] + rightOf(in) * lane);
            } else if (dot(in, next) < -0.5f) {  // turning round at a junction: across the road
                out.push_back(centre[i] + rightOf(in) * lane + in * lane);
                out.push_back(centre[i] + rightOf(next) * lane + in * lane);
            } else if (dot(in, next) > 0.5f) {
                out.push_back(centre[i] + rightOf(in) * lane);
            } else {
                out.push_back(centre[i] + rightOf(in) * lane + rightOf(next) * lane);
            }
        }
    }
    if (flatDistance(out.back(), to) > 0.5f) out.push_back(flat(to));
    return out;
}

std::vector<Vec3> walk(const CityGrid& grid, Vec3 from, Vec3 to) {
    // Along the middle of the sidewalk, a little towards the buildings, clear of the lamp posts at the kerb.
    const float off = grid.roadWidth * 0.5f + grid.sidewalkWidth * 0.6f;
    Graph g;
    std::vector<Vec3> at;
    struct Side {
        int a, b;
    };
    std::vector<Side> sides;
    const int cols = grid.columns, rows = grid.rows;
    // Corners of block (c, r): 0 south-west, 1 south-east, 2 north-west, 3 north-east.
    auto corner = [&](int c, int r, int n) { return (r * cols + c) * 4 + n; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            float x0 = grid.avenueX(c) + off, x1 = grid.avenueX(c + 1) - off;
            float z0 = grid.streetZ(r) + off, z1 = grid.streetZ(r + 1) - off;
            for (Vec3 p : {Vec3{x0, 0, z0}, Vec3{x1, 0, z0}, Vec3{x0, 0, z1}, Vec3{x1, 0, z1}}) {
                g.add();
                at.push_back(p);
            }
        }
    auto side = [&](int a, int b) {
        g.link(a, b, flatDistance(at[size_t(a)], at[size_t(b)]));
        sides.push_back({a, b});
    };
    auto crossing = [&](int a, int b) { g.link(a, b, flatDistance(at[size_t(a)], at[size_t(b)])); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const bool water = grid.isOpenRow(r);
            side(corner(c, r, 0), corner(c, r, 1));
            side(corner(c, r, 2), corner(c, r, 3));
            if (!water) {
                side(corner(c, r, 0), corner(c, r, 2));
                side(corner(c, r, 1), corner(c, r, 3));
            }
            if (c + 1 < cols) {
                // Over the avenue between this block and the next one east (along a promenade, past its end).
                crossing(corner(c, r, 1), corner(c + 1, r, 0));
                crossing(corner(c, r, 3), corner(c + 1, r, 2));
            }
            if (r + 1 < rows) {
                crossing(corner(c, r, 2), corner(c, r + 1, 0));
                crossing(corner(c, r, 3), corner(c, r + 1, 1));
            }
        }

    auto snap = [&](Vec3 p, Vec3& on) {
        size_t best = 0;
        float bestDist = kInf;
        for (size_t s = 0; s < sides.size(); ++s) {
            float d;
            Vec3 q = closestOn(at[size_t(sides[s].a)], at[size_t(sides[s].b)], p, d);
            if (d < bestDist) bestDist = d, best = s, on = q;
        }
        return best;
    };
    Vec3 start, goal;
    const size_t startSide = snap(from, start), goalSide = snap(to, goal);
    const int startNode = g.add(), goalNode = g.add();
    at.push_back(start);
    at.push_back(goal);
    for (int n : {sides[startSide].a, sides[startSide].b})
        g.link(startNode, n, flatDistance(start, at[size_t(n)]));
    for (int n : {sides[goalSide].a, sides[goalSide].b})
        g.link(goalNode, n, flatDistance(goal, at[size_t(n)]));
    if (startSide == goalSide) g.link(startNode, goalNode, flatDistance(start, goal));
    // Straight over the road to a place close by (the ambulance across the avenue), when no block's
    // buildings stand between; a little dearer than the same length of sidewalk.
    if (!crossesLot(grid, from, to)) g.link(startNode, goalNode, flatDistance(from, to) * kStraightCost);

    std::vector<float> dist;
    std::vector<Vec3> out{flat(from)};
    std::vector<int> nodes = pathTo(g.shortest(startNode, dist), goalNode);
    if (nodes.size() == 2 && !crossesLot(grid, from, to)) return {flat(from), flat(to)};
    for (int n : nodes) out.push_back(at[size_t(n)]);
    out.push_back(flat(to));
    out.erase(std::unique(out.begin(), out.end(), [](Vec3 a, Vec3 b) { return flatDistance(a, b) < 0.05f; }),
              out.end());
    return out;
}

}  // namespace nr::CityRoute
