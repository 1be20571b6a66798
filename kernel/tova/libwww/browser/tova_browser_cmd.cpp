// Browser core: the command queue, matchers, handlers, reply defaults, progress steps and wake-ups.
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"

#include <cstring>

#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libtova/coll/tova_coll_chain.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

// Commands wait in counted linked lists, move by copy into a holder when fetched, and end tidied,
// while the items that carried them are recycled through two reserves and a free list. A poster
// fills a command, the host fetches it, a handler answers with a reply preset to defaults, and
// dropping the command releases what is left. A lock on the queue puts off removals and urgent
// insertions until the last unlock. Matchers select commands by pane, window, channel and similar
// keys so that they can be cancelled. The progress steps drive the browser's parts and tell the
// host how long it may wait.
struct TBrowserCommandItem {
    // Links the item in the one list it is on. Reserve items are on no list and keep this null.
    TBrowserCommandItem* fNext;
    // Stored by value and moved by plain assignment. After a move one copy owns the strings, lists
    // and requests; the other must be reset with TBrowserCommand_Initialize, since tidying both
    // would release them twice.
    TBrowserCommand fCommand;
};

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
// The largest int32_t, used as the start of a minimum search: a real wait is below it, and it
// comes back unchanged when nothing asks for a step.
constexpr int32_t kIdleDelay = 2147483647;

// Names a list for ListOf and Recycle. The value matters to Recycle, which frees an item leaving
// the free list but keeps one leaving either of the others for reuse.
enum : int32_t { kList_Queue = 0, kList_Urgent = 1, kList_Free = 2 };

// The caller passes its own line, because __LINE__ taken here would name this helper. Execution
// goes on if the peer returns, so callers still handle the failed case themselves after the call.
void Assert(bool condition, const char* text, int line)
{
    if (!condition)
        tovaDebugAssertFailPeer(text, __FILE__, line, nullptr, nullptr);
}

// An index outside 0 to 2 asserts and gives null, which Recycle checks before it touches the
// count.
TBrowserCommandList* ListOf(TBrowserCommandQueue* queue, int32_t which)
{
    switch (which) {
    case kList_Queue: return &queue->fQueue;
    case kList_Urgent: return &queue->fUrgent;
    case kList_Free: return &queue->fFree;
    default:
        Assert(false, "0 <= in_list && in_list <= 2", __LINE__);
        return nullptr;
    }
}

// Raises the count along with the link. Unchain does not lower it, so whoever unchains an item
// must also account for it.
void Append(TBrowserCommandList* list, TBrowserCommandItem* item)
{
    TChain_Append(list->fFirst, list->fLast, item);
    ++list->fCount;
}

// Puts the item before the others, so it is the next one fetched. In an empty list it becomes the
// last item too, or a later append would lose it.
void Prepend(TBrowserCommandList* list, TBrowserCommandItem* item)
{
    item->fNext = list->fFirst;
    list->fFirst = item;
    if (!list->fLast)
        list->fLast = item;
    ++list->fCount;
}

// Unchains a node from a chain kept by its first and last, both command lists
// and the queue's holders being chained so.
template <typename Node>
bool UnchainNode(Node*& first, Node*& last, Node* node)
{
    // The chain is singly linked, so the walk remembers the predecessor. When the node is the
    // first one there is none, and the head pointer itself is moved on.
    Node* previous = nullptr;
    for (Node* it = first; it; previous = it, it = it->fNext) {
        if (it != node)
            continue;
        (previous ? previous->fNext : first) = it->fNext;
        // Taking out the last node moves the tail back by one. For a chain of one node that leaves
        // both ends null.
        if (last == it)
            last = previous;
        // A cut node must not point into its old chain: it is soon linked elsewhere, and
        // TBrowserCommandQueue_Fetch asserts that a holder comes out with a null link.
        it->fNext = nullptr;
        return true;
    }
    return false;
}

// Unchains the item from the list without touching the count.
bool Unchain(TBrowserCommandList* list, TBrowserCommandItem* item)
{
    return UnchainNode(list->fFirst, list->fLast, item);
}

// Compares addresses and never reads the item searched for, so a pointer to an item that has left
// the list gives false without being followed.
bool InList(const TBrowserCommandList* list, const TBrowserCommandItem* item)
{
    for (const TBrowserCommandItem* it = list->fFirst; it; it = it->fNext)
        if (it == item)
            return true;
    return false;
}

// An item that leaves list `which` (already unchained): its command was
// fetched, remanded or tidied, so nothing is released. It refills an empty
// reserve first; a free-list item (only at the end) is freed.
void Recycle(TBrowserCommandQueue* queue, TBrowserCommandItem* item, int32_t which)
{
    TBrowserCommandList* list = ListOf(queue, which);
    if (list) {
        // The caller has already unchained the item, and this is the matching count step. A count
        // below zero would mean an item was recycled twice or from the wrong list; it is put back
        // to 0 after the assertion.
        --list->fCount;
        Assert(list->fCount >= 0, "(*plen) >= 0", __LINE__);
        if (list->fCount < 0)
            list->fCount = 0;
    }
    if (which == kList_Free) {
        tova_std_memory_free(item);
        return;
    }
    // Blanks the command without releasing anything, because its contents now belong to another
    // copy or were tidied before. Calling this on a command that still owns its contents would
    // leak them.
    TBrowserCommand_Initialize(&item->fCommand);
    // Reserves come first so that a later post with a reserve flag finds an item without
    // allocating. With both reserves filled, the item joins the free list for ordinary posts.
    if (!queue->fReserve[0])
        queue->fReserve[0] = item;
    else if (!queue->fReserve[1])
        queue->fReserve[1] = item;
    else
        Append(&queue->fFree, item);
}

// Gives an unlinked item with a tidied command, or null when memory runs out. Allocation is
// charged to the browser's memory source for the length of the scope.
TBrowserCommandItem* NewItem()
{
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* item = static_cast<TBrowserCommandItem*>(tova_std_memory_alloc(sizeof(TBrowserCommandItem)));
    if (item) {
        item->fNext = nullptr;
        TBrowserCommand_Initialize(&item->fCommand);
    }
    return item;
}

// Tidies and recycles every cancelled command of the queue list.
void Purge(TBrowserCommandQueue* queue)
{
    TBrowserCommandItem* item = queue->fQueue.fFirst;
    while (item) {
        // Taken before the item is recycled, since recycling may link it into the free list and
        // overwrite its fNext.
        TBrowserCommandItem* next = item->fNext;
        if (item->fCommand.fFlags & kBrowserCommand_Cancelled) {
            Unchain(&queue->fQueue, item);
            // The cancel procedure has already run by the time the flag is set, so what remains is
            // to release the contents.
            TBrowserCommand_Tidy(&item->fCommand);
            Recycle(queue, item, kList_Queue);
        }
        item = next;
    }
}

// Cancels, tidies and recycles every item of a list (the queue ends).
void PurgeAll(TBrowserCommandQueue* queue, int32_t which)
{
    TBrowserCommandList* list = ListOf(queue, which);
    while (TBrowserCommandItem* item = list->fFirst) {
        Unchain(list, item);
        // Items of the free list are tidied already, so the cancel and the tidy do nothing for
        // them and Recycle frees them. Each turn takes the current head, so the loop also picks up
        // items added to this list by a cancel procedure.
        TBrowserCommand_CallCancel(&item->fCommand);
        TBrowserCommand_Tidy(&item->fCommand);
        Recycle(queue, item, which);
    }
    list->fLast = nullptr;
}

// Chains the holders embedded in the queue, in array order and all tidied, so that the first
// fetches need no allocation. The fBuiltIn mark later keeps the finalizer from freeing memory that
// is part of the queue itself.
void ResetHolders(TBrowserCommandQueue* queue)
{
    queue->fHolderHead = queue->fHolderTail = nullptr;
    for (TBrowserCommandHolder& holder : queue->fBuiltIn) {
        holder.fNext = nullptr;
        holder.fBuiltIn = tova_true;
        TBrowserCommand_Initialize(&holder.fCommand);
        (queue->fHolderTail ? queue->fHolderTail->fNext : queue->fHolderHead) = &holder;
        queue->fHolderTail = &holder;
    }
}

void UnlinkHolder(TBrowserCommandQueue* queue, TBrowserCommandHolder* holder)
{
    (void)UnchainNode(queue->fHolderHead, queue->fHolderTail, holder);
}

// Recognizes a fetched command by its address, not its contents. A copy the caller made, such as
// one from TBrowser_CommandTake, therefore has no holder and gives null.
TBrowserCommandHolder* HolderOf(TBrowserCommandQueue* queue, const TBrowserCommand* command)
{
    for (TBrowserCommandHolder* h = queue->fHolderHead; h; h = h->fNext)
        if (&h->fCommand == command)
            return h;
    return nullptr;
}

// ---- Matching rules ------------------------------------------------------------------------------

uintptr_t Key(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }
// Reads the pane, so the pane must still be alive. A null pane gives 0, which equals no real
// window's key.
uintptr_t WindowOf(const TBrowserPane* pane) { return pane ? Key(pane->fWindow) : 0; }

// Rule R: the commands that refer to a pane (kind 1, or kind 7 with a mode).
bool RefersToPane(const TBrowserCommand* c, uintptr_t pane, bool narrowed, int32_t mode)
{
    // True for an unnarrowed match and for mode 0. Other modes spare the commands tested with it:
    // with mode 1 a load stays queued, while an inclusion or a renovation of the same pane is
    // still taken.
    const bool deleted = !narrowed || mode == 0;
    switch (c->fType) {
    case TOVA_BROWSER_CMD_LOAD:
        return deleted && (Key(c->fPane) == pane || (c->fRequester && Key(c->fRequester) == pane));
    case TOVA_BROWSER_CMD_INCLUSION:
        return Key(c->fPane) == pane;
    case TOVA_BROWSER_CMD_HISTORYMOVE:
        // A pane's deletion takes only its own load out of the move (the queue's cancel prunes it).
        return !narrowed && TBrowserCommand_HistoryMoveHasPane(c, reinterpret_cast<const TBrowserPane*>(pane));
    case TOVA_BROWSER_CMD_CLOSEWINDOW:
        // Matches by the pane that asked for the closing; fPane is not looked at for this type.
        return c->fRequester && Key(c->fRequester) == pane;
    case TOVA_BROWSER_CMD_SCRIPTDIALOG:
    case TOVA_BROWSER_CMD_XMLHTTPREQUEST:
    case TOVA_BROWSER_CMD_OPENWINDOW:
    case TOVA_BROWSER_CMD_PLUGINREQUEST:
    case TOVA_BROWSER_CMD_FORMCHECK:
    case TOVA_BROWSER_CMD_SETLOCATION:
    case TOVA_BROWSER_CMD_VIEWERLINK:
        return Key(c->fPane) == pane;
    case TOVA_BROWSER_CMD_ALERT:
    case TOVA_BROWSER_CMD_CONFIRM:
    case TOVA_BROWSER_CMD_PROMPT:
        // A dialog without a pane matches whatever pane is asked about, so cancelling for one pane
        // also takes such dialogs.
        return !c->fPane || Key(c->fPane) == pane;
    case TOVA_BROWSER_CMD_RENOVATE:
        // Taken by modes 0 and 1 but spared by a higher mode, unlike the notices below, which need
        // mode 0.
        return (!narrowed || mode == 0 || mode == 1) && Key(c->fPane) == pane;
    case TOVA_BROWSER_CMD_SECURESTATE:
    case TOVA_BROWSER_CMD_CONTENTCHANGED:
    case TOVA_BROWSER_CMD_PANENOTICE:
    case TOVA_BROWSER_CMD_LOADERROR:
    case TOVA_BROWSER_CMD_ERRORNOTICE:
        return deleted && Key(c->fPane) == pane;
    case TOVA_BROWSER_CMD_VIRUSDETECTED:
    case TOVA_BROWSER_CMD_VIRUSCHECK:
    case TOVA_BROWSER_CMD_VIRUSERROR:
        // The refusal of an unrouted virus answer goes to the pane's document:
        // a pane that is gone must take its notices with it.
        return deleted && c->fPane && Key(c->fPane) == pane;
    default:
        return false;
    }
}

// Rule W: the commands that belong to a window.
bool BelongsToWindow(const TBrowserCommand* c, uintptr_t window)
{
    switch (c->fType) {
    case TOVA_BROWSER_CMD_LOAD:
        // A load's own pane decides when there is one. The requester's window counts just for a
        // load without a pane, so a load aimed at another window does not belong to the window
        // that asked for it.
        if (c->fPane)
            return WindowOf(c->fPane) == window;
        return c->fRequester && WindowOf(c->fRequester) == window;
    case TOVA_BROWSER_CMD_INCLUSION:
    case TOVA_BROWSER_CMD_SCRIPTDIALOG:
    case TOVA_BROWSER_CMD_XMLHTTPREQUEST:
    case TOVA_BROWSER_CMD_OPENWINDOW:
    case TOVA_BROWSER_CMD_PLUGINREQUEST:
    case TOVA_BROWSER_CMD_RENOVATE:
    case TOVA_BROWSER_CMD_SETLOCATION:
    case TOVA_BROWSER_CMD_VIEWERLINK:
        return WindowOf(c->fPane) == window;
    case TOVA_BROWSER_CMD_ALERT:
    case TOVA_BROWSER_CMD_CONFIRM:
    case TOVA_BROWSER_CMD_PROMPT:
        return !c->fPane || WindowOf(c->fPane) == window;
    case TOVA_BROWSER_CMD_CLOSEWINDOW:
        // Either side is enough: the window being closed or the window of the pane that asked.
        // Ending the asking window thus also takes its request to close another.
        return Key(c->fWindow) == window || (c->fRequester && WindowOf(c->fRequester) == window);
    case TOVA_BROWSER_CMD_HISTORYMOVE:
    case TOVA_BROWSER_CMD_CLOSENOW:
    case TOVA_BROWSER_CMD_SECURESTATE:
    case TOVA_BROWSER_CMD_CONTENTCHANGED:
    case TOVA_BROWSER_CMD_DOCPROGRESS:
    case TOVA_BROWSER_CMD_PANENOTICE:
    case TOVA_BROWSER_CMD_LOADERROR:
    case TOVA_BROWSER_CMD_ERRORNOTICE:
    case TOVA_BROWSER_CMD_FORMCHECK:
    case TOVA_BROWSER_CMD_VIRUSDETECTED:
    case TOVA_BROWSER_CMD_VIRUSCHECK:
    case TOVA_BROWSER_CMD_VIRUSERROR:
        // Notices the host layer posts name the window; the pane's window stands in when they do not.
        return Key(c->fWindow) == window || (!c->fWindow && c->fPane && WindowOf(c->fPane) == window);
    default:
        return false;
    }
}

// The bit of fByFlags that rule S reads as script-caused. Loads, inclusions and load errors need
// it; the other types are judged by their pane and their own values.
constexpr uint32_t kByScript = 0x40000;

// Rule S: the commands that the scripts of a pane caused.
bool CausedByScripts(const TBrowserCommand* c, uintptr_t pane)
{
    const bool script = (c->fByFlags & kByScript) != 0;
    switch (c->fType) {
    case TOVA_BROWSER_CMD_LOAD:
        // Either the loading pane or the requester may be the script's pane, so a script's load
        // into another frame is still found under the pane that ran it.
        return script && (Key(c->fPane) == pane || (c->fRequester && Key(c->fRequester) == pane));
    case TOVA_BROWSER_CMD_INCLUSION:
    case TOVA_BROWSER_CMD_LOADERROR:
        return script && Key(c->fPane) == pane;
    case TOVA_BROWSER_CMD_ALERT:
    case TOVA_BROWSER_CMD_CONFIRM:
    case TOVA_BROWSER_CMD_PROMPT:
        // Script dialogs need no flag, and one without a pane is counted for every pane.
        return !c->fPane || Key(c->fPane) == pane;
    case TOVA_BROWSER_CMD_XMLHTTPREQUEST:
        return Key(c->fPane) == pane;
    case TOVA_BROWSER_CMD_OPENWINDOW:
        return c->u.fOpenWindow.fKind == 8 && Key(c->fPane) == pane;
    case TOVA_BROWSER_CMD_CLOSEWINDOW:
        return c->u.fCloseWindow.fValue == 2 && c->fRequester && Key(c->fRequester) == pane;
    default:
        return false;
    }
}

// Tells what the keys of a matcher mean for each kind. fKey is the main object or number, and
// fKey2 and fKey3 narrow it where a kind uses them; a kind not listed accepts nothing.
bool KindAccepts(const TBrowserCommand* c, const TBrowserCommandMatcher* m)
{
    switch (m->fKind) {
    case 0:
        return true;
    case 1:
        return RefersToPane(c, m->fKey, false, 0);
    case 2:
    case 8:
        return BelongsToWindow(c, m->fKey);
    case 3:
        return CausedByScripts(c, m->fKey);
    case 4:
        // A range test on the type values: it relies on the dialog types from CONNECTDIALOG to
        // AUTHDIALOG being numbered consecutively and on each of them using u.fRedirect.fChannel.
        // A type inserted between them would be matched as well.
        return c->fType >= TOVA_BROWSER_CMD_CONNECTDIALOG && c->fType <= TOVA_BROWSER_CMD_AUTHDIALOG && Key(c->u.fRedirect.fChannel) == m->fKey;
    case 5:
        return (c->fType == TOVA_BROWSER_CMD_SERVERCERTDIALOG || c->fType == TOVA_BROWSER_CMD_CLIENTCERTDIALOG) && Key(c->u.fSecure.fConnection) == m->fKey;
    case 6: {
        // The second key carries a function pointer, and the first is handed to it unread. A null
        // predicate matches nothing.
        auto predicate = reinterpret_cast<TBrowserCommandPredicate>(m->fKey2);
        return predicate && predicate(c, m->fKey);
    }
    case 7:
        // The mode was widened to fit the key and is narrowed back here.
        // TBrowser_CancelPaneCommands is the call that packs it.
        return RefersToPane(c, m->fKey, true, int32_t(m->fKey2));
    case 9:
        Assert(m->fKey3 != 0, "entry_pix != tova_pix_nil", __LINE__);
        // Finds loads of one history entry in a window. A zero fKey2 stands for any pane of that
        // window, while a zero fKey3 matches nothing, so loads that carry no entry are never swept
        // up.
        return c->fType == TOVA_BROWSER_CMD_LOAD && c->fPane && WindowOf(c->fPane) == m->fKey &&
               (m->fKey2 == 0 || Key(c->fPane) == m->fKey2) && m->fKey3 != 0 &&
               uintptr_t(c->u.fLoad.fHistoryEntry) == m->fKey3;
    case 10:
        // The stream number goes through uint32_t on both sides. Without that, -1 would
        // sign-extend to a wider key on a 64-bit build and differ from the 0xFFFFFFFF made by the
        // canceller.
        return c->fType >= TOVA_BROWSER_CMD_HELPERSTART && c->fType <= TOVA_BROWSER_CMD_HELPERPROGRESS && uintptr_t(uint32_t(c->fHelperStream)) == m->fKey;
    case 11:
        return c->fType == TOVA_BROWSER_CMD_INCLUSION && Key(c->fPane) == m->fKey && c->u.fInclusion.fInclusion == m->fKey2;
    default:
        return false;
    }
}

// A deleted pane (kind 7, mode 0) leaves the history moves that would load it.
void PruneHistoryMove(TBrowserCommand* command, const TBrowserCommandMatcher* matcher)
{
    // Needed because kind 7 does not match history moves at all: the move itself survives and
    // loses just the entry for this pane. Other kinds and modes leave the move whole.
    if (matcher->fKind == 7 && matcher->fKey2 == 0 && command->fType == TOVA_BROWSER_CMD_HISTORYMOVE)
        TBrowserCommand_DropHistoryMovePane(command, reinterpret_cast<const TBrowserPane*>(matcher->fKey));
}

// The handle is cleared even if the deletion reports a failure, so a second call finds nothing to
// delete.
void ReleaseFixed(TFixedString* fixed)
{
    if (*fixed)
        (void)TFixedString_Delete(*fixed);
    *fixed = tova_handle_nil;
}

}  // namespace

// ---- The command record --------------------------------------------------------------------------

void TBrowserCommand_Initialize(TBrowserCommand* command)
{
    // Zeroing makes every handle and pointer nil before the type is set to the tidied mark.
    // Whatever the record held is forgotten, not released, so call this on raw memory or after the
    // contents have moved elsewhere.
    std::memset(static_cast<void*>(command), 0, sizeof(*command));
    command->fType = kBrowserCommand_Tidied;
}

// A null command counts as not tidied, so a true result also promises a usable pointer.
tova_bool TBrowserCommand_IsTidied(const TBrowserCommand* command)
{
    return command && command->fType == kBrowserCommand_Tidied ? tova_true : tova_false;
}

tova_bool TBrowserCommand_IsCode(const TBrowserCommand* command, int32_t code)
{
    return command && command->fType == code ? tova_true : tova_false;
}

// Releases what the command owns according to its type, then blanks it. A second call finds the
// tidied mark and releases nothing. For a holder this is also what makes it available to the next
// fetch.
void TBrowserCommand_Tidy(TBrowserCommand* command)
{
    if (!command)
        return;
    if (command->fType != kBrowserCommand_Tidied) {
        ReleaseFixed(&command->fURL);
        ReleaseFixed(&command->fURL2);
        if (command->fType == TOVA_BROWSER_CMD_OPENWINDOW) {
            ReleaseFixed(&command->u.fOpenWindow.fTarget);
            // Cache entries are released through the window's browser, so fWindow must be null or
            // still alive here. TBrowser_CancelWindowCommands clears it ahead of a window's end
            // for this reason.
            TBrowser_ReleaseCacheEntry(command->fWindow ? command->fWindow->fBrowser : nullptr,
                                       command->u.fOpenWindow.fCacheEntry);

            if (command->u.fOpenWindow.fCarried)
                TContentRequest_Tidy(&command->u.fOpenWindow.fRequest);
        }
        if (command->fType >= TOVA_BROWSER_CMD_CONNECTDIALOG && command->fType <= TOVA_BROWSER_CMD_AUTHDIALOG)
            TBrowserCommand_TidyChannelDialog(command);
        if (command->fType == TOVA_BROWSER_CMD_SERVERCERTDIALOG)
            TCertList_Delete(command->u.fSecure.fList);
        if (command->fType == TOVA_BROWSER_CMD_CLIENTCERTDIALOG)
            TClientCertList_Delete(command->u.fSecure.fClientList);
        TBrowser* owner = command->fWindow ? command->fWindow->fBrowser : nullptr;
        if (command->fType == TOVA_BROWSER_CMD_LOAD)
            TBrowser_ReleaseCacheEntry(owner, command->u.fLoad.fCacheEntry);
        if (command->fType == TOVA_BROWSER_CMD_INCLUSION)
            TBrowser_ReleaseCacheEntry(owner, command->u.fInclusion.fCacheEntry);
        // The request is released just when fCarried says the command brought one along; otherwise
        // the field holds nothing to tidy.
        if (command->fType == TOVA_BROWSER_CMD_LOAD && command->u.fLoad.fCarried) {
            TContentRequest_Tidy(&command->u.fLoad.fRequest);
            command->u.fLoad.fCarried = tova_false;
        }
        if (command->fType == TOVA_BROWSER_CMD_INCLUSION && command->u.fInclusion.fCarried) {
            TContentRequest_Tidy(&command->u.fInclusion.fRequest);
            command->u.fInclusion.fCarried = tova_false;
        }
        if (command->fType == TOVA_BROWSER_CMD_HISTORYMOVE)
            TBrowserCommand_TidyHistoryMove(command);
        if (command->fType == TOVA_BROWSER_CMD_COOKIEDIALOG || command->fType == TOVA_BROWSER_CMD_PLUGINREQUEST ||
            command->fType == TOVA_BROWSER_CMD_XMLERROR || command->fType == TOVA_BROWSER_CMD_FORMCHECK ||
            command->fType == TOVA_BROWSER_CMD_SETLOCATION)
            TBrowserCommand_TidyNotice(command);
        if (command->fType >= TOVA_BROWSER_CMD_ALERT && command->fType <= TOVA_BROWSER_CMD_XMLHTTPREQUEST)
            TBrowserCommand_TidyScript(command);
        // Taking the log out of the command passes it to the delete call, so nothing in the
        // command refers to it afterwards.
        if (command->fType == TOVA_BROWSER_CMD_LOAD || command->fType == TOVA_BROWSER_CMD_REDIRECTDIALOG ||
            command->fType == TOVA_BROWSER_CMD_VIRUSCHECK)
            TVirusCheckLog_Delete(TBrowserCommand_TakeVirusCheckLog(command));
        if (command->fFlags & (kBrowserCommand_User | kBrowserCommand_UserReply)) {
            // The custom tidy runs before fData is freed, so it can still read the data. The block
            // itself is freed here just for the UserReply flag; with the User flag alone it is
            // left to fTidy.
            if (command->u.fUser.fTidy)
                command->u.fUser.fTidy(command);
            if ((command->fFlags & kBrowserCommand_UserReply) && command->u.fUser.fData)
                tova_std_memory_free(command->u.fUser.fData);
        }
    }
    // Resets the type as well, so every later test sees a tidied command rather than released
    // handles.
    TBrowserCommand_Initialize(command);
}

// Runs the cancel procedure and marks the command, but releases nothing: tidying is a separate
// step. Tidied or already marked commands are skipped, so a later call does not run the procedure
// again.
void TBrowserCommand_CallCancel(TBrowserCommand* command)
{
    if (!command || TBrowserCommand_IsTidied(command) || (command->fFlags & kBrowserCommand_Cancelled))
        return;
    if (command->fCancelProc)
        command->fCancelProc(command);
    command->fFlags |= kBrowserCommand_Cancelled;
}

tova_bool TBrowserCommand_IsMatched(const TBrowserCommand* command, const TBrowserCommandMatcher* matcher)
{
    if (!command || !matcher)
        return tova_false;
    // The built-in rules come first, and a command's own fMatch is asked when they refuse. A
    // custom matcher can thus add matches but cannot veto one.
    if (KindAccepts(command, matcher))
        return tova_true;
    if ((command->fFlags & (kBrowserCommand_User | kBrowserCommand_UserReply)) && command->u.fUser.fMatch)
        return command->u.fUser.fMatch(command, matcher);
    return tova_false;
}

tova_bool TBrowserCommandMatcher_IsEqual(const TBrowserCommandMatcher* a, const TBrowserCommandMatcher* b)
{
    // Two null matchers are not equal, and neither are two with a negative kind, even if both hold
    // the same values.
    if (!a || !b || a->fKind != b->fKind || a->fKind < 0 || a->fKind > 10)
        return tova_false;
    switch (a->fKind) {
    case 0:
        return tova_true;
    case 6:
    case 7:
        // These kinds keep part of their meaning in the second key, a predicate or a mode, so
        // equal first keys are not enough. Two pane matchers with modes 0 and 1 differ.
        return a->fKey == b->fKey && a->fKey2 == b->fKey2 ? tova_true : tova_false;
    case 9:
        return a->fKey == b->fKey && a->fKey2 == b->fKey2 && a->fKey3 == b->fKey3 ? tova_true : tova_false;
    default:
        return a->fKey == b->fKey ? tova_true : tova_false;
    }
}

// ---- Replies ---------------------------------------------------------------------------------------

namespace {

// The answer to a virus notice that the user never gave: a page's own
// document stays unshown with 0, but for an inclusion 0 opens the URL named,
// which the user never agreed to, so it gets the answer that opens nothing.
int32_t VirusNoticeUnchosenAnswer(const TBrowserCommand* command)
{
    return command->fValue == 1 ? TOVA_DEPOT_VIRUS_ANSWER_NONE : 0;
}

}  // namespace

// Writes the default answer that stands if the handler leaves the reply alone. It sets just the
// fields its type uses, so the caller must zero the reply first, as both callers here do. Most
// actions start as allowed with 1 and most questions as refused with 0.
void TBrowserReply_Initialize(TBrowserReply* reply, const TBrowserCommand* command)
{
    switch (command->fType) {
    case TOVA_BROWSER_CMD_LOAD:
    case TOVA_BROWSER_CMD_INCLUSION:
    case TOVA_BROWSER_CMD_HISTORYMOVE:
    case TOVA_BROWSER_CMD_XMLHTTPREQUEST:
    case TOVA_BROWSER_CMD_CLOSEWINDOW:
        reply->fAnswer = 1;
        break;
    case TOVA_BROWSER_CMD_COOKIEDIALOG:
    case TOVA_BROWSER_CMD_CONNECTDIALOG:
    case TOVA_BROWSER_CMD_POSTDIALOG:
    case TOVA_BROWSER_CMD_SERVERCERTDIALOG:
    case TOVA_BROWSER_CMD_SCRIPTDIALOG:
    case TOVA_BROWSER_CMD_CONFIRM:
    case TOVA_BROWSER_CMD_PLUGINREQUEST:
        reply->fAnswer = 0;
        break;
    case TOVA_BROWSER_CMD_REDIRECTDIALOG:
        // A 307 redirect keeps the request's method unless the handler says otherwise.
        reply->fAnswer = 1;
        // The word carries a small integer in a pointer. Status 307 puts the original fMethod
        // there, while 302 or any other status puts 1.
        reply->fWord2 = reinterpret_cast<const void*>(
            intptr_t(command->u.fRedirect.fStatus == 307 ? command->u.fRedirect.fMethod : 1));
        break;
    case TOVA_BROWSER_CMD_AUTHDIALOG:
        reply->fAnswer = 0;
        reply->fWord2 = nullptr;
        reply->fWord3 = nullptr;
        break;
    case TOVA_BROWSER_CMD_CLIENTCERTDIALOG:
        // Unlike the other dialogs, the refusal here is -1, so an untouched reply stays distinct
        // from an answer of 0.
        reply->fAnswer = -1;
        break;
    case TOVA_BROWSER_CMD_PROMPT:
        reply->fAnswer = 0;
        reply->fWord2 = nullptr;
        break;
    case TOVA_BROWSER_CMD_OPENWINDOW:
        reply->fAnswer = 0;
        reply->fWord2 = reinterpret_cast<const void*>(intptr_t(1));
        break;
    case TOVA_BROWSER_CMD_VIRUSDETECTED:
        reply->fAnswer = VirusNoticeUnchosenAnswer(command);
        break;
    default:
        break;
    }
}

void TBrowserReply_Finalize(TBrowserReply* reply) { (void)reply; }

// ---- The queue ---------------------------------------------------------------------------------------

tova_bool TBrowserCommandQueue_Initialize(TBrowserCommandQueue* queue, TBrowser* browser)
{
    // Empties the lists and clears fReady. If an allocation below fails, fReady stays false, and
    // posting, cancelling and finalizing then return at once.
    std::memset(static_cast<void*>(queue), 0, sizeof(*queue));
    queue->fBrowser = browser;
    for (TBrowserCommandItem*& reserve : queue->fReserve) {
        reserve = NewItem();
        if (!reserve) {
            // When the second allocation fails, the first item has to be given back. When the
            // first one fails, there is nothing to free.
            if (queue->fReserve[0])
                tova_std_memory_free(queue->fReserve[0]);
            queue->fReserve[0] = nullptr;
            return tova_false;
        }
    }
    ResetHolders(queue);
    queue->fReady = tova_true;
    return tova_true;
}

void TBrowserCommandQueue_Finalize(TBrowserCommandQueue* queue)
{
    if (!queue->fReady)
        return;
    Assert(queue->fLockCount == 0, "self->fLockCount == 0", __LINE__);
    // Each holder leaves the chain before its cancel procedure runs, so that procedure no longer
    // finds it there. Fetched commands that were never dropped are released here too.
    while (TBrowserCommandHolder* holder = queue->fHolderHead) {
        queue->fHolderHead = holder->fNext;
        TBrowserCommand_CallCancel(&holder->fCommand);
        TBrowserCommand_Tidy(&holder->fCommand);
        if (!holder->fBuiltIn)
            tova_std_memory_free(holder);
    }
    queue->fHolderTail = nullptr;
    // The order matters: recycling the items of the first two lists fills empty reserves and the
    // free list. The free list is therefore emptied after them, and the reserves are freed last;
    // otherwise items would leak.
    PurgeAll(queue, kList_Queue);
    PurgeAll(queue, kList_Urgent);
    PurgeAll(queue, kList_Free);
    for (TBrowserCommandItem*& reserve : queue->fReserve) {
        if (reserve)
            tova_std_memory_free(reserve);
        reserve = nullptr;
    }
    queue->fReady = tova_false;
}

// Copies the command into an item and queues it. On success the queue owns the contents and the
// caller must not tidy its copy; on null the caller still owns them. Tidied and cancelled commands
// are refused.
TBrowserCommandItem* TBrowserCommandQueue_Post(TBrowserCommandQueue* queue, const TBrowserCommand* command,
                                               uint32_t flags)
{
    if (!queue->fReady || TBrowserCommand_IsTidied(command) || (command->fFlags & kBrowserCommand_Cancelled))
        return nullptr;
    TBrowserCommandItem* item = nullptr;
    if (flags & (kBrowserPost_Reserve0 | kBrowserPost_Reserve1)) {
        // A reserve post uses its own slot and falls back on nothing: if the slot is already
        // spent, the post fails. The slot fills again when some item is recycled. With both flags
        // given, slot 0 is used.
        TBrowserCommandItem*& reserve = queue->fReserve[(flags & kBrowserPost_Reserve0) ? 0 : 1];
        item = reserve;
        reserve = nullptr;
    } else if (queue->fFree.fFirst) {
        item = queue->fFree.fFirst;
        Unchain(&queue->fFree, item);
        // Unchain leaves the count alone and Recycle is not involved here, so the count is lowered
        // by hand.
        --queue->fFree.fCount;
    } else {
        item = NewItem();
    }
    if (!item)
        return nullptr;
    item->fCommand = *command;
    // The copied link belonged to the caller's record and has no meaning in the queue.
    item->fCommand.fNext = nullptr;
    // Forces an end on both text buffers, whatever the poster filled in, so later readers stop
    // inside them.
    item->fCommand.fMessage[kBrowserCommand_TextCapacity - 1] = 0;
    item->fCommand.fDefault[kBrowserCommand_TextCapacity - 1] = 0;
    if (!(flags & kBrowserPost_Urgent)) {
        Append(&queue->fQueue, item);
    } else if (queue->fLockCount == 0) {
        Prepend(&queue->fQueue, item);
    } else {
        // The head must not change while someone holds the queue locked, so the item waits in the
        // urgent list and bit 0x2 asks the last unlock to move it. Until then
        // TBrowserCommandQueue_Count does not include it.
        Append(&queue->fUrgent, item);
        queue->fQueueFlags |= 0x2;
    }
    return item;
}

int32_t TBrowserCommandQueue_Count(const TBrowserCommandQueue* queue) { return queue->fQueue.fCount; }

// Walks from the head, with 0 as the first item. A negative n and one at or past the count both
// give null: with two items queued, n = 2 ends on the null link.
TBrowserCommandItem* TBrowserCommandQueue_ItemAt(const TBrowserCommandQueue* queue, int32_t n)
{
    TBrowserCommandItem* item = queue->fQueue.fFirst;
    for (; item && n > 0; --n)
        item = item->fNext;
    return n == 0 ? item : nullptr;
}

// Locks the whole queue, not just this item, and locks nest. While the count is above zero,
// fetching and removing fail and cancelled commands stay in place, so the returned pointer remains
// valid. A null item takes no lock.
TBrowserCommand* TBrowserCommandQueue_LockItem(TBrowserCommandQueue* queue, TBrowserCommandItem* item)
{
    if (!item)
        return nullptr;
    ++queue->fLockCount;
    return &item->fCommand;
}

void TBrowserCommandQueue_UnlockItem(TBrowserCommandQueue* queue, TBrowserCommandItem* item)
{
    // Mirrors TBrowserCommandQueue_LockItem, which takes no lock for null; counting here would
    // release a lock somebody else holds.
    if (!item)
        return;
    --queue->fLockCount;
    Assert(queue->fLockCount >= 0, "self->fLockCount >= 0", __LINE__);
    if (queue->fLockCount < 0)
        queue->fLockCount = 0;
    if (queue->fLockCount != 0)
        return;
    // Bit 0x1 was set by a cancel during the lock. The marked commands are tidied now, when no
    // caller can still be reading them.
    if (queue->fQueueFlags & 0x1) {
        queue->fQueueFlags &= ~0x1;
        Purge(queue);
    }
    if (queue->fQueueFlags & 0x2) {
        queue->fQueueFlags &= ~0x2;
        // Each to the head in turn, so the last posted ends first.
        while (TBrowserCommandItem* urgent = queue->fUrgent.fFirst) {
            // With A and then B waiting and C queued, A goes before C and B before A, giving B, A,
            // C. That is the order the same posts would have had without the lock.
            Unchain(&queue->fUrgent, urgent);
            --queue->fUrgent.fCount;
            Prepend(&queue->fQueue, urgent);
        }
        queue->fUrgent.fLast = nullptr;
    }
}

// Moves a queued command into a holder and returns its address there, which stays good until the
// command is tidied, whatever happens to the queue. The caller then owes it a TBrowser_CommandDrop
// or a remand. A locked queue or a null item gives null.
TBrowserCommand* TBrowserCommandQueue_Fetch(TBrowserCommandQueue* queue, TBrowserCommandItem* item)
{
    if (queue->fLockCount != 0 || !item)
        return nullptr;
    TBrowserCommandHolder* holder = nullptr;
    for (TBrowserCommandHolder* h = queue->fHolderHead; h; h = h->fNext) {
        // A tidied holder is a spare one, so repeated fetch and drop reuses the same memory.
        // Another is allocated when all are in use, and it stays chained for reuse until the queue
        // ends.
        if (TBrowserCommand_IsTidied(&h->fCommand)) {
            holder = h;
            break;
        }
    }
    if (holder) {
        UnlinkHolder(queue, holder);
    } else {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        holder = static_cast<TBrowserCommandHolder*>(tova_std_memory_alloc(sizeof(TBrowserCommandHolder)));
        // Nothing has been moved yet, so on failure the command is still queued and can be fetched
        // later.
        if (!holder)
            return nullptr;
        holder->fNext = nullptr;
        holder->fBuiltIn = tova_false;
    }
    Assert(holder->fNext == nullptr, "in_holder->fNext == tova_nil", __LINE__);
    holder->fNext = queue->fHolderHead;
    queue->fHolderHead = holder;
    if (!queue->fHolderTail)
        queue->fHolderTail = holder;
    // The holder takes over the contents. Recycle then blanks the item's copy without releasing
    // them, which leaves a single owner.
    holder->fCommand = item->fCommand;
    Unchain(&queue->fQueue, item);
    Recycle(queue, item, kList_Queue);
    return &holder->fCommand;
}

// Takes an item out of the main list. With tidy set its command is cancelled and released; without
// it the contents are forgotten, so the caller must have copied the command first.
tova_bool TBrowserCommandQueue_Remove(TBrowserCommandQueue* queue, TBrowserCommandItem* item, tova_bool tidy)
{
    if (queue->fLockCount != 0)
        return tova_false;
    // Checked before the item is touched, so an item already recycled, or one still waiting in the
    // urgent list, is refused rather than unlinked from the wrong chain.
    if (!InList(&queue->fQueue, item)) {
        Assert(false, "TDataArena_ParentItem(self->fArena, in_pix) == self->fQueueRoot", __LINE__);
        return tova_false;
    }
    if (tidy) {
        TBrowserCommand_CallCancel(&item->fCommand);
        TBrowserCommand_Tidy(&item->fCommand);
    }
    Unchain(&queue->fQueue, item);
    Recycle(queue, item, kList_Queue);
    return tova_true;
}

TBrowserCommandItem* TBrowserCommandQueue_Remand(TBrowserCommandQueue* queue, TBrowserCommand* command)
{
    // Puts a fetched command back at the head, or in the urgent list while the queue is locked. If
    // the post fails, the holder has not been changed and the caller still has the command.
    TBrowserCommandItem* item = TBrowserCommandQueue_Post(queue, command, kBrowserPost_Urgent);
    if (!item)
        return nullptr;
    if (TBrowserCommandHolder* holder = HolderOf(queue, command)) {
        // The queued copy owns what the command held: reset without releasing.
        UnlinkHolder(queue, holder);
        // Marks the holder as spare. It goes to the tail of the chain, behind those still in use.
        TBrowserCommand_Initialize(&holder->fCommand);
        (queue->fHolderTail ? queue->fHolderTail->fNext : queue->fHolderHead) = holder;
        queue->fHolderTail = holder;
    }
    return item;
}

// Returns the first match in fetch order. Items waiting in the urgent list are not searched.
TBrowserCommandItem* TBrowserCommandQueue_Find(const TBrowserCommandQueue* queue,
                                               const TBrowserCommandMatcher* matcher)
{
    for (TBrowserCommandItem* item = queue->fQueue.fFirst; item; item = item->fNext)
        if (TBrowserCommand_IsMatched(&item->fCommand, matcher))
            return item;
    return nullptr;
}

// Asks by rule S whether the main list holds a command that this pane's scripts caused. Commands
// already fetched do not count, since they have left the list.
tova_bool TBrowser_ScriptCommandWaits(const TBrowser* browser, const TBrowserPane* pane)
{
    if (!browser || !pane)
        return tova_false;
    const TBrowserCommandMatcher matcher{3, Key(pane), 0, 0};
    return TBrowserCommandQueue_Find(&browser->fCommandQueue, &matcher) ? tova_true : tova_false;
}

// Cancels matching commands in the main list and in the holders. Queued ones are also tidied and
// recycled, at once or at the last unlock; held ones are just marked, because the code that
// fetched them still has the pointer.
void TBrowserCommandQueue_Cancel(TBrowserCommandQueue* queue, const TBrowserCommandMatcher* matcher)
{
    if (!queue->fReady)
        return;
    const bool locked = queue->fLockCount != 0;
    if (locked)
        queue->fQueueFlags |= 0x1;
    bool marked = false;
    // A cancel procedure may post or cancel again: walk by the next link taken first.
    for (TBrowserCommandItem* item = queue->fQueue.fFirst; item;) {
        TBrowserCommandItem* next = item->fNext;
        // Runs before the match test because a pane's deletion alters a history move without
        // cancelling it.
        PruneHistoryMove(&item->fCommand, matcher);
        // Commands cancelled during a lock remain listed, and this keeps a second matching cancel
        // from treating them again.
        if (!(item->fCommand.fFlags & kBrowserCommand_Cancelled) &&
            TBrowserCommand_IsMatched(&item->fCommand, matcher)) {
            TBrowserCommand_CallCancel(&item->fCommand);
            marked = true;
        }
        item = next;
    }
    // The lock count is read again instead of using the value from the start, since the cancel
    // procedures ran in between.
    if (marked && queue->fLockCount == 0)
        Purge(queue);
    for (TBrowserCommandHolder* h = queue->fHolderHead; h; h = h->fNext) {
        if (!TBrowserCommand_IsTidied(&h->fCommand))
            PruneHistoryMove(&h->fCommand, matcher);
        // Marks without tidying; the release comes when the holder's user drops the command or the
        // queue ends.
        if (!TBrowserCommand_IsTidied(&h->fCommand) && TBrowserCommand_IsMatched(&h->fCommand, matcher))
            TBrowserCommand_CallCancel(&h->fCommand);
    }
}

// ---- The browser's queue operations ---------------------------------------------------------------

tova_bool TBrowser_PostCommandX(TBrowser* browser, const TBrowserCommand* command, uint32_t flags)
{
    if (!browser || !command || !TBrowserCommandQueue_Post(&browser->fCommandQueue, command, flags))
        return tova_false;
    // Wakes the host for an ordinary post made outside a step. During TBrowser_AllProgress no
    // wake-up is needed, as that step returns a wait of 0 when commands are queued. Posts from a
    // reserve do not wake the host by themselves.
    const bool reserve = (flags & (kBrowserPost_Reserve0 | kBrowserPost_Reserve1)) != 0;
    if (!reserve && !(browser->fBrowserFlag & TOVA_BROWSER_IN_PROGRESS))
        TBrowser_WakeUpHost(browser);
    return tova_true;
}

tova_bool TBrowser_PostCommand(TBrowser* browser, const TBrowserCommand* command)
{
    return TBrowser_PostCommandX(browser, command, 0);
}

// Counts the main list, including cancelled commands that wait for an unlock but not urgent ones
// held back by it.
int32_t TBrowser_CommandNum(TBrowser* browser)
{
    return browser ? TBrowserCommandQueue_Count(&browser->fCommandQueue) : 0;
}

// A null item means the head of the queue. An empty queue gives null and takes no lock, so unlock
// just after a non-null result.
TBrowserCommand* TBrowser_CommandLock(TBrowser* browser, TBrowserCommandItem* item)
{
    if (!browser)
        return nullptr;
    return TBrowserCommandQueue_LockItem(&browser->fCommandQueue,
                                         item ? item : TBrowserCommandQueue_ItemAt(&browser->fCommandQueue, 0));
}

// With a null item the head is looked up again. It is still the locked one, because a lock keeps
// items from being removed and urgent ones from being put in front.
void TBrowser_CommandUnlock(TBrowser* browser, TBrowserCommandItem* item)
{
    if (browser)
        TBrowserCommandQueue_UnlockItem(&browser->fCommandQueue,
                                        item ? item : TBrowserCommandQueue_ItemAt(&browser->fCommandQueue, 0));
}

// Gives a copy while the command stays queued and keeps its ownership. The copy shares the same
// handles and pointers, so it must not be tidied and is good just as long as the queued command
// is.
tova_bool TBrowser_CommandPeek(TBrowser* browser, TBrowserCommandItem* item, TBrowserCommand* out)
{
    TBrowserCommand* command = TBrowser_CommandLock(browser, item);
    if (!command)
        return tova_false;
    *out = *command;
    TBrowser_CommandUnlock(browser, item);
    return tova_true;
}

TBrowserCommand* TBrowser_CommandFetch(TBrowser* browser, TBrowserCommandItem* item)
{
    if (!browser)
        return nullptr;
    TBrowserCommandQueue* queue = &browser->fCommandQueue;
    return TBrowserCommandQueue_Fetch(queue, item ? item : TBrowserCommandQueue_ItemAt(queue, 0));
}

TBrowserCommand* TBrowser_CommandFetchMatched(TBrowser* browser, const TBrowserCommandMatcher* matcher)
{
    if (!browser)
        return nullptr;
    TBrowserCommandQueue* queue = &browser->fCommandQueue;
    TBrowserCommandItem* item = TBrowserCommandQueue_Find(queue, matcher);
    return item ? TBrowserCommandQueue_Fetch(queue, item) : nullptr;
}

// Hands the command to the caller's own record instead of a holder. The item is recycled without a
// release, so out becomes the owner and must be tidied by the caller. It fails on a locked or
// empty queue and leaves out alone.
tova_bool TBrowser_CommandTake(TBrowser* browser, TBrowserCommandItem* item, TBrowserCommand* out)
{
    if (!browser || browser->fCommandQueue.fLockCount != 0)
        return tova_false;
    TBrowserCommandQueue* queue = &browser->fCommandQueue;
    if (!item)
        item = TBrowserCommandQueue_ItemAt(queue, 0);
    if (!item)
        return tova_false;
    *out = item->fCommand;
    return TBrowserCommandQueue_Remove(queue, item, tova_false);
}

// On success the command passed in is blank if it was a fetched one, so the caller should not read
// it again. The wake-up follows the same rule as for an ordinary post.
tova_bool TBrowser_CommandRemand(TBrowser* browser, TBrowserCommand* command)
{
    if (!browser || !TBrowserCommandQueue_Remand(&browser->fCommandQueue, command))
        return tova_false;
    if (!(browser->fBrowserFlag & TOVA_BROWSER_IN_PROGRESS))
        TBrowser_WakeUpHost(browser);
    return tova_true;
}

void TBrowser_CommandCancel(TBrowser* browser, const TBrowserCommandMatcher* matcher)
{
    if (browser)
        TBrowserCommandQueue_Cancel(&browser->fCommandQueue, matcher);
}

// Ends a fetched command. One that is already tidied, for instance because the handler remanded
// it, is left alone. Some unanswered questions get their default reply; everything else is
// cancelled and released.
void TBrowser_CommandDrop(TBrowser* browser, TBrowserCommand* command)
{
    if (!command || TBrowserCommand_IsTidied(command))
        return;
    // Limits the default reply to plain commands nobody has cancelled. One with a cancel procedure
    // or a user flag has its own way of being told, so it takes the cancel path below.
    const bool refusable = (command->fType == TOVA_BROWSER_CMD_SCRIPTDIALOG || command->fType == TOVA_BROWSER_CMD_VIRUSDETECTED) &&
                           !(command->fFlags & (kBrowserCommand_Cancelled | kBrowserCommand_User |
                                                kBrowserCommand_UserReply)) &&
                           !command->fCancelProc;
    if (refusable && browser) {
        TBrowserReply reply{};
        // Refused: the default answer of each is the one that grants nothing.
        TBrowserReply_Initialize(&reply, command);
        (void)TBrowser_ReplyToCommand(browser, command, &reply);
        return;
    }
    TBrowserCommand_CallCancel(command);
    TBrowserCommand_Tidy(command);
}

namespace {

void CancelBy(TBrowser* browser, int32_t kind, uintptr_t key, uintptr_t key2 = 0, uintptr_t key3 = 0)
{
    const TBrowserCommandMatcher matcher{kind, key, key2, key3};
    TBrowser_CommandCancel(browser, &matcher);
}

}  // namespace

void TBrowser_CancelWindowCommands(TBrowser* browser, const TBrowserWindow* window)
{
    // Covers the queue and marks the held commands. The loop below then deals with the held ones,
    // which a cancel does not tidy.
    CancelBy(browser, 8, Key(window));
    if (!browser || !window || !browser->fCommandQueue.fReady)
        return;
    // A handler may end the window under a command it still holds (the
    // close-now answer does): what the command keeps of the window goes now,
    // while the window is there, so that its later tidy reaches none of it.
    for (TBrowserCommandHolder* h = browser->fCommandQueue.fHolderHead; h; h = h->fNext) {
        TBrowserCommand* c = &h->fCommand;
        if (TBrowserCommand_IsTidied(c) || !BelongsToWindow(c, Key(window)))
            continue;
        // Points at the type's cache entry field so that one block can release any of the three.
        // It must happen now: once fWindow is cleared, TBrowserCommand_Tidy can no longer reach
        // the browser through it.
        const void** pinned = c->fType == TOVA_BROWSER_CMD_LOAD          ? &c->u.fLoad.fCacheEntry
                              : c->fType == TOVA_BROWSER_CMD_INCLUSION   ? &c->u.fInclusion.fCacheEntry
                              : c->fType == TOVA_BROWSER_CMD_OPENWINDOW ? &c->u.fOpenWindow.fCacheEntry
                                                                         : nullptr;
        if (pinned) {
            TBrowser_ReleaseCacheEntry(browser, *pinned);
            *pinned = nullptr;
        }
        if (c->fType == TOVA_BROWSER_CMD_HISTORYMOVE)
            TBrowserCommand_TidyHistoryMove(c);
        // WindowOf reads the pane, so these tests need the panes still alive. Just the pointers
        // into this window are cleared; a requester in another window stays.
        if (WindowOf(c->fPane) == Key(window))
            c->fPane = nullptr;
        if (WindowOf(c->fRequester) == Key(window))
            c->fRequester = nullptr;
        c->fWindow = nullptr;
    }
}

void TBrowser_CancelScriptCommands(TBrowser* browser, const TBrowserPane* pane) { CancelBy(browser, 3, Key(pane)); }

void TBrowser_CancelChannelCommands(TBrowser* browser, const void* channel) { CancelBy(browser, 4, Key(channel)); }

void TBrowser_CancelSecureCommands(TBrowser* browser, const void* connection)
{
    CancelBy(browser, 5, Key(connection));
}

// The cast through uint32_t has to agree with the one in the matcher for kind 10, or negative
// stream numbers would never match.
void TBrowser_CancelHelperStreamCommands(TBrowser* browser, int32_t stream)
{
    CancelBy(browser, 10, uintptr_t(uint32_t(stream)));
}

// A null pane covers all panes of the window. Without an entry nothing is cancelled, which also
// keeps the matcher's assertion on a zero third key from firing.
void TBrowser_CancelHistoryLoads(TBrowser* browser, const TBrowserWindow* window, const TBrowserPane* pane,
                                 tova_pix entry)
{
    if (window && entry)
        CancelBy(browser, 9, Key(window), Key(pane), uintptr_t(entry));
}

void TBrowser_CancelInclusionRequest(TBrowser* browser, const TBrowserPane* pane, uintptr_t inclusion)
{
    if (pane && inclusion)
        CancelBy(browser, 11, Key(pane), inclusion);
}

// Mode 0 is for a pane that goes away: it takes the pane's loads and notices and prunes it from
// history moves. Mode 1 spares loads and notices but takes renovations, and higher modes spare
// those as well.
void TBrowser_CancelPaneCommands(TBrowser* browser, const TBrowserPane* pane, int32_t mode)
{
    CancelBy(browser, 7, Key(pane), uintptr_t(mode));
}

tova_bool TBrowser_PaneScriptCommandWaits(const TBrowser* browser, const TBrowserPane* pane)
{
    if (!browser || !pane || !browser->fCommandQueue.fReady)
        return tova_false;
    // Looks further than TBrowser_ScriptCommandWaits: urgent commands held back by a lock count
    // too, while cancelled ones still listed do not.
    const TBrowserCommandMatcher matcher{3, Key(pane), 0, 0};
    const TBrowserCommandList* lists[2] = {&browser->fCommandQueue.fUrgent, &browser->fCommandQueue.fQueue};
    for (const TBrowserCommandList* list : lists)
        for (const TBrowserCommandItem* item = list->fFirst; item; item = item->fNext)
            if (!(item->fCommand.fFlags & kBrowserCommand_Cancelled) &&
                TBrowserCommand_IsMatched(&item->fCommand, &matcher))
                return tova_true;
    return tova_false;
}

// ---- Handlers -------------------------------------------------------------------------------------------

tova_bool TBrowserCommandHandler_Initialize(TBrowserCommandHandler* handler, TBrowser* browser,
                                            TBrowserCommandProc proc, void* param)
{
    // Refuses without writing to the handler, so both a browser and a procedure are needed before
    // it can be used.
    if (!browser || !proc)
        return tova_false;
    handler->fBrowser = browser;
    handler->fHandleCommand = proc;
    handler->fParam = param;
    return tova_true;
}

void TBrowserCommandHandler_Finalize(TBrowserCommandHandler* handler) { (void)handler; }

int32_t TBrowserCommandHandler_HandleCommand(TBrowserCommandHandler* handler, TBrowserCommand* command)
{
    if (!handler || !handler->fHandleCommand) {
        tovaDebugAssertFailPeer("self->fHandleCommand != tova_nil", __FILE__, __LINE__, nullptr, nullptr);
        return 0;
    }
    // Zeroed first because the defaults fill just some fields. The procedure may change the reply,
    // and its result is returned as it stands; this method neither sends the reply nor drops the
    // command.
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, command);
    const int32_t result = handler->fHandleCommand(handler, command, &reply);
    TBrowserReply_Finalize(&reply);
    return result;
}

void TBrowser_DispatchCommands(TBrowser* browser, TBrowserCommandHandler* handler)
{
    // Commands posted while one is handled wait for the next round.
    int32_t round = TBrowser_CommandNum(browser);
    while (round-- > 0) {
        // Null means the queue ran dry early, for instance through a cancel by a handler, or is
        // locked, or memory ran out; the remaining commands wait for another call.
        TBrowserCommand* command = TBrowser_CommandFetch(browser, nullptr);
        if (!command)
            return;
        if (handler && handler->fHandleCommand)
            (void)TBrowserCommandHandler_HandleCommand(handler, command);
        // Runs with or without a handler, so unhandled commands do not pile up in their holders.
        // If the handler has remanded the command, its holder is tidied and this does nothing.
        TBrowser_CommandDrop(browser, command);
    }
}

// ---- Progress and wake-ups -----------------------------------------------------------------------------

// The step the main loop runs while a host dialog answers a command: only
// the pages' depots take their quick step (pictures, inclusions, timers), so
// no script, page maker or content switch runs under the waiting command.
int32_t TBrowser_AllSafeProgress(TBrowser* browser)
{
    if (!browser || !browser->fWindows)
        return kIdleDelay;
    // While this is set, posts do not wake the host.
    browser->fBrowserFlag |= TOVA_BROWSER_IN_PROGRESS;
    int32_t delay = kIdleDelay;
    for (TBrowserWindow* w = browser->fWindows; w; w = w->fBrowserNext) {
        TBrowserPane_EachDown(&w->fRootPane, [&delay](TBrowserPane* pane) {
            TPageDepot* depot = TBrowserPane_PageDepot(pane);
            if (!depot)
                return;
            // Painting is held while the depot works and released by the matching -1, then the
            // display is brought up to date once for all the changes. The two calls must stay
            // paired, also if an exit is added between them.
            TBrowserPane_HoldPaint(pane, 1);
            pane->fPage.fFlags |= TOVA_PANE_IN_STEP;
            const int32_t wait = TPageDepot_Progress(depot, 1);
            pane->fPage.fFlags &= ~uint32_t(TOVA_PANE_IN_STEP);
            TBrowserPane_HoldPaint(pane, -1);
            TBrowserPane_UpdateDisplay(pane);
            if (wait < delay)
                delay = wait;
        });
    }
    ++browser->fStepCount;
    browser->fBrowserFlag &= ~TOVA_BROWSER_IN_PROGRESS;
    return delay;
}

int32_t TBrowser_AllProgress(TBrowser* browser)
{
    if (!browser)
        return kIdleDelay;
    // Measured around the whole step to keep the longest one in fLongestStep.
    const uint32_t start = tovaGetTickCountPeer();
    browser->fBrowserFlag |= TOVA_BROWSER_IN_PROGRESS;
    int32_t pending = 0;
    int32_t wait = TBrowser_ContentProgress(browser, &pending);
    // Keeps the smallest wait any part asks for, so that the host returns in time for the most
    // urgent. Parts wanting 200, 50 and 120 give 50.
    auto lower = [&wait](int32_t step) {
        if (step < wait)
            wait = step;
    };
    TPageDepotClass* depots = TBrowser_PageDepotClass(browser);
    lower(TNSPlugin_Progress(&browser->fPlugins));
    lower(THelperApp_Progress(&browser->fHelperApp));
    lower(TPageDepot_Progress(depots));
    // Viewer windows are in the same ring as the others.
    for (TBrowserWindow* w = browser->fWindows; w; w = w->fBrowserNext)
        lower(TBrowser_WindowProgress(browser, w));
    lower(TPageDepot_SecondProgress(depots));
    // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 gives 32.
    const int32_t elapsed = int32_t(tovaGetTickCountPeer() - start);
    if (elapsed > browser->fLongestStep)
        browser->fLongestStep = elapsed;
    ++browser->fStepCount;
    // Makes up for the wake-ups suppressed during the step: commands posted meanwhile bring the
    // host back at once.
    if (TBrowser_CommandNum(browser) > 0)
        wait = 0;
    if (browser->fBrowserFlag & TOVA_BROWSER_RUN_AGAIN) {
        // Cleared as it is honoured, so one request causes one immediate further step.
        browser->fBrowserFlag &= ~TOVA_BROWSER_RUN_AGAIN;
        wait = 0;
    }
    const int32_t least = browser->fPrefs[109];
    // Applied last on purpose, so that it also lifts a wait of 0. With a setting of 20 and content
    // pending, a queued command is met after 20 rather than at once; a setting of 0 or less turns
    // this off.
    if (pending > 0 && least > 0 && wait < least)
        wait = least;
    browser->fBrowserFlag &= ~TOVA_BROWSER_IN_PROGRESS;
    return wait;
}

// Stores the procedure and the argument it will be called with. A null procedure turns wake-ups
// off, and the argument must stay valid for as long as the procedure is set.
void TBrowser_SetWakeUpCallback(TBrowser* browser, TBrowserWakeUpProc proc, void* argument)
{
    if (!browser)
        return;
    browser->fWakeUp = proc;
    browser->fWakeUpArgument = argument;
}

// Does nothing without a callback. It is called from inside posting and remanding, after the
// command is queued, so the callback already finds it there.
void TBrowser_WakeUpHost(TBrowser* browser)
{
    if (browser && browser->fWakeUp)
        browser->fWakeUp(browser->fWakeUpArgument);
}
