// md_bundle's picture families: the list, the size rule and the bundles.
#include "tools/bundle/picturefamily.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "tools/bundle/bundlewriter.h"
#include "tools/common/flags.h"
#include "tools/common/textraster.h"
#include "tools/common/toolio.h"

namespace tools::bundle {

namespace fs = std::filesystem;
using glt::GltTexture;

namespace {

// Turns a picture list into bundle archives. ParsePictureList reads each line into families of
// textures, AddFamily encodes those into records and compares their sizes, and the
// BuildPictureBundle overloads hand the records to BuildBundle. PicturesMain drives this, keeping
// every finished bundle in memory until all of them are built. Faults gather in one errors list
// passed through every step, so a run can report several at once, and a step tells its own faults
// from earlier ones by how far the list has grown.
std::string Join(const std::vector<std::string>& words, std::size_t from) {
  std::string line;
  for (std::size_t i = from; i < words.size(); ++i) line += (line.empty() ? "" : " ") + words[i];
  return line;
}

// One recipe line's picture; errors name the list's line.
bool ParsePicture(const std::string& recipeLine, const std::string& where, GltTexture* out,
                  std::vector<std::string>* errors) {
  // Collected apart from errors so that each message can have its prefix exchanged: ":1: bad size"
  // is cut after its first ": " and, with where as "pictures.txt:7: ", becomes "pictures.txt:7:
  // bad size".
  std::vector<std::string> lineErrors;
  std::vector<GltTexture> textures = glt::ParseGltRecipe(recipeLine, "", &lineErrors);
  for (std::string& error : lineErrors) {
    // The recipe reader names its own line ":1: ..."; the list's line stands instead.
    const std::size_t colon = error.find(": ");
    errors->push_back(where + (colon == std::string::npos ? error : error.substr(colon + 2)));
  }
  if (!lineErrors.empty() || textures.size() != 1) return false;
  *out = std::move(textures[0]);
  return true;
}

}  // namespace

std::vector<PictureFamily> ParsePictureList(const std::string& text, const std::string& listName,
                                            std::vector<std::string>* errors) {
  std::vector<PictureFamily> families;
  // The names of each bundle: a later family of a bundle adds to it.
  std::map<std::string, std::set<std::string>> names;
  std::string head;   // the family's "<format> <size> [options]"
  for (const ListLine& listLine : SplitListText(text)) {
    const std::vector<std::string>& words = listLine.words;
    const std::string where = listName + ":" + std::to_string(listLine.number) + ": ";
    if (words[0] == "family") {
      if (words.size() < 4) {
        errors->push_back(where + "expected \"family <bundle path> <format> <width>x<height> [options]\"");
        head.clear();
        continue;
      }
      PictureFamily family;
      family.line = listLine.number;
      family.path = words[1];
      head = Join(words, 2);
      // The head alone must read as a picture's format, size and options.
      std::vector<std::string> probeErrors;
      // The name "probe" and the solid shape only fill the head out to a whole recipe line.
      // Testing it here reports a bad head once, at the family line, instead of at each picture
      // below it.
      glt::ParseGltRecipe("probe " + head + " solid 0,0,0,0", "", &probeErrors);
      if (!probeErrors.empty()) {
        errors->push_back(where + "\"" + head + "\" is not a format, a size and options");
        head.clear();
      }
      // Stored even when its head was refused, so that the family has an entry; its pictures are
      // then skipped and the closing check reports it as empty too.
      families.push_back(std::move(family));
      continue;
    }
    // With a family already stored, an empty head means the latest family line was refused. Its
    // pictures are passed over silently, as that line has its error already.
    if (families.empty() || head.empty()) {
      if (families.empty()) errors->push_back(where + "a picture before any family line");
      continue;
    }
    // The reference holds for the rest of this pass, since families grows only on a family line.
    PictureFamily& family = families.back();
    // "family" and "outside" are keywords as a line's first word, so a picture listed by its bare
    // name cannot be called either.
    const bool outside = words[0] == "outside";
    if (outside && words.size() < 2) {
      errors->push_back(where + "expected \"outside <member name> <format> <width>x<height> <shape> ...\"");
      continue;
    }
    const std::string& name = outside ? words[1] : words[0];
    // Keyed by bundle path, not by family, so two families sharing a bundle also share its names.
    // The name is taken before the picture is parsed, so a repeat is reported even if the first
    // use had a faulty recipe.
    if (!names[family.path].insert(name).second) {
      errors->push_back(where + "\"" + name + "\" is given twice in " + family.path);
      continue;
    }
    GltTexture picture;
    // The recipe reader wants name, format, size, options, shape. Under the head "F 64x64" the
    // line "sky solid 0,0,0,0" becomes "sky F 64x64 solid 0,0,0,0"; an outside line has that order
    // once its keyword is dropped.
    const std::string recipe = outside ? Join(words, 1) : name + " " + head + " " + Join(words, 1);
    if (!ParsePicture(recipe, where, &picture, errors)) continue;
    (outside ? family.outside : family.members).push_back(std::move(picture));
  }
  // Waits for the end of the text because a family's pictures follow its own line. Outside
  // pictures do not count.
  for (const PictureFamily& family : families) {
    if (family.members.empty()) {
      errors->push_back(listName + ":" + std::to_string(family.line) + ": the family " + family.path +
                        " has no pictures");
    }
  }
  return families;
}

namespace {

// The family's pictures appended to the members; false with errors as
// BuildPictureBundle has them.
bool AddFamily(const PictureFamily& family, std::vector<BundleWriterMember>* members,
               std::vector<std::string>* errors) {
  // The list may already hold faults of other families, so success means that it has not grown,
  // not that it is empty.
  const std::size_t errorsBefore = errors->size();
  std::size_t familySize = 0;
  std::string first;
  auto add = [&](const GltTexture& picture, bool inFamily) {
    std::vector<std::uint8_t> record;
    std::string error;
    // The return leaves only the lambda, so the remaining pictures are still encoded and checked.
    if (!glt::GltEncodeTexture(picture, &record, &error)) {
      errors->push_back(family.path + ": " + picture.name + ": " + error);
      return;
    }
    if (inFamily) {
      // The first picture that encodes sets the size. If the list's first one fails, the next
      // takes its place as the measure.
      if (first.empty()) {
        first = picture.name;
        familySize = record.size();
      } else if (record.size() != familySize) {
        // An image's buffer holds the size of the first picture it loads.
        errors->push_back(family.path + ": " + picture.name + " is " + std::to_string(record.size()) +
                          " bytes, " + first + " " + std::to_string(familySize) +
                          ": the pictures of a family have one byte size");
      }
    }
    members->push_back(BundleWriterMember{picture.name, std::string(record.begin(), record.end())});
  };
  // This order is the member order in the archive. Passing false for the outside pictures keeps
  // them out of the size comparison.
  for (const GltTexture& picture : family.members) add(picture, true);
  for (const GltTexture& picture : family.outside) add(picture, false);
  return errors->size() == errorsBefore;
}

}  // namespace

bool BuildPictureBundle(const PictureFamily& family, std::vector<std::uint8_t>* out,
                        std::vector<std::string>* errors) {
  std::vector<BundleWriterMember> members;
  if (!AddFamily(family, &members, errors)) return false;
  return BuildBundle(members, BUNDLEWRITER_DEFAULT_SECTOR_SIZE, out, nullptr, errors);
}

bool BuildPictureBundle(const std::vector<PictureFamily>& families, const std::string& path,
                        std::vector<std::uint8_t>* out, std::vector<std::string>* errors) {
  std::vector<BundleWriterMember> members;
  bool sound = true;
  for (const PictureFamily& family : families) {
    // AddFamily stands left of && so that it still runs, and reports, after an earlier family has
    // failed. Each call measures afresh, so families of one bundle may differ in size from each
    // other.
    if (family.path == path) sound = AddFamily(family, &members, errors) && sound;
  }
  if (!sound) return false;
  // Also reached when families name this path but hold no pictures at all.
  if (members.empty()) {
    errors->push_back(path + ": no family is held by this bundle");
    return false;
  }
  return BuildBundle(members, BUNDLEWRITER_DEFAULT_SECTOR_SIZE, out, nullptr, errors);
}

int PicturesMain(int argc, char** argv) {
  std::string list, outDir, faces = TEXTRASTER_DEFAULT_FACES;
  FlagTable flags("md_bundle", "writes the picture families' bundles from the picture list");
  flags.Text("--pictures", "FILE", &list, "the picture list", FLAG_REQUIRED)
      .Text("--out", "DIR", &outDir, "where the bundles are written, at their paths", FLAG_REQUIRED)
      .Text("--faces", "DIR", &faces, "where the label shape's face lies (the Debian DejaVu folder)");
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  // Must come before ParsePictureList, which already has the recipe reader make the textures.
  glt::SetGltFacesDir(faces);
  std::vector<std::string> errors;
  std::string text;
  std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> built;
  if (!ReadWholeFile(list, &text)) {
    errors.push_back("cannot read the picture list " + list);
  } else {
    // Faults in the list do not stop the loop below: the bundles are still tried, so size and
    // encoding faults show up in the same run.
    const std::vector<PictureFamily> families = ParsePictureList(text, fs::path(list).filename().string(), &errors);
    std::set<std::string> paths;
    for (const PictureFamily& family : families) {
      // A path shared by several families is built once, at its first appearance, because
      // BuildPictureBundle gathers all families of that path itself.
      if (!paths.insert(family.path).second) continue;
      std::vector<std::uint8_t> bytes;
      if (BuildPictureBundle(families, family.path, &bytes, &errors))
        built.emplace_back(fs::path(outDir) / family.path, std::move(bytes));
    }
  }
  if (errors.empty()) {
    for (const auto& [path, bytes] : built) WriteWholeFile(path.string(), bytes, &errors);
  }
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_bundle: %s\n", line.c_str());
    std::fprintf(stderr, "md_bundle: no picture bundle was written\n");
    return 1;
  }
  return 0;
}

}  // namespace tools::bundle
