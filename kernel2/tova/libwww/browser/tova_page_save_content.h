// Saved-page contents: a saved page shown again is a multi-content whose
// items answer the page's requests, so the page loads without the network.
// An in-memory one stands over an info its caller filled and keeps; a by-id
// one owns an info that the browser's data-id reader fills each time the
// content is polled. Only by-id ones can be remembered by the history.
#pragma once

#include "tova/libwww/browser/tova_page_save.h"

namespace tova2 {

inline constexpr int32_t TOVA_PAGESAVE_CONTENT_IN_MEMORY = 2;
inline constexpr int32_t TOVA_PAGESAVE_CONTENT_BY_ID = 4;
inline constexpr uint32_t TOVA_PAGESAVE_CLASS_FETCH_MISSING = 0x1;

// The host's: an optional test that must accept an id, and the procedure
// that pushes archive bytes into the info (through
// TBrowserPageSaveInfo_Deserialize) and answers 0, -2 or -3 while all is well.
struct TPageSaveDataIDReader {
    tova_bool (*fTest)(TPageSaveDataIDReader* reader, TFixedString id);
    int32_t (*fRead)(TPageSaveDataIDReader* reader, TFixedString id, TBrowserPageSaveInfo* info);
};

struct TPageSaveContentClass {
    uint32_t fFlags;                 // 0 at set-up
    TPageSaveDataIDReader* fReader;  // empty at set-up, set by the host
    const TPageSaveProcs* fProcs;
};
void TPageSaveContentClass_Initialize(TPageSaveContentClass* klass, const TPageSaveProcs* procs);

struct TPageSaveContent {
    TPageSaveContentClass* fClass;
    int32_t fKind;
    TBrowserPageSaveInfo* fInfo;  // nil once a by-id content dropped its ended info
    TBrowserPageSaveInfo fOwnInfo;
    TFixedString fDataID;
    TPageSaveDataIDReader* fReader;
    int32_t fMade;           // items turned into contents
    TContent** fContents;    // one per item made, in item order
    tova_bool fEnded;        // the archive was read whole, or its reading failed
    int32_t fResult;         // the reading's last result
    TBrowserPane* fPendingRoot;  // a root pane waiting for the first item, nil none
    uint32_t fPendingFlags;      // the load flags of its request
};

// Nil without memory. The in-memory content turns the items read at once.
[[nodiscard]] TPageSaveContent* TPageSaveContent_NewInMemory(TPageSaveContentClass* klass, TBrowserPageSaveInfo* info);
[[nodiscard]] TPageSaveContent* TPageSaveContent_NewByID(TPageSaveContentClass* klass, TFixedString id,
                                                        TPageSaveDataIDReader* reader);
void TPageSaveContent_Delete(TPageSaveContent* self);

// Asks the reader for bytes (by id) and turns every item read since the
// last poll into a finished content. TOVA_E_OK, or the reading's failure.
int32_t TPageSaveContent_Poll(TPageSaveContent* self);

// A content of the caller's own over the item of the request's URL (the
// first item without a request) with the request's load bits; -5 for
// "data:" URLs and URLs the page does not hold, -2 while the archive is
// still read, -6 without memory; an inclusion goes to the network when the
// class lets missing ones (-6 when that fails).
int32_t TPageSaveContent_OpenRequest(TPageSaveContent* self, const TContentRequest* request, TContent** out);

// History keys: (kind 4, data id, reader). An in-memory content makes none (-8).
struct TPageSaveContentKey {
    int32_t fKind;
    TFixedString fDataID;
    TPageSaveDataIDReader* fReader;
};
int32_t TPageSaveContent_MakeKey(const TPageSaveContent* self, TPageSaveContentKey* out);
void TPageSaveContentKey_Clear(TPageSaveContentKey* key);
tova_bool TPageSaveContentKey_Equal(const TPageSaveContentKey* a, const TPageSaveContentKey* b);
// A new by-id content for the key; nil without memory.
[[nodiscard]] TPageSaveContent* TPageSaveContentKey_Revive(TPageSaveContentClass* klass, const TPageSaveContentKey* key);

// True when the content is an item of a saved-page content.
tova_bool TContent_IsSavedPage(const TContent* content);

// Hands the info's page to the window's root pane as its next document: 1
// when it was handed, 0 for no window, a viewer window, no root pane, no
// item, or a first item whose type saved pages do not show.
int32_t TBrowser_WindowReadPageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* info);
// The same for the saved page of the data id, which the browser's data-id
// reader must accept; its first item reaches the root pane once it is read.
int32_t TBrowser_WindowReadSavedPageByID(TBrowser* browser, TBrowserWindow* window, TFixedString id);

// What the window's root pane shows: 0 no saved page, 1 a saved page reached
// by a history load (load flags 0x10000 or 0x20000), 2 another saved page.
int32_t TBrowser_WindowSavedPageType(TBrowser* browser, const TBrowserWindow* window);
// The data id of a saved page the root pane shows that was read by id, else nil.
TFixedString TBrowser_WindowSavedPageDataID(TBrowser* browser, const TBrowserWindow* window);

}  // namespace tova2
