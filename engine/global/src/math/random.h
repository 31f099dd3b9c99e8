// Seeded random numbers.
//
// Every generator reads a seed word that its caller keeps and replaces it with
// the word's successor, so each owner of a seed word has its own reproducible
// sequence.  The shared word tzDefaultSeed serves most of the game; it is used
// from the main thread only.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// The value of tzDefaultSeed until start-up seeds it from the tick counter.
constexpr u32 TZ_DEFAULT_SEED_START = 0x12345678u;
// The generator step mixes the word with this before shifting.
constexpr u32 TZ_RANDOM_MIX = 0x1D872B41u;
// tzRandomf scales s mod TZ_RANDOM_REAL_MODULUS by 2^-31.
constexpr u32 TZ_RANDOM_REAL_MODULUS = 2147483647u;
constexpr f32 TZ_RANDOM_REAL_SCALE = 4.656612873077393e-10f;   // 2^-31

// The console runtime's rand(): the sample linear congruential step of the C
// standard, 15 bits of each state word.  Its state starts at 1, as the runtime's
// did until a program called srand.
constexpr u32 TZ_RUNTIME_RAND_MULTIPLIER = 1103515245u;
constexpr u32 TZ_RUNTIME_RAND_INCREMENT = 12345u;
constexpr u32 TZ_RUNTIME_RAND_START = 1u;
constexpr s32 TZ_RUNTIME_RAND_MAX = 32767;

// The Mersenne-Twister state that tzInitRandom seeds.
constexpr int TZ_MT_STATE_WORDS = 624;
constexpr u32 TZ_MT_SEED = 4357u;
constexpr u32 TZ_MT_SEED_MULTIPLIER = 69069u;

// ---- structs ---------------------------------------------------------------------

struct tzMersenneState {
  u32 words[TZ_MT_STATE_WORDS];
  int index;   // TZ_MT_STATE_WORDS + 1 until seeded
};

// ---- the shared seed word --------------------------------------------------------

extern u32 tzDefaultSeed;

// ---- generators ------------------------------------------------------------------

// The successor of a seed word: the one step every generator takes.
u32 tzRandomSuccessor(u32 seed);

// seed mod limit, then the seed word moves on.  A limit of 0 is refused with a
// report; the result is then 0 and the seed word still moves on.
u32 tzRandom(u32 limit, u32* seed);

// (max x 2^-31) x (seed mod 2147483647) in float, then the seed word moves on:
// 0 up to max, max itself possible by rounding.
f32 tzRandomf(f32 max, u32* seed);

// min + ((max - min) x 2^-31) x (seed mod 2147483647), same step.
f32 tzRandomf(f32 min, f32 max, u32* seed);

// Stores the successor of value (not value itself) in the seed word; start-up
// seeds tzDefaultSeed this way from the tick counter.
void tzSetRandomSeed(u32 value, u32* seed);

// ---- the runtime's generator -----------------------------------------------------

// The console runtime's rand(): 0 to TZ_RUNTIME_RAND_MAX from its own state word,
// the same sequence on every host (the host C library's rand has another range
// and may be drawn from by libraries the program loads).  Main thread only.
s32 tzRuntimeRand();
// The runtime's srand(): restarts the sequence from seed.
void tzRuntimeSRand(u32 seed);

// ---- the Mersenne-Twister state --------------------------------------------------

// Seeds the Mersenne-Twister state with 4357 (called by tzInit).  No routine
// of the game draws from it; it is kept because start-up always seeded it.
void tzInitRandom();

// The state as tzInitRandom left it, for inspection.
const tzMersenneState& tzGetMersenneState();
