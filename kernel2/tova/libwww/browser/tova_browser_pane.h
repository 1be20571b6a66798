// Browser panes: the rectangles of a window that each show one document (the
// root pane, the frames of a frame set, inline frames), their tree and its
// walk, their limits, and the loading of contents into them.
#pragma once

#include "tova/libwww/browser/tova_page_layout_neighbours.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace tova2 {

enum : uint32_t {
    TOVA_PANE_FREE = 0x1,
    TOVA_PANE_STARTED = 0x2,
    TOVA_PANE_FRAMESET = 0x4,
    TOVA_PANE_FRAMESET_NEST = 0x8,
    TOVA_PANE_IFRAMEROOT = 0x10,
    TOVA_PANE_IFRAME_PARENT = 0x20,
    TOVA_PANE_NEWFRAME = 0x40,
    TOVA_PANE_CONTENT_COUNTED = 0x80,
    TOVA_PANE_NETDOCCHAIN_DONE = 0x100,
    TOVA_PANE_PAGEMAKER_DONE = 0x200,
    TOVA_PANE_UNLOAD_FIRED = 0x400,
    TOVA_PANE_UNLOAD_DONE = 0x800,
    TOVA_PANE_KEEP_SUBPANES = 0x1000,
    TOVA_PANE_PAINT_HOLD = 0x2000,
    TOVA_PANE_NOSCRIPT = 0x4000,
    TOVA_PANE_RESET_CLEARED = 0x8000,
    TOVA_PANE_STOP_BUILD = 0x20000,
    TOVA_PANE_STOP_DEPOT = 0x40000,
    TOVA_PANE_ABORT = 0x80000,
    TOVA_PANE_SAME_DOC_DEFERRED = 0x100000,
    TOVA_PANE_NEEDS_UPDATE = 0x200000,
};
inline constexpr uint32_t TOVA_PANE_FRAMESETS = TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST;
inline constexpr uint32_t TOVA_PANE_DONE = TOVA_PANE_NETDOCCHAIN_DONE | TOVA_PANE_PAGEMAKER_DONE;
inline constexpr int32_t TOVA_PANE_LIMIT = 10;
inline constexpr int32_t TOVA_PANE_PREALLOCATED = 4;
inline constexpr int32_t TOVA_FRAMESET_MAX_CELLS = TOVA_BRWIN_MAX_PANES;
inline constexpr uint32_t TOVA_LOCALPARAM_CLONED = 0x1;  // copied when a pane's parameters are cloned

// Reset modes.
enum : int32_t { TOVA_PANE_RESET_DELETE = 0, TOVA_PANE_RESET_NEW_CONTENT = 1, TOVA_PANE_RESET_RELAYOUT = 2 };

using TBrowserPaneAllocProc = void* (*)(int32_t size);
using TBrowserPaneFreeProc = void (*)(void* record);
using TBrowserPaneOpenProc = int32_t (*)(TBrowserPane* pane, const TContentRequest* request, TContent** out,
                                         intptr_t out_values[2]);
using TBrowserPaneHookProc = void (*)(TBrowserPane* pane);
using TBrowserPaneDropProc = void (*)(TBrowserPane* pane, int32_t reason);
using TBrowserPaneRequestProc = void (*)(TBrowserPane* pane, TContentRequest* request);

struct TBrowserPaneClass {
    TBrowser* fBrowser;
    int32_t fLimit;
    TBrowserPaneAllocProc fAlloc;
    TBrowserPaneFreeProc fFree;
    TBrowserPaneOpenProc fOpenContent;
    TBrowserPaneOpenProc fHistoryOpen;
    TContentHub* fOpenerContext;  // the browser's hub: the panes' contents are opened over it
    intptr_t fValue;
    TBrowserPaneHookProc fResetHook;
    TBrowserPaneHookProc fSettingsHook;
    TBrowserPaneDropProc fDropNextContent;
    TBrowserPaneRequestProc fPrepareRequest;
    TBrowserPane* fPreallocated;  // TOVA_PANE_PREALLOCATED records
    int32_t fPaneTotal;           // panes alive in all windows
};

struct TBrowserPane {
    TBrowserPaneClass* fClass;
    uint32_t fPaneFlag;
    TBrowserWindowSettings fSettings;
    TContent* fContent;
    int32_t fContentSecurity;
    intptr_t fContentValues[2];
    uint32_t fNextContentFlags;
    TContent* fNextContent;
    int32_t fNextContentSecurity;
    intptr_t fNextContentValues[2];
    TBrowserPane* fParent;
    TBrowserPane* fFirstChild;
    TBrowserPane* fNext;
    TBrowserPane* fOpener;
    int32_t fDepth;
    TNetDocChain fDocChain;
    TPageDepot fPageDepot;
    TPageMaker fPageMaker;
    TPageLayout fPageLayout;
    TBrowserWindow* fWindow;
    TDisplayHandle fWindowHandle;
    TDisplayHandle fPaneHandle;
    int32_t fFocusedEventTarget;
    int32_t fLastFocusedEventTarget;
    intptr_t fWords[2];
    char* fTitle;
    TFixedString fNameStr;
    TFrameSetLengths fFrameSet;  // the rows and cols of a frame set
    int32_t fFrameSpacing;
    int32_t fFrameFocusIndex;      // the sub-pane that holds the focus
    tova_handle fFrameAttributes;  // three words per column, then per row
    int32_t fFrameRect[4];
    tova_pix fNextLocalParams;
    tova_pix fPaneLocalParams;
    tova_pix fRestoringEntry;
    int32_t fBrowsingMode;
    int32_t fBrowsingModeState;
    int32_t fEffectiveBrowsingMode;
    int32_t fLongest[4];  // page depot, document chain, page maker, layout (ms)

    // What the commands read of a pane until the load command is wired to
    // the pane loading.
    int32_t fId;
    int32_t fCharset;
    int32_t fOpenResult;
    int32_t fOpened;
    // What the saved pages and the markup utilities read of a pane until
    // the pane's contents are wired to them.
    TBrowser* fBrowser;
    struct TPageSaveContent* fNextSavedPage;
    const char* fContentURL;      // the URL the current content was loaded from; none
    TString fBaseURL;             // the pane's own base, nil when none
    TBrowserDocument* fDocument;  // nil when the pane shows nothing
    // What the helper applications, the null browser and the selection read
    // of a pane until the layout and the content handlers are wired to it.
    TPaneDisplayState fDisplay;
    // What the display wrappers clip to: the visible rectangle as the last
    // drawing began, and the clip of the drawing under way.
    TRect fVisibleRect;
    TRect fClipRect;
    // What the pane was last told by a content handler: the evaluator it
    // switched with, and the reason it last dropped its pending content (-1 none).
    intptr_t fEvaluator[2];
    int32_t fDropReason;
    // The last request the pane was asked to load (its own copy), and the
    // referrer that came with it.
    TContentRequest fLastLoad;
    TFixedString fLastReferrer;
    // The oldest build's local parameters: the current list (the shown
    // document's) and the loading list (the loading content's); nil empty.
    struct TPaneLocalParamItem* fParamLists[2];
};

void TBrowserPaneClass_Initialize(TBrowserPaneClass* self, TBrowser* browser, TBrowserPane* preallocated,
                                  TContentHub* opener_context, intptr_t value);
void TBrowserPaneClass_Finalize(TBrowserPaneClass* self);
// The class's history-open procedure: a history move asks the history for
// the frame's kept content; -5 (open as usual) otherwise.
int32_t TBrowserPane_HistoryOpen(TBrowserPane* self, const TContentRequest* request, TContent** out,
                                 intptr_t out_values[2]);
TBrowserPane* TBrowserPane_Alloc(TBrowserPaneClass* cls);
void TBrowserPane_Free(TBrowserPane* self);
TBrowserPane* TBrowserPane_New(TBrowserPaneClass* cls, TBrowserWindow* window, TBrowserPane* parent,
                               TDisplayHandle pane_handle);
tova_bool TBrowserPane_CanAddPanes(const TBrowserPane* self, int32_t n);
void TBrowserPane_DeleteTree(TBrowserPane* self, int32_t mode);
void TBrowserPane_Reset(TBrowserPane* self, int32_t mode);
void TBrowserPane_Dispose(TBrowserPane* self);
TBrowserPane* TBrowserPane_AddInlineFrame(TBrowserPane* self, const int32_t rect[4], TDisplayHandle window_handle,
                                          TDisplayHandle pane_handle);
void TBrowserPane_SetFrameMargins(TBrowserPane* self, int32_t margin1, int32_t margin2, int32_t scrolling);
void TBrowserPane_GetFrameMargins(const TBrowserPane* self, int32_t* margin1, int32_t* margin2,
                                  int32_t* scrolling);
inline tova_bool TBrowserPane_IsStarted(const TBrowserPane* self) { return (self->fPaneFlag & TOVA_PANE_STARTED) != 0; }
tova_bool TBrowserPane_IsWithin(const TBrowserPane* self, const TBrowserPane* ancestor);
tova_bool TBrowserPane_IsFocusable(const TBrowserPane* self);
void TBrowserPane_SetTitle(TBrowserPane* self, const char* text, int32_t value);
TFixedString TBrowserPane_ContentURL(const TBrowserPane* self);
uint32_t TBrowserPane_ContentOrigin(const TBrowserPane* self);
uint32_t TBrowserPane_ContentFlags(const TBrowserPane* self);
void TBrowserPane_GetScrollPos(const TBrowserPane* self, int32_t* x, int32_t* y);
void TBrowserPane_ScrollTo(TBrowserPane* self, int32_t x, int32_t y);
void TBrowserPane_ScrollBy(TBrowserPane* self, int32_t dx, int32_t dy);
void TBrowserPane_DeferScroll(TBrowserPane* self, int32_t x, int32_t y, int32_t anchor);
int32_t TBrowserPane_MagScale(const TBrowserPane* self, int32_t length);
int32_t TBrowserPane_TextMagScale(const TBrowserPane* self, int32_t length);

// The frame-set schema the host reads; none without memory or cells.
TFrameSetSchema* TBrowserPane_FrameSchema(TBrowserPane* self);
// The number of frames made, 0 on failure.
int32_t TBrowserPane_MakeFrames(TBrowserPane* self);
// The root pane of the new window, none when the host made none.
TBrowserPane* TBrowserPane_NewWindow(TBrowserPane* self, TFixedString name, const char* url, int32_t kind);
void TBrowserPane_AbortScripts(TBrowserPane* self);
tova_bool TBrowserPane_AbortScriptX(TBrowserPane* self, tova_bool disable);
// Which 0 the document's own character set, 1 the internal one; -1 without a parser.
int32_t TBrowserPane_DocCharSet(TBrowserPane* self, int32_t which);

// ---- Local parameters --------------------------------------------------------------------
// 0 when the size cannot hold the header.
tova_bool TLocalParamRecord_Initialize(TLocalParamRecord* record, int32_t id, TLocalParamTidyProc tidy, int32_t size,
                                       TLocalParamCopyProc copy);
tova_pix TBrowserPane_CloneLocalParams(TBrowserPane* self, tova_pix node);
tova_pix TBrowserPane_CloneCurrentLocalParams(TBrowserPane* self);
void TBrowserPane_RestoreLocalParams(TBrowserPane* self, tova_pix node);
void TBrowserPane_MergeLocalParams(TBrowserPane* self, tova_pix from, tova_pix to);
tova_bool TBrowserPane_PutLocalParam(TBrowserPane* self, const TLocalParamRecord* record, tova_bool pending);

// ---- Inline frames kept over a page rebuild ------------------------------------------------
inline constexpr int32_t TOVA_LOCALPARAM_SAVED_IFRAMES = 20000;
inline constexpr int32_t TOVA_LOCALPARAM_IFRAME_REINSTALL = 20001;
// Under the record's item: fPaneRootPix, a node per inline frame below it
// (children in reverse order), each holding a TSavedInlineFrame.
struct TSavedInlineFrames {
    TLocalParamRecord fHead;
    TTree* fTree;
    tova_pix fPaneRootPix;
    int32_t fConvParam[2];
};
struct TSavedInlineFrame {
    TContent* fContent;  // a duplicate, none once taken
    // With shared inline frames (TOVA_BROWSER_RULE_SHARED_IFRAMES): a node
    // apart from the tree whose children are the frame's sub-resources, each
    // a TSavedInclusion; nil none.
    tova_pix fInclusions;
};
struct TSavedInclusion {
    TContent* fContent;  // a reference of its own
    int32_t fType;       // TOVA_PAGEINCL_TYPE_* it was requested as
};
// The page start of the frame applies the conversion (when set) and removes it.
struct TInlineFrameReinstall {
    TLocalParamRecord fHead;
    TTree* fTree;
    tova_pix fInclusions;  // the saved inclusions, none here
    int32_t fConvParam[2];  // -1 -1: none
};
void TSavedInlineFrames_Tidy(TBrowser* browser, TLocalParamRecord* record);
void TInlineFrameReinstall_Tidy(TBrowser* browser, TLocalParamRecord* record);
tova_bool TBrowserPane_SaveInlineFrames(TBrowserPane* self, int32_t value1, int32_t value2);
// 0 with the saved content in *out (and its record's conversion in out_conv);
// -5 when nothing is saved for the frame, -6 without memory.
int32_t TBrowserPane_TakeSavedContent(TBrowserPane* self, TContent** out, int32_t out_conv[2]);
tova_bool TBrowserPane_ReinstallFromSaved(TBrowserPane* self, const int32_t conv[2]);
tova_bool TBrowserPane_ReinstallInclusions(TBrowserPane* self);

// Shared inline frames (TOVA_BROWSER_RULE_SHARED_IFRAMES): the record kept by
// the pane or its nearest ancestor (its item in the browser's local
// parameters) and the frame path to the pane, entry k the number of siblings
// after the pane's k-th ancestor (0 the pane), ended by -1; the caller frees
// the path with tova_std_memory_free. 0 found, -5 none, -6 no memory.
int32_t TBrowserPane_FindSavedContents(TBrowserPane* self, tova_pix* out_record, int32_t** out_path);
// The record's node the path leads to, nil none.
tova_pix TSavedFrameTree_WalkPath(TTree* tree, tova_pix record, const int32_t* path);
// The first node below the record's root, in document order, whose content
// has the URL; nil none.
tova_pix TSavedFrameTree_FindByURL(TTree* tree, tova_pix record, TFixedString url);
// Makes the saved sub-resources of the pane's document inclusions of its
// page depot again; false when memory ran out.
tova_bool TBrowserPane_RestoreSavedInclusions(TBrowserPane* self);

// ---- The pane-tree walk ----------------------------------------------------------------
// TOVA_DOWN and TOVA_UP are the tree walks' directions.
struct TPaneWalk {
    TBrowserPane* fPane;
    int32_t fDirection;
    tova_bool fVisited;
};
void TPaneWalk_Begin(TPaneWalk* self, TBrowserPane* pane, int32_t direction);
int32_t TPaneWalk_Step(TPaneWalk* self, TBrowserPane** out_pane, int32_t* out_direction);
tova_bool TPaneWalk_IsBack(const TPaneWalk* self, const TBrowserPane* pane, int32_t direction);
void TPaneWalk_SkipChildren(TPaneWalk* self);
// Each pane of the subtree of `top` (top included) on its downward visit, in
// document order, until `visit` answers true: that pane, else none.
template <typename Visit>
TBrowserPane* TPaneWalk_FindDown(TBrowserPane* top, Visit visit)
{
    TPaneWalk walk;
    TBrowserPane* pane;
    int32_t direction;
    TPaneWalk_Begin(&walk, top, TOVA_DOWN);
    do {
        TPaneWalk_Step(&walk, &pane, &direction);
        if (direction == TOVA_DOWN && visit(pane))
            return pane;
    } while (!TPaneWalk_IsBack(&walk, top, TOVA_UP));
    return nullptr;
}

// ---- Loading ---------------------------------------------------------------------------
// Drop reasons of a pending content.
enum : int32_t {
    TOVA_DROP_RESET = 0,
    TOVA_DROP_REPLACED = 1,
    TOVA_DROP_ABORT = 2,
    TOVA_DROP_REPOSTED = 4,
    TOVA_DROP_KEEP_CONTENT = 6,
};
tova_bool TBrowserPane_LoadRequest(TBrowserPane* self, TBrowserPane* referrer, TContentRequest* request);
void TBrowserPane_PrepareRequest(TBrowserPane* self, TContentRequest* request);
void TBrowserPane_DefaultPrepareRequest(TBrowserPane* self, TContentRequest* request);
tova_bool TBrowserPane_OpenContentRequest(TBrowserPane* self, const TContentRequest* request);
tova_bool TBrowserPane_IsFragmentJump(TBrowserPane* self, const TContentRequest* request);
int32_t TBrowserPane_JumpToFragment(TBrowserPane* self, const TContentRequest* request);
// The default opener, without a class procedure: the network's content of
// (a copy of) the request, opened over the opener context (the hub), with
// the browser's words; both values 0. 0, or the opener's error (-6 without
// memory).
int32_t TBrowserPane_DefaultOpenContent(TContentHub* hub, const TContentRequest* request, TContent** out_content,
                                        intptr_t out_values[2]);
// False without memory: the pane's pending content is as it was.
tova_bool TBrowserPane_SetNextContent(TBrowserPane* self, const TContent* content);
void TBrowserPane_DropNextContent(TBrowserPane* self, int32_t reason);
void TBrowserPane_DefaultDropNextContent(TBrowserPane* self, int32_t reason);
int32_t TBrowserPane_CheckNextContent(TBrowserPane* self, int32_t* out);
void TBrowserPane_NotifySecurity(TBrowserPane* self, tova_bool pending, tova_bool aborting);
int32_t TBrowserPane_Progress(TBrowserPane* self, int32_t* out);
void TBrowserPane_PageDone(TBrowserPane* self);
tova_bool TBrowserPane_Start(TBrowserPane* self, const intptr_t evaluator[2]);
int32_t TBrowserPane_FireUnload(TBrowserPane* self, int32_t reason);
int32_t TBrowserPane_SwitchContent(TBrowserPane* self, const intptr_t evaluator[2]);
void TBrowserPane_ApplySettings(TBrowserPane* self);
void TBrowserPane_ApplyStop(TBrowserPane* self, uint32_t flags);
void TBrowserPane_StopAll(TBrowserPane* self, uint32_t flags);
void TBrowserPane_AbortContent(TBrowserPane* self);
tova_bool TBrowserPane_ShowEmptyPage(TBrowserPane* self, TFixedString url, uint32_t flags);
tova_bool TBrowserPane_LoadText(TBrowserPane* self, TFixedString url, int32_t type, const char* text,
                                intptr_t value, uint32_t flags);
void TBrowserPane_Resize(TBrowserPane* self);
tova_bool TBrowserPane_LoadRequestInTarget(TBrowserPane* self, const char* target, int32_t kind,
                                           TContentRequest* request);
void TBrowserPane_NotifyDocReady(TBrowserPane* self, int32_t which);
void TBrowserPane_ApplyConvParam(TBrowserPane* self, int32_t value1, int32_t value2);
void TBrowserPane_Renovate(TBrowserPane* self, int32_t mode);
void TBrowserPane_ChangeConvParam(TBrowserPane* self, int32_t value1, int32_t value2);

}  // namespace tova2
