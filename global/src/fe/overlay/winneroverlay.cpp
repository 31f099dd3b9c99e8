/*
 * Presents the winner's name, the score and a picture in three layers, then hands over to the
 * statistics summary. SceneCreated fills the texts on both slides, shows the intro slide and
 * queues the pictures. Update runs in two phases split by mDoingOutTransition: it first waits for
 * the intro to end and for A, then for the out slide to end before it replaces this overlay with
 * the summary.
 */
#include "global/src/fe/overlay/winneroverlay.h"

#include "engine/global/src/core/format.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/overlay/summaryoverlay.h"

namespace {

constexpr const char* kWinnerIntroSlide = "MENU IN";
constexpr const char* kWinnerOutSlide = "MENU IN2";
constexpr const char* kWinnerLayer = "Layer";
constexpr const char* kWinnerPictureInstances[WINNER_PICTURE_LAYERS] = {"action", "action_OUTLINE", "action_WHITE"};
constexpr u32 LOC_WINNER_SCORE = 0x8C4180A4u;   // the larger score, the smaller
constexpr u32 LOC_WINNER_NAME = 0x8610A152u;    // the winner's name

// The pictures' file names, by eTeamID and layer.
constexpr const char* kWinnerPictures[TEAM_NUM][WINNER_PICTURE_LAYERS] = {
    {"fe/winners/fennet_action", "fe/winners/fennet_action_OUTLINE", "fe/winners/fennet_action_WHITE"},
    {"fe/winners/hg_action", "fe/winners/hg_action_OUTLINE", "fe/winners/hg_action_WHITE"},
    {"fe/winners/belmo_action", "fe/winners/belmo_action_OUTLINE", "fe/winners/belmo_action_WHITE"},
    {"fe/winners/vantor_action", "fe/winners/vantor_action_OUTLINE", "fe/winners/vantor_action_WHITE"},
    {"fe/winners/querra_action", "fe/winners/querra_action_OUTLINE", "fe/winners/querra_action_WHITE"},
    {"fe/winners/skelvin_action", "fe/winners/skelvin_action_OUTLINE", "fe/winners/skelvin_action_WHITE"},
    {"fe/winners/grumbo_action", "fe/winners/grumbo_action_OUTLINE", "fe/winners/grumbo_action_WHITE"},
    {"fe/winners/pokko_action", "fe/winners/pokko_action_OUTLINE", "fe/winners/pokko_action_WHITE"},
    {"fe/winners/vantor_action", "fe/winners/vantor_action_OUTLINE", "fe/winners/vantor_action_WHITE"},
};

// Only the active slide is searched, so a text on another slide is reached by activating that
// slide first.
TLTextInstance* WinnerSlideText(FEPresentation* presentation, const char* name) {
  if (presentation == nullptr || presentation->m_pActiveSlide == nullptr) return nullptr;
  return FEFinder<TLTextInstance, TLAT_TEXT>::Find(presentation->m_pActiveSlide, kWinnerLayer, name);
}

}  // namespace

// A team or layer outside the table gives null, which LoadPictures takes as nothing to load.
const char* WinnerPictureName(eTeamID team, int layer) {
  if (team < 0 || team >= TEAM_NUM || layer < 0 || layer >= WINNER_PICTURE_LAYERS) return nullptr;
  return kWinnerPictures[team][layer];
}

WinnerOverlay::WinnerOverlay() : BaseOverlayHandler(POSITION_ALL, OVERLAY_VISIBLE_ALWAYS) {
  mScoresBuffer[0] = 0;
  mWinnerBuffer[0] = 0;
}

// The overlay owns the three images that LoadPictures creates.
WinnerOverlay::~WinnerOverlay() {
  delete mWinnerActionWhite;
  delete mWinnerAction;
  delete mWinnerActionOutline;
}

void WinnerOverlay::SceneCreated() {
  const s32 score0 = OverlayScore(0);
  const s32 score1 = OverlayScore(1);
  const bool homeLeads = score0 > score1;
  // The larger score is always passed first: with 1 for side 0 and 3 for side 1, homeLeads is
  // false and the text gets 3, then 1.
  OverlayCopyText(mScoresBuffer, WINNER_TEXT_LENGTH,
                  Format(OverlayLocString(LOC_WINNER_SCORE), OverlayNumber(homeLeads ? score0 : score1),
                         OverlayNumber(homeLeads ? score1 : score0)));
  FEPresentation* presentation = m_pFEPresentation;
  // The out slide is activated first so that its texts can be found. The first pass below fills
  // them and switches to the intro, and the second pass fills the intro's.
  if (presentation != nullptr) presentation->SetActiveSlide(kWinnerOutSlide);
  GameInfoManager* info = GameInfoManager::s_pInstance;
  // Equal scores count for side 1. Without the game information mWinningTeam keeps the value it
  // had.
  if (info != nullptr) mWinningTeam = info->GetTeam(short(score1 >= score0 ? 1 : 0));
  OverlayCopyText(mWinnerBuffer, WINNER_TEXT_LENGTH, Format(OverlayLocString(LOC_WINNER_NAME), OverlayTeamName(mWinningTeam)));
  // Both slides carry the texts; the intro is shown.
  for (int pass = 0; pass < 2; ++pass) {
    OverlayShowText(WinnerSlideText(presentation, "Score"), mScoresBuffer);
    OverlayShowText(WinnerSlideText(presentation, "name"), mWinnerBuffer);
    if (presentation != nullptr) presentation->SetActiveSlide(kWinnerIntroSlide);
  }
  // Has to follow the slide switch and the choice of winner: the image instances come from the
  // active slide and the file names from mWinningTeam.
  LoadPictures(/*create=*/true);
  // A demonstration match hides the button prompts on the intro slide.
  if (OverlayGameMode() == GM_DEMO && presentation != nullptr && presentation->m_pActiveSlide != nullptr) {
    if (auto* buttons = FEFinder<TLInstance, TLAT_COMPONENT>::Find(presentation->m_pActiveSlide, kWinnerLayer, "buttons"))
      buttons->m_bVisible = 0;
  }
}

void WinnerOverlay::LoadPictures(bool create) {
  FEPresentation* presentation = m_pFEPresentation;
  TLSlide* slide = presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
  // The order must match kWinnerPictureInstances and the columns of kWinnerPictures: action,
  // outline, white.
  AsyncImage** images[WINNER_PICTURE_LAYERS] = {&mWinnerAction, &mWinnerActionOutline, &mWinnerActionWhite};
  for (int layer = 0; layer < WINNER_PICTURE_LAYERS; ++layer) {
    TLImageInstance* instance =
        slide != nullptr ? FEFinder<TLImageInstance, TLAT_IMAGE>::Find(slide, kWinnerLayer, kWinnerPictureInstances[layer]) : nullptr;
    // On creation any earlier image is deleted and a new one is bound to the instance found.
    // Otherwise the existing image is pointed at the instance on the slide now active.
    if (create) {
      delete *images[layer];
      *images[layer] = AsyncImageCreate(WINNER_PICTURE_BUNDLE, instance);
    } else if (*images[layer] != nullptr) {
      (*images[layer])->mImageInstance = instance;
    }
    const char* file = WinnerPictureName(mWinningTeam, layer);
    // Queued in both cases, so the picture is requested again after a change of slide.
    if (*images[layer] != nullptr && file != nullptr) (*images[layer])->QueueLoad(file, false);
  }
}

// A slide that starts at 2.0 and lasts 1.5 is finished from 3.5 on. Without an active slide the
// answer is false, so Update keeps waiting.
bool WinnerOverlay::ActiveSlideFinished() const {
  const FEPresentation* presentation = m_pFEPresentation;
  if (presentation == nullptr || presentation->m_pActiveSlide == nullptr) return false;
  const TLSlide* slide = presentation->m_pActiveSlide;
  return presentation->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration;
}

void WinnerOverlay::Update(float dt) {
  BaseOverlayHandler::Update(dt);
  // The images advance ahead of the early returns below, so loading goes on during the intro, the
  // out slide and a queued pop.
  AsyncImageAdvance(mWinnerAction);
  AsyncImageAdvance(mWinnerActionOutline);
  AsyncImageAdvance(mWinnerActionWhite);
  mInputDelay -= dt;
  if (FEIsPopQueuedFor(this)) return;

  const bool finished = ActiveSlideFinished();
  if (mDoingOutTransition) {
    if (!finished) return;
    OverlayManager* overlays = OverlayManager::s_pInstance;
    if (overlays == nullptr) return;
    // The cast relies on OVERLAY_SUMMARY being a SummaryOverlay. Its button state starts as
    // BS_INVALID, so without this assignment A would not lead on from the summary.
    if (auto* summary = static_cast<SummaryOverlay*>(overlays->Push(OVERLAY_SUMMARY, SCREEN_NOTHING, true)))
      summary->mButtonState = SummaryOverlay::BS_A_ONLY;
    return;
  }
  // A counts only after the intro has played out and the input delay has run down; an earlier
  // press is dropped, not remembered.
  if (!finished || mInputDelay > 0.0f) return;
  if (g_pFEInput == nullptr || !g_pFEInput->JustPressed(FE_ALL_PADS, OVERLAY_BUTTON_A, false)) return;
  mDoingOutTransition = true;
  if (m_pFEPresentation != nullptr) m_pFEPresentation->SetActiveSlide(kWinnerOutSlide);
  // Comes after the switch to the out slide, because the images must be bound to the instances of
  // the slide now showing.
  LoadPictures(/*create=*/false);
}
