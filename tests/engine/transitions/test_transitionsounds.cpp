// The game's step-sound calls, recorded for the sequence tests.
#include "engine/global/src/transitions/transitionsounds.h"
#include "tests/engine/transitions/transitions_fixture.h"

namespace transitiontest {
std::vector<PlayedSound>& Sounds() {
  static std::vector<PlayedSound> sounds;
  return sounds;
}
}  // namespace transitiontest

namespace TransitionSounds {
void PlayStepSound(const char* name, f32 volume) { transitiontest::Sounds().push_back({name, volume}); }
void StopStepSound(const char* name) { transitiontest::Sounds().push_back({name, -1.0f}); }
}  // namespace TransitionSounds
