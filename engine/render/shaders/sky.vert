// The sky is one triangle over the screen, drawn after the opaque pass. As a
// grid of small triangles with the colour per vertex it cost ~2 ms more a
// frame on one llvmpipe thread even with no sky in view: software GL walks
// each small triangle's edges through every tile it touches before the depth
// test throws the pixels away, while a triangle that wholly covers a tile
// takes its fast path. The view ray is interpolated (exact: the inverse
// projection is linear in homogeneous coordinates) and the gradient worked
// out per pixel, which is paid only where the sky shows.
uniform mat4 uInvViewProj;
out vec4 vFar;  // every corner has w = 1: interpolated linearly on screen
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
