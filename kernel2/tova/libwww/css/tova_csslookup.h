// The cascade: the declarations of a page's style sheets that apply to one
// element of the document tree, with its style attribute, ordered by cascade
// weight and interned in the rule dictionary as a shared lookup result; and
// the reader that hands a result's values out filtered by pseudo-class.
//
// A lookup visits two rule entries (the element's own name and any element)
// and rejects selectors by their class filter and pedigree before walking a
// chain. The match is greedy: the first ancestor that fits a descendant
// compound is taken and never reconsidered.
#pragma once

#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

// One applicable declaration: the declaration (accumulator) or its value
// record (stored result), the selector's pseudo mask, the cascade key and
// the source order. Entries stay sorted ascending by (key, order).
struct TCSSLookUpEntry {
    tova_pix fDecl;
    uint32_t fPseudo;
    uint32_t fKey;
    int32_t fOrder;
};

inline constexpr int32_t TOVA_CSS_LOOKUP_MAX_ENTRIES = 255;
inline constexpr int32_t TOVA_CSS_ACCUMULATOR_BYTES = 4096;

// The header word, the count, the entries: the accumulator is one fixed
// block of this layout, a stored result a dictionary item of its size.
struct TCSSLookUpResult {
    TChainHashEntry fHashNext;
    int32_t fCount;
    TCSSLookUpEntry fEntries[1];
};
inline constexpr int32_t TCSSLookUpResult_Size(int32_t n)
{
    return int32_t(offsetof(TCSSLookUpResult, fEntries)) + n * int32_t(sizeof(TCSSLookUpEntry));
}
static_assert(TCSSLookUpResult_Size(TOVA_CSS_LOOKUP_MAX_ENTRIES) <= TOVA_CSS_ACCUMULATOR_BYTES);

// The state of one match: the subject's fields (id, class, ancestor bits)
// hold only while fElement is the subject.
struct TCSSMatchContext {
    TPageOutline* fTree;
    tova_pix fRoot;
    tova_pix fElement;
    tova_pix fSubject;
    const char* fText;          // the tree's text buffer, locked
    const char* fSelectorText;  // the dictionary's selector texts, locked
    const char* fId;            // nil: look the attribute up
    int32_t fIdLength;
    const char* fClass;
    int32_t fClassLength;
    tova_bool fClassWords;  // the class value holds white space
    tova_bool fOnSubject;
    uint32_t fAncestors;
};

// The accumulator's block, nil until the first declaration matched; fFailed
// once it could not be had (the lookup then yields nothing).
struct TCSSAccumulator {
    TCSSLookUpResult* fBlock;
    tova_bool fFailed;
};

tova_pix TCSSParser_LookUp(TCSSParser* parser, TPageOutline* tree, TURLString base, tova_pix element,
                           tova_pix attributes);
// The declarations of one pseudo-class block of a style attribute
// (":hover { ... }") and the mask they hold under.
struct TCSSStyleBlock {
    tova_pix fList;
    uint32_t fPseudo;
};
inline constexpr int32_t TOVA_CSS_STYLE_BLOCKS = 8;
struct TCSSStyleBlocks {
    int32_t fCount;
    TCSSStyleBlock fBlocks[TOVA_CSS_STYLE_BLOCKS];
};

// The declaration list of the element's style attribute, nil when it has
// none. With `out_blocks` the pseudo-class blocks are kept apart there (all
// but the first eight); without, they join the list.
tova_pix TCSSParser_ParseStyleAttribute(TCSSParser* parser, TURLString base, TPageOutline* tree, tova_pix element,
                                        tova_pix attributes, TCSSStyleBlocks* out_blocks = nullptr);

tova_bool TCSSLookUp_HasEntry(TCSSDict* dict, const TElementInfo* element);
void TCSSLookUp_MatchEntry(TCSSDict* dict, const TElementInfo* element, TCSSMatchContext* context,
                           TCSSAccumulator* accumulator);
tova_bool TCSSLookUp_MatchChain(TCSSDict* dict, tova_pix compound, tova_pix decl_lists, uint32_t pseudo,
                                TCSSAccumulator* accumulator, const TCSSMatchContext* context);
tova_bool TCSSLookUp_MatchSimple(TCSSDict* dict, tova_pix simple, const TCSSMatchContext* context);
// `separator` '-' cuts at hyphens, anything else at white space; with
// `all_words` every piece is tried, else only the first.
tova_bool TCSSLookUp_MatchWord(const char* wanted, int32_t wanted_length, const char* value, int32_t length,
                               uint8_t separator, tova_bool all_words);
void TCSSLookUp_Accumulate(TCSSAccumulator* accumulator, TCSSDict* dict, tova_pix decl_list, uint32_t pseudo,
                           TPageOutline* tree, tova_pix element);
void TCSSLookUp_DropDefaults(TCSSAccumulator* accumulator, TCSSDict* dict);
// The cascade key of a declaration of that flag and specificity.
uint32_t TCSSLookUp_Key(uint16_t flag, uint32_t specificity);

inline constexpr int32_t TOVA_CSS_READER_PROPERTIES = 89;

struct TCSSLookUpReader {
    TCSSDict* fDict;
    uint32_t fPseudo;
    tova_pix fResult;
    const TCSSLookUpResult* fLocked;
    int32_t fIndex;
    tova_pix fValue;
    tova_bool fValueLocked;
    uint32_t fKey;
    uint32_t fBest[TOVA_CSS_READER_PROPERTIES];
};

void TCSSLookUpReader_Open(TCSSParser* parser, tova_pix result, uint32_t pseudo, TCSSLookUpReader* reader);
void TCSSLookUpReader_Close(TCSSLookUpReader* reader);
// origin -1 accepts every origin. The tuple stays readable until
// TCSSLookUpReader_Unlock (lock set) or TCSSLookUpReader_Unlocate.
const TStyleTuple* TCSSLookUpReader_NextValue(TCSSLookUpReader* reader, tova_bool lock, int32_t origin);
void TCSSLookUpReader_Unlock(TCSSLookUpReader* reader);
void TCSSLookUpReader_Unlocate(TCSSLookUpReader* reader);

tova_bool TCSSLookUpResult_HasPseudo(TCSSParser* parser, tova_pix result, int32_t pseudo_id);

}  // namespace tova2
