// Asynchronous images: a picture read from a bundle in the background and
// then swapped into the texture of a scene's image instance (portraits,
// icons, winner pictures), so that a scene can change pictures without
// stalling.
//
// Each image owns a texture handle of its own: its first picture is added to
// the graphics layer under that handle and every later one overwrites that
// texture in place.  The load buffer is sized by the first picture loaded, so
// every picture of one image must have that size (a picture family of the
// bundle tool has one byte size).
//
// The scenes create an image and advance it once a frame with the two
// functions below the class.
#pragma once

#include "engine/global/src/core/types.h"

class BundleFile;
class TLImageInstance;

class AsyncImage {
public:
  enum LoadState : s32 {
    LS_ISSUED_LOAD = 0,     // a read is under way
    LS_LOAD_COMPLETE = 1,   // the buffer holds a picture not yet swapped in
    LS_IDLE = 2,            // nothing pending
  };

  AsyncImage() = default;
  // The release program's image: the bundle at bundlePath opened (reported
  // when it cannot be: every load is then refused), no instance, idle; the
  // texture handle the name's hash, or for no name a number drawn from the
  // shared seed.
  AsyncImage(const char* bundlePath, const char* textureName);
  // Waits for a read in flight, then closes the bundle and frees the buffer.
  // The texture stays with the graphics layer.
  virtual ~AsyncImage();
  AsyncImage(const AsyncImage&) = delete;
  AsyncImage& operator=(const AsyncImage&) = delete;

  // Starts loading the named member.  Ignored while a read is under way.
  // Refused, reported, with the state kept, when the member is missing, empty,
  // not held whole by the bundle file, or larger than the buffer the first
  // load sized, and when an asynchronous read cannot be queued.
  void QueueLoad(const char* name, bool blocking);
  // The completion of the asynchronous read: parameter is the image.
  static void TextureLoadComplete(void* end, unsigned long size, unsigned long parameter);

  // ---- the release program's swapping (asyncimage_release.cpp)
  // Applies a completed read: the first one gets a texture under the
  // image's handle (whether or not swap is asked), and with swap the picture
  // replaces the image of the instance's texture.  True when the texture was
  // replaced in this call; false, the state kept, without a bound instance,
  // a valid resource or the texture.
  bool Update(bool swap);
  // A completed read, a bound instance with a valid texture resource, and a
  // texture under this image's handle.
  bool CanSwapTextures() const;
  // Waits for the graphics processor, replaces the instance's texture image
  // with the buffer and discards the frame being built; the state stays.
  void SwapTextures();
  // Copies size bytes into the buffer.  Refused, reported, with the buffer
  // and state kept, when there is no buffer or it is smaller than size.
  void CopyFrom(void* data, int size);
  // Copies the other image's picture (its mTextureSize bytes) into the
  // buffer; refused like the copy above.
  void CopyFrom(AsyncImage* other);
  // Frees the buffer; the next read allocates one sized by its file.
  void FreeLoadBuffer();

  BundleFile* mBundleFile = nullptr;           // owned
  TLImageInstance* mImageInstance = nullptr;   // not owned, may be null
  void* mTextureMemory = nullptr;              // owned
  u32 mTextureHandle = 0;
  u32 mTextureSize = 0;
  LoadState mLoadState = LS_IDLE;
};

// A new image on its own handle of the bundle at bundlePath (reported when it
// cannot be opened: every load is then refused), bound to instance (or
// none), with a texture handle drawn from the shared seed, idle.
AsyncImage* AsyncImageCreate(const char* bundlePath, TLImageInstance* instance);

// Once a frame: a finished picture gets a texture under the image's handle
// (the first time) and is copied into the texture the instance shows.  A copy
// the graphics layer refuses leaves the image idle (reported).  Nothing for an
// image bound to no instance.
void AsyncImageAdvance(AsyncImage* image);
