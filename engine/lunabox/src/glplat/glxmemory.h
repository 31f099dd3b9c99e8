// Graphics memory of the platform layer: double-buffered frame pools and the
// linear resource region with its mark levels.
//
// Frame memory: two pools per frame, a virtual one (headers, matrices, index
// data: read by the processor only) from the virtual heap and a real one
// (vertex, texture and target data: read by the graphics processor) from the
// main heap.  The pools written in frame N are written again in frame N + 2,
// so the graphics processor may still read frame N while frame N + 1 is built.
// Resource memory outlives frames and is rewound to a mark when a group of
// resources is unloaded.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/lunabox/src/glplat/glplat.h"

// ---- constants -----------------------------------------------------------------------

// Built-in sizes, used when "glx.ini" does not give them.
constexpr u32 GLX_RESOURCE_MEM_SIZE = 0xE00000;       // 14 MB
constexpr u32 GLX_FRAME_REAL_MEM_SIZE = 0xC0000;      // 768 KB per frame
constexpr u32 GLX_FRAME_VIRTUAL_MEM_SIZE = 0x80000;   // 512 KB per frame

// Every block handed out, and every pool, starts on this boundary.
constexpr u32 GLX_MEM_ALIGNMENT = 32;

// Frames in flight, and resource mark levels that the accounting table holds.
constexpr u32 GLX_NUM_FRAMES = 2;
constexpr u32 GLX_NUM_RESOURCE_LEVELS = 16;

// Sizes of the graphics memory pools as "glx.ini" gives them, in megabytes.
constexpr const char* GLX_INI_FILE = "glx.ini";
constexpr const char* GLX_KEY_E3_BUILD = "e3_build";
constexpr const char* GLX_KEY_RESOURCE = "resource total memory";
constexpr const char* GLX_KEY_E3_RESOURCE = "e3 resource total memory";
constexpr const char* GLX_KEY_RESOURCE_DEBUG_ADD = "resource debug add";
constexpr const char* GLX_KEY_FRAME_REAL = "frame vertex memory";
constexpr const char* GLX_KEY_FRAME_VIRTUAL = "frame header memory";

// ---- enums -----------------------------------------------------------------------------

// The two pools of a frame, in the order of FrameMemSizes.
enum eGLXFramePool {
  GLXPool_Real = 0,
  GLXPool_Virtual = 1,
  GLXPool_Num = 2
};

// ---- structs ---------------------------------------------------------------------------

// Bytes allocated at one resource level, by kind.
struct GLXMemoryInfo {
  u32 m_uBytes[GLM_Num];
};

// ---- state -------------------------------------------------------------------------------
// Read by the frame send's overlay and by tests; written only here.

extern u8* p_frame[GLX_NUM_FRAMES][GLXPool_Num];
extern u32 n_frame[GLX_NUM_FRAMES][GLXPool_Num];
extern u32 FrameMemSizes[GLXPool_Num];
extern u32 i_frame;
extern u8* p_phys;
extern u32 n_phys;
extern u32 ResourceMemSize;
extern GLXMemoryInfo g_uResourceAlloc[GLX_NUM_RESOURCE_LEVELS];
extern u32 g_uResourceMarker;
// Development switch: the next frame change prints what the frame used.
extern bool glx_MemoryDump;

// ---- start-up ------------------------------------------------------------------------------

// Sizes the pools from the configuration store ("glx.ini" already read) and
// allocates them; every fill count starts at zero.  False, reported, when a
// size key gives an unusable size.  A second call gives the previous pools
// back first.
bool glxInitMemory();

// Gives every pool back (tests, and a start-up that must begin again).
void glxShutdownMemory();

// The name of a kind in messages: "header", "matrix", "index", "vert", "tex",
// "target"; "?" for a value outside the enumeration.
const char* glxMemoryName(eGLMemory kind);

// ---- frame memory ----------------------------------------------------------------------------

// glplatFrameAlloc with a choice for a full pool: with allowFail the result is
// null and nothing is reported (the caller skips what does not fit); without
// it the program stops with a report.  The pool's fill is unchanged on failure.
void* glx_FrameAlloc(u32 size, eGLMemory kind, bool allowFail);

// ---- resource memory ---------------------------------------------------------------------------

// Bytes of resource memory not yet handed out.
u32 glxResourceFree();

// Whether [p, p + bytes) lies inside the resource region or one of the frame
// pools (handed out or not).
bool glxIsGraphicsMemory(const void* p, u32 bytes);

// Bracket a load: the first notes the free resource bytes, the second prints
// on the platform channel what the load took and what is left.
void glx_FreeMemory0();
void glx_FreeMemory1(const char* name);
