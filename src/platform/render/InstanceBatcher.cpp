/*
 * Sorts instance records into lists that share the same draw state, and keeps each list's bounds
 * and its number of shadow casters. One path keys the records by ground chunk and widens the
 * chunks until the batches are few enough; the other drops them into a fixed table of slots that
 * is reused from call to call. Both fill their batches through the same helper, which starts the
 * bounds afresh at the first instance of a list.
 */
#include "platform/render/InstanceBatcher.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace nr::render {

namespace {

// chunk x, chunk z, transparent, small, flat, primitive, kind
using Key = std::tuple<int, int, int, int, int, int, int>;

// 0: large, 1: small, 2: tiny.
int sizeClass(const InstanceRecord& r) {
    Vec3 e = r.max - r.min;
    float m = std::max({e.x, e.y, e.z});
    return m < InstanceBatcher::kTinySize ? 2 : m < InstanceBatcher::kSmallSize ? 1 : 0;
}

Key keyOf(const InstanceRecord& r, float chunk) {
    Vec3 c = (r.min + r.max) * 0.5f;
    // Rounds down rather than towards zero: with 64 m chunks a centre at x = -10 falls in chunk
    // -1, where a plain cast would put it in chunk 0 with its neighbours across the origin.
    int cx = int(std::floor(c.x / chunk)), cz = int(std::floor(c.z / chunk));
    return {cx,
            cz,
            r.transparent ? 1 : 0,
            sizeClass(r),
            r.max.y < InstanceBatcher::kFlatTop ? 1 : 0,
            int(r.primitive),
            int(r.kind)};
}

void add(InstanceBatch& b, const InstanceRecord& r) {
    if (b.instances.empty()) {
        b.min = r.min;
        b.max = r.max;
    } else {
        b.min = {std::min(b.min.x, r.min.x), std::min(b.min.y, r.min.y), std::min(b.min.z, r.min.z)};
        b.max = {std::max(b.max.x, r.max.x), std::max(b.max.y, r.max.y), std::max(b.max.z, r.max.z)};
    }
    if (!(int(r.data.params2[3]) & kNoCast)) ++b.casters;
    b.instances.push_back(r.data);
}

}  // namespace

std::vector<InstanceBatch> InstanceBatcher::group(const std::vector<InstanceRecord>& records, float chunk,
                                                  int maxBatches, float* chosenChunk) {
    // A chunk of zero would divide by zero in keyOf and never grow by doubling.
    chunk = std::max(1.0f, chunk);
    for (;;) {
        std::map<Key, size_t> count;
        for (const InstanceRecord& r : records) ++count[keyOf(r, chunk)];
        bool fits = int(count.size()) <= maxBatches;
        // A chunk wider than everything cannot split the records any further.
        Vec3 mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
        for (const InstanceRecord& r : records) {
            mn = {std::min(mn.x, r.min.x), 0, std::min(mn.z, r.min.z)};
            mx = {std::max(mx.x, r.max.x), 0, std::max(mx.z, r.max.z)};
        }
        // Ends the doubling even when maxBatches is not met, so the result can hold more batches
        // than asked. Records 100 m across stop it at the latest once the chunk passes 200 m: 64,
        // 128, 256.
        bool whole = records.empty() || chunk > 2 * std::max(mx.x - mn.x, mx.z - mn.z);
        if (fits || whole) {
            std::map<Key, InstanceBatch> batches;
            for (const InstanceRecord& r : records) {
                Key k = keyOf(r, chunk);
                InstanceBatch& b = batches[k];
                if (b.instances.empty()) {
                    b.chunkX = std::get<0>(k), b.chunkZ = std::get<1>(k);
                    b.transparent = r.transparent, b.primitive = r.primitive, b.kind = r.kind;
                    b.small = std::get<3>(k) != 0;
                    b.tiny = std::get<3>(k) == 2;
                    b.flat = std::get<4>(k) != 0;
                    // Counted with the same chunk and key, so the list never has to grow while it
                    // fills.
                    b.instances.reserve(count[k]);
                }
                add(b, r);
            }
            if (chosenChunk) *chosenChunk = chunk;
            std::vector<InstanceBatch> out;
            out.reserve(batches.size());
            // The map's order carries over: by chunk x, then chunk z, then opaque before
            // transparent.
            for (auto& [k, b] : batches) out.push_back(std::move(b));
            return out;
        }
        chunk *= 2;
    }
}

void InstanceBatcher::groupByKind(const std::vector<InstanceRecord>& records,
                                  std::vector<InstanceBatch>& out) {
    constexpr int kPrims = 6, kKinds = 2;
    // One slot per combination, kept between frames so their instance lists keep their memory.
    out.resize(2 * kPrims * kKinds);
    for (size_t i = 0; i < out.size(); ++i) {
        InstanceBatch& b = out[i];
        // The old bounds stay until add meets the emptied list, so they mean nothing for a slot
        // without instances.
        b.instances.clear();
        b.casters = 0;
        b.kind = ShaderKind(i % kKinds);
        b.primitive = Primitive((i / kKinds) % kPrims);
        b.transparent = i >= size_t(kPrims * kKinds);
    }
    // The slot number reverses the split above: transparent, primitive 2, kind 1 gives (6 + 2) * 2
    // + 1 = 17, and 17 yields kind 1, primitive 2 and transparent again.
    for (const InstanceRecord& r : records)
        add(out[size_t(((r.transparent ? 1 : 0) * kPrims + int(r.primitive)) * kKinds + int(r.kind))], r);
}

}  // namespace nr::render
