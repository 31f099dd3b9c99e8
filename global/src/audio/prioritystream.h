// The priority stream: the captain chant, the boss attack music and the
// sudden-death music play over everything else on the match's "Priority"
// track.  A match has only seven stream buffers, so while one plays it
// borrows the crowd's chant stream (locked through the crowd mood and
// stopped, which gives its buffers back) and hands it back when the track
// falls idle.  The one instance is g_pPriorityStream (streamsetup.h).
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/audio/streamtrack.h"

class PriorityStream {
public:
  // The three streams, by the name of their stream-list entries.
  enum PRIORITY_STREAM : s32 {
    CAPTAIN_CHANT = 0,   // "stad_captain_chant", in the voice group
    GORATH_ATTACK = 1,   // "stad_gorath_attack", in the music group
    SUDDEN_DEATH = 2,    // "stad_sudden_death_01", in the music group
  };

  // Over the "Priority" track (made with VG_Special).
  explicit PriorityStream(AudioStreamTrack::StreamTrack& track);

  // The stream identifier of one of the three (0xFFFFFFFF for another value).
  static u32 StreamIdOf(s32 which);

  // Plays the stream over what the track plays: the head fades out over
  // fadeOut and the new stream fades in.  Boss or sudden-death music cut
  // off this way comes back, looping, once the new stream has ended.
  // Nothing with "no_stream" set.
  void PlayStream(u32 id, f32 volume, bool loop, u32 fadeIn, u32 fadeOut, const char* param);
  // The game's pause and the disc message: the stream stops and gives its
  // buffers back; FakeResume plays it again from its start, fading in.
  void FakePause(f32 time);
  void FakeResume();
  // A rematch: the track stops at once.
  void ForceStop();
  // Locks the crowd's chant stream (once until the track falls idle) and
  // stops it.
  void GrabCrowdStream();
  // The track fell idle: the crowd gets its chant stream back.
  void TrackIdleCB();

  AudioStreamTrack::StreamTrack& m_Track;
  u8 m_HasCrowdStream;
};
