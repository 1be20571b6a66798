// The operator gateway's request texts, the form serializer and the answer
// deserializer.
#include "package/brek/package/mail/tova_brek_proc.h"

#include <cstdio>

#include "generation.h"
#include "package/brek/package/mail/tova_netstream.h"
#include "package/tova/package/mime/tova_mime_nparser.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

// Builds the operator gateway's request texts and runs two step machines, one sending a mail and
// one reading an answer. A send head stops after "Content-Length: "; the serializer measures the
// encoded body, writes the number, then the form head and the body. A receive head stops after the
// range header's name, whose value the range trailer supplies. The deserializer sorts header lines
// into mail headers and body text and hands the body over when the answer ends; for older handsets
// it then parses that body and asks a callback about its parts.
constexpr TBREKMailReceiveKind kReceiveKinds[BREK_MAIL_RECEIVE_KINDS] = {
    {"/e_mes.cgi", tova_true, "X-EID: ", "EIEOF", "EIEND"},
    {"/a_mes.cgi", tova_true, "X-AID: ", "AIEOF", "AIEND"},
    {"/b_mes.cgi", tova_true, "X-BID: ", "BIEOF", "BIEND"},
    {"/c_mes.cgi", tova_false, "X-CID: ", "CIEOF", "CIEND"},
    {"/d_mes.cgi", tova_false, "X-DID: ", "DIEOF", "DIEND"},
    {"/f_mes.cgi", tova_false, "X-FID: ", "FIEOF", "FIEND"},
};
// Indexed by the request's req value, which BREKMailUtil_CreateURL has checked before it reads
// here.
const char* const kReqWords[3] = {"AUTO", "WEB", "RELD"};

// A text built piece by piece; one failed append fails the whole.
class Text {
public:
    // A failed allocation makes the text fail from the start, so callers can chain appends and
    // test the outcome once at the end.
    Text() : fString(String_NewSS(nullptr, 0)), fOk(fString ? tova_true : tova_false) {}
    ~Text()
    {
        if (fString) tova_std_vhandle_free(fString);
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    Text& Add(const char* text, int32_t length)
    {
        // An empty piece is no failure, and after a failure later pieces are skipped.
        if (fOk && length > 0) fOk = TString_AppendSS(fString, text, length);
        return *this;
    }
    Text& Add(const char* text) { return Add(text, int32_t(tova_strlen(text))); }
    Text& Add(TString string)
    {
        // A nil string adds nothing and keeps the text good, so optional values need no test by
        // the caller.
        if (fOk && string) fOk = TString_AppendTS(fString, string);
        return *this;
    }
    Text& AddFixed(TFixedString fixed)
    {
        if (fOk && fixed) fOk = TString_AppendFS(fString, fixed);
        return *this;
    }
    Text& Number(int32_t value, int32_t width)
    {
        char digits[16];
        // Pads with zeros to the width: 12 at width 5 gives "00012". The count returned is used as
        // the length, so the width must stay below the buffer's 16 bytes.
        const int n = snprintf(digits, sizeof digits, "%0*d", int(width), int(value));
        return Add(digits, int32_t(n));
    }
    void Fail() { fOk = tova_false; }
    tova_bool Ok() const { return fOk; }
    int32_t Length() const { return fString ? TString_Length(fString) : 0; }
    TString Take()
    {
        // Ownership moves to the caller and the member is cleared, or the destructor would free
        // the string handed out. A failed text returns nil and is freed by the destructor.
        const TString s = fOk ? fString : tova_vhandle_nil;
        if (fOk) fString = tova_vhandle_nil;
        return s;
    }

private:
    TString fString;
    tova_bool fOk;
};

// Leaves the output untouched when an append failed.
int32_t Handed(Text& text, TString* out)
{
    if (!text.Ok()) return TOVA_E_NOMEM;
    *out = text.Take();
    return TOVA_E_OK;
}

// "Host: " and the URL's host part.
void AddHostLine(Text& text, TFixedString url)
{
    // The parsed parts are read as ranges of this text, so the lock has to last until the host has
    // been appended.
    HTTPFixedText locked(url);
    TURLStringParts parts{};
    URLString_Parse(locked.text(), locked.length(), &parts);
    const TURLRange& host = parts.fPart[TOVA_URLPART_HOST];
    TOVA_ASSERT(host.fText != nullptr);
    // No line end is written: each caller starts its next piece with one.
    text.Add("Host: ").Add(host.fText, host.fLength);
}

}  // namespace

const char* const kBREKMailBuiltinParams[BREK_MAIL_BUILTIN_PARAMS] = {
    "ATT=NO", "ATT=ALL", "ATT=GIF&ATT=JPEG&ATT=WBMP&ATT=PNG", "ATT=MIDI&ATT=AMR", "ATT=MP4",
    "ATT=VCARD&ATT=VCALENDAR&ATT=VBOOKMARK",
};

const TBREKMailReceiveKind* BREKMail_ReceiveKind(int32_t kind)
{
    // The older handsets' gateway has no "/f_mes.cgi" request.
    const int32_t kinds = Kernel_Generation().fMailOlderSession ? BREK_MAIL_RECEIVE_KINDS - 1 : BREK_MAIL_RECEIVE_KINDS;
    return kind >= 0 && kind < kinds ? &kReceiveKinds[kind] : nullptr;
}

TFixedString BREKMailUtil_CreateURL(TFixedString host, int32_t type, int32_t kind, int32_t req, int32_t flags,
                                    int32_t count, const char* const* params)
{
    Text text;
    text.Add("http://").AddFixed(host);
    if (type == BREK_MAIL_REQUEST_SEND) {
        text.Add("/send.cgi");
    } else if (type == BREK_MAIL_REQUEST_RECEIVE && BREKMail_ReceiveKind(kind)) {
        text.Add(kReceiveKinds[kind].fPath);
    } else {
        // Also reached by a receive kind the running generation lacks. The early returns need no
        // cleanup, since the text frees itself.
        return tova_handle_nil;
    }
    // Kind 5 is requested by its path alone, without a query.
    if (type == BREK_MAIL_REQUEST_RECEIVE && kind != 5) {
        text.Add("?");
        if (kind == 0 || kind == 3 || kind == 4) {
            // Kind 0 accepts AUTO or WEB, kinds 3 and 4 accept AUTO or RELD; another req gives no
            // URL at all.
            const int32_t other = kind == 0 ? BREK_MAIL_REQ_WEB : BREK_MAIL_REQ_RELD;
            if (req != BREK_MAIL_REQ_AUTO && req != other) {
                tovaDebugPrintfPeer("BREKMailUtil_CreateURL : unknown req %d\n", req);
                return tova_handle_nil;
            }
            if (kind != 0) text.Add("msn=NULLPELLAGW&");
            text.Add("REQ=").Add(kReqWords[req]).Add("&");
        }
        TOVA_ASSERT(count != 1);
        // With fewer than two entries the caller's list is not used, so it may be null when the
        // count is 0. Entries 0 and 1 stand for no attachments and all attachments, the later ones
        // for single groups.
        if (count < 2) {
            params = kBREKMailBuiltinParams;
            count = BREK_MAIL_BUILTIN_PARAMS;
        }
        if (flags == 0) {
            text.Add(params[0]);
        } else if (flags == BREK_MAIL_ATTACH_ALL) {
            text.Add(params[1]);
        } else {
            tova_bool selected = tova_false;
            // Bit 0x100 selects entry 2, bit 0x200 entry 3, and so on; chosen entries are joined
            // with "&". With the built-in list, bits 0x200 and 0x400 give
            // "ATT=MIDI&ATT=AMR&ATT=MP4".
            for (int32_t bit = 0; bit < 7; ++bit) {
                if ((flags & (0x100 << bit)) == 0) continue;
                if (selected) text.Add("&");
                selected = tova_true;
                if (count > bit + 2) text.Add(params[bit + 2]);
            }
        }
    }
    if (!text.Ok()) return tova_handle_nil;
    const TString joined = text.Take();
    const TFixedString url = FixedString_NewTS(joined);
    // The joined text was only the source for the fixed string and is freed whether or not that
    // was made.
    tova_std_vhandle_free(joined);
    return url;
}

// Ends right after "Content-Length: " with no number and no line end. The serializer writes the
// digits there, and the form head that follows begins with the line end.
int32_t BREKMailUtil_MakeSendHead(TFixedString host, TFixedString version, TString user_agent, TString charset,
                                  TString* out_head)
{
    const TFixedString url = BREKMailUtil_CreateURL(host, BREK_MAIL_REQUEST_SEND, 0, 0, 0, 0, nullptr);
    if (!url) return TOVA_E_NOMEM;
    TOVA_ASSERT(charset);
    Text text;
    text.Add("POST ").AddFixed(url).Add(" HTTP/1.1\r\n");
    // The older handsets send no operator application headers.
    if (!Kernel_Generation().fMailOlderSession) text.Add("X-UE-AppType: mail\r\n").Add("X-UE-Version: ").AddFixed(version).Add("\r\n");
    AddHostLine(text, url);
    // Deleted only now because the request line and the host line both read it.
    TFixedString_Delete(url);
    text.Add("\r\nUser-Agent: ").Add(user_agent).Add("\r\n");
    text.Add("Content-Type: application/x-www-form-urlencoded;charset=");
    if (charset)
        text.Add(charset);
    else
        text.Add("utf-8");
    text.Add("\r\nContent-Length: ");
    return Handed(text, out_head);
}

// Ends with the name of the kind's range header, such as "X-EID: ", so that the text of
// BREKMailUtil_MakeRangeTrailer completes the request.
int32_t BREKMailUtil_MakeReceiveHead(TFixedString host, int32_t kind, int32_t flags, int32_t req,
                                     TString user_agent, TFixedString version, int32_t count,
                                     const char* const* params, TString* out_head)
{
    const TBREKMailReceiveKind* info = BREKMail_ReceiveKind(kind);
    if (info == nullptr) return TOVA_E_NOMEM;
    const TFixedString url =
        BREKMailUtil_CreateURL(host, BREK_MAIL_REQUEST_RECEIVE, kind, req, flags, count, params);
    if (!url) return TOVA_E_NOMEM;
    Text text;
    text.Add("GET ").AddFixed(url).Add(" HTTP/1.1\r\n");
    if (info->fUEHeaders && !Kernel_Generation().fMailOlderSession)
        text.Add("X-UE-AppType: ").Add("mail").Add("\r\n").Add("X-UE-Version: ").AddFixed(version).Add("\r\n");
    AddHostLine(text, url);
    TFixedString_Delete(url);
    text.Add("\r\n").Add("User-Agent: ").Add(user_agent).Add("\r\n").Add(info->fRangeHeader);
    return Handed(text, out_head);
}

// Writes the range header's value and closes the request. For kind 0, position 1 and count 20 give
// "00001/00020", while BREK_MAIL_RANGE_EOF gives "00001/EIEOF".
int32_t BREKMailUtil_MakeRangeTrailer(int32_t kind, int32_t position, int32_t count, TString location,
                                      TString transaction, TString* out_trailer)
{
    const TBREKMailReceiveKind* info = BREKMail_ReceiveKind(kind);
    if (info == nullptr) return TOVA_E_NOMEM;
    Text text;
    text.Number(position, 5);
    // Without a count the slash is left out too, and the value is the position alone.
    if (count != BREK_MAIL_RANGE_NONE) {
        text.Add("/");
        if (count == BREK_MAIL_RANGE_EOF)
            text.Add(info->fEndOfData);
        else if (count == BREK_MAIL_RANGE_END)
            text.Add(info->fEnd);
        else
            text.Number(count, 5);
    }
    // The two optional headers exclude each other: the location goes with every request but the
    // EOF one, the transaction id only with that one.
    if (location && count != BREK_MAIL_RANGE_EOF) text.Add("\r\nX-Content-Location: ").Add(location);
    if (transaction && count == BREK_MAIL_RANGE_EOF) text.Add("\r\nX-Transaction-ID: ").Add(transaction);
    text.Add("\r\n\r\n");
    return Handed(text, out_trailer);
}

namespace {

// The value form-encoded in line mode, whole: a subject or recipient is never
// cut short, however many of its bytes grow into "%0D%0A" units.
void AddEncoded(Text& text, const char* value, int32_t length)
{
    // The first pass has no output buffer and an unlimited room, so it only measures; the second
    // writes into a block of just that size.
    const int32_t size = MailUtil_FormEncode(nullptr, 0x7FFFFFFF, value, length, 0, tova_true, nullptr);
    // An empty value adds nothing and is no failure, so an empty subject becomes "X-S=&".
    if (size <= 0) return;
    const tova_vhandle buffer = tova_std_vhandle_alloc(size);
    // The text is marked as failed, since skipping the value would send a form that lacks it
    // without anyone noticing.
    if (!buffer) {
        text.Fail();
        return;
    }
    {
        // The inner block ends the lock before the buffer is freed.
        TovaLocked<char, tova_vhandle> out(buffer);
        MailUtil_FormEncode(out.get(), size, value, length, 0, tova_true, nullptr);
        text.Add(out.get(), size);
    }
    tova_std_vhandle_free(buffer);
}

}  // namespace

// Makes all that stands between the Content-Length digits and the encoded body: the remaining
// headers, the blank line and the form fields up to "BODY=". The output length counts only the
// fields, as the headers are not part of the content.
int32_t BREKMailUtil_MakeFormHead(TMail mail, TString* out_head, int32_t* out_length)
{
    int32_t length = 0;
    const char* keywords = TBREKMail_RefHeader(mail, BREK_MAIL_X_KEYWORDS, 0, &length);
    // The keywords are the one header a mail must have to be sent; the other values are optional.
    if (keywords == nullptr) return TOVA_E_GENERIC;
    Text text;
    text.Add("\r\nX-Keywords: ").Add(keywords, length);
    TBREKMail_UnrefHeader(mail, BREK_MAIL_X_KEYWORDS, 0);
    // Position of "X-Mail-Mode" in the header name table.
    constexpr int32_t kMailMode = 27;
    const char* mode = Kernel_Generation().fMailOlderSession ? nullptr : TBREKMail_RefHeader(mail, kMailMode, 0, &length);
    if (mode) {
        text.Add("\r\nX-Mail-Mode: ").Add(mode, length);
        TBREKMail_UnrefHeader(mail, kMailMode, 0);
    }
    // The content starts behind the blank line's four bytes. A mail with no subject and no
    // recipients has the content "BODY=" so far, which gives a length of 5.
    const int32_t mark = text.Length() + 4;
    text.Add("\r\n\r\n");
    if (const char* subject = TBREKMail_RefHeader(mail, BREK_MAIL_X_S, 0, &length)) {
        text.Add("X-S=");
        AddEncoded(text, subject, length);
        text.Add("&");
        TBREKMail_UnrefHeader(mail, BREK_MAIL_X_S, 0);
    }
    // Recipients are taken in order up to the first one that is absent or empty, so later ones
    // behind a gap are not sent.
    for (int32_t id = BREK_MAIL_X_T1; id <= BREK_MAIL_X_T5; ++id) {
        const char* value = TBREKMail_RefHeader(mail, id, 0, &length);
        if (value == nullptr) break;
        if (length <= 0) {
            // An empty value was borrowed like any other and must be given back before the loop is
            // left.
            TBREKMail_UnrefHeader(mail, id, 0);
            break;
        }
        int32_t name_length = 0;
        const char* name = BREKMail_HeaderName(id, &name_length);
        text.Add(name, name_length).Add("=");
        AddEncoded(text, value, length);
        text.Add("&");
        TBREKMail_UnrefHeader(mail, id, 0);
    }
    text.Add("BODY=");
    if (!text.Ok()) return TOVA_E_NOMEM;
    *out_length = text.Length() - mark;
    *out_head = text.Take();
    return TOVA_E_OK;
}

// Cuts the span at its first blank line and puts what follows into the rest; the blank line
// belongs to neither. "a\r\n\r\nb" becomes "a" and "b" with result 1.
int32_t BREKMailUtil_FindBlankLine(TBREKMailSpan* inout_span, TBREKMailSpan* out_rest)
{
    const char* text = inout_span->fText;
    const int32_t length = inout_span->fLength;
    for (int32_t i = 0; i < length; ++i) {
        int32_t size = 0;
        if (i + 4 <= length && tova_memcmp(text + i, "\r\n\r\n", 4) == 0)
            size = 4;
        else if (i + 2 <= length && ((text[i] == '\r' && text[i + 1] == '\r') || (text[i] == '\n' && text[i + 1] == '\n')))
            size = 2;
        if (size == 0) continue;
        out_rest->fText = text + i + size;
        out_rest->fLength = length - i - size;
        inout_span->fLength = i;
        return 1;
    }
    // With no blank line the span stays whole and the rest is an empty range at its end, so it can
    // be used without a test of the result.
    out_rest->fText = text + length;
    out_rest->fLength = 0;
    return 0;
}

// ---- Serializer ---------------------------------------------------------------------

namespace {

using SerializeLocked = TovaLocked<TBREKMailSerializeRecord, tova_handle>;
// Upper limit of encoded bytes measured in one step, which keeps a long body from being measured
// in a single call.
constexpr int32_t kMeasureWindow = 204800;

int32_t iTBREKMailSerialize_Initialize(TMailSerializeRecord* base)
{
    auto* r = reinterpret_cast<TBREKMailSerializeRecord*>(base);
    r->fLength = 0;
    r->fHead = tova_vhandle_nil;
    return 1;
}

void iTBREKMailSerialize_Finalize(TMailSerializeRecord* base)
{
    auto* r = reinterpret_cast<TBREKMailSerializeRecord*>(base);
    if (r->fHead) tova_std_vhandle_free(r->fHead);
    r->fHead = tova_vhandle_nil;
}

constexpr TMailSerializeClass kBREKMailSerializeClass = {
    .fInstanceSize = int32_t(sizeof(TBREKMailSerializeRecord)),
    .fInitialize = iTBREKMailSerialize_Initialize,
    .fFinalize = iTBREKMailSerialize_Finalize,
    .fProgress = TBREKMailSerialize_Progress,
};

// Serves both setters: the flag tells whether the length or the head is meant. A head is taken
// over only on success; with -1 it remains the caller's.
int32_t SetWhileIdle(TMailSerialize self, int32_t length, TString head, tova_bool set_length)
{
    SerializeLocked r(self);
    if (!r.get() || r->fBase.fState != TOVA_MAILPROC_IDLE) return -1;
    if (set_length) {
        r->fLength = length;
    } else {
        if (r->fHead) tova_std_vhandle_free(r->fHead);
        r->fHead = head;
    }
    return 0;
}

// Form-encodes the next of the mail's body into room (nil: only measures)
// and counts what it made; true once the whole body has been taken.
bool FormEncodeBody(TMailSerializeRecord& b, char* room, int32_t free, int32_t* out_count)
{
    int32_t length = 0;
    const char* body = TBREKMail_RefBody(b.fMail, 0, &length);
    // The count is left alone when nothing remains, so callers start it at 0.
    if (body && b.fPosition < length) {
        int32_t consumed = 0;
        *out_count = MailUtil_FormEncode(room, free, body + b.fPosition, length - b.fPosition, 0, tova_true, &consumed);
        // Advances by source bytes, not by encoded ones: a byte that grows into several still
        // counts as one here.
        b.fPosition += consumed;
    }
    if (body) TBREKMail_UnrefBody(b.fMail, 0);
    // A mail without a body counts as finished at once.
    return body == nullptr || b.fPosition >= length;
}

// One step of the running serializer into the free space of the stream.
int32_t SerializeStep(TBREKMailSerializeRecord* r, char* room, int32_t free, int32_t* written)
{
    TMailSerializeRecord& b = r->fBase;
    // The states run 0 make the form head, 1 rewind, 2 measure the body, 3 write the length, 4
    // write the form head, 5 write the body. The body is encoded twice because its length goes out
    // before it.
    switch (b.fLocalState) {
    case 0: {
        TString head = tova_vhandle_nil;
        int32_t length = 0;
        const int32_t made = BREKMailUtil_MakeFormHead(b.fMail, &head, &length);
        if (made != TOVA_E_OK) return made;
        if (r->fHead) tova_std_vhandle_free(r->fHead);
        r->fHead = head;
        // Starts the content length with the size of the form fields; the measured body is added
        // to it in state 2.
        r->fLength = length;
        b.fLocalState = 1;
        b.fPosition = 0;
        return TOVA_E_WOULDBLOCK;
    }
    case 1:
        b.fLocalState = 2;
        b.fPosition = 0;
        return TOVA_E_WOULDBLOCK;
    case 2: {
        // Each pass adds its part to the length. With fields of 20 bytes and a body that encodes
        // to 300, the number written in state 3 is 320.
        int32_t measured = 0;
        if (FormEncodeBody(b, nullptr, kMeasureWindow, &measured)) b.fLocalState = 3;
        r->fLength += measured;
        return TOVA_E_WOULDBLOCK;
    }
    case 3: {
        char digits[16];
        const int n = snprintf(digits, sizeof digits, "%d", int(r->fLength));
        // The number is written whole or not at all; with too little space the state stays and a
        // later call tries again.
        if (free >= n) {
            tova_memcpy(room, digits, n);
            *written = n;
            b.fLocalState = 4;
            b.fPosition = 0;
        }
        return TOVA_E_WOULDBLOCK;
    }
    case 4: {
        TovaLocked<const char, tova_vhandle> head(r->fHead);
        const int32_t total = TString_Length(r->fHead);
        // The head may need several calls. With 500 bytes and room for 200, the steps copy 200,
        // 200 and 100, and the position remembers where to go on.
        int32_t n = total - b.fPosition;
        if (n > free) n = free;
        if (n > 0) tova_memcpy(room, head.get() + b.fPosition, n);
        *written = n;
        b.fPosition += n;
        if (b.fPosition >= total) {
            b.fLocalState = 5;
            // The position is shared by the states, so it must return to 0 before it counts bytes
            // of the body.
            b.fPosition = 0;
        }
        return TOVA_E_WOULDBLOCK;
    }
    case 5:
        // Encodes into the free space directly. The last piece leaves its count in written, so the
        // caller still commits it before it ends the stream.
        if (!FormEncodeBody(b, room, free, written)) return TOVA_E_WOULDBLOCK;
        b.fState = TOVA_MAILPROC_DONE;
        return TOVA_E_OK;
    default:
        return TOVA_E_GENERIC;
    }
}

}  // namespace

TMailSerialize TBREKMailSerialize_New() { return TMailSerialize_New(&kBREKMailSerializeClass); }

int32_t TBREKMailSerialize_SetLength(TMailSerialize self, int32_t length)
{
    return SetWhileIdle(self, length, tova_vhandle_nil, tova_true);
}

int32_t TBREKMailSerialize_SetHeader(TMailSerialize self, TString head)
{
    return SetWhileIdle(self, 0, head, tova_false);
}

// Does one step of the send. TOVA_E_WOULDBLOCK asks for another call, TOVA_E_IOSLEEP means the
// stream has no room, TOVA_E_OK is the end.
int32_t TBREKMailSerialize_Progress(TMailSerialize self)
{
    SerializeLocked r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    TMailSerializeRecord& b = r->fBase;
    if (b.fState == TOVA_MAILPROC_IDLE) {
        // Not an error: the serializer stays idle until both the mail and the stream have been
        // set.
        if (!b.fMail || !b.fStream) return TOVA_E_WOULDBLOCK;
        b.fState = TOVA_MAILPROC_RUNNING;
        b.fLocalState = 0;
    } else if (b.fState == TOVA_MAILPROC_DONE) {
        return TOVA_E_OK;
    } else if (b.fState != TOVA_MAILPROC_RUNNING) {
        return TOVA_E_GENERIC;
    }
    void* address = nullptr;
    int32_t free = 0;
    tova_bool complete = tova_false;
    const int32_t locked = THStream_LockWriteBuffer(b.fStream, &address, &free, &complete);
    if (locked != TOVA_STREAM_E_OK && locked != TOVA_STREAM_E_PARTIAL) {
        tovaDebugPrintfPeer("TBREKMailSerialize_Progress : stream error.\n");
        return TOVA_E_GENERIC;
    }
    if (free <= 0) {
        // The buffer was locked, so it is released with nothing written before the call waits for
        // room.
        THStream_UnlockWriteBuffer(b.fStream, tova_false, 0, 0);
        return TOVA_E_IOSLEEP;
    }
    int32_t written = 0;
    const int32_t result = SerializeStep(r.get(), static_cast<char*>(address), free, &written);
    THStream_UnlockWriteBuffer(b.fStream, written > 0 ? tova_true : tova_false, 0, written);
    int32_t position = 0;
    // Moves the write position past the bytes just placed in the buffer; without it the next step
    // would overwrite them.
    if (written > 0) THStream_SeekWrite(b.fStream, written, 1, &position);
    if (result == TOVA_E_OK) {
        int32_t count = 0;
        // A write of no bytes with the complete flag tells the stream that nothing more follows.
        THStream_Write(b.fStream, nullptr, 0, tova_true, &count);
    } else if (result != TOVA_E_WOULDBLOCK) {
        b.fState = TOVA_MAILPROC_FAILED;
    }
    return result;
}

// ---- Deserializer ---------------------------------------------------------------------

namespace {

using DeserializeLocked = TovaLocked<TBREKMailDeserializeRecord, tova_handle>;

// Kinds of header lines that are not operator headers. They are negative so that one variable can
// hold either such a kind or a header id from 0 up.
enum : int32_t {
    kLineStatus = -1,
    kLineMIME = -2,
    kLineOther = -3,
    kLineContinuation = -4,
    kLineNone = -5,
};
// Header ids 5 to 10 are "X-AID" to "X-FID", the headers whose value carries a range.
constexpr int32_t kFirstRangeID = 5;
constexpr int32_t kLastRangeID = 10;

int32_t iTBREKMailDeserialize_Initialize(TMailDeserializeRecord* base)
{
    auto* r = reinterpret_cast<TBREKMailDeserializeRecord*>(base);
    tova_memset(r->fReserved, 0, int32_t(sizeof r->fReserved));
    r->fBody = tova_vhandle_nil;
    r->fBodyLength = 0;
    r->fScanImages = r->fImagesReady = tova_false;
    tova_memset(&r->fImages, 0, int32_t(sizeof r->fImages));
    r->fMIMEClass = nullptr;
    r->fParser = r->fMessage = tova_handle_nil;
    r->fPart = tova_pix_nil;
    r->fNotify = nullptr;
    r->fNotifyData = nullptr;
    r->fImageCursor = 0;
    return 1;
}

// What the older handsets' MIME reading of one answer made.
void DropMIME(TBREKMailDeserializeRecord* r)
{
    // The parser and the message were made from the class, so they go before it is finalized and
    // freed.
    if (r->fParser) TMIMEParser_Delete(r->fParser);
    if (r->fMessage) TMIMEData_Delete(r->fMessage);
    r->fParser = r->fMessage = tova_handle_nil;
    r->fPart = tova_pix_nil;
    if (r->fMIMEClass) {
        MIMEData_Finalize(r->fMIMEClass);
        tova_std_memory_free(r->fMIMEClass);
    }
    r->fMIMEClass = nullptr;
}

// Makes the class and its parser as a pair and drops an older pair first. On failure neither is
// left behind.
tova_bool MakeMIME(TBREKMailDeserializeRecord* r)
{
    DropMIME(r);
    r->fMIMEClass = static_cast<MIMEData*>(tova_std_memory_zeroalloc(int32_t(sizeof(MIMEData))));
    if (!r->fMIMEClass) return tova_false;
    if (!MIMEData_Initialize(r->fMIMEClass)) {
        // Freed by hand: DropMIME would also finalize the class, which never got initialized.
        tova_std_memory_free(r->fMIMEClass);
        r->fMIMEClass = nullptr;
        return tova_false;
    }
    r->fParser = TNmlMIMEParser_New(r->fMIMEClass, TOVA_MIMEParser_FLAG_COPY);
    if (!r->fParser) DropMIME(r);
    return r->fParser ? tova_true : tova_false;
}

void iTBREKMailDeserialize_Finalize(TMailDeserializeRecord* base)
{
    auto* r = reinterpret_cast<TBREKMailDeserializeRecord*>(base);
    tova_memset(r->fReserved, 0, int32_t(sizeof r->fReserved));
    if (r->fBody) tova_std_vhandle_free(r->fBody);
    r->fBody = tova_vhandle_nil;
    r->fBodyLength = 0;
    TBREKMailImageList_Clear(&r->fImages);
    r->fImagesReady = tova_false;
    DropMIME(r);
}

constexpr TMailDeserializeClass kBREKMailDeserializeClass = {
    .fInstanceSize = int32_t(sizeof(TBREKMailDeserializeRecord)),
    .fInitialize = iTBREKMailDeserialize_Initialize,
    .fFinalize = iTBREKMailDeserialize_Finalize,
    .fProgress = TBREKMailDeserialize_Progress,
};

// Grows the block and copies the bytes to its end. A failed growth returns false with the length
// unchanged.
tova_bool AppendBody(TBREKMailDeserializeRecord* r, const uint8_t* bytes, int32_t length)
{
    if (length <= 0) return tova_true;
    if (!tova_std_vhandle_realloc(r->fBody, r->fBodyLength + length)) return tova_false;
    // Locked only after the resize, since resizing may move the block.
    TovaLocked<uint8_t, tova_vhandle> body(r->fBody);
    tova_memcpy(body.get() + r->fBodyLength, bytes, length);
    r->fBodyLength += length;
    return tova_true;
}

// Gives the header id or one of the negative line kinds. "X-S: Hi" gives 1, and "HTTP/1.1 200 OK"
// has no colon and is a status line; another line without a colon counts as a continuation.
int32_t Classify(const char* line, int32_t length)
{
    int32_t colon = 0;
    while (colon < length && line[colon] != ':') ++colon;
    if (colon == length)
        return length >= 4 && tova_ss_istreq_ss(line, 4, "HTTP", 4) ? kLineStatus : kLineContinuation;
    // The operator's names are tried before the MIME names, so a name found in both would count as
    // an operator header.
    const int32_t id = BREKMail_FindHeaderID(line, colon);
    if (id >= 0) return id;
    return MIME_FindHeaderNameToken(line, colon) >= 0 ? kLineMIME : kLineOther;
}

// One decimal number after optional white space and sign; `*at` moves past it.
int32_t Number(const char* text, int32_t length, int32_t* at)
{
    int32_t i = *at;
    while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
    tova_bool negative = tova_false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The bound stops before a further digit could overflow: "2147483640" ends at 214748364 and
    // leaves its last digit unread. Text without digits gives 0.
    int32_t value = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9' && value < 0x7FFFFFFF / 10) value = value * 10 + (text[i++] - '0');
    *at = i;
    return negative ? -value : value;
}

tova_bool ParseRange(TBREKMailDeserializeRecord* r, const char* value, int32_t length)
{
    // The value reads "position/count". "00001/00020" stores 1 and 20; a five-character count that
    // ends in "EOF", such as "EIEOF", stores BREK_MAIL_RANGE_EOF. A value without a slash is
    // refused.
    int32_t slash = 0;
    while (slash < length && value[slash] != '/') ++slash;
    if (slash == length) return tova_false;
    int32_t at = 0;
    // The slash bounds the first number, so it can't run on into the count.
    const int32_t position = Number(value, slash, &at);
    const char* count = value + slash + 1;
    const int32_t count_length = length - slash - 1;
    at = 0;
    r->fRangePosition = position;
    r->fRangeCount = count_length == 5 && tova_memcmp(count + 2, "EOF", 3) == 0 ? BREK_MAIL_RANGE_EOF
                                                                               : Number(count, count_length, &at);
    return tova_true;
}

// One header line (without its line end of `end` bytes); the bytes used.
int32_t HeaderLine(TBREKMailDeserializeRecord* r, const uint8_t* bytes, int32_t length, int32_t end, int32_t* result)
{
    const char* line = reinterpret_cast<const char*>(bytes);
    TMailDeserializeRecord& b = r->fBase;
    // An empty line ends the headers. Its line end goes into the body too, because the body
    // collects the MIME header lines and must keep the blank line between them and the text.
    if (length == 0) {
        if (!AppendBody(r, bytes, end)) {
            *result = TOVA_E_NOMEM;
            return 0;
        }
        b.fLocalState = 2;
        return end;
    }
    int32_t id = Classify(line, length);
    // A continuation is handled as the line before it was, and the remembered kind stays, so
    // several continuations in a row work.
    if (id == kLineContinuation)
        id = b.fLastLineID;
    else
        b.fLastLineID = id;
    // The very first line was a continuation of nothing, so this is no HTTP answer.
    if (id == kLineNone) {
        tovaDebugPrintfPeer("ugh!: illegal HTTP Response.\n");
        *result = TOVA_E_GENERIC;
        return -1;
    }
    if (id == kLineStatus || id == kLineOther) return length + end;
    // MIME headers are no headers of the mail here: they are copied with their line end into the
    // body, which so becomes a full MIME text.
    if (id == kLineMIME) {
        if (!AppendBody(r, bytes, length + end)) {
            *result = TOVA_E_NOMEM;
            return 0;
        }
        return length + end;
    }
    int32_t colon = 0;
    while (colon < length && line[colon] != ':') ++colon;
    if (colon == length) {
        *result = TOVA_E_GENERIC;
        return 0;
    }
    int32_t start = colon + 1;
    // Drops one space behind the colon; further spaces belong to the value.
    if (start < length && line[start] == ' ') ++start;
    // The first value of a header wins: a repeated one is not stored, though its range is still
    // read below.
    if (TBREKMail_FindHeader(TMail_Headers(b.fMail), id) == tova_pix_nil &&
        !TBREKMail_SetHeader(b.fMail, id, line + start, length - start, tova_false)) {
        *result = TOVA_E_NOMEM;
        return 0;
    }
    const tova_bool older = Kernel_Generation().fMailOlderSession;
    // The older handsets fetch the images of the mails of two of the lists.
    if (older && (id == kFirstRangeID || id == kFirstRangeID + 1)) r->fScanImages = tova_true;
    // The last id, "X-FID", counts as a range header only on the newer handsets, matching the
    // request kinds of the older gateway.
    const int32_t last_range = older ? kLastRangeID - 1 : kLastRangeID;
    if (id >= kFirstRangeID && id <= last_range && !ParseRange(r, line + start, length - start)) {
        *result = TOVA_E_GENERIC;
        return 0;
    }
    return length + end;
}

// A header line too long for the stream, taken in pieces of `length` bytes
// (with the line's end when `ends`): the mail keeps no value of a status line
// or of a header of neither table, and copies a MIME line into its body as it
// comes. An operator header's value is kept whole, so its line stays refused.
// The line is judged by its first piece: a colon past that piece is not seen.
int32_t LongLinePiece(TBREKMailDeserializeRecord* r, const uint8_t* bytes, int32_t length, tova_bool ends,
                      int32_t* result)
{
    TMailDeserializeRecord& b = r->fBase;
    // Only the first piece is judged. Later ones are the middle of a line and could look like
    // anything, so they follow the kind stored then.
    if (!r->fLineOpen) {
        const int32_t id = Classify(reinterpret_cast<const char*>(bytes), length);
        if (id != kLineContinuation) b.fLastLineID = id;
        if (b.fLastLineID != kLineStatus && b.fLastLineID != kLineMIME && b.fLastLineID != kLineOther) {
            tovaDebugPrintfPeer("ugh!: illegal HTTP Response.\n");
            *result = TOVA_E_GENERIC;
            return 0;
        }
    }
    // A CR at the end of a piece may be the first half of the line's CR LF.
    const int32_t take = ends || bytes[length - 1] != '\r' ? length : length - 1;
    if (b.fLastLineID == kLineMIME && !AppendBody(r, bytes, take)) {
        *result = TOVA_E_NOMEM;
        return 0;
    }
    // Tells the next call that the coming bytes still belong to this line. For a MIME line, a last
    // piece of "abc\r" takes 3 bytes and leaves the CR to be read again with what follows.
    r->fLineOpen = !ends;
    return take;
}

// The older handsets read the whole answer as MIME once it is in the mail;
// the mail's text stays there whatever the parser says.
int32_t ParseMIME(TBREKMailDeserializeRecord* r)
{
    const TMail mail = r->fBase.fMail;
    int32_t length = 0;
    const char* text = TBREKMail_RefBody(mail, 1, &length);
    int32_t result = TOVA_E_WOULDBLOCK;
    // A mail without body text is pushed as an empty, complete input, so the parser still reaches
    // its end.
    if (!TNmlMIMEParser_PushData(r->fParser, text ? text : "", text ? length : 0, tova_true)) result = TOVA_E_NOMEM;
    while (result == TOVA_E_WOULDBLOCK) result = TNmlMIMEParser_Step(r->fParser, nullptr);
    // The text stays borrowed until the parser has taken its last step.
    if (text) TBREKMail_UnrefBody(mail, 1);
    if (result != TOVA_E_OK) {
        tovaDebugPrintfPeer("iTBREKMailDeserialize_Progress : MIME Parser error. %d\n", result);
        return result;
    }
    // The message leaves the parser before the parser is deleted, and the record keeps it for the
    // questions about the parts.
    r->fMessage = TMIMEParser_DetachMIMEData(r->fParser);
    TMIMEParser_Delete(r->fParser);
    r->fParser = tova_handle_nil;
    // TOVA_E_WOULDBLOCK is the good outcome here: the parts are still to be asked about in later
    // calls.
    return r->fMessage ? TOVA_E_WOULDBLOCK : TOVA_E_NOMEM;
}

// Whether a part's Content-Type value is exactly the type named (case counts).
tova_bool PartTypeIs(MIMEData* tree, tova_pix part, const char* type, int32_t type_length)
{
    const tova_pix header = TMIMETree_FindPartHeaderI(tree, part, TOVA_MIMEREG_NAME, TOVA_MIMEHDR_CONTENT_TYPE);
    if (header == tova_pix_nil) return tova_false;
    int32_t length = 0;
    const char* text = TMIMETree_RefHeaderSrc(tree, header, 1, 0, &length, nullptr);
    if (!text) return tova_false;
    // The length is compared first, which keeps the byte comparison inside the value.
    const tova_bool same = length == type_length && tova_memcmp(text, type, type_length) == 0;
    TMIMETree_UnrefHeaderSrc(tree, header, 1, 0);
    return same;
}

// The first leaf part in tree order whose type is the one named; nil: none.
tova_pix FindLeaf(TMIMEData message, const char* type, int32_t type_length)
{
    TMIMEIterator it{};
    if (!message || !TMIMEIterator_Initialize(&it, message)) return tova_pix_nil;
    tova_pix found = tova_pix_nil;
    for (;;) {
        // Goes down as long as there is a child, so only leaves reach the type test; a multipart
        // node is never compared.
        if (TMIMEIterator_Visit(&it, TOVA_MIMEITER_FIRST_CHILD)) continue;
        const tova_pix part = TMIMEIterator_RelPart(&it, TOVA_MIMEITER_SELF);
        if (PartTypeIs(it.fTree, part, type, type_length)) {
            found = part;
            break;
        }
        // Next sibling, else the nearest ancestor's next sibling.
        tova_bool moved = tova_false;
        // In a tree of an outer part with (plain, HTML) in one group and an image after it, the
        // search for the image visits plain, then HTML, finds no sibling, climbs to the group and
        // moves on to the image. Failing to climb means the whole tree was seen.
        while (!(moved = TMIMEIterator_Visit(&it, TOVA_MIMEITER_NEXT)))
            if (!TMIMEIterator_Visit(&it, TOVA_MIMEITER_PARENT)) break;
        if (!moved) break;
    }
    // Both ways out of the loop pass here, so the iterator is finalized whether or not a part was
    // found.
    TMIMEIterator_Finalize(&it);
    return found;
}

// The callback asked about a text part with its decoded body; no callback
// counts as 0.
int32_t AskAboutText(TMailDeserialize self, TBREKMailDeserializeRecord* r, int32_t event)
{
    if (!r->fNotify) return TOVA_E_OK;
    MIMEData* tree = TMIMEData_MIMETree(r->fMessage);
    int32_t length = 0, charset = 0, codec = 0;
    const char* body = TMIMETree_Body(tree, r->fPart) != tova_pix_nil
                           ? TMIMETree_RefBodyByPart(tree, r->fPart, 0, &length, &charset, &codec)
                           : nullptr;
    // The body is lent for this call only and given back right after it. A part without a body is
    // still asked about, with null and length 0.
    const int32_t answer = r->fNotify(self, r->fNotifyData, event, body, body ? length : 0);
    if (body) TMIMETree_UnrefBodyByPart(tree, r->fPart, 0);
    return answer;
}

int32_t ScanHTMLPart(TBREKMailDeserializeRecord* r)
{
    MIMEData* tree = TMIMEData_MIMETree(r->fMessage);
    // A part without a readable body simply has no images, which is no error.
    if (TMIMETree_Body(tree, r->fPart) == tova_pix_nil) return TOVA_E_OK;
    int32_t length = 0, charset = 0, codec = 0;
    const char* html = TMIMETree_RefBodyByPart(tree, r->fPart, 0, &length, &charset, &codec);
    if (!html) return TOVA_E_OK;
    const int32_t scanned = TBREKMailImageList_Scan(&r->fImages, html, length);
    TMIMETree_UnrefBodyByPart(tree, r->fPart, 0);
    return scanned;
}

// Local states 3 to 9 of the older handsets: the parts of the mail read,
// the callback asked about its text and image addresses, then done.
int32_t AskAboutParts(TMailDeserialize self, TBREKMailDeserializeRecord* r)
{
    TMailDeserializeRecord& b = r->fBase;
    // Runs through as many states as it can in one call and returns only for a pending answer, the
    // end or an unknown state.
    for (;;) {
        switch (b.fLocalState) {
        case 3:
            r->fPart = FindLeaf(r->fMessage, "text/plain", 10);
            // Plain text is preferred: when such a part exists, the HTML part is neither looked
            // for nor scanned for images.
            b.fLocalState = r->fPart != tova_pix_nil ? 4 : 5;
            break;
        case 4: {
            const int32_t answer = AskAboutText(self, r, BREK_MAIL_ON_TEXT);
            // A refused text part is read all the same.
            if (answer != TOVA_E_OK && answer != -1) return TOVA_E_WOULDBLOCK;
            b.fLocalState = 9;
            break;
        }
        case 5:
            r->fPart = FindLeaf(r->fMessage, "text/html", 9);
            b.fLocalState = r->fPart != tova_pix_nil ? 6 : 9;
            break;
        case 6: {
            const int32_t answer = AskAboutText(self, r, BREK_MAIL_ON_HTML);
            // A refused HTML part is not scanned, so its image addresses never become ready.
            if (answer == -1) {
                b.fLocalState = 9;
            } else if (answer == TOVA_E_OK) {
                b.fLocalState = 7;
            } else {
                // The state is left as it is, so the next call asks about the same part again and
                // can then receive the host's answer.
                return TOVA_E_WOULDBLOCK;
            }
            break;
        }
        case 7:
            if (!r->fScanImages) {
                b.fLocalState = 9;
                break;
            }
            // Addresses that found no memory are left out.
            ScanHTMLPart(r);
            // The cursor starts once here and not in state 8, because state 8 is entered again
            // after each pending answer.
            r->fImageCursor = 0;
            r->fImagesReady = tova_true;
            b.fLocalState = 8;
            break;
        case 8:
            for (; r->fImageCursor < r->fImages.fCount; ++r->fImageCursor) {
                if (!r->fNotify) continue;
                const int32_t i = r->fImageCursor;
                HTTPFixedText url(r->fImages.fURL[i]);
                const int32_t answer =
                    r->fNotify(self, r->fNotifyData, BREK_MAIL_ON_IMAGE, url.text(), url.length());
                // Returns before the cursor moves on, so the next call repeats the question for
                // this address and not for those already settled.
                if (answer == TOVA_E_IOSLEEP) return TOVA_E_WOULDBLOCK;
                if (answer == -1) TBREKMailImageList_Skip(&r->fImages, i);
            }
            b.fLocalState = 9;
            break;
        case 9:
            // Set before the last callback, so a further Progress call returns TOVA_E_OK and does
            // not announce the end twice.
            b.fState = TOVA_MAILPROC_DONE;
            if (r->fNotify) r->fNotify(self, r->fNotifyData, BREK_MAIL_ON_FINISHED, nullptr, 0);
            return TOVA_E_OK;
        default:
            tovaDebugPrintfPeer("DeserializeProgress : illegal LocalState %d\n", b.fLocalState);
            return TOVA_E_GENERIC;
        }
    }
}

}  // namespace

TMailDeserialize TBREKMailDeserialize_New() { return TMailDeserialize_New(&kBREKMailDeserializeClass); }

// Prepares the record for another answer and deletes the mail of the last one if it is still
// there. The callback, the scan switch and the result code keep their values. Returns 0 only when
// the record can't be locked.
int32_t TBREKMailDeserialize_Reset(TMailDeserialize self)
{
    TMail mail = tova_handle_nil;
    {
        DeserializeLocked r(self);
        if (!r.get()) return 0;
        // The mail is taken out under the lock and deleted after it, so the record never holds a
        // handle that is already gone.
        mail = r->fBase.fMail;
        r->fBase.fMail = tova_handle_nil;
        tova_memset(r->fReserved, 0, int32_t(sizeof r->fReserved));
        // An emptied block is kept for the next answer; if it can't be emptied it is freed, and
        // state 0 allocates a new one.
        if (r->fBody && !tova_std_vhandle_realloc(r->fBody, 0)) {
            tova_std_vhandle_free(r->fBody);
            r->fBody = tova_vhandle_nil;
        }
        r->fBodyLength = 0;
        r->fLineOpen = tova_false;
        TBREKMailImageList_Clear(&r->fImages);
        r->fImagesReady = tova_false;
        DropMIME(r.get());
        r->fImageCursor = 0;
        // Running with local state 0 makes the next Progress call create the new mail.
        r->fBase.fState = TOVA_MAILPROC_RUNNING;
        r->fBase.fLocalState = 0;
    }
    if (mail) TMail_Delete(mail);
    return 1;
}

// Handles at most one header line, one piece of a long line or one buffer of body text per call,
// until the local state goes past the body. TOVA_E_IOSLEEP means the stream has nothing to read
// yet.
int32_t TBREKMailDeserialize_Progress(TMailDeserialize self)
{
    DeserializeLocked r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    TMailDeserializeRecord& b = r->fBase;
    int32_t result = TOVA_E_GENERIC;
    if (b.fState == TOVA_MAILPROC_IDLE) {
        if (!b.fMailClass || !b.fStream) {
            b.fState = TOVA_MAILPROC_FAILED;
            return TOVA_E_GENERIC;
        }
        b.fState = TOVA_MAILPROC_RUNNING;
        b.fLocalState = 0;
    } else if (b.fState == TOVA_MAILPROC_DONE) {
        return TOVA_E_OK;
    } else if (b.fState != TOVA_MAILPROC_RUNNING) {
        if (b.fState != TOVA_MAILPROC_FAILED) tovaDebugPrintfPeer("DeserializeProgress : illegal State %d\n", b.fState);
        return TOVA_E_GENERIC;
    }
    if (!b.fStream) return TOVA_E_GENERIC;
    if (b.fLocalState == 0) {
        const TMail mail = TMail_New(b.fMailClass);
        const tova_bool made_body = !r->fBody;
        if (made_body) r->fBody = tova_std_vhandle_alloc(0);
        if (!mail || !r->fBody) {
            if (mail) TMail_Delete(mail);
            if (made_body && r->fBody) tova_std_vhandle_free(r->fBody);
            r->fBody = tova_vhandle_nil;
            b.fState = TOVA_MAILPROC_FAILED;
            return TOVA_E_NOMEM;
        }
        if (Kernel_Generation().fMailOlderSession && !MakeMIME(r.get())) {
            TMail_Delete(mail);
            // Only a block made in this call is freed; one kept by an earlier reset stays with the
            // record.
            if (made_body) {
                tova_std_vhandle_free(r->fBody);
                r->fBody = tova_vhandle_nil;
            }
            b.fState = TOVA_MAILPROC_FAILED;
            return TOVA_E_NOMEM;
        }
        b.fMail = mail;
        r->fBodyLength = 0;
        r->fLineOpen = tova_false;
        // No line has been seen, so a continuation as the first line is recognized as an illegal
        // answer.
        b.fLastLineID = kLineNone;
        b.fLocalState = 1;
    }
    // Read once: a header line can move the local state on within this call, yet the buffer still
    // has to be treated as header lines.
    const int32_t mode = b.fLocalState;  // 1 header lines, 2 body
    if (mode >= 3 && Kernel_Generation().fMailOlderSession) {
        const int32_t asked = AskAboutParts(self, r.get());
        if (asked != TOVA_E_OK && asked != TOVA_E_WOULDBLOCK) b.fState = TOVA_MAILPROC_FAILED;
        return asked;
    }
    // The newer handsets have no questions to ask, so state 3 only marks the end.
    if (mode == 3) {
        b.fState = TOVA_MAILPROC_DONE;
        return TOVA_E_OK;
    }
    if (mode != 1 && mode != 2) {
        tovaDebugPrintfPeer("DeserializeProgress : illegal LocalState %d\n", mode);
        b.fState = TOVA_MAILPROC_FAILED;
        return TOVA_E_GENERIC;
    }
    result = TOVA_E_WOULDBLOCK;
    // Tells a header line that is still on its way from one that can't grow because the stream is
    // full.
    const tova_bool full = !MailUtil_StreamHasRoom(b.fStream);
    void* address = nullptr;
    int32_t buffered = 0;
    tova_bool complete = tova_false;
    if (THStream_LockReadBuffer(b.fStream, &address, &buffered, &complete) != TOVA_STREAM_E_OK) return result;
    const auto* bytes = static_cast<const uint8_t*>(address);
    if (buffered == 0 && !complete) {
        THStream_UnlockReadBuffer(b.fStream);
        return TOVA_E_IOSLEEP;
    }
    int32_t used = 0;
    if (mode == 1) {
        int32_t cut = 0;
        while (cut < buffered && bytes[cut] != '\r' && bytes[cut] != '\n') ++cut;
        // Stays 0 while no complete line end is in the buffer, and is 2 for CR LF and 1 for a lone
        // CR or LF.
        int32_t end = 0;
        if (cut < buffered) {
            end = bytes[cut] == '\r' && cut + 1 < buffered && bytes[cut + 1] == '\n' ? 2 : 1;
            // A CR at the end of what came may be the first half of a CR LF.
            if (end == 1 && bytes[cut] == '\r' && cut + 1 == buffered && !complete) end = 0;
        }
        // The line was begun in pieces, so its rest, line end included, is a piece too and closes
        // it.
        if (end > 0 && r->fLineOpen) {
            used = LongLinePiece(r.get(), bytes, cut + end, tova_true, &result);
        } else if (end > 0) {
            // The length passed excludes the line end. For "X-S: Hi\r\n" the cut is 7 and the end
            // 2, so 9 bytes are used.
            used = HeaderLine(r.get(), bytes, cut, end, &result);
            if (used < 0) {
                THStream_UnlockReadBuffer(b.fStream);
                return result;
            }
        } else if (complete && buffered == 0 && !r->fLineOpen) {
            b.fLocalState = 2;  // an empty answer: a mail without body text
        } else if (complete) {
            // The answer ended inside a header line: it is incomplete.
            result = TOVA_E_GENERIC;
        } else if (full) {
            // A line that fills the whole stream can never be ended there:
            // it goes on in pieces, or is refused.
            used = LongLinePiece(r.get(), bytes, buffered, tova_false, &result);
        }
    } else if (AppendBody(r.get(), bytes, buffered)) {
        used = buffered;
    } else {
        result = TOVA_E_NOMEM;
    }
    THStream_UnlockReadBuffer(b.fStream);
    int32_t position = 0;
    // Takes only the used bytes out of the stream. An unfinished header line uses none and is read
    // again from its start once more has come.
    if (used > 0) THStream_SeekRead(b.fStream, used, 1, &position);
    // Tests the current local state, not the one at entry: when the blank line is the last thing
    // in a complete answer, the same call also finishes the body. Bytes still unread postpone this
    // to a later call.
    if (result == TOVA_E_WOULDBLOCK && complete && used == buffered && b.fLocalState == 2) {
        const tova_bool older = Kernel_Generation().fMailOlderSession;
        if (older && r->fNotify) r->fNotify(self, r->fNotifyData, BREK_MAIL_ON_COMPLETE, nullptr, 0);
        b.fLocalState = 3;
        const tova_vhandle body = r->fBody;
        // Cleared before the handle is passed on, so the record's finalizer can't free a body that
        // the mail now owns.
        r->fBody = tova_vhandle_nil;
        if (!TBREKMail_SetBody(b.fMail, body, r->fBodyLength)) {
            // The mail did not take the handle, and the record no longer holds it, so this is the
            // last chance to free it.
            tova_std_vhandle_free(body);
            result = TOVA_E_NOMEM;
        } else if (older) {
            result = ParseMIME(r.get());
        }
        // The length has been handed to the mail; the record starts from 0 again.
        r->fBodyLength = 0;
    }
    if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK) b.fState = TOVA_MAILPROC_FAILED;
    return result;
}

int32_t TBREKMailDeserialize_GetRange(TMailDeserialize self, int32_t* out_position, int32_t* out_count)
{
    DeserializeLocked r(self);
    // The range comes from a header line, so it is given out only after the header lines have
    // ended; before that the answer is TOVA_E_WOULDBLOCK and the outputs stay untouched.
    if (!r.get() || (r->fBase.fLocalState < 2 && r->fBase.fState != TOVA_MAILPROC_DONE)) return TOVA_E_WOULDBLOCK;
    *out_position = r->fRangePosition;
    *out_count = r->fRangeCount;
    return TOVA_E_OK;
}

int32_t TBREKMailDeserialize_LastLineID(TMailDeserialize self)
{
    DeserializeLocked r(self);
    if (!r.get() || r->fBase.fState != TOVA_MAILPROC_RUNNING) return 0;
    const int32_t mode = r->fBase.fLocalState;
    // Gives the kind or id of the last header line, and only while the answer is being read or has
    // just been read; at other times 0, which is also the id of "X-Keywords".
    return mode == 2 || mode == 3 ? r->fBase.fLastLineID : 0;
}

void TBREKMailDeserialize_SetResultCode(TMailDeserialize self, int32_t code)
{
    DeserializeLocked r(self);
    if (r.get()) r->fResultCode = code;
}

int32_t TBREKMailDeserialize_ResultCode(TMailDeserialize self)
{
    DeserializeLocked r(self);
    return r.get() ? r->fResultCode : 0;
}

// The string is only locked for the call, and the image list gets its text and length.
int32_t TBREKMailDeserialize_SetBase(TMailDeserialize self, TFixedString url)
{
    DeserializeLocked r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    HTTPFixedText text(url);
    return TBREKMailImageList_SetBase(&r->fImages, text.text(), text.length());
}

void TBREKMailDeserialize_SetScanImages(TMailDeserialize self, tova_bool scan)
{
    DeserializeLocked r(self);
    if (r.get()) r->fScanImages = scan;
}

int32_t TBREKMailDeserialize_ScanImages(TMailDeserialize self, const char* html, int32_t length)
{
    DeserializeLocked r(self);
    if (!r.get()) return TOVA_E_GENERIC;
    // Set even when scanning is switched off, so the addresses can then be asked for and the list
    // is just empty or as it was.
    r->fImagesReady = tova_true;
    return r->fScanImages ? TBREKMailImageList_Scan(&r->fImages, html, length) : TOVA_E_OK;
}

int32_t TBREKMailDeserialize_ImageCount(TMailDeserialize self)
{
    DeserializeLocked r(self);
    return r.get() ? r->fImages.fCount : 0;
}

TFixedString TBREKMailDeserialize_ImageURL(TMailDeserialize self, int32_t index)
{
    DeserializeLocked r(self);
    // Until a scan has ended there is no address to give, although the count can already be read.
    // The caller gets a string made from the list's entry, not the list's own handle.
    if (!r.get() || !r->fImagesReady) return tova_handle_nil;
    const TFixedString url = TBREKMailImageList_URL(&r->fImages, index);
    return url ? FixedString_NewFS(url) : tova_handle_nil;
}

int32_t TBREKMailDeserialize_ImageFlag(TMailDeserialize self, int32_t index)
{
    DeserializeLocked r(self);
    return r.get() && r->fImagesReady ? TBREKMailImageList_Flag(&r->fImages, index) : 0;
}

void TBREKMailDeserialize_SkipImage(TMailDeserialize self, int32_t index)
{
    DeserializeLocked r(self);
    if (r.get()) TBREKMailImageList_Skip(&r->fImages, index);
}

void TBREKMailDeserialize_SetNotify(TMailDeserialize self, TBREKMailDeserializeNotify callback, void* user)
{
    DeserializeLocked r(self);
    if (!r.get()) return;
    r->fNotify = callback;
    r->fNotifyData = user;
}

int32_t TBREKMailDeserialize_LastCode(TMailDeserialize self)
{
    DeserializeLocked r(self);
    if (!r.get() || r->fBase.fState != TOVA_MAILPROC_RUNNING) return 0;
    const int32_t local = r->fBase.fLocalState;
    // Of the older handsets' states only 5, 7 and 9 count here, which are entered after a part was
    // settled or not found; states that wait for an answer give 0.
    return local == 2 || local == 5 || local == 7 || local == 9 ? r->fBase.fLastLineID : 0;
}

TFixedString TBREKMailDeserialize_Base(TMailDeserialize self)
{
    DeserializeLocked r(self);
    // Makes a new string from the base for the caller, or nil when no base was set.
    return r.get() && r->fImages.fBase ? FixedString_NewFS(r->fImages.fBase) : tova_handle_nil;
}
