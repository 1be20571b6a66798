// The mail package: set-up and links of its classes, and its forwarders.
#include "package/brek/package/mail/tova_libbrek.h"

#include "package/brek/package/mail/tova_brek_protocol.h"
#include "package/brek/package/mail/tova_http_netstrm.h"
#include <initializer_list>

#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

// Sets up four classes inside one package record, links them and makes one session from them; the
// later calls are mostly forwarders to that session. TBREKMailPackage_Initialize must succeed
// before TBREKMailPackage_Finalize is called, and it unwinds a partial set-up itself. Most
// forwarders ask SessionOf first and answer -1 when the package is null or has no session. Text
// settings such as the user agent go to the protocol, whose handle is read out of the session
// record for the call. The HTTP stream class is prepared by one call and attached by another, and
// the two DDF writers at the end stand apart from the package.
TMailSession SessionOf(TBREKMailPackage* self) { return self ? self->fSession : tova_handle_nil; }

// `ready` is how many classes were initialised, counted in the order of
// TBREKMailPackage_Initialize. With 2, the mail and session classes are finalised and the other
// two are left alone.
void FinalizeClasses(TBREKMailPackage* self, int32_t ready)
{
    if (ready > 0) TBREKMailClass_Finalize(&self->fMailClass);
    if (ready > 1) TBREKMailSessionClass_Finalize(&self->fSessionClass);
    if (ready > 2) TBREKMailProtocolClass_Finalize(&self->fProtocolClass);
    if (ready > 3) THTTPNetStreamClass_Finalize(&self->fNetStreamClass);
}

}  // namespace

int32_t TBREKMailPackage_Initialize(TBREKMailPackage* self)
{
    tova_memset(self, 0, int32_t(sizeof *self));
    int32_t ready = 0;
    // Each step runs only if all steps before it worked, so the count also names the classes that
    // need undoing. If the protocol class fails, `ready` stays 2, the net stream step is skipped
    // and FinalizeClasses gets 2.
    if (TBREKMailClass_Initialize(&self->fMailClass)) ++ready;
    if (ready == 1 && TBREKMailSessionClass_Initialize(&self->fSessionClass)) ++ready;
    if (ready == 2 && TBREKMailProtocolClass_Initialize(&self->fProtocolClass)) ++ready;
    if (ready == 3 && THTTPNetStreamClass_Initialize(&self->fNetStreamClass)) ++ready;
    if (ready == 4) {
        // The links must be in place before the session is made, because TMailSession_New is
        // handed the session class alone. They point into this record, so the package must stay at
        // the same address until it is finalised.
        self->fProtocolClass.fOwner = &self->fSessionClass;
        self->fProtocolClass.fPackage = self;
        self->fNetStreamClass.fOwner = &self->fSessionClass;
        self->fSessionClass.fMailClass = &self->fMailClass;
        self->fSessionClass.fProtocolClass = &self->fProtocolClass;
        self->fSessionClass.fNetStreamClass = &self->fNetStreamClass;
        self->fSession = TMailSession_New(&self->fSessionClass);
        // A nil session falls through to the same clean-up as a failed class, with all four
        // classes to finalise.
        if (self->fSession) return 1;
    }
    FinalizeClasses(self, ready);
    // After the wipe SessionOf yields nil, so forwarders called on a failed package answer -1.
    tova_memset(self, 0, int32_t(sizeof *self));
    return 0;
}

void TBREKMailPackage_Finalize(TBREKMailPackage* self)
{
    // The session goes before the classes it was made from.
    if (self->fSession) TMailSession_Delete(self->fSession);
    self->fSession = tova_handle_nil;
    // All four classes are finalised without a check, which counts on an initialisation that
    // returned 1.
    FinalizeClasses(self, 4);
    tova_memset(self, 0, int32_t(sizeof *self));
}

void TBREKMailPackage_SetHTTPStreamClass(TBREKMailPackage* self, HTTPStreamClass* klass)
{
    // Only the pointer is stored, so the stream class has to stay alive while the package uses it.
    // TBREKMailPackage_CloseConnections reads it back from the same slot.
    self->fNetStreamClass.fKindData = klass;
}

// The class comes from the caller, not from the package record; a null class gives a nil mail.
TMail TBREKMailPackage_NewMail(TMailClass* klass) { return TMail_New(klass); }

namespace {

// Copies the handle out of the session record, so that the caller uses the protocol after this
// function's hold on the record has ended.
TMailProtocol ProtocolOf(TBREKMailPackage* self)
{
    const TMailSession session = SessionOf(self);
    if (!session) return tova_handle_nil;
    TovaLocked<TMailSessionRecord, tova_handle> r(session);
    return r->fProtocol;
}

TNetStream NetStreamOf(TBREKMailPackage* self)
{
    const TMailSession session = SessionOf(self);
    if (!session) return tova_handle_nil;
    TovaLocked<TMailSessionRecord, tova_handle> r(session);
    return r->fNetStream;
}

}  // namespace

int32_t TBREKMailPackage_SetServer(TBREKMailPackage* self, const char* host, int32_t length)
{
    // SessionOf accepts a null package, so `self->fSession` is read only after the test has
    // passed. The forwarders below rely on the same order.
    return SessionOf(self) ? TMailSession_SetServer(self->fSession, host, length) : -1;
}

int32_t TBREKMailPackage_SetUserAgent(TBREKMailPackage* self, const char* text, int32_t length)
{
    return SessionOf(self) ? TBREKMailProtocol_SetUserAgent(ProtocolOf(self), text, length) : -1;
}

int32_t TBREKMailPackage_SetVersion(TBREKMailPackage* self, const char* text, int32_t length)
{
    return SessionOf(self) ? TBREKMailProtocol_SetVersion(ProtocolOf(self), text, length) : -1;
}

int32_t TBREKMailPackage_SetCharset(TBREKMailPackage* self, const char* name, int32_t length)
{
    return SessionOf(self) ? TBREKMailProtocol_SetCharset(ProtocolOf(self), name, length) : -1;
}

int32_t TBREKMailPackage_SetParams(TBREKMailPackage* self, int32_t count, const char* const* texts)
{
    return SessionOf(self) ? TBREKMailProtocol_SetAttachParams(ProtocolOf(self), count, texts) : -1;
}

int32_t TBREKMailPackage_SetOptions(TBREKMailPackage* self, int32_t flags, int32_t req)
{
    return SessionOf(self) ? TBREKMailSession_SetOptions(self->fSession, flags, req) : -1;
}

int32_t TBREKMailPackage_SetLocation(TBREKMailPackage* self, const char* location, int32_t location_length,
                                     const char* transaction, int32_t transaction_length)
{
    return SessionOf(self) ? TBREKMailSession_SetLocation(self->fSession, location, location_length, transaction,
                                                          transaction_length)
                           : -1;
}

int32_t TBREKMailPackage_Send(TBREKMailPackage* self, TMail mail)
{
    return SessionOf(self) ? TBREKMailSession_Send(self->fSession, mail) : -1;
}

int32_t TBREKMailPackage_Receive(TBREKMailPackage* self, int32_t kind)
{
    return SessionOf(self) ? TBREKMailSession_Receive(self->fSession, kind) : -1;
}

int32_t TBREKMailPackage_Run(TBREKMailPackage* self, int32_t budget, int32_t* out_wait)
{
    // The run goes through the session class and not the session, so the session is tested here
    // just to show that the package is set up.
    if (!SessionOf(self)) return -1;
    return TMailSessionClass_Run(&self->fSessionClass, budget, out_wait);
}

int32_t TBREKMailPackage_Abort(TBREKMailPackage* self)
{
    return SessionOf(self) ? TMailSession_Abort(self->fSession) : -1;
}

int32_t TBREKMailPackage_Close(TBREKMailPackage* self)
{
    return SessionOf(self) ? TMailSession_Close(self->fSession) : -1;
}

int32_t TBREKMailPackage_CloseConnections(TBREKMailPackage* self)
{
    if (!SessionOf(self)) return -1;
    // Connections are closed only while the progress code is 0; otherwise the state error is
    // returned and nothing has been touched.
    if (TBREKMailSession_ProgressCode(self->fSession) != 0) return TOVA_MAIL_E_STATE;
    TNetStream_Close(NetStreamOf(self));
    // The kind data is null until a stream class has been attached. Then only the net stream is
    // closed, and the call still reports success.
    if (auto* http = static_cast<HTTPStreamClass*>(self->fNetStreamClass.fKindData)) HTTPStream_CloseAllKeepAlive(http);
    return TOVA_E_OK;
}

int32_t TBREKMailPackage_ProgressCode(TBREKMailPackage* self)
{
    return SessionOf(self) ? TBREKMailSession_ProgressCode(self->fSession) : -1;
}

int32_t TBREKMailPackage_Progress(TBREKMailPackage* self, int32_t* out_done, int32_t* out_total)
{
    return SessionOf(self) ? TMailSession_Progress(self->fSession, out_done, out_total) : -1;
}

int32_t TBREKMailPackage_GetError(TBREKMailPackage* self, TMailError* out_error)
{
    return SessionOf(self) ? TMailSession_GetError(self->fSession, out_error) : -1;
}

int32_t TBREKMailPackage_TakeMail(TBREKMailPackage* self, TMail* out_mail, int32_t* out_reserved1,
                                  int32_t* out_reserved2)
{
    // TBREKMailPackage_ResultCode uses the same session call. This one passes null for the result
    // code, that one passes null for the mail and both reserved values.
    return SessionOf(self) ? TBREKMailSession_TakeMail(self->fSession, out_mail, out_reserved1, out_reserved2, nullptr)
                           : -1;
}

int32_t TBREKMailPackage_ResultCode(TBREKMailPackage* self, int32_t* out_code)
{
    return SessionOf(self) ? TBREKMailSession_TakeMail(self->fSession, nullptr, nullptr, nullptr, out_code) : -1;
}

int32_t TBREKMailPackage_Continue(TBREKMailPackage* self, int32_t choice)
{
    return SessionOf(self) ? TBREKMailSession_Continue(self->fSession, choice) : -1;
}

int32_t TBREKMailPackage_SetNotify(TBREKMailPackage* self, TBREKMailNotifyProc callback, void* argument)
{
    if (!SessionOf(self)) return -1;
    TBREKMailSession_SetNotify(self->fSession, callback, argument);
    return 0;
}

int32_t TBREKMailPackage_NetStreamConnection(TBREKMailPackage* self)
{
    return SessionOf(self) ? TMailSession_NetStreamConnection(self->fSession) : -1;
}

TString TBREKMailPackage_ResultText(TBREKMailPackage* self)
{
    return SessionOf(self) ? TBREKMailProtocol_ResultText(ProtocolOf(self)) : tova_vhandle_nil;
}

// The package argument is not used: this prepares `klass` alone, and
// TBREKMailPackage_SetHTTPStreamClass attaches it. The answer is -1 if the class cannot be
// initialised and TOVA_E_NOMEM if the default headers cannot be set.
int32_t TBREKMailPackage_InitHTTPStreamClass(TBREKMailPackage*, HTTPStreamClass* klass)
{
    if (!HTTPStream_Initialize(klass)) return -1;
    TDNS_SetMaxRetry(klass, 1);
    klass->fPool.fMaxStreams = 1;
    klass->fPool.fMaxKeepAliveTimeout = 120000;
    klass->fTimeout[0] = -1;
    klass->fTimeout[1] = 120000;
    klass->fTimeout[2] = 60000;
    // Sets bit 0x04, clears bit 0x10 and keeps the others: 0x11 becomes 0x05.
    klass->fFlags = (klass->fFlags | 0x04u) & ~0x10u;
    const TString headers = String_NewSS(nullptr, 0);
    // A nil string counts as a failure and skips the call. The string is freed before the result
    // is tested, so both ways out release it.
    const tova_bool set = headers && HTTPStream_SetDefaultHeaders(klass, headers);
    if (headers) tova_std_vhandle_free(headers);
    if (!set) {
        // Undoes the initialisation above, so the caller has nothing to finalise after an error.
        HTTPStream_Finalize(klass);
        return TOVA_E_NOMEM;
    }
    // Both masks are initialised with false, then the bits of the listed headers are turned on:
    // four for requests, six for responses. Content length and content type are in both lists.
    THTTPHeaderMask request{}, response{};
    HTTPStream_InitHeaderMask(&request, tova_false);
    HTTPStream_InitHeaderMask(&response, tova_false);
    for (int32_t token : std::initializer_list<int32_t>{TOVA_HPHDR_HOST, TOVA_HPHDR_USER_AGENT, TOVA_HPHDR_CONTENT_LENGTH, TOVA_HPHDR_CONTENT_TYPE})
        HTTPStream_SetHeaderMaskBit(&request, token, tova_true);
    for (int32_t token : std::initializer_list<int32_t>{TOVA_HPHDR_CONNECTION, TOVA_HPHDR_DATE, TOVA_HPHDR_TRANSFER_ENCODING, TOVA_HPHDR_LOCATION,
                          TOVA_HPHDR_CONTENT_LENGTH, TOVA_HPHDR_CONTENT_TYPE})
        HTTPStream_SetHeaderMaskBit(&response, token, tova_true);
    HTTPStream_SetHeaderMasks(klass, &request, &response);
    // The socket layer's wake-up procedure is one for the whole process and
    // belongs to the host's start-up, which hands wake-ups to every class.
    return TOVA_E_OK;
}

// Adds up lengths without looking at the data. Writes of 5 and 7 bytes bring a counter that began
// at 0 to 12, the room the copying pass then needs.
int32_t DDF_CountWriter(void* counter, const void*, int32_t length, int32_t* out_written)
{
    *static_cast<int32_t*>(counter) += length;
    *out_written = length;
    return 0;
}

// Appends at the current offset and moves it on. TDDFBuffer carries no size, so the caller must
// provide room for the whole counted length beforehand; no terminating zero is added.
int32_t DDF_BufferWriter(void* buffer, const void* data, int32_t length, int32_t* out_written)
{
    auto* b = static_cast<TDDFBuffer*>(buffer);
    tova_memcpy(b->fBase + b->fOffset, data, length);
    b->fOffset += length;
    *out_written = length;
    return 0;
}
