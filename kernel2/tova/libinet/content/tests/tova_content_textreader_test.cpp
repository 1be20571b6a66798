// The text reader and the guess behind the hub's type sniffing and a
// content's whole text.
#include <string>

#include "content_hub_test_support.h"
#include "tova/libinet/content/tova_content_textreader.h"

namespace {

using namespace content_test;

// Fixture that prepares guess settings for a single language set, Western. A test either passes
// them to TContentGuess_Init for a reader of its own or hangs them on the hub, where they take
// part in loading and in reading a whole text. GoogleTest makes a new fixture object per test, so
// a decision function set in one does not reach the next.
class TextReaderTest : public ContentHubTest {
protected:
    void SetUp() override
    {
        ContentHubTest::SetUp();
        TContentGuessSettings_Init(&fSettings, fLanguageDefaults, &fMIME);
    }
    // A member and not a local of SetUp, so the array lasts as long as the settings that were
    // given it.
    int32_t fLanguageDefaults[1] = {TOVA_I18N_LANGSET_WESTERN};
    TContentGuessSettings fSettings{};
};

// The reader's consumer in these tests: it takes small bites and logs the text and the position of
// each call.
struct Taker {
    std::string fText;
    std::string fPositions;
    int32_t fStep = 4;  // bytes taken a call
    int32_t fEnds = 0;
    int32_t fRestartAt = -1;  // position at which to ask for a restart once
};

// On entry io_length is what the reader offers, on return what was taken; the rest is offered
// again at a later position. With bites of 4, "abcdefgh" arrives at positions 0 and 4.
uint32_t Take(TContent*, const char* text, int32_t* io_length, int32_t position, int32_t, tova_bool end,
              void* argument)
{
    auto* taker = static_cast<Taker*>(argument);
    // Forgets the position before asking, so the restart happens once, and empties the log, or the
    // text handed over again would appear twice.
    if (position == taker->fRestartAt) {
        taker->fRestartAt = -1;
        taker->fText.clear();
        taker->fPositions.clear();
        return TOVA_READER_RESTART;
    }
    const int32_t available = *io_length;
    int32_t n = available < taker->fStep ? available : taker->fStep;
    taker->fText.append(text, size_t(n));
    taker->fPositions += std::to_string(position) + " ";
    *io_length = n;
    if (end)
        ++taker->fEnds;
    // The end flag alone is not enough: with more than fStep bytes left, the answer is 0 and the
    // reader has to call again.
    return end && n == available ? TOVA_READER_DONE : 0;
}

TEST_F(TextReaderTest, TheTextArrivesInPiecesAtAdvancingPositions)
{
    fHTTP.fBody = "hello, wide world";
    fHTTP.fWriteSteps = 3;
    TContent* content = Open("http://a/t.txt");
    TContentGuess guess;
    TContentGuess_Init(&guess, &fSettings, content, -1, -1);
    int32_t langset = TOVA_I18N_LANGSET_WESTERN;
    TCharSetContext converter;
    TCharSetContext_Initialize(&langset, &converter);
    Taker taker;
    TContentTextReader reader;
    TContentTextReader_Init(&reader, content, Take, &taker, &converter, &guess);
    uint32_t state = 0;
    // Hub and reader take turns because the body arrives in steps. The bound of 40 keeps a reader
    // that never finishes from hanging the test.
    for (int i = 0; i < 40 && !(state & TOVA_READER_DONE); ++i) {
        TContentHub_Progress(&fHub, nullptr);
        state = TContentTextReader_Progress(&reader);
    }
    EXPECT_EQ(state, TOVA_READER_DONE);
    EXPECT_EQ(taker.fText, "hello, wide world");
    EXPECT_NE(converter.fCurrent, TOVA_CHARSET_NONE) << "the guess set the converter";
    EXPECT_EQ(taker.fPositions.substr(0, 8), "0 4 8 12");
    // All 17 characters of the body were consumed.
    EXPECT_EQ(reader.fReader.fPosition, 17);
    EXPECT_FALSE(reader.fText) << "the buffer goes with the last answer";
    TContentTextReader_Finalize(&reader);
    TContentGuess_Finalize(&guess);
    TContent_Release(content);
}

TEST_F(TextReaderTest, ARestartHandsTheTextOverAgainFromTheStart)
{
    fHTTP.fBody = "abcdefgh";
    TContent* content = Open("http://a/t.txt");
    // The load finishes first, so the loop below needs to drive just the reader.
    RunHub();
    int32_t langset = TOVA_I18N_LANGSET_WESTERN;
    TCharSetContext converter;
    TCharSetContext_Initialize(&langset, &converter);
    // This reader gets no guess, so the character set has to be fixed by hand.
    TCharSetContext_SetCharSet(&converter, TOVA_CHARSET_UTF_8);
    Taker taker;
    taker.fRestartAt = 4;
    TContentTextReader reader;
    TContentTextReader_Init(&reader, content, Take, &taker, &converter, nullptr);
    uint32_t state = 0;
    for (int i = 0; i < 20 && !(state & TOVA_READER_DONE); ++i)
        state = TContentTextReader_Progress(&reader);
    EXPECT_EQ(taker.fText, "abcdefgh");
    // "abcd" is taken at 0, the call at 4 asks for the restart and clears the log, and the second
    // run then logs 0 and 4.
    EXPECT_EQ(taker.fPositions, "0 4 ");
    TContentTextReader_Finalize(&reader);
    TContent_Release(content);
}

TEST_F(TextReaderTest, TheGuessDecidesTheTypeWhenTheHubHasIts)
{
    // Answers PDF for a body that is plainly HTML, so the expected type can only come from this
    // function.
    fSettings.fTypeDecision = [](TContentGuess*, tova_bool) -> int32_t { return TOVA_MIME_PDF; };
    // Has to be in place before the content is opened and the hub run, since the type is decided
    // during the load.
    fHub.fGuessSettings = &fSettings;
    fHTTP.fBody = "<html><body>a page</body></html>";
    TContent* content = Open("http://a/p");
    RunHub();
    EXPECT_EQ(TContent_ContentType(content), TOVA_MIME_PDF);
    EXPECT_TRUE(content->fSpec->fFlags & TOVA_SPEC_TYPE_KNOWN);
    EXPECT_EQ(fHub.fSpare->fSpec, nullptr) << "the spare content is detached again";
    TContent_Release(content);
}

// At namespace scope so that the decision lambda can count without a capture; it outlives a test
// and is therefore zeroed before use.
int32_t gCharsetDecisions = 0;

TEST_F(TextReaderTest, AWholeTextTakesTheCharsetTheGuessFinds)
{
    gCharsetDecisions = 0;
    fSettings.fCharsetDecision = [](TContentGuess*, tova_bool) -> int32_t {
        ++gCharsetDecisions;
        return TOVA_CHARSET_UTF_8;
    };
    fHub.fGuessSettings = &fSettings;
    fHTTP.fBody = "plain words";
    TContent* content = Open("http://a/w.txt");
    RunHub();
    TContent_StoreContentType(content, TOVA_MIME_TEXT_PLAIN, tova_false);
    TString text = TContent_TextString(content);
    EXPECT_EQ(Text(text), "plain words");
    EXPECT_GT(gCharsetDecisions, 0) << "the charset was left to the guess";
    tova2::tova_std_vhandle_free(text);
    // With the character set fixed on the content, the second reading must leave the decision
    // function alone.
    content->fCharset = TOVA_CHARSET_UTF_8;
    gCharsetDecisions = 0;
    text = TContent_TextString(content);
    EXPECT_EQ(gCharsetDecisions, 0) << "a decided charset stands";
    tova2::tova_std_vhandle_free(text);
    TContent_Release(content);
}

}  // namespace
