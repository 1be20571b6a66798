// The HTTP stream pool: every TCP connection of one stream class. A stream
// takes an entry (descriptor 0 to 15), binds it to a connection (fresh, or
// an idle kept-alive one to the same peer), reads and writes through the
// connection's 16384-byte buffer and gives the entry back. The pool keeps
// connections alive between requests, tests idle ones before reuse, runs
// each entry's time-out timer and drives the proxy tunnel and the secure
// handshake.
#pragma once

#include <cstdarg>

#include "application/win32/net/hostnet_Peers.h"
#include "tova/libssl/ssl/tova_ssl.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/tova_base.h"

namespace tova2::http {

// Result codes of the HTTP stream library (with the kernel's general ones).
enum : int32_t {
    TOVA_HTTP_E_PIPELINE_STALL = -7,  // internal: the kept-alive connection died before the request went out
    TOVA_HTTP_E_HEADER_LINES = -174,
    TOVA_HTTP_E_TLS_REFUSED = -175,  // internal: retry without TLS
    TOVA_HTTP_E_INTERIM = -176,
    TOVA_HTTP_E_RESPONSE_HEADER = -177,
    TOVA_HTTP_E_BODY = -178,
    TOVA_HTTP_E_REQUEST_LINE = -179,
    TOVA_HTTP_E_READ_TIMEOUT = -187,
    TOVA_HTTP_E_WRITE_TIMEOUT = -188,
    TOVA_HTTP_E_SSL_WRITE = -189,
    TOVA_HTTP_E_SSL_READ = -190,
    TOVA_HTTP_E_HANDSHAKE = -191,
    TOVA_HTTP_E_TUNNEL = -192,
    TOVA_HTTP_E_WRITE = -193,
    TOVA_HTTP_E_READ = -194,
    TOVA_HTTP_E_CONNECT = -195,
    TOVA_HTTP_E_NO_SOCKET = -196,
    TOVA_HTTP_E_NO_ADDRESS = -197,
    TOVA_HTTP_E_LOOKUP_GAVE_UP = -198,
    TOVA_HTTP_E_LOOKUP_BAD = -199,
    TOVA_HTTP_E_LOOKUP_START = -200,
};

inline constexpr int32_t TOVA_HTTP_STREAM_MAX_ENTRIES = 16;
inline constexpr int32_t TOVA_HTTP_TCP_STREAMS = 4;
inline constexpr int32_t TOVA_HTTP_READ_BUFFER = 16384;
inline constexpr int32_t TOVA_HTTP_READ_BUFFER_SMALL = 1024;  // the BREK05-1st build's

// Timer events.
enum : int16_t {
    TOVA_HTTP_STREAM_TMEV_NONE = -1,
    TOVA_HTTP_STREAM_TMEV_CONNECT = 0,
    TOVA_HTTP_STREAM_TMEV_READ = 1,
    TOVA_HTTP_STREAM_TMEV_WRITE = 2,
    TOVA_HTTP_STREAM_TMEVS = 3,
};

// Connection flags.
enum : uint16_t {
    kTCPStream_KeepAlive = 0x1,
    kTCPStream_Proxy = 0x4,
    kTCPStream_SSL = 0x8,
    kTCPStream_ProxyAuth = 0x10,  // the proxy answered the CONNECT with 407
    kTCPStream_SessionOffered = 0x20,
    kTCPStream_SessionResumed = 0x40,
    kTCPStream_TunnelRefused = 0x80,
    kTCPStream_ClosedByServer = 0x100,
};

// Tunnel states.
enum : int32_t {
    kTunnel_New = 0,
    kTunnel_SendingConnect = 2,
    kTunnel_ConnectSent = 3,
    kTunnel_Ready = 4,
    kTunnel_Handshaked = 5,
};

// Pool flags.
enum : uint32_t { kPool_NoSSLCloseMessage = 0x1, kPool_SuspendableTimers = 0x2 };

// Read flags.
enum : int32_t { kPoolRead_Direct = 0x1, kPoolRead_FromSocket = 0x2 };

struct TTCPPeerProcs {
    int32_t (*fOpen)();
    int32_t (*fClose)(int32_t socket);
    int32_t (*fIsConnected)(int32_t socket);
    int32_t (*fConnect)(int32_t socket, const TPeerAddress* address, int32_t port);
    int32_t (*fRead)(int32_t socket, void* buffer, int32_t size);
    int32_t (*fWrite)(int32_t socket, const void* data, int32_t length);
    int32_t (*fCanReadWrite)(int32_t socket, int32_t what);
};

struct THTTPTCPStream {
    int32_t fTCPDesc;  // -1 none
    TPeerAddress fAddress;
    int32_t fPort;
    TFixedString fURLHost;  // the origin named in the request (tunnels match by it)
    int32_t fURLPort;
    int32_t fIdleSince;  // tick, -1
    int32_t fKeepAliveTimeout;  // milliseconds, -1 none
    int32_t fMaxRequests;       // -1 none
    uint8_t fBuf[TOVA_HTTP_READ_BUFFER];
    int32_t fBufOfs, fBufLen;  // unread bytes: fBuf[fBufOfs .. fBufOfs + fBufLen)
    uint16_t fFlags;
    uint16_t fRefCount;  // entries using the connection; 0 idle
    TSSL* fSSL;
    int32_t fTunnelState;
    // The CONNECT text while it is written (the stream's, which outlives the write).
    const char* fConnectText;
    int32_t fConnectPos, fConnectLength;
};

struct THTTPStreamPoolEntry {
    THTTPTCPStream* fPStream;
    uint32_t fFlags;  // bit 0 open
    int16_t fSuspended;
    int16_t fEventType;
    uint32_t fStartTick;
    uint32_t fSuspendTick;
};

using THTTPPoolTraceProc = void (*)(void* data, const char* text);
// (descriptor or connection index, entry or nil, event code).
using THTTPPoolEventProc = void (*)(void* data, int32_t which, const THTTPStreamPoolEntry* entry, int32_t event);

struct THTTPStreamPool {
    TTCPPeerProcs fPeers;
    int32_t fMaxStreams;   // connection records in use, 1 to 4
    int32_t fKeepAliveCap;  // milliseconds, -1 none
    THTTPTCPStream fStreams[TOVA_HTTP_TCP_STREAMS];
    THTTPStreamPoolEntry fEntries[TOVA_HTTP_STREAM_MAX_ENTRIES];
    TSSLLibrary* fSSLClass;
    uint32_t fFlags;
    int32_t fBufSize;  // the part of each connection's buffer in use, at most TOVA_HTTP_READ_BUFFER
    THTTPPoolTraceProc fTrace;
    THTTPPoolEventProc fEvent;
    void* fProcData;
};

void THTTPStreamPool_Initialize(THTTPStreamPool* pool);
void THTTPStreamPool_Finalize(THTTPStreamPool* pool);
int32_t THTTPStreamPool_Open(THTTPStreamPool* pool);
int32_t THTTPStreamPool_Connect(THTTPStreamPool* pool, int32_t desc, const TPeerAddress* address, int32_t port,
                                tova_bool pipeline, tova_bool secure, tova_bool through_proxy, uint32_t ssl_flags,
                                TFixedString url_host, int32_t url_port);
int32_t THTTPStreamPool_IsConnected(THTTPStreamPool* pool, int32_t desc);
int32_t THTTPStreamPool_ProxyConnect(THTTPStreamPool* pool, int32_t desc, const char* text, int32_t length);
int32_t THTTPStreamPool_IsProxyConnected(THTTPStreamPool* pool, int32_t desc, const char** out_header,
                                         int32_t* out_length);
int32_t THTTPStreamPool_IsHandshakeFinished(THTTPStreamPool* pool, int32_t desc);
int32_t THTTPStreamPool_Write(THTTPStreamPool* pool, int32_t desc, const void* bytes, int32_t length);
void THTTPStreamPool_FinishWrite(THTTPStreamPool* pool, int32_t desc);
void THTTPStreamPool_FinishRead(THTTPStreamPool* pool, int32_t desc);
// Direct mode reads into *io_pointer; buffered mode points *io_pointer at the unread bytes.
int32_t THTTPStreamPool_Read(THTTPStreamPool* pool, int32_t desc, uint8_t** io_pointer, int32_t length,
                             int32_t flags);
void THTTPStreamPool_SkipReadBuf(THTTPStreamPool* pool, int32_t desc, int32_t length);
void THTTPStreamPool_PeekReadBuf(THTTPStreamPool* pool, int32_t desc, const uint8_t** out_pointer,
                                 int32_t* out_length, tova_bool* out_closed);
void THTTPStreamPool_SetKeepAlive(THTTPStreamPool* pool, int32_t desc, tova_bool on, int32_t timeout,
                                  int32_t max_requests);
tova_bool THTTPStreamPool_TestFlags(THTTPStreamPool* pool, int32_t desc, uint32_t mask);
int32_t THTTPStreamPool_TunnelState(THTTPStreamPool* pool, int32_t desc);
tova_bool THTTPStreamPool_IsClosedBySSLAlert(THTTPStreamPool* pool, int32_t desc);
void THTTPStreamPool_ClearKeepAlive(THTTPStreamPool* pool, int32_t desc);
void THTTPStreamPool_Close(THTTPStreamPool* pool, int32_t desc);
void THTTPStreamPool_CloseAll(THTTPStreamPool* pool);
int32_t THTTPStreamPool_CloseIdle(THTTPStreamPool* pool);
int32_t THTTPStreamPool_KeepAliveTimeout(THTTPStreamPool* pool);
// Elapsed milliseconds of the entry's running timer; -1 with event -1 when none runs.
int32_t THTTPStreamPool_TimerElapsed(THTTPStreamPool* pool, int32_t desc, int32_t* out_event);
void THTTPStreamPool_SuspendTimer(THTTPStreamPool* pool, int32_t desc);
void THTTPStreamPool_ResumeTimer(THTTPStreamPool* pool, int32_t desc);
// The entry's connection (nil when unbound or out of range).
THTTPTCPStream* THTTPStreamPool_Connection(THTTPStreamPool* pool, int32_t desc);

// Formats one trace text for the pool's trace procedure.
void THTTPStreamPool_VTrace(THTTPStreamPool* pool, const char* format, va_list args);

tova_bool THTTPTCPStream_IsSSL(const THTTPTCPStream* stream);
tova_bool THTTPTCPStream_IsClosedByServer(const THTTPTCPStream* stream);
tova_bool THTTPStreamPoolEntry_IsOpen(const THTTPStreamPoolEntry* entry);

}  // namespace tova2::http
