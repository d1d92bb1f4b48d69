// The game's pictures, drawn by code and named for content files ("sprite": "emote_angry").
//
// World pictures (signs, emotes, particles) give their size in the world through pixelsPerUnit;
// the user interface's panels are white so that their colour comes from the image, and nine-sliced
// so that they stretch with round corners intact.
//
// Index of this file:
//   [SECTION] Canvases and panels
//   [SECTION] Emotes and signs
//   [SECTION] Icons and particles
//   [SECTION] The timing bar
//   [SECTION] Flags
//   [SECTION] Names
#include <functional>
#include <utility>

#include "platform/render/paint.h"
#include "platform/render/sprite.h"

namespace rd {
namespace {

constexpr auto hex = Color::hex;

const Color kInk = hex("#2a1a14"), kWhite{1, 1, 1, 1};

// [SECTION] Canvases and panels
// A sprite of w x h pixels that the paint step draws when it is first shown.
Sprite canvas(int w, int h, float pixelsPerUnit, std::function<void(Image&)> paint) {
  Sprite s;
  s.width = w;
  s.height = h;
  s.pixelsPerUnit = pixelsPerUnit;
  s.paint = std::move(paint);
  return s;
}

Sprite sliced(int size, int border, float radius, bool gradient) {
  Sprite s = canvas(size, size, 100, [=](Image& image) {
    Painter p(image);
    if (gradient)
      p.roundedRectGradient({1, 1}, {size - 1.0f, size - 1.0f}, radius, hex("#d9d9d9"), kWhite);
    else
      p.roundedRect({1, 1}, {size - 1.0f, size - 1.0f}, radius, kWhite);
  });
  for (int& b : s.border) b = border;
  return s;
}

// [SECTION] Emotes and signs
// A round face on a dark rim: the base of every emote.
Painter face(Image& image, Color skin) {
  Painter p(image);
  p.circle({80, 80}, 76, kInk);
  p.circle({80, 80}, 70, skin);
  p.ellipse({62, 112}, {18, 10}, kWhite.withAlpha(0.35f));  // shine
  return p;
}

Sprite emoteAngry() {
  return canvas(160, 160, 400, [](Image& image) {
    Painter p = face(image, hex("#f0643c"));
    p.line({44, 104}, {70, 92}, 9, kInk);  // brows pulled down towards the nose
    p.line({116, 104}, {90, 92}, 9, kInk);
    p.circle({60, 80}, 8, kInk);
    p.circle({100, 80}, 8, kInk);
    p.arc({80, 30}, 26, 8, 50, 130, kInk);  // frown
  });
}

Sprite emoteHappy() {
  return canvas(160, 160, 400, [](Image& image) {
    Painter p = face(image, hex("#ffd23f"));
    p.arc({58, 84}, 12, 7, 20, 160, kInk);  // smiling eyes
    p.arc({102, 84}, 12, 7, 20, 160, kInk);
    Vec2 mouth[] = {{46, 62}, {114, 62}, {108, 46}, {96, 36}, {80, 32}, {64, 36}, {52, 46}};
    p.polygon(mouth, kInk);
    p.ellipse({80, 42}, {16, 7}, hex("#e8506a"));  // tongue
    p.circle({40, 64}, 9, hex("#ff8a7a").withAlpha(0.6f));
    p.circle({120, 64}, 9, hex("#ff8a7a").withAlpha(0.6f));
  });
}

Sprite emoteConfused() {
  return canvas(160, 160, 400, [](Image& image) {
    Painter p = face(image, hex("#ffd23f"));
    p.line({46, 104}, {72, 110}, 7, kInk);  // one brow up, one flat
    p.line({92, 100}, {116, 100}, 7, kInk);
    p.circle({60, 86}, 8, kInk);
    p.circle({104, 84}, 6, kInk);
    p.polyline({{50, 48}, {62, 56}, {74, 46}, {86, 56}, {98, 46}, {110, 54}}, 7, kInk);  // wavy mouth
    // A question mark above the right side.
    p.circle({134, 142}, 16, kWhite);
    p.arc({134, 146}, 7, 4, -90, 180, kInk);
    p.circle({134, 131}, 2.5f, kInk);
  });
}

Sprite signHit() {
  return canvas(160, 160, 400, [](Image& image) {
    Painter p(image);
    p.circle({80, 80}, 76, hex("#1f7a3c"));
    p.circle({80, 80}, 68, hex("#3ccb62"));
    p.polyline({{44, 82}, {70, 56}, {118, 106}}, 18, kWhite);
  });
}

Sprite signMiss() {
  return canvas(160, 160, 400, [](Image& image) {
    Painter p(image);
    p.circle({80, 80}, 76, hex("#8a1f1f"));
    p.circle({80, 80}, 68, hex("#e8453c"));
    p.line({52, 52}, {108, 108}, 18, kWhite);
    p.line({52, 108}, {108, 52}, 18, kWhite);
  });
}

// The plate the hit and miss signs sit on.
Sprite markerPlate() {
  return canvas(200, 200, 400, [](Image& image) {
    Painter p(image);
    p.roundedRect({4, 4}, {196, 196}, 40, hex("#2a1a14").withAlpha(0.55f));
    p.roundedRect({12, 12}, {188, 188}, 34, kWhite.withAlpha(0.9f));
  });
}

// [SECTION] Icons and particles
// The HUD's glass: a dark-rimmed tumbler, two thirds full of bright water.
Sprite glassIcon() {
  return canvas(64, 80, 100, [](Image& image) {
    Painter p(image);
    p.polygon({{12, 2}, {52, 2}, {62, 78}, {2, 78}}, kInk);
    p.polygon({{16, 7}, {48, 7}, {56, 73}, {8, 73}}, hex("#e8f6ff"));
    p.polygon({{16, 7}, {48, 7}, {53, 50}, {11, 50}}, hex("#3aa6ff"));
    p.ellipse({32, 50}, {21, 4}, hex("#8fd3ff"));
    p.line({18, 14}, {14, 66}, 4, kWhite.withAlpha(0.7f));  // shine
  });
}

// The play time's clock: a white face with an ink rim and hands at ten past ten.
Sprite clockIcon() {
  return canvas(64, 64, 100, [](Image& image) {
    Painter p(image);
    p.circle({32, 32}, 30, kInk);
    p.circle({32, 32}, 24, kWhite);
    p.line({32, 32}, {32, 50}, 5, kInk);
    p.line({32, 32}, {44, 38}, 5, kInk);
    p.circle({32, 32}, 4, kInk);
  });
}

Sprite softCircle() {
  return canvas(64, 64, 200, [](Image& image) {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float d = Vec2{x + 0.5f - 32, y + 0.5f - 32}.length() / 32;
        uint8_t* px = image.pixel(x, y);
        px[0] = px[1] = px[2] = 255;
        px[3] = uint8_t(clamp01(1 - d * d) * clamp01(1 - d * d) * 255);
      }
  });
}

Sprite droplet() {
  return canvas(48, 64, 400, [](Image& image) {
    Painter p(image);
    Vec2 drop[] = {{24, 62}, {34, 40}, {40, 26}, {38, 14}, {30, 6},
                   {24, 5},  {18, 6},  {10, 14}, {8, 26},  {14, 40}};
    p.polygon(drop, hex("#8fd3ff"));
    p.circle({24, 22}, 15, hex("#8fd3ff"));
    p.ellipse({18, 26}, {4, 7}, kWhite.withAlpha(0.8f));
  });
}

Sprite confetti() {
  return canvas(32, 16, 400, [](Image& image) { Painter(image).roundedRect({1, 1}, {31, 15}, 2, kWhite); });
}

// A soft dark ellipse for contact shadows under things that need one without a shadow map.
Sprite shadowBlob() {
  Sprite s = softCircle();
  s.paint = [soft = std::move(s.paint)](Image& image) {
    soft(image);
    for (size_t i = 0; i < image.rgba.size(); i += 4)
      image.rgba[i] = image.rgba[i + 1] = image.rgba[i + 2] = 0;
  };
  return s;
}

// A white glove pointing up, its fingertip at the pivot.
Sprite handPointer() {
  Sprite s = canvas(128, 160, 100, [](Image& image) {
    for (int pass = 0; pass < 2; ++pass) {
      Painter p(image);
      float grow = pass == 0 ? 6 : 0;
      Color c = pass == 0 ? kInk : kWhite;
      p.line({52, 150}, {52, 80}, 26 + grow, c);  // index finger
      p.roundedRect(Vec2{28, 14} - Vec2{grow, grow} * 0.5f, Vec2{108, 92} + Vec2{grow, grow} * 0.5f, 26,
                    c);  // fist
      p.line({70, 88}, {70, 76}, 22 + grow, c);
      p.line({88, 84}, {88, 72}, 22 + grow, c);
      p.line({30, 60}, {16, 86}, 22 + grow, c);  // thumb
    }
    Painter p(image);
    p.line({72, 74}, {72, 66}, 3, kInk.withAlpha(0.6f));  // knuckle creases
    p.line({90, 70}, {90, 62}, 3, kInk.withAlpha(0.6f));
  });
  s.pivot = {0.4f, 1.0f};
  return s;
}

// [SECTION] The timing bar
// A semicircular band for gauges: the timing bar's green band and track.
Sprite gaugeArc() {
  Sprite s = canvas(256, 136, 100, [](Image& image) {
    Painter(image).arc({128, 8}, 104, 30, 0, 180, kWhite);
  });
  s.pivot = {0.5f, 8.0f / 136};
  return s;
}

// The timing bar's stick, pivot at its foot: a light, thick needle with a dark outline and a bright
// tip, so that it reads over the dark plate, the cream arc and the green band alike.
Sprite needle() {
  Sprite s = canvas(40, 140, 100, [](Image& image) {
    Painter p(image);
    const Color tip = hex("#ff5a3c");
    p.polygon({{7, 12}, {33, 12}, {26, 130}, {14, 130}}, kInk);
    p.circle({20, 14}, 13, kInk);
    p.circle({20, 118}, 12, kInk);
    p.polygon({{11, 14}, {29, 14}, {23, 126}, {17, 126}}, hex("#fff8e8"));
    p.circle({20, 14}, 9, hex("#fff8e8"));
    p.circle({20, 118}, 8, tip);
  });
  s.pivot = {0.5f, 14.0f / 140};
  return s;
}

// [SECTION] Flags
// Fictional countries' flags for the lobby, 192 x 128 with slightly rounded corners.
Sprite flag(const char* a, const char* b, const char* c, int style) {
  return canvas(192, 128, 100, [=](Image& image) {
    Image band(192, 128);
    Painter p(band);
    Color ca = hex(a), cb = hex(b), cc = hex(c);
    switch (style) {
      case 0:  // two bands and a star
        p.fill(ca);
        p.polygon({{0, 0}, {192, 0}, {192, 64}, {0, 64}}, cb);
        p.star({52, 64}, 30, 12, cc);
        break;
      case 1:  // a disc between pales
        p.fill(cb);
        p.polygon({{0, 0}, {48, 0}, {48, 128}, {0, 128}}, ca);
        p.polygon({{144, 0}, {192, 0}, {192, 128}, {144, 128}}, ca);
        p.circle({96, 64}, 30, cc);
        break;
      case 2:  // an offset cross
        p.fill(ca);
        p.polygon({{56, 0}, {80, 0}, {80, 128}, {56, 128}}, cb);
        p.polygon({{0, 52}, {192, 52}, {192, 76}, {0, 76}}, cb);
        break;
      case 3:  // a sun with rays
        p.fill(ca);
        for (int i = 0; i < 12; ++i) {
          float t = float(i) * 30 * kDeg2Rad;
          p.line({96, 64}, Vec2{96, 64} + Vec2{std::cos(t), std::sin(t)} * 58, 8, cc.withAlpha(0.8f));
        }
        p.circle({96, 64}, 26, cb);
        break;
      case 4:  // diagonal halves with a stripe
        p.fill(ca);
        p.polygon({{0, 0}, {192, 0}, {192, 128}}, cb);
        p.line({-10, -8}, {202, 136}, 22, cc);
        break;
      case 5:  // a chevron over three bands
        p.fill(ca);
        p.polygon({{0, 43}, {192, 43}, {192, 85}, {0, 85}}, cb);
        p.polygon({{0, 0}, {70, 64}, {0, 128}}, cc);
        break;
      case 6:  // three pales with a ring in the middle
        p.fill(cb);
        p.polygon({{0, 0}, {64, 0}, {64, 128}, {0, 128}}, ca);
        p.polygon({{128, 0}, {192, 0}, {192, 128}, {128, 128}}, cc);
        p.arc({96, 64}, 22, 8, 0, 360, ca);
        break;
      default:  // a canton with a star over stripes
        p.fill(ca);
        for (int y = 0; y < 128; y += 32)
          p.polygon({{0, float(y)}, {192, float(y)}, {192, y + 16.0f}, {0, y + 16.0f}}, cb);
        p.polygon({{0, 64}, {84, 64}, {84, 128}, {0, 128}}, cc);
        p.star({42, 96}, 20, 8, cb);
        break;
    }
    // Cut the corners round: keep the flag only where a rounded rectangle covers it.
    Image mask(192, 128);
    Painter(mask).roundedRect({0, 0}, {192, 128}, 10, kWhite);
    for (size_t i = 0; i < band.rgba.size(); i += 4) {
      for (int k = 0; k < 3; ++k) image.rgba[i + size_t(k)] = band.rgba[i + size_t(k)];
      image.rgba[i + 3] = uint8_t(band.rgba[i + 3] * mask.rgba[i + 3] / 255);
    }
  });
}

// [SECTION] Names
const bool registered = [] {
  registerSpriteRecipe("white",
                       [] { return canvas(8, 8, 100, [](Image& image) { Painter(image).fill(kWhite); }); });
  registerSpriteRecipe("circle", [] {
    return canvas(128, 128, 100, [](Image& image) { Painter(image).circle({64, 64}, 63, kWhite); });
  });
  registerSpriteRecipe("panel_rounded", [] { return sliced(96, 32, 28, false); });
  registerSpriteRecipe("button_rounded", [] { return sliced(112, 40, 36, true); });
  registerSpriteRecipe("emote_angry", emoteAngry);
  registerSpriteRecipe("emote_happy", emoteHappy);
  registerSpriteRecipe("emote_confused", emoteConfused);
  registerSpriteRecipe("sign_hit", signHit);
  registerSpriteRecipe("sign_miss", signMiss);
  registerSpriteRecipe("marker_plate", markerPlate);
  registerSpriteRecipe("soft_circle", softCircle);
  registerSpriteRecipe("glass_icon", glassIcon);
  registerSpriteRecipe("clock_icon", clockIcon);
  registerSpriteRecipe("shadow_blob", shadowBlob);
  registerSpriteRecipe("droplet", droplet);
  registerSpriteRecipe("confetti", confetti);
  registerSpriteRecipe("hand_pointer", handPointer);
  registerSpriteRecipe("gauge_arc", gaugeArc);
  registerSpriteRecipe("needle", needle);
  registerSpriteRecipe("flag_amberia", [] { return flag("#1e8c8c", "#f2a93b", "#ffffff", 0); });
  registerSpriteRecipe("flag_corvia", [] { return flag("#6b3fa0", "#f6e7c1", "#e0a526", 1); });
  registerSpriteRecipe("flag_nordhav", [] { return flag("#2a7f62", "#f4d35e", "#ffffff", 2); });
  registerSpriteRecipe("flag_solmar", [] { return flag("#5fb4e8", "#ffd23f", "#fff2b3", 3); });
  registerSpriteRecipe("flag_veldt", [] { return flag("#c0392b", "#1d1d1d", "#f5f5f5", 4); });
  registerSpriteRecipe("flag_kestria", [] { return flag("#f08a24", "#fafafa", "#2e86c1", 5); });
  registerSpriteRecipe("flag_tarrow", [] { return flag("#1f4e9c", "#f7f3e8", "#d8343a", 6); });
  registerSpriteRecipe("flag_brisa", [] { return flag("#e6e6e6", "#d8343a", "#1f4e9c", 7); });
  registerSpriteRecipe("flag_ostmark", [] { return flag("#2b2b2b", "#e0b43c", "#c0392b", 2); });
  registerSpriteRecipe("flag_lumen", [] { return flag("#ffd23f", "#3a7d44", "#ffffff", 0); });
  return true;
}();

}  // namespace
}  // namespace rd
