// Modelled transitions on a scratch disc of files the content tools write:
// the length from the keys, the shared model store and its lights, the grab,
// the light's ambient fade, the outlines, and blocks or files that fail.
#include <memory>

#include "engine/global/src/core/file.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/parser/simpleparser.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/transitions/modeledtransition.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "sdk/dvd/dvd.h"
#include "tests/engine/transitions/transitions_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tools/glg/glgwriter.h"
#include "tools/sanim/sanimwriter.h"

namespace {

using transitiontest::TransitionTest;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A rig of a root and two joints whose models are unit quads: the right one
// moves from x 0 to x 3 over `keys` keys.
std::string Rig(int keys) {
  // The last key sits at index keys - 1, so Rig(30) has keys 0 to 29. The keyed x replaces the
  // joint's own x of 1 instead of adding to it: half way the tests read 1.5, not 2.5. The root's z
  // of -10 reaches both joints, and the outline test reads it back.
  return "skeleton pair\njoint root - 0 0 -10\njoint left root -1 0 0\njoint right root 1 0 0\n"
         "animation pair " + std::to_string(keys) + "\n"
         "key right 0 pos 0 0 0\nkey right " + std::to_string(keys - 1) + " pos 3 0 0\n";
}

// Fixture for modelled transitions that reads its files from a scratch folder. A test writes a set
// with WriteSet first and then calls Load, since the blocks look for their files under the set's
// name.
class ModeledTest : public TransitionTest {
protected:
  // Both model stores are emptied before a test, so counts such as the single inventory entry for
  // a shared set start from nothing. The 3D view is a static of the class and outlives the test,
  // which is why its value is saved here and put back in TearDown.
  void SetUp() override {
    TransitionTest::SetUp();
    glInventory.Delete();
    glInventory.Create();
    g_ModelInventory.Clear();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(m_Disc.Path().c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    m_Saved3DView = ModeledScreenTransition::s_3DView;
    ModeledScreenTransition::s_3DView = GLV_Transitions3D;
  }
  void TearDown() override {
    ModeledScreenTransition::s_3DView = m_Saved3DView;
    TransitionTest::TearDown();
    g_ModelInventory.Clear();
    glInventory.Delete();
  }

  // Writes the set's models (named as given), skeleton and animation.
  void WriteSet(const std::string& set, const std::vector<std::string>& models, const std::string& rig) {
    using namespace tools::glg;
    // One group holds one unit quad for each name. The names matter: a model is matched to the
    // joint of the same name, so "left" and "right" find theirs in Rig, while a name without a
    // joint gives a model that is not drawn.
    GlgFile file;
    file.groups.emplace_back();
    for (const std::string& name : models) file.groups[0].models.push_back(GlgModel{name, {GlgQuad(1.0f)}});
    std::vector<uint8_t> glg;
    std::vector<std::string> errors;
    // The streamed message is evaluated only on failure, so front() needs at least one error
    // whenever GlgWrite returns false. A failed ASSERT leaves this helper only; the calling test
    // runs on.
    ASSERT_TRUE(GlgWrite(file, &glg, &errors)) << errors.front();
    tools::sanim::Skeleton skeleton;
    tools::sanim::Animation anim;
    ASSERT_TRUE(tools::sanim::BuildRig(rig, &skeleton, &anim, &errors)) << errors.front();
    tools::sanim::ChunkBuilder shier, sanim;
    tools::sanim::WriteSkeleton(shier, skeleton, &errors);
    tools::sanim::WriteAnimation(sanim, anim, &errors);
    // The same error list goes through both chunk writers, so this one check covers the skeleton
    // and the animation before any file is written.
    ASSERT_TRUE(errors.empty()) << errors.front();
    // The three files share the set's name and differ in extension. That name is what a block
    // gives after "name".
    m_Disc.Write("art/transitions/" + set + ".glg", Text(glg));
    m_Disc.Write("art/transitions/" + set + ".shier", Text(shier.Bytes()));
    m_Disc.Write("art/transitions/" + set + ".sanim", Text(sanim.Bytes()));
  }
  // Gives null when the named transition is of another kind, so tests check the pointer before
  // they use it.
  ModeledScreenTransition* Modelled(const char* name) { return dynamic_cast<ModeledScreenTransition*>(Find(name)); }

  ScratchFolder m_Disc;
  eGLView m_Saved3DView = GLV_Transitions;
};

TEST_F(ModeledTest, ThirtyKeysLastOneSecondAndTheTransitionEndsExactlyAtItsLastKey) {
  WriteSet("pair", {"left", "right"}, Rig(30));
  Load("model m\n  name pair\nend\n");
  ModeledScreenTransition* m = Modelled("m");
  ASSERT_NE(m, nullptr);
  // The length counts keys, not the gaps between them: 30 keys give 1.0 s although the last key
  // has index 29. Half of the run is therefore key 0.5 * 29 = 14.5.
  EXPECT_FLOAT_EQ(m->GetTransitionLength(), 1.0f);
  m->Reset();
  m->Update(0.5f);
  EXPECT_FALSE(m->IsFinished());
  EXPECT_FLOAT_EQ(m->Time(), 0.5f);
  // The right joint has moved half of its way (key 14.5 of 29).
  EXPECT_NEAR(m->m_pPoseAccumulator->GetNodeMatrix(m->m_pModelMap[1]).m41, 1.5f, 1e-3f);
  m->Update(0.49f);
  EXPECT_FALSE(m->IsFinished()) << "a hundredth of a second short of the last key";
  // The floats 0.5 + 0.49 + 0.01 may land on either side of 1.0, so the end is not checked here
  // but after a further 0.5 that passes it clearly.
  m->Update(0.01f);
  m->Update(0.5f);
  EXPECT_TRUE(m->IsFinished());
  m->Reset();
  EXPECT_FALSE(m->IsFinished()) << "a new run starts from the first key";
  // 0.75 + 0.3 = 1.05 s overshoots the length, so this run ends by passing the last key and not by
  // meeting it.
  m->Update(0.75f);
  m->Update(0.3f);
  EXPECT_TRUE(m->IsFinished()) << "held at the last key";
  // Cancel leaves the pose tree pointer null, so code that reads the tree has to expect that after
  // a cancelled run.
  m->Cancel();
  EXPECT_EQ(m->m_pPoseTree, nullptr);
}

TEST_F(ModeledTest, TwoTransitionsOfOneSetLoadItOnceAndOnlyTheLitOneCarriesItsLight) {
  WriteSet("pair", {"left", "right"}, Rig(30));
  Load(
      "model lit\n  name pair\n  light\n    ambient 255 0 0\n    directional 0 0 2 255 255 255\n  end\nend\n"
      "model plain\n  name pair\n  program 3d_pointlit\nend\n");
  ModeledScreenTransition* lit = Modelled("lit");
  ModeledScreenTransition* plain = Modelled("plain");
  ASSERT_NE(lit, nullptr);
  ASSERT_NE(plain, nullptr);
  // Both blocks name "pair", and the second finds the entry the first one made.
  EXPECT_EQ(g_ModelInventory.CountElements(), 1u);
  ASSERT_EQ(lit->m_nModels, 2u);
  ASSERT_EQ(plain->m_nModels, 2u);
  // Each transition has its own array of models, because lights, program and raster state are set
  // on the packets. Only the vertex streams are common to both; sharing the packets too would put
  // the light of "lit" on "plain".
  EXPECT_NE(lit->m_pModels, plain->m_pModels);
  EXPECT_EQ(lit->m_pModels[0].packets[0].streams, plain->m_pModels[0].packets[0].streams) << "shared vertex data";
  for (u32 i = 0; i < 2; ++i) {
    EXPECT_TRUE(glUserHasType(GLUD_Ambient, &lit->m_pModels[i].packets[0]));
    EXPECT_TRUE(glUserHasType(GLUD_DirectionalLight, &lit->m_pModels[i].packets[0]));
    EXPECT_FALSE(glUserHasType(GLUD_Light, &lit->m_pModels[i].packets[0]));
    EXPECT_FALSE(glUserHasType(GLUD_Ambient, &plain->m_pModels[i].packets[0]));
    // The script writes the program as 3d_pointlit and the packet carries the hash of "3d
    // pointlit", so the underscore stands for a space. A block without a program line gets "3d
    // unlit", even when it has a light.
    EXPECT_EQ(plain->m_pModels[i].packets[0].state.program, glGetProgram("3d pointlit"));
    EXPECT_EQ(lit->m_pModels[i].packets[0].state.program, glGetProgram("3d unlit"));
    EXPECT_EQ(glGetRasterState(lit->m_pModels[i].packets[0].state.raster, GLS_Culling), u32(GLC_None));
  }
  // The authored direction 0 0 2 has length 2 and is divided by it, which gives z = 1.
  EXPECT_FLOAT_EQ(lit->m_pLight->m_Directionals[0].direction.z, 1.0f) << "normalised";
}

TEST_F(ModeledTest, AGrabbingTransitionGrabsTheFirstFrameItDrawsOnly) {
  WriteSet("pair", {"left", "right"}, Rig(30));
  Load("model m\n  name pair\n  screengrab\nend\n");
  m_Manager->EnableRandomTransition("m");
  // The view argument picks which view's packets Frame gives back; modelled transitions draw into
  // the one SetUp put in s_3DView.
  const auto first = Frame(0.1f, GLV_Transitions3D);
  EXPECT_EQ(first.size(), 2u) << "both models";
  EXPECT_EQ(glViewGetFilter(GLV_ScreenGrab), GLFilter_Blt);
  // The blit filter has to go away in the second frame. If it stayed, the grabbed picture would be
  // taken again with the transition already in it.
  Frame(0.1f);
  EXPECT_EQ(glViewGetFilter(GLV_ScreenGrab), GLFilter_None);
  // The run is only 0.2 s into its 1.0 s here, so enabling it again restarts an unfinished run,
  // and that too arms the grab.
  m_Manager->EnableRandomTransition("m");
  Frame(0.1f);
  EXPECT_EQ(glViewGetFilter(GLV_ScreenGrab), GLFilter_Blt) << "every run grabs once";
}

TEST_F(ModeledTest, TheLightsAmbientFadesFromWhiteToTheAuthoredColourAndTheScaleIsHeldToZeroToOne) {
  TransitionLight light;
  std::string text = "ambient 51 102 255\nscale 0 1\nend\n";
  SimpleParser parser;
  ASSERT_TRUE(parser.StartParsing(text.data(), int(text.size()), true));
  light.LoadFromParser(&parser);
  // The scale line runs from 0 to 1 over the transition. At scale 0 the ambient is white, at scale
  // 1 it is the authored colour: 51 / 255 = 0.2 and 102 / 255 = 0.4. Alpha is 1 although the block
  // gives three numbers.
  light.ApplyLight(0.0f);
  EXPECT_FLOAT_EQ(light.m_ScaledAmbient.c[0], 1.0f);
  EXPECT_FLOAT_EQ(light.m_ScaledAmbient.c[2], 1.0f);
  light.ApplyLight(1.0f);
  EXPECT_FLOAT_EQ(light.m_ScaledAmbient.c[0], 0.2f);
  EXPECT_FLOAT_EQ(light.m_ScaledAmbient.c[1], 0.4f);
  EXPECT_FLOAT_EQ(light.m_ScaledAmbient.c[3], 1.0f);
  // Written straight to the fields, so the limit has to be applied in ApplyLight and not only by
  // the reader. Unheld, a scale of -1 would give green 1 + 0.6 = 1.6, and 3 would give 1 - 1.8 =
  // -0.8.
  light.m_fStartScale = -1.0f;
  light.m_fEndScale = 3.0f;
  light.ApplyLight(0.0f);
  EXPECT_FLOAT_EQ(light.m_ScaledAmbient.c[1], 1.0f);
  light.ApplyLight(1.0f);
  EXPECT_FLOAT_EQ(light.m_ScaledAmbient.c[1], 0.4f);
}

TEST_F(ModeledTest, AFourthLightOfAKindIsRefused) {
  TransitionLight light;
  std::string text;
  // The two kinds alternate, so each reaches its limit of three separately. The fourth of each is
  // refused with a report, and the reader still gets to "end".
  for (int i = 0; i < 4; ++i) text += "directional 0 1 0 255 255 255\npoint 1 2 3 10 20 30 50\n";
  text += "end\n";
  SimpleParser parser;
  ASSERT_TRUE(parser.StartParsing(text.data(), int(text.size()), true));
  const std::string report = transitiontest::Reported([&] { light.LoadFromParser(&parser); });
  EXPECT_EQ(light.m_nDirLights, 3u);
  EXPECT_EQ(light.m_nPointLights, 3u);
  // Index 2 is the last light that was kept. The outer radius is the seventh number of a point
  // line, after the three of the position and the three of the colour.
  EXPECT_FLOAT_EQ(light.m_PointLights[2].outerRadius, 50.0f);
  EXPECT_NE(report.find("directional lights: refused"), std::string::npos) << report;
  EXPECT_NE(report.find("point lights: refused"), std::string::npos) << report;
}

TEST_F(ModeledTest, TheOutlineRunsRoundEveryModelAndClosesInItsColour) {
  WriteSet("pair", {"left", "right"}, Rig(30));
  Load("model m\n  name pair\n  outline\nend\nmodel c\n  name pair\n  outline\n  outline_colour 1 2 259 4\nend\n");
  EXPECT_TRUE(gldrawntest::SameColour(Modelled("m")->m_OutlineColour, gldrawntest::Rgba(255, 255, 255, 255)));
  // Colour values keep their low 8 bits, so 259 is read as 3. Without a colour line the outline is
  // white.
  EXPECT_TRUE(gldrawntest::SameColour(Modelled("c")->m_OutlineColour, gldrawntest::Rgba(1, 2, 3, 4)));
  m_Manager->EnableRandomTransition("m");
  const auto drawn = Frame(0.1f, GLV_Transitions3D);
  ASSERT_EQ(drawn.size(), 4u) << "two models and two outlines";
  int lines = 0;
  for (const glModelPacket* p : drawn) {
    // Models and outlines come back in one list; the primitive type tells them apart.
    if (p->primType != GLP_LineStrip) continue;
    ++lines;
    ASSERT_EQ(p->numVertices, Modelled("m")->m_pModels[0].packets[0].numVertices + 1)
        << "every vertex and the first again";
    // Vertex 4 closes the strip on vertex 0 of the quad. The z of -10 is the root joint's from
    // Rig.
    const tzVector3 a = gldrawntest::Position(p, 0), b = gldrawntest::Position(p, 4);
    EXPECT_FLOAT_EQ(a.x, b.x);
    EXPECT_FLOAT_EQ(a.z, -10.0f) << "the corners are placed by their node";
    EXPECT_EQ(p->state.texture[GLTT_Diffuse], glHash("global/white"));
  }
  EXPECT_EQ(lines, 2);
}

TEST_F(ModeledTest, ShufflingPutsThePointsOfAShapeInOrderRoundIt) {
  struct Case {
    const char* what;
    std::vector<tzVector3> in;
    std::vector<tzVector3> out;
  };
  const Case cases[] = {
      {"a square's corners listed crosswise", {{{{0, 0, 0}}}, {{{1, 1, 0}}}, {{{1, 0, 0}}}, {{{0, 1, 0}}}},
       {{{{0, 0, 0}}}, {{{1, 0, 0}}}, {{{1, 1, 0}}}, {{{0, 1, 0}}}}},
      {"the earlier of two nearest points, then the straightest way on",
       {{{{0, 0, 0}}}, {{{0, 2, 0}}}, {{{2, 0, 0}}}, {{{3, 0, 0}}}, {{{0, 3, 0}}}},
       {{{{0, 0, 0}}}, {{{0, 2, 0}}}, {{{0, 3, 0}}}, {{{3, 0, 0}}}, {{{2, 0, 0}}}}},
      {"points along a line (of two equally straight ways the later is taken)", {{{{0, 0, 0}}}, {{{3, 0, 0}}}, {{{1, 0, 0}}}, {{{2, 0, 0}}}},
       {{{{0, 0, 0}}}, {{{1, 0, 0}}}, {{{2, 0, 0}}}, {{{3, 0, 0}}}}},
      {"a far point stays second when nothing is within reach", {{{{0, 0, 0}}}, {{{200, 0, 0}}}, {{{300, 0, 0}}}},
       {{{{0, 0, 0}}}, {{{200, 0, 0}}}, {{{300, 0, 0}}}}},
      {"one point", {{{{5, 5, 5}}}}, {{{{5, 5, 5}}}}},
  };
  // In the second case (0,2) and (2,0) are both 2 away from the start, and the earlier listed one
  // wins. Going up, (0,3) lies straight on. From there (3,0) has a cosine of -0.71 to the heading
  // and (2,0) one of -0.83, so (3,0) comes next although it is farther off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<tzVector3> points = c.in;
    // The points are reordered in place and the first one stays first. Only the choice of the
    // second point goes by distance; later ones go by the direction of the last step.
    ShuffleIntoOutline(points.data(), int(points.size()));
    ASSERT_EQ(points.size(), c.out.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_FLOAT_EQ(points[i].x, c.out[i].x) << i;
      EXPECT_FLOAT_EQ(points[i].y, c.out[i].y) << i;
    }
  }
  // An empty list has to return without reading the pointer.
  ShuffleIntoOutline(nullptr, 0);
}

TEST_F(ModeledTest, WithoutItsSetOrWithMissingFilesATransitionFinishesAtOnceAndSaysSo) {
  // The rig has joints for "left" and "right" only, so "stray" finds no node. The set still loads
  // and plays with its other two models.
  WriteSet("pair", {"left", "right", "stray"}, Rig(30));
  m_Disc.Write("art/transitions/broken.glg", "not a model file");
  const std::string report = Load(
      "model noname\n  outline\nend\n"
      "model missing\n  name nothing_here\nend\n"
      "model broken\n  name broken\nend\n"
      "model stray\n  name pair\nend\n");
  EXPECT_NE(report.find("without \"name\""), std::string::npos) << report;
  EXPECT_NE(report.find("nothing_here"), std::string::npos) << report;
  EXPECT_NE(report.find("names no node"), std::string::npos) << report;
  for (const char* name : {"noname", "missing", "broken"}) {
    SCOPED_TRACE(name);
    // The callback counter adds up over the loop, so it is cleared to see one finish for each
    // name.
    m_Callback.finished = 0;
    m_Manager->EnableRandomTransition(name);
    EXPECT_TRUE(Frame(0.02f, GLV_Transitions3D).empty());
    EXPECT_EQ(m_Callback.finished, 1);
  }
  m_Manager->EnableRandomTransition("stray");
  EXPECT_EQ(Frame(0.02f, GLV_Transitions3D).size(), 2u) << "the model that names no node is not drawn";
}

}  // namespace
