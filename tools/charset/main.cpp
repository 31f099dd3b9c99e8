// md_charset: writes the match's character sets (charset.h).
//
//   md_charset --characters DIR --program FILE --natives FILE --out DIR
//
// DIR holds classes.txt, aliases.txt, fieldclips.txt, keeperclips.txt and
// the bone-volume lists fieldvolumes.txt and keepervolumes.txt; FILE the
// trigger files' program and the animation-tag native table.  Every file
// goes under --out at its normalised path, and the disc manifest's lines
// for them into --out/characters.manifest, written last.
#include "tools/charset/charset.h"

int main(int argc, char** argv) { return tools::charset::CharsetMain(argc, argv); }
