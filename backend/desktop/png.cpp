#include "backend/desktop/png.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace rd {

namespace {

// A screenshot is written on the start-up path of every picture run, so the encoding is the cheap
// one: every row filtered by its left neighbour ("Sub", which suits flat colours and gradients) and
// deflated at zlib's fastest level, instead of trying every filter on every row.
constexpr int kSubFilter = 1;
// The rows are deflated in stripes on threads of their own and joined into one zlib stream, each
// stripe starting afresh (pigz's way): a phone-sized picture takes a third of the time. The split
// depends on the height alone, so a picture's file is the same on every machine.
constexpr int kMaxStripes = 8;
constexpr int kMinStripeRows = 64;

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

// One stripe of filtered rows as raw deflate data, ending on a byte boundary (a sync flush) or,
// for the last stripe, with the final block; `ok` false when zlib fails.
struct Stripe {
  std::vector<uint8_t> deflated;
  uLong adler = adler32(0, nullptr, 0);  // of the filtered rows, for the stream's trailer
  size_t filteredBytes = 0;
  bool ok = false;
};

void deflateStripe(int width, int firstRow, int endRow, bool last, const std::vector<uint8_t>& rgba,
                   Stripe& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  size_t stride = size_t(width) * 4;
  // Room for the sync flush's empty block besides the bound.
  out.deflated.resize(deflateBound(&z, uLong((stride + 1) * size_t(endRow - firstRow))) + 8);
  std::vector<uint8_t> row(stride + 1);
  z.next_out = out.deflated.data();
  z.avail_out = uInt(out.deflated.size());
  bool ok = true;
  for (int y = firstRow; y < endRow && ok; ++y) {
    const uint8_t* src = &rgba[size_t(y) * stride];
    row[0] = kSubFilter;
    for (size_t i = 0; i < 4; ++i) row[1 + i] = src[i];
    for (size_t i = 4; i < stride; ++i) row[1 + i] = uint8_t(src[i] - src[i - 4]);
    out.adler = adler32(out.adler, row.data(), uInt(row.size()));
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    bool end = y + 1 == endRow;
    int r = deflate(&z, !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH);
    ok = end && last ? r == Z_STREAM_END : r == Z_OK && z.avail_in == 0 && (!end || z.avail_out > 0);
  }
  out.deflated.resize(out.deflated.size() - z.avail_out);
  out.filteredBytes = (stride + 1) * size_t(endRow - firstRow);
  out.ok = ok;
  deflateEnd(&z);
}

// The zlib stream of the filtered rows, or empty when zlib fails.
std::vector<uint8_t> compressRows(int width, int height, const std::vector<uint8_t>& rgba) {
  int stripes = std::clamp(height / kMinStripeRows, 1, kMaxStripes);
  std::vector<Stripe> parts(static_cast<size_t>(stripes));
  auto rowOf = [&](int stripe) { return int(int64_t(height) * stripe / stripes); };
  std::vector<std::thread> workers;
  for (int k = 1; k < stripes; ++k) {
    auto stripe = [&, k] {
      deflateStripe(width, rowOf(k), rowOf(k + 1), k + 1 == stripes, rgba, parts[size_t(k)]);
    };
    try {
      workers.emplace_back(stripe);
    } catch (const std::system_error&) {
      stripe();  // no thread to be had: the same stripe, only later
    }
  }
  deflateStripe(width, 0, rowOf(1), stripes == 1, rgba, parts[0]);
  for (std::thread& w : workers) w.join();

  std::vector<uint8_t> out = {0x78, 0x01};  // deflate with a 32 KiB window, fastest level
  uLong adler = adler32(0, nullptr, 0);
  for (const Stripe& s : parts) {
    if (!s.ok) return {};
    out.insert(out.end(), s.deflated.begin(), s.deflated.end());
    adler = adler32_combine(adler, s.adler, z_off_t(s.filteredBytes));
  }
  put32(out, uint32_t(adler));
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
