// Host layer: visits and history kept when the browser ends and read back when it starts again.
#include "application/win32/sk3atx/startup/sk3atx_BrowserData.h"

#include <cstring>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "platform/sys/debug.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_visitsave.h"

namespace {

TBrowserWindow* ActiveWindow(CBrowserGlue* glue)
{
    return glue->fActiveWindow ? glue->fActiveWindow->fCoreWindow : nullptr;
}

// The block copied into the host's memory and freed; nil when there is none
// or no room.
uint8_t* TakeBlock(tova_vhandle block, int32_t length)
{
    uint8_t* kept = block && length > 0 ? static_cast<uint8_t*>(HostMem_Alloc(length)) : nullptr;
    if (kept) {
        TovaLocked<const uint8_t, tova_vhandle> data(block);
        std::memcpy(kept, data.get(), size_t(length));
    }
    if (block)
        tova_std_vhandle_free(block);
    return kept;
}

void Refused(const char* what, int32_t result)
{
    plat::DebugPrintf("The %s kept from the last run was refused (result %d): it is damaged or of another "
                      "version, and the browser starts without it.\n",
                      what, result);
}

int32_t StepOf(const TBrowserHistory& history)
{
    int32_t step = 0;
    for (const TBrowserHistoryEntry* e = history.fHeadEntry; e && e != history.fCurrentEntry; e = e->fNext)
        ++step;
    return step;
}

}  // namespace

void BrowserData_Forget(CBrowserGlue* glue)
{
    TGlueKeptData& kept = glue->fKeptData;
    if (kept.fVisits)
        HostMem_Free(kept.fVisits);
    if (kept.fHistory)
        HostMem_Free(kept.fHistory);
    kept = TGlueKeptData{};
}

void BrowserData_Save(CBrowserGlue* glue)
{
    BrowserData_Forget(glue);
    TBrowser* browser = CBrowserGlue_Browser(glue);
    if (!browser)
        return;
    TGlueKeptData& kept = glue->fKeptData;
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    const int32_t visits = TBrowser_VisitSerialize(browser, &block, &length);
    kept.fVisits = visits == TOVA_E_OK ? TakeBlock(block, length) : nullptr;
    kept.fVisitLength = kept.fVisits ? length : 0;
    if (visits != TOVA_E_OK || (length > 0 && !kept.fVisits))
        plat::DebugOutput("The visited links could not be kept for the next start.\n");
    TBrowserWindow* window = ActiveWindow(glue);
    if (!window || !window->fHistory.fHeadEntry)
        return;
    kept.fHistoryStep = StepOf(window->fHistory);
    block = tova_vhandle_nil;
    length = 0;
    const int32_t history = TBrowser_WindowSerializeHistory(browser, window, &block, &length);
    kept.fHistory = history == TOVA_E_OK ? TakeBlock(block, length) : nullptr;
    kept.fHistoryLength = kept.fHistory ? length : 0;
    if (!kept.fHistory)
        plat::DebugOutput("The history could not be kept for the next start.\n");
}

void BrowserData_Load(CBrowserGlue* glue)
{
    TBrowser* browser = CBrowserGlue_Browser(glue);
    TBrowserWindow* window = ActiveWindow(glue);
    const TGlueKeptData kept = glue->fKeptData;
    if (!browser)
        return;
    if (kept.fVisits) {
        const int32_t result = TBrowser_VisitDeserialize(browser, kept.fVisits, kept.fVisitLength);
        if (result != TOVA_E_OK) {
            // What came before the fault would be a store cut at a place nobody chose.
            TBrowserVisit_ClearAll(&browser->fBrowserWindowClass.fVisits);
            Refused("visited-link store", result);
        }
    }
    if (kept.fHistory && window) {
        const int32_t result = TBrowser_WindowDeserializeHistory(browser, window, kept.fHistory, kept.fHistoryLength);
        if (result != TOVA_E_OK) {
            Refused("history", result);
        } else if (kept.fHistoryStep > 0 && kept.fHistoryStep < window->fHistory.fLength) {
            // The history came back at its oldest step; the window goes on to
            // the one it was on, whose page replaces the oldest one's load.
            TBrowser_CancelPaneLoadsOfCode(browser, &window->fRootPane, TOVA_BROWSER_CMD_LOAD);
            window->fHistory.fPendingEntry = nullptr;
            TBrowser_WindowHistoryBackForw(browser, window, kept.fHistoryStep);
        }
    }
    BrowserData_Forget(glue);
}
