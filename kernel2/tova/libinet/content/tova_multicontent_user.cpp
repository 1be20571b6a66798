// User contents: multi-contents the program fills with data items (see
// tova_multicontent.h).
#include "tova/libinet/content/tova_multicontent.h"

#include <cstring>
#include <utility>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// The cast holds only for a multi-content embedded at the very start of a TUserContent, so fBase
// has to stay its first member and the class procedures below may only be given contents that
// UserContent_New made.
TUserContent* UserOf(TMultiContent* multi) { return reinterpret_cast<TUserContent*>(multi); }

TContentSpec* SpecOf(TUserContent* user, tova_pix item) { return TMultiContent_ItemSpec(&user->fBase, item); }

tova_bool URLBytesMatch(TMultiContent* multi, tova_pix item, void* argument)
{
    // The argument is the pointer and length pair that TUserContent_FindItemByURL keeps on its
    // stack, so it is valid only while that visit runs.
    const auto* text = static_cast<const std::pair<const char*, int32_t>*>(argument);
    const TContentSpec* spec = TMultiContent_ItemSpec(multi, item);
    return spec && spec->fURL && TURLString_CompareSS(spec->fURL, text->first, text->second, 63);
}

// Without a request the root item is opened, or the first item of the list when no root is set;
// with one, the item is looked up by the request's URL. An empty list or an unknown URL ends as
// TOVA_E_NOTFOUND with a nil spec.
int32_t UserOpen(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TUserContent* user = UserOf(multi);
    tova_pix item = tova_pix_nil;
    if (request)
        item = TMultiContent_FindItemByURL(multi, request->fURL, tova_false);
    else
        item = user->fRootItem ? user->fRootItem : TMultiContent_ItemAt(multi, 0);
    TContentSpec* spec = item ? SpecOf(user, item) : nullptr;
    if (!spec)
        return TOVA_E_NOTFOUND;
    // This reference is the caller's, separate from the one the item holds, so replacing the item
    // later does not take the spec away from whoever opened it.
    TContentSpec_ChangeRefCount(spec, 1, tova_false);
    *out_spec = spec;
    return TOVA_E_OK;
}

void UserFinalize(TMultiContent* multi) { TMultiContent_Finalize(multi); }

void UserClearSlot(TMultiContent* multi, tova_pix item)
{
    // A root left pointing at a removed item would be used by the next UserOpen without a request;
    // nil sends that open back to the first item.
    if (UserOf(multi)->fRootItem == item)
        UserOf(multi)->fRootItem = tova_pix_nil;
}

void UserReleaseItem(TMultiContent* multi, tova_pix item) { UserClearSlot(multi, item); }

// A done load of the bytes, of source 7; nil without memory.
TContentSpec* DataSpec(TContentHub* hub, const char* url, int32_t url_length, int32_t mime_type, const char* data,
                       int32_t data_length)
{
    // The reference made here belongs to this function until the return, so each later failure
    // gives it back with a count of -1.
    TContentSpec* spec = ContentSpec_Create(hub, nullptr);
    const TURLString address = spec ? FixedString_NewSS(url, url_length) : tova_handle_nil;
    // One test covers both failures: without a spec the address is nil too, and only a spec that
    // was made is released.
    if (!address) {
        if (spec)
            TContentSpec_ChangeRefCount(spec, -1, tova_false);
        return nullptr;
    }
    TContentSpec_StoreURL(spec, address);
    TFixedString_Delete(address);
    TContentSpec_OpenWrite(spec, data_length);
    int32_t room = 0;
    char* buffer = TContentSpec_WriteBuffer(spec, data_length, &room);
    // The copy is all or nothing. With data_length 10 and room 8 nothing is copied, 0 bytes are
    // committed, the write is still closed, and the spec is then released. With data_length 0 a
    // buffer is still needed, but data is not read.
    const bool copied = buffer && room >= data_length;
    if (copied && data_length > 0)
        std::memcpy(buffer, data, size_t(data_length));
    TContentSpec_CommitWrite(spec, copied ? data_length : 0);
    TContentSpec_CloseWrite(spec);
    if (!copied) {
        TContentSpec_ChangeRefCount(spec, -1, tova_false);
        return nullptr;
    }
    spec->fCore->fMIMEType = mime_type;
    // The load is marked done only after the write is closed with all its bytes in.
    spec->fFlags |= TOVA_SPEC_TYPE_KNOWN | TOVA_SPEC_DONE;
    spec->fSource = TOVA_SPEC_SOURCE_ENGINE;
    return spec;
}

}  // namespace

void UserContent_Initialize(TMultiContentClass* cls, TContentHub* hub, TTree* tree, TMultiContentChannel* channel)
{
    // The common initialiser runs first, so the user kind's values below are the ones that stay.
    TMultiContentClass_Init(cls, hub, tree, channel);
    cls->fKind = TOVA_MULTICONTENT_KIND_USER;
    // TUserContent_AddDataX takes the item length from this field. A class with longer items may
    // raise it, up to TOVA_USERCONTENT_ITEM_MAX.
    cls->fWord = int32_t(sizeof(TMultiContentItem));
    cls->fOpen = UserOpen;
    cls->fFinalize = UserFinalize;
    cls->fReleaseItem = UserReleaseItem;
    cls->fClearSlot = UserClearSlot;
}

void UserContent_Finalize(TMultiContentClass*) {}

TUserContent* UserContent_New(TMultiContentClass* cls)
{
    auto* user = static_cast<TUserContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TUserContent))));
    if (!user)
        return nullptr;
    // When the base fails to initialise, only the memory is freed; the base is not released.
    if (!TMultiContent_Init(&user->fBase, cls)) {
        tova_std_memory_free(user);
        return nullptr;
    }
    user->fRootItem = tova_pix_nil;
    return user;
}

void TUserContent_Close(TUserContent* user)
{
    if (user)
        TMultiContent_Release(&user->fBase);
}

tova_pix TUserContent_AddDataX(TUserContent* user, const char* url, int32_t url_length, int32_t mime_type,
                               const char* data, int32_t data_length, tova_pix replace)
{
    TMultiContent* multi = &user->fBase;
    // The new load is built before anything is changed, so a failure here returns nil and leaves
    // an item to be replaced as it was.
    TContentSpec* spec = DataSpec(multi->fClass->fHub, url, url_length, mime_type, data, data_length);
    if (!spec)
        return tova_pix_nil;
    const TMultiContentItem head{spec};
    if (!replace) {
        // A kind's items may be longer than the head: what follows it starts zeroed.
        alignas(8) unsigned char bytes[TOVA_USERCONTENT_ITEM_MAX] = {};
        // The larger of the class's item length and the head wins. If the head takes 8 bytes, an
        // fWord of 24 adds an item of 24 bytes whose last 16 are zero, while an fWord of 4 still
        // adds 8.
        const int32_t size = int32_t(multi->fClass->fWord) > int32_t(sizeof head) ? int32_t(multi->fClass->fWord)
                                                                                  : int32_t(sizeof head);
        TOVA_ASSERT(size <= TOVA_USERCONTENT_ITEM_MAX);
        std::memcpy(bytes, &head, sizeof head);
        const tova_pix item = TMultiContent_AddItem(multi, bytes, size, tova_false);
        // On success the item owns the spec's reference; a failed add leaves it here to be given
        // back.
        if (!item)
            TContentSpec_ChangeRefCount(spec, -1, tova_false);
        return item;
    }
    // The item keeps its place in the list with the new load.
    if (TContentSpec* old = SpecOf(user, replace))
        TContentSpec_ChangeRefCount(old, -1, tova_false);
    TTree* tree = multi->fClass->fTree;
    // Only the head is overwritten, so whatever a longer item keeps behind it survives the
    // replacement. The lock must be paired with the unlock that follows.
    std::memcpy(TTree_LockItem(tree, replace), &head, sizeof head);
    TTree_UnlockItem(tree, replace);
    return replace;
}

int32_t TUserContent_ListLength(const TUserContent* user) { return user->fBase.fItemCount; }

// The item is stored unchecked; nil brings back the first item as the default.
void TUserContent_SetRootItem(TUserContent* user, tova_pix item) { user->fRootItem = item; }

TURLString TUserContent_GetURL(TUserContent* user, tova_pix item)
{
    const TContentSpec* spec = SpecOf(user, item);
    return spec && spec->fURL ? FixedString_NewFS(spec->fURL) : tova_handle_nil;
}

tova_pix TUserContent_FindItemByURL(TUserContent* user, const char* url, int32_t length)
{
    std::pair<const char*, int32_t> text{url, length};
    return TMultiContent_VisitItems(&user->fBase, tova_pix_nil, URLBytesMatch, &text, tova_false);
}

// Answers the type in force after the call, or -1 for an item without a spec; with set false, type
// is ignored.
int32_t TUserContent_GetSetContentType(TUserContent* user, tova_pix item, int32_t type, tova_bool set)
{
    TContentSpec* spec = SpecOf(user, item);
    if (!spec)
        return -1;
    if (set)
        spec->fCore->fMIMEType = type;
    return spec->fCore->fMIMEType;
}

int32_t TUserContent_OpenContentX(TUserContent* user, const char* url, int32_t length, tova_pix item,
                                  TContent** out_content)
{
    *out_content = nullptr;
    // A URL takes precedence and overwrites the item passed in; item counts only when url is null.
    if (url) {
        item = TUserContent_FindItemByURL(user, url, length);
        if (!item)
            return TOVA_E_NOTFOUND;
    }
    return TMultiContent_OpenItemContent(&user->fBase, nullptr, item, out_content);
}

}  // namespace tova2
