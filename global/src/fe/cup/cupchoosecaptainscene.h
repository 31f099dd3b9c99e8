// The cup's captain choice: the player picks the captain team and the
// sidekick for the whole cup on the captain and sidekick grids, sees their
// names and large portraits, and confirms once the portraits are in.  The
// confirmation draws the cup's other teams, builds its schedule and opens the
// cup standings, with an automatic save on top when saving is possible.
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "global/src/db/gameinfo.h"

class AsyncImage;
class FEScrollText;
class ICaptainGridComponent;
class ISidekickGridComponent;
class TLComponentInstance;

// ---- constants -------------------------------------------------------------------

enum eCupCaptainState : s32 { CUP_STATE_CAPTAIN = 0, CUP_STATE_SK = 1, CUP_STATE_READY = 2 };

// The components, by index.
enum eCupCaptainComponent : s32 {
  CUP_CAPT_NAME = 0,
  CUP_CAPT_CHOOSER = 1,
  CUP_CAPT_PORTRAIT = 2,
  CUP_CAPT_SK_CHOOSER = 3,
  CUP_CAPT_SK_PORTRAIT = 4,
  CUP_CAPT_NUM_COMPONENTS = 5
};
// The portraits, by index: the captain, its outline and its flash, the
// sidekick and its outline.
constexpr int CUP_CAPT_NUM_IMAGES = 5;
constexpr int CUP_CAPT_NAME_BUFFER = 128;
// Seconds of input ignored as the scene opens, and the presentation time
// from which the ticker scrolls.
constexpr f32 CUP_CAPT_ANIMATION_DELAY = 1.5f;
constexpr f32 CUP_CAPT_TICKER_START = 1.875f;
constexpr int CUP_CAPT_NUM_TEAMS = 9;

// Each captain team's description, by team id.
extern const u32 CAPTAIN_DESCRIPTIONS[CUP_CAPT_NUM_TEAMS];
// The names of the locked super team.
constexpr u32 LOC_NAME_DERIVEV_LOCKED = tzStringLowerHash("NAME_DERIVEV_LOCKED");
constexpr u32 LOC_CUP_ATTR_DERIVEV_LOCKED = tzStringLowerHash("CUP_ATTR_DERIVEV_LOCKED");

// The name panel's captain page: the captain's name (the lock's for a locked
// super team when asked), its description from the table and its logo.
void CupShowCaptainName(TLComponentInstance* panel, eTeamID captain, const u32* descriptions, bool lockCheck);
// Its sidekick page: the captain's name, the sidekick's, description and logo.
void CupShowSidekickName(TLComponentInstance* panel, eTeamID captain, eSidekickID sidekick, const u32* descriptions);
// The string id of a sidekick's name.
u32 CupSidekickNameId(eSidekickID sidekick);

// ---- the scene -------------------------------------------------------------------

class CupChooseCaptainSceneV2 : public BaseSceneHandler {
public:
  explicit CupChooseCaptainSceneV2(bool superCup);
  ~CupChooseCaptainSceneV2() override;

  void Update(float dt) override;
  void SceneCreated() override;

  void ChangeState(eCupCaptainState from, eCupCaptainState to);
  // Queues the five portraits of the current captain and sidekick.
  void UpdateImages();
  void UpdateCaptainName();
  void UpdateSKName();
  // The cup's teams: the user's at a random place, the others drawn without
  // repeats and never the super team; then the schedule.
  void CreateLineup();

  TLComponentInstance* mComponents[CUP_CAPT_NUM_COMPONENTS] = {};
  TLComponentInstance* mPressAComponent = nullptr;
  eTeamID mCurrentCaptain = TEAM_VANTOR;
  eSidekickID mCurrentSK = SK_NIBBET;
  eCupCaptainState mState = CUP_STATE_CAPTAIN;
  AsyncImage* mCaptainImageMain = nullptr;
  AsyncImage* mCaptainImageBG = nullptr;
  AsyncImage* mCaptainImageFlash = nullptr;
  AsyncImage* mSKImageMain = nullptr;
  AsyncImage* mSKImageBG = nullptr;
  ICaptainGridComponent* mCaptainGrid = nullptr;
  ISidekickGridComponent* mSKGrid = nullptr;
  f32 mAnimationDelay = CUP_CAPT_ANIMATION_DELAY;
  FEScrollText* mTicker = nullptr;
  bool mIsSuperCup;
  BasicString<unsigned short> mCupStartString;
  int mNumImagesLoaded = 0;

private:
  AsyncImage** Image(int index);
  // Whether the image's queued picture has not been counted yet.
  bool mImageAwaited[CUP_CAPT_NUM_IMAGES] = {};
  bool LockedDerivev() const;
  void UpdateCaptainState();
  void UpdateSidekickState();
  void UpdateReadyState();
  void Confirm();
  void SetTickerMessage(bool cupStart);
};
