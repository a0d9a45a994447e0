/*
 * Turns the live particles of a list of systems into camera-facing quads and draws them blended.
 * Draw expands the particles on the CPU into one shared array, notes the vertex range of each
 * system, uploads the array once and then issues one draw per range, so the caller's order is
 * kept. The constructor prepares two shader variants and one vertex layout, and the destructor
 * frees them, so both need a current GL context.
 */
#include "engine/render/ParticlePass.h"

#include <glm/gtc/type_ptr.hpp>
#include <string>

#include "engine/render/GLUtil.h"
#include "engine/render/GpuResources.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderSources.h"

namespace vexo {

namespace {
constexpr int kFloatsPerVertex = 9;  // position 3, colour 4, uv 2
}

ParticlePass::ParticlePass() {
  programs_[0] = GL::BuildProgram(shaders::kParticleVert, shaders::kParticleFrag, "particle");
  programs_[1] =
      GL::BuildProgram(shaders::kParticleVert, std::string("#define ROUND_DOT\n") + shaders::kParticleFrag, "particle");
  for (int k = 0; k < 2; ++k) {
    const GLuint p = programs_[k];
    uniforms_[k] = {glGetUniformLocation(p, "uViewProj"), glGetUniformLocation(p, "uTex"),
                    glGetUniformLocation(p, "uFog"),      glGetUniformLocation(p, "uFogColor"),
                    glGetUniformLocation(p, "uEye"),      glGetUniformLocation(p, "uTint")};
  }
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // The buffer must be bound before the attribute pointers are set, because each pointer captures
  // the buffer bound at that moment. With 4-byte floats the stride is 36 bytes, colour starts at
  // byte 12 and uv at byte 28.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = kFloatsPerVertex * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(7 * sizeof(float)));
  glBindVertexArray(0);
}

ParticlePass::~ParticlePass() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
  for (GLuint p : programs_) glDeleteProgram(p);
}

void ParticlePass::Draw(const Matrix4x4& view, const Matrix4x4& viewProj, const Vector3& eye,
                        const std::vector<std::pair<float, const ParticleSystem*>>& systems, GpuResources& gpu,
                        RenderStats& stats) {
  // Row 0 and row 1 of the view rotation are the camera's right and up axes in world space.
  // Building the corners from them turns each quad towards the camera without a matrix per
  // particle.
  const Vector3 right{view[0][0], view[1][0], view[2][0]};
  const Vector3 up{view[0][1], view[1][1], view[2][1]};
  data_.clear();
  std::vector<std::pair<size_t, size_t>> ranges;
  for (auto& [d, ps] : systems) {
    const size_t start = data_.size() / kFloatsPerVertex;
    for (const Particle& p : ps->particles()) {
      const Vector3 c = ps->WorldPosition(p);
      const float h = p.size * 0.5f;
      const Vector3 corners[4] = {c + (-right - up) * h, c + (right - up) * h, c + (right + up) * h, c + (-right + up) * h};
      const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      // Two triangles share the diagonal from corner 0 to corner 2, so a particle adds 6 vertices,
      // or 54 floats.
      for (int k : {0, 1, 2, 0, 2, 3}) {
        data_.insert(data_.end(), {corners[k].x, corners[k].y, corners[k].z, p.color.r, p.color.g, p.color.b,
                                   p.color.a, uvs[k].x, uvs[k].y});
      }
    }
    // A system without particles still gets a range, of length zero, because the draw loop looks
    // up ranges by the same index as systems.
    ranges.push_back({start, data_.size() / kFloatsPerVertex - start});
    stats.particles += ps->particleCount();
  }
  if (data_.empty()) return;
  const auto& settings = RenderSettings::Get();
  // Counting down leaves program 0 bound at the end, which is what the starting value of `program`
  // below relies on.
  for (int k = 1; k >= 0; --k) {
    const Uniforms& u = uniforms_[k];
    glUseProgram(programs_[k]);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(u.eye, eye.x, eye.y, eye.z);
    glUniform3f(u.fog, settings.fogStartDistance, settings.fogEndDistance, settings.fog ? 1.0f : 0.0f);
    glUniform3f(u.fogColor, settings.fogColor.r, settings.fogColor.g, settings.fogColor.b);
    glUniform1i(u.tex, 0);
  }
  int program = 0;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data_.size() * sizeof(float)), data_.data(), GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  // Quads that wrote depth would hide the blended ones drawn behind them later.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (size_t i = 0; i < systems.size(); ++i) {
    const ParticleSystem* ps = systems[i].second;
    if (ps->blend == ParticleBlend::Additive) {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    // Without a material or without a texture on it, the round dot variant is used.
    auto tex = ps->material ? ps->material->mainTexture() : nullptr;
    const int want = tex ? 0 : 1;
    if (want != program) {
      program = want;
      glUseProgram(programs_[program]);
    }
    Color tint = ps->material ? ps->material->color() : Color::white();
    // Uniform values belong to a program and persist between draws, so the tint is set for each
    // system or the previous one's would remain.
    glUniform4f(uniforms_[program].tint, tint.r, tint.g, tint.b, tint.a);
    if (tex) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, gpu.TextureFor(tex));
    }
    glDrawArrays(GL_TRIANGLES, GLint(ranges[i].first), GLsizei(ranges[i].second));
    ++stats.drawCalls;
  }
  glBindVertexArray(0);
  // The depth mask also governs glClear, so leaving it off would stop a later depth clear from
  // working.
  glDepthMask(GL_TRUE);
}

}  // namespace vexo
