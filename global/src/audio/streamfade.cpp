// The stream tracks' fades: a stream's volume moved between two values over
// some milliseconds, with a callback at the end.
#include "global/src/audio/streamtrack.h"

namespace AudioStreamTrack {

namespace {

// The volume between the fade's ends as the fade stores it (8 bits).
u32 Current(const FadeManager::STREAM_FADE_CTRL& fade) {
  // Signed ends give a downward fade a negative difference: from 200 to 0 at Interp 0.25 the
  // result is 200 + 0.25 * -200 = 150.
  const s32 start = static_cast<s32>(fade.StartVol);
  const s32 end = static_cast<s32>(fade.EndVol);
  return static_cast<u32>(static_cast<s32>(static_cast<f32>(start) + fade.Interp * static_cast<f32>(end - start))) &
         0xFFu;
}

}  // namespace

// Flipping bit 1 and subtracting 2 extends the sign of a two-bit number: 3 becomes (3 ^ 2) - 2 =
// -1, and 1 becomes (1 ^ 2) - 2 = 1.
s32 StoreGroup(VOLUME_GROUP group) {
  // Two bits read back signed: 0, 1, -2, -1.
  return ((static_cast<s32>(group) & 3) ^ 2) - 2;
}

f32 StoredGroupLevel(s32 storedGroup) {
  return Audio::MasterVolume::GetVolume(static_cast<VOLUME_GROUP>(storedGroup));
}

FadeManager::FadeManager() : m_Fades(TRACK_POOL_GROWTH, TRACK_POOL_GROWTH), m_dT(0.0f), m_Pass(0) {}

// Does not look for a fade the stream already has; callers remove or change that one first.
// Lengths above FADE_MAX_LENGTH are cut to it, and volumes keep their low 8 bits.
void FadeManager::AddFade(AudioStream* stream, u32 startVol, u32 endVol, VOLUME_GROUP group, u32 length,
                          const Function<void (*)()>& callback) {
  STREAM_FADE_CTRL* fade = m_Fades.AllocateAtEnd();
  if (fade == nullptr) return;
  fade->Callback = callback;
  fade->pStream = stream;
  fade->Interp = 0.0f;
  fade->FadeLength = length > FADE_MAX_LENGTH ? FADE_MAX_LENGTH : length;
  fade->StartVol = startVol & 0xFFu;
  fade->EndVol = endVol & 0xFFu;
  fade->VolumeGroup = StoreGroup(group);
  // Counts as visited in the current pass, so a fade added by a callback during UpdateAll first
  // moves in the next one.
  fade->Pass = m_Pass;
}

FadeManager::STREAM_FADE_CTRL* FadeManager::FindFade(AudioStream* stream) {
  for (tzDLListIterator<STREAM_FADE_CTRL> it = m_Fades.GetIterator(); !it.Done(); it.Next())
    if (it.Value().pStream == stream) return &it.Value();
  return nullptr;
}

void FadeManager::Remove(STREAM_FADE_CTRL* fade) {
  for (tzDLListIterator<STREAM_FADE_CTRL> it = m_Fades.GetIterator(); !it.Done(); it.Next()) {
    if (&it.Value() != fade) continue;
    m_Fades.RemoveCurrent(it);
    return;
  }
}

void FadeManager::RemoveFade(AudioStream* stream) {
  STREAM_FADE_CTRL* fade = FindFade(stream);
  if (fade != nullptr) Remove(fade);
}

// Drops the fades without running their callbacks.
void FadeManager::RemoveAll() {
  while (!m_Fades.IsEmpty()) m_Fades.RemoveStart();
}

// Turns a running fade towards a new end and replaces its callback; the old one is never called.
// False means the stream has no fade, and the caller has to add one.
bool FadeManager::ChangeFade(AudioStream* stream, u32 endVol, u32 length, const Function<void (*)()>& callback) {
  STREAM_FADE_CTRL* fade = FindFade(stream);
  if (fade == nullptr) return false;
  fade->Callback = callback;
  const u32 now = Current(*fade);
  if (now == (endVol & 0xFFu)) {
    // The callback is copied because Remove takes away the entry that holds it. The entry goes
    // first since the callback may delete the stream or start another fade.
    const Function<void (*)()> done = fade->Callback;
    Remove(fade);
    if (!done.IsEmpty()) done();
    return true;
  }
  // Starting from the level reached avoids a jump: a fade from 0 to 100 turned back halfway runs
  // from 50 down.
  fade->StartVol = now;
  fade->EndVol = endVol & 0xFFu;
  fade->FadeLength = length > FADE_MAX_LENGTH ? FADE_MAX_LENGTH : length;
  fade->Interp = 0.0f;
  return true;
}

namespace {

void WriteVolume(AudioStream* stream, u32 volume) {
  if (stream->m_State >= LBAudioStreaming::SS_Warming)
    stream->SetVolume(volume);
  else
    stream->m_Volume = volume;
}

}  // namespace

void FadeManager::UpdateFade(STREAM_FADE_CTRL* fade) {
  // A zero length ends the fade in this update and keeps the division below from dividing by zero.
  if (fade->FadeLength == 0) {
    fade->Interp = 1.0f;
  } else {
    fade->Interp += m_dT / static_cast<f32>(fade->FadeLength);
    if (fade->Interp > 1.0f) fade->Interp = 1.0f;
  }
  // Read in every update, so a change of the group's master volume takes effect in the middle of a
  // fade. The fade's own ends stay unscaled.
  const f32 level = StoredGroupLevel(fade->VolumeGroup);
  // The small tolerance absorbs rounding in the summed steps. The last write takes EndVol itself,
  // not an interpolated value.
  if (fade->Interp >= 1.0f - 0.0001f) {
    WriteVolume(fade->pStream, static_cast<u32>(static_cast<f32>(fade->EndVol) * level));
    const Function<void (*)()> done = fade->Callback;
    Remove(fade);
    if (!done.IsEmpty()) done();
    return;
  }
  WriteVolume(fade->pStream, static_cast<u32>(static_cast<f32>(Current(*fade)) * level));
}

// The scan starts again from the head after each fade, because a callback may remove or add
// entries and leave a kept iterator pointing at a freed one. The pass number tells which fades
// have had their turn.
void FadeManager::UpdateAll() {
  ++m_Pass;
  for (;;) {
    STREAM_FADE_CTRL* next = nullptr;
    for (tzDLListIterator<STREAM_FADE_CTRL> it = m_Fades.GetIterator(); !it.Done(); it.Next()) {
      if (it.Value().Pass == m_Pass) continue;
      next = &it.Value();
      break;
    }
    if (next == nullptr) return;
    // Marked before the update, since UpdateFade may remove the entry.
    next->Pass = m_Pass;
    UpdateFade(next);
  }
}

u32 FadeManager::FadeCount() const {
  u32 count = 0;
  for (tzDLListIterator<STREAM_FADE_CTRL> it = m_Fades.GetIterator(); !it.Done(); it.Next()) ++count;
  return count;
}

}  // namespace AudioStreamTrack
