// md_qmv: the movies of the default disc, from the recipe in content/movies/.
//
//   md_qmv --recipe FILE --out DIR [--fonts DIR]
//
// Writes each movie as DIR/<file> and DIR/movies.manifest: the disc
// manifest's lines for them (sources "build:movies/...").
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/flags.h"
#include "tools/common/textraster.h"
#include "tools/common/toolio.h"
#include "tools/qmv/moviegen.h"
#include "tools/qmv/qmvwriter.h"

namespace {

// Builds the recipe's movies one at a time, writing each before the next is started, and finishes
// with a manifest that names them all. The recipe is parsed whole first, so a faulty one writes
// nothing. A later failure ends the run at once with status 1: movies already written stay, but
// the manifest is not reached.
constexpr const char* kSource = "build:movies/";

int Run(const std::string& recipePath, const std::filesystem::path& out, const std::string& fonts) {
  std::string text;
  if (!tools::ReadWholeFile(recipePath, &text)) {
    std::fprintf(stderr, "md_qmv: %s cannot be read\n", recipePath.c_str());
    return 1;
  }
  std::vector<qmvtool::MovieRecipe> movies;
  std::vector<std::string> errors;
  // Parsing gathers all its faults, so they are printed together, each behind the recipe's path.
  if (!qmvtool::ParseRecipe(text, &movies, &errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "md_qmv: %s: %s\n", recipePath.c_str(), e.c_str());
    return 1;
  }
  const std::string face = (std::filesystem::path(fonts) / tools::TEXTRASTER_BOLD_FACE).string();
  std::string manifest = "# The movies, written by md_qmv.\n";
  for (const qmvtool::MovieRecipe& m : movies) {
    qmvtool::QmvMovie movie;
    std::string why;
    if (!qmvtool::BuildMovie(m, face, &movie, &why)) {
      std::fprintf(stderr, "md_qmv: %s: %s\n", m.file.c_str(), why.c_str());
      return 1;
    }
    std::string error;
    if (!tools::WriteWholeFile(out / m.file, qmvtool::WriteQmv(movie), &error)) {
      std::fprintf(stderr, "md_qmv: %s\n", error.c_str());
      return 1;
    }
    // A file "a.qmv" for disc "both" gives the line "build:movies/a.qmv a.qmv both".
    manifest += std::string(kSource) + m.file + " " + m.file + " " + m.disc + "\n";
  }
  std::string error;
  if (!tools::WriteWholeFile(out / "movies.manifest", manifest, &error)) {
    std::fprintf(stderr, "md_qmv: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The fonts folder starts at its default because its flag, unlike the other two, is not
  // required.
  std::string recipe, out, fonts = tools::TEXTRASTER_DEFAULT_FACES;
  tools::FlagTable flags("md_qmv", "writes the movies of the default disc from a recipe");
  flags.Text("--recipe", "FILE", &recipe, "the movies' recipe", tools::FLAG_REQUIRED);
  flags.Text("--out", "DIR", &out, "where the movies and their manifest lines go", tools::FLAG_REQUIRED);
  flags.Text("--fonts", "DIR", &fonts, "the folder of the caption's face");
  if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;
  return Run(recipe, out, fonts);
}
