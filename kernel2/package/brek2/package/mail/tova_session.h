// The mail package's object framework: the answers every progress
// procedure of the package shares, the server record that sessions,
// protocols and net streams embed, and sessions. Every object is a
// movable handle whose first word is its class.
#pragma once

#include "package/tova/package/mime/tova_mime_lib.h"
#include "tova/libsk/sk_hstream.h"
#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2 {

// Besides 0 (finished), TOVA_E_WOULDBLOCK (waiting for a stream) and
// TOVA_E_IOSLEEP (waiting for the network).
inline constexpr int32_t TOVA_PROGRESS_IDLE = int32_t(0x80010000u);   // nothing to do now
inline constexpr int32_t TOVA_PROGRESS_AGAIN = int32_t(0x80020000u);  // a step was made: call again at once
inline constexpr int32_t TOVA_PROGRESS_ERROR = 0x100000;              // failed; the error is recorded
inline constexpr int32_t TOVA_MAIL_E_BUSY = 0x40000000;               // busy with another exchange
// A wait that lasts until an event.
inline constexpr int32_t TOVA_MAIL_WAIT_EVENT = 2147483647;

struct TMailServer {
    TFixedString fHostName;
    int32_t fPort;
};

// 1; 0 without memory (the old name kept). No bytes clear the name.
tova_bool TMailServer_SetHostName(TMailServer* server, const char* bytes, int32_t length);
void TMailServer_Finalize(TMailServer* server);

// An object's record locked for the length of a call.
template <typename Record>
class TMailLock {
public:
    explicit TMailLock(tova_handle object)
        : fObject(object), fRecord(object ? static_cast<Record*>(tova_std_handle_lock(object)) : nullptr)
    {
    }
    ~TMailLock()
    {
        if (fRecord)
            tova_std_handle_unlock(fObject);
    }
    TMailLock(const TMailLock&) = delete;
    TMailLock& operator=(const TMailLock&) = delete;
    Record* operator->() const { return fRecord; }
    Record* get() const { return fRecord; }

private:
    tova_handle fObject;
    Record* fRecord;
};

// ---- Sessions -------------------------------------------------------------------------

using TSession = tova_handle;
struct TProtocolClass;
struct TNetStreamClass;

// An operation step: the progress answer, *out_wait the milliseconds until
// the next call.
using TSessionOperation = int32_t (*)(TSession session, int32_t* out_wait);
struct TSessionOperationPair {
    TSessionOperation fOperation;
    TSessionOperation fCleanup;
};

struct TSessionProcs {
    int32_t fInstanceSize;
    void* fReserved;
    tova_bool (*fInitialize)(TSession session);
    void (*fFinalize)(TSession session);
    void (*fReset)(TSession session);
    int32_t (*fStatus)(TSession session);
    TSessionOperation fSend;
    TSessionOperation fSendCleanup;
    TSessionOperation fReceive;
    TSessionOperation fReceiveCleanup;
    int32_t fMoreOperations;
    const TSessionOperationPair* fMore;
};

struct TSessionClass {
    MIMEData fArena;  // every session of the class, listed under the root
    tova_pix fRoot;
    TSessionProcs fProcs;
    void* fPackage;
    const TProtocolClass* fProtocolClass;
    const TNetStreamClass* fNetStreamClass;
};

using TSessionObserver = void (*)(void* data, int32_t value);

struct TSessionRecord {
    const TSessionClass* fClass;
    TMailServer fServer;
    tova_handle fProtocol;   // owned
    tova_handle fNetStream;  // owned
    int32_t fCleared[4];
    THStream fStream;  // session side; the three streams are owned
    THStream fWriteStream;
    THStream fReadStream;
    tova_handle fMail;  // to send, not owned
    int32_t fOperation;
    int32_t fState;
    int32_t fSubState;
    TSessionObserver fStateObserver;
    TSessionObserver fSubStateObserver;
    void* fObserverData;
};

// The procedures are set first; 1, or 0 with nothing kept.
tova_bool TSessionClass_Initialize(TSessionClass* cls);
void TSessionClass_Finalize(TSessionClass* cls);
// Nil without memory, without an initialiser or when it refuses.
[[nodiscard]] TSession TSession_New(TSessionClass* cls);
void TSession_Delete(TSession session);
void TSession_SetStateObserver(TSession session, TSessionObserver observer, void* data);
void TSession_SetSubStateObserver(TSession session, TSessionObserver observer);
int32_t TSession_SetState(TSession session, int32_t state);
int32_t TSession_SetSubState(TSession session, int32_t sub_state);

}  // namespace tova2
