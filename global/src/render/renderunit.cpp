// The match rendering's shared statics.
#include "global/src/render/renderunit.h"

#include "engine/global/src/gl/glstate.h"

const u32 UnlitProgram = glGetProgram("3d unlit");
const u32 LitProgram = glGetProgram("3d pointlit");
const u32 CharacterProgram = glGetProgram("3d pointlit");
const u32 CharacterDirtProgram = glGetProgram("3d pointlit dirt");
const u32 UnlitCrowdProgram = glGetProgram("3d crowd");
const u32 LitCrowdProgram = glGetProgram("3d crowd lit");

const u32 LightTexture = glGetTexture("global/lightramp");
const u32 BlackTexture = glGetTexture("global/black");
const u32 WhiteTexture = glGetTexture("global/white");
const u32 NetMeshTexture = glGetTexture("global/netmesh");
const u32 CheckerTexture = glGetTexture("global/checkers");
const u32 FourTexture = glGetTexture("global/four");
