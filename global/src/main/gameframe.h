// The program's entry and one-time start-up: the globals it sets, the start-up
// itself, the views' fixed set-up and the run of the task loop.
#pragma once

#include <thread>

#include "engine/global/src/core/types.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/loader/loadingmanager.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/frametasks.h"

// ---- constants -------------------------------------------------------------------

// The event pool made at start-up.
constexpr unsigned STARTUP_EVENT_COUNT = 128;
constexpr unsigned STARTUP_EVENT_SIZE = 64;
// The loading manager's queue.
constexpr unsigned STARTUP_LOADER_SLOTS = 20;
// Destination groups of the start-up handlers: the game's event groups.
constexpr u32 HANDLER_GROUP_FRONT_END = GE_HANDLER_FRONT_END;
constexpr u32 HANDLER_GROUP_AUDIO = GE_HANDLER_AUDIO;
constexpr u32 HANDLER_GROUP_ALL = GE_HANDLER_ALL;

// ---- enums -----------------------------------------------------------------------

// The disc's region (the release program takes the language from it).
enum eDiscRegion : s32 {
  DISC_REGION_AMERICA = 0,
  DISC_REGION_EUROPE = 1,
  DISC_REGION_JAPAN = 2,
  DISC_REGION_OTHER = 3,
};

// The console's language setting.
enum eConsoleLanguage : s32 {
  CONSOLE_LANGUAGE_ENGLISH = 0,
  CONSOLE_LANGUAGE_GERMAN = 1,
  CONSOLE_LANGUAGE_FRENCH = 2,
  CONSOLE_LANGUAGE_SPANISH = 3,
  CONSOLE_LANGUAGE_ITALIAN = 4,
  CONSOLE_LANGUAGE_DUTCH = 5,
};

// ---- globals ---------------------------------------------------------------------

extern std::thread::id g_MainThread;
extern bool g_e3_Build;
extern bool g_bFrameSmiler;
extern tzLocalization::tzLanguage g_Language;
extern LoadingManager* g_pTheLoadingManagerTask;

// ---- start-up --------------------------------------------------------------------

// One-time start-up; call once, first thing after the main thread is recorded.
void Initialize();
// Sets the fixed properties of the 33 graphics views; called from Initialize.
void SetupViews();
// Stores the language the developer tools show.
void SetLanguageForTweaker(tzLocalization::tzLanguage language);

// The language a "Language" value names (case ignored); English for any other.
tzLocalization::tzLanguage LanguageFromConfigValue(const char* value);
// The release program's language: from the disc's region and the console's
// language; a disc of another region reads "Language" (default "eng").
tzLocalization::tzLanguage LanguageForRelease(eDiscRegion region, eConsoleLanguage consoleLanguage);
// The skinning a "Skinning" or "UserReplaySkinning" value names (exact case).
eModelSkinMethod SkinFromConfigValue(const char* value);

// ---- the entry -------------------------------------------------------------------

// main's steps after Initialize: requests the first state ("skipfe") and
// installs the floating-point trap handler when asked.
void ChooseFirstStateAndTraps();
// One pass of the task loop and the profiler's frame step.
void RunOneFrame();
