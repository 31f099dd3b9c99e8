// Format: builds a string from a pattern whose numbered placeholders "{0}" to
// "{9}" stand for typed arguments, for 8-bit and 16-bit strings alike.
//
//   Format(BasicString<char>("art/cameras/{0}_shoottoscorecamera.cam"), name)
//
// A placeholder is exactly '{', one digit and '}': no width, precision or
// escape.  Each may occur any number of times, in any order.  Formatting never
// fails: a placeholder without an argument stays in the text, an argument
// without a placeholder is dropped.  Each argument's text is its LexicalCast to
// the pattern's string type, so the kinds that can be formatted are the ones
// LexicalCast knows (int, u32, unsigned long, char, float, bool, texts and
// strings of the pattern's character width).
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/lexicalcast.h"
#include "engine/global/src/core/types.h"

// The arguments one Format call takes at most.
constexpr u32 TZ_FORMAT_MAX_ARGUMENTS = 8;

// One formatting run over a string type S (BasicString of 8-bit or 16-bit
// characters).  Format drives it; arguments can also be chained by hand:
//   BasicString<char> s = FormatImpl<BasicString<char>>(pattern) % 3 % "x";
template <typename S>
class FormatImpl {
public:
  // Starts from a shared copy of pattern: the caller's string is never changed.
  explicit FormatImpl(const S& pattern) : mString(pattern), mCurrentPos(0) {}

  // Replaces every placeholder of the next argument index by arg's text, then
  // moves on to the next index.  Returns this run, so that calls chain.
  template <typename ArgT>
  FormatImpl& operator%(const ArgT& arg) {
    Replace(LexicalCast<S>(arg));
    return *this;
  }

  // The text built so far, shared.
  operator S() const { return mString; }

private:
  // Puts text in place of every placeholder of index mCurrentPos, walking the
  // whole string (earlier arguments' texts included, text itself excepted).
  void Replace(const S& text);

  S mString;
  s32 mCurrentPos;
};

extern template class FormatImpl<BasicString<char>>;
extern template class FormatImpl<BasicString<unsigned short>>;

// The pattern with one to eight arguments put in place of "{0}", "{1}", ...
template <typename S, typename... Args>
  requires IsBasicString<S>::value
S Format(const S& pattern, const Args&... args) {
  static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= TZ_FORMAT_MAX_ARGUMENTS,
                "Format takes one to eight arguments");
  FormatImpl<S> run(pattern);
  (run % ... % args);
  return run;
}

// The same for a pattern written as a text; the result is a new string.
template <typename... Args>
BasicString<char> Format(const char* pattern, const Args&... args) {
  return Format(BasicString<char>(pattern), args...);
}
template <typename... Args>
BasicString<unsigned short> Format(const unsigned short* pattern, const Args&... args) {
  return Format(BasicString<unsigned short>(pattern), args...);
}
