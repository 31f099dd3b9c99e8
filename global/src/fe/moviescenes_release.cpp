// The release program's movie scenes, and the movie scene's skip test and
// sounds.
#include "global/src/fe/moviescenes.h"

#include <cstring>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/pad/padmanager.h"

namespace {

// Sets up three movie scenes on top of the shared movie player and supplies that player's skip
// test and sounds. Each constructor picks the scene that follows; the logo and introduction also
// name their movie, while the lesson scene leaves that to whoever pushes it.
constexpr const char* kLogoMovie = "movies/tzglogo.qmv";

void MovieSound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

// Reads all pads together; without an input object nothing counts as pressed.
bool JustPressed(int button, bool remap) {
  return g_pFEInput != nullptr && g_pFEInput->JustPressed(FE_ALL_PADS, button, remap);
}

}  // namespace

// ---- the movie scene ---------------------------------------------------------------

void MoviePlayerScene::SetMovieDetails(const char* file, bool withSound, bool loop) {
  // A null name becomes an empty one. strncpy writes no terminator when the name fills the space,
  // so the next line sets the last character to zero; longer names are cut.
  std::strncpy(mMovieFilename, file != nullptr ? file : "", MOVIE_FILENAME_LENGTH - 1);
  mMovieFilename[MOVIE_FILENAME_LENGTH - 1] = 0;
  mWithSound = withSound;
  mLoopMovie = loop;
}

bool MoviePlayerScene::CheckMoviePlayerAbort() {
  return JustPressed(PAD_START, true) || JustPressed(PAD_BUTTON_A, false);
}

void MoviePlayerScene::PlayScreenForwardSFX() { MovieSound("sfx_screen_forward"); }

void MoviePlayerScene::PlayScreenBackSFX() { MovieSound("sfx_screen_back"); }

// ---- the logo and the introduction -----------------------------------------------------

TZGLogoMovieScene::TZGLogoMovieScene() {
  SetMovieDetails(kLogoMovie, /*withSound=*/true, /*loop=*/false);
  mNextScene = SCENE_CREDITS;
}

// Empty on purpose: these overrides silence the sounds the base class would play.
void TZGLogoMovieScene::PlayScreenForwardSFX() {}
void TZGLogoMovieScene::PlayScreenBackSFX() {}

IntroMovieScene::IntroMovieScene() {
  SetMovieDetails(INTRO_MOVIE_FILE, /*withSound=*/true, /*loop=*/false);
  mNextScene = SCENE_TITLE;
}

void IntroMovieScene::PlayScreenForwardSFX() {}
void IntroMovieScene::PlayScreenBackSFX() {}

// ---- the lesson movies -------------------------------------------------------------------

LessonMoviePlayerScene::LessonMoviePlayerScene() {
  mNextScene = IGSCENE_LESSON;
  mWithSound = true;
}

LessonMoviePlayerScene::~LessonMoviePlayerScene() {
  // Pops the lock only when this scene holds it, so another holder's lock is left alone.
  if (g_pFEInput != nullptr && g_pFEInput->HasInputLock(this)) g_pFEInput->PopExclusiveInputLock(this);
}

bool LessonMoviePlayerScene::CheckMoviePlayerAbort() {
  // Adds B to the base test, so Start and A still skip.
  return MoviePlayerScene::CheckMoviePlayerAbort() || JustPressed(PAD_BUTTON_B, false);
}
