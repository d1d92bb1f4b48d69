#include "backend/desktop/leak_check.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define RD_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RD_LEAK_CHECK 1
#endif
#endif

namespace rd {

#ifdef RD_LEAK_CHECK

namespace {

// The driver's own libraries, as Mesa 22 names them.
bool isGlDriver(const char* path) {
  return std::strstr(path, "_dri.so") || std::strstr(path, "libgallium") || std::strstr(path, "libEGL_mesa");
}

}  // namespace

void keepGlDriverForLeakCheck() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // A second handle that is never closed, opened with NODELETE: the last dlclose leaves it mapped.
        if (info->dlpi_name && isGlDriver(info->dlpi_name))
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

}  // namespace rd

// Read by the leak checker at exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa\n";
}

#else

void keepGlDriverForLeakCheck() {}

}  // namespace rd

#endif
