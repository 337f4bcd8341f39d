#pragma once
// GLSL sources of the renderer (OpenGL 3.3 core). The world shader's variants come from #defines:
// STATIC (the city, spelled out in world space), WINDOWS (facades), TRANSPARENT (blended glow and
// water), TARGETS (effect targets), NOTEX (a pattern's average instead of its texture), NOSHADOW (no
// shadow map lookup).

namespace nr::render::shaders {

/// The per-view uniform block every world program reads (std140, binding 0).
extern const char* const kFrameBlock;
extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kStarVertex;
extern const char* const kStarFragment;
extern const char* const kMoonVertex;
extern const char* const kMoonFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
extern const char* const kPresentVertex;
extern const char* const kPresentFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace nr::render::shaders
