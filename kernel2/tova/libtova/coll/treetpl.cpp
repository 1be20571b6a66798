// Tree positions: depth and document order (see tova_coll_tree.h).
#include "tova/libtova/coll/tova_coll_tree_links.h"

namespace tova2 {

// Orders two tree positions, each a node with a direction, by climbing parent links until the two
// paths meet or stand side by side. Depth counts ancestors, so a root and a nil handle both give
// 0. The comparison uses both depths to bring the deeper node level first, then climbs in step and
// lets the sibling order decide.
int32_t TTree_Depth(TTree* self, tova_pix in_pix)
{
    int32_t depth = 0;
    for (tova_pix pix = in_pix ? TTreeLinkParent(self, in_pix) : tova_pix_nil; pix; pix = TTreeLinkParent(self, pix))
        ++depth;
    return depth;
}

int32_t TTree_ComparePosition(TTree* self, tova_pix in_pix1, int32_t in_dir1, tova_pix in_pix2, int32_t in_dir2)
{
    if (!in_pix1) {
        if (in_pix2)
            return TOVA_TREE_POSITION_APART;
        TOVA_ASSERT((in_pix1 != tova_pix_nil) || (in_pix2 != tova_pix_nil));
    }
    if (in_pix1 == in_pix2 && in_dir1 == in_dir2)
        return TOVA_TREE_POSITION_SAME;
    // Either one nil (or both, in different directions): nothing to order.
    if (!in_pix1 || !in_pix2)
        return TOVA_TREE_POSITION_APART;

    const int32_t pix1_gen = TTree_Depth(self, in_pix1);
    const int32_t pix2_gen = TTree_Depth(self, in_pix2);
    TOVA_ASSERT((pix1_gen >= 0) && (pix2_gen >= 0));
    tova_pix pp = in_pix1;
    tova_pix qq = in_pix2;
    {
        const bool first_below = pix1_gen > pix2_gen;
        const int32_t below_gen = first_below ? pix1_gen : pix2_gen;
        const int32_t above_gen = first_below ? pix2_gen : pix1_gen;
        TOVA_ASSERT((below_gen >= above_gen) && (above_gen >= 0));
        // A reference, so the climb moves pp or qq itself: depths 5 and 2 take three steps up.
        tova_pix& deeper = first_below ? pp : qq;
        for (int32_t n = below_gen; n > above_gen; --n)
            deeper = TTreeLinkParent(self, deeper);
    }
    if (pp == qq) {
        // One position is on the other's node or an ancestor of it.
        if (pix2_gen < pix1_gen)
            return in_dir2 == TOVA_DOWN ? TOVA_TREE_POSITION_AFTER : TOVA_TREE_POSITION_BEFORE;
        // Also decides two directions on one node: its TOVA_UP position comes after the other one.
        return in_dir1 == TOVA_UP ? TOVA_TREE_POSITION_AFTER : TOVA_TREE_POSITION_BEFORE;
    }
    for (;;) {
        const tova_pix p1 = TTreeLinkParent(self, pp);
        const tova_pix p2 = TTreeLinkParent(self, qq);
        // Both nodes are at one depth here, so running out of parents means they have different
        // roots.
        if (!p1 || !p2)
            return TOVA_TREE_POSITION_APART;
        if (p1 == p2)
            break;
        pp = p1;
        qq = p2;
        TOVA_ASSERT(pp != qq);
    }
    TOVA_ASSERT((pp != tova_pix_nil) && (qq != tova_pix_nil));
    // The walk only goes forward from pp, so not meeting qq means qq is the earlier sibling.
    for (tova_pix sibling = TTreeLinkNext(self, pp); sibling; sibling = TTreeLinkNext(self, sibling))
        if (sibling == qq)
            return TOVA_TREE_POSITION_BEFORE;
    return TOVA_TREE_POSITION_AFTER;
}

}  // namespace tova2
