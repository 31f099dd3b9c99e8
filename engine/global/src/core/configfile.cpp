// Ini files: the one syntax every settings and tuning file shares, the loader
// that stores a file in a Config, tweak comments, and the write-back that
// keeps a file's comments, sections, blank lines and order.
#include "engine/global/src/core/config.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/core/debugfile.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/tokenizer.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/debug/tweak.h"
#include "sdk/os/os.h"

#if !TZ_RELEASE
#include "sdk/hostio/hostio.h"
#endif

typedef BasicString<char> String;

namespace {

// What the parser trims: whole lines, then both sides of a pair.
constexpr const char* kLineSeparators = "\n\r";
constexpr const char* kLineTrim = " \t\n";
constexpr const char* kPairTrim = " \t\"\r";
// Tweak comments are read as words between these.
constexpr const char* kTweakSeparators = "# =\t";
// Files above this size are refused: a string's length is a signed 32-bit count.
constexpr u64 kMaxConfigFileSize = 0x7FFFFFF0u;

// Removes every leading '[' and then every trailing ']'; nothing else.
String SectionName(const String& line) {
  const char* begin = line.c_str();
  const char* end = begin + line.length();
  while (begin != end && *begin == '[') ++begin;
  while (end != begin && end[-1] == ']') --end;
  String name;
  if (begin != end) name.insert(name.begin(), begin, end);
  return name;
}

// The text before the first '#' (all of it when there is none).
String CutAtHash(const String& text) {
  const char* begin = text.c_str();
  const char* end = begin;
  while (*end != '\0' && *end != '#') ++end;
  if (*end == '\0') return text;
  String cut;
  if (begin != end) cut.insert(cut.begin(), begin, end);
  return cut;
}

// The key of a pair: the tag, or "section/tag" inside a section.
String PairKey(const String& section, const String& tag) {
  if (section.length() == 0) return tag;
  return section.Append("/").Append(tag);
}

String FromBuffer(const char* buffer, u64 size) {
  String text;
  if (size > 0) text.insert(text.begin(), buffer, buffer + size);
  return text;
}

#if !TZ_RELEASE
// The whole host file, read with one read; the empty string when it cannot be
// opened, is empty or fails to read.
String ReadHostFile(const char* path) {
  HostIOFile* file = HostIOOpen(path, HOSTIO_READ);
  if (file == nullptr) return String();
  String text;
  if (HostIOSeek(file, 0, HOSTIO_SEEK_END)) {
    const s64 size = HostIOTell(file);
    HostIOSeek(file, 0, HOSTIO_SEEK_SET);
    if (size > 0 && static_cast<u64>(size) > kMaxConfigFileSize) {
      OSReport("Config: refused \"%s\": %lld bytes is too large for a configuration file\n", path,
               static_cast<long long>(size));
    } else if (size > 0) {
      char* buffer = static_cast<char*>(
          TZ_MALLOC(static_cast<u32>(size), CONFIG_FILE_ALIGNMENT, /*fromTop=*/true, path));
      const s64 read = HostIORead(file, buffer, static_cast<std::size_t>(size));
      if (read > 0) text = FromBuffer(buffer, static_cast<u64>(read));
      tzFree(buffer);
    }
  }
  HostIOClose(file);
  return text;
}
#endif

// Turns each blank line into a line of one space, so that the parser, which
// never sees an empty line, reports it and the write-back keeps it.
void MakeBlankLinesVisible(String& text) {
  for (s32 p = 2; p < text.length(); ++p) {
    if (text.c_str()[p - 2] == '\n' && text.c_str()[p - 1] == '\r' && text.c_str()[p] == '\n') {
      const char space = ' ';
      text.insert(text.begin() + (p - 1), &space, &space + 1);
    }
    if (text.c_str()[p - 1] == '\n' && text.c_str()[p] == '\n') {
      const char space = ' ';
      text.insert(text.begin() + p, &space, &space + 1);
    }
  }
}

// The write-back's parser: copies each line to the output, with the store's
// value in place of the file's wherever the store has the key.
class Atf : public Config::Parser {
public:
  // Opens outputPath for writing, or the first "N_outputPath" that opens for
  // N below CONFIG_WRITE_BACK_MAX_NAMES; mFile stays null when none does.
  Atf(Config& config, const char* outputPath) : mConfig(config), mFile(tzOpenFileDebug(outputPath, false, false)) {
    for (s32 counter = 0; mFile == nullptr && counter < CONFIG_WRITE_BACK_MAX_NAMES; ++counter) {
      String name = LexicalCast<String>(counter);
      name.AppendInPlace("_").AppendInPlace(outputPath);
      mFile = tzOpenFileDebug(name.c_str(), false, false);
    }
  }

  void EmptyLine() override { Write("\n"); }
  void Comment(String line) override { Write(line.AppendInPlace("\n").c_str()); }
  void Section(String name) override {
    mCurrentSection = name;
    String line("[");
    Write(line.AppendInPlace(name).AppendInPlace("]\n").c_str());
  }
  void TagValuePair(String tag, String value) override {
    const String key = PairKey(mCurrentSection, tag);
    String text = value;
    if (mConfig.Exists(key.c_str())) text = mConfig.FindTvp(key.c_str())->Get<String>();
    String line = tag;
    Write(line.AppendInPlace(" = ").AppendInPlace(text).AppendInPlace("\n").c_str());
  }

  String mCurrentSection;
  Config& mConfig;
  void* mFile;

private:
  void Write(const char* text) { tzWriteLineDebug(mFile, text, /*flush=*/false); }
};

}  // namespace

// ---- parsing -----------------------------------------------------------------------------

void Config::Parse(const char* text, Parser& parser) {
  if (text == nullptr) return;
  const String all(text);
  const Tokenizer<String> lines(all, String(kLineSeparators));
  const String equals("=");
  for (Tokenizer<String>::iterator it = lines.begin(); it != lines.end(); ++it) {
    const String line = it->Trim(kLineTrim);
    const s32 length = line.length();
    if (length == 0) {
      parser.EmptyLine();
      continue;
    }
    const char* chars = line.c_str();
    if (chars[0] == '#') {
      parser.Comment(line);
      continue;
    }
    if (chars[0] == '[' && chars[length - 1] == ']') {
      parser.Section(SectionName(line));
      continue;
    }
    const Tokenizer<String> pieces(line, equals);
    Tokenizer<String>::iterator piece = pieces.begin();
    if (piece == pieces.end()) continue;
    const String tag = piece->Trim(kPairTrim);
    ++piece;
    if (piece == pieces.end()) continue;
    const String value = CutAtHash(piece->Trim(kPairTrim)).Trim(kPairTrim);
    parser.TagValuePair(tag, value);
  }
}

// ---- loading ------------------------------------------------------------------------------

SetTagValuePair::SetTagValuePair(Config& config)
    : mConfig(config),
      mTweaked(false),
      mTweakMinValue(CONFIG_TWEAK_DEFAULT_MIN),
      mTweakMaxValue(CONFIG_TWEAK_DEFAULT_MAX),
      mTweakIncrement(CONFIG_TWEAK_DEFAULT_INCREMENT) {}

void SetTagValuePair::Section(String name) { mCurrentSection = name; }

void SetTagValuePair::TagValuePair(String tag, String value) {
  const String key = PairKey(mCurrentSection, tag);
  mConfig.Set(key.c_str(), value.c_str());
#if !TZ_RELEASE
  if (mTweaked) RegisterTweak(key.c_str());
#endif
  mTweaked = false;
}

#if !TZ_RELEASE

void SetTagValuePair::Comment(String line) {
  mTweaked = false;
  const Tokenizer<String> words(line, String(kTweakSeparators));
  for (Tokenizer<String>::iterator word = words.begin(); word != words.end(); ++word) {
    const char* text = word->c_str();
    if (!mTweaked) {
      if (tzStrICmp(text, "tweak") == 0) mTweaked = true;
      continue;
    }
    f32* range = nullptr;
    if (tzStrICmp(text, "min") == 0) range = &mTweakMinValue;
    if (tzStrICmp(text, "max") == 0) range = &mTweakMaxValue;
    if (tzStrICmp(text, "inc") == 0) range = &mTweakIncrement;
    if (range == nullptr) continue;
    Tokenizer<String>::iterator number = word;
    ++number;
    if (number == words.end()) break;
    *range = LexicalCast<f32>(number->c_str());
    word = number;
  }
}

void SetTagValuePair::RegisterTweak(const char* key) {
  Config::TagValuePair* tvp = mConfig.FindTvp(key);
  // A refused Set has already said why; a text has nothing to tweak.
  if (tvp == nullptr || tvp->tag == nullptr || tvp->type == Config::STRING) return;
  const char* title = mCurrentSection.length() == 0 ? CONFIG_TWEAK_ROOT_TITLE : mCurrentSection.c_str();
  Tweakable rows[2] = {
      {TWEAK_Title, nullptr, title, 0.0f, 0.0f, 0.0f, nullptr},
      {TWEAK_Float, &tvp->value, tvp->tag, mTweakMinValue, mTweakMaxValue, mTweakIncrement, nullptr},
  };
  switch (tvp->type) {
    case Config::BOOL:
      rows[1].type = TWEAK_Bool;
      rows[1].minimum = rows[1].maximum = rows[1].increment = 0.0f;
      break;
    case Config::INT:
      rows[1].type = TWEAK_Int;
      rows[1].minimum = std::trunc(mTweakMinValue);
      rows[1].maximum = std::trunc(mTweakMaxValue);
      rows[1].increment = std::trunc(mTweakIncrement);
      break;
    default:
      break;
  }
  // The tweaker copies the rows and names, so this table may go.
  TweakRegister(nullptr, rows, 2, /*runtime=*/true);
}

#endif  // !TZ_RELEASE

void Config::LoadFromFile(const char* path) {
  const String text = LoadFileAsString(path);
  SetTagValuePair loader(*this);
  Parse(text.c_str(), loader);
}

// ---- reading files ---------------------------------------------------------------------------

String Config::LoadFileAsString(const char* path) {
  if (path == nullptr) {
    OSReport("Config: refused to read a configuration file with a null path\n");
    return String();
  }
  tDebugPrintManager::Print(DC_CONFIG_SYSTEM, "reading config file: %s\n", path);
  tzFlushFileCash();
#if TZ_RELEASE
  unsigned long size = 0;
  char* buffer = static_cast<char*>(tzLoadEntireFile(path, &size, CONFIG_FILE_ALIGNMENT, AllocateEnd));
  String text;
  if (buffer != nullptr) {
    if (size > kMaxConfigFileSize) {
      OSReport("Config: refused \"%s\": %lu bytes is too large for a configuration file\n", path, size);
    } else {
      text = FromBuffer(buffer, size);
    }
    tzFree(buffer);
    tzFlushFileCash();
  }
  return text;
#else
  String text = ReadHostFile(path);
  if (text.length() > 0) tzFlushFileCash();
  return text;
#endif
}

// ---- writing back ------------------------------------------------------------------------------

bool Config::ApplyToFile(const char* inputPath, const char* outputPath) {
  if (inputPath == nullptr || outputPath == nullptr) {
    OSReport("Config: refused a write-back with a null path\n");
    return false;
  }
  String text = LoadFileAsString(inputPath);
  if (text.length() == 0) {
    // With no lines to copy the output would only be emptied.
    OSReport("Config: did not write \"%s\" back: \"%s\" could not be read or is empty\n", outputPath,
             inputPath);
    return false;
  }
  MakeBlankLinesVisible(text);
  Atf writer(*this, outputPath);
  if (writer.mFile == nullptr) {
    OSReport("Config: could not write \"%s\" back: neither it nor %d numbered alternatives (\"0_%s\" ...) "
             "could be created\n",
             outputPath, CONFIG_WRITE_BACK_MAX_NAMES, outputPath);
    return false;
  }
  Parse(text.c_str(), writer);
  tzCloseFileDebug(writer.mFile);
  return true;
}
