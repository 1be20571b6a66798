// Regular expressions of the script engine: patterns compiled into node trees, and the matcher.
//
// All nodes of the expressions of one owner live in one node container. A
// compiled expression is its root node; the matcher never changes a tree, so
// any number of matches may run over one tree in turn. The matcher backtracks
// on a stack of its own, never on the processor stack, and gives up after a
// time limit.
#pragma once

#include "tova/libtova/tova_base.h"

// ---- Node kinds ---------------------------------------------------------------------
enum : int32_t {
    TOVA_RETYPE_ROOT = 0,
    TOVA_RETYPE_ALT = 1,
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
    TOVA_RETYPE_ALTEND = 19,  // parser state only
    TOVA_RETYPE_QUANTIFIER2 = 0x10000000,
    TOVA_RETYPE_PARENQ = 0x20000000,
    TOVA_RETYPE_QUANTIFIER = 0x40000000,
};

// ---- Flags ----------------------------------------------------------------------------
enum : int32_t {
    TOVA_REGEXP_MULTILINE = 1,
    TOVA_REGEXP_IGNORECASE = 2,
    TOVA_REGEXP_GLOBAL = 4,
    TOVA_REGEXP_DOTALL = 8,
};

// ---- Compile statuses -------------------------------------------------------------------
enum : int32_t {
    TOVA_REGEXP_ERR_NONE = 0,
    TOVA_REGEXP_ERR_SYNTAX = 1,
    TOVA_REGEXP_ERR_MEMORY = 2,
};

// Result of TRegExp_MatchAt when an attempt ran out of time.
inline constexpr int32_t TOVA_REGEXP_TIMEOUT = -4;
// Milliseconds one attempt may run.
inline constexpr uint32_t kTovaRegExpTimeLimit = 1000;

// ---- Node container -------------------------------------------------------------------
struct TRENode;
using tova_re_node = TRENode*;

struct TRegExpTree {
    TRENode* fFirst;  // every live node of the container, for the final clean-up
    int32_t fCount;
};

tova_bool TRegExp_InitializeTree(TRegExpTree* container);
void TRegExp_FinalizeTree(TRegExpTree* container);

// ---- Compiling ------------------------------------------------------------------------
tova_re_node TRegExp_Compile(TRegExpTree* container, const uint8_t* pattern, int32_t length, int32_t charset,
                             int32_t last_char, const uint8_t** out_rest, int32_t* out_rest_length,
                             int32_t* out_status);
int32_t TRegExp_ParseFlags(const uint8_t* text, int32_t length, const uint8_t** out_rest, int32_t* out_rest_length);
void TRegExp_SetFlags(TRegExpTree* container, tova_re_node root, int32_t flags);
int32_t TRegExp_Flags(TRegExpTree* container, tova_re_node root);
int32_t TRegExp_ParenCount(TRegExpTree* container, tova_re_node root);
void TRegExp_AddRef(TRegExpTree* container, tova_re_node root);
void TRegExp_Release(TRegExpTree* container, tova_re_node node);
int32_t TRegExp_TreeType(TRegExpTree* container, tova_re_node node);
int32_t TRegExpParenQ_ParenQType(TRegExpTree* container, tova_re_node node);

// ---- Matching ---------------------------------------------------------------------------
struct TRegExpSlot {
    const uint8_t* fPtr;  // nil when the group did not take part
    int32_t fLength;
};

struct TRegExpResult {
    int32_t fFlags;  // bit 0: matched
    int32_t fSlotCount;
    TRegExpSlot* fSlots;  // the caller's array of fSlotCount slots
    const uint8_t* fStart;  // where the attempt started
    int32_t fRemaining;     // bytes from there to the text end
};

int32_t TRegExp_MatchAt(TRegExpTree* container, tova_re_node root, const uint8_t* text, int32_t length,
                        int32_t start, int32_t charset, TRegExpResult* result);
int32_t TRegExp_Search(TRegExpTree* container, tova_re_node root, const uint8_t* text, int32_t length,
                       int32_t* inout_last_index, int32_t charset, TRegExpResult* result);
// A match state that attempts at many positions of a text share: what
// TRegExp_MatchAt sets up for each attempt is made at the first one and kept
// until TRegExp_MatcherEnd. Every attempt is TRegExp_MatchAt's (the same
// result and its own time limit). Zero-initialise it before the first use.
struct TRegExpMatcher {
    void* fState;
};
int32_t TRegExp_MatcherAttempt(TRegExpMatcher* matcher, TRegExpTree* container, tova_re_node root,
                               const uint8_t* text, int32_t length, int32_t start, int32_t charset,
                               TRegExpResult* result);
void TRegExp_MatcherEnd(TRegExpMatcher* matcher);
// Attempts with the matcher at start and at each character after it up to byte `last`
// (stepped as CharSet_StepLength steps, a byte below 0x80 being a character) until one
// matches, runs out of memory or out of time (the attempts share one time limit, as a
// search's do); what the last attempt answered, with its position in *out_start. A
// position no match can begin at may be passed over without an attempt.
int32_t TRegExp_MatcherSearch(TRegExpMatcher* matcher, TRegExpTree* container, tova_re_node root,
                              const uint8_t* text, int32_t length, int32_t start, int32_t last, int32_t charset,
                              TRegExpResult* result, int32_t* out_start);
tova_bool TRegExp_CanMatch(TRegExpTree* container, tova_re_node root, const uint8_t* text, int32_t length,
                           int32_t charset);
int32_t TRegExp_NextCharOffset(const uint8_t* text, int32_t length, int32_t offset, int32_t charset);
int32_t TRegExp_CharsToBytes(const uint8_t* text, int32_t length, int32_t n, int32_t charset);
