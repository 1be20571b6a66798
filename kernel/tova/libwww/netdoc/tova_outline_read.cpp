// Document tree: relations, reading positions, node lists and the dump.
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_outline_item.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_memory.h"

// ---- Relations -------------------------------------------------------------------------------
tova_bool TPageOutline_IsAncestorOf(TPageOutline* self, tova_pix ancestor, tova_pix item)
{
    // An item without children is the ancestor of itself alone: a script that
    // appends each new element to the one before asks this of a fresh element
    // against a parent as deep as the tree, and must not walk that chain.
    if (ancestor == tova_pix_nil)
        return tova_false;
    // Whether an item is in the document is asked at every change a script
    // makes: the tree keeps that of every item.
    if (ancestor == TTree_Root(&self->fTree))
        return item != tova_pix_nil && TTree_IsRooted(&self->fTree, item);
    if (!TTree_FirstChild(&self->fTree, ancestor))
        return ancestor == item ? tova_true : tova_false;
    // The climb starts at the item itself, so an item with children also counts as its own
    // ancestor, and a nil item gives false. The cost is the depth of the item.
    for (tova_pix at = item; at != tova_pix_nil; at = TTree_Parent(&self->fTree, at))
        if (at == ancestor)
            return tova_true;
    return tova_false;
}

// Walks back from b, so a == b gives true. With children A, B, C the pair (A, C) is found after
// two steps, while (C, A) runs off the front and gives false.
tova_bool TPageOutline_IsPrecedingSibling(TPageOutline* self, tova_pix a, tova_pix b)
{
    // Items under different parents can't meet on one sibling chain, so they are turned away
    // before the walk.
    if (a == tova_pix_nil || b == tova_pix_nil || TTree_Parent(&self->fTree, a) != TTree_Parent(&self->fTree, b))
        return tova_false;
    for (tova_pix at = b; at != tova_pix_nil; at = TTree_Prev(&self->fTree, at))
        if (at == a)
            return tova_true;
    return tova_false;
}

// Tells whether the siblings first to last may go under parent, in front of reference, without the
// tree closing into a ring. A nil reference names no sibling and skips the checks on it.
tova_bool TPageOutline_CanInsertRange(TPageOutline* self, tova_pix parent, tova_pix reference, tova_pix first,
                                      tova_pix last)
{
    if (reference != tova_pix_nil && TTree_Parent(&self->fTree, reference) != parent)
        return tova_false;
    if (TPageOutline_IsLeaf(self, parent))
        return tova_false;
    // An empty range passes, but only after the place itself has been checked.
    if (first == tova_pix_nil || last == tova_pix_nil)
        return tova_true;
    // The range is followed along the sibling links. If last doesn't come after first, the walk
    // ends at the final sibling and all items up to there are tested.
    for (tova_pix at = first; at != tova_pix_nil; at = TTree_Next(&self->fTree, at)) {
        // Because an item is its own ancestor here, this refuses parent itself in the range as
        // well as anything above it.
        if (TPageOutline_IsAncestorOf(self, at, parent))
            return tova_false;
        // The reference is a child of parent, and the ancestors of parent were refused just above,
        // so what is left to catch here is the reference lying in the range itself.
        if (reference != tova_pix_nil && TPageOutline_IsAncestorOf(self, at, reference))
            return tova_false;
        if (at == last)
            break;
    }
    return tova_true;
}

// Looks at the two ends alone, not at the items between them. A nil end means an empty range,
// which passes under any parent.
tova_bool TPageOutline_AreChildrenOf(TPageOutline* self, tova_pix parent, tova_pix a, tova_pix b)
{
    if (a == tova_pix_nil || b == tova_pix_nil)
        return tova_true;
    return TTree_Parent(&self->fTree, a) == parent && TTree_Parent(&self->fTree, b) == parent;
}

tova_bool TPageOutline_CanReplaceChild(TPageOutline* self, tova_pix parent, tova_pix first, tova_pix last,
                                       tova_pix old_child)
{
    if (old_child == tova_pix_nil || TTree_Parent(&self->fTree, old_child) != parent ||
        TPageOutline_IsLeaf(self, parent))
        return tova_false;
    if (last == tova_pix_nil || first == tova_pix_nil)
        return tova_true;
    for (tova_pix at = first; at != tova_pix_nil; at = TTree_Next(&self->fTree, at)) {
        // The ancestors of old_child are itself, parent and all above, so this one test refuses
        // both a range that holds the child to be replaced and one that would put parent inside
        // itself.
        if (TPageOutline_IsAncestorOf(self, at, old_child))
            return tova_false;
        if (at == last)
            break;
    }
    return tova_true;
}

tova_pix TPageOutline_FindEditorAncestor(TPageOutline* self, tova_pix item, tova_pix layout_item)
{
    // Without this, a nil layout item would match an element whose fEditorElement is nil.
    if (layout_item == tova_pix_nil)
        return tova_pix_nil;
    const tova_pix root = TTree_Root(&self->fTree);
    // The search begins at the parent, so the item itself is not a candidate, and it stops short
    // of the root.
    for (tova_pix at = TTree_Parent(&self->fTree, item); at != tova_pix_nil && at != root;
         at = TTree_Parent(&self->fTree, at)) {
        const TOutlineItem data = TPageOutline_CopyItem(self, at);
        // The type is tested first because fEditorElement is read through uElement; simple
        // elements are passed over.
        if (data.uObject.fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT && data.uElement.fEditorElement == layout_item)
            return at;
    }
    return tova_pix_nil;
}

// ---- Reading positions -----------------------------------------------------------------------
void TPageOutline_FirstUnreadable(TPageOutline* self, tova_pix* out_item, int32_t* out_direction)
{
    // One stored pair of item and direction serves both readers. With the hold flag set it is the
    // first unreadable position, otherwise the last readable one, and the other is worked out by a
    // single step of a depth-first walk.
    const tova_pix x = self->fUnreadablePix;
    const int32_t dir = self->fUnreadableDir;
    if (self->fFlag & TOVA_OUTLINE_HOLD_UNREADABLE) {
        *out_item = x;
        *out_direction = dir;
        return;
    }
    TOVA_ASSERT(dir == TOVA_DOWN || dir == TOVA_UP);
    if (x == tova_pix_nil) {
        *out_item = tova_pix_nil;
        *out_direction = TOVA_UP;
        return;
    }
    // Going down into x, the next position is its first child going down, or x itself going up
    // when it has no children.
    if (dir == TOVA_DOWN) {
        const tova_pix child = TTree_FirstChild(&self->fTree, x);
        *out_item = child != tova_pix_nil ? child : x;
        *out_direction = child != tova_pix_nil ? TOVA_DOWN : TOVA_UP;
        return;
    }
    // Once x is left going up, its next sibling is entered, or failing that the parent is left.
    // From the root this gives nil going up, the position past the end, which
    // TPageOutline_LastReadable turns back into the root going up.
    const tova_pix next = TTree_Next(&self->fTree, x);
    if (next != tova_pix_nil) {
        *out_item = next;
        *out_direction = TOVA_DOWN;
        return;
    }
    const tova_pix parent = TTree_Parent(&self->fTree, x);
    TOVA_ASSERT(parent != tova_pix_nil || x == TTree_Root(&self->fTree));
    *out_item = parent;
    *out_direction = TOVA_UP;
}

// The mirror of TPageOutline_FirstUnreadable: the same pair, stepped one place backwards when the
// hold flag is set.
void TPageOutline_LastReadable(TPageOutline* self, tova_pix* out_item, int32_t* out_direction)
{
    const tova_pix x = self->fUnreadablePix;
    const int32_t dir = self->fUnreadableDir;
    if (!(self->fFlag & TOVA_OUTLINE_HOLD_UNREADABLE)) {
        *out_item = x;
        *out_direction = dir;
        return;
    }
    TOVA_ASSERT(dir == TOVA_DOWN || dir == TOVA_UP);
    if (x == tova_pix_nil) {
        *out_item = TTree_Root(&self->fTree);
        *out_direction = TOVA_UP;
        return;
    }
    // With children A and B under P, the step back from B going down is A going up, and from A
    // going down it is P going down.
    if (dir == TOVA_DOWN) {
        const tova_pix prev = TTree_Prev(&self->fTree, x);
        if (prev != tova_pix_nil) {
            *out_item = prev;
            *out_direction = TOVA_UP;
        } else {
            *out_item = TTree_Parent(&self->fTree, x);
            *out_direction = TOVA_DOWN;
        }
        return;
    }
    // Before x is left, its last child was left; a childless x was just entered.
    const tova_pix last = TTree_LastChild(&self->fTree, x);
    *out_item = last != tova_pix_nil ? last : x;
    *out_direction = last != tova_pix_nil ? TOVA_UP : TOVA_DOWN;
}

TOutlineReadStep TPageOutline_BeginReadStep(TPageOutline* self, const int32_t* slice_pref)
{
    // No preference becomes -1, which TOutlineReadStep_SliceSpent takes as no time limit. The
    // reading limit is copied into the step here, so a later move of the tree's limit doesn't
    // change it.
    TOutlineReadStep step{tova_pix_nil, TOVA_DOWN, TPageOutline_Root(self), slice_pref ? *slice_pref : -1,
                          tovaGetTickCountPeer()};
    TPageOutline_LastReadable(self, &step.fLimit, &step.fLimitDirection);
    return step;
}

tova_bool TOutlineReadStep_SliceSpent(const TOutlineReadStep* step)
{
    // A slice of 0 is spent at the first check, since 0 ticks elapsed already reaches it; a
    // negative slice is not spent at all.
    return step->fSlice >= 0 && int32_t(tovaGetTickCountPeer() - step->fStarted) >= step->fSlice;
}

tova_bool TPageOutline_IsDOMReadableItem(TPageOutline* self, const TOutlineItem* item)
{
    // The limit is exclusive: with a limit of 10, serial 9 is readable and serial 10 is not.
    return item->uObject.fSerial < self->fDOMReadableLimit ? tova_true : tova_false;
}

tova_bool TPageOutline_IsDOMReadableNode(TPageOutline* self, tova_pix item)
{
    const TOutlineItem data = TPageOutline_CopyItem(self, item);
    return TPageOutline_IsDOMReadableItem(self, &data);
}

tova_bool TPageOutline_IsBeyondLimit(TPageOutline* self, tova_pix item)
{
    return TPageOutline_IsDOMReadableNode(self, item) ? tova_false : tova_true;
}

tova_pix TPageOutline_DOMFirstChild(TPageOutline* self, tova_pix item)
{
    const tova_pix child = TTree_FirstChild(&self->fTree, item);
    // An unreadable first child gives nil without a look at its later siblings. This rests on
    // readable children standing before unreadable ones.
    return child != tova_pix_nil && TPageOutline_IsDOMReadableNode(self, child) ? child : tova_pix_nil;
}

tova_pix TPageOutline_DOMLastChild(TPageOutline* self, tova_pix item)
{
    tova_pix child = TTree_LastChild(&self->fTree, item);
    // Unreadable children gather at the tail, so the search steps back over them to the last
    // readable one.
    while (child != tova_pix_nil && !TPageOutline_IsDOMReadableNode(self, child))
        child = TTree_Prev(&self->fTree, child);
    return child;
}

tova_pix TPageOutline_DOMNextSibling(TPageOutline* self, tova_pix item)
{
    const tova_pix next = TTree_Next(&self->fTree, item);
    return next != tova_pix_nil && TPageOutline_IsDOMReadableNode(self, next) ? next : tova_pix_nil;
}

tova_pix TPageOutline_DOMPrevSibling(TPageOutline* self, tova_pix item)
{
    const tova_pix prev = TTree_Prev(&self->fTree, item);
    // Nothing is filtered here; the order of the children must ensure that whatever stands before
    // an item is readable.
    TOVA_ASSERT(prev == tova_pix_nil || TPageOutline_IsDOMReadableNode(self, prev));
    return prev;
}

void TPageOutline_DOMAppendPoint(TPageOutline* self, tova_pix parent, tova_pix* out_parent, tova_pix* out_before)
{
    *out_parent = parent;
    tova_pix before = tova_pix_nil;
    // Finds the first item of the unreadable tail, so that appended items land after the readable
    // children and ahead of that tail. With serials 3, 5, 12, 14 and a limit of 10, the result is
    // the item with serial 12. Without a tail it stays nil.
    for (tova_pix child = TTree_LastChild(&self->fTree, parent);
         child != tova_pix_nil && !TPageOutline_IsDOMReadableNode(self, child);
         child = TTree_Prev(&self->fTree, child))
        before = child;
    *out_before = before;
}

// ---- Node lists ------------------------------------------------------------------------------
TOutlineNodeList* TOutlineNodeList_New(TPageOutline* outline)
{
    // The list record is plain memory, but its entries are items of the outline's own tree, kept
    // under a head item made here. The outline must therefore outlive the list.
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    auto* list = static_cast<TOutlineNodeList*>(tova_std_memory_zeroalloc(sizeof(TOutlineNodeList)));
    const tova_pix head = list ? TTree_NewZeroItem(&outline->fTree, 1) : tova_pix_nil;
    tova_memory_pop_from();
    // A record without a head is of no use to the other list functions, so the caller gets a
    // complete list or null.
    if (list && head == tova_pix_nil) {
        tova_std_memory_free(list);
        return nullptr;
    }
    if (list) {
        list->fHead = head;
        list->fOutline = outline;
    }
    return list;
}

tova_bool TOutlineNodeList_Append(TOutlineNodeList* list, tova_pix item)
{
    TOVA_ASSERT(item != tova_pix_nil);
    if (item == tova_pix_nil)
        return tova_false;
    TTree* tree = &list->fOutline->fTree;
    tova_memory_push_from(TOVA_MEMFROM_TDOCTREE);
    // The entry is a small item that stores the number of the listed node. The node is not moved
    // from its place in the document, and listing it twice simply makes two entries.
    const tova_pix entry = TTree_NewItem(tree, sizeof(tova_pix));
    tova_memory_pop_from();
    if (entry == tova_pix_nil)
        return tova_false;
    TVarBag_CopyIn(&tree->fBag, entry, 0, sizeof(item), &item);
    // Adding at the end leaves earlier indexes unchanged, which the position remembered by
    // TOutlineNodeList_NthNode depends on.
    TTree_ChainChildBefore(tree, list->fHead, tova_pix_nil, entry);
    ++list->fCount;
    return tova_true;
}

tova_pix TOutlineNodeList_NthNode(TOutlineNodeList* list, int32_t n)
{
    if (n < 0 || n >= list->fCount)
        return tova_pix_nil;
    TTree* tree = &list->fOutline->fTree;
    // Entries are chained, so the last one found is kept as a starting point. After index 5, index
    // 7 takes two steps; index 3 lies behind it and is counted from the first entry. Reading in
    // rising order thus costs one step per node.
    const bool resume = list->fAtEntry != tova_pix_nil && list->fAtIndex <= n;
    tova_pix entry = resume ? list->fAtEntry : TTree_FirstChild(tree, list->fHead);
    for (int32_t i = resume ? list->fAtIndex : 0; i < n && entry != tova_pix_nil; ++i)
        entry = TTree_Next(tree, entry);
    if (entry == tova_pix_nil)
        return tova_pix_nil;
    list->fAtEntry = entry;
    list->fAtIndex = n;
    tova_pix item = tova_pix_nil;
    TVarBag_CopyOut(&tree->fBag, entry, 0, sizeof(item), &item);
    return item;
}

void TOutlineNodeList_Delete(TOutlineNodeList* list)
{
    if (!list)
        return;
    // Must come before the free, because both the tree and the head are reached through the list.
    TTree_Remove(&list->fOutline->fTree, list->fHead);
    tova_std_memory_free(list);
}

// ---- Dump ------------------------------------------------------------------------------------
namespace {

void DumpRange(TPageOutline* self, const char* label, int32_t offset, int32_t length, int32_t depth)
{
    // At most 80 bytes are shown, which leaves the last of the 81 for the terminator.
    int32_t n = length < 80 ? length : 80;
    char text[81];
    if (n > 0) {
        // The bytes are copied out so that the content lock is released before any printing.
        const char* base = TPageOutline_LockContent(self);
        memcpy(text, base + offset, size_t(n));
        TPageOutline_UnlockContent(self);
    }
    text[n > 0 ? n : 0] = 0;
    // 72 columns less the indentation; deep items still show one byte per line.
    int32_t width = 72 - 2 * depth;
    // At depth 36 the width comes to 0 and deeper it is negative; the loop below would then not
    // move forward.
    if (width < 1)
        width = 1;
    tovaDebugPrintfPeer("%*s%s(", 2 * depth, "", label);
    // At depth 10 the width is 52, so 80 bytes print as a line of 52 and one of 28, both indented
    // by 20.
    for (int32_t at = 0; at < n; at += width) {
        if (at > 0)
            tovaDebugPrintfPeer("\n%*s", 2 * depth, "");
        const int32_t piece = n - at < width ? n - at : width;
        tovaDebugPrintfPeer("%.*s", piece, text + at);
    }
    tovaDebugPrintfPeer(")\n");
}

}  // namespace

void TPageOutline_DumpAttrList(TPageOutline* self, tova_pix attrs)
{
    // Further attribute lists hang as the first child of the one before. A slash is printed after
    // each list, so the dump shows where one ends.
    for (tova_pix list = attrs; list != tova_pix_nil; list = TTree_FirstChild(&self->fTree, list)) {
        auto* data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
        const int32_t count = data->fCount;
        TTree_UnlockItem(&self->fTree, list);
        for (int32_t i = 0; i < count; ++i) {
            // The list is locked anew for each entry and released once the entry is copied, so it
            // isn't held while the name and the content are locked.
            data = static_cast<TOutlineAttrList*>(TTree_LockItem(&self->fTree, list));
            const TOutlineAttr entry = data->fEntries[i];
            TTree_UnlockItem(&self->fTree, list);
            const char* name = nullptr;
            int32_t name_len = 0;
            if (!TOutlineAttr_HasName(&entry) ||
                !TMarkupName_LockString(&entry.fName, TOVA_MARKUPNAME_ATTR, &name, &name_len)) {
                // No name lock is held on this path, so going on without an unlock is right.
                tovaDebugPrintfPeer(" ?");
                continue;
            }
            const char* base = TPageOutline_LockContent(self);
            // A negative offset marks an attribute without a value; it is shown as an empty string
            // and the offset isn't added to the base.
            const int32_t vlen = entry.fValueOffset >= 0 ? entry.fValueLength : 0;
            tovaDebugPrintfPeer(" %.*s = \"%.*s\"", name_len, name, vlen, vlen ? base + entry.fValueOffset : "");
            TPageOutline_UnlockContent(self);
            TMarkupName_UnlockString(&entry.fName, TOVA_MARKUPNAME_ATTR);
        }
        tovaDebugPrintfPeer("/");
    }
}

void TPageOutline_Dump(TPageOutline* self)
{
    const tova_pix root = TTree_Root(&self->fTree);
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, root, TOVA_DOWN);
    tova_pix pix = tova_pix_nil;
    int32_t dir = 0;
    // Starts one below zero because entering the root raises it to 0; the root's children are then
    // at depth 1, indented by two columns.
    int32_t depth = -1;
    for (;;) {
        TTreeTraverse_Next(&walk, &self->fTree, &pix, &dir);
        if (pix == tova_pix_nil || TTreeTraverse_IsDone(&walk, root, TOVA_UP))
            break;
        // Leaving an item prints nothing and undoes the count made on entering it. The depth holds
        // only if childless items are also met in both directions.
        if (dir != TOVA_DOWN) {
            --depth;
            continue;
        }
        ++depth;
        const TOutlineItem item = TPageOutline_CopyItem(self, pix);
        const int32_t id = item.uObject.fType->fID;
        if (id == TOVA_OUTLINE_TYPEID_ROOT) {
            tovaDebugPrintfPeer("\n");
        } else if (TOutline_IsElementID(id)) {
            const char* name = "?";
            int32_t len = 1;
            // A name that can't be locked is shown as a question mark, and the unlock below is
            // skipped for it.
            const bool locked = TMarkupName_LockString(&item.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT, &name,
                                                       &len) != 0;
            tovaDebugPrintfPeer("%*s<%.*s", 2 * depth, "", len, locked ? name : "?");
            if (locked)
                TMarkupName_UnlockString(&item.uSimpleElement.fName, TOVA_MARKUPNAME_ELEMENT);
            // Both kinds of element are read through uSimpleElement, so the name and attribute
            // fields must lie at the same place in both.
            TPageOutline_DumpAttrList(self, item.uSimpleElement.fAttrPix);
            tovaDebugPrintfPeer(">\n");
        } else if (id == TOVA_OUTLINE_TYPEID_PI) {
            const char* base = TPageOutline_LockContent(self);
            tovaDebugPrintfPeer("%*s<?target=\"%.*s\" data=\"%.*s\"?>\n", 2 * depth, "", item.uPI.fTargetLength,
                                item.uPI.fTargetLength ? base + item.uPI.fTargetOffset : "", item.uPI.fDataLength,
                                item.uPI.fDataLength ? base + item.uPI.fDataOffset : "");
            TPageOutline_UnlockContent(self);
        } else {
            // Any type not handled so far, other than text and comment, gets the last label and is
            // read through uText.
            const char* label = id == TOVA_OUTLINE_TYPEID_TEXT      ? "#text"
                                : id == TOVA_OUTLINE_TYPEID_COMMENT ? "#comment"
                                                                    : "#cdata-section";
            DumpRange(self, label, item.uText.fOffset, item.uText.fLength, depth);
        }
    }
}
