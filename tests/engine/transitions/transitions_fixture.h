// Shared set-up for the screen transition tests: graphics memory, render
// state, matrices and views up once (nothing is sent to a screen); a fresh
// manager with a recording callback for each case; the step sounds the
// sequences play, recorded; and what a view holds once a frame was drawn.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/transitions/screentransition.h"
#include "tests/support/gl_test_drawn.h"

namespace transitiontest {

// A step sound as the game would have played it.
struct PlayedSound {
  std::string name;
  f32 volume;   // the volume played at; -1 for a stop
};
std::vector<PlayedSound>& Sounds();

// Everything the manager told its user.
struct Recorder : ScreenTransitionCallback {
  void TransitionFinished() override { ++finished; }
  void TransitionProgressed(f32 fraction) override { progress.push_back(fraction); }
  void SequenceSwitch() override { ++switches; }
  int finished = 0;
  int switches = 0;
  std::vector<f32> progress;
};

// A transition that counts what is done to it and finishes when told.
class FakeTransition : public ScreenTransition {
public:
  explicit FakeTransition(f32 length = 1.0f) : m_Length(length) {}
  void Update(f32 dt) override {
    ++updates;
    time += dt;
  }
  void Render(eGLView view) override { ++renders; }
  bool IsFinished() override { return time > m_Length; }
  f32 Time() const override { return time / m_Length; }
  void Reset() override {
    ++resets;
    time = 0.0f;
  }
  void Cancel() override { ++cancels; }
  f32 GetTransitionLength() override { return m_Length; }
  int updates = 0, renders = 0, resets = 0, cancels = 0;
  f32 time = 0.0f;

private:
  f32 m_Length;
};

// Runs f with the report channel captured and returns what it printed.
template <class F>
std::string Reported(F&& f) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  const std::string out = testing::internal::GetCapturedStdout();
  return out + testing::internal::GetCapturedStderr();
}

class TransitionTest : public gldrawntest::DrawnTest {
protected:
  void SetUp() override {
    gldrawntest::DrawnTest::SetUp();
    transitionSpeed = 1.0f;
    Sounds().clear();
    ScreenTransitionManager::CreateInstance();
    m_Manager = ScreenTransitionManager::s_pInstance;
    m_Manager->m_pCallback = &m_Callback;
    glViewSetFilter(GLV_ScreenGrab, GLFilter_None);
  }
  void TearDown() override {
    ScreenTransitionManager::DestroyInstance();
    transitionSpeed = 1.0f;
    gldrawntest::DrawnTest::TearDown();
  }

  // The text read as a transitions file; returns what was reported.
  std::string Load(std::string text) {
    return Reported([&] { m_Manager->AddTransitions(text.data(), text.size()); });
  }
  // The transition stored under the name, or null.
  ScreenTransition* Find(const char* name) {
    ScreenTransition** found = nullptr;
    return m_Manager->m_TransitionMap.Find(tzStringHash(name), &found) ? *found : nullptr;
  }
  // One frame: the views emptied, the manager rendered, the packets the view now holds.
  std::vector<const glModelPacket*> Frame(f32 dt, eGLView view = GLV_Transitions) {
    gl_ViewReset();
    m_Manager->Render(dt);
    return gldrawntest::DrawnIn(view);
  }

  ScreenTransitionManager* m_Manager = nullptr;
  Recorder m_Callback;
};

}  // namespace transitiontest
