// The friendly set-up over the disc's packages: the loading scene's slides,
// portraits, stadium names and standings lines; the stadium select's ring,
// locks and exits; the versus transition; the captain scene's two phases and
// the choose-sides scene's contexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/loader/bundle.h"
#include "global/src/fe/asyncimage.h"
#include "global/src/fe/choosesidesscene.h"
#include "global/src/fe/friendly/choosecaptainsscene.h"
#include "global/src/fe/friendly/stadiumselectscene.h"
#include "global/src/fe/overlay/overlaytext.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/scrolltext.h"
#include "global/src/fe/superloadingscene.h"
#include "tests/global/fe/friendlyfixture.h"

namespace {

using friendlytest::FriendlyTest;

// Drives the front end's scenes with scripted presses and counted frames, then checks what they
// did: the scene stack, the requested game state, layers, text ids, sounds and stored sides. A
// test usually pushes a scene, settles it, presses, runs frames and reads the scene's fields. The
// finders below search the slide that is active at that moment, so the presentation must be there
// first. Game info, configuration values, scene stacks and input locks outlive a scene, which is
// why tests that loop over cases reset them before each one. Many expectations differ under
// TZ_RELEASE.
constexpr u32 kNotYetDefined = 0x094D126Fu;

// Searches the "Layer" group of the active slide. The presentation is read without a check, so
// callers run frames until it exists; after a slide change the search has to be made again.
TLInstance* LayerInstance(BaseSceneHandler* scene, const char* name) {
  FEPresentation* presentation = scene->m_pFEPresentation;
  return FEFinder<TLInstance, 0>::Find(presentation->m_pActiveSlide, "Layer", name);
}

// The cast is unchecked: the name must belong to a text. A null result stays null.
TLTextInstance* LayerText(BaseSceneHandler* scene, const char* name) {
  return static_cast<TLTextInstance*>(LayerInstance(scene, name));
}

// Gives 0 when the image or its texture resource is missing, so a comparison with a name's hash
// fails instead of crashing.
u32 HandleOf(const TLImageInstance* image) {
  return image != nullptr && image->m_pTextureResource != nullptr ? image->m_pTextureResource->m_glTextureHandle : 0;
}

// Reads the user string, not the one behind the text's id; a null text or string gives an empty
// result.
std::u16string Shown(const TLTextInstance* text) {
  std::u16string out;
  for (const unsigned short* c = text != nullptr ? text->m_wcUserString : nullptr; c != nullptr && *c != 0; ++c)
    out.push_back(char16_t(*c));
  return out;
}

// ---- the loading scene ------------------------------------------------------------------------

class LoadingTest : public FriendlyTest {
protected:
  // The type is set straight after the push, before the test runs frames of its own. A failed push
  // returns null, which callers assert on.
  SuperLoadingScene* PushLoading(TransitionType type) {
    auto* loading = Push<SuperLoadingScene>(SCENE_SUPER_LOADING);
    if (loading != nullptr) loading->SetTransitionType(type);
    return loading;
  }
};

TEST_F(LoadingTest, IntoAMatchItAsksForMatchPlayOnlyOnceAppearHasPlayed) {
  SuperLoadingScene* loading = PushLoading(TT_IN);
  ASSERT_NE(loading, nullptr);
  int frames = 0;
  // Stops at the first frame that asks for another state; the limit of 300 keeps a scene that does
  // not ask from hanging the test.
  while (StateRequested() == GAMESTATE_FRONT_END && frames < 300) {
    Frame();
    ++frames;
    // The package may not be in during the first frames, so there is no slide to look at yet.
    if (loading->m_pFEPresentation == nullptr || loading->m_pFEPresentation->m_pActiveSlide == nullptr) continue;
    const TLSlide* slide = loading->m_pFEPresentation->m_pActiveSlide;
    EXPECT_STREQ(slide->m_szName, "appear");
    // True in just the frame that made the request, and the slide's clock must by then have
    // reached its start plus its duration.
    if (StateRequested() != GAMESTATE_FRONT_END) {
      EXPECT_GE(loading->m_pFEPresentation->m_fCurrentTime, slide->m_fStartTime + slide->m_fDuration);
    }
  }
  EXPECT_EQ(StateRequested(), GAMESTATE_MATCH_PLAY);
  EXPECT_TRUE(loading->mRequestedMatch);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_SUPER_LOADING}) << "the front end's instance stays";
}

TEST_F(LoadingTest, ThePortraitsKeepThePlaceholdersUntilAllFourAreInThenChangeTogether) {
  Info().SetTeam(0, TEAM_GRUMBO);
  Info().SetTeam(1, TEAM_QUERRA);
  SuperLoadingScene* loading = PushLoading(TT_IN);
  ASSERT_NE(loading, nullptr);
  const char* names[LOADING_PORTRAITS] = {"fe/loadingscreens/grumbo_l", "fe/loadingscreens/grumbo_l_bg",
                                          "fe/loadingscreens/querra_r", "fe/loadingscreens/querra_r_bg"};
#if TZ_RELEASE
  // The release program hides the two backgrounds, indices 1 and 3, so two pictures are expected
  // to change instead of four.
  const bool shown[LOADING_PORTRAITS] = {true, false, true, false};
#else
  const bool shown[LOADING_PORTRAITS] = {true, true, true, true};
#endif
  bool swapped = false;
  for (int frame = 0; frame < 100 && !swapped; ++frame) {
    Frame();
    int portraits = 0;
    // A texture's handle equals the hash of its name, so the handle tells which picture an image
    // shows.
    for (int i = 0; i < LOADING_PORTRAITS; ++i)
      if (shown[i] && HandleOf(loading->mImageInstances[i]) == tzStringHash(names[i])) ++portraits;
    swapped = loading->mAlreadySwappedTextures;
    // Zero until the flag is set, then the full number at once: 4, or 2 in the release program. A
    // count of 1 or 3 in any frame would mean that they changed one by one.
    const int expected = swapped ? (shown[1] ? 4 : 2) : 0;
    EXPECT_EQ(portraits, expected) << "frame " << frame << ": the portraits change in one frame";
  }
  ASSERT_TRUE(swapped);
  for (int i = 0; i < LOADING_PORTRAITS; ++i) {
    ASSERT_NE(loading->mImageInstances[i], nullptr) << i;
    // A hidden background has no texture requested, so its handle stays at the "no texture" value.
    EXPECT_EQ(loading->mTextureHandles[i], shown[i] ? tzStringHash(names[i]) : LOADING_NO_TEXTURE) << i;
    EXPECT_EQ(loading->mImageInstances[i]->IsVisible(), shown[i]) << i;
  }
  // One texture not valid yet: none of the four changes until it is.
  const u32 kStandIn = 0x51A4D1Eu;
  // Gives the images one recognisable handle, so any later change can be seen, and clears the flag
  // to make Update try the swap again.
  for (TLImageInstance* image : loading->mImageInstances) image->m_pTextureResource->m_glTextureHandle = kStandIn;
  loading->mAlreadySwappedTextures = false;
  loading->mImageInstances[2]->m_pTextureResource->m_bValid = 0;
  // A step of zero: the swap must depend on the textures being valid, not on time passing.
  loading->Update(0.0f);
  for (int i = 0; i < LOADING_PORTRAITS; ++i) EXPECT_EQ(HandleOf(loading->mImageInstances[i]), kStandIn) << i;
  loading->mImageInstances[2]->m_pTextureResource->m_bValid = 1;
  loading->Update(0.0f);
  for (int i = 0; i < LOADING_PORTRAITS; ++i)
    EXPECT_EQ(HandleOf(loading->mImageInstances[i]), shown[i] ? tzStringHash(names[i]) : kStandIn) << i;
}

TEST_F(LoadingTest, APortraitTheBundleLacksLeavesThePlaceholder) {
  // With no valid team on the right, there is no portrait to request for that side.
  Info().SetTeam(1, TEAM_INVALID);
  SuperLoadingScene* loading = PushLoading(TT_IN);
  ASSERT_TRUE(Settle(loading) || loading->mAlreadySwappedTextures);
  Frames(2);
  EXPECT_TRUE(loading->mAlreadySwappedTextures);
  EXPECT_EQ(loading->mTextureHandles[2], LOADING_NO_TEXTURE);
  // The left portrait still goes in, so a missing picture on the right does not hold back the
  // other side.
  EXPECT_EQ(HandleOf(loading->mImageInstances[0]), tzStringHash("fe/loadingscreens/vantor_l"));
  EXPECT_NE(HandleOf(loading->mImageInstances[2]), 0u) << "the package's own picture";
  EXPECT_NE(HandleOf(loading->mImageInstances[2]), LOADING_NO_TEXTURE);
}

TEST_F(LoadingTest, TheStadiumsNameComesFromTheTableAndAnyOtherValueIsNotYetDefined) {
  // Besides the real stadiums, the table has STAD_NUM and -1, values just past either end of the
  // valid range.
  const struct {
    s32 stadium;
    u32 id;
  } cases[] = {{STAD_VANTOR_STADIUM, 0x8FFCBC02u}, {STAD_QUERRA_NIBBET_STADIUM, 0x9034EDEBu},
               {STAD_HG_FENNET, 0xBDD19EF9u},      {STAD_GRUMBO_STADIUM, 0x90B1B10Cu},
               {STAD_POKKO_STADIUM, 0x90DD9376u},  {STAD_SUPER_STADIUM, 0x90743D99u},
               {STAD_FORBIDDEN_DOME, 0xC7B104A1u}, {STAD_NUM, kNotYetDefined},
               {-1, kNotYetDefined}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stadium);
    EXPECT_EQ(StadiumNameStringId(static_cast<eStadiumID>(c.stadium)), c.id);
  }
  // The second half checks that the scene passes the same id on to its text and sets the flag bit
  // for it.
  Info().SetStadium(STAD_POKKO_STADIUM);
  SuperLoadingScene* loading = PushLoading(TT_IN);
  Frames(3);
  ASSERT_NE(loading->m_pFEPresentation, nullptr);
  TLTextInstance* name = LayerText(loading, "stadiumname");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->m_LocStrId, 0x90DD9376u);
  EXPECT_NE(name->m_OverloadFlags & TL_TEXT_OVERLOAD_LOC_STRING, 0u);
}

TEST_F(LoadingTest, PlacesAndPointsShowOnlyInALeagueStage) {
  struct Case {
    const char* what;
    eGameModes mode;
    bool knockout;
    bool homeInStandings;
    bool shown;
  } const cases[] = {
      {"a friendly", GM_FRIENDLY, false, true, false},
      {"a cup's league", GM_MUSHROOM_CUP, false, true, true},
      {"a cup's knockout", GM_MUSHROOM_CUP, true, true, false},
      {"a side not in the standings", GM_MUSHROOM_CUP, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The former case's scene is popped, and frames are run, before the mode and standings it
    // might still read are changed.
    Scenes().PopEntireStack();
    Frames(2);
    SetMode(c.mode);
    Info().mDoingKnockout = c.knockout;
    Info().SetTeam(0, TEAM_GRUMBO);
    Info().SetTeam(1, TEAM_QUERRA);
    const int teams = Info().GetNumPlayingTeams();
    // All entries are cleared, because the loop below fills only as many as the mode has teams.
    for (int i = 0; i < GAMEINFO_MAX_CUP_TEAMS; ++i) Info().mPreviousTeamStats[i] = TeamStats{};
    // Neither side of the match is in this list, so both appear in the standings only where they
    // are placed on purpose below.
    const eTeamID others[] = {TEAM_FENNET, TEAM_BELMO, TEAM_SKELVIN, TEAM_POKKO, TEAM_VANTOR, TEAM_HULGAR};
    for (int i = 0; i < teams; ++i) {
      TeamStats& s = Info().mPreviousTeamStats[i];
      s.mTeamIndex = others[i % 6];
      // Points fall from 10 by one per entry; the lines below then change some of them.
      s.mNumPoints = u16(10 - i);
    }
    // The away side third with 6 points, the home side (when there) last with 1.
    if (teams >= 4) {
      // The away side stands at index 1 but has 6 points, fewer than the 8 at index 2. "Place: 3"
      // therefore shows that the place comes from the points, not from the position in the array.
      Info().mPreviousTeamStats[1].mTeamIndex = TEAM_QUERRA;
      Info().mPreviousTeamStats[1].mNumPoints = 6;
      Info().mPreviousTeamStats[2].mNumPoints = 8;
      if (c.homeInStandings) {
        Info().mPreviousTeamStats[teams - 1].mTeamIndex = TEAM_GRUMBO;
        // Replaces the 7 points at index 3 in the four-team table. Without the home side that 7
        // stays and pushes the away side to fourth.
        Info().mPreviousTeamStats[teams - 1].mNumPoints = 1;
      }
    }
    SuperLoadingScene* loading = PushLoading(TT_IN);
    Frames(3);
    ASSERT_NE(loading->m_pFEPresentation, nullptr);
    const char* lines[4] = {"stats_left1", "stats_left2", "stats_right1", "stats_right2"};
    if (!c.shown) {
      for (const char* line : lines) EXPECT_FALSE(LayerInstance(loading, line)->IsVisible()) << line;
      continue;
    }
    ASSERT_GE(teams, 4);
    EXPECT_EQ(LayerInstance(loading, "stats_left1")->IsVisible(), c.homeInStandings);
    EXPECT_EQ(LayerInstance(loading, "stats_left2")->IsVisible(), c.homeInStandings);
    // Away third (10, 8, 6 points), or fourth behind another team's 7.
    EXPECT_EQ(Shown(LayerText(loading, "stats_right1")), c.homeInStandings ? u"Place: 3" : u"Place: 4");
    EXPECT_EQ(Shown(LayerText(loading, "stats_right2")), u"Points: 6");
    if (c.homeInStandings) {
      // Builds the digit from a character, which holds for up to nine teams; the home side is
      // last, so its place is the number of teams.
      EXPECT_EQ(Shown(LayerText(loading, "stats_left1")), u"Place: " + std::u16string(1, char16_t(u'0' + teams)));
      EXPECT_EQ(Shown(LayerText(loading, "stats_left2")), u"Points: 1");
    }
  }
}

TEST_F(LoadingTest, OverTheMatchItPlaysDisappearAndThenPopsItself) {
  SetState(GAMESTATE_MATCH_PLAY);
  // Pushed on the overlay manager, which has a stack of its own beside the front end's.
  auto* loading = static_cast<SuperLoadingScene*>(OverlayManager::s_pInstance->Push(SCENE_SUPER_LOADING, SCREEN_NOTHING, false));
  ASSERT_NE(loading, nullptr);
  loading->SetTransitionType(TT_OUT);
  int frames = 0;
  while (OverlayManager::s_pInstance->IsOnStack(SCENE_SUPER_LOADING) && frames < 200) {
    Frame();
    ++frames;
    // The scene may have popped itself during this frame, so the pointer is not read again once it
    // is off the stack.
    if (!OverlayManager::s_pInstance->IsOnStack(SCENE_SUPER_LOADING)) break;
    if (loading->m_pFEPresentation != nullptr && loading->m_pFEPresentation->m_pActiveSlide != nullptr) {
      EXPECT_STREQ(loading->m_pFEPresentation->m_pActiveSlide->m_szName, "disappear");
    }
  }
  EXPECT_FALSE(OverlayManager::s_pInstance->IsOnStack(SCENE_SUPER_LOADING));
  // 0.6 s divided by the frame time is the least number of frames the slide needs.
  EXPECT_GE(frames, int(0.6f / friendlytest::kDt)) << "not before the slide has played";
  EXPECT_EQ(StateRequested(), GAMESTATE_MATCH_PLAY) << "nothing asked of the task manager";
}

// ---- the stadium select ------------------------------------------------------------------------

class StadiumTest : public FriendlyTest {
protected:
  StadiumSelectSceneV2* Open() {
    // As the captain scene's sides phase leaves for it: in that scene's place.
    BaseSceneHandler* captains = Scenes().Push(SCENE_CHOOSE_CAPTAINS, SCREEN_NOTHING, false);
    // Runs up to 100 frames until the captain scene is valid, so that the stadium select replaces
    // a loaded scene.
    for (int i = 0; i < 100 && (captains->m_pFEScene == nullptr || !captains->m_pFEScene->m_bValid); ++i) Frame();
    auto* stadiums = Push<StadiumSelectSceneV2>(SCENE_STADIUM_SELECT, /*replace=*/true);
    EXPECT_TRUE(Settle(stadiums));
    // Drops the sounds of opening, so Heard answers for the test's own presses.
    heard::Clear();
    return stadiums;
  }
  // The pictures as the scene loaded them, by name: at the start each ring
  // place holds its own position's picture.
  void Remember(const StadiumSelectSceneV2& s) {
    // k walks the ring's places and STADIUM_RING gives the image at a place. Place 4 is the front
    // before any turn, so k - 4 is the distance from the current stadium.
    for (int k = 0; k < STADIUM_SELECT_IMAGES; ++k) {
      const AsyncImage* image = s.mImages[STADIUM_RING[k]];
      const auto* bytes = static_cast<const unsigned char*>(image->mTextureMemory);
      ASSERT_NE(bytes, nullptr);
      // The bytes are copied, so later comparisons do not depend on what the image holds by then.
      // Places that share a picture name, as the locked ones do in the release program, share one
      // entry.
      m_Pictures[s.PictureAt(k - 4)].assign(bytes, bytes + image->mTextureSize);
    }
  }
  // Each ring place shows the picture of its position around the current
  // stadium, which the last turn brought to the front ("stadium_B" after a
  // turn to the left, "stadium_C" after one to the right).
  void ExpectRing(const StadiumSelectSceneV2& s) {
    // The front is place 4 after DIR_LEFT and place 2 otherwise, and the neighbours are counted
    // from there. After DIR_LEFT, place 3 must show the picture one position before the current
    // stadium.
    const int front = s.mLastDirection == StadiumSelectSceneV2::DIR_LEFT ? 4 : 2;
    for (int k = 0; k < STADIUM_SELECT_IMAGES; ++k) {
      const AsyncImage* image = s.mImages[STADIUM_RING[k]];
      const std::vector<unsigned char>& want = m_Pictures[s.PictureAt(k - front)];
      ASSERT_FALSE(want.empty()) << s.PictureAt(k - front);
      ASSERT_EQ(image->mTextureSize, want.size());
      // Compares the texture bytes, so a place that has the right name but the wrong picture is
      // caught.
      EXPECT_EQ(std::memcmp(image->mTextureMemory, want.data(), want.size()), 0)
          << "ring place " << k << " (image " << STADIUM_RING[k] << ") at stadium " << s.mStadiumIndex;
    }
  }
  std::map<std::string, std::vector<unsigned char>> m_Pictures;
  // Settles after the press, because a press made while a turn is running is lost.
  void Turn(StadiumSelectSceneV2* s, const char* direction) {
    Press(direction);
    Settle(s);
  }
};

TEST_F(StadiumTest, EveryVisitStartsAtTheFirstAndTheRingWrapsBothWays) {
  StadiumSelectSceneV2* s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mStadiumIndex, 0);
#if TZ_RELEASE
  EXPECT_EQ(StadiumEntryAt(0).stadium, STAD_QUERRA_NIBBET_STADIUM);
#else
  EXPECT_EQ(StadiumEntryAt(0).stadium, STAD_VANTOR_STADIUM);
  EXPECT_EQ(StadiumEntryAt(2).stadium, STAD_GRUMBO_STADIUM);
#endif
  EXPECT_EQ(StadiumEntryAt(3).stadium, STAD_HG_FENNET) << "the fourth, after the Grumbo stadium";
  Remember(*s);
#if TZ_RELEASE
  // The three open stadiums' and the locked picture of the other four.
  EXPECT_EQ(m_Pictures.size(), 4u);
  EXPECT_EQ(m_Pictures.count(StadiumEntryAt(STAD_NUM).picture), 1u);
#else
  // Seven distinct pictures at the start.
  EXPECT_EQ(m_Pictures.size(), 7u);
#endif
  ExpectRing(*s);
  // From 0 the index wraps to 6. Pressing left gives DIR_RIGHT and the slide "right": the
  // direction is that of the moving pictures, not of the button.
  Turn(s, "left");
  EXPECT_EQ(s->mStadiumIndex, 6);
  EXPECT_EQ(s->mLastDirection, StadiumSelectSceneV2::DIR_RIGHT);
  EXPECT_STREQ(s->m_pFEPresentation->m_pActiveSlide->m_szName, "right");
  ExpectRing(*s);
  Turn(s, "right");
  EXPECT_EQ(s->mStadiumIndex, 0) << "right from 6";
  ExpectRing(*s);
  // Six turns go from 0 to 6 without wrapping; the next one wraps to 0.
  for (int i = 0; i < 6; ++i) Turn(s, "right");
  EXPECT_EQ(s->mStadiumIndex, 6);
  ExpectRing(*s);
  Turn(s, "right");
  EXPECT_EQ(s->mStadiumIndex, 0);
  // Changes direction across the wrap, so the front alternates between its two places.
  Turn(s, "left");
  EXPECT_EQ(s->mStadiumIndex, 6);
  Turn(s, "right");
  EXPECT_EQ(s->mStadiumIndex, 0);
  ExpectRing(*s);
#if TZ_RELEASE
  // The release program has one sound for both directions.
  EXPECT_TRUE(Heard("sfx_toggle_stadium"));
#else
  EXPECT_TRUE(Heard("sfx_option_scroll_right"));
  EXPECT_TRUE(Heard("sfx_option_scroll_left"));
#endif
}

TEST_F(StadiumTest, PressesDuringATurnAreLost) {
  StadiumSelectSceneV2* s = Open();
  ASSERT_NE(s, nullptr);
  Press("right");
  // The index changes with the press itself, while the slide is still running.
  EXPECT_EQ(s->mStadiumIndex, 1);
  Press("right");   // the turn is still running
  Press("a");
  EXPECT_EQ(s->mStadiumIndex, 1);
  EXPECT_EQ(Stack().back(), SCENE_STADIUM_SELECT);
}

TEST_F(StadiumTest, ALockedStadiumIsGreyedDescribedAsLockedAndRefused) {
  StadiumSelectSceneV2* s = Open();
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(StadiumLocked(STAD_HG_FENNET)) << "a fresh profile";
  // Three turns from index 0 reach index 3, the locked stadium.
  for (int i = 0; i < 3; ++i) Turn(s, "right");
  ASSERT_EQ(StadiumEntryAt(s->mStadiumIndex).stadium, STAD_HG_FENNET);
  TLTextInstance* name = LayerText(s, "stadiumname");
  ASSERT_NE(name, nullptr);
#if TZ_RELEASE
  EXPECT_EQ(name->m_LocStrId, LOC_STADIUM_LOCKED_NAME);
  // The last press was to the right, so image 1 is the front. Its authored colour is at index 0 of
  // the array, one below the image's own index.
  EXPECT_EQ(s->mImages[1]->mImageInstance->GetAssetColour().c[0], s->mAuthoredColour[0].c[0]) << "no tint";
#else
  EXPECT_EQ(name->m_LocStrId, 0xBDD19EF9u);
  const tzColour front = s->mImages[1]->mImageInstance->GetAssetColour();
  // The grey is 64 in the three colours, while alpha stays 255, so the picture is darkened but not
  // see-through.
  EXPECT_EQ(front.c[0], 64);
  EXPECT_EQ(front.c[1], 64);
  EXPECT_EQ(front.c[2], 64);
  EXPECT_EQ(front.c[3], 255);
#endif
  ASSERT_NE(s->m_pTicker, nullptr);
  EXPECT_TRUE(s->m_pTicker->m_message == OverlayLocString(LOC_STADIUM_LOCKED)) << "the locked line";
  // Clears the sounds of the turns, so the refusal is heard from this press.
  heard::Clear();
  Press("a");
  EXPECT_TRUE(Heard("sfx_deny"));
  EXPECT_EQ(Stack().back(), SCENE_STADIUM_SELECT);
  // The next one is open again: the front image takes its authored colour back.
  Turn(s, "left");
#if !TZ_RELEASE
  // A press to the left makes image 2 the front, with its authored colour at index 1.
  const tzColour back = s->mImages[2]->mImageInstance->GetAssetColour();
  EXPECT_EQ(back.c[0], s->mAuthoredColour[1].c[0]);
#endif
}

TEST_F(StadiumTest, AOnAnOpenStadiumStoresItAndBLeavesForTheSidesPhase) {
  StadiumSelectSceneV2* s = Open();
  ASSERT_NE(s, nullptr);
  Turn(s, "right");
  Press("a");
  EXPECT_EQ(Info().GetStadium(), StadiumEntryAt(1).stadium);
#if TZ_RELEASE
  EXPECT_TRUE(Heard("sfx_accept_stadium"));
  // The select itself has left the stack: the release program goes straight to the loading scene,
  // while the other puts the versus over the select.
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_SUPER_LOADING}) << "no versus";
#else
  EXPECT_TRUE(Heard("sfx_accept"));
  EXPECT_EQ(Stack(), (std::vector<SceneList>{SCENE_STADIUM_SELECT, SCENE_LOADING_TRANSITION}));
#endif

  Scenes().PopEntireStack();
  Frames(2);
  s = Open();
  ASSERT_NE(s, nullptr);
  // Index 1 was chosen on the visit before, yet the new visit does not start from the stored
  // stadium.
  EXPECT_EQ(s->mStadiumIndex, 0) << "a new visit";
  Press("b");
  EXPECT_TRUE(Heard("sfx_back"));
  ASSERT_EQ(Stack(), std::vector<SceneList>{SCENE_CHOOSE_CAPTAINS});
  auto* captains = static_cast<ChooseCaptainsSceneV2*>(Scenes().GetTopHandler());
  // The captain scene on the stack is a new one; this field is what makes it open in its sides
  // phase.
  EXPECT_EQ(captains->mDesiredSceneType, ST_CHOOSE_SIDES);
}

// ---- the versus transition --------------------------------------------------------------------

TEST_F(FriendlyTest, TheVersusHoldsTheInputAndEndsWithTwoPopsAndTheLoadingScene) {
  // Something has to lie under the versus: its two pops take off itself and the stadium select.
  Scenes().Push(SCENE_STADIUM_SELECT, SCREEN_NOTHING, false);
  auto* versus = Push<LoadingTransitionScene>(SCENE_LOADING_TRANSITION);
  ASSERT_NE(versus, nullptr);
  EXPECT_TRUE(g_pFEInput->HasInputLock(versus));
  int frames = 0;
  while (Stack().back() == SCENE_LOADING_TRANSITION && frames < 200) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_SUPER_LOADING});
  EXPECT_EQ(static_cast<SuperLoadingScene*>(Scenes().GetTopHandler())->mType, TT_IN);
  // 0.8 s is the least time the versus must stay before it leaves.
  EXPECT_GE(frames, int(0.8f / friendlytest::kDt));
  Frames(2);
  EXPECT_EQ(g_pFEInput->m_InputLockDepth, 0) << "the lock goes with the scene";
}

// ---- the captain scene -------------------------------------------------------------------------

class CaptainsTest : public FriendlyTest {
protected:
  ChooseCaptainsSceneV2* Open(SceneType type = ST_CHOOSE_CAPTAINS) {
    auto* captains = Push<ChooseCaptainsSceneV2>(SCENE_CHOOSE_CAPTAINS);
    // Set between the push and Settle, so the wanted phase is known before Settle runs its frames.
    if (captains != nullptr) captains->mDesiredSceneType = type;
    EXPECT_TRUE(Settle(captains));
    heard::Clear();
    return captains;
  }
  // Captains and sidekicks of both sides chosen with A by the one pad.
  void ChooseAll(ChooseCaptainsSceneV2* c) {
    // Four choices are needed, a captain and a sidekick for two sides. The loop allows twelve
    // presses, with 20 frames after each, and ends as soon as the phase changes.
    for (int i = 0; i < 12 && c->mSceneType == ST_CHOOSE_CAPTAINS; ++i) {
      Press("a");
      Frames(20);
    }
  }
};

TEST_F(CaptainsTest, TheCaptainsPhaseTakesTheMainPadAndTheUsersOptionsAndBLeavesForTheMenu) {
  Info().mMainUserPadNumber = FE_PAD1_ID;
  // Written to the user's own options; the check below finds it in the current game's options,
  // which the scene filled from them.
  Info().mUserInfo.mGameplayOptions.GameTime = 7;
  ChooseCaptainsSceneV2* c = Open();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->mSceneType, ST_CHOOSE_CAPTAINS);
  EXPECT_EQ(c->mChooseCaptain.mNumTotalPushedPlayers, 1);
  EXPECT_EQ(c->mChooseCaptain.mAllPushedPlayers[0], FE_PAD1_ID);
  EXPECT_EQ(c->mChooseCaptain.mAllPushedPlayerSides[0], 0);
  EXPECT_EQ(Info().mCurGameGameplayOptions.GameTime, 7);
  EXPECT_FALSE(LayerInstance(c, "CHOOSE_SIDE")->IsVisible());
  Press("b");
  const std::vector<SceneList> stack = Stack();
  ASSERT_FALSE(stack.empty());
  EXPECT_EQ(stack.back(), SCENE_MAIN_MENU);
  EXPECT_EQ(std::count(stack.begin(), stack.end(), SCENE_CHOOSE_CAPTAINS), 0) << "the stack cleared first";
}

TEST_F(CaptainsTest, AllChosenTheSidesPhaseOpensWithItsTickerAndLegend) {
  ChooseCaptainsSceneV2* c = Open();
  ASSERT_NE(c, nullptr);
  ChooseAll(c);
  ASSERT_EQ(c->mSceneType, ST_CHOOSE_SIDES);
  EXPECT_TRUE(LayerInstance(c, "CHOOSE_SIDE")->IsVisible());
  auto* buttons = static_cast<TLComponentInstance*>(LayerInstance(c, "buttons"));
  EXPECT_STREQ(buttons->GetActiveSlide()->m_szName, "a b y");
  ASSERT_NE(c->mTicker, nullptr);
}

TEST_F(CaptainsTest, TheSidesPhaseGoesOnBackAndAsideAsItsPadsSay) {
  struct Case {
    const char* what;
    bool lesson;
    bool noHumans;
    std::vector<const char*> presses;   // pad 0's
    std::vector<SceneList> stack;
    bool popup;
  } const cases[] = {
      {"Y opens the quick options", false, false, {"y"}, {SCENE_CHOOSE_CAPTAINS, SCENE_QUICK_GAMEPLAY_OPTIONS}, false},
      {"all neutral: the pop-up", false, false, {"right", "a"}, {SCENE_CHOOSE_CAPTAINS, SCENE_POPUP_MENU}, true},
      {"all neutral, no humans: on", false, true, {"right", "a"}, {SCENE_STADIUM_SELECT}, false},
      {"ready at home: the stadium select", false, false, {"a"}, {SCENE_STADIUM_SELECT}, false},
      {"a lesson: the loading scene", true, false, {"a"}, {SCENE_SUPER_LOADING}, false},
      {"a lesson ignores Y", true, false, {"y"}, {SCENE_CHOOSE_CAPTAINS}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scenes().PopEntireStack();
    Frames(2);
    // The quick options (a stand-in scene) keep the input lock their push took.
    g_pFEInput->Reset();
    Info().SetMode(GM_FRIENDLY);
    Info().mIsInScorza101Mode = k.lesson;
    Info().SetStadium(STAD_POKKO_STADIUM);
    // Back from the stadium select: pad 0 at home.
    Info().ResetPlayingSides();
    // Pad 0 begins on side 0, so A alone can confirm, while "right" first moves it to neutral, -1.
    Info().SetPlayingSide(0, 0);
    // Written for both values, because the setting is global and would otherwise carry over from
    // the former case.
    Config::Global().Set("no_humans", k.noHumans);
    ChooseCaptainsSceneV2* c = Open(ST_CHOOSE_SIDES);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->mSceneType, ST_CHOOSE_SIDES);
    for (const char* p : k.presses) {
      Press(p);
      // Gives the scene time to take one press before the next arrives.
      Frames(8);
    }
    EXPECT_EQ(Stack(), k.stack);
    if (k.stack.back() == SCENE_SUPER_LOADING) {
      EXPECT_EQ(static_cast<SuperLoadingScene*>(Scenes().GetTopHandler())->mType, TT_IN);
      // The case began with the Pokko stadium, so this shows that a lesson sets its own.
      EXPECT_EQ(Info().GetStadium(), STAD_VANTOR_STADIUM);
    }
    if (k.stack.back() == SCENE_STADIUM_SELECT || k.stack.back() == SCENE_SUPER_LOADING) {
      // The first press decides: "right" left pad 0 neutral, anything else left it at home. The
      // string is built because comparing two char pointers would compare addresses.
      EXPECT_EQ(Info().GetPlayingSide(0), std::string(k.presses[0]) == "right" ? -1 : 0) << "the sides written";
    }
    if (k.popup) {
      EXPECT_EQ(static_cast<FEPopupMenu*>(Scenes().GetTopHandler())->mType, POPUP_NO_SIDES_CHOSEN);
    }
  }
}

TEST_F(CaptainsTest, BackFromTheSidesPhaseWritesTheSidesAndResumesTheCaptainsAtTheirEnd) {
  Info().SetPlayingSide(0, 0);
  ChooseCaptainsSceneV2* c = Open(ST_CHOOSE_SIDES);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->mChooseCaptain.mNumTotalPushedPlayers, 1) << "the stored sides' pads";
  EXPECT_EQ(c->mChooseSide.mPlayingSides[0], 0);
  // One step to the right from home is neutral, so the side written on B differs from the stored
  // 0.
  Press("right");   // to neutral
  Frames(4);
  Press("b");
  EXPECT_EQ(c->mSceneType, ST_CHOOSE_CAPTAINS);
  EXPECT_EQ(Info().GetPlayingSide(0), -1);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_CHOOSE_CAPTAINS});
}

// ---- the choose-sides scene --------------------------------------------------------------------

TEST_F(FriendlyTest, EachContextHasItsNextAndBackScenes) {
  struct Case {
    eCSContext context;
    bool cupCheat;
    SceneList next;
    SceneList back;
  } const cases[] = {
      {FRIENDLY, false, SCENE_STADIUM_SELECT, SCENE_CHOOSE_CAPTAINS},
      {CUP, false, SCENE_SUPER_LOADING, SCENE_CUP_STANDINGS},
      {SUPERCUP, false, SCENE_SUPER_LOADING, SCENE_SUPER_CUP_STANDINGS},
      {TOURNAMENT, false, SCENE_SUPER_LOADING, SCENE_TOURNAMENT_STANDINGS},
#if TZ_RELEASE
      {CUP, true, SCENE_SUPER_LOADING, SCENE_CUP_STANDINGS},
#else
      {CUP, true, SCENE_CUP_CHEATER, SCENE_CUP_STANDINGS},
      {TOURNAMENT, true, SCENE_CUP_CHEATER, SCENE_TOURNAMENT_STANDINGS},
#endif
      {PAUSE, false, SCENE_INVALID, SCENE_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.context << (c.cupCheat ? " with cupcheat" : ""));
    // Must be set before the scene is built, since the next and back scenes are read right after
    // construction, without a frame.
    Config::Global().Set("cupcheat", c.cupCheat);
    SHChooseSides2 scene(c.context);
    EXPECT_EQ(scene.mNextScene, c.next);
    EXPECT_EQ(scene.mBackScene, c.back);
    // Of the contexts listed, only PAUSE gives the in-match variant.
    EXPECT_EQ(scene.mChooseSide.mContext, c.context == PAUSE ? IChooseSide::CONTEXT_PAUSE : IChooseSide::CONTEXT_FE);
  }
  // A global flag, raised just around the construction so that other scenes do not see it. With it
  // set, the friendly skips the stadium select and goes back to the main menu.
  g_e3_Build = true;
  SHChooseSides2 show(FRIENDLY);
  g_e3_Build = false;
  EXPECT_EQ(show.mNextScene, SCENE_SUPER_LOADING);
  EXPECT_EQ(show.mBackScene, SCENE_MAIN_MENU);
}

TEST_F(FriendlyTest, InACupTheArrowsPointToTheUsersSideAndTheOtherSideIsClosed) {
  for (bool userHome : {true, false}) {
    SCOPED_TRACE(userHome ? "the user at home" : "the user away");
    Scenes().PopEntireStack();
    Frames(2);
    SetMode(GM_MUSHROOM_CUP);
    Info().SetTeam(0, userHome ? TEAM_GRUMBO : TEAM_QUERRA);
    Info().SetTeam(1, userHome ? TEAM_QUERRA : TEAM_GRUMBO);
    // The user's team stays the same while the sides are swapped, so the closed side has to be
    // found by comparing teams.
    Info().mCurrentCup->mUserSelectedTeam = TEAM_GRUMBO;
    auto* sides = Push<SHChooseSides2>(SCENE_CHOOSE_SIDES_CUP);
    ASSERT_TRUE(Settle(sides));
    // The closed side is the one opposite the user's: 1 when the user is at home, 0 when away.
    EXPECT_EQ(sides->BlockedSide(), userHome ? 1 : 0);
    auto* arrows = static_cast<TLComponentInstance*>(LayerInstance(sides, "choose_side"));
    ASSERT_NE(arrows, nullptr);
    // The arrows are nested components, so each level is searched on the active slide of the one
    // above it.
    auto* pad2 = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(arrows->GetActiveSlide(), "Group", "arrows2");
    ASSERT_NE(pad2, nullptr);
    TLInstance* arrow = FEFinder<TLInstance, 0>::Find(pad2->GetActiveSlide(), "p1arrows1", "arrow");
    TLInstance* arrow2 = FEFinder<TLInstance, 0>::Find(pad2->GetActiveSlide(), "p1arrows1", "arrow2");
    ASSERT_NE(arrow, nullptr);
    // Exactly one arrow shows: "arrow" for a user playing away and "arrow2" for one at home.
    EXPECT_EQ(arrow->IsVisible(), !userHome);
    EXPECT_EQ(arrow2->IsVisible(), userHome);
    // Pad 0 cannot join the closed side.
    Press(userHome ? "right" : "left");
    // The pad started neutral and stays so; the same pad then joins the open side, so the refusal
    // concerns that side alone.
    EXPECT_EQ(sides->mChooseSide.mPlayingSides[0], -1);
    Press(userHome ? "left" : "right");
    EXPECT_EQ(sides->mChooseSide.mPlayingSides[0], userHome ? 0 : 1);
  }
  // The tournament has no closed side.
  Info().SetMode(GM_TOURNAMENT);
  SHChooseSides2 tournament(TOURNAMENT);
  EXPECT_EQ(tournament.BlockedSide(), -1);
}

TEST_F(FriendlyTest, TheFriendlySidesConfirmOnlyAtTheReadyCondition) {
  Pads({0, 1});
  auto* sides = Push<SHChooseSides2>(SCENE_CHOOSE_SIDES_FRIENDLY);
  ASSERT_TRUE(Settle(sides));
  EXPECT_EQ(sides->m_pTicker != nullptr, true);
  // With both pads neutral nobody would play, so A brings up the pop-up instead of going on.
  Press("a");   // every pad neutral
  EXPECT_EQ(Stack().back(), SCENE_POPUP_MENU);
  Scenes().Pop();
  Frames(2);
  Press("left", 0);
  Press("right", 1);
  Press("a", 0);   // pad 0 ready, pad 1 on a side and not
  Frames(2);
  EXPECT_TRUE(sides->mChooseSide.mPlayerReady[0]);
  // Pad 0's first A made it ready and this second one asks to go on, which is refused while pad 1
  // is on a side without being ready.
  Press("a", 0);
  EXPECT_EQ(Stack().back(), SCENE_CHOOSE_SIDES_FRIENDLY) << "pad 1 is neither ready nor neutral";
  Press("left", 1);   // back to neutral: a spectator
  Press("a", 0);
  EXPECT_EQ(Stack(), std::vector<SceneList>{SCENE_STADIUM_SELECT});
  EXPECT_EQ(Info().GetPlayingSide(0), 0);
  EXPECT_EQ(Info().GetPlayingSide(1), -1);
}

TEST_F(FriendlyTest, DuringTheIntroAnUnpluggedPadGoesNeutralAndContinueFollowsTheReadyCondition) {
  Pads({0, 1});
  auto* sides = Push<SHChooseSides2>(SCENE_CHOOSE_SIDES_FRIENDLY);
  // Waits for the scene to be valid but does not settle it, so the intro slide is still running
  // for the checks below.
  for (int i = 0; i < 100 && (sides->m_pFEScene == nullptr || !sides->m_pFEScene->m_bValid); ++i) Frame();
  ASSERT_NE(sides->m_pFEPresentation, nullptr);
  // The sides and ready marks are written directly instead of being reached through presses during
  // the intro.
  sides->mChooseSide.mPlayingSides[1] = 1;
  sides->mChooseSide.mPlayerReady[1] = true;
  sides->mChooseSide.mPlayingSides[0] = 0;
  sides->mChooseSide.mPlayerReady[0] = true;
  Frame();
  TLInstance* prompt = sides->mChooseSide.mInstanceTable[CHOOSE_SIDE_CONTINUE];
  ASSERT_NE(prompt, nullptr);
  EXPECT_TRUE(prompt->IsVisible()) << "both ready";
  Pads({0});   // pad 1 pulled, the slide still running
  Frame();
  EXPECT_EQ(sides->mChooseSide.mPlayingSides[1], -1);
  EXPECT_FALSE(sides->mChooseSide.mPlayerReady[1]);
  EXPECT_TRUE(prompt->IsVisible()) << "pad 0 ready, pad 1 neutral";
  // Pad 0 is now on a side and not ready, which by itself is enough to hide the prompt.
  sides->mChooseSide.mPlayerReady[0] = false;
  Frame();
  EXPECT_FALSE(prompt->IsVisible());
}

TEST_F(FriendlyTest, LeavingThePausedSidesWritesThemOrAsksForASide) {
  SetState(GAMESTATE_MATCH_PLAY);
  struct Case {
    const char* what;
    bool lesson;
    bool noHumans;
    bool moveFirst;
    SceneList top;
  } const cases[] = {
      {"all neutral: the pop-up", false, false, false, SCENE_POPUP_MENU},
      {"all neutral with no humans", false, true, false, IGSCENE_PAUSE},
      {"a side chosen", false, false, true, IGSCENE_PAUSE},
      {"a lesson", true, false, true, IGSCENE_SCORZA_101_PAUSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OverlayManager::s_pInstance->PopEntireStack();
    Frames(2);
    Info().SetMode(GM_FRIENDLY);
    Info().mIsInScorza101Mode = c.lesson;
    // Puts the pads at neutral, so a case has a side only if moveFirst presses for it.
    Info().ResetPlayingSides();
    Config::Global().Set("no_humans", c.noHumans);
    auto* sides = static_cast<SHChooseSides2*>(OverlayManager::s_pInstance->Push(IGSCENE_CHOOSE_SIDES, SCREEN_NOTHING, false));
    ASSERT_TRUE(Settle(sides));
    EXPECT_FALSE(g_bRenderWorld) << "no world drawn meanwhile";
    if (c.moveFirst) Press("left");
    Press("b");
    Frames(2);
    // The overlay's stack is copied from its array, up to its current depth.
    std::vector<SceneList> stack;
    for (u32 i = 0; i < OverlayManager::s_pInstance->mCurrentStackDepth; ++i)
      stack.push_back(OverlayManager::s_pInstance->m_sceneStack[i]);
    ASSERT_FALSE(stack.empty());
    EXPECT_EQ(stack.back(), c.top);
    // In the pop-up case the sides scene has not been left, so the sides are not written and the
    // world is not turned on again.
    if (c.top != SCENE_POPUP_MENU) {
      EXPECT_TRUE(g_bRenderWorld);
      EXPECT_EQ(Info().GetPlayingSide(0), c.moveFirst ? 0 : -1);
    }
  }
  // A global flag, put back to true whatever the last case left in it.
  g_bRenderWorld = true;
}

}  // namespace

namespace {

// ---- the captain scene's picture ----------------------------------------------------------------

TEST_F(FriendlyTest, SideOneChoosingMatchesTheReference) {
  auto* c = Push<ChooseCaptainsSceneV2>(SCENE_CHOOSE_CAPTAINS);
  ASSERT_TRUE(Settle(c));
  // Side 0 takes its captain and sidekick; side 1 chooses.
  for (int i = 0; i < 2; ++i) {
    Press("a");
    Frames(20);
  }
  // Confirms that the two presses finished side 0, so the picture will show side 1 choosing.
  ASSERT_EQ(c->mChooseCaptain.mComponentState[1].mCurrentPhase, IChooseCaptain::PHASE_CHOOSING_CAPTAIN);
  // The portrait arrives some frames after the choice. Waiting for the swap keeps the earlier
  // picture out of the shot.
  for (int i = 0; i < 60 && !c->mChooseCaptain.mDidSwapCaptains[0]; ++i) Frame();
  ASSERT_TRUE(c->mChooseCaptain.mDidSwapCaptains[0]) << "side 0's portrait is in";
  // A fixed number of frames after the swap, so the shot does not depend on how long loading took.
  Frames(30);
  const tests::image::Image shot = Shot();
#if TZ_RELEASE
  // The release grid draws its locked cells black.
  const std::string reference = std::string(MD_TEST_SOURCE_DIR) + "/reference/friendly_captains_release.png";
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/friendly_captains_release";
#else
  const std::string reference = std::string(MD_TEST_SOURCE_DIR) + "/reference/friendly_captains.png";
  const std::string stem = std::string(MD_TEST_BINARY_DIR) + "/friendly_captains";
#endif
  const tests::image::CompareResult result = tests::image::CompareToReference(shot, reference, stem);
  EXPECT_TRUE(result.passed) << result.message;
}

}  // namespace

#if TZ_RELEASE
namespace {

// ---- the release program's own --------------------------------------------------------------------

TEST_F(FriendlyTest, TheReleaseCaptainsCallHalfWayThroughTheRightCaptainsSlideAndThePeriodIsGermanOnly) {
  auto* sides = Push<SHChooseSides2>(SCENE_CHOOSE_SIDES_FRIENDLY);
  // Stops once the scene is valid, since settling it could let the countdown run out before it is
  // read.
  for (int i = 0; i < 100 && (sides->m_pFEScene == nullptr || !sides->m_pFEScene->m_bValid); ++i) Frame();
  ASSERT_NE(sides->m_pFEPresentation, nullptr);
  auto* right = static_cast<TLComponentInstance*>(LayerInstance(sides, "RIGHT_CAPT"));
  ASSERT_NE(right, nullptr);
  const TLSlide* slide = right->GetActiveSlide();
  // Half of the slide's end time, which is its start plus its duration.
  const f32 half = (slide->m_fStartTime + slide->m_fDuration) * 0.5f;
  const f32 remaining = sides->mSlideInCountdown;
  EXPECT_LE(remaining, half + 1e-4f) << "counted down from half the slide";
  // A few frames may have passed before the countdown is read, so it may have lost up to ten
  // frames' time, but no more.
  EXPECT_GT(remaining, half - 10 * friendlytest::kDt);
  int frames = 0;
  while (!sides->mSlideInPlayed && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_TRUE(sides->mSlideInPlayed);
  // The frames counted until the flag was set must match the remaining time to within two frames.
  EXPECT_NEAR(frames * friendlytest::kDt, remaining, 2 * friendlytest::kDt);

  // The loading screen's full stop: hidden in English.
  auto* loading = Push<SuperLoadingScene>(SCENE_SUPER_LOADING);
  loading->SetTransitionType(TT_IN);
  Frames(3);
  ASSERT_NE(loading->m_pFEPresentation, nullptr);
  // Checked to exist first: the layer is in the package and hidden, not missing.
  ASSERT_NE(LayerInstance(loading, "period"), nullptr);
  EXPECT_FALSE(LayerInstance(loading, "period")->IsVisible());
}

}  // namespace
#endif
