// Fast approximate anti-aliasing over the finished 3D picture, cut down for
// software GL: the four direct neighbours (plain fetches) tell whether an edge
// runs through the pixel and which way; the pixel is then blended from
// filtered samples along that edge (two near, two far: the far pair is left
// out where it crosses another edge), which turns the stair steps into a
// slope. Flat areas keep their pixel. Software GL runs every branch for every
// pixel, so the work is the same everywhere: 5 plain and 4 filtered reads.
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(uScene, 0) - 1;
  vec3 m = texelFetch(uScene, p, 0).rgb;
  float lN = Luma(texelFetch(uScene, min(p + ivec2(0, 1), last), 0).rgb);
  float lS = Luma(texelFetch(uScene, max(p - ivec2(0, 1), ivec2(0)), 0).rgb);
  float lE = Luma(texelFetch(uScene, min(p + ivec2(1, 0), last), 0).rgb);
  float lW = Luma(texelFetch(uScene, max(p - ivec2(1, 0), ivec2(0)), 0).rgb);
  float lM = Luma(m);
  float lMin = min(lM, min(min(lN, lS), min(lE, lW)));
  float lMax = max(lM, max(max(lN, lS), max(lE, lW)));
  // Along the edge: at right angles to the luma gradient, stretched where the gradient is faint.
  vec2 dir = vec2(lS - lN, lE - lW);
  float reduce = max((lN + lS + lE + lW) * (0.25 / 8.0), 1.0 / 128.0);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * uTexel;
  vec2 uv = gl_FragCoord.xy * uTexel;
  vec3 near = 0.5 * (texture(uScene, uv - dir * (1.0 / 6.0)).rgb + texture(uScene, uv + dir * (1.0 / 6.0)).rgb);
  vec3 far = near * 0.5 + 0.25 * (texture(uScene, uv - dir * 0.5).rgb + texture(uScene, uv + dir * 0.5).rgb);
  float lFar = Luma(far);
  vec3 along = (lFar < lMin || lFar > lMax) ? near : far;
  float edge = step(max(0.04, lMax * 0.12), lMax - lMin);
  fragColor = vec4(mix(m, along, edge), 1.0);
}
