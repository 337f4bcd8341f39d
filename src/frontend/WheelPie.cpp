#include "frontend/WheelPie.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace nr {

namespace {
float wrap01(float t) {
    t -= std::floor(t);
    return t >= 1 ? 0 : t;
}
}  // namespace

std::vector<float> wedgeStarts(std::span<const float> shares) {
    std::vector<float> starts(shares.size());
    float sum = 0;
    for (size_t k = 0; k < shares.size(); ++k) {
        starts[k] = sum;
        sum += shares[k];
    }
    return starts;
}

std::vector<PieLayer> pieLayers(std::span<const float> shares, float turn) {
    const int n = int(shares.size());
    if (n == 0) return {};
    std::vector<float> starts = wedgeStarts(shares);
    // Each wedge begins where it is seen; sorted by that, each one runs up to the next.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::vector<float> at(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) at[size_t(k)] = wrap01(turn + starts[size_t(k)]);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return at[size_t(a)] < at[size_t(b)]; });
    // The last wedge wraps past twelve o'clock: it is the full base, and again the smallest layer on top.
    std::vector<PieLayer> layers;
    layers.push_back({1, order.back()});
    for (int m = n - 1; m >= 1; --m) layers.push_back({at[size_t(order[size_t(m)])], order[size_t(m - 1)]});
    layers.push_back({at[size_t(order[0])], order.back()});
    return layers;
}

int wedgeAtPointer(std::span<const float> shares, float turn, float pointer) {
    std::vector<float> starts = wedgeStarts(shares);
    const float x = wrap01(pointer - turn);  // where on the wheel the pointer is
    for (size_t k = shares.size(); k-- > 0;)
        if (x >= starts[k]) return int(k);
    return 0;
}

float wedgeMiddle(std::span<const float> shares, int k, float turn) {
    std::vector<float> starts = wedgeStarts(shares);
    if (k < 0 || size_t(k) >= shares.size()) return 0;
    return wrap01(turn + starts[size_t(k)] + shares[size_t(k)] * 0.5f);
}

float turnToLand(std::span<const float> shares, int k, float at, float from, int fullTurns, float pointer) {
    std::vector<float> starts = wedgeStarts(shares);
    if (k < 0 || size_t(k) >= shares.size()) return from;
    const float point = starts[size_t(k)] + shares[size_t(k)] * std::clamp(at, 0.0f, 1.0f);
    const float extra = wrap01(pointer - point - from);
    return from + float(fullTurns) + extra;
}

}  // namespace nr
