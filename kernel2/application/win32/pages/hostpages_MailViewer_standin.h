// Second-line host layer: stand-in for the mail viewer of the operator
// package (TMailViewer) until it is built: the simplest form that keeps
// what the mail template reader hands it, a body part and the contents the
// body refers to.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TMailViewerContent {
    char* fURL;
    int32_t fMIMEType;
    uint8_t* fData;
    int32_t fLength;  // -1: not known
    tova_bool fFinal;
};

struct TMailViewer {
    char* fBody;
    int32_t fBodyLength;
    int32_t fBodyMIMEType;
    TMailViewerContent* fContents;
    int32_t fContentCount;
    int32_t fContentCapacity;
};

TMailViewer* MailViewer_New();
void MailViewer_Delete(TMailViewer* viewer);
// Forgets the body and the contents.
void MailViewer_Reset(TMailViewer* viewer);
tova_bool MailViewer_SetBodyPart(TMailViewer* viewer, int32_t mimeType, const void* data, int32_t length);
// The bytes kept are those of the file; `length` is what the viewer is told
// the content holds (-1 for not known).
tova_bool MailViewer_AddContent(TMailViewer* viewer, const char* url, int32_t mimeType, const void* data,
                                int32_t size, int32_t length, tova_bool final);

}  // namespace tova2
