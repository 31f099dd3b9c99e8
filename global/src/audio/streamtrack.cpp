// Stream tracks: the queue of a track, what plays next, fades between
// streams, stopping and the outside pause.
#include "global/src/audio/streamtrack.h"

#include "engine/global/src/core/config.h"
#include "sdk/os/os.h"

namespace AudioStreamTrack {

using LBAudioStreaming::SF_CoolOnStop;
using LBAudioStreaming::SF_Loop;
using LBAudioStreaming::SS_Initd;
using LBAudioStreaming::SS_Warming;

namespace {

bool NoStream() { return Config::Global().Get<bool>("no_stream", false); }

u32 StartVolumeOf(f32 volume) {
  if (!(volume > 0.0f)) return 0;
  const f32 scaled = static_cast<f32>(TRACK_MAX_VOLUME) * volume;
  return scaled >= static_cast<f32>(TRACK_MAX_VOLUME) ? TRACK_MAX_VOLUME : static_cast<u32>(static_cast<s32>(scaled));
}

}  // namespace

StreamTrack::StreamTrack(TrackManagerBase& manager, VOLUME_GROUP group)
    : m_TrackMgr(manager), m_LPFFreq(TRACK_START_LPF_FREQ), m_LPFOn(0), m_InFakePause(0), m_State(TS_Idle),
      m_VolumeGroup(group) {}

StreamTrack::~StreamTrack() {
  m_IdleCallback = Function<void (*)()>();
  m_InFakePause = 0;
  Stop(0);
}

StreamTrack::Entry* StreamTrack::HeadEntry() const { return tzDLRingGetStart(m_QueuedStreams.GetHead()); }

StreamTrack::QUEUED_STREAM* StreamTrack::GetHead() const {
  Entry* head = HeadEntry();
  return head != nullptr ? &head->entry : nullptr;
}

u32 StreamTrack::GetQueueLength() const {
  u32 count = 0;
  for (tzDLListIterator<QUEUED_STREAM> it = m_QueuedStreams.GetIterator(); !it.Done(); it.Next()) ++count;
  return count;
}

// The idle callback comes once for each time the track becomes idle: a track
// that is idle already (its queue emptied again, a stop of an empty track)
// does not become so again, so its owner hears nothing more.  This is the
// reading taken deliberately of "each time the track becomes idle"; the
// priority stream (its one owner) hands the crowd's stream back once.
void StreamTrack::BecomeIdle() {
  const bool wasPlaying = m_State == TS_Playing;
  m_State = TS_Idle;
  if (!wasPlaying || m_IdleCallback.IsEmpty()) return;
  // A copy: the callback may replace itself.
  const Function<void (*)()> callback = m_IdleCallback;
  callback();
}

// ---- queueing and playing ------------------------------------------------------------------------

bool StreamTrack::QueueStream(u32 id, f32 volume, bool loop, u32 fadeIn, const char* param, VOLUME_GROUP group) {
  if (NoStream()) return false;
  if (GetQueueLength() >= TRACK_QUEUE_LENGTH) {
    OSReport("Stream track: stream 0x%08x refused: the track's queue holds %u streams already\n", id,
             TRACK_QUEUE_LENGTH);
    return false;
  }
  char path[STREAM_PATH_SIZE];
  const char* why = nullptr;
  if (!m_TrackMgr.m_FileLookup.BuildPath(id, param, path, &why)) {
    OSReport("Stream track: stream 0x%08x%s%s%s refused: %s\n", id, param != nullptr ? " with parameter \"" : "",
             param != nullptr ? param : "", param != nullptr ? "\"" : "", why);
    return false;
  }
  StereoAudioStream* stream = m_TrackMgr.NewStream();
  if (stream == nullptr) {
    OSReport("Stream track: stream 0x%08x refused: no stream object is left\n", id);
    return false;
  }
  if (!stream->Open(path)) {
    m_TrackMgr.DeleteStream(stream);
    return false;
  }
  QUEUED_STREAM queued{};
  queued.StreamId = id;
  queued.pStream = stream;
  queued.FadeIn = fadeIn > TRACK_MAX_FADE_IN ? TRACK_MAX_FADE_IN : fadeIn;
  queued.StartVolume = StartVolumeOf(volume);
  queued.VolGroup = StoreGroup(group == Audio::MasterVolume::VG_Special ? m_VolumeGroup : group);
  queued.Loop = loop ? 1 : 0;
  if (m_QueuedStreams.AddEnd(queued) == nullptr) {
    m_TrackMgr.DeleteStream(stream);
    return false;
  }
  if (m_State == TS_Idle) ProcessNewHeadStream();
  return true;
}

bool StreamTrack::PlayStream(u32 id, f32 volume, bool loop, u32 fadeIn, u32 fadeOut, const char* param,
                             VOLUME_GROUP group) {
  if (NoStream()) return false;
  const bool wasPlaying = m_State == TS_Playing;
  Entry* head = HeadEntry();
  // The streams between the head and the new one are dropped anyway; a full
  // queue drops them first to make room.
  if (wasPlaying && head != nullptr && GetQueueLength() >= TRACK_QUEUE_LENGTH) {
    while (head->next != head) {
      Entry* middle = head->next;
      StopStream(middle->entry.pStream);
      RemoveEntry(middle);
    }
  }
  if (!QueueStream(id, volume, loop, fadeIn, param, group)) return false;
  if (!wasPlaying) return true;
  head = HeadEntry();
  Entry* last = m_QueuedStreams.GetHead();
  if (head == last) return true;
  while (head->next != last) {
    Entry* middle = head->next;
    StopStream(middle->entry.pStream);
    RemoveEntry(middle);
  }
  StartQStreamFadeout(head, fadeOut, [this, head] { FadeOutDoneStartNext(head); });
  return true;
}

void StreamTrack::ProcessNewHeadStream() {
  Entry* head = HeadEntry();
  if (head == nullptr) {
    BecomeIdle();
    return;
  }
  QUEUED_STREAM& queued = head->entry;
  StereoAudioStream* stream = queued.pStream;
  FadeManager& fades = m_TrackMgr.m_FadeMgr;
  fades.RemoveFade(stream);
  fades.AddFade(stream, 0, queued.StartVolume, static_cast<VOLUME_GROUP>(queued.VolGroup), queued.FadeIn,
                Function<void (*)()>());
  if (stream->m_State >= SS_Warming)
    stream->SetVolume(0);
  else
    stream->m_Volume = 0;
  if (queued.Loop != 0)
    stream->m_Flags |= SF_Loop;
  else
    stream->m_Flags &= ~SF_Loop;
  stream->m_Flags |= SF_CoolOnStop;
  stream->Play();
  m_State = TS_Playing;
}

// ---- stopping ------------------------------------------------------------------------------------

void StreamTrack::RemoveEntry(Entry* entry) {
  for (tzDLListIterator<QUEUED_STREAM> it = m_QueuedStreams.GetIterator(); !it.Done(); it.Next()) {
    if (it.m_Curr != entry) continue;
    m_QueuedStreams.RemoveCurrent(it);
    return;
  }
}

void StreamTrack::StopStream(StereoAudioStream* stream) {
  stream->Stop();
  m_TrackMgr.m_FadeMgr.RemoveFade(stream);
  m_TrackMgr.DeleteStream(stream);
}

void StreamTrack::StopQStream(Entry* entry) {
  StopStream(entry->entry.pStream);
  RemoveEntry(entry);
  if (m_QueuedStreams.IsEmpty()) BecomeIdle();
}

void StreamTrack::FadeOutDone(Entry* entry) { StopQStream(entry); }

void StreamTrack::FadeOutDoneStartNext(Entry* entry) {
  StopQStream(entry);
  ProcessNewHeadStream();
}

void StreamTrack::StartQStreamFadeout(Entry* entry, u32 length, const Function<void (*)()>& callback) {
  StereoAudioStream* stream = entry->entry.pStream;
  FadeManager& fades = m_TrackMgr.m_FadeMgr;
  if (fades.ChangeFade(stream, 0, length, callback)) return;
  if (stream->m_Volume != 0) {
    fades.AddFade(stream, stream->m_Volume, 0, m_VolumeGroup, length, callback);
    return;
  }
  callback();
}

void StreamTrack::Stop(u32 fadeOut) {
  if (m_InFakePause != 0) return;
  if (fadeOut == 0) {
    while (Entry* head = HeadEntry()) StopQStream(head);
    return;
  }
  Entry* entry = HeadEntry();
  while (entry != nullptr) {
    // The next one first: a fade-out can end at once and take its entry.
    Entry* next = entry == m_QueuedStreams.GetHead() ? nullptr : entry->next;
    StartQStreamFadeout(entry, fadeOut, [this, entry] { FadeOutDone(entry); });
    entry = next;
  }
}

void StreamTrack::StopHead(u32 fadeOut) {
  Entry* head = HeadEntry();
  if (head == nullptr) return;
  if (fadeOut == 0) {
    StopQStream(head);
    return;
  }
  StartQStreamFadeout(head, fadeOut, [this, head] { FadeOutDone(head); });
}

// ---- the outside pause and the frame -----------------------------------------------------------------

void StreamTrack::Pause(f32, bool keepPlaying) {
  m_InFakePause = 1;
  Entry* head = HeadEntry();
  if (head == nullptr) return;
  m_TrackMgr.m_FadeMgr.RemoveFade(head->entry.pStream);
  if (!keepPlaying) head->entry.pStream->Stop();
}

void StreamTrack::Resume() {
  m_InFakePause = 0;
  ProcessNewHeadStream();
}

void StreamTrack::Update(f32) {
  if (m_InFakePause != 0) return;
  Entry* head = HeadEntry();
  if (head == nullptr) return;
  // A stream that played to its end has given its buffers back.
  if (head->entry.pStream->m_State > SS_Initd) return;
  StopQStream(head);
  ProcessNewHeadStream();
}

}  // namespace AudioStreamTrack
