// Function objects: targets, binding with MemFun, Bind and placeholders, and
// the ownership of the heap functors through copies, assignment and destruction.
#include "engine/global/src/core/function.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// A bound value that counts its live instances and notices a second
// destruction, so that every functor copy is seen to be made and freed.
struct TrackedBinding {
  static constexpr u32 kAlive = 0xA11CE5u;
  // Shared by all tests in the process, so the fixture compares it with the value noted in SetUp
  // and not with zero.
  static inline int sLive = 0;

  int value = 0;
  u32 mark = kAlive;

  explicit TrackedBinding(int v) : value(v) { ++sLive; }
  // mark is not copied but starts at kAlive in the new instance. Declaring this constructor also
  // means there is no implicit move constructor, so moving a binding copies it and is counted like
  // any other copy.
  TrackedBinding(const TrackedBinding& other) : value(other.value) { ++sLive; }
  TrackedBinding& operator=(const TrackedBinding&) = delete;
  ~TrackedBinding() {
    // The destructor clears mark, so a second run over the same untouched storage finds 0 here.
    EXPECT_EQ(mark, kAlive) << "bound value destroyed twice";
    mark = 0;
    --sLive;
  }
};

struct TLComponentInstance {
  int id;
};

// Records which member ran, on which object, with what.
struct Scene {
  virtual ~Scene() = default;

  void OnBack() { Note("OnBack", 0); }
  // A null item is noted as -1, so a lost argument fails a comparison and does not crash the test.
  void OnSelect(TLComponentInstance* item) { Note("OnSelect", item ? item->id : -1); }
  void OnState(int state) { Note("OnState", state); }
  // Taken by value: each call makes at least one more instance, which must be gone again once the
  // call is over.
  void OnTracked(TrackedBinding tracked) { Note("OnTracked", tracked.value); }
  int Count() const { return mCalls; }
  virtual void OnFinished() { Note("Scene::OnFinished", 0); }

  // Only the latest call's name and argument are kept. mCalls counts them all, which tells a
  // repeated call from a single one.
  void Note(const char* what, int argument) {
    mLast = what;
    mArgument = argument;
    ++mCalls;
  }

  std::string mLast;
  int mArgument = 0;
  int mCalls = 0;
};

struct ScoreScene : Scene {
  void OnFinished() override { Note("ScoreScene::OnFinished", 0); }
};

struct EmissionController {
  int character = -1;
  int placed = 0;
};

// The controller is changed in place, so the caller sees character 4 only if the reference passes
// through the function object. A copy on the way would leave -1 behind.
void PlaceAtCharacter(EmissionController& controller, int character) {
  controller.character = character;
  ++controller.placed;
}

// A running sum. FreeHandler adds 1, OtherFreeHandler 100 and TakeTracked its bound value, so the
// amount added tells which target ran.
int sFreeCalls = 0;
bool sFlag = false;
void FreeHandler() { ++sFreeCalls; }
void OtherFreeHandler() { sFreeCalls += 100; }
void SetFlag(bool flag) { sFlag = flag; }
void TakeTracked(const TrackedBinding& tracked) { sFreeCalls += tracked.value; }

bool LookUpStreamFile(const char* name, char* buffer, unsigned long size) {
  if (std::strcmp(name, "crowd") != 0) return false;
  // The text takes 16 bytes with its terminator. strncpy writes no terminator when size is smaller
  // than that, so callers must pass at least 16; the test passes 32.
  std::strncpy(buffer, "audio/crowd.str", size);
  return true;
}

// Each test must give back every functor block and every bound copy it made.
class FunctionTest : public ::testing::Test {
protected:
  void SetUp() override {
    tzFree(tzMalloc(16));   // the heap sets itself up on first use
    { SCOPED_TRACE("warm-up"); }   // the test framework keeps its trace stack's room
    sFreeCalls = 0;
    sFlag = false;
    // Read after the warm-up steps above, so that what they allocate once and keep does not count
    // as a leak of the test.
    mFreeBefore = StandardAllocator.TotalFreeMemory();
    mLiveBefore = TrackedBinding::sLive;
  }
  void TearDown() override {
    // TearDown runs after the test body has returned, so the function objects local to the test
    // are already destroyed and both counters must be back at their starting values.
    EXPECT_EQ(TrackedBinding::sLive, mLiveBefore) << "bound values leaked or destroyed twice";
    EXPECT_EQ(StandardAllocator.TotalFreeMemory(), mFreeBefore) << "functor blocks not given back";
  }

  int LiveTracked() const { return TrackedBinding::sLive - mLiveBefore; }

  u32 mFreeBefore = 0;
  int mLiveBefore = 0;
};

typedef Function0<void>::Tag Tag;

// ---- targets -------------------------------------------------------------------------

TEST_F(FunctionTest, TagFollowsTheTarget) {
  Function0<void> none;
  EXPECT_EQ(none.GetTag(), Function0<void>::EMPTY);

  Function0<void> freeFunction(&FreeHandler);
  EXPECT_EQ(freeFunction.GetTag(), Function0<void>::FREE_FUNCTION);
  freeFunction();
  EXPECT_EQ(sFreeCalls, 1);

  // The null gets its function pointer type first, so the constructor receives a void (*)() and
  // has to look at its value to find that there is no target.
  void (*nothing)() = nullptr;
  Function0<void> null(nothing);
  EXPECT_EQ(null.GetTag(), Function0<void>::EMPTY) << "a null pointer is no target";

  Scene scene;
  Function0<void> bound = Bind<void>(MemFun(&Scene::OnBack), &scene);
  EXPECT_EQ(bound.GetTag(), Function0<void>::FUNCTOR);
  // bound is still alive at this point, so its block is missing from the free memory. TearDown
  // then checks that the block came back.
  EXPECT_LT(StandardAllocator.TotalFreeMemory(), mFreeBefore) << "the functor lives on the main heap";
}

TEST_F(FunctionTest, FreeFunctionsPassArgumentsAndResults) {
  Function<bool (*)(const char*, char*, unsigned long)> lookUp(&LookUpStreamFile);
  char buffer[32] = {};
  EXPECT_TRUE(lookUp("crowd", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "audio/crowd.str");
  EXPECT_FALSE(lookUp("whistle", buffer, sizeof buffer));
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), mFreeBefore) << "a function pointer costs no heap";
}

TEST_F(FunctionTest, CallingWithoutTargetReportsAndDoesNothing) {
  Function0<void> none;
  Function3<bool, const char*, char*, unsigned long> noLookUp;
  ::testing::internal::CaptureStderr();
  none();
  // A call without a target still has to return something, which for bool is false. The null
  // buffer does no harm, as there is no function to write to it.
  const bool found = noLookUp("crowd", nullptr, 0);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(found);
  EXPECT_NE(report.find("without a target"), std::string::npos) << report;
}

// ---- binding ---------------------------------------------------------------------------

TEST_F(FunctionTest, BoundMembersRunOnTheirObjectWithTheFixedValues) {
  Scene first;
  Scene second;
  TLComponentInstance item = {7};

  // Two scenes of the same type are in play, so a functor that ran on the wrong object would show
  // in the counts.
  Function<void (*)(void)> back = Bind<void>(MemFun(&Scene::OnBack), &second);
  back();
  EXPECT_EQ(first.mCalls, 0);
  EXPECT_EQ(second.mLast, "OnBack");

  Function0<void> state = Bind<void>(MemFun(&Scene::OnState), &first, 3);
  state();
  EXPECT_EQ(first.mLast, "OnState");
  EXPECT_EQ(first.mArgument, 3);

  // The placeholder hands the member the caller's argument.
  Function1<void, TLComponentInstance*> select = Bind<void>(MemFun(&Scene::OnSelect), &first, placeholder0);
  select(&item);
  EXPECT_EQ(first.mLast, "OnSelect");
  EXPECT_EQ(first.mArgument, 7);

  // A fixed value goes to the member; the caller's argument is ignored.
  Function<void (*)(TLComponentInstance*)> fixed = Bind<void>(MemFun(&Scene::OnState), &second, 12);
  fixed(&item);
  EXPECT_EQ(second.mLast, "OnState");
  EXPECT_EQ(second.mArgument, 12);

  Function1<void, TLComponentInstance*> ignoring = Bind<void>(MemFun(&Scene::OnBack), &first);
  ignoring(&item);
  EXPECT_EQ(first.mLast, "OnBack");
  // first has run OnState, OnSelect and OnBack, which makes 3; second has run OnBack and OnState,
  // which makes 2.
  EXPECT_EQ(first.mCalls, 3);
  EXPECT_EQ(second.mCalls, 2);

  Function0<int> count = Bind<int>(MemFun(&Scene::Count), &first);
  // Count returns mCalls without going through Note, so reading it does not change the 3.
  EXPECT_EQ(count(), 3) << "const members and results pass through";
}

TEST_F(FunctionTest, VirtualMembersDispatchOnTheBoundObject) {
  ScoreScene score;
  Scene* asBase = &score;
  // The member pointer names Scene's function and the object is passed as a Scene*. Calling
  // through a pointer to a virtual member still picks the override of the object's real type.
  Function0<void> finished = Bind<void>(MemFun(&Scene::OnFinished), asBase);
  finished();
  EXPECT_EQ(score.mLast, "ScoreScene::OnFinished");
}

TEST_F(FunctionTest, PlainFunctionsTakeBoundValuesAndPlaceholders) {
  Function0<void> flag = Bind<void>(&SetFlag, true);
  flag();
  EXPECT_TRUE(sFlag);

  // The controller arrives by reference, as the effect callbacks need.
  EmissionController controller;
  // Bound values stand in the order of the target's parameters: the caller's argument goes first
  // and the fixed 4 second, so the call runs PlaceAtCharacter(controller, 4).
  Function1<void, EmissionController&> place = Bind<void>(&PlaceAtCharacter, placeholder0, 4);
  place(controller);
  EXPECT_EQ(controller.character, 4);
  EXPECT_EQ(controller.placed, 1);
}

TEST_F(FunctionTest, FunctionBySignatureIsItsNumberedClass) {
  Scene scene;
  TLComponentInstance item = {5};
  Function1<void, TLComponentInstance*> numbered = Bind<void>(MemFun(&Scene::OnSelect), &scene, placeholder0);
  Function<void (*)(TLComponentInstance*)> named(numbered);
  EXPECT_EQ(named.GetTag(), Function0<void>::FUNCTOR);
  // Assigning an empty function makes the source give up its functor. If named shared that
  // functor, the call below would use freed memory.
  numbered = Function1<void, TLComponentInstance*>();   // the copy owns its own functor
  named(&item);
  EXPECT_EQ(scene.mArgument, 5);
  static_assert(sizeof(named) == sizeof(numbered), "adds no data");
}

// ---- ownership ---------------------------------------------------------------------------

TEST_F(FunctionTest, EachCopyOwnsItsFunctor) {
  // TrackedBinding(1) and the temporary copies made on the way are destroyed at the end of this
  // statement, which leaves one live instance.
  auto* first = new Function0<void>(Bind<void>(&TakeTracked, TrackedBinding(1)));
  EXPECT_EQ(LiveTracked(), 1) << "only the functor's copy stays";

  Function0<void> copy(*first);
  EXPECT_EQ(LiveTracked(), 2);
  // The original lives on the heap so that it can be destroyed while its copy is still in scope.
  delete first;
  EXPECT_EQ(LiveTracked(), 1);
  copy();
  EXPECT_EQ(sFreeCalls, 1) << "the copy outlives the original";

  Function0<void> moved(std::move(copy));
  EXPECT_EQ(LiveTracked(), 1) << "a move takes the functor, it does not copy it";
  EXPECT_TRUE(copy.IsEmpty());   // NOLINT: the moved-from state is defined
  moved();
  EXPECT_EQ(sFreeCalls, 2);
}

TEST_F(FunctionTest, AssignmentReleasesThenCopies) {
  // live is 1 for functor's own binding, plus 1 while target holds a clone. callsAfter is the
  // running sfreeCalls: 10 from the functor, 11 after FreeHandler, 111 after OtherFreeHandler,
  // then 121 and 131 from the functor again. The last step leaves 131, since an empty target calls
  // nothing.
  struct Step { const char* name; int live; Tag tag; int callsAfter; };
  Function0<void> target;
  Function0<void> functor = Bind<void>(&TakeTracked, TrackedBinding(10));
  const Function0<void> freeFunction(&FreeHandler);
  const Function0<void> otherFree(&OtherFreeHandler);
  const Function0<void> none;
  // The live counts in the table build on this 1, so the test stops here if it does not hold.
  ASSERT_EQ(LiveTracked(), 1);

  // Each step assigns to target and checks the live bound copies (functor's
  // own included) and what a call does.
  const std::pair<const Function0<void>*, Step> steps[] = {
      {&functor, {"functor over empty: clones", 2, Function0<void>::FUNCTOR, 10}},
      {&freeFunction, {"free over functor: frees the functor", 1, Function0<void>::FREE_FUNCTION, 11}},
      {&otherFree, {"free over free", 1, Function0<void>::FREE_FUNCTION, 111}},
      {&functor, {"functor over free: clones", 2, Function0<void>::FUNCTOR, 121}},
      {&functor, {"functor over functor", 2, Function0<void>::FUNCTOR, 131}},
      {&none, {"empty over functor: frees it", 1, Function0<void>::EMPTY, 131}},
  };
  ::testing::internal::CaptureStderr();   // the empty call's report
  for (const auto& [source, step] : steps) {
    SCOPED_TRACE(step.name);
    target = *source;
    // In the step from functor to functor, target already owns a clone. Without releasing it first
    // the count would be 3 and not 2.
    EXPECT_EQ(LiveTracked(), step.live);
    EXPECT_EQ(target.GetTag(), step.tag);
    target();
    EXPECT_EQ(sFreeCalls, step.callsAfter);
  }
  ::testing::internal::GetCapturedStderr();
}

TEST_F(FunctionTest, SelfAssignmentChangesNothing) {
  Function0<void> functor = Bind<void>(&TakeTracked, TrackedBinding(2));
  Function0<void>& alias = functor;
  // alias is functor itself. An assignment that releases its own functor and then copies from the
  // other side would copy from what it has just freed, so the two being the same must be noticed
  // first.
  functor = alias;
  EXPECT_EQ(functor.GetTag(), Function0<void>::FUNCTOR);
  EXPECT_EQ(LiveTracked(), 1);
  functor();
  EXPECT_EQ(sFreeCalls, 2);

  // A move normally empties its source. Here source and destination are one object, so doing that
  // would lose the functor and the tag would be EMPTY.
  functor = std::move(alias);
  EXPECT_EQ(functor.GetTag(), Function0<void>::FUNCTOR);
  functor();
  EXPECT_EQ(sFreeCalls, 4);
}

TEST_F(FunctionTest, EmptyFunctionsHoldNothing) {
  {
    Function0<void> none;
    Function0<void> assignedOver;
    assignedOver = none;
    assignedOver = Function0<void>(&FreeHandler);
    Function1<void, EmissionController&> effect;
    Function1<void, EmissionController&> copy(effect);
  }
  // Checked after the inner block, so the destructors of the empty functions have run too and must
  // not have freed anything.
  EXPECT_EQ(StandardAllocator.TotalFreeMemory(), mFreeBefore);
}

// A bound value held by value inside the member's own argument list is copied
// per call and released again; the functor keeps only its one copy.
TEST_F(FunctionTest, BoundValuesAreCopiedIntoEachCall) {
  Scene scene;
  Function0<void> handler = Bind<void>(MemFun(&Scene::OnTracked), &scene, TrackedBinding(9));
  EXPECT_EQ(LiveTracked(), 1);
  handler();
  handler();
  EXPECT_EQ(scene.mArgument, 9);
  EXPECT_EQ(scene.mCalls, 2);
  // Two calls have made and dropped their own copies; a call that kept one would leave 2 or more
  // here.
  EXPECT_EQ(LiveTracked(), 1);
}

}  // namespace
