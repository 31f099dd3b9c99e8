// The cup hub: construction, the frame, input and the end of a cup.
#include "global/src/fe/cup/cuphubscene.h"

#include <cstdio>

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/function.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/math/random.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/releasefe.h"
#include "global/src/fe/saveloadscene.h"
#include "global/src/fe/scenehandlers.h"
#include "global/src/fe/scrolltext.h"

// Shows how a cup or tournament stands between matches, as a league table or a knockout bracket,
// and leads on to the next match or out of the cup. The constructor picks the view in mHubState
// and the stats to start from, and SceneCreated builds it through CreateLeague or CreateKnockout.
// Update then runs the matching step method until that clears mDoAnimations, waits out
// mSlideSwitchDelay, starts further bracket rounds while mAllKnockoutAnimations is set, and only
// after that reads the buttons. The step methods rely on the components, ranks and stats the
// builders stored, so a builder must run before them.
const char* const HUB_ROWS[HUB_MAX_TEAMS] = {"row1", "row2", "row3", "row4", "row5", "row6", "row7", "row8"};
// The brackets use these names for their slots, two neighbouring slots to a pairing, and the
// Gorath slide uses them for the team texts beside its rows.
const char* const TEAM_NAMES[HUB_MAX_TEAMS] = {"Team1", "Team2", "Team3", "Team4",
                                               "Team5", "Team6", "Team7", "Team8"};
// Indexed by place, counted from 0. The loops here stop at HUB_MAX_TEAMS or at the number of
// playing teams.
const char* const HUBstandingsRowNames[10] = {"LINE_0", "LINE_1", "LINE_2", "LINE_3", "LINE_4",
                                              "LINE_5", "LINE_6", "LINE_7", "LINE_8", "LINE_9"};
// Indexed by progress slot. UpdateProgressIndicator decides which slots a cup uses, so a short cup
// leaves gaps between its visible images.
const char* const PROGRESS_IMAGE_NAMES[HUB_PROGRESS_SLOTS] = {
    "PROGRESS_WHITE",    "PROGRESS_WHITE2",  "PROGRESS_WHITE3",  "PROGRESS_WHITE4",
    "PROGRESS_WHITE5",   "PROGRESS_WHITE6",  "PROGRESS_WHITE7",  "PROGRESS_WHITE8",
    "PROGRESS_WHITE9",   "PROGRESS_WHITE10", "PROGRESS_WHITE11", "PROGRESS_WHITE12",
    "PROGRESS_WHITE13",  "PROGRESS_WHITE14", "PROGRESS_WHITE15", "PROGRESS_WHITE16"};
// Indexed by the numeric value of the current game mode, so the order here has to follow
// eGameModes. HubStandingsTitle checks the range before it reads an entry.
const u32 ModeToStandingsStringName[10] = {
    tzStringLowerHash("FRIENDLY"),
    tzStringLowerHash("STANDINGS_MUSHROOM_CUP"),
    tzStringLowerHash("STANDINGS_FLOWER_CUP"),
    tzStringLowerHash("STANDINGS_STAR_CUP"),
    tzStringLowerHash("STANDINGS_GORATH_CUP"),
    tzStringLowerHash("STANDINGS_SUPER_MUSHROOM_CUP"),
    tzStringLowerHash("STANDINGS_SUPER_FLOWER_CUP"),
    tzStringLowerHash("STANDINGS_SUPER_STAR_CUP"),
    tzStringLowerHash("STANDINGS_SUPER_GORATH_CUP"),
    tzStringLowerHash("STANDINGS_TOURNAMENT"),
};

namespace {

constexpr int kHubButtonA = 0x100;
constexpr int kHubButtonB = 0x200;
#if TZ_RELEASE
constexpr const char* kCaptainBundle = "art/fe/CupLoadingScreensUI.res";
constexpr int kCaptainNameLength = 128;
#endif

GameInfoManager* HubInfo() { return GameInfoManager::s_pInstance; }

bool HubGorathCup(eGameModes mode) { return mode == GM_GORATH_CUP || mode == GM_SUPER_GORATH_CUP; }

// Both conditions are needed: a tournament can also be played as a league, and that one takes the
// league view.
bool HubKnockoutTournament(const GameInfoManager& info) {
  return info.IsInTournamentMode() && info.mCustomTournamentInfo.m_tournMode == TM_KNOCKOUT;
}

void HubShowInstance(TLInstance* instance, bool visible) {
  if (instance != nullptr) instance->m_bVisible = visible ? 1 : 0;
}

// A missing component or slide counts as ended, so an animation waiting on it is not held up for
// good.
bool ComponentSlideEnded(const TLComponentInstance* component) {
  const TLSlide* slide = component != nullptr ? component->GetActiveSlide() : nullptr;
  return slide == nullptr || component->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration;
}

// The zero-length Update follows the switch at once, without moving the component's time on. A
// null component is ignored, so lookup results can be passed straight in.
void HubSetComponentSlide(TLComponentInstance* component, const char* slide) {
  if (component == nullptr) return;
  component->SetActiveSlide(slide);
  component->Update(0.0f);
}

// Searches only the slide that is active now. A text that exists on several slides of a component
// has to be set once per slide, as CreateKnockout does.
TLTextInstance* HubSlideText(TLComponentInstance* component, const char* name) {
  TLSlide* slide = component != nullptr ? component->GetActiveSlide() : nullptr;
  return slide != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, name) : nullptr;
}

}  // namespace

// ---- construction -------------------------------------------------------------------------

CupHubScene::CupHubScene(bool animate, bool allKnockoutRounds)
    : mDoAnimations(animate), mAllKnockoutAnimations(allKnockoutRounds) {
  m_bVisible = true;
  GameInfoManager* infoPtr = HubInfo();
  // Without the manager the hub keeps its member defaults, and Update gives up early for the same
  // reason.
  if (infoPtr == nullptr) return;
  GameInfoManager& info = *infoPtr;
  mHasHumanTeamPlayed = info.HasHumanGameBeenPlayed();
  // Read before DetermineNextMatchups below. The round and game numbers only tell whether anything
  // has been played yet, which decides whether earlier stats can be shown.
  const short round = info.GetCurrentRoundNumber();
  const int game = info.mCurrentCup != nullptr ? info.mCurrentCup->mGameNumber : 0;
  const int teams = info.GetNumPlayingTeams();
  for (int i = 0; i < teams && i < HUB_MAX_TEAMS; ++i) {
    // An animated hub starts from the stats before the last games, and CreateLeague later replaces
    // them with the current ones. At round 0, game 0 there is nothing earlier to start from, so
    // the current stats are taken.
    if (mDoAnimations && (round != 0 || game != 0))
      mAllTeamStats[i] = info.mPreviousTeamStats[i];
    else
      mAllTeamStats[i] = info.GetTeamStatsByIndex(static_cast<unsigned short>(i));
  }
  // This has to come after the copy above: it renews the stored previous stats, and the animation
  // would otherwise lose its starting values.
  info.SetPreviousTeamStats();
  info.DetermineNextMatchups(info.IsInTournamentMode() ? 1 : 3);

  // Asked for again because the matchups have just been determined. The view is chosen from this
  // value and not from the one read above.
  const short r = info.GetCurrentRoundNumber();
  const eUserGameResult last = info.GetResultsOfLastUserGame();
  const eGameModes mode = info.mCurrentMode;
  if (HubKnockoutTournament(info)) {
    // A bracket only moves when a whole round has ended. This must be read here, as
    // UpdateProgressIndicator clears mDidRoundJustEnd once the scene is built.
    if (!info.mDidRoundJustEnd) mDoAnimations = false;
    // An animated hub opens on the bracket of the round just played, a still one on the round to
    // come. With the final next, that is the four-team bracket when animating and the two-team
    // bracket otherwise.
    if (r == GAMEINFO_ROUND_FINAL)
      mHubState = mDoAnimations ? HUB_KNOCKOUT4 : HUB_KNOCKOUT2;
    else if (r == GAMEINFO_ROUND_SEMI_FINAL)
      mHubState = mDoAnimations ? HUB_KNOCKOUT8 : HUB_KNOCKOUT4;
    else if (r == GAMEINFO_ROUND_QUARTER_FINAL)
      mHubState = HUB_KNOCKOUT8;
    else if (r == GAMEINFO_ROUND_FINISHED && mDoAnimations)
      mHubState = last == RESULT_USER_ELIMINATED_QUARTER ? HUB_KNOCKOUT8
                  : last == RESULT_USER_ELIMINATED_SEMI  ? HUB_KNOCKOUT4
                                                         : HUB_KNOCKOUT2;
    else
      mHubState = HUB_KNOCKOUT2;
  } else if (HubGorathCup(mode)) {
    // The transition starts as a league table and turns into the Gorath slide. It is used when the
    // league part has just ended, or when the user failed to qualify and the cup is over.
    if ((r == GAMEINFO_ROUND_SEMI_FINAL && mDoAnimations) ||
        (r == GAMEINFO_ROUND_FINISHED && last == RESULT_USER_DOES_NOT_PLAYOFF_QUALIFY))
      mHubState = HUB_GORATH_TRANSITION;
    else if (r == GAMEINFO_ROUND_SEMI_FINAL)
      mHubState = HUB_KNOCKOUT4;
    else if (r == GAMEINFO_ROUND_FINAL)
      mHubState = mDoAnimations ? HUB_KNOCKOUT4 : HUB_KNOCKOUT2;
    else if (r == GAMEINFO_ROUND_FINISHED)
      mHubState = last == RESULT_USER_ELIMINATED_SEMI ? HUB_KNOCKOUT4 : HUB_KNOCKOUT2;
    else if (r == GAMEINFO_ROUND_SUPER_TEAM)
      mHubState = HUB_KNOCKOUT2;
    else
      mHubState = HUB_LEAGUE;
  } else {
    mHubState = HUB_LEAGUE;
  }

  // This is the replay without an opening animation: Update finds mDoAnimations off and starts the
  // rounds itself, from the one set here.
  if (mAllKnockoutAnimations && !mDoAnimations) {
    if (HubGorathCup(mode)) {
      mCurrentKnockoutAnimationRound = GAMEINFO_ROUND_SEMI_FINAL;
      mHubState = HUB_KNOCKOUT4;
    } else if (HubKnockoutTournament(info)) {
      // Two rounds mean four teams, so the replay starts at the semi-final. Longer brackets start
      // at the quarter-final.
      mCurrentKnockoutAnimationRound = info.GetNumRounds() == 2 ? GAMEINFO_ROUND_SEMI_FINAL : GAMEINFO_ROUND_QUARTER_FINAL;
    }
  } else if (mDoAnimations) {
    // The cup was played on without the user. The opening view animates the round the user went
    // out in, so the chain continues with the round after it: the final after a lost semi-final.
    if (last == RESULT_USER_ELIMINATED_SEMI) {
      mAllKnockoutAnimations = true;
      mCurrentKnockoutAnimationRound = GAMEINFO_ROUND_FINAL;
    } else if (last == RESULT_USER_ELIMINATED_QUARTER || last == RESULT_USER_DOES_NOT_PLAYOFF_QUALIFY) {
      // A lost quarter-final and a missed qualification both continue with the semi-final, since
      // the opening view already covers the quarter-final or the league table.
      mAllKnockoutAnimations = true;
      mCurrentKnockoutAnimationRound = GAMEINFO_ROUND_SEMI_FINAL;
    }
  }
}

CupHubScene::~CupHubScene() {
  // The ticker belongs to this scene and is deleted here, although mTickerManager holds the
  // pointer.
  if (mTickerManager.mTicker != nullptr) {
    delete mTickerManager.mTicker;
    mTickerManager.mTicker = nullptr;
  }
#if TZ_RELEASE
  // Leaving in the middle of a movement would otherwise let the looping sound run on after the
  // scene.
  StopMovementSound();
  delete mCaptainImage;
#endif
}

// ---- helpers --------------------------------------------------------------------------------

TLSlide* CupHubScene::ActiveSlide() const {
  return m_pFEPresentation != nullptr ? m_pFEPresentation->m_pActiveSlide : nullptr;
}

// Looks on the active slide only, so a pointer found before a slide change belongs to the old
// slide. The builders look their components up again for that reason.
TLComponentInstance* CupHubScene::LayerComponent(const char* name) const {
  TLSlide* slide = ActiveSlide();
  return slide != nullptr ? FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, CUP_HUB_LAYER_NAME, name)
                          : nullptr;
}

// The ticker text is part of the slide, so each builder calls this after its slide change. When
// the text is not found, the manager is given null.
void CupHubScene::AttachTicker() {
  TLComponentInstance* ticker = LayerComponent("TICKER2");
  TLSlide* slide = ticker != nullptr ? ticker->GetActiveSlide() : nullptr;
  TLTextInstance* text = slide != nullptr ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "Group", "TickerText") : nullptr;
  mTickerManager.SetTickerTextInstance(text);
}

bool CupHubScene::IsUserTeam(eTeamID team) const {
  const GameInfoManager* info = HubInfo();
  // The range check keeps the shift below within the 16 team bits and rejects TEAM_INVALID.
  if (info == nullptr || info->mCurrentCup == nullptr || team < 0 || team >= 16) return false;
  if ((info->mCurrentCup->mHumanTeams & (1u << unsigned(team))) == 0) return false;
  // A team is highlighted only when there is exactly one human team. With two or more, none of
  // them counts as the user's.
  return info->GetNumHumanTeams() == 1 && info->GetUserSelectedCupTeam() == team;
}

void CupHubScene::StopMovementSound() {
#if TZ_RELEASE
  // The flag makes repeated calls harmless: Update calls this on each idle frame, and without the
  // flag it would also stop a fly-in sound started elsewhere.
  if (!mMovementSoundOn) return;
  mMovementSoundOn = false;
  // The league's and the brackets' movement loops both play the letters'
  // fly-in.
  Audio::gWorldSFX.Stop(Audio::WORLDSFX_FE_LETTER_FLY_IN, cGameSFX::SFX_STOP_FIRST);
#endif
}

#if TZ_RELEASE
void CupHubScene::PlayPopSound() {
  // Plays once per scene at most. UpdateKnockout8 calls this and then CreateKnockout, which calls
  // it again, and the cleared flag silences the second call. While rounds are still chained it
  // stays quiet and keeps the flag.
  if (!mPlayPopSound || mAllKnockoutAnimations) return;
  mPlayPopSound = false;
  PlaySceneSound("sfx_standings_round_pop");
}

// The star is a separate component on each slide. Its time is taken from the old slide and fed to
// the new one, so the rotation goes on across the change instead of starting over.
void CupHubScene::KeepStarRotation(const char* slide) {
  TLComponentInstance* star = LayerComponent("star rotation");
  const f32 time = star != nullptr ? star->m_fCurrentTime : 0.0f;
  if (m_pFEPresentation != nullptr) m_pFEPresentation->SetActiveSlide(slide);
  star = LayerComponent("star rotation");
  if (star == nullptr) return;
  star->SetActiveSlide("Slide1");
  star->Update(time);
}

void CupHubScene::LoadCaptainImage() {
  GameInfoManager* info = HubInfo();
  TLSlide* slide = ActiveSlide();
  TLImageInstance* image =
      slide != nullptr ? FEFinder<TLImageInstance, TLAT_IMAGE>::Find(slide, CUP_HUB_LAYER_NAME, "SKELVIN_L") : nullptr;
  // The scene owns the image. The old one goes first, so a second call does not leak it.
  delete mCaptainImage;
  mCaptainImage = AsyncImageCreate(kCaptainBundle, image);
  if (info == nullptr) return;
  eTeamID team = TEAM_INVALID;
  // A single human team, or any cup, shows the user's own captain. A tournament with several shows
  // the winner once it is finished, and until then a random playing team.
  if (info->IsInCupMode() || info->GetNumHumanTeams() == 1) {
    team = info->GetUserSelectedCupTeam();
  } else if (info->GetCurrentRoundNumber() == GAMEINFO_ROUND_FINISHED) {
    team = info->FindWinningTeam();
  } else {
    const int teams = info->GetNumPlayingTeams();
    // The guard leaves the team invalid when no team is playing, so tzRandom is not asked for a
    // number out of none.
    if (teams > 0)
      team = info->GetTeamStatsByIndex(static_cast<unsigned short>(tzRandom(u32(teams), &tzDefaultSeed))).mTeamIndex;
  }
  const char* word = GetTeamName(team);
  // Without a team name there is no picture to ask for, so nothing is queued and the image
  // instance is left as it was.
  if (word == nullptr || word[0] == 0) return;
  char name[kCaptainNameLength];
  // The picture name is built from the team name: a team called x gives fe/cup_loadingscreens/x_l.
  // A name too long for the buffer is cut by snprintf.
  std::snprintf(name, sizeof(name), "fe/cup_loadingscreens/%s_l", word);
  mCaptainImage->QueueLoad(name, /*blocking=*/true);
  HubShowInstance(image, true);
}
#endif

// ---- the scene ----------------------------------------------------------------------------------

void CupHubScene::SceneCreated() {
#if TZ_RELEASE
  // Comes before the view is built, so the picture is looked up on the slide the presentation
  // opens with, not on the one the builder switches to.
  LoadCaptainImage();
  mButtons.mButtonInstance = LayerComponent("buttons");
#endif
  // The transition also begins as a league table. UpdateLeague swaps in the Gorath slide when the
  // rows have settled.
  if (mHubState == HUB_LEAGUE || mHubState == HUB_GORATH_TRANSITION)
    CreateLeague();
  else if (mHubState != HUB_INVALID)
    CreateKnockout();
}

void CupHubScene::HandleButtonComponent() {
  const GameInfoManager* info = HubInfo();
  const bool over = info != nullptr && info->GetCurrentRoundNumber() == GAMEINFO_ROUND_FINISHED;
#if TZ_RELEASE
  // The buttons are looked up again because each builder has just changed the slide. Only A is
  // offered once the cup is finished, which matches Update ignoring B then.
  mButtons.mButtonInstance = LayerComponent("buttons");
  mButtons.SetState(over ? ButtonComponent::BS_A_ONLY : ButtonComponent::BS_A_AND_B);
#else
  if (TLComponentInstance* buttons = LayerComponent("buttons")) buttons->SetActiveSlide(over ? "A" : "a and b");
#endif
}

void CupHubScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
#if TZ_RELEASE
  if (mCaptainImage != nullptr) {
    // Taken before the image advances, so that the test below sees the one frame in which the load
    // ends. Testing for idle alone would also match an image that was idle before.
    const bool pending = mCaptainImage->mLoadState != AsyncImage::LS_IDLE;
    AsyncImageAdvance(mCaptainImage);
    if (pending && mCaptainImage->mLoadState == AsyncImage::LS_IDLE && mDoAutoSave && SaveLoadScene::IsIOEnabled()) {
      // Cleared before the save scene is pushed, so the automatic save is asked for only once.
      mDoAutoSave = false;
      GameSceneManager* scenes = GameSceneManager::s_pInstance;
      BaseSceneHandler* save = scenes != nullptr ? scenes->Push(SCENE_SAVE, SCREEN_NOTHING, false) : nullptr;
      if (save != nullptr) static_cast<SaveLoadScene*>(save)->mIsAutoSaving = true;
      return;
    }
  }
#endif
  GameInfoManager* info = HubInfo();
  if (info == nullptr || m_pFEPresentation == nullptr || mHubState == HUB_INVALID) return;

  // Before any human game the bracket's marks come after a wait.
  if (!mHasHumanTeamPlayed && mHubState != HUB_LEAGUE) {
    // This wait runs on the one second CreateKnockout set, and the rest of the frame, input
    // included, is held back.
    if (mSlideSwitchDelay > 0.0f) {
      mSlideSwitchDelay -= dt;
      return;
    }
    // Must be set before the rebuild: CreateKnockout crosses out losers only with this flag set,
    // and without it would start the one-second wait again.
    mHasHumanTeamPlayed = true;
    CreateKnockout();
  }

  if (mDoAnimations) {
    // The step method reports whether its animation is over. When it is, the same frame goes on
    // below, and until then nothing else in the hub runs.
    bool finished = true;
    switch (mHubState) {
      case HUB_LEAGUE:
      case HUB_GORATH_TRANSITION: finished = UpdateLeague(dt); break;
      case HUB_KNOCKOUT2: finished = UpdateKnockout2(dt); break;
      case HUB_KNOCKOUT4: finished = UpdateKnockout4(dt); break;
      case HUB_KNOCKOUT8: finished = UpdateKnockout8(dt); break;
      case HUB_INVALID: break;
    }
    if (!finished) return;
  }

  if (mHubState == HUB_GORATH_TRANSITION) {
    const TLSlide* slide = ActiveSlide();
    // The Gorath slide is set to stop at its end, so its time reaches this mark and stays there.
    if (slide != nullptr && m_pFEPresentation->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration) {
      UpdateProgressIndicator();
      // The state changes without CreateKnockout: the finished Gorath slide stays up and only gets
      // the semi-final message.
      mHubState = HUB_KNOCKOUT4;
      TLComponentInstance* message = LayerComponent("message");
      HubSetComponentSlide(message, "Slide1");
      HubShowInstance(message, true);
      OverlayShowStringId(HubSlideText(message, "Text"), tzStringLowerHash("STANDINGS_SEMI"));
      // Keeps the message up for a second before the hub takes input or starts the next chained
      // round.
      mSlideSwitchDelay = 1.0f;
#if TZ_RELEASE
      Audio::gWorldSFX.Stop(Audio::WORLDSFX_FE_LETTER_ROTATE_LOOP, cGameSFX::SFX_STOP_FIRST);
      PlaySceneSound("sfx_standings_round_pop");
#endif
    }
    return;
  }

  // One delay is shared by the messages and the bracket animations. While it runs, neither the
  // next chained round nor a button press gets through.
  if (mSlideSwitchDelay > 0.0f) {
    mSlideSwitchDelay -= dt;
    return;
  }

  // Each pass starts one bracket round, and the next pass comes when that round has cleared
  // mDoAnimations. A chain from the quarter-final therefore shows eight, four and then two teams.
  if (mAllKnockoutAnimations) {
    switch (mCurrentKnockoutAnimationRound) {
      case GAMEINFO_ROUND_QUARTER_FINAL:
        mDoAnimations = true;
        // The next round is stored before this one is built, so the chain moves on when the
        // animation ends.
        mCurrentKnockoutAnimationRound = GAMEINFO_ROUND_SEMI_FINAL;
        mHubState = HUB_KNOCKOUT8;
        CreateKnockout();
        break;
      case GAMEINFO_ROUND_SEMI_FINAL:
        mDoAnimations = true;
        mCurrentKnockoutAnimationRound = GAMEINFO_ROUND_FINAL;
        mHubState = HUB_KNOCKOUT4;
        CreateKnockout();
        break;
      case GAMEINFO_ROUND_FINAL: {
        mDoAnimations = true;
        mHubState = HUB_KNOCKOUT2;
        const BasicGameInfo* final = info->GetMatchupInfo(GAMEINFO_ROUND_FINAL, 0);
        const bool cup = info->IsInRegularCupMode() || info->IsInSuperCupMode();
        // When the super team stands first in the final and is not the user's own, the final is
        // shown in two passes. The first shows the separately stored Gorath final round, and
        // leaves the chain at the final so that this case is reached again.
        if (!mSuperTeamAnimation && final != nullptr && final->mTeamIndex[0] == TEAM_DERIVEV &&
            info->GetUserSelectedCupTeam() != TEAM_DERIVEV && cup) {
          mSuperTeamAnimation = true;
        } else {
          // This is the last pass. The chain ends here, and with both flags down UpdateKnockout2
          // plays its full ending.
          mCurrentKnockoutAnimationRound = GAMEINFO_ROUND_FINISHED;
          mAllKnockoutAnimations = false;
          mSuperTeamAnimation = false;
        }
        CreateKnockout();
        break;
      }
      default: break;
    }
    // Buttons stay dead for as long as the chain runs.
    return;
  }

  mTickerManager.Update(dt);
#if TZ_RELEASE
  GameSceneManager* top = GameSceneManager::s_pInstance;
  // With a popup or the save scene on top, the buttons are left alone.
  if (top != nullptr && top->GetTopHandler() == this) mButtons.CentreButtons();
  StopMovementSound();
#endif

  if (g_pFEInput == nullptr) return;
  const short round = info->GetCurrentRoundNumber();
  eFEINPUT_PAD pad = FE_ALL_PADS;
  // The press also tells which pad it came from, and that pad is given the user's side below.
  if (g_pFEInput->JustPressed(FE_ALL_PADS, kHubButtonA, false, &pad)) {
    if (round == GAMEINFO_ROUND_FINISHED) {
      EndCup();
      return;
    }
    // All four pads are taken off their sides first, so a choice from an earlier match does not
    // carry over.
    for (unsigned short p = 0; p < 4; ++p) info->SetPlayingSide(p, -1);
    const eTeamID user = info->GetUserSelectedCupTeam();
    // The pad that pressed A gets the side of the user's team: 0 when that team is the matchup's
    // team 0, otherwise 1. Without a selected team the pads stay unassigned.
    if (user != TEAM_INVALID && pad >= FE_PAD1_ID && pad <= FE_PAD4_ID)
      info->SetPlayingSide(static_cast<unsigned short>(pad), info->GetTeam(0) == user ? 0 : 1);
    GameSceneManager* scenes = GameSceneManager::s_pInstance;
    if (scenes == nullptr) return;
    SceneList next = SCENE_INVALID;
    // The same hub serves cups, super cups and tournaments, still or animated. The kind it was
    // opened as decides which choose-sides scene follows, and an unknown kind pushes nothing.
    switch (scenes->GetSceneType(this)) {
      case SCENE_CUP_STANDINGS:
      case SCENE_CUP_STANDINGS_ANIM: next = SCENE_CHOOSE_SIDES_CUP; break;
      case SCENE_SUPER_CUP_STANDINGS:
      case SCENE_SUPER_CUP_STANDINGS_ANIM: next = SCENE_CHOOSE_SIDES_SUPER_CUP; break;
      case SCENE_TOURNAMENT_STANDINGS:
      case SCENE_TOURNAMENT_STANDINGS_ANIM: next = SCENE_CHOOSE_SIDES_TOURNAMENT; break;
      default: break;
    }
    if (next != SCENE_INVALID) scenes->Push(next, SCREEN_FORWARD, true);
    return;
  }
  if (round != GAMEINFO_ROUND_FINISHED && g_pFEInput->JustPressed(FE_ALL_PADS, kHubButtonB, false)) {
    PlaySceneSound("sfx_back");
    GameSceneManager* scenes = GameSceneManager::s_pInstance;
    // B only asks. The cup is left through ReturnToMainMenu when the popup calls its second
    // callback.
    BaseSceneHandler* popup = scenes != nullptr ? scenes->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false) : nullptr;
    if (popup != nullptr)
      static_cast<FEPopupMenu*>(popup)->Create(POPUP_END_CUP, FEPopupMenu::Callback(&FEPopupMenu::Nothing),
                                               FEPopupMenu::Callback(Bind<void>(MemFun(&CupHubScene::ReturnToMainMenu), this)));
  }
}

// Serves as the popups' callback. After the stack is emptied it uses only the local manager
// pointer and no member of the hub.
void CupHubScene::ReturnToMainMenu() {
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (scenes == nullptr) return;
  scenes->PopEntireStack();
  scenes->Push(SCENE_MAIN_MENU, SCREEN_FORWARD, false);
}

void CupHubScene::EndCup() {
  GameInfoManager* info = HubInfo();
  GameSceneManager* scenes = GameSceneManager::s_pInstance;
  if (info == nullptr || scenes == nullptr) return;
  // The branches go from the most special ending to the plain one: a trophy to show in a regular
  // or super cup, then tournaments, then the brag scene for the remaining cups.
  if (info->mDisplayTrophy[0] && (info->IsInRegularCupMode() || info->IsInSuperCupMode())) {
    scenes->PopEntireStack();
    // The mode's trophy, newly won, with the A button only.
    auto* trophy = static_cast<CupTrophyScene*>(scenes->Push(SCENE_CUP_TROPHY, SCREEN_FORWARD, false));
    if (trophy != nullptr) {
#if TZ_RELEASE
      trophy->CreateTrophyScene(info->GetTrophyTypeByCurrentMode(), ButtonComponent::BS_A_ONLY, true);
#else
      trophy->mTrophy = info->GetTrophyTypeByCurrentMode();
      trophy->mIsNew = true;
      trophy->mCreated = true;
      trophy->mButtonState = ButtonComponent::BS_A_ONLY;
#endif
    }
    return;
  }
  if (info->IsInTournamentMode()) {
    // Several human teams go to the tournament's brag scene. Otherwise a popup comes up over the
    // hub, and the stack is emptied only when its callback runs.
    if (info->GetNumHumanTeams() >= 2) {
      scenes->PopEntireStack();
      scenes->Push(SCENE_TOURNEY_BRAG, SCREEN_FORWARD, false);
      return;
    }
    BaseSceneHandler* popup = scenes->Push(SCENE_POPUP_MENU, SCREEN_NOTHING, false);
    if (popup != nullptr)
      static_cast<FEPopupMenu*>(popup)->Create(POPUP_TOURNEY_OVER, FEPopupMenu::Callback(&FEPopupMenu::Nothing),
                                               FEPopupMenu::Callback(Bind<void>(MemFun(&CupHubScene::ReturnToMainMenu), this)));
    return;
  }
  scenes->PopEntireStack();
  scenes->Push(SCENE_CUP_BRAG, SCREEN_FORWARD, false);
}

// ---- the league view ------------------------------------------------------------------------------

namespace {

TLInstance* HubFindOn(TLSlide* slide, const char* layer, const char* name) {
  return slide != nullptr ? FEFinder<TLInstance, 0>::Find(slide, layer, name) : nullptr;
}

// Down means a smaller y, and negative units move up. Each call starts from the current position,
// so repeated calls add up.
void HubMoveDown(TLInstance* instance, f32 units) {
  if (instance == nullptr) return;
  const feVector3 p = instance->GetPosition();
  instance->SetAssetPosition(p.x, p.y - units, p.z);
}

void HubColourText(TLTextInstance* text, const tzColour& colour) {
  if (text != nullptr) text->SetAssetColour(colour);
}

void HubSortStats(const TeamStats* stats, int count, int* order) {
  // The order starts as 0, 1, 2 and so on, so it is a valid set of indices even when there is no
  // tracker to sort it.
  for (int k = 0; k < count; ++k) order[k] = k;
  if (StatsTracker::s_pInstance != nullptr && count > 0)
    StatsTracker::s_pInstance->GetSortedTeamStats(stats, count, order, count);
}

// Clamped to 0..HUB_MAX_TEAMS, because the callers use the result as the bound for arrays of that
// size.
int HubPlayingTeams() {
  GameInfoManager* info = HubInfo();
  const int n = info != nullptr ? info->GetNumPlayingTeams() : 0;
  return n < 0 ? 0 : n > HUB_MAX_TEAMS ? HUB_MAX_TEAMS : n;
}

u16 HubStatOf(const TeamStats& stats, int column) {
  // The column order has to match kHubStatTexts: column 1 is the overtime losses, which appear in
  // the text named "draws".
  switch (column) {
    case 0: return stats.mNumWins;
    case 1: return stats.mNumOTLosses;
    case 2: return stats.mNumLosses;
    default: return stats.mNumPoints;
  }
}

constexpr const char* kHubStatTexts[4] = {"wins", "draws", "losses", "points"};

u32 HubStandingsTitle() {
  const GameInfoManager* info = HubInfo();
  const int mode = info != nullptr ? int(info->mCurrentMode) : -1;
  // A mode outside the ten table entries, or no manager at all, gives a placeholder title instead
  // of a read past the table.
  return mode >= 0 && mode < 10 ? ModeToStandingsStringName[mode] : tzStringLowerHash("NOT_YET_DEFINED");
}

}  // namespace

void CupHubScene::SetCell(TLTextInstance* text, int column, int row, s32 value, const tzColour& colour) {
  // Column 0 holds the team names, so stat c goes to column c + 1. The indices are not checked
  // here.
  u16* cell = mColumnsByRowsBuffers[column][row];
  OverlayCopyText(cell, HUB_CELL_LENGTH, OverlayNumber(value));
  OverlayShowText(text, cell);
  HubColourText(text, colour);
}

// Builds the table in its starting state: rows stand in the order of the stats the constructor
// chose. For an animation it then loads the current stats and notes the new places, and
// UpdateLeague works from one to the other.
void CupHubScene::CreateLeague() {
  const int n = HubPlayingTeams();
  m_pFEPresentation->SetActiveSlide(HUB_LEAGUE_SLIDE_NAME);
  UpdateProgressIndicator();
  TLSlide* slide = ActiveSlide();
  // A shorter table is pushed down by one HUB_ROW_SHIFT for each missing team, so two missing
  // teams move the title, ranks and rows by two shifts.
  const f32 shift = f32(HUB_MAX_TEAMS - n) * HUB_ROW_SHIFT;
  TLTextInstance* title = static_cast<TLTextInstance*>(HubFindOn(slide, CUP_HUB_LAYER_NAME, "STANDINGS SCREEN"));
  if (title != nullptr && title->type == TLAT_TEXT) OverlayShowStringId(title, HubStandingsTitle());
  TLComponentInstance* ranks = LayerComponent("ranks");
  HubMoveDown(title, shift);
  HubMoveDown(ranks, shift);
  HubMoveDown(LayerComponent("titles"), shift);
  HubSortStats(mAllTeamStats, n, mStandingsIndices);
  for (int k = 0; k < HUB_MAX_TEAMS; ++k) {
    const eTeamID team = k < n ? mAllTeamStats[mStandingsIndices[k]].mTeamIndex : TEAM_INVALID;
    const tzColour& colour = IsUserTeam(team) ? HUB_COLOUR_HIGHLIGHT : mTextColour;
    TLTextInstance* place = HubSlideText(ranks, HUBstandingsRowNames[k]);
    if (k >= n) {
      HubShowInstance(place, false);
    } else {
      // While rows are still to move, the place numbers stay plain, because the user's team may
      // end on another one. ColourUserRow highlights the right number afterwards.
      HubColourText(place, mDoAnimations ? mTextColour : colour);
      // Ranks are stored by team id and not by row, since the same team has to be found again in
      // the new order. The check keeps the id within the nine entries.
      if (mDoAnimations && team >= 0 && team < 9) mOldRanks[team] = k;
    }
    // A row is looked up and shifted only while its pointer is empty, so building the table again
    // would not shift it twice.
    if (mAnimComponents[k] == nullptr && k < n) {
      mAnimComponents[k] = LayerComponent(HUB_ROWS[k]);
      HubMoveDown(mAnimComponents[k], shift);
    }
    if (k >= n) {
      HubShowInstance(LayerComponent(HUB_ROWS[k]), false);
      // The pointer is cleared as well, so the movement loop has no component for this row.
      mAnimComponents[k] = nullptr;
      continue;
    }
    TLComponentInstance* row = mAnimComponents[k];
    const TeamStats& stats = mAllTeamStats[mStandingsIndices[k]];
    TLTextInstance* name = HubSlideText(row, "team");
    OverlayCopyText(mColumnsByRowsBuffers[0][k], HUB_CELL_LENGTH, OverlayTeamName(team));
    OverlayShowText(name, mColumnsByRowsBuffers[0][k]);
    HubColourText(name, colour);
    for (int c = 0; c < 4; ++c) {
      // Remembers what is on screen. UpdateDisplayedStat compares against this to find what still
      // has to change.
      mOldStats[k][c] = HubStatOf(stats, c);
      SetCell(HubSlideText(row, kHubStatTexts[c]), c + 1, k, HubStatOf(stats, c), colour);
    }
  }
  if (mDoAnimations) {
    GameInfoManager* info = HubInfo();
    // The stats become the current ones here, but mStandingsIndices keeps the old order, so the
    // numbers change in the rows where the teams still stand. This depends on both sets listing
    // the teams in the same index order.
    for (int i = 0; i < n; ++i) mAllTeamStats[i] = info->GetTeamStatsByIndex(static_cast<unsigned short>(i));
    int order[HUB_MAX_TEAMS] = {};
    HubSortStats(mAllTeamStats, n, order);
    for (int k = 0; k < n; ++k) {
      const eTeamID team = mAllTeamStats[order[k]].mTeamIndex;
      if (team >= 0 && team < 9) mNewRanks[team] = k;
    }
    // Starts the first phase of UpdateLeague, in which numbers change and rows stand still.
    mUpdatingStats = true;
  }
  AttachTicker();
  HandleButtonComponent();
}

void CupHubScene::CreateGorathLeague() {
#if TZ_RELEASE
  KeepStarRotation(HUB_GORATH_SLIDE_NAME);
#else
  m_pFEPresentation->SetActiveSlide(HUB_GORATH_SLIDE_NAME);
#endif
  TLSlide* slide = ActiveSlide();
  // Update waits for this slide to reach its end, which a looping slide would not do in a lasting
  // way.
  if (slide != nullptr) slide->m_uPlayMode = TLPM_STOP_AT_END;
  UpdateProgressIndicator();
  TLInstance* title = HubFindOn(slide, CUP_HUB_LAYER_NAME, "STANDINGS SCREEN");
  if (title != nullptr && title->type == TLAT_TEXT) OverlayShowStringId(static_cast<TLTextInstance*>(title), HubStandingsTitle());
  const int n = HubPlayingTeams();
  int order[HUB_MAX_TEAMS] = {};
  HubSortStats(mAllTeamStats, n, order);
  // The active slide is the Gorath one by now, so the league's ranks have to be found through the
  // presentation's own list of slides.
  TLSlide* league = FindItemByHashID(m_pFEPresentation->pChildren, tzStringLowerHash(HUB_LEAGUE_SLIDE_NAME));
  auto* ranks = static_cast<TLComponentInstance*>(HubFindOn(league, CUP_HUB_LAYER_NAME, "ranks"));
  // The lookup is by name only, so the type is checked before the pointer is used as a component.
  if (ranks != nullptr && ranks->type != TLAT_COMPONENT) ranks = nullptr;
  // Rows are filled in the newly sorted order, which is the order the league rows have just moved
  // into.
  for (int k = 0; k < HUB_MAX_TEAMS && k < n; ++k) {
    const TeamStats& stats = mAllTeamStats[order[k]];
    const tzColour& colour = IsUserTeam(stats.mTeamIndex) ? HUB_COLOUR_HIGHLIGHT : mTextColour;
    HubColourText(HubSlideText(ranks, HUBstandingsRowNames[k]), colour);
    TLInstance* name = HubFindOn(slide, CUP_HUB_LAYER_NAME, TEAM_NAMES[k]);
    if (name != nullptr && name->type == TLAT_TEXT) {
      auto* text = static_cast<TLTextInstance*>(name);
      OverlayCopyText(mColumnsByRowsBuffers[0][k], HUB_CELL_LENGTH, OverlayTeamName(stats.mTeamIndex));
      OverlayShowText(text, mColumnsByRowsBuffers[0][k]);
      HubColourText(text, colour);
    }
    TLComponentInstance* row = LayerComponent(HUB_ROWS[k]);
    for (int c = 0; c < 4; ++c) SetCell(HubSlideText(row, kHubStatTexts[c]), c + 1, k, HubStatOf(stats, c), colour);
  }
  HubShowInstance(LayerComponent("message"), false);
  AttachTicker();
  HandleButtonComponent();
}

// Changes one number per call and returns true, or returns false when the table is up to date. A
// team going from 1 win and 3 points to 2 wins and 6 points needs two calls, wins first. Rows are
// searched from the top.
bool CupHubScene::UpdateDisplayedStat() {
  const int n = HubPlayingTeams();
  for (int k = 0; k < n; ++k) {
    const TeamStats& stats = mAllTeamStats[mStandingsIndices[k]];
    for (int c = 0; c < 4; ++c) {
      const u16 now = HubStatOf(stats, c);
      if (mOldStats[k][c] == now) continue;
      mOldStats[k][c] = now;
      const eTeamID team = stats.mTeamIndex;
      SetCell(HubSlideText(mAnimComponents[k], kHubStatTexts[c]), c + 1, k, now,
              IsUserTeam(team) ? HUB_COLOUR_HIGHLIGHT : mTextColour);
#if TZ_RELEASE
      PlaySceneSound("sfx_stat");
#endif
      return true;
    }
  }
  return false;
}

// Runs in two phases: first the numbers change one by one, then the rows slide to their new
// places. It returns true once, when both are done and the highlight has been set.
bool CupHubScene::UpdateLeague(float dt) {
  mStatUpdateDelay += dt;
  if (mUpdatingStats) {
    // Time is gathered until HUB_STAT_DELAY is reached and then reset, so at most one number
    // changes per interval.
    if (mStatUpdateDelay < HUB_STAT_DELAY) return false;
    mStatUpdateDelay = 0.0f;
    if (UpdateDisplayedStat()) return false;
    const int n = HubPlayingTeams();
    for (int i = 0; i < n; ++i) {
      const eTeamID team = mAllTeamStats[i].mTeamIndex;
      if (team < 0 || team >= 9) continue;
      const s32 from = mOldRanks[team];
      const s32 to = mNewRanks[team];
      // The distance is stored under the old row, because that is where the component still is. A
      // team going from place 3 to 1 gets plus two pitches and moves up, and one going from 1 to 3
      // gets minus two and moves down.
      if (from != to && from >= 0 && from < HUB_MAX_TEAMS) mRowMovement[from] = f32(from - to) * HUB_ROW_PITCH;
    }
    // No number was left to change, so the rows start moving in this same call.
    mUpdatingStats = false;
#if !TZ_RELEASE
    PlaySceneSound("sfx_letter_rotate_loop");
#endif
  }
  bool moved = false;
  for (int r = 0; r < HUB_MAX_TEAMS; ++r) {
    TLComponentInstance* row = mAnimComponents[r];
    f32 step = 0.0f;
    // Each call moves a row by a fixed HUB_ROW_SPEED, whatever dt is. A row counts as arrived once
    // no more than one step remains.
    if (mRowMovement[r] > HUB_ROW_SPEED) {
      mRowMovement[r] -= HUB_ROW_SPEED;
      step = HUB_ROW_SPEED;
    } else if (mRowMovement[r] < -HUB_ROW_SPEED) {
      mRowMovement[r] += HUB_ROW_SPEED;
      step = -HUB_ROW_SPEED;
    } else {
      continue;
    }
    moved = true;
    // The sign is turned because the helper counts downwards: a positive step has to raise the
    // row.
    if (row != nullptr) HubMoveDown(row, -step);
  }
  if (moved) {
#if TZ_RELEASE
    // Started with the first moving row and guarded by the flag, so later frames do not start the
    // sound again.
    if (!mMovementSoundOn) {
      mMovementSoundOn = true;
      PlaySceneSound("sfx_hub_league_movement");
    }
#endif
    return false;
  }
  // The rows now stand in the new order, so the user's place number can be highlighted.
  ColourUserRow();
  if (mHubState == HUB_GORATH_TRANSITION) {
    CreateGorathLeague();
    // Called again because the slide has changed, and the lookup now finds the ranks of the Gorath
    // slide.
    ColourUserRow();
    mDoAnimations = false;
  } else {
    // Cleared before the strip is refreshed, so that it shows the current round and its message.
    mDoAnimations = false;
    UpdateProgressIndicator();
  }
  Audio::gWorldSFX.Stop(Audio::WORLDSFX_FE_LETTER_ROTATE_LOOP, cGameSFX::SFX_STOP_FIRST);
#if TZ_RELEASE
  StopMovementSound();
  GameInfoManager* info = HubInfo();
  // Before the first round there is no result to announce.
  if (info != nullptr && info->GetCurrentRoundNumber() != 0) {
    const int n = HubPlayingTeams();
    if (info->IsInTournamentMode() && info->GetNumHumanTeams() != 1) {
      for (int i = 0; i < n; ++i) {
        const eTeamID team = mAllTeamStats[i].mTeamIndex;
        // With several human teams, or none, the captain of the team now in first place is
        // announced.
        if (team >= 0 && team < 9 && mNewRanks[team] == 0) {
          FECharacterSound::PlayCaptainName(team);
          break;
        }
      }
    } else {
      const eTeamID user = info->GetUserSelectedCupTeam();
      // The user's captain is announced only when the team kept or improved its place. Places
      // count from 0 at the top, so going from 2 to 1 qualifies and going from 1 to 2 does not.
      if (user >= 0 && user < 9 && mNewRanks[user] <= mOldRanks[user]) FECharacterSound::PlayCaptainName(user);
    }
  }
#endif
  return true;
}

void CupHubScene::ColourUserRow() {
  const int n = HubPlayingTeams();
  int order[HUB_MAX_TEAMS] = {};
  // Sorts afresh instead of using mStandingsIndices, which still holds the order from before the
  // animation.
  HubSortStats(mAllTeamStats, n, order);
  for (int k = 0; k < n; ++k) {
    if (!IsUserTeam(mAllTeamStats[order[k]].mTeamIndex)) continue;
    HubColourText(HubSlideText(LayerComponent("ranks"), HUBstandingsRowNames[k]), HUB_COLOUR_HIGHLIGHT);
    // IsUserTeam accepts a single team, so the search can stop at the first hit.
    return;
  }
}

// ---- the knockout brackets ------------------------------------------------------------------------

short CupHubScene::KnockoutRound() const {
  switch (mHubState) {
    case HUB_KNOCKOUT8: return GAMEINFO_ROUND_QUARTER_FINAL;
    case HUB_KNOCKOUT4: return GAMEINFO_ROUND_SEMI_FINAL;
    default: return GAMEINFO_ROUND_FINAL;
  }
}

BasicGameInfo* CupHubScene::KnockoutGame(int pairing) {
  GameInfoManager* info = HubInfo();
  if (info == nullptr) return nullptr;
  // The final view can show a different game from the regular final: the stored Gorath final
  // round, either while that round is the current one and animates, or during the extra pass of a
  // chained final.
  const bool extra = mHubState == HUB_KNOCKOUT2 && pairing == 0 &&
                     ((mDoAnimations && info->GetCurrentRoundNumber() == GAMEINFO_ROUND_SUPER_TEAM) || mSuperTeamAnimation);
  if (extra) {
#if TZ_RELEASE
    return &info->mUserInfo.mGorathCupFinalRound;
#else
    return &info->mGorathFinalRoundGame;
#endif
  }
  // Pairings count from 0 within the round that the view shows, which need not be the round the
  // cup has reached.
  return info->GetMatchupInfo(KnockoutRound(), static_cast<unsigned short>(pairing));
}

void CupHubScene::CreateKnockout() {
  // Sets the wait that Update runs down before it builds the bracket again with the losers marked.
  if (!mHasHumanTeamPlayed) mSlideSwitchDelay = 1.0f;
  const char* slideName = mHubState == HUB_KNOCKOUT8   ? HUB_KNOCKOUT8_SLIDE_NAME
                          : mHubState == HUB_KNOCKOUT4 ? HUB_KNOCKOUT4_SLIDE_NAME
                                                       : HUB_KNOCKOUT2_SLIDE_NAME;
#if TZ_RELEASE
  KeepStarRotation(slideName);
#else
  m_pFEPresentation->SetActiveSlide(slideName);
#endif
  const int slots = mHubState == HUB_KNOCKOUT8 ? 8 : mHubState == HUB_KNOCKOUT4 ? 4 : 2;
  const int pairings = slots / 2;
  eTeamID losers[4] = {TEAM_INVALID, TEAM_INVALID, TEAM_INVALID, TEAM_INVALID};
  for (int p = 0; p < pairings; ++p) {
    const BasicGameInfo* game = KnockoutGame(p);
    // Equal scores name no loser, so a game without a decision leaves its entry invalid.
    if (game == nullptr || game->mFinalScore[0] == game->mFinalScore[1]) continue;
    losers[p] = game->mFinalScore[0] < game->mFinalScore[1] ? game->mTeamIndex[0] : game->mTeamIndex[1];
  }
  UpdateProgressIndicator();
  TLInstance* title = HubFindOn(ActiveSlide(), CUP_HUB_LAYER_NAME, "STANDINGS SCREEN");
  if (title != nullptr && title->type == TLAT_TEXT) OverlayShowStringId(static_cast<TLTextInstance*>(title), HubStandingsTitle());
  // The order matters: each slot is taken through all three slides, and the last one stays on
  // show. Ending on "Neutral" is what leaves the slot at rest.
  constexpr const char* kSlotSlides[3] = {"Eliminated", "Move", "Neutral"};
  for (int k = 0; k < HUB_MAX_TEAMS; ++k) {
    if (k >= slots) {
      mAnimComponents[k] = nullptr;
      continue;
    }
    const BasicGameInfo* game = KnockoutGame(k / 2);
    // Slots 2p and 2p + 1 are the two sides of pairing p, so slot 5 shows side 1 of pairing 2.
    const eTeamID team = game != nullptr ? game->mTeamIndex[k % 2] : TEAM_INVALID;
    const tzColour& colour = IsUserTeam(team) ? HUB_COLOUR_HIGHLIGHT : mTextColour;
    TLComponentInstance* slot = LayerComponent(TEAM_NAMES[k]);
    mAnimComponents[k] = slot;
    if (slot == nullptr) continue;
    // The check for an invalid team is needed because an undecided pairing also has TEAM_INVALID
    // as its loser, and an empty slot would match it.
    const bool marked = team != TEAM_INVALID && team == losers[k / 2] && mHasHumanTeamPlayed;
    for (int s = 0; s < 3; ++s) {
      HubSetComponentSlide(slot, kSlotSlides[s]);
      TLTextInstance* name = HubSlideText(slot, "team");
      OverlayShowStringId(name, GetLOCTeamName(team));
      HubColourText(name, colour);
      TLSlide* slide = slot->GetActiveSlide();
      TLInstance* cross = slide != nullptr ? FEFinder<TLInstance, 0>::Find(slide, "theXfactor") : nullptr;
      // The cross is set on each slide, as each has its own. It stays hidden on "Move", the slide
      // the winners use.
      HubShowInstance(cross, s != 1 && marked);
    }
  }
  TLComponentInstance* message = LayerComponent("message");
  if (mDoAnimations) {
    for (int p = 0; p < pairings; ++p) {
      const BasicGameInfo* game = KnockoutGame(p);
      const bool side0More = game != nullptr && game->mFinalScore[0] > game->mFinalScore[1];
      // Picks the loser's slot: a 3 to 1 result in pairing 1 gives slot 3. A tie or a missing game
      // gives side 0, which fits the step methods counting side 1 as the winner then.
      mAnimatingKnockoutTeams[p] = side0More ? 2 * p + 1 : 2 * p;
    }
    // Marks the first half of the animation, in which the chosen slots are losers. The step method
    // switches them to the winners and clears the flag.
    mKnockoutLoserAnimations = true;
    HubShowInstance(message, false);
    mSlideSwitchDelay = 2.0f;
  } else {
    const char* caption = mHubState == HUB_KNOCKOUT8   ? "STANDINGS_QUARTER"
                          : mHubState == HUB_KNOCKOUT4 ? "STANDINGS_SEMI"
                                                       : "STANDINGS_FINAL";
    OverlayShowStringId(HubSlideText(message, "Text"), tzStringLowerHash(caption));
#if TZ_RELEASE
    PlayPopSound();
#endif
  }
  // This message names the winner, so it stays hidden until UpdateKnockout2 has finished the
  // animation.
  if (mHubState == HUB_KNOCKOUT2) HubShowInstance(LayerComponent("message2"), false);
  AttachTicker();
  HandleButtonComponent();
}

namespace {

// The losers' hold and the wait for the animated slots' slides; false while
// either runs.
bool HubKnockoutHold(CupHubScene& hub, int pairings, float dt) {
  // While the flag is set, the slots hold the losers and are kept on "Eliminated" until the two
  // seconds set by CreateKnockout are over.
  if (hub.mKnockoutLoserAnimations && hub.mSlideSwitchDelay > 0.0f) {
    hub.mSlideSwitchDelay -= dt;
    for (int p = 0; p < pairings; ++p) {
      const int slot = hub.mAnimatingKnockoutTeams[p];
      if (slot >= 0 && slot < HUB_MAX_TEAMS && hub.mAnimComponents[slot] != nullptr)
        hub.mAnimComponents[slot]->SetActiveSlide("Eliminated");
    }
#if TZ_RELEASE
    if (hub.mSlideSwitchDelay <= 0.0f) PlaySceneSound("sfx_hub_knockout_elimination");
#endif
    return false;
  }
  // Drops what is left of the delay, which may be slightly below zero, so that Update does not
  // wait on it later.
  hub.mSlideSwitchDelay = 0.0f;
  for (int p = 0; p < pairings; ++p) {
    const int slot = hub.mAnimatingKnockoutTeams[p];
    // The same test serves both halves: the losers' slides must end before the winners move, and
    // the winners' slides before the round closes. One unfinished slot holds up the rest.
    if (slot >= 0 && slot < HUB_MAX_TEAMS && !ComponentSlideEnded(hub.mAnimComponents[slot])) return false;
  }
  return true;
}

}  // namespace

// Handles both the eight-team and the four-team bracket, with four or two pairings. After the
// hold, the first call starts the winners' move, and a later one closes the round and returns
// true.
bool CupHubScene::UpdateKnockout8(float dt) {
  const int pairings = mHubState == HUB_KNOCKOUT8 ? 4 : 2;
  if (!HubKnockoutHold(*this, pairings, dt)) return false;
  if (mKnockoutLoserAnimations) {
    for (int p = 0; p < pairings; ++p) {
      const BasicGameInfo* game = KnockoutGame(p);
      // The mirror of the loser choice in CreateKnockout: with equal scores or no game, side 1
      // moves on, so the same slot is never both loser and winner.
      const bool side1 = game == nullptr || game->mFinalScore[1] >= game->mFinalScore[0];
      mAnimatingKnockoutTeams[p] = side1 ? 2 * p + 1 : 2 * p;
      HubSetComponentSlide(mAnimComponents[mAnimatingKnockoutTeams[p]], "Move");
    }
    HubSetComponentSlide(LayerComponent("vs"), "Slide2");
    // With the flag cleared, the next calls skip the hold and only wait for the winners' slides.
    mKnockoutLoserAnimations = false;
#if TZ_RELEASE
    if (!mMovementSoundOn) {
      mMovementSoundOn = true;
      PlaySceneSound("sfx_hub_knockout_movment");
    }
#endif
    return false;
  }
  // Cleared before the strip and the next bracket are built, since both act differently while
  // animating.
  mDoAnimations = false;
#if TZ_RELEASE
  StopMovementSound();
#endif
  UpdateProgressIndicator();
  TLComponentInstance* message = LayerComponent("message");
  HubSetComponentSlide(message, "Slide1");
  HubShowInstance(message, true);
  if (mHubState == HUB_KNOCKOUT8) {
    OverlayShowStringId(HubSlideText(message, "Text"), tzStringLowerHash("STANDINGS_SEMI"));
#if TZ_RELEASE
    PlayPopSound();
#endif
    mHubState = HUB_KNOCKOUT4;
    // The four-team bracket is built at rest, with the semi-final caption. If rounds are being
    // chained, Update then builds it again with its animation.
    CreateKnockout();
  } else {
    // After the semi-finals the four-team slide stays up, and only its message moves to the height
    // meant for the final and changes its text.
    if (message != nullptr) {
      const feVector3 p = message->GetPosition();
      message->SetAssetPosition(p.x, HUB_FINAL_MESSAGE_Y, p.z);
    }
    OverlayShowStringId(HubSlideText(message, "Text"), tzStringLowerHash("STANDINGS_FINAL"));
#if TZ_RELEASE
    PlayPopSound();
#endif
  }
  return true;
}

bool CupHubScene::UpdateKnockout4(float dt) { return UpdateKnockout8(dt); }

bool CupHubScene::UpdateKnockout2(float dt) {
  if (!HubKnockoutHold(*this, 1, dt)) return false;
  GameInfoManager* info = HubInfo();
  BasicGameInfo* game = nullptr;
  // In the super team round the result to show is the stored Gorath final round. Otherwise it is
  // the regular final.
  if (info != nullptr && info->GetCurrentRoundNumber() == GAMEINFO_ROUND_SUPER_TEAM) {
#if TZ_RELEASE
    game = &info->mUserInfo.mGorathCupFinalRound;
#else
    game = &info->mGorathFinalRoundGame;
#endif
  } else if (info != nullptr) {
    game = info->GetMatchupInfo(GAMEINFO_ROUND_FINAL, 0);
  }
  const int winner = game == nullptr || game->mFinalScore[1] >= game->mFinalScore[0] ? 1 : 0;
  mAnimatingKnockoutTeams[0] = winner;
  // The winner does not move in the extra pass of a chained final, as that pass shows only the
  // loser going out.
  if (mKnockoutLoserAnimations && !mSuperTeamAnimation) {
    HubSetComponentSlide(mAnimComponents[winner], "Move");
    HubSetComponentSlide(LayerComponent("vs"), "Slide2");
    mKnockoutLoserAnimations = false;
#if TZ_RELEASE
    if (!mMovementSoundOn) {
      mMovementSoundOn = true;
      PlaySceneSound("sfx_hub_knockout_movment");
    }
#endif
    return false;
  }
  // Ends the first pass of a two-part final. Returning false keeps Update from going on this
  // frame, and with mDoAnimations down the next frame reaches the chain again and builds the
  // second pass.
  if (mSuperTeamAnimation) {
    mDoAnimations = false;
    mKnockoutLoserAnimations = false;
    return false;
  }
  mDoAnimations = false;
#if TZ_RELEASE
  StopMovementSound();
#endif
  UpdateProgressIndicator();
  TLComponentInstance* message2 = LayerComponent("message2");
  HubSetComponentSlide(message2, "Slide1");
  HubShowInstance(message2, true);
  const eTeamID champion = game != nullptr ? game->mTeamIndex[winner] : TEAM_INVALID;
  // The caption's cell holds 31 characters and the terminator: a longer
  // caption is cut there.
  OverlayCopyText(mColumnsByRowsBuffers[0][0], HUB_CELL_LENGTH,
                  Format(OverlayLocString(tzStringLowerHash("STANDINGS_WINNER")), OverlayTeamName(champion)));
  OverlayShowText(HubSlideText(message2, "Text"), mColumnsByRowsBuffers[0][0]);
  // The caption now names the champion, so the champion's slot is taken off.
  HubShowInstance(mAnimComponents[winner], false);
#if TZ_RELEASE
  PlaySceneSound("sfx_message_wins");
  FECharacterSound::PlayCaptainName(champion);
#endif
  return true;
}

// ---- the progress strip ------------------------------------------------------------------------

namespace {

const tzColour& HubRoundColour(eHubColour colour) {
  switch (colour) {
    case HUB_COLOUR_RED: return HIGHLIGHT_COLOUR_RED;
    case HUB_COLOUR_GREEN: return HIGHLIGHT_COLOUR_GREEN;
    case HUB_COLOUR_YELLOW: return HIGHLIGHT_COLOUR_YELLOW;
    default: return HIGHLIGHT_COLOUR_BLUE;
  }
}

// Result 2 has a colour of its own in a league, while KnockoutResultColour gives it the same red
// as result 1. Values other than 0, 1 and 2 stay blue.
eHubColour LeagueResultColour(s8 result) {
  return result == 0 ? HUB_COLOUR_GREEN : result == 1 ? HUB_COLOUR_RED : result == 2 ? HUB_COLOUR_YELLOW : HUB_COLOUR_BLUE;
}

eHubColour KnockoutResultColour(s8 result) {
  return result == 0 ? HUB_COLOUR_GREEN : result == 1 || result == 2 ? HUB_COLOUR_RED : HUB_COLOUR_BLUE;
}

}  // namespace

// Fills one colour per round played, in playing order and not by strip slot. Tournaments keep the
// blue default throughout.
void CupHubScene::SetRoundColours(eHubColour* colours, int count) {
  for (int i = 0; i < count; ++i) colours[i] = HUB_COLOUR_BLUE;
  GameInfoManager* info = HubInfo();
  if (info == nullptr || info->IsInTournamentMode() || info->mCurrentCup == nullptr) return;
  BaseCup* cup = info->mCurrentCup;
  const short round = info->GetCurrentRoundNumber();
  if (!info->mDoingKnockout) {
    // In the first round nothing has been completed yet, and there is no previous round to read.
    if (round == info->GetFirstRoundNumber()) return;
    const int previous = info->GetPreviousRoundNumber(GAMEINFO_ROUND_CURRENT);
    for (int i = 0; i <= previous && i < count && i < cup->GetNumRounds(); ++i)
      colours[i] = LeagueResultColour(*cup->GetRoundResults(i));
    return;
  }
  // In the knockout part the league is the previous cup. Its b rounds come first, then the
  // semi-final at b and the final at b + 1: with seven league rounds these are entries 7 and 8.
  BaseCup* league = info->mPreviousCup;
  const int b = league != nullptr ? league->GetNumRounds() : 0;
  for (int i = 0; i < b && i < count; ++i) colours[i] = LeagueResultColour(*league->GetRoundResults(i));
  const int rounds = cup->GetNumRounds();
  if (rounds < 2) return;
  // The semi-final is coloured only from the final onwards, and the final only when the cup is
  // finished, so unplayed rounds stay blue. The last two rounds of the knockout cup supply the
  // results.
  if ((round == GAMEINFO_ROUND_FINAL || round == GAMEINFO_ROUND_SUPER_TEAM || round == GAMEINFO_ROUND_FINISHED) && b < count)
    colours[b] = KnockoutResultColour(*cup->GetRoundResults(rounds - 2));
  if (round == GAMEINFO_ROUND_FINISHED && b + 1 < count)
    colours[b + 1] = KnockoutResultColour(*cup->GetRoundResults(rounds - 1));
}

void CupHubScene::UpdateRoundMessage(bool hide) {
  GameInfoManager* info = HubInfo();
  TLComponentInstance* progress = LayerComponent(CUP_PROGRESS_NAME);
  TLTextInstance* text = HubSlideText(progress, "Text");
  const short r = info != nullptr ? info->GetCurrentRoundNumber() : short(GAMEINFO_ROUND_FINISHED);
  if (hide || r == GAMEINFO_ROUND_FINISHED || info == nullptr) {
    HubShowInstance(text, false);
    return;
  }
  HubShowInstance(text, true);
  const eGameModes mode = info->mCurrentMode;
  const BasicGameInfo* record = mode >= 0 && mode < GM_NUM_MODES ? info->mGameInfo[mode] : nullptr;
  OverlayString first;
  OverlayString second;
  if (record != nullptr) {
    if (info->IsInTournamentMode() && info->GetNumHumanTeams() >= 2) {
      first = OverlayTeamName(record->mTeamIndex[0]);
      second = OverlayTeamName(record->mTeamIndex[1]);
    } else {
      // With at most one human team only the opponent is named, as the second name, and the first
      // stays empty. If the user is not in the matchup, both stay empty.
      const eTeamID user = info->GetUserSelectedCupTeam();
      if (record->mTeamIndex[0] == user)
        second = OverlayTeamName(record->mTeamIndex[1]);
      else if (record->mTeamIndex[1] == user)
        second = OverlayTeamName(record->mTeamIndex[0]);
    }
  }
  OverlayString label;
  if (r == GAMEINFO_ROUND_QUARTER_FINAL)
    label = OverlayLocString(tzStringLowerHash("STANDINGS_QUARTER"));
  else if (r == GAMEINFO_ROUND_SEMI_FINAL)
    label = OverlayLocString(tzStringLowerHash("STANDINGS_SEMI"));
  else if (r == GAMEINFO_ROUND_FINAL || r == GAMEINFO_ROUND_SUPER_TEAM)
    label = OverlayLocString(tzStringLowerHash("STANDINGS_FINAL"));
  else
    label = OverlayNumber(r + 1);
  u32 pattern = LOC_HUB_ROUND_MESSAGE;
#if TZ_RELEASE
  // The range test depends on the round constants from quarter-final to super team following one
  // another in the enum.
  if (r >= GAMEINFO_ROUND_QUARTER_FINAL && r <= GAMEINFO_ROUND_SUPER_TEAM) pattern = LOC_HUB_KNOCKOUT_ROUND_MESSAGE;
#endif
  OverlayCopyText(mProgressBuffer, HUB_PROGRESS_LENGTH, Format(OverlayLocString(pattern), label, first, second));
  OverlayShowText(text, mProgressBuffer);
}

void CupHubScene::UpdateProgressIndicator() {
  GameInfoManager* info = HubInfo();
  if (info == nullptr) return;
  int R = info->GetNumRounds();
  short r = info->GetCurrentRoundNumber();
  // The first call after a round, while animating, still shows the round just played, hides the
  // message and uses up the flag. The call at the end of the animation then moves the strip on to
  // the current round.
  if (info->mDidRoundJustEnd && mDoAnimations && r != GAMEINFO_ROUND_FINISHED) {
    r = info->GetPreviousRoundNumber(GAMEINFO_ROUND_CURRENT);
    info->mDidRoundJustEnd = false;
    UpdateRoundMessage(true);
  } else {
    UpdateRoundMessage(false);
  }
  eHubColour colours[HUB_PROGRESS_SLOTS];
  SetRoundColours(colours, HUB_PROGRESS_SLOTS);
  TLComponentInstance* progress = LayerComponent(CUP_PROGRESS_NAME);
  TLSlide* strip = progress != nullptr ? progress->GetActiveSlide() : nullptr;
  if (strip == nullptr) return;
  auto* highlite = static_cast<TLComponentInstance*>(FEFinder<TLInstance, 0>::Find(strip, CUP_HIGHLIGHT_NAME));
  if (highlite != nullptr && highlite->type != TLAT_COMPONENT) highlite = nullptr;
  if (highlite != nullptr && highlite->GetActiveSlide() != nullptr) highlite->GetActiveSlide()->m_uPlayMode = TLPM_LOOPING;
  const eGameModes mode = info->mCurrentMode;
  const bool knockoutTournament = HubKnockoutTournament(*info);
  // P is the current round on the same scale as the values in v: a slot is done when its value is
  // below P and current when it equals P.
  int P = r;
  if (mode == GM_GORATH_CUP || mode == GM_SUPER_GORATH_CUP) {
    // The length is fixed here so that the strip has the same slots in the league part and the
    // knockout part. The last two slots carry the values 14 and 15, and P uses the same numbers
    // for the semi-final and the final.
    R = mode == GM_GORATH_CUP ? 9 : 16;
    if (r == GAMEINFO_ROUND_SEMI_FINAL) P = 14;
    else if (r == GAMEINFO_ROUND_FINAL || r == GAMEINFO_ROUND_SUPER_TEAM) P = 15;
  } else if (knockoutTournament) {
    // Knockout rounds have special round numbers, so they are mapped to slot values: 0 and 15 for
    // two rounds, 0, 7 and 15 for three.
    if (R == 2 && r == GAMEINFO_ROUND_SEMI_FINAL) P = 0;
    else if (R == 2 && r == GAMEINFO_ROUND_FINAL) P = 15;
    else if (R == 3 && r == GAMEINFO_ROUND_QUARTER_FINAL) P = 0;
    else if (R == 3 && r == GAMEINFO_ROUND_SEMI_FINAL) P = 7;
    else if (R == 3 && r == GAMEINFO_ROUND_FINAL) P = 15;
  }
  TLComponentInstance* joiner = static_cast<TLComponentInstance*>(FEFinder<TLInstance, 0>::Find(strip, "progress_joiner"));
  if (joiner != nullptr && joiner->type != TLAT_COMPONENT) joiner = nullptr;
  if (R == 5 || R == 7) HubSetComponentSlide(joiner, "Slide2");
  else if (R == 10) HubSetComponentSlide(joiner, "10");
  else if (R == 14) HubSetComponentSlide(joiner, "14");
  int v[HUB_PROGRESS_SLOTS];
  // The value -10 marks an unused slot. It lies below the round values used here, and the loop
  // below hides the image.
  for (int& value : v) value = -10;
  if (R == 2) {
    v[0] = 0;
    v[15] = 15;
  } else if (R == 3) {
    v[0] = 0;
    v[7] = knockoutTournament ? 7 : 1;
    v[15] = knockoutTournament ? 15 : 2;
  } else if (R == 5 || R == 6) {
    // Five rounds are spread over slots 0, 3, 6, 9 and 12 with the values 0 to 4, and a sixth
    // takes slot 15.
    for (int k = 0; k < 5; ++k) v[3 * k] = k;
    if (R == 6) v[15] = 5;
  } else if (R == 7 || R == 9) {
    // Seven rounds take the even slots from 0 to 12, so slot 6 stands for round 3. The nine-round
    // form adds slots 14 and 15 for the knockout games.
    for (int i = 0; i <= 12; i += 2) v[i] = i / 2;
    if (R == 9) {
      v[14] = 14;
      v[15] = 15;
    }
  } else {
    for (int i = 0; i < R && i < HUB_PROGRESS_SLOTS; ++i) v[i] = i;
  }
  if (r == GAMEINFO_ROUND_FINISHED) {
    // A finished cup points P at its last used value, so that the loop below can colour that slot
    // too. Nothing is current any more, so the highlight goes.
    P = knockoutTournament || mode == GM_GORATH_CUP ? 15 : R - 1;
    HubShowInstance(highlite, false);
  }
  // Counts the slots coloured so far and not the slot number, because the colours are listed by
  // round. In a seven-round league with round 3 current, slots 0, 2 and 4 take colours 0, 1 and 2,
  // and the highlight goes to slot 6.
  int next = 0;
  for (int i = 0; i < HUB_PROGRESS_SLOTS; ++i) {
    TLInstance* image = FEFinder<TLInstance, 0>::Find(strip, PROGRESS_IMAGE_NAMES[i]);
    if (image == nullptr) continue;
    if (v[i] == -10) {
      HubShowInstance(image, false);
      continue;
    }
    if ((v[i] >= 0 && v[i] < P) || (r == GAMEINFO_ROUND_FINISHED && v[i] == P)) {
      image->SetAssetColour(HubRoundColour(colours[next < HUB_PROGRESS_SLOTS ? next : HUB_PROGRESS_SLOTS - 1]));
      ++next;
    }
    if (v[i] == P && highlite != nullptr) {
      const feVector3 p = image->GetPosition();
      highlite->SetAssetPosition(p.x, p.y, p.z);
    }
  }
}
