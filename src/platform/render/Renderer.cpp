#include "platform/render/Renderer.h"

#include "platform/Engine.h"
#include "platform/kits/MiniMap.h"
#include "platform/look/Camera.h"
#include "platform/look/Light.h"
#include "platform/look/MeshRenderer.h"
#include "platform/look/ParticleEffect.h"
#include "platform/look/RenderSettings.h"
#include "platform/render/Frustum.h"
#include "platform/render/GlProgram.h"
#include "platform/render/InstanceBatcher.h"
#include "platform/render/InstanceBuilder.h"
#include "platform/render/LightPoolMap.h"
#include "platform/render/OverlayRenderer.h"
#include "platform/render/ParallelFor.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/ProceduralTexture.h"
#include "platform/render/RenderMath.h"
#include "platform/render/SceneCache.h"
#include "platform/render/Shaders.h"
#include "platform/scene/Scene.h"
#include "platform/services/Console.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasHitTest.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiNavigator.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace nr {

using namespace render;

namespace {

constexpr int kShadowSize = 1024;
constexpr float kShadowRadius = 70;    // metres of the shadow map's square around the view
constexpr float kShadowDepth = 300;    // metres of depth either side of the square's centre
constexpr float kShadowRecentre = 32;  // the static shadows are drawn again when the view moved this far
constexpr int kMapSize = 1024;         // the city map the mini-map shows a window of
constexpr float kSmallDistance =
    110;  // props beyond this are left out (a few pixels each; their lamps still glow)
constexpr float kTinyDistance = 55;  // details of props beyond this are left out
constexpr float kFarDistance = 110;  // blocks beyond this are shaded without texture or shadow
constexpr int kMaxHalos = 400;
constexpr float kHaloDistance = 170;
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";
constexpr float kLog2e = 1.4426950f;

// std140 layout of the Frame block in Shaders.cpp.
struct FrameBlock {
    float viewProj[16], view[16], proj[16], invViewProj[16], shadow[16];
    float camPos[4], ambientSky[4], ambientGround[4], sunDir[4], sunColor[4], fogColor[4], fog[4];
    float skyTop[4], skyHorizon[4], skyGround[4], pool[4];
};

struct MeshRange {
    GLint baseVertex = 0;
    GLuint firstIndex = 0;
    GLsizei count = 0;
};

struct BillboardVertex {
    float cx, cy, cz;
    float ox, oy, add;
    float r, g, b, a;
};

// A static batch on the GPU: its bounds and kind for culling and drawing, the instances in the VBO.
struct GpuBatch {
    Primitive primitive;
    ShaderKind kind;
    bool transparent;
    bool small;
    bool tiny;
    bool flat;
    Vec3 min, max;
    int casters;
    GLsizei count;             // instances
    GLsizei indexCount;        // indices of the batch's own vertices
    size_t firstIndex;         // in the static index buffer
    size_t firstInstance = 0;  // in Impl::staticInstances
};

// What the CPU keeps of a static instance to leave it out of a view, or the faces of a box that look
// away: the software rasteriser shades every corner it is given, seen or not.
struct StaticInstance {
    Vec3 min, max;
    uint32_t firstVertex;
    Primitive primitive;
    float rows[12];
};

// A static instance's corner as the GPU reads it: the mesh corner with the instance's attributes beside
// it. The software rasteriser runs its vertex stage once per instance of an instanced draw, which costs
// far more than the corners themselves; a block drawn as one plain list of corners goes through at once.
struct StaticVertex {
    MeshVertex corner;
    InstanceData instance;
};

// The lighting of the frame, from the scene's render settings and its sun.
struct Environment {
    Color ambient{0.1f, 0.1f, 0.18f, 1};
    Vec3 sunDir{0, 1, 0};  // towards the light
    Color sunColor = Color::black();
    float shadowStrength = 0;
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f, fogStart = 0, fogEnd = 300;
    Color fogColor{0.06f, 0.05f, 0.14f, 1};
    Color skyTop, skyHorizon, skyGround;
    float stars = 1;
    float night = 1;
    float reflection = 1;
};

// One picture drawn through one camera (or the mini-map).
struct View {
    Vec3 pos, forward;
    Mat4 view, proj, viewProj;
    Frustum frustum;
    float farDist = 1000;
    int x = 0, y = 0, w = 1, h = 1;
    CameraClear clear = CameraClear::Sky;
    Color clearColor;
    bool map = false;  // the mini-map: no fog, no shadows, no sky, no effects
};

void copyMat(float* out, const Mat4& m) {
    std::memcpy(out, m.m, sizeof(m.m));
}
void set4(float* o, float a, float b, float c, float d) {
    o[0] = a, o[1] = b, o[2] = c, o[3] = d;
}
float luma(Color c) {
    return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
}

// Distance beyond which fog leaves less than 2% of a surface: nothing there is worth drawing.
float fogCutoff(const Environment& env) {
    if (!env.fog) return 1e9f;
    switch (env.fogMode) {
        case FogMode::Linear:
            return std::max(env.fogEnd, 1.0f);
        case FogMode::Exponential:
            return 3.9f / std::max(env.fogDensity, 1e-5f);
        case FogMode::ExponentialSquared:
            return 1.98f / std::max(env.fogDensity, 1e-5f);
    }
    return 1e9f;
}

// How far from the eye a static batch's instances are still drawn in a camera's view.
float reachOf(const GpuBatch& b, const View& v) {
    return b.tiny    ? std::min(v.farDist, kTinyDistance)
           : b.small ? std::min(v.farDist, kSmallDistance)
                     : v.farDist;
}

float boxDistance(Vec3 p, Vec3 mn, Vec3 mx) {
    float dx = std::max({mn.x - p.x, 0.0f, p.x - mx.x});
    float dy = std::max({mn.y - p.y, 0.0f, p.y - mx.y});
    float dz = std::max({mn.z - p.z, 0.0f, p.z - mx.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void instanceAttributes(GLuint vbo, size_t offset) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(InstanceData);
    for (int i = 0; i < 7; ++i) {
        GLuint loc = GLuint(3 + i);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset + size_t(i) * 16));
        glVertexAttribDivisor(loc, 1);
    }
}

}  // namespace

struct Renderer::Impl {
    bool ready = false;
    GlProgram world[2][2];    // [kind][transparent]
    GlProgram far[2];         // [kind], opaque
    GlProgram targetProgram;  // standard, opaque, with effect targets
    GLint targetsLoc = -1, targetGlowLoc = -1;
    GlProgram shadowProgram, skyProgram, billboardProgram, presentProgram;
    GLint presentScaleLoc = -1;
    GLint shadowVPLoc = -1;
    OverlayRenderer overlay;

    GLuint meshVbo = 0, meshEbo = 0;
    MeshRange ranges[PrimitiveMesh::kCount];
    MeshData meshes[PrimitiveMesh::kCount];  // CPU copies, for spelling out the static batches
    GLuint staticEbo = 0, staticVao = 0;
    std::vector<StaticInstance> staticInstances;
    // Per view: the indices of what survives culling, drawn through their own vertex array.
    GLuint culledEbo = 0, culledVao = 0;
    std::vector<uint32_t> culledIndices;
    struct CulledRun {
        const GlProgram* program;
        size_t first, count;
    };
    std::vector<CulledRun> culledRuns;
    bool cullInstances = true;
    // A run of static batches drawn with one call.
    std::vector<GLsizei> runCounts;
    std::vector<const void*> runOffsets;
    std::vector<bool> layerReady;
    GLuint textureArray = 0, shadowTex = 0, shadowFbo = 0, noShadowTex = 0, poolTex = 0;
    GLuint staticShadowTex = 0, staticShadowFbo = 0;
    GLuint frameUbo = 0;
    GLuint minimapFbo = 0, minimapTex = 0, minimapDepth = 0;
    GLuint staticVbo = 0;
    std::vector<GpuBatch> staticBatches;
    GLuint dynamicVbo = 0, dynamicVao = 0;
    size_t dynamicBytes = 0;
    GLuint billboardVbo = 0, billboardEbo = 0, billboardVao = 0;
    size_t billboardQuads = 0, billboardBytes = 0;
    GLuint emptyVao = 0;

    SceneCache active, persistent;
    uint64_t staticScene = 0;  // serial of the scene the static batches were built from
    std::vector<InstanceRecord> records;
    std::vector<InstanceBatch> dynamicGroups;
    std::vector<size_t> dynamicGroupOffset;
    std::vector<InstanceRecord> dynamicTransparent, dynamicTargeted;
    size_t dynamicTransparentOffset = 0;
    std::vector<InstanceData> dynamicUpload;
    std::vector<PoolLight> fixedLights, movingLights;
    LightPoolMap pools;
    std::vector<const Light*> fixedSet;  // the fixed lamps baked into the pool map
    uint64_t poolScene = 0;
    uint64_t staticVersion = 0;
    std::vector<BillboardVertex> halos, effects;
    std::vector<std::pair<float, const ParticleEffect*>> effectOrder;

    Environment env;
    bool shadowsOn = false;
    Mat4 shadowMatrix, shadowVP;
    // The static part of the shadow map is kept until the view moves away, the sun turns or the city
    // changes; moving casters are drawn over a copy of it each frame.
    bool staticShadowValid = false;
    Vec3 shadowCentre, shadowSun;
    uint64_t shadowVersion = 0;
    int dirty[4] = {0, 0, 0, 0};  // texels the moving casters covered last frame: x0, y0, x1, y1
    // The mini-map shows a window of one picture of the whole static city from above, drawn again only
    // when the city or its lamps change: far cheaper than a second view of the city every frame.
    bool mapValid = false;
    uint64_t mapVersion = 0;
    float mapMinX = 0, mapMinZ = 0, mapSize = 1;
    const MiniMap* minimapOf = nullptr;
    uint64_t poolVersion = 0;

    // The 3D views may be drawn smaller and stretched to the window (the overlay always at full size).
    float scaleSetting = 1;  // 0: automatic
    float scale = 1;
    GLuint sceneFbo = 0, sceneTex = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;
    std::chrono::steady_clock::time_point lastDraw{};
    double frameMs = 0;  // smoothed time between frames
    int sinceScaled = 0;

    RenderStats stats;
    bool guiElsewhere = false;
    bool profile = false;
    std::chrono::steady_clock::time_point stageStart{};
    /// Profiling: closes the running stage (waiting for the GPU) and adds its time to `stage`.
    void mark(int stage) {
        if (!profile) return;
        glFinish();
        auto now = std::chrono::steady_clock::now();
        stats.stageMs[stage] += std::chrono::duration<double, std::milli>(now - stageStart).count();
        stageStart = now;
    }
    uint64_t frame = 0;
    Engine* lastEngine = nullptr;
    int lastW = 0, lastH = 0;

    bool init(std::string& error);
    void shutdown();
    void buildMeshes();
    void buildTextures();
    void ensureLayers(const std::vector<int>& layers);
    void ensureLayersOf(const std::vector<InstanceRecord>& records);
    void drawFrame(Engine& engine, int w, int h, bool baseline, bool measure = true);

    void syncStatic(const Scene& scene);
    void gatherEnvironment(const SceneCache& c);
    void gatherLights(Vec3 eye);
    void bakePools();
    void gatherDynamic(Vec3 eye, float farDist);
    void gatherEffects(const View& v);
    void renderShadows(const View& main);
    void renderView(const View& v, float time);
    void uploadFrame(const View& v, float time);
    void drawBatches(const View& v, bool transparent);
    void drawDynamic(const View& v);
    void drawTransparent(const View& v);
    void drawBillboards(const std::vector<BillboardVertex>& verts);
    void draw(Primitive p, GLsizei instances);
    /// Adds a static batch to the run that flushStatic() draws in one call.
    void drawStatic(const GpuBatch& b);
    void flushStatic();
    template <class Visible, class ProgramOf>
    void drawCulled(const View& v, const Visible* vis, size_t n, ProgramOf&& programOf);
    View cameraView(const Camera& cam, int w, int h) const;
    void renderMap(float time);
    bool mapWindow(const MiniMap& m, float uv[8]) const;
    void drawOverlay(Engine& engine, int w, int h);
    void adaptScale(bool measure);
    GLuint sceneTarget(int w, int h);
};

// --- set-up -----------------------------------------------------------------------------------------

bool Renderer::Impl::init(std::string& error) {
    profile = std::getenv("NR_RENDER_PROFILE") != nullptr;
    cullInstances = std::getenv("NR_NOCULL") == nullptr;
    const std::string frame = shaders::kFrameBlock;
    auto withFrame = [&](const char* src) {
        std::string s(src);
        size_t at = s.find("@FRAME@");
        if (at != std::string::npos) s.replace(at, 7, frame);
        return s;
    };
    const std::string wv = withFrame(shaders::kWorldVertex), wf = withFrame(shaders::kWorldFragment);
    auto worldProgram = [&](GlProgram& p, const char* name, const std::string& defs) {
        if (!p.build(name, wv, wf, defs, error)) return false;
        p.bindBlock("Frame", 0);
        p.use();
        glUniform1i(p.loc("uTex"), 0);
        glUniform1i(p.loc("uShadowMap"), 1);
        glUniform1i(p.loc("uPoolMap"), 5);
        return true;
    };
    for (int k = 0; k < 2; ++k) {
        for (int t = 0; t < 2; ++t) {
            std::string defs =
                std::string(k == 1 ? "#define WINDOWS 1\n" : "") + (t == 1 ? "#define TRANSPARENT 1\n" : "");
            if (!worldProgram(world[k][t], k ? "windows" : "world", defs)) return false;
        }
    }
    if (!worldProgram(targetProgram, "world with targets", "#define TARGETS 1\n")) return false;
    if (!worldProgram(far[0], "world far", "#define FAR 1\n")) return false;
    if (!worldProgram(far[1], "windows far", "#define WINDOWS 1\n#define FAR 1\n")) return false;
    targetsLoc = targetProgram.loc("uTargets");
    targetGlowLoc = targetProgram.loc("uTargetGlow");
    if (!shadowProgram.build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, "", error))
        return false;
    shadowVPLoc = shadowProgram.loc("uLightViewProj");
    if (!skyProgram.build("sky", withFrame(shaders::kSkyVertex), withFrame(shaders::kSkyFragment), "", error))
        return false;
    skyProgram.bindBlock("Frame", 0);
    if (!billboardProgram.build("billboard", withFrame(shaders::kBillboardVertex),
                                withFrame(shaders::kBillboardFragment), "", error))
        return false;
    billboardProgram.bindBlock("Frame", 0);
    if (!presentProgram.build("present", shaders::kPresentVertex, shaders::kPresentFragment, "", error))
        return false;
    presentProgram.use();
    glUniform1i(presentProgram.loc("uScene"), 4);
    presentScaleLoc = presentProgram.loc("uScale");
    if (!overlay.init(kFontDir, error)) return false;

    buildMeshes();
    buildTextures();

    glGenBuffers(1, &frameUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameUbo);

    glGenVertexArrays(1, &dynamicVao);
    glBindVertexArray(dynamicVao);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
    glGenBuffers(1, &dynamicVbo);

    glGenVertexArrays(1, &billboardVao);
    glBindVertexArray(billboardVao);
    glGenBuffers(1, &billboardVbo);
    glGenBuffers(1, &billboardEbo);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardEbo);
    const GLsizei bs = sizeof(BillboardVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, bs, reinterpret_cast<void*>(24));
    glBindVertexArray(0);
    glGenVertexArrays(1, &emptyVao);

    // Shadow map, and a 1x1 stand-in that never shadows for frames without one.
    auto depthTexture = [](GLuint& tex, int size) {
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        // One texel per test: a filtered test reads four, and the moon's soft shadows hardly show it.
        GLint filter = GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    };
    bool shadowOk = true;
    for (auto [tex, fbo] :
         {std::pair{&shadowTex, &shadowFbo}, std::pair{&staticShadowTex, &staticShadowFbo}}) {
        depthTexture(*tex, kShadowSize);
        glGenFramebuffers(1, fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, *fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, *tex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowOk = shadowOk && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    depthTexture(noShadowTex, 1);
    const float one = 1;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &one);

    glGenTextures(1, &minimapTex);
    glBindTexture(GL_TEXTURE_2D, minimapTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kMapSize, kMapSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &minimapDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, minimapDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kMapSize, kMapSize);
    glGenFramebuffers(1, &minimapFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, minimapFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, minimapTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, minimapDepth);
    bool mapOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadowOk || !mapOk) {
        error = "render targets for the shadow map or the mini-map are not supported";
        return false;
    }

    glGenTextures(1, &poolTex);
    glBindTexture(GL_TEXTURE_2D, poolTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pools.width(), pools.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pools.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        error = fmt::format("OpenGL error 0x{:X} while setting up the renderer", unsigned(err));
        return false;
    }
    ready = true;
    return true;
}

void Renderer::Impl::buildMeshes() {
    std::vector<MeshVertex> verts;
    std::vector<uint32_t> idx;
    for (int p = 0; p < PrimitiveMesh::kCount; ++p) {
        MeshData& m = meshes[p];
        m = PrimitiveMesh::build(Primitive(p));
        ranges[p] = {GLint(verts.size()), GLuint(idx.size()), GLsizei(m.indices.size())};
        verts.insert(verts.end(), m.vertices.begin(), m.vertices.end());
        idx.insert(idx.end(), m.indices.begin(), m.indices.end());
    }
    glGenBuffers(1, &meshVbo);
    glBindBuffer(GL_ARRAY_BUFFER, meshVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(MeshVertex)), verts.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &meshEbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, meshEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
}

void Renderer::Impl::buildTextures() {
    // Storage for every pattern; a pattern is drawn the first time something uses it.
    const int size = ProceduralTexture::kSize, layers = int(ProceduralTexture::all().size());
    glGenTextures(1, &textureArray);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
    int levels = 0;
    for (int s = size; s >= 1; s /= 2, ++levels)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, s, s, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // Bilinear within the nearest mip level: half the texel reads of trilinear, and the patterns are
    // soft enough not to show the step between levels.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    layerReady.assign(size_t(layers), false);
    ensureLayers({0});
}

void Renderer::Impl::ensureLayers(const std::vector<int>& wanted) {
    std::vector<int> missing;
    for (int l : wanted)
        if (l >= 0 && size_t(l) < layerReady.size() && !layerReady[size_t(l)] &&
            std::find(missing.begin(), missing.end(), l) == missing.end())
            missing.push_back(l);
    if (missing.empty()) return;
    std::vector<std::vector<TextureImage>> images(missing.size());
    parallelFor(int(missing.size()), [&](int i) {
        TextureImage top = ProceduralTexture::generate(missing[size_t(i)]);
        images[size_t(i)] = ProceduralTexture::mipChain(top);
        images[size_t(i)].insert(images[size_t(i)].begin(), std::move(top));
    });
    glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
    for (size_t i = 0; i < missing.size(); ++i) {
        for (size_t level = 0; level < images[i].size(); ++level) {
            const TextureImage& img = images[i][level];
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, GLint(level), 0, 0, missing[i], img.size, img.size, 1,
                            GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        }
        layerReady[size_t(missing[i])] = true;
    }
}

void Renderer::Impl::ensureLayersOf(const std::vector<InstanceRecord>& rs) {
    std::vector<int> want;
    for (const InstanceRecord& r : rs)
        if (r.kind == ShaderKind::Standard && !layerReady[size_t(r.data.params[0])])
            want.push_back(int(r.data.params[0]));
    ensureLayers(want);
}

void Renderer::Impl::shutdown() {
    if (!ready) return;
    for (auto& k : world)
        for (auto& p : k) p.release();
    targetProgram.release();
    for (auto& p : far) p.release();
    shadowProgram.release();
    skyProgram.release();
    billboardProgram.release();
    presentProgram.release();
    overlay.shutdown();
    staticBatches.clear();
    if (staticVao) glDeleteVertexArrays(1, &staticVao);
    if (culledVao) glDeleteVertexArrays(1, &culledVao);
    if (culledEbo) glDeleteBuffers(1, &culledEbo);
    staticVao = culledVao = culledEbo = 0;
    staticInstances.clear();
    GLuint buffers[] = {meshVbo,   meshEbo,    frameUbo,     staticVbo,
                        staticEbo, dynamicVbo, billboardVbo, billboardEbo};
    glDeleteBuffers(GLsizei(std::size(buffers)), buffers);
    GLuint textures[] = {textureArray, shadowTex, staticShadowTex, noShadowTex, poolTex, minimapTex};
    glDeleteTextures(GLsizei(std::size(textures)), textures);
    GLuint fbos[] = {shadowFbo, staticShadowFbo, minimapFbo};
    glDeleteFramebuffers(GLsizei(std::size(fbos)), fbos);
    glDeleteRenderbuffers(1, &minimapDepth);
    GLuint vaos[] = {dynamicVao, billboardVao, emptyVao};
    glDeleteVertexArrays(3, vaos);
    if (sceneFbo) {
        glDeleteFramebuffers(1, &sceneFbo);
        glDeleteTextures(1, &sceneTex);
        glDeleteRenderbuffers(1, &sceneDepth);
        sceneFbo = sceneTex = sceneDepth = 0;
        sceneW = sceneH = 0;
    }
    staticScene = 0;
    poolScene = 0;
    mapValid = false;
    staticShadowValid = false;
    ready = false;
}

// --- what to draw -----------------------------------------------------------------------------------

void Renderer::Impl::syncStatic(const Scene& scene) {
    bool changed = active.staticSetChanged() || staticScene != scene.serial();
    if (!changed) return;
    staticScene = scene.serial();
    ++staticVersion;
    records.clear();
    for (RendererEntry& e : active.statics) {
        if (e.renderer->destroyed() || !e.renderer->drawn()) continue;
        InstanceBuilder::append(*e.renderer, active.modelOf(e), records);
    }
    ensureLayersOf(records);
    std::vector<InstanceBatch> batches = InstanceBatcher::group(records);
    staticBatches.clear();
    size_t vertexTotal = 0, indexTotal = 0;
    for (const InstanceBatch& b : batches) {
        vertexTotal += b.instances.size() * meshes[int(b.primitive)].vertices.size();
        indexTotal += b.instances.size() * meshes[int(b.primitive)].indices.size();
    }
    std::vector<StaticVertex> verts;
    std::vector<uint32_t> idx;
    verts.reserve(vertexTotal);
    idx.reserve(indexTotal);
    struct Span {
        size_t firstVertex, firstIndex, indexCount;
    };
    std::vector<Span> spans;
    staticInstances.clear();
    std::vector<size_t> firstInstances;
    for (const InstanceBatch& b : batches) {
        const MeshData& m = meshes[int(b.primitive)];
        Span sp{verts.size(), idx.size(), 0};
        firstInstances.push_back(staticInstances.size());
        for (const InstanceData& d : b.instances) {
            const uint32_t base = uint32_t(verts.size());
            StaticInstance si{};
            si.firstVertex = base;
            si.primitive = b.primitive;
            std::memcpy(si.rows, d.row0, sizeof(float) * 4);
            std::memcpy(si.rows + 4, d.row1, sizeof(float) * 4);
            std::memcpy(si.rows + 8, d.row2, sizeof(float) * 4);
            // World bounds of the mesh's box under the instance's matrix.
            const Vec3 he = PrimitiveMesh::halfExtents(b.primitive);
            const Vec3 c{d.row0[3], d.row1[3], d.row2[3]};
            Vec3 e;
            e.x = std::fabs(d.row0[0]) * he.x + std::fabs(d.row0[1]) * he.y + std::fabs(d.row0[2]) * he.z;
            e.y = std::fabs(d.row1[0]) * he.x + std::fabs(d.row1[1]) * he.y + std::fabs(d.row1[2]) * he.z;
            e.z = std::fabs(d.row2[0]) * he.x + std::fabs(d.row2[1]) * he.y + std::fabs(d.row2[2]) * he.z;
            si.min = c - e, si.max = c + e;
            staticInstances.push_back(si);
            for (const MeshVertex& c : m.vertices) verts.push_back({c, d});
            for (uint32_t i : m.indices) idx.push_back(base + i);
        }
        sp.indexCount = idx.size() - sp.firstIndex;
        spans.push_back(sp);
    }
    if (!staticVbo) glGenBuffers(1, &staticVbo);
    if (!staticEbo) glGenBuffers(1, &staticEbo);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, staticVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(verts.size(), 1) * sizeof(StaticVertex)),
                 verts.empty() ? nullptr : verts.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, staticEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(std::max<size_t>(idx.size(), 1) * sizeof(uint32_t)),
                 idx.empty() ? nullptr : idx.data(), GL_STATIC_DRAW);
    // One vertex array for every batch: switching arrays between draws costs the software rasteriser a
    // flush of its vertex stage each time.
    if (!staticVao) {
        glGenVertexArrays(1, &staticVao);
        glBindVertexArray(staticVao);
        glBindBuffer(GL_ARRAY_BUFFER, staticVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, staticEbo);
        const GLsizei stride = sizeof(StaticVertex);
        auto attr = [&](GLuint loc, int n, size_t offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        };
        attr(0, 3, offsetof(MeshVertex, px));
        attr(1, 3, offsetof(MeshVertex, nx));
        attr(2, 2, offsetof(MeshVertex, u));
        for (int k = 0; k < 7; ++k) attr(GLuint(3 + k), 4, sizeof(MeshVertex) + size_t(k) * 16);
        glGenBuffers(1, &culledEbo);
        glGenVertexArrays(1, &culledVao);
        glBindVertexArray(culledVao);
        glBindBuffer(GL_ARRAY_BUFFER, staticVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, culledEbo);
        attr(0, 3, offsetof(MeshVertex, px));
        attr(1, 3, offsetof(MeshVertex, nx));
        attr(2, 2, offsetof(MeshVertex, u));
        for (int k = 0; k < 7; ++k) attr(GLuint(3 + k), 4, sizeof(MeshVertex) + size_t(k) * 16);
    }
    for (size_t i = 0; i < batches.size(); ++i) {
        const InstanceBatch& b = batches[i];
        GpuBatch g{b.primitive,
                   b.kind,
                   b.transparent,
                   b.small,
                   b.tiny,
                   b.flat,
                   b.min,
                   b.max,
                   b.casters,
                   GLsizei(b.instances.size()),
                   GLsizei(spans[i].indexCount),
                   spans[i].firstIndex,
                   firstInstances[i]};
        staticBatches.push_back(g);
    }
    glBindVertexArray(0);
}

void Renderer::Impl::gatherEnvironment(const SceneCache& c) {
    static const RenderSettings defaults;
    const RenderSettings& s = c.settings ? *c.settings : defaults;
    env = Environment{};
    float ai = s.ambientIntensity;
    env.ambient = {s.ambientColor.r * ai, s.ambientColor.g * ai, s.ambientColor.b * ai, 1};
    env.fog = s.fog;
    env.fogMode = s.fogMode;
    env.fogDensity = s.fogDensity, env.fogStart = s.fogStartDistance, env.fogEnd = s.fogEndDistance;
    env.fogColor = s.fogColor;
    env.reflection = s.reflectionIntensity;
    const Material& sky = s.skyMaterial;
    env.skyTop = sky.getColor("top");
    env.skyHorizon = sky.getColor("horizon");
    env.skyGround = sky.getColor("ground");
    env.stars = std::clamp(sky.getFloat("stars", 0), 0.0f, 1.0f);
    float dayLight = std::clamp((luma(env.skyTop) - 0.12f) / 0.3f, 0.0f, 1.0f);
    env.night = std::max(env.stars, 1 - dayLight);

    // The sun: the one the settings name, else the brightest directional light that shines.
    const Light* sun = nullptr;
    if (s.sun && !s.sun->destroyed() && s.sun->running()) sun = s.sun;
    if (!sun) {
        for (const SceneCache* cache : {&active, &persistent})
            for (const Light* l : cache->lights)
                if (!l->destroyed() && l->running() && l->type == LightType::Directional &&
                    (!sun || l->intensity > sun->intensity))
                    sun = l;
    }
    if (sun) {
        env.sunDir = (-sun->direction()).normalized();
        float i = sun->intensity;
        env.sunColor = {sun->color.r * i, sun->color.g * i, sun->color.b * i, 1};
        env.shadowStrength =
            sun->shadows == LightShadows::None ? 0 : std::clamp(sun->shadowStrength, 0.0f, 1.0f);
        // A light from below the horizon lights nothing.
        if (env.sunDir.y < -0.05f) env.sunColor = Color::black(), env.shadowStrength = 0;
    }
}

namespace {

PoolLight toPool(const Light& l) {
    PoolLight p;
    p.position = l.object()->position();
    p.range = l.range;
    p.color = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1};
    if (l.type == LightType::Spot) {
        p.direction = l.direction();
        p.cosHalfAngle = std::cos(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
    }
    return p;
}

bool shines(const Light* l) {
    return !l->destroyed() && l->running() && l->type != LightType::Directional && l->intensity > 0 &&
           l->range > 0;
}

}  // namespace

void Renderer::Impl::bakePools() {
    // Lamps of the static city never move: bake them again only when the set that shines changes.
    std::vector<const Light*> now;
    for (const Light* l : active.lights)
        if (l->object()->isStatic() && shines(l)) now.push_back(l);
    if (poolScene == staticScene && now == fixedSet) return;
    poolScene = staticScene;
    fixedSet = std::move(now);
    fixedLights.clear();
    for (const Light* l : fixedSet) fixedLights.push_back(toPool(*l));
    pools.bake(fixedLights);
    ++poolVersion;
    glBindTexture(GL_TEXTURE_2D, poolTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pools.width(), pools.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pools.pixels().data());
}

void Renderer::Impl::gatherLights(Vec3 eye) {
    bakePools();
    movingLights.clear();
    halos.clear();
    auto addHalo = [&](const Light& l) {
        // A soft glow round the light itself: lamp heads read from afar, headlights when they face you.
        Vec3 p = l.object()->position();
        float d = distance(p, eye);
        if (d >= kHaloDistance || int(halos.size()) >= kMaxHalos * 4) return;
        float k = 0.55f * std::clamp(l.intensity, 0.2f, 2.0f);
        float size = 0.28f * std::sqrt(l.range) * std::clamp(std::sqrt(l.intensity), 0.5f, 1.6f);
        if (l.type == LightType::Spot) {
            float facing = d > 1e-3f ? dot(l.direction(), (eye - p) / d) : 0;
            if (facing <= 0) return;
            float t = std::clamp(facing / 0.6f, 0.0f, 1.0f);
            k *= t * t * (3 - 2 * t);
            size = 0.3f + 0.05f * std::sqrt(l.range);
        }
        Color c{l.color.r * k, l.color.g * k, l.color.b * k, 1};
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& cn : corners)
            halos.push_back({p.x, p.y, p.z, cn[0] * size, cn[1] * size, 1, c.r, c.g, c.b, c.a});
    };
    for (const Light* l : fixedSet) addHalo(*l);
    for (const SceneCache* cache : {&active, &persistent}) {
        for (const Light* l : cache->lights) {
            if (!shines(l) || (cache == &active && l->object()->isStatic())) continue;
            movingLights.push_back(toPool(*l));
            addHalo(*l);
        }
    }
    TexelRect changed = pools.update(movingLights);
    if (!changed.empty()) {
        glBindTexture(GL_TEXTURE_2D, poolTex);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pools.width());
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, changed.x0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, changed.z0);
        glTexSubImage2D(GL_TEXTURE_2D, 0, changed.x0, changed.z0, changed.x1 - changed.x0,
                        changed.z1 - changed.z0, GL_RGBA, GL_UNSIGNED_BYTE, pools.pixels().data());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    }
    stats.lights = int(fixedLights.size() + movingLights.size());
}

void Renderer::Impl::gatherDynamic(Vec3 eye, float farDist) {
    records.clear();
    for (SceneCache* cache : {&active, &persistent}) {
        for (RendererEntry& e : cache->dynamics) {
            if (e.renderer->destroyed() || !e.renderer->drawn()) continue;
            InstanceBuilder::append(*e.renderer, cache->modelOf(e), records);
        }
        // Statics of the persistent scene move with it between scenes: drawn as moving objects.
        if (cache == &persistent)
            for (RendererEntry& e : cache->statics)
                if (!e.renderer->destroyed() && e.renderer->drawn())
                    InstanceBuilder::append(*e.renderer, cache->modelOf(e), records);
    }
    // Beyond the fog nothing shows; keep the rest, opaque grouped, transparent one by one.
    dynamicTransparent.clear();
    dynamicTargeted.clear();
    size_t keep = 0;
    for (InstanceRecord& r : records) {
        if (boxDistance(eye, r.min, r.max) > farDist) continue;
        bool targeted =
            !r.transparent && r.material &&
            (r.material->getFloat("_Activate_Target") > 0 || r.material->getFloat("_Activate_Target_2") > 0 ||
             r.material->getFloat("_Activate_Target_3") > 0 ||
             r.material->getFloat("_Activate_Target_4") > 0);
        if (r.transparent)
            dynamicTransparent.push_back(r);
        else if (targeted && r.kind == ShaderKind::Standard)
            dynamicTargeted.push_back(r);
        else
            records[keep++] = r;
    }
    records.resize(keep);
    ensureLayersOf(records);
    ensureLayersOf(dynamicTransparent);
    ensureLayersOf(dynamicTargeted);
    InstanceBatcher::groupByKind(records, dynamicGroups);
    dynamicUpload.clear();
    dynamicGroupOffset.assign(dynamicGroups.size(), 0);
    for (size_t g = 0; g < dynamicGroups.size(); ++g) {
        dynamicGroupOffset[g] = dynamicUpload.size() * sizeof(InstanceData);
        dynamicUpload.insert(dynamicUpload.end(), dynamicGroups[g].instances.begin(),
                             dynamicGroups[g].instances.end());
    }
    dynamicTransparentOffset = dynamicUpload.size() * sizeof(InstanceData);
    for (const InstanceRecord& r : dynamicTransparent) dynamicUpload.push_back(r.data);
    for (const InstanceRecord& r : dynamicTargeted) dynamicUpload.push_back(r.data);
    size_t bytes = std::max<size_t>(dynamicUpload.size(), 1) * sizeof(InstanceData);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max(bytes, dynamicBytes)), nullptr, GL_STREAM_DRAW);
    dynamicBytes = std::max(bytes, dynamicBytes);
    if (!dynamicUpload.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(dynamicUpload.size() * sizeof(InstanceData)),
                        dynamicUpload.data());
}

void Renderer::Impl::gatherEffects(const View& v) {
    effects.clear();
    effectOrder.clear();
    for (const SceneCache* cache : {&active, &persistent})
        for (const ParticleEffect* p : cache->particles)
            if (!p->destroyed() && p->running() && p->particleCount() > 0)
                effectOrder.push_back({distance(p->object()->position(), v.pos), p});
    // Back to front, so blended smoke over fire reads right.
    std::sort(effectOrder.begin(), effectOrder.end(), [](auto& a, auto& b) { return a.first > b.first; });
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& [d, p] : effectOrder) {
        for (const ParticleEffect::Particle& q : p->particles()) {
            Color c = p->colorOf(q);
            float s = p->sizeOf(q) * 0.5f;
            if (c.a <= 0.002f || s <= 0) continue;
            float add = luma(c) > 0.3f ? 1.0f : 0.0f;  // sparks and flames add light, smoke covers
            for (const auto& cn : corners)
                effects.push_back({q.position.x, q.position.y, q.position.z, cn[0] * s, cn[1] * s, add, c.r,
                                   c.g, c.b, c.a});
        }
    }
}

// --- views ------------------------------------------------------------------------------------------

View Renderer::Impl::cameraView(const Camera& cam, int w, int h) const {
    View v;
    const ViewportRect& r = cam.rect;
    float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
    float x1 = std::clamp(r.x + r.width, 0.0f, 1.0f), y1 = std::clamp(r.y + r.height, 0.0f, 1.0f);
    v.x = int(std::lround(x0 * float(w))), v.y = int(std::lround(y0 * float(h)));
    v.w = std::max(1, int(std::lround(x1 * float(w))) - v.x),
    v.h = std::max(1, int(std::lround(y1 * float(h))) - v.y);
    const SceneObject* o = cam.object();
    v.pos = o->position();
    v.forward = o->forward();
    v.view = viewMatrix(v.pos, o->rotation());
    float aspect = float(v.w) / float(v.h);
    float nearZ = std::max(0.01f, cam.nearClipPlane);
    v.farDist = std::min(std::max(cam.farClipPlane, nearZ + 1), fogCutoff(env));
    v.proj = cam.orthographic
                 ? Mat4::orthographic(-cam.orthographicSize * aspect, cam.orthographicSize * aspect,
                                      -cam.orthographicSize, cam.orthographicSize, nearZ, v.farDist)
                 : Mat4::perspective(std::clamp(cam.fieldOfView, 1.0f, 179.0f), aspect, nearZ, v.farDist);
    v.viewProj = v.proj * v.view;
    v.frustum = Frustum::fromMatrix(v.viewProj);
    v.clear = cam.clearFlags;
    v.clearColor = cam.clearColor;
    return v;
}

void Renderer::Impl::renderMap(float time) {
    const uint64_t version = staticVersion * 1000003u + poolVersion;
    if (mapValid && mapVersion == version) return;
    mapVersion = version;
    mapValid = true;
    // A square round the static city, seen straight down, north up.
    float x0 = 1e30f, z0 = 1e30f, x1 = -1e30f, z1 = -1e30f;
    for (const GpuBatch& b : staticBatches) {
        x0 = std::min(x0, b.min.x), x1 = std::max(x1, b.max.x);
        z0 = std::min(z0, b.min.z), z1 = std::max(z1, b.max.z);
    }
    if (staticBatches.empty()) x0 = z0 = -100, x1 = z1 = 100;
    mapSize = std::max(x1 - x0, z1 - z0) + 20;
    mapMinX = (x0 + x1 - mapSize) * 0.5f, mapMinZ = (z0 + z1 - mapSize) * 0.5f;
    const float half = mapSize * 0.5f;
    View v;
    v.map = true;
    v.w = v.h = kMapSize;
    v.pos = {mapMinX + half, 600, mapMinZ + half};
    Quat down = Quat::euler(90, 0, 0);
    v.forward = down * Vec3::forward();
    v.view = viewMatrix(v.pos, down);
    v.farDist = 1200;
    v.proj = Mat4::orthographic(-half, half, -half, half, 1, v.farDist);
    v.viewProj = v.proj * v.view;
    v.frustum = Frustum::fromMatrix(v.viewProj);
    v.clear = CameraClear::Color;
    v.clearColor = {0.05f, 0.06f, 0.1f, 1};
    glBindFramebuffer(GL_FRAMEBUFFER, minimapFbo);
    renderView(v, time);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Renderer::Impl::mapWindow(const MiniMap& m, float uv[8]) const {
    // The corners of the map's square (top left, top right, bottom right, bottom left), turned with
    // the target when the map turns with it, so the markers MiniMap places land on what they mark.
    const SceneObject* t = m.target && !m.target->destroyed() ? m.target : m.object();
    Vec3 c = t->position();
    float yaw = 0;
    if (m.rotateWithTarget && t != m.object()) {
        Vec3 f = t->forward();
        yaw = std::atan2(f.x, f.z) * kRad2Deg;
    }
    Quat turn = Quat::axisAngle(Vec3::up(), yaw);
    const float r = std::max(1.0f, m.range);
    const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        Vec3 w = c + turn * Vec3{corners[i][0] * r, 0, corners[i][1] * r};
        uv[i * 2] = (w.x - mapMinX) / mapSize;
        uv[i * 2 + 1] = (w.z - mapMinZ) / mapSize;
    }
    return mapValid;
}

// --- drawing ----------------------------------------------------------------------------------------

void Renderer::Impl::drawStatic(const GpuBatch& b) {
    runCounts.push_back(b.indexCount);
    runOffsets.push_back(reinterpret_cast<const void*>(b.firstIndex * sizeof(uint32_t)));
    stats.triangles += b.indexCount / 3;
    stats.instances += b.count;
}

void Renderer::Impl::flushStatic() {
    if (runCounts.empty()) return;
    glBindVertexArray(staticVao);
    glMultiDrawElements(GL_TRIANGLES, runCounts.data(), GL_UNSIGNED_INT, runOffsets.data(),
                        GLsizei(runCounts.size()));
    ++stats.drawCalls;
    runCounts.clear();
    runOffsets.clear();
}

void Renderer::Impl::draw(Primitive p, GLsizei instances) {
    const MeshRange& r = ranges[int(p)];
    glDrawElementsInstancedBaseVertex(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                                      reinterpret_cast<void*>(size_t(r.firstIndex) * sizeof(uint32_t)),
                                      instances, r.baseVertex);
    ++stats.drawCalls;
    stats.triangles += r.count / 3 * instances;
    stats.instances += instances;
}

void Renderer::Impl::uploadFrame(const View& v, float time) {
    FrameBlock f{};
    copyMat(f.viewProj, v.viewProj);
    copyMat(f.view, v.view);
    copyMat(f.proj, v.proj);
    copyMat(f.invViewProj, inverse(v.viewProj));
    copyMat(f.shadow, shadowMatrix);
    set4(f.camPos, v.pos.x, v.pos.y, v.pos.z, time);
    Color amb = env.ambient;
    if (v.map)
        amb = {std::max(amb.r * 2.5f, 0.32f), std::max(amb.g * 2.5f, 0.34f), std::max(amb.b * 2.5f, 0.42f),
               1};
    set4(f.ambientSky, amb.r, amb.g, amb.b, env.night);
    set4(f.ambientGround, amb.r * 0.55f, amb.g * 0.55f, amb.b * 0.6f, v.map ? 0.0f : env.reflection);
    bool shadows = shadowsOn && !v.map;
    set4(f.sunDir, env.sunDir.x, env.sunDir.y, env.sunDir.z, shadows ? env.shadowStrength : 0.0f);
    set4(f.sunColor, env.sunColor.r, env.sunColor.g, env.sunColor.b, 0.0006f);
    bool fog = env.fog && !v.map;
    set4(f.fogColor, env.fogColor.r, env.fogColor.g, env.fogColor.b, fog ? 1.0f : 0.0f);
    if (!fog) {
        set4(f.fog, 1, 0, 0, 0);
    } else if (env.fogMode == FogMode::Linear) {
        float span = std::max(env.fogEnd - env.fogStart, 1e-3f);
        set4(f.fog, env.fogEnd / span, 1 / span, 0, 0);
    } else if (env.fogMode == FogMode::Exponential) {
        set4(f.fog, 1, 0, env.fogDensity * kLog2e, 0);  // the shaders take powers of two
    } else {
        set4(f.fog, 1, 0, 0, env.fogDensity * env.fogDensity * kLog2e);
    }
    set4(f.skyTop, env.skyTop.r, env.skyTop.g, env.skyTop.b, env.stars);
    set4(f.skyHorizon, env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b, 1);
    set4(f.skyGround, env.skyGround.r, env.skyGround.g, env.skyGround.b, 1);
    set4(f.pool, pools.originX(), pools.originZ(), 1 / (pools.texel() * float(pools.width())),
         1 / (pools.texel() * float(pools.height())));
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &f);
}

void Renderer::Impl::drawBatches(const View& v, bool transparent) {
    struct Visible {
        float d;
        const GpuBatch* b;
    };
    std::vector<Visible> vis;
    vis.reserve(staticBatches.size());
    for (const GpuBatch& b : staticBatches) {
        if (b.transparent != transparent) continue;
        float d = boxDistance(v.pos, b.min, b.max);
        if (d > (v.map ? v.farDist : reachOf(b, v))) continue;
        if (!v.frustum.intersectsBox(b.min, b.max)) continue;
        vis.push_back({d, &b});
    }
    // Blended far to near. Opaque near to far, so hidden pixels fail the depth test before they are
    // shaded, with what lies flat on the ground last and its top layers first: the buildings hide most
    // of the ground, and pavements and marks hide the road slab under them.
    auto flat = [](const GpuBatch* b) { return b->flat; };
    std::sort(vis.begin(), vis.end(), [&](const Visible& a, const Visible& b) {
        if (transparent) return a.d > b.d;
        if (flat(a.b) != flat(b.b)) return !flat(a.b);
        if (flat(a.b) && a.b->max.y != b.b->max.y) return a.b->max.y > b.b->max.y;
        return a.d < b.d;
    });
    auto programOf = [&](const Visible& x) {
        int k = int(x.b->kind);
        return transparent ? &world[k][1] : x.d > kFarDistance && !v.map ? &far[k] : &world[k][0];
    };
    if (!transparent && !v.map && cullInstances) {
        drawCulled(v, vis.data(), vis.size(), programOf);
        return;
    }
    const GlProgram* current = nullptr;
    for (const Visible& x : vis) {
        const GlProgram* p = programOf(x);
        if (p != current) {
            flushStatic();
            p->use();
            current = p;
        }
        drawStatic(*x.b);
    }
    flushStatic();
}

template <class Visible, class ProgramOf>
void Renderer::Impl::drawCulled(const View& v, const Visible* vis, size_t n, ProgramOf&& programOf) {
    // Whole batches passed; here each instance is tested, and of a box only the faces that look at the
    // eye are kept. The indices of what is left go up once for the view.
    culledIndices.clear();
    culledRuns.clear();
    const MeshData& boxMesh = meshes[int(Primitive::Box)];
    for (size_t i = 0; i < n; ++i) {
        const GpuBatch& b = *vis[i].b;
        const GlProgram* p = programOf(vis[i]);
        if (culledRuns.empty() || culledRuns.back().program != p)
            culledRuns.push_back({p, culledIndices.size(), 0});
        const float reach = reachOf(b, v);
        const StaticInstance* first = staticInstances.data() + b.firstInstance;
        for (const StaticInstance* si = first; si != first + b.count; ++si) {
            if (boxDistance(v.pos, si->min, si->max) > reach || !v.frustum.intersectsBox(si->min, si->max))
                continue;
            if (si->primitive != Primitive::Box) {
                for (uint32_t k : meshes[int(si->primitive)].indices)
                    culledIndices.push_back(si->firstVertex + k);
                stats.instances += 1;
                continue;
            }
            const float* r = si->rows;
            const Vec3 c0{r[0], r[4], r[8]}, c1{r[1], r[5], r[9]}, c2{r[2], r[6], r[10]};
            const Vec3 t{r[3], r[7], r[11]};
            const float flip = dot(c0, cross(c1, c2)) < 0 ? -1.0f : 1.0f;
            const Vec3 cof[3] = {cross(c1, c2) * flip, cross(c2, c0) * flip, cross(c0, c1) * flip};
            const Vec3 axis[3] = {c0, c1, c2};
            // Faces in the mesh's order: +x, -x, +y, -y, +z, -z; each four corners and six indices.
            for (int f = 0; f < 6; ++f) {
                const int a = f / 2;
                const float sgn = (f & 1) ? -1.0f : 1.0f;
                const Vec3 centre = t + axis[a] * (0.5f * sgn);
                if (dot(v.pos - centre, cof[a] * sgn) <= 0) continue;
                for (int k = 0; k < 6; ++k)
                    culledIndices.push_back(si->firstVertex + boxMesh.indices[size_t(f * 6 + k)]);
            }
            stats.instances += 1;
        }
        culledRuns.back().count = culledIndices.size() - culledRuns.back().first;
    }
    if (culledIndices.empty()) return;
    glBindVertexArray(culledVao);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(culledIndices.size() * sizeof(uint32_t)),
                 culledIndices.data(), GL_STREAM_DRAW);
    for (const CulledRun& run : culledRuns) {
        if (run.count == 0) continue;
        run.program->use();
        glDrawElements(GL_TRIANGLES, GLsizei(run.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(run.first * sizeof(uint32_t)));
        ++stats.drawCalls;
        stats.triangles += int(run.count / 3);
    }
}

void Renderer::Impl::drawDynamic(const View&) {
    glBindVertexArray(dynamicVao);
    int current = -1;
    for (size_t g = 0; g < dynamicGroups.size(); ++g) {
        const InstanceBatch& b = dynamicGroups[g];
        if (b.instances.empty() || b.transparent) continue;
        int k = int(b.kind);
        if (k != current) {
            world[k][0].use();
            current = k;
        }
        instanceAttributes(dynamicVbo, dynamicGroupOffset[g]);
        draw(b.primitive, GLsizei(b.instances.size()));
    }
    // Objects with effect targets, one by one with their targets.
    if (dynamicTargeted.empty()) return;
    targetProgram.use();
    const size_t base = dynamicTransparentOffset + dynamicTransparent.size() * sizeof(InstanceData);
    static const char* const kActive[4] = {"_Activate_Target", "_Activate_Target_2", "_Activate_Target_3",
                                           "_Activate_Target_4"};
    static const char* const kTarget[4] = {"_target", "_target2", "_target3", "_target4"};
    for (size_t i = 0; i < dynamicTargeted.size(); ++i) {
        const Material& m = *dynamicTargeted[i].material;
        float t[16] = {};
        for (int k = 0; k < 4; ++k) {
            if (m.getFloat(kActive[k]) <= 0) continue;
            Vec4 p = m.getVector(kTarget[k]);
            set4(t + k * 4, p.x, p.y, p.z, m.getFloat("_Radius", 2.5f));
        }
        Color g = m.colors.count("_GlowColor") ? m.getColor("_GlowColor") : Color{0.3f, 0.9f, 1.0f, 1};
        glUniform4fv(targetsLoc, 4, t);
        glUniform4f(targetGlowLoc, g.r * 2, g.g * 2, g.b * 2, 1);
        instanceAttributes(dynamicVbo, base + i * sizeof(InstanceData));
        draw(dynamicTargeted[i].primitive, 1);
    }
}

void Renderer::Impl::drawTransparent(const View& v) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    drawBatches(v, true);
    if (v.map) {
        glEnable(GL_CULL_FACE);
        return;
    }
    // Moving glows (zones) one by one, far to near.
    std::vector<std::pair<float, size_t>> order;
    for (size_t i = 0; i < dynamicTransparent.size(); ++i) {
        const InstanceRecord& r = dynamicTransparent[i];
        if (!v.frustum.intersectsBox(r.min, r.max)) continue;
        order.push_back({distance(v.pos, (r.min + r.max) * 0.5f), i});
    }
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
    glBindVertexArray(dynamicVao);
    int current = -1;
    for (auto& [d, i] : order) {
        const InstanceRecord& r = dynamicTransparent[i];
        int k = int(r.kind);
        if (k != current) {
            world[k][1].use();
            current = k;
        }
        // From outside, the far side of a glow adds little and costs as much again: only from inside
        // (standing in a zone) are both sides drawn.
        const float m = 0.5f;
        bool inside = v.pos.x > r.min.x - m && v.pos.x < r.max.x + m && v.pos.y > r.min.y - m &&
                      v.pos.y < r.max.y + m && v.pos.z > r.min.z - m && v.pos.z < r.max.z + m;
        if (inside)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        instanceAttributes(dynamicVbo, dynamicTransparentOffset + i * sizeof(InstanceData));
        draw(r.primitive, 1);
    }
    glEnable(GL_CULL_FACE);
}

void Renderer::Impl::drawBillboards(const std::vector<BillboardVertex>& verts) {
    if (verts.empty()) return;
    size_t quads = verts.size() / 4;
    glBindVertexArray(billboardVao);
    if (quads > billboardQuads) {
        billboardQuads = std::max(quads, billboardQuads * 2);
        std::vector<uint32_t> idx;
        idx.reserve(billboardQuads * 6);
        for (uint32_t q = 0; q < billboardQuads; ++q)
            idx.insert(idx.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboardEbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
    }
    size_t bytes = verts.size() * sizeof(BillboardVertex);
    glBindBuffer(GL_ARRAY_BUFFER, billboardVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(std::max(bytes, billboardBytes)), nullptr, GL_STREAM_DRAW);
    billboardBytes = std::max(bytes, billboardBytes);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), verts.data());
    billboardProgram.use();
    glDrawElements(GL_TRIANGLES, GLsizei(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    stats.triangles += int(quads * 2);
}

void Renderer::Impl::renderShadows(const View& main) {
    shadowsOn = false;
    if (env.shadowStrength <= 0 || (env.sunColor.r + env.sunColor.g + env.sunColor.b) <= 0.001f) {
        staticShadowValid = false;
        return;
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.6f, 3.0f);
    shadowProgram.use();

    Vec3 centre = main.pos + main.forward * (kShadowRadius * 0.5f);
    bool recentre = !staticShadowValid || distance(centre, shadowCentre) > kShadowRecentre ||
                    dot(env.sunDir, shadowSun) < 0.9999f || shadowVersion != staticVersion;
    if (recentre) {
        // One square round what the camera looks at, on whole texels so that edges do not crawl.
        shadowCentre = centre, shadowSun = env.sunDir, shadowVersion = staticVersion;
        Quat rot =
            Quat::lookRotation(-env.sunDir, std::fabs(env.sunDir.y) > 0.99f ? Vec3::forward() : Vec3::up());
        Mat4 lightView = viewMatrix({0, 0, 0}, rot);
        Vec3 c = lightView.transformPoint(centre);
        const float texel = 2 * kShadowRadius / float(kShadowSize);
        c.x = std::floor(c.x / texel) * texel, c.y = std::floor(c.y / texel) * texel;
        Mat4 lightProj = Mat4::orthographic(c.x - kShadowRadius, c.x + kShadowRadius, c.y - kShadowRadius,
                                            c.y + kShadowRadius, -c.z - kShadowDepth, -c.z + kShadowDepth);
        shadowVP = lightProj * lightView;
        Mat4 bias;
        bias.m[0] = bias.m[5] = bias.m[10] = 0.5f;
        bias.m[12] = bias.m[13] = bias.m[14] = 0.5f;
        shadowMatrix = bias * shadowVP;

        glBindFramebuffer(GL_FRAMEBUFFER, staticShadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUniformMatrix4fv(shadowVPLoc, 1, GL_FALSE, shadowVP.m);
        Frustum lf = Frustum::fromMatrix(shadowVP);
        for (const GpuBatch& b : staticBatches) {
            if (b.transparent || b.casters == 0 || !lf.intersectsBox(b.min, b.max)) continue;
            drawStatic(b);
        }
        flushStatic();
        staticShadowValid = true;
        dirty[0] = 0, dirty[1] = 0, dirty[2] = kShadowSize, dirty[3] = kShadowSize;
    }

    // Put back the static shadows where the moving casters were, then draw them where they are now.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, staticShadowFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
    if (dirty[2] > dirty[0] && dirty[3] > dirty[1])
        glBlitFramebuffer(dirty[0], dirty[1], dirty[2], dirty[3], dirty[0], dirty[1], dirty[2], dirty[3],
                          GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    float x0 = 2, y0 = 2, x1 = -2, y1 = -2;
    for (const InstanceBatch& b : dynamicGroups) {
        if (b.instances.empty() || b.transparent || b.casters == 0) continue;
        for (const InstanceData& d : b.instances) {
            if (int(d.params2[3]) & kNoCast) continue;
            Vec3 c{d.row0[3], d.row1[3], d.row2[3]};
            // A generous square round the instance: its largest axis either way.
            float r = 0;
            for (int k = 0; k < 3; ++k)
                r = std::max(
                    r, std::sqrt(d.row0[k] * d.row0[k] + d.row1[k] * d.row1[k] + d.row2[k] * d.row2[k]));
            Vec3 p = shadowVP.transformPoint(c);
            float rr = r * 1.8f / kShadowRadius;
            x0 = std::min(x0, p.x - rr), y0 = std::min(y0, p.y - rr), x1 = std::max(x1, p.x + rr),
            y1 = std::max(y1, p.y + rr);
        }
    }
    auto texelOf = [](float ndc) {
        return std::clamp(int((ndc * 0.5f + 0.5f) * float(kShadowSize)), 0, kShadowSize);
    };
    dirty[0] = texelOf(x0) - 1, dirty[1] = texelOf(y0) - 1, dirty[2] = texelOf(x1) + 2,
    dirty[3] = texelOf(y1) + 2;
    for (int& v : dirty) v = std::clamp(v, 0, kShadowSize);
    if (dirty[2] > dirty[0] && dirty[3] > dirty[1]) {
        glUniformMatrix4fv(shadowVPLoc, 1, GL_FALSE, shadowVP.m);
        glBindVertexArray(dynamicVao);
        for (size_t g = 0; g < dynamicGroups.size(); ++g) {
            const InstanceBatch& b = dynamicGroups[g];
            if (b.instances.empty() || b.transparent || b.casters == 0) continue;
            instanceAttributes(dynamicVbo, dynamicGroupOffset[g]);
            draw(b.primitive, GLsizei(b.instances.size()));
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowsOn = true;
}

void Renderer::Impl::renderView(const View& v, float time) {
    glViewport(v.x, v.y, v.w, v.h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.x, v.y, v.w, v.h);
    glDepthMask(GL_TRUE);
    switch (v.clear) {
        case CameraClear::Sky:
            glClearColor(env.fogColor.r, env.fogColor.g, env.fogColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Color:
            glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClear::Nothing:
            break;
    }
    glDisable(GL_SCISSOR_TEST);
    uploadFrame(v, time);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowsOn && !v.map ? shadowTex : noShadowTex);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, poolTex);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    drawBatches(v, false);
    mark(3);
    if (!v.map) drawDynamic(v);  // the map picture is kept: only what never moves goes in it
    mark(4);
    if (v.clear == CameraClear::Sky && !v.map) {
        skyProgram.use();
        glBindVertexArray(emptyVao);
        glDepthMask(GL_FALSE);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        ++stats.triangles;
    }
    mark(5);
    drawTransparent(v);
    mark(6);
    if (!v.map) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        drawBillboards(halos);
        drawBillboards(effects);
    }
    mark(7);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void Renderer::Impl::drawOverlay(Engine& engine, int w, int h) {
    overlay.begin();
    UiPainter& p = overlay.painter();
    const Vec2 screen{float(w), float(h)};
    const Gui& gui = engine.gui();
    const Vec2 guiScreen{float(gui.screenWidth()), float(gui.screenHeight())};

    // The mini-map picture, unless a canvas shows it in an image of its own.
    std::vector<const Canvas*> canvases;
    for (const SceneCache* cache : {&active, &persistent})
        for (const Canvas* c : cache->canvases)
            if (!c->destroyed() && c->running()) canvases.push_back(c);
    sortForDrawing(canvases);
    float uv[8];
    bool map = minimapOf && mapWindow(*minimapOf, uv);
    p.setMapWindow(map ? uv : nullptr);
    if (map) {
        bool shownByCanvas = false;
        for (const Canvas* c : canvases)
            for (const Image* img : c->object()->getComponentsInChildren<Image>())
                if (img->sprite == "minimap" && img->running()) shownByCanvas = true;
        if (!shownByCanvas && guiScreen.x > 0 && guiScreen.y > 0) {
            const MiniMap& m = *minimapOf;
            float gx = m.screenPosition.x < 0 ? guiScreen.x + m.screenPosition.x : m.screenPosition.x;
            float gy = m.screenPosition.y < 0 ? guiScreen.y + m.screenPosition.y : m.screenPosition.y;
            float sx = screen.x / guiScreen.x, sy = screen.y / guiScreen.y;
            p.minimap({gx * sx, gy * sy, m.screenSize * sx, m.screenSize * sy});
        }
    }
    p.setFocus(UiNavigator::focused());
    for (const Canvas* c : canvases) p.canvas(*c, screen);
    if (!guiElsewhere) p.gui(gui.lastFrame(), guiScreen, screen);
    stats.drawCalls += overlay.draw(w, h, mapValid ? minimapTex : 0);
    stats.triangles += int(overlay.triangles());
}

void Renderer::Impl::adaptScale(bool measure) {
    if (scaleSetting > 0) {
        scale = std::clamp(scaleSetting, 0.25f, 1.0f);
        return;
    }
    // Keep 60 frames a second: a step down when frames take too long, a step up when there is room.
    auto now = std::chrono::steady_clock::now();
    if (measure && lastDraw.time_since_epoch().count() != 0) {
        double ms = std::chrono::duration<double, std::milli>(now - lastDraw).count();
        frameMs = frameMs <= 0 ? ms : frameMs * 0.8 + std::min(ms, 100.0) * 0.2;
        if (++sinceScaled >= 8) {
            if (frameMs > 16.2 && scale > 0.5f)
                scale = std::max(0.5f, scale - 0.05f), sinceScaled = 0;
            else if (frameMs < 12.5 && scale < 1)
                scale = std::min(1.0f, scale + 0.05f), sinceScaled = 0;
        }
    }
    if (measure) lastDraw = now;
}

GLuint Renderer::Impl::sceneTarget(int w, int h) {
    // Made at the window's full size; smaller pictures use its lower left corner, so changing the
    // share costs nothing.
    if (w <= sceneW && h <= sceneH && sceneFbo) return sceneFbo;
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenTextures(1, &sceneTex);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glBindTexture(GL_TEXTURE_2D, sceneTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    sceneW = w, sceneH = h;
    return sceneFbo;
}

void Renderer::Impl::drawFrame(Engine& engine, int fullW, int fullH, bool baseline, bool measure) {
    auto t0 = std::chrono::steady_clock::now();
    stats = RenderStats{};
    if (!ready || fullW <= 0 || fullH <= 0) return;
    if (profile) {
        glFinish();
        stageStart = std::chrono::steady_clock::now();
    }
    ++frame;
    lastEngine = &engine, lastW = fullW, lastH = fullH;
    adaptScale(measure);
    const bool scaled = scale < 0.999f;
    const int w = scaled ? std::max(1, int(std::lround(float(fullW) * scale))) : fullW;
    const int h = scaled ? std::max(1, int(std::lround(float(fullH) * scale))) : fullH;
    const GLuint target = scaled ? sceneTarget(fullW, fullH) : 0;
    const Scene& scene = engine.scene();
    active.sync(scene, frame);
    persistent.sync(engine.persistentScene(), frame);
    syncStatic(scene);
    stats.staticBatches = int(staticBatches.size());
    gatherEnvironment(active);
    const float time = float(std::fmod(engine.time().unscaledTime(), 3600.0));

    // Cameras by depth (scene order on a tie); mini-map cameras draw into the map picture instead.
    std::vector<Camera*> cams;
    for (const SceneCache* cache : {&active, &persistent})
        for (Camera* c : cache->cameras)
            if (!c->destroyed() && c->running()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Camera*> screenCams;
    for (Camera* c : cams)
        if (!c->object()->getComponent<MiniMap>()) screenCams.push_back(c);
    minimapOf = nullptr;
    for (const SceneCache* cache : {&active, &persistent})
        for (const MiniMap* m : cache->minimaps)
            if (!m->destroyed() && m->running() && !minimapOf) minimapOf = m;

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const Camera* main = screenCams.empty() ? nullptr : screenCams.back();
    bool fullFirst = !screenCams.empty() && screenCams.front()->rect == ViewportRect{} &&
                     (screenCams.front()->clearFlags == CameraClear::Sky ||
                      screenCams.front()->clearFlags == CameraClear::Color);
    if (!fullFirst) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    if (baseline) {
        if (main) {
            View v = cameraView(*main, w, h);
            gatherLights(v.pos);
            shadowsOn = false;
            glClearColor(env.fogColor.r, env.fogColor.g, env.fogColor.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            uploadFrame(v, time);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D_ARRAY, textureArray);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, noShadowTex);
            glActiveTexture(GL_TEXTURE5);
            glBindTexture(GL_TEXTURE_2D, poolTex);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            // Grouped by program, each group in one call, as the renderer does.
            for (const GlProgram* prog : {&world[0][0], &world[1][0], &far[0], &far[1]}) {
                for (const GpuBatch& b : staticBatches) {
                    if (b.transparent) continue;
                    bool farAway = boxDistance(v.pos, b.min, b.max) > kFarDistance;
                    if ((farAway ? &far[int(b.kind)] : &world[int(b.kind)][0]) == prog) drawStatic(b);
                }
                if (runCounts.empty()) continue;
                prog->use();
                flushStatic();
            }
            glBindVertexArray(0);
        }
    } else {
        View mainView;
        if (main) mainView = cameraView(*main, w, h);
        Vec3 eye = main ? mainView.pos : Vec3{};
        gatherLights(eye);
        gatherDynamic(eye, main ? mainView.farDist : 1e9f);
        if (main) gatherEffects(mainView);
        mark(0);
        if (main) renderShadows(mainView);
        mark(1);
        if (minimapOf) renderMap(time);
        mark(2);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        for (Camera* c : screenCams) {
            View v = c == main ? mainView : cameraView(*c, w, h);
            renderView(v, time);
        }
    }
    if (scaled) {
        // Stretched over the window by drawing it (a scaled blit costs several times as much here).
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, fullW, fullH);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        presentProgram.use();
        glUniform2f(presentScaleLoc, float(w) / float(sceneW), float(h) / float(sceneH));
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, sceneTex);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        ++stats.drawCalls;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!baseline) drawOverlay(engine, fullW, fullH);
    mark(8);
    stats.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// --- the public face --------------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() = default;

void Renderer::prepare() {
    impl_->overlay.prepare(kFontDir);
}

bool Renderer::init(std::string& error) {
    if (impl_->ready) return true;
    if (impl_->init(error)) return true;
    impl_->shutdown();
    impl_->ready = false;
    return false;
}

void Renderer::drawFrame(Engine& engine, int drawableWidth, int drawableHeight) {
    impl_->drawFrame(engine, drawableWidth, drawableHeight, false);
}

void Renderer::drawStaticOnly(Engine& engine, int drawableWidth, int drawableHeight) {
    impl_->drawFrame(engine, drawableWidth, drawableHeight, true);
}

std::vector<uint8_t> Renderer::readPixels(int& w, int& h) {
    w = h = 0;
    Impl& m = *impl_;
    if (!m.ready || !m.lastEngine || !Engine::exists() || &Engine::current() != m.lastEngine) return {};
    RenderStats keep = m.stats;
    m.drawFrame(*m.lastEngine, m.lastW, m.lastH, false, false);
    m.stats = keep;
    w = m.lastW, h = m.lastH;
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    // GL rows start at the bottom; pictures start at the top.
    const size_t row = size_t(w) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = px.data() + size_t(y) * row;
        uint8_t* b = px.data() + size_t(h - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return px;
}

RenderStats Renderer::stats() const {
    return impl_->stats;
}

void Renderer::shutdown() {
    impl_->shutdown();
}

void Renderer::setResolutionScale(float scale) {
    impl_->scaleSetting = std::max(0.0f, scale);
    impl_->scale = scale > 0 ? std::clamp(scale, 0.25f, 1.0f) : 1.0f;
}

void Renderer::setGuiDrawnElsewhere(bool elsewhere) {
    impl_->guiElsewhere = elsewhere;
}

bool Renderer::picture(std::string_view name, unsigned& texture, float uv[4], float& borderShare) const {
    GLuint t = 0;
    bool own = impl_->overlay.picture(name, t, uv, borderShare);
    texture = t;
    return own;
}

float Renderer::resolutionScale() const {
    return impl_->scale;
}

}  // namespace nr
