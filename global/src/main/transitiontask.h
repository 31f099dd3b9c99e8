// The transition task: all the work of building and tearing down the front
// end and the match, done when the task manager applies a state change.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "global/src/fe/scenelist.h"
#include "sdk/vi/vi.h"

class EventHandler;

// ---- constants -------------------------------------------------------------------

// Emission controllers so marked play only in replays and cut-scenes.
constexpr u32 EMISSION_REPLAY_ONLY_USER_DATA = 0xDEADBEEFu;
// Effects tagged 0 to 9 belong to the ten characters.
constexpr u32 EFFECTS_CHARACTER_TAGS = 10;
// Flags of the tournament's matchup search.
constexpr u32 TOURNAMENT_MATCHUP_FLAGS = 0x1Bu;
// Buffers of the font files' formatted names.
constexpr int FONT_PATH_SIZE = 64;

#if TZ_RELEASE
// The first boot scene: the display-mode question when the console can show
// a better mode and the stored setting or a held B asks for it (progressive
// scan on an NTSC console with a component cable, 60 Hz RGB on a PAL one),
// else the health warning.
SceneList ChooseBootScene(VITVFormat format, bool componentCable, bool progressiveSetting, bool rgb60Setting,
                          bool bHeld);
#endif

// ---- the task ----------------------------------------------------------------------

class TransitionTask : public tzTask {
public:
  TransitionTask();

  void Run(float dt) override {}
  const char* GetName() override { return "Transition Manager"; }
  // Builds and tears down what the change from one state to the other needs.
  void StateTransition(unsigned from, unsigned to) override;

  // The front end after boot or a match.
  void InitializeFEState();
  // The match and its objects go.
  void DestroyGameState();
  // The match is built and its loaders queued.
  void InitializeGameState();

  u64 m_GameResourceMark = 0;
  EventHandler* m_pAIHandler;
  EventHandler* m_pGoalieHandler;
  LoadingManager* m_pLoadingManager;

  static u64 s_FontResourceMark;
  // False until the front end has been built once.
  static bool gAlreadyBooted;

private:
  // Front end to match: waits for the scenes, then tears the front end down.
  void TearDownFrontEnd();
  // Cleanup between play, replays and cut-scenes (StateTransition step 5).
  void ClearCharacters();
  // Enables (in replays and cut-scenes) or freezes the effects marked replay-only.
  static void SetReplayOnlyEffectsEnabled(bool enabled);
#if TZ_RELEASE
  // The release program's first front end: the boot prompts only.
  void InitializeBootFEState();
  void DestroyBootFEState();
#endif
};

// The font prefix of a language ("eng", "fre", ...).
const char* FontPrefixForLanguage(tzLocalization::tzLanguage language);
// Loads the two language-dependent fonts of the loaded string table.
void LoadFonts();
// Loops until every queued scene has loaded, servicing the disc meanwhile.
void WaitForAllScenesValid();

// The one transition task (the start-up gives it the loading manager).
extern TransitionTask g_TransitionTask;
