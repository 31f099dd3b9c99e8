// The character effects' sounds taken by a recorder while a case runs: what
// the ball, the players and the shot meter make the character triggers start
// and stop shows in the log (the effects themselves need loaded effect
// groups, which these programs do not have).
#pragma once

#include <vector>

#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/triggers/charactertriggers.h"

namespace triggertest {

struct Heard {
  enum eWhat { CHAR_PLAY, CHAR_STOP, WORLD_PLAY, WORLD_STOP, OTHER } what;
  cCharacter* who;   // the character, or null for a world sound
  u32 sound;
  bool operator==(const Heard&) const = default;
};

// Put in place of the sound front for its lifetime.
class TriggerSoundRecorder : public CharacterTriggerAudio {
public:
  TriggerSoundRecorder() : m_pPrev(g_pCharacterTriggerAudio) { g_pCharacterTriggerAudio = this; }
  ~TriggerSoundRecorder() override { g_pCharacterTriggerAudio = m_pPrev; }
  TriggerSoundRecorder(const TriggerSoundRecorder&) = delete;
  TriggerSoundRecorder& operator=(const TriggerSoundRecorder&) = delete;

  void PlayChar(cCharacter* c, Audio::eCharSFX sound, PosUpdateMethod, const tzVector3*) override {
    log.push_back({Heard::CHAR_PLAY, c, u32(sound)});
  }
  void StopChar(cCharacter* c, Audio::eCharSFX sound) override { log.push_back({Heard::CHAR_STOP, c, u32(sound)}); }
  bool IsCharTracking(cCharacter*, Audio::eCharSFX) override { return false; }
  void Dialogue(cCharacter* c, Audio::CharDialogueType type, f32) override {
    log.push_back({Heard::OTHER, c, u32(type)});
  }
  void WalkFootstep(cCharacter* c) override { log.push_back({Heard::OTHER, c, 0}); }
  void CaptainCall(cCharacter* c, eCharacterClass captain) override { log.push_back({Heard::OTHER, c, u32(captain)}); }
  void PlayWorldAt(Audio::cWorldSFX&, Audio::eWorldSFX sound, const tzVector3*, PhysicsObject*) override {
    log.push_back({Heard::WORLD_PLAY, nullptr, u32(sound)});
  }
  void PlayWorld(Audio::cWorldSFX&, Audio::eWorldSFX sound, f32) override {
    log.push_back({Heard::WORLD_PLAY, nullptr, u32(sound)});
  }
  void StopWorld(Audio::cWorldSFX&, Audio::eWorldSFX sound) override {
    log.push_back({Heard::WORLD_STOP, nullptr, u32(sound)});
  }
  bool IsWorldEnabled(Audio::cWorldSFX&) override { return true; }

  // How often the sound was heard so.
  int Count(Heard::eWhat what, u32 sound, cCharacter* who = nullptr) const {
    int n = 0;
    for (const Heard& h : log) n += h.what == what && h.sound == sound && (who == nullptr || h.who == who) ? 1 : 0;
    return n;
  }

  std::vector<Heard> log;

private:
  CharacterTriggerAudio* m_pPrev;
};

}  // namespace triggertest
