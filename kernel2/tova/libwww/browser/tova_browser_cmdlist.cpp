// The command queue: items in the browser's local-parameter tree, kept for
// reuse, two of them reserved so that a memory crisis can still be reported;
// fetched commands in holders that stay put while the host answers.
#include <cstddef>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

namespace tova2 {

namespace {

// Keeps the browser's pending commands as tree items under three roots (queue, deferred, free) and
// hands them to the host through holders. A post copies the record into a reserved, recycled or
// new item; a fetch moves it into a holder, whose address stays valid while the host works on it,
// and recycles the item. While any command is locked, the queue may only grow at its back: fetches
// are refused, front posts wait under the deferred root and cancelled commands are only marked.
// The last unlock then purges and moves what has waited. Records are copied byte for byte, so
// whatever a command owns moves with it and must be released in one place only.
constexpr int32_t kItemSize = int32_t(sizeof(TBrowserCommand));
// Tree items are 4-byte aligned and never move within their 4,096-byte page,
// so the record sits at the item's first 8-byte boundary, the same one for
// the item's whole life.
constexpr int32_t kNodeSize = kItemSize + 4;

// Rounds up to the next multiple of 8: 0x1004 becomes 0x1008, while 0x1008 stays. With items
// aligned to 4 bytes the shift is 0 or 4, which is what the 4 extra bytes in kNodeSize cover.
TBrowserCommand* AlignedIn(void* data)
{
    return reinterpret_cast<TBrowserCommand*>((reinterpret_cast<uintptr_t>(data) + 7) & ~uintptr_t(7));
}

// A root's record: the number of its children.
void ChangeCount(TBrowserCommandList* self, tova_pix root, int32_t by)
{
    // The count is kept apart from the chain, so every chain or unchain under a root needs a
    // matching call here, or TBrowser_CommandNum drifts from the real queue.
    auto* plen = static_cast<int32_t*>(TTree_LockItem(self->fArena, root));
    *plen += by;
    TOVA_ASSERT((*plen) >= 0);
    // Where the assertion does not stop the program, a count below zero is put back to 0.
    if (*plen < 0)
        *plen = 0;
    TTree_UnlockItem(self->fArena, root);
}

int32_t Count(TBrowserCommandList* self, tova_pix root)
{
    const int32_t n = *static_cast<int32_t*>(TTree_LockItem(self->fArena, root));
    TTree_UnlockItem(self->fArena, root);
    return n;
}

tova_pix NewRoot(TTree* arena)
{
    // A zeroed node makes the count start at 0 without a separate write.
    const tova_pix pix = TTree_AddZeroNode(arena, int32_t(sizeof(int32_t)));
    return pix;
}

tova_pix NewItem(TTree* arena)
{
    const tova_pix pix = TTree_AddNode(arena, kNodeSize);
    if (pix) {
        // The node comes without zeroing, so the record is cleared before anything can read it.
        TBrowserCommand_Clear(AlignedIn(TTree_LockItem(arena, pix)));
        TTree_UnlockItem(arena, pix);
    }
    return pix;
}

// The item's command; unlock with Unlock.
TBrowserCommand* Lock(TBrowserCommandList* self, tova_pix item)
{
    return AlignedIn(TTree_LockItem(self->fArena, item));
}
void Unlock(TBrowserCommandList* self, tova_pix item) { TTree_UnlockItem(self->fArena, item); }

// The removed item (already out of its list and counted down) is kept.
void Recycle(TBrowserCommandList* self, tova_pix item)
{
    // Clearing does not release: the caller has either released the command's contents or moved
    // them elsewhere by now.
    TBrowserCommand_Clear(Lock(self, item));
    Unlock(self, item);
    // The two reserves are refilled before the free list gets anything, so a reserve used in a
    // memory crisis is replaced by the next item that leaves the queue.
    if (!self->fReserved[0]) {
        self->fReserved[0] = item;
    } else if (!self->fReserved[1]) {
        self->fReserved[1] = item;
    } else {
        TTree_ChainChildBefore(self->fArena, self->fFreeRoot, tova_pix_nil, item);
        ChangeCount(self, self->fFreeRoot, +1);
    }
}

// Takes the item out of its list and recycles it.
void Drop(TBrowserCommandList* self, tova_pix root, tova_pix item)
{
    // The item is unchained first because Recycle may chain it under the free root, and an item
    // belongs to one list at a time.
    TTree_Unchain(self->fArena, item);
    ChangeCount(self, root, -1);
    Recycle(self, item);
}

tova_pix ItemAt(TBrowserCommandList* self, int32_t index)
{
    if (index < 0)
        return tova_pix_nil;
    // Walks from the front, so index 0 is the first child and index 2 takes two steps. An index
    // past the end runs into nil, which callers treat as no such command.
    tova_pix pix = TTree_FirstChild(self->fArena, self->fQueueRoot);
    for (; pix && index > 0; --index)
        pix = TTree_Next(self->fArena, pix);
    return pix;
}

// Releases and recycles every cancelled command under the root.
void PurgeCancelled(TBrowserCommandList* self, tova_pix root)
{
    for (tova_pix pix = TTree_FirstChild(self->fArena, root); pix;) {
        // The successor is read first, because Drop takes the item out of this list and may chain
        // it into the free one.
        const tova_pix next = TTree_Next(self->fArena, pix);
        TBrowserCommand* command = Lock(self, pix);
        const bool cancelled = (command->fFlags & TOVA_BROWSER_CMDF_CANCELLED) != 0;
        if (cancelled)
            TBrowserCommand_Release(command);
        // The item must be unlocked before Drop, which locks it again to clear it. The flag was
        // saved in a local because the record may not be read after this.
        Unlock(self, pix);
        if (cancelled)
            Drop(self, root, pix);
        pix = next;
    }
}

void Purge(TBrowserCommandList* self)
{
    // Both roots are walked, so a parked front post that was cancelled is recycled and not moved
    // into the queue later.
    PurgeCancelled(self, self->fQueueRoot);
    PurgeCancelled(self, self->fDeferredRoot);
    self->fFlags &= uint16_t(~TOVA_BROWSER_CMDLIST_PURGE_PENDING);
}

void MoveDeferred(TBrowserCommandList* self)
{
    // Each parked item goes to the very front in turn, so the last one posted ends up first. Posts
    // A then B give B, A, the same order as two front posts without a lock.
    while (const tova_pix pix = TTree_FirstChild(self->fArena, self->fDeferredRoot)) {
        TTree_Unchain(self->fArena, pix);
        ChangeCount(self, self->fDeferredRoot, -1);
        TTree_ChainChildAfter(self->fArena, self->fQueueRoot, tova_pix_nil, pix);
        ChangeCount(self, self->fQueueRoot, +1);
    }
    self->fFlags &= uint16_t(~TOVA_BROWSER_CMDLIST_DEFERRED_PENDING);
}

// Marks the commands under the root that the filter accepts, running each
// drop procedure first; whether any was marked.
bool MarkQueued(TBrowserCommandList* self, tova_pix root, const TBrowserCommandFilter* filter)
{
    bool marked = false;
    for (tova_pix pix = TTree_FirstChild(self->fArena, root); pix; pix = TTree_Next(self->fArena, pix)) {
        TBrowserCommand* command = Lock(self, pix);
        // Commands already marked are passed over, so a second matching cancel does not run their
        // drop procedure again.
        if (!(command->fFlags & TOVA_BROWSER_CMDF_CANCELLED) && TBrowserCommand_IsMatched(command, filter)) {
            // The drop procedure runs while the contents are still held; they are released only in
            // the purge.
            TBrowserCommand_NotifyDrop(command);
            command->fFlags |= TOVA_BROWSER_CMDF_CANCELLED;
            marked = true;
        }
        Unlock(self, pix);
    }
    return marked;
}

bool IsBuiltIn(const TBrowserCommandList* self, const TBrowserCommandHolder* holder)
{
    // Tells holders inside the list structure from those on the heap; only the latter may be
    // freed.
    return holder >= self->fBuiltInHolders && holder < self->fBuiltInHolders + TOVA_BROWSER_CMDLIST_BUILTIN_HOLDERS;
}

void PutFirst(TBrowserCommandList* self, TBrowserCommandHolder* holder)
{
    TOVA_ASSERT_MSG(holder->fNext == nullptr, "in_holder->fNext == tova_nil");
    holder->fNext = self->fFirstHolder;
    // In an empty list the new holder is also the last one.
    self->fFirstHolder = holder;
    if (!self->fLastHolder)
        self->fLastHolder = holder;
}

void PutLast(TBrowserCommandList* self, TBrowserCommandHolder* holder)
{
    TOVA_ASSERT_MSG(holder->fNext == nullptr, "in_holder->fNext == tova_nil");
    if (self->fLastHolder)
        self->fLastHolder->fNext = holder;
    else
        self->fFirstHolder = holder;
    self->fLastHolder = holder;
}

void Unlink(TBrowserCommandList* self, TBrowserCommandHolder* holder)
{
    TBrowserCommandHolder* prev = nullptr;
    for (TBrowserCommandHolder* h = self->fFirstHolder; h; prev = h, h = h->fNext) {
        if (h != holder)
            continue;
        (prev ? prev->fNext : self->fFirstHolder) = h->fNext;
        if (self->fLastHolder == h)
            self->fLastHolder = prev;
        // PutFirst and PutLast assert that a holder arrives without a successor.
        h->fNext = nullptr;
        return;
    }
}

TBrowserCommandHolder* TakeHolder(TBrowserCommandList* self)
{
    // A holder is free when its command is tidied, so a holder becomes reusable as soon as its
    // command has been tidied, with no separate step to return it.
    TBrowserCommandHolder* holder = self->fFirstHolder;
    while (holder && !TBrowserCommand_IsTidied(&holder->fCommand))
        holder = holder->fNext;
    if (holder) {
        Unlink(self, holder);
    } else {
        // All holders are in use, so one more is allocated. It stays in the list for reuse and is
        // freed only in Finalize, so the list grows to the largest number of commands held at
        // once.
        holder = static_cast<TBrowserCommandHolder*>(tova_std_memory_alloc(int32_t(sizeof(TBrowserCommandHolder))));
        if (!holder)
            return nullptr;
        holder->fNext = nullptr;
        TBrowserCommand_Clear(&holder->fCommand);
    }
    PutFirst(self, holder);
    return holder;
}

TBrowserCommandHolder* HolderOf(TBrowserCommandList* self, TBrowserCommand* command)
{
    // Compares addresses only, so a pointer that did not come from a fetch finds nothing and is
    // never read through.
    for (TBrowserCommandHolder* h = self->fFirstHolder; h; h = h->fNext)
        if (&h->fCommand == command)
            return h;
    return nullptr;
}

TBrowserCommand* FetchItem(TBrowserCommandList* self, tova_pix item)
{
    if (!item || self->fLockCount > 0)
        return nullptr;
    // The holder is secured before the queue is touched: when memory runs out, the command stays
    // queued and can be fetched later.
    TBrowserCommandHolder* holder = TakeHolder(self);
    if (!holder)
        return nullptr;
    TOVA_ASSERT_MSG(TTree_Parent(self->fArena, item) == self->fQueueRoot,
                    "TDataArena_ParentItem(self->fArena, in_pix) == self->fQueueRoot");
    // This moves the command: the holder now owns its contents, and Drop clears the item without
    // releasing them.
    tova_mem_copy(&holder->fCommand, Lock(self, item), kItemSize);
    Unlock(self, item);
    Drop(self, self->fQueueRoot, item);
    return &holder->fCommand;
}

void ReleaseUnder(TBrowserCommandList* self, tova_pix root)
{
    for (tova_pix pix = TTree_FirstChild(self->fArena, root); pix; pix = TTree_Next(self->fArena, pix)) {
        TBrowserCommand* command = Lock(self, pix);
        // The drop procedure comes before the release, so it still sees the command's contents.
        TBrowserCommand_NotifyDrop(command);
        TBrowserCommand_Release(command);
        Unlock(self, pix);
    }
}

}  // namespace

tova_bool TBrowserCommandList_Initialize(TBrowserCommandList* self, TBrowser* browser, TTree* arena)
{
    tova_mem_fill(self, 0, int32_t(sizeof(*self)));
    self->fBrowser = browser;
    self->fArena = arena;
    tova_pix* made[] = {&self->fQueueRoot, &self->fDeferredRoot, &self->fFreeRoot, &self->fReserved[0],
                        &self->fReserved[1]};
    // The first three entries are roots, the last two the reserved items. If the fourth fails, the
    // three roots made before it are removed again. The queue root is then nil, which makes a
    // later Finalize return at once.
    for (size_t i = 0; i < sizeof(made) / sizeof(made[0]); ++i) {
        *made[i] = i < 3 ? NewRoot(arena) : NewItem(arena);
        if (*made[i])
            continue;
        for (size_t j = 0; j < i; ++j) {
            TTree_Remove(arena, *made[j]);
            *made[j] = tova_pix_nil;
        }
        return 0;
    }
    // The built-in holders are linked only after everything that can fail, so a failed start
    // leaves no holder in the list.
    for (TBrowserCommandHolder& holder : self->fBuiltInHolders) {
        holder.fNext = nullptr;
        TBrowserCommand_Clear(&holder.fCommand);
        PutLast(self, &holder);
    }
    return 1;
}

void TBrowserCommandList_Finalize(TBrowserCommandList* self)
{
    TOVA_ASSERT(self->fLockCount == 0);
    // A list that was never set up, or is already finalized, has no queue root, so calling this
    // again does nothing.
    if (!self->fQueueRoot)
        return;
    for (TBrowserCommandHolder* h = self->fFirstHolder; h;) {
        // The successor is read before the holder may be freed.
        TBrowserCommandHolder* next = h->fNext;
        TBrowserCommand_NotifyDrop(&h->fCommand);
        // A tidied holder has nothing left to release. One that is cancelled but not tidied still
        // owns its contents and is released here.
        if (!TBrowserCommand_IsTidied(&h->fCommand))
            TBrowserCommand_Release(&h->fCommand);
        if (!IsBuiltIn(self, h))
            tova_std_memory_free(h);
        h = next;
    }
    self->fFirstHolder = self->fLastHolder = nullptr;
    ReleaseUnder(self, self->fQueueRoot);
    ReleaseUnder(self, self->fDeferredRoot);
    // The reserved items hang under no root, so they need removing on their own. Each handle is
    // set to nil, which also arms the early return above.
    for (tova_pix* pix : {&self->fReserved[0], &self->fReserved[1], &self->fQueueRoot, &self->fDeferredRoot,
                          &self->fFreeRoot}) {
        if (*pix)
            TTree_Remove(self->fArena, *pix);
        *pix = tova_pix_nil;
    }
}

// Copies the command into an item and returns that item, or nil when nothing was posted; on nil
// the contents still belong to the caller. It does not wake the host, which is left to the caller.
tova_pix TBrowserCommandList_Post(TBrowserCommandList* self, const TBrowserCommand* command, uint32_t mode)
{
    if (TBrowserCommand_IsTidied(command) || (command->fFlags & TOVA_BROWSER_CMDF_CANCELLED))
        return tova_pix_nil;
    tova_pix item = tova_pix_nil;
    if (mode & (TOVA_BROWSER_POST_RESERVED0 | TOVA_BROWSER_POST_RESERVED1)) {
        // With both mode bits set, reserve 0 is used. An empty reserve makes the post fail; it
        // does not fall back to the free list or to a new item.
        tova_pix& reserved = self->fReserved[(mode & TOVA_BROWSER_POST_RESERVED0) ? 0 : 1];
        item = reserved;
        reserved = tova_pix_nil;
    } else if ((item = TTree_FirstChild(self->fArena, self->fFreeRoot))) {
        TTree_Unchain(self->fArena, item);
        ChangeCount(self, self->fFreeRoot, -1);
    } else {
        // Memory is requested only when the free list is empty.
        item = NewItem(self->fArena);
    }
    if (!item)
        return tova_pix_nil;
    // The caller's command is const, so the extra flag is added to a local copy.
    TBrowserCommand copy;
    tova_mem_copy(&copy, command, kItemSize);
    if (self->fBrowser && (self->fBrowser->fRules & TOVA_BROWSER_RULE_NO_SCRIPTS) &&
        TBrowserCommand_IsScriptDialog(copy.fCode))
        copy.fFlags |= TOVA_BROWSER_CMDF_NO_OWNER;
    tova_mem_copy(Lock(self, item), &copy, kItemSize);
    Unlock(self, item);
    if (mode & TOVA_BROWSER_POST_FRONT) {
        // A new first item would shift every index, and the unlock finds its item by index again.
        // The post is therefore parked and counts as accepted, but TBrowser_CommandNum does not
        // include it until the last unlock.
        if (self->fLockCount > 0) {
            TTree_ChainChildBefore(self->fArena, self->fDeferredRoot, tova_pix_nil, item);
            ChangeCount(self, self->fDeferredRoot, +1);
            self->fFlags |= TOVA_BROWSER_CMDLIST_DEFERRED_PENDING;
            return item;
        }
        TTree_ChainChildAfter(self->fArena, self->fQueueRoot, tova_pix_nil, item);
    } else {
        // Appending leaves the existing indices as they are, so back posts go straight into the
        // queue even under a lock.
        TTree_ChainChildBefore(self->fArena, self->fQueueRoot, tova_pix_nil, item);
    }
    ChangeCount(self, self->fQueueRoot, +1);
    return item;
}

void TBrowserCommandList_Cancel(TBrowserCommandList* self, const TBrowserCommandFilter* filter)
{
    // Under a lock the marked items stay in place, so indices and locked pointers remain valid
    // until the last unlock purges them.
    const bool locked = self->fLockCount > 0;
    if (locked)
        self->fFlags |= TOVA_BROWSER_CMDLIST_PURGE_PENDING;
    // Front posts parked by a lock are cancelled too: they would otherwise
    // reach the host after what they name has gone.
    // Both lists are marked, so the second walk must run whatever the first found.
    const bool in_queue = MarkQueued(self, self->fQueueRoot, filter);
    const bool in_deferred = MarkQueued(self, self->fDeferredRoot, filter);
    const bool marked = in_queue || in_deferred;
    if (marked && !locked)
        Purge(self);
    // Fetched commands are only marked, since the host may still hold the pointer. Those already
    // cancelled or being answered are left alone.
    for (TBrowserCommandHolder* h = self->fFirstHolder; h; h = h->fNext) {
        TBrowserCommand* command = &h->fCommand;
        if (TBrowserCommand_IsTidied(command) ||
            (command->fFlags & (TOVA_BROWSER_CMDF_CANCELLED | TOVA_BROWSER_CMDF_ANSWERING)) ||
            !TBrowserCommand_IsMatched(command, filter))
            continue;
        TBrowserCommand_NotifyDrop(command);
        command->fFlags |= TOVA_BROWSER_CMDF_CANCELLED;
    }
}

int32_t TBrowser_CommandNum(TBrowser* browser)
{
    TBrowserCommandList* self = TBrowser_CommandList(browser);
    return Count(self, self->fQueueRoot);
}

TBrowserCommand* TBrowser_CommandLock(TBrowser* browser, int32_t index)
{
    TBrowserCommandList* self = TBrowser_CommandList(browser);
    const tova_pix item = ItemAt(self, index);
    if (!item)
        return nullptr;
    // The count covers the whole queue, not just this item, so locks can nest and the deferred
    // work waits for the last of them.
    ++self->fLockCount;
    return Lock(self, item);
}

tova_bool TBrowser_CommandUnlock(TBrowser* browser, int32_t index)
{
    TBrowserCommandList* self = TBrowser_CommandList(browser);
    // The same index still finds the item that was locked, because nothing is taken out or put in
    // front while the lock count is above zero.
    const tova_pix item = ItemAt(self, index);
    if (!item)
        return 0;
    TOVA_ASSERT_MSG(self->fLockCount > 0, "self->fLockCount >= 0");
    if (self->fLockCount == 0)
        return 0;
    Unlock(self, item);
    // With two locks open, the first unlock takes the count from 2 to 1 and changes nothing; the
    // second reaches 0 and does the pending work.
    if (--self->fLockCount == 0) {
        if (self->fFlags & TOVA_BROWSER_CMDLIST_PURGE_PENDING)
            Purge(self);
        if (self->fFlags & TOVA_BROWSER_CMDLIST_DEFERRED_PENDING)
            MoveDeferred(self);
    }
    return 1;
}

tova_bool TBrowser_CommandPeek(TBrowser* browser, int32_t index, TBrowserCommand* destination)
{
    const TBrowserCommand* command = TBrowser_CommandLock(browser, index);
    if (!command)
        return 0;
    // The copy gets no references of its own: the queued command still owns the contents, so the
    // copy must not be released.
    tova_mem_copy(destination, command, kItemSize);
    // If this was the only lock, a purge or move that is pending runs here, so indices may differ
    // after the call.
    TBrowser_CommandUnlock(browser, index);
    return 1;
}

TBrowserCommand* TBrowser_CommandFetch(TBrowser* browser, int32_t index)
{
    TBrowserCommandList* self = TBrowser_CommandList(browser);
    if (self->fLockCount > 0)
        return nullptr;
    return FetchItem(self, ItemAt(self, index));
}

TBrowserCommand* TBrowser_FetchMatchedCommand(TBrowser* browser, const TBrowserCommandFilter* filter)
{
    TBrowserCommandList* self = TBrowser_CommandList(browser);
    if (self->fLockCount > 0)
        return nullptr;
    for (tova_pix pix = TTree_FirstChild(self->fArena, self->fQueueRoot); pix; pix = TTree_Next(self->fArena, pix)) {
        const bool matched = TBrowserCommand_IsMatched(Lock(self, pix), filter);
        // Unlocked before the fetch, which locks the item again for its own copy.
        Unlock(self, pix);
        // The walk ends here because the fetch unchains the item, so its successor can no longer
        // be asked for.
        if (matched)
            return FetchItem(self, pix);
    }
    return nullptr;
}

// Puts a fetched command back at the front of the queue. It returns 0 for a pointer that is not in
// a holder and for a command the post refuses, such as a cancelled one; the holder then keeps it.
tova_bool TBrowser_CommandRemand(TBrowser* browser, TBrowserCommand* command)
{
    TBrowserCommandList* self = TBrowser_CommandList(browser);
    TBrowserCommandHolder* holder = HolderOf(self, command);
    if (!holder || !TBrowserCommandList_Post(self, command, TOVA_BROWSER_POST_FRONT))
        return 0;
    // The contents now belong to the queued copy, so the holder's record is cleared, not released;
    // releasing it would let go of them twice.
    TBrowserCommand_Clear(command);
    Unlink(self, holder);
    PutLast(self, holder);
    // A running progress step needs no wake-up, so the host is called only outside one.
    if (!TBrowser_InProgress(browser))
        TBrowser_CallWakeUp(browser);
    return 1;
}

}  // namespace tova2
