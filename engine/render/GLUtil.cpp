/*
 * Compiles shader programs and uploads RGBA8 textures for desktop GL and GLES from the same
 * inputs. The g_es flag selects the header that Compile puts before each shader body, so SetIsES
 * has to be called before the first program is built. Failures travel up as a zero name plus a
 * message, and BuildProgram turns them into an exception. The texture functions leave the texture
 * they handled bound to the active unit.
 */
#include "engine/render/GLUtil.h"

#include <stdexcept>
#include <vector>

namespace vexo::GL {

namespace {
bool g_es = false;

// Returns 0 on failure, with the driver's log in `error` if one was given, and deletes the shader
// object itself so the caller has nothing to release.
GLuint Compile(GLenum type, const std::string& body, std::string* error) {
  const std::string src = std::string(ShaderHeader()) + body;
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the terminating null and may be 0; at least one byte keeps the
    // buffer non-empty.
    std::string log(size_t(std::max(1, len)), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    if (error) *error = (type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

void SetIsES(bool es) { g_es = es; }
bool IsES() { return g_es; }

const char* ShaderHeader() {
  return g_es ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

GLuint CompileProgram(const std::string& vertexBody, const std::string& fragmentBody, std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, error);
  if (!fs) {
    // The vertex shader has already compiled by now and would leak without this.
    glDeleteShader(vs);
    return 0;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // GL only marks attached shaders for deletion, so they live on until the program is deleted, and
  // both the success and the failure path are covered here.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
    std::string log(size_t(std::max(1, len)), '\0');
    glGetProgramInfoLog(prog, len, nullptr, log.data());
    if (error) *error = "link: " + log;
    glDeleteProgram(prog);
    return 0;
  }
  return prog;
}

GLuint BuildProgram(const std::string& vertexBody, const std::string& fragmentBody, const char* what) {
  std::string error;
  const GLuint p = CompileProgram(vertexBody, fragmentBody, &error);
  if (!p) throw std::runtime_error(std::string("cannot build the ") + what + " shader: " + error);
  return p;
}

GLuint UploadTextureRGBA8(const std::uint8_t* pixels, int width, int height, bool linear, bool mipmaps, bool repeat) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // A mipmap filter is chosen only when a mip chain will exist; without one the texture would be
  // incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : (linear ? GL_LINEAR : GL_NEAREST));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  UpdateTextureRGBA8(tex, pixels, width, height, mipmaps);
  return tex;
}

void UpdateTextureRGBA8(GLuint texture, const std::uint8_t* pixels, int width, int height, bool mipmaps) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL's rows start at the bottom; images start at the top: flip while uploading.
  std::vector<std::uint8_t> flipped(size_t(width) * size_t(height) * 4);
  const size_t row = size_t(width) * 4;
  for (int y = 0; y < height; ++y) {
    // Row y of the copy comes from row height - 1 - y: for height 3, rows 0, 1, 2 are taken from
    // rows 2, 1, 0.
    std::copy(pixels + size_t(height - 1 - y) * row, pixels + size_t(height - y) * row, flipped.data() + size_t(y) * row);
  }
  // Respecifies the whole level, so an update may also change the texture's size.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  // The smaller levels don't follow level 0 by themselves and would keep showing the old image.
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

}  // namespace vexo::GL
