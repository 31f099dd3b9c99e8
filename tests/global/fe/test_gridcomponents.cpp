// The captain and sidekick grids over the test package's left and right
// grids, with scripted pads: wrapping moves, the mirrored grid, one direction
// a frame, the super team's dimmed centre, targeting and the selection; and a
// grid over a hand-made slide that lacks a cell.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "global/src/fe/gridcomponents.h"
#include "tests/global/fe/choosers_fixture.h"

using namespace chooserstest;

namespace {

tzColour Rgba(u8 r, u8 g, u8 b, u8 a) {
  tzColour c;
  c.Set(r, g, b, a);
  return c;
}

bool SameColour(const tzColour& a, const tzColour& b) {
  for (int i = 0; i < TZ_COLOUR_NUM_CHANNELS; ++i)
    if (a.c[i] != b.c[i]) return false;
  return true;
}

std::string Describe(const tzColour& c) {
  return std::to_string(c.c[0]) + "," + std::to_string(c.c[1]) + "," + std::to_string(c.c[2]) + "," +
         std::to_string(c.c[3]);
}

class GridTest : public ChooserTest {
protected:
  // The grids over the package's left (not mirrored) and right (mirrored)
  // captain grids and the left sidekick grid, updated each frame with pad 1
  // (the left one), pad 2 (the right one) or pad 3 (the sidekicks).
  void Build() {
    onCreated = [this](ChooserScene& s) {
      m_Left.reset(new ICaptainGridComponent(s.Layer("CAPTAIN_CHOOSER_LEFT"), false));
      m_Right.reset(new ICaptainGridComponent(s.Layer("CAPTAIN_CHOOSER_RIGHT"), true));
      m_Sidekicks.reset(new ISidekickGridComponent(s.Layer("CHOOSE_SIDEKICKS_LEFT"), false));
      m_Left->BuildMapMenu();
      m_Right->BuildMapMenu();
      m_Sidekicks->BuildMapMenu();
    };
    onUpdate = [this](ChooserScene&, float) {
      m_Left->Update(FE_PAD1_ID);
      m_Right->Update(FE_PAD2_ID);
      m_Sidekicks->Update(FE_PAD3_ID);
      m_LeftChanged.push_back(m_Left->mHasChangedSinceLastUpdate);
    };
  }
  void TearDown() override {
    ChooserTest::TearDown();
    m_Left.reset();
    m_Right.reset();
    m_Sidekicks.reset();
  }

  std::unique_ptr<ICaptainGridComponent> m_Left;
  std::unique_ptr<ICaptainGridComponent> m_Right;
  std::unique_ptr<ISidekickGridComponent> m_Sidekicks;
  std::vector<bool> m_LeftChanged;
};

// Each row: the buttons pressed on pad 1 from Vantor (top left), the team
// then selected and the sound of the move.
TEST_F(GridTest, MovesWrapWithinTheirRowOrColumn) {
  struct Case {
    const char* buttons;
    eTeamID after;
    const char* sound;
  };
  const Case cases[] = {
      {"left", TEAM_HULGAR, "sfx_option_scroll_left"},      // first column to the third
      {"up", TEAM_GRUMBO, "sfx_option_scroll_up"},          // first row to the third
      {"right", TEAM_FENNET, "sfx_option_scroll_right"},
      {"down", TEAM_BELMO, "sfx_option_scroll_down"},
      {"left+up+right+down", TEAM_HULGAR, "sfx_option_scroll_left"},   // Left before the others
      {"right+up+down", TEAM_FENNET, "sfx_option_scroll_right"},       // then Right
      {"up+down", TEAM_GRUMBO, "sfx_option_scroll_up"},                // then Up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    Build();
    ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 0, c.buttons)), nullptr);
    RunThrough(29);
    EXPECT_EQ(m_Left->GetSelectedItem(), TEAM_VANTOR) << "the grid starts top left";
    heard::Clear();
    m_LeftChanged.clear();
    RunThrough(31);
    EXPECT_EQ(m_Left->GetSelectedItem(), c.after);
    EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{c.sound}) << "one move, one sound";
    ASSERT_EQ(m_LeftChanged.size(), 2u);
    EXPECT_TRUE(m_LeftChanged[0]) << "changed in the frame of the move";
    EXPECT_FALSE(m_LeftChanged[1]) << "and not in the next";
    // The highlighter stands on the selected tile.
    const TLInstance* icon = m_Left->SelectedCell()->Icon;
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(m_Left->mHighliteComponent, nullptr);
    EXPECT_FLOAT_EQ(m_Left->mHighliteComponent->GetPosition().x, icon->GetPosition().x);
    EXPECT_FLOAT_EQ(m_Left->mHighliteComponent->GetPosition().y, icon->GetPosition().y);
    TearDown();
    SetUp();
    m_Frame = 0;
  }
}

TEST_F(GridTest, DownFromTheThirdRowReachesTheFirstAndTheColumnWraps) {
  Build();
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 0, "down") + Press(32, 0, "down") + Press(34, 0, "down")),
            nullptr);
  RunThrough(31);
  EXPECT_EQ(m_Left->GetSelectedItem(), TEAM_BELMO);
  RunThrough(33);
  EXPECT_EQ(m_Left->GetSelectedItem(), TEAM_GRUMBO);
  RunThrough(35);
  EXPECT_EQ(m_Left->GetSelectedItem(), TEAM_VANTOR);
}

TEST_F(GridTest, TheMirroredGridTurnsLeftAndRightAround) {
  Build();
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 1, "left") + Press(40, 1, "right")), nullptr);
  RunThrough(29);
  heard::Clear();
  RunThrough(31);
  EXPECT_EQ(m_Right->GetSelectedItem(), TEAM_FENNET) << "Left on the right-hand grid goes right";
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_option_scroll_right"});
  EXPECT_EQ(m_Left->GetSelectedItem(), TEAM_VANTOR) << "pad 2 does not drive the left grid";
  heard::Clear();
  RunThrough(41);
  EXPECT_EQ(m_Right->GetSelectedItem(), TEAM_VANTOR);
  EXPECT_EQ(heard::WorldPlays(), std::vector<std::string>{"sfx_option_scroll_left"});
}

TEST_F(GridTest, ALockedSuperTeamIsDimmedOnEveryFrame) {
  Build();
  ASSERT_NE(Start(Plugged(0) + Plugged(1) + Press(30, 0, "down") + Press(32, 0, "right")), nullptr);
  RunThrough(25);
  ItemEntry* centre = m_Left->FindCell(TEAM_DERIVEV);
  ASSERT_NE(centre, nullptr);
  ASSERT_NE(centre->Icon, nullptr);
  ASSERT_TRUE(SameColour(centre->Icon->GetLibRefObject()->GetColour(), Rgba(200, 100, 50, 255)))
      << "the package's centre tile";
#if TZ_RELEASE
  // The release grid draws an inactive cell black in its own alpha.
  const tzColour dimmed = Rgba(0, 0, 0, 255);
#else
  const tzColour dimmed = Rgba(66, 33, 16, 255);
#endif
  EXPECT_FALSE(centre->Active);
  EXPECT_TRUE(SameColour(centre->Icon->GetColour(), dimmed)) << Describe(centre->Icon->GetColour());

  // An owner activates every cell: the next frame dims the centre again.
  m_Left->SetAllCellsActive(true);
  EXPECT_TRUE(SameColour(centre->Icon->GetColour(), Rgba(200, 100, 50, 255)));
  RunThrough(26);
  EXPECT_FALSE(centre->Active);
  EXPECT_TRUE(SameColour(centre->Icon->GetColour(), dimmed)) << Describe(centre->Icon->GetColour());
  // Refreshing again computes from the base colour: no darker.
  for (int i = 0; i < 3; ++i) m_Left->RebuildInstanceTable();
  EXPECT_TRUE(SameColour(centre->Icon->GetColour(), dimmed)) << Describe(centre->Icon->GetColour());

  // The highlight may stand on it, and the centre is still the super team.
  RunThrough(33);
  EXPECT_EQ(m_Left->GetSelectedItem(), TEAM_DERIVEV);
  EXPECT_FALSE(m_Left->SelectedCell()->Active);

  // Unlocked, an active centre keeps its colour; an inactive one stays dimmed.
  GameInfoManager::s_pInstance->SetTrophy(TROPHY_GORATH_CUP);
  RunThrough(34);
  EXPECT_FALSE(centre->Active) << "the rule never activates the centre itself";
  m_Left->SetAllCellsActive(true);
  RunThrough(35);
  EXPECT_TRUE(centre->Active);
  EXPECT_TRUE(SameColour(centre->Icon->GetColour(), Rgba(200, 100, 50, 255)));
}

TEST_F(GridTest, TargetsAndTheSidekickGrid) {
  Build();
  ASSERT_NE(Start(Plugged(0) + Plugged(2) + Press(30, 2, "right") + Press(32, 2, "down")), nullptr);
  RunThrough(25);
  // Captain targets: a team, and an id outside the nine.
  m_Left->MoveHighlightToTarget(TEAM_POKKO);
  EXPECT_EQ(m_Left->GetSelectedItem(), TEAM_POKKO);
  m_Left->MoveHighlightToTarget(static_cast<eTeamID>(12));
  EXPECT_EQ(m_Left->GetSelectedItem(), TEAM_VANTOR);
  m_Left->MoveHighlightToTarget(TEAM_INVALID);
  EXPECT_EQ(m_Left->GetSelectedItem(), TEAM_VANTOR);

  // Sidekicks: a 2 x 2 grid numbered Nibbet, Clangos, Snouta, Drubble.
  EXPECT_EQ(m_Sidekicks->GetSelectedItem(), SK_NIBBET);
  m_Sidekicks->MoveHighlightToTarget(SK_DRUBBLE);
  EXPECT_EQ(m_Sidekicks->GetSelectedItem(), SK_DRUBBLE);
  heard::Clear();
  m_Sidekicks->MoveHighlightToTarget(SK_INVALID);
  EXPECT_EQ(m_Sidekicks->GetSelectedItem(), SK_NIBBET) << "an invalid sidekick targets the top left";
  EXPECT_TRUE(heard::WorldPlays().empty()) << "targeting is silent";
  ASSERT_NE(m_Sidekicks->SelectedCell()->Icon, nullptr);
  EXPECT_FLOAT_EQ(m_Sidekicks->mHighliteComponent->GetPosition().x, m_Sidekicks->SelectedCell()->Icon->GetPosition().x);

  RunThrough(31);
  EXPECT_EQ(m_Sidekicks->GetSelectedItem(), SK_CLANGOS) << "right switches the column";
  RunThrough(33);
  EXPECT_EQ(m_Sidekicks->GetSelectedItem(), SK_DRUBBLE) << "down switches the row";
  EXPECT_EQ(ISidekickGridComponent::CellToSidekick(7), SK_NIBBET);
}

TEST_F(GridTest, TheHighlightShowsWhenTheOpeningSlideHasPlayed) {
  Build();
  ASSERT_NE(Start(Plugged(0) + Plugged(1)), nullptr);
  TLComponentInstance* parent = m_Left->mParentComponent;
  parent->SetActiveSlide("IN");
  m_Left->RebuildInstanceTable();
  m_Left->RebindHighliteComponent(GRID_REBIND_HIGHLIGHT_NAME);
  m_Left->SetHighlightVisible(false);
  m_Left->mHighliteVisibilityAtAnimEnd = true;
  const TLSlide* in = parent->GetActiveSlide();
  ASSERT_NE(in, nullptr);
  ASSERT_GT(in->m_fDuration, 0.1f);
  Frame();
  EXPECT_FALSE(m_Left->mHighliteComponent->IsVisible()) << "hidden while IN plays";
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_TRUE(m_Left->mHighliteComponent->IsVisible());
  EXPECT_FALSE(m_Left->mHighliteVisibilityAtAnimEnd);
}

// ---- a slide without one of its cells ---------------------------------------------------------

// A component instance whose one slide holds eight of the nine captain cells
// (the centre is missing) and the highlight.
struct HandMadeGrid {
  HandMadeGrid() {
    parentComponent.pChildren = &slide;
    parentComponent.m_pActiveSlide = &slide;
    slide.next = slide.prev = &slide;
    parent.m_pLibRefObject = &parentComponent;
    parent.type = TLAT_COMPONENT;
    std::vector<TLInstance*> ring;
    highlight.type = TLAT_COMPONENT;
    highlight.m_pLibRefObject = &highlightComponent;
    highlight.m_hashID = tzStringLowerHash("highlight");
    ring.push_back(&highlight);
    for (int i = 0; i < CAPTAIN_GRID_CELLS; ++i) {
      if (CaptainCellItems[i].cellId == TEAM_DERIVEV) continue;
      lib[i].m_attributes.colour.Set(90, 180, 240, 255);
      lib[i].m_attributes.v3Scale = {{{1, 1, 1}}};
      cells[i].type = TLAT_IMAGE;
      cells[i].m_pLibRefObject = &lib[i];
      cells[i].m_hashID = tzStringLowerHash(CaptainCellItems[i].instanceName);
      cells[i].SetAssetPosition(10.0f * i, -5.0f * i, 0.0f);
      ring.push_back(&cells[i]);
    }
    for (std::size_t i = 0; i < ring.size(); ++i) {
      ring[i]->next = ring[(i + 1) % ring.size()];
      ring[i]->prev = ring[(i + ring.size() - 1) % ring.size()];
    }
    slide.pChildren = ring.back();
  }
  TLComponent parentComponent;
  TLComponent highlightComponent;
  TLSlide slide;
  TLComponentInstance parent;
  TLComponentInstance highlight;
  FELibObject lib[CAPTAIN_GRID_CELLS];
  TLImageInstance cells[CAPTAIN_GRID_CELLS];
};

TEST(GridMissingCell, ACellWithoutItsInstanceKeepsItsPlaceWithoutAnIcon) {
  HandMadeGrid hand;
  ICaptainGridComponent grid(&hand.parent, false);
  grid.BuildMapMenu();
  ASSERT_EQ(grid.mMapMenu->m_numItems, CAPTAIN_GRID_CELLS) << "the grid keeps all nine cells";
  ItemEntry* centre = grid.FindCell(TEAM_DERIVEV);
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->Icon, nullptr);
  EXPECT_EQ(grid.mInstanceTable[TEAM_DERIVEV], nullptr);
  EXPECT_EQ(grid.FindCell(TEAM_BELMO)->Right, TEAM_DERIVEV) << "its neighbours still reach it";

  // Selecting it keeps the highlighter where it was; leaving it places it again.
  grid.MoveHighlightToTarget(TEAM_FENNET);
  const feVector3 before = hand.highlight.GetPosition();
  grid.MoveHighlightToTarget(TEAM_DERIVEV);
  EXPECT_EQ(grid.GetSelectedItem(), TEAM_DERIVEV);
  EXPECT_FLOAT_EQ(hand.highlight.GetPosition().x, before.x);
  grid.SetAllCellsActive(true);
  grid.RebuildInstanceTable();
  grid.LockCell(TEAM_DERIVEV);
  grid.MoveHighlightToTarget(TEAM_POKKO);
  const TLInstance* pokko = grid.FindCell(TEAM_POKKO)->Icon;
  ASSERT_NE(pokko, nullptr);
  EXPECT_FLOAT_EQ(hand.highlight.GetPosition().x, pokko->GetPosition().x);
  EXPECT_FLOAT_EQ(hand.highlight.GetPosition().y, pokko->GetPosition().y);

  // The other cells are coloured as usual.
  grid.LockCell(TEAM_POKKO);
#if TZ_RELEASE
  EXPECT_EQ(pokko->GetColour().c[TZ_COLOUR_RED], 0);
  EXPECT_EQ(pokko->GetColour().c[TZ_COLOUR_GREEN], 0);
  EXPECT_EQ(pokko->GetColour().c[TZ_COLOUR_BLUE], 0);
  EXPECT_EQ(pokko->GetColour().c[TZ_COLOUR_ALPHA], pokko->GetLibRefObject()->GetColour().c[TZ_COLOUR_ALPHA]);
#else
  EXPECT_EQ(pokko->GetColour().c[TZ_COLOUR_RED], 29);
  EXPECT_EQ(pokko->GetColour().c[TZ_COLOUR_GREEN], 59);
  EXPECT_EQ(pokko->GetColour().c[TZ_COLOUR_BLUE], 79);
#endif
}

}  // namespace
