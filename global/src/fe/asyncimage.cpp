// Asynchronous images.
#include "global/src/fe/asyncimage.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/loader/bundle.h"
#include "engine/global/src/math/random.h"
#include "sdk/os/os.h"

namespace {

// Passed to TZ_MALLOC for every picture buffer that QueueLoad allocates.
constexpr u32 kBufferAlignment = 32;
// Texture handles are drawn from this range.
constexpr u32 kHandleRange = 0xFFFFFFFFu;

// The texture resource of the image's instance, or null.
FETextureResource* ResourceOf(const AsyncImage& image) {
  return image.mImageInstance == nullptr ? nullptr : image.mImageInstance->m_pTextureResource;
}

// True when the whole member lies inside the bundle file.
bool MemberInFile(BundleFile& bundle, const BundleFileDirectoryEntry& entry) {
  // The sector number is widened to 64 bits before the multiplication so that a large one cannot
  // wrap round to a small offset. With 2048-byte sectors, sector 3 starts at byte 6144, and a
  // 100-byte member there needs a file of at least 6244 bytes.
  const u64 start = u64(entry.nSector) * bundle.m_pHeader->nSectorSize;
  return start + entry.nSize <= tzFileSize(bundle.m_pFile, nullptr);
}

}  // namespace

AsyncImage::~AsyncImage() {
  // The wait has to come first: a read under way still writes into mTextureMemory, and its
  // completion writes mLoadState through this object's address. Servicing the file system inside
  // the loop lets the read finish.
  if (mBundleFile != nullptr) {
    while (mLoadState == LS_ISSUED_LOAD && tzAsyncReadsPending(mBundleFile->m_pFile)) tzServiceFileSystem();
    mBundleFile->Close();
    delete mBundleFile;
    mBundleFile = nullptr;
  }
  tzFree(mTextureMemory);
  mTextureMemory = nullptr;
}

void AsyncImage::QueueLoad(const char* name, bool blocking) {
  // One buffer and one state serve the whole image, so only one read may run at a time. A finished
  // picture not yet swapped in does not block the call; the new read overwrites it.
  if (mLoadState == LS_ISSUED_LOAD) return;
  if (mBundleFile == nullptr || mBundleFile->m_pFile == nullptr || name == nullptr) {
    OSReport("AsyncImage: \"%s\" refused: the picture bundle is not open\n", name == nullptr ? "(null)" : name);
    return;
  }
  BundleFileDirectoryEntry entry;
  if (!mBundleFile->GetFileInfo(name, &entry, true)) {
    OSReport("AsyncImage: \"%s\" refused: the bundle has no such picture\n", name);
    return;
  }
  if (entry.nSize == 0 || !MemberInFile(*mBundleFile, entry)) {
    OSReport("AsyncImage: \"%s\" refused: its %u bytes are not in the bundle\n", name, entry.nSize);
    return;
  }
  // The first accepted picture fixes the buffer size. After a first picture of 8192 bytes, one of
  // 4096 still fits and one of 8193 is refused. mTextureSize stays 8192 and is the size handed to
  // the graphics layer.
  if (mTextureMemory == nullptr) {
    mTextureMemory = TZ_MALLOC(entry.nSize, kBufferAlignment, true, "AsyncImage");
    mTextureSize = entry.nSize;
  } else if (entry.nSize > mTextureSize) {
    OSReport("AsyncImage: \"%s\" refused: %u bytes do not fit the %u-byte buffer of the image's first picture\n",
             name, entry.nSize, mTextureSize);
    return;
  }
  const LoadState before = mLoadState;
  // Set before the read is issued, so that a completion arriving during the call is not
  // overwritten afterwards.
  mLoadState = LS_ISSUED_LOAD;
  if (blocking) {
    if (!mBundleFile->LoadFile(name, mTextureMemory)) {
      OSReport("AsyncImage: \"%s\" could not be read\n", name);
      // A failed blocking read ends idle, so the buffer is not taken for a finished picture.
      mLoadState = LS_IDLE;
      return;
    }
    mLoadState = LS_LOAD_COMPLETE;
    return;
  }
  // A smaller picture is read alone, not with what follows it in the bundle.
  if (!mBundleFile->ReadFileAsync(name, mTextureMemory, entry.nSize, TextureLoadComplete,
                                  reinterpret_cast<unsigned long>(this))) {
    OSReport("AsyncImage: \"%s\" could not be queued\n", name);
    // Nothing was queued, so an earlier picture still waiting in the buffer keeps its
    // LS_LOAD_COMPLETE and can still be swapped in.
    mLoadState = before;
  }
}

void AsyncImage::TextureLoadComplete(void*, unsigned long, unsigned long parameter) {
  // Only the state changes here. The texture work waits for the next AsyncImageAdvance or Update
  // call.
  reinterpret_cast<AsyncImage*>(parameter)->mLoadState = LS_LOAD_COMPLETE;
}

AsyncImage* AsyncImageCreate(const char* bundlePath, TLImageInstance* instance) {
  AsyncImage* image = new AsyncImage;
  image->mBundleFile = new BundleFile;
  if (!image->mBundleFile->Open(bundlePath)) OSReport("AsyncImage: the picture bundle \"%s\" cannot be opened\n", bundlePath);
  image->mImageInstance = instance;
  image->mTextureHandle = tzRandom(kHandleRange, &tzDefaultSeed);
  image->mLoadState = AsyncImage::LS_IDLE;
  return image;
}

void AsyncImageAdvance(AsyncImage* image) {
  FETextureResource* resource = ResourceOf(*image);
  if (resource == nullptr || image->mLoadState != AsyncImage::LS_LOAD_COMPLETE) return;

  // Binding: the first picture gets a texture under the image's own handle.
  if (resource->m_glTextureHandle != image->mTextureHandle) {
    // The lookup comes first so that a texture already held under this handle is not added a
    // second time.
    if (!glTextureLoad(image->mTextureHandle) &&
        !glTextureAdd(image->mTextureHandle, image->mTextureMemory, image->mTextureSize)) {
      OSReport("AsyncImage: the picture for texture 0x%08X was refused by the graphics layer\n",
               image->mTextureHandle);
      image->mLoadState = AsyncImage::LS_IDLE;
      return;
    }
    resource->m_glTextureHandle = image->mTextureHandle;
  }

  // Swapping: the picture overwrites the texture the instance shows.
  if (resource->m_bValid != 0 && glTextureLoad(image->mTextureHandle)) {
    // The graphics processor must be done with the texture before its pixels are overwritten.
    glFinish();
    if (!glTextureReplace(resource->m_glTextureHandle, image->mTextureMemory, image->mTextureSize)) {
      OSReport("AsyncImage: texture 0x%08X refused the new picture; it keeps the one it shows\n",
               resource->m_glTextureHandle);
    } else {
      glDiscardFrame(1);
    }
    // Idle after a refusal too, so the same picture is not tried again every frame. When the
    // resource is not yet valid this line is not reached, and the picture waits for a later call.
    image->mLoadState = AsyncImage::LS_IDLE;
  }
}
