// The float samples of a WAV file's data chunk, as OpenAL Soft's wave driver writes them (32-bit
// float, stereo frames interleaved), for tests that record what the game's sound output plays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace rd::testing {

// Empty when the file holds no data chunk.
inline std::optional<std::vector<float>> readWavSamples(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  for (size_t i = 12; i + 8 <= bytes.size();) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[i + 4], 4);
    if (std::memcmp(&bytes[i], "data", 4) == 0) {
      std::vector<float> samples(std::min<size_t>(size, bytes.size() - i - 8) / 4);
      std::memcpy(samples.data(), &bytes[i + 8], samples.size() * 4);
      return samples;
    }
    i += 8 + size;
  }
  return std::nullopt;
}

}  // namespace rd::testing
