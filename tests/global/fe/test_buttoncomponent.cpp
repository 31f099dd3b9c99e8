// The button legend over the content's shared legend part: the states'
// slides and bindings, the row laid out once per state from the pictures'
// texture widths and the labels' kerned widths in their font (at most 127
// characters, times the label's scale), centred on the component.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fepackagereader.h"
#include "engine/global/src/font/tzfont.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/loader/bundle.h"
#include "global/src/fe/buttoncomponent.h"
#include "tests/global/fe/test_feservices_fixture.h"
#include "tools/common/toolio.h"
#include "tools/fen/fenwriter.h"

namespace {

// A 64-pixel-wide picture of the disc's test bundle.
constexpr const char* kLegendBundle = "art/fe/test/pictures.res";
constexpr const char* kLegendPicture = "fe/test/pictures/one";
// The handle comes from a name of the test's own and not from the picture's name in the bundle, so
// it stands apart from the disc's pictures.
constexpr u32 kPictureHandle = tzStringHash("test/legend/picture");
constexpr f32 kPictureWidth = 64.0f;

// The position matters to the tests: laying out the row replaces the x of 50, while the y of -200
// and the z of 3 have to stay. The included part is found by the part reader in SetUp.
const char* const kLegendPackage = R"(presentation legend

library
  include buttons.fen

slide main duration=1
  component buttons lib=buttons pos=50,-200,3
)";

// A font of the three characters the labels use, each 10 pixels wide at a
// spacing of 1; "A" before "B" kerns by -4.
const char* const kLegendFont =
    "P 64 00 01 00 greyscale 00 english\r\n"
    "H 16 00 16 00 12 00 13 00 02\r\n"
    "C 100 00 1600\r\n"
    "G 65 00 10 08 00\r\n"
    "G 66 00 10 08 00\r\n"
    "G 97 00 10 08 00\r\n"
    "K 65 66 -4\r\n"
    "E\r\n";

std::u16string Repeat(char c, int n) { return std::u16string(static_cast<size_t>(n), static_cast<char16_t>(c)); }

// Gives each test a real legend component whose measures are known: a font built from text, a
// 64-pixel texture and a package built in memory around the content's shared legend part. A test
// binds a ButtonComponent to it, calls SetState, then Prepare, then CentreButtons.
class ButtonComponentTest : public feservicestest::StartedGraphics {
protected:
  void SetUp() override {
    StartedGraphics::SetUp();
    std::vector<char> font(kLegendFont, kLegendFont + std::strlen(kLegendFont));
    ASSERT_TRUE(m_Font.Load("fe/fonts/legendtest", font.data(), static_cast<u32>(font.size()),
                            tzStringLowerHash("legendtest")));
    // The second argument is the character before, with 0 for none. B after A is 10 - 4 = 6 wide.
    // The expected rows below rest on these widths, so a font that loads differently stops the
    // test here.
    ASSERT_EQ(m_Font.GetCharWidth('a', 0), 10u);
    ASSERT_EQ(m_Font.GetCharWidth('B', 'A'), 6u);
    // The picture is read from the bundle only when no texture is held under this handle yet.
    if (!glTextureLoad(kPictureHandle)) {
      BundleFile bundle;
      ASSERT_TRUE(bundle.Open(kLegendBundle));
      BundleFileDirectoryEntry entry = {};
      ASSERT_TRUE(bundle.GetFileInfo(kLegendPicture, &entry, false));
      // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up
      // to the next 32: 33 bytes become 64.
      void* block = std::aligned_alloc(32, (entry.nSize + 31) / 32 * 32);
      ASSERT_TRUE(bundle.LoadFile(kLegendPicture, block));
      ASSERT_TRUE(glTextureAdd(kPictureHandle, block, entry.nSize));
      std::free(block);
      bundle.Close();
    }
    // Loading the texture also makes it the current one, which is what glTextureGetWidth reports
    // on.
    ASSERT_TRUE(glTextureLoad(kPictureHandle));
    ASSERT_EQ(glTextureGetWidth(), static_cast<u32>(kPictureWidth));
    m_Texture.m_glTextureHandle = kPictureHandle;
    m_Texture.m_bValid = 1;

    std::string source = kLegendPackage;
    const std::string content = MD_CONTENT_DIR;
    // Resolves the package's include by reading the named file from the content's parts folder.
    // The folder is captured by value, so the reader does not depend on the local string.
    const tools::fen::PartReader parts = [content](const std::string& part, std::string* text) {
      return tools::ReadWholeFile(content + "/fe/parts/" + part, text);
    };
    std::vector<std::string> errors;
    ASSERT_TRUE(tools::fen::BuildPackage(source, "legend.txt", "legend", "art/fe/legend.fen", {}, &m_File, &errors,
                                         nullptr, parts))
        << (errors.empty() ? "" : errors.front());
    FE_FILE_HEADER header = {};
    ASSERT_TRUE(FEReadPackageHeader(m_File.data(), m_File.size(), "legend", &header));
    // After the header come DataLength bytes of data and then the pointer table, so the table
    // starts at data + DataLength. Both pointers lead into m_File, a member that is destroyed only
    // after TearDown has freed the package.
    const u8* data = m_File.data() + FE_FILE_HEADER_SIZE;
    m_pPackage = FEBuildPackage(data, header.DataLength, data + header.DataLength, header.PointerTableLength, "legend");
    ASSERT_NE(m_pPackage, nullptr);
    m_pComponent = FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(m_pPackage->GetPresentation(), "main", "buttons");
    ASSERT_NE(m_pComponent, nullptr);
  }
  void TearDown() override {
    // SetUp may stop at a failed assertion before the package is built, and TearDown still runs
    // then.
    if (m_pPackage != nullptr) FEFreePackage(m_pPackage);
  }

  // The state's pictures drawn from the test texture and its labels in the
  // test font showing the texts.
  void Prepare(ButtonComponent& legend, std::initializer_list<std::u16string> texts) {
    // The texts are all stored before a label is given a pointer to one, because growing the
    // vector later could move them. SetState must have run already, since it sets mNumButtons and
    // binds the pictures and labels that the loop fills in.
    m_Texts.assign(texts.begin(), texts.end());
    for (int i = 0; i < legend.mNumButtons; ++i) {
      ASSERT_NE(legend.mButtonImages[i], nullptr) << i;
      ASSERT_NE(legend.mButtonLabels[i], nullptr) << i;
      legend.mButtonImages[i]->m_pTextureResource = &m_Texture;
      TLTextInstance* label = legend.mButtonLabels[i];
      // The font belongs to the library object behind the label and not to the label, so the test
      // font is put in there.
      auto* lib = static_cast<FEText*>(label->GetLibRefObject());
      ASSERT_NE(lib->m_pFeFontResource, nullptr);
      lib->m_pFeFontResource->SetFontReference(&m_Font);
      lib->m_pFeFontResource->m_bValid = 1;
      label->m_OverloadFlags &= ~TL_TEXT_OVERLOAD_LOC_STRING;
      // When there are fewer texts than prompts, the last one is used for the rest: with one text
      // and three prompts, i = 1 and i = 2 both take m_Texts[0]. The list therefore needs at least
      // one text.
      const std::u16string& text = m_Texts[static_cast<size_t>(i) < m_Texts.size() ? i : m_Texts.size() - 1];
      label->SetString(reinterpret_cast<const unsigned short*>(text.c_str()));
    }
  }
  ButtonComponent Bound() {
    ButtonComponent legend;
    legend.mButtonInstance = m_pComponent;
    return legend;
  }

  tzFont m_Font;
  FETextureResource m_Texture;
  std::vector<std::u16string> m_Texts;
  std::vector<u8> m_File;
  FEPackage* m_pPackage = nullptr;
  TLComponentInstance* m_pComponent = nullptr;
};

TEST_F(ButtonComponentTest, EachStateShowsItsSlideAndBindsItsPromptsInOrder) {
  struct Case {
    ButtonComponent::ButtonState state;
    const char* slide;
    std::vector<std::pair<const char*, const char*>> prompts;
  };
  const Case cases[] = {
      {ButtonComponent::BS_A_AND_B, "a and b", {{"A_button", "accept"}, {"B_button", "back"}}},
      {ButtonComponent::BS_A_ONLY, "a", {{"A_button", "accept"}}},
      {ButtonComponent::BS_B_ONLY, "b", {{"B_button", "back"}}},
      {ButtonComponent::BS_A_AND_B_AND_Y,
       "a b y",
       {{"A_button", "accept"}, {"B_button", "back"}, {"y_button", "OPTIONS"}}},
  };
  for (const Case& c : cases) {
    ButtonComponent legend = Bound();
    // Set by hand so that it can be seen to be cleared, since a new legend starts with it false.
    legend.mAlreadyCentred = true;
    legend.SetState(c.state);
    EXPECT_FALSE(legend.mAlreadyCentred) << c.slide;
    ASSERT_NE(m_pComponent->GetActiveSlide(), nullptr);
    // Names are compared by their lower-case hash, so "A_button" and "OPTIONS" match whatever
    // their case in the package.
    EXPECT_EQ(m_pComponent->GetActiveSlide()->m_hashID, tzStringLowerHash(c.slide));
    ASSERT_EQ(legend.mNumButtons, static_cast<s32>(c.prompts.size())) << c.slide;
    for (size_t i = 0; i < c.prompts.size(); ++i) {
      ASSERT_NE(legend.mButtonImages[i], nullptr) << c.slide << " " << i;
      ASSERT_NE(legend.mButtonLabels[i], nullptr) << c.slide << " " << i;
      EXPECT_EQ(legend.mButtonImages[i]->m_hashID, tzStringLowerHash(c.prompts[i].first));
      EXPECT_EQ(legend.mButtonLabels[i]->m_hashID, tzStringLowerHash(c.prompts[i].second));
    }
  }
  // Two names for one value, so the captains' side select is covered by the "a b y" case above.
  EXPECT_EQ(ButtonComponent::BS_SPECIAL_CHOOSE_CAPTAINS_SIDE_SELECT, ButtonComponent::BS_A_AND_B_AND_Y);

  // Any other state only asks for a new layout.
  ButtonComponent legend = Bound();
  legend.SetState(ButtonComponent::BS_B_ONLY);
  legend.mAlreadyCentred = true;
  legend.SetState(ButtonComponent::BS_INVALID);
  EXPECT_FALSE(legend.mAlreadyCentred);
  EXPECT_EQ(legend.mNumButtons, 1);
  EXPECT_EQ(m_pComponent->GetActiveSlide()->m_hashID, tzStringLowerHash("b"));
}

TEST_F(ButtonComponentTest, BeforeItsComponentIsAssignedTheLegendDoesNothing) {
  ButtonComponent legend;
  EXPECT_EQ(legend.mNumButtons, 0);
  EXPECT_FALSE(legend.mAlreadyCentred);
  // Puts the component on a slide other than the one BS_A_AND_B_AND_Y would choose, so that a
  // change made without a binding would show.
  m_pComponent->SetActiveSlide("b");
  legend.mAlreadyCentred = true;
  legend.SetState(ButtonComponent::BS_A_AND_B_AND_Y);
  EXPECT_TRUE(legend.mAlreadyCentred) << "unchanged, the centred flag too";
  EXPECT_EQ(legend.mNumButtons, 0);
  EXPECT_EQ(m_pComponent->GetActiveSlide()->m_hashID, tzStringLowerHash("b"));
  legend.mAlreadyCentred = false;
  // With nothing to lay out, the flag stays false and the layout is still due.
  legend.CentreButtons();
  EXPECT_FALSE(legend.mAlreadyCentred);
}

TEST_F(ButtonComponentTest, TheRowIsCentredOnTheComponentWithGapsBetweenPrompts) {
  // A picture is placed by its centre and a label by its left edge. The first prompt has them at
  // 64 / 2 = 32 and at 64; the second starts at 164 + 32 = 196, giving 228 and 260; the third
  // starts at 392, giving 424 and 456. The component moves left by half the row: 164, 360 and 556
  // give -82, -180 and -278.
  struct Case {
    const char* what;
    ButtonComponent::ButtonState state;
    std::vector<f32> pictures, labels;   // expected x of each
    f32 component;
  };
  // A 64-pixel picture and a 100-pixel label: one prompt is 164 wide, two
  // are 164 + 32 + 164, three add 32 + 164 more.
  const Case cases[] = {
      {"one", ButtonComponent::BS_A_ONLY, {32.0f}, {64.0f}, -82.0f},
      {"one b", ButtonComponent::BS_B_ONLY, {32.0f}, {64.0f}, -82.0f},
      {"two", ButtonComponent::BS_A_AND_B, {32.0f, 228.0f}, {64.0f, 260.0f}, -180.0f},
      {"three", ButtonComponent::BS_A_AND_B_AND_Y, {32.0f, 228.0f, 424.0f}, {64.0f, 260.0f, 456.0f}, -278.0f},
  };
  for (const Case& c : cases) {
    ButtonComponent legend = Bound();
    legend.SetState(c.state);
    Prepare(legend, {Repeat('a', 10)});
    // Hidden first, because CentreButtons is also expected to make the component visible.
    m_pComponent->m_bVisible = 0;
    legend.CentreButtons();
    EXPECT_TRUE(legend.mAlreadyCentred) << c.what;
    for (int i = 0; i < legend.mNumButtons; ++i) {
      EXPECT_EQ(legend.mButtonImages[i]->GetPosition().x, c.pictures[i]) << c.what << " picture " << i;
      EXPECT_EQ(legend.mButtonLabels[i]->GetPosition().x, c.labels[i]) << c.what << " label " << i;
      EXPECT_EQ(legend.mButtonImages[i]->GetPosition().y, 0.0f) << "kept";
    }
    EXPECT_EQ(m_pComponent->GetPosition().x, c.component) << c.what;
    EXPECT_EQ(m_pComponent->GetPosition().y, -200.0f) << "kept";
    EXPECT_EQ(m_pComponent->GetPosition().z, 3.0f) << "kept";
    EXPECT_TRUE(m_pComponent->IsVisible()) << c.what;
  }
}

TEST_F(ButtonComponentTest, LabelsAreMeasuredKernedOnTheirFirst127CharactersTimesTheirScale) {
  // "AB" is 10 + 6 = 16 wide, but "BA" is 20, as the kerning pair holds in one order only. Both
  // 127 and 200 characters measure 1270. For the scaled case 30 * 1.25 = 37.5 is cut to 37, and 64
  // + 37 = 101.
  struct Case {
    const char* what;
    std::u16string text;
    f32 scale;
    int width;   // the label's measured width
    f32 row;     // 64 + the label's width times its scale, truncated
  };
  const Case cases[] = {
      {"kerned", u"AB", 1.0f, 16, 80.0f},
      {"unkerned the other way", u"BA", 1.0f, 20, 84.0f},
      {"127 characters", Repeat('a', 127), 1.0f, 1270, 1334.0f},
      {"200 characters", Repeat('a', 200), 1.0f, 1270, 1334.0f},
      {"scaled and truncated", Repeat('a', 3), 1.25f, 30, 101.0f},
      {"empty", u"", 1.0f, 0, 64.0f},
  };
  for (const Case& c : cases) {
    ButtonComponent legend = Bound();
    legend.SetState(ButtonComponent::BS_A_ONLY);
    Prepare(legend, {c.text});
    TLTextInstance* label = legend.mButtonLabels[0];
    label->SetAssetScale(c.scale, 1.0f, 1.0f);
    // The measured width leaves the scale out, so the scaled label gives 30 here; the scale is
    // applied only when the row is laid out.
    EXPECT_EQ(ButtonComponent::LabelWidth(label), c.width) << c.what;
    legend.CentreButtons();
    // With a single prompt the component's x is minus half the row, which makes the row's width
    // readable from outside. The half itself is not cut: 101 gives -50.5.
    EXPECT_EQ(m_pComponent->GetPosition().x, -c.row * 0.5f) << c.what;
  }

  // Without a font, or without a string, a label measures nothing.
  ButtonComponent legend = Bound();
  legend.SetState(ButtonComponent::BS_A_ONLY);
  Prepare(legend, {u"abc"});
  TLTextInstance* label = legend.mButtonLabels[0];
  // A missing string and a missing label both measure 0 instead of being read through.
  label->SetString(nullptr);
  EXPECT_EQ(ButtonComponent::LabelWidth(label), 0);
  EXPECT_EQ(ButtonComponent::LabelWidth(nullptr), 0);
}

TEST_F(ButtonComponentTest, TheRowIsLaidOutOncePerSetState) {
  ButtonComponent legend = Bound();
  legend.SetState(ButtonComponent::BS_A_AND_B);
  Prepare(legend, {Repeat('a', 10)});
  legend.CentreButtons();
  ASSERT_EQ(m_pComponent->GetPosition().x, -180.0f);

  // A longer label is not measured until the state is set again.
  m_Texts[0] = Repeat('a', 20);
  // Prepare gave both labels the characters of m_Texts[0], so after that text is replaced both
  // must be pointed at the new ones.
  legend.mButtonLabels[0]->SetString(reinterpret_cast<const unsigned short*>(m_Texts[0].c_str()));
  legend.mButtonLabels[1]->SetString(reinterpret_cast<const unsigned short*>(m_Texts[0].c_str()));
  legend.CentreButtons();
  EXPECT_EQ(m_pComponent->GetPosition().x, -180.0f);
  legend.SetState(ButtonComponent::BS_A_AND_B);
  legend.CentreButtons();
  // Twenty characters are 200 wide, so a prompt is 264 and the row 264 + 32 + 264 = 560, half of
  // which is 280.
  EXPECT_EQ(m_pComponent->GetPosition().x, -280.0f) << "the same state, laid out anew";
}

}  // namespace
