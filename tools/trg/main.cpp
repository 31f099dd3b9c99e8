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
#include "tools/common/flags.h"
#include "tools/common/toolio.h"
#include "tools/trg/trgwriter.h"

int main(int argc, char** argv) {
  std::string natives, in, out;
  tools::FlagTable flags("md_trg", "writes a trigger file from a trigger list and its program");
  flags.Text("--natives", "TABLE", &natives, "the animation-tag scripts' native table", tools::FLAG_REQUIRED)
      .Text("--in", "LIST.txt", &in, "the trigger list", tools::FLAG_REQUIRED)
      .Text("--out", "FILE.trg", &out, "the trigger file to write", tools::FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;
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
    if (!tools::WriteWholeFile(out, bytes, &error)) errors.push_back(out + ": error: " + error);
  }
  for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}
