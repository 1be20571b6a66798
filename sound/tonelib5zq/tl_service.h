// The engine service thread: it drives the emulated chip's interrupts and
// the engine timer while players exist.
#pragma once

#include "sound/tonelib5zq/zap_driver.h"

// Opens the sound output with the first player's parameters and starts the
// thread; false when no thread could be made (the output stays closed).
bool Tl_ServiceStart(const ZapOutputParameters& parameters);
// Stops the thread and waits for it (library detach); nothing when none runs.
void Tl_ServiceStop();
bool Tl_ServiceRunning();
// Work of the player objects run on every round after the tick (the key
// shift they re-apply), outside the command-layer mutex.
void Tl_ServiceSetRoundWork(void (*work)());
