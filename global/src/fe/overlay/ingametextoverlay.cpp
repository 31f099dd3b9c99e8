/*
 * Shows the match's full-screen captions and, on the winner slide, works out the result and leads
 * on to the statistics. A request takes two steps: SetSlide records it and rewinds the new slide,
 * then the next Update makes it current, takes its mask from IGTTable and shows or hides the
 * overlay for the present game state. Switching to the winner slide also runs DisplayFinalScore,
 * which fills the texts and faces and books the win.
 */
#include "global/src/fe/overlay/ingametextoverlay.h"

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/overlay/summaryoverlay.h"

// Indexed directly by slide value, so a row out of order would give a slide another's name and
// mask.
const IGTEntry IGTTable[SLIDE_NAME_COUNT] = {
    {SLIDE_NAME_TEXT_GOAL, "GOAL!", 0x0u},
    {SLIDE_NAME_TEXT_KICKOFF, "KICKOFF!", 0x0u},
    {SLIDE_NAME_TEXT_WINNER, "WINNER!", 0x1u},
    {SLIDE_NAME_TEXT_PAUSE, "Pause", 0x1u},
    {SLIDE_NAME_TEXT_TIE, "TIE!", 0x1u},
    {SLIDE_NAME_TEXT_LOADING, "LOADING...", 0x1u},
    {SLIDE_NAME_TEXT_SHOOT, "Shoot!", 0x2u},
    {SLIDE_NAME_TEXT_REPLAY, "REPLAY", 0x10u},
};

const char* const TEAM_SLIDE_NAMES[TEAM_SLIDE_NAME_COUNT] = {
    "FENNET", "HG", "BELMO", "VANTOR", "QUERRA", "SKELVIN", "GRUMBO", "POKKO",
};

const char* TeamSlideName(eTeamID team) {
  // Tested before the range check, so the mystery team gets a face whatever its id is.
  if (team == TEAM_DERIVEV) return TEAM_SLIDE_NAMES[TEAM_VANTOR];
  if (team < 0 || team >= TEAM_SLIDE_NAME_COUNT) return nullptr;
  return TEAM_SLIDE_NAMES[team];
}

namespace {

constexpr const char* kIGTLayer = "Layer";
constexpr u32 LOC_IGT_FINAL_SCORE = 0x8C4180A4u;   // side 0's score, side 1's
constexpr u32 LOC_IGT_WINNER = 0x8610A152u;        // the winner's name

bool IGTValidSlide(OverlaySlideName name) { return name >= 0 && name < SLIDE_NAME_COUNT; }

}  // namespace

InGameTextOverlay::InGameTextOverlay() : BaseOverlayHandler(POSITION_ALL, IGT_INITIAL_VISIBILITY) {
  mScoresBuffer[0] = 0;
  mWinnerBuffer[0] = 0;
#if TZ_RELEASE
  SetVisible(false);
#endif
}

void InGameTextOverlay::SetSlide(OverlaySlideName name) {
  mPendingSlideName = name;
  // Asking for the current slide cancels a request not yet taken; an invalid one is recorded, but
  // Update passes over it.
  if (name == mCurrentSlideName || !IGTValidSlide(name)) return;
  FEPresentation* presentation = m_pFEPresentation;
  if (presentation == nullptr) return;
  presentation->SetActiveSlide(IGTTable[name].mName);
  if (TLSlide* slide = presentation->m_pActiveSlide) {
    slide->m_fStartTime = 0.0f;
    slide->m_fCurrentTime = 0.0f;
    presentation->m_fCurrentTime = 0.0f;
    slide->Update(0.0f);
  }
  // Back to the slide in use until Update switches. Before the first switch there is none to go
  // back to, so the new slide stays active.
  if (IGTValidSlide(mCurrentSlideName)) presentation->SetActiveSlide(IGTTable[mCurrentSlideName].mName);
}

void InGameTextOverlay::Update(float dt) {
  BaseOverlayHandler::Update(dt);

  if (mPendingSlideName != mCurrentSlideName && IGTValidSlide(mPendingSlideName)) {
    mCurrentSlideName = mPendingSlideName;
    const IGTEntry& row = IGTTable[mCurrentSlideName];
    if (m_pFEPresentation != nullptr) m_pFEPresentation->SetActiveSlide(row.mName);
    mVisibilityMask = row.mVisibilityMask;
    if (IsVisibleInState(OverlayGameState())) {
      // mWasLastVisible decides, not the present visibility: a new slide can bring up a hidden
      // overlay only while that flag is set.
      if (mWasLastVisible) SetVisible(true);
    } else {
      mWasLastVisible = m_bVisible;
      SetVisible(false);
    }
    // Runs once per switch: asking for the winner slide again while it is current changes nothing,
    // so the win is not booked twice.
    if (mCurrentSlideName == SLIDE_NAME_TEXT_WINNER) DisplayFinalScore();
  }

  if (mCurrentSlideName != SLIDE_NAME_TEXT_WINNER || !m_bVisible) return;
  if (g_pFEInput == nullptr || !g_pFEInput->JustPressed(FE_ALL_PADS, OVERLAY_BUTTON_A, false)) return;
  // Demo mode skips hiding the caption but still goes on to the statistics.
  if (OverlayGameMode() != GM_DEMO && FESceneManager::s_pInstance != nullptr) {
    const BasicString<char> file = BaseGameSceneManager::GetFileName(OVERLAY_TEXT);
    BaseSceneHandler* scene = FESceneManager::s_pInstance->GetSceneHandler(tzStringLowerHash(file.c_str()));
    BaseOverlayHandler* text = static_cast<BaseOverlayHandler*>(scene);
    if (text != nullptr && text->IsVisibleInState(OverlayGameState())) text->SetVisible(false);
  }
  OverlayManager* overlays = OverlayManager::s_pInstance;
  if (overlays == nullptr) return;
  if (auto* summary = static_cast<SummaryOverlay*>(overlays->Push(OVERLAY_SUMMARY, SCREEN_NOTHING, false)))
    summary->mButtonState = SummaryOverlay::BS_A_ONLY;
}

void InGameTextOverlay::DisplayFinalScore() {
  const s32 score0 = OverlayScore(0);
  const s32 score1 = OverlayScore(1);
  const OverlayString scores = Format(OverlayLocString(LOC_IGT_FINAL_SCORE), OverlayNumber(score0), OverlayNumber(score1));

  // Equal scores go to side 1: 2-1 gives winner 0, while 1-2 and 2-2 give 1.
  const int winner = score1 >= score0 ? 1 : 0;
  GameInfoManager* info = GameInfoManager::s_pInstance;
  const eTeamID team = info != nullptr ? info->GetTeam(short(winner)) : TEAM_INVALID;
  OverlayString name = OverlayTeamName(team);
  if (team == TEAM_VANTOR) {
    const unsigned short space[] = {' ', 0};
    name = name.Append(space);
  }
  OverlayCopyText(mWinnerBuffer, IGT_TEXT_LENGTH, Format(OverlayLocString(LOC_IGT_WINNER), name));

  const char* slide = IGTTable[SLIDE_NAME_TEXT_WINNER].mName;
  OverlayShowText(OverlayFindText(m_pFEPresentation, slide, kIGTLayer, "name"), mWinnerBuffer);
  const char* faces[2] = {"left_face", "right_face"};
  for (int side = 0; side < 2; ++side) {
    auto* face = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pFEPresentation, slide, kIGTLayer, faces[side]);
    // A value outside the teams has no face slide, and that face keeps the slide it has.
    const char* faceSlide = TeamSlideName(info != nullptr ? info->GetTeam(short(side)) : TEAM_INVALID);
    if (face != nullptr && faceSlide != nullptr) face->SetActiveSlide(faceSlide);
  }

  if (StatsTracker* stats = StatsTracker::s_pInstance) {
    // A friendly match only adds to the side's games won; other modes record the win with both
    // scores, overtime wins under their own statistic.
    if (OverlayGameMode() == GM_FRIENDLY) {
      ++stats->mNumGamesWon[winner];
    } else {
      stats->TrackStat(OverlayMatchInOvertime() ? STATS_OT_WIN : STATS_WIN, winner, 0, score0, score1, 0);
    }
  }

  OverlayCopyText(mScoresBuffer, IGT_TEXT_LENGTH, scores);
  OverlayShowText(OverlayFindText(m_pFEPresentation, slide, kIGTLayer, "Score"), mScoresBuffer);
}
