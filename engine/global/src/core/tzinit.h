// The engine's start-up.  Built as a library of its own (md_tzinit) above the
// core, the graphics platform and the maths, since it calls all three.
#pragma once

// Starts the engine: memory, graphics pre-start-up, ticker, random seed, files.
// Called first of all by the program's initialisation.
void tzInit();
// Nothing to start: the tick counter runs from power-on.
void tzInitTicker();
