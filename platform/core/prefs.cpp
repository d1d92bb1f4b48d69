// prefs.cpp — the preference stores: in memory, and the file store with its scanner and merge.
//
// Index of this file:
//   [SECTION] Memory store
//   [SECTION] Reading a store file
//   [SECTION] Writing
//   [SECTION] File store
#include "platform/core/prefs.h"

#include <algorithm>
#include <climits>
#include <cmath>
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
    Json key = keyTooLong_ ? Json() : Json::parse(std::string_view(key_), nullptr, false);
    std::string name = key.is_string() ? key.get<std::string>() : key_.substr(0, 40);
    auto problem = [&](const std::string& why) { result_.problems.push_back("'" + name + "' " + why); };
    if (!key.is_string()) return problem("has a key that is not a valid JSON string");
    if (valueTooLong_) return problem("is larger than " + std::to_string(kMaxEntryBytes >> 10) + " KiB");
    if (deepest_ > kMaxValueDepth)
      return problem("is nested deeper than " + std::to_string(kMaxValueDepth) + " levels");
    if (Json::parse(std::string_view(value_), nullptr, false).is_discarded())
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

// Feeds a whole file to the scanner, piece by piece.
FileResult scanFile(const Files& files, const std::string& path, StoreScanner& scanner) {
  return files.read(path, [&](std::string_view piece) { scanner.feed(piece); });
}

// [SECTION] Writing
std::string storeText(const std::vector<StoredEntry>& entries) {
  std::string out = "{";
  for (const StoredEntry& e : entries) {
    if (out.size() > 1) out += ',';
    out.append(e.keyText).append(":").append(e.valueText);
  }
  return out + "}\n";
}

std::optional<MemoryPrefStore::Value> readable(const StoredEntry& e) {
  return readable(Json::parse(std::string_view(e.valueText), nullptr, false));
}

}  // namespace

FilePrefStore::FilePrefStore(Files& files, std::string path, Warn warn)
    : files_(files), path_(std::move(path)), shown_(path_), warn_(std::move(warn)) {
  load();
}

// [SECTION] File store
void FilePrefStore::load() {
  path_ = files_.followLinks(path_);
  PathKind kind = files_.inspect(path_).kind;
  if (kind != PathKind::Absent && kind != PathKind::File) {
    persistent_ = false;
    if (warn_)
      warn_("preferences: " + shown_ +
            " is not a regular file; leaving it alone, progress lasts this run only");
    return;
  }
  files_.tidyAfterCrashes(path_);
  StoreScanner scanner;
  FileResult r = scanFile(files_, path_, scanner);
  if (r.status == FileResult::Status::Absent) return;
  if (!r.ok()) return keepAside("cannot be read (" + r.why + ")");
  StoreScanner::Result store = scanner.finish();
  if (!store.object) return keepAside("is damaged");
  for (const StoredEntry& e : store.entries)
    if (auto value = readable(e)) values_[e.key] = std::move(*value);
  snapshot_ = std::move(store.entries);
  if (!store.problems.empty()) keepEntriesAside(store.problems);
}

void FilePrefStore::keepAside(const std::string& why) {
  std::string aside;
  FileResult kept = files_.setAside(path_, ".damaged", false, aside);
  if (!kept.ok()) persistent_ = false;  // writing now would destroy the only copy
  if (!warn_) return;
  warn_("preferences: " + shown_ + " " + why + "; starting empty (" +
        (kept.ok() ? "kept as " + aside
                   : "could not keep a copy: " + kept.why + "; nothing will be written over it") +
        ")");
}

void FilePrefStore::keepEntriesAside(const std::vector<std::string>& problems) {
  // The file as it was stays beside the store (a second name for it, so even a huge one costs no
  // copy); the store itself is then written again without the entries that cannot be read.
  std::string aside;
  FileResult kept = files_.setAside(path_, ".damaged", true, aside);
  if (kept.ok())
    save();
  else
    persistent_ = false;  // writing now would destroy the only copy of those entries
  if (!warn_) return;
  std::string list;
  for (size_t i = 0; i < problems.size() && i < 3; ++i) list += (i ? "; " : "") + problems[i];
  if (problems.size() > 3) list += "; and " + std::to_string(problems.size() - 3) + " more";
  warn_("preferences: " + shown_ + ": " + list + "; every other entry is kept (" +
        (kept.ok() ? "the file as it was kept as " + aside
                   : "could not keep a copy: " + kept.why + "; nothing will be written over it") +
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
  std::unique_ptr<FileLock> lock = files_.lock(path_);
  // What is on disk now wins for every key this copy did not set (another copy may have written it).
  StoreScanner scanner;
  std::vector<StoredEntry> merged = snapshot_;
  if (scanFile(files_, path_, scanner).ok())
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
  if (FileResult written = files_.writeAtomically(path_, storeText(merged)); !written.ok()) {
    if (warn_) warn_("preferences: cannot write " + shown_ + ": " + written.why);
    return;
  }
  for (const StoredEntry& e : merged)
    if (auto value = readable(e)) values_[e.key] = std::move(*value);
  snapshot_ = std::move(merged);
}

}  // namespace rd
