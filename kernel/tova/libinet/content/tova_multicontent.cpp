// Multi-contents: the base record with its item and pending lists, opening
// contents within one, pending specs and their channel, and revivers.
#include "tova/libinet/content/tova_multicontent.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlops.h"

namespace {

// List roots carry no data; the tree takes no empty items.
constexpr int32_t kListItemSize = int32_t(sizeof(int32_t));

TContentSpec* SpecAt(TTree* tree, tova_pix item)
{
    const void* data = TTree_LockItem(tree, item);
    TContentSpec* spec = data ? TMultiContentItem_Spec(data) : nullptr;
    TTree_UnlockItem(tree, item);
    return spec;
}

void SetSpecAt(TTree* tree, tova_pix item, TContentSpec* spec)
{
    if (void* data = TTree_LockItem(tree, item))
        TMultiContentItem_SetSpec(data, spec);
    TTree_UnlockItem(tree, item);
}

void RemoveList(TMultiContent* self, tova_pix list, bool pending)
{
    TTree* tree = self->fClass->fTree;
    for (tova_pix item = TTree_FirstChild(tree, list); item;) {
        const tova_pix next = TTree_Next(tree, item);
        TMultiContent_RemoveItem(self, item);
        item = next;
    }
    if (pending)
        TOVA_ASSERT_MSG(self->fPendingItemListLength == 0, "iTMultiContent_PendingListLength(self) == 0");
    else
        TOVA_ASSERT_MSG(self->fItemListLength == 0, "iTMultiContent_ListLength(self) == 0");
    TTree_Remove(tree, list);
}

// ---- The multi-content channel ------------------------------------------------------------
void* ChannelOpen(TContentChannelClass* klass, TContentSpec*, uint32_t)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC);
    auto* channel = static_cast<TMultiContentChannel*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMultiContentChannel))));
    if (channel)
        channel->fChannelClass = klass;
    return channel;
}

void ChannelClose(void* channel, TContentSpec*) { tova_std_memory_free(channel); }

int32_t ChannelProgress(void* instance, TContentSpec* spec, int32_t* out_sleep)
{
    *out_sleep = 0;
    auto* channel = static_cast<TMultiContentChannel*>(instance);
    TMultiContent* multi = channel->fMultiContent;
    const int32_t answer =
        multi && multi->fClass->fQueryProc ? multi->fClass->fQueryProc(multi, spec) : int32_t(TOVA_E_OK);
    switch (answer) {
    case TOVA_E_OK:
        return (spec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE) ? TOVA_CONTENT_SIGDONE : 0;
    case TOVA_E_WOULDBLOCK:
        return 0;
    default:
        if (answer == TOVA_E_NOTFOUND && (spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_REDIRECT))
            return TOVA_CONTENT_SIGREOPEN | TOVA_CONTENT_SIGERROR;
        TContentSpec_SetErrorCode(spec, answer);
        return TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR;
    }
}

void ChannelAbort(void*, TContentSpec*) {}

struct URLMatch {
    const URLSchemeInfo* fRegistry;
    TURLString fURL;
};

int32_t MatchURL(tova_pix, void* data, void* user)
{
    const TContentSpec* spec = TMultiContentItem_Spec(data);
    const auto* match = static_cast<const URLMatch*>(user);
    if (spec == nullptr || !spec->fURL)
        return 0;
    return TURLString_CompareUU(match->fRegistry, spec->fURL, match->fURL, 0x7F) ? 1 : 0;
}

int32_t MatchSpec(tova_pix, void* data, void* user)
{
    return TMultiContentItem_Spec(data) == user ? 1 : 0;
}

}  // namespace

void MultiContentClass_Initialize(TMultiContentClass* klass, TContentClass* content_class, TTree* tree,
                                  TContentChannelClass* channel_class)
{
    memset(klass, 0, sizeof(*klass));
    klass->fContentClass = content_class;
    klass->fTree = tree;
    klass->fType = -1;
    klass->fChannelClass = channel_class;
}

void MultiContentClass_Finalize(TMultiContentClass*) {}

tova_bool TMultiContent_Initialize(TMultiContent* self, TMultiContentClass* klass)
{
    self->fClass = klass;
    self->fRefCount = 1;
    self->fItemListLength = 0;
    self->fPendingItemListLength = 0;
    self->fItemListPix = TTree_NewZeroItem(klass->fTree, kListItemSize);
    if (self->fItemListPix == tova_pix_nil)
        return tova_false;
    self->fPendingItemListPix = TTree_NewZeroItem(klass->fTree, kListItemSize);
    if (self->fPendingItemListPix == tova_pix_nil) {
        TTree_Remove(klass->fTree, self->fItemListPix);
        self->fItemListPix = tova_pix_nil;
        return tova_false;
    }
    return tova_true;
}

void TMultiContent_Tidy(TMultiContent* self)
{
    TOVA_ASSERT_MSG(self->fRefCount == 0, "self->fRefCount == 0");
    if (self->fItemListPix)
        RemoveList(self, self->fItemListPix, false);
    if (self->fPendingItemListPix)
        RemoveList(self, self->fPendingItemListPix, true);
    self->fItemListPix = tova_pix_nil;
    self->fPendingItemListPix = tova_pix_nil;
}

TMultiContent* TMultiContent_AddRef(TMultiContent* self)
{
    ++self->fRefCount;
    return self;
}

void TMultiContent_Delete(TMultiContent* self)
{
    if (self == nullptr)
        return;
    --self->fRefCount;
    TOVA_ASSERT(self->fRefCount >= 0);
    if (self->fRefCount > 0)
        return;
    self->fClass->fTidyProc(self);
    tova_std_memory_free(self);
}

int32_t TMultiContent_OpenContent(TMultiContent* self, TContentRequest* request, tova_pix item,
                                  TContent** out_content)
{
    *out_content = nullptr;
    TContentSpec* spec = nullptr;
    if (item) {
        spec = SpecAt(self->fClass->fTree, item);
        if (spec == nullptr)
            return TOVA_E_NOTFOUND;
        TContentSpec_AddRef(spec);
    } else {
        if (self->fClass->fOpenProc == nullptr) {
            TOVA_ASSERT(self->fClass->fOpenProc != nullptr);
            return TOVA_E_GENERIC;
        }
        const int32_t result = self->fClass->fOpenProc(self, request, &spec);
        if (result != TOVA_E_OK)
            return result;
    }
    TContent* content = Content_New(self->fClass->fContentClass, request);
    if (content == nullptr) {
        TContentSpec_Unref(spec, tova_false);
        return TOVA_E_NOMEM;
    }
    content->fContentSpec = spec;
    content->fMultiContent = TMultiContent_AddRef(self);
    *out_content = content;
    return TOVA_E_OK;
}

void TMultiContent_Abort(TMultiContent* self)
{
    if (self && self->fClass->fAbortProc)
        self->fClass->fAbortProc(self);
}

int32_t TMultiContent_RootInfo(TMultiContent* self, TMultiContentRootInfo* out_info)
{
    if (out_info == nullptr)
        return TOVA_E_INVAL;
    *out_info = TMultiContentRootInfo{};
    if (self->fClass->fRootInfoProc == nullptr)
        return TOVA_E_INVAL;
    return self->fClass->fRootInfoProc(self, out_info);
}

int32_t TMultiContent_NewReviver(TMultiContent* self, TMultiContentReviver** out_reviver)
{
    *out_reviver = nullptr;
    TMultiContentReviverClass* klass = self->fClass->fReviverClass;
    if (klass == nullptr || klass->fNew == nullptr)
        return TOVA_E_INVAL;
    return klass->fNew(klass, self, out_reviver);
}

tova_pix TMultiContent_AddItem(TMultiContent* self, const void* data, int32_t size, tova_bool pending)
{
    TTree* tree = self->fClass->fTree;
    const tova_pix item = TTree_NewZeroItem(tree, size);
    if (item == tova_pix_nil)
        return item;
    void* at = TTree_LockItem(tree, item);
    memcpy(at, data, size_t(size));
    TTree_UnlockItem(tree, item);
    TTree_ChainChildBefore(tree, pending ? self->fPendingItemListPix : self->fItemListPix, tova_pix_nil, item);
    ++(pending ? self->fPendingItemListLength : self->fItemListLength);
    return item;
}

void TMultiContentItem_Initialize(TMultiContent*, void* item_data)
{
    TMultiContentItem_SetSpec(item_data, nullptr);
}

void TMultiContent_RemoveItem(TMultiContent* self, tova_pix item)
{
    TTree* tree = self->fClass->fTree;
    const tova_pix parent = TTree_Parent(tree, item);
    const bool pending = parent == self->fPendingItemListPix;
    if (parent != self->fItemListPix && !pending) {
        TTree_Remove(tree, item);
        return;
    }
    TContentSpec* spec;
    {
        void* data = TTree_LockItem(tree, item);
        if (self->fClass->fItemTidyProc)
            self->fClass->fItemTidyProc(self, data, pending);
        spec = TMultiContentItem_Spec(data);
        TTree_UnlockItem(tree, item);
    }
    if (spec)
        TContentSpec_Unref(spec, tova_false);
    if (pending) {
        --self->fPendingItemListLength;
        TOVA_ASSERT_MSG(self->fPendingItemListLength >= 0, "self->fPendingItemListLength >= 0");
    } else {
        --self->fItemListLength;
        TOVA_ASSERT_MSG(self->fItemListLength >= 0, "self->fItemListLength >= 0");
    }
    TTree_Remove(tree, item);
}

tova_pix TMultiContent_NthItem(TMultiContent* self, int32_t n)
{
    TTree* tree = self->fClass->fTree;
    if (n < 0)
        return tova_pix_nil;
    tova_pix item = TTree_FirstChild(tree, self->fItemListPix);
    for (; item && n > 0; --n)
        item = TTree_Next(tree, item);
    return item;
}

int32_t TMultiContent_ItemIndex(TMultiContent* self, tova_pix item)
{
    TTree* tree = self->fClass->fTree;
    int32_t index = 0;
    for (tova_pix at = TTree_FirstChild(tree, self->fItemListPix); at; at = TTree_Next(tree, at), ++index)
        if (at == item)
            return index;
    return -1;
}

tova_pix TMultiContent_FindItem(TMultiContent* self, tova_pix start, TMultiContentMatchProc match, void* user,
                                tova_bool pending)
{
    TTree* tree = self->fClass->fTree;
    const tova_pix list = pending ? self->fPendingItemListPix : self->fItemListPix;
    if (start == tova_pix_nil)
        start = TTree_FirstChild(tree, list);
    if (start == tova_pix_nil)
        return start;
    const tova_pix parent = TTree_Parent(tree, start);
    TOVA_ASSERT_MSG(parent == self->fPendingItemListPix || parent == self->fItemListPix,
                    "iTMultiContent_ParentItem(self, pix) == self->fItemListPix");
    for (tova_pix item = start; item; item = TTree_Next(tree, item)) {
        void* data = TTree_LockItem(tree, item);
        const int32_t found = match(item, data, user);
        TTree_UnlockItem(tree, item);
        if (found == 1)
            return item;
    }
    return tova_pix_nil;
}

tova_pix TMultiContent_FindItemBySpec(TMultiContent* self, tova_pix start, const TContentSpec* spec,
                                      tova_bool pending)
{
    return TMultiContent_FindItem(self, start, MatchSpec, const_cast<TContentSpec*>(spec), pending);
}

tova_pix TMultiContent_FindItemByURL(TMultiContent* self, tova_pix start, TURLString url, tova_bool pending)
{
    URLMatch match{self->fClass->fContentClass->fURLSchemeInfo, url};
    return TMultiContent_FindItem(self, start, MatchURL, &match, pending);
}

TContentSpec* TMultiContent_ItemSpec(TMultiContent* self, tova_pix item)
{
    return item ? SpecAt(self->fClass->fTree, item) : nullptr;
}

int32_t TMultiContent_NewPendingSpec(TMultiContent* self, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    if (request && request->fHeaders) {
        tova_std_vhandle_free(request->fHeaders);
        request->fHeaders = tova_vhandle_nil;
    }
    TContentClass* klass = self->fClass->fContentClass;
    TContentSpec* spec = ContentSpec_New(klass, request);
    if (spec == nullptr)
        return TOVA_E_NOMEM;
    bool ok = true;
    if (request == nullptr) {
        spec->fURL = FixedString_NewSS("", 0);
        ok = spec->fURL != tova_handle_nil;
    }
    spec->fProgressStage = 7;
    TContentChannelClass* channel_class = self->fClass->fChannelClass;
    if (ok && channel_class) {
        spec->fChannelClass = channel_class;
        spec->fChannel = channel_class->fOpen(channel_class, spec, 0);
        if (spec->fChannel)
            static_cast<TMultiContentChannel*>(spec->fChannel)->fMultiContent = self;
    }
    if (!ok || spec->fChannel == nullptr ||
        TContentSpecList_Insert(&klass->fContentSpecList, spec, TOVA_SPECLIST_INSERT_UNSHARED) == tova_pix_nil) {
        TContentSpec_Unref(spec, tova_false);
        return TOVA_E_NOMEM;
    }
    *out_spec = spec;
    return TOVA_E_OK;
}

void TMultiContent_SettlePendingItem(TMultiContent* self, tova_pix pending_item, tova_pix item)
{
    TTree* tree = self->fClass->fTree;
    TContentSpec* spec = SpecAt(tree, pending_item);
    TContentSpec* old = SpecAt(tree, item);
    TOVA_ASSERT(old == nullptr);
    if (old)
        TContentSpec_Unref(old, tova_false);
    TOVA_ASSERT(spec && spec->fChannel);
    if (spec)
        TContentSpec_AddRef(spec);
    SetSpecAt(tree, item, spec);
    TMultiContent_RemoveItem(self, pending_item);
}

tova_pix TMultiContent_PendingPlaceholder(TMultiContent* self)
{
    const tova_pix first = TTree_FirstChild(self->fClass->fTree, self->fPendingItemListPix);
    TContentSpec* spec = first ? SpecAt(self->fClass->fTree, first) : nullptr;
    return spec && spec->fCoreSpec->fContentType == TOVA_MULTICONTENT_PLACEHOLDER_TYPE ? first : tova_pix_nil;
}

tova_pix TMultiContent_MakePendingPlaceholder(TMultiContent* self)
{
    const tova_pix present = TMultiContent_PendingPlaceholder(self);
    if (present)
        return present;
    TContentClass* klass = self->fClass->fContentClass;
    const TURLString empty = FixedString_NewSS("", 0);
    if (!empty)
        return tova_pix_nil;
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithURL(&request, klass, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil,
                                                     empty, 0, nullptr);
    TFixedString_Delete(empty);
    if (made != TOVA_E_OK)
        return tova_pix_nil;
    TContentSpec* spec = nullptr;
    const int32_t result = TMultiContent_NewPendingSpec(self, &request, &spec);
    TContentRequest_Tidy(&request);
    if (result != TOVA_E_OK)
        return tova_pix_nil;
    spec->fCoreSpec->fContentType = TOVA_MULTICONTENT_PLACEHOLDER_TYPE;
    const TMultiContentItem data{spec};
    const tova_pix item = TMultiContent_AddItem(self, &data, int32_t(sizeof(data)), tova_true);
    if (item == tova_pix_nil) {
        TContentSpec_Unref(spec, tova_false);
        return item;
    }
    TTree_ChainChildAfter(self->fClass->fTree, self->fPendingItemListPix, tova_pix_nil, item);
    return item;
}

void MultiContentChannelClass_Initialize(TContentChannelClass* klass, const TMIMEInfo* mime,
                                         const URLSchemeInfo* schemes)
{
    TContentChannelClass_Initialize(klass, mime, schemes);
    klass->fOpen = ChannelOpen;
    klass->fClose = ChannelClose;
    klass->fProgress = ChannelProgress;
    klass->fAbort = ChannelAbort;
}

void TMultiContentChannel_SetMultiContent(TMultiContentChannel* channel, TMultiContent* multi)
{
    // The channel never holds a reference, so there is none to drop.
    channel->fMultiContent = multi;
}

void MultiContentReviverClass_Initialize(TMultiContentReviverClass* klass, TMultiContentClass* multi_class)
{
    memset(klass, 0, sizeof(*klass));
    klass->fMultiContentClass = multi_class;
}

void TMultiContentReviver_Initialize(TMultiContentReviver* self, TMultiContentReviverClass* klass)
{
    self->fClass = klass;
    self->fRefCount = 1;
}

TMultiContentReviver* TMultiContentReviver_AddRef(TMultiContentReviver* self)
{
    ++self->fRefCount;
    return self;
}

void TMultiContentReviver_Delete(TMultiContentReviver* self)
{
    if (self == nullptr || --self->fRefCount > 0)
        return;
    if (self->fClass->fFree)
        self->fClass->fFree(self);
    tova_std_memory_free(self);
}

tova_bool TMultiContentReviver_Equals(const TMultiContentReviver* a, const TMultiContentReviver* b)
{
    if (a == b)
        return tova_true;
    if (a == nullptr || b == nullptr || a->fClass != b->fClass || a->fClass->fEquals == nullptr)
        return tova_false;
    return a->fClass->fEquals(a, b);
}

int32_t TMultiContentReviver_Revive(TMultiContentReviver* self, TMultiContent** out_multi)
{
    *out_multi = nullptr;
    if (self->fClass->fRevive == nullptr)
        return TOVA_E_INVAL;
    return self->fClass->fRevive(self, out_multi);
}
