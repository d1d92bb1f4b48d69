// content_fuzzer — libFuzzer over the game's content and the preference store: each input is played
// by fuzz/content_harness.h, whose findings abort. The shipped files under their names are the
// seeds (scripts/fuzz makes them); fuzz/regressions/ keeps the inputs that once failed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/content_harness.h"
#include "fuzz/json_mutator.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rd::fuzz::prepareContentWorld();
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return rd::fuzz::mutateContent(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rd::fuzz::ContentRun run = rd::fuzz::runContentInput({reinterpret_cast<const char*>(data), size});
  if (!run.finding.empty()) {
    std::fprintf(stderr, "content_fuzzer: %s\n", run.finding.c_str());
    std::abort();
  }
  return run.accepted ? 0 : -1;
}
