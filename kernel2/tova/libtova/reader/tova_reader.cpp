// The reader framework: inputs, tokenizers and the time-sliced reader.
#include "tova/libtova/reader/tova_reader.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_clib_split.h"

namespace tova2 {

// ---- Reader input ----------------------------------------------------------------------

TReaderInput* TReaderInput_Setup(TReaderInput* input, const char* data, int32_t length, int32_t charset,
                                 tova_bool eof)
{
    // Only the pointer is kept, so the caller's bytes must stay valid as long as the input is
    // used.
    input->fData = data;
    input->fLength = length;
    input->fPosition = 0;
    input->fCharSet = charset;
    input->fEOF = eof;
    input->fBaseOffset = 0;
    return input;
}

int32_t TReaderInput_Seek(TReaderInput* input, int32_t offset, int32_t whence)
{
    // Positions are clamped to 0..fLength: from 90 in 100 bytes, an offset of 20 with whence 1
    // lands on 100. An unknown whence returns -1 and leaves the position alone.
    int64_t from;
    switch (whence) {
    case 0:
        from = 0;
        break;
    case 1:
        from = input->fPosition;
        break;
    case 2:
        from = input->fLength;
        break;
    default:
        return -1;
    }
    // In 64 bits so that a far offset clamps instead of wrapping.
    int64_t position = from + offset;
    if (position < 0)
        position = 0;
    if (position >= input->fLength)
        position = input->fLength;
    input->fPosition = int32_t(position);
    return input->fPosition;
}

void TReaderInput_Extend(TReaderInput* input, const char* data, int32_t length, tova_bool eof)
{
    // Input can only grow, and not after its end was declared. An equal length is accepted, which
    // lets a caller announce the end without adding bytes.
    if (input->fEOF || length < input->fLength || data == nullptr)
        return;
    // fPosition is kept, so the new buffer must begin with the same bytes as the old one.
    input->fData = data;
    input->fLength = length;
    input->fEOF = eof;
}

// ---- Tokens ----------------------------------------------------------------------------

void TReaderToken_Init(TReaderToken* token)
{
    token->fID = -1;
    token->fCharSet = -1;
    // A null start marks an empty token; the readers count it as covering 0 bytes.
    token->fWhole = tova_slice{nullptr, 0};
}

// ---- Tokenizer classes and tokenizers --------------------------------------------------

TTokenizerClass* TTokenizerClass_Setup(TTokenizerClass* cls, uint32_t size, TTokenizerCurrentTokenProc current_token,
                                       TTokenizerScanProc scan, TTokenizerResetProc reset,
                                       TTokenizerInitializeProc initialize, TTokenizerTidyProc tidy)
{
    cls->fSize = size < 4 ? 4 : size;
    cls->fCurrentToken = current_token;
    cls->fScan = scan;
    cls->fReset = reset;
    cls->fInitialize = initialize;
    cls->fTidy = tidy;
    return cls;
}

tova_bool TTokenizer_Initialize(TTokenizer* tokenizer, const TTokenizerClass* cls)
{
    // Set first because the reset below, and any initialise procedure that calls the wrappers,
    // reach their procedures through fClass.
    tokenizer->fClass = cls;
    if (cls->fInitialize && !cls->fInitialize(tokenizer, cls))
        return tova_false;
    TTokenizer_Reset(tokenizer, -1);
    return tova_true;
}

TTokenizer* TTokenizer_New(const TTokenizerClass* cls)
{
    // A class smaller than its own class pointer would be overrun by it.
    const uint32_t size = cls->fSize < sizeof(TTokenizer) ? uint32_t(sizeof(TTokenizer)) : cls->fSize;
    // Zeroed memory gives a derived tokenizer's fields a known value before its initialise
    // procedure runs.
    auto* tokenizer = static_cast<TTokenizer*>(tova_std_memory_zeroalloc(int32_t(size)));
    if (tokenizer == nullptr)
        return nullptr;
    if (!TTokenizer_Initialize(tokenizer, cls)) {
        // fTidy is not called on this path, so an initialise procedure that fails must itself
        // release what it acquired.
        tova_std_memory_free(tokenizer);
        return nullptr;
    }
    return tokenizer;
}

void TTokenizer_Delete(TTokenizer* tokenizer)
{
    // Tidying reads the tokenizer's own fields and therefore comes before the free.
    TTokenizer_CallTidy(tokenizer);
    tova_std_memory_free(tokenizer);
}

void TTokenizer_CallTidy(TTokenizer* tokenizer)
{
    // Leaves the tokenizer's own memory alone, so it also suits one that was initialised in place
    // and not made by TTokenizer_New.
    if (tokenizer->fClass->fTidy)
        tokenizer->fClass->fTidy(tokenizer);
}

TReaderToken* TTokenizer_GetToken(TTokenizer* tokenizer)
{
    // Each procedure is optional: without it there is no token, a scan reports an error, and a
    // reset does nothing.
    return tokenizer->fClass->fCurrentToken ? tokenizer->fClass->fCurrentToken(tokenizer) : nullptr;
}

int32_t TTokenizer_Scan(TTokenizer* tokenizer, TReaderInput* input)
{
    return tokenizer->fClass->fScan ? tokenizer->fClass->fScan(tokenizer, input) : TOVA_TKNZ_E_ERROR;
}

void TTokenizer_Reset(TTokenizer* tokenizer, int32_t charset)
{
    if (tokenizer->fClass->fReset)
        tokenizer->fClass->fReset(tokenizer, charset);
}

// ---- Reader ----------------------------------------------------------------------------

TReader* TReader_Initialize(TReader* reader, TTokenizer* tokenizer, TTokenSink* writer, void* user_data)
{
    // The reader borrows all three pointers and releases none of them.
    reader->fWriter = writer;
    reader->fTokenizer = tokenizer;
    reader->fUserData = user_data;
    return reader;
}

namespace {

int32_t ReaderSinkToken(TReader* reader, TReaderToken* token)
{
    TTokenSink* sink = reader->fWriter;
    // An incomplete sink counts as a sink error, which TReader_ReadInput turns into
    // TOVA_READER_ERROR.
    if (sink == nullptr || sink->fProcs == nullptr || sink->fProcs->fToken == nullptr)
        return TOVA_SINK_ERROR;
    return sink->fProcs->fToken(sink, token, reader->fUserData);
}

}  // namespace

// Repeats reset, scan, sink and seek until the input runs out, the time slice ends or something
// fails. The position moves only after a token was accepted or bytes were skipped, so a later call
// with the same input carries on from there.
int32_t TReader_ReadInput(TReader* reader, TReaderInput* inout_input, int32_t time_slice_ms)
{
    const uint32_t start = tovaGetTickCountPeer();
    for (;;) {
        // Running out of bytes is the end only if the input says so; otherwise the caller may
        // extend it and call again.
        if (inout_input->fPosition >= inout_input->fLength)
            return TReaderInput_HasEOF(inout_input) ? TOVA_READER_END : TOVA_READER_CONSUMED;
        TTokenizer_Reset(reader->fTokenizer, inout_input->fCharSet);
        const int32_t scan = TTokenizer_Scan(reader->fTokenizer, inout_input);
        TReaderToken* token = TTokenizer_GetToken(reader->fTokenizer);
        if (token == nullptr)
            return TOVA_READER_ERROR;
        // The bytes the token covers, with any skipped before it.
        const int64_t read_len =
            token->fWhole.s ? int64_t(token->fWhole.s - inout_input->fData) + token->fWhole.len - inout_input->fPosition
                            : 0;
        switch (scan) {
        case TOVA_TKNZ_OK:
            switch (ReaderSinkToken(reader, token)) {
            case TOVA_SINK_TAKEN:
            case TOVA_SINK_GO_ON:
                break;
            // Returns before the seek, so the position still lies before this token.
            case TOVA_SINK_STOP:
                return TOVA_READER_CONSUMED;
            case TOVA_SINK_NOMEM:
                return TOVA_READER_NOMEM;
            default:
                return TOVA_READER_ERROR;
            }
            break;
        // The token needs bytes that have not arrived. The position stays, and the scan is
        // repeated after TReaderInput_Extend.
        case TOVA_TKNZ_E_TOOSHORT:
            TOVA_ASSERT(!TReaderInput_HasEOF(inout_input));
            return TOVA_READER_CONSUMED;
        // Unrecognised bytes do not go to the sink; the seek below steps over them.
        case TOVA_TKNZ_E_INVAL:
            TOVA_ASSERT(read_len > 0);
            break;
        case TOVA_TKNZ_E_NOMEM:
            return TOVA_READER_NOMEM;
        // The tokenizer paused on its own time limit, so nothing is consumed and the next call
        // lets it continue.
        case TOVA_TKNZ_E_PENDING:
            return TOVA_READER_CONSUMED;
        default:
            return TOVA_READER_ERROR;
        }
        // A token or skip that covers no byte would be read again and again.
        if (read_len <= 0)
            return TOVA_READER_ERROR;
        TReaderInput_Seek(inout_input, int32_t(read_len), 1);
        // Checked after the seek, so even a slice of 0 gets one token or skip done per call. A
        // negative slice means no limit.
        if (time_slice_ms >= 0 && tovaGetTickCountPeer() - start >= uint32_t(time_slice_ms))
            return TOVA_READER_CONSUMED;
    }
}

// ---- Quoted values ---------------------------------------------------------------------

tova_bool Reader_ScanQuoted(TReaderQuoted* cursor)
{
    // Returning here or at the quote test leaves the cursor unchanged, so the caller can try
    // another form of value at the same place.
    if (cursor->fRest.len < 1)
        return tova_false;
    const char quote = cursor->fRest.s[0];
    if (quote != '\'' && quote != '"')
        return tova_false;
    // The search starts behind the opening quote, which would otherwise match itself, and looks
    // for that same character, so the other kind of quote may appear in the value.
    tova_slice cut[2] = {{cursor->fRest.s + 1, cursor->fRest.len - 1}, {nullptr, 0}};
    const tova_bool closed = tova_cut_at_char(cut, uint8_t(quote), TOVA_CUT_DROP);
    cursor->fValue = cut[TOVA_CUT_TOKEN];
    // Measured from the old fRest, so this must come before fRest is overwritten.
    cursor->fWhole = tova_slice{cursor->fRest.s, int32_t(cut[TOVA_CUT_REST].s - cursor->fRest.s)};
    // An unclosed value uses up everything: with 5 bytes left, fRest becomes empty at offset 5.
    // This also tells it apart from the early false returns, which do not move fRest.
    cursor->fRest = closed ? cut[TOVA_CUT_REST] : tova_slice{cursor->fRest.s + cursor->fRest.len, 0};
    return closed;
}

}  // namespace tova2
