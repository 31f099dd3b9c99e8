// The release main menu's button legend as drawn, over the disc's package:
// the row the legend lays out from its pictures' textures and its labels'
// widths is the row the screen shows, centred under the menu.
#include <gtest/gtest.h>

#if TZ_RELEASE

#include <algorithm>
#include <cmath>
#include <string>

#include "global/src/fe/mainmenu.h"
#include "tests/global/fe/friendlyfixture.h"

namespace {

using friendlytest::FriendlyTest;

// The test view: 640 × 480 units over the picture, the origin at its centre,
// y up.
constexpr f32 kViewWidth = 640.0f;
constexpr f32 kViewHeight = 480.0f;
// A drawn pixel differs from the picture without the instance by more than
// this on some channel (the pictures' soft edges fade out below it).
constexpr int kDrawn = 8;

// The columns an instance covers on a band of rows: those where the picture
// with it differs from the picture without it.
struct LegendColumns {
  int left = -1;    // first column, -1 when nothing is drawn
  int right = -1;   // last column
  bool Empty() const { return left < 0; }
  // The span's ends and middle in view units, on a picture so many columns
  // wide: the left edge of its first column, the right edge of its last.
  f32 Left(int width) const { return static_cast<f32>(left) * kViewWidth / width - kViewWidth * 0.5f; }
  f32 Right(int width) const { return static_cast<f32>(right + 1) * kViewWidth / width - kViewWidth * 0.5f; }
  f32 Centre(int width) const { return (Left(width) + Right(width)) * 0.5f; }
};

LegendColumns LegendChanged(const tests::image::Image& with, const tests::image::Image& without, int top, int bottom) {
  LegendColumns out;
  for (int y = std::max(top, 0); y <= std::min(bottom, with.height - 1); ++y) {
    for (int x = 0; x < with.width; ++x) {
      const std::uint8_t* a = with.At(x, y);
      const std::uint8_t* b = without.At(x, y);
      bool drawn = false;
      for (int c = 0; c < 3; ++c) drawn = drawn || std::abs(int(a[c]) - int(b[c])) > kDrawn;
      if (!drawn) continue;
      if (out.left < 0 || x < out.left) out.left = x;
      if (x > out.right) out.right = x;
    }
  }
  return out;
}

class MenuLegendTest : public FriendlyTest {
protected:
  static TLInstance* Layer(BaseSceneHandler* scene) {
    return FEFinder<TLInstance, 0>::Find(scene->m_pFEPresentation->m_pActiveSlide, "Layer");
  }
  // The picture's row of pixels for a height in view units.
  static int Row(const tests::image::Image& shot, f32 y) {
    return static_cast<int>(std::floor((kViewHeight * 0.5f - y) * shot.height / kViewHeight));
  }
};

// The pictures are shown and hidden in turn with the scene held still: the
// frames between the shots advance the scrolling ticker only, which lies
// above the rows looked at.
TEST_F(MenuLegendTest, TheMainMenuLegendIsDrawnWhereItIsLaidOutCentredUnderTheMenu) {
  auto* menu = Push<SHMainMenu>(SCENE_MAIN_MENU);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(Settle(menu)) << "the menu's slide plays out";
  Frames(5);
  ButtonComponent& legend = menu->mButtons;
  ASSERT_TRUE(legend.mAlreadyCentred) << "the update lays the legend out";
  ASSERT_EQ(legend.mNumButtons, 2);
  TLComponentInstance* row = legend.mButtonInstance;
  TLInstance* layer = Layer(menu);
  ASSERT_NE(layer, nullptr);
  ASSERT_FLOAT_EQ(layer->GetPosition().x, 0.0f) << "the list has slid in";
  // The component is centred on its parent's origin: the layer's, the
  // middle of the screen.
  const f32 origin = layer->GetPosition().x;
  const f32 rowX = layer->GetPosition().x + row->GetPosition().x;
  const f32 rowY = layer->GetPosition().y + row->GetPosition().y;

  const tests::image::Image all = Shot();
  ASSERT_GT(all.width, 0);
  std::string error;
  EXPECT_TRUE(tests::image::WritePng(std::string(MD_TEST_BINARY_DIR) + "/menu_legend_release.png", all, &error))
      << error;
  // The legend's band: its line, 6 units up (clear of the ticker's band
  // above it) and 16 down.
  const int top = Row(all, rowY + 6.0f);
  const int bottom = Row(all, rowY - 16.0f);
  // A picture's drawn square is shown whole by drawing the pictures, for a
  // few shots, with the package's plain white texture (the menu's column
  // panel's), through their library object, which the renderer draws.
  auto* panel = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(menu->m_pFEPresentation->m_pActiveSlide, "Layer", "column");
  ASSERT_NE(panel, nullptr);
  const auto* white = static_cast<const FEImage*>(panel->GetLibRefObject());
  ASSERT_NE(white, nullptr);

  // Each instance's drawn columns: the shot with it against the shot without
  // it, the stillness of the band checked by a third shot with it again.
  auto drawn = [&](TLInstance* instance, const tests::image::Image& with) {
    instance->m_bVisible = 0;
    const tests::image::Image without = Shot();
    instance->m_bVisible = 1;
    const tests::image::Image again = Shot();
    EXPECT_TRUE(LegendChanged(again, with, top, bottom).Empty()) << "the legend's band is still between the shots";
    return LegendChanged(with, without, top, bottom);
  };
  LegendColumns pictures[BUTTON_COMPONENT_MAX_BUTTONS];
  LegendColumns squares[BUTTON_COMPONENT_MAX_BUTTONS];
  LegendColumns labels[BUTTON_COMPONENT_MAX_BUTTONS];
  for (int i = 0; i < legend.mNumButtons; ++i) {
    ASSERT_NE(legend.mButtonImages[i], nullptr) << i;
    ASSERT_NE(legend.mButtonLabels[i], nullptr) << i;
    pictures[i] = drawn(legend.mButtonImages[i], all);
    labels[i] = drawn(legend.mButtonLabels[i], all);
  }
  auto* prompt = static_cast<FEImage*>(legend.mButtonImages[0]->GetLibRefObject());
  ASSERT_NE(prompt, nullptr);
  FETextureResource* texture = prompt->m_pFeTextureResource;
  prompt->m_pFeTextureResource = white->m_pFeTextureResource;
  const tests::image::Image solid = Shot();
  const std::string squaresPng = std::string(MD_TEST_BINARY_DIR) + "/menu_legend_squares_release.png";
  EXPECT_TRUE(tests::image::WritePng(squaresPng, solid, &error)) << error;
  for (int i = 0; i < legend.mNumButtons; ++i) squares[i] = drawn(legend.mButtonImages[i], solid);
  prompt->m_pFeTextureResource = texture;

  for (int i = 0; i < legend.mNumButtons; ++i) {
    SCOPED_TRACE("button " + std::to_string(i));
    ASSERT_FALSE(pictures[i].Empty()) << "the picture is drawn";
    ASSERT_FALSE(labels[i].Empty()) << "the label is drawn";
    // The place the layout gave the picture: its centre, half its texture's
    // width on either side, the label starting where it ends.
    const f32 centre = rowX + legend.mButtonImages[i]->GetPosition().x;
    const f32 labelX = rowX + legend.mButtonLabels[i]->GetPosition().x;
    const f32 start = centre - (labelX - centre);
    EXPECT_NEAR(pictures[i].Centre(all.width), centre, 1.0f) << "the picture's columns are symmetric about its place";
    EXPECT_NEAR(squares[i].Centre(all.width), centre, 1.0f) << "the picture's square is centred on its place";
    EXPECT_NEAR(squares[i].Left(all.width), start, 1.0f) << "the picture's square starts where its place does";
    EXPECT_NEAR(squares[i].Right(all.width), labelX, 1.0f) << "the picture's square ends where its label starts";
    EXPECT_GE(pictures[i].Left(all.width), squares[i].Left(all.width)) << "the picture is drawn in its square";
    EXPECT_LE(pictures[i].Right(all.width), squares[i].Right(all.width)) << "the picture is drawn in its square";
    EXPECT_GE(labels[i].Left(all.width), squares[i].Right(all.width) - 1.0f) << "the label is clear of the picture";
    if (i + 1 < legend.mNumButtons) {
      EXPECT_LT(labels[i].Right(all.width), squares[i + 1].Left(all.width)) << "the label ends before the next picture";
    }
  }
  // The drawn row, from the first picture's square to the last label's last
  // column, is centred on the component's parent's origin.  The row's right
  // end is the last glyph's: its side bearing, its soft edge and the label
  // width's truncation to whole pixels put its last painted column a pixel
  // or two either side of the laid-out end, a pixel at most in the middle;
  // the columns' rounding adds half a pixel.
  const LegendColumns& first = squares[0];
  const LegendColumns& last = labels[legend.mNumButtons - 1];
  const f32 left = first.Left(all.width), right = last.Right(all.width);
  EXPECT_NEAR((left + right) * 0.5f, origin, 2.0f) << "the row spans " << left << " to " << right;
}

}  // namespace

#endif
