#pragma once

#include <functional>

// Background work on threads of its own. The program asks every piece of it to
// wind down and waits for it before it ends.

// Starts `work` on a new thread and returns at once.
void startBackgroundThread(std::function<void()> work);

// True once the program is ending: long waits give up, nothing more is shown.
bool shutdownRequested();

// Asks the background work to wind down and waits for all of it, serving the
// main thread's queue meanwhile. Called on the main thread as the program ends.
void joinBackgroundThreads();
