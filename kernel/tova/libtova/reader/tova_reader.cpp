// Reader framework: reader inputs, tokenizer and handler classes, the reader loop.
#include "tova/libtova/reader/tova_reader.h"

#include "tova/libtova/tank/tova_memory.h"

// Reports name this module rather than the file, and execution goes on.
#define TOVA_READER_ASSERT(expr)                                                      \
    do {                                                                              \
        if (!(expr))                                                                  \
            tovaDebugAssertFailPeer(#expr, "tova_reader", __LINE__, nullptr, nullptr); \
    } while (0)

// ---- Reader input ----------------------------------------------------------------------
void TReaderInput_Initialize(TReaderInput* input, const void* text, int32_t length, int32_t charset, tova_bool eof)
{
    // A null fBuffer is what makes TReaderInput_Ring pick fRing, and what lets TReaderInput_Update
    // work on this input later.
    input->fBuffer = nullptr;
    TRingBuffer_Initialize(&input->fRing);
    if (text && length >= 0) {
        // The reader never writes through the ring; it only moves the offsets.
        TRingBuffer_SetBuffer(&input->fRing, const_cast<void*>(text), length, tova_true);
        // The write offset marks how many bytes can be read, so it goes straight to the text's
        // end: 10 bytes of text leave 10 unread.
        TRingBuffer_AdvanceWrite(&input->fRing, length, TOVA_SEEK_SET);
    }
    input->fBaseOffset = 0;
    input->fEOF = eof ? tova_true : tova_false;
    input->fCharSet = charset;
}

// Only the pointer is kept, so the ring must outlive the input. Bytes the owner adds show up by
// themselves, while the end flag has to be changed through TReaderInput_SetEOF, because
// TReaderInput_Update returns early here.
void TReaderInput_InitWithBuffer(TReaderInput* input, TRingBuffer* buffer, int32_t charset, tova_bool eof)
{
    input->fBuffer = buffer;
    TRingBuffer_Initialize(&input->fRing);
    input->fBaseOffset = 0;
    input->fEOF = eof ? tova_true : tova_false;
    input->fCharSet = charset;
}

void TReaderInput_Update(TReaderInput* input, const void* text, int32_t length, tova_bool eof)
{
    if (input->fBuffer)
        return;
    // A shorter text would leave the read offset past the end of the bytes.
    TOVA_READER_ASSERT(text != nullptr && length >= input->fRing.fBufferLen);
    // The assertion only reports, so the test is repeated to leave the input untouched. An equal
    // length is accepted, which lets a caller set the end flag without adding bytes.
    if (!text || length < input->fRing.fBufferLen)
        return;
    // The text may lie at a new address from here on; ranges in tokens cut earlier still point
    // into the old one.
    TRingBuffer_SetBuffer(&input->fRing, const_cast<void*>(text), length, tova_false);
    TRingBuffer_AdvanceWrite(&input->fRing, length, TOVA_SEEK_SET);
    input->fEOF = eof ? tova_true : tova_false;
}

void TReaderInput_Finalize(TReaderInput* /*input*/) {}

// ---- Tokens and tokenizers -------------------------------------------------------------
void TReaderToken_Initialize(TReaderToken* token)
{
    token->fType = -1;
    token->fCharSet = -1;
    // TReader_Parse takes a null start as "no bytes consumed".
    token->fWhole = TTextSlice{nullptr, 0};
}

void TokenizerClass_Initialize(TTokenizerClass* cls, int32_t object_size, TTokenizerCurrentTokenProc current,
                               TTokenizerNextTokenProc next, TTokenizerResetProc reset, TTokenizerInitProc init,
                               TTokenizerTidyProc tidy)
{
    cls->fObjectSize = object_size < 4 ? 4 : object_size;
    cls->fCurrentToken = current;
    cls->fNextToken = next;
    cls->fReset = reset;
    cls->fInitialize = init;
    cls->fTidy = tidy;
}

void TokenizerClass_Finalize(TTokenizerClass* /*cls*/) {}

tova_bool TTokenizer_Init(TTokenizer* tokenizer, const TTokenizerClass* cls)
{
    // The class is bound first because TTokenizer_Reset dispatches through it. It is stored by
    // pointer and must outlive the tokenizer.
    tokenizer->fClass = cls;
    if (cls->fInitialize && !cls->fInitialize(tokenizer, cls))
        return tova_false;
    TTokenizer_Reset(tokenizer, -1);
    return tova_true;
}

void TTokenizer_Tidy(TTokenizer* tokenizer)
{
    // The class is tested here, unlike in the other dispatchers, so a zero-filled object that was
    // never bound can be tidied.
    if (tokenizer->fClass && tokenizer->fClass->fTidy)
        tokenizer->fClass->fTidy(tokenizer);
}

TTokenizer* TTokenizer_New(const TTokenizerClass* cls)
{
    // The object must at least hold its class word.
    int32_t size = cls->fObjectSize;
    if (size < int32_t(sizeof(TTokenizer)))
        size = int32_t(sizeof(TTokenizer));
    // Zero filling matters to classes without an initialise procedure: the mail recogniser reads
    // its remembered word length before it first sets it, and its reset does not clear it.
    auto* tokenizer = static_cast<TTokenizer*>(tova_std_memory_zeroalloc(size));
    if (!tokenizer)
        return nullptr;
    // The tidy procedure is not run on this path, so an initialise procedure that fails has to
    // release whatever it had already acquired.
    if (!TTokenizer_Init(tokenizer, cls)) {
        tova_std_memory_free(tokenizer);
        return nullptr;
    }
    return tokenizer;
}

void TTokenizer_Delete(TTokenizer* tokenizer)
{
    if (!tokenizer)
        return;
    TTokenizer_Tidy(tokenizer);
    tova_std_memory_free(tokenizer);
}

TReaderToken* TTokenizer_CurrentToken(TTokenizer* tokenizer)
{
    return tokenizer->fClass->fCurrentToken ? tokenizer->fClass->fCurrentToken(tokenizer) : nullptr;
}

int32_t TTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input)
{
    return tokenizer->fClass->fNextToken ? tokenizer->fClass->fNextToken(tokenizer, input) : TOVA_TKNZ_E_GENERIC;
}

void TTokenizer_Reset(TTokenizer* tokenizer, int32_t charset)
{
    if (tokenizer->fClass->fReset)
        tokenizer->fClass->fReset(tokenizer, charset);
}

// ---- Handlers --------------------------------------------------------------------------
void TReaderHandlerClass_Init(TReaderHandlerClass* cls, TReaderHandlerTokenProc proc) { cls->fHandleToken = proc; }

void TReaderHandlerClass_Finalize(TReaderHandlerClass* /*cls*/) {}

void TReaderHandler_Init(TReaderHandler* handler, const TReaderHandlerClass* cls) { handler->fClass = cls; }

void TReaderHandler_Tidy(TReaderHandler* /*handler*/) {}

int32_t TReaderHandler_HandleToken(TReaderHandler* handler, TReaderToken* token, void* user_data)
{
    if (!handler->fClass || !handler->fClass->fHandleToken)
        return TOVA_HANDLER_ERROR;
    return handler->fClass->fHandleToken(handler, token, user_data);
}

// ---- Reader ----------------------------------------------------------------------------
void TReader_Init(TReader* reader, TTokenizer* tokenizer, TReaderHandler* handler, void* user_data)
{
    reader->fHandler = handler;
    reader->fTokenizer = tokenizer;
    reader->fUserData = user_data;
}

void TReader_Tidy(TReader* /*reader*/) {}

namespace {

// Meant for when nothing is unread; the end flag alone then decides between finished and waiting.
int32_t ReaderEndResult(const TReaderInput* input)
{
    return TReaderInput_HasEOF(input) ? TOVA_READER_DONE : TOVA_READER_NEEDMORE;
}

}  // namespace

int32_t TReader_Parse(TReader* reader, TReaderInput* input, int32_t slice_ms)
{
    const uint32_t start = tovaGetTickCountPeer();
    TTokenizer* tokenizer = reader->fTokenizer;
    for (;;) {
        TRingBuffer* ring = TReaderInput_Ring(input);
        const int32_t unread = TRingBuffer_ReadRemain(ring);
        if (unread <= 0)
            return ReaderEndResult(input);

        // A reset before every token clears the previous range, so that a tokenizer which sets
        // none is not measured by an old one.
        TTokenizer_Reset(tokenizer, input->fCharSet);
        const int32_t result = TTokenizer_NextToken(tokenizer, input);
        TReaderToken* token = TTokenizer_CurrentToken(tokenizer);
        // This comes before the result is looked at, so a class without a current-token procedure
        // ends in an error whatever its tokenizer answered.
        if (!token)
            return TOVA_READER_ERROR;

        // Measured before the handler runs: the handler may re-enter the kernel.
        const char* first = TReaderInput_Unread(input);
        // Counted from the first unread byte to the token's end, not by the token's length: an
        // address of 12 bytes found after 5 bytes of plain text consumes 17.
        int32_t consumed = token->fWhole.s ? int32_t(token->fWhole.s + token->fWhole.len - first) : 0;

        switch (result) {
        case TOVA_TKNZ_E_OK: {
            const int32_t handled = TReaderHandler_HandleToken(reader->fHandler, token, reader->fUserData);
            if (handled == TOVA_HANDLER_OK || handled == TOVA_HANDLER_CONTINUE)
                break;
            // Returning before the read offset moves is what makes the next call cut this same
            // token again.
            if (handled == TOVA_HANDLER_STOP)
                return TOVA_READER_CONTINUE;
            if (handled == TOVA_HANDLER_NOMEM)
                return TOVA_READER_NOMEM;
            return TOVA_READER_ERROR;
        }
        case TOVA_TKNZ_E_TOOSHORT:
            return TOVA_READER_NEEDMORE;
        case TOVA_TKNZ_E_INVAL:
            // A skip must make progress, or the loop would cut it again for ever.
            TOVA_READER_ASSERT(consumed >= 1);
            // One byte is sure to exist, since the pass began with unread data. Skipped bytes
            // never reach the handler.
            if (consumed < 1)
                consumed = 1;
            break;
        case TOVA_TKNZ_E_NOMEM:
            return TOVA_READER_NOMEM;
        case TOVA_TKNZ_E_YIELD:
            return TOVA_READER_CONTINUE;
        default:
            return TOVA_READER_ERROR;
        }

        // A token that claims bytes outside the unread data cannot be trusted.
        ring = TReaderInput_Ring(input);
        // Read anew instead of reusing `unread`, as the handler may have changed the input
        // meanwhile.
        const int32_t remain = TRingBuffer_ReadRemain(ring);
        TOVA_READER_ASSERT(consumed >= 0 && consumed <= remain);
        if (consumed < 0 || consumed > remain)
            return TOVA_READER_ERROR;
        TRingBuffer_AdvanceRead(ring, consumed, TOVA_SEEK_CUR);

        // Unsigned subtraction stays right when the tick wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
        // Testing after the token means a slice of 0 still handles one.
        if (slice_ms >= 0 && tovaGetTickCountPeer() - start >= uint32_t(slice_ms))
            break;
    }
    // A slice that ends just as the text runs out reports the end result, not unread input.
    if (TRingBuffer_ReadRemain(TReaderInput_Ring(input)) > 0)
        return TOVA_READER_CONTINUE;
    return ReaderEndResult(input);
}

// ---- Quoted values ---------------------------------------------------------------------
tova_bool tova_scan_quoted(TScanQuoted* scan)
{
    TOVA_READER_ASSERT(scan->fCursor.len >= 1);
    if (scan->fCursor.len < 1)
        return tova_false;
    const char quote = scan->fCursor.s[0];
    if (quote != '\'' && quote != '"')
        return tova_false;
    const char* start = scan->fCursor.s;
    const char* end = start + scan->fCursor.len;
    const char* p = start + 1;
    // Only the opening kind of quote closes the value, and a backslash has no special meaning: '"'
    // inside single quotes is plain text.
    while (p < end && *p != quote)
        ++p;
    scan->fWhole.s = start;
    scan->fValue.s = start + 1;
    scan->fValue.len = int32_t(p - (start + 1));
    // For an unclosed "ab the value has 2 bytes and the whole 3. The emptied cursor tells this
    // failure from a missing opening quote, which leaves the cursor as it was.
    if (p == end) {
        scan->fWhole.len = int32_t(end - start);
        scan->fCursor = TTextSlice{end, 0};
        return tova_false;
    }
    // With "ab" x as input, the whole has 4 bytes, the value 2, and the cursor keeps the 2 bytes
    // after the closing quote.
    scan->fWhole.len = int32_t(p + 1 - start);
    scan->fCursor = TTextSlice{p + 1, int32_t(end - (p + 1))};
    return tova_true;
}
