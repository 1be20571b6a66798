// HTTP stream pool: the socket procedures of plain and TLS streams, the
// proxy tunnel, the TLS start and the secure-state getters.
#include <cstddef>
#include <cstring>

#include "tova/libinet/http/tova_stream_pool.h"
#include "tova/libinet/http/tova_stream_pool_debug.h"

namespace {

// Each socket procedure checks its slot index here before touching the slot table. A bad index
// trips the assertion; where assertions are compiled out, the false answer makes the caller return
// without reading outside the four slots.
bool ValidSlot(int32_t slot)
{
    const bool valid = slot >= 0 && slot < TOVA_HTTP_STREAM_MAX_STREAMS;
    TOVA_ASSERT(valid);
    return valid;
}

// Takes the first slot whose socket is -1, so the table must hold -1 in its free slots before the
// first open. With all four taken it answers -1 without opening a socket, and a failed socket open
// leaves the slot free. The index stored in *out_slot is what the other procedures expect; on
// failure *out_slot is left alone.
int32_t iHTTPSocket_Open(THTTPSocketSlot* slots, int32_t, int32_t* out_slot)
{
    for (int32_t i = 0; i < TOVA_HTTP_STREAM_MAX_STREAMS; ++i) {
        if (slots[i].fSocket != -1)
            continue;
        const int32_t socket = tovaTCPOpenPeer();
        if (socket < 0)
            return -1;
        slots[i] = THTTPSocketSlot{socket, nullptr};
        *out_slot = i;
        return 0;
    }
    return -1;
}

// Leaves the slot as Open expects a free one: no TSSL and socket -1. Both parts are tested first,
// so closing a slot twice does nothing the second time.
void iHTTPSocket_Close(THTTPSocketSlot* slots, int32_t slot)
{
    if (!ValidSlot(slot))
        return;
    // The TSSL goes before its socket because NewSSL handed it that descriptor; the other order
    // would leave it holding a closed one.
    if (slots[slot].fSSL)
        TSSL_Delete(slots[slot].fSSL);
    slots[slot].fSSL = nullptr;
    if (slots[slot].fSocket != -1)
        tovaTCPClosePeer(slots[slot].fSocket);
    slots[slot].fSocket = -1;
}

int32_t iHTTPSocket_Connect(THTTPSocketSlot* slots, int32_t slot, const TTCPPeerAddress* address, int32_t port)
{
    return ValidSlot(slot) ? tovaTCPConnectPeer(slots[slot].fSocket, address, port) : -1;
}

// Turns the peer's yes-or-no answer into the pool's convention, where 0 means done: 1 (connected)
// becomes 0, and 0 (not yet) becomes TOVA_E_WOULDBLOCK so that the caller asks again.
// TOVA_E_IOSLEEP passes through, and any other answer is a plain -1.
int32_t iHTTPSocket_IsConnected(THTTPSocketSlot* slots, int32_t slot)
{
    if (!ValidSlot(slot))
        return -1;
    switch (tovaTCPIsConnectedPeer(slots[slot].fSocket)) {
    case 1:
        return 0;
    case 0:
        return TOVA_E_WOULDBLOCK;
    case TOVA_E_IOSLEEP:
        return TOVA_E_IOSLEEP;
    default:
        return -1;
    }
}

// Answers that are no failure: a byte count, including 0, or one of the two codes that ask the
// caller to try again later.
bool Passed(int32_t n) { return n >= 0 || n == TOVA_E_WOULDBLOCK || n == TOVA_E_IOSLEEP; }

// The pool's own tables have its socket slots as user value.
const THTTPStreamPool* PoolOfSlots(const THTTPSocketSlot* slots)
{
    // Steps back from the slot array to the pool that contains it. This holds only when the
    // pointer is the address of a pool's own fSlots; a slot array kept anywhere else would yield a
    // false pool address.
    return reinterpret_cast<const THTTPStreamPool*>(reinterpret_cast<const uint8_t*>(slots) -
                                                    offsetof(THTTPStreamPool, fSlots));
}

bool OlderAnswers(const THTTPSocketSlot* slots)
{
    return (PoolOfSlots(slots)->fFlags & TOVA_HTTP_POOL_OLDER_ANSWERS) != 0;
}

// One transfer on a slot, plain or through its TSSL, with the answer
// translated for the pool.
template <typename Plain, typename Secure>
int32_t Transfer(THTTPSocketSlot* slots, int32_t slot, Plain plain, Secure secure, tova_bool read)
{
    if (!ValidSlot(slot))
        return -1;
    const tova_bool tls = slots[slot].fSSL ? tova_true : tova_false;
    const int32_t n = tls ? secure(slots[slot].fSSL) : plain(slots[slot].fSocket);
    return OlderAnswers(slots) ? HTTPSocket_TransferAnswerOlder(n, tls, read) : HTTPSocket_TransferAnswer(n, tls, read);
}

int32_t iHTTPSocket_Read(THTTPSocketSlot* slots, int32_t slot, void* buffer, int32_t length)
{
    return Transfer(
        slots, slot, [&](int32_t socket) { return tovaTCPReadPeer(socket, buffer, length); },
        [&](TSSL* ssl) { return TSSL_Read(ssl, buffer, length); }, tova_true);
}

int32_t iHTTPSocket_Write(THTTPSocketSlot* slots, int32_t slot, const void* bytes, int32_t length)
{
    return Transfer(
        slots, slot, [&](int32_t socket) { return tovaTCPWritePeer(socket, bytes, length); },
        [&](TSSL* ssl) { return TSSL_Write(ssl, bytes, length); }, tova_false);
}

int32_t iHTTPSocket_CanReadWrite(THTTPSocketSlot* slots, int32_t slot, int32_t mode)
{
    if (!ValidSlot(slot))
        return -1;
    // A mode with neither of its low two bits set asks nothing, so it is answered 0 without going
    // to the socket.
    return (mode & 3) ? tovaTCPCanReadWritePeer(slots[slot].fSocket, mode) : 0;
}

// Probes a connection for its end. On a plain socket the good answer is TOVA_E_WOULDBLOCK: nothing
// to read and not closed. The probe really consumes a byte, so it must not run on a plain stream
// whose response bytes are still wanted.
int32_t iHTTPSocket_CheckClosed(THTTPSocketSlot* slots, int32_t slot)
{
    if (!ValidSlot(slot))
        return -1;
    if (slots[slot].fSSL)
        return TSSL_CheckClosed(slots[slot].fSSL);
    uint8_t byte;
    const int32_t n = tovaTCPReadPeer(slots[slot].fSocket, &byte, 1);
    if (n == 0)
        return TOVA_E_EOF;
    if (n == TOVA_E_WOULDBLOCK || n == TOVA_E_IOSLEEP)
        return n;
    return TOVA_E_GENERIC;  // a stray byte (lost: the stream is closed anyway) or an error
}

// The zero-length write is made for its effect on the TLS session, and its answer is dropped
// because the caller is closing anyway. It needs the TSSL and the socket alive, so it has to come
// before Close. Plain streams do nothing here.
void iHTTPSocket_CloseNotify(THTTPSocketSlot* slots, int32_t slot)
{
    if (ValidSlot(slot) && slots[slot].fSSL)
        (void)TSSL_Write(slots[slot].fSSL, nullptr, 0);
}

// Puts a new TSSL on the slot's already open socket; from then on Transfer sends reads and writes
// through it. The slot owns the TSSL, and Close deletes it. A pool without an SSL class answers
// -1, and a failed creation leaves the slot plain.
int32_t iHTTPSocket_NewSSL(THTTPSocketSlot* slots, int32_t slot, uint32_t flags, const char* host, int32_t, int32_t port)
{
    TSSLClass* klass = PoolOfSlots(slots)->fSSLClass;
    if (!ValidSlot(slot) || !klass)
        return -1;
    TSSL* ssl = SSL_New(klass, flags, host, port);
    if (!ssl)
        return TOVA_E_NOMEM;
    TSSL_SetFd(ssl, slots[slot].fSocket);
    slots[slot].fSSL = ssl;
    return 0;
}

int32_t iHTTPSocket_Handshake(THTTPSocketSlot* slots, int32_t slot)
{
    if (!ValidSlot(slot) || !slots[slot].fSSL)
        return -1;
    TSSL* ssl = slots[slot].fSSL;
    const int32_t n = TSSL_ConnectProgress(ssl);
    // The state flags are read only when the answer needs them.
    const uint32_t state = n == TOVA_E_SSL_CLOSED ? TSSL_StateFlags(ssl) : 0;
    return OlderAnswers(slots) ? HTTPSocket_HandshakeAnswerOlder(n, state) : HTTPSocket_HandshakeAnswer(n, state);
}

// fWanted is both question and answer: the caller sets the bits it wants, and each bit that cannot
// be served is cleared. For example, 0x5 comes back as 0x1 when the version is known but there is
// no certificate list. Without a TSSL the whole mask becomes 0.
void iHTTPSocket_SSLInfo(THTTPSocketSlot* slots, int32_t slot, THTTPStreamSSLInfo* info)
{
    TOVA_ASSERT(info != nullptr);
    if (!info)
        return;
    TSSL* ssl = slot >= 0 && slot < TOVA_HTTP_STREAM_MAX_STREAMS ? slots[slot].fSSL : nullptr;
    if (!ssl) {
        info->fWanted = 0;
        return;
    }
    if ((info->fWanted & 0x1) && !TSSL_Version(ssl, &info->fMajor, &info->fMinor))
        info->fWanted &= ~0x1u;
    if ((info->fWanted & 0x2) && !TSSL_CipherSuite(ssl, &info->fCipherSuite))
        info->fWanted &= ~0x2u;
    if (info->fWanted & 0x4) {
        TCertList* list = TSSL_MakeServerCertList(ssl);
        if (list) {
            info->fVerification = 0;
            // The results of all certificates in the list are merged bit by bit, so a bit set for
            // one certificate stays set in the sum: 0x1 and 0x4 give 0x5. The list itself passes
            // to info, and THTTPStreamSSLInfo_Tidy deletes it.
            for (int32_t i = 0; i < TCertList_Length(list); ++i)
                info->fVerification |= TCertList_VerificationResult(list, i);
            info->fCertList = list;
        } else {
            info->fWanted &= ~0x4u;
        }
    }
}

// The entry's TLS stream with its tunnel steps still to take, or nil with the answer:
// a kept-alive connection has taken them all (TOVA_E_OK).
THTTPTCPStream* PendingTunnelStream(THTTPStreamPool* self, int32_t desc, int32_t* out_answer)
{
    *out_answer = TOVA_E_GENERIC;
    if (desc < 0 || desc >= TOVA_HTTP_STREAM_MAX_ENTRIES) {
        TOVA_ASSERT(desc >= 0 && desc < TOVA_HTTP_STREAM_MAX_ENTRIES);
        return nullptr;
    }
    THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    // Tested before the stream pointer, so that a stalled entry gets the stall answer whether or
    // not it holds a stream.
    if (entry->fFlags & TOVA_HTTP_ENTRY_STALL) {
        *out_answer = TOVA_E_HTTP_PIPELINE_STALL;
        return nullptr;
    }
    TOVA_ASSERT(entry->fPStream != nullptr);
    if (!entry->fPStream)
        return nullptr;
    TOVA_ASSERT(entry->fPStream->fFlags & TOVA_HTTP_TCPSTREAM_SSL);
    if (entry->fPStream->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE) {
        *out_answer = TOVA_E_OK;
        return nullptr;
    }
    return entry->fPStream;
}


// The stream's new-TLS procedure for its host name and port.
int32_t iTHTTPTCPStream_NewSSL(THTTPTCPStream* s, uint32_t tls_flags)
{
    // A plain stream's table has no such procedure, so starting TLS on it fails here.
    if (!s->fClass->fNewSSL)
        return -1;
    const char* host = "";
    int32_t length = 0;
    if (s->fURLHost) {
        // The host text may be used only while the handle is locked, so the lock is held across
        // the whole call and released after it, whatever the call answers. A stream without a host
        // passes an empty text of length 0 and takes no lock.
        host = static_cast<const char*>(tova_std_handle_lock(s->fURLHost)) + TOVA_FIXEDSTRING_TEXT;
        length = TFixedString_Length(s->fURLHost);
    }
    const int32_t made = s->fClass->fNewSSL(s->fClass->fUser, s->fTCPDesc, tls_flags, host, length, s->fHostPort);
    if (s->fURLHost)
        tova_std_handle_unlock(s->fURLHost);
    return made;
}

// Abandons a connection whose TLS start failed. The order matters: the end procedure must hear of
// the TSSL while it still exists, the close notice needs the open slot, and Reset comes last
// because the calls before it still use the stream's class and slot index.
void GiveUp(THTTPStreamPool* self, THTTPStreamPoolEntry* entry, THTTPTCPStream* s)
{
    THTTPStreamPool_EndSecure(self, s);
    s->fClass->fCloseNotify(s->fClass->fUser, s->fTCPDesc);
    s->fClass->fClose(s->fClass->fUser, s->fTCPDesc);
    THTTPTCPStream_Reset(s);
    StreamPool_Observe(self, s, nullptr, 5);
    // The entry lets the freed stream go, so that its late release cannot
    // touch a connection another entry took meanwhile.
    entry->fPStream = nullptr;
}

// Asks for a single item and answers 1 only if its bit survived. info is initialised before any
// early return, so callers can run THTTPStreamSSLInfo_Tidy on it whatever the answer.
int32_t Getter(THTTPStreamPool* self, int32_t desc, uint32_t item, THTTPStreamSSLInfo* info)
{
    THTTPStreamSSLInfo_Init(info);
    info->fWanted = item;
    if (desc < 0 || desc >= TOVA_HTTP_STREAM_MAX_ENTRIES)
        return 0;
    THTTPTCPStream* s = self->fEntries[desc].fPStream;
    if (!s || !(s->fFlags & TOVA_HTTP_TCPSTREAM_SSL) || !s->fClass->fSSLInfo)
        return 0;
    s->fClass->fSSLInfo(s->fClass->fUser, s->fTCPDesc, info);
    return (info->fWanted & item) ? 1 : 0;
}

}  // namespace

// Folds the many peer and TLS errors into the few codes the stream knows, while counts and
// try-again codes pass unchanged. TOVA_E_NOMEM passes only on a secure stream; on a plain one it
// becomes the socket error.
int32_t HTTPSocket_TransferAnswer(int32_t n, tova_bool secure, tova_bool read)
{
    const int32_t socket_error = read ? TOVA_E_HTTP_TCP_READ : TOVA_E_HTTP_TCP_WRITE;
    if (!secure)
        return Passed(n) ? n : socket_error;
    if (Passed(n) || n == TOVA_E_NOMEM)
        return n;
    // A TLS session closed by the other side is the ordinary end of a response, so a read reports
    // 0 bytes as a plain socket would. A write to a closed session cannot succeed and ends as
    // TOVA_E_HTTP_SSL_WRITE below.
    if (n == TOVA_E_SSL_CLOSED && read)
        return 0;
    if (n == TOVA_E_SSL_SOCKET_READ || n == TOVA_E_SSL_SOCKET_WRITE)
        return socket_error;
    return read ? TOVA_E_HTTP_SSL_READ : TOVA_E_HTTP_SSL_WRITE;
}

int32_t HTTPSocket_TransferAnswerOlder(int32_t n, tova_bool secure, tova_bool read)
{
    return secure && read && n == TOVA_E_SSL_CLOSED ? 0 : n;
}

// Keeps apart the failures a caller may treat differently: a refused hello becomes
// TOVA_E_HTTP_TLS_FALLBACK, socket trouble becomes a TCP code, and the rest is a handshake
// failure. A closed session is a handshake failure if the server sent its close notice, but a read
// failure if the connection just ended.
int32_t HTTPSocket_HandshakeAnswer(int32_t n, uint32_t state_flags)
{
    switch (n) {
    case 0:
    case TOVA_E_NOMEM:
    case TOVA_E_IOSLEEP:
    case TOVA_E_WOULDBLOCK:
        return n;
    case TOVA_E_SSL_HELLO_REFUSED:
        return TOVA_E_HTTP_TLS_FALLBACK;
    case TOVA_E_SSL_CLOSED:
        return (state_flags & TOVA_SSL_STATE_CLOSE_NOTIFY_RECEIVED) ? TOVA_E_HTTP_SSL_HANDSHAKE : TOVA_E_HTTP_TCP_READ;
    case TOVA_E_SSL_SOCKET_WRITE:
        return TOVA_E_HTTP_TCP_WRITE;
    case TOVA_E_SSL_SOCKET_READ:
        return TOVA_E_HTTP_TCP_READ;
    default:
        return TOVA_E_HTTP_SSL_HANDSHAKE;
    }
}

int32_t HTTPSocket_HandshakeAnswerOlder(int32_t n, uint32_t state_flags)
{
    if (n != TOVA_E_SSL_CLOSED)
        return n;
    return (state_flags & TOVA_SSL_STATE_CLOSE_NOTIFY_RECEIVED) ? TOVA_E_HTTP_SSL_HANDSHAKE : TOVA_E_HTTP_TCP_READ;
}

// Asks for all three items and gives each result a defined value. It has to run before
// THTTPStreamSSLInfo_Tidy, which deletes whatever fCertList holds.
void THTTPStreamSSLInfo_Init(THTTPStreamSSLInfo* info)
{
    info->fWanted = 0x7;
    info->fMajor = 3;
    info->fMinor = 0;
    info->fCipherSuite = -1;
    info->fVerification = 0;
    info->fCertList = nullptr;
}

void THTTPStreamSSLInfo_Tidy(THTTPStreamSSLInfo* info)
{
    TCertList_Delete(info->fCertList);
    info->fCertList = nullptr;
}

// The three TLS procedures stay nil here, and the callers of them test for that. The user value is
// the pool's own slot array, which PoolOfSlots depends on, so a pool must not be moved in memory
// after this.
void THTTPStreamPool_InitTCPProcs(THTTPStreamPool* self)
{
    self->fTCPProcs = THTTPTCPStreamClass{self->fSlots,         iHTTPSocket_Open,         iHTTPSocket_Close,       iHTTPSocket_Connect,
                                          iHTTPSocket_IsConnected,    iHTTPSocket_Read,         iHTTPSocket_Write,       iHTTPSocket_CanReadWrite,
                                          iHTTPSocket_CheckClosed,    iHTTPSocket_CloseNotify,  nullptr,           nullptr,
                                          nullptr};
}

void THTTPStreamPool_InitSSLProcs(THTTPStreamPool* self)
{
    self->fSSLProcs = THTTPTCPStreamClass{self->fSlots,         iHTTPSocket_Open,         iHTTPSocket_Close,       iHTTPSocket_Connect,
                                          iHTTPSocket_IsConnected,    iHTTPSocket_Read,         iHTTPSocket_Write,       iHTTPSocket_CanReadWrite,
                                          iHTTPSocket_CheckClosed,    iHTTPSocket_CloseNotify,  iHTTPSocket_NewSSL,      iHTTPSocket_Handshake,
                                          iHTTPSocket_SSLInfo};
}

namespace {

// A table the pool can run streams with: every connection procedure, and
// for TLS the start and the handshake (the secure-state getter may be nil).
bool UsableTable(const THTTPTCPStreamClass* table, bool tls)
{
    if (!table || !table->fOpen || !table->fClose || !table->fConnect || !table->fIsConnected || !table->fRead ||
        !table->fWrite || !table->fCanReadWrite || !table->fCheckClosed || !table->fCloseNotify)
        return false;
    return !tls || (table->fNewSSL && table->fHandshake);
}

// An open stream keeps the table it was opened with until it closes.
bool TableInUse(const THTTPStreamPool* self, const THTTPTCPStreamClass* kept)
{
    for (const THTTPTCPStream& s : self->fStreams)
        if (s.fClass == kept && (s.fFlags & TOVA_HTTP_TCPSTREAM_OPENED))
            return true;
    return false;
}

tova_bool Install(THTTPStreamPool* self, THTTPTCPStreamClass* kept, const THTTPTCPStreamClass* table, bool tls)
{
    if (!UsableTable(table, tls) || TableInUse(self, kept))
        return tova_false;
    *kept = *table;
    // A table without a user value of its own works on the pool's slots.
    if (!kept->fUser)
        kept->fUser = self->fSlots;
    // A plain table loses any TLS procedures it came with, so a plain stream can neither start TLS
    // nor answer the secure-state getters.
    if (!tls) {
        kept->fNewSSL = nullptr;
        kept->fHandshake = nullptr;
        kept->fSSLInfo = nullptr;
    }
    return tova_true;
}

}  // namespace

tova_bool THTTPStreamPool_SetTCPProcs(THTTPStreamPool* self, const THTTPTCPStreamClass* table)
{
    return Install(self, &self->fTCPProcs, table, false);
}

tova_bool THTTPStreamPool_SetSSLProcs(THTTPStreamPool* self, const THTTPTCPStreamClass* table)
{
    return Install(self, &self->fSSLProcs, table, true);
}

// Sends the proxy's tunnel request, over several calls if need be; the caller must pass the same
// request each time, since only an offset is kept between calls. Without a proxy the tunnel is
// ready at once and nothing is sent. After TOVA_E_OK for a sent or skipped request, a further call
// answers TOVA_E_GENERIC.
int32_t THTTPStreamPool_ProxyConnect(THTTPStreamPool* self, int32_t desc, TString request)
{
    int32_t answer;
    THTTPTCPStream* s = PendingTunnelStream(self, desc, &answer);
    if (!s)
        return answer;
    THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    if (s->fTunnelState == TOVA_HTTP_TUNNEL_NONE) {
        StreamPool_Observe(self, entry, nullptr, 9);
        StreamPool_Observe(self, s, nullptr, 7);
        if (!(s->fFlags & TOVA_HTTP_TCPSTREAM_PROXY)) {
            s->fTunnelState = TOVA_HTTP_TUNNEL_READY;
            StreamPool_Observe(self, entry, nullptr, 13);
            return TOVA_E_OK;
        }
        s->fTunnelState = TOVA_HTTP_TUNNEL_SENDING;
        // While sending, fBufOfs and fBufLen count through the request text and not through
        // fBuffer: bytes sent and bytes left.
        s->fBufOfs = 0;
        s->fBufLen = request ? TString_Length(request) : 0;
        StreamPool_Observe(self, entry, nullptr, 10);
        StreamPool_Log(self, "THTTPStreamPool_ProxyConnect() SSL: proxy tunneling");
    } else if (s->fTunnelState != TOVA_HTTP_TUNNEL_SENDING) {
        TOVA_ASSERT(s->fTunnelState == TOVA_HTTP_TUNNEL_SENDING);
        return TOVA_E_GENERIC;
    }
    int32_t n;
    {
        TovaLocked<const char, TString> text(request);
        n = s->fClass->fWrite(s->fClass->fUser, s->fTCPDesc, text.get() + s->fBufOfs, s->fBufLen);
    }
    if (n < 0) {
        if (n != TOVA_E_WOULDBLOCK && n != TOVA_E_IOSLEEP)
            StreamPool_Log(self, "THTTPStreamPool_ProxyConnect(): SSL Tunneling: returns error %d", n);
        return n;
    }
    // With a 120-byte request of which 50 bytes are taken, the offset becomes 50 and 70 remain, so
    // the answer is TOVA_E_WOULDBLOCK and the next call goes on from byte 50. The request timer
    // starts afresh after each write that did not fail.
    s->fBufOfs += n;
    s->fBufLen -= n;
    THTTPStreamTimer_Start(&entry->fTimer, TOVA_HTTP_STREAM_TMEV_REQ);
    if (s->fBufLen > 0)
        return TOVA_E_WOULDBLOCK;
    // Both counters go back to 0 because IsProxyConnected now uses them for fBuffer and appends
    // the proxy's answer at fBufLen.
    s->fTunnelState = TOVA_HTTP_TUNNEL_WAITING;
    s->fBufOfs = 0;
    s->fBufLen = 0;
    StreamPool_Log(self, "THTTPStreamPool_ProxyConnect(): Set Timer");
    StreamPool_Observe(self, entry, nullptr, 11);
    return TOVA_E_OK;
}

// Gathers the proxy's answer over as many calls as it takes and judges its status line. TOVA_E_OK
// does not by itself mean that the tunnel stands: a 407 also gives it, with the state still
// WAITING, so the caller has to look at the tunnel state or the stream's flags.
int32_t THTTPStreamPool_IsProxyConnected(THTTPStreamPool* self, int32_t desc, const uint8_t** out_header,
                                         int32_t* out_length)
{
    if (out_length)
        *out_length = -1;
    if (out_header)
        *out_header = nullptr;
    int32_t answer;
    THTTPTCPStream* s = PendingTunnelStream(self, desc, &answer);
    if (!s)
        return answer;
    TOVA_ASSERT(s->fTunnelState == TOVA_HTTP_TUNNEL_WAITING);
    if (s->fTunnelState != TOVA_HTTP_TUNNEL_WAITING)
        return TOVA_E_HTTP_SSL_CONNECT;
    TOVA_ASSERT(!(s->fFlags & TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER));
    THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    if (s->fBufLen >= TOVA_HTTP_STREAM_BUFFER)
        return TOVA_E_HTTP_SSL_CONNECT;  // the answer's header is too long
    const int32_t n =
        s->fClass->fRead(s->fClass->fUser, s->fTCPDesc, s->fBuffer + s->fBufLen, TOVA_HTTP_STREAM_BUFFER - s->fBufLen);
    if (n == 0) {
        s->fFlags |= TOVA_HTTP_TCPSTREAM_CLOSED_BY_SERVER;
        return TOVA_E_HTTP_TCP_READ;
    }
    if (n == TOVA_E_WOULDBLOCK || n == TOVA_E_IOSLEEP)
        return n;
    if (n < 0) {
        StreamPool_Log(self, "\tSSL Tunneling: TCPReadPeer() returns error %d", n);
        return TOVA_E_HTTP_TCP_READ;
    }
    THTTPStreamTimer_NoteResponse(&entry->fTimer, n);
    StreamPool_Log(self, "THTTPStreamPool_IsProxyConnected(): Set Timer");
    s->fBufLen += n;
    // The search covers everything gathered so far, so a header end split between two reads is
    // still found. Until then the bytes stay in the buffer and the caller is asked to come back.
    const int32_t header = HTTPHeader_FindEnd(s->fBuffer, s->fBufLen);
    if (header < 0)
        return TOVA_E_WOULDBLOCK;
    if (out_length)
        *out_length = header;
    // The address points into the stream's own buffer, so the caller must not free it and must use
    // it before the stream reads again.
    if (out_header)
        *out_header = s->fBuffer;
    StreamPool_Log(self, "THTTPStreamPool_IsProxyConnected() SSL: header %-.20s", reinterpret_cast<const char*>(s->fBuffer));
    // Finds the status code on the first line only. In "HTTP/1.0 200 OK" the line is 15 long and
    // the first space is at 8; skipping blanks puts `at` on 9, which leaves 6 characters, enough
    // for a three-digit code. A line without a space is no status line and fails the tunnel.
    int32_t line = 0;
    while (line < s->fBufLen && s->fBuffer[line] != '\r' && s->fBuffer[line] != '\n')
        ++line;
    const uint8_t* space = static_cast<const uint8_t*>(memchr(s->fBuffer, ' ', size_t(line)));
    if (!space)
        return TOVA_E_HTTP_SSL_CONNECT;
    int32_t at = int32_t(space - s->fBuffer);
    while (at < line && (s->fBuffer[at] == ' ' || s->fBuffer[at] == '\t'))
        ++at;
    const bool has_status = line - at >= 3;
    if (has_status && memcmp(s->fBuffer + at, "200", 3) == 0) {
        // The proxy's answer is used up, so the buffer is emptied; otherwise its bytes would be
        // taken for the start of the server's response.
        s->fBufOfs = 0;
        s->fBufLen = 0;
        s->fTunnelState = TOVA_HTTP_TUNNEL_READY;
        THTTPStreamTimer_Reset(&entry->fTimer);
        StreamPool_Observe(self, entry, nullptr, 13);
        return TOVA_E_OK;
    }
    if (has_status && memcmp(s->fBuffer + at, "407", 3) == 0) {
        s->fFlags |= TOVA_HTTP_TCPSTREAM_PROXY_AUTH;  // the bytes stay: the answer is read as a response
        return TOVA_E_OK;
    }
    // Any other status is a refusal. The flag tells it apart from the other failures that share
    // TOVA_E_HTTP_SSL_CONNECT, such as an answer that is too long or malformed.
    s->fBufOfs = 0;
    s->fBufLen = 0;
    s->fFlags |= TOVA_HTTP_TCPSTREAM_PROXY_REFUSED;
    return TOVA_E_HTTP_SSL_CONNECT;
}

// Answers -1 for a bad index or an entry without a stream, which no tunnel state equals.
int32_t THTTPStreamPool_TunnelState(THTTPStreamPool* self, int32_t desc)
{
    if (desc < 0 || desc >= TOVA_HTTP_STREAM_MAX_ENTRIES || !self->fEntries[desc].fPStream)
        return -1;
    const THTTPTCPStream* s = self->fEntries[desc].fPStream;
    // A reused kept-alive connection is tunnelled and secured already.
    if ((s->fFlags & TOVA_HTTP_TCPSTREAM_KEEPALIVE) && (s->fFlags & TOVA_HTTP_TCPSTREAM_SSL))
        return TOVA_HTTP_TUNNEL_SECURED;
    return s->fTunnelState;
}

int32_t THTTPStreamPool_StartSSL(THTTPStreamPool* self, int32_t desc, uint32_t tls_flags)
{
    int32_t answer;
    THTTPTCPStream* s = PendingTunnelStream(self, desc, &answer);
    if (!s)
        return answer;
    // Whatever kept the TSSL from being made, the connection is closed and the caller gets
    // TOVA_E_NOMEM. The entry then has no stream, so it must connect again before any further
    // step.
    if (iTHTTPTCPStream_NewSSL(s, tls_flags) != 0) {
        GiveUp(self, &self->fEntries[desc], s);
        return TOVA_E_NOMEM;
    }
    // The handshake is part of connecting: a server that takes the
    // connection and never answers the hello must not hold the load for ever.
    THTTPStreamTimer_Start(&self->fEntries[desc].fTimer, TOVA_HTTP_STREAM_TMEV_CONNECT);
    return TOVA_E_OK;
}

// Called again on each turn until it stops asking for more time. A hard failure is only reported:
// the stream stays open with its entry, and closing it is left to the caller.
int32_t THTTPStreamPool_IsHandshakeFinished(THTTPStreamPool* self, int32_t desc)
{
    int32_t answer;
    THTTPTCPStream* s = PendingTunnelStream(self, desc, &answer);
    if (!s)
        return answer;
    StreamPool_Log(self, "THTTPStreamPool_IsHandshakeFinished()");
    const int32_t n = s->fClass->fHandshake ? s->fClass->fHandshake(s->fClass->fUser, s->fTCPDesc) : -1;
    if (n < 0) {
        if (n != TOVA_E_WOULDBLOCK && n != TOVA_E_IOSLEEP)
            StreamPool_Log(self, "THTTPStreamPool_IsHandshakeFinished() desc = %d(%d) error = %d", desc,
                int32_t(s - self->fStreams), n);
        else if (TSSL_IsAwaitingHost(THTTPStreamPool_SSLOf(self, desc)))
            // The time the user takes to answer does not count: the timer
            // stands still until the handshake goes on. (Started afresh at
            // each call instead, it ran out unseen while the loop slept, and
            // the time-out struck before the answer could be taken.)
            THTTPStreamPool_SuspendTimer(self, desc);
        else
            THTTPStreamPool_ResumeTimer(self, desc);
        return n;
    }
    // The connect timer started by StartSSL has done its work; left running, it could strike
    // during the request.
    THTTPStreamTimer_Reset(&self->fEntries[desc].fTimer);
    s->fTunnelState = TOVA_HTTP_TUNNEL_SECURED;
    StreamPool_Observe(self, &self->fEntries[desc], nullptr, 14);
    StreamPool_Observe(self, &self->fEntries[desc], nullptr, 3);
    StreamPool_Log(self, "THTTPStreamPool_IsHandshakeFinished()\tdesc = %d(%d) connected", desc, int32_t(s - self->fStreams));
    return TOVA_E_OK;
}

// The outputs are written only when the answer is true, so a caller must not read them otherwise.
tova_bool THTTPStreamPool_SSLVersion(THTTPStreamPool* self, int32_t desc, uint16_t* out_major, uint16_t* out_minor)
{
    THTTPStreamSSLInfo info;
    const bool found = Getter(self, desc, 0x1, &info) != 0;
    if (found) {
        *out_major = info.fMajor;
        *out_minor = info.fMinor;
    }
    THTTPStreamSSLInfo_Tidy(&info);
    return found ? tova_true : tova_false;
}

tova_bool THTTPStreamPool_SSLCipherSuite(THTTPStreamPool* self, int32_t desc, int32_t* out_suite)
{
    THTTPStreamSSLInfo info;
    const bool found = Getter(self, desc, 0x2, &info) != 0;
    if (found)
        *out_suite = info.fCipherSuite;
    THTTPStreamSSLInfo_Tidy(&info);
    return found ? tova_true : tova_false;
}

TCertList* THTTPStreamPool_ServerCertList(THTTPStreamPool* self, int32_t desc)
{
    THTTPStreamSSLInfo info;
    TCertList* list = nullptr;
    if (Getter(self, desc, 0x4, &info)) {
        list = info.fCertList;
        // Takes the list out of info before the tidy-up, which would delete it. The caller now
        // owns the list; nil means that there is none to be had.
        info.fCertList = nullptr;
    }
    THTTPStreamSSLInfo_Tidy(&info);
    return list;
}

// The stream keeps ownership: the pointer is good only until the connection closes, so it should
// be fetched anew rather than kept. It is also nil on an open TLS stream whose TLS start has not
// happened yet.
TSSL* THTTPStreamPool_SSLOf(THTTPStreamPool* self, int32_t desc)
{
    if (desc < 0 || desc >= TOVA_HTTP_STREAM_MAX_ENTRIES)
        return nullptr;
    const THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    const THTTPTCPStream* s = entry->fPStream;
    if (!(entry->fFlags & TOVA_HTTP_ENTRY_OPEN) || !s || !(s->fFlags & TOVA_HTTP_TCPSTREAM_OPENED) ||
        !(s->fFlags & TOVA_HTTP_TCPSTREAM_SSL) || s->fTCPDesc < 0 || s->fTCPDesc >= TOVA_HTTP_STREAM_MAX_STREAMS)
        return nullptr;
    return self->fSlots[s->fTCPDesc].fSSL;
}

// Only compares the pointer and never follows it, so it can also be asked about a TSSL that may
// have been deleted since.
tova_bool THTTPStreamPool_HasSSL(THTTPStreamPool* self, int32_t desc, const TSSL* ssl)
{
    if (desc < 0 || desc >= TOVA_HTTP_STREAM_MAX_ENTRIES)
        return tova_false;
    const THTTPStreamPoolEntry* entry = &self->fEntries[desc];
    const THTTPTCPStream* s = entry->fPStream;
    return (entry->fFlags & TOVA_HTTP_ENTRY_OPEN) && s && (s->fFlags & TOVA_HTTP_TCPSTREAM_OPENED) &&
                   (s->fFlags & TOVA_HTTP_TCPSTREAM_SSL) && s->fTCPDesc >= 0 &&
                   s->fTCPDesc < TOVA_HTTP_STREAM_MAX_STREAMS && self->fSlots[s->fTCPDesc].fSSL == ssl
               ? tova_true
               : tova_false;
}
