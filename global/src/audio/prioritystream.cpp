/*
 * Plays a stream over the track's current one while the crowd's chant stream is held. PlayStream
 * takes the lock through GrabCrowdStream, passes the request to the track, then queues interrupted
 * music behind it. m_HasCrowdStream remembers the lock between calls until TrackIdleCB, run by the
 * track's idle callback or directly after a failed play, unlocks the stream and clears it.
 */
#include "global/src/audio/prioritystream.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "global/src/audio/CrowdMood.h"

using Audio::MasterVolume;

namespace {

constexpr u32 kNoStream = 0xFFFFFFFFu;
constexpr u32 kCaptainChant = tzStringLowerHash("stad_captain_chant");
constexpr u32 kGorathAttack = tzStringLowerHash("stad_gorath_attack");
constexpr u32 kSuddenDeath = tzStringLowerHash("stad_sudden_death_01");

// Any other id gets VG_Special, for which MasterVolume::GetVolume returns 1.0.
MasterVolume::VOLUME_GROUP GroupOf(u32 id) {
  if (id == kCaptainChant) return MasterVolume::VG_Voice;
  if (id == kGorathAttack || id == kSuddenDeath) return MasterVolume::VG_Music;
  return MasterVolume::VG_Special;
}

}  // namespace

PriorityStream::PriorityStream(AudioStreamTrack::StreamTrack& track) : m_Track(track), m_HasCrowdStream(0) {
  m_Track.m_IdleCallback = [this] { TrackIdleCB(); };
}

u32 PriorityStream::StreamIdOf(s32 which) {
  switch (which) {
    case CAPTAIN_CHANT: return kCaptainChant;
    case GORATH_ATTACK: return kGorathAttack;
    case SUDDEN_DEATH: return kSuddenDeath;
    default: return kNoStream;
  }
}

void PriorityStream::PlayStream(u32 id, f32 volume, bool loop, u32 fadeIn, u32 fadeOut, const char* param) {
  if (Config::Global().Get<bool>("no_stream", false)) return;
  GrabCrowdStream();
  // Copied before the track's PlayStream changes what is playing, because the requeue below needs
  // the interrupted stream's values.
  const AudioStreamTrack::StreamTrack::QUEUED_STREAM* head = m_Track.GetHead();
  const bool hadHead = head != nullptr;
  const u32 headId = hadHead ? head->StreamId : kNoStream;
  const u32 headVolume = hadHead ? head->StartVolume : 0;
  const u32 headFadeIn = hadHead ? head->FadeIn : 0;
  if (!m_Track.PlayStream(id, volume, loop, fadeIn, fadeOut, param, GroupOf(id))) {
    // Nothing plays: an idle track will not fall idle again to hand the
    // crowd's stream back, so it goes back now.
    if (m_Track.IsIdle() && m_HasCrowdStream != 0) TrackIdleCB();
    return;
  }
  // A chant over the boss music queues that music again with its old fade-in; an interrupted chant
  // is not requeued.
  if (hadHead && (headId == kGorathAttack || headId == kSuddenDeath)) {
    // The start volume is kept as 0-127; the queue takes 0-1.
    m_Track.QueueStream(headId, static_cast<f32>(headVolume) / static_cast<f32>(AudioStreamTrack::TRACK_MAX_VOLUME),
                        true, headFadeIn, nullptr, MasterVolume::VG_Music);
  }
}

void PriorityStream::FakePause(f32 time) { m_Track.Pause(time, false); }

void PriorityStream::FakeResume() { m_Track.Resume(); }

void PriorityStream::ForceStop() { m_Track.Stop(0); }

void PriorityStream::GrabCrowdStream() {
  // A second play before the track falls idle keeps the existing lock, so one unlock still matches
  // it.
  if (m_HasCrowdStream != 0) return;
  // The hand-back is armed at every lock, so every lock is handed back.
  m_Track.m_IdleCallback = [this] { TrackIdleCB(); };
  if (LBAudioStreaming::AudioStream* chant = CrowdMood::LockStream()) chant->Stop();
  m_HasCrowdStream = 1;
}

void PriorityStream::TrackIdleCB() {
  // Disarmed so that a later idle does not unlock again; the next GrabCrowdStream that takes the
  // lock arms it.
  m_Track.m_IdleCallback = Function<void (*)()>();
  CrowdMood::UnlockStream();
  m_HasCrowdStream = 0;
}
