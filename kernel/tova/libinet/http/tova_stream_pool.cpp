// HTTP stream pool: entries, stream choice and attachment, pipelined write
// and read turns, buffered reads, keep-alive, stalls and entry timers.
#include "tova/libinet/http/tova_stream_pool.h"
#include "tova/libinet/http/tova_stream_pool_debug.h"

#include <climits>
#include <cstring>

namespace {

// Lends a fixed set of TCP and TLS streams to entries, which callers know by a small descriptor. A
// request goes through Open, Connect, IsConnected, Write, FinishWrite, Read with SkipReadBuf,
// FinishRead and Close. Entries sharing a stream queue by fOrderWrite and fOrderRead: 0 has the
// turn, a positive number waits, a negative one is done. The stream's fWriterNum and fReaderNum
// give the next newcomer its places, and fRefCount counts the entries attached. Socket work goes
// through the procedures in fClass, with fTCPDesc naming the connection.
enum : int32_t {
    kEvEntryOpened = 0,
    kEvEntryReleased = 1,
    kEvEntryAttached = 2,
    kEvStreamOpened = 4,
    kEvStreamClosed = 5,
    kEvStreamConnecting = 6,
    kEvKeepAlive = 8,
    kEvWritten = 15,
    kEvWriteFinished = 16,
    kEvRead = 17,
    kEvReadFinished = 18,
};

int32_t Now() { return int32_t(tovaGetTickCountPeer()); }


// Asserts and also returns the verdict, so callers still refuse a descriptor out of range when the
// assert does not stop the program.
bool ValidDesc(int32_t desc)
{
    const bool valid = desc >= 0 && desc < TOVA_HTTP_STREAM_MAX_ENTRIES;
    TOVA_ASSERT(valid);
    return valid;
}

bool Has(const THTTPTCPStream* s, uint16_t bit) { return (s->fFlags & bit) != 0; }
void SetBit(THTTPTCPStream* s, uint16_t bit, bool on) { s->fFlags = on ? (s->fFlags | bit) : (s->fFlags & ~bit); }

// The position in fStreams, used in log lines; s must point into that array.
int32_t Index(const THTTPStreamPool* self, const THTTPTCPStream* s) { return int32_t(s - self->fStreams); }

// Closes a stream for good: close-notify (when asked), close, reset.
void CloseStream(THTTPStreamPool* self, THTTPTCPStream* s, bool notify)
{
    // The observer is told first, while the stream still has its fields; the reset below wipes
    // them.
    StreamPool_Observe(self, s, nullptr, kEvStreamClosed);
    if (Has(s, TOVA_HTTP_TCPSTREAM_OPENED) && s->fClass) {
        // Must come before fClose, while the slot can still hold the TLS object that the end
        // procedure receives.
        THTTPStreamPool_EndSecure(self, s);
        if (notify)
            s->fClass->fCloseNotify(s->fClass->fUser, s->fTCPDesc);
        s->fClass->fClose(s->fClass->fUser, s->fTCPDesc);
    }
    // Runs for a stream that was not open too. Clearing the flags is what makes it free for
    // THTTPStreamPool_Connect.
    THTTPTCPStream_Reset(s);
}

// Returns an entry to the unopened state. With the flags at 0, THTTPStreamPool_Open can hand out
// its descriptor again, and the marks for stalled, reused and fresh are gone as well. Orders of -1
// mean that it holds no place in a queue. It does not touch the stream, so counts there have to be
// settled beforehand.
void EntryInitialize(THTTPStreamPoolEntry* entry)
{
    entry->fPStream = nullptr;
    entry->fFlags = 0;
    THTTPStreamTimer_Reset(&entry->fTimer);
    entry->fOrderWrite = -1;
    entry->fOrderRead = -1;
}

// The kind decides how many bytes count: 4 for kind 4 and 16 for kind 6. Bytes beyond the first 4
// of a kind 4 address may differ without harm. For another kind, equal kinds are enough.
bool AddressMatches(const TTCPPeerAddress& a, const TTCPPeerAddress& b)
{
    if (a.fKind != b.fKind)
        return false;
    if (a.fKind == 4)
        return memcmp(a.fAddress, b.fAddress, 4) == 0;
    if (a.fKind == 6)
        return memcmp(a.fAddress, b.fAddress, 16) == 0;
    return true;
}

// Tells whether a request could travel on this stream. A plain stream is compared by the address
// and port it was connected to, and a secure one by host name and host port first. It says nothing
// about whether the stream is idle or alive; THTTPStreamPool_Connect tests that itself.
bool Matches(const THTTPTCPStream* s, const TTCPPeerAddress* address, int32_t port, bool ssl, TFixedString host,
             int32_t host_port)
{
    if (Has(s, TOVA_HTTP_TCPSTREAM_SSL) != ssl)
        return false;
    // A secure connection's certificate was checked for its host name: at
    // the same address another name has to show a certificate of its own.
    if (ssl && (s->fURLHost != host || s->fHostPort != host_port))
        return false;
    // For a secure stream through a proxy, host name and host port have matched already, so the
    // address and port connected to are not compared.
    if (Has(s, TOVA_HTTP_TCPSTREAM_SSL) && Has(s, TOVA_HTTP_TCPSTREAM_PROXY))
        return true;
    return AddressMatches(s->fConnectAddr, *address) && s->fConnectPort == port;
}

// Probes a kept-alive stream. 0 at the top means that it is in use and was not probed, and
// TOVA_E_WOULDBLOCK or TOVA_E_IOSLEEP come straight from fCheckClosed for a stream still usable.
// -4 means that it sat idle for longer than its timeout. This method closes nothing; callers do
// that when the answer calls for it.
int32_t CheckKeepAlive(THTTPStreamPool* self, THTTPTCPStream* s)
{
    if (s->fRefCount > 0)
        return 0;
    // A timeout of -1 sets no limit. The comparison is strict, so with a timeout of 5000 a stream
    // idle for exactly 5000 ticks still passes.
    if (s->fKeepAliveTimeout != -1 && Now() - s->fIdleSince > s->fKeepAliveTimeout)
        return -4;
    TOVA_ASSERT(!Has(s, TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER));
    const int32_t answer = s->fClass->fCheckClosed(s->fClass->fUser, s->fTCPDesc);
    if (answer == TOVA_E_WOULDBLOCK || answer == TOVA_E_IOSLEEP)
        return answer;
    if (answer == TOVA_E_EOF)
        StreamPool_Log(self, "THTTPTCPStream_CheckKeepAlive(): receive FIN/RST or SSL CloseNotify");
    else
        StreamPool_Log(self, "THTTPTCPStream_CheckKeepAlive(): receive some garbage or TCP error");
    SetBit(s, TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER, true);
    return answer;
}

bool Alive(int32_t answer) { return answer == 0 || answer == TOVA_E_WOULDBLOCK || answer == TOVA_E_IOSLEEP; }

void LogAttached(THTTPStreamPool* self, THTTPStreamPoolEntry* entry, const TTCPPeerAddress* address, int32_t port,
                 bool pipeline, bool proxy, bool ssl)
{
    StreamPool_Observe(self, entry, nullptr, kEvEntryAttached);
    // Prints the first four address bytes whatever the address kind.
    StreamPool_Log(self, "\tIP addr = %d.%d.%d.%d, port = %d, pipeline = %d, proxy = %d, SSL = %d", address->fAddress[0],
        address->fAddress[1], address->fAddress[2], address->fAddress[3], port, pipeline ? 1 : 0, proxy ? 1 : 0,
        ssl ? 1 : 0);
}

// Opens and connects a free stream for the entry, which becomes its first user with both turns at
// once. A connect still under way is no failure: TOVA_E_WOULDBLOCK is turned into 0 and
// TOVA_E_IOSLEEP is passed on. On the failures after opening, the stream is closed and the entry
// detached, yet the entry stays open, so the caller may call Connect again with the same
// descriptor.
int32_t AttachFresh(THTTPStreamPool* self, int32_t desc, THTTPTCPStream* s, const TTCPPeerAddress* address,
                    int32_t port, bool ssl, bool proxy, TFixedString host, int32_t host_port)
{
    THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    StreamPool_Log(self, "THTTPStreamPool_Connect()\tdesc = %d(%d) use free steam", desc, Index(self, s));
    TOVA_ASSERT(!Has(s, TOVA_HTTP_TCPSTREAM_OPENED));
    s->fClass = ssl ? &self->fSSLProcs : &self->fTCPProcs;
    const int32_t opened = s->fClass->fOpen(s->fClass->fUser, address->fKind, &s->fTCPDesc);
    // OPENED is not set yet, so the stream still counts as free and needs no closing.
    if (opened < 0) {
        StreamPool_Log(self, "\tTCPOpenPeer() returns error %d", opened);
        return TOVA_E_HTTP_TCP_OPEN;
    }
    // Set before connecting, because CloseStream calls fClose just for streams with this flag.
    SetBit(s, TOVA_HTTP_TCPSTREAM_OPENED, true);
    SetBit(s, TOVA_HTTP_TCPSTREAM_SSL, ssl);
    StreamPool_Observe(self, s, nullptr, kEvStreamOpened);
    StreamPool_Log(self, "\tactually open and connect stream %d", Index(self, s));
    s->fConnectAddr = *address;
    s->fConnectPort = port;
    s->fRefCount = 1;
    entry->fPStream = s;
    // Order 0 in both queues lets this entry write and read at once. The counts of 1 below give a
    // pipelined newcomer order 1.
    entry->fOrderWrite = 0;
    entry->fOrderRead = 0;
    s->fWriterNum = 1;
    s->fReaderNum = 1;
    int32_t result = s->fClass->fConnect(s->fClass->fUser, s->fTCPDesc, &s->fConnectAddr, s->fConnectPort);
    if (result == TOVA_E_WOULDBLOCK)
        result = 0;
    if (result < 0 && result != TOVA_E_IOSLEEP) {
        StreamPool_Log(self, "\tTCPConnectPeer() returns error %d", result);
        CloseStream(self, s, false);
        // The entry lets the freed stream go at once, so that a late release
        // cannot touch a connection another entry took meanwhile.
        entry->fPStream = nullptr;
        return TOVA_E_HTTP_TCP_CONNECT;
    }
    StreamPool_Observe(self, s, nullptr, kEvStreamConnecting);
    // A connect timer already running keeps its start, so another attempt by the same entry does
    // not win extra time.
    if (entry->fTimer.fEventType != TOVA_HTTP_STREAM_TMEV_CONNECT)
        THTTPStreamTimer_Start(&entry->fTimer, TOVA_HTTP_STREAM_TMEV_CONNECT);
    SetBit(s, TOVA_HTTP_TCPSTREAM_PROXY, proxy);
    TOVA_ASSERT(!s->fURLHost);
    // The stream keeps its own handle to the host for later calls of Matches; THTTPTCPStream_Reset
    // releases it.
    s->fURLHost = host ? FixedString_NewFS(host) : tova_handle_nil;
    if (host && !s->fURLHost) {
        CloseStream(self, s, true);
        entry->fPStream = nullptr;
        return TOVA_E_NOMEM;
    }
    s->fHostPort = host_port;
    LogAttached(self, entry, address, port, false, proxy, ssl);
    return result;
}

// Puts the entry on a connection that is already open. Without pipelining it takes the stream
// alone, so the callers pass an idle one. With pipelining it joins the end of both queues and gets
// TOVA_E_IOSLEEP if others are there before it.
int32_t AttachReused(THTTPStreamPool* self, int32_t desc, THTTPTCPStream* s, bool pipeline,
                     const TTCPPeerAddress* address, int32_t port, bool ssl, bool proxy)
{
    THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    entry->fFlags |= TOVA_HTTP_ENTRY_REUSED;
    int32_t result = 0;
    if (!pipeline) {
        StreamPool_Log(self, "THTTPStreamPool_Connect()\tdesc = %d(%d) use KeepAlive stream as non pipleine mode", desc,
            Index(self, s));
        s->fRefCount = 1;
        entry->fPStream = s;
        SetBit(s, TOVA_HTTP_TCPSTREAM_PIPELINE, false);
        entry->fFlags &= ~TOVA_HTTP_ENTRY_PIPELINED;
        entry->fOrderWrite = 0;
        entry->fOrderRead = 0;
        s->fWriterNum = 1;
        s->fReaderNum = 1;
    } else {
        StreamPool_Log(self, "THTTPStreamPool_Connect()\tdesc = %d(%d) use KeepAlive stream as pipleine mode", desc,
            Index(self, s));
        // Has to be read before the count goes up; afterwards it would exceed 0 even for the first
        // user.
        result = s->fRefCount > 0 ? int32_t(TOVA_E_IOSLEEP) : int32_t(TOVA_E_OK);
        ++s->fRefCount;
        entry->fPStream = s;
        SetBit(s, TOVA_HTTP_TCPSTREAM_PIPELINE, true);
        // Makes THTTPStreamPool_Write run CheckBeforeWrite until the first write has been tried.
        entry->fFlags |= TOVA_HTTP_ENTRY_PIPELINED;
        // The counts hold the unfinished writers and readers. If one entry has written but not yet
        // read its response, fWriterNum is 0 and fReaderNum 1, so the newcomer gets write order 0
        // and read order 1: it may write now but must wait to read.
        entry->fOrderWrite = s->fWriterNum++;
        entry->fOrderRead = s->fReaderNum++;
    }
    LogAttached(self, entry, address, port, pipeline, proxy, ssl);
    return result;
}

// Before the first write of a pipelined entry: bytes waiting on the socket
// belong to an earlier response, or tell that the server closed.
int32_t CheckBeforeWrite(THTTPStreamPool* self, int32_t desc)
{
    THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    THTTPTCPStream* s = entry->fPStream;
    TOVA_ASSERT(!Has(s, TOVA_HTTP_TCPSTREAM_SSL));
    while (s->fClass->fCanReadWrite(s->fClass->fUser, s->fTCPDesc, 1) == 1) {
        // Someone ahead still has a response to read, so the waiting bytes are theirs and must
        // stay on the socket. The write is put off.
        if (entry->fOrderRead > 0)
            return TOVA_E_IOSLEEP;
        // Nobody is ahead, so these bytes answer no request of this entry. They are not added to
        // fBufLen and so do not reach a reader.
        const int32_t n = s->fClass->fRead(s->fClass->fUser, s->fTCPDesc, s->fBuffer, TOVA_HTTP_STREAM_BUFFER);
        if (n == 0) {
            SetBit(s, TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER, true);
            StreamPool_Log(self, "\tReceive FIN/RST/CloseNotify: desc = %d(%d)", desc, Index(self, s));
            --s->fReaderNum;
            --s->fWriterNum;
            // Clears keep-alive and marks the entries waiting to read, so that they find out on
            // their next call.
            THTTPStreamPool_Stall(self, desc);
            return TOVA_E_HTTP_PIPELINE_STALL;
        }
        // Nothing is left to read, so the write may go ahead.
        if (n == TOVA_E_WOULDBLOCK || n == TOVA_E_IOSLEEP)
            return 0;
        if (n < 0)
            return -1;
    }
    return 0;
}

// The common guard of the calls that need a connection: null for a bad descriptor and for an entry
// that is not attached, which callers turn into an error or a quiet return.
THTTPStreamPoolEntry* EntryWithStream(THTTPStreamPool* self, int32_t desc)
{
    if (!ValidDesc(desc))
        return nullptr;
    THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    return entry->fPStream ? entry : nullptr;
}

}  // namespace

// ---- Timers ----------------------------------------------------------------------------------
void THTTPStreamTimer_Start(THTTPStreamTimer* timer, int32_t kind)
{
    timer->fEventType = int16_t(kind);
    timer->fStart = Now();
    timer->fProgress = 0;
}

// The first bytes of a response switch the timer from its earlier kind to
// TOVA_HTTP_STREAM_TMEV_RSP and start it afresh. After that it restarts only when
// kHTTPStreamTimer_ProgressBytes have gathered, so a sender that trickles single bytes cannot hold
// off a timeout with each of them. Bytes above the mark are not carried over, because the restart
// sets fProgress to 0.
void THTTPStreamTimer_NoteResponse(THTTPStreamTimer* timer, int32_t count)
{
    if (timer->fEventType == TOVA_HTTP_STREAM_TMEV_RSP) {
        timer->fProgress += count;
        if (timer->fProgress < kHTTPStreamTimer_ProgressBytes)
            return;
    }
    THTTPStreamTimer_Start(timer, TOVA_HTTP_STREAM_TMEV_RSP);
}

void THTTPStreamTimer_Reset(THTTPStreamTimer* timer)
{
    timer->fSuspended = 0;
    timer->fEventType = TOVA_HTTP_STREAM_TMEV_NONE;
    timer->fStart = 0;
    timer->fSuspendTick = 0;
    timer->fProgress = 0;
}

// Marks the stream free and unconnected, with -1 standing for unknown or unlimited. fClass,
// fTCPDesc and fConnectAddr keep their old values, so code must check TOVA_HTTP_TCPSTREAM_OPENED
// before it relies on them. fURLHost must be nil or a live handle on entry, since it is released
// here.
void THTTPTCPStream_Reset(THTTPTCPStream* s)
{
    s->fRefCount = 0;
    s->fConnectPort = -1;
    s->fHostPort = -1;
    s->fIdleSince = -1;
    s->fKeepAliveTimeout = -1;
    s->fKeepAliveMax = -1;
    FixedString_Release(&s->fURLHost);
    s->fBufOfs = 0;
    s->fBufLen = 0;
    s->fFlags = 0;
    s->fTunnelState = 0;
    s->fWriterNum = 0;
    s->fReaderNum = 0;
    s->fHTTPVersion = -1;
}

// ---- Life ------------------------------------------------------------------------------------
tova_bool THTTPStreamPool_Initialize(THTTPStreamPool* self)
{
    self->fFlags = 0;
    self->fMaxStreams = TOVA_HTTP_STREAM_MAX_STREAMS;
    self->fMaxPipeline = 4;
    self->fMaxKeepAliveTimeout = -1;
    for (THTTPSocketSlot& slot : self->fSlots)
        slot = THTTPSocketSlot{-1, nullptr};
    THTTPStreamPool_InitTCPProcs(self);
    THTTPStreamPool_InitSSLProcs(self);
    for (THTTPTCPStream& s : self->fStreams) {
        // THTTPTCPStream_Reset releases this handle, so it has to be nil before the first reset.
        s.fURLHost = tova_handle_nil;  // nothing to release yet
        THTTPTCPStream_Reset(&s);
        s.fClass = nullptr;
        s.fTCPDesc = -1;
        memset(&s.fConnectAddr, 0, sizeof(s.fConnectAddr));
    }
    self->fSSLClass = nullptr;
    for (THTTPStreamPoolEntry& entry : self->fEntries)
        EntryInitialize(&entry);
    // THTTPStreamPool_SuspendTimer and THTTPStreamPool_ResumeTimer do nothing unless this bit is
    // set.
    self->fFlags |= 0x2;
    self->fLog = nullptr;
    self->fObserver = nullptr;
    self->fEndProc = nullptr;
    self->fEndUser = nullptr;
    StreamPool_Log(self, "THTTPStreamPool_Initialize() streams = %d, entries = %d", TOVA_HTTP_STREAM_MAX_STREAMS,
        TOVA_HTTP_STREAM_MAX_ENTRIES);
    return tova_true;
}

void THTTPStreamPool_SetEndProc(THTTPStreamPool* self, THTTPStreamEndProc proc, void* user)
{
    self->fEndProc = proc;
    self->fEndUser = user;
}

// Hands the TLS object of a secure stream to the end procedure. fUser is used as an array of slots
// with fTCPDesc as the index, which is why the range is checked first. A plain stream, a slot
// without a TLS object or a missing procedure makes it a no-op.
void THTTPStreamPool_EndSecure(THTTPStreamPool* self, const THTTPTCPStream* s)
{
    if (!self->fEndProc || !s->fClass || !s->fClass->fUser || !Has(s, TOVA_HTTP_TCPSTREAM_SSL) ||
        s->fTCPDesc < 0 || s->fTCPDesc >= TOVA_HTTP_STREAM_MAX_STREAMS)
        return;
    if (const TSSL* ssl = s->fClass->fUser[s->fTCPDesc].fSSL)
        self->fEndProc(ssl, self->fEndUser);
}

void THTTPStreamPool_Finalize(THTTPStreamPool* self)
{
    THTTPStreamPool_CloseAll(self);
    StreamPool_Log(self, "THTTPStreamPool_Finalize()");
}

// Reserves the lowest free descriptor without attaching a stream. It stays taken until
// THTTPStreamPool_Close or THTTPStreamPool_CloseAll, even if no connection is made. TOVA_E_IOSLEEP
// means that none is free at the moment.
int32_t THTTPStreamPool_Open(THTTPStreamPool* self)
{
    for (int32_t desc = 0; desc < TOVA_HTTP_STREAM_MAX_ENTRIES; ++desc) {
        THTTPStreamPoolEntry* entry = &self->fEntries[desc];
        if (!(entry->fFlags & TOVA_HTTP_ENTRY_OPEN)) {
            entry->fFlags |= TOVA_HTTP_ENTRY_OPEN;
            StreamPool_Observe(self, &desc, entry, kEvEntryOpened);
            StreamPool_Log(self, "THTTPStreamPool_Open()\t\tdesc = %d(-1)", desc);
            return desc;
        }
    }
    return TOVA_E_IOSLEEP;
}

// Picks a stream in four steps, from the cheapest choice to the dearest: an idle match, a free
// stream, a shared match, and last an idle stream taken from another peer. The entry must be open
// and unattached. An entry marked by THTTPStreamPool_WantFresh skips both steps that reuse a
// connection. 0 and TOVA_E_IOSLEEP leave the entry attached, while TOVA_E_WOULDBLOCK means that no
// stream could be had and the call may be repeated later.
int32_t THTTPStreamPool_Connect(THTTPStreamPool* self, int32_t desc, const TTCPPeerAddress* address, int32_t port,
                                tova_bool pipeline_flag, tova_bool ssl_flag, tova_bool proxy_flag, TFixedString host,
                                int32_t host_port)
{
    if (!ValidDesc(desc))
        return TOVA_E_GENERIC;
    THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    TOVA_ASSERT(entry->fFlags & TOVA_HTTP_ENTRY_OPEN);
    TOVA_ASSERT(entry->fPStream == nullptr);
    const bool pipeline = pipeline_flag != 0, ssl = ssl_flag != 0, proxy = proxy_flag != 0;
    const bool fresh = (entry->fFlags & TOVA_HTTP_ENTRY_FRESH) != 0;
    const int32_t n = self->fMaxStreams;
    // 1: a live idle kept-alive stream to the same peer; dead ones are closed on the way.
    for (int32_t i = 0; i < n; ++i) {
        THTTPTCPStream* s = &self->fStreams[i];
        if (!Has(s, TOVA_HTTP_TCPSTREAM_KEEPALIVE))
            continue;
        // A stream in use answers 0 and so is not closed here under its entries.
        if (!Alive(CheckKeepAlive(self, s))) {
            CloseStream(self, s, true);
            continue;
        }
        if (!fresh && Matches(s, address, port, ssl, host, host_port) && s->fRefCount < 1)
            return AttachReused(self, desc, s, pipeline, address, port, ssl, proxy);
    }
    // 2: a free stream.
    for (int32_t i = 0; i < n; ++i) {
        THTTPTCPStream* s = &self->fStreams[i];
        if (s->fRefCount < 1 && !Has(s, TOVA_HTTP_TCPSTREAM_OPENED)) {
            s->fHTTPVersion = -1;
            return AttachFresh(self, desc, s, address, port, ssl, proxy, host, host_port);
        }
    }
    // 3: a kept-alive stream to the same peer with room for one more request.
    THTTPTCPStream* candidate = nullptr;
    for (int32_t i = 0; i < n && !fresh; ++i) {
        THTTPTCPStream* s = &self->fStreams[i];
        if (!Has(s, TOVA_HTTP_TCPSTREAM_KEEPALIVE) || !Matches(s, address, port, ssl, host, host_port))
            continue;
        // Leaves room under the server's limit: with a maximum of 5, a stream that already has 4
        // entries is passed over. -1 means no limit.
        if (s->fKeepAliveMax != -1 && s->fRefCount >= s->fKeepAliveMax - 1)
            continue;
        if (s->fRefCount < 1)
            return AttachReused(self, desc, s, pipeline, address, port, ssl, proxy);
        // Joining needs a stream whose users are pipelining already. Among those below
        // fMaxPipeline the one with the fewest entries wins, and a tie stays with the earlier:
        // counts of 3, 1 and 1 pick the second.
        if (pipeline && Has(s, TOVA_HTTP_TCPSTREAM_PIPELINE) && s->fRefCount < self->fMaxPipeline &&
            (!candidate || s->fRefCount < candidate->fRefCount))
            candidate = s;
    }
    if (candidate)
        return AttachReused(self, desc, candidate, pipeline, address, port, ssl, proxy);
    // 4: recycle an idle kept-alive stream to another peer (or to any, for a fresh one).
    for (int32_t i = 0; i < n; ++i) {
        THTTPTCPStream* s = &self->fStreams[i];
        if (Has(s, TOVA_HTTP_TCPSTREAM_KEEPALIVE) && (fresh || !Matches(s, address, port, ssl, host, host_port)) &&
            s->fRefCount < 1) {
            // Closing resets the stream, which AttachFresh requires: it asserts that the stream is
            // not open.
            CloseStream(self, s, true);
            s->fHTTPVersion = -1;
            return AttachFresh(self, desc, s, address, port, ssl, proxy, host, host_port);
        }
    }
    // The streams are in use by other entries, and none could be shared.
    return TOVA_E_WOULDBLOCK;
}

// Polls the connection: 0 once it stands, TOVA_E_WOULDBLOCK or TOVA_E_IOSLEEP while it is under
// way. Other answers become TOVA_E_HTTP_TCP_CONNECT, and the stream then stays attached until the
// entry is closed.
int32_t THTTPStreamPool_IsConnected(THTTPStreamPool* self, int32_t desc)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return TOVA_E_GENERIC;
    if (entry->fFlags & TOVA_HTTP_ENTRY_STALL)
        return TOVA_E_HTTP_PIPELINE_STALL;
    THTTPTCPStream* s = entry->fPStream;
    const int32_t answer = s->fClass->fIsConnected(s->fClass->fUser, s->fTCPDesc);
    if (answer == 0) {
        // Stops the connect timer; a later write or response starts the next one.
        THTTPStreamTimer_Reset(&entry->fTimer);
        return 0;
    }
    if (answer == TOVA_E_WOULDBLOCK || answer == TOVA_E_IOSLEEP)
        return answer;
    return TOVA_E_HTTP_TCP_CONNECT;
}

// Sends as much as the connection takes, which may be less than length, so the caller repeats with
// the rest and then calls THTTPStreamPool_FinishWrite to pass the turn on.
int32_t THTTPStreamPool_Write(THTTPStreamPool* self, int32_t desc, const void* bytes, int32_t length)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return TOVA_E_GENERIC;
    if (entry->fFlags & TOVA_HTTP_ENTRY_STALL)
        return TOVA_E_HTTP_PIPELINE_STALL;
    THTTPTCPStream* s = entry->fPStream;
    // Covers a waiting entry with a positive order as well as one that has finished writing with a
    // negative order.
    if (entry->fOrderWrite != 0)
        return TOVA_E_IOSLEEP;
    if ((entry->fFlags & TOVA_HTTP_ENTRY_PIPELINED) && Has(s, TOVA_HTTP_TCPSTREAM_PIPELINE)) {
        const int32_t check = CheckBeforeWrite(self, desc);
        if (check != 0)
            return check;
    }
    const int32_t result = s->fClass->fWrite(s->fClass->fUser, s->fTCPDesc, bytes, length);
    // Cleared whatever the result, so the check for leftover bytes is not repeated once a write
    // has been tried. Later on, waiting bytes may be this entry's own response.
    entry->fFlags &= ~TOVA_HTTP_ENTRY_PIPELINED;
    if (result >= 0) {
        StreamPool_Observe(self, entry, nullptr, kEvWritten);
        StreamPool_Log(self, "THTTPStreamPool_Write()\t\tdesc = %d(%d) write = %d / %d, cont = %-.50s", desc, Index(self, s),
            result, length, static_cast<const char*>(bytes));
        // An entry still behind other readers gets no timer yet, since their responses come first.
        // THTTPStreamPool_FinishRead starts it when the turn comes.
        if (entry->fOrderRead == 0) {
            THTTPStreamTimer_Start(&entry->fTimer, TOVA_HTTP_STREAM_TMEV_REQ);
            StreamPool_Log(self, "\tSet Timer");
        }
    } else if (result != TOVA_E_WOULDBLOCK && result != TOVA_E_IOSLEEP) {
        StreamPool_Log(self, "THTTPStreamPool_Write()\t\tdesc = %d(%d) error = %d", desc, Index(self, s), result);
    }
    return result;
}

int32_t THTTPStreamPool_FinishWrite(THTTPStreamPool* self, int32_t desc)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return TOVA_E_GENERIC;
    THTTPTCPStream* s = entry->fPStream;
    StreamPool_Log(self, "THTTPStreamPool_FinishWrite()\tdesc = %d(%d)", desc, Index(self, s));
    if (entry->fFlags & TOVA_HTTP_ENTRY_STALL)
        return TOVA_E_HTTP_PIPELINE_STALL;
    TOVA_ASSERT(entry->fOrderWrite == 0);
    --s->fWriterNum;
    // The loop includes the caller's own entry. Write orders 0, 1 and 2 become -1, 0 and 1: the
    // caller is done, the next may write, and fWriterNum, now 2, is the place for a newcomer.
    for (int32_t i = 0; i < TOVA_HTTP_STREAM_MAX_ENTRIES; ++i) {
        THTTPStreamPoolEntry* other = &self->fEntries[i];
        if (other->fPStream != s)
            continue;
        StreamPool_Log(self, "\tpipelining :\t\tdesc = %d(%d) write order %d -> %d", i, Index(self, s), other->fOrderWrite,
            other->fOrderWrite - 1);
        --other->fOrderWrite;
    }
    StreamPool_Observe(self, entry, nullptr, kEvWriteFinished);
    return TOVA_E_OK;
}

// Delivers response bytes to the entry whose turn it is. In buffered mode *io_buffer is pointed
// into the stream's own buffer and the bytes stay there until THTTPStreamPool_SkipReadBuf, so
// reading twice without a skip gives the same data again. In direct mode they are copied to the
// caller's memory and are used up. 0 means a length below 1 or, with nothing buffered, that the
// server closed.
int32_t THTTPStreamPool_Read(THTTPStreamPool* self, int32_t desc, void** io_buffer, int32_t length, uint32_t mode)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return TOVA_E_GENERIC;
    if (entry->fFlags & TOVA_HTTP_ENTRY_STALL)
        return TOVA_E_HTTP_PIPELINE_STALL;
    TOVA_ASSERT(length >= 0);
    THTTPTCPStream* s = entry->fPStream;
    if (entry->fOrderRead != 0)
        return TOVA_E_IOSLEEP;
    if (length < 1)
        return 0;
    const bool direct = (mode & TOVA_HTTP_READ_DIRECT) != 0;
    StreamPool_Log(self, direct ? "THTTPStreamPool_ReadDirect() desc = %d" : "THTTPStreamPool_Read() desc = %d", desc);
    // TOVA_HTTP_READ_FROM_NETWORK passes over this shortcut, for a caller that has seen the
    // buffered bytes and needs more behind them.
    if (s->fBufLen >= 1 && !(mode & TOVA_HTTP_READ_FROM_NETWORK)) {
        const int32_t n = s->fBufLen < length ? s->fBufLen : length;
        StreamPool_Observe(self, entry, nullptr, kEvRead);
        StreamPool_Log(self, "\tbuffer\tdesc = %d(%d) read = %d / %d, cont = %-.50s", desc, Index(self, s), n, length,
            reinterpret_cast<const char*>(s->fBuffer + s->fBufOfs));
        if (direct) {
            memcpy(*io_buffer, s->fBuffer + s->fBufOfs, size_t(n));
            // Takes the copied bytes out of the buffer; without it the next read would deliver
            // them again.
            THTTPStreamPool_SkipReadBuf(self, desc, n);
        } else {
            *io_buffer = s->fBuffer + s->fBufOfs;
        }
        return n;
    }
    StreamPool_Log(self, "\tneed to read more");
    uint8_t* target;
    int32_t room;
    if (direct) {
        // Bytes still buffered are older than those on the socket, so reading past them would
        // break the order.
        TOVA_ASSERT(s->fBufOfs == 0 && s->fBufLen == 0);
        target = static_cast<uint8_t*>(*io_buffer);
        room = length;
    } else {
        room = TOVA_HTTP_STREAM_BUFFER - (s->fBufOfs + s->fBufLen);
        // The buffer is filled to its end but has used space in front, so the unread bytes move
        // down to make room. Pointers from earlier reads no longer fit after this. If nothing can
        // be gained, room stays below 1 and the socket is not read.
        if (room < 1 && s->fBufOfs > 0) {
            memmove(s->fBuffer, s->fBuffer + s->fBufOfs, size_t(s->fBufLen));
            s->fBufOfs = 0;
            room = TOVA_HTTP_STREAM_BUFFER - s->fBufLen;
        }
        *io_buffer = s->fBuffer + s->fBufOfs;
        // New bytes go behind the unread ones, so both the offset and the length count.
        target = s->fBuffer + s->fBufOfs + s->fBufLen;
    }
    int32_t result = 0;
    if (room >= 1 && !Has(s, TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER)) {
        result = s->fClass->fRead(s->fClass->fUser, s->fTCPDesc, target, room);
        // Remembered on the stream, so later calls do not read a closed connection but still
        // deliver what is buffered.
        if (result == 0)
            SetBit(s, TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER, true);
        if (result >= 0) {
            THTTPStreamTimer_NoteResponse(&entry->fTimer, result);
            StreamPool_Log(self, "\tSet Timer");
        }
        StreamPool_Log(self, "\tread len = %d, buf = %-.10s, result = %d", room, reinterpret_cast<const char*>(target), result);
    }
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP)
        return result;
    if (result < 0) {
        StreamPool_Log(self, "\treturns error %d", result);
        return result;
    }
    StreamPool_Observe(self, entry, nullptr, kEvRead);
    StreamPool_Log(self, "\tstream\tdesc = %d(%d) read = %d / %d, cont = %-.50s", desc, Index(self, s), result, length,
        reinterpret_cast<const char*>(target));
    // The bytes are in the caller's memory, so fBufLen must not grow.
    if (direct)
        return result;
    s->fBufLen += result;
    // Counts what was buffered before as well: with 100 bytes waiting, 40 new ones and a length of
    // 120, the answer is 120, and 140 remain until they are skipped.
    return s->fBufLen < length ? s->fBufLen : length;
}

int32_t THTTPStreamPool_ReadDirect(THTTPStreamPool* self, int32_t desc, void* buffer, int32_t length)
{
    return THTTPStreamPool_Read(self, desc, &buffer, length, TOVA_HTTP_READ_DIRECT);
}

// Uses up bytes that a buffered read has shown. Pointers into the buffer must not be used after
// this call, because the rest may move. With offset 0 and 100 bytes, a skip of 30 leaves offset 30
// and 70 bytes.
void THTTPStreamPool_SkipReadBuf(THTTPStreamPool* self, int32_t desc, int32_t count)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return;
    THTTPTCPStream* s = entry->fPStream;
    TOVA_ASSERT(count >= 0 && count <= s->fBufLen);
    TOVA_ASSERT(entry->fOrderRead == 0);
    if (entry->fOrderRead != 0 || count < 0)
        return;
    // A count that is too large empties the buffer and does not drive fBufLen below 0.
    if (count > s->fBufLen)
        count = s->fBufLen;
    s->fBufOfs += count;
    s->fBufLen -= count;
    StreamPool_Log(self, "THTTPStreamPool_SkipReadBuf()\tdesc = %d(%d) skip = %d, remain = %d", desc, Index(self, s), count,
        s->fBufLen);
    if (s->fBufLen == 0) {
        s->fBufOfs = 0;
    } else if (s->fBufOfs > TOVA_HTTP_STREAM_COMPACT_AT) {
        memmove(s->fBuffer, s->fBuffer + s->fBufOfs, size_t(s->fBufLen));
        s->fBufOfs = 0;
        StreamPool_Log(self, "memmove len = %d", s->fBufLen);
    }
}

// Shows the unread bytes without using them up or asking whose turn it is, so a waiting or stalled
// entry may look too. Each output may be null. The pointer holds until the next call that reads or
// skips on this stream.
int32_t THTTPStreamPool_PeekReadBuf(THTTPStreamPool* self, int32_t desc, const uint8_t** out_bytes,
                                    int32_t* out_count, tova_bool* out_closed)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return TOVA_E_GENERIC;
    THTTPTCPStream* s = entry->fPStream;
    if (out_bytes)
        *out_bytes = s->fBuffer + s->fBufOfs;
    if (out_count)
        *out_count = s->fBufLen;
    if (out_closed)
        *out_closed = Has(s, TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER) ? tova_true : tova_false;
    return TOVA_E_OK;
}

// Passes the read turn on, as THTTPStreamPool_FinishWrite does for writing. The caller should hold
// read order 0; read orders 0 and 1 become -1 and 0.
void THTTPStreamPool_FinishRead(THTTPStreamPool* self, int32_t desc)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return;
    THTTPTCPStream* s = entry->fPStream;
    StreamPool_Log(self, "THTTPStreamPool_FinishRead()\tdesc = %d(%d)", desc, Index(self, s));
    TOVA_ASSERT(entry->fOrderRead == 0);
    --s->fReaderNum;
    for (int32_t i = 0; i < TOVA_HTTP_STREAM_MAX_ENTRIES; ++i) {
        THTTPStreamPoolEntry* other = &self->fEntries[i];
        if (other->fPStream != s)
            continue;
        StreamPool_Log(self, "\tpipelining :\t\tdesc = %d(%d) read  order %d -> %d", i, Index(self, s), other->fOrderRead,
            other->fOrderRead - 1);
        if (--other->fOrderRead == 0) {
            // Its response is the next one on the connection.
            THTTPStreamTimer_Start(&other->fTimer, TOVA_HTTP_STREAM_TMEV_REQ);
            StreamPool_Log(self, "\tSet Timer");
        }
    }
    // Comes after the loop, in which the caller's own order fell to -1, so its timer stays off.
    THTTPStreamTimer_Reset(&entry->fTimer);
    StreamPool_Observe(self, entry, nullptr, kEvReadFinished);
}

// Detaches the entry and frees its descriptor. What happens to the stream depends on how far the
// entry got: done with both turns, not yet begun, or stopped in between. In the last case the
// connection cannot serve anyone else, since part of a request or an unread response is still on
// it.
void THTTPStreamPool_Close(THTTPStreamPool* self, int32_t desc)
{
    if (!ValidDesc(desc))
        return;
    THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    THTTPTCPStream* s = entry->fPStream;
    if (!s) {
        EntryInitialize(entry);
        return;
    }
    StreamPool_Log(self, "THTTPStreamPool_Close()\t\tdesc = %d(%d)", desc, Index(self, s));
    --s->fRefCount;
    // The last user of a stream without keep-alive closes it at once; the queues need no repair,
    // because the reset clears them.
    if (s->fRefCount < 1 && !Has(s, TOVA_HTTP_TCPSTREAM_KEEPALIVE)) {
        StreamPool_Observe(self, entry, nullptr, kEvEntryReleased);
        StreamPool_Log(self, "\tactually close stream %d", Index(self, s));
        CloseStream(self, s, true);
    } else {
        // The stream stays open but unused. The idle time counts from here, and leftover bytes are
        // dropped lest the next request take them for its own response.
        if (s->fRefCount < 1) {
            s->fIdleSince = Now();
            s->fBufOfs = 0;
            s->fBufLen = 0;
        }
        if (entry->fOrderWrite < 0 && entry->fOrderRead < 0) {
            StreamPool_Observe(self, entry, nullptr, kEvEntryReleased);
            StreamPool_Log(self, "\tpipelining :\t this entry is finish writing and reading, just remove entry from queue.");
        } else if (entry->fOrderWrite >= 1 && entry->fOrderRead >= 1) {
            StreamPool_Log(self,
                "\tpipelining :\t this entry is not written, remove entry from queue. OrderWrite = %d, OrderRead = %d",
                entry->fOrderWrite, entry->fOrderRead);
            // Kept aside because the loop also visits this entry and compares against its places.
            const int16_t write = entry->fOrderWrite, read = entry->fOrderRead;
            for (int32_t i = 0; i < TOVA_HTTP_STREAM_MAX_ENTRIES; ++i) {
                THTTPStreamPoolEntry* other = &self->fEntries[i];
                if (other->fPStream != s)
                    continue;
                // Closes the gap: if the entry leaves with write order 1 and read order 2, one
                // behind it at 2 and 3 moves to 1 and 2, while those ahead keep their places.
                if (other->fOrderWrite > write) {
                    StreamPool_Log(self, "\tpipelining :\t\tdesc = %d(%d)  write order %d -> %d", i, Index(self, s),
                        other->fOrderWrite, other->fOrderWrite - 1);
                    --other->fOrderWrite;
                }
                if (other->fOrderRead > read) {
                    StreamPool_Log(self, "\tpipelining :\t\tdesc = %d(%d)  read order  %d -> %d", i, Index(self, s),
                        other->fOrderRead, other->fOrderRead - 1);
                    --other->fOrderRead;
                }
            }
            --s->fWriterNum;
            --s->fReaderNum;
            StreamPool_Observe(self, entry, nullptr, kEvEntryReleased);
        } else {
            StreamPool_Observe(self, entry, nullptr, kEvEntryReleased);
            StreamPool_Observe(self, s, nullptr, kEvStreamClosed);
            // Turns off keep-alive, so a stream still used by others is closed when the last of
            // them leaves. It marks this entry too if that one was waiting, but the initialisation
            // at the end clears the mark.
            THTTPStreamPool_Stall(self, desc);
            // A negative order means that the finishing call has already lowered this count, so
            // just the open turns are taken off.
            if (entry->fOrderWrite >= 0)
                --s->fWriterNum;
            if (entry->fOrderRead >= 0)
                --s->fReaderNum;
            if (s->fRefCount < 1)
                CloseStream(self, s, true);
            StreamPool_Log(self, "\tpipelining :\t PIPELINE STALL!!! actually close stream %d and stall other entry",
                Index(self, s));
        }
    }
    EntryInitialize(entry);
}

// Records what the response allowed for this connection. A maximum of -1 means no limit on
// requests. Turning keep-alive off also stalls the entries waiting behind, as their responses will
// not come on this connection.
void THTTPStreamPool_SetKeepAlive(THTTPStreamPool* self, int32_t desc, tova_bool keep, int32_t timeout,
                                  int32_t maximum)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return;
    THTTPTCPStream* s = entry->fPStream;
    // A kept-alive TLS stream is reused as tunnelled and secured; one that
    // carried only the proxy's answer to CONNECT is neither, and reused it
    // would send the next https request to the proxy in plain text.
    if (Has(s, TOVA_HTTP_TCPSTREAM_SSL) && s->fTunnelState != TOVA_HTTP_TUNNEL_SECURED)
        keep = tova_false;
    SetBit(s, TOVA_HTTP_TCPSTREAM_KEEPALIVE, keep != 0);
    // A negative or overlong timeout falls back to the pool's own limit: with a limit of 15, both
    // -1 and 60 become 15, while 10 stays. With the limit at -1 the given value stands, and -1
    // means no expiry.
    if (timeout < 0 || (self->fMaxKeepAliveTimeout > 0 && timeout > self->fMaxKeepAliveTimeout))
        timeout = self->fMaxKeepAliveTimeout;
    s->fKeepAliveTimeout = timeout;
    s->fKeepAliveMax = maximum;
    StreamPool_Observe(self, entry, nullptr, kEvKeepAlive);
    StreamPool_Log(self, "THTTPStreamPool_SetKeepAlive()\tdesc = %d(%d) keep alive = %d, timeout =%d, max = %d", desc,
        Index(self, s), keep ? 1 : 0, timeout, maximum);
    if (!keep)
        THTTPStreamPool_Stall(self, desc);
}

tova_bool THTTPStreamPool_SetHTTPVersion(THTTPStreamPool* self, int32_t desc, int32_t version)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return tova_false;
    // 0 does not overwrite a version above 0 that is already known for this connection.
    if (version == 0 && entry->fPStream->fHTTPVersion > 0)
        return tova_false;
    entry->fPStream->fHTTPVersion = int16_t(version);
    return tova_true;
}

// Ends the sharing of a connection without closing it. Entries that wait to read are marked and
// get TOVA_E_HTTP_PIPELINE_STALL from their next IsConnected, Write, FinishWrite or Read. The one
// with read order 0 is left alone and may finish its response, and entries done reading are not
// touched. Each marked entry still has to be closed by its owner.
void THTTPStreamPool_Stall(THTTPStreamPool* self, int32_t desc)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    if (!entry)
        return;
    THTTPTCPStream* s = entry->fPStream;
    SetBit(s, TOVA_HTTP_TCPSTREAM_KEEPALIVE, false);
    for (THTTPStreamPoolEntry& other : self->fEntries)
        if (other.fPStream == s && other.fOrderRead > 0)
            other.fFlags |= TOVA_HTTP_ENTRY_STALL;
}

tova_bool THTTPStreamPool_StreamHasFlags(THTTPStreamPool* self, int32_t desc, uint32_t mask)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    return entry && (entry->fPStream->fFlags & mask) ? tova_true : tova_false;
}

tova_bool THTTPStreamPool_IsReused(THTTPStreamPool* self, int32_t desc)
{
    THTTPStreamPoolEntry* entry = EntryWithStream(self, desc);
    return entry && (entry->fFlags & TOVA_HTTP_ENTRY_REUSED) ? tova_true : tova_false;
}

// Has its effect in THTTPStreamPool_Connect, so it belongs between Open and Connect. The mark
// lasts until the entry is closed.
void THTTPStreamPool_WantFresh(THTTPStreamPool* self, int32_t desc)
{
    if (ValidDesc(desc) && (self->fEntries[desc].fFlags & TOVA_HTTP_ENTRY_OPEN))
        self->fEntries[desc].fFlags |= TOVA_HTTP_ENTRY_FRESH;
}

// Spares streams that still have entries; those keep their connection and their keep-alive flag.
void THTTPStreamPool_CloseAllKeepAlive(THTTPStreamPool* self)
{
    for (int32_t i = 0; i < self->fMaxStreams; ++i) {
        THTTPTCPStream* s = &self->fStreams[i];
        if (Has(s, TOVA_HTTP_TCPSTREAM_KEEPALIVE) && s->fRefCount < 1)
            CloseStream(self, s, true);
    }
}

// Closes streams under their users and without a close-notify. The entries are reset as well, so
// descriptors still held by callers are no longer open and may be handed out again.
void THTTPStreamPool_CloseAll(THTTPStreamPool* self)
{
    for (int32_t i = 0; i < self->fMaxStreams; ++i)
        CloseStream(self, &self->fStreams[i], false);
    for (THTTPStreamPoolEntry& entry : self->fEntries)
        EntryInitialize(&entry);
    StreamPool_Log(self, "THTTPStreamPool_CloseAll()");
}

// Closes idle streams that expired or ended and tells how long the caller may wait before looking
// again. INT_MAX means that no idle stream sets a time, and 0 asks for another look at once.
// Streams in use answer 0 to the check and do not count.
int32_t THTTPStreamPool_KeepAliveTimeout(THTTPStreamPool* self)
{
    int32_t result = INT_MAX;
    for (int32_t i = 0; i < self->fMaxStreams; ++i) {
        THTTPTCPStream* s = &self->fStreams[i];
        if (!Has(s, TOVA_HTTP_TCPSTREAM_KEEPALIVE))
            continue;
        const int32_t answer = CheckKeepAlive(self, s);
        if (answer == TOVA_E_IOSLEEP) {
            if (s->fKeepAliveTimeout != -1) {
                // A timeout of 5000 after 3000 idle ticks leaves 2000. The clock may move on
                // between the check and this line, hence the lower bound of 0.
                int32_t left = s->fKeepAliveTimeout - (Now() - s->fIdleSince);
                if (left < 0)
                    left = 0;
                if (left < result)
                    result = left;
            }
        } else if (answer == TOVA_E_WOULDBLOCK) {
            result = 0;
        } else if (answer != 0) {
            TOVA_ASSERT(s->fRefCount < 1);
            StreamPool_Log(self, "THTTPStreamPool_KeepAliveTimeout() close keep-alive socket");
            CloseStream(self, s, true);
        }
    }
    return result;
}

// Gives the ticks since the entry's timer started and its kind through out_kind, which may be
// null. -1 means a bad descriptor or no timer running. Comparing with a limit is left to the
// caller.
int32_t THTTPStreamPool_TimerEvent(THTTPStreamPool* self, int32_t desc, int32_t* out_kind)
{
    if (out_kind)
        *out_kind = TOVA_HTTP_STREAM_TMEV_NONE;
    if (!ValidDesc(desc))
        return -1;
    const THTTPStreamTimer& timer = self->fEntries[desc].fTimer;
    if (out_kind)
        *out_kind = timer.fEventType;
    if (timer.fEventType == TOVA_HTTP_STREAM_TMEV_NONE)
        return -1;
    // While suspended, time stands still at fSuspendTick: started at 1000 and suspended at 1500,
    // the timer still shows 500 at 4000.
    const int32_t elapsed = (timer.fSuspended ? timer.fSuspendTick : Now()) - timer.fStart;
    // Passing on a negative difference could be mistaken for the -1 that means no timer.
    return elapsed < 0 ? INT_MAX : elapsed;
}

void THTTPStreamPool_SuspendTimer(THTTPStreamPool* self, int32_t desc)
{
    if (!ValidDesc(desc) || !(self->fFlags & 0x2))
        return;
    THTTPStreamTimer& timer = self->fEntries[desc].fTimer;
    // A second suspend must not move fSuspendTick, or the time since the first would count as
    // elapsed.
    if (!timer.fSuspended) {
        timer.fSuspended = 1;
        timer.fSuspendTick = Now();
    }
}

void THTTPStreamPool_ResumeTimer(THTTPStreamPool* self, int32_t desc)
{
    if (!ValidDesc(desc) || !(self->fFlags & 0x2))
        return;
    THTTPStreamTimer& timer = self->fEntries[desc].fTimer;
    if (timer.fSuspended) {
        timer.fSuspended = 0;
        // Shifts the start by the length of the pause: 1000 becomes 3500 after a pause from 1500
        // to 4000, so the elapsed time is still 500.
        timer.fStart += Now() - timer.fSuspendTick;
    }
}

tova_bool THTTPStreamPool_OwnsSocket(THTTPStreamPool* self, int32_t socket)
{
    for (int32_t i = 0; i < TOVA_HTTP_STREAM_MAX_STREAMS; ++i) {
        const THTTPTCPStream* s = &self->fStreams[i];
        // fTCPDesc outlives a reset, so the open flag has to be tested before its slot is looked
        // at.
        if (Has(s, TOVA_HTTP_TCPSTREAM_OPENED) && s->fTCPDesc >= 0 && s->fTCPDesc < TOVA_HTTP_STREAM_MAX_STREAMS &&
            self->fSlots[s->fTCPDesc].fSocket == socket)
            return tova_true;
    }
    return tova_false;
}

void THTTPStreamPool_SetDebugProcs(THTTPStreamPool* self, THTTPStreamPoolLogProc log,
                                   THTTPStreamPoolObserverProc observer)
{
    self->fLog = log;
    self->fObserver = observer;
}

void THTTPStreamPool_Dump(THTTPStreamPool* self)
{
    for (int32_t i = 0; i < self->fMaxStreams; ++i) {
        const THTTPTCPStream* s = &self->fStreams[i];
        StreamPool_Log(self, "--- Stream [%d] ---", i);
        // The fields of a stream that is not open hold reset values or old ones, so just its
        // heading is logged.
        if (!Has(s, TOVA_HTTP_TCPSTREAM_OPENED))
            continue;
        StreamPool_Log(self, "fTCPDesc: %d", s->fTCPDesc);
        StreamPool_Log(self, "fRefCount: %d", s->fRefCount);
        StreamPool_Log(self, "fConnectAddr: %d.%d.%d.%d", s->fConnectAddr.fAddress[0], s->fConnectAddr.fAddress[1],
            s->fConnectAddr.fAddress[2], s->fConnectAddr.fAddress[3]);
        StreamPool_Log(self, "fConnectPort: %d", s->fConnectPort);
        StreamPool_Log(self, "fKeepAliveTimeout: %d", s->fKeepAliveTimeout);
        StreamPool_Log(self, "fKeepAliveMax: %d", s->fKeepAliveMax);
        StreamPool_Log(self, "fBufOfs: %d", s->fBufOfs);
        StreamPool_Log(self, "fBufLen: %d", s->fBufLen);
        StreamPool_Log(self, "fKeepAlive: %d", Has(s, TOVA_HTTP_TCPSTREAM_KEEPALIVE) ? 1 : 0);
        StreamPool_Log(self, "fPipeline: %d", Has(s, TOVA_HTTP_TCPSTREAM_PIPELINE) ? 1 : 0);
        StreamPool_Log(self, "fWriterNum: %d", s->fWriterNum);
        StreamPool_Log(self, "fReaderNum: %d", s->fReaderNum);
    }
    for (int32_t i = 0; i < TOVA_HTTP_STREAM_MAX_ENTRIES; ++i) {
        const THTTPStreamPoolEntry* entry = &self->fEntries[i];
        StreamPool_Log(self, "--- Entry [%d] ---", i);
        if (!(entry->fFlags & TOVA_HTTP_ENTRY_OPEN))
            continue;
        StreamPool_Log(self, "fOpen: %d", 1);
        StreamPool_Log(self, "fOrderWrite: %d", entry->fOrderWrite);
        StreamPool_Log(self, "fOrderRead: %d", entry->fOrderRead);
    }
}

// Finds the blank line that ends a header and returns the number of bytes up to and including it,
// or -1 if it has not arrived. "A" CR LF CR LF "B" gives 5, and "A" LF LF "B" gives 3. It keeps no
// state between calls, so the bytes have to be passed from a point before the terminator.
int32_t HTTPHeader_FindEnd(const uint8_t* bytes, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        // The terminator that ends first: CR CR and LF LF end one byte after
        // their start, CR LF CR LF three.
        if (i >= 1 && ((bytes[i] == '\r' && bytes[i - 1] == '\r') || (bytes[i] == '\n' && bytes[i - 1] == '\n')))
            return i + 1;
        if (i >= 3 && bytes[i] == '\n' && bytes[i - 1] == '\r' && bytes[i - 2] == '\n' && bytes[i - 3] == '\r')
            return i + 1;
    }
    return -1;
}
