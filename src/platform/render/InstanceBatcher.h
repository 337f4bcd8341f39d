#pragma once
// Groups instance records into batches that one instanced draw call each draws: by square chunk of the
// ground (so whole blocks cull together), primitive, shader kind, transparency, size (small props are
// left out sooner with distance than the buildings they stand among) and whether they lie flat on the
// ground (drawn last, so that what stands on the ground hides it before it is shaded).

#include "platform/render/DrawInstance.h"

#include <vector>

namespace nr::render {

struct InstanceBatch {
    Primitive primitive = Primitive::Box;
    ShaderKind kind = ShaderKind::Standard;
    bool transparent = false;
    bool small = false;  // props (lamps, cars, trees): culled nearer than the buildings
    bool tiny = false;   // details of props (lamp heads, wheels, signs): culled nearer still
    bool flat = false;   // lies on the ground (roads, pavements, marks, lawns): drawn after what stands on it
    int chunkX = 0, chunkZ = 0;
    Vec3 min{}, max{};  // world bounds of every instance
    int casters = 0;    // instances that cast shadows
    std::vector<InstanceData> instances;
};

class InstanceBatcher {
  public:
    static constexpr int kMaxBatches = 400;
    /// Instances whose bounds are smaller than this on every side count as small.
    static constexpr float kSmallSize = 7;
    /// Instances smaller than this on every side count as tiny (and small).
    static constexpr float kTinySize = 1.2f;
    /// Instances whose top is below this height lie flat on the ground.
    static constexpr float kFlatTop = 0.3f;
    /// Batches of the records. Chunks start `chunk` metres wide and double until there are at most
    /// `maxBatches` batches (or one chunk holds everything); `chosenChunk` receives the final size.
    static std::vector<InstanceBatch> group(const std::vector<InstanceRecord>& records, float chunk = 64,
                                            int maxBatches = kMaxBatches, float* chosenChunk = nullptr);
    /// Batches by primitive, kind and transparency only (objects that move): one slot for each of the
    /// 24 combinations, in a fixed order, empty ones included.
    static void groupByKind(const std::vector<InstanceRecord>& records, std::vector<InstanceBatch>& out);
};

}  // namespace nr::render
