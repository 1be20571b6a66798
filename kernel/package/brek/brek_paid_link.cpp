// The operator glue's side of a paid download: a marked link of a
// charge-confirmation page starts it, and the host ends its session.
#include "package/brek/brek_operator_glue.h"

#include "package/brek/tova_ppvdownloader.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

tova_bool OperatorGlue_StartPaidDownload(COperatorGlue* glue, const TBrowserCommand* command)
{
    if (!glue || !glue->fDownloaderMade || !TPPVDownloader_IsChargeCommand(command, nullptr))
        return tova_false;
    TPPVStartInfo start;
    TPPVStartInfo_Initialize(&start, &glue->fBrowser);
    int32_t result = TPPVDownloader_PrepareStart(0, command, command->fWindow, &start);
    TPPVSession* session = nullptr;
    if (result == TOVA_E_OK)
        result = TPPVDownloader_Start(&glue->fPaidDownloader, &start, &session);
    TPPVStartInfo_Finalize(&start);
    // A link followed while another paid download runs leaves that one alone.
    if (result != TOVA_E_OK)
        tovaDebugPrintfPeer("paid download: not started (%d)\n", int(result));
    return tova_true;
}

void OperatorGlue_PaidNotice(COperatorGlue* glue, int32_t type, int32_t kind, TPPVSession* told)
{
    if (!glue || !glue->fDownloaderMade)
        return;
    // The stop names no session: it is the one that could not be told.
    TPPVSession* session = glue->fPaidDownloader.fSession;
    if (!session || (type == TOVA_PPV_CMD_NOTIFY && told != session))
        return;
    // The confirmation the host would ask for and the request that would
    // follow it are the operator package's own, which nothing here gives:
    // a session that comes to rest is ended, so that the next marked link
    // finds the downloader free.
    const bool rests = type == TOVA_PPV_CMD_STOP ||
                       (type == TOVA_PPV_CMD_NOTIFY && (kind == 1 || kind == 3 || kind == 5 || kind == 7));
    if (rests) {
        tovaDebugPrintfPeer("paid download: ended at notice %d\n", int(kind));
        TPPVDownloader_EndSession(&glue->fPaidDownloader, session);
    }
}
