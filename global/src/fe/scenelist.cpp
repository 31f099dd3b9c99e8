// The scene list's table of packages.
#include "global/src/fe/scenelist.h"

#if TZ_RELEASE
bool g_Europe = false;
#endif
// The show build: set from the "e3_build" key at start-up.
bool g_e3_Build = false;

// Row n holds value n; the markers have no package.
const SceneEntry SceneEntryTable[NUM_SCENES + 1] = {
    {SCENE_FRIENDLY_BACKGROUND, "art/fe/background.fen"},
    {SCENE_VANTOR_BACKGROUND, "art/fe/vantorbg.fen"},
    {SCENE_TITLE, "art/fe/start_screen_v2.fen"},
    {SCENE_MAIN_MENU, "art/fe/main_menuv2.fen"},
    {SCENE_CHOOSE_SIDES_FRIENDLY, "art/fe/choose_sides_v3.fen"},
    {SCENE_CHOOSE_SIDES_CUP, "art/fe/choose_sides_v3.fen"},
    {SCENE_CHOOSE_SIDES_SUPER_CUP, "art/fe/choose_sides_v3.fen"},
    {SCENE_CHOOSE_SIDES_TOURNAMENT, "art/fe/choose_sides_v3.fen"},
    {SCENE_CHOOSE_CAPTAINS, "/art/fe/choose_captains_v3.fen"},
    {SCENE_STADIUM_SELECT, "art/fe/choose_stadiums_v2.fen"},
    {SCENE_CUP_CHEATER, "art/fe/cup_cheater.fen"},
    {SCENE_CUP_BACKGROUND, "art/fe/cup_background.fen"},
    {SCENE_SUPER_CUP_BACKGROUND, "art/fe/super_cup_background.fen"},
    {SCENE_CUP_CHOOSE_CUP, "art/fe/choose_cup_v2.fen"},
    {SCENE_SUPER_CUP_CHOOSE_CUP, "art/fe/choose_cup_v2.fen"},
    {SCENE_CUP_CHOOSE_CAPTAIN, "art/fe/cup_choose_captains_v3.fen"},
    {SCENE_SUPER_CUP_CHOOSE_CAPTAIN, "art/fe/cup_choose_captains_v3.fen"},
    {SCENE_CUP_STANDINGS, "art/fe/cup_standings_v2.fen"},
    {SCENE_CUP_STANDINGS_ANIM, "art/fe/cup_standings_v2.fen"},
    {SCENE_CUP_STANDINGS_FINAL_ANIM, "art/fe/cup_standings_v2.fen"},
    {SCENE_SUPER_CUP_STANDINGS, "art/fe/cup_standings_v2.fen"},
    {SCENE_SUPER_CUP_STANDINGS_ANIM, "art/fe/cup_standings_v2.fen"},
    {SCENE_SUPER_CUP_STANDINGS_FINAL_ANIM, "art/fe/cup_standings_v2.fen"},
    {SCENE_TOURNAMENT_STANDINGS, "art/fe/cup_standings_v2.fen"},
    {SCENE_TOURNAMENT_STANDINGS_ANIM, "art/fe/cup_standings_v2.fen"},
    {SCENE_TOURNAMENT_STANDINGS_FINAL_ANIM, "art/fe/cup_standings_v2.fen"},
    {SCENE_CUP_SUPER_TEAM, "art/fe/super_team_reveal_v3.fen"},
    {SCENE_POPUP_MENU, "art/fe/popup_menu.fen"},
    {SCENE_TROPHY_ROOM, "art/fe/spoils_menu_v2.fen"},
    {SCENE_SCROLLING_TICKER, "art/fe/ticker.fen"},
    {SCENE_MAIN_BACKGROUND, "art/fe/mainstart_background.fen"},
    {SCENE_SAVE, "art/fe/saving_loading.fen"},
    {SCENE_LOAD, "art/fe/saving_loading.fen"},
    {SCENE_ASK_SAVE, "art/fe/saving_loading.fen"},
    {SCENE_ASK_LOAD, "art/fe/saving_loading.fen"},
#if TZ_RELEASE
    {SCENE_SHOULD_LOAD_OR_SAVE, "art/fe/saving_loading.fen"},
#endif
    {SCENE_TOURN_SETPARAMS, "art/fe/custom_tournament_options_v2.fen"},
    {SCENE_TOURN_SETTEAMS, "art/fe/custom_tournament_capt_chooser.fen"},
    {SCENE_OPTIONS, "art/fe/main_options_v2.fen"},
    {SCENE_LEGAL, "art/fe/englegal.fen"},
    {SCENE_CUP_OPTIONS_INITIAL_CUP, "art/fe/main_options_v2.fen"},
    {SCENE_CUP_OPTIONS_INITIAL_SUPER, "art/fe/main_options_v2.fen"},
    {SCENE_CUP_OPTIONS_INITIAL_TOURN, "art/fe/main_options_v2.fen"},
    {SCENE_SUPER_LOADING, "art/fe/loadingtest.fen"},
    {SCENE_CUP_TROPHY, "art/fe/spoils_battles_history_v2.fen"},
    {SCENE_MILESTONE_TROPHY, "art/fe/spoils_milestone_history_v2.fen"},
    {SCENE_CUP_BRAG, "art/fe/bragging_rights.fen"},
    {SCENE_TOURNEY_BRAG, "art/fe/player_awards_v3.fen"},
    {SCENE_MOVIE_PLAYER, "art/fe/movieplayer.fen"},
    {SCENE_QUICK_GAMEPLAY_OPTIONS, "art/fe/main_options_v2.fen"},
    {SCENE_LOADING_TRANSITION, "art/fe/vs_transition.fen"},
#if TZ_RELEASE
    {SCENE_HEALTH_WARNING, "art/fe/health_and_safety.fen"},
    {SCENE_TZG_MOVIE, "art/fe/movieplayer.fen"},
    {SCENE_INTRO_MOVIE, "art/fe/movieplayer.fen"},
    {SCENE_CREDITS, "art/fe/credits.fen"},
    {SCENE_PROGRESSIVE_SCAN, "art/fe/progressive_scan.fen"},
    {SCENE_EURO_RGB60, "art/fe/progressive_scan.fen"},
#endif
    {IGSCENE_PAUSE, "art/fe/pausemenu_v3.fen"},
    {IGSCENE_CHOOSE_SIDES, "art/fe/choose_sides_v4.fen"},
    {IGSCENE_PAUSE_AUDIO, "art/fe/pause_options_v2.fen"},
    {IGSCENE_PAUSE_VISUAL, "art/fe/pause_options_v2.fen"},
    {IGSCENE_PAUSE_POST_GAME, "art/fe/post_game_menu_v2.fen"},
    {IGSCENE_SCORZA_101_PAUSE, "art/fe/pausemenu101_v3.fen"},
    {IGSCENE_LESSON, "art/fe/lesson.fen"},
    {IGSCENE_LESSON_SELECT, "art/fe/scorza_101_lessons_v3.fen"},
#if TZ_RELEASE
    {IGSCENE_LESSON_MOVIE_PLAYER, "art/fe/lessonmovieplayer.fen"},
#endif
    {OVERLAY_START, nullptr},
    {OVERLAY_HUD, "art/fe/hud.fen"},
    {OVERLAY_TEXT, "art/fe/ingame_text.fen"},
    {OVERLAY_POPUP, "art/fe/popup_menu.fen"},
    {OVERLAY_SUMMARY, "art/fe/summary.fen"},
    {OVERLAY_SUMMARY_PAUSE, "art/fe/summary.fen"},
    {OVERLAY_GOAL, "art/fe/goal_overlay.fen"},
#if !TZ_RELEASE
    {OVERLAY_BRAG, "art/fe/player_awards_v3.fen"},
#endif
#if TZ_RELEASE
    {OVERLAY_BRAG, "art/fe/player_awards_ig_v3.fen"},
#endif
    {OVERLAY_DEMO, "art/fe/demo_overlay.fen"},
    {OVERLAY_WINNER, "art/fe/winner.fen"},
    {OVERLAY_LESSON_TICKER, "art/fe/igticker.fen"},
    {NUM_SCENES, nullptr},
};

static_assert(sizeof(SceneEntryTable) / sizeof(SceneEntryTable[0]) == NUM_SCENES + 1, "one row a value");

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
