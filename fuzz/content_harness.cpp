#include "fuzz/content_harness.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "app/bot.h"
#include "game/duel/BandCheck.h"
#include "game/runner/CourseCheck.h"
#include "platform/core/content.h"
#include "platform/core/files.h"
#include "platform/core/prefs.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"

namespace fs = std::filesystem;

namespace rd::fuzz {

namespace {

// The bot starts the level and plays it to its end, or for this long at most: a perfect player ends
// every sound duel or course well inside it. On the way the development keys throw the glass, show
// a marker and make faces.
constexpr int kMaxFrames = 180 * 60;
constexpr struct {
  int frame;
  rd::Key key;
} kKeys[] = {{5 * 60, rd::Key::G}, {11 * 30, rd::Key::Space}, {6 * 60, rd::Key::S}, {13 * 30, rd::Key::R}};
constexpr const char* kBuildList = "scenes/build.json";
constexpr const char* kStoreName = "prefs.json";  // an input under this name is a preference store
constexpr const char* kRoot = "content";          // the content's folder in the world's files

struct World {
  rd::MemoryFiles disk;                      // the shipped content under kRoot, and the store
  std::map<std::string, std::string> files;  // content-relative path -> shipped text
  std::vector<std::string> levels;           // the game scene's level templates, in play order
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts a content-relative file into the world's content.
void writeContent(World& w, const std::string& path, std::string_view text) {
  w.disk.put(std::string(kRoot) + "/" + path, std::string(text));
}

// The first "levelPrefabList" anywhere in the game scene.
void findLevels(const nlohmann::json& j, std::vector<std::string>& out) {
  if (!out.empty()) return;
  if (j.is_object()) {
    if (auto it = j.find("levelPrefabList"); it != j.end() && it->is_array()) {
      for (const auto& l : *it)
        if (l.is_string()) out.push_back(l.get<std::string>());
      return;
    }
    for (const auto& [k, v] : j.items()) findLevels(v, out);
  } else if (j.is_array()) {
    for (const auto& v : j) findLevels(v, out);
  }
}

// The shipped content, copied into memory once: each input then costs no file on disk.
World& world() {
  static World w = [] {
    World made;
    fs::path shipped = RD_CONTENT_DIR;
    for (const auto& e : fs::recursive_directory_iterator(shipped)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      std::string rel = fs::relative(e.path(), shipped).generic_string();
      made.files[rel] = readAll(e.path());
      writeContent(made, rel, made.files[rel]);
    }
    findLevels(nlohmann::json::parse(made.files["scenes/game.json"], nullptr, false), made.levels);
    return made;
  }();
  return w;
}

// The level to play with path replaced: the given one, else the level that is the file or uses it.
int levelFor(const World& w, const std::string& path, std::string_view given) {
  if (!given.empty()) return std::atoi(std::string(given.substr(0, 9)).c_str());
  for (size_t i = 0; i < w.levels.size(); ++i) {
    auto it = w.files.find(w.levels[i]);
    if (w.levels[i] == path || (it != w.files.end() && it->second.find(path) != std::string::npos))
      return int(i);
  }
  return 0;
}

struct Progress : rd::AnalyticsSink {
  int finished = 0;
  void progression(rd::ProgressStatus s, std::string_view) override {
    if (s != rd::ProgressStatus::Start) ++finished;
  }
};

// True when the checker finds the content sound, as `ringduel --check` reads it: every file, so that a
// template is judged by its users too.
bool check(World& w) {
  rd::Runtime rt({.contentRoot = kRoot, .files = &w.disk});
  bool sound = rt.content().checkDirectory(".").empty() && courseErrors(rt, "levels").empty();
  rd::bandWarnings(rt, "levels");
  return sound;
}

// Plays the level with the game's own loads; returns what the game refused that the check passed.
std::string play(World& w, const std::string& path, int level, rd::PrefStore& prefs) {
  Progress progress;
  rd::Runtime rt({.prefs = &prefs, .analytics = &progress, .contentRoot = kRoot, .files = &w.disk});
  rt.prefs().setString("Nickname", "RingBot");  // no start panel: straight to the level
  if (level >= 0) rt.prefs().setInt("Level", level);
  std::vector<std::string> errors = rt.loadBuildList();
  bool isScene = path.starts_with("scenes/") && path != kBuildList;
  if (errors.empty())
    errors = path == kBuildList ? rt.loadBuildScene(0) : rt.loadScene(isScene ? path : "scenes/game.json");
  if (!errors.empty()) return "the check passed what the game refuses to load: " + errors.front();
  rd::app::Bot bot(1.0f, 1);
  rd::RenderSystem* render = rt.facility<rd::RenderSystem>();
  for (int f = 0; f < kMaxFrames && progress.finished == 0; ++f) {
    for (const auto& k : kKeys)
      if (k.frame == f) rt.input().keyDown(k.key);
    bot.beforeFrame(rt, progress.finished);
    // Now and then the frame a host would draw is built too (the renderers' and interface's side).
    if (render) render->setCapture(f % 10 == 0);
    rt.frame(1.0f / 60.0f);
    if (!rt.contentErrors().empty())
      return "the check passed what the game refuses while playing: " + rt.contentErrors().front();
  }
  return "";
}

// A preference store as the input: whatever it holds, the game starts from it and plays, the
// store is never written bigger than it was read (plus the game's own few keys), and a "Level" at
// its start survives whatever follows it.
std::string playStore(World& w, std::string_view text) {
  w.disk.put(kStoreName, std::string(text));
  std::string finding;
  {
    rd::FilePrefStore prefs(w.disk, kStoreName, [](const std::string&) {});
    std::cmatch m;
    static const std::regex leadingLevel(R"(^\{\s*"Level"\s*:\s*([0-9]{1,9})\s*[,}])");
    if (std::regex_search(text.data(), text.data() + std::min<size_t>(text.size(), 64), m, leadingLevel) &&
        prefs.getInt("Level") != std::atoi(m[1].str().c_str()))
      finding = "the stored level " + m[1].str() + " read as " + std::to_string(prefs.getInt("Level"));
    if (finding.empty()) finding = play(w, "scenes/game.json", -1, prefs);
  }
  size_t size = w.disk.text(kStoreName).size();
  if (finding.empty() && w.disk.exists(kStoreName) && size > text.size() + 1024)
    finding = "a store of " + std::to_string(text.size()) + " bytes was written as " + std::to_string(size);
  std::vector<std::string> names;
  w.disk.list(".", names);
  for (const std::string& name : names)
    if (name.starts_with(kStoreName)) w.disk.remove(name);  // the store and the copies kept aside
  return finding;
}

}  // namespace

void prepareContentWorld() { world(); }

ContentRun runContentInput(std::string_view input) {
  World& w = world();
  size_t eol = input.find('\n');
  if (eol == std::string_view::npos) return {false, ""};
  std::string_view head = input.substr(0, eol), text = input.substr(eol + 1);
  size_t space = head.find(' ');
  std::string path(head.substr(0, space));
  if (path == kStoreName) return {true, playStore(w, text)};
  auto shipped = w.files.find(path);
  if (shipped == w.files.end()) return {false, ""};
  std::string_view given = space == std::string_view::npos ? std::string_view() : head.substr(space + 1);

  writeContent(w, path, text);
  // The game refuses a file the checker refuses, on the same loader paths: only a sound one is played.
  MemoryPrefStore prefs;
  std::string finding = check(w) ? play(w, path, levelFor(w, path, given), prefs) : "";
  writeContent(w, path, shipped->second);
  return {true, finding};
}

}  // namespace rd::fuzz
