// Time lines: slide clocks, instance validity, attribute overriding,
// keyframe tracks and sound cues, component instances.  Packages come from
// the package tool and load through the game's reader.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fefinder.h"
#include "tests/support/fe_test_support.h"

using namespace fetest;

namespace fetest {
// The list is shared by all tests in the program, so a test that counts sounds clears it first.
std::vector<u32>& PlayedSounds() {
  static std::vector<u32> played;
  return played;
}
}  // namespace fetest

// This body is the one the test program links for the animation code's sound calls. It notes the
// hash and plays nothing.
void FEAudio::PlayAnimAudioEvent(u32 hash) { fetest::PlayedSounds().push_back(hash); }

namespace {

// Wrapping adds and then subtracts floats, so 1.9 + 0.3 - 2 is only close to 0.2. Clocks that
// merely add quarters and halves are compared exactly instead.
constexpr float kTimeTolerance = 1e-5f;

// A package of one slide with the given play mode, start and duration.
std::string OneSlide(const char* mode, float start, float duration, const std::string& body = "  layer thing\n") {
  // The body goes inside the slide, so its lines need the two-space indent and a newline at the
  // end.
  return "slide main start=" + std::to_string(start) + " duration=" + std::to_string(duration) + " mode=" + mode +
         "\n" + body;
}

// This gives the slide that is active now, not the one called main. After a slide has been set by
// a name that does not exist it returns null.
TLSlide* Main(const Package& pkg) { return pkg.Presentation()->m_pActiveSlide; }

}  // namespace

// ---- clocks ----------------------------------------------------------------------------------

TEST(FETimeLine, LoopingSlidesTakeTheWholeEndOff) {
  struct Case {
    float start, duration, time, dt, expected;
  };
  // In the second case 2.9 + 0.3 is 3.2, and taking off 1 + 2 leaves 0.2; taking off the duration
  // alone would leave 1.2. In the last case the float sum is exactly 2, and a test for reaching
  // the end instead of passing it would give 0.
  const Case cases[] = {
      {0.0f, 2.0f, 1.9f, 0.3f, 0.2f},   // past the end: less start + duration
      {1.0f, 2.0f, 2.9f, 0.3f, 0.2f},   // the start goes too, not only the duration
      {1.0f, 2.0f, 0.5f, 0.3f, 0.8f},   // before the end nothing is taken off
      {0.0f, 2.0f, 1.7f, 0.3f, 2.0f},   // the end itself is not past it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " duration " << c.duration << " at " << c.time);
    Package pkg(OneSlide("loop", c.start, c.duration));
    ASSERT_NE(pkg.get(), nullptr);
    // The clock is set directly, so one Update() shows the effect of a single step.
    pkg.Presentation()->m_fCurrentTime = c.time;
    pkg->Update(c.dt);
    EXPECT_NEAR(pkg.Presentation()->m_fCurrentTime, c.expected, kTimeTolerance);
    EXPECT_EQ(Main(pkg)->GetCurrentTime(), pkg.Presentation()->m_fCurrentTime) << "the slide is told the time";
  }
}

TEST(FETimeLine, StopAtEndHoldsAtStartPlusDurationUntilSetAgain) {
  Package pkg(OneSlide("stop", 1.0f, 2.0f));
  ASSERT_NE(pkg.get(), nullptr);
  // Fifty steps of 0.25 make 12.5 seconds, far beyond the end at 3. The held time is compared
  // exactly because the clock is set to the end and not merely kept near it.
  for (int i = 0; i < 50; ++i) pkg->Update(0.25f);
  EXPECT_EQ(pkg.Presentation()->m_fCurrentTime, 3.0f);
  // Slide names are matched without regard to case. Setting the slide that is already active
  // restarts its clock, and it restarts at 0, not at the slide's start of 1.
  pkg.Presentation()->SetActiveSlide("MAIN");
  EXPECT_EQ(pkg.Presentation()->m_fCurrentTime, 0.0f);
  EXPECT_EQ(pkg.Presentation()->m_pActiveSlide, Main(pkg));
  pkg->Update(0.5f);
  EXPECT_EQ(pkg.Presentation()->m_fCurrentTime, 0.5f);
}

TEST(FETimeLine, OtherPlayModesRunOnAndNoSlideRunsNothing) {
  Package pkg(OneSlide("stop", 0.0f, 1.0f));
  ASSERT_NE(pkg.get(), nullptr);
  // The value is neither the stop nor the loop mode. With an end at 1, stopping would give 1 and
  // looping would give 4, so 5 shows that the time was left alone.
  Main(pkg)->m_uPlayMode = static_cast<eTimeLinePlayMode>(7);
  pkg->Update(5.0f);
  EXPECT_EQ(pkg.Presentation()->m_fCurrentTime, 5.0f);
  // An unknown name is not ignored: it leaves no active slide and a clock at 0. The update after
  // it must cope with the null slide and leave the clock where it is.
  pkg.Presentation()->SetActiveSlide("absent");
  EXPECT_EQ(pkg.Presentation()->m_pActiveSlide, nullptr);
  pkg->Update(1.0f);
  EXPECT_EQ(pkg.Presentation()->m_fCurrentTime, 0.0f);
}

TEST(FETimeLine, InstancesAreValidWithinATenThousandthOfTheirWindow) {
  // The window runs from 1 to 3, with 0.0001 allowed on either side. 0.99995 is 0.00005 early and
  // counts as inside; 0.9998 is 0.0002 early and does not. The times keep clear of the tolerance
  // itself, where float rounding would decide.
  Package pkg(OneSlide("stop", 0.0f, 4.0f, "  layer window start=1 duration=2\n"));
  ASSERT_NE(pkg.get(), nullptr);
  const TLInstance* inst = At(Main(pkg), {"window"});
  ASSERT_NE(inst, nullptr);
  EXPECT_TRUE(inst->IsValidAtTime(0.99995f));
  EXPECT_TRUE(inst->IsValidAtTime(1.0f));
  EXPECT_TRUE(inst->IsValidAtTime(3.00005f));
  EXPECT_FALSE(inst->IsValidAtTime(0.9998f));
  EXPECT_FALSE(inst->IsValidAtTime(3.0002f));
}

// ---- attributes -------------------------------------------------------------------------------

TEST(FETimeLine, OverloadedAttributesApplyOnlyWhereTheirFlagIsSet) {
  // An instance reads each attribute from itself if its overload flag is set and from its library
  // object if not. The first instance sets nothing of its own and the second only a position, so
  // both kinds of read can be seen.
  const char* text = R"(library
  image box texture=fe/box pos=1,2,3 scale=2,2,2 colour=1,2,3,4
slide main duration=1
  image plain lib=box
  image moved lib=box pos=7,8,9
)";
  Package pkg{std::string(text)};
  ASSERT_NE(pkg.get(), nullptr);
  TLInstance* plain = At(Main(pkg), {"plain"});
  TLInstance* moved = At(Main(pkg), {"moved"});
  EXPECT_EQ(plain->GetPosition().x, 1.0f);
  EXPECT_EQ(moved->GetPosition().x, 7.0f);
  EXPECT_EQ(moved->GetScale().x, 2.0f) << "unflagged: the library's";
  EXPECT_EQ(moved->m_overloadFlags, TL_OVERLOAD_POSITION);
  // Each setter stores the value on the instance and adds its own flag to those already set, so
  // the colour set below leaves the scale overloaded.
  plain->SetAssetScale(5.0f, 5.0f, 5.0f);
  EXPECT_EQ(plain->GetScale().y, 5.0f);
  EXPECT_EQ(plain->m_overloadFlags, TL_OVERLOAD_SCALE);
  // Both instances refer to the same library object, so writing through to it would change the
  // other instance too.
  EXPECT_EQ(plain->GetLibRefObject()->GetScale().y, 2.0f) << "the library object keeps its own";
  tzColour red;
  red.Set(255, 0, 0, 255);
  plain->SetAssetColour(red);
  EXPECT_EQ(plain->GetColour().c[0], 255);
  EXPECT_EQ(plain->m_overloadFlags, TL_OVERLOAD_SCALE | TL_OVERLOAD_COLOUR);
}

// ---- tracks ---------------------------------------------------------------------------------------

TEST(FETimeLine, VectorTracksRunLinearlyAndStopAtAHoldKey) {
  const char* text = R"(slide main duration=10
  layer mover
  layer holder
  layer runner
  key mover position 1:0,0,0 3:10,20,-40
  key holder scale 0:1,1,1 1:3,3,3 hold 2:9,9,9
  key runner position 0:0,0,0 1:2,0,0
)";
  Package pkg{std::string(text)};
  ASSERT_NE(pkg.get(), nullptr);
  TLSlide* slide = Main(pkg);
  TLInstance* mover = At(slide, {"mover"});
  TLInstance* holder = At(slide, {"holder"});
  TLInstance* runner = At(slide, {"runner"});
  struct Case {
    float t, moverX, holderScale, runnerX;
  };
  // At t = 2 the mover is half way from its key at 1 to its key at 3, so x is 5. The holder stays
  // at the 3 of its hold key and never moves towards the 9. The runner gains 2 a second and has no
  // end, so it reaches 4, and 6 at t = 3.
  const Case cases[] = {
      {0.0f, 0.0f, 1.0f, 0.0f},    // before the first key: held at it
      {2.0f, 5.0f, 3.0f, 4.0f},    // half way; the hold key stops the scale; past the last key it runs on
      {3.0f, 10.0f, 3.0f, 6.0f},
      {0.5f, 0.0f, 2.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t);
    // The time is set and the update adds nothing to it. The last case goes back from 3 to 0.5, so
    // a track must find its segment from the time given and not go on from the one it used last.
    slide->m_fCurrentTime = c.t;
    slide->Update(0.0f);
    EXPECT_NEAR(mover->GetPosition().x, c.moverX, 1e-4f);
    EXPECT_NEAR(holder->GetScale().x, c.holderScale, 1e-4f);
    EXPECT_NEAR(runner->GetPosition().x, c.runnerX, 1e-4f);
  }
  slide->m_fCurrentTime = 2.0f;
  slide->Update(0.0f);
  EXPECT_NEAR(mover->GetPosition().z, -20.0f, 1e-4f);
  // A track writes through the instance's own attributes, so the position is marked as overloaded;
  // without the flag the instance would go on showing its library value.
  EXPECT_EQ(mover->m_overloadFlags & TL_OVERLOAD_POSITION, TL_OVERLOAD_POSITION);
}

TEST(FETimeLine, KeysAtMinusOneAreNotTakenForHoldKeys) {
  // a's first segment stays at x = -1, so its straight-line controls would
  // both be -1 and the track would stop there as at a hold key; b's last key
  // is at -1, so its controls would mark it a hold key and stop it there.
  Package pkg{std::string(
      "slide main duration=3\n  layer a\n  layer b\n"
      "  key a position 0:-1,0,0 1:-1,0,0 2:5,0,0\n  key b position 0:1,0,0 1:-1,0,0\n")};
  ASSERT_NE(pkg.get(), nullptr);
  TLSlide* slide = Main(pkg);
  // At 1.5 a is half way from -1 to 5, which is 2. b falls by 2 a second from 1, so it has reached
  // -2. If either were taken for a hold, it would still be at -1.
  slide->m_fCurrentTime = 1.5f;
  slide->Update(0.0f);
  EXPECT_NEAR(At(slide, {"a"})->GetPosition().x, 2.0f, 1e-4f);
  EXPECT_NEAR(At(slide, {"b"})->GetPosition().x, -2.0f, 1e-4f) << "past its last key it runs on";
}

TEST(FETimeLine, AOneKeyVectorTrackRestsAtItsKey) {
  // Past its only key a vector track would divide by a segment of no length;
  // it keeps the key's values instead.
  Package pkg{std::string("slide main duration=5\n  layer one\n  key one position 1:4,5,6\n")};
  ASSERT_NE(pkg.get(), nullptr);
  TLSlide* slide = Main(pkg);
  TLInstance* one = At(slide, {"one"});
  // These times lie before, on and after the key. The values are compared exactly because nothing
  // is interpolated.
  for (float t : {0.0f, 1.0f, 3.0f}) {
    slide->m_fCurrentTime = t;
    slide->Update(0.0f);
    EXPECT_EQ(one->GetPosition().x, 4.0f) << "t " << t;
    EXPECT_EQ(one->GetPosition().z, 6.0f) << "t " << t;
  }
}

TEST(FETimeLine, OpacityTracksWriteTheAlphaAndNothingElse) {
  const char* text = R"(library
  image box texture=fe/box colour=10,20,30,40
slide main duration=4
  image faded lib=box
  image single lib=box
  key faded opacity 0:0 2:200
  key single opacity 1:100
)";
  Package pkg{std::string(text)};
  ASSERT_NE(pkg.get(), nullptr);
  TLSlide* slide = Main(pkg);
  TLInstance* faded = At(slide, {"faded"});
  TLInstance* single = At(slide, {"single"});
  // Half way from 0 to 200 gives an alpha of 100. The overload flag covers the whole colour, so
  // writing the alpha has to bring the library's red, green and blue along; otherwise the instance
  // would show whatever its own colour held before.
  slide->m_fCurrentTime = 1.0f;
  slide->Update(0.0f);
  const tzColour& c = faded->GetColour();
  EXPECT_EQ(c.c[3], 100);
  EXPECT_EQ(c.c[0], 10) << "the other channels stay";
  EXPECT_EQ(faded->m_overloadFlags, TL_OVERLOAD_COLOUR);
  // A one-key float track never writes.
  for (float t : {0.0f, 1.0f, 2.0f}) {
    slide->m_fCurrentTime = t;
    slide->Update(0.0f);
    EXPECT_EQ(single->m_overloadFlags, 0u) << "t " << t;
    EXPECT_EQ(single->GetColour().c[3], 40) << "t " << t;
  }
  // Before its first key a float track writes nothing either.
  faded->m_overloadFlags = 0;
  // The list pointer's next is the first track, here the one for faded. The same step leads to the
  // first key of a track and to the first child of a slide.
  FEAnimation* track = slide->m_pAnimationListHead->next;
  // The first key is moved from 0 to 0.5, so that 0.25 lies before it.
  track->GetFloatKeys()->next->pKeyFrameData.m_fTime = 0.5f;
  slide->m_fCurrentTime = 0.25f;
  track->Update(0.25f);
  EXPECT_EQ(faded->m_overloadFlags, 0u);
}

TEST(FETimeLine, OpacityValuesConvertSafelyAndMinusOneChangesNothing) {
  Package pkg{std::string("slide main duration=4\n  layer a\n  key a opacity 0:0 1:10\n")};
  ASSERT_NE(pkg.get(), nullptr);
  TLSlide* slide = Main(pkg);
  TLInstance* a = At(slide, {"a"});
  FEAnimation* track = slide->m_pAnimationListHead->next;
  // A reference into the track itself, so each case can change the value in place without building
  // a package. At t = 0 the result is this key's value alone, with nothing mixed in from the
  // second key.
  FEAnimationKeyframe& key = track->GetFloatKeys()->next->pKeyFrameData;   // the first key, read at t = 0
  struct Case {
    float value;
    int alpha;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Truncated, low eight bits, saturating as the console converted.
  const Case cases[] = {{300.0f, 44}, {255.9f, 255}, {-1.5f, 255}, {1e10f, 255}, {-1e10f, 0}, {nan, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    key.m_fPoint = c.value;
    track->Update(0.0f);
    EXPECT_EQ(a->GetColour().c[3], c.alpha);
  }
  tzColour before = a->GetColour();
  // The case before left the alpha at 0. Converted like the others, -1 would give 255, so an
  // unchanged 0 shows that the value is skipped before any conversion.
  key.m_fPoint = -1.0f;
  track->Update(0.0f);
  EXPECT_EQ(a->GetColour().c[3], before.c[3]) << "exactly -1 changes nothing";
}

TEST(FETimeLine, ASoundCuePlaysOnceWhenItsAlphaFallsBelow204) {
  Package pkg{std::string("slide main duration=4\n  layer sfx_whoosh\n  key sfx_whoosh opacity 0:255 1:230 2:150 3:255\n")};
  ASSERT_NE(pkg.get(), nullptr);
  TLSlide* slide = Main(pkg);
  TLInstance* cue = At(slide, {"sfx_whoosh"});
  PlayedSounds().clear();
  // 255, 230, 150, then 202.5 (still below), 255, and down to 150 again.
  for (float t : {0.0f, 1.0f, 2.0f, 2.5f, 3.0f, 2.0f}) {
    slide->m_fCurrentTime = t;
    slide->Update(0.0f);
  }
#if TZ_RELEASE
  // The release program plays cues from its sound keys, and the track only
  // writes the alpha.
  EXPECT_TRUE(PlayedSounds().empty());
  EXPECT_TRUE(cue->IsVisible());
#else
  ASSERT_EQ(PlayedSounds().size(), 2u) << "once on the way down (not again while below), once more after going back up";
  // The sound is identified by the lower-case hash of the layer's own name.
  EXPECT_EQ(PlayedSounds()[0], tzStringLowerHash("sfx_whoosh"));
  EXPECT_FALSE(cue->IsVisible());
  PlayedSounds().clear();
  // Falling from 230 to 210 and rising again plays nothing.
  FEAnimation* track = slide->m_pAnimationListHead->next;
  fAnimationKeyframe* k = track->GetFloatKeys()->next;
  // This is the third key, at t = 2. Raising it from 150 to 210 keeps the whole track above 204.
  // The first step below, at 255, also brings the cue back up from where the loop above left it.
  k->next->next->pKeyFrameData.m_fPoint = 210.0f;
  for (float t : {0.0f, 1.0f, 2.0f, 3.0f}) {
    slide->m_fCurrentTime = t;
    slide->Update(0.0f);
  }
  EXPECT_TRUE(PlayedSounds().empty());
#endif
}

TEST(FETimeLine, TracksRunWhateverTheValidityOfTheirTarget) {
  Package pkg{std::string("slide main duration=4\n  layer late start=3 duration=1\n  key late position 0:0,0,0 2:2,0,0\n")};
  ASSERT_NE(pkg.get(), nullptr);
  TLSlide* slide = Main(pkg);
  // The layer's window opens at 3, yet at 1 its track has already moved it half way to the key at
  // 2. An instance therefore has its proper place when its window opens.
  slide->m_fCurrentTime = 1.0f;
  slide->Update(0.0f);
  EXPECT_NEAR(At(slide, {"late"})->GetPosition().x, 1.0f, 1e-5f);
}

// ---- components ----------------------------------------------------------------------------------

namespace {

// The light is used three times: by one, by two, and by the inner instance inside the lamp. The
// nested lamp sits in a layer, so its path has two names. The slides called shade and main last 10
// seconds, so no clock that runs on them reaches its end in these tests.
const char* kComponents = R"(library
  component light
    slide on duration=1 mode=loop
      layer bulb
      key bulb position 0:0,0,0 1:10,0,0
    slide off duration=1
      layer bulb
  component lamp
    slide shade duration=10
      component inner lib=light
slide main duration=10
  component one lib=light
  component two lib=light
  layer shelf
    component nested lib=lamp
)";

}  // namespace

TEST(FETimeLine, ComponentInstancesShareTheSlideAndKeepTheirOwnClocks) {
  Package pkg{std::string(kComponents)};
  ASSERT_NE(pkg.get(), nullptr);
  TLSlide* slide = Main(pkg);
  auto* one = static_cast<TLComponentInstance*>(At(slide, {"one"}));
  auto* two = static_cast<TLComponentInstance*>(At(slide, {"two"}));
  auto* nested = static_cast<TLComponentInstance*>(At(slide, {"shelf", "nested"}));
  ASSERT_NE(nested, nullptr);
  // The active slide belongs to the component and is shared by its instances; only the clock is
  // the instance's own.
  EXPECT_EQ(one->GetActiveSlide(), two->GetActiveSlide());
  EXPECT_EQ(one->GetActiveSlide()->m_hashID, tzStringLowerHash("on"));
  // The lamp's slide has a single child, and the list's next leads to it.
  auto* inner = static_cast<TLComponentInstance*>(nested->GetActiveSlide()->pChildren->next);
  // The different starting times show which clocks moved and how often. After a step of 0.25, two
  // stands at 0.5 and the inner light at 0.75; an inner light updated twice would show 1.0.
  two->m_fCurrentTime = 0.25f;
  inner->m_fCurrentTime = 0.5f;
  pkg->Update(0.25f);
  EXPECT_EQ(one->m_fCurrentTime, 0.25f);
  EXPECT_EQ(two->m_fCurrentTime, 0.5f);
  // A component inside a component advances once per update of its parent.
  EXPECT_EQ(nested->m_fCurrentTime, 0.25f);
  EXPECT_EQ(inner->m_fCurrentTime, 0.75f);
  EXPECT_EQ(one->GetActiveSlide()->GetCurrentTime(), 0.75f) << "the time of the one updated last, inside the lamp";
  // Setting a slide restarts the instance's clock.
  one->SetActiveSlide("OFF");
  EXPECT_EQ(one->m_fCurrentTime, 0.0f);
  EXPECT_EQ(two->GetActiveSlide()->m_hashID, tzStringLowerHash("off"));
  // This overload takes the slide itself and not a name; the slide comes from the component's own
  // children.
  one->SetActiveSlide(Named(one->GetComponent()->pChildren, "on"));
  EXPECT_EQ(two->GetActiveSlide()->m_hashID, tzStringLowerHash("on"));
}

TEST(FETimeLine, AMissingComponentSlideStopsItsInstances) {
  Package pkg{std::string(kComponents)};
  ASSERT_NE(pkg.get(), nullptr);
  TLSlide* slide = Main(pkg);
  auto* one = static_cast<TLComponentInstance*>(At(slide, {"one"}));
  // The bulb is fetched while the slide is still active, because afterwards GetActiveSlide()
  // returns null and there is no way to it through the instance.
  TLInstance* bulb = one->GetActiveSlide()->pChildren->next;
  pkg->Update(0.5f);
  EXPECT_NEAR(bulb->GetPosition().x, 5.0f, 1e-4f);
  // The unknown name clears the slide on the component itself, so every light stops, not only this
  // one. If the other lights still ran the slide, their clocks would reach 0.75 and move the bulb
  // on to 7.5.
  one->SetActiveSlide("absent");
  EXPECT_EQ(one->GetActiveSlide(), nullptr);
  EXPECT_EQ(one->GetComponent()->GetActiveSlide(), nullptr);
  pkg->Update(0.25f);
  EXPECT_EQ(one->m_fCurrentTime, 0.0f) << "no active slide: the clock stands";
  EXPECT_NEAR(bulb->GetPosition().x, 5.0f, 1e-4f) << "and the slide's tracks are not run";
}

// ---- finding ------------------------------------------------------------------------------------------

TEST(FEFinder, FindsPathsOfSixLevelsAndOnlyObjectsOfTheClassAskedFor) {
  // Each deeper indent is a child of the line above, so the path from a to g crosses layers, an
  // image, a text and a group. Any kind of instance may have children.
  const char* text = R"(library
  image box texture=fe/box
  text words font=f
slide main duration=1
  layer a
    layer b
      layer c
        layer d
          image e lib=box
            text f lib=words
              group g
)";
  Package pkg{std::string(text)};
  ASSERT_NE(pkg.get(), nullptr);
  FEPresentation* pres = pkg.Presentation();
  TLSlide* slide = Main(pkg);
  // From a presentation the first name is a slide; from a slide or an instance it is a child. The
  // capital E shows that the names are hashed in lower case.
  TLImageInstance* e = FEFinder<TLImageInstance, TLAT_IMAGE>::Find(pres, "main", "a", "b", "c", "d", "E");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_hashID, tzStringLowerHash("e"));
  TLTextInstance* f = FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, "a", "b", "c", "d", "e", "f");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetType(), TLAT_TEXT);
  // The extra parentheses are needed because the preprocessor would otherwise split the macro's
  // arguments at the comma between the template arguments.
  EXPECT_EQ((FEFinder<TLInstance, TLAT_GROUP>::Find(At(slide, {"a"}), "b", "c", "d", "e", "f", "g")),
            At(slide, {"a", "b", "c", "d", "e", "f", "g"}));
  // Another class at the end of the path: null, not a pointer of the wrong type.
  EXPECT_EQ((FEFinder<TLTextInstance, TLAT_TEXT>::Find(pres, "main", "a", "b", "c", "d", "e")), nullptr);
  EXPECT_EQ((FEFinder<TLComponentInstance, TLAT_COMPONENT>::Find(slide, "a")), nullptr);
  // For TLInstance the second template argument does not narrow the search: the object at the end
  // is an image, and it is returned although text was named. Only the more specific classes are
  // checked.
  EXPECT_EQ((FEFinder<TLInstance, TLAT_TEXT>::Find(pres, "main", "a", "b", "c", "d", "e")), At(slide, {"a", "b", "c", "d", "e"}));
  // A path stopping at a slide gives the slide, to whoever asks for one.
  EXPECT_EQ((FEFinder<TLSlide, 0>::Find(pres, "main")), slide);
  // A slide is not an instance, so a path that ends at one gives null here.
  EXPECT_EQ((FEFinder<TLInstance, TLAT_LAYER>::Find(pres, "main")), nullptr);
  // An absent name anywhere on the path.
  EXPECT_EQ((FEFinder<TLInstance, TLAT_LAYER>::Find(pres, "nope", "a")), nullptr);
  // The first layer exists but has no child called x, so a failure at the last name gives null
  // just as one at the first name does.
  EXPECT_EQ((FEFinder<TLInstance, TLAT_LAYER>::Find(pres, "main", "a", "x")), nullptr);
  // This form takes hashes that are ready made, so the caller has to use the lower-case hash
  // itself.
  EXPECT_EQ((FEFinder<TLInstance, TLAT_LAYER>::_Find(slide, tzStringLowerHash("a"), tzStringLowerHash("b"))),
            At(slide, {"a", "b"}));
  // A null list counts as an empty one, which is what a search below an object without children
  // needs.
  EXPECT_EQ(FindItemByHashID<TLInstance>(nullptr, 1u), nullptr);
}
