/*
 * Builds a GL program from two shader texts and answers uniform lookups from a cache. A build
 * first drops the old program and its cached locations, and a failed stage or link leaves the id
 * at 0 with a message naming the program. A GL context must be current for building, lookups and
 * the release of a built program.
 */
#include "platform/render/GlProgram.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace nr::render {

namespace {

GLuint compile(GLenum stage, std::string_view source, std::string_view defines, std::string& log) {
    // The version line stays first; the defines follow it.
    std::string text(source);
    size_t eol = text.find('\n');
    // The #line directive makes the text after the version line count from 2 again, so line
    // numbers in the log match the source however many defines went in.
    text.insert(eol == std::string::npos ? text.size() : eol + 1, std::string(defines) + "\n#line 2\n");
    GLuint s = glCreateShader(stage);
    const char* src = text.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // At least one zeroed byte, so that an empty log still reads as a terminated string.
        std::vector<char> buf(size_t(std::max(n, 1)));
        glGetShaderInfoLog(s, n, nullptr, buf.data());
        log = buf.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    release();
}

void GlProgram::release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
    locations_.clear();
}

bool GlProgram::build(std::string_view name, std::string_view vertex, std::string_view fragment,
                      std::string_view defines, std::string& error) {
    release();
    std::string log;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex, defines, log);
    if (!vs) {
        error = fmt::format("shader '{}' (vertex): {}", name, log);
        return false;
    }
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, defines, log);
    if (!fs) {
        glDeleteShader(vs);
        error = fmt::format("shader '{}' (fragment): {}", name, log);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion here and go when the program does, so a failed
    // link need not clean them up.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> buf(size_t(std::max(n, 1)));
        glGetProgramInfoLog(id_, n, nullptr, buf.data());
        error = fmt::format("shader '{}' (link): {}", name, buf.data());
        release();
        return false;
    }
    return true;
}

GLint GlProgram::loc(const char* name) {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    GLint l = glGetUniformLocation(id_, name);
    // A -1 is kept too, so a name the program lacks is looked up once per build.
    locations_.emplace(name, l);
    return l;
}

void GlProgram::bindBlock(const char* name, GLuint binding) {
    GLuint i = glGetUniformBlockIndex(id_, name);
    // The binding is stored in the program, so it has to be made again after each build.
    if (i != GL_INVALID_INDEX) glUniformBlockBinding(id_, i, binding);
}

}  // namespace nr::render
