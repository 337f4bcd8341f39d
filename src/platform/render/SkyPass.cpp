#include "platform/render/SkyPass.h"

#include "platform/render/Renderer.h"
#include "platform/render/Shaders.h"
#include "platform/render/WorldPrograms.h"

namespace nr::render {

bool SkyPass::init(std::string& error) {
    if (!program_.build("sky", withFrameBlock(shaders::kSkyVertex), withFrameBlock(shaders::kSkyFragment), "",
                        error))
        return false;
    program_.bindBlock("Frame", 0);
    glGenVertexArrays(1, &vao_);
    return true;
}

void SkyPass::release() {
    program_.release();
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vao_ = 0;
}

void SkyPass::draw(RenderStats& stats) {
    program_.use();
    glBindVertexArray(vao_);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats.drawCalls;
    ++stats.triangles;
}

}  // namespace nr::render
