// The parallel tokenizer (see the header).
#include "tova/libtova/reader/tova_paratokenizer.h"

#include <cstring>

#include "tova/libtova/coll/tova_memory_node.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

constexpr int32_t kNoLimit = 0x7FFFFFFF;

TParallelTokenizer* Self(TTokenizer* tokenizer) { return reinterpret_cast<TParallelTokenizer*>(tokenizer); }

const TParallelTokenizerClass* ClassOf(const TParallelTokenizer* self)
{
    return reinterpret_cast<const TParallelTokenizerClass*>(self->fBase.fClass);
}

// Items are copied out under the lock, so no pointer into the store outlives the call. A changed
// copy has to go back through Write, or the change is lost. T must be the type the node was made
// with.
template <class T>
T Read(TParallelTokenizer* self, tova_pix pix)
{
    T value;
    memcpy(static_cast<void*>(&value), TTree_LockItem(&self->fStore, pix), sizeof(T));
    TTree_UnlockItem(&self->fStore, pix);
    return value;
}

template <class T>
void Write(TParallelTokenizer* self, tova_pix pix, const T& value)
{
    memcpy(TTree_LockItem(&self->fStore, pix), static_cast<const void*>(&value), sizeof(T));
    TTree_UnlockItem(&self->fStore, pix);
}

// A root's item is the number of its children as an int32_t. Code that chains or unchains an entry
// must adjust it here too, since Collect compares the recognisers' count with fFinished.
void AddToCount(TParallelTokenizer* self, tova_pix root, int32_t delta)
{
    Write<int32_t>(self, root, Read<int32_t>(self, root) + delta);
}

// A new entry under the root, before `before` (nil: at the end).
template <class T>
tova_bool Insert(TParallelTokenizer* self, tova_pix root, tova_pix before, const T& value)
{
    const tova_pix pix = TTree_AddNode(&self->fStore, int32_t(sizeof(T)));
    if (!pix)
        return tova_false;
    Write(self, pix, value);
    if (before)
        TTree_ChainChildBefore(&self->fStore, root, before, pix);
    else
        TTree_ChainChildAfter(&self->fStore, root, TTree_LastChild(&self->fStore, root), pix);
    AddToCount(self, root, 1);
    return tova_true;
}

void RemoveEntry(TParallelTokenizer* self, tova_pix root, tova_pix pix)
{
    TTree_Remove(&self->fStore, pix);
    AddToCount(self, root, -1);
}

tova_pix First(TParallelTokenizer* self, tova_pix root) { return TTree_FirstChild(&self->fStore, root); }
tova_pix Next(TParallelTokenizer* self, tova_pix pix) { return TTree_Next(&self->fStore, pix); }

// Unsigned subtraction keeps this right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
// 0x20.
uint32_t Elapsed(uint32_t since) { return tovaGetTickCountPeer() - since; }

// The roots go with the store. Setting them to nil lets ParallelTokenizer_TidyProc see that there
// is nothing to walk through, also after a failed set-up.
void DestroyStore(TParallelTokenizer* self)
{
    TTree_Reset(&self->fStore);
    TMemNode_Done(&self->fStore.fBag.fNode);
    self->fRecognisers = self->fCandidates = self->fDetermined = tova_pix_nil;
}

// Keeps the candidates in text order and free of overlaps.
tova_bool AddCandidate(TParallelTokenizer* self, const TParallelTokenEntry& n)
{
    // Both ends are inclusive, so a find at offset 3 of length 3 covers 3 to 5; Collect passes no
    // empty finds.
    const int32_t n_start = n.fOffset;
    const int32_t n_end = n.fOffset + n.fLength - 1;
    for (tova_pix pix = First(self, self->fCandidates); pix;) {
        const TParallelTokenEntry e = Read<TParallelTokenEntry>(self, pix);
        const int32_t e_start = e.fOffset;
        const int32_t e_end = e.fOffset + e.fLength - 1;
        if (n_end < e_start)
            return Insert(self, self->fCandidates, pix, n);
        const tova_pix next = Next(self, pix);
        if (e_end < n_start) {
            pix = next;
            continue;
        }
        // A find that starts earlier, or as early and ends later, wins ties.
        const bool n_wins_ties = n_start < e_start || (n_start == e_start && n_end > e_end);
        // A find that wins ties is dropped for a lower priority; one that does not is dropped for
        // an equal one as well. With equal priorities a find over 0 to 2 holds against one over 2
        // to 4, whichever comes first, and of two equal finds the one already listed stays. Being
        // dropped is a normal outcome, so the result is true; false is kept for lack of memory.
        if (n_wins_ties ? n.fPriority < e.fPriority : n.fPriority <= e.fPriority)
            return tova_true;
        RemoveEntry(self, self->fCandidates, pix);
        pix = next;
    }
    return Insert(self, self->fCandidates, tova_pix_nil, n);
}

// *out_stalled: every recogniser waits at the window's end and the window
// cannot grow.
int32_t Collect(TParallelTokenizer* self, TReaderInput* input, uint32_t t0, tova_bool* out_stalled)
{
    *out_stalled = tova_false;
    // One pass: each recogniser scans the window from its own position until it has
    // fMaxTokensPerPass finds or must wait. fNextPix, fFinished and the positions are kept in the
    // tokenizer, so a pass broken off with TOVA_TKNZ_E_PENDING goes on where it stopped.
    const TParallelTokenizerClass* cls = ClassOf(self);
    TReaderInput work;
    // The end of input is passed on only when the window reaches it. Otherwise a recogniser would
    // take the window's edge for the end of the text and could accept an address that is cut off
    // there.
    TReaderInput_Setup(&work, input->fData, self->fWindowEnd, input->fCharSet,
                       self->fWindowEnd == input->fLength && TReaderInput_HasEOF(input));
    for (tova_pix pix = self->fNextPix ? self->fNextPix : First(self, self->fRecognisers); pix;) {
        TParallelRecogniser rec = Read<TParallelRecogniser>(self, pix);
        TReaderInput_Seek(&work, rec.fPosition, 0);
        int32_t c = work.fPosition;
        if (work.fPosition >= work.fLength) {
            ++self->fFinished;
        } else {
            for (int32_t k = 0;;) {
                TTokenizer_Reset(rec.fTokenizer, work.fCharSet);
                int32_t result = TTokenizer_Scan(rec.fTokenizer, &work);
                TReaderToken* token = TTokenizer_GetToken(rec.fTokenizer);
                if (token == nullptr)
                    return TOVA_TKNZ_E_ERROR;
                token->fID = rec.fID;
                // The distance from the current position to the end of the token, so anything in
                // front of the token counts too: at position 10, a token at 14 of length 3 gives
                // 7, and the next scan starts at 17.
                const int32_t e =
                    token->fWhole.s ? int32_t(token->fWhole.s - work.fData) + token->fWhole.len - work.fPosition : 0;
                TOVA_ASSERT_MSG(e >= 0, "read_len >= 0");
                if (result == TOVA_TKNZ_OK) {
                    TReaderInput_Seek(&work, e, 1);
                    const TParallelTokenEntry entry = {rec.fID, rec.fPriority,
                                                       int32_t(token->fWhole.s - input->fData), token->fWhole.len};
                    if (entry.fLength > 0 && !AddCandidate(self, entry))
                        return TOVA_TKNZ_E_NOMEM;
                    if (e <= 0)
                        result = TOVA_TKNZ_E_TOOSHORT;  // a token that covers nothing would come again
                    ++k;
                } else if (result == TOVA_TKNZ_E_TOOSHORT) {
                    TOVA_ASSERT_MSG(!TReaderInput_HasEOF(&work), "!TReaderInput_HasEOF(&work_input)");
                } else if (result == TOVA_TKNZ_E_INVAL) {
                    // The token covers bytes in which the recogniser found nothing, so they are
                    // passed over without becoming a candidate; Store later fills such gaps with
                    // text.
                    int32_t step = e;
                    if (step <= 0) {
                        // A skip that covers nothing steps over one character.
                        step = CharSet_CharSize(work.fData + work.fPosition, work.fLength - work.fPosition,
                                                work.fCharSet);
                        if (step < 0)
                            step = -step;
                        if (step == 0 && TReaderInput_HasEOF(&work))
                            step = work.fLength - work.fPosition;
                    }
                    if (step <= 0)
                        result = TOVA_TKNZ_E_TOOSHORT;
                    else
                        TReaderInput_Seek(&work, step, 1);
                } else {
                    return TOVA_TKNZ_E_ERROR;
                }
                // Saved after every scan, so returning early below neither loses nor repeats work.
                rec.fPosition = work.fPosition;
                Write(self, pix, rec);
                c = work.fPosition;
                if (result == TOVA_TKNZ_E_TOOSHORT || work.fPosition >= work.fLength) {
                    ++self->fFinished;
                    break;
                }
                if (k >= cls->fMaxTokensPerPass)
                    break;
                if (Elapsed(t0) > uint32_t(self->fCollectLimit)) {
                    self->fNextPix = pix;
                    return TOVA_TKNZ_E_PENDING;
                }
            }
        }
        // Ends up as the position of the recogniser that is furthest behind. No later find can
        // begin before it, so Store may settle what ends there or earlier.
        if (c < self->fMinPos)
            self->fMinPos = c;
        pix = Next(self, pix);
        self->fNextPix = pix;
        if (Elapsed(t0) > uint32_t(self->fTotalLimit) && pix)
            return TOVA_TKNZ_E_PENDING;
    }
    self->fNextPix = tova_pix_nil;
    // The window grows when the whole set is waiting at its edge. With a step of 500 and 1197
    // bytes of input it ends at 500, 1000 and then 1197. Once it cannot grow, the caller learns of
    // it through out_stalled.
    if (self->fFinished >= TParallelTokenizer_Count(self, self->fRecognisers)) {
        const int32_t grown = self->fWindowEnd + cls->fWindowStep;
        *out_stalled = self->fWindowEnd >= input->fLength ? tova_true : tova_false;
        self->fWindowEnd = grown < input->fLength ? grown : input->fLength;
    }
    self->fFinished = 0;
    return TOVA_TKNZ_OK;
}

tova_bool AddText(TParallelTokenizer* self, int32_t from, int32_t to, tova_pix before)
{
    const TParallelTokenEntry text = {ClassOf(self)->fTextTokenID, 0, from, to - from};
    return Insert(self, self->fDetermined, before, text);
}

int32_t Store(TParallelTokenizer* self, TReaderInput* input)
{
    int32_t last_end = input->fPosition;
    for (tova_pix pix = First(self, self->fCandidates); pix; pix = First(self, self->fCandidates)) {
        const TParallelTokenEntry c = Read<TParallelTokenEntry>(self, pix);
        // A candidate ending exactly at fMinPos is settled: offset 7 and length 3 pass for 10.
        // With length 4 it stays, since a recogniser still at 10 could find something that
        // overlaps and beats it.
        if (self->fMinPos < c.fOffset + c.fLength)
            break;
        // The gap's text first: without memory the candidate stays where it was.
        if (c.fOffset > last_end && !AddText(self, last_end, c.fOffset, tova_pix_nil))
            return TOVA_TKNZ_E_NOMEM;
        // The node itself moves over to the other root, so nothing is allocated and this step
        // cannot fail for lack of memory.
        TTree_Unchain(&self->fStore, pix);
        AddToCount(self, self->fCandidates, -1);
        TTree_ChainChildAfter(&self->fStore, self->fDetermined, TTree_LastChild(&self->fStore, self->fDetermined),
                              pix);
        AddToCount(self, self->fDetermined, 1);
        last_end = c.fOffset + c.fLength;
    }
    // Text behind the last find is settled when every recogniser has reached the end of the whole
    // input; until then a find could still begin in it.
    if (TReaderInput_HasEOF(input) && self->fMinPos == input->fLength && last_end < input->fLength &&
        !AddText(self, last_end, input->fLength, tova_pix_nil))
        return TOVA_TKNZ_E_NOMEM;
    return TOVA_TKNZ_OK;
}

// Gives out one token per call. The states go round: collect finds, store those that can no longer
// change together with the text between them, then hand these out until none is left. The state is
// kept in the tokenizer, so after TOVA_TKNZ_E_PENDING the next call goes on from there.
int32_t ParallelScan(TTokenizer* tokenizer, TReaderInput* input)
{
    TParallelTokenizer* self = Self(tokenizer);
    const uint32_t start = tovaGetTickCountPeer();
    TReaderToken* token = TTokenizer_GetToken(tokenizer);
    if (token == nullptr)
        return TOVA_TKNZ_E_ERROR;
    if (!First(self, self->fRecognisers)) {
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
            if (const tova_pix pix = First(self, self->fDetermined)) {
                const TParallelTokenEntry d = Read<TParallelTokenEntry>(self, pix);
                RemoveEntry(self, self->fDetermined, pix);
                token->fID = d.fID;
                // Entries hold offsets and not pointers, so they are applied to the fData of the
                // current call, even if the buffer has moved since they were found.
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
            // A cycle that found nothing and cannot look further would repeat
            // without end: more input decides, and at the end of input a
            // recogniser that stopped short holds nothing back any more.
            if (stalled && !First(self, self->fDetermined)) {
                if (!TReaderInput_HasEOF(input))
                    return TOVA_TKNZ_E_TOOSHORT;
                // Raising fMinPos to the end makes Store release the remaining candidates and the
                // trailing text. If even that gives nothing, an error ends the loop.
                self->fMinPos = input->fLength;
                const int32_t flushed = Store(self, input);
                self->fMinPos = kNoLimit;
                if (flushed != TOVA_TKNZ_OK)
                    return flushed;
                if (!First(self, self->fDetermined))
                    return TOVA_TKNZ_E_ERROR;
            }
            break;
        }
        }
        if (Elapsed(start) >= uint32_t(self->fTotalLimit))
            return TOVA_TKNZ_E_PENDING;
    }
}

tova_pix NewRoot(TParallelTokenizer* self)
{
    const tova_pix pix = TTree_AddNode(&self->fStore, int32_t(sizeof(int32_t)));
    if (pix)
        Write<int32_t>(self, pix, 0);
    return pix;
}

}  // namespace

int32_t TParallelTokenizer_Count(TParallelTokenizer* self, tova_pix root) { return Read<int32_t>(self, root); }

tova_bool ParallelTokenizer_InitializeProc(TTokenizer* tokenizer, const TTokenizerClass*)
{
    TParallelTokenizer* self = Self(tokenizer);
    self->fCollectLimit = kNoLimit;
    self->fTotalLimit = kNoLimit;
    self->fState = TOVA_PARATKNZ_STATE_COLLECT;
    self->fNextPix = tova_pix_nil;
    self->fFinished = 0;
    self->fMinPos = kNoLimit;
    self->fWindowEnd = -1;
    self->fStore = TTree{};
    self->fRecognisers = self->fCandidates = self->fDetermined = tova_pix_nil;
    if (!TTree_Init(&self->fStore)) {
        DestroyStore(self);
        return tova_false;
    }
    // Each further root is made if the one before it exists, so a look at the last one tells
    // whether all three do.
    self->fRecognisers = NewRoot(self);
    self->fCandidates = self->fRecognisers ? NewRoot(self) : tova_pix_nil;
    self->fDetermined = self->fCandidates ? NewRoot(self) : tova_pix_nil;
    if (!self->fDetermined) {
        DestroyStore(self);
        return tova_false;
    }
    return tova_true;
}

void ParallelTokenizer_TidyProc(TTokenizer* tokenizer)
{
    TParallelTokenizer* self = Self(tokenizer);
    // The entries hold the pointers to the tokenizers, so these are deleted before the store goes.
    if (self->fRecognisers)
        for (tova_pix pix = First(self, self->fRecognisers); pix; pix = Next(self, pix))
            TTokenizer_Delete(Read<TParallelRecogniser>(self, pix).fTokenizer);
    DestroyStore(self);
}

void ParallelTokenizer_Initialize(TParallelTokenizerClass* cls, int32_t text_token_id)
{
    TTokenizerClass_Setup(&cls->fBase, sizeof(TParallelTokenizer), nullptr, ParallelScan, nullptr,
                          ParallelTokenizer_InitializeProc, ParallelTokenizer_TidyProc);
    cls->fTextTokenID = text_token_id;
    cls->fMaxTokensPerPass = 5;
    cls->fWindowStep = 500;
}

tova_bool TParallelTokenizer_AddRecogniser(TParallelTokenizer* self, int32_t id, const TTokenizerClass* cls,
                                           int32_t priority)
{
    // Made before the old entry is touched, so a failure here leaves the set of recognisers as it
    // was.
    TTokenizer* tokenizer = TTokenizer_New(cls);
    if (tokenizer == nullptr)
        return tova_false;
    for (tova_pix pix = First(self, self->fRecognisers); pix; pix = Next(self, pix)) {
        const TParallelRecogniser old = Read<TParallelRecogniser>(self, pix);
        if (old.fID == id) {
            // A broken-off pass would otherwise resume at a node that no longer exists; nil makes
            // it start from the first recogniser.
            if (self->fNextPix == pix)
                self->fNextPix = tova_pix_nil;
            TTokenizer_Delete(old.fTokenizer);
            RemoveEntry(self, self->fRecognisers, pix);
            break;
        }
    }
    const TParallelRecogniser entry = {id, 0, priority, tokenizer};
    if (!Insert(self, self->fRecognisers, tova_pix_nil, entry)) {
        TTokenizer_Delete(tokenizer);
        return tova_false;
    }
    return tova_true;
}

}  // namespace tova2
