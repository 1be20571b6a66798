// Plain-text link reading: the web addresses, telephone numbers, mail links,
// media addresses and positions in a text, one token at a time in text order.
//
// A group holds the tokenizer classes, registered side by side in one
// multiplexer; a reader runs them over one complete text and collects what
// they find. Tokens point into the caller's text, which must stay where it
// is until the reader is reset or deleted.
#pragma once

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/reader/tova_recognizers.h"
#include "tova/libwww/netdoc/tova_plaintext.h"

// Kind bits of the tokenizers, also their token ids in the multiplexer.
enum : int32_t {
    TOVA_PTEXTLINK_URL = 0x01,
    TOVA_PTEXTLINK_PHONE = 0x02,
    TOVA_PTEXTLINK_MAIL = 0x04,
    TOVA_PTEXTLINK_MEDIA = 0x08,
    TOVA_PTEXTLINK_POS = 0x10,
    TOVA_PTEXTLINK_ALL = 0x1F,
};

struct TPTextLinkToken {
    int32_t fKind;
    const char* fSpan;
    int32_t fLength;
    int32_t fOffset;  // of fSpan from the start of the text
};

struct TPTextLinkGroup {
    TPlainTextTokenizerClass fMux;
    TURLRecognizerClass fURL;
    TPhoneRecognizerClass fPhone;
    TMailRecognizerClass fMail;
    TURLRecognizerClass fMedia;
    TURLRecognizerClass fPos;
    TReaderHandlerClass fCollector;
    tova_bool fInitialized;
};

enum : uint32_t {
    TOVA_PTEXTLINK_ACTIVE = 0x10,
    TOVA_PTEXTLINK_END = 0x20,  // the input is read to its end
};

struct TPTextLinkReader {
    TReaderHandler fHandler;  // first: the collector finds its reader from it
    TPTextLinkGroup* fGroup;
    uint32_t fFlags;
    int32_t fParseArgument;  // the reader's time slice; -1 none
    const char* fText;
    TRangedFastArray fTokens;  // TPTextLinkToken, copied in and out (items are 4-aligned only)
    TPTextLinkToken fCurrent;
    TReader fReader;
    TTokenizer* fTokenizer;
    TReaderInput fInput;
};

// 1 with the five tokenizers registered (kinds 1, 2, 4, 8, 16), else 0 with
// nothing left to finalise.
[[nodiscard]] int32_t PTextLinkGroup_Init(TPTextLinkGroup* group);
void PTextLinkGroup_Finalize(TPTextLinkGroup* group);
// Another telephone scheme, with its colon ("tel-av:"): true when known or added.
tova_bool PTextLinkGroup_AddPhoneScheme(TPTextLinkGroup* group, const char* scheme);
// The reader handler's callback: keeps each token of a link kind.
int32_t PTextLinkGroup_Collect(TReaderHandler* handler, TReaderToken* token, void* user);

[[nodiscard]] TPTextLinkReader* PTextLinkReader_New(TPTextLinkGroup* group);
void PTextLinkReader_Delete(TPTextLinkReader* reader);
void PTextLinkReader_Reset(TPTextLinkReader* reader);
// 0, -6 when the tokenizer cannot be made, -8 for bad arguments.
[[nodiscard]] int32_t PTextLinkReader_Start(TPTextLinkReader* reader, const char* text, int32_t length,
                                            int32_t charset, int32_t kinds);
// 0 with the next token, -5 at the end, -2 when none is ready yet (call
// again), -6 out of memory, -8 not started, -1 a parse error.
[[nodiscard]] int32_t PTextLinkReader_Next(TPTextLinkReader* reader, TPTextLinkToken* out);
