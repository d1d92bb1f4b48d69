// prefs.h — the key-value preference store: integers by key, 0 when absent.
//
//   int level = prefs().getInt("Level");
//   prefs().setInt("Level", level + 1);        // persisted before setInt returns
//
// FilePrefStore keeps a JSON object in one file and writes it atomically (a temporary file of this
// process, flushed and synced, then renamed over the store), so a crash or a second running copy
// never leaves a torn file. A damaged or unreadable store is reported once through the warn
// callback, kept aside as "<path>.damaged", and read as empty; it never crashes the game.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace rd {

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual int getInt(std::string_view key) const = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
};

class MemoryPrefStore : public PrefStore {
 public:
  int getInt(std::string_view key) const override;
  void setInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
  bool hasKey(std::string_view key) const override { return values_.count(key) != 0; }

 protected:
  std::map<std::string, int, std::less<>> values_;
};

class FilePrefStore : public MemoryPrefStore {
 public:
  using Warn = std::function<void(const std::string&)>;
  explicit FilePrefStore(std::string path, Warn warn = {});
  void setInt(std::string_view key, int value) override;
  const std::string& path() const { return path_; }

 private:
  void load();
  bool save();
  std::string path_;
  Warn warn_;
};

// The user's data directory for this game on desktop: $XDG_DATA_HOME/ringduel or ~/.local/share/ringduel.
std::string defaultPrefsPath();

}  // namespace rd
