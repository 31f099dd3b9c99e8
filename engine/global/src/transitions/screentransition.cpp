// The screen transition manager: reading the transitions file, choosing and
// running a transition, and the developer's tweak entries.
#include "engine/global/src/transitions/screentransition.h"

#include <climits>
#include <cstring>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/parser/simpleparser.h"
#include "engine/global/src/transitions/colourblendtransition.h"
#include "engine/global/src/transitions/modeledtransition.h"
#include "engine/global/src/transitions/scriptedtransition.h"
#include "engine/global/src/transitions/transitionreader.h"
#include "engine/global/src/transitions/transitionsequence.h"
#include "sdk/os/os.h"

// Turns the transitions text into objects held by name and runs at most one at a time.
// AddTransitions scans for four keywords, ReadDefinition builds the object that follows each, and
// AddTransitionToMap gives it to the map and lists its name. A start finds the object through the
// map and goes through StartTransition, after which each call of Render advances it and then draws
// or ends it. m_pActiveTransition points at an object the map owns, so it is cancelled and cleared
// before the map's objects are destroyed. Development builds add tweak rows that start a
// transition by name or read the file again.
f32 transitionSpeed = 1.0f;

// ---- the developer's tweak entries --------------------------------------------------------------------

#if !TZ_RELEASE
int gNumTweakableTransitions = 0;

namespace {

constexpr const char* kTweakFolder = "ScreenTransitions";

// One run entry per transition name: its row, the row's function holder and the label.
Tweakable gTransitions[TRANSITION_MAX_TWEAK_ENTRIES];
TweakCFunc gTransitionFuncs[TRANSITION_MAX_TWEAK_ENTRIES];
char gTransitionNames[TRANSITION_MAX_TWEAK_ENTRIES][TRANSITION_NAME_BUFFER];

TweakCFunc gReloadFunc = {0, ReloadTransitions};
Tweakable gTransitionTweaks[] = {
    {TWEAK_Title, nullptr, kTweakFolder, 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &gReloadFunc, "Reload Transitions", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &transitionSpeed, "Speed", 0.0f, 2.0f, 0.1f, nullptr},
};

void RegisterTopLevelTweaks() {
  // The manager's constructor calls this, and a later manager would call it again; the flag keeps
  // the fixed rows from being registered twice.
  static bool registered = false;
  if (registered) return;
  registered = true;
  TweakRegister(nullptr, gTransitionTweaks, int(sizeof(gTransitionTweaks) / sizeof(gTransitionTweaks[0])), false);
}

// A run entry for the name unless there are 20 or one has the name already.
void AddRunEntry(const char* name) {
  if (gNumTweakableTransitions >= TRANSITION_MAX_TWEAK_ENTRIES) return;
  // A reload adds the same names again without resetting the count, so this check keeps one row
  // per name.
  for (int i = 0; i < gNumTweakableTransitions; ++i)
    if (std::strcmp(gTransitionNames[i], name) == 0) return;
  const int n = gNumTweakableTransitions++;
  TransitionCopyName(gTransitionNames[n], TRANSITION_NAME_BUFFER, name);
  gTransitionFuncs[n] = TweakCFunc{0, TweakRunTransition};
  // The row holds the addresses of its function holder and label, which is why both sit in static
  // arrays and are filled before the row is registered.
  gTransitions[n] = Tweakable{TWEAK_Func, &gTransitionFuncs[n], gTransitionNames[n], 0.0f, 0.0f, 0.0f, nullptr};
  TweakRegister(kTweakFolder, &gTransitions[n], 1, false);
}

}  // namespace

// All run entries share this function, so it finds the chosen one by the first holder with a
// non-zero isActive. It clears that flag before starting, or the next call would find the same
// entry again.
void TweakRunTransition() {
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  for (int i = 0; i < gNumTweakableTransitions; ++i) {
    TweakCFunc* holder = gTransitions[i].GetCFunc();
    if (holder->isActive == 0) continue;
    holder->isActive = 0;
    if (manager != nullptr) manager->StartTransitionByName(gTransitionNames[i]);
    return;
  }
}

void ReloadTransitions() {
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  if (manager == nullptr) return;
  unsigned long size = 0;
  void* text = tzLoadEntireFile(TRANSITIONS_FILE, &size, 32, AllocateEnd);
  // The old transitions go even when the file could not be read, so a failed reload leaves the map
  // without transitions.
  manager->DeleteAllTransitions();
  if (text == nullptr) {
    OSReport("transitions: \"%s\" could not be read: no transitions\n", TRANSITIONS_FILE);
    return;
  }
  manager->AddTransitions(static_cast<char*>(text), size);
  tzFree(text);
}
#endif  // !TZ_RELEASE

// ---- the manager ---------------------------------------------------------------------------------------

ScreenTransitionManager::ScreenTransitionManager()
    : m_pActiveTransition(nullptr),
      m_eView(GLV_Transitions),
      m_pCallback(nullptr),
      m_fCurrentTime(0.0f),
      m_fCurrentLength(0.0f),
      m_Cut(0)
#if TZ_RELEASE
      ,
      m_pSelectedTransition(nullptr)
#endif
{
  m_Transitions.reserve(TRANSITION_NAMES_RESERVED);
#if !TZ_RELEASE
  gNumTweakableTransitions = 0;
  RegisterTopLevelTweaks();
#endif
}

// If a transition is still running, this reaches the callback's TransitionFinished, so an
// installed callback must still exist here or have been cleared.
ScreenTransitionManager::~ScreenTransitionManager() { DeleteAllTransitions(); }

// ---- the transitions file --------------------------------------------------------------------------------

void ScreenTransitionManager::ReadDefinition(SimpleParser& parser, const char* keyword) {
  char name[TRANSITION_NAME_BUFFER];
  // The name stands between the keyword and the body for all four kinds, so it is read before the
  // kind is looked at.
  const bool named = TransitionReadWord(parser, name, sizeof(name));
  ScreenTransition* transition = nullptr;
  if (std::strcmp(keyword, "colourblend") == 0) {
    // Without a name the line holds nothing to read.
    if (named) transition = ColourBlendScreenTransition::GetFromParser(&parser);
  } else if (std::strcmp(keyword, "sequence") == 0) {
    TransitionSequence* sequence = new TransitionSequence;
    sequence->Initialize(&parser);
    transition = sequence;
  } else if (std::strcmp(keyword, "transition") == 0) {
    ScriptedScreenTransition* scripted = new ScriptedScreenTransition;
    scripted->InitializeFromParser(&parser);
    transition = scripted;
  } else {
    // AddTransitions passes only four keywords, so what is left here is "model".
    ModeledScreenTransition* modelled = new ModeledScreenTransition;
    modelled->LoadFromParser(&parser);
    transition = modelled;
  }
  if (!named) {
    // A block without a name is read to its end, so its lines are not taken
    // for definitions of their own, and dropped.
    OSReport("transitions: refused a \"%s\" without a name\n", keyword);
    // An unnamed colour blend was never made and is null here, which delete accepts.
    delete transition;
    return;
  }
  // A colour blend that yields no object is neither mapped nor listed.
  if (transition != nullptr) AddTransitionToMap(name, transition);
}

void ScreenTransitionManager::AddTransitions(char* buffer, unsigned long size) {
  if (buffer == nullptr || size <= 1) return;
  if (size > static_cast<unsigned long>(INT_MAX)) {
    OSReport("transitions: refused a transitions text of %lu bytes (longer than the reader takes)\n", size);
    return;
  }
  SimpleParser parser;
  if (!parser.StartParsing(buffer, static_cast<int>(size), true)) return;
  while (const char* token = parser.NextToken(true)) {
    if (token[0] == '#') {
      // Without this, a comment such as "# transition old" would open a definition at its second
      // word.
      TransitionSkipLine(parser);
    } else if (std::strcmp(token, "colourblend") == 0 || std::strcmp(token, "sequence") == 0 ||
               std::strcmp(token, "transition") == 0 || std::strcmp(token, "model") == 0) {
      // ReadDefinition moves the parser on and still needs the keyword afterwards, so it gets a
      // copy that does not depend on the token staying valid. The longest keyword, "colourblend",
      // takes 12 of the 16 bytes with its terminator.
      char keyword[16];
      TransitionCopyName(keyword, sizeof(keyword), token);
      ReadDefinition(parser, keyword);
    }
  }
}

void ScreenTransitionManager::AddTransitionToMap(const char* name, ScreenTransition* transition) {
  const u32 key = tzStringHash(name);
  if (!m_TransitionMap.Add(key, transition)) {
    // The first definition under a name stays in force.
    OSReport("transitions: \"%s\" is defined again: the first definition stays in force\n", name);
    delete transition;
  }
#if !TZ_RELEASE
  AddRunEntry(name);
#endif
  // A repeated name is listed again and so weighs more in the random choice: with "fade_a" read
  // twice and "fade_b" once, the pattern "fade" gives three candidates, two of them "fade_a".
  m_Transitions.push_back(BasicString<char>(name));
}

// ---- running ------------------------------------------------------------------------------------------------

ScreenTransition* ScreenTransitionManager::ChooseTransition(const char* pattern) {
  if (pattern == nullptr) return nullptr;
  Vector<s32> candidates;
  for (s32 i = 0; i < m_Transitions.size(); ++i) {
    if (std::strstr(m_Transitions[i].c_str(), pattern) != nullptr) candidates.push_back(i);
  }
  // Leaving here keeps the random pick from being asked for an index into an empty list.
  if (candidates.empty()) return nullptr;
  const u32 pick = tzRandom(static_cast<u32>(candidates.size()), &tzDefaultSeed);
  ScreenTransition** found = nullptr;
  // Names stay listed after DeleteAllTransitions, so a picked name may have no transition in the
  // map; the choice is then null, with no second pick.
  if (!m_TransitionMap.Find(tzStringHash(m_Transitions[candidates[pick]].c_str()), &found)) return nullptr;
  return *found;
}

void ScreenTransitionManager::StartTransition(ScreenTransition* transition) {
  // Cancel has to come before Reset because both may be the same object: restarting the running
  // transition in the other order would release what Reset had just set up.
  if (m_pActiveTransition != nullptr) m_pActiveTransition->Cancel();
  transition->Reset();
  m_pActiveTransition = transition;
  m_eView = GLV_Transitions;
  m_fCurrentTime = 0.0f;
  m_Cut = 0;
  m_fCurrentLength = transition->GetTransitionLength();
}

void ScreenTransitionManager::EnableRandomTransition(const char* pattern) {
#if TZ_RELEASE
  // This replaces any pending selection. Without a match the selection is null, and the next call
  // stops the running transition, whereas the development branch leaves it running.
  SelectRandomTransition(pattern);
  EnableSelectedTransition();
#else
  ScreenTransition* chosen = ChooseTransition(pattern);
  if (chosen != nullptr) StartTransition(chosen);
#endif
}

void ScreenTransitionManager::Render(f32 dt) {
  const f32 step = dt * transitionSpeed;
  if (m_pActiveTransition == nullptr) return;
  m_pActiveTransition->Update(step);
  if (m_pActiveTransition->IsFinished()) {
    m_pActiveTransition->Cancel();
    // The pointer is cleared before the callback is told, so the callback may start another
    // transition from TransitionFinished; that one is first updated in the next call.
    m_pActiveTransition = nullptr;
    if (m_pCallback != nullptr) m_pCallback->TransitionFinished();
    return;
  }
  // Progress is scaled time over the length taken at the start, and is not clamped to 1. At speed
  // 0.5, a dt of 0.02 adds 0.01, so 50 such frames of a 2 second transition report 0.25. A length
  // of 0 reports 0.
  m_fCurrentTime += step;
  if (m_pCallback != nullptr)
    m_pCallback->TransitionProgressed(m_fCurrentLength > 0.0f ? m_fCurrentTime / m_fCurrentLength : 0.0f);
  m_pActiveTransition->Render(m_eView);
}

void ScreenTransitionManager::CancelAllTransitions() {
  if (m_pActiveTransition != nullptr) {
    m_pActiveTransition->Cancel();
    if (m_pCallback != nullptr) m_pCallback->TransitionFinished();
  }
  m_pActiveTransition = nullptr;
}

void ScreenTransitionManager::DeleteAllTransitions() {
  // Must come first: the active transition is one of the map's objects, and Cancel is called on it
  // while it still exists.
  CancelAllTransitions();
#if TZ_RELEASE
  // The selection points into the map too and would dangle once the values are destroyed.
  m_pSelectedTransition = nullptr;
#endif
  m_TransitionMap.DeleteValues();
}

#if TZ_RELEASE
void ScreenTransitionManager::SelectRandomTransition(const char* pattern) {
  m_pSelectedTransition = ChooseTransition(pattern);
}

f32 ScreenTransitionManager::GetSelectedTransitionCutTime() {
  return m_pSelectedTransition != nullptr ? m_pSelectedTransition->CutTime() : 0.0f;
}

void ScreenTransitionManager::EnableSelectedTransition() {
  // With nothing picked the running transition still stops, as it would for
  // a new one (and, as then, without being reported finished).
  if (m_pSelectedTransition == nullptr) {
    if (m_pActiveTransition != nullptr) m_pActiveTransition->Cancel();
    m_pActiveTransition = nullptr;
    return;
  }
  ScreenTransition* selected = m_pSelectedTransition;
  // Cleared before the start, so one selection starts one run; another call without a new
  // selection takes the branch above.
  m_pSelectedTransition = nullptr;
  StartTransition(selected);
}
#else
void ScreenTransitionManager::SanityCheckEachTransition(const u32* key, ScreenTransition** transition) {
  (*transition)->DoSanityCheck();
}

void ScreenTransitionManager::DoSanityCheck() {
  m_TransitionMap.Walk(this, &ScreenTransitionManager::SanityCheckEachTransition);
}

bool ScreenTransitionManager::StartTransitionByName(const char* name) {
  ScreenTransition** found = nullptr;
  // Looks in the map and not in the name list, so a name that is still listed but whose transition
  // was deleted returns false, and the running transition carries on.
  if (!m_TransitionMap.Find(tzStringHash(name), &found)) return false;
  StartTransition(*found);
  return true;
}
#endif
