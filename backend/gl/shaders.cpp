/*
 * GLSL kept as strings in three vertex and fragment pairs: lit surfaces, depth only, and textured
 * quads. None of the sources carries a version line, so the text from prefix() has to go in front
 * before the driver sees them. The lit and depth vertex stages paste in the same worldPose(),
 * which keeps a mesh's shadow in step with its drawn shape. Within a pair, data passes from stage
 * to stage through out and in variables matched by name, so a rename has to be made on both sides.
 */
#include "backend/gl/shaders.h"

#include <string>

namespace rd::shaders {

// Shared by the lit and the depth programs: positions to world space, rigidly or (SKINNED) by up to
// four bones. Separate programs for the two: the rigid one, which draws most meshes, then neither
// compiles nor runs the bone array's lookups.
#define RD_WORLD_TRANSFORM                                                                    \
  "layout(location = 0) in vec3 aPosition;\n"                                                 \
  "layout(location = 1) in vec3 aNormal;\n"                                                   \
  "#ifdef SKINNED\n"                                                                          \
  "layout(location = 3) in vec4 aBones;\n"                                                    \
  "layout(location = 4) in vec4 aWeights;\n"                                                  \
  "uniform mat4 uBones[MAX_BONES];\n"                                                         \
  "void worldPose(out vec4 world, out vec3 normal) {\n"                                       \
  "  mat4 skin = uBones[int(aBones.x)] * aWeights.x + uBones[int(aBones.y)] * aWeights.y +\n" \
  "              uBones[int(aBones.z)] * aWeights.z + uBones[int(aBones.w)] * aWeights.w;\n"  \
  "  world = skin * vec4(aPosition, 1.0);\n"                                                  \
  "  normal = mat3(skin) * aNormal;\n"                                                        \
  "}\n"                                                                                       \
  "#else\n"                                                                                   \
  "uniform mat4 uModel;\n"                                                                    \
  "uniform mat3 uNormalMatrix;\n"                                                             \
  "void worldPose(out vec4 world, out vec3 normal) {\n"                                       \
  "  world = uModel * vec4(aPosition, 1.0);\n"                                                \
  "  normal = uNormalMatrix * aNormal;\n"                                                     \
  "}\n"                                                                                       \
  "#endif\n"

// Bone weights have to sum to 1: world.xyz is used without dividing by w, so weights adding up to
// 0.5 would pull the vertex halfway to the origin. The normal goes out unnormalized because
// interpolation would shorten it anyway, and the fragment stage normalizes it per pixel. Only the
// shadow lookup is moved along the normal, by a distance in world units; the drawn position stays
// put. Attribute locations are shared with the macro, which takes 0 and 1, plus 3 and 4 when
// skinned, leaving 2 for colour.
const char* const kLitVertex = RD_WORLD_TRANSFORM R"(
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vShadowCoord;
void main() {
  vec4 world;
  vec3 normal;
  worldPose(world, normal);
  vWorld = world.xyz;
  vNormal = normal;
  vColor = aColor;
  // Sampling the shadow map a little off the surface keeps lit faces free of self-shadowing.
  vShadowCoord = uShadowMatrix * vec4(world.xyz + normalize(normal) * uShadowNormalOffset, 1.0);
  gl_Position = uViewProjection * world;
}
)";

// Colours are authored for the screen; lighting is summed in (approximately) linear light.
// SHADING picks the kind of surface at compile time: 0 opaque, 1 unlit, 2 blended (transparent,
// or glass when uRim is 1). A software rasterizer runs every branch of a shader for every pixel,
// and compiles a small specialised program much faster than one that does everything.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vShadowCoord;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmission;

vec3 toLinear(vec3 c) { return c * c; }
vec3 toScreen(vec3 c) { return sqrt(c); }

#if SHADING == 1
void main() {
  vec3 albedo = toLinear((vColor * uColor).rgb);
  fragColor = vec4(toScreen(min(albedo + toLinear(uEmission), vec3(1.0))), 1.0);
}
#else
uniform float uGloss;
uniform vec3 uCameraPosition;
uniform vec3 uKeyDirection;  // towards the light
uniform vec3 uKeyColor;
uniform vec3 uFillDirection;
uniform vec3 uFillColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uShadowStrength;
uniform vec4 uPool;  // centre, radius (0: no falloff)
uniform float uRim;
uniform vec2 uShadowTexel;
uniform highp sampler2DShadow uShadowMap;

float shadowFactor() {
  vec3 p = vShadowCoord.xyz / vShadowCoord.w;
  if (uShadowStrength <= 0.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 1.0;
  p.z = min(p.z, 1.0);
  // Two filtered taps half a texel apart on a diagonal (each compares 2 x 2 texels): a soft edge
  // about three texels wide, at half the cost of four taps.
  vec2 o = uShadowTexel * 0.5;
  float sum = texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z)) + texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z));
  return mix(1.0, sum * 0.5, uShadowStrength);
}

void main() {
  vec4 base = vColor * uColor;
  vec3 albedo = toLinear(base.rgb);
  vec3 emission = toLinear(uEmission);
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 v = normalize(uCameraPosition - vWorld);
  // Where the key light cannot reach, the shadow map has nothing to add.
  float facing = dot(n, uKeyDirection);
  float shadow = facing > -0.25 ? shadowFactor() : 0.0;
  // Wrapped diffuse: light creeps a little past the terminator, for the soft toy-like look.
  vec3 toPool = vWorld - uPool.xyz;
  float pool = uPool.w > 0.0 ? 1.0 / (1.0 + dot(toPool, toPool) / (uPool.w * uPool.w)) : 1.0;
  float key = clamp((facing + 0.25) / 1.25, 0.0, 1.0) * pool;
  float fill = max(dot(n, uFillDirection), 0.0);
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 light = uKeyColor * key * shadow + uFillColor * fill + ambient;
  float power = mix(8.0, 160.0, uGloss * uGloss);
  float specular = pow(max(dot(n, normalize(uKeyDirection + v)), 0.0), power) * uGloss * shadow * pool;
  vec3 highlight = uKeyColor * specular + uFillColor * pow(max(dot(n, normalize(uFillDirection + v)), 0.0), power) * uGloss * 0.5;
  vec3 color = albedo * light + emission;
#if SHADING == 0
  fragColor = vec4(toScreen(min(color + highlight, vec3(1.0))), 1.0);
#else
  float alpha = base.a;
  // Glass: edges seen at grazing angles reflect the room and turn nearly opaque.
  float rim = pow(1.0 - abs(dot(n, v)), 3.0) * uRim;
  color += (uSkyColor + uKeyColor * 0.3) * rim;
  alpha = clamp(alpha + rim * 0.6, 0.0, 1.0);
  // Premultiplied by alpha, except the highlight: it adds light even where the surface is clear.
  vec3 surface = toScreen(min(color, vec3(1.0)));
  vec3 lit = toScreen(min(color + highlight, vec3(1.0)));
  fragColor = vec4(surface * alpha + (lit - surface), alpha);
#endif
}
#endif
)";

// Has to be built with the same SKINNED choice as the lit program that draws the mesh, or the
// shadow would show another pose. The normal is computed only because worldPose() has one
// signature for both programs. Since nothing reads it, the driver may drop uNormalMatrix here and
// report its location as -1, which OpenGL ignores when the uniform is set.
const char* const kDepthVertex = RD_WORLD_TRANSFORM R"(
uniform mat4 uViewProjection;
void main() {
  vec4 world;
  vec3 normal;
  worldPose(world, normal);
  gl_Position = uViewProjection * world;
}
)";

// The useful result is the depth that rasterization writes from gl_Position; the constant colour
// matters only if a colour buffer is attached. With no discard and no depth write here, the GPU
// can still reject hidden pixels before running the shader.
const char* const kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* const kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aSdf;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec2 vSdf;
void main() {
  vUv = aUv;
  vColor = aColor;
  vSdf = aSdf;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Atlas and vertex colours are premultiplied by alpha.
const char* const kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vSdf;
out vec4 fragColor;
uniform sampler2D uAtlas;
void main() {
  vec4 t = texture(uAtlas, vUv);
  if (vSdf.x < 0.0) {
    fragColor = t * vColor;
  } else {
    fragColor = vColor * smoothstep(vSdf.x - vSdf.y, vSdf.x + vSdf.y, t.a);
  }
}
)";

#undef RD_WORLD_TRANSFORM

// Each define must end with a newline, or it would swallow the first line of what follows.
// kLitFragment needs SHADING defined even for opaque surfaces, as GLSL does not read an unknown
// name in #if as 0. SKINNED needs MAX_BONES beside it to size the bone array.
std::string prefix(bool gles, const std::string& defines) {
  // The version line must come before everything else in a shader. GLES fragment shaders have no
  // default float precision, so without the second line a plain float would not compile.
  std::string p =
      gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  return p + defines;
}

}  // namespace rd::shaders
