// Document tree: reading and changing the items that are made.
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_outline_item.h"
#include "tova/libwww/netdoc/tova_outline_private.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_memory.h"

using namespace outline_detail;

// ---- Reading and changing items --------------------------------------------------------------
tova_bool TPageOutline_HoldsItem(TPageOutline* self, tova_pix item)
{
    // A null outline, a nil item or a tree that has no root yet gives false before any walk
    // starts. The wanted item is not locked or read for the answer: the walk just compares pix
    // values, so a pix that was deleted earlier may still be asked about.
    if (!self || item == tova_pix_nil || TPageOutline_Root(self) == tova_pix_nil)
        return tova_false;
    // The walk reads only the items the tree holds: a freed one's block may be gone.
    tova_pix found = tova_pix_nil;
    (void)TTree_Walk(
        &self->fTree, TOVA_TREE_WALK_NODATA, TPageOutline_Root(self),
        [](TTree*, tova_pix at, int32_t, void*, void* user) { return at == *static_cast<tova_pix*>(user) ? 1 : 0; },
        &item, &found);
    // `found` starts as nil and `item` is known not to be nil here, so a walk that matches nothing
    // gives false.
    return found == item ? tova_true : tova_false;
}

// A nil pix asserts and gives -1 here. IsLeaf, ItemVariant and ItemSerial make no such test
// themselves and go straight to ReadObject.
int32_t TPageOutline_ItemTypeID(TPageOutline* self, tova_pix item)
{
    TOVA_ASSERT(item != tova_pix_nil);
    if (item == tova_pix_nil)
        return -1;
    return ReadObject(self, item).fType->fID;
}

// The answer comes from the type record, not from the tree: an element that happens to have no
// children is not a leaf for that reason.
tova_bool TPageOutline_IsLeaf(TPageOutline* self, tova_pix item)
{
    return (ReadObject(self, item).fType->fVariant & TOVA_OUTLINE_VARIANT_LEAF) ? tova_true : tova_false;
}

uint32_t TPageOutline_ItemVariant(TPageOutline* self, tova_pix item)
{
    return ReadObject(self, item).fType->fVariant;
}

int32_t TPageOutline_ItemSerial(TPageOutline* self, tova_pix item) { return ReadObject(self, item).fSerial; }

// Nil has two meanings: an element without attributes, or an item that is no element, which also
// asserts. The type ID is tested before the element fields are used, since they mean something
// just for element types.
tova_pix TPageOutline_AttrListPix(TPageOutline* self, tova_pix element)
{
    const TOutlineItem item = TPageOutline_CopyItem(self, element);
    TOVA_ASSERT(TOutline_IsElementID(item.uObject.fType->fID));
    return TOutline_IsElementID(item.uObject.fType->fID) ? item.uSimpleElement.fAttrPix : tova_pix_nil;
}

// The range is an offset and a length in the outline's content string, so the caller needs
// TPageOutline_LockContent to reach the characters. Both results stay untouched when the item is
// not a text type.
tova_bool TPageOutline_TextRange(TPageOutline* self, tova_pix pix, int32_t* out_offset, int32_t* out_length)
{
    const TOutlineItem item = TPageOutline_CopyItem(self, pix);
    if (!IsTextID(item.uObject.fType->fID))
        return tova_false;
    *out_offset = item.uText.fOffset;
    *out_length = item.uText.fLength;
    return tova_true;
}

// Stricter than TextRange: the type ID must be TEXT and neither the NBSP nor the SHY bit may be
// set, so CDATA sections and comments give false. The record is read in place, and everything
// needed from it is taken before the unlock.
tova_bool TPageOutline_PlainTextRange(TPageOutline* self, tova_pix pix, int32_t* out_offset, int32_t* out_length)
{
    const auto* item = static_cast<const TOutlineItem*>(TTree_LockItem(&self->fTree, pix));
    const TOutlineTypeRecord* type = item->uObject.fType;
    const bool plain = type->fID == TOVA_OUTLINE_TYPEID_TEXT &&
                       (type->fVariant & (TOVA_OUTLINE_VARIANT_NBSP | TOVA_OUTLINE_VARIANT_SHY)) == 0;
    if (plain) {
        *out_offset = item->uText.fOffset;
        *out_length = item->uText.fLength;
    }
    TTree_UnlockItem(&self->fTree, pix);
    return plain ? tova_true : tova_false;
}

// Points a text item at another range of the content string. No characters are copied or freed:
// the old range is handed back through the optional results, and what becomes of it is the
// caller's business.
void TPageOutline_SetTextRange(TPageOutline* self, tova_pix pix, int32_t offset, int32_t length,
                               int32_t* out_old_offset, int32_t* out_old_length)
{
    auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, pix));
    const int32_t id = item->uObject.fType->fID;
    TOVA_ASSERT(IsTextID(id));
    if (IsTextID(id)) {
        if (out_old_offset)
            *out_old_offset = item->uText.fOffset;
        if (out_old_length)
            *out_old_length = item->uText.fLength;
        item->uText.fOffset = offset;
        item->uText.fLength = length;
        // A TEXT item goes back to the plain record, so an NBSP or SHY variant does not carry over
        // to the new characters. Other text types keep their record.
        if (id == TOVA_OUTLINE_TYPEID_TEXT)
            item->uObject.fType = &kText;
    }
    TTree_UnlockItem(&self->fTree, pix);
}

// Joins the TEXT and CDATA children that lie directly under `pix`; deeper descendants are not
// entered and other children are passed over. The caller gets a string with TOVA_E_OK alone; on
// each error `out_string` stays nil. Text children that are all empty still give OK, with an empty
// string.
int32_t TPageOutline_GetText(TPageOutline* self, tova_pix pix, TString* out_string, uint32_t flags)
{
    *out_string = tova_vhandle_nil;
    tova_pix child = TTree_FirstChild(&self->fTree, pix);
    auto is_text = [&](tova_pix p) {
        const int32_t id = ReadObject(self, p).fType->fID;
        return id == TOVA_OUTLINE_TYPEID_TEXT || id == TOVA_OUTLINE_TYPEID_CDATASECTION;
    };
    // Looking for the first text child before making the string lets TOVA_E_NOTFOUND return with
    // nothing to clean up.
    while (child != tova_pix_nil && !is_text(child))
        child = TTree_Next(&self->fTree, child);
    if (child == tova_pix_nil)
        return TOVA_E_NOTFOUND;
    TString string = String_NewSS(nullptr, 0);
    if (!string)
        return TOVA_E_NOMEM;
    TStringCookie cookie;
    TStringCookie_Open(string, &cookie);
    bool appended = false;
    for (; child != tova_pix_nil; child = TTree_Next(&self->fTree, child)) {
        const TOutlineItem item = TPageOutline_CopyItem(self, child);
        const int32_t id = item.uObject.fType->fID;
        if (id != TOVA_OUTLINE_TYPEID_TEXT && id != TOVA_OUTLINE_TYPEID_CDATASECTION)
            continue;
        const tova_pix next = TTree_Next(&self->fTree, child);
        // A run is a row of neighbouring text children. For the children text, CDATA, element,
        // text the flag is false, true, not computed, true.
        const bool run_ends = next == tova_pix_nil || !is_text(next);
        // The piece is copied out before appending: the append may move the content string.
        int32_t len = item.uText.fLength;
        char* piece = nullptr;
        if (len > 0) {
            piece = static_cast<char*>(tova_std_memory_alloc(len));
            if (!piece) {
                TStringCookie_Close(string, &cookie);
                tova_std_vhandle_free(string);
                return TOVA_E_NOMEM;
            }
            const char* base = TPageOutline_LockContent(self);
            memcpy(piece, base + item.uText.fOffset, size_t(len));
            TPageOutline_UnlockContent(self);
        }
        const char* at = piece;
        bool ok = true;
        // An NBSP piece goes in as it is, whatever the trim and collapse flags say. It also sets
        // `appended`, so the piece after it keeps its leading spaces.
        if (item.uObject.fType->fVariant & TOVA_OUTLINE_VARIANT_NBSP) {
            ok = len == 0 || TStringCookie_AppendSS(string, &cookie, at, len);
        } else {
            if (flags & TOVA_OUTLINE_TEXT_TRIM) {
                // Leading space is cut until something has been appended. With the pieces "  " and
                // " a", the first shrinks to length 0 and leaves `appended` false, so the second
                // is cut too and the result is "a".
                if (!appended)
                    while (len > 0 && IsSpaceOrControl(uint8_t(*at))) {
                        ++at;
                        --len;
                    }
                // Trailing space is cut just at the end of a run, so the neighbours "a " and "b"
                // still join as "a b".
                if (run_ends)
                    while (len > 0 && IsSpaceOrControl(uint8_t(at[len - 1])))
                        --len;
            }
            if (len > 0) {
                if (flags & TOVA_OUTLINE_TEXT_COLLAPSE) {
                    char* collapsed = static_cast<char*>(tova_std_memory_alloc(len));
                    ok = collapsed != nullptr;
                    if (ok) {
                        // The append takes the count that WriteText gives back, not `len`, because
                        // collapsing can shorten the piece.
                        const int32_t n = WriteText(collapsed, at, len, 0, 1);
                        ok = TStringCookie_AppendSS(string, &cookie, collapsed, n);
                        tova_std_memory_free(collapsed);
                    }
                } else {
                    ok = TStringCookie_AppendSS(string, &cookie, at, len);
                }
            }
        }
        if (piece)
            tova_std_memory_free(piece);
        if (!ok) {
            TStringCookie_Close(string, &cookie);
            tova_std_vhandle_free(string);
            return TOVA_E_NOMEM;
        }
        if (len > 0)
            appended = true;
    }
    TStringCookie_Close(string, &cookie);
    *out_string = string;
    return TOVA_E_OK;
}

// Joins neighbouring plain text children whose ranges touch, without moving any characters. It
// goes from the last child to the first, so lengths add up leftwards: ranges 0+5, 5+3 and 8+2
// become 0+5 and 5+5, then 0+10.
void TPageOutline_MergeTexts(TPageOutline* self, tova_pix pix)
{
    tova_pix child = TTree_LastChild(&self->fTree, pix);
    while (child != tova_pix_nil) {
        // The previous sibling is fetched first, because `child` may be gone by the end of the
        // pass.
        const tova_pix prev = TTree_Prev(&self->fTree, child);
        if (prev == tova_pix_nil)
            break;
        const TOutlineItem a = TPageOutline_CopyItem(self, prev);
        const TOutlineItem b = TPageOutline_CopyItem(self, child);
        // Comparing with the kText record itself keeps out CDATA, comments and the NBSP and SHY
        // variants. A gap between the two ranges also prevents the join.
        if (a.uObject.fType == &kText && b.uObject.fType == &kText &&
            a.uText.fOffset + a.uText.fLength == b.uText.fOffset) {
            auto* item = static_cast<TOutlineItem*>(TTree_LockItem(&self->fTree, prev));
            item->uText.fLength += b.uText.fLength;
            TTree_UnlockItem(&self->fTree, prev);
            // TTree_Remove and not TPageOutline_DeleteItem: the characters now belong to `prev`
            // and must not be freed.
            TTree_Remove(&self->fTree, child);
        }
        child = prev;
    }
}

// Frees what the item owns outside its own block (name, attribute lists, strings) and then the
// item. Children are not dealt with here; TPageOutline_DeleteSubtree removes them first.
void TPageOutline_DeleteItem(TPageOutline* self, tova_pix pix)
{
    OUTLINE_CHECK(pix != tova_pix_nil, "in_node_pix != tova_pix_nil");
    if (pix == tova_pix_nil)
        return;
    // Working on a copy means that the item is not kept locked by this method while strings and
    // lists are freed.
    TOutlineItem item = TPageOutline_CopyItem(self, pix);
    switch (item.uObject.fType->fID) {
    case TOVA_OUTLINE_TYPEID_ELEMENT:
    case TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT:
        TMarkupName_Tidy(&item.uSimpleElement.fName);
        if (item.uSimpleElement.fAttrPix != tova_pix_nil)
            TPageOutline_DeleteAttrLists(self, item.uSimpleElement.fAttrPix);
        break;
    case TOVA_OUTLINE_TYPEID_TEXT:
    case TOVA_OUTLINE_TYPEID_COMMENT:
    case TOVA_OUTLINE_TYPEID_CDATASECTION:
        TPageOutline_FreeString(self, item.uText.fOffset, item.uText.fLength);
        break;
    case TOVA_OUTLINE_TYPEID_PI:
        TPageOutline_FreeString(self, item.uPI.fTargetOffset, item.uPI.fTargetLength);
        TPageOutline_FreeString(self, item.uPI.fDataOffset, item.uPI.fDataLength);
        break;
    case TOVA_OUTLINE_TYPEID_ROOT:
        break;
    default:
        OUTLINE_CHECK(false, "unknown item type");
        break;
    }
    TTree_Remove(&self->fTree, pix);
}

// Deletes children before their parents with a loop instead of recursion, so deep nesting costs no
// stack. For a top with children A and B the order is A, B, top.
void TPageOutline_DeleteSubtree(TPageOutline* self, tova_pix top)
{
    TTree* tree = &self->fTree;
    if (TTree_IsChained(tree, top))
        TTree_Unchain(tree, top);
    tova_pix at = top;
    while (at != tova_pix_nil) {
        const tova_pix child = TTree_FirstChild(tree, at);
        if (child != tova_pix_nil) {
            at = child;
            continue;
        }
        // The parent is read while `at` still exists. For `top` it is taken as nil, which ends the
        // loop.
        const tova_pix parent = at == top ? tova_pix_nil : TTree_Parent(tree, at);
        // Once the child is unchained, the parent's first child is the next sibling; when none is
        // left, the parent itself is deleted.
        if (parent != tova_pix_nil)
            TTree_Unchain(tree, at);
        TPageOutline_DeleteItem(self, at);
        at = parent;
    }
}

// Copies one item without its children and leaves it unchained; `source` and `dest` may be the
// same outline. `out_new` is nil on each failure, and root items are refused.
int32_t TPageOutline_CloneItem(TPageOutline* dest, TPageOutline* source, tova_pix pix, tova_pix* out_new)
{
    *out_new = tova_pix_nil;
    const TOutlineItem item = TPageOutline_CopyItem(source, pix);
    const int32_t id = item.uObject.fType->fID;
    if (id == TOVA_OUTLINE_TYPEID_ROOT)
        return TOVA_E_NOTSUPPORTED;
    if (IsTextID(id)) {
        int32_t off = 0, len = 0;
        if (!TPageOutline_CopyString(dest, source, item.uText.fOffset, item.uText.fLength, &off, &len))
            return TOVA_E_NOMEM;
        const tova_pix made = NewRanged(dest, id, item.uObject.fType, off, len, -1);
        if (made == tova_pix_nil) {
            // No item took over the copied text, so it has to be given back here.
            TPageOutline_FreeString(dest, off, len);
            return TOVA_E_NOMEM;
        }
        *out_new = made;
        return TOVA_E_OK;
    }
    if (id == TOVA_OUTLINE_TYPEID_PI) {
        int32_t toff = 0, tlen = 0, doff = 0, dlen = 0;
        if (!TPageOutline_CopyString(dest, source, item.uPI.fTargetOffset, item.uPI.fTargetLength, &toff, &tlen))
            return TOVA_E_NOMEM;
        if (!TPageOutline_CopyString(dest, source, item.uPI.fDataOffset, item.uPI.fDataLength, &doff, &dlen)) {
            TPageOutline_FreeString(dest, toff, tlen);
            return TOVA_E_NOMEM;
        }
        const tova_pix made = NewPIOver(dest, toff, tlen, doff, dlen, -1);
        if (made == tova_pix_nil)
            return TOVA_E_NOMEM;
        *out_new = made;
        return TOVA_E_OK;
    }
    if (!TOutline_IsElementID(id))
        return TOVA_E_NOTSUPPORTED;
    // The attribute chain, list by list.
    tova_pix first = tova_pix_nil;
    tova_pix last = tova_pix_nil;
    bool failed = false;
    // Each attribute list hangs as the first child of the one before it, so TTree_FirstChild steps
    // to the next list.
    for (tova_pix list = item.uSimpleElement.fAttrPix; list != tova_pix_nil && !failed;
         list = TTree_FirstChild(&source->fTree, list)) {
        auto* src = static_cast<TOutlineAttrList*>(TTree_LockItem(&source->fTree, list));
        const int32_t count = src->fCount;
        const uint32_t category = src->fCategory & 0xFFFFu;
        TTree_UnlockItem(&source->fTree, list);
        const tova_pix made = TPageOutline_NewAttrList(dest, count > 0 ? count : 1);
        if (made == tova_pix_nil) {
            failed = true;
            break;
        }
        if (last == tova_pix_nil)
            first = made;
        else
            TTree_ChainChildBefore(&dest->fTree, last, tova_pix_nil, made);
        last = made;
        for (int32_t i = 0; i < count; ++i) {
            // The entry is copied out and the lock given back before any name or string is copied,
            // as those steps can allocate in the same outline when `dest` equals `source`.
            auto* s = static_cast<TOutlineAttrList*>(TTree_LockItem(&source->fTree, list));
            const TOutlineAttr entry = s->fEntries[i];
            TTree_UnlockItem(&source->fTree, list);
            if (!TOutlineAttr_HasName(&entry))
                continue;
            TOutlineAttr copy = {{nullptr, 0}, -1, 0, tova_pix_nil};
            copy.fNamespace = entry.fNamespace;
            // A namespace pix refers to a record in one outline's own bag. It can be shared within
            // that outline but has to be made again for another.
            if (entry.fNamespace != tova_pix_nil && dest != source) {
                copy.fNamespace = RemakeNamespace(dest, source, entry.fNamespace);
                if (copy.fNamespace == tova_pix_nil) {
                    failed = true;
                    break;
                }
            }
            if (!TMarkupName_Copy(&copy.fName, &entry.fName)) {
                failed = true;
                break;
            }
            // A negative offset means that the attribute has no value; the copy then keeps the -1
            // it was set up with.
            if (entry.fValueOffset >= 0) {
                if (!TPageOutline_CopyString(dest, source, entry.fValueOffset, entry.fValueLength,
                                             &copy.fValueOffset, &copy.fValueLength)) {
                    // This name is not in a list yet, so the cleanup below could not find it.
                    TMarkupName_Tidy(&copy.fName);
                    failed = true;
                    break;
                }
            }
            if (TMarkupName_IsString(&copy.fName))
                dest->fFlag |= TOVA_OUTLINE_STRINGNAMES;
            auto* d = static_cast<TOutlineAttrList*>(TTree_LockItem(&dest->fTree, made));
            // The entry goes in when all its parts exist, so `fCount` covers complete entries and
            // DeleteAttrLists can clean up at any point. Nameless entries were skipped, so the new
            // list may hold fewer than its capacity.
            d->fEntries[d->fCount++] = copy;
            d->fCategory = category;
            TTree_UnlockItem(&dest->fTree, made);
        }
    }
    if (failed) {
        if (first != tova_pix_nil)
            TPageOutline_DeleteAttrLists(dest, first);
        return TOVA_E_NOMEM;
    }
    const tova_pix made = id == TOVA_OUTLINE_TYPEID_ELEMENT
                              ? TPageOutline_NewElement(dest, &item.uSimpleElement.fName, first, -1, 0)
                              : TPageOutline_NewSimpleElement(dest, &item.uSimpleElement.fName, first, -1);
    if (made == tova_pix_nil) {
        if (first != tova_pix_nil)
            TPageOutline_DeleteAttrLists(dest, first);
        return TOVA_E_NOMEM;
    }
    tova_pix ns = item.uSimpleElement.fNamespace;
    if (ns != tova_pix_nil && dest != source) {
        ns = RemakeNamespace(dest, source, ns);
        if (ns == tova_pix_nil) {
            // The new element already holds the attribute chain, so deleting it releases the lists
            // as well; freeing `first` too would release them twice.
            TPageOutline_DeleteItem(dest, made);
            return TOVA_E_NOMEM;
        }
    }
    auto* data = static_cast<TOutlineItem*>(TTree_LockItem(&dest->fTree, made));
    data->uSimpleElement.fNamespace = ns;
    TTree_UnlockItem(&dest->fTree, made);
    *out_new = made;
    return TOVA_E_OK;
}
