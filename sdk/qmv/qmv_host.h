// sdk/qmv: the host side of the codec, for the content tools and the tests,
// never for the programs.  The tools encode the movies' pictures here, so that
// libjpeg stays inside sdk/; the tests decode them here in libjpeg's ordinary
// way, independently of the raw-data path that QMVVideoDecode takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- constants -------------------------------------------------------------------

// The encoder's default quality (libjpeg's 0 to 100 scale).
constexpr int QMV_HOST_DEFAULT_QUALITY = 85;

// ---- enums -------------------------------------------------------------------------

enum QMVHostDecoding : std::uint32_t {
  // Red, green, blue per pixel, as libjpeg converts and upsamples by default.
  QMV_HOST_RGB = 0,
  // Y, Cb, Cr per pixel with the colour differences repeated over each 2 x 2
  // block (no smoothing, no colour conversion): the planes' samples.
  QMV_HOST_YCBCR_REPEATED = 1,
};

// ---- structs ----------------------------------------------------------------------

struct QMVHostJpegOptions {
  int quality = QMV_HOST_DEFAULT_QUALITY;
  // Pictures QMVVideoDecode refuses, for the tests: progressive, one grey
  // component, colour differences at full resolution (4:4:4).
  bool progressive = false;
  bool greyscale = false;
  bool fullChroma = false;
};

// ---- functions ----------------------------------------------------------------------

// Encodes width x height pixels of rgb (3 bytes a pixel, rows top to bottom)
// as a JPEG: with the default options a baseline 4:2:0 one that QMVVideoDecode
// takes.  False with why when the size is not one QMVVideoSizeIsValid takes,
// the quality is outside 1 to 100 or libjpeg stops.
bool QMVHostEncodeJpeg(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                       const QMVHostJpegOptions& options, std::vector<std::uint8_t>* out, std::string* why);

// Decodes a JPEG of any size into 3 bytes a pixel, rows top to bottom.  False
// with why when libjpeg refuses it.
bool QMVHostDecodeJpeg(const void* data, std::uint32_t size, QMVHostDecoding decoding, std::vector<std::uint8_t>* out,
                       std::uint32_t* width, std::uint32_t* height, std::string* why);
