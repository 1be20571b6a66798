// Browser core: history moves the host confirms, and the frames a history step keeps.
#include "tova/libwww/browser/tova_browser_historymove.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
constexpr uint32_t kBy_HistoryBack = 0x4000u;
constexpr uint32_t kBy_HistoryForward = 0x8000u;

// The pane's place under the root pane: the child index at each depth; false
// when it lies deeper than a step records or an index does not fit.
bool PathOf(const TBrowserPane* pane, uint8_t (&path)[kBrowserHistory_FrameDepth], int32_t* depth)
{
    int32_t n = 0;
    uint8_t reversed[kBrowserHistory_FrameDepth];
    for (const TBrowserPane* at = pane; at && at->fPage.fParent; at = at->fPage.fParent) {
        if (n == kBrowserHistory_FrameDepth)
            return false;
        int32_t index = 0;
        for (const TBrowserPane* c = at->fPage.fParent->fFirstChild; c && c != at; c = c->fNextSibling)
            ++index;
        if (index > 255)
            return false;
        reversed[n++] = uint8_t(index);
    }
    for (int32_t i = 0; i < n; ++i)
        path[i] = reversed[n - 1 - i];
    *depth = n;
    return n > 0;
}

char* CopyURLText(TFixedString url)
{
    TURLStringText text(url);
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(text.Length() + 1));
    if (copy) {
        std::memcpy(copy, text.Text(), size_t(text.Length()));
        copy[text.Length()] = 0;
    }
    return copy;
}

void CopyText(const char* text, int32_t charset, char (&to)[kBrowserCommand_TextCapacity])
{
    TBrowserCommand_CopyShownText(text, text ? int32_t(std::strlen(text)) : 0, charset, to);
}

void ClearMoveMark(TBrowserCommand* command)
{
    if (command->fWindow)
        command->fWindow->fHistoryFlags &= ~kBrowserWindowHistory_MovePosted;
}

void ReleaseEntries(TBrowser* browser, TBrowserHistoryPaneEntry* entries, int32_t count)
{
    for (int32_t i = 0; entries && i < count; ++i)
        TBrowser_ReleaseCacheEntry(browser, entries[i].fCacheEntry);
}

}  // namespace

const void* TBrowser_AcquireCacheEntry(TBrowser* browser, TFixedString url, int32_t method, TPostData* post,
                                       int32_t requestID)
{
    const TBrowserMemoryCache* cache = browser ? browser->fMemoryCache : nullptr;
    return cache && cache->fAcquire && url ? cache->fAcquire(cache->fData, url, method, post, requestID) : nullptr;
}

void TBrowser_ReleaseCacheEntry(TBrowser* browser, const void* entry)
{
    const TBrowserMemoryCache* cache = browser ? browser->fMemoryCache : nullptr;
    if (entry && cache && cache->fRelease)
        cache->fRelease(cache->fData, entry);
}

TBrowserHistoryEntry* TBrowserHistory_CanBackForw(TBrowserWindow* window, int32_t n)
{
    if (!window || n == 0 || window->fHistory.fCurrentIndex < 0)
        return nullptr;
    return TBrowserHistory_EntryFromCurrent(&window->fHistory, n);
}

int32_t TBrowserHistory_CollectMoveRequests(TBrowserWindow* window, int32_t n, uint32_t options,
                                            TBrowserHistoryPaneEntry* list)
{
    TBrowserHistoryEntry* target = TBrowserHistory_CanBackForw(window, n);
    if (!target)
        return 0;
    // A step is the root pane's document: its frames come with it.
    TBrowserPane* root = &window->fRootPane;
    if (root->fPage.fFlags & TOVA_PANE_WAITING_REUSE)
        return 0;
    if (list) {
        uint32_t flags = n < 0 ? kBy_HistoryBack : kBy_HistoryForward;
        flags |= (options & 0x1u) ? uint32_t(TOVA_CONTENT_BY_LOCATION) : 0u;
        flags |= (options & 0x2u) ? 0x40000u : 0u;
        list[0].fPane = root;
        list[0].fRequestFlags = flags;
        const TFixedString url = FixedString_NewCS(target->fURL);
        list[0].fCacheEntry =
            url ? TBrowser_AcquireCacheEntry(window->fBrowser, url, TOVA_CONTENT_METHOD_GET, nullptr, 0) : nullptr;
        if (url)
            (void)TFixedString_Delete(url);
    }
    return 1;
}

int32_t TBrowserHistory_Go(TBrowserWindow* window, int32_t n, int32_t count, const TBrowserHistoryPaneEntry* list,
                           const TRequestOrigin* origin, int32_t answer)
{
    (void)origin;
    if (!window)
        return 0;
    window->fHistoryFlags &= ~kBrowserWindowHistory_MovePosted;
    if (answer == 0)
        return 1;
    if (!TBrowserHistory_CanBackForw(window, n))
        return 0;
    // The least history has one load per step, the root pane's.
    for (int32_t i = 0; i < count; ++i) {
        if (list[i].fPane == &window->fRootPane) {
            TBrowser_WindowHistoryBackForw(window->fBrowser, window, n);
            return 1;
        }
    }
    return 1;
}

void TBrowserHistory_ReleaseFrames(TBrowserHistoryEntry* entry)
{
    for (TBrowserHistoryFrame& frame : entry->fFrames) {
        if (frame.fURL)
            tova_std_memory_free(frame.fURL);
        frame = TBrowserHistoryFrame{};
    }
}

void TBrowserHistory_RecordFrames(TBrowserWindow* window, TBrowserHistoryEntry* entry)
{
    TBrowserHistory_ReleaseFrames(entry);
    int32_t used = 0;
    TBrowserPane_EachDown(&window->fRootPane, [&](TBrowserPane* pane) {
        if (pane == &window->fRootPane || used == kBrowserHistory_FrameCapacity || !pane->fPageContent ||
            !TContent_URL(pane->fPageContent))
            return;
        TBrowserHistoryFrame& frame = entry->fFrames[used];
        if (!PathOf(pane, frame.fPath, &frame.fDepth))
            return;
        // A frame whose URL cannot be kept is made from its page's own source.
        frame.fURL = CopyURLText(TContent_URL(pane->fPageContent));
        if (!frame.fURL) {
            frame = TBrowserHistoryFrame{};
            return;
        }
        ++used;
    });
}

void TBrowserHistory_BindSubPanes(TBrowserWindow* window, TBrowserPane* pane)
{
    TOVA_ASSERT(!window || !pane || window->fHistory.fCurrentEntry);
}

int32_t TBrowserHistory_RequestFramePane(TBrowserWindow* window, TBrowserPane* frame, uint32_t requestFlags,
                                         const TRequestOrigin* origin)
{
    if (!window || !frame || !window->fHistory.fCurrentEntry)
        return -5;
    uint8_t path[kBrowserHistory_FrameDepth] = {};
    int32_t depth = 0;
    if (!PathOf(frame, path, &depth))
        return -5;
    const TBrowserHistoryEntry* entry = window->fHistory.fCurrentEntry;
    for (const TBrowserHistoryFrame& record : entry->fFrames) {
        if (record.fDepth != depth || std::memcmp(record.fPath, path, size_t(depth)) != 0)
            continue;
        TContentRequest request;
        if (TContentRequest_InitWithRelativeURL(&request, &window->fBrowser->fContentClass, requestFlags,
                                                TOVA_CONTENT_METHOD_GET, tova_handle_nil, tova_handle_nil,
                                                record.fURL, int32_t(std::strlen(record.fURL)), int32_t(TOVA_CHARSET_UTF_8),
                                                nullptr) != TOVA_E_OK)
            return -1;
        const int32_t result = TBrowserPane_RequestLocation(frame, frame->fPage.fParent, &request, nullptr, origin);
        TContentRequest_Tidy(&request);
        return result == 0 ? 0 : -1;
    }
    return -5;
}

int32_t TBrowserHistory_RestoreChangedFrames(TBrowserWindow* window, uint32_t requestFlags)
{
    const TBrowserHistoryEntry* entry = window ? window->fHistory.fCurrentEntry : nullptr;
    if (!entry || !entry->fFrames[0].fDepth)
        return -1;
    int32_t requested = 0;
    bool failed = false;
    TBrowserPane_EachDown(&window->fRootPane, [&](TBrowserPane* pane) {
        uint8_t path[kBrowserHistory_FrameDepth] = {};
        int32_t depth = 0;
        if (failed || pane == &window->fRootPane || !PathOf(pane, path, &depth))
            return;
        for (const TBrowserHistoryFrame& record : entry->fFrames) {
            if (record.fDepth != depth || std::memcmp(record.fPath, path, size_t(depth)) != 0)
                continue;
            // A load still on its way to the frame would replace the page the step shows.
            TBrowser_CancelPaneLoadsOfCode(window->fBrowser, pane, TOVA_BROWSER_CMD_LOAD);
            const auto shows = [&](const TContent* content) {
                const TURLString url = content ? TContent_URL(content) : tova_handle_nil;
                return url && TFixedString_IsEqualSS(url, record.fURL, int32_t(std::strlen(record.fURL)));
            };
            if (pane->fNextContent && !shows(pane->fNextContent))
                TBrowserPane_AbortNextContent(pane, 0);
            if (shows(pane->fNextContent ? pane->fNextContent : pane->fPageContent))
                return;
            if (TBrowserHistory_RequestFramePane(window, pane, requestFlags, nullptr) != 0)
                failed = true;
            else
                ++requested;
            return;
        }
    });
    return failed ? -1 : requested;
}

int32_t TBrowser_PostHistoryMove(TBrowser* browser, TBrowserWindow* window, int32_t step, uint32_t options,
                                 const TRequestOrigin* origin)
{
    if (!browser || !window)
        return 0;
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = TOVA_BROWSER_CMD_HISTORYMOVE;
    command.fCancelProc = ClearMoveMark;
    command.fWindow = window;
    command.u.fHistoryMove.fStep = step;
    command.u.fHistoryMove.fOptions = options;
    command.u.fHistoryMove.fCurrent = window->fHistory.fCurrentEntry;
    TRequestOrigin_Copy(&command.fOrigin, origin);
    const int32_t count = TBrowserHistory_CollectMoveRequests(window, step, options, nullptr);
    if (count > 0) {
        {
            TovaMemoryFromScope from(kMemoryFrom_Browser);
            command.u.fHistoryMove.fEntries = static_cast<TBrowserHistoryPaneEntry*>(
                tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserHistoryPaneEntry)) * count));
        }
        if (!command.u.fHistoryMove.fEntries) {
            TBrowserCommand_Tidy(&command);
            return 0;
        }
        command.u.fHistoryMove.fCount = count;
        // The history may have changed its mind between the two questions: such a move is not asked about.
        if (TBrowserHistory_CollectMoveRequests(window, step, options, command.u.fHistoryMove.fEntries) != count) {
            TBrowserCommand_Tidy(&command);
            return 0;
        }
    }
    const TBrowserHistoryEntry* target = TBrowserHistory_CanBackForw(window, step);
    const TBrowserHistoryEntry* current = command.u.fHistoryMove.fCurrent;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        if (target && current && current->fURL)
            command.fURL = FixedString_NewCS(current->fURL);
        if (command.fURL)
            command.fURL2 = FixedString_NewCS(target->fURL);
    }
    if (!command.fURL2) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    CopyText(target->fURL, TOVA_CHARSET_UTF_8, command.fMessage);
    CopyText(target->fTitle, target->fTitleCharSet >= 0 ? target->fTitleCharSet : TOVA_CHARSET_UTF_8, command.fDefault);
    // The target's cached content goes with the move only when one of its loads reads it.
    const void* cached = TBrowser_AcquireCacheEntry(browser, command.fURL2, TOVA_CONTENT_METHOD_GET, nullptr, 0);
    for (int32_t i = 0; cached && i < command.u.fHistoryMove.fCount; ++i)
        if (command.u.fHistoryMove.fEntries[i].fCacheEntry == cached)
            command.u.fHistoryMove.fTargetCacheEntry = cached;
    TBrowser_ReleaseCacheEntry(browser, cached);
    if (!TBrowser_PostCommand(browser, &command)) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    window->fHistoryFlags |= kBrowserWindowHistory_MovePosted;
    return 1;
}

namespace {

// Whether the window still shows the entry the move was asked from. The host
// answers later; a page opened meanwhile is a new current entry, and an entry
// made again in the same place would not have the asked URL.
bool StillOnAskedEntry(const TBrowserCommand* command)
{
    const TBrowserHistoryEntry* current = command->fWindow->fHistory.fCurrentEntry;
    if (!current || current != command->u.fHistoryMove.fCurrent || !current->fURL || !command->fURL)
        return false;
    return TFixedString_IsEqualSS(command->fURL, current->fURL, int32_t(std::strlen(current->fURL)));
}

}  // namespace

int32_t TBrowser_AnswerHistoryMove(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    (void)browser;
    int32_t answer = reply->fAnswer;
    if (answer != 0 && command->fWindow && !StillOnAskedEntry(command)) {
        tovaDebugPrintfPeer("History move dropped: the window left the page it was asked from.\n");
        answer = 0;
    }
    return TBrowserHistory_Go(command->fWindow, command->u.fHistoryMove.fStep, command->u.fHistoryMove.fCount,
                              command->u.fHistoryMove.fEntries, &command->fOrigin, answer);
}

tova_bool TBrowserCommand_HistoryMoveHasPane(const TBrowserCommand* command, const TBrowserPane* pane)
{
    for (int32_t i = 0; i < command->u.fHistoryMove.fCount; ++i)
        if (command->u.fHistoryMove.fEntries[i].fPane == pane)
            return tova_true;
    return tova_false;
}

void TBrowserCommand_DropHistoryMovePane(TBrowserCommand* command, const TBrowserPane* pane)
{
    auto& move = command->u.fHistoryMove;
    TBrowser* browser = command->fWindow ? command->fWindow->fBrowser : nullptr;
    for (int32_t i = 0; i < move.fCount;) {
        if (move.fEntries[i].fPane != pane) {
            ++i;
            continue;
        }
        // The target's entry is one of the loads' entries: it goes with its load.
        if (move.fTargetCacheEntry == move.fEntries[i].fCacheEntry)
            move.fTargetCacheEntry = nullptr;
        TBrowser_ReleaseCacheEntry(browser, move.fEntries[i].fCacheEntry);
        for (int32_t j = i + 1; j < move.fCount; ++j)
            move.fEntries[j - 1] = move.fEntries[j];
        --move.fCount;
    }
}

void TBrowserCommand_TidyHistoryMove(TBrowserCommand* command)
{
    TBrowser* browser = command->fWindow ? command->fWindow->fBrowser : nullptr;
    ReleaseEntries(browser, command->u.fHistoryMove.fEntries, command->u.fHistoryMove.fCount);
    if (command->u.fHistoryMove.fEntries)
        tova_std_memory_free(command->u.fHistoryMove.fEntries);
    command->u.fHistoryMove.fEntries = nullptr;
    command->u.fHistoryMove.fCount = 0;
    command->u.fHistoryMove.fTargetCacheEntry = nullptr;
}
