// The world object file: lights and their bits, helpers and path helpers,
// objects and their kinds, the static physics table, duplicates, and the
// files refused whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "global/src/gamerender/lighteffects.h"
#include "global/src/physics/characterphysicsdata.h"
#include "tests/global/world/world_fixture.h"

namespace {

using namespace worldtest;
using tools::wld::WldFile;
using tools::wld::WldHelper;
using tools::wld::WldLight;
using tools::wld::WldObject;
using tools::wld::WldPathHelper;

// Each test describes a world in memory, writes it as a world file, loads that into a local
// TestWorld and looks at what came out. Apart from the shared effect and flare containers, the
// results are read from that world.
class WorldFileTest : public WorldTest {};

// The hash is given directly instead of being made from the name, so that a test can choose the
// order of its lights. They all share one name and differ in position along x alone.
WldLight Light(u32 hash, float intensity, u32 flags, float x = 0.0f) {
  WldLight light;
  light.name = "light";
  light.hash = hash;
  light.intensity = intensity;
  light.flags = flags;
  light.position[0] = x;
  return light;
}

// The bits follow the hashes and not the places in the file: the file holds 5, 9, 2, and the
// sorted hashes 2, 5, 9 get the bits 1, 2 and 4.
TEST_F(WorldFileTest, LightsGetTheirBitsInHashOrderAndFaintOnesLightNothing) {
  WldFile file;
  file.lights = {Light(5, 1.0f, 0, 10.0f), Light(9, 1.0f, LF_SPECULAR, 20.0f), Light(2, 0.005f, LF_SHADOW, 30.0f)};
  WriteWorldFile("test/lights", file);
  TestWorld world;
  ASSERT_TRUE(world.LoadObjectData("test/lights"));
  ASSERT_NE(world.FindLightObject(5), nullptr);
  EXPECT_EQ(world.FindLightObject(5)->m_uLightBit, 2u);
  EXPECT_EQ(world.FindLightObject(9)->m_uLightBit, 4u);
  const LightObject* faint = world.FindLightObject(2);
  EXPECT_EQ(faint->m_uLightBit, 1u);
  // The faint light keeps the flag it was written with and gains LF_NOLIGHT on loading. It still
  // uses up a light bit, which is why light 5 gets 2 and not 1.
  EXPECT_EQ(faint->m_uEmitFlags, LF_SHADOW | LF_NOLIGHT);
  EXPECT_EQ(world.FindLightObject(5)->m_uEmitFlags & LF_NOLIGHT, 0u);
  // The light is 30 away and the second argument is 0, yet it is returned, so that argument is no
  // limit on the distance.
  EXPECT_EQ(world.GetShadowLight(tzVector3{0, 0, 0}, 0.0f), faint) << "a light that lights nothing still casts";
  EXPECT_FLOAT_EQ(faint->m_v3Position.x, 30.0f);
  EXPECT_FLOAT_EQ(faint->m_Colour.c[3], 0.0f);

  // A frame is begun before the light data is made, because the data is put into the renderer's
  // user memory. The data starts with the number of lights, which is copied out as a u32: three
  // lights less the faint one is 2.
  glBeginFrame();
  world.CreateLightUserData();
  u32 count = 0;
  std::memcpy(&count, glUserGetData(world.m_pLightData), sizeof count);
  EXPECT_EQ(count, 2u) << "the faint light is in no light set";
}

TEST_F(WorldFileTest, ShadowLightIsTheNearestCandidateAndNoneWithoutOne) {
  WldFile file;
  // Light 3 stands right at the origin but lacks LF_SHADOW, so it must be passed over. From there
  // light 2 is 5 away and light 1 is 50; from x = 40 light 1 is 10 away and light 2 is 45, so the
  // answer changes.
  file.lights = {Light(1, 1.0f, LF_SHADOW, 50.0f), Light(2, 1.0f, LF_SHADOW, -5.0f), Light(3, 1.0f, 0, 0.0f)};
  WriteWorldFile("test/shadowlights", file);
  TestWorld world;
  ASSERT_TRUE(world.LoadObjectData("test/shadowlights"));
  EXPECT_EQ(world.GetShadowLight(tzVector3{0, 0, 0}, 1e10f), world.FindLightObject(2));
  EXPECT_EQ(world.GetShadowLight(tzVector3{40, 0, 0}, 0.0f), world.FindLightObject(1));

  // Two candidates as near as each other: the lower hash, met first, stays.
  WldFile tie;
  // All three are 10 from the origin, on either side of it. The winner, 6, is second in the file,
  // which shows that the order of the hashes decides and not the order of writing.
  tie.lights = {Light(8, 1.0f, LF_SHADOW, -10.0f), Light(6, 1.0f, LF_SHADOW, 10.0f), Light(7, 1.0f, LF_SHADOW, 10.0f)};
  WriteWorldFile("test/tiedshadowlights", tie);
  TestWorld tied;
  ASSERT_TRUE(tied.LoadObjectData("test/tiedshadowlights"));
  EXPECT_EQ(tied.GetShadowLight(tzVector3{0, 0, 0}, 1e10f), tied.FindLightObject(6));

  WldFile none;
  // There is a light here but no candidate. Having no shadow light is an ordinary result, so a
  // caller has to be ready for null.
  none.lights = {Light(3, 1.0f, 0)};
  WriteWorldFile("test/noshadowlight", none);
  TestWorld other;
  ASSERT_TRUE(other.LoadObjectData("test/noshadowlight"));
  EXPECT_EQ(other.GetShadowLight(tzVector3{0, 0, 0}, 1e10f), nullptr);
}

TEST_F(WorldFileTest, LightsPastThirtyTwoGetNoBitAndAreReported) {
  WldFile file;
  // The hashes run from 1 to 34 in order, so light n gets bit n - 1: light 32 gets the top bit,
  // 0x80000000, and lights 33 and 34 find none left. They are still loaded and can be found, with
  // a bit of 0.
  for (u32 i = 1; i <= 34; ++i) file.lights.push_back(Light(i, 1.0f, 0));
  WriteWorldFile("test/manylights", file);
  TestWorld world;
  // The ASSERT stands inside the lambda and leaves just the lambda when it fails; the checks after
  // it would still run.
  std::string report = Reported([&] { ASSERT_TRUE(world.LoadObjectData("test/manylights")); });
  EXPECT_NE(report.find("2 lights past the first 32 get no light bit"), std::string::npos) << report;
  EXPECT_EQ(world.FindLightObject(32)->m_uLightBit, 0x80000000u);
  EXPECT_EQ(world.FindLightObject(33)->m_uLightBit, 0u);
  EXPECT_EQ(world.FindLightObject(34)->m_uLightBit, 0u);
}

TEST_F(WorldFileTest, HelpersKeepNamesStartEffectsAndFlaresByTheirNames) {
  // The effect groups must be loaded before the world file, since the helper named after the smoke
  // group starts that effect while the file is being read.
  fxLoadGroupBundle("art/effects/scripts.fx");
  // The effects and flares live in containers shared by the whole program, so the test notes their
  // sizes first and checks by how much they grow.
  const s32 effectsBefore = EmissionManager::GetContainer().Count();
  const s32 halos = FlareHandler::instance.halos.Count(), glows = FlareHandler::instance.glows.Count();

  WldFile file;
  // The names are written with their capitals, so that the test can tell a name that is kept as
  // written from the hash, which is taken from its lower-case form.
  file.keepNameCase = true;
  WldHelper corner;
  corner.name = "test_world/Corner";
  corner.matrix = At(1, 2, 3);
  WldHelper smoke;
  smoke.name = "test_world/fx_persistent_smoke_01";
  smoke.matrix = At(4, 5, 6);
  file.helpers = {corner, smoke};
  // The last part of each path decides what becomes of it. A camera flash stays a helper under its
  // short name, the letter after "flare_" chooses a halo for h or H and a glow otherwise, and the
  // seat stays a helper under its whole path.
  const char* paths[] = {"stands/FX_Camera_Flash02", "lights/flare_halo_3", "lights/flare_big", "lights/flare_Hx_2",
                         "stands/seat_01"};
  for (const char* p : paths) {
    WldPathHelper h;
    h.path = p;
    file.pathHelpers.push_back(h);
  }
  WriteWorldFile("test/helpers", file);
  TestWorld world;
  ASSERT_TRUE(world.LoadObjectData("test/helpers"));

  const HelperObject* kept = world.FindHelperObject(tzStringLowerHash("test_world/Corner"));
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(kept->m_szName, "test_world/Corner");
  EXPECT_FLOAT_EQ(kept->m_Matrix.GetTranslation().z, 3.0f);
  // A helper that starts an effect is used up by doing so: it is not kept as a helper that can be
  // looked up.
  EXPECT_EQ(world.FindHelperObject(tzStringLowerHash("test_world/fx_persistent_smoke_01")), nullptr);
  // These checks depend on the bundle really holding a group called smoke; without one there is no
  // effect to look for.
  if (fxGetGroup("smoke") != nullptr) {
    ASSERT_EQ(EmissionManager::GetContainer().Count(), effectsBefore + 1) << "the smoke group starts";
    // The count has just grown by one, so the last entry is the effect that this file started. Its
    // y of 5 comes from the helper's matrix, At(4, 5, 6).
    const EmissionController* started = EmissionManager::GetContainer().Tail();
    EXPECT_EQ(started->m_uUserData, WORLD_PERSISTENT_FX_USER_DATA);
    EXPECT_FLOAT_EQ(started->GetPosition().y, 5.0f);
  }

  const HelperObject* flash = world.FindHelperObject(tzStringLowerHash("stands/FX_Camera_Flash02"));
  ASSERT_NE(flash, nullptr);
  // The hash is taken from the whole path while the stored name is its last part, so looking it up
  // by the short name would need a different hash.
  EXPECT_STREQ(flash->m_szName, "FX_Camera_Flash02");
  EXPECT_EQ(world.FindHelperObject(tzStringLowerHash("lights/flare_halo_3")), nullptr);
  EXPECT_EQ(world.FindHelperObject(tzStringLowerHash("lights/flare_big")), nullptr);
  // flare_halo_3 and flare_Hx_2 make the two halos and flare_big the one glow. None of the three
  // is left behind as a helper.
  EXPECT_EQ(FlareHandler::instance.halos.Count(), halos + 2) << "'h' and 'H' make halos";
  EXPECT_EQ(FlareHandler::instance.glows.Count(), glows + 1);
  const HelperObject* seat = world.FindHelperObject(tzStringLowerHash("stands/seat_01"));
  ASSERT_NE(seat, nullptr);
  EXPECT_STREQ(seat->m_szName, "stands/seat_01");
}

// An object of the model with the flags, named by the hash.
WldObject Object(u32 hash, const std::string& model, u32 flags) {
  // The layer, the radius and the matrix are fixed values that the tests below look for again on
  // the loaded object, so a change here has to be made there too.
  WldObject o;
  o.name = "object";
  o.hash = hash;
  o.model = model;
  o.flags = flags;
  o.layer = 3;
  o.radius = 2.5f;
  o.matrix = At(7, 8, 9);
  return o;
}

TEST_F(WorldFileTest, ObjectsBecomeTheirKindAndUnknownModelsAreSkipped) {
  // The models have to be loaded before the world file, because each object finds its model by
  // name while the file is read.
  glModel* models = LoadModels("test/objectmodels", {BoxModel("test/objectbox", 1.0f)});
  ASSERT_NE(models, nullptr);
  struct Case {
    u32 hash;
    u32 flags;
    const char* kind;
    bool dynamic;
  };
  // The rows show which flag wins when several are set: skinned comes before both animated and
  // shadow-only. The skinned and the animated kinds are marked dynamic; the shadow and the plain
  // model are not.
  const Case cases[] = {{1, eOC_SKINNED | eOC_TM_ANIMATED, "skin", true},
                        {2, eOC_TM_ANIMATED, "tm", true},
                        {3, eOC_SHADOW_ONLY, "shadow", false},
                        {4, 0, "model", false},
                        {5, eOC_SKINNED | eOC_SHADOW_ONLY, "skin", true}};
  WldFile file;
  for (const Case& c : cases) file.objects.push_back(Object(c.hash, "test/objectbox", c.flags));
  // The missing model costs just this one object. Loading still succeeds and the five others are
  // made.
  file.objects.push_back(Object(6, "test/nosuchmodel", 0));
  WriteWorldFile("test/objects", file);
  TestWorld world;
  ASSERT_TRUE(world.LoadObjectData("test/objects"));
  EXPECT_EQ(world.FindDrawableObject(6), nullptr) << "an unknown model makes nothing";
  for (const Case& c : cases) {
    DrawableObject* d = world.FindDrawableObject(c.hash);
    ASSERT_NE(d, nullptr) << c.hash;
    // The plain model is asked about last, so that a kind derived from it is still named by its
    // own class.
    const std::string kind = dynamic_cast<DrawableSkinModel*>(d) != nullptr  ? "skin"
                             : dynamic_cast<DrawableTmModel*>(d) != nullptr  ? "tm"
                             : dynamic_cast<DrawableShadow*>(d) != nullptr   ? "shadow"
                             : dynamic_cast<DrawableModel*>(d) != nullptr    ? "model"
                                                                             : "?";
    EXPECT_EQ(kind, c.kind) << c.hash;
    EXPECT_EQ((d->m_uObjectFlags & DRAWABLE_FLAG_DYNAMIC) != 0, c.dynamic) << c.hash;
    EXPECT_NE(d->m_uObjectFlags & DRAWABLE_FLAG_VISIBLE, 0u);
    EXPECT_EQ(d->m_uHashID, c.hash);
    EXPECT_EQ(d->m_uObjectCreationFlags, c.flags);
    EXPECT_EQ(d->m_uRenderLayer, 3u);
    EXPECT_FLOAT_EQ(d->m_fBoundingRadius, 2.5f);
    EXPECT_FLOAT_EQ(d->GetWorldMatrix().GetTranslation().y, 8.0f);
    // Each object points back to the world that loaded it, so the world must outlive its objects.
    EXPECT_EQ(d->m_pWorldContext, &world);
  }
}

TEST_F(WorldFileTest, GlossyModelsMakeShinyObjectsUnlessEnvironmentShiny) {
  glModel* models = LoadModels("test/glossmodels", {BoxModel("test/glossbox", 1.0f)});
  ASSERT_NE(models, nullptr);
  // The gloss bit is set in the loaded model before the world file is read, because the object's
  // flags are settled while it is being made.
  models[0].packets[0].state.texconfig |= GLTT_Gloss_bit;
  WldFile file;
  file.objects = {Object(1, "test/glossbox", 0), Object(2, "test/glossbox", eOC_ENV_SHINY)};
  WriteWorldFile("test/gloss", file);
  TestWorld world;
  ASSERT_TRUE(world.LoadObjectData("test/gloss"));
  // The file gave this object no flags at all, so eOC_SHINY comes from the model's gloss bit. The
  // flags are compared whole, which also shows that nothing else was added.
  EXPECT_EQ(world.FindDrawableObject(1)->m_uObjectCreationFlags, eOC_SHINY);
  EXPECT_EQ(world.FindDrawableObject(2)->m_uObjectCreationFlags, eOC_ENV_SHINY);
}

TEST_F(WorldFileTest, TheFirstOfAHashStaysAndTheRefusedAreReported) {
  LoadModels("test/dupmodels", {BoxModel("test/dupbox", 1.0f)});
  WldFile file;
  WldObject first = Object(1, "test/dupbox", 0), second = Object(1, "test/dupbox", 0);
  // The two of each pair differ in a single value that tells which one stayed: layer 3 against 9,
  // intensity 0.5 against 0.9, and the names a and b.
  second.layer = 9;
  file.objects = {first, second};
  file.lights = {Light(4, 0.5f, 0), Light(4, 0.9f, 0)};
  WldHelper a, b;
  a.name = "a";
  a.hash = 77;
  a.matrix = At(1, 0, 0);
  b.name = "b";
  b.hash = 77;
  file.helpers = {a, b};
  WriteWorldFile("test/duplicates", file);
  TestWorld world;
  // A duplicate is reported but does not spoil the file, so loading must still return true.
  const std::string report = Reported([&] { ASSERT_TRUE(world.LoadObjectData("test/duplicates")); });
  EXPECT_EQ(world.FindDrawableObject(1)->m_uRenderLayer, 3u);
  EXPECT_FLOAT_EQ(world.FindLightObject(4)->m_fIntensity, 0.5f);
  EXPECT_STREQ(world.FindHelperObject(77)->m_szName, "a");
  EXPECT_NE(report.find("a second object"), std::string::npos) << report;
  EXPECT_NE(report.find("a second light"), std::string::npos) << report;
  EXPECT_NE(report.find("a second helper"), std::string::npos) << report;
}

// The two elements use different fields, a radius for the sphere and a width and length for the
// plane. Checking both in their places shows that the records are read one after another at the
// right size.
TEST_F(WorldFileTest, StaticPhysicsElementsAreReadInOrder) {
  WldFile file;
  tools::wld::WldElement sphere, plane;
  sphere.name = "ball_stop";
  sphere.type = tools::wld::WLD_ELEMENT_SPHERE;
  sphere.radius = 0.75f;
  sphere.matrix = At(1, 2, 3);
  plane.name = "plane";
  plane.parent = "test_world";
  plane.type = tools::wld::WLD_ELEMENT_FINITE_PLANE;
  plane.width = 41.0f;
  plane.length = 4.0f;
  file.elements = {sphere, plane};
  WriteWorldFile("test/physics", file);
  TestWorld world;
  ASSERT_TRUE(world.LoadObjectData("test/physics"));
  ASSERT_NE(world.m_pPhysicsData, nullptr);
  ASSERT_EQ(world.m_pPhysicsData->physicsElementCount, 2u);
  const CharacterPhysicsElement& e0 = world.m_pPhysicsData->pPhysicsElements[0];
  const CharacterPhysicsElement& e1 = world.m_pPhysicsData->pPhysicsElements[1];
  EXPECT_EQ(e0.uPrimitiveType, PHYSICS_ELEMENT_SPHERE);
  EXPECT_FLOAT_EQ(e0.fRadius, 0.75f);
  // The translation sits in the fourth row of the matrix, so m43 is its z, the 3 of At(1, 2, 3).
  EXPECT_FLOAT_EQ(e0.matLocalToParent.m43, 3.0f);
  EXPECT_STREQ(e0.szName, "ball_stop");
  // The file's element was given no hash here; the loaded one has the hash of its lower-case name.
  EXPECT_EQ(e0.uHashID, tzStringLowerHash("ball_stop"));
  EXPECT_EQ(e1.uPrimitiveType, PHYSICS_ELEMENT_FINITE_PLANE);
  EXPECT_FLOAT_EQ(e1.fWidth, 41.0f);
  EXPECT_FLOAT_EQ(e1.fLength, 4.0f);
  EXPECT_STREQ(e1.szParentName, "test_world");
}

// ---- refused files --------------------------------------------------------------------

using tools::chunk::ChunkWriter;

std::vector<std::uint8_t> Zeros(std::size_t n) { return std::vector<std::uint8_t>(n, 0); }

std::vector<std::uint8_t> U32(std::uint32_t v) {
  std::vector<std::uint8_t> out;
  tools::chunk::PutU32(out, v);
  return out;
}

// One file that must be refused, with a description that is printed when a check on it fails.
struct BadFile {
  const char* what;
  std::vector<std::uint8_t> bytes;
};

// A valid light, then the fault: nothing of the file may be kept.
std::vector<BadFile> BadFiles() {
  std::vector<BadFile> files;
  // The body adds its chunks to an open root container, after the valid light. A loader that keeps
  // things as it reads them would already hold that light when it meets the fault.
  const auto build = [](const char* what, auto&& body) {
    ChunkWriter w;
    w.Open(0x19000);
    std::vector<std::uint8_t> light = Zeros(WLD_LIGHT_BYTES);
    // The hash is stored with its highest byte first, so its last byte, at 0x43, is the one that
    // makes the value 42.
    light[0x43] = 42;   // hash 42
    w.Leaf(WLD_CHUNK_LIGHT, light);
    body(w);
    w.Close();
    return BadFile{what, w.Bytes()};
  };
  files.push_back(build("a short object", [](ChunkWriter& w) { w.Leaf(WLD_CHUNK_OBJECT, Zeros(0xDC)); }));
  files.push_back(build("a short light", [](ChunkWriter& w) { w.Leaf(WLD_CHUNK_LIGHT, Zeros(0x98)); }));
  files.push_back(build("a short helper", [](ChunkWriter& w) { w.Leaf(WLD_CHUNK_HELPER, Zeros(0x9C)); }));
  files.push_back(build("a short path helper", [](ChunkWriter& w) { w.Leaf(WLD_CHUNK_PATH_HELPER, Zeros(0x7C)); }));
  // Either count would be right for the single element that follows, so the repetition is the one
  // fault.
  files.push_back(build("two counts", [](ChunkWriter& w) {
    w.Open(WLD_CHUNK_STATIC_PHYSICS);
    w.Leaf(WLD_CHUNK_ELEMENT_COUNT, U32(1));
    w.Leaf(WLD_CHUNK_ELEMENT_COUNT, U32(1));
    w.Leaf(WLD_CHUNK_ELEMENTS, Zeros(WLD_ELEMENT_BYTES));
    w.Close();
  }));
  // The chunks are the right ones with matching sizes; just their order is wrong, since the count
  // has to be known before the elements are read.
  files.push_back(build("elements before their count", [](ChunkWriter& w) {
    w.Open(WLD_CHUNK_STATIC_PHYSICS);
    w.Leaf(WLD_CHUNK_ELEMENTS, Zeros(WLD_ELEMENT_BYTES));
    w.Leaf(WLD_CHUNK_ELEMENT_COUNT, U32(1));
    w.Close();
  }));
  // The count promises three elements, but there are bytes for two, so trusting the count would
  // read past the chunk.
  files.push_back(build("fewer elements than the count", [](ChunkWriter& w) {
    w.Open(WLD_CHUNK_STATIC_PHYSICS);
    w.Leaf(WLD_CHUNK_ELEMENT_COUNT, U32(3));
    w.Leaf(WLD_CHUNK_ELEMENTS, Zeros(2 * WLD_ELEMENT_BYTES));
    w.Close();
  }));
  // The count has to be held against the size of the elements chunk before it is used: multiplied
  // by the size of an element it no longer fits in 32 bits, and as a request for memory it is far
  // too large.
  files.push_back(build("a count past what memory holds", [](ChunkWriter& w) {
    w.Open(WLD_CHUNK_STATIC_PHYSICS);
    w.Leaf(WLD_CHUNK_ELEMENT_COUNT, U32(0x7FFFFFFF));
    w.Leaf(WLD_CHUNK_ELEMENTS, Zeros(WLD_ELEMENT_BYTES));
    w.Close();
  }));
  // No elements chunk ever arrives to be compared with the count, so this fault shows only when
  // the container ends or if the count is acted upon straight away.
  files.push_back(build("a count without elements", [](ChunkWriter& w) {
    w.Open(WLD_CHUNK_STATIC_PHYSICS);
    w.Leaf(WLD_CHUNK_ELEMENT_COUNT, U32(0x7FFFFFFF));
    w.Close();
  }));
  BadFile cut = build("a file cut short", [](ChunkWriter&) {});
  // Dropping 12 bytes from the end leaves the sizes in the chunk headers as they were, so they now
  // claim more than the file holds.
  cut.bytes.resize(cut.bytes.size() - 12);
  files.push_back(cut);
  BadFile inner = build("a chunk running past its container", [](ChunkWriter& w) { w.Leaf(0x19001, Zeros(8)); });
  // The last chunk holds 8 bytes of data and its 4-byte size stands just before them, 12 from the
  // end. Writing 64 there makes the chunk reach past its container, while the file keeps its
  // length.
  tools::chunk::SetU32(inner.bytes, inner.bytes.size() - 12, 64);
  files.push_back(inner);
  // Three bytes are too few even for one chunk header, so this fails before any chunk is read.
  files.push_back(BadFile{"not a chunk tree", {1, 2, 3}});
  return files;
}

TEST_F(WorldFileTest, MalformedFilesAreRefusedWholeWithTheirOffset) {
  for (const BadFile& bad : BadFiles()) {
    // The bytes are written as they are, since WriteWorldFile would build a well-formed file from
    // its description. Each case replaces the one before at the same path and gets a new world, so
    // nothing can carry over.
    WriteDisc("art/test/bad.wld", bad.bytes);
    TestWorld world;
    // The flag starts as true, so the false expected below has to be the loader's own answer.
    bool loaded = true;
    const std::string report = Reported([&] { loaded = world.LoadObjectData("test/bad"); });
    EXPECT_FALSE(loaded) << bad.what;
    EXPECT_EQ(world.FindLightObject(42), nullptr) << bad.what << ": nothing of a refused file is kept";
    EXPECT_EQ(world.m_pPhysicsData, nullptr) << bad.what;
    EXPECT_NE(report.find("Error: Failed to load world object data 'art/test/bad.wld'"), std::string::npos)
        << bad.what << "\n" << report;
    // The report has to say where in the file the fault was met, whichever kind of fault it is.
    EXPECT_NE(report.find("offset"), std::string::npos) << bad.what << "\n" << report;
  }
}

// The two messages are the line that announces the file and the error that follows it. Both give
// the full path, which the loader makes from the short name by adding "art/" in front and ".wld"
// at the end.
TEST_F(WorldFileTest, AMissingFileSaysSoTwice) {
  TestWorld world;
  bool loaded = true;
  const std::string report = Reported([&] { loaded = world.LoadObjectData("test/nowhere"); });
  EXPECT_FALSE(loaded);
  EXPECT_NE(report.find("Loading world object file: art/test/nowhere.wld"), std::string::npos) << report;
  EXPECT_NE(report.find("Error: Failed to load world object data 'art/test/nowhere.wld'"), std::string::npos)
      << report;
}

}  // namespace
