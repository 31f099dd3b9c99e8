// md_cam: writes a camera animation ".cam" from a source text of timed keys.
//
//   md_cam --in FILE.txt --out FILE.cam
//
// The source format is in camwriter.h.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cam/camwriter.h"
#include "tools/common/flags.h"
#include "tools/common/toolio.h"

// Runs one conversion from source text to animation file: read, parse, resample, write. The steps
// share one errors list, and each later step runs only while it is empty, so a faulty source never
// reaches the write.
int main(int argc, char** argv) {
  std::string inPath, outPath;
  tools::FlagTable flags("md_cam", "writes a camera animation from a source text of timed keys");
  flags.Text("--in", "FILE.txt", &inPath, "the source text", tools::FLAG_REQUIRED)
      .Text("--out", "FILE.cam", &outPath, "the camera animation to write", tools::FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;
  std::string text;
  if (!tools::ReadWholeFile(inPath, &text)) {
    std::fprintf(stderr, "md_cam: cannot read %s\n", inPath.c_str());
    return 1;
  }
  std::vector<std::string> errors;
  const std::vector<tools::cam::SourceKey> source = tools::cam::ParseCamText(text, &errors);
  std::vector<tools::cam::CamKey> keys;
  // ParseCamText returns the good lines even when others failed; without this test an animation
  // would be made with keys left out.
  if (errors.empty()) keys = tools::cam::ResampleKeys(source, &errors);
  if (errors.empty()) tools::WriteWholeFile(outPath, tools::cam::WriteCam(keys), &errors);
  // Write failures are listed here too, under the input's path.
  for (const std::string& e : errors) std::fprintf(stderr, "md_cam: %s: %s\n", inPath.c_str(), e.c_str());
  return errors.empty() ? 0 : 1;
}
