/*
 * Shares the indices out through one atomic counter, so a thread that finishes early takes the
 * next; the calling thread works too, and at most eight run.
 */
#include "platform/render/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace nr::render {

void parallelFor(int count, const std::function<void(int)>& fn) {
    const int threads = std::min(count, std::clamp(int(std::thread::hardware_concurrency()), 1, 8));
    // A count of zero or less also lands here and calls nothing.
    if (threads <= 1) {
        for (int i = 0; i < count; ++i) fn(i);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++) fn(i);
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

}  // namespace nr::render
