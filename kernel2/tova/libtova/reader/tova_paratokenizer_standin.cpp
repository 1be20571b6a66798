// Stand-in of the parallel tokenizer (see the header).
#include "tova/libtova/reader/tova_paratokenizer_standin.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Runs several recognisers over one text and hands their merged finds out in text order, one token
// per scan. ParallelScan is a state machine: Collect runs the recognisers over the window and
// passes finds to AddCandidate, Store moves settled candidates and the text between them to
// fDetermined, and that list is drained before collecting starts again. The lowest position
// reached in a pass, fMinPos, tells Store what is settled. Progress is kept in the tokenizer, so a
// pending scan resumes where it stopped; the caller must move the input past each token it
// receives.
constexpr int32_t kNoLimit = 0x7FFFFFFF;

// The cast relies on fBase being the first member of TParallelTokenizer, so both share one
// address.
TParallelTokenizer* Self(TTokenizer* tokenizer) { return reinterpret_cast<TParallelTokenizer*>(tokenizer); }

const TParallelTokenizerClass* ClassOf(const TParallelTokenizer* self)
{
    return reinterpret_cast<const TParallelTokenizerClass*>(self->fBase.fClass);
}

template <class T>
T* Items(TParallelList* list)
{
    return static_cast<T*>(list->fItems);
}

// Shifts the tail up by one and writes item at the gap; at == fCount appends. Capacity goes 0, 8,
// 16, 32. The list is untouched when growing fails. Items move bytewise in the realloc, so T must
// be plain data, and item must not refer into this same list, whose block may move.
template <class T>
tova_bool Insert(TParallelList* list, int32_t at, const T& item)
{
    if (list->fCount == list->fCapacity) {
        const int32_t capacity = list->fCapacity < 8 ? 8 : list->fCapacity * 2;
        void* grown = tova_std_memory_realloc(list->fItems, int32_t(sizeof(T)) * capacity);
        if (grown == nullptr)
            return tova_false;
        list->fItems = grown;
        list->fCapacity = capacity;
    }
    T* items = Items<T>(list);
    for (int32_t i = list->fCount; i > at; --i)
        items[i] = items[i - 1];
    items[at] = item;
    ++list->fCount;
    return tova_true;
}

// Closes the gap and keeps the order. It releases nothing the entry points to, so a recogniser's
// tokenizer has to be deleted first.
template <class T>
void Remove(TParallelList* list, int32_t at)
{
    T* items = Items<T>(list);
    for (int32_t i = at; i + 1 < list->fCount; ++i)
        items[i] = items[i + 1];
    --list->fCount;
}

void FreeList(TParallelList* list)
{
    tova_std_memory_free(list->fItems);
    *list = TParallelList{};
}

// Unsigned subtraction stays right when the tick counter wraps: since 0xFFFFFFF0 and now 0x10 give
// 0x20.
uint32_t Elapsed(uint32_t since) { return tovaGetTickCountPeer() - since; }

// Keeps the candidates in text order and free of overlaps.
tova_bool AddCandidate(TParallelTokenizer* self, const TParallelTokenEntry& n)
{
    TParallelList* list = &self->fCandidates;
    const int32_t n_start = n.fOffset;
    // Ends are inclusive, so offset 10 with length 10 ends at 19 and a find starting at 20 does
    // not overlap it.
    const int32_t n_end = n.fOffset + n.fLength - 1;
    int32_t i = 0;
    while (i < list->fCount) {
        const TParallelTokenEntry e = Items<TParallelTokenEntry>(list)[i];
        const int32_t e_start = e.fOffset;
        const int32_t e_end = e.fOffset + e.fLength - 1;
        if (n_end < e_start)
            return Insert(list, i, n);
        if (e_end < n_start) {
            ++i;
            continue;
        }
        // A find that starts earlier, or as early and ends later, wins ties.
        const tova_bool n_wins_ties = n_start < e_start || (n_start == e_start && n_end > e_end);
        // The higher priority number wins. With 10..14 stored at priority 1, a find 12..20 at
        // priority 1 is dropped and at priority 2 replaces it, while 8..12 at priority 1 replaces
        // it by the tie rule. Dropping a find still returns true, since false means out of memory.
        if (n_wins_ties ? n.fPriority < e.fPriority : n.fPriority <= e.fPriority)
            return tova_true;
        // i stays put because the next candidate slides into this slot and may overlap the find as
        // well.
        Remove<TParallelTokenEntry>(list, i);
    }
    return Insert(list, list->fCount, n);
}

// *out_stalled: every recogniser waits at the window's end and the window
// cannot grow.
int32_t Collect(TParallelTokenizer* self, TReaderInput* input, uint32_t t0, tova_bool* out_stalled)
{
    *out_stalled = tova_false;
    const TParallelTokenizerClass* cls = ClassOf(self);
    TReaderInput work;
    // The work input ends at the window but shares the data pointer, so its offsets are valid in
    // the full input. It reports the end of input only once the window covers everything; before
    // that a recogniser may ask for more.
    TReaderInput_Setup(&work, input->fData, self->fWindowEnd, input->fCharSet,
                       self->fWindowEnd == input->fLength && TReaderInput_HasEOF(input));
    // Starts at fNextIndex, not 0, so that a pass cut short by a time limit goes on with the
    // recogniser that was due.
    for (int32_t r = self->fNextIndex; r < self->fRecognisers.fCount; ++r) {
        TParallelRecogniser* rec = &Items<TParallelRecogniser>(&self->fRecognisers)[r];
        TReaderInput_Seek(&work, rec->fPosition, 0);
        int32_t c = work.fPosition;
        if (work.fPosition >= work.fLength) {
            ++self->fFinished;
        } else {
            for (int32_t k = 0;;) {
                TTokenizer_Reset(rec->fTokenizer, work.fCharSet);
                int32_t result = TTokenizer_Scan(rec->fTokenizer, &work);
                TReaderToken* token = TTokenizer_GetToken(rec->fTokenizer);
                if (token == nullptr)
                    return TOVA_TKNZ_E_ERROR;
                token->fID = rec->fID;
                // Distance from the current position to the token's end, including bytes skipped
                // before it: at position 10, a token at 12 of length 3 gives 5.
                const int32_t e =
                    token->fWhole.s ? int32_t(token->fWhole.s - work.fData) + token->fWhole.len - work.fPosition : 0;
                TOVA_ASSERT_MSG(e >= 0, "read_len >= 0");
                if (result == TOVA_TKNZ_OK) {
                    TReaderInput_Seek(&work, e, 1);
                    const TParallelTokenEntry entry = {rec->fID, rec->fPriority,
                                                       int32_t(token->fWhole.s - input->fData), token->fWhole.len};
                    if (entry.fLength > 0 && !AddCandidate(self, entry))
                        return TOVA_TKNZ_E_NOMEM;
                    // Treated as waiting, which ends this recogniser's turn and keeps the inner
                    // loop from spinning on one position.
                    if (e <= 0)
                        result = TOVA_TKNZ_E_TOOSHORT;  // a token that covers nothing would come again
                    ++k;
                } else if (result == TOVA_TKNZ_E_TOOSHORT) {
                    TOVA_ASSERT(!TReaderInput_HasEOF(&work));
                } else if (result == TOVA_TKNZ_E_INVAL) {
                    // Nothing recognised here: step over the bytes the token reports or, without
                    // any, over one whole character, so that the next scan does not start inside a
                    // multibyte one.
                    int32_t step = e;
                    if (step <= 0) {
                        step = CharSet_CharSize(work.fData + work.fPosition, work.fLength - work.fPosition,
                                                work.fCharSet);
                        // A negative size still counts as a step, by its absolute value.
                        if (step < 0)
                            step = -step;
                        // At the end of input no more bytes can complete the character, so the
                        // remainder is skipped.
                        if (step == 0 && TReaderInput_HasEOF(&work))
                            step = work.fLength - work.fPosition;
                    }
                    // With more input possible the position stays, and the character is tried
                    // again in a later pass.
                    if (step <= 0)
                        result = TOVA_TKNZ_E_TOOSHORT;
                    else
                        TReaderInput_Seek(&work, step, 1);
                } else {
                    return TOVA_TKNZ_E_ERROR;
                }
                rec = &Items<TParallelRecogniser>(&self->fRecognisers)[r];
                rec->fPosition = work.fPosition;
                c = work.fPosition;
                // On a short result fPosition still marks where the unfinished token may begin, so
                // the next pass rescans it, and fMinPos holds back later candidates meanwhile.
                if (result == TOVA_TKNZ_E_TOOSHORT || work.fPosition >= work.fLength) {
                    ++self->fFinished;
                    break;
                }
                if (k >= cls->fMaxTokensPerPass)
                    break;
                // Pausing inside a turn keeps r as the next index. fMinPos is not updated yet;
                // that happens when the resumed turn ends.
                if (Elapsed(t0) > uint32_t(self->fCollectLimit)) {
                    self->fNextIndex = r;
                    return TOVA_TKNZ_E_PENDING;
                }
            }
        }
        if (c < self->fMinPos)
            self->fMinPos = c;
        self->fNextIndex = r + 1;
        // Not checked after the last recogniser, so that a complete pass always reaches the
        // bookkeeping below.
        if (Elapsed(t0) > uint32_t(self->fTotalLimit) && r + 1 < self->fRecognisers.fCount)
            return TOVA_TKNZ_E_PENDING;
    }
    self->fNextIndex = 0;
    // The window grows only when every recogniser used it up; otherwise the slower ones catch up
    // first. With step 500 and length 1200 it ends at 500, 1000, then 1200.
    if (self->fFinished >= self->fRecognisers.fCount) {
        const int32_t grown = self->fWindowEnd + cls->fWindowStep;
        *out_stalled = self->fWindowEnd >= input->fLength ? tova_true : tova_false;
        self->fWindowEnd = grown < input->fLength ? grown : input->fLength;
    }
    self->fFinished = 0;
    return TOVA_TKNZ_OK;
}

tova_bool AddText(TParallelTokenizer* self, int32_t from, int32_t to)
{
    const TParallelTokenEntry text = {ClassOf(self)->fTextTokenID, 0, from, to - from};
    return Insert(&self->fDetermined, self->fDetermined.fCount, text);
}

int32_t Store(TParallelTokenizer* self, TReaderInput* input)
{
    // fDetermined was drained before this pass, so the input position is the end of the last token
    // handed out and any gap from here is unclaimed text.
    int32_t last_end = input->fPosition;
    while (self->fCandidates.fCount > 0) {
        const TParallelTokenEntry c = Items<TParallelTokenEntry>(&self->fCandidates)[0];
        // A recogniser that is still before this candidate's end could yet deliver an overlapping
        // find. With fMinPos 40, a candidate 10..19 is settled and one ending at 44 waits, with
        // all after it.
        if (self->fMinPos < c.fOffset + c.fLength)
            break;
        if (c.fOffset > last_end && !AddText(self, last_end, c.fOffset))
            return TOVA_TKNZ_E_NOMEM;
        if (!Insert(&self->fDetermined, self->fDetermined.fCount, c))
            return TOVA_TKNZ_E_NOMEM;
        Remove<TParallelTokenEntry>(&self->fCandidates, 0);
        last_end = c.fOffset + c.fLength;
    }
    // Trailing text is final only when the input has ended, each recogniser reached the end and no
    // candidate waits. With length 12 and one token at offset 5 of length 3, the results are text
    // 0..4, the token, and text 8..11.
    if (TReaderInput_HasEOF(input) && self->fMinPos == input->fLength && last_end < input->fLength &&
        self->fCandidates.fCount == 0 && !AddText(self, last_end, input->fLength))
        return TOVA_TKNZ_E_NOMEM;
    return TOVA_TKNZ_OK;
}

int32_t ParallelScan(TTokenizer* tokenizer, TReaderInput* input)
{
    TParallelTokenizer* self = Self(tokenizer);
    const uint32_t start = tovaGetTickCountPeer();
    TReaderToken* token = TTokenizer_GetToken(tokenizer);
    if (token == nullptr)
        return TOVA_TKNZ_E_ERROR;
    // Without recognisers the whole remainder is a single text token.
    if (self->fRecognisers.fCount == 0) {
        token->fID = ClassOf(self)->fTextTokenID;
        token->fWhole = tova_slice{input->fData + input->fPosition, input->fLength - input->fPosition};
        return TOVA_TKNZ_OK;
    }
    if (self->fWindowEnd < 0)
        self->fWindowEnd = ClassOf(self)->fWindowStep < input->fLength ? ClassOf(self)->fWindowStep : input->fLength;
    tova_bool stalled = tova_false;
    for (;;) {
        switch (self->fState) {
        case TOVA_PARATKNZ_STATE_STORED:
            // Hands out one token per call; the state stays the same until the list is empty.
            if (self->fDetermined.fCount > 0) {
                const TParallelTokenEntry d = Items<TParallelTokenEntry>(&self->fDetermined)[0];
                Remove<TParallelTokenEntry>(&self->fDetermined, 0);
                token->fID = d.fID;
                token->fWhole = tova_slice{input->fData + d.fOffset, d.fLength};
                return TOVA_TKNZ_OK;
            }
            self->fState = TOVA_PARATKNZ_STATE_COLLECT;
            break;
        case TOVA_PARATKNZ_STATE_COLLECT: {
            const int32_t r = Collect(self, input, start, &stalled);
            if (r != TOVA_TKNZ_OK)
                return r;
            self->fState = TOVA_PARATKNZ_STATE_STORE;
            break;
        }
        default: {
            const int32_t r = Store(self, input);
            if (r != TOVA_TKNZ_OK)
                return r;
            self->fMinPos = kNoLimit;
            self->fState = TOVA_PARATKNZ_STATE_STORED;
            // Nothing ready and nothing left to look at: more input decides
            // (at the end of input every recogniser reaches the end).
            if (stalled && self->fDetermined.fCount == 0) {
                if (!TReaderInput_HasEOF(input))
                    return TOVA_TKNZ_E_TOOSHORT;
                // A recogniser that stopped short of the end holds nothing back any more.
                self->fMinPos = input->fLength;
                const int32_t flushed = Store(self, input);
                self->fMinPos = kNoLimit;
                if (flushed != TOVA_TKNZ_OK)
                    return flushed;
                if (self->fDetermined.fCount == 0)
                    return TOVA_TKNZ_E_ERROR;
            }
            break;
        }
        }
        // Tested between steps only. The state was already advanced, so the next call continues
        // with the following step.
        if (Elapsed(start) > uint32_t(self->fTotalLimit))
            return TOVA_TKNZ_E_PENDING;
    }
}

}  // namespace

tova_bool ParallelTokenizer_InitializeProc(TTokenizer* tokenizer, const TTokenizerClass*)
{
    TParallelTokenizer* self = Self(tokenizer);
    self->fRecognisers = self->fCandidates = self->fDetermined = TParallelList{};
    // Set explicitly because the zeroed memory would mean a limit of 0, making scans pending after
    // a single tick.
    self->fCollectLimit = kNoLimit;
    self->fTotalLimit = kNoLimit;
    self->fState = TOVA_PARATKNZ_STATE_COLLECT;
    self->fNextIndex = 0;
    self->fFinished = 0;
    self->fMinPos = kNoLimit;
    // Negative means not set yet: the first scan knows the input length and sizes the window.
    self->fWindowEnd = -1;
    return tova_true;
}

void ParallelTokenizer_TidyProc(TTokenizer* tokenizer)
{
    TParallelTokenizer* self = Self(tokenizer);
    // Each entry owns its tokenizer, so these go before the list that holds the pointers.
    for (int32_t i = 0; i < self->fRecognisers.fCount; ++i)
        TTokenizer_Delete(Items<TParallelRecogniser>(&self->fRecognisers)[i].fTokenizer);
    FreeList(&self->fRecognisers);
    FreeList(&self->fCandidates);
    FreeList(&self->fDetermined);
}

void ParallelTokenizer_Initialize(TParallelTokenizerClass* cls, int32_t text_token_id)
{
    // There is no reset procedure, so the reset a reader issues before each scan leaves the
    // collected state alone. The current-token procedure is null too, and ParallelScan returns an
    // error without a token, so a class built on this one must supply it.
    TTokenizerClass_Setup(&cls->fBase, sizeof(TParallelTokenizer), nullptr, ParallelScan, nullptr,
                          ParallelTokenizer_InitializeProc, ParallelTokenizer_TidyProc);
    cls->fTextTokenID = text_token_id;
    cls->fMaxTokensPerPass = 5;
    cls->fWindowStep = 500;
}

tova_bool TParallelTokenizer_AddRecogniser(TParallelTokenizer* self, int32_t id, const TTokenizerClass* cls,
                                           int32_t priority)
{
    // Created before the old entry is touched, so a failure here leaves a recogniser with the same
    // ID in place.
    TTokenizer* tokenizer = TTokenizer_New(cls);
    if (tokenizer == nullptr)
        return tova_false;
    for (int32_t i = 0; i < self->fRecognisers.fCount; ++i) {
        if (Items<TParallelRecogniser>(&self->fRecognisers)[i].fID == id) {
            TTokenizer_Delete(Items<TParallelRecogniser>(&self->fRecognisers)[i].fTokenizer);
            Remove<TParallelRecogniser>(&self->fRecognisers, i);
            break;
        }
    }
    // A replacement goes to the end of the list and starts reading at position 0.
    const TParallelRecogniser entry = {id, 0, priority, tokenizer};
    if (!Insert(&self->fRecognisers, self->fRecognisers.fCount, entry)) {
        TTokenizer_Delete(tokenizer);
        return tova_false;
    }
    return tova_true;
}

}  // namespace tova2
