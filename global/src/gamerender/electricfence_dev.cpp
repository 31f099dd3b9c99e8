// The electric fence's developer rows: its settings and the count of patches.
#include <cstdio>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glfont.h"
#include "global/src/gamerender/electricfence.h"

namespace {
constexpr f32 kCountTextX = 28.0f;
constexpr f32 kCountTextY = 32.0f;
TweakCFunc s_tfNumActiveFences = {0, DrawNumActiveFences};
}  // namespace

void DrawNumActiveFences() {
  char text[32];
  // The count is formatted into a fixed buffer. snprintf cuts the text at 31 characters plus the
  // terminator, so a longer wording would be clipped, not overrun the buffer.
  std::snprintf(text, sizeof text, "%d fences active", GetNumActiveElectricFences());
  glFontBegin(/*shadow=*/false);
  glFontPrint(GLV_Debug, kCountTextX, kCountTextY, tzColour{{255, 255, 255, 255}}, text);
  glFontEnd();
}

// A const array at namespace scope has internal linkage by default. This extern declaration, seen
// first, lets other source files name the table.
extern const Tweakable electricfence_tweaks[4];
const Tweakable electricfence_tweaks[4] = {
    {TWEAK_Title, nullptr, "ElectricFence", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &sfGridTextureSize, "Grid texture size", 0.0f, 20.0f, 0.1f, nullptr},
    {TWEAK_Float, &sfFadeOutTime, "Fade out time", 0.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Func, &s_tfNumActiveFences, "Num active fences", 0.0f, 1.0f, 1.0f, nullptr},
};
