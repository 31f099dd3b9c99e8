// Camera animations: reading them from ".cam" files and cut-scene chunks,
// keeping them by name, and freeing them.
#include <cstdint>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "global/src/camera/animcamera.h"
#include "sdk/os/os.h"

namespace {

// The file is loaded on this boundary, which the chunks' alignment counts from.
constexpr u32 kFileAlignment = 32;
constexpr u32 kKeyAlignment = 8;
constexpr const char* kKeysCategory = "Cameras/AnimCam/Keys";

// What a run of key chunks holds per key, in floats.
struct KeyStream {
  // floatsPerKey drives both the size check and the copy in ReadKeys, so it must match the room at
  // the place KeyFloats returns. The text in what completes the refusal report.
  u32 id;
  u32 floatsPerKey;
  const char* what;
};
// A new kind of stream needs a row here and a case in KeyFloats, whose default would otherwise
// write it over the focal length.
constexpr KeyStream kStreams[] = {
    {CAMERA_CHUNK_CAMERA_POSITIONS, 3, "camera positions"},
    {CAMERA_CHUNK_TARGET_POSITIONS, 3, "target positions"},
    {CAMERA_CHUNK_ROTATIONS, 4, "rotations"},
    {CAMERA_CHUNK_FIELDS_OF_VIEW, 1, "fields of view"},
    {CAMERA_CHUNK_FOCAL_LENGTHS, 1, "focal lengths"},
};

// The key count has no row and gives null as well, so ReadKeys tests for it separately.
const KeyStream* StreamOf(u32 type) {
  for (const KeyStream& s : kStreams)
    if (s.id == type) return &s;
  return nullptr;
}

// Where a stream's floats go in a key.
f32* KeyFloats(CameraKey& key, u32 id) {
  switch (id) {
    case CAMERA_CHUNK_CAMERA_POSITIONS: return key.v3CameraPos.e;
    case CAMERA_CHUNK_TARGET_POSITIONS: return key.v3TargetPos.e;
    case CAMERA_CHUNK_ROTATIONS: return key.cameraRot.e;
    case CAMERA_CHUNK_FIELDS_OF_VIEW: return &key.fFOV;
    default: return &key.fFocalLength;
  }
}

// Accepts null because ReadKeys also fails before any key count has been read. The keys came from
// TZ_MALLOC and the record from new, so each goes back its own way.
void FreeData(cCameraData* data) {
  if (data == nullptr) return;
  tzFree(data->m_pKey);
  delete data;
}

// Reads the keys from the chunks filling [begin, end); offsets in the reports
// count from base.  Null, reported, when the run is damaged or its keys are
// incomplete: the count first and once, never 0, and every stream holding
// count values.
cCameraData* ReadKeys(const u8* begin, const u8* end, const u8* base, const char* name) {
  // Stays null until the count chunk is accepted, and so also tells whether the count has been
  // seen.
  cCameraData* data = nullptr;
  const char* fault = nullptr;
  const u8* at = begin;
  const u64 runBytes = static_cast<u64>(end - begin);
  while (fault == nullptr && at != end) {
    // The header must be whole before any of its fields is read.
    if (static_cast<u64>(end - at) < TZ_CHUNK_HEADER_BYTES) {
      fault = "a chunk header is cut off";
      break;
    }
    const tzChunk* chunk = reinterpret_cast<const tzChunk*>(at);
    // The header size is taken from the bytes left, already known to be enough, rather than added
    // to the chunk's size, so a huge size cannot wrap. Only after this check is the chunk's end
    // computed.
    if (chunk->GetSize() > static_cast<u64>(end - at) - TZ_CHUNK_HEADER_BYTES) {
      fault = "a chunk runs past the end of its range";
      break;
    }
    const u8* chunkEnd = chunk->GetEnd();
    const u32 type = chunk->GetType();
    const KeyStream* stream = StreamOf(type);
    if (type != CAMERA_CHUNK_KEY_COUNT && stream == nullptr) {
      at = chunkEnd;   // not a key chunk: passed over
      continue;
    }
    // The exponent is tested first, so GetData is called only with one in range. A payload
    // starting past the chunk's end would make the subtraction below wrap to a huge length.
    if (chunk->GetAlignExponent() > TZ_CHUNK_MAX_ALIGN_EXPONENT || chunk->GetData() > chunkEnd) {
      fault = "a chunk's alignment gap does not fit its size";
      break;
    }
    const u8* payload = chunk->GetData();
    const u64 payloadBytes = static_cast<u64>(chunkEnd - payload);
    if (type == CAMERA_CHUNK_KEY_COUNT) {
      // The keys are already allocated for the first count, and streams may have been copied into
      // them.
      if (data != nullptr) {
        fault = "a second key count";
      } else if (payloadBytes < 4) {
        fault = "the key count is cut off";
      } else {
        // The count is widened to 64 bits before it is multiplied: 0x40000000 times 4 would be 0
        // in 32 bits and pass. A run of 400 bytes admits at most 100 keys.
        const u32 count = tzReadBigU32(payload);
        // Every key takes at least one float of some stream, so the run bounds the count.
        const bool fits = static_cast<u64>(count) * 4 <= runBytes &&
                          static_cast<u64>(count) * sizeof(CameraKey) <= TZ_HEAP_MAX_REQUEST;
        if (count == 0) {
          fault = "the key count is 0";
        } else if (!fits) {
          fault = "the key count is more than the file can hold";
        } else {
          data = new cCameraData();
          data->m_uKeyCount = count;
          data->m_pKey = static_cast<CameraKey*>(
              TZ_MALLOC(static_cast<u32>(count * sizeof(CameraKey)), kKeyAlignment, false, kKeysCategory));
          // The allocation is raw memory. A stream that does not occur in the run is not refused;
          // its fields keep these values, zeros and an identity rotation.
          for (u32 k = 0; k < count; ++k) {
            data->m_pKey[k] = CameraKey{};
            data->m_pKey[k].cameraRot.w = 1.0f;
          }
        }
      }
    } else {
      // The count must come first because it sizes both the array and the check of each stream.
      if (data == nullptr) {
        fault = "key values come before the key count";
      } else if (payloadBytes < static_cast<u64>(data->m_uKeyCount) * stream->floatsPerKey * 4) {
        // Ten rotations need 10 x 4 x 4 = 160 bytes; spare bytes after them are ignored. This
        // refusal reports its own figures, so it frees and returns here instead of setting fault.
        OSReport("cAnimCamera: camera animation \"%s\" refused: its %s hold %llu bytes, %u keys need %llu\n", name,
                 stream->what, static_cast<unsigned long long>(payloadBytes), data->m_uKeyCount,
                 static_cast<unsigned long long>(data->m_uKeyCount) * stream->floatsPerKey * 4);
        FreeData(data);
        return nullptr;
      } else {
        const u8* p = payload;
        // Values lie key after key: for rotations, key 2 starts at byte 32. A second chunk of the
        // same stream overwrites the first.
        for (u32 k = 0; k < data->m_uKeyCount; ++k) {
          f32* out = KeyFloats(data->m_pKey[k], stream->id);
          for (u32 f = 0; f < stream->floatsPerKey; ++f, p += 4) out[f] = tzReadBigF32(p);
        }
      }
    }
    // On a fault the position stays at the offending chunk, whose offset the report gives.
    if (fault == nullptr) at = chunkEnd;
  }
  // Reached by an empty run or one holding no key chunks; the offset reported is then the end of
  // the run.
  if (fault == nullptr && data == nullptr) fault = "it has no key count";
  if (fault != nullptr) {
    OSReport("cAnimCamera: camera animation \"%s\" refused: %s (chunk at offset 0x%llx)\n", name, fault,
             static_cast<unsigned long long>(at - base));
    FreeData(data);
    return nullptr;
  }
  return data;
}

// The list takes ownership of the animation. Loading a name again does not replace the older one
// but hides it, since searches start at the front.
void AddToList(cCameraData* data, const char* name) {
  data->m_uHashID = tzStringLowerHash(name);
  data->next = cAnimCamera::m_cameraDataList;
  cAnimCamera::m_cameraDataList = data;
}

}  // namespace

cCameraData* cAnimCamera::m_cameraDataList = nullptr;

bool cAnimCamera::LoadCameraAnimationFromMemory(const void* file, u32 size, const char* name) {
  const u8* bytes = static_cast<const u8*>(file);
  // One chunk, whatever its identifier, whose payload is the run of key chunks.
  if (bytes == nullptr || size < TZ_CHUNK_HEADER_BYTES) {
    OSReport("cAnimCamera: camera animation \"%s\" refused: %u bytes hold no chunk\n", name, size);
    return false;
  }
  const tzChunk* outer = reinterpret_cast<const tzChunk*>(bytes);
  // The size was checked against the header above, so the subtraction cannot wrap. Bytes after the
  // outer chunk are ignored.
  if (outer->GetSize() > size - TZ_CHUNK_HEADER_BYTES) {
    OSReport("cAnimCamera: camera animation \"%s\" refused: its chunk claims %u bytes, the file holds %u\n", name,
             outer->GetSize(), size - TZ_CHUNK_HEADER_BYTES);
    return false;
  }
  // ReadKeys copies the values out, so the caller may free its buffer after this returns.
  cCameraData* data = ReadKeys(reinterpret_cast<const u8*>(outer->GetFirstChild()), outer->GetEnd(), bytes, name);
  if (data == nullptr) return false;
  AddToList(data, name);
  return true;
}

bool cAnimCamera::LoadCameraAnimation(const char* fileName, const char* name) {
  unsigned long size = 0;
  void* file = tzLoadEntireFile(fileName, &size, kFileAlignment, AllocateEnd);
  if (file == nullptr) {
    OSReport("cAnimCamera: camera animation \"%s\" not loaded: \"%s\" is missing or empty\n", name, fileName);
    return false;
  }
  // The size is tested before the cast, so a length beyond 32 bits is never cut short.
  const bool loaded = size <= UINT32_MAX && LoadCameraAnimationFromMemory(file, static_cast<u32>(size), name);
  // Freed on success too, as the animation holds its own copy of the keys.
  tzFree(file);
  return loaded;
}

bool cAnimCamera::LoadCameraAnimation(tzChunk* first, tzChunk* end, const char* name) {
  const u8* begin = reinterpret_cast<const u8*>(first);
  const u8* stop = reinterpret_cast<const u8*>(end);
  // An empty run passes this test and is refused by ReadKeys for having no key count.
  if (begin == nullptr || stop < begin) {
    OSReport("cAnimCamera: camera animation \"%s\" refused: no chunks given\n", name);
    return false;
  }
  cCameraData* data = ReadKeys(begin, stop, begin, name);
  if (data == nullptr) return false;
  AddToList(data, name);
  return true;
}

// Frees one animation only. An older one of the same name stays loaded and is found from then on,
// but cameras that played the freed one are not switched to it.
void cAnimCamera::FreeCameraAnimation(const char* name) {
  const u32 hash = tzStringLowerHash(name);
  for (cCameraData** link = &m_cameraDataList; *link != nullptr; link = &(*link)->next) {
    cCameraData* data = *link;
    if (data->m_uHashID != hash) continue;
    *link = data->next;
    // Every camera lets go before the keys are freed, since BuildView reads them through the
    // active pointer.
    for (cAnimCamera* camera = s_pLiveCameras; camera != nullptr; camera = camera->m_pNextLiveCamera)
      if (camera->m_pActiveCameraData == data) camera->UnselectCameraAnimation();
    FreeData(data);
    return;
  }
}

void cAnimCamera::FreeCameraAnimations() {
  // Detaching all cameras first means none can hold a freed animation while the list is emptied.
  for (cAnimCamera* camera = s_pLiveCameras; camera != nullptr; camera = camera->m_pNextLiveCamera)
    camera->UnselectCameraAnimation();
  while (m_cameraDataList != nullptr) {
    cCameraData* data = m_cameraDataList;
    // The next pointer is read before the record that holds it is deleted.
    m_cameraDataList = data->next;
    FreeData(data);
  }
}

bool cAnimCamera::CameraAnimationExists(const char* name) {
  const u32 hash = tzStringLowerHash(name);
  // Only hashes are compared, so case does not matter and two names with the same hash count as
  // one.
  for (const cCameraData* data = m_cameraDataList; data != nullptr; data = data->next)
    if (data->m_uHashID == hash) return true;
  return false;
}
