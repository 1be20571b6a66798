// Fuzz target of the markup tokenizer: one document fed whole and in pieces.
//
// Input: one byte of options, then the document. Options: bit 0 HTML (else XML)
// mode; bits 1-3 pick further mode bits (none, one construct's error bit, or
// strict syntax for the HTML mode); bit 4 raw-text detection; bits 5-7 the piece
// size (1, 2, 3, 5, 8, 13, 64, 1 byte again). Each piece is handed over in a
// fresh buffer of exactly the bytes so far, so a scan that reads past the data
// is caught. Both feeds must give the same tokens (text may come in more
// pieces; with error tokens on, only up to the first error, where the XML
// reader stops). The direct scanners run over the document too.
// Any difference, stalled reader, failed consistency check or sanitizer report aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"

namespace {

[[noreturn]] void Fail(const char* why)
{
    fprintf(stderr, "%s\n", why);
    abort();
}

struct Span {
    int64_t fStart;
    int32_t fLength;
    bool operator==(const Span&) const = default;
};

struct Token {
    int32_t fResult;
    int32_t fKind;
    int32_t fError;
    Span fWhole, fName, fData, fSystemID, fSubset;
    bool operator==(const Token&) const = default;
};

struct Run {
    std::vector<Token> fTokens;
    const char* fBase = nullptr;
    TTokenizerNextTokenProc fInner = nullptr;
    bool fPlainScan = false;  // the class adds nothing to the scan (no raw-text switches)
};

struct FuzzTokenizer {
    TXXMLTokenizer fTokenizer;
    Run* fRun;
};

struct FuzzHandler {
    TReaderHandler fBase;
    Run* fRun;
};

Span SpanOf(const Run& run, const TTextSlice& s) { return Span{s.s ? s.s - run.fBase : -1, s.len}; }

Token TokenOf(const Run& run, const TXXMLToken& t, int32_t result, int32_t error)
{
    return Token{result,
                 t.fBase.fType,
                 result == TOVA_TKNZ_E_INVAL ? error : 0,
                 SpanOf(run, t.fBase.fWhole),
                 SpanOf(run, t.fName),
                 SpanOf(run, t.fData),
                 SpanOf(run, t.fSystemID),
                 SpanOf(run, t.fSubset)};
}

int32_t FuzzNextToken(TTokenizer* tokenizer, TReaderInput* input)
{
    auto* self = reinterpret_cast<FuzzTokenizer*>(tokenizer);
    Run& run = *self->fRun;
    const int32_t result = run.fInner(tokenizer, input);
    if (result == TOVA_TKNZ_E_INVAL)
        run.fTokens.push_back(TokenOf(run, self->fTokenizer.fToken, result, self->fTokenizer.fError));

    // A look-ahead from the same place must not disturb the tokenizer.
    TXXMLToken ahead;
    const uint32_t flags = self->fTokenizer.fFlags;
    const int32_t error = self->fTokenizer.fError;
    const int32_t ahead_result = XXMLTokenizer_Tokenize(tokenizer, input, &ahead);
    if (self->fTokenizer.fFlags != flags || self->fTokenizer.fError != error)
        Fail("a look-ahead changed the tokenizer");
    // A look-ahead keeps nothing and scans the token afresh from its first
    // byte: what the tokenizer kept from earlier calls must not change it.
    if (run.fPlainScan &&
        !(TokenOf(run, ahead, ahead_result, 0) == TokenOf(run, self->fTokenizer.fToken, result, 0)))
        Fail("a look-ahead cut another token than the tokenizer");
    return result;
}

int32_t FuzzHandleToken(TReaderHandler* handler, TReaderToken* token, void*)
{
    auto* self = reinterpret_cast<FuzzHandler*>(handler);
    self->fRun->fTokens.push_back(TokenOf(*self->fRun, *reinterpret_cast<TXXMLToken*>(token), TOVA_TKNZ_E_OK, 0));
    return TOVA_HANDLER_OK;
}

Run Tokenize(const char* doc, size_t size, bool html, uint32_t extra, bool raw_detect, size_t piece)
{
    Run run;
    TXXMLTokenizerClass markup;
    if (html)
        HTMLTokenizer_Initialize(&markup);
    else
        XMLTokenizer_Initialize(&markup);
    run.fInner = markup.fBase.fNextToken;
    run.fPlainScan = !html || !raw_detect;
    TXXMLTokenizerClass cls = markup;
    cls.fBase.fObjectSize = int32_t(sizeof(FuzzTokenizer));
    cls.fBase.fNextToken = FuzzNextToken;
    FuzzTokenizer tokenizer{};
    tokenizer.fRun = &run;
    if (!TTokenizer_Init(&tokenizer.fTokenizer.fBase, &cls.fBase))
        Fail("the tokenizer did not initialise");
    tokenizer.fTokenizer.fFlags |= extra;
    tokenizer.fTokenizer.fRawDetect = raw_detect;

    TReaderHandlerClass handler_class;
    TReaderHandlerClass_Init(&handler_class, FuzzHandleToken);
    FuzzHandler handler{{}, &run};
    TReaderHandler_Init(&handler.fBase, &handler_class);
    TReader reader;
    TReader_Init(&reader, &tokenizer.fTokenizer.fBase, &handler.fBase, nullptr);

    TReaderInput input;
    TReaderInput_Initialize(&input, nullptr, 0, -1, tova_false);
    std::unique_ptr<char[]> buffer;
    size_t have = 0;
    for (;;) {
        const bool last = have == size;
        if (!last) {
            have = piece ? std::min(size, have + piece) : size;
            buffer.reset(new char[have]);
            memcpy(buffer.get(), doc, have);
            run.fBase = buffer.get();
            TReaderInput_Update(&input, buffer.get(), int32_t(have), tova_false);
        } else {
            TReaderInput_Update(&input, buffer ? buffer.get() : "", int32_t(have), tova_true);
        }
        int32_t result;
        do {
            const int32_t before = TReaderInput_Ring(&input)->fReadOff;
            result = TReader_Parse(&reader, &input, -1);
            if (result == TOVA_READER_CONTINUE && TReaderInput_Ring(&input)->fReadOff == before)
                Fail("the reader continued without reading on");
        } while (result == TOVA_READER_CONTINUE);
        if (last) {
            if (result != TOVA_READER_DONE)
                Fail("the reader did not finish at the end of the input");
            break;
        }
        if (result != TOVA_READER_NEEDMORE)
            Fail("the reader did not wait for more input");
    }
    TTokenizer_Tidy(&tokenizer.fTokenizer.fBase);
    return run;
}

// Adjacent text tokens joined; with `stop_at_error` nothing after the first
// error token, which is kept by its start and code only.
std::vector<Token> Normalised(const std::vector<Token>& tokens, bool stop_at_error)
{
    std::vector<Token> out;
    for (const Token& t : tokens) {
        const bool text = t.fResult == TOVA_TKNZ_E_OK && t.fKind == TOVA_XXML_TOKEN_TEXT;
        if (text && !out.empty() && out.back().fResult == TOVA_TKNZ_E_OK && out.back().fKind == TOVA_XXML_TOKEN_TEXT &&
            out.back().fWhole.fStart + out.back().fWhole.fLength == t.fWhole.fStart) {
            out.back().fWhole.fLength += t.fWhole.fLength;
            out.back().fName = out.back().fWhole;
            continue;
        }
        out.push_back(t);
        if (stop_at_error && t.fResult == TOVA_TKNZ_E_INVAL) {
            out.back().fWhole.fLength = 0;
            break;
        }
    }
    return out;
}

void ScanDirectly(const char* doc, int32_t size, uint32_t flags)
{
    TTextSlice version{nullptr, 0}, encoding{nullptr, 0};
    int32_t standalone;
    XXMLTokenizer_ScanXMLDecl(doc, size, flags & 1, &version, &encoding, &standalone);
    if (version.s && (version.s < doc || version.s + version.len > doc + size))
        Fail("the version lies outside the text");
    uint32_t value;
    XXMLTokenizer_ResolveReference(doc, size < 24 ? size : 24, flags & 1, &value);
    TXXMLAttrScan attr{{doc, size}, {nullptr, 0}, {nullptr, 0}};
    for (int guard = 0; attr.fCursor.len > 0 && guard <= size; ++guard) {
        uint32_t status = 0;
        int32_t error = 0;
        const char* before = attr.fCursor.s;
        const int32_t r = XXMLTokenizer_ScanAttribute(&attr, tova_true, flags, &status, &error);
        if (attr.fCursor.s < doc || attr.fCursor.s + attr.fCursor.len != doc + size)
            Fail("the attribute cursor left the text");
        if (r != 0 || attr.fCursor.s == before)
            break;
    }
}

}  // namespace

// ---- Peers -----------------------------------------------------------------------------
// The rest are in fuzz_peers.cpp.
extern "C" uint32_t tovaGetTickCountPeer() { return FuzzNowMs(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const char* doc = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const bool html = options & 1;
    static constexpr uint32_t kExtra[8] = {0,
                                           TOVA_XXML_F_ERR_PI,
                                           TOVA_XXML_F_ERR_TAG,
                                           TOVA_XXML_F_ERR_CDATA,
                                           TOVA_XXML_F_ERR_COMMENT,
                                           TOVA_XXML_F_ERR_DOCTYPE,
                                           TOVA_XXML_F_ERR_REFERENCE,
                                           TOVA_XXML_F_STRICT};
    static constexpr size_t kPiece[8] = {1, 2, 3, 5, 8, 13, 64, 1};
    const uint32_t extra = kExtra[(options >> 1) & 7];
    const bool raw_detect = options & 0x10;
    const size_t piece = kPiece[options >> 5];

    const Run whole = Tokenize(doc, length, html, extra, raw_detect, 0);
    const Run fed = Tokenize(doc, length, html, extra, raw_detect, piece);
    const bool stop_at_error = !html;  // XML mode: error tokens on, the reader stops at the first
    if (Normalised(whole.fTokens, stop_at_error) != Normalised(fed.fTokens, stop_at_error)) {
        fprintf(stderr, "%zu and %zu tokens\n", whole.fTokens.size(), fed.fTokens.size());
        for (const Run* run : {&whole, &fed}) {
            fprintf(stderr, "%s:\n", run == &whole ? "whole" : "fed");
            for (const Token& t : Normalised(run->fTokens, stop_at_error))
                fprintf(stderr, "  result %d kind %d error %d whole %lld+%d name %lld+%d data %lld+%d sys %lld sub %lld\n", t.fResult, t.fKind,
                        t.fError, (long long)t.fWhole.fStart, t.fWhole.fLength, (long long)t.fName.fStart,
                        t.fName.fLength, (long long)t.fData.fStart, t.fData.fLength, (long long)t.fSystemID.fStart, (long long)t.fSubset.fStart);
        }
        Fail("whole and fed tokens differ");
    }
    ScanDirectly(doc, int32_t(length), (html ? 0 : 0x6) | (options & 1));
    return 0;
}
