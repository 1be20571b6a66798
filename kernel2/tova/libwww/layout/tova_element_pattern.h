// Element patterns: small descriptions of page structures (an element, its
// children, descendants or parent, text nodes, computed style values) that
// the operator package recognises pages by.
#pragma once

#include "tova/libwww/layout/tova_cascade_neighbours.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

enum : int32_t {
    TOVA_PATTERN_AXIS_START = 0,       // the node the match started at
    TOVA_PATTERN_AXIS_SELF = 1,        // the current node
    TOVA_PATTERN_AXIS_CHILD = 2,       // some child
    TOVA_PATTERN_AXIS_DESCENDANT = 3,  // some node of the subtree, the node itself excluded
    TOVA_PATTERN_AXIS_PARENT = 4,      // the parent, ignored elements skipped
    TOVA_PATTERN_AXIS_CHILD_WALK = 5,  // some child, by a walk of the children
    TOVA_PATTERN_AXIS_NO_CHILD = 6,    // no child
};
enum : int32_t {
    TOVA_PATTERN_TEST_ELEMENT = -1,
    TOVA_PATTERN_TEST_TEXT = 0,
    TOVA_PATTERN_TEST_STYLE = 1,
    TOVA_PATTERN_TEST_ANY = 2,
};

struct TElementPatternItem {
    int32_t fAxis;
    int32_t fTest;
    int32_t fNegate;
    union {
        const TElementInfo* fElement;
        const TStyleTuple* fTuple;
    } uWanted;
    int32_t fAlternative;  // index of the next alternative, -1 none
    int32_t fNext;         // index of the item that must match next at the same node, -1 none
};

struct TElementPattern {
    int32_t fCount;
    const TElementPatternItem* fItems;
};

struct TElementMatcher {
    const TElementPattern* fPattern;
    TPageDepot* fDepot;
    TPageOutline* fTree;
    tova_pix fStart;
    int32_t fDepth;  // continuations open, bounded so that a looping pattern ends
};

void TElementMatcher_Init(TElementMatcher* matcher, const TElementPattern* pattern, TPageOutline* tree,
                          TPageDepot* depot);
tova_bool TElementMatcher_Match(TElementMatcher* matcher, tova_pix node);

}  // namespace tova2
