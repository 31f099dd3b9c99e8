// md_qmv's movies: the recipe, the generated pictures and the sound track.
#include "tools/qmv/moviegen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sdk/qmv/qmv.h"
#include "sdk/qmv/qmv_host.h"
#include "tools/common/textraster.h"
#include "tools/common/toolio.h"

namespace qmvtool {

namespace {

// Turns recipe text into movies of JPEG pictures with a matching stereo track. ParseRecipe fills
// and checks the MovieRecipe list; BuildMovie then rasterises the caption once, makes the whole
// track, and for each frame draws the picture, encodes it and cuts out its share of the sound. The
// drawing and sound code divides by the frame rate and indexes by the size without testing them,
// so it relies on a recipe that has passed ParseRecipe.
constexpr double kPi = 3.14159265358979323846;
// The caption's box, as fractions of the picture.
constexpr double kCaptionWidth = 0.8;
constexpr double kCaptionHeight = 0.2;
constexpr double kCaptionTop = 0.66;
constexpr double kCaptionFadeSeconds = 0.5;
constexpr std::uint32_t kCaptionMaxPixels = 96;
constexpr std::uint32_t kCaptionMinPixels = 8;
// The sweeping band of light over the field.
constexpr double kBandHalfWidth = 0.15;
constexpr double kBandLight = 48.0;
// The track: each tone pulses at this rate; the whole fades in and out.
constexpr double kPulseHertz = 2.0;
constexpr double kFadeInSeconds = 0.02;
constexpr double kFadeOutSeconds = 0.05;
constexpr double kTrackPeak = 0.5 * 32767.0;

bool Number(const std::string& word, double* out) {
  char* end = nullptr;
  *out = std::strtod(word.c_str(), &end);
  // The whole word has to be a number: "12px" stops at the p and fails. strtod also accepts "inf"
  // and "nan", which isfinite turns away.
  return end != word.c_str() && *end == '\0' && std::isfinite(*out);
}

bool Whole(const std::string& word, std::uint32_t* out) {
  double v;
  // The upper limit keeps the cast within 32 bits, and the floor test refuses fractions such as
  // "30.5".
  if (!Number(word, &v) || v < 0 || v > 1e7 || v != std::floor(v)) return false;
  *out = static_cast<std::uint32_t>(v);
  return true;
}

// Reads three words starting at index at, testing the length before each access; out is written
// only when all three are good.
bool Colour(const std::vector<std::string>& words, std::size_t at, Rgb* out) {
  std::uint32_t c[3];
  for (int i = 0; i < 3; ++i)
    if (at + i >= words.size() || !Whole(words[at + i], &c[i]) || c[i] > 255) return false;
  *out = Rgb{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])};
  return true;
}

// One line into the movie it belongs to; an empty text when it was taken.
std::string TakeLine(const std::vector<std::string>& w, MovieRecipe* m) {
  const std::string& kind = w[0];
  if (kind == "field") {
    if (w.size() != 7 || !Colour(w, 1, &m->top) || !Colour(w, 4, &m->bottom)) return "field takes two colours";
    m->haveField = true;
    return "";
  }
  if (kind == "shape") {
    Shape s;
    double v[5];
    // Ten words: the kind, disc or box, three for the colour, then the size and the four
    // coordinates read below.
    if (w.size() != 10 || (w[1] != "disc" && w[1] != "box") || !Colour(w, 2, &s.colour))
      return "shape takes disc or box, a colour, a size and two places";
    for (int i = 0; i < 5; ++i)
      if (!Number(w[5 + i], &v[i])) return "shape takes a size and two places";
    s.box = w[1] == "box";
    s.size = v[0], s.x0 = v[1], s.y0 = v[2], s.x1 = v[3], s.y1 = v[4];
    if (s.size <= 0) return "a shape's size is above 0";
    m->shapes.push_back(s);
    return "";
  }
  if (kind == "caption") {
    if (w.size() < 5 || !Colour(w, 1, &m->captionColour)) return "caption takes a colour and its words";
    m->caption.clear();
    // The text starts after the kind and the three colour words, and is joined again with one
    // blank between words.
    for (std::size_t i = 4; i < w.size(); ++i) m->caption += (i > 4 ? " " : "") + w[i];
    return "";
  }
  if (kind == "tone") {
    Tone t;
    // A tone has to stay below half the sample rate, 32000 / 2 = 16000 Hz, or it would alias to a
    // lower pitch.
    if (w.size() != 4 || !Number(w[1], &t.hertz) || !Number(w[2], &t.level) || !Number(w[3], &t.pan) ||
        t.hertz <= 0 || t.hertz >= kQmvSoundRate / 2.0 || t.level < 0 || t.level > 1 || t.pan < -1 || t.pan > 1)
      return "tone takes a frequency below 16000 Hz, a level from 0 to 1 and a pan from -1 to 1";
    m->tones.push_back(t);
    return "";
  }
  return "unknown line \"" + kind + "\"";
}

// Runs only after every line has been read, because the field and tone lines it asks for follow
// the movie line.
std::string CheckMovie(const MovieRecipe& m) {
  if (!QMVVideoSizeIsValid(m.width, m.height)) return "the size is not one the codec takes (multiples of 16)";
  if (m.frames == 0) return "a movie has frames";
  if (!(m.fps > 0 && m.fps <= 60)) return "the frame rate runs above 0 to 60";
  if (m.disc != "dev" && m.disc != "release" && m.disc != "both") return "the disc is dev, release or both";
  if (!m.haveField) return "a movie takes a field line";
  if (m.tones.empty()) return "a movie takes a tone";
  return "";
}

double Mix(double a, double b, double t) { return a + (b - a) * t; }
double Clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

// With alpha from 0 to 1 the result lies between the two colours and fits a byte: 100 towards 200
// at 0.25 gives 125.
void Blend(std::uint8_t* pixel, const Rgb& c, double alpha) {
  if (alpha <= 0) return;
  pixel[0] = static_cast<std::uint8_t>(std::lround(Mix(pixel[0], c.r, alpha)));
  pixel[1] = static_cast<std::uint8_t>(std::lround(Mix(pixel[1], c.g, alpha)));
  pixel[2] = static_cast<std::uint8_t>(std::lround(Mix(pixel[2], c.b, alpha)));
}

// Coverage of a pixel centre by a shape at (cx, cy), turned by angle.
double Coverage(const Shape& s, double px, double py, double cx, double cy, double angle) {
  const double dx = px - cx, dy = py - cy, half = s.size / 2;
  // The edge fades over one pixel: a disc of size 10 covers fully at distance 4.5, half at 5 and
  // not at all from 5.5.
  if (!s.box) return Clamp01(half + 0.5 - std::sqrt(dx * dx + dy * dy));
  // Turns the point into the box's own axes, where the larger of the two distances tells how near
  // the closest side is.
  const double u = dx * std::cos(angle) + dy * std::sin(angle), v = -dx * std::sin(angle) + dy * std::cos(angle);
  return Clamp01(half + 0.5 - std::max(std::fabs(u), std::fabs(v)));
}

}  // namespace

bool ParseRecipe(const std::string& text, std::vector<MovieRecipe>* out, std::vector<std::string>* errors) {
  out->clear();
  for (const tools::ListLine& line : tools::SplitListText(text)) {
    const std::vector<std::string>& w = line.words;
    const std::string where = "line " + std::to_string(line.number) + ": ";
    if (w[0] == "movie") {
      MovieRecipe m;
      m.line = line.number;
      if (w.size() != 7 || !Whole(w[3], &m.width) || !Whole(w[4], &m.height) || !Whole(w[5], &m.frames) ||
          !Number(w[6], &m.fps)) {
        errors->push_back(where + "movie takes a file, a disc, a width, a height, frames and frames per second");
        // A refused movie line adds no movie, so the lines after it go to the movie before, if
        // there is one; the parse fails in either case.
        continue;
      }
      m.file = w[1];
      m.disc = w[2];
      out->push_back(m);
      continue;
    }
    if (out->empty()) {
      errors->push_back(where + "a movie line comes first");
      continue;
    }
    const std::string fault = TakeLine(w, &out->back());
    if (!fault.empty()) errors->push_back(where + fault);
  }
  for (const MovieRecipe& m : *out) {
    const std::string fault = CheckMovie(m);
    if (!fault.empty()) errors->push_back("line " + std::to_string(m.line) + ": " + m.file + ": " + fault);
  }
  // Looks at the whole list, so errors already in it on entry also give false.
  return errors->empty();
}

// Paints back to front: the field, the shapes in recipe order, then the caption, each blended over
// what is there.
std::vector<std::uint8_t> DrawFrame(const MovieRecipe& m, std::uint32_t frame,
                                    const std::vector<std::uint8_t>& caption) {
  const std::uint32_t w = m.width, h = m.height;
  // Runs from 0 on the first frame to 1 on the last, so frame 15 of 31 gives 0.5. A single frame
  // stays at 0 and avoids dividing by zero.
  const double t = m.frames > 1 ? double(frame) / (m.frames - 1) : 0.0;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  // The band's centre goes from -0.15 to 1.15, so its light is just off the picture on the first
  // and last frames.
  const double band = t * (1 + 2 * kBandHalfWidth) - kBandHalfWidth;
  for (std::uint32_t y = 0; y < h; ++y) {
    const double s = double(y) / (h - 1);
    // Full light at the centre, falling evenly to none at 0.15 away: a distance of 0.075 gives 24.
    const double light = kBandLight * Clamp01(1 - std::fabs(s - band) / kBandHalfWidth);
    // The sum can pass 255, as 230 + 48 = 278 does, so it is capped before the cast to a byte.
    const double c[3] = {Mix(m.top.r, m.bottom.r, s) + light, Mix(m.top.g, m.bottom.g, s) + light,
                         Mix(m.top.b, m.bottom.b, s) + light};
    for (std::uint32_t x = 0; x < w; ++x)
      for (int k = 0; k < 3; ++k)
        rgb[(static_cast<std::size_t>(y) * w + x) * 3 + k] = static_cast<std::uint8_t>(std::lround(std::min(255.0, c[k])));
  }
  for (const Shape& s : m.shapes) {
    const double cx = Mix(s.x0, s.x1, t) * w, cy = Mix(s.y0, s.y1, t) * h, angle = t * kPi;
    // A turned box reaches about 0.71 of its size at the corners; 0.75 and one more pixel also
    // take in the soft edge.
    const double reach = s.size * 0.75 + 1;
    // Clipping to the picture lets a shape start or end outside it; one wholly outside leaves an
    // empty loop.
    const int x0 = std::max(0, int(cx - reach)), x1 = std::min(int(w) - 1, int(cx + reach));
    const int y0 = std::max(0, int(cy - reach)), y1 = std::min(int(h) - 1, int(cy + reach));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        Blend(&rgb[(static_cast<std::size_t>(y) * w + x) * 3], s.colour, Coverage(s, x + 0.5, y + 0.5, cx, cy, angle));
  }
  if (!caption.empty()) {
    // At 30 frames per second the fade lasts 15 frames: frame 0 shows no caption and frame 15
    // shows it fully.
    const double fade = Clamp01(frame / (kCaptionFadeSeconds * m.fps));
    for (std::size_t i = 0; i < caption.size(); ++i) Blend(&rgb[i * 3], m.captionColour, fade * caption[i] / 255.0);
  }
  return rgb;
}

std::uint32_t FirstSampleOfFrame(const MovieRecipe& m, std::uint32_t frame) {
  // Each start is worked out from the beginning, so rounding never builds up: at 30 fps the starts
  // are 0, 1066, 2133 and 3200. The small addition keeps a quotient a hair below a whole number
  // from losing a sample.
  return static_cast<std::uint32_t>(std::floor(double(frame) * kQmvSoundRate / m.fps + 1e-9));
}

std::vector<std::int16_t> MakeTrack(const MovieRecipe& m) {
  const std::uint32_t count = FirstSampleOfFrame(m, m.frames);
  std::vector<std::int16_t> track(2 * static_cast<std::size_t>(count));
  const double seconds = double(count) / kQmvSoundRate;
  for (std::uint32_t i = 0; i < count; ++i) {
    const double at = double(i) / kQmvSoundRate;
    // Ramps of 640 samples at the start and 1600 at the end keep the track from clicking.
    const double envelope = Clamp01(at / kFadeInSeconds) * Clamp01((seconds - at) / kFadeOutSeconds);
    double left = 0, right = 0;
    for (const Tone& tone : m.tones) {
      const double pulse = 0.75 + 0.25 * std::cos(2 * kPi * kPulseHertz * at);
      const double v = tone.level * pulse * std::sin(2 * kPi * tone.hertz * at);
      // Constant power panning: -1 gives an angle of 0 and left only, 0 gives about 0.71 on both
      // sides, 1 gives right only.
      const double side = (tone.pan + 1) * kPi / 4;
      left += v * std::cos(side);
      right += v * std::sin(side);
    }
    auto sample = [&](double v) {
      // One tone at level 1 peaks at half scale, but several add up, so the sum is clamped to 16
      // bits before the cast.
      return static_cast<std::int16_t>(std::lround(std::min(32767.0, std::max(-32768.0, v * envelope * kTrackPeak))));
    };
    track[2 * i] = sample(left);
    track[2 * i + 1] = sample(right);
  }
  return track;
}

bool BuildMovie(const MovieRecipe& m, const std::string& face, QmvMovie* out, std::string* why) {
  std::vector<std::uint8_t> caption;
  if (!m.caption.empty()) {
    tools::TextCoverage text;
    const std::uint32_t boxW = static_cast<std::uint32_t>(m.width * kCaptionWidth);
    const std::uint32_t boxH = static_cast<std::uint32_t>(m.height * kCaptionHeight);
    if (!tools::RasteriseTextToFit(face, kCaptionMaxPixels, kCaptionMinPixels, m.caption, boxW, boxH, &text, why))
      return false;
    // The coverage sheet has the picture's size, as DrawFrame pairs it with the pixels index by
    // index.
    caption.assign(static_cast<std::size_t>(m.width) * m.height, 0);
    // The box is centred across: a 640 x 480 picture has a box of 512 x 96 at left 64, top 316.
    const std::uint32_t left = (m.width - boxW) / 2, top = static_cast<std::uint32_t>(m.height * kCaptionTop);
    for (std::uint32_t y = 0; y < text.height && top + y < m.height; ++y)
      for (std::uint32_t x = 0; x < text.width && left + x < m.width; ++x)
        caption[static_cast<std::size_t>(top + y) * m.width + left + x] = text.alpha[static_cast<std::size_t>(y) * text.width + x];
  }
  // The track is made in one piece and then cut, so the tones run on unbroken from frame to frame.
  const std::vector<std::int16_t> track = MakeTrack(m);
  out->width = m.width;
  out->height = m.height;
  out->frameRate = static_cast<float>(m.fps);
  out->withSound = true;
  out->frames.assign(m.frames, QmvFrame{});
  for (std::uint32_t f = 0; f < m.frames; ++f) {
    const std::vector<std::uint8_t> rgb = DrawFrame(m, f, caption);
    if (!QMVHostEncodeJpeg(rgb.data(), m.width, m.height, QMVHostJpegOptions{}, &out->frames[f].jpeg, why))
      return false;
    // The end of one frame is the start of the next, and the last end is the track's length, so
    // the slices cover it without gap or overlap.
    const std::uint32_t from = FirstSampleOfFrame(m, f), to = FirstSampleOfFrame(m, f + 1);
    out->frames[f].sound.assign(track.begin() + 2 * from, track.begin() + 2 * to);
  }
  return true;
}

}  // namespace qmvtool
