// The match rendering's shared statics.
#include "global/src/render/renderunit.h"

#include "engine/global/src/gl/glstate.h"
#include "global/src/render/replaychoreo.h"
#include "global/src/render/wiper.h"
#if !TZ_RELEASE
#include "global/src/render/detail/nistweak.h"
#include "global/src/render/drawableball.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/drawablenetmesh.h"
#include "global/src/render/drawableobject.h"
#include "global/src/render/planarshadow.h"
#include "global/src/render/presentation.h"
#include "global/src/render/projectedshadow.h"
#endif

// Resolves the names of the match rendering's programs and textures to handles during static
// initialisation, and defines the wiper callback object that other code shares. In development
// builds it also lays out tables of tweak rows, each value row holding the address of a variable
// that the drawing code owns, so the tables carry no copies of the values. One function hands
// these tables to the tweaker, and a static initialiser at the end of the file calls it before the
// program's entry. Release builds keep just the handles and the callback.
const u32 UnlitProgram = glGetProgram("3d unlit");
const u32 LitProgram = glGetProgram("3d pointlit");
// The same name as LitProgram, so the two handles are equal and comparing them can't tell
// character drawing from other lit drawing. Renaming one leaves the other as it is.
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

WiperCallback wiperCallback;

#if !TZ_RELEASE
// ---- the tweak tables ---------------------------------------------------------------------

TweakCFunc g_tfCycleBallModel = {0, CycleBallModel};
// The function objects stand outside the unnamed namespace because the header declares them
// extern. Their leading 0 is the switched-off state, so registering a row that points at one
// doesn't start its function.
TweakCFunc g_tfDrawBallModelName = {0, DrawBallModelName};
TweakCFunc g_tfReloadReplayScript = {0, ReplayChoreo::ReloadScript};
// This object and the next two are rows of no table below; they are defined here for the cut-scene
// tweak mode to use.
TweakCFunc g_tfNisEnable = {0, nistweak::Enable};
TweakCFunc g_tfNisPushDebugCamera = {0, nistweak::PushDebugCamera};
TweakCFunc g_tfNisReloadTriggers = {0, nistweak::ReloadTriggers};

namespace {

// After the address and label, a value row gives its lowest value, highest value and step. The
// title row has a null address since it only names the group.
const Tweakable DrawableNetMeshTweaks[] = {
    {TWEAK_Title, nullptr, "NetMesh", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &DrawableNetMesh::sbRenderAnimatedNetMesh, "sbRenderAnimatedNetMesh", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &DrawableNetMesh::sbUseCheckerTexture, "sbUseCheckerTexture", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &DrawableNetMesh::sbUseMeshWriter, "sbUseMeshWriter", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &DrawableNetMesh::siInvisiblePlaneAlpha, "siInvisiblePlaneAlpha", 0.0f, 255.0f, 1.0f, nullptr},
};

// The radius scale runs from 0.5 to 2.0 in steps of 0.025, which makes 60 steps from end to end.
const Tweakable rchar_tweaks[] = {
    {TWEAK_Title, nullptr, "Character", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bCharacterTextureLighting, "g_bCharacterTextureLighting", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_fRadiusScale, "g_fRadiusScale", 0.5f, 2.0f, 0.025f, nullptr},
    {TWEAK_Float, &tweakDirt, "tweakDirt", 0.0f, 1.0f, 0.1f, nullptr},
};

// The blur division count starts at 1, so the row can't bring it down to 0.
const Tweakable drawball_tweaks[] = {
    {TWEAK_Title, nullptr, "DrawableBall", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Int, &g_nMotionBlurDivs, "blur divs", 1.0f, 15.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_fMotionBlurAlpha0, "base alpha", 0.0f, 1.0f, 0.05f, nullptr},
    {TWEAK_Float, &g_fMotionBlurAlphaScale, "alpha range", 0.0f, 1.0f, 0.02f, nullptr},
};

// The glow's height and radius steps are 1/16 and 1/64, which a float holds exactly, so stepping
// up and back returns to the same value. The 0.05 steps of the shadow opacity have no such
// guarantee.
const Tweakable rmodel_tweaks[] = {
    {TWEAK_Title, nullptr, "Model", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bEnableDrawableModel, "Enable Model Rendering", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &sfPlanarShadowOpacity, "Planar shadow opacity", 0.0f, 1.0f, 0.05f, nullptr},
    {TWEAK_Float, &sfCoPlanarZ, "Planar shadow copalanar z", 0.0f, 2.0f, 0.01f, nullptr},
    {TWEAK_Bool, &g_bModelTextureLighting, "g_bModelTextureLighting", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bLightDynamicObjects, "g_bLightDynamicObjects", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDrawLitObjects, "g_bDrawLitObjects", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDrawSpecularObjects, "g_bDrawSpecularObjects", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bCalculateFresnel, "calc fresnel", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDrawPlanarShadows, "planar shadows", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bDrawObjectsWithPlanarShadows, "objs w/ planar shadows", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Title, nullptr, "Ball Glow", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bBallGlow, "enable glow", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_fBallGlowH, "ref height", 0.0f, 4.0f, 0.0625f, nullptr},
    {TWEAK_Float, &g_fBallGlowR0, "radius at 0", 0.0f, 2.0f, 0.015625f, nullptr},
    {TWEAK_Float, &g_fBallGlowR1, "radius at height", 0.0f, 2.0f, 0.015625f, nullptr},
    {TWEAK_Int, &g_nBallGlowA0, "alpha at 0", 0.0f, 255.0f, 5.0f, nullptr},
    {TWEAK_Int, &g_nBallGlowA1, "alpha at height", 0.0f, 255.0f, 5.0f, nullptr},
    {TWEAK_Int, &g_nBallGlowRed, "cred", 0.0f, 255.0f, 5.0f, nullptr},
    {TWEAK_Int, &g_nBallGlowGreen, "cgreen", 0.0f, 255.0f, 5.0f, nullptr},
    {TWEAK_Int, &g_nBallGlowBlue, "cblue", 0.0f, 255.0f, 5.0f, nullptr},
    {TWEAK_Title, nullptr, "Tweak Ball", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_tfCycleBallModel, "Cycle through ball models", 0.0f, 1.0f, 0.0f, nullptr},
    {TWEAK_Func, &g_tfDrawBallModelName, "Draw ball model name", 0.0f, 1.0f, 1.0f, nullptr},
};

const Tweakable rtm_model_tweaks[] = {
    {TWEAK_Title, nullptr, "TMModel", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bEnableDrawableTMModel, "g_bEnableDrawableTMModel", 0.0f, 1.0f, 1.0f, nullptr},
};

const Tweakable rskin_model_tweaks[] = {
    {TWEAK_Title, nullptr, "rSkinModel", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bEnableDrawableSkinModel, "g_bEnableDrawableSkinModel", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bSkinModelTextureLighting, "g_bSkinModelTextureLighting", 0.0f, 1.0f, 1.0f, nullptr},
};

// The three alpha rows point into one array and the position rows at the parts of one vector, so
// each element is tuned by itself. The alphas stop at 254 because steps of 2 from 0 never land on
// 255.
const Tweakable rshadow_tweaks[] = {
    {TWEAK_Title, nullptr, "Shadow", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &g_bPreview, "g_bPreview", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bCoPlanarProjectedShadows, "no overblending", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Int, &g_AlphaRef, "alphatest", 0.0f, 255.0f, 1.0f, nullptr},
    {TWEAK_Int, &g_Alpha[0], "alpha 0", 0.0f, 254.0f, 2.0f, nullptr},
    {TWEAK_Int, &g_Alpha[1], "alpha 1", 0.0f, 254.0f, 2.0f, nullptr},
    {TWEAK_Int, &g_Alpha[2], "alpha 2", 0.0f, 254.0f, 2.0f, nullptr},
    {TWEAK_Bool, &g_bShadowBlobs, "shadow blobs only", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bShadowBounds, "show shadow bounds", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bProjectDirectional, "directional proj", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bShadowDirectional, "directional cast", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &g_bShadowPositionOverride, "position override", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &g_vShadowPosition.x, "pos x", -32.0f, 32.0f, 0.5f, nullptr},
    {TWEAK_Float, &g_vShadowPosition.y, "pos y", -32.0f, 32.0f, 0.5f, nullptr},
    {TWEAK_Float, &g_vShadowPosition.z, "pos z", -32.0f, 32.0f, 0.5f, nullptr},
};

const Tweakable presentationTweaks[] = {
    {TWEAK_Title, nullptr, "Presentation", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &loopPresentation, "Loop", 0.0f, 1.0f, 1.0f, nullptr},
};

const Tweakable wiperTweaks[] = {
    {TWEAK_Title, nullptr, "ScreenTransitions", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &renderCutNotification, "Cut Notification", 0.0f, 1.0f, 1.0f, nullptr},
};

// At -1 the replay script is picked at random; other values are wrapped to the number of scripts
// in the chosen family. With 3 scripts, 7 gives 7 % 3 = 1, the second one, so the top value of 8
// is valid for smaller families too.
const Tweakable tweaks[] = {
    {TWEAK_Title, nullptr, "ReplayCamera", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Int, &cameraPick, "Force Camera", -1.0f, 8.0f, 1.0f, nullptr},
    {TWEAK_Func, &g_tfReloadReplayScript, "Reload Script", 0.0f, 1.0f, 0.0f, nullptr},
    {TWEAK_Bool, &displayAutoReplayInfo, "Info", 0.0f, 1.0f, 1.0f, nullptr},
};

// Taking the array by reference lets the compiler deduce N, so a row added to a table is counted
// without further edits. A plain pointer would not compile here.
template <int N>
void Register(const char* path, const Tweakable (&table)[N]) {
  TweakRegister(path, table, N, /*runtime=*/false);
}

// The match rendering's tables, in the order they reach the tweaker.
bool RegisterRenderTweaks() {
  // The call order is the order in which the tables reach the tweaker, so moving a line changes
  // it. Six tables share the "Render" path, and the last three pass no path.
  Register("Physics", DrawableNetMeshTweaks);
  Register("Render", rchar_tweaks);
  Register("Render", drawball_tweaks);
  Register("Render", rmodel_tweaks);
  Register("Render", rtm_model_tweaks);
  Register("Render", rskin_model_tweaks);
  Register("Render", rshadow_tweaks);
  Register(nullptr, presentationTweaks);
  Register(nullptr, wiperTweaks);
  Register(nullptr, tweaks);
  return true;
}

// Exists for its initialiser: the true result only gives the call something to initialise. It
// stays below the tables because statics in one file are initialised from top to bottom. The order
// between files is not fixed, so TweakRegister must work before other files' statics are set up.
const bool s_bRenderTweaksRegistered = RegisterRenderTweaks();

}  // namespace
#endif
