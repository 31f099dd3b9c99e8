// Asynchronous images over the disc's test pictures ("art/fe/test/pictures.res":
// three 64 x 64 pictures of one family and a larger one outside it): the
// first picture gets a texture of the image's own, later ones overwrite it in
// place, a queue during a read is dropped, the destructor waits for its read,
// and the faults (a missing name, a picture larger than the buffer, a copy
// the graphics layer refuses) leave the image idle with a report.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/loader/bundle.h"
#include "engine/global/src/math/random.h"
#include "engine/lunabox/src/glplat/glxtexformat.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/fe/asyncimage.h"
#include "tests/global/fe/test_feservices_fixture.h"

namespace {

// The fixture opens this bundle for its own comparisons, and the images under test are given the
// same path to read from. One, two and three can replace each other in one buffer and one texture;
// large fits neither once a family picture has sized them.
constexpr const char* kBundle = "art/fe/test/pictures.res";
constexpr const char* kOne = "fe/test/pictures/one";
constexpr const char* kTwo = "fe/test/pictures/two";
constexpr const char* kThree = "fe/test/pictures/three";
constexpr const char* kLarge = "fe/test/pictures/large";

// Holds the chain an image is bound through: the instance points to the resource, and the image
// writes its texture handle into the resource. The bundle is read directly, beside the image, so
// that a texture's contents can be compared with what the disc holds.
class AsyncImageTest : public feservicestest::StartedGraphics {
protected:
  void SetUp() override {
    StartedGraphics::SetUp();
    // The resource has to count as valid before an image will finish its swap; cases clear this to
    // hold one back.
    m_Resource.m_bValid = 1;
    m_Instance.m_pTextureResource = &m_Resource;
    ASSERT_TRUE(m_Bundle.Open(kBundle));
  }
  void TearDown() override { m_Bundle.Close(); }

  // The member's bytes, as the disc holds them.
  std::vector<u8> Member(const char* name) {
    // EXPECT is used because ASSERT returns without a value and can't stand in a function that
    // returns one.
    BundleFileDirectoryEntry entry = {};
    EXPECT_TRUE(m_Bundle.GetFileInfo(name, &entry, false)) << name;
    // Reads land in 32-byte aligned memory.
    void* block = std::aligned_alloc(32, (entry.nSize + 31) / 32 * 32);
    EXPECT_TRUE(m_Bundle.LoadFile(name, block));
    // The block was rounded up to a multiple of 32, as aligned_alloc asks: 100 bytes would take
    // (100 + 31) / 32 * 32 = 128. Only the member's true size is copied out.
    std::vector<u8> bytes(static_cast<u8*>(block), static_cast<u8*>(block) + entry.nSize);
    std::free(block);
    return bytes;
  }
  // True when the texture under the handle shows the member's image.
  bool Shows(u32 handle, const char* name) {
    PlatTexture* texture = glx_GetTex(handle, false, false);
    // No texture under the handle counts as not showing the picture, so callers need no check of
    // their own.
    if (texture == nullptr || texture->m_pTiled == nullptr) return false;
    const std::vector<u8> bytes = Member(name);
    // The file begins with a header that the texture's tiled data doesn't include, so the
    // comparison starts behind it and covers the rest of the member.
    return std::memcmp(texture->m_pTiled, bytes.data() + ZK_TEXTURE_HEADER_SIZE,
                       bytes.size() - ZK_TEXTURE_HEADER_SIZE) == 0;
  }

  BundleFile m_Bundle;
  // Both live in the fixture, so they outlast the images that a case creates and destroys.
  FETextureResource m_Resource;
  TLImageInstance m_Instance;
};

TEST_F(AsyncImageTest, ABlockingLoadBindsAndSwapsInOneAdvanceAndLaterPicturesReplaceInPlace) {
  // A new image already has a handle, but no buffer and no texture: the first load makes the
  // buffer and the advance after it the texture.
  AsyncImage* image = AsyncImageCreate(kBundle, &m_Instance);
  EXPECT_EQ(image->mLoadState, AsyncImage::LS_IDLE);
  EXPECT_EQ(image->mTextureMemory, nullptr);
  EXPECT_FALSE(glTextureLoad(image->mTextureHandle));

  image->QueueLoad(kOne, true);
  EXPECT_EQ(image->mLoadState, AsyncImage::LS_LOAD_COMPLETE) << "a blocking load completes at once";
  EXPECT_EQ(image->mTextureSize, Member(kOne).size()) << "the first picture sizes the buffer";
  // Blocking covers the read alone. The texture is still made, filled and bound here.
  AsyncImageAdvance(image);
  EXPECT_EQ(image->mLoadState, AsyncImage::LS_IDLE);
  EXPECT_EQ(m_Resource.m_glTextureHandle, image->mTextureHandle);
  EXPECT_TRUE(Shows(image->mTextureHandle, kOne));
  // Kept to prove later that the pixels were overwritten and no second texture was made.
  PlatTexture* texture = glx_GetTex(image->mTextureHandle, false, false);

  image->QueueLoad(kTwo, false);
  EXPECT_EQ(image->mLoadState, AsyncImage::LS_ISSUED_LOAD);
  // The state tells QueueLoad that the buffer is being written, and the request is forgotten, not
  // kept for later.
  image->QueueLoad(kThree, false);   // dropped: a read is under way
  AsyncImageAdvance(image);
  EXPECT_TRUE(Shows(image->mTextureHandle, kOne)) << "nothing changes while the read runs";
  // Lets the queued read finish, which moves the state on; the texture still waits for the next
  // advance.
  ServiceReads();
  EXPECT_EQ(image->mLoadState, AsyncImage::LS_LOAD_COMPLETE);
  AsyncImageAdvance(image);
  EXPECT_EQ(image->mLoadState, AsyncImage::LS_IDLE);
  EXPECT_TRUE(Shows(image->mTextureHandle, kTwo)) << "the first request's picture, not the dropped one";
  EXPECT_EQ(glx_GetTex(image->mTextureHandle, false, false), texture) << "the same texture, overwritten";

  image->QueueLoad(kThree, true);
  AsyncImageAdvance(image);
  EXPECT_TRUE(Shows(image->mTextureHandle, kThree));
  delete image;
}

TEST_F(AsyncImageTest, AnInvalidResourceIsBoundButNotSwappedUntilValid) {
  AsyncImage* image = AsyncImageCreate(kBundle, &m_Instance);
  // Binding and swapping are separate steps: the handle is written even to an invalid resource,
  // while the completed read is held.
  m_Resource.m_bValid = 0;
  image->QueueLoad(kOne, true);
  AsyncImageAdvance(image);
  EXPECT_EQ(m_Resource.m_glTextureHandle, image->mTextureHandle);
  EXPECT_EQ(image->mLoadState, AsyncImage::LS_LOAD_COMPLETE);
  m_Resource.m_bValid = 1;
  // The held read is finished by a later advance, without a second QueueLoad.
  AsyncImageAdvance(image);
  EXPECT_EQ(image->mLoadState, AsyncImage::LS_IDLE);

  AsyncImage* unbound = AsyncImageCreate(kBundle, nullptr);
  unbound->QueueLoad(kOne, true);
  // With no instance there is nothing to bind to, so the completed read simply stays in the
  // buffer.
  AsyncImageAdvance(unbound);
  EXPECT_EQ(unbound->mLoadState, AsyncImage::LS_LOAD_COMPLETE) << "an image bound to nothing is not advanced";
  EXPECT_NE(unbound->mTextureHandle, image->mTextureHandle) << "each image draws a handle of its own";
  delete unbound;
  delete image;
}

TEST_F(AsyncImageTest, TheDestructorWaitsForItsRead) {
  AsyncImage* image = AsyncImageCreate(kBundle, &m_Instance);
  image->QueueLoad(kOne, false);
  ASSERT_EQ(image->mLoadState, AsyncImage::LS_ISSUED_LOAD);
  // Shows that the read really is in flight, without which the empty list after the delete would
  // prove nothing.
  ASSERT_NE(s_pAsyncManager->m_activeEntryList, nullptr);
  delete image;   // a read finishing later would land in a freed buffer
  EXPECT_EQ(s_pAsyncManager->m_activeEntryList, nullptr);
}

TEST_F(AsyncImageTest, FaultsLeaveTheImageIdleAndAreReported) {
  AsyncImage* image = AsyncImageCreate(kBundle, &m_Instance);
  struct Case {
    const char* what;
    const char* name;
    bool blocking;
  };
  // A missing name; the larger picture outside the family after a family
  // picture sized the buffer (a blocking read would overflow the buffer, a
  // queued one would cut the picture).
  image->QueueLoad(kOne, true);
  // Leaves the image idle, with its buffer sized for a family picture, which is the starting point
  // of every fault below.
  AsyncImageAdvance(image);
  const u32 size = image->mTextureSize;
  // Each fault is tried both blocking and queued, because the two must be refused alike, before
  // any read is issued.
  for (const Case& c : {Case{"missing", "fe/test/pictures/none", true}, Case{"missing", "fe/test/pictures/none", false},
                        Case{"larger", kLarge, true}, Case{"larger", kLarge, false}}) {
    // The capture surrounds QueueLoad alone, so the report has to come from the request and not
    // from a later advance.
    testing::internal::CaptureStderr();
    image->QueueLoad(c.name, c.blocking);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image->mLoadState, AsyncImage::LS_IDLE) << c.what << (c.blocking ? " blocking" : " queued");
    EXPECT_NE(report.find("AsyncImage"), std::string::npos) << c.what << ": " << report;
    // A refused request must not resize the buffer, which still belongs to the picture on show.
    EXPECT_EQ(image->mTextureSize, size);
    EXPECT_EQ(s_pAsyncManager->m_activeEntryList, nullptr) << c.what << ": nothing was queued";
  }
  EXPECT_TRUE(Shows(image->mTextureHandle, kOne));
  delete image;

  // A picture the texture refuses (the buffer sized by the larger picture
  // holds a family picture, whose size differs): the image falls idle with
  // its texture as it was.
  AsyncImage* large = AsyncImageCreate(kBundle, &m_Instance);
  large->QueueLoad(kLarge, true);
  AsyncImageAdvance(large);
  ASSERT_TRUE(Shows(large->mTextureHandle, kLarge));
  // The smaller picture fits the large buffer, so the request is accepted. The mismatch comes to
  // light only when the advance copies it into the existing texture.
  large->QueueLoad(kTwo, true);
  testing::internal::CaptureStderr();
  AsyncImageAdvance(large);
  const std::string report = testing::internal::GetCapturedStderr();
  // Idle, unlike the invalid resource's case: the refused picture is given up and not tried again
  // at each advance.
  EXPECT_EQ(large->mLoadState, AsyncImage::LS_IDLE);
  EXPECT_NE(report.find("AsyncImage"), std::string::npos) << report;
  EXPECT_TRUE(Shows(large->mTextureHandle, kLarge));
  delete large;
}

#if TZ_RELEASE

// ---- the release program's form ---------------------------------------------------------

TEST_F(AsyncImageTest, TheReleaseImageNamesItsHandleOrDrawsOne) {
  // A given name fixes the handle as the name's hash, so it can be known in advance; a null name
  // draws one from the shared random seed.
  AsyncImage named(kBundle, "fe/test/async_named");
  EXPECT_EQ(named.mTextureHandle, tzStringHash("fe/test/async_named"));
  EXPECT_EQ(named.mLoadState, AsyncImage::LS_IDLE);
  EXPECT_EQ(named.mImageInstance, nullptr);
  EXPECT_EQ(named.mTextureMemory, nullptr);
  const u32 seed = tzDefaultSeed;
  AsyncImage first(kBundle, nullptr);
  AsyncImage second(kBundle, nullptr);
  EXPECT_NE(tzDefaultSeed, seed) << "drawn from the shared seed";
  EXPECT_NE(first.mTextureHandle, second.mTextureHandle);
  // Loading needs no instance; that is asked for first when the picture is to be shown.
  first.QueueLoad(kOne, true);
  EXPECT_EQ(first.mLoadState, AsyncImage::LS_LOAD_COMPLETE) << "the bundle is open";
}

TEST_F(AsyncImageTest, TheFirstCompletedReadCreatesAndFillsInOneUpdateAndLaterOnesReplaceInPlace) {
  AsyncImage image(kBundle, "fe/test/async_first");
  image.QueueLoad(kOne, true);
  // Update returns true when it has swapped a picture in. Here it can't, and it must neither lose
  // the read nor make a texture.
  EXPECT_FALSE(image.Update(true)) << "no instance bound";
  EXPECT_EQ(image.mLoadState, AsyncImage::LS_LOAD_COMPLETE) << "kept";
  EXPECT_FALSE(glTextureLoad(image.mTextureHandle)) << "nothing made without an instance";

  image.mImageInstance = &m_Instance;
  // The read kept from before is used once an instance is bound; nothing is loaded again.
  EXPECT_TRUE(image.Update(true));
  EXPECT_EQ(image.mLoadState, AsyncImage::LS_IDLE);
  EXPECT_EQ(m_Resource.m_glTextureHandle, image.mTextureHandle);
  EXPECT_TRUE(Shows(image.mTextureHandle, kOne));
  PlatTexture* texture = glx_GetTex(image.mTextureHandle, false, false);
  // The swap used up the read and left the image idle, so a further update has nothing to report.
  EXPECT_FALSE(image.Update(true)) << "nothing completed";

  // Queued, and a second request while it runs is ignored.
  image.QueueLoad(kTwo, false);
  image.QueueLoad(kThree, false);
  EXPECT_FALSE(image.Update(true)) << "still reading";
  ServiceReads();
  EXPECT_TRUE(image.Update(true));
  EXPECT_TRUE(Shows(image.mTextureHandle, kTwo));
  EXPECT_EQ(glx_GetTex(image.mTextureHandle, false, false), texture) << "the same texture";
}

TEST_F(AsyncImageTest, WithoutSwapTheReadWaitsForTheCallersSwap) {
  AsyncImage image(kBundle, "fe/test/async_wait");
  image.mImageInstance = &m_Instance;
  image.QueueLoad(kOne, true);
  // False asks for the binding and the texture but leaves the last step to the caller, so the
  // state stays at load complete.
  EXPECT_FALSE(image.Update(false));
  EXPECT_EQ(m_Resource.m_glTextureHandle, image.mTextureHandle) << "bound all the same";
  EXPECT_TRUE(glTextureLoad(image.mTextureHandle));
  EXPECT_EQ(image.mLoadState, AsyncImage::LS_LOAD_COMPLETE);
  // Needs both a completed read and a valid resource; the checks that follow take away one and
  // then the other.
  EXPECT_TRUE(image.CanSwapTextures());
  m_Resource.m_bValid = 0;
  EXPECT_FALSE(image.CanSwapTextures()) << "an invalid resource";
  // Asking for the swap doesn't override the resource's validity, and the read is kept.
  EXPECT_FALSE(image.Update(true));
  EXPECT_EQ(image.mLoadState, AsyncImage::LS_LOAD_COMPLETE);
  m_Resource.m_bValid = 1;

  // A later picture swapped by the caller: the state is the caller's.
  image.mLoadState = AsyncImage::LS_IDLE;
  // The state was set to idle by hand, as a caller that swaps for itself must do before the next
  // load.
  image.QueueLoad(kThree, true);
  ASSERT_TRUE(image.CanSwapTextures());
  // Copies the buffer into the texture and leaves the state alone, so the caller has to reset it
  // afterwards.
  image.SwapTextures();
  EXPECT_TRUE(Shows(image.mTextureHandle, kThree));
  EXPECT_EQ(image.mLoadState, AsyncImage::LS_LOAD_COMPLETE);
  image.mLoadState = AsyncImage::LS_IDLE;
  EXPECT_FALSE(image.CanSwapTextures()) << "no completed read";
}

TEST_F(AsyncImageTest, BuffersAreCopiedBetweenImagesAndOversizeCopiesRefused) {
  AsyncImage shown(kBundle, "fe/test/async_carousel");
  shown.mImageInstance = &m_Instance;
  shown.QueueLoad(kOne, true);
  ASSERT_TRUE(shown.Update(true));

  AsyncImage spare(kBundle, nullptr);
  spare.QueueLoad(kTwo, true);
  // Copies from buffer to buffer; the texture doesn't change until the swap that follows. Spare is
  // bound to nothing and serves purely as a source.
  shown.CopyFrom(&spare);
  shown.SwapTextures();
  EXPECT_TRUE(Shows(shown.mTextureHandle, kTwo)) << "the other's picture";

  AsyncImage large(kBundle, nullptr);
  large.QueueLoad(kLarge, true);
  ASSERT_GT(large.mTextureSize, shown.mTextureSize);
  // A snapshot of the buffer, compared after all the refusals to show that none of them wrote part
  // of its data.
  const std::vector<u8> before(static_cast<u8*>(shown.mTextureMemory),
                               static_cast<u8*>(shown.mTextureMemory) + shown.mTextureSize);
  AsyncImage empty(kBundle, nullptr);
  // One byte longer than the buffer, the smallest copy that must be refused. The filler lets the
  // exact-size copy at the end be recognised.
  std::vector<u8> bytes(shown.mTextureSize + 1, 0xAB);
  struct Case {
    const char* what;
    AsyncImage* into;
    std::function<void()> copy;
  };
  // The copies are wrapped in functions so that each runs inside the loop, under its own capture
  // of the report.
  const Case cases[] = {
      {"a larger image", &shown, [&] { shown.CopyFrom(&large); }},
      {"one byte too many", &shown, [&] { shown.CopyFrom(bytes.data(), static_cast<int>(bytes.size())); }},
      {"a negative size", &shown, [&] { shown.CopyFrom(bytes.data(), -1); }},
      {"an image without a picture", &shown, [&] { shown.CopyFrom(&empty); }},
      {"into no buffer", &empty, [&] { empty.CopyFrom(&spare); }},
  };
  for (const Case& c : cases) {
    // The state is taken per target, since shown and empty needn't stand in the same one.
    const AsyncImage::LoadState state = c.into->mLoadState;
    testing::internal::CaptureStderr();
    c.copy();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("refused"), std::string::npos) << c.what;
    EXPECT_EQ(c.into->mLoadState, state) << c.what;
  }
  EXPECT_EQ(std::memcmp(shown.mTextureMemory, before.data(), before.size()), 0) << "the buffer kept";
  EXPECT_EQ(empty.mTextureMemory, nullptr);

  // An exact-size copy is taken.
  shown.CopyFrom(bytes.data(), static_cast<int>(shown.mTextureSize));
  // The limit itself is allowed: a copy of mTextureSize bytes is taken, while one byte more was
  // refused above.
  EXPECT_EQ(static_cast<u8*>(shown.mTextureMemory)[0], 0xAB);
}

TEST_F(AsyncImageTest, AFreedBufferIsSizedAnewByTheNextRead) {
  AsyncImage image(kBundle, nullptr);
  image.QueueLoad(kOne, true);
  const u32 small = image.mTextureSize;
  // Gives up the buffer, and with it the size limit that the first picture had set.
  image.FreeLoadBuffer();
  EXPECT_EQ(image.mTextureMemory, nullptr);
  image.FreeLoadBuffer();   // twice is harmless
  // The first read was completed but never swapped, so the state is put back by hand before
  // loading again.
  image.mLoadState = AsyncImage::LS_IDLE;
  image.QueueLoad(kLarge, true);
  // With the old buffer still in place this load would be refused, as the larger picture is in the
  // faults case.
  EXPECT_EQ(image.mLoadState, AsyncImage::LS_LOAD_COMPLETE) << "not refused as larger than the old buffer";
  EXPECT_EQ(image.mTextureSize, static_cast<u32>(Member(kLarge).size()));
  EXPECT_GT(image.mTextureSize, small);
}

#endif  // TZ_RELEASE

}  // namespace
