// The reader framework: a tokenizer recognises one token at a time in a byte
// buffer that grows while its content arrives, and a reader hands every token
// to a sink within a time slice, so that a long document is read over several
// steps of the main loop.
//
// Nothing here copies the input: a token is a slice of the caller's buffer,
// valid while that buffer is. The framework allocates only the tokenizers
// made with TTokenizer_New. A tokenizer keeps its state consistent at every
// answer: after "too short" the reader returns and the next call scans again
// from the same unread byte with more bytes behind it.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

// ---- Reader input ----------------------------------------------------------------------
struct TReaderInput {
    const char* fData;    // the caller's; stays valid and unmoved while the input is used
    int32_t fLength;      // bytes available
    int32_t fPosition;    // bytes consumed, 0 to fLength
    int32_t fCharSet;     // handed to the tokenizer at every reset
    tova_bool fEOF;       // no byte will follow fLength
    int32_t fBaseOffset;  // the owner's: added when it turns positions into document offsets
};

TReaderInput* TReaderInput_Setup(TReaderInput* input, const char* data, int32_t length, int32_t charset,
                                 tova_bool eof);
// whence 0 from the start, 1 from the position, 2 from the length; the new
// position is clamped to 0..fLength and returned. Another whence changes
// nothing and returns -1.
int32_t TReaderInput_Seek(TReaderInput* input, int32_t offset, int32_t whence);
// A newer buffer of the same content, grown; the position stays. Ignored after
// the end, for a shorter length or a nil buffer.
void TReaderInput_Extend(TReaderInput* input, const char* data, int32_t length, tova_bool eof);
inline tova_bool TReaderInput_HasEOF(const TReaderInput* input) { return input->fEOF; }

// ---- Tokens ----------------------------------------------------------------------------
// Every tokenizer class's token embeds this one first (as fBase).
struct TReaderToken {
    int32_t fID;       // the class's token kind, -1 none
    int32_t fCharSet;  // of the last reset, -1 initially
    tova_slice fWhole;  // where the token lies; bytes between the position and it go with it
};

void TReaderToken_Init(TReaderToken* token);

// Scan results.
enum : int32_t {
    TOVA_TKNZ_OK = 0,
    TOVA_TKNZ_E_TOOSHORT = 1,  // more input decides (never at the end of input)
    TOVA_TKNZ_E_INVAL = 2,     // skip up to the end of fWhole, which lies after the position
    TOVA_TKNZ_E_NOMEM = 3,
    TOVA_TKNZ_E_ERROR = 4,    // also without a scan procedure
    TOVA_TKNZ_E_PENDING = 5,  // the tokenizer's own budget ran out; it goes on at the next call
};

// ---- Tokenizer classes and tokenizers --------------------------------------------------
struct TTokenizer;
struct TTokenizerClass;

using TTokenizerCurrentTokenProc = TReaderToken* (*)(TTokenizer* tokenizer);
// Describes what it found in the current token; never moves fPosition.
using TTokenizerScanProc = int32_t (*)(TTokenizer* tokenizer, TReaderInput* input);
using TTokenizerResetProc = void (*)(TTokenizer* tokenizer, int32_t charset);
using TTokenizerInitializeProc = tova_bool (*)(TTokenizer* tokenizer, const TTokenizerClass* cls);
using TTokenizerTidyProc = void (*)(TTokenizer* tokenizer);

// Shared by the tokenizers of one kind; any procedure may be nil. A derived
// class embeds this record first and appends its constants.
struct TTokenizerClass {
    uint32_t fSize;  // bytes of an instance, class pointer included; at least 4
    TTokenizerCurrentTokenProc fCurrentToken;
    TTokenizerScanProc fScan;
    TTokenizerResetProc fReset;
    TTokenizerInitializeProc fInitialize;
    TTokenizerTidyProc fTidy;
};

// The class's instance fields follow.
struct TTokenizer {
    const TTokenizerClass* fClass;
};

TTokenizerClass* TTokenizerClass_Setup(TTokenizerClass* cls, uint32_t size, TTokenizerCurrentTokenProc current_token,
                                       TTokenizerScanProc scan, TTokenizerResetProc reset,
                                       TTokenizerInitializeProc initialize, TTokenizerTidyProc tidy);

// Binds the class and runs its initialise procedure (false when that fails),
// then resets with -1.
tova_bool TTokenizer_Initialize(TTokenizer* tokenizer, const TTokenizerClass* cls);
// fSize zero-filled bytes, initialised; nil without memory or when
// initialising fails.
[[nodiscard]] TTokenizer* TTokenizer_New(const TTokenizerClass* cls);
void TTokenizer_Delete(TTokenizer* tokenizer);
void TTokenizer_CallTidy(TTokenizer* tokenizer);
TReaderToken* TTokenizer_GetToken(TTokenizer* tokenizer);
int32_t TTokenizer_Scan(TTokenizer* tokenizer, TReaderInput* input);
void TTokenizer_Reset(TTokenizer* tokenizer, int32_t charset);

// ---- Token sinks -----------------------------------------------------------------------
struct TTokenSink;

// Sink results: 0 and 1 take the token; 2 stops before it (it comes again at
// the next call); 3 out of memory; anything else is an error.
enum : int32_t {
    TOVA_SINK_TAKEN = 0,
    TOVA_SINK_GO_ON = 1,
    TOVA_SINK_STOP = 2,
    TOVA_SINK_NOMEM = 3,
    TOVA_SINK_ERROR = 4,
};

using TTokenSinkTokenProc = int32_t (*)(TTokenSink* sink, TReaderToken* token, void* user_data);

// The first entry of a sink's procedure table; owners may append theirs.
struct TTokenSinkProcs {
    TTokenSinkTokenProc fToken;
};

// Owners embed this record first in their own.
struct TTokenSink {
    const TTokenSinkProcs* fProcs;
};

// ---- Reader ----------------------------------------------------------------------------
enum : int32_t {
    TOVA_READER_CONSUMED = 1,  // as far as possible now, slice over or the sink stopped: call again
    TOVA_READER_END = 2,       // all consumed and the end flag set
    TOVA_READER_NOMEM = 3,
    TOVA_READER_ERROR = 4,
};

// Holds no state beyond its three references, and needs no tidying.
struct TReader {
    TTokenSink* fWriter;
    TTokenizer* fTokenizer;
    void* fUserData;
};

TReader* TReader_Initialize(TReader* reader, TTokenizer* tokenizer, TTokenSink* writer, void* user_data);
// Tokens go to the sink until the input is consumed, the tokenizer needs more,
// a failure, or time_slice_ms of the tick have passed (checked after each
// token; negative: no limit; 0: one token or one skip per call).
int32_t TReader_ReadInput(TReader* reader, TReaderInput* inout_input, int32_t time_slice_ms);

// ---- Quoted values ---------------------------------------------------------------------
struct TReaderQuoted {
    tova_slice fRest;   // in: the text; out: what follows the closing quote
    tova_slice fValue;  // between the quotes
    tova_slice fWhole;  // the quotes included
};

// True when the rest starts with ' or " and the same quote closes the value.
// Without an opening quote nothing changes; without a closing one the value
// and the whole run to the end and the rest is left empty.
tova_bool Reader_ScanQuoted(TReaderQuoted* cursor);

}  // namespace tova2
