// Script regular expressions of the second line: patterns compiled into typed
// nodes of one tree collection that the script engine owns (one root per
// expression), and a backtracking matcher that runs a root at one position.
//
// Patterns and texts are read character by character in a character set, so
// a double-byte character is one atom and one step. Neither the parser nor
// the matcher recurses on the machine stack: both keep their work on paged
// arrays, so nesting and text length are bounded by memory only.
#pragma once

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

inline constexpr int32_t tova_cnt_nil = -1;

enum : int32_t {
    TOVA_RETYPE_ROOT = 0,
    TOVA_RETYPE_OR = 1,
    TOVA_RETYPE_SEQ = 2,
    TOVA_RETYPE_PAREN = 3,
    TOVA_RETYPE_EMPTY = 4,
    TOVA_RETYPE_CHARSEQ = 5,
    TOVA_RETYPE_BACKREF = 6,
    TOVA_RETYPE_ANY = 7,
    TOVA_RETYPE_BOL = 8,
    TOVA_RETYPE_EOL = 9,
    TOVA_RETYPE_WORDB = 10,
    TOVA_RETYPE_NWORDB = 11,
    TOVA_RETYPE_DIGIT = 12,
    TOVA_RETYPE_NDIGIT = 13,
    TOVA_RETYPE_SPACE = 14,
    TOVA_RETYPE_NSPACE = 15,
    TOVA_RETYPE_WORD = 16,
    TOVA_RETYPE_NWORD = 17,
    TOVA_RETYPE_CLASS = 18,
    TOVA_RETYPE_PARENQ = 0x20000000,
    TOVA_RETYPE_QUANTIFIER = 0x40000000,
    // Frame kinds of the matcher beside the node types it shares.
    TOVA_RETYPE_QUANTIFIER2 = 0x10000000,
};

// Root flags; 8 is the matcher's own ("." takes line terminators too).
enum : int32_t {
    TOVA_REGEXP_MULTILINE = 1,
    TOVA_REGEXP_IGNORECASE = 2,
    TOVA_REGEXP_GLOBAL = 4,
    TOVA_REGEXP_DOTALL = 8,
};

// Class bits of a CLASS node.
enum : int32_t { TOVA_RECLASS_DIGIT = 1, TOVA_RECLASS_SPACE = 2, TOVA_RECLASS_WORD = 4 };

enum : int32_t { TOVA_REGEXP_ERR_SYNTAX = 1, TOVA_REGEXP_ERR_MEMORY = 2 };

inline constexpr int32_t TOVA_REGEXP_UNBOUNDED = 0x7FFFFFFF;

// A node's data in its tree item: the type, then the type's fields.
//   ROOT        flags, groups
//   PAREN       capture index            BACKREF  capture index
//   CHARSEQ     string, its byte length (the literal may hold zero bytes)
//   CLASS       range string, its byte length, negated, positive bits, negative bits
//   PARENQ      '=' or '!'
//   QUANTIFIER  minimum, maximum, greedy, first capture inside (-1), captures inside, fixed width (-1)
struct TRegExpNode {
    int32_t fType;
    int32_t fField[6];
};
static_assert(sizeof(TRegExpNode) == 28);

// Leaves have no children; the matcher runs them inline.
inline bool TRegExp_IsLeafType(int32_t type)
{
    return type != TOVA_RETYPE_ROOT && type != TOVA_RETYPE_OR && type != TOVA_RETYPE_SEQ &&
           type != TOVA_RETYPE_PAREN && type != TOVA_RETYPE_PARENQ && type != TOVA_RETYPE_QUANTIFIER;
}

// A character's code: its bytes read big-endian, at most the first four.
inline int32_t TRegExp_CharCode(const char* bytes, int32_t length)
{
    uint32_t code = 0;
    for (int32_t i = 0; i < length && i < 4; ++i)
        code = code << 8 | uint8_t(bytes[i]);
    return int32_t(code);
}

// A match slot: the matched text or a group's capture, (nil, 0) when unset.
struct TRegExpSlot {
    const char* fText;
    int32_t fLength;
};

tova_bool TRegExp_PrepareTree(TTree* tree);
// Frees the expressions still in the tree with the tree.
void TRegExp_ReleaseTree(TTree* tree);

// The root, or tova_pix_nil with *out_error set. The terminator (a byte, or
// -1 for none) ends the pattern where a syntax element is looked for; the
// position just after it and the length left go out.
tova_pix TRegExp_Compile(TTree* tree, const char* pattern, int32_t length, int32_t charset, int32_t terminator,
                         const char** out_rest, int32_t* out_rest_length, int32_t* out_error);
int32_t TRegExp_ParseFlags(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length);
void TRegExp_SetFlags(TTree* tree, tova_pix root, int32_t flags);
int32_t TRegExp_Flags(TTree* tree, tova_pix root);
int32_t TRegExp_ParenCount(TTree* tree, tova_pix root);
int32_t TRegExp_TreeType(TTree* tree, tova_pix node);
int32_t TRegExpParenQ_ParenQType(TTree* tree, tova_pix node);
TString TRegExpCharSeq_String(TTree* tree, tova_pix node);
int32_t TRegExpQuantifier_Min(TTree* tree, tova_pix node);
// Frees the strings of the subtree, then removes it.
void TRegExp_Delete(TTree* tree, tova_pix node);
// False when the pattern cannot match anywhere in the text.
tova_bool TRegExp_MayMatch(TTree* tree, tova_pix root, const char* text, int32_t length, int32_t charset);

// The node's data copied out.
TRegExpNode TRegExp_Node(TTree* tree, tova_pix node);

// Matches at text + start only: the end offset from the text's beginning, or
// -1. Slot 0 gets the match, slot i group i - 1.
int32_t TRegExp_Exec(TTree* tree, tova_pix root, const char* text, int32_t length, int32_t start, int32_t charset,
                     TRegExpSlot* slots, int32_t slot_count);

}  // namespace tova2
