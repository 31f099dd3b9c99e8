// The front-end renderer: slides of packages the tool builds, drawn into the
// front-end view and read back from its draw list (the view draws in reverse
// order of submission, as the game sets it up).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/fe/ferender.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "tests/support/fe_test_support.h"
#include "tests/support/gl_test_drawn.h"

using namespace fetest;
using gldrawntest::DrawnIn;

namespace {

// Writes small packages as text, loads them into a scene, renders it and checks the packets that
// land in GLV_Anark: their order, corners, matrix, colour, texture and state. The fixture turns
// the slide text into a scene and marks textures as loaded by hand, so no disc or resource manager
// takes part. Rendering walks the slide's instances through the renderer's shared matrix stack.
// The stack and the view's draw list outlive a single render, so a case that checks several
// renders one by one clears the view in between.
const char* kLibrary =
    "library\n"
    "  image a texture=fe/t/a\n"
    "  image b texture=fe/t/b\n"
    "  image missing texture=fe/t/missing\n"
    "  image grab texture=target/grab_texture\n"
    "  component comp\n"
    "    slide inner duration=2\n"
    "      image late lib=b start=0.5 duration=1\n";

// A scene over the package, seen through the identity so that an image's
// matrix is the renderer's stack top; every texture but "fe/t/missing"
// counts as loaded under its hash.
class FERenderTest : public gldrawntest::DrawnTest {
protected:
  // Reverse sorting makes the first packet submitted the last one drawn, and the expected orders
  // below depend on it. The mode set before is kept because the view itself outlives the fixture.
  void SetUp() override {
    DrawnTest::SetUp();
    m_SortMode = glViewSetSortMode(GLV_Anark, GLVSort_Reverse);
    FERender::Initialize();
  }
  // Undoes SetUp backwards, so the renderer and the sort mode are dealt with while the graphics
  // set-up of the base class still stands.
  void TearDown() override {
    FERender::Cleanup();
    glViewSetSortMode(GLV_Anark, m_SortMode);
    DrawnTest::TearDown();
  }

  // Appends the slides to the shared library and loads the result into m_Scene. The reference
  // returned is the same member each time, so a second call replaces the package pointer; a test
  // that calls it again frees the old package first.
  FEScene& Scene(const std::string& slides) {
    m_Scene.m_pFEPackage = Load(Fen(std::string(kLibrary) + slides));
    EXPECT_NE(m_Scene.m_pFEPackage, nullptr);
    m_Scene.m_matView.SetIdentity();
    m_Scene.m_uRenderView = GLV_Anark;
    FEResourceHandle* last = m_Scene.m_pFEPackage->m_pResourceList;
    // The list pointer names the last handle of a ring, so its next is the first. The end test
    // comes after the body, otherwise the last texture would be left unmarked.
    for (FEResourceHandle* h = last->next;; h = h->next) {
      auto* texture = static_cast<FETextureResource*>(h);
      if (h->m_hashID != tzStringHash("fe/t/missing")) {
        texture->m_bValid = 1;
        // The hash doubles as the texture handle, which lets a test compare a packet's texture
        // directly with kA or kB.
        texture->m_glTextureHandle = h->m_hashID;
      }
      if (h == last) break;
    }
    return m_Scene;
  }
  TLSlide* Slide(const char* name = "main") { return Named(m_Scene.m_pFEPackage->GetPresentation()->pChildren, name); }
  TLInstance* Instance(std::initializer_list<const char*> path) { return At(Slide(), path); }
  // The drawn packets' textures, in drawing order.
  static std::vector<u32> DrawnTextures() {
    std::vector<u32> out;
    for (const glModelPacket* p : DrawnIn(GLV_Anark)) out.push_back(p->state.texture[GLTT_Diffuse]);
    return out;
  }
  // A packet holds a matrix handle, not the matrix, so the values have to be fetched from the
  // graphics layer.
  static tzMatrix4 MatrixOf(const glModelPacket* packet) {
    tzMatrix4 m;
    glGetMatrix(packet->state.matrix, m);
    return m;
  }

  FEScene m_Scene;
  eGLViewSort m_SortMode = GLVSort_Texture;
};

const u32 kA = tzStringHash("fe/t/a");
const u32 kB = tzStringHash("fe/t/b");

TEST_F(FERenderTest, AnImageIsTheInsetSquareMovedScaledAndColoured) {
  // The caller's program differs from the "2d unlit" one that images use, and the matrix is
  // freshly allocated. If the renderer failed to put either back, the checks after the draw would
  // show it.
  glSetCurrentProgram(glGetProgram("3d unlit"));
  const u32 before = glAllocMatrix();
  glSetCurrentMatrix(before);
  FERender::RenderScene(&Scene("slide main duration=1\n"
                               "  image one lib=a pos=10,20,30 scale=2,3,1 colour=255,128,64,200\n"));
  EXPECT_EQ(gl_GetCurrentStateBundle()->program, glGetProgram("3d unlit")) << "the caller's program is back";
  EXPECT_EQ(gl_GetCurrentStateBundle()->matrix, before);
  const std::vector<const glModelPacket*> drawn = DrawnIn(GLV_Anark);
  ASSERT_EQ(drawn.size(), 1u);
  const glModelPacket* p = drawn[0];
  ASSERT_EQ(p->numVertices, 4);
  EXPECT_EQ(p->primType, GLP_QuadList);
  // Positions are expected unscaled, at 50 either side of the centre, because the scale of 2 by 3
  // stays in the matrix. For the texture coordinates, 1024 / 128 = 8 and 1024 - 8 = 1016; v grows
  // downwards, so the top corners have 8.
  struct Corner { f32 x, y; s16 u, v; };
  // 1/128 and 127/128 in the 1024ths the texture coordinates are kept in.
  const Corner corners[4] = {{-50, 50, 8, 8}, {-50, -50, 8, 1016}, {50, -50, 1016, 1016}, {50, 50, 1016, 8}};
  for (int i = 0; i < 4; ++i) {
    const tzVector3 at = gldrawntest::Position(p, i);
    EXPECT_EQ(at.x, corners[i].x) << i;
    EXPECT_EQ(at.y, corners[i].y) << i;
    EXPECT_EQ(at.z, 0.0f) << i;
    s16 uv[2];
    gldrawntest::Texcoord(p, i, uv);
    EXPECT_EQ(uv[0], corners[i].u) << i;
    EXPECT_EQ(uv[1], corners[i].v) << i;
    const tzColour c = gldrawntest::Colour(p, i);
    EXPECT_NEAR(c.c[0], 255, 1);
    EXPECT_NEAR(c.c[1], 128, 1);
    EXPECT_NEAR(c.c[2], 64, 1);
    EXPECT_NEAR(c.c[3], 200, 1);
  }
  const tzMatrix4 m = MatrixOf(p);
  EXPECT_NEAR(m.m11, 2.0f, 1e-5f);
  EXPECT_NEAR(m.m22, 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(m.m41, 10.0f);
  EXPECT_FLOAT_EQ(m.m42, 20.0f);
  EXPECT_FLOAT_EQ(m.m43, -30.0f) << "the package's z is negated";

  EXPECT_EQ(p->state.texture[GLTT_Diffuse], kA);
  EXPECT_EQ(p->state.program, glGetProgram("2d unlit"));
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaBlend), u32(GLB_Standard));
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaTest), u32(GLA_Greater));
  // With the test "greater" and a reference of 0, only texels whose final alpha is 0 are thrown
  // away.
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_AlphaTestRef), 0u);
  EXPECT_EQ(glGetRasterState(p->state.raster, GLS_Culling), u32(GLC_None));
  EXPECT_EQ(glGetTextureState(p->state.texturestate, GLTS_DiffuseWrap), u32(GLTM_ClampClamp));
  EXPECT_EQ(FERender::m_pMatrixStack->stackDepth, 0) << "every push popped";
}

// Corners run top left, bottom left, bottom right, top right. As a strip, 3, 0, 2, 1 gives the
// triangles 3-0-2 and 0-2-1, which share a diagonal and fill the square; 0, 1, 2, 3 would overlap
// two triangles and leave the top open.
TEST_F(FERenderTest, WithoutQuadsTheCornersGoAsAStrip) {
  const int* quad = FERender::ImageVertexOrder(true);
  const int* strip = FERender::ImageVertexOrder(false);
  EXPECT_EQ(std::vector<int>(quad, quad + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<int>(strip, strip + 4), (std::vector<int>{3, 0, 2, 1}));
}

// The child and the second instance both use lib b, so the texture cannot tell them apart. The x
// of 5 in the matrix identifies the second one.
TEST_F(FERenderTest, TheFirstInstanceAndAParentAreSeenOverTheRest) {
  FERender::RenderScene(&Scene("slide main duration=1\n"
                               "  image first lib=a\n"
                               "    image child lib=b\n"
                               "  image second lib=b pos=5,0,0\n"));
  const std::vector<const glModelPacket*> drawn = DrawnIn(GLV_Anark);
  ASSERT_EQ(drawn.size(), 3u);
  // Drawn last is seen on top: the second sibling first, then the child,
  // then its parent, the first instance.
  EXPECT_FLOAT_EQ(MatrixOf(drawn[0]).m41, 5.0f);
  EXPECT_EQ(drawn[1]->state.texture[GLTT_Diffuse], kB);
  EXPECT_EQ(drawn[2]->state.texture[GLTT_Diffuse], kA);
}

TEST_F(FERenderTest, ColourAndVisibilityPassDownTheTree) {
  // In the drawing order a child comes before its parent, hence kB before kA. The alpha checked is
  // therefore the child's: 0 from the parent wins over its own 255, while a parent with an
  // unloaded texture still passes on 255.
  struct Case {
    const char* name;
    const char* slide;
    std::vector<u32> textures;   // drawing order
    int childAlpha;              // of the first packet drawn, -1 unchecked
  } cases[] = {
      {"alpha 0 still draws its children, at alpha 0",
       "  image parent lib=a colour=255,255,255,0\n    image child lib=b colour=255,255,255,255\n", {kB, kA}, 0},
      {"an invisible group hides its subtree",
       "  group hidden visible=0\n    image child lib=b visible=1\n      image grandchild lib=a\n", {}, -1},
      {"an unloaded texture is not drawn, its children are",
       "  image parent lib=missing\n    image child lib=b\n", {kB}, 255},
      {"outside its time window the subtree is hidden",
       "  image parent lib=a start=0.5 duration=0.5\n    image child lib=b\n", {}, -1},
      {"inside it, it is drawn", "  image parent lib=a start=0 duration=0.5\n    image child lib=b\n", {kB, kA}, 255},
  };
  for (const Case& c : cases) {
    FERender::Initialize();
    // The old package goes before Scene overwrites the pointer to it, and the view is emptied so
    // that packets of the previous case are not counted in this one.
    FEFreePackage(m_Scene.m_pFEPackage);
    gl_ViewReset();
    FERender::RenderScene(&Scene(std::string("slide main duration=1\n") + c.slide));
    EXPECT_EQ(DrawnTextures(), c.textures) << c.name;
    // Cases that expect no packets skip the alpha check, as there would be no first packet to
    // index.
    if (c.childAlpha >= 0 && !c.textures.empty()) {
      EXPECT_EQ(gldrawntest::Colour(DrawnIn(GLV_Anark)[0], 0).c[3], c.childAlpha) << c.name;
    }
  }
}

TEST_F(FERenderTest, TheGrabTextureDrawsWithoutBlendOrAlphaTest) {
  FERender::RenderScene(&Scene("slide main duration=1\n  image shot lib=grab\n"));
  const std::vector<const glModelPacket*> drawn = DrawnIn(GLV_Anark);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaBlend), u32(GLB_None));
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_AlphaTest), u32(GLA_None));
  EXPECT_EQ(glGetRasterState(drawn[0]->state.raster, GLS_Culling), u32(GLC_None));
}

// The outer and inner slides each keep their own time. With 0.2 outside and 0.7 inside the image
// is drawn; with the two swapped it is not, so the inner time alone decides.
TEST_F(FERenderTest, AComponentSlideDrawsAtItsOwnTime) {
  FEScene& scene = Scene("slide main duration=2\n  component box lib=comp pos=7,0,0\n");
  auto* box = static_cast<TLComponentInstance*>(Instance({"box"}));
  TLSlide* inner = box->GetActiveSlide();
  ASSERT_NE(inner, nullptr);
  // "late" shows from 0.5 to 1.5 of the inner slide.
  Slide()->m_fCurrentTime = 0.2f;
  inner->m_fCurrentTime = 0.7f;
  FERender::RenderScene(&scene);
  std::vector<const glModelPacket*> drawn = DrawnIn(GLV_Anark);
  ASSERT_EQ(drawn.size(), 1u) << "drawn at the inner time though the outer slide is before its window";
  EXPECT_FLOAT_EQ(MatrixOf(drawn[0]).m41, 7.0f) << "inside the component instance's transform";
  gl_ViewReset();
  Slide()->m_fCurrentTime = 0.7f;
  inner->m_fCurrentTime = 0.2f;
  FERender::RenderScene(&scene);
  EXPECT_TRUE(DrawnIn(GLV_Anark).empty());
}

// A chain of depth - 1 layers with the image at its end makes exactly depth nested instances. The
// first round just fits the stack and the second is one too many.
TEST_F(FERenderTest, NestingDeeperThanTheMatrixStackIsNotDrawn) {
  // Built by hand: the package tool refuses such nesting.
  FEScene& scene = Scene("slide main duration=1\n  image top lib=a\n");
  TLInstance* image = Instance({"top"});
  TLSlide* slide = Slide();
  for (int depth : {FE_RENDER_MATRIX_STACK_DEPTH, FE_RENDER_MATRIX_STACK_DEPTH + 1}) {
    std::vector<TLInstance> layers(depth - 1);
    FELibObject lib;
    // Unit scale and full white keep the layers from shrinking or fading the image at the end of
    // the chain.
    lib.m_attributes.v3Scale.Set(1, 1, 1);
    lib.m_attributes.colour.Set(255, 255, 255, 255);
    TLInstance* parent = nullptr;
    for (TLInstance& layer : layers) {
      layer.m_pLibRefObject = &lib;
      // The layer needs a time window that covers the slide's time, or the subtree would be hidden
      // for that reason and not for its depth.
      layer.m_fDuration = 1.0f;
      // Siblings form a ring, so a lone instance links to itself in both directions.
      layer.next = layer.prev = &layer;
      if (parent == nullptr) {
        slide->pChildren = &layer;
      } else {
        parent->pChildren = &layer;
      }
      parent = &layer;
    }
    image->next = image->prev = image;
    parent->pChildren = image;
    gl_ViewReset();
    ::testing::internal::CaptureStderr();
    FERender::RenderScene(&scene);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(DrawnIn(GLV_Anark).size(), depth <= FE_RENDER_MATRIX_STACK_DEPTH ? 1u : 0u) << depth;
    EXPECT_EQ(report.find("nest deeper") != std::string::npos, depth > FE_RENDER_MATRIX_STACK_DEPTH) << report;
    // Pushes and pops must balance in the refused case too, or the next render would start with
    // part of the stack used up.
    EXPECT_EQ(FERender::m_pMatrixStack->stackDepth, 0);
  }
  // The layers die with each round, so the slide is pointed back at the package's own image before
  // anything else follows its child pointer.
  slide->pChildren = image;
}

// Covers a null scene, a scene that has loaded no package, and a null slide; each must return
// without submitting a packet.
TEST_F(FERenderTest, NothingIsDrawnWithoutASceneSlideOrInstances) {
  FERender::RenderScene(nullptr);
  FEScene empty;
  FERender::RenderScene(&empty);
  FERender::RenderSlide(nullptr);
  EXPECT_TRUE(DrawnIn(GLV_Anark).empty());
}

}  // namespace
