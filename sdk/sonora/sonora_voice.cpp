// Voices on the main thread: starting sounds, their controllers, the slots
// and which voice takes over when all are busy.
#include "sdk/os/os.h"
#include "sdk/sonora/sonora_internal.h"

namespace sonora {

namespace {

// IDs carry the slot in their low bits and a per-slot generation above it,
// so an ID of a voice that ended never matches the slot's next voice.
constexpr std::uint32_t kSlotBits = 6u;
// Generation 2 in slot 5 gives the ID 0x85: 2 << 6 is 128, plus 5.
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1u;
// Generations run from 1 to one below this limit, so the upper 26 bits of an ID are never all
// zeros or all ones.
constexpr std::uint32_t kGenerationLimit = (1u << (32u - kSlotBits)) - 1u;

// The mixer reports an ended voice by storing its ID in g_VoiceDone, while the shadow keeps the
// ID. A slot is therefore busy only if it has an ID and that ID has not been reported as done.
bool SlotBusy(int slot) {
  const VoiceShadow& v = g_Kit.voice[slot];
  return v.id != kNoVoice && g_VoiceDone[slot].load(std::memory_order_acquire) != v.id;
}

// These three controllers take 0 to 0x3FFF; the rest are treated as 0 to 127.
bool Is14Bit(std::uint8_t ctrl) {
  return ctrl == SND_CTRL_FILTER_FREQ || ctrl == SND_CTRL_FILTER_SWITCH || ctrl == SND_CTRL_PITCHBEND;
}

std::uint8_t Clamp7(std::uint32_t value) { return static_cast<std::uint8_t>(value > 127u ? 127u : value); }

// Picks the slot for a new voice: a free one, else the oldest of the lowest
// priority not above the new one; -1 when every voice matters more.
int ChooseSlot(std::uint8_t priority, bool music) {
  int musicCount = 0;
  for (int s = 0; s < g_Kit.voices; ++s)
    if (SlotBusy(s) && g_Kit.voice[s].music) ++musicCount;
  // A musicVoices of 0 means no limit. Once music is at its limit, a new music voice may not take
  // a free slot and has to replace another music voice.
  const bool musicFull = music && g_Kit.musicVoices != 0 && musicCount >= g_Kit.musicVoices;
  if (!musicFull) {
    for (int s = 0; s < g_Kit.voices; ++s)
      if (!SlotBusy(s)) return s;
  }
  int best = -1;
  for (int s = 0; s < g_Kit.voices; ++s) {
    const VoiceShadow& v = g_Kit.voice[s];
    if (musicFull && !v.music) continue;
    if (v.priority > priority) continue;
    // The serial grows with each start, so the smaller one is older. With priorities 5, 3 and 3,
    // serials 9, 7 and 4 and a new priority of 4, the third voice is chosen. Voices of equal
    // priority can be replaced too.
    if (best < 0 || v.priority < g_Kit.voice[best].priority ||
        (v.priority == g_Kit.voice[best].priority && v.serial < g_Kit.voice[best].serial))
      best = s;
  }
  return best;
}

}  // namespace

// The slot taken from the ID is compared with the voice count before it is used as an index. Gives
// -1 for an ID that was replaced, killed or reported as done.
int PlayingSlot(std::uint32_t vid) {
  if (!g_Kit.installed || vid == kNoVoice) return -1;
  const int slot = static_cast<int>(vid & kSlotMask);
  if (slot >= g_Kit.voices || g_Kit.voice[slot].id != vid) return -1;
  return SlotBusy(slot) ? slot : -1;
}

const FxEntry* FindSound(std::uint16_t fid) { return g_Kit.fxIndex != nullptr ? g_Kit.fxIndex[fid] : nullptr; }

// 0xFF marks a sound without an assignment, which then uses the group from its pool entry.
std::uint8_t VolumeGroupOf(const FxEntry& entry) {
  const std::uint8_t assigned = g_Kit.fxVolGroup[entry.fxID];
  return assigned != 0xFFu ? assigned : entry.volGroup;
}

// Applies the list in order, so a later entry for the same controller wins. Controllers not named
// in the switch are skipped, and a null list changes nothing.
void ApplyParameters(VoiceStartData& data, std::uint32_t count, const SND_PARAMETER* para) {
  for (std::uint32_t i = 0; i < count && para != nullptr; ++i) {
    const std::uint8_t ctrl = para[i].ctrl;
    const std::uint16_t value = para[i].value;
    // Both widths are worked out first and each case takes the one its controller uses.
    const std::uint8_t seven = Is14Bit(ctrl) ? Clamp7(value >> 7) : Clamp7(value);
    const std::uint16_t fourteen =
        static_cast<std::uint16_t>(Is14Bit(ctrl) ? (value > 0x3FFFu ? 0x3FFFu : value) : (value > 127u ? 127u : value) << 7);
    switch (ctrl) {
      case SND_CTRL_VOLUME: data.vol = seven; break;
      case SND_CTRL_PAN: data.pan = seven; break;
      case SND_CTRL_REVERB: data.sendA = seven; break;
      case SND_CTRL_AUXB: data.sendB = seven; break;
      case SND_CTRL_PITCHBEND: data.bend = fourteen; break;
      // The switch is a 14-bit controller that counts as on from the middle of its range, 0x2000.
      case SND_CTRL_FILTER_SWITCH: data.filterOn = fourteen >= 0x2000u; break;
      case SND_CTRL_FILTER_FREQ: data.filterFreq = fourteen; break;
      default: break;
    }
  }
}

// Claims a slot, records the voice in the shadow and posts its start. Replacing a voice overwrites
// the shadow's ID, so the old ID stops matching at once. Fails only if ChooseSlot finds nothing.
std::uint32_t StartVoice(const FxEntry& entry, VoiceStartData data, std::uint8_t priority, bool music) {
  const int slot = ChooseSlot(priority, music);
  if (slot < 0) return SND_ID_ERROR;
  VoiceShadow& v = g_Kit.voice[slot];
  std::uint32_t generation = v.generation + 1u;
  if (generation >= kGenerationLimit) generation = 1u;
  v.generation = generation;
  v.id = generation << kSlotBits | static_cast<std::uint32_t>(slot);
  v.fxID = entry.fxID;
  v.groupID = entry.groupID;
  v.priority = priority;
  v.music = music;
  v.serial = ++g_Kit.serial;
  // The command carries a copy of the sample's description, but its data pointer still leads into
  // audio memory. That is why sndPopGroup kills the voices of a group before giving its memory
  // back.
  data.sample = entry.sample;
  data.bendUp = entry.bendUp;
  data.bendDown = entry.bendDown;
  data.volGroup = VolumeGroupOf(entry);
  data.music = music;
  Command c{};
  c.type = CMD_VOICE_START;
  c.slot = static_cast<std::uint8_t>(slot);
  c.id = v.id;
  c.start = data;
  Post(c);
  return v.id;
}

// Clears the shadow at once, without waiting for the mixer, so the slot counts as free right away.
// The command number is kept in releaseSeq so that a push can wait until the mixer has caught up.
void KillVoice(int slot) {
  VoiceShadow& v = g_Kit.voice[slot];
  if (v.id == kNoVoice) return;
  Command c{};
  c.type = CMD_VOICE_KILL;
  c.slot = static_cast<std::uint8_t>(slot);
  c.id = v.id;
  v.id = kNoVoice;
  g_Kit.releaseSeq = Post(c);
}

}  // namespace sonora

using namespace sonora;

std::uint32_t sndFXStartParaInfo(std::uint16_t fid, std::uint8_t vol, std::uint8_t pan, std::uint8_t studio,
                                 const SND_PARAMETER_INFO* para) {
  if (!g_Kit.installed) return SND_ID_ERROR;
  const FxEntry* entry = FindSound(fid);
  if (entry == nullptr) {
    OSReport("sndFXStart: sound %u is not in a pushed group\n", fid);
    return SND_ID_ERROR;
  }
  if (studio >= g_Kit.studios) studio = 0;
  VoiceStartData data{};
  // 255 keeps the sound's own; other values above 127 count as 127.
  data.vol = vol == SND_OWN_SETTING ? entry->vol : (vol > 127 ? 127 : vol);
  data.pan = pan == SND_OWN_SETTING ? entry->pan : (pan > 127 ? 127 : pan);
  data.span = 0;
  data.bend = 0x2000u;
  data.studio = studio;
  data.vol3D = 127.0f;
  data.doppler = 1.0f;
  // Applied after the defaults, so a volume or pan in the list overrides the arguments. 0x2000
  // above is the middle of the 14-bit bend range.
  if (para != nullptr) ApplyParameters(data, para->numPara, para->paraArray);
  return StartVoice(*entry, data, entry->priority, false);
}

std::uint32_t sndFXStart(std::uint16_t fid, std::uint8_t vol, std::uint8_t pan) {
  return sndFXStartParaInfo(fid, vol, pan, 0, nullptr);
}

std::uint32_t sndFXCheck(std::uint32_t vid) { return PlayingSlot(vid) >= 0 ? vid : SND_ID_ERROR; }

// The shadow keeps its ID, so the voice still counts as playing and holds its slot until the mixer
// reports it done.
bool sndFXKeyOff(std::uint32_t vid) {
  const int slot = PlayingSlot(vid);
  if (slot < 0) return false;
  Command c{};
  c.type = CMD_VOICE_KEYOFF;
  c.slot = static_cast<std::uint8_t>(slot);
  c.id = vid;
  g_Kit.releaseSeq = Post(c);
  return true;
}

namespace {

bool PostControl(std::uint32_t vid, std::uint8_t ctrl, std::uint16_t value) {
  const int slot = PlayingSlot(vid);
  if (slot < 0) return false;
  Command c{};
  c.type = CMD_VOICE_CTRL;
  c.slot = static_cast<std::uint8_t>(slot);
  c.id = vid;
  c.ctrl.ctrl = ctrl;
  c.ctrl.value = value;
  Post(c);
  return true;
}

}  // namespace

// Values of the other width are scaled: a 7-bit value fills the top of a
// 14-bit controller, a 14-bit value gives its top 7 bits.
bool sndFXCtrl14(std::uint32_t vid, std::uint8_t ctrl, std::uint16_t value) {
  // 0x2000 sent to the volume becomes 0x2000 >> 7 = 64; for a 14-bit controller it passes
  // unchanged.
  return PostControl(vid, ctrl, Is14Bit(ctrl) ? static_cast<std::uint16_t>(value > 0x3FFFu ? 0x3FFFu : value)
                                              : Clamp7(value >> 7));
}

bool sndFXCtrl(std::uint32_t vid, std::uint8_t ctrl, std::uint8_t value) {
  // A 7-bit 127 becomes 127 << 7 = 0x3F80, so the very top of a 14-bit controller is reached only
  // through sndFXCtrl14.
  return PostControl(vid, ctrl, Is14Bit(ctrl) ? static_cast<std::uint16_t>(Clamp7(value) << 7) : Clamp7(value));
}

// The sound need not be pushed: the table is indexed by ID, and pushing or popping groups leaves
// it alone. No command is posted; StartVoice reads the assignment when a voice starts.
bool sndFXAssignVolGroup2FXId(std::uint16_t fid, std::uint8_t volGroup) {
  if (!g_Kit.installed || volGroup >= SND_VOLGROUP_EFFECTS) return false;
  g_Kit.fxVolGroup[fid] = volGroup;
  return true;
}
