// Host layer: what the network area keeps during one run of the core.
//
// The socket, resolver, speed-simulation and log peers also build on their
// own, without the browser glue, so the record lives in the network library
// rather than in the glue's record of the areas; the glue resets it together
// with the others when the core starts and once it has ended.
#pragma once

#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/net/sk3atx_CommSpeed.h"
#include "application/win32/sk3atx/net/sk3atx_Resolver.h"
#include "application/win32/sk3atx/net/sk3atx_Socket.h"
#include "application/win32/sk3atx/net/sk3atx_SocketCommon.h"

#include <cstdint>

struct TCert;
struct TCertList;

// The certificate handles the host holds: a list, or one certificate of it.
inline constexpr int32_t kNetArea_CertHandles = 32;
struct TCertHandle {
    int32_t fId;  // 0: free
    TCertList* fList;  // the handle's own copy of the page's list
    TCert* fCert;      // none for a list handle
};

// The sockets whose streams the peers follow one by one.
inline constexpr int32_t kNetArea_SocketTable = kPeerClosedTableSize;

// The simulation's sleeps are whole milliseconds; the fraction a read's sleep
// leaves out is owed by the next read of the same socket, else every read of
// a fast stream would arrive early by up to a millisecond. A socket missing
// from the table (the table full) sleeps without a carry.
struct TPeerCarry {
    int32_t fSocket;  // -1: free
    double fMs;
};

// The socket peers' run state (the listener window and its class belong to
// the peers' own set-up and end, which create and remove them).
struct TSocketPeerState {
    int32_t fReceiveSize;
    int32_t fSendSize;
    TTCPWakeUpProc fWakeUp;
    void* fWakeUpArgument;
    TTCPConnectCheckProc fConnectCheck;
    int32_t fGrantedReceive;
    int32_t fGrantedSend;
    int32_t fLastReadRequest;
    TTCPSleepProc fSleep;
    TPeerClosedTable fClosed;
    TPeerCarry fCarries[kNetArea_SocketTable];
};

// The speed simulation of the reads (the adjusting object and the counter
// source are not the run's: the object clears itself when it goes, and the
// counter source is the clock).
struct TCommOverloadState {
    TCommOverloadHookProc fHook;
    int32_t fTotal;
    double fByteDelay;
    int32_t fMode;
};

inline constexpr int32_t kNetArea_SSLLogBytes = 32768;

struct TNetArea {
    TSocketPeerState fSocket;
    TCommOverloadState fOverload;
    TCommLogHooks fLogHooks;
    THostsFileSettingsProc fHostsFileSettings;
    char fSSLLog[kNetArea_SSLLogBytes];
    TCertHandle fCertHandles[kNetArea_CertHandles];
    int32_t fNextCertHandle;
};

// The network library's record (exists from the first call).
TNetArea& NetArea();
// The record as it is before a run; the host's registrations of the socket
// peers (buffer sizes, connect check) are kept.
void NetArea_Reset();
