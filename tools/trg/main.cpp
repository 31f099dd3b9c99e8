// md_trg: writes a trigger file ".trg" from a trigger list and its program.
//
//   md_trg --natives TABLE --in LIST.txt --out FILE.trg
//
// TABLE is the native table of the animation-tag scripts
// (lunabox/artbuild/source/animtag.natives); the list format is in
// trgwriter.h.  Errors go to stderr as "file:line: error: ..."; the exit
// status is 1 when any was found, and then nothing is written.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bcasm/bcasm.h"
#include "tools/chunk/chunkwriter.h"
#include "tools/common/toolio.h"
#include "tools/trg/trgwriter.h"

int main(int argc, char** argv) {
  std::string natives, in, out;
  bool misused = false;
  for (int i = 1; i < argc && !misused; ++i) {
    const std::string arg = argv[i];
    std::string* value = arg == "--natives" ? &natives : arg == "--in" ? &in : arg == "--out" ? &out : nullptr;
    misused = value == nullptr || !value->empty() || i + 1 == argc;
    if (!misused) *value = argv[++i];
  }
  if (misused || natives.empty() || in.empty() || out.empty()) {
    std::fprintf(stderr, "usage: md_trg --natives TABLE --in LIST.txt --out FILE.trg\n");
    return 2;
  }
  std::vector<std::string> errors;
  bcasm::NativeTable table;
  std::string text;
  std::vector<std::uint8_t> bytes;
  if (!bcasm::LoadNativeTable(natives, table, errors)) {
    // the reasons are in errors
  } else if (!tools::ReadWholeFile(in, &text)) {
    errors.push_back(in + ": error: cannot read the trigger list");
  } else if (tools::trg::BuildTrg(text, in, table, &bytes, &errors)) {
    std::string error;
    if (!tools::chunk::WriteFileBytes(out, bytes, &error)) errors.push_back(out + ": error: " + error);
  }
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}
