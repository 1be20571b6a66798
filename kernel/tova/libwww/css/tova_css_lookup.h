// Style-sheet rule lookup: the declarations of the page's dictionary that
// match one element, with its style attribute, in cascade order, stored as a
// shared lookup result; the running lookup that hands them out; the lookup
// context that collects them.
//
// The context locks the dictionary's four lookup blocks from its first
// collection to its tidy, so one dictionary serves one lookup at a time. A
// running lookup keeps its result locked from Begin to End, and the value it
// handed out last until that is released.
#pragma once

#include "tova/libwww/css/tova_cssparser.h"

struct TPageOutline;

// ---- Lookup context ------------------------------------------------------------------------------
struct TCSSCascadeEntry {
    tova_pix fDecl;
    uint32_t fOrigin;  // the state mask the declaration was matched with
    int32_t fWeight;   // its specificity word
    int32_t fOrder;    // its order number
};
static_assert(sizeof(TCSSCascadeEntry) == 16);

struct TCSSCascade {
    int32_t fCount;
    uint32_t fOriginMask;  // the union of the entries' state masks
    TCSSCascadeEntry fEntries[1];
};

struct TCSSLookupContext {
    TCSSDict* fDict;
    TCSSCascade* fCascade;  // nil until the first collection: the blocks are not locked
    TCSSCascadeEntry* fWork1;
    TCSSCascadeEntry* fWork2;
    int32_t* fChain;
    int32_t fStartIndex[TOVA_STYLE_NAME_COUNT];
};

void TCSSLookupContext_Initialize(TCSSLookupContext* context, TCSSDict* dict);
void TCSSLookupContext_Tidy(TCSSLookupContext* context);
// Collects a declaration chain with a state mask and a weight (-1: each
// declaration's own); the element goes to the dictionary's filter. Always 1.
int32_t TCSSLookup_AddDeclarations(TCSSLookupContext* context, tova_pix first, uint32_t origin, int32_t weight,
                                  TPageOutline* tree, tova_pix item);
void TCSSLookup_SortEntries(TCSSLookupContext* context);

// ---- Looking up an element ---------------------------------------------------------------------------
// A page's parser reads its sheets and style attributes, and matches names,
// in the mode of the page's tree: leniently for quirks mode, else strictly.
void TCSSLookup_FollowDocumentMode(TCSSParser* parser, const TPageOutline* tree);
// False when memory ran out; else true with the result (0 when nothing matched).
[[nodiscard]] tova_bool TCSSLookup_LookUpElement(TCSSParser* parser, TPageOutline* tree, TURLString base,
                                                 tova_pix element, tova_pix attributes, tova_pix* out_result);
// The text of one property (a shorthand composed from its parts) as the
// element's matching rules and style attribute give it in cascade order:
// 0 with a new string (empty when nothing declares it), -6 when no text
// was made.
int32_t TCSSLookup_ElementPropertyText(TCSSParser* parser, TPageOutline* tree, TURLString base, tova_pix element,
                                       int32_t property, TString* out_text);
// Reads a style attribute's text into a declaration chain, its blocks scoped to
// pseudo-classes collected as they are read when a context is given.
tova_bool TCSSLookup_ParseStyleAttr(TCSSParser* parser, const char* text, int32_t length, TURLString base,
                                    TCSSLookupContext* context, TPageOutline* tree, tova_pix element,
                                    tova_pix* io_lists, int32_t* io_list_count, int32_t max_lists);
// The set a style attribute is read in, as a script's text of one is: the
// tree's texts' set, the parser's before the tree has one.
int32_t TCSSLookup_StyleAttributeSet(const TCSSParser* parser, const TPageOutline* tree);
// Reads an element's style attribute (when it has one) as ParseStyleAttr
// does; false when memory ran out.
tova_bool TCSSLookup_ReadStyleAttribute(TCSSParser* parser, TPageOutline* tree, TURLString base, tova_pix element,
                                        TCSSLookupContext* context, tova_pix* io_lists, int32_t* io_list_count,
                                        int32_t max_lists);

// ---- Running lookup -----------------------------------------------------------------------------------
enum : uint32_t {
    TOVA_CSS_STATE_AFTER = 1u << 7,
    TOVA_CSS_STATE_BEFORE = 1u << 8,
    // The dynamic states (hover, active, focus) a compound left of the subject
    // names, moved up by this shift: the element is not styled in them, its
    // ancestors are asked for them when its rules are looked up.
    TOVA_CSS_STATE_ANCESTOR_SHIFT = 16,
    TOVA_CSS_STATE_DYNAMIC = (1u << 3) | (1u << 4) | (1u << 5),
    TOVA_CSS_STATE_ANCESTOR_DYNAMIC = TOVA_CSS_STATE_DYNAMIC << TOVA_CSS_STATE_ANCESTOR_SHIFT,
    // A rule whose ancestors lack the states it names: kept in the element's
    // result, so that a change of their states looks the element up again, but never applied.
    TOVA_CSS_STATE_BLOCKED = 1u << 31,
};

struct TCSSLookup {
    TCSSDict* fDict;
    uint32_t fState;
    tova_pix fResult;
    const uint32_t* fLocated;  // the result's triples while it is locked
    int32_t fCount;
    int32_t fIndex;
    tova_pix fValue;  // the value item handed out last, pinned until released
    uint32_t fSpecificity;
    uint32_t fBest[TOVA_STYLE_NAME_COUNT];
};

void TCSSLookup_Begin(TCSSDict* dict, tova_pix result, uint32_t state, TCSSLookup* lookup);
// The next value to apply: origin nibble `origin` (all when negative). A value
// whose enum is TOVA_STYLE_ENUM_UNDEFINED comes from a shorthand default and
// asks for the name's initial value.
const TStyleTuple* TCSSLookup_NextDeclaration(TCSSLookup* lookup, tova_bool lock, int32_t origin);
const TStyleTuple* TCSSLookup_NextDeclarationInRange(TCSSLookup* lookup, int32_t low, int32_t high,
                                                     int32_t* out_origin);
void TCSSLookup_UnlocateDeclaration(TCSSLookup* lookup);
void TCSSLookup_UnlockDeclaration(TCSSLookup* lookup);
void TCSSLookup_End(TCSSLookup* lookup);

tova_bool TCSSLookup_DependsOnState(TCSSDict* dict, tova_pix result, int32_t state);

// The element style origin a declaration takes by its sheet origin (the origin
// nibble of its specificity word).
extern const uint8_t cTova_CSSOriginToElementStyleOrigin[4];

// Writing a match result into a style writer; nothing for a nil result, and never
// a value of the anonymous name. By range: the declarations whose specificity top
// byte lies in [low, high], each stamped with the style origin of its sheet origin
// (32 default sheet, 64 user sheet, 128 author sheet, 160 style attribute). By origin:
// the declarations of one sheet origin (all when negative) with the writer's origin.
void TCSSLookup_ApplyInRange(TCSSDict* dict, tova_pix result, uint32_t state, TStyleWriter* writer, int32_t low,
                             int32_t high);
void TCSSLookup_ApplyOrigin(TCSSDict* dict, tova_pix result, uint32_t state, TStyleWriter* writer, int32_t origin);
tova_bool TCSSLookup_HasStateEntry(TCSSDict* dict, tova_pix result, uint32_t mask);
