// Text: the heading font's description parsed as the font manager parses it
// on every entry into the front end, a paragraph laid out in a menu's text
// box, and that paragraph drawn into a view once a frame, on the headless
// graphics stand-in with the disc's own font and pages (the frame send is not
// timed).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_headless.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/font/fontmanager.h"
#include "engine/global/src/font/textbox.h"
#include "engine/global/src/font/tzfont.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/loader/bundle.h"
#include "engine/lunabox/src/glplat/glplat.h"

namespace {

constexpr const char* kBundle = "art/fe/fonts/engfontheading24.res";
constexpr const char* kFile = "fe/fonts/engfontheading24";
constexpr const char* kName = "cepoitalic24";
constexpr eGLView kView = GLV_Anark;

// A menu's help text: about 300 characters, a colour change and a paragraph.
const char kParagraph[] =
    "Pick the five who start the match. {clr:FFD000}Hold the shoulder button{clr:p} to see each player's "
    "form and stamina before you choose, and press the button again to swap two players.{p}Substitutes can "
    "come on at any break in play; a player sent off cannot be replaced until the final whistle.";

std::vector<unsigned short> Wide(const char* text) {
  std::vector<unsigned short> out;
  for (const char* c = text; *c != '\0'; ++c) out.push_back(static_cast<unsigned char>(*c));
  out.push_back(0);
  return out;
}

// The disc's heading font, loaded once with its pages.
tzFont* HeadingFont() {
  static tzFont* font = nullptr;
  if (font != nullptr) return font;
  benchheadless::Start();
  FontManager::CreateInstance();
  if (!FontManager::s_pInstance->LoadFont(kBundle, kFile, kName)) {
    std::fprintf(stderr, "bench: the font %s of %s does not load\n", kFile, kBundle);
    std::exit(1);
  }
  font = FontManager::s_pInstance->GetFontByHashID(tzStringLowerHash(kName));
  return font;
}

void BM_ParseHeadingFont(benchmark::State& state) {
  benchheadless::Start();
  BundleFile bundle;
  BundleFileDirectoryEntry entry = {};
  if (!bundle.Open(kBundle) || !bundle.GetFileInfo(tzStringHash(kFile), &entry, false)) {
    state.SkipWithError("the heading font's bundle cannot be read");
    return;
  }
  // Disc reads go into 32-byte aligned buffers, as the font manager's does.
  char* text = static_cast<char*>(TZ_MALLOC(entry.nSize, 32, true, "Bench/Description"));
  const bool read = bundle.ReadFile(tzStringHash(kFile), text, entry.nSize);
  bundle.Close();
  tzFont check;
  if (!read || !check.Load(kFile, text, entry.nSize, tzStringLowerHash(kName)) || check.m_KernTableSize == 0) {
    tzFree(text);
    state.SkipWithError("the heading font's description cannot be read");
    return;
  }
  for (auto _ : state) {
    tzFont font;
    benchmark::DoNotOptimize(font.Load(kFile, text, entry.nSize, tzStringLowerHash(kName)));
  }
  tzFree(text);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(entry.nSize));
}
BENCHMARK(BM_ParseHeadingFont)->Unit(benchmark::kMicrosecond);

void BM_LayOutParagraph(benchmark::State& state) {
  const tzFont* font = HeadingFont();
  const std::vector<unsigned short> text = Wide(kParagraph);
  std::vector<unsigned short> codes(text.size());
  const FontCharString fcs(text.data(), font, codes.data(), static_cast<u32>(codes.size()));
  StringDrawInfo info = {};
  for (auto _ : state) {
    tzTextBox::ProcessString(&fcs, font, tzVector2{{{420.0f, 400.0f}}}, AlignCenter | VAlignCenter, nullptr, info);
    benchmark::DoNotOptimize(info.RowCount);
  }
  state.counters["rows"] = info.RowCount;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size() - 1));
}
BENCHMARK(BM_LayOutParagraph)->Unit(benchmark::kMicrosecond);

void BM_ConvertAndDrawParagraph(benchmark::State& state) {
  const tzFont* font = HeadingFont();
  const std::vector<unsigned short> text = Wide(kParagraph);
  std::vector<unsigned short> codes(text.size());
  tzColour white;
  white.Set(255, 255, 255, 255);
  StringDrawInfo info = {};
  for (auto _ : state) {
    gl_ViewReset();
    glplatFrameAllocNextFrame();
    const FontCharString fcs(text.data(), font, codes.data(), static_cast<u32>(codes.size()));
    tzTextBox::ProcessString(&fcs, font, tzVector2{{{420.0f, 400.0f}}}, AlignCenter | VAlignCenter, nullptr, info);
    tzTextBox::DrawString(info, tzVector2{{{100.0f, 40.0f}}}, white, kView);
  }
  state.counters["pages"] = font->m_PageCount;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size() - 1));
}
BENCHMARK(BM_ConvertAndDrawParagraph)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
