// Host layer: the platform peers that the glue calls at start and end.
//
// The peers are a module of their own; the glue reaches them through these
// wrappers so that a kernel built without one of them still starts (the
// missing peer is then skipped).
#pragma once

#include <cstdint>

using TCorePeerTextProc = void (*)(const char* text);

void CorePeer_DebugLogDebugProc(TCorePeerTextProc print, TCorePeerTextProc print2, TCorePeerTextProc assertion);
using TCorePeerSocketProc = void (*)(void* argument, int32_t socket);

void CorePeer_NetInitialize();
// Readiness of the sockets opened afterwards reaches `procedure` with the
// socket; none (nil) makes the socket peers answer "would block" with -2 and
// leaves the waiting to the caller's polling.
void CorePeer_NetSetWakeUp(TCorePeerSocketProc procedure, void* argument);
void CorePeer_NetFinalize();
void CorePeer_BackgroundThreadStart();
void CorePeer_BackgroundThreadStop();
