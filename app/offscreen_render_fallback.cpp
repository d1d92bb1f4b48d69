// Builds without a GL backend cannot draw: --screenshot and --stats are refused.
#include "app/offscreen_render.h"

namespace rd::app {

std::unique_ptr<OffscreenRender> OffscreenRender::create(const Options& o, Runtime&, Clock::time_point,
                                                         std::string& error) {
  if (wanted(o)) error = "this build has no renderer (--screenshot and --stats need one)";
  return nullptr;
}

}  // namespace rd::app
