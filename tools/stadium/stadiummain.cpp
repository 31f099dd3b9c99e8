// md_stadium's command line: every environment of the list and the tuning files.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/chunk/chunkwriter.h"
#include "tools/common/toolio.h"
#include "tools/stadium/stadiumbuilder.h"

namespace tools::stadium {

namespace {

bool WriteText(const std::filesystem::path& path, const std::string& text, std::vector<std::string>* errors) {
  std::string error;
  if (tools::chunk::WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()), &error)) return true;
  errors->push_back(error);
  return false;
}

void WriteEnvironment(const std::filesystem::path& out, const StadiumSpec& spec, bool sunset,
                      std::vector<std::string>* errors) {
  const StadiumContent content = BuildStadium(spec, sunset);
  const std::filesystem::path stem = out / EnvironmentPath(spec, sunset);
  std::string error;
  std::vector<std::uint8_t> bytes;
  if (glg::GlgWrite(content.models, &bytes, errors) &&
      !tools::chunk::WriteFileBytes(stem.string() + ".glg", bytes, &error))
    errors->push_back(error);
  bytes.clear();
  if (BuildGlt(content.textures, &bytes, nullptr, errors) &&
      !tools::chunk::WriteFileBytes(stem.string() + ".glt", bytes, &error))
    errors->push_back(error);
  bytes.clear();
  if (wld::WldWrite(content.world, &bytes, errors) &&
      !tools::chunk::WriteFileBytes(stem.string() + ".wld", bytes, &error))
    errors->push_back(error);
}

}  // namespace

int StadiumMain(int argc, char** argv) {
  std::string listPath, outPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--list") listPath = argv[i + 1];
    else if (key == "--out") outPath = argv[i + 1];
  }
  if (listPath.empty() || outPath.empty()) {
    std::fprintf(stderr, "usage: md_stadium --list FILE --out DIR\n");
    return 2;
  }
  std::string text;
  if (!ReadWholeFile(listPath, &text)) {
    std::fprintf(stderr, "md_stadium: cannot read %s\n", listPath.c_str());
    return 1;
  }
  std::vector<std::string> errors;
  const std::vector<StadiumSpec> specs = ParseStadiumList(text, &errors);
  if (errors.empty()) {
    const std::filesystem::path out(outPath);
    for (const StadiumSpec& spec : specs) {
      WriteEnvironment(out, spec, false, &errors);
      WriteEnvironment(out, spec, true, &errors);
    }
    WriteText(out / "Stadium.ini", StadiumIni(specs), &errors);
    WriteText(out / "GoalPostDimensions.ini", GoalPostIni(specs), &errors);
    WriteText(out / "PlanarShadow.ini", PlanarShadowIni(specs), &errors);
  }
  for (const std::string& e : errors) std::fprintf(stderr, "md_stadium: %s: %s\n", listPath.c_str(), e.c_str());
  return errors.empty() ? 0 : 1;
}

}  // namespace tools::stadium
