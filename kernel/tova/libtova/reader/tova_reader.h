// Reader framework: incremental, time-sliced tokenizing of text that arrives in pieces.
//
// A reader drives one tokenizer over one reader input and hands every token to
// one handler until the input runs out or the time slice ends. Tokenizers and
// handlers are objects whose first word is their class, a record of procedures
// filled once; derived classes append fields to the class record and to the
// object. Tokens never own bytes: every range points into the reader input's
// buffer and is valid only until the input is read on or re-pointed.
//
// Resumable work: a tokenizer must leave its state consistent at every answer,
// above all at "too short", because the reader returns to its caller then and
// the next call starts the scan again at the same unread byte with more data.
#pragma once

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/coll/tova_coll_buffer.h"
#include "tova/libtova/tova_base.h"

// ---- Reader input ----------------------------------------------------------------------
struct TReaderInput {
    TRingBuffer* fBuffer;  // an external ring buffer its owner fills, or nil for fRing
    TRingBuffer fRing;     // over the caller's text
    int32_t fBaseOffset;   // stream offset of the buffer's first byte
    tova_bool fEOF;        // no byte follows the ones in the buffer
    int32_t fCharSet;      // character-set id of the text, -1 none
};

void TReaderInput_Initialize(TReaderInput* input, const void* text, int32_t length, int32_t charset,
                             tova_bool eof);
void TReaderInput_InitWithBuffer(TReaderInput* input, TRingBuffer* buffer, int32_t charset, tova_bool eof);
// Re-points an input over fRing at the same bytes, grown to `length` (at least the
// old length); the read offset stays. Does nothing over an external buffer.
void TReaderInput_Update(TReaderInput* input, const void* text, int32_t length, tova_bool eof);
void TReaderInput_Finalize(TReaderInput* input);

inline TRingBuffer* TReaderInput_Ring(TReaderInput* input) { return input->fBuffer ? input->fBuffer : &input->fRing; }
inline const TRingBuffer* TReaderInput_Ring(const TReaderInput* input)
{
    return input->fBuffer ? input->fBuffer : &input->fRing;
}
inline int32_t TReaderInput_Length(const TReaderInput* input) { return TReaderInput_Ring(input)->fBufferLen; }
inline tova_bool TReaderInput_HasEOF(const TReaderInput* input) { return input->fEOF; }
inline void TReaderInput_SetEOF(TReaderInput* input, tova_bool eof) { input->fEOF = eof; }
// The first unread byte and the number of unread bytes.
inline const char* TReaderInput_Unread(const TReaderInput* input)
{
    const TRingBuffer* ring = TReaderInput_Ring(input);
    return reinterpret_cast<const char*>(ring->fBuffer) + ring->fReadOff;
}
inline int32_t TReaderInput_UnreadLength(const TReaderInput* input)
{
    return TRingBuffer_ReadRemain(TReaderInput_Ring(input));
}

// ---- Tokens ----------------------------------------------------------------------------
// Every tokenizer class's token record begins with this one.
struct TReaderToken {
    int32_t fType;      // the class's token type; -1 after a reset
    int32_t fCharSet;   // from the reset, -1 after TReaderToken_Initialize
    TTextSlice fWhole;  // the bytes the token consumes; its end is how far the reader reads on
};

void TReaderToken_Initialize(TReaderToken* token);

// ---- Tokenizer results -----------------------------------------------------------------
enum : int32_t {
    TOVA_TKNZ_E_OK = 0,        // a token is complete; fWhole covers it
    TOVA_TKNZ_E_TOOSHORT = 1,  // the unread bytes end inside a token (never with the end flag set)
    TOVA_TKNZ_E_INVAL = 2,     // fWhole covers at least one byte to skip; no token
    TOVA_TKNZ_E_NOMEM = 3,
    TOVA_TKNZ_E_GENERIC = 4,
    TOVA_TKNZ_E_YIELD = 5,  // the tokenizer's own time limit ran out; call again
};

// ---- Tokenizer classes and tokenizers --------------------------------------------------
struct TTokenizer;
struct TTokenizerClass;

using TTokenizerCurrentTokenProc = TReaderToken* (*)(TTokenizer* tokenizer);
using TTokenizerNextTokenProc = int32_t (*)(TTokenizer* tokenizer, TReaderInput* input);
using TTokenizerResetProc = void (*)(TTokenizer* tokenizer, int32_t charset);
using TTokenizerInitProc = tova_bool (*)(TTokenizer* tokenizer, const TTokenizerClass* cls);
using TTokenizerTidyProc = void (*)(TTokenizer* tokenizer);

// Any procedure may be nil. Derived classes embed this record first and append
// their own fields.
struct TTokenizerClass {
    int32_t fObjectSize;  // bytes TTokenizer_New allocates; at least 4
    TTokenizerCurrentTokenProc fCurrentToken;
    TTokenizerNextTokenProc fNextToken;
    TTokenizerResetProc fReset;
    TTokenizerInitProc fInitialize;
    TTokenizerTidyProc fTidy;
};

// The first word of every tokenizer object; the class lays out the rest.
struct TTokenizer {
    const TTokenizerClass* fClass;
};

void TokenizerClass_Initialize(TTokenizerClass* cls, int32_t object_size, TTokenizerCurrentTokenProc current,
                               TTokenizerNextTokenProc next, TTokenizerResetProc reset, TTokenizerInitProc init,
                               TTokenizerTidyProc tidy);
void TokenizerClass_Finalize(TTokenizerClass* cls);

// Binds the class and runs its initialise procedure; on success resets with charset -1.
tova_bool TTokenizer_Init(TTokenizer* tokenizer, const TTokenizerClass* cls);
void TTokenizer_Tidy(TTokenizer* tokenizer);
// A zero-filled object of the class's size from fixed memory, initialised; nil
// when memory is out or the class's initialise procedure fails.
[[nodiscard]] TTokenizer* TTokenizer_New(const TTokenizerClass* cls);
void TTokenizer_Delete(TTokenizer* tokenizer);

TReaderToken* TTokenizer_CurrentToken(TTokenizer* tokenizer);
int32_t TTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input);  // 4 without a procedure
void TTokenizer_Reset(TTokenizer* tokenizer, int32_t charset);

// ---- Handlers --------------------------------------------------------------------------
struct TReaderHandler;

// Handler results: 0 and 1 go on; 2 stops the reader before the token is consumed
// (it is cut again on the next call); 3 out of memory; anything else is an error.
enum : int32_t {
    TOVA_HANDLER_OK = 0,
    TOVA_HANDLER_CONTINUE = 1,
    TOVA_HANDLER_STOP = 2,
    TOVA_HANDLER_NOMEM = 3,
    TOVA_HANDLER_ERROR = 4,
};

using TReaderHandlerTokenProc = int32_t (*)(TReaderHandler* handler, TReaderToken* token, void* user_data);

struct TReaderHandlerClass {
    TReaderHandlerTokenProc fHandleToken;
};

// Owners embed this record first in their own.
struct TReaderHandler {
    const TReaderHandlerClass* fClass;
};

void TReaderHandlerClass_Init(TReaderHandlerClass* cls, TReaderHandlerTokenProc proc);
void TReaderHandlerClass_Finalize(TReaderHandlerClass* cls);
void TReaderHandler_Init(TReaderHandler* handler, const TReaderHandlerClass* cls);
void TReaderHandler_Tidy(TReaderHandler* handler);
int32_t TReaderHandler_HandleToken(TReaderHandler* handler, TReaderToken* token, void* user_data);

// ---- Reader ----------------------------------------------------------------------------
enum : int32_t {
    TOVA_READER_CONTINUE = 1,  // stopped with unread input (slice over, handler 2, tokenizer 5)
    TOVA_READER_DONE = 2,      // nothing unread and the end flag set
    TOVA_READER_NOMEM = 3,
    TOVA_READER_ERROR = 4,
    TOVA_READER_NEEDMORE = 5,  // nothing unread, or the tokenizer needs more, and no end flag
};

struct TReader {
    TReaderHandler* fHandler;
    TTokenizer* fTokenizer;
    void* fUserData;
};

void TReader_Init(TReader* reader, TTokenizer* tokenizer, TReaderHandler* handler, void* user_data);
void TReader_Tidy(TReader* reader);
// Runs tokens through the handler for at most `slice_ms` milliseconds of the
// kernel tick (negative: no limit; at least one token is always tried). The
// handler may re-enter the kernel; the reader keeps nothing across calls but
// its three fields, so progress lives only in the input's read offset.
int32_t TReader_Parse(TReader* reader, TReaderInput* input, int32_t slice_ms);

// ---- Quoted values ---------------------------------------------------------------------
struct TScanQuoted {
    TTextSlice fCursor;  // in: at least one byte; out: after what was read
    TTextSlice fValue;   // between the quotes
    TTextSlice fWhole;   // the quotes included
};

// True when the cursor starts with ' or " and the same quote closes the value.
// Without a quote nothing changes; without the closing one value and whole run
// to the end and the cursor is left at the end.
tova_bool tova_scan_quoted(TScanQuoted* scan);
