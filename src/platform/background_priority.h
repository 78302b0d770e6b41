#pragma once

// Puts the calling thread at background priority for the rest of its life:
// the processor and the disk serve it when nothing else asks, so a game next
// to it loses next to nothing. Windows: THREAD_MODE_BACKGROUND_BEGIN (low CPU,
// I/O and memory priority). Linux: the idle I/O class (ioprio_set) and nice 19
// for this thread alone. False when the system refused (the work then runs at
// normal priority, which is slower for the game but not wrong).
namespace platform {

bool enterBackgroundPriority();

} // namespace platform
