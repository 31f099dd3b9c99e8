// md_image_compare: the compare helper for image tests run from scripts.
//
//   md_image_compare --shot SHOT(.tga|.png) --reference REF.png --failure STEM
//                    [--tolerance N] [--min-matching FRACTION]
//   md_image_compare --convert IN(.tga|.png) OUT.png
//   md_image_compare --count IN(.tga|.png) R G B TOLERANCE
// Exit 0 when the shot matches (or the reference was rewritten under
// MATCHDAY_UPDATE_REFERENCES=1), 1 when it does not, 2 on bad arguments.
// --count prints how many pixels lie within the tolerance of the colour.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/imagecompare.h"

int main(int argc, char** argv) {
  using namespace tests::image;
  std::string shotPath, reference, failure;
  int tolerance = IMAGE_DEFAULT_TOLERANCE;
  double minMatching = IMAGE_DEFAULT_MIN_MATCHING;
  if (argc == 4 && std::string(argv[1]) == "--convert") {
    Image image;
    std::string error;
    if (!ReadImage(argv[2], &image, &error) || !WritePng(argv[3], image, &error)) {
      std::fprintf(stderr, "md_image_compare: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc == 7 && std::string(argv[1]) == "--count") {
    Image image;
    std::string error;
    if (!ReadImage(argv[2], &image, &error)) {
      std::fprintf(stderr, "md_image_compare: %s\n", error.c_str());
      return 1;
    }
    const int want[3] = {std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    const int within = std::atoi(argv[6]);
    long count = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.At(x, y);
        bool near = true;
        for (int c = 0; c < 3; ++c) near = near && std::abs(static_cast<int>(p[c]) - want[c]) <= within;
        count += near ? 1 : 0;
      }
    }
    std::printf("%ld\n", count);
    return 0;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--shot") shotPath = value;
    else if (key == "--reference") reference = value;
    else if (key == "--failure") failure = value;
    else if (key == "--tolerance") tolerance = std::atoi(value.c_str());
    else if (key == "--min-matching") minMatching = std::atof(value.c_str());
  }
  if (shotPath.empty() || reference.empty() || failure.empty()) {
    std::fprintf(stderr, "usage: md_image_compare --shot FILE --reference FILE.png --failure STEM "
                         "[--tolerance N] [--min-matching F] | --convert IN OUT.png | --count IN R G B TOLERANCE\n");
    return 2;
  }
  Image shot;
  std::string error;
  if (!ReadImage(shotPath, &shot, &error)) {
    std::fprintf(stderr, "md_image_compare: %s\n", error.c_str());
    return 1;
  }
  const CompareResult result = CompareToReference(shot, reference, failure, tolerance, minMatching);
  std::printf("md_image_compare: %s: %s\n", reference.c_str(), result.message.c_str());
  return result.passed ? 0 : 1;
}
