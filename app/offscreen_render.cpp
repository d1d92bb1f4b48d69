#include "app/offscreen_render.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/frame_stats.h"
#include "backend/desktop/offscreen.h"
#include "backend/desktop/png.h"
#include "backend/gl/renderer.h"
#include "platform/render/render.h"

namespace rd::app {

namespace {

double msSince(OffscreenRender::Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(OffscreenRender::Clock::now() - t).count();
}

class GlOffscreenRender : public OffscreenRender {
 public:
  GlOffscreenRender(const Options& o, Runtime& rt, Clock::time_point started)
      : o_(o), rt_(rt), started_(started) {}

  bool init(std::string& error) {
    // Figures and pictures are taken as the window would draw on this machine: no multisampling on
    // a software rasterizer, where it would cost more than the rest of the frame.
    target_ = OffscreenTarget::create({.width = o_.width, .height = o_.height, .samples = -1}, error);
    if (!target_) return false;
    // Room for every frame of a run of known length: taking the figures must add no allocation to
    // the frames they measure.
    if (o_.stats && (o_.frames || o_.seconds))
      stats_.reserve(size_t(o_.frames ? *o_.frames : std::llround(*o_.seconds * 60.0)));
    renderer_ = GlRenderer::create(error);
    system_ = rt_.facility<RenderSystem>();
    if (!system_) error = "no render facility in this runtime";
    return renderer_ && system_;
  }

  void beforeFrame(bool last) override {
    system_->setCapture(o_.stats || last);
    frameStart_ = Clock::now();
  }

  void afterFrame(bool last) override {
    if (!o_.stats && !last) return;
    RenderStats r = renderer_->render(system_->frame(), o_.width, o_.height, target_->framebuffer());
    glFinish();  // the frame is only done when the GPU is
    if (!o_.stats) return;
    stats_.add({msSince(frameStart_), system_->lastBuildMilliseconds(), r.cpuMilliseconds, r.drawCalls,
                r.triangles});
    if (!firstDone_) stats_.setFirstFrame(msSince(started_));
    firstDone_ = true;
  }

  bool finish(nlohmann::ordered_json& summary, std::string& error) override {
    if (o_.stats) summary["render"] = stats_.summary();
    if (o_.screenshot.empty()) return true;
    return writePng(o_.screenshot, o_.width, o_.height, target_->readPixels(), error);
  }

 private:
  const Options& o_;
  Runtime& rt_;
  Clock::time_point started_, frameStart_;
  std::unique_ptr<OffscreenTarget> target_;
  std::unique_ptr<GlRenderer> renderer_;
  RenderSystem* system_ = nullptr;
  FrameStats stats_;
  bool firstDone_ = false;
};

}  // namespace

std::unique_ptr<OffscreenRender> OffscreenRender::create(const Options& o, Runtime& rt,
                                                         Clock::time_point started, std::string& error) {
  if (!wanted(o)) return nullptr;
  auto r = std::make_unique<GlOffscreenRender>(o, rt, started);
  if (!r->init(error)) return nullptr;
  return r;
}

}  // namespace rd::app
