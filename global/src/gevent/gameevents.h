// The game's events: their numbers, the destination groups that hear them and
// the raising of an event.  The payload classes are in eventdata.h.
//
// Event numbers never leave the program (no file or message holds one), so the
// development and release programs number them differently: always use the
// constants.  A handler switches on `m_uEventID` and reads a payload only
// through Event::GetData<T>(), which refuses, with a message, an event without
// payload or with a payload of another class.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/eventman/eventman.h"

// ---- constants -------------------------------------------------------------------

// Destination groups: bits of an event number's destination mask and of a
// handler's mask.  A handler hears an event when the two share a bit.
constexpr u32 GE_GROUP_MATCH_LOGIC = 0x1u;
constexpr u32 GE_GROUP_FRONT_END = 0x2u;
constexpr u32 GE_GROUP_STADIUM = 0x4u;
constexpr u32 GE_GROUP_AUDIO = 0x10u;
constexpr u32 GE_GROUP_ALL = EVENT_ALL_GROUPS;

// The destination masks the table uses besides "all": the match logic alone;
// the presentation side (front end, stadium and audio); both.
constexpr u32 GE_DEST_MATCH_LOGIC = GE_GROUP_MATCH_LOGIC;
constexpr u32 GE_DEST_PRESENTATION = GE_GROUP_FRONT_END | GE_GROUP_STADIUM | GE_GROUP_AUDIO;
constexpr u32 GE_DEST_MATCH_AND_PRESENTATION = GE_DEST_MATCH_LOGIC | GE_DEST_PRESENTATION;
constexpr u32 GE_DEST_ALL = GE_GROUP_ALL;

// The masks the game's handlers register with.  The audio handler also hears
// what goes to the front end and the stadium.
constexpr u32 GE_HANDLER_MATCH_LOGIC = GE_GROUP_MATCH_LOGIC;
constexpr u32 GE_HANDLER_FRONT_END = GE_GROUP_FRONT_END;
constexpr u32 GE_HANDLER_STADIUM = GE_GROUP_STADIUM;
constexpr u32 GE_HANDLER_AUDIO = GE_DEST_PRESENTATION;
constexpr u32 GE_HANDLER_ALL = GE_GROUP_ALL;

// ---- enums -----------------------------------------------------------------------

// The event numbers.  Numbers without a name are never raised; they keep their
// slot and their destination so that the numbering stays the game's.
#if !TZ_RELEASE

enum eGameEvent : u32 {
  GE_GAME_PAUSED = 0,
  GE_GAME_RESUMED = 1,
  GE_PRESENTATION_FINISHED = 3,
  GE_GOAL_SCORED = 4,
  GE_CHARACTER_DIRECTION = 6,
  GE_PLAYER_IN_POSITION = 7,
  GE_KICKOFF = 8,
  GE_POST_RESET = 9,
  GE_FIELDER_TIMED_ACTION = 10,
  GE_BALL_RECEIVED = 11,
  GE_PASS = 12,
  GE_GOALIE_SAVE = 13,
  GE_GOALIE_RELEASE = 14,
  GE_GOALIE_BALL_CONTACT = 15,
  GE_GOALIE_CATCH = 16,
  GE_SHOT = 17,
  GE_SHOT_WINDUP = 18,
  GE_HIT_START = 19,
  GE_HIT_CONTACT = 20,
  GE_SLIDE_START = 21,
  GE_SLIDE_CONTACT = 22,
  GE_PRESENTATION_SKIPPED = 23,
  GE_PLAYER_WALL_COLLISION = 24,
  GE_BALL_WALL_COLLISION = 25,
  GE_POWERUP_WALL_COLLISION = 26,
  GE_POWERUP_GROUND_COLLISION = 27,
  GE_BALL_GROUND_COLLISION = 28,
  GE_PLAYER_PLAYER_COLLISION = 29,
  GE_PLAYER_BALL_COLLISION = 31,
  GE_SUPER_SHOT_BALL_COLLISION = 32,
  GE_SHELL_HIT = 33,
  GE_FREEZE_HIT = 34,
  GE_BANANA_HIT = 35,
  GE_BLASTIK_EXPLOSION = 36,
  GE_BALL_GOALPOST_COLLISION = 37,
  GE_GRINDEL_HIT = 38,
  GE_GORATH_HIT = 39,
  GE_FRAGMENT_HIT = 40,
  GE_BALL_NET_COLLISION = 41,
  GE_GRINDEL_SHOT = 42,
  GE_GORATH_APPEARS = 43,
  GE_GORATH_HIDES = 44,
  GE_FOUL = 45,
  GE_FOUL_HIT_NO_BALL = 46,
  GE_POWERUP_AWARDED = 47,
  GE_SUPER_SHOT_START = 48,
  GE_SUPER_SHOT_RELEASE = 49,
  GE_SUPER_SHOT_END = 50,
  GE_PASS_RELEASED = 51,
  GE_RECEIVE_PASS = 52,
  GE_PASS_TARGET_CLEARED = 53,
  GE_POWERUP_HIT_STATS = 67,
  GE_NIS = 68,
  GE_CAMERA_RUMBLE_START = 69,
  GE_CAMERA_RUMBLE_STOP = 70,
  GE_GORATH_FALL = 71,
  GE_GORATH_SOUND_CUE_72 = 72,
  GE_GORATH_SOUND_CUE_73 = 73,
  GE_GORATH_SOUND_CUE_74 = 74,
  GE_GORATH_SOUND_CUE_75 = 75,
  GE_GORATH_SOUND_CUE_77 = 77,
  GE_GORATH_SOUND_CUE_78 = 78,
  GE_GORATH_FIELDER_CONTACT = 79,
  GE_GORATH_SOUND_CUE_80 = 80,
  GE_GORATH_ACTION = 82,
  GE_SIDELINE_EXPLOSION = 83,
  GE_STOP_ALL_SOUNDS = 84,
  GE_POWERUP_DISPLAYED = 85,
  GE_EVENT_COUNT = 86,
};

#else  // the release program: more events, and numbered after its own list

enum eGameEvent : u32 {
  GE_GAME_PAUSED = 0,
  GE_GAME_RESUMED = 1,
  GE_PRESENTATION_FINISHED = 3,
  GE_GOAL_SCORED = 5,
  GE_CHARACTER_DIRECTION = 7,
  GE_PLAYER_IN_POSITION = 8,
  GE_KICKOFF = 9,
  GE_POST_RESET = 10,
  GE_FIELDER_TIMED_ACTION = 11,
  GE_BALL_RECEIVED = 12,
  GE_PASS = 13,
  GE_GOALIE_SAVE = 14,
  GE_GOALIE_RELEASE = 15,
  GE_GOALIE_BALL_CONTACT = 16,
  GE_GOALIE_CATCH = 17,
  // A goalkeeper begins a save (GoalieSaveData).
  GE_GOALIE_SAVE_START = 18,
  GE_SHOT = 19,
  GE_SHOT_WINDUP = 20,
  GE_HIT_START = 21,
  GE_HIT_CONTACT = 22,
  GE_SLIDE_START = 23,
  GE_SLIDE_CONTACT = 24,
  GE_PRESENTATION_SKIPPED = 25,
  GE_PLAYER_WALL_COLLISION = 26,
  GE_BALL_WALL_COLLISION = 27,
  GE_POWERUP_WALL_COLLISION = 28,
  GE_POWERUP_GROUND_COLLISION = 29,
  GE_BALL_GROUND_COLLISION = 30,
  GE_PLAYER_PLAYER_COLLISION = 31,
  GE_PLAYER_BALL_COLLISION = 33,
  GE_SUPER_SHOT_BALL_COLLISION = 34,
  GE_SHELL_HIT = 35,
  GE_FREEZE_HIT = 36,
  GE_BANANA_HIT = 37,
  GE_BLASTIK_EXPLOSION = 38,
  GE_BALL_GOALPOST_COLLISION = 39,
  GE_GRINDEL_HIT = 40,
  GE_GORATH_HIT = 41,
  GE_FRAGMENT_HIT = 42,
  GE_BALL_NET_COLLISION = 43,
  GE_GRINDEL_SHOT = 44,
  GE_GORATH_APPEARS = 45,
  // A shell strikes the ball away from the field player carrying it
  // (CollisionBallShellData).
  GE_BALL_SHELL_COLLISION = 46,
  GE_GORATH_HIDES = 51,
  GE_FOUL = 52,
  GE_FOUL_HIT_NO_BALL = 53,
  GE_POWERUP_AWARDED = 54,
  // A field player's throw is made (PowerupUsedEventData).
  GE_POWERUP_USED = 55,
  // A thrown item hits a field player (PowerupHitPlayerEventData).
  GE_POWERUP_HIT_PLAYER = 56,
  GE_SUPER_SHOT_START = 59,
  GE_SUPER_SHOT_RELEASE = 60,
  GE_SUPER_SHOT_END = 61,
  GE_PASS_RELEASED = 64,
  GE_RECEIVE_PASS = 65,
  GE_PASS_TARGET_CLEARED = 66,
  GE_POWERUP_HIT_STATS = 80,
  GE_NIS = 81,
  GE_CAMERA_RUMBLE_START = 82,
  GE_CAMERA_RUMBLE_STOP = 83,
  GE_GORATH_FALL = 84,
  GE_GORATH_SOUND_CUE_72 = 85,
  GE_GORATH_SOUND_CUE_73 = 86,
  GE_GORATH_SOUND_CUE_74 = 87,
  GE_GORATH_SOUND_CUE_75 = 88,
  GE_GORATH_SOUND_CUE_77 = 90,
  GE_GORATH_SOUND_CUE_78 = 91,
  GE_GORATH_FIELDER_CONTACT = 92,
  GE_GORATH_SOUND_CUE_80 = 93,
  GE_GORATH_ACTION = 96,
  GE_SIDELINE_EXPLOSION = 97,
  GE_STOP_ALL_SOUNDS = 98,
  GE_POWERUP_DISPLAYED = 99,
  GE_EVENT_COUNT = 101,
};

#endif

// ---- raising ---------------------------------------------------------------------

namespace GameEvents {

namespace Detail {
// Reports a raise made while no event manager exists.
void ReportNoManager(u32 number);
}  // namespace Detail

// Call to announce something that carries no payload: the event is queued for
// the end-of-frame dispatch with the bare EventData.  False when it was
// refused (no manager, or every pool record pending); the refusal is reported.
bool Raise(u32 number);

// Call to announce something with a payload of class T (eventdata.h): queues
// the event and returns its payload, built in place with every field zero, for
// the caller to fill before the dispatch.  Null when the event was refused; the
// refusal is reported and the caller skips the event.
template <typename T>
T* Raise(u32 number) {
  static_assert(EventManager::PayloadFits<T>(), "payload does not fit an event record");
  if (g_pEventManager == nullptr) {
    Detail::ReportNoManager(number);
    return nullptr;
  }
  Event* event = g_pEventManager->CreateValidEvent(number, EventManager::RecordSize<T>());
  if (event == nullptr) return nullptr;
  return event->ConstructData<T>();
}

}  // namespace GameEvents
