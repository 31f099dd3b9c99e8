// The stream list: stream identifiers to file names, and the paths of the
// files with their name parameters expanded.
#include "global/src/audio/streamtrack.h"

#include <new>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/vector.h"
#include "sdk/os/os.h"

namespace AudioStreamTrack {

namespace {

constexpr u32 kLookupAlignment = 8;

}  // namespace

// Reads the list in two passes: the first counts the streams and their text bytes, the second
// fills two blocks of exactly that size. The configuration is only needed until the names are
// copied.
StreamFileLookup::StreamFileLookup(const char*, const ParamCallback& callback)
    : m_ParamCB(callback), m_pLookup(nullptr), m_StreamCount(0), m_pStrings(nullptr) {
  Config* store = new Config(ALLOCATE_HIGH);
  store->LoadFromFile(STREAM_LIST_FILE);
  u32 count = 0;
  u32 textBytes = 0;
  for (s32 slot = 0; slot < static_cast<s32>(STREAM_LIST_CAPACITY); ++slot) {
    const Config::TagValuePair* pair = store->GetSlot(slot);
    if (pair == nullptr || pair->tag == nullptr || pair->type != Config::STRING || pair->value.asString == nullptr)
      continue;
    ++count;
    textBytes += tzStrLen(pair->value.asString) + 1;
  }
  if (count == 0) {
    OSReport("Stream list %s holds no streams\n", STREAM_LIST_FILE);
  } else {
    m_pLookup = static_cast<STREAM_FILE_LOOKUP*>(
        TZ_MALLOC(count * static_cast<u32>(sizeof(STREAM_FILE_LOOKUP)), kLookupAlignment, false, "Audio/stream list"));
    m_pStrings = static_cast<char*>(TZ_MALLOC(textBytes, kLookupAlignment, false, "Audio/stream list names"));
    char* text = m_pStrings;
    // This pass must skip exactly the slots the counting pass skipped; accepting one more would
    // write past both blocks.
    for (s32 slot = 0; slot < static_cast<s32>(STREAM_LIST_CAPACITY); ++slot) {
      const Config::TagValuePair* pair = store->GetSlot(slot);
      if (pair == nullptr || pair->tag == nullptr || pair->type != Config::STRING || pair->value.asString == nullptr)
        continue;
      const u32 bytes = tzStrLen(pair->value.asString) + 1;
      tzStrNCpy(text, pair->value.asString, bytes);
      // The tag survives only as its lower-case hash, which is the stream's identifier. FileName
      // points into m_pStrings, so sorting moves the entries but not the text.
      m_pLookup[m_StreamCount++] = STREAM_FILE_LOOKUP{tzStringLowerHash(pair->tag), text};
      text += bytes;
    }
    // Find's binary search needs this order, and it also puts equal hashes side by side for the
    // check below.
    tzQSort(m_pLookup, static_cast<s32>(m_StreamCount));
    for (u32 i = 1; i < m_StreamCount; ++i) {
      if (m_pLookup[i].NameHash == m_pLookup[i - 1].NameHash)
        OSReport("Stream list: \"%s\" and \"%s\" share the identifier 0x%08x; one of them cannot be played\n",
                 m_pLookup[i - 1].FileName, m_pLookup[i].FileName, m_pLookup[i].NameHash);
    }
  }
  delete store;
}

StreamFileLookup::~StreamFileLookup() {
  tzFree(m_pLookup);
  tzFree(m_pStrings);
}

// The returned name belongs to this object and is valid as long as the object lives.
const char* StreamFileLookup::Find(u32 id) const {
  const STREAM_FILE_LOOKUP* entry = tzBSearch(id, m_pLookup, static_cast<s32>(m_StreamCount));
  return entry != nullptr ? entry->FileName : nullptr;
}

// The path buffer must hold STREAM_PATH_SIZE characters. On false, why is set and path may hold an
// unfinished name; on true, why is left as it was. Only the first "%" is expanded, and later ones
// are copied as they are.
bool StreamFileLookup::BuildPath(u32 id, const char* param, char* path, const char** why) const {
  const char* name = Find(id);
  if (name == nullptr) {
    *why = "it is not in the stream list";
    return false;
  }
  constexpr u32 kRoom = STREAM_PATH_SIZE - STREAM_FOLDER_LENGTH;   // with the terminator
  tzStrNCpy(path, STREAM_FOLDER, STREAM_PATH_SIZE);
  char* rest = path + STREAM_FOLDER_LENGTH;
  const char* placeholder = tzStrChr(name, '%');
  if (placeholder == nullptr) {
    // Equal is already too long, because kRoom includes the terminator.
    if (tzStrLen(name) >= kRoom) {
      *why = "its path is longer than 255 characters";
      return false;
    }
    tzStrNCpy(rest, name, kRoom);
    return true;
  }
  // For the name "a_%xx_b" and the text "ruvva", before is 2, the text goes to rest + 2, used
  // becomes 7 and "_b" is appended, giving "a_ruvva_b" after the folder.
  const u32 before = static_cast<u32>(placeholder - name);
  if (before >= kRoom) {
    *why = "its path is longer than 255 characters";
    return false;
  }
  for (u32 i = 0; i < before; ++i) rest[i] = name[i];
  rest[before] = '\0';
  if (param == nullptr) {
    *why = "its file name needs a name parameter and none was given";
    return false;
  }
  // The callback writes straight into the path and is told only the room left after the prefix.
  if (m_ParamCB.IsEmpty() || !m_ParamCB(param, rest + before, kRoom - before)) {
    *why = "its name parameter gives no text";
    return false;
  }
  // Ends the buffer whatever the callback wrote, so that tzStrLen below cannot run past it.
  rest[kRoom - 1] = '\0';
  // The placeholder is "%" and the two characters after it (fewer at the end).
  const char* after = placeholder + 1;
  // Stops at the terminator, so a name ending in "%" or "%s" is not read beyond its end.
  for (int i = 0; i < 2 && *after != '\0'; ++i) ++after;
  const u32 used = tzStrLen(rest);
  if (used + tzStrLen(after) >= kRoom) {
    *why = "its path is longer than 255 characters";
    return false;
  }
  tzStrNCpy(rest + used, after, kRoom - used);
  return true;
}

}  // namespace AudioStreamTrack
