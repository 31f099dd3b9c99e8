// Seeded random numbers and the Mersenne-Twister seeding.
#include "engine/global/src/math/random.h"

#include <bit>

#include "sdk/os/os.h"

// Each draw takes its result from the caller's seed word as it stands and then stores that word's
// successor, so a sequence depends only on its starting word. The runtime generator and the
// Mersenne-Twister words keep separate file-local state that these draws leave untouched.
static_assert(std::bit_cast<u32>(TZ_RANDOM_REAL_SCALE) == 0x30000000u, "2^-31 exactly");

u32 tzDefaultSeed = TZ_DEFAULT_SEED_START;

namespace {
tzMersenneState s_MTState = {{}, TZ_MT_STATE_WORDS + 1};
u32 s_RuntimeRandState = TZ_RUNTIME_RAND_START;
}  // namespace

u32 tzRandomSuccessor(u32 seed) {
  const u32 t = seed ^ TZ_RANDOM_MIX;
  const u32 v = t ^ (t >> 5);
  // v ^ t is just t >> 5, whose top five bits are empty; v << 27 fills them so that no two seeds
  // share a successor.
  return v ^ t ^ (v << 27);
}

u32 tzRandom(u32 limit, u32* seed) {
  const u32 s = *seed;
  *seed = tzRandomSuccessor(s);
  if (limit == 0) {
    OSReport("tzRandom: limit 0 refused (no value lies below it); returning 0\n");
    return 0;
  }
  return s % limit;
}

f32 tzRandomf(f32 max, u32* seed) {
  const u32 s = *seed;
  *seed = tzRandomSuccessor(s);
  // The largest remainder, 2147483646, rounds to 2^31 as a float, which is how max itself can come
  // out.
  return (max * TZ_RANDOM_REAL_SCALE) * static_cast<f32>(s % TZ_RANDOM_REAL_MODULUS);
}

f32 tzRandomf(f32 min, f32 max, u32* seed) {
  const u32 s = *seed;
  *seed = tzRandomSuccessor(s);
  return min + ((max - min) * TZ_RANDOM_REAL_SCALE) * static_cast<f32>(s % TZ_RANDOM_REAL_MODULUS);
}

void tzSetRandomSeed(u32 value, u32* seed) { *seed = tzRandomSuccessor(value); }

s32 tzRuntimeRand() {
  s_RuntimeRandState = s_RuntimeRandState * TZ_RUNTIME_RAND_MULTIPLIER + TZ_RUNTIME_RAND_INCREMENT;
  // From state 1 the first step gives 1103527590, whose upper half yields 16838.
  return static_cast<s32>((s_RuntimeRandState >> 16) & static_cast<u32>(TZ_RUNTIME_RAND_MAX));
}

void tzRuntimeSRand(u32 seed) { s_RuntimeRandState = seed; }

void tzInitRandom() {
  s_MTState.words[0] = TZ_MT_SEED;
  for (int i = 1; i < TZ_MT_STATE_WORDS; ++i) {
    s_MTState.words[i] = TZ_MT_SEED_MULTIPLIER * s_MTState.words[i - 1];
  }
  s_MTState.index = TZ_MT_STATE_WORDS;
}

const tzMersenneState& tzGetMersenneState() { return s_MTState; }
