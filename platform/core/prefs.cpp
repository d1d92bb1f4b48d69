#include "platform/core/prefs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

namespace rd {

int MemoryPrefStore::getInt(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

FilePrefStore::FilePrefStore(std::string path, Warn warn) : path_(std::move(path)), warn_(std::move(warn)) {
  load();
}

void FilePrefStore::load() {
  std::FILE* f = std::fopen(path_.c_str(), "rb");
  if (!f) {
    if (errno != ENOENT && warn_) warn_("preferences: cannot read " + path_ + ": " + std::strerror(errno));
    return;
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  auto j = nlohmann::json::parse(text, nullptr, false);
  bool ok = j.is_object();
  if (ok)
    for (auto& [k, v] : j.items()) {
      if (!v.is_number_integer()) {
        ok = false;
        break;
      }
      int64_t x = v.get<int64_t>();
      if (x < INT32_MIN || x > INT32_MAX) {
        ok = false;
        break;
      }
      values_[k] = int(x);
    }
  if (!ok) {
    values_.clear();
    // Keep the damaged store for inspection instead of overwriting it with the next save.
    std::string aside = path_ + ".damaged";
    std::rename(path_.c_str(), aside.c_str());
    if (warn_) warn_("preferences: " + path_ + " is damaged; starting empty (kept as " + aside + ")");
  }
}

void FilePrefStore::setInt(std::string_view key, int value) {
  MemoryPrefStore::setInt(key, value);
  if (!save() && warn_) warn_("preferences: cannot write " + path_ + ": " + std::strerror(errno));
}

bool FilePrefStore::save() {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  std::string text = j.dump(2) + "\n";
  // A temporary name of this process's own: two running copies never write one file together.
  std::string tmp = path_ + ".tmp." + std::to_string(::getpid());
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = (std::fflush(f) == 0) && ok;
  ok = (::fsync(::fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
    int e = errno;
    std::remove(tmp.c_str());
    errno = e;
    return false;
  }
  return true;
}

std::string defaultPrefsPath() {
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.local/share";
  else
    base = ".";
  std::string dir = base + "/ringduel";
  ::mkdir(base.c_str(), 0755);
  ::mkdir(dir.c_str(), 0755);
  return dir + "/prefs.json";
}

}  // namespace rd
