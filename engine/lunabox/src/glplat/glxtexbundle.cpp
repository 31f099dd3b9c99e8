// Texture bundles ".glt": the synchronous load through the staging buffer,
// the asynchronous whole-file load and the registration from memory.
#include <cstring>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/vector.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/os/os.h"
#include "sdk/zk/zk.h"

namespace {

// Directory entries by offset, so that the file is read front to back.
int BundleSortProc(const void* a, const void* b) {
  // Compared rather than subtracted, because a difference of two u32 offsets does not fit an int:
  // 0x90000000 - 0 would come out negative and sort the far entry first.
  const u32 first = static_cast<const glTexBundleDict*>(a)->offset;
  const u32 second = static_cast<const glTexBundleDict*>(b)->offset;
  if (first == second) return 0;
  return first < second ? -1 : 1;
}

// "art/" + name into path; false, reported, when it does not fit.
bool BuildPath(const char* caller, const char* name, char (&path)[GLX_TEX_PATH_MAX]) {
  if (name == nullptr) {
    OSReport("%s: refused, no bundle name\n", caller);
    return false;
  }
  const std::size_t folder = std::strlen(GLX_TEX_FOLDER);
  const std::size_t length = std::strlen(name);
  // Equality is refused too, since the terminator needs the last byte; the second copy below takes
  // length + 1 bytes to bring it along.
  if (folder + length >= GLX_TEX_PATH_MAX) {
    OSReport("%s: refused bundle name of %zu characters; \"%s\" and the name take fewer than %u\n", caller, length,
             GLX_TEX_FOLDER, GLX_TEX_PATH_MAX);
    return false;
  }
  std::memcpy(path, GLX_TEX_FOLDER, folder);
  std::memcpy(path + folder, name, length + 1);
  return true;
}

// Registers one entry: under its own handle without a load callback; with
// one, over the texture of the mapped handle when that exists, else (only
// when addWhenAbsent) as a new texture under the mapped handle.
void LoadEntry(u32 handle, const void* data, u32 size, bool addWhenAbsent) {
  if (glxTextureLoad_cb == nullptr) {
    glplatTextureAdd(handle, data, size);
    return;
  }
  const u32 mapped = glxTextureLoad_cb(handle);
  if (glplatTextureLoad(mapped)) {
    glplatTextureReplace(mapped, data, size);
  } else if (addWhenAbsent) {
    glplatTextureAdd(mapped, data, size);
  }
}

}  // namespace

// A bad header or directory refuses the whole bundle, while a bad entry is only skipped and
// reported. True therefore means that the directory was walked, not that every texture was
// registered.
bool glxParseTextureBundle(const void* data, u32 size) {
  glTexBundleHeader header;
  if (data == nullptr || !LBReadBundleHeader(data, size, &header)) {
    OSReport("glxParseTextureBundle: refused %u bytes, fewer than a bundle header's %u\n", size,
             GL_TEX_BUNDLE_HEADER_SIZE);
    return false;
  }
  const u64 start = LBBundleDataStart(header.numTextures);
  if (start > size) {
    OSReport("glxParseTextureBundle: refused, a directory of %u textures runs past the bundle's %u bytes\n",
             header.numTextures, size);
    return false;
  }
  const u8* bytes = static_cast<const u8*>(data);
  for (u32 i = 0; i < header.numTextures; ++i) {
    glTexBundleDict entry;
    LBReadBundleDict(bytes + GL_TEX_BUNDLE_HEADER_SIZE, i, &entry);
    // start is 64 bits wide, which makes the whole sum 64-bit. In 32 bits an offset of 0xFFFFFFF0
    // with a size of 0x20 would wrap to 0x10 and pass. An entry ending exactly at the bundle's end
    // is accepted.
    if (start + entry.offset + entry.size > size) {
      OSReport("glxParseTextureBundle: texture 0x%08X (entry %u, offset %u, %u bytes) runs past the bundle's %u "
               "bytes; refused\n",
               entry.handle, i, entry.offset, entry.size, size);
      continue;
    }
    // With a load callback installed, an entry whose mapped handle has no texture is dropped here
    // without a report; glplatLoadTextureBundle adds it instead.
    LoadEntry(entry.handle, bytes + start + entry.offset, entry.size, /*addWhenAbsent=*/false);
  }
  ZKInvalidateTexAll();
  return true;
}

bool glplatLoadTextureBundle(const char* name) {
  glx_FreeMemory0();
  char path[GLX_TEX_PATH_MAX];
  if (!BuildPath("glplatLoadTextureBundle", name, path)) return false;
  tzFile* file = tzOpen(path);
  if (file == nullptr) {
    OSReport("file '%s' not found\n", path);
    return false;
  }
  const u32 fileSize = tzFileSize(file, nullptr);
  // Transfers land in 32-byte-aligned memory in whole units.
  alignas(GLX_TEX_ALIGNMENT) u8 headerBytes[GLX_TEX_ALIGNMENT];
  glTexBundleHeader header;
  if (fileSize < GL_TEX_BUNDLE_HEADER_SIZE) {
    OSReport("glplatLoadTextureBundle: '%s' has %u bytes, fewer than a bundle header's; refused\n", path, fileSize);
    tzClose(file);
    return false;
  }
  tzRead(file, headerBytes, GL_TEX_BUNDLE_HEADER_SIZE);
  // The result needs no test: the size passed is exactly the minimum the reader asks for.
  LBReadBundleHeader(headerBytes, GL_TEX_BUNDLE_HEADER_SIZE, &header);
  const u64 start = LBBundleDataStart(header.numTextures);
  if (start > fileSize) {
    OSReport("glplatLoadTextureBundle: '%s': a directory of %u textures runs past its %u bytes; refused\n", path,
             header.numTextures, fileSize);
    tzClose(file);
    return false;
  }
  const u32 count = header.numTextures;
  // Cannot wrap in 32 bits: start, which includes these bytes, was just found to be no larger than
  // the u32 file size.
  const u32 directoryBytes = count * GL_TEX_BUNDLE_DICT_SIZE;
  u8* rawDirectory = nullptr;
  glTexBundleDict* directory = nullptr;
  if (count != 0) {
    rawDirectory = static_cast<u8*>(TZ_MALLOC(directoryBytes, GLX_TEX_ALIGNMENT, false, "Rendering/TexBundle/Dict"));
    // Continues where the header read stopped, as the directory follows the header directly.
    tzRead(file, rawDirectory, directoryBytes);
    directory = static_cast<glTexBundleDict*>(
        TZ_MALLOC(count * sizeof(glTexBundleDict), TZ_DEFAULT_ALIGNMENT, false, "Rendering/TexBundle/Dict"));
    for (u32 i = 0; i < count; ++i) LBReadBundleDict(rawDirectory, i, &directory[i]);
    // Each entry is sought by absolute position, so the order affects only seeking and
    // registration: a handle listed twice is registered in offset order, not directory order.
    tzQSort(directory, static_cast<s32>(count), BundleSortProc);
  }
  // One buffer serves every entry in turn and is freed at the end, so whatever LoadEntry hands it
  // to must not keep a pointer into it.
  u8* staging = static_cast<u8*>(TZ_MALLOC(GLX_TEX_STAGING_SIZE, GLX_TEX_ALIGNMENT, false, "Rendering/TexBundle"));

  for (u32 i = 0; i < count; ++i) {
    const glTexBundleDict& entry = directory[i];
    // Must come before the read, which writes entry.size bytes into the fixed-size staging buffer.
    if (entry.size > GLX_TEX_STAGING_SIZE) {
      OSReport("glplatLoadTextureBundle: '%s': texture 0x%08X takes %u bytes, more than the %u-byte staging "
               "buffer; refused\n",
               path, entry.handle, entry.size, GLX_TEX_STAGING_SIZE);
      continue;
    }
    const u64 at = start + entry.offset;
    if (at + entry.size > fileSize) {
      OSReport("glplatLoadTextureBundle: '%s': texture 0x%08X (offset %u, %u bytes) runs past its %u bytes; "
               "refused\n",
               path, entry.handle, entry.offset, entry.size, fileSize);
      continue;
    }
    // The cast loses nothing, because the check above keeps the position within the u32 file size.
    tzSeek(file, static_cast<unsigned>(at), 0);
    tzRead(file, staging, entry.size);
    LoadEntry(entry.handle, staging, entry.size, /*addWhenAbsent=*/true);
  }

  tzFree(staging);
  tzFree(directory);
  tzFree(rawDirectory);
  tzClose(file);
  // Done once after the last texture is in place, so that texels cached from replaced textures are
  // not sampled.
  ZKInvalidateTexAll();
  glx_FreeMemory1(name);
  return true;
}

bool glplatBeginLoadTextureBundle(const char* name, tzLoadFileCallback callback, void* userData) {
  char path[GLX_TEX_PATH_MAX];
  if (!BuildPath("glplatBeginLoadTextureBundle", name, path)) return false;
  return tzLoadEntireFileAsync(path, callback, userData, GLX_TEX_ALIGNMENT, AllocateStart);
}

// Takes over the buffer and frees it whether or not parsing succeeds, so the caller must not use
// it afterwards. Entries are registered in directory order here, unsorted, since nothing is read
// from the file any more.
bool glplatEndLoadTextureBundle(void* buffer, u32 size) {
  const bool parsed = glxParseTextureBundle(buffer, size);
  tzFree(buffer);
  return parsed;
}
