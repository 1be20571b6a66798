// Host layer: stand-in for what the PDF files of the host use of the PDF
// viewer (its view, documents, extension data and extension files) and of
// the browser core's window count, history and holder page, until the
// viewer is built. The host object fills the table; nil entries do nothing.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Fields of the viewer's extension data for its texts.
inline constexpr int32_t kPDFExt_ObjectURI = 0;
inline constexpr int32_t kPDFExt_Name = 1;
inline constexpr int32_t kPDFExt_Bookmark = 2;  // + the bookmark's index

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
    // The browser core.
    int32_t (*fProgressingWindows)(void* user);
    void (*fClearHistory)(void* user);
    void (*fLoadHolderPage)(void* user);
    void* fUser;
};

// The document state's reset of the PDF commands (ResetPDFState): the
// document marks are cleared.
struct TPDFFilesState;
void ResetPDFState(TPDFFilesState* state);

}  // namespace tova2
