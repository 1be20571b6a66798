// Net streams: one request and its response carried between two byte
// streams of the mail session and the network. The protocol writes the
// whole request into the write stream and reads the whole response from the
// read stream; the class's procedures make the exchange.
#pragma once

#include "package/brek2/package/mail/tova_session.h"
#include "tova/libsk/sk_hstream.h"

namespace tova2 {

namespace http {
struct HTTPStream;
}

using TNetStream = tova_handle;

enum : int32_t {
    TOVA_NETSTREAM_IDLE = 0,
    TOVA_NETSTREAM_STARTED = 1,
    TOVA_NETSTREAM_RUNNING = 2,
    TOVA_NETSTREAM_DONE = 3,
    TOVA_NETSTREAM_FAILED = 4,
};
enum : int32_t {
    TOVA_NETSTREAM_UNCONNECTED = 0,
    TOVA_NETSTREAM_CONNECTING = 1,
    TOVA_NETSTREAM_OPEN = 2,
};
// The status bit of a recorded error.
inline constexpr uint32_t TOVA_NETSTREAM_STATUS_ERROR = 0x1000000;
inline constexpr int32_t TOVA_NETSTREAM_DEFAULT_PORT = 8080;

struct TNetStreamClass;

struct TNetStreamRecord {
    const TNetStreamClass* fClass;
    TMailServer fServer;
    THStream fWriteStream;
    THStream fReadStream;
    uint32_t fStatus;  // nonzero: busy
    int32_t fWriteState;
    int32_t fReadState;
    int32_t fConnectionState;
    int32_t fError;
};

// The procedures get the locked record.
struct TNetStreamClass {
    int32_t fInstanceSize;
    tova_bool (*fInitialize)(TNetStreamRecord* stream);
    void (*fFinalize)(TNetStreamRecord* stream);
    void (*fReset)(TNetStreamRecord* stream);
    int32_t (*fConnect)(TNetStreamRecord* stream);
    void (*fDisconnect)(TNetStreamRecord* stream);
    int32_t (*fEndWrite)(TNetStreamRecord* stream);
    int32_t (*fEndRead)(TNetStreamRecord* stream);
    int32_t (*fProgress)(TNetStreamRecord* stream, int32_t* out_wait);
    http::HTTPStream* fHTTPClass;
};

// Nil without memory or when the initialiser refuses.
[[nodiscard]] TNetStream TNetStream_New(const TNetStreamClass* cls);
void TNetStream_Delete(TNetStream stream);
int32_t TNetStream_Connect(TNetStream stream);
void TNetStream_Disconnect(TNetStream stream);
uint32_t TNetStream_Status(TNetStream stream);
int32_t TNetStream_ConnectionState(TNetStream stream);
int32_t TNetStream_ReadState(TNetStream stream);
int32_t TNetStream_WriteState(TNetStream stream);
int32_t TNetStream_Error(TNetStream stream);
// 1 when a URL may be set (idle), else 0 and reported busy.
tova_bool TNetStream_SetURL(TNetStream stream);
int32_t TNetStream_SetWriteStream(TNetStream stream, THStream write);
int32_t TNetStream_SetReadStream(TNetStream stream, THStream read);
int32_t TNetStream_StartWrite(TNetStream stream);
int32_t TNetStream_StartRead(TNetStream stream);
int32_t TNetStream_EndWrite(TNetStream stream);
int32_t TNetStream_EndRead(TNetStream stream);
// The class's progress; *out_wait the milliseconds until the next call.
int32_t TNetStream_Progress(TNetStream stream, int32_t* out_wait);

using TNetStreamLock = TMailLock<TNetStreamRecord>;

}  // namespace tova2
