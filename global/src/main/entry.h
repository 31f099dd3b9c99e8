// The program's entry on this host.
#pragma once

// StartProgram's result when the game has started and its loop may run.
constexpr int ENTRY_STARTED = -1;

// Parses the command line, sets the platform up from it and starts the game,
// ready for its first frame: ENTRY_STARTED, or the exit code when it stops
// before (--help, a bad argument, an unusable folder or file).
int StartProgram(int argc, char** argv);
// StartProgram, then the task loop: forever, or for --frames frames.  Returns
// the exit code.
int RunProgram(int argc, char** argv);
