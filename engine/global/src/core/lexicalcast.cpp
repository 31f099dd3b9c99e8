// The lexical cast's text side: reading decimal numbers and formatting values
// into new strings.
#include "engine/global/src/core/lexicalcast.h"

#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"

#include <cstdarg>
#include <cstdlib>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The white space the standard conversion skips in the "C" locale.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

BasicString<char> Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
BasicString<char> Formatted(const char* format, ...) {
  char buffer[TZ_LEXICAL_CAST_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  tzVSNPrintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return BasicString<char>(buffer);
}

// Texts handed out as plain pointers live here, the oldest reused first.
char s_RingTexts[TZ_LEXICAL_CAST_TEXT_RING][TZ_LEXICAL_CAST_BUFFER_SIZE];
u32 s_RingNext = 0;

char* NextRingBuffer() {
  char* buffer = s_RingTexts[s_RingNext];
  s_RingNext = (s_RingNext + 1) % TZ_LEXICAL_CAST_TEXT_RING;
  return buffer;
}

}  // namespace

namespace Detail {

// The host's strtod also reads "inf", "nan" and hexadecimal numbers, so a word
// such as "information" would come out as infinity and "0x10" as 16.  Only the
// decimal form is a number here; strtod does the reading (and the rounding)
// once the text is known to start with one.
double LexicalDecimal(const char* text) {
  const char* start = text;
  while (IsSpace(*start)) ++start;
  const char* digits = start;
  if (*digits == '+' || *digits == '-') ++digits;
  const bool isNumber = IsDigit(digits[0]) || (digits[0] == '.' && IsDigit(digits[1]));
  if (!isNumber) return 0.0;
  // "0x..." reads as the decimal number 0, followed by other text.
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return *start == '-' ? -0.0 : 0.0;
  return std::strtod(start, nullptr);
}

bool LexicalIsTrue(const char* text) {
  return tzStrCmp(text, "true") == 0;
}

const char* LexicalRingText(int value) {
  char* buffer = NextRingBuffer();
  tzSNPrintf(buffer, TZ_LEXICAL_CAST_BUFFER_SIZE, "%i", value);
  return buffer;
}

const char* LexicalRingText(float value) {
  char* buffer = NextRingBuffer();
  tzSNPrintf(buffer, TZ_LEXICAL_CAST_BUFFER_SIZE, "%f", static_cast<double>(value));
  return buffer;
}

BasicString<char> LexicalCastImpl<BasicString<char>, bool>::Do(const bool& value) {
  return BasicString<char>(value ? "true" : "false");
}

BasicString<char> LexicalCastImpl<BasicString<char>, int>::Do(const int& value) {
  return Formatted("%i", value);
}

BasicString<char> LexicalCastImpl<BasicString<char>, float>::Do(const float& value) {
  return Formatted("%f", static_cast<double>(value));
}

BasicString<char> LexicalCastImpl<BasicString<char>, char>::Do(const char& value) {
  return Formatted("%c", value);
}

BasicString<char> LexicalCastImpl<BasicString<char>, unsigned int>::Do(const unsigned int& value) {
  return Formatted("%u", value);
}

// The console's unsigned long was 32 bits; this host's is 64, hence "%lu".
BasicString<char> LexicalCastImpl<BasicString<char>, unsigned long>::Do(const unsigned long& value) {
  return Formatted("%lu", value);
}

}  // namespace Detail
