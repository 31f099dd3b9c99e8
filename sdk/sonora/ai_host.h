// sdk/sonora host side: where the audio interface's output goes and which
// thread runs its completion routines.  The program chooses once, before the
// audio starts; tests drive the output by hand.
#pragma once

#include <cstdint>

enum AIHostOutput : std::uint32_t {
  // Nothing runs by itself: AIHostRunBlocks plays blocks (tests, tools).
  AI_HOST_OUTPUT_MANUAL = 0,
  // Paced on the main thread at each retrace, AI_SAMPLE_RATE frames per
  // second of retraces, and thrown away.
  AI_HOST_OUTPUT_NULL = 1,
  // Paced like AI_HOST_OUTPUT_NULL and written to a 16-bit stereo WAV file.
  AI_HOST_OUTPUT_WAV = 2,
  // SDL's audio device (its dummy driver when there is no sound card); the
  // routines run on SDL's audio thread.
  AI_HOST_OUTPUT_DEVICE = 3,
};

// Chooses the output (path: the WAV file).  Refused, reported, while the
// output runs; false then or when the WAV file cannot be created.
bool AIHostSetOutput(AIHostOutput output, const char* path);
AIHostOutput AIHostGetOutput();
// True when the routines run on the thread that calls the sdk (every output
// but the device).
bool AIHostRoutinesOnMainThread();
// Plays count blocks now on the calling thread (outputs other than the
// device, while the output runs); returns the blocks played.
std::uint32_t AIHostRunBlocks(std::uint32_t count);
// Blocks played since the output started.
std::uint64_t AIHostBlocksPlayed();
// Called by a block's consumer: the last block played (AI_DMA_BLOCK_BYTES
// bytes), for tests that read the output without a file.
const std::int16_t* AIHostLastBlock();
// Writes the WAV file's header for what was written so far (the output keeps
// the header current after every retrace anyway).
void AIHostFlush();
