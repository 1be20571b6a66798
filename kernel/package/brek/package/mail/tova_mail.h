// Mail object: one mail in memory, its headers, recipient lists and body.
//
// Mails, header lists and bodies are relocatable handles locked only inside
// one operation; every header entry, recipient-type item and recipient entry
// is an item of the class's one tree. The class's tree is a MIME-data class,
// so the header entries are the MIME library's header records and its item
// searches serve the mail too.
#pragma once

#include "package/tova/package/mime/tova_mime_lib.h"

inline constexpr int32_t TOVA_MAIL_RECIPIENT_TYPES = 11;

using TMail = tova_handle;
using TMailHeaders = tova_handle;
using TMailBody = tova_handle;

// Hooks receive the locked record; an absent init hook counts as success.
using TMailInitProc = tova_bool (*)(void* record);
using TMailFinalizeProc = void (*)(void* record);

struct TMailClassDesc {
    int32_t fMailSize;
    TMailInitProc fMailInit;
    TMailFinalizeProc fMailFinalize;
    int32_t fHeadersSize;
    int32_t fHighestRecipientType;  // -1: no recipient lists
    TMailInitProc fHeadersInit;
    TMailFinalizeProc fHeadersFinalize;
    int32_t fBodySize;
    TMailInitProc fBodyInit;
    TMailFinalizeProc fBodyFinalize;
};

struct TMailClass {
    MIMEData fTree;
    TMailClassDesc fDesc;
};

struct TMailRecord {
    TMailClass* fClass;
    TMailHeaders fHeaders;
    TMailBody fBody;
};

struct TMailHeadersRecord {
    TMailClass* fClass;
    tova_pix fHeadersRoot;
    tova_pix fRecipientsRoot;
};

enum : uint32_t {
    TOVA_MAILBODY_DATA = 0x1,
    TOVA_MAILBODY_MESSAGE = 0x2,
};
struct TMailBodyRecord {
    TMailClass* fClass;
    uint32_t fFlags;
    tova_vhandle fData;
    int32_t fLength;
    TMIMEData fMessage;
};

using TMailHeader = TMIMEHeader;

struct TMailAddress {
    TMIMEFragment fFirst;  // the charset belongs to this text
    TMIMEFragment fSecond;
    int32_t fCharset;
};

// A caller-held view of a member list.
struct TMailAddressList {
    TMailClass* fClass;
    TMIMEFragment fText;
    tova_pix fRoot;
};

// ---- Class and mail -----------------------------------------------------------------
tova_bool TMailClass_Initialize(TMailClass* self);
void TMailClass_Finalize(TMailClass* self);
[[nodiscard]] TMail TMail_New(TMailClass* klass);
void TMail_Delete(TMail self);
TMailHeaders TMail_Headers(TMail self);
TMailBody TMail_Body(TMail self);
tova_bool TMail_SetHeaders(TMail self, TMailHeaders headers);
tova_bool TMail_SetBody(TMail self, TMailBody body);

// ---- Header list --------------------------------------------------------------------
[[nodiscard]] TMailHeaders TMailHeaders_New(TMailClass* klass);
void TMailHeaders_Delete(TMailHeaders self);
// The list takes the entry's texts over: the caller must not finalise them.
int32_t TMailHeaders_AddHeader(TMailHeaders self, const TMailHeader* entry);
void TMailHeaders_RemoveHeader(TMailHeaders self, int32_t n);
const char* TMailHeaders_RefHeader(TMailHeaders self, int32_t n, int32_t which, int32_t mode, int32_t* out_length,
                                   int32_t* out_charset);
void TMailHeaders_UnrefHeader(TMailHeaders self, int32_t n, int32_t which, int32_t mode);
tova_bool TMailHeaders_SetHeader(TMailHeaders self, int32_t n, int32_t which, const char* bytes, int32_t length,
                                 int32_t charset);
int32_t TMailHeaders_FindHeader(TMailHeaders self, int32_t limit, const char* name, int32_t length);
tova_pix TMailHeaders_FindHeaderSpec(TMailHeaders self, int32_t registry, int32_t index);
int32_t TMailHeaders_RecipientCount(TMailHeaders self, int32_t type);
int32_t TMailHeaders_AddRecipient(TMailHeaders self, int32_t type);
void TMailHeaders_RemoveRecipient(TMailHeaders self, int32_t type, int32_t n);
const char* TMailHeaders_RefRecipient(TMailHeaders self, int32_t type, int32_t n, int32_t which, int32_t mode,
                                      int32_t* out_length, int32_t* out_charset);
void TMailHeaders_UnrefRecipient(TMailHeaders self, int32_t type, int32_t n, int32_t which, int32_t mode);
tova_bool TMailHeaders_SetRecipient(TMailHeaders self, int32_t type, int32_t n, int32_t which, const char* bytes,
                                    int32_t length, int32_t charset);

// ---- Body ---------------------------------------------------------------------------
[[nodiscard]] TMailBody TMailBody_New(TMailClass* klass);
void TMailBody_Delete(TMailBody self);
tova_bool TMailBody_SetData(TMailBody self, tova_vhandle data, int32_t length);
tova_vhandle TMailBody_Data(TMailBody self, int32_t* out_length);
const char* TMailBody_RefData(TMailBody self, int32_t* out_length);
void TMailBody_UnrefData(TMailBody self);
tova_bool TMailBody_SetTree(TMailBody self, TMIMEData message);
TMIMEData TMailBody_Tree(TMailBody self);

// ---- Entries and member lists -------------------------------------------------------
void TMailHeader_Clear(TMailHeader* self);
tova_bool TMailHeader_SetValue(TMailHeader* self, const char* bytes, int32_t length, int32_t charset);
void TMailAddress_Initialize(TMailAddress* self);
void TMailAddress_Finalize(TMailAddress* self);
tova_bool TMailAddress_SetText(TMailAddress* self, int32_t which, const char* bytes, int32_t length, int32_t charset);
const char* TMailAddress_RefText(TMailAddress* self, int32_t which, int32_t mode, int32_t* out_length,
                                 int32_t* out_charset);
void TMailAddress_UnrefText(TMailAddress* self, int32_t which, int32_t mode);
void TMailAddress_Own(TMailAddress* self);
tova_bool TMailAddress_ToList(TMailAddress* self, TMailClass* klass, TMailAddressList* view);

tova_bool TMailAddressList_Initialize(TMailAddressList* self, TMailHeaders headers);
void TMailAddressList_Finalize(TMailAddressList* self);
int32_t TMailAddressList_Count(const TMailAddressList* self);
// The list takes the entry's texts over, as TMailHeaders_AddHeader does.
int32_t TMailAddressList_Add(TMailAddressList* self, const TMailAddress* entry);
void TMailAddressList_Remove(TMailAddressList* self, int32_t n);
const char* TMailAddressList_RefText(TMailAddressList* self, int32_t mode, int32_t* out_length);
void TMailAddressList_UnrefText(TMailAddressList* self, int32_t mode);
const char* TMailAddressList_RefMember(TMailAddressList* self, int32_t n, int32_t which, int32_t mode,
                                       int32_t* out_length, int32_t* out_charset);
void TMailAddressList_UnrefMember(TMailAddressList* self, int32_t n, int32_t which, int32_t mode);
TMailAddress* TMailAddressList_LockMember(TMailAddressList* self, int32_t n, int32_t lock);
void TMailAddressList_UnlockMember(TMailAddressList* self, int32_t n, int32_t lock);
tova_bool TMailAddressList_ToEntry(TMailAddressList* self, TMailAddress* entry);
