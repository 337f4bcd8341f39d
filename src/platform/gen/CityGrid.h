#pragma once
// The geometry of the city's street grid, shared by the city generators: where the avenues (north-south,
// constant x) and streets (east-west, constant z) run, where the blocks between them lie, and which road
// segments exist. The grid is centred on the origin of the generator that owns it.
//
// Avenue i (0..columns) and street k (0..rows) are road centre lines; block (c, r) lies between avenues c
// and c+1 and streets r and r+1. A block row listed in `openRows` is water: its avenue segments exist only
// for the avenues listed in `bridges`.

#include "platform/math/Math.h"

#include <string>
#include <vector>

namespace nr {

struct CityGrid {
    int columns = 8;
    int rows = 8;
    /// Edge length of a block, curb to curb.
    float blockSize = 56;
    float roadWidth = 14;
    /// The sidewalk ring inside each block's curb.
    float sidewalkWidth = 3;
    /// The curbside strip of a road where cars park (outside the two driving lanes).
    float parkingWidth = 2.5f;
    std::vector<int> openRows;
    std::vector<int> bridges;

    /// One road piece between two neighbouring junctions.
    struct Segment {
        bool avenue = true;  // true: runs along +z; false: a street, runs along +x
        int line = 0;        // avenue or street index
        int index = 0;       // the block row (avenue) or column (street) it runs beside
        Vec3 from;           // junction centres at either end
        Vec3 to;
        Vec3 direction() const { return avenue ? Vec3{0, 0, 1} : Vec3{1, 0, 0}; }
        /// Unit vector to the right of the direction of travel (the side of right-hand traffic).
        Vec3 right() const { return avenue ? Vec3{1, 0, 0} : Vec3{0, 0, -1}; }
        Vec3 middle() const { return (from + to) * 0.5f; }
    };

    /// From one road's centre line to the next.
    float pitch() const { return blockSize + roadWidth; }
    /// Outer curb to outer curb along x and z.
    float width() const { return float(columns) * pitch() + roadWidth; }
    float depth() const { return float(rows) * pitch() + roadWidth; }
    /// Centre line of avenue i (x) and of street k (z).
    float avenueX(int i) const { return -width() * 0.5f + roadWidth * 0.5f + float(i) * pitch(); }
    float streetZ(int k) const { return -depth() * 0.5f + roadWidth * 0.5f + float(k) * pitch(); }
    /// Centre of block (c, r), on the ground.
    Vec3 blockCentre(int c, int r) const {
        return {avenueX(c) + pitch() * 0.5f, 0, streetZ(r) + pitch() * 0.5f};
    }
    /// Block row r is water.
    bool isOpenRow(int r) const;
    /// Avenue `avenue` crosses the open rows.
    bool isBridge(int avenue) const;
    /// (c, r) is a block of the grid.
    bool hasBlock(int c, int r) const { return c >= 0 && c < columns && r >= 0 && r < rows; }
    /// Avenue `i` between streets k and k+1 carries a road.
    bool avenueSegment(int i, int k) const;
    /// Every road segment that exists: avenues first (west to east, south to north), then streets.
    std::vector<Segment> segments() const;
    /// Empty when the grid is sound, else what is wrong with it.
    std::string validate() const;
};

}  // namespace nr
