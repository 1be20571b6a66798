// The browser's MIME handler table: built-in handlers and the pane side.
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"

#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_multipart.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_helperapp.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

constexpr int32_t kUnsupportedType = 6;       // error notice value
constexpr int32_t kUnsupportedLoad = -596;    // load error
constexpr uint32_t kBlankForNewFrame = 0x200000u;
constexpr int32_t kFirstErrorStatus = 400;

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
    // The notice's value is the type: the host tells a download the handset
    // hands to its own application from a content it cannot use at all.
    (void)TBrowser_PostErrorNotice(browser, 2, pane, kUnsupportedType, url.fId, TContent_ContentType(content));
    (void)TBrowser_PostLoadError(browser, pane, kUnsupportedLoad, -1, url, TContent_By(content) & 0xFFF000u, 0,
                                 tova_false);
    TBrowserPane_AbortNextContent(pane, TOVA_PANE_ABORTNEXT_UNSHOWN);
}

// The pane shows a multipart content by one of its parts, opened once the
// whole content is in (the pane's step); without a pane there is nowhere to show it.
int32_t Multipart(TMIMEHandlerTable*, tova_pix, TContent* content, TBrowserPane* pane)
{
    if (!pane || TBrowserPane_NextContent(pane) != content)
        return TOVA_E_NOTFOUND;
    return TBrowserPane_AcceptContent(pane, content, TOVA_MIMEDOC_MULTIPART, 0);
}

// Every built-in type the browser shows and that has no handler yet.
tova_bool SetOwnTypes(TMIMEHandlerTable* table)
{
    constexpr uint32_t kShown = TOVA_MIMEFLAG_TEXT | TOVA_MIMEFLAG_IMAGE | TOVA_MIMEFLAG_XML | TOVA_MIMEFLAG_HTML |
                                TOVA_MIMEFLAG_WML | TOVA_MIMEFLAG_MULTIPART;
    const tova_pix own = TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_OWN, 0);
    if (own == tova_pix_nil)
        return tova_false;
    for (int32_t id = 0; id < TOVA_MIMEID_BUILTIN_COUNT; ++id) {
        if (MIMEInfo_IDTestFlags(table->fMIME, id, kShown) != 0 && TMIMEHandlerTable_Handler(table, id) == tova_pix_nil &&
            !TMIMEHandlerTable_Set(table, id, own, nullptr))
            return tova_false;
    }
    return tova_true;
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
    table->fPane = TMIMEHandlerPaneProcs{TBrowserPane_AcceptContent, HandedOver, Unsupported, PaneLoading, ToHelper};
    const tova_bool made =
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_MARKUP, 0), {10, 11, 39}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_TEXT, 0), {12}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_VIEWERROOT, 0), {TOVA_VIEWERCONTENT_ROOT_TYPE}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_IMAGE, 0), {14, 15, 17, 18}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_RDF, 0), {29}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_RSS, 0), {30}) &&
        SetAll(table, TMIMEHandlerTable_DataHandler(table, TOVA_MIMEDOC_ATOM, 0), {31}) &&
        SetAll(table, TMIMEHandlerTable_ProcHandler(table, Multipart, nullptr, 0), {24, 25, 26, 27}) &&
        SetOwnTypes(table);
    if (!made) {
        TMIMEHandlerTable_Finalize(table);
        return tova_false;
    }
    return tova_true;
}

void TBrowser_FinalizeMIMEHandlerTable(TBrowser* browser) { TMIMEHandlerTable_Finalize(&browser->fMIMEHandlerTable); }

int32_t TBrowserPane_AcceptContent(TBrowserPane* pane, TContent* content, uintptr_t word1, uintptr_t)
{
    if (!pane || !content || pane->fNextContent != content)
        return TOVA_E_INVAL;
    // A type the pages cannot show (a style sheet, an XML document of no kind
    // the browser reads) is unsupported rather than accepted into a blank page.
    const int32_t type = TContent_ContentType(content);
    if (word1 == TOVA_MIMEDOC_OWN && type != TOVA_MIME_UNCERTAIN && !TBrowserPane_BuildsPageOf(pane, word1, type))
        return TOVA_E_NOTFOUND;
    pane->fNextDocument = word1;
    return TOVA_E_OK;
}

tova_bool TBrowserPane_DispatchNextContent(TBrowserPane* pane)
{
    TContent* next = pane ? pane->fNextContent : nullptr;
    TBrowser* browser = next ? TBrowserPane_Browser(pane) : nullptr;
    if (!browser)
        return tova_false;
    // Asked again while the old page's unload handlers run: the answer stands.
    if (pane->fNextDocument != 0)
        return tova_true;
    if (const TBrowserPaneArrivalProc arrival = browser->fPaneClass.fArrival) {
        const int32_t decided = arrival(pane, next, TBrowserPane_HandleNextContent);
        if (decided == -1 && pane->fNextContent == next)
            TBrowserPane_AbortNextContent(pane, TOVA_PANE_ABORTNEXT_UNSHOWN);
        return decided > 0 && pane->fNextContent == next ? tova_true : tova_false;
    }
    return TBrowserPane_HandleNextContent(pane);
}

tova_bool TBrowserPane_HandleNextContent(TBrowserPane* pane)
{
    TContent* next = pane ? pane->fNextContent : nullptr;
    TBrowser* browser = next ? TBrowserPane_Browser(pane) : nullptr;
    if (!browser)
        return tova_false;
    // An error answer that announces no body has no type worth refusing: it
    // goes where a page's empty answer is told apart (its error page, or the
    // page before staying), not to a notice of an unsupported type over a
    // blank window.
    if (TContent_StatusCode(next) >= kFirstErrorStatus && TContent_ContentLength(next) == 0)
        return TBrowserPane_AcceptContent(pane, next, TOVA_MIMEDOC_MARKUP, 0) == TOVA_E_OK;
    const int32_t type = TContent_ContentType(next);
    TMIMEHandlerTable* table = &browser->fMIMEHandlerTable;
    // A type not yet told apart is shown as it turns out; a plug-in class
    // that shows its type as a document takes it unless the type has a
    // handler of its own.
    if (type == TOVA_MIME_UNCERTAIN ||
        (TMIMEHandlerTable_Handler(table, type) == tova_pix_nil && TNSPlugin_ShowsDocuments(browser, type)))
        return TBrowserPane_AcceptContent(pane, next, type == TOVA_MIME_UNCERTAIN ? TOVA_MIMEDOC_OWN : TOVA_MIMEDOC_PLUGIN,
                                          0) == TOVA_E_OK;
    (void)TMIMEHandlerTable_HandleContent(table, type, next, pane);
    return pane->fNextContent == next && pane->fNextDocument != 0 ? tova_true : tova_false;
}
