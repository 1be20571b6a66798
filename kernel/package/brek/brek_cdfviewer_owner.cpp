// The operator glue's certificate-authority viewer: made on the host's
// asking in a viewer window of its own, ended when its operation ends or
// the glue stops.
#include "package/brek/brek_operator_glue.h"

#include "package/brek/tova_cdfviewer.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

#include <new>

int32_t OperatorGlue_OpenCDFViewer(COperatorGlue* glue, const char* url, int32_t length)
{
    if (glue->fCDFViewer)
        return kCDFViewer_AlreadyStarted;
    if (!url || length <= 0)
        return TOVA_E_INVAL;
    auto* viewer = static_cast<TCDFViewer*>(tova_std_memory_zeroalloc(sizeof(TCDFViewer)));
    if (!viewer)
        return TOVA_E_NOMEM;
    if (!TCDFViewer_Initialize(viewer, &glue->fBrowser)) {
        tova_std_memory_free(viewer);
        return TOVA_E_NOMEM;
    }
    glue->fCDFViewer = viewer;
    glue->fCDFEnded = false;
    TBrowserWindow* core = nullptr;
    glue->fCDFWindow = CBrowserGlue_CreateListedWindow(&glue->fBase, true, &core);
    int32_t result = glue->fCDFWindow ? TOVA_E_OK : TOVA_E_NOMEM;
    if (result == TOVA_E_OK) {
        (void)CBrowserGlue_ActivateWindow(&glue->fBase, glue->fCDFWindow);
        TCDFViewer_SetWindow(viewer, core);
        result = TCDFViewer_SetStartURL(viewer, url, length);
    }
    if (result == TOVA_E_OK)
        result = TCDFViewer_Start(viewer);
    if (result != TOVA_E_OK)
        OperatorGlue_CloseCDFViewer(glue);
    return result;
}

void OperatorGlue_CloseCDFViewer(COperatorGlue* glue)
{
    TCDFViewer* viewer = glue->fCDFViewer;
    if (!viewer)
        return;
    // The window's page is of the viewer's content class, which lives in
    // the viewer: the window goes first.
    TCDFViewer_Stop(viewer);
    CGlueWindow* window = glue->fCDFWindow;
    glue->fCDFWindow = nullptr;
    CBrowserGlue_CloseWindow(&glue->fBase, window);
    TCDFViewer_Finalize(viewer);
    tova_std_memory_free(viewer);
    glue->fCDFViewer = nullptr;
    glue->fCDFEnded = false;
}

void OperatorGlue_CDFWindowClosing(COperatorGlue* glue, CGlueWindow* window)
{
    // Closed by someone else (the host, the window limit): the viewer stops
    // now and ends on the next step, after its window and pages are gone.
    if (!glue->fCDFViewer || !window || window != glue->fCDFWindow)
        return;
    TCDFViewer_Stop(glue->fCDFViewer);
    glue->fCDFViewer->fWindow = nullptr;
    glue->fCDFWindow = nullptr;
    glue->fCDFEnded = true;
    TBrowser_WakeUpHost(&glue->fBrowser);
}

void OperatorGlue_StepCDFViewer(COperatorGlue* glue)
{
    if (glue->fCDFViewer && !glue->fCDFEnded)
        (void)TCDFViewer_Progress(glue->fCDFViewer);
    if (glue->fCDFViewer && (glue->fCDFEnded || (glue->fCDFViewer->fFlag & TOVA_CDF_FLAG_ENDED)))
        OperatorGlue_CloseCDFViewer(glue);
}

int32_t OperatorGlue_CDFViewerCommand(COperatorGlue* glue, TBrowserCommand* command, TBrowserAnswer* answer)
{
    TCDFViewer* viewer = glue->fCDFViewer;
    if (!viewer)
        return 0;
    if (command->fType == TOVA_BRCOMMAND_CDF_RESULT) {
        // Closed on the next step, not while the browser hands out its
        // commands.
        glue->fCDFEnded = true;
        return 0;
    }
    if (command->fType != TOVA_BROWSER_CMD_SETLOCATION || command->fWindow != viewer->fWindow)
        return 0;
    // The user's navigation in the viewer's window is the viewer's to load;
    // its requests carry the browser's own user agent, so none is added.
    answer->fAnswer = 1;
    answer->fWord2 = nullptr;
    return TCDFViewer_HandleCommand(viewer, command, answer);
}
