// Mail-box parser: one stored operator mail read into its message tree, its
// recipients, its main body and the lists of its attachments, inline parts,
// text parts and freeword parts. With it the composer, which fills a mail.
//
// Every text the queries hand out points into the mail's body bytes, which
// stay locked from the parse until the record is finalised.
#pragma once

#include "package/brek/package/mail/tova_brek_mail.h"

enum : int32_t {
    BREK_MAIL_KIND_TEXT_PLAIN = 0,
    BREK_MAIL_KIND_TEXT_HTML = 1,
    BREK_MAIL_KIND_IMAGE_GIF = 2,
    BREK_MAIL_KIND_IMAGE_JPEG = 3,
    BREK_MAIL_KIND_AUDIO_MIDI = 4,
    BREK_MAIL_KIND_VIDEO_3GPP = 5,
    BREK_MAIL_KIND_AUDIO_3GPP = 6,
    BREK_MAIL_KIND_MULTIPART_MIXED = 7,
    BREK_MAIL_KIND_MULTIPART_ALTERNATIVE = 8,
    BREK_MAIL_KIND_MULTIPART_RELATED = 9,
    BREK_MAIL_KIND_FLASH = 10,
    BREK_MAIL_KIND_NONE = 18,
};

enum : int32_t {
    BREK_MAIL_RECIPIENT_TO = 1,
    BREK_MAIL_RECIPIENT_CC = 2,
    BREK_MAIL_RECIPIENT_BC = 3,
    BREK_MAIL_RECIPIENT_UN = 4,
    BREK_MAIL_RECIPIENT_SENDER = -2,  // the header id of the sender item
};

// Header indices of a part item within its headers view; -1 when absent.
enum : int32_t {
    BREK_MAIL_AT_XCG = 0,
    BREK_MAIL_AT_NAME = 1,  // among the Content-Type parameters
    BREK_MAIL_AT_XRECEIVE = 2,
    BREK_MAIL_AT_FILENAME = 3,  // among the Content-Disposition parameters
    BREK_MAIL_AT_ATTID = 4,
    BREK_MAIL_AT_ATTREF = 5,
    BREK_MAIL_AT_ATTTYPE = 6,
    BREK_MAIL_IN_XCG = 0,
    BREK_MAIL_IN_NAME = 1,
    BREK_MAIL_IN_CONTENTID = 2,
    BREK_MAIL_IN_FILENAME = 3,
    BREK_MAIL_PART_INDICES = 7,
};

struct TBREKMailPartItem {
    TBREKMailPartItem* fNext;
    int32_t fKind;
    tova_pix fPart;
    TMIMEHeaders fHeaders;
    int32_t fIndex[BREK_MAIL_PART_INDICES];
    // Where the parameters of the name and filename indices are found.
    int32_t fContentType;
    int32_t fDisposition;
};

struct TBREKMailRecipient {
    TBREKMailRecipient* fNext;
    int32_t fKind;
    int32_t fNameFlag;
    int32_t fHeaderID;
    int32_t fLength;
};

struct TBREKParsedMail {
    MIMEData fClass;  // first, so that the record passes as the class
    TMIMEData fMessage;
    MIMEData* fTree;
    TMail fMail;
    int32_t fPartLimit;
    int32_t fBodyKind;
    TBREKMailRecipient* fRecipients;
    TBREKMailPartItem* fAttachments;
    TBREKMailPartItem* fInlines;
    TBREKMailPartItem* fTextParts;
    tova_pix fMainText;
    TMIMEHeaders fMainTextHeaders;
    tova_pix fFlash;
    TMIMEHeaders fFlashHeaders;
    char* fDecoded;
    TBREKMailPartItem* fFreewords;
    // Header and parameter texts may lie in the message's digest, which is
    // relocatable: it stays locked while the record lives, as the body does.
    tova_bool fDigestLocked;
};

// A caller's buffer and its size in, the text's full length out.
struct TBREKMailText {
    char* fBuffer;
    int32_t fLength;
};
struct TBREKMailAttachmentInfo {
    TBREKMailText fCg, fName, fReceive, fAttId, fAttRef, fAttType;
};
struct TBREKMailInlineInfo {
    TBREKMailText fCg, fName, fContentId;
};

inline constexpr int32_t BREK_MAIL_DEFAULT_KEYWORDS_SIZE = 63;

int32_t BREKMailUtil_ContentKind(const TMIMEHeaders* headers);

int32_t BREKMailUtil_InitParsed(TBREKParsedMail* self);
int32_t BREKMailUtil_FinalizeParsed(TBREKParsedMail* self);
int32_t BREKMailUtil_ParseMail(TBREKParsedMail* self, TMail mail);

int32_t BREKMailUtil_GetBodyText(TBREKParsedMail* self, int32_t* out_kind, const char** out_text, int32_t* out_length,
                                 const char** out_trailer, int32_t* out_trailer_length);
int32_t BREKMailUtil_MainText(TBREKParsedMail* self, int32_t* out_kind, const char** out_text, int32_t* out_length);
int32_t BREKMailUtil_FlashName(TBREKParsedMail* self, const char** out_name, int32_t* out_length, int32_t* out_kind);
int32_t BREKMailUtil_TextPart(TBREKParsedMail* self, int32_t index, const char** out_text, int32_t* out_length);

int32_t BREKMailUtil_AttachmentCount(const TBREKParsedMail* self);
int32_t BREKMailUtil_InlineCount(const TBREKParsedMail* self);
int32_t BREKMailUtil_AttachmentData(TBREKParsedMail* self, int32_t index, void* buffer, int32_t* inout_length,
                                    int32_t* out_kind);
int32_t BREKMailUtil_InlineData(TBREKParsedMail* self, int32_t index, void* buffer, int32_t* inout_length,
                                int32_t* out_kind);
int32_t BREKMailUtil_AttachmentInfo(TBREKParsedMail* self, int32_t index, TBREKMailAttachmentInfo* info);
int32_t BREKMailUtil_InlineInfo(TBREKParsedMail* self, int32_t index, TBREKMailInlineInfo* info);
int32_t BREKMailUtil_FreewordPart(TBREKParsedMail* self, int32_t index, void* buffer, int32_t* inout_length);
int32_t BREKMailUtil_PartHeaderValue(TBREKParsedMail* self, int32_t which, int32_t index, const char* name,
                                     int32_t name_length, char* buffer, int32_t* inout_length, tova_bool trim);

int32_t BREKMailUtil_Recipient(TBREKParsedMail* self, int32_t index, int32_t* out_kind, char* buffer,
                               int32_t* inout_length, int32_t* out_name_flag);
int32_t BREKMailUtil_HeaderText(TBREKParsedMail* self, int32_t id, char* buffer, int32_t* inout_length,
                                tova_bool trim);
int32_t BREKMailUtil_HeaderXD(TBREKParsedMail* self, char* buffer, int32_t* inout_length);
int32_t BREKMailUtil_HeaderXS(TBREKParsedMail* self, char* buffer, int32_t* inout_length);
int32_t BREKMailUtil_Sender(TBREKParsedMail* self, char* buffer, int32_t* inout_length, int32_t* out_flag);

// The keyword text used when the mail has none: built into `out` (63 bytes).
int32_t BREKMailUtil_DefaultKeywords(TMail mail, char* out);
int32_t BREKMailUtil_ReadKeywords(TBREKParsedMail* self);

// ---- Composer -----------------------------------------------------------------------
// Every text and data block of a composition is the caller's and must live
// until BREKMailUtil_ComposeMail returns; the lists are the composition's own.
struct TBREKMailTextRef {
    const char* fText;
    int32_t fLength;
};

struct TBREKComposeRecipient {
    TBREKComposeRecipient* fNext;
    int32_t fKind;
    TBREKMailTextRef fAddress;
};

// An attachment or inline part; an attachment has no Content-Id, an inline
// part no X-Receive, X-Att-Id or X-Att-Ref.
struct TBREKComposePart {
    TBREKComposePart* fNext;
    int32_t fKind;
    const void* fData;
    int32_t fLength;
    TBREKMailTextRef fCg, fName, fReceive, fAttId, fAttRef, fContentId;
};

struct TBREKComposeHeader {
    TBREKComposeHeader* fNext;
    int32_t fSelector;
    int32_t fIndex;
    TBREKMailTextRef fName;
    TBREKMailTextRef fValue;
};

struct TBREKMailComposition {
    int32_t fBodyKind;
    TBREKMailTextRef fRaw;
    TBREKMailTextRef fHeaderLines;
    TBREKComposeRecipient* fRecipients;
    TBREKComposePart* fAttachments;
    TBREKComposePart* fInlines;
    TBREKComposeHeader* fExtraHeaders;
    TBREKMailTextRef fSubject;
    int32_t fMulti;
    TBREKMailTextRef fPlain;
    TBREKMailTextRef fHTML;
    TBREKMailTextRef fFlash;
    TBREKMailTextRef fFlashName;  // length -1 once initialised
};

struct TBREKComposeAttachmentInfo {
    TBREKMailTextRef fCg, fName, fReceive, fAttId, fAttRef;
};
struct TBREKComposeInlineInfo {
    TBREKMailTextRef fCg, fName, fContentId;
};

inline constexpr int32_t BREK_MAIL_BOUNDARY_LENGTH = 8;
inline constexpr int32_t BREK_MAIL_COMPOSE_RECIPIENTS = 5;
inline constexpr int16_t BREK_MAIL_X_MAIL_MODE = 27;

int32_t BREKMailUtil_InitComposition(TBREKMailComposition* self);
int32_t BREKMailUtil_FinalizeComposition(TBREKMailComposition* self);
int32_t BREKMailUtil_SetRawText(TBREKMailComposition* self, const char* text, int32_t length);
int32_t BREKMailUtil_SetHeaderLines(TBREKMailComposition* self, const char* text, int32_t length);
int32_t BREKMailUtil_SetSubject(TBREKMailComposition* self, const char* text, int32_t length);
int32_t BREKMailUtil_SetMultiFlag(TBREKMailComposition* self, int32_t flag);
int32_t BREKMailUtil_SetBodyText(TBREKMailComposition* self, const char* text, int32_t length, int32_t kind);
int32_t BREKMailUtil_SetFlashName(TBREKMailComposition* self, const char* text, int32_t length);
int32_t BREKMailUtil_AddRecipient(TBREKMailComposition* self, int32_t kind, const char* text, int32_t length);
int32_t BREKMailUtil_AddExtraHeader(TBREKMailComposition* self, int32_t selector, int32_t index, const char* name,
                                    int32_t name_length, const char* value, int32_t value_length);
int32_t BREKMailUtil_AddAttachmentData(TBREKMailComposition* self, int32_t kind, const void* data, int32_t length);
int32_t BREKMailUtil_AddInlineData(TBREKMailComposition* self, int32_t kind, const void* data, int32_t length);
int32_t BREKMailUtil_SetAttachmentInfo(TBREKMailComposition* self, int32_t index,
                                       const TBREKComposeAttachmentInfo* info);
int32_t BREKMailUtil_SetInlineInfo(TBREKMailComposition* self, int32_t index, const TBREKComposeInlineInfo* info);
int32_t BREKMailUtil_ComposeMail(TBREKMailComposition* self, TMail mail);

// The tree of a composition in a message that has its top part; 0 or -1.
int32_t BREKMailUtil_BuildTree(TBREKMailComposition* self, TMIMEData message);
// Eight characters drawn from a-z, A-Z, 0-9 with the shared generator.
void BREKMailUtil_MakeBoundary(char* out);
// The content type of a content kind (its first row), nil for kind 18.
const char* BREKMailUtil_ContentType(int32_t kind);
int32_t BREKMailUtil_AddPlainPart(const TBREKMailComposition* self, const TMIMEParts* parts, int32_t index);
// The index of the new part among `parts`, or -1.
int32_t BREKMailUtil_AddDataPart(const TBREKMailComposition* self, const TMIMEParts* parts,
                                 const TBREKComposePart* item, int32_t selector, int32_t index);
