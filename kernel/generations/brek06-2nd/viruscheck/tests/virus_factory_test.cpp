// The BREK06-2nd checker factory: its two classes over the adapter, the
// content checker's character sets and the kernel's answers.
#include "kernel/generations/brek06-2nd/viruscheck/virus_factory.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/generations/brek06-2nd/viruscheck/tests/viruscheck_fixture.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

using zyn::test::Signature;

// Drives the factory through the kernel's own checker calls, so each call passes the factory's
// class tables before it reaches the adapter. A test adds its signatures to db_, calls start() to
// make the store and the factory, and calls newChecker() where it needs a content checker. A
// content check is given the whole data from its first byte each time, not just the new piece, and
// the checker remembers how much it took in. TearDown then undoes this in the opposite order.
class VirusFactoryTest : public zyn::test::VirusCheckTest {
protected:
    // Signatures must be in db_ before this call, because makeStore writes the store file from
    // them. The generation record hands the factory out as an untyped const pointer, hence the two
    // casts.
    void start()
    {
        makeStore();
        factory_ = static_cast<TZynVirusCheckerFactory*>(const_cast<void*>(gZynVirusCheck.fCreate()));
        ASSERT_NE(factory_, nullptr);
    }
    // The order matters: a checker is deleted through its class, which lies inside the factory's
    // block, and the factory closes its library before the store goes away.
    void TearDown() override
    {
        if (checker_)
            TVirusChecker_Delete(checker_);
        if (factory_)
            gZynVirusCheck.fDestroy(factory_);
        VirusCheckTest::TearDown();
    }
    // A content checker of the kind and character set.
    void newChecker(int32_t charset, int32_t kind = 10)
    {
        // A fresh checker starts with an empty conversion buffer and a zero count, so a loop over
        // character sets carries nothing from one round to the next.
        if (checker_)
            TVirusChecker_Delete(checker_);
        ASSERT_EQ(TVirusCheckerFactory_NewChecker(&factory_->fFactory, TOVA_VIRUSCHECKER_DATA, &checker_), 0);
        TVirusChecker_SetType(checker_, kind);
        // For this factory's content class the SetLength call carries the character set. Leaving
        // it out keeps the state's initial -1, the unknown set.
        if (charset != -1)
            TVirusChecker_SetLength(checker_, charset);
    }
    // Answers the level found, 0 for none, or a negative code. The passing length counts from the
    // start of the data.
    int32_t check(const std::string& data, bool last, int32_t* passing)
    {
        return TVirusChecker_Check(checker_, data.data(), static_cast<int32_t>(data.size()), last, passing);
    }

    TZynVirusCheckerFactory* factory_ = nullptr;
    TVirusChecker* checker_ = nullptr;
};

TEST_F(VirusFactoryTest, ShiftJISDataIsScannedAsItIs)
{
    db_.add(Signature("evil\x88\xab", "EVIL-SJIS", 4));  // "evil" and a Shift_JIS kanji
    start();
    newChecker(TOVA_CHARSET_SHIFT_JIS);
    int32_t passing = -1;
    // A new content checker holds -1 here, which differs from 0, the answer that nothing may pass.
    EXPECT_EQ(TVirusChecker_CheckedLength(checker_), -1) << "nothing checked yet";
    EXPECT_EQ(check("clean \x88\xab", false, &passing), 0);
    EXPECT_EQ(passing, 8);
    EXPECT_EQ(TVirusChecker_CheckedLength(checker_), 8);
    // The signature's level byte 4 reads as level 5, and one find holds back the whole data, the 8
    // bytes passed before included.
    EXPECT_EQ(check("clean \x88\xab evil\x88\xab", true, &passing), 5);
    EXPECT_EQ(passing, 0);
    EXPECT_EQ(TVirusChecker_CheckedLength(checker_), 0);
}

TEST_F(VirusFactoryTest, OtherCharacterSetsPassUpToACharacterBoundary)
{
    db_.add(Signature("evil\x88\xab", "EVIL-SJIS", 4));
    start();
    // U+60AA, the kanji above, in UTF-8 and EUC-JP.
    const struct {
        int32_t charset;
        std::string kanji;
    } cases[] = {{TOVA_CHARSET_UTF_8, "\xE6\x82\xAA"}, {TOVA_CHARSET_EUC_JP, "\xB0\xAD"}};
    for (const auto& c : cases) {
        newChecker(c.charset);
        // 10 bytes in UTF-8 and 8 in EUC-JP; converted to Shift_JIS it is 8 bytes in both cases.
        const std::string clean = "ok" + c.kanji + "ok" + c.kanji;
        int32_t passing = -1;
        // The data so far ends inside its last character: that one waits.
        EXPECT_EQ(check(clean.substr(0, clean.size() - 1), false, &passing), 0) << c.charset;
        // Five characters were converted and passed, "ok", the kanji and "ok". Mapped back they
        // are 2 + 3 + 2 = 7 bytes of UTF-8, or 6 of EUC-JP.
        EXPECT_EQ(passing, static_cast<int32_t>(4 + c.kanji.size())) << c.charset;
        // The same data again, now whole: only the bytes of the last character are still to be
        // converted and appended.
        EXPECT_EQ(check(clean, false, &passing), 0) << c.charset;
        EXPECT_EQ(passing, static_cast<int32_t>(clean.size())) << c.charset;

        // A signature across two pieces, cut inside its character, is found.
        const std::string found = clean + " evil" + c.kanji;
        // The buffer ends in " evil" without the kanji, so the signature does not match yet.
        EXPECT_EQ(check(found.substr(0, found.size() - 1), false, &passing), 0) << c.charset;
        EXPECT_EQ(check(found, true, &passing), 5) << c.charset;
        EXPECT_EQ(passing, 0) << c.charset;
    }
}

TEST_F(VirusFactoryTest, UnknownCharacterSetWaitsForTheLastPart)
{
    db_.add(Signature("evil", "EVIL", 2));
    start();
    newChecker(-1);
    int32_t passing = -1;
    // The answer -2 asks for more data. It comes before any scan, so the signature in the text is
    // not reported.
    EXPECT_EQ(check("evil", false, &passing), -2);
    // With the last part, data of an unknown set is scanned unconverted, and level byte 2 gives
    // level 3.
    EXPECT_EQ(check("evil", true, &passing), 3);
}

TEST_F(VirusFactoryTest, AnEmptyBodyGivenAsNoDataIsClean)
{
    start();
    for (int32_t charset : {TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_8}) {
        newChecker(charset);
        int32_t passing = -1;
        // The adapter refuses a null pointer with -1, so the content checker puts an empty text in
        // its place. Both ways to the scanner are tried, the direct one and the converting one.
        EXPECT_EQ(TVirusChecker_Check(checker_, nullptr, 0, tova_true, &passing), 0) << charset;
        EXPECT_EQ(passing, 0) << charset;
    }
}

TEST_F(VirusFactoryTest, AfterTheAnswerMinusOneEverythingPasses)
{
    db_.add(Signature("evil", "EVIL", 2));
    start();
    newChecker(TOVA_CHARSET_SHIFT_JIS);
    int32_t passing = -1;
    EXPECT_EQ(check("ok ok", false, &passing), 0);
    TVirusChecker_Notify(checker_, -2);  // other answers change nothing
    // This check takes in 10 bytes and lets none pass.
    EXPECT_EQ(check("ok ok evil", false, &passing), 3);
    TVirusChecker_Notify(checker_, -1);
    // The answer -1 raises the passing length from 0 to the 10 bytes taken in so far.
    EXPECT_EQ(TVirusChecker_CheckedLength(checker_), 10);
    EXPECT_EQ(check("ok ok evil evil", true, &passing), 0);
    EXPECT_EQ(passing, 15);
}

TEST_F(VirusFactoryTest, FoundContentAndURLsGiveTheKernelTheirLogs)
{
    db_.add(Signature("evil", "EVIL", 4));
    // The last argument is the record's scan type; records of type 2 are found by the URL checks.
    // Level byte 7 is above 4 and stays 7.
    db_.add(Signature("evil", "EVIL-URL", 7, 2));
    start();
    // Each check's checker, scan session and log go back to the library's heap.
    const uint32_t held = zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset);
    TVirusCheckLog* log = nullptr;
    EXPECT_EQ(TVirusChecker_CheckBuffer(&factory_->fFactory, "an evil mail", 12, 10, TOVA_CHARSET_SHIFT_JIS, &log),
              5);
    ASSERT_NE(log, nullptr);
    // The adapter's fixed answer for a log it lists; that the text also has 12 bytes is chance.
    EXPECT_EQ(TVirusCheckLog_Length(log), 12);
    // The raw data is the adapter's log itself, not a copy, so it is read before the log is
    // deleted.
    const auto* entries = static_cast<const TZynVirusLog*>(TVirusCheckLog_GetRawData(log, 0));
    ASSERT_NE(entries, nullptr);
    EXPECT_STREQ(entries->fFirst->fResults->first->detectionName, "EVIL");
    TVirusCheckLog_Delete(log);

    EXPECT_EQ(TVirusChecker_CheckBuffer(&factory_->fFactory, "a clean mail", 12, 10, TOVA_CHARSET_SHIFT_JIS, &log),
              0);
    // The out pointer is cleared before each check, so the log deleted above does not linger in
    // it.
    EXPECT_EQ(log, nullptr);
    EXPECT_EQ(TVirusChecker_CheckURLText(&factory_->fFactory, "http://x/e%76il", &log), 7);
    ASSERT_NE(log, nullptr);
    entries = static_cast<const TZynVirusLog*>(TVirusCheckLog_GetRawData(log, 0));
    // The log keeps the decoded text: "%76" has become "v".
    EXPECT_STREQ(entries->fFirst->fURL, "http://x/evil");
    TVirusCheckLog_Delete(log);
    EXPECT_EQ(TVirusChecker_CheckURLText(&factory_->fFactory, "http://x/fine", &log), 0);
    EXPECT_EQ(TVirusChecker_CheckURLText(&factory_->fFactory, "http://x/evil", nullptr), 7) << "no log asked for";
    EXPECT_EQ(zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset), held);

    EXPECT_EQ(TVirusChecker_CheckBuffer(nullptr, "evil", 4, 10, TOVA_CHARSET_SHIFT_JIS, &log), 0) << "no factory";

    // A kernel caller's URL is its length of text, whatever follows it.
    TVirusChecker* checker = nullptr;
    ASSERT_EQ(TVirusCheckerFactory_NewChecker(&factory_->fFactory, TOVA_VIRUSCHECKER_URL, &checker), 0);
    // The first 9 bytes are copied and ended with a NUL, so the scanner never sees "evil".
    EXPECT_EQ(TVirusChecker_CheckURL(checker, "http://x/evil", 9, 0), 0) << "\"http://x/\" alone";
    EXPECT_EQ(TVirusChecker_CheckURL(checker, "http://x/evilhttp://x/fine", 13, 0), 7);
    // The length also serves as the adapter's flag, and a zero flag is refused before any scan.
    const int32_t refused = TVirusChecker_CheckURL(checker, "http://x/evil", 0, 0);
    EXPECT_LT(refused, 0) << "an empty URL is refused";
    EXPECT_EQ(TVirusChecker_CheckURL(checker, nullptr, 13, 0), refused) << "so is none";
    TVirusChecker_Delete(checker);
    EXPECT_EQ(zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset), held);
}

// start() is not called here, so no library can be opened, and the factory's half-made block is
// freed again.
TEST_F(VirusFactoryTest, WithoutAStoreThereIsNoFactory)
{
    EXPECT_EQ(gZynVirusCheck.fCreate(), nullptr);
}

}  // namespace
