// Draws the game's application icon, a padlock with a needle dial on a gradient tile,
// and saves it as PNG: `snapopen-make-icon OUT.png [SIZE]`. Shapes are signed distance
// fields, so every edge is anti-aliased at any size.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Vec {
  float x, y;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
float Length(Vec v) { return std::hypot(v.x, v.y); }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

struct Rgba {
  float r, g, b, a;
};

Rgba Mix(Rgba a, Rgba b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba Hex(unsigned rgb, float alpha = 1.f) {
  return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, alpha};
}

// Signed distances in icon units (a 256-unit tile): negative inside.
float Circle(Vec p, Vec c, float r) { return Length(p - c) - r; }
float RoundBox(Vec p, Vec c, Vec half, float r) {
  Vec q{std::abs(p.x - c.x) - half.x + r, std::abs(p.y - c.y) - half.y + r};
  Vec outside{std::max(q.x, 0.f), std::max(q.y, 0.f)};
  return Length(outside) + std::min(std::max(q.x, q.y), 0.f) - r;
}
float Segment(Vec p, Vec a, Vec b, float halfWidth) {
  Vec ab = b - a;
  float t = std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.f, 1.f);
  return Length(p - (a + ab * t)) - halfWidth;
}
// The upper half of a ring, continued straight down to `bottom` on both sides.
float Shackle(Vec p, Vec c, float r, float bottom, float halfWidth) {
  float arc = p.y <= c.y ? std::abs(Length(p - c) - r) : 1e9f;
  float legs = std::min(Segment(p, {c.x - r, c.y}, {c.x - r, bottom}, 0.f),
                        Segment(p, {c.x + r, c.y}, {c.x + r, bottom}, 0.f));
  return std::min(arc, legs) - halfWidth;
}

class Canvas {
 public:
  explicit Canvas(int size) : size_(size), scale_(size / 256.f), pixels_(size * size, Rgba{0, 0, 0, 0}) {}

  // Paints `colorAt` wherever `distance` is inside, with edges `soft` units wide.
  template <class Distance, class ColorAt>
  void Fill(Distance distance, ColorAt colorAt, float soft = 0.f) {
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        Vec p{(x + 0.5f) / scale_, (y + 0.5f) / scale_};
        float edge = std::max(soft, 1.f / scale_);
        float coverage = std::clamp(0.5f - distance(p) / edge, 0.f, 1.f);
        if (coverage <= 0.f) continue;
        Rgba src = colorAt(p);
        src.a *= coverage;
        Rgba& dst = pixels_[y * size_ + x];
        float a = src.a + dst.a * (1.f - src.a);
        if (a <= 0.f) continue;
        auto over = [&](float s, float d) { return (s * src.a + d * dst.a * (1.f - src.a)) / a; };
        dst = {over(src.r, dst.r), over(src.g, dst.g), over(src.b, dst.b), a};
      }
  }

  bool Save(const std::string& path) const {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size_, size_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    auto* out = static_cast<unsigned char*>(surface->pixels);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const Rgba& c = pixels_[y * size_ + x];
        unsigned char* px = out + y * surface->pitch + x * 4;
        auto byte = [](float v) {
          return static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
        };
        px[0] = byte(c.r);
        px[1] = byte(c.g);
        px[2] = byte(c.b);
        px[3] = byte(c.a);
      }
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
  }

 private:
  int size_;
  float scale_;
  std::vector<Rgba> pixels_;
};

void DrawIcon(Canvas& canvas) {
  constexpr float kPi = 3.14159265f;
  auto solid = [](Rgba c) { return [c](Vec) { return c; }; };

  // Tile: a diagonal violet-to-pink gradient with a soft light from the top.
  canvas.Fill(
      [](Vec p) {
        return RoundBox(p, {128, 128}, {120, 120}, 54);
      },
      [](Vec p) {
        float t = std::clamp((p.x + p.y) / 512.f, 0.f, 1.f);
        Rgba base = Mix(Hex(0x5B5BF0), Hex(0xE0457B), t);
        float glow = std::clamp(1.f - Length(p - Vec{96, 40}) / 190.f, 0.f, 1.f);
        return Mix(base, Hex(0xFFFFFF), 0.22f * glow * glow);
      });

  const Vec body{128, 166};
  // Shadows under shackle and body.
  canvas.Fill([](Vec p) { return Shackle(p, {128, 108}, 42, 150, 12) - 2; }, solid(Hex(0x1A1040, 0.22f)), 10);
  canvas.Fill(
      [&](Vec p) {
        return RoundBox(p, body + Vec{0, 8}, {76, 58}, 24);
      },
      solid(Hex(0x1A1040, 0.3f)), 14);

  // Shackle: brushed steel, lighter on the left.
  canvas.Fill(
      [](Vec p) {
        return Shackle(p, {128, 100}, 42, 140, 12);
      },
      [](Vec p) { return Mix(Hex(0xF4F6FB), Hex(0xB9C0D4), std::clamp((p.x - 80) / 96.f, 0.f, 1.f)); });

  // Body: warm white with a gentle top-to-bottom shade.
  canvas.Fill(
      [&](Vec p) {
        return RoundBox(p, body, {76, 58}, 24);
      },
      [](Vec p) { return Mix(Hex(0xFFFDF8), Hex(0xF1E6DA), std::clamp((p.y - 108) / 116.f, 0.f, 1.f)); });

  // The dial: a track, the goal on it, and the needle.
  const Vec dial = body + Vec{0, 2};
  canvas.Fill([&](Vec p) { return std::abs(Circle(p, dial, 34)) - 6; }, solid(Hex(0x2E2A4F)));
  auto at = [&](float degrees, float r) {
    float a = degrees * kPi / 180.f;
    return dial + Vec{std::cos(a) * r, std::sin(a) * r};
  };
  canvas.Fill([&](Vec p) { return Circle(p, at(-40, 34), 8.5f); }, solid(Hex(0xFFC93C)));
  canvas.Fill([&](Vec p) { return Segment(p, dial, at(-62, 30), 4.f); }, solid(Hex(0xF0466E)));
  canvas.Fill([&](Vec p) { return Circle(p, dial, 7); }, solid(Hex(0x2E2A4F)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [SIZE]\n", argv[0]);
    return 2;
  }
  int size = argc > 2 ? std::atoi(argv[2]) : 256;
  if (size < 16 || size > 4096) {
    std::fprintf(stderr, "size must be between 16 and 4096\n");
    return 2;
  }
  Canvas canvas(size);
  DrawIcon(canvas);
  if (!canvas.Save(argv[1])) {
    std::fprintf(stderr, "could not write %s: %s\n", argv[1], SDL_GetError());
    return 1;
  }
  return 0;
}
