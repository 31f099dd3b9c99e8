// The characters' tuning tables.
#include "global/src/ai/charactertweaks.h"

#include "engine/global/src/core/config.h"
#include "sdk/os/os.h"

namespace {

// Fills the tuning fields of field players and goalkeepers from two sources: a file for each
// object, and one movement table shared by all. Init loads the file and passes a reader to
// ReadKeys; the field player's and goalkeeper's ReadKeys first run the PlayerTweaks one, then add
// their own keys. Each read names a key and a fallback value, while fields copied through
// g_pTweaks cannot be changed from the file. The table is filled by position, so its values must
// keep the order of the struct's members: one inserted or moved shifts those after it.
const tCharacterTweaks kMovementDefaults = {
    4000.0f,    // fRunningDirectionSeekFalloff
    25.0f,      // fRunningAccel
    20.0f,      // fRunningDecel
    9.5f,       // fRunningStopDecel
    4000.0f,    // fRunningStrafeDirectionSeekFalloff
    17.5f,      // fRunningStrafeAccel
    17.5f,      // fRunningStrafeDecel
    2600.0f,    // fRunningTurboDirectionSeekFalloff
    22.5f,      // fRunningTurboAccel
    18.0f,      // fRunningTurboDecel
    3200.0f,    // fRunningWBDirectionSeekFalloff
    25.0f,      // fRunningWBAccel
    18.0f,      // fRunningWBDecel
    10.0f,      // fRunningWBStopDecel
    2600.0f,    // fRunningWBTurboDirectionSeekFalloff
    20.0f,      // fRunningWBTurboAccel
    20.0f,      // fRunningWBTurboDecel
    5.5f,       // fRunningWBTurboTurnSpeed
    22.5f,      // fRunningWBTurboTurnAccel
    14.0f,      // fRunningWBTurboTurnDecel
    75000.0f,   // fShotWindupDirectionSeekSpeed
    4000.0f,    // fShotWindupDirectionSeekFalloff
    10.0f,      // fShotWindupDecel
};

#if TZ_RELEASE
// Only the fallback differs between the two builds; a "Fatigue Recover Rate" in the goalkeeper's
// file replaces either value.
constexpr f32 kFatigueRecoverRateDefault = 2.0f;
#else
constexpr f32 kFatigueRecoverRateDefault = 1.0f;
#endif

}  // namespace

// Both the pointer and the table are const, so the shared movement values stay the same for the
// whole run; a different feel for one character has to come from the keys in its file.
const tCharacterTweaks* const g_pTweaks = &kMovementDefaults;

// mszFileName must be set before this is called. The store is a local that lives only for this
// call, so ReadKeys has to copy all it wants into the fields; reading a changed file takes another
// Init.
void PlayerTweaks::Init() {
  Config store(ALLOCATE_HIGH);
  store.LoadFromFile(mszFileName);
  TweakReader reader(store);
  ReadKeys(reader);
}

// Reads what field players and goalkeepers have in common. It is also the first step of both other
// ReadKeys, so a key added here is looked up in both kinds of file.
void PlayerTweaks::ReadKeys(TweakReader& reader) {
  fJoggingSpeed = reader.Float("Jog Speed", 1.6f);
  fRunningSpeed = reader.Float("Running Speed", 6.25f);
  fPhysCapsuleHeight = reader.Float("Capsule Height", 0.5f);
  // The key says width but the number is stored as the radius without halving: 0.3 in the file is
  // a radius of 0.3, a capsule 0.6 across.
  fPhysCapsuleRadius = reader.Float("Capsule Width", 0.3f);
  fRunningDirectionSeekSpeed = reader.Float("Running Turn Speed", 105000.0f);
  // The turn speed above is set per file, but its falloff comes from the shared table, 4000 for
  // everyone.
  fRunningDirectionSeekFalloff = g_pTweaks->fRunningDirectionSeekFalloff;
  fPassGroundSpeedMax = reader.Float("Pass Ground Speed Max", 16.0f);
  fPassGroundSpeedMin = reader.Float("Pass Ground Speed Min", 5.5f);
  fPassVolleySpeedMax = reader.Float("Pass Volley Speed Max", 14.0f);
  fPassVolleySpeedMin = reader.Float("Pass Volley Speed Min", 5.5f);
}

// Turn speeds and most top speeds are read per character, while accelerations, decelerations and
// falloffs are copied from the shared table. Two field players with different files therefore
// differ in how fast they go, not in how quickly they get there.
void FielderTweaks::ReadKeys(TweakReader& reader) {
  PlayerTweaks::ReadKeys(reader);

  fRunningAccel = g_pTweaks->fRunningAccel;
  fRunningDecel = g_pTweaks->fRunningDecel;
  fRunningStopDecel = g_pTweaks->fRunningStopDecel;
  fRunningStrafeDirectionSeekSpeed = reader.Float("Strafe Turn Speed", 140000.0f);
  fRunningStrafeDirectionSeekFalloff = g_pTweaks->fRunningStrafeDirectionSeekFalloff;
  fRunningStrafeSpeed = reader.Float("Strafe Speed", 3.5f);
  fRunningBackwardsSpeed = reader.Float("Run Backwards Speed", 4.0f);
  fRunningStrafeAccel = g_pTweaks->fRunningStrafeAccel;
  fRunningStrafeDecel = g_pTweaks->fRunningStrafeDecel;
  fRunningTurboDirectionSeekSpeed = reader.Float("Turbo Turn Speed", 65000.0f);
  fRunningTurboDirectionSeekFalloff = g_pTweaks->fRunningTurboDirectionSeekFalloff;
  fRunningTurboSpeed = reader.Float("Turbo Speed", 7.5f);
  fRunningTurboAccel = g_pTweaks->fRunningTurboAccel;
  fRunningTurboDecel = g_pTweaks->fRunningTurboDecel;
  fRunningWBDirectionSeekSpeed = reader.Float("WB Run Turn Speed", 90000.0f);
  fRunningWBDirectionSeekFalloff = g_pTweaks->fRunningWBDirectionSeekFalloff;
  fRunningWBSpeed = reader.Float("WB Run Speed", 6.0f);
  fRunningWBAccel = g_pTweaks->fRunningWBAccel;
  fRunningWBDecel = g_pTweaks->fRunningWBDecel;
  fRunningWBStopDecel = g_pTweaks->fRunningWBStopDecel;
  fRunningWBTurboDirectionSeekSpeed = reader.Float("WB Run Turbo Turn Speed", 70000.0f);
  fRunningWBTurboDirectionSeekFalloff = g_pTweaks->fRunningWBTurboDirectionSeekFalloff;
  // The three levels are read separately and nothing here makes them rise; the fallbacks do, 6.5,
  // 7.0, 7.5, the last equal to the fallback of "Turbo Speed".
  fRunningWBTurboSpeedLevel1 = reader.Float("WB Run Turbo Level 1 Speed", 6.5f);
  fRunningWBTurboSpeedLevel2 = reader.Float("WB Run Turbo Level 2 Speed", 7.0f);
  fRunningWBTurboSpeedLevel3 = reader.Float("WB Run Turbo Level 3 Speed", 7.5f);
  fRunningWBTurboAccel = g_pTweaks->fRunningWBTurboAccel;
  fRunningWBTurboDecel = g_pTweaks->fRunningWBTurboDecel;
  fRunningWBTurboTurnSpeed = g_pTweaks->fRunningWBTurboTurnSpeed;
  fRunningWBTurboTurnAccel = g_pTweaks->fRunningWBTurboTurnAccel;
  fRunningWBTurboTurnDecel = g_pTweaks->fRunningWBTurboTurnDecel;

  // Frame numbers are kept as floats. With neither key in the file, begin and end both fall on
  // frame 9, a span of no length.
  fCaptainS2SNisBeginFrame = reader.Float("S2S Nis Begin Frame", 9.0f);
  fCaptainS2SNisEndFrame = reader.Float("S2S Nis End Frame", 9.0f);
  fS2SKickFrame = reader.Float("S2S Kick Frame", 9.0f);
  fS2S1stJumpFrame = reader.Float("S2S 1st Jump Frame", 9.0f);

  // The chances are stored as read, with no scaling to a common total: the seven integer fallbacks
  // of 23 add up to 161, so they are not shares of 100.
  nChanceForRedShell = reader.Int("Red Shell Chance", 23);
  nChanceForGreenShell = reader.Int("Green Shell Chance", 23);
  nChanceForQuilloShell = reader.Int("Quillo Shell Chance", 23);
  nChanceForFreezeShell = reader.Int("Freeze Shell Chance", 23);
  nChanceForMushroom = reader.Int("Mushroom Chance", 23);
  nChanceForBanana = reader.Int("Banana Chance", 23);
  nChanceForBlastik = reader.Int("Blastik Chance", 23);
  fChanceForBig = reader.Float("Big Chance", 23.0f);
  fChanceForMultiples = reader.Float("Multiples Chance", 23.0f);

  fAggression = reader.Float("Aggression", 0.5f);
  fShooting = reader.Float("Shooting", 0.5f);
  fPassing = reader.Float("Passing", 0.5f);
  fDekeing = reader.Float("Dekeing", 0.5f);

  fShotWindupDirectionSeekSpeed = g_pTweaks->fShotWindupDirectionSeekSpeed;
  fShotWindupDirectionSeekFalloff = g_pTweaks->fShotWindupDirectionSeekFalloff;
  fShotWindupDecel = g_pTweaks->fShotWindupDecel;
  // The fallback 0 of the four shot speeds lies outside the accepted range on purpose of the check
  // below: a file that lacks one of these keys is reported just like one that gives 0.
  fShotMinSpeed = reader.Float("Shot Min Speed", 0.0f);
  fShotMaxSpeed = reader.Float("Shot Max Speed", 0.0f);
  fShotChipMinSpeed = reader.Float("Chip Shot Min Speed", 0.0f);
  fShotChipMaxSpeed = reader.Float("Chip Shot Max Speed", 0.0f);
  // A shot speed of 0 or less gives a shot no flight time (the shot then
  // takes a single step): the file is told of.
  const struct {
    // Must be spelled as in the read above, since the report quotes it to show which entry of the
    // file to correct.
    const char* key;
    f32 value;
  } speeds[] = {{"Shot Min Speed", fShotMinSpeed},
                {"Shot Max Speed", fShotMaxSpeed},
                {"Chip Shot Min Speed", fShotChipMinSpeed},
                {"Chip Shot Max Speed", fShotChipMaxSpeed}};
  for (const auto& speed : speeds) {
    // Written as a negation so that a NaN, which fails every comparison, is reported too; "value
    // <= 0" would let it through. The value is only reported and stays in the field as read. A
    // minimum above its maximum is not noticed here.
    if (!(speed.value > 0.0f))
      OSReport("FielderTweaks: \"%s\" gives \"%s\" = %g; a shot speed must be above 0\n", mszFileName, speed.key,
               static_cast<double>(speed.value));
  }
}

// The cost maximum at the end is derived from fields read earlier in this method, so it must stay
// after them.
void GoalieTweaks::ReadKeys(TweakReader& reader) {
  PlayerTweaks::ReadKeys(reader);

  fThrowingDirectionSeekSpeed = reader.Float("Throwing Turn Speed", 50000.0f);
  // Unlike the running falloffs, this one and the save falloff below come from the goalkeeper's
  // file, with the table's usual 4000 as fallback.
  fThrowingDirectionSeekFalloff = reader.Float("Throwing Turn falloff", 4000.0f);
  fKickDistanceMin = reader.Float("Minimum Kick Distance", 13.0f);
  fOverhandThrowDistanceMin = reader.Float("Minimum Overhand Throw Distance", 7.0f);
  fKickVelocityMin = reader.Float("Minimum Kick Velocity", 12.0f);
  fKickVelocityMax = reader.Float("Maximum Kick Velocity", 16.0f);
  fKickAngleMin = reader.Float("Minimum Kick Angle", 50.0f);
  fKickAngleMax = reader.Float("Maximum Kick Angle", 60.0f);
  fFatigueRecoverRate = reader.Float("Fatigue Recover Rate", kFatigueRecoverRateDefault);
  fFatigueCatchThreshold = reader.Float("Fatigue Catch Threshold", 60.0f);
  fCatchSaveMaxSpeed = reader.Float("Catch Save Max Speed", 0.5f);
#if TZ_RELEASE
  // These four keys are read in TZ_RELEASE builds only; in other builds, having them in the file
  // changes nothing.
  fGetupEnergyHigh = reader.Float("High Getup Energy", 80.0f);
  fGetupEnergyLow = reader.Float("Low Getup Energy", 20.0f);
  fGetupSpeedLow = reader.Float("Low Getup Speed", 0.5f);
  fStrafeSpeedLow = reader.Float("Low Strafe Speed", 0.8f);
#endif
  fGoalieBallTime = reader.Float("Goalie Ball Time", 5.0f);
  // Minimum and maximum are read independently and are not put in order, so the file has to keep
  // the first at or below the second.
  fGoalieStunTimeMin = reader.Float("Min STS Stun Time", 1.5f);
  fGoalieStunTimeMax = reader.Float("Max STS Stun Time", 3.0f);
  fLooseBallShotDistance = reader.Float("Loose Ball Shot Distance", 10.0f);
#if !TZ_RELEASE
  // The reverse of the getup keys: read only when TZ_RELEASE is off.
  fLooseBallChaseDistance = reader.Float("Loose Ball Chase Distance", 4.0f);
#endif
  fSaveDirectionSeekSpeed = reader.Float("Save Turn Speed", 100000.0f);
  fSaveDirectionSeekFalloff = reader.Float("Save Turn Falloff", 4000.0f);
  fSaveBackRunTimeScale = reader.Float("Save Back Run Scale", 1.5f);
  fSaveIgnoreMargin = reader.Float("Save Ignore Margin", 1.0f);
  fSaveMissDelay = reader.Float("Miss Save Delay", 0.1f);
  fLobShotStumbleChance = reader.Float("Lob Shot Stumble Chance", 0.3f);
  fInterceptSaveTolerance = reader.Float("Intercept Save Tolerance", 0.5f);
  fSaveCatchTolerance = reader.Float("Catch Save Tolerance", 0.7f);
  fShotFatigueDefault = reader.Float("Shot Fatigue Default", 10.0f);
  fShotFatigueStandCatch = reader.Float("Shot Fatigue Stand Catch", 5.0f);
  fShotFatigueDiveCatch = reader.Float("Shot Fatigue Dive Catch", 10.0f);
  fShotFatigueStandDeflect = reader.Float("Shot Fatigue Stand Deflection", 5.0f);
  fShotFatigueDiveDeflect = reader.Float("Shot Fatigue Dive Deflection", 10.0f);
  fShotFatigueStandPunch = reader.Float("Shot Fatigue Stand Punch", 7.0f);
  fShotFatigueLegSave = reader.Float("Shot Fatigue Leg Save", 6.0f);
  fShotFatigueSTSSave = reader.Float("Shot Fatigue STS Save", 15.0f);
  fShotFatigueSTSStun = reader.Float("Shot Fatigue STS Stun", 20.0f);
  fSTSAttackCloseDistance = reader.Float("STS Attack Close Distance", 1.0f);
  fSTSAttackMaxDistance = reader.Float("STS Attack Max Distance", 7.0f);
  fSTSAttackChancePerFrame = reader.Float("STS Attack Chance Per Frame", 0.01f);
  fSTSAttackBallVelMult = reader.Float("STS Attack Ball Speed Multiplier", 0.3f);
  fPounceRange = reader.Float("Pounce Range", 1.0f);
  fPounceDekeChance = reader.Float("Pounce Deke Chance", 0.5f);

  // The goalkeeper's wow factor of a save is its cost over the dearest save.
  const f32 costs[] = {fShotFatigueStandCatch,  fShotFatigueDiveCatch, fShotFatigueStandDeflect,
                       fShotFatigueDiveDeflect, fShotFatigueStandPunch, fShotFatigueLegSave,
                       fShotFatigueSTSSave,     fShotFatigueSTSStun};
  // Starting from the default cost lets it take part without being in the list. With the fallbacks
  // the maximum goes 10, then 15 at the STS save, then 20 at the STS stun, so a standing catch of
  // 5 rates 5 / 20 = 0.25. A new cost field must join the list, or its share could exceed 1.
  fShotFatigueMax = fShotFatigueDefault;
  for (f32 cost : costs) {
    if (cost > fShotFatigueMax) fShotFatigueMax = cost;
  }
}
