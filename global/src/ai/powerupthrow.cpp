// The power-up award, the throw that makes the items and their layout, and
// the choice of the throw's target.
#include <cmath>
#include <initializer_list>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/aiutil.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/game.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicsitems.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/world/stadium.h"

namespace {

// The award's kinds in band order.
enum eAwardBand : s32 {
  // The order fixes how AwardPowerup draws: it sums the weights band by band and takes the first
  // band whose end lies above the random number. The last band's end is also the total, so a new
  // band must go before BAND_FREEZE or the total must be read from another entry.
  BAND_GRINDEL = 0,
  BAND_STAR,
  BAND_QUILLO,
  BAND_RED,
  BAND_BANANA,
  BAND_BLASTIK,
  BAND_MUSHROOM,
  BAND_GREEN,
  BAND_FREEZE,
  NUM_AWARD_BANDS,
};

// Indexed by eAwardBand, so the two lists must stay in the same order. A kind moved in only one of
// them would be handed out with another kind's weight.
constexpr ePowerUpType kBandKind[NUM_AWARD_BANDS] = {
    POWER_UP_GRINDEL, POWER_UP_STAR,     POWER_UP_QUILLO_SHELL, POWER_UP_RED_SHELL,    POWER_UP_BANANA,
    POWER_UP_BLASTIK, POWER_UP_MUSHROOM, POWER_UP_GREEN_SHELL,  POWER_UP_FREEZE_SHELL,
};

// A shift of -1 or more keeps the chained biter and the star away.
constexpr s32 kTrailingShift = -1;

inline tzVector3 ThrowVec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

const GameTweaks* ThrowTweaks() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }

// The tweaks may be read as FielderTweaks only after IsFielderType has said yes. Other players and
// null give null, and callers then leave the class bonus out.
const FielderTweaks* FielderTweaksOf(const cPlayer* p) {
  return p != nullptr && p->IsFielderType() ? static_cast<const FielderTweaks*>(p->m_pTweaks) : nullptr;
}

CheatSettings::CustomPowerups CustomPowerups() {
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  return info != nullptr ? info->GetCheatOptions().mCustomPowerups : CheatSettings::CP_OFF;
}

// A null team counts as holding nothing, so AwardPowerup can ask about the other team without
// checking that there is one.
bool QueueHolds(const cTeam* team, ePowerUpType type) {
  if (team == nullptr) return false;
  for (const tPowerupSlot& slot : team->m_ePowerupList) {
    if (slot.type == type) return true;
  }
  return false;
}

// The stadium's characters, when a stadium has them.
const NPCManager* StadiumCharacters() {
  const BasicStadium* stadium = BasicStadium::GetCurrentStadium();
  return stadium != nullptr ? stadium->mpNPCManager : nullptr;
}

// The class weight of a kind: the captain's plus the first sidekick's.
s32 ClassWeight(const cTeam* team, s32 FielderTweaks::*weight) {
  s32 sum = 0;
  // Only players 0 and 1 are read. One that is no fielder adds 0. The team itself is not checked
  // here, so the caller has to rule out null first.
  for (int i = 0; i < 2; ++i) {
    const FielderTweaks* t = FielderTweaksOf(team->m_pPlayers[i]);
    if (t != nullptr) sum += t->*weight;
  }
  return sum;
}

// The radius of an item of the kind and size.
f32 ItemRadius(const GameTweaks& t, ePowerUpType type, ePowerupSize size) {
  // The three arrays are indexed by the size, so they rely on ePowerupSize counting small, medium,
  // large from 0. Kinds other than banana and blastik take a shell radius.
  const f32 shells[3] = {t.fShellSmallRadius, t.fShellMediumRadius, t.fShellBigRadius};
  const f32 bananas[3] = {t.fBananaSmallRadius, t.fBananaMediumRadius, t.fBananaBigRadius};
  const f32 blastiks[3] = {t.fBlastikSmallRadius, t.fBlastikMediumRadius, t.fBlastikBigRadius};
  if (type == POWER_UP_BANANA) return bananas[size];
  if (type == POWER_UP_BLASTIK) return blastiks[size];
  return shells[size];
}

// The caller owns the new item and must enter it in g_pPowerups under the same slot number that is
// passed here. A blastik gets true whatever the exploder argument says. Kinds without an item
// class give null, which ends the throw loop.
PowerupBase* NewItem(ePowerUpType type, cFielder* target, f32 radius, ePowerupSize size, bool exploder, int slot) {
  switch (type) {
    case POWER_UP_GREEN_SHELL: return new GreenShell(target, radius, size, exploder, slot);
    case POWER_UP_RED_SHELL: return new RedShell(target, radius, size, exploder, slot);
    case POWER_UP_QUILLO_SHELL: return new QuilloShell(target, radius, size, exploder, slot);
    case POWER_UP_FREEZE_SHELL: return new FreezeShell(target, radius, size, exploder, slot);
    case POWER_UP_BANANA: return new Banana(target, radius, size, exploder, slot);
    case POWER_UP_BLASTIK: return new Blastik(target, radius, size, true, slot);
    default: return nullptr;
  }
}

// This draws from the shared default seed, so adding, dropping or reordering calls changes the
// random numbers that come after them.
f32 Chance() { return tzRandomf(1.0f, &tzDefaultSeed); }

}  // namespace

// ---- the award --------------------------------------------------------------------------------

ePowerUpType PowerupBase::AwardPowerup(cTeam* team) {
  // All the refusals come before the first random draw and before any write, so a refused award
  // leaves the queue and the seed as they were.
  const GameTweaks* t = ThrowTweaks();
  if (team == nullptr || t == nullptr) return POWER_UP_NONE;
  if (g_pGame->mIsPure) return POWER_UP_NONE;
  const GameInfoManager* info = GameInfoManager::s_pInstance;
  if (info != nullptr && !info->GetGameplayOptions().PowerUps) return POWER_UP_NONE;
  tPowerupSlot* empty = nullptr;
  // The search stops at the first free slot. A full queue refuses the award instead of replacing
  // an item.
  for (tPowerupSlot& slot : team->m_ePowerupList) {
    if (slot.type == POWER_UP_NONE) {
      empty = &slot;
      break;
    }
  }
  if (empty == nullptr) return POWER_UP_NONE;

  // The score shift: positive while leading, growing with the square.
  const cTeam* other = team->GetOtherTeam();
  s32 d = team->m_nScore - (other != nullptr ? other->m_nScore : 0);
  s32 s = 0;
  // A difference up to and including the minimum gives no shift. Beyond it the value is clamped to
  // the maximum and squared with its sign kept. With a minimum of 1 and a maximum of 3, trailing
  // by 5 gives d = -3 and s = -9, which adds 9 to the star's weight and takes 9 from the banana's.
  if ((d < 0 ? -d : d) > t->nScoreDifferenceMinimum) {
    if (d > t->nScoreDifferenceMaximum) d = t->nScoreDifferenceMaximum;
    if (d < -t->nScoreDifferenceMaximum) d = -t->nScoreDifferenceMaximum;
    s = d * (d < 0 ? -d : d);
  }

  s32 biter = t->nChanceForGrindel - s;
  const NPCManager* npcs = StadiumCharacters();
  const bool biterOut = npcs != nullptr && npcs->mpGrindel != nullptr && !npcs->mpGrindel->IsHidden();
  const bool bossOut = npcs != nullptr && npcs->mpGorath != nullptr && npcs->mpGorath->meGorathState != GORATH_STATE_HIDDEN;
  // One biter at a time: the weight goes to 0 if either queue holds one, if one is already out in
  // the stadium, or if the boss is out.
  if (QueueHolds(team, POWER_UP_GRINDEL) || QueueHolds(other, POWER_UP_GRINDEL) || biterOut || bossOut) biter = 0;

  // Weights with minus s grow for the trailing team and those with plus s grow for the leading
  // team. The blastik ignores the score. A large shift can push a weight below 0, which the
  // running sum has to cope with.
  const s32 weights[NUM_AWARD_BANDS] = {
      biter,
      t->nChanceForStar - s,
      t->nChanceForQuilloShell + ClassWeight(team, &FielderTweaks::nChanceForQuilloShell) - s,
      t->nChanceForRedShell + ClassWeight(team, &FielderTweaks::nChanceForRedShell) - s,
      t->nChanceForBanana + ClassWeight(team, &FielderTweaks::nChanceForBanana) + s,
      t->nChanceForBlastik + ClassWeight(team, &FielderTweaks::nChanceForBlastik),
      t->nChanceForMushroom + ClassWeight(team, &FielderTweaks::nChanceForMushroom) + s,
      t->nChanceForGreenShell + ClassWeight(team, &FielderTweaks::nChanceForGreenShell) + s,
      t->nChanceForFreezeShell + ClassWeight(team, &FielderTweaks::nChanceForFreezeShell) + s,
  };
  s32 ends[NUM_AWARD_BANDS];
  s32 previous = 0;
  // Each end is the previous end plus the weight, with a negative previous end counted as 0.
  // Weights of 10, -15 and 20 give ends of 10, -5 and 20: x from 0 to 9 takes the first band, 10
  // to 19 the third, and the second cannot be hit.
  for (int i = 0; i < NUM_AWARD_BANDS; ++i) {
    ends[i] = (previous < 0 ? 0 : previous) + weights[i];
    previous = ends[i];
  }
  // The ends are cleared after summing and the later ones are not lowered, so the share of a
  // cleared band falls to the next band still in play. With ends of 5, 12 and 30, x = 3 now lands
  // on the quillo shell instead of the biter.
  if (s >= kTrailingShift) ends[BAND_GRINDEL] = ends[BAND_STAR] = 0;

  // Nothing to draw from: no draw, the default kind.
  const s32 total = ends[BAND_FREEZE];
  // The guard also keeps a negative total from turning into a huge unsigned range.
  const s32 x = total > 0 ? static_cast<s32>(tzRandom(static_cast<u32>(total), &tzDefaultSeed)) : 0;

  const CheatSettings::CustomPowerups cheat = CustomPowerups();
  // This clears the ends of the bands not listed but leaves the kept thresholds alone, so a kept
  // band also takes the numbers of the cleared bands just before it. With a red end of 25, a
  // banana end of 40 and a green end of 80, x = 30 gives a green shell once the banana is cleared.
  const auto keepOnly = [&ends](std::initializer_list<eAwardBand> kept) {
    for (int i = 0; i < NUM_AWARD_BANDS; ++i) {
      bool keep = false;
      for (eAwardBand k : kept) keep = keep || k == i;
      if (!keep) ends[i] = 0;
    }
  };
  // This kind stands when no band matches, for example when x lies above the ends that a cheat has
  // kept. That is why the cheat cases below set a fallback from their own group.
  ePowerUpType kind = POWER_UP_MUSHROOM;
  switch (cheat) {
    case CheatSettings::CP_SHELLS:
      keepOnly({BAND_QUILLO, BAND_RED, BAND_GREEN, BAND_FREEZE});
      kind = POWER_UP_GREEN_SHELL;
      break;
    case CheatSettings::CP_EXPLOSIVE:
      keepOnly({BAND_BLASTIK});
      kind = POWER_UP_BLASTIK;
      break;
    case CheatSettings::CP_FREEZING:
      keepOnly({BAND_FREEZE});
      kind = POWER_UP_FREEZE_SHELL;
      break;
    case CheatSettings::CP_ENCHANCEMENT:
      keepOnly({BAND_MUSHROOM, BAND_STAR});
      kind = POWER_UP_MUSHROOM;
      break;
#if TZ_RELEASE
    case CheatSettings::CP_GIANT:
      ends[BAND_BANANA] = ends[BAND_MUSHROOM] = ends[BAND_STAR] = 0;
      kind = POWER_UP_GREEN_SHELL;
      break;
#endif
    default: break;
  }
  if (total > 0) {
    for (int i = 0; i < NUM_AWARD_BANDS; ++i) {
      // A cleared band has to be skipped by hand because the last band is tested with >=. A
      // cleared freeze end of 0 would otherwise match x = 0.
      if (ends[i] == 0) continue;
      if (i == BAND_FREEZE ? ends[i] >= x : ends[i] > x) {
        kind = kBandKind[i];
        break;
      }
    }
  }

  // How many items the throw releases.
  const FielderTweaks* captain = FielderTweaksOf(team->m_pPlayers[0]);
  // The captain's bonus is split in half for kinds that can come in fives or threes, so both group
  // sizes gain the same amount. A captain who is no fielder adds nothing.
  const f32 multiples = captain != nullptr ? captain->fChanceForMultiples : 0.0f;
  const f32 m = multiples * 0.5f;
  const f32 r = Chance();
  s32 count = 1;
  switch (kind) {
    case POWER_UP_GREEN_SHELL:
    case POWER_UP_FREEZE_SHELL:
    case POWER_UP_BANANA:
    case POWER_UP_BLASTIK: {
      // The thresholds are cumulative. With a captain's bonus of 0.2, a five chance of 0.1 and a
      // three chance of 0.2, r below 0.2 gives five, below 0.5 gives three, and the rest one. A
      // release banana uses the 0.5 line alone: three below it, five from there on.
      f32 five = t->fShellFiveChance, three = t->fShellThreeChance;
      if (kind == POWER_UP_BANANA) five = t->fBananaFiveChance, three = t->fBananaThreeChance;
      if (kind == POWER_UP_BLASTIK) five = t->fBlastikFiveChance, three = t->fBlastikThreeChance;
      if (r < m + five)
        count = 5;
      else if (r < 2.0f * m + five + three)
        count = 3;
#if TZ_RELEASE
      // The release always throws bananas in a group.
      if (kind == POWER_UP_BANANA) count = r < 2.0f * m + five + three ? 3 : 5;
#endif
      break;
    }
    case POWER_UP_RED_SHELL:
    case POWER_UP_QUILLO_SHELL:
      // These shells come in threes at most, so the five chance, the three chance and the whole
      // captain's bonus are added up for that one result.
      if (r < t->fShellFiveChance + t->fShellThreeChance + multiples) count = 3;
      break;
    default: break;
  }
  // This runs after the roll, so it overrides any group chosen above. PowerupCreateAndThrow forces
  // the large size only for a single item, so the giant cheat depends on this count of 1.
  if (cheat == CheatSettings::CP_GIANT || cheat == CheatSettings::CP_EXPLOSIVE) count = 1;

#if TZ_RELEASE
  // The next slot that is empty; the second is flagged new for the HUD.
  team->SetCurrentPowerUp(kind, count);
#else
  empty->type = kind;
  empty->count = count;
#endif
  return kind;
}

// ---- the throw -------------------------------------------------------------------------------

bool PowerupCreateAndThrow(cFielder* thrower, ePowerUpType type, int count, Gorath* boss) {
  // Exactly one of the two must be given. The code below treats a null thrower as the boss's throw
  // and then reads the boss without another check.
  TZ_ASSERT((thrower != nullptr) != (boss != nullptr));
  const GameTweaks* t = ThrowTweaks();
  // The range test relies on the throwable kinds lying next to each other in the enum, from the
  // green shell to the blastik. Other kinds create nothing and still return true.
  if (t == nullptr || type < POWER_UP_GREEN_SHELL || type > POWER_UP_BLASTIK) return true;

  f32 medium = t->fShellMediumChance, big = t->fShellBigChance, explode = t->fShellExplodeChance;
  if (type == POWER_UP_BANANA) medium = t->fBananaMediumChance, big = t->fBananaBigChance,
                               explode = t->fBananaExplodeChance;
  if (type == POWER_UP_BLASTIK) medium = t->fBlastikMediumChance, big = t->fBlastikBigChance,
                                explode = t->fBlastikMineChance;
  // This is a cumulative threshold for the size roll, so the thrower's bonus widens only the large
  // band. With medium 0.3, big 0.1 and a bonus of 0.05, a roll of 0.2 is medium, 0.4 is large and
  // 0.6 is small.
  f32 large = medium + big;
  if (thrower != nullptr) {
    const FielderTweaks* ft = FielderTweaksOf(thrower);
    if (ft != nullptr) large += ft->fChanceForBig;
  } else {
    large += tzRandomf(t->fGorathBigPowerupBoost, &tzDefaultSeed);
  }
  const CheatSettings::CustomPowerups cheat = CustomPowerups();
  if (thrower != nullptr) {
    // With medium at 0 the size roll cannot stop at medium, and with large at 1 it ends at large.
    if (cheat == CheatSettings::CP_GIANT && count == 1) {
      medium = 0.0f;
      large = 1.0f;
    } else if (cheat == CheatSettings::CP_EXPLOSIVE) {
      explode = 1.0f;
    }
  }

  eThrowStyle style = THROW_ARROW;
  bool exploder = false;
  ePowerupSize size = POWERUPSIZE_SMALL;
  // Only a single item rolls for size and for exploding. Items in a group stay small and are built
  // with exploder false.
  if (count > 1) {
    if (type == POWER_UP_RED_SHELL) {
      style = THROW_SURROUND;
    } else {
      const f32 q = Chance();
      const f32 arrow = t->fPowerupArrowThrowChance;
      const f32 spread = arrow + t->fPowerupSpreadThrowChance;
      const f32 surround = spread + t->fPowerupSurroundThrowChance;
      const f32 line = surround + t->fPowerupHorizontalLineThrowChance;
      // Bananas skip the spread and surround tests, so those shares fall to the line. With
      // thresholds of 0.4, 0.6, 0.8 and 0.9, q = 0.5 lays bananas in a line but spreads shells. A
      // q past the last threshold gives the arrow.
      const bool banana = type == POWER_UP_BANANA;
      if (q < arrow)
        style = THROW_ARROW;
      else if (!banana && q < spread)
        style = THROW_SPREAD;
      else if (!banana && q < surround)
        style = THROW_SURROUND;
      else if (q < line)
        style = THROW_HORIZONTAL_LINE;
      else
        style = THROW_ARROW;
    }
    // This comes after the draw and overrides it for all kinds, bananas included.
    if (gbAlwaysSurround) style = THROW_SURROUND;
  } else {
    exploder = Chance() < explode;
    const f32 roll = Chance();
    size = roll < medium ? POWERUPSIZE_MEDIUM : roll < large ? POWERUPSIZE_LARGE : POWERUPSIZE_SMALL;
  }

  cFielder* target = nullptr;
  cTeam* targetTeam = nullptr;
  if (thrower != nullptr) {
    target = thrower->m_pPowerupTarget;
    targetTeam = thrower->m_pTeam != nullptr ? thrower->m_pTeam->GetOtherTeam() : nullptr;
  } else {
    target = boss->mpTarget;
    targetTeam = target != nullptr ? target->m_pTeam : nullptr;
    // The boss's single items are at least medium. This has to come before the loop, where the
    // size sets the radius.
    if (count == 1 && size == POWERUPSIZE_SMALL) size = POWERUPSIZE_MEDIUM;
  }

  PowerupBase* first = nullptr;
  // Targets already given to later red shells. The array cannot overflow, because each pass of the
  // loop fills one free slot and adds at most one entry.
  cFielder* taken[POWERUP_NUM_SLOTS] = {};
  int numTaken = 0;
  for (int i = 0; i < count; ++i) {
    int slot = -1;
    for (int k = 0; k < POWERUP_NUM_SLOTS; ++k) {
      if (g_pPowerups[k] == nullptr) {
        slot = k;
        break;
      }
    }
    // With no slot free the throw ends early with fewer items than asked for, and the function
    // still returns true.
    if (slot < 0) break;
    PowerupBase* item = NewItem(type, target, ItemRadius(*t, type, size), size, exploder, slot);
    if (item == nullptr) break;
    // Rolled separately for each blastik in a group. The exploder roll above does not reach a
    // blastik, since NewItem passes true in its place.
    if (type == POWER_UP_BLASTIK) static_cast<Blastik*>(item)->mbIsMine = Chance() < t->fBlastikMineChance;
    item->Init(thrower, boss);
    if (first == nullptr) {
      // The first item must be thrown before the others are placed, because PowerupThrowPosition
      // copies its position and velocity from the physics object of the first.
      item->ThrowAt(thrower, boss);
      first = item;
    } else {
      PowerupThrowPosition(i, style, item, first);
      if (type == POWER_UP_RED_SHELL && targetTeam != nullptr) {
        // Each later red shell hunts an opponent of its own while any is left.
        for (int f = 0; f < g_nNumFieldersPerTeam; ++f) {
          cFielder* candidate = targetTeam->GetFielder(f);
          // The first shell's target is left out, so the later ones spread over the other
          // fielders. When none is left, the shell keeps the target it was built with.
          if (candidate == nullptr || candidate == first->m_pTarget) continue;
          bool used = false;
          for (int u = 0; u < numTaken; ++u) used = used || taken[u] == candidate;
          if (used) continue;
          item->m_pTarget = candidate;
          taken[numTaken++] = candidate;
          break;
        }
      }
    }
    g_pPowerups[slot] = item;
  }
#if TZ_RELEASE
  if (thrower != nullptr) {
    // Raised once for the whole throw and not for the boss. The target reported is the thrower's
    // own, not those picked for later red shells.
    if (PowerupUsedEventData* data = GameEvents::Raise<PowerupUsedEventData>(GE_POWERUP_USED)) {
      data->Type = type;
      data->Thrower = thrower;
      data->Target = target;
    }
  }
#endif
  return true;
}

// Places item i of a group relative to the first, with i starting at 1. Arrow and line move the
// item and keep the velocity; surround and spread keep the first item's position and turn the
// velocity.
void PowerupThrowPosition(int i, eThrowStyle style, PowerupBase* item, PowerupBase* first) {
  if (item == nullptr || first == nullptr || item->m_pPhysicsObject == nullptr || first->m_pPhysicsObject == nullptr)
    return;
  tzVector3 from, v;
  first->m_pPhysicsObject->GetPosition(from);
  first->m_pPhysicsObject->GetLinearVelocity(v);
  const f32 d = 2.0f * static_cast<PhysicsSphere*>(first->m_pPhysicsObject)->GetRadius() + gfPowerupOffSet;
  // Items are paired by rank: 1 and 2 have k = 1, 3 and 4 have k = 2, with odd ones on the right
  // and even ones on the left. In a line, item 3 therefore sits two spacings to the right.
  const int k = (i + 1) / 2;
  const bool left = (i % 2) == 0;
  const f32 g = std::sqrt(v.x * v.x + v.y * v.y);
  // Without horizontal speed there is no heading to divide out, so the x axis stands in for it.
  const f32 ux = g > 0.0f ? v.x / g : 1.0f, uy = g > 0.0f ? v.y / g : 0.0f;
  // The side vector: a quarter turn left for even items, right for odd.
  const f32 px = left ? -uy : uy, py = left ? ux : -ux;
  tzVector3 at = from;
  tzVector3 velocity = v;
  switch (style) {
    case THROW_HORIZONTAL_LINE:
      at = ThrowVec(from.x + k * d * px, from.y + k * d * py, from.z);
      break;
    case THROW_ARROW:
      // Each rank moves back as far as it moves sideways. With a heading along +x, item 1 goes to
      // (-d, -d) and item 2 to (-d, +d) from the first.
      at = ThrowVec(from.x + k * d * (px - ux), from.y + k * d * (py - uy), from.z);
      break;
    case THROW_SURROUND:
    case THROW_SPREAD: {
      const u16 step = style == THROW_SURROUND ? POWERUP_SURROUND_STEP : POWERUP_SPREAD_STEP;
      const u16 turn = static_cast<u16>(k * step);
      RotateVectorZAxis(velocity, v, left ? turn : static_cast<u16>(-turn));
      break;
    }
  }
  // The item and its physics object hold separate copies, so both are set. The previous position
  // is set as well, so that the jump to the new place does not show as a difference between the
  // two.
  item->m_v3Position = item->m_v3PrevPosition = at;
  item->m_v3Velocity = velocity;
  item->m_pPhysicsObject->SetPosition(at, WORLD_COORDINATES);
  item->m_pPhysicsObject->SetLinearVelocity(velocity);
}

// ---- the target --------------------------------------------------------------------------------

cFielder* FindPowerupTarget(cFielder* thrower, Gorath* boss) {
  // Scores the opponents of the thrower, or of a randomly picked team for the boss; the lowest
  // score wins.
  cTeam* team = nullptr;
  u16 aim = 0;
  tzVector3 from = {};
  if (thrower != nullptr) {
    team = thrower->m_pTeam != nullptr ? thrower->m_pTeam->GetOtherTeam() : nullptr;
    aim = thrower->m_aActualFacingDirection;
    from = thrower->m_v3Position;
    if (const cGlobalPad* pad = thrower->GetGlobalPad()) {
      // Rescales the stick so that the edge of the dead zone is 0. Only the sign matters here:
      // inside the dead zone the facing direction stays the aim.
      const f32 m = (pad->polarAnalogLeft.r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone);
      if (m > 0.0f) aim = static_cast<u16>(pad->polarAnalogLeft.a + cCameraManager::m_aJoystickRemap - 0x4000);
    }
  } else if (boss != nullptr) {
    team = g_pTeams[tzRandom(2u, &tzDefaultSeed)];
    aim = boss->maFacingDirection;
    from = boss->mv3Position;
  }
  if (team == nullptr) return nullptr;

  const GameTweaks* t = ThrowTweaks();
  // The weight runs from pure distance at 0 to pure angle at 1. Without tweaks the nearest
  // available fielder wins.
  const f32 w = t != nullptr ? t->fAngleWeighting : 0.0f;
  cFielder* best = nullptr;
  f32 bestScore = POWERUP_TARGET_UNAVAILABLE;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cFielder* c = team->GetFielder(i);
    if (c == nullptr) continue;
    f32 score = POWERUP_TARGET_UNAVAILABLE;
    if (!c->IsFallenDown(0.0f) && !c->IsFrozen()) {
      const f32 dx = c->m_v3Position.x - from.x, dy = c->m_v3Position.y - from.y;
      f32 d = std::sqrt(dx * dx + dy * dy);
      if (d < 0.0f || d > POWERUP_TARGET_MAX_DISTANCE) d = POWERUP_TARGET_FAR;
      tzPolar toward;
      tzCartesianToPolar(toward, dx, dy);
      // The signed 16-bit cast gives the shorter way round. With toward 0x0100 and aim 0xFF00 the
      // difference is 0x0200, not almost a full turn. Keeping it in an s32 lets -32768 be negated
      // without overflow.
      s32 delta = static_cast<s16>(static_cast<u16>(toward.a - aim));
      if (delta < 0) delta = -delta;
      score = w * static_cast<f32>(delta) + (1.0f - w) * d;
    }
    // This comes after the availability test on purpose of order: a fielder who has the ball or is
    // about to get it scores 0 even when fallen or frozen.
    if (g_pBall != nullptr && (g_pBall->m_pOwner == c || g_pBall->m_pPassTarget == c)) score = 0.0f;
    // The strict comparison keeps the earlier fielder on a tie and stops an unavailable one from
    // winning. If nobody qualifies, the striker is returned below.
    if (score < bestScore) {
      best = c;
      bestScore = score;
    }
  }
  return best != nullptr ? best : team->GetStriker();
}
