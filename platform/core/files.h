// files.h — reading and writing files through the host: the engine layer never calls the operating
// system for them itself. The content loader reads and lists through a runtime's Files
// (Services::files), the preference file store reads, writes and locks through the Files it is given.
//
//   std::string text;
//   FileResult r = files.read("content/scenes/game.json", [&](std::string_view piece) { text += piece; },
//                             8 << 20);
//   if (!r.ok()) log("cannot read: " + r.why);
//   files.writeAtomically("prefs.json", "{\"Level\":3}\n");  // whole or not at all
//
// Hosts: the desktop's files are backend/files/ (systemFiles() there), the browser's the content
// package its page loaded (backend/web/, where preferences live in the browser's storage instead);
// MemoryFiles below holds a tree in memory for tests. A path is used as given: relative paths are
// the host's to place (the desktop's working folder).
// Not here: where things are (content roots, the preference file's folder), what the text means.
// Errors: every operation answers with a FileResult (or an empty lock) that says why in words; none
// throws, blocks on a pipe or device, or ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rd {

// What an operation came to. why is in words for a message: the system's own for Failed and Absent
// ("No such file or directory"), the host's for Refused ("not a regular file", "larger than 8 MB").
struct FileResult {
  enum class Status { Ok, Absent, Refused, Failed };
  Status status = Status::Ok;
  std::string why;
  bool ok() const { return status == Status::Ok; }
};

enum class PathKind { Absent, File, Folder, Other };

// What a path leads to, links followed. folder identifies a real folder however it is reached (two
// links to one folder give the same value), so that a walk can visit each once.
struct PathInfo {
  PathKind kind = PathKind::Absent;
  std::pair<uint64_t, uint64_t> folder{};
};

// Held while it lives: other holders of the same path's lock, in this or another process, wait.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class Files {
 public:
  virtual ~Files() = default;

  // ---- reading ----
  // Feeds a regular file to take in pieces, in order. A pipe, a device or a folder is refused
  // without being waited on ("not a regular file", "a folder, not a file"), and so is a file
  // larger than maxBytes, before it is read or as soon as it grows past it ("larger than N MB").
  // take may have seen part of the file when the answer is not Ok.
  virtual FileResult read(const std::string& path, const std::function<void(std::string_view)>& take,
                          size_t maxBytes = SIZE_MAX) const = 0;
  virtual PathInfo inspect(const std::string& path) const = 0;
  // The names in a folder (not "." or ".."), in no particular order.
  virtual FileResult list(const std::string& folder, std::vector<std::string>& names) const = 0;
  // The path a chain of symbolic links at path ends in; the end need not exist. A host without
  // links returns path.
  virtual std::string followLinks(const std::string& path) const { return path; }

  // ---- writing ----
  // Replaces path with text so that a reader or a crash sees either the old file or the whole new
  // one, never a part; the folders on the way are made. Two processes may write one path at once.
  virtual FileResult writeAtomically(const std::string& path, std::string_view text) = 0;
  // Removes what writeAtomically of a copy killed mid-write left beside path.
  virtual void tidyAfterCrashes(const std::string& /*path*/) {}
  // Keeps path's file under the first free name of path + suffix, path + suffix + ".1", ".2"...:
  // moved there, or with keepOriginal given a second name and left where it is. keptAs is the name.
  virtual FileResult setAside(const std::string& path, std::string_view suffix, bool keepOriginal,
                              std::string& keptAs) = 0;
  // An exclusive lock tied to path (a file beside it; its folders are made). Where none can be
  // taken the handle holds nothing: callers go on unlocked, as with a store on a read-only disk.
  virtual std::unique_ptr<FileLock> lock(const std::string& path) = 0;
};

// The files of the machine the program runs on, provided by the backend it is linked with. Lives
// as long as the program; it holds no state, so runtimes in several threads share it.
Files& systemFiles();

// A tree of files in memory, for tests: folders exist where files lie under them, paths are used as
// written (no "." or ".." resolved), nothing is a link. Reads and writes behave as the desktop's do,
// errors included, so a test shows the same fault without a temporary folder.
class MemoryFiles : public Files {
 public:
  // Writes a file directly (a test's setup); also reachable as writeAtomically.
  void put(const std::string& path, std::string text);
  // The file's text, or "" when there is none.
  std::string text(const std::string& path) const;
  bool exists(const std::string& path) const;
  void remove(const std::string& path);

  FileResult read(const std::string& path, const std::function<void(std::string_view)>& take,
                  size_t maxBytes = SIZE_MAX) const override;
  PathInfo inspect(const std::string& path) const override;
  FileResult list(const std::string& folder, std::vector<std::string>& names) const override;
  FileResult writeAtomically(const std::string& path, std::string_view text) override;
  FileResult setAside(const std::string& path, std::string_view suffix, bool keepOriginal,
                      std::string& keptAs) override;
  std::unique_ptr<FileLock> lock(const std::string& path) override;

 private:
  bool isFolder(const std::string& path) const;
  std::map<std::string, std::string, std::less<>> files_;
};

// Why a read refuses a file over maxBytes, in the words every host uses.
std::string tooLargeReason(size_t maxBytes);

}  // namespace rd
