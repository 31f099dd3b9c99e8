// SimpleParser: reads a line-oriented text buffer token by token, in place.
//
// Whitespace and whole-line comments ('#' as a line's first non-blank
// character) are skipped; each token is handed out as a terminated copy in one
// of five small buffers, optionally lower-cased.  The callers decide what the
// tokens mean: the parser knows only lines and tokens.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants ---------------------------------------------------------------------

// Token buffers used in turn: a token stays valid until this many more are taken.
constexpr int SIMPLE_PARSER_NUM_TOKEN_BUFFERS = 5;
// Bytes per token buffer, the terminator included.
constexpr int SIMPLE_PARSER_TOKEN_BUFFER_SIZE = 256;
// The longest token handed out; longer ones are cut to this.
constexpr int SIMPLE_PARSER_MAX_TOKEN_LENGTH = SIMPLE_PARSER_TOKEN_BUFFER_SIZE - 1;

// ---- the parser ---------------------------------------------------------------------

class SimpleParser {
public:
  // No buffer yet: call StartParsing first.
  SimpleParser();

  // lines

  // Takes the caller's buffer (read, never written; it must stay in place while
  // tokens are read) and finds its first line.  False when there is none,
  // which includes a buffer of one byte or none.
  bool StartParsing(const char* buffer, int size, bool spacesAreWhitespace);
  // Moves to the line after the current one; false at the end of the buffer.
  bool AdvanceLine();

  // tokens

  // The next token of the current line, or null when the line has no more.
  const char* NextTokenOnLine(bool lowerCase);
  // The next token of the current line or, when it is used up, the first token
  // of the next line; null at the end of the buffer.
  const char* NextToken(bool lowerCase);

private:
  bool IsWhitespace(char c) const;
  // From the line-seeking position, skips blank and comment lines and takes the
  // next line; false at the end of the buffer.
  bool FindLine();
  // The seeking position is the buffer's last byte.
  bool SeekingAtLastByte() const { return m_AmountLeft == 1; }

  char m_TokenBuffer[SIMPLE_PARSER_NUM_TOKEN_BUFFERS][SIMPLE_PARSER_TOKEN_BUFFER_SIZE];
  const char* m_CurrPos;        // scan position in the current line
  const char* m_EndOfLine;      // the current line's last character; between lines, where the next is sought
  int m_AmountLeft;             // bytes from the seeking position to the buffer's end, inclusive
  int m_CurrentBuffer;          // token buffer the next token fills
  bool m_bSpacesAreWhitespace;  // whether the space character separates tokens
  bool m_bEndOfLineTaken;       // the character at m_EndOfLine has gone into a token
};
