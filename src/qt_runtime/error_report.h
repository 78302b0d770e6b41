#pragma once

#include <exception>
#include <functional>

class Interaction;

// Shows an error the way the message loop reports one that escaped a handler:
// the innermost message, with the full-stop rule, in an error box captioned
// with the application title.
void reportError(Interaction& interaction, std::exception_ptr error);

// Runs a main-thread handler; whatever escapes it goes to reportError.
void runHandler(Interaction& interaction, const std::function<void()>& handler);
