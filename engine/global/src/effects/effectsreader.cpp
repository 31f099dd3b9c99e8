// The effects files' token reader and the effects error log.
#include "engine/global/src/effects/effectsreader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "sdk/os/os.h"

// ---- the error log -----------------------------------------------------------------

namespace {
// Null until fxSetErrorSink installs a function.
fxErrorSink s_ErrorSink = nullptr;
}  // namespace

void fxAddError(const char* format, ...) {
  char message[FX_ERROR_MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  // The message goes through "%s" because it can contain file text, and a percent sign in it must
  // not be taken as a format.
  OSReport("%s", message);
  if (s_ErrorSink != nullptr) s_ErrorSink(message);
}

fxErrorSink fxSetErrorSink(fxErrorSink sink) {
  fxErrorSink previous = s_ErrorSink;
  s_ErrorSink = sink;
  return previous;
}

// ---- values ------------------------------------------------------------------------

f32 fxParseFloat(const char* token) { return std::strtof(token, nullptr); }

s32 fxParseInt(const char* token) {
  // Read as 64 bits so that out-of-range input can be seen and clamped: "3000000000" gives
  // 2147483647.
  const long long value = std::strtoll(token, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return s32(value);
}

// ---- the reader --------------------------------------------------------------------

namespace {
// The parser's whitespace with spaces separating tokens.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

bool EffectsFileReader::Start(const char* buffer, int size, const char* source) {
  m_pSource = source != nullptr ? source : "";
  m_pSeek = buffer;
  m_nLeft = size;
  m_nLineFeeds = 0;
  m_nLine = 0;
  m_bHaveLine = m_Parser.StartParsing(buffer, size, /*spacesAreWhitespace=*/true);
  if (m_bHaveLine) FindLine();
  return m_bHaveLine;
}

// The same walk as the parser's, over the same bytes, so both stop on the
// same lines; ours only counts the line feeds it passes.
bool EffectsFileReader::FindLine() {
  // m_nLeft includes the byte under the cursor, so 1 means the last byte, where the walk stops.
  if (m_pSeek == nullptr || m_nLeft <= 1) return false;
  for (;;) {
    const char c = *m_pSeek;
    if (IsSeparator(c)) {
      if (m_nLeft == 1) return false;
      if (c == '\n') ++m_nLineFeeds;
      ++m_pSeek;
      --m_nLeft;
      continue;
    }
    if (c == '#') {
      // Stops on the line feed without consuming it, so the separator branch counts it.
      while (*m_pSeek != '\n') {
        if (m_nLeft == 1) return false;
        ++m_pSeek;
        --m_nLeft;
      }
      continue;
    }
    m_nLine = m_nLineFeeds + 1;
    // Parks the cursor on the line's end; its line feed is counted by the next search.
    while (*m_pSeek != '\n' && m_nLeft != 1) {
      ++m_pSeek;
      --m_nLeft;
    }
    return true;
  }
}

bool EffectsFileReader::AdvanceLine() {
  if (!m_bHaveLine) return false;
  m_bHaveLine = m_Parser.AdvanceLine();
  // Runs only after the parser has moved, one search per line, or reported line numbers would
  // drift.
  if (m_bHaveLine) FindLine();
  return m_bHaveLine;
}

const char* EffectsFileReader::NextTokenOnLine() {
  if (!m_bHaveLine) return nullptr;
  return m_Parser.NextTokenOnLine(/*lowerCase=*/true);
}

const char* EffectsFileReader::NextToken() {
  if (const char* token = NextTokenOnLine()) return token;
  // Once this fails, m_bHaveLine stays false and later calls return null as well.
  if (!AdvanceLine()) return nullptr;
  return NextTokenOnLine();
}

void EffectsFileReader::SkipRestOfLine() {
  while (NextTokenOnLine() != nullptr) {
  }
}
