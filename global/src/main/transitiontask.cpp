// The transition task: building and tearing down the front end and the match.
#include "global/src/gamerender/motionblur.h"
#include "global/src/main/transitiontask.h"

#include <cstdio>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/font/fontmanager.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/transitions/screentransition.h"
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/glplat/glxloading.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"
#include "global/src/audio/AudioScriptEventMgr.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/audioloader.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/matrixeffectcam.h"
#include "global/src/db/gameinfo.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "global/src/fe/cup/cuphubscene.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/electricfence.h"
#include "global/src/gamerender/lighteffects.h"
#include "global/src/gamerender/graphicsloader.h"
#include "global/src/gamerender/jumbotron.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameframe.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/fakeballworld.h"
#include "global/src/physics/physicsworld.h"
#include "global/src/render/presentation.h"
#include "global/src/render/replaychoreo.h"
#include "global/src/render/wiper.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/world/worldmanager.h"
#include "sdk/os/os.h"
#if TZ_RELEASE
#include "sdk/vi/vi.h"
#endif

// Builds and tears down the front end and the match as the program changes state. StateTransition
// picks the build and destroy methods from the old and new states, then adjusts effects, letter
// box, characters and camera. The front end and the match create the same font, scene and resource
// managers and share s_FontResourceMark, so one must be gone before the other is built. Graphics
// memory is given back through marks, the latest mark first. The match's content comes from
// loaders queued on m_pLoadingManager, which start-up has to set.
TransitionTask g_TransitionTask;
// Taken just before the localisation and fonts load, by whichever of the front end, boot front end
// and match is being built. One variable is enough because only one of them exists at a time.
u64 TransitionTask::s_FontResourceMark = 0;
// Set by the first InitializeFEState, which shows the legal screens; later calls choose their
// scene by the game mode instead.
bool TransitionTask::gAlreadyBooted = false;

namespace Detail {

// The match's last loader: the front end shows its start screen.
class SwitchToStartScreenLoader : public Loader {
public:
  bool StartLoad(LoadingManager*) override {
    FrontEnd::EnterStartScreen(false);
    return true;
  }
  const char* GetName() override { return "SwitchToStartScreen"; }
};

SwitchToStartScreenLoader switchToStartScreen;

}  // namespace Detail

namespace {

constexpr u32 kMatchLogicGroup = GE_HANDLER_MATCH_LOGIC;
constexpr const char* kMemorySeparator = "-----------------------------------------\n\n";

// The fonts every state loads besides the language's own.
constexpr const char* kArialFile = "art/fe/fonts/arial20.res";
constexpr const char* kArialName = "fe/fonts/arial20";
constexpr const char* kArialFont = "Arial16";

// The three-letter font prefixes, LangEnglish to LangYemp.
const char* const kFontPrefixes[] = {"eng", "fre", "deu", "spa", "ita", "jpn", "uke", "lng", "yem"};

// Gives every block of the four pose-node pools back, so the next state
// starts from one block each.
void FreePoseNodePools() {
  SlotPoolBase::BaseFreeBlocks(&cPN_SAnimController::m_SAnimControllerSlotPool, sizeof(cPN_SAnimController));
  SlotPoolBase::BaseFreeBlocks(&cPN_Blender::m_BlenderSlotPool, sizeof(cPN_Blender));
  SlotPoolBase::BaseFreeBlocks(&cPN_SingleAxisBlender::m_SingleAxisBlenderSlotPool, sizeof(cPN_SingleAxisBlender));
  SlotPoolBase::BaseFreeBlocks(&cPN_Feather::m_FeatherSlotPool, sizeof(cPN_Feather));
}

void MemoryChannelReport(const char* title) {
  tDebugPrintManager::Print(DC_MEMORY, "%s", title);
  tDebugPrintManager::Print(DC_MEMORY, "Free Memory: %u\n", StandardAllocator.TotalFreeMemory());
  tDebugPrintManager::Print(DC_MEMORY, "Largest Free Block: %u\n", StandardAllocator.LargestFreeBlock());
}

BaseSceneHandler* PushGameScene(SceneList scene) {
  return GameSceneManager::s_pInstance->Push(scene, SCREEN_NOTHING, false);
}

void QueueLoader(LoadingManager* manager, Loader* loader) {
  if (manager == nullptr) {
    // The build goes on after this report, without whatever that loader would have brought in.
    OSReport("TransitionTask: %s not queued: there is no loading manager\n", loader->GetName());
    return;
  }
  manager->QueueLoader(loader);
}

// The scene stack, both scene managers and the front end's permanent bundle:
// the first steps of leaving either front end.
void DestroyFrontEndScenes() {
  // The stack is emptied while the scene managers still exist, and the resource bundle goes only
  // after the scenes that draw on it. The instance pointers are tested before use, so a front end
  // that was only partly built can be taken down too.
  if (GameSceneManager::s_pInstance != nullptr) GameSceneManager::s_pInstance->PopEntireStack();
  GameSceneManager::DestroyInstance();
  FESceneManager::DestroyInstance();
  if (FEResourceManager::s_pInstance != nullptr) FEResourceManager::s_pInstance->UnloadPermanentResourceBundle();
  FEResourceManager::DestroyInstance();
}

}  // namespace

// The enumeration's value is the index into kFontPrefixes, so a new language needs its prefix at
// the same position and the upper bound moved with it. Values outside the range get the English
// prefix.
const char* FontPrefixForLanguage(tzLocalization::tzLanguage language) {
  const s32 index = static_cast<s32>(language);
  if (index < 0 || index > tzLocalization::LangYemp) return kFontPrefixes[tzLocalization::LangEnglish];
  return kFontPrefixes[index];
}

// The font manager must already exist, and the localisation must be loaded first, since its
// language picks the files. For German the first file is "art/fe/fonts/deufonttext18.res", under
// the name "fe/fonts/deufonttext18". The last argument of LoadFont is the same for every language.
void LoadFonts() {
  const tzLocalization::tzLanguage language =
      g_pLocalization != nullptr ? g_pLocalization->GetLanguage() : tzLocalization::LangEnglish;
  const char* prefix = FontPrefixForLanguage(language);
  char file[FONT_PATH_SIZE];
  char name[FONT_PATH_SIZE];
  FontManager* fonts = FontManager::s_pInstance;
  std::snprintf(file, sizeof(file), "art/fe/fonts/%sfonttext18.res", prefix);
  std::snprintf(name, sizeof(name), "fe/fonts/%sfonttext18", prefix);
  fonts->LoadFont(file, name, "fot-rodinprob18");
  std::snprintf(file, sizeof(file), "art/fe/fonts/%sfontheading24.res", prefix);
  std::snprintf(name, sizeof(name), "fe/fonts/%sfontheading24", prefix);
  fonts->LoadFont(file, name, "cepoitalic24");
}

// Blocks the main thread until every scene is valid. The loop itself has to service the file
// system and update the scenes and resources, because the normal frame does not run meanwhile. The
// updates pass zero seconds, so waiting does not advance time in the scenes. Without a scene
// manager there is nothing to wait for.
void WaitForAllScenesValid() {
  FESceneManager* scenes = FESceneManager::s_pInstance;
  if (scenes == nullptr) return;
  while (!scenes->AreAllScenesValid()) {
#if TZ_RELEASE
    // The retraces that passed run the loading indicator (none pass in
    // fixed-frame time, whose retraces are the frames').
    VIGetRetraceCount();
#endif
    tzServiceFileSystem();
    scenes->Update(0.0f);
    if (FEResourceManager::s_pInstance != nullptr) FEResourceManager::s_pInstance->Update(0.0f);
  }
}

// Start-up fills in the loading manager later. The two handler pointers are set only while a match
// exists, between InitializeGameState and DestroyGameState.
TransitionTask::TransitionTask() : m_pAIHandler(nullptr), m_pGoalieHandler(nullptr), m_pLoadingManager(nullptr) {}

// ---- the state change ---------------------------------------------------------------

void TransitionTask::StateTransition(unsigned from, unsigned to) {
#if TZ_RELEASE
  // A wipe never runs on across a change of state.
  Wiper::Instance()->Reset();
  // Building the front end or loading a match holds the main thread for
  // seconds; the dots keep the screen alive meanwhile.
  const bool loading = to == GAMESTATE_FRONT_END || to == GAMESTATE_MATCH_PLAY;
  // Paired with the call at the end of this method; a return added in between would leave the
  // indicator switched on.
  if (loading) glxSwapLoading(true);
  if (to == GAMESTATE_BOOT_FRONT_END_DONE) {
    DestroyBootFEState();
    InitializeFEState();
    // The front end has just been built, so the change requested here must not build it again:
    // that transition arrives with from equal to GAMESTATE_BOOT_FRONT_END_DONE, which the test
    // below leaves out.
    tzTaskManager::SetNextState(GAMESTATE_FRONT_END);
  }
#endif
  if (to == GAMESTATE_FRONT_END) {
    UpdateMonkeyState(1);
    // The match has to go before the front end is built, because both create the same managers. A
    // null g_pGame means that no match stands.
    if (g_pGame != nullptr) DestroyGameState();
#if TZ_RELEASE
    // The boot front end comes first; its end builds the front end itself.
    if (from == GAMESTATE_BOOT)
      InitializeBootFEState();
    else if (from != GAMESTATE_BOOT_FRONT_END_DONE)
      InitializeFEState();
#else
    InitializeFEState();
#endif
  }

  if (to == GAMESTATE_MATCH_PLAY) {
    UpdateMonkeyState(0);
    if (from == GAMESTATE_FRONT_END) {
      if (g_pFEInput != nullptr) g_pFEInput->Reset();
      // A scene that is still loading has to finish before TearDownFrontEnd destroys the managers
      // it loads through.
      WaitForAllScenesValid();
      TearDownFrontEnd();
    }
    // Coming back from a pause, a replay or a cut-scene finds the match still standing, so nothing
    // is built or loaded again.
    if (g_pGame == nullptr) {
      InitializeGameState();
      AudioLoader::InitCrowdFromStateTransition();
      ReplayManager::Instance()->ResetSnapshots();
    }
    // Resuming from a pause skips this, so the recording under way is not prepared afresh.
    if (from != GAMESTATE_PAUSED) ReplayManager::Instance()->PrepareForRecording();
  }

  // Applies to every way out of live play, a pause included.
  if (from == GAMESTATE_MATCH_PLAY && g_pBall != nullptr) g_pBall->KillBlurHandler();
  if (OverlayManager::s_pInstance != nullptr) OverlayManager::s_pInstance->HandleStateTransition(from, to);

  Presentation* presentation = Presentation::Instance();
  // The mask is 0x110, so it matches the automatic replay (0x10) and the cut-scene (0x100). The
  // user replay (0x20000) does not match and takes the else branch, as does a pause, which
  // switches the replay-only effects off until the replay resumes.
  if ((to & GAMESTATE_MASK_REPLAY_OR_CUTSCENE) != 0) {
    SetReplayOnlyEffectsEnabled(true);
    // From a pause the replay or cut-scene is only resuming, so this set-up is not repeated.
    if (from != GAMESTATE_PAUSED) {
      presentation->mLetterBoxEnabled = true;
      for (cCharacter* character : g_pCharacters) {
        // The class type is what makes the cast to cFielder below valid.
        if (character == nullptr || character->GetClassType() != FIELDER) continue;
        static_cast<cFielder*>(character)->CleanUpPowerupEffect();
        character->StopPlayingAllTrackedSFX();
      }
      // Effects tagged with a character index belong to the live play the replay interrupts.
      for (u32 character = 0; character < EFFECTS_CHARACTER_TAGS; ++character) EmissionManager::Destroy(character, nullptr);
      ClearCharacters();
      if (g_pGame != nullptr) g_pGame->ResetPowerups(false);
    }
  } else {
    SetReplayOnlyEffectsEnabled(false);
  }
  // Handles the real end of a replay or cut-scene: 0x10 to 0x2 enters here, while 0x10 to 0x100
  // does not, because the new state is still in the mask. A pause keeps the letter box, since the
  // replay may go on. On the way to the front end the match has already been destroyed above, so
  // there are no characters left to clear.
  if ((to & GAMESTATE_MASK_REPLAY_OR_CUTSCENE) == 0 && (from & GAMESTATE_MASK_REPLAY_OR_CUTSCENE) != 0 &&
      to != GAMESTATE_PAUSED && to != GAMESTATE_FRONT_END) {
    presentation->mLetterBoxEnabled = false;
    presentation->mDisplayLetterBox = 0.0f;
    ClearCharacters();
    if (g_pGame != nullptr) g_pGame->ResetPowerups(false);
  }

  // A paused cut-scene is left as it is so that it can continue.
  if (from == GAMESTATE_CUTSCENE && to != GAMESTATE_PAUSED && to != GAMESTATE_FRONT_END)
    NisPlayer::Instance()->Reset();
  // Pauses count as leaving and entering: 0x10 to 0x1 pops and 0x1 to 0x10 pushes again, which
  // keeps the two calls in balance.
  if (to == GAMESTATE_AUTO_REPLAY) cCameraManager::PushUpVector();
  if (from == GAMESTATE_AUTO_REPLAY) cCameraManager::PopUpVector();
#if TZ_RELEASE
  if (loading) glxSwapLoading(false);
#endif
}

// Switches the tagged effects off and on without destroying them, so they can return when a replay
// resumes. Only the controllers in the list at the time of the call are touched; an effect started
// later keeps its own setting until the next change of state.
void TransitionTask::SetReplayOnlyEffectsEnabled(bool enabled) {
  efList<EmissionController>& effects = EmissionManager::GetContainer();
  for (EmissionController* c = effects.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) {
    if (c->m_uUserData == EMISSION_REPLAY_ONLY_USER_DATA) c->m_bDisabled = !enabled;
  }
}

// Works in two passes: the fielders' play state first, then the effects of every character.
// IsFrozen is asked before the timers and power-up state are cleared, so the answer describes the
// state that is being ended. Null entries are skipped in both passes.
void TransitionTask::ClearCharacters() {
  for (cCharacter* character : g_pCharacters) {
    if (character == nullptr || character->GetClassType() != FIELDER) continue;
    cFielder* fielder = static_cast<cFielder*>(character);
    if (fielder->IsFrozen()) fielder->EmitUnfreezeEffect();
    fielder->ClearTimers();
    fielder->ClearPowerupAnimState();
  }
  for (cCharacter* character : g_pCharacters) {
    if (character != nullptr) character->ResetEffects();
  }
}

// Undoes InitializeFEState, starting with the scenes and ending with the memory beneath them.
// StateTransition waits for all scenes to be valid before it calls this.
void TransitionTask::TearDownFrontEnd() {
  DestroyFrontEndScenes();
  FEAnimModelManager::DestroyInstance();
  FontManager::DestroyInstance();
  AudioLoader::UnloadFE();
  if (g_pLocalization != nullptr) g_pLocalization->Free();
  // Frees all graphics resources allocated since InitializeFEState took the mark, so everything
  // that uses them has to be gone by now.
  glResourceRelease(s_FontResourceMark);
  // The front end's animated models held pose trees; the match builds its own.
  FreePoseNodePools();
  CompactTweakerSlotPools();
  glViewCompact();
}

// ---- the front end ---------------------------------------------------------------------

void TransitionTask::InitializeFEState() {
  MemoryChannelReport("-- Memory upon Entering InitializeFEState ----------\n");
  tDebugPrintManager::Print(DC_MEMORY, "%s", kMemorySeparator);

  // Must come before the localisation, fonts and bundles load; anything allocated ahead of the
  // mark would survive TearDownFrontEnd.
  s_FontResourceMark = glResourceMark();
  if (g_pLocalization != nullptr) g_pLocalization->Load(g_Language, false);
  EnableAutoPressed();
  AudioLoader::LoadFE();

  FontManager::CreateInstance();
  LoadFonts();
  FontManager::s_pInstance->LoadFont(kArialFile, kArialName, kArialFont);

  FEResourceManager::CreateInstance();
  FEResourceManager::s_pInstance->Initialize();
  FEResourceManager::s_pInstance->LoadPermanentResourceBundle("art/fe/MainUI.Dmn");

  FESceneManager::CreateInstance();
  FESceneManager::s_pInstance->m_uDefaultRenderView = GLV_Anark;

  GameInfoManager* info = GameInfoManager::s_pInstance;
  // Runs before the scene is chosen below, which reads the mode and the round from the same
  // object.
  info->OnPostGameState();

  GameSceneManager::CreateInstance();
  FEAnimModelManager::CreateInstance();
  FEAnimModelManager::s_pInstance->Initialize();

  // The first visit shows the legal screens. Later visits come back from a match and choose by
  // mode: demo, then cup or tournament, then everything else.
  if (!gAlreadyBooted) {
    gAlreadyBooted = true;
    PushGameScene(SCENE_LEGAL);
  } else {
    if (g_e3_Build) {
      for (unsigned short pad = 0; pad < GAMEINFO_MAX_PADS; ++pad) info->SetPlayingSide(pad, -1);
    }
    if (info->IsInDemoMode()) {
      PushGameScene(SCENE_TITLE);
      info->SetMode(GM_INVALID);
    } else if (info->IsInCupOrTournamentMode()) {
#if !TZ_RELEASE
      // The release program compiled the match with its result.
      StatsTracker::s_pInstance->CompileEndOfGameStats();
#endif
      if (info->IsInTournamentMode()) {
        info->IncreaseGameNumber(true);
        // Moves forward until a round yields matches or the tournament is over. If round 2 gives
        // none, the number goes to 3 and the question is asked again; the finished value ends the
        // loop when no round is left.
        while (info->GetCurrentRoundNumber() != GAMEINFO_ROUND_FINISHED) {
          if (info->DetermineNextMatchups(TOURNAMENT_MATCHUP_FLAGS)) break;
          info->IncreaseRoundNumber();
        }
#if TZ_RELEASE
        // The hub saves once its captain picture is in.
        BaseSceneHandler* hub = PushGameScene(SCENE_TOURNAMENT_STANDINGS_ANIM);
        // The cast relies on this scene number creating a CupHubScene. If the push fails there is
        // no hub, and the automatic save is skipped.
        if (hub != nullptr) static_cast<CupHubScene*>(hub)->mDoAutoSave = true;
#else
        PushGameScene(SCENE_TOURNAMENT_STANDINGS_ANIM);
        if (SaveLoadScene::IsIOEnabled()) {
          // Pushed after the standings so that it lies above them on the stack, and only when
          // saving is enabled.
          BaseSceneHandler* save = PushGameScene(SCENE_SAVE);
          if (save != nullptr) static_cast<SaveLoadScene*>(save)->mIsAutoSaving = true;
        }
#endif
        AudioLoader::StartFEStream("FE_Custom", true, "FE");
      } else {
        info->OnPostCupGameState();
        AudioLoader::StartFEStream(info->IsInRegularCupMode() ? "FE_Cup_Battle" : "FE_Cup_Super", true, "FE");
      }
    } else {
      if (info->mGoToChooseCaptains) {
        // A one-time request: it is cleared as it is carried out, so the next return goes to the
        // main menu again.
        info->mGoToChooseCaptains = false;
        info->SetMode(GM_FRIENDLY);
        info->ResetPlayingSides();
        PushGameScene(SCENE_CHOOSE_CAPTAINS);
      } else {
        PushGameScene(SCENE_MAIN_MENU);
      }
      AudioLoader::PlayFEMenuMusic();
    }
  }

  MemoryChannelReport("-- Memory upon Exiting InitializeFEState \n");
  tDebugPrintManager::Print(DC_MEMORY, "%s", kMemorySeparator);
}

#if TZ_RELEASE

// Under NTSC the component cable is required in either case; then the saved setting or the held
// button is enough. A held button without the cable still gives the health warning. PAL and
// EURGB60 need no cable, only the setting or the button. All other formats go straight to the
// health warning.
SceneList ChooseBootScene(VITVFormat format, bool componentCable, bool progressiveSetting, bool rgb60Setting,
                          bool bHeld) {
  if (format == VI_NTSC) {
    return componentCable && (progressiveSetting || bHeld) ? SCENE_PROGRESSIVE_SCAN : SCENE_HEALTH_WARNING;
  }
  if (format == VI_PAL || format == VI_EURGB60) return rgb60Setting || bHeld ? SCENE_EURO_RGB60 : SCENE_HEALTH_WARNING;
  return SCENE_HEALTH_WARNING;
}

// A smaller InitializeFEState with its own bundle and without the front end's audio, the Arial
// font or the animated models. It creates the same managers and uses the same resource mark, so
// DestroyBootFEState must run before the full front end is built.
void TransitionTask::InitializeBootFEState() {
  s_FontResourceMark = glResourceMark();
  if (g_pLocalization != nullptr) g_pLocalization->Load(g_Language, false);
  FontManager::CreateInstance();
  LoadFonts();
  FEResourceManager::CreateInstance();
  FEResourceManager::s_pInstance->Initialize();
  FEResourceManager::s_pInstance->LoadPermanentResourceBundle("art/fe/BootUI.Res");
  FESceneManager::CreateInstance();
  FESceneManager::s_pInstance->m_uDefaultRenderView = GLV_Anark;
  GameSceneManager::CreateInstance();

  // Read once, at this moment: the button counts on any connected pad, but pressing it after the
  // scene is chosen changes nothing.
  bool bHeld = false;
  for (int pad = 0; pad < PAD_MAX_PADS; ++pad) {
    cGlobalPad* p = cPadManager::GetPad(pad);
    if (p != nullptr && p->IsConnected() && p->IsPressed(static_cast<int>(PAD_BUTTON_B), false)) bHeld = true;
  }
  PushGameScene(ChooseBootScene(VIGetTvFormat(), VIGetDTVStatus() != 0, OSGetProgressiveMode(),
                                OSGetEuRgb60Mode(), bHeld));
}

// Takes down only what InitializeBootFEState made, which is why it has no audio, animated models
// or pose-node pools to deal with, unlike TearDownFrontEnd.
void TransitionTask::DestroyBootFEState() {
  DestroyFrontEndScenes();
  FontManager::DestroyInstance();
  if (g_pLocalization != nullptr) g_pLocalization->Free();
  glResourceRelease(s_FontResourceMark);
}

#endif

// ---- the match -----------------------------------------------------------------------------

void TransitionTask::DestroyGameState() {
#if TZ_RELEASE
  // Nothing of the match sounds on into what comes next.
  for (cTeam* team : g_pTeams)
    if (team != nullptr) team->StopGameplayEffectsAndSounds();
#endif
  // Sound, flares, presentation and replay are stopped first, while the characters, cameras and
  // world they work with still exist.
  PlatAudio::StopAllStreams();
  CrowdMood::Purge();
  Audio::DestroyPriorityStreams();
  AudioScriptEventMgr::Purge();
  FlareHandler::Cleanup();
  Presentation::Instance()->Reset();
  ReplayChoreo::Instance()->Reset();
  ReplayManager::Instance()->Uninitialize();
  glx_SetFog(-1);

  // Overlays that are still loading have to finish before their scene and resource managers are
  // destroyed below.
  WaitForAllScenesValid();

  GameInfoManager* info = GameInfoManager::s_pInstance;
  OverlayManager* overlays = OverlayManager::s_pInstance;
  if (overlays != nullptr) {
    if (info->mCurrentMode != GM_FRIENDLY) overlays->DestroyMessengerManager();
    overlays->PopEntireStack();
  }
  OverlayManager::DestroyInstance();
  FESceneManager::DestroyInstance();
  if (FEResourceManager::s_pInstance != nullptr) FEResourceManager::s_pInstance->UnloadPermanentResourceBundle();
  FEResourceManager::DestroyInstance();
  FontManager::DestroyInstance();
  if (g_pLocalization != nullptr) g_pLocalization->Free();
  // Released ahead of m_GameResourceMark because it was taken later; the marks nest, and the inner
  // one goes first.
  glResourceRelease(s_FontResourceMark);

  // The stack's shutdown deletes the goal's camera effect when it is still
  // stacked; the match then has none left to free.
  if (g_pGame != nullptr && g_pGame->m_pGoalEffectCam != nullptr &&
      cCameraManager::HasCamera(g_pGame->m_pGoalEffectCam))
    g_pGame->m_pGoalEffectCam = nullptr;
  // The goal camera has to be looked up before this call, while the stack can still say whether it
  // holds it.
  cCameraManager::Shutdown();

  // The handlers go before the characters and the ball, so that no event can reach match logic
  // whose objects are already gone.
  if (m_pAIHandler != nullptr) g_pEventManager->RemoveEventHandler(m_pAIHandler);
  if (m_pGoalieHandler != nullptr) g_pEventManager->RemoveEventHandler(m_pGoalieHandler);
  m_pAIHandler = nullptr;
  m_pGoalieHandler = nullptr;

  DestroyPowerups();
  DestroyCharacters();
  DestroyBall();
  FakeBallWorld::Destroy();
  // The effects come down from user to source: the emitters, then the particles, then the groups
  // and templates they were made from.
  EmissionManager::Shutdown();
  fxParticleShutdown();
  fxUnloadGroups();
  fxUnloadTemplates();
  // Active fragments are removed while the world still stands; the manager's own clean-up waits
  // until the world is gone.
  SidelineExplodableManager::DestroyAllActiveFragments(true);
  WorldManager::DestroyWorld();
  SidelineExplodableManager::CleanUp();
  // Comes after the characters, the ball and the world, which may still have bodies in the
  // physics.
  PhysicsLoader::DestroyPhysics();
  FrontEnd::Destroy();
  AudioLoader::UnloadInGame();
  Jumbotron::instance.Uninitialize();
  CrowdManager::instance.Uninitialize();
  FreeElectricFence();
  DestroyGame();
  BlurManager::Shutdown();
  // Only the handler made by InitializeGameState goes. The tracker itself is created at start-up
  // and lives on.
  StatsTracker::s_pInstance->DestroyEventHandler();

  // Takes back all graphics memory used since InitializeGameState set the mark, so it has to
  // follow the clean-up of the world, the crowd and the big screen.
  glResourceRelease(m_GameResourceMark);
  if (ScreenTransitionManager* transitions = ScreenTransitionManager::s_pInstance)
    transitions->CancelAllTransitions();
  // Every pose tree went with the match's characters.
  FreePoseNodePools();
  CompactTweakerSlotPools();
  glViewCompact();
  cFuzzyDebugger::ClearAllTrees();
}

void TransitionTask::InitializeGameState() {
  MemoryChannelReport("-- Memory upon Entering InitializeGameState \n");
  PlatAudio::PrintAvailableJRAMMemory();
  tDebugPrintManager::Print(DC_MEMORY, "%s", kMemorySeparator);

  GameInfoManager* info = GameInfoManager::s_pInstance;
  StatsTracker* stats = StatsTracker::s_pInstance;
  if (info->IsInCupMode()) stats->SimulateRemainingGames();
  info->OnPreGameState();
  ReplayManager::Instance()->Initialize();

  // The outer of the match's two marks. Resources loaded from here on last until DestroyGameState
  // releases it.
  m_GameResourceMark = glResourceMark();

  // Both handles are kept so that DestroyGameState can remove exactly these two handlers.
  m_pAIHandler = g_pEventManager->AddEventHandler(AIEventHandler, nullptr, kMatchLogicGroup);
  m_pGoalieHandler = g_pEventManager->AddEventHandler(Goalie::EventHandler, nullptr, kMatchLogicGroup);
  // The statistics go to the current mode's match record.
  stats->SetBasicGameInfoPointer(info->mCurrentMode >= GM_FRIENDLY && info->mCurrentMode < GM_NUM_MODES
                                     ? info->mGameInfo[info->mCurrentMode]
                                     : nullptr,
                                 true);
  stats->CreateEventHandler();

  Jumbotron::instance.Initialize();
  CrowdManager::instance.Initialize();
  CreateGame();
  TerrainInitialize();

  QueueLoader(m_pLoadingManager, &TheGraphicsLoader);
  QueueLoader(m_pLoadingManager, &TheFELoader);
  // The world loader is one shared object, so its flag has to be set before it is queued.
  TheWorldLoader.mTEMP_FOR_FE = false;
  QueueLoader(m_pLoadingManager, &TheWorldLoader);
  QueueLoader(m_pLoadingManager, &TheAudioLoader);
  AudioLoader::LoadInGame();
  // With the crowd disabled neither its mood nor the script events are started, yet
  // DestroyGameState purges both in either case.
  if (!AudioLoader::gbDisableCrowd) {
    CrowdMood::Init();
    AudioScriptEventMgr::Init();
  }
  QueueLoader(m_pLoadingManager, &ThePhysicsLoader);
  QueueLoader(m_pLoadingManager, &TheNPCLoader);
  QueueLoader(m_pLoadingManager, &TheAILoader);
  QueueLoader(m_pLoadingManager, &TheCameraLoader);
  // Placed after the physics and camera loaders have been queued, as its name asks; keep it there
  // when loaders are added or moved.
  AudioLoader::SetupPostPhysicsCameraLoad();
  QueueLoader(m_pLoadingManager, &Detail::switchToStartScreen);

  ReplayManager::Instance()->InitializeSnapshots();

  // The inner mark, for the match's text, fonts and interface. It replaces the front end's value,
  // which TearDownFrontEnd has already released.
  s_FontResourceMark = glResourceMark();
  if (g_pLocalization != nullptr) g_pLocalization->Load(g_Language, false);
  FontManager::CreateInstance();
  LoadFonts();
  FontManager::s_pInstance->LoadFont(kArialFile, kArialName, kArialFont);

  FEResourceManager::CreateInstance();
  FEResourceManager* resources = FEResourceManager::s_pInstance;
  resources->Initialize();
  resources->LoadPermanentResourceBundle("art/fe/InGameUI.Res");
  // This bundle is only opened here, for loads on demand, while the one above is loaded for the
  // whole match.
  resources->OpenOnDemandResourceBundle("art/fe/InGameUI.Dmn");

  FESceneManager::CreateInstance();
  FESceneManager::s_pInstance->m_uDefaultRenderView = GLV_Anark;
  OverlayManager::CreateInstance();
  OverlayManager* overlays = OverlayManager::s_pInstance;
  overlays->Push(OVERLAY_TEXT, SCREEN_NOTHING, false);
  BaseSceneHandler* hud = overlays->Push(OVERLAY_HUD, SCREEN_NOTHING, false);
  // The display is created now so that it loads with the other overlays, but it stays hidden until
  // something shows it.
  if (hud != nullptr) hud->SetVisible(false);
  if (info->mIsInScorza101Mode) overlays->Push(OVERLAY_LESSON_TICKER, SCREEN_NOTHING, false);
  overlays->Push(OVERLAY_GOAL, SCREEN_NOTHING, false);
  if (info->IsInDemoMode()) overlays->Push(OVERLAY_DEMO, SCREEN_NOTHING, false);

  // Lets all the overlays pushed so far finish, so the wait further down concerns the loading
  // scene alone.
  WaitForAllScenesValid();

  BaseSceneHandler* loading = overlays->Push(SCENE_SUPER_LOADING, SCREEN_NOTHING, false);
  if (loading != nullptr) {
    static_cast<SuperLoadingScene*>(loading)->SetTransitionType(TT_OUT);
    FESceneManager::s_pInstance->Update(0.0f);
    // Until its package is in, or has failed to load.
    while (loading->m_pFEScene != nullptr && !loading->m_pFEScene->m_bValid && !loading->m_pFEScene->m_bLoadFailed) {
#if TZ_RELEASE
      VIGetRetraceCount();   // the loading indicator's retraces
#endif
      // Unlike WaitForAllScenesValid, this loop does not update the scene manager; it only moves
      // the file system and the resources forward. A load that fails also ends the wait, so a
      // missing package does not hang the match.
      tzServiceFileSystem();
      resources->Update(0.0f);
    }
  } else {
    OSReport("InitializeGameState: the loading scene could not be pushed\n");
  }

  // The player's option is looked at first: with rumble off the configuration key is not read at
  // all. With rumble on, "no_pad_rumble" can still disable it, and a missing key leaves it
  // working.
  if (!info->GetGameplayOptions().RumbleEnabled)
    cPlatPad::m_bDisableRumble = true;
  else
    cPlatPad::m_bDisableRumble = Config::Global().Get<bool>("no_pad_rumble", false);

  Audio::SetupMatchStreams();
  InitializeElectricFence();

  OSReport("-- Memory upon Exiting InitializeGameState\n");
  OSReport("Free Memory: %u\n", StandardAllocator.TotalFreeMemory());
  OSReport("Largest Free Block: %u\n", StandardAllocator.LargestFreeBlock());
  OSReport("Largest Virtual Free Block: %u\n", VirtualAllocator.LargestFreeBlock());
  OSReport("%s", kMemorySeparator);
}
