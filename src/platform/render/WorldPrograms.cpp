/*
 * Builds the variants of the world shader from one pair of sources and a block of defines each,
 * and keeps them in programs_ under the index of their row in kVariants. Requests go through
 * get(), which compiles on first use and remembers a failure in failed_. release() clears both, so
 * that a later request compiles afresh.
 */
#include "platform/render/WorldPrograms.h"

#include "platform/render/Shaders.h"
#include "platform/services/Console.h"

namespace nr::render {

namespace {

struct Variant {
    const char* name;
    const char* defines;
    bool shadow;  // the shadow map's depth-only program
};

// In the order of WorldPrograms' indices: moving [kind][blended], targets, city by cityIndex, shadows,
// moving plain [blended].
const Variant kVariants[] = {
    {"world", "", false},
    {"world blended", "#define TRANSPARENT 1\n", false},
    {"windows", "#define WINDOWS 1\n", false},
    {"windows blended", "#define WINDOWS 1\n#define TRANSPARENT 1\n", false},
    {"world with targets", "#define TARGETS 1\n", false},
    {"city plain", "#define STATIC 1\n#define NOTEX 1\n#define NOSHADOW 1\n", false},
    {"city plain shadowed", "#define STATIC 1\n#define NOTEX 1\n", false},
    {"city textured", "#define STATIC 1\n#define NOSHADOW 1\n", false},
    {"city textured shadowed", "#define STATIC 1\n", false},
    {"city windows", "#define STATIC 1\n#define WINDOWS 1\n#define NOSHADOW 1\n", false},
    {"city windows shadowed", "#define STATIC 1\n#define WINDOWS 1\n", false},
    {"shadow", "", true},
    {"city shadow", "#define STATIC 1\n", true},
    {"world plain", "#define NOTEX 1\n", false},
    {"world plain blended", "#define NOTEX 1\n#define TRANSPARENT 1\n", false},
};

}  // namespace

// Only the first marker is replaced (7 is its length); a source without one comes back unchanged.
std::string withFrameBlock(const char* source) {
    std::string s(source);
    size_t at = s.find("@FRAME@");
    if (at != std::string::npos) s.replace(at, 7, shaders::kFrameBlock);
    return s;
}

bool WorldPrograms::compile(int i, std::string& error) {
    // This ties the number of rows to the indices, not their order: shadowed city windows are
    // kCity (5) plus cityIndex 5, so row 10 has to hold them.
    static_assert(std::size(kVariants) == kCount);
    const Variant& v = kVariants[i];
    GlProgram& p = programs_[i];
    if (v.shadow) return p.build(v.name, shaders::kShadowVertex, shaders::kShadowFragment, v.defines, error);
    if (!p.build(v.name, withFrameBlock(shaders::kWorldVertex), withFrameBlock(shaders::kWorldFragment),
                 v.defines, error))
        return false;
    p.bindBlock("Frame", 0);
    // glUniform1i writes to the program in use, so this has to come first. The program keeps its
    // texture units, so setting them once is enough.
    p.use();
    glUniform1i(p.loc("uTex"), kPatternUnit);
    glUniform1i(p.loc("uShadowMap"), kShadowUnit);
    glUniform1i(p.loc("uPoolMap"), kPoolUnit);
    return true;
}

bool WorldPrograms::build(std::string& error) {
    return compile(0, error);
}

GlProgram& WorldPrograms::get(int i) {
    GlProgram& p = programs_[i];
    // A variant that failed is returned as it is, so it is not compiled again at each draw.
    if (p.id() || failed_[i]) return p;
    std::string error;
    if (!compile(i, error)) {
        failed_[i] = true;  // said once; its draws then draw nothing
        logError("renderer: {}", error);
    }
    return p;
}

void WorldPrograms::release() {
    for (int i = 0; i < kCount; ++i) {
        programs_[i].release();
        failed_[i] = false;
    }
}

}  // namespace nr::render
