// Operator glue: the timed message window.
#include "package/brek/brek_timed_message.h"

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_TimedMessage.h"

namespace {

CTimedMessageDlg gDialog;
bool gMade;

}  // namespace

void OperatorGlue_ShowTimedMessage(CBrowserGlue* glue, const char* text, int32_t timeMs)
{
    if (!glue)
        return;
    if (!gMade) {
        if (!CTimedMessageDlg_CreateOwned(&gDialog, glue->fSettings.fMainWnd))
            return;
        gMade = true;
    }
    const THostWindow anchor = glue->fActiveWindow ? glue->fActiveWindow->fFrame : 0;
    CTimedMessageDlg_Show(&gDialog, text, timeMs, anchor);
}

void OperatorGlue_HideTimedMessage(CBrowserGlue* glue)
{
    (void)glue;
    if (!gMade)
        return;
    CTimedMessageDlg_Hide(&gDialog);
    CTimedMessageDlg_Destroy(&gDialog);
    gMade = false;
}

CTimedMessageDlg* OperatorGlue_TimedMessage() { return gMade ? &gDialog : nullptr; }
