// Shared set-up of the effects tests: buffers handed to the readers the way
// the game hands them (from the heap, given away), and a capture of the
// effects error log.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/effects/effectsreader.h"

namespace fxtest {

// A heap copy of the text, as fxLoadEntireFileHigh would have made it.
inline void* HeapCopy(const std::string& text) {
  void* block = tzMalloc(u32(text.size() > 0 ? text.size() : 1));
  std::memcpy(block, text.data(), text.size());
  return block;
}

// Collects every message of the effects error log while it lives.
class ErrorCapture {
public:
  ErrorCapture() {
    Messages().clear();
    m_Previous = fxSetErrorSink(&Collect);
  }
  ~ErrorCapture() { fxSetErrorSink(m_Previous); }

  const std::vector<std::string>& messages() const { return Messages(); }

  // True when some message contains the text.
  bool Contains(const std::string& text) const {
    for (const std::string& m : Messages())
      if (m.find(text) != std::string::npos) return true;
    return false;
  }

  // Expects some message to contain `text`, or, for null, no message at all.
  void Expect(const char* text) const {
    if (text != nullptr) {
      EXPECT_TRUE(Contains(text)) << All();
    } else {
      EXPECT_TRUE(Messages().empty()) << All();
    }
  }

  std::string All() const {
    std::string all;
    for (const std::string& m : Messages()) all += m;
    return all;
  }

private:
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }
  static void Collect(const char* message) { Messages().push_back(message); }

  fxErrorSink m_Previous;
};

}  // namespace fxtest
