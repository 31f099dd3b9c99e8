// The development program's sound project: the super team's captain has a
// group of its own, and no stadium or keeper has a table beyond its surface's.
#include "global/src/audio/soundgroups.h"

namespace Audio {

const char* SuperTeamCaptainGroup() { return "GRPChar_Super_SFX"; }

SoundPropAccessor* GetStadiumOwnSoundPropTable(eStadiumID) { return nullptr; }

SoundPropAccessor* GetRobotGoalieSoundPropTable() { return nullptr; }

}  // namespace Audio
