// What the platform audio's own files share.
#pragma once

namespace PlatAudio {

// Quits the kit, frees the two stacks' audio memory (the newest first) and
// work memory, and resets the audio interface, the transfer queue and the
// audio-memory allocator, ahead of a new start-up or at the end.
void ReleaseKitAndMemory();

}  // namespace PlatAudio
