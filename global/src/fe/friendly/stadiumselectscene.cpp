// The stadium select.
#include "global/src/fe/friendly/stadiumselectscene.h"

#include <cstdio>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/friendly/choosecaptainsscene.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/scrolltext.h"
#include "global/src/fe/superloadingscene.h"
#include "sdk/os/os.h"

// Turns a carousel of seven pictures and hands the chosen stadium to the match. SceneCreated must
// run first: it binds the images, queues the seven pictures once and makes the ticker. Update then
// reads the pads whenever no slide is running; a turn changes mStadiumIndex, starts a slide and
// passes picture memory from image to image instead of loading again. mLastDirection ties the
// steps together: it tells which image stands in front, and so how the next turn must first move
// the pictures. Build-dependent tables and lock checks decide what a position shows and whether it
// is accepted.
const int STADIUM_RING[STADIUM_SELECT_IMAGES] = {6, 3, 2, 0, 1, 4, 5};

namespace {

constexpr const char* kStadiumLayer = "Layer";
constexpr int kFrontOffset = 4;   // the ring place of the current stadium
constexpr u32 kScratchAlignment = 32;

// One carousel position: each program's stadium, picture and ticker line.
struct StadiumRow {
  StadiumEntry dev;
  u32 devDescription;
  StadiumEntry release;
  u32 releaseDescription;
};
// Seven stadium rows, then the locked row at index STAD_NUM. The ring's offsets -4 to +2 name each
// stadium once modulo 7, so a turn needs no new picture: the one leaving at -4 is the one wanted
// at +3.
const StadiumRow kStadiumRows[STAD_NUM + 1] = {
    {{STAD_VANTOR_STADIUM, "fe/mainv2/targas/stadium_vantor"}, 0x065E30ECu,
     {STAD_QUERRA_NIBBET_STADIUM, "fe/mainv2/targas/stadium_querra"}, 0xE2FCB05Cu},
    {{STAD_QUERRA_NIBBET_STADIUM, "fe/mainv2/targas/stadium_querra"}, 0xE2FCB05Cu,
     {STAD_VANTOR_STADIUM, "fe/mainv2/targas/stadium_vantor"}, 0x065E30ECu},
    {{STAD_GRUMBO_STADIUM, "fe/mainv2/targas/stadium_grumbo"}, 0xEF23A6A3u,
     {STAD_GRUMBO_STADIUM, "fe/mainv2/targas/stadium_grumbo"}, 0xEF23A6A3u},
    {{STAD_HG_FENNET, "fe/mainv2/targas/stadium_hg"}, 0xEF484926u,
     {STAD_HG_FENNET, "fe/mainv2/targas/stadium_hg"}, 0xEF484926u},
    {{STAD_POKKO_STADIUM, "fe/mainv2/targas/stadium_pokko"}, 0xF045B5A2u,
     {STAD_POKKO_STADIUM, "fe/mainv2/targas/stadium_pokko"}, 0xF045B5A2u},
    {{STAD_SUPER_STADIUM, "fe/mainv2/targas/stadium_super"}, 0xEFDC5FC5u,
     {STAD_FORBIDDEN_DOME, "fe/mainv2/targas/stadium_dome"}, 0x618EAFC3u},
    {{STAD_FORBIDDEN_DOME, "fe/mainv2/targas/stadium_dome"}, 0x618EAFC3u,
     {STAD_SUPER_STADIUM, "fe/mainv2/targas/stadium_super"}, 0xEFDC5FC5u},
    {{STAD_NUM, "fe/mainv2/targas/stadium_LOCKED"}, LOC_STADIUM_LOCKED,
     {STAD_NUM, "fe/mainv2/targas/stadium_LOCKED"}, LOC_STADIUM_LOCKED},
};

// The added STAD_NUM handles negative positions, because % keeps the sign: -1 % 7 is -1, plus 7 is
// 6. Position 7 gives 0.
int StadiumWrap(int position) { return ((position % STAD_NUM) + STAD_NUM) % STAD_NUM; }

TLSlide* StadiumActiveSlide(FEPresentation* presentation) {
  return presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
}

// Searches the slide that is active at the time of the call, so the result depends on the last
// SetActiveSlide. Without a presentation or slide the result is null.
template <typename T, u32 kType>
T* StadiumOnLayer(FEPresentation* presentation, const char* name) {
  TLSlide* slide = StadiumActiveSlide(presentation);
  return slide != nullptr ? FEFinder<T, kType>::Find(slide, kStadiumLayer, name) : nullptr;
}

void StadiumHideDayNight(FEPresentation* presentation) {
  if (TLInstance* dayNight = StadiumOnLayer<TLInstance, 0>(presentation, "day night")) dayNight->m_bVisible = 0;
}

// Shows new picture memory in the image's texture.
void StadiumReplaceTexture(AsyncImage* image) {
  // Nothing is replaced while the image has no picture memory or its texture cannot be loaded.
  if (image == nullptr || image->mTextureMemory == nullptr || !glTextureLoad(image->mTextureHandle)) return;
  glFinish();
  if (glTextureReplace(image->mTextureHandle, image->mTextureMemory, image->mTextureSize)) glDiscardFrame(1);
}

}  // namespace

const StadiumEntry& StadiumEntryAt(int position) {
  // A position out of range falls back to row 0 instead of reading past the table; STAD_NUM itself
  // is valid and gives the locked row.
  const StadiumRow& row = kStadiumRows[position < 0 || position > STAD_NUM ? 0 : position];
#if TZ_RELEASE
  return row.release;
#else
  return row.dev;
#endif
}

u32 StadiumDescriptionAt(int position) {
  // The same fallback as in StadiumEntryAt keeps text and picture on one row.
  const StadiumRow& row = kStadiumRows[position < 0 || position > STAD_NUM ? 0 : position];
#if TZ_RELEASE
  return row.releaseDescription;
#else
  return row.devDescription;
#endif
}

// Stadiums without a case have no unlock condition. With no game information at all, every stadium
// counts as open.
bool StadiumLocked(eStadiumID stadium) {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info == nullptr) return false;
  switch (stadium) {
    case STAD_HG_FENNET: return !info->IsRuvvaUnlocked();
    case STAD_POKKO_STADIUM: return !info->IsPokkoUnlocked();
    case STAD_SUPER_STADIUM: return !info->IsSuperStadiumUnlocked();
    case STAD_FORBIDDEN_DOME: return !info->IsForbiddenUnlocked();
    default: return false;
  }
}

// The scene owns its image loaders, the scratch buffer and the ticker. The buffer goes back
// through tzFree because it came from TZ_MALLOC.
StadiumSelectSceneV2::~StadiumSelectSceneV2() {
  for (AsyncImage*& image : mImages) {
    delete image;
    image = nullptr;
  }
  tzFree(mTempTextureBuffer);
  mTempTextureBuffer = nullptr;
  delete m_pTicker;
}

// SceneCreated uses this to queue the loads; turns move picture memory instead, so a lock that
// changes while the scene is open does not alter the pictures already queued.
const char* StadiumSelectSceneV2::PictureAt(int offset) const {
  const int position = StadiumWrap(mStadiumIndex + offset);
#if TZ_RELEASE
  // A locked stadium's place on the ring shows the locked picture.
  if (StadiumLocked(StadiumEntryAt(position).stadium)) return StadiumEntryAt(STAD_NUM).picture;
#endif
  return StadiumEntryAt(position).picture;
}

void StadiumSelectSceneV2::SceneCreated() {
  FEPresentation* presentation = m_pFEPresentation;
  char name[16];
  for (int i = 0; i < STADIUM_SELECT_IMAGES; ++i) {
    std::snprintf(name, sizeof(name), "stadium_%c", 'A' + i);
    TLImageInstance* image = StadiumOnLayer<TLImageInstance, TLAT_IMAGE>(presentation, name);
    // Frees the loader of an earlier SceneCreated; on the first run the pointer is null and delete
    // does nothing.
    delete mImages[i];
    mImages[i] = AsyncImageCreate(STADIUM_SELECT_BUNDLE, image);
  }
  // Images 1 and 2 are the two that a slide can bring to the front. Their colours are kept here,
  // before CheckIfLocked can overwrite them.
  for (int k = 0; k < 2; ++k) {
    const AsyncImage* front = mImages[1 + k];
    if (front->mImageInstance != nullptr) mAuthoredColour[k] = front->mImageInstance->GetAssetColour();
  }
  // Position 0 has no unlock condition in either program's order, so the opening state needs no
  // lock check.
  mStadiumIndex = 0;
  m_pTicker = CreateSceneTicker(presentation);
  if (m_pTicker != nullptr) m_pTicker->SetDisplayMessage(StadiumDescriptionAt(0));
  // k is the ring place: at index 0, k = 0 loads position 3 into image 6, and k = 4 loads position
  // 0 into image 1, the front image after a LEFT slide.
  for (int k = 0; k < STADIUM_SELECT_IMAGES; ++k) mImages[STADIUM_RING[k]]->QueueLoad(PictureAt(k - kFrontOffset), true);
  // Must agree with the LEFT slide made active below, since the first turn picks its reset by this
  // value.
  mLastDirection = DIR_LEFT;
  mTempTextureBufferSize = -1;
  ShowStadiumName();
  if (presentation != nullptr) {
    // The lookup sees the active slide alone, so the item is hidden on the starting slide and
    // again on RIGHT before LEFT is made active.
    StadiumHideDayNight(presentation);
    presentation->SetActiveSlide("RIGHT");
    StadiumHideDayNight(presentation);
    presentation->SetActiveSlide("LEFT");
  }
}

// Call this after SetActiveSlide, because the text item is looked up on the active slide.
void StadiumSelectSceneV2::ShowStadiumName() {
  const eStadiumID stadium = StadiumEntryAt(mStadiumIndex).stadium;
  u32 id = StadiumNameStringId(stadium);
#if TZ_RELEASE
  if (StadiumLocked(stadium)) id = LOC_STADIUM_LOCKED_NAME;
#endif
  OverlayShowStringId(StadiumOnLayer<TLTextInstance, TLAT_TEXT>(m_pFEPresentation, "stadiumname"), id);
}

void StadiumSelectSceneV2::CheckIfLocked(eStadiumID stadium) {
#if TZ_RELEASE
  // The locked picture stands in for a tint.
  (void)stadium;
#else
  // mLastDirection must already describe the new turn: DIR_LEFT means image 1 is in front,
  // DIR_RIGHT image 2.
  const int k = mLastDirection == DIR_LEFT ? 0 : 1;
  TLImageInstance* front = mImages[1 + k] != nullptr ? mImages[1 + k]->mImageInstance : nullptr;
  if (front == nullptr) return;
  front->SetAssetColour(StadiumLocked(stadium) ? STADIUM_LOCKED_TINT : mAuthoredColour[k]);
#endif
}

void StadiumSelectSceneV2::CopyPicture(const void* source, u32 sourceSize, int destination) {
  AsyncImage* image = mImages[destination];
  if (source == nullptr || image == nullptr || image->mTextureMemory == nullptr) return;
  if (sourceSize != image->mTextureSize) {
    OSReport("StadiumSelectSceneV2: a %u-byte picture does not fit image %d's %u bytes; not moved\n", sourceSize,
             destination, image->mTextureSize);
    return;
  }
  // The copy overwrites the destination's memory in place and leaves its size field alone, which
  // is why the sizes have to be equal.
  std::memcpy(image->mTextureMemory, source, sourceSize);
  StadiumReplaceTexture(image);
}

// Rotates the pictures by one place with a single spare buffer. After a slide the current picture
// is in image 1 or 2; the matching chain moves it to image 0, the middle of both chains, from
// which either slide can start.
void StadiumSelectSceneV2::MoveAlongRing(const int (&chain)[STADIUM_SELECT_IMAGES]) {
  // chain[0] goes to the scratch buffer, chain[i + 1] into chain[i], the scratch into chain[6].
  if (mTempTextureBuffer == nullptr && mImages[0] != nullptr && mImages[0]->mTextureSize != 0) {
    mTempTextureBufferSize = static_cast<s32>(mImages[0]->mTextureSize);
    mTempTextureBuffer = TZ_MALLOC(u32(mTempTextureBufferSize), kScratchAlignment, true, "StadiumSelect");
  }
  const AsyncImage* first = mImages[chain[0]];
  bool saved = false;
  if (mTempTextureBuffer != nullptr && first != nullptr && first->mTextureMemory != nullptr) {
    if (first->mTextureSize == u32(mTempTextureBufferSize)) {
      std::memcpy(mTempTextureBuffer, first->mTextureMemory, first->mTextureSize);
      saved = true;
    } else {
      OSReport("StadiumSelectSceneV2: image %d's %u-byte picture does not fit the %d-byte scratch buffer\n", chain[0],
               first->mTextureSize, mTempTextureBufferSize);
    }
  }
  // Ascending order matters: an image is overwritten only after its own picture has gone to the
  // place before it. Running backwards would spread one picture over the ring.
  for (int i = 0; i + 1 < STADIUM_SELECT_IMAGES; ++i) {
    const AsyncImage* source = mImages[chain[i + 1]];
    if (source != nullptr) CopyPicture(source->mTextureMemory, source->mTextureSize, chain[i]);
  }
  // The saved picture goes to the far end. With stadium 0 current, image 6 holds position 3; after
  // a first turn to stadium 1, image 5 holds it as offset +2.
  if (saved) CopyPicture(mTempTextureBuffer, u32(mTempTextureBufferSize), chain[STADIUM_SELECT_IMAGES - 1]);
  for (int i = 0; i < 3; ++i) StadiumReplaceTexture(mImages[i]);
}

void StadiumSelectSceneV2::ResetFromLeft() {
  // Image 1's picture goes to image 0, image 0's to image 2, and image 6's wraps round to image 5.
  static const int kChain[STADIUM_SELECT_IMAGES] = {6, 3, 2, 0, 1, 4, 5};
  MoveAlongRing(kChain);
}

void StadiumSelectSceneV2::ResetFromRight() {
  // The mirror of the left chain: image 2's picture goes to image 0, image 0's to image 1, and
  // image 5's wraps round to image 6.
  static const int kChain[STADIUM_SELECT_IMAGES] = {5, 4, 1, 0, 2, 3, 6};
  MoveAlongRing(kChain);
}

// Also called while a slide plays, so loading goes on when input is held off.
void StadiumSelectSceneV2::PollImages() {
  for (AsyncImage* image : mImages)
    if (image != nullptr) AsyncImageAdvance(image);
}

void StadiumSelectSceneV2::Update(float dt) {
  BaseSceneHandler::Update(dt);
  FEPresentation* presentation = m_pFEPresentation;
  const TLSlide* slide = StadiumActiveSlide(presentation);
  // Presses are ignored while a pop is queued or the slide still runs; a turn begun halfway would
  // move the pictures under an unfinished animation. A slide from 0 s lasting 0.5 s blocks input
  // until 0.5 s.
  if (FEIsPopQueuedFor(this) || g_pFEInput == nullptr ||
      (slide != nullptr && presentation->m_fCurrentTime < slide->m_fStartTime + slide->m_fDuration)) {
    PollImages();
    return;
  }
  if (m_pTicker != nullptr) m_pTicker->Update(dt);
  const bool right = g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_RIGHT, true);
  // Right wins when both directions arrive in one frame, so a frame makes one step at most.
  const bool left = !right && g_pFEInput->IsAutoPressed(FE_ALL_PADS, PAD_DPAD_LEFT, true);
  GameSceneManager* manager = GameSceneManager::s_pInstance;
  if (right || left) {
    mStadiumIndex = StadiumWrap(mStadiumIndex + (right ? 1 : -1));
    // The names cross over: stepping right to the next stadium turns the ring left.
    if (presentation != nullptr) presentation->SetActiveSlide(right ? "LEFT" : "RIGHT");
    // Chosen by the previous slide, not by this press, because it is the previous slide's
    // displacement that must be undone. From the opening state, right and then left run
    // ResetFromLeft both times.
    if (mLastDirection == DIR_LEFT) {
      ResetFromLeft();
    } else {
      ResetFromRight();
    }
    // Set after the reset, which needs the old direction, and before CheckIfLocked, which needs
    // the new one.
    mLastDirection = right ? DIR_LEFT : DIR_RIGHT;
#if TZ_RELEASE
    // Interim: the move leaves the button legend as it is until the release
    // program's legend places its buttons.
    PlaySceneSound("sfx_toggle_stadium");
#else
    PlaySceneSound(right ? "sfx_option_scroll_right" : "sfx_option_scroll_left");
#endif
    const eStadiumID stadium = StadiumEntryAt(mStadiumIndex).stadium;
    CheckIfLocked(stadium);
    ShowStadiumName();
    if (m_pTicker != nullptr) {
      // The ticker gets the text item of the newly active slide before its new message is set.
      if (TLTextInstance* ticker = StadiumOnLayer<TLTextInstance, TLAT_TEXT>(presentation, "TickerText"))
        m_pTicker->ApplyNewTextInstancePointer(ticker, SCROLL_TEXT_BOX_WIDTH, SCROLL_TEXT_BOX_HEIGHT);
      m_pTicker->SetDisplayMessage(StadiumLocked(stadium) ? LOC_STADIUM_LOCKED : StadiumDescriptionAt(mStadiumIndex));
    }
    PollImages();
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, PAD_BUTTON_A, false)) {
    const eStadiumID stadium = StadiumEntryAt(mStadiumIndex).stadium;
    if (StadiumLocked(stadium)) {
      PlaySceneSound("sfx_deny");
      return;
    }
    GameInfoManager* info = GameInfoManager::s_pInstance;
#if TZ_RELEASE
    PlaySceneSound("sfx_accept_stadium");
    if (info != nullptr) info->SetStadium(stadium);
    if (manager != nullptr) {
      // Popping first lets the loading scene take this scene's level instead of lying above it.
      manager->Pop();
      BaseSceneHandler* loading = manager->Push(SCENE_SUPER_LOADING, SCREEN_FORWARD, false);
      if (loading != nullptr) static_cast<SuperLoadingScene*>(loading)->SetTransitionType(TT_IN);
    }
#else
    // With replace false, this scene stays on the stack beneath the transition.
    if (manager != nullptr) manager->Push(SCENE_LOADING_TRANSITION, SCREEN_FORWARD, false);
    if (info != nullptr) info->SetStadium(stadium);
    PlaySceneSound("sfx_accept");
#endif
    return;
  }
  if (g_pFEInput->JustPressed(FE_ALL_PADS, PAD_BUTTON_B, false)) {
    // With replace true, the captain scene takes this scene's level. Its phase is set on the
    // handler that Push returns, which is null when the push was refused.
    BaseSceneHandler* captains = manager != nullptr ? manager->Push(SCENE_CHOOSE_CAPTAINS, SCREEN_BACK, true) : nullptr;
    if (captains != nullptr) static_cast<ChooseCaptainsSceneV2*>(captains)->mDesiredSceneType = ST_CHOOSE_SIDES;
    PlaySceneSound("sfx_back");
    return;
  }
  PollImages();
}
