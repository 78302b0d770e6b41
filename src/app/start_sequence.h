#pragma once

// The program's entry: creates the application and its three windows under a
// last-resort guard, and runs the message loop. Returns the exit code.
int runStartSequence(int argc, char** argv);
