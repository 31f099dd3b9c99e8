// The release program's sound project: the super team's captain plays from
// the mystery character's group, six stadiums have a table of their own for
// the ball on the post, and the super team's keeper is a robot.
#include "global/src/audio/soundgroups.h"

#include "global/src/audio/soundtables.h"
#include "global/src/db/gameinfo.h"

namespace Audio {

const char* SuperTeamCaptainGroup() { return "GRPChar_Derivev_SFX"; }

SoundPropAccessor* GetStadiumOwnSoundPropTable(eStadiumID stadium) {
  switch (stadium) {
    case STAD_QUERRA_NIBBET_STADIUM: return gpSTADPALACESoundPropAccessor;
    case STAD_HG_FENNET: return gpSTADRUVVASoundPropAccessor;
    case STAD_GRUMBO_STADIUM: return gpSTADUNDERSoundPropAccessor;
    case STAD_POKKO_STADIUM: return gpSTADCRATERSoundPropAccessor;
    case STAD_SUPER_STADIUM: return gpSTADGORATHSoundPropAccessor;
    case STAD_FORBIDDEN_DOME: return gpSTADBATTLESoundPropAccessor;
    default: return nullptr;
  }
}

SoundPropAccessor* GetRobotGoalieSoundPropTable() { return gpGURNIKROBOTSoundPropAccessor; }

}  // namespace Audio
