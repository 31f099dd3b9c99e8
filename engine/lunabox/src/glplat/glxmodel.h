// Model loading: ".glg" chunk files read whole, checked against themselves,
// and turned into native models, packets and stream descriptors in graphics
// resource memory, registered with the graphics inventory, with every
// packet's index list compiled into a display list.  glplatLoadModel is a
// GL-core hook bound at link time (the platform seam, glplat.h).
//
// The file's records are big-endian with 32-bit offsets where the console
// kept addresses; the loader builds the wider native records of glmodel.h
// from them and converts vertex, index and matrix data to the host's byte
// order while copying.  A file whose offsets, sizes or counts do not fit
// its own chunks is refused whole, with a report naming it, before anything
// is registered.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/gl/glmodel.h"

// ---- chunk types ------------------------------------------------------------------------------

constexpr u32 GLG_FILE = 0x8001B100u;          // optional wrapper around the groups
constexpr u32 GLG_MATRICES = 0x1B002u;
constexpr u32 GLG_MODELS = 0x1B003u;
constexpr u32 GLG_PACKETS = 0x1B004u;
constexpr u32 GLG_STREAMS = 0x1B005u;
constexpr u32 GLG_VERTICES = 0x1B006u;
constexpr u32 GLG_INDICES = 0x1B007u;
constexpr u32 GLG_SKIN = 0x8001B008u;
constexpr u32 GLG_TEXTURE_ANIM = 0x1B00Fu;
constexpr u32 GLG_VERTEX_ANIM = 0x1B011u;
constexpr u32 GLG_MATERIAL_LIST = 0x1B012u;
// Children of a skin container.
constexpr u32 GLG_SKIN_BONE_MATRICES = 0x1B00Au;
constexpr u32 GLG_SKIN_BONE_MAP = 0x1B00Bu;
constexpr u32 GLG_SKIN_MORPHS = 0x1B00Cu;
constexpr u32 GLG_SKIN_VERTICES = 0x1B00Du;
constexpr u32 GLG_SKIN_PAIRS = 0x1B00Eu;
constexpr u32 GLG_SKIN_STITCH = 0x1B010u;

// ---- record layouts ------------------------------------------------------------------------------

constexpr u32 GLG_MATRIX_BYTES = 64;
constexpr u32 GLG_INDEX_BYTES = 2;
// Offsets within a 74-byte packet record (GL_PACKET_RECORD_BYTES).
constexpr u32 GLG_PACKET_USER_DATA = 0;
constexpr u32 GLG_PACKET_INDEX = 4;
constexpr u32 GLG_PACKET_NUM_VERTICES = 8;
constexpr u32 GLG_PACKET_PRIMITIVE = 10;
constexpr u32 GLG_PACKET_NUM_STREAMS = 11;
constexpr u32 GLG_PACKET_STREAMS = 12;
constexpr u32 GLG_PACKET_STATE = 16;
constexpr u32 GLG_PACKET_MATRIX = GLG_PACKET_STATE + 20;
constexpr u32 GLG_PACKET_MATERIAL_SET = 70;
// Bytes in front of the entries of the animation and material payloads.
constexpr u32 GLG_TEXTURE_ANIM_HEADER = 16;
constexpr u32 GLG_TEXTURE_ANIM_ENTRY = 8;
constexpr u32 GLG_VERTEX_ANIM_HEADER = 16;
constexpr u32 GLG_VERTEX_ANIM_POSITION = 12;
constexpr u32 GLG_MATERIAL_LIST_HEADER = 8;
constexpr u32 GLG_MATERIAL_ENTRY = 12;

// ---- a group's data chunks ------------------------------------------------------------------------------

// The data chunks of one group that other records point into, and their
// record counts; null and 0 where the group has none.
struct GLXGroupChunks {
  const tzChunk* matrices;
  const tzChunk* models;
  const tzChunk* packets;
  const tzChunk* streams;
  const tzChunk* vertices;
  const tzChunk* indices;
  u32 numMatrices;
  u32 numModels;
  u32 numPackets;
  u32 numStreams;
};

// ---- loading ------------------------------------------------------------------------------------

// Models live under this folder; the path is cut to GLX_MODEL_PATH_MAX - 1 characters.
constexpr const char* GLX_MODEL_FOLDER = "art/";
constexpr u32 GLX_MODEL_PATH_MAX = 256;
// The whole-file read goes through a staging buffer of this size.
constexpr u32 GLX_MODEL_STAGING_SIZE = 512 * 1024;
// A skin chunk goes to virtual memory only when the largest free virtual
// block holds it with this much to spare.
constexpr u32 GLX_SKIN_VIRTUAL_SLACK = 264;

// Called by the GL core's glLoadModel: brackets the load with the free-memory
// report and loads "art/" + name.  What glxLoadModelFromDisk returns.
glModel* glplatLoadModel(const char* name, unsigned long* outCount);

// Loads a model file: the last group's first model (its count through
// outCount when given), null when the file is missing, empty, malformed
// (reported) or holds no models.
glModel* glxLoadModelFromDisk(const char* path, unsigned long* outCount);

// The same for a file already in memory (left unchanged; copied first when
// not 32-byte aligned, as the whole-file read would give it).  name only
// labels the reports.
glModel* glxLoadModelFromMemory(const void* data, u32 size, const char* name, unsigned long* outCount);

// While set, models whose name hash the inventory already holds are not
// registered again (the modelled screen transitions load with it set).
void glSetIgnoreDuplicateModels(bool ignore);
bool glGetIgnoreDuplicateModels();

// ---- checking (the loader's first pass) --------------------------------------------------------------

// True when every group of the file holds chunks that fit together: each
// record count, offset and index lies inside the chunk it names, vertex
// streams read no byte past the vertex chunk (and no byte as two different
// kinds of word), animation and material payloads hold what their counts
// say.  False, reported with the file's name, at the first fault.  data is
// 32-byte aligned.
bool glxCheckModelFile(const void* data, u32 size, const char* name);

// The groups of a checked file: its wrapper's children, or its top-level chunks.
const tzChunk* glxFirstGroup(const void* data, u32 size, const u8** end);

// Bytes per swapped word of a stream kind's vertex data (4 for floats, 2 for
// 16-bit coordinates, 1 for bytes); 0 for GLStream_Indices, which is never
// read from vertex data.
u32 glxStreamWordBytes(u32 streamId);

// Finds the group's data chunks.  False, reported, when a kind appears twice
// (the second would leave the first one's records unpatched).
bool glx_CollectGroup(const tzChunk* group, GLXGroupChunks& out, const char* name);
