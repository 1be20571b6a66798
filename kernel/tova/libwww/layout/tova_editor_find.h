// Layout editor: the pattern matcher of the in-page search. A prepared
// pattern carries its failure table (the prefix function over its
// characters), so a search reads every text byte once and a match carries
// on from one text run into the next without copying text.
#pragma once

#include <cstdint>

#include "tova/libtova/tova_base.h"

enum : uint32_t {
    TOVA_PATTERN_HAS_TABLE = 0x1,   // the failure table exists (some entry is not 0)
    TOVA_PATTERN_FIRST_WORD = 0x2,  // the first character is an ASCII letter or digit
    TOVA_PATTERN_LAST_WORD = 0x4,   // the last character is one
};

enum : uint32_t {
    TOVA_EDITOR_MATCH_FLAG_SKIP_FIRSTCHAR = 0x1,  // the next run's first character is passed over
    TOVA_EDITOR_MATCH_FLAG_AFTER_WORD = 0x2,      // the last text character seen is a letter or digit
    TOVA_EDITOR_MATCH_FLAG_WORD_CHECK = 0x4,      // a whole match waits for the next character
};

struct TPatternInfo {
    uint32_t fFlags;
    // Per pattern byte offset (and one past the end): the bytes of the
    // longest proper prefix ending there; then, as many entries again, the
    // characters in the pattern's first N bytes. Nil when every entry is 0.
    int32_t* fFailure;
    uint32_t fFindFlags;
    const char* fPattern;  // not owned
    int32_t fPatternLen;
    int32_t fCharset;  // negative: every byte is a character
    int32_t fPatternChars;
};

struct TMatchInfo {
    uint32_t fMatchFlag;
    int32_t fPatternOffset;  // pattern bytes matched
    int32_t fMatchedLen;     // text bytes that match them
    int32_t fEndOffset;      // where a whole match ended in the current run
    // Text bytes seen before each of the last characters, so that the text
    // of a shorter prefix is known after a fall back (case folding may pair
    // characters of different lengths).
    int32_t* fSeen;
    int32_t fSeenRoom;
    int32_t fTextChars;  // characters seen
    int32_t fTextBytes;  // bytes seen
    int32_t fMatchFirstChar;  // index of the text character the match begins at, after a fall back
};

// The results of matching one run.
enum : int32_t {
    TOVA_MATCH_FOUND = 0,        // a whole match ends at fEndOffset in this run
    TOVA_MATCH_FOUND_BEFORE = 1,  // the match waiting for its word check ended before this run
    TOVA_MATCH_ERROR = -1,       // an undecodable character
    TOVA_MATCH_NOT_YET = -5,
};

// Prepares a pattern (in `charset`) for the find flags; false on no memory
// (nothing to finalise then). The pattern must outlive the record.
tova_bool TPatternInfo_Init(TPatternInfo* info, const char* pattern, int32_t length, int32_t charset, uint32_t find_flags);
void TPatternInfo_Finalize(TPatternInfo* info);

// A matcher at the start of a search; false on no memory.
tova_bool TMatchInfo_Init(TMatchInfo* info, const TPatternInfo* pattern);
void TMatchInfo_Finalize(TMatchInfo* info);
// Forgets any partial match (a block-level element ends the text); the
// flags other than the word state are cleared.
void TMatchInfo_Reset(TMatchInfo* info);
// Matches the next run of text (in the pattern's character set). After a
// found match the matched bytes say where it began (counting back through
// the runs); matching goes on with the next call from a fresh state after
// TMatchInfo_Reset.
int32_t TMatchInfo_MatchRun(TMatchInfo* info, const TPatternInfo* pattern, const char* run, int32_t length);
