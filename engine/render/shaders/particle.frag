in vec4 vColor;
in vec2 vUV;
in float vFog;
uniform sampler2D uTex;
uniform vec4 uTint;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
#ifdef ROUND_DOT
  // Particles without a texture are a soft round dot: a smoothstep of the
  // distance from the centre, worked out here rather than read from a texture
  // (a filtered lookup is the dearest thing in this shader on software GL).
  float a = clamp(1.0 - length(vUV * 2.0 - 1.0), 0.0, 1.0);
  vec4 c = vColor * uTint * vec4(1.0, 1.0, 1.0, a * a * (3.0 - 2.0 * a));
#else
  vec4 c = vColor * uTint * texture(uTex, vUV);
#endif
  fragColor = vec4(mix(uFogColor, c.rgb, vFog), c.a);
}
