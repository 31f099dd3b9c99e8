// The mixer: one block of 160 frames per call of the audio interface's
// completion routine.  Voices and stream voices are decoded, resampled,
// filtered and mixed with gains ramped across the block into the main bus
// and the studios' aux buses; the aux routines run, and the output mode makes
// the frames the interface plays.  Everything here runs on the mixer's
// thread, which touches the main thread's records only through the queue and
// the reported counters.
#include <cmath>
#include <cstring>
#include <new>

#include "sdk/ai/ai.h"
#include "sdk/sonora/sonora_internal.h"

namespace sonora {

namespace {

constexpr std::uint32_t N = SND_BLOCK_FRAMES;
// One whole sample in 32.32 fixed point: the high 32 bits count samples and the low 32 hold the
// fraction, so a ratio of 1.5 becomes 0x180000000.
constexpr std::uint64_t kOne = 1ull << 32;
constexpr float kInvOne = 1.0f / 4294967296.0f;
constexpr float kRearGain = 0.70710678f;
constexpr std::uint32_t kGains = 9;   // main L, R, rear; aux A L, R, rear; aux B L, R, rear

float Square(float v) { return v * v; }

// State one source carries from block to block. Output is interpolated between s0 and s1, with
// frac as the 32-bit fraction of the way (0x80000000 is halfway). The filter memory lp and the
// gains resume where the last block left them, so blocks join without a jump.
struct Playback {
  std::int16_t s0 = 0, s1 = 0;
  std::uint32_t frac = 0;
  float lp = 0.0f;
  float gain[kGains] = {};
  bool fresh = true;
};

// The two ways out differ: releasing asks for one last block faded to zero, ended says an unlooped
// sample ran out. Either one frees the slot at the end of the block that sees it.
struct MixVoice {
  std::uint32_t id = kNoVoice;
  bool active = false, releasing = false, ended = false;
  SoundSample sample{};
  SND_ADPCM_STATE dec{};
  std::uint32_t nextIndex = 0;   // next sample to decode
  std::uint32_t pos = 0;         // sample index of s0
  VoiceStartData p{};
  float filterA = 1.0f;
  Playback play;
};

struct MixStream {
  std::uint32_t id = SND_ID_ERROR;
  bool allocated = false, active = false, primed = false;
  StreamAllocData p{};
  bool lpfOn = false;
  float filterA = 1.0f;
  SND_ADPCM_PARAMS adpcm{};
  SND_ADPCM_STATE dec{};
  std::uint32_t readIndex = 0;
  // Samples of the ring that may still be decoded. A manually fed stream halts at 0; the others
  // begin at INT64_MAX and so do not wait for data.
  std::int64_t avail = 0;
  // Total announced since allocation. It also grows while the stream is inactive, so that
  // activation can work out avail from it.
  std::uint64_t reported = 0;
  Playback play;
};

// Volumes here are on the 0 to 127 scale and move linearly by step; they are squared only when
// MixerDMACallback derives gainEnd. blocks is what is left of a fade, 0 when at rest.
struct GroupVolume {
  float cur = 127.0f, target = 127.0f, step = 0.0f;
  std::uint32_t blocks = 0;
};

struct Mixer {
  std::uint8_t voices = 0;
  MixVoice voice[SND_MAX_VOICES];
  MixStream stream[SND_MAX_STREAMS];
  GroupVolume group[256];
  float gainStart[256], gainEnd[256];
  std::uint32_t mode = SND_OUTPUTMODE_STEREO;
  SND_AUX_CALLBACK auxA[SND_MAX_STUDIOS] = {}, auxB[SND_MAX_STUDIOS] = {};
  void* userA[SND_MAX_STUDIOS] = {};
  void* userB[SND_MAX_STUDIOS] = {};
  float bus[kGains / 3][SND_MAX_STUDIOS][3][N];   // [main, aux A, aux B][studio][L, R, rear]
  // Scratch for one source at a time: filled by the voice or stream, filtered in place, then added
  // to the buses before the next source overwrites it.
  float temp[N];
  std::int16_t out[2][N * 2];
  int outIndex = 0;
};

Mixer s_Mixer;

// Frees the slot and publishes the ID of the voice that ended. A slot that is already inactive
// returns early, so a late kill or a silence command does not publish an old ID again.
void EndVoice(int slot) {
  MixVoice& v = s_Mixer.voice[slot];
  if (!v.active) return;
  v.active = false;
  g_VoiceDone[slot].store(v.id, std::memory_order_release);
}

// Decodes the next sample of a voice. loopEnd is exclusive: with loopStart 100 and loopEnd 500,
// sample 499 is followed by 100. Past the end of an unlooped sample it returns 0 and leaves
// nextIndex alone, so the look-ahead in s1 can run over the end.
std::int16_t NextVoiceSample(MixVoice& v) {
  const SoundSample& s = v.sample;
  const std::uint32_t end = s.loopEnd != 0 ? s.loopEnd : s.numSamples;
  if (v.nextIndex >= end) {
    if (s.loopEnd == 0) return 0;
    v.nextIndex = s.loopStart;
    // ADPCM predicts from the two samples before, and after the jump those are not the ones just
    // decoded. The history stored for the loop start has to replace them.
    v.dec = SND_ADPCM_STATE{s.adpcm.loopYn1, s.adpcm.loopYn2};
  }
  const std::uint8_t* frame = s.data + (v.nextIndex / SND_ADPCM_FRAME_SAMPLES) * SND_ADPCM_FRAME_BYTES;
  const std::int16_t out = sndADPCMDecodeSample(frame, v.nextIndex % SND_ADPCM_FRAME_SAMPLES, s.adpcm.coefs, v.dec);
  ++v.nextIndex;
  return out;
}

// Decodes the next sample of the ring. On false nothing has changed, neither out nor the read
// position, so the caller can ask again once more data is reported. Unlike a voice's loop, the
// wrap keeps the decoder history, because the ring carries one continuous signal.
bool NextStreamSample(MixStream& s, std::int16_t& out) {
  if ((s.p.flags & SND_STREAM_MANUALARAMUPDATE) != 0 && s.avail <= 0) return false;
  const std::uint8_t* frame = s.p.ring + (s.readIndex / SND_ADPCM_FRAME_SAMPLES) * SND_ADPCM_FRAME_BYTES;
  out = sndADPCMDecodeSample(frame, s.readIndex % SND_ADPCM_FRAME_SAMPLES, s.adpcm.coefs, s.dec);
  if (++s.readIndex >= s.p.samples) s.readIndex = 0;
  --s.avail;
  return true;
}

// Turns a pitch ratio into a 32.32 step. The negated test also catches NaN, which becomes 1/64
// like zero and negative ratios. The upper limit of 16 bounds how many samples are decoded for one
// output frame.
std::uint64_t Step(float ratio) {
  if (!(ratio > 0.0f)) ratio = 1.0f / 64.0f;
  if (ratio > 16.0f) ratio = 16.0f;
  return static_cast<std::uint64_t>(static_cast<double>(ratio) * static_cast<double>(kOne) + 0.5);
}

// Bend 0x2000 is the centre, and each side has its own range in semitones. With bendUp 2, bend
// 0x3000 gives 4096 / 8192 * 2 = 1 semitone, a factor of about 1.059.
float PitchRatio(const MixVoice& v) {
  const int bend = static_cast<int>(v.p.bend) - 0x2000;
  const float semitones = bend >= 0 ? bend / 8192.0f * v.p.bendUp : bend / 8192.0f * v.p.bendDown;
  const float shift = semitones == 0.0f ? 1.0f : std::exp2(semitones / 12.0f);
  return static_cast<float>(v.sample.rate) / SND_OUTPUT_RATE * shift * v.p.doppler;
}

// The block-end gains of a source of volume (0-127 squared), pan, surround
// pan and sends.
void TargetGains(float level, std::uint8_t pan, std::uint8_t span, std::uint8_t sendA, std::uint8_t sendB,
                 float* g) {
  // At the centre, 64, both sides are at full gain and panning only lowers the far side: pan 32
  // gives left 1 and right 0.5, pan 127 gives left 0 and right 1.
  const float pl = pan <= 64 ? 1.0f : (127 - pan) / 63.0f;
  const float pr = pan >= 64 ? 1.0f : pan / 64.0f;
  // Outside surround mode the whole level stays in front, whatever the surround pan says.
  const float rear = s_Mixer.mode == SND_OUTPUTMODE_SURROUND ? span / 127.0f : 0.0f;
  const float front = 1.0f - rear;
  g[0] = level * pl * front;
  g[1] = level * pr * front;
  g[2] = level * rear;
  // The sends scale the gains already worked out above, so an aux bus follows the source's volume
  // and pan. Send 64 gives about 0.25 of the main gain.
  const float a = Square(sendA / 127.0f);
  const float b = Square(sendB / 127.0f);
  for (int c = 0; c < 3; ++c) {
    g[3 + c] = g[c] * a;
    g[6 + c] = g[c] * b;
  }
}

// Adds temp into the buses with gains ramped from the last block's.
void Accumulate(Playback& play, const float* target, std::uint8_t studio) {
  // A new source has no last gains, so it starts at its target instead of fading in from zero and
  // softening its attack.
  if (play.fresh) {
    std::memcpy(play.gain, target, sizeof play.gain);
    play.fresh = false;
  }
  for (std::uint32_t k = 0; k < kGains; ++k) {
    const float g0 = play.gain[k];
    const float g1 = target[k];
    play.gain[k] = g1;
    if (g0 == 0.0f && g1 == 0.0f) continue;
    // The main bus uses studio 0's buffers for every source; only the two aux buses are kept apart
    // by studio.
    float* bus = s_Mixer.bus[k / 3][k / 3 == 0 ? 0 : studio][k % 3];
    if (g0 == g1) {
      for (std::uint32_t i = 0; i < N; ++i) bus[i] += s_Mixer.temp[i] * g1;
    } else {
      const float d = (g1 - g0) / N;
      // With i + 1 the last frame lands on g1, which is where the next block starts. From 0 to 1
      // the first frame gets 1/160 and the last 160/160.
      for (std::uint32_t i = 0; i < N; ++i) bus[i] += s_Mixer.temp[i] * (g0 + d * static_cast<float>(i + 1));
    }
  }
}

// One-pole low-pass over temp in place. It must run before Accumulate, which reads temp.
void Filter(Playback& play, float a) {
  float lp = play.lp;
  for (std::uint32_t i = 0; i < N; ++i) {
    lp += a * (s_Mixer.temp[i] - lp);
    s_Mixer.temp[i] = lp;
  }
  play.lp = lp;
}

// Resamples one block of a voice into temp, filters it and adds it to the buses. An unlooped
// sample that ends inside the block leaves the remaining frames silent.
void MixVoiceBlock(int slot) {
  MixVoice& v = s_Mixer.voice[slot];
  const std::uint64_t step = Step(PitchRatio(v));
  for (std::uint32_t i = 0; i < N; ++i) {
    if (v.ended) {
      s_Mixer.temp[i] = 0.0f;
      continue;
    }
    s_Mixer.temp[i] = v.play.s0 + (v.play.s1 - v.play.s0) * (static_cast<float>(v.play.frac) * kInvOne);
    const std::uint64_t acc = v.play.frac + step;
    v.play.frac = static_cast<std::uint32_t>(acc);
    for (std::uint64_t adv = acc >> 32; adv > 0; --adv) {
      v.play.s0 = v.play.s1;
      v.play.s1 = NextVoiceSample(v);
      // pos follows s0, not the look-ahead s1, so the voice ends only when its last sample has
      // been played and has faded into the 0 behind it.
      if (++v.pos >= v.sample.numSamples && v.sample.loopEnd == 0) {
        v.ended = true;
        break;
      }
    }
  }
  if (v.p.filterOn) Filter(v.play, v.filterA);
  float target[kGains];
  // Effects are scaled by their own group, the effects group and the overall group; music voices
  // skip the effects group.
  const float group = s_Mixer.gainEnd[v.p.volGroup] * (v.p.music ? 1.0f : s_Mixer.gainEnd[SND_VOLGROUP_EFFECTS]) *
                      s_Mixer.gainEnd[SND_VOLGROUP_ALL];
  const float level = Square(v.p.vol / 127.0f) * Square(v.p.vol3D / 127.0f) * group;
  // A keyed-off voice aims for zero, so this block ramps it from its last gains to silence and it
  // can be dropped below without a click.
  TargetGains(v.releasing ? 0.0f : level, v.p.pan, v.p.span, v.p.sendA, v.p.sendB, target);
  Accumulate(v.play, target, v.p.studio);
  if (v.ended || v.releasing) EndVoice(slot);
}

// Mixes one block of a stream and adds the samples taken from the ring to g_StreamPlayed. The
// count includes the two held for interpolation, so it runs slightly ahead of what is heard.
void MixStreamBlock(int slot) {
  MixStream& s = s_Mixer.stream[slot];
  std::uint32_t played = 0;
  // Interpolation needs two samples before the first frame, and they are fetched here rather than
  // at allocation because a manually fed stream may have no data yet.
  if (!s.primed) {
    if (!NextStreamSample(s, s.play.s0)) return;
    played = 1;
    if (!NextStreamSample(s, s.play.s1)) {
      g_StreamPlayed[slot].fetch_add(played, std::memory_order_release);
      return;
    }
    ++played;
    s.primed = true;
  }
  // A voice that caught up with the data it was given waits in silence.
  if ((s.p.flags & SND_STREAM_MANUALARAMUPDATE) != 0 && s.avail <= 0) {
    g_StreamPlayed[slot].fetch_add(played, std::memory_order_release);
    return;
  }
  const std::uint64_t step = Step(static_cast<float>(s.p.frq) / SND_OUTPUT_RATE);
  bool starved = false;
  for (std::uint32_t i = 0; i < N; ++i) {
    if (starved) {
      s_Mixer.temp[i] = 0.0f;
      continue;
    }
    s_Mixer.temp[i] = s.play.s0 + (s.play.s1 - s.play.s0) * (static_cast<float>(s.play.frac) * kInvOne);
    const std::uint64_t acc = s.play.frac + step;
    for (std::uint64_t adv = acc >> 32; adv > 0; --adv) {
      std::int16_t next;
      if (!NextStreamSample(s, next)) {
        starved = true;   // waits for data at this very sample
        break;
      }
      s.play.s0 = s.play.s1;
      s.play.s1 = next;
      ++played;
    }
    if (!starved) s.play.frac = static_cast<std::uint32_t>(acc);
  }
  g_StreamPlayed[slot].fetch_add(played, std::memory_order_release);
  if (s.lpfOn) Filter(s.play, s.filterA);
  float target[kGains];
  const float level = Square(s.p.vol / 127.0f) * s_Mixer.gainEnd[SND_VOLGROUP_ALL];
  TargetGains(level, s.p.pan, s.p.span, s.p.auxa, s.p.auxb, target);
  Accumulate(s.play, target, s.p.studio);
}

// Takes the slot whatever it held, and a voice it replaces is not reported in g_VoiceDone. The
// decoder history must be set before s0 and s1 are decoded from it.
void StartVoiceAt(const Command& c) {
  MixVoice& v = s_Mixer.voice[c.slot];
  v = MixVoice();
  v.id = c.id;
  v.active = true;
  v.p = c.start;
  v.sample = c.start.sample;
  v.dec = SND_ADPCM_STATE{v.sample.adpcm.yn1, v.sample.adpcm.yn2};
  v.filterA = FilterCoefficient(v.p.filterFreq);
  v.play.s0 = NextVoiceSample(v);
  v.play.s1 = NextVoiceSample(v);
}

void SetControl(MixVoice& v, std::uint8_t ctrl, std::uint16_t value) {
  // The volume, pan and send controls are limited to 127. Bend and filter controls use the value
  // as it came.
  const std::uint8_t seven = static_cast<std::uint8_t>(value > 127 ? 127 : value);
  switch (ctrl) {
    case SND_CTRL_VOLUME: v.p.vol = seven; break;
    case SND_CTRL_PAN: v.p.pan = seven; break;
    case SND_CTRL_REVERB: v.p.sendA = seven; break;
    case SND_CTRL_AUXB: v.p.sendB = seven; break;
    case SND_CTRL_PITCHBEND: v.p.bend = value; break;
    case SND_CTRL_FILTER_SWITCH: v.p.filterOn = value >= 0x2000u; break;
    case SND_CTRL_FILTER_FREQ:
      v.p.filterFreq = value;
      // The coefficient costs two exponentials, so it is worked out when the control changes and
      // not in each block.
      v.filterA = FilterCoefficient(value);
      break;
    default: break;
  }
}

// Carries out one command. Commands to a running voice or stream must match the slot's present ID;
// one that arrives after the slot was given to another sound is dropped instead of changing the
// newcomer.
void Apply(const Command& c) {
  Mixer& m = s_Mixer;
  MixVoice* voice = c.slot < SND_MAX_VOICES && m.voice[c.slot].active && m.voice[c.slot].id == c.id
                        ? &m.voice[c.slot]
                        : nullptr;
  MixStream* stream = c.slot < SND_MAX_STREAMS && m.stream[c.slot].allocated && m.stream[c.slot].id == c.id
                          ? &m.stream[c.slot]
                          : nullptr;
  switch (c.type) {
    case CMD_VOICE_START: StartVoiceAt(c); break;
    case CMD_VOICE_CTRL:
      if (voice != nullptr) SetControl(*voice, c.ctrl.ctrl, c.ctrl.value);
      break;
    case CMD_VOICE_3D:
      if (voice != nullptr) {
        voice->p.vol3D = c.pos3D.vol3D;
        voice->p.doppler = c.pos3D.doppler;
        voice->p.pan = c.pos3D.pan;
        voice->p.span = c.pos3D.span;
      }
      break;
    case CMD_VOICE_KEYOFF:
      if (voice != nullptr) voice->releasing = true;
      break;
    case CMD_VOICE_KILL:
      if (voice != nullptr) EndVoice(c.slot);
      break;
    case CMD_SILENCE:
      for (int s = 0; s < m.voices; ++s) EndVoice(s);
      break;
    case CMD_GROUP_VOLUME: {
      GroupVolume& g = m.group[c.volume.group];
      g.target = c.volume.vol;
      g.blocks = c.volume.blocks;
      // Commands run before the group gains are worked out, so a change without a fade already
      // holds as the target of the coming block.
      if (g.blocks == 0)
        g.cur = g.target;
      else
        g.step = (g.target - g.cur) / static_cast<float>(g.blocks);
      break;
    }
    case CMD_OUTPUT_MODE: m.mode = c.mode; break;
    case CMD_AUX_SET:
      m.auxA[c.aux.studio] = c.aux.a;
      m.userA[c.aux.studio] = c.aux.userA;
      m.auxB[c.aux.studio] = c.aux.b;
      m.userB[c.aux.studio] = c.aux.userB;
      break;
    case CMD_AUX_DISABLE_USER:
      for (std::uint32_t s = 0; s < SND_MAX_STUDIOS; ++s) {
        // Removing the routine is enough to stop the use of its user pointer, since RunAux skips a
        // null routine.
        if (m.userA[s] == c.user) m.auxA[s] = nullptr;
        if (m.userB[s] == c.user) m.auxB[s] = nullptr;
      }
      break;
    case CMD_STREAM_ALLOC: {
      MixStream& s = m.stream[c.slot];
      // The slot is wiped, coefficients and filter included, so CMD_STREAM_ADPCM and
      // CMD_STREAM_LPF take hold only when they come after the allocation.
      s = MixStream();
      s.id = c.id;
      s.allocated = true;
      s.p = c.stream;
      s.active = false;
      if ((c.stream.flags & SND_STREAM_INACTIVE) == 0) {
        s.active = true;
        s.avail = (c.stream.flags & SND_STREAM_MANUALARAMUPDATE) != 0 ? 0 : INT64_MAX;
      }
      break;
    }
    case CMD_STREAM_FREE:
      if (stream != nullptr) *stream = MixStream();
      break;
    case CMD_STREAM_ACTIVATE:
      if (stream != nullptr) {
        stream->active = true;
        stream->primed = false;
        stream->readIndex = 0;
        stream->play = Playback();
        stream->dec = SND_ADPCM_STATE{stream->adpcm.yn1, stream->adpcm.yn2};
        // Restarts at the head of the ring with what has been reported so far, at most one ring.
        // With a ring of 4096 samples, 1000 reported gives 1000, and 9000 gives 4096.
        stream->avail = (stream->p.flags & SND_STREAM_MANUALARAMUPDATE) != 0
                            ? static_cast<std::int64_t>(stream->reported < stream->p.samples ? stream->reported
                                                                                              : stream->p.samples)
                            : INT64_MAX;
      }
      break;
    case CMD_STREAM_DEACTIVATE:
      if (stream != nullptr) stream->active = false;
      break;
    case CMD_STREAM_MIX:
      if (stream != nullptr) {
        stream->p.vol = c.mix.vol > 127 ? 127 : c.mix.vol;
        stream->p.pan = c.mix.pan > 127 ? 127 : c.mix.pan;
        stream->p.span = c.mix.span > 127 ? 127 : c.mix.span;
        stream->p.auxa = c.mix.auxa > 127 ? 127 : c.mix.auxa;
        stream->p.auxb = c.mix.auxb > 127 ? 127 : c.mix.auxb;
      }
      break;
    case CMD_STREAM_FRQ:
      if (stream != nullptr) stream->p.frq = c.frq;
      break;
    case CMD_STREAM_ADPCM:
      if (stream != nullptr) stream->adpcm = c.adpcm;
      break;
    case CMD_STREAM_UPDATE:
      if (stream != nullptr) {
        stream->reported += c.samples;
        if (stream->active && stream->avail != INT64_MAX) {
          stream->avail += c.samples;
          // No more than one ring of data can be waiting: with 4096 samples, 3000 left and 2000
          // new ones make 4096.
          if (stream->avail > stream->p.samples) stream->avail = stream->p.samples;
        }
      }
      break;
    case CMD_AUX_PARAMS:
      // Called during the command pass, before RunAux, so the effect does not see its settings
      // change in the middle of a block.
      if (c.auxParams.apply != nullptr) c.auxParams.apply(c.auxParams.work, c.auxParams.values);
      break;
    case CMD_STREAM_LPF:
      if (stream != nullptr) {
        stream->lpfOn = c.lpf.on != 0;
        stream->filterA = FilterCoefficient(c.lpf.freq);
      }
      break;
  }
}

// Lets an effect work on an aux bus in place and adds the result to the main bus. The dry signal
// is there already, so whatever the effect leaves in the bus comes on top. Without a routine the
// bus is dropped and the sends to it are not heard.
void RunAux(SND_AUX_CALLBACK callback, void* user, float (*bus)[N]) {
  if (callback == nullptr) return;
  SND_AUX_INFO info{bus[0], bus[1], bus[2], N};
  callback(SND_AUX_REASON_BUFFERUPDATE, &info, user);
  for (int c = 0; c < 3; ++c)
    for (std::uint32_t i = 0; i < N; ++i) s_Mixer.bus[0][0][c][i] += bus[c][i];
}

std::int16_t ToSample(float v) {
  // Limits before converting, as a float outside the range has no defined 16-bit value. The
  // negated test sends NaN to the lower limit too.
  if (!(v > -32768.0f)) return -32768;
  if (v >= 32767.0f) return 32767;
  return static_cast<std::int16_t>(std::lrint(v));
}

}  // namespace

// The cutoff falls exponentially with strength: 0 gives 16000 Hz, half strength about 574 Hz and
// 0x3FFF about 21 Hz. Larger strengths count as 0x3FFF.
float FilterCoefficient(std::uint16_t strength) {
  const float s = (strength > 0x3FFFu ? 0x3FFFu : strength) / 16383.0f;
  const float cutoff = 16000.0f * std::exp2(-9.6f * s);
  return 1.0f - std::exp(-2.0f * 3.14159265f * cutoff / SND_OUTPUT_RATE);
}

// Rebuilds the mixer in place, without a second Mixer as a temporary. Nothing here locks, so
// MixerDMACallback must not run meanwhile.
void MixerReset(std::uint8_t voices) {
  s_Mixer.~Mixer();
  new (&s_Mixer) Mixer();
  s_Mixer.voices = voices;
  for (int g = 0; g < 256; ++g) s_Mixer.gainStart[g] = s_Mixer.gainEnd[g] = 1.0f;
}

void MixerApplyCommands() { MixerApplyCommandsFrom(Apply); }

// Makes one block. The order matters: commands first so they count for this block, then the group
// gains the sources read, then the sources, then the aux routines that need complete buses, and
// the output last.
void MixerDMACallback() {
  Mixer& m = s_Mixer;
  MixerApplyCommands();
  for (int g = 0; g < 256; ++g) {
    GroupVolume& v = m.group[g];
    m.gainStart[g] = m.gainEnd[g];
    if (v.blocks > 0) {
      v.cur += v.step;
      // The last step sets the target itself, so rounding in the repeated additions does not
      // remain in the volume.
      if (--v.blocks == 0) v.cur = v.target;
    }
    m.gainEnd[g] = Square(v.cur / 127.0f);
  }
  std::memset(m.bus, 0, sizeof m.bus);
  for (int s = 0; s < m.voices; ++s)
    if (m.voice[s].active) MixVoiceBlock(s);
  for (int s = 0; s < static_cast<int>(SND_MAX_STREAMS); ++s)
    if (m.stream[s].allocated && m.stream[s].active) MixStreamBlock(s);
  for (std::uint32_t studio = 0; studio < SND_MAX_STUDIOS; ++studio) {
    RunAux(m.auxA[studio], m.userA[studio], m.bus[1][studio]);
    RunAux(m.auxB[studio], m.userB[studio], m.bus[2][studio]);
  }
  // The two output buffers alternate, so a block is written while the interface may still be
  // playing the one before it.
  std::int16_t* out = m.out[m.outIndex];
  m.outIndex ^= 1;
  const float* l = m.bus[0][0][0];
  const float* r = m.bus[0][0][1];
  const float* rear = m.bus[0][0][2];
  for (std::uint32_t i = 0; i < N; ++i) {
    float left = l[i], right = r[i];
    if (m.mode == SND_OUTPUTMODE_MONO) {
      left = right = 0.5f * (left + right);
    } else if (m.mode == SND_OUTPUTMODE_SURROUND) {
      // Matrix surround: the rear reaches both sides in opposite phase.
      left -= kRearGain * rear[i];
      right += kRearGain * rear[i];
    }
    out[2 * i] = ToSample(left);
    out[2 * i + 1] = ToSample(right);
  }
  g_BlocksMixed.fetch_add(1, std::memory_order_release);
  AIInitDMA(out, AI_DMA_BLOCK_BYTES);
}

}  // namespace sonora
