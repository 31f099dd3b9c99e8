// Effect templates: the templates file's keywords and quirks, colour curves,
// the quick form, the table and the effects random source.
#include "engine/global/src/effects/effectstemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/math/random.h"
#include "tests/engine/effects/effectstesthelpers.h"

namespace {

using fxtest::ErrorCapture;
using fxtest::HeapCopy;

// Each case loads its own table and leaves none behind.
class TemplateFile : public ::testing::Test {
protected:
  // Runs even when a fatal assertion ends the test body early, so a failed case does not hand its
  // table to the next one.
  void TearDown() override { fxUnloadTemplates(); }

  // The name given here is the one expected at the front of located messages, as in "test.fx:3:".
  static bool Load(const std::string& text) {
    return fxLoadTemplateBundle(HeapCopy(text), u32(text.size()), "test.fx");
  }
  // Hashes the name exactly as written, without lower-casing it, so callers must pass the
  // lower-case form that the loader stores.
  static const EffectsTemplate* Get(const char* name) { return fxGetTemplate(tzStringHash(name)); }
};

// ---- keyword fragments -------------------------------------------------------------

struct FragmentCase {
  const char* name;
  std::string body;  // the lines between "begin t" and "end"
  // Runs on the loaded template before the error text is compared.
  std::function<void(const EffectsTemplate&)> check;
  const char* message;  // a text some error message holds, or null for none at all
};

// Joins the table fixture to the parameter interface, so every fragment is a test of its own, with
// its own load and unload.
class TemplateFragments : public TemplateFile, public ::testing::WithParamInterface<FragmentCase> {};

TEST_P(TemplateFragments, ParseIntoTheirFields) {
  const FragmentCase& c = GetParam();
  ErrorCapture errors;
  ASSERT_TRUE(Load("begin t\n" + c.body + "\nend\n"));
  const EffectsTemplate* t = Get("t");
  // Fatal on purpose, since the check below dereferences the pointer.
  ASSERT_NE(t, nullptr);
  c.check(*t);
  errors.Expect(c.message);
}

// Some results depend on several keywords or a later correction. "fountainlife 2" alone stays 2,
// "fountainmode yes" turns it into 0 because only true counts, and "fountainforever true" gives
// 1e10 with or without "fountainmode true". A frame count is truncated first, so 4.9 gives 4 and
// 3.9 gives 3; the 3 is then reported and replaced by 1, while 0 becomes 1 without a message.
const FragmentCase kFragments[] = {
    {"NothingGivenIsZeroButNoneHandles", "",
     [](const EffectsTemplate& t) {
       EXPECT_EQ(t.m_uHashID, tzStringHash("t"));
       EXPECT_EQ(t.m_fFountainLife, 0.0f);
       EXPECT_EQ(t.m_rNumber.base, 0.0f);
       // Texture and model start at their own "none" values rather than being left to the zero
       // fill that the numeric fields show.
       EXPECT_EQ(t.m_hTexture, FX_NO_TEXTURE);
       EXPECT_EQ(t.m_uModelID, FX_NO_MODEL);
       // One frame is the smallest count a template ends up with, the same value an explicit 0 is
       // raised to.
       EXPECT_EQ(t.m_nFrames, 1);
       EXPECT_EQ(t.m_eEmitter, Emitter_Circle);
       EXPECT_EQ(t.m_cColour[0].c[TZ_COLOUR_ALPHA], 0);
     },
     nullptr},
    {"RangesTakeBaseThenRange",
     "number 12 4\nsizebegin 0.5 0.1\nsizeend 2 1\nmass 1.5 0\nparticlelife 1 0.5\nrotation 90 30\n"
     "radius 0.25 0\nvelocity 3 1\nacceleration -2 0\nparticlefps 15 0\nangle 45 10\ntilt 5 2",
     [](const EffectsTemplate& t) {
       EXPECT_EQ(t.m_rNumber.base, 12.0f);
       EXPECT_EQ(t.m_rNumber.range, 4.0f);
       EXPECT_FLOAT_EQ(t.m_rSizeBegin.base, 0.5f);
       // 0.1 has no exact binary form, so this is compared with a tolerance. Values such as 12 or
       // 0.25 are exact and can use plain equality.
       EXPECT_FLOAT_EQ(t.m_rSizeBegin.range, 0.1f);
       EXPECT_EQ(t.m_rSizeEnd.base, 2.0f);
       EXPECT_EQ(t.m_rMass.base, 1.5f);
       EXPECT_EQ(t.m_rParticleLife.range, 0.5f);
       EXPECT_EQ(t.m_rRotation.base, 90.0f);
       EXPECT_EQ(t.m_rRadius.base, 0.25f);
       EXPECT_EQ(t.m_rVelocity.range, 1.0f);
       EXPECT_EQ(t.m_rAcceleration.base, -2.0f);
       EXPECT_EQ(t.m_rFPS.base, 15.0f);
       EXPECT_EQ(t.m_rAngle.range, 10.0f);
       EXPECT_EQ(t.m_rTilt.base, 5.0f);
     },
     nullptr},
    {"CapitalKeywordsAreKeywords", "NUMBER 5 2\nEmitter SPHERE\nBlendMode Additive",
     [](const EffectsTemplate& t) {
       // Both the keyword and its value word are matched without regard to case, because the
       // tokens arrive in lower case.
       EXPECT_EQ(t.m_rNumber.base, 5.0f);
       EXPECT_EQ(t.m_eEmitter, Emitter_Sphere);
       EXPECT_EQ(t.m_eBlend, EfBlend_Additive);
     },
     nullptr},
    {"FountainLifeAloneIsAFountain", "fountainlife 2",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_fFountainLife, 2.0f); }, nullptr},
    {"FountainModeNotTrueMakesABurst", "fountainlife 2\nfountainmode yes",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_fFountainLife, 0.0f); }, nullptr},
    {"FountainModeAndForeverMakeForever", "fountainlife 2\nfountainmode true\nfountainforever true",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_fFountainLife, 1e10f); }, nullptr},
    {"ForeverWithoutModeIsAlsoForever", "fountainforever TRUE",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_fFountainLife, 1e10f); }, nullptr},
    {"BooleanValueMayBeOnTheNextLine", "bounce\ntrue\ninfront false",
     [](const EffectsTemplate& t) {
       // A boolean takes the next token even across a line end. A range does not: "velocity"
       // followed by "2 3" on the next line is an error.
       EXPECT_EQ(t.m_bBounce, 1);
       EXPECT_EQ(t.m_bInFront, 0);
     },
     nullptr},
    {"BooleansSetTheirFlags", "bounce true\nmeshlighting true\ninfront true\nfollow true\n"
     "matchmodelfpstoparticlelife true",
     [](const EffectsTemplate& t) {
       EXPECT_EQ(t.m_bBounce, 1);
       EXPECT_EQ(t.m_bLit, 1);
       EXPECT_EQ(t.m_bInFront, 1);
       // Set by the keyword "follow"; the field has a different name from the word in the file.
       EXPECT_EQ(t.m_bLocalSpace, 1);
       // Set by "matchmodelfpstoparticlelife".
       EXPECT_EQ(t.m_bMatchLifespan, 1);
     },
     nullptr},
    {"InheritVelocityIsWrittenInPercent", "inheritvelocity 50 20",
     [](const EffectsTemplate& t) {
       // Both halves are scaled by a hundredth on loading: 50 becomes 0.5 and 20 becomes 0.2.
       EXPECT_FLOAT_EQ(t.m_rInheritVelocity.base, 0.5f);
       EXPECT_FLOAT_EQ(t.m_rInheritVelocity.range, 0.2f);
     },
     nullptr},
    {"NumbersStopAtTheFirstCharacterThatDoesNotFit", "number 2.5e1x abc",
     [](const EffectsTemplate& t) {
       // "2.5e1x" is read up to the x, giving 25. "abc" has no numeric start and gives 0, yet it
       // still counts as the second number, so no error is expected.
       EXPECT_EQ(t.m_rNumber.base, 25.0f);
       EXPECT_EQ(t.m_rNumber.range, 0.0f);
     },
     nullptr},
    {"FrameCountZeroBecomesOne", "texturenumframes 0",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_nFrames, 1); }, nullptr},
    {"FrameCountIsTruncated", "texturenumframes 4.9",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_nFrames, 4); }, nullptr},
    {"FrameCountWithoutFrameTableBecomesOne", "texturenumframes 3.9",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_nFrames, 1); }, "3 texture frames"},
    {"EveryEmitterWord", "emitter hemisphere",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_eEmitter, Emitter_Hemisphere); }, nullptr},
    {"SpindleEmitter", "emitter spindle",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_eEmitter, Emitter_Spindle); }, nullptr},
    {"UnknownEmitterLeavesTheField", "emitter sphere\nemitter cube",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_eEmitter, Emitter_Sphere); }, "t : unknown emitter type 'cube'\n"},
    {"SubtractiveHasNoKeyword", "blendmode subtractive",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_eBlend, EfBlend_Normal); },
     "t : unknown blend type 'subtractive'\n"},
    {"BillboardWords", "billboardmode softwarecontrolled",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_eBillboard, EfBill_SoftwareControlled); }, nullptr},
    {"UnknownBillboard", "billboardmode groundboard\nbillboardmode sky",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_eBillboard, EfBill_Groundboard); },
     "t : unknown billboard type 'sky'\n"},
    {"TextureIsLookedUpUnderEffects", "texture Spark",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_hTexture, tzStringHash("effects/spark")); }, nullptr},
    {"ModelAtTheEndOfItsLineIsNone", "model\nnumber 1 0",
     [](const EffectsTemplate& t) {
       // The name is looked for on the keyword's own line only. The "number" on the next line is
       // therefore still read as a keyword and not taken as a model name.
       EXPECT_EQ(t.m_uModelID, FX_NO_MODEL);
       EXPECT_EQ(t.m_rNumber.base, 1.0f);
     },
     nullptr},
    {"ModelNotInTheInventoryIsNone", "model nosuchmesh",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_uModelID, FX_NO_MODEL); }, nullptr},
    {"LinkLineIsSkippedWhole", "link number 9 9 texture x\nnumber 1 2",
     [](const EffectsTemplate& t) {
       // This check would pass even if "number 9 9" were read, since the next line overwrites it.
       // The texture check below is the one that shows the whole link line was skipped.
       EXPECT_EQ(t.m_rNumber.base, 1.0f);
       EXPECT_EQ(t.m_hTexture, FX_NO_TEXTURE);
     },
     nullptr},
    {"UnknownTokenIsReportedAndSkipped", "sparkle\nnumber 3 0",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_rNumber.base, 3.0f); },
     "t : unknown token in a template 'sparkle'\n"},
    {"RangeMissingItsSecondNumberIsIgnored", "number 7 1\nnumber 5",
     [](const EffectsTemplate& t) {
       // The incomplete "number 5" must change neither half. Storing the 5 and then failing on the
       // range would leave a mix of two lines, 5 with a range of 1.
       EXPECT_EQ(t.m_rNumber.base, 7.0f);
       EXPECT_EQ(t.m_rNumber.range, 1.0f);
     },
     "test.fx:3: 'number' needs two numbers"},
    {"RangeDoesNotReadTheNextLine", "velocity\n2 3",
     [](const EffectsTemplate& t) { EXPECT_EQ(t.m_rVelocity.base, 0.0f); }, "'velocity' needs two numbers"},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keywords, TemplateFragments, ::testing::ValuesIn(kFragments),
                         [](const ::testing::TestParamInfo<FragmentCase>& p) { return p.param.name; });

// ---- colour curves -------------------------------------------------------------------

TEST_F(TemplateFile, ColourKeysInterpolateBetweenKeys) {
  // Keys are written as index:value, with indices from 0 to 49. The three channels cover a full
  // ramp, a lone key and a ramp with a corner in the middle.
  ASSERT_TRUE(Load("begin c\nred 0:0 49:255\nalpha 10:255\ngreen 10:100 20:200 30:0\nend\n"));
  const EffectsTemplate* t = Get("c");
  ASSERT_NE(t, nullptr);
  // Interpolated values are truncated, not rounded: entry 48 is 255 * 48 / 49 = 249.79, stored as
  // 249. The last key's own entry is checked separately below.
  for (int i = 0; i < 49; ++i)
    EXPECT_EQ(t->m_cColour[i].c[TZ_COLOUR_RED], int(255.0 * i / 49.0 + 0.00001)) << "entry " << i;
  EXPECT_EQ(t->m_cColour[49].c[TZ_COLOUR_RED], 255);
  // One key has no partner to interpolate towards, so "10:255" writes nothing at all.
  for (int i = 0; i < FX_NUM_COLOUR_KEYS; ++i) EXPECT_EQ(t->m_cColour[i].c[TZ_COLOUR_ALPHA], 0) << "entry " << i;
  // Before the first key and after the last nothing is written.
  EXPECT_EQ(t->m_cColour[9].c[TZ_COLOUR_GREEN], 0);
  EXPECT_EQ(t->m_cColour[10].c[TZ_COLOUR_GREEN], 100);
  // Halfway from 100 at entry 10 to 200 at entry 20. Entry 25 is likewise halfway down from 200 to
  // 0.
  EXPECT_EQ(t->m_cColour[15].c[TZ_COLOUR_GREEN], 150);
  EXPECT_EQ(t->m_cColour[20].c[TZ_COLOUR_GREEN], 200);
  EXPECT_EQ(t->m_cColour[25].c[TZ_COLOUR_GREEN], 100);
  EXPECT_EQ(t->m_cColour[30].c[TZ_COLOUR_GREEN], 0);
  EXPECT_EQ(t->m_cColour[31].c[TZ_COLOUR_GREEN], 0);
  EXPECT_EQ(t->m_cColour[0].c[TZ_COLOUR_BLUE], 0);
}

TEST_F(TemplateFile, LaterLinesOfAChannelKeepEarlierEntries) {
  // Each line writes just the span between its own first and last key. The first two lines fill 0
  // to 10 and 20 to 30, and the gap between them is not bridged, so entry 15 stays 0.
  ASSERT_TRUE(Load("begin c\nblue 0:10 10:10\nblue 20:50 30:50\nblue 5:300\nend\n"));
  const EffectsTemplate* t = Get("c");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->m_cColour[3].c[TZ_COLOUR_BLUE], 10);
  EXPECT_EQ(t->m_cColour[10].c[TZ_COLOUR_BLUE], 10);
  EXPECT_EQ(t->m_cColour[15].c[TZ_COLOUR_BLUE], 0);
  EXPECT_EQ(t->m_cColour[25].c[TZ_COLOUR_BLUE], 50);
  // A single key changes nothing, not even its own entry.
  EXPECT_EQ(t->m_cColour[5].c[TZ_COLOUR_BLUE], 10);
}

TEST_F(TemplateFile, ValuesAreStoredAsTheirLowEightBits) {
  ASSERT_TRUE(Load("begin c\nred 0:300 1:256\nend\n"));
  const EffectsTemplate* t = Get("c");
  ASSERT_NE(t, nullptr);
  // 300 is 256 + 44, so 44 is stored. In the same way 256 leaves 0. Values above 255 wrap and are
  // not clamped.
  EXPECT_EQ(t->m_cColour[0].c[TZ_COLOUR_RED], 300 & 0xFF);
  EXPECT_EQ(t->m_cColour[1].c[TZ_COLOUR_RED], 0);
}

// A bad key is dropped on its own: the other keys of the same line are still used, and the load as
// a whole succeeds.
TEST_F(TemplateFile, BadColourKeysAreReportedWithFileAndLineAndIgnored) {
  const struct {
    const char* name;
    // The length limit applies to each half separately. "9999999" has seven characters, passes it
    // and is then refused for its range, while the eight characters of "12345678" are refused for
    // their length.
    const char* keys;
    const char* message;
  } cases[] = {
      {"IndexAboveTheCurve", "0:0 50:255 49:98", "test.fx:3: colour key index 50 is outside 0 to 49"},
      {"NegativeIndex", "0:0 -1:255 49:98", "test.fx:3: colour key index -1 is outside 0 to 49"},
      {"HugeIndex", "0:0 9999999:255 49:98", "test.fx:3: colour key index 9999999"},
      {"IndexHalfTooLong", "0:0 12345678:1 49:98", "test.fx:3: colour key '12345678:1' is longer than 7"},
      {"ValueHalfTooLong", "0:0 20:000000001 49:98", "test.fx:3: colour key '20:000000001' is longer than 7"},
      {"NoColon", "0:0 20-1 49:98", "test.fx:3: colour key '20-1' has no ':'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorCapture errors;
    ASSERT_TRUE(Load(std::string("begin c\n# the keys\nred ") + c.keys + "\nend\n"));
    const EffectsTemplate* t = Get("c");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(errors.Contains(c.message)) << errors.All();
    // The good keys still make their ramp: 0 to 98 over 49 entries.
    EXPECT_EQ(t->m_cColour[49].c[TZ_COLOUR_RED], 98);
    // The ramp rises by 98 / 49 = 2 per entry, so entry 10 holds 20. Had a key such as 20:1 been
    // accepted, the ramp would bend there and this entry would be 0.
    EXPECT_EQ(t->m_cColour[10].c[TZ_COLOUR_RED], 20);
    // TearDown runs once, after the whole loop, so each pass drops its own table before the next
    // one loads.
    fxUnloadTemplates();
  }
}

// ---- the file --------------------------------------------------------------------------

TEST_F(TemplateFile, NameIsLowerCasedAndHashed) {
  ASSERT_TRUE(Load("begin Fire\nnumber 1 0\nend\n"));
  EXPECT_NE(Get("fire"), nullptr);
  // The table holds the hash of "fire", and the lookup hashes "Fire" as written, so the two do not
  // meet.
  EXPECT_EQ(Get("Fire"), nullptr);
}

TEST_F(TemplateFile, LastTemplateWithoutEndIsLostAndTheOthersKept) {
  ErrorCapture errors;
  // A template is entered when its "end" is read. The text runs out inside b, which costs b alone;
  // the load still reports success.
  ASSERT_TRUE(Load("begin a\nend\nbegin b\nnumber 1 0\n"));
  EXPECT_NE(Get("a"), nullptr);
  EXPECT_EQ(Get("b"), nullptr);
}

TEST_F(TemplateFile, SecondTemplateOfOneNameIsNotEntered) {
  ErrorCapture errors;
  // "A" is lower-cased to "a" and so has the same hash. The first definition stays, which is why
  // the number is 1 and not 2.
  ASSERT_TRUE(Load("begin a\nnumber 1 0\nend\nbegin A\nnumber 2 0\nend\n"));
  ASSERT_NE(Get("a"), nullptr);
  EXPECT_EQ(Get("a")->m_rNumber.base, 1.0f);
}

TEST_F(TemplateFile, TokensOutsideTemplatesAreReported) {
  ErrorCapture errors;
  // A stray token is reported but does not stop the load; the template after it is still read.
  ASSERT_TRUE(Load("stray\nbegin a\nend\n"));
  EXPECT_TRUE(errors.Contains("EffectsTemplate: unrecognized token 'stray'\n")) << errors.All();
  EXPECT_NE(Get("a"), nullptr);
}

TEST_F(TemplateFile, LongTextureNameIsReportedAndGivesNone) {
  ErrorCapture errors;
  // The name is refused for its length, but just the texture is lost: the template itself is
  // entered with no texture.
  ASSERT_TRUE(Load("begin a\ntexture " + std::string(250, 'x') + "\nend\n"));
  ASSERT_NE(Get("a"), nullptr);
  EXPECT_EQ(Get("a")->m_hTexture, FX_NO_TEXTURE);
  EXPECT_TRUE(errors.Contains("test.fx:2: resource name")) << errors.All();
}

TEST_F(TemplateFile, ModelInTheInventoryIsKept) {
  // Static, because the test leaves the model in the global inventory when it ends.
  static glModel model = {};
  if (!glInventory.m_bCreated) glInventory.Create();
  // The entry outlives the test, so a repeated run in the same process finds it and must not add
  // it again.
  if (glInventory.GetModel(tzStringHash("effects/testdebris")) == nullptr)
    glInventory.AddModel(tzStringHash("effects/testdebris"), &model);
  ASSERT_TRUE(Load("begin a\nmodel TestDebris\nend\n"));
  ASSERT_NE(Get("a"), nullptr);
  // The stored id is the hash of the lower-cased name with "effects/" in front, the same key the
  // model was added under.
  EXPECT_EQ(Get("a")->m_uModelID, tzStringHash("effects/testdebris"));
}

TEST_F(TemplateFile, UnloadEmptiesTheTableAndIsHarmlessTwice) {
  ASSERT_TRUE(Load("begin a\nend\n"));
  EXPECT_TRUE(fxUnloadTemplates());
  EXPECT_EQ(Get("a"), nullptr);
  // Unloading with no table must still report success. TearDown relies on this as well, since it
  // unloads once more after this test.
  EXPECT_TRUE(fxUnloadTemplates());
}

TEST_F(TemplateFile, MissingFileMakesNoTable) {
  ErrorCapture errors;
  EXPECT_FALSE(fxLoadTemplateBundle("art/effects/no_such_file.fx"));
  // A lookup must also work when no table exists, giving null.
  EXPECT_EQ(fxGetTemplate(tzStringHash("a")), nullptr);
}

// ---- the quick form --------------------------------------------------------------------

TEST(QuickTemplate, BodyWithoutHeaderOrEndIsKept) {
  // The text has no "begin", no "end" and no final newline, so the end of the data has to close
  // the template.
  const std::string text = "number 3 1\nemitter sphere";
  EffectsTemplate* t = fxLoadSingleTemplate(HeapCopy(text), u32(text.size()));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->m_uHashID, tzStringHash("quickeffect"));
  EXPECT_EQ(t->m_rNumber.base, 3.0f);
  EXPECT_EQ(t->m_eEmitter, Emitter_Sphere);
  EXPECT_EQ(fxGetTemplate(tzStringHash("quickeffect")), nullptr) << "quick templates stay out of the table";
  // The table does not hold this template, so fxUnloadTemplates would not release it and the
  // caller has to.
  fxFreeTemplate(t);
}

TEST(QuickTemplate, EndStopsTheBody) {
  const std::string text = "number 3 1\nend\nnumber 9 9\n";
  EffectsTemplate* t = fxLoadSingleTemplate(HeapCopy(text), u32(text.size()));
  ASSERT_NE(t, nullptr);
  // A 9 here would mean that reading went on past "end".
  EXPECT_EQ(t->m_rNumber.base, 3.0f);
  fxFreeTemplate(t);
}

TEST(QuickTemplate, MissingFileGivesNone) {
  ErrorCapture errors;
  EXPECT_EQ(fxLoadSingleTemplate("effects/no_such_quick.txt"), nullptr);
}

// ---- random draws ------------------------------------------------------------------------

TEST(RandomizedValue, DrawsRangeHalfThenSignFromTheSeed) {
  // The effects seed is global and is overwritten below, so it is put back at the end to leave
  // other tests' draws unchanged.
  const u32 saved = uSeed;
  for (u32 start : {0x9184EB0Cu, 1u, 0x12345678u, 0xFFFFFFFFu}) {
    uSeed = start;
    // A private copy of the seed repeats the same draws next to the global one.
    u32 seed = start;
    // The order of the two draws matters: the size comes first, then the sign. With a range of 4
    // the size is at most 2, which gives the bounds 8 and 12 checked below.
    const f32 r = tzRandomf(0.5f * 4.0f, &seed);
    const u32 s = tzRandom(0x7FFFFFFFu, &seed);
    // The lowest bit of the second draw picks the sign: odd adds, even subtracts.
    const f32 expected = (s & 1u) ? 10.0f + r : 10.0f - r;
    EXPECT_EQ(RandomizedValue(10.0f, 4.0f), expected);
    EXPECT_EQ(uSeed, seed) << "both draws advance the effects seed";
    EXPECT_GE(expected, 8.0f);
    EXPECT_LE(expected, 12.0f);
  }
  uSeed = 5;
  u32 seed = 5;
  // With one argument there is a single draw and no sign, so the seed advances by one step instead
  // of two.
  EXPECT_EQ(RandomizedValue(3.0f), tzRandomf(3.0f, &seed));
  EXPECT_EQ(uSeed, seed);
  uSeed = saved;
}

}  // namespace
