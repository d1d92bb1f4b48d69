#include "backend/gl/atlas_layout.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/render/sprite.h"

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>

namespace rd {

namespace {
constexpr int kGutter = 2;  // edge pixels repeated around each picture
constexpr int kSpacing = 1;
}  // namespace

AtlasLayout::AtlasLayout(int width, int height)
    : width_(width), height_(height), packer_(new stbrp_context), nodes_(size_t(width)) {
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
  up.rgba.resize(size_t(up.width) * size_t(up.height) * 4);
  for (int y = 0; y < up.height; ++y)
    for (int x = 0; x < up.width; ++x) {
      // Upload row y counts from the bottom; the image's rows run from the top.
      int sx = std::min(std::max(x - kGutter, 0), w - 1),
          sy = h - 1 - std::min(std::max(y - kGutter, 0), h - 1);
      const uint8_t* s = &rgba[(size_t(sy) * size_t(w) + size_t(sx)) * 4];
      uint8_t* d = &up.rgba[(size_t(y) * size_t(up.width) + size_t(x)) * 4];
      for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * s[3] + 127) / 255);
      d[3] = s[3];
    }
  float sx = 1.0f / float(width_), sy = 1.0f / float(height_);
  uv.min = {float(r.x + kGutter) * sx, float(r.y + kGutter) * sy};
  uv.max = {float(r.x + kGutter + w) * sx, float(r.y + kGutter + h) * sy};
  uploads_.push_back(std::move(up));
  return true;
}

std::vector<AtlasUpload> AtlasLayout::takeUploads() { return std::exchange(uploads_, {}); }

}  // namespace rd
