// web_files.cpp — the browser build's systemFiles(): the content package, read only.
#include "backend/web/web_files.h"

namespace rd {
namespace {

FileResult refused() { return {FileResult::Status::Refused, "the browser keeps no files"}; }

class NoLock : public FileLock {};

}  // namespace

FileResult WebFiles::writeAtomically(const std::string&, std::string_view) { return refused(); }

FileResult WebFiles::setAside(const std::string&, std::string_view, bool, std::string& keptAs) {
  keptAs.clear();
  return refused();
}

std::unique_ptr<FileLock> WebFiles::lock(const std::string&) { return std::make_unique<NoLock>(); }

Files& systemFiles() {
  static WebFiles files;
  return files;
}

}  // namespace rd
