// The save table, its records and the save grid; the save search and its
// blends; the super-shot picks.
#include "global/src/ai/goaliesave.h"

#include <cmath>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/sanim/sanim.h"
#include "global/src/ai/animinventory.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/filteredrandom.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/db/gameinfo.h"
#include "global/src/triggers/charactertriggers.h"

// ---- the table -----------------------------------------------------------------------------------

// clang-format off
const SaveInfo gSaveInfo[SAVE_TABLE_ROWS] = {
    {GANIM_CATCH_XHI_JMP, GANIM_DEFLECT_XHI_JMP, -1, GOALIESAVE_STAND_CATCH, {-1, GANIM_CATCH_HI_JMP, GANIM_CATCH_R_XHI_JMP, GANIM_CATCH_L_XHI_JMP}, "Ctch Ctr XHiJmp"},  // 0
    {GANIM_CATCH_HI_JMP, GANIM_DEFLECT_HI_JMP, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_XHI_JMP, GANIM_CATCH_HI, GANIM_CATCH_R_HI_JMP, GANIM_CATCH_L_HI_JMP}, "Ctch Ctr Hi Jmp"},  // 1
    {GANIM_CATCH_HI, GANIM_DEFLECT_HI, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_HI_JMP, GANIM_CATCH_MD, GANIM_CATCH_R_HI, GANIM_CATCH_L_HI}, "Catch Ctr Hi"},  // 2
    {GANIM_CATCH_MD, GANIM_DEFLECT_MD, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_HI, GANIM_CATCH_LO, GANIM_CATCH_R_MD, GANIM_CATCH_L_MD}, "Catch Ctr Med"},  // 3
    {GANIM_CATCH_LO, GANIM_DEFLECT_LO, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_MD, -1, GANIM_CATCH_R_LO, GANIM_CATCH_L_LO}, "Catch Ctr Lo"},  // 4
    {GANIM_CATCH_R_XHI_JMP, GANIM_DEFLECT_R_XHI_JMP, -1, GOALIESAVE_STAND_CATCH, {-1, GANIM_CATCH_R_HI_JMP, -1, GANIM_CATCH_XHI_JMP}, "Catch Rt XHiJmp"},  // 5
    {GANIM_CATCH_R_HI_JMP, GANIM_DEFLECT_R_HI_JMP, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_R_XHI_JMP, GANIM_CATCH_R_HI, -1, GANIM_CATCH_HI_JMP}, "Catch Rt Hi Jmp"},  // 6
    {GANIM_CATCH_R_HI, GANIM_DEFLECT_R_HI, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_R_HI_JMP, GANIM_CATCH_R_MD, -1, GANIM_CATCH_HI}, "Catch Rt Hi"},  // 7
    {GANIM_CATCH_R_MD, GANIM_DEFLECT_R_MD, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_R_HI, GANIM_CATCH_R_LO, -1, GANIM_CATCH_MD}, "Catch Rt Med"},  // 8
    {GANIM_CATCH_R_LO, GANIM_DEFLECT_R_LO, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_R_MD, -1, -1, GANIM_CATCH_LO}, "Catch Rt Lo"},  // 9
    {GANIM_CATCH_L_XHI_JMP, GANIM_DEFLECT_L_XHI_JMP, -1, GOALIESAVE_STAND_CATCH, {-1, GANIM_CATCH_L_HI_JMP, GANIM_CATCH_XHI_JMP, -1}, "Catch Lf XHiJmp"},  // 10
    {GANIM_CATCH_L_HI_JMP, GANIM_DEFLECT_L_HI_JMP, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_L_XHI_JMP, GANIM_CATCH_L_HI, GANIM_CATCH_HI_JMP, -1}, "Catch Lft HiJmp"},  // 11
    {GANIM_CATCH_L_HI, GANIM_DEFLECT_L_HI, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_L_HI_JMP, GANIM_CATCH_L_MD, GANIM_CATCH_HI, -1}, "Catch Lft Hi"},  // 12
    {GANIM_CATCH_L_MD, GANIM_DEFLECT_L_MD, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_L_HI, GANIM_CATCH_L_LO, GANIM_CATCH_MD, -1}, "Catch Lft Med"},  // 13
    {GANIM_CATCH_L_LO, GANIM_DEFLECT_L_MD, -1, GOALIESAVE_STAND_CATCH, {GANIM_CATCH_L_MD, -1, GANIM_CATCH_LO, -1}, "Catch Lft Lo"},  // 14
    {GANIM_DIVE_CATCH_R_HI_SPEC, GANIM_DIVE_DEFL_R_HI_FAR, -1, GOALIESAVE_DIVE_CATCH, {-1, -1, -1, -1}, "DiveCatchRHiSpc"},  // 15
    {GANIM_DIVE_CATCH_L_HI_SPEC, GANIM_DIVE_DEFL_L_HI_FAR, -1, GOALIESAVE_DIVE_CATCH, {-1, -1, -1, -1}, "DiveCatchLHiSpc"},  // 16
    {GANIM_DIVE_CATCH_R_HI, GANIM_DIVE_DEFL_R_HI, GANIM_RECOVER_R_WB, GOALIESAVE_DIVE_CATCH, {-1, GANIM_DIVE_CATCH_R_MD, GANIM_DIVE_CATCH_R_HI_FAR, -1}, "Dive Catch R Hi"},  // 17
    {GANIM_DIVE_CATCH_R_MD, GANIM_DIVE_DEFL_R_MD, GANIM_RECOVER_R_WB, GOALIESAVE_DIVE_CATCH, {GANIM_DIVE_CATCH_R_HI, GANIM_DIVE_CATCH_R_LO, GANIM_DIVE_CATCH_R_MD_FAR, -1}, "Dive Catch R Md"},  // 18
    {GANIM_DIVE_CATCH_R_LO, GANIM_DIVE_DEFL_R_LO, GANIM_RECOVER_R_WB, GOALIESAVE_DIVE_CATCH, {GANIM_DIVE_CATCH_R_MD, -1, GANIM_DIVE_CATCH_R_LO_FAR, -1}, "Dive Catch R Lo"},  // 19
    {GANIM_DIVE_CATCH_L_HI, GANIM_DIVE_DEFL_L_HI, GANIM_RECOVER_L_WB, GOALIESAVE_DIVE_CATCH, {-1, GANIM_DIVE_CATCH_L_MD, -1, GANIM_DIVE_CATCH_L_HI_FAR}, "Dive Catch L Hi"},  // 20
    {GANIM_DIVE_CATCH_L_MD, GANIM_DIVE_DEFL_L_MD, GANIM_RECOVER_L_WB, GOALIESAVE_DIVE_CATCH, {GANIM_DIVE_CATCH_L_HI, GANIM_DIVE_CATCH_L_LO, -1, GANIM_DIVE_CATCH_L_MD_FAR}, "Dive Catch L Md"},  // 21
    {GANIM_DIVE_CATCH_L_LO, GANIM_DIVE_DEFL_L_LO, GANIM_RECOVER_L_WB, GOALIESAVE_DIVE_CATCH, {GANIM_DIVE_CATCH_L_MD, -1, -1, GANIM_DIVE_CATCH_L_LO_FAR}, "Dive Catch L Lo"},  // 22
    {GANIM_DIVE_CATCH_R_HI_FAR, GANIM_DIVE_DEFL_R_HI_FAR, GANIM_RECOVER_R_WB, GOALIESAVE_DIVE_CATCH, {-1, GANIM_DIVE_CATCH_R_MD_FAR, -1, GANIM_DIVE_CATCH_R_HI}, "DiveCtch RHiFar"},  // 23
    {GANIM_DIVE_CATCH_R_MD_FAR, GANIM_DIVE_DEFL_R_MD_FAR, GANIM_RECOVER_R_WB, GOALIESAVE_DIVE_CATCH, {GANIM_DIVE_CATCH_R_HI_FAR, GANIM_DIVE_CATCH_R_LO_FAR, -1, GANIM_DIVE_CATCH_R_MD}, "DiveCtch RMdFar"},  // 24
    {GANIM_DIVE_CATCH_R_LO_FAR, GANIM_DIVE_DEFL_R_LO_FAR, GANIM_RECOVER_R_WB, GOALIESAVE_DIVE_CATCH, {GANIM_DIVE_CATCH_R_MD_FAR, -1, -1, GANIM_DIVE_CATCH_R_LO}, "DiveCtch RLoFar"},  // 25
    {GANIM_DIVE_CATCH_L_HI_FAR, GANIM_DIVE_DEFL_L_HI_FAR, GANIM_RECOVER_L_WB, GOALIESAVE_DIVE_CATCH, {-1, GANIM_DIVE_CATCH_L_MD_FAR, GANIM_DIVE_CATCH_L_HI, -1}, "DiveCtch LHiFar"},  // 26
    {GANIM_DIVE_CATCH_L_MD_FAR, GANIM_DIVE_DEFL_L_MD_FAR, GANIM_RECOVER_L_WB, GOALIESAVE_DIVE_CATCH, {GANIM_DIVE_CATCH_L_HI_FAR, GANIM_DIVE_CATCH_L_LO_FAR, GANIM_DIVE_CATCH_L_MD, -1}, "DiveCtch LMdFar"},  // 27
    {GANIM_DIVE_CATCH_L_LO_FAR, GANIM_DIVE_DEFL_L_LO_FAR, GANIM_RECOVER_L_WB, GOALIESAVE_DIVE_CATCH, {GANIM_DIVE_CATCH_L_MD_FAR, -1, GANIM_DIVE_CATCH_L_LO, -1}, "DiveCtch LLoFar"},  // 28
    {GANIM_DEFLECT_XHI_JMP, -1, -1, GOALIESAVE_STAND_DEFLECT, {-1, GANIM_DEFLECT_HI_JMP, GANIM_DEFLECT_R_XHI_JMP, GANIM_DEFLECT_L_XHI_JMP}, "Deflect XHi Jmp"},  // 29
    {GANIM_DEFLECT_HI_JMP, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_XHI_JMP, GANIM_DEFLECT_HI, GANIM_DEFLECT_R_HI_JMP, GANIM_DEFLECT_L_HI_JMP}, "Deflect Hi Jmp"},  // 30
    {GANIM_DEFLECT_HI, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_HI_JMP, GANIM_DEFLECT_MD, GANIM_DEFLECT_R_HI, GANIM_DEFLECT_L_HI}, "Deflect Hi"},  // 31
    {GANIM_DEFLECT_MD, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_HI, GANIM_DEFLECT_LO, GANIM_DEFLECT_R_MD, GANIM_DEFLECT_L_MD}, "Deflect Med"},  // 32
    {GANIM_DEFLECT_LO, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_MD, -1, GANIM_DEFLECT_R_LO, GANIM_DEFLECT_L_LO}, "Deflect Lo"},  // 33
    {GANIM_DEFLECT_R_XHI_JMP, -1, -1, GOALIESAVE_STAND_DEFLECT, {-1, GANIM_DEFLECT_R_HI_JMP, -1, GANIM_DEFLECT_XHI_JMP}, "Defl R XHi Jmp"},  // 34
    {GANIM_DEFLECT_R_HI_JMP, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_R_XHI_JMP, GANIM_DEFLECT_R_HI, -1, GANIM_DEFLECT_HI_JMP}, "Defl R Hi Jmp"},  // 35
    {GANIM_DEFLECT_R_HI, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_R_HI_JMP, GANIM_DEFLECT_R_MD, -1, GANIM_DEFLECT_HI}, "Deflect R Hi"},  // 36
    {GANIM_DEFLECT_R_MD, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_R_HI, GANIM_DEFLECT_R_LO, -1, GANIM_DEFLECT_MD}, "Deflect R Med"},  // 37
    {GANIM_DEFLECT_R_LO, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_R_MD, -1, -1, GANIM_DEFLECT_LO}, "Deflect R Lo"},  // 38
    {GANIM_DEFLECT_L_XHI_JMP, -1, -1, GOALIESAVE_STAND_DEFLECT, {-1, GANIM_DEFLECT_L_HI_JMP, GANIM_DEFLECT_XHI_JMP, -1}, "Defl L XHi Jmp"},  // 39
    {GANIM_DEFLECT_L_HI_JMP, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_L_XHI_JMP, GANIM_DEFLECT_L_HI, GANIM_DEFLECT_HI_JMP, -1}, "Defl L Hi Jmp"},  // 40
    {GANIM_DEFLECT_L_HI, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_L_HI_JMP, GANIM_DEFLECT_L_MD, GANIM_DEFLECT_HI, -1}, "Deflect L Hi"},  // 41
    {GANIM_DEFLECT_L_MD, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_L_HI, GANIM_DEFLECT_L_LO, GANIM_DEFLECT_MD, -1}, "Deflect L Med"},  // 42
    {GANIM_DEFLECT_L_LO, -1, -1, GOALIESAVE_STAND_DEFLECT, {GANIM_DEFLECT_L_MD, -1, GANIM_DEFLECT_LO, -1}, "Deflect L Lo"},  // 43
    {GANIM_DIVE_DEFL_R_HI, -1, GANIM_RECOVER_R, GOALIESAVE_DIVE_DEFLECT, {-1, GANIM_DIVE_DEFL_R_MD, GANIM_DIVE_DEFL_R_HI_FAR, -1}, "Dive Dfl R Hi"},  // 44
    {GANIM_DIVE_DEFL_R_MD, -1, GANIM_RECOVER_R, GOALIESAVE_DIVE_DEFLECT, {GANIM_DIVE_DEFL_R_HI, GANIM_DIVE_DEFL_R_LO, GANIM_DIVE_DEFL_R_MD_FAR, -1}, "Dive Dfl R Med"},  // 45
    {GANIM_DIVE_DEFL_R_LO, -1, GANIM_RECOVER_R, GOALIESAVE_DIVE_DEFLECT, {GANIM_DIVE_DEFL_R_MD, -1, GANIM_DIVE_DEFL_R_LO_FAR, -1}, "Dive Dfl R Lo"},  // 46
    {GANIM_DIVE_DEFL_R_HI_FAR, -1, GANIM_RECOVER_R, GOALIESAVE_DIVE_DEFLECT, {-1, GANIM_DIVE_DEFL_R_MD_FAR, -1, GANIM_DIVE_DEFL_R_HI}, "DiveDfl R HiFar"},  // 47
    {GANIM_DIVE_DEFL_R_MD_FAR, -1, GANIM_RECOVER_R, GOALIESAVE_DIVE_DEFLECT, {GANIM_DIVE_DEFL_R_HI_FAR, GANIM_DIVE_DEFL_R_LO_FAR, -1, GANIM_DIVE_DEFL_R_MD}, "DiveDfl R MdFar"},  // 48
    {GANIM_DIVE_DEFL_R_LO_FAR, -1, GANIM_RECOVER_R, GOALIESAVE_DIVE_DEFLECT, {GANIM_DIVE_DEFL_R_MD_FAR, -1, -1, GANIM_DIVE_DEFL_R_LO}, "DiveDfl R LoFar"},  // 49
    {GANIM_DIVE_DEFL_L_HI, -1, GANIM_RECOVER_L, GOALIESAVE_DIVE_DEFLECT, {-1, GANIM_DIVE_DEFL_L_MD, -1, GANIM_DIVE_DEFL_L_HI_FAR}, "Dive Dfl L Hi"},  // 50
    {GANIM_DIVE_DEFL_L_MD, -1, GANIM_RECOVER_L, GOALIESAVE_DIVE_DEFLECT, {GANIM_DIVE_DEFL_L_HI, GANIM_DIVE_DEFL_L_LO, -1, GANIM_DIVE_DEFL_L_MD_FAR}, "Dive Dfl L Med"},  // 51
    {GANIM_DIVE_DEFL_L_LO, -1, GANIM_RECOVER_L, GOALIESAVE_DIVE_DEFLECT, {GANIM_DIVE_DEFL_L_MD, -1, -1, GANIM_DIVE_DEFL_L_LO_FAR}, "Dive Dfl L Lo"},  // 52
    {GANIM_DIVE_DEFL_L_HI_FAR, -1, GANIM_RECOVER_L, GOALIESAVE_DIVE_DEFLECT, {-1, GANIM_DIVE_DEFL_L_MD_FAR, GANIM_DIVE_DEFL_L_HI, -1}, "DiveDfl L HiFar"},  // 53
    {GANIM_DIVE_DEFL_L_MD_FAR, -1, GANIM_RECOVER_L, GOALIESAVE_DIVE_DEFLECT, {GANIM_DIVE_DEFL_L_HI_FAR, GANIM_DIVE_DEFL_L_LO_FAR, GANIM_DIVE_DEFL_L_MD, -1}, "DiveDfl L MdFar"},  // 54
    {GANIM_DIVE_DEFL_L_LO_FAR, -1, GANIM_RECOVER_L, GOALIESAVE_DIVE_DEFLECT, {GANIM_DIVE_DEFL_L_MD_FAR, -1, GANIM_DIVE_DEFL_L_LO, -1}, "DiveDfl L LoFar"},  // 55
    {GANIM_LEGSAVE_R_LO, -1, -1, GOALIESAVE_LEG, {-1, -1, -1, -1}, "Leg R Lo"},  // 56
    {GANIM_LEGSAVE_L_LO, -1, -1, GOALIESAVE_LEG, {-1, -1, -1, -1}, "Leg L Lo"},  // 57
    {GANIM_PUNCH_HI, -1, -1, GOALIESAVE_PUNCH, {-1, -1, GANIM_PUNCH_R_HI, GANIM_PUNCH_L_HI}, "Punch Hi"},  // 58
    {GANIM_PUNCH_R_HI, -1, -1, GOALIESAVE_PUNCH, {-1, -1, -1, GANIM_PUNCH_HI}, "Punch R Hi"},  // 59
    {GANIM_PUNCH_L_HI, -1, -1, GOALIESAVE_PUNCH, {-1, -1, GANIM_PUNCH_HI, -1}, "Punch L Hi"},  // 60
    {GANIM_S2S_BLAST_NET, -1, -1, GOALIESAVE_STS_GOAL, {-1, -1, -1, -1}, "S2S Blast Net"},  // 61
    {GANIM_S2S_BLAST, -1, -1, GOALIESAVE_STS_GOAL, {-1, -1, -1, -1}, "S2S Blast Back"},  // 62
    {GANIM_S2S_JUMP_BLAST, -1, GANIM_S2S_GETUP, GOALIESAVE_STS_GOAL, {-1, -1, -1, -1}, "S2S Jmp Blast"},  // 63
    {GANIM_S2S_SPIN_L, -1, GANIM_S2S_GETUP, GOALIESAVE_STS_MISS, {-1, -1, -1, -1}, "S2S Spin L"},  // 64
    {GANIM_S2S_SPIN_R, -1, GANIM_S2S_GETUP_R, GOALIESAVE_STS_MISS, {-1, -1, -1, -1}, "S2S Spin R"},  // 65
    {GANIM_S2S_SAVE_STUN_START, -1, GANIM_S2S_SAVE_STUN_LOOP, GOALIESAVE_STS_SAVE, {-1, -1, -1, -1}, "S2S Save Stun"},  // 66
    {GANIM_MISS_CHIP_R, -1, GANIM_RECOVER_R, GOALIESAVE_MISS_CHIP, {-1, -1, -1, -1}, "Miss Chip R"},  // 67
    {GANIM_MISS_CHIP_L, -1, GANIM_RECOVER_L, GOALIESAVE_MISS_CHIP, {-1, -1, -1, -1}, "Miss Chip L"},  // 68
    {GANIM_MISS_CHIP_SHORT_R, -1, GANIM_RECOVER_R, GOALIESAVE_MISS_CHIP, {-1, -1, -1, -1}, "MissChipShort R"},  // 69
    {GANIM_MISS_CHIP_SHORT_L, -1, GANIM_RECOVER_L, GOALIESAVE_MISS_CHIP, {-1, -1, -1, -1}, "MissChipShort L"},  // 70
    {-1, 0, 0, 0, {-1, -1, -1, -1}, "Empty"},  // 71
};
// clang-format on

const s32 gPositionAnimID[NUM_SAVE_POSITIONS] = {GANIM_STEP_RIGHT,     GANIM_STEP_LEFT,     GANIM_STRAFE_RIGHT,
                                                  GANIM_STRAFE_LEFT,    GANIM_RUN_POSITION_R, GANIM_RUN_POSITION_L};

// Maps an animation ID to its record in mpSaveTable. The pointers are borrowed, so the map has to
// be filled before any link is resolved and cleared before the table is deleted.
tzAVLTree<s32, SaveData*> gSaveMap;
// Indexed by column (sideways, y) and then row (height, z). A cell lists the saves worth trying
// for a ball arriving there. One save may be listed in many cells, and the cells own none of them.
tzDLListContainer<SaveData*> gSaveGrid[SAVE_GRID_COLUMNS][SAVE_GRID_ROWS];

// Read from the "save_debug" setting while InitData runs. Besides turning on the trace prints, it
// lets FindBestSave move the debug selection to the save it found.
bool gbSaveDebug = false;
// When set, TwoDimensionalBlend drops the sideways blend and uses only the nearer of its two
// columns.
bool gbVertEdgeOnly = false;
// ClearData leaves this alone, so the next InitData selects the same row again.
s32 gnSaveIndex = 0;
// Points into mpSaveTable, so it is reset whenever the table is built or deleted.
SaveData* gSaveData = nullptr;
char gSaveName[100] = {};
tzVector3 gv3SavePos = {};
tzVector3 gv3ActualSavePos = {};
// Owns its entries, unlike the grid: EmptyBallList deletes each one. Every FindBestSave call
// starts by emptying it.
tzDLListContainer<SaveBallData*> gSaveBallList;

namespace {

#if !TZ_RELEASE
// Only reports a broken rule and then returns to the caller, so code after a check still has to
// cope with the bad value itself.
void SaveCheck(bool holds, const char* message, const char* file, int line) {
  if (!holds) tzAssertFail(message, file, line, true);
}
#define SAVE_CHECK(condition, message) SaveCheck((condition), (message), __FILE__, __LINE__)
#else
// In a release build the condition is not evaluated at all, so it must never carry a side effect
// the code depends on.
#define SAVE_CHECK(condition, message) ((void)0)
#endif

// The crouch and takeoff, as fractions of the contact time, of a save that
// has none.
constexpr f32 fDefaultMilestoneValues[2] = {0.4f, 0.7f};
// A milestone time at or below this is absent.
constexpr f32 fNoMilestone = 0.001f;
// A lone save's blended point moves this far toward the ball at most.
constexpr f32 kLoneSaveReach = 0.1f;
// Blend weights this close to 0 or 1 take the end save alone.
constexpr f32 kBlendLow = 0.001f;
constexpr f32 kBlendHigh = 0.999f;
// A blend that meets the ball this close (squared) ends a cell's scan.
constexpr f32 kCloseEnoughSq = 0.0025f;
// The neighbour walk takes cells up to this squared grid distance.
constexpr s32 kMaxNeighbourDistSq = 8;

tzVector3 V3(f32 x, f32 y, f32 z) {
  tzVector3 v;
  v.Set(x, y, z);
  return v;
}
tzVector3 Add(const tzVector3& a, const tzVector3& b) { return V3(a.x + b.x, a.y + b.y, a.z + b.z); }
tzVector3 Sub(const tzVector3& a, const tzVector3& b) { return V3(a.x - b.x, a.y - b.y, a.z - b.z); }

// Leaves out x, so saves are compared only across the net (y) and up it (z). The result is
// squared, and so are the limits it is tested against: 0.0025 stands for a distance of 0.05.
f32 DistSqYZ(const tzVector3& a, const tzVector3& b) {
  const f32 dy = a.y - b.y, dz = a.z - b.z;
  return dy * dy + dz * dz;
}

// Compares pointers, not contents, by walking the whole cell.
bool Listed(tzDLListContainer<SaveData*>& cell, const SaveData* save) {
  for (tzDLListIterator<SaveData*> it = cell.GetIterator(); !it.Done(); it.Next())
    if (it.Value() == save) return true;
  return false;
}

// Enters the save into the cell of (y, z), newest first, unless listed there.
void EnterIntoCell(SaveData* save, f32 y, f32 z) {
  // Points outside the net are clamped to the edge cells, so every save and every sample finds a
  // cell.
  int col = 0, row = 0;
  GoalieSave::Local2GridCoords(y, z, col, row);
  tzDLListContainer<SaveData*>& cell = gSaveGrid[col][row];
  // The chain and area walks sample the same cell repeatedly and are run again for each save of a
  // group. Without this test a save would be listed, and later tried, many times over.
  if (!Listed(cell, save)) cell.AddStart(save);
}

// Removes only the list nodes. The saves themselves belong to mpSaveTable and are deleted in
// ClearData.
void EmptyGrid() {
  for (auto& column : gSaveGrid)
    for (tzDLListContainer<SaveData*>& cell : column)
      while (!cell.IsEmpty()) cell.RemoveStart();
}

void EmptyBallList() {
  while (!gSaveBallList.IsEmpty()) delete gSaveBallList.RemoveStart();
}

// The last save reached by following dir from save.
SaveData* FollowToEnd(SaveData* save, eSaveConnectDir dir) {
  // The count stops the walk if the links ever form a ring. Returns save itself when it has no
  // link in that direction. Going up from GANIM_CATCH_LO passes MD, HI and HI_JMP and ends at
  // GANIM_CATCH_XHI_JMP.
  for (u32 n = 0; save->GetConnectedData(dir) != nullptr && n < NUM_SAVE_ENTRIES; ++n) save = save->GetConnectedData(dir);
  return save;
}

}  // namespace

// Wraps around at both ends, so a caller can step through the table by adding or subtracting one:
// -1 selects the last entry, and one past the last selects entry 0. Does nothing while no table
// exists.
void SelectDebugSave(s32 index) {
  if (GoalieSave::mpSaveTable == nullptr || GoalieSave::muNumSaveEntries == 0) return;
  const s32 last = static_cast<s32>(GoalieSave::muNumSaveEntries) - 1;
  if (index < 0) index = last;
  if (index > last) index = 0;
  gnSaveIndex = index;
  gSaveData = &GoalieSave::mpSaveTable[index];
  std::strncpy(gSaveName, gSaveData->mszName, sizeof gSaveName - 1);
  // strncpy writes no terminator when the source fills the space it is given, so the last byte is
  // set by hand.
  gSaveName[sizeof gSaveName - 1] = '\0';
  gv3SavePos = gSaveData->mv3SavePos;
}

namespace {

// The type is a set of bits and the first match wins, so the order of the tests matters if a type
// carries several. A type none of them names, such as GOALIESAVE_MISS_CHIP, takes the default
// fatigue. Without tweaks the value is 0.
f32 FatigueOf(u32 type, const GoalieTweaks* t) {
  if (t == nullptr) return 0.0f;
  if (type & GOALIESAVE_STAND_CATCH) return t->fShotFatigueStandCatch;
  if (type & GOALIESAVE_DIVE_CATCH) return t->fShotFatigueDiveCatch;
  if (type & GOALIESAVE_STAND_DEFLECT) return t->fShotFatigueStandDeflect;
  if (type & GOALIESAVE_DIVE_DEFLECT) return t->fShotFatigueDiveDeflect;
  if (type & GOALIESAVE_PUNCH) return t->fShotFatigueStandPunch;
  if (type & GOALIESAVE_LEG) return t->fShotFatigueLegSave;
  if (type & (GOALIESAVE_STS_SAVE | GOALIESAVE_STS_GOAL | GOALIESAVE_STS_MISS)) return t->fShotFatigueSTSStun;
  return t->fShotFatigueDefault;
}

// Counts row i into its super-shot or chip group.
void CountIntoGroup(u32 type, u32 i) {
  u32* start = nullptr;
  u32* count = nullptr;
  if (type & GOALIESAVE_STS_GOAL) {
    start = &GoalieSave::muSTSGoalIndexStart;
    count = &GoalieSave::muSTSGoalCount;
  } else if (type & GOALIESAVE_STS_MISS) {
    start = &GoalieSave::muSTSMissIndexStart;
    count = &GoalieSave::muSTSMissCount;
  } else if (type & GOALIESAVE_STS_SAVE) {
    start = &GoalieSave::muSTSSaveIndexStart;
    count = &GoalieSave::muSTSSaveCount;
  } else if (type & GOALIESAVE_MISS_CHIP) {
    start = &GoalieSave::muMissChipIndexStart;
    count = &GoalieSave::muMissChipCount;
  }
  if (count == nullptr) return;
  // Only the first row of a group sets its start, and the picks at the end of the file index from
  // start by an offset below count. The rows of one group must therefore stay adjacent in
  // gSaveInfo. The GOALIESAVE_STS_GOAL rows 61, 62 and 63 give start 61 and count 3.
  if (++*count == 1) *start = i;
}

// A save's own milestone times into the blend.
void TakeTimes(SaveBlendInfo& info, const SaveData* s) {
  for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m) info.mfMilestoneTime[m] = s->GetMilestoneTime(m);
}

// The vertical blend on save's column; returns the primary save.
SaveData* VerticalBlend(SaveBlendInfo& info, const tzVector3& pos, SaveData* save) {
  SaveData* lo = nullptr;
  SaveData* hi = nullptr;
  // Both ends come back as the same save when the ball is above the top or below the bottom of the
  // column, and that case falls to the last branch below.
  GoalieSave::FindVerticalBoundingPoints(save, pos, &lo, &hi);
  info.mpSaveData[SAVE_BLEND_PRIMARY] = lo;
  // The other slots are cleared here because GetClosestBlendedPos resets only the weights. A null
  // slot is how later code knows that a save takes no part.
  info.mpSaveData[SAVE_BLEND_PRIMARY_UP] = nullptr;
  info.mpSaveData[SAVE_BLEND_SECONDARY] = nullptr;
  info.mpSaveData[SAVE_BLEND_SECONDARY_UP] = nullptr;
  const f32 span = lo != hi ? hi->mv3SavePos.z - lo->mv3SavePos.z : 0.0f;
  if (lo != hi && span != 0.0f) {
    // The share of the way up from lo to hi. With lo at height 1.0, hi at 2.0 and the ball at
    // 1.25, t is 0.25. The zero-span test above keeps this from dividing by zero.
    const f32 t = (pos.z - lo->mv3SavePos.z) / span;
    SAVE_CHECK(t >= 0.0f && t <= 1.0f, "Save blend out of range");
    // At either end one save plays alone in the primary slot. The primary weight stays at the 0
    // set by GetClosestBlendedPos, so the final return picks that slot.
    if (t >= kBlendHigh) {
      info.mpSaveData[SAVE_BLEND_PRIMARY] = hi;
      info.mv3BlendedSavePos = hi->mv3SavePos;
      TakeTimes(info, hi);
    } else if (t <= kBlendLow) {
      info.mv3BlendedSavePos = lo->mv3SavePos;
      TakeTimes(info, lo);
    } else {
      info.mfSaveBlendPrimary = t;
      info.mpSaveData[SAVE_BLEND_PRIMARY_UP] = hi;
      // The height matches the ball exactly, while y follows the line between the two saves and
      // may still miss it. The x given here is provisional: GetClosestBlendedPos replaces it with
      // that of the primary save.
      info.mv3BlendedSavePos = V3(lo->mv3SavePos.x, lo->mv3SavePos.y + t * (hi->mv3SavePos.y - lo->mv3SavePos.y), pos.z);
      for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m)
        info.mfMilestoneTime[m] = CombineMilestoneValues(lo->GetMilestoneTime(m), hi->GetMilestoneTime(m), t);
    }
  } else {
    // The top or bottom of a column, a column of one, or two saves at one
    // height (no blend between them).
    info.mv3BlendedSavePos = lo->mv3SavePos;
    TakeTimes(info, lo);
    // Applies to a save with no neighbour above or below, including one that has only sideways
    // links, such as the punches. With nothing to blend vertically, its point may slide a little
    // toward the ball instead.
    if (lo->GetConnectedData(SAVE_CONNECT_UP) == nullptr && lo->GetConnectedData(SAVE_CONNECT_DOWN) == nullptr) {
      auto toward = [](f32 from, f32 to) {
        if (std::fabs(to - from) <= kLoneSaveReach) return to;
        return from + (to > from ? kLoneSaveReach : -kLoneSaveReach);
      };
      // y and z are moved separately, each by at most 0.1. A save at y 1.0 reaches a ball at 1.05
      // exactly, but for a ball at 1.5 it stops at 1.1.
      info.mv3BlendedSavePos.y = toward(info.mv3BlendedSavePos.y, pos.y);
      info.mv3BlendedSavePos.z = toward(info.mv3BlendedSavePos.z, pos.z);
    }
  }
  // The heavier of the two saves is the primary, and an even 0.5 goes to the upper one. When a
  // single save was taken the weight is still 0, so the null upper slot is never returned.
  return info.mfSaveBlendPrimary < 0.5f ? info.mpSaveData[SAVE_BLEND_PRIMARY] : info.mpSaveData[SAVE_BLEND_PRIMARY_UP];
}

// The weight of pos.z between a column pair (0 for a pair of one save or of
// two at one height).
f32 PairWeight(const SaveData* lo, const SaveData* hi, const tzVector3& pos) {
  if (lo == hi) return 0.0f;
  const f32 span = hi->mv3SavePos.z - lo->mv3SavePos.z;
  // For example, saves at heights 0.5 and 1.5 with the ball at 1.25 give 0.75. A ball off the end
  // of the column has lo equal to hi and has already returned 0.
  return span != 0.0f ? (pos.z - lo->mv3SavePos.z) / span : 0.0f;
}

// One column pair of a two-dimensional blend into slots `slot` and
// `slot + 1`: its height and its times.
void FillPair(SaveBlendInfo& info, int slot, f32& weight, SaveData* lo, SaveData* hi, f32 t, const tzVector3& pos,
              f32& z, f32 (&times)[SAVE_MILESTONE_COUNT]) {
  // The first slot is filled in every case. Slot + 1 and the weight are written only for a real
  // blend, so the caller must have cleared the slots and zeroed the weights beforehand.
  if (t <= kBlendHigh) {
    info.mpSaveData[slot] = lo;
    if (t >= kBlendLow) {
      info.mpSaveData[slot + 1] = hi;
      weight = t;
      z = pos.z;
      for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m)
        times[m] = CombineMilestoneValues(lo->GetMilestoneTime(m), hi->GetMilestoneTime(m), t);
    } else {
      z = lo->mv3SavePos.z;
      for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m) times[m] = lo->GetMilestoneTime(m);
    }
  } else {
    // The upper save goes into the first slot, not the second, so that one save playing alone is
    // always found in the same place.
    info.mpSaveData[slot] = hi;
    z = hi->mv3SavePos.z;
    for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m) times[m] = hi->GetMilestoneTime(m);
  }
}

// The two-dimensional blend between the left and the right column pairs;
// returns the primary save.
SaveData* TwoDimensionalBlend(SaveBlendInfo& info, const tzVector3& pos, SaveData* Llo, SaveData* Lhi, SaveData* Rlo,
                              SaveData* Rhi) {
  const f32 tL = PairWeight(Llo, Lhi, pos);
  const f32 tR = PairWeight(Rlo, Rhi, pos);
  if (gbSaveDebug && (tL < 0.0f || tL > 1.0f)) tzPrintf("bad left scale: %f\n", tL);
  if (gbSaveDebug && (tR < 0.0f || tR > 1.0f)) tzPrintf("bad right scale: %f\n", tR);
  // A column may lean, so its sideways place is worked out at the ball's height. With the lower
  // save at y -1.0, the upper at -1.4 and tL 0.5, the left column stands at -1.2.
  const f32 yL = Llo->mv3SavePos.y + tL * (Lhi->mv3SavePos.y - Llo->mv3SavePos.y);
  const f32 yR = Rlo->mv3SavePos.y + tR * (Rhi->mv3SavePos.y - Rlo->mv3SavePos.y);
  // Two columns at one sideways place: no blend between them.
  if (yR == yL) return VerticalBlend(info, pos, Llo);
  // The share of the way from the left column to the right one. With yL -1.2, yR -0.2 and the ball
  // at y -0.45, h is 0.75. Equal columns have returned above, so the divisor is not zero.
  const f32 h = (pos.y - yL) / (yR - yL);
  if (gbSaveDebug && (h < 0.0f || h > 1.0f)) tzPrintf("bad horiz scale: %f\n", h);
  if (gbVertEdgeOnly) return VerticalBlend(info, pos, h < 0.5f ? Llo : Rlo);
  // These two tests also catch h below 0 or above 1, which can happen between leaning columns. The
  // ball then gets the nearer column alone instead of a blend stretched beyond it.
  if (h <= kBlendLow) return VerticalBlend(info, pos, Llo);
  if (h >= kBlendHigh) return VerticalBlend(info, pos, Rlo);
  info.mfSaveBlendComposite = h;
  // FillPair leaves a slot it does not need untouched, so all of them must be null before the two
  // calls.
  for (SaveData*& s : info.mpSaveData) s = nullptr;
  f32 zL = 0.0f, zR = 0.0f;
  f32 left[SAVE_MILESTONE_COUNT] = {}, right[SAVE_MILESTONE_COUNT] = {};
  FillPair(info, SAVE_BLEND_PRIMARY, info.mfSaveBlendPrimary, Llo, Lhi, tL, pos, zL, left);
  FillPair(info, SAVE_BLEND_SECONDARY, info.mfSaveBlendSecondary, Rlo, Rhi, tR, pos, zR, right);
  // zL and zR equal the ball's height unless a pair used one save alone, in which case they hold
  // that save's height. The x of 0 is replaced by GetClosestBlendedPos with that of the primary
  // save.
  info.mv3BlendedSavePos = V3(0.0f, pos.y, zL + h * (zR - zL));
  for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m) info.mfMilestoneTime[m] = CombineMilestoneValues(left[m], right[m], h);
  // Picks the save with the greatest share, first by side and then by height. Even shares go to
  // the left side and to the lower save.
  if (h <= 0.5f) return tL <= 0.5f ? Llo : Lhi;
  return tR <= 0.5f ? Rlo : Rhi;
}

// The lead a save needs before its contact: from milestone k when it has
// one, else the default share of the contact time.
f32 LeadTime(f32 contact, f32 milestone, int k, bool& has) {
  // The flag tells the caller whether the save really has milestone k, because FindBestInList
  // shifts its target only for a real takeoff.
  has = milestone > fNoMilestone;
  // With contact at 0.5 and a milestone at 0.2 the lead is 0.3. With no crouch milestone the
  // default share 0.4 gives 0.5 * (1 - 0.4), which is also 0.3.
  return has ? contact - milestone : contact * (1.0f - fDefaultMilestoneValues[k]);
}

}  // namespace

// ---- records ---------------------------------------------------------------------------------------

void SaveData::PostInit(const SaveInfo& info) {
  // Links can point to rows further down the table, so this may run only once every row is in
  // gSaveMap. An ID of -1 resolves to null, which means there is no such save.
  mpFailAnimData = GoalieSave::FindSaveData(info.mnFailAnimID);
  for (int d = 0; d < NUM_SAVE_CONNECTIONS; ++d) mpConnectedSaveData[d] = GoalieSave::FindSaveData(info.mConnectedSaveID[d]);
}

SaveData* SaveData::FindCornerConnection(eSaveConnectDir d1, eSaveConnectDir d2) {
  SAVE_CHECK(d1 == SAVE_CONNECT_UP || d1 == SAVE_CONNECT_DOWN, "Direction 1 must be up or down");
  SAVE_CHECK(d2 == SAVE_CONNECT_RIGHT || d2 == SAVE_CONNECT_LEFT, "Direction 2 must be left or right");
  // Goes to the end sideways first and only then up or down, so it relies on the outermost column
  // being linked all the way. From GANIM_CATCH_MD, up and right passes through GANIM_CATCH_R_MD
  // and ends at GANIM_CATCH_R_XHI_JMP.
  return FollowToEnd(FollowToEnd(this, d2), d1);
}

void SavePositionData::Init(Goalie* pChar, int animID) {
  SAVE_CHECK(pChar != nullptr, "pChar != NULL");
  // Stored before the early returns, so the entry keeps its ID even when no clip can be measured.
  mnAnimID = animID;
  if (pChar == nullptr || pChar->m_pAnimInventory == nullptr) return;
  const cSAnim* anim = pChar->m_pAnimInventory->GetAnim(animID);
  SAVE_CHECK(anim != nullptr && anim->GetNumRootKeys() > 0, "pAnimController->GetSAnim()->GetNumRootKeys() > 0");
  if (anim == nullptr) return;
  // The root at the clip's end, the clip's mirror applied.
  tzVector3 root;
  pChar->GetJointPositionFuture(root, animID, -1, 1.0f, true, false, false);
  // Keeps the sign of the sideways travel, so the velocity below is signed as well.
  mfAnimDistance = root.y;
  mfAnimTime = anim->GetDuration();
  // A clip of zero length gets velocity 0 instead of a division by zero. A travel of 1.2 in a time
  // of 0.6 gives 2.0.
  mfAnimVelocity = mfAnimTime > 0.0f ? mfAnimDistance / mfAnimTime : 0.0f;
}

// ---- building and clearing ---------------------------------------------------------------------------

void GoalieSave::InitData(Goalie* pGoalie) {
  // A second call does nothing until ClearData has run. The failing returns leave mbInitialized
  // false, so the call can be repeated once a goalie with an inventory is available.
  if (mbInitialized) return;
  if (pGoalie == nullptr || pGoalie->m_pAnimInventory == nullptr) return;
  cAnimInventory* inventory = pGoalie->m_pAnimInventory;
  const GoalieTweaks* tweaks = pGoalie->GetGoalieTweaks();

  muNumSaveEntries = NUM_SAVE_ENTRIES;
  mpSaveTable = new SaveData[muNumSaveEntries];
  // CountIntoGroup only ever adds to the counts and sets a start only when its count becomes 1, so
  // a rebuild has to begin from zero.
  muSTSGoalIndexStart = muSTSGoalCount = 0;
  muSTSMissIndexStart = muSTSMissCount = 0;
  muSTSSaveIndexStart = muSTSSaveCount = 0;
  muMissChipIndexStart = muMissChipCount = 0;
  const cSAnim* crouch = inventory->GetAnim(GANIM_CROUCH);
  mfCrouchDuration = crouch != nullptr ? crouch->GetDuration() : 0.0f;

  // The build runs in passes, each needing the one before: register all records, resolve their
  // links, measure their clips, and last enter them into the grid, which needs both links and
  // positions.
  for (u32 i = 0; i < muNumSaveEntries; ++i) {
    const SaveInfo& row = gSaveInfo[i];
    SaveData& s = mpSaveTable[i];
    s.mnAnimID = row.mnAnimID;
    s.mnRecoverAnimID = row.mnRecoverAnimID;
    s.muSaveType = row.muSaveType;
    s.mfFatigueValue = FatigueOf(row.muSaveType, tweaks);
    std::memcpy(s.mszName, row.mszName, sizeof s.mszName);
    s.mszName[sizeof s.mszName - 1] = '\0';
    s.muIndex = static_cast<s32>(i);
    gbSaveDebug = Config::Global().Get<bool>("save_debug", false);
    CountIntoGroup(row.muSaveType, i);
    // The animation ID is the key, so each one may occur only once. A second record with the same
    // ID could not be found through FindSaveData.
    const bool added = gSaveMap.Add(s.mnAnimID, &s);
    SAVE_CHECK(added, "Error: duplicate entries in save table");
    (void)added;
  }
  for (u32 i = 0; i < muNumSaveEntries; ++i) mpSaveTable[i].PostInit(gSaveInfo[i]);

  muNumPositionEntries = NUM_SAVE_POSITIONS;
  mpPositionTable = new SavePositionData[muNumPositionEntries];
  for (u32 i = 0; i < muNumPositionEntries; ++i) mpPositionTable[i].Init(pGoalie, gPositionAnimID[i]);

  EmptyGrid();

  for (u32 i = 0; i < muNumSaveEntries; ++i) {
    SaveData* s = &mpSaveTable[i];
    // The callback writes the milestone shares and the duration into s. The duration test and both
    // position lookups below read them, so this has to come first.
    GetAnimTriggerInfo(pGoalie, s->mnAnimID, &GoalieSave::TriggerCallback, s);
    // The end of the clip has no trigger of its own in TriggerCallback, so its share is set by
    // hand.
    s->mfMilestonePercent[SAVE_MILESTONE_END] = 1.0f;
    SAVE_CHECK(s->GetSavePercent() > 0.0f, "pSaveData->GetSavePercent() > 0.0f");
    // A clip with no contact trigger has not been given a duration by the callback, so it takes
    // the length of the clip itself.
    if (s->mfDuration <= 0.0f) {
      const cSAnim* anim = inventory->GetAnim(s->mnAnimID);
      if (anim != nullptr) s->mfDuration = anim->GetDuration();
    }
    // The place of the ball joint at the moment of the save. This is the point that the grid, the
    // bounds and the blends all work with.
    pGoalie->GetJointPositionFuture(s->mv3SavePos, s->mnAnimID, pGoalie->m_nBallJointIndex, s->GetSavePercent(), true,
                                    true, false);
    // Clips without a takeoff trigger skip this. FindBestInList adds the takeoff position to its
    // target only when the milestone exists.
    if (s->mfMilestonePercent[SAVE_MILESTONE_TAKEOFF] > 0.0f)
      pGoalie->GetJointPositionFuture(s->mv3TakeoffPos, s->mnAnimID, -1,
                                      s->mfMilestonePercent[SAVE_MILESTONE_TAKEOFF], true, true, false);
  }

  // Cells take new entries at the front, so counting down tends to leave the earlier table rows
  // first. That matters because FindBestInList keeps the first of two equally close saves and may
  // stop before the end of a cell.
  for (s32 i = static_cast<s32>(muNumSaveEntries) - 1; i >= 0; --i) AddToGrid(&mpSaveTable[i]);

  mbInitialized = true;
  gSaveData = nullptr;
  // Has to follow the filling of the table, because it copies the name and position of the
  // selected record.
  SelectDebugSave(gnSaveIndex);
  gv3ActualSavePos = V3(0.0f, 0.0f, 0.0f);
}

// The map, the grid and gSaveData all point into mpSaveTable, so they are emptied before the table
// is deleted. Clearing mbInitialized at the end is what allows InitData to build everything again.
void GoalieSave::ClearData() {
  if (!mbInitialized) return;
  gSaveMap.Clear();
  EmptyGrid();
  gv3ActualSavePos = V3(0.0f, 0.0f, 0.0f);
  gSaveData = nullptr;
  EmptyBallList();
  delete[] mpSaveTable;
  mpSaveTable = nullptr;
  muNumSaveEntries = 0;
  delete[] mpPositionTable;
  mpPositionTable = nullptr;
  muNumPositionEntries = 0;
  mbInitialized = false;
}

// Called for the triggers of one clip, with the SaveData being filled passed through user. Unknown
// triggers are ignored, and if a trigger occurs twice the later call overwrites the earlier one.
bool GoalieSave::TriggerCallback(f32 phase, f32 animSeconds, u32 hash, u32, void* user) {
  SaveData* s = static_cast<SaveData*>(user);
  if (s == nullptr) return true;
  switch (hash) {
    case SAVE_TRIGGER_CONTACT:
      s->mfMilestonePercent[SAVE_MILESTONE_CONTACT] = phase;
      // Only the contact trigger supplies the duration. InitData fills it in from the clip when
      // this never happens.
      s->mfDuration = animSeconds;
      break;
    case SAVE_TRIGGER_CROUCH: s->mfMilestonePercent[SAVE_MILESTONE_CROUCH] = phase; break;
    case SAVE_TRIGGER_TAKEOFF: s->mfMilestonePercent[SAVE_MILESTONE_TAKEOFF] = phase; break;
    case SAVE_TRIGGER_LAND: s->mfMilestonePercent[SAVE_MILESTONE_LAND] = phase; break;
    default: break;
  }
  return true;
}

SaveData* GoalieSave::FindSaveData(int animID) {
  // Negative IDs are the table's mark for no link, so they give null quietly. Any other ID is
  // expected to be in the map, and failing to find it is reported.
  if (animID < 0) return nullptr;
  SaveData** found = nullptr;
  if (!gSaveMap.Find(animID, &found) || found == nullptr) {
    SAVE_CHECK(false, "Error: unable to find entry in save table");
    return nullptr;
  }
  return *found;
}

void GoalieSave::Local2GridCoords(float y, float z, int& col, int& row) {
  // v truncated toward zero into 0 to last.
  auto index = [](float v, int last) {
    // Written as a negated test so that a value that is not a number also lands in cell 0 and
    // never reaches the integer conversion.
    if (!(v > 0.0f)) return 0;
    if (v >= static_cast<float>(last)) return last;
    return static_cast<int>(v);
  };
  const f32 w = cNet::GetNetWidth(), h = cNet::GetNetHeight();
  // y is measured from the middle of the net, so half the width is added first: y of -w/2 gives
  // column 0 and y of 0 the middle of the range. y of +w/2 would give one past the end and is
  // clamped to the last column. Height needs no shift, as z starts at 0.
  col = index(static_cast<f32>(SAVE_GRID_COLUMNS) * (y + w * 0.5f) / w, SAVE_GRID_COLUMNS - 1);
  row = index(static_cast<f32>(SAVE_GRID_ROWS) * z / h, SAVE_GRID_ROWS - 1);
}

// Finds the neighbours in save's column that enclose the ball's height, starting from any save of
// that column. For heights 0.5, 1.0 and 1.5 and a start at 1.0, a ball at 1.2 gives 1.0 and 1.5,
// and one at 0.7 gives 0.5 and 1.0. It relies on heights rising along the up links.
void GoalieSave::FindVerticalBoundingPoints(SaveData* save, const tzVector3& pos, SaveData** lo, SaveData** hi) {
  SAVE_CHECK(save != nullptr, "SaveData is NULL");
  SAVE_CHECK(hi != nullptr, "HiPoint is NULL");
  SAVE_CHECK(lo != nullptr, "LoPoint is NULL");
  if (save == nullptr || hi == nullptr || lo == nullptr) return;
  const f32 h = pos.z;
  SaveData* below = nullptr;
  SaveData* above = save;
  // Climbs while the ball is higher than the current save. If it runs off the top, above ends as
  // null and below holds the top save.
  for (u32 n = 0; above != nullptr && h > above->mv3SavePos.z && n < NUM_SAVE_ENTRIES; ++n) {
    below = above;
    above = above->GetConnectedData(SAVE_CONNECT_UP);
  }
  // The climb never started, so the ball is level with or below the starting save and the search
  // goes down instead. above is still that save here and cannot be null.
  if (below == nullptr) {
    below = above->GetConnectedData(SAVE_CONNECT_DOWN);
    for (u32 n = 0; below != nullptr && h < below->mv3SavePos.z && n < NUM_SAVE_ENTRIES; ++n) {
      above = below;
      below = below->GetConnectedData(SAVE_CONNECT_DOWN);
    }
  }
  // Off either end of the column both results become the same end save. In the example above, a
  // ball at 2.0 gives 1.5 twice and one at 0.2 gives 0.5 twice. Callers take equal results to mean
  // that there is nothing to blend.
  if (below == nullptr) below = above;
  if (above == nullptr) above = below;
  *lo = below;
  *hi = above;
}

// ---- the grid ------------------------------------------------------------------------------------------

void GoalieSave::AddToGrid(SaveData* save) {
  // The links decide the shape of the group: both directions make an area, one direction makes a
  // chain, and none makes a single point.
  const bool vertical =
      save->GetConnectedData(SAVE_CONNECT_UP) != nullptr || save->GetConnectedData(SAVE_CONNECT_DOWN) != nullptr;
  const bool horizontal =
      save->GetConnectedData(SAVE_CONNECT_RIGHT) != nullptr || save->GetConnectedData(SAVE_CONNECT_LEFT) != nullptr;
  if (vertical && horizontal) {
    AddAreaToGrid(save);
  } else if (vertical || horizontal) {
    AddChainToGrid(save, vertical);
  } else {
    EnterIntoCell(save, save->mv3SavePos.y, save->mv3SavePos.z);
    // With both bounds at one point, any ball is at or beyond one side of the group, so
    // GetClosestBlendedPos always goes straight to a vertical blend for a lone save.
    save->mv3GroupMinCoords = save->mv3SavePos;
    save->mv3GroupMaxCoords = save->mv3SavePos;
  }
}

void GoalieSave::AddChainToGrid(SaveData* save, bool vertical) {
  const eSaveConnectDir forward = vertical ? SAVE_CONNECT_UP : SAVE_CONNECT_RIGHT;
  const eSaveConnectDir backward = vertical ? SAVE_CONNECT_DOWN : SAVE_CONNECT_LEFT;
  tzVector3 lo = save->mv3SavePos, hi = save->mv3SavePos;
  auto grow = [&](const tzVector3& p) {
    lo = V3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
    hi = V3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
  };
  // Starts at the far end whichever save was passed in, so every member of a chain walks the same
  // segments and arrives at the same bounds.
  SaveData* prev = FollowToEnd(save, backward);
  grow(prev->mv3SavePos);
  for (u32 n = 0; prev->GetConnectedData(forward) != nullptr && n < NUM_SAVE_ENTRIES; ++n) {
    SaveData* next = prev->GetConnectedData(forward);
    grow(next->mv3SavePos);
    AddSegmentToGrid(prev, next);
    prev = next;
  }
  // prev is now the last save of the chain. The bounds are complete only at this point, so a
  // second walk back gives them to every member.
  for (u32 n = 0; prev != nullptr && n < NUM_SAVE_ENTRIES; ++n) {
    prev->mv3GroupMinCoords = lo;
    prev->mv3GroupMaxCoords = hi;
    prev = prev->GetConnectedData(backward);
  }
}

void GoalieSave::AddSegmentToGrid(SaveData* a, SaveData* b) {
  int ca = 0, ra = 0, cb = 0, rb = 0;
  Local2GridCoords(a->mv3SavePos.y, a->mv3SavePos.z, ca, ra);
  Local2GridCoords(b->mv3SavePos.y, b->mv3SavePos.z, cb, rb);
  // The number of cell steps between the two ends, counted along columns and rows. From column 2,
  // row 1 to column 4, row 2 it is 3, which gives four samples at 0, 1/3, 2/3 and 1 of the way.
  const int n = std::abs(ra - rb) + std::abs(ca - cb);
  tzVector3 step = V3(0.0f, 0.0f, 0.0f);
  // Both ends may fall in one cell. Then there is a single sample at a, and this test avoids
  // dividing by zero.
  if (n > 0) {
    const f32 inv = 1.0f / static_cast<f32>(n);
    step = V3((b->mv3SavePos.x - a->mv3SavePos.x) * inv, (b->mv3SavePos.y - a->mv3SavePos.y) * inv,
                     (b->mv3SavePos.z - a->mv3SavePos.z) * inv);
  }
  for (int k = 0; k <= n; ++k) {
    const f32 fk = static_cast<f32>(k);
    const tzVector3 p = V3(a->mv3SavePos.x + fk * step.x, a->mv3SavePos.y + fk * step.y, a->mv3SavePos.z + fk * step.z);
    // A cell needs only one save of the group, because GetClosestBlendedPos follows the links from
    // there to the pair around the ball. A tie goes to b.
    SaveData* nearer = DistSqYZ(a->mv3SavePos, p) < DistSqYZ(b->mv3SavePos, p) ? a : b;
    EnterIntoCell(nearer, p.y, p.z);
  }
}

// Sweeps sample points over the whole linked block and lists the nearest save at each, so cells
// between saves are filled too. The links are expected to form full rows and columns, since the
// bounds and the sweep both rely on them.
void GoalieSave::AddAreaToGrid(SaveData* save) {
  SaveData* tr = save->FindCornerConnection(SAVE_CONNECT_UP, SAVE_CONNECT_RIGHT);
  SaveData* bl = save->FindCornerConnection(SAVE_CONNECT_DOWN, SAVE_CONNECT_LEFT);
  tzVector3 max = tr->mv3SavePos;
  // Only the edges are searched for the bounds: the right column for the largest y, the top row
  // for the largest z, and below likewise the left column and the bottom row for the smallest
  // values.
  for (SaveData* s = tr; s != nullptr; s = s->GetConnectedData(SAVE_CONNECT_DOWN)) max.y = std::fmax(max.y, s->mv3SavePos.y);
  for (SaveData* s = tr; s != nullptr; s = s->GetConnectedData(SAVE_CONNECT_LEFT)) max.z = std::fmax(max.z, s->mv3SavePos.z);
  tzVector3 min = bl->mv3SavePos;
  for (SaveData* s = bl; s != nullptr; s = s->GetConnectedData(SAVE_CONNECT_UP)) min.y = std::fmin(min.y, s->mv3SavePos.y);
  for (SaveData* s = bl; s != nullptr; s = s->GetConnectedData(SAVE_CONNECT_RIGHT)) min.z = std::fmin(min.z, s->mv3SavePos.z);
  save->mv3GroupMinCoords = min;
  save->mv3GroupMaxCoords = max;

  // Slightly less than one cell, so that consecutive samples cannot jump over a cell.
  const f32 stepY = 0.95f * cNet::GetNetWidth() / static_cast<f32>(SAVE_GRID_COLUMNS);
  const f32 stepZ = 0.95f * cNet::GetNetHeight() / static_cast<f32>(SAVE_GRID_ROWS);
  // A step of zero, a negative one or one that is not a number would keep the sweep from ever
  // advancing to its end.
  if (!(stepY > 0.0f) || !(stepZ > 0.0f)) return;
  SaveData* leftBase = bl;
  SaveData* rightBase = bl;
  // Starts and ends about half a step outside the block so that the cells on its rim are covered.
  // With a step of 0.2 and y from 0 to 0.5, the samples are at -0.102, 0.098, 0.298 and 0.498.
  for (f32 y = min.y - 0.51f * stepY; y < max.y + 0.51f * stepY; y += stepY) {
    // The bottom row decides which two columns enclose y. Both start as the leftmost column, so
    // samples left of the block see only that one. At most one column is passed per step.
    if (y >= rightBase->mv3SavePos.y && rightBase->GetConnectedData(SAVE_CONNECT_RIGHT) != nullptr) {
      leftBase = rightBase;
      rightBase = rightBase->GetConnectedData(SAVE_CONNECT_RIGHT);
    }
    SaveData* leftFrom = leftBase;
    SaveData* rightFrom = rightBase;
    for (f32 z = min.z - 0.51f * stepZ; z < max.z + 0.51f * stepZ; z += stepZ) {
      const tzVector3 p = V3(0.0f, y, z);
      SaveData *leftLo = nullptr, *leftHi = nullptr, *rightLo = nullptr, *rightHi = nullptr;
      FindVerticalBoundingPoints(leftFrom, p, &leftLo, &leftHi);
      FindVerticalBoundingPoints(rightFrom, p, &rightLo, &rightHi);
      // z only rises within this loop, so the next search can start from the lower save just found
      // instead of from the bottom row.
      leftFrom = leftLo;
      rightFrom = rightLo;
      // The nearest of up to four enclosing saves is taken. The tests below skip saves that are
      // the same one twice, which happens off the end of a column or while both columns are still
      // the same.
      SaveData* best = leftLo;
      f32 bestD = DistSqYZ(leftLo->mv3SavePos, p);
      auto consider = [&](SaveData* c) {
        const f32 d = DistSqYZ(c->mv3SavePos, p);
        if (d < bestD) {
          best = c;
          bestD = d;
        }
      };
      if (leftHi != leftLo) consider(leftHi);
      if (rightLo != leftLo) {
        consider(rightLo);
        if (rightHi != rightLo) consider(rightHi);
      }
      // The bounds go to each save entered, because GetClosestBlendedPos reads them from whichever
      // save it finds in the cell.
      best->mv3GroupMinCoords = min;
      best->mv3GroupMaxCoords = max;
      EnterIntoCell(best, y, z);
    }
  }
}

// ---- the search ------------------------------------------------------------------------------------------

f32 CombineMilestoneValues(f32 fTime1, f32 fTime2, f32 fBlend) {
  // A blend makes sense only if both saves have the milestone or both lack it. Mixing a real time
  // with an absent one would give a moment that belongs to neither clip.
  SAVE_CHECK((fTime1 <= fNoMilestone && fTime2 <= fNoMilestone) || (fTime1 > fNoMilestone && fTime2 > fNoMilestone),
             "(fTime1 <= fNoMilestone && fTime2 <= fNoMilestone) || (fTime1 > fNoMilestone && fTime2 > fNoMilestone)");
  // An absent milestone stays absent in the blend, as 0. Otherwise times of 0.4 and 0.6 with a
  // weight of 0.25 give 0.45.
  if (fTime1 <= fNoMilestone) return 0.0f;
  return fTime1 + fBlend * (fTime2 - fTime1);
}

void InsertSorted(tzDLListContainer<MyMiniData*>& list, MyMiniData* item) {
  // After the last entry whose distance is not larger.
  DLListEntry<MyMiniData*>* after = nullptr;
  for (tzDLListIterator<MyMiniData*> it = list.GetIterator(); !it.Done(); it.Next()) {
    // Stopping only at a strictly larger distance keeps equal entries in the order they were
    // added: a new 2 put into 1, 2, 4 goes right after the old 2.
    if (it.Value()->dist > item->dist) break;
    after = it.m_Curr;
  }
  if (after == nullptr)
    list.AddStart(item);
  else
    list.InsertAfter(after, item);
}

// Tries the ball's own cell first and, if allowed, the cells around it. Returns the primary save
// of the best blend, or null if nothing fits, in which case info is left as the caller passed it.
SaveData* GoalieSave::FindBestSave(SaveBlendInfo& info, const tzVector3& pos, float allowedTime, bool searchNeighbours,
                                   unsigned int typeMask, bool useTakeoff) {
  int col = 0, row = 0;
  Local2GridCoords(pos.y, pos.z, col, row);
  EmptyBallList();
  if (gbSaveDebug) tzPrintf("Searching grid loc %d, %d\n", col, row);
  const GameInfoManager* games = GameInfoManager::s_pInstance;
  // Takes the catch bits out of the mask, so with this cheat on only the other requested kinds of
  // save can be chosen.
  if (games != nullptr && games->GetCheatOptions().mStunnedGoalies) typeMask &= ~GOALIESAVE_CATCHES;

  SaveData* result = FindBestInList(info, gSaveGrid[col][row], pos, allowedTime, typeMask, useTakeoff);
  if (result == nullptr && searchNeighbours) {
    // The ordering list holds pointers into this local array, so neither may outlive the block.
    MyMiniData cells[SAVE_GRID_COLUMNS * SAVE_GRID_ROWS];
    tzDLListContainer<MyMiniData*> order;
    int used = 0;
    for (int c = 0; c < SAVE_GRID_COLUMNS; ++c) {
      for (int r = 0; r < SAVE_GRID_ROWS; ++r) {
        const s32 d = (col - c) * (col - c) + (row - r) * (row - r);
        // The limit of 8 takes in a block of five by five cells around the ball: an offset of 2
        // and 2 gives exactly 8, while 3 and 0 gives 9 and is left out. Cells beyond the edge of
        // the grid never come up.
        if (d > kMaxNeighbourDistSq) continue;
        MyMiniData& cell = cells[used++];
        cell.dist = d;
        cell.list = &gSaveGrid[c][r];
        InsertSorted(order, &cell);
      }
    }
    if (gbSaveDebug) tzPrintf("Searching nearest populated list...\n");
    for (tzDLListIterator<MyMiniData*> it = order.GetIterator(); !it.Done(); it.Next()) {
      MyMiniData* cell = it.Value();
      if (cell->list->IsEmpty()) continue;
      if (gbSaveDebug) tzPrintf("grid dist: %d\n", cell->dist);
      result = FindBestInList(info, *cell->list, pos, allowedTime, typeMask, useTakeoff);
      // The first cell that yields a save ends the search. Later cells are not compared, so
      // nearness in the grid counts before the exact distance.
      if (result != nullptr) break;
    }
    while (!order.IsEmpty()) order.RemoveStart();
  }
  if (gbSaveDebug && result != nullptr && result != gSaveData) SelectDebugSave(result->muIndex);
  return result;
}

// Tries each save of one cell through type, time and distance tests, keeps the closest blend, and
// then works out its playback speeds. info is written only when a candidate is accepted.
SaveData* GoalieSave::FindBestInList(SaveBlendInfo& info, tzDLListContainer<SaveData*>& cell, const tzVector3& pos,
                                     float allowedTime, unsigned int typeMask, bool useTakeoff) {
  // The lead time is counted from the takeoff or from the crouch, depending on what the caller
  // asks for.
  const int k = useTakeoff ? SAVE_MILESTONE_TAKEOFF : SAVE_MILESTONE_CROUCH;
  SaveData* best = nullptr;
  f32 bestD = 10000.0f;
  for (tzDLListIterator<SaveData*> it = cell.GetIterator(); !it.Done(); it.Next()) {
    SaveData* s = it.Value();
    const f32 contact = s->GetMilestoneTime(SAVE_MILESTONE_CONTACT);
    if (gbSaveDebug) tzPrintf("\tTry %s (save time = %f, allowed time - %f)\n", s->mszName, contact, allowedTime);
    if ((s->muSaveType & typeMask) == 0) {
      if (gbSaveDebug) tzPrintf("\t\t--> Failed type test\n");
      continue;
    }
    bool has = false;
    f32 lead = LeadTime(contact, s->GetMilestoneTime(k), k, has);
    tzVector3 target = pos;
    // Save points include the movement up to the takeoff, so the target is shifted by the same
    // amount before they are compared. The shift is taken off the accepted result below, which
    // puts it back in the terms of pos.
    if (has && useTakeoff) target = Add(pos, s->mv3TakeoffPos);
    // A cheap early test on the listed save by itself, which avoids working out a blend. The blend
    // can have other times, so the test is repeated on them below.
    if (lead > allowedTime) continue;

    SaveBlendInfo tmp;
    SaveData* p = GetClosestBlendedPos(tmp, target, s);
    if (p == nullptr) continue;
    lead = LeadTime(tmp.mfMilestoneTime[SAVE_MILESTONE_CONTACT], tmp.mfMilestoneTime[k], k, has);
    // The primary save of the blend may not be the one listed in the cell, so the shift is taken
    // again from the save that will be returned.
    if (has && useTakeoff) target = Add(pos, p->mv3TakeoffPos);
    if (lead > allowedTime) {
      if (gbSaveDebug) tzPrintf("\t\t--> Failed time test (%f)\n", lead);
      continue;
    }
    const f32 d = DistSqYZ(target, tmp.mv3BlendedSavePos);
    // On equal distance the earlier entry stays, which is why the order within a cell matters.
    if (d >= bestD) {
      if (gbSaveDebug) tzPrintf("\t\t--> Failed closest test\n");
      continue;
    }
    // A catch has to come closer to the ball than the other kinds. One that fails here leaves
    // bestD unchanged, so a deflection further away can still win.
    if ((p->muSaveType & GOALIESAVE_CATCHES) != 0 && d >= mfCatchAllowDistSq) {
      if (gbSaveDebug) tzPrintf("\t\t--> Failed close catch test\n");
      continue;
    }
    best = p;
    bestD = d;
    info = tmp;
    // When contact comes later than the time allowed, the clip is entered part way through.
    // Contact at 0.8 with 0.5 allowed starts at 0.3, and with 1.0 allowed it starts at 0.
    const f32 start = tmp.mfMilestoneTime[SAVE_MILESTONE_CONTACT] - allowedTime;
    info.mfStartTime = start > 0.0f ? start : 0.0f;
    if (useTakeoff) info.mv3BlendedSavePos = Sub(info.mv3BlendedSavePos, p->mv3TakeoffPos);
    if (d < kCloseEnoughSq) break;
  }
  if (best == nullptr) return nullptr;

  // Each slot's playback speed per segment: its own segment over the blended.
  bool gaps = false;
  // Clips with different timing must reach each milestone together, so every segment gets its own
  // speed. If a save has milestones at 0.2 and 0.5 and the blend has them at 0.25 and 0.5, the
  // segments are 0.2 and 0.3 against 0.25 and 0.25, giving speeds of 0.8 and 1.2. This loop stores
  // the save's own lengths.
  for (int a = 0; a < MAX_SAVE_BLENDS; ++a) {
    const SaveData* s = info.mpSaveData[a];
    if (s == nullptr) continue;
    f32 prev = 0.0f;
    for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m) {
      if (s->mfMilestonePercent[m] > 0.0f) {
        const f32 t = s->GetMilestoneTime(m);
        info.mfMilestoneScale[a][m] = t - prev;
        prev = t;
      } else {
        // -1 marks an absent milestone. prev is not moved, so the next segment runs across the
        // gap.
        info.mfMilestoneScale[a][m] = -1.0f;
        gaps = true;
      }
    }
  }
  f32 prevBlended = 0.0f;
  for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m) {
    const f32 t = info.mfMilestoneTime[m];
    // Skips milestones the blend lacks, so its segments span the same gaps as those of the saves.
    if (!(t > 0.0f)) continue;
    const f32 segment = t - prevBlended;
    prevBlended = t;
    for (int a = 0; a < MAX_SAVE_BLENDS; ++a) {
      if (info.mpSaveData[a] == nullptr) continue;
      SAVE_CHECK(info.mfMilestoneScale[a][m] > 0.0f, "blendInfo.mfMilestoneScale[anim][segment] > 0.0f");
      info.mfMilestoneScale[a][m] /= segment;
    }
  }
  if (gaps) {
    // An absent milestone takes the speed of the segment after it, since both belong to one
    // unbroken stretch. Counting down means the entry at m + 1 is already filled, even when
    // several in a row are absent.
    for (int m = SAVE_MILESTONE_LAND; m >= SAVE_MILESTONE_CROUCH; --m) {
      if (info.mfMilestoneTime[m] > 0.0f) continue;
      for (int a = 0; a < MAX_SAVE_BLENDS; ++a) info.mfMilestoneScale[a][m] = info.mfMilestoneScale[a][m + 1];
      SAVE_CHECK(info.mfMilestoneScale[0][m] > 0.0f, "blendInfo.mfMilestoneScale[0][segment] > 0.0f");
    }
  }
  return best;
}

SaveData* GoalieSave::GetClosestBlendedPos(SaveBlendInfo& info, const tzVector3& pos, SaveData* save) {
  if (save == nullptr) return nullptr;
  // The blend helpers write a weight only when two saves really share it, so all three must start
  // at 0.
  info.mfSaveBlendPrimary = 0.0f;
  info.mfSaveBlendSecondary = 0.0f;
  info.mfSaveBlendComposite = 0.0f;
  SaveData* primary = nullptr;
  // The ball is at or beyond the right edge of the group, so only the rightmost column can serve.
  // The next branch does the same on the left.
  if (save->mv3GroupMaxCoords.y <= pos.y) {
    primary = VerticalBlend(info, pos, FollowToEnd(save, SAVE_CONNECT_RIGHT));
  } else if (save->mv3GroupMinCoords.y >= pos.y) {
    primary = VerticalBlend(info, pos, FollowToEnd(save, SAVE_CONNECT_LEFT));
  } else {
    SaveData *Llo = nullptr, *Lhi = nullptr;
    FindVerticalBoundingPoints(save, pos, &Llo, &Lhi);
    // Both pairs start on the column of the given save. The loop then moves one column at a time
    // toward the ball until the pairs enclose it.
    SaveData *Rlo = Llo, *Rhi = Lhi;
    for (u32 n = 0;; ++n) {
      // Bounds the number of moves. Once it is reached, the current column is used as it stands.
      const bool stuck = n >= NUM_SAVE_ENTRIES;
      if (!(pos.y > Llo->mv3SavePos.y && pos.y > Lhi->mv3SavePos.y)) {
        SaveData* left = Llo->GetConnectedData(SAVE_CONNECT_LEFT);
        if (!stuck && pos.y < Llo->mv3SavePos.y && pos.y < Lhi->mv3SavePos.y && left != nullptr) {
          // The old left pair becomes the right one, so the two pairs are always neighbouring
          // columns.
          Rlo = Llo;
          Rhi = Lhi;
          FindVerticalBoundingPoints(left, pos, &Llo, &Lhi);
          continue;
        }
        // Either no column lies further left, or the ball's y falls between the two saves of a
        // leaning column. In both cases this column is blended alone. The right side works the
        // same way.
        primary = VerticalBlend(info, pos, Llo);
      } else if (!(pos.y < Rlo->mv3SavePos.y && pos.y < Rhi->mv3SavePos.y)) {
        SaveData* right = Rlo->GetConnectedData(SAVE_CONNECT_RIGHT);
        if (!stuck && pos.y > Rlo->mv3SavePos.y && pos.y > Rhi->mv3SavePos.y && right != nullptr) {
          Llo = Rlo;
          Lhi = Rhi;
          FindVerticalBoundingPoints(right, pos, &Rlo, &Rhi);
          continue;
        }
        primary = VerticalBlend(info, pos, Rlo);
      } else {
        // Reached only when the ball is to the right of both left saves and to the left of both
        // right ones.
        primary = TwoDimensionalBlend(info, pos, Llo, Lhi, Rlo, Rhi);
      }
      break;
    }
  }
  // Neither blend works out a depth for the ball, so x comes from the save with the most weight.
  if (primary != nullptr) info.mv3BlendedSavePos.x = primary->mv3SavePos.x;
  return primary;
}

// ---- the super-shot picks -----------------------------------------------------------------------------------

SaveData* GoalieSave::GetRandomSTSSaveData() {
  // Static, so the picker keeps its state from one call to the next and shares it among all
  // callers. GetRandomSTSMissData has a separate one.
  static FilteredRandomRange sRandom;
  SAVE_CHECK(muSTSSaveCount > 0, "muSTSSaveCount > 0");
  // The check above only reports, and is gone in a release build, so an empty group or an unbuilt
  // table is handled here with null.
  if (mpSaveTable == nullptr || muSTSSaveCount == 0) return nullptr;
  SaveData* pSaveData = &mpSaveTable[muSTSSaveIndexStart + sRandom.genrand(static_cast<s32>(muSTSSaveCount))];
  SAVE_CHECK(pSaveData->GetSaveType() & GOALIESAVE_STS_SAVE, "pSaveData->GetSaveType() & GOALIESAVE_STS_SAVE");
  return pSaveData;
}

SaveData* GoalieSave::GetSTSSpinMissData(bool first) {
  SAVE_CHECK(muSTSMissCount > 0, "muSTSMissCount > 0");
  if (mpSaveTable == nullptr || muSTSMissCount == 0) return nullptr;
  // Picks by position in the group: the first miss row, S2S Spin L, when first is set, otherwise
  // the one after it, S2S Spin R. With a single row in the group, both calls return that row.
  const u32 index = muSTSMissIndexStart + (first || muSTSMissCount < 2 ? 0 : 1);
  SaveData* pSaveData = &mpSaveTable[index];
  SAVE_CHECK(pSaveData->GetSaveType() & GOALIESAVE_STS_MISS, "pSaveData->GetSaveType() & GOALIESAVE_STS_MISS");
  return pSaveData;
}

SaveData* GoalieSave::GetRandomSTSMissData(bool first) {
  static FilteredRandomRange sRandom;
  SAVE_CHECK(muSTSGoalCount > 0, "muSTSGoalCount > 0");
  if (mpSaveTable == nullptr || muSTSGoalCount == 0) return nullptr;
  // Draws from the GOALIESAVE_STS_GOAL rows, whatever the method's name suggests. With first set
  // the result is fixed to the group's first row, S2S Blast Net, and the random picker is not
  // advanced.
  const u32 offset = first ? 0u : static_cast<u32>(sRandom.genrand(static_cast<s32>(muSTSGoalCount)));
  SaveData* pSaveData = &mpSaveTable[muSTSGoalIndexStart + offset];
  SAVE_CHECK(pSaveData->GetSaveType() & GOALIESAVE_STS_GOAL, "pSaveData->GetSaveType() & GOALIESAVE_STS_GOAL");
  return pSaveData;
}
