// Plain-text parser: a text/plain content shown as a preformatted HTML page
// in which web addresses, telephone numbers and mail addresses are links.
//
// The content is read through a parallel tokenizer whose recognisers find
// the links; what none of them claims is text. Every token becomes a text
// item or an `a` element with its `href` under the page's one `pre`
// element, in text order.
#pragma once

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/reader/tova_paratokenizer.h"
#include "tova/libtova/reader/tova_recognizers.h"
#include "tova/libwww/netdoc/tova_contentparser.h"

// Token ids of the recognisers and their handlers.
enum : int32_t {
    TOVA_PLAINTEXT_TEXT = 0,
    TOVA_PLAINTEXT_URL = 1,
    TOVA_PLAINTEXT_PHONE = 2,
    TOVA_PLAINTEXT_MAIL = 3,
    TOVA_PLAINTEXT_MAX_IDS = 8,
};

struct TPlainTextParser;
using TPlainTextTokenProc = int32_t (*)(TPlainTextParser* parser, const TReaderToken* token);

struct TPlainTextRecognizer {
    int32_t fID;
    const TTokenizerClass* fClass;
    int32_t fPriority;
};

struct TPlainTextTokenizerClass {
    TParallelTokenizerClass fBase;
    TPlainTextRecognizer fRecognizers[TOVA_PLAINTEXT_MAX_IDS];
    int32_t fCount;
};

struct TPlainTextHandlerTable {
    struct Entry {
        int32_t fID;
        TPlainTextTokenProc fProc;
    } fEntries[TOVA_PLAINTEXT_MAX_IDS];
    int32_t fCount;
};

struct TPlainTextParserClass {
    TContentParserClass fBase;
    int32_t fMaxLinks;
    TPlainTextTokenizerClass fTokenizerClass;
    TPlainTextHandlerTable fHandlers;
};

enum : uint32_t { TOVA_PLAINTEXT_DONE = 0x1, TOVA_PLAINTEXT_NOMEM = 0x4, TOVA_PLAINTEXT_ERROR = 0x8 };

struct TPlainTextParser {
    TContentParser fBase;
    uint32_t fFlags;
    int32_t fLinkLimit;
    int32_t fLinks;
    TTokenizer* fTokenizer;
    TReaderHandler fHandler;
    TReader fReader;
    TReaderInput fInput;
    tova_pix fParent;
    tova_pix fPre;
    // The content read so far (a wide set's made UTF-8), which the tokens
    // point into: bytes with their count, since a text file may hold zeros.
    tova_vhandle fSource;
    int32_t fSourceLength;
    // A read-converted set's content converted piece by piece.
    TCharSetPieces fWide;
    tova_bool fBound;
};
static_assert(offsetof(TPlainTextParser, fBase) == 0);

// The parallel tokenizer over the recognisers of the table, with no recogniser
// yet; text no recogniser claims comes out under `default_id`.
void TPlainTextTokenizerClass_Initialize(TPlainTextTokenizerClass* cls, int32_t default_id);
// The class with no recogniser and the handlers of the four ids.
[[nodiscard]] tova_bool TPlainTextParserClass_Initialize(TPlainTextParserClass* cls, void* url_module,
                                                         const TCDataFormatterClass* formatter_class,
                                                         const TContentSnifferConfig* sniffer_config,
                                                         const TxxMLSchema* schema, int32_t* time_slice_pref);
void TPlainTextParserClass_Finalize(TPlainTextParserClass* cls);
// The recogniser of an id, replacing one of the same id.
tova_bool TPlainTextTokenizerClass_SetRecognizer(TPlainTextTokenizerClass* cls, int32_t id,
                                                 const TTokenizerClass* recognizer, int32_t priority);
tova_bool TPlainTextParser_SetHandler(TPlainTextHandlerTable* table, int32_t id, TPlainTextTokenProc handler);

// For handlers: a text item, or a link (its text in an `a` with `href`), under `pre`.
[[nodiscard]] tova_bool TPlainTextParser_AddText(TPlainTextParser* parser, const char* text, int32_t length);
[[nodiscard]] tova_bool TPlainTextParser_AddLink(TPlainTextParser* parser, const char* target, int32_t target_length,
                                                 const char* text, int32_t length, int32_t source_offset);
