// What a host viewer slot hands the operator's viewers: the browser and its
// viewer window, and the content parts the viewer's contents are made over.
#pragma once

#include "tova/libwww/browser/tova_viewer_content.h"

namespace tova2 {

struct TBrowser;
struct TBrowserWindow;

struct TViewerSlotWindow {
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;  // the viewer window holding the root pane
    TContentHub* fHub;
    TTree* fTree;
    TMultiContentChannel* fChannel;
    TURLString fBaseURL;  // the window's base, nil none
    const URLSchemeInfo* fSchemes;
    // The browser's TBrowser_ShowViewerWindow: the viewer window's records
    // stand on the core's content stand-in, which these contents replace.
    tova_bool (*fShow)(TBrowser* browser, TBrowserWindow* window, TViewerContent* viewer);
    // What the message-service viewer's loading step posts through (nil:
    // nothing): the load error of the viewer window's content, the command
    // that tells the host a message is loaded (with the viewer and its item
    // count), and the browser's wake-up.
    tova_bool (*fPostLoadError)(TBrowser* browser, TBrowserWindow* window, int32_t code);
    tova_bool (*fPostLoaded)(TBrowser* browser, struct TNuvoViewer* viewer, int32_t item_count);
    void (*fWakeUp)(TBrowser* browser);
};

// The longest stored URL part a viewer compares: longer references are
// matched on their first characters only.
inline constexpr int32_t TOVA_VIEWER_URL_COMPARE_MAX = 260;

// The stored URL against the text, both cut to TOVA_VIEWER_URL_COMPARE_MAX
// characters when the text is longer than that.
tova_bool TViewerSlot_CompareURLCut(TURLString url, const char* text, int32_t length, uint32_t mask);

}  // namespace tova2

namespace tova2 {

// The text of a viewer's item id (a position among the viewer content's
// items, -1 none): its data replaced in place, else a new item appended and
// the id set to its position; the item's flag word becomes `flags`.
tova_bool TViewerSlot_PutTextItem(TViewerContent* viewer, int32_t* item_id, int32_t type, const char* bytes,
                                  int32_t length, uint32_t flags);
// Removes every data item but the root document, which the viewer content
// keeps as its own first item.
void TViewerSlot_RemoveItems(TViewerContent* viewer);
// Appends the item as a text item when it is there; the append's answer.
tova_bool TViewerSlot_AppendTextItem(TViewerContent* viewer, int32_t item_id);

}  // namespace tova2
