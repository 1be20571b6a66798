// Mail sessions: one mail job at a time (sending one mail, or receiving)
// between a mail protocol and a net stream, stepped in turn within a time
// budget by their session class.
#pragma once

#include "package/brek/package/mail/tova_protocol.h"
#include "package/brek/package/mail/tova_mail.h"
#include "tova/libtova/coll/tova_coll_tree.h"

// Both values are single bits above the small command codes of the enum below, so either can be
// combined with such a code without overlapping it.
inline constexpr int32_t TOVA_MAIL_E_PROTOCOL = 0x200000;
inline constexpr int32_t TOVA_MAIL_E_NETSTREAM = 0x400000;
enum : int32_t { TOVA_MAIL_ERROR_COMMAND = 1, TOVA_MAIL_ERROR_COMMAND_OTHER = 2 };

// Each state is a separate bit, so a word can hold progress, direction and error at once: a
// running send is 0x02 | 0x100 = 0x102. Test with a mask, not with equality.
enum : uint32_t {
    TOVA_MAILSESSION_READY = 0x01,
    TOVA_MAILSESSION_RUNNING = 0x02,
    TOVA_MAILSESSION_DONE = 0x04,
    TOVA_MAILSESSION_PAUSED = 0x08,
    TOVA_MAILSESSION_ABORT_REQUESTED = 0x10,
    TOVA_MAILSESSION_ABORTING = 0x20,
    TOVA_MAILSESSION_ABORTED = 0x40,
    TOVA_MAILSESSION_SEND = 0x100,
    TOVA_MAILSESSION_RECEIVE = 0x200,
    TOVA_MAILSESSION_ERROR = 0x1000000,
};
// Plain numbers, unlike the state bits, so compare them for equality. Zero means no job, which is
// also what a zeroed record holds.
enum : int32_t { TOVA_MAILSESSION_NO_JOB = 0, TOVA_MAILSESSION_MODE_SEND = 1, TOVA_MAILSESSION_MODE_RECEIVE = 2 };

using TMailSession = tova_handle;
struct TMailSessionRecord;


// One kind of job as a pair of steps: the first works within a budget, the second winds the job
// down and takes none. Their results differ in type, signed against unsigned.
struct TMailSessionCommand {
    int32_t (*fStep)(TMailSessionRecord* session, int32_t budget, int32_t* out_wait);
    uint32_t (*fAbortStep)(TMailSessionRecord* session, int32_t* out_wait);
};

// The functions here receive the common record, so a kind with fields of its own must keep that
// record at the start and count both parts in fInstanceSize.
struct TMailSessionHook {
    int32_t fInstanceSize;
    int32_t (*fInitialize)(TMailSessionRecord* session);
    void (*fFinalize)(TMailSessionRecord* session);
    void (*fReset)(TMailSessionRecord* session);
    int32_t (*fProgress)(TMailSessionRecord* session, int32_t* out_done, int32_t* out_total);
    TMailSessionCommand fSend;
    TMailSessionCommand fReceive;
};

struct TMailSessionClass {
    TTree fArena;  // items of one session handle each, children of the root
    const TMailSessionHook* fHook;
    TMailClass* fMailClass;
    TMailProtocolClass* fProtocolClass;
    TNetStreamClass* fNetStreamClass;
    tova_pix fRoot;
    // Kept in the class and not passed to Run, so a place in the tree can outlast one call.
    tova_pix fCursor;
};

using TMailSessionStateHook = void (*)(void* argument, uint32_t state);
using TMailSessionPhaseHook = void (*)(void* argument, int32_t phase);

struct TMailSessionRecord {
    TMailSessionClass* fClass;
    TMailServer fServer;
    TMailProtocol fProtocol;
    TNetStream fNetStream;
    TMailError fError;
    THStream fDataStream;
    THStream fWriteStream;
    THStream fReadStream;
    TMail fMail;
    int32_t fMode;
    uint32_t fState;
    int32_t fPhase;
    int32_t fLastError;
    TMailSessionStateHook fStateHook;
    TMailSessionPhaseHook fPhaseHook;
    // The record has this one argument for both hooks. TMailSession_SetPhaseHook takes none, so
    // whoever sets a phase hook has to agree with the state hook on what it points to.
    void* fHookArgument;
};

int32_t TMailSessionClass_Initialize(TMailSessionClass* klass);
void TMailSessionClass_Finalize(TMailSessionClass* klass);
int32_t TMailSessionClass_Run(TMailSessionClass* klass, int32_t budget, int32_t* out_wait);

[[nodiscard]] TMailSession TMailSession_New(TMailSessionClass* klass);
void TMailSession_Delete(TMailSession self);
void TMailSession_SetStateHook(TMailSession self, TMailSessionStateHook hook, void* argument);
void TMailSession_SetPhaseHook(TMailSession self, TMailSessionPhaseHook hook);
int32_t TMailSession_SetPort(TMailSession self, int32_t port);
int32_t TMailSession_Port(TMailSession self);
int32_t TMailSession_SetServer(TMailSession self, const char* host, int32_t length);
// Pair each call with TMailSession_UnrefHostName, and do not use the text after that. Go by the
// length handed out, not by a terminator.
const char* TMailSession_RefHostName(TMailSession self, int32_t* out_length);
void TMailSession_UnrefHostName(TMailSession self);

int32_t TMailSession_StartSend(TMailSession self, TMail mail);
int32_t TMailSession_StartReceive(TMailSession self);
int32_t TMailSession_Abort(TMailSession self);
int32_t TMailSession_Close(TMailSession self);
int32_t TMailSession_Step(TMailSession self, int32_t budget, int32_t* out_wait);

int32_t TMailSession_GetError(TMailSession self, TMailError* out_error);
uint32_t TMailSession_State(TMailSession self);
uint32_t TMailSession_ProtocolFlags(TMailSession self);
uint32_t TMailSession_NetStreamState(TMailSession self);
int32_t TMailSession_NetStreamConnection(TMailSession self);
int32_t TMailSession_Progress(TMailSession self, int32_t* out_done, int32_t* out_total);

// For the session kinds, with the record locked.
uint32_t TMailSession_SetState(TMailSessionRecord* session, uint32_t state);
// Takes the record, not the handle, because its callers already hold the lock.
int32_t TMailSession_SetPhase(TMailSessionRecord* session, int32_t phase);
void TMailSession_SetError(TMailSessionRecord* session, int32_t kind);
