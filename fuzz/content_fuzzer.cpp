// content_fuzzer — libFuzzer over the game's content: one shipped content file is replaced by the
// input, then the checker reads it, the game loads with it and a bot plays a few seconds (building
// the frames a host would draw now and then).
//
// An input is a content file with one line in front that names the shipped file it replaces, and
// optionally the level to play (else the level that uses the file, or the first):
//
//   levels/runner_2.json 5
//   {"objects": [ ... ]}
//
// An input naming no shipped file is refused. The shipped files under their names are the seeds
// (scripts/fuzz makes them); fuzz/regressions/ keeps the inputs that once failed.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/bot.h"
#include "fuzz/json_mutator.h"
#include "game/duel/BandCheck.h"
#include "platform/core/content.h"
#include "platform/core/runtime.h"
#include "platform/render/render.h"

namespace fs = std::filesystem;

namespace {

// The bot starts the level and plays; then the development keys throw the glass, show a marker, make
// faces and complete the level, and the bot moves on to the next one.
constexpr int kFrames = 10 * 60;
constexpr struct {
  int frame;
  rd::Key key;
} kKeys[] = {{5 * 60, rd::Key::G},
             {11 * 30, rd::Key::Space},
             {6 * 60, rd::Key::S},
             {13 * 30, rd::Key::R},
             {7 * 60, rd::Key::C}};
constexpr const char* kChecked = "checked";  // a folder that holds only the file under test

struct World {
  fs::path root;                             // a copy of the shipped content
  std::map<std::string, std::string> files;  // content-relative path -> shipped text
  std::vector<std::string> levels;           // the game scene's level templates, in play order
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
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

World makeWorld() {
  World w;
  // A fuzzing process that is stopped leaves it behind: scripts/fuzz points TMPDIR at a folder it clears.
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/rd_content_fuzz_XXXXXX";
  if (!mkdtemp(dir.data())) std::abort();
  w.root = dir;
  fs::path shipped = RD_CONTENT_DIR;
  for (const auto& e : fs::recursive_directory_iterator(shipped)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::string rel = fs::relative(e.path(), shipped).generic_string();
    w.files[rel] = readAll(e.path());
    writeAll(w.root / rel, w.files[rel]);
  }
  findLevels(nlohmann::json::parse(w.files["scenes/game.json"], nullptr, false), w.levels);
  return w;
}

World& world() {
  static World w = makeWorld();
  return w;
}

void removeWorld() { fs::remove_all(world().root); }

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

// True when the checker finds the file sound.
bool check(const World& w) {
  rd::Runtime rt({.contentRoot = w.root.string()});
  bool sound = rt.content().checkDirectory(kChecked).empty();
  rd::bandWarnings(rt, kChecked);
  return sound;
}

void play(const World& w, const std::string& path, int level) {
  Progress progress;
  rd::Runtime rt({.analytics = &progress, .contentRoot = w.root.string()});
  rt.prefs().setString("Nickname", "RingBot");  // no start panel: straight to the level
  rt.prefs().setInt("Level", level);
  std::vector<std::string> errors = rt.loadBuildList();
  if (!errors.empty()) return;
  bool isScene = path.starts_with("scenes/") && path != "scenes/build.json";
  errors =
      path == "scenes/build.json" ? rt.loadBuildScene(0) : rt.loadScene(isScene ? path : "scenes/game.json");
  if (!errors.empty()) return;
  rd::app::Bot bot(1.0f, 1);
  rd::RenderSystem* render = rt.facility<rd::RenderSystem>();
  for (int f = 0; f < kFrames; ++f) {
    for (const auto& k : kKeys)
      if (k.frame == f) rt.input().keyDown(k.key);
    bot.beforeFrame(rt, progress.finished);
    // Now and then the frame a host would draw is built too (the renderers' and interface's side).
    if (render) render->setCapture(f % 10 == 0);
    rt.frame(1.0f / 60.0f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world();
  std::atexit(removeWorld);
  return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  return rd::fuzz::mutateContent(data, size, maxSize, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t eol = input.find('\n');
  if (eol == std::string_view::npos) return -1;
  std::string_view head = input.substr(0, eol), text = input.substr(eol + 1);
  size_t space = head.find(' ');
  std::string path(head.substr(0, space));
  auto shipped = w.files.find(path);
  if (shipped == w.files.end()) return -1;
  std::string_view given = space == std::string_view::npos ? std::string_view() : head.substr(space + 1);

  writeAll(w.root / path, text);
  writeAll(w.root / kChecked / path, text);
  // The game refuses a file the checker refuses, on the same loader paths: only a sound one is played.
  if (check(w)) play(w, path, levelFor(w, path, given));
  writeAll(w.root / path, shipped->second);
  fs::remove_all(w.root / kChecked);
  return 0;
}
