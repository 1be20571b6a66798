// Parallel tokenizer: several recogniser tokenizers run over the same text,
// each looking for its own kind of token, and what they find is merged into
// one stream in text order. Where finds overlap the higher priority wins;
// text no recogniser claims comes out as tokens of the class's default id.
//
// The recognisers read through a window of the input that grows only when
// all of them reached its end, a few tokens each pass, so that none holds
// the others back. A derived class supplies the current-token and reset
// procedures with a token record of its own after this object.
#pragma once

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/reader/tova_reader.h"

struct TParallelTokenizerClass {
    TTokenizerClass fBase;
    int32_t fDefaultID;  // the type of text no recogniser claimed
    int32_t fMaxTokens;  // a recogniser's tokens in one collect pass
    int32_t fWindow;     // bytes the window starts with and grows by
};

enum : int32_t {
    TOVA_PARATKNZ_STATE_STORED = 0,
    TOVA_PARATKNZ_STATE_COLLECT = 1,
    TOVA_PARATKNZ_STATE_STORE = 2,
};

// A recognised (or gap) token: where it lies in the input's buffer.
struct TParaTokenEntry {
    int32_t fID;
    int32_t fPriority;
    int32_t fOffset;
    int32_t fLength;
};

struct TParaRecognizer {
    int32_t fID;
    int32_t fReadOffset;  // in the input's buffer
    int32_t fPriority;    // larger wins
    TTokenizer* fTokenizer;
};

struct TParallelTokenizer {
    TTokenizer fBase;
    TLinearArray fRecognizers;  // TParaRecognizer, in registration order
    TLinearArray fPending;      // TParaTokenEntry by offset
    TLinearArray fDetermined;   // TParaTokenEntry, contiguous from the read offset
    int32_t fCollectLimit;      // ms
    int32_t fStepLimit;         // ms
    int32_t fState;
    int32_t fNextIndex;  // the recogniser an interrupted collect pass resumes at
    int32_t fFinished;
    int32_t fOffset;  // the smallest read offset any recogniser reached in the last pass
    int32_t fWindowEnd;
};

// Object size, next-token, initialise and tidy of the parallel tokenizer;
// a derived class sets its object size and its current-token and reset procedures.
void ParallelTokenizerClass_Initialize(TParallelTokenizerClass* cls, int32_t default_id);
void ParallelTokenizerClass_Finalize(TParallelTokenizerClass* cls);

tova_bool TParallelTokenizer_Init(TTokenizer* tokenizer, const TTokenizerClass* cls);
void TParallelTokenizer_Tidy(TTokenizer* tokenizer);
int32_t TParallelTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input);

// A recogniser of the class under the id (one of that id before is removed); false when memory runs out.
[[nodiscard]] tova_bool TParallelTokenizer_AddRecognizer(TParallelTokenizer* self, int32_t id,
                                                         const TTokenizerClass* cls, int32_t priority);
void TParallelTokenizer_RemoveRecognizer(TParallelTokenizer* self, int32_t id);
int32_t TParallelTokenizer_Priority(TParallelTokenizer* self, int32_t id);  // 0 without the id
void TParallelTokenizer_SetPriority(TParallelTokenizer* self, int32_t id, int32_t priority);

// How two entries' ranges lie: 0 a wholly before b, 1 a overlaps b's start,
// 2 a contains b, 3 the same range, 4 a inside b, 5 a overlaps b's end, 6 a
// wholly after b.
int32_t TParallelTokenizer_RangeRelation(const TParaTokenEntry& a, const TParaTokenEntry& b);
