/*
 * Finds a typed path on disk and settles its spelling: candidate places are tried in order, the
 * first of the right kind wins, and its position relative to the content root decides the form
 * returned.
 */
#include "app/user_path.h"

#include <optional>
#include <vector>

namespace rd::app {

namespace fs = std::filesystem;

namespace {

bool isKind(const fs::path& p, PathKind kind) {
  // With an error code these checks return false instead of throwing.
  std::error_code ec;
  return kind == PathKind::Folder ? fs::is_directory(p, ec) : fs::is_regular_file(p, ec);
}

// p relative to root when p lies inside root (through any symlinks), else nullopt.
std::optional<fs::path> inside(const fs::path& p, const fs::path& root) {
  std::error_code ec, rootEc;
  fs::path rel = fs::weakly_canonical(p, ec).lexically_relative(fs::weakly_canonical(root, rootEc));
  // A first component of ".." means p lies outside: /a/x against root /a/c gives "../x". The root
  // itself gives "." and counts as inside.
  if (ec || rootEc || rel.empty() || *rel.begin() == "..") return std::nullopt;
  return rel;
}

// "/a/./b/" as "/a/b".
std::string tidy(const fs::path& p) {
  fs::path n = p.lexically_normal();
  // Normalizing keeps a trailing slash, which shows as an empty filename; "/" alone must stay
  // whole.
  return (n.has_relative_path() && !n.has_filename() ? n.parent_path() : n).string();
}

}  // namespace

bool resolveUserPath(const std::string& option, std::string& path, PathKind kind,
                     const std::string& contentRoot, std::string& error, const fs::path& currentFolder) {
  // An absolute contentRoot replaces currentFolder here.
  const fs::path given(path), root = currentFolder / contentRoot;
  std::vector<fs::path> places;
  if (given.is_absolute())
    places = {given};
  else
    places = {currentFolder / given, root / given};
  for (const fs::path& p : places) {
    if (!isKind(p, kind)) continue;
    std::optional<fs::path> rel = inside(p, root);
    path = rel ? rel->generic_string() : tidy(p);
    return true;
  }
  error =
      option + " " + path + ": no such " + (kind == PathKind::Folder ? "folder" : "file") + " (looked in ";
  for (size_t i = 0; i < places.size(); ++i) error += (i ? " and " : "") + tidy(places[i]);
  error += ")";
  return false;
}

}  // namespace rd::app
