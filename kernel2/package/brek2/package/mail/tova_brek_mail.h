// The operator mail: a mail of the operator's class whose headers are the
// operator header values by id (the ids of the mail header names) and whose
// body is the mail text in its transfer form or a received message.
#pragma once

#include "package/brek2/package/mail/tova_mail.h"

namespace tova2 {

// The MIME token registry the header nodes' names come from: it has no
// texts, the wire format writes the names from the header-name table.
inline constexpr int32_t TOVA_MIMEREG_BREKMAIL = 6;

tova_bool TBREKMailClass_Initialize(TMailClass* cls);
void TBREKMailClass_Finalize(TMailClass* cls);
void TBREKMail_Delete(tova_handle mail);

// Nonzero when stored; 0 when the header is there and `replace` is 0, or
// without memory. A stored header becomes the last of the list.
tova_bool TBREKMail_SetHeader(tova_handle mail, int32_t id, const char* bytes, int32_t length, tova_bool replace);
// The value's bytes referenced in the lock mode, nil when the mail has no
// such header; each answer is given back with TBREKMail_UnrefHeader.
const char* TBREKMail_RefHeader(tova_handle mail, int32_t id, int32_t mode, int32_t* out_length);
void TBREKMail_UnrefHeader(tova_handle mail, int32_t id, int32_t mode);

// The mail takes the handle over; 1.
tova_bool TBREKMail_SetBody(tova_handle mail, tova_vhandle data, int32_t length);
// A mail has one body: the index is not read.
const char* TBREKMail_RefBody(tova_handle mail, int32_t index, int32_t* out_length);
void TBREKMail_UnrefBody(tova_handle mail, int32_t index);

}  // namespace tova2
