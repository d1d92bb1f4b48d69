// png.h — writes RGBA8 pictures (rows from the top) as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rd {

// false with a message in `error` when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace rd
