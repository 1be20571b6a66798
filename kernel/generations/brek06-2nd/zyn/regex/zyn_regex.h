// Stored regular expressions of the pattern-scan library: loading a compiled pattern record and searching with it.
//
// Signature files carry their regular expressions already compiled; the library
// has no pattern compiler. A stored pattern record is little-endian:
//
//   0  u32  magic 0x50435245 (bytes 45 52 43 50)
//   4  u32  code size S
//   8  u32  options word (ZYN_REGEX_*)
//  12  u16  highest capturing group number
//  14  u16  highest back-reference number
//  16  u8   first character (with ZYN_REGEX_FIRSTSET)
//  17  u8   required character (with ZYN_REGEX_REQCHSET)
//  18  S    compiled code: operation codes with big-endian two-byte links, counts and numbers
//
// The records come from outside (signature files): a damaged record is a
// failed load or an error result of the search, never a read outside the
// record or the subject.
#pragma once

#include <cstdint>

#include "zyn_store.h"

// ---- The library's allocator -------------------------------------------------------------
// The matcher allocates its patterns and temporary vectors from the library's
// store (ZynAlloc, null when the budget or the heap is exhausted).

// ---- Operation codes of the compiled code ------------------------------------------------
// Codes above ZYN_OP_BRA open capturing group code - ZYN_OP_BRA; groups above
// 150 are coded ZYN_OP_BRA + 151 followed by ZYN_OP_BRANUMBER with the real number.
enum ZynRegexOp : uint8_t {
    ZYN_OP_END = 0,
    ZYN_OP_SOD = 1,
    ZYN_OP_NOT_WORD_BOUNDARY = 2,
    ZYN_OP_WORD_BOUNDARY = 3,
    ZYN_OP_NOT_DIGIT = 4,
    ZYN_OP_DIGIT = 5,
    ZYN_OP_NOT_WHITESPACE = 6,
    ZYN_OP_WHITESPACE = 7,
    ZYN_OP_NOT_WORDCHAR = 8,
    ZYN_OP_WORDCHAR = 9,
    ZYN_OP_EODN = 10,
    ZYN_OP_EOD = 11,
    ZYN_OP_OPT = 12,
    ZYN_OP_CIRC = 13,
    ZYN_OP_DOLL = 14,
    ZYN_OP_ANY = 15,
    ZYN_OP_CHARS = 16,
    ZYN_OP_NOT = 17,
    ZYN_OP_STAR = 18,
    ZYN_OP_MINSTAR = 19,
    ZYN_OP_PLUS = 20,
    ZYN_OP_MINPLUS = 21,
    ZYN_OP_QUERY = 22,
    ZYN_OP_MINQUERY = 23,
    ZYN_OP_UPTO = 24,
    ZYN_OP_MINUPTO = 25,
    ZYN_OP_EXACT = 26,
    ZYN_OP_NOTSTAR = 27,
    ZYN_OP_NOTMINSTAR = 28,
    ZYN_OP_NOTPLUS = 29,
    ZYN_OP_NOTMINPLUS = 30,
    ZYN_OP_NOTQUERY = 31,
    ZYN_OP_NOTMINQUERY = 32,
    ZYN_OP_NOTUPTO = 33,
    ZYN_OP_NOTMINUPTO = 34,
    ZYN_OP_NOTEXACT = 35,
    ZYN_OP_TYPESTAR = 36,
    ZYN_OP_TYPEMINSTAR = 37,
    ZYN_OP_TYPEPLUS = 38,
    ZYN_OP_TYPEMINPLUS = 39,
    ZYN_OP_TYPEQUERY = 40,
    ZYN_OP_TYPEMINQUERY = 41,
    ZYN_OP_TYPEUPTO = 42,
    ZYN_OP_TYPEMINUPTO = 43,
    ZYN_OP_TYPEEXACT = 44,
    ZYN_OP_CRSTAR = 45,
    ZYN_OP_CRMINSTAR = 46,
    ZYN_OP_CRPLUS = 47,
    ZYN_OP_CRMINPLUS = 48,
    ZYN_OP_CRQUERY = 49,
    ZYN_OP_CRMINQUERY = 50,
    ZYN_OP_CRRANGE = 51,
    ZYN_OP_CRMINRANGE = 52,
    ZYN_OP_CLASS = 53,
    ZYN_OP_REF = 54,
    ZYN_OP_RECURSE = 55,
    ZYN_OP_ALT = 56,
    ZYN_OP_KET = 57,
    ZYN_OP_KETRMAX = 58,
    ZYN_OP_KETRMIN = 59,
    ZYN_OP_ASSERT = 60,
    ZYN_OP_ASSERT_NOT = 61,
    ZYN_OP_ASSERTBACK = 62,
    ZYN_OP_ASSERTBACK_NOT = 63,
    ZYN_OP_REVERSE = 64,
    ZYN_OP_ONCE = 65,
    ZYN_OP_COND = 66,
    ZYN_OP_CREF = 67,
    ZYN_OP_BRAZERO = 68,
    ZYN_OP_BRAMINZERO = 69,
    ZYN_OP_BRANUMBER = 70,
    ZYN_OP_BRA = 71,
};

// ---- Pattern options word ----------------------------------------------------------------
constexpr uint32_t ZYN_REGEX_CASELESS = 0x1;
constexpr uint32_t ZYN_REGEX_MULTILINE = 0x2;
constexpr uint32_t ZYN_REGEX_DOTALL = 0x4;
constexpr uint32_t ZYN_REGEX_ANCHORED = 0x10;        // also a search option
constexpr uint32_t ZYN_REGEX_DOLLAR_ENDONLY = 0x20;
constexpr uint32_t ZYN_REGEX_ICHANGED = 0x04000000;  // the case option changes inside the pattern
constexpr uint32_t ZYN_REGEX_STARTLINE = 0x10000000; // can only match at a line start
constexpr uint32_t ZYN_REGEX_REQCHSET = 0x20000000;
constexpr uint32_t ZYN_REGEX_FIRSTSET = 0x40000000;

// ---- Search options (any other bit is refused) -------------------------------------------
constexpr uint32_t ZYN_REGEX_NOTBOL = 0x80;    // the subject start is not a line start
constexpr uint32_t ZYN_REGEX_NOTEOL = 0x100;   // the subject end is not a line end
constexpr uint32_t ZYN_REGEX_NOTEMPTY = 0x400; // an empty match is no match

// ---- Search results ----------------------------------------------------------------------
// Above 0: the number of captured pairs plus one; 0: a match whose pairs did not
// fit the vector.
constexpr int32_t ZYN_REGEX_NOMATCH = -1;
constexpr int32_t ZYN_REGEX_ERROR_NULL = -2;        // null pattern or subject, or a null vector with a size
constexpr int32_t ZYN_REGEX_ERROR_BADOPTION = -3;
constexpr int32_t ZYN_REGEX_ERROR_BADMAGIC = -4;
constexpr int32_t ZYN_REGEX_ERROR_UNKNOWN_NODE = -5; // an operation without meaning, or code that leaves the pattern
constexpr int32_t ZYN_REGEX_ERROR_NOMEMORY = -6;
constexpr int32_t ZYN_REGEX_ERROR_MATCHLIMIT = -8;  // too many matching steps, or too deep a nesting

// How far a search may go: calls of the matching routine per search, and the
// stack the routine may use, counted in frames of the handset's size.
constexpr uint32_t ZYN_REGEX_MATCH_LIMIT = 100000;
constexpr int32_t ZYN_REGEX_STACK_GUARD_BYTES = 2600;
constexpr int32_t ZYN_REGEX_FRAME_BYTES = 76;

constexpr uint32_t ZYN_REGEX_MAGIC = 0x50435245;
constexpr uint32_t ZYN_REGEX_RECORD_HEADER = 18;

// An executable pattern: the record's header fields and its code in one block
// of S + 22 bytes from ZynAlloc, freed with ZynFree. Its layout (little-endian
// as the record): magic, total size S + 22, character-table number (0, the
// library's fixed tables), options word, the two group numbers, the two
// characters, the code.
struct ZynRegex;

// The pattern of a stored record, or null with a fixed English text in
// *out_error (when given): "invalid magic number", "invalid size" (the record
// is shorter than its code), "failed to get memory".
[[nodiscard]] ZynRegex* ZynRegexLoad(const uint8_t* record, uint32_t record_length, const char** out_error);

// Searches subject[start_offset, length) for the first match. `extra` is the
// place of study data, which this library never makes; it is not read. The
// vector receives [start, end) pairs: the match in slots 0 and 1, then the
// groups; its size is used rounded down to a multiple of 3, of which the top
// third is working space.
[[nodiscard]] int32_t ZynRegexExec(const ZynRegex* pattern, const void* extra, const uint8_t* subject, int32_t length,
                                   int32_t start_offset, uint32_t options, int32_t* vector, int32_t vector_size);
