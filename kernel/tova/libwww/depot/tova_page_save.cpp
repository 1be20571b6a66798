// Page save: progress state, page-save records, display height and pane
// source of windows and panes.
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/depot/tova_page_save_multi.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libssl/tova_ssl_hooks.h"

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libinet/content/tova_usercontent.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_winframe.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

#include <strings.h>

#include <cstring>

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
constexpr uint32_t kMake_Certificates = 0x200000u;
constexpr uint32_t kInclusion_NotSaved = 0x2u;

// The inclusion kinds a make may leave out, by their flag.
constexpr struct {
    uint32_t fFlag;
    int32_t fKind;
} kLeftOutKinds[] = {
    {TOVA_PAGESAVE_MAKE_NO_IMAGES, TOVA_PAGEINCL_TYPE_IMAGE},
    {TOVA_PAGESAVE_MAKE_NO_STYLES, TOVA_PAGEINCL_TYPE_STYLE},
    {TOVA_PAGESAVE_MAKE_NO_SCRIPTS, TOVA_PAGEINCL_TYPE_SCRIPT},
    {TOVA_PAGESAVE_MAKE_NO_NPSTREAMS, TOVA_PAGEINCL_TYPE_NPSTREAM},
    {TOVA_PAGESAVE_MAKE_NO_OBJECTS, TOVA_PAGEINCL_TYPE_OBJECT},
};

bool LeftOut(int32_t kind, uint32_t flags)
{
    for (const auto& k : kLeftOutKinds)
        if (k.fKind == kind && (flags & k.fFlag))
            return true;
    return false;
}

// The fields of the response header an archive keeps: the status line,
// then Content-Type, ETag and Last-Modified (as selected) with a closing
// blank line; none when the header has none of them. -6 without memory.
int32_t FilteredHeader(TString header, bool full, TString* out)
{
    *out = tova_vhandle_nil;
    static constexpr const char* kNames[] = {"Content-Type:", "ETag:", "Last-Modified:"};
    const int32_t count = full ? 3 : 1;
    TovaLocked<const char, tova_vhandle> text(header);
    const int32_t length = TString_Length(header);
    TTextSlice values[3] = {};
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        TInetHeaderScan scan{{text.get(), length}, {}, {}};
        if (tova_inet_find_http_headerX(&scan, kNames[i], int32_t(std::strlen(kNames[i])) - 1)) {
            values[i] = scan.fValue;
            any = true;
        }
    }
    if (!any)
        return TOVA_E_OK;
    TString made = String_NewSS(nullptr, 0);
    if (!made)
        return TOVA_E_NOMEM;
    bool ok = true;
    if (full && length > 5 && std::strncmp(text.get(), "HTTP/", 5) == 0) {
        const char* end = static_cast<const char*>(std::memchr(text.get(), '\n', size_t(length)));
        const int32_t line = end ? int32_t(end - text.get()) + 1 : length;
        ok = TString_AppendSS(made, text.get(), line);
        if (ok && !end)
            ok = TString_AppendCS(made, "\r\n");
    }
    for (int32_t i = 0; ok && i < count; ++i) {
        if (!values[i].s)
            continue;
        ok = TString_AppendCS(made, kNames[i]) && TString_AppendCS(made, " ") &&
             TString_AppendSS(made, values[i].s, values[i].len) && TString_AppendCS(made, "\r\n");
    }
    ok = ok && TString_AppendCS(made, "\r\n");
    if (!ok) {
        tova_std_vhandle_free(made);
        return TOVA_E_NOMEM;
    }
    *out = made;
    return TOVA_E_OK;
}

// The item's header: the response header whole when asked or when the type
// carries its header raw, else its chosen fields, else a one-line
// Content-Type so that the page read back takes its type. -6 without memory.
int32_t SetHeader(TBrowser* browser, TBrowserPageSaveItem* item, const TContent* content, uint32_t flags, bool raw)
{
    const TContentSpec* spec = TContent_Spec(content);
    const TString header = spec && spec->fCoreSpec ? spec->fCoreSpec->fHeader : tova_vhandle_nil;
    if (header && TString_Length(header) > 0 && ((flags & TOVA_PAGESAVE_MAKE_WHOLE_HEADERS) || raw)) {
        item->fHeader = header;
        item->fHeaderAllocated = tova_false;
    } else if (header && TString_Length(header) > 0) {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        TString made = tova_vhandle_nil;
        const int32_t err = FilteredHeader(header, (flags & TOVA_PAGESAVE_MAKE_VALIDATOR_HEADERS) != 0, &made);
        if (err != TOVA_E_OK)
            return err;
        item->fHeader = made;
        item->fHeaderAllocated = made ? tova_true : tova_false;
    } else if (const char* name = MIMEInfo_IDToCS(&browser->fMIMEInfo, item->fType); name && *name) {
        // One line only: the archive's readers take the type from it.
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        TString made = String_NewSS(nullptr, 0);
        if (!made || !TString_AppendCS(made, "Content-Type: ") || !TString_AppendCS(made, name) ||
            !TString_AppendCS(made, "\r\n")) {
            if (made)
                tova_std_vhandle_free(made);
            return TOVA_E_NOMEM;
        }
        item->fHeader = made;
        item->fHeaderAllocated = tova_true;
    }
    item->fHeaderLength = item->fHeader ? TString_Length(item->fHeader) : 0;
    return TOVA_E_OK;
}

// Adds the content as the next item (`fill`), or only says whether it would
// (1 or 0); -6 without memory.
int32_t TBrowserPageSaveInfo_iAddContent(TBrowser* browser, TBrowserPageSaveInfo* info, TContent* content, bool top,
                                         bool fill, uint32_t flags)
{
    if (!content || !TContent_IsComplete(content) || TContent_CurrentLength(content) < 1 || !TContent_Content(content))
        return 0;
    const TPageSaveProcs* procs = info->fProcs;
    const bool accepted = procs && procs->fFilterProc
                              ? procs->fFilterProc(info, content, int32_t(flags), top ? tova_true : tova_false) != 0
                              : TBrowserPageSaveInfo_StandardFilter(info, content, int32_t(flags),
                                                                    top ? tova_true : tova_false) != 0;
    if (!accepted)
        return 0;
    if (!fill)
        return 1;
    TBrowserPageSaveItem* item = &info->fItem[info->fItems];
    TBrowserPageSaveItem_Tidy(item, tova_false, tova_true);
    // A type that carries its header raw keeps the type the network named.
    const TContentSpec* loaded = TContent_Spec(content);
    const int32_t coreType = loaded && loaded->fCoreSpec ? loaded->fCoreSpec->fContentType : -1;
    const bool raw = coreType >= 0 && MIMEInfo_IDTestFlags(&browser->fMIMEInfo, coreType, TOVA_MIMEFLAG_DRM);
    item->fType = raw ? coreType : TContent_ContentType(content);
    // A resource the network sent from elsewhere is saved under the URL the
    // page asked for (the page itself under the one it shows), so that the
    // page read back finds it by the other URL too.
    const TContentSpec* spec = TContent_Spec(content);
    const TFixedString current = TContent_URL(content);
    const TFixedString first = spec && spec->fInitialURL && spec->fInitialURL.fId != current.fId ? spec->fInitialURL
                                                                                                : tova_handle_nil;
    item->fURL = first && !top ? first : current;
    item->fURLLength = TFixedString_Length(item->fURL);
    item->fContent = TContent_Content(content);
    item->fContentLength = TContent_CurrentLength(content);
    item->fEntityLength = TContent_EntityLength(content);
    // The item keeps when the network sent it and how long it stays fresh.
    if (const TContentCoreSpec* core = loaded ? loaded->fCoreSpec : nullptr) {
        TContentCoreSpec_Time(core, &item->fTime);
        item->fContentFlags = core->fFlag & kPageSave_ItemContentFlags;
        TContentCoreSpec_Expires(core, &item->fExpiryKind, &item->fExpiryTime);
    }
    if (item->fTime.day == 0 && item->fTime.msec == 0)
        (void)tova_time_now(&item->fTime);
    ++info->fItems;
    if (const int32_t err = SetHeader(browser, item, content, flags, raw); err != TOVA_E_OK)
        return err;
    // A text keeps the name of the set its response header gave it.
    if (const int32_t charset = TContent_HeaderCharSet(content);
        charset >= 0 && procs && MIMEInfo_IDTestFlags(&browser->fMIMEInfo, item->fType, TOVA_MIMEFLAG_TEXT)) {
        if (const TCharSetInfo* set = CharSetInfo_IDToInfo(charset))
            item->fCharsetName = TCharSetInfo_Name(set);
    }
    if (first && !TAliasURLTable_Add(&info->fAliases, item->fURL, top ? first : current, TOVA_ALIAS_URL_TYPE_ORIGINAL))
        return TOVA_E_NOMEM;
    // A page from a secure server keeps the server's chain, so that the page
    // read back still tells who sent it.
    if (const TCertList* certs = (flags & kMake_Certificates) ? TContent_CertList(content) : nullptr;
        certs && TCertList_Length(certs) > 0) {
        item->fCerts = TCertList_Serialize(certs);
        if (!item->fCerts)
            return TOVA_E_NOMEM;
        item->fCertLength = TCertList_SerializedSize(certs);
    }
    return 1;
}

// The pane's document, counted or filled: 1 or 0, -6 without memory. A
// pane not started has nothing to save.
int32_t TBrowserPageSaveInfo_iAddPane(TBrowser* browser, TBrowserPageSaveInfo* info, TBrowserPane* pane, bool top,
                                      bool fill, uint32_t flags)
{
    if (!(pane->fPage.fFlags & TOVA_PANE_STARTED))
        return 0;
    return TBrowserPageSaveInfo_iAddContent(browser, info, pane->fPageContent, top, fill, flags);
}

// The pane's loaded inclusions, counted or filled, but those of a kind the
// flags leave out; -6 without memory.
int32_t TBrowserPageSaveInfo_iAddInclusions(TBrowser* browser, TBrowserPageSaveInfo* info, TBrowserPane* pane,
                                            bool fill, uint32_t flags)
{
    TPageDepot* depot = (pane->fPage.fFlags & TOVA_PANE_STARTED) ? TBrowserPane_PageDepot(pane) : nullptr;
    struct Walk {
        TBrowser* fBrowser;
        TBrowserPageSaveInfo* fInfo;
        bool fFill;
        uint32_t fFlags;
        int32_t fCount;
    } walk{browser, info, fill, flags, 0};
    if (depot)
        (void)TPageDepot_FindInclusion(
            depot, tova_pix_nil,
            [](TPageDepot* d, tova_pix pix, TPageInclusion* inclusion, void* user) -> int32_t {
                auto* w = static_cast<Walk*>(user);
                if (w->fCount < 0 || (inclusion->fInclusionFlag & kInclusion_NotSaved) ||
                    LeftOut(inclusion->fInclusionType, w->fFlags))
                    return 0;
                const int32_t added = TBrowserPageSaveInfo_iAddContent(
                    w->fBrowser, w->fInfo, TPageDepot_InclusionContent(d, pix), false, w->fFill, w->fFlags);
                w->fCount = added < 0 ? added : w->fCount + added;
                return 0;
            },
            &walk);
    return walk.fCount;
}

// The pane's documents (with the sub-panes' when asked, depth first, the
// pane first), then their inclusions in the same order: counted or filled.
// The number of pane items and of inclusion items, or the first failure.
int32_t AddPanes(TBrowser* browser, TBrowserPageSaveInfo* info, TBrowserPane* pane, bool fill, uint32_t flags,
                 int32_t* out_inclusions)
{
    int32_t panes = 0, inclusions = 0, err = 0;
    const bool all = (flags & TOVA_PAGESAVE_MAKE_SUBPANES) != 0;
    auto eachPane = [&](auto&& step) {
        if (!all) {
            step(pane);
            return;
        }
        TBrowserPane_EachDown(pane, [&](TBrowserPane* p) {
            if (p->fPageContent)
                step(p);
        });
    };
    eachPane([&](TBrowserPane* p) {
        const int32_t n = err < 0 ? 0 : TBrowserPageSaveInfo_iAddPane(browser, info, p, p == pane, fill, flags);
        err = n < 0 ? n : err;
        panes += n > 0 ? n : 0;
    });
    eachPane([&](TBrowserPane* p) {
        const int32_t n = err < 0 ? 0 : TBrowserPageSaveInfo_iAddInclusions(browser, info, p, fill, flags);
        err = n < 0 ? n : err;
        inclusions += n > 0 ? n : 0;
    });
    *out_inclusions = inclusions;
    return err < 0 ? err : panes;
}

}  // namespace

// The standard filter: a sub-resource from a "data:" URL, or one whose URL an
// item has already (the same shared string), is not saved again.
tova_bool TBrowserPageSaveInfo_StandardFilter(TBrowserPageSaveInfo* info, TContent* content, int32_t flags,
                                              tova_bool top)
{
    (void)flags;
    // A resource is known by the URL the page asked for it by, the page by the one it shows.
    const TContentSpec* spec = TContent_Spec(content);
    const TFixedString url = !top && spec && spec->fInitialURL ? spec->fInitialURL : TContent_URL(content);
    if (!url)
        return tova_false;
    TURLStringText text(url);
    if (!top && text.Length() >= 5 && strncasecmp(text.Text(), "data:", 5) == 0)
        return tova_false;
    for (int32_t i = 0; i < info->fItems; ++i)
        if (info->fItem[i].fURL.fId == url.fId)
            return tova_false;
    return tova_true;
}


void TBrowser_WindowProgressInfo(TBrowser* browser, TBrowserWindow* window, TBrowserProgress* info)
{
    (void)browser;
    if (!info)
        return;
    TBrowserWindow_ResetProgress(info);
    if (window)
        TBrowserWindow_ClassProgressInfo(window, info);
}

void TBrowser_WindowSetDisplayHeight(TBrowser* browser, TBrowserWindow* window, int32_t height)
{
    (void)browser;
    if (window)
        window->fDisplayHeight = height;
}

int32_t TBrowser_WindowDisplayHeight(const TBrowserWindow* window)
{
    return window ? window->fDisplayHeight : 0;
}

int32_t TBrowserPane_ViewHeight(TBrowser* browser, const TBrowserPane* pane)
{
    (void)browser;
    if (!pane)
        return 0;
    // The view the layout formatted for, the host pane's size before any.
    TRect view;
    TBrowserPane_PageView(const_cast<TBrowserPane*>(pane), &view);
    return view.fHeight > 0 ? view.fHeight : 0;
}

void TBrowser_InitializePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* info)
{
    TBrowserPageSaveInfo_InitializeWithProcs(info, browser ? &browser->fPageSaveProcs : nullptr);
}

void TPageSaveProcs_Initialize(TPageSaveProcs* procs, TTree* tree, URLSchemeInfo* urls, TMIMEInfo* mime)
{
    *procs = TPageSaveProcs{urls, mime, tree, nullptr, nullptr, nullptr};
}

void TBrowser_FinalizePageSaveInfo(TBrowser* browser, TBrowserPageSaveInfo* info)
{
    (void)browser;
    TBrowserPageSaveInfo_Finalize(info);
}

int32_t TBrowser_PaneMakePageSaveInfo(TBrowser* browser, TBrowserPane* pane, TBrowserPageSaveInfo* info, int32_t flags)
{
    if (!browser || !pane || (pane->fWindow && (pane->fWindow->fWindowFlags & TOVA_WINDOW_FLAG_VIEWER)))
        return -1;
    if (!info->fProcs)
        info->fProcs = &browser->fPageSaveProcs;
    if (info->fProcs->fMakeProc)
        return info->fProcs->fMakeProc(info, pane, flags);
    return TBrowserPageSaveInfo_StandardMake(browser, info, pane, flags);
}

int32_t TBrowser_WindowMakePageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* info,
                                        int32_t flags)
{
    if (!window)
        return -1;
    return TBrowser_PaneMakePageSaveInfo(browser, &window->fRootPane, info,
                                         int32_t(uint32_t(flags) | TOVA_PAGESAVE_MAKE_SUBPANES));
}

int32_t TBrowserPageSaveInfo_StandardMake(TBrowser* browser, TBrowserPageSaveInfo* info, TBrowserPane* pane,
                                          int32_t flags)
{
    if (!browser || !pane || !(pane->fPage.fFlags & TOVA_PANE_STARTED) || !pane->fPageContent)
        return -1;
    // A make again starts from no items; the record's owner keeps what it made.
    iTBrowserPageSaveInfo_DropItems(info);
    TAliasURLTable_Clear(&info->fAliases);
    info->fCtx.fItemStart = info->fCtx.fItemEnd = -1;
    int32_t inclusions = 0;
    const int32_t panes = AddPanes(browser, info, pane, false, uint32_t(flags), &inclusions);
    if (panes <= 0)
        return panes < 0 ? panes : TOVA_E_NOTFOUND;
    const int32_t count = panes + inclusions;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        info->fItem = static_cast<TBrowserPageSaveItem*>(
            tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserPageSaveItem)) * count));
    }
    if (!info->fItem)
        return TOVA_E_NOMEM;
    info->fItemsOwned = tova_false;
    const int32_t filled = AddPanes(browser, info, pane, true, uint32_t(flags), &inclusions);
    TOVA_ASSERT_MSG(info->fItems <= count, "self->fItems <= (num_pane + num_incl)");
    (void)tova_time_now(&info->fSaveTime);
    return filled < 0 ? filled : TOVA_E_OK;
}

int32_t TBrowser_WindowReadPageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* info)
{
    const int32_t complete = info ? (info->fCtx.fCurItem < info->fItems ? info->fCtx.fCurItem : info->fItems) : 0;
    if (!browser || !window || complete < 1 || (window->fWindowFlags & TOVA_WINDOW_FLAG_VIEWER))
        return -1;
    if (!info->fProcs)
        info->fProcs = &browser->fPageSaveProcs;
    return TBrowserPageSaveInfo_ReadIntoWindow(browser, info, window);
}

int32_t TBrowserPageSaveInfo_ReadIntoWindow(TBrowser* browser, TBrowserPageSaveInfo* info, TBrowserWindow* window)
{
    // A saved deck of cards is not shown from its archive: the card browser
    // reads its decks from the network only.
    if (!info || info->fItems < 1 ||
        MIMEInfo_IDTestFlags(browser->fContentClass.fMIMEInfo, info->fItem[0].fType, TOVA_MIMEFLAG_WML))
        return -1;
    TPageSaveMultiContent* multi =
        PageSaveMultiContent_New(&browser->fPageSaveContentClass, TOVA_PAGESAVEMC_MODE_INFO, info, 0);
    if (!multi)
        return TOVA_E_NOMEM;
    return TBrowser_WindowShowSavedPage(browser, window, multi) ? TOVA_E_OK : -1;
}

int32_t TBrowser_WindowSavedPageType(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    const TContent* content = window ? window->fRootPane.fPageContent : nullptr;
    if (!content || !TContent_IsMultiContentType(content, TOVA_MULTICONTENT_SAVEDPAGE))
        return 0;
    return (content->fRequestFlag & TOVA_CONTENT_BY_HISTORY) ? 1 : 2;
}

int32_t TBrowser_WindowGetPaneSource(TBrowser* browser, TBrowserPane* pane, TBrowserWindow* window, char* buffer,
                                     int32_t size)
{
    if (!window)
        return -1;
    if (!pane)
        pane = &window->fRootPane;
    // A source the host set for the pane stands for its content's text.
    const char* text = pane->fSourceText;
    int32_t length = text ? pane->fSourceLength : 0;
    const TContent* content = text ? nullptr : TBrowser_PaneContent(browser, pane);
    if (!text) {
        if (!browser)
            browser = TBrowserPane_Browser(pane);
        // Only a text that has fully arrived is told: a half page would pass for the whole.
        if (!content || !browser || !TContent_IsComplete(content) ||
            !MIMEInfo_IDTestFlags(&browser->fMIMEInfo, TContent_ContentType(content), TOVA_MIMEFLAG_TEXT))
            return -1;
        length = TContent_Content(content) ? TContent_CurrentLength(content) : 0;
    }
    // The copy never runs past the caller's buffer; the whole length is still told.
    if (buffer && size > 0) {
        const int32_t copied = length < size - 1 ? length : size - 1;
        if (copied > 0 && text) {
            std::memcpy(buffer, text, static_cast<size_t>(copied));
        } else if (copied > 0) {
            TovaLocked<const char, tova_vhandle> body(TContent_Content(content));
            std::memcpy(buffer, body.get(), static_cast<size_t>(copied));
        }
        buffer[copied > 0 ? copied : 0] = 0;
    }
    return length;
}

tova_bool TBrowserPane_SetSource(TBrowserPane* pane, const char* text)
{
    if (!pane)
        return text ? tova_false : tova_true;
    char* copy = nullptr;
    const int32_t length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    if (text) {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
        if (!copy)
            return tova_false;
        std::memcpy(copy, text, static_cast<size_t>(length) + 1);
    }
    if (pane->fSourceText)
        tova_std_memory_free(pane->fSourceText);
    pane->fSourceText = copy;
    pane->fSourceLength = length;
    return tova_true;
}
