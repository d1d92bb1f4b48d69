// prefs.h — the key-value preference store: whole numbers and strings by key.
//
//   int level = prefs().getInt("Level");             // 0 when absent or not a whole number
//   prefs().setInt("Level", level + 1);               // persisted before setInt returns
//   std::string name = prefs().getString("Nickname"); // "" when absent or not a string
//
// FilePrefStore keeps a JSON object in one file and writes it atomically through the host's files
// (platform/core/files.h: on the desktop a temporary file of this process, flushed and synced, then
// renamed over the store), so a crash never leaves a torn file.
// What it promises a player's progress:
// - Every entry it can read is kept: a number written as 5.0 reads as 5, one past the int range
//   reads saturated; entries of other kinds or unknown keys are written back byte for byte. The file
//   is written compactly, each entry as its text stood, so a save never makes it bigger than it was
//   plus what changed.
// - One entry that cannot be read (not valid JSON: 1e400, a lone surrogate, broken UTF-8; nested
//   deeper than 16 levels; over 64 KiB; past the first 8 MiB of entries) costs only itself: the
//   warn callback names it, the file as it was is kept beside the store as the first free
//   "<path>.damaged", ".damaged.1", ..., and the store is written again without it. The file is read
//   in pieces, never whole, so neither its size nor its depth costs more than that.
// - A file that is not one JSON object at all (or cannot be read) is reported once, moved aside the
//   same way and read as empty. The warning says where it was kept, or that it could not be kept.
// - Only a regular file is ever replaced. A directory or device at the path is reported and left
//   alone: the store then lasts for this run only. A symlink is followed to its target, which is written
//   (and made, for a link to a store not written yet): a link stays a link.
// - Two copies of the game on one store: each save re-reads the file under a lock and writes only
//   the keys this copy set, so neither loses the other's; keys declared with keepHighest() never go
//   down (a second copy still on an older level cannot lower the stored one).
// - The store's folder is created, with its parents, at the first save; temporary files left by a
//   killed copy are removed at load.
// The browser keeps its preferences in its own storage instead (backend/web/web_services.h).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/files.h"

namespace rd {

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual int getInt(std::string_view key) const = 0;
  virtual void setInt(std::string_view key, int value) = 0;
  virtual std::string getString(std::string_view key) const = 0;
  virtual void setString(std::string_view key, std::string value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
};

class MemoryPrefStore : public PrefStore {
 public:
  using Value = std::variant<int, std::string>;
  int getInt(std::string_view key) const override;
  void setInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
  std::string getString(std::string_view key) const override;
  void setString(std::string_view key, std::string value) override {
    values_[std::string(key)] = std::move(value);
  }
  bool hasKey(std::string_view key) const override { return values_.count(key) != 0; }

 protected:
  std::map<std::string, Value, std::less<>> values_;
};

// One entry of a stored JSON object, as its text stands in the file.
struct StoredEntry {
  std::string key, keyText, valueText;
};

class FilePrefStore : public MemoryPrefStore {
 public:
  using Warn = std::function<void(const std::string&)>;
  // Reads the store at path through files, which must outlive it.
  FilePrefStore(Files& files, std::string path, Warn warn = {});
  void setInt(std::string_view key, int value) override;
  void setString(std::string_view key, std::string value) override;
  // A key whose stored value only ever rises, whichever copy of the game writes it.
  void keepHighest(std::string_view key) { highest_.emplace(key); }
  const std::string& path() const { return path_; }
  // False when the path is not a regular file of ours: nothing is written, values last this run.
  bool persistent() const { return persistent_; }

 private:
  void load();
  void save();
  void keepAside(const std::string& why);
  void keepEntriesAside(const std::vector<std::string>& problems);
  Files& files_;
  std::string path_;   // the file written: a symlink's target
  std::string shown_;  // the path as given, for messages
  Warn warn_;
  bool persistent_ = true;
  std::vector<StoredEntry> snapshot_;  // the entries last read or written, each as its text stood
  std::set<std::string, std::less<>> changed_, highest_;
};

}  // namespace rd
