// The parallel tokenizer over recognisers of fixed words: overlaps settled by
// priority, text between the finds, the window, time limits, and the same
// tokens however the text arrives.
#include "tova/libtova/reader/tova_paratokenizer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// A recogniser of one word: the token is its next occurrence; before it the
// bytes that cannot start it are skipped; a word cut by the end of the input
// waits for more.
struct WordClass {
    // Must stay the first field: WordScan gets a TTokenizerClass pointer from the tokenizer and
    // casts it back to WordClass to reach the word.
    TTokenizerClass fBase;
    const char* fWord;
    tova_bool fBroken;  // answers an error
};
struct WordTokenizer {
    TTokenizer fBase;
    TReaderToken fToken;
};

TReaderToken* WordToken(TTokenizer* tokenizer) { return &reinterpret_cast<WordTokenizer*>(tokenizer)->fToken; }

// Reads the position but leaves moving it to the caller. With the word "abcd" over "x abc" and no
// end flag, the scan from byte 0 finds a partial match at byte 2 and answers a skip of "x "; a
// scan from byte 2 then answers TOVA_TKNZ_E_TOOSHORT.
int32_t WordScan(TTokenizer* tokenizer, TReaderInput* input)
{
    const auto* cls = reinterpret_cast<const WordClass*>(tokenizer->fClass);
    if (cls->fBroken)
        return TOVA_TKNZ_E_ERROR;
    TReaderToken* token = WordToken(tokenizer);
    const int32_t n = int32_t(strlen(cls->fWord));
    const char* data = input->fData;
    for (int32_t at = input->fPosition; at < input->fLength; ++at) {
        const int32_t left = input->fLength - at;
        // Near the end fewer bytes than the word are left, so just those are compared; with 3 left
        // and a 4-byte word, a match on 3 means the word may be cut.
        const int32_t compare = left < n ? left : n;
        if (memcmp(data + at, cls->fWord, size_t(compare)) != 0)
            continue;
        if (compare == n) {
            // A match further on is first answered as a skip up to it; the word itself is the
            // token of the next scan, which starts right there.
            if (at > input->fPosition) {
                token->fWhole = tova_slice{data + input->fPosition, at - input->fPosition};
                return TOVA_TKNZ_E_INVAL;
            }
            token->fWhole = tova_slice{data + at, n};
            return TOVA_TKNZ_OK;
        }
        // With the end flag set the cut word cannot be completed, and later starts have even fewer
        // bytes, so the whole rest is skipped below.
        if (TReaderInput_HasEOF(input))
            break;
        if (at == input->fPosition)
            return TOVA_TKNZ_E_TOOSHORT;
        token->fWhole = tova_slice{data + input->fPosition, at - input->fPosition};
        return TOVA_TKNZ_E_INVAL;
    }
    token->fWhole = tova_slice{data + input->fPosition, input->fLength - input->fPosition};
    return TOVA_TKNZ_E_INVAL;
}

// Keeps the pointer to the word, so the string must outlive the class. The size covers
// WordTokenizer, which leaves room for fToken behind the base. The class has no reset, initialise
// or tidy procedure.
void InitWordClass(WordClass* cls, const char* word)
{
    TTokenizerClass_Setup(&cls->fBase, sizeof(WordTokenizer), WordToken, WordScan, nullptr, nullptr, nullptr);
    cls->fWord = word;
    cls->fBroken = tova_false;
}

// The parallel tokenizer with its current token after its fields.
struct TestParallel {
    TParallelTokenizer fBase;
    TReaderToken fToken;
};
TReaderToken* ParallelToken(TTokenizer* tokenizer) { return &reinterpret_cast<TestParallel*>(tokenizer)->fToken; }

struct Collector {
    TTokenSink fSink;
    std::vector<std::string> fTokens;
};
// Writes a token as its id, a colon and its bytes, such as "2:cd". The bytes are copied, so the
// record holds when the token is reused. Id 0 is text that no recogniser claimed.
int32_t Collect(TTokenSink* sink, TReaderToken* token, void*)
{
    reinterpret_cast<Collector*>(sink)->fTokens.push_back(std::to_string(token->fID) + ":" +
                                                          std::string(token->fWhole.s, size_t(token->fWhole.len)));
    return TOVA_SINK_TAKEN;
}
const TTokenSinkProcs kCollectProcs = {Collect};

struct Recogniser {
    int32_t fID;
    const char* fWord;
    int32_t fPriority;
};

class ParallelTokenizerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // With a clock that stands still the measured time stays 0, so time limits do not cut a
        // scan by chance; tests that need them set the step or the limit.
        TovaTestClock::Set(0);
        ParallelTokenizer_Initialize(&fClass, 0);
        // The size and the token getter are replaced after the class is initialised and before
        // Open makes a tokenizer from it, so that each one has room for the token behind the
        // parallel tokenizer.
        fClass.fBase.fSize = sizeof(TestParallel);
        fClass.fBase.fCurrentToken = ParallelToken;
    }
    void TearDown() override
    {
        Close();
        Tova2MemoryTest::TearDown();
    }
    // Replaces the tokenizer by a new one with the given recognisers, added in list order; fWords
    // has room for four. On failure it answers false and leaves what was built in fTokenizer,
    // where the next Close finds it.
    bool Open(const std::vector<Recogniser>& recognisers)
    {
        // Comes before the word classes are rewritten below, because the old tokenizer's
        // recognisers still refer to them.
        Close();
        fTokenizer = reinterpret_cast<TestParallel*>(TTokenizer_New(&fClass.fBase));
        if (!fTokenizer)
            return false;
        int32_t i = 0;
        for (const Recogniser& r : recognisers) {
            InitWordClass(&fWords[i], r.fWord);
            if (!TParallelTokenizer_AddRecogniser(&fTokenizer->fBase, r.fID, &fWords[i].fBase, r.fPriority))
                return false;
            ++i;
        }
        return true;
    }
    void Close()
    {
        if (fTokenizer)
            TTokenizer_Delete(&fTokenizer->fBase.fBase);
        fTokenizer = nullptr;
    }
    // Reads the text as it arrives `chunk` bytes at a time (0: whole), the end
    // flag with the last byte; the tokens, or "error N".
    std::vector<std::string> Read(const std::string& text, size_t chunk = 0, bool end = true)
    {
        Collector collector{{&kCollectProcs}, {}};
        TReader reader;
        TReader_Initialize(&reader, &fTokenizer->fBase.fBase, &collector.fSink, nullptr);
        TReaderInput input;
        size_t arrived = chunk == 0 ? text.size() : std::min(chunk, text.size());
        TReaderInput_Setup(&input, text.data(), int32_t(arrived), TOVA_CHARSET_US_ASCII,
                           end && arrived == text.size());
        // A pass stopped by a time limit also answers TOVA_READER_CONSUMED, so the calls are
        // bounded: a reader that makes no progress ends as "no end" instead of hanging the test.
        for (int32_t calls = 0; calls < 100000; ++calls) {
            const int32_t r = TReader_ReadInput(&reader, &input, -1);
            if (r == TOVA_READER_END)
                return collector.fTokens;
            if (r != TOVA_READER_CONSUMED)
                return {"error " + std::to_string(r)};
            // Everything has arrived. Without the end flag the tokens so far are the answer; with
            // it the reader is called again until it reports the end, which lets passes cut by a
            // time limit resume.
            if (arrived == text.size()) {
                if (!end)
                    return collector.fTokens;
                continue;
            }
            // Caps the last piece at the text: 10 bytes in chunks of 7 arrive as 7 and then
            // min(10, 14) - 7 = 3.
            const size_t more = std::min(text.size(), arrived + (chunk ? chunk : text.size())) - arrived;
            arrived += more;
            TReaderInput_Extend(&input, text.data(), int32_t(arrived), end && arrived == text.size());
        }
        return {"no end"};
    }

    TParallelTokenizerClass fClass{};
    WordClass fWords[4]{};
    TestParallel* fTokenizer = nullptr;
};

// The scan starts at byte 2, so "so" is missing from the token. The input lacks the end flag, and
// still the rest is given at once, as there is no recogniser whose find could cut it.
TEST_F(ParallelTokenizerTest, WithoutRecognisersTheRestIsOneText)
{
    ASSERT_TRUE(Open({}));
    const std::string text = "some text";
    TReaderInput input;
    TReaderInput_Setup(&input, text.data(), int32_t(text.size()), TOVA_CHARSET_US_ASCII, tova_false);
    TReaderInput_Seek(&input, 2, 0);
    ASSERT_EQ(TTokenizer_Scan(&fTokenizer->fBase.fBase, &input), TOVA_TKNZ_OK);
    const TReaderToken* token = TTokenizer_GetToken(&fTokenizer->fBase.fBase);
    EXPECT_EQ(token->fID, 0);
    EXPECT_EQ(std::string(token->fWhole.s, size_t(token->fWhole.len)), "me text");
}

struct OverlapCase {
    const char* fName;
    std::vector<Recogniser> fRecognisers;
    const char* fText;
    std::vector<std::string> fTokens;
};

// With "abc" at priority 5 and "bcd" at 6 over "abcd", bytes 1 to 3 go to recogniser 2 and the
// loser's byte 0 falls back to text, which gives "0:a" and "2:bcd".
const OverlapCase kOverlapCases[] = {
    {"same span and priority keeps the first recogniser", {{1, "ab", 5}, {2, "ab", 5}}, "xaby", {"0:x", "1:ab", "0:y"}},
    {"same span, higher priority wins", {{1, "ab", 5}, {2, "ab", 6}}, "xaby", {"0:x", "2:ab", "0:y"}},
    {"an earlier start replaces at equal priority", {{1, "bc", 5}, {2, "abc", 5}}, "abcd", {"2:abc", "0:d"}},
    {"an earlier start with lower priority is dropped", {{1, "bc", 5}, {2, "ab", 4}}, "abcd", {"0:a", "1:bc", "0:d"}},
    {"a start inside needs a higher priority", {{1, "abc", 5}, {2, "bcd", 5}}, "abcd", {"1:abc", "0:d"}},
    {"a start inside with a higher priority wins", {{1, "abc", 5}, {2, "bcd", 6}}, "abcd", {"0:a", "2:bcd"}},
    {"a token inside another needs a higher priority", {{1, "abcd", 5}, {2, "bc", 5}}, "abcd", {"1:abcd"}},
    {"a covering token wins ties", {{1, "bc", 5}, {2, "abcd", 5}}, "abcd", {"2:abcd"}},
    {"finds of both kinds in order", {{1, "ab", 5}, {2, "cd", 5}}, "cd ab cd ab", {"2:cd", "0: ", "1:ab", "0: ",
                                                                                  "2:cd", "0: ", "1:ab"}},
    {"text only", {{1, "ab", 5}}, "xyz", {"0:xyz"}},
    {"an empty text gives nothing", {{1, "ab", 5}}, "", {}},
};

class ParallelOverlapTest : public ParallelTokenizerTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(ParallelOverlapTest, SettlesOverlapsByPriority)
{
    const OverlapCase& c = GetParam();
    ASSERT_TRUE(Open(c.fRecognisers));
    EXPECT_EQ(Read(c.fText), c.fTokens);
}

TEST_P(ParallelOverlapTest, GivesTheSameTokensCutAtEveryByte)
{
    const OverlapCase& c = GetParam();
    ASSERT_TRUE(Open(c.fRecognisers));
    EXPECT_EQ(Read(c.fText, 1), c.fTokens);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParallelOverlapTest, ::testing::ValuesIn(kOverlapCases),
                         [](const ::testing::TestParamInfo<OverlapCase>& param) {
                             std::string name;
                             // GoogleTest accepts letters, digits and underscores in a case name,
                             // so other characters become '_': "text only" gives text_only. The
                             // cast keeps isalnum within the values it is defined for when char is
                             // signed.
                             for (const char* p = param.param.fName; *p; ++p)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A text longer than several windows, with finds across the window edges.
std::string LongText()
{
    // In 60 rounds each of the three word forms comes 20 times, followed by 7 to 17 dots, 945
    // bytes in all. The changing number of dots keeps the words from falling at regular distances.
    std::string text;
    for (int32_t i = 0; i < 60; ++i)
        text += (i % 3 == 0 ? "abc " : i % 3 == 1 ? "ab" : "zz cd ") + std::string(size_t(7 + i % 11), '.');
    return text;
}

TEST_F(ParallelTokenizerTest, LongTextGivesTheSameTokensHoweverItArrives)
{
    const std::vector<Recogniser> recognisers = {{1, "ab", 5}, {2, "cd", 5}, {3, "abc", 6}};
    ASSERT_TRUE(Open(recognisers));
    const std::vector<std::string> whole = Read(LongText());
    std::string joined;
    // The tokens without their ids must add up to the text again, so that no byte is lost or given
    // twice. The id holds no colon, so the first one is the separator.
    for (const std::string& token : whole)
        joined += token.substr(token.find(':') + 1);
    EXPECT_EQ(joined, LongText());
    EXPECT_EQ(std::count(whole.begin(), whole.end(), "3:abc"), 20);
    // "ab" also matches inside the 20 "abc", but those go to recogniser 3 with priority 6 against
    // 5, which leaves the 20 that stand alone.
    EXPECT_EQ(std::count(whole.begin(), whole.end(), "1:ab"), 20);
    EXPECT_EQ(std::count(whole.begin(), whole.end(), "2:cd"), 20);
    for (size_t chunk : {1u, 7u, 499u, 501u}) {
        ASSERT_TRUE(Open(recognisers));
        EXPECT_EQ(Read(LongText(), chunk), whole) << chunk;
    }
}

TEST_F(ParallelTokenizerTest, TextAfterTheLastTokenWaitsForTheEnd)
{
    ASSERT_TRUE(Open({{1, "ab", 5}}));
    EXPECT_EQ(Read("xx ab yy", 0, false), (std::vector<std::string>{"0:xx ", "1:ab"}));
}

TEST_F(ParallelTokenizerTest, ACandidateWaitsUntilEveryRecogniserPassedIt)
{
    // The second recogniser has not yet seen whether "abcd" is one token:
    // nothing is handed out, the text before it neither.
    ASSERT_TRUE(Open({{1, "ab", 5}, {2, "abcd", 6}}));
    EXPECT_EQ(Read("x abc", 0, false), (std::vector<std::string>{}));
    ASSERT_TRUE(Open({{1, "ab", 5}, {2, "abcd", 6}}));
    // The 'e' rules out "abcd", so "ab" is settled and goes out with the text before it; the 'e'
    // itself stays back as text that may go on.
    EXPECT_EQ(Read("x abce", 0, false), (std::vector<std::string>{"0:x ", "1:ab"}));
    EXPECT_EQ(TParallelTokenizer_Count(&fTokenizer->fBase, fTokenizer->fBase.fCandidates), 0);
    EXPECT_EQ(TParallelTokenizer_Count(&fTokenizer->fBase, fTokenizer->fBase.fDetermined), 0);
    ASSERT_TRUE(Open({{1, "ab", 5}, {2, "abcd", 6}}));
    EXPECT_EQ(Read("x abcd", 1), (std::vector<std::string>{"0:x ", "2:abcd"}));
}

TEST_F(ParallelTokenizerTest, ATotalLimitOfZeroTakesOneStateStepPerCall)
{
    ASSERT_TRUE(Open({{1, "ab", 5}}));
    // A limit of 0 is used up even while the clock stands still, so each scan does one step:
    // collect, store, then hand out.
    fTokenizer->fBase.fTotalLimit = 0;
    const std::string text = "ab";
    TReaderInput input;
    TReaderInput_Setup(&input, text.data(), 2, TOVA_CHARSET_US_ASCII, tova_true);
    TTokenizer* t = &fTokenizer->fBase.fBase;
    EXPECT_EQ(TTokenizer_Scan(t, &input), TOVA_TKNZ_E_PENDING);  // collected
    EXPECT_EQ(fTokenizer->fBase.fState, TOVA_PARATKNZ_STATE_STORE);
    EXPECT_EQ(TTokenizer_Scan(t, &input), TOVA_TKNZ_E_PENDING);  // stored
    EXPECT_EQ(TParallelTokenizer_Count(&fTokenizer->fBase, fTokenizer->fBase.fDetermined), 1);
    EXPECT_EQ(TTokenizer_Scan(t, &input), TOVA_TKNZ_OK);
    EXPECT_EQ(TTokenizer_GetToken(t)->fID, 1);
}

TEST_F(ParallelTokenizerTest, ACollectLimitResumesWithTheSameRecogniser)
{
    ASSERT_TRUE(Open({{1, "a", 5}, {2, "b", 5}}));
    TovaTestClock::Set(1);  // every token takes a millisecond
    fTokenizer->fBase.fCollectLimit = 0;
    const std::string text = "aab";
    TReaderInput input;
    TReaderInput_Setup(&input, text.data(), 3, TOVA_CHARSET_US_ASCII, tova_true);
    EXPECT_EQ(TTokenizer_Scan(&fTokenizer->fBase.fBase, &input), TOVA_TKNZ_E_PENDING);
    // The first recogniser was stopped after a single token and has another "a" to find, so the
    // next pass must begin with it and not with the second one.
    EXPECT_EQ(fTokenizer->fBase.fNextPix, TTree_FirstChild(&fTokenizer->fBase.fStore, fTokenizer->fBase.fRecognisers));
    ASSERT_TRUE(Open({{1, "a", 5}, {2, "b", 5}}));
    fTokenizer->fBase.fCollectLimit = 0;
    EXPECT_EQ(Read(text), (std::vector<std::string>{"1:a", "1:a", "2:b"}));
}

TEST_F(ParallelTokenizerTest, ReplacingTheRecogniserAPassStoppedAtStartsTheNextPassAfresh)
{
    ASSERT_TRUE(Open({{1, "a", 5}, {2, "b", 5}}));
    TovaTestClock::Set(1);
    fTokenizer->fBase.fCollectLimit = 0;
    const std::string text = "aab";
    TReaderInput input;
    TReaderInput_Setup(&input, text.data(), 3, TOVA_CHARSET_US_ASCII, tova_true);
    ASSERT_EQ(TTokenizer_Scan(&fTokenizer->fBase.fBase, &input), TOVA_TKNZ_E_PENDING);
    InitWordClass(&fWords[2], "a");
    ASSERT_TRUE(TParallelTokenizer_AddRecogniser(&fTokenizer->fBase, 1, &fWords[2].fBase, 5));
    // The pass had stopped at the node of the recogniser just replaced, so the place to resume
    // must be cleared before the next scan follows it.
    EXPECT_EQ(fTokenizer->fBase.fNextPix, tova_pix_nil);
    EXPECT_EQ(Read(text), (std::vector<std::string>{"1:a", "1:a", "2:b"}));
}

TEST_F(ParallelTokenizerTest, ARecogniserErrorFailsTheScan)
{
    ASSERT_TRUE(Open({{1, "ab", 5}}));
    // Takes effect after Open because WordScan looks the flag up through the class pointer at each
    // scan. The 4 expected below is the reader's result, not the recogniser's.
    fWords[0].fBroken = tova_true;
    EXPECT_EQ(Read("xab"), (std::vector<std::string>{"error 4"}));
}

TEST_F(ParallelTokenizerTest, AddingAnIdAgainReplacesItsRecogniser)
{
    ASSERT_TRUE(Open({{1, "ab", 5}, {2, "cd", 5}}));
    InitWordClass(&fWords[2], "xy");
    ASSERT_TRUE(TParallelTokenizer_AddRecogniser(&fTokenizer->fBase, 1, &fWords[2].fBase, 5));
    // The count stays 2, and "ab", no longer the word of id 1, comes out as part of the text "0:ab
    // ".
    EXPECT_EQ(TParallelTokenizer_Count(&fTokenizer->fBase, fTokenizer->fBase.fRecognisers), 2);
    EXPECT_EQ(Read("ab cd xy"), (std::vector<std::string>{"0:ab ", "2:cd", "0: ", "1:xy"}));
}

TEST_F(ParallelTokenizerTest, OutOfMemoryLeavesNothingBehind)
{
    Tova2FailEachAllocation(
        [&] {
            // A failed read gives a single "error N" entry, so the size tells it from a full
            // reading, which has 60 words plus the dots between them.
            const bool ok = Open({{1, "ab", 5}, {2, "cd", 5}, {3, "abc", 6}}) &&
                            Read(LongText(), 40).size() > 60;
            Close();
            return ok;
        },
        [&] {}, [] {});
}

}  // namespace
}  // namespace tova2
