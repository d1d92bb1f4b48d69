// posix_files.h — the desktop's files (platform/core/files.h) through POSIX calls.
//
//   rd::PosixFiles files;                       // or rd::systemFiles() on the desktop
//   rd::FilePrefStore prefs(files, rd::defaultPrefsPath());
//
// Reads open without blocking and take only regular files, so a pipe or a device at a content path
// is refused at once. writeAtomically writes "<path>.tmp.<pid>" (a name of this process's own, so
// two copies never write one temporary together), flushes and syncs it and renames it over path;
// tidyAfterCrashes removes such temporaries whose process is gone. setAside links (keepOriginal) or
// renames. lock() holds flock(2) on "<path>.lock", which the kernel lets go when a holder dies.
// Links: inspect and read follow them; followLinks walks a chain to its end (40 hops at most).
// What it cannot do: lock on a file system without flock (the handle then holds nothing); keep a
// second name (setAside with keepOriginal) where hard links are refused.
#pragma once

#include <string>

#include "platform/core/files.h"

namespace rd {

class PosixFiles : public Files {
 public:
  FileResult read(const std::string& path, const std::function<void(std::string_view)>& take,
                  size_t maxBytes = SIZE_MAX) const override;
  PathInfo inspect(const std::string& path) const override;
  FileResult list(const std::string& folder, std::vector<std::string>& names) const override;
  std::string followLinks(const std::string& path) const override;
  FileResult writeAtomically(const std::string& path, std::string_view text) override;
  void tidyAfterCrashes(const std::string& path) override;
  FileResult setAside(const std::string& path, std::string_view suffix, bool keepOriginal,
                      std::string& keptAs) override;
  std::unique_ptr<FileLock> lock(const std::string& path) override;
};

// Where the desktop keeps the player's preferences: $XDG_DATA_HOME/ringduel/prefs.json, else
// ~/.local/share/ringduel/prefs.json, else ./ringduel/prefs.json. The folder is made by the first save.
std::string defaultPrefsPath();

}  // namespace rd
