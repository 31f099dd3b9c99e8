// The disc streams: the stream list text content/audio/streams.txt, the
// synthetic music, announcer lines, chants and heckles it describes, and
// their files in the console's stream layouts (big-endian):
//
//   channel header, 96 bytes: 0 u32 samples, 4 u32 nibbles (samples plus 2
//     per frame), 8 u32 sample rate, 12 u16 loop flag, 14 u16 format (0),
//     16 u32 loop start, 20 u32 loop end, 24 u32 current position (0), 28
//     the ADPCM parameter block (46 bytes), zeros up to 96;
//   stereo: 0 u32 channel count (2), 4 u32 interleave, 8 u32 data bytes per
//     channel; 12 the left header, 108 the right; from 204 the data, a left
//     block of the interleave, then a right one, the last pair holding what
//     remains, each of its blocks padded to a multiple of 32 bytes;
//   mono: the header, then the data from 96.
//
// Every stream holds a whole number of 56 samples (32 bytes), so a loop
// needs no padding between its end and its start, and a looping stream's
// coding starts from the history its end leaves: every lap decodes alike.
//
// The list (one line each, '#' starts a comment):
//   values <family> <word> ...
//       the words a name parameter stands for: each stream of the family is
//       written once per word, the word in place of its file's placeholder
//       ("%" and the two characters after it);
//   stream <name> <file> <mono|stereo> <music|voice|chant> <seconds> <loop|once> [<family>]
//       a stream: its name in the stream list ("-" for a file the list does
//       not name, such as the crowd's chants and heckles), its file under
//       "audio/data/streams/" (lower case, a placeholder with a family).
//
// From it come the stream files and "StreamNames.txt" (the list: an ini
// file of "name = file"), and the manifest lines that put them on both
// discs (the list also in the host folder).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/soundtool/adpcmencode.h"

namespace soundtool {

constexpr std::uint32_t kStreamInterleave = 0x4000u;
constexpr std::uint32_t kStreamRate = 32000u;
constexpr std::uint32_t kStreamHeaderBytes = 96u;
constexpr std::uint32_t kStereoDataOffset = 204u;
// Samples a stream's length is a multiple of: 32 bytes of frames.
constexpr std::uint32_t kStreamSampleUnit = 56u;
// Where the files go on the discs, and the list's own name there.
constexpr const char* kStreamFolder = "audio/data/streams/";
constexpr const char* kStreamListName = "StreamNames.txt";

enum StreamKind { STREAM_MUSIC, STREAM_VOICE, STREAM_CHANT };

struct StreamLine {
  int line = 0;
  std::string name;      // "-": not in the list
  std::string file;      // under audio/data/streams/
  bool stereo = true;
  StreamKind kind = STREAM_MUSIC;
  double seconds = 1.0;
  bool loop = false;
  std::string family;    // empty: no placeholder
};

struct StreamList {
  std::map<std::string, std::vector<std::string>> families;
  std::vector<StreamLine> streams;
};

// One written file: its path under audio/data/streams/ and its bytes.
struct StreamFile {
  std::string path;
  std::string bytes;
};

// Parses and checks the list: known words, seconds in (0, 60], lower-case
// file names ending ".dsp", a placeholder exactly when a known family is
// named, names unique by lower-case hash, files unique once expanded.
bool ParseStreamList(const std::string& text, StreamList* list, std::vector<std::string>* errors);

// The file names of a line, one per word of its family (or the one name).
std::vector<std::string> ExpandStreamFile(const StreamList& list, const StreamLine& line);

// Every stream file of the list, and the text of StreamNames.txt.
std::vector<StreamFile> BuildStreamFiles(const StreamList& list, std::string* streamNames);

// The synthetic sound of a stream: variant chooses the tune, voice or chant;
// channel 1 is the right channel of a stereo stream.  The length is seconds
// rounded to a whole number of kStreamSampleUnit samples.
std::vector<std::int16_t> SynthesizeStream(StreamKind kind, std::uint32_t variant, double seconds, int channel);

// The file layouts.  A looping stream's coding starts from the history of
// its end; interleave is a multiple of 32.
std::string ChannelHeader(const EncodedSample& sample, bool loop, std::uint32_t rate);
std::string StereoStreamFile(const std::vector<std::int16_t>& left, const std::vector<std::int16_t>& right, bool loop,
                             std::uint32_t interleave = kStreamInterleave, std::uint32_t rate = kStreamRate);
std::string MonoStreamFile(const std::vector<std::int16_t>& pcm, bool loop, std::uint32_t rate = kStreamRate);

}  // namespace soundtool
