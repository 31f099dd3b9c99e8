// The match rendering's program-wide objects built before the program's entry
// runs, in the one order they are built in: the flare handler with its empty
// lists of halos and glows, the super-shot meter, the indicators' textures,
// the depth of field and the motion trails' pool (one block of 16), the
// side-line explodables' files, the camera operators' head limits and the NPC
// loader, then the
// developer menu's tables of the match rendering, in their menu order.  Each table is defined beside the
// values it tunes; the tables are constant data, so they are complete before
// any registration runs.  The release program has no tweaker and no tables.
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/tweak.h"
#include "global/src/gamerender/cameraguy.h"
#include "global/src/gamerender/depthoffield.h"
#include "global/src/gamerender/indicators.h"
#include "global/src/gamerender/lighteffects.h"
#include "global/src/gamerender/modelexplodables.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/gamerender/shoottoscoremeter.h"

FlareHandler FlareHandler::instance;
ShootToScoreMeter ShootToScoreMeter::instance;
u32 uIndicatorTexID[INDICATOR_NUM_PADS] = {
    tzStringLowerHash("fe/controller_1_indicator"), tzStringLowerHash("fe/controller_2_indicator"),
    tzStringLowerHash("fe/controller_3_indicator"), tzStringLowerHash("fe/controller_4_indicator")};
u32 uGlowTexID[INDICATOR_NUM_PADS] = {
    tzStringLowerHash("fe/controller_1_indicator_E"), tzStringLowerHash("fe/controller_2_indicator_E"),
    tzStringLowerHash("fe/controller_3_indicator_E"), tzStringLowerHash("fe/controller_4_indicator_E")};
DepthOfFieldManager DepthOfFieldManager::instance;
SlotPool<BlurHandler> BlurHandler::m_BlurHandlerSlotPool(BLUR_POOL_BLOCK, BLUR_POOL_BLOCK);

// The side-line explodables' files; the release program has no helicopter
// and no TV truck.
#define MD_SIDELINE(name) "environment/Sideline_Objects/" name
namespace {
ExplodableCategoryData Category(const char* base, const char* fragments, const char* intact) {
  ExplodableCategoryData data;
  data.mBaseModelName = base;
  data.mFragmentModelName = fragments;
  data.mUnexplodedModelName = intact;
  return data;
}
}  // namespace
ExplodableCategoryData StaticModelExplodable::sCategoryData[NUM_STATIC_MODEL_EXPLODABLE_CATEGORIES] = {
    Category(MD_SIDELINE("bench1_base"), MD_SIDELINE("bench1_d"), MD_SIDELINE("bench1")),
    Category(MD_SIDELINE("bench2_base"), MD_SIDELINE("bench2_d"), MD_SIDELINE("bench2")),
#if TZ_RELEASE
    Category(nullptr, nullptr, nullptr),
#else
    Category(MD_SIDELINE("heli_base"), MD_SIDELINE("heli_d"), MD_SIDELINE("heli")),
#endif
};
ExplodableCategoryData AnimatedModelExplodable::sCategoryData[NUM_ANIMATED_MODEL_EXPLODABLE_CATEGORIES] = {
    Category(MD_SIDELINE("camera_base"), MD_SIDELINE("camera_d"), nullptr),
    Category(MD_SIDELINE("standupcamera_base"), MD_SIDELINE("standupcamera_d"), nullptr),
#if TZ_RELEASE
    Category(nullptr, nullptr, nullptr),
#else
    Category(MD_SIDELINE("TVtruck_base"), MD_SIDELINE("TVtruck_d"), nullptr),
#endif
};
#undef MD_SIDELINE
u16 g_aCameraOOIConstraint = 0x8000;
s32 g_nCameraSpinMax = 0x71C7;
NPCLoader TheNPCLoader;

#if !TZ_RELEASE
extern const Tweakable gorath_tweaks[14];
extern const Tweakable indicator_tweaks[6];
extern const Tweakable sts_arrow_tweaks[12];
extern const Tweakable sts_meter_tweaks[16];
extern const Tweakable jumbotron_tweaks[8];
extern const Tweakable crowd_tweaks[5];
extern const Tweakable sideline_explodable_tweaks[19];
extern const Tweakable flare_tweaks[2];
extern const Tweakable photoflash_tweaks[3];
extern const Tweakable electricfence_tweaks[4];

namespace {

template <int N>
void Register(const char* path, const Tweakable (&table)[N]) {
  TweakRegister(path, table, N, /*runtime=*/false);
}

// The menu's order: the boss ("Game"), the indicators, the super-shot arrow
// and meter, then the big screen and the crowd, then the side-line
// explodables ("render"), the flares, the photo flashes and the electric
// fence.  A table joins at its place when its values are built.
bool RegisterRenderTweaks() {
  Register("Game", gorath_tweaks);
  Register("Render", indicator_tweaks);
  Register("Render", sts_arrow_tweaks);
  Register("Render", sts_meter_tweaks);
  Register("Render", jumbotron_tweaks);
  Register("Render", crowd_tweaks);
  Register("render", sideline_explodable_tweaks);
  Register("Render", flare_tweaks);
  Register("Render", photoflash_tweaks);
  Register("Render", electricfence_tweaks);
  return true;
}
const bool s_bRenderTweaksRegistered = RegisterRenderTweaks();

}  // namespace
#endif
