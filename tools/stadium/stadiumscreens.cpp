// md_stadiumbuilder: the crowd's picture strips and the big screen's clips.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/textraster.h"
#include "tools/stadium/stadiumbuilder.h"

namespace tools::stadium {

namespace {

using glt::GltFormat;
using glt::GltTexture;

constexpr float kScreenPi = 3.14159265358979f;

// The crowd's figures: two rows in each frame, one figure every kFigureWidth
// texels across.
constexpr std::uint32_t kFrameHeight = STADIUM_CROWD_SIZE / STADIUM_CROWD_FRAMES;
constexpr std::uint32_t kRowHeight = kFrameHeight / 2;
constexpr std::uint32_t kFigureWidth = 16;

std::string g_FacesDir = TEXTRASTER_DEFAULT_FACES;

GltTexture BlankCmpr(const std::string& name, std::uint32_t side, std::uint32_t levels, const Rgb& fill) {
  GltTexture t;
  t.name = name;
  t.format = GltFormat::CMPR;
  t.levels = levels;
  // Opaque: the pictures replace textures that draw without blending.
  t.bits[0] = 5;
  t.bits[1] = 6;
  t.bits[2] = 5;
  t.bits[3] = 0;
  t.image.width = side;
  t.image.height = side;
  t.image.rgba.resize(std::size_t(side) * side * 4);
  for (std::size_t i = 0; i < std::size_t(side) * side; ++i) {
    t.image.rgba[i * 4 + 0] = fill.r;
    t.image.rgba[i * 4 + 1] = fill.g;
    t.image.rgba[i * 4 + 2] = fill.b;
    t.image.rgba[i * 4 + 3] = 255;
  }
  return t;
}

void PutTexel(GltTexture& t, int x, int y, const Rgb& c) {
  if (x < 0 || y < 0 || x >= static_cast<int>(t.image.width) || y >= static_cast<int>(t.image.height)) return;
  std::uint8_t* p = &t.image.rgba[(std::size_t(y) * t.image.width + std::size_t(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = 255;
}

void FillRect(GltTexture& t, int x0, int y0, int x1, int y1, const Rgb& c) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) PutTexel(t, x, y, c);
}

void FillDisc(GltTexture& t, float cx, float cy, float r, const Rgb& c) {
  for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
    for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x)
      if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r) PutTexel(t, x, y, c);
}

Rgb Brighten(const Rgb& c, float k) {
  const auto ch = [k](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * k, 0.0f, 255.0f)); };
  return Rgb{ch(c.r), ch(c.g), ch(c.b)};
}

// A fixed sequence for the figures' shirts and phases: the same content on
// every build.
std::uint32_t FigureScramble(std::uint32_t n) {
  n ^= n >> 16;
  n *= 0x7FEB352Du;
  n ^= n >> 15;
  n *= 0x846CA68Bu;
  n ^= n >> 16;
  return n;
}

// One figure standing on row's floor `base` at x: a head, a body and, when
// cheering, both arms raised.  `lift` raises it (texels).
void Figure(GltTexture& t, float x, int base, float lift, const Rgb& shirt, bool cheering) {
  const Rgb skin{224, 180, 140};
  const float top = static_cast<float>(base) - kRowHeight + 6 - lift;
  const int bodyTop = static_cast<int>(top + 9), bodyBottom = std::min(base, static_cast<int>(top + 26));
  FillRect(t, static_cast<int>(x - 4), bodyTop, static_cast<int>(x + 4), bodyBottom, shirt);
  FillDisc(t, x, top + 4.5f, 3.5f, skin);
  if (cheering) {
    for (int side = -1; side <= 1; side += 2)
      for (int k = 0; k < 9; ++k) PutTexel(t, static_cast<int>(x + side * (4 + k / 3)), bodyTop - k + 1, skin);
  }
}

// One frame of the strip: the two rows of figures, the back row darker.
void CrowdFrame(GltTexture& t, int frame, bool happy, const Rgb& stands) {
  const Rgb shirts[4] = {Brighten(stands, 1.5f), Rgb{210, 190, 160}, Brighten(stands, 0.8f), Rgb{180, 60, 50}};
  const int top = frame * static_cast<int>(kFrameHeight);
  for (int row = 0; row < 2; ++row) {
    const int base = top + static_cast<int>(kRowHeight) * (row + 1);
    const float shade = row == 0 ? 0.75f : 1.0f;
    for (std::uint32_t f = 0; f < STADIUM_CROWD_SIZE / kFigureWidth; ++f) {
      const std::uint32_t who = FigureScramble(f * 2 + row);
      const float phase = static_cast<float>(who % 8) / 8.0f;
      const float a = 2 * kScreenPi * (static_cast<float>(frame) / STADIUM_CROWD_FRAMES + phase);
      // Swaying figures lean left and right; cheering ones jump.
      const float x = (static_cast<float>(f) + 0.5f) * kFigureWidth + (happy ? 0.0f : 2.0f * std::sin(a));
      const float lift = happy ? 3.0f * std::fabs(std::sin(a)) : 0.0f;
      Figure(t, x, base, lift, Brighten(shirts[who % 4], shade), happy);
    }
  }
}

// The clip's picture behind its words: a colour that turns through the clip
// and a band that sweeps down it.
void ClipBackground(GltTexture& t, int frame, const Rgb& colour) {
  const float k = 0.6f + 0.4f * std::cos(2 * kScreenPi * static_cast<float>(frame) / STADIUM_CLIP_FRAMES);
  const Rgb back = Brighten(colour, k);
  FillRect(t, 0, 0, STADIUM_CLIP_SIZE, STADIUM_CLIP_SIZE, back);
  const int band = frame * STADIUM_CLIP_SIZE / STADIUM_CLIP_FRAMES;
  FillRect(t, 0, band, STADIUM_CLIP_SIZE, band + 8, Brighten(back, 1.4f));
}

// The words over the picture, white with a dark shadow; false with why when
// the face cannot draw them.
bool ClipWords(GltTexture& t, const std::string& words, std::string* why) {
  const std::string face = (std::filesystem::path(g_FacesDir) / TEXTRASTER_BOLD_FACE).string();
  TextCoverage text;
  const std::uint32_t box = STADIUM_CLIP_SIZE - 16;
  if (!RasteriseTextToFit(face, 40, 8, words, box, box, &text, why)) return false;
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? 2 : 0;
    const float level = pass == 0 ? 0.0f : 1.0f;
    for (std::uint32_t y = 0; y < text.height; ++y)
      for (std::uint32_t x = 0; x < text.width; ++x) {
        const std::uint8_t a = text.alpha[std::size_t(y) * text.width + x];
        if (a < 128) continue;
        const int px = static_cast<int>(x) + 8 + offset, py = static_cast<int>(y) + 8 + offset;
        const std::uint8_t v = static_cast<std::uint8_t>(255 * level);
        PutTexel(t, px, py, Rgb{v, v, v});
      }
  }
  return true;
}

}  // namespace

GltTexture CrowdStrip(const std::string& name, bool happy, const Rgb& stands) {
  GltTexture t = BlankCmpr(name, STADIUM_CROWD_SIZE, STADIUM_CROWD_LEVELS, Brighten(stands, 0.45f));
  for (int frame = 0; frame < STADIUM_CROWD_FRAMES; ++frame) CrowdFrame(t, frame, happy, stands);
  return t;
}

bool BigScreenClip(const ClipSpec& clip, std::vector<GltTexture>* out, std::string* why) {
  for (int frame = 0; frame < STADIUM_CLIP_FRAMES; ++frame) {
    char name[64];
    std::snprintf(name, sizeof name, "jumbotron/%s_%02d", clip.name.c_str(), frame);
    GltTexture t = BlankCmpr(name, STADIUM_CLIP_SIZE, STADIUM_CLIP_LEVELS, clip.colour);
    ClipBackground(t, frame, clip.colour);
    if (!ClipWords(t, clip.words, why)) return false;
    out->push_back(std::move(t));
  }
  return true;
}

const std::vector<ClipSpec>& BigScreenClips() {
  static const std::vector<ClipSpec> clips = {
      {"kickoff", "KICK OFF", Rgb{30, 90, 170}, ClipDisc::Both},
      {"goal", "GOAL!", Rgb{190, 40, 30}, ClipDisc::Both},
      {"vantor_wins", "VANTOR WINS", Rgb{170, 40, 40}, ClipDisc::Development},
      {"hg_wins", "HULGAR WINS", Rgb{60, 130, 50}, ClipDisc::Development},
      {"wins", "WINNER!", Rgb{170, 130, 30}, ClipDisc::Release},
  };
  return clips;
}

void SetStadiumFacesDir(const std::string& dir) { g_FacesDir = dir; }

}  // namespace tools::stadium
