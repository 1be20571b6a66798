// Virus-check hook: what the factory makes, and the answers of checkers whose classes leave procedures out.
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using VirusCheckerTest = TovaTankTest;

int32_t RefuseInit(TVirusChecker*) { return -7; }

int gStrayInits = 0;
int32_t CountStrayInit(TVirusChecker*)
{
    ++gStrayInits;
    return 0;
}

TEST_F(VirusCheckerTest, FactoryMakesCheckersOfItsTwoKindsOnly)
{
    TVirusCheckLogClass log_class{};  // its initialiser leaves the length and data procedures to the caller
    TVirusCheckLogClass_Initialize(&log_class, 0);
    TVirusCheckerClass data_class{}, url_class{};
    TVirusCheckerClass_Initialize(&data_class, TOVA_VIRUSCHECKER_DATA, &log_class);
    TVirusCheckerClass_Initialize(&url_class, TOVA_VIRUSCHECKER_URL, &log_class);
    TVirusCheckerFactory factory{};
    TVirusCheckerFactory_Initialize(&factory, &data_class, &url_class);

    TVirusChecker* checker = reinterpret_cast<TVirusChecker*>(1);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TVirusCheckerFactory_NewChecker(&factory, 2, &checker), TOVA_E_INVAL);
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }
    EXPECT_EQ(checker, nullptr);

    // Without procedures a checker finds nothing and knows no checked length.
    ASSERT_EQ(TVirusCheckerFactory_NewChecker(&factory, TOVA_VIRUSCHECKER_DATA, &checker), TOVA_E_OK);
    EXPECT_EQ(checker->fClass, &data_class);
    EXPECT_EQ(TVirusChecker_Check(checker, "data", 4, tova_true, nullptr), 0);
    EXPECT_EQ(TVirusChecker_CheckedLength(checker), -1);
    TVirusCheckLog* log = nullptr;
    ASSERT_EQ(TVirusChecker_MakeLog(checker, &log), TOVA_E_OK);
    EXPECT_EQ(TVirusCheckLog_Length(log), -1);
    EXPECT_EQ(TVirusCheckLog_GetRawData(log, 0), nullptr);
    TVirusCheckLog_Delete(log);
    TVirusChecker_Delete(checker);

    ASSERT_EQ(TVirusCheckerFactory_NewChecker(&factory, TOVA_VIRUSCHECKER_URL, &checker), TOVA_E_OK);
    EXPECT_EQ(TVirusChecker_CheckURL(checker, "http://a/", 9, 0), 0);
    TVirusChecker_Delete(checker);

    url_class.fInitProc = RefuseInit;
    EXPECT_EQ(TVirusCheckerFactory_NewChecker(&factory, TOVA_VIRUSCHECKER_URL, &checker), -7);
    EXPECT_EQ(checker, nullptr);
    TovaFailAllocationAt(1);
    EXPECT_EQ(TVirusCheckerFactory_NewChecker(&factory, TOVA_VIRUSCHECKER_DATA, &checker), TOVA_E_NOMEM);
    TovaFailAllocationAt(0);
}

// A record the caller holds is set up only for the factory's two kinds: any
// other kind names no word of the factory, and the word after it is not a class.
TEST_F(VirusCheckerTest, ACheckerRecordOfAnUnknownKindIsRefused)
{
    TVirusCheckerClass stray_class{};
    TVirusCheckerClass_Initialize(&stray_class, TOVA_VIRUSCHECKER_DATA, nullptr);
    stray_class.fInitProc = CountStrayInit;
    struct {
        TVirusCheckerFactory fFactory;
        const TVirusCheckerClass* fAfter;
    } laid{{}, &stray_class};
    TVirusCheckerFactory_Initialize(&laid.fFactory, nullptr, nullptr);
    for (const int32_t kind : {2, -1}) {
        SCOPED_TRACE(kind);
        TVirusChecker checker{&stray_class, 5};
        TovaExpectAsserts asserts;
        EXPECT_EQ(TVirusCheckerFactory_InitChecker(&laid.fFactory, kind, &checker), TOVA_E_INVAL);
        EXPECT_EQ(checker.fClass, nullptr);
        EXPECT_EQ(checker.fData, 0u);
    }
    EXPECT_EQ(gStrayInits, 0);
}

}  // namespace
