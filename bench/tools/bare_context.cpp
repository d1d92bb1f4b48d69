// The floor under the game's start-up to a written picture: a program that makes the same
// surfaceless EGL context (GLES 3.0 on Mesa's surfaceless platform), clears a 540x960
// framebuffer and reads it back, and nothing else. scripts/bench times it beside
// `ringduel --headless --frames 1 --screenshot`.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstring>
#include <vector>

// Each set-up stage needs the one before it: platform display, then context, then framebuffer. A
// failed EGL stage reports to stderr and returns 1. Exit status 0 means the first pixel read back
// held the expected red and blue.
int main() {
  // Querying without a display yields the client extensions, or null where EGL cannot list them,
  // so the null test must come before strstr.
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless") || !getPlatformDisplay) {
    std::fprintf(stderr, "bare_context: EGL has no surfaceless platform\n");
    return 1;
  }
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
      !eglBindAPI(EGL_OPENGL_ES_API)) {
    std::fprintf(stderr, "bare_context: no EGL display (0x%x)\n", unsigned(eglGetError()));
    return 1;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  // No config is needed because the context is never bound to an EGL surface; drawing goes to the
  // renderbuffer below.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    std::fprintf(stderr, "bare_context: no GLES 3 context (0x%x)\n", unsigned(eglGetError()));
    return 1;
  }
  const int width = 540, height = 960;
  GLuint colour = 0, framebuffer = 0;
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // 540 * 960 * 4 = 2073600 bytes; a row is 2160 bytes, a multiple of the default pack alignment
  // of 4, so rows have no padding.
  std::vector<unsigned char> pixels(size_t(width) * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // In 8 bits, 0.2 * 255 = 51 and 0.6 * 255 = 153.
  bool cleared = pixels[0] == 51 && pixels[2] == 153;
  // A context that is still current would only be marked for deletion, so it is released first.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  eglTerminate(display);
  if (!cleared) std::fprintf(stderr, "bare_context: the read-back is not the clear colour\n");
  return cleared ? 0 : 1;
}
