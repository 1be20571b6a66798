// Document tree: name holders, attribute lists, their builder and iterator,
// attribute lookup and editing.
#include <cstring>

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

TFixedString AsString(TxxMLNameValue value) { return TFixedString{uint32_t(value)}; }

// Tells which of two forms `fValue` has: a fixed string ID, or a pointer to a TToken. Code that
// reads `fValue` has to ask this first. A name without info counts as not held as a string.
bool HeldAsString(const TMarkupName* name) { return name->fInfo && TxxMLInfo_DoesUseFS(name->fInfo); }

bool SameText(const char* a, int32_t an, const char* b, int32_t bn, bool no_case)
{
    return no_case ? tova_ss_istreq_ss(a, an, b, bn) != 0 : tova_ss_streq_ss(a, an, b, bn) != 0;
}

}  // namespace

// ---- Name holders ------------------------------------------------------------------------
tova_bool xxMLInfo_FixedStringText(const TxxMLInfo*, TxxMLNameValue value, const char** out_text,
                                   int32_t* out_length)
{
    // Zero stands for "no name", and nothing is locked for it. After true the text stays locked
    // until xxMLInfo_FixedStringRelease is called with the same value.
    if (value == 0)
        return tova_false;
    const TFixedString fs = AsString(value);
    *out_length = TFixedString_Length(fs);
    *out_text = static_cast<const char*>(tova_std_handle_lock(fs)) + TOVA_FIXEDSTRING_TEXT;
    return tova_true;
}

void xxMLInfo_FixedStringRelease(const TxxMLInfo*, TxxMLNameValue value)
{
    if (value != 0)
        tova_std_handle_unlock(AsString(value));
}

// Sets up a name from a token pointer. An info that works with fixed strings is refused with an
// empty name, since the pointer would later be taken for a string ID; TMarkupName_InitString
// serves those.
tova_bool TMarkupName_Init(TMarkupName* name, const TxxMLInfo* info, const void* token)
{
    name->fInfo = info;
    name->fValue = 0;
    if (!info || TxxMLInfo_DoesUseFS(info))
        return tova_false;
    name->fValue = reinterpret_cast<TxxMLNameValue>(token);
    return tova_true;
}

// The counterpart of TMarkupName_Init for infos that use fixed strings. The name then holds a
// reference to the string, which TMarkupName_Tidy gives back. On failure the value is 0, so
// tidying it does no harm.
tova_bool TMarkupName_InitString(TMarkupName* name, const TxxMLInfo* info, const char* text, int32_t length)
{
    name->fInfo = info;
    name->fValue = 0;
    if (!info || !TxxMLInfo_DoesUseFS(info))
        return tova_false;
    const TFixedString fs = FixedString_NewSS(text, length);
    if (!fs)
        return tova_false;
    name->fValue = fs.fId;
    return tova_true;
}

tova_bool TMarkupName_IsString(const TMarkupName* name) { return HeldAsString(name) && name->fValue != 0; }

// A string name gets a reference of its own, so source and copy must each be tidied. A token name
// is a plain pointer copy and holds no reference. When it fails, `dest` is left unchanged.
tova_bool TMarkupName_Copy(TMarkupName* dest, const TMarkupName* src)
{
    if (TMarkupName_IsString(src)) {
        const TFixedString fs = FixedString_NewFS(AsString(src->fValue));
        if (!fs)
            return tova_false;
        dest->fInfo = src->fInfo;
        dest->fValue = fs.fId;
        return tova_true;
    }
    *dest = *src;
    return tova_true;
}

void TMarkupName_Tidy(TMarkupName* name)
{
    if (TMarkupName_IsString(name))
        TFixedString_AddRefCount(AsString(name->fValue), -1);
    // Clearing the value makes a second call harmless and marks an attribute entry as empty.
    // `fInfo` is left as it was.
    name->fValue = 0;
}

// After true, the caller must call TMarkupName_UnlockString with the same `which`: non-zero picks
// the element procs, zero the attribute procs. A text proc in the info goes first, and the fixed
// string text is the fallback. False leaves nothing to unlock here.
tova_bool TMarkupName_LockString(const TMarkupName* name, int32_t which, const char** out_text, int32_t* out_length)
{
    if (!name->fInfo || name->fValue == 0)
        return tova_false;
    const TxxMLNameTextProc proc = which ? name->fInfo->fElementText : name->fInfo->fAttrText;
    if (proc)
        return proc(name->fInfo, name->fValue, out_text, out_length);
    if (HeldAsString(name))
        return xxMLInfo_FixedStringText(name->fInfo, name->fValue, out_text, out_length);
    return tova_false;
}

void TMarkupName_UnlockString(const TMarkupName* name, int32_t which)
{
    if (!name->fInfo || name->fValue == 0)
        return;
    const TxxMLNameReleaseProc proc = which ? name->fInfo->fElementRelease : name->fInfo->fAttrRelease;
    // The built-in release runs just where the built-in text function did the locking, that is,
    // when the info has no text proc. An info with its own text proc but no release proc gets no
    // release call, which keeps the fixed string's lock count even.
    if (proc)
        proc(name->fInfo, name->fValue);
    else if (HeldAsString(name) && !(which ? name->fInfo->fElementText : name->fInfo->fAttrText))
        xxMLInfo_FixedStringRelease(name->fInfo, name->fValue);
}

// Compares in one of two ways. With a null `text`, `length` is not a length but a token ID;
// otherwise the characters are compared, with case ignored if the name's info says so.
tova_bool TMarkupName_Matches(const TMarkupName* name, const char* text, int32_t length, int32_t ml, int32_t which)
{
    if (!name->fInfo)
        return tova_false;
    if (text == nullptr) {
        // The ID form needs a token name and exactly the same `ml`: the -1 wildcard of the text
        // form does not work here, because a token ID is compared just within its own info.
        if (HeldAsString(name) || name->fInfo->fxxMLID != ml || name->fValue == 0)
            return tova_false;
        return reinterpret_cast<const TToken*>(name->fValue)->fID == length ? tova_true : tova_false;
    }
    // -1 on either side matches any `ml`. A name whose info has 2 is refused for `ml` 3 but goes
    // on to the text comparison for 2 or -1.
    if (name->fInfo->fxxMLID != ml && ml != -1 && name->fInfo->fxxMLID != -1)
        return tova_false;
    const char* own = nullptr;
    int32_t own_length = 0;
    if (!TMarkupName_LockString(name, which, &own, &own_length))
        return tova_false;
    const bool same = SameText(own, own_length, text, length, (name->fInfo->fFlag & TOVA_xxMLINFO_FLAG_NOCASE) != 0);
    TMarkupName_UnlockString(name, which);
    return same ? tova_true : tova_false;
}

// Two empty names are not equal, nor are names without info. Differing `fxxMLID` values also rule
// out a match, unless one of them is -1.
tova_bool TMarkupName_Equals(const TMarkupName* a, const TMarkupName* b, int32_t which)
{
    if (!a->fInfo || !b->fInfo)
        return tova_false;
    if (a->fInfo->fxxMLID != b->fInfo->fxxMLID && a->fInfo->fxxMLID != -1 && b->fInfo->fxxMLID != -1)
        return tova_false;
    // With equal flags both names have the same form, so the values can be compared without
    // locking any text.
    if (a->fInfo->fFlag == b->fInfo->fFlag) {
        if (a->fValue == 0 || b->fValue == 0)
            return tova_false;
        // Fixed strings are compared by ID, not by their characters.
        if (HeldAsString(a))
            return a->fValue == b->fValue ? tova_true : tova_false;
        // Tokens are compared by `fID` and not by address, so two TToken records with the same ID
        // count as the same name.
        return reinterpret_cast<const TToken*>(a->fValue)->fID == reinterpret_cast<const TToken*>(b->fValue)->fID
                   ? tova_true
                   : tova_false;
    }
    // The two infos work differently, so the texts decide. The NOCASE flag is taken from `a`.
    const char* at = nullptr;
    const char* bt = nullptr;
    int32_t an = 0, bn = 0;
    if (!TMarkupName_LockString(a, which, &at, &an))
        return tova_false;
    if (!TMarkupName_LockString(b, which, &bt, &bn)) {
        // `a` is locked by now, so a failed lock on `b` has to give it back.
        TMarkupName_UnlockString(a, which);
        return tova_false;
    }
    const bool same = SameText(at, an, bt, bn, (a->fInfo->fFlag & TOVA_xxMLINFO_FLAG_NOCASE) != 0);
    TMarkupName_UnlockString(b, which);
    TMarkupName_UnlockString(a, which);
    return same ? tova_true : tova_false;
}

// Entries are emptied in place and not taken out, so a list's `fCount` can include nameless ones.
// Code that looks at entries has to ask this before it uses one.
tova_bool TOutlineAttr_HasName(const TOutlineAttr* entry) { return entry->fName.fValue != 0; }

// Asks the element's info, since what an attribute means depends on the element it stands on. Zero
// means no category; it is also the answer when the info has no proc for this.
uint32_t TMarkupName_Category(const TMarkupName* element, const TOutlineAttr* entry, int32_t* out_extra)
{
    *out_extra = 0;
    if (!element->fInfo || !element->fInfo->fAttrCategory || !TOutlineAttr_HasName(entry))
        return 0;
    return element->fInfo->fAttrCategory(element->fInfo, element->fValue, entry->fName.fInfo, entry->fName.fValue,
                                         out_extra);
}

// ---- Attribute lists ---------------------------------------------------------------------------
tova_pix TPageOutline_NewAttrList(TPageOutline* self, int32_t capacity)
{
    // The capacity is held between 1 and TOVA_OUTLINE_ATTRLIST_MAX without telling the caller, so
    // anyone who needs more must chain further lists.
    if (capacity < 1)
        capacity = 1;
    if (capacity > TOVA_OUTLINE_ATTRLIST_MAX)
        capacity = TOVA_OUTLINE_ATTRLIST_MAX;
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    // The block is zeroed, so the list starts with `fCount` 0 and no category bits. Its capacity
    // is not recorded in the list by this function; the code that fills it has to keep track.
    const tova_pix pix = TTree_NewZeroItem(&self->fTree, TOutlineAttrList_Size(capacity));
    tova_memory_pop_from();
    return pix;
}


// Gives back the names and values of the whole chain but leaves the lists standing. A second run
// finds empty entries and frees nothing twice.
void iTPageOutline_ReleaseAttrChain(TPageOutline* self, tova_pix first)
{
    for (tova_pix list = first; list != tova_pix_nil; list = TTree_FirstChild(&self->fTree, list)) {
        auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
        const int32_t count = data->fCount;
        TTree_UnlockItem(&self->fTree, list);
        for (int32_t i = 0; i < count; ++i) {
            data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            TOutlineAttr entry = data->fEntries[i];
            // The entry is emptied in the list before its parts are freed from the copy, so the
            // list does not refer to strings that are gone.
            data->fEntries[i].fName.fValue = 0;
            data->fEntries[i].fValueOffset = -1;
            data->fEntries[i].fValueLength = 0;
            TTree_UnlockItem(&self->fTree, list);
            TMarkupName_Tidy(&entry.fName);
            // The value goes by its offset, not by the name, so an entry that lost just its name
            // still gives its value back.
            if (entry.fValueOffset >= 0)
                TPageOutline_FreeString(self, entry.fValueOffset, entry.fValueLength);
        }
    }
}

void TPageOutline_DeleteAttrLists(TPageOutline* self, tova_pix first)
{
    iTPageOutline_ReleaseAttrChain(self, first);
    tova_pix list = first;
    while (list != tova_pix_nil) {
        const tova_pix child = TTree_FirstChild(&self->fTree, list);
        // The next list is unhooked before this one is removed, so that removing one list leaves
        // the rest of the chain alone.
        if (child != tova_pix_nil)
            TTree_Unchain(&self->fTree, child);
        TTree_Remove(&self->fTree, list);
        list = child;
    }
}

namespace {

// Fills the next entry of a locked-then-unlocked list; allocation happens with nothing locked.
bool FillEntry(TPageOutline* self, tova_pix list, const TMarkupName* name, tova_pix ns, const char* value,
               int32_t length, bool raw, uint32_t category)
{
    // Starts as an entry without a value: offset -1 and length 0 stay when `value` is null and
    // `raw` is false.
    TOutlineAttr entry = {{nullptr, 0}, -1, 0, ns};
    if (!TMarkupName_Copy(&entry.fName, name))
        return false;
    // With `raw`, `value` is not a pointer to text but an offset in the content string, carried in
    // a pointer. A `value` of 120 with length 5 makes the entry cover bytes 120 to 124, and
    // nothing is stored again.
    if (raw) {
        entry.fValueOffset = int32_t(reinterpret_cast<intptr_t>(value));
        entry.fValueLength = length;
    } else if (value != nullptr) {
        if (!TPageOutline_StoreString(self, value, length, TOVA_OUTLINE_STORE_KEEPSPACE, &entry.fValueOffset,
                                      &entry.fValueLength)) {
            // The name copy is not in the list yet, so it must be given back here.
            TMarkupName_Tidy(&entry.fName);
            return false;
        }
    }
    auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
    // Nothing here checks for room: the caller must have made sure that the list can take one more
    // entry. Adding it as the last step means a failure leaves the list as it was.
    data->fEntries[data->fCount++] = entry;
    // The list gathers the low 16 category bits of its entries, which lets
    // TPageOutline_NextAttrOfCategory pass over whole lists.
    data->fCategory |= category & 0xFFFFu;
    TTree_UnlockItem(&self->fTree, list);
    if (TMarkupName_IsString(&entry.fName))
        self->fFlag |= TOVA_OUTLINE_STRINGNAMES;
    return true;
}

// Locks the list just long enough to read the count. The loops that use it then lock once per
// entry, so nothing of theirs is locked while names or strings are worked on.
int32_t ListCount(TPageOutline* self, tova_pix list)
{
    auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
    const int32_t count = data->fCount;
    TTree_UnlockItem(&self->fTree, list);
    return count;
}

}  // namespace

// The builder keeps its current list by pix only: holding it locked across the
// value stores would pin a page while the content string grows.
tova_bool TOutlineAttrBuilder_Begin(TOutlineAttrBuilder* builder, TPageOutline* outline, int32_t count)
{
    memset(builder, 0, sizeof(*builder));
    builder->fOutline = outline;
    // An element without attributes needs no list: this succeeds, and End then hands out nil.
    // Adding to such a builder fails.
    if (count <= 0)
        return tova_true;
    const int32_t capacity = count < TOVA_OUTLINE_ATTRLIST_MAX ? count : TOVA_OUTLINE_ATTRLIST_MAX;
    const tova_pix list = TPageOutline_NewAttrList(outline, capacity);
    if (list == tova_pix_nil)
        return tova_false;
    builder->fFirstPix = list;
    builder->fCurrentPix = list;
    builder->fCurrentCapacity = capacity;
    // What does not fit in the first list is kept for later ones. For a count of
    // TOVA_OUTLINE_ATTRLIST_MAX + 3, the first list is made full size and `fRest` is 3.
    builder->fRest = count - capacity;
    return tova_true;
}

namespace {

// Makes sure that the current list can take one more entry, chaining a new list when it is full.
// The builder holds the capacity itself, because ListCount tells just how many entries are used.
bool RoomForOne(TOutlineAttrBuilder* builder)
{
    TPageOutline* self = builder->fOutline;
    if (builder->fCurrentPix == tova_pix_nil) {
        TOVA_ASSERT(builder->fCurrentPix != tova_pix_nil);
        return false;
    }
    if (ListCount(self, builder->fCurrentPix) < builder->fCurrentCapacity)
        return true;
    const int32_t rest = builder->fRest;
    // More entries are being added than Begin was told of. This asserts and fails instead of
    // writing past the end of the list.
    TOVA_ASSERT(rest > 0);
    if (rest <= 0)
        return false;
    // The new list is sized by what is still expected: with `fRest` 3 it gets room for 3, and
    // `fRest` drops to 0 below.
    const int32_t capacity = rest < TOVA_OUTLINE_ATTRLIST_MAX ? rest : TOVA_OUTLINE_ATTRLIST_MAX;
    const tova_pix list = TPageOutline_NewAttrList(self, capacity);
    if (list == tova_pix_nil)
        return false;
    // The new list becomes the child of the full one, which is the order that every walk over a
    // chain here follows.
    TTree_ChainChildBefore(&self->fTree, builder->fCurrentPix, tova_pix_nil, list);
    builder->fRest -= capacity;
    builder->fCurrentPix = list;
    builder->fCurrentCapacity = capacity;
    return true;
}

}  // namespace

// Takes its own copy of the name, so the caller still has to tidy the one passed in. After a
// failure the entries added before are still there, and End is still needed to hand them over or
// drop them.
tova_bool TOutlineAttrBuilder_Add(TOutlineAttrBuilder* builder, const TMarkupName* name, const char* value,
                                  int32_t length, tova_bool raw, uint32_t category)
{
    if (!RoomForOne(builder))
        return tova_false;
    return FillEntry(builder->fOutline, builder->fCurrentPix, name, tova_pix_nil, value, length, raw != 0, category)
               ? tova_true
               : tova_false;
}

tova_bool TOutlineAttrBuilder_AddNS(TOutlineAttrBuilder* builder, const TMarkupName* name, const char* uri,
                                    int32_t uri_length, const char* prefix, int32_t prefix_length, const char* value,
                                    int32_t length, uint32_t category)
{
    // The namespace is settled before room is made, so a failure here does not chain a list that
    // would stay empty.
    const tova_pix ns = TPageOutline_Namespace(builder->fOutline, uri, uri_length, prefix, prefix_length);
    if (ns == tova_pix_nil)
        return tova_false;
    if (!RoomForOne(builder))
        return tova_false;
    return FillEntry(builder->fOutline, builder->fCurrentPix, name, ns, value, length, false, category) ? tova_true
                                                                                                         : tova_false;
}

// Hands the chain to the caller, or deletes it when `out_first` is null, which is the way to drop
// a half-built chain. The builder forgets its lists either way, so a second call cannot free them
// again.
void TOutlineAttrBuilder_End(TOutlineAttrBuilder* builder, tova_pix* out_first)
{
    builder->fCurrent = nullptr;
    if (out_first)
        *out_first = builder->fFirstPix;
    else if (builder->fFirstPix != tova_pix_nil)
        TPageOutline_DeleteAttrLists(builder->fOutline, builder->fFirstPix);
    builder->fFirstPix = tova_pix_nil;
    builder->fCurrentPix = tova_pix_nil;
}

// ---- Iterator ----------------------------------------------------------------------------------
tova_bool TOutlineAttrIter_Begin(TOutlineAttrIter* iter, TPageOutline* outline, tova_pix first)
{
    // After false the outline field is null, so TOutlineAttrIter_End can be called in any case and
    // does nothing.
    memset(iter, 0, sizeof(*iter));
    if (outline == nullptr || first == tova_pix_nil)
        return tova_false;
    iter->fOutline = outline;
    // The content string stays locked until End, because `fBase` and the value pointers handed out
    // by Next lie in it. The current list stays locked too.
    iter->fBase = TPageOutline_LockContent(outline);
    iter->fListPix = first;
    auto* list = static_cast<TOutlineAttrList*>(TTree_LockItem(&outline->fTree, first));
    iter->fCategory = list->fCategory;
    iter->fAt = list->fEntries;
    iter->fEnd = list->fEntries + list->fCount;
    return tova_true;
}

// Hands out entries in chain order, including those whose name was emptied, so callers should test
// TOutlineAttr_HasName. The entry pointer lies in the locked list and holds until Next moves to
// another list or End is called.
tova_bool TOutlineAttrIter_Next(TOutlineAttrIter* iter, TOutlineAttr** out_entry, const char** out_value,
                                int32_t* out_length)
{
    if (iter->fListPix == tova_pix_nil)
        return tova_false;
    TTree* tree = &iter->fOutline->fTree;
    // A loop and not a single test, because the next list may be empty as well.
    while (iter->fAt >= iter->fEnd) {
        // The child is looked up before the unlock. When there is none, the last list stays locked
        // for End to release, and further calls give false again.
        const tova_pix child = TTree_FirstChild(tree, iter->fListPix);
        if (child == tova_pix_nil)
            return tova_false;
        TTree_UnlockItem(tree, iter->fListPix);
        iter->fListPix = child;
        auto* list = static_cast<TOutlineAttrList*>(TTree_LockItem(tree, child));
        iter->fCategory = list->fCategory;
        iter->fAt = list->fEntries;
        iter->fEnd = list->fEntries + list->fCount;
    }
    TOutlineAttr* entry = iter->fAt++;
    iter->fEntry = entry;
    // A null value means that the attribute has none; an empty value has a pointer and length 0.
    iter->fValue = entry->fValueOffset >= 0 ? iter->fBase + entry->fValueOffset : nullptr;
    iter->fValueLength = entry->fValueLength;
    if (out_entry)
        *out_entry = entry;
    if (out_value)
        *out_value = iter->fValue;
    if (out_length)
        *out_length = iter->fValueLength;
    return tova_true;
}

void TOutlineAttrIter_End(TOutlineAttrIter* iter)
{
    if (iter->fOutline == nullptr)
        return;
    // Exactly one list is locked at a time, so this unlock and the content unlock undo everything
    // Begin and Next still hold. Clearing the outline makes a second call do nothing.
    if (iter->fListPix != tova_pix_nil)
        TTree_UnlockItem(&iter->fOutline->fTree, iter->fListPix);
    TPageOutline_UnlockContent(iter->fOutline);
    iter->fOutline = nullptr;
    iter->fListPix = tova_pix_nil;
}

// ---- Queries and edits -------------------------------------------------------------------------
tova_bool TPageOutline_AttrListHasRoom(TPageOutline* self, tova_pix list)
{
    // This tells whether the list is below the largest size, not whether its own block has a free
    // slot. TPageOutline_AddAttribute grows such a list by making a bigger one.
    return list != tova_pix_nil && ListCount(self, list) < TOVA_OUTLINE_ATTRLIST_MAX;
}

int32_t TPageOutline_AttributeCount(TPageOutline* self, tova_pix element)
{
    int32_t count = 0;
    for (tova_pix list = TPageOutline_AttrListPix(self, element); list != tova_pix_nil;
         list = TTree_FirstChild(&self->fTree, list)) {
        auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
        // Emptied entries are not counted, so the result can be less than the sum of the lists'
        // `fCount`.
        for (int32_t i = 0; i < data->fCount; ++i)
            if (TOutlineAttr_HasName(&data->fEntries[i]))
                ++count;
        TTree_UnlockItem(&self->fTree, list);
    }
    return count;
}

// Adds one attribute at the end of the chain. `last_list` must be the last list of this element's
// chain, or nil if the element has none; FindEntry gives just that through `out_list` when it
// finds nothing. The pix of the last list may change, so callers must not go on using the old one.
tova_bool TPageOutline_AddAttribute(TPageOutline* self, tova_pix element, tova_pix last_list, const char* uri,
                                    int32_t uri_length, const char* prefix, int32_t prefix_length,
                                    const TMarkupName* name, const char* value, int32_t length, uint32_t category)
{
    tova_pix ns = tova_pix_nil;
    if (uri != nullptr) {
        ns = TPageOutline_Namespace(self, uri, uri_length, prefix, prefix_length);
        if (ns == tova_pix_nil)
            return tova_false;
    }
    // A nil `last_list` is treated like a full one, which leads to the branch that makes a new
    // list for a single entry.
    const int32_t d = last_list != tova_pix_nil ? ListCount(self, last_list) : TOVA_OUTLINE_ATTRLIST_MAX;
    if (last_list != tova_pix_nil && d < TOVA_OUTLINE_ATTRLIST_MAX) {
        // A list is made with a fixed size, so growing means a new block. With 3 entries the new
        // list gets room for 4, takes over the 3 and then gets the new one.
        const tova_pix made = TPageOutline_NewAttrList(self, d + 1);
        if (made == tova_pix_nil)
            return tova_false;
        auto* src = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, last_list));
        auto* dst = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, made));
        // The entries move bit by bit with no new references to names or values, and the count and
        // category bits come along. From here until one list is removed, both refer to the same
        // strings.
        memcpy(static_cast<void*>(dst), src, size_t(TOutlineAttrList_Size(d)));
        TTree_UnlockItem(&self->fTree, made);
        TTree_UnlockItem(&self->fTree, last_list);
        if (!FillEntry(self, made, name, ns, value, length, false, category)) {
            // The old list still owns the entries, so the copy is removed without releasing them.
            TTree_Remove(&self->fTree, made);
            return tova_false;
        }
        // The parent has to be read before the old list is removed, as the new list goes in its
        // place.
        const tova_pix parent = TTree_Parent(&self->fTree, last_list);
        const tova_pix first = TPageOutline_AttrListPix(self, element);
        // The old list gives its entries away: remove it without releasing them.
        if (first == last_list) {
            TTree_Remove(&self->fTree, last_list);
            auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, element));
            // The old list was the head of the chain, so the element itself has to point to the
            // new one.
            item->uSimpleElement.fAttrPix = made;
            TTree_UnlockItem(&self->fTree, element);
        } else {
            TTree_Remove(&self->fTree, last_list);
            TTree_ChainChildBefore(&self->fTree, parent, tova_pix_nil, made);
        }
        return tova_true;
    }
    const tova_pix made = TPageOutline_NewAttrList(self, 1);
    if (made == tova_pix_nil)
        return tova_false;
    if (!FillEntry(self, made, name, ns, value, length, false, category)) {
        TTree_Remove(&self->fTree, made);
        return tova_false;
    }
    if (last_list != tova_pix_nil) {
        TTree_ChainChildBefore(&self->fTree, last_list, tova_pix_nil, made);
    } else {
        auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, element));
        const bool empty = item->uSimpleElement.fAttrPix == tova_pix_nil;
        if (empty)
            item->uSimpleElement.fAttrPix = made;
        TTree_UnlockItem(&self->fTree, element);
        // The element has attributes although the caller named no last list. Replacing the pointer
        // would lose the existing chain, so the new list is deleted and the call fails.
        if (!empty) {
            TOVA_ASSERT_MSG(empty, "item->uSimpleElement.fAttrPix == tova_pix_nil");
            TPageOutline_DeleteAttrLists(self, made);
            return tova_false;
        }
    }
    return tova_true;
}

// Gives the first named entry that matches; later ones with the same name are not seen. The offset
// is -1 for an attribute without a value, so true does not mean there is text to read. The rules
// for `name`, `length` and `ml` are those of TMarkupName_Matches.
tova_bool TPageOutline_FindAttribute(TPageOutline* self, tova_pix first, const char* name, int32_t length, int32_t ml,
                                     int32_t* out_offset, int32_t* out_length, const TOutlineItem* element,
                                     const char* content, int32_t* out_value_kind)
{
    const bool kind_ok = out_value_kind == nullptr || (element != nullptr && content != nullptr);
    TOVA_ASSERT_MSG(kind_ok, "TOVA_IF_THEN((out_attr_val_info != tova_nil), (in_elem != tova_nil && in_cont_str != "
                             "tova_nil))");
    // Working out the kind needs the element's name and the content text. Without them the request
    // is dropped and the search still runs.
    if (!kind_ok)
        out_value_kind = nullptr;
    for (tova_pix list = first; list != tova_pix_nil; list = TTree_FirstChild(&self->fTree, list)) {
        const int32_t count = ListCount(self, list);
        for (int32_t i = 0; i < count; ++i) {
            auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            const TOutlineAttr entry = data->fEntries[i];
            TTree_UnlockItem(&self->fTree, list);
            if (!TOutlineAttr_HasName(&entry) ||
                !TMarkupName_Matches(&entry.fName, name, length, ml, TOVA_MARKUPNAME_ATTR))
                continue;
            if (out_offset)
                *out_offset = entry.fValueOffset;
            if (out_length)
                *out_length = entry.fValueLength;
            if (out_value_kind) {
                // `content` must be the start of the content string, as entry offsets count from
                // there.
                const char* value = entry.fValueOffset >= 0 ? content + entry.fValueOffset : nullptr;
                *out_value_kind =
                    TMarkupName_AttrValueKind(&element->uSimpleElement.fName, &entry, value, entry.fValueLength);
            }
            return tova_true;
        }
    }
    return tova_false;
}

// Keeps two answers apart: `fPresent` says that the attribute exists, `fFound` that it has a
// value. An attribute without a value sets just the first, with length 0.
TOutlineAttrText::TOutlineAttrText(TPageOutline* outline, tova_pix element, const char* name) : fOutline(outline)
{
    int32_t offset = 0;
    if (!TPageOutline_GetAttribute(outline, element, name, int32_t(strlen(name)), -1, &offset, &fLength))
        return;
    fPresent = true;
    if (offset < 0) {
        fLength = 0;
        return;
    }
    fFound = true;
    // The content stays locked for the life of the object, so `fText` can be read until then. The
    // text is given by pointer and length; nothing here ends it with a zero byte.
    fText = TPageOutline_LockContent(outline) + offset;
}

TOutlineAttrText::~TOutlineAttrText()
{
    // `fFound` is set exactly when the constructor took the lock, so it decides whether there is
    // one to give back.
    if (fFound)
        TPageOutline_UnlockContent(fOutline);
}

tova_bool TPageOutline_GetAttribute(TPageOutline* self, tova_pix element, const char* name, int32_t length,
                                    int32_t ml, int32_t* out_offset, int32_t* out_length)
{
    if (element == tova_pix_nil)
        return tova_false;
    const int32_t id = TPageOutline_ItemTypeID(self, element);
    // TPageOutline_AttrListPix asserts on items that are no elements, so these are sorted out
    // first and simply give false.
    if (id != TOVA_OUTLINE_TYPEID_ELEMENT && id != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
        return tova_false;
    return TPageOutline_FindAttribute(self, TPageOutline_AttrListPix(self, element), name, length, ml, out_offset,
                                      out_length);
}

// Adds the attributes of `chain` that the element lacks; where both have a name, the element's own
// value stays. The chain belongs to the outline afterwards, linked in or deleted, and the caller
// must not use it again.
tova_bool TPageOutline_MergeAttributes(TPageOutline* self, tova_pix element, tova_pix chain)
{
    if (chain == tova_pix_nil)
        return tova_true;
    const tova_pix first = TPageOutline_AttrListPix(self, element);
    if (first == tova_pix_nil) {
        auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, element));
        // With nothing to compare, the whole chain is taken over as it is.
        item->uSimpleElement.fAttrPix = chain;
        TTree_UnlockItem(&self->fTree, element);
        return tova_true;
    }
    // Counts the entries that are new to the element. If the element has "a" and the chain brings
    // "a" and "b", "a" is emptied, `left` is 1 and the chain is linked in.
    int32_t left = 0;
    for (tova_pix list = chain; list != tova_pix_nil; list = TTree_FirstChild(&self->fTree, list)) {
        const int32_t count = ListCount(self, list);
        for (int32_t i = 0; i < count; ++i) {
            auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            TOutlineAttr entry = data->fEntries[i];
            TTree_UnlockItem(&self->fTree, list);
            if (!TOutlineAttr_HasName(&entry))
                continue;
            bool present = false;
            for (tova_pix own = first; own != tova_pix_nil && !present; own = TTree_FirstChild(&self->fTree, own)) {
                const int32_t own_count = ListCount(self, own);
                for (int32_t j = 0; j < own_count && !present; ++j) {
                    auto* mine = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, own));
                    const TOutlineAttr other = mine->fEntries[j];
                    TTree_UnlockItem(&self->fTree, own);
                    present = TOutlineAttr_HasName(&other) &&
                              TMarkupName_Equals(&other.fName, &entry.fName, TOVA_MARKUPNAME_ATTR);
                }
            }
            // Entries are compared with the element's own, not with each other: a name that occurs
            // twice in the chain stays there twice.
            if (!present) {
                ++left;
                continue;
            }
            // The entry goes empty; its value text stays in the content string.
            TMarkupName_Tidy(&entry.fName);
            data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            data->fEntries[i].fName.fValue = 0;
            TTree_UnlockItem(&self->fTree, list);
        }
    }
    // Nothing new came in, so the chain is dropped. The release goes by value offset, so the
    // values of the entries emptied above are freed here as well.
    if (left == 0) {
        TPageOutline_DeleteAttrLists(self, chain);
        return tova_true;
    }
    tova_pix last = first;
    // Finds the end of the element's chain, where the new lists go. The emptied entries come along
    // with them, which is one reason why readers test for a name.
    for (tova_pix next = TTree_FirstChild(&self->fTree, last); next != tova_pix_nil;
         next = TTree_FirstChild(&self->fTree, last))
        last = next;
    TTree_ChainChildBefore(&self->fTree, last, tova_pix_nil, chain);
    return tova_true;
}

// ---- Values, namespaces and the other lookups --------------------------------------------------
int32_t TMarkupName_AttrValueKind(const TMarkupName* element, const TOutlineAttr* entry, const char* text,
                                  int32_t length)
{
    // Zero is also the answer when the element's info has no proc for value kinds, so it cannot be
    // told apart from a zero given by the proc.
    if (!element->fInfo || !element->fInfo->fAttrValueKind)
        return 0;
    return element->fInfo->fAttrValueKind(element->fInfo, element->fValue, entry->fName.fInfo, entry->fName.fValue,
                                          text, length);
}

void TOutlineAttr_Clear(TOutlineAttr* entry, TPageOutline* outline)
{
    if (entry->fValueOffset >= 0)
        TPageOutline_FreeString(outline, entry->fValueOffset, entry->fValueLength);
    entry->fValueOffset = 0;
    entry->fValueLength = 0;
    // The entry keeps its slot and the list's `fCount` does not change; the empty name is what
    // makes later searches and counts pass over it.
    TMarkupName_Tidy(&entry->fName);
    entry->fNamespace = tova_pix_nil;
}

// `entry` lies in a list the caller keeps locked, so it stays put while the value is stored.
tova_bool TOutlineAttr_SetValue(TOutlineAttr* entry, TPageOutline* outline, const char* text, int32_t length)
{
    // A null `text` leaves these as they are, which turns the attribute into one without a value.
    int32_t off = -1, len = 0;
    if (text != nullptr &&
        !TPageOutline_StoreString(outline, text, length, TOVA_OUTLINE_STORE_KEEPSPACE, &off, &len))
        return tova_false;
    // The old value is freed after the new one is stored, so a failed store leaves the entry with
    // its old value.
    if (entry->fValueOffset >= 0)
        TPageOutline_FreeString(outline, entry->fValueOffset, entry->fValueLength);
    entry->fValueOffset = off;
    entry->fValueLength = len;
    return tova_true;
}

tova_bool TOutlineAttr_SetValueNS(TOutlineAttr* entry, TPageOutline* outline, const char* uri, int32_t uri_length,
                                  const char* prefix, int32_t prefix_length, const char* text, int32_t length)
{
    const tova_pix ns = TPageOutline_Namespace(outline, uri, uri_length, prefix, prefix_length);
    // The entry gets its namespace when the value is in place, so after a failure it keeps both
    // its old value and its old namespace.
    if (ns == tova_pix_nil || !TOutlineAttr_SetValue(entry, outline, text, length))
        return tova_false;
    entry->fNamespace = ns;
    return tova_true;
}

// Speaks of the entry that TOutlineAttrIter_Next gave last. Both results are nil before the first
// Next and for an entry without a namespace. They are taken straight from the namespace record,
// with no step here that adds a reference.
void TOutlineAttrIter_Namespace(TOutlineAttrIter* iter, TFixedString* out_uri, TFixedString* out_prefix)
{
    *out_uri = tova_handle_nil;
    *out_prefix = tova_handle_nil;
    if (!iter->fEntry || iter->fEntry->fNamespace == tova_pix_nil)
        return;
    TOutlineNamespace ns;
    TVarBag_CopyOut(&iter->fOutline->fTree.fBag, iter->fEntry->fNamespace, 0, sizeof(ns), &ns);
    *out_uri = ns.fURI;
    *out_prefix = ns.fPrefix;
}

namespace {

// Calls `test` with a copy of each entry; gives the index of the first it accepts, -1 otherwise.
template <typename Test>
int32_t FindEntry(TPageOutline* self, tova_pix first, int32_t* out_offset, int32_t* out_length, tova_pix* out_list,
                  Test test)
{
    // When nothing is found, `out_list` receives the last list of the chain, or nil for an empty
    // chain. That is the `last_list` TPageOutline_AddAttribute asks for, so a search can lead
    // straight to an add.
    tova_pix last = first;
    for (tova_pix list = first; list != tova_pix_nil; list = TTree_FirstChild(&self->fTree, list)) {
        last = list;
        const int32_t count = ListCount(self, list);
        for (int32_t i = 0; i < count; ++i) {
            auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            const TOutlineAttr entry = data->fEntries[i];
            TTree_UnlockItem(&self->fTree, list);
            if (!TOutlineAttr_HasName(&entry) || !test(entry))
                continue;
            if (out_offset)
                *out_offset = entry.fValueOffset;
            if (out_length)
                *out_length = entry.fValueLength;
            if (out_list)
                *out_list = list;
            // The index counts within the list given in `out_list`, not over the whole chain, so
            // the two belong together.
            return i;
        }
    }
    if (out_list)
        *out_list = last;
    return -1;
}

bool AttrTextIs(const TOutlineAttr& entry, const char* text, int32_t length, bool no_case)
{
    const char* own = nullptr;
    int32_t own_length = 0;
    if (!TMarkupName_LockString(&entry.fName, TOVA_MARKUPNAME_ATTR, &own, &own_length))
        return false;
    const bool same = SameText(own, own_length, text, length, no_case);
    TMarkupName_UnlockString(&entry.fName, TOVA_MARKUPNAME_ATTR);
    return same;
}

}  // namespace

// Ignores case whatever the name's info says, unlike TPageOutline_FindAttribute, which goes by the
// info's NOCASE flag. It does not look at namespaces either.
int32_t TPageOutline_FindAttrByText(TPageOutline* self, tova_pix first, const char* text, int32_t length,
                                    int32_t* out_offset, int32_t* out_length, tova_pix* out_list)
{
    return FindEntry(self, first, out_offset, out_length, out_list,
                     [&](const TOutlineAttr& entry) { return AttrTextIs(entry, text, length, true); });
}

// The local name has to match with its case, and the namespace is compared by URI; the prefix
// plays no part.
int32_t TPageOutline_FindAttrNS(TPageOutline* self, tova_pix first, const char* uri, int32_t uri_length,
                                const char* local, int32_t local_length, int32_t* out_offset, int32_t* out_length,
                                tova_pix* out_list)
{
    return FindEntry(self, first, out_offset, out_length, out_list, [&](const TOutlineAttr& entry) {
        if (!AttrTextIs(entry, local, local_length, false))
            return false;
        TOutlineNamespace ns = {tova_handle_nil, tova_handle_nil};
        if (entry.fNamespace != tova_pix_nil)
            TVarBag_CopyOut(&self->fTree.fBag, entry.fNamespace, 0, sizeof(ns), &ns);
        // An attribute without a URI matches when the caller asks for none, that is, with
        // `uri_length` 0 or less. One with a URI needs a non-empty `uri` that is equal to it.
        if (!ns.fURI)
            return uri_length <= 0;
        return uri_length > 0 && TFixedString_IsEqualSS(ns.fURI, uri, uri_length) != 0;
    });
}

tova_bool TPageOutline_GetAttributeNS(TPageOutline* self, tova_pix element, const char* uri, int32_t uri_length,
                                      const char* local, int32_t local_length, int32_t* out_offset,
                                      int32_t* out_length)
{
    if (element == tova_pix_nil)
        return tova_false;
    const int32_t id = TPageOutline_ItemTypeID(self, element);
    if (id != TOVA_OUTLINE_TYPEID_ELEMENT && id != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
        return tova_false;
    return TPageOutline_FindAttrNS(self, TPageOutline_AttrListPix(self, element), uri, uri_length, local,
                                   local_length, out_offset, out_length, nullptr) >= 0;
}

// Finds the next entry whose category shares a bit with `mask`, going on from the position in
// `io_list` and `io_index`. Those two are changed on a hit alone, so the caller can pass them back
// in to get the one after it.
tova_bool TPageOutline_NextAttrOfCategory(TPageOutline* self, uint32_t mask, const TMarkupName* element_name,
                                          tova_pix* io_list, int32_t* io_index, int32_t* out_offset,
                                          int32_t* out_length, int32_t* out_extra, uint32_t* out_category)
{
    TOVA_ASSERT_MSG(io_list != nullptr, "inout_attr_pix != tova_nil");
    if (io_list == nullptr)
        return tova_false;
    // The search goes on behind the last hit: an index of 2 starts at 3. A null pointer or a
    // negative index starts at 0, and every later list starts at 0 too.
    int32_t start = io_index && *io_index >= 0 ? *io_index + 1 : 0;
    for (tova_pix list = *io_list; list != tova_pix_nil; list = TTree_FirstChild(&self->fTree, list), start = 0) {
        auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
        const uint32_t category = data->fCategory;
        const int32_t count = data->fCount;
        TTree_UnlockItem(&self->fTree, list);
        // The gathered bits of the list may say more than its entries do, but not less for entries
        // added with their category, so a list without a shared bit can be passed over unread.
        if (!(category & mask))
            continue;
        for (int32_t i = start; i < count; ++i) {
            data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            const TOutlineAttr entry = data->fEntries[i];
            TTree_UnlockItem(&self->fTree, list);
            int32_t extra = 0;
            // The bits of the list are just a hint, so each entry is asked again by name.
            if (!(TMarkupName_Category(element_name, &entry, &extra) & mask))
                continue;
            *io_list = list;
            if (io_index)
                *io_index = i;
            if (out_offset)
                *out_offset = entry.fValueOffset;
            if (out_length)
                *out_length = entry.fValueLength;
            if (out_extra)
                *out_extra = extra;
            // This is the gathered value of the whole list, not the category of the entry found.
            if (out_category)
                *out_category = category;
            return tova_true;
        }
        // When the scan began in the middle, entries before `start` may still match, so the hint
        // has to stay.
        if (start == 0) {
            // A full scan without a hit: later searches may skip this list.
            data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            // Just the low 16 bits are cleared, the ones FillEntry sets. Bits 0x7 searched with
            // mask 0x3 become 0x4, so a later search for 0x4 still reads the list.
            data->fCategory &= ~(mask & 0xFFFFu);
            TTree_UnlockItem(&self->fTree, list);
        }
    }
    return tova_false;
}

// Starts at the element's first list when `io_list` is null or holds nil, so a caller sets it to
// nil to begin and passes both values back in to go on. They are left alone when nothing is found.
tova_bool TPageOutline_ElementNextAttrOfCategory(TPageOutline* self, tova_pix element, uint32_t mask,
                                                 tova_pix* io_list, int32_t* io_index, int32_t* out_offset,
                                                 int32_t* out_length, int32_t* out_extra, uint32_t* out_category)
{
    TOutlineItem item;
    // The copy covers the simple element part alone; the rest of `item` is not set and must not be
    // read.
    TVarBag_CopyOut(&self->fTree.fBag, element, 0, sizeof(TOutlineSimpleElement), &item);
    const int32_t id = item.uObject.fType->fID;
    if (id != TOVA_OUTLINE_TYPEID_ELEMENT && id != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
        return tova_false;
    tova_pix list = io_list && *io_list != tova_pix_nil ? *io_list : item.uSimpleElement.fAttrPix;
    // An index counts just together with the list it came from. Without a list it is ignored, so
    // an old value cannot make the search skip entries.
    int32_t index = io_list && *io_list != tova_pix_nil && io_index ? *io_index : -1;
    const tova_bool found = TPageOutline_NextAttrOfCategory(self, mask, &item.uSimpleElement.fName, &list, &index,
                                                            out_offset, out_length, out_extra, out_category);
    if (found) {
        if (io_list)
            *io_list = list;
        if (io_index)
            *io_index = index;
    }
    return found;
}

// With `ancestors` it climbs from the parent of `item` and gives the nearest match; otherwise it
// searches the items below and gives the first one in document order. `item` itself is not tested
// either way.
tova_bool TPageOutline_FindAncestorElement(TPageOutline* self, tova_pix item, const char* name, int32_t length,
                                           int32_t ml, tova_pix* out_element, tova_bool ancestors)
{
    *out_element = tova_pix_nil;
    const auto matches = [&](tova_pix pix) {
        TOutlineItem data;
        // Just the common head is copied until the type is known, since other kinds of items may
        // be smaller than an element record.
        TVarBag_CopyOut(&self->fTree.fBag, pix, 0, sizeof(TOutlineObject), &data);
        const int32_t id = data.uObject.fType->fID;
        if (id != TOVA_OUTLINE_TYPEID_ELEMENT && id != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
            return false;
        TVarBag_CopyOut(&self->fTree.fBag, pix, 0, sizeof(TOutlineSimpleElement), &data);
        return TMarkupName_Matches(&data.uSimpleElement.fName, name, length, ml, TOVA_MARKUPNAME_ELEMENT) != 0;
    };
    if (ancestors) {
        for (tova_pix at = TTree_Parent(&self->fTree, item); at != tova_pix_nil; at = TTree_Parent(&self->fTree, at)) {
            // This test goes before `matches`, so the topmost item ends the climb without being
            // tried.
            if (TTree_Parent(&self->fTree, at) == tova_pix_nil)
                break;  // the root itself is no element
            if (matches(at)) {
                *out_element = at;
                return tova_true;
            }
        }
        return tova_false;
    }
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, item, TOVA_DOWN);
    tova_pix pix = tova_pix_nil;
    int32_t dir = 0;
    for (;;) {
        TTreeTraverse_Next(&walk, &self->fTree, &pix, &dir);
        // The walk is over when it comes back up to `item`, which keeps the search inside that
        // subtree.
        if (pix == tova_pix_nil || TTreeTraverse_IsDone(&walk, item, TOVA_UP))
            return tova_false;
        // The walk passes an item going down and again coming up. Testing on the way down alone
        // tries each one once, parents before their children.
        if (dir == TOVA_DOWN && pix != item && matches(pix)) {
            *out_element = pix;
            return tova_true;
        }
    }
}

// Writes the whole chain as text for the caller, who receives the string; an empty chain gives an
// empty string. If memory runs out on the way, the loop stops and the string has just what was
// appended so far.
TString TPageOutline_AttributesText(TPageOutline* self, tova_pix first)
{
    TString string = String_NewSS(nullptr, 0);
    if (!string)
        return string;
    TStringCookie cookie;
    TStringCookie_Open(string, &cookie);
    bool ok = true;
    for (tova_pix list = first; list != tova_pix_nil && ok; list = TTree_FirstChild(&self->fTree, list)) {
        const int32_t count = ListCount(self, list);
        for (int32_t i = 0; i < count && ok; ++i) {
            auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            const TOutlineAttr entry = data->fEntries[i];
            TTree_UnlockItem(&self->fTree, list);
            const char* name = nullptr;
            int32_t name_length = 0;
            if (!TOutlineAttr_HasName(&entry) ||
                !TMarkupName_LockString(&entry.fName, TOVA_MARKUPNAME_ATTR, &name, &name_length))
                continue;
            // Name and value are copied before appending: the append may move blocks.
            const int32_t value_length = entry.fValueOffset >= 0 ? entry.fValueLength : 0;
            // Room for the name, the value and the 6 bytes put around them, with 2 to spare. For
            // the name "id" and the value "a1" the piece is id = "a1" and a space: 2 + 4 + 2 + 2 =
            // 10 bytes out of 12.
            char* piece = static_cast<char*>(tova_std_memory_alloc(name_length + value_length + 8));
            if (piece) {
                int32_t n = 0;
                memcpy(piece, name, size_t(name_length));
                n += name_length;
                memcpy(piece + n, " = \"", 4);
                n += 4;
                if (value_length > 0) {
                    const char* base = TPageOutline_LockContent(self);
                    memcpy(piece + n, base + entry.fValueOffset, size_t(value_length));
                    TPageOutline_UnlockContent(self);
                    n += value_length;
                }
                memcpy(piece + n, "\" ", 2);
                n += 2;
                // The name was locked until here because it was copied from the locked text; the
                // failure branch has to unlock it as well.
                TMarkupName_UnlockString(&entry.fName, TOVA_MARKUPNAME_ATTR);
                ok = TStringCookie_AppendSS(string, &cookie, piece, n);
                tova_std_memory_free(piece);
            } else {
                TMarkupName_UnlockString(&entry.fName, TOVA_MARKUPNAME_ATTR);
                ok = false;
            }
        }
    }
    TStringCookie_Close(string, &cookie);
    return string;
}
