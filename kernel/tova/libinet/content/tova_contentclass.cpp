// Content class: channel registration, the spec list with its share table,
// opening requests, the progress loop with reopening, and referers.
#include "tova/libinet/content/tova_contentclass.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/tova_urlops.h"

namespace {

// ---- The default channel procedures: a channel must replace the first four -----------------
void* DefaultOpen(TContentChannelClass*, TContentSpec*, uint32_t)
{
    // Only a null channel comes back, which TContentSpec_OpenChannel turns into an error on the
    // spec.
    TOVA_ASSERT_MSG(tova_false, "the channel class must replace fOpen");
    return nullptr;
}
void DefaultClose(void*, TContentSpec*) { TOVA_ASSERT_MSG(tova_false, "the channel class must replace fClose"); }
int32_t DefaultProgress(void*, TContentSpec*, int32_t* out_sleep)
{
    TOVA_ASSERT_MSG(tova_false, "the channel class must replace fProgress");
    *out_sleep = 0;
    // Done together with error makes Pass file the spec in the done section. Error without done
    // would ask for a reopen instead.
    return TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR;
}
void DefaultAbort(void*, TContentSpec*) { TOVA_ASSERT_MSG(tova_false, "the channel class must replace fAbort"); }
// This hook and the two other optional ones have harmless defaults, so a channel class may leave
// them alone and the pointers still hold something callable.
void DefaultCacheHint(void*, tova_bool) {}
// Zero answers "not cached", so a channel without a cache need not replace this. The out parameter
// is optional.
int32_t DefaultCheckCache(TContentChannelClass*, TURLString, int32_t, TPostData*, int32_t, uint32_t, uint32_t,
                          int32_t* out)
{
    if (out)
        *out = 0;
    return 0;
}
// TContentClass_Progress calls fIdle without a null test, so even a channel with no idle work
// needs this.
void DefaultIdle(TContentChannelClass*) {}

// ---- The share table over the spec list's items ---------------------------------------------
const void* ItemKey(const void* located)
{
    return static_cast<const uint8_t*>(located) + offsetof(TContentSpecItem, fKey);
}

// The hash is read from the string's own header instead of being computed here. A header that
// can't be had counts as 0, so the key still gets a bucket.
uint32_t URLHash(TURLString url)
{
    TovaLocked<const TFixedStringHeader, tova_handle> header(url);
    return header.get() ? uint32_t(header->fHash) : 0;
}

// Items lie on 4-byte boundaries only: keys and items are copied out and in bytewise.
TContentSpecListKey KeyAt(const void* key)
{
    TContentSpecListKey copy;
    memcpy(&copy, key, sizeof(copy));
    return copy;
}

TContentSpecItem ItemAt(const void* data)
{
    TContentSpecItem copy;
    memcpy(&copy, data, sizeof(copy));
    return copy;
}

// Listed and sought keys must hash alike, so both table callbacks end here. Only the URL counts: a
// GET and a POST of one URL fall in the same bucket, and KeyEqual tells them apart.
uint32_t KeyHash(const void* key) { return URLHash(KeyAt(key).fURL); }
uint32_t EntryHash(void*, const void* key) { return KeyHash(key); }

// URLs are compared by handle, not by text. Form data is compared through TPostData_IsEqual only
// when both sides have some; one side with and one without are unequal, two without are equal.
tova_bool KeyEqual(void*, const void* stored, const void* sought, uint32_t)
{
    const TContentSpecListKey a = KeyAt(stored);
    const TContentSpecListKey b = KeyAt(sought);
    if (a.fURL != b.fURL || a.fMethod != b.fMethod)
        return tova_false;
    if (a.fPostData == nullptr || b.fPostData == nullptr)
        return a.fPostData == b.fPostData ? tova_true : tova_false;
    return TPostData_IsEqual(a.fPostData, b.fPostData);
}

// The table's entries are the tree's item pixes, so an entry is locked as an item. The table pairs
// this with UnlocateItem.
void* LocateItem(void* context, THashEntry entry)
{
    return TTree_LockItem(&static_cast<TContentSpecList*>(context)->fTree, entry);
}

void UnlocateItem(void* context, THashEntry entry)
{
    TTree_UnlockItem(&static_cast<TContentSpecList*>(context)->fTree, entry);
}

// The spec pointer is copied out while the item is locked, so the caller may use it after the
// unlock. The result is null when the item can't be locked.
TContentSpec* SpecOf(TContentSpecList* list, tova_pix item)
{
    const void* data = TTree_LockItem(&list->fTree, item);
    TContentSpec* spec = data ? ItemAt(data).fSpec : nullptr;
    TTree_UnlockItem(&list->fTree, item);
    return spec;
}

// Enters a listed spec into the share table, so spec->fPix must be set already. The key borrows
// the spec's URL handle without a reference of its own: the spec has to be unshared before that
// URL is released or replaced.
void ShareSpec(TContentSpecList* list, TContentSpec* spec)
{
    void* data = TTree_LockItem(&list->fTree, spec->fPix);
    // The key holds its own reference to the form's data: a redirect that
    // turns the load into a GET drops the content request's form data while
    // the request is still listed under it, and a look-up would compare
    // against freed data.
    const TContentSpecListKey key{spec->fURL, spec->fMethod, spec->fPostData ? TPostData_Ref(spec->fPostData) : nullptr};
    // The key is stored in the item before the item enters the table, because the table's key
    // callback reads it from there.
    memcpy(static_cast<uint8_t*>(data) + offsetof(TContentSpecItem, fKey), &key, sizeof(key));
    int32_t bucket = 0;
    // An equal spec may already be listed (a done one): the newest comes first.
    (void)THashTable_Find(&list->fTable, &key, &bucket);
    THashTable_InsertAt(&list->fTable, spec->fPix, data, bucket);
    TTree_UnlockItem(&list->fTree, spec->fPix);
    // This attribute mirrors membership in the table. TContentSpecList_Unshare goes by it to
    // decide whether there is an entry to remove.
    spec->fAttrFlag |= TOVA_CONTENTSPEC_ATTR_SHARABLE;
}

// Chaining before nil puts the item last under the root. The list thus stays active items first,
// then done ones from fBoundary on: with A, B, C active and none done, finishing B gives A, C, B
// with the boundary at B; finishing A next gives C, B, A and leaves the boundary alone.
void MoveToDone(TContentSpecList* list, TContentSpec* spec)
{
    TTree_ChainChildBefore(&list->fTree, list->fRoot, tova_pix_nil, spec->fPix);
    if (list->fBoundary == tova_pix_nil)
        list->fBoundary = spec->fPix;
}

int32_t SchemeOf(const TContentClass* self, TURLString url)
{
    return url ? URLSchemeInfo_FindIDOfURL(self->fURLSchemeInfo, url) : -1;
}

// Reopens a spec whose redirect attribute is set on its redirect URL (or its
// own URL). True when it stands as an active item again.
bool Reopen(TContentClass* self, TContentSpec* spec)
{
    // A channel that answers a reopen nobody asked for would be opened on
    // the same URL again at every answer.
    if (!(spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_REDIRECT))
        return false;
    // The mark is good for one reopen; another needs the attribute set again.
    spec->fAttrFlag &= ~uint32_t(TOVA_CONTENTSPEC_ATTR_REDIRECT);
    TURLString target;
    if (spec->fRedirectURL) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC);
        // The channel is opened on the URL without its fragment. The redirect URL is used up here
        // whether or not this succeeds, so it can't be followed a second time.
        if (TURLString_StripFragment(spec->fRedirectURL, self->fURLSchemeInfo, &target) != TOVA_E_OK)
            target = tova_handle_nil;
        TFixedString_Delete(spec->fRedirectURL);
        spec->fRedirectURL = tova_handle_nil;
        if (!target) {
            spec->fErrorCode = TOVA_E_NOMEM;
            return false;
        }
    } else {
        target = FixedString_NewFS(spec->fURL);
    }
    // A remote load must never turn into a read of a local file.
    const int32_t old_scheme = SchemeOf(self, spec->fURL);
    // The refusal comes before anything is taken apart, so the spec is still listed and Pass only
    // has to move it to the done section. A file load redirected to another file passes this test.
    if (SchemeOf(self, target) == TOVA_URLSCHEME_FILE && old_scheme != TOVA_URLSCHEME_FILE) {
        TFixedString_Delete(target);
        spec->fErrorCode = TOVA_E_NOTSUPPORTED;
        return false;
    }
    // Read before the removal, which clears the attribute this asks for.
    const bool was_sharable = TContentSpec_IsSharable(spec) != 0;
    // The item leaves the list before the URL changes: its key still borrows the old handle, and
    // the table needs that handle's hash to find the entry.
    TContentSpecList_Remove(&self->fContentSpecList, spec);
    // fInitialURL keeps the first URL over a chain of redirects. Going from A to B moves A's
    // reference into it; going on from B to C releases B and leaves A there.
    if (spec->fInitialURL)
        TFixedString_Delete(spec->fURL);
    else
        spec->fInitialURL = spec->fURL;
    spec->fURL = target;
    TContentSpec_CloseChannel(spec);
    // The reopened load gets a content record of its own instead of writing into the old one. The
    // flags carry over except the two that forbid caching and storing, which then apply to the old
    // answer alone. They are read before the old record is released.
    TContentCoreSpec* core = ContentCoreSpec_New();
    if (core == nullptr) {
        spec->fErrorCode = TOVA_E_NOMEM;
        return false;
    }
    core->fFlag = spec->fCoreSpec->fFlag & ~uint32_t(TOVA_CORESPEC_FLAG_NOCACHE | TOVA_CORESPEC_FLAG_NOSTORE);
    TContentCoreSpec_Unref(spec->fCoreSpec);
    spec->fCoreSpec = core;
    // With the complete flag left on, Pass would take the spec for done without asking the new
    // channel. The data and type flags told of the old answer.
    spec->fFlag &= ~uint32_t(TOVA_CONTENTSPEC_FLAG_COMPLETE | TOVA_CONTENTSPEC_FLAG_DATA | TOVA_CONTENTSPEC_FLAG_TYPE);
    // A scheme of -1 makes the look-up go by the new URL, so a redirect may end at another channel
    // class. A failure here leaves the spec out of the list, which Pass recognises by its nil
    // fPix.
    if (TContentSpec_OpenChannel(spec, -1) != TOVA_E_OK)
        return false;
    // When the load reopens on its own URL, both fields hold the same handle with a reference
    // each. The extra one is dropped, and a nil fInitialURL again says the URL has not changed.
    if (spec->fInitialURL == spec->fURL) {
        TFixedString_Delete(spec->fInitialURL);
        spec->fInitialURL = tova_handle_nil;
    }
    if (TContentSpecList_Insert(&self->fContentSpecList, spec,
            was_sharable ? 0u : uint32_t(TOVA_SPECLIST_INSERT_UNSHARED)) == tova_pix_nil) {
        spec->fErrorCode = TOVA_E_NOMEM;
        return false;
    }
    return true;
}

// Applies the limit for the spec's content type to the bytes that have come so far. The limit
// itself is still allowed: with a maximum of 1000, a length of 1000 passes and 1001 fails.
void CheckSizeLimits(TContentClass* self, TContentSpec* spec)
{
    const int32_t type = spec->fCoreSpec->fContentType;
    for (int32_t i = 0; i < self->fSizeLimitCount; ++i) {
        if (self->fSizeLimitList[i].fType == type && self->fSizeLimitList[i].fMax < spec->fCoreSpec->fCurrentLength) {
            TContentSpec_Fail(spec);
            // Set after TContentSpec_Fail, so this code stands whatever the call left there.
            spec->fErrorCode = TOVA_CONTENT_E_TOOLARGE;
            spec->fFlag |= TOVA_CONTENTSPEC_FLAG_ERROR;
            return;
        }
    }
}

// Files a finished spec and sees to its persisting: mode 1 persists at once, mode 2 marks and
// counts it for the idle branch of TContentClass_Progress, and other modes leave it.
void Done(TContentClass* self, TContentSpec* spec, int32_t result)
{
    MoveToDone(&self->fContentSpecList, spec);
    if (self->fPersistMode == 1) {
        TContentSpec_Persist(spec);
    } else if (self->fPersistMode == 2) {
        ++self->fPersistPending;
        spec->fCoreSpec->fFlag |= TOVA_CORESPEC_FLAG_PERSIST_PENDING;
    }
    // A load that ended without error but brought no bytes gets an error when its status is
    // something other than 200 or 304. A 404 with an empty body is marked, a 404 with a page is
    // not. A status of -1 is exempt, and an error code already set is kept.
    if ((result & TOVA_CONTENT_SIGDONE) && !(result & TOVA_CONTENT_SIGERROR) &&
        !(spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_NOEMPTYCHECK)) {
        const int32_t status = spec->fStatusCode;
        if (status != -1 && status != 200 && status != 304 && spec->fCoreSpec->fContentLength == 0 &&
            spec->fErrorCode == 0)
            TContentSpec_SetErrorCode(spec, TOVA_CONTENT_E_EMPTYSTATUS);
    }
}

// One pass over the active specs of one priority; returns its sleep.
int32_t Pass(TContentClass* self, bool high, int32_t* io_count)
{
    TContentSpecList* list = &self->fContentSpecList;
    int32_t sleep = INT_MAX;
    tova_pix item = TTree_FirstChild(&list->fTree, list->fRoot);
    while (item && item != list->fBoundary) {
        TContentSpec* spec = SpecOf(list, item);
        const bool is_high = (spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_HIGHPRIORITY) != 0;
        if (is_high != high) {
            item = TTree_Next(&list->fTree, item);
            continue;
        }
        // A spec already complete skips its channel and is filed as done below.
        int32_t r = TOVA_CONTENT_SIGDONE;
        if (!(spec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE)) {
            int32_t channel_sleep = INT_MAX;
            r = TContentSpec_ProgressChannel(spec, &channel_sleep);
            if (r == TOVA_CONTENT_SIGPARK) {
                // Passes would find it the same until its class wakes it.
                const tova_pix next = TTree_Next(&list->fTree, item);
                // Parked items are appended, which keeps them oldest first for
                // TContentClass_WakeParked. The item stays in the share table, so equal requests
                // can still find it.
                TTree_ChainChildBefore(&list->fTree, list->fParkedRoot, tova_pix_nil, item);
                spec->fAttrFlag |= TOVA_CONTENTSPEC_ATTR_PARKED;
                ++list->fParkedItems;
                item = next;
                continue;
            }
            if (r == 0 || r == TOVA_CONTENT_SIGREOPEN) {
                if (spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_NETWORK)
                    ++*io_count;
                // The pass sleeps as long as its most impatient spec allows: waits of 250 and 40
                // give 40, and one result of 0 gives 0. INT_MAX stays when no spec asks for a
                // call.
                if (r == 0)
                    sleep = 0;
                else if (channel_sleep < sleep)
                    sleep = channel_sleep;
                TOVA_ASSERT_MSG(sleep >= 0, "min_sleep >= 0");
                if (sleep < 0)
                    sleep = 0;
            }
        }
        // A channel should have ended its write before it reports done. If it has not, the write
        // is ended here, ahead of the type and size checks.
        if ((r & TOVA_CONTENT_SIGDONE) && TContentSpec_IsWriteOpen(spec)) {
            TOVA_ASSERT(tova_false);
            TContentSpec_EndWrite(spec);
        }
        // Sniffing comes before the size check because the limits are listed by type.
        if ((spec->fFlag & TOVA_CONTENTSPEC_FLAG_DATA) && !(spec->fFlag & TOVA_CONTENTSPEC_FLAG_TYPE))
            TContentSpec_SniffType(spec);
        if (spec->fFlag & TOVA_CONTENTSPEC_FLAG_TYPE)
            CheckSizeLimits(self, spec);
        // Taken before the spec is moved or reinserted, since either changes what follows it.
        tova_pix next = TTree_Next(&list->fTree, item);
        if ((r & TOVA_CONTENT_SIGERROR) && !(r & TOVA_CONTENT_SIGDONE)) {
            TOVA_ASSERT_MSG(r & TOVA_CONTENT_SIGREOPEN, "err & TOVA_CONTENT_SIGREOPEN");
            // Asked before Reopen changes the list. With A and B active, a reopened A lands behind
            // B and the walk reaches it anyway; a reopened B lands where the walk would stop, so
            // next must be pointed at it.
            const bool past_active = next == tova_pix_nil || next == list->fBoundary;
            if (Reopen(self, spec)) {
                // The reopened spec stands last among the active ones: progress it in this pass.
                if (past_active)
                    next = spec->fPix;
            } else {
                TContentSpec_Fail(spec);
                spec->fFlag |= TOVA_CONTENTSPEC_FLAG_ERROR;
                // Reopen may fail before or after it took the spec off the list. A nil fPix tells
                // the second case, which needs a new item; otherwise the existing one is moved.
                if (spec->fPix == tova_pix_nil)
                    TContentSpecList_Insert(list, spec, TOVA_SPECLIST_INSERT_DONE | TOVA_SPECLIST_INSERT_UNSHARED);
                else
                    MoveToDone(list, spec);
            }
        } else if (r & TOVA_CONTENT_SIGDONE) {
            Done(self, spec, r);
        }
        item = next;
    }
    return sleep;
}

}  // namespace

// ---- Channel classes ---------------------------------------------------------------------------
void TContentChannelClass_Initialize(TContentChannelClass* klass, const TMIMEInfo* mime, const URLSchemeInfo* schemes)
{
    // Clears fReserved too, the one member that gets no value below.
    memset(klass, 0, sizeof(*klass));
    klass->fOpen = DefaultOpen;
    klass->fClose = DefaultClose;
    klass->fProgress = DefaultProgress;
    klass->fAbort = DefaultAbort;
    klass->fCacheHint = DefaultCacheHint;
    klass->fCheckCache = DefaultCheckCache;
    klass->fIdle = DefaultIdle;
    klass->fMIMEInfo = mime;
    klass->fURLSchemeInfo = schemes;
}

// The MIME and scheme tables are borrowed and the class allocates nothing, so there is nothing to
// release.
void TContentChannelClass_Finalize(TContentChannelClass*) {}

// ---- The spec list ------------------------------------------------------------------------------
tova_bool TContentSpecList_Initialize(TContentSpecList* list)
{
    memset(static_cast<void*>(list), 0, sizeof(*list));
    if (!TTree_Initialize(&list->fTree))
        return tova_false;
    // Active and done items hang under fRoot, parked ones under fParkedRoot. The roots carry only
    // a small dummy payload, not a TContentSpecItem, so SpecOf must not be used on them.
    list->fRoot = TTree_NewZeroItem(&list->fTree, int32_t(sizeof(int32_t)));
    list->fParkedRoot = TTree_NewZeroItem(&list->fTree, int32_t(sizeof(int32_t)));
    if (list->fRoot == tova_pix_nil || list->fParkedRoot == tova_pix_nil) {
        TTree_Finalize(&list->fTree);
        return tova_false;
    }
    // The chain link lies inside the items and the buckets inside the list. The table is handed
    // pointers to both list and buckets here, so the list must stay at this address once
    // initialized.
    THashTable_Initialize(&list->fTable, TOVA_CONTENTSPECLIST_BUCKETS, int32_t(offsetof(TContentSpecItem, fNext)),
                          list, list, ItemKey, EntryHash, KeyHash, KeyEqual, LocateItem, UnlocateItem, list->fBuckets);
    return tova_true;
}

void TContentSpecList_Finalize(TContentSpecList* list)
{
    // The items go with the tree. The specs they point at are not released here.
    TTree_Finalize(&list->fTree);
    memset(static_cast<void*>(list), 0, sizeof(*list));
}

// Lists a spec as the last active one, or as the last done one with the done flag. When memory
// runs out it returns nil with the spec unchanged, and callers report that as their own error. The
// list takes no reference to the spec.
tova_pix TContentSpecList_Insert(TContentSpecList* list, TContentSpec* spec, uint32_t flags)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC);
    const tova_pix item = TTree_NewZeroItem(&list->fTree, int32_t(sizeof(TContentSpecItem)));
    if (item == tova_pix_nil)
        return item;
    {
        const TContentSpecItem data{spec, 0, {}};
        memcpy(TTree_LockItem(&list->fTree, item), &data, sizeof(data));
        TTree_UnlockItem(&list->fTree, item);
    }
    // MoveToDone and ShareSpec below find the item through fPix, so it is set first.
    spec->fPix = item;
    if (spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_HIGHPRIORITY)
        ++list->fHighPriorityItems;
    if (flags & TOVA_SPECLIST_INSERT_DONE) {
        MoveToDone(list, spec);
    } else {
        // Before the boundary means behind the last active item. With no done items the boundary
        // is nil and the item simply goes last.
        TTree_ChainChildBefore(&list->fTree, list->fRoot, list->fBoundary, item);
    }
    if (flags & TOVA_SPECLIST_INSERT_UNSHARED)
        spec->fAttrFlag &= ~uint32_t(TOVA_CONTENTSPEC_ATTR_SHARABLE);
    else
        ShareSpec(list, spec);
    return item;
}

// Takes the spec out of the share table but leaves it in the list. Calling it on an unlisted or
// unshared spec does nothing.
void TContentSpecList_Unshare(TContentSpecList* list, TContentSpec* spec)
{
    if (spec->fPix == tova_pix_nil || !TContentSpec_IsSharable(spec))
        return;
    // The entry is removed while its key is still whole, because the table may need the key to
    // find the bucket.
    THashTable_Remove(&list->fTable, spec->fPix);
    void* data = TTree_LockItem(&list->fTree, spec->fPix);
    uint8_t* at = static_cast<uint8_t*>(data) + offsetof(TContentSpecItem, fKey);
    TContentSpecListKey key = KeyAt(at);
    // Gives back the reference ShareSpec took for the key.
    TPostData_Delete(key.fPostData);
    key.fPostData = nullptr;
    memcpy(at, &key, sizeof(key));
    TTree_UnlockItem(&list->fTree, spec->fPix);
    spec->fAttrFlag &= ~uint32_t(TOVA_CONTENTSPEC_ATTR_SHARABLE);
}

// Undoes all that listing set up: priority count, share entry, parked state and boundary. The spec
// itself is not released, and a second call returns at once because fPix is nil by then.
void TContentSpecList_Remove(TContentSpecList* list, TContentSpec* spec)
{
    if (spec->fPix == tova_pix_nil)
        return;
    if (spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_HIGHPRIORITY) {
        --list->fHighPriorityItems;
        TOVA_ASSERT_MSG(list->fHighPriorityItems >= 0, "self->fHighPriorityItems >= 0");
    }
    TContentSpecList_Unshare(list, spec);
    if (spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_PARKED) {
        spec->fAttrFlag &= ~uint32_t(TOVA_CONTENTSPEC_ATTR_PARKED);
        --list->fParkedItems;
    }
    // The next done item takes over as boundary, or nil when this was the last. It has to be read
    // while the item is still chained.
    if (list->fBoundary == spec->fPix)
        list->fBoundary = TTree_Next(&list->fTree, spec->fPix);
    TTree_Remove(&list->fTree, spec->fPix);
    spec->fPix = tova_pix_nil;
}

void TContentSpecList_Unpark(TContentSpecList* list, TContentSpec* spec)
{
    if (spec->fPix == tova_pix_nil || !(spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_PARKED))
        return;
    // The attribute and fParkedItems change together, here as in Pass and in
    // TContentSpecList_Remove. The item then goes behind the last active one.
    spec->fAttrFlag &= ~uint32_t(TOVA_CONTENTSPEC_ATTR_PARKED);
    --list->fParkedItems;
    TTree_ChainChildBefore(&list->fTree, list->fRoot, list->fBoundary, spec->fPix);
}

void TContentClass_WakeParked(TContentClass* self, const TContentChannelClass* channel)
{
    TContentSpecList* list = &self->fContentSpecList;
    if (list->fParkedItems <= 0)
        return;
    // One free slot wakes one spec, the oldest of that channel class. Returning right after the
    // move also matters to the walk, whose current item now hangs under the other root.
    for (tova_pix item = TTree_FirstChild(&list->fTree, list->fParkedRoot); item; item = TTree_Next(&list->fTree, item)) {
        TContentSpec* spec = SpecOf(list, item);
        if (spec->fChannelClass == channel) {
            TContentSpecList_Unpark(list, spec);
            return;
        }
    }
}

// Done specs can be in the table as well, so a hit need not be a running load.
// TContentClass_FindSharedSpec judges whether it can be joined.
TContentSpec* TContentSpecList_Find(TContentSpecList* list, const TContentSpecListKey* key)
{
    const THashEntry entry = THashTable_Find(&list->fTable, key, nullptr);
    return entry ? SpecOf(list, entry) : nullptr;
}

// ---- The class ----------------------------------------------------------------------------------
tova_bool TContentClass_Initialize(TContentClass* self, TContentNotifyProc notify, void* owner,
                                   const TMIMEInfo* mime, const URLSchemeInfo* schemes)
{
    memset(static_cast<void*>(self), 0, sizeof(*self));
    // Zero would pass for a registered scheme number, so the free places are marked with -1 after
    // the clearing.
    for (TContentChannelEntry& entry : self->fChannelTable)
        entry.fSchemeID = -1;
    if (!TContentSpecList_Initialize(&self->fContentSpecList))
        return tova_false;
    self->fSnifferContent = Content_New(self, nullptr);
    if (self->fSnifferContent == nullptr) {
        TContentSpecList_Finalize(&self->fContentSpecList);
        return tova_false;
    }
    self->fOption = TOVA_CNTCLS_HEURISTIC_EXPIRES;
    self->fDefaultCacheMode = TOVA_CONTENT_CACHEMODE_DEFAULT;
    // Finished loads are persisted later, when a progress call finds nothing active.
    self->fPersistMode = 2;
    self->fNotifyProc = notify;
    self->fOwner = owner;
    self->fMIMEInfo = mime;
    self->fURLSchemeInfo = schemes;
    self->fRedirectLimit = TOVA_CONTENT_REDIRECT_LIMIT;
    self->fServerAuthLimit = -1;
    self->fProxyAuthLimit = -1;
    self->fRefererProc = TContentClass_DefaultReferer;
    return tova_true;
}

void TContentClass_Finalize(TContentClass* self)
{
    if (self->fSnifferContent)
        tova_std_memory_free(self->fSnifferContent);
    if (self->fSizeLimitList)
        tova_std_memory_free(self->fSizeLimitList);
    TContentSpecList_Finalize(&self->fContentSpecList);
    memset(static_cast<void*>(self), 0, sizeof(*self));
}

tova_bool TContentClass_RegisterChannel(TContentClass* self, int32_t scheme_id, TContentChannelClass* channel)
{
    // A negative number must not get in, as -1 is the mark of a free place.
    if (scheme_id < 0 || channel == nullptr)
        return tova_false;
    for (TContentChannelEntry& entry : self->fChannelTable) {
        if (entry.fSchemeID == -1 || entry.fSchemeID == scheme_id) {
            entry.fSchemeID = scheme_id;
            entry.fChannelClass = channel;
            return tova_true;
        }
    }
    return tova_false;
}

// Specs opened earlier keep pointing at their channel class, which must therefore outlive them.
void TContentClass_UnregisterChannel(TContentClass* self, int32_t scheme_id)
{
    for (TContentChannelEntry& entry : self->fChannelTable) {
        if (entry.fSchemeID == scheme_id) {
            entry.fSchemeID = -1;
            entry.fChannelClass = nullptr;
            return;
        }
    }
}

TContentChannelClass* TContentClass_FindChannel(const TContentClass* self, TURLString url, int32_t scheme_id)
{
    // A caller that knows the scheme passes it and the URL is not looked at; -1 has it worked out
    // from the URL. An unknown scheme gives null, as does one without a channel.
    if (scheme_id == -1) {
        scheme_id = SchemeOf(self, url);
        if (scheme_id < 0)
            return nullptr;
    }
    for (const TContentChannelEntry& entry : self->fChannelTable)
        if (entry.fSchemeID == scheme_id)
            return entry.fChannelClass;
    return nullptr;
}

void TContentClass_SetStoreLimit(TContentClass* self, int32_t bytes) { self->fStoreLimit = bytes > 0 ? bytes : 0; }

// A type already listed gets the new maximum in place. Otherwise the list grows by one: from two
// entries to three, the new one at index 2.
tova_bool TContentClass_SetSizeLimit(TContentClass* self, int32_t type, int32_t max)
{
    bool found = false;
    for (int32_t i = 0; i < self->fSizeLimitCount; ++i) {
        if (self->fSizeLimitList[i].fType == type) {
            self->fSizeLimitList[i].fMax = max;
            found = true;
        }
    }
    if (found)
        return tova_true;
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    // Kept in a local until it is known to be good, so a failed growth does not lose the pointer
    // to the present list.
    auto* grown = static_cast<TContentSizeLimit*>(
        tova_std_memory_realloc(self->fSizeLimitList, int32_t(sizeof(TContentSizeLimit)) * (self->fSizeLimitCount + 1)));
    if (grown == nullptr)
        return tova_false;
    self->fSizeLimitList = grown;
    self->fSizeLimitList[self->fSizeLimitCount++] = TContentSizeLimit{type, max};
    return tova_true;
}

// Fills in fChannelClass and fChannel. On failure fErrorCode is set too, and for a scheme without
// a channel it differs from the returned code: generic on the spec, not found to the caller.
int32_t TContentSpec_OpenChannel(TContentSpec* self, int32_t scheme_id)
{
    TContentChannelClass* channel = TContentClass_FindChannel(self->fClass, self->fURL, scheme_id);
    if (channel == nullptr) {
        self->fErrorCode = TOVA_E_GENERIC;
        return TOVA_E_NOTFOUND;
    }
    // Set before fOpen runs, so the channel can already see its class on the spec.
    self->fChannelClass = channel;
    self->fChannel = channel->fOpen(channel, self, self->fFlag);
    if (self->fChannel == nullptr) {
        self->fErrorCode = TOVA_E_NOMEM;
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

uint32_t TContentClass_EffectiveCacheMode(const TContentClass* self, const TContentRequest* request)
{
    uint32_t mode = request->fFlag & TOVA_CONTENT_CACHEMODE_MASK;
    // This mode means "as the source content was requested"; without a source it counts as unset.
    if (mode == TOVA_CONTENT_CACHEMODE_SOURCE)
        mode = request->fSrcContent ? (request->fSrcContent->fRequestFlag & TOVA_CONTENT_CACHEMODE_MASK) : 0;
    // An unset mode takes the class default, and a cache-only default overrides even an explicit
    // choice: a request to bypass the cache still becomes cache-only.
    if (mode == 0 || self->fDefaultCacheMode == TOVA_CONTENT_CACHEMODE_CACHEONLY)
        mode = self->fDefaultCacheMode;
    return mode;
}

// Returns the listed spec equal in URL, method and form data even when it can't be joined;
// out_sharable tells that. Joining takes a GET whose spec is not complete and has had nothing
// consumed yet, so a newcomer misses no bytes.
TContentSpec* TContentClass_FindSharedSpec(TContentClass* self, const TContentRequest* request,
                                           tova_bool* out_sharable, uint32_t* out_mode)
{
    const uint32_t mode = request->fFlag & TOVA_CONTENT_CACHEMODE_MASK;
    if (out_mode)
        *out_mode = mode;
    if (out_sharable)
        *out_sharable = tova_false;
    // The key only borrows the request's values for the look-up, so there is nothing to release
    // afterwards.
    const TContentSpecListKey key{request->fURL, request->fMethod, request->fPostData};
    TContentSpec* spec = TContentSpecList_Find(&self->fContentSpecList, &key);
    if (spec && out_sharable) {
        *out_sharable = mode != TOVA_CONTENT_CACHEMODE_BYPASS && mode != TOVA_CONTENT_CACHEMODE_BYPASS2 &&
                        !(spec->fFlag & TOVA_CONTENT_BY_NOSHARE) &&
                        !(request->fOption & TOVA_CONTENTREQUEST_OPT_NOSHARE) &&
                        request->fMethod == TOVA_CONTENT_METHOD_GET &&
                        !(spec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE) && spec->fConsumedLength <= 0;
    }
    return spec;
}

int32_t TContentClass_NewSpec(TContentClass* self, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TContentSpec* spec = ContentSpec_New(self, request);
    if (spec == nullptr)
        return TOVA_E_NOMEM;
    spec->fProgressStage = 0;
    int32_t result = TContentSpec_OpenChannel(spec, request->fScheme);
    // The spec is listed only once its channel is open, so one that failed to open doesn't enter
    // the passes or the share table.
    if (result == TOVA_E_OK &&
        TContentSpecList_Insert(&self->fContentSpecList, spec,
                                (request->fOption & TOVA_CONTENTREQUEST_OPT_NOSHARE) ? uint32_t(TOVA_SPECLIST_INSERT_UNSHARED)
                                                                                     : 0u) == tova_pix_nil)
        result = TOVA_E_NOMEM;
    if (result != TOVA_E_OK) {
        TContentSpec_Unref(spec, tova_false);
        return result;
    }
    *out_spec = spec;
    return TOVA_E_OK;
}

int32_t TContentClass_OpenSpec(TContentClass* self, TContentRequest* request, TContentSpec** out_spec)
{
    tova_bool sharable = tova_false;
    uint32_t mode = 0;
    TContentSpec* spec = TContentClass_FindSharedSpec(self, request, &sharable, &mode);
    if (spec && sharable) {
        // Each content on a shared spec holds its own reference, just as the creator of a new spec
        // holds the first.
        TContentSpec_AddRef(spec);
        *out_spec = spec;
        return TOVA_E_OK;
    }
    request->fFlag = (request->fFlag & ~TOVA_CONTENT_CACHEMODE_MASK) | mode;
    return TContentClass_NewSpec(self, request, out_spec);
}

int32_t TContent_OpenRequest(TContentClass* self, TContentRequest* request, TContent** out_content)
{
    *out_content = nullptr;
    uint32_t mode = request->fFlag & TOVA_CONTENT_CACHEMODE_MASK;
    if (mode == TOVA_CONTENT_CACHEMODE_SOURCE) {
        TOVA_ASSERT(tova_false);
        mode = request->fSrcContent ? (request->fSrcContent->fRequestFlag & TOVA_CONTENT_CACHEMODE_MASK) : 0;
    }
    if (mode == 0 || self->fDefaultCacheMode == TOVA_CONTENT_CACHEMODE_CACHEONLY)
        mode = self->fDefaultCacheMode;
    // The resolved mode is written back, so the steps below and the channel see a settled one.
    request->fFlag = (request->fFlag & ~TOVA_CONTENT_CACHEMODE_MASK) | mode;

    TMultiContent* multi = request->fSrcContent ? request->fSrcContent->fMultiContent : nullptr;
    // A request for the root of a multipart content is turned into a plain load of the root's own
    // URL, unless it is an inclusion. Clearing multi then skips the look-up among the parts.
    if (multi && (request->fFlag & TOVA_CONTENT_BY_MULTICONTENT_ROOT) &&
        !(request->fFlag & TOVA_CONTENT_BY_INCLUSION)) {
        TMultiContentRootInfo info;
        if (TMultiContent_RootInfo(multi, &info) == TOVA_E_OK && info.fURL) {
            // The new reference is taken before the old URL is released, so the request still has
            // its URL if this fails.
            const TURLString root = FixedString_NewFS(info.fURL);
            if (!root)
                return TOVA_E_NOMEM;
            TFixedString_Delete(request->fURL);
            request->fURL = root;
            request->fScheme = SchemeOf(self, root);
            multi = nullptr;
        }
    }
    if (multi) {
        const int32_t result = TMultiContent_OpenContent(multi, request, tova_pix_nil, out_content);
        // Only "not found" falls through to an ordinary load. Success and other errors are the
        // final answer.
        if (result != TOVA_E_NOTFOUND)
            return result;
    }
    TContent* content = Content_New(self, request);
    if (content == nullptr)
        return TOVA_E_NOMEM;
    TContentSpec* spec = nullptr;
    // An open hook takes the place of the usual sharing and opening. Either way the spec comes
    // with a reference, which passes to the content.
    const int32_t result = self->fOpenHook ? self->fOpenHook->fOpen(self->fOpenHook, request, &spec)
                                           : TContentClass_OpenSpec(self, request, &spec);
    if (result != TOVA_E_OK) {
        TContent_Delete(content);
        return result;
    }
    content->fContentSpec = spec;
    *out_content = content;
    return TOVA_E_OK;
}

int32_t TContentClass_Progress(TContentClass* self, int32_t* out_count)
{
    int32_t count = 0;
    int32_t sleep = INT_MAX;
    TContentSpecList* list = &self->fContentSpecList;
    tova_pix first = TTree_FirstChild(&list->fTree, list->fRoot);
    if ((!first || first == list->fBoundary) && list->fParkedItems > 0) {
        // Nothing active is left to free a slot: a slot freed unseen (or
        // taken by a load record progressed outside the passes) must not strand
        // the parked ones.
        while (tova_pix parked = TTree_FirstChild(&list->fTree, list->fParkedRoot))
            TContentSpecList_Unpark(list, SpecOf(list, parked));
        first = TTree_FirstChild(&list->fTree, list->fRoot);
    }
    if (first && first != list->fBoundary) {
        // A pass reads every active load record's item, many to a page.
        const TTreeHold hold(&list->fTree);
        // High priority specs are progressed first, in a pass of their own. The shorter of the two
        // sleeps wins: 100 and 20 give 20.
        if (list->fHighPriorityItems > 0) {
            const int32_t high = Pass(self, true, &count);
            if (high < sleep)
                sleep = high;
        }
        const int32_t normal = Pass(self, false, &count);
        if (normal < sleep)
            sleep = normal;
    } else {
        // Persisting waits for a call that finds no active spec, so it doesn't hold up running
        // loads.
        if (self->fPersistMode == 2 && self->fPersistPending > 0) {
            tova_pix item = list->fBoundary;
            while (item && self->fPersistPending > 0) {
                const tova_pix next = TTree_Next(&list->fTree, item);
                TContentSpec* spec = SpecOf(list, item);
                if (spec->fCoreSpec->fFlag & TOVA_CORESPEC_FLAG_PERSIST_PENDING) {
                    // Mark and count are settled before the call, so they are already right if
                    // persisting leads back into the class. With two done loads on one copy the
                    // count is 2 but there is one mark: the copy is persisted once and 1 is left
                    // over.
                    spec->fCoreSpec->fFlag &= ~uint32_t(TOVA_CORESPEC_FLAG_PERSIST_PENDING);
                    --self->fPersistPending;
                    TContentSpec_Persist(spec);
                }
                item = next;
            }
            // The mark sits on the kept copy, which loads may share: a walk
            // over every done load that found no more marks leaves none waiting.
            if (!item)
                self->fPersistPending = 0;
        }
        for (const TContentChannelEntry& entry : self->fChannelTable)
            if (entry.fSchemeID != -1 && entry.fChannelClass)
                entry.fChannelClass->fIdle(entry.fChannelClass);
    }
    if (out_count)
        *out_count = count;
    return sleep;
}

void TContentClass_ClearHighPriority(TContentClass* self)
{
    TContentSpecList* list = &self->fContentSpecList;
    if (list->fHighPriorityItems <= 0)
        return;
    // Parked specs keep the attribute too. One that still had it after the count is zeroed would
    // drive the count below zero when it is removed.
    for (const tova_pix root : {list->fRoot, list->fParkedRoot})
        for (tova_pix item = TTree_FirstChild(&list->fTree, root); item; item = TTree_Next(&list->fTree, item))
            SpecOf(list, item)->fAttrFlag &= ~uint32_t(TOVA_CONTENTSPEC_ATTR_HIGHPRIORITY);
    list->fHighPriorityItems = 0;
}

// The result is a reference the caller owns, or nil when no referer is to be sent.
TURLString TContentClass_DefaultReferer(TContentClass*, TURLString url, TURLString referer, uint32_t)
{
    if (!referer)
        return tova_handle_nil;
    if (TURLString_IsHTTP(referer))
        return FixedString_NewFS(referer);
    // A secure referer is given only to a secure URL that matches it in scheme, host and port, so
    // it does not reach other hosts or plain connections. A plain HTTP referer goes to any URL.
    if (TURLString_IsHTTPS(referer) && url && TURLString_IsHTTPS(url) &&
        TURLString_CompareUS(url, referer, TOVA_URLCMP_SCHEME | TOVA_URLCMP_HOST | TOVA_URLCMP_PORT))
        return FixedString_NewFS(referer);
    // Other schemes, a local file for one, are not given away as referers.
    return tova_handle_nil;
}

void TContentClass_SetAnswerProc(TContentClass* self, TContentAnswerProc proc, void* data)
{
    self->fAnswerProc = proc;
    self->fAnswerData = data;
}
