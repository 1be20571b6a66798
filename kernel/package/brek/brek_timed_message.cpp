// Operator glue: the timed message window.
#include "package/brek/brek_timed_message.h"

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_TimedMessage.h"
#include "package/brek/brek_operator_glue.h"

// Keeps one message dialog in the shared operator state, made at the first show and reused until
// it is hidden. fTimedMessageMade records whether it exists: showing creates it when the flag is
// clear, hiding destroys it and clears the flag, and the getter returns null while it is clear.
void OperatorGlue_ShowTimedMessage(CBrowserGlue* glue, const char* text, int32_t timeMs)
{
    if (!glue)
        return;
    COperatorState& state = OperatorGlue_Get()->fState;
    if (!state.fTimedMessageMade) {
        if (!CTimedMessageDlg_CreateOwned(&state.fTimedMessage, glue->fSettings.fMainWnd))
            return;
        // Set only after the creation succeeded, so a failed one is tried again at the next show.
        state.fTimedMessageMade = true;
    }
    const THostWindow anchor = glue->fActiveWindow ? glue->fActiveWindow->fFrame : 0;
    CTimedMessageDlg_Show(&state.fTimedMessage, text, timeMs, anchor);
}

void OperatorGlue_HideTimedMessage(CBrowserGlue* glue)
{
    (void)glue;
    COperatorState& state = OperatorGlue_Get()->fState;
    if (!state.fTimedMessageMade)
        return;
    CTimedMessageDlg_Hide(&state.fTimedMessage);
    CTimedMessageDlg_Destroy(&state.fTimedMessage);
    state.fTimedMessageMade = false;
}

CTimedMessageDlg* OperatorGlue_TimedMessage()
{
    COperatorState& state = OperatorGlue_Get()->fState;
    return state.fTimedMessageMade ? &state.fTimedMessage : nullptr;
}
