// Host layer: the platform peers that the glue calls at start and end.
//
// The peers are a module of their own; the glue reaches them through these
// wrappers so that a kernel built without one of them still starts (the
// missing peer is then skipped).
#pragma once

#include <cstdint>

using TCorePeerTextProc = void (*)(const char* text);

void CorePeer_DebugLogDebugProc(TCorePeerTextProc print, TCorePeerTextProc print2, TCorePeerTextProc assertion);
void CorePeer_NetInitialize();
void CorePeer_NetFinalize();
void CorePeer_BackgroundThreadStart();
void CorePeer_BackgroundThreadStop();
