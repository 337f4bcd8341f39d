/*
 * Turns moving renderers into instance records every frame, sorts them by how they are drawn, and
 * draws the opaque ones from one streamed vertex buffer. gather() must run first: it fills the
 * groups, their byte offsets and the buffer, which drawOpaque() and drawCasters() then only read.
 * The buffer holds patterned groups, then plain groups, then the records with effect targets, so a
 * group's index tells which program it needs. Transparent records are not uploaded here, only kept
 * for transparent().
 */
#include "platform/render/MovingPass.h"

#include "platform/look/MeshRenderer.h"
#include "platform/render/InstanceBuilder.h"
#include "platform/render/PatternTextures.h"
#include "platform/render/PrimitiveBuffers.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/SceneCache.h"
#include "platform/render/WorldPrograms.h"

#include <algorithm>

namespace nr::render {

namespace {

const char* const kActive[4] = {"_Activate_Target", "_Activate_Target_2", "_Activate_Target_3",
                                "_Activate_Target_4"};
const char* const kTarget[4] = {"_target", "_target2", "_target3", "_target4"};

// One activation value above zero is enough. Only opaque Standard records with a material qualify,
// which lets drawOpaque() dereference the material without a test.
bool targeted(const InstanceRecord& r) {
    if (r.transparent || !r.material || r.kind != ShaderKind::Standard) return false;
    for (const char* a : kActive)
        if (r.material->getFloat(a) > 0) return true;
    return false;
}

}  // namespace

void MovingPass::release() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    vbo_ = 0;
    vboBytes_ = 0;
}

void MovingPass::gather(SceneCache& active, SceneCache& persistent, Vec3 eye, float reach,
                        PatternTextures& patterns) {
    records_.clear();
    for (SceneCache* cache : {&active, &persistent}) {
        for (RendererEntry& e : cache->dynamics) {
            if (e.renderer->destroyed() || !e.renderer->drawn()) continue;
            InstanceBuilder::append(*e.renderer, cache->modelOf(e), records_);
        }
        // Statics of the persistent scene move with it between scenes: drawn as moving objects.
        if (cache == &persistent)
            for (RendererEntry& e : cache->statics)
                if (!e.renderer->destroyed() && e.renderer->drawn())
                    InstanceBuilder::append(*e.renderer, cache->modelOf(e), records_);
    }
    // Beyond the fog nothing shows; keep the rest, opaque grouped, transparent one by one.
    transparent_.clear();
    targeted_.clear();
    size_t keep = 0;
    for (InstanceRecord& r : records_) {
        // The distance is to the record's box, not its middle, so a large object stays as long as
        // some part of its box is within reach.
        if (boxDistance(eye, r.min, r.max) > reach) continue;
        if (r.transparent)
            transparent_.push_back(r);
        else if (targeted(r))
            targeted_.push_back(r);
        else
            records_[keep++] = r;
    }
    // The kept records were moved to the front in their old order. The write position never passes
    // the one being read, so no unread record was overwritten.
    records_.resize(keep);
    patterns.ensureFor(records_);
    patterns.ensureFor(transparent_);
    patterns.ensureFor(targeted_);
    // Plain-coloured ones (most of a vehicle) apart: their program reads no pattern texture.
    plainRecords_.clear();
    // The test copies a plain record out before it is removed, and erase_if asks once per record,
    // so each ends up in exactly one of the two lists.
    std::erase_if(records_, [&](const InstanceRecord& r) {
        const bool plain = r.kind == ShaderKind::Standard && r.data.params[0] == 0;
        if (plain) plainRecords_.push_back(r);
        return plain;
    });
    InstanceBatcher::groupByKind(records_, groups_);
    InstanceBatcher::groupByKind(plainRecords_, plainGroups_);
    // Counted before the plain groups are appended: with 3 patterned and 2 plain groups, indices 0
    // to 2 are patterned and 3 and 4 plain.
    patternedGroups_ = groups_.size();
    groups_.insert(groups_.end(), plainGroups_.begin(), plainGroups_.end());
    upload_.clear();
    offsets_.assign(groups_.size(), 0);
    for (size_t g = 0; g < groups_.size(); ++g) {
        // Offsets are in bytes. Groups of 4, 0 and 3 instances start at 0, 4 and 4 times the
        // instance size; the empty one shares its offset with the next and is skipped when
        // drawing.
        offsets_[g] = upload_.size() * sizeof(InstanceData);
        upload_.insert(upload_.end(), groups_[g].instances.begin(), groups_[g].instances.end());
    }
    // The targeted records follow in the order of targeted_, so record i lies i instance sizes
    // past this offset.
    targetedOffset_ = upload_.size() * sizeof(InstanceData);
    for (const InstanceRecord& r : targeted_) upload_.push_back(r.data);
    if (!vbo_) glGenBuffers(1, &vbo_);
    const size_t bytes = std::max<size_t>(upload_.size(), 1) * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Orphaned each frame so the driver never waits on the last frame's copy.
    vboBytes_ = std::max(bytes, vboBytes_);
    // The size never shrinks below the largest frame so far, and is at least one instance so that
    // an empty frame still has storage. Only the used front part is filled below.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboBytes_), nullptr, GL_STREAM_DRAW);
    if (!upload_.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(upload_.size() * sizeof(InstanceData)),
                        upload_.data());
}

void MovingPass::drawOpaque(PrimitiveBuffers& meshes, WorldPrograms& programs, RenderStats& stats) {
    int current = -1;
    for (size_t g = 0; g < groups_.size(); ++g) {
        const InstanceBatch& b = groups_[g];
        if (b.instances.empty() || b.transparent) continue;
        const bool plain = g >= patternedGroups_;
        const int k = plain ? 2 : int(b.kind);
        // The program is changed only when the key changes. Plain groups hold nothing but Standard
        // records, so the single key 2 serves them all.
        if (k != current) {
            (plain ? programs.movingPlain(false) : programs.moving(b.kind, false)).use();
            current = k;
        }
        meshes.bindInstances(vbo_, offsets_[g]);
        meshes.drawInstanced(b.primitive, GLsizei(b.instances.size()), stats);
    }
    // Objects with effect targets, one by one with their targets.
    if (targeted_.empty()) return;
    programs.targets().use();
    for (size_t i = 0; i < targeted_.size(); ++i) {
        const Material& m = *targeted_[i].material;
        // Four vectors, position in xyz and radius in w; slots that are not active stay zero. With
        // only the second active at (3, 0, 5) and a radius of 2.5, values 4 to 7 are 3, 0, 5, 2.5.
        float t[16] = {};
        for (int k = 0; k < 4; ++k) {
            if (m.getFloat(kActive[k]) <= 0) continue;
            Vec4 p = m.getVector(kTarget[k]);
            t[k * 4] = p.x, t[k * 4 + 1] = p.y, t[k * 4 + 2] = p.z,
                  t[k * 4 + 3] = m.getFloat("_Radius", 2.5f);
        }
        Color g = m.colors.count("_GlowColor") ? m.getColor("_GlowColor") : Color{0.3f, 0.9f, 1.0f, 1};
        glUniform4fv(programs.targetsLoc(), 4, t);
        // Doubled, so the glow can exceed 1: the fallback colour goes out as 0.6, 1.8, 2.0.
        glUniform4f(programs.targetGlowLoc(), g.r * 2, g.g * 2, g.b * 2, 1);
        meshes.bindInstances(vbo_, targetedOffset_ + i * sizeof(InstanceData));
        meshes.drawInstanced(targeted_[i].primitive, 1, stats);
    }
}

// Sets no program itself and reuses the buffer and offsets of gather(). The choice is made per
// group: one with a nonzero caster count is drawn with all its instances.
void MovingPass::drawCasters(PrimitiveBuffers& meshes, RenderStats& stats) {
    for (size_t g = 0; g < groups_.size(); ++g) {
        const InstanceBatch& b = groups_[g];
        if (b.instances.empty() || b.transparent || b.casters == 0) continue;
        meshes.bindInstances(vbo_, offsets_[g]);
        meshes.drawInstanced(b.primitive, GLsizei(b.instances.size()), stats);
    }
}

}  // namespace nr::render
