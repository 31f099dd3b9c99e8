// md_cph: writes a character physics file ".cph" from a list of bone volumes.
//
//   md_cph --in FILE.txt --out FILE.cph
//
// The list's format is in cphwriter.h.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/flags.h"
#include "tools/common/toolio.h"
#include "tools/cph/cphwriter.h"

int main(int argc, char** argv) {
  std::string inPath, outPath;
  tools::FlagTable flags("md_cph", "writes a character physics file from a list of bone volumes");
  flags.Text("--in", "FILE.txt", &inPath, "the volume list", tools::FLAG_REQUIRED)
      .Text("--out", "FILE.cph", &outPath, "the character physics file to write", tools::FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;
  std::string text;
  if (!tools::ReadWholeFile(inPath, &text)) {
    std::fprintf(stderr, "md_cph: cannot read %s\n", inPath.c_str());
    return 1;
  }
  std::vector<std::string> errors;
  const std::vector<tools::cph::CphElement> elements = tools::cph::ParseCphText(text, &errors);
  std::vector<std::uint8_t> bytes;
  if (errors.empty()) tools::cph::WriteCph(elements, &bytes, &errors);
  if (errors.empty()) tools::WriteWholeFile(outPath, bytes, &errors);
  for (const std::string& e : errors) std::fprintf(stderr, "md_cph: %s: %s\n", inPath.c_str(), e.c_str());
  return errors.empty() ? 0 : 1;
}
