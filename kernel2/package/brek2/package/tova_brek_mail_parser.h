// Mail data of the host's mail pages: a received operator mail read into its
// bodies, inline parts (referred to as "cid:" from HTML) and other parts,
// with its recipient roles; and mail to send built from bodies, parts,
// recipients and extra headers, or from a ready-made text and header lines.
#pragma once

#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/tova/package/mime/tova_mime_lib.h"

namespace tova2 {

// Part classes by Content-Type.
enum : int32_t {
    TOVA_BREKMAILDATA_CLASS_PLAIN = 0,
    TOVA_BREKMAILDATA_CLASS_HTML = 1,
    TOVA_BREKMAILDATA_CLASS_GIF = 2,
    TOVA_BREKMAILDATA_CLASS_JPEG = 3,
    TOVA_BREKMAILDATA_CLASS_MIDI = 4,
    TOVA_BREKMAILDATA_CLASS_3GPP = 5,
    TOVA_BREKMAILDATA_CLASS_MIXED = 8,
    TOVA_BREKMAILDATA_CLASS_ALTERNATIVE = 9,
    TOVA_BREKMAILDATA_CLASS_RELATED = 10,
    TOVA_BREKMAILDATA_CLASS_MVLOAD = 11,
    TOVA_BREKMAILDATA_CLASS_FLASH = 12,
    TOVA_BREKMAILDATA_CLASS_CLIPA = 13,
    TOVA_BREKMAILDATA_CLASS_OTHER = 14,
};

enum : int32_t {
    TOVA_BREKMAILDATA_ROLE_TO = 1,
    TOVA_BREKMAILDATA_ROLE_CC = 2,
    TOVA_BREKMAILDATA_ROLE_BC = 3,
    TOVA_BREKMAILDATA_ROLE_UN = 4,
};
// The address header of the sender's role record ("FR0").
inline constexpr int32_t TOVA_BREKMAILDATA_SENDER = -2;

// Header scopes.
enum : int32_t {
    TOVA_BREKMAILDATA_SCOPE_TOP = 0,
    TOVA_BREKMAILDATA_SCOPE_FIRST_BODY = 1,
    TOVA_BREKMAILDATA_SCOPE_OTHER = 2,
    TOVA_BREKMAILDATA_SCOPE_INLINE = 3,
    TOVA_BREKMAILDATA_SCOPE_BODY = 4,
};

struct TBrekMailAddressRole {
    TBrekMailAddressRole* fNext;
    int32_t fRole;
    int32_t fHeaderID;  // TOVA_BREKMAILDATA_SENDER, 12-15 (CF1-CF4) or 16-19 (CN1-CN4)
    int32_t fLength;    // of the address value
};

// One record per part; an index of -1 means absent. fKey is "X-Receive" of
// an other part, "Content-Id" of an inline part, unused for a body.
struct TBrekMailPart {
    TBrekMailPart* fNext;
    int32_t fClass;
    int32_t fPartIndex;
    tova_pix fPart;
    TMIMEHeaders fHeaders;
    int32_t fCgIndex;
    int32_t fTypeIndex;  // the Content-Type header, which holds the "name" parameter
    int32_t fNameIndex;
    int32_t fKeyIndex;
};

struct TBrekMailData {
    MIMEData* fTree;
    TMIMEData fParts;
    tova_handle fMessage;
    const char* fBytes;  // the message's bytes, referenced until finalize
    int32_t fMaxParts;
    int32_t fFirstBodyClass;
    TBrekMailAddressRole* fAddressRoles;
    TBrekMailPart* fOtherParts;
    TBrekMailPart* fInlineParts;
    TBrekMailPart* fBodyParts;
    int32_t fFirstBodyIndex;
    TBrekMailPart* fFirstBody;
    int32_t fMvloadIndex;
    TBrekMailPart* fMvload;
};

int32_t TBrekMailData_Initialize(TBrekMailData* self);
int32_t TBrekMailData_Finalize(TBrekMailData* self);
// 0, -1 for data that is no mail, -6 without memory.
int32_t TBrekMailData_Parse(TBrekMailData* self, tova_handle message);
int32_t TBrekMailData_Header(TBrekMailData* self, int32_t scope, int32_t n, const char* name, int32_t name_length,
                             char* buffer, int32_t* io_length, tova_bool strip);
// The texts point into the message's bytes and stay valid until finalize.
int32_t TBrekMailData_Bodies(TBrekMailData* self, int32_t* out_class, const char** out_text, int32_t* out_length,
                             const char** out_second, int32_t* out_second_length);
int32_t TBrekMailData_InlineCount(const TBrekMailData* self);
int32_t TBrekMailData_InlineBytes(TBrekMailData* self, int32_t n, char* buffer, int32_t* io_length,
                                  int32_t* out_class);

struct TBrekMailInlineInfo {
    char* fCg;
    int32_t fCgLength;  // in: the buffer's size; out: the value's length
    char* fName;
    int32_t fNameLength;
    char* fContentID;
    int32_t fContentIDLength;
};
int32_t TBrekMailData_InlineInfo(TBrekMailData* self, int32_t n, TBrekMailInlineInfo* io_info);

// ---- Building ----------------------------------------------------------------------
struct TBrekMailPair {
    const char* fBytes;
    int32_t fLength;
};

// Part type ids of attachments and inline parts.
enum : int32_t {
    TOVA_BREKMAILSEND_TYPE_PLAIN = 0,
    TOVA_BREKMAILSEND_TYPE_HTML = 1,
    TOVA_BREKMAILSEND_TYPE_GIF = 2,
    TOVA_BREKMAILSEND_TYPE_JPEG = 3,
    TOVA_BREKMAILSEND_TYPE_MIDI = 4,
    TOVA_BREKMAILSEND_TYPE_VIDEO_3GPP = 5,
    TOVA_BREKMAILSEND_TYPE_VIDEO_3GPP_ALT = 6,
    TOVA_BREKMAILSEND_TYPE_AUDIO_3GPP = 7,
    TOVA_BREKMAILSEND_TYPE_MVLOAD = 11,
    TOVA_BREKMAILSEND_TYPE_FLASH = 12,
    TOVA_BREKMAILSEND_TYPE_CLIPA = 13,
};
inline constexpr int32_t TOVA_BREKMAILSEND_KIND_HTML = 1;

// The list records are kernel blocks (tova_std_memory_zeroalloc) that tidy
// frees; the texts they point to stay the caller's.
struct TBrekMailRecipient {
    TBrekMailRecipient* fNext;
    int32_t fRole;
    TBrekMailPair fAddress;
};
struct TBrekMailSendPart {
    TBrekMailSendPart* fNext;
    int32_t fType;
    TBrekMailPair fBytes;
    TBrekMailPair fCg;
    TBrekMailPair fName;
    TBrekMailPair fKey;  // "X-Receive" of an attachment, "Content-Id" of an inline part
};
// Part kinds: 0 the top part, 1 the bodies (index 0 plain, 1 HTML), 2 the
// attachments, 3 the inline parts.
struct TBrekMailExtraHeader {
    TBrekMailExtraHeader* fNext;
    int32_t fPartKind;
    int32_t fPartIndex;
    TBrekMailPair fName;
    TBrekMailPair fValue;
};

struct TBrekMailSend {
    int32_t fKind;
    TBrekMailPair fRaw;
    TBrekMailPair fHeaderText;
    TBrekMailRecipient* fRecipients;
    TBrekMailSendPart* fAttachments;
    TBrekMailSendPart* fInlineParts;
    TBrekMailExtraHeader* fExtraHeaders;
    TBrekMailPair fSubject;
    TBrekMailPair fPlain;
    TBrekMailPair fHTML;
};

int32_t TBrekMailSend_Initialize(TBrekMailSend* self);
int32_t TBrekMailSend_Tidy(TBrekMailSend* self);
// 0, or -1 (an unknown part type, a MIME failure or no memory).
int32_t TBrekMailSend_Build(TBrekMailSend* self, tova_handle message);
int32_t TBrekMailSend_SetPair(TBrekMailPair* pair, const char* first, int32_t second);

}  // namespace tova2
