// The image tests' compare helper.
#include "tests/support/imagecompare.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tests::image {

namespace {

constexpr int kTgaHeaderBytes = 18;
constexpr std::uint8_t kTgaTrueColour = 2;
constexpr std::uint8_t kTgaTopOrigin = 0x20;
// Mismatched channels are shown this many times brighter.
constexpr int kDifferenceGain = 8;

bool ReadTga(const std::vector<std::uint8_t>& bytes, Image* out, std::string* error) {
  if (bytes.size() < kTgaHeaderBytes) {
    *error = "shorter than a TGA header";
    return false;
  }
  const std::uint8_t* h = bytes.data();
  const int idLength = h[0];
  const int width = h[12] | (h[13] << 8), height = h[14] | (h[15] << 8);
  if (h[1] != 0 || h[2] != kTgaTrueColour || h[16] != 24) {
    *error = "not an uncompressed 24-bit TGA";
    return false;
  }
  const std::size_t need = kTgaHeaderBytes + static_cast<std::size_t>(idLength) + std::size_t(width) * height * 3;
  if (width <= 0 || height <= 0 || bytes.size() < need) {
    *error = "the TGA's pixels do not fit the file";
    return false;
  }
  out->width = width;
  out->height = height;
  out->rgb.resize(std::size_t(width) * height * 3);
  const std::uint8_t* pixels = h + kTgaHeaderBytes + idLength;
  const bool topFirst = (h[17] & kTgaTopOrigin) != 0;
  for (int y = 0; y < height; ++y) {
    const int row = topFirst ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* bgr = pixels + (std::size_t(row) * width + x) * 3;
      std::uint8_t* rgb = &out->rgb[(std::size_t(y) * width + x) * 3];
      rgb[0] = bgr[2];
      rgb[1] = bgr[1];
      rgb[2] = bgr[0];
    }
  }
  return true;
}

bool ReadPng(const std::string& path, Image* out, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *error = std::string("not a PNG: ") + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
    *error = std::string("the PNG does not decode: ") + image.message;
    png_image_free(&image);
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
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const bool png = bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0;
  const bool ok = png ? ReadPng(path, out, error) : ReadTga(bytes, out, error);
  if (!ok) *error = path + ": " + *error;
  return ok;
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr)) {
    *error = path + ": " + png.message;
    return false;
  }
  return true;
}

double MatchingFraction(const Image& a, const Image& b, int tolerance, int* maxDifference) {
  if (maxDifference != nullptr) *maxDifference = 0;
  if (a.width != b.width || a.height != b.height || a.width == 0 || a.height == 0) return 0.0;
  std::size_t matching = 0;
  const std::size_t pixels = std::size_t(a.width) * a.height;
  int worst = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    bool match = true;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c]));
      worst = std::max(worst, d);
      if (d > tolerance) match = false;
    }
    if (match) ++matching;
  }
  if (maxDifference != nullptr) *maxDifference = worst;
  return static_cast<double>(matching) / static_cast<double>(pixels);
}

Image DifferenceImage(const Image& shot, const Image& reference, int tolerance) {
  Image diff;
  diff.width = shot.width;
  diff.height = shot.height;
  diff.rgb.assign(shot.rgb.size(), 0);
  if (shot.width != reference.width || shot.height != reference.height) return diff;
  for (std::size_t i = 0; i < shot.rgb.size(); i += 3) {
    bool match = true;
    for (int c = 0; c < 3; ++c)
      if (std::abs(int(shot.rgb[i + c]) - int(reference.rgb[i + c])) > tolerance) match = false;
    if (match) continue;
    for (int c = 0; c < 3; ++c)
      diff.rgb[i + c] = static_cast<std::uint8_t>(
          std::min(255, 64 + kDifferenceGain * std::abs(int(shot.rgb[i + c]) - int(reference.rgb[i + c]))));
  }
  return diff;
}

CompareResult CompareToReference(const Image& shot, const std::string& referencePng, const std::string& failureStem,
                                 int tolerance, double minMatching) {
  CompareResult result;
  std::string error;
  const char* update = std::getenv(IMAGE_UPDATE_VARIABLE);
  if (update != nullptr && std::strcmp(update, "1") == 0) {
    result.updated = WritePng(referencePng, shot, &error);
    result.passed = result.updated;
    result.message = result.updated ? "reference rewritten: " + referencePng : error;
    return result;
  }
  Image reference;
  if (!ReadImage(referencePng, &reference, &error)) {
    result.message = error + " (set " + std::string(IMAGE_UPDATE_VARIABLE) + "=1 to write it)";
    return result;
  }
  result.matchingFraction = MatchingFraction(shot, reference, tolerance, &result.maxDifference);
  result.passed = result.matchingFraction >= minMatching;
  char line[256];
  std::snprintf(line, sizeof line, "%.4f%% of pixels within %d (%.2f%% needed), largest difference %d, %dx%d against %dx%d",
                100.0 * result.matchingFraction, tolerance, 100.0 * minMatching, result.maxDifference, shot.width,
                shot.height, reference.width, reference.height);
  result.message = line;
  if (!result.passed) {
    const std::string shotPath = failureStem + "_shot.png", diffPath = failureStem + "_diff.png";
    if (WritePng(shotPath, shot, &error) && WritePng(diffPath, DifferenceImage(shot, reference, tolerance), &error))
      result.message += "; wrote " + shotPath + " and " + diffPath;
    else
      result.message += "; " + error;
  }
  return result;
}

}  // namespace tests::image
