// The frame tasks of the game frame and their registration.
#include "global/src/gamerender/depthoffield.h"
#include "global/src/main/frametasks.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/global/src/clock/clock.h"
#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/profile.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/scalar.h"
#include "engine/lunabox/src/pad/platpad.h"
#include "global/src/ai/game.h"
#include "global/src/audio/audioloader.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveload.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "global/src/fe/frontend.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/debug/fpehandler.h"
#include "global/src/debug/framecounter.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/main/commandline.h"
#include "global/src/main/devtasks.h"
#include "global/src/main/testtask.h"
#include "global/src/main/fixedupdate.h"
#include "global/src/main/gamerendertask.h"
#include "global/src/main/gameframe.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/particledebug.h"
#include "global/src/main/transitiontask.h"
#include "global/src/pad/rumbleactions.h"
#include "global/src/render/planarshadow.h"
#include "global/src/render/presentation.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"

// Implements the tasks that make up a frame and registers each with a priority and a mask of game
// states. BeginFrameTask opens the frame, gives the views their matrices and chooses frame-wide
// render settings; the tasks for the world, the match, particles and the front end update and
// draw; EndFrameTask closes the frame and sends it. Requests for a reset from ResetTask and
// FrontEndTask meet in ResetTask::s_ResetState, and ResetTask carries them out. The task objects
// are static because the task manager is given their addresses. Development builds add switches
// that the tasks read directly, with tweak rows to change them.
RESET_STATE ResetTask::s_ResetState = RS_RUNNING;
// In a development build the front end's button combination starts a reset without writing a mode,
// so this initial value makes that reset a restart.
u32 ResetTask::s_ResetMode = RESET_MODE_RESTART;
// With eModelSkin_Both the game state decides the model type in ChooseModelType; Rigid or Blend
// here would force one type in every state, unless g_eSkinMode is set.
eModelSkinMethod BeginFrameTask::s_GameplaySkin = eModelSkin_Both;
// Consulted for user replays only; automatic replays and cut-scenes take the blended type without
// it.
eModelSkinMethod BeginFrameTask::s_ReplaySkin = eModelSkin_Blend;
eSkinMode g_eSkinMode = SkinMode_Default;
eWaitMode g_eWaitMode = WaitMode_Default;
// While this is false, tweaking stops both the clocks and the fixed update, which test it in the
// same way.
bool g_bRunGameWhileTweaking = false;

namespace {

// The reset combination, pressed together on one pad.
constexpr u32 kResetButtons = PAD_BUTTON_START | PAD_BUTTON_X | PAD_BUTTON_B;
// The buttons whose presses the statistics count.
constexpr u32 kCountedButtons[] = {PAD_BUTTON_A, PAD_BUTTON_B, PAD_BUTTON_X, PAD_BUTTON_Y};

// Development switches of the frame tasks (their tweak rows).
bool g_bQuickOthers = true;
// Particle drawing.
bool g_bParticleEffects = true;
// The co-planar reference quad: culled away (so drawn nowhere) unless shown.
bool g_bCoPlanarVis = false;
// The depth switches change the picture only while the quad is shown, as a quad that is culled
// away neither tests nor writes depth.
bool g_bCoPlanarDepthTest = false;
bool g_bCoPlanarDepthWrite = false;
#if !TZ_RELEASE
bool g_bUseDebugLocStrings = false;
// The value last applied. FrontEndTask compares it with the switch above, so the strings are
// loaded once per change and not every frame.
bool s_bDebugLocStringsShown = false;
bool g_bPrintTopMostSceneName = false;
bool g_bCrowdTiming = false;
// Debug-font rows of the begin-frame and front-end tasks' lines.
constexpr f32 kCrowdTimingRow = 6.0f;
constexpr f32 kTopSceneRow = 7.0f;
constexpr f32 kGraphicsStatisticsRow = 9.0f;
#endif

// The frame tasks, each one static object.
ResetTask s_ResetTask;
BeginFrameTask s_BeginFrameTask;
DispatchEventsTask s_DispatchEventsTask;
PlatPadUpdateTask s_PlatPadUpdateTask;
GlobalPadUpdateTask s_GlobalPadUpdateTask;
ClockUpdateTask s_ClockUpdateTask;
FixedUpdateTask s_FixedUpdateTask;
WorldUpdateTask s_WorldUpdateTask;
GameRenderTask s_GameRenderTask;
FrontEndTask s_FrontEndTask;
ParticleUpdateTask s_ParticleUpdateTask;
TweakerTask s_TweakerTask;
AudioUpdateTask s_AudioUpdateTask;
EndFrameTask s_EndFrameTask;
#if !TZ_RELEASE
StatsGatherer s_StatsGatherer;
#endif
ComUpdateTask s_ComUpdateTask;

#if TZ_RELEASE
// Seconds each pad has held the reset combination.
float s_ResetHoldTime[PAD_MAX_PADS] = {};
bool s_bResetButtonWasDown = false;
#endif

// The console's reset button, a host input (sdk/os: a key or a scripted-pad line).
bool ResetButtonDown() { return OSGetResetButtonState(); }

// The reset check's step: one frame's look at the button and the pads.
constexpr f32 kResetCheckStep = 1.0f / 60.0f;

// The console's reset: restarting the program, or leaving it for the menu
// (on this host: ending the run).
[[noreturn]] void ResetConsole(u32 mode) {
  // A restart needs the arguments that StartProgram stored; without them this falls back to ending
  // the run.
  char** arguments = GetProgramArguments();
  if (mode == RESET_MODE_RESTART && arguments != nullptr) {
    OSReport("Reset: restarting the program\n");
    // Replaces the running process and returns only on failure, so the next line is reached only
    // then. The /proc link names the running executable itself, whatever argv[0] or the working
    // folder is.
    execv("/proc/self/exe", arguments);
    OSReport("Reset: the program could not be restarted; it ends instead\n");
  } else {
    OSReport("Reset: leaving the program\n");
  }
  std::exit(0);
}

// True when the connected pad holds every button of the mask.
bool PadHolds(cGlobalPad* pad, u32 mask) {
  // A missing or unplugged pad counts as not holding, which also clears its hold time in
  // HeldResetLongEnough.
  if (pad == nullptr || !pad->IsConnected()) return false;
  // Tries each single bit up to the mask: for a mask of 10 it asks about 2 and 8 and passes over 1
  // and 4. The test against 0 ends the loop when the shift runs off the top bit.
  for (u32 bit = 1; bit != 0 && bit <= mask; bit <<= 1) {
    if ((mask & bit) != 0 && !pad->IsPressed(static_cast<int>(bit), false)) return false;
  }
  return true;
}

void StartReset() {
  // Only a running program can enter the reset, so repeated requests change nothing. The flag is
  // all that is set here; the work waits for the next ResetTask::Run.
  if (ResetTask::s_ResetState == RS_RUNNING) ResetTask::s_ResetState = RS_STARTRESET;
}

#if TZ_RELEASE
// One frame of a pad's hold on the reset combination: the hold time grows
// while the pad holds it and starts again from 0 when it does not.  True once
// the hold has lasted longer than RESET_HOLD_SECONDS.
bool HeldResetLongEnough(float& holdTime, int pad, float dt) {
  if (!PadHolds(cPadManager::GetPad(pad), kResetButtons)) {
    // Holds do not add up: letting go of one button for a single frame starts the count again.
    holdTime = 0.0f;
    return false;
  }
  holdTime += dt;
  return holdTime > RESET_HOLD_SECONDS;
}
#endif

void SetMatrices(eGLView view, const tzMatrix4& projection, const tzMatrix4& viewMatrix) {
  // Each call allocates two handles for one view. Views that share a matrix are given a common
  // handle instead, as SetupMatrices does for the orthographic and game views.
  const u32 p = glAllocMatrix();
  glSetMatrix(p, projection);
  glViewSetProjectionMatrix(view, p);
  const u32 v = glAllocMatrix();
  glSetMatrix(v, viewMatrix);
  glViewSetViewMatrix(view, v);
}

void SetProjection(eGLView view, u32 projection) { glViewSetProjectionMatrix(view, projection); }

// The rectangle of the co-planar reference quad, and its texture.
constexpr f32 kCoPlanarHalfWidth = 48.0f;
// Half sizes, so the quad spans 96 by 56 units centred on the view axis.
constexpr f32 kCoPlanarHalfHeight = 28.0f;
constexpr const char* kCoPlanarTexture = "global/black";

// The quad at the renderer's co-planar depth, into GLV_CoPlanar at layer 0.
void AttachCoPlanarQuad() {
  // Looked up on the first call only and kept for all later frames.
  static const u32 s_BlackTexture = glGetTexture(kCoPlanarTexture);
  const f32 z = GetCoPlanarZ();
  glQuad3 quad;
  quad.pos[0] = tzVector3{-kCoPlanarHalfWidth, -kCoPlanarHalfHeight, z};
  quad.pos[1] = tzVector3{kCoPlanarHalfWidth, -kCoPlanarHalfHeight, z};
  quad.pos[2] = tzVector3{kCoPlanarHalfWidth, kCoPlanarHalfHeight, z};
  quad.pos[3] = tzVector3{-kCoPlanarHalfWidth, kCoPlanarHalfHeight, z};
  quad.uv[0] = tzVector2{0.0f, 0.0f};
  quad.uv[1] = tzVector2{1.0f, 0.0f};
  quad.uv[2] = tzVector2{1.0f, 1.0f};
  quad.uv[3] = tzVector2{0.0f, 1.0f};
  quad.SetColour(255, 255, 255, 255);

  glStateBundle saved;
  // The current state is saved here and put back at the end, so the quad's culling, depth and
  // texture settings do not reach whatever is drawn next.
  glStateSave(saved);
  glSetDefaultState(false);
  glSetRasterState(GLS_Culling, g_bCoPlanarVis ? GLC_Back : GLC_All);
  glSetRasterState(GLS_DepthTest, g_bCoPlanarDepthTest ? 1 : 0);
  glSetRasterState(GLS_DepthWrite, g_bCoPlanarDepthWrite ? 1 : 0);
  // The handle is made from the raster settings above, so a setting added after this line would
  // not reach the quad.
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(s_BlackTexture, GLTT_Diffuse);
  quad.Attach(GLV_CoPlanar, 0, /*defaultProgram=*/true);
  glStateRestore(saved);
}

}  // namespace

// ---- reset -----------------------------------------------------------------------

void ResetTask::Run(float dt) {
#if TZ_RELEASE
  // After a fatal drive error the whole check is skipped: neither button nor pads are read, and a
  // reset already requested is not carried out.
  if (DVDGetDriveStatus() == DVD_STATE_FATAL_ERROR) return;
  // The release program resets when the button is let go, and on the pads'
  // combination held long enough.
  const bool down = ResetButtonDown();
  // True for the one frame in which the button was down last time and is up now, so holding it
  // does not reset.
  if (s_bResetButtonWasDown && !down) {
    s_ResetMode = RESET_MODE_RESTART;
    StartReset();
  }
  s_bResetButtonWasDown = down;
  for (int p = 0; p < PAD_MAX_PADS; ++p) {
    // Every pad has its own timer, so two players each holding part of the combination cannot
    // trigger it. When the button is let go in the same frame, the pads' menu mode is written last
    // and wins.
    if (HeldResetLongEnough(s_ResetHoldTime[p], p, dt)) {
      s_ResetMode = RESET_MODE_MENU;
      StartReset();
    }
  }
#else
  if (ResetButtonDown()) {
    s_ResetMode = RESET_MODE_RESTART;
    StartReset();
  }
#endif
  // Also lets through a request that FrontEndTask left behind. Past this point the function does
  // not return.
  if (s_ResetState != RS_STARTRESET) return;
  // The operation's completions come only from the devices' polls.
  while (SaveLoad::CardBusy()) {
    SaveLoad::PollDevices();
    OSYieldThread();
  }
#if TZ_RELEASE
  // Reads still queued would land in memory the restart tears down.
  DVDCancelAll();
#endif
  // The black setting takes effect at a retrace after the flush, so the wait makes sure the
  // picture is dark before the process is replaced or ends.
  VISetBlack(true);
  VIFlush();
  VIWaitForRetrace();
  ResetConsole(s_ResetMode);
}

// Runs the same check from outside the task loop, where no frame time is at hand. In a release
// build each call adds 1/60 s to the hold time of a pad that holds the combination.
void ResetTask::FSCheckForReset() { Run(kResetCheckStep); }

void RegisterDiscResetCheck() {
  // The callback keeps a pointer to s_ResetTask, which is static and so stays valid however long
  // the file system holds on to it.
  tzRegCheckForResetFromFSCB(Function<void (*)()>(Bind<void>(MemFun(&ResetTask::FSCheckForReset), &s_ResetTask)));
}

// ---- begin frame -----------------------------------------------------------------

void BeginFrameTask::Run(float dt) {
  // Timer 0 starts with the frame's work and timer 1 in EndFrameTask just before the frame is
  // sent, which keeps the two costs apart.
  g_FrameCounter.StartTimer(0);
  // The memory card's completions and the save's disc reads land here.
  SaveLoad::PollDevices();
  if (g_bFrameSmiler) g_FrameCounter.DisplayFrameSmiler();
  NisPlayer::Instance()->Update(dt);
#if TZ_RELEASE
  // The release program draws the cut-scenes here (the development program's
  // presentation draws them in its update).
  NisPlayer::Instance()->Render();
#endif
  // The cameras stand still while a frame lock runs. The update must come before SetupMatrices,
  // which reads the camera's view and field of view; after it, the picture would trail by a frame.
  if (!(FixedUpdateTask::mfFrameLockTime > 0.0f)) cCameraManager::Update(dt);
  if (CurrentGameState() == GAMESTATE_CUTSCENE)
    DepthOfFieldManager::TurnOn();
  else
    DepthOfFieldManager::TurnOff();
  // The matrices, the wait constant and the co-planar quad all belong to the frame opened here, so
  // they are set after this call.
  glBeginFrame();
  SetupMatrices();
  SetupRenderInfo();
  tzServiceFileSystem();
  // Effects drawn in front of everything would show through cut-scene and replay framing.
  ParticleSystem::m_AllowInFront = (CurrentGameState() & GAMESTATE_MASK_REPLAY_OR_CUTSCENE) == 0;
  // Needs SetupMatrices to have run, because that gives GLV_CoPlanar the game camera's matrices.
  AttachCoPlanarQuad();
}

// Serves the views in groups: the centred orthographic one, the flat ones that share a projection,
// the 3D ones with fixed cameras and those that follow the game camera. A new view has to join one
// of these groups to get its matrices here.
void BeginFrameTask::SetupMatrices() {
  tzMatrix4 identity;
  identity.SetIdentity();
  tzMatrix4 projection;

  glMatrixOrthographicCentered(projection, ORTHO_WIDTH, ORTHO_HEIGHT, ORTHO_ANARK_NEAR, ORTHO_ANARK_FAR);
  SetMatrices(GLV_Anark, projection, identity);

  glMatrixOrthographic(projection, ORTHO_WIDTH, ORTHO_HEIGHT);
  const u32 ortho = glAllocMatrix();
  glSetMatrix(ortho, projection);
  const eGLView orthoViews[] = {GLV_ShadowBlend0, GLV_ShadowBlend1, GLV_FrontEnd,        GLV_Debug,       GLV_Transitions,
                                GLV_WarbleBlend,  GLV_DepthOfField, GLV_BigBlackPolygon, GLV_UnsortedOrtho};
  // These views get a projection only; their view matrix is not touched here.
  for (eGLView view : orthoViews) SetProjection(view, ortho);

  const u32 state = CurrentGameState();
  // A cut-scene that is paused keeps the cut-scene's aspect. The current state alone would say
  // only that the game is paused, and the picture would change shape at that moment.
  const bool pausedOutOfCutscene =
      state == GAMESTATE_PAUSED && tzTaskManager::m_pInstance->m_PrevState == GAMESTATE_CUTSCENE;
  float aspect = g_Aspect4By3;
  GameInfoManager* info = GameInfoManager::s_pInstance;
  // The widescreen option comes before the cut-scene aspect, so a widescreen cut-scene uses 16:9.
  // Without a GameInfoManager the choice is between 4:3 and the cut-scene aspect.
  if (info != nullptr && info->mUserInfo.mVisualOptions.mIsWidescreen)
    aspect = g_Aspect16By9;
  else if (state == GAMESTATE_CUTSCENE || pausedOutOfCutscene)
    aspect = ASPECT_CUTSCENE;

  glMatrixPerspective(projection, SCENE_PERSPECTIVE_FOV, aspect, PERSPECTIVE_NEAR, PERSPECTIVE_FAR);
  tzMatrix4 lookAt;
  // The transition camera sits at the origin and looks along negative z with y up.
  glMatrixLookAt(lookAt, tzVector3{0.0f, 0.0f, 0.0f}, tzVector3{0.0f, 0.0f, -1.0f}, tzVector3{0.0f, 1.0f, 0.0f});
  SetMatrices(GLV_Transitions3D, projection, lookAt);
  // This camera stands 12 units up and looks steeply down, so z serves as its up direction; y
  // would lie almost along the line of sight. Background and foreground use the same matrices.
  glMatrixLookAt(lookAt, tzVector3{0.0f, 12.0f, 0.0f}, tzVector3{0.0f, 0.0f, -1.0f}, tzVector3{0.0f, 0.0f, 1.0f});
  SetMatrices(GLV_Anark3D_BG, projection, lookAt);
  SetMatrices(GLV_Anark3D_FG, projection, lookAt);

  // The camera manager keeps its field of view in degrees, while this call takes radians.
  glMatrixPerspective(projection, cCameraManager::m_fFOV * TZ_DEGREES_TO_RADIANS, aspect, PERSPECTIVE_NEAR,
                      PERSPECTIVE_FAR);
  const u32 game = glAllocMatrix();
  glSetMatrix(game, projection);
  const u32 gameView = glAllocMatrix();
  glSetMatrix(gameView, cCameraManager::m_matView);
  const eGLView gameViews[] = {GLV_Skybox,     GLV_Shadowed,          GLV_Shadow0,        GLV_Shadow1,
                               GLV_WorldShadowed, GLV_Characters,     GLV_Unshadowed,     GLV_LingeringParticles,
                               GLV_Particles,  GLV_Warble,            GLV_UnsortedPerspective, GLV_InvisiblePlane,
                               GLV_ElectricFence, GLV_CoPlanar};
  // One projection and one view handle serve the whole list, so these layers line up exactly.
  for (eGLView view : gameViews) {
    glViewSetProjectionMatrix(view, game);
    glViewSetViewMatrix(view, gameView);
  }
  glViewSetProjectionMatrix(GLV_CameraSpace, game);
  // An identity view matrix means that geometry in this view is placed relative to the camera,
  // while the game's projection still applies.
  glViewSetViewMatrix(GLV_CameraSpace, glGetIdentityMatrix());
  ParticleSystem::m_LightingCallback = cb_ParticleLighting;
}

// Returns 0 for the rigid model and 1 for the blended one. The tests run from strongest to
// weakest: the development switch, a forced gameplay skin, a missing world, then the game state.
// With the initial settings and a loaded world, match play gives 0 and a user replay gives 1.
s32 BeginFrameTask::ChooseModelType(u32 state, bool worldLoaded, bool captainShotOn) {
  s32 type = 0;
  if (g_eSkinMode != SkinMode_Default) {
    type = g_eSkinMode == SkinMode_Rigid ? 0 : 1;
  } else if (s_GameplaySkin == eModelSkin_Rigid || s_GameplaySkin == eModelSkin_Blend) {
    type = s_GameplaySkin == eModelSkin_Rigid ? 0 : 1;
  } else if (!worldLoaded) {
    // Before the world is loaded the rigid model is used, whatever the game state.
    type = 0;
  } else if (state == GAMESTATE_CUTSCENE || state == GAMESTATE_AUTO_REPLAY) {
    type = 1;
  } else if (state == GAMESTATE_USER_REPLAY) {
    type = s_ReplaySkin == eModelSkin_Rigid ? 0 : 1;
  } else {
    type = 0;
  }
  // Comes last on purpose of order: a captain's shot takes the blended model even when a switch
  // above has forced the rigid one.
  if (captainShotOn) type = 1;
  return type;
}

eWaitMode WaitModeFromConfigValue(const char* value) {
  // The match is exact and in lower case. "Never", an empty value or a null pointer all end in the
  // default mode.
  if (value != nullptr && std::strcmp(value, "never") == 0) return WaitMode_Never;
  if (value != nullptr && std::strcmp(value, "always") == 0) return WaitMode_Always;
  return WaitMode_Default;
}

void BeginFrameTask::SetupRenderInfo() {
  cCharacter::m_ModelType = static_cast<eCharacterModelType>(ChooseModelType(
      CurrentGameState(), WorldManager::IsWorldLoaded(), g_pGame != nullptr && g_pGame->mbCaptainShotToScoreOn));

  static bool s_bWaitModeRead = false;
  // The key is read in the first frame only. After that g_eWaitMode can still be changed by its
  // tweak row, since the lines below look at it every frame.
  if (!s_bWaitModeRead) {
    s_bWaitModeRead = true;
    BasicString<char> wait = Config::Global().Get<BasicString<char>>("wait_vblank", BasicString<char>("default"));
    g_eWaitMode = WaitModeFromConfigValue(wait.c_str());
  }
  // Default and Always both give 1, so only Never turns the wait off. The value fills all four
  // components of the constant.
  const float wait = g_eWaitMode == WaitMode_Never ? 0.0f : 1.0f;
  glConstantSet("glxswap/vwait", tzVector4{{{wait, wait, wait, wait}}});

#if !TZ_RELEASE
  if (g_bCrowdTiming) {
    glFontBegin(/*shadow=*/false);
    glFontPrintf(GLV_Debug, 0.0f, kCrowdTimingRow, "crowd: %0.3f ms", static_cast<double>(CrowdManager::GetTimeSpent()));
    glFontEnd();
    // Cleared after printing, so the next line shows the time spent since this one and not a
    // growing total.
    CrowdManager::ResetTiming();
  }
#endif
}

// ---- pads, clocks, events ------------------------------------------------------------

void PlatPadUpdateTask::Run(float dt) { UpdateRumbleActions(dt); }

void GlobalPadUpdateTask::Run(float dt) { cPadManager::Update(dt); }

void ClockUpdateTask::Run(float dt) {
  // Uses the same condition as the fixed update, so that clocks do not run on while the match is
  // held for tweaking.
  if (g_bTweaking && !g_bRunGameWhileTweaking) return;
  ClockManager::Update(dt);
}

void DispatchEventsTask::Run(float) { g_pEventManager->DispatchEvents(); }

// ---- world, match render, particles ---------------------------------------------------

void WorldUpdateTask::Run(float dt) {
  CProfileManager::Start_Profile("UpdateWorld");
  // A paused world is still updated, but with a step of 0, so nothing in it advances. The start
  // screen is the exception: the world behind it keeps moving.
  const bool frozen = CurrentGameState() == GAMESTATE_PAUSED && FrontEnd::m_feStateCurrent != eFE_START_SCREEN;
  WorldManager::UpdateWorld(frozen ? 0.0f : dt);
  CProfileManager::Stop_Profile();
}

void ParticleUpdateTask::Run(float dt) {
  EmissionManager::Update(dt);
  // The switch hides the drawing only. The emissions are updated above either way, so they do not
  // pile up or restart when it is turned on again.
  if (g_bParticleEffects) EmissionManager::Render();
  cCharacter::m_bUpdateEffects = g_bQuickOthers;
#if !TZ_RELEASE
  UpdateQuickEffect(dt);
#endif
  DrawParticleCount();
}

// ---- front end -------------------------------------------------------------------------

#if !TZ_RELEASE
namespace {

// The top scene of the front end's stack, or of the overlays' without one.
void PrintTopMostSceneName() {
  BaseGameSceneManager* stack = GameSceneManager::s_pInstance;
  // Only one of the two stacks is asked, and the line is left out when neither exists or the top
  // scene is invalid.
  if (stack == nullptr) stack = OverlayManager::s_pInstance;
  const SceneList top = stack != nullptr ? stack->GetTopScene() : SCENE_INVALID;
  if (top == SCENE_INVALID) return;
  const BasicString<char> file = BaseGameSceneManager::GetFileName(top);
  glFontBegin(/*shadow=*/false);
  glFontPrintf(GLV_Debug, 0.0f, kTopSceneRow, "%s", file.c_str());
  glFontEnd();
}

}  // namespace
#endif

void FrontEndTask::CheckResetCombination(float dt) {
  if (g_bEnableLunaboxPadMonkey) return;
#if TZ_RELEASE
  // Kept apart from s_ResetHoldTime. With one shared timer ResetTask and this task would both add
  // the frame's time, and the combination would fire after about half the hold.
  static float s_HoldTime[PAD_MAX_PADS] = {};
  for (int p = 0; p < PAD_MAX_PADS; ++p) {
    if (HeldResetLongEnough(s_HoldTime[p], p, dt)) {
      ResetTask::s_ResetMode = RESET_MODE_MENU;
      StartReset();
      return;
    }
  }
#else
  for (int p = 0; p < PAD_MAX_PADS; ++p) {
    // A development build has no hold time: the first frame with all three buttons down on one pad
    // starts the reset.
    if (PadHolds(cPadManager::GetPad(p), kResetButtons)) {
      StartReset();
      return;
    }
  }
#endif
}

// Gives 0 to 4, one for each counted button that went down since the last sample. A button that
// stays held is not counted again.
int FrontEndTask::CountButtonPresses(int pad) {
  cGlobalPad* p = cPadManager::GetPad(pad);
  if (p == nullptr || !p->IsConnected()) return 0;
  int count = 0;
  for (u32 button : kCountedButtons) {
    if (p->JustPressed(static_cast<int>(button), false)) ++count;
  }
  return count;
}

void FrontEndTask::Run(float dt) {
  // Read once, so a state change requested further down does not alter which branches this frame
  // takes.
  const u32 state = CurrentGameState();
#if !TZ_RELEASE
  if (g_bStatsGathererReloadStadium && state == GAMESTATE_FRONT_END) tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
  // While the localization does not exist yet, the remembered value is left as it is, so a switch
  // flipped early is still applied once it does.
  if (g_bUseDebugLocStrings != s_bDebugLocStringsShown && g_pLocalization != nullptr) {
    s_bDebugLocStringsShown = g_bUseDebugLocStrings;
    g_pLocalization->Load(g_bUseDebugLocStrings ? tzLocalization::LangYemp : g_CurrentLanguage, false);
  }
  if (g_bPrintTopMostSceneName) PrintTopMostSceneName();
#endif
  FEInput::Update(dt);
  CheckResetCombination(dt);
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (state == GAMESTATE_MATCH_PLAY && info != nullptr && StatsTracker::s_pInstance != nullptr) {
    for (int pad = 0; pad < PAD_MAX_PADS; ++pad) {
      const s32 side = info->GetPlayingSide(static_cast<unsigned short>(pad));
      // A pad that plays for no side has nowhere to book its presses.
      if (side == -1) continue;
      const int presses = CountButtonPresses(pad);
      if (presses == 0) continue;
      // Booked twice: under the side, where two pads of one team add up, and under the pad, where
      // each keeps its own count.
      StatsTracker::s_pInstance->AddStat(STATS_BUTTON_PRESSES, side, -1, presses);
      StatsTracker::s_pInstance->AddUserStatByPad(STATS_BUTTON_PRESSES, pad, presses);
    }
  }
  if (state != GAMESTATE_FRONT_END) FrontEnd::Update(dt);
  // Each manager is checked because the front end's objects need not exist in every state this
  // task runs in.
  if (FEResourceManager::s_pInstance != nullptr) FEResourceManager::s_pInstance->Update(dt);
  if (FESceneManager::s_pInstance != nullptr) {
    // Updated before drawing, so the scenes appear in this frame's state and not the last one's.
    FESceneManager::s_pInstance->Update(dt);
    FESceneManager::s_pInstance->RenderActiveScenes();
  }
  if (FEAnimModelManager::s_pInstance != nullptr) FEAnimModelManager::s_pInstance->Update(dt);
}

// ---- audio and end of frame --------------------------------------------------------------

void AudioUpdateTask::Run(float dt) { Audio::Update(dt); }

void EndFrameTask::Run(float) {
  glEndFrame();
  // Started after glEndFrame, so timer 1 covers only the sending of the frame.
  g_FrameCounter.StartTimer(1);
  glSendFrame();
  g_FrameCounter.FinishTiming();
}

// ---- registration ------------------------------------------------------------------------

void RegisterFrameTasks(bool comListener, bool withTestTask) {
  // The mask names the game states in which a task runs. Tasks that must work everywhere, such as
  // the reset, the pads, the audio and the two ends of the frame, take all states; a narrower mask
  // keeps a task out of states where it has no work.
  tzTaskManager::AddTask(&s_ResetTask, TASKPRI_RESET, GAMESTATE_MASK_ALL);
  tzTaskManager::AddTask(&s_BeginFrameTask, TASKPRI_BEGIN_FRAME, GAMESTATE_MASK_ALL);
  tzTaskManager::AddTask(&s_DispatchEventsTask, TASKPRI_DISPATCH_EVENTS, GAMESTATE_MASK_ALL);
  tzTaskManager::AddTask(&s_PlatPadUpdateTask, TASKPRI_PLAT_PAD, GAMESTATE_MASK_ALL);
#if !TZ_RELEASE
  // The release program updates the pad manager inside the fixed update.
  tzTaskManager::AddTask(&s_GlobalPadUpdateTask, TASKPRI_GLOBAL_PAD, GAMESTATE_MASK_ALL);
#endif
  tzTaskManager::AddTask(&s_ClockUpdateTask, TASKPRI_CLOCK, GAMESTATE_MASK_ALL);
  tzTaskManager::AddTask(&s_FixedUpdateTask, TASKPRI_FIXED_UPDATE, GAMESTATE_MASK_ALL);
  tzTaskManager::AddTask(&s_WorldUpdateTask, TASKPRI_WORLD, GAMESTATE_MASK_WORLD);
  tzTaskManager::AddTask(&s_GameRenderTask, TASKPRI_GAME_RENDER, GAMESTATE_MASK_GAME_RENDER);
  tzTaskManager::AddTask(&s_FrontEndTask, TASKPRI_FRONT_END, GAMESTATE_MASK_FRONT_END);
  tzTaskManager::AddTask(&s_ParticleUpdateTask, TASKPRI_PARTICLES, GAMESTATE_MASK_PARTICLES);
  tzTaskManager::AddTask(&s_TweakerTask, TASKPRI_TWEAKER, GAMESTATE_MASK_ALL);
  tzTaskManager::AddTask(&s_AudioUpdateTask, TASKPRI_AUDIO, GAMESTATE_MASK_ALL);
  tzTaskManager::AddTask(&s_EndFrameTask, TASKPRI_END_FRAME, GAMESTATE_MASK_ALL);
  tzTaskManager::AddTask(&g_TransitionTask, TASKPRI_TRANSITION, GAMESTATE_MASK_ALL);
  // Unlike the others this is a pointer, read at the time of the call, so it has to be set before
  // the tasks are registered.
  tzTaskManager::AddTask(g_pTheLoadingManagerTask, TASKPRI_LOADING_MANAGER, GAMESTATE_MASK_ALL);
#if !TZ_RELEASE
  tzTaskManager::AddTask(&s_StatsGatherer, TASKPRI_STATS_GATHERER, GAMESTATE_MASK_STATS_GATHERER);
#endif
  // The host link and the test task are added only on request; the caller decides, and without
  // them nothing else here changes.
  if (comListener) tzTaskManager::AddTask(&s_ComUpdateTask, TASKPRI_COM_UPDATE, GAMESTATE_MASK_ALL);
  if (withTestTask) tzTaskManager::AddTask(&testTask, TASKPRI_TEST, GAMESTATE_MASK_ALL);
}

// ---- development switches -----------------------------------------------------------------

#if !TZ_RELEASE

namespace {

// Indexed by the value of the enum, so the names must stay in the order Default, Rigid, Blend; the
// tweak row's range of 0 to 2 matches the three entries.
const char* kSkinModeNames[] = {"Default", "Rigid", "Blend"};
// Same rule as above: the position in the array is the eWaitMode value.
const char* kWaitModeNames[] = {"Default", "Never", "Always"};

// "General": match play goes to the front end, the front end to paused.
void ToggleGameState() {
  // Other states, paused among them, are left alone, so repeated use ends in the paused state and
  // does not cycle back.
  const u32 state = CurrentGameState();
  if (state == GAMESTATE_MATCH_PLAY)
    tzTaskManager::SetNextState(GAMESTATE_FRONT_END);
  else if (state == GAMESTATE_FRONT_END)
    tzTaskManager::SetNextState(GAMESTATE_PAUSED);
}

// "General": the profiler's graphs to their file, every frame while on.
void DumpProfileData() { ScrollingGraph::ContinuouslyDumpGraphDataToFile(); }

// "General": the graphics statistics' table, a placeholder until the graphics
// layer counts what it draws.
void ShowGraphicsStatistics() {
  static const char* const kRows[] = {"packets", "triangles", "vertices", "textures"};
  glFontBegin(/*shadow=*/false);
  glFontPrintf(GLV_Debug, 0.0f, kGraphicsStatisticsRow, "graphics statistics");
  // The heading stands on row 9 and the four names below it on rows 10 to 13. The dash takes the
  // place of a count.
  for (size_t i = 0; i < std::size(kRows); ++i)
    glFontPrintf(GLV_Debug, 0.0f, kGraphicsStatisticsRow + 1.0f + static_cast<f32>(i), "  %-10s -", kRows[i]);
  glFontEnd();
}

TweakCFunc s_InstallFPEHandler = {0, InstallFloatingPointExceptionHandler};
TweakCFunc s_ToggleGameState = {0, ToggleGameState};
TweakCFunc s_DumpProfileData = {0, DumpProfileData};
TweakCFunc s_ShowGraphicsStatistics = {0, ShowGraphicsStatistics};
// Binds the one global frame counter to a method, so a tweak row can call it without knowing the
// object.
TweakMemberFunc<FrameCounter> s_DisplayFrameRate(&g_FrameCounter, &FrameCounter::DisplayFrameRate);
TweakMemberFunc<FrameCounter> s_DisplayFrameTicker(&g_FrameCounter, &FrameCounter::DisplayFrameTicker);

// The rows hold the addresses of the live variables, so a change made in the menu is seen the next
// time a task reads its switch. The numbers after each name are the lowest value, the highest
// value and the step.
const Tweakable kFrameTaskTweaks[] = {
    {TWEAK_Title, nullptr, "Game Frame", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bRunGameWhileTweaking, "Run game while tweaking", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &s_RunSimAndRenderInLockStep, "Lockstep Sim and Render", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Enum, &g_eSkinMode, "Skin Mode", 0.0f, 2.0f, 1.0f, kSkinModeNames},
    {TWEAK_Enum, &g_eWaitMode, "Wait Mode", 0.0f, 2.0f, 1.0f, kWaitModeNames},
    {TWEAK_Bool, &g_bQuickOthers, "quick_others", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bQuickEffect, "quick_effect", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bQuickBall, "quick_ball", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_vQuickPosition.z, "quick_position.z", -16.0f, 16.0f, 0.1f, nullptr},
    {TWEAK_Bool, &g_bParticleEffects, "particle effects", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDisplayNumParticles, "Display Num Particles", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bCoPlanarVis, "coplanar vis", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bCoPlanarDepthTest, "coplanar dtest", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bCoPlanarDepthWrite, "coplanar dwrite", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bUseDebugLocStrings, "Use Debug LOC Strings", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bPrintTopMostSceneName, "Print Top Most Scene Name", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bCrowdTiming, "crowd timing", 0.0f, 1.0f, 1.0f, nullptr},
};

// Both ticks have a lowest value of 0.005, and it matters for the fixed one: at 0 the loop in
// FixedUpdateTask::Run would take nothing off the accumulated time and would not end.
const Tweakable kGeneralTweaks[] = {
    {TWEAK_Title, nullptr, "General", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &s_InstallFPEHandler, "Install Floating Point Exception Handler", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bProfiling, "g_bProfiling", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &gProfileFrequency, "Profile Frequency", 1.0f, 15.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_DumpProfileData, "Dump profile data to file", 0.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_ShowGraphicsStatistics, "Graphics Statistics", 0.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_ToggleGameState, "Toggle Game State", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &cPlatPad::m_bDisableRumble, "Disable Pad Rumble", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_fFixedUpdateTick, "Fixed Update Tick", 0.005f, 0.1f, 0.001f, nullptr},
    {TWEAK_Float, &g_fSimulationTick, "Simulation Tick", 0.005f, 0.1f, 0.001f, nullptr},
};

// The frame counter's rows in "Render": the begin-frame task's smiler, and the
// rate text and ticker drawn every frame while on.
const Tweakable beginFrameTweaks[] = {
    {TWEAK_Bool, &g_bFrameSmiler, "frame smiler", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_MembFunc, &s_DisplayFrameRate, "Display Frame Rate", 0.0f, 0.0f, 1.0f, nullptr},
    {TWEAK_MembFunc, &s_DisplayFrameTicker, "Draw Frame Ticker", 0.0f, 0.0f, 1.0f, nullptr},
};

// Registers these rows while the program's static objects are set up, before main. The comma
// expression drops the call's result and yields true, so the variable exists only to make the call
// happen. The table must stay above this line.
const bool s_bBeginFrameTweaksRegistered =
    (TweakRegister("Render", beginFrameTweaks, static_cast<int>(std::size(beginFrameTweaks)), /*runtime=*/false),
     true);

}  // namespace

void RegisterFrameTaskTweaks() {
  // Adds to the same "Render" menu as the frame counter's rows. The counts come from the arrays
  // themselves, so a row can be added without changing a number here.
  TweakRegister("Render", kFrameTaskTweaks, static_cast<int>(std::size(kFrameTaskTweaks)), false);
  TweakRegister(nullptr, kGeneralTweaks, static_cast<int>(std::size(kGeneralTweaks)), false);
}

#endif
