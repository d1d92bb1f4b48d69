#include "backend/gl/atlas_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/render/sprite.h"

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>

namespace rd {

namespace {
constexpr int kGutter = 2;  // edge pixels repeated around each picture
constexpr int kSpacing = 1;

// One image row, premultiplied, into the upload. Most texels are opaque (copied as they are) or
// clear (all zero), so only the soft edges are computed.
void premultiplyRow(const uint8_t* s, int width, uint8_t* d) {
  for (int x = 0; x < width; ++x, s += 4, d += 4) {
    uint8_t a = s[3];
    if (a == 255) {
      std::memcpy(d, s, 4);
    } else if (a == 0) {
      std::memset(d, 0, 4);
    } else {
      for (int c = 0; c < 3; ++c) d[c] = premultiplied(s[c], a);
      d[3] = a;
    }
  }
}
}  // namespace

AtlasLayout::AtlasLayout(int width, int height, int startHeight)
    : width_(width),
      height_(height),
      textureHeight_(startHeight > 0 && startHeight < height ? startHeight : height),
      packer_(new stbrp_context),
      nodes_(size_t(width)) {
  stbrp_init_target(packer_, width, height, nodes_.data(), int(nodes_.size()));
  uint8_t white[4 * 4 * 4];
  for (uint8_t& b : white) b = 255;
  pack(white, 4, 4, white_);
  // Sample the middle of the white block only, so that filtering stays white.
  white_.min = white_.max = white_.at({0.5f, 0.5f});
}

AtlasLayout::~AtlasLayout() { delete packer_; }

UvRect AtlasLayout::place(const Sprite* sprite) {
  if (!sprite) return white_;
  auto it = placed_.find(sprite);
  if (it != placed_.end()) return it->second;
  UvRect uv = white_;
  const Image& img = sprite->pixels();  // painted here, when first drawn
  if (img.width > 0 && img.height > 0 && !pack(img.rgba.data(), img.width, img.height, uv))
    std::fprintf(stderr, "renderer: sprite atlas is full; '%s' is drawn as a plain colour\n",
                 sprite->name.c_str());
  placed_.emplace(sprite, uv);
  return uv;
}

bool AtlasLayout::pack(const uint8_t* rgba, int w, int h, UvRect& uv) {
  stbrp_rect r{0, w + 2 * kGutter + kSpacing, h + 2 * kGutter + kSpacing, 0, 0, 0};
  if (!stbrp_pack_rects(packer_, &r, 1) || !r.was_packed) return false;
  AtlasUpload up{r.x, r.y, w + 2 * kGutter, h + 2 * kGutter, {}};
  growTo(up.y + up.height);
  // Every byte is written below, so the buffer is not cleared first.
  up.rgba.reset(new uint8_t[size_t(up.width) * size_t(up.height) * 4]);
  size_t rowBytes = size_t(up.width) * 4;
  auto row = [&](int y) { return up.rgba.get() + size_t(y) * rowBytes; };
  auto texel = [](uint8_t* line, int x) { return line + size_t(x) * 4; };
  for (int y = kGutter; y < kGutter + h; ++y) {
    // Upload row y counts from the bottom; the image's rows run from the top.
    uint8_t* d = row(y);
    premultiplyRow(rgba + size_t(h - 1 - (y - kGutter)) * size_t(w) * 4, w, texel(d, kGutter));
    for (int x = 0; x < kGutter; ++x) {
      std::memcpy(texel(d, x), texel(d, kGutter), 4);
      std::memcpy(texel(d, kGutter + w + x), texel(d, kGutter + w - 1), 4);
    }
  }
  for (int y = 0; y < kGutter; ++y) {
    std::memcpy(row(y), row(kGutter), rowBytes);
    std::memcpy(row(kGutter + h + y), row(kGutter + h - 1), rowBytes);
  }
  float sx = 1.0f / float(width_), sy = 1.0f / float(textureHeight_);
  uv.min = {float(r.x + kGutter) * sx, float(r.y + kGutter) * sy};
  uv.max = {float(r.x + kGutter + w) * sx, float(r.y + kGutter + h) * sy};
  uploads_.push_back(std::move(up));
  return true;
}

void AtlasLayout::growTo(int top) {
  int rows = textureHeight_;
  while (rows < top && rows < height_) rows *= 2;
  rows = std::min(rows, height_);
  if (rows == textureHeight_) return;
  // A power-of-two ratio: the scaled coordinates are exactly those computed for the new height.
  float scale = float(textureHeight_) / float(rows);
  auto rescale = [scale](UvRect& uv) {
    uv.min.y *= scale;
    uv.max.y *= scale;
  };
  for (auto& [sprite, uv] : placed_) rescale(uv);
  rescale(white_);
  textureHeight_ = rows;
}

std::vector<AtlasUpload> AtlasLayout::takeUploads() { return std::exchange(uploads_, {}); }

}  // namespace rd
