// prefs.cpp — the preference stores: in memory, and the file store with its scanner, lock and atomic writes.
//
// Index of this file:
//   [SECTION] Memory store
//   [SECTION] Reading a store file
//   [SECTION] Writing and locking
//   [SECTION] File store
//   [SECTION] Where the store lives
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

// [SECTION] Memory store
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

// [SECTION] Reading a store file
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

// The JSON text of a value this store sets; invalid UTF-8 in a string is replaced, never thrown on.
std::string jsonText(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string jsonText(const MemoryPrefStore::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
  return jsonText(Json(std::get<std::string>(v)));
}

// Entries are kept and written back as their text stood, so a value this store cannot read comes
// back byte for byte and a save never makes a file bigger than it was plus what changed.

// A whole entry that cannot be read costs only itself: these bound each one.
constexpr int kMaxValueDepth = 16;                  // nesting of lists and objects inside one value
constexpr size_t kMaxEntryBytes = 64 << 10;         // key or value text
constexpr size_t kMaxStoreBytes = size_t(8) << 20;  // all entries kept; later ones are dropped

// A store's text, split into its top-level entries as it is fed in pieces, without parsing or holding
// any value whole: no depth or size of one value can cost the others, the stack or the memory.
class StoreScanner {
 public:
  struct Result {
    bool object = false;                // the text was one whole JSON object
    std::vector<StoredEntry> entries;   // readable entries, later duplicates replacing earlier ones
    std::vector<std::string> problems;  // one line per entry that could not be read
  };

  void feed(std::string_view text) {
    for (char c : text)
      if (state_ != State::Broken) step(c);
  }
  Result finish() {
    result_.object = state_ == State::Done;
    return std::move(result_);
  }

 private:
  enum class State { Start, BeforeKey, Key, AfterKey, BeforeValue, Value, Done, Broken };

  static bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

  void step(char c) {
    switch (state_) {
      case State::Start:
        if (!space(c)) state_ = c == '{' ? State::BeforeKey : State::Broken;
        break;
      case State::BeforeKey:
        if (space(c)) break;
        if (c == '}' && !afterComma_ && seen_ == 0) {
          state_ = State::Done;
        } else if (c == '"') {
          state_ = State::Key;
          key_.assign(1, c);
          keyTooLong_ = false;
          escaped_ = false;
        } else {
          state_ = State::Broken;
        }
        break;
      case State::Key:
        if (key_.size() < kMaxEntryBytes)
          key_ += c;
        else
          keyTooLong_ = true;
        if (escaped_)
          escaped_ = false;
        else if (c == '\\')
          escaped_ = true;
        else if (c == '"')
          state_ = State::AfterKey;
        break;
      case State::AfterKey:
        if (!space(c)) state_ = c == ':' ? State::BeforeValue : State::Broken;
        break;
      case State::BeforeValue:
        if (space(c)) break;
        state_ = State::Value;
        value_.clear();
        valueTooLong_ = inString_ = escaped_ = false;
        depth_ = deepest_ = 0;
        valueStep(c);
        break;
      case State::Value:
        valueStep(c);
        break;
      case State::Done:
        if (!space(c)) state_ = State::Broken;
        break;
      case State::Broken:
        break;
    }
  }

  void valueStep(char c) {
    if (inString_) {
      if (escaped_)
        escaped_ = false;
      else if (c == '\\')
        escaped_ = true;
      else if (c == '"')
        inString_ = false;
    } else if (c == '"') {
      inString_ = true;
    } else if (c == '[' || c == '{') {
      deepest_ = std::max(deepest_, ++depth_);
    } else if ((c == ']' || c == '}') && depth_ > 0) {
      --depth_;
    } else if (depth_ == 0 && (c == ',' || c == '}')) {
      endEntry();
      afterComma_ = c == ',';
      state_ = c == ',' ? State::BeforeKey : State::Done;
      return;
    } else if (c == ']') {
      state_ = State::Broken;
      return;
    }
    if (value_.size() < kMaxEntryBytes)
      value_ += c;
    else
      valueTooLong_ = true;
  }

  void endEntry() {
    ++seen_;
    while (!value_.empty() && space(value_.back())) value_.pop_back();
    Json key = keyTooLong_ ? Json() : Json::parse(key_, nullptr, false);
    std::string name = key.is_string() ? key.get<std::string>() : key_.substr(0, 40);
    auto problem = [&](const std::string& why) { result_.problems.push_back("'" + name + "' " + why); };
    if (!key.is_string()) return problem("has a key that is not a valid JSON string");
    if (valueTooLong_) return problem("is larger than " + std::to_string(kMaxEntryBytes >> 10) + " KiB");
    if (deepest_ > kMaxValueDepth)
      return problem("is nested deeper than " + std::to_string(kMaxValueDepth) + " levels");
    if (Json::parse(value_, nullptr, false).is_discarded())
      return problem("is not valid JSON (a number out of range, a broken string or UTF-8)");
    std::erase_if(result_.entries, [&](const StoredEntry& e) {
      if (e.key != name) return false;
      kept_ -= e.keyText.size() + e.valueText.size();
      return true;
    });
    if (kept_ + key_.size() + value_.size() > kMaxStoreBytes)
      return problem("lies past the first " + std::to_string(kMaxStoreBytes >> 20) + " MiB of entries");
    kept_ += key_.size() + value_.size();
    result_.entries.push_back({std::move(name), key_, value_});
  }

  State state_ = State::Start;
  Result result_;
  std::string key_, value_;
  bool keyTooLong_ = false, valueTooLong_ = false, inString_ = false, escaped_ = false, afterComma_ = false;
  size_t depth_ = 0, deepest_ = 0, seen_ = 0, kept_ = 0;
};

enum class Read { Ok, Absent, Failed };

// Feeds a whole file to the scanner; Failed sets errno.
Read scanFile(const std::string& path, StoreScanner& scanner) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Read::Absent : Read::Failed;
  char buf[16384];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) scanner.feed(std::string_view(buf, size_t(n)));
  int e = errno;
  ::close(fd);
  errno = e;
  return n < 0 ? Read::Failed : Read::Ok;
}

// [SECTION] Writing and locking
std::string storeText(const std::vector<StoredEntry>& entries) {
  std::string out = "{";
  for (const StoredEntry& e : entries) {
    if (out.size() > 1) out += ',';
    out.append(e.keyText).append(":").append(e.valueText);
  }
  return out + "}\n";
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

// The file a store at path writes: the end of its chain of symlinks, which need not exist yet (a link
// to a store not written so far), so that every link the player made stays a link.
std::string followLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[4096];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    std::string t(target, size_t(n));
    std::string dir = parentOf(path);
    path = t[0] == '/' || dir.empty() ? t : dir + "/" + t;
  }
  return path;
}

std::optional<MemoryPrefStore::Value> readable(const StoredEntry& e) {
  return readable(Json::parse(e.valueText, nullptr, false));
}

// The first free name of .damaged, .damaged.1, ...: an earlier copy is never overwritten.
std::string freeAsideName(const std::string& path) {
  std::string aside = path + ".damaged";
  struct stat st;
  for (int i = 1; ::lstat(aside.c_str(), &st) == 0; ++i) aside = path + ".damaged." + std::to_string(i);
  return aside;
}

}  // namespace

FilePrefStore::FilePrefStore(std::string path, Warn warn)
    : path_(std::move(path)), shown_(path_), warn_(std::move(warn)) {
  load();
}

// [SECTION] File store
void FilePrefStore::load() {
  path_ = followLinks(path_);
  struct stat st;
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    persistent_ = false;
    if (warn_)
      warn_("preferences: " + shown_ +
            " is not a regular file; leaving it alone, progress lasts this run only");
    return;
  }
  removeOrphanedTemporaries(path_);
  StoreScanner scanner;
  Read r = scanFile(path_, scanner);
  if (r == Read::Absent) return;
  if (r == Read::Failed) return keepAside(std::string("cannot be read (") + std::strerror(errno) + ")");
  StoreScanner::Result store = scanner.finish();
  if (!store.object) return keepAside("is damaged");
  for (const StoredEntry& e : store.entries)
    if (auto value = readable(e)) values_[e.key] = std::move(*value);
  snapshot_ = std::move(store.entries);
  if (!store.problems.empty()) keepEntriesAside(store.problems);
}

void FilePrefStore::keepAside(const std::string& why) {
  std::string aside = freeAsideName(path_);
  bool kept = std::rename(path_.c_str(), aside.c_str()) == 0;
  if (!kept) persistent_ = false;  // writing now would destroy the only copy
  if (!warn_) return;
  warn_("preferences: " + shown_ + " " + why + "; starting empty (" +
        (kept ? "kept as " + aside
              : "could not keep a copy: " + std::string(std::strerror(errno)) +
                    "; nothing will be written over it") +
        ")");
}

void FilePrefStore::keepEntriesAside(const std::vector<std::string>& problems) {
  // The file as it was stays beside the store (a second name for it, so even a huge one costs no
  // copy); the store itself is then written again without the entries that cannot be read.
  std::string aside = freeAsideName(path_);
  bool kept = ::link(path_.c_str(), aside.c_str()) == 0;
  int e = errno;
  if (kept)
    save();
  else
    persistent_ = false;  // writing now would destroy the only copy of those entries
  if (!warn_) return;
  std::string list;
  for (size_t i = 0; i < problems.size() && i < 3; ++i) list += (i ? "; " : "") + problems[i];
  if (problems.size() > 3) list += "; and " + std::to_string(problems.size() - 3) + " more";
  warn_("preferences: " + shown_ + ": " + list + "; every other entry is kept (" +
        (kept ? "the file as it was kept as " + aside
              : "could not keep a copy: " + std::string(std::strerror(e)) +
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
  StoreScanner scanner;
  std::vector<StoredEntry> merged = snapshot_;
  if (scanFile(path_, scanner) == Read::Ok)
    if (StoreScanner::Result disk = scanner.finish(); disk.object) merged = std::move(disk.entries);
  for (const std::string& key : changed_) {
    const Value& mine = values_.at(key);
    auto theirs =
        std::find_if(merged.begin(), merged.end(), [&](const StoredEntry& e) { return e.key == key; });
    if (theirs == merged.end()) {
      merged.push_back({key, jsonText(Json(key)), jsonText(mine)});
      continue;
    }
    if (highest_.count(key) && std::holds_alternative<int>(mine))
      if (auto stored = readable(*theirs);
          stored && std::holds_alternative<int>(*stored) && std::get<int>(*stored) > std::get<int>(mine))
        continue;
    theirs->valueText = jsonText(mine);
  }
  std::string out = storeText(merged);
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
  for (const StoredEntry& e : merged)
    if (auto value = readable(e)) values_[e.key] = std::move(*value);
  snapshot_ = std::move(merged);
}

// [SECTION] Where the store lives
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
