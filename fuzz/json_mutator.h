// json_mutator.h — the content fuzzer's mutations. Flipped bytes mostly break the JSON and stop at
// the parser, so most mutations parse the file, change one value or subtree the way a content
// author might get it wrong (an edge number, a subtree moved elsewhere, a list grown or cut, a key
// dropped or borrowed), and write it back; the rest are libFuzzer's own byte mutations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rd::fuzz {

// Mutates the input in data (size bytes, room for maxSize) in place and returns its new size.
size_t mutateContent(uint8_t* data, size_t size, size_t maxSize, unsigned seed);

}  // namespace rd::fuzz
