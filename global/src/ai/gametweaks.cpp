// The match's game tuning table.
#include "global/src/ai/gametweaks.h"

#include "global/src/db/gameinfo.h"

#if !TZ_RELEASE
// Fills the match's tuning table from its tuning file, the global settings and the user's options.
// The constructor runs Init, which loads the file into a temporary store, settles the match
// length, passes one reader through the topic readers and lets the power-up options act last. That
// order matters, because the options overwrite award chances the reader has just stored. Init can
// run again on a live table and then assigns the same fields anew. The number beside each key is
// the fallback for a file that lacks it.
bool g_bNoEndGame = false;
#endif

// The base class receives the file name before the body runs, so Init can already load from
// mszFileName and a new table is filled as soon as it exists.
GameTweaks::GameTweaks(const char* fileName) : TweaksBase(fileName) { Init(); }

// Each call loads the file afresh, so an edited file takes effect at the next call without a new
// table. Chances that the options had zeroed come back from the file first and are then tested
// against the options as they stand now.
void GameTweaks::Init() {
  // The store lives only until Init returns; what outlasts it are the numbers copied into the
  // fields.
  Config store(ALLOCATE_HIGH);
  store.LoadFromFile(mszFileName);

  // The match length is a global setting, so that a test profile or the
  // command line can shorten every match without touching the tuning file.
  Config& global = Config::Global();
  // Exists is asked first because the 0.0f fallback would otherwise turn a missing setting into a
  // match of no length. With "Game Duration" at 60 the table holds 60; without the setting it
  // holds the options' time. In the training skill level CreateGame afterwards replaces the
  // match's own copy, not this field.
  fGameDuration = global.Exists("Game Duration") ? global.Get<float>("Game Duration", 0.0f) : OptionsGameTime();

  TweakReader reader(store);
  ReadKeys(reader);
#if !TZ_RELEASE
  // The switch comes from the global settings, not from the tuning file, and is a global variable
  // rather than a field: each Init sets it again for the whole program.
  g_bNoEndGame = global.Get<bool>("No_Clock", false);
#endif
  // This has to follow ReadKeys. Run earlier, its zeros would be overwritten by the file's chances
  // and a kind the user switched off would come back.
  ApplyPowerupOptions();
}

// The topics are read in file order, so that a listener hears the keys, and
// the store records the missing ones, as the file lists them.
void GameTweaks::ReadKeys(TweakReader& reader) {
  ReadMovementKeys(reader);
  ReadItemFlightKeys(reader);
  ReadAwardKeys(reader);
  ReadItemShapeKeys(reader);
  ReadMeterAndBoxKeys(reader);
  ReadTargetChoiceKeys(reader);
  ReadMushroomAndStarKeys(reader);
  ReadSlowMotionKeys(reader);
  ReadSuperShotKeys(reader);
  ReadWaveSlideAndIndicatorKeys(reader);
  ReadClearanceAndShotKeys(reader);
  ReadBossKeys(reader);
#if TZ_RELEASE
  ReadReleaseAdditionKeys(reader);
#endif
}

// Ranges held in a vector keep the minimum in x and the maximum in y, so a new reader of these
// fields must not take them for a position.
void GameTweaks::ReadMovementKeys(TweakReader& reader) {
  fBlockPassLightAttackSpeed = reader.Float("Block Ball with LAttack under this Speed", 5.0f);
  fFielderAttributeWeight = reader.Float("Fielder Attributes Weight", 0.2f);
  vGetInPositionKeyFielderDist.x = reader.Float("GetInPosition KeyFielder Min Distance", 2.0f);
  vGetInPositionKeyFielderDist.y = reader.Float("GetInPosition KeyFielder Max Distance", 12.0f);
  vGetInPositionInRadius.x = reader.Float("At Target Position Min Radius", 0.3f);
  vGetInPositionInRadius.y = reader.Float("At Target Position Max Radius", 0.6f);
  vGetInPositionOutRadius.x = reader.Float("At Target Remain At Position Min Radius", 1.0f);
  vGetInPositionOutRadius.y = reader.Float("At Target Remain At Position Max Radius", 4.5f);
  // The file must spell the key, not the field, and the two differ here: "Run To Strafe Angle"
  // fills the "In" delta and "Strafe To Run Angle" the "Out" one. Mixing them up would exchange
  // the fallbacks 11500 and 9000.
  nStrafeToRunInDirectionDelta = reader.Int("Run To Strafe Angle", 11500);
  nBackwardsToStrafeRunInDirectionDelta = reader.Int("Backwards To Strafe Angle", 23000);
  nStrafeToRunOutDirectionDelta = reader.Int("Strafe To Run Angle", 9000);
  nBackwardsToStrafeRunOutDirectionDelta = reader.Int("Strafe To Backwards Angle", 25000);
  fSlideAttackRadius = reader.Float("Do Slide Attack Radius", 2.15f);
  // The fallbacks keep each "In" radius below its "Out" radius, 0.45 under 0.85 here and 1.55
  // under 2.0 for the near pair. Tune both ends of a pair together, or the band between them
  // vanishes.
  fArrivalInRadius = reader.Float("Arrived In Radius", 0.45f);
  fArrivalOutRadius = reader.Float("Arrived Out Radius", 0.85f);
  fNearSeekInRadius = reader.Float("Near In Radius", 1.55f);
  fNearSeekOutRadius = reader.Float("Near Out Radius", 2.0f);
  fPassSpeedMaxDist = reader.Float("Pass Speed Max Dist", 7.5f);
  fPassSpeedMinDist = reader.Float("Pass Speed Min Dist", 1.0f);
  fSwapControllerTime = reader.Float("Swap Controller No Swap Back Time", 0.3f);
  fSwapFacingTime = reader.Float("Swap Controller Dampen Facing Time", 0.5f);
}

// The red, quillo and freeze shells share the same fallbacks, 1.5 for the time and 12.5 for the
// speed, so with their keys missing these numbers no longer tell the three apart.
void GameTweaks::ReadItemFlightKeys(TweakReader& reader) {
  fGreenShellActiveTime = reader.Float("Green Shell Time", 2.0f);
  fGreenShellSpeed = reader.Float("Green Shell Speed", 18.0f);
  fRedShellActiveTime = reader.Float("Red Shell Time", 1.5f);
  fRedShellSpeed = reader.Float("Red Shell Speed", 12.5f);
  fQuilloShellActiveTime = reader.Float("Quillo Shell Time", 1.5f);
  fQuilloShellSpeed = reader.Float("Quillo Shell Speed", 12.5f);
  fFreezeShellActiveTime = reader.Float("Freeze Shell Time", 1.5f);
  fFreezeShellSpeed = reader.Float("Freeze Shell Speed", 12.5f);
  fFreezeShellFrozenTime = reader.Float("Freeze Shell Frozen Time", 1.5f);
  fBananaActiveTime = reader.Float("Banana Time", 5.0f);
  fBananaSpeed = reader.Float("Banana Speed", 8.5f);
  // From here on every fallback is 8.5, for times and speeds alike. A Blastik or Grindel value
  // that stays at 8.5 after an edit may therefore point to a misspelled key.
  fBlastikActiveTime = reader.Float("Blastik Time", 8.5f);
  fBlastikSpeed = reader.Float("Blastik Speed", 8.5f);
  fBlastikMaxZSpeed = reader.Float("Blastik Max Z Speed", 8.5f);
  fGrindelActiveTime = reader.Float("Grindel Time", 8.5f);
  fGrindelFallTime = reader.Float("Grindel Fall Time", 8.5f);
  fGrindelSpeed = reader.Float("Grindel Speed", 8.5f);
}

// Each chance falls back to 0, the same value ApplyPowerupOptions writes for a kind that is
// switched off. A kind whose key is missing from the file thus ends up like one the user turned
// off.
void GameTweaks::ReadAwardKeys(TweakReader& reader) {
  nChanceForRedShell = reader.Int("Red Shell Chance", 0);
  nChanceForGreenShell = reader.Int("Green Shell Chance", 0);
  nChanceForQuilloShell = reader.Int("Quillo Shell Chance", 0);
  nChanceForFreezeShell = reader.Int("Freeze Shell Chance", 0);
  nChanceForMushroom = reader.Int("Mushroom Chance", 0);
  nChanceForBanana = reader.Int("Banana Chance", 0);
  nChanceForStar = reader.Int("Star Chance", 0);
  nChanceForBlastik = reader.Int("Blastik Chance", 0);
  nChanceForGrindel = reader.Int("Grindel Chance", 0);
  nScoreDifferenceMaximum = reader.Int("Score Difference Maximum", 1);
  nScoreDifferenceMinimum = reader.Int("Score Difference Minimum", 5);
  nPowerupsNumForPenalty = reader.Int("Powerups Awarded Penalty", 2);
}

void GameTweaks::ReadItemShapeKeys(TweakReader& reader) {
  fBananaResistance = reader.Float("Banana Resistance", 5.0f);
  fShellBounceGround = reader.Float("Shell Bounce Ground", 0.0f);
  fShellBounce = reader.Float("Shell Bounce Other", 1.0f);
  fShellSmallRadius = reader.Float("Shell Small Radius", 0.3f);
  fShellMediumRadius = reader.Float("Shell Medium Radius", 0.6f);
  fShellBigRadius = reader.Float("Shell Big Radius", 1.0f);
  // Small shells have a radius key but no chance key. When changing the other two, mind their sum:
  // 0.33 and 0.33 make 0.66, which stays 0.34 below 1. Bananas and Blastiks follow the same
  // pattern.
  fShellMediumChance = reader.Float("Shell Medium Chance", 0.33f);
  fShellBigChance = reader.Float("Shell Big Chance", 0.33f);
  fShellFiveChance = reader.Float("Shell Five Chance", 0.33f);
  fShellThreeChance = reader.Float("Shell Three Chance", 0.33f);
  fShellExplodeChance = reader.Float("Shell Explode Chance", 0.33f);
  fBananaSmallRadius = reader.Float("Banana Small Radius", 0.3f);
  fBananaMediumRadius = reader.Float("Banana Medium Radius", 0.6f);
  fBananaBigRadius = reader.Float("Banana Big Radius", 1.0f);
  fBananaMediumChance = reader.Float("Banana Medium Chance", 0.33f);
  fBananaBigChance = reader.Float("Banana Big Chance", 0.33f);
  fBananaFiveChance = reader.Float("Banana Five Chance", 0.33f);
  fBananaThreeChance = reader.Float("Banana Three Chance", 0.33f);
  fBananaExplodeChance = reader.Float("Banana Explode Chance", 0.33f);
  fBlastikSmallRadius = reader.Float("Blastik Small Radius", 0.3f);
  fBlastikMediumRadius = reader.Float("Blastik Medium Radius", 0.6f);
  fBlastikBigRadius = reader.Float("Blastik Big Radius", 1.0f);
  fBlastikMediumChance = reader.Float("Blastik Medium Chance", 0.33f);
  fBlastikBigChance = reader.Float("Blastik Big Chance", 0.33f);
  fBlastikFiveChance = reader.Float("Blastik Five Chance", 0.33f);
  fBlastikThreeChance = reader.Float("Blastik Three Chance", 0.33f);
  // Blastiks have a mine chance in the place where shells and bananas have an explode chance.
  fBlastikMineChance = reader.Float("Blastik Mine Chance", 0.33f);
  fPowerupExplosionRadius = reader.Float("Powerup Explosion Radius", 2.0f);
  // The throw chances are stored as given and not scaled to a common total: the four fallbacks of
  // 0.3 add up to 1.2.
  fPowerupArrowThrowChance = reader.Float("Powerup Arrow Throw Chance", 0.3f);
  fPowerupSpreadThrowChance = reader.Float("Powerup Spread Throw Chance", 0.3f);
  fPowerupSurroundThrowChance = reader.Float("Powerup Surround Throw Chance", 0.3f);
  fPowerupHorizontalLineThrowChance = reader.Float("Powerup H Line Throw Chance", 0.3f);
}

// Each action has a minimum and a maximum amount. Equal ends leave no spread, as with the slide
// fallbacks of 0.3 and 0.3, while a hit with the ball spans 0.1 to 0.15.
void GameTweaks::ReadMeterAndBoxKeys(TweakReader& reader) {
  fPowerupHitWithBallMinAmount = reader.Float("Powerup Hit With Ball Min", 0.1f);
  fPowerupHitWithBallMaxAmount = reader.Float("Powerup Hit With Ball Max", 0.15f);
  fPowerupHitNoBallMinAmount = reader.Float("Powerup Hit No Ball Min", 0.25f);
  fPowerupHitNoBallMaxAmount = reader.Float("Powerup Hit No Ball Max", 0.35f);
  fPowerupSlideWithBallMinAmount = reader.Float("Powerup Slide With Ball Min", 0.3f);
  fPowerupSlideWithBallMaxAmount = reader.Float("Powerup Slide With Ball Max", 0.3f);
  fPowerupSlideNoBallMinAmount = reader.Float("Powerup Slide No Ball Min", 0.3f);
  fPowerupSlideNoBallMaxAmount = reader.Float("Powerup Slide No Ball Max", 0.3f);
  fPowerupPowerShotMinAmount = reader.Float("Powerup Power Shot Min", 0.3f);
  fPowerupPowerShotMaxAmount = reader.Float("Powerup Power Shot Max", 0.3f);
  fPowerupInterceptPassMinAmount = reader.Float("Powerup Intercept Pass Min", 0.3f);
  fPowerupInterceptPassMaxAmount = reader.Float("Powerup Intercept Pass Max", 0.3f);
  fPowerupPerfectPassMinAmount = reader.Float("Powerup Perfect Pass Min", 0.3f);
  fPowerupPerfectPassMaxAmount = reader.Float("Powerup Perfect Pass Max", 0.3f);
  fPowerupContextDekeMinAmount = reader.Float("Powerup Context Deke Min", 0.3f);
  fPowerupContextDekeMaxAmount = reader.Float("Powerup Context Deke Max", 0.3f);
  fPowerupIconSpeed = reader.Float("Powerup Icon Speed", 0.2f);
  nPowerupBoxMaxActiveOnField = reader.Int("Powerup Box Max Amount", 2);
  fPowerupBoxDelayDropTime = reader.Float("Powerup Box Delay Drop Time", 10.0f);
  // This radius stands apart from the other item radii because the reading follows the file's
  // order; moving it to the item shapes would change the order in which a listener hears the keys.
  fGrindelRadius = reader.Float("Grindel Radius", 0.3f);
  fDrawPowerupIconTime = reader.Float("Draw Powerup Icon Time", 1.5f);
}

// Each choice has its own weight, and none falls back to another's. A file that sets only "Pass
// Angle Weighting" to 0.005 leaves the volley pass at 0.0025.
void GameTweaks::ReadTargetChoiceKeys(TweakReader& reader) {
  fAngleWeighting = reader.Float("Powerup Angle Weighting", 0.0025f);
  fDekeAngleWeighting = reader.Float("Deke Angle Weighting", 0.001f);
  fPassAngleWeighting = reader.Float("Pass Angle Weighting", 0.0025f);
  fVolleyPassAngleWeighting = reader.Float("Volley Pass Angle Weighting", 0.0025f);
  fVolleyPassMinDistance = reader.Float("Volley Pass Min Distance", 3.0f);
}

void GameTweaks::ReadMushroomAndStarKeys(TweakReader& reader) {
  fMushroomEffectTime = reader.Float("On Mushrooms Time", 1.0f);
  fMushroomSpeed = reader.Float("On Mushrooms Speed", 1.25f);
  fStarEffectTime = reader.Float("On Star Time", 1.25f);
  fStarSpeed = reader.Float("On Star Speed", 1.5f);
}

void GameTweaks::ReadSlowMotionKeys(TweakReader& reader) {
  fFadeFilterSlowMoInTime = reader.Float("Slow Mo Filter Fade In Time", 0.3f);
  fFadeFilterSlowMoOutTime = reader.Float("Slow Mo Filter Fade Out Time", 0.2f);
  // Despite "Pct" in the key, the fallbacks run from 0.0 to 1.0, so the value is a fraction and
  // not a number out of 100.
  fFadeFilterFreqMin = reader.Float("Filter Min Freq Pct", 0.0f);
  fFadeFilterFreqMax = reader.Float("Filter Max Freq Pct", 1.0f);
  fFadeFilterDropoffDelayTime = reader.Float("Filter Dropoff Delay Time", 0.5f);
  fFadeFilterDropoffTime = reader.Float("Filter Dropoff Time", 6.0f);
  // DoPerfectPassSlowDown writes this straight into the fixed-update clock's time scale: 0.5 runs
  // the match at half speed and 1.0 would not slow it at all. It is read at each perfect pass, so
  // a changed value counts from the next one.
  fPerfectPassSlowMo = reader.Float("Perfect Pass Slow Mo", 0.5f);
}

void GameTweaks::ReadSuperShotKeys(TweakReader& reader) {
  fShootToScoreSlowMoMin = reader.Float("S2S Slow Mo Min", 0.4f);
  fShootToScoreSlowMoMax = reader.Float("S2S Slow Mo Max", 0.6f);
  fShootToScoreBallBlurWidth = reader.Float("S2S Ball Blur Width", 0.3f);
#if TZ_RELEASE
  // Both programs read the same key, but this one as a whole number with 30 as its fallback and
  // the other as a float with 2.0. A length tuned for one does not carry over to the other.
  fShootToScoreBallBlurLength = reader.Int("S2S Ball Blur Length", 30);
#else
  fShootToScoreBallBlurLength = reader.Float("S2S Ball Blur Length", 2.0f);
#endif
  fShootToScoreYellowDistance = reader.Float("S2S 2 Button Press Yellow Dist", 0.05f);
#if !TZ_RELEASE
  fShootToScoreYellowChanceToScore = reader.Float("S2S Yellow Max Chance To Score", 0.05f);
#endif
  fShootToScorePerfectFirstButtonTime = reader.Float("S2S Perfect First Button Time", 0.1f);
  fShootToScorePerfectSecondButtonTime = reader.Float("S2S Perfect Second Button Time", 0.12f);
  fShootToScorePerfectDistanceTimeMin = reader.Float("S2S Perfect Distance Min", 0.02f);
  fShootToScorePerfectDistanceTimeMax = reader.Float("S2S Perfect Distance Max", 0.02f);
}

void GameTweaks::ReadWaveSlideAndIndicatorKeys(TweakReader& reader) {
#if !TZ_RELEASE
  // Only the development program asks for these two keys, so in the release program a listener
  // does not hear them and the store has no cause to record them as missing.
  fOpenToWaveDistance = reader.Float("Get Open Wave Distance", 0.4f);
  fOpponentsWaveDistance = reader.Float("Wave Opponents Distance", 1.5f);
#endif
  fSlideAttackTimeToSlide = reader.Float("Slide Attack Maximum Time", 0.35f);
  fSlideAttackTimeToDecelrate = reader.Float("Slide Attack Fail Up Time", 0.35f);
  fSlideAttackDeceleration = reader.Float("Slide Attack Deceleration", 0.5f);
  fLeftTriggerDownPressure = reader.Float("Left Trigger Pressure", 0.7f);
  fIndicatorDistAboveHead = reader.Float("Indicator Distance Above Head", 0.4525f);
  // The key gives this clearance in pixels, unlike the distance above the head, so the two cannot
  // be tuned by the same factor.
  fIndicatorDistInPixels = reader.Float("Indicator Pixel Clearance", 6.0f);
}

void GameTweaks::ReadClearanceAndShotKeys(TweakReader& reader) {
  // All four clearance speeds fall back to 0, so the file has to supply them for the table to hold
  // any speed at all.
  fClearBallGroundMinSpeed = reader.Float("Clear Ball Min Ground Speed", 0.0f);
  fClearBallGroundMaxSpeed = reader.Float("Clear Ball Max Ground Speed", 0.0f);
  fClearBallMinZSpeed = reader.Float("Clear Ball Min Z Speed", 0.0f);
  fClearBallMaxZSpeed = reader.Float("Clear Ball Max Z Speed", 0.0f);
  fShotWindupTime = reader.Float("Shot Windup Seconds", 0.75f);
  fShotMeterNetOpenAngle = reader.Float("Shot Net Open Angle", 45.0f);
  fShotMeterRatingsWeight = reader.Float("Shot Ratings Weight", 0.5f);
  // A weight of 0 gives its factor no say, so the open net counts only once the file sets this
  // key; the ratings weight above starts at 0.5.
  fShotMeterNetOpenWeight = reader.Float("Shot Net Open Weight", 0.0f);
#if !TZ_RELEASE
  // This weight belongs to the development program. The release program reads "Shot Player
  // Distance Weight" among its own keys at the end.
  fShotMeterPlayerOpenWeight = reader.Float("Shot Player Open Weight", 0.0f);
#endif
  fShotChipMeterNetOpenWeight = reader.Float("Chip Shot Net Open Weight", 0.0f);
#if !TZ_RELEASE
  fShotChipMeterPlayerOpenWeight = reader.Float("Chip Shot Player Open Weight", 0.0f);
#endif
  fShotMeterOneTimerMaxSpeed = reader.Float("Shot Meter Max Onetimer Speed", 0.0f);
  fShotPostOffset = reader.Float("Shot Offset From Post", 0.3f);
  fShotHighDistance = reader.Float("High Shot Distance", 18.0f);
  fShotWidthVariance = reader.Float("Shot Width Variance", 0.12f);
  fShotHeightVariance = reader.Float("Shot Height Variance", 0.06f);
}

void GameTweaks::ReadBossKeys(TweakReader& reader) {
  fGorathRadius = reader.Float("Gorath Radius", 1.0f);
  fGorathChance = reader.Float("Gorath Chance", 0.5f);
  fGorathStartTime = reader.Float("Gorath Start Time", 30.0f);
  fGorathEndTime = reader.Float("Gorath End Time", 60.0f);
  // Both ends fall back to 30, which leaves no spread until the file moves them apart.
  fGorathMinAttackTime = reader.Float("Gorath Min Attack Time", 30.0f);
  fGorathMaxAttackTime = reader.Float("Gorath Max Attack Time", 30.0f);
  // The value is read as a whole number and then widened, so the float field holds no fraction: 15
  // becomes 15.0.
  fGorathTiltTime = static_cast<f32>(reader.Int("Gorath Tilt Time", 15));
  fGorathIntervalDelay = reader.Float("Gorath Interval Delay", 2.0f);
  fGorathMinTiltForce = reader.Float("Gorath Min Tilt Force", 0.1f);
  fGorathMaxTiltForce = reader.Float("Gorath Max Tilt Force", 0.2f);
  fGorathMaxTilt = reader.Float("Gorath Max Tilt", 4.0f);
  // The sign is part of the value. Gravity and rebound both fall back to negative numbers, -20 and
  // -0.4, and a positive entry in the file would turn their direction round.
  fGorathGravity = reader.Float("Gorath Gravity", -20.0f);
  fGorathRebound = reader.Float("Gorath Rebound", -0.4f);
  fGorathBallForceMult = reader.Float("Gorath Force Multiplier", 1.0f);
  fGorathBigPowerupBoost = reader.Float("Gorath Big Powerup Boost", 0.4f);
}

#if TZ_RELEASE
// These keys come after the shared topics even where they belong with an earlier one: the chip
// shot's post offset has its counterpart in "Shot Offset From Post", and both fall back to 0.3.
// Setting one does not change the other.
void GameTweaks::ReadReleaseAdditionKeys(TweakReader& reader) {
  fHitCarrierWeighting = reader.Float("Hit Carrier Bonus", 1.0f);
  fDialoguePitchMinPct = reader.Float("Dialogue Pitch Min Pct", 0.0f);
  fDialoguePitchMaxPct = reader.Float("Dialogue Pitch Max Pct", 1.0f);
  fMinBlastikMoveSFXActivationTime = reader.Float("Min Blastik Move SFX Activation Time", 2.5f);
  // The distance is given squared: 16 stands for a distance of 4, and a reach of 5 has to be
  // entered as 25.
  fPerfectPassSFXProximityFilterDistSq = reader.Float("Perfect Pass SFX Proximity Filter Dist Sq", 16.0f);
  fSmallPowerupVolumeCoefficient = reader.Float("Small Powerup Volume Coefficient", 0.5f);
  fMediumPowerupVolumeCoefficient = reader.Float("Medium Powerup Volume Coefficient", 0.75f);
  fLargePowerupVolumeCoefficient = reader.Float("Large Powerup Volume Coefficient", 1.0f);
  fFadePerfectPassTrailSFXStartTime = reader.Float("Perfect Pass Trail SFX Fade Start Time", 0.5f);
  fShotMeterPlayerDistanceWeight = reader.Float("Shot Player Distance Weight", 0.0f);
  fShotChipMeterGPositionWeight = reader.Float("Chip Shot Goalie Out Weight", 0.0f);
  fShotChipPostOffset = reader.Float("Chip Shot Offset From Post", 0.3f);
}
#endif

// Init turns to this only when the global settings hold no "Game Duration". Without a game info
// manager, default-made settings supply the time, so a table can be filled before the manager
// exists.
f32 GameTweaks::OptionsGameTime() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  const GameplaySettings options = info != nullptr ? info->GetGameplayOptions() : GameplaySettings();
  return static_cast<f32>(options.GameTime);
}

// An option can only take a chance away. One that is on leaves the file's number alone, so it
// cannot bring in a kind the file holds at 0. With a red shell chance of 20, switching RedShells
// off gives 0; switching it on again shows only after another Init, since the 20 is gone from the
// table. Mushrooms and Grindels have no test here and keep the file's chances.
void GameTweaks::ApplyPowerupOptions() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  // Without the manager there are no choices to apply, and the file's chances stand.
  if (info == nullptr) return;
  const PowerupSettings& options = info->GetPowerupOptions();
  if (!options.RedShells) nChanceForRedShell = 0;
  if (!options.GreenShells) nChanceForGreenShell = 0;
  // The option and the field carry different names: BlueShells governs the freeze shell's chance,
  // as Glowkin governs the star's below.
  if (!options.BlueShells) nChanceForFreezeShell = 0;
  if (!options.QuilloShells) nChanceForQuilloShell = 0;
  if (!options.Glowkin) nChanceForStar = 0;
  // "Twister" names no kind of its own: off, it takes the red shells away again.
  if (!options.Twister) nChanceForRedShell = 0;
  if (!options.Blastiks) nChanceForBlastik = 0;
  if (!options.Bananas) nChanceForBanana = 0;
}
