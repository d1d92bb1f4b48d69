// offscreen.h — a GL context and framebuffer with no window at all, for screenshots and tests.
//
// Uses EGL on Mesa's surfaceless platform: nothing of X or Wayland is needed. The context is
// GLES 3 (the closest relative of WebGL2) unless desktop GL is asked for; the frame is drawn into a
// multisampled framebuffer of the requested size and read back resolved.
//
//   std::string error;
//   auto target = OffscreenTarget::create({.width = 540, .height = 960}, error);
//   if (!target) { ... no EGL device: error says why ... }
//   renderer->render(frame, target->width(), target->height(), target->framebuffer());
//   std::vector<uint8_t> rgba = target->readPixels();   // rows from the top
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/gl/gl.h"

namespace rd {

struct OffscreenOptions {
  int width = 540, height = 960;
  int samples = 4;   // multisampling; 0 or 1 for none; -1 for defaultSamples() (backend/gl/renderer.h)
  bool gles = true;  // false: desktop GL 3.3 core
};

class OffscreenTarget {
 public:
  // nullptr with a message when no EGL display or context can be had.
  static std::unique_ptr<OffscreenTarget> create(const OffscreenOptions& options, std::string& error);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  GLuint framebuffer() const { return drawFramebuffer_; }
  // The frame drawn so far, RGBA8, rows from the top.
  std::vector<uint8_t> readPixels();

 private:
  OffscreenTarget() = default;
  bool initFramebuffers(int samples, std::string& error);

  void* display_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  GLuint drawFramebuffer_ = 0, resolveFramebuffer_ = 0;
  GLuint renderbuffers_[3] = {0, 0, 0};
};

}  // namespace rd
