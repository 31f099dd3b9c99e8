// The pre-match loading scene.
#include "global/src/fe/superloadingscene.h"

#include "engine/global/src/core/format.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/loader/bundle.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/overlay/overlaymanager.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/main/gameclock.h"
#include "sdk/os/os.h"

namespace {

// Shows the two teams, the stadium and any league standings around a match load. Creation picks
// the appearing or disappearing slide from mType, loads the portraits from their bundle and keeps
// their texture handles and image instances. Update later puts those handles into the images in a
// single frame, once the package's own textures are valid. When the slide has ended, the incoming
// scene starts the loading music and requests the match state, while the outgoing one pops itself
// from the overlay stack.
constexpr const char* kLoadingLayer = "Layer";
constexpr const char* kAppearSlide = "appear";
constexpr const char* kDisappearSlide = "disappear";
// The order has to match the portraits table in BuildAndLoadPortraits: captain then outline for
// the left side, then the same for the right. Texture handles and image instances use the same
// index.
constexpr const char* kImageNames[LOADING_PORTRAITS] = {"leftimage", "leftimage2", "rightimage", "rightimage2"};
constexpr const char* kStatsNames[LOADING_STATS_LINES] = {"stats_left1", "stats_left2", "stats_right1",
                                                          "stats_right2"};
constexpr u32 LOC_NOT_YET_DEFINED = 0x094D126Fu;
constexpr u32 LOC_STATS_PLACE = 0xF0BEFFA7u;    // "{0}": a side's place
constexpr u32 LOC_STATS_POINTS = 0x18CDE978u;   // "{0}": a side's points
// Indexed directly by eStadiumID, so the entries have to follow the enum's order.
constexpr u32 kStadiumNames[STAD_NUM] = {0x8FFCBC02u, 0x9034EDEBu, 0xBDD19EF9u, 0x90B1B10Cu,
                                         0x90DD9376u, 0x90743D99u, 0xC7B104A1u};
constexpr u32 kPortraitAlignment = 32;
constexpr int kPortraitNameLength = 128;
// Size of the local standings and order arrays; the team count is clamped to it before either is
// filled.
constexpr int kMaxStandings = 8;

TLSlide* LoadingActiveSlide(FEPresentation* presentation) {
  return presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
}

template <typename T, u32 kType>
T* LoadingFind(FEPresentation* presentation, const char* name) {
  TLSlide* slide = LoadingActiveSlide(presentation);
  return slide != nullptr ? FEFinder<T, kType>::Find(slide, kLoadingLayer, name) : nullptr;
}

// Which portraits the program shows: the release program only the captains.
bool LoadingPortraitShown(int index) {
#if TZ_RELEASE
  return index == 0 || index == 2;
#else
  (void)index;
  return true;
#endif
}

}  // namespace

u32 StadiumNameStringId(eStadiumID stadium) {
  if (stadium < 0 || stadium >= STAD_NUM) return LOC_NOT_YET_DEFINED;
  return kStadiumNames[stadium];
}

SuperLoadingScene::SuperLoadingScene() = default;
SuperLoadingScene::~SuperLoadingScene() = default;

bool SuperLoadingScene::ActiveSlideFinished() const {
  const TLSlide* slide = LoadingActiveSlide(m_pFEPresentation);
  // Without an active slide the scene never counts as finished, so Update neither requests the
  // match nor pops.
  if (slide == nullptr) return false;
  return m_pFEPresentation->m_fCurrentTime >= slide->m_fStartTime + slide->m_fDuration;
}

void SuperLoadingScene::SceneCreated() {
  FEPresentation* presentation = m_pFEPresentation;
  // The slide is chosen first because the lookups below search the active slide.
  if (presentation != nullptr) presentation->SetActiveSlide(mType == TT_OUT ? kDisappearSlide : kAppearSlide);
  GameInfoManager* info = GameInfoManager::s_pInstance;
  const eTeamID home = info != nullptr ? info->GetTeam(0) : TEAM_INVALID;
  const eTeamID away = info != nullptr ? info->GetTeam(1) : TEAM_INVALID;
  BuildAndLoadPortraits(home, away);
  for (int i = 0; i < LOADING_PORTRAITS; ++i) {
    mImageInstances[i] = LoadingFind<TLImageInstance, TLAT_IMAGE>(presentation, kImageNames[i]);
    if (!LoadingPortraitShown(i) && mImageInstances[i] != nullptr) mImageInstances[i]->m_bVisible = 0;
  }
  const eStadiumID stadium = info != nullptr ? info->GetStadium() : STAD_INVALID;
  OverlayShowStringId(LoadingFind<TLTextInstance, TLAT_TEXT>(presentation, "stadiumname"),
                      StadiumNameStringId(stadium));
  DisplayCupInfo();
#if TZ_RELEASE
  // Hidden for other languages, and also when there is no localization object.
  if (TLInstance* period = LoadingFind<TLInstance, TLAT_COMPONENT>(presentation, "period"))
    period->m_bVisible = g_pLocalization != nullptr && g_pLocalization->GetLanguage() == tzLocalization::LangGerman;
#endif
}

void SuperLoadingScene::BuildAndLoadPortraits(eTeamID home, eTeamID away) {
  using namespace CaptainSidekickFilename;
  struct Portrait {
    Type type;
    eTeamID team;
    int right;
  } const portraits[LOADING_PORTRAITS] = {
      {TYPE_CAPTAIN, home, 0}, {TYPE_CAPTAIN_OUTLINE, home, 0}, {TYPE_CAPTAIN, away, 1}, {TYPE_CAPTAIN_OUTLINE, away, 1}};
  BundleFile* bundle = new BundleFile;
  if (!bundle->Open(LOADING_PORTRAIT_BUNDLE)) {
    OSReport("SuperLoadingScene: the portrait bundle \"%s\" cannot be opened; the package's pictures stay\n",
             LOADING_PORTRAIT_BUNDLE);
    delete bundle;
    return;
  }
  for (int i = 0; i < LOADING_PORTRAITS; ++i) {
    // Cleared before anything can fail, so each continue below leaves this image without a
    // replacement and Update skips it.
    mTextureHandles[i] = LOADING_NO_TEXTURE;
    if (!LoadingPortraitShown(i)) continue;
    char name[kPortraitNameLength];
    name[0] = 0;
    Build(portraits[i].type, name, kPortraitNameLength, portraits[i].team, portraits[i].right);
    BundleFileDirectoryEntry entry;
    // An empty name, a missing entry and an entry of size zero are all turned away before memory
    // is allocated.
    if (name[0] == 0 || !bundle->GetFileInfo(name, &entry, false) || entry.nSize == 0) {
      OSReport("SuperLoadingScene: the bundle has no portrait \"%s\"; the package's picture stays\n", name);
      continue;
    }
    void* data = TZ_MALLOC(entry.nSize, kPortraitAlignment, true, "SuperLoadingScene");
    // The name's hash serves as the texture handle, so the same portrait gets the same handle in a
    // later match.
    const u32 handle = tzStringHash(name);
    if (!bundle->LoadFile(name, data)) {
      OSReport("SuperLoadingScene: the portrait \"%s\" could not be read\n", name);
    } else if (glTextureAdd(handle, data, entry.nSize) || glTextureLoad(handle)) {
      // A texture left by an earlier match under the same name is the same picture.
      mTextureHandles[i] = handle;
    } else {
      OSReport("SuperLoadingScene: the graphics layer refused the portrait \"%s\"\n", name);
    }
    // Freed after success and failure alike, which relies on the graphics layer no longer needing
    // this memory once the calls above return.
    tzFree(data);
  }
  bundle->Close();
  delete bundle;
}

void SuperLoadingScene::DisplayCupInfo() {
  FEPresentation* presentation = m_pFEPresentation;
  TLTextInstance* texts[LOADING_STATS_LINES];
  for (int i = 0; i < LOADING_STATS_LINES; ++i)
    texts[i] = LoadingFind<TLTextInstance, TLAT_TEXT>(presentation, kStatsNames[i]);
  auto hideAll = [&texts]() {
    for (TLTextInstance* text : texts)
      if (text != nullptr) text->m_bVisible = 0;
  };
  GameInfoManager* info = GameInfoManager::s_pInstance;
  // The lines are for league play: outside a cup or tournament, and in the knockout part of
  // either, they are all hidden.
  if (info == nullptr || !info->IsInCupOrTournamentMode() || (info->IsInCupMode() && info->mDoingKnockout) ||
      (info->mCurrentMode == GM_TOURNAMENT && info->mCustomTournamentInfo.m_tournMode == TM_KNOCKOUT)) {
    hideAll();
    return;
  }
  int count = info->GetNumPlayingTeams();
  if (count > kMaxStandings) count = kMaxStandings;
  if (count < 0) count = 0;
  TeamStats standings[kMaxStandings];
  // Works on copies, so sorting cannot disturb the stored statistics.
  for (int i = 0; i < count; ++i) standings[i] = info->mPreviousTeamStats[i];
  const eTeamID sides[2] = {info->GetTeam(0), info->GetTeam(1)};
  // Holds each side's record index; -1 means that its team was not found. The search stops at the
  // first match.
  int records[2] = {-1, -1};
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < count && records[s] < 0; ++i)
      if (standings[i].mTeamIndex == sides[s]) records[s] = i;
  int order[kMaxStandings];
  // Starts as 0, 1, 2 and so on, so without a StatsTracker the places simply follow the order of
  // the records.
  for (int i = 0; i < kMaxStandings; ++i) order[i] = i;
  // The ranking has to come back in order while standings keeps its arrangement, because
  // records[s] still indexes standings when the points are read below.
  if (StatsTracker::s_pInstance != nullptr) StatsTracker::s_pInstance->GetSortedTeamStats(standings, count, order, count);
  for (int s = 0; s < 2; ++s) {
    // Side 0 uses texts 0 and 1, side 1 uses 2 and 3, as laid out in kStatsNames; the buffers are
    // split the same way.
    TLTextInstance* place = texts[2 * s];
    TLTextInstance* points = texts[2 * s + 1];
    if (records[s] < 0) {
      // A side whose team has no standings record has nothing to show.
      OSReport("SuperLoadingScene: side %d's team %d is not in the standings; its lines are hidden\n", s,
               static_cast<int>(sides[s]));
      if (place != nullptr) place->m_bVisible = 0;
      if (points != nullptr) points->m_bVisible = 0;
      continue;
    }
    // Finds where the side's record stands in the ranking. If order is 2, 0, 1 and the side has
    // record 0, position becomes 1 and is shown as place 2.
    int position = 0;
    for (int i = 0; i < count; ++i)
      if (order[i] == records[s]) position = i;
    OverlayShowText(place, OverlayCopyText(mStatsBuffers[2 * s], LOADING_STATS_LENGTH,
                                           Format(OverlayLocString(LOC_STATS_PLACE), OverlayNumber(position + 1))));
    OverlayShowText(points, OverlayCopyText(mStatsBuffers[2 * s + 1], LOADING_STATS_LENGTH,
                                            Format(OverlayLocString(LOC_STATS_POINTS),
                                                   OverlayNumber(standings[records[s]].mNumPoints))));
  }
}

void SuperLoadingScene::Update(float dt) {
  BaseSceneHandler::Update(dt);
  mElapsedTime += dt;
  if (!mAlreadySwappedTextures) {
    bool valid = true;
    for (int i = 0; i < LOADING_PORTRAITS; ++i) {
      const TLImageInstance* image = mImageInstances[i];
      // Images that are not shown or were not found do not delay the swap. If none remain, it
      // completes on the first update with nothing to replace.
      if (!LoadingPortraitShown(i) || image == nullptr) continue;
      if (image->m_pTextureResource == nullptr || image->m_pTextureResource->m_bValid == 0) valid = false;
    }
    if (valid) {
      // All together, in one frame; a portrait that failed to load keeps the package's picture.
      for (int i = 0; i < LOADING_PORTRAITS; ++i) {
        TLImageInstance* image = mImageInstances[i];
        if (!LoadingPortraitShown(i) || image == nullptr || mTextureHandles[i] == LOADING_NO_TEXTURE) continue;
        // The handle is replaced in the texture resource, not in the image instance, so any other
        // image using that resource changes with it.
        if (image->m_pTextureResource != nullptr) image->m_pTextureResource->m_glTextureHandle = mTextureHandles[i];
      }
      mAlreadySwappedTextures = true;
    }
  }
  if (!ActiveSlideFinished()) return;
  if (mType == TT_IN) {
    // Update keeps running after the slide has ended; the flag makes the audio and state change
    // happen once.
    if (mRequestedMatch) return;
    mRequestedMatch = true;
    // The running streams are stopped before the stream buffers are set up anew, and the loop
    // music starts on the new setup.
    AudioLoader::StopStreaming();
    Audio::ConfigureStreamBuffers(2);
    AudioLoader::PlayLoadLoopMusic();
    tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
  } else if (mType == TT_OUT) {
    OverlayManager* overlays = OverlayManager::s_pInstance;
    // Pop takes no handler, so this scene first makes sure that it is on top. The queued check
    // keeps a further update from asking for a second pop.
    if (overlays != nullptr && overlays->GetTopHandler() == this && !FEIsPopQueuedFor(this)) overlays->Pop();
  }
}
