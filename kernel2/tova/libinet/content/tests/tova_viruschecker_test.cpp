#include "tova/libinet/content/tova_viruschecker.h"

#include <gtest/gtest.h>

#include <string>

#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

// What the class procedures saw, so each test reads the calls in order.
std::string gCalls;
// Results that Init and LogInit hand back; a non-zero value makes the matching New call fail with
// that code.
int32_t gInitCode = 0;
int32_t gLogInitCode = 0;

int32_t Init(TScanChecker* c)
{
    gCalls += "init;";
    // An arbitrary marker. Finalize prints it, so "fin42" shows that the finaliser got the object
    // that was initialised here.
    c->fState = 42;
    return gInitCode;
}
void Finalize(TScanChecker* c) { gCalls += "fin" + std::to_string(c->fState) + ";"; }
void Notify(TScanChecker*, int32_t code) { gCalls += "notify" + std::to_string(code) + ";"; }
void SetType(TScanChecker*, int32_t id) { gCalls += "type" + std::to_string(id) + ";"; }
void SetEncoding(TScanChecker*, int32_t e) { gCalls += "enc" + std::to_string(e) + ";"; }
// Records the bytes as text, with "!" added on the last block: "c" with last set becomes "c!;".
// The clean length is overwritten on each call, not summed.
int32_t Write(TScanChecker*, const void* bytes, int32_t length, tova_bool last, int32_t* out_clean)
{
    gCalls += std::string(static_cast<const char*>(bytes), size_t(length)) + (last ? "!;" : ";");
    *out_clean = length;
    return 2;
}
int32_t CleanLength(TScanChecker*) { return 17; }
int32_t CheckURL(TScanChecker*, const char* url, int32_t length)
{
    gCalls += "url:" + std::string(url, size_t(length)) + ";";
    return 3;
}

char gRaw[] = "raw";
int32_t LogInit(TVirusCheckLog* log, TScanChecker* c)
{
    // Copies the checker's marker, so "logfin42" proves that the log was initialised with its own
    // checker.
    log->fState = c->fState;
    gCalls += "loginit;";
    return gLogInitCode;
}
void LogFinalize(TVirusCheckLog* log) { gCalls += "logfin" + std::to_string(log->fState) + ";"; }
int32_t LogLength(TVirusCheckLog*) { return 3; }
tova_bool LogRaw(TVirusCheckLog*, void** out)
{
    *out = gRaw;
    return tova_true;
}

// Holds one class per kind and a factory that points at both. The classes are members, so they
// outlive the checkers and logs a test creates from them.
class VirusCheckerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gCalls.clear();
        gInitCode = gLogInitCode = 0;
        TVirusCheckLogClass_InitData(&fDataLog);
        TVirusCheckLogClass_InitURL(&fURLLog);
        TScanCheckerClass_InitData(&fData, &fDataLog);
        TScanCheckerClass_InitURL(&fURL, &fURLLog);
        fFactory = {&fData, &fURL};
    }

    // Kept apart from SetUp so that a test can also run against classes whose procedure slots are
    // still nil.
    void FillProcedures()
    {
        for (TScanCheckerClass* k : {&fData, &fURL}) {
            k->fInitialize = Init;
            k->fFinalize = Finalize;
        }
        fData.fNotify = Notify;
        fData.fSetType = SetType;
        fData.fSetEncoding = SetEncoding;
        fData.fWrite = Write;
        fData.fCleanLength = CleanLength;
        fURL.fCheckURL = CheckURL;
        for (TVirusCheckLogClass* k : {&fDataLog, &fURLLog}) {
            k->fInitialize = LogInit;
            k->fFinalize = LogFinalize;
            k->fLength = LogLength;
            k->fGetRawData = LogRaw;
        }
    }

    TVirusCheckLogClass fDataLog{}, fURLLog{};
    TScanCheckerClass fData{}, fURL{};
    TScanCheckerFactory fFactory{};
};

TEST_F(VirusCheckerTest, ClassSetUpGivesKindLogClassAndNoProcedures)
{
    EXPECT_EQ(fData.fKind, TOVA_SCANCHECKER_DATA);
    EXPECT_EQ(fURL.fKind, TOVA_SCANCHECKER_URL);
    EXPECT_EQ(fData.fLogClass, &fDataLog);
    EXPECT_EQ(fURLLog.fKind, TOVA_SCANCHECKER_URL);
    EXPECT_EQ(fDataLog.fKind, TOVA_SCANCHECKER_DATA);
    EXPECT_EQ(fData.fWrite, nullptr);
    EXPECT_EQ(fURLLog.fLength, nullptr);
}

TEST_F(VirusCheckerTest, DataCheckerRunsTheContentOrderThroughItsClass)
{
    FillProcedures();
    TScanChecker* c = nullptr;
    ASSERT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_DATA, &c), 0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fClass, &fData);
    TScanChecker_SetType(c, 6);
    TScanChecker_SetEncoding(c, -1);
    int32_t clean = 0;
    EXPECT_EQ(TScanChecker_Write(c, "ab", 2, tova_false, &clean), 2);
    EXPECT_EQ(TScanChecker_Write(c, "c", 1, tova_true, &clean), 2);
    // The second write had one byte, and its result replaced the 2 from the first.
    EXPECT_EQ(clean, 1);
    TScanChecker_Notify(c, 4);
    EXPECT_EQ(TScanChecker_CleanLength(c), 17);
    TVirusCheckLog* log = nullptr;
    ASSERT_EQ(TVirusCheckLog_New(c, &log), 0);
    EXPECT_EQ(log->fClass, &fDataLog);
    EXPECT_EQ(TVirusCheckLog_Length(log), 3);
    void* raw = nullptr;
    EXPECT_TRUE(TVirusCheckLog_GetRawData(log, &raw));
    EXPECT_EQ(raw, gRaw);
    TVirusCheckLog_Delete(log);
    TScanChecker_Delete(c);
    // Both writes appear in order and only the second carries "!". CleanLength, Length and
    // GetRawData leave no mark, and the log is finalised before its checker.
    EXPECT_EQ(gCalls, "init;type6;enc-1;ab;c!;notify4;loginit;logfin42;fin42;");
}

TEST_F(VirusCheckerTest, MissingProceduresMeanNothingToDo)
{
    TScanChecker* c = nullptr;
    ASSERT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_DATA, &c), 0);
    int32_t clean = 99;
    TScanChecker_SetType(c, 1);
    TScanChecker_Notify(c, 1);
    EXPECT_EQ(TScanChecker_Write(c, "x", 1, tova_true, &clean), 0);
    EXPECT_EQ(TScanChecker_CleanLength(c), -1);
    TVirusCheckLog* log = nullptr;
    ASSERT_EQ(TVirusCheckLog_New(c, &log), 0);
    EXPECT_EQ(TVirusCheckLog_Length(log), -1);
    // Starts non-nil so that the check below shows GetRawData clearing it when there is no
    // procedure.
    void* raw = gRaw;
    EXPECT_FALSE(TVirusCheckLog_GetRawData(log, &raw));
    EXPECT_EQ(raw, nullptr);
    TVirusCheckLog_Delete(log);
    TScanChecker_Delete(c);
    // Bind sets up a URL checker in storage the caller owns. It lives on the stack here, so the
    // Delete below must finalise it without freeing it.
    TScanChecker url{};
    ASSERT_EQ(TScanChecker_Bind(&fFactory, &url), 0);
    EXPECT_EQ(TScanChecker_CheckURL(&url, "http://a/", 9), 0);
    TScanChecker_Delete(&url);
}

// The sixth slot is a type setter on one kind and a URL check on the other:
// neither is reached through the other kind's call.
TEST_F(VirusCheckerTest, EachKindAnswersOnlyItsOwnCalls)
{
    FillProcedures();
    TScanChecker url{};
    ASSERT_EQ(TScanChecker_Bind(&fFactory, &url), 0);
    int32_t clean = 0;
    TScanChecker_SetType(&url, 6);
    EXPECT_EQ(TScanChecker_Write(&url, "x", 1, tova_true, &clean), 0);
    EXPECT_EQ(TScanChecker_CleanLength(&url), -1);
    EXPECT_EQ(TScanChecker_CheckURL(&url, "http://a/", 9), 3);
    TScanChecker_Delete(&url);
    TScanChecker* data = nullptr;
    ASSERT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_DATA, &data), 0);
    EXPECT_EQ(TScanChecker_CheckURL(data, "http://b/", 9), 0);
    TScanChecker_Delete(data);
    // The type, the write and the clean length asked of the URL checker left no mark, and neither
    // did the URL check on the data checker, whose whole trace is the last "init;fin42;".
    EXPECT_EQ(gCalls, "init;url:http://a/;fin42;init;fin42;");
}

TEST_F(VirusCheckerTest, BadKindIsRefusedWithAnAssertion)
{
    for (int32_t kind : {-1, 2}) {
        TovaExpectAsserts asserts;
        // A non-nil start value proves that New clears the result when it refuses the kind.
        TScanChecker* c = reinterpret_cast<TScanChecker*>(&fFactory);
        EXPECT_EQ(TScanChecker_New(&fFactory, kind, &c), TOVA_E_INVAL);
        EXPECT_EQ(c, nullptr);
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }
    // A changed copy keeps the fixture's own class valid while the log creation meets a kind it
    // doesn't know.
    TScanCheckerClass odd = fData;
    odd.fKind = 5;
    TScanChecker c{&odd, 0, tova_true};
    TVirusCheckLog* log = nullptr;
    TovaExpectAsserts asserts;
    EXPECT_EQ(TVirusCheckLog_New(&c, &log), TOVA_E_INVAL);
    EXPECT_EQ(log, nullptr);
}

TEST_F(VirusCheckerTest, InitialiserFailuresAreReturnedAndFreeTheObject)
{
    FillProcedures();
    gInitCode = -11;
    TScanChecker* c = nullptr;
    EXPECT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_URL, &c), -11);
    EXPECT_EQ(c, nullptr);
    gInitCode = 0;
    ASSERT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_URL, &c), 0);
    gLogInitCode = -1;
    TVirusCheckLog* log = nullptr;
    EXPECT_EQ(TVirusCheckLog_New(c, &log), -1);
    EXPECT_EQ(log, nullptr);
    // A failed log creation leaves the checker alive, so it still has to be deleted here.
    TScanChecker_Delete(c);
}

TEST_F(VirusCheckerTest, AllocationFailuresGiveNoMemoryAndLeaveNothing)
{
    FillProcedures();
    // The body returns false when a creation failed and true once both objects were made.
    Tova2FailEachAllocation(
        [&] {
            TScanChecker* c = nullptr;
            if (TScanChecker_New(&fFactory, TOVA_SCANCHECKER_DATA, &c) != 0) {
                EXPECT_EQ(c, nullptr);
                return false;
            }
            TVirusCheckLog* log = nullptr;
            const int32_t code = TVirusCheckLog_New(c, &log);
            // After a failed creation log is nil, so this also relies on Delete accepting nil.
            TVirusCheckLog_Delete(log);
            TScanChecker_Delete(c);
            return code == 0;
        },
        [] {});
}

}  // namespace
