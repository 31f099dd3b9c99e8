// Formations: where each of a team's four field players stands when the AI
// has nothing more urgent for it.  A formation is four spots on the pitch with
// a key spot and two radii; formations come in the sets of
// "FormationSets.ini".  Every team owns one FormationManager that keeps up to
// three evaluators (defensive, offensive, ball position), assigns the fielders
// to the spots, slides each formation with a key player and blends the three
// into one target position per fielder.
//
// Formations are authored for the home side attacking toward +x: evaluators
// work in the team frame (side 1 is the pitch frame with x and y negated);
// every position handed out is in the pitch frame with z = 0.
#pragma once

#include "engine/global/src/clock/timer.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class Config;
class cFielder;
class cPlayer;
class cTeam;

// ---- enums -----------------------------------------------------------------------

enum eFormationType : s32 {
  FTYPE_DEFENSIVE = 0,
  FTYPE_OFFENSIVE = 1,
  FTYPE_BALLPOSITION = 2,
  NUM_FORMATION_TYPES = 3,
};

enum eFormationSet : s32 {
  FSET_NONE = -1,
  FSET_OFFENSIVE_DEFENSIVE = 0,
  FSET_BALL_PASSIVE = 1,
  FSET_BALL_MODERATE = 2,
  FSET_BALL_AGGRESIVE = 3,
  NUM_FORMATION_SETS = 4,
};

// The formations in file order, numbered on across the sets.
enum eFormation : s32 {
  FORMATION_NONE = -1,
  // set 0: kick-off and open play
  FORMATION_OFF_DEF_KICKOFF_NEUTRAL = 0,
  FORMATION_OFF_DEF_KICKOFF_ADVANTAGE,
  FORMATION_OFF_DEF_31,
  FORMATION_OFF_DEF_121_DIAMOND,
  FORMATION_OFF_DEF_22_SQUARE,
  FORMATION_OFF_DEF_22_TRAPEZE,
  // set 1: passive ball formations
  FORMATION_BAL_PAS_OFFENSIVE_RIGHT,
  FORMATION_BAL_PAS_OFFENSIVE_LEFT,
  FORMATION_BAL_PAS_OFFENSIVE_CENTER,
  FORMATION_BAL_PAS_DEFENSIVE_RIGHT,
  FORMATION_BAL_PAS_DEFENSIVE_CENTER,
  FORMATION_BAL_PAS_DEFENSIVE_LEFT,
  FORMATION_BAL_PAS_CENTER_RIGHT,
  FORMATION_BAL_PAS_CENTER_LEFT,
  FORMATION_BAL_PAS_MIDOFFENSIVE_RIGHT,
  FORMATION_BAL_PAS_MIDOFFENSIVE_LEFT,
  FORMATION_BAL_PAS_OFFENSIVEMIDCENTRE,
  // set 2: moderate ball formations
  FORMATION_BAL_MOD_OFFENSIVE_RIGHT,
  FORMATION_BAL_MOD_OFFENSIVE_LEFT,
  FORMATION_BAL_MOD_OFFENSIVE_CENTER,
  FORMATION_BAL_MOD_DEFENSIVE_RIGHT,
  FORMATION_BAL_MOD_DEFENSIVE_CENTER,
  FORMATION_BAL_MOD_DEFENSIVE_LEFT,
  FORMATION_BAL_MOD_CENTER_LEFT,
  FORMATION_BAL_MOD_CENTER_RIGHT,
  FORMATION_BAL_MOD_MIDOFFENSIVE_RIGHT,
  FORMATION_BAL_MOD_MIDOFFENSIVE_LEFT,
  FORMATION_BAL_MOD_OFFENSIVEMIDCENTRE,
  FORMATION_BAL_MOD_CENTER,
  // set 3: aggressive ball formations
  FORMATION_BAL_AGG_OFFENSIVE_RIGHT,
  FORMATION_BAL_AGG_OFFENSIVE_LEFT,
  FORMATION_BAL_AGG_OFFENSIVE_CENTER,
  FORMATION_BAL_AGG_DEFENSIVE_RIGHT,
  FORMATION_BAL_AGG_DEFENSIVE_CENTER,
  FORMATION_BAL_AGG_DEFENSIVE_LEFT,
  FORMATION_BAL_AGG_CENTER_LEFT,
  FORMATION_BAL_AGG_CENTER_RIGHT,
  FORMATION_BAL_AGG_MIDOFFENSIVE_RIGHT,
  FORMATION_BAL_AGG_MIDOFFENSIVE_LEFT,
  FORMATION_BAL_AGG_OFFENSIVEMIDCENTRE,
  FORMATION_BAL_AGG_DEFENSIVEMIDCENTRE,
  NUM_FORMATIONS = 41,
};
static_assert(FORMATION_BAL_AGG_DEFENSIVEMIDCENTRE == NUM_FORMATIONS - 1, "eFormation follows the file order");

// ---- constants -------------------------------------------------------------------

constexpr const char* FORMATION_SETS_FILE = "FormationSets.ini";
// Formations a set holds at most (the loader's working space).
constexpr int FORMATION_MAX_PER_SET = 42;
// Sets a file may ask for; a larger count is cut to it (reported).
constexpr int FORMATION_MAX_SETS = 64;
constexpr int FORMATION_NUM_SPOTS = 4;
constexpr int FORMATION_NAME_SIZE = 32;
// The value of a spot coordinate the file leaves out.
constexpr f32 FORMATION_MISSING_COORDINATE = -9999.9f;
// File spots: x 0 (own goal end) to 4 (other goal end), y -1 to 1, mapped
// onto the pitch.
constexpr f32 FORMATION_PITCH_LENGTH = 41.20422f;
constexpr f32 FORMATION_PITCH_WIDTH = 24.165f;
// The slid formation stays within these half-extents.
constexpr f32 FORMATION_SLIDE_HALF_LENGTH = 18.5419f;
constexpr f32 FORMATION_SLIDE_HALF_WIDTH = 10.87425f;
// The anchor of a goalkeeper key player without a key spot (team frame).
constexpr f32 FORMATION_GOALIE_ANCHOR_X = 2.0f;
// The assignment's start cost, and the bounding box's start values.
constexpr f32 FORMATION_ASSIGN_START_COST = 1.0e11f;
constexpr f32 FORMATION_BOX_START = 1.0e6f;
// Random extra of every formation timer, in seconds.
constexpr f32 FORMATION_TIMER_RANDOM = 0.2f;
// The release test of a fielder far from its spot: a key-distance factor this
// near 0 counts as 0.
constexpr f32 FORMATION_KEY_FACTOR_EPSILON = 0.0001f;
// Room for the thought keys' text (at most 31 characters used).
constexpr int FORMATION_THOUGHT_KEY_SIZE = 32;

// ---- tunables --------------------------------------------------------------------

extern f32 g_fDefaultInRadius;                // 7
extern f32 g_fDefaultOutRadius;               // 11
extern f32 g_fSelectFormationInterval;        // 10 s
extern f32 g_fFormationSortInterval;          // 0.4 s
extern f32 g_fBallFormationSortInterval;      // 0.4 s
extern bool g_bDisableFormationThoughChecking;   // true
extern f32 g_fKeyPlayerAheadTime;             // 0.25 s
extern f32 g_fFormationAIPredictAheadTime;    // 0.15 s
extern f32 g_fFormationUserPredictAheadTime;  // 0.4 s
extern f32 g_fFormationKeyMatchBonus;         // 0.5
// By spot: {0.4, 0.4, 0, 0}; release {0.55, 0.5, 0, 0}.
extern f32 g_fFormationCaptainPosBonus[FORMATION_NUM_SPOTS];
extern f32 g_fFullDefensiveXLocation;         // -12.36127
extern f32 g_fFullOffensiveXLocation;         // +12.36127
extern f32 g_fBallPositionHackThreshold;      // 0.5
extern f32 g_fInFormationPositionThreshold;   // 0.3
extern f32 g_fBallPosFormationWeight;         // 1

// A role's in-position test of the defensive and offensive evaluators.
struct sFormationThreshold {
  f32 fRadius;
  f32 fBehindTolerance;
  f32 fAheadTolerance;
  f32 fLateralTolerance;
};
// By eRole: striker and winger {0.6, 1, 4, 2}, midfield and defence {0.6, 3, 1, 2}.
extern sFormationThreshold g_aDefensiveFormationThresholds[4];

#if !TZ_RELEASE
// Overrides of the scripts' choice by side (home, away); -1 leaves the choice.
extern s32 g_eTweakDefensiveFormation[2];
extern s32 g_eTweakOffensiveFormation[2];
extern s32 g_eTweakBallFormationSet[2];
// Debug drawing of the formations, and of which team (-1 both).
extern bool g_bFormationDebugDraw;
extern s32 g_iFormationDebugDrawTeam;
#endif

// ---- formations and sets ------------------------------------------------------------

// One spot.
struct FormationPos {
  tzVector2 m_Location = {};       // team frame
  f32 m_CaptainPreference = 0.0f;  // stored, not used by the assignment
#if TZ_RELEASE
  // The spot for a side: as stored for side 0, mirrored for the other.
  void GetLocationForTeam(tzVector2& out, int side) const;
#endif
};

// One formation.
struct FormationSpec {
  s32 m_ID = -1;                   // its eFormation
  s32 m_iKeyIndex = -1;            // key spot 0 to 3, or -1
  f32 m_InRadius = 0.0f;
  f32 m_OutRadius = 0.0f;
  FormationPos m_Positions[FORMATION_NUM_SPOTS];
  tzVector2 m_v2Min = {};
  tzVector2 m_v2Max = {};
  tzVector2 m_v2Center = {};
  char m_Name[FORMATION_NAME_SIZE] = {};

  // The key spot: spot m_iKeyIndex when it is 0 to 3, else (0, 0).
  tzVector2 GetKeySpot() const;
#if TZ_RELEASE
  tzVector2 GetKeyLocation() const { return GetKeySpot(); }
  // The ground the formation may cover about centre: its bounds widened by
  // nine tenths of the half pitch.
  void CalculateExtents(tzVector2& outMin, tzVector2& outMax, const tzVector2& centre) const;
#endif
};

#if TZ_RELEASE
// The AI's pitch coordinates (0 to 4 from the side's own goal to the other,
// -1 to 1 across) as a point on the pitch (z 0), clamped to the pitch; side 1
// looks the other way.
void AILocToFieldLoc(tzVector3& out, const tzVector3& in, int side);
#endif

// One set of formations.
class FormationSet {
public:
  FormationSet() = default;
  ~FormationSet();
  FormationSet(const FormationSet&) = delete;
  FormationSet& operator=(const FormationSet&) = delete;

  // Reads the file into an array of sets (null and count 0 when the file
  // holds none).  Formation numbers run on across the sets.  Each set's
  // section is read from a store of its own, and nothing is stored for a key
  // the file leaves out, so that every formation of a full file loads; a key
  // a store still refuses, and a set of more than 42 formations, are
  // reported.
  static FormationSet* LoadFormationSets(const char* fileName, s32& count);
  // The same over the file's text (null reads as empty).
  static FormationSet* LoadFormationSetsFromText(const char* text, s32& count);
  // Destroys and frees an array the loader made (each set frees its
  // formations).  The array is one block without a count in front of it,
  // which the engine heap's sanitizer checks would take for an overrun.
  static void FreeFormationSets(FormationSet* sets, s32 count);

  // The formation of that number, or null.
  const FormationSpec* FindFormation(s32 id) const;
#if TZ_RELEASE
  // The same (the entry at index id first when its number matches).
  const FormationSpec* GetFormationSpecFromID(s32 id) const { return FindFormation(id); }
  // The entry at that index, or null outside the set.
  const FormationSpec* GetFormationSpec(s32 index) const;
#endif

  bool m_AutoDelete = false;
  s32 m_ID = -1;
  s32 m_NumFormationDefs = 0;
  FormationSpec* m_FormationDefArray = nullptr;
};

// ---- evaluators ---------------------------------------------------------------------

class FormationManager;

class FormationEval {
public:
  // A new evaluator of the class for the type: defensive and offensive ones
  // with the formation of that number (none when it is not loaded), a ball
  // evaluator with the loaded set of that number and no formation yet.
  static FormationEval* Create(FormationManager* pManager, eFormationType eType, eFormationSet eSet,
                               eFormation eFormation);
  // The first loaded formation of that number, or null.
  static const FormationSpec* FindFormationDef(s32 id);

  FormationEval(FormationManager* pManager, eFormationType eType, const FormationSpec* pFormationDef);
  FormationEval(const FormationEval&) = delete;
  FormationEval& operator=(const FormationEval&) = delete;

  virtual ~FormationEval() = default;
  // The target of the fielder's assigned spot (pitch frame, z = 0).
  virtual void CalculateDesiredLocation(tzVector3& out, cFielder* pFielder, bool bLookAhead);
  // The key player, chosen on first use after each update.
  virtual cPlayer* GetKeyPlayer();
  // Target (team frame) and anchor (team frame) of the slide.
  virtual void GetKeyPositions(cFielder* pFielder, tzVector3& target, tzVector3* pAnchor, bool bLookAhead);
  // 0 to 1; the base: 1 with a formation, 0 without.
  virtual f32 GetWeight();
  // 0 to 1: how much the fielder stands at the desired spot.
  virtual f32 IsFielderInPosition(cFielder* pFielder, tzVector3 v3Desired, bool bGraded);
  // Assigns the fielders to the spots (the offset is added to every spot; null:
  // centred on the fielders).
  virtual void SortPlayers(const tzVector2* pOffset);
  virtual void Update(float dt);
  virtual void DrawDebugStuff(int x, int y);

  // The cheapest assignment of fielders to spots (every permutation in
  // lexicographic order; ties keep the first), with the key player's and the
  // captain's bonuses.
  void AssignPositionsToFielders(unsigned assignment[FORMATION_NUM_SPOTS],
                                 f32 distance[FORMATION_NUM_SPOTS][FORMATION_NUM_SPOTS]);

  bool IsActive() const { return m_pFormationSpec != nullptr; }
  FormationManager* GetManager() const { return m_pFormationManager; }

  eFormationType m_eFormationType;
  const FormationSpec* m_pFormationSpec;
  cPlayer* m_pKeyPlayer = nullptr;
  FormationManager* m_pFormationManager;
  Timer m_SortTimer;
  unsigned m_iFielderFormationPos[FORMATION_NUM_SPOTS] = {0, 1, 2, 3};

protected:
  // The thought key and whether the match admits the thought.
  bool IsSortAllowed(const char* key) const;
  // The degree of the defensive and offensive evaluators' in-position test.
  f32 RoleInPosition(cFielder* pFielder, const tzVector3& v3Desired, bool bGraded);
  // Whether the key player was chosen since the last update.
  bool m_bKeyPlayerChosen = false;
};

class FormationOffensive : public FormationEval {
public:
  FormationOffensive(FormationManager* pManager, const FormationSpec* pFormationDef)
      : FormationEval(pManager, FTYPE_OFFENSIVE, pFormationDef) {}
  ~FormationOffensive() override = default;
  f32 GetWeight() override;
  f32 IsFielderInPosition(cFielder* pFielder, tzVector3 v3Desired, bool bGraded) override;
};

class FormationDefensive : public FormationEval {
public:
  FormationDefensive(FormationManager* pManager, const FormationSpec* pFormationDef)
      : FormationEval(pManager, FTYPE_DEFENSIVE, pFormationDef) {}
  ~FormationDefensive() override = default;
  f32 GetWeight() override;
  f32 IsFielderInPosition(cFielder* pFielder, tzVector3 v3Desired, bool bGraded) override;
};

class FormationBallPosition : public FormationEval {
public:
  // A ball evaluator choosing from the set (null for a secondary one).
  FormationBallPosition(FormationManager* pManager, const FormationSet* pSet,
                        const FormationSpec* pFormationDef = nullptr);
  ~FormationBallPosition() override;
  void CalculateDesiredLocation(tzVector3& out, cFielder* pFielder, bool bLookAhead) override;
  f32 GetWeight() override;
  void Update(float dt) override;

  // Picks the closest and second-closest formations of the set to the
  // reference point (team frame); true when anything changed.
  bool SelectClosestBallFormations(const tzVector2& reference);
  // The share of this formation in the blend with the secondary one.
  f32 GetBlendFactor();

  const FormationSet* m_pFormationSet;
  FormationBallPosition* m_pNextClosestFormation = nullptr;
};

// ---- the manager -----------------------------------------------------------------------

class FormationManager {
public:
  explicit FormationManager(cTeam* pTeam);
  ~FormationManager();
  FormationManager(const FormationManager&) = delete;
  FormationManager& operator=(const FormationManager&) = delete;

  // (Re)loads "FormationSets.ini"; a file without sets keeps the sets
  // loaded before.
  static void LoadFormationSets();
  // The same from the text of a file (tests, tools).
  static void LoadFormationSetsFromText(const char* text);
  // Frees the loaded sets (after the teams' evaluators are gone).
  static void UnloadFormationSets();
  // The loaded set of that number, or null.
  static const FormationSet* GetFormationSet(s32 id);
  // The kick-off formation (advantage for the kicking team): the first with
  // that number across the sets, the set's index 1 (advantage) or 0 (neutral)
  // tried first.  Null, reported, when none is loaded: the caller leaves the
  // players where they stand.
  static const FormationSpec* GetKickOffFormation(bool bAdvantage);
#if TZ_RELEASE
  // The first formation of that number in any loaded set, or null.
  static const FormationSpec* GetFormationSpec(eFormation eFormation);
#endif

  void ChooseNewFormations();
  void ResetToDefaults();
  void SetNewFormationEval(eFormationType eType, eFormationSet eSet);
  void SetNewFormationEval(eFormationType eType, eFormation eFormation);
  // Deletes the three evaluators.
  void DeleteFormationEvals();
  void Update(float dt);
  void CalculateAIFielderCenter(tzVector2& out) const;
  // Whether the fielder is in position, and its target position (pitch
  // frame, z = 0); the first answer of an update is kept for the rest of it.
  bool CalculateFielderPosition(tzVector3& outPosition, cFielder* pFielder, bool bGraded, f32 fBallScale);
  void DrawDebugStuff(int x, int y);

  cTeam* GetTeam() const { return m_pTeam; }
  FormationEval* GetFormationEval(eFormationType eType) const { return m_pFormations[eType]; }

  // The ball reference point: the owner's position, else the pass target's,
  // else the ball's (pitch frame; the origin without a ball).
  static tzVector3 GetBallReferencePoint();

  static FormationSet* m_FormationSetArray;
  static s32 m_NumFormationSets;

  cTeam* m_pTeam;
  FormationEval* m_pFormations[NUM_FORMATION_TYPES] = {};
  tzVector2 m_v2AIFielderCenter = {};
  Timer m_tSelectFormationsTimer;
  struct {
    bool bCacheIsValid = false;
    bool bInPosition = false;
    tzVector3 vPosition = {};
  } m_CachedPositions[FORMATION_NUM_SPOTS];
};

#if !TZ_RELEASE
// The tweaker's "Reload Formations".
void ReLoadFormationSets();
#endif

// The team frame of a side: side 1 negates x and y (the same both ways).
tzVector2 FormationToTeamFrame(const tzVector2& v, int side);
