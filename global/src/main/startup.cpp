// The program's one-time start-up and the views' fixed set-up.
#include <strings.h>

#include <cstring>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/tzinit.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/transitions/modeledtransition.h"
#include "engine/lunabox/src/card/memcard.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/com/comlistener.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/ai/game.h"
#include "global/src/audio/AudioScriptEventMgr.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/audioloader.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/depthoffield.h"
#include "global/src/gamerender/lighteffects.h"
#include "global/src/glapp/glapp.h"
#include "global/src/main/commandline.h"
#include "global/src/main/devtasks.h"
#include "global/src/main/testtask.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/main/frametasks.h"
#include "global/src/main/gameframe.h"
#include "global/src/main/transitiontask.h"
#include "global/src/pad/flicks.h"
#include "global/src/render/presentation.h"
#include "engine/global/src/effects/particlesystem.h"
#include "global/src/render/replaychoreo.h"
#include "global/src/render/wiper.h"
#include "global/src/world/world.h"
#include "sdk/card/card.h"
#include "sdk/os/os.h"
#if TZ_RELEASE
#include "engine/lunabox/src/glplat/glxtexture.h"
#else
#include "engine/lunabox/src/glplat/glxframe.h"
#include "engine/lunabox/src/qnw_screenshot/screenshot.h"
#endif

// Brings the program up once in a fixed order and gives the views their lasting set-up. Initialize
// loads the configuration early, because the audio switches, language, skinning and test settings
// are read from it, and then starts events, tasks, audio, input and cards before it registers the
// frame tasks. The helpers in the unnamed namespace each carry out one stage and rely on the
// stages before them. The release program starts graphics ahead of the configuration, the
// development program after the clocks.
std::thread::id g_MainThread;
// g_e3_Build is the front end's (scenelist.cpp): its packages depend on it.
bool g_bFrameSmiler = true;
// g_Language is the start-up choice, which the transition task passes on whenever it loads the
// localisation. g_CurrentLanguage is a separate copy, written through SetLanguageForTweaker.
tzLocalization::tzLanguage g_Language = tzLocalization::LangEnglish;
tzLocalization::tzLanguage g_CurrentLanguage = tzLocalization::LangEnglish;
// Null until Initialize makes it; the transition task then gets the same pointer and queues the
// match's loaders on it.
LoadingManager* g_pTheLoadingManagerTask = nullptr;

namespace {

// The configuration files, in the order a later one overrides an earlier one.
const char* const kConfigFiles[] = {"common.ini", "platform.ini", "locale.ini", "user.ini"};

// The "Language" codes in the order they are compared.
struct LanguageCode {
  const char* code;
  tzLocalization::tzLanguage language;
};
const LanguageCode kLanguageCodes[] = {
    {"eng", tzLocalization::LangEnglish},      {"jpn", tzLocalization::LangJapanese},
    {"deu", tzLocalization::LangGerman},       {"fre", tzLocalization::LangFrench},
    {"ita", tzLocalization::LangItalian},      {"spa", tzLocalization::LangSpanish},
    {"uke", tzLocalization::LangUKEnglish},    {"longest", tzLocalization::LangLongestStrings},
};

// The texture whose absence switches the warble views off.
constexpr const char* kWarbleTexture = "target/warble";

#if TZ_RELEASE
// This host has no disc region: its disc reads the "Language" key.
eDiscRegion HostDiscRegion() { return DISC_REGION_OTHER; }
// LanguageForRelease looks at this only for a European disc, so it has no effect while
// HostDiscRegion returns DISC_REGION_OTHER.
eConsoleLanguage HostConsoleLanguage() { return CONSOLE_LANGUAGE_ENGLISH; }
#endif

void StartGraphics() {
  if (!glStartup()) tzBreak("Initialize: the graphics layer did not start");
}

// These handlers are registered without an object (the second argument is null), so this can run
// as soon as the event manager exists.
void RegisterStartupHandlers() {
  EventManager* events = g_pEventManager;
  events->AddEventHandler(FrontEnd::FEEventHandler, nullptr, HANDLER_GROUP_FRONT_END);
  events->AddEventHandler(OverlayManager::FEEventHandler, nullptr, HANDLER_GROUP_ALL);
  events->AddEventHandler(FEAudioEventHandler, nullptr, HANDLER_GROUP_FRONT_END);
  events->AddEventHandler(Audio::AudioEventHandler, nullptr, HANDLER_GROUP_AUDIO);
}

// Each handler is registered together with the object it works for. Nothing here removes the
// handlers again, so those objects must last as long as the registration.
void RegisterPresentationHandlers() {
  EventManager* events = g_pEventManager;
  events->AddEventHandler(ReplayManager::EventHandler, ReplayManager::Instance(), HANDLER_GROUP_ALL);
  events->AddEventHandler(ReplayChoreo::EventHandler, ReplayChoreo::Instance(), HANDLER_GROUP_ALL);
  events->AddEventHandler(NisPlayer::EventHandler, NisPlayer::Instance(), HANDLER_GROUP_ALL);
  events->AddEventHandler(Presentation::EventHandler, Presentation::Instance(), HANDLER_GROUP_ALL);
  events->AddEventHandler(CrowdManager::EventHandler, &CrowdManager::instance, HANDLER_GROUP_ALL);
}

void ReadAudioSwitches() {
  Config& config = Config::Global();
  AudioLoader::gbDisableAudio = config.Get<bool>("no_audio", false);
  // The key says "no" and the switch says "yes", hence the negation: no_stream = true gives
  // gbStream = false, and a missing key leaves streaming on.
  AudioLoader::gbStream = !config.Get<bool>("no_stream", false);
  AudioLoader::g_BGM_Off = config.Get<bool>("no_bgm", false);
  AudioLoader::gbDisableCrowd = config.Get<bool>("no_crowd", false);
#if TZ_RELEASE
  AudioLoader::gbDisableReverb = config.Get<bool>("no_reverb", false);
#endif
  // These two run even with "no_audio" set; only StartAudio tests that switch.
  CrowdMood::ReadConfig();
  AudioScriptEventMgr::BuildNisEventLookup();
}

void StartAudio() {
  // ReadAudioSwitches must have run before this test. With audio disabled no sound buffers, sound
  // groups or streams are set up.
  if (AudioLoader::gbDisableAudio) return;
  AudioLoader::Initialize();
  AudioLoader::SetupSoundBuffers();
#if TZ_RELEASE
  // The whole sample file goes into what graphics memory has free while the
  // legal screens run; the button groups come first, the permanent groups
  // behind the legal screens (at once when the front end is skipped).
  PlatAudio::gGraphicsMemory = {glxResourceFree, glResourceMark,
                                [](u32 size) { return glResourceAlloc(size, GLM_TextureData); }, glResourceRelease};
  AudioLoader::LoadFEButtonSoundGroup();
  const bool skipFrontEnd = Config::Global().Get<bool>("skipfe", false);
  // With "skipfe" the order matches the development program's: permanent groups, then streaming,
  // then the front end's data.
  if (skipFrontEnd) AudioLoader::LoadPermanentSoundGroups();
  Audio::InitStreaming();
  if (skipFrontEnd) AudioLoader::LoadFEAudioData();
#else
  AudioLoader::LoadPermanentSoundGroups();
  Audio::InitStreaming();
  AudioLoader::LoadFEAudioData();
#endif
}

// The pads are set up before anything that samples or interprets them.
void StartInput() {
  InitPads();
#if TZ_RELEASE
  InstallPadSamplingCallback();
#endif
  AIPadManager::Startup();
  FEInput::Initialize();
  FlickDetection::Initialize();
}

tzLocalization::tzLanguage ReadLanguage() {
#if TZ_RELEASE
  return LanguageForRelease(HostDiscRegion(), HostConsoleLanguage());
#else
  // The default "english" is not one of the codes in kLanguageCodes; it gives English by matching
  // nothing and reaching the fallback in LanguageFromConfigValue.
  BasicString<char> value = Config::Global().Get<BasicString<char>>("Language", BasicString<char>("english"));
  return LanguageFromConfigValue(value.c_str());
#endif
}

}  // namespace

// Compares the whole string without regard to case: "DEU" gives German, while "german" matches no
// entry and gives English. Null gives English too, so callers always get a usable language.
tzLocalization::tzLanguage LanguageFromConfigValue(const char* value) {
  if (value == nullptr) return tzLocalization::LangEnglish;
  for (const LanguageCode& entry : kLanguageCodes) {
    if (strcasecmp(value, entry.code) == 0) return entry.language;
  }
  return tzLocalization::LangEnglish;
}

// Only a European disc asks for the console's language, and a language without a case there
// becomes UK English. Japan and America each have one fixed language. Any other region uses the
// "Language" key, which is the path taken on this host.
tzLocalization::tzLanguage LanguageForRelease(eDiscRegion region, eConsoleLanguage consoleLanguage) {
  switch (region) {
    case DISC_REGION_EUROPE:
      switch (consoleLanguage) {
        case CONSOLE_LANGUAGE_GERMAN: return tzLocalization::LangGerman;
        case CONSOLE_LANGUAGE_FRENCH: return tzLocalization::LangFrench;
        case CONSOLE_LANGUAGE_SPANISH: return tzLocalization::LangSpanish;
        case CONSOLE_LANGUAGE_ITALIAN: return tzLocalization::LangItalian;
        default: return tzLocalization::LangUKEnglish;
      }
    case DISC_REGION_JAPAN: return tzLocalization::LangJapanese;
    case DISC_REGION_AMERICA: return tzLocalization::LangEnglish;
    default: break;
  }
  BasicString<char> value = Config::Global().Get<BasicString<char>>("Language", BasicString<char>("eng"));
  return LanguageFromConfigValue(value.c_str());
}

// Case matters here, unlike in the language codes: "Both" is not "both" and gives blend, as do
// null and every unknown word.
eModelSkinMethod SkinFromConfigValue(const char* value) {
  if (value != nullptr && std::strcmp(value, "both") == 0) return eModelSkin_Both;
  if (value != nullptr && std::strcmp(value, "rigid") == 0) return eModelSkin_Rigid;
  return eModelSkin_Blend;
}

// Leaves g_Language alone, so a change made here does not alter which language the transition task
// loads.
void SetLanguageForTweaker(tzLocalization::tzLanguage language) { g_CurrentLanguage = language; }

// The order of the steps is the contract: the handlers need the event manager, StartAudio needs
// the switches read just before it, and the transition task needs the loading manager. Before
// moving a step, check what the later ones take from it. Steps that differ between the two
// programs stand under TZ_RELEASE.
void Initialize() {
  Config& config = Config::Global();

  // 1-3: the engine, the front end's disc callbacks, the shared seed.
  tzInit();
#if TZ_RELEASE
  // The release program shows its disc messages with the graphics layer, so
  // it comes up before anything can read the disc.
  StartGraphics();
  if (!glplatLoadTextureBundle("global.glt")) tzBreak("Initialize: the start-up textures global.glt did not load");
#endif
  tzRegHandleDVDMessageCB(Function<void (*)(int)>(DisplayDVDMessageBrevanne));
  tzRegHandleDVDAllClearCB(Function<void (*)(int)>(DVDAllClearBrevanne));
#if TZ_RELEASE
  RegisterDiscResetCheck();
#endif
  // Seeded from the tick counter at this moment, so the random sequence differs from run to run.
  tzSetRandomSeed(OSGetTick(), &tzDefaultSeed);

  // 4-5: the configuration, then the command line's overrides.
  for (const char* file : kConfigFiles) config.LoadFromFile(file);
  // Has to come before the first Get below; a value read earlier would miss its override.
  ApplyCommandLineOverrides();
  // Can only switch the flag on: a false or missing key leaves g_e3_Build as it was.
  if (config.Get<bool>("e3_build", false)) g_e3_Build = true;
#if TZ_RELEASE
  // Comes out false on this host, because HostDiscRegion returns DISC_REGION_OTHER.
  g_Europe = HostDiscRegion() == DISC_REGION_EUROPE;
#endif
  g_bFrameSmiler = config.Get<bool>("Frame_Smiler", true);

  // 6: events and the start-up handlers.
  EventManager::Create(STARTUP_EVENT_COUNT, STARTUP_EVENT_SIZE);
  RegisterStartupHandlers();

  // 7: tasks, debug print, clocks, graphics.
  tzTaskManager::Startup(TZ_STATE_BOOT);
  tDebugPrintManager::Initialize();
  ClockManager::Initialize();
#if !TZ_RELEASE
  // Still ahead of the resource mark and the inventory below, which need the graphics layer.
  StartGraphics();
#endif

  // 8-10: audio and the presentation's handlers.
  ReadAudioSwitches();
  StartAudio();
  RegisterPresentationHandlers();

  // 11-13: graphics inventory, input, memory cards.
  glResourceMark();
  glInventory.Create();
  StartInput();
  // Each program keeps its own cards, so neither reads the other's save.
#if TZ_RELEASE
  CARDSetProgramName("matchday_release");
  // The folder is asked for after the program name is set, so the settings are kept with this
  // program's own cards.
  OSSetSettingsFolder(CARDGetFolder());
#else
  CARDSetProgramName("matchday");
#endif
  MemCard::InitPlatformLibrary();
  MemCard::s_InitDone = true;

  // 14-16: loading manager, host commands, the transition task, the test task.
  g_pTheLoadingManagerTask = new LoadingManager(STARTUP_LOADER_SLOTS);
  // Kept in a variable because RegisterFrameTasks needs the same answer further down.
  const bool comListener = !config.Get<bool>("DisableComListener", false);
  if (comListener) {
    CreateComListener();
    // The listener can be null even when it is wanted; then only the reload tool is left out, and
    // comListener stays true.
    if (g_pComListener != nullptr) g_pComListener->registerTool(COM_TOOL_RELOAD, ReloaderCallback);
  }
  // InitializeGameState queues its loaders through this pointer; while it is null each of them is
  // reported and skipped.
  g_TransitionTask.m_pLoadingManager = g_pTheLoadingManagerTask;
  testTask.Initialize();

  // 17-18: localisation, the game database.
  tzLocalization::Initialize();
  // Must be set before the first change of state, since the front end and the match both load
  // their text and fonts by g_Language.
  g_Language = ReadLanguage();
  SetLanguageForTweaker(g_Language);
  GameInfoManager::CreateInstance();
  StatsTracker::CreateInstance();
#if TZ_RELEASE
  // The save header's words are the chosen language's.
  SaveLoad::LoadMemoryCardIconData();
  // Managing a full card resets into the console's menu.
  gSaveLoadManageCardReset = [] {
    ResetTask::s_ResetMode = RESET_MODE_MENU;
    // Only a running program is moved into the reset; when a reset is already under way, just its
    // mode changes.
    if (ResetTask::s_ResetState == RS_RUNNING) ResetTask::s_ResetState = RS_STARTRESET;
  };
#endif

  // 19: every frame task.
  RegisterFrameTasks(comListener, config.Get<bool>("test/enable", false));

  // 20: views and the tools and effects that draw into them.
  SetupViews();
  g_ShapeRenderer.Initialize();
#if !TZ_RELEASE
  // The network screenshot server answers through the frame send.
  static const glxScreenshotHooks screenshotHooks = {ScreenshotIsActive, ScreenshotService,
                                                     ScreenshotSetVideoFrameBufferBytes, ScreenshotSetViewport};
  // The table is static so that the address handed over here stays valid after Initialize returns.
  glxSetScreenshotHooks(&screenshotHooks);
  // The game frame's own tables join the tree that InitializeTweaker builds.
  RegisterFrameTaskTweaks();
  RegisterWorldTweaks();
  InitializeTweaker();
#endif
  Wiper::Instance()->Initialize();
  DepthOfFieldManager::Initialize();
  FlareHandler::Initialize();
  glAppStartup();
#if TZ_RELEASE
  FixedUpdateTask::ReadConfig();
#endif

  // 21: skinning.
  BasicString<char> skin = config.Get<BasicString<char>>("Skinning", BasicString<char>("both"));
  // A missing key and a misspelt one differ here: the missing key reads as "both", while an
  // unknown word becomes blend in SkinFromConfigValue.
  BeginFrameTask::s_GameplaySkin = SkinFromConfigValue(skin.c_str());
  BasicString<char> replaySkin = config.Get<BasicString<char>>("UserReplaySkinning", BasicString<char>("blend"));
  // Here the default is "blend", so a missing key and an unknown word end the same way.
  BeginFrameTask::s_ReplaySkin = SkinFromConfigValue(replaySkin.c_str());
}

// Every view first gets the main target; the lists below then set the exceptions. A view named in
// none of them keeps what the view layer gave it, so a new view needs an entry only where it
// differs.
void SetupViews() {
  for (int v = 0; v < GLV_Num; ++v) glViewSetTarget(eGLView(v), GLTG_Main);

  glViewSetSortMode(GLV_FrontEnd, GLVSort_TransformedDepth);
  glViewSetSortMode(GLV_Anark, GLVSort_Reverse);
  const eGLView unsorted[] = {GLV_Shadow0,          GLV_Shadow1,     GLV_UnsortedPerspective, GLV_InvisiblePlane,
                              GLV_ElectricFence,    GLV_UnsortedOrtho, GLV_ShadowBlend0,      GLV_ShadowBlend1,
                              GLV_Debug,            GLV_Transitions};
  for (eGLView view : unsorted) glViewSetSortMode(view, GLVSort_None);

  const eGLView disabled[] = {GLV_ShadowBlend0, GLV_ShadowBlend1, GLV_ScreenBlur, GLV_ScreenBlur2};
  for (eGLView view : disabled) glViewSetEnable(view, false);

  // Loading the texture is itself the test for its presence. If that fails, both warble views go
  // off together, so neither draws without it.
  if (!glTextureLoad(glGetTexture(kWarbleTexture))) {
    OSReport("SetupViews: no texture %s: the warble views are switched off\n", kWarbleTexture);
    glViewSetEnable(GLV_Warble, false);
    glViewSetEnable(GLV_WarbleBlend, false);
  }

  const eGLView depthCleared[] = {GLV_CameraSpace, GLV_Transitions, GLV_Transitions3D, GLV_Anark3D_BG,
                                  GLV_Anark3D_FG};
  // Clearing depth keeps what earlier views left in the depth buffer from hiding the 3D content of
  // these views.
  for (eGLView view : depthCleared) glViewSetDepthClear(view, true);

  // The modelled transitions draw into a view from the list above, so they start on a cleared
  // depth buffer.
  ModeledScreenTransition::s_3DView = GLV_Transitions3D;

  // Emptied first so that GLV_Particles ends up as the only particle view, even if the set-up runs
  // again.
  ParticleSystem::ClearViews();
  ParticleSystem::AddView(GLV_Particles);
}
