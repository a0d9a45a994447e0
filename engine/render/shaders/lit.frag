// Variants are chosen by defines put in front: TEXTURED, SHADOWS, ALPHA_TEST
// (software GL runs both sides of a uniform branch).
in vec4 vColor;
in vec2 vUV;
in vec3 vShadowPos;
in float vNdl;
flat in float vNdlFlat;
in float vFog;
in float vAlong;
in float vEdgeOn;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;
uniform int uUseTex;
uniform int uShadowOn;
uniform float uShadowStrength;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform int uFlat;
uniform int uLit;
uniform float uCutoff;
uniform int uPremul;
uniform vec4 uStripeColor;
uniform float uStripeLength;
uniform vec4 uRimColor;
out vec4 fragColor;
void main() {
  vec4 base = uColor * vColor;
#ifdef TEXTURED
  base *= texture(uMainTex, vUV);
#endif
#ifdef ALPHA_TEST
  // Software GL shades every pixel of a draw that may discard before it
  // tests depth, so only cut-out materials get this.
  if (base.a < uCutoff) discard;
#endif
  // Bands of uStripeLength metres along the mesh, every other one in the stripe colour
  // (alpha 0: none). Cheaper than a branch on software GL, which runs both sides.
  float band = step(0.5, fract(vAlong / (2.0 * uStripeLength)));
  base.rgb = mix(base.rgb, uStripeColor.rgb, uStripeColor.a * band);
  vec3 rgb = base.rgb;
  if (uLit != 0) {
    float ndl = uFlat != 0 ? vNdlFlat : vNdl;
    float lit = 1.0;
#ifdef SHADOWS
    // Outside the map counts as lit: a white border where there is one
    // (desktop GL), a test where there is not (GLES 3.0).
#ifdef GL_ES
    if (all(greaterThan(vShadowPos, vec3(0.0))) && all(lessThan(vShadowPos, vec3(1.0))))
#endif
    lit = mix(1.0, texture(uShadowMap, vShadowPos), uShadowStrength);
#endif
    rgb = base.rgb * (uAmbient + uLightColor * (ndl * lit));
  }
  // A rim in uRimColor where the surface turns away from the eye (alpha 0: none); it is
  // opaque, so a see-through body keeps a bright outline.
  float rim = uRimColor.a * smoothstep(0.3, 0.85, vEdgeOn);
  rgb = mix(rgb, uRimColor.rgb, rim);
  base.a = max(base.a, rim);
  rgb = mix(uFogColor, rgb, vFog);
  if (uPremul != 0) rgb *= base.a;
  fragColor = vec4(rgb, base.a);
}
