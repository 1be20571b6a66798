// Session history: the pages a browser window has shown, so that it can go back and forward.
//
// One entry per step of the window: the root pane's URL with its fragment
// and, once the window left the page, its title, scroll position, focused
// target and form values, with a tree of pane-nodes for the frames the page
// held. The class record holds what the browser's preferences set (the most
// entries a window keeps).
#pragma once

#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

struct TBrowser;
struct TBrowserWindow;
struct TBrowserPane;
struct TBrowserHistoryForm;
struct TBrowserHistoryEntry;
struct TBrowserHistoryPaneEntry;
struct TBrowserHistory;
struct TContentRequest;
struct TPostData;
struct TRequestOrigin;

// What an embedder of the browser may put in place of the history's own
// steps. The changed procedure hears 1 when a move starts and again once its
// loads are asked for, 0 after a page was recorded and after a clear.
using TBrowserHistoryChangedProc = void (*)(TBrowserHistory* history, int32_t busy);
// Deletes the entry the history has already unlinked (its item freed with
// iTBrowserHistory_FreeEntryItem); returns its newer neighbour.
using TBrowserHistoryDeleteEntryProc = tova_pix (*)(TBrowserHistory* history, tova_pix entry);
using TBrowserHistoryGoProc = int32_t (*)(TBrowserHistory* history, int32_t steps, int32_t count,
                                          const TBrowserHistoryPaneEntry* list, const TRequestOrigin* origin);
using TBrowserHistoryPreLoadProc = void (*)(TBrowserHistory* history, TBrowserPane* pane,
                                            const TContentRequest* request);
// Takes the pane's new content (the root pane's page, or a frame's) in
// place of the history's own step; false when it could not.
using TBrowserHistoryRecordProc = tova_bool (*)(TBrowserHistory* history, TBrowserPane* pane);

struct TBrowserHistoryClass {
    int32_t fMaxEntries;        // 10; 0 or below: the history is off
    int32_t fTextBudget;        // -1: no limit on saved form texts per page
    uint32_t fRequestFlags;     // 0x500: given to every request a history move makes
    int32_t fMaxMultiContents;  // 2
    TBrowserHistoryChangedProc fChangedProc;          // none from the browser
    TBrowserHistoryDeleteEntryProc fDeleteEntryProc;  // none: the history's own deletion
    TBrowserHistoryGoProc fGoProc;                    // none: iTBrowserHistory_GoDefault
    TBrowserHistoryPreLoadProc fPreLoadProc;          // none: iTBrowserHistory_PanePreLoadDefault
    TBrowserHistoryRecordProc fRecordProc;            // none: a new entry for the pane's content
};

// A pane-node of an entry's tree: one frame of the page with what it showed
// when the window left the page. The entry itself stands for the root pane;
// its frames are the nodes under it, in the order of the panes they stand
// for (the frames of a frame under that frame's node).
enum : uint32_t { kHistoryPaneNode_Frameset = 0x4 };
enum : int32_t { kBrowserHistory_MaxDepth = 10 };  // the window's panes never nest deeper
// Node base bits: a pane node (always, here: the content is kept in the
// pane's node), bound (the node stands for a live pane), frameset (the
// pane's frames come from its document), and the root pane's node (whose
// page the entry itself keeps: the node holds only its frames).
enum : uint32_t { kHistoryNode_Pane = 0x1, kHistoryNode_Bound = 0x2, kHistoryNode_RootPane = 0x100 };
struct THistoryPaneNode {
    uint32_t fBase;
    TBrowserPane* fPane;  // the live pane while bound, else none
    tova_pix fFirstSubPane;
    tova_pix fNextSibling;
    char* fName;  // none when the frame had none
    int32_t fFrameMargins[2];
    int32_t fScrolling;
    // The content node: the page the frame showed, none when it showed none.
    char* fURL;           // the content's URL, without its fragment
    int32_t fURLCharSet;  // -1 none
    char* fFragment;      // the fragment, without its mark; none when the page had none
    int32_t fFragmentCharSet;  // -1 none
    int32_t fMethod;      // the content's method (3 POST), 0 before a content was recorded
    uint32_t fByFlags;    // the content's request flags & 0xFFF000
    int32_t fRequestID;   // the request's id (TContentSpec::fRequestID), -1 none
    char* fReferer;       // none when the content had none
    TPostData* fPostData;  // what the frame's form sent by POST (one reference), none otherwise
    // A page a multi-content served: what makes that multi-content again (one reference), none otherwise.
    struct TMultiContentReviver* fReviver;
    int32_t fScrollX;
    int32_t fScrollY;
    tova_bool fHasPosition;
    int32_t fFocus;  // the focused target's index on the page, -1 none
    TBrowserHistoryForm* fForms;  // the frame's form values, once the window left the page
    uint32_t fNodeFlags;          // kBrowserHistoryNode_* bits of the frame's page
    // The frame's local parameters as the window left the page (a holder
    // item of the browser's), nil none.
    tova_pix fLocalParams;
};

// A step of a window's history. Entries, their nodes and the kept
// multi-contents are items of the history's bag, named by pix and reached
// only while pinned (the bag's pages move while unlocked); a load that goes
// to an entry carries its pix, and the history tells such loads when it
// drops it.
struct TBrowserHistoryEntry {
    tova_pix fNext;  // the newer neighbour, nil for the newest
    tova_pix fPrev;  // the older one, nil for the head
    char* fURL;       // the root page's URL, without its fragment
    char* fFragment;  // the fragment, without its mark; none when the URL had none (an empty one stays with it)
    // The two joined again, made when first asked for (iTBrowserHistory_EntryURL).
    mutable char* fJoinedURL;
    int32_t fRequestID;     // the root content request's id, -1 none
    tova_pix fLocalParams;  // the root pane's local parameters as the window left the page, nil none
    char* fTitle;  // none until the window left the page
    int32_t fTitleCharSet;  // the set the title (the root pane's document) is in, -1 none
    int32_t fPosX;
    int32_t fPosY;
    tova_bool fHasPosition;
    int32_t fFocus;                  // the root page's focused target, -1 none
    // The current entry holds the whole pane tree: the root pane's node,
    // whose sub-pane nodes are the frames. Every other entry holds only the
    // part in which it differs from its neighbour towards the current entry:
    // the node that stands in for `fDiffPaneNode` of that neighbour's tree.
    tova_pix fRootNode;
    tova_pix fDiffPaneNode;  // nil for the current entry
    tova_bool fCurrent;
    tova_bool fMarked;  // goes with the entry the history deletes now
    uint32_t fNodeFlags;  // the root pane's node: kBrowserHistoryNode_* bits
    TBrowserHistoryForm* fForms;  // the page's form values, once the window left it
    TPostData* fPostData;         // a page a form sent by POST: what it sent (one reference)
    char* fReferer;               // the page the root page was asked from, none when it had none
    // A root page a multi-content served: what makes that multi-content
    // again (one reference) and the page's own URL in it; none otherwise.
    struct TMultiContentReviver* fReviver;
    char* fContentURL;
};

// Node flags of an entry's root. Not-to-keep: the entry goes when the window
// leaves it (a page from a saved page, one the network marked so, one a
// same-document load replaces). Keep-forward: the next page recorded for the
// pane leaves the newer entries (read once). A page cleared for want of
// memory carries both: the page that takes its place takes its entry's.
// Reload: the page is fetched anew, not taken from a kept copy, when the
// window returns to the entry.
enum : uint32_t {
    kBrowserHistoryNode_NotToKeep = 0x8,
    kBrowserHistoryNode_KeepForward = 0x10,
    kBrowserHistoryNode_Cleared = 0x18,
    kBrowserHistoryNode_Reload = 0x20,
};

// History flags: 0x1 the current entry goes when it is left; 0x4 a move
// waits for the host's answer; 0x8 and 0x10 (TOVA_BRHISTORY_SERIALIZING and
// _DESERIALIZING) while written or read. Any of 0x1A keeps moves out.
enum : uint32_t {
    kBrowserHistory_DropCurrentWhenLeft = 0x1,
    kBrowserHistory_MoveRunning = 0x4,
    kBrowserHistory_BusyMask = 0x1A,
};

struct TBrowserHistory {
    TBrowserHistoryClass* fClass;
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;
    tova_pix fHeadEntry;     // the oldest entry
    tova_pix fCurrentEntry;  // nil before the first page
    int32_t fLength;
    int32_t fCurrentIndex;   // -1 with no current entry
    tova_pix fPendingEntry;  // the entry a history load goes to, nil none
    int32_t fPendingSteps;                // that move's steps while its requests are being made, else 0
    uint32_t fFlag;                       // kBrowserHistory_* and TOVA_BRHISTORY_* bits
    void* fSerialCtx;                     // that run's context
    // The multi-contents kept alive for entries that show a page served from one, oldest first.
    tova_pix fKeptMultiContents;
    int32_t fNumOfMultiContents;
    // The root pane's URL as last asked of it while its page is still to
    // come (with the history off, of the page it shows); none once an entry
    // became current since.
    char* fShownURL;
    // Every entry, node and kept multi-content record of the history.
    TVarBag fVarBag;
};

// Records hold addresses, so each starts on an 8-byte boundary of the bag's
// node (the bag's items lie on 4-byte ones): its item is made that much
// larger and the record starts where the boundary falls. The place is
// worked out from the pix, so it stays the same when the tank moves the page.
inline constexpr int32_t kHistoryRecordAlign = 8;
inline uint8_t* iTBrowserHistory_LockRecord(TVarBag* bag, tova_pix pix)
{
    auto* item = static_cast<uint8_t*>(TVarBag_LockItem(bag, pix));
    const uint32_t at = (pix + uint32_t(bag->fHeaderSize)) % uint32_t(kHistoryRecordAlign);
    return item ? item + (kHistoryRecordAlign - at) % kHistoryRecordAlign : nullptr;
}
// A zero-filled item for a record of `size` bytes; nil without memory.
tova_pix iTBrowserHistory_NewRecord(TBrowserHistory* history, int32_t size);

// A record of the history's bag pinned for a scope: its address holds until
// the pin ends. A nil pix pins nothing.
template <class T>
class THistoryPin {
    static_assert(alignof(T) <= kHistoryRecordAlign, "a record starts on the bag's 8-byte boundary");

public:
    THistoryPin(const TBrowserHistory* history, tova_pix pix)
        : fBag(const_cast<TVarBag*>(&history->fVarBag)),
          fPix(pix),
          fItem(pix ? reinterpret_cast<T*>(iTBrowserHistory_LockRecord(fBag, pix)) : nullptr)
    {
    }
    ~THistoryPin()
    {
        if (fItem)
            TVarBag_UnlockItem(fBag, fPix);
    }
    THistoryPin(const THistoryPin&) = delete;
    THistoryPin& operator=(const THistoryPin&) = delete;
    T* operator->() const { return fItem; }
    T& operator*() const { return *fItem; }
    T* Get() const { return fItem; }
    tova_pix Pix() const { return fPix; }
    explicit operator bool() const { return fItem != nullptr; }

private:
    TVarBag* fBag;
    tova_pix fPix;
    T* fItem;
};
using THistoryEntryPin = THistoryPin<TBrowserHistoryEntry>;
using THistoryNodePin = THistoryPin<THistoryPaneNode>;

struct TMultiContent;
struct TMultiContentReviver;
struct THistoryKeptMultiContent {
    tova_pix fNext;
    TMultiContentReviver* fReviver;  // one reference each
    TMultiContent* fMultiContent;
};

// Keeps the multi-content alive (with a reference to it and to its reviver)
// among the class's fMaxMultiContents newest: a reviver equal to a kept one
// refreshes that record in its place, a new one past the maximum lets the
// oldest go. With a maximum of 0 nothing is kept. 1; 0 without memory.
int32_t iTBrowserHistory_KeepMultiContent(TBrowserHistory* history, TMultiContent* multi,
                                          TMultiContentReviver* reviver);
void TBrowserHistory_ReleaseKeptMultiContents(TBrowserHistory* history);
// The kept records of `from` become records of `to` (which keeps none), the
// references going with them; false without memory (nothing moved then).
tova_bool iTBrowserHistory_MoveKeptMultiContents(TBrowserHistory* from, TBrowserHistory* to);

// A page the multi-content served keeps a reviver in its node (the one it
// had goes), so that a step back opens it there again; the multi-content is
// kept alive while the class allows. A multi-content that cannot make one
// marks the page not to keep (`inout_marks`). False without memory.
tova_bool iTBrowserHistory_RecordReviver(TBrowserHistory* history, TMultiContent* multi,
                                         TMultiContentReviver** inout_reviver, uint32_t* inout_marks);
// A new reference to the kept multi-content the reviver makes, else one made
// again by the reviver; none when it cannot be made.
TMultiContent* iTBrowserHistory_ReviveMultiContent(TBrowserHistory* history, TMultiContentReviver* reviver);

// A pane node with no content, links or pane (flags pane and bound), an
// item of the history's bag; nil without memory.
tova_pix iTHistoryPaneNode_New(TBrowserHistory* history);
// An entry with a fresh root pane node, linked nowhere yet; nil without memory.
tova_pix iTBrowserHistory_NewEntry(TBrowserHistory* history);
// The frames' nodes of the current entry's tree (nil for a page without frames).
tova_pix iTBrowserHistory_Frames(const TBrowserHistory* history, const TBrowserHistoryEntry* entry);
// Whether the node lies in the tree under `root` (the root included).
tova_bool iTBrowserHistory_TreeHolds(const TBrowserHistory* history, tova_pix root, tova_pix node);
// One step of the difference chain: the neighbour becomes the entry with the
// whole tree and the current one keeps the part in which it differs, unbound
// (with `wipe` its password values emptied: the page is left).
void iTBrowserHistory_SwapDiff(TBrowserHistory* history, tova_pix current, tova_pix neighbour, tova_bool wipe);
// Moves the current entry n steps (positive towards the newer end), as far as
// the history reaches; the entry reached.
tova_pix iTBrowserHistory_Move(TBrowserHistory* history, int32_t n, tova_bool wipe);
// Unbinds (clears bound and the pane) or binds a subtree, the node's next
// siblings included; with `wipe` the password values it saved are emptied.
void iTBrowserHistory_MarkTree(TBrowserHistory* history, tova_pix node, tova_bool unbind, tova_bool wipe);
// Deletes pane nodes of the current entry's tree (the node and its next
// siblings, with their subtrees) whose frames are gone, with the entries
// grafted on them.
void iTBrowserHistory_DropNodes(TBrowserHistory* history, tova_pix first);
// A new current entry for the pane's next page (`url`, taken over): the pane's
// node in the entry left is replaced by a fresh one and the entry left keeps
// what it showed there. Unless `keepForward`, the newer entries go first.
tova_bool iTBrowserHistory_AddEntryForPane(TBrowserHistory* history, TBrowserPane* pane, char* url,
                                           tova_bool keepForward);

// The entry's URL with its fragment (the step's own text), made into a
// buffer the entry owns when first asked for; none without a URL or memory.
const char* iTBrowserHistory_EntryURL(const TBrowserHistoryEntry* entry);
// Whether the entry's URL with its fragment is the text (of the length).
tova_bool iTBrowserHistory_EntryURLIs(const TBrowserHistoryEntry* entry, const char* text, int32_t length);
// Whether two entries have the same URL and fragment.
tova_bool iTBrowserHistory_SameEntryURL(const TBrowserHistoryEntry* a, const TBrowserHistoryEntry* b);
// Where a URL's fragment starts: the length before its mark and the
// fragment after it (none, length 0, for a URL without one or with an
// empty one, which stays with the URL so that the text comes back whole).
void iTBrowserHistory_SplitURL(const char* url, int32_t* out_length, const char** out_fragment,
                               int32_t* out_fragment_length);

// Frees what the entry owns (frames, forms, POST data, texts) and leaves it empty.
void iTBrowserHistory_ReleaseEntryData(TBrowserHistory* history, TBrowserHistoryEntry* entry);
// Unlinks the entry from the history and frees it (loads still going to it go nowhere).
void iTBrowserHistory_DeleteEntry(TBrowserHistory* history, tova_pix entry);
// Frees an entry no list holds, with what it owns.
void iTBrowserHistory_FreeEntryItem(TBrowserHistory* history, tova_pix entry);

void BrowserHistoryClass_Initialize(TBrowserHistoryClass* klass, TBrowserHistoryChangedProc changed = nullptr);
void BrowserHistoryClass_SetChangedProc(TBrowserHistoryClass* klass, TBrowserHistoryChangedProc changed);
void BrowserHistoryClass_Finalize(TBrowserHistoryClass* klass);
// Tells the class's changed procedure, when it has one.
void iTBrowserHistory_Changed(TBrowserHistory* history, int32_t busy);

tova_bool TBrowserHistory_Initialize(TBrowserHistory* history, TBrowserHistoryClass* klass, TBrowser* browser,
                                     TBrowserWindow* window);
// Frees every entry (loads still going to one go nowhere).
void TBrowserHistory_Finalize(TBrowserHistory* history);
// Deletes the oldest entry until none is left (the commands and loads that
// refer to them forget them).
void TBrowserHistory_DeleteAll(TBrowserHistory* history);
// Steps from one entry to another: positive towards the newer end; 0 when
// they are the same or either is not in the history.
int32_t iTBrowserHistory_Distance(const TBrowserHistory* history, tova_pix from, tova_pix to);
// The entry at an index from the oldest (0), nil outside the history.
tova_pix TBrowserHistory_EntryAt(const TBrowserHistory* history, int32_t index);
// The entry's newer and older neighbours (nil at either end or for nil).
tova_pix iTBrowserHistory_NextEntry(const TBrowserHistory* history, tova_pix entry);
tova_pix iTBrowserHistory_PrevEntry(const TBrowserHistory* history, tova_pix entry);
// The entry `offset` steps from the current one (negative: back); nil past
// either end, however far the offset reaches.
tova_pix TBrowserHistory_EntryFromCurrent(const TBrowserHistory* history, int32_t offset);
// Makes the entry at the index the current one; false outside the history.
// The entry left goes when it was not to be kept (then the index given
// names the entry it named before).
tova_bool TBrowserHistory_MoveTo(TBrowserHistory* history, int32_t index);
// The page the window leaves keeps its title, where it was scrolled to and
// its form values; false without a current entry or window.
tova_bool TBrowserHistory_RecordCurrent(TBrowserHistory* history);
// The same, but the entry's form values go (a page cleared for want of
// memory gives theirs back too).
tova_bool TBrowserHistory_RecordCurrentWithoutForms(TBrowserHistory* history);
// Drops the entries older than the current one and/or the newer ones, then
// tells the changed procedure (0).
void TBrowserHistory_Clear(TBrowserHistory* history, tova_bool older, tova_bool newer);
// The entry left behind by a step goes when it was not to be kept, or when
// the history marked the current entry to go when left.
void iTBrowserHistory_PurgeMarked(TBrowserHistory* history, tova_pix left);
// The pane's new content became current and was no history move: a new
// step for it (a frame's keeps the frameset page's URL), unless it is the
// page shown already. The page left was recorded before it went (the
// pre-load). False for a content that is no step of its own (a move's, a
// multi-content's re-made page) and without memory.
tova_bool TBrowserHistory_AddPaneContent(TBrowserHistory* history, TBrowserPane* pane);
// The root pane was asked for the request's page: the window's current URL
// is that one until an entry becomes current (false without memory).
tova_bool iTBrowserHistory_SetAskedURL(TBrowserHistory* history, const TContentRequest* request);
// The page asked for will not come: the current entry's URL is the window's again.
void iTBrowserHistory_ForgetAskedURL(TBrowserHistory* history);
// The same, when the URL asked last is the request's (a later one stays).
void iTBrowserHistory_ForgetAskedURLOf(TBrowserHistory* history, const TContentRequest* request);
// The window's current URL: the one asked for last, else the current entry's.
const char* iTBrowserHistory_ShownURL(const TBrowserHistory* history);
// The pane is about to take a new content (the request for it, or nil): the
// page it leaves is recorded and its entry marked: a same-document load
// (not-to-keep and keep-forward, so the new entry takes the old one's
// place), a page from a saved page or one the network marked (not-to-keep). Nothing
// for a pane not started, in a viewer window, or without a current entry.
void TBrowserHistory_PanePreLoad(TBrowserHistory* history, TBrowserPane* pane, const TContentRequest* request);
void iTBrowserHistory_PanePreLoadDefault(TBrowserHistory* history, TBrowserPane* pane,
                                         const TContentRequest* request);
// The pane's next content (`step`: a new step of the history once it is
// shown) is about to replace its page: the pre-load with that content. A
// move's content runs it only while the entry it leaves is still current;
// a content that is no step (a reload) leaves the entry as it is.
void iTBrowserHistory_PreLoadAtSwitch(TBrowserHistory* history, TBrowserPane* pane, tova_bool step);
// Where the window left the entry's page; false when no place was recorded
// (or for nil: the outs are left then).
tova_bool iTBrowserHistory_EntryPosition(const TBrowserHistory* history, tova_pix entry, int32_t* out_x,
                                         int32_t* out_y);
// Drops the oldest entries (then the newest ahead) until the class's limit holds.
void TBrowserHistory_TrimToMax(TBrowserHistory* history);
// Records in the entry the pane tree under the window's root pane: each
// frame's node with its name, margins, the page it shows, where that page is
// scrolled to and its focused target (done when the window leaves the entry;
// a node that cannot be made ends the recording there). The release frees them.
void TBrowserHistory_RecordFrames(TBrowserWindow* window, TBrowserHistoryEntry* entry);
void TBrowserHistory_ReleaseFrames(TBrowserHistory* history, TBrowserHistoryEntry* entry);
// The local parameters the frames' nodes kept go back to the browser (before
// the nodes go).
void iTBrowserHistory_ReleaseFrameParams(TBrowserHistory* history, tova_pix node);
// Deletes the node and its next siblings, with their subtrees.
void iTHistoryPaneNode_DeleteTree(TBrowserHistory* history, tova_pix node);
// The node of a frame of the window in the entry's tree, found by the
// frame's place under the root pane; none for the root pane itself, or
// when the entry recorded nothing there.
tova_pix iTBrowserHistory_FindPaneNode(const TBrowserHistory* history, const TBrowserHistoryEntry* entry,
                                       const TBrowserPane* pane);
// The frame's node when the frame shows the page the node recorded, nil otherwise.
tova_pix iTBrowserHistory_ShownPaneNode(const TBrowserHistory* history, const TBrowserHistoryEntry* entry,
                                        const TBrowserPane* pane);
// A pane's content that a history move asked for has arrived: the pane
// takes the name, scroll position and focused target its node recorded.
void TBrowserHistory_PaneArrived(TBrowserHistory* history, TBrowserPane* pane);
// The entry n steps away (negative back) as copies the caller owns, each
// out value optional: its URL and fragment apart, its title, their charsets
// (-1 none: the entry keeps texts only) and the document's. The current
// entry is recorded first. False past either end or without memory (no
// copy is left then).
tova_bool TBrowserHistory_EntryInfo(TBrowserHistory* history, int32_t n, TFixedString* out_url, int32_t* out_url_charset,
                                    TFixedString* out_fragment, int32_t* out_fragment_charset, TString* out_title,
                                    int32_t* out_doc_charset);
// Cancels the browser's queued commands that refer to the window's entry.
void TBrowser_CommandCancelByHistoryEntry(TBrowser* browser, TBrowserWindow* window, tova_pix entry);
// The owner of saved pages dropped the one of the data id: the entries that
// show it go (the current one when the window leaves it).
void TBrowserHistory_DropMultiContent(TBrowserHistory* history, int32_t dataID);
// The pane goes away: its node in the current entry, and those of its
// frames, stand for no live pane any more. The changed procedure hears 0.
void TBrowserHistory_UnbindPane(TBrowserHistory* history, TBrowserPane* pane);
// Sets (`on`) or clears the flags on the pane's node in the window's current
// entry (the root pane's the entry keeps itself): false for a pane without
// one or without a current entry.
tova_bool TBrowserHistory_SetPaneNodeFlags(TBrowserHistory* history, const TBrowserPane* pane, uint32_t flags,
                                           tova_bool on);
// The flags of the pane's history node; false when it has none.
tova_bool TBrowserHistory_PaneNodeFlags(TBrowserHistory* history, const TBrowserPane* pane, uint32_t* out_flags);
