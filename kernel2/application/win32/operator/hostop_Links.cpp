// Second-line host layer: the operator client's link texts and anchor events.
#include "hostop_Links.h"

#include "kernel/package/brek/brek_link_texts.h"
#include "package/brek2/package/util/tova_mailto_link.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include <cstring>

namespace tova2 {

namespace {

// Turns links into labelled texts and sends them as anchor events. A builder writes into the
// buffer it is given and reports a length or an event type; a Notify function runs the builder on
// the shared gAnchorText and hands the outcome to Send, which drops the event when the builder
// failed. Mail and phone texts come mostly from the mail and link helpers, the object texts from
// TTextOut fed with the anchor's attributes and parameters. Since the buffer is shared, a text
// lasts only until the next notice is built. The label numbers are indexes for
// KernelHostCore_Text.
constexpr int32_t kLabel_To = 1;
constexpr int32_t kLabel_Subject = 2;
constexpr int32_t kLabel_Body = 3;
constexpr int32_t kLabel_Phone = 4;
constexpr int32_t kLabel_SendTerminalInfo = 22;
constexpr int32_t kLabel_LaunchId = 23;
constexpr int32_t kLabel_LaunchData = 24;
constexpr int32_t kLabel_LaunchParams = 25;
constexpr int32_t kLabel_ResetId = 26;
constexpr int32_t kLabel_ResetBody = 27;
constexpr int32_t kLabel_ResetURL = 28;
constexpr int32_t kLabel_StreamId = 32;
constexpr int32_t kLabel_StreamData = 33;
constexpr int32_t kLabel_Streaming = 34;
constexpr int32_t kLabel_PlayCount = 35;
constexpr int32_t kLabel_Times = 36;
constexpr int32_t kLabel_Expiration = 37;
constexpr int32_t kLabel_Till = 38;
constexpr int32_t kLabel_PlayPeriod = 39;
constexpr int32_t kLabel_From = 40;
constexpr int32_t kLabel_Days = 41;
constexpr int32_t kLabel_MovieId = 42;
constexpr int32_t kLabel_MovieFree = 43;


constexpr int32_t kRUVBoxFlags = 4;  // yes and no
constexpr int32_t kBox_Yes = 6;
constexpr int32_t kBox_No = 7;
constexpr int32_t kTerminalInfo_CutTo = 127;

// Appends to a caller's buffer, keeps it ended by NUL and remembers an overflow. The capacity must
// be at least 1, which each builder checks before it makes one of these; fLength then never passes
// fCapacity - 1.
struct TTextOut {
    char* fOut;
    int32_t fCapacity;
    int32_t fLength = 0;
    bool fFull = false;

    void Put(const char* text, int32_t length = -1)
    {
        if (length < 0)
            length = tova_strlen(text);
        // One byte is kept for the NUL, hence >= and not >. With capacity 8 and 5 bytes held, a
        // text of 4 gives 9 >= 8: fFull is set, 2 bytes are copied, fLength becomes 7 and the NUL
        // goes to index 7.
        if (fLength + length >= fCapacity) {
            fFull = true;
            length = fCapacity - 1 - fLength;
        }
        if (length > 0)
            tova_mem_copy(fOut + fLength, text, length);
        fLength += length > 0 ? length : 0;
        fOut[fLength] = 0;
    }
    void Label(int32_t index) { Put(KernelHostCore_Text(index)); }
    // fFull is never cleared, so a short text that still fits after a cut one cannot hide the
    // loss.
    int32_t Result() const { return fFull ? -1 : fLength; }
};

// Drops a single leading '#', so "#a" gives "a" and "##a" gives "#a". A null value becomes "",
// which lets callers pass the result to Put without a test.
const char* WithoutHash(const char* value) { return value && value[0] == '#' ? value + 1 : value ? value : ""; }

// Whether the name begins with `prefix`, ignoring case.
bool NameStarts(const char* name, const char* prefix)
{
    return name && tova_ss_iprefix_cs(name, tova_strlen(name), prefix);
}

// Compares the whole name, unlike NameStarts: "counter" is not "count" here, while "body2" does
// start with "body" there.
bool NameIs(const char* name, const char* wanted)
{
    return name && tova_ss_iequal_ss(name, tova_strlen(name), wanted, tova_strlen(wanted));
}

struct TLaunchAttr {
    const char* fName;
    int32_t fType;
};
// The order in which the launch notice picks its object.
constexpr TLaunchAttr kLaunchOrder[] = {
    {"nxjam", kAnchorEvent_LaunchJam}, {"nxlet", kAnchorEvent_LaunchLet}, {"nxsta", kAnchorEvent_LaunchSta}};

// One text at a time: the host callback is called synchronously on the
// user-interface thread.
char gAnchorText[kAnchorText_Capacity];

// The oldest handsets' mail links: recipients of the three kinds together.
constexpr int32_t kOldestMail_MaxRecipients = 5;
constexpr int32_t kOldestMail_SubjectBytes = 90;
constexpr int32_t kOldestMail_BodyBytes = 30000;
// Read each time OperatorClient_MailText runs, so a change applies to the next mail link.
bool gOldestMailLinks = false;

// Only the sign of `made` counts: negative means the text could not be built and nothing is sent.
// The returned type can itself be 0, for mail, so success has to be tested with >= 0.
int32_t Send(int32_t type, int32_t made, const char* text)
{
    if (made < 0)
        return -1;
    KernelHostWnd_NotifyAnchorEvent(type, text);
    return type;
}

}  // namespace

tova_bool OperatorClient_IsWebURL(const char* url, int32_t length)
{
    return url && (tova_ss_iprefix_cs(url, length, "https://") || tova_ss_iprefix_cs(url, length, "http://") ||
                   tova_ss_iprefix_cs(url, length, "file://"));
}

// The kind is used unchanged as the anchor event type, so its values have to agree with
// kAnchorEvent_Mail and the phone types.
int32_t OperatorClient_TelMailType(const char* url, int32_t length) { return TBrowser_BREK_AnchorKind(url, length); }

void OperatorClient_UseOldestMailLinks(tova_bool on) { gOldestMailLinks = on != 0; }

// Collects the "to" addresses, the cc and bcc addresses, and the subject and body in three
// separate outputs in one pass over the fields, then puts the recipients in front. `escaped` stays
// the caller's to free. After -1 the buffer may already have been written to, so go by the result
// and not by the text.
int32_t OperatorClient_MailLinkText(TString escaped, char* out, int32_t capacity)
{
    if (!escaped || !out || capacity <= 0)
        return -1;
    // The recipient line is built apart: it goes first only when a "to"
    // address was taken.
    char recipients[kOldestMail_MaxRecipients * (kMailToLink_AddressBytes + 2) + 64] = {};
    // Both buffers have room for all five recipients, each with a two-byte separator, because the
    // limit is shared and all five may be of one sort. The extra bytes of the first one leave
    // space for the label.
    char copies[kOldestMail_MaxRecipients * (kMailToLink_AddressBytes + 2) + 8] = {};
    TBrekOut line{recipients, int32_t(sizeof recipients) - 1, 0};
    TBrekOut others{copies, int32_t(sizeof copies) - 1, 0};
    TBrekOut details{out, capacity, 0};
    int32_t taken = 0, to_taken = 0;
    bool subject = false, body = false;
    TMailToLinkFields fields;
    TMailToLinkFields_Initialize(&fields, escaped);
    int32_t kind = TOVA_MAILTOLINK_END;
    for (TString value; (value = TMailToLink_NextField(&fields, &kind)) != tova_vhandle_nil;) {
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(value));
        const int32_t length = int32_t(strnlen(text, size_t(TString_Length(value))));
        if (kind == TOVA_MAILTOLINK_TO || kind == TOVA_MAILTOLINK_CC || kind == TOVA_MAILTOLINK_BCC) {
            // Only the bad-byte flag refuses an address; other flags are let through. A refused
            // address does not use up one of the five places, whereas a cc or bcc one does, even
            // if it is dropped later for want of a "to".
            if (!(TMailToLink_CheckAddress(text, length) & TOVA_MAILTOLINK_BAD_BYTE) &&
                taken < kOldestMail_MaxRecipients) {
                ++taken;
                TBrekOut& to = kind == TOVA_MAILTOLINK_TO ? line : others;
                // The counter moves only for "to" addresses, and the first gets the label in place
                // of a separator. The others begin with ", " because they are appended after the
                // "to" line: to a, cc b, to c comes out as the label, then "a, c, b".
                if (kind == TOVA_MAILTOLINK_TO && to_taken++ == 0)
                    to.Put(KernelHostCore_Text(kLabel_To));
                else
                    to.Put(", ");
                to.Put(text, BrekMail_CutLength(text, kMailToLink_AddressBytes));
            }
        } else if (kind == TOVA_MAILTOLINK_SUBJECT && !subject) {
            // Subject and body are appended in the order the link gives them, so a body placed
            // first also stands first in the text.
            subject = true;
            details.Put("\r\n");
            details.Put(KernelHostCore_Text(kLabel_Subject));
            details.Put(text, BrekMail_CutLength(text, kOldestMail_SubjectBytes));
        } else if (kind == TOVA_MAILTOLINK_BODY && !body) {
            body = true;
            details.Put("\r\n\r\n");
            details.Put(KernelHostCore_Text(kLabel_Body));
            details.Put("\r\n");
            details.Put(text, BrekMail_CutLength(text, kOldestMail_BodyBytes));
        }
        // Reached for every field, used or not, so each handle is unlocked and freed once per
        // pass.
        tova_std_vhandle_unlock(value);
        tova_std_vhandle_free(value);
    }
    // Without a "to" address the head is 0, which discards the collected cc and bcc addresses as
    // well.
    const int32_t head = to_taken > 0 ? line.fLength + others.fLength : 0;
    // The NUL needs a byte too: with capacity 100 and a head of 30, details of 69 fit and end at
    // index 99, while 70 gives 100 >= 100 and fails.
    if (details.fLength + head >= capacity)
        return -1;
    if (head > 0) {
        // The details already sit at the start of `out`, so they must be shifted before the head
        // is copied over that space, and by memmove since the two ranges can overlap.
        memmove(out + head, out, size_t(details.fLength));
        memcpy(out, recipients, size_t(line.fLength));
        memcpy(out + line.fLength, copies, size_t(others.fLength));
    }
    out[head + details.fLength] = 0;
    return head + details.fLength;
}

int32_t OperatorClient_MailText(const char* url, int32_t length, char* out, int32_t capacity)
{
    if (OperatorClient_TelMailType(url, length) != kAnchorEvent_Mail)
        return -1;
    if (gOldestMailLinks) {
        // A followed link: its target as the page wrote it, the page's
        // entries unknown here.
        const TMailToLinkRequest link{TOVA_MAILTOLINK_REQUEST_LINK, kMailToLink_MethodGet, url, length, nullptr, 0,
                                      kMailToLink_PageUnknown, nullptr, 0};
        // The address made here is freed below, after the text has been built from it. A null one
        // needs no branch of its own: OperatorClient_MailLinkText answers -1 for it.
        const TString escaped = TMailToLink_MakeAddress(&link);
        const int32_t made = OperatorClient_MailLinkText(escaped, out, capacity);
        if (escaped)
            tova_std_vhandle_free(escaped);
        return made;
    }
    const TBrekMailLabels labels{KernelHostCore_Text(kLabel_To), KernelHostCore_Text(kLabel_Subject),
                                 KernelHostCore_Text(kLabel_Body)};
    return BrekMail_MakeText(url, length, &labels, nullptr, nullptr, out, capacity);
}

int32_t OperatorClient_TelText(const char* url, int32_t length, int32_t value, char* out, int32_t capacity)
{
    return BrekLink_TelText(url, length, value == 1, KernelHostCore_Text(kLabel_Phone), out, capacity);
}

tova_bool OperatorClient_NotifyTelMail(const char* url, int32_t length, int32_t value)
{
    char* text = gAnchorText;
    const int32_t type = OperatorClient_TelMailType(url, length);
    const int32_t made = type == kAnchorEvent_Mail ? OperatorClient_MailText(url, length, text, kAnchorText_Capacity)
                                                   : OperatorClient_TelText(url, length, value, text, kAnchorText_Capacity);
    // A URL of neither sort has also gone through the phone builder by now; the type test comes
    // first, so that result is ignored and nothing is sent.
    return type >= 0 && Send(type, made, text) >= 0;
}

int32_t OperatorClient_LaunchText(const TOperatorAnchor* anchor, char* out, int32_t capacity)
{
    if (!out || capacity <= 0)
        return 0;
    out[0] = 0;
    for (const TLaunchAttr& attr : kLaunchOrder) {
        const TOperatorObject* object = OperatorAnchor_Object(anchor, attr.fName);
        // An object without data is passed over, and the first one with data settles the outcome:
        // if its text does not fit, the answer is 0 and no later object is tried.
        if (!object || !object->fData)
            continue;
        TTextOut text{out, capacity};
        text.Label(kLabel_LaunchId);
        text.Put(WithoutHash(OperatorAnchor_Attribute(anchor, attr.fName)));
        text.Put("\r\n");
        text.Label(kLabel_LaunchData);
        text.Put(object->fData);
        text.Put("\r\n");
        if (object->fParamCount > 0)
            text.Label(kLabel_LaunchParams);
        for (int32_t i = 0; i < object->fParamCount; ++i) {
            const TOperatorParam& param = object->fParams[i];
            text.Put("\r\n ");
            // Each parameter gets a line of its own, indented by a space, with its empty parts
            // left out: name "a" and value "1" give " a=1", a name alone " a", a value alone "
            // =1".
            if (param.fName && param.fName[0])
                text.Put(param.fName);
            if (param.fValue && param.fValue[0]) {
                text.Put("=");
                text.Put(param.fValue);
            }
        }
        return text.Result() < 0 ? 0 : attr.fType;
    }
    return 0;
}

int32_t OperatorClient_NotifyLaunch(const TOperatorAnchor* anchor)
{
    char* text = gAnchorText;
    const int32_t type = OperatorClient_LaunchText(anchor, text, kAnchorText_Capacity);
    // The launch types are all above 0, so 0 can mean that there is no text. The builder has
    // reported success by then, which is why Send gets a plain 0 as `made`.
    return type > 0 ? Send(type, 0, text) : 0;
}

int32_t OperatorClient_LaunchApplication(const TOperatorAnchor* anchor)
{
    static constexpr const char* kAnchorOrder[] = {"nxsta", "nxjam", "nxlet"};
    // This order decides which objects are looked at and when the loop stops. The notice gets only
    // the anchor and picks its object by kLaunchOrder, so a change to one order does not change
    // the other.
    for (const char* name : kAnchorOrder) {
        const TOperatorObject* object = OperatorAnchor_Attribute(anchor, name) ? OperatorAnchor_Object(anchor, name)
                                                                               : nullptr;
        if (!object || !object->fData)
            continue;
        (void)OperatorClient_NotifyLaunch(anchor);
        if (object->fParamCount > 0)
            break;
    }
    return 0;
}

int32_t OperatorClient_ResetLinkText(const TOperatorAnchor* anchor, char* out, int32_t capacity, tova_bool* out_body)
{
    *out_body = tova_false;
    const TOperatorObject* object = OperatorAnchor_Object(anchor, "nxrst");
    const char* body = nullptr;
    const char* url = "";
    for (int32_t i = 0; object && i < object->fParamCount; ++i) {
        const TOperatorParam& param = object->fParams[i];
        // The first "body" parameter wins, while for "url" the last one does. A body parameter
        // with a null value still counts as a body, with empty text.
        if (!body && NameStarts(param.fName, "body"))
            body = param.fValue ? param.fValue : "";
        if (NameStarts(param.fName, "url"))
            url = param.fValue ? param.fValue : "";
    }
    if (!out || capacity <= 0)
        return -1;
    *out_body = body != nullptr;
    TTextOut text{out, capacity};
    text.Label(kLabel_ResetId);
    text.Put(WithoutHash(OperatorAnchor_Attribute(anchor, "nxrst")));
    text.Put("\r\n");
    text.Label(kLabel_ResetBody);
    text.Put(body ? body : "");
    text.Put("\r\n");
    text.Label(kLabel_ResetURL);
    text.Put(url);
    return text.Result();
}

void OperatorClient_NotifyResetLink(const TOperatorAnchor* anchor, tova_bool* out_body)
{
    char* text = gAnchorText;
    const int32_t made = OperatorClient_ResetLinkText(anchor, text, kAnchorText_Capacity, out_body);
    // `*out_body` is set even when the text did not fit: Send then drops the event, but the caller
    // still sees a body and stops the link.
    if (*out_body)
        (void)Send(kAnchorEvent_Reset, made, text);
}

int32_t OperatorClient_StreamText(const TOperatorAnchor* anchor, char* out, int32_t capacity)
{
    const TOperatorObject* object = OperatorAnchor_Object(anchor, "href");
    if (!object || !out || capacity <= 0)
        return -1;
    bool streamType = false;
    const char* count = nullptr;
    const char* period = nullptr;
    const char* start = nullptr;
    const char* span = nullptr;
    for (int32_t i = 0; i < object->fParamCount; ++i) {
        const TOperatorParam& param = object->fParams[i];
        // A null value becomes "", so a parameter that is named but has no value still gets its
        // labelled line; only a missing one leaves the pointer null. When a name is repeated, the
        // last value is used.
        const char* value = param.fValue ? param.fValue : "";
        if (NameIs(param.fName, "stream-type"))
            streamType = true;
        else if (NameIs(param.fName, "count"))
            count = value;
        else if (NameIs(param.fName, "period"))
            period = value;
        else if (NameIs(param.fName, "start"))
            start = value;
        else if (NameIs(param.fName, "span"))
            span = value;
    }
    // The language changes the order of the words as well as the labels. For start S and span 7,
    // English puts 7, the days label, the from label, then S; otherwise it is S, the from label,
    // 7, the days label.
    const bool english = LabelLanguage() != 0;
    TTextOut text{out, capacity};
    text.Label(kLabel_StreamId);
    text.Put(WithoutHash(OperatorAnchor_Attribute(anchor, "href")));
    text.Put("\r\n");
    text.Label(kLabel_StreamData);
    text.Put(object->fData ? object->fData : "");
    text.Put("\r\n");
    if (streamType) {
        text.Label(kLabel_Streaming);
        text.Put("\r\n");
    }
    if (count) {
        text.Label(kLabel_PlayCount);
        text.Put(count);
        text.Label(kLabel_Times);
        text.Put("\r\n");
    }
    if (period) {
        text.Label(kLabel_Expiration);
        if (english) {
            text.Label(kLabel_Till);
            text.Put(period);
        } else {
            text.Put(period);
            text.Label(kLabel_Till);
        }
        text.Put("\r\n");
    }
    // Both ends are needed: a start without a span, or the reverse, adds no line.
    if (start && span) {
        text.Label(kLabel_PlayPeriod);
        if (english) {
            text.Put(span);
            text.Label(kLabel_Days);
            text.Put(" ");
            text.Label(kLabel_From);
            text.Put(" ");
            text.Put(start);
        } else {
            text.Put(start);
            text.Label(kLabel_From);
            text.Put(span);
            text.Label(kLabel_Days);
        }
        text.Put("\r\n");
    }
    return text.Result();
}

int32_t OperatorClient_MovieText(const TOperatorAnchor* anchor, char* out, int32_t capacity)
{
    if (!out || capacity <= 0)
        return -1;
    TTextOut text{out, capacity};
    text.Label(kLabel_MovieId);
    text.Put(WithoutHash(OperatorAnchor_Attribute(anchor, "href")));
    text.Put("\r\n");
    // The object is optional here, unlike in OperatorClient_StreamText: without one the text is
    // just the labelled id.
    const TOperatorObject* object = OperatorAnchor_Object(anchor, "href");
    for (int32_t i = 0; object && i < object->fParamCount; ++i) {
        const TOperatorParam& param = object->fParams[i];
        // The first parameter whose name starts with "movie" decides alone, because of the break;
        // a later one is not read even if its value starts with "free". A null value simply does
        // not match.
        if (NameStarts(param.fName, "movie")) {
            if (NameStarts(param.fValue, "free")) {
                text.Label(kLabel_MovieFree);
                text.Put("\r\n");
            }
            break;
        }
    }
    return text.Result();
}

int32_t OperatorClient_NotifyStream(const TOperatorAnchor* anchor)
{
    // A text that cannot be built sends no event, but the answer is 0 all the same, so the link is
    // not followed in either case.
    char* text = gAnchorText;
    (void)Send(kAnchorEvent_Stream, OperatorClient_StreamText(anchor, text, kAnchorText_Capacity), text);
    return 0;
}

int32_t OperatorClient_NotifyMovie(const TOperatorAnchor* anchor)
{
    char* text = gAnchorText;
    (void)Send(kAnchorEvent_Movie, OperatorClient_MovieText(anchor, text, kAnchorText_Capacity), text);
    return 0;
}

int32_t OperatorClient_TerminalInfoText(const char* main, const char* item, char* out, int32_t capacity)
{
    if (!out || capacity <= 0)
        return -1;
    const char* given = main ? main : "";
    TTextOut text{out, capacity};
    // A null item gives the main text alone, with no cut at 127. An empty item is not null and
    // still adds ";" and ")".
    if (!item) {
        text.Put(given);
        return text.Result();
    }
    const int32_t mainLength = tova_strlen(given);
    // The last character is dropped whatever it is, to be put back as ")" after the item: main
    // "A/1(x)" and item "y" give "A/1(x;y)". An empty main text gives length 0, not -1, which Put
    // would take as a request to measure the text.
    text.Put(given, mainLength > 0 ? mainLength - 1 : 0);
    text.Put(";");
    text.Put(item);
    text.Put(")");
    // Tested before the cut, so the whole text has to fit first: one of 130 characters fails in a
    // buffer of 128, but in a larger one it is cut to 127 and loses its closing ")".
    if (text.fFull)
        return -1;
    // A text longer than 125 characters is cut to 127: only what passes 127 goes.
    if (text.fLength > kTerminalInfo_CutTo) {
        text.fLength = kTerminalInfo_CutTo;
        out[text.fLength] = 0;
    }
    return text.fLength;
}

int32_t OperatorClient_ConfirmSendTerminalInfo(char* out, int32_t capacity)
{
    // Cleared before the question, so that the no and cancel answers leave an empty string.
    if (capacity > 0)
        out[0] = 0;
    const int32_t answer = KernelHostWnd_MessageBox(KernelHostCore_Text(kLabel_SendTerminalInfo), "RUV", kRUVBoxFlags);
    if (answer == kBox_No)
        return 1;
    // Any answer other than yes or no counts as cancelled, including values this code does not
    // know.
    if (answer != kBox_Yes)
        return 0;
    (void)OperatorClient_TerminalInfoText(KernelHostCore_UserAgentMain(), KernelHostCore_UserAgentItem(), out,
                                          capacity);
    return 1;
}

}  // namespace tova2
