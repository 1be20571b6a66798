// Mail objects: a mail is a small handle with a header block (operator
// header values in nodes of the class's tree, which is also a MIME tree
// class) and a body block (one run of bytes, or a MIME message). The
// generic object and its class are here; the operator mail (tova_brek_mail)
// gives the class its template and the operations by header id.
#pragma once

#include "package/tova/package/mime/tova_mime_lib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TMailClass;
using TMailInitProc = tova_bool (*)(TMailClass* cls, tova_handle mail);
using TMailFinalizeProc = void (*)(TMailClass* cls, tova_handle mail);
using TMailBlockProc = void (*)(TMailClass* cls, tova_handle block);

// What a kind of mail is made of: sizes, slot count and the procedures.
struct TMailClassTemplate {
    int32_t fMailSize;
    TMailInitProc fMailInit;
    TMailFinalizeProc fMailFinalize;
    int32_t fHeaderSize;
    int32_t fHeaderSlots;  // the number of header slots minus one, -1: none
    TMailBlockProc fHeaderInit;
    TMailBlockProc fHeaderFinalize;
    int32_t fBodySize;
    TMailBlockProc fBodyInit;
    TMailBlockProc fBodyFinalize;
};

// One per mail package: the tree that holds every header node of its mails.
struct TMailClass {
    MIMEData fArena;
    TMailClassTemplate fTemplate;
};

// The records at the head of the three handles (a class's sizes may add words).
struct TMailRecord {
    TMailClass* fClass;
    tova_handle fHeaders;
    tova_handle fBody;
};
struct TMailHeadersRecord {
    TMailClass* fClass;
    tova_pix fList;   // the header list's root
    tova_pix fSlots;  // the slots' root, nil without slots
};
enum : uint32_t {
    TOVA_MAILBODY_OWNS_DATA = 0x1,
    TOVA_MAILBODY_OWNS_MIME = 0x2,
};
struct TMailBodyRecord {
    TMailClass* fClass;
    uint32_t fFlags;
    tova_vhandle fData;
    int32_t fLength;
    TMIMEData fMIME;
};

// The class's template must be set first; nonzero when the tree was set up.
tova_bool TMailClass_Initialize(TMailClass* cls);
void TMailClass_Finalize(TMailClass* cls);

// Nil without memory or when the class's initialiser refuses the mail.
[[nodiscard]] tova_handle TMail_New(TMailClass* cls);
void TMail_Delete(tova_handle mail);
TMailRecord TMail_Read(tova_handle mail);

[[nodiscard]] tova_handle TMailHeaders_New(TMailClass* cls);
void TMailHeaders_Delete(tova_handle headers);
tova_pix TMailHeaders_FindByID(tova_handle headers, int32_t registry, int32_t index);

[[nodiscard]] tova_handle TMailBody_New(TMailClass* cls);
void TMailBody_Delete(tova_handle body);
// The block takes the data handle over (a handle it held before is freed); 1.
tova_bool TMailBody_SetData(tova_handle body, tova_vhandle data, int32_t length);
// The bytes locked, nil when the block holds no data; each answer is given
// back with TMailBody_UnrefData.
const char* TMailBody_RefData(tova_handle body, int32_t* out_length);
void TMailBody_UnrefData(tova_handle body);

}  // namespace tova2
