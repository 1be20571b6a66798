// HTTP streams, receiving side: collecting and interpreting the response
// header, keep-alive decisions, the plain and chunked body framings beneath
// the content decoder, automatic retries, and the response accessors.
//
// Bytes leave the pool's read buffer only once the stream has used them, so
// a pipelined next response stays there for the next stream.
#include <climits>
#include <cstring>

#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/http/tova_inflate.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

// The pool's whole read buffer, asked for whenever the stream only wants a look at what has
// arrived. ReadChunked relies on the same bound when it decides that a line end can no longer
// come.
constexpr int32_t kLook = TOVA_HTTP_STREAM_BUFFER;
// The header block grows in multiples of this, so a header that arrives in many small pieces does
// not reallocate for each one.
constexpr int32_t kHeaderStep = 16384;

// Indexed by the stream's state, so the order must stay that of the state constants.
// THTTPStream_DebugInfo accepts 0 to 21, the last entry here; a new state needs a name in its
// place and a new bound there.
const char* const kStateNames[] = {
    "TOVA_HTTP_STREAM_ST_NEW", "TOVA_HTTP_STREAM_ST_DORMANT", "TOVA_HTTP_STREAM_ST_REQ_CREATED",
    "TOVA_HTTP_STREAM_ST_REQ_RESOLVE", "TOVA_HTTP_STREAM_ST_REQ_RESOLVING", "TOVA_HTTP_STREAM_ST_REQ_OPEN",
    "TOVA_HTTP_STREAM_ST_REQ_CONNECT", "TOVA_HTTP_STREAM_ST_REQ_CONNECTING", "TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECT",
    "TOVA_HTTP_STREAM_ST_REQ_PROXY_CONNECTING", "TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKING",
    "TOVA_HTTP_STREAM_ST_REQ_SSL_HANDSHAKED", "TOVA_HTTP_STREAM_ST_REQ_SENDING", "TOVA_HTTP_STREAM_ST_REQ_SENT",
    "TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING", "TOVA_HTTP_STREAM_ST_RSP_CONTINUE",
    "TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVING", "TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED",
    "TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING", "TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED",
    "TOVA_HTTP_STREAM_ST_OBSOLETE", "TOVA_HTTP_STREAM_ST_DELETE"};

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }


// "HTTP/1." (any case), one or more digits, then a control character or a blank.
bool IsStatusLine(const uint8_t* bytes, int32_t count)
{
    // Nine bytes are the least that can pass: the seven of "HTTP/1.", one digit, and the character
    // that ends the number, as in "HTTP/1.1 ".
    if (count < 9 || !tova_ss_istreq_ss(reinterpret_cast<const char*>(bytes), 7, "HTTP/1.", 7))
        return false;
    int32_t i = 7;
    while (i < count && bytes[i] >= '0' && bytes[i] <= '9')
        ++i;
    // The number must be ended by a character that is present. Digits running up to the end of the
    // bytes do not pass, nor does a letter behind them.
    return i > 7 && i < count && (bytes[i] <= ' ' || bytes[i] == 0x7F);
}

// The class's own limit only counts when it is positive and below TOVA_HTTP_MAX_HEADER_BYTES;
// zero, a negative or a larger value gives that maximum.
int32_t Limit(const HTTPStreamClass* self)
{
    return self->fMaxResponseHeaderLen > 0 && self->fMaxResponseHeaderLen < TOVA_HTTP_MAX_HEADER_BYTES
               ? self->fMaxResponseHeaderLen
               : TOVA_HTTP_MAX_HEADER_BYTES;
}

// Grows the header block to hold `needed` bytes and a NUL, in whole steps.
bool GrowHeader(THTTPStream* stream, int32_t needed)
{
    // Rounds up with the NUL counted in: 16383 bytes need 16384 and fit one step, while 16384
    // bytes need 16385 and get 32768.
    const int32_t size = ((needed + 1 + kHeaderStep - 1) / kHeaderStep) * kHeaderStep;
    TovaMemoryFromScope from(TOVA_MEMFROM_HTTP_RECEIVED_HEADER);
    if (!stream->fHeader) {
        stream->fHeader = tova_std_vhandle_alloc(size);
        return stream->fHeader != tova_vhandle_nil;
    }
    // Comes after the nil test, as a stream without a block has no size to ask for. A block that
    // is already large enough is left alone and never shrunk here.
    if (tova_std_vhandle_size(stream->fHeader) >= needed + 1)
        return true;
    return tova_std_vhandle_realloc(stream->fHeader, size) != 0;
}

// Writes behind the bytes already stored but does not advance fHeaderBufLen; the caller does that
// once it knows how many of the new bytes belong to the header. GrowHeader must have made room for
// the count and the NUL first.
void AppendToHeader(THTTPStream* stream, const uint8_t* bytes, int32_t count)
{
    TovaLocked<char, TString> block(stream->fHeader);
    memcpy(block.get() + stream->fHeaderBufLen, bytes, size_t(count));
    block.get()[stream->fHeaderBufLen + count] = 0;
}

// The pool's entry and the stream's flag change together. Interpret later reads the flag to see
// whether a header line has already decided, so setting one without the other would let the two
// disagree. A value of -1 stands for a limit the server has not named.
void KeepAliveOn(THTTPStream* stream, int32_t timeout, int32_t maximum)
{
    THTTPStreamPool_SetKeepAlive(&stream->fClass->fPool, stream->fDesc, tova_true, timeout, maximum);
    stream->fFlags |= TOVA_HTTP_STREAM_KEEPALIVE;
}

void KeepAliveOff(THTTPStream* stream)
{
    THTTPStreamPool_SetKeepAlive(&stream->fClass->fPool, stream->fDesc, tova_false, -1, -1);
    stream->fFlags &= ~TOVA_HTTP_STREAM_KEEPALIVE;
}

// Reads "timeout=" and "maxreq=" items (separated by blanks and commas).
void ReadKeepAliveItems(THTTPStream* stream, const char* value, int32_t length)
{
    // For "timeout=15, max=100" the first item gives 15 * 1000 - 500 = 14500 ms and the second is
    // passed over, as only "maxreq=" is known here. Values land in the stream's fields; handing
    // them to the pool is left to the callers.
    int32_t i = 0;
    while (i < length) {
        while (i < length && (value[i] == ' ' || value[i] == ',' || value[i] == '\t'))
            ++i;
        const int32_t start = i;
        while (i < length && value[i] != ' ' && value[i] != ',' && value[i] != '\t')
            ++i;
        const char* item = value + start;
        const int32_t n = i - start;
        int32_t which = -1, skip = 0;
        if (tova_ss_iprefix_cs(item, n, "timeout=")) {
            which = 0;
            skip = 8;
        } else if (tova_ss_iprefix_cs(item, n, "maxreq=")) {
            which = 1;
            skip = 7;
        }
        // The index already stands behind the item, so passing over an unknown or empty one still
        // moves the loop on.
        if (which < 0 || n <= skip)
            continue;
        int32_t number = 0, digits = 0;
        // No further digit is taken once the number has reached a million, so it stays below ten
        // million and cannot overflow. Times 1000 it may still exceed 32 bits, hence the 64-bit
        // product and the clamp below.
        for (int32_t k = skip; k < n && item[k] >= '0' && item[k] <= '9' && number < 1000000; ++k, ++digits)
            number = number * 10 + (item[k] - '0');
        // An item such as "timeout=x" has no digits and leaves the earlier value in place, where a
        // zero would mean that nothing is kept.
        if (!digits)
            continue;
        if (which == 0) {
            // Half a second early, so that the server's close comes after
            // ours; a time-out of 0 keeps nothing rather than forever.
            const int64_t ms = int64_t(number) * 1000 - 500;
            stream->fKeepAliveTimeout = ms < 0 ? 0 : ms > INT32_MAX ? INT32_MAX : int32_t(ms);
        } else {
            stream->fKeepAliveMax = number;
        }
    }
}

// Items take effect in the order listed. With blanks_too, a blank ends an item as a comma does,
// and whatever follows "Keep-Alive" is also read for its time-out and request limit.
void ConnectionItems(THTTPStream* stream, const char* value, int32_t length, bool blanks_too)
{
    int32_t i = 0;
    // Runs once more at i == length so that the last item, which no comma ends, is handled too;
    // the increment below then ends the loop. An empty value gives one empty item and changes
    // nothing.
    while (i <= length) {
        const int32_t start = i;
        while (i < length && value[i] != ',' && !(blanks_too && value[i] == ' '))
            ++i;
        const char* item = value + start;
        int32_t n = i - start;
        tova_ss_trim(&item, &n);
        ++i;
        if (n <= 0)
            continue;
        if (tova_ss_istreq_cs(item, n, "close")) {
            // The separate close flag matters for HTTP/1.1: without it Interpret would see no
            // keep-alive flag and turn the connection's default reuse on again.
            KeepAliveOff(stream);
            stream->fFlags |= TOVA_HTTP_STREAM_CLOSE;
        } else if (tova_ss_istreq_cs(item, n, "Keep-Alive")) {
            // The index has been moved past the separator already, so i - 1 is the separator
            // itself, or the end of the value after the last item. The remaining length is
            // therefore never negative.
            if (blanks_too)
                ReadKeepAliveItems(stream, value + i - 1, length - (i - 1));
            // Uses the limits known so far. If the Keep-Alive line comes only after this one,
            // InterpretLine calls KeepAliveOn again with the new values, so the order of the two
            // lines does not matter.
            KeepAliveOn(stream, stream->fKeepAliveTimeout, stream->fKeepAliveMax);
        }
    }
}

// Decoders one body may need: codings stacked deeper than this are no
// sound server's and would only multiply the memory a response can take.
constexpr int32_t kMaxCodings = 4;

// The codings a Content-Encoding value lists, in the order they were
// applied, each line adding to those of the lines before it. The first one
// listed is decoded last, so its decoder is the stream's and each later one
// feeds the one before. A coding not known leaves the body as it came.
int32_t AddCodings(THTTPStream* stream, const char* value, int32_t length)
{
    // For "deflate, gzip" the deflate decoder becomes fInflate and the gzip decoder its fSource:
    // bytes off the connection pass gzip first, then deflate, then reach the caller.
    for (int32_t at = 0; at < length;) {
        int32_t end = at;
        while (end < length && value[end] != ',')
            ++end;
        int32_t first = at, last = end;
        while (first < last && (value[first] == ' ' || value[first] == '\t'))
            ++first;
        while (last > first && (value[last - 1] == ' ' || value[last - 1] == '\t'))
            --last;
        at = end + 1;
        const char* item = value + first;
        const int32_t size = last - first;
        if (size == 0 || tova_ss_istreq_cs(item, size, "identity"))
            continue;
        int32_t kind = TOVA_INFLATE_IDENTITY;
        // Compared by prefix, so a name followed by parameters still matches.
        if (tova_ss_iprefix_cs(item, size, "gzip") || tova_ss_iprefix_cs(item, size, "x-gzip"))
            kind = TOVA_INFLATE_GZIP;
        else if (tova_ss_iprefix_cs(item, size, "deflate"))
            kind = TOVA_INFLATE_DEFLATE;
        // One unknown coding makes the decoders already set up useless, as its output is what they
        // would need. The chain goes and both flags are cleared, so the rest of the stream treats
        // the body as plain bytes.
        if (kind == TOVA_INFLATE_IDENTITY) {
            TInflateStream_Delete(stream->fInflate);
            stream->fInflate = nullptr;
            stream->fFlags &= ~(TOVA_HTTP_STREAM_GZIP | TOVA_HTTP_STREAM_DEFLATE);
            return TOVA_E_OK;
        }
        // Set even when decoding is switched off, so that the stream still records that its body
        // is coded. In that case no decoder is made and the content length stays usable, since the
        // bytes are passed on as they came.
        stream->fFlags |= TOVA_HTTP_STREAM_CODED;
        if (stream->fFlags & TOVA_HTTP_STREAM_NO_DECODE)
            continue;
        int32_t decoders = 0;
        TInflateStream* last_fed = nullptr;
        // Finds the end of the chain, where the next decoder belongs, and counts its members. As
        // it starts from the stream's own chain, codings from earlier header lines count towards
        // the limit too: four are accepted, a fifth is refused.
        for (TInflateStream* d = stream->fInflate; d && d->fKind != TOVA_INFLATE_IDENTITY; d = d->fSource) {
            last_fed = d;
            ++decoders;
        }
        if (decoders >= kMaxCodings)
            return TOVA_E_NOTSUPPORTED;
        TInflateStream* decoder = InflateStream_New(kind);
        if (!decoder)
            return TOVA_E_NOMEM;
        if (last_fed) {
            last_fed->fSource = decoder;
        } else {
            // There is no real decoder yet; an identity one may be standing there and is replaced.
            TInflateStream_Delete(stream->fInflate);
            stream->fInflate = decoder;
        }
        stream->fFlags |= kind == TOVA_INFLATE_GZIP ? TOVA_HTTP_STREAM_GZIP : TOVA_HTTP_STREAM_DEFLATE;
        // The decoded size cannot be known in advance. The length on the wire stays in
        // fResponseLen, which ReadPlain uses to find the end of the coded body.
        stream->fContentLength = -1;
    }
    return TOVA_E_OK;
}

// One header line by its token; a failure to keep for after the header.
int32_t InterpretLine(THTTPStream* stream, int32_t token, const char* value, int32_t length)
{
    // A failure does not end the header: Interpret keeps the first one and goes on with the lines
    // that follow, so framing and connection handling are settled before it is reported.
    HTTPStreamClass* self = stream->fClass;
    switch (token) {
    case TOVA_HPHDR_CONNECTION:
        ConnectionItems(stream, value, length, false);
        return TOVA_E_OK;
    case TOVA_HPHDR_TRANSFER_ENCODING:
        // Chunked framing wins over a length in either order of the lines: a length read earlier
        // is erased here, and one that comes later is ignored because the flag is set.
        if (tova_ss_iprefix_cs(value, length, "chunked")) {
            stream->fFlags |= TOVA_HTTP_STREAM_CHUNKED;
            stream->fChunkLeft = 0;
            stream->fContentLength = -1;
            stream->fResponseLen = -1;
        }
        return TOVA_E_OK;
    case TOVA_HPHDR_KEEP_ALIVE:
        // The limits are stored in any case but passed to the pool only if the connection is
        // already marked for reuse; otherwise a later Connection line picks them up.
        ReadKeepAliveItems(stream, value, length);
        if (stream->fFlags & TOVA_HTTP_STREAM_KEEPALIVE)
            KeepAliveOn(stream, stream->fKeepAliveTimeout, stream->fKeepAliveMax);
        return TOVA_E_OK;
    case TOVA_HPHDR_PROXY_CONNECTION:
        if (self->fFlags & TOVA_HTTP_CLASS_PROXY_CONNECTION)
            ConnectionItems(stream, value, length, true);
        return TOVA_E_OK;
    case TOVA_HPHDR_SET_COOKIE: {
        // Only these two failures count against the response. Any other result means just that
        // this cookie was not taken, and the page still loads.
        const int32_t r = HTTPStream_SetCookie(self, stream->fURL, value, length);
        return r == TOVA_E_GENERIC || r == TOVA_E_NOMEM ? r : int32_t(TOVA_E_OK);
    }
    case TOVA_HPHDR_AUTHENTICATION_INFO:
        // The nonce belongs to the credentials this request was sent with, so it goes to the entry
        // behind fAuthNode rather than to one looked up anew. Every failure is reported as the
        // general one.
        if (THTTPAuthCache_TakeNextNonce(&self->fAuthCache, THTTPAuthCache_InfoOfNode(&self->fAuthCache, stream->fAuthNode),
                value, length) != TOVA_E_OK)
            return TOVA_E_GENERIC;
        return TOVA_E_OK;
    case TOVA_HPHDR_PROXY_AUTHENTICATION_INFO:
        if (THTTPAuthCache_TakeNextNonce(&self->fAuthCache,
                THTTPAuthCache_InfoOfNode(&self->fAuthCache, stream->fProxyAuthNode), value, length) != TOVA_E_OK)
            return TOVA_E_GENERIC;
        return TOVA_E_OK;
    case TOVA_HPHDR_CONTENT_ENCODING:
        return AddCodings(stream, value, length);
    case TOVA_HPHDR_CONTENT_LENGTH: {
        // An empty value says nothing, and chunked framing has already been given precedence.
        if (length <= 0 || (stream->fFlags & TOVA_HTTP_STREAM_CHUNKED))
            return TOVA_E_OK;
        // A length below zero frames no body: waiting for the connection's
        // end would hang on a server that keeps it open.
        if (value[0] == '-')
            return TOVA_E_GENERIC;
        // Accumulated in 64 bits and stopped once past INT32_MAX, so a very long row of digits
        // cannot overflow. The loop still runs on, to tell a number that is too large
        // ("2147483648") from one that is no number ("12x").
        int64_t number = 0;
        bool valid = true;
        bool too_long = false;
        for (int32_t i = 0; i < length && valid; ++i) {
            valid = value[i] >= '0' && value[i] <= '9';
            if (!too_long)
                number = number * 10 + (value[i] - '0');
            too_long = too_long || number > INT32_MAX;
        }
        // A length no 32-bit count reaches cannot end its body: read to the
        // close instead, a body cut short would come out complete.
        if (valid && too_long)
            return TOVA_E_GENERIC;
        // Something that is not a number counts as no length at all, so the body runs to the close
        // of the connection.
        stream->fResponseLen = valid ? int32_t(number) : -1;
        // fResponseLen counts bytes on the wire, fContentLength what the caller will get. With
        // gzip and a length of 500 the first is 500 and the second stays -1; AddCodings resets it
        // when the two lines come the other way round.
        if (!(stream->fFlags & (TOVA_HTTP_STREAM_GZIP | TOVA_HTTP_STREAM_DEFLATE)))
            stream->fContentLength = stream->fResponseLen;
        return TOVA_E_OK;
    }
    default:
        return TOVA_E_OK;
    }
}

// "Go on" (100) is not the only interim answer: a server may send others
// (102 Processing, 103 Early Hints) before the final one, and taking one as
// final showed an empty page. 101 ends HTTP on the connection; as nothing
// asks for it, it stays the answer.
bool IsInterimStatus(int32_t code)
{
    return code >= 100 && code < 200 && code != 101;
}

// Turns the collected header block into the stream's fields and picks the next state: RSP_CONTINUE
// for an interim answer, RSP_ENTITY_RECEIVING otherwise. Success is reported as TOVA_E_WOULDBLOCK,
// like any step that leaves more to do. On failure the state stays RSP_HEADER_RECEIVED.
int32_t Interpret(THTTPStream* stream)
{
    HTTPStreamClass* self = stream->fClass;
    THTTPStreamPool* pool = &self->fPool;
    // 1: folded lines become one.
    const int32_t unfolded = tova_inet_unfold_header(stream->fHeader, &stream->fHeaderBufLen);
    if (unfolded != TOVA_E_OK)
        return unfolded;
    // 2-4: the status line.
    int32_t line_end = -1;
    {
        TovaLocked<char, TString> block(stream->fHeader);
        char* text = block.get();
        int32_t at = -1;
        // Whatever stands before the first "HTTP", in any case, is cut off so that all offsets
        // stored below count from the status line.
        for (int32_t i = 0; i + 4 <= stream->fHeaderBufLen; ++i)
            if (tova_ss_istreq_ss(text + i, 4, "HTTP", 4)) {
                at = i;
                break;
            }
        if (at < 0)
            return TOVA_E_GENERIC;
        if (at > 0) {
            // One byte more than the remaining length, to bring the terminating NUL along.
            memmove(text, text + at, size_t(stream->fHeaderBufLen - at + 1));
            stream->fHeaderBufLen -= at;
        }
        const char* lf = static_cast<const char*>(memchr(text, '\n', size_t(stream->fHeaderBufLen)));
        const char* cr = static_cast<const char*>(memchr(text, '\r', size_t(stream->fHeaderBufLen)));
        if (!lf && !cr)
            return TOVA_E_GENERIC;
        // Accepts LF, CR LF or a lone CR as the line's end. In "HTTP/1.1 200 OK" with CR LF the CR
        // is at 15 and the LF at 16, so the line ends at 17 and the fields begin there.
        if (lf && (!cr || lf < cr))
            line_end = int32_t(lf - text) + 1;
        else
            line_end = int32_t(cr - text) + (cr + 1 < text + stream->fHeaderBufLen && cr[1] == '\n' ? 2 : 1);
        stream->fStatusLen = line_end;
        stream->fHeaderOfs = line_end;
        stream->fHeaderLen = stream->fHeaderBufLen - line_end;
        // The version is kept as a code: 1 for HTTP/1.0 and 2 for any other HTTP/1 digit. 0 is
        // used by StepHeaderReceiving for a reply that has no header.
        if (tova_ss_iprefix_cs(text, line_end, "HTTP/1.0"))
            stream->fHTTPVersion = 1;
        else if (tova_ss_iprefix_cs(text, line_end, "HTTP/1.") && line_end > 7 && text[7] >= '0' && text[7] <= '9')
            stream->fHTTPVersion = 2;
        int32_t i = 0;
        while (i < line_end && text[i] != ' ' && text[i] != '\r' && text[i] != '\n')
            ++i;
        while (i < line_end && text[i] == ' ')
            ++i;
        int32_t code = 0, digits = 0;
        // Stops after three digits so that the check below can see a fourth: "2000" is refused,
        // not read as 200.
        for (; digits < 3 && i < line_end && text[i] >= '0' && text[i] <= '9'; ++digits, ++i)
            code = code * 10 + (text[i] - '0');
        // A status line without its code tells nothing of what follows: no
        // status to act on, so no body to show as the page.
        if (digits != 3 || (i < line_end && text[i] >= '0' && text[i] <= '9'))
            return TOVA_E_GENERIC;
        stream->fStatusCode = int16_t(code);
        // Passes over anything attached to the code, so the reason text begins after the next
        // blank. For "HTTP/1.1 200 OK" it starts at 13 and is 2 long; a line without a reason
        // gives length 0.
        while (i < line_end && text[i] != ' ' && text[i] != '\r' && text[i] != '\n')
            ++i;
        while (i < line_end && text[i] == ' ')
            ++i;
        int32_t reason_end = line_end;
        while (reason_end > i && (text[reason_end - 1] == '\r' || text[reason_end - 1] == '\n'))
            --reason_end;
        stream->fReasonOfs = i;
        stream->fReasonLen = reason_end - i;
    }
    // The pool's verdict on the version is kept because the handling of 304 below depends on it.
    stream->fVersionAccepted = THTTPStreamPool_SetHTTPVersion(pool, stream->fDesc, stream->fHTTPVersion);
    // 5-6: the header lines.
    stream->fContentLength = -1;
    // Cleared before the lines are read, so that the decisions in step 8 rest on what this header
    // says and not on an earlier one.
    stream->fFlags &= ~(TOVA_HTTP_STREAM_CHUNKED | TOVA_HTTP_STREAM_KEEPALIVE | TOVA_HTTP_STREAM_CLOSE);
    stream->fKeepAliveTimeout = -1;
    stream->fKeepAliveMax = -1;
    int32_t kept = TOVA_E_OK;
    {
        // Kept locked: the interpretation allocates (cookies, decoders).
        TovaLocked<const char, TString> block(stream->fHeader);
        TInetHeaderScan scan{{block.get() + line_end, stream->fHeaderBufLen - line_end}, {}, {}};
        while (scan.fRest.len > 0) {
            // A false result means either the blank line that ends the header or a line that is no
            // field. The latter is passed over and the scan goes on with the rest, so one bad line
            // does not lose those after it.
            if (!tova_inet_next_header_field(&scan)) {
                const char* p = scan.fRest.s;
                if (scan.fRest.len <= 0 || *p == '\r' || *p == '\n')
                    break;
                continue;
            }
            char name[64];
            // Leaves room for the colon added below. The name is not NUL-terminated, so the lookup
            // gets its length: "Connection" becomes "Connection:" with 11.
            if (scan.fName.len <= 0 || scan.fName.len >= int32_t(sizeof(name)) - 1)
                continue;
            memcpy(name, scan.fName.s, size_t(scan.fName.len));
            name[scan.fName.len] = ':';
            const THTTPHeaderToken* row = HTTPHeader_FindToken(name, scan.fName.len + 1);
            // Lines that are unknown, or that the class's mask does not admit, stay in the stored
            // header but have no effect on the stream.
            if (!row || !HTTPStream_MaskAdmits(self->fResponseHeaderMask, row->fToken.fID))
                continue;
            const int32_t r = InterpretLine(stream, row->fToken.fID, scan.fValue.s, scan.fValue.len);
            // Only the first failure is remembered; later ones are often its consequences.
            if (r != TOVA_E_OK && kept == TOVA_E_OK)
                kept = r;
        }
    }
    // 7: every response is read through a decoder.
    if (!stream->fInflate) {
        // Gives uncoded bodies the same read path as coded ones. A failed allocation does not
        // replace an earlier failure.
        stream->fInflate = InflateStream_New(TOVA_INFLATE_IDENTITY);
        if (!stream->fInflate && kept == TOVA_E_OK)
            kept = TOVA_E_NOMEM;
    }
    // 8: keep-alive and framing.
    const bool chunked = (stream->fFlags & TOVA_HTTP_STREAM_CHUNKED) != 0;
    const bool decoded = (stream->fFlags & (TOVA_HTTP_STREAM_GZIP | TOVA_HTTP_STREAM_DEFLATE)) != 0;
    const bool http11 = stream->fHTTPVersion == 2;
    // HTTP/1.1 keeps the connection unless told otherwise. It is taken here, before the branches
    // below change the flags it is read from.
    const bool default_keep = http11 && !(stream->fFlags & (TOVA_HTTP_STREAM_KEEPALIVE | TOVA_HTTP_STREAM_CLOSE));
    const uint8_t* buffered = nullptr;
    int32_t count = 0;
    tova_bool closed = tova_false;
    // Only a look: nothing leaves the buffer unless the next test recognises it.
    THTTPStreamPool_PeekReadBuf(pool, stream->fDesc, &buffered, &count, &closed);
    if (stream->fStatusCode == 304 && chunked && count >= 5 && memcmp(buffered, "0\r\n\r\n", 5) == 0) {
        // A 304 has no body, yet a server may send the empty chunked ending with it. If it is
        // already here it is removed, or the next response on this connection would begin with
        // these five bytes.
        THTTPStreamPool_SkipReadBuf(pool, stream->fDesc, 5);
        stream->fFlags &= ~TOVA_HTTP_STREAM_CHUNKED;
        if (default_keep)
            KeepAliveOn(stream, -1, -1);
    } else if (stream->fStatusCode == 304) {
        // The header announces framing that a 304 should not have, or the pool did not accept the
        // version. Where the next response would start is then uncertain, so the connection is not
        // reused.
        if (chunked || decoded || !stream->fVersionAccepted || stream->fContentLength > 0) {
            KeepAliveOff(stream);
            if (stream->fContentLength > 0)
                stream->fContentLength = 0;
        } else {
            stream->fContentLength = 0;
            if (default_keep)
                KeepAliveOn(stream, -1, -1);
        }
    } else if (!chunked && !decoded && stream->fContentLength < 0) {
        KeepAliveOff(stream);  // the body ends with the connection
    } else if (default_keep) {
        KeepAliveOn(stream, -1, -1);
    } else if (!http11 && !(stream->fFlags & TOVA_HTTP_STREAM_KEEPALIVE)) {
        // Older versions keep a connection only when the server has said so.
        KeepAliveOff(stream);
    }
    // 9: rejected credentials are asked anew next time, but only while they
    // are still the ones that apply: others entered while the request was on
    // its way were never refused.
    if (stream->fStatusCode == 401 && stream->fAuthNode.fNode) {
        tova_pix node = tova_pix_nil;
        const tova_pix info = THTTPStream_FindServerAuth(stream, stream->fURL, &node);
        // Both the entry and the node must be the ones sent with this request. If the lookup now
        // yields something else, the user has supplied new credentials, and dropping those would
        // discard an answer that was never tried.
        if (info && THTTPAuthCache_InfoOfNode(&self->fAuthCache, stream->fAuthNode) == info &&
            node == stream->fAuthNode.fNode)
            THTTPAuthCache_InvalidateInfo(&self->fAuthCache, info);
        // Cleared whether or not the entry was dropped, so the stream no longer refers to the
        // credentials that were refused.
        stream->fAuthNode = THTTPAuthNodeRef{};
    }
    if (stream->fStatusCode == 407 && stream->fProxyAuthNode.fNode) {
        tova_pix node = tova_pix_nil;
        // The same test as for the server, made against the credentials for the proxy.
        const tova_pix info = THTTPStream_FindProxyAuth(stream, &node);
        if (info && THTTPAuthCache_InfoOfNode(&self->fAuthCache, stream->fProxyAuthNode) == info &&
            node == stream->fProxyAuthNode.fNode)
            THTTPAuthCache_InvalidateInfo(&self->fAuthCache, info);
        stream->fProxyAuthNode = THTTPAuthNodeRef{};
    }
    // These two never have a body, whatever framing the header names: a
    // chunked one waited for chunks that no server sends.
    if ((stream->fStatusCode == 204 || stream->fStatusCode == 304) && stream->fContentLength < 0)
        stream->fContentLength = 0;
    // The framing lines of an answer to HEAD tell of the body a GET would
    // have had; waiting for it would stall and eat the next answer.
    const bool interim = IsInterimStatus(stream->fStatusCode);
    // Interim answers are left out because StepContinue still needs their framing. With a length
    // of 0 the entity step ends at once without touching the connection.
    if (stream->fMethod == TOVA_HTTP_METHOD_HEAD && !interim) {
        stream->fFlags &= ~TOVA_HTTP_STREAM_CHUNKED;
        stream->fContentLength = 0;
    }
    // Reported only now that keep-alive, credentials and framing are settled; the state is left
    // unchanged, so no body is read.
    if (kept != TOVA_E_OK)
        return kept;
    if (interim) {
        // The header-received flag stays off for interim answers, so the accessors go on reporting
        // that there is no response yet.
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_CONTINUE);
    } else {
        stream->fFlags |= TOVA_HTTP_STREAM_HEADER_RECEIVED;
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING);
        // Chunked bodies have no running count of wire bytes: ReadChunked never updates this
        // field, and -1 tells THTTPStream_GetReceiveProgress's caller so.
        stream->fBytesRecv = (stream->fFlags & TOVA_HTTP_STREAM_CHUNKED) ? -1 : 0;
    }
    return TOVA_E_WOULDBLOCK;
}

// Waits for the first byte of the response. The bytes are looked at but not taken, so
// StepHeaderReceiving finds them in the buffer. A close at this point gives TOVA_E_HTTP_TCP_READ,
// which THTTPStream_ReceiveResponse may answer with a retry.
int32_t StepHeaderWaiting(THTTPStream* stream)
{
    void* look = nullptr;
    const int32_t n = THTTPStreamPool_Read(&stream->fClass->fPool, stream->fDesc, &look, kLook, 0);
    if (n < 0)
        return n;
    if (n == 0)
        return TOVA_E_HTTP_TCP_READ;
    THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVING);
    return TOVA_E_WOULDBLOCK;
}

int32_t StepHeaderReceiving(THTTPStream* stream)
{
    HTTPStreamClass* self = stream->fClass;
    THTTPStreamPool* pool = &self->fPool;
    // The second round is only for a reply whose first bytes are too few to judge. Round one looks
    // at what is buffered, and if eight bytes or fewer remain after the blanks, round two asks the
    // network for more. Every other path returns from within the loop.
    for (int32_t round = 0; round < 2; ++round) {
        void* look = nullptr;
        const int32_t n = THTTPStreamPool_Read(pool, stream->fDesc, &look, kLook,
            (round == 0 && !stream->fHeader) ? 0u : uint32_t(TOVA_HTTP_READ_FROM_NETWORK));
        if (n < 0)
            return n;
        if (n == 0)
            return TOVA_E_HTTP_TCP_READ;
        const auto* bytes = static_cast<const uint8_t*>(look);
        int32_t lead = 0;
        // Only the start of a response is examined for blanks and a status line. Once a block
        // exists, all bytes belong to the header until its end is found.
        if (!stream->fHeader) {
            int32_t space = 0;
            while (space < n && IsSpace(bytes[space]))
                ++space;
            bool short_body = false;
            if (n - space <= 8) {
                // The blanks are dropped so that the next look starts at something that can be
                // judged. From here on the bytes seen before are stale, and the buffer is peeked
                // at again below.
                THTTPStreamPool_SkipReadBuf(pool, stream->fDesc, space);
                if (round == 0)
                    continue;
                const uint8_t* rest = nullptr;
                int32_t count = 0;
                tova_bool closed = tova_false;
                if (THTTPStreamPool_PeekReadBuf(pool, stream->fDesc, &rest, &count, &closed) != TOVA_E_OK)
                    return TOVA_E_GENERIC;
                // More may still come, so the state is left as it is and the next call starts over
                // with the bytes still buffered.
                if (!closed)
                    return TOVA_E_WOULDBLOCK;
                // A reply too short for a status line that ends there is a
                // page of a few bytes, unless it is a status line cut short.
                const int32_t word = count < 4 ? count : 4;
                // Compares as many letters as there are, up to four: "HT" or "HTTP/1.1" is a
                // status line that broke off and counts as a lost connection, while "ok" is a
                // body.
                if (count == 0 || tova_ss_istreq_ss(reinterpret_cast<const char*>(rest), word, "HTTP", word))
                    return TOVA_E_HTTP_TCP_READ;
                short_body = true;
            }
            // The short case must be tested first: its blanks have left the buffer, so the pointer
            // from the earlier read may no longer be used.
            if (short_body || !IsStatusLine(bytes + space, n - space)) {
                // No status line: everything that comes is the body.
                THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING);
                // The bytes themselves stay in the pool's buffer, where the body read will find
                // them. There is no header block, so THTTPStream_GetResponseHeader returns nil for
                // such a reply although it counts as received.
                stream->fHTTPVersion = 0;
                stream->fEntityLen = 0;
                stream->fFlags &= ~TOVA_HTTP_STREAM_CHUNKED;
                if (!stream->fInflate)
                    stream->fInflate = InflateStream_New(TOVA_INFLATE_IDENTITY);
                if (!stream->fInflate)
                    return TOVA_E_NOMEM;
                if (THTTPStreamPool_SetHTTPVersion(pool, stream->fDesc, 0)) {
                    stream->fFlags |= TOVA_HTTP_STREAM_HEADER_RECEIVED;
                    stream->fBytesRecv = 0;
                    return TOVA_E_WOULDBLOCK;
                }
                // The pool refused a reply without a header on this connection. The state was
                // already moved to RSP_ENTITY_RECEIVING, by which THTTPStream_ReceiveResponse
                // knows this stall as one to retry.
                KeepAliveOff(stream);
                return TOVA_E_HTTP_PIPELINE_STALL;
            }
            // Blank lines before the status line would read as the header's
            // end: they are passed over, and the header starts at its line.
            lead = space;
        }
        // Collecting: the block grows by whole steps and never past the bound.
        const int32_t taken = n - lead;
        if (!GrowHeader(stream, stream->fHeaderBufLen + taken))
            return TOVA_E_NOMEM;
        // All new bytes are stored before the end is searched for, because the blank line may be
        // split between two reads, with CR LF CR in one and the last LF in the next.
        AppendToHeader(stream, bytes + lead, taken);
        int32_t end;
        {
            TovaLocked<const uint8_t, TString> block(stream->fHeader);
            end = HTTPHeader_FindEnd(block.get(), stream->fHeaderBufLen + taken);
        }
        // No end yet: everything seen belongs to the header, so all of it leaves the buffer, and
        // only now does the stored length advance.
        if (end < 0) {
            THTTPStreamPool_SkipReadBuf(pool, stream->fDesc, n);
            stream->fHeaderBufLen += taken;
            return stream->fHeaderBufLen > Limit(self) ? int32_t(TOVA_E_HTTP_RSP_HEADER_SIZEOVER)
                                                       : int32_t(TOVA_E_WOULDBLOCK);
        }
        // Takes just the header's share. With 1000 bytes stored, 500 new ones and the end at 1200,
        // 200 are skipped; the other 300 are body and stay for the next step.
        THTTPStreamPool_SkipReadBuf(pool, stream->fDesc, lead + end - stream->fHeaderBufLen);
        stream->fEntityOfs = end;
        stream->fEntityLen = 0;
        stream->fHeaderBufLen = end;
        {
            // The block is read as text from here on (unfolding, the stored
            // header, the log): a zero byte inside a value would end it
            // there and lose every line after it, so it becomes a blank.
            TovaLocked<char, TString> block(stream->fHeader);
            char* text = block.get();
            for (char* zero = static_cast<char*>(memchr(text, 0, size_t(end))); zero;
                 zero = static_cast<char*>(memchr(zero, 0, size_t(text + end - zero))))
                *zero = ' ';
            // The block may hold body bytes copied along with the header. The shortened length and
            // this NUL cut them off.
            text[end] = 0;
        }
        (void)tova_std_vhandle_realloc(stream->fHeader, end + 1);  // shrinking keeps the header either way
        // Checked here as well, since the piece that brings the header's end can also carry it
        // over the limit.
        if (stream->fHeaderBufLen > Limit(self))
            return TOVA_E_HTTP_RSP_HEADER_SIZEOVER;
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED);
        return TOVA_E_WOULDBLOCK;
    }
    return TOVA_E_WOULDBLOCK;
}

int32_t StepEntityReceiving(THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count)
{
    // Without room nothing can be delivered, and the state is kept so that a later call with a
    // buffer goes on from here.
    if (length <= 0)
        return TOVA_E_WOULDBLOCK;
    // Tested before any framing, so a 204 or an answer to HEAD ends here even if its header named
    // chunks, and no read is left waiting for bytes that will not come.
    if (stream->fContentLength == 0) {
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED);
        return TOVA_E_WOULDBLOCK;
    }
    if (stream->fInflate)
        return TInflateStream_Read(stream->fInflate, stream, buffer, length, out_count);
    return THTTPStream_ReadBody(stream, buffer, length, out_count);
}

// Interim responses one request takes when the class sets no limit: a
// server that only ever answers "go on" would otherwise hold the load for
// ever, each answer counting as progress. As many as redirects get.
constexpr int32_t kDefaultMaxContinue = 30;

int32_t StepContinue(THTTPStream* stream)
{
    HTTPStreamClass* self = stream->fClass;
    // Zero is a real limit and refuses the first interim answer; only a negative value selects the
    // default, under which thirty pass and the next one fails.
    const int32_t most = self->fMaxContinue >= 0 ? self->fMaxContinue : kDefaultMaxContinue;
    if (stream->fContinueCount >= most)
        return TOVA_E_HTTP_REQ_TOOMANYCONTINUE;
    // A usual interim answer names no framing at all and so has no body. Unlike for a final
    // answer, a missing length does not mean reading to the close, which would swallow the real
    // response.
    const bool body = stream->fContentLength >= 0 ||
                      (stream->fFlags & (TOVA_HTTP_STREAM_CHUNKED | TOVA_HTTP_STREAM_GZIP | TOVA_HTTP_STREAM_DEFLATE));
    if (body && stream->fContentLength != 0) {
        // The interim response's own body is read and dropped first.
        stream->fState = TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING;
        int32_t dropped = 0;
        // A null buffer makes the body readers drop the bytes, at most this many asked for at a
        // time.
        const int32_t r = StepEntityReceiving(stream, nullptr, kLook, &dropped);
        const bool done = stream->fState == TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED;
        stream->fState = TOVA_HTTP_STREAM_ST_RSP_CONTINUE;
        if (!done)
            return r;
    }
    THTTPStream_ClearResponse(stream);
    TInflateStream_Delete(stream->fInflate);
    stream->fInflate = nullptr;
    // Interpret does not clear the coding flags, so one left over would make the final answer look
    // decoded. The length fields below need the same: a stale fResponseLen would end the final
    // body early.
    stream->fFlags &= ~(TOVA_HTTP_STREAM_CHUNKED | TOVA_HTTP_STREAM_LAST_CHUNK | TOVA_HTTP_STREAM_TRAILER |
                        TOVA_HTTP_STREAM_GZIP | TOVA_HTTP_STREAM_DEFLATE | TOVA_HTTP_STREAM_CODED);
    stream->fChunkLeft = 0;
    stream->fResponseLen = -1;
    stream->fContentLength = -1;
    // Goes to receiving rather than waiting, as the next header may already lie in the buffer.
    THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVING);
    ++stream->fContinueCount;
    return TOVA_E_WOULDBLOCK;
}

// Does the work of one state and returns. TOVA_E_WOULDBLOCK covers both "wait for data" and "state
// changed, more to do"; THTTPStream_ReceiveResponse tells them apart by comparing the state before
// and after.
int32_t ReceiveStep(THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count)
{
    switch (stream->fState) {
    case TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING:
        return StepHeaderWaiting(stream);
    case TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVING:
        return StepHeaderReceiving(stream);
    case TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED:
        return Interpret(stream);
    case TOVA_HTTP_STREAM_ST_RSP_CONTINUE:
        return StepContinue(stream);
    case TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING:
        return StepEntityReceiving(stream, buffer, length, out_count);
    case TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED:
        // The connection's read side is given up before the streams are woken, so the one that is
        // next in line can start reading when it runs.
        THTTPStreamPool_FinishRead(&stream->fClass->fPool, stream->fDesc);
        // The next pipelined response may lie in the buffer already.
        HTTPStream_WakeUp(stream->fClass);
        // A body of unknown length now has one: what was counted while it came in.
        if (stream->fContentLength < 0)
            stream->fContentLength = stream->fEntityLen;
        THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_OBSOLETE);
        // The response is finished. Together with the state set above, this ends the loop in
        // THTTPStream_ReceiveResponse.
        return TOVA_E_OK;
    default:
        return TOVA_E_GENERIC;
    }
}

bool UnderWay(int32_t r) { return r == TOVA_E_OK || r == TOVA_E_WOULDBLOCK || r == TOVA_E_IOSLEEP; }

// A body may run past what 32 bits count (a long download to the close): the
// count stops at the largest value, as a negative one would read as unknown.
void Count(int32_t* io_count, int32_t n) { *io_count = *io_count > INT32_MAX - n ? INT32_MAX : *io_count + n; }

// Only marks the end. Giving up the connection happens in the next ReceiveStep, so StepContinue
// can use the same readers for an interim body without releasing anything.
void BodyComplete(THTTPStream* stream) { THTTPStream_SetState(stream, TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED); }

int32_t ReadPlain(THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count)
{
    THTTPStreamPool* pool = &stream->fClass->fPool;
    int32_t asked = length;
    if (stream->fResponseLen >= 0) {
        // With a length of 1000 and 900 received, a 4096-byte request is cut to 100. Without this
        // the read would run into the next pipelined response and hand it out as part of this
        // body.
        const int32_t left = stream->fResponseLen - stream->fBytesRecv;
        if (left <= 0) {
            BodyComplete(stream);
            return TOVA_E_WOULDBLOCK;
        }
        if (left < asked)
            asked = left;
    }
    int32_t n;
    // With a buffer the bytes go straight into it; without one they are looked at and dropped from
    // the pool's buffer.
    if (buffer) {
        n = THTTPStreamPool_ReadDirect(pool, stream->fDesc, buffer, asked);
    } else {
        void* look = nullptr;
        n = THTTPStreamPool_Read(pool, stream->fDesc, &look, asked, 0);
        if (n > 0)
            THTTPStreamPool_SkipReadBuf(pool, stream->fDesc, n);
    }
    if (n == 0) {
        // The server has closed the connection: however the body turns out,
        // the next request must not be sent on it.
        KeepAliveOff(stream);
        // A known length that was not reached means a broken transfer. With no length (-1) the
        // close is the regular end of the body.
        if (stream->fEntityLen < stream->fContentLength)
            return TOVA_E_HTTP_TCP_READ;
        BodyComplete(stream);
        return TOVA_E_WOULDBLOCK;
    }
    if (n < 0)
        return n;
    Count(&stream->fBytesRecv, n);
    Count(&stream->fEntityLen, n);
    *out_count = n;
    // Finishes with the last byte. Waiting for another read would stall on a connection that the
    // server keeps open. A decoded body has no content length and ends by fResponseLen above, or
    // by the close.
    if (!(stream->fFlags & (TOVA_HTTP_STREAM_GZIP | TOVA_HTTP_STREAM_DEFLATE)) && stream->fContentLength >= 0 &&
        stream->fEntityLen >= stream->fContentLength)
        BodyComplete(stream);
    return TOVA_E_WOULDBLOCK;
}

// The chunk-size line's value; false for no hexadecimal number or one that
// does not fit 31 bits.
bool ChunkSize(const char* line, int32_t length, int32_t* out_size)
{
    // Extensions behind a semicolon are ignored: "1A;name=x" gives 1A, which is 26.
    const char* semi = static_cast<const char*>(memchr(line, ';', size_t(length)));
    int32_t n = semi ? int32_t(semi - line) : length;
    tova_ss_trim(&line, &n);
    if (n <= 0)
        return false;
    int64_t size = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t digit = tova_hex_value(uint8_t(line[i]));
        if (digit < 0)
            return false;
        size = size * 16 + digit;
        // Checked after every digit, so the 64-bit value cannot overflow however many digits
        // follow. "7FFFFFFF" is the largest size accepted.
        if (size > INT32_MAX)
            return false;
    }
    *out_size = int32_t(size);
    return true;
}

// Resumable at any point: between calls only fChunkLeft and the last-chunk and trailer flags are
// kept, while an incomplete line stays in the pool's buffer. For "5", "hello", "0" and an empty
// line, it reads the size, copies five bytes, passes the line end behind them, notes the last
// chunk and completes at the empty line.
int32_t ReadChunked(THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count)
{
    HTTPStreamClass* self = stream->fClass;
    THTTPStreamPool* pool = &self->fPool;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t position = 0;
    for (;;) {
        // Between chunks the input is read by lines; with data left in a chunk this loop is
        // skipped.
        while (stream->fChunkLeft == 0) {
            const uint8_t* bytes = nullptr;
            int32_t count = 0;
            tova_bool closed = tova_false;
            if (THTTPStreamPool_PeekReadBuf(pool, stream->fDesc, &bytes, &count, &closed) != TOVA_E_OK)
                return TOVA_E_GENERIC;
            const auto* lf = static_cast<const uint8_t*>(memchr(bytes, '\n', size_t(count)));
            if (!lf) {
                // A line end must come within the pool's buffer.
                if (count >= TOVA_HTTP_STREAM_BUFFER || closed)
                    return closed && count < TOVA_HTTP_STREAM_BUFFER ? int32_t(TOVA_E_HTTP_TCP_READ)
                                                                     : int32_t(TOVA_E_GENERIC);
                void* look = nullptr;
                // Brings more bytes into the buffer without consuming those there, so the line is
                // examined again as a whole.
                const int32_t n =
                    THTTPStreamPool_Read(pool, stream->fDesc, &look, kLook, TOVA_HTTP_READ_FROM_NETWORK);
                if (n == 0)
                    return TOVA_E_HTTP_TCP_READ;
                if (n < 0) {
                    *out_count = position;
                    // Data already copied in this call is delivered first, and a mere wait becomes
                    // an ordinary partial result. A real failure is passed on even then.
                    return position > 0 && UnderWay(n) ? int32_t(TOVA_E_WOULDBLOCK) : n;
                }
                int32_t now = 0;
                THTTPStreamPool_PeekReadBuf(pool, stream->fDesc, nullptr, &now, nullptr);
                // If the buffer has not grown, trying again at once would only spin.
                if (now <= count)
                    return TOVA_E_WOULDBLOCK;
                continue;
            }
            // For "1A" with CR LF the LF is at 3: four bytes leave the buffer, and two are the
            // text.
            const int32_t with_end = int32_t(lf - bytes) + 1;
            int32_t text_length = with_end - 1;
            if (text_length > 0 && bytes[text_length - 1] == '\r')
                --text_length;
            // An empty line has two meanings: behind chunk data it is just that data's line end,
            // but after the last chunk it ends the body.
            if (text_length == 0) {
                THTTPStreamPool_SkipReadBuf(pool, stream->fDesc, with_end);
                if (stream->fFlags & TOVA_HTTP_STREAM_LAST_CHUNK) {
                    *out_count = position;
                    BodyComplete(stream);
                    return TOVA_E_WOULDBLOCK;
                }
                continue;
            }
            // After the last chunk, a line with text is a trailer field. Its full length, line end
            // included, is set as if it were chunk data, so the code below can take it even when
            // it arrives in pieces.
            if (stream->fFlags & TOVA_HTTP_STREAM_LAST_CHUNK) {
                stream->fFlags |= TOVA_HTTP_STREAM_TRAILER;
                stream->fChunkLeft = with_end;
                break;
            }
            int32_t size = 0;
            if (!ChunkSize(reinterpret_cast<const char*>(bytes), text_length, &size))
                return TOVA_E_GENERIC;
            THTTPStreamPool_SkipReadBuf(pool, stream->fDesc, with_end);
            // Size zero does not end the body yet: trailer lines and the closing empty line must
            // be read first, or they would be left for the next response.
            if (size == 0)
                stream->fFlags |= TOVA_HTTP_STREAM_LAST_CHUNK;
            else
                stream->fChunkLeft = size;
        }
        int32_t n;
        if (!out || (stream->fFlags & TOVA_HTTP_STREAM_TRAILER)) {
            void* look = nullptr;
            n = THTTPStreamPool_Read(pool, stream->fDesc, &look, stream->fChunkLeft, 0);
            if (n > 0 && (stream->fFlags & TOVA_HTTP_STREAM_TRAILER)) {
                // Trailer lines join the stored header, within its bound.
                if (stream->fHeaderBufLen + n > Limit(self))
                    return TOVA_E_HTTP_RSP_HEADER_SIZEOVER;
                // Needed even for a short line, as the block was shrunk to its exact size when the
                // header was complete.
                if (!GrowHeader(stream, stream->fHeaderBufLen + n))
                    return TOVA_E_NOMEM;
                AppendToHeader(stream, static_cast<const uint8_t*>(look), n);
                stream->fHeaderBufLen += n;
            }
            if (n > 0)
                THTTPStreamPool_SkipReadBuf(pool, stream->fDesc, n);
        } else {
            // Always positive here: a buffer of no length never reaches this function from
            // StepEntityReceiving, and the loop only goes round again while space is left.
            const int32_t room = length - position;
            n = THTTPStreamPool_ReadDirect(pool, stream->fDesc, out + position,
                stream->fChunkLeft < room ? stream->fChunkLeft : room);
            if (n > 0) {
                position += n;
                if (!(stream->fFlags & (TOVA_HTTP_STREAM_GZIP | TOVA_HTTP_STREAM_DEFLATE)))
                    Count(&stream->fEntityLen, n);
            }
        }
        // A close inside a chunk is always a broken transfer, as chunked framing marks its own
        // end.
        if (n == 0)
            return TOVA_E_HTTP_TCP_READ;
        if (n < 0) {
            *out_count = position;
            return position > 0 && UnderWay(n) ? int32_t(TOVA_E_WOULDBLOCK) : n;
        }
        stream->fChunkLeft -= n;
        *out_count = position;
        // With a chunk used up and space left, the next one is started in the same call, so many
        // small chunks can fill one buffer. When dropping, the loop runs on towards the body's
        // end. A full buffer returns, and the line after the chunk is read next time.
        if (stream->fChunkLeft == 0) {
            stream->fFlags &= ~TOVA_HTTP_STREAM_TRAILER;
            if (!out || position < length)
                continue;
        }
        return TOVA_E_WOULDBLOCK;
    }
}

}  // namespace

int32_t THTTPStream_ReadBody(THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count)
{
    *out_count = 0;
    // The layer beneath the content decoder: it removes the framing but leaves the coding in
    // place. The count is set to zero first, so paths that return early report no bytes.
    if (stream->fFlags & TOVA_HTTP_STREAM_CHUNKED)
        return ReadChunked(stream, buffer, length, out_count);
    return ReadPlain(stream, buffer, length, out_count);
}

int32_t THTTPStream_ReceiveResponse(THTTPStream* stream, void* buffer, int32_t length, int32_t* out_count,
                                    int32_t* out_time_left)
{
    // Callers that do not want the count may pass null; the loop below can then add to it without
    // testing.
    int32_t scratch = 0;
    if (!out_count)
        out_count = &scratch;
    *out_count = 0;
    if (out_time_left)
        *out_time_left = INT_MAX;
    HTTPStreamClass* self = stream->fClass;
    // A request sent again after a retry is not answered yet: no success
    // before the owner has sent it.
    if (stream->fState < TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING)
        return TOVA_E_WOULDBLOCK;
    int32_t result = TOVA_E_OK;
    // The comparison relies on the order of the states, in which RSP_CONTINUE also lies between
    // these two. A stream already past them skips the loop and gets TOVA_E_OK with no bytes.
    while (stream->fState >= TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING &&
           stream->fState <= TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED) {
        result = THTTPStream_CheckTimeout(stream, out_time_left);
        if (result != TOVA_E_OK)
            break;
        const int16_t before = stream->fState;
        int32_t got = 0;
        // A class may put its own step in place of ReceiveStep; the timeouts, notifications and
        // retries around it stay the same.
        result = self->fReceiveStepProc ? self->fReceiveStepProc(stream, buffer, length, &got)
                                        : ReceiveStep(stream, buffer, length, &got);
        *out_count += got;
        if (got > 0 && buffer) {
            // A later step in this same call writes behind the earlier bytes: after 300 of 1000,
            // the next one has 700 left.
            buffer = static_cast<uint8_t*>(buffer) + got;
            length -= got;
        }
        if (UnderWay(result)) {
            // The step may have used up the time itself, and the caller should get the time left
            // after it. Not done after a failure, which a time-out would otherwise hide.
            const int32_t expiry = THTTPStream_CheckTimeout(stream, out_time_left);
            if (expiry != TOVA_E_OK)
                result = expiry;
        }
        const int16_t now = stream->fState;
        if (stream->fNotifyProc && now != before)
            stream->fNotifyProc(stream, stream->fURL, now, stream->fNotifyData);
        // Goes on only where the next step can work without new data or completes the last one. A
        // finished body thus returns its last bytes and TOVA_E_OK in one call. On entering
        // RSP_ENTITY_RECEIVING it returns instead, so the owner can look at the header before any
        // body is delivered.
        const bool go_on = now != before && result == TOVA_E_WOULDBLOCK &&
                           (now == TOVA_HTTP_STREAM_ST_RSP_HEADER_WAITING || now == TOVA_HTTP_STREAM_ST_RSP_CONTINUE ||
                            now == TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED ||
                            now == TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVED);
        if (!go_on)
            break;
    }
    // Nothing of the body has been handed out in these states, so sending the request again is
    // invisible to the caller. THTTPStream_TakeRetry is asked only after a lost connection, so
    // other failures do not use up a retry.
    if (stream->fState <= TOVA_HTTP_STREAM_ST_RSP_HEADER_RECEIVED) {
        if (result == TOVA_E_HTTP_PIPELINE_STALL) {
            HTTPStream_Debug(self, "PIPELINE STALL when receiving header, AUTOMATIC RETRY");
            THTTPStream_Reopen(stream);
            result = TOVA_E_WOULDBLOCK;
        } else if (result == TOVA_E_HTTP_TCP_READ && THTTPStream_TakeRetry(stream)) {
            HTTPStream_Debug(self, "retry");
            THTTPStream_Reopen(stream);
            result = TOVA_E_WOULDBLOCK;
        }
    }
    // Stalls from the earlier states have been turned into TOVA_E_WOULDBLOCK already. What remains
    // for RSP_ENTITY_RECEIVING is the reply without a header that the pool refused in
    // StepHeaderReceiving.
    if (result == TOVA_E_HTTP_PIPELINE_STALL) {
        if (stream->fState == TOVA_HTTP_STREAM_ST_RSP_ENTITY_RECEIVING) {
            HTTPStream_Debug(self, "PIPELINE STALL when receiving header, AUTOMATIC RETRY");
            THTTPStream_Reopen(stream);
            result = TOVA_E_WOULDBLOCK;
        } else {
            HTTPStream_Debug(self, "PIPELINE STALL when receiving response, treat as com error");
            result = TOVA_E_GENERIC;
        }
    }
    HTTPStream_Debug(self, "HTTP Stream: BytesRecv = %d, ResponseLen = %d", stream->fBytesRecv, stream->fResponseLen);
    return result;
}

// ---- Accessors -------------------------------------------------------------------------------------
tova_bool THTTPStream_IsHeaderReceived(const THTTPStream* stream)
{
    return (stream->fFlags & TOVA_HTTP_STREAM_HEADER_RECEIVED) ? tova_true : tova_false;
}

int32_t THTTPStream_GetStatusCode(const THTTPStream* stream)
{
    // Interim answers do not set the flag, so their codes are never seen here; -1 lasts until the
    // final header has been interpreted.
    return THTTPStream_IsHeaderReceived(stream) ? stream->fStatusCode : -1;
}

TString THTTPStream_GetResponseHeader(const THTTPStream* stream)
{
    // This is the stream's own handle, not a copy. Trailer lines may still make the block grow
    // while a chunked body is being read.
    return THTTPStream_IsHeaderReceived(stream) ? stream->fHeader : tova_vhandle_nil;
}

// Both count bytes on the wire, before decoding. The total is -1 when no length was given, and the
// received count is -1 for a chunked body.
void THTTPStream_GetReceiveProgress(const THTTPStream* stream, int32_t* out_total, int32_t* out_received)
{
    *out_total = stream->fResponseLen;
    *out_received = stream->fBytesRecv;
}

tova_bool THTTPStream_GetHeaderSSWithOffset(THTTPStream* stream, int32_t token, int32_t offset,
                                            int32_t* out_value_offset, int32_t* out_value_length)
{
    TOVA_ASSERT(THTTPStream_IsHeaderReceived(stream));
    // The class's mask applies here too, so a field the class does not admit is reported as
    // missing.
    if (!stream->fHeader || !HTTPStream_MaskAdmits(stream->fClass->fResponseHeaderMask, token) || offset < 0 ||
        offset >= stream->fHeaderBufLen)
        return tova_false;
    TovaLocked<const char, TString> block(stream->fHeader);
    // An offset just past a value stands before the end of that value's line,
    // which the search would take for the empty line ending the header.
    const char* text = block.get();
    // Lets a caller step through repeated fields by passing the end of the last value. For a value
    // at 40 with length 3 the next offset is 43; CR and LF stand there, so the search starts at
    // 45. An offset of 0 or just behind an LF is already at a line's start.
    if (offset > 0 && text[offset - 1] != '\n') {
        while (offset < stream->fHeaderBufLen && (text[offset] == ' ' || text[offset] == '\t'))
            ++offset;
        if (offset < stream->fHeaderBufLen && text[offset] == '\r')
            ++offset;
        if (offset < stream->fHeaderBufLen && text[offset] == '\n')
            ++offset;
    }
    TInetHeaderScan scan{{text + offset, stream->fHeaderBufLen - offset}, {}, {}};
    if (!tova_inet_find_http_headerX(&scan, nullptr, token))
        return tova_false;
    *out_value_offset = int32_t(scan.fValue.s - block.get());
    *out_value_length = scan.fValue.len;
    return tova_true;
}

TCertList* THTTPStream_MakeCertList(THTTPStream* stream)
{
    // Certificates exist only on an https stream that still holds a connection; in all other cases
    // the result is null.
    if (stream->fScheme != TOVA_HTTP_SCHEME_HTTPS || stream->fDesc < 0)
        return nullptr;
    TSSL* ssl = THTTPStreamPool_SSLOf(&stream->fClass->fPool, stream->fDesc);
    return ssl ? TSSL_MakeServerCertList(ssl) : nullptr;
}

tova_bool THTTPStream_GetSSLVersion(THTTPStream* stream, uint16_t out_version[2])
{
    return THTTPStreamPool_SSLVersion(&stream->fClass->fPool, stream->fDesc, &out_version[0], &out_version[1]);
}

tova_bool THTTPStream_GetCipherSuite(THTTPStream* stream, int32_t* out_suite)
{
    return THTTPStreamPool_SSLCipherSuite(&stream->fClass->fPool, stream->fDesc, out_suite);
}

void THTTPStream_DebugInfo(THTTPStream* stream, tova_bool full)
{
    const HTTPStreamClass* self = stream->fClass;
    // Leaves before anything is locked or formatted when nobody listens.
    if (!self->fDebugProc)
        return;
    if (full) {
        HTTPStream_Debug(self, "\n**** HTTP Stream Info begin ****");
        HTTPStream_Debug(self, "Scheme:%d", stream->fScheme);
        HTTPStream_Debug(self, "ConnectViaProxy:%d", (stream->fFlags & TOVA_HTTP_STREAM_VIA_PROXY) ? 1 : 0);
        if (stream->fConnectHost) {
            // Printed with an explicit length, taken from the fixed text object.
            const HTTPFixedText host(stream->fConnectHost);
            HTTPStream_Debug(self, "ConnectHost:%.*s", host.length(), host.text());
        }
        HTTPStream_Debug(self, "ConnectPort:%d", stream->fConnectPort);
        if (stream->fRequest) {
            TovaLocked<const char, TString> text(stream->fRequest);
            HTTPStream_Debug(self, "---- Request begin ----\n%s", text.get());
            HTTPStream_Debug(self, "---- Request end ----");
        }
        // The parsed fields mean something only once the header has been interpreted, and a reply
        // without a header has no block to print.
        if (THTTPStream_IsHeaderReceived(stream) && stream->fHeader) {
            TovaLocked<const char, TString> text(stream->fHeader);
            // Only the first fifty characters are shown. Reading the block as a string depends on
            // the NUL kept behind the header.
            HTTPStream_Debug(self, "---- Response Header begin ----\n%.50s . . .", text.get());
            HTTPStream_Debug(self, "---- Response Header end ----");
            HTTPStream_Debug(self, "TransferEncoding Chunked = %d", (stream->fFlags & TOVA_HTTP_STREAM_CHUNKED) ? 1 : 0);
            HTTPStream_Debug(self, "Content-Length = %d", stream->fContentLength);
            HTTPStream_Debug(self, "HTTPVersion = %d", stream->fHTTPVersion);
            HTTPStream_Debug(self, "StatusCode = %d", stream->fStatusCode);
            HTTPStream_Debug(self, "StatusLen = %d", stream->fStatusLen);
            HTTPStream_Debug(self, "ReasonOfs = %d", stream->fReasonOfs);
            HTTPStream_Debug(self, "ReasonLen = %d", stream->fReasonLen);
            HTTPStream_Debug(self, "HeaderOfs = %d", stream->fHeaderOfs);
            HTTPStream_Debug(self, "HeaderLen = %d", stream->fHeaderLen);
            HTTPStream_Debug(self, "EntityOfs = %d", stream->fEntityOfs);
            HTTPStream_Debug(self, "EntityLen = %d", stream->fEntityLen);
            HTTPStream_Debug(self, "KeepAlive = %d", (stream->fFlags & TOVA_HTTP_STREAM_KEEPALIVE) ? 1 : 0);
            HTTPStream_Debug(self, "ConnectionClose = %d", (stream->fFlags & TOVA_HTTP_STREAM_CLOSE) ? 1 : 0);
        }
    }
    const int32_t state = stream->fState;
    // The state is logged even in the short form. A value outside the name table prints as "?"
    // with its number.
    HTTPStream_Debug(self, "State:%s(%d)", state >= 0 && state <= 21 ? kStateNames[state] : "?", state);
    if (full)
        HTTPStream_Debug(self, "**** HTTP Stream Info end ****");
}
