// The atlas's uploads: pictures premultiplied with rounding, flipped to GL's bottom-up rows and
// framed by a gutter of their own edge texels.
#include "backend/gl/atlas_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/render/sprite.h"

namespace rd {
namespace {

TEST(AtlasLayout, PremultipliedRoundsLikeTheDivideForEveryValueAndAlpha) {
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned v = 0; v < 256; ++v)
      ASSERT_EQ(premultiplied(uint8_t(v), uint8_t(a)), (v * a + 127) / 255)
          << "value " << v << " alpha " << a;
}

TEST(AtlasLayout, UploadIsThePictureFlippedPremultipliedAndFramedByItsEdges) {
  Sprite sprite;
  sprite.width = 5;
  sprite.height = 3;
  sprite.paint = [](Image& image) {
    uint8_t n = 7;
    for (uint8_t& b : image.rgba) b = n = uint8_t(n * 73 + 41);
    image.pixel(1, 1)[3] = 255;  // opaque and see-through pixels alike
    image.pixel(2, 0)[3] = 0;
  };
  const Image& img = sprite.pixels();
  AtlasLayout atlas{64, 64};
  atlas.place(&sprite);
  auto uploads = atlas.takeUploads();
  ASSERT_EQ(uploads.size(), 2u);  // the white block, then the sprite
  const AtlasUpload& up = uploads[1];
  constexpr int kGutter = 2;
  ASSERT_EQ(up.width, img.width + 2 * kGutter);
  ASSERT_EQ(up.height, img.height + 2 * kGutter);
  for (int y = 0; y < up.height; ++y)
    for (int x = 0; x < up.width; ++x) {
      const uint8_t* s = img.pixel(std::clamp(x - kGutter, 0, img.width - 1),
                                   img.height - 1 - std::clamp(y - kGutter, 0, img.height - 1));
      const uint8_t* d = &up.rgba[(size_t(y) * size_t(up.width) + size_t(x)) * 4];
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(d[c], (s[c] * s[3] + 127) / 255) << x << "," << y << " channel " << c;
      EXPECT_EQ(d[3], s[3]) << x << "," << y;
    }
  EXPECT_TRUE(atlas.takeUploads().empty());  // handed over once
  atlas.place(&sprite);
  EXPECT_TRUE(atlas.takeUploads().empty());  // a placed sprite is not uploaded again
}

// A texture that starts short and grows samples every picture at the texels a full-height one
// would: the same places, and coordinates that differ by the exact power of two of the heights.
TEST(AtlasLayout, AGrowingTextureKeepsEveryPictureWhereAFullOneHasIt) {
  constexpr int kWidth = 64, kHeight = 1024;
  AtlasLayout full{kWidth, kHeight}, growing{kWidth, kHeight, 32};
  std::vector<std::unique_ptr<Sprite>> sprites;
  int top = 0;  // of the pictures' texels
  for (auto [w, h] : {std::pair{5, 3}, {40, 20}, {7, 90}, {3, 3}, {50, 300}, {9, 11}, {20, 400}}) {
    sprites.push_back(std::make_unique<Sprite>());
    sprites.back()->width = w;
    sprites.back()->height = h;
    full.place(sprites.back().get());
    growing.place(sprites.back().get());
    auto fullUploads = full.takeUploads(), grownUploads = growing.takeUploads();
    ASSERT_EQ(fullUploads.size(), grownUploads.size());
    for (size_t i = 0; i < fullUploads.size(); ++i) {
      EXPECT_EQ(grownUploads[i].x, fullUploads[i].x);
      EXPECT_EQ(grownUploads[i].y, fullUploads[i].y);
      top = std::max(top, grownUploads[i].y + grownUploads[i].height);
      EXPECT_LE(top, growing.textureHeight());
    }
    // Every picture so far, the earlier ones with the coordinates they have now.
    for (auto& s : sprites) {
      UvRect a = growing.place(s.get()), b = full.place(s.get());
      float rows = float(growing.textureHeight());
      EXPECT_EQ(a.min.x, b.min.x);
      EXPECT_EQ(a.max.x, b.max.x);
      EXPECT_EQ(a.min.y * rows, b.min.y * float(kHeight)) << w << "x" << h;
      EXPECT_EQ(a.max.y * rows, b.max.y * float(kHeight)) << w << "x" << h;
    }
    EXPECT_EQ(growing.place(nullptr).min.y * float(growing.textureHeight()),
              full.place(nullptr).min.y * float(kHeight));
  }
  int rows = 32;  // the smallest doubling that holds them all
  while (rows < top) rows *= 2;
  EXPECT_GE(rows, 256) << "the pictures should make it grow a few times";
  EXPECT_EQ(growing.textureHeight(), rows);
  EXPECT_EQ(full.textureHeight(), kHeight);
}

}  // namespace
}  // namespace rd
