// Trees: a variable bag whose holders carry a 16-byte link header in front of
// each node's data. Nodes are linked by handles, never by addresses, so the
// pages under them may move between calls.
//
// The backward sibling links are circular (a first child's previous is the
// last child), the forward ones end in nil; an unlinked node is its own
// previous. Nodes are made unlinked and then chained under a parent; a subtree
// moves with its root. A visit keeps the current node's page locked while it
// moves; a traversal steps through a subtree in document order, reporting
// every node on entering and on leaving.
#pragma once

#include "tova/libtova/coll/tova_coll_list.h"
#include "tova/libtova/coll/tova_coll_vbag.h"

namespace tova2 {

struct TTree {
    TVarBag fBag;  // header 16: the links
    tova_pix fRootPix;
};

struct TTreeLinks {
    tova_pix fPrev;        // a first child's: the last child; unlinked: the node itself
    tova_pix fNext;        // nil after the last child
    tova_pix fParent;      // nil for the root and unlinked nodes
    tova_pix fFirstChild;  // nil for a leaf
};
static_assert(sizeof(TTreeLinks) == 16);

// A position's direction: entering a node (before its children) or leaving it.
enum : int16_t { TOVA_UP = 0, TOVA_DOWN = 1 };

// TTree_ComparePosition's answers.
enum : int32_t {
    TOVA_TREE_POSITION_BEFORE = 0,
    TOVA_TREE_POSITION_AFTER = 1,
    TOVA_TREE_POSITION_SAME = 2,
    TOVA_TREE_POSITION_APART = 3,
};

// TTree_ForEach's modes: every step without data; entering steps with data;
// every step with data; the start and its ancestors below the root.
enum : int32_t {
    TOVA_TREE_FOREACH_NODATA = 0,
    TOVA_TREE_FOREACH_DOWN = 1,
    TOVA_TREE_FOREACH_ALL = 2,
    TOVA_TREE_FOREACH_ANCESTORS = 3,
};
// Answers 0 to go on, 1 to stop at the node, 2 (TTree_ForEach) to skip its children.
using TTreeForEachProc = int32_t (*)(tova_pix in_pix, int32_t in_direction, void* in_data, void* in_user);

tova_bool TTree_Init(TTree* self);
int32_t TTree_Reset(TTree* self);
// An unlinked node; its data is not cleared.
tova_pix TTree_AddNode(TTree* self, int32_t in_size);
tova_pix TTree_AddZeroNode(TTree* self, int32_t in_size);
// After nil: the node becomes the first child.
void TTree_ChainChildAfter(TTree* self, tova_pix in_parent_pix, tova_pix in_after_this, tova_pix in_pix);
// Before nil: the node becomes the last child.
void TTree_ChainChildBefore(TTree* self, tova_pix in_parent_pix, tova_pix in_before_this, tova_pix in_pix);
void TTree_Unchain(TTree* self, tova_pix in_pix);
tova_bool TTree_IsChained(TTree* self, tova_pix in_pix);
tova_pix TTree_Parent(TTree* self, tova_pix in_pix);
tova_pix TTree_FirstChild(TTree* self, tova_pix in_pix);
tova_pix TTree_LastChild(TTree* self, tova_pix in_pix);
tova_pix TTree_Next(TTree* self, tova_pix in_pix);
tova_pix TTree_Prev(TTree* self, tova_pix in_pix);
void TTree_SetRoot(TTree* self, tova_pix in_pix);
// Removes the node with its whole subtree and frees their holders.
void TTree_Remove(TTree* self, tova_pix in_pix);
// 1 when the callback stopped the walk (the node goes to `out_found`), else 0.
tova_bool TTree_ForEach(TTree* self, int32_t in_mode, tova_pix in_start, TTreeForEachProc in_proc, void* in_user,
                        tova_pix* out_found);
tova_bool TTree_VisitAncestors(TTree* self, tova_pix in_pix, TTreeForEachProc in_proc, void* in_user,
                               tova_pix* out_found);
int32_t TTree_ComparePosition(TTree* self, tova_pix in_pix1, int32_t in_dir1, tova_pix in_pix2, int32_t in_dir2);
int32_t TTree_Depth(TTree* self, tova_pix in_pix);
inline void* TTree_LockItem(TTree* self, tova_pix in_pix) { return TVarBag_LockItem(&self->fBag, in_pix); }
inline void TTree_UnlockItem(TTree* self, tova_pix in_pix) { TVarBag_UnlockItem(&self->fBag, in_pix); }

// ---- Visits and traversals -------------------------------------------------------------
// Each move answers the new current node's data, or nil with the visit left
// where it was.
tova_bool TTree_BeginVisit(TTree* self, tova_pix in_pix, TListVisit* inout_visit);
void TTree_CloseVisit(TTree* self, TListVisit* inout_visit);
void* TTree_VisitAt(TTree* self, tova_pix in_pix, TListVisit* inout_visit);
void* TTree_VisitNextSibling(TTree* self, TListVisit* inout_visit);
void* TTree_VisitPrevSibling(TTree* self, TListVisit* inout_visit);
void* TTree_VisitChild(TTree* self, TListVisit* inout_visit);
void* TTree_VisitLastChild(TTree* self, TListVisit* inout_visit);

// Started with fPix the start node, fDirection the wanted one (normally
// TOVA_DOWN) and fVisited 0; over when fVisited is 1, fPix the start and
// fDirection TOVA_UP.
struct TTreeTraverse {
    tova_pix fPix;
    int16_t fDirection;
    int16_t fVisited;
};

// 1 after stepping down into a first child, -1 after stepping up to a parent, else 0.
int32_t TTreeTraverse_Next(TTreeTraverse* self, TTree* in_tree, tova_pix* out_pix, int32_t* out_direction);
int32_t TTreeTraverse_Prev(TTreeTraverse* self, TTree* in_tree, tova_pix* out_pix, int32_t* out_direction);
// Right after an entering step: the next step leaves that node.
void TTreeTraverse_SkipSubtree(TTreeTraverse* self);
// Right after a leaving step: the next step leaves `in_parent`.
void TTreeTraverse_SkipToParent(TTreeTraverse* self, tova_pix in_parent);

struct TTreeTraverseVisit {
    TTree* fTree;
    TTreeTraverse fTraverse;
    TListVisit fVisit;
};

tova_bool TTreeTraverseVisit_Initialize(TTreeTraverseVisit* self, TTree* in_tree, tova_pix in_pix,
                                        int32_t in_direction);
void TTreeTraverseVisit_Close(TTreeTraverseVisit* self);
tova_bool TTreeTraverseVisit_Visited(TTreeTraverseVisit* self, tova_pix in_pix, int32_t in_direction);
int32_t TTreeTraverseVisit_Next(TTreeTraverseVisit* self, tova_pix* out_pix, int32_t* out_direction,
                                void** out_data);

}  // namespace tova2
