// Fuzz target: the simple text parser over arbitrary bytes, with both
// whitespace rules and both cases, walking lines and tokens both ways.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/global/src/parser/simpleparser.h"

namespace {

// A token is terminated within its buffer and never longer than the limit.
void CheckToken(const char* token) {
  if (std::strlen(token) > static_cast<std::size_t>(SIMPLE_PARSER_MAX_TOKEN_LENGTH)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool spaces = (data[0] & 1) != 0;
  const bool lower = (data[0] & 2) != 0;
  // An exact-size copy, so reading one byte past the buffer is caught.
  std::vector<char> buffer(data + 1, data + size);
  const char* text = buffer.empty() ? nullptr : buffer.data();
  const int length = static_cast<int>(buffer.size());

  SimpleParser byToken;
  if (byToken.StartParsing(text, length, spaces)) {
    while (const char* token = byToken.NextToken(lower)) CheckToken(token);
  }

  SimpleParser byLine;
  if (byLine.StartParsing(text, length, spaces)) {
    do {
      while (const char* token = byLine.NextTokenOnLine(lower)) CheckToken(token);
    } while (byLine.AdvanceLine());
  }
  return 0;
}
