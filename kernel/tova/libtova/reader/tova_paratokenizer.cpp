// Parallel tokenizer: recognisers' finds merged by position and priority.
#include "tova/libtova/reader/tova_paratokenizer.h"

#include <climits>
#include <cstring>

#include "tova/libtova/i18n/tova_charset_decode.h"

namespace {

constexpr int32_t kNoLimit = INT32_MAX;
// In one pass a recogniser delivers at most this many tokens, so one that finds many does not hold
// up the others.
constexpr int32_t kDefaultMaxTokens = 5;
constexpr int32_t kDefaultWindow = 5000;

// These answers are used both for the recognisers' NextToken and for the tokenizer's own: kShort
// needs more input, kSkip found nothing at this place, and kYield ran out of time with the state
// kept for the next call.
enum : int32_t { kOK = 0, kShort = 1, kSkip = 2, kNoMem = 3, kError = 4, kYield = 5 };

TParallelTokenizer* Self(TTokenizer* t) { return reinterpret_cast<TParallelTokenizer*>(t); }
const TParallelTokenizerClass* ClassOf(const TParallelTokenizer* self)
{
    return reinterpret_cast<const TParallelTokenizerClass*>(self->fBase.fClass);
}

// ---- Lists -------------------------------------------------------------------------------
template <typename T> T At(TLinearArray* list, int32_t i)
{
    // Hands out a copy, so a changed item takes effect only after TLinearArray_SetItem, as in
    // Collect and SetPriority.
    T item;
    TLinearArray_GetItem(list, i, &item);
    return item;
}

bool Insert(TLinearArray* list, int32_t at, const void* item)
{
    const int32_t length = TLinearArray_Length(list);
    // The list grows before the lock is taken, because the base pointer must address the block at
    // its new size. `item` must not point into this list, as the move below would shift what it
    // points at.
    if (!TLinearArray_SetLength(list, length + 1))
        return false;
    auto* base = static_cast<uint8_t*>(tova_std_vhandle_lock(list->fHandle));
    const size_t size = size_t(list->fItemSize);
    std::memmove(base + size * size_t(at + 1), base + size * size_t(at), size * size_t(length - at));
    std::memcpy(base + size * size_t(at), item, size);
    tova_std_vhandle_unlock(list->fHandle);
    return true;
}

void Remove(TLinearArray* list, int32_t at)
{
    const int32_t length = TLinearArray_Length(list);
    auto* base = static_cast<uint8_t*>(tova_std_vhandle_lock(list->fHandle));
    const size_t size = size_t(list->fItemSize);
    std::memmove(base + size * size_t(at), base + size * size_t(at + 1), size * size_t(length - at - 1));
    tova_std_vhandle_unlock(list->fHandle);
    (void)TLinearArray_SetLength(list, length - 1);
}

int32_t End(const TParaTokenEntry& e) { return e.fOffset + e.fLength; }

int32_t IndexOf(TParallelTokenizer* self, int32_t id)
{
    for (int32_t i = 0; i < TLinearArray_Length(&self->fRecognizers); ++i)
        if (At<TParaRecognizer>(&self->fRecognizers, i).fID == id)
            return i;
    return -1;
}

bool Elapsed(uint32_t since, int32_t limit)
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // is 32. A negative limit counts as 0 and has elapsed at once.
    return limit != kNoLimit && tovaGetTickCountPeer() - since >= uint32_t(limit < 0 ? 0 : limit);
}

// ---- Collect ------------------------------------------------------------------------------
bool AddPending(TParallelTokenizer* self, const TParaTokenEntry& entry)
{
    // Keeps the pending list sorted by offset, which Store and Deliverable rely on when they look
    // at its first entry. Tokens with equal offsets stay in the order they were found.
    int32_t at = 0;
    const int32_t count = TLinearArray_Length(&self->fPending);
    while (at < count && At<TParaTokenEntry>(&self->fPending, at).fOffset <= entry.fOffset)
        ++at;
    return Insert(&self->fPending, at, &entry);
}

// One recogniser's tokens in the window; true with `*out_finished` when it
// reached the window's end or waits for input.
int32_t CollectOne(TParallelTokenizer* self, TParaRecognizer* r, TReaderInput* work, uint32_t start,
                   bool* out_finished, bool* io_moved)
{
    TRingBuffer* ring = TReaderInput_Ring(work);
    // The recognisers share one work reader, so its read position is set to this recogniser's own
    // before it runs.
    ring->fReadOff = r->fReadOffset < ring->fWriteOff ? r->fReadOffset : ring->fWriteOff;
    *out_finished = false;
    const char* base = reinterpret_cast<const char*>(ring->fBuffer);
    for (int32_t tokens = 0;;) {
        if (TReaderInput_UnreadLength(work) <= 0) {
            *out_finished = true;
            break;
        }
        TTokenizer_Reset(r->fTokenizer, work->fCharSet);
        const int32_t result = TTokenizer_NextToken(r->fTokenizer, work);
        TReaderToken* token = TTokenizer_CurrentToken(r->fTokenizer);
        if (!token)
            return kError;
        token->fType = r->fID;
        const char* unread = TReaderInput_Unread(work);
        // Counts from the unread position to the token's end, so bytes in front of the token are
        // included: one that starts 3 bytes on and is 4 bytes long consumes 7.
        int32_t consumed = token->fWhole.s ? int32_t(token->fWhole.s + token->fWhole.len - unread) : 0;
        if (consumed < 0)
            consumed = 0;
        if (result == kOK) {
            const TParaTokenEntry entry = {r->fID, r->fPriority, int32_t(token->fWhole.s - base), token->fWhole.len};
            ring->fReadOff += consumed;
            if (!AddPending(self, entry))
                return kNoMem;
            ++tokens;
        } else if (result == kShort) {
            *out_finished = true;
            break;
        } else if (result == kSkip) {
            if (consumed == 0) {
                // When the recogniser names nothing to skip, one character is passed over so that
                // it can try again behind it. The length's sign is dropped. A length of 0 takes
                // all that is left at the end of the input and otherwise means waiting for more.
                const int32_t left = TReaderInput_UnreadLength(work);
                int32_t bytes = CharSet_CharByteLength(unread, left, work->fCharSet);
                if (bytes < 0)
                    bytes = -bytes;
                if (bytes == 0 && TReaderInput_HasEOF(work))
                    bytes = left;
                consumed = bytes < left ? bytes : left;
            }
            if (consumed == 0) {
                *out_finished = true;
                break;
            }
            ring->fReadOff += consumed;
        } else {
            return kError;
        }
        if (ring->fReadOff != r->fReadOffset)
            *io_moved = true;
        // The offset is saved after each step, so a yield loses no progress: Collect writes the
        // record back and the next call continues from here.
        r->fReadOffset = ring->fReadOff;
        if (TReaderInput_UnreadLength(work) <= 0) {
            *out_finished = true;
            break;
        }
        // Reaching the token limit leaves `out_finished` false, which keeps the window from
        // growing before this recogniser has read the rest of it.
        if (tokens >= ClassOf(self)->fMaxTokens)
            break;
        if (Elapsed(start, self->fCollectLimit))
            return kYield;
    }
    r->fReadOffset = ring->fReadOff;
    return kOK;
}

// Runs the recognisers from fNextIndex on over the window and leaves in fOffset the lowest read
// offset among them. No recogniser goes on reading in front of that offset, so Store may settle
// the tokens that end by it. A yield keeps fNextIndex, fFinished and fOffset, and the next call
// completes the same pass.
int32_t Collect(TParallelTokenizer* self, TReaderInput* input, uint32_t start, bool* io_moved)
{
    const int32_t length = TReaderInput_Length(input);
    TReaderInput work;
    // The window's end is reported as the end of the input only if both coincide; otherwise a
    // recogniser could accept a token that the window cuts off.
    const bool eof = self->fWindowEnd >= length && TReaderInput_HasEOF(input);
    TReaderInput_Initialize(&work, TReaderInput_Ring(input)->fBuffer, self->fWindowEnd, input->fCharSet,
                            eof ? tova_true : tova_false);
    work.fBaseOffset = input->fBaseOffset;
    const int32_t count = TLinearArray_Length(&self->fRecognizers);
    for (int32_t i = self->fNextIndex; i < count; ++i) {
        TParaRecognizer r = At<TParaRecognizer>(&self->fRecognizers, i);
        bool finished = false;
        const int32_t result = CollectOne(self, &r, &work, start, &finished, io_moved);
        TLinearArray_SetItem(&self->fRecognizers, i, &r);
        if (result != kOK) {
            self->fNextIndex = i;
            TReaderInput_Finalize(&work);
            return result;
        }
        self->fFinished += finished ? 1 : 0;
        if (r.fReadOffset < self->fOffset)
            self->fOffset = r.fReadOffset;
        self->fNextIndex = i + 1;
        if (i + 1 < count && Elapsed(start, self->fStepLimit)) {
            TReaderInput_Finalize(&work);
            return kYield;
        }
    }
    TReaderInput_Finalize(&work);
    self->fNextIndex = 0;
    // The window grows only after a pass in which every recogniser finished it. With a step of
    // 5000 and 12000 bytes of input it ends at 5000, 10000 and then 12000. Setting `io_moved`
    // makes NextToken start another pass instead of answering kShort.
    if (self->fFinished >= count && self->fWindowEnd < length) {
        const int32_t grown = self->fWindowEnd + ClassOf(self)->fWindow;
        self->fWindowEnd = grown < length ? grown : length;
        *io_moved = true;
    }
    self->fFinished = 0;
    return kOK;
}

// ---- Store --------------------------------------------------------------------------------
bool InsertGap(TParallelTokenizer* self, int32_t at, int32_t from, int32_t to)
{
    // Text between tokens becomes a token of the default type with priority 0. An empty gap stores
    // nothing and still succeeds, so callers need not compare the bounds first.
    if (to <= from)
        return true;
    const TParaTokenEntry gap = {ClassOf(self)->fDefaultID, 0, from, to - from};
    return Insert(&self->fDetermined, at, &gap);
}

void Dump(TParallelTokenizer* self, TLinearArray* list, const char* title, const char* count)
{
    tovaDebugPrintfPeer("%s\n", title);
    for (int32_t i = 0; i < TLinearArray_Length(list); ++i) {
        const TParaTokenEntry e = At<TParaTokenEntry>(list, i);
        tovaDebugPrintfPeer("index: %d, token id: %d, token priority: %d, token offset: %d, token length: %d\n",
                            int(i), int(e.fID), int(e.fPriority), int(e.fOffset), int(e.fLength));
    }
    tovaDebugPrintfPeer("%s : %d\n", count, int(TLinearArray_Length(list)));
    (void)self;
}

int32_t ReadOffset(TReaderInput* input) { return TReaderInput_Ring(input)->fReadOff; }

// Moves pending tokens that end by fOffset to the determined list, filling the gaps between them
// with default text. Because the pending list is sorted, each token needs comparing only with the
// last determined one.
int32_t Store(TParallelTokenizer* self, TReaderInput* input)
{
    while (TLinearArray_Length(&self->fPending) > 0) {
        const TParaTokenEntry p = At<TParaTokenEntry>(&self->fPending, 0);
        // A token reaching beyond fOffset may still meet a rival from a recogniser that is behind,
        // so it and those after it wait.
        if (End(p) > self->fOffset)
            break;
        Remove(&self->fPending, 0);
        const int32_t determined = TLinearArray_Length(&self->fDetermined);
        if (determined == 0) {
            if (!InsertGap(self, 0, ReadOffset(input), p.fOffset) ||
                !Insert(&self->fDetermined, TLinearArray_Length(&self->fDetermined), &p))
                return kNoMem;
            continue;
        }
        const TParaTokenEntry last = At<TParaTokenEntry>(&self->fDetermined, determined - 1);
        const int32_t relation = TParallelTokenizer_RangeRelation(last, p);
        TOVA_ASSERT(relation <= 4);
        if (relation == 0) {
            if (!InsertGap(self, determined, End(last), p.fOffset) ||
                !Insert(&self->fDetermined, TLinearArray_Length(&self->fDetermined), &p))
                return kNoMem;
        } else if (relation <= 4 && last.fPriority < p.fPriority) {
            // The winner replaces the last token; what lay before it is text again.
            Remove(&self->fDetermined, determined - 1);
            // With `last` at 10, length 10, and a stronger p at 15, length 10, the list loses
            // 10..20 and gains default text 10..15 and p at 15..25. Equal priorities do not get
            // here: the earlier token stays and p is dropped.
            if (!InsertGap(self, determined - 1, last.fOffset, p.fOffset) ||
                !Insert(&self->fDetermined, TLinearArray_Length(&self->fDetermined), &p))
                return kNoMem;
        }
    }
    const int32_t length = TReaderInput_Length(input);
    // Once every recogniser has read the complete input to its end, no token can claim the rest,
    // so the tail becomes default text.
    if (TReaderInput_HasEOF(input) && self->fOffset == length) {
        const int32_t count = TLinearArray_Length(&self->fDetermined);
        const int32_t from = count > 0 ? End(At<TParaTokenEntry>(&self->fDetermined, count - 1)) : ReadOffset(input);
        if (!InsertGap(self, count, from, self->fOffset))
            return kNoMem;
    }
    tovaDebugPrintfPeer("TParallelTokenizer: Offset %d\n", int(self->fOffset));
    Dump(self, &self->fPending, "Dump Pending Tokens...", "Number of Pending Tokens");
    Dump(self, &self->fDetermined, "Dump Determined Tokens...", "Number of Determined Tokens");
    return kOK;
}

// The last determined token is held back while the first pending one overlaps it, because Store
// might still replace it.
int32_t Deliverable(TParallelTokenizer* self)
{
    const int32_t determined = TLinearArray_Length(&self->fDetermined);
    if (determined == 0)
        return 0;
    if (TLinearArray_Length(&self->fPending) == 0)
        return determined;
    const TParaTokenEntry last = At<TParaTokenEntry>(&self->fDetermined, determined - 1);
    const TParaTokenEntry first = At<TParaTokenEntry>(&self->fPending, 0);
    return TParallelTokenizer_RangeRelation(last, first) == 0 ? determined : determined - 1;
}

void SetToken(TParallelTokenizer* self, TReaderInput* input, int32_t id, int32_t offset, int32_t length)
{
    TReaderToken* token = TTokenizer_CurrentToken(&self->fBase);
    if (!token)
        return;
    token->fType = id;
    // The token points into the input's buffer, without a copy, and the read position is not moved
    // here.
    token->fWhole.s = reinterpret_cast<const char*>(TReaderInput_Ring(input)->fBuffer) + offset;
    token->fWhole.len = length;
}

void Enter(TParallelTokenizer* self, int32_t state)
{
    // Indexed by the state, so the names must stand in the order of the state constants.
    static const char* const kNames[] = {"TOVA_PARATKNZ_STATE_STORED", "TOVA_PARATKNZ_STATE_COLLECT",
                                         "TOVA_PARATKNZ_STATE_STORE"};
    self->fState = state;
    tovaDebugPrintfPeer("TParallelTokenizer State: %s...\n", kNames[state]);
}

void DeleteRecognizer(TParallelTokenizer* self, int32_t index)
{
    const TParaRecognizer r = At<TParaRecognizer>(&self->fRecognizers, index);
    TTokenizer_Delete(r.fTokenizer);
    Remove(&self->fRecognizers, index);
}

}  // namespace

void ParallelTokenizerClass_Initialize(TParallelTokenizerClass* cls, int32_t default_id)
{
    TokenizerClass_Initialize(&cls->fBase, int32_t(sizeof(TParallelTokenizer)), nullptr, TParallelTokenizer_NextToken,
                              nullptr, TParallelTokenizer_Init, TParallelTokenizer_Tidy);
    cls->fDefaultID = default_id;
    cls->fMaxTokens = kDefaultMaxTokens;
    cls->fWindow = kDefaultWindow;
}

void ParallelTokenizerClass_Finalize(TParallelTokenizerClass*) {}

tova_bool TParallelTokenizer_Init(TTokenizer* tokenizer, const TTokenizerClass*)
{
    TParallelTokenizer* self = Self(tokenizer);
    self->fCollectLimit = kNoLimit;
    self->fStepLimit = kNoLimit;
    self->fState = TOVA_PARATKNZ_STATE_COLLECT;
    self->fNextIndex = 0;
    self->fFinished = 0;
    // The largest value lets the first recogniser's offset win the minimum in Collect. The -1
    // below marks the window as unset until the first NextToken with recognisers.
    self->fOffset = kNoLimit;
    self->fWindowEnd = -1;
    const bool recognizers = TLinearArray_Initialize(&self->fRecognizers, int32_t(sizeof(TParaRecognizer)), 64);
    const bool pending = TLinearArray_Initialize(&self->fPending, int32_t(sizeof(TParaTokenEntry)), 128);
    const bool determined = TLinearArray_Initialize(&self->fDetermined, int32_t(sizeof(TParaTokenEntry)), 128);
    if (recognizers && pending && determined)
        return tova_true;
    if (recognizers)
        TLinearArray_Finalize(&self->fRecognizers);
    if (pending)
        TLinearArray_Finalize(&self->fPending);
    if (determined)
        TLinearArray_Finalize(&self->fDetermined);
    return tova_false;
}

void TParallelTokenizer_Tidy(TTokenizer* tokenizer)
{
    TParallelTokenizer* self = Self(tokenizer);
    while (TLinearArray_Length(&self->fRecognizers) > 0)
        DeleteRecognizer(self, TLinearArray_Length(&self->fRecognizers) - 1);
    TLinearArray_Finalize(&self->fRecognizers);
    TLinearArray_Finalize(&self->fPending);
    TLinearArray_Finalize(&self->fDetermined);
}

// Runs a cycle of collect, store and deliver whose place is kept in fState between calls. After a
// token is returned the state remains STORED, so the next call hands out what is ready before it
// collects again. kYield can come from either time limit, and calling again resumes where the work
// stopped.
int32_t TParallelTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input)
{
    TParallelTokenizer* self = Self(tokenizer);
    const int32_t unread = TReaderInput_UnreadLength(input);
    if (TLinearArray_Length(&self->fRecognizers) == 0) {
        SetToken(self, input, ClassOf(self)->fDefaultID, ReadOffset(input), unread);
        return unread > 0 ? kOK : kShort;
    }
    if (self->fWindowEnd < 0) {
        const int32_t length = TReaderInput_Length(input);
        self->fWindowEnd = ClassOf(self)->fWindow < length ? ClassOf(self)->fWindow : length;
    }
    const uint32_t start = tovaGetTickCountPeer();
    // A whole pass that advances no recogniser and leaves nothing to deliver
    // can only be waiting for more input.
    bool moved = false;
    int32_t passes = 0;
    for (;;) {
        switch (self->fState) {
        case TOVA_PARATKNZ_STATE_STORED:
            if (Deliverable(self) > 0) {
                const TParaTokenEntry e = At<TParaTokenEntry>(&self->fDetermined, 0);
                Remove(&self->fDetermined, 0);
                SetToken(self, input, e.fID, e.fOffset, e.fLength);
                return kOK;
            }
            // `passes` guards the first round: a call that finds nothing stored must finish one
            // pass before it may answer kShort.
            if (passes > 0 && !moved) {
                Enter(self, TOVA_PARATKNZ_STATE_COLLECT);
                return kShort;
            }
            moved = false;
            Enter(self, TOVA_PARATKNZ_STATE_COLLECT);
            break;
        case TOVA_PARATKNZ_STATE_COLLECT: {
            const int32_t r = Collect(self, input, start, &moved);
            if (r != kOK)
                return r;
            ++passes;
            Enter(self, TOVA_PARATKNZ_STATE_STORE);
            break;
        }
        default:
            if (Store(self, input) != kOK)
                return kNoMem;
            // fOffset is a minimum built anew in each pass, so it is reset only after Store has
            // used it.
            self->fOffset = kNoLimit;
            Enter(self, TOVA_PARATKNZ_STATE_STORED);
            break;
        }
        if (Elapsed(start, self->fStepLimit))
            return kYield;
    }
}

tova_bool TParallelTokenizer_AddRecognizer(TParallelTokenizer* self, int32_t id, const TTokenizerClass* cls,
                                           int32_t priority)
{
    // The new tokenizer is created before the old one with this id is removed, so a failure here
    // leaves the old recogniser in place. The new entry starts reading at offset 0 of the buffer,
    // whatever the others have read.
    TTokenizer* tokenizer = TTokenizer_New(cls);
    if (!tokenizer)
        return tova_false;
    TParallelTokenizer_RemoveRecognizer(self, id);
    const TParaRecognizer entry = {id, 0, priority, tokenizer};
    if (TLinearArray_Append(&self->fRecognizers, &entry, 1) < 0) {
        TTokenizer_Delete(tokenizer);
        return tova_false;
    }
    return tova_true;
}

void TParallelTokenizer_RemoveRecognizer(TParallelTokenizer* self, int32_t id)
{
    const int32_t at = IndexOf(self, id);
    if (at >= 0)
        DeleteRecognizer(self, at);
}

int32_t TParallelTokenizer_Priority(TParallelTokenizer* self, int32_t id)
{
    const int32_t at = IndexOf(self, id);
    return at >= 0 ? At<TParaRecognizer>(&self->fRecognizers, at).fPriority : 0;
}

void TParallelTokenizer_SetPriority(TParallelTokenizer* self, int32_t id, int32_t priority)
{
    const int32_t at = IndexOf(self, id);
    if (at < 0)
        return;
    // Tokens already found carry their own copy of the priority, so the change affects only those
    // found later.
    TParaRecognizer r = At<TParaRecognizer>(&self->fRecognizers, at);
    r.fPriority = priority;
    TLinearArray_SetItem(&self->fRecognizers, at, &r);
}

// Gives the place of a relative to b: 0 entirely before, 1 overlapping b's start, 2 covering b, 3
// equal, 4 inside b, 5 overlapping b's end, 6 entirely behind. Touching ranges count as apart: a
// at 0 with length 5 ends at byte 4, so b at 5 gives 0. Store expects 0 to 4, since it takes
// tokens in order of their offsets.
int32_t TParallelTokenizer_RangeRelation(const TParaTokenEntry& a, const TParaTokenEntry& b)
{
    const int32_t a_last = a.fOffset + a.fLength - 1;
    const int32_t b_last = b.fOffset + b.fLength - 1;
    if (a.fOffset < b.fOffset)
        return a_last < b.fOffset ? 0 : a_last < b_last ? 1 : 2;
    if (a.fOffset == b.fOffset)
        return a_last < b_last ? 4 : a_last == b_last ? 3 : 2;
    return b_last < a.fOffset ? 6 : b_last < a_last ? 5 : 4;
}
