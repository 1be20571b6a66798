// Trees (see tova_coll_tree.h).
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/coll/tova_coll_tree_links.h"

namespace tova2 {

namespace {

using Links = TTreeNodeLinks;

// Makes a node that belongs to no parent yet. It is its own previous and has no next, which is
// already the right form for an only child, so chaining it under a childless parent needs no
// change to its sibling links.
tova_pix NewNode(TTree* self, int32_t in_size, bool in_zero)
{
    void* holder = nullptr;
    const tova_pix pix = TVarBag_AllocHolder(&self->fBag, in_size, &holder);
    if (!pix)
        return tova_pix_nil;
    auto* links = static_cast<TTreeLinks*>(holder);
    links->fPrev = pix;
    links->fNext = links->fParent = links->fFirstChild = tova_pix_nil;
    // The size taken from the handle covers the links too, so they are subtracted; clearing the
    // full size from here would run past the holder.
    if (in_zero)
        tova_mem_fill(links + 1, 0, TOVA_PACKED_PIX_SIZE(pix) - int32_t(sizeof(TTreeLinks)));
    TVarBag_Unlocate(&self->fBag, pix);
    return pix;
}

}  // namespace

// The bag's header is the links, so each holder starts with them and the caller's data follows.
tova_bool TTree_Init(TTree* self)
{
    self->fRootPix = tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TTREE);
    return TVarBag_InitWithHeader(&self->fBag, int32_t(sizeof(TTreeLinks)));
}

// Drops all nodes at once, loose ones included, without walking the tree. The answer is always 0.
int32_t TTree_Reset(TTree* self)
{
    TVarBag_Reset(&self->fBag);
    self->fRootPix = tova_pix_nil;
    return 0;
}

tova_pix TTree_AddNode(TTree* self, int32_t in_size) { return NewNode(self, in_size, false); }
tova_pix TTree_AddZeroNode(TTree* self, int32_t in_size) { return NewNode(self, in_size, true); }

// Sibling links are circular backwards only: the first child's previous is the last child, while
// the last child's next is nil. A nil neighbour makes the node the first child. A node that has a
// parent is taken from it first, together with its subtree.
void TTree_ChainChildAfter(TTree* self, tova_pix in_parent_pix, tova_pix in_after_this, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_parent_pix, "TTree_ChainChildAfter(): Invalid pix.") return;
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_ChainChildAfter(): Invalid pix.") return;
    // This must come before the parent's first child is read, since the node may be that very
    // child.
    if (TTreeLinkParent(self, in_pix))
        TTree_Unchain(self, in_pix);
    Links parent(self, in_parent_pix);
    const tova_pix first = parent->fFirstChild;
    if (!first) {
        TOVA_ASSERT(in_after_this == tova_pix_nil);
        parent->fFirstChild = in_pix;
    } else {
        Links node(self, in_pix);
        tova_pix after = in_after_this;
        bool became_first = false;
        if (!after) {
            // With children A, B and a new X, the neighbour becomes B, the last. X then gets
            // previous B and next A, A gets previous X, and B's next stays nil, giving X, A, B.
            after = TTreeLinkPrev(self, first);
            parent->fFirstChild = in_pix;
            became_first = true;
        }
        Links holder_prev(self, after);
        TOVA_ASSERT(in_parent_pix == holder_prev->fParent);
        // A neighbour with a next sibling means a plain insertion in the middle, so neither end of
        // the chain changes.
        if (const tova_pix n = holder_prev->fNext) {
            node->fPrev = after;
            node->fNext = n;
            holder_prev->fNext = in_pix;
            Links(self, n)->fPrev = in_pix;
        } else {
            node->fPrev = after;
            if (became_first) {
                TOVA_ASSERT(holder_prev->fNext == tova_pix_nil);
                node->fNext = first;
            } else {
                node->fNext = tova_pix_nil;
                holder_prev->fNext = in_pix;
            }
            // The first child's previous is updated in both cases: after an append it names the
            // new last child, and after a prepend it is the old first child's ordinary link back.
            Links(self, first)->fPrev = in_pix;
        }
    }
    // Every path ends here, because the parent link is what marks the node as chained.
    Links(self, in_pix)->fParent = in_parent_pix;
}

// The mirror of TTree_ChainChildAfter: a nil neighbour appends the node as the last child.
void TTree_ChainChildBefore(TTree* self, tova_pix in_parent_pix, tova_pix in_before_this, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_parent_pix, "TTree_ChainChildBefore(): Invalid pix.") return;
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_ChainChildBefore(): Invalid pix.") return;
    if (TTreeLinkParent(self, in_pix))
        TTree_Unchain(self, in_pix);
    Links parent(self, in_parent_pix);
    const tova_pix first = parent->fFirstChild;
    if (!first) {
        TOVA_ASSERT(in_before_this == tova_pix_nil);
        parent->fFirstChild = in_pix;
    } else {
        Links node(self, in_pix);
        tova_pix before = in_before_this;
        const bool appending = !before;
        bool became_first = false;
        if (before == first) {
            parent->fFirstChild = in_pix;
            became_first = true;
        } else if (!before) {
            // The first child stands in as neighbour, since its previous link names the last
            // child, after which the node goes.
            before = first;
        }
        Links holder_next(self, before);
        TOVA_ASSERT(in_parent_pix == holder_next->fParent);
        // This is read before the link is overwritten. It is the last child when appending or
        // prepending, otherwise the sibling just before.
        const tova_pix q = holder_next->fPrev;
        node->fPrev = q;
        holder_next->fPrev = in_pix;
        Links holder_prev(self, q);
        if (appending) {
            node->fNext = tova_pix_nil;
            holder_prev->fNext = in_pix;
        } else {
            node->fNext = before;
            // For a new first child q is the last child, whose next must stay nil to end the
            // chain.
            if (!became_first)
                holder_prev->fNext = in_pix;
            else
                TOVA_ASSERT(holder_prev->fNext == tova_pix_nil);
        }
    }
    Links(self, in_pix)->fParent = in_parent_pix;
}

// Detaches a node with its subtree intact. A root has no parent link, so only the tree's root is
// cleared; a loose node is left as it is.
void TTree_Unchain(TTree* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_Unchain(): Invalid pix.") return;
    Links node(self, in_pix);
    const tova_pix p = node->fParent;
    if (!p) {
        if (self->fRootPix == in_pix)
            self->fRootPix = tova_pix_nil;
        return;
    }
    Links parent(self, p);
    const tova_pix next = node->fNext;
    const tova_pix prev = node->fPrev;
    // The first child's previous is the last child, so its next must not be written; the parent's
    // link moves on instead.
    if (parent->fFirstChild == in_pix)
        parent->fFirstChild = next;
    else
        Links(self, prev)->fNext = next;
    // Removing A from A, B, C gives B the previous C. Removing C has no next, so A, the first,
    // gets B as the new last. When no child is left there is nothing to mend.
    if (const tova_pix first = parent->fFirstChild)
        Links(self, next ? next : first)->fPrev = prev;
    // Back to the state NewNode gives, so the node can be chained again.
    node->fNext = tova_pix_nil;
    node->fPrev = in_pix;
    node->fParent = tova_pix_nil;
}

tova_bool TTree_IsChained(TTree* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_IsChained(): Invalid pix.") return tova_false;
    // The root has no parent, so it needs a test of its own.
    return (TTreeLinkParent(self, in_pix) || self->fRootPix == in_pix) ? tova_true : tova_false;
}

tova_pix TTree_Parent(TTree* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_Parent(): Invalid pix.") return tova_pix_nil;
    return TTreeLinkParent(self, in_pix);
}

tova_pix TTree_FirstChild(TTree* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_FirstChild(): Invalid pix.") return tova_pix_nil;
    return TTreeLinkFirst(self, in_pix);
}

// One step from the first child, whatever the number of children.
tova_pix TTree_LastChild(TTree* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_LastChild(): Invalid pix.") return tova_pix_nil;
    const tova_pix first = TTreeLinkFirst(self, in_pix);
    return first ? TTreeLinkPrev(self, first) : tova_pix_nil;
}

tova_pix TTree_Next(TTree* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_Next(): Invalid pix.") return tova_pix_nil;
    return TTreeLinkNext(self, in_pix);
}

tova_pix TTree_Prev(TTree* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_Prev(): Invalid pix.") return tova_pix_nil;
    Links node(self, in_pix);
    // The first child's previous link is the last child and a loose node's is itself; neither is a
    // real previous sibling.
    if (!node->fParent || TTreeLinkFirst(self, node->fParent) == in_pix)
        return tova_pix_nil;
    return node->fPrev;
}

// The old root is detached but not freed, so its nodes stay in the bag and their handles remain
// valid.
void TTree_SetRoot(TTree* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_SetRoot(): Invalid pix.") return;
    if (self->fRootPix)
        TTree_Unchain(self, self->fRootPix);
    self->fRootPix = in_pix;
}

void TTree_Remove(TTree* self, tova_pix in_pix)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_Remove(): Invalid pix.") return;
    // Children first, in order, each before its next sibling, as a recursion
    // over the subtree would; a loop, so that no depth of nesting can use up
    // the stack. Freeing a first child makes its next sibling the first.
    tova_pix pix = in_pix;
    for (;;) {
        // Goes down to a node without children before freeing anything. For P with children A and
        // B, where A has child A1, the order is A1, A, B, P.
        if (const tova_pix first = TTreeLinkFirst(self, pix)) {
            pix = first;
            continue;
        }
        // The parent must be read before unchaining clears it. For the starting node it is nil, so
        // the loop ends there and never climbs out of the subtree.
        const tova_pix parent = pix == in_pix ? tova_pix_nil : TTreeLinkParent(self, pix);
        if (TTree_IsChained(self, pix))
            TTree_Unchain(self, pix);
        TVarBag_FreeHolder(&self->fBag, pix);
        if (!parent)
            return;
        pix = parent;
    }
}

// Starts with the given node itself and stops before the root, which is not reported. Any answer
// other than 0 ends the walk, unlike in TTree_ForEach. The parent is read after the callback, so
// the callback must not free the node.
tova_bool TTree_VisitAncestors(TTree* self, tova_pix in_pix, TTreeForEachProc in_proc, void* in_user,
                               tova_pix* out_found)
{
    for (tova_pix pix = in_pix; pix && pix != self->fRootPix; pix = TTreeLinkParent(self, pix)) {
        void* data = TTree_LockItem(self, pix);
        const int32_t answer = in_proc ? in_proc(pix, TOVA_UP, data, in_user) : 0;
        if (data)
            TTree_UnlockItem(self, pix);
        if (answer) {
            if (out_found)
                *out_found = pix;
            return tova_true;
        }
    }
    if (out_found)
        *out_found = tova_pix_nil;
    return tova_false;
}

tova_bool TTree_ForEach(TTree* self, int32_t in_mode, tova_pix in_start, TTreeForEachProc in_proc, void* in_user,
                        tova_pix* out_found)
{
    // Without a procedure the call ends at once and out_found is not written.
    if (!in_proc)
        return tova_false;
    const tova_pix start = in_start ? in_start : self->fRootPix;
    if (in_mode == TOVA_TREE_FOREACH_ANCESTORS)
        return TTree_VisitAncestors(self, start, in_proc, in_user, out_found);
    if (start) {
        TTreeTraverse walk{start, TOVA_DOWN, 0};
        // The walk is over when it comes back up to the start, so siblings of the start are not
        // reached. fVisited starts at 0, which lets the first step run.
        while (!(walk.fVisited && walk.fPix == start && walk.fDirection == TOVA_UP)) {
            tova_pix pix = tova_pix_nil;
            int32_t direction = TOVA_UP;
            TTreeTraverse_Next(&walk, self, &pix, &direction);
            if (!pix)
                break;
            // In this mode a node is reported once, on the way down; its upward pass is skipped.
            if (in_mode == TOVA_TREE_FOREACH_DOWN && direction == TOVA_UP)
                continue;
            // Other modes pass nil data, so their callbacks must not read it.
            const bool with_data = in_mode == TOVA_TREE_FOREACH_DOWN || in_mode == TOVA_TREE_FOREACH_ALL;
            void* data = with_data ? TTree_LockItem(self, pix) : nullptr;
            const int32_t answer = in_proc(pix, direction, data, in_user);
            if (data)
                TTree_UnlockItem(self, pix);
            // Only 1 stops the walk and counts as found.
            if (answer == 1) {
                if (out_found)
                    *out_found = pix;
                return tova_true;
            }
            // An answer of 2 turns the walk upwards at this node, so it does not go down into the
            // node's children.
            if (answer == 2)
                walk.fDirection = TOVA_UP;
        }
    }
    if (out_found)
        *out_found = tova_pix_nil;
    return tova_false;
}

}  // namespace tova2
