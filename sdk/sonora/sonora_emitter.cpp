// Positioned sounds: emitters, the studios' listeners, and what distance,
// direction and motion make of a voice's volume, pan, surround pan and pitch.
#include <cmath>
#include <cstring>

#include "sdk/os/os.h"
#include "sdk/sonora/sonora_internal.h"

namespace sonora {

namespace {

// Keeps a list of positioned sounds and derives how each is heard from where it stands to its
// studio's listener. Place works that out, StartEmitterVoice begins a voice with it and
// SendPlacement passes changes to a voice already playing. Refresh moves an emitter between
// playing and waiting and drops it once its voice has ended; the update calls and the service run
// it. Emitters and listeners sit in linked lists made of the callers' own records, which must stay
// valid while listed.
enum EmitterState : std::uint8_t {
  EMITTER_NONE = 0,
  EMITTER_PLAYING = 1,
  EMITTER_WAITING = 2,   // out of range, starts again when it comes back
};

constexpr std::uint32_t kLooseEmitters = 32u;
constexpr float kNear = 1e-4f;
constexpr float kMinDoppler = 0.25f;
constexpr float kMaxDoppler = 4.0f;

// Emitters added without a record of the caller's.
SND_EMITTER s_Loose[kLooseEmitters];
bool s_LooseUsed[kLooseEmitters];

struct Placement {
  float vol3D;   // 0 to 127
  // 64 is the middle for pan; a span of 0 is straight ahead and 127 straight behind.
  std::uint8_t pan, span;
  float doppler;
  bool inRange;
};

SND_FVECTOR Sub(const SND_FVECTOR& a, const SND_FVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const SND_FVECTOR& a, const SND_FVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
SND_FVECTOR Cross(const SND_FVECTOR& a, const SND_FVECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
SND_FVECTOR Normal(const SND_FVECTOR& v) {
  const float length = std::sqrt(Dot(v, v));
  // Too short a vector, or one with a NaN, gives zero rather than a division by almost nothing.
  if (!(length > kNear)) return {0.0f, 0.0f, 0.0f};
  return {v.x / length, v.y / length, v.z / length};
}

std::uint8_t To7(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 127.0f) return 127;
  return static_cast<std::uint8_t>(v + 0.5f);
}

// Listeners are added at the head of the list, so of two in one studio the later one counts.
const SND_LISTENER* ListenerOf(std::uint8_t studio) {
  for (const SND_LISTENER* l = g_Kit.listeners; l != nullptr; l = l->next)
    if (l->studio == studio) return l;
  return nullptr;
}

Placement Place(const SND_EMITTER& e) {
  const SND_LISTENER* li = ListenerOf(e.studio);
  // Without a listener the sound counts as in range and plays centred at its full maximum volume.
  if (li == nullptr) return Placement{static_cast<float>(e.maxVol), 64, 0, 1.0f, true};
  const SND_FVECTOR d = Sub(e.pos, li->pos);
  const float dist = std::sqrt(Dot(d, d));
  Placement p{0.0f, 64, 0, 1.0f, false};
  // This turns away a maxDis of zero, below zero or NaN too, so the division below has a positive
  // divisor.
  if (!(dist < e.maxDis)) return p;
  p.inRange = true;
  const float a = 1.0f - dist / e.maxDis;
  const float comp = e.comp > 0.0f ? e.comp : 0.0f;
  // At half the maximum distance a is 0.5; with comp 1 the shape is 0.25, and volumes from 27 to
  // 127 give 27 + 100 * 0.25 = 52 before the listener's own volume. A comp of 0 or less falls off
  // in a straight line.
  const float shape = std::pow(a, 1.0f + comp);
  p.vol3D = (e.minVol + (static_cast<float>(e.maxVol) - e.minVol) * shape) * (li->vol / 127.0f);
  if (dist > kNear) {
    const SND_FVECTOR u = {d.x / dist, d.y / dist, d.z / dist};
    const float side = Dot(u, li->right);
    const float ahead = Dot(u, li->heading);
    p.pan = To7(63.5f * (1.0f + side));
    p.span = To7(63.5f * (1.0f - ahead));
    if ((e.flags & SND_EMITTER_DOPPLER) != 0 && li->soundSpeed > 0.0f) {
      // Both speeds along the line between them: the listener's towards the
      // source, the source's towards the listener.
      const float towardsSource = Dot(li->dir, u);
      const float towardsListener = -Dot(e.dir, u);
      // Both dir vectors are velocities in the unit of soundSpeed. At a sound speed of 340, a
      // still listener and a source approaching at 34 give 340 / 306, a pitch ratio of about 1.11.
      float ratio = (li->soundSpeed + towardsSource) / (li->soundSpeed - towardsListener);
      if (!(ratio > kMinDoppler)) ratio = kMinDoppler;
      if (ratio > kMaxDoppler) ratio = kMaxDoppler;
      p.doppler = ratio;
    }
  }
  return p;
}

void Link(SND_EMITTER* e) {
  e->prev = nullptr;
  e->next = g_Kit.emitters;
  if (g_Kit.emitters != nullptr) g_Kit.emitters->prev = e;
  g_Kit.emitters = e;
}

// Ends the emitter's record keeping but not its voice, so a caller that wants silence has to stop
// the voice first: voiceID is lost here.
void Unlink(SND_EMITTER* e) {
  if (e->prev != nullptr)
    e->prev->next = e->next;
  else if (g_Kit.emitters == e)
    g_Kit.emitters = e->next;
  if (e->next != nullptr) e->next->prev = e->prev;
  e->next = e->prev = nullptr;
  e->state = EMITTER_NONE;
  e->voiceID = SND_ID_ERROR;
  for (std::uint32_t i = 0; i < kLooseEmitters; ++i)
    if (e == &s_Loose[i]) s_LooseUsed[i] = false;
}

// Compares addresses without reading the record, so it may be asked about one that has never been
// filled in.
bool IsLinked(const SND_EMITTER* e) {
  for (const SND_EMITTER* l = g_Kit.emitters; l != nullptr; l = l->next)
    if (l == e) return true;
  return false;
}

std::uint32_t StartEmitterVoice(SND_EMITTER& e, const Placement& p) {
  const FxEntry* entry = FindSound(e.fxID);
  if (entry == nullptr) return SND_ID_ERROR;
  VoiceStartData data{};
  data.vol = 127;
  data.bend = 0x2000u;
  data.studio = e.studio;
  ApplyParameters(data, e.numPara, e.para);
  data.pan = p.pan;
  data.span = p.span;
  data.vol3D = p.vol3D;
  data.doppler = p.doppler;
  return StartVoice(*entry, data, entry->priority, false);
}

void SendPlacement(const SND_EMITTER& e, const Placement& p) {
  const int slot = PlayingSlot(e.voiceID);
  if (slot < 0) return;
  Command c{};
  c.type = CMD_VOICE_3D;
  c.slot = static_cast<std::uint8_t>(slot);
  c.id = e.voiceID;
  c.pos3D.vol3D = p.vol3D;
  c.pos3D.doppler = p.doppler;
  c.pos3D.pan = p.pan;
  c.pos3D.span = p.span;
  Post(c);
}

// One emitter after a change or at the service: ended voices take the
// emitter away; restartable ones stop out of range and start again in it.
void Refresh(SND_EMITTER& e, bool moved) {
  // moved says whether a new placement is sent to a playing voice. The service passes false, so
  // there it handles ended voices and crossings of the range alone.
  const Placement p = Place(e);
  if (e.state == EMITTER_PLAYING) {
    if (PlayingSlot(e.voiceID) < 0) {
      // e may be a pool record that is free from here on, so callers fetch the next link before
      // calling.
      Unlink(&e);
      return;
    }
    // Emitters without the flag keep their voice out of range, at a volume of 0 once the placement
    // is sent.
    if ((e.flags & SND_EMITTER_RESTARTABLE) != 0 && !p.inRange) {
      const int slot = PlayingSlot(e.voiceID);
      if (slot >= 0) KillVoice(slot);
      e.voiceID = SND_ID_ERROR;
      e.state = EMITTER_WAITING;
      return;
    }
    if (moved) SendPlacement(e, p);
  } else if (e.state == EMITTER_WAITING && p.inRange) {
    e.voiceID = StartEmitterVoice(e, p);
    if (e.voiceID == SND_ID_ERROR) {
      Unlink(&e);
      return;
    }
    e.state = EMITTER_PLAYING;
  }
}

}  // namespace

void ResetEmitters() {
  g_Kit.emitters = nullptr;
  g_Kit.listeners = nullptr;
  std::memset(s_LooseUsed, 0, sizeof s_LooseUsed);
}

void ServiceEmitters() {
  for (SND_EMITTER* e = g_Kit.emitters; e != nullptr;) {
    SND_EMITTER* next = e->next;
    Refresh(*e, /*moved=*/false);
    e = next;
  }
}

}  // namespace sonora

using namespace sonora;

std::uint32_t sndAddEmitter2StudioPara(SND_EMITTER* em, const SND_FVECTOR* pos, const SND_FVECTOR* dir, float maxDis,
                                       float comp, std::uint32_t flags, std::uint16_t fxid, std::uint8_t maxVol,
                                       std::uint8_t minVol, std::uint8_t studio, const SND_PARAMETER_INFO* para) {
  if (!g_Kit.installed || pos == nullptr) return SND_ID_ERROR;
  if (em != nullptr && IsLinked(em)) sndRemoveEmitter(em);
  if (em == nullptr) {
    for (std::uint32_t i = 0; i < kLooseEmitters && em == nullptr; ++i)
      if (!s_LooseUsed[i]) {
        s_LooseUsed[i] = true;
        em = &s_Loose[i];
      }
    if (em == nullptr) {
      OSReport("sndAddEmitter: refused sound %u: every kit-kept emitter is in use\n", fxid);
      return SND_ID_ERROR;
    }
  }
  SND_EMITTER& e = *em;
  e.pos = *pos;
  e.dir = dir != nullptr ? *dir : SND_FVECTOR{0.0f, 0.0f, 0.0f};
  e.maxDis = maxDis;
  e.comp = comp;
  e.flags = flags;
  e.fxID = fxid;
  e.maxVol = maxVol > 127 ? 127 : maxVol;
  e.minVol = minVol > 127 ? 127 : minVol;
  e.studio = studio < g_Kit.studios ? studio : 0;
  e.numPara = 0;
  // The parameters are copied because a restart needs them long after this call; those past the
  // limit are dropped.
  if (para != nullptr && para->paraArray != nullptr) {
    e.numPara = para->numPara < SND_EMITTER_MAX_PARAMETERS ? para->numPara : SND_EMITTER_MAX_PARAMETERS;
    for (std::uint32_t i = 0; i < e.numPara; ++i) e.para[i] = para->paraArray[i];
  }
  e.voiceID = SND_ID_ERROR;
  const Placement p = Place(e);
  // A hard start plays even out of range. Otherwise an emitter out of range has to be restartable
  // to be kept at all.
  if (p.inRange || (flags & SND_EMITTER_HARDSTART) != 0) {
    e.voiceID = StartEmitterVoice(e, p);
    if (e.voiceID == SND_ID_ERROR) {
      e.state = EMITTER_NONE;
      Unlink(&e);
      return SND_ID_ERROR;
    }
    e.state = EMITTER_PLAYING;
  } else if ((flags & SND_EMITTER_RESTARTABLE) != 0) {
    e.state = EMITTER_WAITING;
  } else {
    Unlink(&e);
    return SND_ID_ERROR;
  }
  Link(&e);
  // An emitter that begins by waiting returns SND_ID_ERROR here although it is in the list.
  return e.voiceID;
}

bool sndUpdateEmitter(SND_EMITTER* em, const SND_FVECTOR* pos, const SND_FVECTOR* dir, std::uint8_t maxVol,
                      std::uint8_t studio) {
  if (!g_Kit.installed || em == nullptr || !IsLinked(em)) return false;
  if (pos != nullptr) em->pos = *pos;
  if (dir != nullptr) em->dir = *dir;
  em->maxVol = maxVol > 127 ? 127 : maxVol;
  em->studio = studio < g_Kit.studios ? studio : 0;
  // Without the continuous flag the new position and volume are stored and serve the range check,
  // but a playing voice does not hear of them.
  Refresh(*em, (em->flags & SND_EMITTER_CONTINUOUS) != 0);
  return true;
}

bool sndRemoveEmitter(SND_EMITTER* em) {
  if (!g_Kit.installed || em == nullptr || !IsLinked(em)) return false;
  const int slot = PlayingSlot(em->voiceID);
  if (slot >= 0) sndFXKeyOff(em->voiceID);
  Unlink(em);
  return true;
}

bool sndCheckEmitter(SND_EMITTER* em) {
  if (!g_Kit.installed || em == nullptr || !IsLinked(em)) return false;
  if (em->state == EMITTER_PLAYING && PlayingSlot(em->voiceID) < 0) {
    Unlink(em);
    return false;
  }
  return true;
}

std::uint32_t sndEmitterVoiceID(SND_EMITTER* em) {
  if (!sndCheckEmitter(em)) return SND_ID_ERROR;
  return em->voiceID;
}

bool sndAddListenerEx(SND_LISTENER* li, const SND_FVECTOR* pos, const SND_FVECTOR* dir, const SND_FVECTOR* heading,
                      const SND_FVECTOR* up, float frontSurDis, float backSurDis, float soundSpeed,
                      float volPosOffset, std::uint32_t flags, std::uint8_t vol, std::uint8_t studio) {
  if (!g_Kit.installed || li == nullptr || pos == nullptr || heading == nullptr || up == nullptr) return false;
  for (const SND_LISTENER* l = g_Kit.listeners; l != nullptr; l = l->next)
    if (l == li) return false;
  li->frontSurDis = frontSurDis;
  li->backSurDis = backSurDis;
  li->soundSpeed = soundSpeed;
  li->volPosOffset = volPosOffset;
  li->flags = flags;
  li->studio = studio < g_Kit.studios ? studio : 0;
  li->prev = nullptr;
  li->next = g_Kit.listeners;
  if (g_Kit.listeners != nullptr) g_Kit.listeners->prev = li;
  // Has to be listed before the update below, which refuses a listener it cannot find.
  g_Kit.listeners = li;
  return sndUpdateListener(li, pos, dir, heading, up, vol, li->studio);
}

bool sndUpdateListener(SND_LISTENER* li, const SND_FVECTOR* pos, const SND_FVECTOR* dir, const SND_FVECTOR* heading,
                       const SND_FVECTOR* up, std::uint8_t vol, std::uint8_t studio) {
  if (!g_Kit.installed || li == nullptr) return false;
  bool linked = false;
  for (const SND_LISTENER* l = g_Kit.listeners; l != nullptr; l = l->next)
    if (l == li) linked = true;
  if (!linked) return false;
  if (pos != nullptr) li->pos = *pos;
  // A missing direction means standing still, while a missing position, heading or up keeps the
  // old one.
  li->dir = dir != nullptr ? *dir : SND_FVECTOR{0.0f, 0.0f, 0.0f};
  if (heading != nullptr) li->heading = Normal(*heading);
  if (up != nullptr) li->up = Normal(*up);
  // With heading (0, 0, -1) and up (0, 1, 0) this gives (1, 0, 0). If the two are parallel it is
  // zero and sounds stay in the middle.
  li->right = Normal(Cross(li->heading, li->up));
  li->vol = vol > 127 ? 127 : vol;
  li->studio = studio < g_Kit.studios ? studio : 0;
  for (SND_EMITTER* e = g_Kit.emitters; e != nullptr;) {
    SND_EMITTER* next = e->next;
    if (e->studio == li->studio) Refresh(*e, (e->flags & SND_EMITTER_CONTINUOUS) != 0);
    e = next;
  }
  return true;
}

bool sndRemoveListener(SND_LISTENER* li) {
  if (!g_Kit.installed || li == nullptr) return false;
  for (SND_LISTENER* l = g_Kit.listeners; l != nullptr; l = l->next) {
    if (l != li) continue;
    if (l->prev != nullptr)
      l->prev->next = l->next;
    else
      g_Kit.listeners = l->next;
    // If this leaves a studio without a listener, its waiting emitters count as in range and start
    // at the next service.
    if (l->next != nullptr) l->next->prev = l->prev;
    l->next = l->prev = nullptr;
    return true;
  }
  return false;
}
