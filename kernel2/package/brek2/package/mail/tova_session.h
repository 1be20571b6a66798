// The mail package's object framework: the answers every progress
// procedure of the package shares, and the server record that sessions,
// protocols and net streams embed.
#pragma once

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

}  // namespace tova2
