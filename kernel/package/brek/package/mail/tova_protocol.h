// Mail protocol base: one request/response exchange that a mail session runs
// over its net stream, started with a request kind, stepped, and ended done,
// aborted or failed.
#pragma once

#include "package/brek/package/mail/tova_netstream.h"
#include "tova/libtova/string/tova_string.h"

inline constexpr int32_t TOVA_MAIL_ERROR_PROTOCOL = 3;

// State word: status in bits 0-7, request kind in bits 8-15, bit 24 failed.
enum : uint32_t {
    TOVA_MAILPROTO_READY = 0x01,
    TOVA_MAILPROTO_RUNNING = 0x02,
    TOVA_MAILPROTO_DONE = 0x04,
    TOVA_MAILPROTO_ABORT_REQUESTED = 0x10,
    TOVA_MAILPROTO_ABORTING = 0x20,
    TOVA_MAILPROTO_ABORTED = 0x40,
    TOVA_MAILPROTO_FAILED = 0x1000000,
};

using TMailProtocol = tova_handle;
struct TMailProtocolRecord;

struct TMailProtocolHook {
    int32_t fInstanceSize;
    int32_t (*fInitialize)(TMailProtocolRecord* protocol);
    void (*fFinalize)(TMailProtocolRecord* protocol);
    void (*fReset)(TMailProtocolRecord* protocol);
    int32_t (*fProgress)(TMailProtocolRecord* protocol, int32_t* out_wait, int32_t budget);
};

struct TMailProtocolClass {
    void* fOwner;  // the session class
    const TMailProtocolHook* fHook;
    void* fPackage;
};

struct TMailProtocolRecord {
    TMailProtocolClass* fClass;
    TMailServer fServer;
    int32_t fResultCode;
    TString fResultText;
    TNetStream fNetStream;
    THStream fDataStream;
    THStream fWriteStream;
    THStream fReadStream;
    int32_t fRequestKind;
    uint32_t fState;
    int32_t fLocalState;
};

[[nodiscard]] TMailProtocol TMailProtocol_New(TMailProtocolClass* klass);
void TMailProtocol_Delete(TMailProtocol self);

int32_t TMailProtocol_SetHostName(TMailProtocol self, const char* name, int32_t length);
void TMailProtocol_SetNetStream(TMailProtocol self, TNetStream stream);
int32_t TMailProtocol_SetDataStream(TMailProtocol self, THStream stream);
int32_t TMailProtocol_SetWriteStream(TMailProtocol self, THStream stream);
int32_t TMailProtocol_SetReadStream(TMailProtocol self, THStream stream);
THStream TMailProtocol_DataStream(TMailProtocol self);
THStream TMailProtocol_WriteStream(TMailProtocol self);
THStream TMailProtocol_ReadStream(TMailProtocol self);

int32_t TMailProtocol_Start(TMailProtocol self, int32_t kind);
void TMailProtocol_Abort(TMailProtocol self);
int32_t TMailProtocol_Progress(TMailProtocol self, int32_t* out_wait, int32_t budget);
int32_t TMailProtocol_Close(TMailProtocol self);

uint32_t TMailProtocol_State(TMailProtocol self);
int32_t TMailProtocol_RequestKind(TMailProtocol self);
int32_t TMailProtocol_ResultCode(TMailProtocol self);
// The detail is the protocol's own result text, valid until its close.
int32_t TMailProtocol_GetError(TMailProtocol self, TMailError* out_error);
