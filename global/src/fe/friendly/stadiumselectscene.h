// The stadium select of a friendly match: a carousel of the seven stadiums
// that the players turn with left and right and pick with A.  Locked
// stadiums can be browsed but are shown greyed (the release program shows a
// "locked" picture instead) and refused.  Accepting stores the stadium and
// starts the versus transition (the release program goes straight to the
// loading scene); "back" returns to the captain scene in its sides phase.
//
// Seven images stand on a ring, in the order 6, 3, 2, 0, 1, 4, 5, holding the
// pictures of the positions -4 to +2 around the current one.  The slide
// "LEFT" turns the ring one place left (image 1 ends at the front), "RIGHT"
// one place right (image 2 at the front); after each turn the pictures'
// memory moves one image along the ring, so that the next turn starts from
// the rest position.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gameinfo.h"

class AsyncImage;
class FEScrollText;

constexpr int STADIUM_SELECT_IMAGES = 7;
constexpr const char* STADIUM_SELECT_BUNDLE = "art/fe/StadiumsUI.res";
// The ring's images, from position -4 to +2 around the current stadium.
extern const int STADIUM_RING[STADIUM_SELECT_IMAGES];
constexpr u32 LOC_STADIUM_LOCKED = 0xDAA0A048u;
constexpr u32 LOC_STADIUM_LOCKED_NAME = 0x2A68AC55u;
// The front picture of a locked stadium.
constexpr tzColour STADIUM_LOCKED_TINT = {{64, 64, 64, 255}};

struct StadiumEntry {
  eStadiumID stadium;
  const char* picture;
};
// The carousel's row at a position 0 to 6 of this program's order (STAD_NUM:
// the release program's locked picture), and its ticker line's string id.
const StadiumEntry& StadiumEntryAt(int position);
u32 StadiumDescriptionAt(int position);

// Whether the game information has not opened the stadium yet.
bool StadiumLocked(eStadiumID stadium);

class StadiumSelectSceneV2 : public BaseSceneHandler {
public:
  enum Direction : s32 { DIR_LEFT = 0, DIR_RIGHT = 1 };

  StadiumSelectSceneV2() = default;
  ~StadiumSelectSceneV2() override;

  void Update(float dt) override;
  void SceneCreated() override;

  // Tints the front image for the stadium: greyed when locked, else as authored.
  void CheckIfLocked(eStadiumID stadium);
  // Move every picture one image left (right) along the ring.
  void ResetFromLeft();
  void ResetFromRight();
  // The picture the ring position around the current stadium shows.
  const char* PictureAt(int offset) const;

  AsyncImage* mImages[STADIUM_SELECT_IMAGES] = {};
  void* mTempTextureBuffer = nullptr;
  s32 mTempTextureBufferSize = -1;
  FEScrollText* m_pTicker = nullptr;
  s32 mStadiumIndex = 0;
  Direction mLastDirection = DIR_LEFT;
  // The colours the package gives the two front images ("stadium_B", "stadium_C").
  tzColour mAuthoredColour[2] = {};

private:
  void PollImages();
  void ShowStadiumName();
  // Copies the source's picture memory into the destination and shows it
  // there; a picture of another size is not copied (reported).
  void CopyPicture(const void* source, u32 sourceSize, int destination);
  void MoveAlongRing(const int (&chain)[STADIUM_SELECT_IMAGES]);
};
