// Session history: the pages a browser window has shown, so that it can go back and forward.
//
// One entry per step of the window: the root pane's URL with its fragment
// and, once the window left the page, its title, scroll position, focused
// target and form values, with a tree of pane-nodes for the frames the page
// held. The class record holds what the browser's preferences set (the most
// entries a window keeps).
#pragma once

#include "tova/libtova/tova_base.h"

struct TBrowser;
struct TBrowserWindow;
struct TBrowserPane;
struct TBrowserHistoryForm;
struct TPostData;

struct TBrowserHistoryClass {
    int32_t fMaxEntries;        // 10; below 1 only the current page is kept
    int32_t fTextBudget;        // -1: no limit on saved form texts per page
    uint32_t fRequestFlags;     // 0x500: given to every request a history move makes
    int32_t fMaxMultiContents;  // 2
};

// A pane-node of an entry's tree: one frame of the page with what it showed
// when the window left the page. The entry itself stands for the root pane;
// its frames are the nodes under it, in the order of the panes they stand
// for (the frames of a frame under that frame's node).
enum : uint32_t { kHistoryPaneNode_Frameset = 0x4 };
enum : int32_t { kBrowserHistory_MaxDepth = 10 };  // the window's panes never nest deeper
struct THistoryPaneNode {
    uint32_t fBase;
    THistoryPaneNode* fFirstSubPane;
    THistoryPaneNode* fNextSibling;
    char* fName;  // none when the frame had none
    int32_t fFrameMargins[2];
    int32_t fScrolling;
    // The content node: the page the frame showed, none when it showed none.
    char* fURL;
    int32_t fScrollX;
    int32_t fScrollY;
    tova_bool fHasPosition;
    int32_t fFocus;  // the focused target's index on the page, -1 none
    TBrowserHistoryForm* fForms;  // the frame's form values, once the window left the page
    uint32_t fNodeFlags;          // kBrowserHistoryNode_* bits of the frame's page
};

// A step of a window's history. Records in fixed memory; a load that goes to
// one carries it, and the history tells such loads when it drops it.
struct TBrowserHistoryEntry {
    TBrowserHistoryEntry* fNext;  // the newer neighbour, none for the newest
    TBrowserHistoryEntry* fPrev;  // the older one, none for the head
    char* fURL;
    char* fTitle;  // none until the window left the page
    int32_t fTitleCharSet;  // the set the title is in, -1 none
    int32_t fPosX;
    int32_t fPosY;
    tova_bool fHasPosition;
    int32_t fFocus;                  // the root page's focused target, -1 none
    THistoryPaneNode* fSubPanes;     // the first frame's node, none for a page without frames
    uint32_t fNodeFlags;  // the root pane's node: kBrowserHistoryNode_* bits
    TBrowserHistoryForm* fForms;  // the page's form values, once the window left it
    TPostData* fPostData;         // a page a form sent by POST: what it sent (one reference)
};

// Node flags: 0x18 marks a page cleared for want of memory.
enum : uint32_t { kBrowserHistoryNode_Cleared = 0x18 };

struct TBrowserHistory {
    TBrowserHistoryClass* fClass;
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;
    TBrowserHistoryEntry* fHeadEntry;     // the oldest entry
    TBrowserHistoryEntry* fCurrentEntry;  // none before the first page
    int32_t fLength;
    int32_t fCurrentIndex;                // -1 with no current entry
    TBrowserHistoryEntry* fPendingEntry;  // the entry a history load goes to, none
    uint32_t fFlag;                       // TOVA_BRHISTORY_SERIALIZING 0x8 / 0x10 while written / read
    void* fSerialCtx;                     // that run's context
};

// Frees what the entry owns (frames, forms, POST data, texts) and leaves it empty.
void iTBrowserHistory_ReleaseEntryData(TBrowserHistoryEntry* entry);
// Unlinks the entry from the history and frees it (loads still going to it go nowhere).
void iTBrowserHistory_DeleteEntry(TBrowserHistory* history, TBrowserHistoryEntry* entry);

void BrowserHistoryClass_Initialize(TBrowserHistoryClass* klass);

tova_bool TBrowserHistory_Initialize(TBrowserHistory* history, TBrowserHistoryClass* klass, TBrowser* browser,
                                     TBrowserWindow* window);
// Frees every entry (loads still going to one go nowhere).
void TBrowserHistory_Finalize(TBrowserHistory* history);
// The entry at an index from the oldest (0), none outside the history.
TBrowserHistoryEntry* TBrowserHistory_EntryAt(const TBrowserHistory* history, int32_t index);
// The entry `offset` steps from the current one (negative: back); nil past
// either end, however far the offset reaches.
TBrowserHistoryEntry* TBrowserHistory_EntryFromCurrent(const TBrowserHistory* history, int32_t offset);
// Makes the entry at the index the current one; false outside the history.
tova_bool TBrowserHistory_MoveTo(TBrowserHistory* history, int32_t index);
// The page the window leaves keeps its title and where it was scrolled to.
void TBrowserHistory_StoreCurrent(TBrowserHistory* history);
// Drops the entries behind the current one and/or those ahead of it.
void TBrowserHistory_ClearAround(TBrowserHistory* history, tova_bool behind, tova_bool ahead);
// Drops the oldest entries (then the newest ahead) until the class's limit holds.
void TBrowserHistory_TrimToMax(TBrowserHistory* history);
// Records in the entry the pane tree under the window's root pane: each
// frame's node with its name, margins, the page it shows, where that page is
// scrolled to and its focused target (done when the window leaves the entry;
// a node that cannot be made ends the recording there). The release frees them.
void TBrowserHistory_RecordFrames(TBrowserWindow* window, TBrowserHistoryEntry* entry);
void TBrowserHistory_ReleaseFrames(TBrowserHistoryEntry* entry);
void iTHistoryPaneNode_DeleteTree(THistoryPaneNode* node);
// The node of a frame of the window in the entry's tree, found by the
// frame's place under the root pane; none for the root pane itself, or
// when the entry recorded nothing there.
THistoryPaneNode* iTBrowserHistory_FindPaneNode(const TBrowserHistoryEntry* entry, const TBrowserPane* pane);
// The frame's node when the frame shows the page the node recorded, none otherwise.
THistoryPaneNode* iTBrowserHistory_ShownPaneNode(const TBrowserHistoryEntry* entry, const TBrowserPane* pane);
// A pane's content that a history move asked for has arrived: the pane
// takes the name, scroll position and focused target its node recorded.
void TBrowserHistory_PaneArrived(TBrowserHistory* history, TBrowserPane* pane);
// Sets (`on`) or clears the flags on the pane's history node. Only the root
// pane has one here, the window's current entry: false for another pane or
// without a current entry.
tova_bool TBrowserHistory_SetPaneNodeFlags(TBrowserHistory* history, const TBrowserPane* pane, uint32_t flags,
                                           tova_bool on);
