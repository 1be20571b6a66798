// What the host's command handler needs of the host core and of the host
// window's callback wrappers: the control's callback slots it calls, the
// script-dialog bracket, the main window, capture, the communication-speed
// measurement and the download record.
//
// The host core is not built in this line yet: it is expected to implement
// this interface (or hand an adapter over it) to the command client. The
// slot calls return the host's raw answers.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

struct TBrowserWindow;
struct TBrowserPane;
struct THelperStream;

class CKernelHostCoreServices {
public:
    // ---- Callback slots of the control -------------------------------------------------
    virtual int32_t CallConfirm(const char* message) = 0;  // slot 1
    virtual void CallAlert(const char* message) = 0;        // slot 2
    // Slot 3; the returned text as a kernel string into *out_text (nil: none).
    virtual int32_t CallPrompt(const char* message, const char* default_text, TString* out_text) = 0;
    virtual void CallNotifyBrowserError(int32_t type, int32_t id, const char* url) = 0;  // slot 10
    virtual void CallNotifySSLState(int32_t state) = 0;                                  // slot 11
    // Slot 15 with certificate 0 of the main root pane's list, decoded.
    virtual int32_t CallServerCertificate() = 0;
    // Slot 17; the returned texts as kernel strings (nil: none).
    virtual int32_t CallAuthentication(TString* out_user, TString* out_password) = 0;
    virtual void CallNotifyFileDownloadEnd(const char* name, int32_t state) = 0;  // slot 21
    // Whether a cookie of the URL is taken: slot 4 when the control's cookie
    // switch has the user asked about each cookie; taken without asking here.
    virtual int32_t CallCookieConfirm(const char* url)
    {
        (void)url;
        return 1;
    }

    // ---- Host core ------------------------------------------------------------------------
    virtual void BeginScriptDialog() = 0;
    virtual void EndScriptDialog() = 0;
    virtual bool HasMainWindow() = 0;
    virtual TBrowserPane* MainPane() = 0;
    // Deletes the browser-window holder of the window.
    virtual void DeleteView(TBrowserWindow* window) = 0;
    // The end-of-loading notice to the control.
    virtual void NotifyLoadingEnd() = 0;
    virtual void AbortCapture(TBrowserPane* pane, int32_t status) = 0;
    // An event for a running communication-speed measurement (2: an error).
    virtual void CommSpeedEvent(int32_t event) = 0;
    virtual void SetLoadErrorFlag() = 0;
    virtual void SetWindowTimer(uint32_t id, uint32_t milliseconds) = 0;

    // ---- The download record ------------------------------------------------------------
    virtual THelperStream* DownloadStream() = 0;
    virtual const char* DownloadTargetPath() = 0;
    virtual void SetDownloadStream(THelperStream* stream) = 0;
    virtual void ResetDownload() = 0;
    // THelperApp_DeleteStream of the helper applications.
    virtual void DeleteHelperStream(THelperStream* stream) = 0;

protected:
    ~CKernelHostCoreServices() = default;
};

}  // namespace tova2
