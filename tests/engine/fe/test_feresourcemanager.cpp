// The front-end resource manager: scenes loading their textures from the
// permanent and on-demand bundles and their fonts from the font manager,
// shared textures, graphics memory marks, the pools' limits, destruction
// with resources still loaded; and text instances drawn with their fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "engine/global/src/core/file.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/font/fontmanager.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glmemory.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/fe_test_support.h"
#include "tests/support/gl_test_drawn.h"
#include "tools/bundle/bundlewriter.h"
#include "tools/fetex/fetexwriter.h"
#include "tools/loc/locwriter.h"

using namespace fetest;
using namespace tools::bundle;

namespace {

// Runs the resource manager against a disc made in a temporary directory, with real bundles,
// packages and a font written by the tools. Loading a package queues its resource handles and then
// the scene's own. Update works through that queue, stops at a texture that must be read from
// disc, and goes on in the first Update after the read completes; the scene becomes valid when its
// own handle is reached. The managers, the file system and the graphics memory are shared by the
// whole process, so the fixture builds them up in order and takes them down in reverse.
constexpr eGLView kRenderView = GLV_Anark;

// A bundle of small textures named as given.
std::vector<std::uint8_t> TextureBundle(const std::vector<std::string>& names) {
  // The list is the text form the texture tool reads: one line that names the bundle, then one
  // line per texture, each a plain white 8 by 8 image.
  std::string list = "bundle B art/fe/b.res frontend\n";
  for (const std::string& name : names) list += "B " + name + " IA8 8x8 solid 255,255,255,255\n";
  std::vector<std::string> errors;
  const auto bundles = tools::fetex::ParseTextureList(list, "textures.txt", &errors);
  std::vector<std::uint8_t> bytes;
  // The bundle is built only if the list parsed without errors; otherwise the expectation fails
  // and the bytes come back empty.
  EXPECT_TRUE(errors.empty() && tools::fetex::BuildTextureBundle(bundles.front(), &bytes, &errors));
  return bytes;
}

// The glyph lines cover the character codes 32, 72 and 105, that is space, 'H' and 'i', which is
// enough to spell the table's "Hi".
const char* kFont = "P 64 00 01 00 greyscale 00 english\r\nH 16 00 16 00 12 00 13 00 02\r\nC 100 00 1600\r\n"
                    "G 32 00 06 00 00\r\nG 72 00 10 08 01\r\nG 105 00 04 02 01\r\nE\r\n";

class FEResources : public gldrawntest::DrawnTest {
protected:
  // This hides the base class's function of the same name, so that one has to be called by hand.
  // Texture and constant start-up then run once for the suite, on top of it.
  static void SetUpTestSuite() {
    DrawnTest::SetUpTestSuite();
    glxInitTex();
    gl_ConstantStartup();
  }
  void SetUp() override {
    DrawnTest::SetUp();
    tzInitFileSystem();
    // The process id keeps test processes that run at the same time out of each other's
    // directories. What an earlier process with the same id left behind is removed first.
    m_Root = std::filesystem::temp_directory_path() / ("md_feres_disc_" + std::to_string(getpid()));
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "art" / "fe" / "fonts");
    ASSERT_TRUE(DVDSetRoot(m_Root.c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    // Taken before any texture or font is loaded, so that releasing to this mark in TearDown gives
    // back the graphics memory of the whole test.
    m_Mark = glResourceMark();
    Write("art/fe/perm.res", TextureBundle({"fe/t/perm", "fe/t/shared"}));
    // "fe/t/shared" is in both bundles, "fe/t/perm" only in the permanent one, and "fe/t/demand"
    // and "fe/t/other" only in the on-demand one. The tests choose names by this split.
    Write("art/fe/dmn.res", TextureBundle({"fe/t/demand", "fe/t/shared", "fe/t/other"}));
    std::vector<std::uint8_t> fontBundle;
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildBundle({{"fe/fonts/small", kFont}}, BUNDLEWRITER_DEFAULT_SECTOR_SIZE, &fontBundle, nullptr, &errors));
    Write("art/fe/fonts/small.res", fontBundle);
    FontManager::CreateInstance();
    // The last argument is the name the font is later found by, through its lower-case hash.
    Quiet([] { FontManager::s_pInstance->LoadFont("art/fe/fonts/small.res", "fe/fonts/small", "small"); });
    FEResourceManager::CreateInstance();
  }
  // The resource manager goes first, because font handles refer to fonts the font manager owns.
  // Graphics memory is released after both, and the directory is removed last of the fixture's own
  // things.
  void TearDown() override {
    FEResourceManager::DestroyInstance();
    FontManager::DestroyInstance();
    glResourceRelease(m_Mark);
    std::filesystem::remove_all(m_Root);
    DrawnTest::TearDown();
  }
  void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read at once.
    std::ofstream(m_Root / path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Returns what f printed, standard output first and then standard error, whatever order it was
  // written in. Calls must not be nested, since googletest allows one capture of each stream at a
  // time.
  static std::string Quiet(const std::function<void()>& f) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
  }
  // A package of one image per texture name (and a text when a font is named).
  void Package(const std::string& path, const std::vector<std::string>& textures, const std::string& font = "") {
    std::string text = "library\n";
    // The entries are named i0, i1 and so on in the order given, so index n of Texture is the n-th
    // name passed here.
    for (std::size_t i = 0; i < textures.size(); ++i) text += "  image i" + std::to_string(i) + " texture=" + textures[i] + "\n";
    if (!font.empty()) text += "  text words font=" + font + " box=200,40\n";
    text += "slide main duration=1\n";
    for (std::size_t i = 0; i < textures.size(); ++i) text += "  image i" + std::to_string(i) + " lib=i" + std::to_string(i) + "\n";
    if (!font.empty()) text += "  text words lib=words loc=LOC_HI\n";
    // With neither textures nor a font, a bare layer gives the slide something to hold while the
    // package still has no resources.
    if (textures.empty() && font.empty()) text += "  layer nothing\n";
    Write(path, Fen(text));
  }
  // Reads the instance pointer anew on each call, so it stays right after a test has destroyed the
  // manager and made another.
  static FEResourceManager* Manager() { return FEResourceManager::s_pInstance; }
  // Services the disc until the read in flight has completed.
  static void CompleteReads() {
    // A read makes progress only as the file system is serviced. The fixed number of rounds ends
    // the loop even if no read is under way.
    for (int i = 0; i < 16; ++i) tzServiceFileSystem();
  }
  // The list pointer names the last handle of a ring, so counting starts at its next. The index is
  // not checked and would wrap round; the cast holds only for packages whose handle at that place
  // is a texture.
  static FETextureResource* Texture(FEScene& scene, int index) {
    FEResourceHandle* h = scene.m_pFEPackage->m_pResourceList->next;
    for (int i = 0; i < index; ++i) h = h->next;
    return static_cast<FETextureResource*>(h);
  }

  std::filesystem::path m_Root;
  u64 m_Mark = 0;
};

// ---- scenes and their textures -------------------------------------------------------------------

TEST_F(FEResources, ASceneIsValidOnceItsOnDemandTextureIsRead) {
  Quiet([] { Manager()->LoadPermanentResourceBundle("art/fe/perm.res"); });
  ASSERT_TRUE(Manager()->OpenOnDemandResourceBundle("art/fe/dmn.res"));
  // The two are the permanent textures. Opening the on-demand bundle loads none of its three.
  EXPECT_EQ(Manager()->GetLoadedCount(), 2u);
  Package("art/fe/one.fen", {"fe/t/demand"});
  FEScene scene;
  ASSERT_TRUE(scene.LoadPackage("art/fe/one.fen"));
  // The first Update takes the texture from the queue and starts its read. The second, below,
  // finds the read still in flight and leaves the queue alone.
  Manager()->Update(0.0f);
  FETextureResource* texture = Texture(scene, 0);
  EXPECT_FALSE(texture->m_bValid) << "its read is in flight";
  EXPECT_FALSE(scene.m_bValid);
  Manager()->Update(0.0f);
  EXPECT_FALSE(scene.m_bValid) << "nothing moves before the read completes";
  // The texture becomes valid while the disc is serviced, but the scene's own handle still waits
  // for an Update.
  CompleteReads();
  EXPECT_TRUE(texture->m_bValid);
  EXPECT_EQ(texture->m_glTextureHandle, tzStringHash("fe/t/demand"));
  EXPECT_FALSE(scene.m_bValid) << "the queue moves on in the next Update";
  Manager()->Update(0.0f);
  EXPECT_TRUE(scene.m_bValid);
  EXPECT_NE(glx_GetTex(tzStringHash("fe/t/demand"), false, false), nullptr);
  EXPECT_EQ(Manager()->FindLoaded(tzStringHash("fe/t/demand")), texture);
  EXPECT_EQ(Manager()->GetPendingCount(), 0u);

  // Unloading gives the scene's graphics memory back, its texture with it.
  scene.UnloadPackage();
  EXPECT_EQ(glx_GetTex(tzStringHash("fe/t/demand"), false, false), nullptr);
  EXPECT_EQ(Manager()->FindLoaded(tzStringHash("fe/t/demand")), nullptr);
  // The permanent texture was loaded before the scene, so giving back the scene's memory does not
  // reach it.
  EXPECT_NE(glx_GetTex(tzStringHash("fe/t/perm"), false, false), nullptr);
  Manager()->UnloadPermanentResourceBundle();
  EXPECT_EQ(glx_GetTex(tzStringHash("fe/t/perm"), false, false), nullptr);
  EXPECT_EQ(Manager()->GetLoadedCount(), 0u);
}

TEST_F(FEResources, ATextureOfTwoPackagesIsReadOnce) {
  ASSERT_TRUE(Manager()->OpenOnDemandResourceBundle("art/fe/dmn.res"));
  Package("art/fe/one.fen", {"fe/t/demand"});
  Package("art/fe/two.fen", {"fe/t/demand", "fe/t/other"});
  FEScene one, two;
  // The first scene is brought all the way to valid before the second is loaded, so that its
  // texture is already listed when the second asks for it.
  ASSERT_TRUE(one.LoadPackage("art/fe/one.fen"));
  Manager()->Update(0.0f);
  CompleteReads();
  Manager()->Update(0.0f);
  ASSERT_TRUE(one.m_bValid);
  ASSERT_TRUE(two.LoadPackage("art/fe/two.fen"));
  Manager()->Update(0.0f);
  FETextureResource* borrowed = Texture(two, 0);
  EXPECT_TRUE(borrowed->m_bValid) << "copied from the first scene's handle, no read";
  EXPECT_EQ(borrowed->m_glTextureHandle, tzStringHash("fe/t/demand"));
  // The list keeps the handle that did the loading. The second scene's handle is a copy of its
  // result and is not entered, so the count stays one per texture.
  EXPECT_EQ(Manager()->FindLoaded(tzStringHash("fe/t/demand")), Texture(one, 0));
  // The same Update that copied the shared texture went on to the next handle and started its
  // read.
  EXPECT_FALSE(Texture(two, 1)->m_bValid) << "the texture only the second names is read";
  CompleteReads();
  Manager()->Update(0.0f);
  EXPECT_TRUE(two.m_bValid);
  // Unloading the borrower leaves the lender's texture listed.
  two.UnloadPackage();
  EXPECT_EQ(Manager()->FindLoaded(tzStringHash("fe/t/demand")), Texture(one, 0));
  one.UnloadPackage();
  EXPECT_EQ(Manager()->GetLoadedCount(), 0u);
}

// The package asks for "Small" and the font was loaded as "small"; they match because the lookup
// goes by the lower-case hash.
TEST_F(FEResources, AFontsOnlyPackageIsValidInTheUpdateAfterItIsQueued) {
  Package("art/fe/words.fen", {}, "Small");
  FEScene scene;
  ASSERT_TRUE(scene.LoadPackage("art/fe/words.fen"));
  // One for the font and one for the scene itself, which comes last. A font needs no disc read, so
  // a single Update gets through both.
  EXPECT_EQ(Manager()->GetPendingCount(), 2u);
  Manager()->Update(0.0f);
  EXPECT_TRUE(scene.m_bValid);
  auto* font = static_cast<FEFontResource*>(scene.m_pFEPackage->m_pResourceList->next);
  EXPECT_TRUE(font->m_bValid);
  EXPECT_EQ(font->m_pFontReference, FontManager::s_pInstance->GetFontByHashID(tzStringLowerHash("small")));
  scene.UnloadPackage();
}

TEST_F(FEResources, ABorrowedPermanentTextureSurvivesTheUnload) {
  Quiet([] { Manager()->LoadPermanentResourceBundle("art/fe/perm.res"); });
  Package("art/fe/one.fen", {"fe/t/shared"});
  FEScene scene;
  ASSERT_TRUE(scene.LoadPackage("art/fe/one.fen"));
  Manager()->Update(0.0f);
  ASSERT_TRUE(scene.m_bValid) << "no on-demand bundle is needed for a permanent texture";
  FEResourceHandle* permanent = Manager()->FindLoaded(tzStringHash("fe/t/shared"));
  ASSERT_NE(permanent, nullptr);
  // The scene has a handle of its own with the texture's data copied in; the manager goes on
  // listing the permanent one. That is why the unload below leaves both the entry and the texture
  // in place.
  EXPECT_NE(permanent, Texture(scene, 0));
  scene.UnloadPackage();
  EXPECT_EQ(Manager()->FindLoaded(tzStringHash("fe/t/shared")), permanent);
  EXPECT_NE(glx_GetTex(tzStringHash("fe/t/shared"), false, false), nullptr);
  Manager()->UnloadPermanentResourceBundle();
}

TEST_F(FEResources, ATextureInNoBundleIsReportedAndTheQueueMovesOn) {
  Package("art/fe/one.fen", {"fe/t/nowhere", "fe/t/perm"});
  Quiet([] { Manager()->LoadPermanentResourceBundle("art/fe/perm.res"); });
  FEScene scene;
  ASSERT_TRUE(scene.LoadPackage("art/fe/one.fen"));
  const std::string report = Quiet([] { Manager()->Update(0.0f); });
  EXPECT_NE(report.find("texture 0x" ), std::string::npos) << report;
  EXPECT_NE(report.find("is in no bundle"), std::string::npos) << report;
  // The missing texture is marked valid with handle 0 instead of being waited for. Otherwise one
  // bad name would keep this scene, and those queued behind it, from ever completing.
  EXPECT_TRUE(scene.m_bValid);
  EXPECT_TRUE(Texture(scene, 0)->m_bValid);
  EXPECT_EQ(Texture(scene, 0)->m_glTextureHandle, 0u) << "drawn as nothing";
  // The permanent texture queued after the missing one is still resolved, in the same Update.
  EXPECT_EQ(Texture(scene, 1)->m_glTextureHandle, tzStringHash("fe/t/perm"));
  scene.UnloadPackage();
  Manager()->UnloadPermanentResourceBundle();
}

TEST_F(FEResources, AReadInFlightForAnUnloadedSceneIsDropped) {
  ASSERT_TRUE(Manager()->OpenOnDemandResourceBundle("art/fe/dmn.res"));
  Package("art/fe/one.fen", {"fe/t/demand"});
  Package("art/fe/two.fen", {"fe/t/other"});
  {
    // The inner block ends the scene's life before the read completes, so the completion has no
    // handle left to write to.
    FEScene scene;
    ASSERT_TRUE(scene.LoadPackage("art/fe/one.fen"));
    Manager()->Update(0.0f);
    scene.UnloadPackage();
    // Both the texture's handle and the scene's own have left the queue, although the disc is
    // still busy with the read.
    EXPECT_EQ(Manager()->GetPendingCount(), 0u);
  }
  CompleteReads();
  EXPECT_EQ(glx_GetTex(tzStringHash("fe/t/demand"), false, false), nullptr);
  EXPECT_EQ(Manager()->GetLoadedCount(), 0u);
  FEScene next;
  ASSERT_TRUE(next.LoadPackage("art/fe/two.fen"));
  Manager()->Update(0.0f);
  CompleteReads();
  Manager()->Update(0.0f);
  // A dropped read must also free the manager to start another, or this scene would wait forever.
  EXPECT_TRUE(next.m_bValid) << "the queue goes on with the next scene";
  next.UnloadPackage();
}

// A bare package queues nothing but its scene handle, so one Update completes both scenes.
TEST_F(FEResources, TheNextScenesHandleCompletesTheSceneBefore) {
  Package("art/fe/bare.fen", {});
  FEScene first, second;
  ASSERT_TRUE(first.LoadPackage("art/fe/bare.fen"));
  ASSERT_TRUE(second.LoadPackage("art/fe/bare.fen"));
  Manager()->Update(0.0f);
  EXPECT_TRUE(first.m_bValid);
  EXPECT_TRUE(second.m_bValid);
  EXPECT_TRUE(first.m_feSceneResourceHandle.m_bValid);
  // Only the low 32 bits of the markers are compared. The first scene's marker is lower, so its
  // memory lies beneath the second's, and the scenes are unloaded in the opposite order.
  EXPECT_LT(first.m_feSceneResourceHandle.m_glResourceMarker & 0xFFFFFFFFu,
            second.m_feSceneResourceHandle.m_glResourceMarker & 0xFFFFFFFFu)
      << "the second scene's memory is marked above the first's";
  second.UnloadPackage();
  first.UnloadPackage();
}

// ---- limits ----------------------------------------------------------------------------------------

TEST_F(FEResources, TheQueueHoldsAtMost128Handles) {
  // The vector gets its full size up front, because the queue keeps pointers to the handles and
  // growth would move them.
  std::vector<FETextureResource> handles(FE_MAX_PENDING_RESOURCES + 1);
  // Hashes run from 1 to 129, so the one handle too many is 129, which is the 0x81 named in the
  // report.
  for (std::size_t i = 0; i < handles.size(); ++i) handles[i].m_hashID = u32(i + 1);
  std::string report = Quiet([&] {
    for (FETextureResource& h : handles) Manager()->QueueResourceLoad(&h);
  });
  EXPECT_EQ(Manager()->GetPendingCount(), FE_MAX_PENDING_RESOURCES);
  EXPECT_NE(report.find("resource 0x00000081 refused: 128 handles are already waiting"), std::string::npos) << report;
  // No bundle is open, so none of the 128 needs a read and one Update empties the queue. This must
  // happen while the vector is still alive.
  Quiet([] { Manager()->Update(0.0f); });
  EXPECT_EQ(Manager()->GetPendingCount(), 0u);
  // The refused handle was never queued, so Update does not mark it valid.
  EXPECT_FALSE(handles.back().m_bValid);
}

TEST_F(FEResources, AtMost256TexturesAreLoaded) {
  std::vector<std::string> names;
  // The loop includes the limit itself, giving t0 to t256, which is 257 names for 256 places.
  for (u32 i = 0; i <= FE_MAX_LOADED_RESOURCES; ++i) names.push_back("fe/many/t" + std::to_string(i));
  Write("art/fe/many.res", TextureBundle(names));
  const std::string report = Quiet([] { Manager()->LoadPermanentResourceBundle("art/fe/many.res"); });
  EXPECT_EQ(Manager()->GetLoadedCount(), FE_MAX_LOADED_RESOURCES);
  EXPECT_NE(report.find("256 textures are loaded already"), std::string::npos) << report;

  ASSERT_TRUE(Manager()->OpenOnDemandResourceBundle("art/fe/dmn.res"));
  Package("art/fe/one.fen", {"fe/t/demand"});
  FEScene scene;
  ASSERT_TRUE(scene.LoadPackage("art/fe/one.fen"));
  // With the list full, the scene's texture is refused before a read is started. It is treated
  // like one in no bundle, valid with handle 0, so the scene completes in this one Update.
  const std::string refused = Quiet([] { Manager()->Update(0.0f); });
  EXPECT_NE(refused.find("refused: 256 textures are loaded already"), std::string::npos) << refused;
  EXPECT_TRUE(scene.m_bValid);
  EXPECT_EQ(Texture(scene, 0)->m_glTextureHandle, 0u);
  scene.UnloadPackage();
  Manager()->UnloadPermanentResourceBundle();
  EXPECT_EQ(Manager()->GetLoadedCount(), 0u);
}

// ---- destruction -------------------------------------------------------------------------------------

TEST_F(FEResources, DestroyingTheManagerWithTexturesLoadedWarnsOnceForEach) {
  // Two permanent textures and one on demand are left loaded, so three outstanding lines are
  // expected, one for each hash.
  Quiet([] { Manager()->LoadPermanentResourceBundle("art/fe/perm.res"); });
  ASSERT_TRUE(Manager()->OpenOnDemandResourceBundle("art/fe/dmn.res"));
  Package("art/fe/one.fen", {"fe/t/demand"});
  FEScene scene;
  ASSERT_TRUE(scene.LoadPackage("art/fe/one.fen"));
  Manager()->Update(0.0f);
  CompleteReads();
  Manager()->Update(0.0f);
  ASSERT_TRUE(scene.m_bValid);
  const std::string report = Quiet([] { FEResourceManager::DestroyInstance(); });
  const std::string lines[] = {
      "FEResourceManager: Warning! Manager being destroyed while resources are still loaded!\n",
      "                   Did all the scenes get popped before destroying the FEResourceManager?\n",
  };
  for (const std::string& line : lines) EXPECT_NE(report.find(line), std::string::npos) << report;
  for (const char* name : {"fe/t/perm", "fe/t/shared", "fe/t/demand"}) {
    char line[128];
    std::snprintf(line, sizeof(line), "                   Outstanding resource 0x%08x ( type = 0x00000000 ) for load\n",
                  tzStringHash(name));
    EXPECT_NE(report.find(line), std::string::npos) << name << "\n" << report;
  }
  std::size_t outstanding = 0;
  // Finding each line once would not notice a texture reported twice, so the word is counted over
  // the whole report.
  for (std::size_t at = report.find("Outstanding"); at != std::string::npos; at = report.find("Outstanding", at + 1)) {
    ++outstanding;
  }
  EXPECT_EQ(outstanding, 3u);
  // The handles in the scene stay the scene's; a new manager starts empty.
  FEResourceManager::CreateInstance();
  EXPECT_EQ(Manager()->GetLoadedCount(), 0u);
}

// ---- text instances ---------------------------------------------------------------------------------

TEST_F(FEResources, TextInstancesTakeTheirStringsFromTheTableOrTheScene) {
  std::vector<tools::loc::LocString> strings(1);
  strings[0].id = "LOC_HI";
  // The table is searched by hash, so the tool's own function makes it from the id; the test does
  // not have to know how the prefix is treated.
  tools::loc::StringIdHash("LOC_HI", &strings[0].hash);
  strings[0].text = u"Hi";
  const auto table = tools::loc::BuildTable("English", strings);
  tzLocalization::Initialize();
  void* block = TZ_MALLOC(u32(table.size()), LOC_FILE_ALIGNMENT, false, "test");
  std::memcpy(block, table.data(), table.size());
  // From here the table works out of this block, and the test does not touch it again; Free at the
  // end lets the table go.
  ASSERT_TRUE(g_pLocalization->Adopt(block, u32(table.size()), tzLocalization::LangEnglish, "test.loc"));

  Package("art/fe/words.fen", {}, "small");
  FEScene scene;
  ASSERT_TRUE(scene.LoadPackage("art/fe/words.fen"));
  auto* text = static_cast<TLTextInstance*>(At(scene.m_pFEPackage->GetPresentation()->m_pActiveSlide, {"words"}));
  ASSERT_NE(text, nullptr);
  tzColour white;
  white.Set(255, 255, 255, 255);
  text->Render(kRenderView, white);
  EXPECT_TRUE(gldrawntest::DrawnIn(kRenderView).empty()) << "nothing before the font is loaded";
  Manager()->Update(0.0f);

  struct Case {
    const char* what;
    std::function<void()> set;
    // Glyphs are drawn as quads, so "Hi" gives 2 * 4 = 8 vertices. The fallback text has 18
    // characters with its two spaces, hence 72.
    std::size_t glyphs;
  };
  const std::u16string own = u"HiHi";
  const Case cases[] = {
      {"the table, LOC_ given", [&] { text->SetStringId("LOC_HI"); }, 2},
      {"the table, without LOC_", [&] { text->SetStringId("hi"); }, 2},
      {"an id the table lacks", [&] { text->SetStringId("LOC_NOPE"); }, 18},   // "missing loc string"
      {"the scene's own string", [&] { text->SetString(reinterpret_cast<const unsigned short*>(own.c_str())); }, 4},
      {"no string at all", [&] { text->SetString(nullptr); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gl_ViewReset();
    c.set();
    Quiet([&] { text->Render(kRenderView, white); });
    // Vertices are added up over the packets, so the check does not depend on how the text is
    // split into them.
    std::size_t vertices = 0;
    for (const glModelPacket* packet : gldrawntest::DrawnIn(kRenderView)) vertices += packet->numVertices;
    EXPECT_EQ(vertices, c.glyphs * 4);
  }
  text->SetStringId("LOC_HI");
  // The prefix is dropped and the rest hashed in lower case, which is why "LOC_HI" and "hi" reach
  // the same string above.
  EXPECT_EQ(text->m_LocStrId, tzStringLowerHash("HI"));
  EXPECT_NE(text->m_OverloadFlags & TL_TEXT_OVERLOAD_LOC_STRING, 0u);
  // A string from the scene, even a null one, switches the table lookup off; giving an id switches
  // it on again.
  text->SetString(nullptr);
  EXPECT_EQ(text->m_OverloadFlags & TL_TEXT_OVERLOAD_LOC_STRING, 0u);

  // Scissoring stays the text's; the font's box is off again after the draw.
  gl_ViewReset();
  text->SetStringId("LOC_HI");
  text->SetScissorBox(1, 2, 3, 4);
  text->Render(kRenderView, white);
  EXPECT_TRUE(glUserHasType(GLUD_Scissor, gldrawntest::DrawnIn(kRenderView)[0]));
  // The font object is shared by name, so a box left switched on would also clip the next text
  // drawn with it.
  EXPECT_FALSE(FontManager::s_pInstance->GetFontByHashID(tzStringLowerHash("small"))->m_bScissorBox);
  scene.UnloadPackage();
  g_pLocalization->Free();
}

TEST_F(FEResources, TextIsAnchoredInItsBoxByItsAlignment) {
  Package("art/fe/words.fen", {}, "small");
  FEScene scene;
  ASSERT_TRUE(scene.LoadPackage("art/fe/words.fen"));
  // The font must be resolved first, as a text without it draws nothing. One Update is enough for
  // a package with only a font.
  Manager()->Update(0.0f);
  auto* text = static_cast<TLTextInstance*>(At(scene.m_pFEPackage->GetPresentation()->m_pActiveSlide, {"words"}));
  const std::u16string hi = u"H";
  text->SetString(reinterpret_cast<const unsigned short*>(hi.c_str()));
  tzColour white;
  white.Set(255, 255, 255, 255);
  // Positions are relative to the anchor the alignment picks, so a right-aligned text starts from
  // -200. Its x is -200 + (200 - 11) + 1 = -10. Centred, half of 200 - 11 is 94.5, cut to 94, so x
  // is -100 + 94 + 1 = -5 and y is 20 - 12 - 12 + 13 = 9. At the bottom, y is 40 - 24 - 12 + 13 =
  // 17.
  struct Case {
    u32 options;
    float x, y;   // the glyph's top-left corner, y up (box 200 x 40)
  };
  // 'H' is 11 wide with its offset of 1; the box's top is the ascent (12) above the first
  // baseline, the cell's top the render ascent (13) above it.
  const Case cases[] = {
      {AlignLeft | VAlignTop, 0.0f + 1.0f, 0.0f - 12.0f + 13.0f},
      {AlignRight | VAlignTop, -200.0f + 189.0f + 1.0f, 1.0f},
      {AlignCenter | VAlignCenter, -100.0f + 94.0f + 1.0f, 20.0f - (20 - 8) - 12.0f + 13.0f},
      {AlignLeft | VAlignBottom, 1.0f, 40.0f - (40 - 16) - 12.0f + 13.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    gl_ViewReset();
    // The options are set straight on the instance, so one loaded scene serves the four cases.
    text->m_DrawOptions = c.options;
    text->Render(kRenderView, white);
    const auto packets = gldrawntest::DrawnIn(kRenderView);
    // A single 'H' gives a single packet, whose vertex 0 is the top-left corner compared below.
    ASSERT_EQ(packets.size(), 1u);
    const tzVector3 corner = gldrawntest::Position(packets[0], 0);
    EXPECT_FLOAT_EQ(corner.x, c.x);
    EXPECT_FLOAT_EQ(corner.y, c.y);
  }
  scene.UnloadPackage();
}

}  // namespace
