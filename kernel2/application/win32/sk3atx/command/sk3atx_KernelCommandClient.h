// The host's command handler: each browser command the main loop hands to
// the host becomes one virtual operation of the command client, which
// answers with TBrowser_ReplyToCommand or leaves the command unanswered.
// The operator layer derives its own client and replaces several operations.
#pragma once

#include "tova/libwww/browser/tova_browser_cmd.h"

#include "application/win32/sk3atx/command/sk3atx_HostCoreServices.h"

namespace tova2 {

class CKernelHostWnd;

// The control's file-download states (slot 21).
inline constexpr int32_t SK3ATX_FILE_DOWNLOAD_ABORTED = 2;
// Slot 11's states.
inline constexpr int32_t SK3ATX_SSL_START = 0;
inline constexpr int32_t SK3ATX_SSL_END = 1;
// The download's window timer and its period.
inline constexpr uint32_t SK3ATX_DOWNLOAD_TIMER = 7;
inline constexpr uint32_t SK3ATX_DOWNLOAD_TIMER_MS = 100;
inline constexpr int32_t SK3ATX_INTERNAL_ERR_UNKNOWN = 49;

// The control's internal error id of a content load error.
int32_t KernelCommand_InternalErrorId(int32_t error);
// The id of an error notice's reason (other than the memory crises).
int32_t KernelCommand_NoticeErrorId(int32_t reason);

class CKernelCommandClient {
public:
    CKernelCommandClient() = default;
    // Slot 0.
    virtual ~CKernelCommandClient() = default;

    void Attach(TBrowser* browser, CKernelHostWnd* host_window, CKernelHostCoreServices* host_core)
    {
        fBrowser = browser;
        fHostWnd = host_window;
        fHostCore = host_core;
    }

    // Slots 1-30 in order; each gets the default reply of its command.
    virtual int32_t LoadRequest(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t DeferredLocation(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t ViewerReference(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t HistoryMove(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t Cookie(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t Redirect(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t PostAgain(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t Authentication(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t ServerCertificate(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t ClientCertificate(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t ScriptAlert(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t ScriptConfirm(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t ScriptPrompt(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t OpenTarget(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t CloseWindow(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t PluginRequest(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t HelperAvailable(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t HelperCommand(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t StreamState(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t PaneState(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t PaneDocState(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t WindowDocState(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t ProgressNotice(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t ContentError(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t XMLError(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t Unused26(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t ErrorNotice(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t UserCommandCopy(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t UserCommand(TBrowserCommand* command, TBrowserReply* reply);
    virtual int32_t WindowDocStateOpening(TBrowserCommand* command, TBrowserReply* reply);

    // TBrowser_ReplyToCommand with the reply as it stands.
    int32_t ReplyAsGiven(TBrowserCommand* command, TBrowserReply* reply);
    // The authentication prompt of slot 8, which answers the command; true
    // when the user gave a name and password (the operator layer's notices
    // go by it).
    tova_bool AskAuthentication(TBrowserCommand* command, TBrowserReply* reply);

    int32_t fDialogsEnabled = 1;
    TBrowser* fBrowser = nullptr;
    CKernelHostWnd* fHostWnd = nullptr;
    CKernelHostCoreServices* fHostCore = nullptr;

private:
    int32_t ReplyOnly(TBrowserCommand* command, TBrowserReply* reply);
    int32_t ReplyWithR0(TBrowserCommand* command, TBrowserReply* reply, intptr_t r0);
    int32_t ScriptDialog(TBrowserCommand* command, TBrowserReply* reply);
    bool IsOtherThanMainPane(const TBrowserCommandTarget& target);
};

// The procedure the host core gives TBrowserCommandHandler_Initialize, with
// the command client as the handler's parameter: 0, or for codes 17 and 25
// the operation's result.
int32_t HandleBrowserCommand(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserReply* reply);

}  // namespace tova2
