#include "backend/desktop/png.h"

#include <zlib.h>

#include <cstdlib>

namespace rd {

namespace {

// stb's own deflate is several times slower than zlib's fastest level, and a screenshot is written
// on the start-up path of every picture run; the pixels are the same either way.
unsigned char* zlibCompress(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(uLong(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (!out || compress2(out, &size, data, uLong(length), Z_BEST_SPEED) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = int(size);
  return out;
}

}  // namespace

}  // namespace rd

#define STBIW_ZLIB_COMPRESS rd::zlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace rd {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
    error = "picture of " + std::to_string(width) + "x" + std::to_string(height) + " has " +
            std::to_string(rgba.size()) + " bytes";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace rd
