// leak_check.h — keeps Mesa's GL driver out of the leak report of a sanitized build.
//
// The software driver keeps a few allocations for the life of the process, and EGL unloads it
// before the leak check runs, so the report can neither name it nor skip it: every picture run of
// a sanitized build ended with a 240-byte "leak" and exit code 1. After a context is made,
// keepGlDriverForLeakCheck() pins the loaded driver libraries (they stay mapped, and named), and the
// build's default suppressions skip what they hold. In other builds it does nothing.
#pragma once

namespace rd {

void keepGlDriverForLeakCheck();

}  // namespace rd
