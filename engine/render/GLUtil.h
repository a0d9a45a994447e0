#pragma once
// Small OpenGL helpers shared by the renderer and the UI module. Call them
// only on the main thread while the render system's context is current
// (inside Render, overlay passes or RenderCameraInto).
#include <epoxy/gl.h>

#include <cstdint>
#include <string>

namespace vexo::GL {

// "#version 330 core" on desktop GL, "#version 300 es" (+ precision) on GLES.
const char* ShaderHeader();
bool IsES();
// Compiles and links a program from shader bodies written without a
// #version line (the header is prepended). Returns 0 and fills `error` on failure.
GLuint CompileProgram(const std::string& vertexBody, const std::string& fragmentBody, std::string* error = nullptr);
// CompileProgram that throws std::runtime_error("cannot build the <what> shader: ...") on failure.
GLuint BuildProgram(const std::string& vertexBody, const std::string& fragmentBody, const char* what);
// A 2D texture from RGBA8 rows (top row first, as images are stored).
GLuint UploadTextureRGBA8(const std::uint8_t* pixels, int width, int height, bool linear = true, bool mipmaps = false,
                          bool repeat = false);
void UpdateTextureRGBA8(GLuint texture, const std::uint8_t* pixels, int width, int height, bool mipmaps = false);

// Used by the render system when the context is made.
void SetIsES(bool es);

}  // namespace vexo::GL
