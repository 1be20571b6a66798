// Operator viewers: the message-service viewer and the viewer requests.
#include "package/brek/package/tova_nuvoviewer.h"

#include "tova/libinet/content/tova_contentload.h"

#include "generation.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_viewer.h"
#include "tova/libwww/depot/tova_depot_event.h"

#include <cstring>
#include <initializer_list>
#include <limits>
#include <strings.h>

namespace {

constexpr int32_t kCIDLimit = 260;
// TNuvoViewer_Poll returns this on each of its paths: the viewer asks for no timed call and relies
// on being polled again when something happens.
constexpr uint32_t kSleepForever = std::numeric_limits<uint32_t>::max();

bool IsPicture(int32_t type)
{
    return type == 14 || type == 15 || type == kBrekMIME_Image;
}

// Item URLs compare as they are, then the wanted text decoded; the message
// viewer decodes the item's URL first and cuts only long content ids.
tova_bool MatchMessageURL(TViewerContentClass*, TURLString url, const char* text, int32_t length)
{
    TURLStringText own(url);
    char* decoded = static_cast<char*>(tova_std_memory_alloc(own.Length() + 1));
    // Unescaping never makes a text longer ("%41" becomes one character), so the source length is
    // enough. The extra byte also keeps the size above zero for an empty URL.
    if (!decoded)
        return tova_false;
    const int32_t decodedLength = tova_url_format_unescape_ss(decoded, own.Text(), own.Length());
    // The length test comes first, so the four characters compared are there. An id of exactly 260
    // characters is still compared whole; from 261 on only the first 260 count.
    const bool cid = length > kCIDLimit && strncasecmp(text, "cid:", 4) == 0;
    TURLString made = FixedString_NewSS(decoded, decodedLength);
    tova_std_memory_free(decoded);
    const tova_bool matched = made ? TViewerItems_MatchURL(made, text, length, cid ? kCIDLimit : 0) : tova_false;
    if (made)
        (void)TFixedString_Delete(made);
    return matched;
}

TViewerItems* ItemsOf(TNuvoViewer* viewer)
{
    return &viewer->fItems;
}

// Aborts each content before deleting it. Only the count goes back to zero: the array and its
// capacity stay for the next load and are freed in TNuvoViewer_Finalize.
void DropPending(TNuvoViewer* viewer)
{
    for (int32_t i = 0; i < viewer->fPendingCount; ++i) {
        TContent_Abort(viewer->fPending[i].fContent);
        TContent_Delete(viewer->fPending[i].fContent);
    }
    viewer->fPendingCount = 0;
}

// The pictures that arrived are accounted and the rest given up; the host
// hears that the viewer is done.
void Finish(TNuvoViewer* viewer)
{
    TViewerContent* content = ItemsOf(viewer)->fContent;
    for (int32_t i = 0; i < viewer->fPendingCount; ++i) {
        const TNuvoPending& pending = viewer->fPending[i];
        // The key is the index of the viewer item that the picture belongs to. A negative key, or
        // one past the end of the list, has no item to mark, and its bytes are not charged to the
        // budget either.
        if (!IsPicture(TContent_ContentType(pending.fContent)) || pending.fKey < 0 ||
            pending.fKey >= TUserContent_ListLength(&content->fBase))
            continue;
        if (!TBrowser_BREK_IsValueAccepted(pending.fContent))
            (void)TViewerContent_SetGetClearFlag(content, pending.fKey, kViewerItem_Partial, TOVA_VIEWERFLAG_SET);
        // A negative budget means no limit and must stay as it is. Otherwise it stops at zero:
        // 1000 less 300 leaves 700, while a picture of 1200 leaves 0. Going below zero would turn
        // the limit off.
        if (viewer->fBudget >= 0) {
            const int32_t length = TContent_CurrentLength(pending.fContent);
            viewer->fBudget = length < viewer->fBudget ? viewer->fBudget - length : 0;
        }
    }
    // Only now, since the loop above still reads type and length from the pending contents.
    DropPending(viewer);
    viewer->fMode = TOVA_NUVO_MODE_NORMAL;
    TBrowserCommand command{};
    command.fType = kNuvoCommand_Loaded;
    command.fNoticeObject = viewer;
    command.fValue = -1;
    (void)TBrowser_PostCommand(ItemsOf(viewer)->fBrowser, &command);
}

}  // namespace

// ---- Shared by both viewers --------------------------------------------------------------

tova_bool TViewerItems_MatchURL(TURLString url, const char* text, int32_t length, int32_t limit)
{
    TURLStringText own(url);
    // With limit 260 and a text of 300, wanted is 260 and cut is true, so an item URL matches if
    // it has at least 260 characters and the same first 260. Without a cut the lengths must be
    // equal as well.
    const int32_t wanted = limit > 0 && length > limit ? limit : length;
    const bool cut = wanted < length;
    auto same = [&](const char* t, int32_t n) {
        return (cut ? own.Length() >= n : own.Length() == n) && std::memcmp(own.Text(), t, size_t(n)) == 0;
    };
    if (same(text, wanted))
        return tova_true;
    // The plain comparison above has already dealt with two empty texts; past it, an empty side
    // cannot match, and there is nothing to decode.
    if (own.Length() == 0 || length <= 0)
        return tova_false;
    char* decoded = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!decoded)
        return tova_false;
    const int32_t n = tova_url_format_unescape_ss(decoded, text, length);
    const bool matched = same(decoded, limit > 0 && n > limit ? limit : n);
    tova_std_memory_free(decoded);
    return matched ? tova_true : tova_false;
}

// Makes room for one more element: capacity goes 0, 4, 8, 16. Elements are moved as raw bytes, so
// they must be plain data. If memory runs out, the old list and its capacity stay untouched and
// valid.
tova_bool TViewerItems_GrowList(void** list, int32_t count, int32_t* capacity, int32_t size)
{
    if (count < *capacity)
        return tova_true;
    const int32_t grown = *capacity ? *capacity * 2 : 4;
    void* block = tova_std_memory_alloc(size * grown);
    if (!block)
        return tova_false;
    if (count)
        std::memcpy(block, *list, size_t(size) * size_t(count));
    if (*list)
        tova_std_memory_free(*list);
    *list = block;
    *capacity = grown;
    return tova_true;
}

// Frees the array alone. Whatever the elements own has to be released first, as
// TNuvoViewer_Finalize does with DropPending.
void TViewerItems_FreeList(void** list, int32_t* capacity)
{
    if (*list)
        tova_std_memory_free(*list);
    *list = nullptr;
    *capacity = 0;
}

tova_bool TViewerItems_Initialize(TViewerItems* items, TBrowser* browser, TViewerContentURLMatchProc match)
{
    *items = TViewerItems{};
    if (!browser)
        return tova_false;
    items->fBrowser = browser;
    // The class is copied so that the matcher set next applies to this viewer's content alone and
    // not to the browser's shared class.
    items->fClass = browser->fViewerContentClass;
    items->fClass.fURLTextMatch = match;
    // Zero is a valid item index, so the cleared struct is not enough: -1 stands for a kind
    // without a text and for a character set not named.
    for (int32_t kind = 0; kind < kViewer_TextKinds; ++kind)
        items->fText[kind] = items->fCharSet[kind] = -1;
    items->fContent = ViewerContent_New(&items->fClass);
    return items->fContent ? tova_true : tova_false;
}

// Copes with items whose Initialize failed, and with a second call, because the content is tested
// first and forgotten afterwards.
void TViewerItems_Finalize(TViewerItems* items)
{
    if (items->fContent)
        TViewerContent_Close(items->fContent);
    items->fContent = nullptr;
    items->fWindow = nullptr;
}

// Empties the content but keeps it, along with the browser and class, so the viewer can be filled
// again. The window is forgotten, so TViewerItems_Show fails until one is set.
void TViewerItems_Reset(TViewerItems* items)
{
    if (TViewerContent* content = items->fContent) {
        TViewerContent_ClearTextItem(content);
        TMultiContent* multi = &content->fBase.fBase;
        // Removing the first item moves the next one to place 0, so the loop ends once the list is
        // empty.
        while (tova_pix item = TMultiContent_NthItem(multi, 0))
            TMultiContent_RemoveItem(multi, item);
    }
    items->fWindow = nullptr;
    // The indexes named items that are gone now; left in place, the next SetText would replace
    // some unrelated item.
    for (int32_t kind = 0; kind < kViewer_TextKinds; ++kind)
        items->fText[kind] = items->fCharSet[kind] = -1;
}

namespace {

// A text item in place of `replaced` (none: a new last item) with the
// flags; its index, or -1 without memory.
int32_t PutText(TViewerContent* content, tova_pix replaced, int32_t mime, const char* text, int32_t length,
                uint32_t flags)
{
    const tova_pix item = TUserContent_AddDataX(&content->fBase, nullptr, 0, mime, text, length, replaced);
    if (item == tova_pix_nil)
        return -1;
    // All flags are cleared before the wanted ones are set, so the item ends up with exactly these
    // and nothing carries over from the item it replaced.
    const int32_t index = TMultiContent_ItemIndex(&content->fBase.fBase, item);
    (void)TViewerContent_SetGetClearFlag(content, index, ~0u, TOVA_VIEWERFLAG_CLEAR);
    (void)TViewerContent_SetGetClearFlag(content, index, flags, TOVA_VIEWERFLAG_SET);
    return index;
}

}  // namespace

// Returns 1 when the text is in place, 0 for bad arguments or lack of memory. A null text is
// accepted only with length 0. After a failure the kind keeps its earlier index and character set.
int32_t TViewerItems_SetText(TViewerItems* items, int32_t kind, int32_t mime, const char* text, int32_t length,
                             uint32_t flags)
{
    if (!items->fContent || kind < 0 || kind >= kViewer_TextKinds || (!text && length > 0) || length < 0)
        return 0;
    TMultiContent* multi = &items->fContent->fBase.fBase;
    // The first text of a kind has index -1 and is appended; a later one takes the place of the
    // earlier item, so setting a text twice does not leave two.
    const tova_pix replaced = items->fText[kind] >= 0 ? TMultiContent_NthItem(multi, items->fText[kind]) : tova_pix_nil;
    const int32_t index = PutText(items->fContent, replaced, mime, text, length, flags);
    if (index < 0)
        return 0;
    items->fText[kind] = index;
    // A new text says nothing of its set until its sender names one.
    items->fCharSet[kind] = -1;
    return 1;
}

int32_t TViewerItems_AddData(TViewerItems* items, const char* url, int32_t urlLength, int32_t mime, const void* data,
                             int32_t length, uint32_t flags)
{
    if (!items->fContent || (urlLength > 0 && !url))
        return -1;
    // A negative length means that the data did not come: the item is still added under its URL,
    // empty and flagged, so it keeps its place in the list. Length 0 is real but empty data.
    if (length < 0)
        return TViewerContent_AddData(items->fContent, url, urlLength, mime, nullptr, 0, flags | kViewerItem_NoData);
    return TViewerContent_AddData(items->fContent, url, urlLength, mime, data, length, flags);
}

tova_bool TViewerItems_Show(TViewerItems* items, void (*prepare)(TViewerItems* items))
{
    TBrowser* browser = items->fBrowser;
    TBrowserWindow* window = items->fWindow;
    if (!browser || !window || !items->fContent)
        return tova_false;
    TBrowserPane* pane = TBrowser_WindowRootPane(browser, window);
    // Read before the window is shown anew, because the new page replaces the scroll position; it
    // is put back at the end.
    const int32_t x = pane ? pane->fScrollX : 0;
    const int32_t y = pane ? pane->fScrollY : 0;
    // The new page gives the focus back to the target at the same place
    // among its targets once it is laid out.
    if (pane)
        TPageDepot_SaveFocusIndex(pane);
    TViewerContent_ClearTextItem(items->fContent);
    // The order is on purpose 0, 2, 1 and not numeric: the content gets its text items in this
    // order. Kinds without a text are left out. The list was cleared just before, so showing again
    // does not append them twice.
    for (int32_t kind : {0, 2, 1}) {
        if (items->fText[kind] >= 0)
            (void)TViewerContent_AppendTextItem(items->fContent, items->fText[kind], items->fCharSet[kind]);
    }
    // Runs after the text items are listed and before the window takes the content, so its changes
    // are part of the page shown.
    if (prepare)
        prepare(items);
    const tova_bool shown = TBrowser_ShowViewerWindow(browser, window, items->fContent);
    // At 0, 0 there is nothing to restore, and without a pane from before there was no position to
    // keep.
    if (shown && pane && (x != 0 || y != 0))
        TBrowser_PaneScrollTo(browser, pane, x, y);
    return shown;
}

// ---- The message-service viewer ----------------------------------------------------------

int32_t TNuvoViewer_Initialize(TNuvoViewer* viewer, TBrowser* browser)
{
    *viewer = TNuvoViewer{};
    // The cleared struct would give a budget of 0, which the first picture byte exceeds; -1 means
    // no limit.
    viewer->fBudget = -1;
    viewer->fMode = TOVA_NUVO_MODE_NORMAL;
    if (!TViewerItems_Initialize(ItemsOf(viewer), browser, MatchMessageURL)) {
        TViewerItems_Finalize(ItemsOf(viewer));
        return 0;
    }
    return 1;
}

// The pending contents go before the array that lists them, and the viewer's own content goes
// last.
void TNuvoViewer_Finalize(TNuvoViewer* viewer)
{
    DropPending(viewer);
    TViewerItems_FreeList(reinterpret_cast<void**>(&viewer->fPending), &viewer->fPendingCapacity);
    TViewerItems_Finalize(ItemsOf(viewer));
}

// Only allowed outside a load: the keys of pending contents are item indexes, and this removes the
// items.
void TNuvoViewer_Reset(TNuvoViewer* viewer)
{
    TOVA_ASSERT_MSG(viewer->fMode == TOVA_NUVO_MODE_NORMAL, "fMode == TOVA_NUVO_MODE_NORMAL");
    TViewerItems_Reset(ItemsOf(viewer));
}

// The options are read here and not when the page is shown, so changing one affects only texts set
// afterwards. Examples: kind 0 with fOptionB 2 gives 0x40000001, and kind 2 with fOptionA 0 and
// fOptionB 1 gives 0x80000060.
int32_t TNuvoViewer_SetText(TNuvoViewer* viewer, int32_t kind, int32_t mime, const char* text, int32_t length)
{
    uint32_t flags = 0;
    if (kind == 2)
        flags = viewer->fOptionA ? 0xE0u : 0x60u;
    else
        flags = viewer->fOptionB ? 0x1u : 0x20000001u;
    if (viewer->fOptionB == 1)
        flags |= 0x80000000u;
    else if (viewer->fOptionB == 2)
        flags |= 0x40000000u;
    return TViewerItems_SetText(ItemsOf(viewer), kind, mime, text, length, flags);
}

int32_t TNuvoViewer_AddData(TNuvoViewer* viewer, int32_t kind, const char* url, int32_t urlLength, int32_t mime,
                            const void* data, int32_t length, int32_t expected, tova_bool main)
{
    uint32_t flags = main ? uint32_t(kViewerItem_Main) : 0u;
    if (kind == 0 || kind == 1)
        flags |= kViewerItem_Text;
    // Data of 500 bytes where 800 were expected is marked partial. A negative length is not
    // partial: TViewerItems_AddData marks it as having no data at all.
    if (length >= 0 && length != expected)
        flags |= kViewerItem_Partial;
    // A URL relative to the browser's base is kept resolved where it can be.
    TBrowser* browser = ItemsOf(viewer)->fBrowser;
    // The root pane supplies the document URL as the base. Before a window is set there is none,
    // and the URL is resolved without a base.
    TBrowserPane* pane =
        browser && ItemsOf(viewer)->fWindow ? TBrowser_WindowRootPane(browser, ItemsOf(viewer)->fWindow) : nullptr;
    TURLString made = tova_handle_nil;
    int32_t charset = 0;
    if (browser && url && urlLength > 0 &&
        WWWUtil_MakeURL(&made, url, urlLength, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_SHIFT_JIS,
                        pane ? TURLString{TBrowserPane_DocURL(pane)} : tova_handle_nil, &browser->fURLSchemeInfo,
                        &charset) == TOVA_E_OK &&
        made) {
        // The text is read through the handle, so the item is added before the handle is deleted.
        TURLStringText text(made);
        const int32_t index =
            TViewerItems_AddData(ItemsOf(viewer), text.Text(), text.Length(), mime, data, length, flags);
        (void)TFixedString_Delete(made);
        return index;
    }
    // Reached when the URL could not be resolved. A handle may have been filled in all the same
    // and is released before the URL is stored as it was given.
    if (made)
        (void)TFixedString_Delete(made);
    return TViewerItems_AddData(ItemsOf(viewer), url, urlLength, mime, data, length, flags);
}

tova_bool TNuvoViewer_Show(TNuvoViewer* viewer)
{
    // Showing during a load gives up the contents still pending. Unlike Finish, this marks no
    // items, charges no budget and posts no loaded command.
    if (viewer->fMode != TOVA_NUVO_MODE_NORMAL) {
        DropPending(viewer);
        viewer->fMode = TOVA_NUVO_MODE_NORMAL;
    }
    return TViewerItems_Show(ItemsOf(viewer), nullptr);
}

void TNuvoViewer_SetOptionA(TNuvoViewer* viewer, int32_t value)
{
    viewer->fOptionA = value;
}
void TNuvoViewer_SetOptionB(TNuvoViewer* viewer, int32_t value)
{
    viewer->fOptionB = value;
}

// A negative budget sets no limit. The pending list is left alone, so contents added earlier
// belong to this load too.
void TNuvoViewer_StartLoading(TNuvoViewer* viewer, int32_t budget)
{
    viewer->fMode = TOVA_NUVO_MODE_LOADING;
    viewer->fBudget = budget;
}

// On success the viewer owns the content, and DropPending later aborts and deletes it. On false
// nothing was stored and the content stays with the caller.
tova_bool TNuvoViewer_AddPending(TNuvoViewer* viewer, int32_t key, TContent* content)
{
    if (!content)
        return tova_false;
    if (!TViewerItems_GrowList(reinterpret_cast<void**>(&viewer->fPending), viewer->fPendingCount,
                               &viewer->fPendingCapacity, int32_t(sizeof(TNuvoPending))))
        return tova_false;
    viewer->fPending[viewer->fPendingCount++] = TNuvoPending{key, 0, content};
    return tova_true;
}

// Called while a load runs. It ends the load through Finish once all pending contents are complete
// and the pictures fit the budget, or at once when nothing is pending; outside a load it does
// nothing.
uint32_t TNuvoViewer_Poll(TNuvoViewer* viewer)
{
    if (viewer->fMode != TOVA_NUVO_MODE_LOADING)
        return kSleepForever;
    if (viewer->fPendingCount > 0) {
        // 64 bits wide, because several 32-bit lengths together can exceed what an int32_t holds.
        int64_t sum = 0;
        int32_t unfinished = 0;
        for (int32_t i = 0; i < viewer->fPendingCount; ++i) {
            TContent* content = viewer->fPending[i].fContent;
            const bool complete = TContent_IsComplete(content);
            unfinished += complete ? 0 : 1;
            // Only pictures count against the budget, but any unfinished content, picture or not,
            // holds up the end of the load.
            if (IsPicture(TContent_ContentType(content)))
                sum += TContent_CurrentLength(content);
        }
        // Using up the budget exactly is still allowed: with 1000, a sum of 1000 passes and 1001
        // does not. The sum covers what has arrived so far, so the limit can strike before the
        // contents are complete.
        if (viewer->fBudget < 0 || viewer->fBudget >= sum) {
            if (unfinished > 0)
                return kSleepForever;
            Finish(viewer);
        } else {
            TBrowser* browser = ItemsOf(viewer)->fBrowser;
            TBrowserWindow* window = ItemsOf(viewer)->fWindow;
            (void)TBrowser_PostErrorNotice(browser, 1, window ? TBrowser_WindowRootPane(browser, window) : nullptr, 4,
                                           0, 0);
        }
    } else {
        Finish(viewer);
    }
    TBrowser_WakeUpApplication(ItemsOf(viewer)->fBrowser);
    return kSleepForever;
}

// Goes over the whole list, which holds the texts set by SetText too, so a text with neither of
// the two flags is counted as well. Without a content the result is 0.
int32_t TNuvoViewer_CountDataItems(TNuvoViewer* viewer)
{
    TViewerContent* content = ItemsOf(viewer)->fContent;
    const int32_t items = content ? TUserContent_ListLength(&content->fBase) : 0;
    int32_t counted = 0;
    for (int32_t i = 0; i < items; ++i) {
        const uint32_t flags = TViewerContent_SetGetClearFlag(content, i, 0, TOVA_VIEWERFLAG_GET);
        counted += (flags & (kViewerItem_NoData | kViewerItem_Partial)) ? 0 : 1;
    }
    return counted;
}

int32_t TNuvoViewer_GetFileName(TNuvoViewer* viewer, int32_t index, TString* out_name)
{
    // The name is cleared before anything else can fail, so on the not-found error the caller
    // holds a nil handle and not an old value.
    if (!out_name)
        return TOVA_E_INVAL;
    *out_name = tova_vhandle_nil;
    TViewerContent* content = viewer ? ItemsOf(viewer)->fContent : nullptr;
    const TContentSpec* spec = content ? TViewerContent_ItemSpec(content, index) : nullptr;
    if (!spec)
        return TOVA_E_NOTFOUND;
    // The disposition alone: a name the URL would give is no file name the sender chose.
    return TContentSpec_MakeFileName(spec, out_name, nullptr, TOVA_SPECFILENAME_DISPOSITION);
}

int32_t TNuvoViewer_WindowValue(TNuvoViewer* viewer, const TBrowserCommand* command)
{
    TBrowser* browser = ItemsOf(viewer)->fBrowser;
    TBrowserWindow* window = command ? command->fWindow : nullptr;
    // The class check has to come before the cast below: only windows of the viewer window class
    // have the fViewerValue field. The smallest int32_t reports that there is no such window.
    if (!browser || !window || window->fClass != &browser->fViewerWindowClass)
        return std::numeric_limits<int32_t>::min();
    return reinterpret_cast<TViewerWindow*>(window)->fViewerValue;
}

// Puts a new text in the place of the link's item and keeps its type and flags. Returns 0 and
// leaves the link as it was if the item cannot be found or memory runs out.
int32_t TNuvoViewer_UpdateLink(TNuvoLinkRecord* link, const char* text, int32_t length)
{
    TViewerContent* content = link && link->fViewer ? ItemsOf(link->fViewer)->fContent : nullptr;
    if (!content || !text || length < 0 || link->fItem < 0)
        return 0;
    const tova_pix old = TMultiContent_NthItem(&content->fBase.fBase, link->fItem);
    if (old == tova_pix_nil)
        return 0;
    const int32_t mime = TViewerContent_GetSetMIMEType(content, link->fItem, 0, tova_false);
    // Fetched before the replacement, since PutText clears all flags and sets only those it is
    // given.
    const uint32_t flags = TViewerContent_SetGetClearFlag(content, link->fItem, 0, TOVA_VIEWERFLAG_GET);
    const int32_t index = PutText(content, old, mime, text, length, flags);
    if (index < 0)
        return 0;
    link->fItem = index;
    // Keeps the position within the new text: 40 becomes 25 when the text now has 25 bytes. A
    // position equal to the length, just past the end, is allowed.
    if (link->fPosition > length)
        link->fPosition = length;
    return 1;
}

// ---- Viewer requests ---------------------------------------------------------------------

namespace {

// Tells the reader which optional parts follow in a written record. A request with a URL and a
// list but nothing else has 1 + 16 = 17. The bits do not give the order: the third text comes
// after the list, and ReadRecord and TViewerRequest_Write must agree on that.
enum : int32_t {
    kRequest_HasURL = 1,
    kRequest_HasPost = 2,
    kRequest_HasFirst = 4,
    kRequest_HasSecond = 8,
    kRequest_HasList = 16,
    kRequest_HasThird = 32,
};
constexpr uint32_t kRequest_LoadFlags = 8192;

// Null counts as empty, so missing list entries are written as texts of length 0 and the number of
// texts stays right.
int32_t TextLength(const char* text)
{
    return text ? int32_t(std::strlen(text)) : 0;
}

// The request with the post data as its query (method 1) or attached.
bool MakeContentRequest(TBrowser* browser, const TViewerRequest* record, TContentRequest* request)
{
    if (TContentRequest_InitWithURL(request, &browser->fContentClass, kRequest_LoadFlags, record->fMethod,
                                    tova_handle_nil, record->fURL, TOVA_CHARSET_SHIFT_JIS, nullptr) != TOVA_E_OK)
        return false;
    if (!record->fPost)
        return true;
    // The request is given a reference of its own, so the record still holds the one that
    // TViewerRequest_Delete releases.
    if (record->fMethod != TOVA_CONTENT_METHOD_GET)
        return TContentRequest_AttachPostData(request, TPostData_Ref(record->fPost)) != 0;
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    if (TPostData_MakeData(record->fPost, &block, &length) != TOVA_E_OK)
        return false;
    // The block is locked only when it has bytes, and the unlock below follows the same test; the
    // free happens either way.
    TString query = String_NewSS(length > 0 ? static_cast<const char*>(tova_std_vhandle_lock(block)) : "", length);
    if (length > 0)
        tova_std_vhandle_unlock(block);
    tova_std_vhandle_free(block);
    const bool set = query && TContentRequest_SetQuery(request, query, tova_false);
    if (query)
        tova_std_vhandle_free(query);
    return set;
}

// On success *out is a new block that the caller frees. Reader errors are passed on unchanged, and
// *out is then not touched.
int32_t ReadText(TBrekParamReader* reader, char** out)
{
    const char* text = nullptr;
    int32_t length = 0;
    const int32_t read = TBrekParamReader_Text(reader, &text, &length);
    if (read != 0)
        return read;
    *out = tova_std_memory_copytext(text, length);
    return *out ? 0 : TOVA_E_NOMEM;
}

// Each step runs only while read is 0, so the first error skips the rest and is returned. What was
// read until then stays in the request for TViewerRequest_Read to release.
int32_t ReadRecord(TViewerRequest* request, TBrekParamReader* reader)
{
    int32_t flags = 0;
    int32_t read = TBrekParamReader_Int(reader, &flags);
    if (read == 0 && (flags & kRequest_HasURL)) {
        const char* text = nullptr;
        int32_t length = 0;
        read = TBrekParamReader_Text(reader, &text, &length);
        if (read == 0 && !(request->fURL = FixedString_NewSS(text, length)))
            read = TOVA_E_NOMEM;
    }
    if (read == 0)
        read = TBrekParamReader_Int(reader, &request->fWindow);
    if (read == 0)
        read = TBrekParamReader_Int(reader, &request->fMethod);
    if (read == 0 && (flags & kRequest_HasPost)) {
        char* body = nullptr;
        read = ReadText(reader, &body);
        if (read == 0) {
            // The older handsets keep no encoding with the body: it comes back as plain text.
            request->fPost = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, Kernel_Generation().fParamBlocksUnpadded
                                                                         ? TOVA_CONTENT_POST_PLAINTEXT
                                                                         : TOVA_CONTENT_POST_URLENCODED);
            if (!request->fPost || TPostData_SetActualData(request->fPost, body, TextLength(body)) != TOVA_E_OK)
                read = TOVA_E_NOMEM;
        }
        if (body)
            tova_std_memory_free(body);
    }
    for (int32_t i = 0; read == 0 && i < 2; ++i) {
        if (flags & (i == 0 ? kRequest_HasFirst : kRequest_HasSecond))
            read = ReadText(reader, &request->fTexts[i]);
    }
    if (read == 0 && (flags & kRequest_HasList)) {
        int32_t count = 0;
        // The count comes from the data, so it is checked before memory is taken for it. An entry
        // is three texts, each with a 4-byte length at least, so 12 bytes: with 120 bytes left, a
        // count of 10 passes and 11 is refused. This also bounds the multiplication below.
        read = TBrekParamReader_Int(reader, &count);
        // Every text takes its length word at least.
        if (read == 0 && (count < 0 || count > (reader->fLength - reader->fAt) / 12))
            read = kBrekParam_Short;
        if (read == 0 && count > 0) {
            // Zeroed, and the count is stored before the texts are read: if one fails halfway,
            // TViewerRequest_Delete finds the texts read so far and null for the others.
            request->fList = static_cast<char**>(tova_std_memory_zeroalloc(int32_t(sizeof(char*)) * count * 3));
            read = request->fList ? 0 : TOVA_E_NOMEM;
            if (read == 0)
                request->fListCount = count;
            for (int32_t i = 0; read == 0 && i < count * 3; ++i)
                read = ReadText(reader, &request->fList[i]);
        }
    }
    if (read == 0 && (flags & kRequest_HasThird))
        read = ReadText(reader, &request->fTexts[2]);
    return read;
}

}  // namespace

// Overwrites the fields without releasing them, so use it on a new record or on one that has been
// through TViewerRequest_Delete.
void TViewerRequest_Initialize(TViewerRequest* request)
{
    *request = TViewerRequest{};
    request->fMethod = TOVA_CONTENT_METHOD_GET;
}

// Any other command type leaves an empty request with the GET method. The post data is taken with
// a reference of its own, so the caller ends with TViewerRequest_Delete and the command keeps its
// share.
void TViewerRequest_FromCommand(TViewerRequest* request, const TBrowserCommand* command)
{
    TViewerRequest_Initialize(request);
    if (!command || command->fType != TOVA_BROWSER_CMD_SETLOCATION)
        return;
    if (command->fURL)
        request->fURL = FixedString_NewFS(command->fURL);
    request->fWindow = command->fValue;
    request->fMethod = command->u.fNotice.fWords[0];
    request->fPost = command->u.fNotice.fPost ? TPostData_Ref(command->u.fNotice.fPost) : nullptr;
}

// Returns what the posting returned, or 0 if an argument is missing or the request could not be
// built. The record is only read and stays with the caller.
int32_t TViewerRequest_OpenWithHeaders(TBrowser* browser, TBrowserWindow* window, TViewerRequest* record,
                                       const char* headers, int32_t length)
{
    if (!browser || !window || !record || !record->fURL)
        return 0;
    TContentRequest request{};
    bool made = MakeContentRequest(browser, record, &request);
    // The extra header is "Name: value" lines.
    for (int32_t at = 0; made && headers && at < length;) {
        // With "A: 1\r\nB: 2" the first round finds end 4, colon 1 and value 3, adds "A" with the
        // one character "1", and goes on at 6. Lines without a colon are passed over, and a header
        // that cannot be added ends the loop and prevents the posting.
        int32_t end = at;
        while (end < length && headers[end] != '\r' && headers[end] != '\n')
            ++end;
        int32_t colon = at;
        while (colon < end && headers[colon] != ':')
            ++colon;
        if (colon < end) {
            int32_t value = colon + 1;
            while (value < end && headers[value] == ' ')
                ++value;
            made = TContentRequest_AddHTTPHeaderX(&request, headers + at, 0, colon - at, headers + value,
                                                  end - value) != 0;
        }
        // Takes a whole run of line ends at once, so blank lines produce no headers and both "\n"
        // and "\r\n" work.
        at = end;
        while (at < length && (headers[at] == '\r' || headers[at] == '\n'))
            ++at;
    }
    int32_t posted = 0;
    if (made) {
        const char* texts[3] = {record->fTexts[0], record->fTexts[1], record->fTexts[2]};
        posted = TBrowser_BREK_PostOpenRequest(browser, window, &request, texts, record->fList, record->fListCount);
    }
    // Runs whether or not the request was built or posted; the request starts out zeroed for the
    // case that building fails early.
    TContentRequest_Tidy(&request);
    TBrowser_WakeUpApplication(browser);
    return posted;
}

int32_t TViewerRequest_Open(TBrowser* browser, TBrowserWindow* window, TViewerRequest* request)
{
    return TViewerRequest_OpenWithHeaders(browser, window, request, nullptr, 0);
}

int32_t TViewerRequest_Write(const TViewerRequest* request, TBrekParamWriter* writer)
{
    tova_vhandle body = tova_vhandle_nil;
    int32_t bodyLength = 0;
    // The body is made before the first write, so a failure here leaves the writer without half a
    // record.
    if (request->fPost && TPostData_MakeData(request->fPost, &body, &bodyLength) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    // A list with a count of 0 is treated as missing, and reading the record back gives a null
    // list.
    const int32_t flags = (request->fURL ? kRequest_HasURL : 0) | (request->fPost ? kRequest_HasPost : 0) |
                          (request->fTexts[0] ? kRequest_HasFirst : 0) | (request->fTexts[1] ? kRequest_HasSecond : 0) |
                          (request->fList && request->fListCount > 0 ? kRequest_HasList : 0) |
                          (request->fTexts[2] ? kRequest_HasThird : 0);
    TBrekParamWriter_Int(writer, flags);
    if (request->fURL) {
        TURLStringText url(request->fURL);
        TBrekParamWriter_Text(writer, url.Text(), url.Length());
    }
    TBrekParamWriter_Int(writer, request->fWindow);
    TBrekParamWriter_Int(writer, request->fMethod);
    if (request->fPost) {
        TBrekParamWriter_Text(writer, bodyLength > 0 ? static_cast<const char*>(tova_std_vhandle_lock(body)) : "",
                              bodyLength);
        if (bodyLength > 0)
            tova_std_vhandle_unlock(body);
        tova_std_vhandle_free(body);
    }
    for (int32_t i = 0; i < 2; ++i) {
        if (request->fTexts[i])
            TBrekParamWriter_Text(writer, request->fTexts[i], TextLength(request->fTexts[i]));
    }
    if (flags & kRequest_HasList) {
        // The count is in entries, while the loop writes three texts for each: a count of 2 is
        // followed by 6 texts.
        TBrekParamWriter_Int(writer, request->fListCount);
        for (int32_t i = 0; i < request->fListCount * 3; ++i)
            TBrekParamWriter_Text(writer, request->fList[i], TextLength(request->fList[i]));
    }
    if (request->fTexts[2])
        TBrekParamWriter_Text(writer, request->fTexts[2], TextLength(request->fTexts[2]));
    return 0;
}

// Reads one record and moves the position behind it, so records can be read one after the other.
// On an error the position stays, and the request is released and empty. A null position reads
// from the start.
int32_t TViewerRequest_Read(TViewerRequest* request, const uint8_t* data, int32_t length, int32_t* position)
{
    TViewerRequest_Initialize(request);
    TBrekParamReader reader;
    TBrekParamReader_Begin(&reader, data, length, position ? *position : 0);
    const int32_t read = ReadRecord(request, &reader);
    if (read != 0) {
        TViewerRequest_Delete(request);
        return read;
    }
    if (position)
        *position = reader.fAt;
    return 0;
}

// Ends with an empty record, so a second call finds nothing to release and the record can be used
// again.
void TViewerRequest_Delete(TViewerRequest* request)
{
    if (request->fURL)
        (void)TFixedString_Delete(request->fURL);
    if (request->fPost)
        TPostData_Delete(request->fPost);
    TBrowser_BREK_FreeViewerTexts(request->fTexts, request->fList, request->fListCount);
    TViewerRequest_Initialize(request);
}
