layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uFog;
out vec4 vColor;
out vec2 vUV;
out float vFog;
void main() {
  vColor = aColor;
  vUV = aUV;
  // Per corner, as the lit shader does: a quad is small against the fog's span.
  float d = length(aPos - uEye);
  vFog = uFog.z > 0.5 ? clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) : 1.0;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
