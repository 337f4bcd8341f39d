/*
 * Draws what is blended over the scene: glow instances, halos and particles. Static glows are
 * batched and uploaded once by setStatic, while moving glows and billboards are uploaded again on
 * every draw. gatherEffects turns the running particle effects into quads that drawBillboards
 * later sends, so it must run first for the view's eye. Everything is sorted far to near within
 * its own group, and the draws leave blending on and depth writes off, so whoever draws next has
 * to set these states for itself. init must succeed before anything is uploaded or drawn.
 */
#include "platform/render/TransparentPass.h"

#include "platform/look/ParticleEffect.h"
#include "platform/render/PrimitiveBuffers.h"
#include "platform/render/SceneCache.h"
#include "platform/render/Shaders.h"
#include "platform/render/WorldPrograms.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>

namespace nr::render {

bool TransparentPass::init(std::string& error) {
    // Building the program comes first, so a failure returns before any GL object of this pass has
    // been generated.
    if (!billboardProgram_.build("billboard", withFrameBlock(shaders::kBillboardVertex),
                                 withFrameBlock(shaders::kBillboardFragment), "", error))
        return false;
    billboardProgram_.bindBlock("Frame", 0);
    glGenVertexArrays(1, &billboardVao_);
    glBindVertexArray(billboardVao_);
    glGenBuffers(1, &billboardVbo_);
    glGenBuffers(1, &billboardEbo_);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    // The element buffer binding is stored in the vertex array, so billboards() only has to bind
    // the array to reach its indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardEbo_);
    const GLsizei bs = sizeof(BillboardVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // Three floats follow the position: the corner offset in x and y, then the additive flag. The
    // colour starts at byte 24, and gatherEffects fills its vertices in this same order.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(24));
    glBindVertexArray(0);
    glGenBuffers(1, &staticVbo_);
    glGenBuffers(1, &movingVbo_);
    return true;
}

void TransparentPass::release() {
    billboardProgram_.release();
    if (billboardVao_) glDeleteVertexArrays(1, &billboardVao_);
    GLuint buffers[] = {billboardVbo_, billboardEbo_, staticVbo_, movingVbo_};
    glDeleteBuffers(4, buffers);
    billboardVao_ = billboardVbo_ = billboardEbo_ = staticVbo_ = movingVbo_ = 0;
    // The capacities go to zero with the buffers; otherwise, after a new init, billboards() would
    // take the empty index buffer for one already filled.
    billboardQuads_ = billboardBytes_ = movingBytes_ = 0;
    static_.clear();
}

void TransparentPass::setStatic(const std::vector<InstanceRecord>& records) {
    // Plain ones apart, so each batch is drawn with one program.
    std::vector<InstanceRecord> plain, patterned;
    // drawGlows picks a batch's program from its first instance alone, so instances with and
    // without a pattern must not share a batch.
    for (const InstanceRecord& r : records)
        (r.kind == ShaderKind::Standard && r.data.params[0] == 0 ? plain : patterned).push_back(r);
    static_ = InstanceBatcher::group(plain);
    for (InstanceBatch& b : InstanceBatcher::group(patterned)) static_.push_back(std::move(b));
    staticOffsets_.clear();
    upload_.clear();
    for (const InstanceBatch& b : static_) {
        // Byte offset of this batch in the shared buffer, under the same index as in static_.
        // After batches of 3 and 5 instances the next one starts at 8 * sizeof(InstanceData).
        staticOffsets_.push_back(upload_.size() * sizeof(InstanceData));
        upload_.insert(upload_.end(), b.instances.begin(), b.instances.end());
    }
    glBindBuffer(GL_ARRAY_BUFFER, staticVbo_);
    // With no instances the buffer still gets room for one, left unfilled, so its size is never
    // zero.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(upload_.size(), 1) * sizeof(InstanceData)),
                 upload_.empty() ? nullptr : upload_.data(), GL_STATIC_DRAW);
}

void TransparentPass::gatherEffects(const SceneCache& active, const SceneCache& persistent, Vec3 eye) {
    effects_.clear();
    effectOrder_.clear();
    // The order is by effect, measured from its object's position; particles within one effect
    // keep their own order.
    for (const SceneCache* cache : {&active, &persistent})
        for (const ParticleEffect* p : cache->particles)
            if (!p->destroyed() && p->running() && p->particleCount() > 0)
                effectOrder_.push_back({distance(p->object()->position(), eye), p});
    // Back to front, so blended smoke over fire reads right.
    std::sort(effectOrder_.begin(), effectOrder_.end(), [](auto& a, auto& b) { return a.first > b.first; });
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& [d, p] : effectOrder_) {
        for (const ParticleEffect::Particle& q : p->particles()) {
            const Color c = p->colorOf(q);
            // Half the size, because the corners run from -1 to 1: a particle of size 2 reaches 1
            // to each side of its centre.
            const float s = p->sizeOf(q) * 0.5f;
            if (c.a <= 0.002f || s <= 0) continue;
            const float add = luma(c) > 0.3f ? 1.0f : 0.0f;  // sparks and flames add light, smoke covers
            for (const auto& cn : corners)
                effects_.push_back({q.position.x, q.position.y, q.position.z, cn[0] * s, cn[1] * s, add, c.r,
                                    c.g, c.b, c.a});
        }
    }
}

void TransparentPass::drawGlows(const View& v, const std::vector<InstanceRecord>& moving,
                                PrimitiveBuffers& meshes, WorldPrograms& programs, RenderStats& stats) {
    glEnable(GL_BLEND);
    // The source colour is added whole and its alpha only dims what lies behind, so one blend
    // state serves both: alpha 0 purely adds, alpha 1 replaces.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    order_.clear();
    for (size_t i = 0; i < static_.size(); ++i) {
        const InstanceBatch& b = static_[i];
        const float d = boxDistance(v.pos, b.min, b.max);
        // Distances and frustum are tested per batch, so a batch that is partly in view is drawn
        // whole.
        if (d > v.farDist || !v.frustum.intersectsBox(b.min, b.max)) continue;
        order_.push_back({d, i});
    }
    std::sort(order_.begin(), order_.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [d, i] : order_) {
        const InstanceBatch& b = static_[i];
        programs.movingFor(b.instances.front(), b.kind, true).use();
        meshes.bindInstances(staticVbo_, staticOffsets_[i]);
        meshes.drawInstanced(b.primitive, GLsizei(b.instances.size()), stats);
    }
    if (!v.map && !moving.empty()) {
        upload_.clear();
        order_.clear();
        for (size_t i = 0; i < moving.size(); ++i) {
            const InstanceRecord& r = moving[i];
            // Every record is uploaded, even one out of view, so that index i in `moving` is also
            // its place in the buffer for the bindInstances call below.
            upload_.push_back(r.data);
            if (v.frustum.intersectsBox(r.min, r.max))
                order_.push_back({distance(v.pos, (r.min + r.max) * 0.5f), i});
        }
        const size_t bytes = upload_.size() * sizeof(InstanceData);
        glBindBuffer(GL_ARRAY_BUFFER, movingVbo_);
        // The size only grows. Respecifying the storage with null before filling it lets the
        // driver hand out fresh memory instead of waiting for draws that still read the old one.
        movingBytes_ = std::max(bytes, movingBytes_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(movingBytes_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), upload_.data());
        std::sort(order_.begin(), order_.end(), [](auto& a, auto& b) { return a.first > b.first; });
        for (auto& [d, i] : order_) {
            const InstanceRecord& r = moving[i];
            programs.movingFor(r.data, r.kind, true).use();
            // From outside, the far side of a glow adds little and costs as much again: only from inside
            // (standing in a zone) are both sides drawn.
            const float m = 0.5f;
            // The margin widens the box on all sides: one from 0 to 4 in x counts the eye as
            // inside between -0.5 and 4.5, so the far side is already drawn before the eye crosses
            // the surface.
            const bool inside = v.pos.x > r.min.x - m && v.pos.x < r.max.x + m && v.pos.y > r.min.y - m &&
                                v.pos.y < r.max.y + m && v.pos.z > r.min.z - m && v.pos.z < r.max.z + m;
            if (inside)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            meshes.bindInstances(movingVbo_, i * sizeof(InstanceData));
            meshes.drawInstanced(r.primitive, 1, stats);
        }
    }
    glEnable(GL_CULL_FACE);
}

void TransparentPass::drawBillboards(const std::vector<BillboardVertex>& halos, RenderStats& stats) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    // Both calls refill the same vertex buffer, halos first, so particles blend over halos
    // whatever their distances.
    billboards(halos, stats);
    billboards(effects_, stats);
    glEnable(GL_CULL_FACE);
}

void TransparentPass::billboards(const std::vector<BillboardVertex>& verts, RenderStats& stats) {
    if (verts.empty()) return;
    // Four vertices in a row make one quad, in order around its edge.
    const size_t quads = verts.size() / 4;
    glBindVertexArray(billboardVao_);
    if (quads > billboardQuads_) {
        // At least doubling keeps rebuilds rare: with room for 10 quads, 12 give 20 and 25 give
        // 25. The indices depend only on the quad number, so they stay valid for any smaller
        // count.
        billboardQuads_ = std::max(quads, billboardQuads_ * 2);
        std::vector<uint32_t> idx;
        idx.reserve(billboardQuads_ * 6);
        // Two triangles share the diagonal from corner 0 to corner 2; quad 1 gives 4, 5, 6 and 4,
        // 6, 7.
        for (uint32_t q = 0; q < billboardQuads_; ++q)
            idx.insert(idx.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
    }
    const size_t bytes = verts.size() * sizeof(BillboardVertex);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo_);
    billboardBytes_ = std::max(bytes, billboardBytes_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(billboardBytes_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts.data());
    billboardProgram_.use();
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++stats.drawCalls;
    stats.triangles += int(quads * 2);
}

}  // namespace nr::render
