// A test suite drawing offscreen: one GL target of W x H (Samples for multisampling) and one renderer,
// shared by the suite's tests; each test is skipped when this machine has no EGL device.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "backend/desktop/offscreen.h"
#include "backend/gl/renderer.h"

namespace rd {

template <int W, int H, int Samples>
class OffscreenSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    target_ = OffscreenTarget::create({.width = W, .height = H, .samples = Samples}, error).release();
    if (target_) renderer_ = GlRenderer::create(error).release();
    if (!renderer_) skipReason_ = new std::string(error);
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete target_;
    delete skipReason_;
    renderer_ = nullptr;
    target_ = nullptr;
    skipReason_ = nullptr;
  }
  void SetUp() override {
    if (!renderer_) GTEST_SKIP() << "no offscreen GL: " << *skipReason_;
  }

  static inline OffscreenTarget* target_ = nullptr;
  static inline GlRenderer* renderer_ = nullptr;
  static inline std::string* skipReason_ = nullptr;
};

}  // namespace rd
