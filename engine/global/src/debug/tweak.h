// The developer tweaker's tables: the rows code registers to have its values
// tuned and its debug functions run from the tweaker menu.
//
// For now registration only records the tables (the menu that builds them into
// a tree and shows them comes later); nothing is shown.  The release
// configuration has no tweaker: its tuned values are plain constants, and only
// the row types stay visible so shared tables still compile.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants ---------------------------------------------------------------------------

// Registration records kept, in registration order.
constexpr int TWEAK_MAX_INIT_RECORDS = 256;
// Rows of the runtime store, which holds the copies of runtime tables.
constexpr int TWEAK_MAX_RUNTIME_TWEAKABLES = 256;
// Bytes of a folder path or a copied row name, the terminator included.
constexpr int TWEAK_NAME_SIZE = 40;

// ---- enums -------------------------------------------------------------------------------

// The kind of a row: what its pointer points to and which other fields matter.
enum eTweakType : s32 {
  TWEAK_Int = 0,             // s32; minimum, maximum (truncated to int), increment
  TWEAK_Enum = 1,            // s32, shown through enum_names
  TWEAK_Bool = 2,            // one byte, 0 false
  TWEAK_Float = 3,           // f32; minimum, maximum, increment
  TWEAK_Short = 4,           // s16, as Int
  TWEAK_Byte = 5,            // u8, as Int
  TWEAK_Func = 6,            // TweakCFunc; increment 0 one shot, else every frame while on
  TWEAK_ParmFunc = 7,        // TweakCParmFunc
  TWEAK_MembFunc = 8,        // TweakMemberFuncBase
  TWEAK_Colour = 9,          // tzColour
  TWEAK_FloatColour = 10,    // four floats 0 to 1
  TWEAK_GraphFloat = 11,     // f32 to graph; increment written by the tweaker
  TWEAK_GraphInt = 12,       // s32 to graph
  TWEAK_GraphFloatFunc = 13, // float function to graph
  TWEAK_GraphIntFunc = 14,   // int function to graph
  TWEAK_Title = 15,          // no pointer; name the folder, minimum the holding folder's depth
  TWEAK_Num = 16             // count of kinds, not a row kind
};

// The direction the developer pressed on a row.
enum eTweakDirection : s32 {
  TWEAK_Up = 0,
  TWEAK_Down = 1,
  TWEAK_Left = 2,
  TWEAK_Right = 3,
  TWEAK_Back = 4
};

// ---- function records ---------------------------------------------------------------------

// The record of a TWEAK_Func row: the tweaker sets isActive when the row is
// chosen; the owner clears it after acting.
struct TweakCFunc {
  u8 isActive = 0;
  void (*function)() = nullptr;
};

// The record of a TWEAK_ParmFunc row: called with the direction of the last
// Left or Right press, which is cleared to 0 after each call.
struct TweakCParmFunc {
  u8 isActive = 0;
  eTweakDirection direction = TWEAK_Up;
  void (*function)(eTweakDirection) = nullptr;
};

// The record of a TWEAK_MembFunc row: a member function of some object.
class TweakMemberFuncBase {
public:
  virtual ~TweakMemberFuncBase() = default;
  // Runs the row's function.
  virtual void Call() = 0;

  u8 isActive = 0;
};

template <class T>
class TweakMemberFunc : public TweakMemberFuncBase {
public:
  TweakMemberFunc(T* object, void (T::*function)()) : m_Class(object), m_Fn(function) {}
  // Calls m_Fn on m_Class.
  void Call() override { (m_Class->*m_Fn)(); }

  T* m_Class;
  void (T::*m_Fn)();
};

// ---- rows ------------------------------------------------------------------------------------

// One row of a tweak table.  A table is a plain array of rows in the caller's data.
struct Tweakable {
  eTweakType type;
  void* pointer;            // the tuned value, or a function row's record
  const char* name;         // label, configuration tag and identity
  f32 minimum;
  f32 maximum;
  f32 increment;
  const char** enum_names;  // TWEAK_Enum rows only

  // A function row's record.
  TweakCFunc* GetCFunc() const { return static_cast<TweakCFunc*>(pointer); }
};

#if !TZ_RELEASE

// ---- registration records --------------------------------------------------------------------

// One registered table, in registration order.
struct t_tweakInitRecord {
  char parent[TWEAK_NAME_SIZE];  // the folder path given, at most 39 characters; empty for the root
  const Tweakable* pTweaks;      // the caller's table, or its copy in the runtime store
  s32 numTweaks;
  u8 processed;                  // built into the tweaker's tree
};

extern t_tweakInitRecord gTweakerInitRecords[TWEAK_MAX_INIT_RECORDS];
extern s32 numInitRecords;
extern Tweakable runtimeTweakables[TWEAK_MAX_RUNTIME_TWEAKABLES];
extern char runtimeTweakableNames[TWEAK_MAX_RUNTIME_TWEAKABLES][TWEAK_NAME_SIZE];
extern s32 numRuntimeTweakables;

// ---- registration ------------------------------------------------------------------------------

// Registers count rows from table under the top-level folder path (null or
// empty for the root).  Without runtime the record points at the caller's
// table, which must outlive the program (static tables); with runtime the rows
// and their names are copied, so the caller's table may be temporary.  A table
// that does not fit the record or runtime store is refused and reported.
void TweakRegister(const char* path, const Tweakable* table, int count, bool runtime);

#endif  // !TZ_RELEASE
