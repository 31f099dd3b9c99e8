// The movie container's writer.
#include "tools/qmv/qmvwriter.h"

#include <algorithm>
#include <cstring>

namespace qmvtool {

namespace {

// Lays a movie out as one string of bytes: header, component table, frame offset table, then the
// padded frames. WriteQmv builds the frames first, because their sizes feed the links between
// frames, the offsets and the header's totals. It then appends the tables behind zeroed header
// space and fills the header in last. PutU32 appends a value, high byte first, while SetU32
// overwrites four bytes that must already exist.
void PutU32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void SetU32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

void PadTo(std::string& out, std::size_t unit) {
  while (out.size() % unit != 0) out.push_back('\0');
}

std::uint32_t SoundFrames(const QmvFrame& frame) { return static_cast<std::uint32_t>(frame.sound.size() / 2); }

// One frame's bytes, padded; the next frame's size is filled in later.
std::string FrameBytes(const QmvMovie& movie, std::uint32_t number) {
  const QmvFrame& frame = movie.frames[number];
  std::string out;
  PutU32(out, 0);
  PutU32(out, number);
  PutU32(out, static_cast<std::uint32_t>(frame.jpeg.size()));
  // The block is a four byte count and four bytes for each stereo frame: 1067 frames give 4272.
  if (movie.withSound) PutU32(out, 4u + 4u * SoundFrames(frame));
  out.append(reinterpret_cast<const char*>(frame.jpeg.data()), frame.jpeg.size());
  if (movie.withSound) {
    PutU32(out, SoundFrames(frame));
    for (std::int16_t s : frame.sound) {
      // Going through the unsigned type keeps the bit pattern for the shift: -2 becomes 0xFFFE and
      // is written FF FE.
      const std::uint16_t u = static_cast<std::uint16_t>(s);
      out.push_back(static_cast<char>(u >> 8));
      out.push_back(static_cast<char>(u & 0xFF));
    }
  }
  // Padding here makes each frame's size a multiple of 32, which keeps every later frame aligned.
  PadTo(out, kQmvFrameAlign);
  return out;
}

}  // namespace

std::string WriteQmv(const QmvMovie& movie) {
  const std::uint32_t count = static_cast<std::uint32_t>(movie.frames.size());
  std::vector<std::string> frames;
  std::uint32_t largest = 0, mostSound = 0, totalSound = 0, dataSize = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    frames.push_back(FrameBytes(movie, i));
    largest = std::max(largest, static_cast<std::uint32_t>(frames.back().size()));
    dataSize += static_cast<std::uint32_t>(frames.back().size());
    mostSound = std::max(mostSound, SoundFrames(movie.frames[i]));
    totalSound += SoundFrames(movie.frames[i]);
  }
  // A frame's link needs the size of its follower, so it is set once all are built. The last keeps
  // its 0, and i + 1 < count also holds for no frames.
  for (std::uint32_t i = 0; i + 1 < count; ++i) SetU32(frames[i], 0, static_cast<std::uint32_t>(frames[i + 1].size()));

  std::string out(kQmvComponentTableOffset, '\0');
  // The component table and its records.
  const std::uint32_t components = movie.withSound ? 2u : 1u;
  PutU32(out, components);
  std::string kinds(16, '\0');
  kinds[0] = 0;
  if (movie.withSound) kinds[1] = 1;
  out += kinds;
  PutU32(out, movie.width);
  PutU32(out, movie.height);
  PutU32(out, 0);
  if (movie.withSound) {
    PutU32(out, 2);
    PutU32(out, kQmvSoundRate);
    PutU32(out, totalSound);
    PutU32(out, 1);
  }
  PadTo(out, kQmvFrameAlign);
  // The frame offset table.
  const std::uint32_t offsetTable = static_cast<std::uint32_t>(out.size());
  // Rounds up to a multiple of 32: a table at 128 with 10 frames ends at 168, so the first frame
  // is at 192. The padding after the table has to land on the same offset.
  const std::uint32_t firstFrame =
      (offsetTable + 4u * count + kQmvFrameAlign - 1u) / kQmvFrameAlign * kQmvFrameAlign;
  std::uint32_t at = firstFrame, last = firstFrame;
  for (std::uint32_t i = 0; i < count; ++i) {
    PutU32(out, at);
    last = at;
    at += static_cast<std::uint32_t>(frames[i].size());
  }
  PadTo(out, kQmvFrameAlign);
  for (const std::string& frame : frames) out += frame;

  // The header.
  std::string header;
  header.append("QMV", 4);   // with its terminating zero
  PutU32(header, kQmvVersion);
  PutU32(header, largest);
  PutU32(header, mostSound);
  std::uint32_t rate;
  // Copies the float's bits unconverted: 30.0 is stored as 0x41F00000.
  std::memcpy(&rate, &movie.frameRate, 4);
  PutU32(header, rate);
  PutU32(header, count);
  PutU32(header, count > 0 ? static_cast<std::uint32_t>(frames[0].size()) : 0u);
  PutU32(header, dataSize);
  PutU32(header, kQmvComponentTableOffset);
  PutU32(header, offsetTable);
  PutU32(header, firstFrame);
  PutU32(header, last);
  // Twelve fields of four bytes replace 48 of the 64 reserved bytes, so no offset moves.
  out.replace(0, header.size(), header);
  return out;
}

}  // namespace qmvtool
