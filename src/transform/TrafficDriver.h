#pragma once
// A traffic car of the city: it keeps to the right-hand lane of the road grid, turns at every junction
// (straight on, left or right by chance, never back), slows for the turns and stops behind anything that
// moves in its way: another car, the player in any form, an enemy. Static things (kerbs, lamps, parked
// cars) are left to the lanes, which miss them. The car is a kinematic body: it moves its object, pushes
// what it drives into and is not pushed. Switched off (a rocket wrecks it), it stays where it died.

#include "platform/gen/CityGrid.h"
#include "platform/scene/Component.h"

#include <vector>

namespace nr {

class RoadGridGenerator;

class TrafficDriver : public Behaviour {
  public:
    /// The road grid driven on (world placement: the generator's object).
    RoadGridGenerator* grid = nullptr;
    /// Metres per second: cruising, through turns, gained and lost per second.
    float speed = 11;
    float turnSpeed = 6;
    float acceleration = 4;
    float braking = 10;
    /// Distance from the road's centre line to the middle of the lane.
    float laneOffset = 2.25f;
    /// Free road kept ahead: this much plus a second of travel.
    float lookAhead = 4;
    /// Distance from the car's origin to its front bumper, where the look ahead starts.
    float frontLength = 2.4f;
    /// Starts on a random lane when it first runs (unless a spawner placed it).
    bool randomStart = true;

    // readable state
    float currentSpeed = 0;
    bool blocked = false;

    /// Drivers of the active scene whose car has been switched off (wrecked).
    static int wreckedCount();

    /// Puts the car on the lane that leaves junction (avenue, street) heading `direction` (0 north, 1 east,
    /// 2 south, 3 west), `along` metres down it; false when the grid has no such road.
    bool startAt(int avenue, int street, int direction, float along);
    /// Puts the car on a random lane at least `spacing` metres from every other car and outside every
    /// [x, z, radius] of `keepClear` (world); false when no such place was found.
    bool placeRandom(const std::vector<Vec3>& keepClear, float spacing = 14);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

  private:
    struct Piece {
        Vec3 p0, c, p1;  // quadratic curve in the grid's space
        float length = 0;
        bool lane = true;   // along a road; false: through a junction
        bool turn = false;  // through a junction into another direction
    };
    bool gridReady();
    bool roadFrom(int i, int k, int dir) const;
    int chooseTurn(int i, int k, int dir);
    void lanePiece();
    void nextPiece();
    Vec3 local(float u) const;
    Vec3 tangent(float u) const;
    bool lookForObstacle(Vec3 position, Vec3 ahead);
    void place();

    // Junction reached at the end of the lane, direction of travel on it.
    CityGrid g_;
    bool haveGrid_ = false;
    int ai_ = 0, sk_ = 0, dir_ = 0;
    int nextDir_ = 0;  // chosen for the junction ahead when the lane begins
    Piece piece_;
    float s_ = 0;  // metres along the piece
    bool placed_ = false;
    bool reported_ = false;
    float blockedTime_ = 0;
    double ignoreCarsUntil_ = 0;
    unsigned frame_ = 0;
    unsigned slot_ = 0;  // which frames this car looks ahead on
};

}  // namespace nr
