// Fuzz target: the handlers' lookups list (content/fe/lookups.txt) as md_fen
// reads it; every lookup it takes is then checked against a small package
// with blanks in its names, as if it named that package.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/fen/fenwriter.h"

namespace {

const char* const kPackage = R"(library
  image box texture=fe/box
  component "star rotation"
    slide Slide1 duration=1
      image star lib=box
slide "KNOCKOUT 8" duration=1
  layer Layer
    component "star rotation" lib="star rotation"
    image SKELVIN_L lib=box
slide KNOCKOUT4 duration=1
  layer Layer
    group g
      image i lib=box
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> errors;
  std::vector<tools::fen::Lookup> lookups = tools::fen::ParseLookups(text, "fuzz.txt", &errors);
  for (tools::fen::Lookup& lookup : lookups) lookup.package = "art/fe/fuzz.fen";
  std::vector<std::uint8_t> bytes;
  tools::fen::BuildPackage(kPackage, "fuzz.txt", "fuzz", "art/fe/fuzz.fen", lookups, &bytes, &errors);
  return 0;
}
