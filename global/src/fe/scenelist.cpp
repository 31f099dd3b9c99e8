// The scene list's table of packages.
#include "global/src/fe/scenelist.h"

#if TZ_RELEASE
bool g_Europe = false;
#endif
// The show build: set from the "e3_build" key at start-up.
bool g_e3_Build = false;

// Row n holds value n, from the scene table's rows of the program compiled.
#define MD_SCENE_ENTRY(name, development, release, package) \
  MD_SCENE_IF_PRESENT(MD_SCENE_COLUMN(development, release), {name, package}, )
constexpr SceneEntry SceneEntryTable[NUM_SCENES + 1] = {MD_SCENE_TABLE(MD_SCENE_ENTRY)};
#undef MD_SCENE_ENTRY

static_assert(sizeof(SceneEntryTable) / sizeof(SceneEntryTable[0]) == NUM_SCENES + 1, "one row a value");

// The numbers of a column run 0, 1, 2 ... down its rows: a row renumbered by
// hand, or a scene added without renumbering the rows below it, stops here.
namespace {
constexpr bool EveryRowHoldsItsValue() {
  for (s32 row = 0; row <= NUM_SCENES; ++row) {
    if (SceneEntryTable[row].mSceneID != row) return false;
  }
  return true;
}
}  // namespace
static_assert(EveryRowHoldsItsValue(), "the scene table's numbers skip or repeat a value");

// The rows' names, by value, for the reports.
#define MD_SCENE_NAME(name, development, release, package) \
  MD_SCENE_IF_PRESENT(MD_SCENE_COLUMN(development, release), #name, )
namespace {
constexpr const char* kSceneNames[NUM_SCENES + 1] = {MD_SCENE_TABLE(MD_SCENE_NAME)};
}  // namespace
#undef MD_SCENE_NAME

const char* SceneName(SceneList scene) {
  return scene >= 0 && scene <= NUM_SCENES ? kSceneNames[scene] : "SCENE_INVALID";
}

bool IsPushableScene(SceneList scene) {
  return scene >= 0 && scene < NUM_SCENES && scene != OVERLAY_START;
}

const char* ScenePackageFile(SceneList scene) {
  if (!IsPushableScene(scene)) return nullptr;
#if TZ_RELEASE
  if (scene == SCENE_TITLE && (g_e3_Build || g_Europe)) return TITLE_EUROPE_PACKAGE;
  if (scene == SCENE_CHOOSE_CAPTAINS && g_e3_Build) return CHOOSE_CAPTAINS_SHOW_PACKAGE;
#endif
  return SceneEntryTable[scene].mFenFileName;
}
