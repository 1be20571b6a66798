// The operator gateway's request texts (URLs, request heads, the range
// trailer, the form head), the serializer that writes a mail as the send
// request's form body, and the deserializer that reads a gateway answer back
// into a mail.
#pragma once

#include "package/brek/package/mail/tova_brek_images.h"
#include "package/brek/package/mail/tova_brek_mail.h"
#include "package/brek/package/mail/tova_mail_proc.h"
#include "package/tova/package/mime/tova_mime_parser.h"
#include "tova/libtova/string/tova_string.h"

inline constexpr int32_t BREK_MAIL_RECEIVE_KINDS = 6;
inline constexpr int32_t BREK_MAIL_BUILTIN_PARAMS = 6;
enum : int32_t { BREK_MAIL_REQUEST_SEND = 1, BREK_MAIL_REQUEST_RECEIVE = 2 };
enum : int32_t { BREK_MAIL_REQ_AUTO = 0, BREK_MAIL_REQ_WEB = 1, BREK_MAIL_REQ_RELD = 2 };
enum : int32_t { BREK_MAIL_RANGE_NONE = -1, BREK_MAIL_RANGE_END = -2, BREK_MAIL_RANGE_EOF = -3 };
inline constexpr int32_t BREK_MAIL_ATTACH_ALL = 0x7F00;

// The receive kinds' tables.
struct TBREKMailReceiveKind {
    const char* fPath;
    tova_bool fUEHeaders;
    const char* fRangeHeader;
    const char* fEndOfData;
    const char* fEnd;
};
const TBREKMailReceiveKind* BREKMail_ReceiveKind(int32_t kind);
extern const char* const kBREKMailBuiltinParams[BREK_MAIL_BUILTIN_PARAMS];

// Each gives 0 and a new text the caller owns, or a failure code and nothing.
int32_t BREKMailUtil_MakeSendHead(TFixedString host, TFixedString version, TString user_agent, TString charset,
                                  TString* out_head);
int32_t BREKMailUtil_MakeReceiveHead(TFixedString host, int32_t kind, int32_t flags, int32_t req,
                                     TString user_agent, TFixedString version, int32_t count,
                                     const char* const* params, TString* out_head);
int32_t BREKMailUtil_MakeRangeTrailer(int32_t kind, int32_t position, int32_t count, TString location,
                                      TString transaction, TString* out_trailer);
int32_t BREKMailUtil_MakeFormHead(TMail mail, TString* out_head, int32_t* out_length);
[[nodiscard]] TFixedString BREKMailUtil_CreateURL(TFixedString host, int32_t type, int32_t kind, int32_t req,
                                                  int32_t flags, int32_t count, const char* const* params);

// A span of text split at its earliest empty line.
struct TBREKMailSpan {
    const char* fText;
    int32_t fLength;
};
int32_t BREKMailUtil_FindBlankLine(TBREKMailSpan* inout_span, TBREKMailSpan* out_rest);

struct TBREKMailSerializeRecord {
    TMailSerializeRecord fBase;
    int32_t fLength;
    TString fHead;
};
[[nodiscard]] TMailSerialize TBREKMailSerialize_New();
int32_t TBREKMailSerialize_SetLength(TMailSerialize self, int32_t length);
int32_t TBREKMailSerialize_SetHeader(TMailSerialize self, TString head);
int32_t TBREKMailSerialize_Progress(TMailSerialize self);

// Events of the mail callback the deserializer calls.
enum : int32_t {
    BREK_MAIL_ON_COMPLETE = 0,
    BREK_MAIL_ON_TEXT = 1,
    BREK_MAIL_ON_HTML = 2,
    BREK_MAIL_ON_IMAGE = 3,
    BREK_MAIL_ON_FINISHED = 4,
};
// The older handsets' mail callback: `value` is the decoded body of the part
// (BREK_MAIL_ON_TEXT, BREK_MAIL_ON_HTML) or the image address
// (BREK_MAIL_ON_IMAGE), nil for the other events.
using TBREKMailDeserializeNotify = int32_t (*)(TMailDeserialize deserializer, void* user, int32_t event,
                                               const char* value, int32_t length);

struct TBREKMailDeserializeRecord {
    TMailDeserializeRecord fBase;
    int32_t fReserved[4];
    tova_vhandle fBody;
    int32_t fBodyLength;
    int32_t fRangePosition;
    int32_t fRangeCount;
    int32_t fResultCode;
    tova_bool fLineOpen;  // a header line too long for the stream is being taken in pieces
    // The older handsets' inline images of an HTML mail, which the receive
    // session fetches after the mail.
    tova_bool fScanImages;
    tova_bool fImagesReady;  // the list has been collected
    TBREKMailImageList fImages;
    // The older handsets read the received mail as MIME and ask the mail
    // callback about its text parts and image addresses before it is done.
    MIMEData* fMIMEClass;  // fixed memory: the parser keeps its address
    TMIMEParser fParser;
    TMIMEData fMessage;
    tova_pix fPart;  // the text part the callback is asked about
    TBREKMailDeserializeNotify fNotify;
    void* fNotifyData;
    int32_t fImageCursor;  // the next image address to offer
};
[[nodiscard]] TMailDeserialize TBREKMailDeserialize_New();
int32_t TBREKMailDeserialize_Reset(TMailDeserialize self);
int32_t TBREKMailDeserialize_Progress(TMailDeserialize self);
int32_t TBREKMailDeserialize_GetRange(TMailDeserialize self, int32_t* out_position, int32_t* out_count);
int32_t TBREKMailDeserialize_LastLineID(TMailDeserialize self);
void TBREKMailDeserialize_SetResultCode(TMailDeserialize self, int32_t code);
int32_t TBREKMailDeserialize_ResultCode(TMailDeserialize self);

// The inline images of the older handsets' receive session. The base is what
// relative addresses are appended to; Scan collects the img addresses of the
// mail's HTML body (0, or -6 without memory). An address and its flag are
// given only once collected, none and 0 before or outside 0 to 19.
int32_t TBREKMailDeserialize_SetBase(TMailDeserialize self, TFixedString url);
void TBREKMailDeserialize_SetScanImages(TMailDeserialize self, tova_bool scan);
int32_t TBREKMailDeserialize_ScanImages(TMailDeserialize self, const char* html, int32_t length);
int32_t TBREKMailDeserialize_ImageCount(TMailDeserialize self);
[[nodiscard]] TFixedString TBREKMailDeserialize_Base(TMailDeserialize self);  // a copy, or nil
[[nodiscard]] TFixedString TBREKMailDeserialize_ImageURL(TMailDeserialize self, int32_t index);  // a copy, or nil
int32_t TBREKMailDeserialize_ImageFlag(TMailDeserialize self, int32_t index);
void TBREKMailDeserialize_SkipImage(TMailDeserialize self, int32_t index);
void TBREKMailDeserialize_SetNotify(TMailDeserialize self, TBREKMailDeserializeNotify callback, void* user);
// The header reader's last line code while the answer is read or its parts
// are asked about (local states 2, 5, 7, 9); else 0.
int32_t TBREKMailDeserialize_LastCode(TMailDeserialize self);
