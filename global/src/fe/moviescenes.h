// The release program's three movie scenes: the studio logo before the
// credits, the introduction after the title, and the lesson movies over a
// match.  Each is the movie scene with its own movie, next scene, skip
// buttons and sounds.
#pragma once

#include "global/src/fe/titlescenes.h"

// The logo movie: skipped by Start or A, on to the credits, no sounds of
// its own.
class TZGLogoMovieScene : public MoviePlayerScene {
public:
  TZGLogoMovieScene();
  void PlayScreenForwardSFX() override;
  void PlayScreenBackSFX() override;
};

// The introduction: skipped by Start or A, back to the title, no sounds of
// its own.
class IntroMovieScene : public MoviePlayerScene {
public:
  IntroMovieScene();
  void PlayScreenForwardSFX() override;
  void PlayScreenBackSFX() override;
};

// A lesson's movie: also skipped by B.  The lesson page that pushed it
// configures it and takes the input lock for it.
class LessonMoviePlayerScene : public MoviePlayerScene {
public:
  LessonMoviePlayerScene();
  // The world drawn again in the lessons mode (the movie scene's own), and
  // the input lock let go if this scene holds it.
  ~LessonMoviePlayerScene() override;
  bool CheckMoviePlayerAbort() override;
};
