// The browser build plays in the page only. The headless host (scripted input, full-speed bots, the
// JSON summary) is a desktop tool; leaving it out keeps its code out of the page's download.
#include <cstdio>

#include "app/balance.h"
#include "app/host.h"

namespace rd::app {

int runHeadless(const Options&) {
  std::fprintf(stderr, "ringduel: --headless needs the desktop build\n");
  return 2;
}

int runBalance(const Options&) {
  std::fprintf(stderr, "ringduel: --balance needs the desktop build\n");
  return 2;
}

}  // namespace rd::app
