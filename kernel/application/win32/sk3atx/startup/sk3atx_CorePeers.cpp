// Host layer: the platform peers that the glue calls at start and end.
#include "application/win32/sk3atx/startup/sk3atx_CorePeers.h"

#include "application/win32/sk3atx/startup/sk3atx_Peer.h"

// The socket peers are a module of their own, not always in the build.
extern "C" {
int32_t tovaNetInitializePeer() __attribute__((weak));
int32_t tovaNetFinalizePeer() __attribute__((weak));
TCorePeerSocketProc tovaTCPSetWakeUpCallbackPeer(TCorePeerSocketProc procedure, void* argument) __attribute__((weak));
}

void CorePeer_DebugLogDebugProc(TCorePeerTextProc print, TCorePeerTextProc print2, TCorePeerTextProc assertion)
{
    tovaDebugLogDebugProc(print, print2, assertion);
}

void CorePeer_NetInitialize()
{
    if (tovaNetInitializePeer)
        (void)tovaNetInitializePeer();
}

void CorePeer_NetSetWakeUp(TCorePeerSocketProc procedure, void* argument)
{
    if (tovaTCPSetWakeUpCallbackPeer)
        (void)tovaTCPSetWakeUpCallbackPeer(procedure, argument);
}

void CorePeer_NetFinalize()
{
    if (tovaNetFinalizePeer)
        (void)tovaNetFinalizePeer();
}

void CorePeer_BackgroundThreadStart()
{
    BackgroundThread_Start();
}

void CorePeer_BackgroundThreadStop()
{
    BackgroundThread_Stop();
}
