// Host layer: the operator layer's command handler. The host core's
// dispatch calls its operations by command code; those the operator layer
// replaces go to the operator client, whose base services are this
// handler's own base operations (script dialogs, the authentication prompt,
// the download to file, the error notice).
#pragma once

#include "application/win32/client/operatorclient.h"
#include "application/win32/sk3atx/command/sk3atx_KernelCommandClient.h"

namespace tova2 {

class CKernelOperatorCommandClient final : public CKernelCommandClient {
public:
    CKernelOperatorCommandClient() = default;
    ~CKernelOperatorCommandClient() override;
    CKernelOperatorCommandClient(const CKernelOperatorCommandClient&) = delete;
    CKernelOperatorCommandClient& operator=(const CKernelOperatorCommandClient&) = delete;

    // Ready for commands over the browser, the host window and the tables,
    // which must outlive the handler's use (until Stop); `host_procs` get
    // this handler as their host pointer. Starting again starts afresh.
    void Start(plat::WindowHandle host_window, const TBrowserCoreProcs* core, const TKernelHostProcs* host_procs);
    // Frees what the client kept of the last page.
    void Stop();

    int32_t LoadRequest(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t DeferredLocation(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t HistoryMove(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t Redirect(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t Authentication(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t ServerCertificate(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t ClientCertificate(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t HelperAvailable(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t StreamState(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t PaneState(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t PaneDocState(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t WindowDocState(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t ContentError(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t XMLError(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t ErrorNotice(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t UserCommandCopy(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t UserCommand(TBrowserCommand* command, TBrowserReply* reply) override;
    int32_t WindowDocStateOpening(TBrowserCommand* command, TBrowserReply* reply) override;

    // The base class's answers, which the operator client's base services are.
    int32_t BaseCommand(TBrowserCommand* command, TBrowserReply* reply);
    // 1 (OK) when the user gave a name and password, else 2; the command is answered.
    int32_t BaseAuthentication(TBrowserCommand* command, TBrowserReply* reply);
    int32_t BaseFileDownload(TBrowserCommand* command, TBrowserReply* reply);

    CKernelOperatorClient fClient{};
    TKernelHostWords fWords{};

private:
    int32_t Operator(TBrowserCommand* command, TBrowserReply* reply);
    // A page's error ends the capture tasks too, then goes to the operator client.
    int32_t OperatorError(TBrowserCommand* command, TBrowserReply* reply);
    bool fStarted = false;
    const TKernelHostProcs* fHostProcs = nullptr;
};

}  // namespace tova2
