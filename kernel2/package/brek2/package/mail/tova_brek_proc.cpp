// The operator mail gateway's request texts.
#include "package/brek2/package/mail/tova_brek_proc.h"

#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/package/mail/tova_mail_proc.h"
#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

namespace {

struct Mailbox {
    const char* fPath;
    const char* fCounterName;
    const char* fEOFMarker;
    const char* fEndMarker;
};
constexpr Mailbox kMailboxes[TOVA_BREKMAIL_MAILBOXES] = {
    {"/e_mes.cgi", "X-EID: ", "EIEOF", "EIEND"}, {"/a_mes.cgi", "X-AID: ", "AIEOF", "AIEND"},
    {"/b_mes.cgi", "X-BID: ", "BIEOF", "BIEND"}, {"/c_mes.cgi", "X-CID: ", "CIEOF", "CIEND"},
    {"/d_mes.cgi", "X-DID: ", "DIEOF", "DIEND"},
};
const char* const kReqs[] = {"AUTO", "WEB", "RELD"};
const char* const kAtts[] = {"ALL", "NO", "GIF&ATT=JPEG", "MIDI"};

// A text built piece by piece in a string editor; one failed insert fails
// the whole and the string is freed.
class Text {
public:
    Text() : fString(String_NewSS(nullptr, 0)), fOk(fString != tova_vhandle_nil)
    {
        if (fOk)
            TStringEditor_Open(fString, &fEditor);
    }
    ~Text()
    {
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
            const int32_t n = TMailProc_FormEncode(chunk, room < int32_t(sizeof chunk) ? room : int32_t(sizeof chunk),
                                                   bytes + at, count - at, tova_true, &taken);
            if (n == 0)
                break;
            Add(chunk, n);
            at += taken;
            room -= n;
        }
        return *this;
    }
    tova_bool Ok() const { return fOk; }
    int32_t Length() const { return fEditor.fOffset; }
    // TOVA_E_OK and the text handed over, or TOVA_E_NOMEM.
    int32_t Hand(TString* out)
    {
        if (!fOk)
            return TOVA_E_NOMEM;
        TStringEditor_Close(fString, &fEditor);
        *out = fString;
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
    if (!url)
        return TOVA_E_NOMEM;
    text.Add(method).AddFixed(url).Add(" HTTP/1.1\r\n");
    AddHostLine(text, url);
    text.Add("\r\nUser-Agent: ").Add(agent).Add("\r\n");
    TFixedString_Delete(url);
    return TOVA_E_OK;
}

// The value of a mail header referenced and given back around `use`.
template <typename Use>
tova_bool WithHeader(tova_handle mail, int32_t id, Use use)
{
    int32_t length = 0;
    const char* bytes = TBREKMail_RefHeader(mail, id, 0, &length);
    if (!bytes)
        return tova_false;
    use(bytes, length);
    TBREKMail_UnrefHeader(mail, id, 0);
    return tova_true;
}

}  // namespace

TFixedString BREKMailUtil_CreateURL(TFixedString host, int32_t kind, int32_t mailbox, int32_t req, int32_t att)
{
    Text text;
    text.Add("http://").AddFixed(host);
    if (kind == TOVA_BREKMAIL_REQUEST_SEND)
        return text.Add("/send.cgi").Fixed();
    if (kind != TOVA_BREKMAIL_REQUEST_RECEIVE || mailbox < 0 || mailbox >= TOVA_BREKMAIL_MAILBOXES)
        return tova_handle_nil;
    text.Add(kMailboxes[mailbox].fPath).Add("?");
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
    if (mailbox < 0 || mailbox >= TOVA_BREKMAIL_MAILBOXES)
        return TOVA_E_INVAL;
    const TFixedString url = BREKMailUtil_CreateURL(host, TOVA_BREKMAIL_REQUEST_RECEIVE, mailbox, req, att);
    // A kind the URL refuses has been reported there; no memory otherwise.
    Text text;
    const int32_t result = AddRequestStart(text, "GET ", url, agent);
    if (result != TOVA_E_OK)
        return result;
    text.Add(kMailboxes[mailbox].fCounterName);
    return text.Hand(out_text);
}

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

int32_t BREKMailUtil_MakeMailHeader(tova_handle mail, TString* out_text, int32_t* out_form_length)
{
    Text text;
    text.Add("\r\nX-Keywords: ");
    if (!WithHeader(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS, [&](const char* bytes, int32_t length) {
            text.Add(bytes, length);
        }))
        return TOVA_E_GENERIC;
    text.Add("\r\n\r\n");
    const int32_t form_start = text.Length();
    WithHeader(mail, TOVA_BREKMAIL_TOKEN_S, [&](const char* bytes, int32_t length) {
        text.Add("X-S=").Encoded(bytes, length, INT32_MAX).Add("&");
    });
    for (int32_t id = TOVA_BREKMAIL_TOKEN_T1; id < TOVA_BREKMAIL_TOKEN_COUNT; ++id) {
        tova_bool listed = tova_false;
        WithHeader(mail, id, [&](const char* bytes, int32_t length) {
            if (length <= 0)
                return;
            listed = tova_true;
            const TToken* name = TBREKMailToken_ByID(id);
            text.Add("X-").Add(name->fName, name->fLength).Add("=");
            text.Encoded(bytes, length, TOVA_BREKMAIL_RECIPIENT_ROOM).Add("&");
        });
        if (!listed)
            break;
    }
    text.Add("BODY=");
    const int32_t form_length = text.Length() - form_start;
    const int32_t result = text.Hand(out_text);
    if (result == TOVA_E_OK && out_form_length)
        *out_form_length = form_length;
    return result;
}

int32_t BREKMailUtil_FindHeadEnd(TBREKMailSpan* inout_span)
{
    const char* text = inout_span->fText;
    const int32_t length = inout_span->fLength;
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
