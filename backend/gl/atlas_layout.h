// atlas_layout.h — where each sprite sits in the renderer's one texture atlas (CPU side, no GL).
//
// Sprites are placed on first sight with a skyline packer, each with a gutter of its own edge pixels
// so that filtering never reads a neighbour. The pictures waiting to be uploaded are kept, already
// premultiplied by alpha and in GL's bottom-up row order, until the GL side takes them.
// A sprite that does not fit any more is reported once on stderr and drawn as a plain colour.
// The texture may start with fewer rows than the layout has and grow, doubling, as pictures reach
// past its top: placing never depends on it, and each growth halves every handed-out v exactly, so
// texel positions are the same bit for bit as in a texture of full height.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

struct stbrp_context;
struct stbrp_node;

namespace rd {

struct Sprite;

struct UvRect {
  Vec2 min, max;
  Vec2 at(Vec2 t) const { return {min.x + (max.x - min.x) * t.x, min.y + (max.y - min.y) * t.y}; }
};

struct AtlasUpload {
  int x, y, width, height;          // texels, rows from the bottom
  std::unique_ptr<uint8_t[]> rgba;  // width * height RGBA texels, premultiplied
};

// A straight colour channel scaled by alpha, rounded to nearest: (value * alpha + 127) / 255 exactly,
// without the divide.
inline uint8_t premultiplied(uint8_t value, uint8_t alpha) {
  unsigned t = unsigned(value) * alpha + 127;
  return uint8_t((t + (t >> 8) + 1) >> 8);
}

class AtlasLayout {
 public:
  // height: the rows pictures are packed into; startHeight (a power-of-two part of it): the rows
  // of the texture at first.
  AtlasLayout(int width, int height, int startHeight = 0);
  ~AtlasLayout();
  AtlasLayout(const AtlasLayout&) = delete;
  AtlasLayout& operator=(const AtlasLayout&) = delete;

  // The picture's texture coordinates; nullptr (and a sprite that does not fit) gives a white texel.
  UvRect place(const Sprite* sprite);
  // Hands over the pictures placed since the last call.
  std::vector<AtlasUpload> takeUploads();
  // The rows the texture needs for what has been placed; texture coordinates handed out earlier
  // are stale once it grows.
  int textureHeight() const { return textureHeight_; }

 private:
  bool pack(const uint8_t* rgba, int width, int height, UvRect& uv);
  void growTo(int top);

  int width_, height_, textureHeight_;
  stbrp_context* packer_;
  std::vector<stbrp_node> nodes_;
  std::unordered_map<const Sprite*, UvRect> placed_;
  UvRect white_;
  std::vector<AtlasUpload> uploads_;
};

}  // namespace rd
