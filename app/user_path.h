// user_path.h — a path from the command line (--scene, --check) as its user means it: relative to
// the current folder or absolute, else relative to the content root. A path inside the content root
// comes back content-relative, so that messages and template names read the same however it was
// given; one outside it comes back absolute.
#pragma once

#include <filesystem>
#include <string>

namespace rd::app {

enum class PathKind { File, Folder };

// Rewrites path in place; false with error ("--scene x: no such file (looked in A and B)") when
// neither place holds a path of that kind.
bool resolveUserPath(const std::string& option, std::string& path, PathKind kind,
                     const std::string& contentRoot, std::string& error,
                     const std::filesystem::path& currentFolder = std::filesystem::current_path());

}  // namespace rd::app
