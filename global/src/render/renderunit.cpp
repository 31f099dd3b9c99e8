// The render unit's shared handles.
#include "global/src/render/renderunit.h"

#include "engine/global/src/gl/glstate.h"

const u32 UnlitProgram = glGetProgram("3d unlit");
const u32 BlackTexture = glGetTexture("global/black");
