// The reader framework over a small word tokenizer: spaces before a word go
// with it, '#' is skipped, '!' is out of memory, '?' is the tokenizer's own
// budget, '%' is an error; a word that reaches the available end before the
// end of input needs more.
#include "tova/libtova/reader/tova_reader.h"

#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

struct WordTokenizer {
    TTokenizer fBase;
    TReaderToken fToken;
    int32_t fScans;
    int32_t fResets;
    int32_t fTidies;
};

// fNoToken is looked up at each call, so a test can switch it on for a tokenizer already
// initialised; fFailInitialize matters just while one is being initialised.
struct WordClass {
    TTokenizerClass fBase;
    tova_bool fFailInitialize;
    tova_bool fNoToken;
};

TReaderToken* WordCurrent(TTokenizer* tokenizer)
{
    auto* self = reinterpret_cast<WordTokenizer*>(tokenizer);
    return reinterpret_cast<const WordClass*>(tokenizer->fClass)->fNoToken ? nullptr : &self->fToken;
}

void WordReset(TTokenizer* tokenizer, int32_t charset)
{
    auto* self = reinterpret_cast<WordTokenizer*>(tokenizer);
    self->fResets++;
    // Sets the character set to -1, so the given one has to be written after it.
    TReaderToken_Init(&self->fToken);
    self->fToken.fCharSet = charset;
}

// Leaves fPosition to the reader, which moves it to the end of fWhole. In "ab #cd" the scan from
// byte 2 steps over the space and answers a skip with '#' alone as its slice; the reader then goes
// on at byte 4, so the space went too.
int32_t WordScan(TTokenizer* tokenizer, TReaderInput* input)
{
    auto* self = reinterpret_cast<WordTokenizer*>(tokenizer);
    self->fScans++;
    const char* p = input->fData + input->fPosition;
    const char* end = input->fData + input->fLength;
    while (p < end && *p == ' ')
        ++p;
    // At the end of input this answers a skip without setting fWhole;
    // BrokenTokenizerContractIsReportedAndEnds uses it as a skip of no bytes.
    if (p == end)
        return input->fEOF ? TOVA_TKNZ_E_INVAL : TOVA_TKNZ_E_TOOSHORT;
    switch (*p) {
    case '#':
        self->fToken.fWhole = tova_slice{p, 1};
        return TOVA_TKNZ_E_INVAL;
    case '!':
        return TOVA_TKNZ_E_NOMEM;
    case '?':
        return TOVA_TKNZ_E_PENDING;
    case '%':
        return TOVA_TKNZ_E_ERROR;
    // ResultsOfTokenizerAndSink expects this bare number to come back as TOVA_READER_ERROR, just
    // like '%'.
    case '^':
        return 9;
    }
    const char* word = p;
    // Of the special characters '#' alone also ends a word: "a#b" is "a", a skip and "b", while
    // "a!b" is one word.
    while (p < end && *p != ' ' && *p != '#')
        ++p;
    // Without the end flag "cd" may still go on as "cdef", so the word waits and the token is left
    // as it was.
    if (p == end && !input->fEOF)
        return TOVA_TKNZ_E_TOOSHORT;
    self->fToken.fID = 1;
    self->fToken.fWhole = tova_slice{word, int32_t(p - word)};
    return TOVA_TKNZ_OK;
}

tova_bool WordInitialize(TTokenizer*, const TTokenizerClass* cls)
{
    return reinterpret_cast<const WordClass*>(cls)->fFailInitialize ? tova_false : tova_true;
}

void WordTidy(TTokenizer* tokenizer) { reinterpret_cast<WordTokenizer*>(tokenizer)->fTidies++; }

WordClass MakeWordClass()
{
    WordClass cls{};
    TTokenizerClass_Setup(&cls.fBase, sizeof(WordTokenizer), WordCurrent, WordScan, WordReset, WordInitialize,
                          WordTidy);
    return cls;
}

// Collects the words; answers with the next of its scripted results (0 when
// the script is used up).
struct RecordingSink {
    TTokenSink fBase;
    std::vector<std::string> fWords;
    std::vector<int32_t> fCharSets;
    std::vector<int32_t> fAnswers;
    void* fUserSeen = nullptr;
};

int32_t RecordToken(TTokenSink* sink, TReaderToken* token, void* user_data)
{
    auto* self = reinterpret_cast<RecordingSink*>(sink);
    self->fUserSeen = user_data;
    int32_t answer = 0;
    // Answers are used up from the front, one per delivered token; once they are gone, 0 takes
    // each token.
    if (!self->fAnswers.empty()) {
        answer = self->fAnswers.front();
        self->fAnswers.erase(self->fAnswers.begin());
    }
    // A refused token is not recorded, so one that is stopped and then delivered again shows up
    // once.
    if (answer == TOVA_SINK_TAKEN || answer == TOVA_SINK_GO_ON) {
        self->fWords.emplace_back(token->fWhole.s, size_t(token->fWhole.len));
        self->fCharSets.push_back(token->fCharSet);
    }
    return answer;
}

const TTokenSinkProcs cRecordProcs = {RecordToken};

class ReaderTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        fClass = MakeWordClass();
        // Initialised in place inside the fixture and not made by TTokenizer_New, so it is not
        // passed to TTokenizer_Delete.
        ASSERT_TRUE(TTokenizer_Initialize(&fTokenizer.fBase, &fClass.fBase));
        fSink.fBase.fProcs = &cRecordProcs;
        TReader_Initialize(&fReader, &fTokenizer.fBase, &fSink.fBase, &fUser);
    }

    // Starts a new input at byte 0 with character set 7, while reader, tokenizer and sink carry
    // over between calls; tests that loop clear the recorded words themselves. A slice of -1 sets
    // no time limit.
    int32_t Read(const char* text, tova_bool eof, int32_t slice = -1)
    {
        TReaderInput_Setup(&fInput, text, int32_t(std::char_traits<char>::length(text)), 7, eof);
        return TReader_ReadInput(&fReader, &fInput, slice);
    }

    WordClass fClass{};
    WordTokenizer fTokenizer{};
    RecordingSink fSink{};
    TReader fReader{};
    TReaderInput fInput{};
    int fUser = 0;
};

TEST_F(ReaderTest, ReadsWhatArrivesAndGoesOnAfterExtend)
{
    std::string text = "ab #cd";
    EXPECT_EQ(Read(text.c_str(), tova_false), TOVA_READER_CONSUMED);
    EXPECT_EQ(fSink.fWords, (std::vector<std::string>{"ab"}));
    // The skip went, the unfinished word waits at its leading byte.
    EXPECT_EQ(fInput.fPosition, 4);
    const int32_t scans = fTokenizer.fScans;

    // The new buffer must repeat the old bytes before the added ones, because the position 4 is
    // kept across the extend. The waiting "cd" is scanned again from there and becomes "cdef".
    std::string grown = text + "ef  gh";
    TReaderInput_Extend(&fInput, grown.c_str(), int32_t(grown.size()), tova_true);
    text.clear();  // the old buffer is no longer read
    EXPECT_EQ(TReader_ReadInput(&fReader, &fInput, -1), TOVA_READER_END);
    EXPECT_EQ(fSink.fWords, (std::vector<std::string>{"ab", "cdef", "gh"}));
    EXPECT_EQ(fSink.fCharSets, (std::vector<int32_t>{7, 7, 7}));
    EXPECT_EQ(fSink.fUserSeen, &fUser);
    EXPECT_EQ(fInput.fPosition, fInput.fLength);
    EXPECT_GT(fTokenizer.fScans, scans);
}

TEST_F(ReaderTest, EmptyInputEndsWithoutScanning)
{
    EXPECT_EQ(Read("", tova_false), TOVA_READER_CONSUMED);
    EXPECT_EQ(Read("", tova_true), TOVA_READER_END);
    // With the position already at the end, the reader answers from the end flag without asking
    // the tokenizer.
    EXPECT_EQ(fTokenizer.fScans, 0);
}

TEST_F(ReaderTest, ResultsOfTokenizerAndSink)
{
    struct Case {
        const char* text;
        std::vector<int32_t> answers;
        int32_t result;
        int32_t position;
        std::vector<std::string> words;
    };
    // The position shows what was consumed, and a token counts once the sink took it: "ab cd"
    // stopped at "cd" stays at 2, before the space. "ab !" stays at 2 as well, since a failed scan
    // consumes nothing.
    const Case cases[] = {
        {"ab cd", {0, 1}, TOVA_READER_END, 5, {"ab", "cd"}},
        {"ab cd", {0, TOVA_SINK_STOP}, TOVA_READER_CONSUMED, 2, {"ab"}},
        {"ab cd", {TOVA_SINK_NOMEM}, TOVA_READER_NOMEM, 0, {}},
        {"ab cd", {5}, TOVA_READER_ERROR, 0, {}},
        {"ab cd", {-1}, TOVA_READER_ERROR, 0, {}},
        {"ab !", {}, TOVA_READER_NOMEM, 2, {"ab"}},
        {"ab ?", {}, TOVA_READER_CONSUMED, 2, {"ab"}},
        {"ab %", {}, TOVA_READER_ERROR, 2, {"ab"}},
        {"ab ^", {}, TOVA_READER_ERROR, 2, {"ab"}},
        {"##ab", {}, TOVA_READER_END, 4, {"ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fSink.fWords.clear();
        fSink.fAnswers = c.answers;
        EXPECT_EQ(Read(c.text, tova_true), c.result);
        EXPECT_EQ(fInput.fPosition, c.position);
        EXPECT_EQ(fSink.fWords, c.words);
    }
}

TEST_F(ReaderTest, StoppedTokenIsDeliveredAgain)
{
    fSink.fAnswers = {TOVA_SINK_STOP};
    EXPECT_EQ(Read(" ab cd", tova_true), TOVA_READER_CONSUMED);
    // The space before the refused word is not consumed either, so the next call scans from byte 0
    // again.
    EXPECT_EQ(fInput.fPosition, 0);
    EXPECT_EQ(TReader_ReadInput(&fReader, &fInput, -1), TOVA_READER_END);
    EXPECT_EQ(fSink.fWords, (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(ReaderTest, TimeSliceBoundsTheTokensOfACall)
{
    struct Case {
        uint32_t step;  // the clock's advance at every read
        int32_t slice;
        size_t words_first_call;
    };
    // The clock is read once at the start and once after each token or skip.
    const Case cases[] = {{0, 0, 1}, {0, 10, 4}, {5, 10, 1}, {5, 11, 2}, {5, 16, 3}, {100, -1, 4}};
    // With step 5 and slice 10, "a" leaves 5 elapsed and the skip of '#' leaves 10, which ends the
    // call after one word. Slice 11 lets "b" through, ending at 15, and slice 16 also "c", ending
    // at 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " " << c.slice);
        TovaTestClock::Set(c.step);
        fSink.fWords.clear();
        Read("a #b c d", tova_true, c.slice);
        EXPECT_EQ(fSink.fWords.size(), c.words_first_call);
    }
    // A slice of 0: one token, or one skip, per call.
    TovaTestClock::Set(0);
    fSink.fWords.clear();
    Read("a #b", tova_true, 0);
    EXPECT_EQ(fInput.fPosition, 1);
    EXPECT_EQ(TReader_ReadInput(&fReader, &fInput, 0), TOVA_READER_CONSUMED);
    EXPECT_EQ(fInput.fPosition, 3);
    // This call takes "b", the last byte, but still answers consumed because its slice ran out;
    // the next call finds nothing left and reports the end.
    EXPECT_EQ(TReader_ReadInput(&fReader, &fInput, 0), TOVA_READER_CONSUMED);
    EXPECT_EQ(TReader_ReadInput(&fReader, &fInput, 0), TOVA_READER_END);
    EXPECT_EQ(fSink.fWords, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ReaderTest, MissingProceduresAndTokensAreErrors)
{
    RecordingSink silent{};
    const TTokenSinkProcs none = {nullptr};
    silent.fBase.fProcs = &none;
    TReader_Initialize(&fReader, &fTokenizer.fBase, &silent.fBase, nullptr);
    // A sink without a token procedure makes the read fail as an error instead of calling through
    // nil.
    EXPECT_EQ(Read("ab", tova_true), TOVA_READER_ERROR);

    TReader_Initialize(&fReader, &fTokenizer.fBase, &fSink.fBase, nullptr);
    fClass.fNoToken = tova_true;
    EXPECT_EQ(Read("ab", tova_true), TOVA_READER_ERROR);

    // A class without a reset leaves the token as TReaderToken_Init made it.
    TReaderToken token{5, 5, {"x", 1}};
    TReaderToken_Init(&token);
    EXPECT_EQ(token.fID, -1);
    EXPECT_EQ(token.fCharSet, -1);
    EXPECT_EQ(token.fWhole.s, nullptr);
    EXPECT_EQ(token.fWhole.len, 0);

    // With no procedures at all, a scan answers an error and the token is nil, while reset and
    // tidy just have to return. The size of 0 given here is raised to 4.
    TTokenizerClass bare;
    TTokenizerClass_Setup(&bare, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.fSize, 4u);
    TTokenizer plain{};
    EXPECT_TRUE(TTokenizer_Initialize(&plain, &bare));
    EXPECT_EQ(TTokenizer_Scan(&plain, &fInput), TOVA_TKNZ_E_ERROR);
    EXPECT_EQ(TTokenizer_GetToken(&plain), nullptr);
    TTokenizer_Reset(&plain, 3);
    TTokenizer_CallTidy(&plain);
}

TEST_F(ReaderTest, BrokenTokenizerContractIsReportedAndEnds)
{
    TovaExpectAsserts asserts;
    // At the end of input nothing may ask for more.
    EXPECT_EQ(Read("  ", tova_false), TOVA_READER_CONSUMED);
    EXPECT_EQ(asserts.Count(), 0u);
    // A skip of nothing at the end would be read for ever.
    EXPECT_EQ(Read("  ", tova_true), TOVA_READER_ERROR);
    EXPECT_TRUE(asserts.Saw("read_len > 0"));
    EXPECT_EQ(fInput.fPosition, 0);
}

TEST_F(ReaderTest, TooShortAtTheEndIsReported)
{
    // Works on the tokenizer made in SetUp because scans go through its class. The lambda must not
    // capture anything, or it would not convert to a procedure pointer.
    fClass.fBase.fScan = [](TTokenizer*, TReaderInput*) { return int32_t(TOVA_TKNZ_E_TOOSHORT); };
    TovaExpectAsserts asserts;
    // The broken rule is asserted, yet the call answers consumed and not an error, unlike the skip
    // of nothing in the test before.
    EXPECT_EQ(Read("ab", tova_true), TOVA_READER_CONSUMED);
    EXPECT_TRUE(asserts.Saw("!TReaderInput_HasEOF(inout_input)"));
}

TEST_F(ReaderTest, NewTokenizerIsInitialisedAndFreed)
{
    TTokenizer* made = TTokenizer_New(&fClass.fBase);
    ASSERT_NE(made, nullptr);
    auto* word = reinterpret_cast<WordTokenizer*>(made);
    // One reset, with character set -1, has already run by the time TTokenizer_New returns, so the
    // token starts in a known state.
    EXPECT_EQ(word->fResets, 1);
    EXPECT_EQ(word->fToken.fCharSet, -1);
    EXPECT_EQ(word->fToken.fID, -1);
    EXPECT_EQ(word->fTidies, 0);
    TTokenizer_Delete(made);  // a leak fails the test

    fClass.fFailInitialize = tova_true;
    EXPECT_EQ(TTokenizer_New(&fClass.fBase), nullptr);
    // Has to be cleared before the allocation runs below, which would otherwise get nil even with
    // enough memory.
    fClass.fFailInitialize = tova_false;
    Tova2FailEachAllocation(
        [&] {
            TTokenizer* t = TTokenizer_New(&fClass.fBase);
            if (t)
                TTokenizer_Delete(t);
            return t != nullptr;
        },
        [] {});
}

TEST(ReaderInputTest, SeekClampsAndRefusesOtherWhence)
{
    struct Case {
        int32_t offset, whence, result, position;
    };
    // From position 4 of 10, whence 0 counts from the start, 1 from the position and 2 from the
    // end, so -4 from the end gives 6. Results are held between 0 and 10. 0x7FFFFFFF + 4 does not
    // fit 32 bits and must still give 10, not wrap below 0. Another whence answers -1 and moves
    // nothing.
    const Case cases[] = {{3, 0, 3, 3},   {-9, 0, 0, 0}, {2, 1, 6, 6},  {-1, 1, 3, 3}, {9, 1, 10, 10},
                          {-4, 2, 6, 6},  {1, 2, 10, 10}, {12, 0, 10, 10}, {0x7FFFFFFF, 1, 10, 10},
                          {1, 3, -1, 4},  {1, -1, -1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.whence);
        TReaderInput input;
        TReaderInput_Setup(&input, "0123456789", 10, 1, tova_false);
        input.fPosition = 4;
        EXPECT_EQ(TReaderInput_Seek(&input, c.offset, c.whence), c.result);
        EXPECT_EQ(input.fPosition, c.position);
    }
}

TEST(ReaderInputTest, ExtendTakesOnlyAGrownBufferBeforeTheEnd)
{
    const char* old_text = "abcd";
    const char* new_text = "abcdefgh";
    struct Case {
        const char* data;
        int32_t length;
        tova_bool eof_before;
        bool taken;
    };
    // An equal length is taken, so an extend can bring just the end flag. A shorter buffer, a nil
    // one, or one that comes after the end flag changes nothing.
    const Case cases[] = {{new_text, 8, tova_false, true},
                          {new_text, 4, tova_false, true},
                          {new_text, 3, tova_false, false},
                          {nullptr, 8, tova_false, false},
                          {new_text, 8, tova_true, false}};
    for (const Case& c : cases) {
        TReaderInput input;
        TReaderInput_Setup(&input, old_text, 4, 2, c.eof_before);
        input.fPosition = 2;
        input.fBaseOffset = 40;
        TReaderInput_Extend(&input, c.data, c.length, tova_true);
        EXPECT_EQ(input.fData, c.taken ? new_text : old_text);
        EXPECT_EQ(input.fLength, c.taken ? c.length : 4);
        EXPECT_EQ(input.fEOF, c.taken ? tova_true : c.eof_before);
        EXPECT_EQ(input.fPosition, 2);
        EXPECT_EQ(input.fCharSet, 2);
        EXPECT_EQ(input.fBaseOffset, 40);
    }
}

TEST(ReaderScanQuotedTest, Values)
{
    struct Case {
        const char* text;
        tova_bool result;
        const char* value;  // nil: nothing changed
        const char* whole;
        const char* rest;
    };
    // The quote that opened the value must close it, so the ' in "a'b" is part of it. An unclosed
    // quote answers false but still takes the rest of the text as value and whole; without an
    // opening quote nothing is touched.
    const Case cases[] = {
        {"'ab' c", tova_true, "ab", "'ab'", " c"},
        {"\"a'b\"", tova_true, "a'b", "\"a'b\"", ""},
        {"''", tova_true, "", "''", ""},
        {"\"ab", tova_false, "ab", "\"ab", ""},
        {"'", tova_false, "", "'", ""},
        {"ab'", tova_false, nullptr, nullptr, "ab'"},
        {"", tova_false, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Points outside the text, so comparing pointers tells a slice that was left alone from
        // one set to an empty value, as for ''.
        const tova_slice untouched{"x", 1};
        TReaderQuoted cursor{{c.text, int32_t(std::char_traits<char>::length(c.text))}, untouched, untouched};
        EXPECT_EQ(Reader_ScanQuoted(&cursor), c.result);
        EXPECT_EQ(std::string(cursor.fRest.s, size_t(cursor.fRest.len)), c.rest);
        if (c.value == nullptr) {
            EXPECT_EQ(cursor.fValue.s, untouched.s);
            EXPECT_EQ(cursor.fWhole.s, untouched.s);
            EXPECT_EQ(cursor.fRest.s, c.text);
            continue;
        }
        EXPECT_EQ(std::string(cursor.fValue.s, size_t(cursor.fValue.len)), c.value);
        EXPECT_EQ(std::string(cursor.fWhole.s, size_t(cursor.fWhole.len)), c.whole);
        // The whole begins at the first byte of the text itself: the slice points into the text
        // and is no copy, so the text must outlive it.
        EXPECT_EQ(cursor.fWhole.s, c.text);
    }
}

}  // namespace
