// The window history: the pages a browser window has shown, one entry per
// page for the whole window. The current entry holds the full frame tree;
// every other entry holds only the subtree in which it differs from its
// neighbour towards the current one, and the place in that neighbour's tree
// where the subtree belongs, so a move exchanges one node pair per step.
// Records live in the history's variable bag and point to each other by pix.
#pragma once

#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_packeddata.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history_neighbours.h"

namespace tova2 {

struct TBrowserHistory;

inline constexpr uint32_t TOVA_BRHISTORY_DROP_CURRENT = 0x01;
inline constexpr uint32_t TOVA_BRHISTORY_TRANSITION_POSTED = 0x04;
inline constexpr uint32_t TOVA_BRHISTORY_SERIALIZING = 0x08;
inline constexpr uint32_t TOVA_BRHISTORY_DESERIALIZING = 0x10;

// Node base bits.
inline constexpr uint32_t THISTORYNODE_PANE = 0x01;
inline constexpr uint32_t THISTORYNODE_CURRENT = 0x02;
inline constexpr uint32_t THISTORYNODE_KINDS = 0x1c;
inline constexpr uint32_t THISTORYNODE_REPLACE = 0x20;
inline constexpr uint32_t THISTORYNODE_SAME_DOCUMENT = 0x40;

// Load-flag bits the history tests, sets or copies.
inline constexpr uint32_t TOVA_LOAD_BACK = 0x10000;
inline constexpr uint32_t TOVA_LOAD_FORWARD = 0x20000;
inline constexpr uint32_t TOVA_LOAD_HISTORY = 0x30000;
inline constexpr uint32_t TOVA_LOAD_KEEP_FORWARD_A = 0x40000;
inline constexpr uint32_t TOVA_LOAD_KEEP_FORWARD_B = 0x80000;
inline constexpr uint32_t TOVA_LOAD_NO_HISTORY_FORM = 0x400000;
inline constexpr uint32_t TOVA_LOAD_LEAVE_UNSAVED = 0x20000000;
inline constexpr uint32_t TOVA_LOAD_STORED_MASK = 0xffc000;

using TBrowserHistoryNotifyProc = int32_t (*)(TBrowserHistory* history, int32_t what);
using TBrowserHistoryRemoveEntryProc = tova_pix (*)(TBrowserHistory* history, tova_pix entry);
using TBrowserHistoryMoveProc = tova_bool (*)(TBrowserHistory* history, int32_t n, int32_t count,
                                              const TBrowserCmdHistoryEntry* requests, intptr_t argument0,
                                              intptr_t argument1);
using TBrowserHistoryAddProc = void (*)(TBrowserHistory* history, TBrowserPane* pane);
using TBrowserHistoryUpdateProc = void (*)(TBrowserHistory* history, TBrowserPane* pane,
                                           const TContentRequest* request);

struct TBrowserHistoryClass {
    int32_t fMaxHistories;
    int32_t fMaxFormText;
    uint32_t fLoadFlags;
    TBrowserHistoryNotifyProc fNotifyProc;
    TBrowserHistoryRemoveEntryProc fRemoveEntryProc;
    TBrowserHistoryMoveProc fMoveProc;
    TBrowserHistoryAddProc fAddProc;
    TBrowserHistoryUpdateProc fUpdateProc;
    int32_t fMaxMultiContents;
};

struct TBrowserHistory {
    TBrowserHistoryClass* fClass;
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;
    TVarBag fVarBag;
    tova_pix fHeadEntry;
    tova_pix fCurrentEntry;
    int32_t fLength;
    uint32_t fFlag;
    tova_pix fTransitionEntry;
    int32_t fTransitionSteps;
    int32_t fNumOfMultiContents;
    tova_pix fMultiContents;
};

struct THistoryEntry {
    tova_pix fNext;
    tova_pix fPrev;
    TFixedString fURL;
    int32_t fURLCharSet;
    TString fTitle;
    int32_t fTitleCharSet;
    tova_bool fCurrent;
    tova_pix fDiffPaneNode;
    tova_pix fRootNode;
};
struct THistoryPaneNode {
    uint32_t fBase;
    TBrowserPane* fPane;
    tova_pix fFirstChild;
    tova_pix fContentNode;
    tova_pix fNextSibling;
    TFixedString fPaneName;
    int32_t fScrolling, fMarginWidth, fMarginHeight;
    tova_pix fLocalParams;
    int32_t fPaneValue;
};
struct THistoryContentNode {
    uint32_t fBase;
    int32_t fMethod;
    uint32_t fLoadFlags;
    TFixedString fURL;
    int32_t fURLCharSet;
    TFixedString fReferrer;
    int32_t fFocusIndex;
    int32_t fPostKind;
    TString fPostData;
    int32_t fPostSize;
    int32_t fScrollY, fScrollX;
    tova_pix fFormData;
    TContentSnapshot* fReviver;
};
struct THistoryFormValue {
    tova_pix fInput;
    tova_pix fNext;
};
struct THistoryInputValue {
    int32_t fValueType;
    union {
        TString fText;
        tova_bool fChecked;
        tova_pix fOptions;
    } u;
    int32_t fExtra;
    tova_pix fNext;
};
struct THistoryOptionValue {
    tova_bool fSelected;
    tova_pix fNext;
};
struct THistorySnapshot {
    tova_pix fNext;
    TContentSnapshot* fReviver;
    TMultiContent* fMultiContent;
};

inline tova_bool THistoryNodeBase_IsPane(uint32_t base) { return (base & THISTORYNODE_PANE) != 0; }
inline tova_bool THistoryNodeBase_IsContent(uint32_t base) { return (base & THISTORYNODE_PANE) == 0; }
inline tova_bool THistoryNodeBase_IsCurrent(uint32_t base) { return (base & THISTORYNODE_CURRENT) != 0; }

// ---- The history ------------------------------------------------------------------------
void TBrowserHistoryClass_SetDefaults(TBrowserHistoryClass* cls, TBrowserHistoryNotifyProc notify);
tova_bool TBrowserHistory_Initialize(TBrowserHistory* self, TBrowserHistoryClass* cls, TBrowser* browser,
                                     TBrowserWindow* window);
void TBrowserHistory_Finalize(TBrowserHistory* self);
void TBrowserHistory_ClearAll(TBrowserHistory* self);
int32_t TBrowserHistory_Clear(TBrowserHistory* self, tova_bool drop_backward, tova_bool drop_forward);
tova_pix TBrowserHistory_CanBackForw(TBrowserHistory* self, int32_t n);
// Copies the caller releases (nil when the entry has none).
tova_bool TBrowserHistory_EntryInfo(TBrowserHistory* self, int32_t n, TFixedString* out_url, TString* out_title,
                                    int32_t* out_title_charset);
tova_bool TBrowserHistory_UpdateCurrent(TBrowserHistory* self);
void TBrowserHistory_PaneUpdate(TBrowserHistory* self, TBrowserPane* pane, const TContentRequest* request);
// The update step the class's update procedure replaces, for a procedure
// that adds to it.
void TBrowserHistory_StandardUpdate(TBrowserHistory* self, TBrowserPane* pane, const TContentRequest* request);
void TBrowserHistory_PaneAdd(TBrowserHistory* self, TBrowserPane* pane);
void TBrowserHistory_MarkPaneNode(TBrowserHistory* self, TBrowserPane* pane, uint32_t bits, tova_bool set);
tova_bool TBrowserHistory_RestoreInput(TBrowserHistory* self, TBrowserPane* pane, TPageInputStore* input,
                                       int32_t form_index, int32_t input_index, int32_t option_index);
void TBrowserHistory_ClearBySavedPageDataID(TBrowserHistory* self, int32_t data_id);

// ---- Moves --------------------------------------------------------------------------------
tova_bool TBrowserHistory_BackForw(TBrowserHistory* self, int32_t n, uint32_t options, intptr_t argument0,
                                   intptr_t argument1);
// One request of a move: the pane, the request rebuilt from its node, the load flags.
struct THistoryMoveRequest {
    TBrowserPane* fPane;
    TContentRequest fRequest;
    uint32_t fLoadFlags;
};
// The caller's array holds `room` requests; the requests hold references the caller finalizes.
int32_t TBrowserHistory_MoveRequests(TBrowserHistory* self, int32_t n, uint32_t options, THistoryMoveRequest* out,
                                     int32_t room);
// The command's entries: fWord0 the pane, fWord2 its load flags.
tova_bool TBrowserHistory_MoveReply(TBrowserHistory* self, int32_t n, int32_t count,
                                    const TBrowserCmdHistoryEntry* requests, intptr_t argument0, intptr_t argument1,
                                    tova_bool confirmed);
void TBrowserHistory_PaneRestore(TBrowserHistory* self, TBrowserPane* pane);
void TBrowserHistory_BindSubPaneNodes(TBrowserHistory* self, TBrowserPane* pane);
int32_t TBrowserHistory_LoadSubPane(TBrowserHistory* self, TBrowserPane* pane, uint32_t load_flags,
                                    intptr_t argument0, intptr_t argument1);

// ---- Stored form ("BrowserHistory" v1 over the packed-data serializer) ---------------------------
// The caller keeps the record alive while the serializer runs (the
// serializer's source or sink names it).
struct THistoryWriteCtx;
struct THistoryReadCtx;
struct THistorySerializerProcs {
    TSerializerSource fSource;  // first: the serializer hands this back
    TBrowserHistory* fHistory;
    THistoryWriteCtx* fContext;
};
struct THistoryDeserializerProcs {
    TDeserializerSink fSink;
    TBrowserHistory* fHistory;
    THistoryReadCtx* fContext;
};
void TBrowserHistory_SerializerProcs(TBrowserHistory* self, THistorySerializerProcs* out);
void TBrowserHistory_DeserializerProcs(TBrowserHistory* self, THistoryDeserializerProcs* out);
// Ends a write the serializer gave up (it ends by itself after the last unit):
// the history stands on its former current entry again and is no longer busy.
void THistorySerializer_EndUnits(THistorySerializerProcs* procs);
// Ends a read the deserializer left unfinished as abandoned (the entry being
// read goes); the history is no longer busy.
void THistoryDeserializer_EndUnits(THistoryDeserializerProcs* procs);

// ---- Shared by the three parts (tova_browser_history*.cpp) ----------------------------------
namespace history_detail {
// The entry steps away from the current one, nil past the ends.
tova_pix EntryAt(TBrowserHistory* self, int32_t n);
tova_pix RootOf(TBrowserHistory* self, tova_pix entry);
void Step(TBrowserHistory* self, int32_t n);
tova_pix FindPaneNode(TBrowserHistory* self, tova_pix root, const TBrowserPane* pane);
// The node numbered `index` in depth-first entry order from root (siblings of the root included).
tova_pix NodeAt(TBrowserHistory* self, tova_pix root, int32_t index);
// The node's number, -1 when it is not in the tree.
int32_t IndexOf(TBrowserHistory* self, tova_pix root, tova_pix node);
tova_pix NewPaneNode(TBrowserHistory* self, uint32_t base);
tova_pix NewEntry(TBrowserHistory* self);
void DeleteNodeTree(TBrowserHistory* self, tova_pix node, tova_bool with_siblings);
void UnlinkAndDeleteEntry(TBrowserHistory* self, tova_pix entry);
tova_bool Refresh(TBrowserHistory* self, tova_bool header_only);
void DeleteMarkedPrevious(TBrowserHistory* self, tova_pix previous);
tova_pix AddFormValue(TBrowserHistory* self, tova_pix* io_link);
int32_t MaxDepth(const TBrowserHistory* self);
// Opens each loadable node of the tree in its pane (load mode 0, load flags 0).
void LoadTree(TBrowserHistory* self, tova_pix root);
}  // namespace history_detail

}  // namespace tova2
