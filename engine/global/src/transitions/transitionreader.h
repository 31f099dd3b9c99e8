// What the transition readers share: numbers and names off the current line
// of the transitions file, and the refusals they report.
#pragma once

#include "engine/global/src/core/types.h"

class SimpleParser;

// Room for a stored name: TRANSITION_NAME_LENGTH characters and the terminator.
constexpr int TRANSITION_NAME_BUFFER = 64;

// Reads up to `count` numbers (atof) from the rest of the current line into
// out and returns how many were there.  A number that is not finite ends the
// reading there, reported with `what`, and is not stored.
int TransitionReadNumbers(SimpleParser& parser, f32* out, int count, const char* what);
// Skips the rest of the current line.
void TransitionSkipLine(SimpleParser& parser);
// Copies the next token of the current line, cut to `size` - 1 characters;
// false (out empty) when the line has no more.
bool TransitionReadWord(SimpleParser& parser, char* out, int size);
// The texture handle named by the next token of the current line into
// *texture; without a name it is left as it was, reported, and false.
bool TransitionReadTexture(SimpleParser& parser, u32* texture);
// A copy of `text` cut to size - 1 characters, always terminated.
void TransitionCopyName(char* out, int size, const char* text);
