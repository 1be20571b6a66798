// The operator mail gateway's request texts and the operator processors
// that write a mail into a send request and read a received message.
#include "package/brek2/package/mail/tova_brek_proc.h"

#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/libbrek/tova_mime_fparser.h"
#include "package/brek2/package/mail/tova_mail_proc.h"
#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "package/tova/package/mime/tova_mime_token.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/string/tova_clib_format.h"

namespace tova2 {

namespace {

// Builds the texts sent to the mail gateway and runs two processors, one writing a mail as a form
// request and one reading a received message. The request helpers join their pieces in a Text,
// whose first failed insert surfaces when the text is handed over. Both processors keep their
// place in a local state and do one small step per progress call, so the caller repeats the call
// while the answer is TOVA_E_WOULDBLOCK. The reader sorts head lines into operator headers, stored
// in the mail, and MIME lines, which go with the body to the MIME parser; afterwards it reports
// the parts and images to the part procedure.
struct Mailbox {
    const char* fPath;
    const char* fCounterName;
    const char* fEOFMarker;
    const char* fEndMarker;
};
// Indexed by the mailbox number, so the order is fixed. Mailbox 1, for example, is fetched from
// /a_mes.cgi, sends its counters as X-AID and marks them with AIEOF or AIEND.
constexpr Mailbox kMailboxes[TOVA_BREKMAIL_MAILBOXES] = {
    {"/e_mes.cgi", "X-EID: ", "EIEOF", "EIEND"}, {"/a_mes.cgi", "X-AID: ", "AIEOF", "AIEND"},
    {"/b_mes.cgi", "X-BID: ", "BIEOF", "BIEND"}, {"/c_mes.cgi", "X-CID: ", "CIEOF", "CIEND"},
    {"/d_mes.cgi", "X-DID: ", "DIEOF", "DIEND"},
};
const char* const kReqs[] = {"AUTO", "WEB", "RELD"};
// The third entry brings a second parameter along: after the "ATT=" of the URL it gives
// ATT=GIF&ATT=JPEG.
const char* const kAtts[] = {"ALL", "NO", "GIF&ATT=JPEG", "MIDI"};

// A text built piece by piece in a string editor; one failed insert fails
// the whole and the string is freed.
class Text {
public:
    // fString is declared before fOk and so is initialized first, which lets fOk test it. With no
    // string the editor is not opened, and the Add functions then do nothing.
    Text() : fString(String_NewSS(nullptr, 0)), fOk(fString != tova_vhandle_nil)
    {
        if (fOk)
            TStringEditor_Open(fString, &fEditor);
    }
    ~Text()
    {
        // After Hand the string is nil and belongs to the caller, so nothing is closed or freed
        // here.
        if (fString) {
            TStringEditor_Close(fString, &fEditor);
            tova_std_vhandle_free(fString);
        }
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    Text& Add(const char* text, int32_t length)
    {
        if (fOk && length > 0)
            fOk = TStringEditor_InsertSS(fString, &fEditor, text, length);
        return *this;
    }
    Text& Add(const char* text)
    {
        if (fOk)
            fOk = TStringEditor_InsertCS(fString, &fEditor, text);
        return *this;
    }
    Text& Add(TString string)
    {
        // A nil string adds nothing and is no failure: a request without an agent gets an empty
        // User-Agent value.
        if (fOk && string)
            fOk = TStringEditor_InsertTS(fString, &fEditor, string);
        return *this;
    }
    Text& AddFixed(TFixedString fixed)
    {
        if (fOk && fixed)
            fOk = TStringEditor_InsertFS(fString, &fEditor, fixed);
        return *this;
    }
    // In decimal, zero-padded to `width` digits.
    Text& Number(int32_t value, int32_t width)
    {
        if (value < 0)
            Add("-", 1);
        // Negating in unsigned arithmetic keeps INT32_MIN defined: its magnitude is 2147483648.
        // The sign is not part of the width, so -7 at width 5 gives -00007.
        const uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
        if (fOk)
            fOk = TStringEditor_InsertNumber(fString, &fEditor, magnitude, 10, '0', width, tova_false);
        return *this;
    }
    // The form encoding (line-end mode) of the bytes, as much as fits `room`.
    Text& Encoded(const char* bytes, int32_t count, int32_t room)
    {
        char chunk[256];
        int32_t at = 0;
        while (fOk && at < count) {
            int32_t taken = 0;
            // `room` counts encoded bytes, not source bytes. Each round may fill the chunk or what
            // is left of the room, whichever is smaller.
            const int32_t n = TMailProc_FormEncode(chunk, room < int32_t(sizeof chunk) ? room : int32_t(sizeof chunk),
                                                   bytes + at, count - at, tova_true, &taken);
            // Nothing was encoded, for instance because the next piece does not fit the rest of
            // the room; going on would loop without progress.
            if (n == 0)
                break;
            Add(chunk, n);
            at += taken;
            room -= n;
        }
        return *this;
    }
    tova_bool Ok() const { return fOk; }
    // The editor's offset stands for the length because the pieces are added one after another. It
    // is to be read before Hand closes the editor.
    int32_t Length() const { return fEditor.fOffset; }
    // TOVA_E_OK and the text handed over, or TOVA_E_NOMEM.
    int32_t Hand(TString* out)
    {
        if (!fOk)
            return TOVA_E_NOMEM;
        TStringEditor_Close(fString, &fEditor);
        *out = fString;
        // Ownership moves to the caller here. The Text must not be added to afterwards, as fOk
        // stays set while the string is gone.
        fString = tova_vhandle_nil;
        return TOVA_E_OK;
    }
    // The joined text as a fixed string, nil without memory.
    TFixedString Fixed()
    {
        TString joined = tova_vhandle_nil;
        if (Hand(&joined) != TOVA_E_OK)
            return tova_handle_nil;
        const TFixedString fixed = FixedString_NewTS(joined);
        // The joined string has served its purpose and is freed whether or not the fixed string
        // could be made.
        tova_std_vhandle_free(joined);
        return fixed;
    }

private:
    TString fString;
    TStringEditor fEditor{};
    tova_bool fOk;
};

// "Host: " and the host part of the URL (with its port when it names one).
void AddHostLine(Text& text, TFixedString url)
{
    // The URL stays locked until the host and port have been added, because the spans were split
    // from the locked text.
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    URLStringSpans spans{};
    URLString_SplitParts(block->fText, block->fLength, &spans);
    const URLStringSpan& host = spans.fSpan[TOVA_URLSPAN_AUTHORITY];
    const URLStringSpan& port = spans.fSpan[TOVA_URLSPAN_PORT];
    text.Add("Host: ").Add(host.fText, host.fLength);
    if (port.fLength > 0)
        text.Add(":", 1).Add(port.fText, port.fLength);
    tova_std_handle_unlock(url);
}

// The request line of the URL and the Host and User-Agent lines, each but
// the last ended.
int32_t AddRequestStart(Text& text, const char* method, TFixedString url, TString agent)
{
    // A nil URL may come from a refused argument as well as from missing memory; both answer
    // TOVA_E_NOMEM here.
    if (!url)
        return TOVA_E_NOMEM;
    text.Add(method).AddFixed(url).Add(" HTTP/1.1\r\n");
    AddHostLine(text, url);
    text.Add("\r\nUser-Agent: ").Add(agent).Add("\r\n");
    // The URL is used up by this call, so callers hand in one made for the purpose and do not
    // delete it. Failed inserts are not reported here but by the later Hand.
    TFixedString_Delete(url);
    return TOVA_E_OK;
}

// The value of a mail header referenced and given back around `use`.
template <typename Use>
tova_bool WithHeader(tova_handle mail, int32_t id, Use use)
{
    int32_t length = 0;
    const char* bytes = TBREKMail_RefHeader(mail, id, 0, &length);
    // A missing header leaves `use` uncalled, and there is nothing to give back.
    if (!bytes)
        return tova_false;
    use(bytes, length);
    TBREKMail_UnrefHeader(mail, id, 0);
    return tova_true;
}

}  // namespace

// Joins the address from the tables. For mailbox 3 with the RELD request and attachment choice 2
// the part after the host is /c_mes.cgi?msn=NULLPELLAGW&REQ=RELD&ATT=GIF&ATT=JPEG. A refused
// argument answers nil, and the half-built text is freed by its destructor.
TFixedString BREKMailUtil_CreateURL(TFixedString host, int32_t kind, int32_t mailbox, int32_t req, int32_t att)
{
    Text text;
    text.Add("http://").AddFixed(host);
    if (kind == TOVA_BREKMAIL_REQUEST_SEND)
        return text.Add("/send.cgi").Fixed();
    if (kind != TOVA_BREKMAIL_REQUEST_RECEIVE || mailbox < 0 || mailbox >= TOVA_BREKMAIL_MAILBOXES)
        return tova_handle_nil;
    text.Add(kMailboxes[mailbox].fPath).Add("?");
    // Mailboxes 1 and 2 send no REQ parameter, and `req` is not checked for them. Mailbox 0 takes
    // AUTO or WEB, mailboxes 3 and 4 take AUTO or RELD; the check also keeps the index into kReqs
    // in range.
    if (mailbox == 0 || mailbox == 3 || mailbox == 4) {
        const int32_t other = mailbox == 0 ? TOVA_BREKMAIL_REQ_WEB : TOVA_BREKMAIL_REQ_RELD;
        if (req != TOVA_BREKMAIL_REQ_AUTO && req != other) {
            tovaDebugPrintfPeer("BREKMailUtil_CreateURL : unknown req %d\n", int(req));
            return tova_handle_nil;
        }
        if (mailbox != 0)
            text.Add("msn=NULLPELLAGW&");
        text.Add("REQ=").Add(kReqs[req]).Add("&");
    }
    if (att < 0 || att > TOVA_BREKMAIL_ATT_MIDI) {
        tovaDebugPrintfPeer("BREKMailUtil_CreateURL : unknown attr %d\n", int(att));
        return tova_handle_nil;
    }
    return text.Add("ATT=").Add(kAtts[att]).Fixed();
}

// The text stops right after "Content-Length: ". The serializer goes on from there: it writes the
// digits first and then the text of BREKMailUtil_MakeMailHeader, which begins with the line end
// these digits need.
int32_t BREKMailUtil_MakeSendHead(TFixedString host, TString agent, TString* out_text)
{
    Text text;
    const int32_t result =
        AddRequestStart(text, "POST ", BREKMailUtil_CreateURL(host, TOVA_BREKMAIL_REQUEST_SEND, 0, 0, 0), agent);
    if (result != TOVA_E_OK)
        return result;
    text.Add("Content-Type: application/x-www-form-urlencoded;charset=Shift_JIS\r\nContent-Length: ");
    return text.Hand(out_text);
}

int32_t BREKMailUtil_MakeReceiveHead(TFixedString host, int32_t mailbox, int32_t att, int32_t req, TString agent,
                                     TString* out_text)
{
    // Tested before the URL is made so that a bad mailbox answers TOVA_E_INVAL and not
    // TOVA_E_NOMEM, and so that the table lookup below stays in range.
    if (mailbox < 0 || mailbox >= TOVA_BREKMAIL_MAILBOXES)
        return TOVA_E_INVAL;
    const TFixedString url = BREKMailUtil_CreateURL(host, TOVA_BREKMAIL_REQUEST_RECEIVE, mailbox, req, att);
    // A kind the URL refuses has been reported there; no memory otherwise.
    Text text;
    const int32_t result = AddRequestStart(text, "GET ", url, agent);
    if (result != TOVA_E_OK)
        return result;
    // The head is left open after the counter's name; BREKMailUtil_MakeCounterValue for the same
    // mailbox supplies the value and the blank line.
    text.Add(kMailboxes[mailbox].fCounterName);
    return text.Hand(out_text);
}

// Counters 12 and 34 give 00012/00034, mailbox 0 with the EOF mark gives 00012/EIEOF, and with no
// second counter the value is just 00012. The two line ends that follow close both the header line
// and the whole head.
int32_t BREKMailUtil_MakeCounterValue(int32_t mailbox, int32_t first, int32_t second, TString* out_text)
{
    if (mailbox < 0 || mailbox >= TOVA_BREKMAIL_MAILBOXES)
        return TOVA_E_INVAL;
    Text text;
    text.Number(first, 5);
    if (second == TOVA_BREKMAIL_COUNTER_EOF)
        text.Add("/").Add(kMailboxes[mailbox].fEOFMarker);
    else if (second == TOVA_BREKMAIL_COUNTER_END)
        text.Add("/").Add(kMailboxes[mailbox].fEndMarker);
    else if (second != TOVA_BREKMAIL_COUNTER_NONE)
        text.Add("/").Number(second, 5);
    text.Add("\r\n\r\n");
    return text.Hand(out_text);
}

// Makes all of the request between the Content-Length digits and the encoded body: the keywords
// header, the blank line, then the form fields up to "BODY=". A mail without the keywords header
// is refused with TOVA_E_GENERIC, while the subject field is left out when the mail has no X-S.
int32_t BREKMailUtil_MakeMailHeader(tova_handle mail, TString* out_text, int32_t* out_form_length)
{
    Text text;
    text.Add("\r\nX-Keywords: ");
    if (!WithHeader(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS, [&](const char* bytes, int32_t length) {
            text.Add(bytes, length);
        }))
        return TOVA_E_GENERIC;
    text.Add("\r\n\r\n");
    // Content-Length counts what follows the blank line, so the form's length is taken from here
    // and leaves out the keywords header.
    const int32_t form_start = text.Length();
    WithHeader(mail, TOVA_BREKMAIL_TOKEN_S, [&](const char* bytes, int32_t length) {
        text.Add("X-S=").Encoded(bytes, length, INT32_MAX).Add("&");
    });
    // The recipients have to be filled without gaps: the loop ends at the first one that is
    // missing or empty, so with X-T1 and X-T3 set only X-T1 is written.
    for (int32_t id = TOVA_BREKMAIL_TOKEN_T1; id < TOVA_BREKMAIL_TOKEN_COUNT; ++id) {
        tova_bool listed = tova_false;
        WithHeader(mail, id, [&](const char* bytes, int32_t length) {
            if (length <= 0)
                return;
            listed = tova_true;
            const TToken* name = TBREKMailToken_ByID(id);
            text.Add("X-").Add(name->fName, name->fLength).Add("=");
            // A recipient longer than the room is cut at that many encoded bytes, and its "&"
            // still follows.
            text.Encoded(bytes, length, TOVA_BREKMAIL_RECIPIENT_ROOM).Add("&");
        });
        if (!listed)
            break;
    }
    text.Add("BODY=");
    // Taken before Hand closes the editor. The length includes "BODY=" but not the body, which the
    // serializer measures itself.
    const int32_t form_length = text.Length() - form_start;
    const int32_t result = text.Hand(out_text);
    if (result == TOVA_E_OK && out_form_length)
        *out_form_length = form_length;
    return result;
}

// Cuts the span right behind the first blank line, line ends included, and answers 1; without one
// it answers 0 and leaves the span alone. In "A\r\n\r\nB" the mark starts at index 1 and is 4
// long, so the length goes from 6 to 5.
int32_t BREKMailUtil_FindHeadEnd(TBREKMailSpan* inout_span)
{
    const char* text = inout_span->fText;
    const int32_t length = inout_span->fLength;
    // The bound covers the two-byte marks; the four-byte mark needs its own test of i + 3.
    for (int32_t i = 0; i + 1 < length; ++i) {
        int32_t end = 0;
        if (text[i] == '\r' && text[i + 1] == '\r')
            end = 2;
        else if (text[i] == '\n' && text[i + 1] == '\n')
            end = 2;
        else if (i + 3 < length && text[i] == '\r' && text[i + 1] == '\n' && text[i + 2] == '\r' && text[i + 3] == '\n')
            end = 4;
        if (end) {
            inout_span->fLength = i + end;
            return 1;
        }
    }
    return 0;
}

}  // namespace tova2

// ---- The operator processors ----------------------------------------------------------

namespace tova2 {

namespace {

using SerializeLock = TMailLock<TBREKMailSerializeRecord>;
using DeserializeLock = TMailLock<TBREKMailDeserializeRecord>;

// Encoded bytes one measuring step counts at most.
constexpr int32_t kMeasureStep = 204800;

tova_bool SerializeInit(tova_handle serializer)
{
    SerializeLock r(serializer);
    r->fTotal = 0;
    r->fHeader = tova_vhandle_nil;
    return tova_true;
}

void SerializeFinalize(tova_handle serializer)
{
    SerializeLock r(serializer);
    if (r->fHeader)
        tova_std_vhandle_free(r->fHeader);
    r->fHeader = tova_vhandle_nil;
}

// One step with the stream's room locked; *written the bytes put there.
int32_t SerializeStep(TBREKMailSerializeRecord* r, char* room, int32_t free, int32_t* written)
{
    // The body is passed over twice because its encoded length has to stand in the head. State 0
    // makes the header text, 2 measures the body, 3 writes the length, 4 the header text and 5 the
    // encoded body; 1 just rewinds the position for the measuring.
    TMailSerializeRecord& b = r->fBase;
    switch (b.fLocalState) {
    case 0: {
        TString header = tova_vhandle_nil;
        int32_t form = 0;
        const int32_t made = BREKMailUtil_MakeMailHeader(b.fMail, &header, &form);
        if (made != TOVA_E_OK)
            return made;
        // From here the record owns the header text, and SerializeFinalize frees it. The total
        // starts with the form fields, and state 2 adds the body to it.
        r->fHeader = header;
        r->fTotal = form;
        b.fLocalState = 1;
        b.fPosition = 0;
        return TOVA_E_WOULDBLOCK;
    }
    case 1:
        b.fLocalState = 2;
        b.fPosition = 0;
        return TOVA_E_WOULDBLOCK;
    case 2: {
        int32_t length = 0;
        const char* body = TBREKMail_RefBody(b.fMail, 0, &length);
        if (b.fPosition < length) {
            int32_t taken = 0;
            // With no output buffer the encoder only counts. One step covers at most 204800
            // encoded bytes, so a long body is measured over several calls, fPosition counting the
            // source bytes done.
            r->fTotal += TMailProc_FormEncode(nullptr, kMeasureStep, body + b.fPosition, length - b.fPosition,
                                              tova_true, &taken);
            b.fPosition += taken;
        }
        if (b.fPosition >= length)
            b.fLocalState = 3;
        if (body)
            TBREKMail_UnrefBody(b.fMail, 0);
        return TOVA_E_WOULDBLOCK;
    }
    case 3: {
        char digits[16];
        const int32_t n = tova_format_dec(digits, r->fTotal);
        // The digits are written in one go or not at all: when they do not fit, the state stays
        // and the next call tries again.
        if (n <= free) {
            __builtin_memcpy(room, digits, size_t(n));
            *written = n;
            b.fLocalState = 4;
            b.fPosition = 0;
        }
        return TOVA_E_WOULDBLOCK;
    }
    case 4: {
        const int32_t length = TString_Length(r->fHeader);
        // The header text may go out in pieces: 300 bytes into rooms of 120 take three steps of
        // 120, 120 and 60.
        const int32_t n = free < length - b.fPosition ? free : length - b.fPosition;
        if (n > 0) {
            __builtin_memcpy(room, static_cast<const char*>(tova_std_vhandle_lock(r->fHeader)) + b.fPosition,
                             size_t(n));
            tova_std_vhandle_unlock(r->fHeader);
            b.fPosition += n;
            *written = n;
        }
        if (b.fPosition >= length) {
            b.fLocalState = 5;
            b.fPosition = 0;
        }
        return TOVA_E_WOULDBLOCK;
    }
    case 5: {
        int32_t length = 0;
        const char* body = TBREKMail_RefBody(b.fMail, 0, &length);
        int32_t taken = 0;
        // The encoding mode must be the same as in state 2, or the bytes sent would not add up to
        // the length already written.
        if (b.fPosition < length)
            *written = TMailProc_FormEncode(room, free, body + b.fPosition, length - b.fPosition, tova_true, &taken);
        // The position moves by source bytes taken, which can differ from the encoded bytes in
        // *written.
        b.fPosition += taken;
        if (body)
            TBREKMail_UnrefBody(b.fMail, 0);
        // An empty body is finished on its first step. TOVA_E_OK makes SerializeProgress end the
        // stream.
        if (b.fPosition >= length) {
            b.fState = TOVA_MAILPROC_DONE;
            return TOVA_E_OK;
        }
        return TOVA_E_WOULDBLOCK;
    }
    default: return TOVA_E_GENERIC;
    }
}

int32_t SerializeProgress(tova_handle serializer)
{
    SerializeLock r(serializer);
    TMailSerializeRecord& b = r->fBase;
    if (b.fState == TOVA_MAILPROC_NEW) {
        // With the mail or the stream not set yet the serializer stays new, so both can be
        // supplied between calls.
        if (!b.fMail || !b.fStream)
            return TOVA_E_WOULDBLOCK;
        b.fState = TOVA_MAILPROC_RUNNING;
        b.fLocalState = 0;
    } else if (b.fState == TOVA_MAILPROC_DONE) {
        return TOVA_E_OK;
    } else if (b.fState != TOVA_MAILPROC_RUNNING) {
        return TOVA_E_GENERIC;
    }
    void* room = nullptr;
    int32_t free = 0;
    tova_bool final = tova_false;
    const int32_t locked = THStream_LockWriteBuf(b.fStream, &room, &free, &final);
    if (locked != THSTREAM_OK && locked != THSTREAM_PARTIAL) {
        tovaDebugPrintfPeer("TBREKMailSerialize_Progress : stream error.\n");
        return TOVA_E_GENERIC;
    }
    int32_t written = 0;
    // With no buffer the step is told there are zero free bytes; the states that only build or
    // measure still get on.
    const int32_t result = SerializeStep(r.get(), static_cast<char*>(room), room ? free : 0, &written);
    THStream_UnlockWriteBuf(b.fStream, room, written, tova_false);
    int32_t position = 0;
    // Unlocking and moving the write position are separate steps; the seek makes the next step
    // write behind these bytes.
    if (written > 0)
        THStream_WriteSeek(b.fStream, written, THSTREAM_SEEK_CUR, &position);
    if (result == TOVA_E_OK) {
        int32_t none = 0;
        // An empty final write marks the end of the request. It happens once, since a finished
        // serializer returns before it touches the stream.
        THStream_Write(b.fStream, nullptr, 0, tova_true, &none);
    }
    return result;
}

constexpr TMailProcClass kSerializeClass = {int32_t(sizeof(TBREKMailSerializeRecord)), SerializeInit,
                                            SerializeFinalize, SerializeProgress};

void ClearParts(TBREKMailDeserializeRecord* r)
{
    // The iterator walks the parser's result, so it is dropped before the parser is deleted. The
    // raw text is not touched here; the callers deal with it.
    r->fIterator = TMIMEIterator{};
    TURLList_Release(&r->fURLs);
    if (r->fParser)
        TMIMEParser_Delete(r->fParser);
    r->fParser = tova_handle_nil;
}

tova_bool DeserializeInit(tova_handle deserializer)
{
    DeserializeLock r(deserializer);
    r->fIterator = TMIMEIterator{};
    r->fParser = tova_handle_nil;
    r->fRaw = tova_vhandle_nil;
    r->fRawLength = 0;
    return tova_true;
}

void DeserializeFinalize(tova_handle deserializer)
{
    DeserializeLock r(deserializer);
    // The parser goes first because its source is the raw text that is freed next.
    ClearParts(r.get());
    if (r->fRaw)
        tova_std_vhandle_free(r->fRaw);
    r->fRaw = tova_vhandle_nil;
    r->fRawLength = 0;
}

tova_bool AppendRaw(TBREKMailDeserializeRecord* r, const char* bytes, int32_t length)
{
    if (length <= 0)
        return tova_true;
    // Growing may move the text, so no pointer into it may be kept across this call; ReadStep
    // gives the parser the source anew each time. On failure the length is left unchanged.
    if (!tova_std_vhandle_realloc(r->fRaw, r->fRawLength + length))
        return tova_false;
    __builtin_memcpy(static_cast<char*>(tova_std_vhandle_lock(r->fRaw)) + r->fRawLength, bytes, size_t(length));
    tova_std_vhandle_unlock(r->fRaw);
    r->fRawLength += length;
    return tova_true;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The kind of a non-empty head line, *out_colon where its name ends.
int32_t Classify(const char* line, int32_t length, int32_t* out_colon)
{
    // The line "X-EID: 00001/00002" stops at colon 5 and answers id 9. Without a colon a line is
    // either the status line, known by its first four letters in any case, or the continuation of
    // the line before.
    int32_t colon = 0;
    while (colon < length && line[colon] != ':')
        ++colon;
    *out_colon = colon;
    if (colon == length) {
        const bool http = length >= 4 && (line[0] | 0x20) == 'h' && (line[1] | 0x20) == 't' &&
                          (line[2] | 0x20) == 't' && (line[3] | 0x20) == 'p';
        return http ? TOVA_BREKMAIL_LINE_STATUS : TOVA_BREKMAIL_LINE_CONTINUATION;
    }
    // MIME names are tried first. An operator line answers its token id, which is 0 or more;
    // ReadStep relies on that to tell it from the other kinds.
    if (TMIMEToken_FindHeaderName(line, colon))
        return TOVA_BREKMAIL_LINE_MIME;
    const TToken* name = TBREKMailToken_Find(line, colon);
    return name ? int32_t(name->fID) : int32_t(TOVA_BREKMAIL_LINE_IGNORED);
}

// An operator header line: the value stored once, the counters read.
int32_t OperatorLine(TBREKMailDeserializeRecord* r, int32_t id, const char* value, int32_t length)
{
    // One leading space is taken off; further blanks stay in the stored value.
    if (length > 0 && value[0] == ' ') {
        ++value;
        --length;
    }
    const tova_handle mail = r->fBase.fMail;
    int32_t old = 0;
    // The reference merely tests whether the header is there, so a repeated line keeps the first
    // value. The counters below are still read from the repeated line.
    if (TBREKMail_RefHeader(mail, id, 0, &old)) {
        TBREKMail_UnrefHeader(mail, id, 0);
    } else if (!TBREKMail_SetHeader(mail, id, value, length, tova_false)) {
        return TOVA_E_NOMEM;
    }
    if (id == TOVA_BREKMAIL_TOKEN_AID || id == TOVA_BREKMAIL_TOKEN_BID)
        r->fScanImages = tova_true;
    // Relies on the ids from AID to EID, 5 to 9, being consecutive. A counter that cannot be read
    // fails the whole message.
    if (id >= TOVA_BREKMAIL_TOKEN_AID && id <= TOVA_BREKMAIL_TOKEN_EID &&
        !BREKMailUtil_ReadCounters(value, length, &r->fFirstCounter, &r->fSecondCounter))
        return TOVA_E_GENERIC;
    return TOVA_E_OK;
}

// Local states 1 and 2: one line of the head or the readable body.
int32_t ReadStep(TBREKMailDeserializeRecord* r)
{
    // Takes one whole head line or one block of the body from the stream, lets the parser go on
    // over the raw text gathered so far, and moves the read position by what was taken. Bytes not
    // taken are seen again on the next call, so an unfinished line simply waits for more.
    TMailDeserializeRecord& b = r->fBase;
    void* locked = nullptr;
    int32_t count = 0;
    tova_bool end = tova_false;
    if (THStream_LockReadBuf(b.fStream, &locked, &count, &end) != THSTREAM_OK)
        return TOVA_E_WOULDBLOCK;
    const char* bytes = static_cast<const char*>(locked);
    // An empty buffer means waiting for the network unless the stream has ended; an ended one goes
    // on so that the message can be completed.
    if (count == 0 && !end) {
        THStream_UnlockReadBuf(b.fStream);
        return TOVA_E_IOSLEEP;
    }
    int32_t taken = 0;
    int32_t result = TOVA_E_OK;
    if (b.fLocalState == 1) {
        int32_t eol = 0;
        while (eol < count && bytes[eol] != '\r' && bytes[eol] != '\n')
            ++eol;
        // A CR at the end may be the first half of CR LF.
        const bool whole = eol < count && (bytes[eol] == '\n' || eol + 1 < count || end);
        if (!whole && end) {
            // The response ended inside its head: the message never came.
            tovaDebugPrintfPeer("iTBREKMailDeserialize_Progress : the head has no end.\n");
            result = TOVA_E_GENERIC;
        } else if (whole) {
            const int32_t line_end = bytes[eol] == '\r' && eol + 1 < count && bytes[eol + 1] == '\n' ? 2 : 1;
            if (eol == 0) {
                // A blank line is held back until a second byte or the end of the stream is there;
                // then it closes the head.
                if (count >= 2 || end) {
                    if (!AppendRaw(r, "\r\n", 2))
                        result = TOVA_E_NOMEM;
                    taken = line_end;
                    b.fLocalState = 2;
                }
            } else {
                int32_t colon = 0;
                const int32_t kind = Classify(bytes, eol, &colon);
                // A continuation leaves the kind of the line before in place, so the folded part
                // of a MIME header follows its first line into the raw text.
                if (kind != TOVA_BREKMAIL_LINE_CONTINUATION)
                    b.fLineKind = kind;
                const int32_t as = kind == TOVA_BREKMAIL_LINE_CONTINUATION ? b.fLineKind : kind;
                // The very first line is neither a status line nor a header, so there is nothing
                // it could continue.
                if (as == TOVA_BREKMAIL_LINE_NONE) {
                    tovaDebugPrintfPeer("ugh!: illegal HTTP Response.\n");
                    result = TOVA_E_GENERIC;
                } else if (as == TOVA_BREKMAIL_LINE_MIME) {
                    // The line is stored with CR LF whatever ended it in the stream. Status,
                    // operator and unknown lines are left out, so the parser sees the MIME headers
                    // alone.
                    if (!AppendRaw(r, bytes, eol) || !AppendRaw(r, "\r\n", 2))
                        result = TOVA_E_NOMEM;
                } else if (as >= 0 && kind != TOVA_BREKMAIL_LINE_CONTINUATION) {
                    // The value starts behind the colon. For "X-EID: 00001/00002" the line has 18
                    // bytes and the colon is at 5, which leaves 12 bytes with the space.
                    result = OperatorLine(r, kind, bytes + colon + 1, eol - colon - 1);
                }
                // A line without a colon after an operator header line is
                // passed over: it never completes the message.
                taken = eol + line_end;
            }
        }
    } else {
        if (!AppendRaw(r, bytes, count))
            result = TOVA_E_NOMEM;
        taken = count;
    }
    if (result == TOVA_E_OK && TMIMEParser_State(r->fParser) != TOVA_MIMEParser_STATE_FINISHED) {
        // The source is complete once the body has begun and the last byte of the ended stream was
        // taken. A head with nothing after its blank line can get there in the same step.
        const tova_bool complete = b.fLocalState == 2 && end && taken == count;
        const char* raw = r->fRaw ? static_cast<const char*>(tova_std_vhandle_lock(r->fRaw)) : "";
        // Pointer and length are set anew before each run, since the text may have grown or moved,
        // and the lock is held while the parser reads.
        TMIMEParser_SetSrc(r->fParser, raw, r->fRawLength, complete);
        const int32_t parsed = TMIMEParser_Progress(r->fParser);
        if (r->fRaw)
            tova_std_vhandle_unlock(r->fRaw);
        if (parsed != TOVA_E_OK && parsed != TOVA_E_WOULDBLOCK) {
            tovaDebugPrintfPeer("iTBREKMailDeserialize_Progress : MIME Parser error. %d\n", int(parsed));
            result = parsed;
        }
    }
    THStream_UnlockReadBuf(b.fStream);
    int32_t position = 0;
    if (taken > 0)
        THStream_ReadSeek(b.fStream, taken, THSTREAM_SEEK_CUR, &position);
    if (result != TOVA_E_OK)
        return result;
    // A parser that finishes early does not end the reading; the rest of the stream is still
    // gathered for the body.
    if (end && taken == count && TMIMEParser_State(r->fParser) == TOVA_MIMEParser_STATE_FINISHED) {
        b.fLocalState = 3;
        // Reported before the text is handed over, so the procedure still finds it in the record.
        if (r->fPartProc)
            r->fPartProc(r, r->fPartData, TOVA_BREKMAIL_EVENT_COMPLETE, tova_handle_nil);
        TBREKMail_SetBody(b.fMail, r->fRaw, r->fRawLength);
        // The mail owns the text now; clearing the handle keeps DeserializeFinalize and the reset
        // from freeing it as well.
        r->fRaw = tova_vhandle_nil;
        r->fRawLength = 0;
    }
    return TOVA_E_WOULDBLOCK;
}

// Locals 3 and 5: the first subpart of the top part whose Content-Type is
// exactly `type`; the iterator stays on it.
bool FindPart(TBREKMailDeserializeRecord* r, const char* type, int32_t length)
{
    // A top part without subparts answers false, as does a failed start of the iterator. On
    // success ScanImages relies on the iterator still standing on the part found.
    if (!TMIMEIterator_Initialize(&r->fIterator, TMIMEParser_Result(r->fParser)))
        return false;
    for (bool at = TMIMEIterator_Visit(&r->fIterator, TOVA_MIMEREL_FIRST_CHILD); at;
         at = TMIMEIterator_Visit(&r->fIterator, TOVA_MIMEREL_NEXT)) {
        TMIMEHeaders headers{};
        // The answer is the number of headers.
        if (TMIMEIterator_GetMIMEHeaders(&r->fIterator, &headers) <= 0)
            continue;
        const int32_t index = TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "Content-Type", 12, tova_false, 0);
        if (index < 0)
            continue;
        int32_t n = 0, tag = 0;
        const char* value = TMIMEHeaders_RefSrc(&headers, index, 1, 0, &n, &tag);
        const bool match = value && n == length && __builtin_memcmp(value, type, size_t(n)) == 0;
        if (value)
            TMIMEHeaders_UnrefSrc(&headers, index, 1, 0);
        if (match)
            return true;
    }
    return false;
}

int32_t Event(TBREKMailDeserializeRecord* r, int32_t event)
{
    // Without a part procedure the answer is 0, which accepts a text part and lets an HTML part go
    // on to the image scan.
    return r->fPartProc ? r->fPartProc(r, r->fPartData, event, tova_handle_nil) : 0;
}

// Local 7: the HTML part's markup as it stands in the message.
void ScanImages(TBREKMailDeserializeRecord* r)
{
    TMailDeserializeRecord& b = r->fBase;
    // Only messages that carried an X-AID or X-BID header are scanned; the others go straight to
    // the end.
    if (!r->fScanImages) {
        b.fLocalState = 9;
        return;
    }
    MIMEData* tree = r->fIterator.fTree;
    const tova_pix part = r->fIterator.fCurrent;
    int32_t length = 0;
    const char* body = tree && part ? TMIMETree_RefBodyByPart(tree, part, 0, &length, nullptr, nullptr) : nullptr;
    TURLListWalker walker;
    TURLList_WalkInit(&walker, body, body ? length : 0, "img", "src", nullptr, &r->fURLs);
    // An unfinished walk counts as no images at all, even if it had already found some.
    r->fURLs.fCount = TURLList_Walk(&walker) == 1 ? walker.fCount : 0;
    TURLList_WalkClear(&walker);
    // The markup is given back after the walker is cleared, since the walker was working on it.
    if (body)
        TMIMETree_UnrefBodyByPart(tree, part, 0);
    b.fLocalState = 8;
    r->fImageIndex = 0;
}

// Local 8: each address once, unless the part procedure asks to hear it again.
void ReportImages(TBREKMailDeserializeRecord* r)
{
    // An answer of -3 leaves index and state as they are, so the next call asks about the same
    // address: refused at the second of three, it starts again at index 1. An answer of -1 clears
    // the lowest mark bit and moves on, and other answers just move on.
    for (; r->fImageIndex < r->fURLs.fCount; ++r->fImageIndex) {
        const int32_t at = r->fImageIndex;
        const int32_t answer =
            r->fPartProc ? r->fPartProc(r, r->fPartData, TOVA_BREKMAIL_EVENT_IMAGE, r->fURLs.fURLs[at]) : 0;
        if (answer == -1)
            r->fURLs.fMarks[at] &= uint8_t(~1u);
        else if (answer == -3)
            return;
    }
    r->fBase.fLocalState = 9;
}

int32_t Running(TBREKMailDeserializeRecord* r)
{
    TMailDeserializeRecord& b = r->fBase;
    switch (b.fLocalState) {
    case 0: {
        // What the record already has is used again, such as the raw handle kept by a reset. If
        // one of the three cannot be had, those made just now are deleted and the record's own
        // stay.
        const tova_handle mail = b.fMail ? b.fMail : TMail_New(b.fMailClass);
        const TMIMEParser parser =
            r->fParser ? r->fParser : TBREKMIMEParser_New(&b.fMailClass->fArena, TOVA_MIMEParser_OPTION_REFERENCE);
        const tova_vhandle raw = r->fRaw ? r->fRaw : tova_std_vhandle_alloc(0);
        if (!mail || !parser || !raw) {
            if (mail && mail != b.fMail)
                TMail_Delete(mail);
            if (parser && parser != r->fParser)
                TMIMEParser_Delete(parser);
            if (raw && raw != r->fRaw)
                tova_std_vhandle_free(raw);
            return TOVA_E_NOMEM;
        }
        b.fMail = mail;
        r->fParser = parser;
        r->fRaw = raw;
        r->fRawLength = 0;
        b.fLineKind = TOVA_BREKMAIL_LINE_NONE;
        r->fScanImages = tova_false;
        b.fLocalState = 1;
        return ReadStep(r);
    }
    case 1:
    case 2: return ReadStep(r);
    case 3:
        // Plain text comes first: the HTML part is looked for only when no text/plain part was
        // found, so a message having both is reported as text.
        if (FindPart(r, "text/plain", 10)) {
            b.fLineKind = 0;
            b.fLocalState = 4;
        } else {
            b.fLocalState = 5;
        }
        return TOVA_E_WOULDBLOCK;
    case 4: {
        const int32_t answer = Event(r, TOVA_BREKMAIL_EVENT_TEXT);
        // Answers other than 0 and -1 keep the state, so the procedure hears the event again on
        // the next call. State 6 does likewise, except that 0 leads on to the images there.
        if (answer == 0 || answer == -1)
            b.fLocalState = 9;
        return TOVA_E_WOULDBLOCK;
    }
    case 5:
        if (FindPart(r, "text/html", 9)) {
            b.fLineKind = 0;
            b.fLocalState = 6;
        } else {
            b.fLocalState = 9;
        }
        return TOVA_E_WOULDBLOCK;
    case 6: {
        const int32_t answer = Event(r, TOVA_BREKMAIL_EVENT_HTML);
        if (answer == 0)
            b.fLocalState = 7;
        else if (answer == -1)
            b.fLocalState = 9;
        return TOVA_E_WOULDBLOCK;
    }
    case 7: ScanImages(r); return TOVA_E_WOULDBLOCK;
    case 8: ReportImages(r); return TOVA_E_WOULDBLOCK;
    case 9:
        // The state is set before the event, so the procedure already finds the deserializer done.
        b.fState = TOVA_MAILPROC_DONE;
        Event(r, TOVA_BREKMAIL_EVENT_FINISHED);
        return TOVA_E_OK;
    default:
        tovaDebugPrintfPeer("DeserializeProgress : illegal LocalState %d\n", int(b.fLocalState));
        return TOVA_E_GENERIC;
    }
}

int32_t DeserializeProgress(tova_handle deserializer)
{
    DeserializeLock r(deserializer);
    TMailDeserializeRecord& b = r->fBase;
    switch (b.fState) {
    case TOVA_MAILPROC_NEW:
        // Unlike the serializer, which waits, a start without class or stream fails for good.
        if (!b.fMailClass || !b.fStream) {
            b.fState = TOVA_MAILPROC_FAILED;
            return TOVA_E_GENERIC;
        }
        b.fState = TOVA_MAILPROC_RUNNING;
        b.fLocalState = 0;
        break;
    case TOVA_MAILPROC_RUNNING: break;
    case TOVA_MAILPROC_DONE: return TOVA_E_OK;
    case TOVA_MAILPROC_FAILED: return TOVA_E_GENERIC;
    default:
        tovaDebugPrintfPeer("DeserializeProgress : illegal State %d\n", int(b.fState));
        b.fState = TOVA_MAILPROC_FAILED;
        return TOVA_E_GENERIC;
    }
    const int32_t result = Running(r.get());
    // Any real error is kept in the state: later calls answer TOVA_E_GENERIC without reading on.
    if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK && result != TOVA_E_IOSLEEP)
        b.fState = TOVA_MAILPROC_FAILED;
    return result;
}

constexpr TMailProcClass kDeserializeClass = {int32_t(sizeof(TBREKMailDeserializeRecord)), DeserializeInit,
                                              DeserializeFinalize, DeserializeProgress};

// A decimal number of the span without surrounding blanks; false for none.
bool Decimal(const char* text, int32_t length, int32_t* out)
{
    int32_t begin = 0, end = length;
    while (begin < end && Blank(text[begin]))
        ++begin;
    while (end > begin && Blank(text[end - 1]))
        --end;
    if (begin == end)
        return false;
    int64_t value = 0;
    for (int32_t i = begin; i < end; ++i) {
        // The test before the multiplication keeps the 64-bit value small however many digits
        // come. 2147483647 still gets through, while 2147483648 passes here and is refused after
        // the loop. Signs are not digits and are refused too.
        if (text[i] < '0' || text[i] > '9' || value > INT32_MAX / 10)
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value > INT32_MAX)
        return false;
    *out = int32_t(value);
    return true;
}

}  // namespace

tova_bool BREKMailUtil_ReadCounters(const char* value, int32_t length, int32_t* out_first, int32_t* out_second)
{
    // Reads "00001/00002" as 1 and 2, and "00012/EIEOF" as 12 and the EOF mark. The slash is
    // required, and the two outputs are written only when both halves are good.
    int32_t slash = 0;
    while (slash < length && value[slash] != '/')
        ++slash;
    if (slash == length)
        return tova_false;
    int32_t first = 0, second = 0;
    if (!Decimal(value, slash, &first))
        return tova_false;
    const char* rest = value + slash + 1;
    int32_t begin = 0, end = length - slash - 1;
    while (begin < end && Blank(rest[begin]))
        ++begin;
    while (end > begin && Blank(rest[end - 1]))
        --end;
    // The blanks are trimmed above because exactly five characters are wanted. The first two are
    // not looked at, so the marker of each mailbox is accepted.
    if (end - begin == 5 && __builtin_memcmp(rest + begin + 2, "EOF", 3) == 0)
        second = TOVA_BREKMAIL_COUNTER_EOF;
    else if (!Decimal(rest + begin, end - begin, &second))
        return tova_false;
    *out_first = first;
    *out_second = second;
    return tova_true;
}

TMailSerialize TBREKMailSerialize_New() { return TMailSerialize_New(&kSerializeClass); }
TMailDeserialize TBREKMailDeserialize_New() { return TMailDeserialize_New(&kDeserializeClass); }

tova_bool TBREKMailDeserialize_Reset(TMailDeserialize deserializer)
{
    DeserializeLock r(deserializer);
    // A mail still held by the record is deleted with the old message, and ClearParts releases the
    // image addresses too.
    if (r->fBase.fMail)
        TMail_Delete(r->fBase.fMail);
    r->fBase.fMail = tova_handle_nil;
    ClearParts(r.get());
    if (r->fRaw) {
        // Shrinking never fails; the handle stays for the next message.
        (void)tova_std_vhandle_realloc(r->fRaw, 0);
    }
    r->fRawLength = 0;
    // Set to running and not to new: class and stream are kept, and the next progress call goes
    // straight to local state 0, which makes a new mail and parser.
    r->fBase.fState = TOVA_MAILPROC_RUNNING;
    r->fBase.fLocalState = 0;
    r->fImageIndex = 0;
    return tova_true;
}

void TBREKMailDeserialize_SetPartProc(TMailDeserialize deserializer, TBREKMailPartProc proc, void* data)
{
    DeserializeLock r(deserializer);
    r->fPartProc = proc;
    r->fPartData = data;
}

int32_t TBREKMailDeserialize_Counters(TMailDeserialize deserializer, int32_t* out_first, int32_t* out_second)
{
    DeserializeLock r(deserializer);
    // Below local state 2 the head is still being read, so its counter line may be yet to come.
    if (r->fBase.fLocalState < 2)
        return TOVA_E_WOULDBLOCK;
    *out_first = r->fFirstCounter;
    *out_second = r->fSecondCounter;
    return TOVA_E_OK;
}

int32_t TBREKMailDeserialize_ProgressValue(TMailDeserialize deserializer)
{
    DeserializeLock r(deserializer);
    const int32_t local = r->fBase.fLocalState;
    // The field is shown in these four local states while running; otherwise the answer is 0.
    const bool shown = r->fBase.fState == TOVA_MAILPROC_RUNNING && (local == 2 || local == 5 || local == 7 || local == 9);
    return shown ? r->fBase.fLineKind : 0;
}

tova_bool TBREKMailDeserialize_SetBaseFromURL(TMailDeserialize deserializer, TFixedString url)
{
    if (!url)
        return tova_false;
    const int32_t length = TFixedString_Length(url);
    // An empty URL still asks for one byte, so a nil answer can be taken as missing memory.
    char* text = static_cast<char*>(tova_std_memory_alloc(length > 0 ? length : 1));
    if (!text)
        return tova_false;
    tova_format_fixed_string(text, url);
    int32_t keep = length;
    while (keep > 0 && text[keep - 1] != '/')
        --keep;
    DeserializeLock r(deserializer);
    const int32_t set = TURLList_SetBase(&r->fURLs, text, keep > 0 ? keep : length);
    tova_std_memory_free(text);
    return set == 1 ? tova_true : tova_false;
}

int32_t TBREKMailDeserialize_URLCount(TMailDeserialize deserializer)
{
    // The temporary lock lasts to the end of the full expression, so the count is read under it.
    return DeserializeLock(deserializer)->fURLs.fCount;
}

namespace {

bool Scanned(const TBREKMailDeserializeRecord* r, int32_t index)
{
    // The index is held against the list's capacity, not its count. Local states from 8 on lie
    // behind the scan, and after a reset the state is 0 again, so old entries are not answered.
    return index >= 0 && index < TOVA_URLLIST_MAX && r->fBase.fLocalState >= 8;
}

}  // namespace

TFixedString TBREKMailDeserialize_URLAt(TMailDeserialize deserializer, int32_t index)
{
    DeserializeLock r(deserializer);
    // The address still belongs to the list, which ClearParts releases on a reset or at the end.
    return Scanned(r.get(), index) ? r->fURLs.fURLs[index] : tova_handle_nil;
}

int32_t TBREKMailDeserialize_MarkAt(TMailDeserialize deserializer, int32_t index)
{
    DeserializeLock r(deserializer);
    return Scanned(r.get(), index) ? r->fURLs.fMarks[index] : 0;
}

}  // namespace tova2
