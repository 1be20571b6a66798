// The message-service viewer: a viewer page built from a header, an optional
// middle and a body text the host hands over one by one, with the
// sub-resources the texts refer to ("cid:" parts of a multi-part message
// among them), shown in the browser's viewer window. It keeps the contents
// of the sub-resources still being fetched so that the host can count,
// measure and abort them. It stands on the viewer contents, which the
// browser core does not take yet: a library of its own until it does.
#pragma once

#include "package/brek2/package/tova_viewer_slot.h"

namespace tova2 {

inline constexpr int32_t TOVA_NUVO_MODE_NORMAL = 0;
// The contents are cleared before the next show; the loading step runs
// while the parts of a message load.
inline constexpr int32_t TOVA_NUVO_MODE_CLEAR = 1;
// The command the viewer posts when a message is loaded.
inline constexpr int32_t TOVA_NUVO_CMD_LOADED = 104;
// The load error of a message whose parts exceed the budget.
inline constexpr int32_t TOVA_NUVO_LOAD_ERROR_TOO_LARGE = 3;

enum : int32_t {
    TOVA_NUVO_KIND_HEADER = 0,
    TOVA_NUVO_KIND_BODY = 1,
    TOVA_NUVO_KIND_MIDDLE = 2,
};

enum : uint32_t {
    TOVA_NUVO_ITEM_TEXT = 1,
    TOVA_NUVO_ITEM_MIDDLE_FLAGGED = 224,
    TOVA_NUVO_ITEM_MIDDLE = 96,
    TOVA_NUVO_DATA_TEXT = 2,
    TOVA_NUVO_DATA_FINAL = 4,
    TOVA_NUVO_DATA_NO_BYTES = 8,
    TOVA_NUVO_DATA_PARTIAL = 16,  // the length given is not the whole
    TOVA_NUVO_ITEM_INCOMPLETE = 16,  // cleared on an image not yet complete
};

// The operator's images besides GIF and JPEG (TOVA_BREK2_MIME_IMAGE).
inline constexpr int32_t TOVA_NUVO_MIME_OPERATOR_IMAGE = 10013;

// A sub-resource being fetched.
struct TNuvoContentEntry {
    int32_t fKey1;
    int32_t fKey2;
    TContent* fContent;  // one reference; nil once released
};

struct TNuvoViewer {
    TViewerSlotWindow* fWindow;  // nil while the slot is free
    TViewerContentClass fUserContent;
    TViewerContent* fViewerContent;
    int32_t fHeaderItem;
    int32_t fBodyItem;
    int32_t fMiddleItem;
    int32_t fPendingItem;
    int32_t fMode;
    TNuvoContentEntry* fContents;  // tova_std_memory block of fCapacity entries
    int32_t fCapacity;
    int32_t fFirstContent;
    int32_t fContentCount;
    int32_t fBudget;
    tova_bool fMiddleFlag;
};

struct TNuvoAddDataRequest {
    TNuvoViewer* fViewer;
    int32_t fKind;
    const char* fURL;
    int32_t fURLLength;
    int32_t fType;
    const char* fBytes;
    int32_t fLength;  // negative: no bytes
    int32_t fTotalLength;
    tova_bool fFinal;
};

// ForEachContent's operations and their argument.
enum : int32_t {
    TOVA_NUVO_FIND = 0,
    TOVA_NUVO_PROGRESS = 1,
    TOVA_NUVO_ABORT = 2,
    TOVA_NUVO_BUDGET = 3,
    TOVA_NUVO_RELEASE = 4,
};
struct TNuvoContentArgument {
    int32_t fKey1;  // find: the keys and the request's URL of the entry
    int32_t fKey2;
    TURLString fURL;
    int32_t fUnfinished;  // progress: unfinished contents counted
    int32_t fBytes;       // progress: image bytes summed
    int32_t fItemCount;   // budget: user-content items, -1 until set
};

// 1, or 0 when the list or the viewer content can't be made.
tova_bool TNuvoViewer_Initialize(TNuvoViewer* viewer, TViewerSlotWindow* window);
void TNuvoViewer_Finalize(TNuvoViewer* viewer);
void TNuvoViewer_SetMiddleFlag(TNuvoViewer* viewer, tova_bool flag);
void TNuvoViewer_Reset(TNuvoViewer* viewer);
tova_bool TNuvoViewer_AddTextItem(TNuvoViewer* viewer, int32_t kind, int32_t type, const char* bytes,
                                  int32_t length);
int32_t TNuvoViewer_AddData(const TNuvoAddDataRequest* request);
tova_bool TNuvoViewer_Show(TNuvoViewer* viewer);
// The host hands over a content it fetches for the viewer (one more reference); 0 without memory.
tova_bool TNuvoViewer_AddContent(TNuvoViewer* viewer, int32_t key1, int32_t key2, TContent* content);
// The entry found by TOVA_NUVO_FIND, else nil.
TNuvoContentEntry* TNuvoViewer_ForEachContent(TNuvoViewer* viewer, int32_t operation, TNuvoContentArgument* argument);
void TNuvoViewer_ClearContents(TNuvoViewer* viewer);
// The operator package's idle task over a message's parts: steps them,
// finishes when all are in, or stops them all when they exceed the byte
// budget (a budget of 0 or less finishes at once). Finishing clears the mark
// of each incomplete image, lowers the budget, releases the parts and posts
// the loaded command. Always the largest wait: the browser wakes it.
int32_t TNuvoViewer_LoadStep(TNuvoViewer* viewer);

}  // namespace tova2
