// md_fen: builds the front end's packages ".fen" from indented text.
//
// ---- the package list (content/fe/packages.txt) ----------------------------------
//
//   <name> <path> [<states>]
//
// One package a line: it is built from content/fe/packages/<name>.txt and
// stored at <path> on both discs ("art/fe/test/menu.fen").  <states> names
// the game states that push it, comma-separated: frontend, match, boot (the
// release program's boot screens).  '#' starts a comment.
//
// ---- what the discs hold ---------------------------------------------------------
//
// Given the texture list (content/fe/textures.txt), the font list
// (content/fe/fonts.txt) and the string sources (content/fe/strings/), the
// tool also refuses a package that names a texture missing from the bundles
// of a state that pushes it, a font the font list does not load, or a string
// id the English strings lack (for a package the match pushes, those of the
// match's table too); each package must then name its states.
//
// ---- a package (content/fe/packages/<name>.txt) ----------------------------------
//
// An indented tree, one object a line: an object's children are the lines
// below it indented further (spaces only).  A line is a keyword, a name and
// name=value attributes; a name or value holding blanks is quoted ("MENU
// ITEM1"); '#' outside quotes starts a comment.  Names are stored in lower
// case and hashed from that text, so every lookup by name hash finds them.
//
//   presentation NAME [active=SLIDE] [id=N]     optional, first line
//   library
//     image NAME texture=TEXTURE [attributes]
//     text NAME font=FONT [box=W,H] [effect=R,G,B,A] [attributes]
//     component NAME [active=SLIDE] [attributes]
//       slide ...                               the component's slides
//   slide NAME duration=D [start=S] [mode=stop|loop]
//     INSTANCE                                  instances, nested
//     key PATH PROPERTY KEY...                  the slide's tracks
//
// Library attributes give the base values every instance starts from:
// pos=X,Y,Z, rot=X,Y,Z (degrees), scale=X,Y,Z (default 1,1,1), pivot=X,Y,Z,
// colour=R,G,B,A (default 255,255,255,255), visible=0|1.  The presentation is
// named after the package unless named here; its active slide and each
// component's is the first slide unless `active=` names another; `id=` is the
// package's identifier (default: the name hash).
//
// Instances, each standing on its slide or inside the instance above it:
//
//   image NAME lib=IMAGE        draws a library image
//   text NAME lib=TEXT          draws a library text
//   component NAME lib=COMP     plays the component's active slide
//   layer NAME | group NAME     hold children and draw nothing themselves
//
// with start=S and duration=D (default: from 0 to the slide's end, start +
// duration), pos=, rot=, scale=, colour= (each overrides the library's value),
// visible=0|1, priority=N; texts also loc=ID (a string id, "LOC_" optional,
// or 0x and eight hex digits for an id known only by its hash), align=left|
// center|right, valign=top|center|bottom, wrap=off, box=W,H and effect=
// R,G,B,A (default the library text's).  An instance whose name starts with
// "sfx" is a sound cue: it is never drawn, and its opacity track plays the
// front-end sound of its name.
//
// A track drives the instance at PATH (names from the slide down, joined by
// "/": menu/highlight) through its keys, given as TIME:VALUE with strictly
// increasing times; opacity takes 0 to 255, position, rotation (degrees) and
// scale take X,Y,Z.  Each segment runs linearly to the next key; the word
// `hold` after a key makes it a hold key: a vector track stops there, and
// past a last key that holds a track rests at its value (past any other
// last key it runs on along its last segment).
//
// The tool derives the resource list (every texture and font the library
// names, once each, in order of first use), writes the relocation table and
// the name hashes, and refuses: unknown keywords, attributes and library
// objects, instances of the wrong kind of library object, names longer than
// 31 characters or given twice in one list, non-increasing key times, tracks
// of paths that name no instance, a component inside itself, instances
// nested more than 16 levels deep (through components too), and any lookup
// of content/fe/lookups.txt that the package does not answer.
//
// ---- parts (content/fe/parts/) ------------------------------------------------------
//
//   include PART
//
// takes the lines of the part PART (a file of the parts folder, --parts:
// "buttons.fen", "options_rows.fen") in where the line stands, each indented
// by the include's own indent, so that a part written from the left margin
// fits under "library" as well as at the top.  Parts may include parts (not
// themselves, at most 16 deep); a part the package has already taken in is
// not taken again, so parts that share one (every option row needs the
// arrows) may each name it.  Faults inside a part name the part's file and
// line.  An include holds nothing indented under it.
//
// ---- the lookups (content/fe/lookups.txt) -----------------------------------------
//
//   <handler> <package path> <type> <path>
//
// What each scene handler looks up in its package, so that a package cannot
// lose what its scene needs.  The type is slide, instance (any kind), image,
// text, component, layer or group; the path is a finder path from the
// presentation (a slide, then up to five instances), or, starting with
// "@COMPONENT/SLIDE", from a slide of a component (then up to six instances).
// The path runs to the end of the line: a name may hold blanks, bare
// (@star rotation/Slide1, a run of blanks counting as one) or in double
// quotes ("KNOCKOUT 8"/Layer, kept exactly).
//
// ---- the file -------------------------------------------------------------------------
//
// Big-endian: a 16-byte header (thumbprint "FEN1", version 1, data length,
// relocation table length), the data image with the package at offset 0, and
// the relocation table listing the data offset of every pointer field (null
// pointers hold 0xFFFFFFFF).  Layouts are those the game's loader reads;
// fields the game fills in at run time are written as zero.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tools::fen {

// ---- constants ----------------------------------------------------------------------

inline constexpr std::uint32_t FEN_THUMBPRINT = 0x46454E31;   // "FEN1"
inline constexpr std::uint32_t FEN_VERSION = 1;
inline constexpr std::uint32_t FEN_HEADER_BYTES = 16;
inline constexpr std::uint32_t FEN_NULL = 0xFFFFFFFFu;
inline constexpr std::size_t FEN_MAX_NAME = 31;
inline constexpr int FEN_MAX_NESTING = 16;
// A finder path names at most this many levels.
inline constexpr std::size_t FEN_MAX_PATH = 6;

// ---- lists ------------------------------------------------------------------------------

// A line of the package list.
struct PackageEntry {
  int line = 0;
  std::string name;   // content/fe/packages/<name>.txt
  std::string path;   // where it is stored on the discs
  std::vector<std::string> states;   // the game states that push it
  // A placeholder written without a source: "scene" (a full-screen panel
  // with a title band and a highlight bar) or "overlay" (a title band on the
  // top edge), its colour "R,G,B" and its title's string id.
  std::string placeholder;
  std::string colour;
  std::string title;
};

// The source text of a placeholder package.
std::string PlaceholderSource(const PackageEntry& entry);

// What the discs hold that packages name, read from the content's lists.
struct DiscHoldings {
  // Each state's texture names: those of every bundle the state opens.
  std::map<std::string, std::set<std::string>> texturesByState;
  // The font names the game loads, lower case.
  std::set<std::string> fonts;
  // The string id hashes of the English front-end and match tables.
  std::set<std::uint32_t> strings;
  std::set<std::uint32_t> gameStrings;
};

// What one package is checked against: the states that push it and what the
// discs hold.
struct PackageChecks {
  std::vector<std::string> states;
  const DiscHoldings* holdings = nullptr;
  // The event names of the front-end sound table, as written; when given,
  // every sound cue ("sfx..." instance) must find its row.
  const std::set<std::string>* soundEvents = nullptr;
};

// Reads a part an include names into text ("buttons.fen"; the command line
// reads them from --parts); false when there is none.
using PartReader = std::function<bool(const std::string& name, std::string* text)>;

// The event names of a front-end sound table ("audio/FEAnimAudio.txt"), read
// as the game reads them: each tab- or line-separated token holding "=" names
// the text before the character ahead of its "="; comment lines ("#") and
// tokens starting or ending with "=" name nothing.
std::set<std::string> ParseSoundEvents(const std::string& text);

// A line of the lookups.
struct Lookup {
  std::string file;   // the list it came from, for messages
  int line = 0;
  std::string handler;
  std::string package;   // a package path
  std::string type;
  std::vector<std::string> path;   // unquoted names, the "@" kept on a component's
};

// Every fault becomes a line of errors ("<listName>:<line>: ...").  States
// must be frontend, match or boot.
std::vector<PackageEntry> ParsePackageList(const std::string& text, const std::string& listName,
                                           std::vector<std::string>* errors);
std::vector<Lookup> ParseLookups(const std::string& text, const std::string& listName,
                                 std::vector<std::string>* errors);

// ---- packages ---------------------------------------------------------------------------

// Reads the texture list, the font list and the string sources' English
// files; faults go to errors.
bool ReadDiscHoldings(const std::string& texturesFile, const std::string& fontsFile, const std::string& stringsDir,
                      DiscHoldings* out, std::vector<std::string>* errors);

// The package's ".fen" bytes from its source text, checked against the
// lookups naming its path and, when given, against what the discs hold.
// Every fault becomes a line of errors ("<sourceName>:<line>: ...", a part's
// own name and line for what stands in a part); on any fault nothing is
// returned.  Its includes read their parts through readPart (none: every
// include is refused).
bool BuildPackage(const std::string& source, const std::string& sourceName, const std::string& packageName,
                  const std::string& packagePath, const std::vector<Lookup>& lookups, std::vector<std::uint8_t>* out,
                  std::vector<std::string>* errors, const PackageChecks* checks = nullptr,
                  const PartReader& readPart = {});

// The command line: md_fen --list FILE --sources DIR --lookups FILE --out DIR
// [--textures FILE --fonts FILE --strings DIR] (the three together)
// [--sounds FILE] [--parts DIR].
int FenMain(int argc, char** argv);

}  // namespace tools::fen
