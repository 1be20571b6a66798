// The plain-text content parser: the text goes into one preformatted element
// of an html, head, body skeleton, and every web address, telephone number
// and mail address the plain-text tokenizer finds in it becomes a link whose
// text is the token's own.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/reader/tova_tokenizer_ptext.h"
#include "tova/libwww/netdoc/tova_content_parser.h"

namespace tova2 {

struct TPlasticTextParser;

// 0 done, 3 out of memory.
using TPlasticTextTokenHandler = int32_t (*)(TPlasticTextParser* parser, const TReaderToken* token);

struct TPlasticTextHandlerEntry {
    int32_t fID;
    TPlasticTextTokenHandler fHandler;
};

inline constexpr int32_t TOVA_PLASTICTEXT_HANDLERS = 8;

// A token sink's procedure table followed by the handlers it looks up by id.
struct TPlasticTextHandlerTable {
    TTokenSinkProcs fProcs;
    int32_t fCount;
    TPlasticTextHandlerEntry fEntries[TOVA_PLASTICTEXT_HANDLERS];
};

enum : int32_t {
    TOVA_PLASTICTEXT_TOKEN_TEXT = 0,
    TOVA_PLASTICTEXT_TOKEN_WEB = 1,
    TOVA_PLASTICTEXT_TOKEN_PHONE = 2,
    TOVA_PLASTICTEXT_TOKEN_MAIL = 3,
};

struct TPlasticTextParserClass {
    TContentParserClass fBase;
    int32_t fMaxLinks;  // links made per document
    TPlainTextTokenizerClass fTokenizer;
    TPlasticTextHandlerTable fHandlers;
    // The browser's time-slice preference (ms; negative: no limit), which its
    // owner sets at start-up.
    int32_t fTimeSlice;
};

enum : int32_t {
    TOVA_PLASTICTEXT_F_COMPLETE = 0x1,
    TOVA_PLASTICTEXT_F_NOMEM = 0x4,
    TOVA_PLASTICTEXT_F_ERROR = 0x8,
};

struct TPlasticTextParser {
    TContentParser fBase;
    int32_t fFlags;
    int32_t fMaxLinks;
    int32_t fLinkCount;
    TPlainTextTokenizer fTokenizer;
    TTokenSink fSink;  // over the class's handler table
    TReader fReader;
    TReaderInput fInput;  // the whole content received so far
    tova_pix fCurrentElement;
    tova_bool fCharSetsSet;
};

tova_bool PlasticTextParser_Initialize(TPlasticTextParserClass* cls, const TXXMLLanguage* ml_entry,
                                       TXXMLSchema* registry);
void PlasticTextParser_Finalize(TPlasticTextParserClass* cls);

// The content reader's callback: 0 more to come, 1 the text is complete, 3 failed.
int32_t TPlasticTextParser_Data(TPlasticTextParser* self, const char* data, int32_t length, int32_t charset,
                                tova_bool eof);

}  // namespace tova2
