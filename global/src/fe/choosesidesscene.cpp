// The choose-sides scene and the side chooser's binding the friendly set-up
// shares.
#include "global/src/fe/choosesidesscene.h"

#include <cstdio>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/gl/glframe.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/releasefe.h"
#include "global/src/fe/scrolltext.h"
#include "global/src/fe/superloadingscene.h"
#include "global/src/main/gameclock.h"

// Red, green and blue by pad number from 0, so the label p1 takes row 0. BindChooseSideComponent
// adds the alpha of 255.
const u8 PAD_COLOURS[CHOOSE_SIDE_PADS][3] = {{253, 200, 0}, {0, 116, 197}, {119, 197, 60}, {202, 61, 21}};

namespace {

constexpr const char* kSidesLayer = "Layer";
constexpr const char* kPortraitBundle = "art/fe/LoadingScreensUI.res";
constexpr const char* kIconBundle = "art/fe/CaptainIconsUI.res";
constexpr int kSidesNameLength = 128;
// The captain icons by eTeamID, Hulgar's facing the pitch from the away side too.
constexpr const char* kCaptainIcons[TEAM_NUM] = {
    "fe/captain_icons/captain_icons_fennet", "fe/captain_icons/captain_icons_hg",
    "fe/captain_icons/captain_icons_belmo",  "fe/captain_icons/captain_icons_vantor",
    "fe/captain_icons/captain_icons_querra", "fe/captain_icons/captain_icons_skelvin",
    "fe/captain_icons/captain_icons_grumbo", "fe/captain_icons/captain_icons_pokko",
    "fe/captain_icons/captain_icons_super"};
constexpr const char* kHulgarAwayIcon = "fe/captain_icons/captain_icons_hg_r";
constexpr const char* kCaptainComponents[2] = {"LEFT_CAPT", "RIGHT_CAPT"};
// Indexed as 3 * side + k, where k follows the order of types in LoadCaptainPictures; reordering
// one list without the other would put a picture in the wrong instance. Side 1 with k 2 gives 5,
// CAPT_R_WHITE, which takes the flash picture.
constexpr const char* kCaptainImages[CHOOSE_SIDES_IMAGES] = {"CAPT_L", "CAPT_L_OUT", "CAPT_L_WHITE",
                                                             "CAPT_R", "CAPT_R_OUT", "CAPT_R_WHITE"};
constexpr const char* kNameComponents[2] = {"CAPTAIN_NAME_LEFT", "CAPTAIN_NAME_RIGHT"};
constexpr const char* kIconImages[2] = {"HOME_AWAY", "HOME_AWAY2"};

TLSlide* SidesActiveSlide(FEPresentation* presentation) {
  return presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
}

// T and kType go together: text instances are asked for with TLAT_TEXT, components with
// TLAT_COMPONENT, and a plain TLInstance with 0. The search covers kSidesLayer of the active
// slide, and without a slide the result is null.
template <typename T, u32 kType>
T* SidesOnLayer(FEPresentation* presentation, const char* name) {
  TLSlide* slide = SidesActiveSlide(presentation);
  return slide != nullptr ? FEFinder<T, kType>::Find(slide, kSidesLayer, name) : nullptr;
}

TLComponentInstance* SidesComponent(FEPresentation* presentation, const char* name) {
  return SidesOnLayer<TLComponentInstance, TLAT_COMPONENT>(presentation, name);
}

// A slide starting at 1 s and lasting 2 s runs until the time reaches 3 s. No presentation or no
// active slide counts as finished, so Update then goes on to the chooser instead of waiting.
bool SidesSlideRunning(const FEPresentation* presentation) {
  if (presentation == nullptr || presentation->m_pActiveSlide == nullptr) return false;
  const TLSlide* slide = presentation->m_pActiveSlide;
  return presentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration;
}

bool SidesPadConnected(int pad) { return g_pFEInput != nullptr && g_pFEInput->IsConnected(static_cast<eFEINPUT_PAD>(pad)); }

void ShowSidesInstance(TLInstance* instance, bool visible) {
  if (instance != nullptr) instance->m_bVisible = visible ? 1 : 0;
}

GameInfoManager* SidesInfo() { return GameInfoManager::s_pInstance; }

// In a cup or a super cup (not the tournament): the user's cup team.
eTeamID SidesUserCupTeam() {
  const GameInfoManager* info = SidesInfo();
  // TEAM_INVALID stands for no cup team, so callers check IsInCupMode themselves before comparing
  // the result with a side's team.
  if (info == nullptr || !info->IsInCupMode() || info->mCurrentCup == nullptr) return TEAM_INVALID;
  return info->mCurrentCup->mUserSelectedTeam;
}

}  // namespace

// ---- shared with the captain scene ---------------------------------------------------

void PlaySceneSound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

void BindChooseSideComponent(IChooseSide& chooser, FEPresentation* presentation) {
  // Emptied first, because a missing strip leaves the per-pad entries unwritten; the component
  // skips null entries, whereas old pointers would still be used.
  for (TLInstance*& entry : chooser.mInstanceTable) entry = nullptr;
  TLComponentInstance* strip = SidesComponent(presentation, "CHOOSE_SIDE");
  TLSlide* slide = strip != nullptr ? strip->GetActiveSlide() : nullptr;
  if (slide != nullptr) {
    char name[16];
    for (int n = 1; n <= CHOOSE_SIDE_PADS; ++n) {
      const int pad = n - 1;
      // Instance names count from 1 and pads from 0: controller1, arrows1 and p1 belong to pad 0.
      std::snprintf(name, sizeof(name), "controller%d", n);
      TLInstance* icon = FEFinder<TLInstance, 0>::Find(slide, "group", name);
      chooser.mInstanceTable[CHOOSE_SIDE_ICONS + pad] = icon;
      TLInstance* ready = icon != nullptr ? FEFinder<TLInstance, 0>::Find(icon, "ready") : nullptr;
      ShowSidesInstance(ready, false);
      chooser.mInstanceTable[CHOOSE_SIDE_READY + pad] = ready;
      std::snprintf(name, sizeof(name), "arrows%d", n);
      chooser.mInstanceTable[CHOOSE_SIDE_ARROWS + pad] = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "group", name);
      std::snprintf(name, sizeof(name), "p%d", n);
      TLTextInstance* label = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "group", name);
      if (label != nullptr) label->SetAssetColour(tzColour{{PAD_COLOURS[pad][0], PAD_COLOURS[pad][1], PAD_COLOURS[pad][2], 255}});
      chooser.mInstanceTable[CHOOSE_SIDE_LABELS + pad] = label;
    }
    TLInstance* home = FEFinder<TLInstance, 0>::Find(slide, "group", "homex");
    TLInstance* away = FEFinder<TLInstance, 0>::Find(slide, "group", "awayx");
    if (home != nullptr) {
      // homex and awayx serve only as position marks: their x is stored as the destination and
      // they are hidden.
      chooser.mControllerDestPos[IChooseSide::CPOS_HOME] = home->GetPosition().x;
      ShowSidesInstance(home, false);
    }
    if (away != nullptr) {
      chooser.mControllerDestPos[IChooseSide::CPOS_AWAY] = away->GetPosition().x;
      ShowSidesInstance(away, false);
    }
    // The neutral x is where pad 0's icon stands now, and it serves all four pads. It has to be
    // read before ResetAndPositionControllers below moves the icons.
    if (TLInstance* first = chooser.mInstanceTable[CHOOSE_SIDE_ICONS])
      chooser.mControllerDestPos[IChooseSide::CPOS_NEUTRAL] = first->GetPosition().x;
  }
  chooser.mInstanceTable[CHOOSE_SIDE_CONTINUE] = SidesOnLayer<TLInstance, 0>(presentation, "continue");
  chooser.ResetAndPositionControllers();
}

// The same rule as the continue prompt, worked out from the chooser's state: sides 0, 1, -1, -1
// with the first two pads ready pass, a pad on a side without being ready fails, and four neutral
// pads fail because nobody is ready.
bool ChooseSideReadyCondition(const IChooseSide& chooser) {
  bool anyReady = false;
  for (int pad = 0; pad < CHOOSE_SIDE_PADS; ++pad) {
    if (chooser.mPlayerReady[pad]) {
      anyReady = true;
    } else if (chooser.mPlayingSides[pad] != -1) {
      return false;
    }
  }
  return anyReady;
}

void WriteChosenSides(const IChooseSide& chooser) {
  GameInfoManager* info = SidesInfo();
  if (info == nullptr) return;
  for (int pad = 0; pad < CHOOSE_SIDE_PADS; ++pad)
    info->SetPlayingSide(static_cast<unsigned short>(pad), chooser.mPlayingSides[pad]);
}

// The caller owns the ticker and must delete it. It is null when the presentation has no
// TickerText, so callers test it before use.
FEScrollText* CreateSceneTicker(FEPresentation* presentation) {
  TLTextInstance* text = SidesOnLayer<TLTextInstance, TLAT_TEXT>(presentation, "TickerText");
  if (text == nullptr) return nullptr;
  return new FEScrollText(text, 0, glGetScreenWidth() + CHOOSE_SIDES_TICKER_EXTRA);
}

// ---- the scene -----------------------------------------------------------------------

SHChooseSides2::SHChooseSides2(eCSContext context) : mContext(context) {
#if TZ_RELEASE
  const bool cupCheat = false;
#else
  const bool cupCheat = Config::Global().Get<bool>("cupcheat", false);
#endif
  const SceneList cupNext = cupCheat ? SCENE_CUP_CHEATER : SCENE_SUPER_LOADING;
  switch (context) {
    case FRIENDLY:
      mNextScene = g_e3_Build ? SCENE_SUPER_LOADING : SCENE_STADIUM_SELECT;
      mBackScene = g_e3_Build ? SCENE_MAIN_MENU : SCENE_CHOOSE_CAPTAINS;
      break;
    case CUP:
      mNextScene = cupNext;
      mBackScene = SCENE_CUP_STANDINGS;
      break;
    case SUPERCUP:
      mNextScene = cupNext;
      mBackScene = SCENE_SUPER_CUP_STANDINGS;
      break;
    case TOURNAMENT:
      mNextScene = cupNext;
      mBackScene = SCENE_TOURNAMENT_STANDINGS;
      break;
    // No scenes are set, because the pause context reaches neither: forward returns early and back
    // goes through ExitPause.
    case PAUSE:
      break;
  }
  mChooseSide.mContext = context == PAUSE ? IChooseSide::CONTEXT_PAUSE : IChooseSide::CONTEXT_FE;
}

SHChooseSides2::~SHChooseSides2() {
  delete m_pTicker;
  for (AsyncImage*& image : mAsyncImage) {
    delete image;
    image = nullptr;
  }
  // Update keeps the world hidden for as long as the pause scene lives, so it is switched back on
  // here.
  if (mContext == PAUSE) g_bRenderWorld = true;
}

void SHChooseSides2::BindChooseSideInstances() { BindChooseSideComponent(mChooseSide, m_pFEPresentation); }

void SHChooseSides2::SceneCreated() {
  BindChooseSideInstances();
  FEPresentation* presentation = m_pFEPresentation;
  m_pTicker = CreateSceneTicker(presentation);
  if (m_pTicker != nullptr)
    m_pTicker->SetDisplayMessage(mContext == PAUSE ? LOC_CHOOSE_SIDES_PAUSE_TICKER : LOC_CHOOSE_SIDES_TICKER);
  // The pause context needs one icon per side, the others three pictures per side; both loaders
  // fill the same mAsyncImage array.
  if (mContext == PAUSE) {
    LoadCaptainIcons();
  } else {
    LoadCaptainPictures();
  }
  SetCaptainNames();
  // Pause shows only B, since UpdateForPause does not read A.
  if (TLComponentInstance* buttons = SidesComponent(presentation, "buttons"))
    buttons->SetActiveSlide(mContext == PAUSE ? "b" : "a and b");
  PointCupArrows();
#if TZ_RELEASE
  if (mContext != PAUSE) {
    TLComponentInstance* right = SidesComponent(presentation, kCaptainComponents[1]);
    const TLSlide* slide = right != nullptr ? right->GetActiveSlide() : nullptr;
    // Half the time at which the right captain's slide ends: a start of 0 s and a duration of 1 s
    // give 0.5 s. Without a slide the countdown is 0 and the sounds play on the first Update.
    mSlideInCountdown = slide != nullptr ? (slide->m_fStartTime + slide->m_fDuration) * 0.5f : 0.0f;
  }
#endif
}

void SHChooseSides2::LoadCaptainPictures() {
  GameInfoManager* info = SidesInfo();
  for (int side = 0; side < 2; ++side) {
    TLComponentInstance* holder = SidesComponent(m_pFEPresentation, kCaptainComponents[side]);
    TLSlide* slide = holder != nullptr ? holder->GetActiveSlide() : nullptr;
    const eTeamID team = info != nullptr ? info->GetTeam(short(side)) : TEAM_INVALID;
    const CaptainSidekickFilename::Type types[3] = {CaptainSidekickFilename::TYPE_CAPTAIN,
                                                    CaptainSidekickFilename::TYPE_CAPTAIN_OUTLINE,
                                                    CaptainSidekickFilename::TYPE_CAPTAIN_FLASH};
    for (int k = 0; k < 3; ++k) {
      const int index = 3 * side + k;
      TLImageInstance* image =
          slide != nullptr ? FEFinder<TLImageInstance, TLAT_IMAGE>::Find(slide, kCaptainImages[index]) : nullptr;
      delete mAsyncImage[index];
      mAsyncImage[index] = AsyncImageCreate(kPortraitBundle, image);
      char name[kSidesNameLength];
      // Emptied first so that a name Build leaves unwritten is seen as empty below and nothing is
      // queued.
      name[0] = 0;
      CaptainSidekickFilename::Build(types[k], name, kSidesNameLength, team, side);
      if (name[0] != 0) mAsyncImage[index]->QueueLoad(name, /*blocking=*/true);
    }
    TLComponentInstance* names = SidesComponent(m_pFEPresentation, kNameComponents[side]);
    TLSlide* nameSlide = names != nullptr ? names->GetActiveSlide() : nullptr;
    TLComponentInstance* logo =
        nameSlide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(nameSlide, "COMPONENT") : nullptr;
    // The range test guards the table, as team is TEAM_INVALID without game information.
    if (logo != nullptr && team >= 0 && team < FE_NUM_TEAM_NAMES) logo->SetActiveSlide(NameTeamTable[team].word);
  }
}

void SHChooseSides2::LoadCaptainIcons() {
  GameInfoManager* info = SidesInfo();
  for (int side = 0; side < 2; ++side) {
    TLImageInstance* image = SidesOnLayer<TLImageInstance, TLAT_IMAGE>(m_pFEPresentation, kIconImages[side]);
    // Only slots 0 and 3 are used here, the first of each side's three; Update skips the rest when
    // they are null.
    AsyncImage*& slot = mAsyncImage[3 * side];
    delete slot;
    slot = AsyncImageCreate(kIconBundle, image);
    const eTeamID team = info != nullptr ? info->GetTeam(short(side)) : TEAM_INVALID;
    // Must precede the table lookup below. The image object exists but has nothing to load.
    if (team < TEAM_FENNET || team >= TEAM_NUM) continue;
    const char* icon = team == TEAM_HULGAR && side == 1 ? kHulgarAwayIcon : kCaptainIcons[team];
    slot->QueueLoad(icon, /*blocking=*/true);
  }
}

void SHChooseSides2::SetCaptainNames() {
  GameInfoManager* info = SidesInfo();
  for (int side = 0; side < 2; ++side) {
    TLComponentInstance* names = SidesComponent(m_pFEPresentation, kNameComponents[side]);
    TLSlide* slide = names != nullptr ? names->GetActiveSlide() : nullptr;
    TLTextInstance* text = slide != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "CAPTAIN_NAME") : nullptr;
    const eTeamID team = info != nullptr ? info->GetTeam(short(side)) : TEAM_INVALID;
    OverlayShowStringId(text, GetLOCTeamName(team));
  }
}

void SHChooseSides2::PointCupArrows() {
  GameInfoManager* info = SidesInfo();
  if (info == nullptr || !info->IsInCupMode()) return;
  // The side strip: each pad's arrows, whose slide holds both directions.
  TLComponentInstance* chooser = SidesComponent(m_pFEPresentation, "choose_side");
  TLSlide* slide = chooser != nullptr ? chooser->GetActiveSlide() : nullptr;
  if (slide == nullptr) return;
  // Agrees with BlockedSide: with the user's team at home, side 1 is blocked and only arrow2
  // shows; with it away, side 0 is blocked and only arrow shows.
  const bool userHome = SidesUserCupTeam() == info->GetTeam(0);
  char name[16];
  for (int n = 1; n <= CHOOSE_SIDE_PADS; ++n) {
    std::snprintf(name, sizeof(name), "arrows%d", n);
    auto* arrows = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "Group", name);
    TLSlide* arrowSlide = arrows != nullptr ? arrows->GetActiveSlide() : nullptr;
    if (arrowSlide == nullptr) continue;
    ShowSidesInstance(FEFinder<TLInstance, 0>::Find(arrowSlide, "p1arrows1", "arrow"), !userHome);
    ShowSidesInstance(FEFinder<TLInstance, 0>::Find(arrowSlide, "p1arrows1", "arrow2"), userHome);
  }
}

int SHChooseSides2::BlockedSide() const {
  const GameInfoManager* info = SidesInfo();
  if (info == nullptr || !info->IsInCupMode()) return -1;
  // Blocks the opponent's side: if the user's cup team is team 0, a neutral pad may not step onto
  // side 1. Outside a cup nothing is blocked, so players can oppose each other.
  return SidesUserCupTeam() == info->GetTeam(0) ? 1 : 0;
}

void SHChooseSides2::Update(float dt) {
  BaseSceneHandler::Update(dt);
  // Tested on every frame, so the world goes off again if something else switched it on while this
  // scene is up.
  if (mContext == PAUSE && g_bRenderWorld) g_bRenderWorld = false;
  for (AsyncImage* image : mAsyncImage) {
    if (image == nullptr) continue;
    AsyncImageAdvance(image);
    // The texture memory may go only when the load is idle and the instance's resource already
    // carries this image's texture handle; until then the picture may still be waiting to be
    // bound.
    if (mContext == PAUSE && image->mLoadState == AsyncImage::LS_IDLE && image->mTextureMemory != nullptr &&
        image->mImageInstance != nullptr && image->mImageInstance->m_pTextureResource != nullptr &&
        image->mImageInstance->m_pTextureResource->m_glTextureHandle == image->mTextureHandle) {
      // Bound: the icon's memory is not needed again.
      tzFree(image->mTextureMemory);
      // Null makes the test above fail on later frames, so the memory is freed once.
      image->mTextureMemory = nullptr;
    }
  }
#if TZ_RELEASE
  // Stands before the intro test, as the countdown has to run during the intro. The flag makes the
  // two sounds play once.
  if (mContext != PAUSE && !mSlideInPlayed) {
    mSlideInCountdown -= dt;
    if (mSlideInCountdown <= 0.0f) {
      mSlideInPlayed = true;
      const GameInfoManager* info = SidesInfo();
      if (info != nullptr) {
        FECharacterSound::PlayCaptainSlideIn(info->GetTeam(0));
        FECharacterSound::PlayCaptainSlideIn(info->GetTeam(1));
      }
    }
  }
#endif
  if (SidesSlideRunning(m_pFEPresentation)) {
    // The intro: the icons keep up with the pads and nothing else happens.
    for (int pad = 0; pad < CHOOSE_SIDE_PADS; ++pad) {
      TLInstance** table = mChooseSide.mInstanceTable;
      if (SidesPadConnected(pad)) {
        ShowSidesInstance(table[CHOOSE_SIDE_ICONS + pad], true);
        mChooseSide.PositionController(pad, false, true);
        continue;
      }
      // Repeats PlaceController's rule for an unplugged pad, because the chooser's own Update does
      // not run during the intro. The side is cleared before PositionController reads it.
      mChooseSide.mPlayingSides[pad] = -1;
      ShowSidesInstance(table[CHOOSE_SIDE_ICONS + pad], false);
      ShowSidesInstance(table[CHOOSE_SIDE_LABELS + pad], true);
      ShowSidesInstance(table[CHOOSE_SIDE_ARROWS + pad], false);
      mChooseSide.PositionController(pad, false, false);
      mChooseSide.mPlayerReady[pad] = false;
      ShowSidesInstance(table[CHOOSE_SIDE_READY + pad], false);
    }
    // The flags above were written directly rather than through SetReady, so the prompt has to be
    // set here.
    ShowSidesInstance(mChooseSide.mInstanceTable[CHOOSE_SIDE_CONTINUE], ChooseSideReadyCondition(mChooseSide));
    return;
  }
  if (m_pTicker != nullptr) m_pTicker->Update(dt);
  UpdateChooseSideComponent(dt);
}

void SHChooseSides2::UpdateChooseSideComponent(float dt) {
  eFEINPUT_PAD pad = FE_ALL_PADS;
  const UpdateResult result = mChooseSide.Update(dt, &pad, BlockedSide());
  if (result == UPDATE_GO_FORWARD) {
    if (mContext == PAUSE) return;
    // The range test turns everything but the four pad ids into -1, so mPlayerReady is not read
    // out of bounds when no single pad answered.
    const int index = pad >= FE_PAD1_ID && pad <= FE_PAD4_ID ? int(pad) : -1;
    // Forward from a pad that is not ready is the chooser's answer when A is pressed with everyone
    // neutral, so a popup says that no side is chosen instead of going on.
    if (index < 0 || !mChooseSide.mPlayerReady[index]) {
      PlaySceneSound("sfx_accept");
      bool anyReady = false;
      for (bool ready : mChooseSide.mPlayerReady) anyReady = anyReady || ready;
      if (!anyReady && GameSceneManager::s_pInstance != nullptr) {
        BaseSceneHandler* popup = GameSceneManager::s_pInstance->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false);
        if (popup != nullptr) static_cast<FEPopupMenu*>(popup)->Create(POPUP_NO_SIDES_CHOSEN);
      }
      return;
    }
    // A ready pad can ask to go on while another still stands unready on a side, and a neutral pad
    // may have moved in this same frame, after the result was formed.
    if (!ChooseSideReadyCondition(mChooseSide)) return;
    PlaySceneSound("sfx_accept");
    WriteChosenSides(mChooseSide);
    GameSceneManager* manager = GameSceneManager::s_pInstance;
    BaseSceneHandler* next = manager != nullptr ? manager->Push(mNextScene, SCREEN_FORWARD, true) : nullptr;
    if (next != nullptr && mNextScene == SCENE_SUPER_LOADING)
      static_cast<SuperLoadingScene*>(next)->SetTransitionType(TT_IN);
    return;
  }
  if (result != UPDATE_GO_BACK) return;
  PlaySceneSound("sfx_back");
  if (mContext != PAUSE) {
    // Going back writes no sides, so the arrangement made here is not stored.
    if (GameSceneManager::s_pInstance != nullptr) GameSceneManager::s_pInstance->Push(mBackScene, SCREEN_BACK, true);
    return;
  }
  ExitPause();
}

void SHChooseSides2::ExitPause() {
  GameInfoManager* info = SidesInfo();
  OverlayManager* overlays = OverlayManager::s_pInstance;
  bool allNeutral = true;
  for (s32 side : mChooseSide.mPlayingSides) allNeutral = allNeutral && side == -1;
  // With every pad neutral nobody would control a team, so the popup appears and the scene stays,
  // unless no_humans allows it.
  if (allNeutral && !Config::Global().Get<bool>("no_humans", false)) {
    BaseSceneHandler* popup = overlays != nullptr ? overlays->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false) : nullptr;
    if (popup != nullptr) static_cast<FEPopupMenu*>(popup)->Create(POPUP_NO_SIDES_CHOSEN);
    return;
  }
  // The chooser wrote the sides before it read this frame's directions; writing again takes in a
  // move made along with B.
  WriteChosenSides(mChooseSide);
  // Comes after WriteChosenSides, so that the teams update with the new sides already stored.
  for (cTeam* team : g_pTeams)
    if (team != nullptr) team->UpdateControllers();
  if (info != nullptr) {
    info->ApplyDifficultySettings();
#if TZ_RELEASE
    // Both sides' shots also follow the user's skill level.
    cGame::SetDifficulty(info->mCurrentDifficulty[0], info->mCurrentDifficulty[1]);
#else
    for (int side = 0; side < 2; ++side)
      if (g_pTeams[side] != nullptr) g_pTeams[side]->SetDifficulty(info->mCurrentDifficulty[side]);
#endif
  }
  const bool lesson = info != nullptr && info->mIsInScorza101Mode;
  if (overlays != nullptr) overlays->Push(lesson ? IGSCENE_SCORZA_101_PAUSE : IGSCENE_PAUSE, SCREEN_BACK, true);
}
