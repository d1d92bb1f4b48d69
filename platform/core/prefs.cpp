#include "platform/core/prefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace rd {

using Json = nlohmann::json;

int MemoryPrefStore::getInt(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : 0;
}

std::string MemoryPrefStore::getString(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string();
}

namespace {

// A stored entry as this store reads it: whole numbers (saturated to int), strings; else nothing.
std::optional<MemoryPrefStore::Value> readable(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) return int(std::min<uint64_t>(v.get<uint64_t>(), INT_MAX));
    int64_t x = v.get<int64_t>();
    return int(std::clamp<int64_t>(x, INT_MIN, INT_MAX));
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::isfinite(d) && d == std::floor(d)) return int(std::clamp(d, double(INT_MIN), double(INT_MAX)));
  }
  return std::nullopt;
}

Json toJson(const MemoryPrefStore::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return *i;
  return std::get<std::string>(v);
}

enum class Read { Ok, Absent, Failed };

// Reads a whole file into text; Failed sets errno.
Read readFile(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Read::Absent : Read::Failed;
  constexpr size_t kMaxStore = 1 << 20;  // a preference file is a few hundred bytes
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() <= kMaxStore) text.append(buf, size_t(n));
  int e = errno;
  ::close(fd);
  errno = e;
  return n < 0 ? Read::Failed : Read::Ok;
}

// Parses a store; a top level that is not an object is damage.
std::optional<Json> parseStore(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

bool makeDirectories(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !makeDirectories(dir.substr(0, slash))) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string parentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// Removes "<path>.tmp.PID" files whose writer is no longer running (a copy killed mid-save).
void removeOrphanedTemporaries(const std::string& path) {
  std::string dir = parentOf(path), base = path.substr(path.find_last_of('/') + 1) + ".tmp.";
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.rfind(base, 0) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(name.c_str() + base.size(), &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    if (pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
      ::unlink((dir.empty() ? name : dir + "/" + name).c_str());
  }
  ::closedir(d);
}

// Holds an exclusive lock on "<path>.lock" while two copies read, merge and write the store.
class StoreLock {
 public:
  explicit StoreLock(const std::string& path)
      : fd_(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int fd_;
};

}  // namespace

FilePrefStore::FilePrefStore(std::string path, Warn warn)
    : path_(std::move(path)), shown_(path_), warn_(std::move(warn)) {
  load();
}

void FilePrefStore::load() {
  struct stat st;
  if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Write through a symlink to its target, so the link the player made stays a link.
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
      path_ = real;
      std::free(real);
    }
  }
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    persistent_ = false;
    if (warn_)
      warn_("preferences: " + shown_ +
            " is not a regular file; leaving it alone, progress lasts this run only");
    return;
  }
  removeOrphanedTemporaries(path_);
  std::string text;
  Read r = readFile(path_, text);
  if (r == Read::Absent) return;
  if (r == Read::Failed) return keepAside(std::string("cannot be read (") + std::strerror(errno) + ")");
  std::optional<Json> j = parseStore(text);
  if (!j) return keepAside("is damaged");
  for (auto& [k, v] : j->items())
    if (auto value = readable(v)) values_[k] = std::move(*value);
  snapshot_ = j->dump();
}

void FilePrefStore::keepAside(const std::string& why) {
  // Never overwrite an earlier copy: the first free name of .damaged, .damaged.1, ...
  std::string aside = path_ + ".damaged";
  struct stat st;
  for (int i = 1; ::lstat(aside.c_str(), &st) == 0; ++i) aside = path_ + ".damaged." + std::to_string(i);
  bool kept = std::rename(path_.c_str(), aside.c_str()) == 0;
  if (!kept) persistent_ = false;  // writing now would destroy the only copy
  if (!warn_) return;
  warn_("preferences: " + shown_ + " " + why + "; starting empty (" +
        (kept ? "kept as " + aside
              : "could not keep a copy: " + std::string(std::strerror(errno)) +
                    "; nothing will be written over it") +
        ")");
}

void FilePrefStore::setInt(std::string_view key, int value) {
  MemoryPrefStore::setInt(key, value);
  changed_.emplace(key);
  save();
}

void FilePrefStore::setString(std::string_view key, std::string value) {
  MemoryPrefStore::setString(key, std::move(value));
  changed_.emplace(key);
  save();
}

void FilePrefStore::save() {
  if (!persistent_) return;
  auto fail = [&](const std::string& what) {
    if (warn_) warn_("preferences: cannot write " + shown_ + ": " + what);
  };
  if (!makeDirectories(parentOf(path_))) return fail(std::strerror(errno));
  StoreLock lock(path_);
  // What is on disk now wins for every key this copy did not set (another copy may have written it).
  std::string text;
  std::optional<Json> disk;
  if (readFile(path_, text) == Read::Ok) disk = parseStore(text);
  Json merged = disk ? *disk : (snapshot_.empty() ? Json::object() : Json::parse(snapshot_));
  for (const std::string& key : changed_) {
    Json mine = toJson(values_.at(key));
    if (highest_.count(key) && merged.contains(key)) {
      auto theirs = readable(merged[key]);
      if (theirs && std::holds_alternative<int>(*theirs) && mine.is_number_integer() &&
          std::get<int>(*theirs) > mine.get<int>())
        continue;
    }
    merged[key] = mine;
  }
  std::string out = merged.dump(2) + "\n";
  // A temporary name of this process's own: two running copies never write one file together.
  std::string tmp = path_ + ".tmp." + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return fail(std::strerror(errno));
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(::fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
    int e = errno;
    std::remove(tmp.c_str());
    return fail(std::strerror(e));
  }
  snapshot_ = merged.dump();
  for (auto& [k, v] : merged.items())
    if (auto value = readable(v)) values_[k] = std::move(*value);
}

std::string defaultPrefsPath() {
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.local/share";
  else
    base = ".";
  // The folder itself is made (with its parents) by the first save.
  return base + "/ringduel/prefs.json";
}

}  // namespace rd
