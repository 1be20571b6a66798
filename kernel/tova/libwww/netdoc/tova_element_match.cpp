// Element match programs: steps of axes and tests evaluated over the document tree.
#include "tova/libwww/netdoc/tova_element_match.h"

#include <cstring>

#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

const TElementMatchStep* StepAt(const TElementMatcher* m, int32_t index)
{
    const TElementMatchProgram* program = m->fProgram;
    // An index outside the program, such as -1, means there is no step. That is how a chain of
    // continuations or alternatives ends.
    return program && index >= 0 && index < program->fCount ? &program->fSteps[index] : nullptr;
}

TTree* Tree(TElementMatcher* m) { return &m->fOutline->fTree; }

bool IsElement(TElementMatcher* m, tova_pix item)
{
    const int32_t type = TPageOutline_ItemTypeID(m->fOutline, item);
    return type == TOVA_OUTLINE_TYPEID_ELEMENT || type == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT;
}

const THTMLElementInfo* RecordOf(TElementMatcher* m, tova_pix element)
{
    TOutlineItem item;
    std::memset(&item, 0, sizeof(item));
    // Copies only the simple element's part of the item; the zeroing above gives the remaining
    // fields a defined value.
    TVarBag_CopyOut(&Tree(m)->fBag, element, 0, sizeof(TOutlineSimpleElement), &item);
    return TOutlineItem_HTMLRecord(&item);
}

bool IsKnownHTMLElement(TElementMatcher* m, tova_pix item)
{
    if (!IsElement(m, item))
        return false;
    const THTMLElementInfo* record = RecordOf(m, item);
    // An element can lack a record or carry the shared unknown one, and neither counts as known.
    return record && record != HTMLElementInfo_Unknown();
}

// The item's enclosing items up to (not including) the root.
tova_pix Up(TElementMatcher* m, tova_pix item)
{
    const tova_pix parent = TTree_Parent(Tree(m), item);
    return parent == TPageOutline_Root(m->fOutline) ? tova_pix_nil : parent;
}

bool Test(TElementMatcher* m, const TElementMatchStep& step, tova_pix item)
{
    switch (step.fTest) {
    case TOVA_ELEMMATCH_TEST_TEXT: return TPageOutline_ItemTypeID(m->fOutline, item) == TOVA_OUTLINE_TYPEID_TEXT;
    case TOVA_ELEMMATCH_TEST_STYLE:
        // Without style procedures the test is false, so a step with fNegate passes for any item.
        return IsElement(m, item) && m->fStyles && m->fStyles->fProcs && m->fStyles->fProcs->fHasDeclaration &&
               m->fStyles->fProcs->fHasDeclaration(m->fStyles, m->fOutline, item,
                                                   static_cast<const TElementMatchStyle*>(step.fArg));
    case TOVA_ELEMMATCH_TEST_TRUE: return true;
    case TOVA_ELEMMATCH_TEST_FALSE: return false;
    default:
        // Elements the parser implied (or made as markers) are no match for a name.
        return IsElement(m, item) &&
               !(TPageOutline_ItemVariant(m->fOutline, item) &
                 (TOVA_OUTLINE_VARIANT_IMPLICIT | TOVA_OUTLINE_VARIANT_LEAF)) &&
               RecordOf(m, item) == step.fArg;
    }
}

bool Evaluate(TElementMatcher* m, int32_t index, tova_pix item, int32_t depth);

// The item passes the step's test (inverted with fNegate) and its continuation.
bool Passes(TElementMatcher* m, const TElementMatchStep& step, tova_pix item, int32_t depth)
{
    // The test result must differ from fNegate: a true test fails a negated step, and a false one
    // passes it.
    if (Test(m, step, item) == (step.fNegate != 0))
        return false;
    return !StepAt(m, step.fNextStep) || Evaluate(m, step.fNextStep, item, depth + 1);
}

// Programs are constant data, but a step that names itself as its own
// continuation on the same item would never end: the depth stops it.
constexpr int32_t kMaxDepth = 256;

// Collects candidates along the step's axis and accepts the first whose test and continuation both
// succeed, so a failed continuation moves on to the next candidate. `depth` counts nested steps,
// not levels of the tree.
bool Evaluate(TElementMatcher* m, int32_t index, tova_pix item, int32_t depth)
{
    const TElementMatchStep* step = StepAt(m, index);
    if (!step || depth > kMaxDepth || item == tova_pix_nil)
        return false;
    bool passed = false;
    switch (step->fAxis) {
    // Goes back to the item given to Match, however far earlier steps have moved away from it.
    case TOVA_ELEMMATCH_AXIS_CONTEXT: passed = m->fContext && Passes(m, *step, m->fContext, depth); break;
    case TOVA_ELEMMATCH_AXIS_SELF: passed = Passes(m, *step, item, depth); break;
    case TOVA_ELEMMATCH_AXIS_CHILD:
        for (tova_pix c = TTree_FirstChild(Tree(m), item); c && !passed; c = TTree_Next(Tree(m), c))
            passed = Passes(m, *step, c, depth);
        break;
    case TOVA_ELEMMATCH_AXIS_DESCENDANT: {
        // Entering order within the item's subtree.
        tova_pix at = TTree_FirstChild(Tree(m), item);
        while (at && !passed) {
            passed = Passes(m, *step, at, depth);
            if (tova_pix child = TTree_FirstChild(Tree(m), at)) {
                at = child;
                continue;
            }
            // Climbs until an item has a next sibling. For A with children B and C, and D inside
            // B, the order is B, D, C: D climbs to B and moves to C, then C climbs to A and the
            // walk ends. Without the comparison with `item` it would run on into A's siblings.
            while (at && at != item && !TTree_Next(Tree(m), at))
                at = TTree_Parent(Tree(m), at);
            at = at && at != item ? TTree_Next(Tree(m), at) : tova_pix_nil;
        }
        break;
    }
    case TOVA_ELEMMATCH_AXIS_PARENT: {
        tova_pix parent = Up(m, item);
        // Unknown elements are transparent: for a known element around an unknown one around the
        // item, the outer one is tested. A parent that is no element ends the skipping and is
        // tested itself.
        while (parent && IsElement(m, parent) && !IsKnownHTMLElement(m, parent))
            parent = Up(m, parent);
        passed = parent && Passes(m, *step, parent, depth);
        break;
    }
    case TOVA_ELEMMATCH_AXIS_ANCESTOR:
        for (tova_pix a = Up(m, item); a && !passed; a = Up(m, a))
            passed = Passes(m, *step, a, depth);
        break;
    case TOVA_ELEMMATCH_AXIS_NO_ANCESTOR: {
        bool found = false;
        // Uses Test and not Passes, because the continuation belongs to the item and not to an
        // ancestor. An item with no ancestors below the root gets through.
        for (tova_pix a = Up(m, item); a && !found; a = Up(m, a))
            found = Test(m, *step, a) != (step->fNegate != 0);
        passed = !found && (!StepAt(m, step->fNextStep) || Evaluate(m, step->fNextStep, item, depth + 1));
        break;
    }
    default: break;
    }
    // The alternative starts again from the same item, and is tried when the continuation failed
    // as well as when the test did.
    if (!passed && StepAt(m, step->fAlternative))
        return Evaluate(m, step->fAlternative, item, depth + 1);
    return passed;
}

}  // namespace

tova_bool TElementMatchStyle_Accepts(const TElementMatchStyle* pattern, const TStyleTuple* declaration)
{
    if (!pattern || !declaration || declaration->fName != pattern->fName || declaration->fType != pattern->fKind)
        return tova_false;
    switch (pattern->fKind) {
    case 1: return declaration->fEnum == pattern->fValue ? tova_true : tova_false;
    case 4: {
        uint32_t flags = 0;
        std::memcpy(&flags, declaration->fPayload, sizeof(flags));
        // One shared bit is enough: pattern 0x6 accepts 0x2 but not 0x8, and a pattern of 0
        // accepts nothing. Kind 1 above needs an equal value instead.
        return (flags & pattern->fFlags) != 0 ? tova_true : tova_false;
    }
    default: return tova_false;
    }
}

void TElementMatcher_Init(TElementMatcher* matcher, const TElementMatchProgram* program, TPageOutline* outline,
                          TElementMatchStyles* styles)
{
    // The program, outline and styles are kept as pointers and must outlive the matcher.
    matcher->fProgram = program;
    matcher->fOutline = outline;
    matcher->fStyles = styles;
    matcher->fContext = tova_pix_nil;
}

void TElementMatcher_Tidy(TElementMatcher*) {}

tova_bool TElementMatcher_Match(TElementMatcher* matcher, tova_pix item)
{
    matcher->fContext = item;
    // Matching starts at step 0, so an empty or null program matches nothing. The context is set
    // anew on each call, which lets one matcher serve many items.
    return Evaluate(matcher, 0, item, 0) ? tova_true : tova_false;
}
