// The debug displays of the field players and the goalkeepers and the save
// debugging: the packed replay values, the text over the characters, the
// overlays of the keeper that acted last, the selection of a save by the
// tweaker and by the stick, its links, the ball trail, the grid's printout and
// the pad-driven ball mover.  Over the goalkeepers' match with the disc
// keeper, whose save table is built.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/fielderdebug.h"
#include "global/src/ai/fuzzydebugger.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/goaliesave.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/presentation.h"
#include "tests/global/ai/goalie_fixture.h"
#include "tests/support/debugdrawrecord.h"

// Declared by hand for the fixture's SetUp, which calls it once before it gives the characters'
// view its matrices.
void gl_ViewStartup();

namespace goalietest {
namespace {

// Pad 0 of the cases: its sticks and its right trigger as the case sets them.
class DebugPad : public cGlobalPad {
public:
  // Pad 0 reports itself connected with no button pressed or released, so whatever the pad brings
  // about in a case comes from the sticks or the trigger below.
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  // Pressure depends on the button asked for: the right trigger gives the value the case set, any
  // other button gives 0. The second parameter is ignored.
  float GetPressure(int button, bool) override { return button == PAD_TRIGGER_R ? m_fTrigger : 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }
  float AnalogLeftX() override { return m_fLeftX; }
  float AnalogLeftY() override { return m_fLeftY; }
  float AnalogRightY() override { return m_fRightY; }
  // Sets both left axes at once. The values stay until the next call, so a case has to centre the
  // stick itself between pushes.
  void Stick(f32 x, f32 y) {
    m_fLeftX = x;
    m_fLeftY = y;
  }
  f32 m_fTrigger = 0.0f;
  f32 m_fLeftX = 0.0f;
  f32 m_fLeftY = 0.0f;
  f32 m_fRightY = 0.0f;
};

// The switches and selections a case may change, kept and put back.
struct DebugGlobals {
  // The initialisers read the globals when the struct is constructed. As a member of the fixture
  // it is therefore filled before SetUp runs, and holds the values from before the case changed
  // anything.
  bool saveDebug = gbSaveDebug, trail = gbShowBallTrail, state = gbShowGoalieState, move = gbMoveBall;
  s32 index = gnSaveIndex;
  SaveData* save = gSaveData;
  tzVector3 start = gv3SaveStartPos;
  u16 dir = gaSaveStartDir;
  // The four controllers and their owner belong together: they point into a keeper's animation, so
  // they are kept and put back as one set.
  cPN_SAnimController* ctrl[4] = {gpAnimCtrl1, gpAnimCtrl2, gpAnimCtrl3, gpAnimCtrl4};
  const Goalie* owner = gpAnimCtrlOwner;
#if !TZ_RELEASE
  // These switches are touched in the non-release build alone, hence the same condition here and
  // in Restore. A switch added to one list needs its line in the other.
  bool anim = gbShowGoalieMainAnim, targets = gbShowTargets, fatigue = gbShowFatigueInfo,
       loose = gbShowLooseBallInfo;
  f32 speed = gfMoveSpeed;
  bool fAnim = gbShowFielderAnim, fStates = gbShowFielderStates, fDesires = gbShowCurrentDesires, fID = gbShowID;
  int fielder = gnFielderID;
  u8 fuzzy = g_bFuzzyDebuggerSwitch;
#endif
  // Writes back what the initialisers read. It covers just the globals listed here; a case that
  // changes other state, such as the task manager's or the replay time, must reset that itself.
  void Restore() const {
    gbSaveDebug = saveDebug;
    gbShowBallTrail = trail;
    gbShowGoalieState = state;
    gbMoveBall = move;
    gnSaveIndex = index;
    gSaveData = save;
    gv3SaveStartPos = start;
    gaSaveStartDir = dir;
    gpAnimCtrl1 = ctrl[0];
    gpAnimCtrl2 = ctrl[1];
    gpAnimCtrl3 = ctrl[2];
    gpAnimCtrl4 = ctrl[3];
    gpAnimCtrlOwner = owner;
#if !TZ_RELEASE
    gbShowGoalieMainAnim = anim;
    gbShowTargets = targets;
    gbShowFatigueInfo = fatigue;
    gbShowLooseBallInfo = loose;
    gfMoveSpeed = speed;
    gbShowFielderAnim = fAnim;
    gbShowFielderStates = fStates;
    gbShowCurrentDesires = fDesires;
    gbShowID = fID;
    gnFielderID = fielder;
    g_bFuzzyDebuggerSwitch = fuzzy;
#endif
  }
};

// The fixture adds four things to the keepers' match: a keeper with the save table built, an
// identity camera for projected texts, a scripted pad in slot 0, and a snapshot of the debug
// globals that TearDown writes back.
class AIDebugTest : public KeeperMatch {
protected:
  void SetUp() override {
    KeeperMatch::SetUp();
    // The base SetUp has to come first, since the keeper is taken from its match, and the save
    // table is then built from this keeper.
    m_Keeper = DiscKeeper(0);
    GoalieSave::InitData(m_Keeper);
    // The projection of the texts reads the characters' view: identity view
    // and projection, so a point with z > 0 lies in front.
    static const bool views = [] {
      // The lambda initialises a function-local static, so it runs once per process however many
      // cases there are, and the matrix is allocated a single time. View and projection share that
      // one handle.
      gl_ViewStartup();
      tzMatrix4 identity;
      identity.SetIdentity();
      const u32 handle = glAllocMatrix();
      glSetMatrix(handle, identity);
      glViewSetViewMatrix(GLV_Characters, handle);
      glViewSetProjectionMatrix(GLV_Characters, handle);
      return true;
    }();
    (void)views;
    // The slot gets a pointer to a member of the fixture, which dies with the case. TearDown must
    // put the old pointer back before that.
    m_SavedPad = cPadManager::m_aPads[0];
    cPadManager::m_aPads[0] = &m_Pad;
    // Null stands for no keeper having acted yet. Cases that need the overlays of a current keeper
    // set it themselves.
    Goalie::pCurGoalie = nullptr;
    gv3SaveStartPos = V(0.0f, 0.0f, 0.0f);
    gaSaveStartDir = 0;
  }
  // Trail points left over by a case are deleted first, then the pad and the globals go back, and
  // the base takes the match down last, when the globals no longer hold the pointers the case gave
  // them.
  void TearDown() override {
    while (!gSaveBallList.IsEmpty()) delete gSaveBallList.RemoveStart();
    cPadManager::m_aPads[0] = m_SavedPad;
    m_Debug.Restore();
    KeeperMatch::TearDown();
  }
  // The index is not checked: i must be below GoalieSave::muNumSaveEntries, and InitData must have
  // built the table.
  static SaveData* Row(u32 i) { return &GoalieSave::mpSaveTable[i]; }
  // A drawn record at the point (in front of the identity camera).
  static void PlaceDrawable(DrawableCharacter& d, const tzVector3& p) { d.mPosition = p; }
  // Compares whole strings. For texts whose tail varies, such as a clip's name after its frame,
  // use HasPrefix.
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }
  // A text shorter than the prefix does not match: compare() cuts the range at the text's end and
  // then finds the lengths unequal.
  static bool HasPrefix(const std::vector<std::string>& texts, const std::string& prefix) {
    for (const std::string& t : texts)
      if (t.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }

  Goalie* m_Keeper = nullptr;
  DebugPad m_Pad;
  cGlobalPad* m_SavedPad = nullptr;
  // Constructing this member takes the snapshot, so it must stay a plain member and not be
  // assigned later in SetUp.
  DebugGlobals m_Debug;
};

// ---- the packed values -------------------------------------------------------------------------------

TEST_F(AIDebugTest, TheFieldersValuePacksItsFieldsClampedHighestFirst) {
  // Each row gives a state and what must come back after packing and unpacking. The rows cover a
  // value below its range, the upper limits themselves, values above them, and a negative time and
  // speed.
  struct Case {
    FielderDebugState in;
    FielderDebugState out;  // clip time in hundredths of a second
  };
  const Case cases[] = {
      {{-1, 3, 7, 1.234f, 4}, {0, 3, 7, 1.23f, 4}},
      {{28, 29, 119, 5.0f, 10}, {28, 29, 119, 5.0f, 10}},
      {{40, 31, 200, 7.5f, 12}, {28, 29, 119, 5.0f, 10}},
      {{ACTION_SLIDE_FAIL_REACT, 0, 0, -2.0f, -3}, {ACTION_SLIDE_FAIL_REACT, 0, 0, 0.0f, 0}},
  };
  for (const Case& c : cases) {
    const int value = PackFielderDebugState(c.in);
    // The widths add up to the 30 bits: 5 for the action, 5 for the desire, 7 for the clip, 9 for
    // the time and 4 for the speed.
    EXPECT_EQ(g_DebugFielderReplayPackedBits, 30);
    // Built by hand so the layout itself is pinned, not just the round trip. For the second row:
    // 28<<5|29 = 925, <<7|119 = 118519, <<9|500 = 60682228, <<4|10 = 970915658, which is still
    // below 2^30.
    const u32 expected = ((((static_cast<u32>(c.out.action) << 5 | static_cast<u32>(c.out.desire)) << 7 |
                            static_cast<u32>(c.out.anim))
                               << 9 |
                           static_cast<u32>(std::lround(c.out.clipTime * 100.0f)))
                              << 4) |
                         static_cast<u32>(c.out.speed);
    EXPECT_EQ(static_cast<u32>(value), expected) << c.in.action;
    // Unpacking gives the clamped and rounded values, not the input: 1.234 is stored as 123
    // hundredths and returns as 1.23.
    const FielderDebugState back = UnpackFielderDebugState(value);
    EXPECT_EQ(back.action, c.out.action);
    EXPECT_EQ(back.desire, c.out.desire);
    EXPECT_EQ(back.anim, c.out.anim);
    EXPECT_FLOAT_EQ(back.clipTime, c.out.clipTime);
    EXPECT_EQ(back.speed, c.out.speed);
  }

  // From the player: the clip's time and the desired speed rounded.
  cFielder* f = m_Fielders[0][1];
  // Three of these values change on the way: the action is expected to pack as 0, the time 0.456
  // becomes 46 hundredths, and the speed 3.6 becomes 4.
  f->m_eActionState = ACTION_NEED_ACTION;
  f->m_eFielderDesireState = FIELDERDESIRE_MARK;
  f->m_fDesiredSpeed = 3.6f;
  // An ASSERT, because the next line dereferences the controller.
  ASSERT_NE(f->m_pCurrentAnimController, nullptr);
  f->m_pCurrentAnimController->m_fTime = 0.456f;
  const FielderDebugState live = UnpackFielderDebugState(f->GetDebugValue());
  EXPECT_EQ(live.action, 0);
  EXPECT_EQ(live.desire, FIELDERDESIRE_MARK);
  EXPECT_EQ(live.anim, f->m_eAnimID);
  EXPECT_FLOAT_EQ(live.clipTime, 0.46f);
  EXPECT_EQ(live.speed, 4);
}

TEST_F(AIDebugTest, TheKeepersValuePacksEachFieldBelowTheLast) {
  // A negative sub-state packs as 0, a clip at its end as 100.
  m_Keeper->mnSubstate = -2;
  m_Keeper->mGoalieActionState = GOALIEACTION_SAVE;
  ASSERT_NE(m_Keeper->m_pCurrentAnimController, nullptr);
  m_Keeper->m_pCurrentAnimController->m_fTime = 1.0f;
  m_Keeper->m_eAnimID = 17;
  m_Keeper->mbDoIntercept = true;
  const int value = m_Keeper->GetDebugValue();
  EXPECT_EQ(g_DebugGoalieReplayPackedBits, 28);
  // From the top: sub-state, state, time, clip, intercept, ball. Here 4<<9|100 = 2148, <<8|17 =
  // 549905, <<1|1 = 1099811, <<1|0 = 2199622. With 4 bits for the sub-state the widths come to 28.
  EXPECT_EQ(static_cast<u32>(value), ((((0u << 5 | 4u) << 9 | 100u) << 8 | 17u) << 1 | 1u) << 1 | 0u);

  struct Case {
    GoalieDebugState in, out;
  };
  // The second row sits on the upper limits, the third goes beyond each of them and must come back
  // as the second. In the last row the negative fields come back as 0.
  const Case cases[] = {
      {{3, 12, 250, 42, 0, 1}, {3, 12, 250, 42, 0, 1}},
      {{8, 24, 500, 166, 1, 1}, {8, 24, 500, 166, 1, 1}},
      {{11, 30, 900, 200, 3, 5}, {8, 24, 500, 166, 1, 1}},
      {{-5, -1, -7, -1, -1, 0}, {0, 0, 0, 0, 0, 0}},
  };
  // This checks the round trip and the clamping; the position of the bits is fixed by the
  // hand-built value above.
  for (const Case& c : cases) {
    const GoalieDebugState back = UnpackGoalieDebugState(PackGoalieDebugState(c.in));
    EXPECT_EQ(back.substate, c.out.substate);
    EXPECT_EQ(back.state, c.out.state);
    EXPECT_EQ(back.timeHundredths, c.out.timeHundredths);
    EXPECT_EQ(back.anim, c.out.anim);
    EXPECT_EQ(back.intercept, c.out.intercept);
    EXPECT_EQ(back.holdsBall, c.out.holdsBall);
  }
  // Time past 5 packs as 500, and holding the ball sets the last bit.
  m_Keeper->m_pCurrentAnimController->m_fTime = 9.0f;
  // Just the keeper's pointer is set, for the length of one GetDebugValue call, and it is cleared
  // before the checks so nothing later in the case or the teardown meets a keeper holding the
  // ball.
  m_Keeper->m_pBall = m_Ball;
  const GoalieDebugState held = UnpackGoalieDebugState(m_Keeper->GetDebugValue());
  m_Keeper->m_pBall = nullptr;
  EXPECT_EQ(held.timeHundredths, 500);
  EXPECT_EQ(held.holdsBall, 1);
}

// ---- the save selection ------------------------------------------------------------------------------

TEST_F(AIDebugTest, TheTweakersSelectionWrapsAtBothEndsOfTheTable) {
  // The steps below name row 70 as the last one. If the table's size changes, this stops the case
  // before those numbers mislead.
  ASSERT_EQ(GoalieSave::muNumSaveEntries, 71u);
  SelectDebugSave(0);
  const struct {
    eTweakDirection dir;
    s32 row;
  } steps[] = {{TWEAK_Left, 70}, {TWEAK_Right, 0}, {TWEAK_Right, 1}, {TWEAK_Up, 1}, {TWEAK_Down, 1},
               {TWEAK_Back, 1}, {TWEAK_Left, 0}};
  // Starting at row 0, Left wraps to 70, Right wraps back to 0 and goes on to 1; Up, Down and Back
  // leave the row at 1, and the last Left returns to 0. After each step index, record, name and
  // position must agree.
  for (const auto& step : steps) {
    TweakSaveToggle(step.dir);
    EXPECT_EQ(gnSaveIndex, step.row);
    ASSERT_EQ(gSaveData, Row(step.row));
    EXPECT_STREQ(gSaveName, Row(step.row)->mszName);
    EXPECT_FLOAT_EQ(gv3SavePos.y, Row(step.row)->mv3SavePos.y);
    EXPECT_FLOAT_EQ(gv3SavePos.z, Row(step.row)->mv3SavePos.z);
  }
}

TEST_F(AIDebugTest, TheStickMovesOneNeighbourAPushAndTheVerticalChoiceWins) {
  gbSaveDebug = true;
  // A save with a neighbour to its right that has one to its right too.
  SaveData* start = nullptr;
  // The start is looked up by its links instead of a fixed row, so the case survives changes to
  // the table. It needs two steps to the right for the repeated push and a neighbour above for the
  // push on both axes.
  for (u32 i = 0; i < GoalieSave::muNumSaveEntries && start == nullptr; ++i) {
    SaveData* s = Row(i);
    SaveData* r = s->GetConnectedData(SAVE_CONNECT_RIGHT);
    if (r != nullptr && r->GetConnectedData(SAVE_CONNECT_RIGHT) != nullptr && s->GetConnectedData(SAVE_CONNECT_UP))
      start = s;
  }
  ASSERT_NE(start, nullptr);
  SaveData* right = start->GetConnectedData(SAVE_CONNECT_RIGHT);
  SaveData* right2 = right->GetConnectedData(SAVE_CONNECT_RIGHT);
  SelectDebugSave(start->muIndex);
  // A frame with the stick centred lets go of any earlier push. Without it the first push below
  // could count as held and pick nothing.
  m_Pad.Stick(0.0f, 0.0f);
  GoalieSave::Update(kTick);

  // Picking and releasing use different levels. A push of 0.75 picks, 0.31 still counts as held
  // and 0.25 releases; in between, 0.5 neither picks nor releases. That gap keeps a trembling
  // stick from running through the saves.
  const struct {
    f32 x, y;
    SaveData* selected;
  } frames[] = {
      {0.8f, 0.0f, right},   // picks
      {0.9f, 0.0f, right},   // held: no more
      {0.5f, 0.0f, right},   // still beyond the release
      {0.31f, 0.0f, right},  // still beyond the release
      {0.8f, 0.0f, right},   // so no new pick
      {0.25f, 0.0f, right},  // released, picks nothing
      {0.75f, 0.0f, right2}, // picks again
      {0.0f, 0.0f, right2},
  };
  for (const auto& f : frames) {
    m_Pad.Stick(f.x, f.y);
    GoalieSave::Update(kTick);
    EXPECT_EQ(gSaveData, f.selected) << f.x;
  }
  // The index and the name must follow the stick's pick just as they follow the tweaker's.
  EXPECT_EQ(gnSaveIndex, right2->muIndex);
  EXPECT_STREQ(gSaveName, right2->mszName);

  // Both axes in one frame: the vertical choice wins.
  SelectDebugSave(start->muIndex);
  m_Pad.Stick(0.8f, 0.8f);
  GoalieSave::Update(kTick);
  EXPECT_EQ(gSaveData, start->GetConnectedData(SAVE_CONNECT_UP));
  // Centred again, so that the push to the left further down is a new one and its lack of effect
  // comes from the missing neighbour.
  m_Pad.Stick(0.0f, 0.0f);
  GoalieSave::Update(kTick);

  // No neighbour the way pushed: the selection stays.
  SaveData* edge = nullptr;
  // Any save without a left neighbour will do; the first in the table is taken.
  for (u32 i = 0; i < GoalieSave::muNumSaveEntries && edge == nullptr; ++i)
    if (Row(i)->GetConnectedData(SAVE_CONNECT_LEFT) == nullptr) edge = Row(i);
  ASSERT_NE(edge, nullptr);
  SelectDebugSave(edge->muIndex);
  m_Pad.Stick(-0.9f, 0.0f);
  GoalieSave::Update(kTick);
  EXPECT_EQ(gSaveData, edge);

  // Without save debugging the stick selects nothing.
  gbSaveDebug = false;
  // The stick is centred and then pushed anew with debugging off, so the push is a fresh one, and
  // the unchanged selection shows the effect of the switch rather than of a held stick.
  m_Pad.Stick(0.0f, 0.0f);
  GoalieSave::Update(kTick);
  SelectDebugSave(start->muIndex);
  m_Pad.Stick(0.9f, 0.0f);
  GoalieSave::Update(kTick);
  EXPECT_EQ(gSaveData, start);
  // Ends on a centred frame with debugging on, so that no push is carried over into a later case.
  m_Pad.Stick(0.0f, 0.0f);
  gbSaveDebug = true;
  GoalieSave::Update(kTick);
}

#if !TZ_RELEASE

// ---- the links, the trail and the grid ----------------------------------------------------------------

TEST_F(AIDebugTest, TheLinksReachThreeStepsAndNeverRunBack) {
  // A row of six saves linked both ways, and a square of four.
  SaveData row[6];
  // Save i lies at y = i and z = 1. The first has no left link and the last no right one, so a
  // walk can also end at the edge of the row.
  for (int i = 0; i < 6; ++i) {
    row[i].mv3SavePos = V(0.0f, static_cast<f32>(i), 1.0f);
    if (i > 0) row[i].mpConnectedSaveData[SAVE_CONNECT_LEFT] = &row[i - 1];
    if (i < 5) row[i].mpConnectedSaveData[SAVE_CONNECT_RIGHT] = &row[i + 1];
  }
  // With the quarter turn and the start at x = 5, save i is drawn at x = 5 - i and y = 0: save 2,
  // at y = 2, lands at x = 3.
  gv3SaveStartPos = V(5.0f, 0.0f, 0.0f);
  gaSaveStartDir = 0x4000;  // a quarter turn: y becomes -x
  DebugDrawRecording rec;
  DrawConnections(&row[0], nullptr, 0);
  // Five links lead to the right, but the walk stops after three steps. The lines are recorded
  // from the selected save outward, which the loop below relies on.
  ASSERT_EQ(rec.NumLines(), 3);
  for (int i = 0; i < 3; ++i) {
    const ShapeRenderLine& l = rec.Lines()[i];
    EXPECT_NEAR(l.from.x, 5.0f - static_cast<f32>(i), 1e-4f);
    EXPECT_NEAR(l.from.y, 0.0f, 1e-4f);
    EXPECT_NEAR(l.to.x, 5.0f - static_cast<f32>(i + 1), 1e-4f);
    EXPECT_FLOAT_EQ(l.to.z, 1.0f);
    EXPECT_EQ(l.colour.c[TZ_COLOUR_RED], 20);
    EXPECT_EQ(l.colour.c[TZ_COLOUR_BLUE], 250);
  }
  rec.Clear();
  // From save 2 the right side offers saves 3, 4 and 5, the full three steps; the left side ends
  // at save 0 after two.
  DrawConnections(&row[2], nullptr, 0);
  EXPECT_EQ(rec.NumLines(), 5);  // three to the right, two to the left

  SaveData sq[4];
  sq[0].mv3SavePos = V(0.0f, 0.0f, 0.0f);
  sq[1].mv3SavePos = V(0.0f, 1.0f, 0.0f);
  sq[2].mv3SavePos = V(0.0f, 1.0f, 1.0f);
  sq[3].mv3SavePos = V(0.0f, 0.0f, 1.0f);
  // The links form a closed ring, 0 right to 1, up to 2, left to 3, down to 0, each with its
  // opposite. A walk that could turn back on itself would draw far more than the three lines each
  // way.
  sq[0].mpConnectedSaveData[SAVE_CONNECT_RIGHT] = &sq[1];
  sq[1].mpConnectedSaveData[SAVE_CONNECT_LEFT] = &sq[0];
  sq[1].mpConnectedSaveData[SAVE_CONNECT_UP] = &sq[2];
  sq[2].mpConnectedSaveData[SAVE_CONNECT_DOWN] = &sq[1];
  sq[2].mpConnectedSaveData[SAVE_CONNECT_LEFT] = &sq[3];
  sq[3].mpConnectedSaveData[SAVE_CONNECT_RIGHT] = &sq[2];
  sq[3].mpConnectedSaveData[SAVE_CONNECT_DOWN] = &sq[0];
  sq[0].mpConnectedSaveData[SAVE_CONNECT_UP] = &sq[3];
  gaSaveStartDir = 0;
  gv3SaveStartPos = V(0.0f, 0.0f, 0.0f);
  rec.Clear();
  DrawConnections(&sq[0], nullptr, 0);
  // Each way round the square, three links.
  ASSERT_EQ(rec.NumLines(), 6);
  // Compares each line with the one before it. Running back means that its ends are those of the
  // previous line swapped. With no turn and the start at the origin, x is 0 throughout, so y and z
  // are enough; a previous line of no length is not counted.
  for (size_t i = 1; i < rec.Lines().size(); ++i) {
    const ShapeRenderLine& a = rec.Lines()[i - 1];
    const ShapeRenderLine& b = rec.Lines()[i];
    const bool back = a.to.y == b.to.y && a.to.z == b.to.z ? false
                      : (b.from.y == a.to.y && b.from.z == a.to.z && b.to.y == a.from.y && b.to.z == a.from.z);
    EXPECT_FALSE(back) << "line " << i << " runs back along the one before";
  }
  rec.Clear();
  // The last argument is the number of steps already taken: at 3 the limit is reached and nothing
  // is drawn, not even the first link.
  DrawConnections(&sq[0], nullptr, 3);
  EXPECT_EQ(rec.NumLines(), 0);
}

TEST_F(AIDebugTest, TrailPointsVanishOneSecondAfterTheyWereRecorded) {
  gbSaveDebug = true;
  gbShowBallTrail = true;
  // The points are allocated with new and handed to the list. Those still in it at the end are
  // deleted by TearDown.
  SaveBallData* older = new SaveBallData();
  gSaveBallList.AddStart(older);
  GoalieSave::Update(0.4f);
  SaveBallData* newer = new SaveBallData();
  gSaveBallList.AddStart(newer);
  // The older point is already 0.4 old. Its age goes 0.7, 0.99, 1.01, so it vanishes at the third
  // step; the newer one goes 0.3, 0.59, 0.61, 0.96, 1.01 and vanishes at the fifth.
  const f32 steps[] = {0.3f, 0.29f, 0.02f, 0.35f, 0.05f};
  const size_t left[] = {2, 2, 1, 1, 0};
  for (size_t i = 0; i < 5; ++i) {
    GoalieSave::Update(steps[i]);
    size_t n = 0;
    for (tzDLListIterator<SaveBallData*> it = gSaveBallList.GetIterator(); !it.Done(); it.Next()) ++n;
    EXPECT_EQ(n, left[i]) << "after step " << i;
  }
  // Without the trail switch the points stay.
  gbShowBallTrail = false;
  // Two seconds are well past the limit, so a point that is still there shows that the ageing
  // depends on the trail switch and not on save debugging alone.
  gSaveBallList.AddStart(new SaveBallData());
  GoalieSave::Update(2.0f);
  EXPECT_FALSE(gSaveBallList.IsEmpty());
}

TEST_F(AIDebugTest, TheGridPrintoutMarksTheCellsThatHoldASave) {
  const std::string full = SaveGridText();
  // For the full grid just the header line is compared, as the marks below it depend on the
  // table's saves.
  EXPECT_EQ(full.substr(0, full.find('\n') + 1), "\t0\t1\t2\t3\t4\t5\t6\t\n");
  // An empty grid but for one save in column 3 of row 1.
  GoalieSave::ClearData();
  // The grid is indexed column first, then row. A null entry is enough, because the printout asks
  // whether a cell is empty and does not look at the save in it.
  gSaveGrid[3][1].AddStart(nullptr);
  const std::string text = SaveGridText();
  // The null entry is taken out again before the check, so that no later walk over the grid finds
  // it.
  gSaveGrid[3][1].RemoveStart();
  const std::string empty = "-\t-\t-\t-\t-\t-\t-\t\n";
  EXPECT_EQ(text, "\t0\t1\t2\t3\t4\t5\t6\t\n0:\t" + empty + "1:\t-\t-\t-\t#\t-\t-\t-\t\n2:\t" + empty + "3:\t" + empty +
                      "4:\t" + empty);
}

// ---- the selected save's displays --------------------------------------------------------------------

TEST_F(AIDebugTest, SaveDebuggingNamesTheSelectionAndDrawsItsLinks) {
  SelectDebugSave(0);
  DebugDrawRecording rec;
  // Save debugging is still off here, so this update is the control: a selection alone must not
  // put up any text.
  GoalieSave::Update(kTick);
  EXPECT_EQ(rec.NumTexts(), 0) << "nothing without save debugging";
  gbSaveDebug = true;
  GoalieSave::Update(kTick);
  EXPECT_TRUE(Has(rec.Texts(), std::string("Save: ") + Row(0)->mszName));
  // The same links as drawn alone.
  const int withUpdate = rec.NumLines();
  rec.Clear();
  DrawConnections(gSaveData, nullptr, 0);
  EXPECT_EQ(withUpdate, rec.NumLines());
  EXPECT_GT(withUpdate, 0);
}

// ---- the keeper's overlays ----------------------------------------------------------------------------

TEST_F(AIDebugTest, BeforeAnyKeeperActedTheKeeperFieldsDrawNothing) {
  // Every keeper display is switched on, so a text that is missing below is missing for want of a
  // current keeper and not because of its switch.
  gbShowGoalieState = gbShowGoalieMainAnim = gbShowLooseBallInfo = true;
  gbShowTargets = gbShowFatigueInfo = true;
  m_Keeper->mpPassTarget = m_Fielders[0][0];
  // At z = 3 the target is in front of the camera. A point behind it could hide the label for the
  // wrong reason.
  m_Fielders[0][0]->SetPosition(V(0.0f, 0.0f, 3.0f));
  m_Keeper->mFatigue.mfEnergyLevel = 42.5f;
  m_Goalies[1]->mFatigue.mfEnergyLevel = 100.0f;
  DebugDrawRecording rec;
  Goalie::DebugDraw();
  EXPECT_FALSE(HasPrefix(rec.Texts(), "Anim: "));
  EXPECT_FALSE(Has(rec.Texts(), "Pass Targ"));
  // The energy of both keepers is shown without a current keeper, with two decimals: 42.5 reads
  // 42.50.
  EXPECT_TRUE(Has(rec.Texts(), "Home NRG: 42.50"));
  EXPECT_TRUE(Has(rec.Texts(), "Away NRG: 100.00"));
  // The targets' lines: from each keeper's pivot to its reference point.
  ASSERT_EQ(rec.NumLines(), 2);
  for (const ShapeRenderLine& l : rec.Lines()) {
    EXPECT_EQ(l.colour.c[TZ_COLOUR_BLUE], 250);
    EXPECT_EQ(l.colour.c[TZ_COLOUR_RED], 50);
  }
  const cNet* net = m_Keeper->m_pTeam->m_pNet;
  // The home keeper's line is recorded first. Its pivot lies gfPivotDist from the net along the
  // net's own direction, so the sign differs between the two sides.
  EXPECT_FLOAT_EQ(rec.Lines()[0].from.x, net->m_v3NetLocation.x + gfPivotDist * net->m_fDirection);

  // The same draw with a current keeper now shows the clip and the pass target, which proves that
  // the absences above were due to the null pointer.
  Goalie::pCurGoalie = m_Keeper;
  rec.Clear();
  Goalie::DebugDraw();
  EXPECT_TRUE(Has(rec.Texts(), std::string("Anim: ") + GOALIEAnimProperties[m_Keeper->m_eAnimID].enumName));
  EXPECT_TRUE(Has(rec.Texts(), "Pass Targ"));
}

TEST_F(AIDebugTest, SaveDebuggingDrawsTheFacingLinesAndTheLastSavesClips) {
  Goalie::pCurGoalie = m_Keeper;
  m_Keeper->SetPosition(V(-18.0f, 1.0f, 0.0f));
  m_Keeper->m_aDesiredFacingDirection = 0x4000;  // along +y
  DebugDrawRecording rec;
  Goalie::DebugDraw();
  // Without save debugging the position and facing set above draw no lines.
  EXPECT_EQ(rec.NumLines(), 0);
  gbSaveDebug = true;
  Goalie::DebugDraw();
  // The order matters to the checks: the desired facing comes first, in red, then the actual one,
  // in blue.
  ASSERT_EQ(rec.NumLines(), 2);
  const ShapeRenderLine& desired = rec.Lines()[0];
  EXPECT_FLOAT_EQ(desired.from.z, m_Keeper->m_v3Position.z + 0.05f);
  // The line is one unit long: from (-18, 1) a quarter turn points along +y and ends at (-18, 2).
  EXPECT_NEAR(desired.to.x, -18.0f, 1e-4f);
  EXPECT_NEAR(desired.to.y, 2.0f, 1e-4f);
  EXPECT_EQ(desired.colour.c[TZ_COLOUR_RED], 250);
  const ShapeRenderLine& forward = rec.Lines()[1];
  // The second line follows the first row of the world matrix, so it shows where the model really
  // faces and may differ from the desired direction.
  EXPECT_NEAR(forward.to.x - forward.from.x, m_Keeper->m_m4WorldMatrix.m11, 1e-4f);
  EXPECT_NEAR(forward.to.y - forward.from.y, m_Keeper->m_m4WorldMatrix.m12, 1e-4f);
  EXPECT_EQ(forward.colour.c[TZ_COLOUR_BLUE], 250);

  // The last blended save's clips, with their frames.
  cPN_SAnimController* c = m_Keeper->m_pCurrentAnimController;
  ASSERT_NE(c, nullptr);
  c->m_fTime = 0.5f;
  // The keeper's running clip stands in one of the four save slots. The owner must be set with it,
  // since the slots are tied to the keeper they belong to.
  gpAnimCtrl2 = c;
  gpAnimCtrlOwner = m_Keeper;
  m_Keeper->mpSaveData = Row(0);
  rec.Clear();
  Goalie::DebugDraw();
  char want[96];
  // The frame shown is the clip's time as a share of its keys: at 0.5 a clip of 30 keys would read
  // 15.00.
  std::snprintf(want, sizeof want, "%0.2f - ", 0.5f * static_cast<f32>(c->m_pSAnim->GetNumKeys()));
  EXPECT_TRUE(HasPrefix(rec.Texts(), want));
  // The clip's name has to be found as well, otherwise the text would go on with Unknown after the
  // frame.
  EXPECT_FALSE(HasPrefix(rec.Texts(), std::string(want) + "Unknown"));
  // Without a save record, none.
  m_Keeper->mpSaveData = nullptr;
  rec.Clear();
  Goalie::DebugDraw();
  EXPECT_FALSE(HasPrefix(rec.Texts(), want));

  // A clip started in the keeper's layer drops its save's controllers; the
  // other keeper's does not.
  m_Goalies[1]->StartGoalieAnim(GANIM_IDLE);
  EXPECT_EQ(gpAnimCtrl2, c);
  // Starting a clip on the owner clears the slot and the owner, so the overlay cannot go on
  // reading controllers of a save that has been replaced.
  m_Keeper->StartGoalieAnim(GANIM_IDLE);
  EXPECT_EQ(gpAnimCtrl2, nullptr);
  EXPECT_EQ(gpAnimCtrlOwner, nullptr);
}

TEST_F(AIDebugTest, TheReplayTextShowsTheRecordedStateAndClip) {
  GoalieDebugState s;
  s.state = GOALIEACTION_MOVE;
  s.substate = GOALIEMOVE_STEP;
  s.intercept = 1;
  s.anim = 5;
  s.timeHundredths = 37;
  DrawableCharacter drawn;
  PlaceDrawable(drawn, V(1.0f, 2.0f, 3.0f));
  DebugDrawRecording rec;
  m_Keeper->ReplayDebugDraw(PackGoalieDebugState(s), drawn);
  // The switch is off for this first call, so even a valid packed state has to stay silent.
  EXPECT_EQ(rec.NumTexts(), 0) << "nothing without \"Show State\"";
  gbShowGoalieState = true;
  m_Keeper->ReplayDebugDraw(PackGoalieDebugState(s), drawn);
  // The recorded 37 hundredths print as 0.370: three decimals are shown, but the packing keeps
  // two.
  const std::string clip = std::string(GOALIEAnimProperties[5].enumName) + " : 0.370";
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"MOVE <I> : STEP", clip}));
  // With sub-state 0 and no intercept the first text shrinks to the bare state name; the clip's
  // line stays the same.
  s.substate = 0;
  s.intercept = 0;
  s.state = GOALIEACTION_SAVE;
  rec.Clear();
  m_Keeper->ReplayDebugDraw(PackGoalieDebugState(s), drawn);
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"SAVE", clip}));
}

// ---- the ball mover ------------------------------------------------------------------------------------

TEST_F(AIDebugTest, TheBallMoverHoldsTheBallAndLaunchesItOnRelease) {
  gbMoveBall = true;
  Goalie::pCurGoalie = m_Keeper;
  m_Ball->WarpTo(V(2.0f, 3.0f, 1.0f));
  // The ball starts out moving, so the zero speed checked below shows that holding it stops it.
  m_Ball->SetVelocity(V(4.0f, 0.0f, 0.0f), SPINTYPE_NONE, nullptr);
  // Held: the stick moves the point a fifth of its value a frame.
  m_Pad.m_fTrigger = 0.9f;
  m_Pad.Stick(0.5f, -1.0f);
  Goalie::DebugDraw();
  // A fifth of the stick: 2 + 0.5 * 0.2 = 2.1 and 3 - 1.0 * 0.2 = 2.8.
  EXPECT_NEAR(m_Ball->m_v3Position.x, 2.1f, 1e-5f);
  EXPECT_NEAR(m_Ball->m_v3Position.y, 2.8f, 1e-5f);
  EXPECT_FLOAT_EQ(m_Ball->m_v3Velocity.x, 0.0f);
  // Within the dead zone nothing moves.
  m_Pad.Stick(0.1f, 0.15f);
  Goalie::DebugDraw();
  EXPECT_NEAR(m_Ball->m_v3Position.x, 2.1f, 1e-5f);
  // The second stick lowers it, never below 0.1.
  m_Pad.Stick(0.0f, 0.0f);
  m_Pad.m_fRightY = -1.0f;
  // Ten frames are enough to bring the ball from z = 1 down to the floor, where it has to stay at
  // 0.1.
  for (int i = 0; i < 10; ++i) Goalie::DebugDraw();
  EXPECT_NEAR(m_Ball->m_v3Position.z, 0.1f, 1e-5f);
  m_Pad.m_fRightY = 0.0f;
  // Let go: it flies along the stick, spinning.
  m_Pad.m_fTrigger = 0.2f;
  // Dropping the trigger from 0.9 to 0.2 counts as letting go. The launch speed is ten times the
  // stick: 0.5 gives 5 and -0.3 gives -3, with nothing upward.
  m_Pad.Stick(0.5f, -0.3f);
  Goalie::DebugDraw();
  EXPECT_NEAR(m_Ball->m_v3Velocity.x, 5.0f, 1e-4f);
  EXPECT_NEAR(m_Ball->m_v3Velocity.y, -3.0f, 1e-4f);
  EXPECT_NEAR(m_Ball->m_v3Velocity.z, 0.0f, 1e-4f);
  // Only once.
  m_Ball->SetVelocity(V(0.0f, 0.0f, 0.0f), SPINTYPE_NONE, nullptr);
  // The launch belongs to the frame of the release. With the trigger still low, a second frame
  // must leave the cleared velocity alone, although the stick is still pushed.
  Goalie::DebugDraw();
  EXPECT_FLOAT_EQ(m_Ball->m_v3Velocity.x, 0.0f);
  // Switched off, the pad does nothing.
  gbMoveBall = false;
  m_Pad.m_fTrigger = 0.9f;
  const tzVector3 before = m_Ball->m_v3Position;
  Goalie::DebugDraw();
  EXPECT_FLOAT_EQ(m_Ball->m_v3Position.x, before.x);
}

// ---- the field player's text ---------------------------------------------------------------------------

TEST_F(AIDebugTest, TheFieldersTextShowsTheSelectedPlayersLinesAndEveryonesDesire) {
  gbShowFielderAnim = gbShowFielderStates = gbShowCurrentDesires = gbShowID = true;
  // The number counts through both sides: home player 1 is 1, and away player 2 is 5 + 2 = 7.
  gnFielderID = 1;
  FielderDebugState s;
  s.action = ACTION_SLIDE_FAIL_REACT;
  s.desire = FIELDERDESIRE_MARK;
  s.anim = ANIM_RUN;
  s.clipTime = 1.25f;
  s.speed = 4;
  DrawableCharacter drawn;
  PlaceDrawable(drawn, V(1.0f, 2.0f, 3.0f));
  DebugDrawRecording rec;
  m_Fielders[0][1]->ReplayDebugDraw(PackFielderDebugState(s), drawn);
  const std::string desire = GetDesireName(FIELDERDESIRE_MARK);
  // The order is fixed: clip and time, then action and desired speed, then the number and the
  // desire in one text. The speed is packed whole, so 4 reads 4.0.
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{std::string(GLOBALAnimProperties[ANIM_RUN].enumName) + " -- 1.250",
                                                   "SLIDE_ATTACK_FAIL -- ds 4.0", "*1*" + desire}));
  // Another player: its ID and desire only; the away side counts from 5.
  rec.Clear();
  s.action = ACTION_LOOSE_BALL_SHOT;
  m_Fielders[1][2]->ReplayDebugDraw(PackFielderDebugState(s), drawn);
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"*7*" + desire}));
  // Now the away player is the selected one, so its action line appears. This action has no name
  // in the display and reads Unknown; with desires off the last text is the number alone.
  gnFielderID = 7;
  gbShowCurrentDesires = gbShowFielderAnim = false;
  rec.Clear();
  m_Fielders[1][2]->ReplayDebugDraw(PackFielderDebugState(s), drawn);
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"Unknown -- ds 4.0", "*7*"}));
  // Live: the player's own state.
  m_Fielders[1][2]->m_eActionState = ACTION_WAIT;
  m_Fielders[1][2]->m_fDesiredSpeed = 2.25f;
  rec.Clear();
  // A packed value of -1 means that nothing was recorded, and the text is made from the player
  // itself. The speed is then not rounded to a whole number: 2.25 prints as 2.2 with one decimal.
  m_Fielders[1][2]->ReplayDebugDraw(-1, drawn);
  EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"WAIT -- ds 2.2", "*7*"}));
  // With the last two switches off the selected player has no text left either.
  gbShowFielderStates = gbShowID = false;
  rec.Clear();
  m_Fielders[1][2]->ReplayDebugDraw(-1, drawn);
  EXPECT_EQ(rec.NumTexts(), 0);
}

TEST_F(AIDebugTest, InAReplayTheFirstHomePlayerSyncsTheDecisionLogEvery121Calls) {
  DrawableCharacter drawn;
  PlaceDrawable(drawn, V(1.0f, 2.0f, 3.0f));
  cFielder* first = m_Fielders[0][0];
  DebugDrawRecording rec;
  g_bFuzzyDebuggerSwitch = 1;
  // Not in a replay: no record, no time.
  const u32 before = cFuzzyDebugger::m_nSyncUpRecords;
  // 300 calls are more than two full rounds of 121, so an unchanged count means that the record
  // depends on the replay state and not on the number of calls.
  for (int i = 0; i < 300; ++i) first->ReplayDebugDraw(-1, drawn);
  EXPECT_EQ(cFuzzyDebugger::m_nSyncUpRecords, before);
  EXPECT_EQ(rec.NumTexts(), 0);

  // The state and the time are written directly, without starting a replay. DebugGlobals does not
  // keep them, so the case sets them back at its end.
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_AUTO_REPLAY;
  ReplayManager::Instance()->mTime = 3.5f;
  int calls = 0;
  // How far the counter has already run is not known here, so the calls go on until the first
  // record. The limit of 300 keeps a missing record from looping forever.
  while (cFuzzyDebugger::m_nSyncUpRecords == before && calls < 300) {
    first->ReplayDebugDraw(-1, drawn);
    ++calls;
  }
  ASSERT_EQ(cFuzzyDebugger::m_nSyncUpRecords, before + 1);
  EXPECT_FLOAT_EQ(cFuzzyDebugger::m_fLastSyncUpTime, 3.5f);
  EXPECT_TRUE(Has(rec.Texts(), "GT: 3.50"));
  // The counter restarted: 120 calls more are not enough, the 121st is.
  for (int i = 0; i < 120; ++i) first->ReplayDebugDraw(-1, drawn);
  EXPECT_EQ(cFuzzyDebugger::m_nSyncUpRecords, before + 1);
  first->ReplayDebugDraw(-1, drawn);
  EXPECT_EQ(cFuzzyDebugger::m_nSyncUpRecords, before + 2);
  // The calls of the other players count, but only the first writes or
  // shows the time.
  rec.Clear();
  // 200 calls by another player carry the counter past its limit without a record; the next call
  // by the first player then writes at once, without waiting for a new round.
  for (int i = 0; i < 200; ++i) m_Fielders[0][1]->ReplayDebugDraw(-1, drawn);
  EXPECT_EQ(cFuzzyDebugger::m_nSyncUpRecords, before + 2);
  EXPECT_FALSE(HasPrefix(rec.Texts(), "GT: "));
  first->ReplayDebugDraw(-1, drawn);
  EXPECT_EQ(cFuzzyDebugger::m_nSyncUpRecords, before + 3);
  // A user replay too; without the switch, nothing.
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_USER_REPLAY;
  g_bFuzzyDebuggerSwitch = 0;
  rec.Clear();
  for (int i = 0; i < 300; ++i) first->ReplayDebugDraw(-1, drawn);
  EXPECT_EQ(cFuzzyDebugger::m_nSyncUpRecords, before + 3);
  EXPECT_EQ(rec.NumTexts(), 0);
  g_bFuzzyDebuggerSwitch = 1;
  // A single call is enough for a record, so the counter also ran during the 300 calls made with
  // the switch off.
  first->ReplayDebugDraw(-1, drawn);
  EXPECT_EQ(cFuzzyDebugger::m_nSyncUpRecords, before + 4);
  // Puts the task state and the replay time back by hand; the decision log's switch is restored by
  // TearDown.
  tzTaskManager::m_pInstance->m_CurrState = GAMESTATE_MATCH_PLAY;
  ReplayManager::Instance()->mTime = 0.0f;
}

#else

TEST_F(AIDebugTest, TheReleaseProgramDrawsNoReplayText) {
  // Nothing to record: the calls only must not fail.
  gbShowGoalieState = true;
  DrawableCharacter drawn;
  drawn.mPosition = V(1.0f, 2.0f, 3.0f);
  // The packed value still comes from the live player and goes straight back in, so recording and
  // drawing can be called in this build without a condition around them.
  m_Keeper->ReplayDebugDraw(m_Keeper->GetDebugValue(), drawn);
  m_Fielders[0][0]->ReplayDebugDraw(m_Fielders[0][0]->GetDebugValue(), drawn);
  // The width of the packed value is the same in both builds.
  EXPECT_EQ(g_DebugFielderReplayPackedBits, 30);
}

#endif

}  // namespace
}  // namespace goalietest
