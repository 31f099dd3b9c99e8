// The tweaker's persistence: its rows' values to and from the configuration
// store under "tweak/" keys, the recent-tweaks file behind the "Most Recently
// Used" folder, the tree dump, and the start-up that builds the tree.
//
// A row's key is "tweak/" followed by its name exactly as written (the ini
// tag of that name in the section "tweak").  Only keys the store already
// holds are written; Enum rows and every kind but Int, Bool, Float, Short,
// Byte and Func are neither read nor written.  Files live in the host folder.
// Main thread only.  Development program only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/debug/tweak.h"

#include <cstddef>

#if !TZ_RELEASE

// ---- constants ----------------------------------------------------------------------------

// The recent-tweaks file: one row name per line, least recent first.
constexpr const char* TWEAK_RECENT_FILE = "recentTweaks";
// The tree dump.
constexpr const char* TWEAK_TREE_FILE = "TweakerTree.txt";
// The key prefix of a row's value.
constexpr const char* TWEAK_CONFIG_PREFIX = "tweak/";
// Rows the "Most Recently Used" folder keeps when it is rebuilt at start-up.
constexpr int TWEAK_MRU_MAX_ITEMS = 10;
// Bytes a line of the recent-tweaks file is read into (127 characters count).
constexpr int TWEAK_RECENT_LINE_SIZE = 128;

// ---- start-up -------------------------------------------------------------------------------

// Once at start-up, after the views and the shape renderer: the "Most Recently
// Used" folder first under the root, every waiting record in registration
// order, then the configuration's values into the variables and the recent
// rows into the folder.
void InitializeTweaker();

// ---- the configuration ----------------------------------------------------------------------

// The rows at and below node (the root when null) take the values their keys
// hold; a row whose key is absent keeps its value.
void ConfigToTweak(const TweakerNode* node);
void ConfigToTweak();
// The rows at and below node (the root when null) write their values into the
// keys the store holds; no key is created.
void TweakToConfig(const TweakerNode* node);
void TweakToConfig();

// ---- files ----------------------------------------------------------------------------------------

// Writes "TweakerTree.txt": every node from the root down, two spaces per
// level, one name per line.  Nothing when the file cannot be made.
void WriteTweakerTree();

// Fills the "Most Recently Used" folder from "recentTweaks" and writes the file
// back with the folder's rows, least recent first.  Nothing when the file
// cannot be read.
void InitializeMRUItems();
// The same from the file's text (size bytes, need not be terminated): each
// line names a row, the last line the most recent; then the file is rewritten.
void ApplyRecentTweaks(const char* text, std::size_t size);

// A leaf's value was changed from the menu: its name is appended to
// "recentTweaks" and, unless the folder already holds a row of that name, a
// new leaf for the row goes first in the "Most Recently Used" folder.
void NoteRecentTweak(const Tweakable* row);

#endif  // !TZ_RELEASE
