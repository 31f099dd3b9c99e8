// AudioStreamTrack: named stream tracks over the stereo disc streams.  A
// track plays one stream at a time and keeps a queue of up to four; starting
// a stream on a busy track fades the current one out and the new one in.
// The track manager (TrackManager<3>, the one instance g_pTrackManager of
// streamsetup.h) owns the tracks, the fades, the stream objects and the
// stream list that turns a stream's identifier into its file.
//
// Identifiers of streams and tracks are tzStringLowerHash values of their
// names.  Fades count milliseconds; volumes are 0-127 before the master
// level of their group.  A queued stream and a fade keep their group in a
// 2-bit signed field, so VG_SFX and VG_Voice read back as -2 and -1 and only
// VG_Music takes a master level (gMusicVolume); everything else plays at 1.0.
// Main thread only.
#pragma once

#include "engine/global/src/core/function.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "engine/lunabox/src/plataudio/audiostream.h"
#include "global/src/audio/mastervolume.h"

namespace AudioStreamTrack {

using VOLUME_GROUP = Audio::MasterVolume::VOLUME_GROUP;
using LBAudioStreaming::AudioStream;
using LBAudioStreaming::StereoAudioStream;

// ---- constants ---------------------------------------------------------------------------

constexpr u32 TRACK_QUEUE_LENGTH = 4u;
constexpr u32 TRACK_POOL_GROWTH = 16u;
constexpr u32 TRACK_START_LPF_FREQ = 32000u;
// The longest fade a fade record holds (14 bits) and the longest fade-in a
// queued stream holds (22 bits), in milliseconds.
constexpr u32 FADE_MAX_LENGTH = 16383u;
constexpr u32 TRACK_MAX_FADE_IN = 0x3FFFFFu;
constexpr u32 TRACK_MAX_VOLUME = 127u;
// Paths of stream files: this folder and the list's file name, in 256
// characters with the terminator.
constexpr u32 STREAM_PATH_SIZE = 256u;
constexpr const char* STREAM_FOLDER = "audio/data/streams/";
constexpr u32 STREAM_FOLDER_LENGTH = 19u;
constexpr const char* STREAM_LIST_FILE = "audio/data/streams/StreamNames.txt";
// Entries of the stream list's private store.
constexpr u32 STREAM_LIST_CAPACITY = 1024u;

// ---- the stream list ------------------------------------------------------------------------

// The stream list "audio/data/streams/StreamNames.txt": every text entry of
// the ini file is a stream, its key (section/tag, or the tag) the name, its
// value the file under "audio/data/streams/".  A file name may hold one
// placeholder, "%" and the two characters after it, which a play request's
// name parameter replaces (through the parameter callback).
class StreamFileLookup {
public:
  // (parameter text, destination, space): writes the parameter's text, at
  // most space characters with the terminator; false when it knows none.
  typedef Function<bool (*)(const char*, char*, u32)> ParamCallback;

  struct STREAM_FILE_LOOKUP {
    u32 NameHash;
    const char* FileName;
  };

  // Builds the table from the stream list (the file name argument is not
  // used); a missing list leaves it empty.
  StreamFileLookup(const char* fileName, const ParamCallback& callback);
  ~StreamFileLookup();
  StreamFileLookup(const StreamFileLookup&) = delete;
  StreamFileLookup& operator=(const StreamFileLookup&) = delete;

  // The file name of the stream, or null.
  const char* Find(u32 id) const;
  // The whole path of the stream's file with the parameter expanded, in at
  // most 255 characters.  False, with the reason through why, when the
  // stream is not listed, its parameter is missing or unknown, or the path
  // does not fit.
  bool BuildPath(u32 id, const char* param, char* path, const char** why) const;

  ParamCallback m_ParamCB;
  STREAM_FILE_LOOKUP* m_pLookup;   // sorted by NameHash (unsigned)
  u32 m_StreamCount;
  char* m_pStrings;                // every file name, each with its zero
};

class TrackManagerBase;

// ---- fades ------------------------------------------------------------------------------------

class FadeManager {
public:
  struct STREAM_FADE_CTRL {
    Function<void (*)()> Callback;   // run when the fade completes
    AudioStream* pStream;
    f32 Interp;                      // 0 to 1
    u32 FadeLength : 14;             // milliseconds
    u32 StartVol : 8;
    u32 EndVol : 8;
    s32 VolumeGroup : 2;
    u32 Pass;                        // the update that stepped it last
  };

  FadeManager();

  // A fade of the stream from startVol to endVol over length milliseconds
  // (at most FADE_MAX_LENGTH); it takes its first step at the next update.
  void AddFade(AudioStream* stream, u32 startVol, u32 endVol, VOLUME_GROUP group, u32 length,
               const Function<void (*)()>& callback);
  // Redirects the stream's fade to endVol over length with a new callback,
  // from where it is now; one already there ends at once (the callback
  // runs).  False when the stream has no fade.
  bool ChangeFade(AudioStream* stream, u32 endVol, u32 length, const Function<void (*)()>& callback);
  // The stream's fade, or null.
  STREAM_FADE_CTRL* FindFade(AudioStream* stream);
  // Removes the stream's fade; its callback is dropped without running.
  void RemoveFade(AudioStream* stream);
  // Removes every fade (their callbacks are dropped).
  void RemoveAll();
  // One step of the fade; a completed fade is removed and its callback run.
  void UpdateFade(STREAM_FADE_CTRL* fade);
  // Steps every fade once, fades made or removed by the callbacks included
  // (a new one waits for the next update).
  void UpdateAll();
  u32 FadeCount() const;

  tzDLListSlotPool<STREAM_FADE_CTRL> m_Fades;
  f32 m_dT;   // milliseconds of the current update

private:
  void Remove(STREAM_FADE_CTRL* fade);
  u32 m_Pass;
};

// ---- tracks ----------------------------------------------------------------------------------

class StreamTrack {
public:
  struct QUEUED_STREAM {
    u32 StreamId;
    StereoAudioStream* pStream;
    u32 FadeIn : 22;        // milliseconds
    u32 StartVolume : 7;    // 0-127 before the master level
    s32 VolGroup : 2;
    u32 Loop : 1;
  };
  typedef DLListEntry<QUEUED_STREAM> Entry;

  enum TRACK_STATE : s32 {
    TS_Idle = 0,
    TS_Playing = 1,
  };

  StreamTrack(TrackManagerBase& manager, VOLUME_GROUP group);
  // Stops the track at once, without its idle callback.
  ~StreamTrack();
  StreamTrack(const StreamTrack&) = delete;
  StreamTrack& operator=(const StreamTrack&) = delete;

  // Plays a stream now: volume 0-1, fades in milliseconds, the name
  // parameter or null, the group (VG_Special: the track's own).  A busy
  // track drops what waits between its head and the new stream and fades
  // the head out; the new stream then fades in.  False, and nothing
  // changes, when the stream cannot be queued ("no_stream" set, or a
  // refusal, reported).
  bool PlayStream(u32 id, f32 volume, bool loop, u32 fadeIn, u32 fadeOut, const char* param, VOLUME_GROUP group);
  // Adds a stream to the end of the queue (an idle track starts it at once).
  // False, nothing queued, with "no_stream" set or when refused (reported):
  // the queue is full, the stream is not listed, its name parameter fails,
  // its path does not fit or its file cannot be opened.
  bool QueueStream(u32 id, f32 volume, bool loop, u32 fadeIn, const char* param, VOLUME_GROUP group);
  // Stops the whole queue (0: at once), or only the head; nothing while
  // paused from outside.
  void Stop(u32 fadeOut);
  void StopHead(u32 fadeOut);
  // The outside pause (a disc message, the game's pause): the head's fade
  // goes, and unless keepPlaying its stream stops and gives its buffers back.
  void Pause(f32 time, bool keepPlaying);
  // The head plays again, fading in; a stopped head warms again from the
  // start of its file.
  void Resume();
  void Update(f32 dt);

  // The head (the stream that plays or fades out), or null.
  QUEUED_STREAM* GetHead() const;
  u32 GetQueueLength() const;
  bool IsIdle() const { return m_State == TS_Idle; }

  TrackManagerBase& m_TrackMgr;
  tzDLListStaticArray<QUEUED_STREAM, TRACK_QUEUE_LENGTH> m_QueuedStreams;
  u32 m_LPFFreq;
  u32 m_LPFOn : 1;
  u32 m_InFakePause : 1;
  TRACK_STATE m_State;
  VOLUME_GROUP m_VolumeGroup;
  // Called each time the track falls idle; empty at creation.
  Function<void (*)()> m_IdleCallback;

private:
  Entry* HeadEntry() const;
  // Unlinks the entry and gives it back to the queue's allocator.
  void RemoveEntry(Entry* entry);
  void ProcessNewHeadStream();
  void StopStream(StereoAudioStream* stream);
  void StopQStream(Entry* entry);
  void FadeOutDone(Entry* entry);
  void FadeOutDoneStartNext(Entry* entry);
  void StartQStreamFadeout(Entry* entry, u32 length, const Function<void (*)()>& callback);
  // TS_Idle, and the idle callback when the track was playing.
  void BecomeIdle();
};

// ---- the manager -------------------------------------------------------------------------------

class TrackManagerBase {
public:
  TrackManagerBase(const char* listFile, const StreamFileLookup::ParamCallback& paramCallback);
  // Destroys every stream it still holds.
  virtual ~TrackManagerBase();
  TrackManagerBase(const TrackManagerBase&) = delete;
  TrackManagerBase& operator=(const TrackManagerBase&) = delete;

  // Once a frame: the fades, the tracks, then the streams that may go.
  virtual void Update(f32 dt);
  virtual StreamTrack* CreateTrack(const char* name, VOLUME_GROUP group) = 0;
  virtual void DestroyAllTracks() = 0;
  virtual StreamTrack* GetTrack(u32 hash) = 0;
  virtual void StopAllTracks(u32 fadeOut) = 0;
  virtual void OnMasterVolumeChange(VOLUME_GROUP group) = 0;
  // The tracks in name-hash order.
  virtual u32 GetTrackCount() const = 0;
  virtual StreamTrack* GetTrackAt(u32 index) const = 0;

  // A stream object from the pool.
  StereoAudioStream* NewStream();
  // The stream goes on the delete list; it is destroyed once no read is
  // pending on it.
  void DeleteStream(StereoAudioStream* stream);
  // Destroys the delete list's streams that may go (every one with all).
  void PurgeDeleteList(bool all);
  // Every fade removed, every waiting stream destroyed and the pools' blocks
  // given back (leaving a match); the tracks must be destroyed first.
  void ReleaseStreamMemory();
  u32 DeleteListLength() const;

  StreamFileLookup m_FileLookup;
  FadeManager m_FadeMgr;
  BasicSlotPool<StereoAudioStream> m_StreamPool;
  tzDLListSlotPool<StereoAudioStream*> m_StreamDeleteList;
};

template <u32 N>
class TrackManager : public TrackManagerBase {
public:
  TrackManager(const char* listFile, const StreamFileLookup::ParamCallback& paramCallback);
  ~TrackManager() override;

  // A new idle track keyed by tzStringLowerHash(name); null, reported, when
  // all N exist.
  StreamTrack* CreateTrack(const char* name, VOLUME_GROUP group) override;
  void DestroyAllTracks() override;
  StreamTrack* GetTrack(u32 hash) override;
  void StopAllTracks(u32 fadeOut) override;
  // The heads (without a running fade) whose stored group is the group take
  // its new master level.
  void OnMasterVolumeChange(VOLUME_GROUP group) override;
  u32 GetTrackCount() const override { return m_Tracks.GetCount(); }
  StreamTrack* GetTrackAt(u32 index) const override { return m_Tracks.GetEntry(index); }

  tzStaticSortedSlot<StreamTrack, N> m_Tracks;
};

// A group as a queued stream or a fade stores it (2 bits, signed), and the
// master level of a stored group.
s32 StoreGroup(VOLUME_GROUP group);
f32 StoredGroupLevel(s32 storedGroup);

}  // namespace AudioStreamTrack
