// Reader tests: the tick peer and a markup-tokenizer driver that records tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libtova/testing/tova_test_clock.h"

// The test programs link no host layer: the tick is the test clock.
using ReaderTestClock = TovaTestClock;

enum class Markup { Html, Xml };

struct TokenizeOptions {
    Markup fMode = Markup::Html;
    uint32_t fExtraFlags = 0;  // or-ed into fFlags after initialisation
    bool fRawDetect = true;    // HTML mode: switch raw text on by element name
    // 0 feeds the whole text with the end flag; N feeds it N bytes at a time
    // (each time in a fresh buffer of exactly the bytes so far), then sets the flag.
    size_t fChunk = 0;
    // With fChunk or alone: the first piece is this many bytes (then fChunk at
    // a time, or the rest with the end flag when fChunk is 0).
    size_t fFirstPiece = 0;
    // Dump form for comparing feeds: every token with its whole text, error
    // tokens by code and start offset only.
    bool fCompareForm = false;
    // In pieces: no call is made for a piece the tokenizer says leaves the open
    // token's scan as it was (XXMLTokenizer_StaysOpen), as the HTML parser does.
    bool fPassOver = false;
};

struct TokenizeOutcome {
    std::vector<std::string> fTokens;  // one dump line per token, error tokens included
    std::string fWholes;               // the wholes of the delivered (result 0) tokens, in order
    int32_t fLastResult = 0;           // the reader's last result
    bool fStalled = false;             // a reader call returned "continue" without reading on
    int32_t fPassed = 0;               // pieces passed over (fPassOver)
};

// Drives the XML or HTML tokenizer through TReader_Parse (one token per call,
// checking that every call reads on) and records each token.
TokenizeOutcome Tokenize(std::string_view text, const TokenizeOptions& options);

// One token line as the tables write it, e.g. start(br) text"a\n" err68"&amp".
std::string DumpToken(const TXXMLToken& token, int32_t result, int32_t error);

// Adjacent text tokens joined (a fed document may deliver text in more pieces);
// with `stop_after_error` everything after the first error token dropped.
std::vector<std::string> MergeText(const std::vector<std::string>& tokens, bool stop_after_error);

// The token lines joined by spaces.
std::string Joined(const std::vector<std::string>& tokens);

// Feeding the text whole and one byte at a time must give the same tokens (text
// may come in more pieces); in XML mode up to the first error token, where the
// SAX reader stops. In HTML mode the tokens must also cover the text exactly.
// Returns false (after EXPECT failures) when they differ.
bool ExpectFeedsAgree(std::string_view text, TokenizeOptions options);
// The same for the pieces `options` names (fChunk, fFirstPiece) against the whole text.
bool ExpectFeedAgrees(std::string_view text, TokenizeOptions options);
