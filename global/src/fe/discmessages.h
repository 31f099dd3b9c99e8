// The disc messages shown while the drive has trouble.
//
// Interim: nothing is shown yet.
#pragma once

// The file system's disc-trouble callbacks (drive status; 0 once clear).
void DisplayDVDMessageBrevanne(int status);
void DVDAllClearBrevanne(int status);
