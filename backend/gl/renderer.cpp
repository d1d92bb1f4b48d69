// renderer.cpp — the OpenGL ES 3 renderer: programs, the shadow pass, lit surfaces and screen quads.
//
// Index of this file:
//   [SECTION] Lighting kinds and surfaces
//   [SECTION] State: start-up and programs
//   [SECTION] Drawing
//   [SECTION] The renderer
#include "backend/gl/renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "backend/gl/atlas_layout.h"
#include "backend/gl/mesh_cache.h"
#include "backend/gl/program.h"
#include "backend/gl/quad_batch.h"
#include "backend/gl/shaders.h"
#include "backend/gl/shadow_fit.h"
#include "platform/render/mesh.h"

namespace rd {

namespace {

constexpr int kMaxBones = 48;  // 192 vertex uniform vectors: inside WebGL2's guaranteed 256
// Small, so that the shadow pass is cheap and two filtered taps still give soft edges.
constexpr int kShadowMapSize = 512;
// The lit programs' kinds (their SHADING): transparent and glass surfaces share the blended one.
enum class LitKind : size_t { Opaque, Unlit, Blended, Count };

// [SECTION] Lighting kinds and surfaces
LitKind litKind(Shading s) {
  switch (s) {
    case Shading::Unlit:
      return LitKind::Unlit;
    case Shading::Transparent:
    case Shading::Glass:
      return LitKind::Blended;
    default:
      return LitKind::Opaque;
  }
}
// The lit programs' defines, by LitKind, rigid and skinned.
constexpr const char* kLitDefines[size_t(LitKind::Count) * 2] = {
    "#define SHADING 0\n", "#define SHADING 0\n#define SKINNED\n",
    "#define SHADING 1\n", "#define SHADING 1\n#define SKINNED\n",
    "#define SHADING 2\n", "#define SHADING 2\n#define SKINNED\n"};
// The texture holds the packed rows up to the highest picture, from half of them: the driver clears
// every texel it allocates, 8 MB of them at full height, and a title screen fills a third.
constexpr int kAtlasWidth = 2048, kAtlasHeight = 1024, kAtlasStartHeight = 512;
constexpr size_t kMaxQuadsPerDraw = 16384;  // 16-bit indices

Vec3 linear(Color c, float scale = 1) { return Vec3{c.r * c.r, c.g * c.g, c.b * c.b} * scale; }

void uniform3(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }

// The inverse transpose keeps normals perpendicular to surfaces under uneven scaling: a world
// matrix that doubles x halves the normal's x. Lengths are not restored here. The output is column
// by column, as GL expects.
void normalMatrix(const Mat4& world, float out[9]) {
  Mat4 n = world.inverse().transposed();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = n.at(r, c);
}

// One blended or opaque surface to draw, rigid or skinned.
struct SurfaceItem {
  const MeshData* mesh;
  // Points into the RenderFrame, as skinned and surface do, so an item is good only during the
  // render() call that made it.
  const Mat4* world;
  const SkinnedDraw* skinned;  // nullptr for rigid meshes
  size_t slot;                 // skinned: the draw's index, which names its morph slot
  const Surface* surface;
  // Distance along the camera's forward axis to the centre of the bounds, not the straight-line
  // distance.
  float depth;
  size_t order;  // as added: equal depths keep it
};

}  // namespace

// [SECTION] State: start-up and programs
struct GlRenderer::State {
  // The rigid programs start building with the renderer, the skinned ones on first use (a frame
  // compiles only what it draws).
  struct Variant {
    Program program;
    // Starts at 0, while render() counts from 1, so a new variant gets its uniforms on first use.
    uint64_t frame = 0;  // the frame whose uniforms it holds
  };
  std::array<Variant, size_t(LitKind::Count) * 2> lit;  // by LitKind, rigid and skinned
  std::array<Variant, 2> depth;                         // rigid and skinned
  std::string prefix;
  Program quad;
  MeshCache meshes{kMaxBones};
  AtlasLayout atlas{kAtlasWidth, kAtlasHeight, kAtlasStartHeight};
  GLuint atlasTexture = 0, shadowTexture = 0, shadowFramebuffer = 0;
  int atlasRows = 0;  // of atlasTexture
  GLuint quadVao = 0, quadVertices = 0, quadIndices = 0;
  std::vector<QuadVertex> worldQuads, screenQuads;
  std::vector<SurfaceItem> opaque, blended;  // this frame's, kept to reuse their storage
  std::vector<float> boneScratch;
  RenderStats stats;
  struct Current {  // the frame being drawn, for the lit programs' first use in it
    uint64_t number = 0;
    const RenderFrame* frame = nullptr;
    Mat4 viewProjection;
    ShadowFrustum shadow;
    bool shadows = false;
  } current;

  bool init(std::string& error);
  bool ready(std::string& error);
  ~State();
  static GLuint newAtlasTexture(int rows);
  void growAtlas();
  void uploadAtlas();
  void drawShadowPass(const RenderFrame& f);
  bool use(Variant& v, const char* defines, const char* vertex, const char* fragment);
  Program* litProgram(Shading shading, bool skinned);
  Program* depthProgram(bool skinned);
  void setFrameUniforms(Program& p);
  void drawSurface(const SurfaceItem& item);
  void drawGeometry(Program& p, const MeshData& mesh, const Mat4& world, const SkinnedDraw* skinned,
                    size_t slot);
  void drawQuads(const std::vector<QuadVertex>& vertices, const Mat4& viewProjection);
};

bool GlRenderer::State::init(std::string& error) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) {
    error = "no current GL context";
    return false;
  }
  bool gles = std::strstr(version, "OpenGL ES") != nullptr;
  prefix = shaders::prefix(gles, "#define MAX_BONES " + std::to_string(kMaxBones) + "\n");
  atlasRows = atlas.textureHeight();
  atlasTexture = newAtlasTexture(atlasRows);

  glGenTextures(1, &shadowTexture);
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  glGenVertexArrays(1, &quadVao);
  glBindVertexArray(quadVao);
  glGenBuffers(1, &quadVertices);
  glBindBuffer(GL_ARRAY_BUFFER, quadVertices);
  const GLsizei stride = sizeof(QuadVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, rgba)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(QuadVertex, sdfEdge)));
  std::vector<uint16_t> idx;
  idx.reserve(kMaxQuadsPerDraw * 6);
  for (size_t q = 0; q < kMaxQuadsPerDraw; ++q)
    for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(uint16_t(q * 4 + size_t(k)));
  glGenBuffers(1, &quadIndices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  // Last, so that nothing above waits for the driver's compiles.
  for (size_t k = 0; k < lit.size(); k += 2)
    lit[k].program.start(prefix + kLitDefines[k], shaders::kLitVertex, shaders::kLitFragment);
  depth[0].program.start(prefix, shaders::kDepthVertex, shaders::kDepthFragment);
  quad.start(prefix, shaders::kQuadVertex, shaders::kQuadFragment);
  return true;
}

// The questions that wait for the driver, asked once it has had time to answer (a context that
// cannot run our shaders fails here).
bool GlRenderer::State::ready(std::string& error) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "shadow map framebuffer incomplete";
    return false;
  }
  // Stops at the first failure, leaving its log in error. The other rigid variants are not waited
  // for here: use() finishes them when something first needs them.
  return lit[0].program.finish(error) && depth[0].program.finish(error) && quad.finish(error);
}

// Runs before the members' own destructors, which free the programs and the mesh buffers.
GlRenderer::State::~State() {
  GLuint textures[] = {atlasTexture, shadowTexture};
  glDeleteTextures(2, textures);
  glDeleteFramebuffers(1, &shadowFramebuffer);
  glDeleteVertexArrays(1, &quadVao);
  GLuint buffers[] = {quadVertices, quadIndices};
  glDeleteBuffers(2, buffers);
}

GLuint GlRenderer::State::newAtlasTexture(int rows) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasWidth, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // No mipmaps: pictures are drawn near their own size, and rebuilding the chain of a large atlas
  // on a software rasterizer costs more than a frame.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// A taller texture for the rows the layout now reaches, holding the pictures of the old one.
void GlRenderer::State::growAtlas() {
  GLuint grown = newAtlasTexture(atlas.textureHeight());
  GLuint read = 0;
  glGenFramebuffers(1, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlasTexture, 0);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, kAtlasWidth, atlasRows);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &read);
  glDeleteTextures(1, &atlasTexture);
  atlasTexture = grown;
  atlasRows = atlas.textureHeight();
}

// Taking the uploads empties the queue, so each picture is sent once and a frame without new
// sprites costs nothing here.
void GlRenderer::State::uploadAtlas() {
  auto uploads = atlas.takeUploads();
  if (uploads.empty()) return;
  glBindTexture(GL_TEXTURE_2D, atlasTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (const AtlasUpload& u : uploads)
    glTexSubImage2D(GL_TEXTURE_2D, 0, u.x, u.y, u.width, u.height, GL_RGBA, GL_UNSIGNED_BYTE, u.rgba.get());
}

// The program must already be in use, since glUniform writes to the current one. Both the shadow
// pass and the main pass come through here.
void GlRenderer::State::drawGeometry(Program& p, const MeshData& mesh, const Mat4& world,
                                     const SkinnedDraw* skinned, size_t slot) {
  const GpuMesh& g = meshes.get(mesh);
  GLuint vao = g.vao;
  if (skinned) {
    // Bones missing from the draw (or a rigid draw of a skinned mesh) follow the world matrix.
    size_t count = std::min<size_t>(std::max<size_t>(mesh.boneNames.size(), 1), kMaxBones);
    // At least one matrix is sent, because vertices without skin data hang on bone 0, and at most
    // kMaxBones: a mesh with 60 bones sends 48, and MeshCache has tied the rest to bone 0.
    boneScratch.resize(count * 16);
    for (size_t b = 0; b < count; ++b)
      std::memcpy(&boneScratch[b * 16], (b < skinned->skin.size() ? skinned->skin[b] : world).m,
                  sizeof(float) * 16);
    glUniformMatrix4fv(p.uniform("uBones"), GLsizei(count), GL_FALSE, boneScratch.data());
    // With all weights at zero the shared mesh is drawn as it is, and no morph buffer is made or
    // updated.
    bool morph = std::any_of(skinned->blendWeights.begin(), skinned->blendWeights.end(),
                             [](float w) { return w != 0; });
    // The shadow pass and the main pass give the same slot, mesh and weights, so the positions are
    // morphed once and reused for the later draws of the frame.
    if (morph && !mesh.blendShapes.empty()) vao = meshes.morphed(slot, mesh, skinned->blendWeights);
  } else {
    float n[9];
    normalMatrix(world, n);
    glUniformMatrix4fv(p.uniform("uModel"), 1, GL_FALSE, world.m);
    glUniformMatrix3fv(p.uniform("uNormalMatrix"), 1, GL_FALSE, n);
  }
  glBindVertexArray(vao);
  // A morphed vertex array shares the base mesh's index buffer, so the same count serves both.
  glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats.drawCalls;
  // Counts what is submitted, not what is distinct: a visible blended mesh that casts a shadow
  // adds its triangles three times.
  stats.triangles += g.indexCount / 3;
}

// [SECTION] Drawing
void GlRenderer::State::drawShadowPass(const RenderFrame& f) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  // glClear leaves the depth alone while depth writes are off, so they are switched on first.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);  // open shapes (a glass, a quad) cast from both sides
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths away from the light, so that lit surfaces do not shadow themselves
  // through rounding. It is switched off again below to keep the main pass's depths exact.
  glPolygonOffset(2.0f, 4.0f);
  if (Program* p = depthProgram(false))
    for (const MeshDraw& d : f.meshes)
      if (d.mesh && d.castShadows) drawGeometry(*p, *d.mesh, d.world, nullptr, 0);
  // The skinned program is fetched inside the loop, so its build does not start until a frame has
  // a skinned caster. The index i doubles as the morph slot and must match the one render() passes
  // on.
  for (size_t i = 0; i < f.skinned.size(); ++i)
    if (const SkinnedDraw& d = f.skinned[i]; d.mesh && d.castShadows)
      if (Program* p = depthProgram(true)) drawGeometry(*p, *d.mesh, d.world, &d, i);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Starts the variant if nothing has yet, waits for its link and makes it current. On false the
// current program is unchanged, and callers skip the draw.
bool GlRenderer::State::use(Variant& v, const char* defines, const char* vertex, const char* fragment) {
  if (!v.program.started()) v.program.start(prefix + defines, vertex, fragment);
  std::string error;
  if (!v.program.finish(error)) {
    // Said once: a failed program stays failed, without a log.
    if (!error.empty()) std::fprintf(stderr, "renderer: no program for %s%s\n", defines, error.c_str());
    return false;
  }
  glUseProgram(v.program.id());
  return true;
}

Program* GlRenderer::State::litProgram(Shading shading, bool skinned) {
  size_t k = size_t(litKind(shading)) * 2 + (skinned ? 1 : 0);
  Variant& v = lit[k];
  if (!use(v, kLitDefines[k], shaders::kLitVertex, shaders::kLitFragment)) return nullptr;
  // Uniform values stay with their program when another is used, so setting them once per frame is
  // enough however often the surfaces switch programs.
  if (v.frame != current.number) {
    setFrameUniforms(v.program);
    v.frame = current.number;
  }
  return &v.program;
}

// Works as litProgram() does, but the one per-frame uniform is the light's view-projection, not
// the camera's.
Program* GlRenderer::State::depthProgram(bool skinned) {
  Variant& v = depth[skinned ? 1 : 0];
  if (!use(v, skinned ? "#define SKINNED\n" : "", shaders::kDepthVertex, shaders::kDepthFragment))
    return nullptr;
  if (v.frame != current.number) {
    glUniformMatrix4fv(v.program.uniform("uViewProjection"), 1, GL_FALSE, current.shadow.viewProjection.m);
    v.frame = current.number;
  }
  return &v.program;
}

// The program must be current, and render() must have filled in current for this frame.
void GlRenderer::State::setFrameUniforms(Program& p) {
  const FrameLight& l = current.frame->light;
  const ShadowFrustum& sf = current.shadow;
  glUniformMatrix4fv(p.uniform("uViewProjection"), 1, GL_FALSE, current.viewProjection.m);
  glUniformMatrix4fv(p.uniform("uShadowMatrix"), 1, GL_FALSE, sf.textureMatrix.m);
  // The offset grows with the area a shadow texel covers: a texel 0.02 wide gives 0.03.
  glUniform1f(p.uniform("uShadowNormalOffset"), sf.texelSize * 1.5f);
  // Zero when no shadow pass ran this frame, as the texture then does not hold this frame's
  // depths.
  glUniform1f(p.uniform("uShadowStrength"), current.shadows ? l.shadowStrength : 0.0f);
  // The texture unit on which render() binds the shadow map; the atlas is on unit 0.
  glUniform1i(p.uniform("uShadowMap"), 1);
  glUniform2f(p.uniform("uShadowTexel"), 1.0f / kShadowMapSize, 1.0f / kShadowMapSize);
  glUniform4f(p.uniform("uPool"), l.poolCentre.x, l.poolCentre.y, l.poolCentre.z, l.poolRadius);
  uniform3(p.uniform("uCameraPosition"), current.frame->camera.position);
  // Negated to point from the surface towards the light: light travelling along (0, -1, 0) is
  // passed as (0, 1, 0).
  uniform3(p.uniform("uKeyDirection"), -l.direction.normalized());
  uniform3(p.uniform("uKeyColor"), linear(l.color, l.intensity));
  uniform3(p.uniform("uFillDirection"), -l.fillDirection.normalized());
  uniform3(p.uniform("uFillColor"), linear(l.fillColor, l.fillIntensity));
  uniform3(p.uniform("uSkyColor"), linear(l.ambientSky));
  uniform3(p.uniform("uGroundColor"), linear(l.ambientGround));
}

// Relies on the culling, blending and depth-write state that render() sets before each list. A
// surface whose program failed to build is left out, and the rest of the frame goes on.
void GlRenderer::State::drawSurface(const SurfaceItem& it) {
  const Surface& s = *it.surface;
  Program* program = litProgram(s.shading, it.skinned != nullptr);
  if (!program) return;
  Program& p = *program;
  glUniform4f(p.uniform("uColor"), s.color.r, s.color.g, s.color.b, s.color.a);
  glUniform3f(p.uniform("uEmission"), s.emission.r, s.emission.g, s.emission.b);
  glUniform1f(p.uniform("uGloss"), s.gloss);
  // Opaque surfaces need a single draw: back faces are culled, and the depth test sorts out the
  // remainder.
  if (!s.blended()) {
    drawGeometry(p, *it.mesh, *it.world, it.skinned, it.slot);
    return;
  }
  glUniform1f(p.uniform("uRim"), s.shading == Shading::Glass ? 1.0f : 0.0f);
  // Far side first, then the near side over it.
  glCullFace(GL_FRONT);
  drawGeometry(p, *it.mesh, *it.world, it.skinned, it.slot);
  // Also puts culling back to what render() chose, ready for the next surface.
  glCullFace(GL_BACK);
  drawGeometry(p, *it.mesh, *it.world, it.skinned, it.slot);
}

// Expects whole quads, four vertices each, and a quad program already finished by ready().
void GlRenderer::State::drawQuads(const std::vector<QuadVertex>& v, const Mat4& viewProjection) {
  if (v.empty()) return;
  glUseProgram(quad.id());
  glUniformMatrix4fv(quad.uniform("uViewProjection"), 1, GL_FALSE, viewProjection.m);
  glUniform1i(quad.uniform("uAtlas"), 0);
  glBindVertexArray(quadVao);
  glBindBuffer(GL_ARRAY_BUFFER, quadVertices);
  // Chunks of at most what 16-bit indices reach, each uploaded and drawn on its own.
  for (size_t first = 0; first < v.size(); first += kMaxQuadsPerDraw * 4) {
    // 20000 quads are 80000 vertices: the first chunk takes 65536 and the second 14464, which is
    // 3616 quads or 21696 indices.
    size_t n = std::min(kMaxQuadsPerDraw * 4, v.size() - first);
    // Respecifying the whole buffer lets the driver hand out fresh storage instead of waiting for
    // the previous chunk's draw to finish reading.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n * sizeof(QuadVertex)), v.data() + first, GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(n / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++stats.drawCalls;
    // Four vertices make two triangles, hence half the vertex count.
    stats.triangles += int(n / 2);
  }
}

// [SECTION] The renderer
bool softwareRasterizer() {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return r && (std::strstr(r, "llvmpipe") || std::strstr(r, "softpipe") || std::strstr(r, "SwiftShader"));
}

// Multisampling multiplies the work per pixel, which a CPU renderer pays for directly, so it gets
// none.
int defaultSamples() { return softwareRasterizer() ? 0 : 4; }

GlRenderer::GlRenderer(std::unique_ptr<State> state) : s_(std::move(state)) {}
// Defined here, where State is a complete type, because deleting it through the unique_ptr
// requires that.
GlRenderer::~GlRenderer() = default;

// Returns while the driver may still be compiling, so the caller can do other work; ready() must
// succeed before the first render(). On failure the result is null and error says why.
std::unique_ptr<GlRenderer> GlRenderer::start(std::string& error) {
  auto state = std::make_unique<State>();
  if (!state->init(error)) return nullptr;
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(state)));
}

bool GlRenderer::ready(std::string& error) { return s_->ready(error); }

// The blocking form of start() and ready(). If either fails, the half-built renderer is destroyed
// on return.
std::unique_ptr<GlRenderer> GlRenderer::create(std::string& error) {
  auto renderer = start(error);
  if (!renderer || !renderer->ready(error)) return nullptr;
  return renderer;
}

RenderStats GlRenderer::render(const RenderFrame& f, int width, int height, GLuint framebuffer) {
  auto start = std::chrono::steady_clock::now();
  State& s = *s_;
  s.stats = {};
  const FrameCamera& cam = f.camera;
  float aspect = height > 0 ? float(width) / float(height) : 1;
  Mat4 view = Mat4::view(cam.position, cam.rotation);
  Mat4 viewProjection = Mat4::perspective(cam.fieldOfView, aspect, cam.nearClip, cam.farClip) * view;
  ViewBasis basis = ViewBasis::of(cam);

  // Opaque surfaces from front to back (hidden pixels fail the depth test before shading), blended
  // ones from back to front; what lies outside the view is only drawn into the shadow map.
  std::vector<SurfaceItem>& opaque = s.opaque;
  std::vector<SurfaceItem>& blended = s.blended;
  opaque.clear();
  blended.clear();
  Bounds casters;
  auto add = [&](const MeshData* mesh, const Mat4& world, const SkinnedDraw* skinned, size_t slot,
                 const Surface& surface, bool cast) {
    if (!mesh || mesh->indices.empty()) return;
    Bounds b;
    if (skinned && !skinned->skin.empty())
      for (const Mat4& bone : skinned->skin) b.addBox(mesh->boundsMin, mesh->boundsMax, bone);
    else
      b.addBox(mesh->boundsMin, mesh->boundsMax, world);
    if (cast) casters.addBox(b.min, b.max, Mat4{});
    if (outsideFrustum(b, viewProjection)) return;
    float depth = dot(b.centre() - cam.position, basis.forward);
    std::vector<SurfaceItem>& list = surface.blended() ? blended : opaque;
    list.push_back({mesh, &world, skinned, slot, &surface, depth, list.size()});
  };
  for (const MeshDraw& d : f.meshes) add(d.mesh, d.world, nullptr, 0, d.surface, d.castShadows);
  for (size_t i = 0; i < f.skinned.size(); ++i)
    add(f.skinned[i].mesh, f.skinned[i].world, &f.skinned[i], i, f.skinned[i].surface,
        f.skinned[i].castShadows);
  // A plain sort with the order as tie-break: a stable sort would allocate a buffer every frame.
  std::sort(opaque.begin(), opaque.end(), [](const SurfaceItem& a, const SurfaceItem& b) {
    return a.depth != b.depth ? a.depth < b.depth : a.order < b.order;
  });
  std::sort(blended.begin(), blended.end(), [](const SurfaceItem& a, const SurfaceItem& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  });

  s.worldQuads.clear();
  s.screenQuads.clear();
  buildWorldQuads(f, basis, s.atlas, s.worldQuads);
  buildScreenQuads(f.screen, s.atlas, s.screenQuads);
  if (s.atlas.textureHeight() != s.atlasRows) {
    // Quads built before the texture grew carry the old coordinates: built again, all placed.
    s.growAtlas();
    s.worldQuads.clear();
    s.screenQuads.clear();
    buildWorldQuads(f, basis, s.atlas, s.worldQuads);
    buildScreenQuads(f.screen, s.atlas, s.screenQuads);
  }
  s.uploadAtlas();

  ShadowFrustum sf;
  bool shadows = f.light.shadowStrength > 0 && fitShadow(casters, f.light.direction, kShadowMapSize, sf);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glFrontFace(GL_CW);  // meshes wind their front faces clockwise (left-handed)
  s.current = {s.current.number + 1, &f, viewProjection, sf, shadows};
  if (shadows) s.drawShadowPass(f);

  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.atlasTexture);

  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  for (const SurfaceItem& it : opaque) s.drawSurface(it);

  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // everything blended is premultiplied
  glDepthMask(GL_FALSE);
  for (const SurfaceItem& it : blended) s.drawSurface(it);

  glDisable(GL_CULL_FACE);
  s.drawQuads(s.worldQuads, viewProjection);
  // Screen quads lie on the near plane (depth 0), so they pass the depth test everywhere: the same
  // state as the world quads, which spares a software rasterizer a second compile of their shader.
  Vec2 screen = f.screenSize.x > 0 && f.screenSize.y > 0 ? f.screenSize : Vec2{float(width), float(height)};
  s.drawQuads(s.screenQuads, Mat4::orthographic(0, screen.x, 0, screen.y, 0, 1));
  glDisable(GL_DEPTH_TEST);

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  s.stats.cpuMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return s.stats;
}

}  // namespace rd
