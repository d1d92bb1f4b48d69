// Content files: loading, references by path, templates, cloning, dumping, and bad content.
//
// Index of this file:
//   [SECTION] Loading and cloning
//   [SECTION] Bad content and bounds
//   [SECTION] Checking folders and reading files
//   [SECTION] Templates and parsed files
#include "platform/core/content.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/core/behaviour.h"
#include "platform/core/codec.h"
#include "platform/core/runtime.h"
#include "tests/content_dir.h"

namespace rd {

// A component with one field for each kind of value these tests load: numbers, text, a colour,
// references to an object and to a component, a list of references, and a template. The defaults
// matter too, because a field that the JSON leaves out keeps its value from here.
struct TestHolder : Behaviour {
  int count = 0;
  float speed = 1;
  std::string label;
  Color color;
  Ref<Object> target;
  Ref<TestHolder> peer;
  std::vector<Ref<Object>> list;
  Template tmpl;
  // The names given here are the keys that the JSON uses, and they also appear in error messages,
  // as in "TestHolder.count". Renaming one breaks both the content strings and the expected
  // messages below.
  static void describe(TypeBuilder<TestHolder>& t) {
    t.field("count", &TestHolder::count)
        .field("speed", &TestHolder::speed)
        .field("label", &TestHolder::label)
        .field("color", &TestHolder::color)
        .field("target", &TestHolder::target)
        .field("peer", &TestHolder::peer)
        .field("list", &TestHolder::list)
        .field("tmpl", &TestHolder::tmpl);
  }
};
// Makes the type available to content under the name that a component's "type" key gives.
RD_COMPONENT(TestHolder)

namespace {

using rd::testing::ContentDir;

// Paths in a template are relative to its root, whose own name is left out: the empty "ref" is the
// root itself and "Body" is its child. "peer" names the object that carries the component, and the
// field's type picks TestHolder on it.
const char* kRingTemplate = R"({"objects": [{"name": "Ring", "tag": "Ring", "children": [
    {"name": "Body", "components": [{"type": "TestHolder", "target": {"ref": ""}, "peer": {"ref": "Body"}, "count": 1}]},
    {"name": "Tip", "position": [0, 1, 0]}]}]})";

// [SECTION] Loading and cloning
TEST(Content, SceneWithTemplatesOverridesAndReferences) {
  ContentDir dir;
  dir.write("templates/ring.json", kRingTemplate);
  // Holder comes first yet refers to Blue and Red, so references can only be resolved once all the
  // objects exist. Under "set" the keys go from object path to component type to field, and a path
  // in there, such as "Tip", starts from the instance and not from the scene.
  dir.write("scenes/s.json", R"({"objects": [
    {"name": "Holder", "components": [{"type": "TestHolder", "count": 7, "speed": 2.5, "label": "hi",
      "color": "#ff000080", "target": {"ref": "Blue/Tip"}, "peer": {"ref": "Blue/Body", "type": "TestHolder"},
      "list": [{"ref": "Holder"}, null, {"ref": "Red"}], "tmpl": "templates/ring.json"}]},
    {"name": "Blue", "template": "templates/ring.json", "position": [1, 0, 0]},
    {"name": "Red", "template": "templates/ring.json", "active": false,
     "set": {"Body": {"TestHolder": {"count": 5, "target": {"ref": "Tip"}}}}}]})");
  Runtime rt({.contentRoot = dir.root});
  auto errors = rt.loadScene("scenes/s.json");
  // The streamed message is evaluated only when the check fails, so errors[0] is not touched while
  // the list is empty.
  ASSERT_TRUE(errors.empty()) << errors[0];
  auto* h = rt.find("Holder")->get<TestHolder>();
  EXPECT_EQ(h->count, 7);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_EQ(h->label, "hi");
  // The last two hex digits are the alpha: 80 is 128, so the expected value is 128/255, about
  // 0.502.
  EXPECT_NEAR(h->color.a, 128 / 255.f, 1e-6);
  EXPECT_EQ(h->target.get(), rt.find("Blue/Tip"));
  EXPECT_EQ(h->peer.get(), rt.find("Blue/Body")->get<TestHolder>());
  // The null in the middle keeps its place as an empty Ref, so the list has three entries and
  // "Red" stays at index 2.
  ASSERT_EQ(h->list.size(), 3u);
  EXPECT_EQ(h->list[0].get(), rt.find("Holder"));
  EXPECT_FALSE(h->list[1]);
  EXPECT_EQ(h->list[2].get(), rt.find("Red"));
  ASSERT_TRUE(h->tmpl);

  Object* blue = rt.find("Blue");
  EXPECT_EQ(blue->tag, "Ring");
  EXPECT_EQ(blue->localPosition(), (Vec3{1, 0, 0}));
  // Template-internal references point into their own instance.
  EXPECT_EQ(blue->findPath("Body")->get<TestHolder>()->target.get(), blue);
  Object* red = rt.find("Red");
  EXPECT_FALSE(red->activeSelf());
  auto* redBody = red->findPath("Body")->get<TestHolder>();
  // Red's "set" names only count and target. Count goes from the template's 1 to 5 and target from
  // the root to Tip, while peer, which is not named, keeps the template's reference, resolved
  // inside Red.
  EXPECT_EQ(redBody->count, 5);
  EXPECT_EQ(redBody->target.get(), red->findPath("Tip"));
  EXPECT_EQ(redBody->peer.get(), redBody);

  // Instantiating the template field gives a fresh, self-contained copy.
  Object* spawned = rt.instantiate(h->tmpl);
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->findPath("Body")->get<TestHolder>()->target.get(), spawned);
}

TEST(Content, CloneRemapsInternalReferencesAndKeepsExternalOnes) {
  ContentDir dir;
  dir.write("templates/ring.json", kRingTemplate);
  Runtime rt({.contentRoot = dir.root});
  Object* outside = rt.createObject("Outside");
  Object* ring = rt.instantiate(rt.content().loadTemplate("templates/ring.json"));
  ASSERT_NE(ring, nullptr);
  auto* body = ring->findPath("Body")->get<TestHolder>();
  // One reference leads out of the tree about to be copied and one leads into it. The copy has to
  // keep the first and point the second at its own Tip.
  body->list = {outside, ring->findPath("Tip")};
  // Changed after instantiation, as is the position below, so a copy made from the template file
  // and not from the live object would show the old values.
  body->count = 42;
  ring->setPosition({3, 0, 0});
  Object* copy = rt.instantiate(*ring);
  // The message is built only if the copy failed. Its cast relies on the runtime's default log
  // sink being a RecordingLog.
  ASSERT_NE(copy, nullptr) << static_cast<RecordingLog&>(rt.logSink()).lines.at(0);
  auto* cb = copy->findPath("Body")->get<TestHolder>();
  EXPECT_EQ(cb->count, 42);
  EXPECT_EQ(cb->target.get(), copy);
  EXPECT_EQ(cb->peer.get(), cb);
  ASSERT_EQ(cb->list.size(), 2u);
  EXPECT_EQ(cb->list[0].get(), outside);
  EXPECT_EQ(cb->list[1].get(), copy->findPath("Tip"));
  EXPECT_EQ(copy->position(), (Vec3{3, 0, 0}));
  EXPECT_EQ(copy->tag, "Ring");

  // The dump shows the live state, hence 42 and not the template's 1, and writes references back
  // as paths: the object outside the ring comes out as "Outside".
  Json dumped = rt.content().dump(*ring);
  EXPECT_EQ(dumped["children"][0]["components"][0]["type"], "TestHolder");
  EXPECT_EQ(dumped["children"][0]["components"][0]["count"], 42);
  EXPECT_EQ(dumped["children"][0]["components"][0]["list"][0]["ref"], "Outside");
}

// Repeats the opening text n times, then the inner text, then the closing text n times:
// nested("[", "", "]", 3) gives "[[[]]]". It builds JSON that is well formed and wrong only in its
// depth.
std::string nested(const std::string& open, const std::string& inner, const std::string& close, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += open;
  s += inner;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

// [SECTION] Bad content and bounds
TEST(Content, BadContentIsRefusedWithFileObjectPathAndField) {
  // Every piece has to occur in one and the same message, in whatever order. Pieces spread over
  // several errors do not count, so a case shows that the file, the object path and the reason are
  // reported together.
  struct Case {
    std::string scene;
    std::vector<std::string> expected;  // pieces of the one message
  } cases[] = {
      {R"({"objects": [{"name": "A",)", {"scenes/bad.json", "malformed JSON"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})",
       {"scenes/bad.json: A: components", "unknown component type 'NoSuchType'"}},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestHolder", "sped": 1}]}]}]})",
       {"scenes/bad.json: A/B: TestHolder.sped", "unknown field"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "count": "many"}]}]})",
       {"A: TestHolder.count", "expected a number, found a string"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "count": 1.5}]}]})",
       {"A: TestHolder.count", "whole number"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "target": {"ref": "Nowhere/X"}}]}]})",
       {"A: TestHolder.target", "reference 'Nowhere/X' resolves to nothing"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "peer": {"ref": "A/B"}}], "children": [{"name": "B"}]}]})",
       {"A: TestHolder.peer", "no component of the expected type"}},
      {R"({"objects": [{"name": "A", "colour": 1}]})", {"scenes/bad.json: A", "unknown key 'colour'"}},
      {R"({"objects": [{"name": "A", "position": [1, 2]}]})", {"A: position", "list of 3 numbers"}},
      // Past the world's bounds, physics sampled a sweep with a count beyond int.
      {R"({"objects": [{"name": "A", "position": [0, 0, 3.4e38]}]})",
       {"A: position", "from -100000 to 100000"}},
      {R"({"objects": [{"name": "A", "position": [0, -2147483648, 0]}]})",
       {"A: position", "found -2147483648"}},
      {R"({"objects": [{"name": "A", "scale": [1e30, 1, 1]}]})", {"A: scale", "from -10000 to 10000"}},
      {R"({"objects": [{"name": "A", "template": "templates/missing.json"}]})",
       {"templates/missing.json", "cannot read"}},
      {R"({"objects": [{"name": "A", "template": "templates/loop.json"}]})",
       {"templates/loop.json", "includes itself"}},
      {R"({"objects": [{"name": "A", "template": "templates/broken.json"}]})",
       {"templates/broken.json: Root/Child: TestHolder.speed", "expected a number"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "speed": 1e400}]}]})",
       {"scenes/bad.json", "1e400"}},
      {R"({"objects": [)" + nested(R"({"name": "A", "children": [)", "", "]}", 15000) + "]}",
       {"scenes/bad.json", "nested deeper than"}},
      {R"({"objects": [{"name": "A", "components": [{"type": "TestHolder", "count": )" +
           nested("[", "", "]", 60000) + "}]}]}",
       {"scenes/bad.json", "nested deeper than"}},
      {R"({"objects": [{"name": "A", "template": "templates/chain0.json"}]})",
       {"templates/chain32.json", "templates nested deeper than 32 includes"}},
  };
  for (auto& c : cases) {
    // Each case writes its own folder and loads it in its own runtime, so no template or error
    // from an earlier case can influence it. The helper templates are written every time, though
    // only a few cases name them.
    ContentDir dir;
    dir.write("scenes/bad.json", c.scene);
    dir.write(
        "templates/loop.json",
        R"({"objects": [{"name": "L", "children": [{"name": "In", "template": "templates/loop.json"}]}]})");
    // The fault sits in a child inside a template, so the message has to name the template's file
    // and the path within it, not the scene that uses it.
    dir.write(
        "templates/broken.json",
        R"({"objects": [{"name": "Root", "children": [{"name": "Child", "components": [{"type": "TestHolder", "speed": true}]}]}]})");
    // Each file includes the next. chain0 is the first include and chain31 the 32nd, so chain32 is
    // the one refused. The chain goes on to chain39 so that the depth limit ends the load before
    // the absent chain40 could.
    for (int i = 0; i < 40; ++i)
      dir.write("templates/chain" + std::to_string(i) + ".json",
                R"({"objects": [{"name": "C", "template": "templates/chain)" + std::to_string(i + 1) +
                    R"(.json"}]})");
    Runtime rt({.contentRoot = dir.root});
    auto errors = rt.loadScene("scenes/bad.json");
    // The scene is cut to 200 characters because the deeply nested ones run to hundreds of
    // thousands.
    ASSERT_FALSE(errors.empty()) << c.scene.substr(0, 200);
    bool found = false;
    for (auto& e : errors) {
      // Starts true and is cleared by the first piece that is not in this message, while "found"
      // gathers the result over all the messages.
      bool all = true;
      for (auto& piece : c.expected) all = all && e.find(piece) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << "for " << c.scene.substr(0, 200) << "\nfirst error: " << errors[0].substr(0, 300);
    EXPECT_EQ(rt.objectCount(), 0u) << "a refused load adds nothing";
  }
}

// An instance's "set" of a longer list reallocates the list that the template's references were
// queued into: only the new references may be resolved.
TEST(Content, SetReplacingAListOfReferencesResolvesTheNewOnes) {
  ContentDir dir;
  dir.write("templates/t.json", R"({"objects": [{"name": "T", "children": [
    {"name": "H", "components": [{"type": "TestHolder", "list": [{"ref": "A"}]}]},
    {"name": "A"}, {"name": "B"}, {"name": "C"}]}]})");
  // The template's list has one entry and the instance's has four, so the vector must grow while a
  // reference to its old storage may still be queued. Writing through that old entry would touch
  // freed memory or put A where C belongs.
  dir.write("scenes/s.json", R"({"objects": [{"name": "I", "template": "templates/t.json",
    "set": {"H": {"TestHolder": {"list": [{"ref": "C"}, {"ref": "B"}, {"ref": "A"}, null]}}}}]})");
  Runtime rt({.contentRoot = dir.root});
  auto errors = rt.loadScene("scenes/s.json");
  ASSERT_TRUE(errors.empty()) << errors[0];
  Object* i = rt.find("I");
  auto& list = i->findPath("H")->get<TestHolder>()->list;
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].get(), i->findPath("C"));
  EXPECT_EQ(list[1].get(), i->findPath("B"));
  EXPECT_EQ(list[2].get(), i->findPath("A"));
  EXPECT_EQ(list[3].get(), nullptr);
}

// A number that sizes an allocation or a loop is refused past a sane bound, as is one its field's
// type cannot hold; templates multiplying into more objects than a load may build are refused too.
TEST(Content, SizesFromContentAreBounded) {
  // The whole numbers are chosen so that a silent narrowing would look valid: 4294967301 is 2^32 +
  // 5 and would become 5 in a 32-bit int, and 4294967296 would become 0. 1e39 fits a double but
  // lies beyond the largest float.
  struct Case {
    const char* component;
    const char* expected;  // nullptr: loads
  } cases[] = {
      {R"({"type": "TestHolder", "count": 4294967301})",
       "TestHolder.count: expected a whole number from -2147483648 to 2147483647, found 4294967301"},
      {R"({"type": "TestHolder", "speed": 1e39})", "TestHolder.speed: expected a number from -3.40282e+38"},
      {R"({"type": "RunnerSetupManager", "runnerType": 4294967296})",
       "RunnerSetupManager.runnerType: expected a whole number from -2147483648 to 2147483647"},
      {R"({"type": "ParticleEmitter", "maxParticles": 2147483647})",
       "ParticleEmitter.maxParticles: expected a number from 0 to 10000, found 2147483647"},
      {R"({"type": "ParticleEmitter", "rate": 1e30})",
       "ParticleEmitter.rate: expected a number from 0 to 10000"},
      {R"({"type": "ParticleEmitter", "bursts": [{"time": 0, "count": 2147483647}]})",
       "ParticleEmitter.bursts: count: expected a number from 0 to 10000"},
      {R"({"type": "ParticleEmitter", "maxParticles": 10000, "rate": 10000, "bursts": [{"count": 10000}]})",
       nullptr},
      {R"({"type": "FinishSystem", "spawnAmount": 2147483647})",
       "FinishSystem.spawnAmount: expected a number from 0 to 100"},
      {R"({"type": "AimLineManager", "vertexCount": 1e30})",
       "AimLineManager.vertexCount: expected a number from 0 to 200"},
      {R"({"type": "FaceDisplay", "eyesOpenCloseIndex": 2147483647})",
       "FaceDisplay.eyesOpenCloseIndex: expected a number from 0 to 255"},
      {R"({"type": "GlassPositioner", "myPositionIndex": -2147483648})",
       "GlassPositioner.myPositionIndex: expected a number from -1000 to 1000"},
  };
  for (const Case& c : cases) {
    ContentDir dir;
    dir.write("scenes/s.json",
              std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}");
    Runtime rt({.contentRoot = dir.root});
    auto errors = rt.loadScene("scenes/s.json");
    // This row sets three fields exactly to their bound of 10000, which shows that the bound
    // itself is allowed and only larger values are refused.
    if (!c.expected) {
      EXPECT_TRUE(errors.empty()) << c.component << ": " << errors.at(0);
      continue;
    }
    // Exactly one error: a refused value must not cause further messages, and the one given starts
    // with the scene file and the object's path.
    ASSERT_EQ(errors.size(), 1u) << c.component;
    EXPECT_NE(errors[0].find(std::string("scenes/s.json: A: ") + c.expected), std::string::npos) << errors[0];
    EXPECT_EQ(rt.objectCount(), 0u);
  }

  // Each template holds two of the next: 131,071 objects in all, 65,535 in templates/f1.json.
  ContentDir dir;
  // Files f0 to f15 each include the next file twice and f16 is a single leaf, so the object count
  // doubles at each level: 2^17 - 1 = 131,071. That is 17 levels, well under the include depth
  // limit, so only the object limit can stop the load.
  for (int i = 0; i <= 16; ++i) {
    std::string next = "templates/f" + std::to_string(i + 1) + ".json";
    dir.write("templates/f" + std::to_string(i) + ".json",
              i == 16 ? R"({"objects": [{"name": "Leaf"}]})"
                      : R"({"objects": [{"name": "N", "children": [{"name": "a", "template": ")" + next +
                            R"("}, {"name": "b", "template": ")" + next + R"("}]}]})");
  }
  dir.write("scenes/s.json", R"({"objects": [{"name": "Fan", "template": "templates/f0.json"}]})");
  Runtime rt({.contentRoot = dir.root});
  auto errors = rt.loadScene("scenes/s.json");
  // Counts the messages about the limit, because going past it should be reported once and not
  // again for each further object.
  auto tooMany = std::count_if(errors.begin(), errors.end(), [](const std::string& e) {
    return e.find("more than 50000 objects in one load") != std::string::npos;
  });
  EXPECT_EQ(tooMany, 1);
  // rfind with position 0 matches only at the start of the text. The place follows from the sizes:
  // a single f2 holds 32,767 objects and fits under 50,000, but f1 needs two of them, so the limit
  // is passed inside its second child, N/b.
  EXPECT_EQ(errors.at(0).rfind("templates/f1.json: N/b: more than 50000 objects", 0), 0u) << errors.at(0);
  EXPECT_EQ(rt.objectCount(), 0u);
}

// [SECTION] Checking folders and reading files
TEST(Content, CheckDirectoryReportsEveryBadFile) {
  // The runtime is given only a pointer to these files, so they are declared before it and outlive
  // it. The paths include the content root, whereas the errors name files relative to it.
  MemoryFiles disk;
  disk.put("content/templates/ring.json", kRingTemplate);
  // Two roots are fine in a scene, but a template must have exactly one, since an instance stands
  // for a single object.
  disk.put("content/templates/two.json", R"({"objects": [{"name": "A"}, {"name": "B"}]})");
  disk.put("content/scenes/s.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  // Lies among the scenes but has the form of the build list, and it must not be reported for
  // lacking "objects".
  disk.put("content/scenes/build.json", R"({"scenes": ["scenes/s.json"]})");
  // A scene the game could not start from is an error, not a file to skip.
  disk.put("content/scenes/list.json", "[]");
  disk.put("content/scenes/misspelt.json", R"({"objets": []})");
  disk.put("content/scenes/null.json", "null");
  // Nor is a level or template the game could not spawn; data of other kinds is left alone.
  disk.put("content/levels/empty.json", "{}");
  disk.put("content/levels/list.json", "[]");
  disk.put("content/templates/null.json", "null");
  disk.put("content/templates/misspelt.json", R"({"objects": [{"name": "A"}], "comment": "typo"})");
  disk.put("content/tables/numbers.json", "[1, 2, 3]");
  Runtime rt({.contentRoot = "content", .files = &disk});
  auto errors = rt.content().checkDirectory(".");
  // Errors come in path order: levels, scenes, then templates, with two.json giving the last one.
  // Together with the exact count this also shows that ring.json, build.json and
  // tables/numbers.json are accepted.
  const char* expected[] = {"levels/empty.json: expected {\"objects\"",
                            "levels/list.json: expected {\"objects\"",
                            "scenes/list.json: expected {\"objects\"",
                            "scenes/misspelt.json: expected {\"objects\"",
                            "scenes/null.json: expected {\"objects\"",
                            "scenes/s.json",
                            "templates/misspelt.json: unknown key 'comment'",
                            "templates/null.json: expected {\"objects\"",
                            "exactly one root"};
  // Fatal, because the loop below indexes expected with the position of each error.
  ASSERT_EQ(errors.size(), std::size(expected));
  for (size_t i = 0; i < errors.size(); ++i)
    EXPECT_NE(errors[i].find(expected[i]), std::string::npos) << errors[i];

  // A folder that does not exist has to give an error. An empty list would read as a folder
  // without faults, and a mistyped path would pass the check.
  auto missing = rt.content().checkDirectory("no/such/folder");
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NE(missing[0].find("content/no/such/folder: no such folder"), std::string::npos) << missing[0];
}

// Only regular files of a sane size are read, and each real folder is walked once: links back up,
// pipes and devices end in errors instead of a walk without end or a read that never returns, and
// a dangling link is named rather than passed over.
TEST(Content, OnlyRegularFilesAreReadAndEveryFolderOnce) {
  // Uses a real folder on disk, because links, pipes and devices are what is being tested.
  ContentDir dir;
  dir.write("scenes/bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  dir.write("templates/ring.json", kRingTemplate);
  // One byte over the limit, so the file is refused for its size before its content, mere spaces,
  // is judged as JSON.
  dir.write("templates/huge.json", std::string(Content::kMaxFileBytes + 1, ' '));
  dir.write("scenes/zero.json", R"({"objects": [{"name": "Z", "template": "/dev/zero"}]})");
  // This link points at the scenes folder itself and the next one at the content root. A walk that
  // went by path alone would follow scenes/here/here and scenes/up/scenes on and on, and would
  // report bad.json many times over.
  ASSERT_EQ(::symlink(".", (dir.root + "/scenes/here").c_str()), 0);
  ASSERT_EQ(::symlink("..", (dir.root + "/scenes/up").c_str()), 0);
  ASSERT_EQ(::symlink("ring.json", (dir.root + "/templates/linked.json").c_str()), 0);  // read through
  // Opening a pipe for reading normally waits for a writer, and there is none here, so the reader
  // has to find out what kind of file it is without waiting on it.
  ASSERT_EQ(::mkfifo((dir.root + "/scenes/pipe.json").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("gone.json", (dir.root + "/scenes/dangling.json").c_str()), 0);
  Runtime rt({.contentRoot = dir.root});
  auto errors = rt.content().checkDirectory(".");
  // Compared as whole strings and in order. /dev/zero gives two errors, one for the file that
  // cannot be read and one for the scene that uses it. linked.json gives none, as it leads to a
  // regular file.
  const char* expected[] = {
      "scenes/bad.json: A: components: unknown component type 'Nope'",
      "scenes/dangling.json: cannot read: No such file or directory",
      "scenes/pipe.json: cannot read: not a regular file",
      "/dev/zero: cannot read the template file: not a regular file",
      "scenes/zero.json: Z: template: uses /dev/zero, which has errors",
      "templates/huge.json: cannot read: larger than 8 MB",
  };
  ASSERT_EQ(errors.size(), std::size(expected)) << errors.at(0);
  for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i], expected[i]);

  // The game's own reads: a scene, a template it names, the build list.
  EXPECT_EQ(rt.loadScene("scenes/pipe.json"),
            std::vector<std::string>{"scenes/pipe.json: cannot read the scene file: not a regular file"});
  std::vector<std::string> scenes;
  EXPECT_TRUE(rt.content().readBuildList(scenes).empty()) << "a missing build list is no error";
  // The name now exists but is a pipe. Only an absent build list is accepted in silence; one that
  // is there and cannot be read is an error.
  ASSERT_EQ(::mkfifo((dir.root + "/scenes/build.json").c_str(), 0644), 0);
  EXPECT_EQ(rt.content().readBuildList(scenes),
            std::vector<std::string>{"scenes/build.json: not a regular file"});
}

// [SECTION] Templates and parsed files
// A broken template used by several files: its own errors are listed once, each use names it, and a
// scene that uses it still refuses to load after the errors were reported.
TEST(Content, ABrokenTemplatesErrorsAreListedOnceAndEveryUseFails) {
  ContentDir dir;
  dir.write("templates/bad.json", R"({"objects": [{"name": "T", "components": [{"type": "Nope"}]}]})");
  dir.write("levels/l.json", R"({"objects": [{"name": "L", "template": "templates/bad.json"}]})");
  dir.write("scenes/s.json", R"({"objects": [{"name": "S", "template": "templates/bad.json"},
      {"name": "H", "components": [{"type": "TestHolder", "tmpl": "templates/bad.json"}]}]})");
  Runtime rt({.contentRoot = dir.root});
  // The template's own error comes ahead of levels/l.json although "levels" sorts before
  // "templates": it is listed when the first user loads the template. Later uses add only their
  // own line, whether they come through "template" or through a Template field.
  auto errors = rt.content().checkDirectory(".");
  // Joining the messages lets one comparison cover their text, their number and their order.
  std::string all;
  for (auto& e : errors) all += e + "\n";
  EXPECT_EQ(all,
            "templates/bad.json: T: components: unknown component type 'Nope'\n"
            "levels/l.json: L: template: uses templates/bad.json, which has errors\n"
            "scenes/s.json: S: template: uses templates/bad.json, which has errors\n"
            "scenes/s.json: H: TestHolder.tmpl: uses templates/bad.json, which has errors\n");
  // The same runtime has already reported this template's errors. Loading the scene must still
  // fail and leave the object count as it was, and not take the template for good because it has
  // nothing new to say.
  size_t objects = rt.objectCount();
  EXPECT_FALSE(rt.loadScene("scenes/s.json").empty());
  EXPECT_EQ(rt.objectCount(), objects);
}

// Parsed files belong to their runtime: another runtime parses its own copy, so worlds in two
// threads share nothing that a parse could change, and a file rewritten on disk is read anew.
TEST(Content, EachRuntimeParsesItsOwnFilesAndAChangedOneAgain) {
  MemoryFiles disk;
  disk.put("content/templates/t.json", R"({"objects": [{"name": "A"}]})");
  // The runtime ends with each call, so a template returned from here has to keep its parsed data
  // alive without it.
  auto load = [&](std::vector<std::string>* errors = nullptr) {
    Runtime rt({.contentRoot = "content", .files = &disk});
    return rt.content().loadTemplate("templates/t.json", errors);
  };
  // Both templates are held at the same time, so different addresses really mean two parses and
  // not one piece of memory used twice.
  Template first = load(), again = load();
  ASSERT_TRUE(first && again);
  EXPECT_NE(first.data->root.get(), again.data->root.get()) << "no parse is shared between runtimes";
  disk.put("content/templates/t.json", R"({"objects": [{"name": "B"}]})");
  Template changed = load();
  ASSERT_TRUE(changed);
  // The root is the template's one object, not the whole file, so "name" is read from it directly,
  // without going through "objects".
  EXPECT_EQ((*changed.data->root)["name"], "B");
  EXPECT_EQ((*first.data->root)["name"], "A") << "a template handed out keeps its own parse";
  // The closing brackets are missing. The earlier good parse of the same path must not be handed
  // out in place of an error.
  disk.put("content/templates/t.json", R"({"objects": [{"name": "B"})");
  std::vector<std::string> errors;
  EXPECT_FALSE(load(&errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("templates/t.json: malformed JSON"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace rd

namespace rd {
namespace {
// The root of wrapped.json is itself an instance of ring.json, and "Tip" exists only in the
// latter. The path therefore has to be looked up from the wrapped root once ring's children are in
// place, with the added component sitting on that same root.
TEST(Content, TemplateWhoseRootIsAnInstanceResolvesItsOwnPaths) {
  ContentDir dir;
  dir.write("templates/ring.json", kRingTemplate);
  dir.write("templates/wrapped.json", R"({"objects": [{"name": "Wrapped", "template": "templates/ring.json",
    "components": [{"type": "TestHolder", "target": {"ref": "Tip"}}]}]})");
  Runtime rt({.contentRoot = dir.root});
  std::vector<std::string> errors;
  Template t = rt.content().loadTemplate("templates/wrapped.json", &errors);
  ASSERT_TRUE(t) << errors.at(0);
  Object* o = rt.instantiate(t);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->get<TestHolder>()->target.get(), o->findPath("Tip"));
}
}  // namespace
}  // namespace rd
