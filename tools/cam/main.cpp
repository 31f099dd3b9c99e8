// md_cam: writes a camera animation ".cam" from a source text of timed keys.
//
//   md_cam --in FILE.txt --out FILE.cam
//
// The source format is in camwriter.h.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cam/camwriter.h"
#include "tools/chunk/chunkwriter.h"
#include "tools/common/toolio.h"

int main(int argc, char** argv) {
  std::string inPath, outPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--in") inPath = argv[i + 1];
    else if (key == "--out") outPath = argv[i + 1];
  }
  if (inPath.empty() || outPath.empty()) {
    std::fprintf(stderr, "usage: md_cam --in FILE.txt --out FILE.cam\n");
    return 2;
  }
  std::string text;
  if (!tools::ReadWholeFile(inPath, &text)) {
    std::fprintf(stderr, "md_cam: cannot read %s\n", inPath.c_str());
    return 1;
  }
  std::vector<std::string> errors;
  const std::vector<tools::cam::SourceKey> source = tools::cam::ParseCamText(text, &errors);
  std::vector<tools::cam::CamKey> keys;
  if (errors.empty()) keys = tools::cam::ResampleKeys(source, &errors);
  std::string error;
  if (errors.empty() && !tools::chunk::WriteFileBytes(outPath, tools::cam::WriteCam(keys), &error))
    errors.push_back(error);
  for (const std::string& e : errors) std::fprintf(stderr, "md_cam: %s: %s\n", inPath.c_str(), e.c_str());
  return errors.empty() ? 0 : 1;
}
