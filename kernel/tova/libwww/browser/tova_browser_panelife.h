// Browser pane: the tree's links, closing and resetting panes, framesets and inline frames, the settings a pane
// copies from its window, the window's references to a pane, local parameters, the automatic reload and the dumps.
//
// Closing with mode 2 leaves a pane in its place waiting to be taken up again
// (TOVA_PANE_WAITING_REUSE): a renovated or changed frameset finds its frames
// there instead of making new ones. Freeing a pane is always the last step,
// after it is closed and unlinked.
#pragma once

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_app.h"

// Pane flags of the pane's life (the others are in tova_browser_panetree.h).
enum : uint32_t {
    TOVA_PANE_HAS_IFRAMES = 0x20,
    TOVA_PANE_FRAMESET_MADE = 0x4000000,
    TOVA_PANE_FRAMESET_MEMBER = 0x8000000,
    TOVA_PANE_HAS_FRAME_ELEMENT = 0x10000000,
    TOVA_PANE_DUMMYPANE = 0x40000000,
};

// Close and reset modes.
enum : int32_t {
    kBrowserPaneClose_Delete = 0,
    kBrowserPaneClose_Clear = 1,
    kBrowserPaneClose_WaitReuse = 2,
    kBrowserPaneReset_RenovateRenovated = 3,
};

// Unlink: 0x1 out of the parent's list, 0x2 the children take the pane's place.
enum : int32_t { kBrowserPaneUnlink_FromParent = 0x1, kBrowserPaneUnlink_Children = 0x2 };

// A pane listener: what comes with a content to hear of the pane's settings.
struct TBrowserPaneListener {
    void (*fAfterSettings)(TBrowserPane* pane);
    void (*fBeforeSettings)(TBrowserPane* pane);
};

// ---- The tree ------------------------------------------------------------------------------------
// Puts the child after `previous` (first when none), out of wherever it was.
void TBrowserPane_InsertChild(TBrowserPane* parent, TBrowserPane* previous, TBrowserPane* child);
void TBrowserPane_Unlink(TBrowserPane* pane, int32_t how);
// The depths of the pane's subtree from its parent's.
void TBrowserPane_SetDepth(TBrowserPane* pane);
tova_bool TBrowserPane_IsInside(const TBrowserPane* pane, const TBrowserPane* ancestor);

// ---- Life -----------------------------------------------------------------------------------------
void TBrowserPane_Close(TBrowserPane* pane, int32_t mode);
// Modes 0 delete, 1 clear for a new content, 2 renovate, 3 renovate for a
// content that was itself renovated.
void TBrowserPane_ResetTree(TBrowserPane* pane, int32_t mode);
// A pane that a reset of its own tree detached from its frame gets its frame
// items back (and the frame record of its parent's depot the pane).
void TBrowserPane_PutBackFrameItems(TBrowserPane* pane, tova_pix framePix, tova_pix pageFramePix);
// Deletes a pane with its subtree.
void TBrowserPane_Remove(TBrowserPane* pane);
// Starts the pane's page again on its current content; 1 or 0.
int32_t TBrowserPane_Restart(TBrowserPane* pane);
// Stops the pane: the bits go into its flags; TOVA_PANE_ABORT aborts the next
// and the current content, TOVA_PANE_STOP ends the page's making (and,
// unless `keepPage`, marks it done).
void TBrowserPane_ApplyStop(TBrowserPane* pane, uint32_t bits, tova_bool keepPage);
// The document on its way to the pane: the next content, else the current
// one while its page is still made (a pane shows a document as it arrives);
// nil when neither.
TContent* TBrowserPane_ArrivingDocument(const TBrowserPane* pane);

// ---- Framesets --------------------------------------------------------------------------------------
// Makes the cells of a frameset record of the depot (the page's) in the
// pane: the panes of its first rows times columns frames and nested
// framesets, placeholders for the cells left while the pane limits allow
// (else the cell stays empty), and has the display lay them out: 0, -1
// when the display refused (an error notice tells the host) or the cells are
// too many, -6 without memory.
struct TPageDepot;
int32_t TBrowserPane_MakeFrameset(TBrowserPane* pane, TPageDepot* depot, tova_pix framesetItem);
void TBrowserPane_EndFrameset(TBrowserPane* pane);
// Frames that the made frameset does not hold go (a new one that never loaded is freed).
void TBrowserPane_DropNewFrames(TBrowserPane* pane);
// A child waiting for reuse for the frame (or inline frame) record, or none.
TBrowserPane* TBrowserPane_FindReusableFrame(TBrowserPane* pane, tova_pix frameItem);
TBrowserPane* TBrowserPane_NewInlineFrame(TBrowserPane* pane, tova_pix elementItem, tova_handle displayPane);

// ---- Settings ----------------------------------------------------------------------------------------
// Copies the window's settings again: bit 0x1 style bit 0x1 came on, 0x2
// display bit 0x10 (embedded objects off), 0x4 both style bits 0x180, 0x8
// style bit 0x800.
uint32_t TBrowserPane_SyncSettings(TBrowserPane* pane);
void TBrowserPane_ForcePlain(TBrowserPane* pane);
void TBrowserPane_PlainSettings(TBrowserPane* pane);
void TBrowserPane_RefreshOptions(TBrowserPane* pane);

// ---- The window's references to a pane ------------------------------------------------------------
void TBrowserPane_Unselect(TBrowserPane* pane, tova_bool forget);
void TBrowserPane_ForgetInWindow(TBrowserPane* pane);
// 1 when the pane notice was posted.
int32_t TBrowserPane_Select(TBrowserPane* pane, tova_bool forSubPane);
// Sets the title (none: empty) through the pane's title setter.
void TBrowserPane_SetTitleString(TBrowserPane* pane, const char* title, int32_t value);
// The page's two fixed strings (the pane takes a reference; none clears).
void TBrowserPane_SetBaseString(TBrowserPane* pane, TFixedString text);
void TBrowserPane_SetAltString(TBrowserPane* pane, TFixedString text);

// ---- Local parameters --------------------------------------------------------------------------------
// A local parameter's record begins with this head; the copy procedure
// (none: the bytes are copied) makes the copy's own data.
using TBrowserLocalParamCopyProc = tova_bool (*)(void* to, const void* from, int32_t size);
enum : uint16_t { kBrowserLocalParam_Keep = 0x1 };
struct TBrowserLocalParam {
    uintptr_t fId;
    TBrowserLocalParamTidyProc fTidy;
    uint16_t fState;  // kBrowserLocalParam_Keep: kept across a content change
    uint16_t fSize;
    TBrowserLocalParamCopyProc fCopy;
};
// 1, or 0 for a size below the head (nothing stored).
int32_t TBrowserLocalParam_Initialize(TBrowserLocalParam* param, uintptr_t id, TBrowserLocalParamTidyProc tidy,
                                      int32_t size, TBrowserLocalParamCopyProc copy);
// Stores a copy of the record under the current root, or the next one when
// asked (0 without a next content or memory); 1.
int32_t TBrowserPane_SetLocalParam(TBrowserPane* pane, const TBrowserLocalParam* param, tova_bool forNext);
tova_pix TBrowserPane_CopyLocalParams(TBrowserPane* pane, tova_pix root, tova_bool keptOnly);
void TBrowserPane_MergeLocalParams(TBrowserPane* pane, tova_pix from, tova_pix into, tova_bool replace);
int32_t TBrowserPane_RestoreLocalParams(TBrowserPane* pane, tova_pix root);
// The roots are made with the pane (false without memory) and go with it.
tova_bool TBrowserPane_MakeLocalParamRoots(TBrowserPane* pane);
void TBrowserPane_RemoveLocalParamRoots(TBrowserPane* pane);

// ---- Automatic reload --------------------------------------------------------------------------------
// The pane reloads with the mode `delay` milliseconds after its page is
// loaded; a negative delay is off. A page's own load starts the timer only
// for a positive delay, so a zeroed pane record never reloads at every step
// (a page's own refresh at once is the depot's); 0 set here on a loaded page
// reloads it at its next step.
void TBrowserPane_SetAutoReload(TBrowserPane* pane, int32_t delay, int32_t mode);
// Step 6 of the progress step: true when a reload is due; else the wait
// shrinks to the time left.
tova_bool TBrowserPane_CheckAutoReload(TBrowserPane* pane, int32_t* inOutWait);
// Reloads a pane in mode 0, 1 or 2: the window's reload for its root pane,
// the frame's tree otherwise. 1, or 0 for another mode or no pane (nothing reloads).
int32_t TBrowser_PaneReload(TBrowser* browser, TBrowserPane* pane, int32_t mode);

// ---- Diagnostics -------------------------------------------------------------------------------------
// Both print through the kernel's debug output (`out`: none the peer's).
void TBrowserPane_DumpTree(TBrowserPane* pane, void (*out)(const char* line) = nullptr);
void TBrowserPane_DumpStatus(TBrowserPane* pane, void (*out)(const char* line) = nullptr);
