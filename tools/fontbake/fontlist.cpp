// The font list: parsing and expanding the prefixes.
#include "tools/fontbake/fontlist.h"

#include <algorithm>
#include <set>

#include "tools/common/toolio.h"

namespace tools::fontbake {

namespace {

// Turns the text of a font list into FontSpecs, and those into the bundles to write. ParseFontList
// goes line by line, notes faults under the list's name and line number and carries on, so one run
// can show the faults of many lines; a font line with a fault adds no FontSpec. ExpandFontList
// then makes one FontBundle from a font without the prefix mark, or one per prefix from a font
// with it. It checks nothing itself and relies on the parser for paths that both carry the mark or
// both lack it.
std::string At(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// Takes digits only, so a sign or an empty word fails, and the limit of six digits keeps
// std::stoul from throwing. *out is written on success only, so a refused option leaves the spec's
// default in place.
bool ParseNumber(const std::string& word, std::uint32_t least, std::uint32_t most, std::uint32_t* out) {
  if (word.empty() || word.size() > 6 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const std::uint32_t v = static_cast<std::uint32_t>(std::stoul(word));
  if (v < least || v > most) return false;
  *out = v;
  return true;
}

bool IsLowerCase(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string Lower(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
  return text;
}

// Only the first mark is replaced; the 2 skipped after it is the mark's own length.
std::string Expand(const std::string& pattern, const std::string& prefix) {
  const std::size_t at = pattern.find(FONT_PREFIX_MARK);
  if (at == std::string::npos) return pattern;
  return pattern.substr(0, at) + prefix + pattern.substr(at + 2);
}

}  // namespace

FontList ParseFontList(const std::string& text, const std::string& listName, std::vector<std::string>* errors) {
  FontList list;
  std::set<std::string> names;
  bool havePrefixes = false;
  for (const ListLine& line : SplitListText(text)) {
    const std::vector<std::string>& w = line.words;
    const std::string where = At(listName, line.number);
    if (w[0] == "prefixes") {
      if (havePrefixes || w.size() < 2) {
        errors->push_back(where + "one prefixes line names the prefixes");
        continue;
      }
      // Set only once a line has named a prefix, so a bare prefixes line is reported but does not
      // block a proper one further down.
      havePrefixes = true;
      for (std::size_t i = 1; i < w.size(); ++i) {
        if (!IsLowerCase(w[i])) errors->push_back(where + "the prefix \"" + w[i] + "\" is not lower case");
        list.prefixes.push_back(w[i]);
      }
      continue;
    }
    if (w[0] != "font") {
      errors->push_back(where + "unknown keyword \"" + w[0] + "\" (prefixes or font)");
      continue;
    }
    // The keyword and six fields make seven words; options begin at index 7.
    if (w.size() < 7) {
      errors->push_back(where + "a font line is: font <bundle> <description> <name> <face> <pixels> <type> "
                                "[page=N] [outline=N]");
      continue;
    }
    FontSpec spec;
    spec.line = line.number;
    spec.bundle = w[1];
    spec.description = w[2];
    spec.name = w[3];
    spec.face = w[4];
    spec.type = w[6];
    // Faults are gathered in ok instead of leaving at the first, so one line reports them
    // together.
    bool ok = true;
    if (!ParseNumber(w[5], 4, 200, &spec.pixels)) {
      errors->push_back(where + "pixels \"" + w[5] + "\" is not 4 to 200");
      ok = false;
    }
    if (spec.type != "greyscale" && spec.type != "colour" && spec.type != "split") {
      errors->push_back(where + "type \"" + spec.type + "\" is not greyscale, colour or split");
      ok = false;
    }
    for (std::size_t i = 7; i < w.size(); ++i) {
      if (w[i].rfind("page=", 0) == 0) {
        if (!ParseNumber(w[i].substr(5), 16, 1024, &spec.pageSize)) {
          errors->push_back(where + "\"" + w[i] + "\": pages are 16 to 1024 texels square");
          ok = false;
        }
      } else if (w[i].rfind("outline=", 0) == 0) {
        if (!ParseNumber(w[i].substr(8), 1, 8, &spec.outline)) {
          errors->push_back(where + "\"" + w[i] + "\": outlines are 1 to 8 texels");
          ok = false;
        }
      } else {
        errors->push_back(where + "unknown option \"" + w[i] + "\"");
        ok = false;
      }
    }
    // Has to follow the option loop, which may set outline. Zero can only mean that no valid
    // outline was given, since ParseNumber refuses 0 here: a split font with outline=9 gets the
    // range error and this one.
    if (spec.type == "split" && spec.outline == 0) {
      errors->push_back(where + "a split font needs outline=N");
      ok = false;
    }
    if (!IsLowerCase(spec.bundle) || !IsLowerCase(spec.description)) {
      errors->push_back(where + "the bundle and description paths are written in lower case");
      ok = false;
    }
    const bool bundleMark = spec.bundle.find(FONT_PREFIX_MARK) != std::string::npos;
    const bool descriptionMark = spec.description.find(FONT_PREFIX_MARK) != std::string::npos;
    if (bundleMark != descriptionMark) {
      errors->push_back(where + "\"%s\" stands in both paths or in neither");
      ok = false;
    }
    // The name is taken even when the line has other faults, so a later line with the same name is
    // still reported.
    if (!names.insert(Lower(spec.name)).second) {
      errors->push_back(where + "the font name \"" + spec.name + "\" is given twice");
      ok = false;
    }
    if (ok) list.fonts.push_back(spec);
  }
  // Checked after the last line because the prefixes line may stand below the fonts. Without
  // prefixes ExpandFontList would silently make no bundle for a marked font.
  bool prefixed = false;
  for (const FontSpec& spec : list.fonts) prefixed = prefixed || spec.bundle.find(FONT_PREFIX_MARK) != std::string::npos;
  if (prefixed && list.prefixes.empty()) errors->push_back(listName + ": fonts use \"%s\" but no prefixes line names the prefixes");
  return list;
}

std::vector<FontBundle> ExpandFontList(const FontList& list) {
  std::vector<FontBundle> bundles;
  for (const FontSpec& spec : list.fonts) {
    if (spec.bundle.find(FONT_PREFIX_MARK) == std::string::npos) {
      bundles.push_back(FontBundle{spec, spec.bundle, spec.description});
      continue;
    }
    for (const std::string& prefix : list.prefixes) {
      bundles.push_back(FontBundle{spec, Expand(spec.bundle, prefix), Expand(spec.description, prefix)});
    }
  }
  return bundles;
}

}  // namespace tools::fontbake
