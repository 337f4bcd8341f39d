#pragma once
// One drawn primitive as the GPU reads it (per-instance vertex attributes), and the CPU-side record
// that groups and culls it.

#include "platform/look/Model.h"
#include "platform/math/Math.h"

#include <cstdint>

namespace nr::render {

/// Which world shader draws an instance.
enum class ShaderKind : uint8_t { Standard, Windows };

/// Flags in InstanceData::params2[3].
enum InstanceFlag : int {
    kUnlit = 1,      // colour and emission only
    kPulse = 2,      // transparent glow that breathes (zones)
    kNoShadows = 4,  // receives no shadow
    kColumn = 8,     // fades out towards the top (glowing zone columns)
    kNoCast = 16,    // casts no shadow
};

/// 112 bytes per instance. The meaning of params and params2 depends on the shader kind:
///   Standard: params = (texture layer, mapping, 1 / metres per repeat, gloss),
///             params2 = (dash or u tiling, gap or v tiling, 0, flags)
///   Windows:  params = (window columns across x, floors, columns across z, seed),
///             params2 = (share of lit windows, 0, gloss, flags)
struct InstanceData {
    float row0[4], row1[4], row2[4];  // the world matrix, first three rows
    float color[4];
    float emission[4];  // rgb already times the intensity; a: phase of the pulse, 0..1
    float params[4];
    float params2[4];
};
static_assert(sizeof(InstanceData) == 112);

struct InstanceRecord {
    InstanceData data;
    Vec3 min, max;  // world bounds
    Primitive primitive = Primitive::Box;
    ShaderKind kind = ShaderKind::Standard;
    bool transparent = false;
    bool castShadows = true;
    /// The material it was made from; valid while its renderer is (read for effect targets).
    const Material* material = nullptr;
};

}  // namespace nr::render
