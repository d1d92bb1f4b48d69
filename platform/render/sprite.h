// sprite.h — pictures as plain RGBA8 images, and the registry of sprite recipes that draw them.
//
// Every picture in the game is drawn by code: content names a recipe ("emote_angry",
// "panel_rounded"...) and the registry runs it once, on first use, and keeps the sprite for the life
// of the process. A recipe gives the sprite's size, pivot and borders at once and its pixels as a
// paint step that runs only when a renderer first asks for them: a run that draws nothing (headless)
// never paints, and a drawn run paints only what it shows. The backend packs the pictures it meets
// into its texture atlas.
//
//   registerSpriteRecipe("dot", [] {
//     Sprite s;
//     s.width = s.height = 64;
//     s.paint = [](Image& image) { Painter(image).circle({32, 32}, 28, {1, 1, 1, 1}); };
//     return s;
//   });
//   const Sprite* dot = findSprite("dot");   // nullptr when no recipe has that name
//   const Image& picture = dot->pixels();    // painted now, kept
//
// Not here: drawing shapes (platform/render/paint.h), GPU textures (the backend).
// Errors: an unknown name gives nullptr (content loading reports it as an error, platform/render/render.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace rd {

// Straight (not premultiplied) RGBA, 8 bits per channel, rows from the top; pixel (0, 0) is the
// top-left corner.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
  uint8_t* pixel(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const uint8_t* pixel(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

struct Sprite {
  std::string name;
  int width = 0, height = 0;  // in pixels
  // Draws the picture into a blank (transparent) width x height image; none leaves it blank.
  std::function<void(Image&)> paint;
  float pixelsPerUnit = 100;  // world size = pixels / pixelsPerUnit
  Vec2 pivot{0.5f, 0.5f};     // the point placed at the sprite's position, 0..1 from the bottom-left
  // Nine-slice insets in pixels (left, bottom, right, top): screen quads keep these borders unscaled
  // when stretched (rounded panels). All zero: the picture stretches as a whole.
  int border[4] = {0, 0, 0, 0};

  // The picture: painted on the first call, then kept. Not for several threads at once.
  const Image& pixels() const;
  bool sliced() const { return border[0] || border[1] || border[2] || border[3]; }
  Vec2 worldSize() const { return Vec2{float(width), float(height)} / pixelsPerUnit; }

 private:
  mutable Image painted_;
  mutable bool isPainted_ = false;
};

using SpriteRecipe = std::function<Sprite()>;

// Registers a recipe under a name; a later registration under the same name replaces it (a sprite
// already handed out stays valid and keeps its old picture).
void registerSpriteRecipe(std::string name, SpriteRecipe recipe);
// The sprite made by the named recipe; made once, owned by the registry, never freed.
// nullptr when no recipe has that name.
const Sprite* findSprite(std::string_view name);
std::vector<std::string> spriteRecipeNames();

}  // namespace rd
