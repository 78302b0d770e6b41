#pragma once

#include <functional>

class Interaction;
class QObject;

// Runs `work` on a background thread; once it has ended, normally or not, runs
// `completion` on `context`'s (the main) thread and then reports whatever error
// ended the work through the default error report. Returns at once.
void runBackgroundTask(QObject* context, Interaction& interaction, std::function<void()> work,
                       std::function<void()> completion);
