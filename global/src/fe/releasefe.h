// The release program's front-end components that the scenes of both
// programs name: the button legend and the helpers (the music, the
// characters' sounds, the string ids), and the main menu's memory.
#pragma once

#include "global/src/fe/buttoncomponent.h"
#include "global/src/fe/fehelpers.h"
