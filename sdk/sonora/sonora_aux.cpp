// The aux effects the kit offers for the studios' buses: standard and
// high-quality reverb (parallel feedback combs with damping, then all-pass
// diffusion, after a pre-delay), chorus (a swept delay) and delay (one
// feedback delay per channel).  Preparing and shutting down run on the main
// thread; the routines run on the mixer's and read only their work, which
// new settings reach through the command queue.
#include <atomic>
#include <cmath>
#include <cstring>

#include "sdk/os/os.h"
#include "sdk/sonora/sonora_internal.h"

namespace sonora {

namespace {

// Turns the kit's effect settings into processing of the left, right and surround buses. Preparing
// checks a settings record, converts it to a flat array of floats, allocates the delay lines and
// publishes the finished work through the record's work pointer. The routine picks that pointer up
// for a buffer and overwrites the buses in place. An update sends a fresh array to the mixer,
// while a shutdown waits for the mixer before it frees the lines.
constexpr float kRate = static_cast<float>(SND_OUTPUT_RATE);
constexpr float kPi = 3.14159265f;

// ---- building blocks ---------------------------------------------------------------------

struct Line {
  float* buf;
  // idx is the slot to be written next, so it holds the oldest of the len samples.
  std::uint32_t len, idx;
};

float* Floats(std::uint32_t n) { return static_cast<float*>(Alloc(n * static_cast<std::uint32_t>(sizeof(float)))); }

// Alloc clears the block, so a new line starts out silent. A length of 0 becomes 1, which keeps
// the modulo in Tap and the wrap in Push valid.
bool MakeLine(Line& l, std::uint32_t len) {
  l.len = len < 1u ? 1u : len;
  l.idx = 0;
  l.buf = Floats(l.len);
  return l.buf != nullptr;
}

// Reads the value written `delay` samples ago (delay below len), then writes v.
float Tap(const Line& l, float delay) {
  // Delay 1 is the value pushed last. With len 10, idx 2 and delay 3.25, pos is -1.25 and wraps to
  // 8.75, so the result is a quarter of slot 8 and three quarters of slot 9.
  float pos = static_cast<float>(l.idx) - delay;
  while (pos < 0.0f) pos += static_cast<float>(l.len);
  // Adding len to a tiny negative pos can round to len itself; the modulo brings that back to slot
  // 0.
  const std::uint32_t i0 = static_cast<std::uint32_t>(pos) % l.len;
  const std::uint32_t i1 = (i0 + 1u) % l.len;
  const float f = pos - std::floor(pos);
  return l.buf[i0] + (l.buf[i1] - l.buf[i0]) * f;
}

void Push(Line& l, float v) {
  l.buf[l.idx] = v;
  if (++l.idx >= l.len) l.idx = 0;
}

void ZeroBuses(SND_AUX_INFO* info) {
  std::memset(info->left, 0, info->frames * sizeof(float));
  std::memset(info->right, 0, info->frames * sizeof(float));
  std::memset(info->surround, 0, info->frames * sizeof(float));
}

// The acquire here pairs with the release in StoreWork: a routine that sees a work pointer also
// sees the lines and values written before it was published.
template <typename Settings>
void* LoadWork(Settings* s) {
  return std::atomic_ref<void*>(s->work).load(std::memory_order_acquire);
}
template <typename Settings>
void StoreWork(Settings* s, void* work) {
  std::atomic_ref<void*>(s->work).store(work, std::memory_order_release);
}

// Stops the mixer from running the effect's routine and frees its work.
template <typename Settings>
bool ShutDown(Settings* s, void (*release)(void* work)) {
  if (s == nullptr) return false;
  // A record that was never prepared must hold null here, since another value is taken for live
  // work and freed.
  void* work = LoadWork(s);
  if (work == nullptr) return true;
  Command c{};
  c.type = CMD_AUX_DISABLE_USER;
  c.user = s;
  // The queue runs in order, so this wait also gets through parameter commands posted earlier,
  // which still point into this work. Freeing before the wait would let them write to a released
  // block.
  WaitForMixer(Post(c));
  StoreWork(s, nullptr);
  release(work);
  return true;
}

// The command carries its own copy of the values, so the caller's array may go out of scope at
// once. apply runs when the mixer reaches the command and knows the real type behind work.
void PostParams(void* work, void (*apply)(void*, const float*), const float* values) {
  Command c{};
  c.type = CMD_AUX_PARAMS;
  c.auxParams.work = work;
  c.auxParams.apply = apply;
  std::memcpy(c.auxParams.values, values, sizeof c.auxParams.values);
  Post(c);
}

// ---- reverb ----------------------------------------------------------------------------

constexpr std::uint32_t kMaxCombs = 8u;
constexpr std::uint32_t kMaxAllPasses = 4u;
// Comb and all-pass lengths in samples at 32 kHz; the right side is longer by kSpread.
constexpr std::uint32_t kCombLength[kMaxCombs] = {810, 862, 927, 984, 1032, 1082, 1130, 1173};
constexpr std::uint32_t kAllPassLength[kMaxAllPasses] = {403, 320, 247, 163};
constexpr std::uint32_t kSpread = 17u;
constexpr float kMaxPreDelay = 0.1f;
constexpr float kInputGain = 0.1f;

// values: [0..7] comb feedback, 8 damping, 9 wet level, 10 all-pass gain, 11 crosstalk
struct ReverbWork {
  std::uint32_t combs, allPasses;
  Line comb[2][kMaxCombs];
  float combState[2][kMaxCombs];
  Line allPass[2][kMaxAllPasses];
  Line pre;
  // In samples, set once in MakeReverb; parameter updates leave it alone.
  float preDelay;
  float values[kAuxParams];
};

bool ReverbValues(float coloration, float mix, float time, float damping, float crosstalk, std::uint32_t combs,
                  float* v) {
  // The comparisons are negated so that a NaN, which fails each of them, is refused as well.
  if (!(time >= 0.01f && time <= 20.0f) || !(mix >= 0.0f && mix <= 1.0f) || !(damping >= 0.0f && damping <= 1.0f) ||
      !(coloration >= 0.0f && coloration <= 1.0f) || !(crosstalk >= 0.0f && crosstalk <= 1.0f))
    return false;
  // Each gain makes its comb fall by 60 dB in time seconds whatever its length. For 1 second at
  // 32000 samples per second, the 810-sample comb gets about 0.84 and goes round some 39.5 times,
  // which multiplies to 0.001. Combs past the count get 0.
  for (std::uint32_t i = 0; i < kMaxCombs; ++i)
    v[i] = i < combs ? std::pow(10.0f, -3.0f * kCombLength[i] / (time * kRate)) : 0.0f;
  v[8] = damping;
  v[9] = mix;
  v[10] = 0.5f + 0.2f * coloration;
  v[11] = crosstalk;
  return true;
}

void ApplyReverbValues(void* work, const float* values) {
  std::memcpy(static_cast<ReverbWork*>(work)->values, values, sizeof(float) * kAuxParams);
}

// Copes with half-made work: Alloc zeroed the record, so lines never reached hold null, which Free
// ignores.
void ReleaseReverb(void* w) {
  ReverbWork* r = static_cast<ReverbWork*>(w);
  for (int side = 0; side < 2; ++side) {
    for (Line& l : r->comb[side]) Free(l.buf);
    for (Line& l : r->allPass[side]) Free(l.buf);
  }
  Free(r->pre.buf);
  Free(r);
}

ReverbWork* MakeReverb(std::uint32_t combs, std::uint32_t allPasses, float preDelay, const float* values) {
  // The pre-delay is read here and not in the update path, so a new one takes effect only after
  // preparing again.
  if (!(preDelay >= 0.0f && preDelay <= kMaxPreDelay)) return nullptr;
  ReverbWork* r = static_cast<ReverbWork*>(Alloc(sizeof(ReverbWork)));
  if (r == nullptr) return nullptr;
  r->combs = combs;
  r->allPasses = allPasses;
  r->preDelay = preDelay * kRate;
  // The two extra slots keep the longest pre-delay below the line's length, as Tap requires: 3200
  // samples in a line of 3202 at 32000 per second.
  bool ok = MakeLine(r->pre, static_cast<std::uint32_t>(kMaxPreDelay * kRate) + 2u);
  for (int side = 0; side < 2; ++side) {
    for (std::uint32_t i = 0; i < combs; ++i) ok = ok && MakeLine(r->comb[side][i], kCombLength[i] + side * kSpread);
    for (std::uint32_t i = 0; i < allPasses; ++i)
      ok = ok && MakeLine(r->allPass[side][i], kAllPassLength[i] + side * kSpread);
  }
  ApplyReverbValues(r, values);
  if (!ok) {
    ReleaseReverb(r);
    return nullptr;
  }
  return r;
}

void RunReverb(SND_AUX_INFO* info, ReverbWork* r) {
  const float* v = r->values;
  for (std::uint32_t i = 0; i < info->frames; ++i) {
    const float dry = (info->left[i] + info->right[i] + info->surround[i]) * (0.5f * kInputGain);
    const float in = Tap(r->pre, r->preDelay);
    Push(r->pre, dry);
    float out[2];
    for (int side = 0; side < 2; ++side) {
      float sum = 0.0f;
      for (std::uint32_t c = 0; c < r->combs; ++c) {
        Line& l = r->comb[side][c];
        // idx points at the oldest sample, so reading before writing gives a delay of exactly len
        // samples.
        const float y = l.buf[l.idx];
        // A one-pole low-pass inside the loop, so high notes lose more on each pass. With damping
        // 0.25 the state takes three quarters of the new sample and keeps a quarter of itself.
        r->combState[side][c] = y * (1.0f - v[8]) + r->combState[side][c] * v[8];
        l.buf[l.idx] = in + r->combState[side][c] * v[c];
        if (++l.idx >= l.len) l.idx = 0;
        sum += y;
      }
      for (std::uint32_t a = 0; a < r->allPasses; ++a) {
        Line& l = r->allPass[side][a];
        const float b = l.buf[l.idx];
        l.buf[l.idx] = sum + b * v[10];
        if (++l.idx >= l.len) l.idx = 0;
        sum = b - sum * v[10];
      }
      out[side] = sum;
    }
    // Crosstalk 0 keeps the sides apart, 0.5 makes them equal and 1 swaps them. The buses receive
    // the wet signal alone; the dry input is not mixed back in.
    const float c = v[11];
    info->left[i] = v[9] * ((1.0f - c) * out[0] + c * out[1]);
    info->right[i] = v[9] * ((1.0f - c) * out[1] + c * out[0]);
    info->surround[i] = 0.0f;
  }
}

// ---- chorus -----------------------------------------------------------------------------

constexpr float kChorusMaxMs = 50.0f;

// values: 0 base delay, 1 variation (samples), 2 phase step per sample
struct ChorusWork {
  Line line[3];
  float phase;
  float values[kAuxParams];
};

// Base and variation together may reach 49 ms, so the widest sweep plus the extra sample in the
// routine still fits the 50 ms lines.
bool ChorusValues(const SND_AUX_CHORUS* ch, float* v) {
  if (!(ch->baseDelay >= 0.0f) || !(ch->variation >= 0.0f) || !(ch->baseDelay + ch->variation <= kChorusMaxMs - 1.0f) ||
      !(ch->period >= 1.0f))
    return false;
  std::memset(v, 0, sizeof(float) * kAuxParams);
  v[0] = ch->baseDelay * kRate / 1000.0f;
  v[1] = ch->variation * kRate / 1000.0f;
  // A 500 ms period at 32000 per second spans 16000 samples, so the phase moves 2 pi / 16000 per
  // sample. The 1 ms minimum keeps the step below a full turn, so the routine can wrap with one
  // subtraction.
  v[2] = 2.0f * kPi / (ch->period * kRate / 1000.0f);
  return true;
}

// The phase is left as it is, so the sweep carries on from its present position under new
// settings.
void ApplyChorusValues(void* work, const float* values) {
  std::memcpy(static_cast<ChorusWork*>(work)->values, values, sizeof(float) * kAuxParams);
}

void ReleaseChorus(void* w) {
  ChorusWork* c = static_cast<ChorusWork*>(w);
  for (Line& l : c->line) Free(l.buf);
  Free(c);
}

// ---- delay ------------------------------------------------------------------------------

constexpr float kDelayMaxMs = 2000.0f;

// values: [0..2] delay (samples), [3..5] feedback, [6..8] output
struct DelayWork {
  Line line[3];
  float values[kAuxParams];
};

bool DelayValues(const SND_AUX_DELAY* d, float* v) {
  std::memset(v, 0, sizeof(float) * kAuxParams);
  for (int c = 0; c < 3; ++c) {
    if (!(d->delay[c] >= 1.0f && d->delay[c] <= kDelayMaxMs) || !(d->feedback[c] >= 0.0f && d->feedback[c] < 100.0f) ||
        !(d->output[c] >= 0.0f && d->output[c] <= 100.0f))
      return false;
    v[c] = std::floor(d->delay[c] * kRate / 1000.0f);
    v[3 + c] = d->feedback[c] / 100.0f;
    v[6 + c] = d->output[c] / 100.0f;
  }
  return true;
}

void ApplyDelayValues(void* work, const float* values) {
  std::memcpy(static_cast<DelayWork*>(work)->values, values, sizeof(float) * kAuxParams);
}

void ReleaseDelay(void* w) {
  DelayWork* d = static_cast<DelayWork*>(w);
  for (Line& l : d->line) Free(l.buf);
  Free(d);
}

float* Channel(SND_AUX_INFO* info, int c) { return c == 0 ? info->left : (c == 1 ? info->right : info->surround); }

// The 4 here has to agree with the comb count in MakeStd: combs past it get a gain of 0. Without a
// crosstalk setting, the sides stay separate.
bool StdValues(const SND_AUX_REVERBSTD* r, float* v) {
  return ReverbValues(r->coloration, r->mix, r->time, r->damping, 0.0f, 4, v);
}
bool HiValues(const SND_AUX_REVERBHI* r, float* v) {
  return ReverbValues(r->coloration, r->mix, r->time, r->damping, r->crosstalk, kMaxCombs, v);
}

// Three delay lines of `length` samples each, the work of chorus and delay.
template <typename Work>
Work* MakeLines(std::uint32_t length, void (*release)(void*)) {
  Work* w = static_cast<Work*>(Alloc(sizeof(Work)));
  if (w == nullptr) return nullptr;
  bool ok = true;
  for (Line& l : w->line) ok = ok && MakeLine(l, length);
  if (!ok) {
    release(w);
    return nullptr;
  }
  return w;
}

// Preparing any effect: an earlier preparation is shut down first, then the
// values are checked and the work made.
template <typename Settings>
bool Prepare(Settings* s, bool (*values)(const Settings*, float*), void* (*make)(const Settings*, const float*),
             void (*release)(void*)) {
  if (s == nullptr || !g_Kit.installed) return false;
  // The old work goes before the new settings are checked, so a failed preparation leaves the
  // effect without work and its routine returns empty buses.
  ShutDown(s, release);
  float v[kAuxParams];
  if (!values(s, v)) return false;
  void* work = make(s, v);
  if (work == nullptr) return false;
  StoreWork(s, work);
  return true;
}

template <typename Settings>
bool Update(Settings* s, bool (*values)(const Settings*, float*), void (*apply)(void*, const float*)) {
  if (s == nullptr || LoadWork(s) == nullptr) return false;
  float v[kAuxParams];
  if (!values(s, v)) return false;
  PostParams(LoadWork(s), apply, v);
  return true;
}

// The work a routine runs on, or null when there is none to run: a shut-down
// or disabled effect processes nothing, so its buses come back empty.
template <typename Work, typename Settings>
Work* Runnable(std::uint8_t reason, SND_AUX_INFO* info, void* user) {
  auto* s = static_cast<Settings*>(user);
  if (reason != SND_AUX_REASON_BUFFERUPDATE || info == nullptr) return nullptr;
  Work* w = s != nullptr ? static_cast<Work*>(LoadWork(s)) : nullptr;
  // While the flag is set the lines are neither fed nor cleared, so old echoes resume when it is
  // lifted.
  if (w == nullptr || s->tempDisableFX != 0) {
    ZeroBuses(info);
    return nullptr;
  }
  return w;
}

void* MakeStd(const SND_AUX_REVERBSTD* r, const float* v) { return MakeReverb(4, 2, r->preDelay, v); }
void* MakeHi(const SND_AUX_REVERBHI* r, const float* v) { return MakeReverb(kMaxCombs, kMaxAllPasses, r->preDelay, v); }
void* MakeChorus(const SND_AUX_CHORUS*, const float* v) {
  ChorusWork* w = MakeLines<ChorusWork>(static_cast<std::uint32_t>(kChorusMaxMs * kRate / 1000.0f) + 2u, ReleaseChorus);
  if (w != nullptr) ApplyChorusValues(w, v);
  return w;
}
void* MakeDelay(const SND_AUX_DELAY*, const float* v) {
  DelayWork* w = MakeLines<DelayWork>(static_cast<std::uint32_t>(kDelayMaxMs * kRate / 1000.0f) + 2u, ReleaseDelay);
  if (w != nullptr) ApplyDelayValues(w, v);
  return w;
}

}  // namespace

}  // namespace sonora

using namespace sonora;

// ---- standard and high-quality reverb -----------------------------------------------------------

bool sndAuxCallbackPrepareReverbSTD(SND_AUX_REVERBSTD* rev) { return Prepare(rev, StdValues, MakeStd, ReleaseReverb); }
bool sndAuxCallbackUpdateSettingsReverbSTD(SND_AUX_REVERBSTD* rev) { return Update(rev, StdValues, ApplyReverbValues); }
bool sndAuxCallbackShutdownReverbSTD(SND_AUX_REVERBSTD* rev) { return ShutDown(rev, ReleaseReverb); }
// user must be the record given to the matching prepare call, as it is cast back without a check.
void sndAuxCallbackReverbSTD(std::uint8_t reason, SND_AUX_INFO* info, void* user) {
  if (ReverbWork* w = Runnable<ReverbWork, SND_AUX_REVERBSTD>(reason, info, user)) RunReverb(info, w);
}

bool sndAuxCallbackPrepareReverbHI(SND_AUX_REVERBHI* rev) { return Prepare(rev, HiValues, MakeHi, ReleaseReverb); }
bool sndAuxCallbackUpdateSettingsReverbHI(SND_AUX_REVERBHI* rev) { return Update(rev, HiValues, ApplyReverbValues); }
bool sndAuxCallbackShutdownReverbHI(SND_AUX_REVERBHI* rev) { return ShutDown(rev, ReleaseReverb); }
void sndAuxCallbackReverbHI(std::uint8_t reason, SND_AUX_INFO* info, void* user) {
  if (ReverbWork* w = Runnable<ReverbWork, SND_AUX_REVERBHI>(reason, info, user)) RunReverb(info, w);
}

// ---- chorus -----------------------------------------------------------------------------------

bool sndAuxCallbackPrepareChorus(SND_AUX_CHORUS* ch) { return Prepare(ch, ChorusValues, MakeChorus, ReleaseChorus); }
bool sndAuxCallbackUpdateSettingsChorus(SND_AUX_CHORUS* ch) { return Update(ch, ChorusValues, ApplyChorusValues); }
bool sndAuxCallbackShutdownChorus(SND_AUX_CHORUS* ch) { return ShutDown(ch, ReleaseChorus); }

void sndAuxCallbackChorus(std::uint8_t reason, SND_AUX_INFO* info, void* user) {
  ChorusWork* w = Runnable<ChorusWork, SND_AUX_CHORUS>(reason, info, user);
  if (w == nullptr) return;
  const float* v = w->values;
  for (std::uint32_t i = 0; i < info->frames; ++i) {
    w->phase += v[2];
    if (w->phase > 2.0f * kPi) w->phase -= 2.0f * kPi;
    for (int c = 0; c < 3; ++c) {
      // The three channels sweep a third of a turn apart.
      const float delay = v[0] + v[1] * (0.5f + 0.5f * std::sin(w->phase + c * (2.0f * kPi / 3.0f)));
      float* bus = Channel(info, c);
      // The added sample keeps a zero delay off the slot about to be overwritten, which holds the
      // oldest value instead of the newest.
      const float out = Tap(w->line[c], delay + 1.0f);
      Push(w->line[c], bus[i]);
      bus[i] = out;
    }
  }
}

// ---- delay ------------------------------------------------------------------------------------

bool sndAuxCallbackPrepareDelay(SND_AUX_DELAY* del) { return Prepare(del, DelayValues, MakeDelay, ReleaseDelay); }
bool sndAuxCallbackUpdateSettingsDelay(SND_AUX_DELAY* del) { return Update(del, DelayValues, ApplyDelayValues); }
bool sndAuxCallbackShutdownDelay(SND_AUX_DELAY* del) { return ShutDown(del, ReleaseDelay); }

void sndAuxCallbackDelay(std::uint8_t reason, SND_AUX_INFO* info, void* user) {
  DelayWork* w = Runnable<DelayWork, SND_AUX_DELAY>(reason, info, user);
  if (w == nullptr) return;
  const float* v = w->values;
  for (int c = 0; c < 3; ++c) {
    float* bus = Channel(info, c);
    Line& l = w->line[c];
    for (std::uint32_t i = 0; i < info->frames; ++i) {
      const float y = Tap(l, v[c]);
      // Feedback is taken before the output level, so that level does not alter the decay: with
      // feedback 0.5 and output 0.8, an input of 1 returns as 0.8, 0.4, 0.2.
      Push(l, bus[i] + y * v[3 + c]);
      bus[i] = y * v[6 + c];
    }
  }
}

// ---- installing ---------------------------------------------------------------------------------

bool sndSetAuxProcessingCallbacks(std::uint8_t studio, SND_AUX_CALLBACK auxA, void* userA, std::uint8_t,
                                  std::uint32_t, SND_AUX_CALLBACK auxB, void* userB, std::uint8_t, std::uint32_t) {
  if (!g_Kit.installed || studio >= g_Kit.studios) return false;
  g_Kit.auxA[studio] = auxA;
  g_Kit.userA[studio] = userA;
  g_Kit.auxB[studio] = auxB;
  g_Kit.userB[studio] = userB;
  Command c{};
  c.type = CMD_AUX_SET;
  c.aux.studio = studio;
  c.aux.a = auxA;
  // Shutdown names the settings record as the user to disable, so this pointer has to be that
  // record.
  c.aux.userA = userA;
  c.aux.b = auxB;
  c.aux.userB = userB;
  Post(c);
  return true;
}

bool sndGetAuxProcessingCallbacks(std::uint8_t studio, SND_AUX_CALLBACK* auxA, void** userA, SND_AUX_CALLBACK* auxB,
                                  void** userB) {
  if (!g_Kit.installed || studio >= g_Kit.studios) return false;
  if (auxA != nullptr) *auxA = g_Kit.auxA[studio];
  if (userA != nullptr) *userA = g_Kit.userA[studio];
  if (auxB != nullptr) *auxB = g_Kit.auxB[studio];
  if (userB != nullptr) *userB = g_Kit.userB[studio];
  return true;
}
