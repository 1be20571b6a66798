// The mail package: the operator mail class, the session, protocol and HTTP
// net stream classes linked together, the package's one session, and the
// operations the mail agent uses on them.
#pragma once

#include "tova/libxml/ddf/tova_ddftree.h"
#include "package/brek/package/mail/tova_brek_session.h"
#include "tova/libinet/http/tova_httpstream.h"

// Holds the mail package's classes and session in one record and declares the calls that work on
// it. Initialisation makes the classes point at each other inside this record, so it must not be
// copied or moved while in use. Calls that need the session answer -1, or a nil text, when there
// is none. The buffer and the two writers at the end serve a separate job, measuring a text and
// then copying it.
struct TBREKMailPackage {
    TMailClass fMailClass;
    TMailSessionClass fSessionClass;
    TMailProtocolClass fProtocolClass;
    TNetStreamClass fNetStreamClass;
    // Nil until initialisation has succeeded and again after finalising; the forwarders test this
    // handle.
    TMailSession fSession;
};

// Returns 1 on success and 0 on failure, unlike the forwarders, where -1 means that there is no
// session.
int32_t TBREKMailPackage_Initialize(TBREKMailPackage* self);
void TBREKMailPackage_Finalize(TBREKMailPackage* self);
void TBREKMailPackage_SetHTTPStreamClass(TBREKMailPackage* self, HTTPStreamClass* klass);
[[nodiscard]] TMail TBREKMailPackage_NewMail(TMailClass* klass);
int32_t TBREKMailPackage_SetServer(TBREKMailPackage* self, const char* host, int32_t length);
int32_t TBREKMailPackage_SetUserAgent(TBREKMailPackage* self, const char* text, int32_t length);
int32_t TBREKMailPackage_SetVersion(TBREKMailPackage* self, const char* text, int32_t length);
int32_t TBREKMailPackage_SetCharset(TBREKMailPackage* self, const char* name, int32_t length);
int32_t TBREKMailPackage_SetParams(TBREKMailPackage* self, int32_t count, const char* const* texts);
int32_t TBREKMailPackage_SetOptions(TBREKMailPackage* self, int32_t flags, int32_t req);
int32_t TBREKMailPackage_SetLocation(TBREKMailPackage* self, const char* location, int32_t location_length,
                                     const char* transaction, int32_t transaction_length);
int32_t TBREKMailPackage_Send(TBREKMailPackage* self, TMail mail);
int32_t TBREKMailPackage_Receive(TBREKMailPackage* self, int32_t kind);
int32_t TBREKMailPackage_Run(TBREKMailPackage* self, int32_t budget, int32_t* out_wait);
int32_t TBREKMailPackage_Abort(TBREKMailPackage* self);
int32_t TBREKMailPackage_Close(TBREKMailPackage* self);
// Refused with TOVA_MAIL_E_STATE while the progress code is not 0.
int32_t TBREKMailPackage_CloseConnections(TBREKMailPackage* self);
int32_t TBREKMailPackage_ProgressCode(TBREKMailPackage* self);
int32_t TBREKMailPackage_Progress(TBREKMailPackage* self, int32_t* out_done, int32_t* out_total);
int32_t TBREKMailPackage_GetError(TBREKMailPackage* self, TMailError* out_error);
int32_t TBREKMailPackage_TakeMail(TBREKMailPackage* self, TMail* out_mail, int32_t* out_reserved1,
                                  int32_t* out_reserved2);
int32_t TBREKMailPackage_ResultCode(TBREKMailPackage* self, int32_t* out_code);
int32_t TBREKMailPackage_Continue(TBREKMailPackage* self, int32_t choice);
int32_t TBREKMailPackage_SetNotify(TBREKMailPackage* self, TBREKMailNotifyProc callback, void* argument);
int32_t TBREKMailPackage_NetStreamConnection(TBREKMailPackage* self);
// Does not attach the class; pass it to TBREKMailPackage_SetHTTPStreamClass for that.
int32_t TBREKMailPackage_InitHTTPStreamClass(TBREKMailPackage* self, HTTPStreamClass* klass);
// The gateway's text that came with the session's protocol error, as a copy.
TString TBREKMailPackage_ResultText(TBREKMailPackage* self);

// Writers of a document-description text: one pass to count, one to copy.
struct TDDFBuffer {
    // Memory supplied by the caller, with room for the full counted length.
    char* fBase;
    // Bytes written so far, which is also where the next write lands; start it at 0.
    int32_t fOffset;
};
int32_t DDF_CountWriter(void* counter, const void* data, int32_t length, int32_t* out_written);
int32_t DDF_BufferWriter(void* buffer, const void* data, int32_t length, int32_t* out_written);
