// The scenes that open the game: the legal screens' cross fader, the movie
// player, the press-start title and the animated menu backdrops.
//
//   legal screens -> (memory-card load) -> intro movie -> title -> main menu
//
// The title starts the attract demonstration after a minute without input.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/fe/scenelist.h"

class BaseGameSceneManager;
class TLImageInstance;

// ---- timings -----------------------------------------------------------------------

// How long each legal screen stays fully shown, seconds.
#if TZ_RELEASE
constexpr f32 LEGAL_SCREEN_HOLD = 2.0f;
#else
constexpr f32 LEGAL_SCREEN_HOLD = 2.5f;
#endif
// Colour steps a second of the legal screens' fades: black to full in half a second.
constexpr f32 LEGAL_FADE_RATE = 510.0f;
// The title's idle time before the demonstration, and its configuration key.
constexpr const char* TITLE_TIME_OUT_KEY = "fe_demo_mode_time_out";
constexpr f32 TITLE_TIME_OUT_DEFAULT = 60.0f;
// The intro movie as the legal screens and the start-up load configure it.
constexpr const char* INTRO_MOVIE_FILE = "intromovie.qmv";
// The movie player's file name buffer, with its terminator.
constexpr int MOVIE_FILENAME_LENGTH = 128;
// The raw A button.
constexpr int FE_BUTTON_A = 0x100;

// ---- the legal screens -------------------------------------------------------------

class CrossFaderScene : public BaseSceneHandler {
public:
  enum FadeState : s32 {
    FS_INVALID = -1,
    FS_FADE_IN_INIT = 0,
    FS_FADE_IN = 1,
    FS_WAIT = 2,
    FS_CROSS_FADE = 3,
    FS_FADE_TO_BLACK = 4,
  };

  CrossFaderScene() = default;
  ~CrossFaderScene() override;

  // Counts the screens "screen0", "screen1", ... of "Slide1"/"Layer" and
  // shows the first black; with "showlegal" false (or no first screen,
  // reported) nothing is drawn and the first update goes on.
  void SceneCreated() override;
  void Update(float dt) override;

  // Clears the stack and pushes the start-up load or the intro movie.
  static void Continue();

  s32 mNumImages = 0;
  s32 mCurrentImage = 0;
  TLImageInstance** mImageInstances = nullptr;   // owned array; the images are the package's
  f32 mTimer = 0.0f;
  FadeState mFadeState = FS_INVALID;
  // The screens are skipped: go on once every queued scene has loaded.
  bool mContinuePending = false;
};

// ---- the movie player --------------------------------------------------------------

class MoviePlayerScene : public BaseSceneHandler {
public:
  // Continues on the front end's game scene manager, or over a match on the
  // overlay manager.
  MoviePlayerScene();
  // Puts the world's drawing back after a lesson movie.
  ~MoviePlayerScene() override;

  void SceneCreated() override {}
  void Update(float dt) override;

  // The pusher's configuration: the file (cut to 127 characters), the
  // movie's sound and looping, and the scene that follows.
  void Configure(const char* file, bool withSound, bool loop, SceneList next);
#if TZ_RELEASE
  // The file (cut to 127 characters) and the movie's sound and looping.
  void SetMovieDetails(const char* file, bool withSound, bool loop);

  // True when the user skips the movie: Start or A on any pad, just pressed.
  virtual bool CheckMoviePlayerAbort();
  // The sounds of the scene that follows the movie ("sfx_screen_forward")
  // and of the return to the scene under it ("sfx_screen_back").
  virtual void PlayScreenForwardSFX();
  virtual void PlayScreenBackSFX();
#endif

  bool mSwappedTexture = false;
  bool mMovieStarted = false;
  TLImageInstance* mMovieInstance = nullptr;
  SceneList mNextScene = SCENE_INVALID;
  char mMovieFilename[MOVIE_FILENAME_LENGTH] = {};
  bool mWithSound = false;
  bool mLoopMovie = false;
  BaseGameSceneManager* mGameSceneManager = nullptr;
  // The movie was started here (and is stopped here).
  bool mMovieOwned = false;
#if TZ_RELEASE
  // When the movie ends the next scene replaces this one; otherwise this one
  // pops itself.
  bool mPushWithPop = true;
#endif

private:
  // Stops the movie and replaces this scene with the next (in the release
  // program, or pops it).
  void Finish();
  // The movie over the whole screen, in the unsorted ortho view that turns
  // its packet into the movie program's.
  void DrawMovie() const;
};

// ---- the title ---------------------------------------------------------------------

#if TZ_RELEASE
// The idle title's music has faded out: when the title is still on top of
// the game scene manager's stack, the stack is emptied and the intro movie
// pushed (the title comes back after it).
void StartMovieCB();
#endif

class TitleScene : public BaseSceneHandler {
public:
  // Starts the title music.
  void SceneCreated() override;
  void Update(float dt) override;

  // The demonstration match: two different teams of the eight, any two
  // sidekicks, a random unlocked stadium, no pad on either side; the
  // loading scene replaces the title and starts it.
  static void SetupDemo();

  f32 m_fTimeElapsed = 0.0f;
};

// ---- the backdrops -----------------------------------------------------------------

class BackgroundScene : public BaseSceneHandler {
public:
  enum PlayMode : s32 {
    PM_INVALID = -1,
    PM_STOPPED = 0,
    PM_LOOPING = 1,
    PM_STOP_AT_END = 2,
    PM_USE_SLIDE_DEFAULT = 3,
  };

  void SceneCreated() override;
  // A requested play mode different from the current one becomes current
  // here and restarts the active slide at 0 in it; then the presentation
  // advances.
  void Update(float dt) override;

  PlayMode mPlayMode = PM_USE_SLIDE_DEFAULT;
  PlayMode mDesiredPlayMode = PM_USE_SLIDE_DEFAULT;

private:
  void ApplyPlayMode();
};
