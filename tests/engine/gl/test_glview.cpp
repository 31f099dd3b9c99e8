// GL views and render lists: attaching, sort orders, depth keys, change
// flags, the per-frame reset and the frame counter.
#include <gtest/gtest.h>

#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/global/src/gl/glview.h"
#include "tests/support/gl_test_memory.h"

namespace {

// Attaches packets to views, iterates the views and judges draw order and change flags by the
// calls received. gl_ViewIterate announces a list with a null packet and glv_ListBegin, then
// passes each packet with flags telling what differs from the one before. Record appends the calls
// to one global vector, which the fixture empties before each test and a test empties itself
// between iterations. A view's sort mode decides where packets are stored and in which order they
// come out, so it is set before attaching. Attached packets stay until the view is reset,
// compacted or its frame sent.
struct Call {
  eGLView view;
  u32 flags;
  const glModelPacket* packet;
};

std::vector<Call> calls;

void Record(eGLView view, u32 flags, const glModelPacket* packet) { calls.push_back({view, flags, packet}); }

// Every state field set to a fixed value, so packets differ only where a test says.
glModelPacket MakePacket(u32 program = 0x100, u32 diffuse = 0x200, u8 texconfig = 1) {
  glModelPacket p = {};
  p.state.program = program;
  p.state.texconfig = texconfig;
  for (u32 t = 0; t < GLTT_Num; ++t) p.state.texture[t] = GL_HANDLE_NONE;
  p.state.texture[GLTT_Diffuse] = diffuse;
  p.state.raster = 0x11;
  p.state.texturestate = 0x22;
  p.state.matrix = GL_MATRIX_IDENTITY;
  p.state.userStateKey = 0x33;
  p.materialset = 0;
  return p;
}

class GLViewTest : public GLMemoryTest {
protected:
  static void SetUpTestSuite() {
    GLMemoryTest::SetUpTestSuite();
    gl_MatrixStartup();
    // The views are started once per process, even if the suite is set up again, as happens with
    // repeated runs.
    static bool viewsMade = false;
    if (!viewsMade) gl_ViewStartup();
    viewsMade = true;
  }
  void SetUp() override {
    calls.clear();
    gl_ViewReset();
    // Tests change sort modes and the views are shared, so each test begins with all views sorting
    // by texture.
    for (int v = 0; v < GLV_Num; ++v) glViewSetSortMode(eGLView(v), GLVSort_Texture);
  }
  // The lists refer to packets local to the test body, which are gone by now, so no entry may be
  // left for a later iteration.
  void TearDown() override { gl_ViewReset(); }

  static std::vector<const glModelPacket*> Drawn() {
    std::vector<const glModelPacket*> out;
    for (const Call& c : calls) {
      if (c.packet != nullptr) out.push_back(c.packet);
    }
    return out;
  }
  static u32 ListBegins() {
    u32 n = 0;
    for (const Call& c : calls) n += c.flags == glv_ListBegin && c.packet == nullptr;
    return n;
  }
};

// ---- start-up values -------------------------------------------------------------------------

TEST_F(GLViewTest, StartupGivesEveryViewItsDefaults) {
  for (int v = 0; v < GLV_Num; ++v) {
    eGLView view = eGLView(v);
    EXPECT_TRUE(glViewGetEnable(view));
    EXPECT_FALSE(glViewGetDepthClear(view));
    EXPECT_EQ(glViewGetFilter(view), GLFilter_None);
    EXPECT_EQ(glViewGetViewMatrix(view), GL_MATRIX_IDENTITY);
    EXPECT_EQ(glViewGetProjectionMatrix(view), GL_MATRIX_IDENTITY);
    EXPECT_EQ(gl_ViewGetRenderList(view)->view, view);
    EXPECT_TRUE(gl_ViewGetRenderList(view)->IsEmpty());
  }
}

TEST_F(GLViewTest, SettersReturnThePreviousValue) {
  // Each pair of calls puts the old value back. The fixture restores only the sort modes, and
  // another test checks the start-up defaults on these same views.
  EXPECT_TRUE(glViewSetEnable(GLV_Debug, false));
  EXPECT_FALSE(glViewSetEnable(GLV_Debug, true));
  EXPECT_FALSE(glViewSetDepthClear(GLV_Skybox, true));
  EXPECT_TRUE(glViewSetDepthClear(GLV_Skybox, false));
  EXPECT_EQ(glViewSetFilter(GLV_ScreenBlur, GLFilter_Glow), GLFilter_None);
  EXPECT_EQ(glViewSetFilter(GLV_ScreenBlur, GLFilter_None), GLFilter_Glow);
  EXPECT_EQ(glViewSetTarget(GLV_ScreenBlur, GLTG_Staging), GLTG_None);
  EXPECT_EQ(glViewSetTarget(GLV_ScreenBlur, GLTG_None), GLTG_Staging);
  EXPECT_EQ(glViewSetFilterSource(GLV_ScreenBlur, GLTG_Main), GLTG_None);
  EXPECT_EQ(glViewSetFilterSource(GLV_ScreenBlur, GLTG_None), GLTG_Main);
  EXPECT_EQ(glViewSetSortMode(GLV_Particles, GLVSort_Reverse), GLVSort_Texture);
  EXPECT_EQ(gl_ViewGetRenderList(GLV_Particles)->sortMode, GLVSort_Reverse);
}

// The cached copy is the matrix when the handle was set; glBeginFrame puts
// every view back on the identity.
TEST_F(GLViewTest, ViewMatricesAreCopiedWhenSetAndResetByBeginFrame) {
  u32 handle = glAllocMatrix();
  ASSERT_NE(handle, GL_MATRIX_INVALID);
  tzMatrix4 m;
  m.SetIdentity();
  m.m43 = -7.0f;
  glSetMatrix(handle, m);
  // The matrix is copied at this call, with m43 = -7; the change to 3 below goes to the handle and
  // does not reach the view's copy.
  EXPECT_EQ(glViewSetViewMatrix(GLV_Characters, handle), GL_MATRIX_IDENTITY);
  m.m43 = 3.0f;
  glSetMatrix(handle, m);
  tzMatrix4 cached;
  glViewGetViewMatrix(GLV_Characters, cached);
  EXPECT_EQ(cached.m43, -7.0f);
  glViewSetProjectionMatrix(GLV_Characters, handle);
  glBeginFrame();
  EXPECT_EQ(gl_state, GLFrame_InsideBegin);
  EXPECT_EQ(glViewGetViewMatrix(GLV_Characters), GL_MATRIX_IDENTITY);
  EXPECT_EQ(glViewGetProjectionMatrix(GLV_Characters), GL_MATRIX_IDENTITY);
  glViewGetProjectionMatrix(GLV_Characters, cached);
  EXPECT_EQ(cached.m43, 0.0f);
  glEndFrame();
  EXPECT_EQ(gl_state, GLFrame_OutsideBegin);
}

// ---- texture-sorted views ----------------------------------------------------------------------

TEST_F(GLViewTest, OnePacketAttachedThreeTimesIsStoredOnceAndDrawnThreeTimes) {
  glModelPacket p = MakePacket();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(glViewAttachPacket(GLV_Shadowed, &p));
  GLTexturePacketTree* tree = gl_ViewGetRenderList(GLV_Shadowed)->texPacketTree[0];
  ASSERT_EQ(tree->CountElements(), 1u);
  u32* count = nullptr;
  ASSERT_TRUE(tree->Find(&p, &count));
  EXPECT_EQ(*count, 3u);

  gl_ViewIterate(GLV_Shadowed, Record);
  // One list begin plus three draws from the single stored entry.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].flags, glv_ListBegin);
  EXPECT_EQ(calls[0].packet, nullptr);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(calls[i].view, GLV_Shadowed);
    EXPECT_EQ(calls[i].packet, &p);
    // A repeat carries the flags of the first draw, not the bare draw flag that a comparison with
    // itself would give.
    EXPECT_EQ(calls[i].flags, calls[1].flags);
  }
}

// Layers first, then program, tex config, diffuse texture; one list begin per
// non-empty layer; a layer above 6 lands in layer 6.  (The tex configs are
// none the game's packet hooks split into passes.)
TEST_F(GLViewTest, TextureListsOrderByLayerThenTexture) {
  glModelPacket a = MakePacket(0x100, 0x300, 1);
  glModelPacket b = MakePacket(0x100, 0x200, 1);
  glModelPacket c = MakePacket(0x100, 0x100, 3);
  glModelPacket d = MakePacket(0x050, 0x900, 5);
  glModelPacket e = MakePacket(0x010, 0x010, 1);
  glModelPacket f = MakePacket(0x001, 0x001, 1);
  glViewAttachPacket(GLV_Shadowed, 2, &e);
  glViewAttachPacket(GLV_Shadowed, 0, &a);
  glViewAttachPacket(GLV_Shadowed, 0, &c);
  glViewAttachPacket(GLV_Shadowed, 9, &f);
  glViewAttachPacket(GLV_Shadowed, 0, &b);
  glViewAttachPacket(GLV_Shadowed, 0, &d);
  gl_ViewIterate(GLV_Shadowed, Record);
  // In layer 0, d leads with program 0x050. The others share 0x100: a and b have tex config 1 and
  // sort by diffuse, 0x200 before 0x300, while c follows with config 3 in spite of its low diffuse
  // 0x100. e and f have the lowest programs and still come last, because they lie in layers 2 and
  // 6.
  std::vector<const glModelPacket*> expected = {&d, &b, &a, &c, &e, &f};
  EXPECT_EQ(Drawn(), expected);
  EXPECT_EQ(ListBegins(), 3u);
  EXPECT_EQ(gl_ViewGetRenderList(GLV_Shadowed)->texPacketTree[6]->CountElements(), 1u);
}

TEST_F(GLViewTest, TextureViewsTakeModifiedPacketsFromTheModifiers) {
  glModelPacket p = MakePacket(0x100, 0x200, 1);
  gl_ModifyClearMappings();
  gl_ModifyAddMapping(GLMod_DiffuseTex, 0x200u, 0x777u);
  glViewAttachPacket(GLV_Unshadowed, &p);
  // Cleared before the iteration, which shows that the mapping is applied while attaching, and
  // leaves no mapping behind for other tests.
  gl_ModifyClearMappings();
  gl_ViewIterate(GLV_Unshadowed, Record);
  std::vector<const glModelPacket*> drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  // The list holds a modified packet at another address, so the address of p cannot be used to
  // recognise it.
  EXPECT_NE(drawn[0], &p);
  EXPECT_EQ(drawn[0]->state.texture[GLTT_Diffuse], 0x777u);
}

TEST_F(GLViewTest, ModelsAttachEveryPacketAtTheirLayer) {
  glModelPacket packets[2] = {MakePacket(0x2), MakePacket(0x1)};
  glModel model = {2, 0, 0, packets};
  EXPECT_TRUE(glViewAttachModel(GLV_FrontEnd, 4, &model));
  GLRenderList* list = gl_ViewGetRenderList(GLV_FrontEnd);
  EXPECT_EQ(list->texPacketTree[4]->CountElements(), 2u);
  EXPECT_TRUE(list->texPacketTree[0]->IsEmpty());
}

// ---- unsorted and reverse views ------------------------------------------------------------------

TEST_F(GLViewTest, UnsortedViewsDrawInAttachmentOrderAndReverseViewsBackwards) {
  // Programs 3, 1, 2 make any sorting visible: by program the order would be p[1], p[2], p[0],
  // which neither case expects.
  glModelPacket p[3] = {MakePacket(3), MakePacket(1), MakePacket(2)};
  struct Case {
    eGLViewSort mode;
    std::vector<const glModelPacket*> expected;
  } cases[] = {{GLVSort_None, {&p[0], &p[1], &p[2]}}, {GLVSort_Reverse, {&p[2], &p[1], &p[0]}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    calls.clear();
    gl_ViewReset();
    glViewSetSortMode(GLV_UnsortedOrtho, c.mode);
    for (const glModelPacket& packet : p) glViewAttachPacket(GLV_UnsortedOrtho, &packet);
    gl_ViewIterate(GLV_UnsortedOrtho, Record);
    EXPECT_EQ(Drawn(), c.expected);
    EXPECT_EQ(ListBegins(), 1u);
  }
}

TEST_F(GLViewTest, ChangingTheSortModeHidesWhatWasAttachedUntilTheReset) {
  glModelPacket p = MakePacket();
  glViewAttachPacket(GLV_Debug, &p);
  // Packets are stored in the container of the mode in force when they are attached. IsEmpty and
  // the iteration look only at the current mode's container, so the packet is out of sight but not
  // removed.
  glViewSetSortMode(GLV_Debug, GLVSort_None);
  EXPECT_TRUE(gl_ViewGetRenderList(GLV_Debug)->IsEmpty());
  gl_ViewIterate(GLV_Debug, Record);
  EXPECT_TRUE(calls.empty());
  glViewSetSortMode(GLV_Debug, GLVSort_Texture);
  EXPECT_FALSE(gl_ViewGetRenderList(GLV_Debug)->IsEmpty());
  gl_ViewReset();
  EXPECT_TRUE(gl_ViewGetRenderList(GLV_Debug)->IsEmpty());
}

// ---- depth-sorted views ----------------------------------------------------------------------------

TEST_F(GLViewTest, VertexDepthKeysSpanThePositiveRange) {
  tzMatrix4 identity;
  identity.SetIdentity();
  // The key is -z scaled by 2^31, clamped to the signed 32-bit range and read as unsigned: -0.5
  // gives 0x40000000, while -1 and -3 both stop at 0x7FFFFFFF. Positive z turns negative, so 0.5
  // gives 0xC0000000 and 2 stops at 0x80000000; read as unsigned, these rank above the keys of
  // negative z.
  struct Case {
    f32 z;
    u32 key;
  } cases[] = {{-0.5f, 0x40000000u}, {-1.0f, 0x7FFFFFFFu}, {-3.0f, 0x7FFFFFFFu}, {0.5f, 0xC0000000u},
               {0.0f, 0u},           {2.0f, 0x80000000u}};
  for (const Case& c : cases) {
    f32 vertex[3] = {1.0f, 2.0f, c.z};
    glModelStream stream = {vertex, GLStream_Position, 12};
    glModelPacket p = MakePacket();
    p.numStreams = 1;
    p.streams = &stream;
    EXPECT_EQ(GLRenderList::VertexDepthKey(&p, identity), c.key) << c.z;
  }
}

TEST_F(GLViewTest, TransformedDepthViewsDrawBackToFront) {
  glViewSetSortMode(GLV_Particles, GLVSort_TransformedDepth);
  f32 v[3][3] = {{0, 0, -0.5f}, {0, 0, -1.0f}, {0, 0, 0.5f}};
  glModelStream s[3] = {{v[0], GLStream_Position, 12}, {v[1], GLStream_Position, 12}, {v[2], GLStream_Position, 12}};
  glModelPacket p[3] = {MakePacket(), MakePacket(), MakePacket()};
  for (int i = 0; i < 3; ++i) {
    p[i].numStreams = 1;
    p[i].streams = &s[i];
    glViewAttachPacket(GLV_Particles, &p[i]);
  }
  gl_ViewIterate(GLV_Particles, Record);
  // The largest key comes first: 0xC0000000 for z = 0.5, then 0x7FFFFFFF for -1, then 0x40000000
  // for -0.5.
  std::vector<const glModelPacket*> expected = {&p[2], &p[1], &p[0]};
  EXPECT_EQ(Drawn(), expected);
  EXPECT_EQ(ListBegins(), 1u);
}

// Keys from the packet matrix's position: depth steps of 0.01 in the top 20
// bits, the insertion number in the low 12; later attachments first at one depth.
TEST_F(GLViewTest, MatrixDepthKeysAndOrder) {
  glViewSetSortMode(GLV_CameraSpace, GLVSort_TransformedMatrixDepth);
  f32 zs[3] = {-2.5f, 0.5f, -2.5f};
  glModelPacket p[3] = {MakePacket(), MakePacket(), MakePacket()};
  for (int i = 0; i < 3; ++i) {
    u32 handle = glAllocMatrix();
    ASSERT_NE(handle, GL_MATRIX_INVALID);
    tzMatrix4 m;
    m.SetIdentity();
    m.m43 = zs[i];
    glSetMatrix(handle, m);
    p[i].state.matrix = handle;
  }
  tzMatrix4 identity;
  identity.SetIdentity();
  EXPECT_EQ(GLRenderList::MatrixDepthKey(&p[0], identity, 5), (250u << 12) | 5u);
  // z = 0.5 gives -50 steps, in 20 bits 0xFFFCE, which ranks above the 250 steps of z = -2.5.
  EXPECT_EQ(GLRenderList::MatrixDepthKey(&p[1], identity, 5), 0xFFFCE000u | 5u);
  // 4099 keeps only its low 12 bits, 3, so a long list cannot spill into the depth bits; the
  // numbers start over instead.
  EXPECT_EQ(GLRenderList::MatrixDepthKey(&p[0], identity, 4096 + 3), (250u << 12) | 3u);

  for (const glModelPacket& packet : p) glViewAttachPacket(GLV_CameraSpace, &packet);
  EXPECT_EQ(gl_ViewGetRenderList(GLV_CameraSpace)->uDepthInsertNumber, 3u);
  gl_ViewIterate(GLV_CameraSpace, Record);
  // p[1] has the largest key. p[0] and p[2] share 250 steps, and p[2] goes first because it was
  // attached later and has the higher insertion number.
  std::vector<const glModelPacket*> expected = {&p[1], &p[2], &p[0]};
  EXPECT_EQ(Drawn(), expected);
  gl_ViewReset();
  // The insertion number restarts with the reset, so its 12 bits serve one filling of the list.
  EXPECT_EQ(gl_ViewGetRenderList(GLV_CameraSpace)->uDepthInsertNumber, 0u);
}

// ---- change flags -----------------------------------------------------------------------------------

TEST_F(GLViewTest, FirstPacketCarriesTheFullChangeFlags) {
  glModelPacket p = MakePacket();
  glViewAttachPacket(GLV_Shadowed, &p);
  gl_ViewIterate(GLV_Shadowed, Record);
  ASSERT_EQ(calls.size(), 2u);
  u32 all = glv_ProgramChanged | glv_TextureChanged | glv_TexConfigChanged | glv_UserDataChanged |
            glv_MaterialChanged | glv_UserStateKeyChanged | glv_RasterChanged | glv_TextureStateChanged |
            glv_MatrixChanged | glv_DrawPacket;
  EXPECT_EQ(calls[1].flags, all);   // no streams: the count matches the initial 0

  // The remembered state does not outlive the iteration: after the frame's
  // reset the same packet starts from nothing again.
  gl_ViewReset();
  calls.clear();
  glViewAttachPacket(GLV_Shadowed, &p);
  gl_ViewIterate(GLV_Shadowed, Record);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].flags, all);
}

// A second packet that differs from the first in one field gets that field's flags only.
TEST_F(GLViewTest, EachChangedFieldRaisesItsFlags) {
  // Static, because the lambdas below must capture nothing to convert to plain function pointers.
  static u8 vertices[2][12];
  static glModelStream streamsA[1] = {{vertices[0], GLStream_Position, 12}};
  static glModelStream streamsB[1] = {{vertices[1], GLStream_Position, 12}};
  static glModelStream streamsC[2] = {{vertices[0], GLStream_Position, 12}, {vertices[1], GLStream_Normal, 3}};
  static void* table[GLUD_Num] = {};
  struct Case {
    const char* name;
    void (*change)(glModelPacket&);
    u32 flags;
  } cases[] = {
      {"nothing", [](glModelPacket&) {}, 0},
      {"program", [](glModelPacket& p) { p.state.program = 0x101; }, 0x86},
      {"user data", [](glModelPacket& p) { p.userData = table; }, glv_UserDataChanged},
      {"material", [](glModelPacket& p) { p.materialset = 9; }, glv_MaterialChanged},
      {"user state key", [](glModelPacket& p) { p.state.userStateKey = 9; }, glv_UserStateKeyChanged},
      {"raster", [](glModelPacket& p) { p.state.raster = 9; }, glv_RasterChanged},
      {"texture state high half", [](glModelPacket& p) { p.state.texturestate = 0x22ull | (1ull << 40); },
       glv_TextureStateChanged},
      {"matrix", [](glModelPacket& p) { p.state.matrix = 0x55; }, glv_MatrixChanged},
      {"tex config", [](glModelPacket& p) { p.state.texconfig = 3; }, glv_TexConfigChanged | glv_TextureChanged},
      {"gloss texture", [](glModelPacket& p) { p.state.texture[GLTT_Gloss] = 0x44; }, glv_TextureChanged},
      {"stream address", [](glModelPacket& p) { p.streams = streamsB; }, glv_StreamsChanged},
      {"stream count", [](glModelPacket& p) { p.numStreams = 2, p.streams = streamsC; }, glv_StreamsChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    gl_ViewReset();
    // Without sorting, second follows first whichever field was changed.
    glViewSetSortMode(GLV_UnsortedPerspective, GLVSort_None);
    glModelPacket first = MakePacket();
    first.numStreams = 1;
    first.streams = streamsA;
    // The copy shares the stream address and count of first, so only the change made next can
    // raise a flag.
    glModelPacket second = first;
    c.change(second);
    glViewAttachPacket(GLV_UnsortedPerspective, &first);
    glViewAttachPacket(GLV_UnsortedPerspective, &second);
    gl_ViewIterate(GLV_UnsortedPerspective, Record);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].flags, c.flags | glv_DrawPacket);
  }
}

TEST_F(GLViewTest, UserDataGoingAwayIsAChangeAndRememberedStateCrossesLayers) {
  static void* table[GLUD_Num] = {};
  // Both packets have the same program and textures, and the table holds only nulls: having a
  // table or not is the whole difference.
  glModelPacket withData = MakePacket(0x1);
  withData.userData = table;
  glModelPacket without = MakePacket(0x1);
  glViewAttachPacket(GLV_Shadowed, 0, &withData);
  glViewAttachPacket(GLV_Shadowed, 1, &without);
  gl_ViewIterate(GLV_Shadowed, Record);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[2].flags, glv_ListBegin);
  // Only the user data is flagged, so the state remembered from layer 0 survives the list begin of
  // layer 1.
  EXPECT_EQ(calls[3].flags, glv_UserDataChanged | glv_DrawPacket);
}

// ---- the frame cycle ------------------------------------------------------------------------------

TEST_F(GLViewTest, DiscardedFramesAreAbortedButCounted) {
  glDiscardFrame(2);
  // The smaller request changes nothing: the count stays at the larger value, 2, and is not added
  // up to 3.
  glDiscardFrame(1);
  EXPECT_EQ(gl_nDiscard, 2);
  glModelPacket p = MakePacket();
  u32 start = glGetCurrentFrame();
  // Each sent frame uses up one discard: 2 becomes 1, then 0, and stays at 0 for the third frame,
  // which is not discarded.
  s32 expectedDiscard[3] = {1, 0, 0};
  for (int f = 0; f < 3; ++f) {
    glBeginFrame();
    glViewAttachPacket(GLV_Shadowed, &p);
    glEndFrame();
    glSendFrame();
    EXPECT_EQ(gl_nDiscard, expectedDiscard[f]);
    EXPECT_EQ(gl_state, GLFrame_MustBegin);
    // The list is emptied whether the frame was discarded or not, so the packet is attached anew
    // in each round.
    EXPECT_TRUE(gl_ViewGetRenderList(GLV_Shadowed)->IsEmpty());
  }
  EXPECT_EQ(glGetCurrentFrame(), start + 3);
}

TEST_F(GLViewTest, CompactedListsGrowAgainOnDemand) {
  glModelPacket p[20];
  for (glModelPacket& packet : p) {
    packet = MakePacket();
    glViewAttachPacket(GLV_Warble, &packet);
  }
  glViewCompact();
  EXPECT_TRUE(gl_ViewGetRenderList(GLV_Warble)->IsEmpty());
  // Attaching again right after the compaction, with no reset or start-up between, has to work on
  // the compacted lists.
  for (glModelPacket& packet : p) glViewAttachPacket(GLV_Warble, &packet);
  gl_ViewIterate(GLV_Warble, Record);
  EXPECT_EQ(Drawn().size(), 20u);
}

TEST(GLFrameQueriesTest, FixedAnswers) {
  // A plain TEST is enough, since these answers are read without any view, matrix or memory
  // set-up.
  EXPECT_TRUE(glHasQuads());
  EXPECT_EQ(glGetOrthographicWidth(), 640.0f);
  EXPECT_EQ(glGetOrthographicHeight(), 480.0f);
  EXPECT_EQ(glHash("global.glt"), tzStringHash("global.glt"));
  const tzColour* clear = glGetClearColour();
  EXPECT_EQ(clear->c[TZ_COLOUR_RED], 0);
  EXPECT_EQ(clear->c[TZ_COLOUR_ALPHA], 0x40);
}

}  // namespace
