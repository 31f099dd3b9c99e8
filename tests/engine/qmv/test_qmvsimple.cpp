// The movie player over small movies on a scratch disc: what it refuses and
// leaves behind, its work buffer, the read-ahead ring, the pictures it decodes,
// the answers of its decode, starting and stopping, and the damaged frames
// and held-back disc it must live through.
#include <gtest/gtest.h>

#include <functional>

#include "engine/lunabox/src/glplat/glxloading.h"
#include "tests/engine/qmv/movie_fixture.h"

namespace {

using namespace movietest;

// The 64-bit parameter keeps n + 31 from wrapping for sizes near the 32-bit limit. A sound buffer
// of 203 samples takes 812 bytes: 812 + 31 = 843, which holds 26 whole units of 32, so the answer
// is 832.
u32 Round32(u64 n) { return static_cast<u32>((n + 31) / 32 * 32); }

// ---- refusals ---------------------------------------------------------------------------------

TEST_F(MovieTest, RefusedMoviesLeaveNothingBehind) {
  // The intact file stays untouched as the source of the damaged copies, and its length and
  // bufSize are read once here because the edits below are measured against them.
  const std::string good = WriteMovie("good.qmv", MovieShape{});
  const u32 length = static_cast<u32>(good.size());
  const u32 bufSize = Be32(good, kBufSize);
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // The component table of the intact file stands at byte 64: its count there, one kind byte for
  // each component from 68, and the first component's width and height at 84 and 88. Most edits
  // change one field, so a refusal points at the check for that field.
  const Case cases[] = {
      {"a bad magic", [](std::string& f) { f[2] = 'X'; }},
      {"a magic without its zero", [](std::string& f) { f[3] = '!'; }},
      {"version 0x00011001", [](std::string& f) { SetBe32(f, 4, 0x00011001u); }},
      {"component kind 2", [](std::string& f) { f[69] = 2; }},
      {"a header read short", [](std::string& f) { f.resize(40); }},
      {"a component table past the end", [length](std::string& f) { SetBe32(f, kCompInfo, length + 100); }},
      {"no components", [](std::string& f) { SetBe32(f, 64, 0); }},
      {"17 components", [](std::string& f) { SetBe32(f, 64, 17); }},
      {"17 components with a record for each", [](std::string& f) {
         // A table at the end of the file whose seventeen records would all
         // be taken: pictures of a width whose low byte is 0, the kind a
         // table of sixteen kinds would find after its last.
         const u32 at = u32(f.size());
         // Four bytes of count, sixteen kind bytes, seventeen records of twelve bytes and 32 spare
         // bytes make 256. The zero fill leaves all sixteen kinds at 0, the picture kind, so the
         // count is what remains to refuse.
         std::string table(4 + 16 + 17 * 12 + 32, '\0');
         SetBe32(table, 0, 17);
         for (u32 i = 0; i < 17; ++i) {
           SetBe32(table, 20 + 12 * i, 256);
           SetBe32(table, 24 + 12 * i, 16);
         }
         f += table;
         // The offset was taken before the table was appended, so the header now leads to the
         // table's first byte and no longer to the one at 64.
         SetBe32(f, kCompInfo, at);
       }},
      {"no picture", [](std::string& f) { f[68] = 1; }},
      {"a width that is no multiple of 16", [](std::string& f) { SetBe32(f, 84, 40); }},
      {"no height", [](std::string& f) { SetBe32(f, 88, 0); }},
      {"a picture wider than any texture", [](std::string& f) { SetBe32(f, 84, 2048); }},
      {"frames larger than the file", [length](std::string& f) { SetBe32(f, kBufSize, length + 32); }},
      {"frame sizes that overflow 32 bits", [](std::string& f) { SetBe32(f, kBufSize, 0xFFFFFFE0u); }},
      {"more sound per frame than the file", [length](std::string& f) { SetBe32(f, kAudioMaxSamples, length); }},
      {"a first frame above the largest", [bufSize](std::string& f) { SetBe32(f, kFirstFrameSize, bufSize + 32); }},
      {"a first frame no multiple of 32", [](std::string& f) { SetBe32(f, kFirstFrameSize, 100); }},
      {"a first frame smaller than its header", [](std::string& f) { SetBe32(f, kFirstFrameSize, 0); }},
      {"a first frame past the end", [length](std::string& f) { SetBe32(f, 40, length - 32); }},
  };
  // A start with sound also involves the sound routine, so both ways of starting must be refused
  // and undone alike.
  for (bool withSound : {true, false}) {
    SCOPED_TRACE(withSound ? "with sound" : "without sound");
    EXPECT_FALSE(Start("missing.qmv", withSound, false));
    ExpectNothingLeft();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // A fresh copy for each case keeps the damages from piling up, and the check after each
      // refusal ties anything left behind to the case that caused it.
      std::string file = good;
      c.damage(file);
      Write("bad.qmv", file);
      EXPECT_FALSE(Start("bad.qmv", withSound, false));
      ExpectNothingLeft();
    }
  }
  EXPECT_TRUE(Start("good.qmv", true, false)) << "the player starts again after refusals";
}

// A start with sound depends on a routine being registered already. With none, the start must fail
// and must not leave the movie's own routine in the empty place.
TEST_F(MovieTest, SoundNeedsTheSoundSystemsRoutine) {
  WriteMovie("m.qmv", MovieShape{});
  AIRegisterDMACallback(nullptr);
  EXPECT_FALSE(Start("m.qmv", true, false));
  EXPECT_EQ(CurrentRoutine(), nullptr);
  EXPECT_TRUE(Start("m.qmv", false, false)) << "without sound no routine is needed";
  EXPECT_TRUE(MovieStop());
  // The registration outlives this test's own calls, so the routine removed above has to be put
  // back.
  AIRegisterDMACallback(m_KitRoutine);
}

// ---- the work buffer -----------------------------------------------------------------------------

TEST_F(MovieTest, TheWorkBufferHoldsTheFramesTheSoundAndTheDecodersArea) {
  std::string file = WriteMovie("m.qmv", MovieShape{});
  // Sizes that are no multiples of 32, so that the rounding shows.
  const u32 bufSize = Be32(file, kBufSize) + 5, samples = 203;
  SetBe32(file, kBufSize, bufSize);
  SetBe32(file, kAudioMaxSamples, samples);
  Write("m.qmv", file);
  // The shape's values are width, height, frames and whether there is sound, with the samples per
  // frame as an optional fifth.
  const std::string silent = qmvtool::WriteQmv(MakeMovie(MovieShape{32, 16, 5, false}));
  Write("silent.qmv", silent);

  // Here the player is driven step by step, without MovieStart, so that the size can be asked
  // before an open, between open and close, and after the close.
  ASSERT_TRUE(QMVSimpleInit(QMV_AUDIO_SYSTEM_NONE));
  EXPECT_EQ(QMVSimpleCalcNeedMemory(), 0u) << "no file open";
  ASSERT_TRUE(QMVSimpleOpen("m.qmv"));
  // Ten frame buffers and three sound buffers, each rounded up by itself and not as a sum. A
  // stereo sample of 16 bits a channel takes four bytes, so the sound needs 3 * 832 = 2496 bytes.
  const u32 frames = 10 * Round32(bufSize), sound = 3 * Round32(4 * samples);
  EXPECT_EQ(QMVSimpleCalcNeedMemory(), frames + sound + 4096);
  // The refused second open must leave the first one standing, which the successful close after it
  // shows.
  EXPECT_FALSE(QMVSimpleOpen("m.qmv")) << "a file is open";
  ASSERT_TRUE(QMVSimpleClose());
  EXPECT_EQ(QMVSimpleCalcNeedMemory(), 0u);
  ASSERT_TRUE(QMVSimpleOpen("silent.qmv"));
  EXPECT_EQ(QMVSimpleCalcNeedMemory(), 10 * Round32(Be32(silent, kBufSize)) + 4096) << "no sound, no sound buffers";
  ASSERT_TRUE(QMVSimpleClose());
  QMVSimpleQuit();

  ASSERT_TRUE(Start("m.qmv", true, false));
  const QMVSimple& s = g_QMVSimple;
  // The first frame buffer is also the start of the whole work buffer, so the offsets below are
  // measured from it: frames first, then sound, then the decoder's area.
  const u8* base = s.readBuffer[0].ptr;
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(base) % 32, 0u);
  for (u32 i = 0; i < QMV_READ_BUFFERS; ++i) EXPECT_EQ(s.readBuffer[i].ptr, base + i * Round32(bufSize)) << i;
  for (u32 i = 0; i < QMV_AUDIO_BUFFERS; ++i)
    EXPECT_EQ(reinterpret_cast<const u8*>(s.audioBuffer[i].buffer), base + frames + i * Round32(4 * samples)) << i;
  EXPECT_EQ(s.qmvWork, base + frames + sound);
  // The player holds the address of the texture's own texels, so a decoded picture lands in the
  // texture without a copy in between.
  EXPECT_EQ(s.textureSet.ytexture, glx_GetTex(glGetTexture("movie"), false, false)->m_pTiled);
  EXPECT_EQ(s.textureSet.vtexture, glx_GetTex(glGetTexture("movie_v"), false, false)->m_pTiled);
}

// ---- the ring and the pictures ---------------------------------------------------------------------

TEST_F(MovieTest, AFiveFrameMoviePreloadsAndPlaysFiveFramesThenEnds) {
  WriteMovie("five.qmv", MovieShape{});
  for (bool withSound : {false, true}) {
    SCOPED_TRACE(withSound ? "with sound" : "without sound");
    ASSERT_TRUE(Start("five.qmv", withSound, false));
    int valid = 0;
    // The movie is shorter than the ring of ten: frames 0 to 4 go into slots 0 to 4, and the other
    // five slots must stay invalid because nothing loops.
    for (u32 i = 0; i < QMV_READ_BUFFERS; ++i) {
      if (!g_QMVSimple.readBuffer[i].isValid) continue;
      ++valid;
      EXPECT_EQ(g_QMVSimple.readBuffer[i].frameNumber, s32(i));
    }
    EXPECT_EQ(valid, 5);
    // Starting reads ahead but decodes nothing; -1 means that no picture has been shown.
    EXPECT_EQ(ShownFrame(), -1);
    int calls = 0;
    EXPECT_EQ(PlayThrough(100, 4, &calls), Frames(0, 5));
    // With sound, a picture may have to wait for a free sound buffer, so the number of calls is
    // not fixed there.
    if (!withSound) {
      EXPECT_EQ(calls, 5) << "one frame a call";
    }
    EXPECT_FALSE(MoviePlay()) << "the movie has ended";
    // A movie cut off by a bad frame stops in the same way as one that is finished; this flag
    // tells the two apart.
    EXPECT_EQ(g_QMVSimple.dvdError, 0) << "no read went past the last frame";
    EXPECT_TRUE(MovieStop());
    ExpectNothingLeft();
  }
}

TEST_F(MovieTest, TheFrameCountersFollowTheOpenMovie) {
  EXPECT_EQ(QMVSimpleGetTotalFrame(), 0u) << "no movie open";
  WriteMovie("five.qmv", MovieShape{});
  ASSERT_TRUE(Start("five.qmv", false, false));
  EXPECT_EQ(QMVSimpleGetTotalFrame(), 5u);
  // The counter answers 0 both before the first picture and while frame 0 is shown, although the
  // texture set's own number is still -1 at this point.
  EXPECT_EQ(QMVSimpleGetCurrentFrame(), 0) << "nothing shown yet";
  for (int f = 0; f < 3; ++f) {
    ASSERT_EQ(QMVSimpleDecode(0), QMV_DECODE_OK);
    EXPECT_EQ(QMVSimpleGetCurrentFrame(), f);
  }
  EXPECT_TRUE(MovieStop());
  EXPECT_EQ(QMVSimpleGetTotalFrame(), 0u) << "closed";
}

TEST_F(MovieTest, AMovieThatFitsTakesTheSharedBlockAndLocksItWhileItPlays) {
  WriteMovie("five.qmv", MovieShape{});
  u8* shared = static_cast<u8*>(glx_GetSharedMemory());
  ASSERT_NE(shared, nullptr);
  // The decoder's area lies inside the work buffer.
  const auto inShared = [&] {
    return g_QMVSimple.qmvWork >= shared && g_QMVSimple.qmvWork < shared + glx_GetSharedMemorySize();
  };
  // The lock must be free at the start, or the movie would take a buffer of its own and the first
  // case would test nothing.
  ASSERT_FALSE(glx_GetSharedLock());
  ASSERT_TRUE(Start("five.qmv", false, false));
  // This pins the premise of the case. If the buffers ever outgrew the shared block, the failure
  // would show here and not as a puzzling wrong address.
  ASSERT_LE(QMVSimpleCalcNeedMemory(), glx_GetSharedMemorySize());
  EXPECT_TRUE(inShared());
  EXPECT_TRUE(glx_GetSharedLock());
  EXPECT_TRUE(MovieStop());
  EXPECT_FALSE(glx_GetSharedLock()) << "given back";

  // Already locked: a buffer of its own, and the lock stays its holder's.
  glx_LockSharedMemory();
  ASSERT_TRUE(Start("five.qmv", false, false));
  EXPECT_FALSE(inShared());
  EXPECT_TRUE(MovieStop());
  // A stop may release the lock only if the movie took it; here it belongs to the test, and
  // freeing it would let another user into memory still held.
  EXPECT_TRUE(glx_GetSharedLock());
  // With the lock free again, size is the one remaining reason for the large movie to be kept out
  // of the block.
  glx_UnlockSharedMemory();

  // Larger than the block: a buffer of its own.
  MovieShape big;
  big.width = 640;
  big.height = 448;
  // Two frames are enough, since the work buffer has ten frame buffers of the largest frame's size
  // however many frames the movie has.
  big.frames = 2;
  WriteMovie("big.qmv", big);
  ASSERT_TRUE(Start("big.qmv", false, false));
  ASSERT_GT(QMVSimpleCalcNeedMemory(), glx_GetSharedMemorySize());
  EXPECT_FALSE(inShared());
  EXPECT_FALSE(glx_GetSharedLock());
  EXPECT_TRUE(MovieStop());
}

TEST_F(MovieTest, ALoopingMovieFillsTheRingTwiceAndNeverEnds) {
  WriteMovie("five.qmv", MovieShape{});
  ASSERT_TRUE(Start("five.qmv", true, true));
  // Ten slots over five frames: slot 7 holds frame 7 % 5 = 2, so the second round is already in
  // memory before the first picture is shown.
  for (u32 i = 0; i < QMV_READ_BUFFERS; ++i) {
    EXPECT_TRUE(g_QMVSimple.readBuffer[i].isValid) << i;
    EXPECT_EQ(g_QMVSimple.readBuffer[i].frameNumber, s32(i % 5)) << i;
  }
  int calls = 0;
  const std::vector<s32> shown = PlayThrough(150, 4, &calls);
  EXPECT_EQ(calls, 150) << "it never ends";
  // Without a lower limit the check of the order would pass on an empty list. Sixty pictures are
  // twelve full rounds, with the step from frame 4 back to 0 in each round.
  ASSERT_GE(shown.size(), 60u);
  for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], s32(i % 5)) << i;
}

TEST_F(MovieTest, TheTexturesStartBlackAndThenHoldEachFramesPlanes) {
  const MovieShape shape{48, 32, 4, true, 100};
  WriteMovie("m.qmv", shape);
  // The file has a track but is started without sound, so each call to MoviePlay shows the next
  // frame and no sound buffer can hold it back.
  ASSERT_TRUE(Start("m.qmv", false, false));
  const u32 w = shape.width, h = shape.height;
  const PlatTexture* y = glx_GetTex(glGetTexture("movie"), false, false);
  const PlatTexture* u = glx_GetTex(glGetTexture("movie_u"), false, false);
  const PlatTexture* v = glx_GetTex(glGetTexture("movie_v"), false, false);
  ASSERT_TRUE(y != nullptr && u != nullptr && v != nullptr);
  EXPECT_EQ(y->m_Format, ZKTex_I8);
  EXPECT_EQ(y->m_Width, w);
  EXPECT_EQ(y->m_Height, h);
  EXPECT_EQ(u->m_Width, w / 2);
  EXPECT_EQ(v->m_Height, h / 2);
  // Luminance 0x10 with both colour planes at the neutral 0x80 is black in video levels. Colour
  // planes left at zero would show green before the first frame.
  for (u32 i = 0; i < w * h; ++i) ASSERT_EQ(y->m_pTiled[i], 0x10) << i;
  for (u32 i = 0; i < w * h / 4; ++i) ASSERT_EQ(u->m_pTiled[i], 0x80) << i;
  for (u32 i = 0; i < w * h / 4; ++i) ASSERT_EQ(v->m_pTiled[i], 0x80) << i;
  for (u32 f = 0; f < shape.frames; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    ASSERT_TRUE(MoviePlay());
    ASSERT_EQ(ShownFrame(), s32(f));
    std::vector<std::uint8_t> ycc;
    u32 jw = 0, jh = 0;
    std::string why;
    const std::vector<std::uint8_t>& jpeg = m_Movie.frames[f].jpeg;
    // The reference repeats the colour samples for each pixel, giving three bytes a pixel, while
    // the textures hold the colour planes at half width and half height.
    ASSERT_TRUE(QMVHostDecodeJpeg(jpeg.data(), u32(jpeg.size()), QMV_HOST_YCBCR_REPEATED, &ycc, &jw, &jh, &why));
    const std::vector<std::uint8_t> ys = PlaneRows(y->m_pTiled, w, h);
    const std::vector<std::uint8_t> us = PlaneRows(u->m_pTiled, w / 2, h / 2);
    const std::vector<std::uint8_t> vs = PlaneRows(v->m_pTiled, w / 2, h / 2);
    int wrong = 0;
    for (u32 py = 0; py < h; ++py)
      for (u32 px = 0; px < w; ++px) {
        const std::uint8_t* want = &ycc[(py * w + px) * 3];
        // One colour texel serves a square of four pixels. At width 48 the pixel (5, 3) reads
        // texel (3 / 2) * 24 + 5 / 2 = 26.
        const u32 half = (py / 2) * (w / 2) + px / 2;
        // A pixel counts once however many of its planes differ, and the match must be exact, with
        // no tolerance.
        wrong += ys[py * w + px] != want[0] || us[half] != want[1] || vs[half] != want[2];
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The luminance texture drawn texel for texel at the screen's corner and read
// back, straight through the graphics processor (no frame in between).
std::vector<std::uint8_t> DrawnLuminance(const PlatTexture& y) {
  glplattest::SetUpScreenSpace();
  ZKSetNumChans(0);
  ZKClearVtxDesc();
  ZKSetVtxDesc(ZK_VA_POS, ZK_DIRECT);
  ZKSetVtxDesc(ZK_VA_TEX0, ZK_DIRECT);
  ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_POS, ZK_POS_XYZ, ZK_F32, 0);
  ZKSetVtxAttrFmt(ZK_VTXFMT0, ZK_VA_TEX0, ZK_TEX_ST, ZK_F32, 0);
  ZKSetNumTexGens(1);
  ZKSetTexCoordGen(ZK_TEXCOORD0, ZK_TG_MTX2x4, ZK_TG_TEX0, ZK_IDENTITY);
  ZKSetNumTevStages(1);
  ZKSetTevOrder(ZK_TEVSTAGE0, ZK_TEXCOORD0, ZK_TEXMAP0, ZK_COLOR_NULL);
  // The texel replaces the colour outright, so no vertex colour or lighting alters the value read
  // back.
  ZKSetTevOp(ZK_TEVSTAGE0, ZK_REPLACE);
  // The filter is changed on a copy, so the movie's own texture object keeps its settings.
  ZKTexObj obj = y.m_TexObj;
  // Nearest filtering gives each pixel exactly one texel; a linear filter could blend neighbours
  // and spoil the exact comparison.
  ZKInitTexObjLOD(&obj, ZK_NEAR, ZK_NEAR, 0, 0, 0, false, false, ZK_ANISO_1);
  ZKLoadTexObj(&obj, ZK_TEXMAP0);
  const float w = y.m_Width, h = y.m_Height;
  ZKBegin(ZK_QUADS, ZK_VTXFMT0, 4);
  // The quad is as many pixels wide and high as the texture has texels, and the coordinates run
  // from 0 to 1, which puts one texel on each pixel.
  ZKPosition3f32(0, 0, -0.5f), ZKTexCoord2f32(0, 0);
  ZKPosition3f32(w, 0, -0.5f), ZKTexCoord2f32(1, 0);
  ZKPosition3f32(w, h, -0.5f), ZKTexCoord2f32(1, 1);
  ZKPosition3f32(0, h, -0.5f), ZKTexCoord2f32(0, 1);
  ZKEnd();
  // The drawing has to be finished before the pixels are read, or the read could return what was
  // there earlier.
  ZKDrawDone();
  std::vector<std::uint8_t> rgba(std::size_t(y.m_Width) * y.m_Height * 4);
  ZKReadPixels(0, 0, y.m_Width, y.m_Height, rgba.data());
  std::vector<std::uint8_t> grey(rgba.size() / 4);
  // An intensity texture gives the same value in red, green and blue, so the red byte is enough.
  for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = rgba[4 * i];
  return grey;
}

TEST_F(MovieTest, EachPictureReachesTheGraphicsProcessorWithoutAFrameBetween) {
  const MovieShape shape{32, 16, 3, false};
  WriteMovie("m.qmv", shape);
  ASSERT_TRUE(Start("m.qmv", false, false));
  const PlatTexture* y = glx_GetTex(glGetTexture("movie"), false, false);
  ASSERT_NE(y, nullptr);
  // Drawing the black texture first also makes the graphics processor load it. A picture that
  // later failed to reach it would show as this old black.
  EXPECT_EQ(DrawnLuminance(*y), std::vector<std::uint8_t>(shape.width * shape.height, 0x10)) << "black";
  for (u32 f = 0; f < shape.frames; ++f) {
    ASSERT_TRUE(MoviePlay());
    EXPECT_EQ(DrawnLuminance(*y), PlaneRows(y->m_pTiled, shape.width, shape.height)) << "frame " << f;
  }
}

TEST_F(MovieTest, DecodeAnswersAnEmptySlotABusySoundBufferAndAMissingTrack) {
  WriteMovie("m.qmv", MovieShape{32, 16, 5, true, 200});
  ASSERT_TRUE(Start("m.qmv", true, false));
  // The track is checked without using anything up: after both refusals, three decodes still find
  // three free sound buffers.
  EXPECT_EQ(QMVSimpleDecode(1), QMV_DECODE_NO_TRACK) << "one track: track 1 is sndNumTracks";
  EXPECT_EQ(QMVSimpleDecode(-1), QMV_DECODE_NO_TRACK);
  // The output has not been started, so no buffer drains and each decode takes one of the three.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(QMVSimpleDecode(0), QMV_DECODE_OK) << i;
  EXPECT_EQ(QMVSimpleDecode(0), QMV_DECODE_SOUND_BUSY) << "all three sound buffers wait to play";
  // The busy answer leaves the movie where it was; frame 3 is still waiting and is the one decoded
  // after the sound has moved on.
  EXPECT_EQ(ShownFrame(), 2);
  QMVSimpleAudioStart();
  AIHostRunBlocks(2);   // 320 frames: the first buffer's 200 and part of the second
  EXPECT_EQ(QMVSimpleDecode(0), QMV_DECODE_OK);
  EXPECT_EQ(QMVSimpleDecode(0), QMV_DECODE_SOUND_BUSY);
  // By now 640 frames have been played, past the 600 of the first three buffers, so there is room
  // for the last frame's sound.
  AIHostRunBlocks(2);
  EXPECT_EQ(QMVSimpleDecode(0), QMV_DECODE_OK);
  EXPECT_EQ(ShownFrame(), 4);
  // The track has 5 * 200 = 1000 frames and 640 are played. Another 1280 drain the rest, so a busy
  // buffer cannot hide the answer for the empty slot.
  AIHostRunBlocks(8);
  EXPECT_EQ(QMVSimpleDecode(0), QMV_DECODE_NOT_FILLED) << "the end of the movie";
  QMVSimpleAudioStop();
}

// ---- starting and stopping ------------------------------------------------------------------------

TEST_F(MovieTest, OneMovieAtATimeAndAStopGivesEverythingBack) {
  WriteMovie("a.qmv", MovieShape{});
  WriteMovie("b.qmv", MovieShape{64, 32, 3, true, 100});
  EXPECT_FALSE(MovieStop()) << "no movie";
  EXPECT_FALSE(MoviePlay());
  ASSERT_TRUE(Start("a.qmv", true, false));
  // The refused start must not disturb the running movie, which goes on to show its frame 0 below.
  EXPECT_FALSE(MovieStart("b.qmv", true, false)) << "a movie is active";
  EXPECT_TRUE(MoviePlay());
  EXPECT_EQ(ShownFrame(), 0);
  EXPECT_NE(CurrentRoutine(), m_KitRoutine) << "the movie's routine follows the kit's";
  EXPECT_TRUE(MovieStop());
  // The second stop finds no movie and answers false, so nothing is given back twice.
  EXPECT_FALSE(MovieStop());
  ExpectNothingLeft();
  ASSERT_TRUE(Start("b.qmv", true, false));
  EXPECT_EQ(glx_GetTex(glGetTexture("movie"), false, false)->m_Width, 64) << "the next movie's textures";
  EXPECT_EQ(PlayThrough(50, 4), Frames(0, 3));
  EXPECT_TRUE(MovieStop());
  ExpectNothingLeft();
}

// ---- damaged frames and a disc held back --------------------------------------------------------------

TEST_F(MovieTest, AFrameThatDoesNotFitStopsTheReadingAndTheFramesBeforeItPlay) {
  // Eight frames fit in the ring, so the damage is met while the start reads ahead. With fourteen,
  // frame 12 lies beyond the first ten and is met by a background read.
  const std::string shortMovie = qmvtool::WriteQmv(MakeMovie(MovieShape{32, 16, 8, true, 100}));
  const std::string longMovie = qmvtool::WriteQmv(MakeMovie(MovieShape{32, 16, 14, true, 100}));
  struct Case {
    const char* what;
    const std::string* movie;
    u32 frame;   // the frame whose size is damaged (the first word of the frame before it)
    std::function<u32(const std::string&)> size;
    bool wholeFileFrames;   // bufSize raised to the file's length
  };
  const Case cases[] = {
      {"above the largest frame", &shortMovie, 3, [](const std::string& f) { return Be32(f, kBufSize) + 32; }, false},
      {"no multiple of 32", &shortMovie, 3, [](const std::string&) { return 48u; }, false},
      {"smaller than its own header", &shortMovie, 3, [](const std::string&) { return 8u; }, false},
      {"past the end of the file", &shortMovie, 7, [](const std::string& f) { return u32(f.size()) & ~31u; }, true},
      {"read in the background: above the largest", &longMovie, 12,
       [](const std::string& f) { return Be32(f, kBufSize) + 32; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = *c.movie;
    // With the limit raised to the file's length, the size passes the check against the largest
    // frame, and the end of the file is what refuses it.
    if (c.wholeFileFrames) SetBe32(file, kBufSize, u32(file.size()));
    // The damaged word lies in the frame before, which is itself still whole. With frame 3
    // damaged, frames 0, 1 and 2 play.
    SetBe32(file, FrameOffset(file, c.frame - 1), c.size(file));
    Write("bad.qmv", file);
    // The start succeeds even when the read-ahead meets the bad frame, because the good frames
    // before it can still be shown.
    ASSERT_TRUE(Start("bad.qmv", true, false));
    EXPECT_EQ(PlayThrough(100, 4), Frames(0, s32(c.frame)));
    EXPECT_EQ(g_QMVSimple.dvdError, 1);
    EXPECT_TRUE(MovieStop());
    ExpectNothingLeft();
  }
}

// The frame's own size is sound here, so reading accepts it and the fault is found only when the
// frame is decoded.
TEST_F(MovieTest, AFrameWhoseComponentsOverrunItFailsToDecode) {
  std::string file = WriteMovie("m.qmv", MovieShape{});
  const u32 at = FrameOffset(file, 1);
  // The picture alone fills the largest frame, leaving no room for the header in front of it.
  SetBe32(file, at + 8, Be32(file, kBufSize));   // the picture as large as the largest frame
  Write("m.qmv", file);
  ASSERT_TRUE(Start("m.qmv", true, false));
  EXPECT_EQ(PlayThrough(100, 4), Frames(0, 1));
  // Asking again gives the same failure: the bad frame is not skipped to reach the good ones
  // behind it.
  EXPECT_EQ(QMVSimpleDecode(0), QMV_DECODE_VIDEO_FAILED);
  // The header of a frame with picture and sound takes 16 bytes, and 16 + 0xFFFFFFF0 is 0 in 32
  // bits, so a plain 32-bit sum would seem to fit.
  SetBe32(file, at + 8, 0xFFFFFFF0u);   // sizes whose sum wraps 32 bits
  Write("m.qmv", file);
  ASSERT_TRUE(MovieStop());
  ASSERT_TRUE(Start("m.qmv", false, false));
  EXPECT_EQ(PlayThrough(100, 4), Frames(0, 1));
  EXPECT_TRUE(MovieStop());
  ExpectNothingLeft();
}

TEST_F(MovieTest, ADiscHeldBackEndsTheMovieWhichThenStopsAndClosesItsFile) {
  WriteMovie("long.qmv", MovieShape{32, 16, 30, true, 100});
  ASSERT_TRUE(Start("long.qmv", true, false));
  // The cover opens with the first background read in flight.
  ASSERT_TRUE(DVDFaultSetDriveStatus(DVD_STATE_COVER_OPEN, DVD_FAULT_FOREVER));
  EXPECT_EQ(PlayThrough(200, 4), Frames(0, 10)) << "the ten frames read ahead, then the slot is empty";
  EXPECT_EQ(g_QMVSimple.readProgress, 1u) << "a read waits on the drive";
  // The stop has to return and release its file while the drive is still held; the fault is lifted
  // only afterwards.
  EXPECT_TRUE(MovieStop());
  ExpectNothingLeft();
  DVDFaultReset();
  ASSERT_TRUE(Start("long.qmv", true, false));
  // All thirty frames need the ring to be refilled, so this also shows that the abandoned read
  // left nothing that blocks new ones.
  EXPECT_EQ(PlayThrough(200, 4), Frames(0, 30)) << "the next movie plays";
  EXPECT_TRUE(MovieStop());
}

TEST_F(MovieTest, ASlowDriveStillKeepsTheRingFull) {
  // Without sound nothing slows the pictures down, which makes this the hardest pace for the
  // read-ahead.
  WriteMovie("long.qmv", MovieShape{32, 16, 30, false});
  DVDFaultSetReadBusyPolls(6);
  ASSERT_TRUE(Start("long.qmv", false, false));
  EXPECT_EQ(PlayThrough(200, 0), Frames(0, 30));
  // Trouble that passes: the drive retries for a few polls.
  ASSERT_TRUE(MovieStop());
  // The slow drive is cleared first, so the second run meets the retries alone.
  DVDFaultReset();
  ASSERT_TRUE(Start("long.qmv", false, false));
  // The fault is set after the start, when the read-ahead is done, so it meets the background
  // reads.
  ASSERT_TRUE(DVDFaultFailNextReads(2, DVD_STATE_RETRY, 3));
  EXPECT_EQ(PlayThrough(200, 0), Frames(0, 30));
}

}  // namespace
