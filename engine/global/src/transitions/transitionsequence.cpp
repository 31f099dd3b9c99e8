// Transition sequences: reading the block, running the steps, the cut.
#include "engine/global/src/transitions/transitionsequence.h"

#include <cstring>

#include "engine/global/src/parser/simpleparser.h"
#include "engine/global/src/transitions/colourblendtransition.h"
#include "engine/global/src/transitions/modeledtransition.h"
#include "engine/global/src/transitions/scriptedtransition.h"
#include "engine/global/src/transitions/transitionreader.h"
#include "engine/global/src/transitions/transitionsounds.h"
#include "sdk/os/os.h"

namespace {

// Reads a block of steps into parallel arrays that share one step index, then plays the steps as
// an overlapping chain. Initialize leaves each step waiting and Update advances only playing ones,
// so Reset must come between them to start step 0. From there Update hands over from step to step,
// starts their sounds through PlaySound and compares the run's elapsed time with m_CutAt to raise
// the manager's cut. The sequence owns its steps and its copies of the sound names.
char* CopyOf(const char* text) {
  const size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}

// Null both without a manager and when the manager has no callback, so the caller needs a single
// test.
ScreenTransitionCallback* ManagerCallback() {
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  return manager != nullptr ? manager->m_pCallback : nullptr;
}

}  // namespace

TransitionSequence::TransitionSequence()
    : m_pTransitions(nullptr),
      m_nNumTransitions(0),
      m_pPlaying(nullptr),
      m_pEarly(nullptr),
      m_pSound(nullptr),
#if TZ_RELEASE
      m_pStopAtEnd(nullptr),
#endif
      m_Time(0.0f),
      m_CutAt(-1.0f) {
}

// Before Initialize the count is 0 and the arrays are null, so nothing is freed.
TransitionSequence::~TransitionSequence() {
  for (int i = 0; i < m_nNumTransitions; ++i) {
    delete m_pTransitions[i];
    delete[] m_pSound[i];
  }
  delete[] m_pTransitions;
  delete[] m_pPlaying;
  delete[] m_pEarly;
  delete[] m_pSound;
#if TZ_RELEASE
  delete[] m_pStopAtEnd;
#endif
}

// ---- reading ------------------------------------------------------------------------------

void TransitionSequence::Initialize(SimpleParser* parser) {
  ScreenTransition* steps[TRANSITION_SEQUENCE_MAX_STEPS] = {};
  f32 early[TRANSITION_SEQUENCE_MAX_STEPS] = {};
  char* sounds[TRANSITION_SEQUENCE_MAX_STEPS] = {};
  [[maybe_unused]] u8 stopAtEnd[TRANSITION_SEQUENCE_MAX_STEPS] = {};   // "soundstopatend", a release keyword
  // Steps stored so far, and also the slot of the next one. Lines that describe a step come before
  // it, so they write to slot n: "colourblend", "early 0.25", "model" puts 0.25 in early[1], the
  // model's slot.
  int n = 0;
  bool refusedSteps = false;

  while (const char* token = parser->NextToken(true)) {
    if (std::strcmp(token, "end") == 0) break;
    ScreenTransition* step = nullptr;
    if (std::strcmp(token, "colourblend") == 0) {
      step = ColourBlendScreenTransition::GetFromParser(parser);
      // n stays put, so an early start or sound already read for this slot passes to the next step
      // that is stored.
      if (step == nullptr) continue;
    } else if (std::strcmp(token, "transition") == 0) {
      ScriptedScreenTransition* scripted = new ScriptedScreenTransition;
      scripted->InitializeFromParser(parser);
      step = scripted;
    } else if (std::strcmp(token, "model") == 0) {
      ModeledScreenTransition* modelled = new ModeledScreenTransition;
      modelled->LoadFromParser(parser);
      step = modelled;
    } else if (std::strcmp(token, "early") == 0) {
      f32 value = 0.0f;
      if (TransitionReadNumbers(*parser, &value, 1, "early") == 1) {
        if (n < TRANSITION_SEQUENCE_MAX_STEPS) early[n] = value;
      } else {
        OSReport("transitions: refused \"early\" without its fraction\n");
      }
      continue;
    } else if (std::strcmp(token, "sound") == 0 || (TZ_RELEASE && std::strcmp(token, "soundstopatend") == 0)) {
      // "sound" has five characters, so index 5 is its terminator; in "soundstopatend" it is a
      // letter.
      const bool stop = token[5] != '\0';
      const char* name = parser->NextTokenOnLine(true);
      if (name == nullptr) {
        OSReport("transitions: refused \"%s\" without a sound name\n", stop ? "soundstopatend" : "sound");
      } else if (n < TRANSITION_SEQUENCE_MAX_STEPS) {
        // A second sound line before the same step replaces the first, whose copy is freed here.
        delete[] sounds[n];
        sounds[n] = CopyOf(name);
        stopAtEnd[n] = stop ? 1 : 0;
      }
      continue;
    } else if (std::strcmp(token, "cut_at") == 0) {
      // Read straight into the member: on failure nothing is stored and the earlier value stays,
      // -1 if there was none.
      if (TransitionReadNumbers(*parser, &m_CutAt, 1, "cut_at") != 1)
        OSReport("transitions: refused \"cut_at\" without its fraction\n");
      continue;
    } else {
      // Only the unknown token is skipped; the tokens after it go through the same keyword tests.
      continue;
    }
    // Tested after the step has read its own block, so the words inside that block are not taken
    // for keywords of the sequence.
    if (n == TRANSITION_SEQUENCE_MAX_STEPS) {
      if (!refusedSteps) {
        OSReport("transitions: a sequence holds %d steps: refused the steps after them\n",
                 TRANSITION_SEQUENCE_MAX_STEPS);
      }
      refusedSteps = true;
      delete step;
      continue;
    }
    steps[n++] = step;
  }
  // Sounds and early starts after the last step have no step to belong to.
  for (int i = n; i < TRANSITION_SEQUENCE_MAX_STEPS; ++i) delete[] sounds[i];

  m_nNumTransitions = static_cast<u16>(n);
  // An empty block still gets arrays of one element, which the loops never reach because they run
  // on m_nNumTransitions.
  m_pTransitions = new ScreenTransition*[n > 0 ? n : 1];
  m_pPlaying = new s8[n > 0 ? n : 1];
  m_pEarly = new f32[n > 0 ? n : 1];
  m_pSound = new char*[n > 0 ? n : 1];
#if TZ_RELEASE
  m_pStopAtEnd = new u8[n > 0 ? n : 1];
#endif
  for (int i = 0; i < n; ++i) {
    m_pTransitions[i] = steps[i];
    m_pPlaying[i] = STEP_WAITING;
    m_pEarly[i] = early[i];
    m_pSound[i] = sounds[i];
#if TZ_RELEASE
    m_pStopAtEnd[i] = stopAtEnd[i];
#endif
  }
}

// ---- running ----------------------------------------------------------------------------------

void TransitionSequence::PlaySound(int i) const {
  if (m_pSound[i] != nullptr) TransitionSounds::PlayStepSound(m_pSound[i], TRANSITION_STEP_VOLUME);
}

void TransitionSequence::Reset() {
  for (int i = 0; i < m_nNumTransitions; ++i) {
    m_pPlaying[i] = STEP_WAITING;
    m_pTransitions[i]->Reset();
  }
  if (m_nNumTransitions > 0) {
    m_pPlaying[0] = STEP_PLAYING;
    PlaySound(0);
  }
  // Starting again from 0 lets the next run cross m_CutAt again.
  m_Time = 0.0f;
}

void TransitionSequence::Update(f32 dt) {
  const int n = m_nNumTransitions;
  // The ascending order matters: a step started at i + 1 is already playing when the loop reaches
  // it, so it receives this update's dt as well.
  for (int i = 0; i < n; ++i) {
    if (m_pPlaying[i] != STEP_PLAYING) continue;
    ScreenTransition* step = m_pTransitions[i];
    step->Update(dt);
    const bool finished = step->IsFinished();
    const bool hasNext = i + 1 < n;
    // With an early start of 0.25 the next step begins once this one's Time() passes 0.75, and
    // both then play together. With 0 the limit is 1.0.
    if (!finished && !(hasNext && step->Time() > 1.0f - m_pEarly[i + 1])) continue;
    if (finished) {
      // A finished step is cancelled before it is marked done; from then on it is neither updated
      // nor drawn.
      step->Cancel();
      m_pPlaying[i] = STEP_DONE;
    }
    if (!hasNext) continue;
    if (ScreenTransitionCallback* callback = ManagerCallback()) callback->SequenceSwitch();
    // A step that started early is already playing when its predecessor finishes; without this
    // test it would be reset and its sound started twice.
    if (m_pPlaying[i + 1] == STEP_WAITING) {
      ScreenTransition* next = m_pTransitions[i + 1];
      next->Reset();
      next->Update(0.0f);
      m_pPlaying[i + 1] = STEP_PLAYING;
      PlaySound(i + 1);
    }
  }
  const f32 length = GetTransitionLength();
  const f32 before = m_Time / length;
  m_Time += dt;
  const f32 after = m_Time / length;
  ScreenTransitionManager* manager = ScreenTransitionManager::s_pInstance;
  // The two comparisons hold only in the update that crosses the cut. With length 2, cut 0.5 and
  // dt 0.25, going from 0.75 to 1.0 gives 0.375 and 0.5, not yet past; the next update gives 0.5
  // and 0.625 and raises it. The default of -1 is never crossed because time starts at 0. Without
  // steps the length is 0 and the quotients are NaN or infinite, so no cut comes.
  if (manager != nullptr && before <= m_CutAt && after > m_CutAt) manager->m_Cut = 1;
}

void TransitionSequence::Render(eGLView view) {
  for (int i = 0; i < m_nNumTransitions; ++i) {
    if (m_pPlaying[i] == STEP_PLAYING) m_pTransitions[i]->Render(view);
  }
}

// A waiting step counts as unfinished, so the gap between two steps cannot end the sequence.
bool TransitionSequence::IsFinished() {
  for (int i = 0; i < m_nNumTransitions; ++i) {
    if (m_pPlaying[i] != STEP_DONE) return false;
  }
  return true;
}

void TransitionSequence::Cancel() {
  // Covers waiting and done steps too, so a step that Update already cancelled is cancelled again.
  // The step states stay as they are.
  for (int i = 0; i < m_nNumTransitions; ++i) {
    m_pTransitions[i]->Cancel();
#if TZ_RELEASE
    // Only this path stops a sound; a step that simply finishes leaves its sound playing.
    if (m_pStopAtEnd[i] != 0 && m_pSound[i] != nullptr) TransitionSounds::StopStepSound(m_pSound[i]);
#endif
  }
}

f32 TransitionSequence::GetTransitionLength() {
  f32 length = 0.0f;
  for (int i = 0; i < m_nNumTransitions; ++i) length += m_pTransitions[i]->GetTransitionLength() - m_pEarly[i];
  return length;
}

#if !TZ_RELEASE
void TransitionSequence::DoSanityCheck() {
  for (int i = 0; i < m_nNumTransitions; ++i) m_pTransitions[i]->DoSanityCheck();
}
#endif
