// The transition readers' shared pieces.
#include "engine/global/src/transitions/transitionreader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/parser/simpleparser.h"
#include "sdk/os/os.h"

// Takes values off the parser's current line one token at a time, for readers that refuse a line
// when something is missing. A number or texture that is refused leaves its slot untouched, while
// a missing word empties the name buffer.
int TransitionReadNumbers(SimpleParser& parser, f32* out, int count, const char* what) {
  for (int i = 0; i < count; ++i) {
    const char* token = parser.NextTokenOnLine(true);
    if (token == nullptr) return i;
    const f32 value = static_cast<f32>(std::atof(token));
    // atof gives 0 for a word that is no number, so such a token is stored as 0; "inf" and "nan"
    // stop here.
    if (!std::isfinite(value)) {
      OSReport("transitions: %s: refused the value \"%s\" (not a finite number)\n", what, token);
      return i;
    }
    out[i] = value;
  }
  return count;
}

void TransitionSkipLine(SimpleParser& parser) {
  while (parser.NextTokenOnLine(false) != nullptr) {
  }
}

bool TransitionReadWord(SimpleParser& parser, char* out, int size) {
  const char* token = parser.NextTokenOnLine(true);
  TransitionCopyName(out, size, token != nullptr ? token : "");
  return token != nullptr;
}

bool TransitionReadTexture(SimpleParser& parser, u32* texture) {
  const char* name = parser.NextTokenOnLine(true);
  if (name == nullptr) {
    OSReport("transitions: refused \"texture\" without a texture name\n");
    return false;
  }
  *texture = glHash(name);
  return true;
}

void TransitionCopyName(char* out, int size, const char* text) {
  std::strncpy(out, text, static_cast<size_t>(size - 1));
  // strncpy writes no terminator when text has size - 1 characters or more. size must be at least
  // 1.
  out[size - 1] = '\0';
}
