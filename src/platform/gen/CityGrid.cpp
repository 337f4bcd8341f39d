/*
 * Decides which road pieces of the street grid exist and whether the grid's numbers are usable.
 * avenueSegment() holds the rule for gaps in the avenues, built on the two list lookups, and
 * segments() asks it about each avenue piece. validate() works apart from them and returns the
 * first problem it meets. Nothing is cached, so results follow the fields as they stand at the
 * call.
 */
#include "platform/gen/CityGrid.h"

#include <fmt/format.h>

#include <algorithm>

namespace nr {

namespace {
constexpr int kMaxBlocks = 64;

bool contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

bool CityGrid::isOpenRow(int r) const {
    return contains(openRows, r);
}

bool CityGrid::isBridge(int avenue) const {
    return contains(bridges, avenue);
}

// There is one more avenue than columns, so i may equal columns, while k names a block row and
// must stay below rows. With openRows {3} and bridges {2}, (2, 3) exists but (4, 3) does not.
bool CityGrid::avenueSegment(int i, int k) const {
    if (i < 0 || i > columns || k < 0 || k >= rows) return false;
    return !isOpenRow(k) || isBridge(i);
}

std::vector<CityGrid::Segment> CityGrid::segments() const {
    std::vector<Segment> out;
    for (int i = 0; i <= columns; ++i)
        for (int k = 0; k < rows; ++k)
            if (avenueSegment(i, k))
                out.push_back({true, i, k, {avenueX(i), 0, streetZ(k)}, {avenueX(i), 0, streetZ(k + 1)}});
    // Streets are added without a test, so those along the water's edges stay.
    for (int k = 0; k <= rows; ++k)
        for (int c = 0; c < columns; ++c)
            out.push_back({false, k, c, {avenueX(c), 0, streetZ(k)}, {avenueX(c + 1), 0, streetZ(k)}});
    return out;
}

std::string CityGrid::validate() const {
    if (columns < 1 || columns > kMaxBlocks)
        return fmt::format("columns must be 1 to {}, found {}", kMaxBlocks, columns);
    if (rows < 1 || rows > kMaxBlocks) return fmt::format("rows must be 1 to {}, found {}", kMaxBlocks, rows);
    // The negated comparison also rejects NaN, which would slip past roadWidth <= 0.
    if (!(roadWidth > 0)) return fmt::format("roadWidth must be greater than 0, found {}", roadWidth);
    if (!(sidewalkWidth >= 0))
        return fmt::format("sidewalkWidth must not be negative, found {}", sidewalkWidth);
    if (!(blockSize > 2 * sidewalkWidth + 4))
        return fmt::format("blockSize must exceed twice the sidewalk by 4 m, found {}", blockSize);
    if (!(parkingWidth >= 0) || !(parkingWidth < roadWidth * 0.5f))
        return fmt::format("parkingWidth must be 0 to less than half the road, found {}", parkingWidth);
    for (size_t i = 0; i < openRows.size(); ++i)
        if (openRows[i] < 0 || openRows[i] >= rows)
            return fmt::format("openRows[{}] must be a block row 0 to {}, found {}", i, rows - 1,
                               openRows[i]);
    for (size_t i = 0; i < bridges.size(); ++i)
        if (bridges[i] < 0 || bridges[i] > columns)
            return fmt::format("bridges[{}] must be an avenue 0 to {}, found {}", i, columns, bridges[i]);
    return {};
}

}  // namespace nr
