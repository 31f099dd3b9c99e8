// Tweens: the frame on which a tween shows its end and the one on which it
// ends, delays either side of zero, chains and their clocks, clearing all
// chains or one object's, and the elastic curves' ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/src/fe/fetween.h"

namespace {

// What a setter and the done functions saw.
struct Target {
  // A row is added per call, so the size tells how often the setter ran and the last row what it
  // was given.
  std::vector<std::vector<f32>> values;   // one entry per setter call
  // Must equal the value count passed to createTween, because Set copies this many floats from the
  // pointer it gets.
  int count = 1;
};
// Names in the order in which the done functions ran, so both order and repeats can be checked.
std::vector<std::string> g_Done;
// Tells a value computed by the curve from a start or end value that was handed over as it is.
int g_EaseCalls = 0;

void Set(void* object, float* values) {
  auto* target = static_cast<Target*>(object);
  target->values.emplace_back(values, values + target->count);
}
// The parameter is a string literal whose const was cast away for setDoneCallFunc; it is only read
// here.
void Done(void* param) { g_Done.push_back(static_cast<const char*>(param)); }
float CountedLinear(float t, float b, float c, float d) {
  ++g_EaseCalls;
  return TweenFunctions::linear(t, b, c, d);
}

class TweenTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_Done.clear();
    g_EaseCalls = 0;
  }
  // The start and end arrays are locals that are gone when this returns, so createTween has to
  // take the values, not the pointers. The tween is created but not started.
  FETweener* Tween(Target* target, f32 from, f32 to, f32 duration, f32 delay = 0.0f,
                   FETweenFunc easing = &CountedLinear) {
    const f32 start[1] = {from};
    const f32 end[1] = {to};
    return m_manager.createTween(start, end, duration, delay, 1, easing, target, &Set);
  }
  static f32 Last(const Target& t) { return t.values.empty() ? -99.0f : t.values.back()[0]; }
  // The manager keeps two rings, all tweens and the active ones; a finished or cleared chain must
  // have left both.
  bool Empty() const { return m_manager.m_tweenList.IsEmpty() && m_manager.m_activeTweenList.IsEmpty(); }

  FETweenManager m_manager;
};

TEST_F(TweenTest, ATweenShowsItsEndOnTheFrameItPassesAndEndsOnTheNext) {
  Target a, b;
  FETweener* first = Tween(&a, 0.0f, 1.0f, 0.15f);
  FETweener* second = Tween(&b, 10.0f, 20.0f, 1.0f);
  // Only the first tween is started by hand; the second gets its start from the chain.
  first->setNextTween(second);
  first->setDoneCallFunc(&Done, const_cast<char*>("first"));
  m_manager.startTween(first);

  m_manager.Update(0.1f);
  ASSERT_EQ(a.values.size(), 1u);
  EXPECT_NEAR(Last(a), 0.1f / 0.15f, 1e-5f) << "eased at 0.1 s";
  EXPECT_EQ(g_EaseCalls, 1);

  m_manager.Update(0.1f);
  ASSERT_EQ(a.values.size(), 2u);
  EXPECT_EQ(Last(a), 1.0f) << "exactly the end at 0.2 s";
  EXPECT_EQ(g_EaseCalls, 1) << "the curve is not evaluated on the frame that passes the end";
  EXPECT_TRUE(g_Done.empty());
  EXPECT_TRUE(b.values.empty());

  m_manager.Update(0.1f);
  EXPECT_EQ(a.values.size(), 3u);
  EXPECT_EQ(Last(a), 1.0f);
  EXPECT_EQ(g_Done, std::vector<std::string>{"first"}) << "ended on the next update";
  // The successor starts where its predecessor's curve ended (0.15 s) and is
  // advanced in the same walk: 0.2 + 0.1 - 0.15 into its second.
  ASSERT_EQ(b.values.size(), 1u);
  EXPECT_NEAR(Last(b), 10.0f + 10.0f * 0.15f, 1e-4f);
  // The first tween has already left the active ring within the update that ended it.
  EXPECT_EQ(m_manager.m_activeTweenList.GetHead()->entry, second);

  m_manager.Update(0.1f);
  EXPECT_EQ(a.values.size(), 3u) << "the ended tween is gone";
  // Another 0.1 s makes 0.25 s into the second tween: 10 + 10 * 0.25.
  EXPECT_NEAR(Last(b), 12.5f, 1e-4f);
}

TEST_F(TweenTest, ANegativeDelayStartsPartWayIntoTheCurve) {
  Target a, b;
  FETweener* first = Tween(&a, 0.0f, 1.0f, 0.2f);
  // The follow-on's clock begins at the first tween's end, 0.2 s, and the delay of -0.3 moves its
  // curve's start to -0.1 s.
  FETweener* second = Tween(&b, 0.0f, 1.0f, 0.4f, -0.3f);
  first->setNextTween(second);
  m_manager.startTween(first);
  m_manager.Update(0.2f);
  EXPECT_EQ(Last(a), 1.0f);
  // A step of zero ends the first tween without adding time, so the 0.3 s seen in the second come
  // from the delay alone.
  m_manager.Update(0.0f);
  ASSERT_EQ(b.values.size(), 1u);
  EXPECT_NEAR(Last(b), 0.75f, 1e-5f) << "0.3 s into a 0.4 s curve";
}

TEST_F(TweenTest, APositiveDelayHoldsTheStartValues) {
  Target a;
  m_manager.startTween(Tween(&a, 5.0f, 7.0f, 0.2f, 0.2f));
  m_manager.Update(0.1f);
  EXPECT_EQ(Last(a), 5.0f);
  EXPECT_EQ(g_EaseCalls, 0);
  // At 0.3 s, 0.2 s of delay are over and 0.1 s of the 0.2 s curve has run: halfway from 5 to 7.
  m_manager.Update(0.2f);
  EXPECT_NEAR(Last(a), 6.0f, 1e-5f);
  m_manager.Update(0.1f);
  EXPECT_EQ(Last(a), 7.0f);
}

TEST_F(TweenTest, FourValuesMoveTogether) {
  Target a;
  a.count = 4;
  const f32 start[4] = {0.0f, 10.0f, -4.0f, 1.0f};
  const f32 end[4] = {1.0f, 0.0f, 4.0f, 1.0f};
  m_manager.startTween(m_manager.createTween(start, end, 1.0f, 0.0f, 4, &TweenFunctions::linear, &a, &Set));
  m_manager.Update(0.5f);
  ASSERT_EQ(a.values.size(), 1u);
  // Halfway in each value, for example -4 + 8 * 0.5 = 0; the fourth has equal ends and stays 1.
  EXPECT_EQ(a.values[0], (std::vector<f32>{0.5f, 5.0f, 0.0f, 1.0f}));
}

TEST_F(TweenTest, ClearingAChainInItsFirstTweenEndsItOnceAndEmptiesTheRings) {
  Target a, b;
  FETweener* first = Tween(&a, 0.0f, 1.0f, 0.5f);
  FETweener* second = Tween(&b, 2.0f, 3.0f, 0.5f, 0.25f);
  first->setNextTween(second);
  first->setDoneCallFunc(&Done, const_cast<char*>("first"));
  second->setDoneCallFunc(&Done, const_cast<char*>("chain"));
  m_manager.startTween(first);
  // The first tween is 0.1 s into its 0.5 s and the second has not begun, so clearing has to
  // finish a running tween and a waiting one, whose delay is skipped.
  m_manager.Update(0.1f);

  m_manager.clearTweens();
  EXPECT_EQ(g_Done, (std::vector<std::string>{"first", "chain"})) << "in chain order, each once";
  EXPECT_EQ(Last(a), 1.0f);
  EXPECT_EQ(Last(b), 3.0f);
  EXPECT_TRUE(Empty());
  // A further update must find nothing left to end a second time.
  m_manager.Update(0.1f);
  EXPECT_EQ(g_Done.size(), 2u);
}

TEST_F(TweenTest, ClearingOneObjectLeavesTheOthersRunning) {
  Target a, b, c;
  FETweener* mine = Tween(&a, 0.0f, 1.0f, 1.0f);
  FETweener* next = Tween(&a, 1.0f, 2.0f, 1.0f);
  mine->setNextTween(next);
  // The done function sits on the second tween alone, so a single "a" shows that clearing went
  // through to the end of the chain.
  next->setDoneCallFunc(&Done, const_cast<char*>("a"));
  FETweener* other = Tween(&b, 0.0f, 1.0f, 1.0f);
  other->setDoneCallFunc(&Done, const_cast<char*>("b"));
  FETweener* third = Tween(&c, 0.0f, 1.0f, 1.0f);
  third->setDoneCallFunc(&Done, const_cast<char*>("c"));
  m_manager.startTween(other);
  // Started between the other two, so that clearing takes a chain out from among running ones.
  m_manager.startTween(mine);
  m_manager.startTween(third);
  m_manager.Update(0.5f);

  m_manager.clearTweensOnObj(&a);
  EXPECT_EQ(g_Done, std::vector<std::string>{"a"});
  EXPECT_EQ(Last(a), 2.0f);
  EXPECT_NEAR(Last(b), 0.5f, 1e-5f) << "the others had an update by 0 s";
  EXPECT_EQ(b.values.size(), 2u);
  EXPECT_FALSE(m_manager.m_activeTweenList.IsEmpty());
  m_manager.clearTweensOnObj(&b);
  m_manager.clearTweensOnObj(&c);
  EXPECT_EQ(g_Done, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(Empty());
}

TEST_F(TweenTest, PendingTweensDieWithTheirManager) {
  Target a;
  {
    // The inner scope destroys this manager while one tween is running and its successor has not
    // started.
    FETweenManager manager;
    const f32 from[1] = {0.0f};
    const f32 to[1] = {1.0f};
    FETweener* t = manager.createTween(from, to, 1.0f, 0.0f, 1, &TweenFunctions::linear, &a, &Set);
    t->setNextTween(manager.createTween(from, to, 1.0f, 0.0f, 1, &TweenFunctions::linear, &a, &Set));
    manager.startTween(t);
    manager.Update(0.1f);
  }
  // The leak checker of the sanitised build sees whether both were freed.
  EXPECT_EQ(a.values.size(), 1u);
}

TEST(TweenFunctionsTest, ElasticCurvesHitTheirEndsExactlyAndOvershootBetween) {
  // The arguments are start value, change and duration, so the end is b + c = 5, not c.
  const f32 b = 2.0f, c = 3.0f, d = 0.8f;
  EXPECT_EQ(TweenFunctions::easeoutelastic(0.0f, b, c, d), b);
  EXPECT_EQ(TweenFunctions::easeoutelastic(d, b, c, d), b + c);
  EXPECT_EQ(TweenFunctions::easeinelastic(0.0f, b, c, d), b);
  EXPECT_EQ(TweenFunctions::easeinelastic(d, b, c, d), b + c);
  // 0.4 of 0.8 s is half the duration: 2 + 3 * 0.5 = 3.5.
  EXPECT_EQ(TweenFunctions::linear(0.4f, b, c, d), b + c * 0.5f);

  f32 highest = -1e9f;
  // Samples run from 1/80 to 79/80 of the duration and leave out both ends, which were checked
  // above.
  for (int i = 1; i < 80; ++i) {
    const f32 v = TweenFunctions::easeoutelastic(d * static_cast<f32>(i) / 80.0f, b, c, d);
    if (v > highest) highest = v;
  }
  // The peak must pass 5.3, that is the end plus a tenth of the change.
  EXPECT_GT(highest, b + c + 0.1f * c) << "overshoots the end";
  EXPECT_NEAR(TweenFunctions::easeoutelastic(0.97f * d, b, c, d), b + c, 0.02f * c) << "and settles";
  // Near its start the in-curve stays close to b.
  EXPECT_NEAR(TweenFunctions::easeinelastic(0.03f * d, b, c, d), b, 0.02f * c);
}

TEST_F(TweenTest, ALinearSecondInQuartersEndsOnTheFifthUpdateAndAFollowOnKeepsTheClock) {
  Target a, b;
  FETweener* first = Tween(&a, 0.0f, 1.0f, 1.0f, 0.0f, &TweenFunctions::linear);
  FETweener* second = Tween(&b, 0.0f, 1.0f, 1.0f, 0.0f, &TweenFunctions::linear);
  first->setNextTween(second);
  first->setDoneCallFunc(&Done, const_cast<char*>("first"));
  second->setDoneCallFunc(&Done, const_cast<char*>("second"));
  m_manager.startTween(first);
  const f32 expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (f32 value : expected) {
    m_manager.Update(0.25f);
    EXPECT_NEAR(Last(a), value, 1e-6f);
    EXPECT_TRUE(g_Done.empty());
  }
  m_manager.Update(0.25f);
  EXPECT_EQ(Last(a), 1.0f);
  EXPECT_EQ(a.values.size(), 5u);
  EXPECT_EQ(g_Done, std::vector<std::string>{"first"}) << "done in the fifth update";
  // The follow-on starts at 1.0 on the first tween's clock, not now (1.25).
  ASSERT_EQ(b.values.size(), 1u);
  EXPECT_NEAR(Last(b), 0.25f, 1e-6f);
  int updates = 0;
  // The second tween goes from 0.25 through 0.5 and 0.75 to 1.0 in three updates. The limit of 20
  // turns a stuck tween into a failure instead of an endless loop.
  while (Last(b) < 1.0f && updates < 20) {
    m_manager.Update(0.25f);
    ++updates;
  }
  EXPECT_EQ(updates, 3) << "its end at 2.0 s on the first clock";
  EXPECT_EQ(a.values.size(), 5u) << "the first is gone";
  // The end value was shown in the last update; this one runs the done function and empties the
  // rings.
  m_manager.Update(0.25f);
  EXPECT_EQ(g_Done, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(Empty());
}

TEST_F(TweenTest, AnUnstartedTweenNeverCallsItsSetter) {
  Target a;
  FETweener* idle = Tween(&a, 0.0f, 1.0f, 0.1f);
  EXPECT_FALSE(idle->m_tweenActive);
  EXPECT_EQ(idle->m_curTime, 0.0f);
  EXPECT_EQ(idle->m_startTime, 0.0f);
  // Ten updates make about one second, ten times the tween's duration.
  for (int i = 0; i < 10; ++i) m_manager.Update(0.1f);
  EXPECT_TRUE(a.values.empty());
  EXPECT_EQ(g_EaseCalls, 0);
  EXPECT_FALSE(m_manager.m_tweenList.IsEmpty()) << "kept until its manager goes";
}

}  // namespace
