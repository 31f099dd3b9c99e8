// md_qmvwriter: the movie container, written byte for byte, independently of
// the player that reads it.  All integers big-endian, 32 bits:
//
//   0    header, 48 bytes: "QMV\0", version 0x00011000, the largest frame's
//        size, the most sound frames in one frame, the frame rate (a float's
//        bits), the frame count, the first frame's size, the frames' total
//        size, and the offsets of the component table, of the frame offset
//        table, of the first frame and of the last frame; zeros to 64.
//   64   component table: the count, 16 kind bytes (0 video, 1 sound), then
//        the records in that order: video xSize, ySize, videoType (0: sdk/qmv's
//        JPEG pictures); sound channels (2), rate (32000), total sound frames,
//        tracks (1).  Zeros to the next multiple of 32.
//   ...  the frame offset table (one offset a frame), zeros to a multiple of 32.
//   ...  the frames, each: the size of the next frame (0 after the last), the
//        frame's number, the picture's size, the sound component's size, the
//        JPEG, the sound block (sdk/qmv: a frame count and big-endian stereo
//        frames), zeros to a multiple of 32, the unit of asynchronous reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qmvtool {

constexpr std::uint32_t kQmvVersion = 0x00011000u;
constexpr std::uint32_t kQmvHeaderBytes = 48u;
constexpr std::uint32_t kQmvComponentTableOffset = 64u;
constexpr std::uint32_t kQmvFrameAlign = 32u;
constexpr std::uint32_t kQmvSoundRate = 32000u;

// One frame: its picture as a JPEG and its sound as interleaved stereo
// samples (left, right).
struct QmvFrame {
  std::vector<std::uint8_t> jpeg;
  std::vector<std::int16_t> sound;
};

struct QmvMovie {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float frameRate = 30.0f;
  bool withSound = true;   // false: a video component only
  std::vector<QmvFrame> frames;
};

// The file's bytes.
std::string WriteQmv(const QmvMovie& movie);

}  // namespace qmvtool
