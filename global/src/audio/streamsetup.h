// The audio front's stream set-up: the stream pool, the track manager and
// its stream list with the name parameters, the buffers and tracks of each
// phase, and the priority stream.
//
// Tracks by phase: the front end has "FE" (music group) over 4 buffers, the
// loading screen plays its loop music on "FE" over 2, and a match has
// "Announcer" (voice group), "Music" (music group) and "Priority" over 7.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/audio/streamtrack.h"

class PriorityStream;

// The track manager (null until the audio start-up makes it, and with audio
// off) and the priority stream (null outside a match).
extern AudioStreamTrack::TrackManagerBase* g_pTrackManager;
extern PriorityStream* g_pPriorityStream;

namespace Audio {

// The text of a name parameter of the stream list, compared without regard
// to case: "homecaptain" and "awaycaptain" the side's team name, "stadium"
// the stadium's stream word, "goalscorer" the last scorer's class word.  At
// most space characters with the terminator; false (reported) for another
// text, a stadium or class out of range, or no match or scorer yet.
bool TrackMgrFileNameParamLookup(const char* parameter, char* destination, u32 space);

// Once at start-up, after the permanent sound groups: the stream pool.
void InitStreaming();
// The track manager with N tracks over the stream list, when none exists.
template <u32 N>
void CreateTrackMgr();
// The stream buffers, unless "no_stream" is set.
void ConfigureStreamBuffers(int count);
// The match's "Priority" track and its priority stream; nothing without a
// track manager.
void CreatePriorityStreams();
void DestroyPriorityStreams();
PriorityStream* GetPriorityStream();
// Every track stops at once (cut-scenes, the presentation script); nothing
// with audio off.
void StopStreaming();
// The match's tracks (the match state's build): the tracks stop at once,
// 7 buffers, the tracks are made anew ("Announcer", "Music"), then the
// priority stream.  Only the buffers without a track manager; nothing
// without a stream pool.
void SetupMatchStreams();

}  // namespace Audio
