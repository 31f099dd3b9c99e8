// Formations: the sets' loader, the three evaluators and the team's manager.
#include "global/src/ai/formation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/random.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/net.h"
#include "global/src/ai/player.h"
#include "global/src/ai/scripts/teamscripts.h"
#include "global/src/ai/team.h"
#include "sdk/os/os.h"

// ---- tunables --------------------------------------------------------------------

f32 g_fDefaultInRadius = 7.0f;
f32 g_fDefaultOutRadius = 11.0f;
// Seconds between two choices of formation. Update adds a random extra of up to
// FORMATION_TIMER_RANDOM to it, while ResetToDefaults uses it as it stands.
f32 g_fSelectFormationInterval = 10.0f;
f32 g_fFormationSortInterval = 0.4f;
f32 g_fBallFormationSortInterval = 0.4f;
// While this is true IsSortAllowed answers yes at once, so a sort that is due never asks the
// game's thought check.
bool g_bDisableFormationThoughChecking = true;
// Seconds the key player is moved along its velocity when a look-ahead target is wanted: at a
// speed of 8 the target lies 2 units in front of the player.
f32 g_fKeyPlayerAheadTime = 0.25f;
f32 g_fFormationAIPredictAheadTime = 0.15f;
f32 g_fFormationUserPredictAheadTime = 0.4f;
// Taken off the cost of a line-up that puts the key player on the key spot: 0.5 leaves a factor of
// 1 - 0.5, half the summed distance.
f32 g_fFormationKeyMatchBonus = 0.5f;
#if TZ_RELEASE
f32 g_fFormationCaptainPosBonus[FORMATION_NUM_SPOTS] = {0.55f, 0.5f, 0.0f, 0.0f};
#else
f32 g_fFormationCaptainPosBonus[FORMATION_NUM_SPOTS] = {0.4f, 0.4f, 0.0f, 0.0f};
#endif
// The two ends of the ramps behind the defensive and the offensive weight, as x of the fielders'
// centre in the team frame. Both GetWeight methods use the same pair in opposite order, so the two
// weights add up to 1.
f32 g_fFullDefensiveXLocation = -12.36127f;
f32 g_fFullOffensiveXLocation = 12.36127f;
// A ball weight that reaches this counts as 1 in CalculateFielderPosition, which at a ball scale
// of 1 leaves nothing for the other two evaluators.
f32 g_fBallPositionHackThreshold = 0.5f;
f32 g_fInFormationPositionThreshold = 0.3f;
f32 g_fBallPosFormationWeight = 1.0f;
// Indexed by the fielder's role. RoleInPosition reads this table for the offensive evaluator as
// well as the defensive one, so a change here moves both.
sFormationThreshold g_aDefensiveFormationThresholds[4] = {
    {0.6f, 1.0f, 4.0f, 2.0f},   // striker
    {0.6f, 1.0f, 4.0f, 2.0f},   // winger
    {0.6f, 3.0f, 1.0f, 2.0f},   // midfield
    {0.6f, 3.0f, 1.0f, 2.0f},   // defence
};

#if !TZ_RELEASE
s32 g_eTweakDefensiveFormation[2] = {-1, -1};
s32 g_eTweakOffensiveFormation[2] = {-1, -1};
s32 g_eTweakBallFormationSet[2] = {-1, -1};
bool g_bFormationDebugDraw = false;
s32 g_iFormationDebugDrawTeam = -1;

TweakCFunc g_ReloadFormationSets = {0, &ReLoadFormationSets};
namespace {
constexpr f32 kLastFormation = static_cast<f32>(NUM_FORMATIONS - 1);
constexpr f32 kLastFormationSet = static_cast<f32>(NUM_FORMATION_SETS - 1);
}  // namespace
// The menu "Formations", registered with the AI's other tables
// (aistatics.cpp): the debug view, the reload, and each side's overrides of
// the scripts' choice (-1: none).
extern const Tweakable formation_tweaks[] = {
    {TWEAK_Title, nullptr, "Formations", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bFormationDebugDraw, "Formation Debug On", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &g_iFormationDebugDrawTeam, "Formation Debug Team", -1.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &g_ReloadFormationSets, "Reload Formations", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "Home", 2.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Int, &g_eTweakDefensiveFormation[0], "Defensive Formation", -1.0f, kLastFormation, 1.0f, nullptr},
    {TWEAK_Int, &g_eTweakOffensiveFormation[0], "Offensive Formation", -1.0f, kLastFormation, 1.0f, nullptr},
    {TWEAK_Int, &g_eTweakBallFormationSet[0], "Ball Formation", -1.0f, kLastFormationSet, 1.0f, nullptr},
    {TWEAK_Title, nullptr, "Away", 2.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Int, &g_eTweakDefensiveFormation[1], "Defensive Formation", -1.0f, kLastFormation, 1.0f, nullptr},
    {TWEAK_Int, &g_eTweakOffensiveFormation[1], "Offensive Formation", -1.0f, kLastFormation, 1.0f, nullptr},
    {TWEAK_Int, &g_eTweakBallFormationSet[1], "Ball Formation", -1.0f, kLastFormationSet, 1.0f, nullptr},
};
#endif

// Shared by both teams. Evaluators hold plain pointers into this array, so they have to be deleted
// before it is freed or replaced. A set's index is also its m_ID, which GetFormationSet relies on.
FormationSet* FormationManager::m_FormationSetArray = nullptr;
s32 FormationManager::m_NumFormationSets = 0;

namespace {

// ---- helpers ---------------------------------------------------------------------

// The clamp the loader and the slide use: a NaN ends at the lower bound.
f32 FormationClamp(f32 v, f32 lo, f32 hi) {
  // The negated test catches the NaN, for which v > lo is false. Written as v <= lo it would let a
  // NaN through to the next line, which would return hi.
  if (!(v > lo)) return lo;
  return v < hi ? v : hi;
}

// 1 when a equals b, else (v - a) / (b - a) clamped to 0..1.
f32 FormationRamp(f32 v, f32 a, f32 b) {
  // Keeps the division below away from zero. The bounds may also come in falling order: v 6
  // between a 12 and b -12 gives -6 / -24, that is 0.25.
  if (a == b) return 1.0f;
  return FormationClamp((v - a) / (b - a), 0.0f, 1.0f);
}

f32 FormationDist(const tzVector2& a, const tzVector2& b) {
  const f32 dx = a.x - b.x;
  const f32 dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

f32 FormationDistXY(const tzVector3& a, const tzVector3& b) {
  const f32 dx = a.x - b.x;
  const f32 dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

tzVector2 FormationXY(const tzVector3& v) { return tzVector2{{{v.x, v.y}}}; }

// Without a manager or a team the side is 0, for which FormationToTeamFrame leaves coordinates as
// they are.
int FormationSide(const FormationManager* manager) {
  const cTeam* team = manager != nullptr ? manager->GetTeam() : nullptr;
  return team != nullptr ? team->m_nSide : 0;
}

// A controller alone is not enough: one without a global pad counts as AI here, which decides the
// look-ahead time, the captain's bonus and the choice of key player.
bool FormationIsPadControlled(const cPlayer* p) {
  return p != nullptr && p->m_pController != nullptr && p->m_pController->m_pGlobalPad != nullptr;
}

cFielder* FormationFielder(const cTeam* team, int slot) {
  // Checks the slot before the array is read, so callers may loop to FORMATION_NUM_SPOTS even when
  // a team has fewer fielders.
  if (team == nullptr || slot < 0 || slot >= g_nNumFieldersPerTeam) return nullptr;
  cPlayer* p = team->m_pPlayers[slot];
  // The type test comes before the cast; a player who is no fielder, such as a goalie, gives null
  // and is passed over by the callers.
  return p != nullptr && p->IsFielderType() ? static_cast<cFielder*>(p) : nullptr;
}

// One degree term of the role test: num / den when positive, NaN as 0, a
// positive numerator over 0 infinite.
f32 FormationRatioTerm(f32 num, f32 den) {
  // The denominators are a tolerance times the key factor, so they become 0 when the fielder
  // stands next to the key player. Being off by anything is then infinitely far, and
  // RoleInPosition turns that into 0.
  if (den == 0.0f) return num > 0.0f ? INFINITY : 0.0f;
  const f32 r = num / den;
  return r > 0.0f ? r : 0.0f;
}

// ---- the scripts' answers ----------------------------------------------------------
//
// Each answer is a fuzzy value: an integer payload for a choice, a player
// payload (possibly null) for a player.

eFormation FormationScriptDefensive(cTeam* team) {
  return static_cast<eFormation>(Fuzzy::GetBestDefensiveFormation(team).mData.i);
}
eFormation FormationScriptOffensive(cTeam* team) {
  return static_cast<eFormation>(Fuzzy::GetBestOffensiveFormation(team).mData.i);
}
eFormationSet FormationScriptBallSet(cTeam* team) {
  return static_cast<eFormationSet>(Fuzzy::GetBestBallFormationSet(team).mData.i);
}

cPlayer* FormationScriptStrategicCarrier(cTeam* team) {
  const FuzzyVariant answer = Fuzzy::GetStrategicBallCarrier(team);
  // The payload is read as a player only when the answer's type says it holds one; any other type
  // counts as nobody.
  return answer.mType == FT_PLAYER ? answer.mData.pPlayer : nullptr;
}

cPlayer* FormationScriptBestInterceptor(cTeam* team) {
  const FuzzyVariant answer = Fuzzy::GetBestBallInterceptor(team);
  return answer.mType == FT_PLAYER ? answer.mData.pPlayer : nullptr;
}

// ---- the loader ---------------------------------------------------------------------

// The set number of a section "FORMATION_SET%d" (any case), or -1.
s32 FormationSectionSet(const char* name) {
  static const char kPrefix[] = "FORMATION_SET";
  const size_t n = sizeof(kPrefix) - 1;
  for (size_t i = 0; i < n; ++i) {
    // A name shorter than the prefix stops here, because its terminator differs from the prefix
    // letter, so nothing past its end is read.
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kPrefix[i]) return -1;
  }
  const char* digits = name + n;
  // Refuses an empty number and leading zeros, so each set has one spelling of its number:
  // "FORMATION_SET0" is set 0, but "FORMATION_SET01" is no set.
  if (digits[0] == '\0' || (digits[0] == '0' && digits[1] != '\0')) return -1;
  s32 value = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
    value = value * 10 + (*p - '0');
    // Tested after each digit, so a long row of digits is refused before value can overflow.
    if (value >= FORMATION_MAX_SETS) return -1;
  }
  return value;
}

// Stores the file's pairs, without defaults: the pairs outside any section in
// the main store (first pass), or each set's section in that set's store
// (second pass).  A pair a store refuses is reported.
class FormationSetsParser : public Config::Parser {
public:
  // The two passes differ only in these arguments. The first gives a main store and no sets, the
  // second gives the sets' stores and a null main store. The stores stay the caller's to delete.
  FormationSetsParser(Config* main, Config** sets, s32 numSets) : m_pMain(main), m_pSets(sets), m_NumSets(numSets) {}

  void Section(BasicString<char> name) override {
    m_bInSection = true;
    m_iSet = FormationSectionSet(name.c_str());
    // A section for a set that has no store is marked -1 and its pairs are dropped. In the first
    // pass numSets is 0, so this drops every section.
    if (m_iSet >= m_NumSets) m_iSet = -1;
    std::snprintf(m_Section, sizeof(m_Section), "%s", name.c_str());
  }

  void TagValuePair(BasicString<char> tag, BasicString<char> value) override {
    Config* store = nullptr;
    char key[128];
    // Only pairs ahead of the first section header get here, since m_bInSection is never cleared
    // again. In the second pass m_pMain is null and they are dropped below.
    if (!m_bInSection) {
      store = m_pMain;
      std::snprintf(key, sizeof(key), "%s", tag.c_str());
    } else if (m_iSet >= 0 && m_pSets != nullptr) {
      store = m_pSets[m_iSet];
      // The section name becomes part of the key, the same "section/key" form that
      // FormationReadOne builds for its lookups.
      std::snprintf(key, sizeof(key), "%s/%s", m_Section, tag.c_str());
    }
    if (store == nullptr) return;
    store->Set(key, value.c_str());
    // Looks the key up again straight after storing it, which is how a refused pair is noticed.
    if (!store->Exists(key)) OSReport("%s: the key \"%s\" was refused and is not read\n", FORMATION_SETS_FILE, key);
  }

private:
  Config* m_pMain;
  Config** m_pSets;
  s32 m_NumSets;
  bool m_bInSection = false;
  s32 m_iSet = -1;
  char m_Section[64] = {};
};

// A key's value, or the default when the store has none (nothing is stored).
template <typename T>
T FormationRead(Config& store, const char* key, T defaultValue) {
  Config::TagValuePair* tvp = store.FindTvp(key);
  // A pair without a tag counts as absent, just like no pair at all.
  if (tvp == nullptr || tvp->tag == nullptr) return defaultValue;
  return tvp->Get<T>();
}

Config* FormationNewStore() {
#if TZ_RELEASE
  return new Config(ALLOCATE_HIGH);
#else
  return new Config();
#endif
}

// Reads formation f of the set's section into formationDef; false when its name key
// is absent.
bool FormationReadOne(Config& store, const char* section, s32 f, FormationSpec& formationDef) {
  char key[128];
  std::snprintf(key, sizeof(key), "%s/F%d_NAME", section, static_cast<int>(f));
  Config::TagValuePair* name = store.FindTvp(key);
  // The name key alone decides whether the formation exists. Every other key may be left out and
  // gets a default.
  if (name == nullptr || name->tag == nullptr) return false;
  std::snprintf(formationDef.m_Name, sizeof(formationDef.m_Name), "%s", name->Get<const char*>());

  std::snprintf(key, sizeof(key), "%s/F%d_KEY_POS", section, static_cast<int>(f));
  // A key index of -1 means that the formation has no key spot; GetKeyPositions then takes its
  // anchor from the key player's own place.
  formationDef.m_iKeyIndex = FormationRead<int>(store, key, -1);
  std::snprintf(key, sizeof(key), "%s/F%d_INRADIUS", section, static_cast<int>(f));
  formationDef.m_InRadius = FormationRead<float>(store, key, g_fDefaultInRadius);
  std::snprintf(key, sizeof(key), "%s/F%d_OUTRADIUS", section, static_cast<int>(f));
  formationDef.m_OutRadius = FormationRead<float>(store, key, g_fDefaultOutRadius);

  // The spots' bounding box starts from opposite signs of one constant and is fitted to the spots
  // in the loop. CalculateDesiredLocation uses it to keep the whole formation inside the slide
  // limits.
  formationDef.m_v2Min = tzVector2{{{FORMATION_BOX_START, FORMATION_BOX_START}}};
  formationDef.m_v2Max = tzVector2{{{-FORMATION_BOX_START, -FORMATION_BOX_START}}};
  tzVector2 sum = {};
  for (int p = 0; p < FORMATION_NUM_SPOTS; ++p) {
    std::snprintf(key, sizeof(key), "%s/F%d_P%d_X", section, static_cast<int>(f), p);
    const f32 x = FormationRead<float>(store, key, FORMATION_MISSING_COORDINATE);
    std::snprintf(key, sizeof(key), "%s/F%d_P%d_Y", section, static_cast<int>(f), p);
    const f32 y = FormationRead<float>(store, key, FORMATION_MISSING_COORDINATE);
    std::snprintf(key, sizeof(key), "%s/F%d_P%d_CAPTAINPREF", section, static_cast<int>(f), p);
    FormationPos& pos = formationDef.m_Positions[p];
    pos.m_CaptainPreference = FormationRead<float>(store, key, 0.0f);
    // The file's x runs from 0 to 4 along the pitch and its y from -1 to 1 across it. An x of 1
    // lands a quarter of the pitch length up from -FIELD_GOAL_LINE_X, and a y of 0 lands half the
    // width from -FIELD_SIDE_LINE_Y. The clamp keeps values outside those ranges, and the default
    // for an absent key, on the pitch's edge or within it.
    pos.m_Location.x = FormationClamp(x * 0.25f, 0.0f, 1.0f) * FORMATION_PITCH_LENGTH - FIELD_GOAL_LINE_X;
    pos.m_Location.y = FormationClamp((y + 1.0f) * 0.5f, 0.0f, 1.0f) * FORMATION_PITCH_WIDTH - FIELD_SIDE_LINE_Y;
    if (pos.m_Location.x < formationDef.m_v2Min.x) formationDef.m_v2Min.x = pos.m_Location.x;
    if (pos.m_Location.y < formationDef.m_v2Min.y) formationDef.m_v2Min.y = pos.m_Location.y;
    if (pos.m_Location.x > formationDef.m_v2Max.x) formationDef.m_v2Max.x = pos.m_Location.x;
    if (pos.m_Location.y > formationDef.m_v2Max.y) formationDef.m_v2Max.y = pos.m_Location.y;
    sum.x += pos.m_Location.x;
    sum.y += pos.m_Location.y;
  }
  // The mean of the spots, not the middle of the box. CalculateAIFielderCenter takes the same kind
  // of mean of the fielders, so SortPlayers can lay one on the other.
  formationDef.m_v2Center = tzVector2{{{sum.x / FORMATION_NUM_SPOTS, sum.y / FORMATION_NUM_SPOTS}}};
  return true;
}

}  // namespace

// ---- frames ---------------------------------------------------------------------------

tzVector2 FormationToTeamFrame(const tzVector2& v, int side) {
  // A half turn for side 1: (3, -2) becomes (-3, 2). Turning twice gives the first point back, so
  // the same call converts from the team frame to the pitch as well.
  return side == 1 ? tzVector2{{{-v.x, -v.y}}} : v;
}

tzVector2 FormationSpec::GetKeySpot() const {
  // An index outside the spots gives the origin, so the distance tests of the ball evaluator treat
  // a formation without a key spot as centred there.
  if (m_iKeyIndex >= 0 && m_iKeyIndex < FORMATION_NUM_SPOTS) return m_Positions[m_iKeyIndex].m_Location;
  return tzVector2{};
}

// ---- sets -------------------------------------------------------------------------------

FormationSet::~FormationSet() {
  // The array is freed only when the set owns it, which the loader marks by setting m_AutoDelete.
  if (m_AutoDelete) delete[] m_FormationDefArray;
  m_FormationDefArray = nullptr;
}

const FormationSpec* FormationSet::FindFormation(s32 id) const {
  if (id < 0 || m_FormationDefArray == nullptr) return nullptr;
  // A short cut for sets whose IDs equal their indices. IDs run on from set to set, so this fits
  // the first one: if it holds three formations, the next set's first formation has ID 3 at index
  // 0 and is found by the loop.
  if (id < m_NumFormationDefs && m_FormationDefArray[id].m_ID == id) return &m_FormationDefArray[id];
  for (s32 i = 0; i < m_NumFormationDefs; ++i) {
    if (m_FormationDefArray[i].m_ID == id) return &m_FormationDefArray[i];
  }
  return nullptr;
}

void FormationSet::FreeFormationSets(FormationSet* sets, s32 count) {
  if (sets == nullptr) return;
  // The loader builds the sets one by one in raw memory, so they are destroyed by hand and the
  // memory is handed back raw. delete[] would not match that allocation, and count has to be the
  // number that was built.
  for (s32 s = 0; s < count; ++s) sets[s].~FormationSet();
  ::operator delete(static_cast<void*>(sets));
}

FormationSet* FormationSet::LoadFormationSets(const char* fileName, s32& count) {
  // The local string keeps the text alive until parsing is over.
  const BasicString<char> text = Config::LoadFileAsString(fileName);
  return LoadFormationSetsFromText(text.c_str(), count);
}

// Parses the text twice: the first pass finds only the number of sets, the second sorts the pairs
// into one store per set, from which the formations are read. On success the caller owns the array
// and frees it with FreeFormationSets. When no sets are asked for, the result is null and count is
// 0.
FormationSet* FormationSet::LoadFormationSetsFromText(const char* text, s32& count) {
  count = 0;
  Config* main = FormationNewStore();
  FormationSetsParser top(main, nullptr, 0);
  Config::Parse(text, top);
  s32 numSets = FormationRead<int>(*main, "Number Of Formation Sets", 0);
  delete main;
  if (numSets <= 0) return nullptr;
  if (numSets > FORMATION_MAX_SETS) {
    OSReport("%s: %d formation sets asked for, only the first %d are read\n", FORMATION_SETS_FILE,
             static_cast<int>(numSets), FORMATION_MAX_SETS);
    // The array of stores below has a fixed size, so a larger number must not get past this point.
    numSets = FORMATION_MAX_SETS;
  }

  // One store per set's section, so that no set's keys crowd out another's.
  Config* stores[FORMATION_MAX_SETS] = {};
  for (s32 s = 0; s < numSets; ++s) stores[s] = FormationNewStore();
  FormationSetsParser sections(nullptr, stores, numSets);
  Config::Parse(text, sections);

  // Raw memory for exactly numSets sets, each constructed in place on the next line;
  // FreeFormationSets is the counterpart.
  FormationSet* sets = static_cast<FormationSet*>(::operator new(sizeof(FormationSet) * static_cast<size_t>(numSets)));
  for (s32 s = 0; s < numSets; ++s) new (&sets[s]) FormationSet();
  // A working buffer of the largest size, shared by all sets. It lets each set's own array be
  // allocated at its exact length once that is known.
  FormationSpec* read = new FormationSpec[FORMATION_MAX_PER_SET];
  // Runs on across the sets, which makes every ID unique in the whole file. Adding a formation to
  // an early set therefore shifts the IDs of all that follow, including those that code asks for
  // by number.
  s32 running = 0;
  for (s32 s = 0; s < numSets; ++s) {
    char section[32];
    std::snprintf(section, sizeof(section), "FORMATION_SET%d", static_cast<int>(s));
    s32 n = 0;
    while (n < FORMATION_MAX_PER_SET) {
      // Clears what the previous set left in the shared buffer before the entry is read again.
      read[n] = FormationSpec();
      // Reading ends at the first number without a name: with F0, F1 and F3 in the file, only the
      // first two are read.
      if (!FormationReadOne(*stores[s], section, n, read[n])) break;
      read[n].m_ID = running++;
      ++n;
    }
    if (n == FORMATION_MAX_PER_SET) {
      char key[64];
      std::snprintf(key, sizeof(key), "%s/F%d_NAME", section, FORMATION_MAX_PER_SET);
      // A set that is exactly full is fine; only a further name beyond the limit is worth a
      // report.
      if (stores[s]->Exists(key)) {
        OSReport("%s: set %s holds more than %d formations; the rest are not read\n", FORMATION_SETS_FILE, section,
                 FORMATION_MAX_PER_SET);
      }
    }
    FormationSet& set = sets[s];
    set.m_ID = s;
    set.m_NumFormationDefs = n;
    set.m_AutoDelete = true;
    if (n > 0) {
      set.m_FormationDefArray = new FormationSpec[n];
      // Copied by value, so the set no longer depends on the working buffer, which the next set
      // overwrites.
      for (s32 i = 0; i < n; ++i) set.m_FormationDefArray[i] = read[i];
    }
    delete stores[s];
  }
  delete[] read;
  count = numSets;
  return sets;
}

// ---- evaluators ---------------------------------------------------------------------------

const FormationSpec* FormationEval::FindFormationDef(s32 id) {
  // Searches all sets, because an ID alone does not tell its set. The pointer returned leads into
  // the loaded sets and ends with them.
  if (id < 0) return nullptr;
  for (s32 s = 0; s < FormationManager::m_NumFormationSets; ++s) {
    const FormationSpec* formationDef = FormationManager::m_FormationSetArray[s].FindFormation(id);
    if (formationDef != nullptr) return formationDef;
  }
  return nullptr;
}

FormationEval* FormationEval::Create(FormationManager* pManager, eFormationType eType, eFormationSet eSet,
                                     eFormation eFormation) {
  // An ID that no set holds still gives an evaluator, but one with a null formation, whose weight
  // is 0. The ball evaluator gets a whole set instead and picks from it in its Update. The caller
  // owns the result.
  switch (eType) {
    case FTYPE_DEFENSIVE: return new FormationDefensive(pManager, FindFormationDef(eFormation));
    case FTYPE_OFFENSIVE: return new FormationOffensive(pManager, FindFormationDef(eFormation));
    case FTYPE_BALLPOSITION: return new FormationBallPosition(pManager, FormationManager::GetFormationSet(eSet));
    default: break;
  }
  TZ_ASSERT(!"eFormationType");
  return nullptr;
}

FormationEval::FormationEval(FormationManager* pManager, eFormationType eType, const FormationSpec* pFormationDef)
    : m_eFormationType(eType), m_pFormationSpec(pFormationDef), m_pFormationManager(pManager) {}

bool FormationEval::IsSortAllowed(const char* key) const {
  if (g_bDisableFormationThoughChecking) return true;
  // Without a game there is nobody to ask, so the sort goes ahead.
  return g_pGame == nullptr || g_pGame->IsThoughtAllowed(tzStringHash(key));
}

void FormationEval::Update(float dt) {
  // The key player is kept for one update only. It is cleared before the timer is looked at, so it
  // is chosen afresh even when no sort is due.
  m_pKeyPlayer = nullptr;
  m_bKeyPlayerChosen = false;
  if (!m_SortTimer.Countdown(dt, 0.0f)) return;
  char key[FORMATION_THOUGHT_KEY_SIZE];
  // Side and type are part of the key, so each team's evaluators ask for their thought under
  // separate names.
  std::snprintf(key, sizeof(key), "FormationEvalUpdate%d_%d", FormationSide(m_pFormationManager),
                static_cast<int>(m_eFormationType));
  // A refused sort leaves before the timer is set, so no new interval starts and the old line-up
  // stays in use.
  if (!IsSortAllowed(key)) return;
  SortPlayers(nullptr);
  // The random part keeps evaluators that started together from sorting in the same update each
  // time.
  m_SortTimer.SetSeconds(g_fFormationSortInterval + tzRandomf(FORMATION_TIMER_RANDOM, &tzDefaultSeed));
}

// Tries candidates in a fixed order and stops at the first: this team's strategic carrier, a
// goalie holding the ball, the marker of the other team's carrier or, if that team has none, the
// best interceptor, then a pad-controlled fielder, and last a fielder picked by evaluator type.
// The answer is kept, so repeated calls ask the scripts only once.
cPlayer* FormationEval::GetKeyPlayer() {
  if (m_bKeyPlayerChosen) return m_pKeyPlayer;
  // A separate flag is needed because null is a valid answer, and it too should not be worked out
  // again. It is set first, so the early return for a null team counts as chosen.
  m_bKeyPlayerChosen = true;
  cTeam* team = m_pFormationManager != nullptr ? m_pFormationManager->GetTeam() : nullptr;
  m_pKeyPlayer = nullptr;
  if (team == nullptr) return nullptr;

  cPlayer* key = FormationScriptStrategicCarrier(team);
  // The goalie's team is not tested, so a goalie of either side who holds the ball becomes the key
  // player.
  if (key == nullptr && g_pBall != nullptr && g_pBall->GetOwner() != nullptr && g_pBall->GetOwner()->IsGoalieType())
    key = g_pBall->GetOwner();
  if (key == nullptr) {
    cTeam* other = team->GetOtherTeam();
    cPlayer* otherCarrier = other != nullptr ? FormationScriptStrategicCarrier(other) : nullptr;
    if (otherCarrier != nullptr) {
      for (int i = 0; i < g_nNumFieldersPerTeam && key == nullptr; ++i) {
        cFielder* f = FormationFielder(team, i);
        // The lowest slot wins if several fielders mark the carrier. If none does, the interceptor
        // is not asked and the pad-controlled fielder below comes next.
        if (f != nullptr && f->m_pMark == otherCarrier) key = f;
      }
    } else {
      key = FormationScriptBestInterceptor(team);
    }
  }
  for (int i = 0; i < g_nNumFieldersPerTeam && key == nullptr; ++i) {
    cFielder* f = FormationFielder(team, i);
    if (FormationIsPadControlled(f)) key = f;
  }
  if (key == nullptr) {
    switch (m_eFormationType) {
      // The last resort follows the evaluator's purpose: the rearmost fielder for defence, the
      // front one for attack, and the ordered striker for the ball evaluator.
      case FTYPE_DEFENSIVE: key = team->GetRearMostFielder(); break;
      case FTYPE_OFFENSIVE: key = team->GetFrontMostFielder(); break;
      default: key = team->m_pAIOrderedFielders[ROLE_STRIKER]; break;
    }
  }
  m_pKeyPlayer = key;
  return key;
}

// Decides who takes which spot by comparing where the fielders will shortly be with the spots
// moved by an offset. A null pOffset lays the formation's centre on the fielders' centre, so only
// their arrangement counts. The ball evaluator passes zero, since its spots are meant as fixed
// places on the pitch.
void FormationEval::SortPlayers(const tzVector2* pOffset) {
  if (m_pFormationSpec == nullptr || m_pFormationManager == nullptr) return;
  cTeam* team = m_pFormationManager->GetTeam();
  const int side = FormationSide(m_pFormationManager);
  // A slot without a fielder keeps the origin, because the line-up below always needs four
  // positions to hand out four spots.
  tzVector2 predicted[FORMATION_NUM_SPOTS] = {};
  for (int i = 0; i < FORMATION_NUM_SPOTS; ++i) {
    const cFielder* f = FormationFielder(team, i);
    if (f == nullptr) continue;
    // Fielders under pad control are looked at further ahead: at a speed of 5 that is 2 units,
    // against 0.75 for the AI's.
    const f32 ahead = FormationIsPadControlled(f) ? g_fFormationUserPredictAheadTime : g_fFormationAIPredictAheadTime;
    const tzVector2 p = {{{f->m_v3Position.x + f->m_v3Velocity.x * ahead, f->m_v3Position.y + f->m_v3Velocity.y * ahead}}};
    // The spots are stored in the team frame, so the fielders are turned into it before distances
    // are taken.
    predicted[i] = FormationToTeamFrame(p, side);
  }
  tzVector2 offset;
  if (pOffset != nullptr) {
    offset = *pOffset;
  } else {
    offset = tzVector2{{{m_pFormationManager->m_v2AIFielderCenter.x - m_pFormationSpec->m_v2Center.x,
                         m_pFormationManager->m_v2AIFielderCenter.y - m_pFormationSpec->m_v2Center.y}}};
  }
  // Called for its effect: AssignPositionsToFielders reads m_pKeyPlayer directly and would
  // otherwise find it cleared by Update.
  GetKeyPlayer();
  f32 distance[FORMATION_NUM_SPOTS][FORMATION_NUM_SPOTS];
  for (int i = 0; i < FORMATION_NUM_SPOTS; ++i) {
    for (int j = 0; j < FORMATION_NUM_SPOTS; ++j) {
      const tzVector2& spot = m_pFormationSpec->m_Positions[j].m_Location;
      distance[i][j] = FormationDist(predicted[i], tzVector2{{{spot.x + offset.x, spot.y + offset.y}}});
    }
  }
  AssignPositionsToFielders(m_iFielderFormationPos, distance);
}

// Tries all 24 ways of giving four spots to four slots and keeps the cheapest. The cost is the
// summed distance, lowered when the key player gets the key spot or an AI captain gets a spot with
// a bonus.
void FormationEval::AssignPositionsToFielders(unsigned assignment[FORMATION_NUM_SPOTS],
                                              f32 distance[FORMATION_NUM_SPOTS][FORMATION_NUM_SPOTS]) {
  const cTeam* team = m_pFormationManager != nullptr ? m_pFormationManager->GetTeam() : nullptr;
  const cPlayer* key = m_pKeyPlayer;
  const s32 keyIndex = m_pFormationSpec != nullptr ? m_pFormationSpec->m_iKeyIndex : -1;
  // If no line-up costs less than this, the assignment passed in stays as it was.
  f32 best = FORMATION_ASSIGN_START_COST;
  unsigned a[FORMATION_NUM_SPOTS];
  for (a[0] = 0; a[0] < 4; ++a[0]) {
    for (a[1] = 0; a[1] < 4; ++a[1]) {
      if (a[1] == a[0]) continue;
      for (a[2] = 0; a[2] < 4; ++a[2]) {
        if (a[2] == a[0] || a[2] == a[1]) continue;
        // The four spot numbers add up to 6, so the last follows from the others: 0, 2 and 1 leave
        // 3.
        a[3] = 6 - a[0] - a[1] - a[2];
        f32 cost = 0.0f;
        int n = 0;
        f32 m = 0.0f;
        for (int i = 0; i < FORMATION_NUM_SPOTS; ++i) {
          cost += distance[i][a[i]];
          // A key index of -1 matches no spot, so such a formation gives no key bonus.
          if (key != nullptr && key->m_ID == i && static_cast<s32>(a[i]) == keyIndex) {
            ++n;
            m += 1.0f - g_fFormationKeyMatchBonus;
          }
          const cFielder* f = FormationFielder(team, i);
          // Spots with a bonus of 0 are left out rather than counted as a factor of 1, which would
          // weaken the key player's bonus in the mean. A captain under pad control gets no bonus
          // either.
          if (f != nullptr && f->IsCaptain() && !FormationIsPadControlled(f) && g_fFormationCaptainPosBonus[a[i]] > 0.0f) {
            ++n;
            m += 1.0f - g_fFormationCaptainPosBonus[a[i]];
          }
        }
        // The factors are averaged, not multiplied. With a key factor of 0.5 and a captain's
        // factor of 0.6 the mean is 0.55, so a distance of 20 costs 11. A mean of 0 or less leaves
        // the cost unscaled.
        if (n > 0 && m / static_cast<f32>(n) > 0.0f) cost *= m / static_cast<f32>(n);
        // The strict test keeps the first of equally cheap line-ups, so ties always end the same
        // way.
        if (cost < best) {
          best = cost;
          for (int i = 0; i < FORMATION_NUM_SPOTS; ++i) assignment[i] = a[i];
        }
      }
    }
  }
}

// Gives two points in the team frame: the target on the pitch, and the anchor, the point of the
// formation that belongs on that target. The caller slides the formation by the difference between
// them.
void FormationEval::GetKeyPositions(cFielder* pFielder, tzVector3& target, tzVector3* pAnchor, bool bLookAhead) {
  const FormationManager* manager = m_pFormationManager;
  const int side = FormationSide(manager);
  cPlayer* key = GetKeyPlayer();
  tzVector2 anchor = m_pFormationSpec != nullptr ? m_pFormationSpec->m_v2Center : tzVector2{};
  // The key player cannot take its place from itself. It is placed by the two centres instead, as
  // everyone is when there is no key player.
  if (key == nullptr || key == pFielder) {
    target = tzVector3{{{manager->m_v2AIFielderCenter.x, manager->m_v2AIFielderCenter.y, 0.0f}}};
  } else {
    tzVector2 p = FormationXY(key->m_v3Position);
    if (bLookAhead) {
      p.x += key->m_v3Velocity.x * g_fKeyPlayerAheadTime;
      p.y += key->m_v3Velocity.y * g_fKeyPlayerAheadTime;
    }
    p = FormationToTeamFrame(p, side);
    target = tzVector3{{{p.x, p.y, 0.0f}}};
    if (m_pFormationSpec != nullptr) {
      // A key spot of the formation goes first as the anchor. Without one, a goalie has a fixed
      // anchor and a fielder uses the spot that the last sort gave to its slot.
      if (m_pFormationSpec->m_iKeyIndex > -1) {
        anchor = m_pFormationSpec->GetKeySpot();
      } else if (key->IsGoalieType()) {
        anchor = tzVector2{{{FORMATION_GOALIE_ANCHOR_X, 0.0f}}};
      } else if (key->m_ID >= 0 && key->m_ID < FORMATION_NUM_SPOTS) {
        anchor = m_pFormationSpec->m_Positions[m_iFielderFormationPos[key->m_ID]].m_Location;
      }
    }
  }
  if (pAnchor != nullptr) *pAnchor = tzVector3{{{anchor.x, anchor.y, 0.0f}}};
}

// Slides the formation so that its anchor lies on the target, holds it inside the slide limits and
// returns this fielder's spot in pitch coordinates. It relies on the line-up of the last
// SortPlayers.
void FormationEval::CalculateDesiredLocation(tzVector3& out, cFielder* pFielder, bool bLookAhead) {
  TZ_ASSERT(pFielder->GetTeam() == m_pFormationManager->GetTeam());
  if (m_pFormationSpec == nullptr || pFielder == nullptr) {
    // Without a formation the fielder's wish is to stay where it is.
    out = pFielder != nullptr ? pFielder->m_v3Position : tzVector3{};
    return;
  }
  tzVector3 target;
  tzVector3 anchor;
  GetKeyPositions(pFielder, target, &anchor, bLookAhead);
  const FormationSpec& formationDef = *m_pFormationSpec;
  // Limits the target so that the whole box stays inside, not just the anchor. Take a half length
  // of 20, an anchor at 0 and a box from -5 to 10: the target may run from -15 to 10. A target of
  // 14 becomes 10, and the box's front edge then ends at 20.
  const f32 tx = FormationClamp(target.x, -FORMATION_SLIDE_HALF_LENGTH + (anchor.x - formationDef.m_v2Min.x),
                                FORMATION_SLIDE_HALF_LENGTH + (anchor.x - formationDef.m_v2Max.x));
  const f32 ty = FormationClamp(target.y, -FORMATION_SLIDE_HALF_WIDTH + (anchor.y - formationDef.m_v2Min.y),
                                FORMATION_SLIDE_HALF_WIDTH + (anchor.y - formationDef.m_v2Max.y));
  const int slot = pFielder->m_ID >= 0 && pFielder->m_ID < FORMATION_NUM_SPOTS ? pFielder->m_ID : 0;
  // The mask keeps the index inside the four spots whatever the line-up holds.
  const tzVector2& spot = formationDef.m_Positions[m_iFielderFormationPos[slot] & 3].m_Location;
  tzVector2 p = {{{spot.x - anchor.x + tx, spot.y - anchor.y + ty}}};
  // The sums above are in the team frame; the same half turn brings the point back to the pitch.
  p = FormationToTeamFrame(p, FormationSide(m_pFormationManager));
  out = tzVector3{{{p.x, p.y, 0.0f}}};
}

f32 FormationEval::GetWeight() { return m_pFormationSpec != nullptr ? 1.0f : 0.0f; }

namespace {

// The key-distance factor of the in-position tests.
f32 FormationKeyFactor(FormationEval* eval, cFielder* pFielder, const tzVector2*& radiusIn, const tzVector2*& radiusOut) {
  // Static because its address is handed out through radiusIn and radiusOut and has to outlive the
  // call. Without tweaks the zero distances give a factor of 1 and the radii are 0, so only a
  // fielder exactly on the place is in position by the radius test.
  static const tzVector2 kZero = {};
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  const tzVector2& keyDist = tweaks != nullptr ? tweaks->vGetInPositionKeyFielderDist : kZero;
  radiusIn = tweaks != nullptr ? &tweaks->vGetInPositionInRadius : &kZero;
  radiusOut = tweaks != nullptr ? &tweaks->vGetInPositionOutRadius : &kZero;
  tzVector3 target;
  eval->GetKeyPositions(pFielder, target, nullptr, false);
  // GetKeyPositions answers in the team frame while the fielder's position is on the pitch, so the
  // target is turned back before measuring.
  const tzVector2 t = FormationToTeamFrame(FormationXY(target), FormationSide(eval->GetManager()));
  // 0 close to the key player and 1 far from it; the tests below grow more lenient as it rises.
  return FormationRamp(FormationDist(FormationXY(pFielder->m_v3Position), t), keyDist.x, keyDist.y);
}

}  // namespace

f32 FormationEval::IsFielderInPosition(cFielder* pFielder, tzVector3 v3Desired, bool bGraded) {
  if (m_pFormationSpec == nullptr || pFielder == nullptr) return 0.0f;
  const tzVector2* in = nullptr;
  const tzVector2* out = nullptr;
  const f32 t = FormationKeyFactor(this, pFielder, in, out);
  const f32 d = FormationDistXY(pFielder->m_v3Position, v3Desired);
  // Blends between the near and the far radius: with radii of 1 and 3 and a factor of 0.5 the
  // fielder has to be within 2.
  const f32 rin = in->x + t * (in->y - in->x);
  const f32 rout = out->x + t * (out->y - out->x);
  if (d <= rin) return 1.0f;
  // With an inner radius of 2 and an outer one of 8, a distance of 4 scores 0.5. The score drops
  // from 1 to 0.75 on leaving the inner radius, since it is measured from the centre and not from
  // that edge.
  if (bGraded && d <= rout) return FormationClamp(1.0f - d / rout, 0.0f, 1.0f);
  return 0.0f;
}

// The in-position test that depends on the role: a small radius always counts as in position, and
// beyond it a graded test weighs being behind, ahead or to the side by separate tolerances.
f32 FormationEval::RoleInPosition(cFielder* pFielder, const tzVector3& v3Desired, bool bGraded) {
  if (m_pFormationSpec == nullptr || pFielder == nullptr) return 0.0f;
  // A role outside the table is judged by the first row.
  const int role = pFielder->m_eRole >= ROLE_STRIKER && pFielder->m_eRole <= ROLE_DEFENCE ? pFielder->m_eRole : 0;
  const sFormationThreshold& th = g_aDefensiveFormationThresholds[role];
  const f32 d = FormationDistXY(pFielder->m_v3Position, v3Desired);
  if (d <= th.fRadius) return 1.0f;
  const tzVector2* in = nullptr;
  const tzVector2* out = nullptr;
  const f32 t = FormationKeyFactor(this, pFielder, in, out);
#if TZ_RELEASE
  // Right beside the key player the tolerances below shrink to almost nothing, so the matter is
  // settled here: the key player itself is in position and anyone else is not.
  if (std::fabs(t) <= FORMATION_KEY_FACTOR_EPSILON) return GetKeyPlayer() == pFielder ? 1.0f : 0.0f;
#endif
  if (!bGraded) return 0.0f;
  const cTeam* team = m_pFormationManager->GetTeam();
  const cNet* net = team != nullptr ? team->GetOtherNet() : nullptr;
  // Makes the direction of attack positive whichever net the team shoots at, so that behind and
  // ahead keep their meaning.
  const f32 s = net == nullptr || net->m_v3NetLocation.x >= 0.0f ? 1.0f : -1.0f;
  // At most one of the first two terms is above 0, since a fielder cannot be both behind and
  // ahead. With a factor of 0.5 and a tolerance of 4, being 1 unit behind gives 1 / 2 = 0.5, and
  // with no sideways error the score is 1 - 0.25 = 0.75.
  const f32 a = FormationRatioTerm((v3Desired.x - pFielder->m_v3Position.x) * s, t * th.fBehindTolerance);
  const f32 b = FormationRatioTerm((pFielder->m_v3Position.x - v3Desired.x) * s, t * th.fAheadTolerance);
  const f32 c = FormationRatioTerm(std::fabs(pFielder->m_v3Position.y - v3Desired.y), t * th.fLateralTolerance);
  const f32 sum = a + b + c;
  if (std::isinf(sum)) return 0.0f;
  // The terms are halved, so the score reaches 0 when their sum is 2, for instance at twice the
  // tolerance in one direction.
  return 1.0f - FormationClamp(0.5f * sum, 0.0f, 1.0f);
}

void FormationEval::DrawDebugStuff(int x, int y) {
#if !TZ_RELEASE
  if (m_pFormationSpec == nullptr) return;
  tzColour white;
  white.Set(0xFF, 0xFF, 0xFF, 0xFF);
  char text[64];
  std::snprintf(text, sizeof(text), "%s %.3f", m_pFormationSpec->m_Name, static_cast<double>(GetWeight()));
  Draw2dText(x, y, text, &white);
  // A formation without a key spot is marked at the origin.
  const tzVector2 key = FormationToTeamFrame(m_pFormationSpec->GetKeySpot(), FormationSide(m_pFormationManager));
  tzMatrix4 m;
  m.SetIdentity();
  m.SetTranslation(tzVector3{{{key.x, key.y, 0.0f}}});
  g_ShapeRenderer.DrawFlatCylinderPrimitive(m, 0.5f, 0.0f, white, SHAPE_AXIS_Z);
#endif
}

f32 FormationOffensive::GetWeight() {
  if (m_pFormationSpec == nullptr) return 0.0f;
  // Grows as the fielders move up: a centre at x 6.18 gives 18.54 / 24.72, about 0.75, which
  // leaves 0.25 for the defensive evaluator.
  return FormationRamp(m_pFormationManager->m_v2AIFielderCenter.x, g_fFullDefensiveXLocation, g_fFullOffensiveXLocation);
}

f32 FormationOffensive::IsFielderInPosition(cFielder* pFielder, tzVector3 v3Desired, bool bGraded) {
  return RoleInPosition(pFielder, v3Desired, bGraded);
}

f32 FormationDefensive::GetWeight() {
  if (m_pFormationSpec == nullptr) return 0.0f;
  // The same ramp with its ends exchanged, so it falls as the fielders move up.
  return FormationRamp(m_pFormationManager->m_v2AIFielderCenter.x, g_fFullOffensiveXLocation, g_fFullDefensiveXLocation);
}

f32 FormationDefensive::IsFielderInPosition(cFielder* pFielder, tzVector3 v3Desired, bool bGraded) {
  return RoleInPosition(pFielder, v3Desired, bGraded);
}

// ---- the ball evaluator ---------------------------------------------------------------------

FormationBallPosition::FormationBallPosition(FormationManager* pManager, const FormationSet* pSet,
                                             const FormationSpec* pFormationDef)
    : FormationEval(pManager, FTYPE_BALLPOSITION, pFormationDef), m_pFormationSet(pSet) {}

FormationBallPosition::~FormationBallPosition() {
  // The second evaluator belongs to this one and goes with it.
  delete m_pNextClosestFormation;
  m_pNextClosestFormation = nullptr;
}

namespace {

tzVector2 FormationBallReference(const FormationManager* manager) {
  return FormationToTeamFrame(FormationXY(FormationManager::GetBallReferencePoint()), FormationSide(manager));
}

}  // namespace

// Chooses the formations first and sorts afterwards, because the sort reads the formation just
// chosen. The second evaluator is not updated itself: it is sorted from here, so both line-ups
// come from the same moment.
void FormationBallPosition::Update(float dt) {
  m_pKeyPlayer = nullptr;
  m_bKeyPlayerChosen = false;
  if (!m_SortTimer.Countdown(dt, 0.0f)) return;
  char key[FORMATION_THOUGHT_KEY_SIZE];
  std::snprintf(key, sizeof(key), "FormationBallUpdate%d", FormationSide(m_pFormationManager));
  if (!IsSortAllowed(key)) return;
  SelectClosestBallFormations(FormationBallReference(m_pFormationManager));
  const tzVector2 zero = {};
  if (m_pFormationSpec != nullptr) SortPlayers(&zero);
  if (m_pNextClosestFormation != nullptr) m_pNextClosestFormation->SortPlayers(&zero);
  m_SortTimer.SetSeconds(g_fBallFormationSortInterval + tzRandomf(FORMATION_TIMER_RANDOM, &tzDefaultSeed));
}

// Finds the two formations whose key spots lie nearest the reference, then moves the main and the
// second choice towards them. The radii work as a latch: entering takes a shorter distance than
// staying, so a ball between two spots does not make the choice flicker. Returns whether a
// formation was taken up.
bool FormationBallPosition::SelectClosestBallFormations(const tzVector2& reference) {
  if (m_pFormationSet == nullptr) return false;
  const FormationSpec* closest = nullptr;
  const FormationSpec* second = nullptr;
  f32 dClosest = 0.0f;
  f32 dSecond = 0.0f;
  for (s32 i = 0; i < m_pFormationSet->m_NumFormationDefs; ++i) {
    const FormationSpec* f = &m_pFormationSet->m_FormationDefArray[i];
    const f32 d = FormationDist(reference, f->GetKeySpot());
    if (closest == nullptr || d < dClosest) {
      // The nearest so far moves down to second place before it is replaced, which lets one pass
      // find both.
      second = closest;
      dSecond = dClosest;
      closest = f;
      dClosest = d;
    } else if (second == nullptr || d < dSecond) {
      second = f;
      dSecond = d;
    }
  }
  bool changed = false;
  if (closest != nullptr && closest != m_pFormationSpec) {
    // Replacing a formation needs the inner radius, while the first choice accepts the outer one.
    // With the default radii of 7 and 11, a formation 9 away is taken when there is none yet but
    // does not push out a present one.
    if (dClosest <= closest->m_InRadius || (m_pFormationSpec == nullptr && dClosest <= closest->m_OutRadius)) {
      m_pFormationSpec = closest;
      changed = true;
    }
  }
  if (m_pNextClosestFormation != nullptr) {
    const FormationSpec* other = m_pNextClosestFormation->m_pFormationSpec;
    // The second choice is held until the reference leaves its outer radius. It is then dropped,
    // and a new one is not looked for before the next call.
    if (other == nullptr || FormationDist(reference, other->GetKeySpot()) > other->m_OutRadius) {
      delete m_pNextClosestFormation;
      m_pNextClosestFormation = nullptr;
      return changed;
    }
  }
  if (second == nullptr) return changed;
  const FormationSpec* secondary = m_pNextClosestFormation != nullptr ? m_pNextClosestFormation->m_pFormationSpec : nullptr;
  // When the second evaluator already holds the main one's formation, as after the main one has
  // switched to it, the distance limit is skipped and the next nearest is taken at once.
  if (secondary != m_pFormationSpec) {
    const f32 limit = m_pNextClosestFormation != nullptr ? second->m_InRadius : second->m_OutRadius;
    if (dSecond > limit) return changed;
  }
  if (m_pNextClosestFormation == nullptr) {
    // The second evaluator gets no set, so it can choose nothing itself and never gets a second
    // evaluator of its own.
    m_pNextClosestFormation = new FormationBallPosition(m_pFormationManager, nullptr, second);
    changed = true;
  } else if (m_pNextClosestFormation->m_pFormationSpec != second) {
    m_pNextClosestFormation->m_pFormationSpec = second;
    changed = true;
  }
  return changed;
}

f32 FormationBallPosition::GetBlendFactor() {
  if (m_pNextClosestFormation == nullptr || m_pFormationSpec == nullptr ||
      m_pNextClosestFormation->m_pFormationSpec == nullptr)
    return 1.0f;
  const tzVector2 ref = FormationBallReference(m_pFormationManager);
  const f32 d1 = FormationDist(ref, m_pFormationSpec->GetKeySpot());
  const f32 d2 = FormationDist(ref, m_pNextClosestFormation->m_pFormationSpec->GetKeySpot());
  // The reference on both key spots: this formation alone.
  if (!(d1 + d2 > 0.0f)) return 1.0f;
  // The share of this formation, larger the nearer its key spot is: at distances of 3 and 9 it is
  // 9 / 12 = 0.75, and the other formation gets 0.25.
  return d2 / (d1 + d2);
}

void FormationBallPosition::CalculateDesiredLocation(tzVector3& out, cFielder* pFielder, bool bLookAhead) {
  if (m_pFormationSpec == nullptr) {
    out = pFielder != nullptr ? pFielder->m_v3Position : tzVector3{};
    return;
  }
  FormationEval::CalculateDesiredLocation(out, pFielder, bLookAhead);
  if (m_pNextClosestFormation == nullptr) return;
  TZ_ASSERT(m_pNextClosestFormation->IsActive());
  if (!m_pNextClosestFormation->IsActive()) return;
  tzVector3 other;
  // The second formation uses its own line-up, so a fielder may hold a different spot in each and
  // ends up between the two.
  m_pNextClosestFormation->CalculateDesiredLocation(other, pFielder, bLookAhead);
  const f32 b = GetBlendFactor();
  out = tzVector3{{{b * out.x + (1.0f - b) * other.x, b * out.y + (1.0f - b) * other.y, 0.0f}}};
}

f32 FormationBallPosition::GetWeight() {
  if (m_pFormationSpec == nullptr) return 0.0f;
  const tzVector2 ref = FormationBallReference(m_pFormationManager);
  const f32 d = FormationDist(ref, m_pFormationSpec->GetKeySpot());
  // 1 on the key spot and 0 from the outer radius on; at 5.5 of 11 it is 0.5. An outer radius of 0
  // would divide by zero and counts as full weight.
  const f32 w = m_pFormationSpec->m_OutRadius == 0.0f ? 1.0f : FormationClamp(1.0f - d / m_pFormationSpec->m_OutRadius, 0.0f, 1.0f);
  if (m_pNextClosestFormation == nullptr) return w;
  const f32 w2 = m_pNextClosestFormation->GetWeight();
  const f32 b = GetBlendFactor();
  // Mixed by the same share as the positions: weights of 0.8 and 0.4 at a share of 0.75 give 0.6 +
  // 0.1 = 0.7.
  return w * b + w2 * (1.0f - b);
}

// ---- the manager ---------------------------------------------------------------------------

FormationManager::FormationManager(cTeam* pTeam) : m_pTeam(pTeam) {}

FormationManager::~FormationManager() { DeleteFormationEvals(); }

void FormationManager::DeleteFormationEvals() {
  // Taken by reference so that the slots themselves become null. Update and
  // CalculateFielderPosition skip null slots, so the manager can go on without evaluators.
  for (FormationEval*& e : m_pFormations) {
    delete e;
    e = nullptr;
  }
}

const FormationSet* FormationManager::GetFormationSet(s32 id) {
  if (id < 0 || id >= m_NumFormationSets || m_FormationSetArray == nullptr) return nullptr;
  return &m_FormationSetArray[id];
}

const FormationSpec* FormationManager::GetKickOffFormation(bool bAdvantage) {
  const s32 id = bAdvantage ? FORMATION_OFF_DEF_KICKOFF_ADVANTAGE : FORMATION_OFF_DEF_KICKOFF_NEUTRAL;
  // May be null, in which case the missing formation is reported and the caller has to leave the
  // players alone.
  const FormationSpec* formationDef = FormationEval::FindFormationDef(id);
  if (formationDef == nullptr) {
    OSReport("%s: no kick-off formation %d is loaded; the players stay where they stand\n", FORMATION_SETS_FILE,
             static_cast<int>(id));
  }
  return formationDef;
}

namespace {

// Installs newly loaded sets (count > 0): the teams' evaluators go first, and
// both teams choose again afterwards.
// Whether a match's two teams stand, whose evaluators point into the sets.
bool TeamsStand() { return g_pGame != nullptr && g_pTeams[0] != nullptr && g_pTeams[1] != nullptr; }

// The teams' evaluators point into the loaded sets: they go before the sets do.
void DeleteTeamsFormationEvals() {
  // Without both teams there are no evaluators to reach through the team table.
  if (!TeamsStand()) return;
  for (cTeam* team : g_pTeams) {
    if (team->m_pFormationManager != nullptr) team->m_pFormationManager->DeleteFormationEvals();
  }
}

// Takes over the new array. The order matters: evaluators go first, as they point into the old
// sets, then the old sets are freed, the new ones stored, and only then do the teams choose again.
void FormationInstallSets(FormationSet* sets, s32 count) {
  // A load that gave nothing leaves the present sets and evaluators untouched.
  if (count == 0) {
    if (FormationManager::m_NumFormationSets > 0) {
      tDebugPrintManager::Print(DC_AI, "Reload of FormationSets.ini failed, but we've got some loaded already.\n");
    }
    return;
  }
  const bool teams = TeamsStand();
  DeleteTeamsFormationEvals();
  FormationSet::FreeFormationSets(FormationManager::m_FormationSetArray, FormationManager::m_NumFormationSets);
  FormationManager::m_FormationSetArray = sets;
  FormationManager::m_NumFormationSets = count;
  if (teams) {
    for (cTeam* team : g_pTeams) {
      // Choosing at once fills the slots emptied above; otherwise they would stay null until each
      // manager's timer ran out.
      if (team->m_pFormationManager != nullptr) team->m_pFormationManager->ChooseNewFormations();
    }
  }
}

}  // namespace

void FormationManager::LoadFormationSets() {
  s32 count = 0;
  FormationSet* sets = FormationSet::LoadFormationSets(FORMATION_SETS_FILE, count);
  FormationInstallSets(sets, count);
}

void FormationManager::LoadFormationSetsFromText(const char* text) {
  s32 count = 0;
  FormationSet* sets = FormationSet::LoadFormationSetsFromText(text, count);
  FormationInstallSets(sets, count);
}

void FormationManager::UnloadFormationSets() {
  DeleteTeamsFormationEvals();
  FormationSet::FreeFormationSets(m_FormationSetArray, m_NumFormationSets);
  m_FormationSetArray = nullptr;
  m_NumFormationSets = 0;
}

#if !TZ_RELEASE
void ReLoadFormationSets() { FormationManager::LoadFormationSets(); }
#endif

// The point in pitch coordinates that the ball formations follow: the owner, else the target of a
// pass, else the ball. Using the pass target moves the formation towards the receiver while the
// ball is still on its way.
tzVector3 FormationManager::GetBallReferencePoint() {
  if (g_pBall == nullptr) return tzVector3{};
  if (g_pBall->GetOwner() != nullptr) return g_pBall->GetOwner()->m_v3Position;
  if (g_pBall->GetPassTarget() != nullptr) return g_pBall->GetPassTarget()->m_v3Position;
  return g_pBall->m_v3Position;
}

void FormationManager::ChooseNewFormations() {
  // All three answers are collected before a slot is changed.
  const eFormation defensive = FormationScriptDefensive(m_pTeam);
  const eFormation offensive = FormationScriptOffensive(m_pTeam);
  const eFormationSet ballSet = FormationScriptBallSet(m_pTeam);
  SetNewFormationEval(FTYPE_DEFENSIVE, defensive);
  SetNewFormationEval(FTYPE_OFFENSIVE, offensive);
  // The enum type of the second argument picks the overload; this one takes a set, the two above a
  // single formation.
  SetNewFormationEval(FTYPE_BALLPOSITION, ballSet);
}

void FormationManager::ResetToDefaults() {
  // Chooses immediately and then starts a full interval, so the next Update does not choose a
  // second time.
  ChooseNewFormations();
  m_tSelectFormationsTimer.SetSeconds(g_fSelectFormationInterval);
}

void FormationManager::SetNewFormationEval(eFormationType eType, eFormation eFormation) {
  if (eType < 0 || eType >= NUM_FORMATION_TYPES) return;
  FormationEval*& slot = m_pFormations[eType];
  if (eFormation == FORMATION_NONE) {
    delete slot;
    slot = nullptr;
    return;
  }
  // The same formation keeps its evaluator, along with its line-up and sort timer. Rebuilding it
  // would throw both away.
  if (slot != nullptr && slot->m_pFormationSpec != nullptr && slot->m_pFormationSpec->m_ID == eFormation) return;
  delete slot;
  slot = FormationEval::Create(this, eType, FSET_NONE, eFormation);
}

void FormationManager::SetNewFormationEval(eFormationType eType, eFormationSet eSet) {
  if (eType < 0 || eType >= NUM_FORMATION_TYPES) return;
  FormationEval*& slot = m_pFormations[eType];
  if (eSet == FSET_NONE) {
    delete slot;
    slot = nullptr;
    return;
  }
  // The type is checked before the cast, since m_pFormationSet exists only in the ball evaluator.
  if (slot != nullptr && slot->m_eFormationType == FTYPE_BALLPOSITION) {
    const FormationSet* present = static_cast<FormationBallPosition*>(slot)->m_pFormationSet;
    // The same set stays in place, which also preserves the formations it has latched on to.
    if (present != nullptr && present->m_ID == eSet) return;
  }
  delete slot;
  slot = FormationEval::Create(this, eType, eSet, FORMATION_NONE);
}

// The mean position of the fielders, goalies left out, in the team frame. It is the origin when
// there are no fielders.
void FormationManager::CalculateAIFielderCenter(tzVector2& out) const {
  tzVector2 sum = {};
  int n = 0;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    const cFielder* f = FormationFielder(m_pTeam, i);
    if (f == nullptr) continue;
    sum.x += f->m_v3Position.x;
    sum.y += f->m_v3Position.y;
    ++n;
  }
  if (n > 0) sum = tzVector2{{{sum.x / static_cast<f32>(n), sum.y / static_cast<f32>(n)}}};
  out = FormationToTeamFrame(sum, m_pTeam != nullptr ? m_pTeam->m_nSide : 0);
}

// The steps build on each other: the evaluators are chosen first, then the fielders' centre is
// found, and then the evaluators run, since their sorts read that centre.
void FormationManager::Update(float dt) {
  if (m_tSelectFormationsTimer.Countdown(dt, 0.0f)) {
    ChooseNewFormations();
    m_tSelectFormationsTimer.SetSeconds(g_fSelectFormationInterval +
                                        tzRandomf(FORMATION_TIMER_RANDOM, &tzDefaultSeed));
  }
#if !TZ_RELEASE
  const int side = m_pTeam != nullptr ? (m_pTeam->m_nSide & 1) : 0;
  // Applied after the scripts' choice, so an override wins in the same update in which the timer
  // runs out.
  if (g_eTweakDefensiveFormation[side] != -1)
    SetNewFormationEval(FTYPE_DEFENSIVE, static_cast<eFormation>(g_eTweakDefensiveFormation[side]));
  if (g_eTweakOffensiveFormation[side] != -1)
    SetNewFormationEval(FTYPE_OFFENSIVE, static_cast<eFormation>(g_eTweakOffensiveFormation[side]));
  if (g_eTweakBallFormationSet[side] != -1)
    SetNewFormationEval(FTYPE_BALLPOSITION, static_cast<eFormationSet>(g_eTweakBallFormationSet[side]));
#endif
  CalculateAIFielderCenter(m_v2AIFielderCenter);
  for (FormationEval* e : m_pFormations) {
    if (e != nullptr) e->Update(dt);
  }
  // Drops the positions of the last update, which rested on the old centre, weights and line-ups.
  for (auto& cache : m_CachedPositions) cache.bCacheIsValid = false;
}

// Mixes the evaluators' places for one fielder by weight and tells whether the fielder is close
// enough to them. The result is kept until the next Update, so the arguments of the first call
// decide what later calls in between get back.
bool FormationManager::CalculateFielderPosition(tzVector3& outPosition, cFielder* pFielder, bool bGraded,
                                                f32 fBallScale) {
  TZ_ASSERT(pFielder->GetTeam() == m_pTeam);
  const int slot = pFielder != nullptr ? pFielder->m_ID : -1;
  if (slot < 0 || slot >= FORMATION_NUM_SPOTS) {
    outPosition = pFielder != nullptr ? pFielder->m_v3Position : tzVector3{};
    return false;
  }
  auto& cache = m_CachedPositions[slot];
  if (cache.bCacheIsValid) {
    outPosition = cache.vPosition;
    return cache.bInPosition;
  }
  f32 w[NUM_FORMATION_TYPES] = {};
  tzVector3 p[NUM_FORMATION_TYPES] = {};
  tzVector3 q[NUM_FORMATION_TYPES] = {};
  for (int t = 0; t < NUM_FORMATION_TYPES; ++t) {
    FormationEval* e = m_pFormations[t];
    if (e == nullptr || !e->IsActive()) continue;
    w[t] = e->GetWeight();
    // Two places are worked out: the one with look-ahead is where to run, the one without is what
    // the fielder's present position is judged by.
    e->CalculateDesiredLocation(p[t], pFielder, true);
    e->CalculateDesiredLocation(q[t], pFielder, false);
  }
  f32 ball = w[FTYPE_BALLPOSITION];
  if (ball >= g_fBallPositionHackThreshold) ball = 1.0f;
  ball *= fBallScale;
  w[FTYPE_BALLPOSITION] = ball;
  // The ball's share is taken from the other two. A ball weight of 0.3 at scale 1 turns 0.6 and
  // 0.4 into 0.42 and 0.28, and the three add up to 1. The sum below is not divided by the total,
  // so it relies on this.
  w[FTYPE_DEFENSIVE] *= 1.0f - ball;
  w[FTYPE_OFFENSIVE] *= 1.0f - ball;
  tzVector3 position = {};
  f32 degree = 0.0f;
  for (int t = 0; t < NUM_FORMATION_TYPES; ++t) {
    FormationEval* e = m_pFormations[t];
    if (e == nullptr || !e->IsActive()) continue;
    position.x += w[t] * p[t].x;
    position.y += w[t] * p[t].y;
    degree += w[t] * e->IsFielderInPosition(pFielder, q[t], bGraded);
  }
  position.z = 0.0f;
  cache.bCacheIsValid = true;
  // With the shares 0.3, 0.42 and 0.28, a fielder in place only for the defensive formation
  // reaches 0.42 and passes, while one in place only for the offensive formation gets 0.28 and
  // does not.
  cache.bInPosition = degree >= g_fInFormationPositionThreshold;
  cache.vPosition = position;
  outPosition = position;
  return cache.bInPosition;
}

void FormationManager::DrawDebugStuff(int x, int y) {
#if !TZ_RELEASE
  if (!g_bFormationDebugDraw) return;
  // -1 shows both teams, any other number only the team on that side.
  if (g_iFormationDebugDrawTeam != -1 && m_pTeam != nullptr && g_iFormationDebugDrawTeam != m_pTeam->m_nSide) return;
  constexpr int kLine = 12;
  for (int t = 0; t < NUM_FORMATION_TYPES; ++t) {
    // The row follows from the evaluator type, so a line keeps its place on the screen when
    // another slot is empty.
    if (m_pFormations[t] != nullptr) m_pFormations[t]->DrawDebugStuff(x, y + t * kLine);
  }
#endif
}
