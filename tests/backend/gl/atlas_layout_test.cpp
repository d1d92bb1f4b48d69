// The atlas's uploads: pictures premultiplied with rounding, flipped to GL's bottom-up rows and
// framed by a gutter of their own edge texels.
#include "backend/gl/atlas_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace rd
