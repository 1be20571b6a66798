// Host layer: the operator layer's command handler over the operator client.
#include "application/win32/client/operatorcommandclient.h"

namespace tova2 {

// Goes through Stop, so the realm and the seen-error list are freed after a start, and a handler
// that was not started leaves the client alone.
CKernelOperatorCommandClient::~CKernelOperatorCommandClient() { Stop(); }

void CKernelOperatorCommandClient::Start(plat::WindowHandle host_window, const TBrowserCoreProcs* core,
                                         const TKernelHostProcs* host_procs)
{
    // Ends an earlier start first: what the client kept for it is freed before Construct sets up
    // the same object again.
    Stop();
    // `this` becomes the host core pointer that each host procedure gets back, and fWords is a
    // member, so it lives as long as the client that points to it.
    CKernelOperatorClient_Construct(&fClient, fBrowser, host_window, this, core, host_procs, &fWords);
    fHostProcs = host_procs;
    // Set last, because the operations take this flag as the sign that the client's tables can be
    // used.
    fStarted = true;
}

void CKernelOperatorCommandClient::Stop()
{
    // Makes Stop harmless before a start and when called twice, as happens when the destructor
    // follows an explicit Stop.
    if (fStarted)
        CKernelOperatorClient_Destruct(&fClient);
    fStarted = false;
}

int32_t CKernelOperatorCommandClient::Operator(TBrowserCommand* command, TBrowserReply* reply)
{
    // Before the start nothing of the client's tables is there: the base answers.
    if (!fStarted)
        return BaseCommand(command, reply);
    // The client picks its operation again from the command's code, so the one-line overrides
    // below need to pass nothing else along.
    return OperatorClient_OnCommand(&fClient.fBase, command, reply);
}

int32_t CKernelOperatorCommandClient::OperatorError(TBrowserCommand* command, TBrowserReply* reply)
{
    // The tasks end before the error is handled: the handler may show a message box, and the
    // host's loop runs while it is open. The procedure is optional, so a table without it just
    // skips the step.
    if (fStarted && fHostProcs && fHostProcs->fAbortCaptureTasks)
        fHostProcs->fAbortCaptureTasks(this);
    return Operator(command, reply);
}

int32_t CKernelOperatorCommandClient::LoadRequest(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::DeferredLocation(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::HistoryMove(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::Redirect(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::Authentication(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::ServerCertificate(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::ClientCertificate(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::HelperAvailable(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::StreamState(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::PaneState(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::PaneDocState(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::ContentError(TBrowserCommand* c, TBrowserReply* r) { return OperatorError(c, r); }
int32_t CKernelOperatorCommandClient::XMLError(TBrowserCommand* c, TBrowserReply* r) { return OperatorError(c, r); }
int32_t CKernelOperatorCommandClient::ErrorNotice(TBrowserCommand* c, TBrowserReply* r) { return OperatorError(c, r); }
int32_t CKernelOperatorCommandClient::UserCommandCopy(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }
int32_t CKernelOperatorCommandClient::UserCommand(TBrowserCommand* c, TBrowserReply* r) { return Operator(c, r); }

// Code 23 comes as the opening step, then the state itself.
int32_t CKernelOperatorCommandClient::WindowDocStateOpening(TBrowserCommand* command, TBrowserReply* reply)
{
    // Calls the class table directly, because OperatorClient_OnCommand picks by code and both
    // steps share code 23. Before the start it returns 0 and leaves the reply alone.
    return fStarted ? fClient.fBase.fClass->fWindowProgressLog(&fClient.fBase, command, reply) : 0;
}

int32_t CKernelOperatorCommandClient::WindowDocState(TBrowserCommand* command, TBrowserReply* reply)
{
    if (!fStarted)
        return CKernelCommandClient::WindowDocState(command, reply);
    return fClient.fBase.fClass->fWindowProgress(&fClient.fBase, command, reply);
}

int32_t CKernelOperatorCommandClient::BaseCommand(TBrowserCommand* command, TBrowserReply* reply)
{
    // The calls name the base class on purpose. A plain ErrorNotice call would reach the override
    // above, which before the start comes back here through Operator, without end.
    switch (command->fCode) {
    case TOVA_BROWSER_CMD_SCRIPT_ALERT: return CKernelCommandClient::ScriptAlert(command, reply);
    case TOVA_BROWSER_CMD_SCRIPT_CONFIRM: return CKernelCommandClient::ScriptConfirm(command, reply);
    case TOVA_BROWSER_CMD_SCRIPT_PROMPT: return CKernelCommandClient::ScriptPrompt(command, reply);
    case TOVA_BROWSER_CMD_OPEN_TARGET: return CKernelCommandClient::OpenTarget(command, reply);
    case TOVA_BROWSER_CMD_CLOSE_WINDOW: return CKernelCommandClient::CloseWindow(command, reply);
    case TOVA_BROWSER_CMD_PLUGIN_REQUEST: return CKernelCommandClient::PluginRequest(command, reply);
    case TOVA_BROWSER_CMD_HELPER_COMMAND: return CKernelCommandClient::HelperCommand(command, reply);
    case TOVA_BROWSER_CMD_PROGRESS: return CKernelCommandClient::ProgressNotice(command, reply);
    case TOVA_BROWSER_CMD_ERROR_NOTICE: return CKernelCommandClient::ErrorNotice(command, reply);
    // These two have wrappers of their own because the operator client also uses them as base
    // services.
    case TOVA_BROWSER_CMD_AUTH: return BaseAuthentication(command, reply);
    case TOVA_BROWSER_CMD_HELPER_AVAIL: return BaseFileDownload(command, reply);
    default: return ReplyAsGiven(command, reply);
    }
}

int32_t CKernelOperatorCommandClient::BaseAuthentication(TBrowserCommand* command, TBrowserReply* reply)
{
    // Turns the prompt's yes or no into a box code, so the caller can treat it like the answer of
    // a message box.
    return AskAuthentication(command, reply) ? kKernelBox_OK : kKernelBox_Cancel;
}

int32_t CKernelOperatorCommandClient::BaseFileDownload(TBrowserCommand* command, TBrowserReply* reply)
{
    // Named with its class for the same reason as in BaseCommand: the override would hand the
    // download back to the operator client.
    return CKernelCommandClient::HelperAvailable(command, reply);
}

}  // namespace tova2
