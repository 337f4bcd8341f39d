// The renderer's CPU side, without a GPU: meshes, instance grouping, the light map, textures, fonts,
// pictures and the 2D overlay layout.

#include "EngineFixture.h"
#include "TempDir.h"

#include "platform/content/PictureRecipe.h"
#include "platform/kits/MiniMap.h"
#include "platform/look/Camera.h"
#include "platform/look/Light.h"
#include "platform/look/MeshRenderer.h"
#include "platform/render/Batch2D.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Frustum.h"
#include "platform/render/InstanceBatcher.h"
#include "platform/render/InstanceBuilder.h"
#include "platform/render/LightPoolMap.h"
#include "platform/render/LightingPass.h"
#include "platform/render/OcclusionBuffer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/ProceduralTexture.h"
#include "platform/render/RenderMath.h"
#include "platform/render/SceneCache.h"
#include "platform/render/ShareChooser.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/UiPainter.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace nr::test {
namespace {

using namespace nr::render;

// --- meshes and matrices --------------------------------------------------------------------------

Vec3 pos(const MeshVertex& v) {
    return {v.px, v.py, v.pz};
}

TEST(RenderMesh, EveryPrimitiveIsClosedOverItsBoundsAndWoundCounterClockwiseAsSeen) {
    for (int p = 0; p < PrimitiveMesh::kCount; ++p) {
        SCOPED_TRACE(kPrimitiveNames[p]);
        MeshData m = PrimitiveMesh::build(Primitive(p));
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        Vec3 h = PrimitiveMesh::halfExtents(Primitive(p));
        Vec3 mx{};
        for (const MeshVertex& v : m.vertices) {
            EXPECT_NEAR(Vec3(v.nx, v.ny, v.nz).length(), 1, 1e-4);
            // Absolute values are gathered, so the mesh must reach the half extent on at least one
            // side of an axis and pass it on neither.
            mx = {std::max(mx.x, std::fabs(v.px)), std::max(mx.y, std::fabs(v.py)),
                  std::max(mx.z, std::fabs(v.pz))};
        }
        EXPECT_NEAR(mx.x, h.x, 1e-4);
        EXPECT_NEAR(mx.y, h.y, 1e-4);
        EXPECT_NEAR(mx.z, h.z, 1e-4);
        // The world is left-handed: a triangle that a viewer outside sees counter-clockwise has its
        // right-handed cross product pointing inwards, against the surface normal.
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            ASSERT_LT(m.indices[i + 2], m.vertices.size());
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &c = m.vertices[m.indices[i + 2]];
            // For a top face with normal +y, the accepted order (0,0,0), (1,0,0), (0,0,1) gives
            // the cross product (0,-1,0), so the dot product with the normal is negative.
            Vec3 n = cross(pos(b) - pos(a), pos(c) - pos(a));
            if (n.length() < 1e-6f) continue;  // the poles of spheres
            // The sum of the three corner normals stands in for the face's own on curved shapes.
            // Its length does not matter, since the check reads the sign.
            Vec3 vn = Vec3{a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
            EXPECT_LT(dot(n, vn), 0) << "triangle " << i / 3;
        }
    }
}

TEST(RenderMath, TheViewKeepsRightOnTheRightAndLooksDownMinusZ) {
    // A camera at the origin turned to look along +x: its right is -z.
    Quat look = Quat::euler(0, 90, 0);
    Mat4 v = viewMatrix({0, 0, 0}, look);
    Vec3 ahead = v.transformPoint({10, 0, 0});
    EXPECT_NEAR(ahead.z, -10, 1e-4);
    Vec3 right = v.transformPoint(look * Vec3::right());
    EXPECT_NEAR(right.x, 1, 1e-4);
    Mat4 p = Mat4::perspective(60, 16.0f / 9, 0.3f, 100);
    Mat4 vp = p * v;
    // The inverse times the matrix must be the identity. Entries 0, 5, 10 and 15 are the diagonal,
    // hence the test of i % 5 below.
    Mat4 round = inverse(vp) * vp;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(round.m[i], i % 5 == 0 ? 1 : 0, 1e-3);
    Frustum f = Frustum::fromMatrix(vp);
    EXPECT_TRUE(f.intersectsBox({9, -1, -1}, {11, 1, 1}));
    EXPECT_FALSE(f.intersectsBox({-11, -1, -1}, {-9, 1, 1}));  // behind
    EXPECT_FALSE(f.intersectsSphere({200, 0, 0}, 5));          // past the far plane
}

// --- instances ------------------------------------------------------------------------------------

InstanceRecord at(Vec3 centre, Vec3 size = {1, 1, 1}, const Material& m = Material{},
                  Primitive p = Primitive::Box) {
    // Nothing is rotated, so the fourth value of a row is the centre's coordinate on that axis;
    // the batch test reads row0[3] as x.
    return InstanceBuilder::make(p, Mat4::trs(centre, Quat::identity(), size), m, 7, true, true);
}

TEST(RenderInstances, BatchesSplitByChunkKindSizeAndGroundAndGrowChunksToFitTheLimit) {
    Material windows;
    windows.texture = "windows";
    std::vector<InstanceRecord> r = {
        at({10, 5, 10}, {20, 10, 20}),
        at({20, 5, 20}, {20, 10, 20}),           // one chunk, one batch
        at({200, 5, 10}, {20, 10, 20}),          // another chunk
        at({10, 5, 30}, {20, 10, 20}, windows),  // a facade
        at({12, 1, 12}),                         // a small prop
        at({10, -4, 10}, {60, 8, 60}),           // the ground slab
    };
    float chunk = 0;
    auto batches = InstanceBatcher::group(r, 64, 100, &chunk);
    EXPECT_EQ(chunk, 64);
    // The five are the two near buildings together, the one at x = 200, the facade, the prop and
    // the slab.
    ASSERT_EQ(batches.size(), 5u);
    size_t total = 0, flat = 0, small = 0, windowsKind = 0;
    for (const InstanceBatch& b : batches) {
        total += b.instances.size();
        flat += b.flat;
        small += b.small;
        windowsKind += b.kind == ShaderKind::Windows;
        for (const InstanceData& d : b.instances) {
            EXPECT_LE(b.min.x, d.row0[3]);
            EXPECT_GE(b.max.x, d.row0[3]);
        }
    }
    EXPECT_EQ(total, r.size());
    EXPECT_EQ(flat, 1u);
    EXPECT_EQ(small, 1u);
    EXPECT_EQ(windowsKind, 1u);
    // Too many batches for the limit: chunks double until they fit.
    batches = InstanceBatcher::group(r, 64, 4, &chunk);
    EXPECT_LE(batches.size(), 4u);
    EXPECT_GT(chunk, 64);
}

TEST(RenderInstances, MovingObjectsFillFixedSlotsByPrimitiveKindAndBlend) {
    Material glow;
    glow.transparent = true;
    std::vector<InstanceRecord> r = {at({0, 0, 0}), at({5, 0, 0}),
                                     at({0, 0, 0}, {1, 1, 1}, glow, Primitive::Cylinder)};
    std::vector<InstanceBatch> slots;
    // The slots are passed in and reused from frame to frame. Their number does not depend on the
    // input: two are filled here and the rest stay empty.
    InstanceBatcher::groupByKind(r, slots);
    ASSERT_EQ(slots.size(), 24u);
    size_t used = 0;
    for (const InstanceBatch& b : slots) {
        if (b.instances.empty()) continue;
        ++used;
        if (b.transparent)
            EXPECT_EQ(b.primitive, Primitive::Cylinder);
        else
            EXPECT_EQ(b.instances.size(), 2u);
    }
    EXPECT_EQ(used, 2u);
    InstanceBatcher::groupByKind({}, slots);  // the next frame starts empty
    for (const InstanceBatch& b : slots) EXPECT_TRUE(b.instances.empty());
}

TEST(RenderInstances, MaterialsBecomeShaderParameters) {
    Material facade;
    facade.texture = "windows";
    facade.setFloat("_Seed", 42);
    facade.setFloat("_LitShare", 0.3f);
    facade.setVector("_Tiling", {5, 12, 3, 0});
    InstanceRecord f = at({0, 0, 0}, {1, 1, 1}, facade);
    EXPECT_EQ(f.kind, ShaderKind::Windows);
    // Tiling fills the first two parameters, the seed the fourth, and the lit share opens the
    // second group.
    EXPECT_FLOAT_EQ(f.data.params[0], 5);
    EXPECT_FLOAT_EQ(f.data.params[1], 12);
    EXPECT_FLOAT_EQ(f.data.params[3], 42);
    EXPECT_FLOAT_EQ(f.data.params2[0], 0.3f);

    Material lane;
    lane.texture = "lane";
    lane.setFloat("_DashLength", 2);
    lane.setFloat("_GapLength", 4);
    InstanceRecord l = at({0, 0, 0}, {1, 1, 1}, lane);
    EXPECT_EQ(int(l.data.params[1]), int(TextureMapping::Lane));
    // The place that holds a facade's lit share holds the dash length here, so params2 has to be
    // read together with the kind of surface.
    EXPECT_FLOAT_EQ(l.data.params2[0], 2);
    EXPECT_FLOAT_EQ(l.data.params2[1], 4);

    Material unknown;
    unknown.texture = "no-such-pattern";
    EXPECT_EQ(at({0, 0, 0}, {1, 1, 1}, unknown).data.params[0], 0);  // plain

    // Strong emission is eased below white keeping its hue, not clipped.
    Material beacon;
    beacon.emissionColor = {1, 0.125f, 0.125f, 1};
    beacon.emissionIntensity = 4;
    // Colour times intensity is 4, 0.5, 0.5. Clipping would give 1, 0.5, 0.5 and a ratio of one
    // half, turning red to pink; easing the channels alike keeps the ratio at 0.125.
    InstanceRecord b = at({0, 0, 0}, {1, 1, 1}, beacon);
    EXPECT_LE(b.data.emission[0], 1.0f);
    EXPECT_GT(b.data.emission[0], 0.9f);
    EXPECT_NEAR(b.data.emission[1] / b.data.emission[0], 0.125f, 1e-4);

    // A glowing transparent cylinder is a zone: it pulses and fades to the top, and casts no shadow.
    Material zone;
    zone.transparent = true;
    zone.emissionColor = {0.2f, 1, 0.4f, 1};
    // The flags travel as a float in the last parameter, so they are turned back into an int
    // before the bits are tested.
    int flags = int(at({0, 0, 0}, {1, 1, 1}, zone, Primitive::Cylinder).data.params2[3]);
    EXPECT_TRUE(flags & kPulse);
    EXPECT_TRUE(flags & kColumn);
    EXPECT_TRUE(flags & kNoCast);
}

class RenderScene : public EngineTest {
  protected:
    // Replaces the active scene, so pointers into the one before it must not be kept over this
    // call.
    void load(const std::string& text) {
        SceneLoad l = SceneFile::loadString(*engine, text, "render.json");
        ASSERT_TRUE(l) << l.error;
        engine->replaceActiveScene(std::move(l.scene));
    }
};

TEST_F(RenderScene, ModelPartsTakeTheirRenderersMaterialSlotsAndTheCacheSeesWhatChanges) {
    load(R"({"objects": [
        {"name": "Stretcher", "static": true, "position": [10, 0, 0], "components": [{"type": "MeshRenderer",
         "fields": {"mesh": "stretcher", "materials": [{"color": "#FF0000"}]}}]},
        {"name": "Car", "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]}]})");
    SceneCache cache;
    // sync tells whether it gathered the renderers anew: true the first time and after one was
    // added, false when nothing has changed since.
    EXPECT_TRUE(cache.sync(scene(), 1));
    ASSERT_EQ(cache.statics.size(), 1u);
    ASSERT_EQ(cache.dynamics.size(), 1u);
    EXPECT_TRUE(cache.staticSetChanged());
    // Asking clears the answer, so a change is reported once.
    EXPECT_FALSE(cache.staticSetChanged());

    const Model* model = cache.modelOf(cache.statics[0]);
    ASSERT_NE(model, nullptr);
    std::vector<InstanceRecord> out;
    // The renderer's material list replaces the model's by slot. With one material given, the part
    // in slot 0 turns red and the pillow keeps the model's colour.
    InstanceBuilder::append(*cache.statics[0].renderer, model, out);
    ASSERT_EQ(out.size(), model->parts.size());
    EXPECT_FLOAT_EQ(out[0].data.color[0], 1);  // the bed takes slot 0: red
    EXPECT_FLOAT_EQ(out[0].data.color[1], 0);
    EXPECT_NEAR(out[1].data.color[0], 0xDD / 255.0f, 1e-3);  // the pillow keeps its own
    EXPECT_NEAR(out[0].data.row0[3], 10, 1e-4);              // placed with its object

    // Switching a static object off changes what is drawn without adding or freeing a renderer,
    // and it is noticed without another sync.
    scene().find("Stretcher")->setActive(false);
    EXPECT_TRUE(cache.staticSetChanged());
    scene().createObject("Late")->addComponent<MeshRenderer>();
    EXPECT_TRUE(cache.sync(scene(), 2));
    EXPECT_EQ(cache.dynamics.size(), 2u);
    EXPECT_FALSE(cache.sync(scene(), 3));

    // One renderer freed and another made: as many objects as before, yet the cache looks again and
    // never follows the freed one.
    Component::destroy(scene().find("Car"));
    // This frame destroys the car and the next one frees it. The new renderer is made in between,
    // so a cache comparing counts alone would see no change.
    frames(1);
    scene().createObject("Later")->addComponent<MeshRenderer>();
    frames(1);
    EXPECT_TRUE(cache.sync(scene(), 4));
    ASSERT_EQ(cache.dynamics.size(), 2u);
    for (const RendererEntry& e : cache.dynamics) EXPECT_NE(e.renderer->object()->name(), "Car");
}

// --- occlusion -------------------------------------------------------------------------------------

// A box instance's rows: its size along the world axes, centred at `c`.
std::array<float, 12> boxRows(Vec3 c, Vec3 size) {
    // Three rows of four, the size on the diagonal and the centre in the last column, as in an
    // unrotated instance.
    return {size.x, 0, 0, c.x, 0, size.y, 0, c.y, 0, 0, size.z, c.z};
}

bool seen(const OcclusionBuffer& o, Vec3 c, Vec3 size) {
    return o.visible(c - size * 0.5f, c + size * 0.5f);
}

TEST(RenderOcclusion, WhatTheNearestBlocksHideIsLeftOutAndNothingElse) {
    // The eye at the street's height looking north (+z), a wall 20 m ahead, a long wall along the right
    // from behind the eye (its near corners behind the near plane) to 30 m ahead.
    const Vec3 eye{0, 1.7f, 0};
    const Mat4 viewProj = Mat4::perspective(60, 16.0f / 9.0f, 0.3f, 500) * viewMatrix(eye, Quat::identity());
    OcclusionBuffer o;
    // begin sets the view and the size and comes before the boxes. The 160 by 90 picture has the
    // same 16 to 9 shape as the projection.
    o.begin(viewProj, eye, 160, 90);
    // The wall covers x from -10 to 10 and z from 19.5 to 20.5; the side block covers x from -3.5
    // to -2.5 and z from -10 to 30, crossing the plane of the eye.
    const auto wall = boxRows({0, 5, 20}, {20, 10, 1}), side = boxRows({-3, 5, 10}, {1, 10, 40});
    o.addBox(wall.data());
    o.addBox(side.data());
    const Vec3 crate{2, 2, 2};
    EXPECT_FALSE(seen(o, {0, 1, 40}, crate)) << "behind the wall";
    // The crate's near side is at 20.6, a tenth of a metre behind the wall's back.
    EXPECT_FALSE(seen(o, {1, 4, 21.6f}, crate)) << "just behind it";
    EXPECT_TRUE(seen(o, {0, 1, 10}, crate)) << "in front of it";
    // The wall's end, 10 m across at 19.5 m, hides up to 20 m across at 39 m. This crate reaches
    // 17 m, the next one starts at 29.
    EXPECT_FALSE(seen(o, {16, 1, 40}, crate)) << "farther out, still behind it as seen from the eye";
    EXPECT_TRUE(seen(o, {30, 1, 40}, crate)) << "past its end";
    EXPECT_TRUE(seen(o, {0, 20, 40}, {2, 20, 2})) << "rising over its top";
    EXPECT_TRUE(seen(o, {0, 1, 40}, {40, 2, 2})) << "wider than it";
    // The line of sight to (-12, 15) passes x = -2.5 near z = 3, where the side block stands.
    EXPECT_FALSE(seen(o, {-12, 1, 15}, crate)) << "behind the side wall, though that reaches behind the eye";
    // A box that reaches the near plane has no full outline on the screen, so it counts as visible
    // rather than being judged by a partial one.
    EXPECT_TRUE(seen(o, {0, 1, -0.1f}, {6, 6, 1})) << "reaching the near plane";
    OcclusionBuffer none;
    none.begin(viewProj, eye, 160, 90);
    EXPECT_TRUE(seen(none, {0, 1, 40}, crate)) << "with nothing drawn";
}

// --- the automatic share ----------------------------------------------------------------------------

TEST(RenderShare, FromFullSizeOneLongStepDownAndBackWhenDrawingSmallerIsSlower) {
    ShareChooser c;
    int frames = 0;
    while (c.share() == 1 && frames < 100) c.frame(20), ++frames;
    // The first step waits for exactly kSettleFrames slow frames; the limit of 100 in the loop
    // keeps a chooser that does not move from hanging the test.
    EXPECT_EQ(c.share(), 0.85f);
    EXPECT_EQ(frames, ShareChooser::kSettleFrames);
    // Slower than at full size: back to full size, and kept there while frames stay slow.
    for (int i = 0; i < ShareChooser::kJudgeFrames; ++i) c.frame(21);
    EXPECT_EQ(c.share(), 1.0f);
    // One frame short of the hold, the share must still be full. The next loop ends the hold and
    // brings enough slow frames for another try.
    for (int i = 0; i < ShareChooser::kHoldFrames - 1; ++i) c.frame(20);
    EXPECT_EQ(c.share(), 1.0f);
    for (int i = 0; i < ShareChooser::kSettleFrames; ++i) c.frame(20);
    EXPECT_EQ(c.share(), 0.85f) << "tried again after a while";
    // No slower, but no faster either: a blurrier picture for nothing, so back to full size.
    for (int i = 0; i < ShareChooser::kJudgeFrames; ++i) c.frame(20);
    EXPECT_EQ(c.share(), 1.0f);
}

TEST(RenderShare, EveryStepDownHasToPayAndOneThatDoesNotGoesBackOneStep) {
    ShareChooser c;
    for (int i = 0; i < ShareChooser::kSettleFrames; ++i) c.frame(30);
    ASSERT_EQ(c.share(), 0.85f);
    for (int i = 0; i < ShareChooser::kJudgeFrames; ++i) c.frame(25);
    ASSERT_EQ(c.share(), 0.85f) << "faster: kept";
    // The loop stops as soon as the share moves, so the frames counted for judging afterwards
    // start right at the new step.
    for (int i = 0; i < ShareChooser::kSettleFrames && c.share() == 0.85f; ++i) c.frame(25);
    ASSERT_EQ(c.share(), 0.8f) << "still too slow: down again";
    // The comparison is with the share just above, not with full size: 25 ms equals the time at
    // 0.85, although it still beats the first 30.
    for (int i = 0; i < ShareChooser::kJudgeFrames; ++i) c.frame(25);
    EXPECT_EQ(c.share(), 0.85f) << "that step saved nothing: back to the share above, not to full size";
    for (int i = 0; i < ShareChooser::kHoldFrames - 1; ++i) c.frame(25);
    EXPECT_EQ(c.share(), 0.85f) << "and held there a while";
}

TEST(RenderShare, DownWhileFramesAreSlowUpWhenThereIsRoomAndSlowFramesAloneMoveNothing) {
    ShareChooser c;
    // A renderer bound by its pixels: each step down saves time, never enough.
    for (int i = 0; i < 400; ++i) c.frame(6 + 24 * c.share() * c.share());
    EXPECT_EQ(c.share(), 0.75f) << "down to three quarters and no further";
    float last = c.share();
    // With frames of 8 ms there is room, and the share may rise or wait but not dip on the way.
    for (int i = 0; i < 400 && c.share() < 1; ++i) {
        c.frame(8);
        EXPECT_GE(c.share(), last);
        last = c.share();
    }
    EXPECT_EQ(c.share(), 1.0f) << "back up step by step";
    // One frame of 60 ms among nine of 14 lifts the mean to 18.6, so this holds while the chooser
    // is not swayed by single slow frames.
    for (int i = 0; i < 300; ++i) c.frame(i % 10 == 0 ? 60 : 14);  // a slow frame now and then
    EXPECT_EQ(c.share(), 1.0f);
}

// --- the mini-map's request -------------------------------------------------------------------------

TEST_F(RenderScene, TheMiniMapAsksForAWindowRoundItsTargetTurnedWithItAndTheCacheFindsIt) {
    SceneObject* car = scene().createObject("Car");
    car->setPosition({10, 0, -30});
    car->setEulerAngles({0, 90, 0});
    SceneObject* cam = scene().createObject("Map Camera");
    auto* map = cam->addComponent<MiniMap>();
    map->target = car;
    map->range = 0.2f;
    // A negative y counts from the bottom of the 1080 high GUI screen, so -300 becomes 780.
    map->screenPosition = {24, -300};
    map->screenSize = 260;
    MiniMapRequest r = map->miniMapRequest();
    EXPECT_NEAR(distance(r.centre, {10, 0, -30}), 0, 1e-4f);
    EXPECT_EQ(r.yaw, 0) << "north up unless it turns with the target";
    EXPECT_EQ(r.range, 1) << "never narrower than a metre";
    EXPECT_EQ(r.screenPosition, (Vec2{24, 1080 - 300})) << "placed on the GUI screen";
    EXPECT_EQ(r.screenSize, 260);
    map->rotateWithTarget = true;
    EXPECT_NEAR(map->miniMapRequest().yaw, 90, 1e-3f);
    map->target = nullptr;
    EXPECT_NEAR(distance(map->miniMapRequest().centre, cam->position()), 0, 1e-4f);
    SceneCache cache;
    cache.sync(scene(), 1);
    ASSERT_EQ(cache.minimaps.size(), 1u);
    EXPECT_EQ(cache.minimaps[0].component, map);
}

TEST_F(RenderScene, NoLampsGlowLiesOverTheSplashTitleAtAnyWindowShape) {
    std::ifstream in(std::string(NR_SOURCE_CONTENT_DIR) + "/scenes/splash.json");
    load(std::string(std::istreambuf_iterator<char>(in), {}));
    const Camera* cam = Camera::drawing(scene());
    ASSERT_TRUE(cam);
    std::vector<const UIRect*> texts;
    for (const auto& o : scene().allObjects())
        if (o->getComponent<Text>() && o->getComponent<UIRect>()) texts.push_back(o->getComponent<UIRect>());
    // Without this the loops below would pass on a scene with no text at all.
    ASSERT_FALSE(texts.empty());
    for (float aspect : {16.0f / 9, 4.0f / 3, 21.0f / 9}) {
        // The height stays 1080 and the width follows the aspect: 1920, 1440 and 2520.
        const Vec2 screen{1080 * aspect, 1080};
        for (const auto& o : scene().allObjects()) {
            const Light* l = o->getComponent<Light>();
            if (!l || l->type == LightType::Directional) continue;
            const Vec3 at = cam->worldToViewportPoint(o->position(), aspect);
            if (at.z <= 0) continue;
            // Projects a second point, one halo size to the camera's right, so the gap between the
            // two gives the glow's radius on the screen.
            const Vec3 edge = cam->worldToViewportPoint(
                o->position() + cam->object()->right() * LightingPass::haloSize(*l), aspect);
            const Vec2 c{at.x * screen.x, (1 - at.y) * screen.y};
            const float r = std::fabs(edge.x - at.x) * screen.x;
            for (const UIRect* t : texts) {
                const GuiRect g = t->screenRect(screen);
                // The distance from the glow's centre to the rectangle along one axis, zero while
                // inside its span. For a span of 100 to 300, a centre at 350 gives max(-250, 0,
                // 50) = 50.
                const float dx = std::max({g.x - c.x, 0.0f, c.x - (g.x + g.w)});
                const float dy = std::max({g.y - c.y, 0.0f, c.y - (g.y + g.h)});
                EXPECT_GT(std::sqrt(dx * dx + dy * dy), r)
                    << o->name() << "'s glow (" << c.x << ", " << c.y << ", radius " << r << ") over "
                    << t->object()->name() << " at " << aspect;
            }
        }
    }
}

// --- the light map --------------------------------------------------------------------------------

PoolLight lamp(Vec3 p, float range = 16) {
    PoolLight l;
    l.position = p;
    l.range = range;
    l.color = {1, 0.6f, 0.25f, 1};
    return l;
}

TEST(RenderLights, LampsMakePoolsBrightestBelowThemAndDarkBeyondTheirReach) {
    LightPoolMap map;
    // Bands in order, over where the lamps reach only (the rest of the map stays dark).
    std::vector<TexelRect> bands;
    map.bake({lamp({0, 6, 0}), lamp({40, 6, 0})},
             [&](const TexelRect& r, const uint8_t*) { bands.push_back(r); });
    ASSERT_FALSE(bands.empty());
    // Bands follow one another without gap or overlap and start at the same column, so a receiver
    // can write them in turn as one rectangle.
    for (size_t i = 1; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i].z0, bands[i - 1].z1);
        EXPECT_EQ(bands[i].x0, bands[0].x0);
    }
    // A lamp 6 m up with a range of 16 m lights the ground out to sqrt(256 - 36) = 14.8 m. The lit
    // strip is then 29.7 m deep in z and 69.7 m long in x.
    const float reach = std::sqrt(16.0f * 16.0f - 6.0f * 6.0f);
    EXPECT_NEAR(float(bands.back().z1 - bands.front().z0) * map.texel(), 2 * reach, 2 * map.texel());
    EXPECT_NEAR(float(bands[0].x1 - bands[0].x0) * map.texel(), 40 + 2 * reach, 2 * map.texel());
    Color below = map.at(0, 0), near = map.at(4, 0), beyond = map.at(0, 16);
    EXPECT_GT(below.r, near.r);
    EXPECT_GT(near.r, 0);
    EXPECT_EQ(beyond.r, 0);
    EXPECT_NEAR(map.at(4, 0).r, map.at(-4, 0).r, 0.06f);  // within half a texel's fall-off
    EXPECT_NEAR(map.at(40, 0).r, below.r, 0.02f);
    EXPECT_GT(below.r, below.b);  // warm light stays warm
}

TEST(RenderLights, MovingLightsComeAndGoWithoutTouchingTheBakedLamps) {
    LightPoolMap map;
    map.bake({lamp({0, 6, 0})}, nullptr);
    const Color lampLight = map.at(1, 1);
    PoolLight head = lamp({30, 0.8f, 0}, 20);
    // A narrow beam along +z, dipping slightly, with a half angle of 20 degrees, which leaves (30,
    // 8) lit and (38, 0) dark.
    head.direction = Vec3{0, -0.1f, 1}.normalized();
    head.cosHalfAngle = std::cos(20 * kDeg2Rad);
    // update returns the rectangle of changed texels, places a light has left included, so the
    // caller knows what to upload again.
    TexelRect first = map.update({head});
    EXPECT_FALSE(first.empty());
    EXPECT_GT(map.at(30, 8).r, 0);   // in the beam
    EXPECT_EQ(map.at(30, -8).r, 0);  // behind the headlight
    EXPECT_EQ(map.at(38, 0).r, 0);   // beside the cone
    head.position = {60, 0.8f, 0};
    TexelRect second = map.update({head});
    EXPECT_LE(second.x0, first.x0);  // the old patch is uploaded again, put back
    EXPECT_EQ(map.at(30, 8).r, 0);
    EXPECT_EQ(map.at(1, 1).r, lampLight.r);  // the lamp's pool untouched
    EXPECT_GT(map.at(60, 8).r, 0);
    // With no light passed in, the update still has work: it restores the baked map under the last
    // beam and reports that patch.
    EXPECT_FALSE(map.update({}).empty());  // where the beam was is put back too
    EXPECT_EQ(map.at(60, 8).r, 0);
    EXPECT_EQ(map.at(1, 1).r, lampLight.r);
}

// --- textures, font, pictures ---------------------------------------------------------------------

TEST(RenderTextures, EveryPatternHasAUniqueNameAndAllButPlainOnesVary) {
    std::set<std::string_view> names;
    for (int i = 0; i < int(ProceduralTexture::all().size()); ++i) {
        const TextureInfo& info = ProceduralTexture::info(i);
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        // The layer number is the pattern's index in the list, so names and indices have to
        // convert both ways.
        EXPECT_EQ(ProceduralTexture::layerOf(info.name), i);
        TextureImage img = ProceduralTexture::generate(i, 32);
        ASSERT_EQ(img.rgba.size(), 32u * 32u * 4u);
        // Compares both ways: a pattern has to vary by more than 10 in its bytes, and the two
        // plain ones must not.
        auto [lo, hi] = std::minmax_element(img.rgba.begin(), img.rgba.end());
        bool plain = info.name == "white" || info.name == "lane";
        EXPECT_EQ(*hi - *lo > 10, !plain) << info.name;
    }
    for (const char* used : {"asphalt", "sidewalk", "grass", "concrete", "water", "paving", "zebra", "neon"})
        EXPECT_GE(ProceduralTexture::layerOf(used), 0) << used;
    EXPECT_EQ(ProceduralTexture::layerOf("no-such-pattern"), -1);
}

class RenderFont : public ::testing::Test {
  protected:
    // Loads the font once before the suite's first test, into the static that font() returns. It
    // needs the DejaVu files at these system paths.
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(font().load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error))
            << error;
    }
    static FontAtlas& font() {
        static FontAtlas f;
        return f;
    }
};

TEST_F(RenderFont, TextIsMeasuredWrappedAndAligned) {
    const FontAtlas& f = font();
    EXPECT_GT(f.measure("RESCUE", 40, false), f.measure("RESCUE", 20, false) * 1.8f);
    EXPECT_GT(f.measure("RESCUE", 40, true), f.measure("RESCUE", 40, false));
    std::vector<PlacedGlyph> g;
    f.layout("one two three", 20, false, {100, 50, 400, 100}, TextAnchor::MiddleRight, true, g);
    ASSERT_EQ(g.size(), 11u);  // spaces draw nothing
    // Right aligned in a box from 100 to 500, so the last glyph ends near 500. The box's middle is
    // 50 + 100 / 2 = 100.
    EXPECT_NEAR(g.back().x1, 500, 3);
    float mid = (g.front().y0 + g.back().y1) * 0.5f;
    EXPECT_NEAR(mid, 100, 6);
    // A narrow box wraps at the spaces: three lines, each starting at the left edge.
    g.clear();
    f.layout("one two three", 20, false, {0, 0, 60, 100}, TextAnchor::UpperLeft, true, g);
    std::set<int> lines;
    // A glyph's top divided by the line height gives its line number, and the set counts the
    // different ones.
    for (const PlacedGlyph& q : g) lines.insert(int(q.y0 / f.lineHeight(20)));
    EXPECT_EQ(lines.size(), 3u);
    for (const PlacedGlyph& q : g) EXPECT_LT(q.x1, 62);
}

TEST(RenderFontText, Utf8DecodesAndBadBytesReadAsQuestionMarks) {
    // C3 A9 makes E9 and E2 80 A2 makes 2022. The lone FF costs one byte and gives a question
    // mark, so the z after it is still read.
    std::string s = "a\xC3\xA9\xE2\x80\xA2\xFFz";
    size_t i = 0;
    std::vector<uint32_t> cps;
    while (i < s.size()) cps.push_back(nextCodepoint(s, i));
    EXPECT_THAT(cps, ::testing::ElementsAre('a', 0xE9u, 0x2022u, uint32_t('?'), uint32_t('z')));
}

TEST(RenderSprites, ScenesNamesFindTheirPicturesAndUnknownOnesAPanel) {
    SpriteAtlas a;
    a.build();
    EXPECT_EQ(a.find("ui_button").name, "button");
    EXPECT_EQ(a.find("ui_stick_base").name, "joystick");
    EXPECT_EQ(a.find("ring").name, "ring");
    EXPECT_EQ(a.find("").name, "white");
    EXPECT_TRUE(a.has("ui_clock"));
    EXPECT_FALSE(a.has("no-such-picture"));
    // find falls back to a panel where has says no, so a caller who must know whether a picture
    // exists has to ask has.
    EXPECT_EQ(a.find("no-such-picture").name, "rounded");
    for (const Sprite& s : a.sprites()) {
        EXPECT_GT(s.w, 0) << s.name;
        EXPECT_LE(s.x + s.w, a.size()) << s.name;
        EXPECT_LE(s.y + s.h, a.size()) << s.name;
    }
}

// --- the game's pictures ---------------------------------------------------------------------------

Color paintAt(const PictureRecipe& r, float x, float y) {
    float c[4];
    // The third argument is the size of one pixel: a picture 2 units across at 64 pixels.
    r.paint(x, y, 2.0f / 64, c);
    return {c[0], c[1], c[2], c[3]};
}

TEST(RenderPictures, RecipesPaintTheirLayersInOrderWithOutlinesGradientsAndCuts) {
    std::string error;
    auto r = PictureRecipe::fromJson(nlohmann::json::parse(R"({"size": [64, 64], "layers": [
        {"shape": "circle", "radius": 0.8, "color": [1, 0, 0], "outline": {"width": 0.1, "color": [0, 0, 0]}},
        {"shape": "box", "half": [0.2, 0.2], "gradient": {"from": -0.2, "to": 0.2, "colors": [[0, 0, 1], [0, 1, 0]]}},
        {"shape": "box", "at": [0.5, 0], "half": [0.15, 0.15], "color": [1, 1, 0],
         "minus": [{"shape": "circle", "at": [0.5, 0], "radius": 0.06}]},
        {"shape": "circle", "at": [0, -0.6], "radius": 0.12, "ring": 0.03, "above": -0.6, "color": [1, 1, 1]}]})"),
                                     error);
    ASSERT_TRUE(r) << error;
    auto near = [](Color a, Color b) {
        return std::fabs(a.r - b.r) < 0.05f && std::fabs(a.g - b.g) < 0.05f && std::fabs(a.b - b.b) < 0.05f &&
               std::fabs(a.a - b.a) < 0.05f;
    };
    EXPECT_TRUE(near(paintAt(*r, -0.5f, 0.3f), {1, 0, 0, 1}));          // the disc
    // At 0.85 the point is past the disc's 0.8 and within the outline's 0.9.
    EXPECT_TRUE(near(paintAt(*r, -0.85f, 0), {0, 0, 0, 1}));            // its outline beneath it
    EXPECT_TRUE(near(paintAt(*r, 0.97f, 0), {1, 1, 1, 0}));             // outside everything
    // At y = -0.15 the gradient has gone (-0.15 + 0.2) / 0.4 = 0.125 of the way from blue to
    // green.
    EXPECT_TRUE(near(paintAt(*r, 0, -0.15f), {0, 0.125f, 0.875f, 1}));  // the gradient, bottom to top
    EXPECT_TRUE(near(paintAt(*r, 0, 0.15f), {0, 0.875f, 0.125f, 1}));
    // The box covers x from 0.35 to 0.65; this point is 0.14 from the hole's centre, outside its
    // 0.06.
    EXPECT_TRUE(near(paintAt(*r, 0.6f, 0.1f), {1, 1, 0, 1}));  // the box
    EXPECT_TRUE(near(paintAt(*r, 0.5f, 0), {1, 0, 0, 1}));     // its hole shows the disc
    // The ring's centre is at y = -0.6 and its radius is 0.12, so its top is at -0.48 and its
    // bottom at -0.72, which "above" cuts off.
    EXPECT_TRUE(near(paintAt(*r, 0, -0.48f), {1, 1, 1, 1}));   // the upper half of a ring
    EXPECT_TRUE(near(paintAt(*r, 0, -0.72f), {1, 0, 0, 1}));   // ...not its lower half
}

// The steepest change of opacity in a picture in the atlas, per picture unit (its shorter side is 2).
float steepestEdge(const SpriteAtlas& atlas, const std::string& name) {
    const Sprite& s = atlas.find(name);
    auto alpha = [&](int x, int y) {
        return float(atlas.pixels()[(size_t(y) * size_t(atlas.size()) + size_t(x)) * 4 + 3]) / 255;
    };
    float steepest = 0;
    for (int y = s.y; y < s.y + s.h; ++y)
        for (int x = s.x; x < s.x + s.w; ++x) {
            // Neighbours are compared inside the sprite alone, so a jump to whatever lies beside
            // it in the atlas does not count.
            if (x + 1 < s.x + s.w) steepest = std::max(steepest, std::fabs(alpha(x + 1, y) - alpha(x, y)));
            if (y + 1 < s.y + s.h) steepest = std::max(steepest, std::fabs(alpha(x, y + 1) - alpha(x, y)));
        }
    // Turns a change per pixel into one per unit. A jump from 0 to 1 in a 64 pixel picture gives
    // 64 / 2 = 32.
    return steepest * float(std::min(s.w, s.h)) / 2;
}

TEST(RenderPictures, SoftEdgesFadeOverTheirWidthAndTheMenusBackdropHasNoHardOne) {
    std::string error;
    auto r = PictureRecipe::fromJson(
        nlohmann::json::parse(
            R"({"size": [64, 64], "layers": [{"shape": "circle", "radius": 0.5, "soft": 0.4}]})"),
        error);
    ASSERT_TRUE(r) << error;
    // The fade of 0.4 is centred on the radius, so it runs from 0.3 to 0.7 and is half way at 0.5.
    EXPECT_NEAR(paintAt(*r, 0.29f, 0).a, 1, 1e-3f);  // inside the fade
    EXPECT_NEAR(paintAt(*r, 0.5f, 0).a, 0.5f, 1e-3f);
    EXPECT_NEAR(paintAt(*r, 0.71f, 0).a, 0, 1e-3f);
    EXPECT_GT(paintAt(*r, 0.4f, 0).a, paintAt(*r, 0.6f, 0).a);
    EXPECT_FALSE(PictureRecipe::fromJson(
        nlohmann::json::parse(R"({"layers": [{"shape": "circle", "soft": 0}]})"), error));
    EXPECT_THAT(error, ::testing::HasSubstr("soft must be above 0"));

    // The menu's backdrop washes are stretched over the whole window: each edge must fade over a
    // quarter of a unit at least (an eighth of the window's height), or it shows as a hard band.
    std::ifstream in(std::string(NR_SOURCE_CONTENT_DIR) + "/scenes/Vok52newmain.json");
    // The last two arguments let a syntax error throw and allow comments in the scene file.
    const nlohmann::json scene = nlohmann::json::parse(in, nullptr, true, true);
    std::vector<std::string> washes;
    // A std::function held by name, so the lambda can call itself through the captured reference.
    // It walks nested objects and arrays however deep they lie.
    std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& j) {
        if (j.is_object() && j.value("type", "") == "Vok52_Mainmenu_script")
            washes = j.at("fields").at("menuBg").get<std::vector<std::string>>();
        if (j.is_structured())
            for (const auto& v : j) find(v);
    };
    find(scene);
    ASSERT_FALSE(washes.empty());
    SpriteAtlas game;
    game.build(std::string(NR_SOURCE_CONTENT_DIR) + "/pictures");
    EXPECT_THAT(game.problems(), ::testing::IsEmpty()) << "every picture fits in the atlas";
    for (const std::string& w : washes) {
        EXPECT_TRUE(game.has(w)) << w;
        // A fade over a quarter of a unit changes by 1 / 0.25 = 4 per unit, which is the limit
        // here.
        EXPECT_LT(steepestEdge(game, w), 4) << w;
    }
    EXPECT_GT(steepestEdge(game, "ring"), 50) << "the engine's ring is crisp, as a HUD ring should be";
}

TEST(RenderPictures, RecipesThatDoNotFitSayWhereAndWhy) {
    struct Case {
        const char* json;
        const char* says;
    };
    // Pairs a recipe with a piece of the message it must cause. An unknown key such as "colour" is
    // an error that names the key, rather than being skipped.
    const Case cases[] = {
        {R"({"layers": []})", "non-empty list"},
        {R"({"size": [2, 2], "layers": [{"shape": "circle"}]})", "4 to 512"},
        {R"({"layers": [{"shape": "star"}]})", "star"},
        {R"({"layers": [{"shape": "circle", "radius": 0}]})", "radius must be above 0"},
        {R"({"layers": [{"shape": "box", "half": [0, 1]}]})", "half sizes"},
        {R"({"layers": [{"shape": "polygon", "points": [[0, 0], [1, 0]]}]})", "at least three"},
        {R"({"layers": [{"color": [1, 1, 1]}]})", "needs a \"shape\""},
        {R"({"layers": [{"shape": "circle", "union": [{"shape": "box"}]}]})", "either"},
        {R"({"layers": [{"shape": "circle", "colour": [1, 0, 0]}]})", "colour"},
        {R"({"layers": [{"shape": "circle", "outline": {"color": [0, 0, 0]}}]})", "width"},
        {R"({"layers": [{"shape": "circle", "gradient": {"from": 1, "to": 0, "colors": [[0, 0, 0], [1, 1, 1]]}}]})",
         "goes up"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(PictureRecipe::fromJson(nlohmann::json::parse(c.json), error)) << c.json;
        EXPECT_THAT(error, ::testing::HasSubstr(c.says)) << c.json;
    }
}

TEST(RenderPictures, TheGamesPicturesComeFromItsContentAndMayReplaceTheEngines) {
    SpriteAtlas engineOnly;
    engineOnly.build();
    SpriteAtlas game;
    game.build(std::string(NR_SOURCE_CONTENT_DIR) + "/pictures");
    for (const char* name : {"logo", "badge", "coin", "lock"}) {
        EXPECT_FALSE(engineOnly.has(name)) << name << " is the game's, not the engine's";
        EXPECT_TRUE(game.has(name)) << name;
        EXPECT_TRUE(game.has(std::string("ui_") + name)) << name;
    }
    // A picture of the content that bears an engine picture's name takes its place; one that does not
    // fit is left out and said.
    TempDir dir("nr-pictures");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the atlas is built.
    std::ofstream(dir.file("button.json"))
        << R"({"size": [32, 32], "layers": [{"shape": "circle", "color": "#FF0000"}]})";
    std::ofstream(dir.file("broken.json")) << R"({"layers": [{"shape": "blob"}]})";
    SpriteAtlas replaced;
    replaced.build(dir.path());
    EXPECT_THAT(replaced.problems(), ::testing::ElementsAre(::testing::HasSubstr("pictures/broken.json")));
    EXPECT_FALSE(replaced.has("broken"));
    const Sprite& button = replaced.find("button");
    EXPECT_EQ(button.w, 32);
    const uint8_t* centre =
        &replaced.pixels()[(size_t(button.y + 16) * size_t(replaced.size()) + size_t(button.x + 16)) * 4];
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
}

// --- the overlay ----------------------------------------------------------------------------------

float area(const Batch2D& b) {
    float sum = 0;
    const auto& v = b.vertices();
    const auto& i = b.indices();
    for (size_t k = 0; k < i.size(); k += 3) {
        const UiVertex &p = v[i[k]], &q = v[i[k + 1]], &r = v[i[k + 2]];
        // Half the cross product of two edges is a triangle's area; the absolute value makes the
        // winding irrelevant. Overlapping triangles would count twice, so the sum equals the
        // covered area while none overlap.
        sum += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return sum;
}

TEST(RenderOverlay, FilledImagesShowTheirShareClockwiseFromTheTop) {
    SpriteAtlas atlas;
    atlas.build();
    const Sprite& ring = atlas.find("ring");
    Batch2D b;
    b.filledSprite({0, 0, 100, 100}, ring, Color::white(), int(FillMethod::Radial360), 1);
    EXPECT_NEAR(area(b), 10000, 1);
    b.clear();
    b.filledSprite({0, 0, 100, 100}, ring, Color::white(), int(FillMethod::Radial360), 0.25f);
    EXPECT_NEAR(area(b), 2500, 1);
    // A quarter of the turn starting at the top covers x from 50 and y up to 50, with y running
    // down.
    for (const UiVertex& v : b.vertices()) {
        EXPECT_GE(v.x, 50 - 1e-3);  // the top-right quarter
        EXPECT_LE(v.y, 50 + 1e-3);
    }
    b.clear();
    b.filledSprite({0, 0, 200, 20}, atlas.find("white"), Color::white(), int(FillMethod::Horizontal), 0.5f);
    EXPECT_NEAR(area(b), 2000, 1);
    b.clear();
    b.filledSprite({0, 0, 100, 100}, ring, Color::white(), int(FillMethod::Radial360), 0);
    EXPECT_TRUE(b.indices().empty());
}

class RenderCanvas : public RenderScene {
  protected:
    void SetUp() override {
        RenderScene::SetUp();
        std::string error;
        ASSERT_TRUE(font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", error));
        sprites.build();
    }
    // The pixel bounds of everything drawn.
    GuiRect bounds() const {
        // Starts inside out, so the first vertex sets all four sides. With nothing drawn the width
        // and height come out near -2e9.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const UiVertex& v : batch.vertices())
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        return {x0, y0, x1 - x0, y1 - y0};
    }
    FontAtlas font;
    SpriteAtlas sprites;
    // Painters built on this batch write into it, and the tests clear it before painting again, so
    // bounds() covers a single painting.
    Batch2D batch;
};

TEST_F(RenderCanvas, WidgetsScaleWithTheScreenAndButtonsShowPressedAndDisabled) {
    load(R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas", "fields": {
        "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}}], "children": [
        {"name": "Pause", "components": [
          {"type": "UIRect", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                        "sizeDelta": [120, 120], "anchoredPosition": [-30, -30]}},
          {"type": "Image", "fields": {"sprite": "white", "color": [0, 0, 1, 1]}},
          {"type": "Button"}]}]}]})");
    UiPainter painter(font, sprites, batch);
    auto* canvas = scene().find("HUD")->getComponent<Canvas>();
    painter.canvas(*canvas, {1280, 720});
    // 1280 x 720 is 2/3 of the reference either way: a 120 unit square 30 units from the corner.
    GuiRect r = bounds();
    // The square's right edge is 30 * 2 / 3 = 20 from the side and its width 120 * 2 / 3 = 80.
    EXPECT_NEAR(r.x, 1280 - 20 - 80, 0.5);
    EXPECT_NEAR(r.y, 20, 0.5);
    EXPECT_NEAR(r.w, 80, 0.5);
    ASSERT_FALSE(batch.vertices().empty());
    EXPECT_EQ(batch.vertices()[0].b, 255);

    auto* button = scene().find("Pause")->getComponent<Button>();
    button->pressDown();
    batch.clear();
    painter.canvas(*canvas, {1280, 720});
    EXPECT_LT(bounds().w, 80);              // pushed in
    EXPECT_LT(batch.vertices()[0].b, 255);  // and darker
    // Released first, so the changes seen next come from being disabled and not from the press.
    button->releaseUp();
    button->interactable = false;
    batch.clear();
    painter.canvas(*canvas, {1280, 720});
    const UiVertex& v = batch.vertices()[0];
    EXPECT_LT(v.a, 255);  // faded
    // The picture's own colour has no red, so red seen here must come from the greying.
    EXPECT_GT(v.r, 0);    // and greyed
}

TEST_F(RenderCanvas, OnlyButtonsWithAPictureOrASizeArePainted) {
    // A helper button (bindings clicked in code) under the driving controls once painted the default
    // face over the whole panel.
    load(R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas"}], "children": [
        {"name": "Controls", "components": [{"type": "UIRect"}], "children": [
          {"name": "Helper", "components": [{"type": "Button"}]},
          {"name": "Sized", "components": [{"type": "UIRect", "fields": {"sizeDelta": [100, 50]}},
                                           {"type": "Button"}]}]}]}]})");
    UiPainter painter(font, sprites, batch);
    auto* canvas = scene().find("HUD")->getComponent<Canvas>();
    painter.canvas(*canvas, {1920, 1080});
    GuiRect r = bounds();
    EXPECT_NEAR(r.w, 100, 0.5);  // the sized one, with the default face; nothing for the helper
    EXPECT_NEAR(r.h, 50, 0.5);
    // With the sized button off, the helper alone is left, and it has neither a picture nor a
    // size, so nothing at all is drawn.
    scene().find("Sized")->setActive(false);
    batch.clear();
    painter.canvas(*canvas, {1920, 1080});
    EXPECT_TRUE(batch.vertices().empty());
}

TEST_F(RenderCanvas, GuiItemsStretchFromTheGuiScreenToTheWindow) {
    UiPainter painter(font, sprites, batch);
    GuiItem box;
    box.kind = GuiKind::Texture;
    // For a texture item the text is the sprite's name; for a label it is what is written.
    box.text = "white";
    box.rect = {960, 540, 192, 108};
    // The window is 2/3 of the GUI screen on both axes, so 960 becomes 640 and 192 becomes 128.
    painter.gui({box}, {1920, 1080}, {1280, 720});
    GuiRect r = bounds();
    EXPECT_NEAR(r.x, 640, 0.5);
    EXPECT_NEAR(r.y, 360, 0.5);
    EXPECT_NEAR(r.w, 128, 0.5);
    EXPECT_NEAR(r.h, 72, 0.5);

    GuiItem label;
    label.kind = GuiKind::Label;
    label.text = "Kills 0";
    label.fontSize = 30;
    label.rect = {20, 20, 200, 50};
    batch.clear();
    painter.gui({label}, {1920, 1080}, {1280, 720});
    EXPECT_FALSE(batch.vertices().empty());
    r = bounds();
    // The label's left side is 20 * 2 / 3 = 13.3, so its glyphs may start from there on.
    EXPECT_GE(r.x, 13);
    EXPECT_LT(r.x + r.w, 20 + 200 * 2.0f / 3);
    for (const UiVertex& q : batch.vertices()) EXPECT_EQ(q.mode, 1);  // all text
}

}  // namespace
}  // namespace nr::test
