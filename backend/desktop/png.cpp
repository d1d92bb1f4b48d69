#include "backend/desktop/png.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace rd {

namespace {

// A screenshot is written on the start-up path of every picture run, so the encoding is the cheap
// one: every row filtered by its left neighbour ("Sub", which suits flat colours and gradients) and
// deflated at zlib's fastest level, instead of trying every filter on every row.
constexpr int kSubFilter = 1;

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  put32(out, uint32_t(size));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// The zlib stream of the filtered rows, or empty when zlib fails.
std::vector<uint8_t> compressRows(int width, int height, const std::vector<uint8_t>& rgba) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return {};
  size_t stride = size_t(width) * 4;
  std::vector<uint8_t> out(deflateBound(&z, uLong((stride + 1) * size_t(height))));
  std::vector<uint8_t> row(stride + 1);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    const uint8_t* src = &rgba[size_t(y) * stride];
    row[0] = kSubFilter;
    for (size_t i = 0; i < 4; ++i) row[1 + i] = src[i];
    for (size_t i = 4; i < stride; ++i) row[1 + i] = uint8_t(src[i] - src[i - 4]);
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    int r = deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
    ok = y + 1 == height ? r == Z_STREAM_END : r == Z_OK && z.avail_in == 0;
  }
  out.resize(ok ? out.size() - z.avail_out : 0);
  deflateEnd(&z);
  return out;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
    error = "picture of " + std::to_string(width) + "x" + std::to_string(height) + " has " +
            std::to_string(rgba.size()) + " bytes";
    return false;
  }
  std::vector<uint8_t> pixels = compressRows(width, height, rgba);
  if (pixels.empty()) {
    error = "cannot compress the picture for " + path;
    return false;
  }
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  put32(header, uint32_t(width));
  put32(header, uint32_t(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filtered rows, no interlace
  putChunk(png, "IHDR", header.data(), header.size());
  putChunk(png, "IDAT", pixels.data(), pixels.size());
  putChunk(png, "IEND", nullptr, 0);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(png.data(), 1, png.size(), file.get()) == png.size();
  written = std::fclose(file.release()) == 0 && written;
  if (!written) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    // What part of it was written (a full disk) is no picture: a regular file goes, a device stays.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace rd
