// The destination of every game event number: which handler groups hear it.
#include "global/src/gevent/gameevents.h"

namespace {

struct DestinationEntry {
  u32 number;
  u32 mask;
};

// The numbers that do not go to every group.  Everything the match logic alone
// decides on (receptions, passes, shots, hits by items and the boss, fouls,
// super shots) stays with it; the boss's sounds and the camera shake are for
// the presentation side; contacts that make a sound or move the stadium go to
// both.
constexpr DestinationEntry kDestinations[] = {
    {GE_BALL_RECEIVED, GE_DEST_MATCH_LOGIC},
    {GE_PASS, GE_DEST_MATCH_LOGIC},
    {GE_GOALIE_SAVE, GE_DEST_MATCH_AND_PRESENTATION},
    {GE_GOALIE_RELEASE, GE_DEST_PRESENTATION},
    {GE_GOALIE_BALL_CONTACT, GE_DEST_PRESENTATION},
    {GE_GOALIE_CATCH, GE_DEST_PRESENTATION},
    {GE_SHOT, GE_DEST_MATCH_LOGIC},
    {GE_PLAYER_WALL_COLLISION, GE_DEST_MATCH_AND_PRESENTATION},
    {GE_BALL_WALL_COLLISION, GE_DEST_MATCH_AND_PRESENTATION},
    {GE_POWERUP_WALL_COLLISION, GE_DEST_MATCH_AND_PRESENTATION},
    {GE_POWERUP_GROUND_COLLISION, GE_DEST_MATCH_AND_PRESENTATION},
    {GE_BALL_GROUND_COLLISION, GE_DEST_MATCH_AND_PRESENTATION},
    {GE_PLAYER_PLAYER_COLLISION, GE_DEST_MATCH_LOGIC},
    {GE_PLAYER_BALL_COLLISION, GE_DEST_MATCH_LOGIC},
    {GE_SHELL_HIT, GE_DEST_MATCH_LOGIC},
    {GE_FREEZE_HIT, GE_DEST_MATCH_LOGIC},
    {GE_BANANA_HIT, GE_DEST_MATCH_LOGIC},
    {GE_BLASTIK_EXPLOSION, GE_DEST_MATCH_LOGIC},
    {GE_BALL_GOALPOST_COLLISION, GE_DEST_MATCH_AND_PRESENTATION},
    {GE_GRINDEL_HIT, GE_DEST_MATCH_LOGIC},
    {GE_GORATH_HIT, GE_DEST_MATCH_LOGIC},
    {GE_GRINDEL_SHOT, GE_DEST_MATCH_LOGIC},
    {GE_FOUL, GE_DEST_MATCH_LOGIC},
    {GE_FOUL_HIT_NO_BALL, GE_DEST_MATCH_LOGIC},
    {GE_POWERUP_AWARDED, GE_DEST_MATCH_LOGIC},
    {GE_SUPER_SHOT_START, GE_DEST_MATCH_LOGIC},
    {GE_SUPER_SHOT_RELEASE, GE_DEST_MATCH_LOGIC},
    {GE_SUPER_SHOT_END, GE_DEST_MATCH_LOGIC},
    {GE_CAMERA_RUMBLE_START, GE_DEST_PRESENTATION},
    {GE_CAMERA_RUMBLE_STOP, GE_DEST_PRESENTATION},
    {GE_GORATH_FALL, GE_DEST_PRESENTATION},
    {GE_GORATH_SOUND_CUE_72, GE_DEST_PRESENTATION},
    {GE_GORATH_SOUND_CUE_73, GE_DEST_PRESENTATION},
    {GE_GORATH_SOUND_CUE_74, GE_DEST_PRESENTATION},
    {GE_GORATH_SOUND_CUE_75, GE_DEST_PRESENTATION},
    {GE_GORATH_SOUND_CUE_77, GE_DEST_PRESENTATION},
    {GE_GORATH_SOUND_CUE_78, GE_DEST_PRESENTATION},
    {GE_GORATH_FIELDER_CONTACT, GE_DEST_PRESENTATION},
    {GE_GORATH_SOUND_CUE_80, GE_DEST_PRESENTATION},
    {GE_GORATH_ACTION, GE_DEST_PRESENTATION},
    {GE_SIDELINE_EXPLOSION, GE_DEST_PRESENTATION},
    {GE_STOP_ALL_SOUNDS, GE_DEST_PRESENTATION},
    {GE_POWERUP_DISPLAYED, GE_DEST_PRESENTATION},
};

// Numbers that nothing raises keep the destination of their neighbours.
#if !TZ_RELEASE
constexpr DestinationEntry kUnraisedDestinations[] = {
    {30, GE_DEST_MATCH_LOGIC},
    {76, GE_DEST_PRESENTATION},
    {81, GE_DEST_PRESENTATION},
};
#else
constexpr DestinationEntry kUnraisedDestinations[] = {
    {32, GE_DEST_MATCH_LOGIC},
    {89, GE_DEST_PRESENTATION},
    {94, GE_DEST_PRESENTATION},
};
#endif

template <std::size_t N>
constexpr bool AllInTable(const DestinationEntry (&entries)[N]) {
  for (const DestinationEntry& entry : entries) {
    if (entry.number >= GE_EVENT_COUNT) return false;
  }
  return true;
}
static_assert(AllInTable(kDestinations) && AllInTable(kUnraisedDestinations),
              "an event number lies outside the destination table");

}  // namespace

void EventManager::SetupDestArray(EventManager* manager) {
  manager->AllocateDestArray(GE_EVENT_COUNT, GE_DEST_ALL);
  for (const DestinationEntry& entry : kDestinations) {
    manager->m_pEventDestinationArray[entry.number] = entry.mask;
  }
  for (const DestinationEntry& entry : kUnraisedDestinations) {
    manager->m_pEventDestinationArray[entry.number] = entry.mask;
  }
}
