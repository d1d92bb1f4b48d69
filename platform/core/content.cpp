// content.cpp — the content loader: building objects from JSON, writing them back, parsing files and checking
// folders.
//
// Index of this file:
//   [SECTION] Building objects
//   [SECTION] Writing objects
//   [SECTION] Parsing files
//   [SECTION] Content
//   [SECTION] Checking folders
#include "platform/core/content.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/core/codec.h"
#include "platform/core/files.h"
#include "platform/core/runtime.h"

namespace rd {

// [SECTION] Building objects

// One load: builds objects (outside any runtime), collects reference fix-ups and errors.
class Builder : public ReadContext {
 public:
  struct Scope {
    bool isTemplate = false;
    Object* root = nullptr;      // template scope: paths start below it
    std::vector<Object*> roots;  // scene scope: paths start with a root's name
  };

  explicit Builder(Content& c) : content_(c) {}

  Scope& newScope(bool isTemplate) {
    scopes_.push_back(std::make_unique<Scope>());
    scopes_.back()->isTemplate = isTemplate;
    return *scopes_.back();
  }

  // The keys an object node may have, found in one pass over it (null: not given).
  struct NodeKeys {
    const Json *name = nullptr, *tag = nullptr, *active = nullptr, *position = nullptr, *rotation = nullptr,
               *scale = nullptr, *components = nullptr, *children = nullptr, *templ = nullptr, *set = nullptr;
  };

  // Fills keys; the names of unknown keys, in the node's order, go to unknown.
  static void findKeys(const Json& node, NodeKeys& keys, std::vector<const std::string*>& unknown) {
    static constexpr std::pair<std::string_view, const Json * NodeKeys::*> kKeys[] = {
        {"name", &NodeKeys::name},
        {"tag", &NodeKeys::tag},
        {"active", &NodeKeys::active},
        {"position", &NodeKeys::position},
        {"rotation", &NodeKeys::rotation},
        {"scale", &NodeKeys::scale},
        {"components", &NodeKeys::components},
        {"children", &NodeKeys::children},
        {"template", &NodeKeys::templ},
        {"set", &NodeKeys::set}};
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string& k = it.key();
      auto known =
          std::find_if(std::begin(kKeys), std::end(kKeys), [&](const auto& e) { return e.first == k; });
      if (known == std::end(kKeys))
        unknown.push_back(&k);
      else
        keys.*(known->second) = &*it;
    }
  }

  Object* build(const Json& node, Scope& scope, const std::string& file, const std::string& path) {
    if (tooMany_) return nullptr;
    if (!node.is_object()) {
      at(file, path, "");
      error("expected an object, found " + jsonKind(node));
      return nullptr;
    }
    NodeKeys keys;
    std::vector<const std::string*> unknown;
    findKeys(node, keys, unknown);
    std::string name = keys.name && keys.name->is_string() ? keys.name->get<std::string>() : "";
    std::string here = path.empty() ? name : path + "/" + name;
    if (loadFile_.empty()) loadFile_ = file;
    if (file == loadFile_) loadPath_ = here;
    at(file, here, "");
    for (const std::string* k : unknown) error("unknown key '" + *k + "'");
    if (keys.name && !keys.name->is_string()) error("'name' must be a string");
    if (keys.set && !keys.templ) error("'set' is only for template instances");

    Object* o = nullptr;
    if (keys.templ) {
      o = buildInstance(*keys.templ, keys.set, file, here);
      if (!o) return nullptr;
      // A template whose root is itself an instance: paths in this file start below that root.
      if (scope.isTemplate && !scope.root) scope.root = o;
    } else {
      o = make(name);
      if (!o) return nullptr;
      if (scope.isTemplate && !scope.root) scope.root = o;
      readComponents(keys.components, *o, scope, file, here);
    }
    // Overrides and own values of the outer file.
    at(file, here, "");
    if (keys.name && keys.name->is_string()) o->name = name;
    if (keys.tag) {
      field_ = "tag";
      std::string t;
      Codec<std::string>::read(*keys.tag, t, *this);
      if (!t.empty() && !isDeclaredTag(t)) {
        std::string known;
        for (const std::string& n : declaredTags()) known += (known.empty() ? "" : ", ") + n;
        error("unknown tag '" + t + "' (known: " + known + ")");
        t.clear();
      }
      o->tag = t;
    }
    if (keys.active) {
      field_ = "active";
      bool a = true;
      Codec<bool>::read(*keys.active, a, *this);
      o->setActive(a);
    }
    if (keys.position) {
      field_ = "position";
      Vec3 p = o->localPosition();
      if (checkRange(*keys.position, {-Content::kMaxCoordinate, Content::kMaxCoordinate}, *this)) {
        Codec<Vec3>::read(*keys.position, p, *this);
        o->setLocalPosition(p);
      }
    }
    if (keys.rotation) {
      field_ = "rotation";
      Vec3 e;
      if (readFloats(*keys.rotation, &e.x, 3, *this)) o->setLocalEulerAngles(e);
    }
    if (keys.scale) {
      field_ = "scale";
      Vec3 s = o->localScale();
      if (checkRange(*keys.scale, {-Content::kMaxScale, Content::kMaxScale}, *this)) {
        Codec<Vec3>::read(*keys.scale, s, *this);
        o->setLocalScale(s);
      }
    }
    if (keys.templ) readComponents(keys.components, *o, scope, file, here);
    if (keys.children) {
      const Json& ch = *keys.children;
      if (!ch.is_array()) {
        at(file, here, "children");
        error("expected a list of objects");
      } else {
        for (const Json& c : ch)
          if (Object* k = build(c, scope, file, here)) k->setParent(o, false);
      }
    }
    return o;
  }

  // Every root of a scene file, references resolved; the objects stay in this builder.
  std::vector<Object*> buildScene(const Json& doc, const std::string& path) {
    Scope& scope = newScope(false);
    currentScope_ = &scope;
    for (const Json& node : doc["objects"])
      if (Object* o = build(node, scope, path, "")) scope.roots.push_back(o);
    resolveAll();
    return scope.roots;
  }

  void resolveAll() {
    for (auto& r : refs_) {
      at(r.file, r.path, r.field);
      const Json& j = *r.ref;
      std::string type =
          j.is_object() && j.contains("type") && j["type"].is_string() ? j["type"].get<std::string>() : "";
      if (j.is_object() && j.contains("type") && !findType(type)) {
        error("unknown component type '" + type + "' in reference");
        continue;
      }
      Object* target = nullptr;
      std::string described;
      if (j.contains("handle")) {
        const Json& h = j["handle"];
        if (h.is_array() && h.size() == 2 && h[0].is_number_unsigned() && h[1].is_number_unsigned())
          target = dynamic_cast<Object*>(Tracked::resolve({h[0].get<uint32_t>(), h[1].get<uint32_t>()}));
        described = "a live object";
        // A reference to something destroyed meanwhile reads as empty, like any other stale reference.
        if (!target) {
          r.apply(nullptr, type);
          continue;
        }
      } else if (j.contains("iref")) {
        target = r.scope->root;
        const Json& idx = j["iref"];
        for (size_t i = 0; target && idx.is_array() && i < idx.size(); ++i)
          target = idx[i].is_number_integer() ? target->child(idx[i].get<int>()) : nullptr;
        described = "index path " + idx.dump();
      } else if (!j["ref"].is_string()) {
        error("'ref' must be a path string");
        continue;
      } else {
        std::string p = j["ref"].get<std::string>();
        described = "'" + p + "'";
        target = lookup(*r.scope, p);
      }
      if (!target) {
        error("reference " + described + " resolves to nothing");
        continue;
      }
      std::string msg = r.apply(target, type);
      if (!msg.empty()) error(msg);
    }
    refs_.clear();
  }

  // ReadContext
  void error(const std::string& message) override {
    std::string m = file_;
    if (!path_.empty()) m += ": " + path_;
    if (!field_.empty()) m += ": " + field_;
    errors_.push_back(m + ": " + message);
  }
  void resolveLater(const Json& ref, std::function<std::string(Object*, const std::string&)> apply) override {
    refs_.push_back({currentScope_, &ref, std::move(apply), file_, path_, field_, reading_, readingField_});
  }
  // A template's own errors come with its first load only; every use of a broken one is named here,
  // so that each error is listed once and each load that uses it still fails.
  Template loadTemplate(const std::string& path) override {
    Template t = content_.loadTemplate(path, &errors_);
    if (!t) error("uses " + path + ", which has errors");
    return t;
  }

  std::vector<std::string>& errors() { return errors_; }
  // Hands the built objects over (all of them; roots are whatever the caller kept).
  std::vector<std::unique_ptr<Object>> take() { return std::move(owned_); }

 private:
  struct PendingRef {
    Scope* scope;
    const Json* ref;  // inside the document being built, which outlives the build
    std::function<std::string(Object*, const std::string&)> apply;
    std::string file, path, field;
    const Component* component;  // the field whose storage apply writes into
    const FieldInfo* componentField;
  };

  void at(const std::string& file, const std::string& path, const std::string& field) {
    file_ = file;
    path_ = path;
    field_ = field;
  }

  // Templates that each include the next several times multiply: 2 over 20 levels is a million.
  static constexpr size_t kMaxObjects = 50000;

  // Nullptr once the load has made kMaxObjects: reported once, at the object of the loaded file
  // (not of a template inside it) that was being built.
  Object* make(const std::string& name) {
    if (owned_.size() >= kMaxObjects) {
      if (!tooMany_) {
        at(loadFile_, loadPath_, "");
        error("more than " + std::to_string(kMaxObjects) + " objects in one load");
      }
      tooMany_ = true;
      return nullptr;
    }
    owned_.push_back(std::make_unique<Object>(name));
    owned_.back()->track(content_.slots_);
    return owned_.back().get();
  }

  static Object* lookup(const Scope& s, const std::string& p) {
    if (s.isTemplate) return s.root ? s.root->findPath(p) : nullptr;
    size_t slash = p.find('/');
    std::string first = p.substr(0, slash);
    for (Object* r : s.roots)
      if (r->name == first) return slash == std::string::npos ? r : r->findPath(p.substr(slash + 1));
    return nullptr;
  }

  // templ and set: the instance node's "template" and "set" (null when not given).
  Object* buildInstance(const Json& templ, const Json* set, const std::string& file,
                        const std::string& here) {
    field_ = "template";
    if (!templ.is_string()) {
      error("expected a template file name");
      return nullptr;
    }
    std::string tpath = templ.get<std::string>();
    Template t = loadTemplate(tpath);
    if (!t) return nullptr;
    Scope& ts = newScope(true);
    Scope* outer = currentScope_;
    currentScope_ = &ts;
    Object* o = build(*t.data->root, ts, tpath, "");
    currentScope_ = outer;
    if (!o) return nullptr;
    if (set) {
      at(file, here, "set");
      if (!set->is_object()) {
        error("expected {\"Path/In/Template\": {\"Type\": {\"field\": value}}}");
      } else {
        for (auto& [p, types] : set->items()) {
          at(file, here, "set " + p);
          Object* target = o->findPath(p);
          if (!target) {
            error("no object at that path inside " + tpath);
            continue;
          }
          if (!types.is_object()) {
            error("expected {\"Type\": {\"field\": value}}");
            continue;
          }
          for (auto& [type, fields] : types.items()) {
            Component* c = findComponentByTypeName(*target, type);
            if (!c) {
              error("no " + type + " on that object");
              continue;
            }
            currentScope_ = &ts;
            readFields(fields, *c, "set " + p + ": " + type, true);
            currentScope_ = outer;
          }
        }
      }
    }
    return o;
  }

  // components: the node's "components" (null when not given).
  void readComponents(const Json* components, Object& o, Scope& scope, const std::string& file,
                      const std::string& here) {
    if (!components) return;
    const Json& comps = *components;
    at(file, here, "components");
    if (!comps.is_array()) {
      error("expected a list of components");
      return;
    }
    Scope* outer = currentScope_;
    currentScope_ = &scope;
    for (const Json& cj : comps) {
      at(file, here, "components");
      auto typeKey = cj.is_object() ? cj.find("type") : cj.end();
      if (typeKey == cj.end() || !typeKey->is_string()) {
        error("each component needs a \"type\"");
        continue;
      }
      const std::string& type = typeKey->get_ref<const std::string&>();
      const TypeInfo* info = findType(type);
      if (!info || !info->create) {
        error("unknown component type '" + type + "'");
        continue;
      }
      Component* c = o.addComponent(info->create());
      readFields(cj, *c, type);
    }
    currentScope_ = outer;
  }

  // rewrite: the component's fields may have been read before (a template instance's "set").
  // Reports at the current file and object path, which reading a field does not change.
  void readFields(const Json& fields, Component& c, const std::string& label, bool rewrite = false) {
    if (!fields.is_object()) {
      error("expected an object of fields");
      return;
    }
    const TypeInfo& info = typeInfoOf(c);
    for (auto& [k, v] : fields.items()) {
      if (k == "type") continue;
      field_.assign(label).append(".").append(k);
      if (k == "enabled") {
        bool e = true;
        Codec<bool>::read(v, e, *this);
        c.setEnabled(e);
        continue;
      }
      const FieldInfo* f = info.findField(k);
      if (!f) {
        error("unknown field");
        continue;
      }
      // A second write (a template instance's "set") may reallocate the field's storage: the
      // references queued by the first write would point into freed memory, and are overwritten anyway.
      if (rewrite)
        std::erase_if(refs_, [&](const PendingRef& r) { return r.component == &c && r.componentField == f; });
      reading_ = &c;
      readingField_ = f;
      if (!f->range || checkRange(v, *f->range, *this)) f->read(v, c, *this);
      reading_ = nullptr;
      readingField_ = nullptr;
    }
    field_.clear();
  }

  Content& content_;
  std::vector<std::unique_ptr<Object>> owned_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::vector<PendingRef> refs_;
  std::vector<std::string> errors_;
  std::string file_, path_, field_;
  Scope* currentScope_ = nullptr;
  bool tooMany_ = false;             // past kMaxObjects: nothing more is built
  std::string loadFile_, loadPath_;  // the file this load builds, and its object being built
  const Component* reading_ = nullptr;
  const FieldInfo* readingField_ = nullptr;

 public:
  void setScope(Scope* s) { currentScope_ = s; }
};

// [SECTION] Writing objects

namespace {

class Writer : public WriteContext {
 public:
  // Inside the written tree, references are index paths (clone) or name paths (inspector); outside
  // it, live handles (clone) or full paths (inspector).
  Writer(const Object& root, bool forClone) : root_(root), clone_(forClone) {}

  Json refTo(const Object* t) override {
    if (t == &root_ || t->isDescendantOf(&root_)) {
      if (!clone_) return Json{{"ref", relativePath(t)}};
      Json idx = Json::array();
      std::vector<int> rev;
      for (const Object* o = t; o != &root_; o = o->parent()) {
        const auto& sib = o->parent()->children();
        rev.push_back(int(std::find(sib.begin(), sib.end(), o) - sib.begin()));
      }
      for (auto it = rev.rbegin(); it != rev.rend(); ++it) idx.push_back(*it);
      return Json{{"iref", idx}};
    }
    if (clone_) return Json{{"handle", Json::array({t->handle().index, t->handle().generation})}};
    return Json{{"ref", t->path()}};
  }

  Json node(const Object& o) {
    Json j;
    j["name"] = o.name;
    if (!o.tag.empty()) j["tag"] = o.tag;
    if (!o.activeSelf()) j["active"] = false;
    WriteContext& w = *this;
    j["position"] = Codec<Vec3>::write(o.localPosition(), w);
    j["rotation"] = Codec<Quat>::write(o.localRotation(), w);
    j["scale"] = Codec<Vec3>::write(o.localScale(), w);
    Json comps = Json::array();
    for (auto& c : o.components()) {
      const TypeInfo& info = typeInfoOf(*c);
      if (clone_ && !info.create) continue;  // unregistered test doubles cannot be rebuilt
      Json cj;
      cj["type"] = info.name;
      if (!c->enabled()) cj["enabled"] = false;
      for (auto& f : info.fields) cj[f.name] = f.write(*c, w);
      comps.push_back(cj);
    }
    if (!comps.empty()) j["components"] = comps;
    if (o.childCount()) {
      Json ch = Json::array();
      for (Object* c : o.children()) ch.push_back(node(*c));
      j["children"] = ch;
    }
    return j;
  }

 private:
  std::string relativePath(const Object* t) const {
    std::string p;
    for (const Object* o = t; o != &root_; o = o->parent()) p = p.empty() ? o->name : o->name + "/" + p;
    return p;
  }
  const Object& root_;
  bool clone_;
};

// Deeper content is refused while parsing: building, dumping and freeing it recurse.
constexpr int kMaxJsonDepth = 128;
// [SECTION] Parsing files
struct TooDeep {};

// Whether text nests lists and objects at most kMaxJsonDepth deep. The parser reads brackets and
// strings the same way up to its first error, so below this depth its depth check cannot fire.
bool shallow(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

bool parseJson(const std::string& text, const std::string& file, Json& out,
               std::vector<std::string>& errors) {
  try {
    // The parser with a depth callback is slower by a third; shallow text (all content) needs none.
    // Read through a view, as every other parse is: the web build then carries one parser, not two.
    std::string_view view = text;
    if (shallow(text))
      out = Json::parse(view);
    else
      out = Json::parse(view, [](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth) throw TooDeep{};
        return true;
      });
    return true;
  } catch (const TooDeep&) {
    errors.push_back(file + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const Json::exception& e) {  // also numbers out of range, like 1e400
    errors.push_back(file + ": malformed JSON: " + e.what());
  }
  return false;
}

bool readObjects(const Json& doc, const std::string& file, std::vector<std::string>& errors) {
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    errors.push_back(file + ": expected {\"objects\": [...]}");
    return false;
  }
  for (auto& [k, v] : doc.items())
    if (k != "objects") errors.push_back(file + ": unknown key '" + k + "'");
  return true;
}

}  // namespace

// Parsed content files, kept by each runtime's Content: a file whose text is unchanged is not parsed
// again (the next level's load, the content check after a load). The text is compared whole,
// so a file changed on disk is always parsed anew. Only good parses are kept.
class ParsedFiles {
 public:
  std::shared_ptr<const Json> parse(const std::string& key, std::string text, const std::string& file,
                                    std::vector<std::string>& errors) {
    auto it = files_.find(key);
    if (it != files_.end() && it->second.text == text) return it->second.doc;
    Json doc;
    if (!parseJson(text, file, doc, errors)) return nullptr;
    auto shared = std::make_shared<const Json>(std::move(doc));
    if (files_.size() >= kMaxFiles) files_.clear();  // many throw-away folders (tests, fuzzing)
    files_[key] = {std::move(text), shared};
    return shared;
  }

 private:
  static constexpr size_t kMaxFiles = 512;
  struct Entry {
    std::string text;
    std::shared_ptr<const Json> doc;
  };
  std::map<std::string, Entry> files_;
};

// [SECTION] Content

Content::Content(std::string root, const Files& files, SlotTable& slots)
    : root_(std::move(root)), files_(files), slots_(slots), parsed_(std::make_unique<ParsedFiles>()) {}
Content::~Content() = default;

std::string Content::fullPath(const std::string& path) const {
  return !path.empty() && path[0] == '/' ? path : root_ + "/" + path;
}

std::string Content::readJson(const std::string& path, std::shared_ptr<const Json>& doc,
                              std::vector<std::string>& errors) const {
  std::string text;
  if (std::string why = readFile(path, text); !why.empty()) return why;
  doc = parsed_->parse(fullPath(path), std::move(text), path, errors);
  return "";
}

std::string Content::readFile(const std::string& path, std::string& out) const {
  out.clear();
  return files_
      .read(
          fullPath(path), [&](std::string_view piece) { out.append(piece); }, kMaxFileBytes)
      .why;
}

Template Content::loadTemplate(const std::string& path, std::vector<std::string>* errors) {
  std::vector<std::string> sink;
  std::vector<std::string>& errs = errors ? *errors : sink;
  auto it = templates_.find(path);
  if (it != templates_.end()) {
    if (it->second.checking) {
      errs.push_back(path + ": the template includes itself");
      return {};
    }
    if (errors && !it->second.reported) {
      errs.insert(errs.end(), it->second.errors.begin(), it->second.errors.end());
      it->second.reported = true;
    }
    return it->second.tmpl;
  }
  // A long chain of templates each including the next would recurse without bound.
  constexpr int kMaxIncludeDepth = 32;
  if (includeDepth_ >= kMaxIncludeDepth) {
    errs.push_back(path + ": templates nested deeper than " + std::to_string(kMaxIncludeDepth) + " includes");
    return {};
  }
  ++includeDepth_;
  Cached& c = templates_[path];
  c.checking = true;
  std::shared_ptr<const Json> doc;
  if (std::string why = readJson(path, doc, c.errors); !why.empty()) {
    c.errors.push_back(path + ": cannot read the template file: " + why);
  } else if (doc && readObjects(*doc, path, c.errors)) {
    if ((*doc)["objects"].size() != 1) {
      c.errors.push_back(path + ": a template holds exactly one root object");
    } else {
      auto data = std::make_shared<TemplateData>();
      data->path = path;
      data->root = std::shared_ptr<const Json>(doc, &(*doc)["objects"][0]);
      // Build it once, outside the world, so that its errors show when it is first named.
      Builder b(*this);
      auto& scope = b.newScope(true);
      b.setScope(&scope);
      b.build(*data->root, scope, path, "");
      b.resolveAll();
      c.errors.insert(c.errors.end(), b.errors().begin(), b.errors().end());
      if (c.errors.empty()) c.tmpl.data = std::move(data);
    }
  }
  // Look the entry up again: nested loads may have grown the map.
  Cached& done = templates_[path];
  done.checking = false;
  done.reported = errors != nullptr;
  --includeDepth_;
  errs.insert(errs.end(), done.errors.begin(), done.errors.end());
  return done.tmpl;
}

std::vector<std::string> Content::loadScene(const std::string& path, Runtime& rt,
                                            const std::function<void()>& beforeAdding) {
  std::vector<std::string> errors;
  std::shared_ptr<const Json> doc;
  if (std::string why = readJson(path, doc, errors); !why.empty())
    return {path + ": cannot read the scene file: " + why};
  if (!doc || !readObjects(*doc, path, errors)) return errors;
  Builder b(*this);
  std::vector<Object*> roots = b.buildScene(*doc, path);
  if (!b.errors().empty()) return b.errors();
  if (beforeAdding) beforeAdding();
  rt.adopt(b.take(), roots, nullptr);
  return {};
}

std::vector<std::string> Content::readBuildList(std::vector<std::string>& scenes) const {
  const std::string path = "scenes/build.json";
  scenes.clear();
  std::string text;
  FileResult read = files_.read(
      fullPath(path), [&](std::string_view piece) { text.append(piece); }, kMaxFileBytes);
  if (read.status == FileResult::Status::Absent) return {};
  if (!read.ok()) return {path + ": " + read.why};
  std::vector<std::string> errors;
  Json doc;
  if (!parseJson(text, path, doc, errors)) return errors;
  bool ok = doc.is_object() && doc.size() == 1 && doc.contains("scenes") && doc["scenes"].is_array() &&
            !doc["scenes"].empty();
  if (ok)
    for (auto& s : doc["scenes"]) ok = ok && s.is_string();
  if (!ok) return {path + ": expected {\"scenes\": [\"scenes/....json\", ...]}"};
  for (auto& s : doc["scenes"]) scenes.push_back(s.get<std::string>());
  return {};
}

Object* Content::instantiate(const Template& t, Object* parent, Runtime& rt) {
  if (!t) return nullptr;
  Builder b(*this);
  auto& scope = b.newScope(true);
  b.setScope(&scope);
  Object* o = b.build(*t.data->root, scope, t.path(), "");
  b.resolveAll();
  if (!o || !b.errors().empty()) {
    for (auto& e : b.errors()) rt.reportContentError(e);
    return nullptr;
  }
  rt.adopt(b.take(), {o}, parent);
  return o;
}

Object* Content::clone(const Object& source, Object* parent, Runtime& rt) {
  Writer w(source, true);
  Json j = w.node(source);
  Builder b(*this);
  auto& scope = b.newScope(true);
  b.setScope(&scope);
  Object* o = b.build(j, scope, "(clone of " + source.path() + ")", "");
  b.resolveAll();
  if (!o || !b.errors().empty()) {
    for (auto& e : b.errors()) rt.reportContentError(e);
    return nullptr;
  }
  if (!parent) {
    // A clone at the root keeps the source's place in the world.
    o->setLocalPosition(source.position());
    o->setLocalRotation(source.rotation());
    o->setLocalScale(source.lossyScale());
  }
  rt.adopt(b.take(), {o}, parent);
  return o;
}

Json Content::dump(const Object& o) const {
  Writer w(o, false);
  return w.node(o);
}

namespace {

enum class FileKind { Scene, BuildList, Template, Other };

// [SECTION] Checking folders
// What a content file is, by the last of its folders that says: a scene (scenes/, whose build.json is
// the build list), a template (levels/, templates/), or data of another kind.
FileKind kindOf(const std::string& path) {
  size_t end = path.find_last_of('/');
  for (size_t start; end != std::string::npos && end > 0; end = start) {
    start = path.find_last_of('/', end - 1);
    std::string_view folder(path.data() + (start == std::string::npos ? 0 : start + 1),
                            end - (start == std::string::npos ? 0 : start + 1));
    if (folder == "scenes")
      return path.compare(path.size() - 11, 11, "/build.json") == 0 ? FileKind::BuildList : FileKind::Scene;
    if (folder == "levels" || folder == "templates") return FileKind::Template;
    if (start == std::string::npos) break;
  }
  return FileKind::Other;
}

}  // namespace

std::vector<std::string> Content::findJsonFiles(const std::string& dir,
                                                std::vector<std::string>& errors) const {
  std::vector<std::string> found;
  // Links may lead back up (a "." link loops, two of them multiply): each real folder is walked
  // once, by the first path in name order that reaches it.
  std::set<std::pair<uint64_t, uint64_t>> walked;
  std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& full,
                                                                         const std::string& shown) {
    std::vector<std::string> names;
    if (FileResult listed = files_.list(full, names); !listed.ok()) {
      errors.push_back(full + ": cannot open the folder: " + listed.why);
      return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      std::string f = full + "/" + n, path = shown.empty() ? n : shown + "/" + n;
      if (PathInfo info = files_.inspect(f); info.kind == PathKind::Folder) {
        if (walked.insert(info.folder).second) walk(f, path);
      } else if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) {
        found.push_back(path);  // a pipe, a device or a dangling link too: reading it reports it
      }
    }
  };
  bool absolute = !dir.empty() && dir[0] == '/';
  std::string full = absolute ? dir : root_ + "/" + dir;
  PathInfo top = files_.inspect(full);
  if (top.kind != PathKind::Folder) {
    errors.push_back(full + ": no such folder");
    return {};
  }
  walked.insert(top.folder);
  walk(full, absolute ? full : dir == "." || dir.empty() ? "" : dir);
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> Content::checkDirectory(const std::string& dir) {
  std::vector<std::string> errors;
  for (const std::string& path : findJsonFiles(dir, errors)) {
    std::shared_ptr<const Json> parsed;
    if (std::string why = readJson(path, parsed, errors); !why.empty()) {
      errors.push_back(path + ": cannot read: " + why);
      continue;
    }
    if (!parsed) continue;
    const Json& doc = *parsed;
    FileKind kind = kindOf(path);
    if (kind == FileKind::BuildList) {
      if (path == "scenes/build.json") {
        std::vector<std::string> scenes;
        auto e = readBuildList(scenes);
        errors.insert(errors.end(), e.begin(), e.end());
        // The game loads these by index while it runs: each must be there to be loaded.
        std::string text;
        for (const std::string& scene : scenes)
          if (std::string why = readFile(scene, text); !why.empty())
            errors.push_back(path + ": lists " + scene + ", which cannot be read: " + why);
      }
      continue;
    }
    // Outside the content's own folders, files without objects are data of other kinds (lists, tables).
    if (kind == FileKind::Other && (!doc.is_object() || !doc.contains("objects"))) continue;
    if (kind != FileKind::Scene) {
      loadTemplate(path, &errors);
      continue;
    }
    if (!readObjects(doc, path, errors)) continue;
    Builder b(*this);
    b.buildScene(doc, path);
    errors.insert(errors.end(), b.errors().begin(), b.errors().end());
  }
  return errors;
}

}  // namespace rd
