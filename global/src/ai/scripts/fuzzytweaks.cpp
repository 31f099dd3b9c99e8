// The AI scripts' tuning table.
#include "global/src/ai/scripts/fuzzytweaks.h"

#include "engine/global/src/core/config.h"
#include "sdk/os/os.h"

namespace {

// A binary angle keeps the low 16 bits of the stored integer.
s16 FuzzyAngle(s32 value) { return static_cast<s16>(static_cast<u16>(static_cast<u32>(value) & 0xFFFFu)); }

#if TZ_RELEASE
// Names every key the file lacks, once a read: such a key takes the sentinel,
// and every ramp on it then answers 1.0.
class MissingKeyReport final : public TweakKeyListener {
public:
  // Keeps only the pointer, so the name must outlive the report. Init passes the table's own
  // mszFileName and drops the report when it returns.
  explicit MissingKeyReport(const char* fileName) : mszFileName(fileName) {}
  void KeyRead(const char* key, bool inFile) override {
    // Only a key the file lacks is printed; one that was found passes silently. The line changes
    // nothing in the table: the sentinel itself comes from the default that ReadKeys hands to the
    // reader.
    if (!inFile) OSReport("%s: no key \"%s\"; it reads as the sentinel\n", mszFileName, key);
  }

private:
  const char* mszFileName;
};
#endif

}  // namespace

// Loads the file into a local store, wraps that store in a reader and lets ReadKeys copy each
// value into a member. Nothing of an earlier read is kept, so a second call overwrites the whole
// table, and a key since removed from the file goes back to its default instead of keeping its old
// value.
void FuzzyTweaks::Init() {
  // Lives only for this call. That is enough because the members are plain floats and 16-bit
  // angles, with no pointers into the store.
  Config store(ALLOCATE_HIGH);
  // Must come before ReadKeys, whose lookups go to this store.
  store.LoadFromFile(mszFileName);
#if TZ_RELEASE
  // Declared before the reader that is given its address. Locals are destroyed in reverse order,
  // so the listener is still there for as long as the reader is.
  MissingKeyReport report(mszFileName);
  TweakReader reader(store, &report);
#else
  TweakReader reader(store);
#endif
  // Both builds make the same call, but TZ_RELEASE picks which of the two bodies below is
  // compiled, and with it the key names and the defaults.
  ReadKeys(reader);
}

#if !TZ_RELEASE

// The development read. Each key carries its own working default, so the table is usable even
// where the file says nothing. Keys are asked in a fixed order: the distance and height ramps, the
// two facing angles, the control and tackling pairs, then four single floats.
void FuzzyTweaks::ReadKeys(TweakReader& reader) {
  // One row fills one tzVector2: noKey goes to x and fullKey to y, each with its own default. The
  // member pointer leads into this object, which is why the tables are built anew on each call and
  // are not static.
  struct RampKeys {
    tzVector2* member;
    const char* noKey;
    f32 noDefault;
    const char* fullKey;
    f32 fullDefault;
  };
  // Reads x and then y of a row before moving to the next, so the order of the rows is the order
  // in which the keys are asked. Swapping the two keys of a row would turn its ramp round.
  const auto readRamps = [&reader](const RampKeys* ramps, int count) {
    for (int i = 0; i < count; ++i) {
      ramps[i].member->x = reader.Float(ramps[i].noKey, ramps[i].noDefault);
      ramps[i].member->y = reader.Float(ramps[i].fullKey, ramps[i].fullDefault);
    }
  };
  // Which end is larger sets the direction of a ramp. Close 2 Teammate runs from 5.0 (no
  // confidence) down to 1.0 (full), so a shorter distance scores higher; Far 2 Teammate runs from
  // 6.0 up to 18.0, so a longer one does. A new row must keep the no-confidence key first.
  const RampKeys ramps[] = {
      {&vCloseTeammateConfidenceDistance, "Close 2 Teammate No Confidence Dist", 5.0f,
       "Close 2 Teammate Full Confidence Dist", 1.0f},
      {&vNearTeammateConfidenceDistance, "Near 2 Teammate No Confidence Dist", 8.0f,
       "Near 2 Teammate Full Confidence Dist", 1.0f},
      {&vFarTeammateConfidenceDistance, "Far 2 Teammate No Confidence Dist", 6.0f,
       "Far 2 Teammate Full Confidence Dist", 18.0f},
      {&vCloseOpponentConfidenceDistance, "Close 2 Opponent No Confidence Dist", 3.0f,
       "Close 2 Opponent Full Confidence Dist", 1.5f},
      {&vNearOpponentConfidenceDistance, "Near 2 Opponent No Confidence Dist", 6.0f,
       "Near 2 Opponent Full Confidence Dist", 2.0f},
      {&vFarOpponentConfidenceDistance, "Far 2 Opponent No Confidence Dist", 4.0f,
       "Far 2 Opponent Full Confidence Dist", 15.0f},
      {&vCloseBallConfidenceDistance, "Close 2 Ball No Confidence Dist", 5.0f, "Close 2 Ball Full Confidence Dist",
       1.0f},
      {&vNearBallConfidenceDistance, "Near 2 Ball No Confidence Dist", 10.0f, "Near 2 Ball Full Confidence Dist",
       1.0f},
      {&vFarBallConfidenceDistance, "Far 2 Ball No Confidence Dist", 4.0f, "Far 2 Ball Full Confidence Dist", 20.0f},
      {&vCloseNetConfidenceDistance, "Close 2 Net No Confidence Dist", 10.0f, "Close 2 Net Full Confidence Dist",
       2.0f},
      {&vNearNetConfidenceDistance, "Near 2 Net No Confidence Dist", 20.0f, "Near 2 Net Full Confidence Dist", 3.0f},
      {&vFarNetConfidenceDistance, "Far 2 Net No Confidence Dist", 7.5f, "Far 2 Net Full Confidence Dist", 30.0f},
      {&vCloseBallNetConfidenceDistance, "Ball 2 Net Close No Confidence Dist", 10.0f,
       "Ball 2 Net Close Full Confidence Dist", 2.0f},
      {&vNearBallNetConfidenceDistance, "Ball 2 Net Near No Confidence Dist", 15.0f,
       "Ball 2 Net Near Full Confidence Dist", 3.0f},
      {&vFarBallNetConfidenceDistance, "Ball 2 Net Far No Confidence Dist", 10.0f,
       "Ball 2 Net Far Full Confidence Dist", 30.0f},
      {&vHighBallConfidenceDistance, "Ball Height High No Confidence Dist", 0.2f,
       "Ball Height High Full Confidence Dist", 1.5f},
      {&vReallyHighBallConfidenceDistance, "Ball Height Really High No Confidence Dist", 1.2f,
       "Ball Height Really High Full Confidence Dist", 3.5f},
  };
  // The count is worked out here, where ramps is still an array. Inside the lambda it is a
  // pointer, and sizeof would give the pointer's size. An added row is counted without further
  // change.
  readRamps(ramps, static_cast<int>(sizeof ramps / sizeof ramps[0]));
  // The angles are read as integers and cut to 16 bits, with the full-confidence end first, unlike
  // the ramps. With 0x10000 to a turn, the default 5000 is about 27.5 degrees. A file value above
  // 32767 turns negative: 40000 is stored as -25536.
  nFacingFullConfidenceAngle = FuzzyAngle(reader.Int("Facing Angle Full Confidence", 5000));
  // The default 25000 is about 137 degrees and fits in an s16, so it is stored unchanged.
  nFacingNoConfidenceAngle = FuzzyAngle(reader.Int("Facing Angle No Confidence", 25000));
  // A second table, because the angle keys are asked between the two groups. The tackling row only
  // borrows the row layout: 2.25 goes to x and 1.1 to y, which the header describes as ideal
  // distance and spread, not as ramp ends.
  const RampKeys control[] = {
      {&vControlConfidenceDistance, "Ball Control Distance From Owner No Confidence", 1.0f,
       "Ball Control Distance From Owner Full Confidence", 0.2f},
      {&vIdealTacklingDistance, "Slide Tackle Distance Ideal Max", 2.25f, "Slide Tackle Distance Ideal Min", 1.1f},
  };
  readRamps(control, static_cast<int>(sizeof control / sizeof control[0]));
  // From here on each key fills a lone float, so there is no second end to read with it.
  fPassLaneDistance = reader.Float("Pass Lane Max Width", 1.75f);
  fShotLaneDistance = reader.Float("Shot Lane Max Width", 1.0f);
  fPassInPlayFullConfidenceDistance = reader.Float("Pass In Play Dist 2 Target Full Confidence", 2.5f);
  fShotInPlayFullConfidenceDistance = reader.Float("Shot In Play Dist 2 Target Full Confidence", 3.5f);
}

#else

// The release read. Its key names differ from the development ones, and in the ramp rows Min and
// Max name the ends of confidence, not the smaller and larger number: Min fills x, the
// no-confidence end, and Max fills y, the full-confidence end.
void FuzzyTweaks::ReadKeys(TweakReader& reader) {
  // Every float key, in file order: its member's component.
  struct FloatKey {
    const char* key;
    // Points at a single float, so one table can mix the halves of vectors with lone floats. The
    // price is that a ramp takes two rows, and nothing ties them together but their order.
    f32* member;
  };
  const auto readFloats = [&reader](const FloatKey* keys, int count) {
    // One sentinel serves every float, so the rows need no default column. A missing key still
    // overwrites its member, with -9999.9.
    for (int i = 0; i < count; ++i) *keys[i].member = reader.Float(keys[i].key, FUZZYTWEAKS_MISSING_FLOAT);
  };
  // The rows before the angles: 27 vectors, two rows each, 54 keys in all.
  const FloatKey distances[] = {
      {"Close 2 Teammate Min Dist", &vCloseTeammateConfidenceDistance.x},
      {"Close 2 Teammate Max Dist", &vCloseTeammateConfidenceDistance.y},
      {"Near 2 Teammate Min Dist", &vNearTeammateConfidenceDistance.x},
      {"Near 2 Teammate Max Dist", &vNearTeammateConfidenceDistance.y},
      {"Far 2 Teammate Min Dist", &vFarTeammateConfidenceDistance.x},
      {"Far 2 Teammate Max Dist", &vFarTeammateConfidenceDistance.y},
      {"Close 2 Opponent Min Dist", &vCloseOpponentConfidenceDistance.x},
      {"Close 2 Opponent Max Dist", &vCloseOpponentConfidenceDistance.y},
      {"Near 2 Opponent Min Dist", &vNearOpponentConfidenceDistance.x},
      {"Near 2 Opponent Max Dist", &vNearOpponentConfidenceDistance.y},
      {"Far 2 Opponent Min Dist", &vFarOpponentConfidenceDistance.x},
      {"Far 2 Opponent Max Dist", &vFarOpponentConfidenceDistance.y},
      {"ReallyClose 2 Ball Min Dist", &vReallyCloseToBallDistanceConfidence.x},
      {"ReallyClose 2 Ball Max Dist", &vReallyCloseToBallDistanceConfidence.y},
      {"Close 2 Ball Min Dist", &vCloseBallConfidenceDistance.x},
      {"Close 2 Ball Max Dist", &vCloseBallConfidenceDistance.y},
      {"Near 2 Ball Min Dist", &vNearBallConfidenceDistance.x},
      {"Near 2 Ball Max Dist", &vNearBallConfidenceDistance.y},
      {"Far 2 Ball Min Dist", &vFarBallConfidenceDistance.x},
      {"Far 2 Ball Max Dist", &vFarBallConfidenceDistance.y},
      {"Close 2 Net Min Dist", &vCloseNetConfidenceDistance.x},
      {"Close 2 Net Max Dist", &vCloseNetConfidenceDistance.y},
      {"Near 2 Net Min Dist", &vNearNetConfidenceDistance.x},
      {"Near 2 Net Max Dist", &vNearNetConfidenceDistance.y},
      {"Far 2 Net Min Dist", &vFarNetConfidenceDistance.x},
      {"Far 2 Net Max Dist", &vFarNetConfidenceDistance.y},
      {"Ball 2 Net Close Min Dist", &vCloseBallNetConfidenceDistance.x},
      {"Ball 2 Net Close Max Dist", &vCloseBallNetConfidenceDistance.y},
      {"Ball 2 Net Near Min Dist", &vNearBallNetConfidenceDistance.x},
      {"Ball 2 Net Near Max Dist", &vNearBallNetConfidenceDistance.y},
      {"Ball 2 Net Far Min Dist", &vFarBallNetConfidenceDistance.x},
      {"Ball 2 Net Far Max Dist", &vFarBallNetConfidenceDistance.y},
      {"Close 2 FormationPos Min Dist", &vCloseToFormationPositionDistance.x},
      {"Close 2 FormationPos Max Dist", &vCloseToFormationPositionDistance.y},
      {"Near 2 FormationPos Min Dist", &vNearToFormationPositionDistance.x},
      {"Near 2 FormationPos Max Dist", &vNearToFormationPositionDistance.y},
      {"Far 2 FormationPos Min Dist", &vFarToFormationPositionDistance.x},
      {"Far 2 FormationPos Max Dist", &vFarToFormationPositionDistance.y},
      {"Close 2 Goalie Min Dist", &vCloseGoalieConfidenceDistance.x},
      {"Close 2 Goalie Max Dist", &vCloseGoalieConfidenceDistance.y},
      {"Near 2 Goalie Min Dist", &vNearGoalieConfidenceDistance.x},
      {"Near 2 Goalie Max Dist", &vNearGoalieConfidenceDistance.y},
      {"Far 2 Goalie Min Dist", &vFarGoalieConfidenceDistance.x},
      {"Far 2 Goalie Max Dist", &vFarGoalieConfidenceDistance.y},
      {"Close 2 Sideline Min Dist", &vCloseToSidelineDistanceConfidence.x},
      {"Close 2 Sideline Max Dist", &vCloseToSidelineDistanceConfidence.y},
      {"Near 2 Sideline Min Dist", &vNearToSidelineDistanceConfidence.x},
      {"Near 2 Sideline Max Dist", &vNearToSidelineDistanceConfidence.y},
      {"Far 2 Sideline Min Dist", &vFarFromSidelineDistanceConfidence.x},
      {"Far 2 Sideline Max Dist", &vFarFromSidelineDistanceConfidence.y},
      {"Ball Height High Min Dist", &vHighBallConfidenceDistance.x},
      {"Ball Height High Max Dist", &vHighBallConfidenceDistance.y},
      {"Ball Height Really High Min Dist", &vReallyHighBallConfidenceDistance.x},
      {"Ball Height Really High Max Dist", &vReallyHighBallConfidenceDistance.y},
  };
  readFloats(distances, static_cast<int>(sizeof distances / sizeof distances[0]));
  // The sentinel comes through the 16-bit cut unchanged: -9999 masks to 55537, which reads back as
  // -9999 in an s16. Max is again the full-confidence end.
  nFacingFullConfidenceAngle = FuzzyAngle(reader.Int("Facing Angle Max", FUZZYTWEAKS_MISSING_ANGLE));
  nFacingNoConfidenceAngle = FuzzyAngle(reader.Int("Facing Angle Min", FUZZYTWEAKS_MISSING_ANGLE));
  // The keys asked after the angles, 63 of them. Two pairs here are not Min and Max ramps: the
  // slide tackle puts its Max key in x, and the ideal shot puts the distance in x and its delta in
  // y.
  const FloatKey rest[] = {
      {"Ball Control Distance From Owner Min", &vControlConfidenceDistance.x},
      {"Ball Control Distance From Owner Max", &vControlConfidenceDistance.y},
      {"Slide Tackle Distance Ideal Max", &vIdealTacklingDistance.x},
      {"Slide Tackle Distance Ideal Min", &vIdealTacklingDistance.y},
      {"Pass Lane Max Width", &fPassLaneDistance},
      {"Shot Lane Max Width", &fShotLaneDistance},
      {"Pass In Play Dist 2 Target Max", &fPassInPlayFullConfidenceDistance},
      {"Shot In Play Dist 2 Target Max", &fShotInPlayFullConfidenceDistance},
      {"Player OnGround Min Dist", &vOnGroundConfidenceDistance.x},
      {"Player OnGround Max Dist", &vOnGroundConfidenceDistance.y},
      {"InterceptBall SwapController Time Weight", &fInterceptBallSwapControlerScoreWeight},
      {"InterceptBall Time Weight", &fInterceptBallScoreWeight},
      {"InterceptBall Min Time", &vInterceptBallConfidenceTime.x},
      {"InterceptBall Max Time", &vInterceptBallConfidenceTime.y},
      {"InterceptBall Min Dist", &vInterceptBallConfidenceDistance.x},
      {"InterceptBall Max Dist", &vInterceptBallConfidenceDistance.y},
      {"Pressured Near Weight", &fPressuredNearWeight},
      {"Avoid Gorath Min Repulsion", &vAvoidGorathRepulsionConfidence.x},
      {"Avoid Gorath Max Repulsion", &vAvoidGorathRepulsionConfidence.y},
      {"Avoid Goalie Min Repulsion", &vAvoidGoalieRepulsionConfidence.x},
      {"Avoid Goalie Max Repulsion", &vAvoidGoalieRepulsionConfidence.y},
      {"Avoid Fielders Min Repulsion", &vAvoidFieldersRepulsionConfidence.x},
      {"Avoid Fielders Max Repulsion", &vAvoidFieldersRepulsionConfidence.y},
      {"Avoid Powerups Min Repulsion", &vAvoidPowerupsRepulsionConfidence.x},
      {"Avoid Powerups Max Repulsion", &vAvoidPowerupsRepulsionConfidence.y},
      {"Shot Distance Min", &vPlayerShotDistance.x},
      {"Shot Distance Max", &vPlayerShotDistance.y},
      {"Ideal Shot Distance", &vIdealDistanceForShooting.x},
      {"Ideal Shot Distance Delta", &vIdealDistanceForShooting.y},
      {"Goalie Out Of Position Min", &vGoalieOutOfPositionDistance.x},
      {"Goalie Out Of Position Max", &vGoalieOutOfPositionDistance.y},
      {"OutOfNet Min Dist", &vOutOfNetConfidenceDistance.x},
      {"OutOfNet Max Dist", &vOutOfNetConfidenceDistance.y},
      {"Upfield Max Distance", &fUpfieldMaxDistance},
      {"Downfield Max Distance", &fDownfieldMaxDistance},
      {"Closing Max Speed", &fClosingSpeedMax},
      {"Separating Max Speed", &fSeparatingSpeedMax},
      {"InFrontOfNet Mid Angle", &fFrontOfNetMidAngle},
      {"InFrontOfNet Max Angle", &fFrontOfNetMaxAngle},
      {"InFrontOfNet Mid Score", &fFrontOfNetMidScore},
      {"OpenToPosition Pass Lane Offset Min", &vGetOpenPassLaneOffset.x},
      {"OpenToPosition Pass Lane Offset Max", &vGetOpenPassLaneOffset.y},
      {"OpenToPosition Pass Lane Dist Min", &vGetOpenPassLaneDist.x},
      {"OpenToPosition Pass Lane Dist Max", &vGetOpenPassLaneDist.y},
      {"OpenPosition Radius Min", &vOpenRadius.x},
      {"OpenPosition Radius Max", &vOpenRadius.y},
      {"WideOpen Radius Min", &vWideOpenRadius.x},
      {"WideOpen Radius Max", &vWideOpenRadius.y},
      {"InBetween Intercept Range Min", &vInBetweenInterceptRange.x},
      {"InBetween Intercept Range Max", &vInBetweenInterceptRange.y},
      {"InBetween Cone Width Min", &vInBetweenConeWidth.x},
      {"InBetween Cone Width Max", &vInBetweenConeWidth.y},
      {"Pass Dead Thought Zone", &fPassDeadZone},
      {"Losing Score Delta", &fLosingScoreDelta},
      {"Winning Score Delta", &fWinningScoreDelta},
      {"Tied Score Delta", &fTiedScoreDelta},
      {"GameTime CloseTo Over", &fGameTimeCloseToOver},
      {"GameTime Nearly Over", &fGameTimeNearlyOver},
      {"GameTime FarFrom Over", &fGameTimeFarFromOver},
      {"Defensive Min Dist", &vDefensiveConfidenceDistances.x},
      {"Defensive Max Dist", &vDefensiveConfidenceDistances.y},
      {"Offensive Min Dist", &vOffensiveConfidenceDistances.x},
      {"Offensive Max Dist", &vOffensiveConfidenceDistances.y},
  };
  // Ties the tables to the header's constant: 54 rows, the two angles read outside the tables and
  // 63 rows make 119. Adding or dropping a row without changing FUZZYTWEAKS_NUM_KEYS stops the
  // build. Only the number is checked, so a row with the wrong member or a repeated key still
  // compiles.
  static_assert(sizeof distances / sizeof distances[0] + 2 + sizeof rest / sizeof rest[0] == FUZZYTWEAKS_NUM_KEYS,
                "the release table reads 119 keys");
  readFloats(rest, static_cast<int>(sizeof rest / sizeof rest[0]));
}

#endif
