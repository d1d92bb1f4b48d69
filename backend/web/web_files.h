// web_files.h — the browser's files: the content package the page loaded (ringduel.data, mounted at
// /content by emscripten's in-memory file system), read with the desktop's reader.
//
//   rd::Files& files = rd::systemFiles();  // a WebFiles in the browser build
//
// What it cannot do: write. Nothing the page writes would outlive it, so every write, lock and
// setAside is refused ("the browser keeps no files"); preferences go to the browser's storage
// instead (WebPrefs, backend/web/web_services.h), one item per key as before.
#pragma once

#include "backend/files/posix_files.h"

namespace rd {

class WebFiles : public Files {
 public:
  FileResult read(const std::string& path, const std::function<void(std::string_view)>& take,
                  size_t maxBytes = SIZE_MAX) const override {
    return package_.read(path, take, maxBytes);
  }
  PathInfo inspect(const std::string& path) const override { return package_.inspect(path); }
  FileResult list(const std::string& folder, std::vector<std::string>& names) const override {
    return package_.list(folder, names);
  }
  FileResult writeAtomically(const std::string& path, std::string_view text) override;
  FileResult setAside(const std::string& path, std::string_view suffix, bool keepOriginal,
                      std::string& keptAs) override;
  std::unique_ptr<FileLock> lock(const std::string& path) override;

 private:
  PosixFiles package_;  // emscripten's POSIX calls over the in-memory file system
};

}  // namespace rd
