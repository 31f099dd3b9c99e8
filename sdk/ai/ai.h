// sdk/ai: the console's audio interface, the output DMA that plays the
// mixed sound.
//
// The output runs in blocks of AI_DMA_BLOCK_BYTES (160 stereo frames of
// 16-bit samples, host byte order, left first) at AI_SAMPLE_RATE.  At the
// start of every block the interface calls the registered completion routine,
// which queues the next block with AIInitDMA; the interface then plays the
// block queued last.  Routines chain: whoever registers gets the previous
// routine back, calls it first and may queue a block of its own in place of
// the one it queued (AIGetDMAStartAddr tells which that was).
//
// Where the routine runs is the host's choice (below): on the audio device's
// thread, or on the main thread at the end of each retrace.
#pragma once

#include <cstdint>

// ---- constants --------------------------------------------------------------------

constexpr std::uint32_t AI_SAMPLE_RATE = 32000u;
constexpr std::uint32_t AI_DMA_BLOCK_FRAMES = 160u;
constexpr std::uint32_t AI_DMA_BLOCK_BYTES = AI_DMA_BLOCK_FRAMES * 4u;

// ---- functions ----------------------------------------------------------------------

typedef void (*AIDCallback)();

// Starts the interface; stack is the console's interrupt stack and is not
// used.  A second call changes nothing.
void AIInit(std::uint8_t* stack);
// Stops the output, forgets the routine and the queued block.
void AIReset();
bool AICheckInit();
// Installs the completion routine (null: none) and returns the previous one.
AIDCallback AIRegisterDMACallback(AIDCallback callback);
// Queues the block that plays next: length bytes (a multiple of 32, at most
// AI_DMA_BLOCK_BYTES are played) at start.
void AIInitDMA(void* start, std::uint32_t length);
// The block queued last (null before the first).
void* AIGetDMAStartAddr();
std::uint32_t AIGetDMALength();
// Starts and stops the output on the host's device (below).
void AIStartDMA();
void AIStopDMA();
bool AIIsDMARunning();

// ---- the host side -------------------------------------------------------------------
// Where the output goes and which thread runs the completion routines.  The
// program chooses once, before the audio starts; tests drive the output by hand.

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
// output runs; false then or when the WAV file cannot be created.  Choosing
// the device starts opening it, paused, on a thread of its own, so that it
// is ready when AIStartDMA plays it; at the program's end it is paused, not
// closed.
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
