// The message-service viewer (see tova_nuvoviewer.h).
#include "package/brek2/package/tova_nuvoviewer.h"

#include <cstring>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_content.h"

namespace tova2 {

namespace {

// Puts a message together from header, middle and body texts and data parts in one viewer content,
// and follows the loading of the contents that belong to it. Show lists the texts in order and
// hands the viewer content to the window. Duplicates of the loading contents sit in a growing
// array, which ForEachContent walks with the operation asked for. LoadStep works only in clear
// mode: it tallies image bytes against fBudget and, once all are done or the budget is exceeded,
// charges the budget and releases the contents, which sets the mode back to normal.
constexpr int32_t kFirstCapacity = 4;
constexpr int32_t kNoWait = 0x7FFFFFFF;
// The message services' texts are Shift_JIS.
constexpr int32_t kServiceCharSet = 1;
constexpr char kCidScheme[] = "cid:";
constexpr int32_t kCidSchemeLength = 4;

// Gives the address of the id, since AddTextItem passes it on to the slot code; nil for a kind
// that has no text item.
int32_t* ItemIdOf(TNuvoViewer* viewer, int32_t kind)
{
    switch (kind) {
    case TOVA_NUVO_KIND_HEADER: return &viewer->fHeaderItem;
    case TOVA_NUVO_KIND_BODY: return &viewer->fBodyItem;
    case TOVA_NUVO_KIND_MIDDLE: return &viewer->fMiddleItem;
    default: return nullptr;
    }
}

// Here -1 stands for "no item". The ids have to be forgotten whenever the items they name are
// removed.
void ForgetItems(TNuvoViewer* viewer)
{
    viewer->fHeaderItem = -1;
    viewer->fBodyItem = -1;
    viewer->fMiddleItem = -1;
}

// Only "cid:" parts are cut: their names come from the message and may run long.
tova_bool CompareCidURL(TURLString url, const char* text, int32_t length, uint32_t mask)
{
    const TURLStringText stored(url);
    // The length is tested first so that a short URL is not read past its end. The comparison is
    // exact, so only a lower-case "cid:" leads to the cut comparison.
    const bool cid = stored.Length() >= kCidSchemeLength &&
                     std::memcmp(stored.Text(), kCidScheme, size_t(kCidSchemeLength)) == 0;
    return cid ? TViewerSlot_CompareURLCut(url, text, length, mask) : TURLString_CompareSS(url, text, length, mask);
}

bool IsImage(int32_t type)
{
    return type == TOVA_MIME_IMAGE_GIF || type == TOVA_MIME_IMAGE_JPEG || type == TOVA_NUVO_MIME_OPERATOR_IMAGE;
}

// A content the operator counts as whole: its announced length arrived, or its load is done.
bool IsComplete(const TContent* content)
{
    // With 5000 bytes announced and 5000 arrived the content is whole, even if its load is not yet
    // marked complete. A negative announced length tells nothing, and the load's own state
    // decides.
    const int32_t announced = TContent_ContentLength(content);
    if (announced >= 0 && announced == TContent_CurrentLength(content))
        return true;
    return TContent_IsComplete(content) != 0;
}

bool Unfinished(const TContent* content) { return !TContent_CheckDone(content); }

}  // namespace

tova_bool TNuvoViewer_Initialize(TNuvoViewer* viewer, TViewerSlotWindow* window)
{
    ForgetItems(viewer);
    viewer->fPendingItem = -1;
    viewer->fMode = TOVA_NUVO_MODE_NORMAL;
    viewer->fMiddleFlag = tova_false;
    viewer->fFirstContent = 0;
    viewer->fContentCount = 0;
    viewer->fBudget = 0;
    viewer->fViewerContent = nullptr;
    viewer->fCapacity = kFirstCapacity;
    viewer->fContents = static_cast<TNuvoContentEntry*>(
        tova_std_memory_zeroalloc(int32_t(sizeof(TNuvoContentEntry)) * kFirstCapacity));
    if (!viewer->fContents)
        return tova_false;
    viewer->fWindow = window;
    TViewerContentClass_Initialize(&viewer->fUserContent, window->fHub, window->fTree, window->fChannel);
    // Set before the viewer content is made, so that no content of this class exists with another
    // comparison in place.
    viewer->fUserContent.fCompareURL = CompareCidURL;
    viewer->fViewerContent = ViewerContent_New(&viewer->fUserContent);
    if (!viewer->fViewerContent) {
        // Takes back what was set up so far, the class and then the array, so that a failed
        // initialization keeps nothing.
        UserContent_Finalize(&viewer->fUserContent.fBase);
        tova_std_memory_free(viewer->fContents);
        viewer->fContents = nullptr;
        viewer->fWindow = nullptr;
        return tova_false;
    }
    return tova_true;
}

void TNuvoViewer_Finalize(TNuvoViewer* viewer)
{
    viewer->fWindow = nullptr;
    if (viewer->fContents) {
        // The loading contents are aborted and released before the array that holds them is freed.
        TNuvoViewer_ClearContents(viewer);
        tova_std_memory_free(viewer->fContents);
    }
    viewer->fContents = nullptr;
    viewer->fCapacity = 0;
    if (viewer->fViewerContent)
        TUserContent_Close(&viewer->fViewerContent->fBase);
    viewer->fViewerContent = nullptr;
    // The class goes last, because the viewer content closed above was made from it.
    UserContent_Finalize(&viewer->fUserContent.fBase);
    ForgetItems(viewer);
}

// Affects only middle items put after this call, since AddTextItem reads the flag when it stores
// the item.
void TNuvoViewer_SetMiddleFlag(TNuvoViewer* viewer, tova_bool flag) { viewer->fMiddleFlag = flag; }

void TNuvoViewer_Reset(TNuvoViewer* viewer)
{
    // Expects that no loading is under way: ClearContents, LoadStep's finish or Show must have
    // brought the mode back to normal.
    TOVA_ASSERT_MSG(viewer->fMode == TOVA_NUVO_MODE_NORMAL, "viewer->fMode == TOVA_NUVO_MODE_NORMAL");
    TNuvoViewer_ClearContents(viewer);
    // The list of shown texts is emptied before the items it refers to are removed, and the ids
    // are forgotten last.
    TViewerContent_ClearTextItem(viewer->fViewerContent);
    TViewerSlot_RemoveItems(viewer->fViewerContent);
    ForgetItems(viewer);
}

tova_bool TNuvoViewer_AddTextItem(TNuvoViewer* viewer, int32_t kind, int32_t type, const char* bytes,
                                  int32_t length)
{
    // An unknown kind is refused here, before anything is stored.
    int32_t* item_id = ItemIdOf(viewer, kind);
    if (!item_id)
        return tova_false;
    uint32_t flags = TOVA_NUVO_ITEM_TEXT;
    if (kind == TOVA_NUVO_KIND_MIDDLE)
        flags = viewer->fMiddleFlag ? TOVA_NUVO_ITEM_MIDDLE_FLAGGED : TOVA_NUVO_ITEM_MIDDLE;
    return TViewerSlot_PutTextItem(viewer->fViewerContent, item_id, type, bytes, length, flags);
}

int32_t TNuvoViewer_AddData(const TNuvoAddDataRequest* request)
{
    TNuvoViewer* viewer = request->fViewer;
    uint32_t flags = 0;
    if (request->fFinal)
        flags |= TOVA_NUVO_DATA_FINAL;
    if (request->fKind == TOVA_NUVO_KIND_HEADER || request->fKind == TOVA_NUVO_KIND_BODY)
        flags |= TOVA_NUVO_DATA_TEXT;
    const char* bytes = request->fBytes;
    int32_t length = request->fLength;
    // A negative length means that no bytes came with the request, which is kept apart from an
    // empty part of length 0.
    if (length < 0) {
        flags |= TOVA_NUVO_DATA_NO_BYTES;
        bytes = nullptr;
        length = 0;
    }
    // Compares the length as requested, not the one set to 0 above: 1500 of 4000 is partial, 4000
    // of 4000 is not, and -1 of 4000 is partial as well as without bytes.
    if (request->fLength != request->fTotalLength)
        flags |= TOVA_NUVO_DATA_PARTIAL;
    const TViewerSlotWindow* window = viewer->fWindow;
    TURLString resolved = tova_handle_nil;
    // Without a window or its schemes, or when the URL cannot be made absolute, the part is stored
    // under the URL as the message gave it.
    if (window && window->fSchemes &&
        URLString_MakeEscapedAbsoluteURL(window->fBaseURL, request->fURL, request->fURLLength, kServiceCharSet,
                                         kServiceCharSet, window->fSchemes, &resolved) != TOVA_E_OK)
        resolved = tova_handle_nil;
    if (!resolved)  // stored as given
        return TViewerContent_AddData(viewer->fViewerContent, request->fURL, request->fURLLength, request->fType,
                                      bytes, length, flags);
    int32_t index = -1;
    {
        // The inner block ends the text object before the URL string it was made from is deleted.
        const TURLStringText text(resolved);
        index = TViewerContent_AddData(viewer->fViewerContent, text.Text(), text.Length(), request->fType, bytes,
                                       length, flags);
    }
    TFixedString_Delete(resolved);
    return index;
}

tova_bool TNuvoViewer_Show(TNuvoViewer* viewer)
{
    // A loading still under way belongs to what was shown before; it is dropped, and the mode
    // returns to normal.
    if (viewer->fMode == TOVA_NUVO_MODE_CLEAR)
        TNuvoViewer_ClearContents(viewer);
    TViewerContent* content = viewer->fViewerContent;
    // The list is rebuilt from empty, so showing twice does not list a text twice. The order of
    // the three appends is header, middle, body.
    TViewerContent_ClearTextItem(content);
    TViewerSlot_AppendTextItem(content, viewer->fHeaderItem);
    TViewerSlot_AppendTextItem(content, viewer->fMiddleItem);
    TViewerSlot_AppendTextItem(content, viewer->fBodyItem);
    TViewerSlotWindow* window = viewer->fWindow;
    // The texts are already listed when this returns 0; only the showing itself is left out.
    if (!window || !window->fWindow || !window->fShow)
        return tova_false;
    return window->fShow(window->fBrowser, window->fWindow, content);
}

tova_bool TNuvoViewer_AddContent(TNuvoViewer* viewer, int32_t key1, int32_t key2, TContent* content)
{
    if (!content || !viewer->fContents)
        return tova_false;
    // A full array doubles, from 4 to 8 to 16. The old block is freed only after the copy, so a
    // failure leaves the array usable. Growth moves the entries, and an entry pointer got earlier
    // from a find is then no longer valid.
    if (viewer->fContentCount == viewer->fCapacity) {
        const int32_t capacity = viewer->fCapacity * 2;
        auto* grown = static_cast<TNuvoContentEntry*>(
            tova_std_memory_zeroalloc(int32_t(sizeof(TNuvoContentEntry)) * capacity));
        if (!grown)
            return tova_false;
        std::memcpy(grown, viewer->fContents, sizeof(TNuvoContentEntry) * size_t(viewer->fContentCount));
        tova_std_memory_free(viewer->fContents);
        viewer->fContents = grown;
        viewer->fCapacity = capacity;
    }
    TContent* kept = TBrowserContent_Duplicate(content);
    if (!kept)
        return tova_false;
    // The array holds its own duplicate, which the release operation later gives back. The count
    // rises only now, so a failed duplicate leaves no empty entry.
    viewer->fContents[viewer->fContentCount++] = TNuvoContentEntry{key1, key2, kept};
    return tova_true;
}

TNuvoContentEntry* TNuvoViewer_ForEachContent(TNuvoViewer* viewer, int32_t operation, TNuvoContentArgument* argument)
{
    for (int32_t i = 0; i < viewer->fContentCount; ++i) {
        TNuvoContentEntry* entry = &viewer->fContents[i];
        TContent* content = entry->fContent;
        // Entries already released have a nil content and are passed over.
        if (!content)
            continue;
        const int32_t type = TContent_ContentType(content);
        switch (operation) {
        case TOVA_NUVO_FIND:
            // Only this operation can return an entry; the others work through the argument or the
            // viewer and end with nil.
            if (entry->fKey1 == argument->fKey1 && entry->fKey2 == argument->fKey2 &&
                TContent_URL(content) == argument->fURL)
                return entry;
            break;
        case TOVA_NUVO_PROGRESS:
            if (Unfinished(content)) {
                ++argument->fUnfinished;
                int32_t sleep = 0;
                (void)TContent_Progress(content, &sleep);
                // The type is asked for again, because the progress just made may have brought it.
                // An image still loading counts the bytes it has so far.
                if (IsImage(TContent_ContentType(content)))
                    argument->fBytes += TContent_CurrentLength(content);
            } else if (IsImage(type)) {
                argument->fBytes += TContent_ContentLength(content);
            }
            break;
        case TOVA_NUVO_ABORT:
            if (Unfinished(content))
                TContent_Abort(content);
            break;
        case TOVA_NUVO_BUDGET: {
            if (!IsImage(type))
                break;
            // A count of -1 means not asked yet: the list length is taken once, at the first
            // image, and stays -1 when there is none.
            if (argument->fItemCount < 0)
                argument->fItemCount = TUserContent_ListLength(&viewer->fViewerContent->fBase);
            const TURLStringText url(TContent_URL(content));
            const int32_t index = TViewerContent_GetIndex(viewer->fViewerContent, url.Text(), url.Length());
            if (index >= 0 && !IsComplete(content))
                TViewerContent_SetGetClearFlag(viewer->fViewerContent, index, TOVA_NUVO_ITEM_INCOMPLETE,
                                               TOVA_VIEWERCONTENT_FLAG_CLEAR);
            const int32_t length = TContent_ContentLength(content);
            // The budget stops at 0: from 10000, an image of 3000 leaves 7000, and one of 8000
            // after it leaves 0. Unknown or empty lengths cost nothing.
            if (length > 0)
                viewer->fBudget = viewer->fBudget > length ? viewer->fBudget - length : 0;
            break;
        }
        case TOVA_NUVO_RELEASE:
            // An unfinished load is stopped before its reference is given up.
            if (Unfinished(content))
                TContent_Abort(content);
            TContent_Release(content);
            entry->fContent = nullptr;
            break;
        default: return nullptr;
        }
    }
    return nullptr;
}

namespace {

// The end of a message's loading: budget and marks first, then the parts go.
void FinishLoading(TNuvoViewer* viewer)
{
    TNuvoContentArgument budget{0, 0, tova_handle_nil, 0, 0, -1};
    // This pass reads the contents, so it has to come before ClearContents releases them.
    TNuvoViewer_ForEachContent(viewer, TOVA_NUVO_BUDGET, &budget);
    TNuvoViewer_ClearContents(viewer);
    const TViewerSlotWindow* slot = viewer->fWindow;
    // The callback runs with the array empty and the mode normal again; it gets the item count
    // found above, or -1 if no image was met.
    if (slot && slot->fPostLoaded)
        (void)slot->fPostLoaded(slot->fBrowser, viewer, budget.fItemCount);
}

void WakeUp(const TNuvoViewer* viewer)
{
    const TViewerSlotWindow* slot = viewer->fWindow;
    if (slot && slot->fWakeUp)
        slot->fWakeUp(slot->fBrowser);
}

}  // namespace

int32_t TNuvoViewer_LoadStep(TNuvoViewer* viewer)
{
    // Also keeps a finished message from being finished again, since FinishLoading leaves clear
    // mode.
    if (viewer->fMode != TOVA_NUVO_MODE_CLEAR)
        return kNoWait;
    // With no budget left nothing is progressed: the remaining loads are aborted and released at
    // once.
    if (viewer->fBudget <= 0) {
        FinishLoading(viewer);
        return kNoWait;
    }
    TNuvoContentArgument tally{0, 0, tova_handle_nil, 0, 0, -1};
    TNuvoViewer_ForEachContent(viewer, TOVA_NUVO_PROGRESS, &tally);
    // Exactly reaching the budget is still allowed: with 10000 left, images of 6000 and 4000 pass,
    // and one byte more leads to the abort below.
    if (tally.fBytes <= viewer->fBudget) {
        // While something is unfinished the mode stays clear, and the next step makes a fresh
        // tally from 0.
        if (tally.fUnfinished == 0) {
            FinishLoading(viewer);
            WakeUp(viewer);
        }
        return kNoWait;
    }
    // All loads are stopped before the budget is charged, and the error is posted only after the
    // contents are gone.
    TNuvoViewer_ForEachContent(viewer, TOVA_NUVO_ABORT, &tally);
    FinishLoading(viewer);
    const TViewerSlotWindow* slot = viewer->fWindow;
    if (slot && slot->fPostLoadError)
        (void)slot->fPostLoadError(slot->fBrowser, slot->fWindow, TOVA_NUVO_LOAD_ERROR_TOO_LARGE);
    WakeUp(viewer);
    return kNoWait;
}

void TNuvoViewer_ClearContents(TNuvoViewer* viewer)
{
    TNuvoContentArgument argument{};
    TNuvoViewer_ForEachContent(viewer, TOVA_NUVO_RELEASE, &argument);
    viewer->fFirstContent = 0;
    // Only the count is reset; the array keeps its capacity for the next message. The normal mode
    // set below also makes further load steps return at once.
    viewer->fContentCount = 0;
    viewer->fMode = TOVA_NUVO_MODE_NORMAL;
}

}  // namespace tova2
