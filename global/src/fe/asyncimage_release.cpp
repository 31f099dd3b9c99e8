// The release program's asynchronous images: the constructor by bundle and
// texture name, the update that binds and swaps, the buffer copies.
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/loader/bundle.h"
#include "engine/global/src/math/random.h"
#include "global/src/fe/asyncimage.h"
#include "sdk/os/os.h"

namespace {

// Unnamed images draw their handles from this range.
constexpr u32 kHandleRange = 0xFFFFFFFFu;

// A missing instance and an instance without a resource both give null, so callers need a single
// test.
FETextureResource* ResourceOf(const AsyncImage& image) {
  return image.mImageInstance == nullptr ? nullptr : image.mImageInstance->m_pTextureResource;
}

}  // namespace

AsyncImage::AsyncImage(const char* bundlePath, const char* textureName) {
  mLoadState = LS_IDLE;
  mBundleFile = new BundleFile;
  // A null path counts as a failed open. The image is still built, and QueueLoad then refuses each
  // picture.
  if (bundlePath == nullptr || !mBundleFile->Open(bundlePath))
    OSReport("AsyncImage: the picture bundle \"%s\" cannot be opened\n", bundlePath != nullptr ? bundlePath : "");
  // The same name gives the same handle every time, so two images built with one name address one
  // texture. Unnamed images draw a number instead.
  mTextureHandle = textureName != nullptr ? tzStringHash(textureName) : tzRandom(kHandleRange, &tzDefaultSeed);
}

bool AsyncImage::Update(bool swap) {
  // The state is left alone, so a finished picture waits until an instance is bound.
  if (mImageInstance == nullptr) return false;
  FETextureResource* resource = ResourceOf(*this);

  // Binding: the first completed read makes the image's own texture.
  if (mLoadState == LS_LOAD_COMPLETE && resource != nullptr && resource->m_glTextureHandle != mTextureHandle &&
      !glTextureLoad(mTextureHandle)) {
    // The resource takes the new handle only once the texture exists; after a refusal it keeps the
    // handle it had.
    if (glTextureAdd(mTextureHandle, mTextureMemory, mTextureSize)) {
      resource->m_glTextureHandle = mTextureHandle;
    } else {
      OSReport("AsyncImage: the picture for texture 0x%08X was refused by the graphics layer\n", mTextureHandle);
    }
  }

  // Swapping.
  if (!swap || mLoadState != LS_LOAD_COMPLETE) return false;
  // The picture stays pending here, and a later call with swap tries again once the resource is
  // valid and the texture is there.
  if (resource == nullptr || resource->m_bValid == 0 || !glTextureLoad(mTextureHandle)) return false;
  glFinish();
  const bool replaced = glTextureReplace(resource->m_glTextureHandle, mTextureMemory, mTextureSize);
  glDiscardFrame(1);
  // Idle whether or not the replacement worked, so one picture is offered once and the next true
  // result needs another load.
  mLoadState = LS_IDLE;
  if (!replaced) {
    OSReport("AsyncImage: texture 0x%08X refused the new picture; it keeps the one it shows\n",
             resource->m_glTextureHandle);
  }
  return replaced;
}

// Changes no state, so a caller can ask this first and then call SwapTextures at a moment of its
// choice.
bool AsyncImage::CanSwapTextures() const {
  const FETextureResource* resource = ResourceOf(*this);
  return mLoadState == LS_LOAD_COMPLETE && resource != nullptr && resource->m_bValid != 0 &&
         glTextureLoad(mTextureHandle);
}

// Does not look at mLoadState, so the caller must know that the buffer holds a whole picture. As
// the state stays LS_LOAD_COMPLETE after a swap, a following Update(true) would copy the same
// picture again.
void AsyncImage::SwapTextures() {
  FETextureResource* resource = ResourceOf(*this);
  if (resource == nullptr || mTextureMemory == nullptr) {
    OSReport("AsyncImage: nothing to swap into texture 0x%08X\n", mTextureHandle);
    return;
  }
  glFinish();
  if (!glTextureReplace(resource->m_glTextureHandle, mTextureMemory, mTextureSize)) {
    OSReport("AsyncImage: texture 0x%08X refused the new picture\n", resource->m_glTextureHandle);
    return;
  }
  glDiscardFrame(1);
}

void AsyncImage::CopyFrom(void* data, int size) {
  // The sign is tested before the cast, which would turn -1 into 4294967295. With an 8192-byte
  // buffer, 8192 bytes pass and 8193 are refused; a size of 0 passes and copies nothing.
  if (data == nullptr || size < 0 || mTextureMemory == nullptr || static_cast<u32>(size) > mTextureSize) {
    OSReport("AsyncImage: a copy of %d bytes refused: the image's buffer holds %u\n", size,
             mTextureMemory == nullptr ? 0u : mTextureSize);
    return;
  }
  // The copy does not mark the picture as complete, so Update does not swap it in on account of
  // this call.
  std::memcpy(mTextureMemory, data, static_cast<size_t>(size));
}

void AsyncImage::CopyFrom(AsyncImage* other) {
  if (other == nullptr || other->mTextureMemory == nullptr) {
    OSReport("AsyncImage: a copy from an image without a picture refused\n");
    return;
  }
  // The other image's whole buffer size is copied, so this buffer must be at least that large,
  // even if the other's latest picture was smaller.
  CopyFrom(other->mTextureMemory, static_cast<int>(other->mTextureSize));
}

void AsyncImage::FreeLoadBuffer() {
  // Call this only with no read under way, since a queued read writes into this buffer.
  // mTextureSize keeps its old value; QueueLoad tests the pointer and sets the size anew, and
  // CopyFrom tests the pointer too.
  tzFree(mTextureMemory);
  mTextureMemory = nullptr;
}
