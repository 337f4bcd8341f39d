#pragma once
// The world shader's programs, one per variant: the moving objects' (instanced, by kind, opaque or
// blended, with effect targets) and the static city's (spelled out in world space, by kind, with or
// without the pattern texture and the shadow map), and the shadow map's two. Each is compiled the first
// time it is asked for: a scene that never shows a variant never waits for it.

#include "platform/render/DrawInstance.h"
#include "platform/render/GlProgram.h"

#include <string>

namespace nr::render {

class WorldPrograms {
  public:
    /// Texture units the world programs read.
    static constexpr int kPatternUnit = 0, kShadowUnit = 1, kPoolUnit = 5;

    /// Compiles the most used variant, to find out whether the context can; false with `error` when not.
    bool build(std::string& error);
    void release();

    GlProgram& moving(ShaderKind k, bool transparent) { return get(int(k) * 2 + (transparent ? 1 : 0)); }
    /// The same, for what moves in plain colours (no pattern texture to read; standard kind only).
    GlProgram& movingPlain(bool transparent) { return get(kMovingPlain + (transparent ? 1 : 0)); }
    /// The program for a moving instance: plain when its pattern is plain white.
    GlProgram& movingFor(const InstanceData& d, ShaderKind k, bool transparent) {
        return k == ShaderKind::Standard && d.params[0] == 0 ? movingPlain(transparent)
                                                             : moving(k, transparent);
    }
    /// Opaque moving objects that glow round effect targets (uTargets, uTargetGlow).
    GlProgram& targets() { return get(kTargets); }
    GLint targetsLoc() { return targets().loc("uTargets"); }
    GLint targetGlowLoc() { return targets().loc("uTargetGlow"); }
    /// A static city program: by kind, textured (standard only) and shadowed.
    GlProgram& city(ShaderKind k, bool textured, bool shadowed) {
        return cityByIndex(cityIndex(k, textured, shadowed));
    }
    static constexpr int kCityPrograms = 6;
    static int cityIndex(ShaderKind k, bool textured, bool shadowed) {
        return k == ShaderKind::Windows ? 4 + (shadowed ? 1 : 0) : (textured ? 2 : 0) + (shadowed ? 1 : 0);
    }
    GlProgram& cityByIndex(int i) { return get(kCity + i); }

    /// Depth only, into the shadow map (uLightViewProj).
    GlProgram& shadowMoving() { return get(kShadowMoving); }
    GlProgram& shadowCity() { return get(kShadowCity); }
    GLint shadowMovingVP() { return shadowMoving().loc("uLightViewProj"); }
    GLint shadowCityVP() { return shadowCity().loc("uLightViewProj"); }

  private:
    static constexpr int kTargets = 4, kCity = 5, kShadowMoving = kCity + kCityPrograms,
                         kShadowCity = kShadowMoving + 1, kMovingPlain = kShadowCity + 1,
                         kCount = kMovingPlain + 2;
    GlProgram& get(int variant);
    bool compile(int variant, std::string& error);

    GlProgram programs_[kCount];
    bool failed_[kCount] = {};
};

/// A shader source with the frame block put in at its @FRAME@ marker.
std::string withFrameBlock(const char* source);

}  // namespace nr::render
