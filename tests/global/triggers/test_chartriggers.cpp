// The character triggers over fixture characters (bare field players and
// keepers placed in the match's table) whose sounds a recorder takes in place
// of the sound sets, with real effects (groups loaded from a small script),
// real rumble programs and real game events: the trigger table of each
// program, the shot, wind-up, catch and impact operations, the prefix rule,
// the animation trigger queries, the effects' updates from the render
// snapshot and the electrocution blink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/effects/particlesystem.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/script/bytecode.h"
#include "engine/global/src/triggers/animtagscriptinterpreter.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/pad/rumbleactions.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/presentation.h"
#include "global/src/triggers/animtagscriptinterpreter.h"
#include "global/src/triggers/charactertriggers.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "tests/support/animtag_test_util.h"

using namespace Audio;

namespace {

// ---- the recorder --------------------------------------------------------------------------

struct Sound {
  std::string what;        // "play", "stop", "dialogue", "footstep", "captain", "world", "worldstop"
  cCharacter* who;         // the character, or null for a world sound
  u32 type;                // the sound, dialogue type or captain class
  s32 how;                 // the position method of a character sound; the world player's index
  // All four fields take part in this equality, with the name compared by content. An expected
  // sound built with a null character therefore equals a recorded character sound only after
  // Heard() has blanked the recorded one.
  bool operator==(const Sound&) const = default;
};

// Which world player: 0 stadium and ball, 1 crowd, 2 power-ups, 3 world.
s32 PlayerIndex(cWorldSFX& player) {
  // Tells the players apart by address, not content. A player that is none of the first three
  // falls through to 3, so 3 means "not the others" rather than a positive match.
  return &player == &gStadGenSFX ? 0 : &player == &gCrowdSFX ? 1 : &player == &gPowerupSFX ? 2 : 3;
}

// Stands in for the audio interface and appends one entry per play, stop, dialogue, footstep or
// captain call, in call order. Comparing the log with a vector therefore checks the order and the
// number of sounds as well as their kinds.
class Recorder : public CharacterTriggerAudio {
public:
  void PlayChar(cCharacter* c, eCharSFX sound, PosUpdateMethod how, const tzVector3* at) override {
    log.push_back({"play", c, sound, how});
    // The place is optional. A call without one leaves the previous lastAt standing, so a test may
    // read it only after a sound it knows was placed.
    if (at != nullptr) lastAt = *at;
  }
  void StopChar(cCharacter* c, eCharSFX sound) override { log.push_back({"stop", c, sound, 0}); }
  // One answer serves all characters and sounds: a test that sets the flag makes whatever is asked
  // about count as still playing.
  bool IsCharTracking(cCharacter* c, eCharSFX sound) override { return tracking; }
  void Dialogue(cCharacter* c, CharDialogueType type, f32 delay) override {
    log.push_back({"dialogue", c, u32(type), 0});
    lastDelay = delay;
  }
  void WalkFootstep(cCharacter* c) override { log.push_back({"footstep", c, 0, 0}); }
  void CaptainCall(cCharacter* c, eCharacterClass captain) override { log.push_back({"captain", c, u32(captain), 0}); }
  // Logged under the same word as PlayWorld, so the log alone does not separate a placed world
  // sound from a panned one; lastAt or lastPan does. The followed object is not recorded.
  void PlayWorldAt(cWorldSFX& player, eWorldSFX sound, const tzVector3* at, PhysicsObject* follow) override {
    log.push_back({"world", nullptr, sound, PlayerIndex(player)});
    if (at != nullptr) lastAt = *at;
  }
  void PlayWorld(cWorldSFX& player, eWorldSFX sound, f32 pan) override {
    log.push_back({"world", nullptr, sound, PlayerIndex(player)});
    lastPan = pan;
  }
  void StopWorld(cWorldSFX& player, eWorldSFX sound) override {
    log.push_back({"worldstop", nullptr, sound, PlayerIndex(player)});
  }
  bool IsWorldEnabled(cWorldSFX& player) override { return enabled; }

  std::vector<Sound> log;
  tzVector3 lastAt = {};
  f32 lastDelay = 0.0f;
  f32 lastPan = 0.0f;
  bool tracking = false;
  bool enabled = true;
};

// ---- effects ---------------------------------------------------------------------------------

// Every group a case may start, each a long burst of one template.
const char* const kGroups[] = {
    "slide_tackle_trail", "tackle_impact", "grindel_bite", "star", "mushroom", "dust", "ball_shot_windup",
    "ball_pass_windup", "ball_sts_windup", "shoot_to_score_windup", "catch", "wall_hit", "electrocution",
    "electric_fence_character", "electrocution_explosion", "freeze", "unfreeze", "dazed", "ball_shot",
    "ball_shot_perfect", "ball_shot_perfect_glow", "ball_pass_perfect", "ball_pass_perfect_glow",
    "ball_shot_onetimer", "divot", "shoot_to_score_shot", "vantor_shoot_to_score_shot", "ball_impact",
    "pull_head_out", "landing", "bomb_landing", "tackle_react", "stop", "shoot_to_score_jump", "landing_feet",
    "nibbet_goal_hi_0_dust", "x_turbo_grass", "_footy_level2_burst_grass", "_footy_level3_burst_grass",
};

// Builds one block per group, such as "begin dust / play spark / end" on three lines. The group
// named by leaveOut, compared by content, is skipped; null keeps the whole list.
std::string Scripts(const char* leaveOut = nullptr) {
  std::string text;
  for (const char* g : kGroups) {
    if (leaveOut != nullptr && std::strcmp(g, leaveOut) == 0) continue;
    text += std::string("begin ") + g + "\nplay spark\nend\n";
  }
  return text;
}

void* HeapCopy(const std::string& text) {
  // An empty text still asks for one byte, so the request is never for zero. The terminator is not
  // copied, which is why the loaders are given the length beside the block.
  void* block = tzMalloc(u32(text.size() > 0 ? text.size() : 1));
  std::memcpy(block, text.data(), text.size());
  return block;
}

// A view of one running effect: its group's name hash, the owner index it was started with and the
// controller itself. The pointer holds only while the controller lives, so it must not be used
// after the effect is destroyed.
struct Effect {
  u32 group;
  u32 owner;
  const EmissionController* controller;
};

// Walks the manager's list from its head and copies the entries in list order. The tests that
// compare names rely on that order, so a change in where new effects are linked would show up as
// failures here.
std::vector<Effect> Effects() {
  std::vector<Effect> out;
  efList<EmissionController>& all = EmissionManager::GetContainer();
  for (const EmissionController* c = all.Head(); c != nullptr; c = efList<EmissionController>::Next(c))
    out.push_back({c->m_pGroup->m_uHashID, c->m_uUserData, c});
  return out;
}

// The effects' per-frame updates, as the manager's frame runs them.
void RunUpdates() {
  efList<EmissionController>& all = EmissionManager::GetContainer();
  // The next controller is read from the current one after its callback has run, so a callback
  // used here must not remove its own controller from the list.
  for (EmissionController* c = all.Head(); c != nullptr; c = efList<EmissionController>::Next(c)) c->mUpdateCallback(*c);
}

std::vector<std::string> EffectNames(const std::vector<Effect>& effects) {
  std::vector<std::string> names;
  for (const Effect& e : effects) {
    // Groups are stored as hashes, so the name is found by hashing the candidates again. A group
    // outside kGroups comes out as "?", which makes an unexpected effect fail the comparison
    // instead of dropping out of it.
    std::string name = "?";
    for (const char* g : kGroups)
      if (tzStringHash(g) == e.group) name = g;
    names.push_back(name);
  }
  return names;
}

// Returns the first match in list order, or null when no such effect runs. With several of one
// group alive the caller gets only the first, so tests that need a particular one clear the others
// beforehand.
const EmissionController* EffectNamed(const char* name) {
  for (const Effect& e : Effects())
    if (e.group == tzStringHash(name)) return e.controller;
  return nullptr;
}

tzVector3 V(f32 x, f32 y, f32 z) {
  tzVector3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// A connected pad that does nothing but hold its number.
class TestPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  float GetPressure(int, bool) override { return 0.0f; }
  bool PlatJustPressed(int, bool) override { return false; }
  bool PlatJustReleased(int, bool) override { return false; }
};

// ---- the fixture --------------------------------------------------------------------------------

class CharacterTriggers : public ::testing::Test {
protected:
  // Builds the effects from the bottom up: particle memory, the emission manager, the "spark"
  // template, then the groups whose scripts play it. TearDown takes these down in the opposite
  // order. A failed assertion here ends the setup, and the test body is then not run.
  void SetUp() override {
    ASSERT_TRUE(fxParticleStartup(256));
    EmissionManager::Startup(GLV_Particles);
    const char* templates = "begin spark\nnumber 1 0\nparticlelife 100 0\nfountainlife 100\nend\n";
    ASSERT_TRUE(fxLoadTemplateBundle(HeapCopy(templates), u32(std::strlen(templates)), "templates"));
    LoadGroups(nullptr);
    m_pEvents = EventManager::Create(EVENT_POOL_COUNT, EVENT_CONSOLE_RECORD_SIZE);
    // The handler is a static function, so the fixture travels as the parameter. Registering for
    // all events lets a test assert that nothing else was raised, not just that the expected event
    // came.
    m_pEvents->AddEventHandler(&CharacterTriggers::HearEvent, this, GE_HANDLER_ALL);
    // The audio pointer is global and outlives the fixture. The earlier one is kept so TearDown
    // can put it back before the recorder is gone.
    m_pPrevAudio = g_pCharacterTriggerAudio;
    g_pCharacterTriggerAudio = &m_Audio;
    for (int i = 0; i < 4; ++i) {
      m_Fielders[i].m_ID = i;
      g_pCharacters[i] = &m_Fielders[i];
    }
    // The keeper stands in slot 8 although its m_ID is 4. Keeping the two numbers different lets
    // the catch test show which one an effect takes as its owner.
    g_pCharacters[8] = &m_Goalie;
    m_Goalie.m_ID = 4;
    m_Fielders[0].m_szEffectsName = "nobody";   // has no effects of its own
    // Character and ball get different places and velocities so a test can see where a value came
    // from: y of 2 is the character and 6 the ball, while x velocity of 3 is the character and 0
    // the ball.
    m_Fielders[0].m_v3Position = V(1.0f, 2.0f, 0.0f);
    m_Fielders[0].m_v3Velocity = V(3.0f, 0.0f, 0.0f);
    m_Ball.m_v3Position = V(5.0f, 6.0f, 0.5f);
    m_Ball.m_v3Velocity = V(0.0f, 9.0f, 0.0f);
    // Rumble state is global and indexed by pad. Without this reset a program started by an
    // earlier test would still read as active in RumbleOf.
    for (RumbleActionState& s : rumbleActionState) s = RumbleActionState{};
    m_Pad.m_nPadNum = 1;
    // The blink's countdown, on/off flag and speed are globals too; tests count flips from a known
    // state, so all three are put back before a test starts.
    g_nElectrocutionBlinkCountdown = 0;
    g_bElectrocutionTextureOn = false;
    sNumUpdatesBetweenElectrocutionToggles = CHARTRIGGER_BLINK_DEFAULT;
  }
  void TearDown() override {
    // The globals still point at members of this fixture, or at a snapshot local to the test body.
    // They are cleared here because those objects do not outlive the test.
    Current(nullptr);
    g_pBall = nullptr;
    ReplayManager::Instance()->mRender = nullptr;
    for (cCharacter*& c : g_pCharacters) c = nullptr;
    g_pCharacterTriggerAudio = m_pPrevAudio;
    delete m_pEvents;
    EmissionManager::Shutdown();
    fxUnloadGroups();
    fxUnloadTemplates();
    fxParticleShutdown();
  }

  // Unloads before loading, so calling it again replaces the groups rather than adding to them. A
  // failed assertion leaves only this helper, not the function that called it.
  void LoadGroups(const char* leaveOut) {
    fxUnloadGroups();
    const std::string scripts = Scripts(leaveOut);
    ASSERT_TRUE(fxLoadGroupBundle(HeapCopy(scripts), u32(scripts.size()), "scripts.fx"));
  }

  static void HearEvent(Event* event, void* param) {
    CharacterTriggers* self = static_cast<CharacterTriggers*>(param);
    // Ids are kept in dispatch order. The payloads are copied out here so that tests can look at
    // them after the dispatch is over, and both reads check the event id as well as null because
    // this handler hears all events.
    self->m_Events.push_back(event->m_uEventID);
    if (GoalieSaveData* save = event->GetData<GoalieSaveData>(); save != nullptr && event->m_uEventID == GE_GOALIE_CATCH)
      self->m_SaveGoalie = save->pGoalie;
    if (event->m_uEventID == GE_BALL_GROUND_COLLISION) {
      if (CollisionBallGroundData* ground = event->GetData<CollisionBallGroundData>()) self->m_Ground = *ground;
    }
  }
  // Raised events reach HearEvent only through this call, so a test must dispatch before it looks
  // at m_Events. Whatever is printed meanwhile is captured and dropped. GoogleTest allows one
  // stderr capture at a time, so this must not run inside another.
  void Dispatch() {
    testing::internal::CaptureStderr();
    m_pEvents->DispatchEvents();
    testing::internal::GetCapturedStderr();
  }

  void Current(cCharacter* c) { g_pCurrentlyUpdatingCharacter = c; }
  // Hands the trigger straight to the handler, with no animation involved. The handler takes its
  // character from the global, so Current() has to be called first.
  void Fire(u32 trigger, f32 intensity = ANIMTAG_TRIGGER_INTENSITY) {
    const AnimTriggerCallbackInfo info = {trigger, intensity};
    CharacterTriggerHandler(&info);
  }
  // The preset the pad's controller runs, or -1.
  int RumbleOf(const cPlayer& p) const {
    const RumbleActionState& s = rumbleActionState[m_Pad.m_nPadNum];
    if (!s.active || p.GetGlobalPad() != &m_Pad) return -1;
    if (s.program == opArraySmallContact) return eRP_SMALL_CONTACT;
    if (s.program == opArrayMediumContact) return eRP_MEDIUM_CONTACT;
    if (s.program == opArraySolidContact) return eRP_SOLID_CONTACT;
    if (s.program == opArrayShotContact) return eRP_SHOT_CONTACT;
    if (s.program == opArrayShootToScoreContact) return eRP_SHOOT_TO_SCORE_CONTACT;
    // A program is running but is none of the five above. Returning -2 rather than -1 keeps an
    // unexpected rumble from passing as no rumble.
    return -2;
  }
  // A controller held by a person (its global pad set): the player rumbles.
  void GivePad(cPlayer& p) {
    m_AIPad.m_pGlobalPad = &m_Pad;
    p.m_pController = &m_AIPad;
  }


  // The sounds heard, without the character.
  std::vector<Sound> Heard() const {
    // Works on a copy, so the log itself keeps its characters. Tests that care who made a sound
    // read m_Audio.log directly.
    std::vector<Sound> out = m_Audio.log;
    for (Sound& s : out) s.who = nullptr;
    return out;
  }

  Recorder m_Audio;
  CharacterTriggerAudio* m_pPrevAudio = nullptr;
  cFielder m_Fielders[4];
  Goalie m_Goalie;
  cBall m_Ball{BALL_BARE};
  TestPad m_Pad;
  cAIPad m_AIPad;
  EventManager* m_pEvents = nullptr;
  std::vector<u32> m_Events;
  cPlayer* m_SaveGoalie = nullptr;
  CollisionBallGroundData m_Ground;
};

// These builders give the form Heard() returns, with a null character. The last number of a world
// sound is what PlayerIndex yields: 0 for the stadium and ball player, 1 for the crowd.
Sound Play(u32 type, s32 how = VECTORS) { return {"play", nullptr, type, how}; }
Sound Stop(u32 type) { return {"stop", nullptr, type, 0}; }
Sound Say(CharDialogueType type) { return {"dialogue", nullptr, u32(type), 0}; }
Sound Step() { return {"footstep", nullptr, 0, 0}; }
Sound Stadium(u32 type) { return {"world", nullptr, type, 0}; }
Sound Crowd(u32 type) { return {"world", nullptr, type, 1}; }
Sound CrowdStop(u32 type) { return {"worldstop", nullptr, type, 1}; }

// ---- the trigger table ------------------------------------------------------------------------------

enum eWho { FIELD_PLAYER, KEEPER };
// NO_BALL leaves the global ball null, which is a different case from a ball held by someone else.
// The footstep rows show it: the step sounds with no ball and is silent when another player owns
// it.
enum eBallState { NO_BALL, BALL_OWNED_BY_OTHER, BALL_OWNED_BY_SELF };

struct TriggerCase {
  const char* name;
  u32 trigger;
  eWho who;
  eBallState ball;
  // Asks for a pad even though no rumble is expected. A row with a rumble preset gets its pad
  // anyway, so this matters only where holding a controller changes the reaction.
  bool controller;
  std::vector<Sound> sounds;
  std::vector<std::string> effects;
  int rumble;   // preset, or -1
};

#if TZ_RELEASE
// The two programs differ in sounds, effects and even signatures. A value that differs is chosen
// with this constant; a call whose arguments differ needs the preprocessor, because both arms of
// an ordinary condition must compile.
constexpr bool kRelease = true;
#else
constexpr bool kRelease = false;
#endif

// Sounds and effects are compared as ordered lists, so their order within a row matters, and an
// empty list asserts that nothing happened. The name becomes part of the test's name, so it must
// be unique and made of letters, digits and underscores.
const std::vector<TriggerCase> kTriggerCases = {
    {"FootstepWithoutBall", 0xC9F4F4B0u, FIELD_PLAYER, NO_BALL, false, {Step()}, {}, -1},
    {"FootstepOfCarrier", 0x50DF765Du, FIELD_PLAYER, BALL_OWNED_BY_SELF, false, {Step()}, {}, -1},
    {"FootstepOfOtherIsSilent", 0xE36392C8u, FIELD_PLAYER, BALL_OWNED_BY_OTHER, false, {}, {}, -1},
    // The release program lets a character with a controller through.
    {"FootstepOfOtherWithController", 0xC9F4F4B0u, FIELD_PLAYER, BALL_OWNED_BY_OTHER, true,
     kRelease ? std::vector<Sound>{Step()} : std::vector<Sound>{}, {}, -1},
    {"ServoOfOtherIsSilent", 0x8F6B5826u, FIELD_PLAYER, BALL_OWNED_BY_OTHER, false, {}, {}, -1},
    {"ServoOfCarrier", 0x7D452499u, FIELD_PLAYER, BALL_OWNED_BY_SELF, false, {Play(CHARSFX_SUPER_RIGHT_LEG_SERVO)},
     {}, -1},
    {"Trigger3741435B", 0x3741435Bu, FIELD_PLAYER, NO_BALL, false,
     kRelease ? std::vector<Sound>{Step()} : std::vector<Sound>{}, {}, -1},
    {"ThrowOnFieldPlayer", 0x0618ECF3u, FIELD_PLAYER, NO_BALL, false,
     {Play(CHARSFX_THROW), Say(CHAR_DIALOGUE_EXERT)}, {}, -1},
    {"ThrowOnKeeper", 0x0618ECF3u, KEEPER, NO_BALL, false,
     {Play(CHARSFX_THROW), Stadium(BALLSFX_THROW), Say(CHAR_DIALOGUE_EXERT)}, {}, -1},
    {"RumbleThenJump", 0x0C3A8B39u, FIELD_PLAYER, NO_BALL, false, {Play(CHARSFX_JUMP)}, {}, eRP_SMALL_CONTACT},
    {"BodyfallThenPain", 0x19076C94u, FIELD_PLAYER, NO_BALL, false,
     {Play(CHARSFX_BODYFALL), Say(CHAR_DIALOGUE_PAIN)}, {}, -1},
    {"SlideFollowsTheBody", 0xC19CB638u, FIELD_PLAYER, NO_BALL, false, {Play(CHARSFX_SLIDE, PHYSOBJ)}, {}, -1},
    {"SpinLoopStops", 0x1DB5C7FFu, FIELD_PLAYER, NO_BALL, false, {Stop(CHARSFX_NIS_SPIN_LOOP)}, {}, -1},
    {"KeeperRowSkipsFieldPlayer", 0x21001B24u, FIELD_PLAYER, NO_BALL, false, {}, {}, -1},
    {"KeeperRowOnKeeper", 0x21001B24u, KEEPER, NO_BALL, false, {Play(CHARSFX_EFFORTS_HEAD_SHAKE)}, {}, -1},
    {"NetRowSkipsFieldPlayer", 0x93E76D8Eu, FIELD_PLAYER, NO_BALL, false, {}, {}, -1},
    {"PostHit", 0x9F338B11u, FIELD_PLAYER, NO_BALL, false, {Stadium(STADSFX_BALL_HITS_POST)}, {}, -1},
    {"PullHeadOut", 0x5251A784u, FIELD_PLAYER, NO_BALL, false, {Play(CHARSFX_HEAD_POP)}, {"pull_head_out"},
     eRP_MEDIUM_CONTACT},
    {"BombLanding", 0xA1638ABBu, FIELD_PLAYER, NO_BALL, false, {Play(CHARSFX_BODYFALL_BONECRUNCH)}, {"bomb_landing"},
     eRP_SHOT_CONTACT},
    {"Daze", 0x00266A23u, FIELD_PLAYER, NO_BALL, false, {Play(CHARSFX_EFFORTS_DAZED)}, {"dazed"}, -1},
    {"SuperShotWindup", 0x1DF278FAu, FIELD_PLAYER, NO_BALL, false,
     {Play(CHARSFX_SUPER_KICK_WINDUP, PHYSOBJ), Crowd(CROWDSFX_EVENT_ANT_BIG)}, {"shoot_to_score_windup"}, -1},
    {"Stop", 0x002EF345u, FIELD_PLAYER, NO_BALL, false, {},
     kRelease ? std::vector<std::string>{} : std::vector<std::string>{"stop"},
     kRelease ? -1 : int(eRP_SMALL_CONTACT)},
    {"FootyBurst", 0xA67C3533u, FIELD_PLAYER, NO_BALL, false, {},
     kRelease ? std::vector<std::string>{} : std::vector<std::string>{"_footy_level2_burst_grass"},
     kRelease ? -1 : int(eRP_SMALL_CONTACT)},
    {"HitDialogue", 0xF2DA216Bu, FIELD_PLAYER, NO_BALL, false,
     {Say(kRelease ? CharDialogueType(NUM_CHAR_DIALOGUE_TYPES) : CHAR_DIALOGUE_HIT)}, {}, -1},
    {"UnknownIdentifier", 0x12345678u, FIELD_PLAYER, BALL_OWNED_BY_SELF, true, {}, {}, -1},
#if TZ_RELEASE
    {"TurnOnlyForOwnerOrController", 0x6580E428u, FIELD_PLAYER, BALL_OWNED_BY_OTHER, false, {}, {}, -1},
    {"TurnOfCarrier", 0x6580E428u, FIELD_PLAYER, BALL_OWNED_BY_SELF, false, {Play(CHARSFX_TURN)}, {}, -1},
    {"SwatAtCharacter", 0x95014E78u, FIELD_PLAYER, NO_BALL, false, {Stadium(BALLSFX_SLAP)}, {}, -1},
    {"KeeperPassRowSkipsFieldPlayer", 0x9913FAA3u, FIELD_PLAYER, NO_BALL, false, {}, {}, -1},
    {"KeeperPassRow", 0x9913FAA3u, KEEPER, NO_BALL, false, {Stadium(BALLSFX_PASS)}, {}, -1},
    {"BounceWithoutBall", 0xB26140F5u, FIELD_PLAYER, NO_BALL, false, {Stadium(STADSFX_BALL_BOUNCE)}, {}, -1},
    {"KickDialogueWithoutBall", 0x5F5115CEu, FIELD_PLAYER, NO_BALL, false,
     {Say(CharDialogueType(NUM_CHAR_DIALOGUE_TYPES + 1))}, {}, -1},
    {"ExertDialogueForOthers", 0x5F5115CEu, FIELD_PLAYER, BALL_OWNED_BY_OTHER, false, {Say(CHAR_DIALOGUE_EXERT)}, {},
     -1},
    {"LandingFeet", 0x0E4E0F3Fu, FIELD_PLAYER, NO_BALL, false, {}, {"landing_feet"}, -1},
#else
    {"Turn", 0x6580E428u, FIELD_PLAYER, BALL_OWNED_BY_OTHER, false, {Play(CHARSFX_TURN)}, {}, -1},
    {"SuperShotJump", 0x0A9AD93Fu, FIELD_PLAYER, NO_BALL, false, {Play(CHARSFX_GEN_STOS_JUMP, PHYSOBJ)},
     {"shoot_to_score_jump"}, -1},
    // Release-only rows do nothing in the development program.
    {"ReleaseOnlyRow", 0x95014E78u, FIELD_PLAYER, NO_BALL, false, {}, {}, -1},
#endif
};

class TriggerTable : public CharacterTriggers, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerTable, ReactsAsTheTableSays) {
  const TriggerCase& c = GetParam();
  // The cast gives the conditional one common type: Goalie and cFielder are different classes, so
  // one arm has to be named as the shared base before the other can convert to it.
  cPlayer& who = c.who == KEEPER ? static_cast<cPlayer&>(m_Goalie) : m_Fielders[0];
  // RumbleOf gives -1 for a player who does not hold the test pad, so a row that expects a preset
  // could never pass without one.
  if (c.controller || c.rumble != -1) GivePad(who);
  if (c.ball != NO_BALL) {
    g_pBall = &m_Ball;
    // Fielder 1 is the "other" owner. The acting character is fielder 0 or the keeper, so the two
    // never coincide.
    m_Ball.m_pOwner = c.ball == BALL_OWNED_BY_SELF ? &who : &m_Fielders[1];
  }
  Current(&who);
  Fire(c.trigger);
  EXPECT_EQ(Heard(), c.sounds);
  // Heard() removed the characters, so the raw log is gone through again to check that the sounds
  // belong to the one who fired the trigger. World sounds have no character and are passed over.
  for (const Sound& s : m_Audio.log) {
    if (s.who != nullptr) {
      EXPECT_EQ(s.who, &who);
    }
  }
  const std::vector<Effect> effects = Effects();
  EXPECT_EQ(EffectNames(effects), c.effects);
  for (const Effect& e : effects) EXPECT_EQ(e.owner, who.GetEffectsIndex());
  EXPECT_EQ(RumbleOf(who), c.rumble);
}

INSTANTIATE_TEST_SUITE_P(Rows, TriggerTable, ::testing::ValuesIn(kTriggerCases),
                         [](const ::testing::TestParamInfo<TriggerCase>& row) { return row.param.name; });

TEST_F(CharacterTriggers, NoCurrentCharacterNothingHappens) {
  // The ball is present on purpose, so the missing character is the only thing left that can keep
  // these triggers silent.
  g_pBall = &m_Ball;
  Current(nullptr);
  for (u32 trigger : {0xC9F4F4B0u, 0x0618ECF3u, 0x5251A784u, 0xB26140F5u, 0x0C3A8B39u}) Fire(trigger);
  // Without the dispatch the event list would be empty whatever the triggers had raised, and the
  // check on it would prove nothing.
  Dispatch();
  EXPECT_TRUE(m_Audio.log.empty());
  EXPECT_TRUE(Effects().empty());
  EXPECT_TRUE(m_Events.empty());
}

TEST_F(CharacterTriggers, PowerupAnimationStateClearsOnFieldPlayersOnly) {
  m_Fielders[0].m_nPowerupAnimID = 95;
  Current(&m_Fielders[0]);
  Fire(0xC5408AC8u);
  EXPECT_EQ(m_Fielders[0].m_nPowerupAnimID, -1);
  // Set again so that the second trigger has something to clear. Left at -1, the next check would
  // hold even if 0x0F3E9247 did nothing.
  m_Fielders[0].m_nPowerupAnimID = 97;
  Fire(0x0F3E9247u);
  EXPECT_EQ(m_Fielders[0].m_nPowerupAnimID, -1);
  Current(&m_Goalie);
  Fire(0xC5408AC8u);   // a keeper has no power-up layer to clear: nothing happens
  EXPECT_TRUE(m_Audio.log.empty());
}

TEST_F(CharacterTriggers, DivotStandsAtTheBallWithTheCharactersVelocity) {
  g_pBall = &m_Ball;
  Current(&m_Fielders[0]);
  Fire(0xD4C678A2u);
  const EmissionController* divot = EffectNamed("divot");
  ASSERT_NE(divot, nullptr);
  // The two sources are mixed: the place is the ball's (y of 6, where the character has 2) and the
  // velocity the character's (x of 3, where the ball has 0).
  EXPECT_EQ(divot->m_vPosition.y, 6.0f);
  EXPECT_EQ(divot->m_vVelocity.x, 3.0f);
  EXPECT_EQ(divot->m_fGround, CHARTRIGGER_EFFECT_GROUND);
}

#if TZ_RELEASE
TEST_F(CharacterTriggers, BallGroundEventStrengthFollowsTheIntensity) {
  g_pBall = &m_Ball;
  Current(&m_Fielders[0]);
  // The strength goes in steps and both limits belong to the lower one: 100 still gives -3, 100.5
  // and 200 give -4.5, and 250 gives -6. The values sit on and just over a limit to pin down which
  // side it falls.
  const struct {
    f32 intensity;
    f32 z;
  } cases[] = {{100.0f, -3.0f}, {100.5f, -4.5f}, {200.0f, -4.5f}, {250.0f, -6.0f}};
  for (const auto& c : cases) {
    m_Events.clear();
    Fire(0xB26140F5u, c.intensity);
    Dispatch();
    ASSERT_EQ(m_Events, std::vector<u32>{GE_BALL_GROUND_COLLISION}) << c.intensity;
    EXPECT_EQ(m_Ground.fVecZComponent, c.z) << c.intensity;
    EXPECT_EQ(m_Ground.pBall, &m_Ball);
    EXPECT_EQ(m_Ground.normal.z, 1.0f);
    EXPECT_EQ(m_Ground.position.x, 5.0f);
  }
  // With a ball the trigger raises the event and plays nothing itself. The table row
  // BounceWithoutBall shows the other branch, where the bounce is played directly.
  EXPECT_TRUE(m_Audio.log.empty());
}

TEST_F(CharacterTriggers, KickDialogueForTheReceiverOrTheLastHolder) {
  g_pBall = &m_Ball;
  const CharDialogueType kick = CharDialogueType(NUM_CHAR_DIALOGUE_TYPES + 1);
  Current(&m_Fielders[0]);
  m_Ball.m_pPassTarget = &m_Fielders[0];
  Fire(0x5F5115CEu);
  m_Ball.m_pPassTarget = &m_Fielders[2];   // a pass to someone else
  // Fielder 0 is now the previous holder, yet the pass has a different target, and the result is
  // the exert line. The target therefore decides first, and the previous holder counts only when
  // there is no target.
  m_Ball.m_pPrevOwner = &m_Fielders[0];
  Fire(0x5F5115CEu);
  m_Ball.m_pPassTarget = nullptr;          // no pass: the previous holder kicks
  Fire(0x5F5115CEu);
  EXPECT_EQ(Heard(), (std::vector<Sound>{Say(kick), Say(CHAR_DIALOGUE_EXERT), Say(kick)}));
}
#endif

// ---- shots, passes and impacts ---------------------------------------------------------------------

TEST_F(CharacterTriggers, ShotKickSoundsUnlessSilentOrInAPerfectPass) {
  g_pBall = &m_Ball;
  GivePad(m_Fielders[0]);
  EmitBallShot(&m_Fielders[0], BALL_EFFECT_REGULAR_SHOT, nullptr, false);
  EXPECT_EQ(Heard(), std::vector<Sound>{Stadium(BALLSFX_KICK)});
  EXPECT_EQ(m_Audio.lastAt.x, 5.0f);   // at the ball

  m_Audio.log.clear();
  // The last argument silences the kick but not the rumble. The effects are not cleared between
  // these calls, so the list at the end holds all three shots.
  EmitBallShot(&m_Fielders[0], BALL_EFFECT_REGULAR_SHOT, nullptr, true);
  EXPECT_TRUE(m_Audio.log.empty());
  EXPECT_EQ(RumbleOf(m_Fielders[0]), eRP_MEDIUM_CONTACT);

  // Here the silent argument is false, so the ball's perfect-pass flag alone suppresses the kick.
  // The preset changing from medium to shot contact shows that this third call started its own
  // rumble.
  m_Ball.mbIsPerfectPass = true;
  EmitBallShot(&m_Fielders[0], BALL_EFFECT_ONETIMER_SHOT, nullptr, false);
  EXPECT_TRUE(m_Audio.log.empty());
  EXPECT_EQ(RumbleOf(m_Fielders[0]), eRP_SHOT_CONTACT);
  // Silent or not, the effects are there: two regular shots and a one-timer,
  // each placed at the ball with the shooter's velocity.
  EXPECT_EQ(EffectNames(Effects()), (std::vector<std::string>{"ball_shot", "ball_shot", "ball_shot_onetimer"}));
  for (const Effect& e : Effects()) {
    EXPECT_EQ(e.controller->m_vPosition.y, 6.0f);
    EXPECT_EQ(e.controller->m_vVelocity.x, 3.0f);
  }
}

TEST_F(CharacterTriggers, ShotFromTheRunningVolleySoundsAsAHeader) {
  g_pBall = &m_Ball;
  m_Fielders[0].m_eAnimID = ANIM_ONETIMER_AIR_RUN_1200;
  for (eBallShotEffectType type : {BALL_EFFECT_REGULAR_SHOT, BALL_EFFECT_PERFECT_SHOT, BALL_EFFECT_ONETIMER_SHOT,
                                   BALL_EFFECT_S2S_SHOT, BALL_EFFECT_CHIP_SHOT}) {
    m_Audio.log.clear();
    // Both shots go into one log: the first entry comes from fielder 1 and the last from fielder
    // 0. One pass of the loop thus shows that the header sound hangs on the shooter's animation
    // and not on the shot type.
    EmitBallShot(&m_Fielders[1], type, nullptr, false);   // another animation: its own kick
    EmitBallShot(&m_Fielders[0], type, nullptr, false);
    // Reading the front or back of an empty vector is undefined, so an empty log has to stop the
    // test here.
    ASSERT_FALSE(m_Audio.log.empty());
    EXPECT_NE(m_Audio.log.front(), Stadium(BALLSFX_HEADER)) << type;
    EXPECT_EQ(m_Audio.log.back(), Stadium(BALLSFX_HEADER)) << type;
  }
}

TEST_F(CharacterTriggers, ShotTypesChooseTheirEffectsAndKicks) {
  g_pBall = &m_Ball;
  struct Case {
    eBallShotEffectType type;
    std::vector<std::string> effects;
    u32 kick;
  } cases[] = {
      {BALL_EFFECT_PERFECT_SHOT, {"ball_shot_perfect", "ball_shot_perfect_glow"}, BALLSFX_KICK_HARD},
      {BALL_EFFECT_CHIP_SHOT, {"divot", "ball_shot"}, BALLSFX_KICK},
      {BALL_EFFECT_S2S_SHOT, {"shoot_to_score_shot"}, BALLSFX_KICK_S2S_REG},   // a sidekick's: the plain effect
  };
  for (const Case& c : cases) {
    // The effects are compared as a complete list, so those of the previous case must be gone
    // before the next shot.
    EmissionManager::Destroy(1, nullptr);
    m_Audio.log.clear();
    EmitBallShot(&m_Fielders[1], c.type, nullptr, false);
    EXPECT_EQ(EffectNames(Effects()), c.effects) << c.type;
    // Only the last sound is checked, since the kick comes after whatever else a shot type plays.
    EXPECT_EQ(m_Audio.log.back(), Stadium(c.kick)) << c.type;
  }
  // The glow then follows the ball: it takes the ball's place from the snapshot.
  EmissionManager::Destroy(1, nullptr);
  EmitBallShot(&m_Fielders[1], BALL_EFFECT_PERFECT_SHOT, nullptr, false);
  RenderSnapshot snapshot;
  snapshot.mBall.mPosition = V(-7.0f, 1.0f, 0.2f);
  // The shooter stands at 11, the ball at -7 in the snapshot, and the effect started at 5. Three
  // different values show whether the glow followed the ball, followed the shooter or stayed put.
  snapshot.mCharacters[1].mPosition = V(11.0f, 0.0f, 0.0f);
  ReplayManager::Instance()->mRender = &snapshot;
  RunUpdates();
  EXPECT_EQ(EffectNamed("ball_shot_perfect_glow")->m_vPosition.x, -7.0f);
  EXPECT_EQ(EffectNamed("ball_shot_perfect")->m_vPosition.x, 5.0f);   // placed, on the pose only
}

TEST_F(CharacterTriggers, PerfectPassCallsTheCaptainOrWaves) {
  g_pBall = &m_Ball;
  cFielder captain;
  captain.m_ID = 0;
  // The receiver's class decides the call: VANTOR gets the captain call, while DERIVEV and the
  // plain fielder 2 get the wave line. In the log it stands between the passer's effort and the
  // kick, so the three passes make nine entries.
  captain.m_eCharacterClass = VANTOR;
  EmitBallShot(&m_Fielders[1], BALL_EFFECT_PERFECT_PASS, &captain, false);
  captain.m_eCharacterClass = DERIVEV;
  EmitBallShot(&m_Fielders[1], BALL_EFFECT_PERFECT_PASS, &captain, false);
  EmitBallShot(&m_Fielders[1], BALL_EFFECT_PERFECT_PASS, &m_Fielders[2], false);
  const Sound effort = Play(CHARSFX_EFFORTS_KICK_SUPER), kick = Stadium(BALLSFX_KICK);
  EXPECT_EQ(Heard(), (std::vector<Sound>{effort, {"captain", nullptr, u32(VANTOR), 0}, kick, effort,
                                         Say(CHAR_DIALOGUE_WAVE), kick, effort, Say(CHAR_DIALOGUE_WAVE), kick}));
}

TEST_F(CharacterTriggers, KillWindupsWithoutWindupStopsOnlyTheTwoShotWindupSounds) {
  g_pBall = &m_Ball;
  m_Ball.mbIsPerfectPass = true;
  KillWindups(&m_Fielders[0]);
  EXPECT_EQ(Heard(), (std::vector<Sound>{Stop(CHARSFX_SHOT_WINDUP), Stop(CHARSFX_EFFORTS_SHOT_WINDUP)}));

  // With the super-shot wind-up playing its step stops the crowd and the
  // wind-up too, and the effect goes.
  m_Audio.log.clear();
  m_Fielders[0].m_eCharacterClass = VANTOR;   // a captain's class: the release also stops its voice
  EmitWindupAtCharacter(&m_Fielders[0], "shoot_to_score_windup");
  // Stops the test if the wind-up did not start, because the kill step below is about an effect
  // that is playing. The log is then cleared so that only the sounds of the kill remain.
  ASSERT_TRUE(m_Fielders[0].IsPlayingEffect("shoot_to_score_windup"));
  m_Audio.log.clear();
  KillWindup(&m_Fielders[0], "shoot_to_score_windup", false);
  const std::vector<Sound> heard = Heard();
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], CrowdStop(CROWDSFX_EVENT_ANT_BIG));
  EXPECT_EQ(heard[1], Stop(CHARSFX_SUPER_KICK_WINDUP));
  // Two entries are common to both programs and are checked by value above; the release adds seven
  // more, of which only the count is checked.
  EXPECT_EQ(heard.size(), kRelease ? 9u : 2u);
  if (kRelease) {
    EXPECT_FALSE(m_Fielders[0].IsPlayingEffect("shoot_to_score_windup"));   // killed at once
  }
}

TEST_F(CharacterTriggers, ShotWindupStopsItsSoundsOnlyForAShot) {
  EmitWindupAtBall(&m_Fielders[0], "ball_shot_windup");
  m_Audio.log.clear();
  KillWindup(&m_Fielders[0], "ball_shot_windup", false);
  EXPECT_TRUE(m_Audio.log.empty());
  // The log is not cleared after this second wind-up, yet the final list holds only the two stops.
  // Starting the ball wind-up must therefore send no sound to the recorder, or this test fails.
  EmitWindupAtBall(&m_Fielders[0], "ball_shot_windup");
  KillWindup(&m_Fielders[0], "ball_shot_windup", true);
  EXPECT_EQ(Heard(), (std::vector<Sound>{Stop(CHARSFX_SHOT_WINDUP), Stop(CHARSFX_EFFORTS_SHOT_WINDUP)}));
}

TEST_F(CharacterTriggers, GoalieCatchRaisesTheCatchEventForThisKeeper) {
  g_pBall = &m_Ball;
#if TZ_RELEASE
  EmitGoalieCatch(&m_Goalie, "catch", false);
#else
  EmitGoalieCatch(&m_Goalie, "catch");
#endif
  Dispatch();
  EXPECT_EQ(m_Events, std::vector<u32>{GE_GOALIE_CATCH});
  EXPECT_EQ(m_SaveGoalie, &m_Goalie);
  const EmissionController* effect = EffectNamed("catch");
  ASSERT_NE(effect, nullptr);
  // The effect's owner is the keeper's slot in the character table, 8, and not its m_ID of 4.
  EXPECT_EQ(effect->m_uUserData, 8u);
  EXPECT_EQ(effect->m_vPosition.x, 5.0f);
}

TEST_F(CharacterTriggers, BallImpactReceptionSounds) {
  g_pBall = &m_Ball;
  // The flag and the volley animation go together in the first impact: the flight sound is stopped
  // first, then the chest sound is played. The second impact clears the flag and uses a running
  // animation, so only its final sound is compared.
  m_Ball.mbIsVolleyPass = true;
  m_Fielders[0].m_eAnimID = ANIM_PASS_RECEIVE_VOLLEY_RUN_0900;
  Current(&m_Fielders[0]);
  Fire(0xC28E3737u);
  std::vector<Sound> expected = {{"worldstop", nullptr, BALLSFX_PASS_VOLLEY_FLY, 0}};
  if (kRelease) expected.push_back({"worldstop", nullptr, BALLSFX_PASS_PERFECT_FLY, 0});
  expected.push_back(Stadium(BALLSFX_CHEST));
  EXPECT_EQ(Heard(), expected);
  m_Audio.log.clear();
  m_Ball.mbIsVolleyPass = false;
  m_Fielders[0].m_eAnimID = ANIM_RUN_WB;
  Fire(0xC28E3737u);
  EXPECT_EQ(m_Audio.log.back(), Stadium(kRelease ? u32(NUM_WORLDSFX) : u32(BALLSFX_PASS_RECEIVE)));
  // A keeper's impact makes no reception sound.
  m_Audio.log.clear();
  Current(&m_Goalie);
  Fire(0xC28E3737u);
  // This also holds for an empty log: stopping a flight sound is allowed for a keeper, playing
  // anything is not. The three effects below show that the keeper's impact is still drawn.
  for (const Sound& s : m_Audio.log) EXPECT_EQ(s.what, "worldstop");
  EXPECT_EQ(EffectNames(Effects()), (std::vector<std::string>{"ball_impact", "ball_impact", "ball_impact"}));
}

// The finished callback receives only the controller, so its notes go into a global. It outlives a
// test and has to be cleared before use.
std::vector<u32> g_Finished;
void NoteFinished(EmissionController& c) { g_Finished.push_back(c.m_uUserData); }

TEST_F(CharacterTriggers, KillBallShotEndsTheFieldPlayersEffects) {
  g_pBall = &m_Ball;
  g_Finished.clear();
  for (cPlayer* p : {static_cast<cPlayer*>(&m_Fielders[0]), static_cast<cPlayer*>(&m_Fielders[3]),
                     static_cast<cPlayer*>(&m_Goalie)})
    EmitDust(p, "dust");
  // Effects() hands out const pointers for reading, and the const is cast away here only to
  // install the callback. It has to be in place before the kill, or the endings would go
  // unnoticed.
  for (const Effect& e : Effects()) const_cast<EmissionController*>(e.controller)->SetFinishedCallback(&NoteFinished);
  m_Ball.mbIsVolleyPass = true;
  m_Ball.mbIsPerfectPass = true;
#if TZ_RELEASE
  KillBallShot("dust", true);
  EXPECT_EQ(Effects().size(), 1u);   // the field players' are destroyed at once, the keeper's kept
  EXPECT_EQ(Heard(), (std::vector<Sound>{{"worldstop", nullptr, BALLSFX_PASS_VOLLEY_FLY, 0},
                                         {"worldstop", nullptr, BALLSFX_PASS_PERFECT_FLY, 0},
                                         {"worldstop", nullptr, BALLSFX_KICK_S2S_FLAME, 0}}));
#else
  KillBallShot("dust");
  EXPECT_EQ(Effects().size(), 3u);   // ended: they stay until their particles are gone
  // The volley's flight sound only: the perfect pass's is the other branch.
  EXPECT_EQ(Heard(), (std::vector<Sound>{{"worldstop", nullptr, BALLSFX_PASS_VOLLEY_FLY, 0},
                                         {"worldstop", nullptr, BALLSFX_KICK_S2S_FLAME, 0}}));
#endif
  // The callback ran for owners 0 and 3 in both programs, whether the effect is destroyed at once
  // or left to fade. The keeper's 8 is absent because its dust was not ended.
  EXPECT_EQ(g_Finished, (std::vector<u32>{0u, 3u}));
}

// The effects ended so far: (group, owner index).
std::vector<std::pair<u32, u32>> g_Ended;
void NoteEnded(EmissionController& c) { g_Ended.push_back({c.m_pGroup->m_uHashID, c.m_uUserData}); }

// The ball's end of a pass or shot (its slow-motion clean-up) ends the shot
// and pass effects on the field players and stops the flight sound of the
// pass under way; other effects, and the keeper's, stay.
TEST_F(CharacterTriggers, TheEndOfAPassOrShotEndsItsEffectsOnTheFieldPlayers) {
  const char* const shotEffects[] = {"ball_shot_perfect",      "ball_pass_perfect",   "ball_shot_perfect_glow",
                                     "ball_pass_perfect_glow", "shoot_to_score_shot", "ball_shot_onetimer"};
  enum eHow { SHOT_ENDS, PASS_TARGET_CLEARED };
  for (eHow how : {SHOT_ENDS, PASS_TARGET_CLEARED}) {
    SCOPED_TRACE(how);
    g_pBall = &m_Ball;
    std::vector<std::pair<u32, u32>> expectedEnded;
    for (int i = 0; i < 6; ++i) {
      // Six effects over four fielders wrap around: fielder 0 gets the first and fifth, fielder 1
      // the second and sixth. Ending has to cover players with more than one shot effect.
      EmitGeneric(&m_Fielders[i % 4], shotEffects[i], nullptr);
      expectedEnded.push_back({tzStringHash(shotEffects[i]), u32(i % 4)});
    }
    // Two controls that must survive: a different effect on a field player, and a shot effect on
    // the keeper. With the six above they make the eight counted next.
    EmitGeneric(&m_Fielders[1], "dust", nullptr);
    EmitGeneric(&m_Goalie, "ball_shot_perfect", nullptr);
    ASSERT_EQ(Effects().size(), 8u);
    for (const Effect& e : Effects()) const_cast<EmissionController*>(e.controller)->SetFinishedCallback(&NoteEnded);
    // Cleared after the effects are set up, so that nothing noted or heard in the previous round
    // counts in this one.
    g_Ended.clear();
    m_Audio.log.clear();
    m_Ball.mbIsVolleyPass = true;
    if (how == SHOT_ENDS) m_Ball.ClearShotInProgress();
    else m_Ball.ClearPassTarget();

    // The order in which the effects end is not part of the rule, so both lists are sorted and
    // compared as sets of pairs.
    std::sort(g_Ended.begin(), g_Ended.end());
    std::sort(expectedEnded.begin(), expectedEnded.end());
    EXPECT_EQ(g_Ended, expectedEnded);
    // Ended effects stay until their particles are gone; the release
    // destroys them at once.
    EXPECT_EQ(Effects().size(), kRelease ? 2u : 8u);
    // Each name stops the volley's flight (the flag is read before it is
    // cleared) and the super shot's flame.
    std::vector<Sound> expected;
    // Six names give six repeats of the same stops: twelve entries in the development program and
    // eighteen in the release, which also stops the perfect pass's flight.
    for (int i = 0; i < 6; ++i) {
      expected.push_back({"worldstop", nullptr, BALLSFX_PASS_VOLLEY_FLY, 0});
      if (kRelease) expected.push_back({"worldstop", nullptr, BALLSFX_PASS_PERFECT_FLY, 0});
      expected.push_back({"worldstop", nullptr, BALLSFX_KICK_S2S_FLAME, 0});
    }
    EXPECT_EQ(Heard(), expected);
    EXPECT_FALSE(m_Ball.mbIsVolleyPass);
    // The surviving effects would otherwise add to the next round's and break its count of eight.
    for (cFielder& f : m_Fielders) f.ResetEffects();
    m_Goalie.ResetEffects();
  }
}

// ---- names and animation triggers ------------------------------------------------------------------

TEST_F(CharacterTriggers, PrefixRuleTriesThePrefixedThenTheBareGroup) {
  char name[64];
  CharacterEffectName(name, sizeof name, "x", "turbo");
  EXPECT_STREQ(name, "x_turbo_grass");
  // No group is named "y_turbo_grass", so the prefix is dropped and the underscore stays. The
  // result is returned even though "_turbo_grass" is not loaded either, so a caller must still
  // expect the group lookup to fail.
  CharacterEffectName(name, sizeof name, "y", "turbo");
  EXPECT_STREQ(name, "_turbo_grass");   // not checked
  CharacterEffectName(name, sizeof name, nullptr, "turbo");
  EXPECT_STREQ(name, "turbo");
  CharacterEffectName(name, sizeof name, "", "turbo");
  EXPECT_STREQ(name, "_turbo_grass");
  // Looked up lowered, as the scripts name their groups.
  CharacterEffectName(name, sizeof name, "X", "Turbo");
  EXPECT_STREQ(name, "x_turbo_grass");
}

#if !TZ_RELEASE
TEST_F(CharacterTriggers, TurboFallsBackAndAMissingGroupIsReportedOnce) {
  m_Fielders[0].m_szEffectsName = "x";
  EmitTurbo(&m_Fielders[0], "turbo");
  EXPECT_EQ(EffectNames(Effects()), std::vector<std::string>{"x_turbo_grass"});
  m_Fielders[1].m_szEffectsName = "y";
  testing::internal::CaptureStderr();
  EmitTurbo(&m_Fielders[1], "turbo");
  // The same missing group is asked for twice on purpose. The report must contain its name once,
  // which the search starting just after the first hit verifies.
  EmitTurbo(&m_Fielders[1], "turbo");
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Effects().size(), 1u);   // "_turbo_grass" does not exist: nothing starts
  const size_t first = report.find("_turbo_grass");
  ASSERT_NE(first, std::string::npos) << report;
  EXPECT_EQ(report.find("_turbo_grass", first + 1), std::string::npos) << report;
}
#endif

TEST_F(CharacterTriggers, TriggerTimesOfTheCurrentAnimation) {
  animtagtest::AnimSet anims({{"clip", 30}, {"other", 60}});
  cSAnim* clip = anims.Find("clip");
  ASSERT_NE(clip, nullptr);
  // Two tags share one trigger so that occurrences can be counted, and the third has its own. The
  // clip's callbacks hold the addresses of these locals, so they must stay alive for as long as
  // the clip can use them.
  AnimTagCBInfo first = {nullptr, {0xABCDu, TRG_NO_SCRIPT}, 0};
  AnimTagCBInfo second = {nullptr, {0xABCDu, TRG_NO_SCRIPT}, 0};
  AnimTagCBInfo other = {nullptr, {0x1111u, TRG_NO_SCRIPT}, 0};
  clip->CreateCallback(0.25f, reinterpret_cast<std::uintptr_t>(&first), &AnimControllerCB);
  clip->CreateCallback(0.5f, reinterpret_cast<std::uintptr_t>(&other), &AnimControllerCB);
  clip->CreateCallback(0.75f, reinterpret_cast<std::uintptr_t>(&second), &AnimControllerCB);
  clip->CreateCallback(0.9f, 0, [](std::uintptr_t) {});   // not a trigger's
  cPN_SAnimController* controller = new cPN_SAnimController(clip, nullptr, PM_CYCLIC, nullptr, 0, false);
  m_Fielders[0].m_pCurrentAnimController = controller;

  // Occurrences count in the callback list's order.
  std::vector<f32> listed;
  for (const cSAnimCallback* cb : animtagtest::AnimSet::Callbacks(clip)) {
    // Gives null for a callback that does not carry a tag, such as the empty lambda at 0.9, so the
    // result has to be checked before the tag is read.
    const AnimTagCBInfo* tag = GetAnimTagCBInfo(cb);
    if (tag != nullptr && tag->m_TagInfo.Trigger == 0xABCDu) listed.push_back(cb->m_fTime);
  }
  ASSERT_EQ(listed.size(), 2u);
  // The third question, n = 2, goes past the two occurrences and must return -1. Appending it lets
  // one comparison cover both hits and the miss.
  listed.push_back(-1.0f);
  std::vector<f32> times;
  for (int n = 0; n < 3; ++n) times.push_back(GetCurrentAnimTriggerTime(&m_Fielders[0], 0xABCDu, n));
  EXPECT_EQ(times, listed);
  EXPECT_EQ(GetCurrentAnimTriggerTime(&m_Fielders[0], 0x1111u, 0), 0.5f);
  EXPECT_EQ(GetCurrentAnimTriggerTime(&m_Fielders[0], 0x2222u, 0), -1.0f);   // missing trigger
  // The fielder lets go of the controller before it is deleted, and a character without a current
  // animation answers -1, as for a missing trigger.
  m_Fielders[0].m_pCurrentAnimController = nullptr;
  EXPECT_EQ(GetCurrentAnimTriggerTime(&m_Fielders[0], 0xABCDu, 0), -1.0f);
  delete controller;
  clip->Destroy();
}

TEST_F(CharacterTriggers, AnimTriggerInfoWalksTheTriggersUntilTold) {
  animtagtest::AnimSet anims({{"clip", 45}});
  cSAnim* clip = anims.Find("clip");
  ASSERT_NE(clip, nullptr);
  AnimTagCBInfo a = {nullptr, {1u, TRG_NO_SCRIPT}, 0}, b = {nullptr, {2u, TRG_NO_SCRIPT}, 0},
                c = {nullptr, {3u, TRG_NO_SCRIPT}, 0};
  for (AnimTagCBInfo* info : {&a, &b, &c})
    clip->CreateCallback(0.1f * f32(info->m_TagInfo.Trigger), reinterpret_cast<std::uintptr_t>(info), &AnimControllerCB);
  cSAnim* rows[1] = {clip};
  cAnimInventory inventory;
  // The inventory has a single row, so 0 is its only valid index. It borrows the local array, and
  // the end of the test detaches both pointers before the locals go away.
  inventory.m_nNumProperties = 1;
  inventory.m_pSAnims = rows;
  m_Fielders[0].m_pAnimInventory = &inventory;
  struct Seen {
    std::vector<u32> triggers;
    f32 duration = 0.0f;
  } seen;
  GetAnimTriggerInfo(&m_Fielders[0], 0,
                     [](f32 time, f32 duration, u32 trigger, u32 zero, void* data) {
                       Seen* s = static_cast<Seen*>(data);
                       s->triggers.push_back(trigger);
                       s->duration = duration;
                       // True asks for the next trigger. After the first the size is 1 and the
                       // walk goes on; after the second 2 < 2 is false and it stops, so the third
                       // tag is never visited.
                       return s->triggers.size() < 2;
                     },
                     &seen);
  EXPECT_EQ(seen.triggers.size(), 2u);   // stopped after the second
  EXPECT_EQ(seen.duration, 1.5f);        // 45 keys at 30 a second
  GetAnimTriggerInfo(&m_Fielders[0], 1, [](f32, f32, u32, u32, void*) { return true; }, nullptr);   // no row 1
  m_Fielders[0].m_pAnimInventory = nullptr;
  inventory.m_pSAnims = nullptr;
  clip->Destroy();
}

// ---- the effects' updates and the electrocution blink ------------------------------------------

TEST_F(CharacterTriggers, FollowingEffectsTakeTheSnapshotAndStayWithoutOne) {
  EmitDaze(&m_Fielders[2]);
  EmitWindupAtCharacter(&m_Fielders[2], "ball_sts_windup");   // on the pose
  RunUpdates();   // no snapshot: left where they started
  EXPECT_EQ(EffectNamed("dazed")->m_vPosition.x, 0.0f);
  RenderSnapshot snapshot;
  // Slot 2 matches the fielder who started the effects. The fielder itself stays at the origin, so
  // an x of 4 can only have come from the snapshot.
  snapshot.mCharacters[2].mPosition = V(4.0f, -3.0f, 0.0f);
  snapshot.mCharacters[2].mVelocity = V(1.0f, 1.0f, 0.0f);
  snapshot.mCharacters[2].mFacingDirection = 0x4000;   // a quarter turn: the y axis
  ReplayManager::Instance()->mRender = &snapshot;
  RunUpdates();
  EXPECT_EQ(EffectNamed("dazed")->m_vPosition.x, 4.0f);
  EXPECT_EQ(EffectNamed("dazed")->m_vVelocity.y, 1.0f);
  EXPECT_EQ(EffectNamed("ball_sts_windup")->m_vPosition.x, 0.0f);   // pose only

  EmissionController* cutscene = EmissionManager::Create(fxGetGroup("star"), 0);
  // Called directly instead of through the effect's own callback, with the character index as an
  // argument. Unlike the dazed effect's update, this check also covers the direction, taken from
  // the snapshot's facing.
  UpdateEmitterFromCharacterIdxWithCoordSys(*cutscene, 2);
  EXPECT_EQ(cutscene->m_vPosition.y, -3.0f);
  EXPECT_NEAR(cutscene->m_vDirection.x, 0.0f, 1e-6f);
  EXPECT_NEAR(cutscene->m_vDirection.y, 1.0f, 1e-6f);
}

// The electrocution's blink: the electrocution effect's update, n times.
void RunBlink(const EmissionController* effect, int n, std::vector<bool>* states, std::vector<s32>* restarts) {
  EmissionController* e = const_cast<EmissionController*>(effect);
  for (int i = 0; i < n; ++i) {
    const bool before = g_bElectrocutionTextureOn;
    e->mUpdateCallback(*e);
    if (states != nullptr) states->push_back(g_bElectrocutionTextureOn);
    if (restarts != nullptr && g_bElectrocutionTextureOn != before) restarts->push_back(g_nElectrocutionBlinkCountdown);
  }
}

// The fence draws its patch as soon as it starts: the GL core's memory,
// state, matrices and views, started once.
void StartFencePatchDrawing() {
  static const bool started = [] {
    glxInitMemory();
    gl_StateStartup();
    gl_MatrixStartup();
    gl_ViewStartup();
    return true;
  }();
  (void)started;
  // Outside the one-time initialiser, so the views are reset on each call while the startup above
  // runs once per process.
  gl_ViewReset();
}

TEST_F(CharacterTriggers, ElectrocutionSoundsOnceAndBlinksBelowTheTweak) {
  StartFencePatchDrawing();
  CharacterElectrocutionEffect(&m_Fielders[1], V(0, 12, 1), V(0, -1, 0));
  EXPECT_EQ(Heard(), (std::vector<Sound>{Play(CHARSFX_ELECTROCUTED), Say(CHAR_DIALOGUE_ELECTROCUTE)}));
  EXPECT_EQ(m_Audio.lastDelay, 0.3f);
  const EmissionController* effect = EffectNamed("electrocution");
  ASSERT_NE(effect, nullptr);

  std::vector<s32> restarts;
  // Placing the effect has already run its update once, so the countdown is set back to zero
  // before the counting starts.
  g_nElectrocutionBlinkCountdown = 0;
  RunBlink(effect, 400, nullptr, &restarts);
  // A lower bound that leaves room for varying waits: even five updates per flip would give 80
  // flips in 400.
  ASSERT_GT(restarts.size(), 40u);
  bool sawAbove0 = false;
  // The waits vary but stay within 0 to 4. The flag collected in the loop makes sure they are not
  // all zero, which would be the flip-every-update behaviour of the test below.
  for (s32 r : restarts) {
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 5);
    sawAbove0 |= r > 0;
  }
  EXPECT_TRUE(sawAbove0);
  EXPECT_EQ(m_Fielders[1].m_bIsUsingElectrocutionTexture, g_bElectrocutionTextureOn);
}

TEST_F(CharacterTriggers, ElectrocutionBlinkSpeedZeroFlipsEveryUpdate) {
  // Must be set before the effect is placed, because placing already runs an update that uses it.
  // That first flip turns the texture on, so the four updates below begin with off.
  sNumUpdatesBetweenElectrocutionToggles = 0;
  // Placing the effect runs its update once: the first flip.
  CharacterElectrocutionEffect(&m_Fielders[1], V(0, 12, 1), V(0, -1, 0));
  EXPECT_TRUE(g_bElectrocutionTextureOn);
  std::vector<bool> states;
  RunBlink(EffectNamed("electrocution"), 4, &states, nullptr);
  EXPECT_EQ(states, (std::vector<bool>{false, true, false, true}));
  EXPECT_EQ(g_nElectrocutionBlinkCountdown, 0);
}

TEST_F(CharacterTriggers, ElectrocutionAgainstThePlayingFenceIsSilent) {
  EmissionController* fence = EmissionManager::Create(fxGetGroup("electric_fence_character"), 0);
  m_Fielders[1].AttachEffect(fence);
  // The fence effect is playing on the fielder and the sound counts as still tracked, so a new
  // electrocution adds nothing to the log.
  m_Audio.tracking = true;
  CharacterElectrocutionEffect(&m_Fielders[1], V(0, 12, 1), V(0, -1, 0));
  EXPECT_TRUE(m_Audio.log.empty());
  // Killing alone may leave the effect until its particles are gone, so it is also destroyed.
  // Tracking stays true, which is why the second electrocution first stops the old sound and then
  // plays it again.
  EmissionManager::Kill(1, fxGetGroup("electric_fence_character"));
  EmissionManager::Destroy(1, fxGetGroup("electric_fence_character"));
  CharacterElectrocutionEffect(&m_Fielders[1], V(0, 12, 1), V(0, -1, 0));
  EXPECT_EQ(Heard(), (std::vector<Sound>{Stop(CHARSFX_ELECTROCUTED), Play(CHARSFX_ELECTROCUTED),
                                         Say(CHAR_DIALOGUE_ELECTROCUTE)}));
  // The texturing goes with the effect.
  m_Fielders[1].m_pEffectsTexturing = fxGetTexturing(eFXTex_Electrocution);
  m_Fielders[1].KillEffect("electrocution");
  EXPECT_EQ(m_Fielders[1].m_pEffectsTexturing, nullptr);
}

TEST_F(CharacterTriggers, StarSetsAndClearsItsTexturing) {
  testing::internal::CaptureStderr();
  EmitStar(&m_Fielders[0]);
  EXPECT_EQ(m_Fielders[0].m_pEffectsTexturing, fxGetTexturing(eFXTex_Star));
  KillStar(&m_Fielders[0]);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(m_Fielders[0].m_pEffectsTexturing, nullptr);
  EXPECT_FALSE(m_Fielders[0].IsPlayingEffect("star"));
  // The log was not cleared in between, so it covers the star's whole life: activation, the sound
  // following the body, its stop, and the end sound. The 2 is the power-up player.
  EXPECT_EQ(Heard(), (std::vector<Sound>{{"world", nullptr, PWRUPSFX_STAR_ACTIVATE, 2},
                                         Play(CHARSFX_PWRUP_STAR_IN_EFFECT, PHYSOBJ), Stop(CHARSFX_PWRUP_STAR_IN_EFFECT),
                                         {"world", nullptr, PWRUPSFX_STAR_END, 2}}));
}

// ---- end to end ----------------------------------------------------------------------------------

TEST_F(CharacterTriggers, ATriggerOfTheCharactersOwnAnimationReachesItDuringItsUpdate) {
  animtagtest::AnimSet anims({{"clip", 30}});
  cSAnim* clip = anims.Find("clip");
  ASSERT_NE(clip, nullptr);
  BrevanneAnimTagScriptInterpreter interpreter(BC_GAME_STACK_WORDS);
  interpreter.m_FireTriggers = 1;
  // This tag names an interpreter, unlike those in the query tests, so the trigger goes through
  // the script interpreter on its way to the character handler.
  AnimTagCBInfo jump = {&interpreter, {0xB8684601u, TRG_NO_SCRIPT}, 0};
  clip->CreateCallback(0.25f, reinterpret_cast<std::uintptr_t>(&jump), &AnimControllerCB);
  m_Fielders[2].m_pPoseTree = new cPN_SAnimController(clip, nullptr, PM_CYCLIC, nullptr, 0, false);
  // Both fields point at the same controller: the pose tree is what the update advances, and the
  // other marks it as the current animation. It must be deleted once only, and both fields
  // cleared.
  m_Fielders[2].m_pCurrentAnimController = static_cast<cPN_SAnimController*>(m_Fielders[2].m_pPoseTree);
  m_Fielders[2].m_eMovementState = MOVEMENT_COAST;

  Current(&m_Fielders[0]);   // the match's current player does not matter: the character's own update does
  // Thirty keys at 30 a second make a clip of one second, so half a second crosses the callback at
  // 0.25 once and does not wrap around to it again.
  m_Fielders[2].Update(0.5f);
  ASSERT_EQ(m_Audio.log.size(), 1u);
  // Compared with the character kept in, unlike the Heard() tests, since the point is that the
  // sound belongs to fielder 2 and not to fielder 0, who was current before the update.
  EXPECT_EQ(m_Audio.log[0], (Sound{"play", &m_Fielders[2], CHARSFX_JUMP, VECTORS}));
  EXPECT_EQ(g_pCurrentlyUpdatingCharacter, &m_Fielders[0]);   // given back afterwards

  delete m_Fielders[2].m_pPoseTree;
  m_Fielders[2].m_pPoseTree = nullptr;
  m_Fielders[2].m_pCurrentAnimController = nullptr;
  clip->Destroy();
}

}  // namespace
