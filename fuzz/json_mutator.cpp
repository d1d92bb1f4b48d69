/*
 * Turns one fuzz input into another: mutateContent splits off the head line, parses the rest as
 * JSON, applies one to three random node changes and writes both back into the caller's buffer.
 * Each change lists the nodes with collect, copies one as the donor and hands another to
 * mutateNode. Inputs that cannot take this path go to libFuzzer's LLVMFuzzerMutate with their
 * bytes still untouched.
 */
#include "fuzz/json_mutator.h"

#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace rd::fuzz {
namespace {

using Json = nlohmann::json;

// Pre-order with the root first, so the list is never empty and a modulo by its size is valid. The
// pointers go into the live tree and hold only until the next change to it.
void collect(Json& j, std::vector<Json*>& all) {
  all.push_back(&j);
  if (j.is_structured())
    for (Json& v : j) collect(v, all);
}

// Numbers at the edges of what fields, counts and indices take.
Json edgeNumber(std::minstd_rand& rng) {
  static const Json kEdges[] = {0,
                                -1,
                                1,
                                2,
                                7,
                                1000,
                                65536,
                                std::numeric_limits<int32_t>::max(),
                                std::numeric_limits<int32_t>::min(),
                                int64_t(1) << 32,
                                std::numeric_limits<int64_t>::max(),
                                std::numeric_limits<uint64_t>::max(),
                                0.5,
                                -0.001,
                                1e-30,
                                1e30,
                                1e308,
                                -1e308};
  return kEdges[rng() % std::size(kEdges)];
}

// One structural change at node n; donor is another node of the same document (already copied).
void mutateNode(Json& n, const Json& donor, std::minstd_rand& rng) {
  switch (rng() % 7) {
    case 0:
      n = edgeNumber(rng);
      break;
    case 1:
      n = donor;
      break;
    case 2:  // a list grows: one element repeated
      if (n.is_array() && !n.empty()) {
        // Copied before the inserts, since growing the array can move its elements.
        Json copy = n[rng() % n.size()];
        for (unsigned i = 1 + rng() % 8; i > 0; --i)
          n.insert(n.begin() + std::ptrdiff_t(rng() % (n.size() + 1)), copy);
      } else {
        n = Json::array({n, n});
      }
      break;
    case 3:  // an element or a key goes missing
      if (n.is_array() && !n.empty()) {
        n.erase(rng() % n.size());
      } else if (n.is_object() && !n.empty()) {
        auto it = n.begin();
        std::advance(it, std::ptrdiff_t(rng() % n.size()));
        n.erase(it);
      }
      break;
    case 4:  // a key borrowed from another object
      if (n.is_object() && donor.is_object() && !donor.empty()) {
        auto it = donor.begin();
        std::advance(it, std::ptrdiff_t(rng() % donor.size()));
        // A key that n already has gets its value overwritten.
        n[it.key()] = it.value();
      }
      break;
    case 5: {
      static const Json kOthers[] = {nullptr, true, "", Json::object(), Json::array()};
      n = kOthers[rng() % std::size(kOthers)];
      break;
    }
    default:  // a string names something else of the file (a path, a type, a reference)
      if (n.is_string() && donor.is_string())
        n = donor.get<std::string>() + (rng() % 4 ? "" : "/x");
      else
        n = Json::array({n});
      break;
  }
}

}  // namespace

size_t mutateContent(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
  std::minstd_rand rng(seed);
  if (rng() % 4 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t eol = input.find('\n');
  if (eol == std::string::npos) return LLVMFuzzerMutate(data, size, maxSize);
  std::string head = input.substr(0, eol);
  Json doc = Json::parse(input.begin() + std::ptrdiff_t(eol + 1), input.end(), nullptr, false);
  if (doc.is_discarded()) return LLVMFuzzerMutate(data, size, maxSize);
  // One time in sixteen the level becomes 0 to 11, replacing one already given:
  // "levels/runner_2.json 5" may turn into "levels/runner_2.json 11". The path is kept.
  if (rng() % 16 == 0) head = head.substr(0, head.find(' ')) + " " + std::to_string(rng() % 12);
  for (unsigned changes = 1 + rng() % 3; changes > 0; --changes) {
    std::vector<Json*> all;
    // Collected afresh for each change, because the previous one may have freed or moved nodes.
    collect(doc, all);
    // A copy, because the donor may be the changed node itself, its parent or its child, and would
    // otherwise change while being read.
    Json donor = *all[rng() % all.size()];
    mutateNode(*all[rng() % all.size()], donor, rng);
  }
  std::string out = head + "\n" + doc.dump();
  // data is written only once the result fits; a longer one leaves the original bytes for
  // libFuzzer to mutate.
  if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

}  // namespace rd::fuzz
