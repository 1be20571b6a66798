// The browser's MIME handler table: built-in handlers and the pane side.
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"

#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_multipart.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

constexpr int32_t kUnsupportedType = 6;       // error notice value
constexpr int32_t kUnsupportedLoad = -596;    // load error
constexpr int32_t kEndUnsupported = 3;        // end of loading: nothing shows the content
constexpr uint32_t kBlankForNewFrame = 0x200000u;

TBrowser* BrowserOf(TBrowserPane* pane) { return TBrowserPane_Browser(pane); }

TContent* PaneLoading(TBrowserPane* pane) { return TBrowserPane_NextContent(pane); }

int32_t ToHelper(TBrowser* browser, TContent* content)
{
    const int32_t started = THelperApp_StartStream(&browser->fHelperApp, content);
    if (started != TOVA_E_OK)
        return started;
    (void)THelperApp_Progress(&browser->fHelperApp);
    return TOVA_E_OK;
}

// The helper reads on through its own stream: the pane lets the content go without aborting it.
int32_t HandedOver(TBrowserPane* pane, TContent*)
{
    TBrowserPane_AbortNextContent(pane, TOVA_PANE_ABORTNEXT_HANDEDOVER);
    if ((pane->fPage.fFlags & TOVA_PANE_NEWFRAME) == 0)
        return TOVA_E_OK;
    // A new frame still shows a page, else its frameset has a hole.
    if (!TBrowserPane_LoadBlank(pane, tova_handle_nil, kBlankForNewFrame))
        return TOVA_E_NOMEM;
    pane->fNextFlag |= TOVA_PANE_NEXT_BLANK_FOR_NEW;
    return TOVA_E_OK;
}

void Unsupported(TBrowserPane* pane, TContent* content)
{
    TBrowser* browser = BrowserOf(pane);
    const TURLString url = TContent_URL(content);
    (void)TBrowser_PostErrorNotice(browser, 2, pane, kUnsupportedType, url.fId, 0);
    (void)TBrowser_PostLoadError(browser, pane, kUnsupportedLoad, -1, url, TContent_By(content) & 0xFFF000u, 0,
                                 tova_false);
    TBrowserPane_AbortNextContent(pane, kEndUnsupported);
}

int32_t Multipart(TMIMEHandlerTable* table, tova_pix, TContent* content, TBrowserPane* pane)
{
    return TBrowser_MultipartHandler(table->fBrowser, content, pane);
}

tova_bool SetAll(TMIMEHandlerTable* table, tova_pix handler, std::initializer_list<int32_t> ids)
{
    if (handler == tova_pix_nil)
        return tova_false;
    for (const int32_t id : ids) {
        if (!TMIMEHandlerTable_Set(table, id, handler, nullptr))
            return tova_false;
    }
    return tova_true;
}

}  // namespace

TMIMEHandlerTable* TBrowser_MIMEHandlerTable(TBrowser* browser) { return &browser->fMIMEHandlerTable; }

tova_bool TBrowser_InitMIMEHandlerTable(TBrowser* browser)
{
    TMIMEHandlerTable* table = &browser->fMIMEHandlerTable;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    if (!TMIMEHandlerTable_Initialize(table, TBrowser_ItemTree(browser), &browser->fMIMEInfo, browser))
        return tova_false;
    table->fPane = TMIMEHandlerPaneProcs{nullptr, HandedOver, Unsupported, PaneLoading, ToHelper};
    const tova_bool made =
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_MARKUP, 0), {10, 11, 39}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_TEXT, 0), {12}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_VIEWERROOT, 0), {TOVA_MIME_VIEWERROOT}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_IMAGE, 0), {14, 15, 17, 18}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_RDF, 0), {29}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_RSS, 0), {30}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_ATOM, 0), {31}) &&
        SetAll(table, TMIMEHandlerTable_ProcHandler(table, Multipart, nullptr, 0), {24, 25, 26, 27});
    if (!made) {
        TMIMEHandlerTable_Finalize(table);
        return tova_false;
    }
    return tova_true;
}

void TBrowser_FinalizeMIMEHandlerTable(TBrowser* browser) { TMIMEHandlerTable_Finalize(&browser->fMIMEHandlerTable); }
