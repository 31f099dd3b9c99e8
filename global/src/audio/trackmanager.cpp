// The stream-track manager: its tracks, the frame update, the stream objects
// and the streams waiting to be destroyed.
#include "global/src/audio/streamtrack.h"

#include <new>

#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

namespace AudioStreamTrack {

// ---- the base ------------------------------------------------------------------------------

TrackManagerBase::TrackManagerBase(const char* listFile, const StreamFileLookup::ParamCallback& paramCallback)
    : m_FileLookup(listFile, paramCallback),
      m_StreamPool(TRACK_POOL_GROWTH, TRACK_POOL_GROWTH),
      m_StreamDeleteList(TRACK_POOL_GROWTH, TRACK_POOL_GROWTH) {}

// Runs after the derived destructor has destroyed the tracks, and before the pool and the list are
// destroyed as members, so streams still waiting go while their slots exist.
TrackManagerBase::~TrackManagerBase() { PurgeDeleteList(true); }

void TrackManagerBase::Update(f32 dt) {
  // dt is in seconds and fades count milliseconds: 0.02 becomes 20. It must be set before
  // UpdateAll, which steps by it.
  m_FadeMgr.m_dT = 1000.0f * dt;
  m_FadeMgr.UpdateAll();
  for (u32 i = 0; i < GetTrackCount(); ++i) GetTrackAt(i)->Update(dt);
  // Last, so a stream put on the delete list by a fade callback or a track in this same update can
  // already go if no read is pending.
  PurgeDeleteList(false);
}

StereoAudioStream* TrackManagerBase::NewStream() {
  void* slot = m_StreamPool.Allocate();
  // The object is built in a pool slot, so it must end with an explicit destructor call and
  // m_StreamPool.Free, never with delete.
  return slot != nullptr ? new (slot) StereoAudioStream() : nullptr;
}

void TrackManagerBase::DeleteStream(StereoAudioStream* stream) {
  if (stream == nullptr) return;
  if (m_StreamDeleteList.AddEnd(stream) != nullptr) return;
  stream->~StereoAudioStream();
  m_StreamPool.Free(stream);
}

void TrackManagerBase::PurgeDeleteList(bool all) {
  tzDLListIterator<StereoAudioStream*> it = m_StreamDeleteList.GetIterator();
  while (!it.Done()) {
    StereoAudioStream* stream = it.Value();
    if (!all && !stream->SafeToPurge()) {
      it.Next();
      continue;
    }
    // There is no Next() on this path: the loop relies on RemoveCurrent leaving the iterator at
    // the following entry. The stream pointer was copied out before its entry goes.
    m_StreamDeleteList.RemoveCurrent(it);
    stream->~StereoAudioStream();
    m_StreamPool.Free(stream);
  }
}

void TrackManagerBase::ReleaseStreamMemory() {
  // Fades hold plain stream pointers, so they go before the streams do.
  m_FadeMgr.RemoveAll();
  PurgeDeleteList(true);
}

u32 TrackManagerBase::DeleteListLength() const {
  u32 count = 0;
  for (tzDLListIterator<StereoAudioStream*> it = m_StreamDeleteList.GetIterator(); !it.Done(); it.Next()) ++count;
  return count;
}

// ---- the tracks ------------------------------------------------------------------------------

template <u32 N>
TrackManager<N>::TrackManager(const char* listFile, const StreamFileLookup::ParamCallback& paramCallback)
    : TrackManagerBase(listFile, paramCallback) {}

template <u32 N>
TrackManager<N>::~TrackManager() {
  // Done here because the tracks refer back to the manager, whose fades, pool and delete list
  // belong to the base and are still alive at this point.
  DestroyAllTracks();
}

template <u32 N>
StreamTrack* TrackManager<N>::CreateTrack(const char* name, VOLUME_GROUP group) {
  const u32 id = tzStringLowerHash(name);
  // Names differing only in case share a hash and so a track. The existing track keeps its own
  // group; the group passed in is ignored.
  if (StreamTrack* existing = m_Tracks.Find(id)) {
    OSReport("Stream tracks: the track \"%s\" exists already\n", name);
    return existing;
  }
  return m_Tracks.New(id, *this, group);
}

template <u32 N>
void TrackManager<N>::DestroyAllTracks() {
  StopAllTracks(0);
  m_Tracks.DeleteAll();
}

template <u32 N>
StreamTrack* TrackManager<N>::GetTrack(u32 hash) {
  return m_Tracks.Find(hash);
}

template <u32 N>
void TrackManager<N>::StopAllTracks(u32 fadeOut) {
  for (u32 row = 0; row < m_Tracks.GetCount(); ++row) m_Tracks.GetEntry(row)->Stop(fadeOut);
}

template <u32 N>
void TrackManager<N>::OnMasterVolumeChange(VOLUME_GROUP group) {
  for (u32 row = 0; row < m_Tracks.GetCount(); ++row) {
    StreamTrack::QUEUED_STREAM* head = m_Tracks.GetEntry(row)->GetHead();
    // A fading head is left alone, since its fade carries the group itself.
    if (head == nullptr || m_FadeMgr.FindFade(head->pStream) != nullptr) continue;
    if (head->VolGroup != static_cast<s32>(group)) continue;
    // Worked out from the stored start volume, not the current one, so repeated changes do not add
    // up. The result is cut to a whole number: 127 at level 0.5 gives 63.
    head->pStream->SetVolume(
        static_cast<u32>(static_cast<f32>(head->StartVolume) * StoredGroupLevel(head->VolGroup)));
  }
}

// The member templates are defined in this source file, so a manager of another size needs its own
// line here to link.
template class TrackManager<3>;

}  // namespace AudioStreamTrack
