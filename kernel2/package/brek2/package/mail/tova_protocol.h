// Protocols: one exchange at a time between the session's streams and its
// net stream. The state word holds the phase (bits 0-7), the operation
// (bits 8-15) and the failure bit 24.
#pragma once

#include "package/brek2/package/mail/tova_session.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

using TProtocol = tova_handle;

enum : int32_t {
    TOVA_PROTOCOL_OP_NONE = 0,
    TOVA_PROTOCOL_OP_SEND = 1,
    TOVA_PROTOCOL_OP_RECEIVE = 2,
};
enum : int32_t {
    TOVA_PROTOCOL_STARTED = 0x1,
    TOVA_PROTOCOL_RUNNING = 0x2,
    TOVA_PROTOCOL_DONE = 0x4,
    TOVA_PROTOCOL_CANCEL = 0x10,
    TOVA_PROTOCOL_CANCELLING = 0x20,
    TOVA_PROTOCOL_ENDED = 0x40,
    TOVA_PROTOCOL_PHASE = 0xFF,
    TOVA_PROTOCOL_FETCH = 0x10,  // the operation byte of a URL fetch
    TOVA_PROTOCOL_FAILED = 0x1000000,
};

struct TProtocolProcs {
    int32_t fInstanceSize;
    tova_bool (*fInitialize)(TProtocol protocol);
    void (*fFinalize)(TProtocol protocol);
    void (*fReset)(TProtocol protocol);
    int32_t (*fProgress)(TProtocol protocol, int32_t* out_wait);
};

struct TProtocolClass {
    const TSessionClass* fSessionClass;
    TProtocolProcs fProcs;
    void* fPackage;
};

struct TMailResponse {
    int32_t fStatusCode;
    TString fText;  // owned
};

struct TProtocolRecord {
    const TProtocolClass* fClass;
    TMailServer fServer;
    TMailResponse fResponse;
    tova_handle fNetStream;  // not owned, nor are the streams
    THStream fStream;
    THStream fWriteStream;
    THStream fReadStream;
    int32_t fOperation;
    int32_t fState;
};

// Nil without memory or when the initialiser refuses.
[[nodiscard]] TProtocol TProtocol_New(const TProtocolClass* cls);
void TProtocol_Delete(TProtocol protocol);
void TProtocol_SetNetStream(TProtocol protocol, tova_handle net_stream);
int32_t TProtocol_SetStream(TProtocol protocol, THStream stream);
int32_t TProtocol_SetWriteStream(TProtocol protocol, THStream stream);
int32_t TProtocol_SetReadStream(TProtocol protocol, THStream stream);
// 0 started; TOVA_E_INVAL for another operation; TOVA_E_WOULDBLOCK while
// one runs (it is kept).
int32_t TProtocol_Start(TProtocol protocol, int32_t operation);
void TProtocol_Cancel(TProtocol protocol);
int32_t TProtocol_State(TProtocol protocol);
int32_t TProtocol_StatusCode(TProtocol protocol);
// The class's progress; TOVA_E_GENERIC without one.
int32_t TProtocol_Progress(TProtocol protocol, int32_t* out_wait);

}  // namespace tova2
