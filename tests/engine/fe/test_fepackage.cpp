// Front-end packages: the reader against hand-made images and the tool's
// files, the checks that refuse damaged packages, and FEScene loading from
// the disc with its resources queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "engine/global/src/core/file.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feresourcemanager.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "sdk/dvd/dvd.h"
#include "tests/support/fe_test_support.h"
#include "tests/support/gl_test_memory.h"
#include "tools/common/toolio.h"
#include "tools/fen/fen_internal.h"

using namespace fetest;

namespace {

// ---- a hand-made image ------------------------------------------------------------------

// Builds a data image by writing fields at their offsets, every pointer
// listed in the relocation table.
class HandImage {
public:
  // The image starts as zeros, and the writers below rely on it: a field that is not written reads
  // as 0, and a name needs no terminator of its own.
  explicit HandImage(std::uint32_t size) : m_Data(size, 0) {}
  void U8(std::uint32_t at, std::uint8_t v) { m_Data[at] = v; }
  void U16(std::uint32_t at, std::uint16_t v) {
    // High byte first, whatever the byte order of the machine running the test: 0x0102 is stored
    // as 01 02.
    m_Data[at] = static_cast<std::uint8_t>(v >> 8);
    m_Data[at + 1] = static_cast<std::uint8_t>(v);
  }
  void U32(std::uint32_t at, std::uint32_t v) { Set32(m_Data, at, v); }
  void F32(std::uint32_t at, float v) {
    // Copies the bits of the float unchanged, so the word written is its exact representation and
    // not a converted integer.
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(at, bits);
  }
  // The value stored is the target's offset in the data image, not an address. What goes into the
  // table is the offset of the field itself, in the order of the calls.
  void Ptr(std::uint32_t at, std::uint32_t target) {
    U32(at, target);
    m_Relocs.push_back(at);
  }
  void Name(std::uint32_t at, std::uint32_t hashAt, const char* name) {
    // Copies the characters without their terminator, which the zero fill supplies as long as the
    // name is shorter than its field. The hash goes to a separate place because its distance from
    // the name differs between records.
    std::memcpy(&m_Data[at], name, std::strlen(name));
    U32(hashAt, tzStringLowerHash(name));
  }
  // The 56-byte attributes: position, rotation, scale, pivot, visible, colour at 49.
  void Attrs(std::uint32_t at, float x, float y, float z, const std::uint8_t colour[4]) {
    F32(at, x);
    F32(at + 4, y);
    F32(at + 8, z);
    // Scale is the three floats at 24, 28 and 32, set to 1 so that the object keeps its size.
    // Rotation and pivot stay at the zeros of the fresh image.
    for (int i = 0; i < 3; ++i) F32(at + 24 + 4 * i, 1.0f);
    U8(at + 48, 1);
    // The four colour bytes follow the visible byte at 48 directly, so they lie at 49 to 52 and
    // off any word boundary. They are written one by one for that reason.
    for (int i = 0; i < 4; ++i) U8(at + 49 + i, colour[i]);
  }
  std::vector<std::uint8_t> File() const {
    // The file is the header, the data and then the table. Both lengths in the header are in
    // bytes, the data's at 8 and the table's at 12. With no gap the hand-made package has 808 data
    // bytes and 29 pointers, so its table starts at 16 + 808 = 824, takes 116 bytes and ends the
    // file at 940.
    const std::size_t tableAt = FE_FILE_HEADER_SIZE + m_Data.size();
    std::vector<std::uint8_t> file(tableAt + 4 * m_Relocs.size(), 0);
    Set32(file, 8, static_cast<std::uint32_t>(m_Data.size()));
    Set32(file, 12, static_cast<std::uint32_t>(4 * m_Relocs.size()));
    std::copy(m_Data.begin(), m_Data.end(), file.begin() + FE_FILE_HEADER_SIZE);
    for (std::size_t i = 0; i < m_Relocs.size(); ++i) Set32(file, tableAt + 4 * i, m_Relocs[i]);
    return file;
  }

private:
  std::vector<std::uint8_t> m_Data;
  std::vector<std::uint32_t> m_Relocs;
};

constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
// Four different values, so a colour read one byte off or in another order shows up in the checks.
constexpr std::uint8_t kTitleColour[4] = {10, 20, 30, 40};

// A package with one looping slide holding a text and an image, their two
// library objects and their font and texture, laid out by hand; `gap` bytes
// that no object uses may stand before the resources.
std::vector<std::uint8_t> HandMadePackage(std::uint32_t gap = 0) {
  // Data offsets of the records, which stand back to back: the package takes 24 bytes, the
  // presentation 48, the slide 68, the text 260. Changing the size of one record means moving each
  // one after it.
  enum : std::uint32_t { PKG = 0, PRES = 24, SLIDE = 72, TEXT = 140, IMAGE = 400, LIBTEXT = 532, LIBIMAGE = 652 };
  // The gap has to be a multiple of four, since the records after it hold pointers and those must
  // lie on word boundaries. A gap of 8 moves the texture from 760 to 768.
  const std::uint32_t TEX = 760 + gap, FONT = 784 + gap, END = 808 + gap;
  HandImage im(END);
  // An empty pointer is still listed in the table and holds the null offset. This is the component
  // list, which the package lacks.
  im.Ptr(PKG + 0, FE_NULL_OFFSET);
  im.Ptr(PKG + 4, PRES);
  im.Ptr(PKG + 8, FONT);     // ring: texture, then font
  im.Ptr(PKG + 12, LIBTEXT); // ring: image, then text
  im.U32(PKG + 16, 0x1234);
  im.U32(PKG + 20, 2);

  // Both pointers name the same slide because the presentation has just the one.
  im.Ptr(PRES + 0, SLIDE);
  im.Ptr(PRES + 4, SLIDE);
  im.Name(PRES + 12, PRES + 44, "hand");

  // A ring of one element: next and previous both lead back to the slide itself.
  im.Ptr(SLIDE + 0, SLIDE);
  im.Ptr(SLIDE + 4, SLIDE);
  im.Ptr(SLIDE + 8, IMAGE);   // ring: text, then image
  im.Ptr(SLIDE + 12, FE_NULL_OFFSET);
  im.F32(SLIDE + 20, 2.0f);
  im.U32(SLIDE + 28, TLPM_LOOPING);
  im.Name(SLIDE + 32, SLIDE + 64, "main");

  // In a ring of two, next and previous are the same neighbour. The slide's child pointer names
  // the image, the last element, so a walk that starts at its next comes to the text first.
  im.Ptr(TEXT + 0, IMAGE);
  im.Ptr(TEXT + 4, IMAGE);
  im.Ptr(TEXT + 8, FE_NULL_OFFSET);
  im.Ptr(TEXT + 12, LIBTEXT);
  im.F32(TEXT + 16, 0.5f);
  im.F32(TEXT + 20, 1.0f);
  im.Name(TEXT + 24, TEXT + 56, "title");
  im.Attrs(TEXT + 60, 1.0f, 2.0f, 3.0f, kTitleColour);
  // Marks position and colour as the instance's own. The other attributes are left to the library
  // object.
  im.U32(TEXT + 116, TL_OVERLOAD_POSITION | TL_OVERLOAD_COLOUR);
  im.U32(TEXT + 120, TLAT_TEXT);
  im.U16(TEXT + 124, 7);
  im.U8(TEXT + 126, 1);
  // The text form calls this string LOC_TEST_TITLE. The id is the hash without that prefix and in
  // lower case, and the comparison with the tool's output depends on both ends agreeing on it.
  im.U32(TEXT + 128, tzStringLowerHash("test_title"));
  const std::uint8_t effect[4] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) im.U8(TEXT + 132 + i, effect[i]);
  // The instance does not override the box or the effect colour, yet it carries the same values as
  // its library text. The tool copies them in too, which the comparison of both packages checks.
  im.F32(TEXT + 136, 200.0f);
  im.F32(TEXT + 140, 40.0f);
  im.U32(TEXT + 144, TL_TEXT_OVERLOAD_LOC_STRING);
  // The value that align=center and valign=center must give when the tool builds the text form.
  im.U32(TEXT + 240, 0x11);
  im.U8(TEXT + 248, 1);
  // Four halfwords at 250, 252, 254 and 256 hold 5 to 8. They end at 258, and two spare bytes
  // bring the record to its full 260.
  for (int i = 0; i < 4; ++i) im.U16(TEXT + 250 + 2 * i, static_cast<std::uint16_t>(5 + i));

  im.Ptr(IMAGE + 0, TEXT);
  im.Ptr(IMAGE + 4, TEXT);
  im.Ptr(IMAGE + 8, FE_NULL_OFFSET);
  im.Ptr(IMAGE + 12, LIBIMAGE);
  // The start stays 0 and the duration is the slide's 2 seconds. The text form gives this image
  // neither value, so the tool has to arrive at the same two by default.
  im.F32(IMAGE + 20, 2.0f);
  im.Name(IMAGE + 24, IMAGE + 56, "pic");
  im.Attrs(IMAGE + 60, 0.0f, 0.0f, 0.0f, kWhite);
  im.U32(IMAGE + 120, TLAT_IMAGE);
  im.U8(IMAGE + 126, 1);
  // The instance has its own pointer to the texture record, the same one that its library image
  // names. A reader must turn both into one object.
  im.Ptr(IMAGE + 128, TEX);

  im.Ptr(LIBTEXT + 0, LIBIMAGE);
  im.Ptr(LIBTEXT + 4, LIBIMAGE);
  im.Attrs(LIBTEXT + 8, 0.0f, 0.0f, 0.0f, kWhite);
  im.Name(LIBTEXT + 68, LIBTEXT + 64, "label");
  im.U32(LIBTEXT + 100, FEOT_TEXT);
  im.Ptr(LIBTEXT + 104, FONT);
  for (int i = 0; i < 4; ++i) im.U8(LIBTEXT + 108 + i, effect[i]);
  im.F32(LIBTEXT + 112, 200.0f);
  im.F32(LIBTEXT + 116, 40.0f);

  im.Ptr(LIBIMAGE + 0, LIBTEXT);
  im.Ptr(LIBIMAGE + 4, LIBTEXT);
  im.Attrs(LIBIMAGE + 8, 0.0f, 0.0f, 0.0f, kWhite);
  im.Name(LIBIMAGE + 68, LIBIMAGE + 64, "pic");
  im.U32(LIBIMAGE + 100, FEOT_IMAGE);
  im.Ptr(LIBIMAGE + 104, TEX);

  // Texture and font form the resource ring. The package's list pointer names the font, the last
  // one, so the texture is first in a walk.
  im.Ptr(TEX + 0, FONT);
  im.Ptr(TEX + 4, FONT);
  im.U32(TEX + 8, FERT_TEXTURE);
  im.U32(TEX + 12, tzStringLowerHash("fe/test/pic"));
  im.Ptr(FONT + 0, TEX);
  im.Ptr(FONT + 4, TEX);
  im.U32(FONT + 8, FERT_FONT);
  im.U32(FONT + 12, tzStringLowerHash("arial16"));
  return im.File();
}

// The same package as text.
const char* kHandMadeText = R"(presentation hand id=0x1234
library
  image pic texture=fe/test/pic
  text label font=Arial16 box=200,40 effect=1,2,3,4
slide main duration=2 mode=loop
  text title lib=label start=0.5 duration=1 pos=1,2,3 colour=10,20,30,40 loc=LOC_TEST_TITLE align=center valign=center priority=7 scissor=5,6,7,8
  image pic lib=pic
)";

// Two packages hold the same objects in the same order.
void ExpectSameAttributes(const FELibObjectAttributes& a, const FELibObjectAttributes& b) {
  // The vectors are compared by their bytes, which asks for exact equality and not for closeness.
  EXPECT_EQ(0, std::memcmp(&a.v3Position, &b.v3Position, sizeof(feVector3)));
  EXPECT_EQ(0, std::memcmp(&a.v3Rotation, &b.v3Rotation, sizeof(feVector3)));
  EXPECT_EQ(0, std::memcmp(&a.v3Scale, &b.v3Scale, sizeof(feVector3)));
  EXPECT_EQ(a.bVisible, b.bVisible);
  EXPECT_EQ(0, std::memcmp(&a.colour, &b.colour, 4));
}

// Meant for packages shaped like the hand-made one: two instances, each a text or an image, and
// two resources. The lists are walked in step, so a difference in order shows up as a difference
// in fields.
void ExpectSamePackage(const FEPackage& a, const FEPackage& b) {
  EXPECT_EQ(a.m_uUniqueID, b.m_uUniqueID);
  EXPECT_EQ(a.m_uResourceCount, b.m_uResourceCount);
  const FEPresentation& pa = *a.GetPresentation();
  const FEPresentation& pb = *b.GetPresentation();
  EXPECT_STREQ(pa.m_szName, pb.m_szName);
  EXPECT_EQ(pa.m_hashID, pb.m_hashID);
  // These must stop the helper, because the slides are dereferenced just below. A fatal assertion
  // leaves this function but not the test that called it.
  ASSERT_NE(pa.m_pActiveSlide, nullptr);
  ASSERT_NE(pb.m_pActiveSlide, nullptr);
  const TLSlide& sa = *pa.m_pActiveSlide;
  const TLSlide& sb = *pb.m_pActiveSlide;
  EXPECT_EQ(sa.m_hashID, sb.m_hashID);
  EXPECT_EQ(sa.m_fDuration, sb.m_fDuration);
  EXPECT_EQ(sa.m_uPlayMode, sb.m_uPlayMode);
  const TLInstance* ia = sa.pChildren->next;
  const TLInstance* ib = sb.pChildren->next;
  // The count ends the walk, since a ring has no null at its end. After two steps both pointers
  // are back at the first child.
  for (int k = 0; k < 2; ++k, ia = ia->next, ib = ib->next) {
    SCOPED_TRACE(ia->m_szName);
    EXPECT_STREQ(ia->m_szName, ib->m_szName);
    EXPECT_EQ(ia->m_hashID, ib->m_hashID);
    EXPECT_EQ(ia->type, ib->type);
    EXPECT_EQ(ia->m_fStartTime, ib->m_fStartTime);
    EXPECT_EQ(ia->m_fDuration, ib->m_fDuration);
    EXPECT_EQ(ia->m_overloadFlags, ib->m_overloadFlags);
    EXPECT_EQ(ia->m_priority, ib->m_priority);
    EXPECT_EQ(ia->m_bVisible, ib->m_bVisible);
    ExpectSameAttributes(ia->m_overloadedAttributes, ib->m_overloadedAttributes);
    // Each package has library objects of its own, so they are matched by name hash and
    // attributes; their addresses differ even when all is well.
    EXPECT_EQ(ia->m_pLibRefObject->m_hashID, ib->m_pLibRefObject->m_hashID);
    ExpectSameAttributes(ia->m_pLibRefObject->m_attributes, ib->m_pLibRefObject->m_attributes);
    // The casts are unchecked, so the type decides which fields may be read. Whatever is not a
    // text is taken for an image here.
    if (ia->type == TLAT_TEXT) {
      const auto& ta = static_cast<const TLTextInstance&>(*ia);
      const auto& tb = static_cast<const TLTextInstance&>(*ib);
      EXPECT_EQ(ta.m_LocStrId, tb.m_LocStrId);
      EXPECT_EQ(0, std::memcmp(&ta.m_OverloadedAttributes.EffectColour, &tb.m_OverloadedAttributes.EffectColour, 4));
      EXPECT_EQ(ta.m_OverloadedAttributes.BoxSize.x, tb.m_OverloadedAttributes.BoxSize.x);
      EXPECT_EQ(ta.m_OverloadedAttributes.BoxSize.y, tb.m_OverloadedAttributes.BoxSize.y);
      EXPECT_EQ(ta.m_OverloadFlags, tb.m_OverloadFlags);
      EXPECT_EQ(ta.m_DrawOptions, tb.m_DrawOptions);
      EXPECT_EQ(ta.m_UseScissorRect, tb.m_UseScissorRect);
      EXPECT_EQ(0, std::memcmp(ta.m_ScissorRect, tb.m_ScissorRect, sizeof ta.m_ScissorRect));
      const auto& la = static_cast<const FEText&>(*ta.m_pLibRefObject);
      const auto& lb = static_cast<const FEText&>(*tb.m_pLibRefObject);
      EXPECT_EQ(la.m_pFeFontResource->m_hashID, lb.m_pFeFontResource->m_hashID);
      EXPECT_EQ(la.m_pFeFontResource->type, lb.m_pFeFontResource->type);
    } else {
      const auto& la = static_cast<const FEImage&>(*ia->m_pLibRefObject);
      const auto& lb = static_cast<const FEImage&>(*ib->m_pLibRefObject);
      EXPECT_EQ(la.m_pFeTextureResource->m_hashID, lb.m_pFeTextureResource->m_hashID);
    }
  }
  const FEResourceHandle* ra = a.m_pResourceList->next;
  const FEResourceHandle* rb = b.m_pResourceList->next;
  for (int k = 0; k < 2; ++k, ra = ra->next, rb = rb->next) {
    EXPECT_EQ(ra->type, rb->type);
    EXPECT_EQ(ra->m_hashID, rb->m_hashID);
  }
}

}  // namespace

// ---- reading --------------------------------------------------------------------------------

TEST(FEPackageRead, HandMadeImageGivesTheFieldsAtTheirOffsets) {
  Package pkg(HandMadePackage());
  ASSERT_NE(pkg.get(), nullptr);
  EXPECT_EQ(pkg->m_uUniqueID, 0x1234u);
  EXPECT_EQ(pkg->m_pComponentList, nullptr);
  TLSlide* slide = pkg.Presentation()->m_pActiveSlide;
  ASSERT_NE(slide, nullptr);
  auto* title = static_cast<TLTextInstance*>(At(slide, {"title"}));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title, slide->pChildren->next) << "the ring's head is its last element";
  EXPECT_EQ(title->GetType(), TLAT_TEXT);
  // The colour at its odd offset 49 of the attributes.
  const tzColour& c = title->GetColour();
  EXPECT_EQ(c.c[0], 10);
  EXPECT_EQ(c.c[1], 20);
  EXPECT_EQ(c.c[2], 30);
  EXPECT_EQ(c.c[3], 40);
  EXPECT_EQ(title->GetPosition().z, 3.0f);
  EXPECT_EQ(title->m_priority, 7);
  // The text's own fields from 128 to 258.
  EXPECT_EQ(title->m_LocStrId, tzStringLowerHash("TEST_TITLE"));
  EXPECT_EQ(title->m_OverloadedAttributes.EffectColour.c[3], 4);
  EXPECT_EQ(title->m_OverloadedAttributes.BoxSize.x, 200.0f);
  EXPECT_EQ(title->m_OverloadedAttributes.BoxSize.y, 40.0f);
  EXPECT_EQ(title->m_OverloadFlags, TL_TEXT_OVERLOAD_LOC_STRING);
  EXPECT_EQ(title->m_DrawOptions, 0x11u);
  EXPECT_EQ(title->m_UseScissorRect, 1);
  EXPECT_EQ(title->m_ScissorRect[0], 5);
  EXPECT_EQ(title->m_ScissorRect[3], 8);
  // The hand-made image writes nothing for these two, so they come out null from its zero bytes.
  EXPECT_EQ(title->m_pFontString, nullptr);
  EXPECT_EQ(title->m_wcUserString, nullptr);
  // Shared references stay shared: the image instance and its library image
  // name one texture resource, the one in the package's list.
  auto* pic = static_cast<TLImageInstance*>(At(slide, {"pic"}));
  ASSERT_NE(pic, nullptr);
  auto* lib = static_cast<FEImage*>(pic->GetLibRefObject());
  EXPECT_EQ(pic->m_pTextureResource, lib->m_pFeTextureResource);
  EXPECT_EQ(static_cast<FEResourceHandle*>(lib->m_pFeTextureResource), pkg->m_pResourceList->next);
  // Reading a package gives the resource records but loads no resource. A record turns valid
  // later, through the resource manager, as the scene tests below show.
  EXPECT_EQ(lib->m_pFeTextureResource->m_bValid, 0);
}

TEST(FEPackageRead, ToolOutputLoadsAsTheHandMadeImage) {
  Package hand(HandMadePackage());
  // The braces matter: with parentheses this line would declare a function taking a string, not
  // build a package.
  Package tool{std::string(kHandMadeText)};
  ASSERT_NE(hand.get(), nullptr);
  ASSERT_NE(tool.get(), nullptr);
  ExpectSamePackage(*hand.get(), *tool.get());
}

TEST(FEPackageRead, TwoLoadsAreIndependentCopies) {
  const std::vector<std::uint8_t> file = Fen(kHandMadeText);
  Package a(file);
  Package b(file);
  ASSERT_NE(a.get(), nullptr);
  ASSERT_NE(b.get(), nullptr);
  TLInstance* ta = At(a.Presentation()->m_pActiveSlide, {"title"});
  TLInstance* tb = At(b.Presentation()->m_pActiveSlide, {"title"});
  // Moves the title in the first package. The second was made from the same bytes and must keep
  // the x of 1 from the text form, so the two may share no objects.
  ta->SetAssetPosition(9.0f, 9.0f, 9.0f);
  EXPECT_EQ(tb->GetPosition().x, 1.0f);
  EXPECT_NE(ta, tb);
}

TEST(FEPackageRead, TableLengthOfFourNPlusThreePatchesNEntries) {
  std::vector<std::uint8_t> file = Fen(kHandMadeText);
  const std::uint32_t tableLength = Get32(file, 12);
  // Three stray bytes that would make a further entry if they were read.
  file.insert(file.end(), {0x00, 0x00, 0x00});
  // The length has to grow with the stray bytes, or the file would be refused for holding more
  // than its header says. Dividing 4N + 3 by 4 drops the remainder, so N entries are left.
  Set32(file, 12, tableLength + 3);
  Package pkg(file);
  ASSERT_NE(pkg.get(), nullptr);
  EXPECT_NE(At(pkg.Presentation()->m_pActiveSlide, {"title"}), nullptr);
}

TEST(FEPackageRead, UnlistedZeroFieldsAreNull) {
  // The tool lists null pointers as 0xFFFFFFFF; a writer may also leave a
  // null field out of the table holding 0.
  std::vector<std::uint8_t> file = HandMadePackage();
  const std::uint32_t dataLength = Get32(file, 8);
  const std::uint32_t entries = Get32(file, 12) / 4;
  std::vector<std::uint32_t> kept;
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Each table entry is the data offset of a pointer field, so two reads are needed: the entry
    // gives the place, and the place gives the pointer's value.
    const std::uint32_t at = Get32(file, FE_FILE_HEADER_SIZE + dataLength + 4 * i);
    if (Get32(file, FE_FILE_HEADER_SIZE + at) == FE_NULL_OFFSET) {
      Set32(file, FE_FILE_HEADER_SIZE + at, 0);
    } else {
      kept.push_back(at);
    }
  }
  // Cuts the old table off and appends the kept entries in their old order. Four of the 29
  // pointers are null here, which leaves 25 entries and a table of 100 bytes.
  file.resize(FE_FILE_HEADER_SIZE + dataLength);
  for (std::uint32_t at : kept) {
    file.resize(file.size() + 4);
    Set32(file, file.size() - 4, at);
  }
  Set32(file, 12, static_cast<std::uint32_t>(4 * kept.size()));
  Package pkg(file);
  ASSERT_NE(pkg.get(), nullptr);
  EXPECT_EQ(pkg->m_pComponentList, nullptr);
  EXPECT_EQ(pkg.Presentation()->m_pActiveSlide->m_pAnimationListHead, nullptr);
}

// ---- damaged packages ----------------------------------------------------------------------

namespace {

// A package with a component, a track and nested instances, for damaging.
const char* kDamageText = R"(library
  image box texture=fe/box
  component spinner
    slide turn duration=1
      image blade lib=box
slide main duration=2
  layer holder
    image first lib=box
    image second lib=box
  component spin lib=spinner
  key holder/first opacity 0:255 1:0
)";

struct Damage {
  const char* what;
  // Matching this text ties each damage to the check that should catch it. A refusal for some
  // other reason would fail the test.
  const char* report;   // a part of the refusal's report
  std::function<void(std::vector<std::uint8_t>& file)> apply;
};

std::uint32_t DataAt(std::uint32_t offset) { return FE_FILE_HEADER_SIZE + offset; }
// Reads the data length from the file itself, so a damage that changes that length moves the
// answer. Compute positions before altering it.
std::uint32_t TableAt(const std::vector<std::uint8_t>& file, std::uint32_t entry) {
  return FE_FILE_HEADER_SIZE + Get32(file, 8) + 4 * entry;
}
// Gives the data offset of the named instance. The damages add field offsets to it, such as 12 for
// the library object and 128 for an image's texture.
std::uint32_t Instance(const std::vector<std::uint8_t>& f, const char* name) { return ObjectNamed(f, name, kInstanceName); }

// Drops the relocation entry naming the field (the field keeps its value).
void Unlist(std::vector<std::uint8_t>& file, std::uint32_t field) {
  const std::uint32_t entries = Get32(file, 12) / 4;
  for (std::uint32_t i = 0; i < entries; ++i) {
    if (Get32(file, TableAt(file, i)) == field) {
      file.erase(file.begin() + TableAt(file, i), file.begin() + TableAt(file, i) + 4);
      // The table length shrinks with the table, so the sizes still agree and the refusal comes
      // from the missing entry, not from the length check.
      Set32(file, 12, Get32(file, 12) - 4);
      return;
    }
  }
  // Fails the test when the field was not listed, since the damage would otherwise have changed
  // nothing.
  ADD_FAILURE() << "no entry for " << field;
}

// Adds a relocation entry for the field.
void List(std::vector<std::uint8_t>& file, std::uint32_t field) {
  // The table is the last part of the file, so growing the file by a word adds an entry at its
  // end. The header length follows for the same reason as in Unlist.
  file.resize(file.size() + 4);
  Set32(file, file.size() - 4, field);
  Set32(file, 12, Get32(file, 12) + 4);
}

const std::vector<Damage>& Damages() {
  // Built on the first call and kept from then on. Each entry edits a fresh copy of the sound file
  // and keeps the rest consistent where needed, so that the intended check is the one that speaks.
  static const std::vector<Damage> damages = {
      {"a file cut short", "but the file holds", [](auto& f) { f.pop_back(); }},
      {"a file with bytes past its table", "but the file holds", [](auto& f) { f.push_back(0); }},
      {"a file shorter than its header", "shorter than the 16-byte header", [](auto& f) { f.resize(10); }},
      {"a data length past the file", "but the file holds", [](auto& f) { Set32(f, 8, Get32(f, 8) + 400); }},
      {"an image too small for the package", "cannot hold the package record",
       [](auto& f) {
         // Both lengths are set to match the cut file, so the size checks pass. What is left is 8
         // data bytes, too few for the 24 bytes of the package record.
         f.resize(FE_FILE_HEADER_SIZE + 8);
         Set32(f, 8, 8);
         Set32(f, 12, 0);
       }},
      {"an entry past the image", "which is no word", [](auto& f) { Set32(f, TableAt(f, 0), Get32(f, 8)); }},
      {"an entry off a word boundary", "which is no word", [](auto& f) { Set32(f, TableAt(f, 0), 2); }},
      {"an entry given twice", "a second time", [](auto& f) { Set32(f, TableAt(f, 1), Get32(f, TableAt(f, 0))); }},
      {"an entry naming a float", "names no pointer field",
       [](auto& f) { List(f, Instance(f, "first") + 16); }},
      {"a pointer past the image", "outside the image's words",
       [](auto& f) { Set32(f, DataAt(Instance(f, "first") + 12), Get32(f, 8) + 64); }},
      {"a pointer into the middle of an object", "inside the",
       [](auto& f) { Set32(f, DataAt(Instance(f, "first") + 12), Get32(f, DataAt(Instance(f, "first") + 12)) + 4); }},
      {"a pointer to an object of another class", "where a component is expected",
       [](auto& f) { Set32(f, DataAt(0), Get32(f, DataAt(4))); }},
      {"one offset read as two classes", "and also",
       [](auto& f) { Set32(f, DataAt(Instance(f, "first") + 128), Get32(f, DataAt(0 + 4))); }},
      {"a pointer left out of the table", "not in the relocation table",
       [](auto& f) { Unlist(f, Instance(f, "first") + 12); }},
      {"a missing library object", "has no library image",
       [](auto& f) { Set32(f, DataAt(Instance(f, "first") + 12), FE_NULL_OFFSET); }},
      {"a ring link that does not come back", "does not name",
       [](auto& f) { Set32(f, DataAt(Instance(f, "second") + 4), Instance(f, "second")); }},
      {"an open list", "has no next",
       [](auto& f) { Set32(f, DataAt(Instance(f, "second")), FE_NULL_OFFSET); }},
      {"an object in two lists", "in two lists",
       [](auto& f) { Set32(f, DataAt(Instance(f, "holder") + 8), Instance(f, "blade")); }},
      {"objects in no list (found only as a track's target)", "in no list",
       [](auto& f) { Set32(f, DataAt(Instance(f, "holder") + 8), FE_NULL_OFFSET); }},
      {"an unterminated name", "not terminated",
       [](auto& f) { std::memset(&f[DataAt(Instance(f, "first") + 24)], 'x', FE_NAME_LENGTH); }},
      {"a stored scene resource", "only textures and fonts",
       [](auto& f) { Set32(f, DataAt(Get32(f, DataAt(8)) + 8), FERT_SCENE); }},
      {"an unknown cast type", "cast type",
       [](auto& f) {
         // The slide's field at 12 points to its animation list. The package has a single key
         // track, so the list's head is that track.
         const std::uint32_t anim = Get32(f, DataAt(ObjectNamed(f, "main", kSlideName) + 12));
         f[DataAt(anim + 17)] = 2;
       }},
      {"a component inside itself", "contains itself",
       [](auto& f) {
         // The blade becomes an instance of the component it stands in.
         const std::uint32_t blade = Instance(f, "blade");
         Set32(f, DataAt(blade + 120), TLAT_COMPONENT);
         Set32(f, DataAt(blade + 12), ObjectNamed(f, "spinner", kLibName));
         // An image has its texture pointer at 128. Its table entry and its value are both
         // removed, so that the component holding itself is what gets reported and not a leftover
         // pointer.
         Unlist(f, blade + 128);
         Set32(f, DataAt(blade + 128), 0);
       }},
  };
  return damages;
}

}  // namespace

TEST(FEPackageRead, DamagedPackagesAreRefusedWithAReportNamingThem) {
  const std::vector<std::uint8_t> sound = Fen(kDamageText);
  {
    Package pkg(sound);
    // Without this, a sample that the reader refused anyway would make every damage below seem
    // caught.
    ASSERT_NE(pkg.get(), nullptr) << "the undamaged package loads";
  }
  for (const Damage& damage : Damages()) {
    SCOPED_TRACE(damage.what);
    // A new copy for each damage, so that none of them builds on the one before.
    std::vector<std::uint8_t> file = sound;
    damage.apply(file);
    ::testing::internal::CaptureStderr();
    FEPackage* pkg = Load(file, "art/fe/damaged.fen");
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(pkg, nullptr);
    // Gets null when the refusal worked. If a damaged package did load, it is released here and
    // the loop goes on to the next damage.
    FEFreePackage(pkg);
    EXPECT_NE(report.find("\"art/fe/damaged.fen\" refused"), std::string::npos) << report;
    EXPECT_NE(report.find(damage.report), std::string::npos) << report;
  }
}

namespace {

// The tool's layout of a model that skipped the tool's own nesting checks.
std::vector<std::uint8_t> Unchecked(const std::string& text) {
  // Parses and lays out without going through BuildPackage, so that packages the tool itself would
  // refuse can reach the reader.
  tools::fen::detail::Model model;
  std::vector<std::string> errors;
  EXPECT_TRUE(tools::fen::detail::ParsePackage(text, "unchecked.txt", "unchecked", &model, &errors));
  return tools::fen::detail::LayOut(model);
}

// Instances nested `levels` deep: a chain of layers on one slide.
std::string Chain(int levels) {
  std::string text = "slide main duration=1\n";
  // Nesting is given by indentation, two more spaces for each level: Chain(2) puts l0 after two
  // spaces and l1 after four, which makes l1 a child of l0.
  for (int i = 0; i < levels; ++i) text += std::string(2 + 2 * i, ' ') + "layer l" + std::to_string(i) + "\n";
  return text;
}

}  // namespace

TEST(FEPackageRead, ObjectsMayNotOverlap) {
  // A track placed in the unused bytes before the resources runs over them.
  std::vector<std::uint8_t> file = HandMadePackage(8);
  {
    Package pkg(file);
    ASSERT_NE(pkg.get(), nullptr) << "unused bytes are no damage";
  }
  // The field is already in the table as a null pointer, so changing its value is enough. Offset
  // 760 is 0x2F8, where the gap starts. The gap has 8 bytes and an animation record needs more, so
  // it runs into the texture at 768, or 0x300.
  Set32(file, DataAt(72 + 12), 760);   // the slide's animation list
  ::testing::internal::CaptureStderr();
  FEPackage* pkg = Load(file, "art/fe/overlap.fen");
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(pkg, nullptr);
  EXPECT_NE(report.find("the animation at data offset 0x2F8 overlaps the texture resource at 0x300"), std::string::npos)
      << report;
}

TEST(FEPackageRead, NestingIsLimitedToSixteenLevelsThroughComponents) {
  {
    // The deepest chain that is allowed must load, so that the refusal below shows the exact limit
    // and not a stricter one.
    Package pkg(Unchecked(Chain(FE_MAX_NESTING)));
    EXPECT_NE(pkg.get(), nullptr);
  }
  ::testing::internal::CaptureStderr();
  FEPackage* deep = Load(Unchecked(Chain(FE_MAX_NESTING + 1)));
  std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(deep, nullptr);
  EXPECT_NE(report.find("more than 16 levels"), std::string::npos) << report;

  // Eight levels on the slide, the eighth an instance of a component whose
  // slide nests eight more: 16 levels; nine more inside is one too many.
  auto nested = [](int inside) {
    std::string text = "library\n  component inner\n    slide s duration=1\n";
    // Six spaces put the first layer directly on the component's slide, and each further one goes
    // a level deeper.
    for (int i = 0; i < inside; ++i) text += std::string(6 + 2 * i, ' ') + "layer c" + std::to_string(i) + "\n";
    text += "slide main duration=1\n";
    // Seven layers take levels 1 to 7 at indents 2 to 14. The instance at indent 16 then stands
    // inside the last layer, at level 8.
    for (int i = 0; i < 7; ++i) text += std::string(2 + 2 * i, ' ') + "layer l" + std::to_string(i) + "\n";
    text += std::string(16, ' ') + "component inst lib=inner\n";
    return text;
  };
  {
    Package pkg(Unchecked(nested(8)));
    EXPECT_NE(pkg.get(), nullptr);
  }
  ::testing::internal::CaptureStderr();
  deep = Load(Unchecked(nested(9)));
  report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(deep, nullptr);
  EXPECT_NE(report.find("more than 16 levels"), std::string::npos) << report;
}

TEST(FEPackageRead, ComponentsInsideEachOtherAreRefused) {
  const char* text = R"(library
  component a
    slide s duration=1
      component b lib=b
  component b
    slide s duration=1
      component a lib=a
slide main duration=1
)";
  ::testing::internal::CaptureStderr();
  // Neither component contains itself directly: a holds b and b holds a. The reader has to follow
  // the library references to notice it.
  FEPackage* pkg = Load(Unchecked(text));
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(pkg, nullptr);
  EXPECT_NE(report.find("contains itself"), std::string::npos) << report;
}

// ---- the content's packages ---------------------------------------------------------------

TEST(FEPackageRead, EveryContentPackageBuildsAndLoads) {
  std::string listText, lookupsText;
  ASSERT_TRUE(tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/fe/packages.txt", &listText));
  ASSERT_TRUE(tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/fe/lookups.txt", &lookupsText));
  std::vector<std::string> errors;
  const auto entries = tools::fen::ParsePackageList(listText, "packages.txt", &errors);
  const auto lookups = tools::fen::ParseLookups(lookupsText, "lookups.txt", &errors);
  // Both parsers add to the same error list, so one check covers the two files. It comes before
  // the loop, which depends on their results.
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_FALSE(entries.empty());
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.path);
    std::string source;
    const std::string file = std::string(MD_CONTENT_DIR) + "/fe/packages/" + entry.name + ".txt";
    // A placeholder is built just when the list names one and no source file exists. An entry
    // without a placeholder and without a file fails at the read below.
    if (!entry.placeholder.empty() && !std::filesystem::exists(file)) {
      source = tools::fen::PlaceholderSource(entry);
    } else {
      ASSERT_TRUE(tools::ReadWholeFile(file, &source));
    }
    std::vector<std::uint8_t> bytes;
    // Lets the tool fetch the parts that a source refers to by name, from the content's parts
    // folder.
    const tools::fen::PartReader parts = [](const std::string& name, std::string* text) {
      return tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/fe/parts/" + name, text);
    };
    ASSERT_TRUE(tools::fen::BuildPackage(source, entry.name, entry.name, entry.path, lookups, &bytes, &errors,
                                         nullptr, parts))
        << (errors.empty() ? "" : errors.front());
    Package pkg(bytes);
    EXPECT_NE(pkg.get(), nullptr);
  }
}

// ---- scenes from the disc -------------------------------------------------------------------

class FESceneDisc : public GLMemoryTest {
protected:
  // Scenes mark graphics memory as they load.
  static void SetUpTestSuite() {
    // This function hides the base class's static one, so the base set-up runs only if it is
    // called here. It goes first because the texture and constant set-up build on it.
    GLMemoryTest::SetUpTestSuite();
    glxInitTex();
    gl_ConstantStartup();
  }
  void SetUp() override {
    tzInitFileSystem();
    // One folder per process: both programs' tests may run at once.
    m_Root = std::filesystem::temp_directory_path() / ("md_fe_scene_disc_" + std::to_string(getpid()));
    // Clears what an earlier run with the same process number may have left behind, so that a
    // stale package is not picked up.
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "art" / "fe");
    ASSERT_TRUE(DVDSetRoot(m_Root.c_str()));
    ASSERT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
    // Created for each test and destroyed in TearDown, so no queued resource passes from one test
    // to the next.
    FEResourceManager::CreateInstance();
  }
  void TearDown() override {
    FEResourceManager::DestroyInstance();
    std::filesystem::remove_all(m_Root);
  }
  void Write(const char* path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the whole file is on
    // disk before a scene opens it.
    std::ofstream(m_Root / path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path m_Root;
};

TEST_F(FESceneDisc, ASceneBecomesValidOnceItsResourcesAreIn) {
  Write("art/fe/hand.fen", Fen(kHandMadeText));
  FEScene scene;
  // The id is set before loading because the scene's resource handle must carry the same hash
  // afterwards.
  scene.m_uHashID = tzStringLowerHash("art/fe/hand.fen");
  ASSERT_TRUE(scene.LoadPackage("art/fe/hand.fen"));
  // Loading reads the package but leaves its resources in the queue. The scene becomes valid in
  // the manager's update, so a caller has to run one before using it.
  EXPECT_FALSE(scene.m_bValid);
  EXPECT_EQ(scene.m_feSceneResourceHandle.m_hashID, scene.m_uHashID);
  EXPECT_EQ(scene.m_feSceneResourceHandle.m_pFESceneContext, &scene);
  FEResourceManager::s_pInstance->Update(0.0f);
  EXPECT_TRUE(scene.m_bValid);
  FEResourceHandle* first = scene.m_pFEPackage->m_pResourceList->next;
  EXPECT_TRUE(first->m_bValid);
  EXPECT_TRUE(first->next->m_bValid);
  scene.UnloadPackage();
  EXPECT_FALSE(first->m_bValid);
}

TEST_F(FESceneDisc, APackageWithoutResourcesIsValidInTheNextUpdate) {
  Write("art/fe/bare.fen", Fen("slide main duration=1\n  layer nothing\n"));
  FEScene scene;
  ASSERT_TRUE(scene.LoadPackage("art/fe/bare.fen"));
  // With an empty package the list pointer itself is null, so code that walks the resources must
  // test it before taking next.
  EXPECT_EQ(scene.m_pFEPackage->m_pResourceList, nullptr);
  FEResourceManager::s_pInstance->Update(0.0f);
  EXPECT_TRUE(scene.m_bValid);
  scene.UnloadPackage();
}

TEST_F(FESceneDisc, MissingAndDamagedFilesAreNotLoaded) {
  FEScene missing;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.LoadPackage("art/fe/none.fen"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("art/fe/none.fen"), std::string::npos);
  EXPECT_EQ(missing.m_pFEPackage, nullptr);

  std::vector<std::uint8_t> file = Fen(kHandMadeText);
  // Two bytes are gone from the end of the table while the header still gives the full lengths, so
  // the reader refuses the file on its size.
  file.resize(file.size() - 2);
  Write("art/fe/short.fen", file);
  FEScene damaged;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(damaged.LoadPackage("art/fe/short.fen"));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("\"art/fe/short.fen\" refused"), std::string::npos);
  EXPECT_EQ(damaged.m_pFEPackage, nullptr);
  // Had the failed load left anything in the queue, this update would be the one to mark the scene
  // valid.
  FEResourceManager::s_pInstance->Update(0.0f);
  EXPECT_FALSE(damaged.m_bValid) << "nothing was queued for it";
}

TEST(FESceneCamera, LooksAtTheOriginFromSixHundredUnits) {
  FEScene scene;
  tzMatrix4 expected;
  // The eye is at 600 on the z axis, looking at the origin with y up. The byte comparison below
  // asks for the very same matrix, down to the sign of a zero.
  glMatrixLookAt(expected, tzVector3{0.0f, 0.0f, 600.0f}, tzVector3{0.0f, 0.0f, 0.0f}, tzVector3{0.0f, 1.0f, 0.0f});
  EXPECT_EQ(0, std::memcmp(&scene.GetCameraMatrix(), &expected, sizeof expected));
  EXPECT_EQ(scene.GetRenderView(), 0u);
  EXPECT_FALSE(scene.m_bValid);
  EXPECT_EQ(scene.m_feSceneResourceHandle.type, FERT_SCENE);
}
