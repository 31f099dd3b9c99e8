// The release program's crash screen: the layout drawn from a made-up context
// (fault lines, a short and a long call stack, the register columns, the
// clipping), and a real invalid read in a child process, whose presented
// picture the parent reads back glyph by glyph.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "global/src/debug/crashdump.h"
#include "sdk/vi/vi_host.h"
#include "tests/support/glplat_fixture.h"

namespace {

constexpr int kW = CRASHDUMP_SCREEN_WIDTH;
constexpr int kH = CRASHDUMP_SCREEN_HEIGHT;

// ---- reading pictures back -----------------------------------------------------------

// A picture as 0xAARRGGBB words; ink is what a predicate says it is.
struct Picture {
  // Pixels are stored row by row, kW to a row, and start at zero. At does no bounds check, so
  // callers must pass a position inside the screen.
  std::vector<u32> argb = std::vector<u32>(kW * kH, 0);
  u32 At(int x, int y) const { return argb[y * kW + x]; }
};

// ZKDrawDone comes first, because the pixels may only be read once the drawing queued before the
// call is finished.
Picture ReadEFB() {
  ZKDrawDone();
  std::vector<u8> rgba(kW * kH * 4);
  ZKReadPixels(0, 0, kW, kH, rgba.data());
  Picture p;
  // The bytes arrive as red, green, blue, alpha and are packed with alpha on top, so the bytes 30,
  // 50, 70, 200 become 0xC81E3246.
  for (int i = 0; i < kW * kH; ++i)
    p.argb[i] = (u32{rgba[i * 4 + 3]} << 24) | (u32{rgba[i * 4]} << 16) | (u32{rgba[i * 4 + 1]} << 8) | rgba[i * 4 + 2];
  return p;
}

// A display buffer's pixels converted to RGB, and its luma, from its bytes.
struct Display {
  std::vector<u8> bytes;
  // Two neighbouring pixels share one 32-bit word at two bytes a pixel, so x is rounded down to
  // even: x = 5 reads the word that starts at pixel 4. The memcpy avoids reading through a cast
  // pointer.
  u32 Word(int x, int y) const {
    u32 w;
    std::memcpy(&w, bytes.data() + (static_cast<size_t>(y) * kW + (x & ~1)) * 2, 4);
    return w;
  }
  // The even pixel's luma is the top byte of the word and the odd pixel's is bits 8 to 15. The
  // other two bytes are colour difference, which both pixels share.
  int Luma(int x, int y) const { return static_cast<int>((x & 1) == 0 ? Word(x, y) >> 24 : (Word(x, y) >> 8) & 0xFF); }
  VIColour Rgb(int x, int y) const { return VIReadDisplayPixel(bytes.data(), kW, x, y); }
};

// The text a line of cells holds: each cell's ink compared with every glyph;
// '?' for a cell no glyph matches.  Trailing spaces dropped.
template <typename Ink>
std::string ReadText(int x, int y, int cells, Ink ink) {
  std::string text;
  for (int c = 0; c < cells; ++c) {
    // The '?' also means "still searching": the loop over the codes stops as soon as it is
    // replaced. A cell that really shows a question mark therefore reads the same as one that
    // matches nothing.
    char found = '?';
    for (int code = CRASHDUMP_FIRST_CODE; code <= CRASHDUMP_LAST_CODE && found == '?'; ++code) {
      const u8* glyph = CallstackDumpFont.data() + (code - CRASHDUMP_FIRST_CODE) * CRASHDUMP_GLYPH_BYTES;
      bool same = true;
      for (int row = 0; row < CRASHDUMP_GLYPH_HEIGHT && same; ++row) {
        // A glyph row is two bytes, high byte first, with bit 15 as the leftmost column, so column
        // 10 is tested with 0x0020.
        const u32 bits = (u32{glyph[row * 2]} << 8) | glyph[row * 2 + 1];
        for (int col = 0; col < CRASHDUMP_GLYPH_WIDTH && same; ++col) {
          const int px = x + c * CRASHDUMP_GLYPH_WIDTH + col;
          const bool want = (bits & (0x8000u >> col)) != 0;
          // Columns past the right edge count as blank, and the predicate isn't asked about them.
          // Callers rely on this: 60 cells of 11 pixels from x = 15 reach to 675. A glyph cut off
          // by the edge matches only if its hidden columns are empty.
          const bool got = px < kW && ink(px, y + row);
          same = want == got;
        }
      }
      if (same) found = static_cast<char>(code);
    }
    text += found;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// ---- the layout from a made-up context ------------------------------------------------

class CrashScreenLayout : public glplattest::StartedTest {
protected:
  // The fill is a side effect of a copy command that clears its source, so the colour and the
  // rectangle have to be set before it is issued.
  static void Fill(ZKColor colour) {
    ZKSetCopyClear(colour, 0xFFFFFF);
    ZKSetTexCopySrc(0, 0, kW, kH);
    ZKCopyTexClearOnly();
    ZKDrawDone();
  }
  static CrashDumpContext Context(int depth) {
    CrashDumpContext c{};
    // Each register gets its own value, so a swapped or shifted column shows up in the text: r15
    // is 0000f0a0 and r16 is 000100a0.
    for (int i = 0; i < CRASHDUMP_NUM_GPRS; ++i) c.gpr[i] = 0x1000u * static_cast<u32>(i) + 0xA0u;
    c.cr = 0x246;
    c.lr = 0x4321;
    c.srr0 = 0x1234abcd;
    c.srr1 = 0;
    // Every slot is filled whatever the depth is, so a drawer that ignored the depth would print
    // addresses where the test expects blank lines. The depth itself may be larger than the array,
    // as with 40, and the drawer has to stop at the last slot.
    for (int i = 0; i < CRASHDUMP_MAX_FRAMES; ++i) c.callStack[i] = 0x00400000u + 0x10u * static_cast<u32>(i);
    c.callStackDepth = depth;
    return c;
  }
  // The colour of every ink pixel the efb shows for a line, and its text.
  static std::string Line(const Picture& p, int x, int y, u32 colour, int cells = 60) {
    // Ink is an exact colour match, so text drawn in another colour reads as blank. One comparison
    // thus checks both the wording and the colour.
    return ReadText(x, y, cells, [&](int px, int py) { return p.At(px, py) == colour; });
  }
};

TEST_F(CrashScreenLayout, DrawsTheFaultTheCallStackAndTheRegistersOverTheDarkenedFrame) {
  struct Row {
    const char* name;
    int depth;
    int addressLines;
  };
  const Row rows[] = {
      {"a chain that ends after three frames", 3, 3},
      {"a looping chain: sixteen at most", 40, 16},
      {"no frames: the register column stays at 147", 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // 151 and 211 are not multiples of 3, so the expected 50 and 70 also pin the rounding down.
    // The alpha of 200 shows that alpha is left out of the division.
    Fill(ZKColor{90, 151, 211, 200});
    const CrashDumpContext context = Context(row.depth);
    DrawCrashScreen(CRASHDUMP_ERROR_DSI, context, 2, 0xdead0010u);
    const Picture p = ReadEFB();

    EXPECT_EQ(p.At(630, 440), 0xC81E3246u) << "each colour divided by 3, alpha kept";
    EXPECT_EQ(Line(p, 15, 15, CRASHDUMP_COLOUR_FAULT), "Instruction at 0x1234abcd (read from SRR0) attempted to");
    EXPECT_EQ(Line(p, 15, 34, CRASHDUMP_COLOUR_FAULT), "access invalid address 0xdead0010 (read from DAR)");
    EXPECT_EQ(Line(p, 15, 53, 0), "") << "the line under the fault stays empty";
    EXPECT_EQ(Line(p, 15, 72, CRASHDUMP_COLOUR_CALLSTACK, 10), "Call Stack");
    for (int i = 0; i < CRASHDUMP_MAX_FRAMES; ++i) {
      char want[16];
      std::snprintf(want, sizeof(want), "%08x", 0x00400000u + 0x10u * static_cast<u32>(i));
      // Lines are 19 pixels apart, so the sixteenth address is at 91 + 19 * 15 = 376. Ten cells
      // end at x = 125, short of the register column at 147. Slots past the expected count must
      // read as empty.
      EXPECT_EQ(Line(p, 15, 91 + 19 * i, CRASHDUMP_COLOUR_CALLSTACK, 10), i < row.addressLines ? want : "")
          << "address line " << i;
    }
    EXPECT_EQ(Line(p, 147, 72, CRASHDUMP_COLOUR_REGISTERS, 26), "General Purpose Registers");
    // Each row pairs a register with the one 16 higher, so sixteen rows show all 32. Here r16 is
    // 0x1000 * 16 + 0xA0 = 0x100a0.
    EXPECT_EQ(Line(p, 147, 91, CRASHDUMP_COLOUR_REGISTERS, 26), "r0 =000000a0 r16=000100a0");
    EXPECT_EQ(Line(p, 147, 91 + 19 * 15, CRASHDUMP_COLOUR_REGISTERS, 26), "r15=0000f0a0 r31=0001f0a0");
    // 147 + 11 * (25 + 2)
    EXPECT_EQ(Line(p, 444, 72, CRASHDUMP_COLOUR_SPECIAL, 17), "LR=00004321");
    EXPECT_EQ(Line(p, 444, 91, CRASHDUMP_COLOUR_SPECIAL, 17), "CR=00000246");
    EXPECT_EQ(Line(p, 444, 110, CRASHDUMP_COLOUR_SPECIAL, 17), "SRR1=00000000");
    EXPECT_EQ(Line(p, 444, 129, CRASHDUMP_COLOUR_SPECIAL, 17), "DSISR=00000002");
  }
}

TEST_F(CrashScreenLayout, OtherErrorsStartAtTheTopAndTextIsClippedToTheScreenAndTheLine) {
  Fill(ZKColor{0, 0, 0, 255});
  DrawCrashScreen(1, Context(1), 0, 0);
  Picture p = ReadEFB();
  EXPECT_EQ(Line(p, 15, 34, CRASHDUMP_COLOUR_CALLSTACK, 10), "Call Stack") << "no fault lines: y starts at 15";
  EXPECT_EQ(Line(p, 15, 53, CRASHDUMP_COLOUR_CALLSTACK, 10), "00400000");

  Fill(ZKColor{0, 0, 0, 255});
  // Past the right and bottom edges, and a code outside the font.
  CrashDumpDrawString(630, 440, 0xFFFFFFFFu, "W\x01W");
  // This one starts left of and above the screen, so only the lower right part of the glyph can
  // appear.
  CrashDumpDrawString(-5, -5, 0xFFFFFFFFu, "W");
  p = ReadEFB();
  int ink = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ink += p.At(x, y) == 0xFFFFFFFFu;
  EXPECT_GT(ink, 0) << "the visible parts are drawn";
  Fill(ZKColor{0, 0, 0, 255});
  // The literal is split because a hex escape takes in every hex digit that follows, and B is one.
  CrashDumpDrawString(100, 100, 0xFFFFFFFFu, "A\x7f" "B");
  p = ReadEFB();
  EXPECT_EQ(Line(p, 100, 100, 0xFFFFFFFFu, 3), "A B") << "a code outside 32 to 125 draws as a space";
}

// ---- a real fault in a child ------------------------------------------------------------

// A page no one may read, at an address the parent knows.
constexpr std::uintptr_t kForbidden = 0x7e0012340000u;
// The dump prints only the low 32 bits of this address, 0x12340024.
constexpr std::uintptr_t kReadAt = kForbidden + 0x24u;

std::string PresentedPath() { return testing::TempDir() + "crashdump_presented.bin"; }

// Runs in the child as the video presenter. Each call overwrites the file, so the last picture
// remains, and closing it here puts the bytes on disk before the signal ends the process.
void SavePresented(const void* buffer, u32 width, u32 height) {
  if (buffer == nullptr) return;
  const u32 bytes = width * height * 2;
  // This must come before the write, which reads the buffer's bytes directly.
  ZKResolveCopies(buffer, bytes);
  if (FILE* f = std::fopen(PresentedPath().c_str(), "wb")) {
    std::fwrite(buffer, 1, bytes, f);
    std::fclose(f);
  }
}

volatile int g_Sink = 0;

// How far into a function its calls and loads may lie: the sanitizer build's
// checks make the three small functions below several times longer.
#if defined(__SANITIZE_ADDRESS__)
constexpr u32 kFunctionReach = 512;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr u32 kFunctionReach = 512;
#else
constexpr u32 kFunctionReach = 64;
#endif
#else
constexpr u32 kFunctionReach = 64;
#endif

// Kept out of line so that the faulting instruction has an address in this function, and the
// volatile pointer keeps the load from being optimised away.
__attribute__((noinline)) int Inner() {
  const volatile int* p = reinterpret_cast<const volatile int*>(kReadAt);
  return *p + 1;
}
// The store and the addition after the call keep it from becoming a tail jump, so a return address
// inside this function lands on the stack. Outer is built the same way.
__attribute__((noinline)) int Middle() {
  const int v = Inner();
  g_Sink = v;
  return v + 2;
}
__attribute__((noinline)) int Outer() {
  const int v = Middle();
  g_Sink = v;
  return v + 3;
}

// Gives the address relative to the load base of its module, or 0 when the lookup fails. The child
// is a separate run of the program and may be loaded elsewhere, so only such offsets can be
// compared between the two processes.
u32 OffsetOf(const void* code) {
  Dl_info info;
  if (dladdr(code, &info) == 0 || info.dli_fbase == nullptr) return 0;
  return static_cast<u32>(reinterpret_cast<std::uintptr_t>(code) - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
}

// Runs only in the death test's child and doesn't return. The exit codes 3, 4 and 0 mark a failed
// startup, a failed mapping and a read that did not fault; none of them passes for death by
// SIGSEGV.
void FaultWithTheDumper(bool install) {
  glplattest::SetUpHeadlessVideo();
  glplattest::SetSmallMemoryKeys();
  gl_ScreenInfo screen{};
  if (!glplatStartup(&screen)) _exit(3);
  VIHostSetPresenter(SavePresented);
  ZKSetCopyClear(ZKColor{90, 150, 210, 255}, 0xFFFFFF);
  ZKSetTexCopySrc(0, 0, kW, kH);
  ZKCopyTexClearOnly();
  ZKDrawDone();
  // PROT_NONE makes the read fault. The flag refuses to replace an existing mapping, and the
  // result is compared with the requested address because a kernel that doesn't know the flag
  // treats the address as a hint.
  if (mmap(reinterpret_cast<void*>(kForbidden), 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
           -1, 0) != reinterpret_cast<void*>(kForbidden))
    _exit(4);
  if (install) {
    InstallCallStackDumper();
  } else {
    // A program without the dumper has no handler of its own (the sanitizer
    // build's runtime installs one, which would end the process by exit).
    signal(SIGSEGV, SIG_DFL);
  }
  g_Sink = Outer();
  _exit(0);
}

class CrashScreenFault : public ::testing::Test {
protected:
  // The threadsafe style starts the program afresh for the child. Removing the file first keeps a
  // picture from an earlier run from being taken for this one's.
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::remove(PresentedPath().c_str());
  }
  // A missing file gives an empty byte list, which the callers use as the sign that nothing was
  // presented.
  static Display Presented() {
    std::ifstream in(PresentedPath(), std::ios::binary);
    Display d;
    d.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return d;
  }
};

TEST_F(CrashScreenFault, AnInvalidReadShowsTheDumpAndEndsWithTheSignal) {
  EXPECT_EXIT(FaultWithTheDumper(/*install=*/true), testing::KilledBySignal(SIGSEGV), "");
  const Display d = Presented();
  ASSERT_EQ(d.bytes.size(), static_cast<size_t>(kW * kH * 2)) << "a dump was presented";

  // The background darkened from (90, 150, 210), within the conversion's rounding.
  const VIColour back = d.Rgb(600, 430);
  EXPECT_NEAR(back.r, 30, 3);
  EXPECT_NEAR(back.g, 50, 3);
  EXPECT_NEAR(back.b, 70, 3);

  // The threshold lies between the darkened background, whose luma is roughly 50, and the dimmest
  // text colour, near 150.
  const auto bright = [&](int x, int y) { return d.Luma(x, y) > 100; };
  // The match object keeps iterators into this string, so it must be a named variable that
  // outlives the reading of m[1].
  const std::string first = ReadText(15, 15, 60, bright);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(first, m, std::regex("Instruction at 0x([0-9a-f]+) \\(read from SRR0\\) attempted to")))
      << first;
  const u32 srr0 = static_cast<u32>(std::stoul(m[1].str(), nullptr, 16));
  const u32 inner = OffsetOf(reinterpret_cast<const void*>(&Inner));
  EXPECT_GE(srr0, inner);
  EXPECT_LT(srr0, inner + kFunctionReach) << "the faulting instruction is in Inner";
  char dar[64];
  std::snprintf(dar, sizeof(dar), "access invalid address 0x%x (read from DAR)", static_cast<unsigned>(kReadAt & 0xFFFFFFFFu));
  EXPECT_EQ(ReadText(15, 34, 60, bright), dar);
  // Only pairs with ink in both pixels are judged, x ^ 1 being the partner: 16 goes with 17. A
  // lone ink pixel shares its colour difference with the background and would not read as white.
  for (int x = 15; x < 15 + 40 * 11; ++x) {
    for (int y = 15; y < 15 + 18; ++y) {
      if (bright(x, y) && bright(x ^ 1, y)) {
        const VIColour c = d.Rgb(x, y);
        EXPECT_TRUE(c.r > 245 && c.g > 245 && c.b > 245) << "white fault text at " << x << ", " << y;
      }
    }
  }

  EXPECT_EQ(ReadText(15, 72, 10, bright), "Call Stack");
  EXPECT_EQ(ReadText(147, 72, 26, bright), "General Purpose Registers");
  // Colour where two ink pixels share their colour difference.
  const auto colourOfLine = [&](int x, int y, int cells) {
    for (int px = x; px < x + cells * 11; px += 2)
      for (int py = y; py < y + 18; ++py)
        if (bright(px, py) && bright(px + 1, py)) return d.Rgb(px, py);
    return VIColour{0, 0, 0};
  };
  const VIColour callStack = colourOfLine(15, 72, 10);
  EXPECT_NEAR(callStack.r, 255, 6);
  EXPECT_NEAR(callStack.g, 0x88, 6);
  EXPECT_NEAR(callStack.b, 0x88, 6);
  const VIColour registers = colourOfLine(147, 72, 26);
  EXPECT_NEAR(registers.r, 0x88, 6);
  EXPECT_NEAR(registers.g, 0x88, 6);
  EXPECT_NEAR(registers.b, 255, 6);

  std::vector<u32> stack;
  // Reads one line more than the dump may hold, so a seventeenth address would be collected and
  // fail the upper limit below.
  for (int i = 0; i < CRASHDUMP_MAX_FRAMES + 1; ++i) {
    const std::string line = ReadText(15, 91 + 19 * i, 10, bright);
    if (line.empty()) break;
    ASSERT_TRUE(std::regex_match(line, std::regex("[0-9a-f]{8}"))) << line;
    stack.push_back(static_cast<u32>(std::stoul(line, nullptr, 16)));
  }
  // Inner, Middle, Outer and FaultWithTheDumper make four frames at least.
  ASSERT_GE(stack.size(), 4u);
  ASSERT_LE(stack.size(), 16u);
  EXPECT_EQ(stack[0], srr0) << "the stack starts at the faulting instruction";
  const u32 middle = OffsetOf(reinterpret_cast<const void*>(&Middle));
  const u32 outer = OffsetOf(reinterpret_cast<const void*>(&Outer));
  // The comparison is strict because a return address lies after a call and can't be the
  // function's first byte. The faulting address above may equal the start.
  EXPECT_TRUE(stack[1] > middle && stack[1] < middle + kFunctionReach) << "returns into Middle";
  EXPECT_TRUE(stack[2] > outer && stack[2] < outer + kFunctionReach) << "returns into Outer";
}

TEST_F(CrashScreenFault, WithoutTheDumperNothingIsPresented) {
  EXPECT_EXIT(FaultWithTheDumper(/*install=*/false), testing::KilledBySignal(SIGSEGV), "");
  const Display d = Presented();
  bool drawn = false;
  for (size_t i = 0; i + 1 < d.bytes.size() && !drawn; i += 2) drawn = d.bytes[i] > 100;
  EXPECT_FALSE(drawn) << "no text reached the screen";
}

}  // namespace
