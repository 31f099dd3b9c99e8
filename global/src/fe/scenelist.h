// The number of every scene and overlay of the game, the sound of a push, and
// the table from number to package file.  The game scene managers
// (gamescenemanager.h) bind each number to its handler class.
//
// The two programs number the list apart: the release program adds its boot
// prompts, credits, movies and the lesson movie player, and renumbers what
// follows them.  One table holds both numberings side by side.
#pragma once

#include "engine/global/src/core/types.h"

// ---- the scene table -------------------------------------------------------------------

// Every scene and overlay, one row each in the order of their numbers (the
// same in both programs): ROW(name, development number, release number,
// package).  NONE in a number
// column: that program has no such scene, nor the name.  The package is the
// file a push loads, null for the two markers OVERLAY_START and NUM_SCENES,
// which are never pushed; SCENE_MAIN_BACKGROUND is pushed as
// SCENE_VANTOR_BACKGROUND.  A scene added to one program takes NONE in the
// other's column and renumbers the rows below it in its own.
#define MD_SCENE_TABLE(ROW) \
  ROW(SCENE_FRIENDLY_BACKGROUND,                0,   0, "art/fe/background.fen")                           \
  ROW(SCENE_VANTOR_BACKGROUND,                  1,   1, "art/fe/vantorbg.fen")                             \
  ROW(SCENE_TITLE,                              2,   2, "art/fe/start_screen_v2.fen")                      \
  ROW(SCENE_MAIN_MENU,                          3,   3, "art/fe/main_menuv2.fen")                          \
  ROW(SCENE_CHOOSE_SIDES_FRIENDLY,              4,   4, "art/fe/choose_sides_v3.fen")                      \
  ROW(SCENE_CHOOSE_SIDES_CUP,                   5,   5, "art/fe/choose_sides_v3.fen")                      \
  ROW(SCENE_CHOOSE_SIDES_SUPER_CUP,             6,   6, "art/fe/choose_sides_v3.fen")                      \
  ROW(SCENE_CHOOSE_SIDES_TOURNAMENT,            7,   7, "art/fe/choose_sides_v3.fen")                      \
  ROW(SCENE_CHOOSE_CAPTAINS,                    8,   8, "/art/fe/choose_captains_v3.fen")                  \
  ROW(SCENE_STADIUM_SELECT,                     9,   9, "art/fe/choose_stadiums_v2.fen")                   \
  ROW(SCENE_CUP_CHEATER,                       10,  10, "art/fe/cup_cheater.fen")                          \
  ROW(SCENE_CUP_BACKGROUND,                    11,  11, "art/fe/cup_background.fen")                       \
  ROW(SCENE_SUPER_CUP_BACKGROUND,              12,  12, "art/fe/super_cup_background.fen")                 \
  ROW(SCENE_CUP_CHOOSE_CUP,                    13,  13, "art/fe/choose_cup_v2.fen")                        \
  ROW(SCENE_SUPER_CUP_CHOOSE_CUP,              14,  14, "art/fe/choose_cup_v2.fen")                        \
  ROW(SCENE_CUP_CHOOSE_CAPTAIN,                15,  15, "art/fe/cup_choose_captains_v3.fen")               \
  ROW(SCENE_SUPER_CUP_CHOOSE_CAPTAIN,          16,  16, "art/fe/cup_choose_captains_v3.fen")               \
  ROW(SCENE_CUP_STANDINGS,                     17,  17, "art/fe/cup_standings_v2.fen")                     \
  ROW(SCENE_CUP_STANDINGS_ANIM,                18,  18, "art/fe/cup_standings_v2.fen")                     \
  ROW(SCENE_CUP_STANDINGS_FINAL_ANIM,          19,  19, "art/fe/cup_standings_v2.fen")                     \
  ROW(SCENE_SUPER_CUP_STANDINGS,               20,  20, "art/fe/cup_standings_v2.fen")                     \
  ROW(SCENE_SUPER_CUP_STANDINGS_ANIM,          21,  21, "art/fe/cup_standings_v2.fen")                     \
  ROW(SCENE_SUPER_CUP_STANDINGS_FINAL_ANIM,    22,  22, "art/fe/cup_standings_v2.fen")                     \
  ROW(SCENE_TOURNAMENT_STANDINGS,              23,  23, "art/fe/cup_standings_v2.fen")                     \
  ROW(SCENE_TOURNAMENT_STANDINGS_ANIM,         24,  24, "art/fe/cup_standings_v2.fen")                     \
  ROW(SCENE_TOURNAMENT_STANDINGS_FINAL_ANIM,   25,  25, "art/fe/cup_standings_v2.fen")                     \
  ROW(SCENE_CUP_SUPER_TEAM,                    26,  26, "art/fe/super_team_reveal_v3.fen")                 \
  ROW(SCENE_POPUP_MENU,                        27,  27, "art/fe/popup_menu.fen")                           \
  ROW(SCENE_TROPHY_ROOM,                       28,  28, "art/fe/spoils_menu_v2.fen")                       \
  ROW(SCENE_SCROLLING_TICKER,                  29,  29, "art/fe/ticker.fen")                               \
  ROW(SCENE_MAIN_BACKGROUND,                   30,  30, "art/fe/mainstart_background.fen")                 \
  ROW(SCENE_SAVE,                              31,  31, "art/fe/saving_loading.fen")                       \
  ROW(SCENE_LOAD,                              32,  32, "art/fe/saving_loading.fen")                       \
  ROW(SCENE_ASK_SAVE,                          33,  33, "art/fe/saving_loading.fen")                       \
  ROW(SCENE_ASK_LOAD,                          34,  34, "art/fe/saving_loading.fen")                       \
  ROW(SCENE_SHOULD_LOAD_OR_SAVE,             NONE,  35, "art/fe/saving_loading.fen")                       \
  ROW(SCENE_TOURN_SETPARAMS,                   35,  36, "art/fe/custom_tournament_options_v2.fen")         \
  ROW(SCENE_TOURN_SETTEAMS,                    36,  37, "art/fe/custom_tournament_capt_chooser.fen")       \
  ROW(SCENE_OPTIONS,                           37,  38, "art/fe/main_options_v2.fen")                      \
  ROW(SCENE_LEGAL,                             38,  39, "art/fe/englegal.fen")                             \
  ROW(SCENE_CUP_OPTIONS_INITIAL_CUP,           39,  40, "art/fe/main_options_v2.fen")                      \
  ROW(SCENE_CUP_OPTIONS_INITIAL_SUPER,         40,  41, "art/fe/main_options_v2.fen")                      \
  ROW(SCENE_CUP_OPTIONS_INITIAL_TOURN,         41,  42, "art/fe/main_options_v2.fen")                      \
  ROW(SCENE_SUPER_LOADING,                     42,  43, "art/fe/loadingtest.fen")                          \
  ROW(SCENE_CUP_TROPHY,                        43,  44, "art/fe/spoils_battles_history_v2.fen")            \
  ROW(SCENE_MILESTONE_TROPHY,                  44,  45, "art/fe/spoils_milestone_history_v2.fen")          \
  ROW(SCENE_CUP_BRAG,                          45,  46, "art/fe/bragging_rights.fen")                      \
  ROW(SCENE_TOURNEY_BRAG,                      46,  47, "art/fe/player_awards_v3.fen")                     \
  ROW(SCENE_MOVIE_PLAYER,                      47,  48, "art/fe/movieplayer.fen")                          \
  ROW(SCENE_QUICK_GAMEPLAY_OPTIONS,            48,  49, "art/fe/main_options_v2.fen")                      \
  ROW(SCENE_LOADING_TRANSITION,                49,  50, "art/fe/vs_transition.fen")                        \
  ROW(SCENE_HEALTH_WARNING,                  NONE,  51, "art/fe/health_and_safety.fen")                    \
  ROW(SCENE_TZG_MOVIE,                       NONE,  52, "art/fe/movieplayer.fen")                          \
  ROW(SCENE_INTRO_MOVIE,                     NONE,  53, "art/fe/movieplayer.fen")                          \
  ROW(SCENE_CREDITS,                         NONE,  54, "art/fe/credits.fen")                              \
  ROW(SCENE_PROGRESSIVE_SCAN,                NONE,  55, "art/fe/progressive_scan.fen")                     \
  ROW(SCENE_EURO_RGB60,                      NONE,  56, "art/fe/progressive_scan.fen")                     \
  ROW(IGSCENE_PAUSE,                           50,  57, "art/fe/pausemenu_v3.fen")                         \
  ROW(IGSCENE_CHOOSE_SIDES,                    51,  58, "art/fe/choose_sides_v4.fen")                      \
  ROW(IGSCENE_PAUSE_AUDIO,                     52,  59, "art/fe/pause_options_v2.fen")                     \
  ROW(IGSCENE_PAUSE_VISUAL,                    53,  60, "art/fe/pause_options_v2.fen")                     \
  ROW(IGSCENE_PAUSE_POST_GAME,                 54,  61, "art/fe/post_game_menu_v2.fen")                    \
  ROW(IGSCENE_SCORZA_101_PAUSE,                55,  62, "art/fe/pausemenu101_v3.fen")                      \
  ROW(IGSCENE_LESSON,                          56,  63, "art/fe/lesson.fen")                               \
  ROW(IGSCENE_LESSON_SELECT,                   57,  64, "art/fe/scorza_101_lessons_v3.fen")                \
  ROW(IGSCENE_LESSON_MOVIE_PLAYER,           NONE,  65, "art/fe/lessonmovieplayer.fen")                    \
  ROW(OVERLAY_START,                           58,  66, nullptr)                                           \
  ROW(OVERLAY_HUD,                             59,  67, "art/fe/hud.fen")                                  \
  ROW(OVERLAY_TEXT,                            60,  68, "art/fe/ingame_text.fen")                          \
  ROW(OVERLAY_POPUP,                           61,  69, "art/fe/popup_menu.fen")                           \
  ROW(OVERLAY_SUMMARY,                         62,  70, "art/fe/summary.fen")                              \
  ROW(OVERLAY_SUMMARY_PAUSE,                   63,  71, "art/fe/summary.fen")                              \
  ROW(OVERLAY_GOAL,                            64,  72, "art/fe/goal_overlay.fen")                         \
  ROW(OVERLAY_BRAG,                            65,  73, MD_SCENE_COLUMN("art/fe/player_awards_v3.fen",     \
                                                                        "art/fe/player_awards_ig_v3.fen")) \
  ROW(OVERLAY_DEMO,                            66,  74, "art/fe/demo_overlay.fen")                         \
  ROW(OVERLAY_WINNER,                          67,  75, "art/fe/winner.fen")                               \
  ROW(OVERLAY_LESSON_TICKER,                   68,  76, "art/fe/igticker.fen")                             \
  ROW(NUM_SCENES,                              69,  77, nullptr)

// The column of the program being compiled, of a row's numbers or of two
// values that differ between the programs.
#if TZ_RELEASE
#define MD_SCENE_COLUMN(development, release) release
#else
#define MD_SCENE_COLUMN(development, release) development
#endif

// MD_SCENE_IF_PRESENT(number, text...): the text, or nothing when the number
// is NONE.  NONE is told from a number by pasting it to MD_SCENE_PROBE_: only
// MD_SCENE_PROBE_NONE is a macro, and its comma moves 1 into second place.
#define MD_SCENE_IF_PRESENT(number, ...) MD_SCENE_JOIN(MD_SCENE_WHEN_NONE_, MD_SCENE_IS_NONE(number))(__VA_ARGS__)
#define MD_SCENE_IS_NONE(number) MD_SCENE_SECOND(MD_SCENE_PROBE_##number, 0, ~)
#define MD_SCENE_PROBE_NONE ~, 1
#define MD_SCENE_SECOND(...) MD_SCENE_SECOND_OF(__VA_ARGS__)
#define MD_SCENE_SECOND_OF(first, second, ...) second
#define MD_SCENE_JOIN(a, b) MD_SCENE_JOIN_TOKENS(a, b)
#define MD_SCENE_JOIN_TOKENS(a, b) a##b
#define MD_SCENE_WHEN_NONE_0(...) __VA_ARGS__
#define MD_SCENE_WHEN_NONE_1(...)

// ---- the scene list ------------------------------------------------------------------

#define MD_SCENE_ENUMERATOR(name, development, release, package) \
  MD_SCENE_IF_PRESENT(MD_SCENE_COLUMN(development, release), name = MD_SCENE_COLUMN(development, release), )

enum SceneList : s32 {
  SCENE_INVALID = -2,   // no scene: what a failed lookup returns
  SCENE_TESTSCENE = -1,
  MD_SCENE_TABLE(MD_SCENE_ENUMERATOR)
  SCENE_LAST = OVERLAY_START
};

#undef MD_SCENE_ENUMERATOR

// The sound a push plays.
enum ScreenMovement : s32 {
  SCREEN_NOTHING = 0,
  SCREEN_FORWARD = 1,
  SCREEN_BACK = 2
};

// ---- the table of packages -------------------------------------------------------------

struct SceneEntry {
  SceneList mSceneID;
  const char* mFenFileName;   // null for the markers
};

// One row for every value from 0 to NUM_SCENES, indexed by the value.
extern const SceneEntry SceneEntryTable[NUM_SCENES + 1];

// True for the values a push may take: scenes and overlays, not the markers.
bool IsPushableScene(SceneList scene);

// The trade-show build (both programs read it).
extern bool g_e3_Build;

#if TZ_RELEASE
// The release program's alternative packages: the title of the European and
// show builds, and the show build's captain choice.
extern bool g_Europe;
constexpr const char* TITLE_EUROPE_PACKAGE = "art/fe/start_screen_v2_german.fen";
constexpr const char* CHOOSE_CAPTAINS_SHOW_PACKAGE = "art/fe/choose_captains_vLeeptsig.fen";
#endif

// The scene's name in the table ("SCENE_TITLE"), "SCENE_INVALID" for values
// outside it.
const char* SceneName(SceneList scene);

// The package a push of the scene loads: the table's, or in the release
// program the variant its build flags choose.  Null for the markers and for
// values outside the table.
const char* ScenePackageFile(SceneList scene);
