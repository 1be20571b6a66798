// HTTP stream pool: the TCP and TLS connections of one HTTP stream library
// handed to HTTP streams through 16 entry descriptors, with keep-alive,
// pipelining order, a 16384-byte read buffer per connection and one time-out
// timer per entry; and the connection procedures beneath it (plain or TLS
// sockets, the proxy tunnel, the TLS start and the secure-state getters).
//
// Every operation returns at once; one that cannot finish answers -2 or -3
// and is called again on a later turn of the progress loop.
#pragma once

#include "tova/libssl/tova_ssl.h"
#include "tova/libssl/tova_tcp_peer.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"

inline constexpr int32_t TOVA_HTTP_STREAM_MAX_STREAMS = 4;
inline constexpr int32_t TOVA_HTTP_STREAM_MAX_ENTRIES = 16;
inline constexpr int32_t TOVA_HTTP_STREAM_BUFFER = 16384;
inline constexpr int32_t TOVA_HTTP_STREAM_COMPACT_AT = 16368;

enum : int32_t {
    TOVA_E_HTTP_PIPELINE_STALL = -7,
    TOVA_E_HTTP_TLS_FALLBACK = -173,
    TOVA_E_HTTP_SSL_WRITE = -189,
    TOVA_E_HTTP_SSL_READ = -190,
    TOVA_E_HTTP_SSL_HANDSHAKE = -191,
    TOVA_E_HTTP_SSL_CONNECT = -192,
    TOVA_E_HTTP_TCP_WRITE = -193,
    TOVA_E_HTTP_TCP_READ = -194,
    TOVA_E_HTTP_TCP_CONNECT = -195,
    TOVA_E_HTTP_TCP_OPEN = -196,
};

// Stream flag bits.
enum : uint16_t {
    TOVA_HTTP_TCPSTREAM_OPENED = 0x001,
    TOVA_HTTP_TCPSTREAM_KEEPALIVE = 0x002,
    TOVA_HTTP_TCPSTREAM_PIPELINE = 0x004,
    TOVA_HTTP_TCPSTREAM_PROXY = 0x008,
    TOVA_HTTP_TCPSTREAM_SSL = 0x010,
    TOVA_HTTP_TCPSTREAM_PROXY_AUTH = 0x020,
    TOVA_HTTP_TCPSTREAM_PROXY_REFUSED = 0x100,
    TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER = 0x200,
};

// Entry flag bits.
enum : uint32_t {
    TOVA_HTTP_ENTRY_OPEN = 0x1,
    TOVA_HTTP_ENTRY_STALL = 0x2,
    TOVA_HTTP_ENTRY_PIPELINED = 0x4,
    // Attached to a connection that had served earlier requests.
    TOVA_HTTP_ENTRY_REUSED = 0x8,
    // The next Connect takes a new connection (THTTPStreamPool_WantFresh).
    TOVA_HTTP_ENTRY_FRESH = 0x10,
};

enum : int16_t {
    TOVA_HTTP_STREAM_TMEV_NONE = -1,
    TOVA_HTTP_STREAM_TMEV_CONNECT = 0,
    TOVA_HTTP_STREAM_TMEV_RSP = 1,
    TOVA_HTTP_STREAM_TMEV_REQ = 2,
};

// Tunnel states of a TLS stream.
enum : int32_t {
    TOVA_HTTP_TUNNEL_NONE = 0,
    TOVA_HTTP_TUNNEL_SENDING = 2,
    TOVA_HTTP_TUNNEL_WAITING = 3,
    TOVA_HTTP_TUNNEL_READY = 4,
    TOVA_HTTP_TUNNEL_SECURED = 5,
};

// Read mode bits.
enum : uint32_t { TOVA_HTTP_READ_DIRECT = 0x1, TOVA_HTTP_READ_FROM_NETWORK = 0x2 };

struct THTTPSocketSlot {
    int32_t fSocket;  // -1 free
    TSSL* fSSL;
};

struct THTTPStreamSSLInfo {
    uint32_t fWanted;  // 0x1 version, 0x2 cipher suite, 0x4 certificate list
    uint16_t fMajor;
    uint16_t fMinor;
    int32_t fCipherSuite;
    uint32_t fVerification;
    TCertList* fCertList;
};

void THTTPStreamSSLInfo_Init(THTTPStreamSSLInfo* info);
void THTTPStreamSSLInfo_Tidy(THTTPStreamSSLInfo* info);

// The procedure table of one kind of stream; every procedure gets the
// table's user value (the pool's socket slots) and the stream's slot index.
struct THTTPTCPStreamClass {
    THTTPSocketSlot* fUser;
    int32_t (*fOpen)(THTTPSocketSlot* slots, int32_t kind, int32_t* out_slot);
    void (*fClose)(THTTPSocketSlot* slots, int32_t slot);
    int32_t (*fConnect)(THTTPSocketSlot* slots, int32_t slot, const TTCPPeerAddress* address, int32_t port);
    int32_t (*fIsConnected)(THTTPSocketSlot* slots, int32_t slot);
    int32_t (*fRead)(THTTPSocketSlot* slots, int32_t slot, void* buffer, int32_t length);
    int32_t (*fWrite)(THTTPSocketSlot* slots, int32_t slot, const void* bytes, int32_t length);
    int32_t (*fCanReadWrite)(THTTPSocketSlot* slots, int32_t slot, int32_t mode);
    int32_t (*fCheckClosed)(THTTPSocketSlot* slots, int32_t slot);
    void (*fCloseNotify)(THTTPSocketSlot* slots, int32_t slot);
    // TLS table only.
    int32_t (*fNewSSL)(THTTPSocketSlot* slots, int32_t slot, uint32_t flags, const char* host, int32_t length,
                       int32_t port);
    int32_t (*fHandshake)(THTTPSocketSlot* slots, int32_t slot);
    void (*fSSLInfo)(THTTPSocketSlot* slots, int32_t slot, THTTPStreamSSLInfo* info);
};

struct THTTPStreamTimer {
    int16_t fSuspended;
    int16_t fEventType;
    int32_t fStart;
    int32_t fSuspendTick;
    int32_t fProgress;  // response bytes read since the response timer last started
};

struct THTTPTCPStream {
    const THTTPTCPStreamClass* fClass;
    int32_t fTCPDesc;
    TTCPPeerAddress fConnectAddr;
    int32_t fConnectPort;
    TFixedString fURLHost;
    int32_t fHostPort;
    int32_t fIdleSince;
    int32_t fKeepAliveTimeout;
    int32_t fKeepAliveMax;
    uint8_t fBuffer[TOVA_HTTP_STREAM_BUFFER];
    int32_t fBufOfs;
    int32_t fBufLen;
    uint16_t fFlags;
    int16_t fRefCount;
    int32_t fTunnelState;
    int16_t fWriterNum;
    int16_t fReaderNum;
    int16_t fHTTPVersion;
};

struct THTTPStreamPoolEntry {
    THTTPTCPStream* fPStream;
    uint32_t fFlags;
    THTTPStreamTimer fTimer;
    int16_t fOrderWrite;
    int16_t fOrderRead;
};

using THTTPStreamPoolLogProc = void (*)(const char* format, ...);
using THTTPStreamPoolObserverProc = void (*)(const void* a, const void* b, int32_t event);
// Told of a secure connection just before it is deleted with its stream, so
// that a confirmation still waiting on it is let go first.
using THTTPStreamEndProc = void (*)(const TSSL* ssl, void* user);

struct THTTPStreamPool {
    THTTPTCPStreamClass fTCPProcs;
    THTTPTCPStreamClass fSSLProcs;
    THTTPSocketSlot fSlots[TOVA_HTTP_STREAM_MAX_STREAMS];
    TSSLClass* fSSLClass;
    int32_t fMaxStreams;
    int32_t fMaxKeepAliveTimeout;
    int32_t fMaxPipeline;
    THTTPTCPStream fStreams[TOVA_HTTP_STREAM_MAX_STREAMS];
    THTTPStreamPoolEntry fEntries[TOVA_HTTP_STREAM_MAX_ENTRIES];
    uint32_t fFlags;  // 0x2: timer suspension enabled, TOVA_HTTP_POOL_OLDER_ANSWERS
    THTTPStreamPoolLogProc fLog;
    THTTPStreamPoolObserverProc fObserver;
    THTTPStreamEndProc fEndProc;
    void* fEndUser;
};

// The BREK08-2nd handsets' pool hands the peers' and the TSSL's answers on
// as they are (HTTPSocket_*AnswerOlder).
inline constexpr uint32_t TOVA_HTTP_POOL_OLDER_ANSWERS = 0x4;

// What a read or write of the pool's own procedures answers the stream for
// the socket peer's or (secure) the TSSL's answer n.
int32_t HTTPSocket_TransferAnswer(int32_t n, tova_bool secure, tova_bool read);
// The BREK08-2nd form: every answer as it is, but a TLS stream's end, which
// reads as 0 bytes.
int32_t HTTPSocket_TransferAnswerOlder(int32_t n, tova_bool secure, tova_bool read);
// What a handshake step answers the stream for TSSL_ConnectProgress's n and
// the session's state flags.
int32_t HTTPSocket_HandshakeAnswer(int32_t n, uint32_t state_flags);
// The BREK08-2nd form: every answer as it is, but a closed connection,
// which is a handshake failure when the server said so, else a read failure.
int32_t HTTPSocket_HandshakeAnswerOlder(int32_t n, uint32_t state_flags);

tova_bool THTTPStreamPool_Initialize(THTTPStreamPool* self);
void THTTPStreamPool_Finalize(THTTPStreamPool* self);
int32_t THTTPStreamPool_Open(THTTPStreamPool* self);
int32_t THTTPStreamPool_Connect(THTTPStreamPool* self, int32_t desc, const TTCPPeerAddress* address, int32_t port,
                                tova_bool pipeline, tova_bool ssl, tova_bool proxy, TFixedString host,
                                int32_t host_port);
int32_t THTTPStreamPool_IsConnected(THTTPStreamPool* self, int32_t desc);
int32_t THTTPStreamPool_Write(THTTPStreamPool* self, int32_t desc, const void* bytes, int32_t length);
int32_t THTTPStreamPool_FinishWrite(THTTPStreamPool* self, int32_t desc);
// Buffered mode (no 0x1): *io_buffer receives the address of the first
// unread byte; direct mode copies into *io_buffer.
int32_t THTTPStreamPool_Read(THTTPStreamPool* self, int32_t desc, void** io_buffer, int32_t length, uint32_t mode);
int32_t THTTPStreamPool_ReadDirect(THTTPStreamPool* self, int32_t desc, void* buffer, int32_t length);
void THTTPStreamPool_SkipReadBuf(THTTPStreamPool* self, int32_t desc, int32_t count);
int32_t THTTPStreamPool_PeekReadBuf(THTTPStreamPool* self, int32_t desc, const uint8_t** out_bytes,
                                    int32_t* out_count, tova_bool* out_closed);
void THTTPStreamPool_FinishRead(THTTPStreamPool* self, int32_t desc);
void THTTPStreamPool_Close(THTTPStreamPool* self, int32_t desc);
void THTTPStreamPool_SetKeepAlive(THTTPStreamPool* self, int32_t desc, tova_bool keep, int32_t timeout,
                                  int32_t maximum);
tova_bool THTTPStreamPool_SetHTTPVersion(THTTPStreamPool* self, int32_t desc, int32_t version);
void THTTPStreamPool_Stall(THTTPStreamPool* self, int32_t desc);
tova_bool THTTPStreamPool_StreamHasFlags(THTTPStreamPool* self, int32_t desc, uint32_t mask);
// Whether the entry's connection had served earlier requests when the entry
// took it (a kept-alive connection used again).
tova_bool THTTPStreamPool_IsReused(THTTPStreamPool* self, int32_t desc);
// The entry's next Connect takes no connection that served before: the
// request is retried after a reused connection failed it, and the next
// reused one may be about to fail alike.
void THTTPStreamPool_WantFresh(THTTPStreamPool* self, int32_t desc);
void THTTPStreamPool_CloseAllKeepAlive(THTTPStreamPool* self);
void THTTPStreamPool_CloseAll(THTTPStreamPool* self);
int32_t THTTPStreamPool_KeepAliveTimeout(THTTPStreamPool* self);
int32_t THTTPStreamPool_TimerEvent(THTTPStreamPool* self, int32_t desc, int32_t* out_kind);
void THTTPStreamPool_SuspendTimer(THTTPStreamPool* self, int32_t desc);
void THTTPStreamPool_ResumeTimer(THTTPStreamPool* self, int32_t desc);
tova_bool THTTPStreamPool_OwnsSocket(THTTPStreamPool* self, int32_t socket);
void THTTPStreamPool_SetDebugProcs(THTTPStreamPool* self, THTTPStreamPoolLogProc log,
                                   THTTPStreamPoolObserverProc observer);
void THTTPStreamPool_Dump(THTTPStreamPool* self);
void THTTPStreamPool_SetEndProc(THTTPStreamPool* self, THTTPStreamEndProc proc, void* user);
// Runs the end procedure for the stream's secure connection, when it has one.
void THTTPStreamPool_EndSecure(THTTPStreamPool* self, const THTTPTCPStream* s);
int32_t HTTPHeader_FindEnd(const uint8_t* bytes, int32_t length);

// ---- Connection procedures, proxy tunnel and TLS start -----------------------------------
void THTTPStreamPool_InitTCPProcs(THTTPStreamPool* self);
void THTTPStreamPool_InitSSLProcs(THTTPStreamPool* self);
// The plain or TLS streams opened from now on run through a copy of the
// table (a nil user value stands for the pool's socket slots). Refused,
// keeping the table in force, when a procedure the streams need is missing
// or a stream opened with the old table is still open.
tova_bool THTTPStreamPool_SetTCPProcs(THTTPStreamPool* self, const THTTPTCPStreamClass* table);
tova_bool THTTPStreamPool_SetSSLProcs(THTTPStreamPool* self, const THTTPTCPStreamClass* table);
int32_t THTTPStreamPool_ProxyConnect(THTTPStreamPool* self, int32_t desc, TString request);
int32_t THTTPStreamPool_IsProxyConnected(THTTPStreamPool* self, int32_t desc, const uint8_t** out_header,
                                         int32_t* out_length);
int32_t THTTPStreamPool_TunnelState(THTTPStreamPool* self, int32_t desc);
int32_t THTTPStreamPool_StartSSL(THTTPStreamPool* self, int32_t desc, uint32_t tls_flags);
int32_t THTTPStreamPool_IsHandshakeFinished(THTTPStreamPool* self, int32_t desc);
tova_bool THTTPStreamPool_SSLVersion(THTTPStreamPool* self, int32_t desc, uint16_t* out_major,
                                     uint16_t* out_minor);
tova_bool THTTPStreamPool_SSLCipherSuite(THTTPStreamPool* self, int32_t desc, int32_t* out_suite);
TCertList* THTTPStreamPool_ServerCertList(THTTPStreamPool* self, int32_t desc);
tova_bool THTTPStreamPool_HasSSL(THTTPStreamPool* self, int32_t desc, const TSSL* ssl);
// The secure connection under an open TLS stream, or nil.
TSSL* THTTPStreamPool_SSLOf(THTTPStreamPool* self, int32_t desc);

// The stream reset to free (its host released); shared with the procedures.
void THTTPTCPStream_Reset(THTTPTCPStream* stream);
void THTTPStreamTimer_Start(THTTPStreamTimer* timer, int32_t kind);
void THTTPStreamTimer_Reset(THTTPStreamTimer* timer);
// `count` response bytes were read (0: the end). The response time-out
// counts from the last read that moved the response on by
// kHTTPStreamTimer_ProgressBytes since the timer started: a server that
// trickles its answer a few bytes at a time holds a load no longer than the
// time-out, while a slow link that keeps delivering is not cut off.
inline constexpr int32_t kHTTPStreamTimer_ProgressBytes = 1024;
void THTTPStreamTimer_NoteResponse(THTTPStreamTimer* timer, int32_t count);
