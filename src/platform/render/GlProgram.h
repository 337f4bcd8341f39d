#pragma once
// A linked GLSL program with its uniform locations looked up once by name.

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace nr::render {

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    /// Compiles and links; `defines` goes right after the version line of both stages. False with
    /// `error` holding the compiler's log when a stage does not build.
    bool build(std::string_view name, std::string_view vertex, std::string_view fragment,
               std::string_view defines, std::string& error);
    void release();
    void use() const { glUseProgram(id_); }
    GLuint id() const { return id_; }
    /// Location of a uniform (-1 when the program has none by that name).
    GLint loc(const char* name);
    /// Binds a uniform block of the program to a binding point, when it has the block.
    void bindBlock(const char* name, GLuint binding);

  private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

}  // namespace nr::render
