/*
 * Sets up EGL and a GL context with no surface, draws into framebuffers of its own and copies
 * finished frames to memory. create() works in stages and records each handle in the target once
 * it is usable, so an early return leaves the destructor to undo what was reached. The context
 * becomes current on the calling thread; drawing, readPixels() and the destructor rely on it still
 * being current there.
 */
#include "backend/desktop/offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "backend/desktop/leak_check.h"
#include "backend/gl/renderer.h"

namespace rd {

namespace {

// eglGetError() also resets the stored error, so this has to run straight after the failing call.
std::string eglError(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%x)", what, unsigned(eglGetError()));
  return buf;
}

}  // namespace

std::unique_ptr<OffscreenTarget> OffscreenTarget::create(const OffscreenOptions& o, std::string& error) {
  std::unique_ptr<OffscreenTarget> t(new OffscreenTarget);
  t->width_ = o.width;
  t->height_ = o.height;
  // Without a display this asks for the client extensions. An EGL that does not support the query
  // returns null, hence the null test before strstr.
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless") || !getPlatformDisplay) {
    error = "EGL has no surfaceless platform (Mesa's EGL_MESA_platform_surfaceless)";
    return nullptr;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    error = eglError("eglInitialize");
    return nullptr;
  }
  t->display_ = display;
  // The bound API decides which kind of context eglCreateContext makes, so it is chosen first and
  // must agree with the attribute list passed below.
  if (!eglBindAPI(o.gles ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
    error = eglError("eglBindAPI");
    return nullptr;
  }
  // Attribute lists read as key, value pairs.
  // clang-format off
  const EGLint gles[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  const EGLint core[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                         EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // clang-format on
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, o.gles ? gles : core);
  if (context == EGL_NO_CONTEXT) {
    error = eglError("eglCreateContext");
    return nullptr;
  }
  t->context_ = context;
  // With no surface there is no default framebuffer to draw into: initFramebuffers() supplies the
  // render target, and its GL calls need this context current.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = eglError("eglMakeCurrent");
    return nullptr;
  }
  keepGlDriverForLeakCheck();
  if (!t->initFramebuffers(o.samples, error)) return nullptr;
  return t;
}

bool OffscreenTarget::initFramebuffers(int samples, std::string& error) {
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  if (samples < 0) samples = defaultSamples();
  // Counts of 0 and 1 both become 0, which asks for single-sampled storage; larger ones are cut to
  // the driver's limit, so 8 with a limit of 4 gives 4.
  samples = std::min(samples > 1 ? samples : 0, int(maxSamples));
  glGenRenderbuffers(2, renderbuffers_);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
  // Depth takes the same sample count as colour, since attachments with differing counts make the
  // framebuffer incomplete.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width_, height_);
  glGenFramebuffers(1, &drawFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Only multisampled pixels need resolving before they can be read; single-sampled ones are read
  // where they were drawn, which spares a software rasterizer a full-screen blit.
  if (samples > 1) {
    glGenRenderbuffers(1, &renderbuffers_[2]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[2]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
    glGenFramebuffers(1, &resolveFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[2]);
    ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) error = "offscreen framebuffer incomplete";
  return ok;
}

OffscreenTarget::~OffscreenTarget() {
  if (context_) {
    // GL objects go while the context is still current. Names that are still 0, such as the
    // resolve pair of a single-sampled target, are ignored by the delete calls.
    glDeleteFramebuffers(1, &drawFramebuffer_);
    glDeleteFramebuffers(1, &resolveFramebuffer_);
    glDeleteRenderbuffers(3, renderbuffers_);
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  if (display_) eglTerminate(display_);
}

std::vector<uint8_t> OffscreenTarget::readPixels() {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer_);
  if (resolveFramebuffer_) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
  }
  std::vector<uint8_t> rgba(size_t(width_) * size_t(height_) * 4);
  // Rows must be packed tightly to fit the vector: under an alignment of 8, a width of 3 would
  // spread its 12-byte rows to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL's rows come from the bottom: turned over in place.
  size_t row = size_t(width_) * 4;
  // With a height of 5, rows 0 and 4 change places, then 1 and 3; row 2 stays.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rgba.begin() + ptrdiff_t(size_t(top) * row),
                     rgba.begin() + ptrdiff_t(size_t(top + 1) * row),
                     rgba.begin() + ptrdiff_t(size_t(bottom) * row));
  return rgba;
}

}  // namespace rd
