#pragma once
// GLSL sources of the renderer (OpenGL 3.3 core). Variants come from #defines the renderer adds:
// WINDOWS (facades), TRANSPARENT (blended glow and water), TARGETS (effect targets), FAR (distant
// blocks: no texture, no shadow).

namespace nr::render::shaders {

/// The per-view uniform block every world program reads (std140, binding 0).
extern const char* const kFrameBlock;
extern const char* const kWorldVertex;
extern const char* const kWorldFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kBillboardVertex;
extern const char* const kBillboardFragment;
extern const char* const kPresentVertex;
extern const char* const kPresentFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace nr::render::shaders
