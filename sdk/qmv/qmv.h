// sdk/qmv: the platform's movie decoder.  A ".qmv" movie is a container of
// frames; each frame holds components, and the player hands each component to
// the decoder of its kind.  This is our codec for those components.
//
// Video component: one baseline JPEG (8-bit, Huffman-coded, not progressive)
// of exactly the movie's xSize by ySize pixels, both multiples of 16, in
// YCbCr with 4:2:0 sampling (luminance 2 x 2, each colour difference 1 x 1).
// It decodes through libjpeg's raw-data output, without colour conversion or
// upsampling, straight into three 8-bit planes in the textures' tiled I8
// layout (tiles of 8 x 4 texels, 32 bytes, left to right and top to bottom,
// rows of 8 inside a tile): Y at xSize by ySize, Cb (U) and Cr (V) at half
// that width and height.  Their values are the JPEG's samples (full range, as
// JFIF codes them: Y 0 to 255, U and V centred on 128).
//
// Sound component: one block per track, each a big-endian u32 count of
// sample frames and then that many stereo frames of two big-endian s16
// samples (left, right) at QMV_SOUND_RATE, the audio interface's rate, so
// that the player mixes them 1:1.  Nothing else follows inside a block.
//
// Both decoders take the size of the data they are given and the room of the
// destination, and refuse (reported) anything that does not fit.  Main thread
// only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------

// The decoder's work area, given with every video decode.
constexpr std::uint32_t QMV_WORK_SIZE = 4096u;
// Sample frames per second of the sound blocks.
constexpr std::uint32_t QMV_SOUND_RATE = 32000u;
// Bytes of a sound block before its frames, and of one stereo frame.
constexpr std::uint32_t QMV_SOUND_HEADER_BYTES = 4u;
constexpr std::uint32_t QMV_SOUND_FRAME_BYTES = 4u;
// Picture sizes are multiples of this (the JPEG's 4:2:0 units, and whole
// I8 tiles in all three planes)...
constexpr std::uint32_t QMV_VIDEO_UNIT = 16u;
// ...up to the largest texture side the graphics processor takes.
constexpr std::uint32_t QMV_VIDEO_MAX_SIDE = 1024u;

// QMVVideoDecode's results.
constexpr int QMV_VIDEO_OK = 0;
constexpr int QMV_VIDEO_NOT_READY = 1;      // QMVInit has not run
constexpr int QMV_VIDEO_BAD_ARGUMENT = 2;   // null planes or work, or a size QMVVideoSizeIsValid refuses
constexpr int QMV_VIDEO_BAD_FORMAT = 3;     // not a baseline 4:2:0 JPEG of the planes' size
constexpr int QMV_VIDEO_BAD_DATA = 4;       // libjpeg stopped on the data

// ---- functions -------------------------------------------------------------------------

// Prepares the decoder (once; later calls answer the first one's result).
// False when libjpeg cannot be set up.
bool QMVInit();

// Whether the codec takes a picture of xSize by ySize: both multiples of
// QMV_VIDEO_UNIT from QMV_VIDEO_UNIT to QMV_VIDEO_MAX_SIDE.
bool QMVVideoSizeIsValid(std::uint32_t xSize, std::uint32_t ySize);

// Decodes one video component of size bytes into the planes y (xSize by
// ySize texels), u and v (xSize / 2 by ySize / 2 each), with the work area of
// QMV_WORK_SIZE bytes.  QMV_VIDEO_OK, or another QMV_VIDEO_* (reported);
// after a failure the planes may hold part of the picture.
int QMVVideoDecode(const void* data, std::uint32_t size, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v,
                   std::uint32_t xSize, std::uint32_t ySize, void* work);

// Decodes one sound block of size bytes into dest, which has room for
// destFrames interleaved stereo frames (host-order s16, left first), and
// returns the frames written.  0, reported, when the block is shorter than
// its count says or holds more frames than dest has room for.  flag is 0.
std::uint32_t QMVAudioDecode(std::int16_t* dest, std::uint32_t destFrames, const void* data, std::uint32_t size,
                             int flag);

// The tiled I8 offset of texel (x, y) in a plane width texels wide (a
// multiple of 8).
constexpr std::uint32_t QMVPlaneOffset(std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  return ((y / 4u) * (width / 8u) + x / 8u) * 32u + (y % 4u) * 8u + x % 8u;
}
