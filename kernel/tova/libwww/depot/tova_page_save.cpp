// Page save: progress state, page-save records, display height and pane
// source of windows and panes.
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libinet/channel/tova_localchannel.h"
#include "tova/libinet/content/tova_usercontent.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_winframe.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

#include <strings.h>

#include <cstring>

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// The standard filter: a sub-resource from a "data:" URL, or one whose URL an
// item has already (the same shared string), is not saved again.
bool Accepted(const TBrowserPageSaveInfo* info, TContent* content, bool top)
{
    const TFixedString url = TContent_URL(content);
    if (!url)
        return false;
    TURLStringText text(url);
    if (!top && text.Length() >= 5 && strncasecmp(text.Text(), "data:", 5) == 0)
        return false;
    for (int32_t i = 0; i < info->fItems; ++i)
        if (info->fItem[i].fURL.fId == url.fId)
            return false;
    return true;
}

// Adds the content as the next item (`fill`), or only says whether it would
// (1 or 0); -6 without memory.
int32_t AddContent(TBrowser* browser, TBrowserPageSaveInfo* info, TContent* content, bool top, bool fill)
{
    if (!content || !TContent_IsComplete(content) || TContent_CurrentLength(content) < 1 || !TContent_Content(content))
        return 0;
    const TPageSaveProcs* procs = info->fProcs;
    const bool accepted = procs && procs->fFilterProc
                              ? procs->fFilterProc(info, content, 0, top ? tova_true : tova_false) != 0
                              : Accepted(info, content, top);
    if (!accepted)
        return 0;
    if (!fill)
        return 1;
    TBrowserPageSaveItem* item = &info->fItem[info->fItems];
    TBrowserPageSaveItem_Tidy(item, tova_false, tova_true);
    item->fType = TContent_ContentType(content);
    item->fURL = TContent_URL(content);
    item->fURLLength = TFixedString_Length(item->fURL);
    item->fContent = TContent_Content(content);
    item->fContentLength = TContent_CurrentLength(content);
    item->fEntityLength = TContent_EntityLength(content);
    (void)tova_time_now(&item->fTime);
    // A one-line header names the type, so that the page read back takes it as it was.
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        item->fHeader = FilepChannel_MakeHeader(&browser->fMIMEInfo, item->fType);
    }
    item->fHeaderAllocated = item->fHeader ? tova_true : tova_false;
    item->fHeaderLength = item->fHeader ? TString_Length(item->fHeader) : 0;
    ++info->fItems;
    // A resource the network sent from elsewhere keeps the URL the page asked
    // for, so that the page read back finds it under that URL too.
    const TContentSpec* spec = TContent_Spec(content);
    if (spec && spec->fInitialURL && spec->fInitialURL.fId != item->fURL.fId &&
        !TAliasURLTable_Add(&info->fAliases, item->fURL, spec->fInitialURL, TOVA_ALIAS_URL_TYPE_ORIGINAL))
        return TOVA_E_NOMEM;
    return 1;
}

// The pane's document and its inclusions, counted or filled; -6 without memory.
int32_t AddPane(TBrowser* browser, TBrowserPageSaveInfo* info, TBrowserPane* pane, bool fill)
{
    int32_t count = AddContent(browser, info, pane->fPageContent, true, fill);
    if (count < 0)
        return count;
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    struct Walk {
        TBrowser* fBrowser;
        TBrowserPageSaveInfo* fInfo;
        bool fFill;
        int32_t fCount;
    } walk{browser, info, fill, count};
    if (depot)
        (void)TPageDepot_FindInclusion(
            depot, tova_pix_nil,
            [](TPageDepot* d, tova_pix pix, TPageInclusion*, void* user) -> int32_t {
                auto* w = static_cast<Walk*>(user);
                const int32_t added = AddContent(w->fBrowser, w->fInfo, TPageDepot_InclusionContent(d, pix), false,
                                                 w->fFill);
                w->fCount += added > 0 ? added : 0;
                return 0;
            },
            &walk);
    return walk.fCount;
}

}  // namespace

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
    if (browser && browser->fPageSaveProcs.fFinalizeProc)
        browser->fPageSaveProcs.fFinalizeProc(info);
    TBrowserPageSaveInfo_Finalize(info);
}

int32_t TBrowser_WritePageSaveInfo(TBrowser* browser, TBrowserPane* pane, TBrowserPageSaveInfo* info, int32_t flags)
{
    if (browser && browser->fPageSaveProcs.fMakeProc)
        return browser->fPageSaveProcs.fMakeProc(info, pane, flags);
    if (!browser || !pane || !(pane->fPage.fFlags & TOVA_PANE_STARTED) || !pane->fPageContent)
        return -1;
    TBrowserPageSaveInfo_Finalize(info);
    info->fCtx.fItemStart = info->fCtx.fItemEnd = -1;
    const int32_t count = AddPane(browser, info, pane, false);
    if (count <= 0)
        return count < 0 ? count : TOVA_E_NOTFOUND;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        info->fItem = static_cast<TBrowserPageSaveItem*>(
            tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserPageSaveItem)) * count));
    }
    if (!info->fItem)
        return TOVA_E_NOMEM;
    info->fItemsOwned = tova_false;
    const int32_t filled = AddPane(browser, info, pane, true);
    TOVA_ASSERT_MSG(info->fItems <= count, "self->fItems <= (num_pane + num_incl)");
    (void)tova_time_now(&info->fSaveTime);
    return filled < 0 ? filled : TOVA_E_OK;
}

int32_t TBrowser_WindowReadPageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* info)
{
    const int32_t complete = info ? (info->fCtx.fCurItem < info->fItems ? info->fCtx.fCurItem : info->fItems) : 0;
    if (!browser || !window || complete < 1)
        return -1;
    TUserContent* content = UserContent_New(&browser->fPageSaveContentClass);
    if (!content)
        return TOVA_E_NOMEM;
    for (int32_t i = 0; i < complete; ++i) {
        const TBrowserPageSaveItem& item = info->fItem[i];
        if (!item.fURL || !item.fContent)
            continue;
        // The item answers under its own URL and every URL it was first asked by.
        int32_t type = TOVA_ALIAS_URL_TYPE_ALL;
        for (TFixedString name = item.fURL; name;
             type = TOVA_ALIAS_URL_TYPE_ALL, name = TAliasURLTable_FindAlias(&info->fAliases, item.fURL,
                                                                               name == item.fURL ? tova_handle_nil : name,
                                                                               &type)) {
            TURLStringText url(name);
            TovaLocked<const char, tova_vhandle> body(item.fContent);
            if (!TUserContent_AddDataX(content, url.Text(), url.Length(), item.fType, body.get(), item.fContentLength,
                                       tova_pix_nil)) {
                TUserContent_Close(content);
                return TOVA_E_NOMEM;
            }
        }
    }
    const int32_t shown = TBrowser_WindowReadUserContent(browser, window, content);
    // The window's content holds the user content now.
    TUserContent_Close(content);
    if (!shown)
        return -1;
    // The page read back is a step of the window's history under its own URL.
    TURLStringText url(info->fItem[0].fURL);
    char* text = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        text = static_cast<char*>(tova_std_memory_alloc(url.Length() + 1));
    }
    if (!text)
        return TOVA_E_NOMEM;
    std::memcpy(text, url.Text(), size_t(url.Length()));
    text[url.Length()] = 0;
    return TBrowserWindow_PushHistory(window, text) ? TOVA_E_OK : TOVA_E_NOMEM;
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
