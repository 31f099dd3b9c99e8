// The goalkeepers' saves: the records, links and grid built from the default
// disc's keeper clips (and the rules those clips keep), the vertical and
// two-dimensional blends and the cell search on small hand-made groups, and
// the super-shot picks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/db/gameinfo.h"
#include "tests/global/ai/goalie_fixture.h"

namespace goalietest {

namespace {

// The axes as the tests use them: x is depth in front of the keeper, y is sideways with the right
// positive, and z is height.
tzVector3 P(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

// Depth is left out on purpose: a blend takes its x from the primary save alone, so only y and z
// can be expected to meet a requested point.
f32 DistYZ(const tzVector3& a, const tzVector3& b) { return std::hypot(a.y - b.y, a.z - b.z); }

// ---- hand-made groups ---------------------------------------------------------------------------

// A save with its contact at `pos`, crouch and contact milestones (and a
// takeoff when asked), one second long.
SaveData Save(const char* name, u32 type, tzVector3 pos, f32 contact = 0.5f, bool takeoff = false) {
  SaveData s;
  // strncpy fills the rest of the buffer with zeros after a short name. A name long enough to fill
  // it would depend on the last byte already being zero.
  std::strncpy(s.mszName, name, sizeof s.mszName - 1);
  s.muSaveType = type;
  s.mv3SavePos = pos;
  // With a duration of one second a milestone's percentage is also its time in seconds, so a
  // contact of 0.5 can be read as 0.5 s in the tests below. A test that changes the duration has
  // to scale the times itself.
  s.mfDuration = 1.0f;
  s.mfMilestonePercent[SAVE_MILESTONE_CROUCH] = 0.1f;
  // Without this the takeoff stays as SaveData constructs it, which the searches treat as absent.
  // The land milestone is not set for any hand-made save.
  if (takeoff) s.mfMilestonePercent[SAVE_MILESTONE_TAKEOFF] = 0.3f;
  s.mfMilestonePercent[SAVE_MILESTONE_CONTACT] = contact;
  s.mfMilestonePercent[SAVE_MILESTONE_END] = 1.0f;
  return s;
}

// Both directions are set together because the blend may start from any save of a group and walk
// either way. A link set on one side only would make the result depend on the starting save.
void LinkUp(SaveData& lo, SaveData& hi) {
  lo.mpConnectedSaveData[SAVE_CONNECT_UP] = &hi;
  hi.mpConnectedSaveData[SAVE_CONNECT_DOWN] = &lo;
}
void LinkRight(SaveData& l, SaveData& r) {
  l.mpConnectedSaveData[SAVE_CONNECT_RIGHT] = &r;
  r.mpConnectedSaveData[SAVE_CONNECT_LEFT] = &l;
}
// Every save of a group carries the same extents, so whichever one a search starts from can tell
// whether a point lies inside the group. A lone save gets its own position as both corners.
void Box(std::initializer_list<SaveData*> saves, tzVector3 min, tzVector3 max) {
  for (SaveData* s : saves) {
    s->mv3GroupMinCoords = min;
    s->mv3GroupMaxCoords = max;
  }
}

// Two columns of three (left at y 0, right at y 0.6; heights 0.3, 0.9, 1.5),
// linked up and across: an area of six stand parries.
struct Area {
  SaveData l[3], r[3];
  // The links are pointers to the area's own members, so an Area has to stay where it was built: a
  // copy would still point into the original.
  Area(u32 type = GOALIESAVE_STAND_DEFLECT) {
    const f32 z[3] = {0.3f, 0.9f, 1.5f};
    for (int i = 0; i < 3; ++i) {
      // Contact times differ for all but one pair, 0.40, 0.45, 0.50 on the left and 0.50, 0.55,
      // 0.60 on the right, so a blended time shows which saves went into it. The depths differ
      // too, 0.4 against 0.3, which shows whose x was kept.
      l[i] = Save("left", type, P(0.4f, 0.0f, z[i]), 0.4f + 0.05f * i);
      r[i] = Save("right", type, P(0.3f, 0.6f, z[i]), 0.5f + 0.05f * i);
    }
    for (int i = 0; i < 2; ++i) {
      LinkUp(l[i], l[i + 1]);
      LinkUp(r[i], r[i + 1]);
    }
    for (int i = 0; i < 3; ++i) LinkRight(l[i], r[i]);
    Box({&l[0], &l[1], &l[2], &r[0], &r[1], &r[2]}, P(0.3f, 0.0f, 0.3f), P(0.4f, 0.6f, 1.5f));
  }
};

// The lookup has to walk the links to the bracket from wherever it starts, so the cases pair each
// height with a start at the near or the far end. Outside the column both outputs are the same
// save, which leaves nothing to interpolate.
TEST(SaveBlends, AVerticalChainBracketsAHeightAndClampsAtItsEnds) {
  Area a;
  struct Case {
    f32 z;
    SaveData* start;
    SaveData* lo;
    SaveData* hi;
  };
  const Case cases[] = {
      {2.0f, &a.l[0], &a.l[2], &a.l[2]},  // above the top: the top twice
      {2.0f, &a.l[2], &a.l[2], &a.l[2]},
      {0.1f, &a.l[2], &a.l[0], &a.l[0]},  // below the bottom: the bottom twice
      {0.1f, &a.l[0], &a.l[0], &a.l[0]},
      {0.5f, &a.l[2], &a.l[0], &a.l[1]},  // between, from either end
      {1.2f, &a.l[0], &a.l[1], &a.l[2]},
  };
  for (const Case& c : cases) {
    SaveData *lo = nullptr, *hi = nullptr;
    GoalieSave::FindVerticalBoundingPoints(c.start, P(0.0f, 0.0f, c.z), &lo, &hi);
    EXPECT_EQ(lo, c.lo) << c.z;
    EXPECT_EQ(hi, c.hi) << c.z;
  }
}

// The three saves are a bottom corner, the middle of an edge and the opposite top corner. In the
// middle of an edge a neighbour blended in at weight zero would give the same position, so the
// test also requires the other slots to be empty.
TEST(SaveBlends, ASavesOwnPointIsThatSaveAloneWithItsOwnTimes) {
  Area a;
  for (SaveData* s : {&a.l[0], &a.l[1], &a.r[2]}) {
    SaveBlendInfo info;
    EXPECT_EQ(GoalieSave::GetClosestBlendedPos(info, s->mv3SavePos, s), s);
    EXPECT_EQ(info.mpSaveData[SAVE_BLEND_PRIMARY], s);
    // Slot 0 is the primary, checked just above, so the loop starts at 1 to cover the others.
    for (int slot = 1; slot < MAX_SAVE_BLENDS; ++slot) EXPECT_EQ(info.mpSaveData[slot], nullptr);
    EXPECT_EQ(info.mfSaveBlendPrimary, 0.0f);
    EXPECT_EQ(info.mfSaveBlendSecondary, 0.0f);
    EXPECT_EQ(info.mfSaveBlendComposite, 0.0f);
    // With no blend the info's milestone times must be the save's own, absent milestones included,
    // so all of them are compared.
    for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m) EXPECT_FLOAT_EQ(info.mfMilestoneTime[m], s->GetMilestoneTime(m));
    EXPECT_FLOAT_EQ(info.mv3BlendedSavePos.y, s->mv3SavePos.y);
    EXPECT_FLOAT_EQ(info.mv3BlendedSavePos.z, s->mv3SavePos.z);
  }
}

TEST(SaveBlends, BetweenTwoHeightsOfAColumnTheBlendIsVertical) {
  Area a;
  SaveBlendInfo info;
  // On the left column's line, a quarter of the way from 0.3 up to 0.9.
  SaveData* primary = GoalieSave::GetClosestBlendedPos(info, P(0.0f, 0.0f, 0.45f), &a.l[0]);
  EXPECT_EQ(primary, &a.l[0]);
  EXPECT_EQ(info.mpSaveData[SAVE_BLEND_PRIMARY], &a.l[0]);
  EXPECT_EQ(info.mpSaveData[SAVE_BLEND_PRIMARY_UP], &a.l[1]);
  // (0.45 - 0.3) / (0.9 - 0.3) = 0.25. The same weight is then applied to the contact times 0.40
  // and 0.45, giving 0.4125 s.
  EXPECT_NEAR(info.mfSaveBlendPrimary, 0.25f, 1e-5f);
  EXPECT_NEAR(info.mv3BlendedSavePos.z, 0.45f, 1e-5f);
  EXPECT_NEAR(info.mfMilestoneTime[SAVE_MILESTONE_CONTACT], 0.4f + 0.25f * 0.05f, 1e-5f);
  // Past the half way the upper save is the primary.
  GoalieSave::GetClosestBlendedPos(info, P(0.0f, 0.0f, 0.8f), &a.l[0]);
  // 0.8 is (0.8 - 0.3) / 0.6, about 0.83 of the way up, so the returned save changes to the upper
  // one although the search still starts from the bottom.
  EXPECT_EQ(GoalieSave::GetClosestBlendedPos(info, P(0.0f, 0.0f, 0.8f), &a.l[0]), &a.l[1]);
}

// The start is in the left column in every case, so the right-hand cases also show the search
// crossing to the nearest column. The case at exactly 0.6 shows that a point on the edge follows
// the same rule as one beyond it.
TEST(SaveBlends, BeyondAGroupsSideEdgeOnlyItsOuterColumnBlendsVertically) {
  Area a;
  struct Case {
    f32 y;
    SaveData* column;
  };
  for (const Case c : {Case{1.5f, &a.r[0]}, Case{0.6f, &a.r[0]}, Case{-0.7f, &a.l[0]}}) {
    SaveBlendInfo info;
    GoalieSave::GetClosestBlendedPos(info, P(0.0f, c.y, 0.6f), &a.l[1]);
    EXPECT_EQ(info.mpSaveData[SAVE_BLEND_PRIMARY], c.column) << c.y;
    EXPECT_EQ(info.mpSaveData[SAVE_BLEND_PRIMARY_UP], c.column->GetConnectedData(SAVE_CONNECT_UP)) << c.y;
    EXPECT_EQ(info.mpSaveData[SAVE_BLEND_SECONDARY], nullptr) << c.y;
    EXPECT_EQ(info.mfSaveBlendComposite, 0.0f) << c.y;
    // The point's height 0.6 lies midway between the saves at 0.3 and 0.9, hence a weight of 0.5
    // for either column.
    EXPECT_NEAR(info.mfSaveBlendPrimary, 0.5f, 1e-5f) << c.y;
    // The sideways place is held at the column's own: for a point at 1.5 the blend stays at 0.6.
    // Linked saves are not stretched past the edge of their group.
    EXPECT_FLOAT_EQ(info.mv3BlendedSavePos.y, c.column->mv3SavePos.y) << c.y;
  }
}

TEST(SaveBlends, BetweenTwoColumnsTheFourSavesBlendOntoThePoint) {
  Area a;
  SaveBlendInfo info;
  // A third of the way across, a quarter of the way up from 0.3 to 0.9.
  const tzVector3 pos = P(0.0f, 0.2f, 0.45f);
  // The start is the corner diagonally opposite the expected primary, so the search has to move
  // both across and down to find the cell.
  SaveData* primary = GoalieSave::GetClosestBlendedPos(info, pos, &a.r[2]);
  // Both weights are below one half, 1/3 across and 1/4 up, so the primary is the lower save of
  // the left column. Whichever side is nearer takes the primary slots, with the other column in
  // the secondary ones.
  EXPECT_EQ(primary, &a.l[0]);
  EXPECT_EQ(info.mpSaveData[SAVE_BLEND_PRIMARY], &a.l[0]);
  EXPECT_EQ(info.mpSaveData[SAVE_BLEND_PRIMARY_UP], &a.l[1]);
  EXPECT_EQ(info.mpSaveData[SAVE_BLEND_SECONDARY], &a.r[0]);
  EXPECT_EQ(info.mpSaveData[SAVE_BLEND_SECONDARY_UP], &a.r[1]);
  // The composite weight runs from the primary column to the secondary: 0.2 / 0.6 = 1/3. Each
  // column has its own vertical weight as well, and these agree here only because both columns
  // stand at the same heights.
  EXPECT_NEAR(info.mfSaveBlendComposite, 1.0f / 3.0f, 1e-5f);
  EXPECT_NEAR(info.mfSaveBlendPrimary, 0.25f, 1e-5f);
  EXPECT_NEAR(info.mfSaveBlendSecondary, 0.25f, 1e-5f);
  EXPECT_NEAR(info.mv3BlendedSavePos.y, 0.2f, 1e-5f);
  EXPECT_NEAR(info.mv3BlendedSavePos.z, 0.45f, 1e-5f);
  EXPECT_FLOAT_EQ(info.mv3BlendedSavePos.x, a.l[0].mv3SavePos.x);  // the primary's depth
  // Times blend in two steps, first up each column and then across: 0.4125 on the left, 0.5125 on
  // the right, and a third of the way between them is about 0.4458 s.
  const f32 left = 0.4f + 0.25f * 0.05f, right = 0.5f + 0.25f * 0.05f;
  EXPECT_NEAR(info.mfMilestoneTime[SAVE_MILESTONE_CONTACT], left + (right - left) / 3.0f, 1e-5f);
  // Nearer the right column's upper save it is the primary.
  EXPECT_EQ(GoalieSave::GetClosestBlendedPos(info, P(0.0f, 0.5f, 0.8f), &a.l[0]), &a.r[1]);
}

// Bad data: two saves of a column at one height, two columns at one sideways
// place.  No blend is made between them and nothing becomes NaN.
TEST(SaveBlends, EqualHeightsOrEqualSidewaysPlacesGiveNoBlendInsteadOfNaN) {
  {
    Area a;
    a.l[1].mv3SavePos.z = a.l[0].mv3SavePos.z;
    a.l[1].mv3SavePos.z = 0.3f;
    SaveData *lo = nullptr, *hi = nullptr;
    GoalieSave::FindVerticalBoundingPoints(&a.l[0], P(0, 0, 0.3f), &lo, &hi);
    SaveBlendInfo info;
    // The query is at the shared height, where an unguarded weight would be zero divided by zero.
    // The checks ask only for finite results, which rules out infinity as well as NaN, and leave
    // the choice of save open.
    GoalieSave::GetClosestBlendedPos(info, P(0.0f, 0.0f, 0.3f), &a.l[0]);
    EXPECT_TRUE(std::isfinite(info.mv3BlendedSavePos.z));
    EXPECT_TRUE(std::isfinite(info.mfSaveBlendPrimary));
    for (f32 t : info.mfMilestoneTime) EXPECT_TRUE(std::isfinite(t));
  }
  {
    Area a;
    for (SaveData& s : a.r) s.mv3SavePos.y = 0.0f;
    // The box is made wider than the columns so that y 0 lies strictly inside it. With a box of no
    // width the point would be on a side edge, and the edge rule would answer before the two
    // columns were ever compared.
    Box({&a.l[0], &a.l[1], &a.l[2], &a.r[0], &a.r[1], &a.r[2]}, P(0.3f, -1.0f, 0.3f), P(0.4f, 1.0f, 1.5f));
    SaveBlendInfo info;
    GoalieSave::GetClosestBlendedPos(info, P(0.0f, 0.0f, 0.6f), &a.l[1]);
    EXPECT_TRUE(std::isfinite(info.mv3BlendedSavePos.y));
    EXPECT_TRUE(std::isfinite(info.mv3BlendedSavePos.z));
    EXPECT_TRUE(std::isfinite(info.mfSaveBlendComposite));
    for (f32 t : info.mfMilestoneTime) EXPECT_TRUE(std::isfinite(t));
  }
}

// The tenth is a distance of 0.1, not a share of the gap, and it limits each axis separately. Here
// y wants 0.4 and gets 0.1, ending at 0.6, while z wants only 0.05 and arrives at 0.25.
TEST(SaveBlends, ALoneSaveReachesAtMostATenthTowardThePoint) {
  SaveData s = Save("lone", GOALIESAVE_LEG, P(0.5f, 0.5f, 0.2f));
  Box({&s}, s.mv3SavePos, s.mv3SavePos);
  SaveBlendInfo info;
  // Inside the box only when the point is on it: elsewhere an edge's rule
  // still ends in the lone save.
  GoalieSave::GetClosestBlendedPos(info, P(0.0f, 0.9f, 0.25f), &s);
  EXPECT_EQ(info.mpSaveData[SAVE_BLEND_PRIMARY], &s);
  EXPECT_NEAR(info.mv3BlendedSavePos.y, 0.6f, 1e-5f);
  EXPECT_NEAR(info.mv3BlendedSavePos.z, 0.25f, 1e-5f);
}

// The first line is plain interpolation, 0.2 + 0.25 * 0.4 = 0.3. When either value is absent the
// result is 0, so a milestone found in just one save does not leak into the blend as a shortened
// time.
TEST(SaveBlends, MilestonesCombineOnlyWhenBothArePresent) {
  EXPECT_FLOAT_EQ(CombineMilestoneValues(0.2f, 0.6f, 0.25f), 0.3f);
  EXPECT_FLOAT_EQ(CombineMilestoneValues(0.0f, 0.0f, 0.5f), 0.0f);
  // A value as tiny as 0.0005 counts as absent too. Plain interpolation would have returned
  // 0.00025 here.
  EXPECT_FLOAT_EQ(CombineMilestoneValues(0.0005f, 0.0f, 0.5f), 0.0f);
}

// The expected distances are 0, 1, 1, 4, 4, 8. Pointers are compared instead of distances because
// two equal distances could change places without the values showing it.
TEST(SaveBlends, TheSortedOrderKeepsEqualDistancesInTheirInsertionOrder) {
  tzDLListContainer<MyMiniData*> order;
  MyMiniData d[] = {{4, nullptr}, {1, nullptr}, {4, nullptr}, {0, nullptr}, {1, nullptr}, {8, nullptr}};
  // The list stores addresses, so the records must stay in place in their array until the list has
  // been emptied.
  for (MyMiniData& m : d) InsertSorted(order, &m);
  std::vector<MyMiniData*> got;
  for (tzDLListIterator<MyMiniData*> it = order.GetIterator(); !it.Done(); it.Next()) got.push_back(it.Value());
  const std::vector<MyMiniData*> want = {&d[3], &d[1], &d[4], &d[0], &d[2], &d[5]};
  EXPECT_EQ(got, want);
  while (!order.IsEmpty()) order.RemoveStart();
}

// ---- the cell search on hand-made cells -------------------------------------------------------------

struct Cell {
  tzDLListContainer<SaveData*> list;
  explicit Cell(std::initializer_list<SaveData*> saves) {
    for (SaveData* s : saves) list.AddEnd(s);
  }
  ~Cell() {
    while (!list.IsEmpty()) list.RemoveStart();
  }
};

// The point is placed above both saves. The catch's reach ends at 1.1, so it misses by exactly the
// case's figure, while the parry's ends at 1.0 and misses by 0.1 more. At 0.49 the nearer catch
// wins; at 0.5 it is refused and the parry is taken although it misses by 0.6.
TEST(SaveSearch, ACatchThatMissesByHalfAMetreIsNeverTakenAParryIs) {
  SaveData catchSave = Save("catch", GOALIESAVE_STAND_CATCH, P(0.4f, 0.0f, 1.0f));
  SaveData parry = Save("parry", GOALIESAVE_STAND_DEFLECT, P(0.4f, 0.0f, 0.9f));
  // Each save has a box of its own and no links, so neither can blend with the other and each
  // reach is that of a lone save.
  for (SaveData* s : {&parry, &catchSave}) Box({s}, s->mv3SavePos, s->mv3SavePos);
  struct Case {
    f32 miss;  // how far the catch's reach ends from the point
    bool catchTaken;
  };
  for (const Case c : {Case{0.3f, true}, Case{0.49f, true}, Case{0.5f, false}, Case{0.8f, false}}) {
    // A lone save reaches 0.1 toward the point; the catch is always the
    // nearer of the two.
    const tzVector3 pos = P(0.0f, 0.0f, 1.0f + 0.1f + c.miss);
    SaveBlendInfo info;
    {
      Cell cell{&catchSave};
      // The allowed 2 s is far more than the 0.4 s these saves need from crouch to contact, so
      // only the distance rule can refuse one.
      SaveData* got = GoalieSave::FindBestInList(info, cell.list, pos, 2.0f, GOALIESAVE_ANY, false);
      EXPECT_EQ(got, c.catchTaken ? &catchSave : nullptr) << c.miss;
    }
    {
      Cell cell{&parry};
      EXPECT_EQ(GoalieSave::FindBestInList(info, cell.list, pos, 2.0f, GOALIESAVE_ANY, false), &parry) << c.miss;
    }
    // Both insertion orders are tried, so the result must come from the distances and the catch
    // rule and not from the place in the cell.
    for (bool catchFirst : {true, false}) {
      Cell cell{};
      for (SaveData* s : catchFirst ? std::vector<SaveData*>{&catchSave, &parry} : std::vector<SaveData*>{&parry, &catchSave})
        cell.list.AddEnd(s);
      SaveData* got = GoalieSave::FindBestInList(info, cell.list, pos, 2.0f, GOALIESAVE_ANY, false);
      EXPECT_EQ(got, c.catchTaken ? &catchSave : &parry) << c.miss << " " << catchFirst;
    }
  }
}

TEST(SaveSearch, TypeAndTimeTestsRejectAndTheStartTimeIsTheLeadOverTheAllowedTime) {
  SaveData s = Save("parry", GOALIESAVE_STAND_DEFLECT, P(0.4f, 0.0f, 1.0f), 0.5f);
  Box({&s}, s.mv3SavePos, s.mv3SavePos);
  Cell cell{&s};
  SaveBlendInfo info;
  // A value no search would produce, so that the later check can tell an untouched field from one
  // that was reset to zero.
  info.mfStartTime = -7.0f;
  // Crouch at 0.1 s, contact at 0.5 s: 0.4 s of lead needed.
  EXPECT_EQ(GoalieSave::FindBestInList(info, cell.list, s.mv3SavePos, 0.39f, GOALIESAVE_ANY, false), nullptr);
  EXPECT_EQ(GoalieSave::FindBestInList(info, cell.list, s.mv3SavePos, 1.0f, GOALIESAVE_CATCHES, false), nullptr);
  EXPECT_EQ(info.mfStartTime, -7.0f);  // untouched when nothing is found
  struct Case {
    f32 allowed, start;
  };
  // The start time is the contact time less the allowed time, never below zero: 0.5 - 0.41 = 0.09,
  // and 3 s allowed still starts at 0. It cannot pass the crouch at 0.1 s, because a save needing
  // more than the allowed time has been refused already.
  for (const Case c : {Case{0.41f, 0.09f}, Case{0.45f, 0.05f}, Case{0.5f, 0.0f}, Case{3.0f, 0.0f}}) {
    // This has to stop the test when nothing is found, since the start time would then still be
    // the one from the previous search.
    ASSERT_EQ(GoalieSave::FindBestInList(info, cell.list, s.mv3SavePos, c.allowed, GOALIESAVE_ANY, false), &s);
    EXPECT_NEAR(info.mfStartTime, c.start, 1e-5f) << c.allowed;
  }
}

// A save without the milestone the search times from leads by a default
// share of its contact time: 40 % of it crouched, 70 % of it taken off.
TEST(SaveSearch, ASaveWithoutTheMilestoneLeadsByTheDefaultShareOfItsContact) {
  SaveData s = Save("parry", GOALIESAVE_STAND_DEFLECT, P(0.4f, 0.0f, 1.0f), 0.5f);
  // Clears the crouch for the standing case. The takeoff case needs no such line, as Save leaves
  // that milestone unset unless asked.
  s.mfMilestonePercent[SAVE_MILESTONE_CROUCH] = 0.0f;
  Box({&s}, s.mv3SavePos, s.mv3SavePos);
  Cell cell{&s};
  struct Case {
    bool takeoff;
    f32 lead;  // 0.5 s of contact less the default share
  };
  // The crouch defaults to 0.4 * 0.5 = 0.2 s, a lead of 0.3 s; the takeoff defaults to 0.7 * 0.5 =
  // 0.35 s, a lead of 0.15 s. Each lead is tried 0.01 s short and 0.01 s over, which pins it from
  // both sides.
  for (const Case c : {Case{false, 0.3f}, Case{true, 0.15f}}) {
    SaveBlendInfo info;
    EXPECT_EQ(GoalieSave::FindBestInList(info, cell.list, s.mv3SavePos, c.lead - 0.01f, GOALIESAVE_ANY, c.takeoff),
              nullptr)
        << c.takeoff;
    EXPECT_EQ(GoalieSave::FindBestInList(info, cell.list, s.mv3SavePos, c.lead + 0.01f, GOALIESAVE_ANY, c.takeoff), &s)
        << c.takeoff;
  }
}

// A scale stretches or squeezes one clip's segment so that it reaches its milestone together with
// the blend. For a third across, the crouches at 0.1 s and 0.2 s blend to about 0.133 s, so the
// left clip's crouch scale is 0.75 and the right's is 1.5.
TEST(SaveSearch, EachSlotsScaleIsItsOwnSegmentOverTheBlendedSegment) {
  Area a;
  // Give the two columns different timelines: the left 1 s, the right 2 s.
  for (SaveData& s : a.r) s.mfDuration = 2.0f;
  // Only the two bottom saves are in the cell. The upper ones come into the blend through their
  // links, which is why all four slots are expected to be filled.
  Cell cell{&a.l[0], &a.r[0]};
  SaveBlendInfo info;
  SaveData* got = GoalieSave::FindBestInList(info, cell.list, P(0.0f, 0.2f, 0.45f), 5.0f, GOALIESAVE_ANY, false);
  ASSERT_NE(got, nullptr);
  // No takeoff and no land: their scales are the next milestone's.
  for (int slot = 0; slot < MAX_SAVE_BLENDS; ++slot) {
    const SaveData* s = info.mpSaveData[slot];
    ASSERT_NE(s, nullptr) << slot;
    // These hold the previous milestone's times, so each pass measures one segment. Starting from
    // zero makes the first segment run from the start of the clip to the crouch.
    f32 own = 0.0f, blended = 0.0f;
    for (int m : {SAVE_MILESTONE_CROUCH, SAVE_MILESTONE_CONTACT, SAVE_MILESTONE_END}) {
      const f32 ownSegment = s->GetMilestoneTime(m) - own;
      const f32 blendedSegment = info.mfMilestoneTime[m] - blended;
      EXPECT_NEAR(info.mfMilestoneScale[slot][m], ownSegment / blendedSegment, 1e-4f) << slot << " " << m;
      own = s->GetMilestoneTime(m);
      blended = info.mfMilestoneTime[m];
    }
    // An absent milestone has no segment to divide by, so it must carry the scale of the segment
    // it falls in: takeoff takes the contact's, land takes the end's.
    EXPECT_FLOAT_EQ(info.mfMilestoneScale[slot][SAVE_MILESTONE_TAKEOFF],
                    info.mfMilestoneScale[slot][SAVE_MILESTONE_CONTACT]);
    EXPECT_FLOAT_EQ(info.mfMilestoneScale[slot][SAVE_MILESTONE_LAND], info.mfMilestoneScale[slot][SAVE_MILESTONE_END]);
  }
}

// ---- the disc keeper's table ------------------------------------------------------------------------

class GoalieSaveTest : public KeeperMatch {
protected:
  // The order matters: the base sets up the match, the disc keeper replaces the bare one, and only
  // then can the table be built from the new keeper's clips.
  void SetUp() override {
    KeeperMatch::SetUp();
    m_Keeper = DiscKeeper(0);
    // The bare keeper it replaced cleared the module as it went (the first
    // keeper's destructor frees what both share): build it again.
    GoalieSave::InitData(m_Keeper);
  }
  static SaveData* Row(u32 i) { return &GoalieSave::mpSaveTable[i]; }
  static SaveData* ByName(const char* name) {
    for (u32 i = 0; i < GoalieSave::muNumSaveEntries; ++i)
      if (std::strcmp(Row(i)->mszName, name) == 0) return Row(i);
    return nullptr;
  }
  // Every record of each grid cell.
  static std::vector<SaveData*> CellSaves(int c, int r) {
    std::vector<SaveData*> out;
    for (tzDLListIterator<SaveData*> it = gSaveGrid[c][r].GetIterator(); !it.Done(); it.Next()) out.push_back(it.Value());
    return out;
  }
  Goalie* m_Keeper = nullptr;
};

TEST_F(GoalieSaveTest, TheDiscKeeperBuildsTheTableGroupsFatigueAndPositionRecords) {
  ASSERT_TRUE(GoalieSave::mbInitialized);
  // The groups lie end to end after 61 other rows: 61 to 63 goals, 64 and 65 misses, 66 the save,
  // 67 to 70 the missed chips, 71 in all. They are found by start index and count, so moving a row
  // between them shifts every start after it.
  ASSERT_EQ(GoalieSave::muNumSaveEntries, 71u);
  EXPECT_EQ(GoalieSave::muSTSGoalIndexStart, 61u);
  EXPECT_EQ(GoalieSave::muSTSGoalCount, 3u);
  EXPECT_EQ(GoalieSave::muSTSMissIndexStart, 64u);
  EXPECT_EQ(GoalieSave::muSTSMissCount, 2u);
  EXPECT_EQ(GoalieSave::muSTSSaveIndexStart, 66u);
  EXPECT_EQ(GoalieSave::muSTSSaveCount, 1u);
  EXPECT_EQ(GoalieSave::muMissChipIndexStart, 67u);
  EXPECT_EQ(GoalieSave::muMissChipCount, 4u);
  const GoalieTweaks* t = m_Keeper->GetGoalieTweaks();
  ASSERT_NE(t, nullptr);
  for (u32 i = 0; i < 71; ++i) {
    const SaveData* s = Row(i);
    EXPECT_EQ(s->muIndex, static_cast<s32>(i));
    EXPECT_EQ(s->mnAnimID, gSaveInfo[i].mnAnimID);
    EXPECT_EQ(s->muSaveType, gSaveInfo[i].muSaveType);
    EXPECT_STREQ(s->mszName, gSaveInfo[i].mszName);
    // Looking a row up by its animation must give back that same row, which also means that no two
    // rows may share an animation ID.
    EXPECT_EQ(GoalieSave::FindSaveData(s->mnAnimID), s);
    EXPECT_GT(s->GetSavePercent(), 0.0f) << s->mszName;
    EXPECT_EQ(s->mfMilestonePercent[SAVE_MILESTONE_END], 1.0f);
    const cSAnim* anim = m_Keeper->m_pAnimInventory->GetAnim(s->mnAnimID);
    ASSERT_NE(anim, nullptr);
    // Key counts become seconds at 30 keys a second, so a clip of 45 keys would last 1.5 s.
    EXPECT_FLOAT_EQ(s->mfDuration, static_cast<f32>(anim->GetNumKeys()) / 30.0f) << s->mszName;
    // Starts from the default so that a type with no case of its own, such as the missed chips, is
    // still checked. The three super-shot types share the stun value.
    f32 fatigue = t->fShotFatigueDefault;
    switch (s->muSaveType) {
      case GOALIESAVE_STAND_CATCH: fatigue = t->fShotFatigueStandCatch; break;
      case GOALIESAVE_DIVE_CATCH: fatigue = t->fShotFatigueDiveCatch; break;
      case GOALIESAVE_STAND_DEFLECT: fatigue = t->fShotFatigueStandDeflect; break;
      case GOALIESAVE_DIVE_DEFLECT: fatigue = t->fShotFatigueDiveDeflect; break;
      case GOALIESAVE_PUNCH: fatigue = t->fShotFatigueStandPunch; break;
      case GOALIESAVE_LEG: fatigue = t->fShotFatigueLegSave; break;
      case GOALIESAVE_STS_SAVE:
      case GOALIESAVE_STS_GOAL:
      case GOALIESAVE_STS_MISS: fatigue = t->fShotFatigueSTSStun; break;
      default: break;
    }
    EXPECT_FLOAT_EQ(s->mfFatigueValue, fatigue) << s->mszName;
    // The links are the table's.
    for (int d = 0; d < NUM_SAVE_CONNECTIONS; ++d) {
      // The ID is an animation ID and not a row number, and a negative one means there is no
      // neighbour that way.
      const s32 id = gSaveInfo[i].mConnectedSaveID[d];
      EXPECT_EQ(s->mpConnectedSaveData[d], id < 0 ? nullptr : GoalieSave::FindSaveData(id)) << s->mszName << " " << d;
    }
  }
  // The comparisons above take both sides from the same tweaks, so they would hold whatever was
  // loaded. This pins one value outright.
  EXPECT_FLOAT_EQ(t->fShotFatigueSTSStun, 20.0f);
  // The clip to play on a failed save is itself a row of this table, found by its animation. Row
  // 29 shows that a row may have none.
  EXPECT_EQ(Row(14)->mpFailAnimData, GoalieSave::FindSaveData(GANIM_DEFLECT_L_MD));
  EXPECT_EQ(Row(0)->mpFailAnimData, GoalieSave::FindSaveData(GANIM_DEFLECT_XHI_JMP));
  EXPECT_EQ(Row(29)->mpFailAnimData, nullptr);
  EXPECT_FLOAT_EQ(GoalieSave::mfCrouchDuration,
                  static_cast<f32>(m_Keeper->m_pAnimInventory->GetAnim(GANIM_CROUCH)->GetNumKeys()) / 30.0f);
  EXPECT_GT(GoalieSave::mfCrouchDuration, 0.0f);

  ASSERT_EQ(GoalieSave::muNumPositionEntries, 6u);
  for (u32 i = 0; i < 6; ++i) {
    const SavePositionData& p = GoalieSave::mpPositionTable[i];
    EXPECT_EQ(p.mnAnimID, gPositionAnimID[i]);
    tzVector3 root;
    // The expected distance is the sideways part of the position at the very end of the clip, with
    // its sign kept, so the velocity is signed as well.
    m_Keeper->GetJointPositionFuture(root, p.mnAnimID, -1, 1.0f, true, false, false);
    EXPECT_FLOAT_EQ(p.mfAnimDistance, root.y) << i;
    EXPECT_NE(p.mfAnimDistance, 0.0f) << i;
    // Position records take the clip's own GetDuration, unlike the save records above, which
    // divide the key count by 30.
    EXPECT_FLOAT_EQ(p.mfAnimTime, m_Keeper->m_pAnimInventory->GetAnim(p.mnAnimID)->GetDuration());
    EXPECT_FLOAT_EQ(p.mfAnimVelocity, p.mfAnimDistance / p.mfAnimTime);
  }
  // Right and left clips travel opposite ways.
  EXPECT_FLOAT_EQ(GoalieSave::mpPositionTable[0].mfAnimDistance, -GoalieSave::mpPositionTable[1].mfAnimDistance);
  EXPECT_EQ(GoalieSave::FindSaveData(-1), nullptr);
}

TEST_F(GoalieSaveTest, TheGridCoversTheMouthWithOrdinarySavesEachOncePerCell) {
  // Rows that stand alone: each is listed in one cell only, the one its contact point falls in,
  // and its group box shrinks to that point. They are not counted when a cell is checked for an
  // ordinary save.
  const std::set<u32> lone = {15, 16, 56, 57, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70};
  std::vector<int> loneCells(71, 0);
  for (int c = 0; c < SAVE_GRID_COLUMNS; ++c) {
    for (int r = 0; r < SAVE_GRID_ROWS; ++r) {
      const std::vector<SaveData*> saves = CellSaves(c, r);
      const std::set<SaveData*> unique(saves.begin(), saves.end());
      // A repeated record would make the set smaller than the list.
      EXPECT_EQ(unique.size(), saves.size()) << c << "," << r;
      bool ordinary = false;
      for (SaveData* s : saves) {
        if ((s->muSaveType & GOALIESAVE_ANY) != 0 && !lone.count(s->muIndex)) ordinary = true;
        if (lone.count(s->muIndex)) ++loneCells[s->muIndex];
      }
      EXPECT_TRUE(ordinary) << "cell " << c << "," << r << " has no ordinary save";
    }
  }
  for (u32 i : lone) {
    const SaveData* s = Row(i);
    EXPECT_EQ(loneCells[i], 1) << s->mszName;
    int c = 0, r = 0;
    GoalieSave::Local2GridCoords(s->mv3SavePos.y, s->mv3SavePos.z, c, r);
    const std::vector<SaveData*> saves = CellSaves(c, r);
    EXPECT_NE(std::find(saves.begin(), saves.end(), s), saves.end()) << s->mszName;
    // Compared byte for byte, so the box must be an exact copy of the position and not merely a
    // close one.
    EXPECT_EQ(std::memcmp(&s->mv3GroupMinCoords, &s->mv3SavePos, sizeof(tzVector3)), 0) << s->mszName;
    EXPECT_EQ(std::memcmp(&s->mv3GroupMaxCoords, &s->mv3SavePos, sizeof(tzVector3)), 0) << s->mszName;
  }
  // Building again changes nothing; clearing twice is harmless.
  std::vector<std::vector<SaveData*>> before;
  for (int c = 0; c < SAVE_GRID_COLUMNS; ++c)
    for (int r = 0; r < SAVE_GRID_ROWS; ++r) before.push_back(CellSaves(c, r));
  SaveData* table = GoalieSave::mpSaveTable;
  // A second build while the module is initialized has to leave the same table in place.
  // Allocating a new one would strand every pointer already held in the grid.
  GoalieSave::InitData(m_Keeper);
  EXPECT_EQ(GoalieSave::mpSaveTable, table);
  std::vector<std::vector<SaveData*>> after;
  for (int c = 0; c < SAVE_GRID_COLUMNS; ++c)
    for (int r = 0; r < SAVE_GRID_ROWS; ++r) after.push_back(CellSaves(c, r));
  EXPECT_EQ(before, after);
  GoalieSave::ClearData();
  EXPECT_FALSE(GoalieSave::mbInitialized);
  EXPECT_EQ(GoalieSave::mpSaveTable, nullptr);
  EXPECT_EQ(gSaveData, nullptr);
  for (int c = 0; c < SAVE_GRID_COLUMNS; ++c)
    for (int r = 0; r < SAVE_GRID_ROWS; ++r) EXPECT_TRUE(gSaveGrid[c][r].IsEmpty());
  GoalieSave::ClearData();
  // The lookup must answer null for no ID even when there is no table to search.
  EXPECT_EQ(GoalieSave::FindSaveData(-1), nullptr);
  // And a new build is the same again.
  GoalieSave::InitData(m_Keeper);
  ASSERT_TRUE(GoalieSave::mbInitialized);
  std::vector<std::vector<SaveData*>> rebuilt;
  for (int c = 0; c < SAVE_GRID_COLUMNS; ++c)
    for (int r = 0; r < SAVE_GRID_ROWS; ++r) {
      std::vector<SaveData*> indices;
      for (SaveData* s : CellSaves(c, r)) indices.push_back(Row(0) + (s - GoalieSave::mpSaveTable));
      rebuilt.push_back(indices);
    }
  // The new table may be at another address, so row numbers are compared instead of pointers. The
  // old ones are measured from the old table's start, and the records behind them are no longer
  // read.
  for (size_t i = 0; i < before.size(); ++i) {
    ASSERT_EQ(before[i].size(), rebuilt[i].size()) << i;
    for (size_t k = 0; k < before[i].size(); ++k)
      EXPECT_EQ(before[i][k] - table, rebuilt[i][k] - GoalieSave::mpSaveTable) << i;
  }
}

// The mouth is cut into 7 columns across and 5 rows up. The centre lands at 3.5 columns and
// truncates to 3, half the height at 2.5 rows gives 2, and the far post would give 7 and is held
// at 6.
TEST_F(GoalieSaveTest, GridCoordinatesTruncateAndClampIntoTheGrid) {
  const f32 w = cNet::GetNetWidth(), h = cNet::GetNetHeight();
  struct Case {
    f32 y, z;
    int col, row;
  };
  const Case cases[] = {
      {-w, 0.5f * h, 0, 2},          {-0.5f * w - 0.01f, 0.1f, 0, 0}, {0.5f * w, 0.1f, 6, 0},
      {0.0f, 2.0f * h, 3, 4},        {0.0f, -1.0f, 3, 0},             {-0.5f * w + w / 7.0f + 0.01f, h / 5.0f + 0.01f, 1, 1},
      {std::nanf(""), std::nanf(""), 0, 0},
  };
  for (const Case& c : cases) {
    // Both outputs start at -1, which is never a right answer, so one that was not written fails
    // the comparison.
    int col = -1, row = -1;
    GoalieSave::Local2GridCoords(c.y, c.z, col, row);
    EXPECT_EQ(col, c.col) << c.y << "," << c.z;
    EXPECT_EQ(row, c.row) << c.y << "," << c.z;
  }
}

// The rules the default disc's save clips keep: the contact points' heights
// and sides, neighbours to the right at larger y and up higher, and dives
// that carry the body toward their contact.
TEST_F(GoalieSaveTest, TheDiscsSaveClipsMeetTheBallWhereTheirRowsSay) {
  struct Band {
    const char* suffix;
    f32 z;
  };
  // The order of the tests matters, because XHI_JMP contains HI_JMP and _HI_JMP contains _HI: the
  // longer names must be tried first. The -1 means the name tells no height, and the caller then
  // skips the height check.
  auto height = [](const std::string& anim) {
    if (anim.find("XHI_JMP") != std::string::npos) return 2.3f;
    if (anim.find("HI_JMP") != std::string::npos) return 1.9f;
    if (anim.find("_HI") != std::string::npos) return 1.5f;
    if (anim.find("_MD") != std::string::npos) return 0.9f;
    if (anim.find("_LO") != std::string::npos) return 0.3f;
    return -1.0f;
  };
  for (u32 i = 0; i < 61; ++i) {
    const SaveData* s = Row(i);
    const std::string anim = GOALIEAnimProperties[s->mnAnimID].enumName;
    const tzVector3& p = s->mv3SavePos;
    EXPECT_GE(p.x, 0.05f) << anim;
    EXPECT_LE(p.x, 0.65f) << anim;
    const f32 z = height(anim);
    if (i != 15 && i != 16 && i < 56 && z > 0.0f) {
      EXPECT_NEAR(p.z, z, 0.1f) << anim;
    }
    // The side: centre rows at 0, R rows at +y, L rows at -y, and the dives'
    // reach.
    const bool dive = anim.find("DIVE") != std::string::npos;
    const bool far = anim.find("FAR") != std::string::npos || anim.find("SPEC") != std::string::npos;
    // A far or special dive reaches 2.0, other dives 1.3 and standing saves 0.6. The sign is added
    // later from the side.
    const f32 reach = dive ? (far ? 2.0f : 1.3f) : 0.6f;
    // The mark counts only as _R_ within the name or as _R at its end, so an R that merely begins
    // another word is not taken for a side.
    const bool right = anim.find("_R_") != std::string::npos || anim.rfind("_R") == anim.size() - 2;
    const bool left = anim.find("_L_") != std::string::npos || anim.rfind("_L") == anim.size() - 2;
    if (i < 56) {
      const f32 y = right ? reach : left ? -reach : 0.0f;
      EXPECT_NEAR(p.y, y, 0.1f) << anim;
    } else {
      // Rows from 56 on have no fixed reach, so they are only required to lie clearly on their own
      // side.
      if (right) {
        EXPECT_GT(p.y, 0.1f) << anim;
      }
      if (left) {
        EXPECT_LT(p.y, -0.1f) << anim;
      }
    }
    // The links read the same way.
    if (const SaveData* r = s->GetConnectedData(SAVE_CONNECT_RIGHT)) {
      // The gap of 0.2 does more than fix the order: the blend weights divide by the distance
      // between neighbours, so it keeps those divisors well away from zero.
      EXPECT_GT(r->mv3SavePos.y, p.y + 0.2f) << anim;
    }
    if (const SaveData* l = s->GetConnectedData(SAVE_CONNECT_LEFT)) {
      EXPECT_LT(l->mv3SavePos.y, p.y - 0.2f) << anim;
    }
    if (const SaveData* u = s->GetConnectedData(SAVE_CONNECT_UP)) {
      EXPECT_GT(u->mv3SavePos.z, p.z + 0.2f) << anim;
    }
    if (const SaveData* d = s->GetConnectedData(SAVE_CONNECT_DOWN)) {
      EXPECT_LT(d->mv3SavePos.z, p.z - 0.2f) << anim;
    }
    // A dive carries the body the way its contact lies.
    if (dive) {
      tzVector3 root;
      // The body's position is taken at the moment of contact, not at the end of the clip, since
      // that is when it has to be on the ball's side.
      m_Keeper->GetJointPositionFuture(root, s->mnAnimID, -1, s->GetSavePercent(), true, true, false);
      // The product is positive only when both have the same sign, so one check serves left and
      // right. The next line also asks for a real movement of more than half a metre.
      EXPECT_GT(root.y * p.y, 0.0f) << anim;
      EXPECT_GT(std::fabs(root.y), 0.5f) << anim;
    }
    // The mirrored row meets the ball at the mirrored point.
    if (GOALIEAnimProperties[s->mnAnimID].mirror) {
      for (u32 j = 0; j < 61; ++j) {
        const SaveData* o = Row(j);
        // The partner is found by its clip: two rows that share an animName play the same keys,
        // one of them mirrored, so their contacts must differ only in the sign of y.
        if (j == i || std::strcmp(GOALIEAnimProperties[o->mnAnimID].animName,
                                  GOALIEAnimProperties[s->mnAnimID].animName) != 0)
          continue;
        EXPECT_NEAR(o->mv3SavePos.y, -p.y, 0.01f) << anim;
        EXPECT_NEAR(o->mv3SavePos.z, p.z, 0.01f) << anim;
      }
    }
  }
  // The connected groups share their milestones (the blend's timelines
  // line up), so every neighbour has the same ones present.
  for (u32 i = 0; i < 71; ++i) {
    const SaveData* s = Row(i);
    for (int d = 0; d < NUM_SAVE_CONNECTIONS; ++d) {
      const SaveData* n = s->GetConnectedData(static_cast<eSaveConnectDir>(d));
      if (n == nullptr) continue;
      // Only presence is compared; the times may differ. A milestone missing from one of two
      // blended saves combines to 0, so a mismatch here would drop it from the whole blend.
      for (int m = 0; m < SAVE_MILESTONE_COUNT; ++m)
        EXPECT_EQ(s->mfMilestonePercent[m] > 0.0f, n->mfMilestonePercent[m] > 0.0f) << s->mszName << " " << m;
    }
  }
}

TEST_F(GoalieSaveTest, APointAmongTheStandingCatchesGetsABlendThatMeetsIt) {
  const SaveData* centre = Row(3);
  const tzVector3 min = centre->mv3GroupMinCoords, max = centre->mv3GroupMaxCoords;
  // A box without width or height would collapse the sample points onto a line or a point, and the
  // checks below would then prove very little.
  ASSERT_LT(min.y, max.y);
  ASSERT_LT(min.z, max.z);
  int found = 0;
  for (f32 fy : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
    for (f32 fz : {0.1f, 0.35f, 0.6f, 0.85f}) {
      // Samples the inside of the box by fractions and keeps off its edges, where only one column
      // would blend.
      const tzVector3 pos = P(0.4f, min.y + fy * (max.y - min.y), min.z + fz * (max.z - min.z));
      SaveBlendInfo info;
      SaveData* got = GoalieSave::FindBestSave(info, pos, 1.0f, true, GOALIESAVE_STAND_CATCH, false);
      ASSERT_NE(got, nullptr) << pos.y << "," << pos.z;
      EXPECT_EQ(got->muSaveType, GOALIESAVE_STAND_CATCH);
      // Allows 0.05 between the blend and the point, half of what a lone save may stretch on one
      // axis.
      EXPECT_LT(DistYZ(info.mv3BlendedSavePos, pos), 0.05f) << pos.y << "," << pos.z;
      EXPECT_GE(info.mfStartTime, 0.0f);
      ++found;
    }
  }
  EXPECT_EQ(found, 20);
}

TEST_F(GoalieSaveTest, WithStunnedKeepersNoCatchIsReturned) {
  // The manager is created only if there is none, and the same flag decides whether it is
  // destroyed at the end, so one that already existed is left alone.
  const bool made = GameInfoManager::s_pInstance == nullptr;
  if (made) GameInfoManager::CreateInstance();
  ASSERT_NE(GameInfoManager::s_pInstance, nullptr);
  CheatSettings& cheats = const_cast<CheatSettings&>(GameInfoManager::s_pInstance->GetCheatOptions());
  // The options are shared with whatever else uses the manager, so the whole struct is kept here
  // and put back after the loops.
  const CheatSettings saved = cheats;
  int parries = 0;
  for (f32 y : {-1.8f, -1.0f, -0.3f, 0.0f, 0.4f, 1.3f}) {
    for (f32 z : {0.3f, 0.9f, 1.5f}) {
      SaveBlendInfo info;
      cheats.mStunnedGoalies = 0;
      // First run without the cheat, to show that the point has a save at all. A null from the
      // second search is then due to the cheat.
      SaveData* plain = GoalieSave::FindBestSave(info, P(0.4f, y, z), 2.0f, true, GOALIESAVE_ANY, false);
      ASSERT_NE(plain, nullptr);
      cheats.mStunnedGoalies = 1;
      SaveData* stunned = GoalieSave::FindBestSave(info, P(0.4f, y, z), 2.0f, true, GOALIESAVE_ANY, false);
      ASSERT_NE(stunned, nullptr) << y << "," << z;
      EXPECT_EQ(stunned->muSaveType & GOALIESAVE_CATCHES, 0u) << stunned->mszName;
      // The info was filled again by the second search. A parry could still have a catch blended
      // in beside it, so every filled slot is checked and not just the returned save.
      for (SaveData* s : info.mpSaveData)
        if (s != nullptr) {
          EXPECT_EQ(s->muSaveType & GOALIESAVE_CATCHES, 0u) << s->mszName;
        }
      ++parries;
    }
  }
  cheats = saved;
  if (made) GameInfoManager::DestroyInstance();
  EXPECT_EQ(parries, 18);
}

TEST_F(GoalieSaveTest, TheSuperShotPicksTakeTheirGroupsRows) {
  ASSERT_NE(GoalieSave::GetSTSSpinMissData(true), nullptr);
  EXPECT_STREQ(GoalieSave::GetSTSSpinMissData(true)->mszName, "S2S Spin L");
  EXPECT_STREQ(GoalieSave::GetSTSSpinMissData(false)->mszName, "S2S Spin R");
  std::set<std::string> goals;
  // The goal pick is random, so it is drawn 40 times. With even odds among three rows, the chance
  // of never seeing one of them is below one in a million, and the set's size at the end can be
  // relied on.
  for (int i = 0; i < 40; ++i) {
    EXPECT_STREQ(GoalieSave::GetRandomSTSMissData(true)->mszName, "S2S Blast Net");
    const SaveData* g = GoalieSave::GetRandomSTSMissData(false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->muSaveType, GOALIESAVE_STS_GOAL);
    goals.insert(g->mszName);
    EXPECT_STREQ(GoalieSave::GetRandomSTSSaveData()->mszName, "S2S Save Stun");
  }
  EXPECT_EQ(goals.size(), 3u);
}

}  // namespace

}  // namespace goalietest
