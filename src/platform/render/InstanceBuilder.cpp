/*
 * Packs a renderer's transform, material and shadow settings into the flat float arrays that the
 * shaders read per instance. A model yields one record per part and a plain primitive yields one,
 * and both go through the same packing step, which also computes the world bounds and picks the
 * shader kind from the texture's mapping. The meaning of the parameter slots depends on that kind
 * and mapping, so the code that reads them must branch the same way. Records point at their
 * material instead of owning it.
 */
#include "platform/render/InstanceBuilder.h"

#include "platform/look/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/ProceduralTexture.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Console.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace nr::render {

namespace {

// The matrix is stored column by column, so row r of column c is m[c * 4 + r]. The fourth row is
// dropped, which suits affine matrices only, where it is 0, 0, 0, 1.
void setRows(InstanceData& d, const Mat4& w) {
    for (int c = 0; c < 4; ++c) {
        d.row0[c] = w.m[c * 4 + 0];
        d.row1[c] = w.m[c * 4 + 1];
        d.row2[c] = w.m[c * 4 + 2];
    }
}

int textureLayer(const std::string& name) {
    if (name.empty()) return 0;
    int layer = ProceduralTexture::layerOf(name);
    if (layer >= 0) return layer;
    // Remembers names for the life of the program, so an unknown pattern is logged once and not
    // for each instance that uses it.
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(name).second) logWarning("renderer: no texture pattern \"{}\"; drawn plain", name);
    return 0;
}

// There is no bloom to carry light brighter than white, so strong emission is eased towards white's
// level keeping its hue, instead of clipping to a flat white face.
Color compressEmission(Color e) {
    float peak = std::max({e.r, e.g, e.b});
    const float knee = 0.8f;
    if (peak <= knee) return e;
    // The result nears 1 but does not pass it. A colour (2, 1, 0) has peak 2, eased to 0.8 + 0.2 *
    // (1 - exp(-3)) = 0.99, and so becomes about (0.99, 0.5, 0).
    float eased = knee + (1 - knee) * (1 - std::exp(-(peak - knee) * 2.5f));
    float k = eased / peak;
    return {e.r * k, e.g * k, e.b * k, e.a};
}

// Scatters neighbouring seeds over the whole 32-bit range. Each step can be undone, so different
// seeds never give the same result.
uint32_t mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

}  // namespace

void InstanceBuilder::bounds(Primitive p, const Mat4& w, Vec3& mn, Vec3& mx) {
    Vec3 h = PrimitiveMesh::halfExtents(p);
    Vec3 c{w.m[12], w.m[13], w.m[14]};
    Vec3 e;
    // The box of a transformed box: each world axis gathers |matrix| times the half extents.
    e.x = std::fabs(w.m[0]) * h.x + std::fabs(w.m[4]) * h.y + std::fabs(w.m[8]) * h.z;
    e.y = std::fabs(w.m[1]) * h.x + std::fabs(w.m[5]) * h.y + std::fabs(w.m[9]) * h.z;
    e.z = std::fabs(w.m[2]) * h.x + std::fabs(w.m[6]) * h.y + std::fabs(w.m[10]) * h.z;
    mn = c - e;
    mx = c + e;
}

InstanceRecord InstanceBuilder::make(Primitive primitive, const Mat4& world, const Material& m, uint32_t seed,
                                     bool castShadows, bool receiveShadows) {
    InstanceRecord r;
    r.primitive = primitive;
    r.castShadows = castShadows;
    r.transparent = m.transparent;
    // Only the address is kept: the material must outlive any use of it through the record.
    r.material = &m;
    InstanceData& d = r.data;
    setRows(d, world);
    bounds(primitive, world, r.min, r.max);
    d.color[0] = m.color.r, d.color[1] = m.color.g, d.color[2] = m.color.b, d.color[3] = m.color.a;
    // Emission shows whenever its colour is not black, with or without the "_EMISSION" keyword.
    Color e = compressEmission(m.emission());
    uint32_t h = mix(seed);
    d.emission[0] = e.r, d.emission[1] = e.g, d.emission[2] = e.b;
    // The top 24 bits fit a float exactly, which gives a phase from 0 up to but not including 1.
    d.emission[3] = float(h >> 8) * (1.0f / 16777216.0f);

    int flags = 0;
    if (m.shader == "unlit") flags |= kUnlit;
    if (!receiveShadows) flags |= kNoShadows;
    // Transparent instances never cast, even when castShadows is true in the record; the batcher
    // counts casters by this flag.
    if (!castShadows || m.transparent) flags |= kNoCast;
    bool glows = e.r + e.g + e.b > 0.001f;
    if (m.transparent && glows && m.getFloat("_Pulse", 1) > 0) flags |= kPulse;
    if (m.transparent && glows && primitive == Primitive::Cylinder) {
        // A glowing column fades towards its top; a flat ring on the ground does not.
        float halfHeight =
            std::sqrt(world.m[4] * world.m[4] + world.m[5] * world.m[5] + world.m[6] * world.m[6]);
        float radius =
            0.5f * std::sqrt(world.m[0] * world.m[0] + world.m[1] * world.m[1] + world.m[2] * world.m[2]);
        // The lengths of the matrix's y and x columns give the height and width. Scaled by (2, 3,
        // 2) the half height 3 exceeds 0.3 * 1, a column; scaled by (2, 0.1, 2) it does not, a
        // ring.
        if (halfHeight > 0.3f * radius) flags |= kColumn;
    }

    const int layer = textureLayer(m.texture);
    const TextureInfo& info = ProceduralTexture::info(layer);
    if (info.mapping == TextureMapping::Facade) {
        r.kind = ShaderKind::Windows;
        Vec4 t = m.hasVector("_Tiling") ? m.getVector("_Tiling") : Vec4{4, 4, 4, 0};
        d.params[0] = std::max(1.0f, t.x), d.params[1] = std::max(1.0f, t.y),
        d.params[2] = std::max(1.0f, t.z);
        // Without a seed of its own the material takes the hash's low 16 bits, so objects sharing
        // it still differ.
        d.params[3] = m.hasFloat("_Seed") ? m.getFloat("_Seed") : float(h % 65536u);
        d.params2[0] = std::clamp(m.getFloat("_LitShare", 0.45f), 0.0f, 1.0f);
        d.params2[1] = 0;
        d.params2[2] = info.gloss;
    } else {
        r.kind = ShaderKind::Standard;
        d.params[0] = float(layer);
        d.params[1] = float(int(info.mapping));
        // Stored as a reciprocal: 4 metres at scale 2 become 0.125. The lower limit keeps a zero
        // scale from dividing by zero.
        d.params[2] = 1.0f / std::max(0.01f, info.metres * m.getFloat("_Scale", 1));
        d.params[3] = m.getFloat("_Glossiness", info.gloss);
        if (info.mapping == TextureMapping::Lane) {
            d.params2[0] = std::max(0.05f, m.getFloat("_DashLength", 3));
            d.params2[1] = std::max(0.0f, m.getFloat("_GapLength", 3));
        } else {
            Vec4 t = m.hasVector("_Tiling") ? m.getVector("_Tiling") : Vec4{1, 1, 0, 0};
            // A tiling of zero counts as not set and becomes 1.
            d.params2[0] = t.x != 0 ? t.x : 1;
            d.params2[1] = t.y != 0 ? t.y : 1;
        }
    }
    // Small bit sets survive the trip through a float unchanged, and readers cast back to int
    // before testing bits.
    d.params2[3] = float(flags);
    return r;
}

void InstanceBuilder::append(const MeshRenderer& renderer, const Model* model,
                             std::vector<InstanceRecord>& out) {
    const SceneObject* o = renderer.object();
    const Mat4 world = o->worldMatrix();
    // The multiplication spreads consecutive sequence numbers apart. Without it part 1 of one
    // object would share its seed with part 0 of the next, since parts count up from the object's
    // seed.
    const auto seed = uint32_t(o->sequence() * 2654435761u);
    if (model) {
        uint32_t i = 0;
        for (const ModelPart& part : model->parts) {
            // A slot that is negative or past the renderer's list falls back to the part's own
            // material.
            const Material& m = part.slot >= 0 && size_t(part.slot) < renderer.materials.size()
                                    ? renderer.materials[size_t(part.slot)]
                                    : part.material;
            Mat4 pw = world * Mat4::trs(part.position, Quat::euler(part.rotation), part.scale);
            out.push_back(
                make(part.primitive, pw, m, seed + i++, renderer.castShadows, renderer.receiveShadows));
        }
        return;
    }
    int p = enumIndex(renderer.mesh, kPrimitiveNames);
    if (p < 0) return;  // a model that could not be read; the library has said so
    // Static because the record keeps a pointer to it after this call returns.
    static const Material white;
    const Material& m = renderer.materials.empty() ? white : renderer.materials[0];
    out.push_back(make(Primitive(p), world, m, seed, renderer.castShadows, renderer.receiveShadows));
}

}  // namespace nr::render
