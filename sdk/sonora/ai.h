// sdk/sonora: the console's audio interface, the output DMA that plays the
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
// Where the routine runs is the host's choice (ai_host.h): on the audio
// device's thread, or on the main thread at the end of each retrace.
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
// Starts and stops the output on the host's device (ai_host.h).
void AIStartDMA();
void AIStopDMA();
bool AIIsDMARunning();
