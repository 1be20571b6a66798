// The SSL connection log and the certificate field texts of the host: the
// SSL module's events as English lines for the container's log while the
// container has switched the log on, and the certificate fields as label and
// value for its certificate dialog.
#pragma once

#include <cstdint>

#include "kernel/application/win32/sk3atx/net/sk3atx_SSLText.h"

namespace tova2 {

// The events the SSL module hands the procedures, as it fills them.
struct TSSLSocketEvent {
    int32_t fKind;  // 0 new socket, 2 state change
    int32_t fWord;
    const char* fHost;  // kind 0
    int32_t fState;     // kind 2
    int32_t fPort;      // kind 0
};
struct TSSLSessionEvent {
    int32_t fKind;  // 0 new session, 2 version, 5 resumable, 7 certificate check
    int32_t fWord;
    const char* fHost;  // kind 0
    int32_t fPort;      // kind 0
    uint16_t fMajor;    // kind 2
    uint16_t fMinor;
    int32_t fResumable;      // kind 5
    uint32_t fVerifyResult;  // kind 7
};
struct TSSLAlertEvent {
    int32_t fWord;
    const char* fHost;
    int32_t fPort;
    uint16_t fMajor;
    uint16_t fMinor;
    int32_t fSent;  // non-zero: sent by the kernel
    int32_t fLevel;  // 1 warning, 2 fatal
    int32_t fDescription;
};

// The log switch: the container's value, non-zero for on; stored and
// returned. The host core's start sets it to none. While it is on the
// communication log is not handed to the container.
uintptr_t StartSSLLogMode(uintptr_t value);
bool SSLLogModeIsOn();

// Where a line goes while the switch is on: the container's log (callback
// slot 26) with an empty URL. The host core sets it at start-up.
using TSSLLogSink = void (*)(const char* url, const char* text);
void SetSSLLogSink(TSSLLogSink sink);

// The procedures handed to the SSL module. The formatter's text is not
// used (a bounded scratch buffer); it answers the formatted length.
int32_t HostSSLLog_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
void HostSSLLog_Socket(const TSSLSocketEvent* event);
void HostSSLLog_Session(const TSSLSessionEvent* event);
void HostSSLLog_Alert(const TSSLAlertEvent* event);

// Field `field` of a certificate: the label (in the label language) and the
// value into the two buffers; both empty for an id outside 0 to 7.
void CertFieldInfo(const TCertFields* cert, int32_t field, char* label, size_t labelSize, char* value,
                   size_t valueSize);
// The values of a distinguished name, each followed by a blank.
void CertNameText(const char* const* values, char* out, size_t size);

}  // namespace tova2
