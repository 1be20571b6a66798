// The operator mail gateway's request texts: the URLs, the send and receive
// heads, the counter value, the mail header text before a send's body, and
// the end of a response head; and the operator processors: the serializer
// of a send request's body and the deserializer of a received message.
#pragma once

#include "package/brek2/package/mail/tova_brek_urllist.h"
#include "package/brek2/package/mail/tova_mail_proc.h"
#include "package/tova/package/mime/tova_mime_parser.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

enum : int32_t {
    TOVA_BREKMAIL_REQUEST_SEND = 1,
    TOVA_BREKMAIL_REQUEST_RECEIVE = 2,
};
// The mailboxes (0 "/e_mes.cgi" ... 4 "/d_mes.cgi").
inline constexpr int32_t TOVA_BREKMAIL_MAILBOXES = 5;
enum : int32_t {
    TOVA_BREKMAIL_REQ_AUTO = 0,
    TOVA_BREKMAIL_REQ_WEB = 1,
    TOVA_BREKMAIL_REQ_RELD = 2,
};
enum : int32_t {
    TOVA_BREKMAIL_ATT_ALL = 0,
    TOVA_BREKMAIL_ATT_NO = 1,
    TOVA_BREKMAIL_ATT_IMAGES = 2,
    TOVA_BREKMAIL_ATT_MIDI = 3,
};
// Second counters that are no number: none sent, the end marker, the
// end-of-data marker.
enum : int32_t {
    TOVA_BREKMAIL_COUNTER_NONE = -1,
    TOVA_BREKMAIL_COUNTER_END = -2,
    TOVA_BREKMAIL_COUNTER_EOF = -3,
};
// An X-T value is sent cut to what encodes into this many bytes.
inline constexpr int32_t TOVA_BREKMAIL_RECIPIENT_ROOM = 150;

struct TBREKMailSpan {
    const char* fText;
    int32_t fLength;
};

// "http://" host and the request's path (and query); nil for an unknown
// kind, request kind or attachment kind, or without memory.
[[nodiscard]] TFixedString BREKMailUtil_CreateURL(TFixedString host, int32_t kind, int32_t mailbox, int32_t req,
                                                  int32_t att);
// The head up to "Content-Length: "; a nil agent leaves the User-Agent
// value empty. TOVA_E_OK, or TOVA_E_NOMEM with *out_text untouched.
int32_t BREKMailUtil_MakeSendHead(TFixedString host, TString agent, TString* out_text);
// The head up to the mailbox's counter header name and its ": ".
int32_t BREKMailUtil_MakeReceiveHead(TFixedString host, int32_t mailbox, int32_t att, int32_t req, TString agent,
                                     TString* out_text);
// The counter header's value and the end of the head.
int32_t BREKMailUtil_MakeCounterValue(int32_t mailbox, int32_t first, int32_t second, TString* out_text);
// The X-Keywords line, the end of the head and the form up to "BODY=";
// *out_form_length is the form's part. TOVA_E_GENERIC for a mail without
// X-Keywords.
int32_t BREKMailUtil_MakeMailHeader(tova_handle mail, TString* out_text, int32_t* out_form_length);
// 1 and the span cut to the head with its end, or 0 with the span kept.
int32_t BREKMailUtil_FindHeadEnd(TBREKMailSpan* inout_span);

// ---- The operator processors ----------------------------------------------------------

struct TBREKMailSerializeRecord {
    TMailSerializeRecord fBase;
    int32_t fTotal;     // the form length and the encoded body's length
    TString fHeader;    // the mail header text, owned
};

enum : int32_t {
    TOVA_BREKMAIL_EVENT_COMPLETE = 0,
    TOVA_BREKMAIL_EVENT_TEXT = 1,
    TOVA_BREKMAIL_EVENT_HTML = 2,
    TOVA_BREKMAIL_EVENT_IMAGE = 3,
    TOVA_BREKMAIL_EVENT_FINISHED = 4,
};
struct TBREKMailDeserializeRecord;
using TBREKMailPartProc = int32_t (*)(TBREKMailDeserializeRecord* deserializer, void* data, int32_t event,
                                      TFixedString argument);
// The line kinds of the head besides an operator header's id (0 to 24).
enum : int32_t {
    TOVA_BREKMAIL_LINE_NONE = -5,
    TOVA_BREKMAIL_LINE_CONTINUATION = -4,
    TOVA_BREKMAIL_LINE_STATUS = -3,
    TOVA_BREKMAIL_LINE_IGNORED = -2,
    TOVA_BREKMAIL_LINE_MIME = -1,
};

struct TBREKMailDeserializeRecord {
    TMailDeserializeRecord fBase;
    TMIMEParser fParser;  // owned
    TMIMEIterator fIterator;
    TMailURLList fURLs;   // the HTML part's images; the strings owned
    tova_vhandle fRaw;    // the raw message, owned until handed to the mail
    int32_t fRawLength;
    int32_t fFirstCounter;
    int32_t fSecondCounter;
    int32_t fStatusCode;
    TBREKMailPartProc fPartProc;
    void* fPartData;
    int32_t fImageIndex;
    tova_bool fScanImages;
};

[[nodiscard]] TMailSerialize TBREKMailSerialize_New();
[[nodiscard]] TMailDeserialize TBREKMailDeserialize_New();
tova_bool TBREKMailDeserialize_Reset(TMailDeserialize deserializer);
void TBREKMailDeserialize_SetPartProc(TMailDeserialize deserializer, TBREKMailPartProc proc, void* data);
// 0 and the counters once the head is read; TOVA_E_WOULDBLOCK before.
int32_t TBREKMailDeserialize_Counters(TMailDeserialize deserializer, int32_t* out_first, int32_t* out_second);
int32_t TBREKMailDeserialize_ProgressValue(TMailDeserialize deserializer);
// 1 with the base the URL's text up to its last '/' (all of it without one);
// 0 without a URL or memory.
tova_bool TBREKMailDeserialize_SetBaseFromURL(TMailDeserialize deserializer, TFixedString url);
int32_t TBREKMailDeserialize_URLCount(TMailDeserialize deserializer);
// Nil, and 0 for the mark, for an index outside 0-19 or before the image scan ended.
TFixedString TBREKMailDeserialize_URLAt(TMailDeserialize deserializer, int32_t index);
int32_t TBREKMailDeserialize_MarkAt(TMailDeserialize deserializer, int32_t index);

// The counters of an X-AID ... X-EID value: 1, or 0 for an invalid value.
tova_bool BREKMailUtil_ReadCounters(const char* value, int32_t length, int32_t* out_first, int32_t* out_second);

}  // namespace tova2
