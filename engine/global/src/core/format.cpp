// The placeholder walk of Format, compiled once for each string type.
#include "engine/global/src/core/format.h"

template <typename S>
void FormatImpl<S>::Replace(const S& text) {
  const s32 index = mCurrentPos;
  const auto* insertion = text.c_str();
  const s32 insertionLength = text.length();

  s32 i = 0;
  while (i < mString.length()) {
    const bool isPlaceholder = mString[i] == '{' && i + 2 < mString.length() &&
                               mString[i + 1] - '0' == index && mString[i + 2] == '}';
    if (!isPlaceholder) {
      ++i;
      continue;
    }
    mString.erase(mString.begin() + i, mString.begin() + i + 3);
    mString.insert(mString.begin() + i, insertion, insertion + insertionLength);
    // The argument's own text is not searched for its own placeholder.
    i += insertionLength;
  }
  ++mCurrentPos;
}

template class FormatImpl<BasicString<char>>;
template class FormatImpl<BasicString<unsigned short>>;
