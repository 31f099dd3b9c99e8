// Tokenizer: splits a string into the runs of characters between separators,
// walked with begin, end and increment.
//
// Runs of separators count as one, separators at either end produce nothing,
// and no token is ever empty.  Every token is a newly allocated string, so this
// is for start-up and tool work, not for per-frame code.
#pragma once

#include <type_traits>
#include <utility>

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/types.h"

// ---- the tokenizer -------------------------------------------------------------------

template <typename S = BasicString<char>>
class Tokenizer {
public:
  typedef std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<const S&>().c_str())>> CharType;
  // A place in the split string: the first character of a token, or the end.
  typedef const CharType* Position;

  class iterator {
  public:
    // Starts at position and finds the token from there.
    iterator(const Tokenizer& tokenizer, Position position)
        : mTokenizer(&tokenizer), mIter(position), mEnd(position) {
      FindToken();
    }

    // Moves past the current token to the next one (or to the end).
    iterator& operator++() {
      mIter = mEnd;
      FindToken();
      return *this;
    }

    // The current token; the empty string at the end.
    const S& operator*() const { return mToken; }
    const S* operator->() const { return &mToken; }

    // Iterators are equal when they stand at the same place.
    bool operator==(const iterator& other) const { return mIter == other.mIter; }
    bool operator!=(const iterator& other) const { return mIter != other.mIter; }

  private:
    // Skips separators from mIter, then takes the run up to the next separator
    // or the end as the token.
    void FindToken() {
      const Position stringEnd = mTokenizer->EndPosition();
      while (mIter != stringEnd && mTokenizer->IsSeparator(*mIter)) ++mIter;
      mEnd = mIter;
      while (mEnd != stringEnd && !mTokenizer->IsSeparator(*mEnd)) ++mEnd;
      mToken = S();
      // The end iterator is made on every turn of a loop; its empty token needs
      // no record of its own.
      if (mEnd != mIter) mToken.insert(mToken.begin(), mIter, mEnd);
    }

    const Tokenizer* mTokenizer;
    Position mIter;   // first character of the current token, or the end
    Position mEnd;    // just after the current token's last character
    S mToken;
  };

  // Shares the caller's string and separator set; every character of
  // separators (not its terminator) separates.
  Tokenizer(const S& string, const S& separators) : mString(string), mSeperators(separators) {}

  // An iterator at the first token; equal to end() when there is none.
  iterator begin() const { return iterator(*this, StartPosition()); }
  // An iterator at the string's terminator (no position for a string without
  // a record).
  iterator end() const { return iterator(*this, EndPosition()); }

private:
  Position StartPosition() const { return mString.GetData() ? mString.c_str() : nullptr; }
  Position EndPosition() const { return mString.GetData() ? mString.c_str() + mString.length() : nullptr; }

  // Compared one by one with each character of the separator set.
  bool IsSeparator(CharType c) const {
    const CharType* set = mSeperators.c_str();
    const s32 count = mSeperators.length();
    for (s32 i = 0; i < count; ++i) {
      if (set[i] == c) return true;
    }
    return false;
  }

  S mString;
  S mSeperators;
};
