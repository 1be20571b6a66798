// The link words of a tree node, for the tree's own files.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"

namespace tova2 {

// The links of a node, located for the scope; a node that cannot be reached
// reads as an unlinked one and takes no writes.
class TTreeNodeLinks {
public:
    TTreeNodeLinks(TTree* tree, tova_pix pix) : fTree(tree), fPix(pix)
    {
        fLinks = pix ? static_cast<TTreeLinks*>(TMemNode_LocateOffset(&tree->fBag.fNode, TOVA_PACKED_PIX_OFFSET(pix)))
                     : nullptr;
    }
    ~TTreeNodeLinks()
    {
        if (fLinks)
            TMemNode_UnlocateOffset(&fTree->fBag.fNode, TOVA_PACKED_PIX_OFFSET(fPix));
    }
    TTreeNodeLinks(const TTreeNodeLinks&) = delete;
    TTreeNodeLinks& operator=(const TTreeNodeLinks&) = delete;
    TTreeLinks* operator->() { return fLinks ? fLinks : &fNone; }

private:
    TTree* fTree;
    tova_pix fPix;
    TTreeLinks* fLinks;
    TTreeLinks fNone{};
};

inline tova_pix TTreeLinkPrev(TTree* t, tova_pix p) { return TTreeNodeLinks(t, p)->fPrev; }
inline tova_pix TTreeLinkNext(TTree* t, tova_pix p) { return TTreeNodeLinks(t, p)->fNext; }
inline tova_pix TTreeLinkParent(TTree* t, tova_pix p) { return TTreeNodeLinks(t, p)->fParent; }
inline tova_pix TTreeLinkFirst(TTree* t, tova_pix p) { return TTreeNodeLinks(t, p)->fFirstChild; }

}  // namespace tova2
