// Matching element patterns over the document tree.
#include "tova/libwww/layout/tova_element_pattern.h"

#include "tova/libwww/browser/tova_depot_style.h"

namespace tova2 {

namespace {

// An item on the SELF axis whose fNext leads back to itself would recurse at one node without end.
// HoldsAt refuses a continuation once 64 are open, and that branch then counts as not matching.
constexpr int32_t kMaxDepth = 64;

bool MatchFrom(TElementMatcher* m, int32_t index, tova_pix node);

// Reads the element's values from a rule lookup until one has the wanted name and type and agrees.
// An enum must be equal, while for bit flags one shared bit is enough: wanted 0x6 holds for 0x2. A
// value of the right name that disagrees does not end the search.
bool StyleHolds(TElementMatcher* m, const TStyleTuple* wanted, tova_pix node)
{
    if (!wanted || TPageOutline_KindOf(m->fTree, node) != TOVA_OUTLINE_TYPEID_ELEMENT) return false;
    if (wanted->fType != TOVA_STYLE_TUPLE_ENUM && wanted->fType != TOVA_STYLE_TUPLE_BITFLAG) return false;
    TCSSLookUpReader reader;
    TPageDepot_BeginRuleLookup(m->fDepot, m->fTree, node, 0, &reader);
    bool found = false;
    while (!found) {
        const TStyleTuple* t = TCSSLookUpReader_NextValue(&reader, tova_false, -1);
        if (!t) break;
        if (t->fName == wanted->fName && t->fType == wanted->fType)
            found = wanted->fType == TOVA_STYLE_TUPLE_ENUM ? t->fEnum == wanted->fEnum
                                                           : (t->uObject.fBits & wanted->uObject.fBits) != 0;
        // Runs for the matching value too, because found is tested only at the top of the loop.
        TCSSLookUpReader_Unlocate(&reader);
    }
    TPageDepot_EndRuleLookup(m->fDepot, &reader);
    return found;
}

// fNegate turns round the test alone, not the continuation in fNext. A negated style test
// therefore holds on a text node, where StyleHolds answers false.
bool TestHolds(TElementMatcher* m, const TElementPatternItem& item, tova_pix node)
{
    bool holds;
    switch (item.fTest) {
    case TOVA_PATTERN_TEST_TEXT: holds = TPageOutline_KindOf(m->fTree, node) == TOVA_OUTLINE_TYPEID_TEXT; break;
    case TOVA_PATTERN_TEST_ANY: holds = true; break;
    case TOVA_PATTERN_TEST_STYLE: holds = StyleHolds(m, item.uWanted.fTuple, node); break;
    default:
        holds = TPageOutline_KindOf(m->fTree, node) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                TOutlineItem_GetHTMLElementInfo(m->fTree, node) == item.uWanted.fElement;
        break;
    }
    return item.fNegate ? !holds : holds;
}

// The item's test at the node, then its continuation there.
bool HoldsAt(TElementMatcher* m, const TElementPatternItem& item, tova_pix node)
{
    // ParentOf gives nil above the root, and a nil node fails here even when the item is negated.
    if (!node || !TestHolds(m, item, node)) return false;
    if (item.fNext < 0) return true;
    if (m->fDepth >= kMaxDepth) return false;
    // Raised and lowered around the call, so fDepth counts continuations nested in each other, not
    // all those tried.
    ++m->fDepth;
    const bool holds = MatchFrom(m, item.fNext, node);
    --m->fDepth;
    return holds;
}

bool AnyChild(TElementMatcher* m, const TElementPatternItem& item, tova_pix node)
{
    TTree* tree = &m->fTree->fTree;
    for (tova_pix c = TTree_FirstChild(tree, node); c; c = TTree_Next(tree, c))
        if (HoldsAt(m, item, c)) return true;
    return false;
}

// Tests each child before going into its subtree. This recursion follows the depth of the tree and
// is not counted in fDepth.
bool AnyDescendant(TElementMatcher* m, const TElementPatternItem& item, tova_pix node)
{
    TTree* tree = &m->fTree->fTree;
    for (tova_pix c = TTree_FirstChild(tree, node); c; c = TTree_Next(tree, c))
        if (HoldsAt(m, item, c) || AnyDescendant(m, item, c)) return true;
    return false;
}

tova_pix ParentOf(TElementMatcher* m, tova_pix node)
{
    tova_pix parent = TTree_Parent(&m->fTree->fTree, node);
    while (parent && TPageOutline_KindOf(m->fTree, parent) == TOVA_OUTLINE_TYPEID_ELEMENT &&
           TOutlineItem_GetHTMLElementInfo(m->fTree, parent) == &cTova_IgnoredElementInfo)
        parent = TTree_Parent(&m->fTree->fTree, parent);
    return parent;
}

bool AlternativeHolds(TElementMatcher* m, const TElementPatternItem& item, tova_pix node)
{
    switch (item.fAxis) {
    case TOVA_PATTERN_AXIS_START: return HoldsAt(m, item, m->fStart);
    case TOVA_PATTERN_AXIS_SELF: return HoldsAt(m, item, node);
    case TOVA_PATTERN_AXIS_CHILD:
    case TOVA_PATTERN_AXIS_CHILD_WALK: return AnyChild(m, item, node);
    case TOVA_PATTERN_AXIS_DESCENDANT: return AnyDescendant(m, item, node);
    case TOVA_PATTERN_AXIS_PARENT: return HoldsAt(m, item, ParentOf(m, node));
    // Turns round the test and the continuation together: a child that passes the test but fails
    // at fNext does not count, and a node without children holds.
    case TOVA_PATTERN_AXIS_NO_CHILD: return !AnyChild(m, item, node);
    default: return false;
    }
}

// fAlternative links are an "or" and fNext links an "and". If item 0 has fAlternative 1 and fNext
// 2, the match needs item 0 and then item 2 at the node item 0 found, or else item 1 from the node
// given.
bool MatchFrom(TElementMatcher* m, int32_t index, tova_pix node)
{
    const TElementPattern* pattern = m->fPattern;
    // Each alternative once: a chain that loops back is cut where it repeats.
    for (int32_t i = index, steps = 0; i >= 0 && i < pattern->fCount && steps < pattern->fCount; ++steps) {
        const TElementPatternItem& item = pattern->fItems[i];
        if (AlternativeHolds(m, item, node)) return true;
        i = item.fAlternative;
    }
    return false;
}

}  // namespace

void TElementMatcher_Init(TElementMatcher* matcher, const TElementPattern* pattern, TPageOutline* tree,
                          TPageDepot* depot)
{
    matcher->fPattern = pattern;
    matcher->fDepot = depot;
    matcher->fTree = tree;
    matcher->fStart = tova_pix_nil;
    matcher->fDepth = 0;
}

// Sets the start node and the depth afresh, so one matcher can be used for node after node. An
// empty pattern matches nothing.
tova_bool TElementMatcher_Match(TElementMatcher* matcher, tova_pix node)
{
    matcher->fStart = node;
    matcher->fDepth = 0;
    if (!node || !matcher->fPattern || matcher->fPattern->fCount <= 0) return tova_false;
    return MatchFrom(matcher, 0, node) ? tova_true : tova_false;
}

}  // namespace tova2
