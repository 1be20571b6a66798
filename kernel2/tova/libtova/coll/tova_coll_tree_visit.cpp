// Tree visits and traversals (see tova_coll_tree.h).
#include "tova/libtova/coll/tova_coll_tree_links.h"

namespace tova2 {

namespace {

const TTreeLinks* HeldLinks(const TListVisit* inout_visit)
{
    return reinterpret_cast<const TTreeLinks*>(inout_visit->fItemHolder);
}

}  // namespace

tova_bool TTree_BeginVisit(TTree* self, tova_pix in_pix, TListVisit* inout_visit)
{
    *inout_visit = TListVisit{};
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_BeginVisit(): Invalid pix.") {}
    const tova_pix pix = in_pix ? in_pix : self->fRootPix;
    return pix ? TListVisit_Open(&self->fBag.fNode, pix, TOVA_PACKED_PIX_OFFSET(pix), inout_visit) : tova_false;
}

void TTree_CloseVisit(TTree*, TListVisit* inout_visit) { TListVisit_Close(inout_visit); }

void* TTree_VisitAt(TTree* self, tova_pix in_pix, TListVisit* inout_visit)
{
    TOVA_MEMNODE_PIX_OR(in_pix, "TTree_VisitAt(): Invalid pix.") return nullptr;
    uint8_t* holder = TListVisit_Move(&self->fBag.fNode, in_pix, TOVA_PACKED_PIX_OFFSET(inout_visit->fIndex),
                                      TOVA_PACKED_PIX_OFFSET(in_pix), inout_visit);
    return holder ? holder + self->fBag.fHeaderSize : nullptr;
}

void* TTree_VisitNextSibling(TTree* self, TListVisit* inout_visit)
{
    if (!inout_visit->fItemHolder || !HeldLinks(inout_visit)->fNext)
        return nullptr;
    return TTree_VisitAt(self, HeldLinks(inout_visit)->fNext, inout_visit);
}

void* TTree_VisitPrevSibling(TTree* self, TListVisit* inout_visit)
{
    if (!inout_visit->fItemHolder)
        return nullptr;
    const TTreeLinks* links = HeldLinks(inout_visit);
    if (!links->fParent || TTreeLinkFirst(self, links->fParent) == inout_visit->fIndex)
        return nullptr;
    return TTree_VisitAt(self, links->fPrev, inout_visit);
}

void* TTree_VisitChild(TTree* self, TListVisit* inout_visit)
{
    if (!inout_visit->fItemHolder || !HeldLinks(inout_visit)->fFirstChild)
        return nullptr;
    return TTree_VisitAt(self, HeldLinks(inout_visit)->fFirstChild, inout_visit);
}

void* TTree_VisitLastChild(TTree* self, TListVisit* inout_visit)
{
    if (!inout_visit->fItemHolder || !HeldLinks(inout_visit)->fFirstChild)
        return nullptr;
    return TTree_VisitAt(self, TTreeLinkPrev(self, HeldLinks(inout_visit)->fFirstChild), inout_visit);
}

namespace {

// One step forward (first child, next sibling) or backward (last child,
// previous sibling); both climb to the parent after the last sibling.
int32_t Step(TTreeTraverse* self, TTree* in_tree, tova_pix* out_pix, int32_t* out_direction, bool in_forward,
             const char* in_message)
{
    int32_t result = 0;
    TOVA_MEMNODE_PIX_AS(self->fPix, "TOVA_MEMNODE_DEBUG_VALID_PIX(in_tree, self->fPix)", in_message)
    {
        *out_pix = tova_pix_nil;
        *out_direction = self->fDirection;
        return 0;
    }
    if (!self->fVisited) {
        self->fVisited = 1;
    } else if (self->fDirection == TOVA_DOWN) {
        const tova_pix child =
            in_forward ? TTreeLinkFirst(in_tree, self->fPix) : TTree_LastChild(in_tree, self->fPix);
        if (child) {
            self->fPix = child;
            result = 1;
        } else {
            self->fDirection = TOVA_UP;
        }
    } else {
        const tova_pix sibling = in_forward ? TTreeLinkNext(in_tree, self->fPix) : TTree_Prev(in_tree, self->fPix);
        if (sibling) {
            self->fPix = sibling;
            self->fDirection = TOVA_DOWN;
        } else {
            self->fPix = TTreeLinkParent(in_tree, self->fPix);
            result = -1;
        }
        const tova_pix pix = self->fPix;
        TOVA_MEMNODE_PIX_AS(pix, "TOVA_MEMNODE_DEBUG_VALID_PIX(in_tree, pix)", in_message) {}
    }
    *out_pix = self->fPix;
    *out_direction = self->fDirection;
    return result;
}

}  // namespace

int32_t TTreeTraverse_Next(TTreeTraverse* self, TTree* in_tree, tova_pix* out_pix, int32_t* out_direction)
{
    return Step(self, in_tree, out_pix, out_direction, true, "TTreeTraverse_Next(): Invalid pix.");
}

int32_t TTreeTraverse_Prev(TTreeTraverse* self, TTree* in_tree, tova_pix* out_pix, int32_t* out_direction)
{
    return Step(self, in_tree, out_pix, out_direction, false, "TTreeTraverse_Prev(): Invalid pix.");
}

void TTreeTraverse_SkipSubtree(TTreeTraverse* self)
{
    TOVA_ASSERT(self->fDirection == TOVA_DOWN && self->fVisited);
    self->fDirection = TOVA_UP;
    self->fVisited = 0;
}

void TTreeTraverse_SkipToParent(TTreeTraverse* self, tova_pix in_parent)
{
    TOVA_ASSERT(self->fDirection == TOVA_UP && self->fVisited && in_parent);
    self->fPix = in_parent;
    self->fDirection = TOVA_UP;
    self->fVisited = 0;
}

tova_bool TTreeTraverseVisit_Initialize(TTreeTraverseVisit* self, TTree* in_tree, tova_pix in_pix,
                                        int32_t in_direction)
{
    TOVA_MEMNODE_PIX_AS(in_pix, "TOVA_MEMNODE_DEBUG_VALID_PIX(in_tree, in_pix)",
                        "TTreeTraverseVisit_Initialize(): Invalid pix.") {}
    self->fTree = in_tree;
    self->fTraverse = TTreeTraverse{in_pix, int16_t(in_direction), 0};
    return TTree_BeginVisit(in_tree, in_pix, &self->fVisit);
}

void TTreeTraverseVisit_Close(TTreeTraverseVisit* self)
{
    TTree_CloseVisit(self->fTree, &self->fVisit);
    self->fTree = nullptr;
}

tova_bool TTreeTraverseVisit_Visited(TTreeTraverseVisit* self, tova_pix in_pix, int32_t in_direction)
{
    TOVA_MEMNODE_PIX_AS(in_pix, "TOVA_MEMNODE_DEBUG_VALID_PIX(self->fTree, in_pix)",
                        "TTreeTraverseVisit_Visited(): Invalid pix.") {}
    const TTreeTraverse& t = self->fTraverse;
    return (t.fVisited && t.fPix == in_pix && t.fDirection == in_direction) ? tova_true : tova_false;
}

int32_t TTreeTraverseVisit_Next(TTreeTraverseVisit* self, tova_pix* out_pix, int32_t* out_direction,
                                void** out_data)
{
    const int32_t result = TTreeTraverse_Next(&self->fTraverse, self->fTree, out_pix, out_direction);
    void* data = *out_pix ? TTree_VisitAt(self->fTree, *out_pix, &self->fVisit) : nullptr;
    if (out_data)
        *out_data = data;
    TOVA_MEMNODE_PIX_AS(*out_pix, "TOVA_MEMNODE_DEBUG_VALID_PIX(self->fTree, *out_pix)",
                        "TTreeTraverseVisit_Next(): Invalid pix.") {}
    return result;
}

}  // namespace tova2
