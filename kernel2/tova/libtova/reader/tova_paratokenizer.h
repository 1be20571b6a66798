// The parallel tokenizer: several recogniser tokenizers run over one text
// through a window that grows by fWindowStep bytes whenever all of them
// reached its end, a few tokens each per pass; overlapping finds are settled
// by priority, and what no recogniser claims comes out as text tokens of
// fTextTokenID. Recognisers, candidates and determined tokens are the
// children of three roots of one tree store; each root's data is the count
// of its children.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/reader/tova_reader.h"

namespace tova2 {

struct TParallelTokenizerClass {
    TTokenizerClass fBase;
    int32_t fTextTokenID;
    int32_t fMaxTokensPerPass;
    int32_t fWindowStep;
};

// Stored in the tree's items, which are only 4-byte aligned: copied in and out.
struct TParallelRecogniser {
    int32_t fID;
    int32_t fPosition;
    int32_t fPriority;
    TTokenizer* fTokenizer;
};

struct TParallelTokenEntry {
    int32_t fID;
    int32_t fPriority;
    int32_t fOffset;
    int32_t fLength;
};

enum : int32_t {
    TOVA_PARATKNZ_STATE_STORED = 0,
    TOVA_PARATKNZ_STATE_COLLECT = 1,
    TOVA_PARATKNZ_STATE_STORE = 2,
};

struct TParallelTokenizer {
    TTokenizer fBase;
    TTree fStore;
    tova_pix fRecognisers;  // TParallelRecogniser
    tova_pix fCandidates;   // TParallelTokenEntry, in text order, no overlaps
    tova_pix fDetermined;   // TParallelTokenEntry, ready to hand out
    int32_t fCollectLimit;
    int32_t fTotalLimit;
    int32_t fState;
    tova_pix fNextPix;  // the recogniser the next collecting pass goes on with, nil the first
    int32_t fFinished;
    int32_t fMinPos;
    int32_t fWindowEnd;
};

void ParallelTokenizer_Initialize(TParallelTokenizerClass* cls, int32_t text_token_id);
// The initialise and tidy procedures, for derived classes that wrap them.
tova_bool ParallelTokenizer_InitializeProc(TTokenizer* tokenizer, const TTokenizerClass* cls);
void ParallelTokenizer_TidyProc(TTokenizer* tokenizer);
[[nodiscard]] tova_bool TParallelTokenizer_AddRecogniser(TParallelTokenizer* self, int32_t id,
                                                         const TTokenizerClass* cls, int32_t priority);
// The number of entries under one of the three roots.
int32_t TParallelTokenizer_Count(TParallelTokenizer* self, tova_pix root);

}  // namespace tova2
