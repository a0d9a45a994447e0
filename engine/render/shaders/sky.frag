in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
out vec4 fragColor;
void main() {
  vec3 v = vFar.xyz / vFar.w - uEye;
  float y = v.y * inversesqrt(dot(v, v));
  // Ease-out towards the zenith: a quick rise off the horizon.
  float up = clamp(y, 0.0, 1.0);
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, up * (2.0 - up)) : mix(uHorizon, uBottom, clamp(-y * 4.0, 0.0, 1.0));
  fragColor = vec4(c, 1.0);
}
