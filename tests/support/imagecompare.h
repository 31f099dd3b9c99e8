// The image tests' one compare helper: pictures are read from the programs'
// screenshots (".tga", 24-bit, as the frame send writes them) or from PNG
// references, compared channel by channel with a tolerance, and on failure the
// shot and a difference picture are written beside each other.
//
// Every image test compares through CompareToReference (or the
// md_image_compare program, for tests run from scripts) with the same rule: a
// pixel matches when each of its red, green and blue channels is within
// `tolerance` of the reference's, and the test passes when at least
// `minMatching` of the pixels match.  Setting the environment variable
// MATCHDAY_UPDATE_REFERENCES=1 rewrites the reference from the shot instead
// of comparing (and passes); commit the new PNG with the change that moved it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tests::image {

// ---- constants ------------------------------------------------------------------

// The rule every image test uses unless its issue says otherwise.
inline constexpr int IMAGE_DEFAULT_TOLERANCE = 8;
inline constexpr double IMAGE_DEFAULT_MIN_MATCHING = 0.995;
// The switch that rewrites references.
inline constexpr const char* IMAGE_UPDATE_VARIABLE = "MATCHDAY_UPDATE_REFERENCES";

// ---- pictures -------------------------------------------------------------------

// Rows top to bottom, 3 bytes a pixel (R, G, B).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  const std::uint8_t* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// A 24-bit uncompressed TGA (either row order) or a PNG (any colour type,
// alpha dropped); false with the reason.
bool ReadImage(const std::string& path, Image* out, std::string* error);
// An 8-bit RGB PNG; false with the reason.
bool WritePng(const std::string& path, const Image& image, std::string* error);

// ---- comparing --------------------------------------------------------------------

struct CompareResult {
  bool passed = false;
  bool updated = false;          // the reference was rewritten instead
  double matchingFraction = 0;   // pixels whose channels are all within the tolerance
  int maxDifference = 0;         // the largest channel difference anywhere
  std::string message;           // what happened, for the test's output
};

// The fraction of matching pixels of two pictures of one size (0 for sizes
// that differ) and the largest channel difference.
double MatchingFraction(const Image& a, const Image& b, int tolerance, int* maxDifference);

// A picture of the differences: black where a pixel matches, the channel
// differences scaled up where it does not.
Image DifferenceImage(const Image& shot, const Image& reference, int tolerance);

// Compares the shot with the reference PNG by the rule above.  On failure
// writes "<failureStem>_shot.png" and "<failureStem>_diff.png" and names them
// in the message.  With MATCHDAY_UPDATE_REFERENCES=1 the reference is
// rewritten from the shot.
CompareResult CompareToReference(const Image& shot, const std::string& referencePng, const std::string& failureStem,
                                 int tolerance = IMAGE_DEFAULT_TOLERANCE,
                                 double minMatching = IMAGE_DEFAULT_MIN_MATCHING);

}  // namespace tests::image
