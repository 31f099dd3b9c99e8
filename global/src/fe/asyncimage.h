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
