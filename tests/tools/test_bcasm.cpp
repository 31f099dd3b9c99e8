// The byte-code assembler: the bytes it writes, the native tables that number
// the natives per program, and the checks it makes before a script reaches the
// game (stack use, indices, names).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/bcasm/bcasm.h"

namespace {

namespace fs = std::filesystem;

// The case-sensitive name hash, written out here so that the assembler is
// checked against the documented rule: h = h * 33 + byte from 0xFFFFFFFF.
std::uint32_t Hash(const char* text) {
  std::uint32_t h = 0xFFFFFFFFu;
  // The arithmetic wraps modulo 2^32, and the cast to unsigned char keeps bytes from 0x80 up from
  // being sign-extended. For "abc" the start value acts as -1: -33 + 97 = 64, then 64 * 33 + 98 =
  // 2210, then 2210 * 33 + 99 = 73029 = 0x00011D45, the value the image test expects for that
  // name.
  for (; *text != '\0'; ++text) h = h * 33u + static_cast<unsigned char>(*text);
  return h;
}

std::uint32_t Word(const std::vector<std::uint8_t>& b, size_t at) {
  // Each byte is widened before the shift, so a top byte of 0x80 or more does not overflow a
  // signed int. Nothing checks the range: at + 3 must lie inside the image, so the tests assert
  // that assembly succeeded before they read from it.
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}
std::uint32_t Unit(const std::vector<std::uint8_t>& b, size_t at) { return (std::uint32_t(b[at]) << 8) | b[at + 1]; }

bcasm::NativeTable Natives(const char* text) {
  bcasm::NativeTable table;
  std::vector<std::string> messages;
  // A table that fails to parse marks the test as failed but does not stop it; the caller still
  // receives whatever was read.
  EXPECT_TRUE(bcasm::ParseNativeTable(text, "t.natives", table, messages));
  return table;
}

// The first number goes into the calln unit and the second is how many stack words the native
// takes. The expected units and the stack-use cases below rest on these values: Play is 7 and
// takes two words, Wait takes none.
const char* kTable = "native Play 7 2\nnative Wait 300 0\n";

// ---- the image --------------------------------------------------------------------------

TEST(BcAsmImage, HeaderTableSegmentsAndUnitsAreWrittenBigEndian) {
  // The source covers one case of each rule: names that differ only in case, a constant and a
  // literal with equal bits, a function with an argument and a frame, and a call to a function
  // whose table position differs from its source position.
  const bcasm::Result r = bcasm::Assemble(R"(
    const Volume 50.0
    function stadium
      pushs "boom"
      pushd Volume
      calln Play
      ret
    end
    function abc args a
      enter 0
      pushl a
      popr
      pushd 70000
      pushd 50.0      # the same word as Volume: stored once
      calln Play
      pushb 255
      popr
      leave 0
      ret
    end
    function STADIUM
      push 1
      call abc
      ret
    end)", "img.bcs", Natives(kTable));
  // Print what the assembler said before the ASSERT ends the test, or a failure would show only
  // that ok was false.
  for (const std::string& m : r.messages) ADD_FAILURE() << m;
  ASSERT_TRUE(r.ok);
  const std::vector<std::uint8_t>& b = r.image;
  EXPECT_EQ(Word(b, 0), bcasm::kSignature);
  EXPECT_EQ(Word(b, 4), 3u);       // functions
  EXPECT_EQ(Word(b, 8), 8u);       // two distinct data words
  EXPECT_EQ(Word(b, 12), 2u * 17); // units: stadium 4, abc 10, STADIUM 3
  EXPECT_EQ(Word(b, 16), 5u);      // "boom\0"
  for (size_t at = 20; at < 36; at += 4) EXPECT_EQ(Word(b, at), 0u);
  // The parts in file order: 36 bytes of header, 8 for each of three table entries, 8 of data
  // words, 34 of code and 5 of text. That makes 107 bytes.
  EXPECT_EQ(b.size(), 36u + 3 * 8 + 8 + 34 + 5);

  // The table is sorted by the case-sensitive hash (the documented values of
  // these three names); offsets follow source order.
  const std::uint32_t table[][2] = {{0x00011D45u, 8}, {0xBDD1CBB6u, 0}, {0xD18FF6D6u, 28}};
  // An entry is a hash word and then a byte offset into the code. The code starts with 4 units of
  // stadium, so abc lies at 8; its 10 units put STADIUM at (4 + 10) * 2 = 28. Sorting puts abc
  // first, which is why the call in STADIUM carries index 0 although abc is second in the source.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Word(b, 36 + 8 * i), table[i][0]) << "entry " << i;
    EXPECT_EQ(Word(b, 40 + 8 * i), table[i][1]) << "entry " << i;
  }

  const size_t data = 36 + 3 * 8;
  float volume = 50.0f;
  std::uint32_t volumeBits = 0;
  std::memcpy(&volumeBits, &volume, 4);
  // Compared as bits, since a data word has no type of its own: the float and the integer 70000
  // sit side by side in order of first use.
  EXPECT_EQ(Word(b, data), volumeBits);
  EXPECT_EQ(Word(b, data + 4), 70000u);

  const size_t code = data + 8;
  // pushd units hold an index into the data words, so 0x0000 is 50.0 in both functions and 0x0001
  // is 70000. In 0xC3FD the low byte is -3 as a signed byte: below the frame come the saved base
  // at -1 and the return position at -2, so the single argument of abc is at -3. The ret of abc is
  // 0xC201 because it drops that argument.
  const std::uint32_t units[] = {
      0x4000, 0x0000, 0x8007, 0xC200,                           // stadium
      0xC000, 0xC3FD, 0xC500, 0x0001, 0x0000, 0x8007, 0xC9FF, 0xC500,   // abc
      0xC100, 0xC201,
      0xC901, 0xCA00, 0xC200,                                   // STADIUM: call entry 0
  };
  for (size_t i = 0; i < std::size(units); ++i) EXPECT_EQ(Unit(b, code + 2 * i), units[i]) << "unit " << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[code + 34]), 5), std::string("boom\0", 5));

  // The listing gives each function's place and stack use.
  const std::string listing = bcasm::Listing(r);
  // The 5 stack words of abc are its argument, the return position, the saved frame base and the
  // two words pushed for Play.
  EXPECT_NE(listing.find("function abc hash 0x00011D45 index 0 offset 0x8 stack 5"), std::string::npos) << listing;
}

TEST(BcAsmImage, TheSameSourceTakesEachProgramsNumbers) {
  const char* source = "function F\n calln Wait\n ret\nend\n";
  // A calln unit is 0x8000 plus the native's number, so only the table decides it. 3 gives 0x8003,
  // and 16383, the highest number a table accepts, gives 0x8000 + 0x3FFF = 0xBFFF.
  const bcasm::Result dev = bcasm::Assemble(source, "f.bcs", Natives("native Wait 3 0\n"));
  const bcasm::Result rel = bcasm::Assemble(source, "f.bcs", Natives("native Wait 16383 0\n"));
  ASSERT_TRUE(dev.ok && rel.ok);
  // One table entry follows the header and no data words were used, so the code starts right after
  // that entry.
  const size_t code = 36 + 8;
  EXPECT_EQ(Unit(dev.image, code), 0x8003u);
  EXPECT_EQ(Unit(rel.image, code), 0xBFFFu);
}

TEST(BcAsmImage, PushPicksTheByteFormForSmallIntegers) {
  const bcasm::Result r = bcasm::Assemble(R"(
    function F
      push 0
      push 255
      push 256
      push -1
      push 1.0
      popr
      popr
      popr
      popr
      popr
      ret
    end)", "f.bcs", {});
  ASSERT_TRUE(r.ok);
  // 256, -1 and 1.0 each take a data word, which puts 12 bytes between the table and the code. 0
  // and 255 are the ends of the byte form and take none.
  const size_t code = 36 + 8 + 12;
  EXPECT_EQ(Unit(r.image, code), 0xC900u);
  EXPECT_EQ(Unit(r.image, code + 2), 0xC9FFu);
  // From here the unit is only an index: the three values that do not fit a byte are numbered 0, 1
  // and 2 in the order they are pushed.
  EXPECT_EQ(Unit(r.image, code + 4), 0x0000u);
  EXPECT_EQ(Unit(r.image, code + 6), 0x0001u);
  EXPECT_EQ(Unit(r.image, code + 8), 0x0002u);
  EXPECT_EQ(Word(r.image, 36 + 8), 256u);
  EXPECT_EQ(Word(r.image, 36 + 12), 0xFFFFFFFFu);
  EXPECT_EQ(Word(r.image, 36 + 16), 0x3F800000u);
}

TEST(BcAsmImage, LabelsAndQuotedNamesAreEntryPoints) {
  const bcasm::Result r = bcasm::Assemble(R"(
    function "all_goal-1"
      calln Wait
    tail: calln Wait
      ret
    end)", "f.bcs", Natives(kTable));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.functions.size(), 1u);
  // The quoted name is hashed without its quotes, by the same rule as a bare one.
  EXPECT_EQ(r.functions[0].hash, Hash("all_goal-1"));
  ASSERT_EQ(r.labels.size(), 1u);
  EXPECT_EQ(r.labels[0].name, "tail");
  // The offset is in bytes from the start of the function or code, which are the same here: one
  // calln unit comes before the label.
  EXPECT_EQ(r.labels[0].offset, 2u);
  // No words are pushed at the label, yet it needs one: the bottom word that every function's
  // stack use starts from.
  EXPECT_EQ(r.labels[0].stackWords, 1u);
}

// ---- native tables ------------------------------------------------------------------------

TEST(BcAsmNatives, TablesAreCheckedLineByLine) {
  struct Case {
    const char* text;
    const char* error;   // null: accepted
  };
  // 16383 and 16384 sit on either side of the limit. Repeating a declaration is accepted only when
  // its values are equal, so the same table can be read twice.
  const Case cases[] = {
      {"native A 0 1\n# comment\n\nnative B 16383 0 1 ; trailing\n", nullptr},
      {"native A 0 1\nnative A 0 1\n", nullptr},   // the same declaration twice
      {"native A 0 1\nnative A 1 1\n", "declared again with other values"},
      {"native A 16384 0\n", "not a number from 0 to 16383"},
      {"native A -1 0\n", "not a number from 0 to 16383"},
      {"native A 1\n", "expected: native"},
      {"native 9A 1 0\n", "not a native name"},
      {"function F\n", "holds only native lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bcasm::NativeTable table;
    std::vector<std::string> messages;
    const bool ok = bcasm::ParseNativeTable(c.text, "t.natives", table, messages);
    EXPECT_EQ(ok, c.error == nullptr);
    if (c.error != nullptr) {
      // An ASSERT because the next lines read messages[0], which does not exist in an empty list.
      ASSERT_FALSE(messages.empty());
      EXPECT_NE(messages[0].find(c.error), std::string::npos) << messages[0];
      // rfind with position 0 can match only at the start, so this checks that the message begins
      // with the table's name.
      EXPECT_EQ(messages[0].rfind("t.natives:", 0), 0u) << messages[0];
    }
  }
}

TEST(BcAsmNatives, ASourceReadsATableBesideIt) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("bcasm_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the table is fully on disk before
  // the assembler opens it.
  std::ofstream(dir / "prog.natives") << "native Wait 12 0\n";
  const bcasm::Result r =
      bcasm::Assemble("natives \"prog.natives\"\nfunction F\n calln Wait\n ret\nend\n", (dir / "f.bcs").string(), {});
  for (const std::string& m : r.messages) ADD_FAILURE() << m;
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(Unit(r.image, 36 + 8), 0x800Cu);
  const bcasm::Result missing = bcasm::Assemble("natives \"none.natives\"\n", (dir / "f.bcs").string(), {});
  EXPECT_FALSE(missing.ok);
  fs::remove_all(dir);
}

// ---- what the assembler refuses -----------------------------------------------------------

TEST(BcAsmChecks, FaultsAreReportedWithTheirLine) {
  struct Case {
    const char* what;
    const char* source;
    const char* error;
  };
  // The three depth cases each come to 11 words against a limit of 10. The first is the bottom
  // word and ten pushes. In the second F holds 1 + 4 words when it calls G, and G adds its return
  // position, saved frame base and four locals: 5 + 6. In the third G has six arguments, those two
  // frame words and three locals. Errors about a function as a whole name the line of its header;
  // errors about an instruction name that instruction's line.
  const Case cases[] = {
      {"too deep for the stack", "function F\n" "push 1\n push 1\n push 1\n push 1\n push 1\n push 1\n push 1\n"
       " push 1\n push 1\n push 1\n calln Wait\n" "popr\npopr\npopr\npopr\npopr\npopr\npopr\npopr\npopr\npopr\nret\nend\n",
       "f.bcs:1: error: function F needs 11 stack words"},
      {"deep through a call", "function F\n push 1\n push 1\n push 1\n push 1\n call G\n popr\n popr\n popr\n popr\n ret\nend\n"
       "function G locals a b c d\n enter\n leave\n ret\nend\n", "function F needs 11 stack words"},
      {"a callee's arguments count for it", "function G args a b c d e f\n enter 3\n leave 3\n ret\nend\n",
       "function G needs 11 stack words"},
      {"no ret", "function F\n push 1\n popr\nend\n", "f.bcs:1: error: function F does not end with ret"},
      {"code after ret", "function F\n ret\n push 1\nend\n", "does not end with ret"},
      {"ret in the middle", "function F\n ret\n ret\nend\n", "f.bcs:2: error: ret in the middle"},
      {"words left at ret", "function F\n push 1\n ret\nend\n", "f.bcs:3: error: 1 words are left on the stack at ret"},
      {"ret inside the frame", "function F\n enter 0\n ret\nend\n", "ret inside the frame"},
      {"enter after a push", "function F\n push 1\n enter 0\n leave 0\n popr\n ret\nend\n", "enter must come before"},
      {"two frames", "function F\n enter 0\n leave 0\n enter 0\n leave 0\n ret\nend\n", "a second enter"},
      {"leave without enter", "function F\n leave 0\n ret\nend\n", "leave without enter"},
      {"words left at leave", "function F\n enter 0\n push 1\n leave 0\n ret\nend\n", "left above the locals"},
      {"leave count", "function F\n enter 2\n leave 1\n ret\nend\n", "leave 1 after enter 2"},
      {"enter against declared locals", "function F locals a\n enter 2\n leave\n ret\nend\n", "declares 1 locals"},
      {"ret against declared arguments", "function F args a\n ret 2\nend\n", "ret drops 2 arguments but F declares 1"},
      {"pop of words not pushed", "function F\n popr\n ret\nend\n", "f.bcs:2: error: popr takes 1 words but only 0"},
      {"a native takes the frame", "function F\n enter 0\n calln Play\n leave 0\n ret\nend\n", "native Play takes 2"},
      {"a call takes more than pushed", "function F\n push 1\n call G\n ret\nend\nfunction G args a b\n ret\nend\n",
       "call of G takes 2 words but only 1"},
      {"unknown native", "function F\n calln Jump\n ret\nend\n", "calln Jump: no native of that name"},
      {"unknown function", "function F\n call G\n ret\nend\n", "call of G, which is not a function"},
      {"recursion", "function F\n call F\n ret\nend\n", "from within itself"},
      {"mutual recursion", "function F\n call G\n ret\nend\nfunction G\n call F\n ret\nend\n", "from within itself"},
      {"local outside the frame", "function F args a\n pushl a\n popr\n ret\nend\n", "only inside the frame"},
      {"frame words", "function F\n enter 0\n pushl -2\n popr\n leave 0\n ret\nend\n", "local -2 is the return position"},
      {"saved frame base", "function F\n enter 0\n pushl -1\n popr\n leave 0\n ret\nend\n", "local -1 is the saved frame base"},
      {"below the arguments", "function F args a\n enter 0\n pushl -4\n popr\n leave 0\n ret\nend\n",
       "local -4 lies below the 1 arguments"},
      {"past the locals", "function F\n enter 1\n pushl 1\n popr\n leave 1\n ret\nend\n", "local 1 is past the 1 locals"},
      {"unknown local name", "function F\n enter 0\n pushl x\n popr\n leave 0\n ret\nend\n", "\"x\" is not an argument"},
      {"local index range", "function F\n enter 0\n pushl 128\n popr\n leave 0\n ret\nend\n", "from -128 to 127"},
      {"byte range", "function F\n pushb 256\n popr\n ret\nend\n", "pushb takes an integer from 0 to 255"},
      {"float as a byte", "function F\n pushb 1.0\n popr\n ret\nend\n", "pushb takes an integer"},
      {"word range", "function F\n pushd 4294967296\n popr\n ret\nend\n", "neither a 32-bit number"},
      {"undeclared constant", "function F\n pushd Later\n popr\n ret\nend\nconst Later 1\n", "nor a constant declared above"},
      {"constant twice", "const A 1\nconst A 2\n", "constant A declared twice"},
      {"function twice", "function F\n ret\nend\nfunction F\n ret\nend\n", "function F defined twice"},
      {"equal name hashes", "function Ab\n ret\nend\nfunction BA\n ret\nend\n", "have the same name hash"},
      {"label twice", "function F\n a:\n b:\n ret\nend\nfunction G\n a:\n ret\nend\n", "label a defined twice"},
      {"label with words pushed", "function F\n push 1\n a:\n popr\n ret\nend\n", "label a: an entry point"},
      {"label in a function with arguments", "function F args x\n a:\n ret\nend\n", "label a: an entry point"},
      {"missing end", "function F\n ret\n", "function F has no end"},
      {"nested function", "function F\nfunction G\n ret\nend\n", "function inside function F"},
      {"end outside", "end\n", "end without a function"},
      {"unknown instruction", "function F\n jump there\n ret\nend\n", "unknown instruction \"jump\""},
      {"unknown keyword", "include \"x\"\n", "unknown keyword \"include\""},
      {"text not closed", "function F\n pushs \"abc\n ret\nend\n", "quoted text not closed"},
      {"zero byte in a text", "function F\n pushs \"a\\x00\"\n popr\n ret\nend\n", "cannot hold a zero byte"},
      {"text unquoted", "function F\n pushs abc\n popr\n ret\nend\n", "pushs takes a quoted text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bcasm::Result r = bcasm::Assemble(c.source, "f.bcs", Natives(kTable));
    EXPECT_FALSE(r.ok);
    // A refused source leaves no image at all, so a caller cannot write out a half-built one.
    EXPECT_TRUE(r.image.empty());
    bool found = false;
    // One fault may bring further messages with it, so the expected text may stand in any of them.
    for (const std::string& m : r.messages) found = found || m.find(c.error) != std::string::npos;
    // The streamed part runs only when the check fails, so the list of messages is not built for
    // cases that pass.
    EXPECT_TRUE(found) << "expected \"" << c.error << "\" among:\n" << [&] {
      std::string all;
      for (const std::string& m : r.messages) all += m + "\n";
      return all;
    }();
  }
}

TEST(BcAsmChecks, TheStackLimitIsExactAndCanBeRaised) {
  // Bottom word + 9 pushes = 10: fits the game's stack exactly.
  std::string source = "function F\n";
  for (int i = 0; i < 9; ++i) source += " push 1\n";
  for (int i = 0; i < 9; ++i) source += " popr\n";
  source += " ret\nend\n";
  EXPECT_TRUE(bcasm::Assemble(source, "f.bcs", {}).ok);
  bcasm::Options small;
  // The same ten-word source fails with a limit of 9, which shows that the option, not a fixed
  // number, decides.
  small.stackWords = 9;
  EXPECT_FALSE(bcasm::Assemble(source, "f.bcs", {}, small).ok);
}

TEST(BcAsmChecks, CallsReachOnlyTheFirst256TableEntries) {
  std::string source;
  // With Main the table has 301 entries, 45 more than the one-byte index of a call unit can name.
  // Which functions fall beyond entry 255 depends on their hashes, so Main calls all 300: at most
  // one of the 45 is Main itself, and at least 44 calls must be refused.
  for (int i = 0; i < 300; ++i) source += "function F" + std::to_string(i) + "\n ret\nend\n";
  std::string calls = "function Main\n";
  for (int i = 0; i < 300; ++i) calls += " call F" + std::to_string(i) + "\n";
  calls += " ret\nend\n";
  const bcasm::Result r = bcasm::Assemble(source + calls, "f.bcs", {});
  EXPECT_FALSE(r.ok);
  bool found = false;
  for (const std::string& m : r.messages) found = found || m.find("reaches only entries 0 to 255") != std::string::npos;
  EXPECT_TRUE(found);
}

// ---- the command-line tool -----------------------------------------------------------------

TEST(BcAsmTool, WritesTheImageAndListingOrNothingOnError) {
  const fs::path dir = fs::temp_directory_path() / ("bcasm_tool_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "p.natives") << "native Wait 3 0\n";
  std::ofstream(dir / "ok.bcs") << "function F\n calln Wait\n ret\nend\n";
  // This source has no ret, so it fails in the assembler and not on a missing file or native.
  std::ofstream(dir / "bad.bcs") << "function F\n calln Wait\nend\n";
  const std::string tool = MD_BCASM_PROGRAM;
  const std::string ok = tool + " --natives " + (dir / "p.natives").string() + " --listing " +
                         (dir / "ok.txt").string() + " -o " + (dir / "ok.byte_code").string() + " " +
                         (dir / "ok.bcs").string();
  EXPECT_EQ(std::system(ok.c_str()), 0);
  std::ifstream image(dir / "ok.byte_code", std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being read as the
  // declaration of a function.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
  // The tool was given a full path and this call a bare name; the images can still be equal
  // because the source's name is not part of the image.
  const bcasm::Result expected =
      bcasm::Assemble("function F\n calln Wait\n ret\nend\n", "ok.bcs", Natives("native Wait 3 0\n"));
  EXPECT_EQ(bytes, expected.image);
  EXPECT_TRUE(fs::exists(dir / "ok.txt"));

  const std::string bad = tool + " --natives " + (dir / "p.natives").string() + " -o " +
                          (dir / "bad.byte_code").string() + " " + (dir / "bad.bcs").string() + " 2>/dev/null";
  EXPECT_NE(std::system(bad.c_str()), 0);
  // A failed run must not leave an output file that a later step could take for a good one.
  EXPECT_FALSE(fs::exists(dir / "bad.byte_code"));
  fs::remove_all(dir);
}

}   // namespace
