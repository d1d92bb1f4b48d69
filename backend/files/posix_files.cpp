// posix_files.cpp — the desktop's files: reads that never block, folder listings, atomic writes,
// copies set aside, locks.
#include "backend/files/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rd {
namespace {

// Keeps a missing file (ENOENT) apart from every other error. Callers pass errno at once, before a
// later call such as close can change it.
FileResult failed(int error) {
  return {error == ENOENT ? FileResult::Status::Absent : FileResult::Status::Failed, std::strerror(error)};
}

// "a/b.json" gives "a", "/b.json" gives "/", and a bare "b.json" gives an empty string, which
// callers take as the current folder.
std::string parentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// Works from the deepest folder up: for "/a/b" with only "/a" present, the recursive call finds
// "/a" and then "b" is made. On false, errno holds the reason, which writeAtomically reports.
bool makeDirectories(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    // stat succeeded here, so errno has to be set by hand for the caller.
    errno = ENOTDIR;
    return false;
  }
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeDirectories(dir.substr(0, slash))) return false;
  // EEXIST is success, since another process may make the folder between the stat and this call.
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

class FlockHolder : public FileLock {
 public:
  explicit FlockHolder(int fd) : fd_(fd) {
    // Waits while another open of the same lock file holds it, even one in this process. A
    // negative descriptor leaves the handle holding nothing.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FlockHolder() override {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FlockHolder(const FlockHolder&) = delete;
  FlockHolder& operator=(const FlockHolder&) = delete;

 private:
  int fd_;
};

}  // namespace

FileResult PosixFiles::read(const std::string& path, const std::function<void(std::string_view)>& take,
                            size_t maxBytes) const {
  // Non-blocking, so that opening a pipe returns at once; the checks below then refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return failed(errno);
  FileResult result;
  struct stat st;
  // Asks the open descriptor, not the path, so the file checked is the file read even if the path
  // is renamed meanwhile.
  if (::fstat(fd, &st) != 0) {
    result = failed(errno);
  } else if (!S_ISREG(st.st_mode)) {
    result = {FileResult::Status::Refused,
              S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file"};
  } else if (uint64_t(st.st_size) > maxBytes) {
    result = {FileResult::Status::Refused, tooLargeReason(maxBytes)};
  } else {
    char buf[16384];
    ssize_t n = 0;
    size_t total = 0;
    // The size again while reading: the file may grow meanwhile.
    while ((n = ::read(fd, buf, sizeof buf)) > 0) {
      total += size_t(n);
      // Earlier chunks have already gone to take, so a Refused or Failed result can follow partial
      // data.
      if (total > maxBytes) {
        result = {FileResult::Status::Refused, tooLargeReason(maxBytes)};
        break;
      }
      take(std::string_view(buf, size_t(n)));
    }
    // After the break above n is positive, so the refusal is not overwritten.
    if (n < 0) result = failed(errno);
  }
  ::close(fd);
  return result;
}

PathInfo PosixFiles::inspect(const std::string& path) const {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return {};
  // Only folders carry the device and inode pair, which is the same whichever path leads to the
  // folder.
  if (S_ISDIR(st.st_mode)) return {PathKind::Folder, {uint64_t(st.st_dev), uint64_t(st.st_ino)}};
  return {S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other, {}};
}

// Appends to names without clearing it, in whatever order the directory yields.
FileResult PosixFiles::list(const std::string& folder, std::vector<std::string>& names) const {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return failed(errno);
  while (dirent* e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  ::closedir(d);
  return {};
}

std::string PosixFiles::followLinks(const std::string& start) const {
  std::string path = start;
  // The limit ends a circle of links; the path reached by then is returned.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    // A link to a missing target ends here too, giving the target's path.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[4096];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    std::string t(target, size_t(n));
    std::string dir = parentOf(path);
    // A relative target counts from the link's own folder: "/a/link" pointing to "b/c" becomes
    // "/a/b/c".
    path = t[0] == '/' || dir.empty() ? t : dir + "/" + t;
  }
  return path;
}

FileResult PosixFiles::writeAtomically(const std::string& path, std::string_view text) {
  if (!makeDirectories(parentOf(path))) return failed(errno);
  // A temporary name of this process's own: two running copies never write one file together.
  std::string tmp = path + ".tmp." + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return failed(errno);
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The call stands before "&& ok" so that it runs even after a failure; fclose below must run in
  // any case.
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(::fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  // Renaming only after the sync means path names either the old contents or the complete new
  // ones.
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    // Saved first, because remove may change errno.
    int e = errno;
    std::remove(tmp.c_str());
    return {FileResult::Status::Failed, std::strerror(e)};
  }
  return {};
}

void PosixFiles::tidyAfterCrashes(const std::string& path) {
  // "<path>.tmp.PID" files whose writer is no longer running (a copy killed mid-write).
  std::string dir = parentOf(path), base = path.substr(path.find_last_of('/') + 1) + ".tmp.";
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.rfind(base, 0) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(name.c_str() + base.size(), &end, 10);
    // Skips endings such as "12x", and numbers below 1, which kill would take as process groups.
    if (pid <= 0 || *end != '\0') continue;
    // Signal 0 only probes. A process of another user fails with EPERM, so only ESRCH proves the
    // writer gone.
    if (pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
      ::unlink((dir.empty() ? name : dir + "/" + name).c_str());
  }
  ::closedir(d);
}

FileResult PosixFiles::setAside(const std::string& path, std::string_view suffix, bool keepOriginal,
                                std::string& keptAs) {
  // The first free name: an earlier copy is never overwritten.
  std::string aside = path + std::string(suffix);
  struct stat st;
  // With suffix ".bad" the names tried are "p.bad", "p.bad.1", "p.bad.2"; lstat makes a dangling
  // link count as taken.
  for (int i = 1; ::lstat(aside.c_str(), &st) == 0; ++i)
    aside = path + std::string(suffix) + "." + std::to_string(i);
  keptAs = aside;
  // A second name costs no copy, however large the file.
  int r = keepOriginal ? ::link(path.c_str(), aside.c_str()) : std::rename(path.c_str(), aside.c_str());
  return r == 0 ? FileResult{} : failed(errno);
}

std::unique_ptr<FileLock> PosixFiles::lock(const std::string& path) {
  makeDirectories(parentOf(path));  // a store's first save on a fresh machine is locked too
  // The lock sits on a neighbouring file because writeAtomically's rename replaces the file at
  // path itself.
  return std::make_unique<FlockHolder>(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
}

std::string defaultPrefsPath() {
  std::string base;
  // An empty variable counts as unset.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.local/share";
  else
    base = ".";
  return base + "/ringduel/prefs.json";
}

}  // namespace rd
