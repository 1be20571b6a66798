// Viewer contents: user-content items with a flag word, a root document item
// and the text items the viewers show one after the other.
#include "tova/libinet/content/tova_viewercontent.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/tova_urlops.h"

namespace {

// Both casts between viewer, user and multi-content records depend on each base being the first
// member, so no field may be placed before fBase.
TViewerContentClass* ClassOf(TViewerContent* self)
{
    return reinterpret_cast<TViewerContentClass*>(self->fBase.fBase.fClass);
}
TMultiContent* Multi(TViewerContent* self) { return &self->fBase.fBase; }
TTree* TreeOf(TViewerContent* self) { return ClassOf(self)->fBase.fBase.fTree; }

// Item data lies on 4-byte boundaries only, so the flag word is copied.
constexpr size_t kFlagOffset = offsetof(TViewerItem, fFlag);

uint32_t ItemFlag(TTree* tree, tova_pix item)
{
    // The pointer from TTree_LockItem is used between lock and unlock only, so the flag is
    // returned by value.
    uint32_t flag;
    const void* data = TTree_LockItem(tree, item);
    memcpy(&flag, static_cast<const char*>(data) + kFlagOffset, sizeof(flag));
    TTree_UnlockItem(tree, item);
    return flag;
}

void SetItemFlag(TTree* tree, tova_pix item, uint32_t flag)
{
    void* data = TTree_LockItem(tree, item);
    memcpy(static_cast<char*>(data) + kFlagOffset, &flag, sizeof(flag));
    TTree_UnlockItem(tree, item);
}

// The initial URL wins over fURL. Searching, GetURL and AddContent all go through here, so an item
// is found under the same URL that is reported for it.
TURLString SpecURL(const TContentSpec* spec)
{
    const TURLString url = spec->fInitialURL ? spec->fInitialURL : spec->fURL;
    TOVA_ASSERT_MSG(url, "url != tova_nil");
    return url;
}

// The search arguments MatchText receives through its untyped user pointer. The text is borrowed,
// which is enough because the record lives on the stack of FindByText.
struct TextMatch {
    TViewerContentClass* fClass;
    const char* fText;
    int32_t fLength;
};

int32_t MatchText(tova_pix, void* data, void* user)
{
    const TContentSpec* spec = TMultiContentItem_Spec(data);
    const auto* match = static_cast<const TextMatch*>(user);
    // An item without a spec counts as no match, so the search goes on past it.
    if (spec == nullptr)
        return 0;
    const TURLString url = SpecURL(spec);
    // The comparison goes through the class's fURLTextMatch, so a derived kind can change what
    // counts as the same URL for every lookup by text.
    return url && match->fClass->fURLTextMatch(match->fClass, url, match->fText, match->fLength) ? 1 : 0;
}

tova_pix FindByText(TViewerContent* self, const char* text, int32_t length)
{
    TextMatch match{ClassOf(self), text, length};
    return TMultiContent_FindItem(Multi(self), tova_pix_nil, MatchText, &match, tova_false);
}

tova_pix NthItem(TViewerContent* self, int32_t index)
{
    // Negative indexes, such as the -1 other methods return for "not found", become nil here, so
    // callers need to test for nil only.
    return index < 0 ? tova_pix_nil : TMultiContent_NthItem(Multi(self), index);
}

tova_bool MatchURLText(TViewerContentClass* klass, TURLString url, const char* text, int32_t length)
{
    return TURLString_CompareWithSchemesSS(klass->fBase.fBase.fContentClass->fURLSchemeInfo, url, text, length,
                                           0x7F) != 0
               ? tova_true
               : tova_false;
}

tova_bool ItemInit(TMultiContent*, void* item_data)
{
    TMultiContentItem_SetSpec(item_data, nullptr);
    // The init procedure sets the flag word itself, so an item starts with no flags even if its
    // memory was not zeroed.
    const uint32_t none = 0;
    memcpy(static_cast<char*>(item_data) + kFlagOffset, &none, sizeof(none));
    return tova_true;
}

int32_t Open(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    auto* self = reinterpret_cast<TViewerContent*>(multi);
    // The root document item is never added to the item list. It is reached by a request of nil,
    // whereas a request with a URL searches the list alone.
    tova_pix item = self->fRootDocItem;
    if (request) {
        TOVA_ASSERT_MSG(request->fURL, "url != tova_nil");
        if (!request->fURL)
            return TOVA_E_NOTFOUND;
        const TURLStringText text(request->fURL);
        item = FindByText(self, text.Text(), text.Length());
    }
    TContentSpec* spec = TMultiContent_ItemSpec(multi, item);
    if (spec == nullptr)
        return TOVA_E_NOTFOUND;
    // The caller gets its own reference, next to the one the item holds.
    TContentSpec_AddRef(spec);
    *out_spec = spec;
    return TOVA_E_OK;
}

void Tidy(TMultiContent* multi) { TViewerContent_Tidy(reinterpret_cast<TViewerContent*>(multi)); }

// Runs the kind's item tidy and drops the content record of an item outside the lists.
void TidyLooseItem(TViewerContent* self, tova_pix item)
{
    // Also used on a listed item whose record AddContent is about to overwrite. The tree item
    // itself survives; removing or refilling it is up to the caller.
    TTree* tree = TreeOf(self);
    void* data = TTree_LockItem(tree, item);
    // The optional item tidy runs while the spec is still in place, so it may look at it.
    if (ClassOf(self)->fBase.fBase.fItemTidyProc)
        ClassOf(self)->fBase.fBase.fItemTidyProc(Multi(self), data, tova_false);
    TContentSpec* spec = TMultiContentItem_Spec(data);
    // The pointer is cleared under the lock and the reference dropped after unlocking, so the item
    // never shows a released spec and no lock is held while the spec is given up.
    TMultiContentItem_SetSpec(data, nullptr);
    TTree_UnlockItem(tree, item);
    if (spec)
        TContentSpec_Unref(spec, tova_false);
}

TContentCoreSpec* CoreOf(TViewerContent* self, tova_pix item)
{
    TContentSpec* spec = TMultiContent_ItemSpec(Multi(self), item);
    return spec ? spec->fCoreSpec : nullptr;
}

void* LockUnlock(TViewerContent* self, tova_pix item, int32_t* out_length, int32_t* out_type, uint32_t* out_flags,
                 tova_bool lock)
{
    // Unlocking looks the item up afresh instead of remembering what was locked. Between a lock
    // and its unlock the index or URL must therefore keep leading to the same item with the same
    // spec.
    TContentCoreSpec* core = CoreOf(self, item);
    if (core == nullptr)
        return nullptr;
    // The out values are filled before the body is considered, so an item without a body still
    // reports length, type and flags although the result is nil. If no spec is found, they are
    // left as they were.
    if (out_length)
        *out_length = core->fContentLength;
    if (out_type)
        *out_type = core->fContentType;
    if (out_flags)
        *out_flags = ItemFlag(TreeOf(self), item);
    if (!core->fContent)
        return nullptr;
    // An unlock call returns nil even when it succeeds.
    if (!lock) {
        TContentCoreSpec_UnlockContent(core);
        return nullptr;
    }
    void* body = nullptr;
    int32_t length = 0;
    return TContentCoreSpec_LockContent(core, &body, &length);
}

TViewerTextItem* FindTextItem(TViewerContent* self, int32_t index)
{
    const tova_pix item = NthItem(self, index);
    // A nil item ends the loop at once. If an item was appended twice, the first entry is the one
    // found.
    for (int32_t i = 0; item && i < self->fTextDataItemCount; ++i)
        if (self->fTextItems[i].fItem == item)
            return &self->fTextItems[i];
    return nullptr;
}

}  // namespace

void ViewerContentClass_Initialize(TViewerContentClass* klass, TContentClass* content_class, TTree* tree,
                                   TContentChannelClass* channel_class)
{
    // The user-content setup fills in its own open and tidy procedures, item size and item init,
    // so the viewer's versions have to be assigned after it.
    UserContent_Initialize(&klass->fBase, content_class, tree, channel_class);
    klass->fBase.fBase.fType = TOVA_MULTICONTENT_VIEWER;
    klass->fBase.fBase.fOpenProc = Open;
    klass->fBase.fBase.fTidyProc = Tidy;
    // Items must have room for the flag word behind the base record: ItemFlag, SetItemFlag and
    // ItemInit access it at kFlagOffset without checking the size.
    klass->fBase.fItemSize = int32_t(sizeof(TViewerItem));
    klass->fBase.fItemInitProc = ItemInit;
    klass->fURLTextMatch = MatchURLText;
}

void ViewerContentClass_Finalize(TViewerContentClass* klass) { UserContent_Finalize(&klass->fBase); }

TViewerContent* ViewerContent_New(TViewerContentClass* klass)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* self = static_cast<TViewerContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TViewerContent))));
    if (self == nullptr)
        return nullptr;
    if (!TViewerContent_Initialize(self, self, klass)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    return self;
}

tova_bool TViewerContent_Initialize(TViewerContent* self, TViewerContent*, TViewerContentClass* klass)
{
    if (!TUserContent_Initialize(&self->fBase, &klass->fBase))
        return tova_false;
    TTree* tree = klass->fBase.fBase.fTree;
    // The item is allocated from the tree but put on no list, so it has no index and does not
    // shift those of the data items.
    self->fRootDocItem = TTree_NewZeroItem(tree, klass->fBase.fItemSize);
    TContentSpec* spec = nullptr;
    if (self->fRootDocItem) {
        void* data = TTree_LockItem(tree, self->fRootDocItem);
        (void)klass->fBase.fItemInitProc(Multi(self), data);
        TTree_UnlockItem(tree, self->fRootDocItem);
        spec = TUserContent_NewPieceSpec(&self->fBase, nullptr, 0, TOVA_VIEWERCONTENT_ROOT_TYPE, nullptr, 0);
    }
    // Covers both a missing item and a missing spec. The item holds no spec yet at this point, so
    // removing it is enough.
    if (spec == nullptr) {
        if (self->fRootDocItem)
            TTree_Remove(tree, self->fRootDocItem);
        self->fRootDocItem = tova_pix_nil;
        // Nobody holds the half-made record: the base's tidy expects no references.
        self->fBase.fBase.fRefCount = 0;
        TMultiContent_Tidy(Multi(self));
        return tova_false;
    }
    // The item is locked again because the earlier pointer ended with its unlock; the spec was
    // built in between without a lock held.
    void* data = TTree_LockItem(tree, self->fRootDocItem);
    TMultiContentItem_SetSpec(data, spec);
    TTree_UnlockItem(tree, self->fRootDocItem);
    SetItemFlag(tree, self->fRootDocItem, 0);
    self->fRootDocURL = tova_handle_nil;
    self->fRootDocURLCharSet = -1;
    self->fTextDataItemCount = 0;
    return tova_true;
}

void TViewerContent_Tidy(TViewerContent* self)
{
    // The root item is on no list, so it is released here, and before the base is tidied, since
    // TreeOf goes through the base's class pointer.
    if (self->fRootDocItem) {
        TidyLooseItem(self, self->fRootDocItem);
        TTree_Remove(TreeOf(self), self->fRootDocItem);
        self->fRootDocItem = tova_pix_nil;
    }
    FixedString_Release(&self->fRootDocURL);
    TMultiContent_Tidy(Multi(self));
}

int32_t TViewerContent_AddData(TViewerContent* self, const char* url, int32_t url_length, int32_t type,
                               const void* bytes, int32_t count, uint32_t flags)
{
    // An item already stored under this URL is replaced in place, otherwise a new one is appended.
    // If "b" sits at index 1 of three items, adding "b" again returns 1 and the list keeps three
    // items.
    const tova_pix existing = FindByText(self, url ? url : "", url ? url_length : 0);
    const tova_pix item = TUserContent_AddDataX(&self->fBase, url, url_length, type, bytes, count, existing);
    if (item == tova_pix_nil)
        return -1;
    // The flag word is overwritten as a whole, so flags set on a replaced item earlier, its font
    // size included, are lost unless they are passed in again.
    SetItemFlag(TreeOf(self), item, flags);
    return TMultiContent_ItemIndex(Multi(self), item);
}

int32_t TViewerContent_AddContent(TViewerContent* self, TContent* content)
{
    // The item shares the content's spec instead of copying its bytes, so an unfinished load is
    // refused.
    if (content == nullptr || !TContent_IsComplete(content))
        return -1;
    TViewerContentClass* klass = ClassOf(self);
    TTree* tree = TreeOf(self);
    const tova_pix scratch = TTree_NewZeroItem(tree, klass->fBase.fItemSize);
    if (scratch == tova_pix_nil)
        return -1;
    TViewerItem temp{};
    {
        void* data = TTree_LockItem(tree, scratch);
        const bool ok = klass->fBase.fItemInitProc(Multi(self), data) != 0;
        TTree_UnlockItem(tree, scratch);
        if (!ok) {
            TTree_Remove(tree, scratch);
            return -1;
        }
    }
    TContentSpec* spec = TContent_ContentSpec(content);
    // The reference for the item is taken before any old item is tidied. If the same content is
    // added twice, the old item holds this very spec, and dropping its reference first could free
    // it.
    TContentSpec_AddRef(spec);
    {
        void* data = TTree_LockItem(tree, scratch);
        TMultiContentItem_SetSpec(data, spec);
        // The snapshot holds the new spec and a zero flag word from the item init, so replacing an
        // item below also clears its flags. It reads sizeof(TViewerItem) bytes, which fItemSize
        // must not fall below.
        memcpy(&temp, data, sizeof(temp));
        TTree_UnlockItem(tree, scratch);
    }
    const TURLStringText text(SpecURL(spec));
    tova_pix item = FindByText(self, text.Text(), text.Length());
    if (item) {
        // The old spec is dropped but the item stays where it is, so its index and any text entry
        // naming it remain valid.
        TidyLooseItem(self, item);
        void* data = TTree_LockItem(tree, item);
        memcpy(data, &temp, sizeof(temp));
        TTree_UnlockItem(tree, item);
    } else {
        item = TMultiContent_AddItem(Multi(self), &temp, int32_t(sizeof(temp)), tova_false);
        // On success the item owns the reference taken above. Here nobody does, so it is given
        // back.
        if (item == tova_pix_nil)
            TContentSpec_Unref(spec, tova_false);
    }
    TTree_Remove(tree, scratch);
    return item ? TMultiContent_ItemIndex(Multi(self), item) : -1;
}

int32_t TViewerContent_GetIndex(TViewerContent* self, const char* url, int32_t url_length)
{
    const tova_pix item = url ? FindByText(self, url, url_length) : tova_pix_nil;
    return item ? TMultiContent_ItemIndex(Multi(self), item) : -1;
}

const TContentSpec* TViewerContent_ItemSpec(TViewerContent* self, int32_t index)
{
    // The spec is returned without an added reference, so it is good only as long as the item
    // keeps it.
    return TMultiContent_ItemSpec(Multi(self), NthItem(self, index));
}

TURLString TViewerContent_GetURL(TViewerContent* self, int32_t index)
{
    const TContentSpec* spec = TMultiContent_ItemSpec(Multi(self), NthItem(self, index));
    // The caller receives a new string and has to delete it.
    return spec ? FixedString_NewFS(SpecURL(spec)) : tova_handle_nil;
}

uint32_t TViewerContent_SetGetClearFlag(TViewerContent* self, int32_t index, uint32_t bits, int32_t operation)
{
    const tova_pix item = NthItem(self, index);
    if (item == tova_pix_nil)
        return 0;
    TTree* tree = TreeOf(self);
    uint32_t flag = ItemFlag(tree, item);
    // Any other operation value changes nothing and serves as a plain read. The result is the flag
    // word after the operation: clearing 0x4 in 0x5 returns 0x1. A 0 can also mean that the index
    // has no item.
    if (operation == TOVA_VIEWERFLAG_SET)
        flag |= bits;
    else if (operation == TOVA_VIEWERFLAG_CLEAR)
        flag &= ~bits;
    SetItemFlag(tree, item, flag);
    return flag;
}

void TViewerContent_SetFontSize(TViewerContent* self, int32_t index, int32_t size)
{
    const tova_pix item = NthItem(self, index);
    if (item == tova_pix_nil || size < 1 || size > 7)
        return;
    TTree* tree = TreeOf(self);
    // The size occupies bits 8 to 10, where 1 to 7 just fits. With flags 0x501 and size 3, the
    // mask leaves 0x001 and the result is 0x301. Sizes out of range are ignored, since a larger
    // one would spill into bit 11.
    SetItemFlag(tree, item, (ItemFlag(tree, item) & ~0x700u) | (uint32_t(size) << 8));
}

int32_t TViewerContent_GetSetMIMEType(TViewerContent* self, int32_t index, int32_t type, tova_bool set)
{
    const tova_pix item = NthItem(self, index);
    return item ? TUserContent_GetSetContentType(&self->fBase, item, type, set) : -1;
}

void* TViewerContent_LockUnlockDataByIndex(TViewerContent* self, int32_t index, int32_t* out_length,
                                           int32_t* out_type, uint32_t* out_flags, tova_bool lock)
{
    return LockUnlock(self, NthItem(self, index), out_length, out_type, out_flags, lock);
}

void* TViewerContent_LockUnlockDataByURL(TViewerContent* self, const char* url, int32_t url_length,
                                         int32_t* out_length, int32_t* out_type, uint32_t* out_flags,
                                         tova_bool lock)
{
    const tova_pix item = url ? FindByText(self, url, url_length) : tova_pix_nil;
    return LockUnlock(self, item, out_length, out_type, out_flags, lock);
}

int32_t TViewerContent_OpenItem(TViewerContent* self, int32_t index, TContent** out_content)
{
    *out_content = nullptr;
    const tova_pix item = NthItem(self, index);
    if (item == tova_pix_nil)
        return TOVA_E_NOTFOUND;
    return TMultiContent_OpenContent(Multi(self), nullptr, item, out_content);
}

tova_bool TViewerContent_SetRootDocURL(TViewerContent* self, TURLString url)
{
    TContentSpec* spec = TMultiContent_ItemSpec(Multi(self), self->fRootDocItem);
    TOVA_ASSERT_MSG(spec, "item->fContentSpec");
    if (spec == nullptr || !url)
        return tova_false;
    // Two copies are needed because this record and the spec each own one. Both are made before
    // anything changes, so running out of memory leaves the old URL in force in both places.
    const TURLString kept = FixedString_NewFS(url);
    if (!kept)
        return tova_false;
    const TURLString for_spec = FixedString_NewFS(url);
    if (!for_spec) {
        (void)TFixedString_Delete(kept);
        return tova_false;
    }
    if (self->fRootDocURL)
        (void)TFixedString_Delete(self->fRootDocURL);
    self->fRootDocURL = kept;
    TContentSpec_SetURL(spec, for_spec);
    return tova_true;
}

tova_bool TViewerContent_AppendTextItem(TViewerContent* self, int32_t index, int32_t charset)
{
    const tova_pix item = NthItem(self, index);
    if (self->fTextDataItemCount >= TOVA_VIEWERCONTENT_MAX_TEXT_ITEMS || item == tova_pix_nil)
        return tova_false;
    // The item handle is stored, not the index, so the entry follows the item if its index
    // changes. The count grows only after the limit check above has passed.
    self->fTextItems[self->fTextDataItemCount++] = TViewerTextItem{item, charset};
    return tova_true;
}

// Entries past the count are never read, so resetting it is enough. The items themselves stay in
// the list.
void TViewerContent_ClearTextItem(TViewerContent* self) { self->fTextDataItemCount = 0; }

int32_t TViewerContent_TextItemIndex(TViewerContent* self, int32_t number)
{
    if (number < 0 || number >= self->fTextDataItemCount)
        return -1;
    // Here number is the place in the text order and the result is the index in the item list.
    // After appending indexes 2 and 0, number 0 gives 2, number 1 gives 0 and number 2 gives -1.
    return TMultiContent_ItemIndex(Multi(self), self->fTextItems[number].fItem);
}

int32_t TViewerContent_GetSetCharSet(TViewerContent* self, int32_t index, int32_t charset, tova_bool set)
{
    // Here index is a place in the item list, not in the text order. An item that was not appended
    // as text has no charset entry and yields -1, also when setting.
    TViewerTextItem* text = FindTextItem(self, index);
    if (text == nullptr)
        return -1;
    if (set)
        text->fCharSet = charset;
    return text->fCharSet;
}
