// Browser pane: asking for a location, and the load the host allowed.
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_pmaker.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_netdoc.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libinet/tova_urlstring.h"

namespace {

constexpr uint32_t kRequest_NoReferrer = 0x2000000u;
constexpr uint32_t kRequest_NoCookies = 0x4000000u;
// Requests of a window with this flag are marked so that the network can tell them apart.
constexpr uint32_t kWindow_MarksRequests = 0x80u;
constexpr uint32_t kRequest_FromMarkedWindow = 0x10000000u;
constexpr uint32_t kWindow_DefersLoads = 0x8u;
// A content with this flag is not read by the page of the pane it goes to.
constexpr uint32_t kContent_StopsNetDocs = 0x400000u;
constexpr uint32_t kRequest_ByUser = 0x1u;
constexpr uint32_t kRequest_SameDocument = 0x2u;
constexpr uint32_t kRequest_HowMask = TOVA_CONTENT_CACHEMODE_MASK;
constexpr uint32_t kBy_SameDocumentWish = 0x4000u;
constexpr uint32_t kBy_Reload = TOVA_CONTENT_BY_RELOAD;
constexpr uint32_t kNext_SameDocumentAsked = 0x100000u;

// The view to the element the content's fragment names (the top when it
// names none); it waits for the element's box to be placed.
void ScrollToFragment(TBrowserPane* pane)
{
    if (TPageLayout* layout = TBrowserPane_PageLayout(pane))
        (void)TPageLayout_PositionAtFragment(layout, tova_true);
}

}  // namespace

void TBrowserPane_SetupContentRequest(TBrowserPane* pane, TContentRequest* request)
{
    if (!pane || !request)
        return;
    // What the user allows now, not what the pane was made with, goes with the request.
    TBrowserPane_RefreshOptions(pane);
    if (TBrowser* browser = TBrowserPane_Browser(pane); browser && browser->fPaneClass.fRequestSetup) {
        browser->fPaneClass.fRequestSetup(pane, request);
        return;
    }
    const uint32_t display = pane->fSettings.fDisplayFlags;
    uint32_t flag = request->fFlag & ~(kRequest_NoReferrer | kRequest_NoCookies);
    if (!(display & kWindowDisplay_SendCookies))
        flag |= kRequest_NoCookies;
    if (!(display & kWindowDisplay_SendReferrers))
        flag |= kRequest_NoReferrer;
    if (pane->fWindow && (pane->fWindow->fWindowFlags & kWindow_MarksRequests))
        flag |= kRequest_FromMarkedWindow;
    request->fFlag = flag;
    // The host's communication log is kept per window: what the network
    // says about the request belongs to the window that asked.
    request->fRequester = TBrowserPane_Window(pane);
}

int32_t TBrowserPane_RequestLocation(TBrowserPane* pane, TBrowserPane* requester, TContentRequest* request, void* item,
                                     const TRequestOrigin* origin)
{
    if (!pane || !request)
        return TOVA_E_INVAL;
    // A window that hands its loads over (a viewer) lets the host load the
    // URL itself; the request stays the caller's and the pane is untouched.
    if (pane->fWindow && (pane->fWindow->fWindowFlags & kWindow_DefersLoads)) {
        TBrowserSetLocation record{};
        record.fPane = pane;
        record.fOwnLoad = 1;
        if (!TBrowserCommand_CopyURL(TContentRequest_URL(request), &record.fURL))
            return TOVA_E_NOMEM;
        // A form's data goes along with its method: the host's load would
        // otherwise lose it.
        if (TContentRequest_Method(request) == TOVA_CONTENT_METHOD_POST && TContentRequest_PostData(request)) {
            record.fValue = TOVA_CONTENT_METHOD_POST;
            record.fPost = TPostData_Ref(TContentRequest_PostData(request));
        }
        return TBrowser_PostSetLocation(TBrowserPane_Browser(pane), 0, &record) ? 0 : TOVA_E_NOMEM;
    }
    // A javascript: URL loads nothing: its script runs in the pane's page.
    if (const TURLString url = TContentRequest_URL(request); url) {
        const TURLStringText text(url);
        if (tova_ss_iprefix_cs(text.Text(), text.Length(), "javascript:")) {
            TBrowser* browser = TBrowserPane_Browser(pane);
            tova_bool not_handled = tova_true;
            const int32_t filtered =
                browser && browser->fPaneClass.fScriptURL
                    ? browser->fPaneClass.fScriptURL(pane->fScriptContext, pane, requester, request, origin,
                                                     &not_handled)
                    : 0;
            if (!not_handled)
                return filtered;
            TPageDepot* depot = TBrowserPane_PageDepot(pane);
            TPageThread* thread = nullptr;
            const int32_t queued = TPageDepot_RunSchemeScript(
                pane->fScriptContext, text.Text(), text.Length(), 0,
                depot ? TPageDepot_DocumentCharset(depot, 1) : TOVA_CHARSET_UTF_8, origin, &thread);
            return queued == TOVA_E_NOMEM ? TOVA_E_NOMEM : 0;
        }
    }
    TBrowserPane_SetupContentRequest(pane, request);
    return TBrowser_PostLoadRequest(TBrowserPane_Browser(pane), pane, requester, request, item, tova_pix_nil, origin)
               ? 0
               : TOVA_E_NOMEM;
}

namespace {

// The URL with the form data as its query (in place of one it had; its
// fragment is left out); none without memory.
TFixedString QueryLocation(TFixedString url, TPostData* post)
{
    tova_vhandle data = tova_vhandle_nil;
    int32_t length = 0;
    if (TPostData_MakeData(post, &data, &length) != TOVA_E_OK)
        return tova_handle_nil;
    TURLStringText text(url);
    int32_t base = 0;
    while (base < text.Length() && text.Text()[base] != '?' && text.Text()[base] != '#')
        ++base;
    TFixedString made = tova_handle_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    if (auto* joined = static_cast<char*>(tova_std_memory_alloc(base + 1 + length))) {
        std::memcpy(joined, text.Text(), size_t(base));
        joined[base] = '?';
        if (length > 0) {
            TovaLocked<const char, tova_vhandle> bytes(data);
            std::memcpy(joined + base + 1, bytes.get(), size_t(length));
        }
        made = FixedString_NewSS(joined, base + 1 + length);
        tova_std_memory_free(joined);
    }
    tova_std_vhandle_free(data);
    return made;
}

}  // namespace

int32_t TBrowserPane_LoadLocation(TBrowserPane* pane, TFixedString url, int32_t method, TPostData* post,
                                  uint32_t flags)
{
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (!browser || !url)
        return TOVA_E_INVAL;
    TFixedString query = tova_handle_nil;
    if (post && method != TOVA_CONTENT_METHOD_POST) {
        query = QueryLocation(url, post);
        if (!query)
            return TOVA_E_NOMEM;
        url = query;
        post = nullptr;
    }
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithURL(&request, &browser->fContentClass, flags,
                                                     post ? TOVA_CONTENT_METHOD_POST : TOVA_CONTENT_METHOD_GET,
                                                     tova_handle_nil, url, int32_t(TOVA_CHARSET_UTF_8), nullptr);
    if (query)
        (void)TFixedString_Delete(query);
    if (made != TOVA_E_OK)
        return TOVA_E_NOMEM;
    if (post && !TContentRequest_AttachPostData(&request, post)) {
        TContentRequest_Tidy(&request);
        return TOVA_E_NOMEM;
    }
    TBrowserPane_SetupContentRequest(pane, &request);
    const int32_t posted = TBrowser_PostLoadRequest(browser, pane, nullptr, &request, nullptr, tova_pix_nil, nullptr);
    TContentRequest_Tidy(&request);
    return posted ? 0 : TOVA_E_NOMEM;
}

int32_t TBrowserPane_RequestLocationInTarget(TBrowserPane* pane, const char* target, int32_t kind,
                                             TContentRequest* request, void* item)
{
    if (!pane || !request)
        return TOVA_E_INVAL;
    TBrowserPane_SetupContentRequest(pane, request);
    return TBrowser_PostOpenWindow(TBrowserPane_Browser(pane), pane, target, tova_handle_nil, kind, request, item,
                                   nullptr, nullptr, nullptr)
               ? 0
               : TOVA_E_NOMEM;
}

namespace {

int32_t StartConfirmedRequest(TBrowserPane* pane, TContentRequest* request, const TRequestOrigin* origin,
                              tova_bool* outTaken)
{
    TBrowser* browser = TBrowserPane_Browser(pane);
    // The pane's page maker, or the browser's default one, may still turn the load down.
    tova_bool approved = tova_true;
    const int32_t vetted = TPageMaker_VetLoad(pane->fPageMaker, TBrowser_DefaultPageMakerClass(browser), pane,
                                              request, origin, &approved);
    if (vetted == TOVA_E_NOMEM || !approved)
        return vetted;
    if (request->fFlag & kRequest_SameDocument) {
        const int32_t moved = TBrowserPane_MoveInDocument(pane, request);
        if (moved == 0)
            return 0;
        (void)TBrowser_PostLoadError(browser, pane, moved, -1, TContentRequest_URL(request),
                                     TContentRequest_By(request) & 0xFFF000u, 0, tova_true);
        return moved;
    }
    // After a memory shortage the page shown gives its memory to this one.
    // A link to another part of the multipart document the pane shows is
    // served by its multi-content: the request's clone of the page keeps it.
    TContent* content = nullptr;
    if (pane->fWindow && pane == &pane->fWindow->fRootPane)
        (void)TBrowser_ClearForNextLoad(browser, pane->fWindow);
    // A frame is part of the page that holds it, so a page from the network
    // gets no file in one, as it gets none as a picture; what the user
    // opens himself names no page and loads.
    const bool refused = pane->fPage.fParent &&
                         TContentRequest_ReadsFileForOtherPage(request, TBrowser_URLSettings(browser), tova_false);
    int32_t result = refused ? TOVA_E_NOTSUPPORTED
                     : browser->fPaneClass.fOpenRequest
                         ? browser->fPaneClass.fOpenRequest(pane, request, &content)
                         : TContent_OpenRequest(&browser->fContentClass, request, &content);
    if (result == TOVA_E_OK && content) {
        if (TBrowserPageParts* parts = pane->fParts;
            (content->fFlag & kContent_StopsNetDocs) && parts && (parts->fState & kBrowserPage_NetDocStarted))
            TNetDocChain_Stop(&parts->fNetDocs);
        // The shown page stops loading for the one confirmed.
        TBrowserPane_ApplyStop(pane, TOVA_PANE_ABORT, tova_false);
        TBrowserPane_SetContent(pane, content);
        TRequestOrigin_Copy(&pane->fNextOrigin, origin);
        *outTaken = tova_true;
        return 0;
    }
    // A new frame whose request failed still shows a page: the empty one.
    if (result != TOVA_E_NOMEM && (pane->fPage.fFlags & TOVA_PANE_NEWFRAME) &&
        TBrowserPane_LoadBlank(pane, tova_handle_nil, 0x100000u)) {
        pane->fNextFlag |= TOVA_PANE_NEXT_BLANK_FOR_NEW;
        *outTaken = tova_true;
    }
    (void)TBrowser_PostLoadError(browser, pane, result, -1, TContentRequest_URL(request),
                                 TContentRequest_By(request) & 0xFFF000u, 0, tova_true);
    return result;
}

}  // namespace

int32_t TBrowserPane_StartRequest(TBrowserPane* pane, TContentRequest* request, const TRequestOrigin* origin,
                                  tova_pix historyEntry, tova_bool* outTaken)
{
    *outTaken = tova_false;
    if (historyEntry) {
        if (!(TContentRequest_By(request) & TOVA_CONTENT_BY_HISTORY))
            tovaDebugAssertFailPeer("(TContentRequest_By(in_req) & TOVA_CONTENT_BY_HISTORY) != TOVA_FLAG_NONE",
                                    __FILE__, __LINE__, nullptr, nullptr);
        pane->fHistoryEntry = historyEntry;
    }
    // A pane waiting for reuse ignores what was confirmed for it.
    if (pane->fPage.fFlags & TOVA_PANE_WAITING_REUSE)
        return 0;
    const int32_t result = StartConfirmedRequest(pane, request, origin, outTaken);
    // The entry stays with the next content it is shown with; a history load
    // that went nowhere (or moved within the page) is through with it.
    if (historyEntry && (result != 0 || !*outTaken))
        TBrowserPane_ForgetHistoryLoad(pane);
    return result;
}

namespace {

// The content module's registry test of the same-document check: a type
// whose documents are parts of a container (a multipart) is compared through
// its reference URL. The least content module keeps no reference of its own
// besides the content's URL.
bool IsReferencedType(const TBrowser* browser, int32_t type)
{
    return browser && browser->fContentClass.fMIMEInfo &&
           MIMEInfo_IDTestFlags(browser->fContentClass.fMIMEInfo, type, TOVA_MIMEFLAG_MULTIPART) != 0;
}

bool IsSameDocumentByURL(TBrowserPane* pane, TContent* content, const TContentRequest* request, uint32_t by)
{
    // A request that only wishes for the check is declined once; the next may move.
    if ((by & TOVA_CONTENT_BY_HISTORY) == kBy_SameDocumentWish && !(pane->fNextFlag & kNext_SameDocumentAsked)) {
        pane->fNextFlag |= kNext_SameDocumentAsked;
        return false;
    }
    if (TContent_URL(content).fId != TContentRequest_URL(request).fId || !request->fFragment ||
        (by & TOVA_CONTENT_BY_MULTICONTENT_ROOT) || (request->fFlag & kRequest_ByUser))
        return false;
    if ((by & kBy_Reload) && content->fFragment && TString_IsEqualTS(request->fFragment, content->fFragment))
        return false;
    if (request->fScheme == TOVA_URLSCHEME_HTTP || request->fScheme == TOVA_URLSCHEME_HTTPS) {
        if (by & TOVA_CONTENT_BY_HISTORY)
            return false;
        // A form sent again moves within the page only when the page is the
        // answer to that same form.
        const TContentSpec* spec = TContent_Spec(content);
        if (request->fMethod == TOVA_CONTENT_METHOD_POST &&
            (!spec || spec->fMethod == TOVA_CONTENT_METHOD_GET || !TPostData_IsEqual(request->fPostData, spec->fPostData)))
            return false;
    }
    return true;
}

bool IsSameDocumentByReference(TContent* content, const TContentRequest* request, uint32_t by)
{
    const uint32_t how = request->fFlag & kRequest_HowMask;
    const bool history = (by & TOVA_CONTENT_BY_HISTORY) != 0;
    const bool fragment = request->fFragment != tova_vhandle_nil;
    if (TContent_URL(content).fId != TContentRequest_URL(request).fId)
        return false;
    if ((by & TOVA_CONTENT_BY_MULTICONTENT_ROOT) && how != TOVA_CONTENT_CACHEMODE_PREFERCACHE)
        return false;
    if ((by & kBy_Reload) || how == TOVA_CONTENT_CACHEMODE_BYPASS)
        return false;
    if (!history && (by & 0x42000u) && !fragment)
        return false;
    return !(history && (by & TOVA_CONTENT_BY_LOCATION) && !fragment);
}

}  // namespace

tova_bool TBrowserPane_IsSameDocument(TBrowserPane* pane, const TContentRequest* request)
{
    TContent* content = pane ? pane->fPageContent : nullptr;
    if (!content || !request)
        return tova_false;
    const uint32_t by = TContentRequest_By(request);
    const bool same = IsReferencedType(TBrowserPane_Browser(pane), TContent_ContentType(content))
                          ? IsSameDocumentByReference(content, request, by)
                          : IsSameDocumentByURL(pane, content, request, by);
    // A request of another serial (another session of the same URL) is never the shown document.
    const TContentSpec* spec = TContent_Spec(content);
    return same && (!spec || spec->fRequestID == request->fRequestID) ? tova_true : tova_false;
}

int32_t TBrowserPane_MoveInDocument(TBrowserPane* pane, TContentRequest* request)
{
    TContent* content = pane->fPageContent;
    if (!content)
        return TOVA_E_INVAL;
    const uint32_t by = TContentRequest_By(request);
    if (!TContent_SetFragment(content, request->fFragment, request->fFragmentCharSet))
        return TOVA_E_NOMEM;
    uint32_t clear = 0x1000u | 0x2000u | 0x10000u | 0x20000u | 0x200000u | 0x400000u | 0x800000u;
    if (by & TOVA_CONTENT_BY_HISTORY)
        clear |= TOVA_CONTENT_BY_HISTORY;
    content->fRequestFlag = (content->fRequestFlag & ~clear) | (by & 0xFFF000u);
    TBrowser* steps_browser = TBrowserPane_Browser(pane);
    if (steps_browser && steps_browser->fPaneSteps == TOVA_PANE_STEPS_OLDER)
        return TBrowserPane_MoveInDocumentOlder(pane, request);
    const bool renovated = (TContent_By(content) & TOVA_CONTENT_BY_MULTICONTENT_ROOT) != 0;
    TBrowserWindow* window = pane->fWindow;
    const tova_pix entry = pane->fHistoryEntry;
    // A step through the history jumps to the place the window left the page at.
    const bool jumped = !renovated && entry;
    if (!renovated && !entry) {
        if (pane->fPage.fFlags & TOVA_PANE_NEWFRAME)
            tovaDebugAssertFailPeer("!(self->fPaneFlag & TOVA_PANE_NEWFRAME)", __FILE__, __LINE__, nullptr, nullptr);
        // Only the root pane's moves are steps of the window's history (frames have no entries of their own).
        if (window && pane == &window->fRootPane && !TBrowserWindow_AddHistoryEntry(window, request))
            return TOVA_E_NOMEM;
    }
    if (jumped && window)
        TBrowserWindow_GoToHistoryEntry(window, entry);
    int32_t posX = 0, posY = 0;
    const bool hasPosition =
        jumped && window && iTBrowserHistory_EntryPosition(&window->fHistory, entry, &posX, &posY);
    TBrowser* browser = TBrowserPane_Browser(pane);
    TPageLayout* layout = TBrowserPane_PageLayout(pane);
    const bool markup = browser && browser->fContentClass.fMIMEInfo &&
                        MIMEInfo_IDTestFlags(browser->fContentClass.fMIMEInfo, TContent_ContentType(content),
                                             TOVA_MIMEFLAG_HTML) != 0;
    if (!markup || !renovated) {
        // The page stays as its scripts left it: made again from its
        // content it would lose their changes and run them again, and a load
        // handler that moves within its page would move it for ever. The
        // view goes to the place the history kept, else to the element the
        // fragment names (a document without elements has no such place).
        (void)TBrowser_PostContentChanged(browser, pane, 1);
        if (!layout)
            return 0;
        if (hasPosition)
            TPageLayout_SetPendingScroll(layout, 0, posX, posY, -1);
        if (!markup) {
            (void)TPageLayout_Reposition(layout, jumped ? tova_true : tova_false);
            return 0;
        }
        if (!hasPosition)
            TPageLayout_SetPendingScroll(layout, 0, -1, -1, -1);
        TPageLayout_CheckFragment(layout);
        (void)TPageLayout_KeepPosition(layout, tova_true);
        return 0;
    }
    // A renovated page is made again from its content: the named element is
    // placed once the page is made.
    pane->fPage.fFlags &= ~uint32_t(TOVA_PANE_ABORT);
    const bool kept = layout != nullptr;
    const int32_t keptX = kept ? layout->fScrollX : -1, keptY = kept ? layout->fScrollY : -1;
    if (!TBrowserPane_Restart(pane))
        return TOVA_E_NOMEM;
    pane->fPendingScroll = tova_false;
    if (hasPosition) {
        pane->fPendingScroll = tova_true;
        pane->fPendingScrollX = posX;
        pane->fPendingScrollY = posY;
    } else if (!jumped && kept) {
        pane->fPendingScroll = tova_true;
        pane->fPendingScrollX = keptX;
        pane->fPendingScrollY = keptY;
    }
    if (TPageLayout* made = TBrowserPane_PageLayout(pane))
        TPageLayout_SetPendingScroll(made, 1, -1, -1, -1);
    TBrowserPane_CheckFragment(pane);
    (void)TBrowser_PostContentChanged(browser, pane, 1);
    return 0;
}

int32_t TBrowserPane_MoveInDocumentOlder(TBrowserPane* pane, TContentRequest* request)
{
    TContent* content = pane->fPageContent;
    TBrowserWindow* window = pane->fWindow;
    TBrowser* browser = TBrowserPane_Browser(pane);
    const bool deck = browser && browser->fContentClass.fMIMEInfo &&
                      MIMEInfo_IDTestFlags(browser->fContentClass.fMIMEInfo, TContent_ContentType(content),
                                           TOVA_MIMEFLAG_WML) != 0;
    const bool renovated = (TContent_By(content) & TOVA_CONTENT_BY_MULTICONTENT_ROOT) != 0;
    bool moved = false;
    if (deck && renovated) {
        // A deck made again stays the history's step it was.
    } else if (const tova_pix entry = pane->fHistoryEntry) {
        // The step through the history reaches its entry, which keeps the view as it is now.
        if (window) {
            TBrowserWindow_GoToHistoryEntry(window, entry);
            (void)TBrowserHistory_RecordCurrent(&window->fHistory);
        }
        pane->fHistoryEntry = tova_pix_nil;
        moved = true;
    } else if (window && pane == &window->fRootPane && !TBrowserWindow_AddHistoryEntry(window, request)) {
        return TOVA_E_NOMEM;
    }
    if (!deck) {
        // Placed again: a step through the history by the positioning step,
        // any other move at the place the fragment names.
        (void)TBrowser_PostContentChanged(browser, pane, 1);
        if (TPageLayout* layout = TBrowserPane_PageLayout(pane)) {
            if (moved)
                (void)TPageLayout_Reposition(layout, tova_true);
            else
                (void)TPageLayout_PositionAtFragment(layout, tova_true);
        }
        return 0;
    }
    if (renovated && window)
        (void)TBrowserHistory_RecordCurrent(&window->fHistory);
    // The deck is made again for the card the fragment names, at the place
    // the pane was at, the focus on the target of the same place.
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    const int32_t focus = depot ? TPageDepot_FocusTargetIndex(depot) : -1;
    const int32_t x = pane->fScrollX, y = pane->fScrollY;
    pane->fPage.fFlags &= ~uint32_t(TOVA_PANE_ABORT);
    // The page made again takes the place as its layout's pending scroll, and
    // the place wins over the fragment's once the page is made.
    pane->fKeptPositions[0][0] = x;
    pane->fKeptPositions[0][1] = y;
    pane->fKeptPositions[0][2] = focus;
    pane->fKeptPositionSet |= 0x1u;
    if (!TBrowserPane_Restart(pane))
        return TOVA_E_NOMEM;
    pane->fPendingScroll = tova_true;
    pane->fPendingScrollX = x;
    pane->fPendingScrollY = y;
    (void)TBrowser_PostContentChanged(browser, pane, 1);
    return 0;
}

void TBrowserPane_CheckFragment(TBrowserPane* pane)
{
    pane->fFragmentPending = pane->fPageContent && TContent_Fragment(pane->fPageContent) ? tova_true : tova_false;
}

void TBrowserPane_ScrollToFragment(TBrowserPane* pane)
{
    pane->fFragmentPending = tova_false;
    if (pane->fPageContent)
        ScrollToFragment(pane);
}

// ---- Security states ------------------------------------------------------------------------

namespace {

// The pane keeps the last state told plus one, so that a zeroed record has told nothing.
constexpr int32_t kSecure_Gone = 6;

bool EndsReports(int32_t state) { return state >= 6 && state <= 8; }

}  // namespace

int32_t TBrowserPane_ContentSecurityState(const TContent* content)
{
    if (!content || !TContent_URL(content))
        return -1;
    if (!TContent_IsHTTPS(content))
        return 0;
    // A secure load is secure once its chain is there; before that it is not known.
    return TContent_CertList(content) ? 1 : -1;
}

void TBrowserPane_ReportSecurity(TBrowserPane* pane, tova_bool ofNext, tova_bool force)
{
    TContent* content = ofNext ? pane->fNextContent : pane->fPageContent;
    int32_t& told = ofNext ? pane->fNextContentSecure : pane->fContentSecure;
    if (!content || !TContent_URL(content))
        return;
    const int32_t last = told - 1;
    int32_t state = TBrowserPane_ContentSecurityState(content);
    if (force && last != -1)
        state = kSecure_Gone;
    if (state == -1 || state == last || EndsReports(last))
        return;
    if (TBrowser_PostSecureState(TBrowserPane_Browser(pane), pane, state, TContent_URL(content)))
        told = state + 1;
}