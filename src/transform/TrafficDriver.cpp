/*
 * Drives a car over the road grid along a chain of curve pieces, lanes alternating with junction
 * crossings. startAt() or placeRandom() has to place it first; until then update() does nothing.
 * On each frame update() picks a target speed from the piece, the coming turn and the last
 * obstacle look, advances s_, calls nextPiece() when the end is passed, and lets place() turn s_
 * into a world pose. Piece points are in the grid object's space. The cars share a registry, used
 * for spacing and for counting wrecks.
 */
#include "transform/TrafficDriver.h"

#include "core/SceneRefs.h"
#include "platform/Engine.h"
#include "platform/gen/RoadGridGenerator.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ClassBuilder.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>

namespace nr {

namespace {

// Each car looks ahead on one frame in this many, the cars taking turns.
constexpr unsigned kLookEvery = 3;
// Two cars that wait for each other this long (at a junction) let the other be for a moment.
constexpr float kJamSeconds = 4;
// Seconds during which a car ignores other cars after a jam.
constexpr float kJamRelease = 1.5f;
// How far before a junction's centre the lanes end and the turns begin.
constexpr float kJunctionClearance = 2;
// Limits the random search, so a crowded grid ends in a warning instead of an endless loop.
constexpr int kPlaceTries = 300;

// A function-local static is built on first use, so it exists whenever the first car wakes.
std::vector<TrafficDriver*>& registry() {
    static std::vector<TrafficDriver*> drivers;
    return drivers;
}

// Directions count clockwise seen from above: 0 is +z, 1 is +x, 2 is -z, 3 is -x. The mask wraps
// sums, so 3 + 1 gives 0 again.
Vec3 heading(int d) {
    switch (d & 3) {
        case 0:
            return {0, 0, 1};
        case 1:
            return {1, 0, 0};
        case 2:
            return {0, 0, -1};
        default:
            return {-1, 0, 0};
    }
}
// Right-hand traffic: the lane lies to the right of the direction of travel.
Vec3 rightOf(int d) {
    return heading(d + 1);
}
// Must match heading(): i counts avenues along x, k counts streets along z.
void stepJunction(int& i, int& k, int d) {
    switch (d & 3) {
        case 0:
            ++k;
            break;
        case 1:
            ++i;
            break;
        case 2:
            --k;
            break;
        default:
            --i;
            break;
    }
}

}  // namespace

// A car counts as wrecked when its own object is switched off in the active scene. It is still
// found then, because only onDestroy() takes it off the registry.
int TrafficDriver::wreckedCount() {
    if (!Engine::exists()) return 0;
    const Scene* active = &Engine::current().scene();
    int n = 0;
    for (const TrafficDriver* d : registry()) {
        const SceneObject* o = d->object();
        if (o && !o->destroyed() && o->scene() == active && !o->activeSelf()) ++n;
    }
    return n;
}

void TrafficDriver::awake() {
    registry().push_back(this);
    // Cars waking one after another get slots 1, 2, 0, 1 and so on, which spreads the raycasts
    // over the frames.
    slot_ = unsigned(registry().size()) % kLookEvery;
}

void TrafficDriver::onDestroy() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

bool TrafficDriver::gridReady() {
    if (haveGrid_) return true;
    if (!grid || grid->destroyed()) {
        if (!reported_) reportMissing(*this, "grid");
        reported_ = true;
        return false;
    }
    // The layout is fetched once and kept for all later calls.
    g_ = grid->grid();
    haveGrid_ = true;
    return true;
}

// Tells whether a road leaves junction (i, k) towards dir. Junctions run from 0 to columns and 0
// to rows inclusive, one more than the blocks each way.
bool TrafficDriver::roadFrom(int i, int k, int dir) const {
    if (i < 0 || i > g_.columns || k < 0 || k > g_.rows) return false;
    switch (dir & 3) {
        case 0:
            return g_.avenueSegment(i, k);
        case 1:
            return i < g_.columns;
        case 2:
            // An avenue segment is indexed by its lower junction, so driving towards -z uses the
            // one that starts at k - 1.
            return g_.avenueSegment(i, k - 1);
        default:
            return i > 0;
    }
}

int TrafficDriver::chooseTurn(int i, int k, int dir) {
    int options[3];
    int n = 0;
    for (int turn : {0, 1, 3})  // straight on, right, left
        if (roadFrom(i, k, dir + turn)) options[n++] = (dir + turn) & 3;
    if (n == 0) return (dir + 2) & 3;  // a dead end: the only way is back
    return options[Engine::current().randomRange(0, n)];
}

// Builds the straight piece from junction (ai_, sk_) along dir_. With roadWidth 10 and a pitch of
// 60, clear is 7, so the lane runs from 7 to 53 and is 46 long.
void TrafficDriver::lanePiece() {
    const float clear = g_.roadWidth * 0.5f + kJunctionClearance;
    const Vec3 a{g_.avenueX(ai_), 0, g_.streetZ(sk_)};
    const Vec3 d = heading(dir_), r = rightOf(dir_);
    piece_.p0 = a + d * clear + r * laneOffset;
    piece_.p1 = a + d * (g_.pitch() - clear) + r * laneOffset;
    // With the control point in the middle, the curve formula reduces to an evenly paced straight
    // line.
    piece_.c = (piece_.p0 + piece_.p1) * 0.5f;
    piece_.length = distance(piece_.p0, piece_.p1);
    piece_.lane = true;
    piece_.turn = false;
    int i = ai_, k = sk_;
    stepJunction(i, k, dir_);
    // The turn is drawn when the lane begins, so update() can brake for it before the junction.
    nextDir_ = chooseTurn(i, k, dir_);
}

void TrafficDriver::nextPiece() {
    if (!piece_.lane) {
        lanePiece();
        return;
    }
    // The lane just finished led to the next junction, so the position moves on before the
    // crossing is built around it.
    stepJunction(ai_, sk_, dir_);
    const float clear = g_.roadWidth * 0.5f + kJunctionClearance;
    const Vec3 j{g_.avenueX(ai_), 0, g_.streetZ(sk_)};
    const int nd = nextDir_;
    const Vec3 d = heading(dir_), r = rightOf(dir_), n = heading(nd), nr = rightOf(nd);
    // Turning back at a dead end, both ends lie on the same side of the junction and the lane
    // offsets cancel in the control point, so the car swings round towards the centre.
    piece_.p0 = j - d * clear + r * laneOffset;
    piece_.p1 = j + n * clear + nr * laneOffset;
    // The corner of a turn is where the two lanes cross; straight on, the middle of the junction.
    piece_.c = nd == dir_ ? (piece_.p0 + piece_.p1) * 0.5f : j + r * laneOffset + nr * laneOffset;
    piece_.lane = false;
    piece_.turn = nd != dir_;
    float len = 0;
    Vec3 prev = piece_.p0;
    // The curve's length is approximated by eight chords, so that s_ advances in distance, not in
    // curve parameter.
    for (int s = 1; s <= 8; ++s) {
        Vec3 p = local(float(s) / 8);
        len += distance(prev, p);
        prev = p;
    }
    // The floor keeps place() from dividing by zero.
    piece_.length = std::max(len, 0.1f);
    // Changed last, since the points above need the old direction; the lanePiece() that follows
    // starts in the new one.
    dir_ = nd;
}

// Quadratic Bezier curve: at u = 0.5 the weights are 1/4, 1/2 and 1/4.
Vec3 TrafficDriver::local(float u) const {
    const float v = 1 - u;
    return piece_.p0 * (v * v) + piece_.c * (2 * v * u) + piece_.p1 * (u * u);
}

// Derivative of local(). Where it vanishes there is no direction to normalize, so the travel
// direction stands in.
Vec3 TrafficDriver::tangent(float u) const {
    Vec3 t = (piece_.c - piece_.p0) * (2 * (1 - u)) + (piece_.p1 - piece_.c) * (2 * u);
    return t.sqrLength() > 1e-8f ? t.normalized() : heading(dir_);
}

bool TrafficDriver::startAt(int avenue, int street, int direction, float along) {
    if (!gridReady() || !roadFrom(avenue, street, direction)) return false;
    ai_ = avenue;
    sk_ = street;
    dir_ = direction & 3;
    lanePiece();
    // A start beyond the lane is pulled back to its end, and the car sets off at full speed.
    s_ = std::clamp(along, 0.0f, piece_.length);
    placed_ = true;
    currentSpeed = speed;
    place();
    return true;
}

bool TrafficDriver::placeRandom(const std::vector<Vec3>& keepClear, float spacing) {
    if (!gridReady()) return false;
    Engine& e = Engine::current();
    const SceneObject* where = grid->object();
    for (int t = 0; t < kPlaceTries; ++t) {
        int i = e.randomRange(0, g_.columns + 1), k = e.randomRange(0, g_.rows + 1), d = e.randomRange(0, 4);
        if (!roadFrom(i, k, d)) continue;
        ai_ = i;
        sk_ = k;
        dir_ = d;
        // Needed before drawing `along`, which depends on the lane's length. startAt() builds the
        // lane again, and with it draws the next turn anew.
        lanePiece();
        const float along = e.randomRange(0.0f, piece_.length);
        s_ = along;
        const Vec3 p = where->transformPoint(local(along / piece_.length));
        bool free = true;
        // Each entry is a circle on the ground packed in a Vec3: x and y hold the centre's x and
        // z, z holds the radius. {10, 20, 5} keeps 5 units clear around x 10, z 20.
        for (const Vec3& c : keepClear)
            if (Vec3{p.x - c.x, 0, p.z - c.y}.length() < c.z) free = false;
        for (const TrafficDriver* other : registry())
            if (free && other != this && other->placed_ && other->object()->scene() == object()->scene() &&
                distance(other->object()->position(), p) < spacing)
                free = false;
        if (free) return startAt(i, k, d, along);
    }
    logWarning("{}: found no free lane after {} tries; the car stays where it is", describe(*this),
               kPlaceTries);
    return false;
}

void TrafficDriver::start() {
    // A car already placed through startAt() keeps its lane.
    if (!placed_ && randomStart) placeRandom({});
}

bool TrafficDriver::lookForObstacle(Vec3 position, Vec3 ahead) {
    // The look runs on one frame in three, so each one stands for three frames of waiting.
    const float dt = gameTime().deltaTime() * float(kLookEvery);
    RaycastHit hit;
    const Vec3 origin = position + ahead * frontLength + Vec3{0, 0.7f, 0};
    // A car that waits keeps looking as far as at full speed, so it stays where it stopped.
    const float range = lookAhead + std::max(currentSpeed, blocked ? speed : 0.0f);
    if (!Physics::raycast(origin, ahead, range, &hit)) {
        blockedTime_ = 0;
        return false;
    }
    // Only what moves stops a car: bodies and characters. The lanes keep it clear of the rest.
    const bool moving = hit.rigidbody || dynamic_cast<CharacterController*>(hit.collider);
    if (!moving) {
        blockedTime_ = 0;
        return false;
    }
    const SceneObject* o = hit.rigidbody ? hit.rigidbody->object() : hit.object;
    // Only cars can jam each other, so only they have a time limit; another moving body stops the
    // car for as long as it is in the way.
    if (o && o->getComponent<TrafficDriver>()) {
        const double now = gameTime().time();
        if (now < ignoreCarsUntil_) return false;
        blockedTime_ += dt;
        // At 0.02 s a frame each look adds 0.06, so the release comes after about 67 looks.
        if (blockedTime_ > kJamSeconds) {
            ignoreCarsUntil_ = now + kJamRelease;
            blockedTime_ = 0;
            return false;
        }
    }
    return true;
}

void TrafficDriver::place() {
    const SceneObject* where = grid->object();
    const float u = std::clamp(s_ / piece_.length, 0.0f, 1.0f);
    const Vec3 p = where->transformPoint(local(u));
    const Vec3 t = where->rotation() * tangent(u);
    // atan2(x, z) measures yaw from +z, so heading {1, 0, 0} gives 90 degrees. Only yaw is used,
    // which keeps the car level.
    const float yaw = std::atan2(t.x, t.z) * kRad2Deg;
    object()->setPositionAndRotation(p, Quat::euler(0, yaw, 0));
}

void TrafficDriver::update() {
    if (!placed_ || !gridReady()) return;
    const float dt = gameTime().deltaTime();
    if (dt <= 0) return;
    // Between looks, `blocked` keeps the last answer.
    if ((frame_++ + slot_) % kLookEvery == 0)
        blocked = lookForObstacle(object()->position(), object()->forward());
    float target = piece_.turn ? turnSpeed : speed;
    // Slow down for the turn ahead in time.
    if (piece_.lane && nextDir_ != dir_ && speed > turnSpeed) {
        // Distance needed to slow from speed to turnSpeed at constant braking: for 12, 6 and
        // braking 6 it is (144 - 36) / 12 = 9.
        const float brakeDistance = (speed * speed - turnSpeed * turnSpeed) / (2 * braking);
        if (piece_.length - s_ < brakeDistance) target = turnSpeed;
    }
    if (blocked) target = 0;
    // min and max stop the speed exactly at the target, so it does not swing around it.
    if (currentSpeed < target)
        currentSpeed = std::min(target, currentSpeed + acceleration * dt);
    else
        currentSpeed = std::max(target, currentSpeed - braking * dt);
    s_ += currentSpeed * dt;
    // The surplus carries over into the next piece, and a long frame may pass several pieces.
    while (s_ >= piece_.length) {
        s_ -= piece_.length;
        nextPiece();
    }
    place();
}

}  // namespace nr

using nr::TrafficDriver;

NR_REGISTER(TrafficDriver, c) {
    c.field("grid", &TrafficDriver::grid);
    c.field("speed", &TrafficDriver::speed);
    c.field("turnSpeed", &TrafficDriver::turnSpeed);
    c.field("acceleration", &TrafficDriver::acceleration);
    c.field("braking", &TrafficDriver::braking);
    c.field("laneOffset", &TrafficDriver::laneOffset);
    c.field("lookAhead", &TrafficDriver::lookAhead);
    c.field("frontLength", &TrafficDriver::frontLength);
    c.field("randomStart", &TrafficDriver::randomStart);
    c.field("currentSpeed", &TrafficDriver::currentSpeed);
    c.field("blocked", &TrafficDriver::blocked);
}
