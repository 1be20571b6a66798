// Media-address tokenizer of plain text: "media:" spans become broadcast links.
//
// The media and position tokenizers share one scan: a prefix, then the
// printable ASCII run after it. Both answer like the framework's recognisers
// (0 a span, 1 more input, 2 plain text), so the parallel tokenizer can run
// them beside the web-address and telephone recognisers.
#pragma once

#include "tova/libtova/reader/tova_recognizers.h"

// How a prefix tokenizer reads: the letter it searches for (lower case), the
// prefix with its colon, and whether a double quote ends the span.
struct TPTextPrefixScan {
    char fLetter;
    const char* fPrefix;
    int32_t fPrefixLength;
    tova_bool fQuoteEnds;
};

// One tokenize step of a prefix tokenizer; `max_length` -1 or 0 is none.
int32_t TPTextPrefix_Tokenize(TTokenizer* tokenizer, TReaderInput* input, const TPTextPrefixScan* scan,
                              int32_t max_length);

// The installers' no-op initialise and tidy hooks.
tova_bool TPTextTokenizer_NoInit(TTokenizer* tokenizer, const TTokenizerClass* cls);
void TPTextTokenizer_NoTidy(TTokenizer* tokenizer);
// Puts a tokenize callback and the no-op hooks into a recogniser class the
// framework set up, which keeps its token record and reset.
void TPTextTokenizer_InstallHooks(TTokenizerClass* cls, TTokenizerNextTokenProc tokenize);

// A recogniser class whose spans begin with "media:", without a length limit.
void TPTextDTVTokenizer_Install(TURLRecognizerClass* cls);
void TPTextDTVTokenizer_Tidy(TURLRecognizerClass* cls);
int32_t TPTextDTVTokenizer_Tokenize(TTokenizer* tokenizer, TReaderInput* input);
