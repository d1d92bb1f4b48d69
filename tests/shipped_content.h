// The shipped content folder copied into memory (platform/core/files.h), so that a test can damage
// or edit its files without a temporary folder: a runtime made with its services() reads it.
//
//   ShippedContent shipped;
//   shipped.files.put(shipped.at("levels/runner_1.json"), edited);
//   Runtime rt(shipped.services());
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/core/files.h"
#include "platform/core/runtime.h"

namespace rd::testing {

struct ShippedContent {
  static constexpr const char* kRoot = "content";
  MemoryFiles files;
  std::map<std::string, std::string> shipped;  // content-relative path -> text, every .json file

  ShippedContent() {
    namespace fs = std::filesystem;
    for (const auto& e : fs::recursive_directory_iterator(RD_CONTENT_DIR)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      std::string rel = fs::relative(e.path(), RD_CONTENT_DIR).generic_string();
      files.put(at(rel), text);
      shipped[rel] = std::move(text);
    }
  }
  // Where a content-relative file lies in files.
  static std::string at(const std::string& rel) { return std::string(kRoot) + "/" + rel; }
  // What a runtime reading this content is given, besides what a test adds.
  Services services() { return {.contentRoot = kRoot, .files = &files}; }
};

}  // namespace rd::testing
