// The mail package's virus checkers, driven through their class records as
// the virus check drives them: a part without a character set waits for its
// last piece and is then scanned as it stands, Shift_JIS goes to the engine
// unchanged, other sets are converted first with the consumed count in the
// caller's bytes, unscanned kinds and pass-through pass, and a factory
// without its engine is not made.
#include "package/brek2/package/mail/tova_brek_scan.h"

#include <string>

#include "scan_fixture.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;
using namespace tova2::scantest;

namespace {

// Feeds text with a planted signature to checkers made from the factory's class records, and looks
// at the answer and the consumed count. Open writes the signature store and then makes the
// factory, so it must run before Stream or Make takes a class from it. Each Write offers the part
// from its first byte with a growing length, not just the new piece. An answer above 0 means
// something was found, 0 means nothing so far, and TOVA_E_WOULDBLOCK means the checker waits for
// more.
class BREKScanTest : public ScanStoreTestOf<Tova2MemoryTest> {
protected:
    void TearDown() override
    {
        // Checkers are finalized before the factory is deleted because the calls go through class
        // records taken from it. Slots never handed out still have a null class and are skipped.
        for (TScanChecker& c : fCheckers)
            if (c.fClass)
                c.fClass->fFinalize(&c);
        // A test that never called Open gets here with a null factory.
        TBREKScanCheckerFactory_Delete(fFactory);
        ScanStoreTestOf<Tova2MemoryTest>::TearDown();
    }
    void Open()
    {
        WriteStore({{"Worm", "EVILBYTES", "worm", 0x0200}});
        fFactory = TBREKScanCheckerFactory_New();
        ASSERT_TRUE(fFactory);
    }
    TScanChecker* Make(const TScanCheckerClass* cls)
    {
        // Slots are handed out in order and not reused, so one test can make at most eight
        // checkers; the table of cases below uses six.
        TScanChecker& c = fCheckers[fMade++];
        c = TScanChecker{cls, 0, tova_true};
        EXPECT_EQ(cls->fInitialize(&c), 0);
        return &c;
    }
    TScanChecker* Stream(int32_t kind, int32_t charset)
    {
        TScanChecker* c = Make(fFactory->fFactory.fDataClass);
        c->fClass->fSetType(c, kind);
        // A negative charset leaves fSetEncoding uncalled, which is how a test gets a part without
        // a character set.
        if (charset >= 0)
            c->fClass->fSetEncoding(c, charset);
        return c;
    }
    static int32_t Write(TScanChecker* c, const std::string& data, size_t length, bool last, int32_t* consumed)
    {
        return c->fClass->fWrite(c, data.data(), int32_t(length), last ? tova_true : tova_false, consumed);
    }
    TBREKScanCheckerFactory* fFactory = nullptr;
    TScanChecker fCheckers[8]{};
    int fMade = 0;
};

TEST_F(BREKScanTest, APartWithoutACharacterSetIsScannedWhenItsLastPieceCame)
{
    Open();
    TScanChecker* c = Stream(0, -1);
    const std::string data = "xxEVILBYTESxx";
    // No real count is -7, so finding it unchanged after the two waiting writes shows that they
    // leave consumed alone.
    int32_t consumed = -7;
    // The pieces offered are "xxEVI", then "xxEVILBYT", then all 13 bytes; the signature is
    // complete only in the last.
    EXPECT_EQ(Write(c, data, 5, false, &consumed), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(Write(c, data, 9, false, &consumed), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(consumed, -7);
    EXPECT_GT(Write(c, data, data.size(), true, &consumed), 0);
    // The log's class comes from the checker's class, and the log is initialized with the checker
    // itself, so the checker must still be alive here.
    TVirusCheckLog log{c->fClass->fLogClass, 0};
    EXPECT_EQ(log.fClass->fInitialize(&log, c), 0);
    EXPECT_EQ(log.fClass->fLength(&log), 12);
    void* raw = nullptr;
    EXPECT_TRUE(log.fClass->fGetRawData(&log, &raw));
    log.fClass->fFinalize(&log);
}

TEST_F(BREKScanTest, EachCharacterSetAndKindIsScannedAsItShould)
{
    Open();
    // "EVILBYTES" after two Japanese characters in each set.
    const std::string sjis = "\x82\xa0\x82\xa2" "EVILBYTES";
    // The literal is split because a hex escape swallows every hex digit after it, and the E of
    // EVILBYTES is one.
    const std::string euc = "\xa4\xa2\xa4\xa4" "EVILBYTES";
    struct Case {
        const char* name;
        int32_t kind, charset;
        std::string data;
        bool found;
    } cases[] = {
        {"Shift_JIS as it stands", 0, TOVA_CHARSET_SHIFT_JIS, sjis, true},
        {"EUC-JP converted first", 6, TOVA_CHARSET_EUC_JP, euc, true},
        {"clean EUC-JP", 6, TOVA_CHARSET_EUC_JP, "\xa4\xa2" "fine", false},
        {"clean Shift_JIS", 0, TOVA_CHARSET_SHIFT_JIS, "\x82\xa0" "all fine here", false},
        {"a kind not scanned", 1, TOVA_CHARSET_SHIFT_JIS, sjis, false},
        {"another kind not scanned", 10, TOVA_CHARSET_EUC_JP, euc, false},
    };
    for (const Case& k : cases) {
        TScanChecker* c = Stream(k.kind, k.charset);
        int32_t consumed = -7;
        const int32_t answer = Write(c, k.data, k.data.size(), true, &consumed);
        EXPECT_EQ(answer > 0, k.found) << k.name << " " << answer;
        // A kind that is not scanned must still report all its bytes as taken, 13 for the
        // Shift_JIS text.
        if (!k.found) {
            EXPECT_EQ(consumed, int32_t(k.data.size())) << k.name;
        }
    }
}

TEST_F(BREKScanTest, AConvertedPartCountsWhatWasTakenInItsOwnBytes)
{
    Open();
    TScanChecker* c = Stream(0, TOVA_CHARSET_EUC_JP);
    const std::string euc = "\xa4\xa2\xa4\xa4" "abc";
    int32_t consumed = -7;
    // Four bytes are two whole characters, but the checker may hold some back while more can
    // follow, so only the range is checked here.
    EXPECT_EQ(Write(c, euc, 4, false, &consumed), 0);
    EXPECT_GE(consumed, 0);
    EXPECT_LE(consumed, 4);
    EXPECT_EQ(consumed % 2, 0) << "never inside a character";
    EXPECT_EQ(Write(c, euc, 4, false, &consumed), 0) << "the same bytes again";
    EXPECT_EQ(Write(c, euc, euc.size(), true, &consumed), 0);
    // With the last piece nothing may be held back: two characters of two bytes and "abc" make 7,
    // counted before conversion.
    EXPECT_EQ(consumed, int32_t(euc.size()));
    EXPECT_EQ(c->fClass->fCleanLength(c), int32_t(euc.size()));
}

TEST_F(BREKScanTest, ALongPartIsConvertedPieceByPiece)
{
    Open();
    TScanChecker* c = Stream(0, TOVA_CHARSET_EUC_JP);
    std::string euc;
    for (int i = 0; i < 300; ++i)
        euc += "\xa4\xa2";
    euc += "EVILBYTES";
    int32_t consumed = -7;
    int32_t answer = 0;
    // The text is 600 bytes of two-byte characters plus 9 of signature. The loop offers 100 to 600
    // bytes, so each cut falls between characters and the signature first appears in the final
    // write.
    for (size_t given = 100; given < euc.size() && answer == 0; given += 100)
        answer = Write(c, euc, given, false, &consumed);
    EXPECT_EQ(answer, 0);
    EXPECT_GT(Write(c, euc, euc.size(), true, &consumed), 0);
}

TEST_F(BREKScanTest, APassThroughCheckerTakesEverything)
{
    Open();
    TScanChecker* c = Stream(0, -1);
    // After this call the same kind of checker that waited for its last piece in the first test
    // answers 0 at once and takes all 9 bytes, signature included.
    c->fClass->fNotify(c, -1);
    const std::string data = "EVILBYTES";
    int32_t consumed = -7;
    EXPECT_EQ(Write(c, data, data.size(), false, &consumed), 0);
    EXPECT_EQ(consumed, int32_t(data.size()));
}

TEST_F(BREKScanTest, TheURLCheckerAsksTheEngine)
{
    Open();
    TScanChecker* c = Make(fFactory->fFactory.fURLClass);
    EXPECT_EQ(c->fClass->fKind, TOVA_SCANCHECKER_URL);
    const std::string url = "http://example.test/page";
    // Any answer from 0 up passes, so this asks only that the check runs without an error, not
    // what it finds.
    EXPECT_GE(c->fClass->fCheckURL(c, url.data(), int32_t(url.size())), 0);
}

TEST_F(BREKScanTest, NoFactoryIsMadeWithoutItsEngine)
{
    EXPECT_EQ(TBREKScanCheckerFactory_New(), nullptr);
}

}  // namespace
