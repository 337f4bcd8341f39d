#pragma once
// The geometry of a turning wheel of wedges, drawn with round-filled pictures that can only fill
// clockwise from twelve o'clock: N wedges of given shares, turned by an angle, become N + 1 layers
// (a fill amount and the wedge whose colour it wears), drawn in order, each over the one before.
// Angles are in turns (0..1), clockwise from twelve o'clock, as the wheel is seen.

#include <span>
#include <vector>

namespace nr {

struct PieLayer {
    float amount;  // 0..1: the picture is shown from twelve o'clock to here
    int wedge;
};

/// Where wedge k starts on the unturned wheel: the sum of the shares before it.
std::vector<float> wedgeStarts(std::span<const float> shares);
/// The N + 1 layers that draw the wedges turned clockwise by `turn`.
std::vector<PieLayer> pieLayers(std::span<const float> shares, float turn);
/// The wedge under a pointer at `pointer` (turns from twelve o'clock) when the wheel is turned by `turn`.
int wedgeAtPointer(std::span<const float> shares, float turn, float pointer = 0);
/// The middle of wedge k, as seen on the wheel turned by `turn`.
float wedgeMiddle(std::span<const float> shares, int k, float turn);
/// The smallest turn at or after `from` + `fullTurns` that brings the point `at` (0..1 of the way
/// through wedge k) under the pointer at `pointer`.
float turnToLand(std::span<const float> shares, int k, float at, float from, int fullTurns,
                 float pointer = 0);

}  // namespace nr
