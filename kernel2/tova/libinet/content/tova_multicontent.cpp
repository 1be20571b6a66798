// Multi-contents, their item channel and revivers (see tova_multicontent.h).
#include "tova/libinet/content/tova_multicontent.h"

#include <cstring>
#include <initializer_list>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// The state of an item load: its channel and the multi-content that owns it.
struct ItemState {
    TMultiContentChannel* fChannel;
    intptr_t fZero;
    // Filled in by TMultiContent_NewItemSpec after ItemOpen has answered; no reference is taken
    // for it.
    TMultiContent* fOwner;
};

// The state travels as an integer word, 0 meaning that memory ran out. ItemClose turns it back
// into a pointer and frees it.
intptr_t ItemOpen(TContentChannel* channel, TContentSpec*, uint32_t)
{
    auto* state = static_cast<ItemState*>(tova_std_memory_zeroalloc(int32_t(sizeof(ItemState))));
    // The argument points to the channel's fProcs, so this cast holds only while fProcs is the
    // first member of TMultiContentChannel.
    if (state)
        state->fChannel = reinterpret_cast<TMultiContentChannel*>(channel);
    return reinterpret_cast<intptr_t>(state);
}

void ItemClose(intptr_t state, TContentSpec*) { tova_std_memory_free(reinterpret_cast<ItemState*>(state)); }

int32_t ItemProgress(intptr_t word, TContentSpec* spec, int32_t* out_sleep)
{
    // The multi-content moves its loads on when its own source does.
    *out_sleep = 0;
    const auto* state = reinterpret_cast<const ItemState*>(word);
    TMultiContent* multi = state->fOwner;
    // A missing owner or hook counts as 0, which means no error: the load then finishes once its
    // spec is marked done and waits until that happens. Answers other than 0 and
    // TOVA_MULTICONTENT_NOT_HANDLED are error codes and fail the load.
    const int32_t answer = multi && multi->fClass->fItemProgress ? multi->fClass->fItemProgress(multi, spec) : 0;
    if (answer == TOVA_MULTICONTENT_NOT_HANDLED)
        return 0;
    if (answer == 0)
        return (spec->fFlags & TOVA_SPEC_DONE) ? TOVA_CHANNEL_FINISHED : 0;
    TContentSpec_StoreError(spec, answer);
    return TOVA_CHANNEL_FAILED;
}

void ItemNothing(intptr_t) {}
void ItemHandOver(intptr_t, tova_bool) {}
int32_t ItemNetworkCheck(TContentChannel*, TURLString, int32_t, TString, uint32_t, int32_t, intptr_t*) { return 0; }
void ItemIdle(TContentChannel*) {}

TMultiContentItem ReadItem(TMultiContent* multi, tova_pix item)
{
    TMultiContentItem head{};
    TTree* tree = multi->fClass->fTree;
    // The head is copied out under the lock, so nothing points into the tree after the unlock.
    // Each item must begin with a TMultiContentItem and be at least that large.
    std::memcpy(&head, TTree_LockItem(tree, item), sizeof head);
    TTree_UnlockItem(tree, item);
    return head;
}

tova_pix RootOf(const TMultiContent* multi, tova_bool pending) { return pending ? multi->fPending : multi->fItems; }

tova_bool SpecMatches(TMultiContent* multi, tova_pix item, void* argument)
{
    return ReadItem(multi, item).fSpec == argument;
}

tova_bool URLMatches(TMultiContent* multi, tova_pix item, void* argument)
{
    const TContentSpec* spec = ReadItem(multi, item).fSpec;
    const auto url = *static_cast<const TURLString*>(argument);
    // An item without a spec or URL never matches, and neither does a nil URL asked for.
    return spec && spec->fURL && url && TURLString_CompareUS(spec->fURL, url, 63);
}

}  // namespace

void TMultiContentChannel_Init(TMultiContentChannel* channel, intptr_t word_a, intptr_t word_b)
{
    // The procedures are given by position, so a change to the order of TContentChannel's members
    // has to be followed here.
    channel->fProcs = TContentChannel{ItemOpen,    ItemClose, ItemProgress,     ItemNothing,
                                      ItemHandOver, nullptr,  ItemNetworkCheck, ItemIdle};
    channel->fWords[0] = word_a;
    channel->fWords[1] = word_b;
}

// The record is cleared first, so hooks such as fOpen, fFinalize, fReleaseItem and fItemProgress
// have to be set after this call. They are optional and tested before use.
void TMultiContentClass_Init(TMultiContentClass* cls, TContentHub* hub, TTree* tree, TMultiContentChannel* channel)
{
    *cls = TMultiContentClass{};
    cls->fHub = hub;
    cls->fTree = tree;
    cls->fKind = TOVA_MULTICONTENT_KIND_PLAIN;
    cls->fChannel = channel;
}

tova_bool TMultiContent_Init(TMultiContent* multi, TMultiContentClass* cls)
{
    *multi = TMultiContent{};
    multi->fClass = cls;
    multi->fRefCount = 1;
    multi->fItems = TTree_AddZeroNode(cls->fTree, int32_t(sizeof(TMultiContentItem)));
    // The second root is tried only when the first exists, so fPending alone tells whether both
    // were made.
    multi->fPending = multi->fItems ? TTree_AddZeroNode(cls->fTree, int32_t(sizeof(TMultiContentItem))) : tova_pix_nil;
    if (multi->fPending)
        return tova_true;
    if (multi->fItems)
        TTree_Remove(cls->fTree, multi->fItems);
    multi->fItems = tova_pix_nil;
    return tova_false;
}

void TMultiContent_Finalize(TMultiContent* multi)
{
    TOVA_ASSERT(multi->fRefCount == 0);
    TTree* tree = multi->fClass->fTree;
    // The root fields stay set until both lists are empty, because TMultiContent_DeleteItem
    // compares an item's parent with them to decide what to release.
    for (tova_pix root : {multi->fItems, multi->fPending}) {
        if (!root)
            continue;
        while (tova_pix item = TTree_FirstChild(tree, root))
            TMultiContent_DeleteItem(multi, item);
        TTree_Remove(tree, root);
    }
    multi->fItems = multi->fPending = tova_pix_nil;
}

void TMultiContent_AddRef(TMultiContent* multi) { ++multi->fRefCount; }

// The class hook runs in place of TMultiContent_Finalize, so emptying the lists is then up to the
// hook. The memory is freed here either way: it has to come from the matching allocator, and the
// hook must not free it.
void TMultiContent_Release(TMultiContent* multi)
{
    if (!multi || --multi->fRefCount > 0)
        return;
    if (multi->fClass->fFinalize)
        multi->fClass->fFinalize(multi);
    else
        TMultiContent_Finalize(multi);
    tova_std_memory_free(multi);
}

// Copies the caller's bytes into a new item at the end of the list. A spec in the head brings its
// reference along: TMultiContent_DeleteItem drops it later, while a nil answer leaves it with the
// caller.
tova_pix TMultiContent_AddItem(TMultiContent* multi, const void* data, int32_t size, tova_bool pending)
{
    TTree* tree = multi->fClass->fTree;
    const tova_pix item = TTree_AddNode(tree, size);
    if (!item)
        return tova_pix_nil;
    std::memcpy(TTree_LockItem(tree, item), data, size_t(size));
    TTree_UnlockItem(tree, item);
    const tova_pix root = RootOf(multi, pending);
    TTree_ChainChildAfter(tree, root, TTree_LastChild(tree, root), item);
    ++(pending ? multi->fPendingCount : multi->fItemCount);
    return item;
}

void TMultiContent_DeleteItem(TMultiContent* multi, tova_pix item)
{
    TTree* tree = multi->fClass->fTree;
    const tova_pix parent = TTree_Parent(tree, item);
    // An item under neither root is only removed from the tree; no spec reference or count changes
    // for it.
    if (parent && (parent == multi->fItems || parent == multi->fPending)) {
        // The hook sees main-list items only, and runs while the item is still linked and its spec
        // still held. The head is read afterwards, so a spec the hook has replaced is the one
        // released.
        if (parent == multi->fItems && multi->fClass->fReleaseItem)
            multi->fClass->fReleaseItem(multi, item);
        if (TContentSpec* spec = ReadItem(multi, item).fSpec)
            TContentSpec_ChangeRefCount(spec, -1, tova_false);
        --(parent == multi->fItems ? multi->fItemCount : multi->fPendingCount);
    }
    TTree_Remove(tree, item);
}

// Walks from the front of the main list: index 2 takes two steps to the third item. A negative
// index or one past the end answers nil.
tova_pix TMultiContent_ItemAt(TMultiContent* multi, int32_t index)
{
    TTree* tree = multi->fClass->fTree;
    tova_pix item = index >= 0 ? TTree_FirstChild(tree, multi->fItems) : tova_pix_nil;
    for (; item && index > 0; --index)
        item = TTree_Next(tree, item);
    return item;
}

int32_t TMultiContent_ItemIndex(TMultiContent* multi, tova_pix item)
{
    TTree* tree = multi->fClass->fTree;
    int32_t index = 0;
    // Only the main list is searched, so a pending item gives -1.
    for (tova_pix at = TTree_FirstChild(tree, multi->fItems); at; at = TTree_Next(tree, at), ++index) {
        if (at == item)
            return index;
    }
    return -1;
}

TContentSpec* TMultiContent_ItemSpec(TMultiContent* multi, tova_pix item)
{
    return item ? ReadItem(multi, item).fSpec : nullptr;
}

// The start item is tested too, so continuing after a hit means passing its successor; given a
// start, the pending argument has no effect. The successor is read after match returns, so match
// must not remove an item it rejects.
tova_pix TMultiContent_VisitItems(TMultiContent* multi, tova_pix start, TMultiContentMatchProc match, void* argument,
                                  tova_bool pending)
{
    TTree* tree = multi->fClass->fTree;
    for (tova_pix item = start ? start : TTree_FirstChild(tree, RootOf(multi, pending)); item;
         item = TTree_Next(tree, item)) {
        if (match(multi, item, argument))
            return item;
    }
    return tova_pix_nil;
}

tova_pix TMultiContent_FindItemBySpec(TMultiContent* multi, const TContentSpec* spec, tova_bool pending)
{
    return TMultiContent_VisitItems(multi, tova_pix_nil, SpecMatches, const_cast<TContentSpec*>(spec), pending);
}

tova_pix TMultiContent_FindItemByURL(TMultiContent* multi, TURLString url, tova_bool pending)
{
    return TMultiContent_VisitItems(multi, tova_pix_nil, URLMatches, &url, pending);
}

int32_t TMultiContent_NewItemSpec(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TMultiContentClass* cls = multi->fClass;
    // Extra headers are dropped from the caller's own request, and the field is emptied so that a
    // later TContentRequest_Clear does not free them again.
    if (request && request->fExtraHeaders) {
        tova_std_vhandle_free(request->fExtraHeaders);
        request->fExtraHeaders = tova_vhandle_nil;
    }
    TContentSpec* spec = ContentSpec_Create(cls->fHub, request);
    if (!spec)
        return TOVA_E_NOMEM;
    spec->fSource = TOVA_SPEC_SOURCE_ENGINE;
    // State 0 stands for a class without a channel as well as for failed memory; the caller gets
    // TOVA_E_NOMEM in both cases.
    const intptr_t state = cls->fChannel ? ItemOpen(&cls->fChannel->fProcs, spec, spec->fFlags) : 0;
    if (!state) {
        TContentSpec_ChangeRefCount(spec, -1, tova_false);
        return TOVA_E_NOMEM;
    }
    // Owner, channel and state are in place before the hub receives the spec, so a progress call
    // finds its multi-content.
    reinterpret_cast<ItemState*>(state)->fOwner = multi;
    spec->fChannel = &cls->fChannel->fProcs;
    spec->fChannelState = state;
    TContentHub_AddSpec(cls->fHub, spec);
    TContentHub_UnhashSpec(cls->fHub, spec);
    *out_spec = spec;
    return TOVA_E_OK;
}

// The placeholder is put at the front of the pending list, so testing the first item is enough to
// reuse it. Once its type has been replaced, the next call makes a new one.
tova_pix TMultiContent_Placeholder(TMultiContent* multi)
{
    TTree* tree = multi->fClass->fTree;
    const tova_pix first = TTree_FirstChild(tree, multi->fPending);
    const TContentSpec* held = first ? ReadItem(multi, first).fSpec : nullptr;
    if (held && held->fCore->fMIMEType == TOVA_MIME_PLACEHOLDER)
        return first;
    TContentRequest request{};
    request.fHub = multi->fClass->fHub;
    request.fMethod = TOVA_CONTENT_METHOD_GET;
    request.fBodyEncoding = 4;
    request.fBodyLength = -1;
    request.fURL = FixedString_NewSS("", 0);
    TContentSpec* spec = nullptr;
    const int32_t made = request.fURL ? TMultiContent_NewItemSpec(multi, &request, &spec) : TOVA_E_NOMEM;
    // Clearing comes before the result is tested, so success and failure both give up what the
    // request holds.
    TContentRequest_Clear(&request);
    if (made != TOVA_E_OK)
        return tova_pix_nil;
    spec->fCore->fMIMEType = TOVA_MIME_PLACEHOLDER;
    const TMultiContentItem head{spec};
    const tova_pix item = TMultiContent_AddItem(multi, &head, int32_t(sizeof head), tova_true);
    if (!item) {
        TContentSpec_ChangeRefCount(spec, -1, tova_false);
        return tova_pix_nil;
    }
    // The item was appended and counted by TMultiContent_AddItem; this only moves it, turning A,
    // B, P into P, A, B. It is unchained before the first child is looked up, so it is never
    // chained before itself.
    TTree_Unchain(tree, item);
    TTree_ChainChildBefore(tree, multi->fPending, TTree_FirstChild(tree, multi->fPending), item);
    return item;
}

int32_t TMultiContent_FindOrCreateSpec(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TMultiContentClass* cls = multi->fClass;
    if (cls->fOpen) {
        // Success and errors from the hook are both final. A spec it answers must carry a
        // reference for the caller, since TMultiContent_OpenItemContent drops one on failure.
        const int32_t answer = cls->fOpen(multi, request, out_spec);
        if (answer != TOVA_MULTICONTENT_NOT_HANDLED)
            return answer;
        *out_spec = nullptr;
    }
    tova_pix item = tova_pix_nil;
    if (request) {
        // Requests for a URL already pending share its item instead of making a second load.
        item = TMultiContent_FindItemByURL(multi, request->fURL, tova_true);
        if (!item) {
            TContentSpec* spec = nullptr;
            const int32_t made = TMultiContent_NewItemSpec(multi, request, &spec);
            if (made != TOVA_E_OK)
                return made;
            const TMultiContentItem head{spec};
            item = TMultiContent_AddItem(multi, &head, int32_t(sizeof head), tova_true);
            if (!item) {
                TContentSpec_ChangeRefCount(spec, -1, tova_false);
                return TOVA_E_NOMEM;
            }
        }
    } else if (!(item = TMultiContent_Placeholder(multi))) {
        return TOVA_E_NOMEM;
    }
    TContentSpec* spec = ReadItem(multi, item).fSpec;
    // This reference is the caller's, on top of the one the item holds.
    TContentSpec_ChangeRefCount(spec, 1, tova_false);
    *out_spec = spec;
    return TOVA_E_OK;
}

int32_t TMultiContent_OpenItemContent(TMultiContent* multi, TContentRequest* request, tova_pix item,
                                      TContent** out_content)
{
    *out_content = nullptr;
    TContentSpec* spec = nullptr;
    if (item) {
        spec = ReadItem(multi, item).fSpec;
        if (!spec)
            return TOVA_E_NOTFOUND;
        // Both branches leave one reference in hand: a known item's is taken here, and
        // TMultiContent_FindOrCreateSpec has already added the other. It is given back if no
        // content can be made.
        TContentSpec_ChangeRefCount(spec, 1, tova_false);
    } else {
        const int32_t found = TMultiContent_FindOrCreateSpec(multi, request, &spec);
        if (found != TOVA_E_OK)
            return found;
    }
    TContent* content = Content_Create(multi->fClass->fHub, request);
    if (!content) {
        TContentSpec_ChangeRefCount(spec, -1, tova_false);
        return TOVA_E_NOMEM;
    }
    TContent_AttachSpec(content, spec);
    TContent_SetMultiContent(content, multi);
    *out_content = content;
    return TOVA_E_OK;
}

// ---- Revivers -----------------------------------------------------------------------------

int32_t TMultiContent_MakeReviver(TMultiContent* multi, TMultiContentReviver** out_reviver)
{
    *out_reviver = nullptr;
    const TMultiContentReviverTable* table = multi->fClass->fRevivers;
    // A class without a reviver table and a table without fMake both answer TOVA_E_INVAL.
    return table ? TMultiContentReviver_Make(table, multi, out_reviver) : TOVA_E_INVAL;
}

int32_t TMultiContentReviver_Make(const TMultiContentReviverTable* table, TMultiContent* multi,
                                  TMultiContentReviver** out_reviver)
{
    *out_reviver = nullptr;
    return table->fMake ? table->fMake(multi, out_reviver) : TOVA_E_INVAL;
}

void TMultiContentReviver_AddRef(TMultiContentReviver* reviver) { ++reviver->fRefCount; }

// The hook releases what the reviver holds but not the record, which is freed here. The table
// pointer is read untested, so fMake has to set it.
void TMultiContentReviver_Release(TMultiContentReviver* reviver)
{
    if (!reviver || --reviver->fRefCount > 0)
        return;
    if (reviver->fTable->fFinalize)
        reviver->fTable->fFinalize(reviver);
    tova_std_memory_free(reviver);
}

}  // namespace tova2
