// The package tool md_fen: what it refuses in a package's text, its lookups
// and lists, the resources it derives and its command line.  Whether the
// files it writes load and run is tested with the game's reader
// (tests/engine/fe).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/tools_test_util.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"
#include "tools/fen/fen_internal.h"
#include "tools/fen/fenwriter.h"

namespace fen = tools::fen;
namespace fs = std::filesystem;

namespace {

// Builds a package under fixed names. The "p.txt:LINE" prefixes expected below come from the
// second argument, and lookups must name art/fe/p.fen to apply. A caller that wants only the
// verdict and the errors leaves out null, and the bytes go to a local vector that is dropped.
bool Build(const std::string& text, std::vector<std::string>* errors,
           const std::vector<fen::Lookup>& lookups = {}, std::vector<std::uint8_t>* out = nullptr) {
  std::vector<std::uint8_t> bytes;
  return fen::BuildPackage(text, "p.txt", "p", "art/fe/p.fen", lookups, out != nullptr ? out : &bytes, errors);
}

// A chain of layers `levels` deep on one slide.
std::string Chain(int levels) {
  std::string text = "slide main duration=1\n";
  // Each layer is indented two blanks more than the one before, at 2, 4, 6 and so on, and so
  // becomes its child.
  for (int i = 0; i < levels; ++i) text += std::string(2 + 2 * i, ' ') + "layer l" + std::to_string(i) + "\n";
  return text;
}

// A component two levels deep, used by an instance 16 levels deep.
std::string DeepUse() {
  // The component nests 2 levels and the slide nests 16: l0 to l14 at indents 2 to 30, then the
  // instance at 32. Each stays within the limit alone, but together they reach 18, so the check
  // has to follow the component into the place that uses it.
  std::string text = "library\n  component c\n    slide s duration=1\n      layer x\n        layer y\n";
  text += "slide main duration=1\n";
  for (int i = 0; i < 15; ++i) text += std::string(2 + 2 * i, ' ') + "layer l" + std::to_string(i) + "\n";
  return text + std::string(32, ' ') + "component inner lib=c\n";
}

}  // namespace

TEST(FenTool, RefusesFaultyTextWithItsLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  // Some points are easy to miss. A key is TIME:VALUE, so "0.5:10 0.5:20" repeats the time 0.5.
  // The name that is too long has 32 characters, one past the limit. "layer A" clashes with "layer
  // a", and "slide Main" with "main", because names are compared without regard to case. Messages
  // that begin with "p.txt:" also fix the reported line; the others check the wording only.
  const std::vector<Case> cases = {
      {"an unknown library object", "library\n  sound boom\nslide main duration=1\n", "p.txt:2: unknown library object \"sound\""},
      {"an unknown keyword", "scene main\n", "p.txt:1: unknown keyword"},
      {"an unknown instance", "slide main duration=1\n  sprite s\n", "unknown instance \"sprite\""},
      {"an unknown attribute", "slide main duration=1\n  layer a size=3\n", "takes no attribute \"size\""},
      {"an attribute given twice", "slide main duration=1\n  layer a pos=1,2,3 pos=1,2,3\n", "given twice"},
      {"a library object the library lacks", "slide main duration=1\n  image i lib=nothing\n",
       "p.txt:2: the library holds no \"nothing\""},
      {"a library object of the wrong kind", "library\n  text t font=f\nslide main duration=1\n  image i lib=t\n",
       "not a library object of this instance's kind"},
      {"an image without its library object", "slide main duration=1\n  image i\n", "needs lib="},
      {"a layer showing a library object", "library\n  image b texture=t\nslide main duration=1\n  layer a lib=b\n",
       "shows no library object"},
      {"an image without a texture", "library\n  image b\nslide main duration=1\n", "needs texture="},
      {"a slide without a duration", "slide main\n", "needs duration="},
      {"a play mode of neither kind", "slide main duration=1 mode=bounce\n", "neither stop nor loop"},
      {"key times that do not increase",
       "slide main duration=1\n  layer a\n  key a opacity 0:0 0.5:10 0.5:20\n", "p.txt:3: key times must increase"},
      {"a track of a missing path", "slide main duration=1\n  layer a\n  key a/b opacity 0:0\n",
       "has no instance \"a/b\""},
      {"an opacity past 255", "slide main duration=1\n  layer a\n  key a opacity 0:300\n", "outside 0 to 255"},
      {"a vector key of two numbers", "slide main duration=1\n  layer a\n  key a position 0:1,2\n", "needs 3 numbers"},
      {"a hold before any key", "slide main duration=1\n  layer a\n  key a opacity hold 0:1\n", "follows the key"},
      {"a name too long", "slide main duration=1\n  layer abcdefghijabcdefghijabcdefghijab\n", "1 to 31 characters"},
      {"two siblings of one name", "slide main duration=1\n  layer a\n  layer A\n", "already holds an instance \"a\""},
      {"two slides of one name", "slide main duration=1\nslide Main duration=1\n", "already holds a slide \"main\""},
      {"an active slide the presentation lacks", "presentation p active=intro\nslide main duration=1\n",
       "has no slide \"intro\""},
      {"a colour out of range", "slide main duration=1\n  layer a colour=1,2,3,256\n", "from 0 to 255"},
      {"a number that is not", "slide main duration=1\n  layer a start=soon\n", "not a number"},
      {"a quote left open", "slide main duration=1\n  layer \"a b\n", "quote is left open"},
      {"a tab indent", "slide main duration=1\n\tlayer a\n", "not tabs"},
      {"an indent matching nothing", "slide main duration=1\n    layer a\n  layer b\n", "matches none"},
      {"a component inside itself",
       "library\n  component c\n    slide s duration=1\n      component me lib=c\nslide main duration=1\n",
       "component \"c\" contains itself"},
      {"a string id of bad digits", "library\n  text l font=f\nslide main duration=1\n  text t lib=l loc=0x1234567G\n",
       "p.txt:4: loc \"0x1234567G\" names no string id"},
      {"a string id that is only its prefix", "library\n  text l font=f\nslide main duration=1\n  text t lib=l loc=Loc_\n",
       "loc \"Loc_\" names no string id"},
      {"nesting beyond 16", Chain(17), "nested more than 16 levels"},
      {"a component nesting beyond 16 where it is used", DeepUse(), "more than 16 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> errors;
    EXPECT_FALSE(Build(c.text, &errors));
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << toolstest::Joined(errors);
  }
  // The other side of the limit: 16 levels are accepted where the table above has 17 refused.
  std::vector<std::string> errors;
  EXPECT_TRUE(Build(Chain(16), &errors)) << toolstest::Joined(errors);
}

TEST(FenTool, AnswersLookupsOrRefusesThePackage) {
  // "menu" is defined in the library and used on the slide under the name "choices". The lookups
  // below reach it both ways: through the instance, and through the definition with a leading "@".
  const std::string text = R"(library
  image box texture=fe/box
  component menu
    slide "ENTRY 1" duration=1
      image highlight lib=box
slide main duration=1
  layer rows
    image "MENU ITEM1" lib=box
  component choices lib=menu
)";
  std::vector<std::string> errors;
  // The type "instance" accepts an instance of any kind, here an image, and names match without
  // regard to case. The last line belongs to another package. Its path exists nowhere, but
  // building p.fen must pass over it without an error.
  const std::string lookupText = R"(# handler, package, type, path
H  art/fe/p.fen  slide      main
H  art/fe/p.fen  layer      main/rows
H  art/fe/p.fen  image      main/rows/"MENU ITEM1"
H  art/fe/p.fen  instance   main/rows/"menu item1"
H  art/fe/p.fen  component  main/choices
H  art/fe/p.fen  slide      @menu/"entry 1"
H  art/fe/p.fen  image      @menu/"Entry 1"/highlight
H  art/fe/other.fen  text   nothing/at/all
)";
  const auto lookups = fen::ParseLookups(lookupText, "lookups.txt", &errors);
  ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
  // The comment line gives no entry, so eight lookups remain.
  ASSERT_EQ(lookups.size(), 8u);
  EXPECT_TRUE(Build(text, &errors, lookups)) << toolstest::Joined(errors);

  struct Case {
    const char* line;
    const char* error;
  };
  // Each path fails in its own way: the object exists but is of another kind, or the slide,
  // instance or component is absent. The last line writes the package in capitals with a leading
  // slash, and must still be taken as a lookup in art/fe/p.fen rather than be passed over as
  // another package's.
  const Case misses[] = {
      {"H art/fe/p.fen text main/rows", "which is a layer there"},
      {"H art/fe/p.fen image main/rows/gone", "which has no such instance"},
      {"H art/fe/p.fen slide intro", "which has no such slide"},
      {"H art/fe/p.fen image main", "which is a slide there"},
      {"H art/fe/p.fen slide @nothing/s", "which has no component \"nothing\""},
      {"H /ART/FE/P.FEN slide @menu/other", "which has no such slide"},
  };
  for (const Case& c : misses) {
    SCOPED_TRACE(c.line);
    errors.clear();
    const auto one = fen::ParseLookups(c.line, "lookups.txt", &errors);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FALSE(Build(text, &errors, one));
    // The error points at the lookup's own file and line and names its handler, because the fault
    // may be in the lookup list as well as in the package text.
    EXPECT_TRUE(toolstest::Mentions(errors, std::string("lookups.txt:1: handler H looks up"))) << toolstest::Joined(errors);
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << toolstest::Joined(errors);
  }
  errors.clear();
  // An unknown type, an empty path segment and a line without a path. All three are reported, so a
  // bad line does not stop the reading of the ones after it.
  fen::ParseLookups("H art/fe/p.fen sprite main\nH art/fe/p.fen slide main//x\nH p.fen slide\n", "l.txt", &errors);
  EXPECT_EQ(errors.size(), 3u) << toolstest::Joined(errors);
}

TEST(FenTool, ALookupPathRunsToTheEndOfItsLineSoNamesMayHoldBlanks) {
  // One image name holds two blanks in a row, which tells quoted names apart from bare ones:
  // quotes keep the blanks as written, while bare text collapses them to one.
  const std::string text = R"(library
  image box texture=fe/box
  component "star rotation"
    slide Slide1 duration=1
      image star lib=box
slide "KNOCKOUT 8" duration=1
  layer Layer
    component "star rotation" lib="star rotation"
    image "two  blanks" lib=box
)";
  struct Case {
    const char* line;
    std::vector<std::string> path;
  };
  // In the fourth line the three blanks after "@star" collapse to one, and the comment goes
  // together with the blanks before it, which leaves "@star rotation", "Slide1", "star". Tabs
  // separate fields just as blanks do.
  const Case answered[] = {
      {"H art/fe/p.fen slide KNOCKOUT 8", {"KNOCKOUT 8"}},
      {"H art/fe/p.fen component KNOCKOUT 8/Layer/star rotation", {"KNOCKOUT 8", "Layer", "star rotation"}},
      {"H art/fe/p.fen slide @star rotation/Slide1", {"@star rotation", "Slide1"}},
      {"H art/fe/p.fen image @star   rotation/Slide1/star   # a comment", {"@star rotation", "Slide1", "star"}},
      {"H art/fe/p.fen\tcomponent\t\"KNOCKOUT 8\"/Layer/\"star rotation\"", {"KNOCKOUT 8", "Layer", "star rotation"}},
      {"H art/fe/p.fen image \"KNOCKOUT 8\"/Layer/\"two  blanks\"", {"KNOCKOUT 8", "Layer", "two  blanks"}},
  };
  for (const Case& c : answered) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> errors;
    const auto one = fen::ParseLookups(c.line, "lookups.txt", &errors);
    ASSERT_TRUE(errors.empty()) << toolstest::Joined(errors);
    ASSERT_EQ(one.size(), 1u);
    // The path is compared as written, capitals included, so parsing does not fold case. The build
    // on the next line then shows that the package really answers it.
    EXPECT_EQ(one[0].path, c.path);
    EXPECT_TRUE(Build(text, &errors, one)) << toolstest::Joined(errors);
  }
  // Bare blanks collapse: a name of two blanks must be quoted, and a slide
  // named without its blank is another slide.
  const char* missed[] = {
      "H art/fe/p.fen image KNOCKOUT 8/Layer/two  blanks",
      "H art/fe/p.fen slide KNOCKOUT8",
      "H art/fe/p.fen slide KNOCKOUT 8 extra",
  };
  for (const char* line : missed) {
    SCOPED_TRACE(line);
    std::vector<std::string> errors;
    const auto one = fen::ParseLookups(line, "lookups.txt", &errors);
    // These lines parse without trouble, each into one lookup. The fault appears only when the
    // package is searched: "KNOCKOUT 8 extra", for example, is taken as one slide name and not as
    // a path with a stray word after it.
    ASSERT_EQ(one.size(), 1u) << toolstest::Joined(errors);
    EXPECT_FALSE(Build(text, &errors, one));
    EXPECT_TRUE(toolstest::Mentions(errors, "which has no such")) << toolstest::Joined(errors);
  }
}

TEST(FenTool, DerivesOneResourcePerTextureAndFont) {
  // Five library objects, but three resources. FE/Shared and fe/shared are one texture, Arial16
  // and arial16 are one font, and fe/other is the third. None of the objects is used on the slide,
  // so resources are derived from the library and not from its instances.
  const std::string text = R"(library
  image a texture=FE/Shared
  image b texture=fe/shared
  text t font=Arial16
  text u font=arial16
  image c texture=fe/other
slide main duration=1
)";
  std::vector<std::string> errors;
  std::vector<std::uint8_t> file;
  ASSERT_TRUE(Build(text, &errors, {}, &file)) << toolstest::Joined(errors);
  // The package record's resource count, and every pointer relocated.
  EXPECT_EQ(toolstest::U32At(file, fen::FEN_HEADER_BYTES + 20), 3u);
  EXPECT_EQ(toolstest::U32At(file, 0), fen::FEN_THUMBPRINT);
  // The header's words at bytes 8 and 12 give the sizes of the two blocks that follow it. Header,
  // data and table must add up to the whole file, so nothing may be left out of the sizes or trail
  // behind.
  const std::uint32_t data = toolstest::U32At(file, 8);
  const std::uint32_t table = toolstest::U32At(file, 12);
  EXPECT_EQ(file.size(), fen::FEN_HEADER_BYTES + data + table);
  // The table must hold a whole number of 4-byte words.
  EXPECT_EQ(table % 4, 0u);
}

TEST(FenTool, PackageListsNameEachPackageOnce) {
  std::vector<std::string> errors;
  const auto entries =
      fen::ParsePackageList("a art/fe/a.fen\nb /ART/FE/A.fen\nc\na art/fe/c.fen\nd art/../x.fen\n", "list.txt", &errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "list.txt:2: two packages are stored at")) << toolstest::Joined(errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "list.txt:3: a package line is")) << toolstest::Joined(errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "list.txt:4: \"a\" is listed twice")) << toolstest::Joined(errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "list.txt:5: \"art/../x.fen\" is no path")) << toolstest::Joined(errors);
}

TEST(FenTool, CommandLineWritesEveryPackageOrNone) {
  const fs::path root = toolstest::FreshTempDir("md_fen_test");
  ASSERT_FALSE(root.empty());
  fs::create_directories(root / "packages" / "test");
  // Paths are taken relative to the root. The stream creates no folders, so the folder of each
  // file has to exist before this is called.
  auto write = [&](const fs::path& path, const std::string& text) { std::ofstream(root / path) << text; };
  write("packages.txt", "test/one art/fe/one.fen\ntwo /Art/FE/Two.fen\n");
  write("packages/test/one.txt", "slide main duration=1\n  layer a\n");
  fs::create_directories(root / "parts");
  // The part has no indent of its own; it takes that of the include line. "layer b" therefore
  // becomes a child of the slide in two.txt, which the lookup of main/b relies on.
  write("parts/rows.fen", "layer b\n");
  write("packages/two.txt", "slide main duration=1\n  include rows.fen\n");
  write("lookups.txt", "H art/fe/one.fen layer main/a\nH art/fe/two.fen layer main/b\n");
  // A package's name in the list is also its source path below --sources, without the extension:
  // "test/one" is read from packages/test/one.txt.
  const std::string command = std::string(MD_FEN_PROGRAM) + " --list " + (root / "packages.txt").string() +
                              " --sources " + (root / "packages").string() + " --lookups " +
                              (root / "lookups.txt").string() + " --out " + (root / "out").string() + " --parts " +
                              (root / "parts").string();
  EXPECT_EQ(std::system((command + " 2>/dev/null").c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "out/art/fe/one.fen"));
  EXPECT_TRUE(fs::exists(root / "out/art/fe/two.fen")) << "stored at its normalised path";

  // Clears the first run's output. Otherwise its two.fen would still be there, and the check that
  // a failed run writes nothing would mean nothing.
  fs::remove_all(root / "out");
  // "a" is a layer, so asking for a text fails the first package. The second is faultless and must
  // still not be written.
  write("lookups.txt", "H art/fe/one.fen text main/a\n");
  EXPECT_NE(std::system((command + " 2>/dev/null").c_str()), 0);
  EXPECT_FALSE(fs::exists(root / "out/art/fe/two.fen")) << "one package's fault writes none";
  // Building a package passes over lookups meant for other paths, so the program itself has to
  // notice a lookup whose package is not on the list. Without that, a misspelt path would go
  // unnoticed.
  write("lookups.txt", "H art/fe/three.fen slide main\n");
  EXPECT_NE(std::system((command + " 2>/dev/null").c_str()), 0) << "a lookup of a package nobody lists";
  fs::remove_all(root);
}

// ---- what the discs hold ----------------------------------------------------------------

namespace {

TEST(FenTool, PackageListsNameTheStatesThatPushEachPackage) {
  std::vector<std::string> errors;
  const auto entries =
      fen::ParsePackageList("a art/fe/a.fen frontend,match,frontend\nb art/fe/b.fen\nc art/fe/c.fen menu\n",
                            "list.txt", &errors);
  // The line with the unknown state gives an error and no entry, so two of the three lines remain.
  ASSERT_EQ(entries.size(), 2u);
  // The repeated "frontend" is dropped and the order of first mention is kept.
  EXPECT_EQ(entries[0].states, (std::vector<std::string>{"frontend", "match"}));
  // Leaving the states out is no fault while the list is read. It becomes one when the package is
  // built with checks, as the end of the next test shows.
  EXPECT_TRUE(entries[1].states.empty());
  EXPECT_TRUE(toolstest::Mentions(errors, "list.txt:3: unknown state \"menu\"")) << toolstest::Joined(errors);
}

TEST(FenTool, PackagesAreCheckedAgainstWhatTheDiscsHold) {
  // Names are stored in lower case, and strings as hashes of the name without its prefix, so the
  // entry for "hello" answers LOC_HELLO. The two string sets are kept apart on purpose: "hello" is
  // only in the first and "gone" only in the second, so the errors tell which set a state was
  // checked against.
  fen::DiscHoldings holdings;
  holdings.texturesByState["frontend"] = {"fe/a", "fe/b"};
  holdings.texturesByState["match"] = {"fe/a"};
  holdings.fonts = {"body"};
  holdings.strings = {tools::LowerNameHash("hello")};
  holdings.gameStrings = {tools::LowerNameHash("gone")};
  const std::string text =
      "library\n  image a texture=fe/a\n  image b texture=fe/B\n  text t font=Body\n  text u font=other\n"
      "slide main duration=1\n  image a lib=a\n  text t lib=t loc=LOC_HELLO\n  text v lib=t loc=gone\n";
  // The checks hold a pointer to the holdings, which must stay alive while the package is built.
  // The states are passed by value because each call below uses another list.
  auto build = [&](std::vector<std::string> states, std::vector<std::string>* errors) {
    std::vector<std::uint8_t> bytes;
    const fen::PackageChecks checks{std::move(states), &holdings};
    return fen::BuildPackage(text, "p.txt", "p", "art/fe/p.fen", {}, &bytes, errors, &checks);
  };
  std::vector<std::string> errors;
  EXPECT_FALSE(build({"frontend"}, &errors));
  // No instance uses this font or image b. Library objects are checked all the same.
  EXPECT_TRUE(toolstest::Mentions(errors, "p.txt:5: the font \"other\" is not one the game loads")) << toolstest::Joined(errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "p.txt:9: the text v names a string id the English strings lack"))
      << toolstest::Joined(errors);
  // The exact count matters: it shows that fe/B was folded to lower case and found, and that the
  // front end's strings did answer LOC_HELLO.
  EXPECT_EQ(errors.size(), 2u) << "fe/B is fe/b, and the front end opens both textures: " << toolstest::Joined(errors);

  errors.clear();
  // A package must be complete in each state that pushes it. match opens fe/a but not fe/b, so a
  // texture the front end has is still refused. "hello" likewise fails against the match strings
  // although it passed before.
  EXPECT_FALSE(build({"frontend", "match"}, &errors));
  EXPECT_TRUE(toolstest::Mentions(errors, "p.txt:3: the texture \"fe/b\" is in no bundle the state match opens"))
      << toolstest::Joined(errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "p.txt:8: the text t names a string id the English match strings lack"))
      << toolstest::Joined(errors);
  errors.clear();
  // The holdings have no textures for this state. A state without an entry counts as opening
  // nothing, so even fe/a is refused.
  EXPECT_FALSE(build({"boot"}, &errors));
  EXPECT_TRUE(toolstest::Mentions(errors, "p.txt:2: the texture \"fe/a\" is in no bundle the state boot opens"))
      << toolstest::Joined(errors);
  errors.clear();
  // With checks asked for, an empty list of states is an error in itself. Otherwise such a package
  // would pass its texture checks without being compared with anything.
  EXPECT_FALSE(build({}, &errors));
  EXPECT_TRUE(toolstest::Mentions(errors, "names no state that pushes it")) << toolstest::Joined(errors);
}

TEST(FenTool, SoundEventsAreReadAsTheGameReadsTheTable) {
  // A tab ends a row just as a line break does, so the second line of text holds two rows. The
  // last row has no line break after it and still counts.
  const std::set<std::string> events = fen::ParseSoundEvents(
      "# sfx_comment = x\nsfx_accept = a\nsfx_tight=b\tsfx_back = c\r\n\t# sfx_tabbed = x\n=sfx_lead\nsfx_trail =\n"
      "SFX_Caps = d\nno equals here\n  sfx_spaced = e\nsfx_last = f");
  // The character before "=" is dropped whatever it is, so "sfx_tight=b" gives "sfx_tigh" while
  // "sfx_accept = a" gives the full name. Leading blanks and capitals are kept. Rows that are
  // comments, have no name, no value or no "=" give nothing. A tidier parser would accept rows the
  // game does not find, so these results must stay as they are.
  EXPECT_EQ(events, (std::set<std::string>{"sfx_accept", "sfx_tigh", "sfx_back", "SFX_Caps", "  sfx_spaced",
                                           "sfx_last"}));
}

TEST(FenTool, EverySoundCueMustFindALowerCaseRow) {
  // The second row is in capitals. A cue is looked up in lower case, so the row exists and yet
  // never answers sfx_loud.
  const std::set<std::string> events = {"sfx_pulse", "SFX_Loud"};
  const std::string text =
      "slide main duration=1\n  layer sfx_pulse visible=0\n  layer SFX_Other visible=0\n"
      "  layer sfx_loud visible=0\n  layer sfx_missing visible=0\n  layer notacue visible=0\n";
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  // The null pointer leaves out the checks of textures, fonts and strings, so the errors below
  // come from the sound events alone.
  const fen::PackageChecks checks{{"frontend"}, nullptr, &events};
  EXPECT_FALSE(fen::BuildPackage(text, "p.txt", "p", "art/fe/p.fen", {}, &bytes, &errors, &checks));
  EXPECT_TRUE(toolstest::Mentions(errors, "p.txt:4: the sound cue sfx_loud has no lower-case row"))
      << toolstest::Joined(errors);
  EXPECT_TRUE(toolstest::Mentions(errors, "p.txt:5: the sound cue sfx_missing has no lower-case row"))
      << toolstest::Joined(errors);
  // Packages keep their names in lower case, so a cue written in capitals is
  // still a cue.
  EXPECT_TRUE(toolstest::Mentions(errors, "p.txt:3: the sound cue sfx_other has no lower-case row"))
      << toolstest::Joined(errors);
  // "notacue" does not begin with "sfx_", so it is no cue and needs no row. That leaves the three
  // errors above out of five layers.
  EXPECT_EQ(errors.size(), 3u) << "sfx_pulse finds its row: " << toolstest::Joined(errors);
  errors.clear();
  // With a null event table the same text builds, including the cues that were refused a moment
  // ago. An empty set would be something else: a table in which no cue finds a row.
  const fen::PackageChecks none{{"frontend"}, nullptr, nullptr};
  EXPECT_TRUE(fen::BuildPackage(text, "p.txt", "p", "art/fe/p.fen", {}, &bytes, &errors, &none))
      << "without a table nothing is checked: " << toolstest::Joined(errors);
}

TEST(FenTool, TheContentsSoundTableAnswersEveryPackagesCues) {
  std::string table;
  // Reads the table from the content folder itself, so an edit to that file can make this test
  // fail.
  ASSERT_TRUE(tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/audio/FEAnimAudio.txt", &table));
  const std::set<std::string> events = fen::ParseSoundEvents(table);
  for (const std::string& name : events) {
    std::string lower = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(name, lower) << "a key the game never finds";
  }
  EXPECT_EQ(events.count("sfx_menu_pulse"), 1u) << "the test menu's cue";
}

TEST(FenTool, TheDefaultDiscsListsAnswerEveryPackage) {
  const std::string content = MD_CONTENT_DIR;
  fen::DiscHoldings holdings;
  std::vector<std::string> errors;
  // Reads the content's own lists with the same function's checks, so a malformed line in any of
  // them shows up here.
  ASSERT_TRUE(fen::ReadDiscHoldings(content + "/fe/textures.txt", content + "/fe/fonts.txt", content + "/fe/strings",
                                    &holdings, &errors))
      << toolstest::Joined(errors);
  // The count and the font names below are fixed to the content as it stands. Whoever adds a font,
  // or textures for a further state, has to change them along with the lists.
  EXPECT_EQ(holdings.texturesByState.size(), 3u);
  EXPECT_EQ(holdings.fonts, (std::set<std::string>{"fot-rodinprob18", "cepoitalic24", "arial16"}));
  EXPECT_FALSE(holdings.strings.empty());
  EXPECT_FALSE(holdings.gameStrings.empty());
}

TEST(FenTool, TheDiscListsGoTogetherOnTheCommandLine) {
  const fs::path root = toolstest::FreshTempDir("md_fen_holdings_test");
  ASSERT_FALSE(root.empty());
  fs::create_directories(root / "packages");
  fs::create_directories(root / "strings");
  auto write = [&](const fs::path& path, const std::string& text) { std::ofstream(root / path) << text; };
  write("packages.txt", "one art/fe/one.fen frontend\n");
  write("packages/one.txt", "library\n  image a texture=fe/a\nslide main duration=1\n  image a lib=a\n");
  write("lookups.txt", "");
  // The bundle line gives the bundle's name, its file and the states that open it. The line after
  // it puts the texture fe/a into that bundle, which is what the package asks for.
  write("textures.txt", "bundle M art/fe/m.res frontend\nM fe/a IA8 8x8 solid 1,1,1,1\n");
  write("fonts.txt", "font art/fe/fonts/a.res fe/fonts/a A DejaVuSans.ttf 18 greyscale\n");
  write("strings/English.txt", "LOC_A a\n");
  write("strings/English_game.txt", "LOC_A a\n");
  // The command without the three disc lists, so that each run below can add all of them or only
  // one.
  const std::string base = std::string(MD_FEN_PROGRAM) + " --list " + (root / "packages.txt").string() +
                           " --sources " + (root / "packages").string() + " --lookups " +
                           (root / "lookups.txt").string() + " --out " + (root / "out").string();
  const std::string lists = " --textures " + (root / "textures.txt").string() + " --fonts " +
                            (root / "fonts.txt").string() + " --strings " + (root / "strings").string();
  EXPECT_EQ(std::system((base + lists + " 2>/dev/null").c_str()), 0);
  EXPECT_TRUE(fs::exists(root / "out/art/fe/one.fen"));
  // One of the three lists alone is refused. The output of the run before is still in place, so
  // only the exit status can be checked here.
  EXPECT_NE(std::system((base + " --textures " + (root / "textures.txt").string() + " 2>/dev/null").c_str()), 0);
  fs::remove_all(root / "out");
  // Puts fe/b in the place of fe/a. The lists remain well formed, so the failure must come from
  // comparing the package with them.
  write("textures.txt", "bundle M art/fe/m.res frontend\nM fe/b IA8 8x8 solid 1,1,1,1\n");
  EXPECT_NE(std::system((base + lists + " 2>/dev/null").c_str()), 0) << "fe/a is in no bundle";
  // The first run's output was removed above, so the whole folder must still be missing, and not
  // just the package file.
  EXPECT_FALSE(fs::exists(root / "out"));
  fs::remove_all(root);
}

}  // namespace

// ---- parts ------------------------------------------------------------------------------

namespace {

// Parts held in memory, as the parts folder would hold them.
fen::PartReader Parts(std::map<std::string, std::string> parts) {
  // The map is moved into the function, so the reader owns its parts and can be kept after this
  // call returns. For an unknown name it returns false and leaves the text alone, which the build
  // reports as a part it cannot read.
  return [parts = std::move(parts)](const std::string& name, std::string* text) {
    const auto it = parts.find(name);
    if (it == parts.end()) return false;
    *text = it->second;
    return true;
  };
}

// The same as Build but with a reader for include lines. No checks are passed, so textures and
// fonts may have invented names.
bool BuildWithParts(const std::string& text, const fen::PartReader& parts, std::vector<std::string>* errors,
                    std::vector<std::uint8_t>* out = nullptr, const std::vector<fen::Lookup>& lookups = {}) {
  std::vector<std::uint8_t> bytes;
  return fen::BuildPackage(text, "p.txt", "p", "art/fe/p.fen", lookups, out != nullptr ? out : &bytes, errors,
                           nullptr, parts);
}

}  // namespace

TEST(FenTool, IncludesTakeEachPartInOnceAtTheirIndent) {
  // Two parts share the arrows; the package names both and the arrows once
  // more: the arrows' library objects stand once.
  const auto parts = Parts({
      {"arrows.fen", "image arrow texture=fe/test/bar\n"},
      {"row.fen", "include arrows.fen\ncomponent row\n  slide on duration=1\n    image left lib=arrow\n"},
      {"ticker.fen", "include \"arrows.fen\"\ncomponent ticker\n  slide on duration=1\n    image a lib=arrow\n"},
  });
  // arrows.fen is reached three times: through row.fen, through ticker.fen and directly. Only the
  // first takes it in. A second copy would define "arrow" twice, while ticker.fen can still use it
  // because row.fen has brought it in by then.
  const std::string package =
      "library\n  include row.fen\n  include ticker.fen\n  include arrows.fen\n"
      "slide main duration=1\n  component row lib=row\n  component ticker lib=ticker\n";
  std::vector<std::string> errors;
  std::vector<std::uint8_t> included;
  ASSERT_TRUE(BuildWithParts(package, parts, &errors, &included,
                             {{"l.txt", 1, "H", "art/fe/p.fen", "image", {"@row", "on", "left"}}}))
      << toolstest::Joined(errors);
  // The same package written out in full gives the same file.
  const std::string whole =
      "library\n  image arrow texture=fe/test/bar\n  component row\n    slide on duration=1\n      image left lib=arrow\n"
      "  component ticker\n    slide on duration=1\n      image a lib=arrow\n"
      "slide main duration=1\n  component row lib=row\n  component ticker lib=ticker\n";
  std::vector<std::uint8_t> written;
  ASSERT_TRUE(Build(whole, &errors, {}, &written)) << toolstest::Joined(errors);
  // Comparing whole files covers more than the names: the repeated includes must add nothing, and
  // the objects must stand in the order of their first inclusion.
  EXPECT_EQ(included, written);
}

TEST(FenTool, RefusesFaultyIncludesWithTheirFileAndLine) {
  // loop.fen and loop2.fen include each other, so the circle closes at the second one's include
  // line, and that is where the error is reported.
  const auto parts = Parts({
      {"bad.fen", "image a texture=fe/test/bar\nimage b\n"},
      {"loop.fen", "include loop2.fen\n"},
      {"loop2.fen", "include loop.fen\n"},
      {"ok.fen", "image a texture=fe/test/bar\n"},
  });
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"a fault inside a part", "library\n  include bad.fen\n", "bad.fen:2: image \"b\" needs texture="},
      {"a fault after a part", "library\n  include ok.fen\n  sound x\n", "p.txt:3: unknown library object \"sound\""},
      {"a missing part", "library\n  include gone.fen\n", "p.txt:2: cannot read the part \"gone.fen\""},
      {"a part including itself", "library\n  include loop.fen\n", "loop2.fen:1: the part \"loop.fen\" includes itself"},
      {"a part outside the folder", "include ../packages.txt\n", "p.txt:1: the part \"../packages.txt\" is no name"},
      {"a rooted part", "include /etc/passwd\n", "is no name in the parts folder"},
      {"two names", "include ok.fen bad.fen\n", "p.txt:1: an include line is: include PART"},
      {"lines under an include", "library\n  include ok.fen\n    image c texture=x\n", "p.txt:3: an include holds nothing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(BuildWithParts(c.text, parts, &errors)) << c.what;
    EXPECT_TRUE(toolstest::Mentions(errors, c.error)) << c.what << ": " << toolstest::Joined(errors);
  }
  std::vector<std::string> errors;
  // Build passes no reader, so an include fails here even though ok.fen is among the parts above.
  EXPECT_FALSE(Build("library\n  include ok.fen\n", &errors)) << "no parts folder";
  EXPECT_TRUE(toolstest::Mentions(errors, "cannot read the part \"ok.fen\"")) << toolstest::Joined(errors);
}
