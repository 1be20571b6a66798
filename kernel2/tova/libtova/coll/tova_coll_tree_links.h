// The link words of a tree node, for the tree's own files.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"

namespace tova2 {

// The links of a node, located for the scope.
class TTreeNodeLinks : public TMemNodeRecord<TTreeLinks> {
public:
    TTreeNodeLinks(TTree* tree, tova_pix pix)
        : TMemNodeRecord<TTreeLinks>(&tree->fBag.fNode, pix ? TOVA_PACKED_PIX_OFFSET(pix) : 0)
    {
    }
};

inline tova_pix TTreeLinkPrev(TTree* t, tova_pix p) { return TTreeNodeLinks(t, p)->fPrev; }
inline tova_pix TTreeLinkNext(TTree* t, tova_pix p) { return TTreeNodeLinks(t, p)->fNext; }
inline tova_pix TTreeLinkParent(TTree* t, tova_pix p) { return TTreeNodeLinks(t, p)->fParent; }
inline tova_pix TTreeLinkFirst(TTree* t, tova_pix p) { return TTreeNodeLinks(t, p)->fFirstChild; }

}  // namespace tova2
