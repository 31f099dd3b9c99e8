// md_tpl: the memory card's banner and icon pictures of the default disc, from
// the recipe in content/fe/card/ (format: tplwriter.h).
//
//   md_tpl --recipe FILE --out DIR [--fonts DIR]
//
// Writes each picture as DIR/<path> and DIR/card.manifest: the disc manifest's
// lines for them (sources "build:card/...").
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/flags.h"
#include "tools/common/textraster.h"
#include "tools/common/toolio.h"
#include "tools/tpl/tplwriter.h"

namespace {

constexpr const char* kSource = "build:card/";

// Every recipe error is printed before a picture is drawn, so a refused recipe writes nothing. A
// picture that fails later ends the run with status 1 and leaves the pictures before it on disk,
// without a manifest from this run.
int Run(const std::string& recipePath, const std::filesystem::path& out, const std::string& fonts) {
  std::string text;
  if (!tools::ReadWholeFile(recipePath, &text)) {
    std::fprintf(stderr, "md_tpl: %s cannot be read\n", recipePath.c_str());
    return 1;
  }
  std::vector<tpltool::TplRecipe> pictures;
  std::vector<std::string> errors;
  if (!tpltool::ParseRecipe(text, &pictures, &errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "md_tpl: %s: %s\n", recipePath.c_str(), e.c_str());
    return 1;
  }
  const std::string face = (std::filesystem::path(fonts) / tools::TEXTRASTER_BOLD_FACE).string();
  std::string manifest = "# The memory card's pictures, written by md_tpl.\n";
  for (const tpltool::TplRecipe& p : pictures) {
    // Declared inside the loop, so each picture starts with an empty pixel buffer and an empty
    // reason.
    std::vector<std::uint16_t> pixels;
    std::string why;
    if (!tpltool::DrawPicture(p, face, &pixels, &why)) {
      std::fprintf(stderr, "md_tpl: %s: %s\n", p.path.c_str(), why.c_str());
      return 1;
    }
    std::string error;
    if (!tools::WriteWholeFile(out / p.path, tpltool::WriteTpl(p.width, p.height, pixels), &error)) {
      std::fprintf(stderr, "md_tpl: %s\n", error.c_str());
      return 1;
    }
    // One line is source, path and disc: a picture with path icon.tpl and disc both gives
    // "build:card/icon.tpl icon.tpl both".
    manifest += std::string(kSource) + p.path + " " + p.path + " " + p.disc + "\n";
  }
  std::string error;
  // Written last, so the manifest names a picture only once that picture has been written.
  if (!tools::WriteWholeFile(out / "card.manifest", manifest, &error)) {
    std::fprintf(stderr, "md_tpl: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string recipe, out, fonts = tools::TEXTRASTER_DEFAULT_FACES;
  tools::FlagTable flags("md_tpl", "writes the memory card's banner and icon pictures from a recipe");
  flags.Text("--recipe", "FILE", &recipe, "the pictures' recipe", tools::FLAG_REQUIRED);
  flags.Text("--out", "DIR", &out, "where the pictures and their manifest lines go", tools::FLAG_REQUIRED);
  flags.Text("--fonts", "DIR", &fonts, "the folder of the title's face");
  // Any result but FLAGS_PARSED is already the exit status, and Run must not start with its
  // required paths unset.
  if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;
  return Run(recipe, out, fonts);
}
