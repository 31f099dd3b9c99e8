// The image compare helper: TGA and PNG reading, PNG writing, the rule.
#include "tests/support/imagecompare.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace tests::image {

namespace {

// Decodes TGA and PNG pictures into one layout, tightly packed R, G, B rows from the top down, and
// scores a shot against a reference by its share of close pixels. CompareToReference drives the
// rest: it either rewrites the reference, or loads it through ReadImage, scores it with
// MatchingFraction and, on a miss, saves the shot beside DifferenceImage's picture. The readers
// and the writer report failure as false with the reason in error.
constexpr int kTgaHeader = 18;

bool ReadTga(const std::string& bytes, Image* out, std::string* error) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The length is tested first, so a file under 18 bytes is turned away before b[2] and b[16] are
  // read.
  if (bytes.size() < kTgaHeader || b[2] != 2 || b[16] != 24) {
    *error = "not a 24-bit uncompressed TGA";
    return false;
  }
  const int id = b[0];
  // Sizes are stored low byte first: bytes 128 and 2 give 128 + 512 = 640.
  const int w = b[12] | (b[13] << 8);
  const int h = b[14] | (b[15] << 8);
  const bool topDown = (b[17] & 0x20) != 0;
  // Widening before multiplying keeps large sizes from overflowing int. With no ID field, 640 by
  // 480 needs 18 + 921600 = 921618 bytes; extra bytes at the end are accepted.
  const std::size_t need = kTgaHeader + static_cast<std::size_t>(id) + static_cast<std::size_t>(w) * h * 3;
  if (w == 0 || h == 0 || bytes.size() < need) {
    *error = "TGA shorter than its header says";
    return false;
  }
  out->width = w;
  out->height = h;
  out->rgb.resize(static_cast<std::size_t>(w) * h * 3);
  const std::uint8_t* pixels = b + kTgaHeader + id;
  for (int y = 0; y < h; ++y) {
    // Bottom-up files are flipped here: with h = 480, output row 0 comes from stored row 479.
    const int row = topDown ? y : h - 1 - y;
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = pixels + (static_cast<std::size_t>(row) * w + x) * 3;
      std::uint8_t* q = &out->rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  }
  return true;
}

bool ReadPng(const std::string& path, Image* out, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = png.message;
    return false;
  }
  // Must come after the begin call, which fills in the file's own format, and before
  // PNG_IMAGE_SIZE, which sizes the buffer from this one.
  png.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(png.width);
  out->height = static_cast<int>(png.height);
  out->rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out->rgb.data(), 0, nullptr)) {
    *error = png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace

bool ReadImage(const std::string& path, Image* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The content picks the decoder, not the file's extension. Whatever lacks the PNG signature goes
  // to ReadTga, whose error is then the one reported.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG", 4) == 0) return ReadPng(path, out, error);
  return ReadTga(bytes, out, error);
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr)) {
    *error = png.message;
    return false;
  }
  return true;
}

double MatchingFraction(const Image& a, const Image& b, int tolerance, int* maxDifference) {
  *maxDifference = 0;
  // Also keeps the division below from being 0 / 0 on empty pictures. The largest difference stays
  // 0 here, so it says nothing about pictures of unlike size.
  if (a.width != b.width || a.height != b.height || a.width == 0 || a.height == 0) return 0.0;
  std::size_t matching = 0;
  const std::size_t pixels = static_cast<std::size_t>(a.width) * a.height;
  for (std::size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c])));
    *maxDifference = std::max(*maxDifference, worst);
    // The worst channel decides: at tolerance 8, differences of 3, 8, 0 match and 3, 9, 0 do not.
    if (worst <= tolerance) ++matching;
  }
  return static_cast<double>(matching) / static_cast<double>(pixels);
}

Image DifferenceImage(const Image& shot, const Image& reference, int tolerance) {
  Image diff;
  diff.width = shot.width;
  diff.height = shot.height;
  diff.rgb.assign(shot.rgb.size(), 0);
  // A reference that could not be opened is 0 by 0, so it ends here with an all-black picture of
  // the shot's size.
  if (shot.width != reference.width || shot.height != reference.height) return diff;
  for (std::size_t i = 0; i + 2 < shot.rgb.size(); i += 3) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(shot.rgb[i + c]) - int(reference.rgb[i + c])));
    if (worst <= tolerance) continue;
    // A difference of 20 shows as 80, and 64 or more saturates at 255.
    for (int c = 0; c < 3; ++c)
      diff.rgb[i + c] = static_cast<std::uint8_t>(std::min(255, 4 * std::abs(int(shot.rgb[i + c]) - int(reference.rgb[i + c]))));
  }
  return diff;
}

CompareResult CompareToReference(const Image& shot, const std::string& referencePng, const std::string& failureStem,
                                 int tolerance, double minMatching) {
  CompareResult result;
  const char* update = std::getenv(IMAGE_UPDATE_VARIABLE);
  std::string error;
  // Checked before the reference is read, so a first reference can be written where none exists.
  // Values other than "1" leave comparing on.
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    result.updated = WritePng(referencePng, shot, &error);
    result.passed = result.updated;
    result.message = result.updated ? "rewrote " + referencePng : "could not rewrite " + referencePng + ": " + error;
    return result;
  }
  Image reference;
  // On failure passed keeps its default of false, so a missing reference fails the test and still
  // saves the shot below.
  if (!ReadImage(referencePng, &reference, &error)) {
    result.message = "no reference " + referencePng + " (" + error + "); run with " + IMAGE_UPDATE_VARIABLE +
                     "=1 to write it";
  } else {
    result.matchingFraction = MatchingFraction(shot, reference, tolerance, &result.maxDifference);
    result.passed = result.matchingFraction >= minMatching;
    char line[160];
    // Four decimals can round up: 0.99496 prints as 0.9950 yet fails a minimum of 0.995.
    std::snprintf(line, sizeof(line), "%.4f of the pixels within %d (need %.4f), largest difference %d",
                  result.matchingFraction, tolerance, minMatching, result.maxDifference);
    result.message = line;
  }
  if (!result.passed) {
    WritePng(failureStem + "_shot.png", shot, &error);
    WritePng(failureStem + "_diff.png", DifferenceImage(shot, reference, tolerance), &error);
    result.message += "; wrote " + failureStem + "_shot.png and " + failureStem + "_diff.png";
  }
  return result;
}

}  // namespace tests::image
