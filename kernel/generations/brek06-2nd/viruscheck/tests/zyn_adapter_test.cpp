// The virus-check adapter over a store made from hand-made signatures.
#include "kernel/generations/brek06-2nd/viruscheck/zyn_adapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/generations/brek06-2nd/viruscheck/tests/viruscheck_fixture.h"

namespace {

using zyn::test::Signature;
using Traces = std::vector<std::string>;

// Calls the adapter directly, with one factory context and one checker and none of the kernel's
// classes between. Signatures go into db_ before start(), and a content check needs SetType first,
// while a URL check does not. The tests read four things: the answer, the passing length, the log
// taken with MakeLog and the trace lines. takeTraces empties the collected lines, so each
// comparison covers just the calls since the last one.
class ZynAdapterTest : public zyn::test::VirusCheckTest {
protected:
    void start()
    {
        makeStore();
        ASSERT_EQ(TZynVirusFactory_New(&context_), 0);
        ASSERT_EQ(TZynVirusChecker_New(context_, &checker_), 0);
    }
    // Runs before the store is closed, since the context still holds the library open. In a test
    // that never called start() the context is null, which costs a trace line and nothing more.
    void TearDown() override
    {
        TZynVirusFactory_Delete(context_);  // frees the checkers and logs it still has
        VirusCheckTest::TearDown();
    }
    // The 1 is the spare argument, which the adapter ignores for content.
    int32_t check(const std::string& data, int32_t* passing)
    {
        return TZynVirusChecker_Check(checker_, data.data(), static_cast<int32_t>(data.size()), 1, passing);
    }

    TZynVirusFactoryContext* context_ = nullptr;
    // Owned by the context, which frees it in TearDown unless a test deleted it.
    TZynVirusChecker* checker_ = nullptr;
};

TEST_F(ZynAdapterTest, TheLevelIsTheHighestOfTheResultsLevelByteAboveFourAsItIs)
{
    // A byte up to 4 is raised by one and a higher one is kept, so 4 and 5 both give level 5.
    const struct {
        uint32_t l;
        int32_t level;
    } cases[] = {{0, 1}, {3, 4}, {4, 5}, {5, 5}, {9, 9}};
    for (const auto& c : cases) {
        ZynResult result{};
        result.valueB = 0xAB0000u | c.l << 8 | 0x77u;  // only the second byte counts
        EXPECT_EQ(ZynAdapter_ResultLevel(&result), c.level) << c.l;
    }

    db_.add(Signature("evil", "EVIL", 4));
    db_.add(Signature("worm", "WORM", 2));
    start();
    ASSERT_EQ(TZynVirusChecker_SetType(checker_, 10), 0);
    int32_t passing = -1;
    // "worm" alone is level 3 and "evil" level 5; the higher one is the answer.
    EXPECT_EQ(check("worm and evil", &passing), 5);
    EXPECT_EQ(passing, 0);
    EXPECT_EQ(check("only worm", &passing), 3);
}

TEST_F(ZynAdapterTest, AContentWithASignatureIsLoggedAndACleanOnePasses)
{
    db_.add(Signature("evil", "EVIL-A", 3));
    start();
    ASSERT_EQ(TZynVirusChecker_SetType(checker_, 10), 0);
    int32_t passing = -1;
    EXPECT_EQ(check("harmless text", &passing), 0);
    EXPECT_EQ(passing, 13);
    TZynVirusLog* log = nullptr;
    EXPECT_EQ(TZynVirusChecker_MakeLog(checker_, &log), -1) << "a clean check leaves no log";

    // What the scans' results take of the library's heap goes back with the log.
    const uint32_t held = zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset);
    // Level byte 3 gives level 4. The next check finds the signature again and replaces this one's
    // log entry.
    EXPECT_EQ(check("an evil text", &passing), 4);
    EXPECT_EQ(check("more evil", &passing), 4);
    ASSERT_EQ(TZynVirusChecker_MakeLog(checker_, &log), 0);
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->fCount, 1) << "a content checker's log holds its latest check";
    EXPECT_EQ(log->fFirst->fURL, nullptr);
    ASSERT_EQ(log->fFirst->fResults->count, 1u);
    EXPECT_STREQ(log->fFirst->fResults->first->detectionName, "EVIL-A");
    TZynVirusLog* again = nullptr;
    // MakeLog moves the log out of the checker, which has none until its next find.
    EXPECT_EQ(TZynVirusChecker_MakeLog(checker_, &again), -1) << "the log went to the kernel";
    // Neither of the two -1 answers of MakeLog writes a trace.
    ASSERT_EQ(takeTraces(), Traces{});

    EXPECT_EQ(TZynVirusLog_Length(log), 12);
    EXPECT_EQ(TZynVirusLog_Delete(log), 0);
    EXPECT_EQ(zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset), held);
    // The log is freed by now. Its address is only compared with the listed ones, never read, so
    // asking again is a defined refusal.
    EXPECT_EQ(TZynVirusLog_Length(log), 0);
    EXPECT_EQ(TZynVirusLog_Delete(log), -1);
    // The list of handed-out logs still exists but is empty, and for that case the two calls have
    // different texts.
    EXPECT_EQ(takeTraces(), (Traces{"ログ情報が無い\n", "ログが無い\n"}));
}

TEST_F(ZynAdapterTest, OnlyTheScannersContentKindsAreScanned)
{
    db_.add(Signature("evil", "EVIL", 1));
    start();
    int32_t passing = -1;
    // A new checker counts as not scannable until SetType names a kind, so all 4 bytes pass
    // unscanned.
    EXPECT_EQ(check("evil", &passing), 0) << "no kind set";
    EXPECT_EQ(passing, 4);
    EXPECT_EQ(takeTraces(), Traces{"MIMEタイプが設定されていない\n"});
    // The six scanned kinds, then 0 and the neighbours on either side of both groups: 9 and 14, 19
    // and 22.
    for (int32_t kind : {10, 11, 12, 13, 20, 21, 0, 9, 14, 19, 22}) {
        const bool scanned = (kind >= 10 && kind <= 13) || kind == 20 || kind == 21;
        ASSERT_EQ(TZynVirusChecker_SetType(checker_, kind), 0);
        EXPECT_EQ(check("evil", &passing), scanned ? 2 : 0) << kind;
        EXPECT_EQ(passing, scanned ? 0 : 4) << kind;
    }
}

TEST_F(ZynAdapterTest, URLsAreDecodedBeforeTheScanAndEveryFoundOneIsLogged)
{
    db_.add(Signature("evil", "EVIL-URL", 6, 2));
    start();
    // In order: "+" as a blank, "%65" as "e" and "%2f" as a slash, a "%" with one or no character
    // after it ending the text, and "%4G" giving the byte 4 with the "G" swallowed.
    const struct {
        const char* url;
        std::string scanned;
    } cases[] = {
        {"http://x/evil+a+b", "http://x/evil a b"},
        {"http://x/%65vil%2fA", "http://x/evil/A"},
        {"http://x/evil%4", "http://x/evil"},
        {"http://x/evil%", "http://x/evil"},
        {"http://x/evil%4G", std::string("http://x/evil\x04", 14)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TZynVirusChecker_CheckURL(checker_, c.url, 1), 6) << c.url;
    EXPECT_EQ(TZynVirusChecker_CheckURL(checker_, "http://x/clean", 1), 0);
    EXPECT_EQ(TZynVirusChecker_CheckURL(checker_, "http://x/e%76il", 1), 6) << "the scanner sees the decoded text";

    TZynVirusLog* log = nullptr;
    ASSERT_EQ(TZynVirusChecker_MakeLog(checker_, &log), 0);
    std::vector<std::string> logged;
    // Entries come in the order of the checks. The clean URL left none, so the five cases are
    // followed directly by the sixth find.
    for (const TZynVirusLogEntry* e = log->fFirst; e; e = e->fNext)
        logged.push_back(e->fURL);
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.push_back(c.scanned);
    expected.push_back("http://x/evil");
    EXPECT_EQ(logged, expected);
    EXPECT_EQ(TZynVirusLog_Delete(log), 0);

    // A null text and a zero flag are both refused before any decoding.
    EXPECT_EQ(TZynVirusChecker_CheckURL(checker_, nullptr, 1), -1);
    EXPECT_EQ(TZynVirusChecker_CheckURL(checker_, "http://x/evil", 0), -1);
    // The lone "%" ends the text at once, and a decoded length of 0 is answered with the
    // out-of-memory code.
    EXPECT_EQ(TZynVirusChecker_CheckURL(checker_, "%", 1), -6) << "nothing left to scan";
    EXPECT_EQ(takeTraces(), (Traces{"未処理\n", "未処理\n", "URLデコード失敗(2)\n"}));
}

TEST_F(ZynAdapterTest, ACheckerDeletedTwiceIsNotFoundTheSecondTime)
{
    start();
    // A second checker keeps the list filled, so that the first one's repeated deletion reads "not
    // found" and not "none there".
    TZynVirusChecker* other = nullptr;
    ASSERT_EQ(TZynVirusChecker_New(context_, &other), 0);
    EXPECT_EQ(TZynVirusChecker_Delete(checker_), 0);
    EXPECT_EQ(TZynVirusChecker_Delete(checker_), -1);
    EXPECT_EQ(TZynVirusChecker_SetType(checker_, 10), -1);
    EXPECT_EQ(TZynVirusChecker_Delete(other), 0);
    // Now the list is empty, which gives the other trace, here and in the check below.
    EXPECT_EQ(TZynVirusChecker_Delete(other), -1);
    int32_t passing = -1;
    EXPECT_EQ(TZynVirusChecker_Check(other, "x", 1, 1, &passing), -1);
    // The passing length is set to 0 before the arguments are looked at, so a refused check lets
    // nothing pass.
    EXPECT_EQ(passing, 0);
    EXPECT_EQ(TZynVirusChecker_Delete(nullptr), -1);
    EXPECT_EQ(takeTraces(), (Traces{"チェッカーが見付からない\n", "チェッカーが見付からない\n", "チェッカーが無い\n",
                                    "チェッカーが無い\n", "未処理\n"}));
    checker_ = nullptr;
}

TEST_F(ZynAdapterTest, WithoutAStoreTheFactoryIsUnavailable)
{
    // A value that is not null shows that a failed call clears the pointer too.
    TZynVirusFactoryContext* context = reinterpret_cast<TZynVirusFactoryContext*>(1);
    EXPECT_EQ(TZynVirusFactory_New(&context), -12);
    EXPECT_EQ(context, nullptr);
    TZynVirusFactory_Delete(nullptr);
    EXPECT_EQ(takeTraces(), (Traces{"ZynLibraryOpenエラー\n", "未処理\n\n"}));
}

}  // namespace
