// SimpleParser: line and token scanning over the caller's buffer.
#include "engine/global/src/parser/simpleparser.h"

#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

SimpleParser::SimpleParser()
    : m_TokenBuffer{},
      m_CurrPos(nullptr),
      m_EndOfLine(nullptr),
      m_AmountLeft(0),
      m_CurrentBuffer(0),
      m_bSpacesAreWhitespace(false),
      m_bEndOfLineTaken(true) {}

bool SimpleParser::IsWhitespace(char c) const {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
      return true;
    case ' ':
      return m_bSpacesAreWhitespace;
    default:
      return false;
  }
}

// ---- lines ---------------------------------------------------------------------------

bool SimpleParser::StartParsing(const char* buffer, int size, bool spacesAreWhitespace) {
  m_bSpacesAreWhitespace = spacesAreWhitespace;
  m_EndOfLine = buffer;
  m_AmountLeft = size;
  m_CurrPos = nullptr;
  m_bEndOfLineTaken = true;
  if (buffer == nullptr && size > 0) {
    OSReport("SimpleParser: refused a null buffer of %d bytes\n", size);
    m_AmountLeft = 0;
    return false;
  }
  return FindLine();
}

bool SimpleParser::AdvanceLine() {
  if (m_EndOfLine == nullptr) return false;
  return FindLine();
}

bool SimpleParser::FindLine() {
  // With no line found the scan position rests on the seeking position with
  // nothing left to take, so later token requests give null.
  auto noLine = [this]() {
    m_CurrPos = m_EndOfLine;
    m_bEndOfLineTaken = true;
    return false;
  };
  if (m_AmountLeft <= 1) return noLine();
  for (;;) {
    const char c = *m_EndOfLine;
    if (IsWhitespace(c)) {
      if (SeekingAtLastByte()) return noLine();
      ++m_EndOfLine;
      --m_AmountLeft;
      continue;
    }
    if (c == '#') {
      while (*m_EndOfLine != '\n') {
        if (SeekingAtLastByte()) return noLine();
        ++m_EndOfLine;
        --m_AmountLeft;
      }
      continue;
    }
    m_CurrPos = m_EndOfLine;
    m_bEndOfLineTaken = false;
    while (*m_EndOfLine != '\n' && !SeekingAtLastByte()) {
      ++m_EndOfLine;
      --m_AmountLeft;
    }
    return true;
  }
}

// ---- tokens --------------------------------------------------------------------------

const char* SimpleParser::NextTokenOnLine(bool lowerCase) {
  if (m_CurrPos == nullptr) return nullptr;
  // A line's last character is only ever a token character when the line runs
  // to the buffer's last byte; it may then be the line's only character, which
  // must not be lost, so "at the end of the line" means "and already taken".
  if (m_CurrPos == m_EndOfLine && (m_bEndOfLineTaken || IsWhitespace(*m_EndOfLine))) return nullptr;
  while (IsWhitespace(*m_CurrPos)) {
    if (m_CurrPos == m_EndOfLine) return nullptr;
    ++m_CurrPos;
  }

  char* token = m_TokenBuffer[m_CurrentBuffer];
  int length = 0;
  int fullLength = 0;
  for (;;) {
    const char c = lowerCase ? tzToLower(*m_CurrPos) : *m_CurrPos;
    // A token longer than its buffer is cut: the first characters are kept and
    // the rest of the token is skipped, so it never turns into tokens of its own.
    if (length < SIMPLE_PARSER_MAX_TOKEN_LENGTH) token[length++] = c;
    ++fullLength;
    if (m_CurrPos == m_EndOfLine) {
      m_bEndOfLineTaken = true;
      break;
    }
    ++m_CurrPos;
    if (IsWhitespace(*m_CurrPos)) break;
  }
  token[length] = '\0';
  if (fullLength > length) {
    OSReport("SimpleParser: token of %d characters cut to its first %d (\"%.16s...\")\n", fullLength,
             length, token);
  }
  m_CurrentBuffer = (m_CurrentBuffer + 1) % SIMPLE_PARSER_NUM_TOKEN_BUFFERS;
  return token;
}

const char* SimpleParser::NextToken(bool lowerCase) {
  const char* token = NextTokenOnLine(lowerCase);
  if (token != nullptr) return token;
  if (!AdvanceLine()) return nullptr;
  return NextTokenOnLine(lowerCase);
}
