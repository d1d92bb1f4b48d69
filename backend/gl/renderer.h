// renderer.h — draws a RenderFrame with OpenGL; the same code for the window, offscreen and WebGL2.
//
// Needs a current context of GL 3.3 core, GLES 3.0 or WebGL2 (the shader version line is chosen
// from the context). One frame is: a shadow-map pass of the casters, opaque surfaces, blended
// surfaces from back to front (back faces first, so a glass shows its far wall), world quads and
// lines in one batch, and screen quads on top.
//
//   std::string error;
//   auto renderer = GlRenderer::create(error);   // nullptr and a message when the context lacks something
//   // or, to load content while the driver compiles the shaders:
//   auto renderer = GlRenderer::start(error);    // nullptr and a message: no usable context
//   ...                                          // work that needs no GL
//   if (!renderer->ready(error)) ...             // the shaders did not build here
//   RenderStats s = renderer->render(frame, width, height, framebuffer);
//
// GPU resources (meshes, the sprite atlas) are made on first use and kept until the renderer is
// destroyed, which must happen while its context is still current.
#pragma once

#include <memory>
#include <string>

#include "backend/gl/gl.h"
#include "platform/render/render_frame.h"

namespace rd {

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  double cpuMilliseconds = 0;  // time spent in render() on the CPU, without waiting for the GPU
};

// True when the current context draws on the CPU (Mesa's llvmpipe or softpipe, SwiftShader): there,
// multisampling alone costs about as much as the rest of a frame.
bool softwareRasterizer();
// Multisampling for a host that leaves it to us: 4 samples on a GPU, none on a software rasterizer.
int defaultSamples();

class GlRenderer {
 public:
  // Makes the GL objects and hands the shaders to the driver, which may build them in the
  // background; null with a message when the context lacks something.
  static std::unique_ptr<GlRenderer> start(std::string& error);
  // Waits for the shaders every frame needs; false with the driver's log when they did not build
  // (this context cannot run them; the renderer must not draw then).
  bool ready(std::string& error);
  // start() and ready() in one.
  static std::unique_ptr<GlRenderer> create(std::string& error);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Draws into `framebuffer` (0: the context's default one), `width` x `height` pixels.
  RenderStats render(const RenderFrame& frame, int width, int height, GLuint framebuffer = 0);

 private:
  struct State;
  explicit GlRenderer(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

}  // namespace rd
