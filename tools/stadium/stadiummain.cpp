// md_stadium's command line: every environment of the list and the tuning files.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/common/flags.h"
#include "tools/common/textraster.h"
#include "tools/common/toolio.h"
#include "tools/stadium/stadiumbuilder.h"

namespace tools::stadium {

namespace {

// The text goes through the same byte writer as the binary files, its characters copied one for
// one.
bool WriteText(const std::filesystem::path& path, const std::string& text, std::vector<std::string>* errors) {
  return WriteWholeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()), errors);
}

// One StadiumContent feeds all three files. Each is written only if its own serialiser succeeds,
// and a failure in one does not stop the next from being tried.
void WriteEnvironment(const std::filesystem::path& out, const StadiumSpec& spec, bool sunset,
                      std::vector<std::string>* errors) {
  const StadiumContent content = BuildStadium(spec, sunset);
  // The stem has no extension, so each one is appended to it: base "vantor_stadium" at sunset
  // gives "art/environment/vantor_stadium/vantor_stadium_sunset.glg" under out.
  const std::filesystem::path stem = out / EnvironmentPath(spec, sunset);
  std::vector<std::uint8_t> bytes;
  if (glg::GlgWrite(content.models, &bytes, errors)) WriteWholeFile(stem.string() + ".glg", bytes, errors);
  // The buffer is shared by the three serialisers, so it is emptied in between and nothing of the
  // models can reach the texture file.
  bytes.clear();
  if (glt::BuildGlt(content.textures, &bytes, nullptr, errors)) WriteWholeFile(stem.string() + ".glt", bytes, errors);
  bytes.clear();
  if (wld::WldWrite(content.world, &bytes, errors)) WriteWholeFile(stem.string() + ".wld", bytes, errors);
}

void WriteBundle(const std::filesystem::path& file, const std::vector<glt::GltTexture>& textures,
                 std::vector<std::string>* errors) {
  std::vector<std::uint8_t> bytes;
  if (glt::BuildGlt(textures, &bytes, nullptr, errors)) WriteWholeFile(file, bytes, errors);
}

// The strips every stadium shares, each stadium's own, and the clips.
void WriteScreens(const std::filesystem::path& out, const std::vector<StadiumSpec>& specs,
                  std::vector<std::string>* errors) {
  const std::filesystem::path crowd = out / "art" / "crowd";
  // Each pass writes one shared strip and one per stadium, so a list of three stadiums gives eight
  // files.
  for (const bool happy : {false, true}) {
    const std::string strip = happy ? "happy" : "idle";
    WriteBundle(crowd / (strip + ".glt"), {CrowdStrip("crowd/" + strip, happy, STADIUM_SHARED_CROWD_COLOUR)}, errors);
    for (const StadiumSpec& spec : specs) {
      const std::string name = spec.base + "_" + strip;
      WriteBundle(crowd / (name + ".glt"), {CrowdStrip("crowd/" + name, happy, spec.stands)}, errors);
    }
  }
  for (const ClipSpec& clip : BigScreenClips()) {
    // BigScreenClip appends to its vector, so each clip needs a fresh one; frames finished before
    // a failure are dropped with it.
    std::vector<glt::GltTexture> frames;
    std::string why;
    if (!BigScreenClip(clip, &frames, &why)) {
      errors->push_back("the clip \"" + clip.name + "\": " + why);
      continue;
    }
    WriteBundle(out / "art" / "jumbotron" / (clip.name + ".glt"), frames, errors);
  }
}

}  // namespace

int StadiumMain(int argc, char** argv) {
  std::string listPath, outPath, facesPath = TEXTRASTER_DEFAULT_FACES;
  FlagTable flags("md_stadium", "writes the stadiums' environments and tuning files from the stadium list");
  flags.Text("--list", "FILE", &listPath, "the stadium list", FLAG_REQUIRED)
      .Text("--out", "DIR", &outPath, "the folder to write into", FLAG_REQUIRED)
      .Text("--faces", "DIR", &facesPath, "where the clips' face lies (the Debian DejaVu folder)");
  // Any result other than FLAGS_PARSED is already the exit code and is passed on unchanged.
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  std::string text;
  if (!ReadWholeFile(listPath, &text)) {
    std::fprintf(stderr, "md_stadium: cannot read %s\n", listPath.c_str());
    return 1;
  }
  std::vector<std::string> errors;
  const std::vector<StadiumSpec> specs = ParseStadiumList(text, &errors);
  // A single fault in the list stops the run before anything is written. From here on errors only
  // accumulate, and the remaining files are still attempted.
  if (errors.empty()) {
    const std::filesystem::path out(outPath);
    for (const StadiumSpec& spec : specs) {
      WriteEnvironment(out, spec, false, &errors);
      WriteEnvironment(out, spec, true, &errors);
    }
    WriteText(out / "Stadium.ini", StadiumIni(specs), &errors);
    WriteText(out / "GoalPostDimensions.ini", GoalPostIni(specs), &errors);
    WriteText(out / "PlanarShadow.ini", PlanarShadowIni(specs), &errors);
    // This must come before WriteScreens: ClipWords reads the folder from a global for every frame
    // and would otherwise use the default face folder.
    SetStadiumFacesDir(facesPath);
    WriteScreens(out, specs, &errors);
  }
  for (const std::string& e : errors) std::fprintf(stderr, "md_stadium: %s: %s\n", listPath.c_str(), e.c_str());
  // An exit code of 1 does not mean an empty output folder, as files written before or after an
  // error stay there.
  return errors.empty() ? 0 : 1;
}

}  // namespace tools::stadium
