// Host layer: stand-in for what the PDF files and commands of the host use
// of the PDF viewer (its view, pages, bookmarks and marks, search, documents,
// extension data and extension files) and of the browser core's window
// count, history and holder page, until the viewer is built. The host object fills the table; nil entries do nothing.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Fields of the viewer's extension data for its texts.
inline constexpr int32_t kPDFExt_ObjectURI = 0;
inline constexpr int32_t kPDFExt_Name = 1;
inline constexpr int32_t kPDFExt_Bookmark = 2;  // + the bookmark's index

// A bookmark as the viewer reads and writes it: its number (1-based
// position), title (nil none), page (1-based), position, scale, rotation
// and origin (0 when made from the view).
struct TPDFBookmark {
    int32_t fNumber;
    const char* fTitle;
    int32_t fPage, fX, fY, fRate, fRotation, fOrigin;
};
// A mark: number, page (1-based), the view's centre when made, class (1 made from the view).
struct TPDFMark {
    int32_t fNumber, fPage, fX, fY, fClass;
};
struct TPDFViewPlace {
    int32_t fPage, fX, fY, fScale, fRotation;
};

struct TPDFFilesViewer {
    void* fViewer;  // nil: no viewer made yet
    // The viewer's reset; false when it fails.
    tova_bool (*fReset)(void* viewer);
    // 0 when the extension file was loaded.
    int32_t (*fLoadExtensionFile)(void* viewer, const char* path);
    int32_t (*fBookmarkCount)(void* viewer);
    void (*fJumpBookmark)(void* viewer, int32_t number);
    void (*fDefaultView)(void* viewer);
    void (*fSetView)(void* viewer, int32_t page, int32_t x, int32_t y, int32_t scale, int32_t rotation, int32_t layout);
    void (*fClearExtensionLoaded)(void* viewer);
    void (*fOpenPartialFile)(void* viewer, const char* path);
    void (*fOpenFile)(void* viewer, const char* path, int32_t value, int32_t flag);
    void (*fCloseDocument)(void* viewer);
    // Texts of the extension data by field, nil when there is none.
    const char* (*fExtensionText)(void* viewer, int32_t field);
    tova_bool (*fSetExtensionText)(void* viewer, int32_t field, const char* text);
    // -1 when the data cannot be read or holds no size.
    int32_t (*fExtensionSize)(void* viewer);
    void (*fSetExtensionSize)(void* viewer, int32_t size);
    // 0 when the extension file was written (the last page recorded).
    int32_t (*fSaveExtensionFile)(void* viewer, const char* path);
    // The document content's URL text, nil for none.
    const char* (*fDocumentURL)(void* viewer);
    // The current page drawn into 32-bit pixels of the size given (the
    // capture page's picture); false when it cannot be drawn.
    tova_bool (*fRenderCurrentPage)(void* viewer, uint8_t* pixels, int32_t stride, int32_t width, int32_t height);
    // What the PDF commands drive. The readiness query (1 ready) and the
    // request the host passes on when it answers no.
    tova_bool (*fIsReady)(void* viewer);
    void (*fRequestReady)(void* viewer);
    int32_t (*fPageCount)(void* viewer);    // negative: none
    int32_t (*fCurrentPage)(void* viewer);  // 0-based, negative: none
    void (*fGoToPage)(void* viewer, int32_t page);
    void (*fScrollBy)(void* viewer, int32_t dx, int32_t dy);
    // Whether the view stands at the top (bottom) of its page.
    tova_bool (*fAtPageTop)(void* viewer);
    tova_bool (*fAtPageBottom)(void* viewer);
    // Layout bits: 0x1 continuous, 0x2 two pages.
    int32_t (*fLayoutFlags)(void* viewer);
    // Mode 0 single page, 1 continuous, 2 two pages; false when the switch fails.
    tova_bool (*fSetLayoutMode)(void* viewer, int32_t mode);
    void (*fLayOut)(void* viewer);
    // The view now: page (0-based), position (for marks the centre), scale, rotation.
    void (*fCurrentView)(void* viewer, TPDFViewPlace* out);
    // Shows the page (0-based) at the position (once drawn), scale and rotation.
    void (*fShowView)(void* viewer, const TPDFViewPlace* place);
    // Bookmarks and marks by number (1-based): false when there is none.
    tova_bool (*fGetBookmark)(void* viewer, int32_t number, TPDFBookmark* out);
    tova_bool (*fInsertBookmark)(void* viewer, const TPDFBookmark* bookmark);
    tova_bool (*fDeleteBookmark)(void* viewer, int32_t number);
    int32_t (*fMarkCount)(void* viewer);
    tova_bool (*fGetMark)(void* viewer, int32_t number, TPDFMark* out);
    tova_bool (*fInsertMark)(void* viewer, const TPDFMark* mark);
    tova_bool (*fDeleteMark)(void* viewer, int32_t number);
    void (*fSetScrollbarSize)(void* viewer, int32_t size);
    int32_t (*fScrollbarSize)(void* viewer);
    int32_t (*fScale)(void* viewer);
    void (*fSetScale)(void* viewer, int32_t scale);
    void (*fSetZoomType)(void* viewer, int32_t type);
    int32_t (*fRotation)(void* viewer);
    void (*fSetRotation)(void* viewer, int32_t rotation);
    // Search: the query (negative an error, 0 no, 1 yes), the preparation
    // request, whether the document is loaded completely, the start (false
    // when it does not start) and the marking removed.
    int32_t (*fCanSearch)(void* viewer);
    void (*fPrepareSearch)(void* viewer);
    tova_bool (*fDocumentComplete)(void* viewer);
    tova_bool (*fStartSearch)(void* viewer, const char* text, int32_t flags);
    void (*fClearSearch)(void* viewer);
    // The extension data's content type, nil when it cannot be read.
    const char* (*fContentType)(void* viewer);
    // Non-zero when the document carries the redistribution marker.
    int32_t (*fRedistributionMarker)(void* viewer);
    int32_t (*fChecksum)(void* viewer, const char* name, const char* uri, int32_t size);
    // The browser core.
    int32_t (*fProgressingWindows)(void* user);
    void (*fClearHistory)(void* user);
    void (*fLoadHolderPage)(void* user);
    void* fUser;
};


// The host object's table of viewer operations: pointed at each viewer
// whose creation notice arrives, emptied (nil viewer) when that one ends.
using TPDFTableFiller = void (*)(TPDFFilesViewer* table, void* viewer);
void PDFHost_SetViewerTable(TPDFFilesViewer* table, TPDFTableFiller fill);

}  // namespace tova2
