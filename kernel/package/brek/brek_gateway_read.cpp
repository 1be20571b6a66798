// Operator extensions: a mail box read from a mail gateway through the mail
// agent, its first mail shown in the mail box's viewer window. Only a test
// host that loads the kernel itself looks these exports up (kernelhost
// --read-mail); the control reads none of them.
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "common/kernel_abi.h"
#include "generation.h"
#include "package/brek/brek_mailbox.h"
#include "package/brek/libbrek/brek_mail_agent.h"

#include <cstdio>
#include <cstring>

namespace {

// What the read has come to; the export that asks gives these.
enum : int32_t { kRead_Idle = 0, kRead_Running = 1, kRead_Shown = 2, kRead_Failed = -1 };

// The agent's one timer, and the turn on which events get their answers and
// the agent looks at its streams again: an event is answered outside its
// handler, never from inside the agent's own step.
enum : uint32_t { kTimer_Agent = 1, kTimer_Turn = 2 };
constexpr uint32_t kTurnMs = 20;
// The receiving job of the whole box, and the protocol version the gateway speaks.
constexpr int32_t kJob_ReceiveAll = 2;
constexpr char kProtocolVersion[] = "2.1";

struct CGatewayRead : TBREKMailTimerServices {
    THostWindow fWindow;
    TBREKMailAgent fAgent;
    bool fAgentMade;
    TBREKMailJob* fJob;
    TBREKMailEvent* fPending;
    void (*fProc)(void*);
    void* fArg;
    int32_t fState;
};
CGatewayRead gRead;
char gClassName[64];

int32_t SetTimer(TBREKMailTimerServices*, int32_t delay, void (*proc)(void*), void* arg)
{
    gRead.fProc = proc;
    gRead.fArg = arg;
    return HostWnd_SetTimer(gRead.fWindow, kTimer_Agent, uint32_t(delay < 0 ? 0 : delay)) ? int32_t(kTimer_Agent) : 0;
}

void CancelTimer(TBREKMailTimerServices*, int32_t)
{
    HostWnd_KillTimer(gRead.fWindow, kTimer_Agent);
    gRead.fProc = nullptr;
}

void OnEvent(TBREKMailAgent*, TBREKMailJob* job, TBREKMailEvent* event)
{
    if (event->fCode == BREK_MAIL_EVENT_RECEIVED && gRead.fState == kRead_Running &&
        HTMLMailBox_ShowReceivedMail(&GetBrowserGlue()->fMailBox, TMail{uint32_t(event->fData[0])}))
        gRead.fState = kRead_Shown;
    gRead.fJob = job;
    gRead.fPending = event;
}

// The window stays while its procedure may be running; the browser's end
// takes it, so that no timer of it outlives the kernel.
void Stop(bool withWindow)
{
    if (gRead.fAgentMade)
        TBREKMailAgent_Finalize(&gRead.fAgent);
    if (gRead.fWindow) {
        HostWnd_KillTimer(gRead.fWindow, kTimer_Turn);
        HostWnd_KillTimer(gRead.fWindow, kTimer_Agent);
    }
    if (withWindow && gRead.fWindow) {
        HostWnd_Destroy(gRead.fWindow);
        HostWnd_UnregisterClass(gClassName);
        gRead.fWindow = 0;
    }
    gRead.fAgentMade = false;
    gRead.fAgent = TBREKMailAgent{};
    gRead.fJob = nullptr;
    gRead.fPending = nullptr;
    gRead.fProc = nullptr;
    if (gRead.fState == kRead_Running)
        gRead.fState = kRead_Failed;
}

// The queue's last event (the agent's own finish) ends the read.
void Turn()
{
    if (TBREKMailEvent* event = gRead.fPending) {
        const bool end = event->fCode == BREK_MAIL_EVENT_FINISHED && gRead.fJob == nullptr;
        TBREKMailJob* job = gRead.fJob;
        gRead.fPending = nullptr;
        (void)TBREKMailAgent_Answer(&gRead.fAgent, job, 0, event);
        if (end)
            Stop(false);
    } else {
        // The streams' wake-up is not relied on: the agent looks again each turn.
        (void)TBREKMailAgent_Schedule(&gRead.fAgent);
    }
}

intptr_t ReadProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == plat::msg::Timer && gRead.fAgentMade) {
        if (wParam == kTimer_Agent) {
            HostWnd_KillTimer(window, kTimer_Agent);
            void (*proc)(void*) = gRead.fProc;
            gRead.fProc = nullptr;
            if (proc)
                proc(gRead.fArg);
        } else if (wParam == kTimer_Turn) {
            Turn();
        }
        return 0;
    }
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

bool MakeWindow()
{
    if (gRead.fWindow)
        return true;
    if (gClassName[0] == 0)
        std::snprintf(gClassName, sizeof gClassName, "Sk3AtxGatewayRead:%d", Kernel_Generation().fVersionId);
    (void)HostWnd_RegisterClass(gClassName, ReadProc);
    const THostRect none{0, 0, 0, 0};
    gRead.fWindow = HostWnd_CreateTopLevel(gClassName, &none, false);
    return gRead.fWindow != 0;
}

}  // namespace

void HTMLMailBox_StopReading() { Stop(true); }

// Starts reading the mail box of the gateway at `server` ("http://host:port/"):
// 0 when the read runs, -1 when the browser is not started, a read is already
// running, or the agent cannot be set up.
SK3ATX_EXPORT int32_t sk3atxDebugReadMailBox(const char* server)
{
    if (!server || !server[0] || !GetBrowserGlue()->fBrowser || gRead.fAgentMade || !MakeWindow())
        return -1;
    gRead.fSetTimer = SetTimer;
    gRead.fCancelTimer = CancelTimer;
    if (TBREKMailAgent_Initialize(&gRead.fAgent, nullptr, &gRead) != 0)
        return -1;
    gRead.fAgentMade = true;
    gRead.fState = kRead_Running;
    TBREKMailAgent_SetEventHandler(&gRead.fAgent, OnEvent);
    TBREKMailJob* job = TBREKMailAgent_SetVersion(&gRead.fAgent, kProtocolVersion,
                                                  int32_t(sizeof kProtocolVersion - 1)) == 0
                            ? TBREKMailAgent_NewJob(&gRead.fAgent, kJob_ReceiveAll, 0)
                            : nullptr;
    if (!job || TBREKMailJob_SetServer(job, server, int32_t(std::strlen(server))) != 0 ||
        TBREKMailAgent_AddJob(&gRead.fAgent, job) != 0) {
        // A job the queue did not take is still the caller's.
        if (job)
            TBREKMailAgent_DeleteJob(&gRead.fAgent, job);
        Stop(false);
        return -1;
    }
    if (TBREKMailAgent_Start(&gRead.fAgent) != 0 || !HostWnd_SetTimer(gRead.fWindow, kTimer_Turn, kTurnMs)) {
        Stop(false);
        return -1;
    }
    return 0;
}

// 1 while the read runs, 2 once a mail of the box is shown, -1 when the read
// ended without one (the gateway failed, or its box held nothing that shows),
// 0 before any read.
SK3ATX_EXPORT int32_t sk3atxDebugMailBoxState()
{
    return gRead.fState;
}
