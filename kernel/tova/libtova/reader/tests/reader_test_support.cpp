// Reader tests: the recording markup-tokenizer driver.
#include "reader_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Runs the HTML or XML tokenizer over a text, whole or in pieces, and turns its tokens into lines
// that tests can compare. Tokenize puts a wrapper around the tokenizer's next-token procedure to
// catch error tokens, while a handler takes the delivered ones; both write through one Recorder
// into the same list, which keeps them in order. The Recorder's base pointer has to follow each
// new buffer before anything is parsed from it. The feed checks run Tokenize twice and compare the
// two lists after MergeText has joined neighbouring text.
std::string Escaped(const char* s, int32_t len)
{
    std::string out;
    for (int32_t i = 0; i < len; ++i) {
        // Unsigned, so that 0xE3 is written as \xe3; a negative char would be widened and written
        // as ffffffe3.
        const uint8_t c = uint8_t(s[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else
            out += char(c);
    }
    return out;
}

// A null slice becomes "-" and an empty one becomes nothing, so a missing field differs from an
// empty one in the dump.
std::string Field(const TTextSlice& v) { return v.s ? Escaped(v.s, v.len) : std::string("-"); }

struct Recorder {
    std::vector<std::string>* fTokens;
    const char* fBase;  // the first byte of the current buffer
    bool fCompareForm;
    // The tokenizer's own procedure, saved before the wrapper takes its place in the class.
    TTokenizerNextTokenProc fInner;
};

struct RecordingTokenizer {
    // First member, so that RecordingNextToken can cast the TTokenizer* it is given to the whole
    // struct. RecordingHandler relies on the same layout.
    TXXMLTokenizer fTokenizer;
    Recorder* fRecorder;
};

struct RecordingHandler {
    TReaderHandler fBase;
    Recorder* fRecorder;
    std::string* fWholes;
};

std::string Line(const Recorder& rec, const TXXMLToken& token, int32_t result, int32_t error)
{
    if (!rec.fCompareForm)
        return DumpToken(token, result, error);
    // An error is reduced to its code and place. The offset counts from the start of the text,
    // because every buffer Tokenize makes starts with the text's first byte.
    if (result == TOVA_TKNZ_E_INVAL)
        return "err" + std::to_string(error) + "@" + std::to_string(token.fBase.fWhole.s - rec.fBase);
    return DumpToken(token, result, error) + "|" + Escaped(token.fBase.fWhole.s, token.fBase.fWhole.len);
}

// Error tokens never reach the handler: the class itself records them.
int32_t RecordingNextToken(TTokenizer* tokenizer, TReaderInput* input)
{
    auto* self = reinterpret_cast<RecordingTokenizer*>(tokenizer);
    Recorder& rec = *self->fRecorder;
    const int32_t result = rec.fInner(tokenizer, input);
    // Other results are not recorded here: delivered tokens come through the handler, and a call
    // that was too short will be made again with more bytes.
    if (result == TOVA_TKNZ_E_INVAL)
        rec.fTokens->push_back(Line(rec, self->fTokenizer.fToken, result, self->fTokenizer.fError));
    return result;
}

int32_t RecordingHandleToken(TReaderHandler* handler, TReaderToken* token, void*)
{
    auto* self = reinterpret_cast<RecordingHandler*>(handler);
    const auto* xxml = reinterpret_cast<const TXXMLToken*>(token);
    self->fRecorder->fTokens->push_back(Line(*self->fRecorder, *xxml, TOVA_TKNZ_E_OK, 0));
    // Gathered without escapes, so that the HTML check can compare the sum of all delivered tokens
    // with the text itself.
    self->fWholes->append(token->fWhole.s, size_t(token->fWhole.len));
    return TOVA_HANDLER_OK;
}

}  // namespace

std::string DumpToken(const TXXMLToken& t, int32_t result, int32_t error)
{
    const std::string name = Field(t.fName);
    // Empty data is left out, giving start(br) rather than start(br, ). The doctype line always
    // writes all four fields.
    const std::string data = t.fData.len ? ", " + Field(t.fData) : std::string();
    // Tested before the type, so a refused token is dumped as an error whatever type its record
    // holds.
    if (result == TOVA_TKNZ_E_INVAL)
        return "err" + std::to_string(error) + "\"" + Escaped(t.fBase.fWhole.s, t.fBase.fWhole.len) + "\"";
    switch (t.fBase.fType) {
    case TOVA_XXML_TOKEN_ERROR:
        return "decl\"" + Escaped(t.fBase.fWhole.s, t.fBase.fWhole.len) + "\"";
    case TOVA_XXML_TOKEN_START_TAG: return "start(" + name + data + ")";
    case TOVA_XXML_TOKEN_END_TAG: return "end(" + name + data + ")";
    case TOVA_XXML_TOKEN_EMPTY_TAG: return "empty(" + name + data + ")";
    case TOVA_XXML_TOKEN_TEXT: return "text\"" + name + "\"";
    case TOVA_XXML_TOKEN_REFERENCE: return "ref(" + name + ")";
    case TOVA_XXML_TOKEN_PI: return "pi(" + name + data + ")";
    case TOVA_XXML_TOKEN_COMMENT: return "comment(" + name + ")";
    case TOVA_XXML_TOKEN_CDATA: return "cdata(" + name + ")";
    case TOVA_XXML_TOKEN_DOCTYPE:
        return "doctype(" + name + ", " + Field(t.fData) + ", " + Field(t.fSystemID) + ", " + Field(t.fSubset) + ")";
    default: return "kind" + std::to_string(t.fBase.fType);
    }
}

TokenizeOutcome Tokenize(std::string_view text, const TokenizeOptions& options)
{
    TokenizeOutcome out;
    TXXMLTokenizerClass markup;
    if (options.fMode == Markup::Html)
        HTMLTokenizer_Initialize(&markup);
    else
        XMLTokenizer_Initialize(&markup);
    // The inner procedure is taken from markup, which stays unchanged; only the copy cls gets the
    // wrapper. Taking it from cls after the change would make the wrapper call itself.
    Recorder rec{&out.fTokens, nullptr, options.fCompareForm, markup.fBase.fNextToken};
    TXXMLTokenizerClass cls = markup;
    cls.fBase.fObjectSize = int32_t(sizeof(RecordingTokenizer));
    cls.fBase.fNextToken = RecordingNextToken;

    RecordingTokenizer tokenizer{};
    tokenizer.fRecorder = &rec;
    EXPECT_TRUE(TTokenizer_Init(&tokenizer.fTokenizer.fBase, &cls.fBase));
    // Or-ed in after the initialisation, so the flags set there are kept.
    tokenizer.fTokenizer.fFlags |= options.fExtraFlags;
    tokenizer.fTokenizer.fRawDetect = options.fRawDetect ? 1 : 0;

    TReaderHandlerClass handler_class;
    TReaderHandlerClass_Init(&handler_class, RecordingHandleToken);
    RecordingHandler handler{{}, &rec, &out.fWholes};
    TReaderHandler_Init(&handler.fBase, &handler_class);
    TReader reader;
    TReader_Init(&reader, &tokenizer.fTokenizer.fBase, &handler.fBase, nullptr);

    // One token per call (a slice of 0 ms on a clock that stands still), so
    // that a call that does not read on is seen instead of looping.
    ReaderTestClock::Set(0);
    TReaderInput input;
    const auto drain = [&] {
        for (;;) {
            const int32_t before = TReaderInput_Ring(&input)->fReadOff;
            out.fLastResult = TReader_Parse(&reader, &input, 0);
            if (out.fLastResult != TOVA_READER_CONTINUE)
                return;
            // A "continue" that left the read position where it was would repeat for ever, so it
            // is noted as a stall and ends the feeding.
            if (TReaderInput_Ring(&input)->fReadOff == before) {
                out.fStalled = true;
                return;
            }
        }
    };

    std::unique_ptr<char[]> buffer;
    // Each buffer has exactly the bytes given so far, and the one before it is freed. Between this
    // call and the next TReaderInput_Update the input still points at the old buffer and must not
    // be read.
    const auto fresh = [&](size_t n) {
        buffer.reset(new char[n ? n : 1]);
        std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), buffer.get());
        rec.fBase = buffer.get();
    };
    if (options.fChunk == 0 && options.fFirstPiece == 0) {
        fresh(text.size());
        TReaderInput_Initialize(&input, buffer.get(), int32_t(text.size()), -1, tova_true);
        drain();
    } else {
        TReaderInput_Initialize(&input, nullptr, 0, -1, tova_false);
        // Set beforehand for an empty text: the loop below does not run then, and this value lets
        // the closing call with the end flag happen.
        out.fLastResult = TOVA_READER_NEEDMORE;
        size_t scanned = 0;  // the bytes the last call had
        size_t seen = 0;     // the bytes looked at since
        for (size_t have = 0; have < text.size() && !out.fStalled;) {
            // With a first piece of 3 and chunks of 1, a text of 5 bytes is given as 3, 4, 5.
            // Without a chunk size it is 3 and then 5.
            const size_t step = have == 0 && options.fFirstPiece ? options.fFirstPiece
                                : options.fChunk ? options.fChunk
                                                 : text.size();
            have = std::min(text.size(), have + step);
            fresh(have);
            TReaderInput_Update(&input, buffer.get(), int32_t(have), tova_false);
            const size_t read = size_t(TReaderInput_Ring(&input)->fReadOff);
            // Asked only when an open token was already scanned in part. With read 4, scanned 10,
            // seen 12 and have 13, the known part is bytes 4 to 9 and the new part is byte 12.
            if (options.fPassOver && scanned > read &&
                XXMLTokenizer_StaysOpen(&tokenizer.fTokenizer, int32_t(read), buffer.get() + read,
                                        int32_t(scanned - read), buffer.get() + seen, int32_t(have - seen))) {
                // What is passed over must be what a call would have found: the token still open.
                TXXMLToken ahead{};
                // Calls the tokenizer directly with a token of its own, so the recording wrapper
                // is not run and no line is added.
                EXPECT_EQ(XXMLTokenizer_Tokenize(&tokenizer.fTokenizer.fBase, &input, &ahead), TOVA_TKNZ_E_TOOSHORT)
                    << "passed over the first " << have << " bytes";
                // Only seen moves on: the reader itself has not had these bytes, so scanned keeps
                // its value until the next real call.
                seen = have;
                ++out.fPassed;
                continue;
            }
            drain();
            scanned = seen = have;
            if (out.fLastResult != TOVA_READER_NEEDMORE)
                break;
        }
        // The end flag comes in a call of its own, on the same bytes, and only if the reader is
        // still waiting.
        if (!out.fStalled && out.fLastResult == TOVA_READER_NEEDMORE) {
            TReaderInput_Update(&input, buffer ? buffer.get() : "", int32_t(text.size()), tova_true);
            drain();
        }
    }
    TReaderInput_Finalize(&input);
    TReader_Tidy(&reader);
    TTokenizer_Tidy(&tokenizer.fTokenizer.fBase);
    return out;
}

std::vector<std::string> MergeText(const std::vector<std::string>& tokens, bool stop_after_error)
{
    // A text line is text"X" or, in the compare form, text"X"|X (its name is its
    // whole); X may itself end in a quote, so the form is told by the two halves.
    const auto body = [](const std::string& line) {
        // A compare line holds X twice and 7 more characters, so text"ab"|ab has 11 and half is 2.
        // A plain line has 6 more than X. An odd remainder or unequal halves mean the plain form.
        const size_t half = line.size() >= 7 ? (line.size() - 7) / 2 : 0;
        const bool compare_form = line.size() >= 7 && (line.size() - 7) % 2 == 0 &&
                                  line.compare(5 + half, 2, "\"|") == 0 &&
                                  line.compare(5, half, line, 7 + half, half) == 0;
        const size_t len = compare_form ? half : line.size() - 6;
        return std::make_pair(line.substr(5, len), compare_form);
    };
    std::vector<std::string> out;
    bool last_text = false;
    for (const std::string& t : tokens) {
        const bool text = t.rfind("text\"", 0) == 0;
        if (text && last_text) {
            const auto [a, compare_form] = body(out.back());
            const std::string joined = a + body(t).first;
            // Both halves are rebuilt from the joined text, so the result is again a line that
            // body can read when a third piece follows.
            out.back() = "text\"" + joined + "\"" + (compare_form ? "|" + joined : std::string());
        } else {
            out.push_back(t);
        }
        last_text = text;
        // Checked after the token was added, so the error itself remains as the last line.
        if (stop_after_error && t.rfind("err", 0) == 0)
            break;
    }
    return out;
}

std::string Joined(const std::vector<std::string>& tokens)
{
    std::string out;
    for (const std::string& t : tokens)
        out += (out.empty() ? "" : " ") + t;
    return out;
}

bool ExpectFeedsAgree(std::string_view text, TokenizeOptions options)
{
    options.fChunk = 1;
    options.fFirstPiece = 0;
    return ExpectFeedAgrees(text, options);
}

bool ExpectFeedAgrees(std::string_view text, TokenizeOptions options)
{
    options.fCompareForm = true;
    TokenizeOptions whole_options = options;
    whole_options.fChunk = 0;
    whole_options.fFirstPiece = 0;
    const TokenizeOutcome whole = Tokenize(text, whole_options);
    const TokenizeOutcome fed = Tokenize(text, options);
    // Both runs must finish with "done"; two runs that stop early at the same place would
    // otherwise count as equal.
    bool ok = !whole.fStalled && !fed.fStalled && whole.fLastResult == TOVA_READER_DONE &&
              fed.fLastResult == TOVA_READER_DONE;
    EXPECT_TRUE(ok) << "stalled " << whole.fStalled << fed.fStalled << " results " << whole.fLastResult << " "
                    << fed.fLastResult;
    const bool xml = options.fMode == Markup::Xml;
    // In XML mode both lists are cut after their first error token, so what follows it may differ.
    const std::string a = Joined(MergeText(whole.fTokens, xml));
    const std::string b = Joined(MergeText(fed.fTokens, xml));
    EXPECT_EQ(a, b);
    ok = ok && a == b;
    // Error tokens are not among the wholes, so equality here also means that no byte of an HTML
    // text was skipped.
    if (!xml) {
        EXPECT_EQ(whole.fWholes, text);
        EXPECT_EQ(fed.fWholes, text);
        ok = ok && whole.fWholes == text && fed.fWholes == text;
    }
    return ok;
}
