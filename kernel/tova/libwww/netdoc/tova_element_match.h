// Element match programs: table-driven patterns over a document tree, such
// as "the item lies inside a marquee element" or "an enclosing element has a
// given style declaration", evaluated with backtracking through tree walks.
//
// A program is constant data of its user: a list of steps, each an axis
// (where to look), a test (what to look for), negation, an alternative step
// tried when the step fails and a continuation step evaluated on every item
// that passes, until one succeeds. A step index outside the program means
// no step.
#pragma once

#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/netdoc/tova_outline.h"

enum : int32_t {
    TOVA_ELEMMATCH_AXIS_CONTEXT = 0,     // the matcher's context item
    TOVA_ELEMMATCH_AXIS_SELF = 1,        // the item itself
    TOVA_ELEMMATCH_AXIS_CHILD = 2,       // each child of the item
    TOVA_ELEMMATCH_AXIS_DESCENDANT = 3,  // each descendant, in document order
    TOVA_ELEMMATCH_AXIS_PARENT = 4,      // the parent, skipping elements that are no known HTML element
    TOVA_ELEMMATCH_AXIS_ANCESTOR = 5,    // some ancestor, nearest first
    TOVA_ELEMMATCH_AXIS_NO_ANCESTOR = 6, // no ancestor
};

enum : int32_t {
    TOVA_ELEMMATCH_TEST_TEXT = 0,   // the item is a text item
    TOVA_ELEMMATCH_TEST_STYLE = 1,  // the element has a style declaration (fArg a TElementMatchStyle)
    TOVA_ELEMMATCH_TEST_TRUE = 2,
    TOVA_ELEMMATCH_TEST_FALSE = 3,
    TOVA_ELEMMATCH_TEST_NAME = -1,  // (any other value) an explicit element whose HTML record is fArg
};

// A style declaration to look for.
struct TElementMatchStyle {
    uint8_t fName;   // style name
    uint8_t fKind;   // 1: the value byte equals fValue; 4: the declaration's flags share a bit with fFlags
    uint8_t fReserved;
    uint8_t fValue;
    uint32_t fFlags;
};

struct TElementMatchStep {
    int32_t fAxis;
    int32_t fTest;
    int32_t fNegate;
    const void* fArg;
    int32_t fAlternative;
    int32_t fNextStep;
};

struct TElementMatchProgram {
    int32_t fCount;
    const TElementMatchStep* fSteps;
};

// The style declarations of an element, as the page's style sheets give
// them: true when one of the element's applicable declarations matches the
// pattern (TElementMatchStyle_Accepts).
struct TElementMatchStyles;
struct TElementMatchStylesProcs {
    tova_bool (*fHasDeclaration)(TElementMatchStyles* self, TPageOutline* outline, tova_pix element,
                                 const TElementMatchStyle* pattern);
};
struct TElementMatchStyles {
    const TElementMatchStylesProcs* fProcs;
};

// Whether a declaration has the pattern's name and kind and passes its comparison.
tova_bool TElementMatchStyle_Accepts(const TElementMatchStyle* pattern, const TStyleTuple* declaration);

struct TElementMatcher {
    const TElementMatchProgram* fProgram;
    TPageOutline* fOutline;
    TElementMatchStyles* fStyles;
    tova_pix fContext;
};

void TElementMatcher_Init(TElementMatcher* matcher, const TElementMatchProgram* program, TPageOutline* outline,
                          TElementMatchStyles* styles);
void TElementMatcher_Tidy(TElementMatcher* matcher);
// Evaluates step 0 on the item, which becomes the context item.
tova_bool TElementMatcher_Match(TElementMatcher* matcher, tova_pix item);
