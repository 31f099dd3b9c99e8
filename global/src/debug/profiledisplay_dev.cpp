// The profiler's frame step, its pad commands and its display.
#include "global/src/debug/profiledisplay.h"

#include <cstdio>

#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/debug/tweakermenu.h"

// The profiler's frame step counts a frame if it was being snapped, takes one pad command, draws
// the timing tree and then decides whether the next frame starts a new measurement. frequencyIndex
// runs from 0 to gProfileFrequency - 1, and the tree is reset only when it is 0, so the figures
// stay on screen between snaps. With a frequency of 4, a reset is followed by one counted call and
// three that show the same tree. The display walks the expanded nodes and shares pCurrentSelection
// with the pad commands.
s32 frequencyIndex = 0;

namespace {

constexpr int kProfileLineSize = 256;
constexpr int kProfileTweakerLine = 20;
constexpr f32 kProfileBackgroundColumns = 55.0f;
const tzColour kProfileWhite = {{255, 255, 255, 255}};
const tzColour kProfileParentColour = {{255, 255, 200, 200}};
const tzColour kProfileBackground = {{0, 0, 0, 192}};

struct ProfileAction {
  ePadActions action;
  eProfileUpdate command;
};
// Order is priority: TakePadCommand stops at the first row just pressed, so left and up pressed
// together only collapse.
constexpr ProfileAction kProfileActions[] = {
    {PAD_DPAD_LEFT, ePU_COLLAPSE},
    {PAD_DPAD_RIGHT, ePU_EXPAND},
    {PAD_DPAD_UP, ePU_MOVE_UP},
    {PAD_DPAD_DOWN, ePU_MOVE_DOWN},
    {PAD_TWEAKER_ACCEL, ePU_TOGGLE_GRAPH},
};

// Pad 1 is returned without a connection test and may be null, so the caller has to check.
cGlobalPad* ProfilePad() {
  cGlobalPad* pad = cPadManager::GetPad(0);
  if (pad != nullptr && pad->IsConnected()) return pad;
  return cPadManager::GetPad(1);
}

void TakePadCommand() {
  cGlobalPad* pad = ProfilePad();
  if (pad == nullptr) return;
  for (const ProfileAction& a : kProfileActions) {
    if (!pad->JustPressed(a.action, true)) continue;
    ProfileUpdate(a.command);
    return;
  }
}

// The walk is depth first. line is a reference, so a nested call moves its caller's next row down
// past the grandchildren it printed.
void ListChildren(eGLView view, CProfileNode* parent, int indent, int& line, f32 frameMilliseconds) {
  char text[kProfileLineSize];
  for (CProfileIterator it(parent); !it.Is_Done(); it.Next()) {
    CProfileNode* child = it.CurrentChild;
    FormatProfileLine(text, kProfileLineSize, child, indent, frameMilliseconds);
    glFontPrint(view, 0.0f, static_cast<f32>(line), child->Child != nullptr ? kProfileParentColour : kProfileWhite, text);
    ++line;
    if (child->bIsExpanded) ListChildren(view, child, indent + 2, line, frameMilliseconds);
  }
}

}  // namespace

// The mark's width grows as the call count's shrinks: indent 0 gives 1 and 10, indent 4 gives 5
// and 6. Both add up to 11, which keeps the later columns aligned.
int FormatProfileLine(char* text, int size, const CProfileNode* node, int indent, f32 frameMilliseconds) {
  const char* mark = node->Child == nullptr ? " " : (node->bIsExpanded ? "-" : "+");
  const f32 ofFrame = frameMilliseconds > 0.0f ? 100.0f * node->TotalTime / frameMilliseconds : 0.0f;
  f32 ofParent = 100.0f;
  const CProfileNode* parent = node->Parent;
  // A node of 2 ms under a parent of 8 ms shows 25. A parent without calls leaves 100, and one
  // with calls but no time gives 0 instead of a division by zero.
  if (parent != nullptr && parent->TotalCalls != 0)
    ofParent = parent->TotalTime > 0.0f ? 100.0f * node->TotalTime / parent->TotalTime : 0.0f;
  const int length = std::snprintf(text, static_cast<size_t>(size), "%s %s %*s%-5.2f %*d %5.1f %5.1f %s",
                                   node == pCurrentSelection ? ">" : " ", node->bIsBeingGraphed ? "G" : " ",
                                   indent + 1, mark, static_cast<double>(node->TotalTime), 10 - indent,
                                   node->TotalCalls, static_cast<double>(ofFrame), static_cast<double>(ofParent),
                                   node->Name);
  if (length < 0) return 0;
  // snprintf returns the length the whole text would have had, so a cut line reports size - 1, the
  // characters really stored.
  return length < size ? length : size - 1;
}

void DisplayProfileInfo(eGLView view, int x, int y) {
  if (pCurrentSelection == nullptr) pCurrentSelection = CProfileManager::Get_Root()->Child;
  glStateBundle saved;
  glStateSave(saved);
  glFontBegin(/*shadow=*/false);
  int line = y;
  glFontPrintf(view, static_cast<f32>(x), static_cast<f32>(line), kProfileWhite, "  ms / frame    #call  %%frm  %%prt name");
  line += 2;
  ListChildren(view, CProfileManager::Get_Root(), 0, line, CProfileManager::Get_Time_Since_Reset());
  ++line;
  glFontPrint(view, 0.0f, static_cast<f32>(line), kProfileWhite, "Note:  To show a real-time profiler graph of any node,");
  glFontPrint(view, 0.0f, static_cast<f32>(line + 1), kProfileWhite, "Hit the A button, then exit the profiler and tweaker");
  line += 2;
  glFontEnd();
  // The rectangle comes after the text because line holds the list's height only then.
  DrawTextRectangle(GLV_FrontEnd, static_cast<f32>(x), static_cast<f32>(y), static_cast<f32>(x) + kProfileBackgroundColumns,
                    static_cast<f32>(line), 0.0f, kProfileBackground, /*pad=*/true);
  glStateRestore(saved);
}

void UpdateProfile() {
  if (CProfileManager::bSnapThisFrame) CProfileManager::Increment_Frame_Counter();
  if (g_bProfiling) {
    if (!g_bTweaking) TakePadCommand();
    DisplayProfileInfo(GLV_Debug, 0, g_bTweaking ? kProfileTweakerLine : 0);
  }
  CProfileManager::bSnapThisFrame = frequencyIndex == 0;
  if (CProfileManager::bSnapThisFrame) CProfileManager::Reset();
  // A frequency of zero or less counts as 1, which keeps the modulo valid and resets on every
  // call.
  const s32 frequency = gProfileFrequency > 0 ? gProfileFrequency : 1;
  frequencyIndex = (frequencyIndex + 1) % frequency;
}
