// The choose-captain component.
#include "global/src/fe/choosecaptaincomponent.h"

#include <cstdio>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/fe/gridcomponents.h"
#include "sdk/os/os.h"

namespace {

// Slides of the grid parents, the name components and the portraits.
constexpr const char* kGridIn = "IN";
constexpr const char* kGridOut = "OUT";
constexpr const char* kGridSelect = "SELECT";
// Name texts are looked up on whichever slide is active, so the callers that set both names show
// kNameBothSlide first and only then call SetSidekickName.
constexpr const char* kNameCaptainSlide = "Slide1";
constexpr const char* kNameBothSlide = "Slide2";
constexpr const char* kPortraitShownSlide = "Slide1";
constexpr const char* kLayer = "Layer";
constexpr const char* kLogoName = "component";

// One row per side. The picture arrays follow the order of mAsyncImage: entries 0 to 2 are the
// captain's, and entries 3 and 4 are the sidekick's, found here as sidekickImages[0] and [1].
struct SideNames {
  const char* captainPortrait;
  const char* captainImages[CHOOSE_CAPTAIN_CAPTAIN_IMAGES];
  const char* sidekickPortrait;
  const char* sidekickImages[CHOOSE_CAPTAIN_IMAGES - CHOOSE_CAPTAIN_CAPTAIN_IMAGES];
  const char* captainGrid;
  const char* sidekickGrid;
  const char* names;
  char letter;
  const char* enterSound;
  const char* exitSound;
  const char* sidekickIcon;
};

// Indexed by side, 0 for left and 1 for right. The letter goes into the picture file names, so it
// has to agree with the files as well as with the scene's names.
const SideNames kSides[CHOOSE_CAPTAIN_SIDES] = {
    {"LEFT_CAPT", {"CAPT_L", "CAPT_L_OUT", "CAPT_L_WHITE"}, "LEFT_SK", {"SK_L", "SK_L_OUT"}, "CAPTAIN_CHOOSER_LEFT",
     "CHOOSE_SIDEKICKS_LEFT", "CAPTAIN_NAME_LEFT", 'l', "sfx_character_group_left_enter",
     "sfx_character_group_left_exit", "sidekick icon left"},
    {"RIGHT_CAPT", {"CAPT_R", "CAPT_R_OUT", "CAPT_R_WHITE"}, "RIGHT_SK", {"SK_R", "SK_R_OUT"}, "CAPTAIN_CHOOSER_RIGHT",
     "CHOOSE_SIDEKICKS_RIGHT", "CAPTAIN_NAME_RIGHT", 'r', "sfx_character_group_right_enter",
     "sfx_character_group_right_exit", "sidekick icon right"},
};

// The portrait name patterns: the captain's three from the team word and the
// side letter, the sidekick's two from the sidekick word, the team word and
// the letter.
constexpr const char* kCaptainPatterns[CHOOSE_CAPTAIN_CAPTAIN_IMAGES] = {
    "fe/loadingscreens/%s_%c", "fe/loadingscreens/%s_%c_bg", "fe/loadingscreens/%s_%c_white"};
// The order of the placeholders is tied to the snprintf call in QueueLoadSidekick: sidekick word,
// team word, side letter. Changing one without the other would build names of files that do not
// exist.
constexpr const char* kSidekickPatterns[CHOOSE_CAPTAIN_IMAGES - CHOOSE_CAPTAIN_CAPTAIN_IMAGES] = {
    "fe/loadingscreenssidekicks/%s_%s_%c", "fe/loadingscreenssidekicks/%s_%s_%c_bg"};

// Without an input object every button reads as not pressed. The remap flag is handed through
// unchanged; callers pass true for the d-pad directions and false for A and B.
bool CaptainPadPressed(int pad, int button, bool remap) {
  return g_pFEInput != nullptr && g_pFEInput->JustPressed(static_cast<eFEINPUT_PAD>(pad), button, remap);
}

// Without a game info object the team counts as locked.
bool SuperTeamUnlocked() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  return info != nullptr && info->IsSuperTeamUnlocked();
}

// Holds for sides 0 and 1 only; any other value gives an index outside the per-side arrays.
int OtherSide(int side) { return 1 - side; }

// Searches the presentation's active slide alone, so that slide must already be the right one when
// SceneCreated runs. A missing component is reported and comes back as null, which ShowComponent
// and ChooserSlideOf accept.
TLComponentInstance* FindLayerComponent(FEPresentation* presentation, const char* name) {
  TLSlide* slide = presentation != nullptr ? presentation->m_pActiveSlide : nullptr;
  TLComponentInstance* found = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, kLayer, name);
  if (found == nullptr) OSReport("IChooseCaptain: the component \"%s\" is missing from the scene\n", name);
  return found;
}

// Gives the slide active at this moment, not a fixed one. Whatever is found through it belongs to
// that slide, so a slide change has to come before the lookup.
TLSlide* ChooserSlideOf(TLComponentInstance* component) {
  return component == nullptr || component->GetComponent() == nullptr ? nullptr : component->GetActiveSlide();
}

}  // namespace

// ---- names -------------------------------------------------------------------------------

void IChooseCaptain::NameComponent::SetTextName(const char* name, unsigned long id) {
  // The text is looked up again on each call because ShowSlide may have changed the active slide
  // since the last one. A slide without that text is left alone.
  TLTextInstance* text = FEFinder<TLTextInstance, TLAT_TEXT>::Find(ChooserSlideOf(mComponent), name);
  if (text == nullptr) return;
  // Id 0 means "no name" and hides the text; a later call with a real id makes it visible again.
  if (id == 0) {
    text->m_bVisible = 0;
    return;
  }
  text->m_LocStrId = static_cast<u32>(id);
  text->m_OverloadFlags |= TL_TEXT_OVERLOAD_LOC_STRING;
  text->m_bVisible = 1;
}

void IChooseCaptain::NameComponent::SetCaptainName(unsigned long id) { SetTextName(mCaptainObjName, id); }

void IChooseCaptain::NameComponent::SetSidekickName(unsigned long id) { SetTextName(mSidekickObjName, id); }

void IChooseCaptain::NameComponent::SetCaptainLogo(const char* slide) {
  TLComponentInstance* logo = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(ChooserSlideOf(mComponent), kLogoName);
  if (logo == nullptr) return;
  // A null slide name hides the logo, the counterpart of id 0 for the texts. Otherwise the logo's
  // slides are picked by the team word from GetTeamName.
  if (slide == nullptr) {
    logo->m_bVisible = 0;
    return;
  }
  logo->SetActiveSlide(slide);
  if (logo->GetActiveSlide() == nullptr) OSReport("IChooseCaptain: the logo has no slide \"%s\"\n", slide);
  logo->m_bVisible = 1;
}

void IChooseCaptain::NameComponent::ShowSlide(const char* slide) {
  if (mComponent == nullptr) return;
  mComponent->SetActiveSlide(slide);
  // The zero-time update comes straight after the slide change, so the component has been updated
  // on its new slide before callers look up texts there, without any time being added.
  mComponent->Update(0.0f);
}

// ---- helpers -------------------------------------------------------------------------------

u32 IChooseCaptain::CaptainNameId(eTeamID team, bool lockedSubstitution) {
  // The substitution is asked for only while captains are being browsed, in Update and on entering
  // PHASE_CHOOSING_CAPTAIN. Callers naming a captain already chosen, or stepping back to one, pass
  // false and get the real name.
  if (lockedSubstitution && team == TEAM_DERIVEV && !SuperTeamUnlocked()) return CHOOSE_CAPTAIN_LOCKED_NAME;
  return GetLOCTeamName(team);
}

u32 IChooseCaptain::SidekickNameId(eSidekickID sidekick) {
  const eCharacterClass characterClass = ConvertToCharacterClass(sidekick);
  // The invalid class is caught before it can be used as an index into CCToStringName; the caller
  // still gets an id, that of a placeholder string.
  if (characterClass == CHARACTER_CLASS_INVALID) return tzStringLowerHash("NOT_YET_DEFINED");
  return CCToStringName[characterClass];
}

// Sounds are addressed by the lower-case hash of their name, so the case of the name passed in
// does not matter.
void IChooseCaptain::PlaySound(const char* name) const { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

void IChooseCaptain::PlayStayAccept() const {
#if TZ_RELEASE
  PlaySound("sfx_accept_no_screen_change");
#else
  PlaySound("sfx_accept");
#endif
}

void IChooseCaptain::PlayStayBack() const {
#if TZ_RELEASE
  PlaySound("sfx_back_no_screen_change");
#else
  PlaySound("sfx_back");
#endif
}

// Only release builds sound a grid's coming and going; in other builds the call does nothing and
// the parameters are voided to keep the compiler quiet.
void IChooseCaptain::GridOpened(int side, bool opened) const {
#if TZ_RELEASE
  PlaySound(opened ? kSides[side].enterSound : kSides[side].exitSound);
#else
  (void)side;
  (void)opened;
#endif
}

// Derives the icon wholly from the side's current phase and team, so it must run after
// mCurrentPhase has been changed. The three phase methods therefore call it as their last step.
void IChooseCaptain::UpdateSidekickIcon(int side) {
#if TZ_RELEASE
  TLComponentInstance* icon = mSidekickIcons[side];
  if (icon == nullptr) return;
  // TEAM_DERIVEV plays without a chosen sidekick, so it gets no icon even when ready.
  const bool shown = mComponentState[side].mCurrentPhase == PHASE_READY && mHomeAwayTeam[side] != TEAM_DERIVEV;
  if (shown) icon->SetActiveSlide(GetSidekickName(mHomeAwaySidekicks[side]));
  icon->m_bVisible = shown ? 1 : 0;
#else
  (void)side;
#endif
}

void IChooseCaptain::ShowComponent(TLComponentInstance* component, bool visible) {
  if (component != nullptr) component->m_bVisible = visible ? 1 : 0;
}

// Puts a grid's parent on a slide, then rebuilds what the grid holds about its cells and recolours
// them. The order matters: the instance table is rebuilt after the parent has changed slide and
// been updated, so it is not gathered from the old slide.
template <typename Grid>
void IChooseCaptain::RefreshGrid(Grid* grid, const char* slide, int side) {
  if (grid == nullptr) return;
  if (TLComponentInstance* parent = grid->mParentComponent) {
    parent->SetActiveSlide(slide);
    parent->Update(0.0f);
  }
  grid->RebuildInstanceTable();
  grid->RefreshAllColours();
  // This compares addresses, not text. It works because callers pass the kGrid constants
  // themselves; an "OUT" string from elsewhere could be taken for an opening and play the enter
  // sound.
  GridOpened(side, slide != kGridOut);
}

// Called after RefreshGrid, with flags that follow the slide: IN hides the highlight and arms it
// for the end of the animation, OUT hides it without arming, and SELECT shows it at once. Passing
// arm as false does not clear a flag set earlier.
template <typename Grid>
void IChooseCaptain::RebindHighlight(Grid* grid, bool visible, bool arm) {
  if (grid == nullptr) return;
  grid->RebindHighliteComponent(GRID_REBIND_HIGHLIGHT_NAME);
  grid->SetHighlightVisible(visible);
  if (arm) grid->mHighliteVisibilityAtAnimEnd = true;
}

// Lifts the locks in both grids, not just one side's, because a side stepping back to its captains
// gives its captain up for the other side too. Callers must then call LockOtherSidesCaptain to put
// back the lock that still applies.
void IChooseCaptain::ReactivateCaptainGrids() {
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    ICaptainGridComponent* grid = mCaptainGridComponents[side];
    if (grid == nullptr) continue;
    grid->RebuildInstanceTable();
    grid->SetAllCellsActive(true);
  }
}

// Locks in this side's grid the captain the other side has already accepted. While the other side
// is idle or still browsing captains its selection is only a highlight, so nothing is locked.
void IChooseCaptain::LockOtherSidesCaptain(int side) {
  const int other = OtherSide(side);
  const Phase otherPhase = mComponentState[other].mCurrentPhase;
  if (otherPhase != PHASE_CHOOSING_SIDEKICK && otherPhase != PHASE_READY) return;
  if (mCaptainGridComponents[side] == nullptr || mCaptainGridComponents[other] == nullptr) return;
  mCaptainGridComponents[side]->LockCell(mCaptainGridComponents[other]->GetSelectedItem());
}

// Off an inactive cell: one silent move down, then down through the column
// (each move sounding) until an active cell; a move that would come back to
// the cell where the column's sweep began goes right instead and starts the
// next sweep there; coming back to the first cell ends the search.
void IChooseCaptain::MoveOffInactiveCell(int side) {
  ICaptainGridComponent* grid = mCaptainGridComponents[side];
  if (grid == nullptr) return;
  const ItemEntry* cell = grid->SelectedCell();
  if (cell == nullptr || cell->Active) return;
  // Down and Right hold cell ids, which is why they can be compared with ItemID. For a column 1,
  // 2, 3 whose Down links run in a ring, all inactive and starting at 1: the silent move goes to
  // 2, a sounding one to 3, and as the Down of 3 is 1, the next move goes to the Right of 3, where
  // a new sweep begins.
  const int origin = cell->ItemID;
  int sweepStart = origin;
  grid->SelectCellById(cell->Down);
  // The guard bounds the search when the links never lead back to the origin. If no active cell
  // turns up, the highlight stays on an inactive one, and GotoNextPhase refuses that with the deny
  // sound.
  for (int guard = 0; guard < FE_MAP_MENU_MAX_ITEMS * 2; ++guard) {
    cell = grid->SelectedCell();
    if (cell == nullptr || cell->Active) return;
    if (cell->Down == sweepStart) {
      grid->SelectCellById(cell->Right);
      PlaySound(NavDirection2SoundMap[DIR_RIGHT]);
      sweepStart = grid->SelectedCell()->ItemID;
      if (sweepStart == origin) return;
    } else {
      grid->SelectCellById(cell->Down);
      PlaySound(NavDirection2SoundMap[DIR_DOWN]);
    }
  }
}

// ---- set-up ----------------------------------------------------------------------------------

IChooseCaptain::IChooseCaptain(bool singlePlayerInput) : mIsSinglePlayerInput(singlePlayerInput) {
  // Each state reaches the grids, names and teams through mParent, which the phase methods
  // dereference unchecked. It is a plain pointer to this object, so a copied or moved object would
  // leave its states pointing at the old one.
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    mComponentState[side].mParent = this;
    mComponentState[side].mHomeAway = side;
  }
}

// The grids and the async images belong to this object. The component instances found in the scene
// do not and are left alone.
IChooseCaptain::~IChooseCaptain() {
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    delete mCaptainGridComponents[side];
    delete mSidekickGridComponents[side];
    for (AsyncImage*& image : mAsyncImage[side]) {
      delete image;
      image = nullptr;
    }
  }
}

// Must run before SceneCreated: the set-up methods and the load queues pass over null images, so
// without it no picture would ever be bound or loaded. It may be called again, since old images
// are deleted first.
void IChooseCaptain::Initialize(const char* captainBundle, const char* sidekickBundle) {
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    for (int i = 0; i < CHOOSE_CAPTAIN_IMAGES; ++i) {
      delete mAsyncImage[side][i];
      mAsyncImage[side][i] = AsyncImageCreate(i < CHOOSE_CAPTAIN_CAPTAIN_IMAGES ? captainBundle : sidekickBundle, nullptr);
    }
  }
  for (int pad = 0; pad < CHOOSE_CAPTAIN_PADS; ++pad) {
    // FE_ALL_PADS with side -1 marks an empty entry; only entries below mNumTotalPushedPlayers
    // count.
    mAllPushedPlayers[pad] = FE_ALL_PADS;
    mAllPushedPlayerSides[pad] = -1;
  }
  mNumTotalPushedPlayers = 0;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    // Without a game info object the teams and sidekicks keep the values they had.
    if (info != nullptr) {
      mHomeAwayTeam[side] = info->GetTeam(static_cast<short>(side));
      mHomeAwaySidekicks[side] = info->GetSidekick(static_cast<short>(side));
    }
    mDidSwapCaptains[side] = false;
    mDidSwapSidekicks[side] = false;
    // The phase is assigned directly instead of through SetCurrentPhase, so no grid or name
    // component is touched here. SceneCreated enters the first phases once those exist.
    mComponentState[side].mCurrentPhase = PHASE_IDLE;
    mComponentState[side].mHomeAway = side;
    mComponentState[side].mParent = this;
  }
}

void IChooseCaptain::SetupCaptainComponent(TLComponentInstance* instance, int side) {
  mCaptainComponents[side] = instance;
  for (int i = 0; i < CHOOSE_CAPTAIN_CAPTAIN_IMAGES; ++i) {
    // Ties each async picture to the image it will fill. BindImage and Swappable pass over a
    // picture whose mImageInstance is null, so an image missing from the scene costs only that
    // picture.
    if (mAsyncImage[side][i] == nullptr) continue;
    mAsyncImage[side][i]->mImageInstance =
        FEFinder<TLImageInstance, TLAT_IMAGE>::Find(ChooserSlideOf(instance), kSides[side].captainImages[i]);
  }
}

void IChooseCaptain::SetupSidekickComponent(TLComponentInstance* instance, int side) {
  mSidekickComponents[side] = instance;
  // The index runs on from the captain's pictures, so it is shifted back for the names: picture 3
  // takes sidekickImages[0] and picture 4 takes sidekickImages[1].
  for (int i = CHOOSE_CAPTAIN_CAPTAIN_IMAGES; i < CHOOSE_CAPTAIN_IMAGES; ++i) {
    if (mAsyncImage[side][i] == nullptr) continue;
    mAsyncImage[side][i]->mImageInstance = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(
        ChooserSlideOf(instance), kSides[side].sidekickImages[i - CHOOSE_CAPTAIN_CAPTAIN_IMAGES]);
  }
}

void IChooseCaptain::SceneCreated(FEPresentation* presentation) {
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    SetupCaptainComponent(FindLayerComponent(presentation, kSides[side].captainPortrait), side);
    ShowComponent(mCaptainComponents[side], false);
  }
  // Step 0 loads the pictures of the present team without changing it. The portraits must be set
  // up first so that the async images already know their image instances.
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) QueueLoadCaptain(side, 0, true);
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    SetupSidekickComponent(FindLayerComponent(presentation, kSides[side].sidekickPortrait), side);
    ShowComponent(mSidekickComponents[side], false);
  }
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    // A scene may be created more than once, so the grid of the previous one is released before
    // its replacement is made.
    delete mCaptainGridComponents[side];
    mCaptainGridComponents[side] =
        new ICaptainGridComponent(FindLayerComponent(presentation, kSides[side].captainGrid), side == 1);
    mCaptainGridComponents[side]->BuildMapMenu();
  }
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    delete mSidekickGridComponents[side];
    mSidekickGridComponents[side] =
        new ISidekickGridComponent(FindLayerComponent(presentation, kSides[side].sidekickGrid), side == 1);
    ShowComponent(mSidekickGridComponents[side]->mParentComponent, false);
    mSidekickGridComponents[side]->BuildMapMenu();
  }
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    mNameComponents[side].mComponent = FindLayerComponent(presentation, kSides[side].names);
    mNameComponents[side].mCaptainObjName = "CAPTAIN_NAME";
    mNameComponents[side].mSidekickObjName = "SIDEKICK_NAME";
  }
#if TZ_RELEASE
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    mSidekickIcons[side] = FindLayerComponent(presentation, kSides[side].sidekickIcon);
    ShowComponent(mSidekickIcons[side], false);
  }
#endif
  // The phases come last because SetCurrentPhase works on the grids, portraits and names bound
  // above. The left side opens at once; the right one waits until a second player joins or a lone
  // player has finished the left side.
  mComponentState[0].SetCurrentPhase(PHASE_CHOOSING_CAPTAIN);
  mComponentState[1].SetCurrentPhase(PHASE_IDLE);
}

// ---- pictures ----------------------------------------------------------------------------------

void IChooseCaptain::QueueLoadCaptain(int side, int step, bool blocking) {
  // This is a reference, so stepping changes the side's stored team and not just the pictures.
  // Only the sign of step counts: 3 moves on by one, the same as 1.
  eTeamID& team = mHomeAwayTeam[side];
  // Both directions wrap: from TEAM_NUM - 1 a forward step gives 0, and from 0 a backward step
  // gives TEAM_NUM - 1. The backward case is tested separately because % would leave -1 negative.
  if (step > 0) team = static_cast<eTeamID>((team + 1) % TEAM_NUM);
  if (step < 0) team = team - 1 < 0 ? static_cast<eTeamID>(TEAM_NUM - 1) : static_cast<eTeamID>(team - 1);
  const char* word = GetTeamName(team);
  for (int i = 0; i < CHOOSE_CAPTAIN_CAPTAIN_IMAGES; ++i) {
    char name[CHOOSE_CAPTAIN_NAME_BUFFER];
    // For a team word "w" on the left side the three names are fe/loadingscreens/w_l, w_l_bg and
    // w_l_white. snprintf cuts a longer name to the buffer instead of writing past it.
    std::snprintf(name, sizeof(name), kCaptainPatterns[i], word, kSides[side].letter);
    if (mAsyncImage[side][i] != nullptr) mAsyncImage[side][i]->QueueLoad(name, blocking);
  }
  // Clearing the flag is what lets UpdateAsyncImages swap the new pictures in once they have
  // loaded.
  mDidSwapCaptains[side] = false;
}

void IChooseCaptain::QueueLoadSidekick(int side, int step, bool blocking) {
  eSidekickID& sidekick = mHomeAwaySidekicks[side];
  if (step > 0) sidekick = static_cast<eSidekickID>((sidekick + 1) % SK_NUM);
  if (step < 0) sidekick = sidekick - 1 < 0 ? static_cast<eSidekickID>(SK_NUM - 1) : static_cast<eSidekickID>(sidekick - 1);
  const char* sidekickWord = GetSidekickName(sidekick);
  // The sidekick's pictures depend on the captain's team as well, so mHomeAwayTeam must be settled
  // before this is called, and a change of captain calls for the sidekick to be queued again.
  const char* teamWord = GetTeamName(mHomeAwayTeam[side]);
  for (int i = CHOOSE_CAPTAIN_CAPTAIN_IMAGES; i < CHOOSE_CAPTAIN_IMAGES; ++i) {
    char name[CHOOSE_CAPTAIN_NAME_BUFFER];
    std::snprintf(name, sizeof(name), kSidekickPatterns[i - CHOOSE_CAPTAIN_CAPTAIN_IMAGES], sidekickWord, teamWord,
                  kSides[side].letter);
    if (mAsyncImage[side][i] != nullptr) mAsyncImage[side][i]->QueueLoad(name, blocking);
  }
  mDidSwapSidekicks[side] = false;
}

// Points the scene image at the async picture's texture. UpdateAsyncImages calls it for each
// picture on every pass, so it leaves early when the load is not complete or the handle is already
// in place.
void IChooseCaptain::BindImage(AsyncImage* image) {
  if (image == nullptr || image->mImageInstance == nullptr || image->mLoadState != AsyncImage::LS_LOAD_COMPLETE)
    return;
  FETextureResource* resource = image->mImageInstance->m_pTextureResource;
  if (resource == nullptr || resource->m_glTextureHandle == image->mTextureHandle) return;
  // The texture is added from the loaded memory only if the graphics layer cannot load it by its
  // handle. If both fail, the image keeps its old handle and the next pass tries again.
  if (!glTextureLoad(image->mTextureHandle) &&
      !glTextureAdd(image->mTextureHandle, image->mTextureMemory, image->mTextureSize)) {
    OSReport("IChooseCaptain: the picture for texture 0x%08X was refused by the graphics layer\n",
             image->mTextureHandle);
    return;
  }
  resource->m_glTextureHandle = image->mTextureHandle;
}

// Tells whether a picture could be swapped now, without swapping it. UpdateAsyncImages asks this
// of a whole portrait before it changes any part of it.
bool IChooseCaptain::Swappable(const AsyncImage* image) {
  if (image == nullptr || image->mLoadState != AsyncImage::LS_LOAD_COMPLETE || image->mImageInstance == nullptr)
    return false;
  const FETextureResource* resource = image->mImageInstance->m_pTextureResource;
  return resource != nullptr && resource->m_bValid != 0 && glTextureLoad(image->mTextureHandle);
}

void IChooseCaptain::SwapImage(AsyncImage* image) {
  BindImage(image);
  if (!Swappable(image)) return;
  // Outstanding drawing is finished before the texture's contents are replaced, so that nothing
  // still being drawn reads them halfway through.
  glFinish();
  if (glTextureReplace(image->mTextureHandle, image->mTextureMemory, image->mTextureSize)) {
    glDiscardFrame(1);
  } else {
    OSReport("IChooseCaptain: texture 0x%08X refused the new picture\n", image->mTextureHandle);
  }
  // The picture goes idle whether or not the replacement succeeded. Swappable then refuses it
  // until another load completes, so a refused picture is reported once and not on each frame.
  image->mLoadState = AsyncImage::LS_IDLE;
}

void IChooseCaptain::UpdateAsyncImages() {
  for (int i = 0; i < CHOOSE_CAPTAIN_IMAGES; ++i)
    for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) BindImage(mAsyncImage[side][i]);

  // Pictures are bound in every phase but swapped in and shown only for a ready side, so a load
  // that completes after the player has stepped back does not bring the portrait up over a grid.
  for (int side = 0; side < CHOOSE_CAPTAIN_SIDES; ++side) {
    if (mComponentState[side].mCurrentPhase != PHASE_READY) continue;
    AsyncImage* const* images = mAsyncImage[side];
    // All three must be swappable before the first is touched, so the captain's picture, its
    // background and its white version change together. The sidekick's two are handled likewise
    // but separately, and may appear on a different frame.
    if (!mDidSwapCaptains[side] && Swappable(images[0]) && Swappable(images[1]) && Swappable(images[2])) {
      if (TLComponentInstance* portrait = mCaptainComponents[side]) portrait->SetActiveSlide(kPortraitShownSlide);
      ShowComponent(mCaptainComponents[side], true);
      for (int i = 0; i < CHOOSE_CAPTAIN_CAPTAIN_IMAGES; ++i) SwapImage(images[i]);
      mDidSwapCaptains[side] = true;
    }
    if (!mDidSwapSidekicks[side] && Swappable(images[3]) && Swappable(images[4])) {
      if (TLComponentInstance* portrait = mSidekickComponents[side]) portrait->SetActiveSlide(kPortraitShownSlide);
      ShowComponent(mSidekickComponents[side], true);
      for (int i = CHOOSE_CAPTAIN_CAPTAIN_IMAGES; i < CHOOSE_CAPTAIN_IMAGES; ++i) SwapImage(images[i]);
      mDidSwapSidekicks[side] = true;
    }
  }
}

// ---- players -------------------------------------------------------------------------------------

void IChooseCaptain::FindAliveHumanPlayers() {
#if TZ_RELEASE
  // A joined controller that has been unplugged leaves the list.
  for (int i = 0; i < mNumTotalPushedPlayers;) {
    // The later entries move down and i stays put, so the one that moved in is checked as well.
    // With pads 2, 0, 1 and pad 0 unplugged, the list becomes 2, 1 and index 1 is looked at again.
    // Each side moves with its pad, so the remaining players keep theirs.
    if (g_pFEInput != nullptr && !g_pFEInput->IsConnected(mAllPushedPlayers[i])) {
      for (int j = i; j + 1 < mNumTotalPushedPlayers; ++j) {
        mAllPushedPlayers[j] = mAllPushedPlayers[j + 1];
        mAllPushedPlayerSides[j] = mAllPushedPlayerSides[j + 1];
      }
      --mNumTotalPushedPlayers;
      mAllPushedPlayers[mNumTotalPushedPlayers] = FE_ALL_PADS;
      mAllPushedPlayerSides[mNumTotalPushedPlayers] = -1;
    } else {
      ++i;
    }
  }
#endif
  for (int pad = 0; pad < CHOOSE_CAPTAIN_PADS && mNumTotalPushedPlayers < CHOOSE_CAPTAIN_PADS; ++pad) {
    bool joined = false;
    for (int i = 0; i < mNumTotalPushedPlayers; ++i) joined = joined || mAllPushedPlayers[i] == pad;
    if (joined) continue;
    // A controller joins by pressing a direction or A. B is not among them, so backing out of the
    // scene does not make anyone a player.
    const bool pressed = CaptainPadPressed(pad, PAD_DPAD_LEFT, true) || CaptainPadPressed(pad, PAD_DPAD_RIGHT, true) ||
                         CaptainPadPressed(pad, PAD_DPAD_UP, true) || CaptainPadPressed(pad, PAD_DPAD_DOWN, true) ||
                         CaptainPadPressed(pad, PAD_BUTTON_A, false);
    if (!pressed) continue;
    // Joining in turn with nobody leaving, players get sides 0, 1, 0, 1. A side with several
    // players is shared: each of their pads drives the same grid.
    const int side = mNumTotalPushedPlayers % 2;
    if (mComponentState[side].mCurrentPhase == PHASE_IDLE) mComponentState[side].SetCurrentPhase(PHASE_CHOOSING_CAPTAIN);
    mAllPushedPlayers[mNumTotalPushedPlayers] = static_cast<eFEINPUT_PAD>(pad);
    mAllPushedPlayerSides[mNumTotalPushedPlayers] = side;
    ++mNumTotalPushedPlayers;
  }
}

// False only when both sides have at least one joined player. Sides {0} or {0, 0} give true, {0,
// 1} gives false, and so does an empty list give true. It replaces the value given to the
// constructor on every update.
void IChooseCaptain::ComputeSingleInput() {
  bool home = false;
  bool away = false;
  for (int i = 0; i < mNumTotalPushedPlayers; ++i) {
    home = home || mAllPushedPlayerSides[i] == 0;
    away = away || mAllPushedPlayerSides[i] == 1;
  }
  mIsSinglePlayerInput = mNumTotalPushedPlayers == 1 || !home || !away;
}

// With single input any pad, joined or not, drives the side whose turn it is: the left until that
// is ready, then the right. Otherwise a pad drives only the side it joined, and -1 makes Update
// ignore it.
int IChooseCaptain::SideForPad(int pad) const {
  if (mIsSinglePlayerInput) return mComponentState[0].mCurrentPhase == PHASE_READY ? 1 : 0;
  for (int i = 0; i < mNumTotalPushedPlayers; ++i)
    if (mAllPushedPlayers[i] == pad) return mAllPushedPlayerSides[i];
  return -1;
}

// ---- the frame -------------------------------------------------------------------------------------

UpdateResult IChooseCaptain::Update(float /*dt*/) {
  // The list of players must be current before the input mode is derived from it, and the mode
  // before SideForPad is asked below.
  FindAliveHumanPlayers();
  ComputeSingleInput();

  for (int pad = 0; pad < CHOOSE_CAPTAIN_PADS; ++pad) {
    // The side is looked up afresh for each pad, so if pad 0 makes the left side ready in single
    // input, pad 1 already acts on the right side within the same update.
    const int side = SideForPad(pad);
    if (side < 0) continue;
    ComponentState& state = mComponentState[side];
    if (CaptainPadPressed(pad, PAD_BUTTON_B, false)) {
      if (mNumTotalPushedPlayers == 0) {
        PlaySound("sfx_back");
        return UPDATE_GO_BACK;
      }
      if (state.mCurrentPhase == PHASE_CHOOSING_CAPTAIN) {
        // For a lone player, backing out of the right side's captains returns to the left side.
        // The right goes idle and the left leaves ready, for its sidekicks or, with TEAM_DERIVEV,
        // its captains; SideForPad then gives side 0 again.
        if (mIsSinglePlayerInput && side == 1) {
          mComponentState[1].GotoPreviousPhase();
          mComponentState[0].GotoPreviousPhase();
        } else {
          PlaySound("sfx_back");
          return UPDATE_GO_BACK;
        }
      } else {
        state.GotoPreviousPhase();
      }
      continue;
    }
    if (CaptainPadPressed(pad, PAD_BUTTON_A, false)) {
      // While choosing, A counts only once GridParentSlidePlayed agrees for the grid on show, so a
      // press during its animation is dropped. A choosing phase without its grid accepts nothing.
      bool accepted = state.mCurrentPhase == PHASE_IDLE || state.mCurrentPhase == PHASE_READY;
      if (state.mCurrentPhase == PHASE_CHOOSING_CAPTAIN && mCaptainGridComponents[side] != nullptr)
        accepted = GridParentSlidePlayed(mCaptainGridComponents[side]->mParentComponent);
      if (state.mCurrentPhase == PHASE_CHOOSING_SIDEKICK && mSidekickGridComponents[side] != nullptr)
        accepted = GridParentSlidePlayed(mSidekickGridComponents[side]->mParentComponent);
      if (!accepted) continue;
      state.GotoNextPhase();
      // With a lone player nobody else will join to open the right side, so it is opened here as
      // soon as the left one is ready.
      if (mIsSinglePlayerInput && mComponentState[0].mCurrentPhase == PHASE_READY &&
          mComponentState[1].mCurrentPhase == PHASE_IDLE)
        mComponentState[1].SetCurrentPhase(PHASE_CHOOSING_CAPTAIN);
      continue;
    }
    NameComponent& names = mNameComponents[side];
    if (state.mCurrentPhase == PHASE_CHOOSING_CAPTAIN && mCaptainGridComponents[side] != nullptr) {
      ICaptainGridComponent* grid = mCaptainGridComponents[side];
      grid->Update(static_cast<eFEINPUT_PAD>(pad));
      // The names are refreshed only when the highlight has changed. This is a preview:
      // mHomeAwayTeam keeps its old value until A is accepted in GotoNextPhase.
      if (grid->mHasChangedSinceLastUpdate) {
        const eTeamID team = grid->GetSelectedItem();
        names.ShowSlide(kNameCaptainSlide);
        names.SetCaptainName(CaptainNameId(team, true));
        names.SetCaptainLogo(GetTeamName(team));
      }
    } else if (state.mCurrentPhase == PHASE_CHOOSING_SIDEKICK && mSidekickGridComponents[side] != nullptr) {
      ISidekickGridComponent* grid = mSidekickGridComponents[side];
      grid->Update(static_cast<eFEINPUT_PAD>(pad));
      if (grid->mHasChangedSinceLastUpdate) {
        names.ShowSlide(kNameBothSlide);
        names.SetCaptainName(CaptainNameId(mHomeAwayTeam[side], false));
        names.SetSidekickName(SidekickNameId(grid->GetSelectedItem()));
        names.SetCaptainLogo(GetTeamName(mHomeAwayTeam[side]));
      }
    }
  }

  // The choices reach the game info only here, when both sides are ready; backing out earlier
  // leaves it as it was. Playing sides are set for joined pads alone.
  if (mComponentState[0].mCurrentPhase == PHASE_READY && mComponentState[1].mCurrentPhase == PHASE_READY) {
    if (GameInfoManager* info = GameInfoManager::s_pInstance) {
      info->SetTeam(0, mHomeAwayTeam[0]);
      info->SetTeam(1, mHomeAwayTeam[1]);
      info->SetSidekick(0, mHomeAwaySidekicks[0]);
      info->SetSidekick(1, mHomeAwaySidekicks[1]);
      for (int i = 0; i < mNumTotalPushedPlayers; ++i)
        info->SetPlayingSide(static_cast<unsigned short>(mAllPushedPlayers[i]), mAllPushedPlayerSides[i]);
    }
    return UPDATE_GO_FORWARD;
  }
  UpdateAsyncImages();
  return UPDATE_OK;
}

void IChooseCaptain::SetupForLastPhase(eFEINPUT_PAD pad) {
  // The input mode is worked out anew because this can be called outside Update, when the stored
  // value may no longer match the list.
  ComputeSingleInput();
  // A lone player finished on the right side, so only that one steps back. With players on both
  // sides, FE_ALL_PADS steps both back, a joined pad steps its own side back, and an unknown pad
  // changes nothing.
  if (mIsSinglePlayerInput) {
    mComponentState[1].GotoPreviousPhase();
    return;
  }
  if (pad == FE_ALL_PADS) {
    mComponentState[0].GotoPreviousPhase();
    mComponentState[1].GotoPreviousPhase();
    return;
  }
  for (int i = 0; i < mNumTotalPushedPlayers; ++i) {
    if (mAllPushedPlayers[i] == pad) {
      mComponentState[mAllPushedPlayerSides[i]].GotoPreviousPhase();
      return;
    }
  }
}

void IChooseCaptain::SetPhaseReady(int side) {
  if (side == 0 || side == 1) mComponentState[side].SetCurrentPhase(PHASE_READY);
}

// ---- one side's phases ---------------------------------------------------------------------------

void IChooseCaptain::ComponentState::SetCurrentPhase(Phase phase) {
  // Sets up a phase outright, whatever the phase before it, and plays no accept or back sound.
  // GotoNextPhase and GotoPreviousPhase instead make the move a player asked for, with its sound,
  // and write mCurrentPhase themselves.
  IChooseCaptain& c = *mParent;
  const int side = mHomeAway;
  const int other = OtherSide(side);
  ICaptainGridComponent* captains = c.mCaptainGridComponents[side];
  ISidekickGridComponent* sidekicks = c.mSidekickGridComponents[side];
  NameComponent& names = c.mNameComponents[side];

  switch (phase) {
    case PHASE_IDLE:
      if (captains != nullptr) c.ShowComponent(captains->mParentComponent, false);
      if (sidekicks != nullptr) c.ShowComponent(sidekicks->mParentComponent, false);
      c.ShowComponent(c.mCaptainComponents[side], false);
      c.ShowComponent(c.mSidekickComponents[side], false);
      names.SetCaptainName(0);
      names.SetCaptainLogo(nullptr);
      break;

    case PHASE_CHOOSING_CAPTAIN: {
      c.RefreshGrid(captains, kGridIn, side);
      if (captains != nullptr) {
        c.ShowComponent(captains->mParentComponent, true);
        c.RebindHighlight(captains, false, true);
        // The order of the next steps matters: reactivating the cells clears old locks, the other
        // side's captain is then locked, the highlight moves off it if it stood there, and only
        // then is the selection read for the name. Locking first would be undone by the
        // reactivation.
        captains->RebuildInstanceTable();
        captains->SetAllCellsActive(true);
      }
      c.LockOtherSidesCaptain(side);
      c.MoveOffInactiveCell(side);
      if (sidekicks != nullptr) c.ShowComponent(sidekicks->mParentComponent, false);
      c.ShowComponent(c.mCaptainComponents[side], false);
      c.ShowComponent(c.mSidekickComponents[side], false);
      names.ShowSlide(kNameCaptainSlide);
      const eTeamID team = captains != nullptr ? captains->GetSelectedItem() : c.mHomeAwayTeam[side];
      names.SetCaptainName(CaptainNameId(team, true));
      names.SetCaptainLogo(GetTeamName(team));
      break;
    }

    case PHASE_CHOOSING_SIDEKICK:
      if (captains != nullptr) c.ShowComponent(captains->mParentComponent, false);
      c.RefreshGrid(sidekicks, kGridIn, side);
      c.RebindHighlight(sidekicks, false, true);
      if (sidekicks != nullptr) c.ShowComponent(sidekicks->mParentComponent, true);
      names.ShowSlide(kNameBothSlide);
      names.SetCaptainName(CaptainNameId(c.mHomeAwayTeam[side], false));
      names.SetCaptainLogo(GetTeamName(c.mHomeAwayTeam[side]));
      // The grid's highlighted sidekick is named, as that is what the player sees; the stored one
      // serves only when there is no grid.
      names.SetSidekickName(SidekickNameId(sidekicks != nullptr ? sidekicks->GetSelectedItem() : c.mHomeAwaySidekicks[side]));
      c.ShowComponent(c.mCaptainComponents[side], false);
      c.ShowComponent(c.mSidekickComponents[side], false);
      break;

    case PHASE_READY:
      if (captains != nullptr) c.ShowComponent(captains->mParentComponent, false);
      // The loads here are blocking, unlike those queued by GotoNextPhase, which let the scene run
      // on while the pictures arrive.
      c.QueueLoadCaptain(side, 0, true);
      c.ShowComponent(c.mCaptainComponents[side], true);
      if (c.mHomeAwayTeam[side] != TEAM_DERIVEV) {
        c.QueueLoadSidekick(side, 0, true);
        c.ShowComponent(c.mSidekickComponents[side], true);
        names.ShowSlide(kNameBothSlide);
        names.SetSidekickName(SidekickNameId(c.mHomeAwaySidekicks[side]));
      }
      names.SetCaptainName(CaptainNameId(c.mHomeAwayTeam[side], false));
      names.SetCaptainLogo(GetTeamName(c.mHomeAwayTeam[side]));
      // The highlights are moved to the chosen teams first, because the loop below deactivates
      // whichever cell each grid has selected. Otherwise it could close a captain that was merely
      // highlighted.
      if (captains != nullptr) captains->MoveHighlightToTarget(c.mHomeAwayTeam[side]);
      if (c.mCaptainGridComponents[other] != nullptr)
        c.mCaptainGridComponents[other]->MoveHighlightToTarget(c.mHomeAwayTeam[other]);
      for (ICaptainGridComponent* grid : c.mCaptainGridComponents) {
        if (grid == nullptr) continue;
        if (ItemEntry* cell = grid->SelectedCell()) {
          cell->Active = false;
          grid->RefreshCellColour(*cell);
        }
      }
      break;

    default:
      break;
  }
  // The phase is stored after the switch and before the icon is updated, since UpdateSidekickIcon
  // reads it.
  mCurrentPhase = phase;
  c.UpdateSidekickIcon(side);
}

void IChooseCaptain::ComponentState::GotoNextPhase() {
  IChooseCaptain& c = *mParent;
  const int side = mHomeAway;
  const int other = OtherSide(side);
  ICaptainGridComponent* captains = c.mCaptainGridComponents[side];
  ISidekickGridComponent* sidekicks = c.mSidekickGridComponents[side];
  NameComponent& names = c.mNameComponents[side];

  switch (mCurrentPhase) {
    case PHASE_IDLE:
      return;

    case PHASE_CHOOSING_CAPTAIN: {
      const ItemEntry* selected = captains != nullptr ? captains->SelectedCell() : nullptr;
      // A locked captain is refused and the phase stays as it was. This check also covers a
      // missing grid, so captains can be used without a test below.
      if (selected == nullptr || !selected->Active) {
        c.PlaySound("sfx_deny");
        return;
      }
      c.RefreshGrid(captains, kGridOut, side);
      c.RebindHighlight(captains, false, false);
      c.mHomeAwayTeam[side] = captains->GetSelectedItem();
      // Locks the captain in the other grid at once, even if that side is already browsing.
      // LockOtherSidesCaptain covers the opposite case, a side that opens after this choice.
      if (c.mCaptainGridComponents[other] != nullptr) c.mCaptainGridComponents[other]->LockCell(c.mHomeAwayTeam[side]);
      // TEAM_DERIVEV has no sidekick to choose, so the side goes straight to ready and only the
      // captain's pictures are queued. The portrait is not shown here: UpdateAsyncImages does that
      // when they have loaded.
      if (c.mHomeAwayTeam[side] == TEAM_DERIVEV) {
        c.QueueLoadCaptain(side, 0, false);
        mCurrentPhase = PHASE_READY;
      } else {
        c.RefreshGrid(sidekicks, kGridIn, side);
        c.RebindHighlight(sidekicks, false, true);
        if (sidekicks != nullptr) c.ShowComponent(sidekicks->mParentComponent, true);
        mCurrentPhase = PHASE_CHOOSING_SIDEKICK;
        names.ShowSlide(kNameBothSlide);
        names.SetCaptainName(CaptainNameId(c.mHomeAwayTeam[side], false));
        names.SetCaptainLogo(GetTeamName(c.mHomeAwayTeam[side]));
        names.SetSidekickName(SidekickNameId(sidekicks != nullptr ? sidekicks->GetSelectedItem() : c.mHomeAwaySidekicks[side]));
      }
      c.PlayStayAccept();
      break;
    }

    case PHASE_CHOOSING_SIDEKICK:
      c.RefreshGrid(sidekicks, kGridOut, side);
      c.RebindHighlight(sidekicks, false, false);
      // The choice is stored before the loads are queued because QueueLoadSidekick builds its file
      // names from it. The captain's pictures are also queued only now, not when the captain was
      // accepted.
      if (sidekicks != nullptr) c.mHomeAwaySidekicks[side] = sidekicks->GetSelectedItem();
      c.QueueLoadCaptain(side, 0, false);
      c.QueueLoadSidekick(side, 0, false);
      mCurrentPhase = PHASE_READY;
      c.PlayStayAccept();
      break;

    case PHASE_READY:
      // Pressing A on a ready side keeps it ready: it only shows the portraits again and plays the
      // accept sound.
      c.ShowComponent(c.mCaptainComponents[side], true);
      if (captains == nullptr || captains->GetSelectedItem() != TEAM_DERIVEV)
        c.ShowComponent(c.mSidekickComponents[side], true);
      c.PlayStayAccept();
      break;
  }
  c.UpdateSidekickIcon(side);
}

void IChooseCaptain::ComponentState::GotoPreviousPhase() {
  IChooseCaptain& c = *mParent;
  const int side = mHomeAway;
  ICaptainGridComponent* captains = c.mCaptainGridComponents[side];
  ISidekickGridComponent* sidekicks = c.mSidekickGridComponents[side];
  NameComponent& names = c.mNameComponents[side];

  switch (mCurrentPhase) {
    case PHASE_IDLE:
      return;

    case PHASE_CHOOSING_CAPTAIN:
      mCurrentPhase = PHASE_IDLE;
      c.RefreshGrid(captains, kGridOut, side);
      c.RebindHighlight(captains, false, false);
      names.SetCaptainName(0);
      names.SetCaptainLogo(nullptr);
      c.PlayStayBack();
      break;

    case PHASE_CHOOSING_SIDEKICK: {
      mCurrentPhase = PHASE_CHOOSING_CAPTAIN;
      if (sidekicks != nullptr) c.ShowComponent(sidekicks->mParentComponent, false);
      // Going back uses the SELECT slide with the highlight visible at once, where a grid opened
      // for the first time uses IN and waits for its animation.
      c.RefreshGrid(captains, kGridSelect, side);
      c.RebindHighlight(captains, true, false);
      if (captains != nullptr) {
        c.ShowComponent(captains->mParentComponent, true);
        captains->MoveHighlightToTarget(c.mHomeAwayTeam[side]);
      }
      // The captain just given up becomes free in both grids, then the call below locks the other
      // side's choice again. For example, if left backs out while right is ready, left's captain
      // opens up and right's stays locked for left.
      c.ReactivateCaptainGrids();
      names.ShowSlide(kNameCaptainSlide);
      const eTeamID team = captains != nullptr ? captains->GetSelectedItem() : c.mHomeAwayTeam[side];
      names.SetCaptainName(CaptainNameId(team, false));
      names.SetCaptainLogo(GetTeamName(team));
      c.LockOtherSidesCaptain(side);
      c.PlayStayBack();
      break;
    }

    case PHASE_READY: {
      // Either the stored team or the highlighted one is enough to count, and the side then
      // returns to the captains, since it never passed through the sidekicks.
      const bool superTeam =
          c.mHomeAwayTeam[side] == TEAM_DERIVEV || (captains != nullptr && captains->GetSelectedItem() == TEAM_DERIVEV);
      if (!superTeam) {
        mCurrentPhase = PHASE_CHOOSING_SIDEKICK;
        c.RefreshGrid(sidekicks, kGridSelect, side);
        c.RebindHighlight(sidekicks, true, false);
        if (sidekicks != nullptr) {
          // The highlight returns to the sidekick chosen before. The names are not set again,
          // because both ways of becoming ready with a sidekick leave them on the slide with both
          // names. The captain also stays locked for the other side, as only the sidekick is being
          // reconsidered.
          sidekicks->MoveHighlightToTarget(c.mHomeAwaySidekicks[side]);
          c.ShowComponent(sidekicks->mParentComponent, true);
        }
        c.ShowComponent(c.mCaptainComponents[side], false);
        c.ShowComponent(c.mSidekickComponents[side], false);
      } else {
        mCurrentPhase = PHASE_CHOOSING_CAPTAIN;
        c.RefreshGrid(captains, kGridSelect, side);
        c.RebindHighlight(captains, true, false);
        if (captains != nullptr) {
          c.ShowComponent(captains->mParentComponent, true);
          captains->MoveHighlightToTarget(c.mHomeAwayTeam[side]);
        }
        c.ShowComponent(c.mCaptainComponents[side], false);
        c.ReactivateCaptainGrids();
        names.ShowSlide(kNameCaptainSlide);
        // Read after MoveHighlightToTarget, so the name and logo follow the cell the grid has
        // really selected.
        const eTeamID team = captains != nullptr ? captains->GetSelectedItem() : c.mHomeAwayTeam[side];
        names.SetCaptainName(CaptainNameId(team, false));
        names.SetCaptainLogo(GetTeamName(team));
        c.LockOtherSidesCaptain(side);
      }
      c.PlayStayBack();
      break;
    }
  }
  c.UpdateSidekickIcon(side);
}
