// The HTML-mail viewer: a received mail shown in the browser's viewer
// window from up to three text items (header, middle, body) with the mail's
// parts as sub-resources its body refers to, "cid:" images among them. It
// stands on the viewer contents, which the browser core does not take yet:
// a library of its own until it does.
#pragma once

#include "package/brek2/package/tova_viewer_slot.h"

namespace tova2 {

enum : int32_t {
    TOVA_NXMAIL_KIND_HEADER = 0,
    TOVA_NXMAIL_KIND_BODY = 1,
    TOVA_NXMAIL_KIND_MIDDLE = 2,
};

// The operator's internal mail-text types (TOVA_BREK2_MIME_MAIL_HTML and
// _TEXT of the package's content types, whose header stands on the core's
// content stand-in).
enum : int32_t {
    TOVA_NXMAIL_MIME_MAIL_HTML = 10005,
    TOVA_NXMAIL_MIME_MAIL_TEXT = 10006,
};

// The flag words the viewer gives its items.
enum : uint32_t {
    TOVA_NXMAIL_ITEM_TEXT = 1,  // header and body items
    TOVA_NXMAIL_ITEM_MIDDLE_FLAGGED = 224,
    TOVA_NXMAIL_ITEM_MIDDLE = 96,
    TOVA_NXMAIL_DATA_TEXT = 2,  // data of kinds 0 and 1
    TOVA_NXMAIL_DATA_FINAL = 4,
    TOVA_NXMAIL_DATA_NO_BYTES = 8,
};

struct TNxMailViewer {
    TViewerSlotWindow* fWindow;  // nil while the slot is free
    TViewerContentClass fUserContent;
    TViewerContent* fViewerContent;
    int32_t fHeaderItem;  // item positions in the viewer content, -1 absent
    int32_t fBodyItem;
    int32_t fMiddleItem;
    int32_t fViewerFlag;
};

// Nonzero when the viewer content was made.
tova_bool TNxMailViewer_Initialize(TNxMailViewer* viewer, TViewerSlotWindow* window);
void TNxMailViewer_Finalize(TNxMailViewer* viewer);
void TNxMailViewer_SetFlag(TNxMailViewer* viewer, int32_t flag);
void TNxMailViewer_Reset(TNxMailViewer* viewer);
// The older handsets' reset for another mail: the viewer content is closed
// and made anew (none when memory runs out), its root document's URL kept.
void TNxMailView_Reset(TNxMailViewer* viewer);
// 1 added, 0 not (an unknown kind or no memory).
tova_bool TNxMailViewer_AddTextItem(TNxMailViewer* viewer, int32_t kind, int32_t type, const char* bytes,
                                    int32_t length);
// TViewerContent_AddData's answer; a negative length stores no bytes.
int32_t TNxMailViewer_AddData(TNxMailViewer* viewer, int32_t kind, const char* url, int32_t url_length,
                              int32_t type, const char* bytes, int32_t length, tova_bool final);
tova_bool TNxMailViewer_Show(TNxMailViewer* viewer);

}  // namespace tova2
