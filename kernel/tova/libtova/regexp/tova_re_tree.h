// Regular expressions: the node record, its byte strings and the work arrays of parser and matcher.
//
// Nodes are fixed memory of the tank in category "[RegExp]": they never move,
// so the parser and the matcher hold node addresses across allocating calls.
// Children are chained first to last; a new child is always put first.
#pragma once

#include "tova/libtova/regexp/tova_re_charset.h"
#include "tova/libtova/regexp/tova_regexp.h"

// A byte string owned by a node.
struct TREBytes {
    uint8_t* fData;
    int32_t fLength;
    int32_t fCapacity;
};

[[nodiscard]] tova_bool TREBytes_Append(TREBytes* bytes, const uint8_t* data, int32_t length);
void TREBytes_Free(TREBytes* bytes);

// A class: ranges are (low, high) code pairs, each code as 4 bytes big-endian.
struct TRegExpClass {
    TREBytes fRanges;
    int32_t fNegated;
    int32_t fShorthands;         // 1 \d, 2 \s, 4 \w
    int32_t fNegatedShorthands;  // 1 \D, 2 \S, 4 \W
};
inline constexpr int32_t kTRERangeBytes = 8;

[[nodiscard]] tova_bool TRegExpClass_AddRange(TRegExpClass* cls, tova_re_code low, tova_re_code high);
int32_t TRegExpClass_RangeCount(const TRegExpClass* cls);
void TRegExpClass_Range(const TRegExpClass* cls, int32_t index, tova_re_code* low, tova_re_code* high);

struct TRENode {
    int32_t fType;
    TRENode* fParent;
    TRENode* fFirstChild;
    TRENode* fNext;
    TRENode* fPrev;
    TRENode* fAllNext;  // the container's list of live nodes
    TRENode* fAllPrev;
    // ROOT
    int32_t fFlags;
    int32_t fGroupCount;
    int32_t fUseCount;
    // PAREN, BACKREF: group index; PARENQ: '=' or '!'
    int32_t fIndex;
    // CHARSEQ
    TREBytes fBytes;
    // ALT, CLASS
    TRegExpClass fClass;
    // QUANTIFIER
    int32_t fMin;
    int32_t fMax;
    int32_t fGreedy;
    int32_t fFirstGroup;
    int32_t fQuantGroups;
    int32_t fFixedLength;
    // The operand holds a literal byte of 0x80 or more: ignoring case, such a
    // character may match a case form of another byte length.
    int32_t fFixedWideLiteral;
};

inline constexpr int32_t kTREUnbounded = 0x7FFFFFFF;

[[nodiscard]] TRENode* TRENode_New(TRegExpTree* container, int32_t type);
// Chains the child first under the parent.
void TRENode_AddFirst(TRENode* parent, TRENode* child);
// Takes the node out of its parent's chain.
void TRENode_Unlink(TRENode* node);
// Puts the replacement in the node's place; the node is left unlinked.
void TRENode_Replace(TRENode* node, TRENode* replacement);
// Frees the node and its whole subtree (unlinking it first).
void TRENode_FreeTree(TRegExpTree* container, TRENode* node);
inline TRENode* TRENode_LastChild(TRENode* node)
{
    TRENode* c = node->fFirstChild;
    while (c && c->fNext)
        c = c->fNext;
    return c;
}

// A work array of fixed-size entries; pushing grows it, popping only lowers the count.
struct TREArray {
    uint8_t* fData;
    int32_t fItems;
    int32_t fCapacity;
    int32_t fItemSize;
};

void TREArray_Init(TREArray* array, int32_t item_size);
void TREArray_Free(TREArray* array);
// Room for one more entry at the top; nil when memory runs out. Addresses of
// entries are valid until the next push.
[[nodiscard]] void* TREArray_Push(TREArray* array);
inline void* TREArray_At(TREArray* array, int32_t index)
{
    return array->fData + int64_t(index) * array->fItemSize;
}
