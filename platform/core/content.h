// content.h — scenes and templates as JSON files, and cloning.
//
// File format (scenes under content/scenes/, level templates under content/levels/, other templates
// under content/templates/; every path in content is relative to the content root):
//
//   {"objects": [
//     {"name": "Arena", "tag": "", "active": true,
//      "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],     // local; Euler degrees
//      "components": [{"type": "GameAreaDisplay", "barHolder": {"ref": "Bar"}}],
//      "children": [ ... ]},
//     {"name": "Ring", "template": "templates/ring.json",                        // an instance
//      "position": [1, 0, 2],
//      "set": {"Body": {"RingDisplay": {"resetDelay": 2}}}}                       // per-instance values
//   ]}
//
// A template file holds exactly one root object. References point by path inside the same file: in
// a scene the path starts with a root's name ("Arena/Bar/Stick"); in a template it starts below the
// template's root ("Bar/Stick"; "" is the root itself). {"ref": path, "type": "Name"} picks a
// component by type. A template instance node may override name, tag, active and the transform,
// set fields inside the instance ("set", paths and references inside the template), and add
// "children" and "components" of the outer file.
//
// Errors: every problem — malformed JSON, an unknown key, type or field, a value of the wrong kind, a
// reference that resolves to nothing, a template that includes itself — is one message naming the
// file, the object path and the field. A load with errors adds nothing to the world. Content has
// bounds: a file is a regular file of at most kMaxFileBytes, one load builds at most 50,000 objects,
// positions and scales lie within kMaxCoordinate and kMaxScale, and fields that feed a count, a
// division or a cast take numbers in their ranges (`ringduel --describe` shows them).
// The build list, content/scenes/build.json, names the scenes that can be loaded by index:
//   {"scenes": ["scenes/title.json", "scenes/game.json"]}
//
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace rd {

class Files;
class ParsedFiles;
class Runtime;

class Content {
 public:
  // Reads through files (the runtime's, platform/core/files.h), which must outlive it.
  Content(std::string root, const Files& files, SlotTable& slots);
  ~Content();
  const std::string& root() const { return root_; }

  // Builds a scene file's objects into rt. Returns the errors; on any error nothing is added.
  // beforeAdding runs once the scene has built without errors, before its objects join the world.
  std::vector<std::string> loadScene(const std::string& path, Runtime& rt,
                                     const std::function<void()>& beforeAdding = {});
  // Reads scenes/build.json into scenes. A missing file is no error (scenes stays empty).
  std::vector<std::string> readBuildList(std::vector<std::string>& scenes) const;
  // Parses and checks a template file once; later calls return the cached template. Errors (also
  // those of templates it uses) are appended to errors by the first call that passes a list; the
  // result is empty on failure.
  Template loadTemplate(const std::string& path, std::vector<std::string>* errors = nullptr);
  Object* instantiate(const Template& t, Object* parent, Runtime& rt);
  Object* clone(const Object& source, Object* parent, Runtime& rt);
  // The object, its components with every field, and its children, as JSON (references as paths).
  Json dump(const Object& o) const;
  // Loads every .json file under dir (content-relative or absolute) as what its folder says it is:
  // under scenes/ a scene (scenes/build.json the build list, whose scenes must be there), under
  // levels/ or templates/ a template (so {}, [], null or an unknown key is an error); elsewhere a
  // file with "objects" is a template and any other is data of another kind. All errors. Each real
  // folder is walked once, however many links lead to it.
  std::vector<std::string> checkDirectory(const std::string& dir);
  // Every .json file under dir (content-relative or absolute), sorted, as a path the loader takes:
  // content-relative when dir is. Each real folder is walked once, however many links lead to it.
  // A dir that is no folder, or a folder that cannot be opened, adds an error.
  std::vector<std::string> findJsonFiles(const std::string& dir, std::vector<std::string>& errors) const;
  // A world of a few kilometres: positions and scales past these would overflow what physics,
  // paths and counts derive from them.
  static constexpr double kMaxCoordinate = 1e5, kMaxScale = 1e4;
  // Content files are small: a bigger one is a mistake (or a device), refused before it is read.
  static constexpr long kMaxFileBytes = 8L << 20;
  // Reads a content-relative (or absolute) file into out; returns "" or why it could not: only a
  // regular file of at most kMaxFileBytes is read (a pipe or a device could block or never end).
  std::string readFile(const std::string& path, std::string& out) const;

 private:
  std::string fullPath(const std::string& path) const;
  // readFile, then the parsed file: shared with earlier loads of the same text by this runtime.
  // Returns "" or why the file could not be read; doc stays null when the text is not JSON (errors
  // say why).
  std::string readJson(const std::string& path, std::shared_ptr<const Json>& doc,
                       std::vector<std::string>& errors) const;
  struct Cached {
    Template tmpl;
    std::vector<std::string> errors;
    bool checking = false;  // a template that includes itself is caught here
    bool reported = false;  // its errors went to a caller once; later callers are not told again
  };
  std::string root_;
  const Files& files_;
  SlotTable& slots_;  // the runtime's: objects built here are tracked in it
  std::unique_ptr<ParsedFiles> parsed_;
  std::map<std::string, Cached> templates_;
  int includeDepth_ = 0;  // templates being loaded, one inside the other
  friend class Builder;
};

}  // namespace rd
