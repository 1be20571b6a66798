// Operator mail: the mail class whose headers are named by the operator's
// header ids and whose body is the mail's MIME text, with the reader and
// writer of the "X-Keywords" list.
#pragma once

#include "package/brek/package/mail/tova_mail.h"
#include "tova/libtova/string/tova_string.h"

inline constexpr int16_t BREK_MAIL_HEADER_REGISTRY = 6;
inline constexpr int32_t BREK_MAIL_HEADER_COUNT = 53;

enum : int16_t {
    BREK_MAIL_X_KEYWORDS = 0,
    BREK_MAIL_X_S = 1,
    BREK_MAIL_X_D = 2,
    BREK_MAIL_X_F = 3,
    BREK_MAIL_X_FN = 4,
    BREK_MAIL_X_AID = 5,
    BREK_MAIL_X_CF1 = 13,
    BREK_MAIL_X_CFN1 = 17,
    BREK_MAIL_X_T1 = 21,
    BREK_MAIL_X_T5 = 25,
    BREK_MAIL_X_SUB_CHAR = 52,
};

// Keyword item words other than header names.
enum : int32_t {
    BREK_MAIL_KEYWORD_FR0 = 101,
    BREK_MAIL_KEYWORD_TO = 102,
    BREK_MAIL_KEYWORD_CC = 103,
    BREK_MAIL_KEYWORD_BC = 104,
    BREK_MAIL_KEYWORD_BADKIND = 255,
};
inline constexpr int32_t BREK_MAIL_KEYWORD_MAX = 100;

// The header id of a name, ignoring ASCII case; -1 when not in the table.
int32_t BREKMail_FindHeaderID(const char* name, int32_t length);
// The table name of an id, or nil.
const char* BREKMail_HeaderName(int32_t id, int32_t* out_length);

tova_bool TBREKMailClass_Initialize(TMailClass* self);
void TBREKMailClass_Finalize(TMailClass* self);
tova_bool TBREKMail_Initialize(void* record);
void TBREKMail_Finalize(void* record);
void TBREKMail_Delete(TMail self);

tova_bool TBREKMail_SetHeader(TMail self, int32_t id, const char* bytes, int32_t length, tova_bool replace);
tova_pix TBREKMail_FindHeader(TMailHeaders headers, int32_t id);
const char* TBREKMail_RefHeader(TMail self, int32_t id, int32_t mode, int32_t* out_length);
void TBREKMail_UnrefHeader(TMail self, int32_t id, int32_t mode);
// The body takes the handle over.
tova_bool TBREKMail_SetBody(TMail self, tova_vhandle data, int32_t length);
const char* TBREKMail_RefBody(TMail self, int32_t mode, int32_t* out_length);
void TBREKMail_UnrefBody(TMail self, int32_t mode);

int32_t TBREKMail_KeywordCount(TMail self);
tova_bool TBREKMail_GetKeyword(TMail self, int32_t n, int32_t* out_field, int32_t* out_kind);
// The "X-Keywords" value stays locked from the open to the close: no other
// operation on that header may run in between.
tova_bool TBREKMail_OpenKeywords(TMail self, TStringCookie* inout_cookie);
tova_bool TBREKMail_AppendKeyword(TMail self, TStringCookie* inout_cookie, int32_t field, int32_t kind);
int32_t TBREKMail_CloseKeywords(TMail self, TStringCookie* inout_cookie);
