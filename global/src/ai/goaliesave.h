// The goalkeepers' saves: the table of the 71 save clips, the run-time record
// of each (measured from the keeper's clips: where its ball joint meets the
// ball, when it crouches, takes off, makes contact and lands), the links
// between neighbouring saves, the six clips that measure how far a keeper
// steps, strafes and runs, and the 7 x 5 grid over the goal mouth that lists
// the saves covering each cell.  The search finds, for a point of the mouth
// and the time left, the save to play and how to blend it with up to three of
// its neighbours so that the ball joint meets the point.
//
// Everything is class-wide: the first keeper built in a match builds it
// (InitData), both keepers share it, and the keepers' destructors free it
// (ClearData; the second call finds nothing to do).
//
// Positions are in the keeper's own frame: x ahead, y sideways (positive to
// the keeper's left, "right" in the links), z up, origin at the keeper's root.
#pragma once

#include <string>

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/vector.h"

class Goalie;

// ---- save kinds ---------------------------------------------------------------------------

// Bits of a save's kind (one per save).
constexpr u32 GOALIESAVE_STAND_CATCH = 0x1;
constexpr u32 GOALIESAVE_DIVE_CATCH = 0x2;
constexpr u32 GOALIESAVE_STAND_DEFLECT = 0x4;
constexpr u32 GOALIESAVE_DIVE_DEFLECT = 0x8;
constexpr u32 GOALIESAVE_PUNCH = 0x10;
constexpr u32 GOALIESAVE_LEG = 0x20;
constexpr u32 GOALIESAVE_STS_SAVE = 0x10000;
constexpr u32 GOALIESAVE_STS_GOAL = 0x20000;
constexpr u32 GOALIESAVE_STS_MISS = 0x40000;
constexpr u32 GOALIESAVE_MISS_CHIP = 0x100000;
// The two catches.
constexpr u32 GOALIESAVE_CATCHES = GOALIESAVE_STAND_CATCH | GOALIESAVE_DIVE_CATCH;
// Every ordinary save (the search's resting mask), and the same without the
// catches.
constexpr u32 GOALIESAVE_ANY = 0xFFFF;
constexpr u32 GOALIESAVE_ANY_NO_CATCH = 0xFFFC;

enum eSaveConnectDir : s32 {
  SAVE_CONNECT_UP = 0,     // the neighbour with the larger height z
  SAVE_CONNECT_DOWN = 1,
  SAVE_CONNECT_RIGHT = 2,  // the neighbour with the larger sideways y
  SAVE_CONNECT_LEFT = 3,
  NUM_SAVE_CONNECTIONS = 4,
};

enum eSaveAnimMilestone : s32 {
  SAVE_MILESTONE_CROUCH = 0,
  SAVE_MILESTONE_TAKEOFF = 1,
  SAVE_MILESTONE_CONTACT = 2,
  SAVE_MILESTONE_LAND = 3,
  SAVE_MILESTONE_END = 4,
  SAVE_MILESTONE_COUNT = 5,
};

// The four slots of a blend: the lower and upper save of the left (or only)
// column, then of the right column.
enum eSaveBlendAnim : s32 {
  SAVE_BLEND_PRIMARY = 0,
  SAVE_BLEND_PRIMARY_UP = 1,
  SAVE_BLEND_SECONDARY = 2,
  SAVE_BLEND_SECONDARY_UP = 3,
  MAX_SAVE_BLENDS = 4,
};

// The grid over the goal mouth: columns across its width, rows up its height.
constexpr int SAVE_GRID_COLUMNS = 7;
constexpr int SAVE_GRID_ROWS = 5;

// Rows of the save table (the last, "Empty", ends it and is not loaded) and
// the records made from them.
constexpr u32 SAVE_TABLE_ROWS = 72;
constexpr u32 NUM_SAVE_ENTRIES = 71;
constexpr u32 NUM_SAVE_POSITIONS = 6;

// The names of the milestone triggers of a save clip, as the trigger reader
// delivers them (their lower-case name hashes).  The contact is the one the
// loose-ball clips use for their ball contact.
constexpr u32 SAVE_TRIGGER_CONTACT = 0xCF84E7CD;
constexpr u32 SAVE_TRIGGER_CROUCH = 0x56264BBE;
constexpr u32 SAVE_TRIGGER_TAKEOFF = 0x0F9524BA;
constexpr u32 SAVE_TRIGGER_LAND = 0x045424B9;

// ---- records --------------------------------------------------------------------------------

// A row of the static save table.  Animation ids index the goalkeeper's
// animation property table; -1 for none.
struct SaveInfo {
  s32 mnAnimID;
  s32 mnFailAnimID;      // the save played instead when this one is to fail
  s32 mnRecoverAnimID;   // the clip after the save
  u32 muSaveType;
  s32 mConnectedSaveID[NUM_SAVE_CONNECTIONS];
  char mszName[16];
};

extern const SaveInfo gSaveInfo[SAVE_TABLE_ROWS];

// One save's run-time record.
struct SaveData {
  s32 mnAnimID = -1;
  SaveData* mpFailAnimData = nullptr;
  s32 mnRecoverAnimID = -1;
  u32 muSaveType = 0;
  // The ball joint at the contact, and the root at the takeoff (zero without
  // one), in the keeper's frame.
  tzVector3 mv3SavePos = {};
  tzVector3 mv3TakeoffPos = {};
  f32 mfDuration = 0.0f;  // seconds (frames / 30)
  // Each milestone as a fraction of the clip; 0 when the clip has none; the
  // end is always 1.
  f32 mfMilestonePercent[SAVE_MILESTONE_COUNT] = {};
  f32 mfFatigueValue = 0.0f;
  SaveData* mpConnectedSaveData[NUM_SAVE_CONNECTIONS] = {};
  // The box of the save's chain or area, as the grid build leaves it.
  tzVector3 mv3GroupMinCoords = {};
  tzVector3 mv3GroupMaxCoords = {};
  char mszName[16] = {};
  s32 muIndex = 0;

  SaveData* GetConnectedData(eSaveConnectDir dir) const { return mpConnectedSaveData[dir]; }
  const tzVector3& GetSavePos() const { return mv3SavePos; }
  u32 GetSaveType() const { return muSaveType; }
  f32 GetSavePercent() const { return mfMilestonePercent[SAVE_MILESTONE_CONTACT]; }
  // A milestone's time into the clip, seconds (0 when absent).
  f32 GetMilestoneTime(int m) const { return mfMilestonePercent[m] * mfDuration; }

  // Resolves the fail record and the four neighbours from the save's row.
  void PostInit(const SaveInfo& info);
  // From this save, d2 (right or left) to the end of the row, then d1 (up or
  // down) to the end of that column: the save reached.
  SaveData* FindCornerConnection(eSaveConnectDir d1, eSaveConnectDir d2);
};

// How far one of the step, strafe and run clips carries the keeper sideways.
struct SavePositionData {
  s32 mnAnimID = -1;
  f32 mfAnimDistance = 0.0f;  // the root's sideways travel over the clip
  f32 mfAnimTime = 0.0f;      // seconds
  f32 mfAnimVelocity = 0.0f;  // distance / time

  void Init(Goalie* pChar, int animID);
};

// The blend of up to four connected saves that meets a point: the saves,
// their weights, the blended milestone times with each clip's playback speed
// per segment, and the blended contact point (in the keeper's frame).
struct SaveBlendInfo {
  f32 mfStartTime = 0.0f;  // seconds into the blended timeline to start at
  f32 mfMilestoneTime[SAVE_MILESTONE_COUNT] = {};
  f32 mfMilestoneScale[MAX_SAVE_BLENDS][SAVE_MILESTONE_COUNT] = {};
  f32 mfSaveBlendPrimary = 0.0f;    // toward slot 1 within the first pair
  f32 mfSaveBlendSecondary = 0.0f;  // toward slot 3 within the second pair
  f32 mfSaveBlendComposite = 0.0f;  // toward the second pair
  SaveData* mpSaveData[MAX_SAVE_BLENDS] = {};
  tzVector3 mv3BlendedSavePos = {};
};

// One grid cell of the search's neighbour walk and its squared grid distance.
struct MyMiniData {
  s32 dist;
  tzDLListContainer<SaveData*>* list;
};

// ---- the module -------------------------------------------------------------------------------

class GoalieSave {
public:
  // Builds the records, links, position records and grid from the keeper's
  // clips once; later calls do nothing while built.
  static void InitData(Goalie* pGoalie);
  // Frees everything; nothing when not built.
  static void ClearData();
  // Once per rendered frame: the save debugging's displays and the stick's
  // choice of a neighbouring save while it is on (goaliesavedebug.cpp), then
  // the goalkeepers' debug display in every case.
  static void Update(float dt);

  // The record of a save clip; null for a negative id (quietly) and for an
  // id not in the table.
  static SaveData* FindSaveData(int animID);
  // The grid cell of a point: columns across the net's width from -W/2, rows
  // up to its height, truncated and clamped into the grid (a coordinate that
  // is not a number lands in cell 0).
  static void Local2GridCoords(float y, float z, int& col, int& row);
  // The two saves of `save`'s vertical chain whose heights bracket pos.z
  // (both the top save above the chain, both the bottom below it).
  static void FindVerticalBoundingPoints(SaveData* save, const tzVector3& pos, SaveData** lo, SaveData** hi);
  static void AddToGrid(SaveData* save);
  static void AddChainToGrid(SaveData* save, bool vertical);
  static void AddSegmentToGrid(SaveData* a, SaveData* b);
  static void AddAreaToGrid(SaveData* save);
  // Records one trigger of a save clip into the record `user`; always true.
  static bool TriggerCallback(f32 phase, f32 animSeconds, u32 hash, u32 unused, void* user);

  // The save search: the primary save that best meets pos within allowedTime
  // (seconds), info filled with the blend; null, info untouched, when none
  // of the allowed kinds can.
  static SaveData* FindBestSave(SaveBlendInfo& info, const tzVector3& pos, float allowedTime, bool searchNeighbours,
                                unsigned int typeMask, bool useTakeoff);
  static SaveData* FindBestInList(SaveBlendInfo& info, tzDLListContainer<SaveData*>& cell, const tzVector3& pos,
                                  float allowedTime, unsigned int typeMask, bool useTakeoff);
  static SaveData* GetClosestBlendedPos(SaveBlendInfo& info, const tzVector3& pos, SaveData* save);

  // The super-shot picks.
  static SaveData* GetRandomSTSSaveData();
  static SaveData* GetSTSSpinMissData(bool first);
  static SaveData* GetRandomSTSMissData(bool first);

  static inline bool mbInitialized = false;
  static inline SaveData* mpSaveTable = nullptr;
  static inline u32 muNumSaveEntries = 0;
  static inline SavePositionData* mpPositionTable = nullptr;
  static inline u32 muNumPositionEntries = 0;
  static inline f32 mfCrouchDuration = 0.0f;
  static inline u32 muSTSGoalIndexStart = 0;
  static inline u32 muSTSGoalCount = 0;
  static inline u32 muSTSMissIndexStart = 0;
  static inline u32 muSTSMissCount = 0;
  static inline u32 muSTSSaveIndexStart = 0;
  static inline u32 muSTSSaveCount = 0;
  static inline u32 muMissChipIndexStart = 0;
  static inline u32 muMissChipCount = 0;
  // The largest squared miss a catch may leave.
  static inline f32 mfCatchAllowDistSq = 0.25f;
};

// The blended time of a milestone (seconds): 0 when absent in both.
f32 CombineMilestoneValues(f32 fTime1, f32 fTime2, f32 fBlend);
// Inserts by ascending distance, after the entries of equal distance.
void InsertSorted(tzDLListContainer<MyMiniData*>& list, MyMiniData* item);

// The six clips the position records measure, in order.
extern const s32 gPositionAnimID[NUM_SAVE_POSITIONS];
// Animation id to record.
extern tzAVLTree<s32, SaveData*> gSaveMap;
// [column][row]: the saves covering each cell, newest first, each once.
extern tzDLListContainer<SaveData*> gSaveGrid[SAVE_GRID_COLUMNS][SAVE_GRID_ROWS];

// ---- save debugging ---------------------------------------------------------------------------

// The switch ("save_debug"), the horizontal-blend switch, the selected save
// (its row, record, name and position, where it last met the ball) and the
// ball trail of the last save.
extern bool gbSaveDebug;
extern bool gbVertEdgeOnly;
extern s32 gnSaveIndex;
extern SaveData* gSaveData;
extern char gSaveName[100];
extern tzVector3 gv3SavePos;
extern tzVector3 gv3ActualSavePos;

// One point of the ball trail: where the ball joint was, and how long the
// point is still shown (seconds, 1 when recorded).  Only mv3PosMain and
// mfTimeLeft are set.
struct SaveBallData {
  u32 muDrawFlags = 0;
  tzVector3 mv3PosMain = {};
  tzVector3 mv3Pos1 = {};
  tzVector3 mv3Pos2 = {};
  tzVector3 mv3Pos3 = {};
  tzVector3 mv3Pos4 = {};
  f32 mfTimeLeft = 1.0f;
};
// The trail of the save being played, newest first (each save search
// empties it).
extern tzDLListContainer<SaveBallData*> gSaveBallList;

// Makes row index the selection (an index past either end wraps round);
// nothing before the table is built.
void SelectDebugSave(s32 index);
// The tweaker's selection entry: left the row before, right the row after,
// wrapping at both ends; other directions nothing.
void TweakSaveToggle(eTweakDirection direction);
// The grid's occupancy through the development print: a heading of the
// columns, then a line per row from the bottom, "#" for a cell that holds a
// save and "-" for an empty one.
void PrintSaveGrid();
// The text PrintSaveGrid prints.
std::string SaveGridText();
// The links of save to its neighbours, and theirs on to three links out,
// never back along the link they came by (from; null at the start).
void DrawConnections(SaveData* save, SaveData* from, int depth);
// The save point of a record in the world: the debug save's start turned by
// its start direction.
tzVector3 DebugSaveWorldPoint(const tzVector3& v3SavePos);
