// The operator mail session's status codes.
#include "kernel/package/brek/package/mail/tova_mail_status.h"

namespace {

constexpr uint32_t kSendReady = 0x101, kSendRunning = 0x102, kSendDone = 0x104, kSendAbortRequested = 0x110,
                   kSendAborting = 0x120, kSendAborted = 0x140;
constexpr uint32_t kReceiveReady = 0x201, kReceiveRunning = 0x202, kReceiveDone = 0x204, kReceivePaused = 0x208,
                   kReceiveAbortRequested = 0x210, kReceiveAborting = 0x220, kReceiveAborted = 0x240;
constexpr uint32_t TOVA_MAILSESSION_SEND = 0x100, TOVA_MAILSESSION_RECEIVE = 0x200, TOVA_MAILSESSION_ERROR = 0x1000000;

}  // namespace

int32_t TBREKMailSession_MasterStatusCode(uint32_t state, int32_t phase)
{
    switch (state) {
    case 0: return 0;
    case kSendReady: return 1;
    case kSendRunning: return 2;
    case kSendDone: return 3;
    case kSendAbortRequested: return 4;
    case kSendAborting: return 5;
    case kSendAborted: return 6;
    case kReceiveReady: return 8;
    case kReceiveRunning:
        if (phase == 0) return 8;
        return phase >= 4 && phase <= 6 ? -1 : 9;
    case kReceivePaused: return phase == 3 ? 10 : -1;
    case kReceiveDone: return 11;
    case kReceiveAbortRequested: return 12;
    case kReceiveAborting: return 13;
    case kReceiveAborted: return 14;
    default: break;
    }
    if ((state & TOVA_MAILSESSION_ERROR) && (state & TOVA_MAILSESSION_SEND)) return 7;
    if ((state & TOVA_MAILSESSION_ERROR) && (state & TOVA_MAILSESSION_RECEIVE)) return 15;
    return -1;
}

int32_t TBREKMailSession_StatusCodeOlder(uint32_t state, int32_t sub)
{
    // Only the receive's running, waiting and failed states tell more than
    // the master's codes.
    const auto in = [sub](int32_t low, int32_t high) { return sub >= low && sub <= high; };
    if (state == kReceiveRunning) {
        if (sub == 0) return 8;
        if (in(1, 3) || in(11, 13)) return 9;
        if (sub == 4 || sub == 5 || sub == 7) return 16;
        if (sub == 6) return 26;
        if (sub == 17) return 27;
        if (sub == 20) return 28;
        if (in(15, 16)) return 20;
        if (in(18, 19)) return 23;
        return -1;
    }
    if (state == kReceivePaused) {
        switch (sub) {
        case 3: return 10;
        case 7: return 17;
        case 14: return 19;
        case 21: return 24;
        case 22: case 23: return 21;
        default: return -1;
        }
    }
    if ((state & TOVA_MAILSESSION_ERROR) && (state & TOVA_MAILSESSION_RECEIVE) && !(state & TOVA_MAILSESSION_SEND)) {
        if (in(4, 7)) return 18;
        if (in(14, 17) || sub == 22) return 22;
        if (in(18, 21)) return 25;
        return 15;
    }
    return TBREKMailSession_MasterStatusCode(state, sub);
}
