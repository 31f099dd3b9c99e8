// What the platform audio's own files share.
#pragma once

namespace PlatAudio {

// Quits the kit, frees the two stacks' audio memory (the newest first) and
// work memory, and resets the audio interface, the transfer queue and the
// audio-memory allocator, ahead of a new start-up or at the end.
void ReleaseKitAndMemory();

// Release: around a push without the streaming flag while the sample file is
// in memory, the kit's upload callback reads the file in memory; Begin is
// false (nothing changed) when the file is not in memory.
bool BeginMemoryGroupLoad();
void EndMemoryGroupLoad();

}  // namespace PlatAudio
