// describe.h — `ringduel --describe [TYPE]`: every component type content can name, with each field's
// name, kind and default and the operations buttons may call, for content authors.
#pragma once

#include <string>

namespace rd::app {

// Prints every type (or only `type`) to stdout. Returns the exit code: 1 for an unknown type.
int describeTypes(const std::string& type);

}  // namespace rd::app
