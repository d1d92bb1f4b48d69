// headless.h — the host without a window: fixed 1/60 s frames, scripted input, printed log, a
// one-line JSON summary. The same seed and the same input give the same output, byte for byte
// (apart from "wall_seconds" and "speedup").
#pragma once

#include "app/options.h"

namespace rd::app {

int runHeadless(const Options& options);

}  // namespace rd::app
