// The end-of-match winner screen: a picture of the winning captain, the
// winner's name and the final score.  A, once the intro has played and a
// second has passed, plays the out slide and then hands over to the
// end-of-match statistics.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/overlay/baseoverlayhandler.h"

class AsyncImage;

constexpr int WINNER_TEXT_LENGTH = 32;
// Seconds before A is taken.
constexpr f32 WINNER_INPUT_DELAY = 1.0f;
// The bundle of the winners' pictures.
constexpr const char* WINNER_PICTURE_BUNDLE = "art/fe/WinnersUI.res";
// The picture layers, by image instance name: "action", "action_OUTLINE",
// "action_WHITE".
constexpr int WINNER_PICTURE_LAYERS = 3;

// The member of the winners' bundle for a team and a picture layer (0 the
// picture, 1 its outline, 2 its white layer); the mystery team has Vantor's
// pictures.  Null for a value outside the teams.
const char* WinnerPictureName(eTeamID team, int layer);

class WinnerOverlay : public BaseOverlayHandler {
public:
  WinnerOverlay();
  // Deletes the three pictures' loaders.
  ~WinnerOverlay() override;

  // Fills both slides' texts, shows the intro and loads the winner's pictures.
  void SceneCreated() override;
  // The pictures, the input delay, A and the hand-over.
  void Update(float dt) override;

  unsigned short mScoresBuffer[WINNER_TEXT_LENGTH];
  unsigned short mWinnerBuffer[WINNER_TEXT_LENGTH];
  f32 mInputDelay = WINNER_INPUT_DELAY;
  bool mDoingOutTransition = false;
  AsyncImage* mWinnerActionWhite = nullptr;
  AsyncImage* mWinnerAction = nullptr;
  AsyncImage* mWinnerActionOutline = nullptr;
  eTeamID mWinningTeam = TEAM_INVALID;

private:
  // Binds the pictures to the active slide's images and queues the team's files.
  void LoadPictures(bool create);
  bool ActiveSlideFinished() const;
};
