// Internet-message tokenizer: the tokenizer class over headers and nested multiparts.
//
// The state word says where in the message the next byte lies; the boundary
// stack holds one fixed-string reference per open multipart. The only
// allocations are those references and the stack's extra array, both made
// while a header field is handled; a failure there is "no memory" with the
// field left unread, so the caller may try it again.
#include "tova/libtova/reader/tova_inetmsg.h"

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"

#include "tova_inetmsg_internal.h"

namespace {

using namespace tova_inetmsg;

// Marks a body state in which no text has been delivered yet. ScanBody clears it with the first
// piece of text, which turns the state into the one for the rest of that section.
constexpr int32_t kStateFirstScan = 0x100;
constexpr int32_t kStatePreamble = 0x4;
constexpr int32_t kStateEpilogue = 0x8;
constexpr int32_t kStackStep = 16;
// Four levels of nesting need no extra array; the fifth allocates room for 16 more.
constexpr int32_t kInlineEntries = 4;

TTextSlice Range(const char* from, const char* to) { return TTextSlice{from, int32_t(to - from)}; }

// ---- Boundary stack --------------------------------------------------------------------
TFixedString* StackSlot(TInetMsgBoundaryStack* stack, int32_t index)
{
    return index < kInlineEntries ? &stack->fInline[index] : &stack->fExtraStack[index - kInlineEntries];
}

// On success the stack owns the reference passed in. On failure the stack is unchanged and the
// caller still owns it.
tova_bool Stack_Push(TInetMsgBoundaryStack* stack, TFixedString boundary)
{
    const int32_t index = stack->fDepth;
    if (index >= 0xFFFF) return tova_false;
    if (index >= kInlineEntries && index - kInlineEntries >= stack->fExtraCapacity) {
        const int32_t capacity = stack->fExtraCapacity + kStackStep;
        // Depth and capacity are stored in 16 bits, so a capacity leading past 0xFFFF entries is
        // refused before the casts below could cut it.
        if (capacity + kInlineEntries > 0xFFFF) return tova_false;
        auto* grown = static_cast<TFixedString*>(tova_std_memory_alloc(int32_t(capacity * sizeof(TFixedString))));
        if (!grown) return tova_false;
        if (stack->fExtraStack) {
            // The references move bytewise to the new array, so none is added or deleted. The old
            // array is freed after the copy, and a failed allocation above leaves it in use.
            tova_memcpy(grown, stack->fExtraStack, int32_t(stack->fExtraCapacity * sizeof(TFixedString)));
            tova_std_memory_free(stack->fExtraStack);
        }
        stack->fExtraStack = grown;
        stack->fExtraCapacity = uint16_t(capacity);
    }
    *StackSlot(stack, index) = boundary;
    stack->fDepth = uint16_t(index + 1);
    return tova_true;
}

// The top entry, out of the stack but still referenced by the caller.
TFixedString Stack_Take(TInetMsgBoundaryStack* stack)
{
    if (stack->fDepth == 0) return tova_handle_nil;
    TFixedString* slot = StackSlot(stack, stack->fDepth - 1);
    const TFixedString top = *slot;
    *slot = tova_handle_nil;
    --stack->fDepth;
    return top;
}

void Stack_Pop(TInetMsgBoundaryStack* stack)
{
    const TFixedString top = Stack_Take(stack);
    if (top) TFixedString_Delete(top);
}

// The tokenizer keeps a reference of its own here, apart from the stack's, so an entry can leave
// the stack while it is still current. The handle passed in is borrowed and must be held
// elsewhere, such as on the stack.
void SetCurrent(TInetMsgTokenizer* t, TFixedString boundary)
{
    if (t->fCurrentBoundary == boundary) return;
    if (t->fCurrentBoundary) TFixedString_Delete(t->fCurrentBoundary);
    t->fCurrentBoundary = boundary ? FixedString_NewFS(boundary) : tova_handle_nil;
}

// The text of a boundary, locked while a scan compares against it (nothing
// allocates meanwhile).
class TBoundaryText {
public:
    explicit TBoundaryText(TFixedString boundary) : fLocked(boundary) {}
    const char* Text() const { return fLocked.get() ? fLocked.get() + TOVA_FIXEDSTRING_TEXT : ""; }
    int32_t Length() const
    {
        return fLocked.get() ? reinterpret_cast<const TFixedStringHeader*>(fLocked.get())->fLength : 0;
    }

private:
    TovaLocked<char, TFixedString> fLocked;
};

// ---- Default boundary procedure --------------------------------------------------------
tova_bool DefaultBoundary(TInetMsgTokenizer* tokenizer, const TInetMsgToken* field, TTextSlice* out_boundary)
{
    if (!tova_ss_istreq_cs(field->fName.s, field->fName.len, "content-type")) return tova_false;
    TInetMsgScan scan{field->fValue, {}, {}};
    while (TInetMsgTokenizer_NextParam(&scan, tokenizer->fFlags) == TOVA_INETMSG_FOUND) {
        if (!tova_ss_istreq_cs(scan.fSecond.s, scan.fSecond.len, "boundary")) continue;
        TTextSlice value = scan.fToken;
        // One pair of quotes is cut off, so a quoted ab of 4 bytes leaves 2; nothing inside is
        // unescaped. The length test keeps a lone quote from counting as both ends.
        if (value.len >= 2 && value.s[0] == '"' && value.s[value.len - 1] == '"') value = {value.s + 1, value.len - 2};
        // The first parameter of that name decides: an empty value ends the search with no
        // boundary.
        if (value.len <= 0) return tova_false;
        *out_boundary = value;
        return tova_true;
    }
    return tova_false;
}

// ---- Delimiter lines -------------------------------------------------------------------
enum class Match { kNo, kMore, kFound };

// At p: a line break (when `lead`), "--", the boundary, "--" for a closing
// line, blanks, and a line break or the end of the input. The closing break is
// consumed only without `lead`.
Match MatchDelimiter(const char* p, const char* e, bool eof, uint32_t flags, const TBoundaryText& boundary,
                     bool lead, int32_t* out_type, const char** out_end, TTextSlice* out_name)
{
    const char* q = p;
    if (lead) {
        const int32_t lb = LineBreakAt(q, e, eof, flags);
        if (lb == kBreakNeedMore) return Match::kMore;
        if (lb <= 0) return Match::kNo;
        q += lb;
    }
    const char* text = boundary.Text();
    const int32_t length = boundary.Length();
    for (int32_t i = 0; i < length + 2; ++i, ++q) {
        if (q >= e) return eof ? Match::kNo : Match::kMore;
        const char want = i < 2 ? '-' : text[i - 2];
        if (*q != want) return Match::kNo;
    }
    *out_name = TTextSlice{q - length, length};
    int32_t type = TOVA_INETMSG_TOKEN_DELIMITER;
    // One dash alone fits neither form. For the boundary ab, --ab-x is no delimiter line, while
    // --ab- at the end of unfinished input has to wait for the next byte.
    if (q < e && *q == '-') {
        if (q + 1 >= e) return eof ? Match::kNo : Match::kMore;
        if (q[1] != '-') return Match::kNo;
        q += 2;
        type = TOVA_INETMSG_TOKEN_CLOSE;
    }
    while (q < e && (*q == ' ' || *q == '\t')) ++q;
    if (q >= e) {
        if (!eof) return Match::kMore;
    } else {
        const int32_t lb = LineBreakAt(q, e, eof, flags);
        if (lb == kBreakNeedMore) return Match::kMore;
        // Other text behind the boundary rules the line out, so --abc is no delimiter for the
        // boundary ab.
        if (lb <= 0) return Match::kNo;
        // With a leading break the closing one stays unread, because it may also be the leading
        // break of the next delimiter line, as when two such lines enclose an empty part.
        if (!lead) q += lb;
    }
    *out_type = type;
    *out_end = q;
    return Match::kFound;
}

void SetToken(TInetMsgTokenizer* t, int32_t type, const char* from, const char* to)
{
    t->fToken.fBase.fType = type;
    t->fToken.fBase.fWhole = Range(from, to);
}

// After a delimiter line of the target boundary.
void AfterDelimiter(TInetMsgTokenizer* t, int32_t type, bool lead)
{
    // In an epilogue the line matched belongs to the boundary below the top, so the top has to go
    // before the next state is chosen from the stack.
    if (t->fState & kStateEpilogue) {
        // The outer multipart goes on: the inner boundary is done with, but
        // kept until the line is consumed in case it is cut again.
        t->fUndo.fPopped = Stack_Take(&t->fStack);
        SetCurrent(t, TInetMsgTokenizer_NthBoundary(&t->fStack, 0));
    }
    t->fBreakLeft = lead ? tova_true : tova_false;
    // A closing line leads to an epilogue if another multipart lies around this one. With outer
    // and inner on the stack, closing inner finds outer as entry 1 and goes on to look for it;
    // closing outer finds none, and the rest needs no further search.
    if (type == TOVA_INETMSG_TOKEN_DELIMITER)
        t->fState = TOVA_INETMSG_S_AFTER_DELIMITER;
    else
        t->fState = TInetMsgTokenizer_NthBoundary(&t->fStack, 1) ? TOVA_INETMSG_S_EPILOGUE_START
                                                                  : TOVA_INETMSG_S_DONE;
}

// The body states: text up to the next delimiter line of the target boundary.
int32_t ScanBody(TInetMsgTokenizer* t, const char* p, const char* e, bool eof)
{
    const int32_t state = t->fState;
    const bool preamble = (state & kStatePreamble) != 0;
    const bool epilogue = (state & kStateEpilogue) != 0;
    const bool first = (state & kStateFirstScan) != 0;
    const int32_t type = preamble ? TOVA_INETMSG_TOKEN_PREAMBLE
                                  : (epilogue ? TOVA_INETMSG_TOKEN_EPILOGUE : TOVA_INETMSG_TOKEN_BODY);
    const TFixedString target = epilogue ? TInetMsgTokenizer_NthBoundary(&t->fStack, 1) : t->fCurrentBoundary;
    if (!target) {
        SetToken(t, type, p, e);
        t->fToken.fValue = Range(p, e);
        return TOVA_TKNZ_E_OK;
    }
    const TBoundaryText boundary(target);
    int32_t found_type = 0;
    const char* found_end = nullptr;
    TTextSlice name{};
    const char* body = p;  // where the text of the token starts
    const char* safe = e;  // bytes before it cannot belong to a delimiter line
    const char* delimiter = nullptr;
    bool lead = true;
    // Right at its start a preamble may have the delimiter with no break before it, as nothing has
    // been cut from it yet. The loop below finds just those led by a break.
    if (first && preamble) {
        const Match m = MatchDelimiter(p, e, eof, t->fFlags, boundary, false, &found_type, &found_end, &name);
        if (m == Match::kMore) return TOVA_TKNZ_E_TOOSHORT;
        if (m == Match::kFound) {
            delimiter = p;
            lead = false;
        }
    }
    // A break is tested at its own position. In two breaks followed by --ab the first fails, and
    // the second, reached in the next round, starts the delimiter.
    for (const char* q = p; !delimiter && q < e;) {
        const int32_t lb = LineBreakAt(q, e, eof, t->fFlags);
        if (lb == kBreakNeedMore) {
            safe = q;
            break;
        }
        if (lb > 0) {
            const Match m = MatchDelimiter(q, e, eof, t->fFlags, boundary, true, &found_type, &found_end, &name);
            if (m == Match::kFound) {
                delimiter = q;
                break;
            }
            // For the boundary ab, unfinished input of some text, a break and --a gives out the
            // text now and keeps the rest unread until the line can be decided.
            if (m == Match::kMore) {
                safe = q;
                break;
            }
            // The break that the first try took is no part of a part's body.
            if (q == p && first && type == TOVA_INETMSG_TOKEN_BODY) body = q + lb;
            q += lb;
            continue;
        }
        ++q;
    }
    // A delimiter further on waits: the text before it goes out first, and the next call finds the
    // line at its start.
    if (delimiter == p) {
        SetToken(t, found_type, p, found_end);
        t->fToken.fName = name;
        AfterDelimiter(t, found_type, lead);
        return TOVA_TKNZ_E_OK;
    }
    const char* stop = delimiter ? delimiter : safe;
    // The unread bytes start with something that may still become a delimiter, so none of them can
    // be given out yet.
    if (stop <= p) return TOVA_TKNZ_E_TOOSHORT;
    SetToken(t, type, p, stop);
    // fWhole keeps the skipped break so that it is consumed with the token, while fValue starts
    // after it.
    t->fToken.fValue = Range(body < stop ? body : stop, stop);
    t->fState = state & ~kStateFirstScan;
    return TOVA_TKNZ_E_OK;
}

// The header states: one field, or the end of a header block.
int32_t ScanHeader(TInetMsgTokenizer* t, const char* p, const char* e, bool eof, bool* out_header_ended)
{
    *out_header_ended = false;
    const int32_t lb = LineBreakAt(p, e, eof, t->fFlags);
    if (lb == kBreakNeedMore) return TOVA_TKNZ_E_TOOSHORT;
    if (lb > 0) {
        // An empty line where a field would start: the block ends without a
        // further field (a part without header, or after a line that was none).
        *out_header_ended = true;
        // Nothing is consumed and the type stays invalid, which tells CutToken that there is no
        // field. The empty line remains in the input as the break that opens the body.
        return TOVA_TKNZ_E_OK;
    }
    TInetMsgScan scan{Range(p, e), {}, {}};
    const int32_t r = InetMsg_ScanHeaderField(&scan, eof, t->fFlags);
    if (r == TOVA_INETMSG_MORE) return TOVA_TKNZ_E_TOOSHORT;
    // Set before the result is looked at, so a bad line is reported with its extent. The type
    // stays invalid until nothing more can fail.
    SetToken(t, TOVA_INETMSG_TOKEN_INVALID, p, scan.fCursor.s);
    if (r != TOVA_INETMSG_FOUND) return TOVA_TKNZ_E_INVAL;
    t->fToken.fName = scan.fSecond;
    t->fToken.fValue = scan.fToken;
    const char* rest = scan.fCursor.s;
    int32_t type = TOVA_INETMSG_TOKEN_FIELD;
    if (rest >= e) {
        if (!eof) return TOVA_TKNZ_E_TOOSHORT;
        type = TOVA_INETMSG_TOKEN_LAST_FIELD;
    } else {
        const int32_t next = LineBreakAt(rest, e, eof, t->fFlags);
        if (next == kBreakNeedMore) return TOVA_TKNZ_E_TOOSHORT;
        if (next > 0) type = TOVA_INETMSG_TOKEN_LAST_FIELD;
    }
    const TInetMsgTokenizerClass* cls = reinterpret_cast<const TInetMsgTokenizerClass*>(t->fBase.fClass);
    // The procedure is reached after the last too-short answer, so a field that still lacks input
    // pushes no boundary. On no memory the state is unchanged and the field is handled anew.
    const TInetMsgBoundaryProc proc = cls->fBoundary ? cls->fBoundary : DefaultBoundary;
    TTextSlice boundary{};
    if (proc(t, &t->fToken, &boundary) && boundary.len > 0 &&
        !TInetMsgTokenizer_PushBoundary(t, boundary.s, boundary.len))
        return TOVA_TKNZ_E_NOMEM;
    t->fToken.fBase.fType = type;
    if (type == TOVA_INETMSG_TOKEN_LAST_FIELD) *out_header_ended = true;
    return TOVA_TKNZ_E_OK;
}

// ---- Tokens stopped by the handler ------------------------------------------------------
int32_t ReadOffset(const TReaderInput* input) { return input->fBaseOffset + TReaderInput_Ring(input)->fReadOff; }

// Keeps or takes back what the previous token changed: still unread at the
// offset it started at, it is about to be cut again from the same state.
void SettleLastToken(TInetMsgTokenizer* t, int32_t offset)
{
    TInetMsgUndo* undo = &t->fUndo;
    if (!undo->fArmed) return;
    undo->fArmed = tova_false;
    const TFixedString popped = undo->fPopped;
    undo->fPopped = tova_handle_nil;
    // A moved offset means the token was consumed, so its changes stand and the popped boundary is
    // given up. An empty token cannot move the offset and is cut again from its old state.
    if (offset != undo->fStart) {
        if (popped) TFixedString_Delete(popped);
        return;
    }
    if (popped) {
        // Its slot is still allocated, so putting it back allocates nothing.
        const tova_bool pushed = Stack_Push(&t->fStack, popped);
        TOVA_ASSERT(pushed);
        if (!pushed) {
            TFixedString_Delete(popped);
            if (undo->fCurrent == popped) undo->fCurrent = TInetMsgTokenizer_NthBoundary(&t->fStack, 0);
        }
    }
    // fCurrent is a borrowed handle, so the popped entry has to be back on the stack before it is
    // made current again.
    SetCurrent(t, undo->fCurrent);
    t->fState = undo->fState;
    t->fBreakLeft = undo->fBreakLeft;
}

int32_t CutToken(TInetMsgTokenizer* t, TReaderInput* input);

// ---- Class procedures ------------------------------------------------------------------
TReaderToken* InetMsg_CurrentToken(TTokenizer* tokenizer)
{
    return &reinterpret_cast<TInetMsgTokenizer*>(tokenizer)->fToken.fBase;
}

// Clears the token alone. The state word and the boundary stack stay, so the message goes on where
// it was.
void InetMsg_Reset(TTokenizer* tokenizer, int32_t)
{
    TInetMsgToken* token = &reinterpret_cast<TInetMsgTokenizer*>(tokenizer)->fToken;
    tova_memset(token, 0, int32_t(sizeof(*token)));
    token->fBase.fCharSet = -1;
}

tova_bool InetMsg_Init(TTokenizer* tokenizer, const TTokenizerClass* cls)
{
    auto* t = reinterpret_cast<TInetMsgTokenizer*>(tokenizer);
    t->fFlags = reinterpret_cast<const TInetMsgTokenizerClass*>(cls)->fFlags;
    t->fState = TOVA_INETMSG_S_MESSAGE_HEADER;
    t->fCurrentBoundary = tova_handle_nil;
    tova_memset(&t->fStack, 0, int32_t(sizeof(t->fStack)));
    t->fBreakLeft = tova_false;
    tova_memset(&t->fUndo, 0, int32_t(sizeof(t->fUndo)));
    t->fUndo.fPopped = tova_handle_nil;
    t->fUndo.fCurrent = tova_handle_nil;
    return tova_true;
}

void InetMsg_Tidy(TTokenizer* tokenizer)
{
    auto* t = reinterpret_cast<TInetMsgTokenizer*>(tokenizer);
    SetCurrent(t, tova_handle_nil);
    if (t->fUndo.fPopped) TFixedString_Delete(t->fUndo.fPopped);
    t->fUndo.fPopped = tova_handle_nil;
    t->fUndo.fArmed = tova_false;
    while (t->fStack.fDepth > 0) Stack_Pop(&t->fStack);
    // Freed after the pops, which still read entries in this array. Clearing the pointer and
    // capacity afterwards lets the same object be tidied twice.
    if (t->fStack.fExtraStack) tova_std_memory_free(t->fStack.fExtraStack);
    t->fStack.fExtraStack = nullptr;
    t->fStack.fExtraCapacity = 0;
}

}  // namespace

void InetMsgTokenizer_Initialize(TInetMsgTokenizerClass* cls)
{
    TokenizerClass_Initialize(&cls->fBase, int32_t(sizeof(TInetMsgTokenizer)), InetMsg_CurrentToken,
                              TInetMsgTokenizer_NextToken, InetMsg_Reset, InetMsg_Init, InetMsg_Tidy);
    cls->fFlags = 0;
    cls->fBoundary = nullptr;
}

void InetMsgTokenizer_Finalize(TInetMsgTokenizerClass*) {}

// n counts from the top: at depth 3, n = 1 is slot 1. The handle returned still belongs to the
// stack, and the caller must not delete it.
TFixedString TInetMsgTokenizer_NthBoundary(const TInetMsgBoundaryStack* stack, int32_t n)
{
    if (n < 0 || n >= stack->fDepth) return tova_handle_nil;
    return *StackSlot(const_cast<TInetMsgBoundaryStack*>(stack), stack->fDepth - 1 - n);
}

// False means that the boundary could not be stored; one that is ignored answers true. This also
// covers a field that is cut a second time: its boundary is already on the stack and is not added
// again.
tova_bool TInetMsgTokenizer_PushBoundary(TInetMsgTokenizer* tokenizer, const char* boundary, int32_t length)
{
    TOVA_ASSERT(length > 0);
    // Only the first boundary of a header block counts: once one is declared
    // the top of the stack is no longer the multipart being read.
    if (!(TInetMsgTokenizer_NthBoundary(&tokenizer->fStack, 0) == tokenizer->fCurrentBoundary)) return tova_true;
    if (length <= 0) return tova_false;
    const TFixedString copy = FixedString_NewSS(boundary, length);
    if (!copy) return tova_false;
    if (!Stack_Push(&tokenizer->fStack, copy)) {
        TFixedString_Delete(copy);
        return tova_false;
    }
    return tova_true;
}

// Goes to the body without reading a message header. A boundary must be pushed before this call
// for the body to be read as a multipart. A token cut earlier must have been consumed, or settling
// it would restore the header state.
void TInetMsgTokenizer_StartBody(TInetMsgTokenizer* tokenizer)
{
    if (tokenizer->fState != TOVA_INETMSG_S_MESSAGE_HEADER) return;
    const TFixedString top = TInetMsgTokenizer_NthBoundary(&tokenizer->fStack, 0);
    if (top) {
        SetCurrent(tokenizer, top);
        tokenizer->fState = TOVA_INETMSG_S_PREAMBLE_START;
    } else {
        tokenizer->fState = TOVA_INETMSG_S_SINGLE_BODY;
    }
}

// Between the declaration of a boundary and the start of its body the top is not yet current. With
// outer and inner on the stack and outer current the depth is 1; it becomes 2 once the inner
// preamble starts. In the message header nothing is current and the depth is 0.
int32_t TInetMsgTokenizer_BoundaryDepth(const TInetMsgTokenizer* tokenizer)
{
    if (!tokenizer->fCurrentBoundary) return 0;
    if (TInetMsgTokenizer_NthBoundary(&tokenizer->fStack, 0) == tokenizer->fCurrentBoundary)
        return tokenizer->fStack.fDepth;
    if (TInetMsgTokenizer_NthBoundary(&tokenizer->fStack, 1) == tokenizer->fCurrentBoundary)
        return tokenizer->fStack.fDepth - 1;
    return 0;
}

int32_t TInetMsgTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input)
{
    auto* t = reinterpret_cast<TInetMsgTokenizer*>(tokenizer);
    const int32_t offset = ReadOffset(input);
    SettleLastToken(t, offset);
    const int32_t state = t->fState;
    const tova_bool breakLeft = t->fBreakLeft;
    const TFixedString current = t->fCurrentBoundary;
    const int32_t result = CutToken(t, input);
    // After a failure nothing is armed, so state steps made on the way stay in place and are not
    // taken again.
    if (result == TOVA_TKNZ_E_OK) {
        t->fUndo.fArmed = tova_true;
        t->fUndo.fStart = offset;
        t->fUndo.fState = state;
        t->fUndo.fBreakLeft = breakLeft;
        t->fUndo.fCurrent = current;
    }
    return result;
}

namespace {

int32_t CutToken(TInetMsgTokenizer* t, TReaderInput* input)
{
    const char* p = TReaderInput_Unread(input);
    const char* e = p + TReaderInput_UnreadLength(input);
    const bool eof = TReaderInput_HasEOF(input) != 0;
    t->fToken.fBase.fType = TOVA_INETMSG_TOKEN_INVALID;
    t->fToken.fBase.fWhole = Range(p, p);
    t->fToken.fName = Range(p, p);
    t->fToken.fValue = Range(p, p);
    if (p >= e && !eof) return TOVA_TKNZ_E_TOOSHORT;
    // The steps that continue consume nothing and move the state forward, from delimiter to header
    // to header end to body, so the loop comes to a token or an error.
    for (;;) {
        switch (t->fState) {
        case TOVA_INETMSG_S_MESSAGE_HEADER:
        case TOVA_INETMSG_S_PART_HEADER: {
            if (p >= e) return TOVA_TKNZ_E_GENERIC;
            bool ended = false;
            const int32_t r = ScanHeader(t, p, e, eof, &ended);
            if (r != TOVA_TKNZ_E_OK) return r;
            if (ended)
                t->fState = t->fState == TOVA_INETMSG_S_MESSAGE_HEADER ? TOVA_INETMSG_S_MESSAGE_HEADER_END
                                                                       : TOVA_INETMSG_S_PART_HEADER_END;
            // Relies on the invalid type being negative, unlike the field types. A last field goes
            // out here with the state already past the header.
            if (t->fToken.fBase.fType >= 0) return TOVA_TKNZ_E_OK;
            continue;  // an empty header: go on with the body at once
        }
        case TOVA_INETMSG_S_MESSAGE_HEADER_END:
        case TOVA_INETMSG_S_PART_HEADER_END: {
            // A top that differs from the current boundary was declared by the header just read,
            // so a nested multipart starts. If they are equal, the part is a plain one within the
            // current multipart.
            const TFixedString top = TInetMsgTokenizer_NthBoundary(&t->fStack, 0);
            if (t->fState == TOVA_INETMSG_S_MESSAGE_HEADER_END && !top) {
                t->fState = TOVA_INETMSG_S_SINGLE_BODY;
            } else if (!(top == t->fCurrentBoundary)) {
                SetCurrent(t, top);
                t->fState = TOVA_INETMSG_S_PREAMBLE_START;
            } else {
                t->fState = TOVA_INETMSG_S_PART_BODY_START;
            }
            continue;
        }
        case TOVA_INETMSG_S_SINGLE_BODY:
        case TOVA_INETMSG_S_DONE:
            // The rest goes out without a boundary search. At the end of the input this gives an
            // empty token and success, where the states that await a delimiter answer an error.
            SetToken(t, t->fState == TOVA_INETMSG_S_DONE ? TOVA_INETMSG_TOKEN_EPILOGUE : TOVA_INETMSG_TOKEN_BODY, p,
                     e);
            t->fToken.fValue = Range(p, e);
            return TOVA_TKNZ_E_OK;
        case TOVA_INETMSG_S_AFTER_DELIMITER: {
            if (t->fCurrentBoundary) {
                const TBoundaryText boundary(t->fCurrentBoundary);
                int32_t type = 0;
                const char* end = nullptr;
                TTextSlice name{};
                const Match m = MatchDelimiter(p, e, eof, t->fFlags, boundary, true, &type, &end, &name);
                if (m == Match::kMore) return TOVA_TKNZ_E_TOOSHORT;
                if (m == Match::kFound) {
                    SetToken(t, type, p, end);
                    t->fToken.fName = name;
                    AfterDelimiter(t, type, true);
                    return TOVA_TKNZ_E_OK;
                }
            }
            t->fState = TOVA_INETMSG_S_PART_HEADER;
            if (t->fBreakLeft) {
                t->fBreakLeft = tova_false;
                const int32_t lb = LineBreakAt(p, e, eof, t->fFlags);
                if (lb > 0) {
                    // The delimiter line's own break, left for the empty-part test.
                    SetToken(t, TOVA_INETMSG_TOKEN_INVALID, p, p + lb);
                    // The break is answered as invalid so that it can be passed over. Left in the
                    // input, it would look to ScanHeader like the empty line that ends a header.
                    return TOVA_TKNZ_E_INVAL;
                }
            }
            continue;
        }
        case TOVA_INETMSG_S_PREAMBLE_START:
        case TOVA_INETMSG_S_PREAMBLE:
        case TOVA_INETMSG_S_PART_BODY_START:
        case TOVA_INETMSG_S_PART_BODY:
        case TOVA_INETMSG_S_EPILOGUE_START:
        case TOVA_INETMSG_S_EPILOGUE:
            if (p >= e) return TOVA_TKNZ_E_GENERIC;
            return ScanBody(t, p, e, eof);
        default:
            return TOVA_TKNZ_E_GENERIC;
        }
    }
}

}  // namespace
