// Saved-page multi-contents: the kind whose items are those of a saved-page
// archive, served to the page shown from it, also while the archive is
// still arriving (a request for an item not read yet waits for it).
#pragma once

#include "tova/libinet/content/tova_usercontent.h"

struct TBrowserPageSaveInfo;
struct TPageSaveProcs;

// Where saved pages kept by their owner come from, by data id: whether one
// exists, and reading it into an info the way the archive reader does
// (items complete up to fCurItem, ended at the end): 0, -2 or -3 go on,
// anything else fails the read.
struct TPageSaveSource {
    void* fReserved;
    tova_bool (*fExists)(TPageSaveSource* source, int32_t dataID);
    int32_t (*fRead)(TPageSaveSource* source, int32_t dataID, TBrowserPageSaveInfo* info);
};

enum : uint32_t {
    // The class answers a request for an item the ended archive lacks with a failed content.
    TOVA_PAGESAVEMC_FLAG_FAIL_MISSING = 0x1,
    TOVA_PAGESAVEMC_MODE_MASK = 0x6,
    TOVA_PAGESAVEMC_MODE_INFO = 0x2,    // reads the caller's info
    TOVA_PAGESAVEMC_MODE_SOURCE = 0x4,  // owns an info that the source fills
};

struct TPageSaveMultiContentClass {
    TUserContentClass fBase;
    uint32_t fFlags;
    TPageSaveSource* fSource;  // none unless the owner of saved pages installs one
    // The browser's page-save record, given to the infos the class owns; none outside a browser.
    const TPageSaveProcs* fProcs;
    // Its revivers stand for a saved page of the source by data id (mode 4).
    TMultiContentReviverClass fReviverClass;
};

struct TPageSaveMultiContent {
    TUserContent fBase;
    uint32_t fFlags;  // the class's, with the mode
    int32_t fDataID;  // mode 4
    TPageSaveSource* fSource;
    TBrowserPageSaveInfo* fInfo;  // none once the archive ended
    int32_t fNextItem;            // the info's first item not yet served
};
