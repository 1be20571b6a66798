// Tree: an ordered tree of variable-size items, each holder carrying its links.
//
// Items are named by pix and linked through a 16-byte header in front of
// their data. A visit keeps one page locked while it moves from item to item;
// the data address it hands out is valid until it moves or ends.
#pragma once

#include "tova/libtova/coll/tova_coll_vbag.h"

// When a caller learnt something of an item's ancestors (TTree_Ancestry).
struct TTreeAncestry {
    uint32_t fRegrafts, fLeavesLeft;
};

struct TTree {
    TVarBag fBag;  // first member; 16-byte user header
    tova_pix fRoot;
    // An item TTree_FirstChild found without children, no item having been
    // chained since (only a chain gives an item a child); nil when none. A
    // caller that asks after the same item at every step, and mostly finds it
    // empty, is answered without a page lock.
    tova_pix fChildless;
    // Counts the changes of the tree's shape (chains, unchains, a new root):
    // what a caller worked out from positions holds while it stands.
    uint32_t fChanges;
    // Counts the items taken from their parents (moved or removed): what a
    // caller knows of an item's ancestors holds while it stands.
    uint32_t fDetaches;
    // What an item's ancestors are changes for many items at once when an
    // item that has children leaves its parent or a parentless one that has
    // children is chained, or the tree is cleared: fRegrafts counts those. A
    // leaf that leaves (or is deleted) changes only its own: fLeavesLeft
    // counts those, fLeftLeaf names the last. See TTree_AncestorsHold.
    uint32_t fRegrafts;
    uint32_t fLeavesLeft;
    tova_pix fLeftLeaf;
    // The deep side of the last pair TTree_CompareOrder ordered by depths:
    // the item, its depth, and its ancestor at the other side's depth, while
    // the item's ancestors hold. An append deep in a nest is compared with
    // the same far item again and again; its next pair climbs only to the
    // item marked before, not to the root.
    struct {
        tova_pix fItem;
        int32_t fDepth;
        tova_pix fAbove;
        int32_t fAboveDepth;
        TTreeAncestry fWhen;
    } fDepthMark;
};

inline TTreeAncestry TTree_Ancestry(const TTree* self) { return {self->fRegrafts, self->fLeavesLeft}; }
// Whether `in_pix` has the ancestors it had at `in_when`: nothing moved that
// held others, and of the leaves that left, at most one, not the item itself.
// One leaf may leave between two appends deep in a nest (the one appended),
// and what an append learnt of the parent's ancestors serves the next.
inline bool TTree_AncestorsHold(const TTree* self, tova_pix in_pix, TTreeAncestry in_when)
{
    return in_pix && self->fRegrafts == in_when.fRegrafts &&
           (self->fLeavesLeft == in_when.fLeavesLeft ||
            (self->fLeavesLeft == in_when.fLeavesLeft + 1 && self->fLeftLeaf != in_pix));
}

// A hold of the tree's pages for the scope it lives in (see TVarBagHold); an
// outer hold in force serves instead.
struct TTreeHold {
    TVarBagHold fHold;
    explicit TTreeHold(TTree* tree) { TVarBag_BeginHold(&tree->fBag, &fHold); }
    ~TTreeHold() { TVarBag_EndHold(&fHold); }
    TTreeHold(const TTreeHold&) = delete;
    TTreeHold& operator=(const TTreeHold&) = delete;
};

// The link header at the start of every holder.
struct TTreeLinks {
    tova_pix fPrev;        // first child's names the last child; unlinked: itself
    tova_pix fNext;        // nil after the last child
    tova_pix fParent;
    tova_pix fFirstChild;
};
static_assert(sizeof(TTreeLinks) == 16);

enum : int16_t { TOVA_UP = 0, TOVA_DOWN = 1 };

// Shared in form with the list visit.
struct TTreeVisit {
    tova_pix fIndex;
    tova_handle fHandle;  // the page held, nil when nothing is held
    uint8_t* fItemHolder;
};

struct TTreeTraverse {
    tova_pix fPix;
    int16_t fDirection;
    int16_t fVisited;
};

struct TTreeTraverseVisit {
    TTree* fTree;
    TTreeTraverse fTraverse;
    TTreeVisit fVisit;
};

enum : int32_t {
    TOVA_TREE_ORDER_FIRST = 0,
    TOVA_TREE_ORDER_SECOND = 1,
    TOVA_TREE_ORDER_SAME = 2,
    TOVA_TREE_ORDER_NONE = 3,
};

enum : int32_t {
    TOVA_TREE_WALK_NODATA = 0,
    TOVA_TREE_WALK_DOWN = 1,
    TOVA_TREE_WALK_ALL = 2,
    TOVA_TREE_WALK_ANCESTORS = 3,
};
// Answer 1 stops the walk at the item; 2 skips the item's children.
using TTreeWalkProc = int32_t (*)(TTree* tree, tova_pix item, int32_t direction, void* data, void* user);
using TTreeTidyProc = void (*)(TTree* tree, tova_pix item, void* user);

tova_bool TTree_Initialize(TTree* self);
void TTree_Finalize(TTree* self);
void TTree_Clear(TTree* self);
tova_pix TTree_NewItem(TTree* self, int32_t in_size);
tova_pix TTree_NewZeroItem(TTree* self, int32_t in_size);
tova_pix TTree_DuplicateItem(TTree* self, tova_pix in_pix);
void TTree_ChainChildAfter(TTree* self, tova_pix in_parent_pix, tova_pix in_after_this, tova_pix in_pix);
void TTree_ChainChildBefore(TTree* self, tova_pix in_parent_pix, tova_pix in_before_this, tova_pix in_pix);
void TTree_Unchain(TTree* self, tova_pix in_pix);
tova_bool TTree_IsChained(TTree* self, tova_pix in_pix);
// Whether the item is the root or below it: kept by every chain, unchain and
// new root, so that it is answered without climbing the item's ancestors.
tova_bool TTree_IsRooted(TTree* self, tova_pix in_pix);
void TTree_SetRoot(TTree* self, tova_pix in_pix);
inline tova_pix TTree_Root(const TTree* self) { return self->fRoot; }
void TTree_Remove(TTree* self, tova_pix in_pix);
void TTree_TidyRemove(TTree* self, tova_pix in_pix, TTreeTidyProc in_tidy, void* in_user);
tova_pix TTree_Parent(TTree* self, tova_pix in_pix);
tova_pix TTree_FirstChild(TTree* self, tova_pix in_pix);
tova_pix TTree_Next(TTree* self, tova_pix in_pix);
tova_pix TTree_Prev(TTree* self, tova_pix in_pix);
tova_pix TTree_LastChild(TTree* self, tova_pix in_pix);
tova_bool TTree_IsDescendant(TTree* self, tova_pix in_pix, tova_pix in_other);
// The item after `in_pix` in document order (its first child, else the next
// sibling of it or of its nearest ancestor that has one) without leaving
// `in_top`'s subtree: nil past its last item. A nil top: the whole tree.
tova_pix TTree_NextInOrder(TTree* self, tova_pix in_pix, tova_pix in_top);
// The same, passing over `in_pix`'s children.
tova_pix TTree_NextPastChildren(TTree* self, tova_pix in_pix, tova_pix in_top);
int32_t TTree_Depth(TTree* self, tova_pix in_pix);
int32_t TTree_CompareOrder(TTree* self, tova_pix in_pix1, int32_t in_dir1, tova_pix in_pix2, int32_t in_dir2);
tova_bool TTree_Walk(TTree* self, int32_t in_mode, tova_pix in_start, TTreeWalkProc in_proc, void* in_user,
                     tova_pix* out_found);
inline void* TTree_LockItem(TTree* self, tova_pix in_pix) { return TVarBag_LockItem(&self->fBag, in_pix); }
inline void TTree_UnlockItem(TTree* self, tova_pix in_pix) { TVarBag_UnlockItem(&self->fBag, in_pix); }
// A record copied out of an item or into it, under one lock; a value-initialised
// record when the item cannot be reached.
template <typename T>
T TTree_ReadItem(TTree* self, tova_pix in_pix)
{
    T value{};
    if (void* data = TTree_LockItem(self, in_pix)) {
        __builtin_memcpy(&value, data, sizeof(T));
        TTree_UnlockItem(self, in_pix);
    }
    return value;
}
template <typename T>
void TTree_WriteItem(TTree* self, tova_pix in_pix, const T& in_value)
{
    if (void* data = TTree_LockItem(self, in_pix)) {
        __builtin_memcpy(data, &in_value, sizeof(T));
        TTree_UnlockItem(self, in_pix);
    }
}

tova_bool TTree_BeginVisit(TTree* self, tova_pix in_pix, TTreeVisit* io_visit);
void TTree_EndVisit(TTree* self, TTreeVisit* io_visit);
void* TTree_VisitAt(TTree* self, tova_pix in_pix, TTreeVisit* io_visit);
void* TTree_VisitRoot(TTree* self, TTreeVisit* io_visit);
void* TTree_VisitNext(TTree* self, TTreeVisit* io_visit);
void* TTree_VisitPrev(TTree* self, TTreeVisit* io_visit);
void* TTree_VisitParent(TTree* self, TTreeVisit* io_visit);
void* TTree_VisitFirstChild(TTree* self, TTreeVisit* io_visit);
void* TTree_VisitLastChild(TTree* self, TTreeVisit* io_visit);

void TTreeTraverse_Initialize(TTreeTraverse* self, tova_pix in_start, int32_t in_direction);
tova_bool TTreeTraverse_IsDone(const TTreeTraverse* self, tova_pix in_pix, int32_t in_direction);
int32_t TTreeTraverse_Next(TTreeTraverse* self, TTree* in_tree, tova_pix* out_pix, int32_t* out_direction);
int32_t TTreeTraverse_Prev(TTreeTraverse* self, TTree* in_tree, tova_pix* out_pix, int32_t* out_direction);
void TTreeTraverse_SkipChildren(TTreeTraverse* self);
void TTreeTraverse_ResumeAtParent(TTreeTraverse* self, tova_pix in_parent);
void TTreeTraverse_LastVisited(const TTreeTraverse* self, tova_pix* out_pix, int32_t* out_direction);

void TTreeTraverseVisit_Initialize(TTreeTraverseVisit* self, TTree* in_tree, tova_pix in_pix, int32_t in_direction);
void TTreeTraverseVisit_Finalize(TTreeTraverseVisit* self);
tova_bool TTreeTraverseVisit_Visited(TTreeTraverseVisit* self, tova_pix in_pix, int32_t in_direction);
int32_t TTreeTraverseVisit_Next(TTreeTraverseVisit* self, tova_pix* out_pix, int32_t* out_direction, void** out_data);
void TTreeTraverseVisit_LastVisited(TTreeTraverseVisit* self, tova_pix* out_pix, int32_t* out_direction,
                                    void** out_data);
void TTreeTraverseVisit_SkipChildren(TTreeTraverseVisit* self);
void TTreeTraverseVisit_ResumeAtParent(TTreeTraverseVisit* self, tova_pix in_parent);
