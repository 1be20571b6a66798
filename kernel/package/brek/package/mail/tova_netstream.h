// Net streams: the transport end of a mail session, between the session's
// two handle streams and a mail server.
//
// A net stream never blocks: an operation finishes at once or leaves a state
// that a later progress step continues. The record is a relocatable handle
// locked only inside one operation, hooks included, so no address into it
// outlives a call.
#pragma once

#include "tova/libsk/sk_hstream.h"
#include "tova/libtova/string/tova_fixedstring.h"

// Result words of the mail transport.
inline constexpr int32_t TOVA_MAIL_IDLE = int32_t(0x80010000u);
inline constexpr int32_t TOVA_MAIL_CONTINUE = int32_t(0x80020000u);
inline constexpr int32_t TOVA_MAIL_E_FAILED = 0x100000;
inline constexpr int32_t TOVA_MAIL_E_STATE = 0x1000000;
inline constexpr int32_t TOVA_MAIL_E_BUSY = 0x40000000;
inline constexpr int32_t TOVA_MAIL_WAIT_FOREVER = 0x7FFFFFFF;
inline constexpr uint32_t TOVA_NETSTREAM_FAILED = 0x1000000u;
inline constexpr int32_t TOVA_NETSTREAM_DEFAULT_PORT = 8080;

// Releases a held text and leaves none.
inline void MailUtil_ReleaseFixed(TFixedString* text)
{
    if (*text) TFixedString_Delete(*text);
    *text = tova_handle_nil;
}
inline void MailUtil_ReleaseText(tova_vhandle* text)
{
    if (*text) tova_std_vhandle_free(*text);
    *text = tova_vhandle_nil;
}

// Whether more bytes can still be written behind the buffered ones (a probe
// of the write side that may compact the stream: call it with no buffer lent).
tova_bool MailUtil_StreamHasRoom(THStream stream);

// The server and error records of a mail session.
struct TMailServer {
    TFixedString fHost;
    int32_t fPort;
};
struct TMailError {
    int32_t fKind;  // 4: the net stream failed
    int32_t fCode;
    int32_t fReserved;
    int32_t fDetail;
};
inline constexpr int32_t TOVA_MAIL_ERROR_NETSTREAM = 4;

// 1, or 0 with the old name kept when the copy cannot be made; nil text clears.
int32_t TMailServer_SetHostName(TMailServer* self, const char* text, int32_t length);
void TMailServer_Finalize(TMailServer* self);
int32_t TMailError_Initialize(TMailError* self);
void TMailError_Finalize(TMailError* self);

enum : int32_t {
    TOVA_NETSTREAM_SIDE_IDLE = 0,
    TOVA_NETSTREAM_SIDE_STARTED = 1,
    TOVA_NETSTREAM_SIDE_RUNNING = 2,
    TOVA_NETSTREAM_SIDE_DONE = 3,
    TOVA_NETSTREAM_SIDE_FAILED = 4,
};
enum : int32_t {
    TOVA_NETSTREAM_UNCONNECTED = 0,
    TOVA_NETSTREAM_CONNECTING = 1,
    TOVA_NETSTREAM_CONNECTED = 2,
};

using TNetStream = tova_handle;

struct TNetStreamRecord;
struct TNetStreamHook {
    int32_t fInstanceSize;
    // 1: success with the base's defaults; another non-zero value: success
    // without them; 0: failure.
    int32_t (*fInitialize)(TNetStreamRecord* stream);
    void (*fFinalize)(TNetStreamRecord* stream);
    void (*fReset)(TNetStreamRecord* stream);
    int32_t (*fConnect)(TNetStreamRecord* stream);
    void (*fClose)(TNetStreamRecord* stream);
    int32_t (*fEndWrite)(TNetStreamRecord* stream);
    int32_t (*fEndRead)(TNetStreamRecord* stream);
    int32_t (*fProgress)(TNetStreamRecord* stream, int32_t* out_wait);
};

struct TNetStreamClass {
    void* fOwner;  // the session class, which begins with its arena tree
    const TNetStreamHook* fHook;
    void* fKindData;
    tova_pix fRoot;  // the item whose children hold net streams, or nil
};

struct TNetStreamRecord {
    TNetStreamClass* fClass;
    TMailServer fServer;
    THStream fWriteStream;
    THStream fReadStream;
    uint32_t fState;
    int32_t fWriteState;
    int32_t fReadState;
    int32_t fConnectionState;
    int32_t fError;
};

[[nodiscard]] TNetStream TNetStream_New(TNetStreamClass* klass);
void TNetStream_Delete(TNetStream self);

int32_t TNetStream_SetHostName(TNetStream self, const char* name, int32_t length);
int32_t TNetStream_SetPort(TNetStream self, int32_t port);
int32_t TNetStream_SetWriteStream(TNetStream self, THStream stream);
int32_t TNetStream_SetReadStream(TNetStream self, THStream stream);

THStream TNetStream_WriteStream(TNetStream self);
THStream TNetStream_ReadStream(TNetStream self);
uint32_t TNetStream_State(TNetStream self);
int32_t TNetStream_WriteState(TNetStream self);
int32_t TNetStream_ReadState(TNetStream self);
int32_t TNetStream_ConnectionState(TNetStream self);

int32_t TNetStream_Connect(TNetStream self);
void TNetStream_Close(TNetStream self);
int32_t TNetStream_StartWrite(TNetStream self);
int32_t TNetStream_StartRead(TNetStream self);
int32_t TNetStream_EndWrite(TNetStream self);
int32_t TNetStream_EndRead(TNetStream self);
int32_t TNetStream_Reset(TNetStream self);
int32_t TNetStream_Progress(TNetStream self, int32_t* out_wait);
int32_t TNetStream_GetError(TNetStream self, TMailError* out_error);
int32_t TNetStreamClass_Progress(TNetStreamClass* klass, int32_t* out_wait);
