// The operator downloader's tree. Tree items lie on 4-byte bounds: records
// holding pointers are copied in and out, never read in place.
#include "package/brek2/package/tova_downloader_brek2.h"

#include <cstddef>
#include <cstring>

#include "package/brek2/package/tova_brek2_contentstate.h"
#include "package/brek2/package/tova_downloader_state.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

namespace {

// Keeps the downloads and their listeners in one tree: each download has an item under the first
// root that holds its pointer, and the listener records are that item's children. Events reach the
// listeners by a walk over those children. Removing a download tells its listeners first and then
// drops item, content and record, so its pointer is dead afterwards. Finalizing removes the
// remaining downloads before it gives up the tree. Two queries at the end read the mode word from
// a content's download state.
struct TListenerItem {
    void* fUser;
    TBrek2DownloadListener fProc;
};

// Nothing records an item's type: T must be what was stored there, and plain enough to be copied
// bytewise.
template <typename T>
T ReadItem(TTree* tree, tova_pix item)
{
    T value;
    std::memcpy(&value, TTree_LockItem(tree, item), sizeof value);
    TTree_UnlockItem(tree, item);
    return value;
}

template <typename T>
tova_pix AddItem(TTree* tree, tova_pix parent, const T& value)
{
    const tova_pix item = TTree_AddNode(tree, int32_t(sizeof value));
    if (!item)
        return tova_pix_nil;
    std::memcpy(TTree_LockItem(tree, item), &value, sizeof value);
    TTree_UnlockItem(tree, item);
    TTree_ChainChildBefore(tree, parent, tova_pix_nil, item);
    return item;
}

// Items hold bare pointers, so downloads must be removed beforehand or their records would be
// lost.
void ReleaseTree(TTree* tree) { TSpecArray_Release(&tree->fBag.fNode); }

void RemoveDownload(TBrek2Downloader* self, TBrek2Download* download)
{
    // An unfinished load is aborted and its listeners hear ABORTED and then REMOVED; a finished
    // one gives REMOVED alone.
    if (download->fContent && !TContent_CheckDone(download->fContent)) {
        TContent_Abort(download->fContent);
        TBrek2Download_Deliver(download, TOVA_BREK2_DOWNLOAD_ABORTED, nullptr);
    }
    // Delivery walks the children of the download's item, so it has to come before the item leaves
    // the tree.
    TBrek2Download_Deliver(download, TOVA_BREK2_DOWNLOAD_REMOVED, nullptr);
    TTree_Remove(&self->fTree, download->fItem);
    if (download->fContent)
        TContent_Release(download->fContent);
    tova_std_memory_free(download);
}

// The mode word of the download content owning the content, 0 for none.
int32_t ModeOf(const TContent* content)
{
    const TBrek2ContentState* state =
        content ? TBrek2ContentState_Of(content->fMultiContent, TOVA_BREK2_DOWNLOAD_CONTENT_KIND) : nullptr;
    // The lookup yields the head of the state; the cast to the whole state holds only while the
    // head is its first member.
    static_assert(offsetof(TBrek2DownloadContentState, fHead) == 0);
    return state ? reinterpret_cast<const TBrek2DownloadContentState*>(state)->fMode : 0;
}

}  // namespace

tova_bool TBrek2Downloader_Initialize(TBrek2Downloader* self, TBrowser* browser)
{
    self->fBrowser = browser;
    self->fFlags = 0;
    // A nil first root marks a downloader without a tree, which lets finalizing after a failed
    // start, or a second time, return at once.
    self->fRoots[0] = self->fRoots[1] = tova_pix_nil;
    if (!TTree_Init(&self->fTree))
        return tova_false;
    for (tova_pix& root : self->fRoots)
        if (!(root = TTree_AddZeroNode(&self->fTree, int32_t(sizeof(int32_t))))) {
            ReleaseTree(&self->fTree);
            self->fRoots[0] = self->fRoots[1] = tova_pix_nil;
            return tova_false;
        }
    return tova_true;
}

void TBrek2Downloader_Finalize(TBrek2Downloader* self)
{
    if (!self->fRoots[0])
        return;
    // Asks for the first child anew each round, since the removal takes the current item out of
    // the tree.
    while (const tova_pix item = TTree_FirstChild(&self->fTree, self->fRoots[0]))
        RemoveDownload(self, ReadItem<TBrek2Download*>(&self->fTree, item));
    ReleaseTree(&self->fTree);
    self->fRoots[0] = self->fRoots[1] = tova_pix_nil;
}

TBrek2Download* TBrek2Downloader_AddDownload(TBrek2Downloader* self, TContent* content)
{
    // The download keeps a duplicate of its own over the caller's load.
    TContent* kept = content ? TBrowserContent_Duplicate(content) : nullptr;
    if (content && !kept)
        return nullptr;
    auto* download = static_cast<TBrek2Download*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrek2Download))));
    if (download)
        download->fItem = AddItem(&self->fTree, self->fRoots[0], download);
    // Undoes whichever half succeeded, so a failure leaves neither a record nor an item behind.
    if (!download || !download->fItem) {
        if (download)
            tova_std_memory_free(download);
        TContent_Release(kept);
        return nullptr;
    }
    // Adding listeners and delivering events reach the tree through this pointer.
    download->fDownloader = self;
    download->fContent = kept;
    self->fFlags |= TOVA_BREK2_DOWNLOADER_ADDED;
    return download;
}

// Each call adds a record, so a procedure added twice is called twice. The user pointer is kept as
// given and must stay valid until REMOVED has been delivered.
tova_bool TBrek2Download_AddListener(TBrek2Download* download, void* user, TBrek2DownloadListener proc)
{
    return AddItem(&download->fDownloader->fTree, download->fItem, TListenerItem{user, proc}) != tova_pix_nil;
}

void TBrek2Download_Deliver(TBrek2Download* download, int32_t event, TContent* other)
{
    TOVA_ASSERT(event >= 0 && event <= TOVA_BREK2_DOWNLOAD_EVENT_MAX);
    // Set before the walk, so listeners already see the new event in the download.
    download->fLastEvent = event;
    TTree* tree = &download->fDownloader->fTree;
    for (tova_pix item = TTree_FirstChild(tree, download->fItem); item; item = TTree_Next(tree, item)) {
        // The record is copied and the item unlocked before the call. The walk goes on from this
        // item afterwards, so a listener must not remove the download it is being told about.
        const TListenerItem listener = ReadItem<TListenerItem>(tree, item);
        if (listener.fProc)
            listener.fProc(listener.fUser, download, event, other);
    }
}

int32_t TBrowserPane_BREK2_DownloadMode(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    return pane ? ModeOf(pane->fContent) : 0;
}

// A missing root has mode 0 and therefore gives false.
tova_bool TBrowser_BREK2_IsDownloadModeOne(const TContent* root) { return ModeOf(root) == 1; }

}  // namespace tova2
