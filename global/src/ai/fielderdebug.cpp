// The field player's debug display.
#include "global/src/ai/fielderdebug.h"

#include <cstdio>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/debugtext.h"
#include "global/src/ai/debugvalue.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/presentation.h"

// Packs a fielder's action, desire, animation, clip time and speed into one integer, and in
// development builds draws them as text above the character. GetDebugValue fills a
// FielderDebugState from the live fielder and packs it. ReplayDebugDraw reads the live fielder
// when it is handed -1 and otherwise unpacks the value it was given. Packing stores the bit width
// in the global below and unpacking needs it, so a value must have been packed before one can be
// read back.
int g_DebugFielderReplayPackedBits = -1;

#if !TZ_RELEASE
bool gbShowFielderAnim = false;
bool gbShowFielderStates = false;
bool gbShowCurrentDesires = false;
bool gbShowID = false;
int gnFielderID = -1;
f32 g_fTextDistAboveHead = 1.0f;
int g_DebugFielderReplayTicksToWriteFuzzySyncup = 120;
#endif

namespace {

// The display's name of each action, by state.
const char* const kActionNames[NUM_FIELDER_ACTIONS] = {
    "DEKE",          "ELECTROCUTION",    "HIT",          "HIT_REACT",
    "IDLE_TURN",     "LATE_ONETIMER_FROM_VOLLEY",        "Unknown",          "Unknown",
    "ONETIMER",      "ONETOUCH_PASS_FROM_VOLLEY",        "PASS",             "POST_WHISTLE",
    "RECEIVE_PASS",  "RUNNING",          "RUNNING_WB",   "RUNNING_WB_TURBO",
    "RUNNING_WB_TURBO_TURN",             "SHOT",         "SHOOT_TO_SCORE",   "SLIDE_ATTACK",
    "SLIDE_ATTACK_REACT",                "BOMB_REACT",   "SHELL_REACT",      "BANANA_REACT",
    "STS_HIT_REACT", "SQUISH_REACT",     "SLIDE_ATTACK_FAIL",                "WAIT",
};

#if !TZ_RELEASE
// The head's height over the character's position.
constexpr f32 kHeadHeight = 1.8f;
// The selected player's lines below the reference point.
constexpr f32 kAnimLineDrop = 0.15f;
constexpr f32 kStateLineDrop = 0.3f;
// The replay's game time, at the top left (text cells).
constexpr f32 kGameTimeColumn = 2.0f;
constexpr f32 kGameTimeRow = 2.0f;

bool FielderDebugInReplay() {
  if (tzTaskManager::m_pInstance == nullptr) return false;
  return (CurrentGameState() & (GAMESTATE_AUTO_REPLAY | GAMESTATE_USER_REPLAY)) != 0;
}

f32 FielderDebugReplayTime() {
  const ReplayManager* replay = ReplayManager::Instance();
  return replay != nullptr ? replay->mTime : 0.0f;
}

const char* FielderAnimName(const cFielder& fielder, s32 anim) {
  // The fielder's own inventory is asked first and the global table second. An index that fits
  // neither gives "Unknown", so a bad recorded value cannot read past a table.
  const cAnimInventory* inventory = fielder.m_pAnimInventory;
  if (inventory != nullptr && inventory->m_pAnimProperties != nullptr && anim >= 0 &&
      anim < inventory->m_nNumProperties)
    return inventory->m_pAnimProperties[anim].enumName;
  if (anim >= 0 && anim < NUM_GLOBAL_ANIM_PROPERTIES) return GLOBALAnimProperties[anim].enumName;
  return "Unknown";
}

tzVector3 FielderTextLowered(const tzVector3& v, f32 drop) {
  tzVector3 out = v;
  out.z -= drop;
  return out;
}

// Calls of the replay drawing since the last sync record.
int s_nReplayDrawCalls = 0;
#endif

}  // namespace

const char* GetFielderActionDebugName(s32 action) {
  if (action < 0 || action >= NUM_FIELDER_ACTIONS) return "Unknown";
  return kActionNames[action];
}

int PackFielderDebugState(const FielderDebugState& state) {
  // The order of these calls and their maxima are the format. UnpackFielderDebugState must take
  // the same fields in the same order, so a change here needs the same change there.
  DebugValuePacker packer;
  packer.Add(state.action, FIELDER_DEBUG_MAX_ACTION);
  packer.Add(state.desire, FIELDER_DEBUG_MAX_DESIRE);
  packer.Add(state.anim, FIELDER_DEBUG_MAX_ANIM);
  packer.Add(DebugValueHundredths(state.clipTime, FIELDER_DEBUG_MAX_CLIP_TIME), FIELDER_DEBUG_MAX_CLIP_HUNDREDTHS);
  packer.Add(state.speed, FIELDER_DEBUG_MAX_SPEED_VALUE);
  // The maxima 28, 29, 119, 500 and 10 need 5, 5, 7, 9 and 4 bits, 30 in all, which fits a 32-bit
  // integer with two bits to spare.
  g_DebugFielderReplayPackedBits = packer.Width();
  return packer.Value();
}

FielderDebugState UnpackFielderDebugState(int value) {
  DebugValueUnpacker unpacker(value, g_DebugFielderReplayPackedBits);
  FielderDebugState state;
  state.action = unpacker.Take(FIELDER_DEBUG_MAX_ACTION);
  state.desire = unpacker.Take(FIELDER_DEBUG_MAX_DESIRE);
  state.anim = unpacker.Take(FIELDER_DEBUG_MAX_ANIM);
  // Undoes the hundredths of the packing: 1.25 s travels as 125 and comes back as 1.25, and
  // anything finer is lost.
  state.clipTime = static_cast<f32>(unpacker.Take(FIELDER_DEBUG_MAX_CLIP_HUNDREDTHS)) / 100.0f;
  state.speed = unpacker.Take(FIELDER_DEBUG_MAX_SPEED_VALUE);
  return state;
}

int cFielder::GetDebugValue() {
  FielderDebugState state;
  state.action = m_eActionState;
  state.desire = m_eFielderDesireState;
  state.anim = m_eAnimID;
  state.clipTime = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  // Rounded to the nearest whole speed, within 0 to 10.
  const f32 speed = m_fDesiredSpeed > 0.0f ? m_fDesiredSpeed : 0.0f;
  // A speed of 3.6 becomes 4.1 and is cut to 4. From 10 upwards the cap is taken without the cast,
  // so a very large speed cannot overflow the integer.
  state.speed = speed < FIELDER_DEBUG_MAX_SPEED ? static_cast<s32>(speed + 0.5f) : FIELDER_DEBUG_MAX_SPEED_VALUE;
  return PackFielderDebugState(state);
}

void cFielder::ReplayDebugDraw(int nIndex, const DrawableCharacter& drawable) {
#if !TZ_RELEASE
  FielderDebugState state;
  // -1 asks for the live state. The action field of a packed value stops at 28 and never has all
  // its bits set, so no recorded state can be mistaken for it.
  if (nIndex == -1) {
    state.action = m_eActionState;
    state.desire = m_eFielderDesireState;
    state.anim = m_eAnimID;
    state.clipTime = m_pCurrentAnimController != nullptr ? m_pCurrentAnimController->m_fTime : 0.0f;
  } else {
    state = UnpackFielderDebugState(nIndex);
  }
  // The live view shows the exact speed, a replay only the whole number that was packed.
  const f32 desiredSpeed = nIndex == -1 ? m_fDesiredSpeed : static_cast<f32>(state.speed);
  const int uniqueID = GetUniqueID();
  tzVector3 head = drawable.mPosition;
  head.z += kHeadHeight;
  tzVector3 reference = head;
  reference.z += g_fTextDistAboveHead;
  char line[160];

  // The selected player's animation and action.
  if (uniqueID == gnFielderID) {
    if (gbShowFielderAnim) {
      std::snprintf(line, sizeof line, "%s -- %0.3f", FielderAnimName(*this, state.anim), state.clipTime);
      AIDebugTextAtWorld(FielderTextLowered(reference, kAnimLineDrop), line, kAIDebugTextBackground);
    }
    if (gbShowFielderStates) {
      std::snprintf(line, sizeof line, "%s -- ds %0.1f", GetFielderActionDebugName(state.action), desiredSpeed);
      // The two drops add up to 0.45 below the reference point, which is 0.55 above the head while
      // g_fTextDistAboveHead is 1.
      AIDebugTextAtWorld(FielderTextLowered(reference, kAnimLineDrop + kStateLineDrop), line, kAIDebugTextBackground);
    }
  }

  // Every player's ID and desire.
  if (gbShowCurrentDesires || gbShowID) {
    int n = 0;
    line[0] = '\0';
    if (gbShowID) n = std::snprintf(line, sizeof line, "*%d*", uniqueID);
    // The name is appended after the ID, at n, or at the start when the ID is switched off. The
    // test keeps the offset inside the buffer, because snprintf returns the full length even when
    // it had to cut the text.
    if (gbShowCurrentDesires && n >= 0 && static_cast<size_t>(n) < sizeof line)
      std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%s", GetDesireName(state.desire));
    AIDebugTextAtWorld(reference, line, kAIDebugTextBackground);
  }

  // The decision log's sync with the replay.
  ++s_nReplayDrawCalls;
  // Every fielder drawn adds to the counter, but only this one tests and clears it. With eight
  // fielders drawn per frame, the limit of 120 is passed in the 16th frame.
  if (GetSide() == 0 && m_ID == 0 && g_bFuzzyDebuggerSwitch != 0 && FielderDebugInReplay()) {
    const f32 gameTime = FielderDebugReplayTime();
    if (s_nReplayDrawCalls > g_DebugFielderReplayTicksToWriteFuzzySyncup) {
      cFuzzyDebugger::WriteSyncUpXML(gameTime);
      s_nReplayDrawCalls = 0;
    }
    std::snprintf(line, sizeof line, "GT: %.2f", gameTime);
    AIDebugTextAtCell(kGameTimeColumn, kGameTimeRow, line, kAIDebugTextBackground);
  }
#else
  (void)nIndex;
  (void)drawable;
#endif
}
