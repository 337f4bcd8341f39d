/*
 * Draws the static city from corners already turned into world space, so that choosing what to
 * draw is only a matter of writing index lists. build bakes the instances into one vertex buffer
 * and keeps bounds and traits for each. For a view, cull tests batches, then instances, then box
 * faces, and writes the survivors into an index buffer sorted into runs that share a program; draw
 * replays the runs of one layer. drawCasters writes a list of its own for shadows, and drawAll
 * uses a fixed list made by build. cull has to run after build and before draw.
 */
#include "platform/render/StaticGeometryPass.h"

#include "platform/render/InstanceBatcher.h"
#include "platform/render/InstanceBuilder.h"
#include "platform/render/PatternTextures.h"
#include "platform/render/PrimitiveBuffers.h"
#include "platform/render/ProceduralTexture.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/WorldPrograms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace nr::render {

namespace {

// A corner of the static city as the GPU reads it (see the STATIC inputs of the world vertex shader).
struct CityVertex {
    float pos[3];
    uint32_t normal;  // signed normalised 10:10:10:2
    float uv[2];
    uint8_t color[4];
    uint8_t mean[4];      // colour times the pattern's average; a: the pattern's average alpha
    uint8_t emission[4];  // eased to at most 1 by the instance builder; a: the pulse's phase
    float params[4];
    uint8_t flags[4];
};
// 12 + 4 + 8 + 4 + 4 + 4 + 16 + 4 bytes with no padding. A new field has to be added to
// cityAttributes too.
static_assert(sizeof(CityVertex) == 56);

// Blocks this near are drawn into the occlusion picture; only these big boxes hide much.
constexpr float kOccluderReach = 160;
constexpr float kOccluderHeight = 3, kOccluderWidth = 2;

uint8_t unorm(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

uint32_t packNormal(Vec3 n) {
    // Ten bits in two's complement: 1 becomes 511, and -1 becomes -511, which the mask turns into
    // 513. The top two bits stay zero.
    auto q = [](float v) { return uint32_t(int(std::lround(std::clamp(v, -1.0f, 1.0f) * 511.0f)) & 0x3FF); };
    return q(n.x) | q(n.y) << 10 | q(n.z) << 20;
}

Vec3 column(const InstanceData& d, int c) {
    return {d.row0[c], d.row1[c], d.row2[c]};
}

// One corner of an instance, as the instanced vertex shader would work it out.
CityVertex corner(const InstanceData& d, ShaderKind kind, const MeshVertex& mv, Color mean) {
    CityVertex v{};
    const Vec3 p{mv.px, mv.py, mv.pz}, ln{mv.nx, mv.ny, mv.nz};
    const Vec3 c0 = column(d, 0), c1 = column(d, 1), c2 = column(d, 2), t = column(d, 3);
    const Vec3 world = t + c0 * p.x + c1 * p.y + c2 * p.z;
    // Crossing the columns gives the inverse transpose up to a factor, so normals stay upright on
    // the surface under uneven scaling. With x stretched to 2, a normal along (1, 1, 0) becomes
    // (1, 2, 0), leaning away from the stretched axis. A mirrored instance has a negative
    // determinant, which would turn the normal inwards, so it is flipped back.
    Vec3 n = cross(c1, c2) * ln.x + cross(c2, c0) * ln.y + cross(c0, c1) * ln.z;
    if (dot(c0, cross(c1, c2)) < 0) n = n * -1.0f;
    n = n.normalized();
    v.pos[0] = world.x, v.pos[1] = world.y, v.pos[2] = world.z;
    v.normal = packNormal(n);
    if (kind == ShaderKind::Windows) {
        // A box's coordinates run from -0.5 to 0.5, so a face gets 0 to params[2] across when it
        // looks along x, and 0 to params[0] otherwise.
        v.uv[0] = std::fabs(ln.x) > 0.5f ? (p.z + 0.5f) * d.params[2] : (p.x + 0.5f) * d.params[0];
        v.uv[1] = (p.y + 0.5f) * d.params[1];
        // The dot product is 1, 5 or 3, or its negative, depending on the face of a box, so the
        // six faces of one instance get different values.
        v.params[0] = dot(ln, Vec3{1, 5, 3}) + d.params[3];
        v.params[1] = d.params2[0];
        v.params[2] = d.params2[2];
        v.params[3] = std::fabs(ln.y) < 0.5f ? 1.0f : 0.0f;
    } else {
        // The mapping is kept as a float; adding a half makes the cast round to the nearest whole
        // number.
        const int mapping = int(d.params[1] + 0.5f);
        // The length of a dash and its gap together. The lower limit keeps the divisions below
        // from meeting zero.
        const float dashes = std::max(d.params2[0] + d.params2[1], 0.01f);
        if (mapping == int(TextureMapping::World)) {
            // The pattern is projected along the axis the normal leans to most. It uses world
            // positions, so it runs on unbroken from one instance to its neighbour.
            const Vec3 a{std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
            const bool up = a.y > std::max(a.x, a.z), across = a.x > a.z;
            v.uv[0] = (up ? world.x : across ? world.z : world.x) * d.params[2];
            v.uv[1] = (up ? world.z : world.y) * d.params[2];
        } else if (mapping == int(TextureMapping::Lane)) {
            // The longer side carries the dashes, counted in periods from the middle. With 3 on
            // and 5 off, a lane 40 long runs from -20 / 8 = -2.5 to 2.5, and the share stored in
            // params[2] below is 3 / 8 = 0.375. Other mappings store 2, more than a share can be.
            const float sx = c0.length(), sz = c2.length();
            v.uv[0] = (sx >= sz ? p.x * sx : p.z * sz) / dashes;
            v.uv[1] = mv.v;
        } else {
            v.uv[0] = mv.u * d.params2[0];
            v.uv[1] = mv.v * d.params2[1];
        }
        v.params[0] = d.params[0];
        v.params[1] = d.params[3];
        v.params[2] = mapping == int(TextureMapping::Lane) ? d.params2[0] / dashes : 2.0f;
    }
    for (int i = 0; i < 4; ++i) {
        v.color[i] = unorm(d.color[i]);
        v.emission[i] = unorm(d.emission[i]);
    }
    // Indexing from r relies on the colour's r, g and b being floats that lie side by side in that
    // order.
    for (int i = 0; i < 3; ++i) v.mean[i] = unorm(d.color[i] * (&mean.r)[i]);
    v.mean[3] = unorm(mean.a);
    // Sent as a plain byte and not normalised, so the shader reads the whole number itself.
    v.flags[0] = uint8_t(int(d.params2[3]));
    return v;
}

// The caller must have bound the vertex array to fill. It records the index buffer's binding as
// well as the attributes, so drawing later needs nothing but the array. The locations 0 to 7 must
// agree with the vertex shader's inputs.
void cityAttributes(GLuint vbo, GLuint ebo) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
    const GLsizei s = sizeof(CityVertex);
    auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
    for (GLuint i = 0; i < 8; ++i) glEnableVertexAttribArray(i);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, at(offsetof(CityVertex, pos)));
    glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, s, at(offsetof(CityVertex, normal)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, at(offsetof(CityVertex, uv)));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, at(offsetof(CityVertex, color)));
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, at(offsetof(CityVertex, mean)));
    glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, at(offsetof(CityVertex, emission)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, s, at(offsetof(CityVertex, params)));
    glVertexAttribPointer(7, 4, GL_UNSIGNED_BYTE, GL_FALSE, s, at(offsetof(CityVertex, flags)));
}

}  // namespace

// Clearing vbo_ matters beyond tidiness: ensureArrays takes a zero there as the sign to create
// everything again, so a build after a release works.
void StaticGeometryPass::release() {
    GLuint vaos[] = {allVao_, culledVao_, casterVao_};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {vbo_, allEbo_, culledEbo_, casterEbo_};
    glDeleteBuffers(4, buffers);
    vbo_ = allEbo_ = culledEbo_ = casterEbo_ = allVao_ = culledVao_ = casterVao_ = 0;
    instances_.clear();
    batches_.clear();
    runs_.clear();
}

void StaticGeometryPass::ensureArrays() {
    if (vbo_) return;
    glGenBuffers(1, &vbo_);
    GLuint* ebos[] = {&allEbo_, &culledEbo_, &casterEbo_};
    GLuint* vaos[] = {&allVao_, &culledVao_, &casterVao_};
    // One vertex array per index list, all over the one vertex buffer: switching between them happens
    // a few times a frame, not once per draw.
    for (int i = 0; i < 3; ++i) {
        glGenBuffers(1, ebos[i]);
        glGenVertexArrays(1, vaos[i]);
        glBindVertexArray(*vaos[i]);
        cityAttributes(vbo_, *ebos[i]);
    }
    glBindVertexArray(0);
}

void StaticGeometryPass::build(const std::vector<InstanceRecord>& records, const PrimitiveBuffers& meshes,
                               const PatternTextures& patterns) {
    ++version_;
    ensureArrays();
    for (int p = 0; p < 6; ++p) meshIndices_[p] = meshes.mesh(Primitive(p)).indices;
    std::vector<InstanceBatch> groups = InstanceBatcher::group(records);
    // The corners are counted first, so the buffer gets its full size once and the pieces are then
    // written into it one after another.
    size_t vertexTotal = 0;
    for (const InstanceBatch& g : groups)
        vertexTotal += g.instances.size() * meshes.mesh(g.primitive).vertices.size();
    // The corners go up in pieces of a megabyte or so, never all held at once on this side.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(vertexTotal, 1) * sizeof(CityVertex)), nullptr,
                 GL_STATIC_DRAW);
    std::vector<CityVertex> verts;
    size_t sent = 0;
    auto send = [&] {
        if (verts.empty()) return;
        // Writes to whatever is bound as the array buffer, so nothing in the loop below may bind
        // another one.
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(sent * sizeof(CityVertex)),
                        GLsizeiptr(verts.size() * sizeof(CityVertex)), verts.data());
        sent += verts.size();
        verts.clear();
    };
    // 20000 corners of 56 bytes are 1.12 MB. The size is checked after a whole instance, so a
    // piece can run a little over; the 64 spare places are for that.
    constexpr size_t kPiece = 20000;
    verts.reserve(kPiece + 64);
    instances_.clear();
    batches_.clear();
    for (const InstanceBatch& g : groups) {
        const MeshData& m = meshes.mesh(g.primitive);
        Batch b{g.min,
                g.max,
                uint32_t(instances_.size()),
                uint32_t(g.instances.size()),
                g.small,
                g.tiny,
                g.flat,
                false,
                g.casters};
        for (const InstanceData& d : g.instances) {
            Instance in{};
            // The position in the finished buffer: what has been sent plus what is waiting. It
            // stays right when send empties verts between two instances.
            in.firstVertex = uint32_t(sent + verts.size());
            in.primitive = g.primitive;
            in.kind = g.kind;
            std::memcpy(in.rows, d.row0, sizeof(float) * 4);
            std::memcpy(in.rows + 4, d.row1, sizeof(float) * 4);
            std::memcpy(in.rows + 8, d.row2, sizeof(float) * 4);
            // The rows are written into a matrix stored by columns, with 0 0 0 1 as its last row,
            // because the bounds are worked out from that form.
            Mat4 world;
            for (int c = 0; c < 4; ++c)
                world.m[c * 4 + 0] = d.row0[c], world.m[c * 4 + 1] = d.row1[c],
                                world.m[c * 4 + 2] = d.row2[c];
            world.m[3] = world.m[7] = world.m[11] = 0, world.m[15] = 1;
            InstanceBuilder::bounds(g.primitive, world, in.min, in.max);
            const int flags = int(d.params2[3]);
            const int layer = g.kind == ShaderKind::Standard ? int(d.params[0]) : 0;
            const Vec3 e = in.max - in.min;
            // The traits are settled once here, so cull and drawCasters have single bits to test
            // for an instance.
            if (!(flags & kNoCast)) in.traits |= kCasts;
            if (!(flags & (kNoShadows | kUnlit))) in.traits |= kReceives;
            if (ProceduralTexture::info(layer).grain) in.traits |= kFine;
            if (g.kind == ShaderKind::Standard && layer != 0) in.traits |= kTextured;
            if (in.max.y < InstanceBatcher::kFlatTop) in.traits |= kFlat;
            // An instance may hide others when it is a box at least 3 high and 2 wide both ways by
            // its world bounds. The batch is marked as well, so cull can pass over batches that
            // hold none.
            if (g.primitive == Primitive::Box && !(in.traits & kFlat) && e.y >= kOccluderHeight &&
                std::min(e.x, e.z) >= kOccluderWidth)
                in.traits |= kOccluder, b.occluders = true;
            const Color mean = g.kind == ShaderKind::Standard ? patterns.mean(layer) : Color::white();
            for (const MeshVertex& c : m.vertices) verts.push_back(corner(d, g.kind, c, mean));
            instances_.push_back(in);
            if (verts.size() >= kPiece) send();
        }
        // Stored after its instances, because the loop above may still set its occluder mark.
        batches_.push_back(b);
    }
    send();
    // Every instance's corners in one list, standard ones first: the mini-map's picture draws them all.
    std::vector<uint32_t> all;
    // The pass number is compared with the kind, so this relies on Standard being 0 and Windows 1.
    // The two counts split the list: standard indices first, window indices from allStandard_ on.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Instance& in : instances_) {
            if (int(in.kind) != pass) continue;
            for (uint32_t k : meshIndices_[int(in.primitive)]) all.push_back(in.firstVertex + k);
        }
        (pass == 0 ? allStandard_ : allWindows_) = all.size() - (pass == 0 ? 0 : allStandard_);
    }
    // The index buffer's binding belongs to the vertex array, so binding the array is what sends
    // the upload to the right buffer.
    glBindVertexArray(allVao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(all.size(), 1) * sizeof(uint32_t)),
                 all.empty() ? nullptr : all.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    // Old runs index corners that are gone. Until the next cull, draw finds nothing to do.
    runs_.clear();
}

bool StaticGeometryPass::bounds(Vec3& mn, Vec3& mx) const {
    // With no batches, mn and mx are left as they were; the caller has to look at the result.
    if (batches_.empty()) return false;
    mn = batches_[0].min, mx = batches_[0].max;
    for (const Batch& b : batches_) {
        mn = {std::min(mn.x, b.min.x), std::min(mn.y, b.min.y), std::min(mn.z, b.min.z)};
        mx = {std::max(mx.x, b.max.x), std::max(mx.y, b.max.y), std::max(mx.z, b.max.z)};
    }
    return true;
}

float StaticGeometryPass::reachOf(const Batch& b, const View& v) const {
    // Tiny is asked first, so a batch marked both tiny and small gets the tiny distance. None
    // reaches past the view's far distance.
    return b.tiny    ? std::min(v.farDist, kTinyDistance)
           : b.small ? std::min(v.farDist, kSmallDistance)
                     : v.farDist;
}

namespace {

// The outward normals (not unit) of a box instance's faces along its three axes, and the axes.
void boxFrame(const float* r, Vec3 axis[3], Vec3 normal[3], Vec3& centre) {
    axis[0] = {r[0], r[4], r[8]}, axis[1] = {r[1], r[5], r[9]}, axis[2] = {r[2], r[6], r[10]};
    centre = {r[3], r[7], r[11]};
    // For a mirrored box the cross products point inwards; the sign turns them out again. Their
    // lengths do not matter, as the callers only look at the sign of a dot product.
    const float flip = dot(axis[0], cross(axis[1], axis[2])) < 0 ? -1.0f : 1.0f;
    normal[0] = cross(axis[1], axis[2]) * flip;
    normal[1] = cross(axis[2], axis[0]) * flip;
    normal[2] = cross(axis[0], axis[1]) * flip;
}

}  // namespace

uint8_t StaticGeometryPass::facesTowards(const Instance& in, Vec3 direction) {
    Vec3 axis[3], normal[3], centre;
    boxFrame(in.rows, axis, normal, centre);
    // Bit f stands for face f in the order +x, -x, +y, -y, +z, -z. A direction straight up on an
    // upright box sets bit 2 alone, the value 4. A face exactly edge-on is not counted.
    uint8_t faces = 0;
    for (int f = 0; f < 6; ++f)
        if (dot(direction, normal[f / 2] * ((f & 1) ? -1.0f : 1.0f)) > 0) faces |= uint8_t(1 << f);
    return faces;
}

void StaticGeometryPass::emit(const Instance& in, Vec3 eye, bool towards, std::vector<uint32_t>& out,
                              uint8_t faces) const {
    const std::vector<uint32_t>& mesh = meshIndices_[int(in.primitive)];
    // Other shapes go in whole, and the faces mask has no effect on them.
    if (in.primitive != Primitive::Box) {
        for (uint32_t k : mesh) out.push_back(in.firstVertex + k);
        return;
    }
    Vec3 axis[3], normal[3], t;
    boxFrame(in.rows, axis, normal, t);
    // Faces in the mesh's order: +x, -x, +y, -y, +z, -z; each four corners and six indices. `towards`:
    // `eye` is a direction (towards a light), not a point.
    for (int f = 0; f < 6; ++f) {
        if (!(faces & (1 << f))) continue;
        const int a = f / 2;
        const float sgn = (f & 1) ? -1.0f : 1.0f;
        // Measured from the middle of the face, half an axis out from the centre. Opposite faces
        // cannot both pass, so at most three of the six are written: 18 indices instead of 36.
        const Vec3 to = towards ? eye : eye - (t + axis[a] * (0.5f * sgn));
        if (dot(to, normal[a] * sgn) <= 0) continue;
        for (int k = 0; k < 6; ++k) out.push_back(in.firstVertex + mesh[size_t(f * 6 + k)]);
    }
}

void StaticGeometryPass::cull(const View& v, const Frustum* shadowArea, Vec3 towardsLight,
                              RenderStats& stats) {
    entries_.clear();
    indices_.clear();
    runs_.clear();
    // The last matrix element is 0 in a perspective projection and 1 in an orthographic one.
    // Occlusion is used with the former alone.
    const bool perspective = v.proj.m[15] == 0;
    const bool occlude = culling_ && perspective;

    nearBatches_.clear();
    for (size_t i = 0; i < batches_.size(); ++i) {
        const Batch& b = batches_[i];
        const float d = boxDistance(v.pos, b.min, b.max);
        if (d > reachOf(b, v) || !v.frustum.intersectsBox(b.min, b.max)) continue;
        nearBatches_.push_back({d, uint32_t(i)});
    }
    // Near batches first. The batch number is the second half of the pair, so equal distances
    // still sort the same way.
    std::sort(nearBatches_.begin(), nearBatches_.end());

    if (occlude) {
        occlusion_.begin(v.viewProj, v.pos, kOcclusionWidth, kOcclusionHeight);
        occluders_.clear();
        for (auto [d, bi] : nearBatches_) {
            const Batch& b = batches_[bi];
            if (!b.occluders || d > kOccluderReach) continue;
            for (uint32_t i = b.first; i < b.first + b.count; ++i) {
                const Instance& in = instances_[i];
                if (!(in.traits & kOccluder)) continue;
                const float di = boxDistance(v.pos, in.min, in.max);
                if (di <= kOccluderReach && v.frustum.intersectsBox(in.min, in.max))
                    occluders_.push_back({di, i});
            }
        }
        const size_t n = std::min<size_t>(occluders_.size(), kMaxOccluders);
        // Only the nearest kMaxOccluders need to be in order; the rest are never looked at, so a
        // full sort would be wasted.
        std::partial_sort(occluders_.begin(), occluders_.begin() + long(n), occluders_.end());
        for (size_t k = 0; k < n; ++k) occlusion_.addBox(instances_[occluders_[k].second].rows);
    }

    scratch_.clear();
    for (auto [d, bi] : nearBatches_) {
        const Batch& b = batches_[bi];
        const bool hidden = occlude && !occlusion_.visible(b.min, b.max);
        // A hidden batch is normally passed over whole. While counting, its instances are still
        // walked, so their triangles can be added to the figure without occlusion.
        if (hidden && !counting_) continue;
        const float reach = reachOf(b, v);
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            const Instance& in = instances_[i];
            const float di = boxDistance(v.pos, in.min, in.max);
            if (culling_ && (di > reach || !v.frustum.intersectsBox(in.min, in.max))) continue;
            if (hidden || (occlude && !occlusion_.visible(in.min, in.max))) {
                // scratch_ is never drawn; its length is used for the statistics at the end.
                if (counting_) emit(in, v.pos, false, scratch_);
                continue;
            }
            // Far instances take neither shadows nor a pattern; those with a fine pattern lose it
            // already at kDetailDistance.
            const bool far = di > kFarDistance;
            const bool shadowed =
                shadowArea && (in.traits & kReceives) && !far && shadowArea->intersectsBox(in.min, in.max);
            const bool textured =
                (in.traits & kTextured) && !far && (!(in.traits & kFine) || di < kDetailDistance);
            const bool flat = in.traits & kFlat;
            // Standing things front to back, the buildings (the big occluders) first; what lies flat
            // after them, its top layers first (marks over pavements over the road slab).
            Entry e;
            // The top's height in hundredths outweighs the distance as long as that stays below
            // 10000. At 30 away, a top at 0.12 gives -120000 + 30 and one at 0.05 gives -50000 +
            // 30, so the higher one is drawn first.
            e.order = flat ? -std::round(in.max.y * 100.0f) * 10000.0f + di : di;
            e.instance = i;
            auto add = [&](bool withShadow, uint8_t faces) {
                // Layer from bit 8 up, windows before the rest at bit 4, the program in the low
                // four bits. The runs below read layer and program back out of it, so a program
                // index has to stay under 16.
                e.key = uint32_t(flat ? Ground : Standing) << 8 |
                        uint32_t(in.kind == ShaderKind::Windows ? 0 : 1) << 4 |
                        uint32_t(WorldPrograms::cityIndex(in.kind, textured, withShadow));
                e.faces = faces;
                entries_.push_back(e);
            };
            // A face turned from the light has no light to shadow.
            const uint8_t lit =
                shadowed && in.primitive == Primitive::Box ? facesTowards(in, towardsLight) : 63;
            // One box can make two entries. With the light straight above, lit is 4: the top is
            // drawn with shadows and the other faces, mask 59, without. Where no shadow is wanted
            // lit is 63, and a single entry results.
            if (lit) add(shadowed, lit);
            if (lit != 63) add(false, uint8_t(63 & ~lit));
            stats.instances += 1;
        }
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    for (size_t k = 0; k < entries_.size(); ++k) {
        const Entry& e = entries_[k];
        // A new run starts where the key changes. Since the entries are sorted by it, each key
        // gives one run and so one draw call.
        if (runs_.empty() || k == 0 || entries_[k - 1].key != e.key)
            runs_.push_back({int(e.key >> 8), int(e.key & 15), indices_.size(), 0});
        emit(instances_[e.instance], v.pos, false, indices_, e.faces);
        // A box may have added no face towards the eye, so the count is taken from the list and
        // can stay 0; draw skips such a run.
        runs_.back().count = indices_.size() - runs_.back().first;
    }
    stats.cityTriangles += int(indices_.size() / 3);
    stats.cityTrianglesUnoccluded += int((indices_.size() + scratch_.size()) / 3);
    glBindVertexArray(culledVao_);
    // One index at least is reserved, so the buffer never gets a size of zero.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(indices_.size(), 1) * sizeof(uint32_t)),
                 indices_.empty() ? nullptr : indices_.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
}

void StaticGeometryPass::draw(Layer layer, WorldPrograms& programs, RenderStats& stats) {
    bool bound = false;
    for (const Run& r : runs_) {
        if (r.layer != layer || r.count == 0) continue;
        if (!bound) glBindVertexArray(culledVao_), bound = true;
        programs.cityByIndex(r.program).use();
        // With an index buffer bound, the pointer argument is an offset in bytes, hence the
        // multiplication.
        glDrawElements(GL_TRIANGLES, GLsizei(r.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(r.first * sizeof(uint32_t)));
        ++stats.drawCalls;
        stats.triangles += int(r.count / 3);
    }
}

void StaticGeometryPass::drawAll(WorldPrograms& programs, bool textured, RenderStats& stats) {
    if (allStandard_ + allWindows_ == 0) return;
    glBindVertexArray(allVao_);
    // Two ranges of one list, as build laid them out. Window walls have one program here whatever
    // textured says, and neither part takes shadows.
    const std::pair<GlProgram*, std::pair<size_t, size_t>> parts[] = {
        {&programs.city(ShaderKind::Standard, textured, false), {0, allStandard_}},
        {&programs.city(ShaderKind::Windows, false, false), {allStandard_, allWindows_}}};
    for (auto& [program, range] : parts) {
        if (range.second == 0) continue;
        program->use();
        glDrawElements(GL_TRIANGLES, GLsizei(range.second), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(range.first * sizeof(uint32_t)));
        ++stats.drawCalls;
        stats.triangles += int(range.second / 3);
    }
    stats.instances += int(instances_.size());
}

size_t StaticGeometryPass::drawCasters(const Frustum& light, Vec3 towardsLight, WorldPrograms& programs,
                                       RenderStats& stats, size_t firstBatch, size_t budget) {
    indices_.clear();
    size_t k = firstBatch, drawn = 0;
    // The budget is looked at before a batch, not inside it, so the last one may go over: with 100
    // allowed, batches of 60 and 70 casters are both drawn. The caller passes the returned number
    // as firstBatch to go on from there.
    while (k < batches_.size() && drawn < budget) {
        const Batch& b = batches_[k++];
        if (b.casters == 0 || !light.intersectsBox(b.min, b.max)) continue;
        drawn += size_t(b.casters);
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            const Instance& in = instances_[i];
            // Here the eye is a direction, so boxes put the faces turned to the light into the
            // shadow map.
            if ((in.traits & kCasts) && light.intersectsBox(in.min, in.max))
                emit(in, towardsLight, true, indices_);
        }
    }
    // The position is returned even when nothing was drawn, so the caller still moves on.
    if (indices_.empty()) return k;
    glBindVertexArray(casterVao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices_.size() * sizeof(uint32_t)), indices_.data(),
                 GL_STREAM_DRAW);
    programs.shadowCity().use();
    glDrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += int(indices_.size() / 3);
    return k;
}

// Counts whole batches by the same test drawCasters uses, so it matches what that charges to its
// budget over all batches, not the instances that are really drawn.
size_t StaticGeometryPass::casterCount(const Frustum& light) const {
    size_t n = 0;
    for (const Batch& b : batches_)
        if (b.casters > 0 && light.intersectsBox(b.min, b.max)) n += size_t(b.casters);
    return n;
}

}  // namespace nr::render
