// files.cpp — the files kept in memory for tests, and the words every host refuses a large file with.
#include "platform/core/files.h"

#include <functional>

namespace rd {
namespace {

// Implements an in-memory file tree as one sorted map from path to text, along with the wording
// for size refusals. The map's own operations normalise the path first, so different spellings of
// one path reach the same entry. Folders are never stored: one exists because some key lies below
// it, and sorted keys let that be answered by one lookup and a folder be listed by one forward
// scan.
constexpr const char* kAbsent = "No such file or directory";

// "a//b/./c/" as "a/b/c": the spellings the content loader makes of one path ("root/./scenes").
std::string normal(std::string_view path) {
  // Only empty and "." parts are dropped; ".." stays as an ordinary part. An empty result becomes
  // ".", the name isFolder and list use for the relative root.
  std::string out;
  size_t start = 0;
  if (!path.empty() && path[0] == '/') out = "/";
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out.append(part);
    }
    start = end + 1;
  }
  return out.empty() ? "." : out;
}

class NoLock : public FileLock {};

}  // namespace

// Whole mebibytes are shown as MB: 8388608 gives "8 MB", while 1500 gives "1500 bytes".
std::string tooLargeReason(size_t maxBytes) {
  if (maxBytes % (size_t(1) << 20) == 0) return "larger than " + std::to_string(maxBytes >> 20) + " MB";
  return "larger than " + std::to_string(maxBytes) + " bytes";
}

void MemoryFiles::put(const std::string& path, std::string text) { files_[normal(path)] = std::move(text); }

bool MemoryFiles::exists(const std::string& path) const { return files_.count(normal(path)) != 0; }

void MemoryFiles::remove(const std::string& path) { files_.erase(normal(path)); }

std::string MemoryFiles::text(const std::string& path) const {
  auto it = files_.find(normal(path));
  return it == files_.end() ? std::string() : it->second;
}

// Expects a normalised path. The trailing slash keeps "ab/x" from making "a" a folder. Both roots
// count as folders even when the tree is empty.
bool MemoryFiles::isFolder(const std::string& path) const {
  if (path == "." || path == "/") return true;
  std::string prefix = path + "/";
  auto it = files_.lower_bound(prefix);
  return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

FileResult MemoryFiles::read(const std::string& path, const std::function<void(std::string_view)>& take,
                             size_t maxBytes) const {
  std::string p = normal(path);
  auto it = files_.find(p);
  if (it == files_.end())
    return isFolder(p) ? FileResult{FileResult::Status::Refused, "a folder, not a file"}
                       : FileResult{FileResult::Status::Absent, kAbsent};
  if (it->second.size() > maxBytes) return {FileResult::Status::Refused, tooLargeReason(maxBytes)};
  // The whole text arrives in one piece; a file of exactly maxBytes is accepted.
  take(it->second);
  return {};
}

PathInfo MemoryFiles::inspect(const std::string& path) const {
  std::string p = normal(path);
  if (files_.count(p)) return {PathKind::File, {}};
  if (isFolder(p)) return {PathKind::Folder, {std::hash<std::string>()(p), 0}};
  return {};
}

FileResult MemoryFiles::list(const std::string& folder, std::vector<std::string>& names) const {
  std::string p = normal(folder);
  if (files_.count(p)) return {FileResult::Status::Failed, "Not a directory"};
  if (!isFolder(p)) return {FileResult::Status::Absent, kAbsent};
  std::string prefix = p == "." ? "" : p == "/" ? "/" : p + "/";
  for (auto it = files_.lower_bound(prefix); it != files_.end() && it->first.starts_with(prefix); ++it) {
    if (prefix.empty() && it->first[0] == '/') continue;  // "." holds the relative paths only
    // With prefix "a/", key "a/b/c" yields "b". For a direct child find returns npos, and substr
    // stops at the end of the key.
    std::string name = it->first.substr(prefix.size(), it->first.find('/', prefix.size()) - prefix.size());
    // Keys under one subfolder are neighbours in the map, so comparing with the last name is
    // enough to list it once.
    if (names.empty() || names.back() != name) names.push_back(std::move(name));
  }
  return {};
}

FileResult MemoryFiles::writeAtomically(const std::string& path, std::string_view text) {
  std::string p = normal(path);
  if (isFolder(p)) return {FileResult::Status::Failed, "Is a directory"};
  // Checks each parent: for "a/b/c", "a" then "a/b". Starting at 1 skips the leading slash of an
  // absolute path.
  for (size_t slash = p.find('/', 1); slash != std::string::npos; slash = p.find('/', slash + 1))
    if (files_.count(p.substr(0, slash))) return {FileResult::Status::Failed, "Not a directory"};
  files_[p] = std::string(text);
  return {};
}

FileResult MemoryFiles::setAside(const std::string& path, std::string_view suffix, bool keepOriginal,
                                 std::string& keptAs) {
  std::string p = normal(path);
  keptAs = path + std::string(suffix);
  for (int i = 1; exists(keptAs) || isFolder(normal(keptAs)); ++i)
    keptAs = path + std::string(suffix) + "." + std::to_string(i);
  auto it = files_.find(p);
  if (it == files_.end()) return {FileResult::Status::Absent, kAbsent};
  // Inserting into a std::map leaves the iterator valid.
  files_[normal(keptAs)] = it->second;
  if (!keepOriginal) files_.erase(p);
  return {};
}

std::unique_ptr<FileLock> MemoryFiles::lock(const std::string&) { return std::make_unique<NoLock>(); }

}  // namespace rd
