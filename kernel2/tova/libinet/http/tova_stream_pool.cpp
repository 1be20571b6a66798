/*
 * Keeps a fixed table of TCP connection records and lends them to request entries, which callers
 * name by descriptor. Open hands out a descriptor, and Connect binds it to a kept-alive record or
 * a new socket. Secure connections then pass through ProxyConnect, IsProxyConnected if a proxy is
 * used, and IsHandshakeFinished before Write and Read. These calls are polled: on a would-block or
 * sleep result the progress stays in the record and the same call is repeated. Close parks the
 * record for reuse or shuts its socket, and frees the descriptor. One timer per entry restarts as
 * data moves.
 */
#include "tova/libinet/http/tova_stream_pool.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tova/libinet/url/tova_url_string.h"

namespace tova2::http {

namespace {

// A connection to the host (a text of the length), which the SSL class takes whole.
TSSL* NewSSL(TSSLLibrary* ssl_class, uint32_t flags, const char* host, int32_t length, int32_t port)
{
    char name[256];
    // The length must leave one byte for the terminator, so 255 is the longest host accepted; a
    // longer one gives null just as a missing SSL class does.
    if (!ssl_class || length < 0 || length >= int32_t(sizeof name))
        return nullptr;
    std::memcpy(name, host, size_t(length));
    name[length] = 0;
    return SSL_New(ssl_class, flags, name, port);
}

// Codes given to the pool's event callback. For kEv_SocketOpened, kEv_ConnectionClosed and
// kEv_ConnectStarted the index that goes with the code is that of the connection record; for the
// others it is the entry's descriptor.
enum : int32_t {
    kEv_Opened = 0,
    kEv_EntryClosed = 1,
    kEv_Bound = 2,
    kEv_Connected = 3,
    kEv_SocketOpened = 4,
    kEv_ConnectionClosed = 5,
    kEv_ConnectStarted = 6,
    kEv_SocketConnected = 7,
    kEv_KeepAlive = 8,
    kEv_TunnelStarted = 9,
    kEv_ConnectWriting = 10,
    kEv_ConnectWritten = 11,
    kEv_HandshakeMayStart = 13,
    kEv_HandshakeFinished = 14,
    kEv_Written = 15,
    kEv_RequestWritten = 16,
    kEv_Read = 17,
    kEv_ResponseRead = 18,
};

// Entry flags besides bit 0 (open): a byte was written on this binding.
enum : uint32_t { kEntry_Written = 0x2 };

// SSL codes the pool maps.
enum : int32_t { kSSL_WriteFailed = -102, kSSL_ReadFailed = -101, kSSL_Closed = -110, kSSL_Intolerant = -112 };

uint32_t Now() { return tovaGetTickCountPeer(); }

// The format attribute lets the compiler check the arguments: the format is parameter 2 and the
// values start at parameter 3.
void Trace(THTTPStreamPool* pool, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Trace(THTTPStreamPool* pool, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    THTTPStreamPool_VTrace(pool, format, args);
    va_end(args);
}

// The unread bytes move to the start of the buffer.
void MoveToStart(THTTPTCPStream* s)
{
    // Source and target may overlap when the offset is smaller than the unread length, which
    // memmove allows and memcpy does not.
    std::memmove(s->fBuf, s->fBuf + s->fBufOfs, size_t(s->fBufLen));
    s->fBufOfs = 0;
}

// The callback is optional. The entry is null when a record is closed, because closing can happen
// with no entry bound to it, as for an expired idle connection.
void Event(THTTPStreamPool* pool, int32_t which, const THTTPStreamPoolEntry* entry, int32_t event)
{
    if (pool->fEvent)
        pool->fEvent(pool->fProcData, which, entry, event);
}

bool ValidDesc(int32_t desc)
{
    // The result is returned as well as asserted, so a caller can still turn back if execution
    // goes on after the assert.
    const bool valid = desc >= 0 && desc < TOVA_HTTP_STREAM_MAX_ENTRIES;
    TOVA_ASSERT(valid);
    return valid;
}

int32_t IndexOf(const THTTPStreamPool* pool, const THTTPTCPStream* s) { return int32_t(s - pool->fStreams); }

int32_t ConnIndex(const THTTPStreamPool* pool, const THTTPStreamPoolEntry* e)
{
    // -1 stands for an entry without a connection; the pointer difference in IndexOf has no
    // meaning for null.
    return e->fPStream ? IndexOf(pool, e->fPStream) : -1;
}

// At most 50 bytes of the content, for the traces.
int32_t Cont(int32_t length) { return length < 50 ? (length < 0 ? 0 : length) : 50; }

// Returns a record to the free state, which Connect recognises by a negative fTCPDesc and a zero
// fRefCount. It releases the host string and the SSL object but does not close the socket, so
// CloseRecord closes that first.
void ResetRecord(THTTPTCPStream* s)
{
    s->fTCPDesc = -1;
    std::memset(&s->fAddress, 0, sizeof s->fAddress);
    s->fPort = -1;
    // The old handle is released here, so fURLHost and fSSL must hold either a live value or nil
    // before this runs, even on the first use of a record.
    if (s->fURLHost)
        TFixedString_Delete(s->fURLHost);
    s->fURLHost = tova_handle_nil;
    s->fURLPort = -1;
    s->fIdleSince = -1;
    s->fKeepAliveTimeout = -1;
    s->fMaxRequests = -1;
    // Emptying the buffer means resetting these two numbers; the bytes in fBuf are left as they
    // were.
    s->fBufOfs = s->fBufLen = 0;
    s->fFlags = 0;
    s->fRefCount = 0;
    if (s->fSSL)
        TSSL_Delete(s->fSSL);
    s->fSSL = nullptr;
    s->fTunnelState = kTunnel_New;
    s->fConnectText = nullptr;
    s->fConnectPos = s->fConnectLength = 0;
}

// Clears the open bit too, so the descriptor can be given out again. The connection record is not
// touched; whoever calls this has already dealt with it.
void ResetEntry(THTTPStreamPoolEntry* e)
{
    e->fPStream = nullptr;
    e->fFlags = 0;
    e->fSuspended = 0;
    e->fEventType = TOVA_HTTP_STREAM_TMEV_NONE;
    e->fStartTick = e->fSuspendTick = 0;
}

// An entry has a single timer, so starting one replaces the event being timed, restarts the count
// from now and ends a suspension.
void StartTimer(THTTPStreamPoolEntry* e, int16_t event)
{
    e->fEventType = event;
    e->fStartTick = Now();
    e->fSuspended = 0;
}

void StopTimer(THTTPStreamPoolEntry* e)
{
    e->fEventType = TOVA_HTTP_STREAM_TMEV_NONE;
    e->fSuspended = 0;
}

// Closing a record: the SSL close message first (unless the pool says not
// to), then the socket; the record starts empty again.
void CloseRecord(THTTPStreamPool* pool, THTTPTCPStream* s, bool ssl_close)
{
    // The event goes out before anything is torn down, while the record still holds its socket and
    // address.
    Event(pool, IndexOf(pool, s), nullptr, kEv_ConnectionClosed);
    // An empty write is what sends the close message. It must come before the socket is closed and
    // before ResetRecord deletes the SSL object.
    if (ssl_close && s->fSSL && !(pool->fFlags & kPool_NoSSLCloseMessage))
        (void)TSSL_Write(s->fSSL, nullptr, 0);
    if (s->fTCPDesc >= 0)
        (void)pool->fPeers.fClose(s->fTCPDesc);
    // An entry that still points at this record is not changed. Callers that close a bound record
    // must clear fPStream or reset the entry themselves.
    ResetRecord(s);
}

bool Matches(const THTTPTCPStream* s, const TPeerAddress* address, int32_t port, bool secure, bool proxy,
             TFixedString url_host, int32_t url_port)
{
    if (bool(s->fFlags & kTCPStream_SSL) != secure)
        return false;
    // Through a proxy the peer address is the proxy's, which says nothing about where the tunnel
    // ends. The tunnel belongs to one target, so the target host and port are compared instead.
    if (secure && proxy)
        return s->fURLHost == url_host && s->fURLPort == url_port;
    if (s->fAddress.fKind != address->fKind || s->fPort != port)
        return false;
    // Kind 6 compares 16 address bytes, other kinds 4, so leftover bytes past a short address
    // cannot spoil a match.
    const size_t n = address->fKind == 6 ? 16 : 4;
    return std::memcmp(s->fAddress.fAddress, address->fAddress, n) == 0;
}

// A kept-alive connection the server or the secure layer has given up:
// a plain one is probed with a one-byte read.
bool IsDead(THTTPStreamPool* pool, THTTPTCPStream* s)
{
    if (s->fFlags & kTCPStream_SSL)
        return !TSSL_IsAlive(s->fSSL);
    if (s->fFlags & kTCPStream_ClosedByServer)
        return true;
    // A full buffer has no room for the probe byte, so the connection counts as alive and no read
    // is made.
    if (s->fBufLen >= pool->fBufSize)
        return false;
    // The probe byte is stored behind the unread ones, so the tail must have at least one free
    // byte. The test above ensures that moving the unread bytes to the start makes that room.
    if (s->fBufLen == 0)
        s->fBufOfs = 0;
    else if (s->fBufOfs + s->fBufLen >= pool->fBufSize)
        MoveToStart(s);
    const int32_t r = pool->fPeers.fRead(s->fTCPDesc, s->fBuf + s->fBufOfs + s->fBufLen, 1);
    // No data and no end of stream is the healthy answer of a quiet connection. Anything else,
    // even a received byte, means it can't carry a new request, since no answer is due on it.
    if (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP)
        return false;
    s->fFlags |= kTCPStream_ClosedByServer;
    if (r > 0)
        s->fBufLen += r;
    Trace(pool, "THTTPTCPStreamPool_IsKeepAliveTimeout() %s",
          r == 0 ? "receive FIN" : r > 0 ? "receive some garbage" : "TCP error");
    return true;
}

// The keep-alive expiry test of an idle kept-alive record.
bool IsKeepAliveTimeout(THTTPStreamPool* pool, THTTPTCPStream* s)
{
    Trace(pool, "THTTPTCPStreamPool_IsKeepAliveTimeout()");
    // A record in use is not idle, so neither its age nor its socket is looked at; a probe here
    // could take a byte of a running response.
    if (s->fRefCount > 0)
        return false;
    // The unsigned subtraction stays right when the tick counter wraps: idle since 0xFFFFFFF0 and
    // now 0x10 gives 32 ticks. A timeout of -1 means no limit, and then only the life test below
    // decides.
    if (s->fKeepAliveTimeout != -1 && int32_t(Now() - uint32_t(s->fIdleSince)) > s->fKeepAliveTimeout)
        return true;
    return IsDead(pool, s);
}

// Idle means open, marked keep-alive and bound to no entry. Connect and CloseIdle take or close
// records on the strength of this test, so all three conditions matter.
bool IsIdleKeepAlive(const THTTPTCPStream* s)
{
    return s->fTCPDesc >= 0 && (s->fFlags & kTCPStream_KeepAlive) && s->fRefCount == 0;
}

// Links entry and record for exclusive use: the count of 1 keeps the record out of the idle and
// free searches until Close lowers it.
void Bind(THTTPStreamPool* pool, int32_t desc, THTTPTCPStream* s)
{
    s->fRefCount = 1;
    s->fIdleSince = -1;
    pool->fEntries[desc].fPStream = s;
}

// Opens and starts connecting a free record (step 3 of Connect).
int32_t OpenFresh(THTTPStreamPool* pool, int32_t desc, THTTPTCPStream* s, const TPeerAddress* address, int32_t port,
                  bool secure, bool proxy, uint32_t ssl_flags, TFixedString url_host, int32_t url_port)
{
    Trace(pool, "THTTPStreamPool_Connect()\tdesc = %d(%d) use free steam", desc, IndexOf(pool, s));
    const int32_t socket = pool->fPeers.fOpen();
    // Nothing is bound or stored yet, so this failure leaves both the record and the entry as they
    // were.
    if (socket < 0) {
        Trace(pool, "\tTCPOpenPeer() returns error %d", socket);
        return TOVA_HTTP_E_NO_SOCKET;
    }
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    s->fTCPDesc = socket;
    Event(pool, IndexOf(pool, s), e, kEv_SocketOpened);
    Trace(pool, "\tactually open and connect stream %d", IndexOf(pool, s));
    s->fAddress = *address;
    s->fPort = port;
    Bind(pool, desc, s);
    const int32_t r = pool->fPeers.fConnect(socket, address, port);
    // A connect that is still under way reports would-block or sleep; these count as started, and
    // THTTPStreamPool_IsConnected finds out the outcome later.
    if (r < 0 && r != TOVA_E_WOULDBLOCK && r != TOVA_E_IOSLEEP) {
        Trace(pool, "\tTCPConnectPeer() returns error %d", r);
        CloseRecord(pool, s, false);
        // CloseRecord has freed the record but not the entry's link to it; without this the entry
        // would go on pointing at a record another entry may be given.
        e->fPStream = nullptr;
        return TOVA_HTTP_E_CONNECT;
    }
    Event(pool, IndexOf(pool, s), e, kEv_ConnectStarted);
    // A connect timer that is already running keeps its start tick, so its time is not extended by
    // a further attempt on the same entry.
    if (e->fEventType != TOVA_HTTP_STREAM_TMEV_CONNECT)
        StartTimer(e, TOVA_HTTP_STREAM_TMEV_CONNECT);
    if (proxy)
        s->fFlags |= kTCPStream_Proxy;
    else
        s->fFlags &= uint16_t(~kTCPStream_Proxy);
    // The record takes its own handle on the host, which ResetRecord later deletes. Matches needs
    // it to recognise a tunnel to the same target.
    s->fURLHost = url_host ? FixedString_NewFS(url_host) : tova_handle_nil;
    s->fURLPort = url_port;
    if (secure) {
        TURLStringText host(url_host);
        s->fSSL = NewSSL(pool->fSSLClass, ssl_flags, host.Text(), host.Length(), url_port);
        if (!s->fSSL) {
            CloseRecord(pool, s, false);
            e->fPStream = nullptr;
            return TOVA_E_NOMEM;
        }
        // The flag is set after the SSL object exists, because code that sees the flag, such as
        // IsDead, uses fSSL without testing it.
        s->fFlags |= kTCPStream_SSL;
    }
    // A would-block from the connect is turned into OK here, while the sleep result is passed on
    // to the caller.
    return r == TOVA_E_IOSLEEP ? int32_t(TOVA_E_IOSLEEP) : int32_t(TOVA_E_OK);
}

// Reads a whole header (ended by a blank line) in the buffer: its length, 0 while incomplete.
int32_t HeaderEnd(const uint8_t* p, int32_t n)
{
    // Accepts a blank line made of two LFs, two CRs or two CRLF pairs. The length includes the
    // ending: for "A", CR, LF, CR, LF the match is at i = 1 and the result is 5.
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (p[i] == '\n' && p[i + 1] == '\n')
            return i + 2;
        if (p[i] == '\r' && p[i + 1] == '\r')
            return i + 2;
        if (i + 3 < n && p[i] == '\r' && p[i + 1] == '\n' && p[i + 2] == '\r' && p[i + 3] == '\n')
            return i + 4;
    }
    return 0;
}

}  // namespace

void THTTPStreamPool_VTrace(THTTPStreamPool* pool, const char* format, va_list args)
{
    // Without a trace callback the text is not formatted at all.
    if (!pool->fTrace)
        return;
    char text[256];
    // Longer text is cut to 255 characters; vsnprintf terminates it in either case.
    std::vsnprintf(text, sizeof text, format, args);
    pool->fTrace(pool->fProcData, text);
}

tova_bool THTTPTCPStream_IsSSL(const THTTPTCPStream* stream) { return (stream->fFlags & kTCPStream_SSL) != 0; }
tova_bool THTTPTCPStream_IsClosedByServer(const THTTPTCPStream* stream)
{
    return (stream->fFlags & kTCPStream_ClosedByServer) != 0;
}
tova_bool THTTPStreamPoolEntry_IsOpen(const THTTPStreamPoolEntry* entry) { return (entry->fFlags & 1) != 0; }

// Must run before any other call on the pool. The socket functions go through the fPeers table,
// and the trace, event and SSL class pointers start as null, so the owner sets them afterwards.
void THTTPStreamPool_Initialize(THTTPStreamPool* pool)
{
    pool->fPeers = {tovaTCPOpenPeer, tovaTCPClosePeer, tovaTCPIsConnectedPeer, tovaTCPConnectPeer,
                    tovaTCPReadPeer, tovaTCPWritePeer, tovaTCPCanReadWritePeer};
    pool->fMaxStreams = TOVA_HTTP_TCP_STREAMS;
    pool->fKeepAliveCap = -1;
    for (THTTPTCPStream& s : pool->fStreams) {
        // The memory may hold anything at this point, and ResetRecord would delete whatever handle
        // or pointer it found; these two are therefore cleared first.
        s.fURLHost = tova_handle_nil;
        s.fSSL = nullptr;
        ResetRecord(&s);
    }
    for (THTTPStreamPoolEntry& e : pool->fEntries)
        ResetEntry(&e);
    pool->fFlags = kPool_SuspendableTimers;
    pool->fBufSize = TOVA_HTTP_READ_BUFFER;
    pool->fSSLClass = nullptr;
    pool->fTrace = nullptr;
    pool->fEvent = nullptr;
    pool->fProcData = nullptr;
}

void THTTPStreamPool_Finalize(THTTPStreamPool* pool)
{
    THTTPStreamPool_CloseAll(pool);
    Trace(pool, "THTTPStreamPool_Finalize()");
}

// Gives out the lowest free descriptor, with no connection yet. When all entries are open the
// result is TOVA_E_IOSLEEP, and a later call can succeed once Close has freed one.
int32_t THTTPStreamPool_Open(THTTPStreamPool* pool)
{
    for (int32_t desc = 0; desc < TOVA_HTTP_STREAM_MAX_ENTRIES; ++desc) {
        THTTPStreamPoolEntry* e = &pool->fEntries[desc];
        if (THTTPStreamPoolEntry_IsOpen(e))
            continue;
        ResetEntry(e);
        e->fFlags = 1;
        Event(pool, desc, e, kEv_Opened);
        Trace(pool, "THTTPStreamPool_Open()\t\tdesc = %d(-1)", desc);
        return desc;
    }
    return TOVA_E_IOSLEEP;
}

int32_t THTTPStreamPool_Connect(THTTPStreamPool* pool, int32_t desc, const TPeerAddress* address, int32_t port,
                                tova_bool pipeline, tova_bool secure, tova_bool through_proxy, uint32_t ssl_flags,
                                TFixedString url_host, int32_t url_port)
{
    // On OK or sleep the entry is bound to a record; on the errors below it stays unbound but
    // open, so Connect may be called again with the same descriptor.
    if (!ValidDesc(desc))
        return TOVA_E_GENERIC;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    TOVA_ASSERT(THTTPStreamPoolEntry_IsOpen(e) && !e->fPStream);
    // The limit is clamped to 1 through the size of the record table, so a setting of 0 still
    // allows one connection and a large one can't run past the array.
    const int32_t count = pool->fMaxStreams < 1 ? 1
                          : pool->fMaxStreams > TOVA_HTTP_TCP_STREAMS ? TOVA_HTTP_TCP_STREAMS
                                                                      : pool->fMaxStreams;
    const bool sec = secure != 0, proxy = through_proxy != 0;
    THTTPTCPStream* taken = nullptr;
    // Pass 1: expired kept-alive records go; the first matching idle one is taken.
    for (int32_t i = 0; i < count; ++i) {
        THTTPTCPStream* s = &pool->fStreams[i];
        if (!IsIdleKeepAlive(s))
            continue;
        // The loop goes on after a match has been taken, so that expired or dead records further
        // along are closed as well and become free.
        if (IsKeepAliveTimeout(pool, s)) {
            CloseRecord(pool, s, true);
            continue;
        }
        if (!taken && Matches(s, address, port, sec, proxy, url_host, url_port))
            taken = s;
    }
    int32_t result = TOVA_E_OK;
    if (taken) {
        Trace(pool, "THTTPStreamPool_Connect()\tdesc = %d(%d) use KeepAlive stream as non pipleine mode", desc,
              IndexOf(pool, taken));
        Bind(pool, desc, taken);
    } else {
        THTTPTCPStream* fresh = nullptr;
        // Lowering fMaxStreams narrows this search too: records at or beyond the limit are neither
        // reused nor newly opened here.
        for (int32_t i = 0; i < count && !fresh; ++i)
            if (pool->fStreams[i].fRefCount == 0 && pool->fStreams[i].fTCPDesc < 0)
                fresh = &pool->fStreams[i];
        if (!fresh) {
            // No free record: a matching idle one with requests left, else an
            // idle one to another peer is closed and reused.
            THTTPTCPStream* other = nullptr;
            for (int32_t i = 0; i < count && !taken; ++i) {
                THTTPTCPStream* s = &pool->fStreams[i];
                if (!IsIdleKeepAlive(s))
                    continue;
                if (Matches(s, address, port, sec, proxy, url_host, url_port)) {
                    if (s->fMaxRequests == -1 || s->fMaxRequests > 1)
                        taken = s;
                } else if (!other) {
                    // The first idle connection that does not match is remembered as the one to
                    // give up.
                    other = s;
                }
            }
            if (taken) {
                Trace(pool, "THTTPStreamPool_Connect()\tdesc = %d(%d) use KeepAlive stream as non pipleine mode",
                      desc, IndexOf(pool, taken));
                Bind(pool, desc, taken);
            } else if (other) {
                // Closing resets the record, so it meets the conditions OpenFresh expects of a
                // free one.
                CloseRecord(pool, other, true);
                fresh = other;
            } else {
                // All records within the limit are in use. With a limit of 2 and two running
                // requests, a third Connect ends here until one of them is closed.
                return TOVA_E_WOULDBLOCK;
            }
        }
        if (fresh) {
            result = OpenFresh(pool, desc, fresh, address, port, sec, proxy, ssl_flags, url_host, url_port);
            if (result != TOVA_E_OK && result != TOVA_E_IOSLEEP)
                return result;
        }
    }
    // Reached both for a reused and for a new connection; for a new one it means that a record is
    // bound, not that the peer has answered.
    Event(pool, desc, e, kEv_Bound);
    Trace(pool, "\tIP addr = %d.%d.%d.%d, port = %d, pipeline = %d, proxy = %d, SSL = %d", address->fAddress[0],
          address->fAddress[1], address->fAddress[2], address->fAddress[3], port, int(pipeline != 0), int(proxy),
          int(sec));
    return result;
}

// Polls the socket after Connect. The peer function gives 0 while the connect is pending, a
// negative error, or a positive value once connected; 0 becomes would-block for the caller.
int32_t THTTPStreamPool_IsConnected(THTTPStreamPool* pool, int32_t desc)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    if (!s)
        return TOVA_E_GENERIC;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    const int32_t r = pool->fPeers.fIsConnected(s->fTCPDesc);
    if (r == 0)
        return TOVA_E_WOULDBLOCK;
    if (r == TOVA_E_IOSLEEP || r == TOVA_E_WOULDBLOCK)
        return r;
    if (r < 0)
        return TOVA_HTTP_E_CONNECT;
    Event(pool, desc, e, kEv_SocketConnected);
    // For a secure connection kEv_Connected waits until IsHandshakeFinished succeeds, since no
    // request can go out before that.
    if (!(s->fFlags & kTCPStream_SSL)) {
        Event(pool, desc, e, kEv_Connected);
        Trace(pool, "THTTPStreamPool_IsConnected()\tdesc = %d(%d) connected", desc, IndexOf(pool, s));
    }
    // This ends the connect timer; the tunnel and data steps start timers of their own.
    StopTimer(e);
    return TOVA_E_OK;
}

// Prepares a secure connection for its handshake; the record must hold an SSL object. A direct
// connection goes from kTunnel_New straight to kTunnel_Ready, while one through a proxy passes
// kTunnel_SendingConnect and kTunnel_ConnectSent and becomes ready in IsProxyConnected.
int32_t THTTPStreamPool_ProxyConnect(THTTPStreamPool* pool, int32_t desc, const char* text, int32_t length)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    if (!s)
        return TOVA_E_GENERIC;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    if (s->fTunnelState == kTunnel_Handshaked)
        return TOVA_E_OK;  // kept alive: tunnel and handshake are done
    if (s->fTunnelState == kTunnel_New) {
        Event(pool, desc, e, kEv_TunnelStarted);
        Event(pool, desc, e, kEv_SocketConnected);
        // The SSL object is tied to the socket once, in the first state, before any handshake step
        // uses it.
        TSSL_SetFd(s->fSSL, s->fTCPDesc);
        if (TSSL_Flag(s->fSSL) & TOVA_SSL_FLAG_RESUMING) {
            s->fFlags |= kTCPStream_SessionOffered;
            Trace(pool, "THTTPStreamPool_ProxyConnect() SSL: session id reuse ");
        }
        if (!(s->fFlags & kTCPStream_Proxy)) {
            s->fTunnelState = kTunnel_Ready;
            Event(pool, desc, e, kEv_HandshakeMayStart);
            return TOVA_E_OK;
        }
        s->fTunnelState = kTunnel_SendingConnect;
        // Just the pointer is kept, so the caller's text must stay valid and unchanged until all
        // of it is sent. Later calls continue with this stored text, not with their own arguments.
        s->fConnectText = text;
        s->fConnectPos = 0;
        s->fConnectLength = length;
        Event(pool, desc, e, kEv_ConnectWriting);
        Trace(pool, "THTTPStreamPool_ProxyConnect() SSL: proxy tunneling");
    }
    if (s->fTunnelState == kTunnel_SendingConnect) {
        // A partial write is resumed by position: if 60 of 100 bytes go out before a would-block,
        // fConnectPos is 60 and the next call sends the remaining 40.
        while (s->fConnectPos < s->fConnectLength) {
            const int32_t r =
                pool->fPeers.fWrite(s->fTCPDesc, s->fConnectText + s->fConnectPos, s->fConnectLength - s->fConnectPos);
            if (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP)
                return r;
            if (r <= 0) {
                Trace(pool, "THTTPStreamPool_ProxyConnect(): SSL Tunneling: TCPWritePeer() returns error %d", r);
                return TOVA_HTTP_E_WRITE;
            }
            s->fConnectPos += r;
            StartTimer(e, TOVA_HTTP_STREAM_TMEV_WRITE);
        }
        s->fTunnelState = kTunnel_ConnectSent;
        Trace(pool, "THTTPStreamPool_ProxyConnect(): Set Timer");
        // With the request fully sent the timer changes from writing to waiting for the proxy's
        // answer.
        StartTimer(e, TOVA_HTTP_STREAM_TMEV_READ);
        Event(pool, desc, e, kEv_ConnectWritten);
    }
    return TOVA_E_OK;
}

int32_t THTTPStreamPool_IsProxyConnected(THTTPStreamPool* pool, int32_t desc, const char** out_header,
                                         int32_t* out_length)
{
    *out_header = nullptr;
    *out_length = 0;
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    if (!s)
        return TOVA_E_GENERIC;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    // A reused connection has no proxy answer to wait for; the result is OK with a null header and
    // zero length.
    if (s->fTunnelState == kTunnel_Handshaked)
        return TOVA_E_OK;
    if (s->fTunnelState != kTunnel_ConnectSent)
        return TOVA_HTTP_E_TUNNEL;
    // The buffer is full and no header end was found in it on earlier calls, so the answer can't
    // be taken in.
    if (s->fBufLen >= pool->fBufSize)
        return TOVA_HTTP_E_TUNNEL;
    if (s->fBufOfs + s->fBufLen >= pool->fBufSize) {
        MoveToStart(s);
    }
    uint8_t* room = s->fBuf + s->fBufOfs + s->fBufLen;
    // One read is made per call. The bytes gather in the record's buffer, so a header that arrives
    // in pieces is searched again as a whole each time.
    const int32_t r = pool->fPeers.fRead(s->fTCPDesc, room, pool->fBufSize - s->fBufOfs - s->fBufLen);
    if (r == 0) {
        s->fFlags |= kTCPStream_ClosedByServer;
        return TOVA_HTTP_E_READ;
    }
    if (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP)
        return r;
    if (r < 0) {
        Trace(pool, "\tSSL Tunneling: TCPReadPeer() returns error %d", r);
        return TOVA_HTTP_E_READ;
    }
    s->fBufLen += r;
    StartTimer(e, TOVA_HTTP_STREAM_TMEV_READ);
    Trace(pool, "THTTPStreamPool_IsProxyConnected(): Set Timer");
    const uint8_t* p = s->fBuf + s->fBufOfs;
    const int32_t end = HeaderEnd(p, s->fBufLen);
    // The caller polls again until the blank line has arrived; the bytes so far stay buffered.
    if (end == 0)
        return TOVA_E_WOULDBLOCK;
    // The header is not null-terminated, so the precision bounds the print, here to 20 bytes at
    // most.
    Trace(pool, "THTTPStreamPool_IsProxyConnected() SSL: header %-.*s", Cont(end) < 20 ? Cont(end) : 20,
          reinterpret_cast<const char*>(p));
    *out_header = reinterpret_cast<const char*>(p);
    *out_length = end;
    // The status is the second word of the first line.
    int32_t i = 0;
    // For "HTTP/1.0 200 OK" the first loop stops at the space at index 8 and the next one at index
    // 9, where the three status digits are compared.
    while (i < end && p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n')
        ++i;
    while (i < end && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    int32_t line_end = i;
    while (line_end < end && p[line_end] != '\r' && p[line_end] != '\n')
        ++line_end;
    int32_t next = line_end;
    while (next < end && (p[next] == '\r' || p[next] == '\n') && next - line_end < 2)
        ++next;
    const bool second_line = next < end && p[next] != '\r' && p[next] != '\n';
    const bool is200 = i + 3 <= end && std::memcmp(p + i, "200", 3) == 0;
    const bool is407 = i + 3 <= end && std::memcmp(p + i, "407", 3) == 0;
    // OK is returned for acceptance, a 407 and a refusal alike, so the caller must look at the
    // tunnel state or the record's flags to tell them apart.
    if (is200 && second_line) {
        s->fTunnelState = kTunnel_Ready;
        // The record is emptied so that the handshake starts with a clear buffer. The bytes
        // themselves stay in place, so the header handed out remains readable until something is
        // next read into the buffer.
        s->fBufOfs = s->fBufLen = 0;
        StopTimer(e);
        Event(pool, desc, e, kEv_HandshakeMayStart);
    } else if (is407 && second_line) {
        // Here and for a refusal the header stays in the buffer, so Read can hand it out as the
        // response. The state stays kTunnel_ConnectSent, and the flag makes Read use the plain
        // socket.
        s->fFlags |= kTCPStream_ProxyAuth;
    } else {
        s->fFlags |= kTCPStream_TunnelRefused;
    }
    return TOVA_E_OK;
}

int32_t THTTPStreamPool_IsHandshakeFinished(THTTPStreamPool* pool, int32_t desc)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    if (!s)
        return TOVA_E_GENERIC;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    if (s->fTunnelState == kTunnel_Handshaked)
        return TOVA_E_OK;
    Trace(pool, "THTTPStreamPool_IsHandshakeFinished()");
    // Advances the handshake as far as the socket allows. The tunnel must be ready first, because
    // ProxyConnect is what ties the SSL object to the socket.
    const int32_t r = TSSL_ConnectProgress(s->fSSL);
    if (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP)
        return r;
    if (r != TOVA_E_OK) {
        Trace(pool, "\tSSL: TSSL_ConnectProgress() returns error %d", r);
        switch (r) {
        case kSSL_Intolerant:
            return TOVA_HTTP_E_TLS_REFUSED;
        case kSSL_Closed:
            // A close is told apart by its cause: if the peer sent a close alert the handshake
            // failed, otherwise the connection just ended and it counts as a read error.
            return (TSSL_StateFlag(s->fSSL) & TOVA_SSL_ST_FLAG_CLOSE_RECEIVED) ? TOVA_HTTP_E_HANDSHAKE : TOVA_HTTP_E_READ;
        case kSSL_WriteFailed:
            return TOVA_HTTP_E_WRITE;
        case kSSL_ReadFailed:
            return TOVA_HTTP_E_READ;
        default:
            return TOVA_HTTP_E_HANDSHAKE;
        }
    }
    // This state survives in a kept-alive record, which is how ProxyConnect, IsProxyConnected and
    // this method skip their work on reuse.
    s->fTunnelState = kTunnel_Handshaked;
    Event(pool, desc, e, kEv_HandshakeFinished);
    // Before the handshake this flag meant that a session was offered; if it is still set now, the
    // server accepted it.
    if (TSSL_Flag(s->fSSL) & TOVA_SSL_FLAG_RESUMING) {
        s->fFlags |= kTCPStream_SessionResumed;
        Trace(pool, "THTTPStreamPool_IsHandshakeFinished() SSL success to reuse session id");
    } else {
        Trace(pool, "THTTPStreamPool_IsHandshakeFinished() SSL fail to reuse session id");
    }
    Event(pool, desc, e, kEv_Connected);
    Trace(pool, "THTTPStreamPool_IsHandshakeFinished()\tdesc = %d(%d) connected", desc, IndexOf(pool, s));
    return TOVA_E_OK;
}

int32_t THTTPStreamPool_Write(THTTPStreamPool* pool, int32_t desc, const void* bytes, int32_t length)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    if (!s)
        return TOVA_E_GENERIC;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    // A reused connection is tested for life (not for its idle time: it is
    // in use again) before the first byte of the request goes out on it.
    if ((s->fFlags & kTCPStream_KeepAlive) && !(e->fFlags & kEntry_Written) && IsDead(pool, s))
        return TOVA_HTTP_E_PIPELINE_STALL;
    // Claiming the full length lets the caller finish sending as usual and go on to read the 407
    // answer.
    if (s->fFlags & kTCPStream_ProxyAuth)
        return length;  // the proxy's 407 answer is read; nothing goes out
    // After a refused tunnel no handshake took place, so the bytes go over the plain socket.
    const bool secure = (s->fFlags & kTCPStream_SSL) && !(s->fFlags & kTCPStream_TunnelRefused);
    const int32_t r = secure ? TSSL_Write(s->fSSL, bytes, length) : pool->fPeers.fWrite(s->fTCPDesc, bytes, length);
    if (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP)
        return r;
    if (r < 0) {
        Trace(pool, "\tTCPWritePeer()/TSSL_Write() returns error %d", r);
        // A failed socket write under SSL is reported as a plain write error; the other SSL
        // failures get the SSL code.
        return secure && r != kSSL_WriteFailed ? TOVA_HTTP_E_SSL_WRITE : TOVA_HTTP_E_WRITE;
    }
    e->fFlags |= kEntry_Written;
    Event(pool, desc, e, kEv_Written);
    Trace(pool, "THTTPStreamPool_Write()\t\tdesc = %d(%d) write = %d / %d, cont = %-.*s", desc, IndexOf(pool, s), r,
          length, Cont(length), static_cast<const char*>(bytes));
    StartTimer(e, TOVA_HTTP_STREAM_TMEV_WRITE);
    Trace(pool, "\tSet Timer");
    // The count may be less than the length; the caller sends the rest with further calls.
    return r;
}

// Reports the end of the request and changes no state; the write timer runs on until Read or
// FinishRead replaces or stops it.
void THTTPStreamPool_FinishWrite(THTTPStreamPool* pool, int32_t desc)
{
    if (!ValidDesc(desc))
        return;
    Trace(pool, "THTTPStreamPool_FinishWrite()\tdesc = %d(%d)", desc, ConnIndex(pool, &pool->fEntries[desc]));
    Event(pool, desc, &pool->fEntries[desc], kEv_RequestWritten);
}

void THTTPStreamPool_FinishRead(THTTPStreamPool* pool, int32_t desc)
{
    if (!ValidDesc(desc))
        return;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    Trace(pool, "THTTPStreamPool_FinishRead()\tdesc = %d(%d)", desc, ConnIndex(pool, e));
    // The response is complete, so time spent before Close must not count as waiting for data.
    StopTimer(e);
    Event(pool, desc, e, kEv_ResponseRead);
}

// Has two modes. Direct copies into the caller's memory and consumes the bytes. Otherwise
// io_pointer is set into the record's buffer and the bytes stay unread until SkipReadBuf. With 10
// bytes buffered and a length of 4, both return 4, but the direct mode leaves 6 and the other
// leaves 10.
int32_t THTTPStreamPool_Read(THTTPStreamPool* pool, int32_t desc, uint8_t** io_pointer, int32_t length,
                             int32_t flags)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    if (!s)
        return TOVA_E_GENERIC;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    if (length < 1)
        return 0;
    const bool direct = (flags & kPoolRead_Direct) != 0;
    const int32_t index = IndexOf(pool, s);
    // Buffered bytes are served first, without touching the socket, unless kPoolRead_FromSocket
    // asks for more.
    if (s->fBufLen > 0 && !(flags & kPoolRead_FromSocket)) {
        const int32_t n = s->fBufLen < length ? s->fBufLen : length;
        uint8_t* from = s->fBuf + s->fBufOfs;
        if (direct) {
            std::memcpy(*io_pointer, from, size_t(n));
            THTTPStreamPool_SkipReadBuf(pool, desc, n);
        } else {
            *io_pointer = from;
        }
        Event(pool, desc, e, kEv_Read);
        Trace(pool, "\tbuffer\tdesc = %d(%d) read = %d / %d, cont = %-.*s", desc, index, n, length, Cont(n),
              reinterpret_cast<const char*>(from));
        return n;
    }
    Trace(pool, "\tneed to read more");
    uint8_t* into;
    int32_t room;
    if (direct) {
        // A direct read from the socket needs an empty buffer, since newer bytes would otherwise
        // overtake the older unread ones.
        TOVA_ASSERT(s->fBufLen == 0);
        into = *io_pointer;
        room = length;
    } else {
        if (s->fBufLen == 0)
            s->fBufOfs = 0;
        // Bytes are moved only when the tail is used up, which saves copying while there is still
        // room. Pointers handed out earlier no longer show the same data afterwards.
        if (s->fBufOfs + s->fBufLen >= pool->fBufSize && s->fBufOfs > 0) {
            MoveToStart(s);
        }
        into = s->fBuf + s->fBufOfs + s->fBufLen;
        room = pool->fBufSize - s->fBufOfs - s->fBufLen;
    }
    int32_t r = 0;
    // With the connection closed or the buffer full no read is made and r stays 0, so what is
    // already buffered is returned below.
    if (!(s->fFlags & kTCPStream_ClosedByServer) && room > 0) {
        // The proxy's own answer, a 407 or a refusal, arrives before any handshake and is read
        // from the plain socket.
        const bool secure = (s->fFlags & kTCPStream_SSL) &&
                            !(s->fFlags & (kTCPStream_ProxyAuth | kTCPStream_TunnelRefused));
        r = secure ? TSSL_Read(s->fSSL, into, room) : pool->fPeers.fRead(s->fTCPDesc, into, room);
        // An SSL close is treated like the end of a plain stream: it sets the closed flag and is
        // not an error.
        if (secure && r == kSSL_Closed)
            r = 0;
        if (r == 0)
            s->fFlags |= kTCPStream_ClosedByServer;
        if (r >= 0) {
            StartTimer(e, TOVA_HTTP_STREAM_TMEV_READ);
            Trace(pool, "\tSet Timer");
        }
        Trace(pool, "\tread len = %d, buf = %-.*s, result = %d", room, r > 0 ? (r < 10 ? r : 10) : 0,
              reinterpret_cast<const char*>(into), r);
        if (r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP)
            return r;
        if (r < 0) {
            Trace(pool, "\tTCPReadPeer()/TSSL_Read() returns error %d", r);
            return secure && r != kSSL_ReadFailed ? TOVA_HTTP_E_SSL_READ : TOVA_HTTP_E_READ;
        }
    }
    Event(pool, desc, e, kEv_Read);
    Trace(pool, "\tstream\tdesc = %d(%d) read = %d / %d, cont = %-.*s", desc, index, r, length, Cont(r),
          reinterpret_cast<const char*>(into));
    if (direct)
        return r;
    // New bytes are added behind the unread ones, and the result covers both: 10 unread plus 20
    // read with a length of 100 gives 30. So 0 here means that nothing is buffered and nothing
    // more came.
    s->fBufLen += r;
    *io_pointer = s->fBuf + s->fBufOfs;
    return s->fBufLen < length ? s->fBufLen : length;
}

// Consumes bytes that Read or PeekReadBuf showed. Pointers into the buffer should be fetched again
// afterwards, as the rest may be moved.
void THTTPStreamPool_SkipReadBuf(THTTPStreamPool* pool, int32_t desc, int32_t length)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    if (!s)
        return;
    TOVA_ASSERT(length >= 0 && length <= s->fBufLen);
    // A length out of range is brought back to 0 or to the unread count, so offset and length
    // can't leave the buffer.
    if (length < 0 || length > s->fBufLen)
        length = length < 0 ? 0 : s->fBufLen;
    s->fBufOfs += length;
    s->fBufLen -= length;
    Trace(pool, "THTTPStreamPool_SkipReadBuf()\tdesc = %d(%d) skip = %d, remain = %d", desc, IndexOf(pool, s), length,
          s->fBufLen);
    if (s->fBufLen == 0) {
        s->fBufOfs = 0;
    } else if (s->fBufOfs >= pool->fBufSize - 15) {
        Trace(pool, "memmove len = %d", s->fBufLen);
        MoveToStart(s);
    }
}

void THTTPStreamPool_PeekReadBuf(THTTPStreamPool* pool, int32_t desc, const uint8_t** out_pointer,
                                 int32_t* out_length, tova_bool* out_closed)
{
    // Looks at the buffer without reading the socket. An entry with no connection gives null, 0
    // and closed, so a caller that waits for data stops.
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    *out_pointer = s ? s->fBuf + s->fBufOfs : nullptr;
    *out_length = s ? s->fBufLen : 0;
    *out_closed = s ? THTTPTCPStream_IsClosedByServer(s) : tova_true;
}

void THTTPStreamPool_SetKeepAlive(THTTPStreamPool* pool, int32_t desc, tova_bool on, int32_t timeout,
                                  int32_t max_requests)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    if (!s)
        return;
    // The flag takes effect in Close, which parks a marked record and shuts down an unmarked one.
    if (on)
        s->fFlags |= kTCPStream_KeepAlive;
    else
        s->fFlags &= uint16_t(~kTCPStream_KeepAlive);
    // A negative timeout takes the cap, and a positive cap limits longer ones: with a cap of 60,
    // both -1 and 90 become 60, and 30 stays. With the cap at -1, a negative timeout means no
    // limit.
    if (timeout < 0 || (pool->fKeepAliveCap > 0 && timeout > pool->fKeepAliveCap))
        timeout = pool->fKeepAliveCap;
    s->fKeepAliveTimeout = timeout;
    s->fMaxRequests = max_requests;
    Event(pool, desc, &pool->fEntries[desc], kEv_KeepAlive);
    Trace(pool, "THTTPStreamPool_SetKeepAlive()\tdesc = %d(%d) keep alive = %d, timeout =%d, max = %d", desc,
          IndexOf(pool, s), int(on != 0), timeout, max_requests);
}

tova_bool THTTPStreamPool_TestFlags(THTTPStreamPool* pool, int32_t desc, uint32_t mask)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    // The flags are those of the connection record, not of the entry; with no connection the
    // answer is false.
    return s && (s->fFlags & mask) != 0;
}

int32_t THTTPStreamPool_TunnelState(THTTPStreamPool* pool, int32_t desc)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    // TOVA_E_GENERIC takes the place of a state when the entry has no connection.
    return s ? s->fTunnelState : TOVA_E_GENERIC;
}

tova_bool THTTPStreamPool_IsClosedBySSLAlert(THTTPStreamPool* pool, int32_t desc)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    // The alert is known only while the SSL object lives, so this must be asked before Close.
    return s && s->fSSL && (TSSL_StateFlag(s->fSSL) & TOVA_SSL_ST_FLAG_CLOSE_RECEIVED) != 0;
}

// Makes the coming Close shut the socket; the stored timeout and request limit are left alone.
void THTTPStreamPool_ClearKeepAlive(THTTPStreamPool* pool, int32_t desc)
{
    THTTPTCPStream* s = THTTPStreamPool_Connection(pool, desc);
    if (s)
        s->fFlags &= uint16_t(~kTCPStream_KeepAlive);
}

void THTTPStreamPool_Close(THTTPStreamPool* pool, int32_t desc)
{
    if (!ValidDesc(desc))
        return;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    if (THTTPTCPStream* s = e->fPStream) {
        Trace(pool, "THTTPStreamPool_Close()\t\tdesc = %d(%d)", desc, IndexOf(pool, s));
        // The record is released first, so the test below sees it as unused.
        if (s->fRefCount > 0)
            --s->fRefCount;
        if (s->fRefCount == 0) {
            // A parked record keeps its socket, SSL object and tunnel state, which is what makes
            // reuse cheap. Its unread bytes are dropped, so they can't be taken for part of the
            // next response.
            if (s->fFlags & kTCPStream_KeepAlive) {
                s->fIdleSince = int32_t(Now());
                s->fBufOfs = s->fBufLen = 0;
            } else {
                Event(pool, desc, e, kEv_EntryClosed);
                Trace(pool, "\tactually close stream %d", IndexOf(pool, s));
                // CloseRecord leaves the entry's pointer in place; ResetEntry below clears it
                // before the descriptor can be given out again.
                CloseRecord(pool, s, true);
            }
        }
    }
    // Runs for an entry without a connection too, so Close also frees a descriptor that never got
    // past Open.
    ResetEntry(e);
}

// Shuts down all connections, including those in use, without sending SSL close messages. All
// descriptors handed out before become free, so holders must not use them again.
void THTTPStreamPool_CloseAll(THTTPStreamPool* pool)
{
    for (THTTPTCPStream& s : pool->fStreams)
        if (s.fTCPDesc >= 0 || s.fSSL || s.fURLHost)
            CloseRecord(pool, &s, false);
    for (THTTPStreamPoolEntry& e : pool->fEntries)
        ResetEntry(&e);
    Trace(pool, "THTTPStreamPool_CloseAll()");
}

int32_t THTTPStreamPool_CloseIdle(THTTPStreamPool* pool)
{
    // Goes over the whole table rather than up to fMaxStreams, so idle connections left beyond a
    // lowered limit are closed too.
    for (THTTPTCPStream& s : pool->fStreams)
        if (IsIdleKeepAlive(&s))
            CloseRecord(pool, &s, true);
    // The result is the size of the record table, not the number of connections closed.
    return TOVA_HTTP_TCP_STREAMS;
}

// Closes idle connections that have expired or died and returns the ticks until the next one
// expires, or 0x7FFFFFFF if none has a limit. The caller can use it as the time to wait before
// calling again.
int32_t THTTPStreamPool_KeepAliveTimeout(THTTPStreamPool* pool)
{
    int32_t least = 0x7FFFFFFF;
    for (THTTPTCPStream& s : pool->fStreams) {
        if (s.fTCPDesc < 0 || !(s.fFlags & kTCPStream_KeepAlive) || s.fRefCount > 0)
            continue;
        if (IsKeepAliveTimeout(pool, &s)) {
            Trace(pool, "THTTPStreamPool_KeepAliveTimeout() close keep-alive socket");
            CloseRecord(pool, &s, true);
            continue;
        }
        if (s.fKeepAliveTimeout != -1) {
            // Idle since 1000 with a timeout of 5000, at tick 4000, leaves 2000. The clock may
            // have moved on since the expiry test, so a negative rest becomes 0.
            int32_t left = s.fIdleSince + s.fKeepAliveTimeout - int32_t(Now());
            if (left < 0)
                left = 0;
            if (left < least)
                least = left;
        }
    }
    return least;
}

int32_t THTTPStreamPool_TimerElapsed(THTTPStreamPool* pool, int32_t desc, int32_t* out_event)
{
    *out_event = TOVA_HTTP_STREAM_TMEV_NONE;
    // A bad descriptor gives -1 here without the assert that ValidDesc makes, the same answer as
    // for a timer that isn't running.
    if (desc < 0 || desc >= TOVA_HTTP_STREAM_MAX_ENTRIES)
        return -1;
    const THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    if (e->fEventType == TOVA_HTTP_STREAM_TMEV_NONE)
        return -1;
    *out_event = e->fEventType;
    // A suspended timer is measured up to the moment it was suspended: started at 100 and
    // suspended at 150, it shows 50 however late it is asked.
    const int32_t elapsed = int32_t((e->fSuspended ? e->fSuspendTick : Now()) - e->fStartTick);
    // A difference too large for a signed number is reported as the largest value, so it can't be
    // confused with the -1 for no timer.
    return elapsed < 0 ? 0x7FFFFFFF : elapsed;
}

void THTTPStreamPool_SuspendTimer(THTTPStreamPool* pool, int32_t desc)
{
    if (!ValidDesc(desc) || !(pool->fFlags & kPool_SuspendableTimers))
        return;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    // A second suspension keeps the first tick; taking a new one would count the time already
    // spent suspended.
    if (!e->fSuspended) {
        e->fSuspended = 1;
        e->fSuspendTick = Now();
    }
}

void THTTPStreamPool_ResumeTimer(THTTPStreamPool* pool, int32_t desc)
{
    if (!ValidDesc(desc))
        return;
    THTTPStreamPoolEntry* e = &pool->fEntries[desc];
    if (e->fSuspended) {
        e->fSuspended = 0;
        // The start moves forward by the length of the pause. Started at 100, suspended at 150 and
        // resumed at 400, it becomes 350, so at 420 the elapsed time is 70: 50 before the pause
        // and 20 after.
        e->fStartTick += Now() - e->fSuspendTick;
    }
}

// The common way from descriptor to connection: null both for a bad descriptor and for an entry
// not bound by Connect. Methods that go on to index fEntries rely on a non-null result to prove
// the descriptor is in range.
THTTPTCPStream* THTTPStreamPool_Connection(THTTPStreamPool* pool, int32_t desc)
{
    if (!ValidDesc(desc))
        return nullptr;
    return pool->fEntries[desc].fPStream;
}

}  // namespace tova2::http
