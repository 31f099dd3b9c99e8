// The program's entry on this host.
#pragma once

// Parses the command line, sets the platform up from it, starts the game and
// runs the task loop: forever, or for --frames frames.  Returns the exit code.
int RunProgram(int argc, char** argv);
