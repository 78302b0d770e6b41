#pragma once

class Interaction;
struct ServiceSettings;

// Asks the service whether this build is current and tells the player in a
// box. Runs on a background thread and returns once the box is closed; a
// failed request raises RequestFailure and shows no box.
void VerificarVersao(Interaction& interaction, const ServiceSettings& service);
