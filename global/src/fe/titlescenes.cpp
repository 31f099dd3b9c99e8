// The legal screens, the movie player, the title and the backdrops.
#include "global/src/fe/titlescenes.h"

#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/qmv/movie.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/audio/streamtrack.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/mainmenu.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/releasefe.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/main/gameclock.h"
#include "sdk/os/os.h"

namespace {

// Carries the player from start-up to the main menu and runs the moving backdrops. Each scene does
// its work in Update(), called with the frame's time, and hands over by pushing its successor on a
// scene manager. A pushed scene is configured through the pointer that Push() returns, so its
// settings have to be in place before its first Update(). Flags such as mContinuePending,
// mMovieStarted and mMovieOwned make the one-time steps run once, and they are changed before or
// together with the step they guard.
constexpr const char* kLegalSlide = "Slide1";
constexpr const char* kTitleLayer = "Layer";
constexpr const char* kMovieImage = "movie";
// Teams and sidekicks a demonstration draws from: the hidden team stays out.
constexpr u32 kDemoTeams = 8;
constexpr u32 kDemoSidekicks = 4;
#if TZ_RELEASE
constexpr u32 TITLE_MUSIC_FADE_MS = 1000;
#endif

void TitleSound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

// A colour step of the fades: the value moved by rate x dt, truncated and
// held within 0 to 255 (a non-finite dt moves nothing).
u8 FadeStep(u8 from, f32 delta) {
  // The range is tested before the cast, because converting a float outside 0 to 255 to u8 is
  // undefined. The fraction is lost on every call: with a step of 8.5 the value climbs 0, 8, 16
  // and falls 255, 246, 237.
  const f32 v = static_cast<f32>(from) + delta;
  if (v >= 255.0f) return 255;
  if (v > 0.0f) return static_cast<u8>(v);
  return 0;
}

void FadeColour(TLInstance* inst, u8 r, u8 g, u8 b, u8 a) {
  // Lookups by name can come back null, so a missing image is passed over here instead of at each
  // caller.
  if (inst == nullptr) return;
  tzColour colour;
  colour.Set(r, g, b, a);
  inst->SetAssetColour(colour);
}

// The legal screen of that index.
TLImageInstance* LegalScreen(FEPresentation* presentation, s32 index) {
  // Index 0 gives "screen0". A null result also serves as the end marker when SceneCreated()
  // counts the screens, so the names must run without a gap.
  char name[16];
  tzSNPrintf(name, sizeof name, "screen%d", static_cast<int>(index));
  return FEFinder<TLImageInstance, TLAT_IMAGE>::Find(presentation, kLegalSlide, kTitleLayer, name);
}

bool TitleStartOrA() {
  if (g_pFEInput == nullptr) return false;
  return g_pFEInput->JustPressed(FE_ALL_PADS, PAD_START, true) ||
         g_pFEInput->JustPressed(FE_ALL_PADS, FE_BUTTON_A, false);
}

}  // namespace

// ---- the legal screens -------------------------------------------------------------

CrossFaderScene::~CrossFaderScene() { delete[] mImageInstances; }

void CrossFaderScene::SceneCreated() {
  Config& config = Config::Global();
  // The screens are shown when the key is missing; only a key that is present and false skips
  // them.
  const bool show = !config.Exists("showlegal") || config.Get<bool>("showlegal", true);
  if (show) {
    while (LegalScreen(m_pFEPresentation, mNumImages) != nullptr) ++mNumImages;
    if (mNumImages == 0) {
      // Nothing to fade: the package is not drawn and the start-up goes on.
      OSReport("CrossFaderScene: the legal package has no \"screen0\"; the legal screens are skipped\n");
    }
  }
  if (!show || mNumImages == 0) {
    // The scene manager is in its own update here: the next scene is pushed
    // from this scene's first update, once everything queued has loaded.
#if TZ_RELEASE
    AudioLoader::FinishBootLoad();
#endif
    // On this path mImageInstances stays null, and Update() turns to mContinuePending before it
    // looks at any image.
    SetVisible(false);
    mContinuePending = true;
    return;
  }
  mImageInstances = new TLImageInstance*[static_cast<size_t>(mNumImages)];
  // The first screen starts opaque and black, so it fades in by colour. The others start white and
  // transparent, so the cross fade only has to raise their alpha.
  for (s32 i = 0; i < mNumImages; ++i) {
    mImageInstances[i] = LegalScreen(m_pFEPresentation, i);
    if (i == 0)
      FadeColour(mImageInstances[i], 0, 0, 0, 255);
    else
      FadeColour(mImageInstances[i], 255, 255, 255, 0);
  }
  mCurrentImage = 0;
  mFadeState = FS_FADE_IN_INIT;
#if TZ_RELEASE
  AudioLoader::StartLegalScreenAudio(0);
#endif
}

// Steps the fade machine once a frame. Two screens run through init, fade in, wait, cross fade,
// wait and fade to black, after which Continue() leaves the scene.
void CrossFaderScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  if (mContinuePending) {
    // While any queued scene is still loading, the flag stays set and the question is asked again
    // next frame.
    if (FESceneManager::s_pInstance != nullptr && !FESceneManager::s_pInstance->AreAllScenesValid()) return;
    // Cleared before the call, so that the hand-over happens once.
    mContinuePending = false;
    Continue();
    return;
  }
#if TZ_RELEASE
  AudioLoader::UpdateBootLoad();
#endif
  if (mImageInstances == nullptr || mCurrentImage < 0 || mCurrentImage >= mNumImages) return;
  TLImageInstance* current = mImageInstances[mCurrentImage];
  if (current == nullptr) return;
  const tzColour colour = current->GetColour();
  // At 60 frames a second this is 510 / 60 = 8.5 colour steps a frame.
  const f32 step = LEGAL_FADE_RATE * dt;
  switch (mFadeState) {
    case FS_FADE_IN_INIT:
      // This frame only sets black and ignores dt, so a long first frame cannot swallow part of
      // the fade.
      FadeColour(current, 0, 0, 0, 255);
      mFadeState = FS_FADE_IN;
      break;
    case FS_FADE_IN: {
      // Red stands for all three channels, since this fade keeps them equal. Reaching 255 ends it.
      const u8 v = FadeStep(colour.c[TZ_COLOUR_RED], step);
      if (v == 255) mFadeState = FS_WAIT;
      FadeColour(current, v, v, v, colour.c[TZ_COLOUR_ALPHA]);
      break;
    }
    case FS_WAIT:
      mTimer += dt;
      if (mTimer >= LEGAL_SCREEN_HOLD) {
        mTimer = 0.0f;
        // With two screens, index 0 goes on to the cross fade (0 + 1 < 2) and index 1 to black (1
        // + 1 is not below 2).
        mFadeState = mCurrentImage + 1 < mNumImages ? FS_CROSS_FADE : FS_FADE_TO_BLACK;
      }
      break;
    case FS_CROSS_FADE: {
      TLImageInstance* next = mImageInstances[mCurrentImage + 1];
      if (next == nullptr) break;
      const tzColour n = next->GetColour();
      // Only the next screen's alpha moves. The current one keeps its full colour until the next
      // is opaque, and is then made transparent.
      const u8 a = FadeStep(n.c[TZ_COLOUR_ALPHA], step);
      FadeColour(next, n.c[TZ_COLOUR_RED], n.c[TZ_COLOUR_GREEN], n.c[TZ_COLOUR_BLUE], a);
      if (a == 255) {
        FadeColour(current, 0, 0, 0, 0);
        ++mCurrentImage;
        // The new screen is already fully shown, so it goes straight to its hold. The timer was
        // zeroed when the previous hold ended.
        mFadeState = FS_WAIT;
#if TZ_RELEASE
        AudioLoader::StartLegalScreenAudio(mCurrentImage);
#endif
      }
      break;
    }
    case FS_FADE_TO_BLACK: {
      // The same step with its sign turned: the alpha falls to 0 while the colour is written back
      // unchanged.
      const u8 a = FadeStep(colour.c[TZ_COLOUR_ALPHA], -step);
      const u8 r = colour.c[TZ_COLOUR_RED];
      FadeColour(current, r, r, r, a);
      if (a == 0) {
        // Set before Continue(), so a further Update() of this scene would find nothing to do and
        // push nothing.
        mFadeState = FS_INVALID;
#if TZ_RELEASE
        AudioLoader::FinishBootLoad();
#endif
        Continue();
      }
      break;
    }
    case FS_INVALID: break;
  }
}

// The stack is emptied first, so the scene pushed here has nothing under it to replace. Without a
// manager nothing is popped or pushed.
void CrossFaderScene::Continue() {
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  if (manager == nullptr) return;
  manager->PopEntireStack();
#if TZ_RELEASE
  // The power-on load, then the intro movie (the load scene configures the
  // movie player); without card access the intro movie scene plays it.
  if (SaveLoadScene::IsIOEnabled()) manager->Push(SCENE_SHOULD_LOAD_OR_SAVE, SCREEN_NOTHING, false);
  else manager->Push(SCENE_INTRO_MOVIE, SCREEN_NOTHING, false);
#else
  if (SaveLoadScene::IsIOEnabled()) {
    BaseSceneHandler* load = manager->Push(SCENE_LOAD, SCREEN_NOTHING, false);
    if (load != nullptr) static_cast<SaveLoadScene*>(load)->mNextScene = SCENE_MOVIE_PLAYER;
  } else {
    BaseSceneHandler* movie = manager->Push(SCENE_MOVIE_PLAYER, SCREEN_NOTHING, false);
    // Configured straight after the push, because the player's first Update() starts whatever file
    // name it holds. Sound is on, looping is off, and the title follows.
    if (movie != nullptr)
      static_cast<MoviePlayerScene*>(movie)->Configure(INTRO_MOVIE_FILE, true, false, SCENE_TITLE);
  }
#endif
}

// ---- the movie player --------------------------------------------------------------

MoviePlayerScene::MoviePlayerScene() {
  // The front end's manager wins when it exists. The choice is made once, and Finish() pushes or
  // pops on that same manager.
  if (GameSceneManager::s_pInstance != nullptr)
    mGameSceneManager = GameSceneManager::s_pInstance;
  else
    mGameSceneManager = OverlayManager::s_pInstance;
}

MoviePlayerScene::~MoviePlayerScene() {
  // A movie still playing when its scene goes with the stack is stopped, so
  // that its buffers and sound do not outlive it.
  if (mMovieOwned && MovieIsActive()) MovieStop();
  // The counterpart of the switch-off in Update(). Both places test the mode, so it has to hold
  // from the movie's start until this scene is destroyed for the world to be drawn again.
  GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr && info->mIsInScorza101Mode) g_bRenderWorld = true;
}

void MoviePlayerScene::Configure(const char* file, bool withSound, bool loop, SceneList next) {
  std::strncpy(mMovieFilename, file != nullptr ? file : "", MOVIE_FILENAME_LENGTH - 1);
  // strncpy writes no terminator when the source has 127 characters or more, so the last byte is
  // set by hand. A null file becomes an empty name.
  mMovieFilename[MOVIE_FILENAME_LENGTH - 1] = 0;
  mWithSound = withSound;
  mLoopMovie = loop;
  mNextScene = next;
}

void MoviePlayerScene::Finish() {
  // The movie is stopped before the next scene is pushed, and ownership is given up so that the
  // destructor does not stop it a second time.
  if (mMovieOwned) MovieStop();
  mMovieOwned = false;
#if TZ_RELEASE
  // Popping uncovers the scene below, and mNextScene is not used in this case.
  if (!mPushWithPop) {
    if (mGameSceneManager != nullptr) mGameSceneManager->Pop();
    PlayScreenBackSFX();
    return;
  }
  if (mGameSceneManager != nullptr) mGameSceneManager->Push(mNextScene, SCREEN_NOTHING, true);
  PlayScreenForwardSFX();
#else
  if (mGameSceneManager != nullptr) mGameSceneManager->Push(mNextScene, SCREEN_NOTHING, true);
#endif
}

void MoviePlayerScene::DrawMovie() const {
  // Another player's movie is not drawn: ownership is needed as well as an active movie.
  if (!mMovieOwned || !MovieIsActive()) return;
  glSetDefaultState(false);
  glSetCurrentTexture(glGetTexture(MOVIE_TEXTURE_Y), GLTT_Diffuse);
  glPoly2 poly;
  poly.SetupRectangle(0.0f, 0.0f, glGetOrthographicWidth(), glGetOrthographicHeight(), 0.0f);
  tzColour white;
  white.Set(255, 255, 255, 255);
  poly.SetColour(white);
  poly.Attach(GLV_UnsortedOrtho, 0);
}

// The order within a frame matters: start the movie, look for a skip, point the image at the
// movie's texture, advance, then draw.
void MoviePlayerScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
#if TZ_RELEASE
  // A trade-show build and a development console show no movies.
  if (!mMovieStarted && (g_e3_Build || (OSGetConsoleType() & OS_CONSOLE_HDEV) != 0)) {
    // Marked as started although no movie runs, so this branch is taken once.
    mMovieStarted = true;
    Finish();
    TitleSound("sfx_accept");
    return;
  }
#endif
  if (!mMovieStarted) {
    // Started here and not in SceneCreated(), by which time the pusher's Configure() has supplied
    // the name.
    mMovieOwned = MovieStart(mMovieFilename, mWithSound, mLoopMovie);
    if (!mMovieOwned) OSReport("MoviePlayerScene: the movie \"%s\" cannot be played\n", mMovieFilename);
    // Set even after a failed start, so the file is not tried again every frame; the missing
    // ownership then ends the scene below.
    mMovieStarted = true;
    GameInfoManager* info = GameInfoManager::s_pInstance;
    if (info != nullptr && info->mIsInScorza101Mode) g_bRenderWorld = false;
    glxSwapSetBlack();
  }
#if TZ_RELEASE
  if (CheckMoviePlayerAbort()) {
    Finish();
    TitleSound("sfx_accept");
    return;
  }
#else
  if (TitleStartOrA()) {
    Finish();
    return;
  }
#endif
  // One attempt only: the flag is set even if the image is not found. It has to come after
  // MovieStart(), which decides the ownership tested here.
  if (!mSwappedTexture) {
    TLSlide* slide = m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
    mMovieInstance = slide != nullptr ? FEFinder<TLImageInstance, TLAT_IMAGE>::Find(slide, kTitleLayer, kMovieImage)
                                      : nullptr;
    // The movie's texture exists only while a movie plays.
    if (mMovieInstance != nullptr && mMovieOwned) {
      auto* image = static_cast<FEImage*>(mMovieInstance->GetLibRefObject());
      if (image != nullptr && image->m_pFeTextureResource != nullptr)
        image->m_pFeTextureResource->m_glTextureHandle = glGetTexture(MOVIE_TEXTURE_Y);
    }
    mSwappedTexture = true;
  }
  // A movie that could not be started (or one played by someone else) ends
  // at once: only the scene's own movie is advanced and stopped.
  if (!mMovieOwned || !MoviePlay()) {
#if TZ_RELEASE
    // Remembered first, because Finish() clears mMovieOwned and every ending would then look like
    // a failed start.
    const bool failed = !mMovieOwned;
    Finish();
    if (failed) TitleSound("sfx_accept");
#else
    Finish();
#endif
    return;
  }
  // Reached only when the scene's own movie has just advanced; each path that finishes the scene
  // returns earlier.
  DrawMovie();
}

// ---- the title ---------------------------------------------------------------------

void TitleScene::SceneCreated() { AudioLoader::PlayFETitleMusic(); }

#if TZ_RELEASE
void StartMovieCB() {
  // Once: the track's later silences are not the title's.
  AudioStreamTrack::StreamTrack* track =
      g_pTrackManager != nullptr ? g_pTrackManager->GetTrack(tzStringLowerHash(AudioLoaderConst::FE_TRACK)) : nullptr;
  if (track != nullptr) track->m_IdleCallback = Function<void (*)()>();
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  // The player may press Start during the fade and be in the main menu when the music falls
  // silent; the stack is then left alone.
  if (manager == nullptr || manager->GetTopScene() != SCENE_TITLE) return;
  manager->PopEntireStack();
  manager->Push(SCENE_INTRO_MOVIE, SCREEN_NOTHING, false);
}
#endif

void TitleScene::SetupDemo() {
  GameInfoManager* info = GameInfoManager::s_pInstance;
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  if (info == nullptr || manager == nullptr) return;
  info->SetMode(GM_DEMO);
  // The two teams are drawn independently and the away team is drawn again while it equals the
  // home team: 3 and 3 draws again, 3 and 5 stands. The sidekicks may be the same.
  const auto home = static_cast<eTeamID>(tzRandom(kDemoTeams, &tzDefaultSeed));
  auto away = static_cast<eTeamID>(tzRandom(kDemoTeams, &tzDefaultSeed));
  while (away == home) away = static_cast<eTeamID>(tzRandom(kDemoTeams, &tzDefaultSeed));
  const auto homeSidekick = static_cast<eSidekickID>(tzRandom(kDemoSidekicks, &tzDefaultSeed));
  const auto awaySidekick = static_cast<eSidekickID>(tzRandom(kDemoSidekicks, &tzDefaultSeed));
  info->SetStadium(info->PickStadium(false, STAD_INVALID));
  info->SetTeam(0, home);
  info->SetTeam(1, away);
  info->SetSidekick(0, homeSidekick);
  info->SetSidekick(1, awaySidekick);
  info->ResetPlayingSides();
  BaseSceneHandler* loading = manager->Push(SCENE_SUPER_LOADING, SCREEN_NOTHING, true);
  // The cast relies on SCENE_SUPER_LOADING creating a SuperLoadingScene.
  if (loading != nullptr) static_cast<SuperLoadingScene*>(loading)->SetTransitionType(TT_IN);
}

void TitleScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  m_fTimeElapsed += dt;
  const f32 timeOut = Config::Global().Get<f32>(TITLE_TIME_OUT_KEY, TITLE_TIME_OUT_DEFAULT);
  GameInfoManager* info = GameInfoManager::s_pInstance;
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  // Written as a negated "less than" so that a NaN counts as timed out; reaching the limit
  // exactly, 60.0 of 60.0, does too.
  if (!(m_fTimeElapsed < timeOut)) {
#if TZ_RELEASE
    if (Config::Global().Get<bool>("dosoak", false)) {
      if (info != nullptr && info->mDemoEnabled) SetupDemo();
    } else if (manager != nullptr) {
      // Idle on the title: the music fades out over a second and then the
      // intro movie plays again.  A track with nothing to fade is idle
      // already: the movie starts at once.
      AudioStreamTrack::StreamTrack* track =
          g_pTrackManager != nullptr ? g_pTrackManager->GetTrack(tzStringLowerHash(AudioLoaderConst::FE_TRACK))
                                     : nullptr;
      // Hooked up before the fade begins, so the moment of silence cannot be missed.
      // StartMovieCB() takes the hook off again, which keeps the direct call below from leading to
      // a second start.
      if (track != nullptr) track->m_IdleCallback = &StartMovieCB;
      FEMusic::FadeOutStream(TITLE_MUSIC_FADE_MS);
      if (track == nullptr || track->IsIdle()) StartMovieCB();
    }
#else
    if (info != nullptr && info->mDemoEnabled) SetupDemo();
#endif
    // Counting begins anew, so the fade or the demonstration is not requested again on the next
    // frame. A button pressed in this frame is not looked at.
    m_fTimeElapsed = 0.0f;
    return;
  }
  if (!TitleStartOrA() || manager == nullptr) return;
  TitleSound("sfx_accept");
  manager->Push(SCENE_MAIN_MENU, SCREEN_FORWARD, true);
#if TZ_RELEASE
  // These are static and outlive the menu scene, so they are reset for each entry from the title.
  SHMainMenu::mLastMenuItem = 0;
  SHMainMenu::mSnapMenuIntoPosition = false;
#endif
  if (info != nullptr) {
    info->mUserInfo.mGameplayOptions.OnSettingsUpdated();
    info->mUserInfo.mPowerupOptions.OnSettingsUpdated();
    info->mUserInfo.mCheatOptions.OnSettingsUpdated();
  }
}

// ---- the backdrops -----------------------------------------------------------------

void BackgroundScene::ApplyPlayMode() {
  // These two modes leave the slide exactly as the package made it, without a restart.
  if (mPlayMode == PM_USE_SLIDE_DEFAULT || mPlayMode == PM_INVALID) return;
  FEPresentation* presentation = m_pFEPresentation;
  if (presentation == nullptr || presentation->m_pActiveSlide == nullptr) return;
  TLSlide* slide = presentation->m_pActiveSlide;
  if (mPlayMode == PM_LOOPING) slide->m_uPlayMode = TLPM_LOOPING;
  if (mPlayMode == PM_STOP_AT_END) slide->m_uPlayMode = TLPM_STOP_AT_END;
  // Activating the slide that is already active restarts it. PM_STOPPED also gets here, with the
  // slide's own play mode left unchanged.
  presentation->SetActiveSlide(slide->m_hashID);
}

void BackgroundScene::SceneCreated() { ApplyPlayMode(); }

void BackgroundScene::Update(float dt) {
  if (mDesiredPlayMode != mPlayMode) {
    // Recorded before it is applied, so one request restarts the slide once and not every frame.
    // The base update follows, so this frame already advances in the new mode.
    mPlayMode = mDesiredPlayMode;
    ApplyPlayMode();
  }
  BaseSceneHandler::Update(dt);
}
