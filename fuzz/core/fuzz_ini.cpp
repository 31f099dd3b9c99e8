// Fuzz target: the ini parser over arbitrary bytes, checking what every
// callback promises, and the loader storing the same text into a store until
// its slots or its pool run out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/debug/tweak.h"

namespace {

typedef BasicString<char> String;

bool HasAtEnds(const String& s, const char* set) {
  const s32 length = s.length();
  if (length == 0) return false;
  return std::strchr(set, s.c_str()[0]) != nullptr || std::strchr(set, s.c_str()[length - 1]) != nullptr;
}

bool Contains(const String& s, char c) { return std::memchr(s.c_str(), c, static_cast<std::size_t>(s.length())) != nullptr; }

// Aborts when a callback breaks the syntax's promises.
class CheckingParser : public Config::Parser {
public:
  void Comment(String line) override {
    if (line.length() == 0 || line.c_str()[0] != '#' || HasAtEnds(line, " \t\n")) std::abort();
    if (Contains(line, '\n') || Contains(line, '\r')) std::abort();
  }
  void Section(String name) override {
    if (Contains(name, '\n') || Contains(name, '\r')) std::abort();
  }
  void TagValuePair(String tag, String value) override {
    if (HasAtEnds(tag, " \t\"\r") || HasAtEnds(value, " \t\"\r")) std::abort();
    if (Contains(tag, '=') || Contains(value, '=') || Contains(value, '#')) std::abort();
    if (Contains(tag, '\n') || Contains(value, '\n')) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size terminated copy in C-library memory, so reading past it is caught.
  char* text = static_cast<char*>(std::malloc(size + 1));
  if (text == nullptr) return 0;
  std::memcpy(text, data, size);
  text[size] = '\0';

  CheckingParser checker;
  Config::Parse(text, checker);

#if !TZ_RELEASE
  TweakerReset();
#endif
  Config* store = new Config();
  SetTagValuePair loader(*store);
  Config::Parse(text, loader);
  // A store filled by the text, even a full one, answers a new key with its default.
  const bool had = store->Exists("fuzz/probe");
  if (store->Get("fuzz/probe", 7) != 7 && !had) std::abort();
  delete store;

  std::free(text);
  return 0;
}
