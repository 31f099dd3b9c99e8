// The front end's sounds of game events.
#pragma once

class Event;

// The front end's audio handler of game events (destination mask 2).
// Interim: plays nothing.
void FEAudioEventHandler(Event* event, void* param);
