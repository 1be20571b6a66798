// The operator downloader: the browser's tree of downloads, each with the
// listeners told what happens to it, on which the pay-per-view downloader
// sits; and the operator-download mode of a pane's page.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_tree.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TContent;
struct TBrek2Download;

// Event numbers 0..6; those sent here.
enum : int32_t {
    TOVA_BREK2_DOWNLOAD_ABORTED = 3,
    TOVA_BREK2_DOWNLOAD_REMOVED = 6,
    TOVA_BREK2_DOWNLOAD_EVENT_MAX = 6,
};
inline constexpr uint32_t TOVA_BREK2_DOWNLOADER_ADDED = 0x1;

using TBrek2DownloadListener = void (*)(void* user, TBrek2Download* download, int32_t event, TContent* other);

struct TBrek2Downloader {
    TBrowser* fBrowser;
    uint32_t fFlags;
    TTree fTree;
    tova_pix fRoots[2];  // the first the parent of every download
};

struct TBrek2Download {
    TContent* fContent;  // one reference, the download's own
    TBrek2Downloader* fDownloader;
    tova_pix fItem;  // its listeners hang under it
    int32_t fWord;
    int32_t fLastEvent;
};

// 1, or 0 when the tree or its two roots cannot be made (nothing is kept then).
tova_bool TBrek2Downloader_Initialize(TBrek2Downloader* self, TBrowser* browser);
// Each download removed: aborted when not done (listeners told 3), then
// listeners told 6 and the download freed with its content.
void TBrek2Downloader_Finalize(TBrek2Downloader* self);
// A download of the content (taking one reference of its own); nil without memory.
TBrek2Download* TBrek2Downloader_AddDownload(TBrek2Downloader* self, TContent* content);
// 0 without memory.
tova_bool TBrek2Download_AddListener(TBrek2Download* download, void* user, TBrek2DownloadListener proc);
// Stores the event as the last one and tells each listener in turn.
void TBrek2Download_Deliver(TBrek2Download* download, int32_t event, TContent* other);

// The mode word (1 or 2) of the pane's top content when an operator
// download content owns it, else 0.
int32_t TBrowserPane_BREK2_DownloadMode(TBrowser* browser, TBrowserPane* pane);
// Whether the root content belongs to an operator download content in mode 1.
tova_bool TBrowser_BREK2_IsDownloadModeOne(const TContent* root);

}  // namespace tova2
