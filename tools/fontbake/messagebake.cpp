// md_fontbake's disc messages: the list, the pictures, the packing, the source.
#include "tools/fontbake/messagebake.h"

#include <cstdio>
#include <filesystem>

#include "tools/common/flags.h"
#include "tools/common/textraster.h"
#include "tools/common/toolio.h"

namespace tools::fontbake {

namespace fs = std::filesystem;

namespace {

// Turns a list of texts into one-bit pictures and writes them as arrays in a C++ source.
// DiscMessagesMain drives the work: ParseDiscMessages fills a table of texts by language and
// message, BakeDiscMessage draws each text given, and PackDiscMessage shortens the pictures for
// the release half of the source. The steps share one list of errors and go on only while it is
// empty, so a fault in the list or in a picture means that no source is written. Positions in the
// two name tables are the indexes of the arrays written, so their order is part of the output.
constexpr const char* kMessages[DISC_MESSAGE_COUNT] = {"lidopen", "nodisc", "retry", "fatal"};
// English has to stay at index 0: the parser demands its texts there, and row 0 stands in for
// messages another language lacks.
constexpr const char* kLanguages[DISC_MESSAGE_LANGUAGES] = {
    "English", "French", "German", "Spanish", "Italian", "Japanese", "UKEnglish", "Longest", "Yemp"};
// Kept clear on all four sides, which leaves a text box of 368 x 168 pixels.
constexpr std::uint32_t kMargin = 16;
constexpr std::uint32_t kLargestPixels = 30;
constexpr std::uint32_t kSmallestPixels = 12;
constexpr std::uint8_t kSetCoverage = 128;

// Eight characters hold the longest entry, "255,", with its terminator. The comma after the last
// number is allowed in an initialiser.
void AppendBytes(std::string* out, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char number[8];
    std::snprintf(number, sizeof(number), "%u,", bytes[i]);
    *out += number;
    if (i % 24 == 23) *out += "\n";
  }
  *out += "\n";
}

}  // namespace

const char* DiscMessageName(std::uint32_t message) { return message < DISC_MESSAGE_COUNT ? kMessages[message] : ""; }
const char* DiscMessageLanguage(std::uint32_t language) {
  return language < DISC_MESSAGE_LANGUAGES ? kLanguages[language] : "";
}

// On failure bits is left as it was and why comes from the rasteriser. On success bits is exactly
// DISC_MESSAGE_BYTES long, whatever it held before.
bool BakeDiscMessage(const std::string& facePath, const std::string& text, std::vector<std::uint8_t>* bits,
                     std::string* why) {
  TextCoverage coverage;
  const std::uint32_t width = DISC_MESSAGE_WIDTH - 2 * kMargin;
  const std::uint32_t height = DISC_MESSAGE_HEIGHT - 2 * kMargin;
  if (!RasteriseTextToFit(facePath, kLargestPixels, kSmallestPixels, text, width, height, &coverage, why)) {
    return false;
  }
  // Cleared first, because the loop only sets bits and never clears one; the margin stays zero
  // this way.
  bits->assign(DISC_MESSAGE_BYTES, 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // The coverage is indexed with the box's width as its row length, so it must span the whole
      // box and not just the drawn text.
      if (coverage.alpha[static_cast<std::size_t>(y) * width + x] < kSetCoverage) continue;
      // Moves from the box to the picture: box pixel (0, 0) is picture pixel (16, 16), which is
      // bit 0 of byte 16 * 50 + 2 = 802.
      const std::uint32_t px = x + kMargin;
      const std::uint32_t py = y + kMargin;
      (*bits)[py * (DISC_MESSAGE_WIDTH / 8) + px / 8] |= static_cast<std::uint8_t>(1u << (px % 8));
    }
  }
  return true;
}

// Greedy, from front to back: a repeat block wherever two or more equal bytes start, else a
// literal block. 10000 zero bytes become 77 blocks of 129 and one of 67, 156 bytes in all. Empty
// input gives an empty packing.
std::vector<std::uint8_t> PackDiscMessage(const std::vector<std::uint8_t>& bits) {
  std::vector<std::uint8_t> packed;
  std::size_t i = 0;
  while (i < bits.size()) {
    // A run stops at 129 because 129 + 126 = 255 is the largest block byte; a run of 2 gives 128,
    // the smallest that means repeat.
    std::size_t run = 1;
    while (i + run < bits.size() && run < 129 && bits[i + run] == bits[i]) ++run;
    if (run >= 2) {
      packed.push_back(static_cast<std::uint8_t>(run + 126));
      packed.push_back(bits[i]);
      i += run;
      continue;
    }
    // Literal bytes up to the next run of two.
    std::size_t count = 1;
    // Stops before a pair of equal bytes, or at 128 bytes so that count - 1 stays below 128. The
    // bytes 1 2 3 3 pack as 1, 1, 2 (two literals) and 128, 3 (a repeat of two).
    while (i + count < bits.size() && count < 128 &&
           !(i + count + 1 < bits.size() && bits[i + count] == bits[i + count + 1])) {
      ++count;
    }
    packed.push_back(static_cast<std::uint8_t>(count - 1));
    packed.insert(packed.end(), bits.begin() + static_cast<std::ptrdiff_t>(i),
                  bits.begin() + static_cast<std::ptrdiff_t>(i + count));
    i += count;
  }
  return packed;
}

// Undoes PackDiscMessage block by block. When it returns false, bits may hold part of a picture.
bool UnpackDiscMessage(const std::vector<std::uint8_t>& packed, std::uint32_t size, std::vector<std::uint8_t>* bits) {
  bits->clear();
  for (std::size_t i = 0; i < packed.size();) {
    const std::uint8_t n = packed[i++];
    if (n < 128) {
      // The n + 1 literal bytes must all be present before the iterators are formed.
      if (i + n + 1 > packed.size()) return false;
      bits->insert(bits->end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                   packed.begin() + static_cast<std::ptrdiff_t>(i + n + 1));
      i += n + 1;
    } else {
      if (i >= packed.size()) return false;
      bits->insert(bits->end(), static_cast<std::size_t>(n - 126), packed[i++]);
    }
    // Tested after each block, so bad input overshoots size by at most one block of 129 bytes.
    if (bits->size() > size) return false;
  }
  return bits->size() == size;
}

bool ParseDiscMessages(const std::string& text, const std::string& listName,
                       std::vector<std::vector<std::string>>* texts, std::vector<std::string>* errors) {
  // The caller's list may already hold errors, so success means that this call added none.
  const std::size_t errorsBefore = errors->size();
  // Sized before any line is read, so every slot can be indexed even when lines are faulty.
  texts->assign(DISC_MESSAGE_LANGUAGES, std::vector<std::string>(DISC_MESSAGE_COUNT));
  for (const ListLine& line : SplitListText(text)) {
    const std::string where = listName + ":" + std::to_string(line.number) + ": ";
    if (line.words.size() < 3) {
      errors->push_back(where + "expected \"<language> <message> <text>\"");
      continue;
    }
    // The counts, one past the last index, stand for a name not found.
    std::uint32_t language = DISC_MESSAGE_LANGUAGES, message = DISC_MESSAGE_COUNT;
    for (std::uint32_t i = 0; i < DISC_MESSAGE_LANGUAGES; ++i) {
      if (line.words[0] == kLanguages[i]) language = i;
    }
    for (std::uint32_t i = 0; i < DISC_MESSAGE_COUNT; ++i) {
      if (line.words[1] == kMessages[i]) message = i;
    }
    if (language == DISC_MESSAGE_LANGUAGES || message == DISC_MESSAGE_COUNT) {
      errors->push_back(where + "unknown language \"" + line.words[0] + "\" or message \"" + line.words[1] + "\"");
      continue;
    }
    std::string& slot = (*texts)[language][message];
    // A repeated entry is an error, yet its text still replaces the earlier one.
    if (!slot.empty()) errors->push_back(where + line.words[0] + " " + line.words[1] + " is given twice");
    slot.clear();
    for (std::size_t i = 2; i < line.words.size(); ++i) slot += (i > 2 ? " " : "") + line.words[i];
  }
  for (std::uint32_t m = 0; m < DISC_MESSAGE_COUNT; ++m) {
    if ((*texts)[0][m].empty()) errors->push_back(listName + ": English has no \"" + kMessages[m] + "\" message");
  }
  return errors->size() == errorsBefore;
}

int DiscMessagesMain(int argc, char** argv) {
  std::string list, faces = TEXTRASTER_DEFAULT_FACES, outFile;
  FlagTable flags("md_fontbake", "bakes the disc messages into a source the front end compiles in");
  flags.Text("--messages", "FILE", &list, "the disc-message list", FLAG_REQUIRED)
      .Text("--faces", "DIR", &faces, "the folder of the TrueType faces")
      .Text("--out", "FILE", &outFile, "the source to write", FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  std::vector<std::string> errors;
  std::string text;
  std::vector<std::vector<std::string>> texts;
  if (!ReadWholeFile(list, &text)) errors.push_back("cannot read the disc-message list " + list);
  // The result can be ignored because faults also land in errors, which the later steps test.
  if (errors.empty()) ParseDiscMessages(text, fs::path(list).filename().string(), &texts, &errors);
  const std::string face = (fs::path(faces) / TEXTRASTER_BOLD_FACE).string();
  std::vector<std::vector<std::vector<std::uint8_t>>> bits(
      DISC_MESSAGE_LANGUAGES, std::vector<std::vector<std::uint8_t>>(DISC_MESSAGE_COUNT));
  // errors.empty() also guards the indexing: when the list could not be read, texts has no rows at
  // all.
  for (std::uint32_t l = 0; l < DISC_MESSAGE_LANGUAGES && errors.empty(); ++l) {
    for (std::uint32_t m = 0; m < DISC_MESSAGE_COUNT && errors.empty(); ++m) {
      // The picture stays empty here, which is the sign for the English one to be used when
      // packing.
      if (texts[l][m].empty()) continue;
      std::string why;
      if (!BakeDiscMessage(face, texts[l][m], &bits[l][m], &why)) {
        errors.push_back(std::string(kLanguages[l]) + " " + kMessages[m] + ": " + why);
      }
    }
  }
  if (errors.empty()) {
    std::string source =
        "// The disc messages, baked by md_fontbake from content/fe/discmessages.txt.\n"
        "// Generated at build time: edit the list, not this file.\n"
        "#if !TZ_RELEASE\n"
        "static const unsigned char kDiscMessageBits[" + std::to_string(DISC_MESSAGE_COUNT) + "][" +
        std::to_string(DISC_MESSAGE_BYTES) + "] = {\n";
    for (std::uint32_t m = 0; m < DISC_MESSAGE_COUNT; ++m) {
      source += "{  // " + std::string(kMessages[m]) + "\n";
      AppendBytes(&source, bits[0][m]);
      source += "},\n";
    }
    source += "};\n#else\n";
    std::vector<std::uint8_t> packed;
    std::string starts, lengths;
    for (std::uint32_t l = 0; l < DISC_MESSAGE_LANGUAGES; ++l) {
      starts += "{";
      lengths += "{";
      for (std::uint32_t m = 0; m < DISC_MESSAGE_COUNT; ++m) {
        // A borrowed English picture is packed again under the language's own entry, so each start
        // and length pair stands by itself.
        const std::vector<std::uint8_t>& picture = bits[l][m].empty() ? bits[0][m] : bits[l][m];
        const std::vector<std::uint8_t> run = PackDiscMessage(picture);
        // The start has to be noted before the run is appended: if the first run takes 900 bytes,
        // the second starts at 900.
        starts += std::to_string(packed.size()) + ",";
        lengths += std::to_string(run.size()) + ",";
        packed.insert(packed.end(), run.begin(), run.end());
      }
      starts += "},  // " + std::string(kLanguages[l]) + "\n";
      lengths += "},\n";
    }
    source += "static const unsigned char kDiscMessagePacked[" + std::to_string(packed.size()) + "] = {\n";
    AppendBytes(&source, packed);
    source += "};\nstatic const unsigned kDiscMessageStart[" + std::to_string(DISC_MESSAGE_LANGUAGES) + "][" +
              std::to_string(DISC_MESSAGE_COUNT) + "] = {\n" + starts + "};\n";
    source += "static const unsigned kDiscMessageLength[" + std::to_string(DISC_MESSAGE_LANGUAGES) + "][" +
              std::to_string(DISC_MESSAGE_COUNT) + "] = {\n" + lengths + "};\n#endif\n";
    std::string error;
    // A failed write joins the other errors, so it too ends in the report below and exit code 1.
    if (!WriteWholeFile(outFile, std::string_view(source), &error)) errors.push_back(error);
  }
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_fontbake: %s\n", line.c_str());
    std::fprintf(stderr, "md_fontbake: %s was not written\n", outFile.c_str());
    return 1;
  }
  return 0;
}

}  // namespace tools::fontbake
