// Lighting is worked out per vertex (exact for the flat faces of low-poly
// meshes, and much cheaper per pixel on software GL); faceted shading takes
// each triangle's provoking vertex through a flat varying. Only the shadow
// lookup and the blend stay per pixel.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uLightDir;
uniform vec3 uCameraPos;
uniform vec3 uFog;
uniform int uLit;
out vec4 vColor;
out vec2 vUV;
out vec3 vShadowPos;
out float vNdl;
flat out float vNdlFlat;
out float vFog;
out float vAlong;
out float vEdgeOn;
void main() {
  mat4 M = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = M * vec4(aPos, 1.0);
  // Inverse-transpose of a rotation-scale matrix without the inverse: divide by the squared scales.
  vec3 s2 = vec3(dot(M[0].xyz, M[0].xyz), dot(M[1].xyz, M[1].xyz), dot(M[2].xyz, M[2].xyz));
  vec3 n = normalize(mat3(M) * (aNormal / max(s2, vec3(1e-8))));
  float ndl = uLit != 0 ? max(dot(n, -uLightDir), 0.0) : 1.0;
  vNdl = ndl;
  vNdlFlat = ndl;
  vColor = aColor;
  vUV = aUV;
  // Metres along the mesh's own z from its centre (painted stripes run this way).
  vAlong = aPos.z * length(M[2].xyz);
  vec4 sp = uLightViewProj * vec4(wp.xyz + n * uNormalOffset, 1.0);
  vShadowPos = sp.xyz / sp.w * 0.5 + 0.5;
  float d = length(wp.xyz - uCameraPos);
  // 1 where the surface is seen edge-on, 0 face-on (the rim light's weight).
  vEdgeOn = 1.0 - abs(dot(n, normalize(uCameraPos - wp.xyz)));
  vFog = uFog.z > 0.5 ? clamp((uFog.y - d) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) : 1.0;
  gl_Position = uViewProj * wp;
}
