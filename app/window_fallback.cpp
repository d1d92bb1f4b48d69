// Builds without a window backend play headless instead.
#include <cstdio>

#include "app/host.h"
#include "app/options.h"

namespace rd::app {
int runWindow(const Options& options) {
  std::fprintf(stderr, "ringduel: this build has no window; running headless\n");
  return runHeadless(options);
}
}  // namespace rd::app
