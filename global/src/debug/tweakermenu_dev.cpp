// The developer tweaker's menu, its commands and drawing, and the tweaker's
// own "Tweaker" folder.
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/debug/tweakconfig.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "global/src/debug/tweakermenu.h"

// The menu is a window of TWEAK_MENU_LINES lines on the flattened tree: gFirstVisibleTweakable
// says where the window starts, gVisibleTweakerNodes caches the nodes in it, and selection is a
// line in the window, not a list index. TweakUpdate turns a command into a selection move, a
// folder opened or closed, or a leaf changed by ChangeLeaf. TweakDraw only reads the cached nodes,
// so whatever opens, closes or scrolls must call UpdateVisibleTweakableList afterwards. Colour
// rows have an extra mode, held in tweakingColourIndex, in which the directions change their
// meaning.
TweakerNode* gVisibleTweakerNodes[TWEAK_MENU_LINES] = {};
s32 gFirstVisibleTweakable = 0;
s32 selection = 0;
bool visibleTweakableListInitialized = false;
s32 tweakingColourIndex = -1;

const tzColour TitleColour = {{255, 255, 255, 255}};
const tzColour OtherColour = {{255, 255, 64, 255}};
const tzColour TweakColour = {{64, 255, 255, 255}};
const tzColour TweakSelColour = {{255, 255, 255, 255}};

namespace {

// ---- the tweaker's own folder --------------------------------------------------------------------

TweakCFunc g_ConfigToTweak = {0, [] { ConfigToTweak(); }};
TweakCFunc g_TweakToConfig = {0, [] { TweakToConfig(); }};
TweakCFunc g_SaveUserConfig = {0, SaveUserConfig};
TweakCFunc g_LoadCommonConfig = {0, LoadCommonConfig};
TweakCFunc g_LoadUserConfig = {0, LoadUserConfig};
TweakCFunc g_WriteTweakerTree = {0, WriteTweakerTree};

// Each pointer must match its row's type, since ChangeLeaf and DrawLine cast it by that type
// alone.
const Tweakable TweakerTweaks[] = {
    {TWEAK_Title, nullptr, "Tweaker", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_ConfigToTweak, "Config To Tweak", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_TweakToConfig, "Tweak To Config", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_SaveUserConfig, "Save User Config", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_LoadCommonConfig, "Load Common Config", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_LoadUserConfig, "Load User Config", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_WriteTweakerTree, "Write Tweaker Tree to TweakerTree.txt", 0.0f, 0.0f, 0.0f, nullptr},
};

// The comma expression runs the registration during static initialisation and gives the constant
// its value.
const bool s_bTweakerTweaksRegistered =
    (TweakRegister(nullptr, TweakerTweaks, static_cast<int>(sizeof(TweakerTweaks) / sizeof(TweakerTweaks[0])),
                   /*runtime=*/false),
     true);

// ---- the flattened list ------------------------------------------------------------------------------

// Fills the lines from the children of folder on; false once the table is full.
bool FillLines(TweakerFolderNode& folder, s32& counter) {
  for (TweakerNode* child = folder.GetChildren(); child != nullptr; child = child->GetNext()) {
    if (counter >= gFirstVisibleTweakable + TWEAK_MENU_LINES) return false;
    if (counter >= gFirstVisibleTweakable) gVisibleTweakerNodes[counter - gFirstVisibleTweakable] = child;
    ++counter;
    TweakerFolderNode* sub = child->AsFolderNode();
    // A full table in a subfolder has to end the outer loops as well, so false is passed all the
    // way up.
    if (sub != nullptr && sub->IsOpen() && !FillLines(*sub, counter)) return false;
  }
  return true;
}

// True when nothing follows the node in the flattened list: neither it nor any
// ancestor below the root has a next sibling.
bool IsLastLine(const TweakerNode* node) {
  // The climb stops at the root, so whatever the root itself may be linked to does not count.
  const TweakerFolderNode* root = &GetTweakerRoot();
  for (; node != nullptr && node != root; node = node->GetParent())
    if (node->GetNext() != nullptr) return false;
  return true;
}

int CountChildren(const TweakerFolderNode& folder) {
  int n = 0;
  for (const TweakerNode* child = folder.GetChildren(); child != nullptr; child = child->GetNext()) ++n;
  return n;
}

template <typename T>
T Clamp(T value, T low, T high) {
  return value < low ? low : (value > high ? high : value);
}

// Left lowers, Right raises a leaf's value.
void ChangeLeaf(const Tweakable& row, eTweakDirection direction, int factor) {
  const int sign = direction == TWEAK_Right ? 1 : -1;
  const int low = static_cast<int>(row.minimum);
  const int high = static_cast<int>(row.maximum);
  // The product is cut to a whole number after the factor is applied: an increment of 0.5 gives 0
  // at factor 1 but 4 at factor 8. The Float case works out its own step to keep the fraction.
  const int step = sign * static_cast<int>(row.increment * static_cast<f32>(factor));
  switch (row.type) {
    case TWEAK_Int:
    case TWEAK_Enum: {
      s32& value = *static_cast<s32*>(row.pointer);
      value = Clamp(value + step, low, high);
      break;
    }
    case TWEAK_Short: {
      s16& value = *static_cast<s16*>(row.pointer);
      // The sum is formed and clamped as int and narrowed only afterwards, so it cannot wrap
      // first. The row's limits must themselves fit the narrower type, as in the Byte case below.
      value = static_cast<s16>(Clamp(value + step, low, high));
      break;
    }
    case TWEAK_Byte: {
      u8& value = *static_cast<u8*>(row.pointer);
      value = static_cast<u8>(Clamp(value + step, low, high));
      break;
    }
    case TWEAK_Float: {
      f32& value = *static_cast<f32*>(row.pointer);
      value = Clamp(value + static_cast<f32>(sign) * row.increment * static_cast<f32>(factor), row.minimum,
                    row.maximum);
      break;
    }
    case TWEAK_Bool: {
      u8& value = *static_cast<u8*>(row.pointer);
      // Both directions flip the value; the row's limits and increment play no part.
      value = value ? 0 : 1;
      break;
    }
    case TWEAK_Func: {
      TweakCFunc* record = static_cast<TweakCFunc*>(row.pointer);
      // This only flips the flag and does not call the function.
      record->isActive = record->isActive ? 0 : 1;
      break;
    }
    case TWEAK_MembFunc: {
      TweakMemberFuncBase* record = static_cast<TweakMemberFuncBase*>(row.pointer);
      record->isActive = record->isActive ? 0 : 1;
      break;
    }
    case TWEAK_ParmFunc: {
      TweakCParmFunc* record = static_cast<TweakCParmFunc*>(row.pointer);
      record->isActive = record->isActive ? 0 : 1;
      // The direction is kept in the record, so that Left and Right can be told apart later
      // although both flip the flag.
      record->direction = direction;
      break;
    }
    case TWEAK_Colour:
    case TWEAK_FloatColour: {
      // The first Right only enters channel editing, at red, and changes no value; Left does
      // nothing here.
      if (tweakingColourIndex < 0) {
        if (direction == TWEAK_Right) tweakingColourIndex = 0;
        break;
      }
      if (row.type == TWEAK_Colour) {
        u8& channel = static_cast<tzColour*>(row.pointer)->c[tweakingColourIndex];
        // At factor 8 a step is 32, so a channel at 250 is clamped to 255 instead of wrapping
        // round to 26.
        channel = static_cast<u8>(Clamp(channel + sign * TWEAK_COLOUR_STEP * factor, 0, 255));
      } else {
        f32& channel = static_cast<f32*>(row.pointer)[tweakingColourIndex];
        channel = Clamp(channel + static_cast<f32>(sign) * TWEAK_FLOAT_COLOUR_STEP * static_cast<f32>(factor), 0.0f,
                        1.0f);
      }
      break;
    }
    case TWEAK_GraphFloat:
    case TWEAK_GraphInt:
    case TWEAK_GraphFloatFunc:
    case TWEAK_GraphIntFunc: ToggleTweakGraph(&row); break;
    default: break;
  }
}

// ---- drawing --------------------------------------------------------------------------------------

eGLView View(int view) { return static_cast<eGLView>(view); }

// The colour's text columns on the selected line, one format per channel.
const char* const kColourChannelFormats[] = {"%4d                ", "     %4d           ",
                                             "          %4d      ", "               %4d"};
const char* const kFloatColourChannelFormats[] = {"%4.2f                ", "     %4.2f           ",
                                                  "          %4.2f      ", "               %4.2f"};

void DrawLine(int view, const TweakerNode& node, f32 x, f32 y, bool selected) {
  const eGLView v = View(view);
  if (node.IsFolder()) {
    glFontPrint(v, x, y, TitleColour, node.GetName());
  } else if (const Tweakable* row = node.GetTweakable()) {
    // The range test relies on the four graph types standing next to each other in the
    // enumeration, from TWEAK_GraphFloat to TWEAK_GraphIntFunc.
    const bool graph = row->type >= TWEAK_GraphFloat && row->type <= TWEAK_GraphIntFunc;
    if (graph) {
      char label[81];
      tzSNPrintf(label, sizeof(label), "Graph of %s", node.GetName());
      glFontPrint(v, x, y, OtherColour, label);
    } else {
      glFontPrint(v, x, y, OtherColour, node.GetName());
    }
    const tzColour& valueColour = selected ? TweakSelColour : TweakColour;
    const void* p = row->pointer;
    switch (row->type) {
      case TWEAK_Int: glFontPrintf(v, TWEAK_VALUE_COLUMN, y, valueColour, "%d", *static_cast<const s32*>(p)); break;
      case TWEAK_Enum: {
        // The names start at the row's minimum: with limits 2 to 4, the value 3 reads
        // enum_names[1]. A value outside the limits, or a row without names, shows "?" instead of
        // reading beyond the table.
        const int index = *static_cast<const s32*>(p) - static_cast<int>(row->minimum);
        const char* text = row->enum_names != nullptr && index >= 0 &&
                                   index <= static_cast<int>(row->maximum) - static_cast<int>(row->minimum)
                               ? row->enum_names[index]
                               : "?";
        // The text is aligned to end at column 50, so a name of six letters starts at column 44.
        const f32 column = TWEAK_ENUM_END_COLUMN - static_cast<f32>(std::strlen(text));
        glFontPrintf(v, column, y, valueColour, "%s", text);
        break;
      }
      case TWEAK_Bool:
        glFontPrint(v, TWEAK_VALUE_COLUMN, y, valueColour, *static_cast<const u8*>(p) ? "true" : "false");
        break;
      case TWEAK_Float:
        glFontPrintf(v, TWEAK_VALUE_COLUMN, y, valueColour, "%f", static_cast<double>(*static_cast<const f32*>(p)));
        break;
      case TWEAK_Short: glFontPrintf(v, TWEAK_VALUE_COLUMN, y, valueColour, "%d", *static_cast<const s16*>(p)); break;
      case TWEAK_Byte: glFontPrintf(v, TWEAK_VALUE_COLUMN, y, valueColour, "%d", *static_cast<const u8*>(p)); break;
      case TWEAK_Func:
        glFontPrint(v, TWEAK_VALUE_COLUMN, y, valueColour, static_cast<const TweakCFunc*>(p)->isActive ? "on" : "off");
        break;
      case TWEAK_ParmFunc:
        glFontPrint(v, TWEAK_VALUE_COLUMN, y, valueColour,
                    static_cast<const TweakCParmFunc*>(p)->isActive ? "on" : "off");
        break;
      case TWEAK_MembFunc:
        glFontPrint(v, TWEAK_VALUE_COLUMN, y, valueColour,
                    static_cast<const TweakMemberFuncBase*>(p)->isActive ? "on" : "off");
        break;
      case TWEAK_Colour: {
        const tzColour& c = *static_cast<const tzColour*>(p);
        glFontPrintf(v, TWEAK_VALUE_COLUMN, y, TweakColour, "%4d %4d %4d %4d", c.c[0], c.c[1], c.c[2], c.c[3]);
        // The edited channel is printed a second time over the row of four. Its format has spaces
        // in place of the other channels, so the number lands on its own column: ten spaces come
        // before channel 2.
        if (selected && tweakingColourIndex >= 0)
          glFontPrintf(v, TWEAK_VALUE_COLUMN, y, TweakSelColour, kColourChannelFormats[tweakingColourIndex],
                       c.c[tweakingColourIndex]);
        // The name is printed again in the colour being edited, as a sample. Alpha is forced to
        // 255 so that a transparent colour still leaves the name readable.
        tzColour shown = c;
        shown.c[TZ_COLOUR_ALPHA] = 255;
        glFontPrint(v, x, y, shown, node.GetName());
        break;
      }
      case TWEAK_FloatColour: {
        const f32* c = static_cast<const f32*>(p);
        glFontPrintf(v, TWEAK_VALUE_COLUMN, y, TweakColour, "%4.2f %4.2f %4.2f %4.2f", static_cast<double>(c[0]),
                     static_cast<double>(c[1]), static_cast<double>(c[2]), static_cast<double>(c[3]));
        if (selected && tweakingColourIndex >= 0)
          glFontPrintf(v, TWEAK_VALUE_COLUMN, y, TweakSelColour, kFloatColourChannelFormats[tweakingColourIndex],
                       static_cast<double>(c[tweakingColourIndex]));
        tzColour shown;
        // Clamping comes before the conversion because a float beyond the u8 range has no defined
        // result. A channel of 1.5 shows as 255.
        shown.Set(static_cast<u8>(Clamp(c[0], 0.0f, 1.0f) * 255.0f), static_cast<u8>(Clamp(c[1], 0.0f, 1.0f) * 255.0f),
                  static_cast<u8>(Clamp(c[2], 0.0f, 1.0f) * 255.0f), 255);
        glFontPrint(v, x, y, shown, node.GetName());
        break;
      }
      case TWEAK_GraphFloat:
      case TWEAK_GraphInt:
      case TWEAK_GraphFloatFunc:
      case TWEAK_GraphIntFunc:
        // For graph rows the increment is read as an on/off flag, not as a step.
        glFontPrint(v, TWEAK_VALUE_COLUMN, y, valueColour, row->increment != 0.0f ? "on" : "off");
        break;
      default: break;
    }
  }
  if (selected) glFontPrint(v, x - 1.0f, y, TitleColour, "o");
}

}  // namespace

// ---- the line table and the selection ------------------------------------------------------------

void UpdateVisibleTweakableList() {
  // The lines are cleared first because FillLines writes only those it reaches. A list shorter
  // than the window would otherwise keep old nodes at the bottom.
  for (TweakerNode*& line : gVisibleTweakerNodes) line = nullptr;
  TweakerFolderNode& root = GetTweakerRoot();
  root.m_isOpen = 1;
  s32 counter = 0;
  FillLines(root, counter);
}

void ScrollTweaker(int lines) {
  // The index is not clamped here. DecSel scrolls up only from above 0, and IncSel scrolls down
  // only when the selected node is not the last, so other callers need a check of their own.
  gFirstVisibleTweakable += lines;
  UpdateVisibleTweakableList();
}

void IncSel() {
  const TweakerNode* node = gVisibleTweakerNodes[selection];
  if (node == nullptr) return;
  const TweakerFolderNode* folder = node->AsFolderNode();
  const bool openFolder = folder != nullptr && folder->IsOpen();
  // IsLastLine looks at siblings and ancestors only, so an open folder is excepted: its children
  // come after it in the list.
  if (!openFolder && IsLastLine(node)) return;
  if (selection + 1 < numTweaks) ++selection;
  if (selection >= TWEAK_MENU_LINES) {
    selection = TWEAK_MENU_LINES - 1;
    ScrollTweaker(1);
  }
  UpdateVisibleTweakableList();
}

void DecSel() {
  --selection;
  if (selection < 0) {
    selection = 0;
    // At the top of the list neither the selection nor the window can move further, so the command
    // has no effect.
    if (gFirstVisibleTweakable > 0) ScrollTweaker(-1);
  }
  UpdateVisibleTweakableList();
}

// ---- commands --------------------------------------------------------------------------------------

void TweakUpdate(eTweakDirection direction, bool accelerate) {
  TweakerNode* node = gVisibleTweakerNodes[selection];
  // An empty line may only mean that the table is out of date, so it is rebuilt once before the
  // command is dropped.
  if (node == nullptr) {
    UpdateVisibleTweakableList();
    node = gVisibleTweakerNodes[selection];
    if (node == nullptr) return;
  }

  if (direction == TWEAK_Back) {
    TweakerFolderNode* parent = node->GetParent();
    if (parent != nullptr && parent != &GetTweakerRoot()) {
      // In depth-first order a parent stands above its children, so moving up finds it, scrolling
      // if needed. The folder is closed only once it is selected; closing it earlier would take
      // the selected node out of the list. The test for the top of the list keeps the loop from
      // running for ever.
      while (gVisibleTweakerNodes[selection] != parent) {
        if (selection == 0 && gFirstVisibleTweakable == 0) break;
        DecSel();
      }
      parent->m_isOpen = 0;
    }
    UpdateVisibleTweakableList();
    tweakingColourIndex = -1;
    return;
  }

  const int lines = accelerate ? TWEAK_MENU_ACCEL_LINES : 1;
  const int factor = accelerate ? TWEAK_MENU_ACCEL_FACTOR : 1;

  if (tweakingColourIndex >= 0) {
    if (direction == TWEAK_Left || direction == TWEAK_Right) {
      // Moving left from channel 0 gives -1, which ends the editing. Moving right stops at channel
      // 3.
      tweakingColourIndex = Clamp(tweakingColourIndex + (direction == TWEAK_Right ? 1 : -1), -1, 3);
      return;
    }
    // While a channel is edited, Up and Down are turned into Right and Left. They then pass the
    // selection branch below and reach ChangeLeaf as raise and lower.
    direction = direction == TWEAK_Up ? TWEAK_Right : TWEAK_Left;
  }

  if (TweakerFolderNode* folder = node->AsFolderNode()) {
    if (direction == TWEAK_Right) {
      folder->m_isOpen = 1;
      UpdateVisibleTweakableList();
      const int children = CountChildren(*folder);
      for (int i = 0; i < children; ++i) IncSel();
      for (int i = 0; i < children; ++i) DecSel();
      UpdateVisibleTweakableList();
    } else if (direction == TWEAK_Left) {
      // Closing removes only lines below the folder, so the selection still points at it.
      folder->m_isOpen = 0;
      UpdateVisibleTweakableList();
    }
  }

  if (direction == TWEAK_Up || direction == TWEAK_Down) {
    for (int i = 0; i < lines; ++i) {
      if (direction == TWEAK_Up)
        DecSel();
      else
        IncSel();
    }
    tweakingColourIndex = -1;
    return;
  }

  // A folder has been dealt with above and has no value to change.
  if (node->IsFolder()) return;
  const Tweakable* row = node->GetTweakable();
  if (row == nullptr || row->pointer == nullptr) return;
  // The row is noted even if the clamp then leaves its value as it was.
  NoteRecentTweak(row);
  ChangeLeaf(*row, direction, factor);
}

// ---- drawing ----------------------------------------------------------------------------------------

void TweakDraw(int view) {
  // The table is built before the screenshot test, so the first call prepares it even when it
  // draws nothing.
  if (!visibleTweakableListInitialized) {
    UpdateVisibleTweakableList();
    visibleTweakableListInitialized = true;
  }
  if (glx_ScreenShot) return;

  glStateBundle saved;
  glStateSave(saved);
  tzColour background;
  background.Set(0, 0, 0, TWEAK_MENU_ALPHA);
  DrawTextRectangle(view, TWEAK_MENU_LEFT, TWEAK_MENU_TOP, TWEAK_MENU_RIGHT, TWEAK_MENU_BOTTOM, 0.0f, background,
                    /*pad=*/true);
  // DrawTextRectangle leaves its blending state current, so it is undone here before the text
  // starts from a new save.
  glStateRestore(saved);

  glStateSave(saved);
  glFontBegin(/*shadow=*/false);
  for (int i = 0; i < TWEAK_MENU_LINES; ++i) {
    const TweakerNode* node = gVisibleTweakerNodes[i];
    if (node == nullptr) continue;
    DrawLine(view, *node, static_cast<f32>(node->m_Depth * 2 + 2), static_cast<f32>(i + 2), i == selection);
  }
  glFontEnd();
  glStateRestore(saved);
}

// ---- the ini files ----------------------------------------------------------------------------------

void LoadUserConfig() {
  Config::Global().LoadFromFile("user.ini");
  // This runs whatever the load did, so without a readable file the variables take what the store
  // already holds.
  ConfigToTweak();
}

void LoadCommonConfig() { Config::Global().LoadFromFile("common.ini"); }

void SaveUserConfig() { Config::Global().ApplyToFile("user.ini", "user.ini"); }
