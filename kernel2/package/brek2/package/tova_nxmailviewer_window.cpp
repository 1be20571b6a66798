// The HTML-mail viewer (see tova_nxmailviewer_window.h).
#include "package/brek2/package/tova_nxmailviewer_window.h"

#include "package/brek2/package/tova_nxmailviewer.h"
#include "tova/libinet/content/tova_mime.h"

namespace tova2 {

namespace {

int32_t* ItemIdOf(TNxMailViewer* viewer, int32_t kind)
{
    switch (kind) {
    case TOVA_NXMAIL_KIND_HEADER: return &viewer->fHeaderItem;
    case TOVA_NXMAIL_KIND_BODY: return &viewer->fBodyItem;
    case TOVA_NXMAIL_KIND_MIDDLE: return &viewer->fMiddleItem;
    default: return nullptr;
    }
}

void ForgetItems(TNxMailViewer* viewer)
{
    viewer->fHeaderItem = -1;
    viewer->fBodyItem = -1;
    viewer->fMiddleItem = -1;
}

}  // namespace

tova_bool TNxMailViewer_Initialize(TNxMailViewer* viewer, TViewerSlotWindow* window)
{
    ForgetItems(viewer);
    viewer->fViewerFlag = 0;
    viewer->fWindow = window;
    TViewerContentClass_Initialize(&viewer->fUserContent, window->fHub, window->fTree, window->fChannel);
    // A mail's parts are named by their long "cid:" and file names: every URL compares cut.
    viewer->fUserContent.fCompareURL = TViewerSlot_CompareURLCut;
    viewer->fViewerContent = ViewerContent_New(&viewer->fUserContent);
    if (!viewer->fViewerContent) {
        UserContent_Finalize(&viewer->fUserContent.fBase);
        viewer->fWindow = nullptr;
        return tova_false;
    }
    return tova_true;
}

void TNxMailViewer_Finalize(TNxMailViewer* viewer)
{
    viewer->fWindow = nullptr;
    if (viewer->fViewerContent)
        TUserContent_Close(&viewer->fViewerContent->fBase);
    viewer->fViewerContent = nullptr;
    UserContent_Finalize(&viewer->fUserContent.fBase);
    ForgetItems(viewer);
}

void TNxMailViewer_SetFlag(TNxMailViewer* viewer, int32_t flag) { viewer->fViewerFlag = flag; }

void TNxMailViewer_Reset(TNxMailViewer* viewer)
{
    // An older reset that ran out of memory left no content.
    if (!viewer->fViewerContent)
        return;
    TViewerContent_ClearTextItem(viewer->fViewerContent);
    TViewerSlot_RemoveItems(viewer->fViewerContent);
    ForgetItems(viewer);
}

void TNxMailView_Reset(TNxMailViewer* viewer)
{
    // Closing forgets the root document's URL: a reference keeps it.
    const TURLString root = viewer->fViewerContent ? TViewerContent_RootDocURL(viewer->fViewerContent) : tova_handle_nil;
    const TURLString kept = root ? FixedString_NewFS(root) : tova_handle_nil;
    if (viewer->fViewerContent)
        TUserContent_Close(&viewer->fViewerContent->fBase);
    ForgetItems(viewer);
    viewer->fViewerContent = ViewerContent_New(&viewer->fUserContent);
    if (viewer->fViewerContent && kept)
        (void)TViewerContent_SetRootDocURL(viewer->fViewerContent, kept);
    if (kept)
        TFixedString_Delete(kept);
}

tova_bool TNxMailViewer_AddTextItem(TNxMailViewer* viewer, int32_t kind, int32_t type, const char* bytes,
                                    int32_t length)
{
    int32_t* item_id = ItemIdOf(viewer, kind);
    if (!item_id || !viewer->fViewerContent)
        return tova_false;
    uint32_t flags = TOVA_NXMAIL_ITEM_TEXT;
    if (kind == TOVA_NXMAIL_KIND_MIDDLE) {
        flags = viewer->fViewerFlag ? TOVA_NXMAIL_ITEM_MIDDLE_FLAGGED : TOVA_NXMAIL_ITEM_MIDDLE;
        // Trailing blanks and full-width spaces of a plain middle text are not shown.
        if (type == TOVA_MIME_TEXT_PLAIN && bytes && length > 0)
            length = TNxMailViewer_TrimmedLength(bytes, length);
    }
    return TViewerSlot_PutTextItem(viewer->fViewerContent, item_id, type, bytes, length, flags);
}

int32_t TNxMailViewer_AddData(TNxMailViewer* viewer, int32_t kind, const char* url, int32_t url_length,
                              int32_t type, const char* bytes, int32_t length, tova_bool final)
{
    if (!viewer->fViewerContent)
        return -1;
    uint32_t flags = 0;
    if (final)
        flags |= TOVA_NXMAIL_DATA_FINAL;
    if (kind == TOVA_NXMAIL_KIND_HEADER || kind == TOVA_NXMAIL_KIND_BODY)
        flags |= TOVA_NXMAIL_DATA_TEXT;
    if (length < 0) {
        flags |= TOVA_NXMAIL_DATA_NO_BYTES;
        bytes = nullptr;
        length = 0;
    }
    return TViewerContent_AddData(viewer->fViewerContent, url, url_length, type, bytes, length, flags);
}

tova_bool TNxMailViewer_Show(TNxMailViewer* viewer)
{
    TViewerContent* content = viewer->fViewerContent;
    if (!content)
        return tova_false;
    TViewerContent_ClearTextItem(content);
    TViewerSlot_AppendTextItem(content, viewer->fHeaderItem);
    if (TViewerSlot_AppendTextItem(content, viewer->fMiddleItem)) {
        // The middle text is drawn as the operator's own mail text.
        const int32_t type = TViewerContent_GetSetMIMEType(content, viewer->fMiddleItem, 0, tova_false);
        if (type == 0)
            TViewerContent_GetSetMIMEType(content, viewer->fMiddleItem, TOVA_NXMAIL_MIME_MAIL_HTML, tova_true);
        else if (type == TOVA_MIME_TEXT_PLAIN)
            TViewerContent_GetSetMIMEType(content, viewer->fMiddleItem, TOVA_NXMAIL_MIME_MAIL_TEXT, tova_true);
    }
    TViewerSlot_AppendTextItem(content, viewer->fBodyItem);
    TViewerSlotWindow* window = viewer->fWindow;
    if (!window || !window->fWindow || !window->fShow)
        return tova_false;
    return window->fShow(window->fBrowser, window->fWindow, content);
}

}  // namespace tova2
