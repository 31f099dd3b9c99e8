// The token reader of the effects files and the effects error log.
//
// Both effects files are read with the simple text parser in its lower-casing
// mode, spaces separating tokens.  The reader adds the one thing the parser
// does not keep, the file line of the current token, so that problems with a
// file can be reported where they are.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/parser/simpleparser.h"

// ---- constants ---------------------------------------------------------------------

// Bytes of one error-log message, the terminator included.
constexpr int FX_ERROR_MESSAGE_SIZE = 256;

// ---- the error log -----------------------------------------------------------------

// Where effects problems go.  Until the emission manager installs its error
// log, messages go to the report channel only.
typedef void (*fxErrorSink)(const char* message);

// Formats a message into FX_ERROR_MESSAGE_SIZE bytes (longer ones are cut) and
// hands it to the installed sink; always also printed on the report channel.
void fxAddError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs the sink that receives every later message; null restores the
// report channel alone.  Returns the sink that was installed before.
fxErrorSink fxSetErrorSink(fxErrorSink sink);

// ---- values ------------------------------------------------------------------------

// A number as the standard conversion reads it (sign, decimal point, exponent;
// it stops at the first character that does not fit; no number at all is 0).
f32 fxParseFloat(const char* token);
// A decimal integer the same way, held to the range of s32.
s32 fxParseInt(const char* token);
// The effects' truncation: toward zero, held to the range of s32, and 0 for
// not a number (tzTruncateToIntOrZero), so that a broken number in a file
// makes an empty count or the first frame, never a far-out index.
inline s32 fxTruncateToInt(f32 value) { return tzTruncateToIntOrZero(value); }

// ---- the reader --------------------------------------------------------------------

class EffectsFileReader {
public:
  // Reads nothing until Start.
  EffectsFileReader() = default;

  // Takes the caller's buffer (read in place; it must stay while tokens are
  // read) and names it `source` in reports.  False when it holds no line.
  bool Start(const char* buffer, int size, const char* source);

  // tokens, all lower case

  // The next token wherever it is, possibly on a later line; null at the end.
  const char* NextToken();
  // The next token of the current line; null when the line has ended.
  const char* NextTokenOnLine();
  // Skips every further token of the current line.
  void SkipRestOfLine();

  // where we are

  // File line (from 1) of the line the last token came from.
  int Line() const { return m_nLine; }
  // The name given to Start.
  const char* Source() const { return m_pSource; }

private:
  // Moves to the next line, keeping the line count in step with the parser.
  bool AdvanceLine();
  // The parser's line search, replayed on our own cursor to count line feeds.
  bool FindLine();

  SimpleParser m_Parser;
  const char* m_pSource = "";
  const char* m_pSeek = nullptr;  // where the next line is sought (the parser's seeking position)
  int m_nLeft = 0;                // bytes from m_pSeek to the buffer's end, inclusive
  int m_nLineFeeds = 0;           // line feeds before m_pSeek
  int m_nLine = 0;                // line of the current line
  bool m_bHaveLine = false;
};
