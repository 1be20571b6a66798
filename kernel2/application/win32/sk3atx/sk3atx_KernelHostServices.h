// What the host's command client asks of the host: the control's slots with
// their raw answers, the script-dialog bracket, the main window and the
// download record, served by the host window and its core.
#pragma once

#include "application/win32/sk3atx/command/sk3atx_HostCoreServices.h"
#include "application/win32/sk3atx/traffic/sk3atx_FileDownload.h"

namespace tova2 {

class CKernelHostServices final : public CKernelHostCoreServices {
public:
    int32_t CallConfirm(const char* message) override;
    void CallAlert(const char* message) override;
    int32_t CallPrompt(const char* message, const char* default_text, TString* out_text) override;
    void CallNotifyBrowserError(int32_t type, int32_t id, const char* url) override;
    void CallNotifySSLState(int32_t state) override;
    int32_t CallServerCertificate() override;
    int32_t CallAuthentication(TString* out_user, TString* out_password) override;
    int32_t CallCookieConfirm(const char* url) override;
    void CallNotifyFileDownloadEnd(const char* name, int32_t state) override;

    void BeginScriptDialog() override;
    void EndScriptDialog() override;
    bool HasMainWindow() override;
    TBrowserPane* MainPane() override;
    void DeleteView(TBrowserWindow* window) override;
    void NotifyLoadingEnd() override;
    void AbortCapture(TBrowserPane* pane, int32_t status) override;
    void CommSpeedEvent(int32_t event) override;
    void SetLoadErrorFlag() override;
    void SetWindowTimer(uint32_t id, uint32_t milliseconds) override;

    THelperStream* DownloadStream() override { return fDownload.fStream; }
    const char* DownloadTargetPath() override { return fDownload.fPath; }
    void SetDownloadStream(THelperStream* stream) override { fDownload.fStream = stream; }
    void ResetDownload() override { ResetFileDownload(&fDownload); }
    void DeleteHelperStream(THelperStream* stream) override;

    // Timer 7's tick, and the kernel export AbortDownload.
    void DownloadStep();
    // Only a running download is aborted, not the next one to come.
    void AbortDownload()
    {
        if (fDownload.fStream)
            fDownload.fAbort = 1;
    }

    int32_t fLoadErrorSeen = 0;
    CFileDownload fDownload{};
};

}  // namespace tova2
