/*
 * Runs the scan adapter behind the virus checker interface, through small procedures that forward
 * to the ScanAdapter functions. The checkers and logs of a test share one context, gContext:
 * OpenStore writes the store files and then opens it, and TearDown closes it. Content goes from
 * CheckContent through TScanChecker_Write to the adapter, which gives 0 for no hit, a positive
 * level for a detection and a negative code for a failure. After a detection a log is made from
 * the checker, and ReadLog turns it into strings to compare.
 */
#include "kernel2/viruscheck/scan_adapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sys/codepage.h"
#include "platform/sys/debug.h"
#include "scan_fixture.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;
using namespace tova2::scantest;

namespace {

// The operator package's part: classes whose procedures drive the adapter,
// as an embedder installs them.
ScanAdapterContext* gContext = nullptr;

// The adapter's checker travels as an integer in fState, where Init put it; a state of 0 comes
// back as a null pointer.
ScanAdapterChecker* Of(TScanChecker* c) { return reinterpret_cast<ScanAdapterChecker*>(c->fState); }

int32_t Init(TScanChecker* c)
{
    // Starts null so that fState gets a defined value even when the adapter stores nothing.
    ScanAdapterChecker* checker = nullptr;
    const int32_t code = ScanAdapter_NewChecker(gContext, &checker);
    c->fState = reinterpret_cast<intptr_t>(checker);
    return code;
}
void Finalize(TScanChecker* c) { ScanAdapter_DeleteChecker(Of(c)); }
void SetType(TScanChecker* c, int32_t id) { ScanAdapter_SetType(Of(c), id); }
int32_t WriteProc(TScanChecker* c, const void* bytes, int32_t length, tova_bool last, int32_t* out_clean)
{
    return ScanAdapter_ScanData(Of(c), bytes, length, last, out_clean);
}
int32_t CheckURL(TScanChecker* c, const char* url, int32_t length) { return ScanAdapter_CheckURL(Of(c), url, length); }
int32_t LogInit(TVirusCheckLog* log, TScanChecker* c)
{
    ScanAdapterLog* made = nullptr;
    const int32_t code = ScanAdapter_NewLog(Of(c), &made);
    log->fState = reinterpret_cast<intptr_t>(made);
    return code;
}
ScanAdapterLog* LogOf(TVirusCheckLog* log) { return reinterpret_cast<ScanAdapterLog*>(log->fState); }
void LogFinalize(TVirusCheckLog* log) { ScanAdapter_DeleteLog(LogOf(log)); }
int32_t LogLength(TVirusCheckLog* log) { return ScanAdapter_LogLength(LogOf(log)); }
// Hands out the address of the list inside the adapter's log, not a copy, so the pointer must not
// be used after the log is deleted. A log of length below 1 gives tova_false and leaves *out
// alone.
tova_bool LogRaw(TVirusCheckLog* log, void** out)
{
    if (ScanAdapter_LogLength(LogOf(log)) < 1)
        return tova_false;
    *out = &LogOf(log)->fList;
    return tova_true;
}

class ScanAdapterTest : public ScanStoreTestOf<Tova2MemoryTest> {
protected:
    void SetUp() override
    {
        // The base goes first: it points the library at this test's store folder and counts the
        // heap blocks held before the context opens.
        ScanStoreTestOf<Tova2MemoryTest>::SetUp();
        for (TVirusCheckLogClass* k : {&fDataLog, &fURLLog}) {
            k->fInitialize = LogInit;
            k->fFinalize = LogFinalize;
            k->fLength = LogLength;
            k->fGetRawData = LogRaw;
        }
        TScanCheckerClass_InitData(&fData, &fDataLog);
        TScanCheckerClass_InitURL(&fURL, &fURLLog);
        for (TScanCheckerClass* k : {&fData, &fURL}) {
            k->fInitialize = Init;
            k->fFinalize = Finalize;
        }
        fData.fSetType = SetType;
        fData.fWrite = WriteProc;
        fURL.fCheckURL = CheckURL;
        fFactory = {&fData, &fURL};
    }
    void TearDown() override
    {
        // Must come before the base's TearDown, which counts the heap blocks: whatever the context
        // still held then would be reported as a leak. The close also runs with a null context
        // when a test never opened one.
        ScanAdapter_Close(gContext);
        gContext = nullptr;
        ScanStoreTestOf<Tova2MemoryTest>::TearDown();
    }

    void OpenStore(const std::vector<Pattern>& patterns)
    {
        WriteStore(patterns);
        ASSERT_EQ(ScanAdapter_Open(&gContext), 0);
    }

    // Writes the content in pieces: the last write's result.
    int32_t CheckContent(const std::string& content, int32_t type_id, size_t piece, int32_t* out_clean = nullptr)
    {
        TScanChecker* c = nullptr;
        EXPECT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_DATA, &c), 0);
        // -100 is a result no test expects, so a checker that could not be made never passes for a
        // scan.
        if (!c)
            return -100;
        TScanChecker_SetType(c, type_id);
        int32_t result = 0, clean = -1;
        // Stops at the first result other than 0, so a detection or failure in an early piece is
        // what the caller gets. Only the piece that reaches the end carries the last flag. Empty
        // content makes no write at all and leaves 0 with a clean count of -1.
        for (size_t at = 0; at < content.size() && result == 0; at += piece) {
            const size_t n = std::min(piece, content.size() - at);
            result = TScanChecker_Write(c, content.data() + at, int32_t(n), at + n == content.size(), &clean);
        }
        if (out_clean)
            *out_clean = clean;
        fFound.clear();
        // A log is asked for only after a detection, because the adapter refuses one for a checker
        // without hits.
        if (result > 0) {
            TVirusCheckLog* log = nullptr;
            EXPECT_EQ(TVirusCheckLog_New(c, &log), 0);
            ReadLog(log);
            TVirusCheckLog_Delete(log);
        }
        TScanChecker_Delete(c);
        return result;
    }

    // Appends one "url|name" string for each hit and does not clear fFound, so callers reusing it
    // clear it first. Content hits have no URL and start with the bar. It returns nothing because
    // ASSERT_TRUE needs a void function.
    void ReadLog(TVirusCheckLog* log)
    {
        EXPECT_EQ(TVirusCheckLog_Length(log), 12);
        void* raw = nullptr;
        ASSERT_TRUE(TVirusCheckLog_GetRawData(log, &raw));
        const auto* list = static_cast<const ScanAdapterLogList*>(raw);
        for (const ScanAdapterLogEntry* e = list->fFirst; e; e = e->fNext)
            for (const ScanLibHit* h = e->fResult->fFirst; h; h = h->fNext)
                fFound.push_back(std::string(e->fURL ? e->fURL : "") + "|" + h->fName);
    }

    TVirusCheckLogClass fDataLog{}, fURLLog{};
    TScanCheckerClass fData{}, fURL{};
    TScanCheckerFactory fFactory{};
    std::vector<std::string> fFound;
};

TEST_F(ScanAdapterTest, ContentInPiecesIsCleanOrInfectedWithItsLog)
{
    // Severity 2 sits in bits 8 to 15 of 0x0200; being below five it is raised by one, hence the
    // result 3 further down.
    OpenStore({{"Worm", "EVILBYTES", "worm", 0x0200}});
    int32_t clean = 0;
    // 19 bytes in pieces of 4 make five writes, the last one of 3 bytes. The clean count is that
    // of the last write, not a running total.
    EXPECT_EQ(CheckContent("plain harmless text", 6, 4, &clean), 0);
    EXPECT_EQ(clean, 3);  // the last piece, passed whole
    EXPECT_EQ(CheckContent("xxEVILBYTESxx", 0, 64, &clean), 3);
    EXPECT_EQ(clean, 0);
    EXPECT_EQ(fFound, std::vector<std::string>{"|Worm"});
}

TEST_F(ScanAdapterTest, TypesOutsideTheScannedOnesPassWithoutTheLibrary)
{
    OpenStore({{"Worm", "EVIL", "worm"}});
    struct Case {
        int32_t type;
        int32_t result;
    };
    // Types 0, 6 to 9 and 11 reach the library and give level 1, from the pattern's default
    // severity 0. The others pass the same bytes with result 0 and all 4 counted as clean.
    for (const Case& c : {Case{0, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {11, 1}, {1, 0}, {5, 0}, {10, 0}, {12, 0}}) {
        int32_t clean = -1;
        EXPECT_EQ(CheckContent("EVIL", c.type, 64, &clean), c.result) << c.type;
        EXPECT_EQ(clean, c.result ? 0 : 4) << c.type;
    }
}

TEST_F(ScanAdapterTest, LevelIsTheHighestOverHitsWithSeveritiesBelowFiveRaised)
{
    struct Case {
        uint16_t severity;
        int32_t level;
    };
    for (const Case& c : {Case{0, 1}, {3, 4}, {4, 5}, {5, 5}, {9, 9}}) {
        // The low byte is filled with ones to show that only bits 8 to 15 count. Severities 4 and
        // 5 both end at level 5, since only those below five are raised.
        const ScanLibHit hit{nullptr, nullptr, nullptr, 0, uint32_t(c.severity) << 8 | 0xFF};
        EXPECT_EQ(ScanAdapter_HitLevel(&hit), c.level) << c.severity;
    }
    OpenStore({{"Low", "AAA", "l", 0x0000}, {"High", "BBB", "h", 0x0400}});
    // Low gives level 1 and High gives 5, and the higher one is the result.
    EXPECT_EQ(CheckContent("BBB AAA", 0, 64), 5);
    // Hits are listed newest first, so High in front means that Low was detected before it,
    // although BBB stands earlier in the content.
    EXPECT_EQ(fFound, (std::vector<std::string>{"|High", "|Low"}));
}

TEST_F(ScanAdapterTest, URLsAreDecodedBeforeTheScan)
{
    struct Case {
        const char* url;
        const char* decoded;
    };
    // A plus becomes a space, and an escape cut off by the end is dropped, as in "a%2". A second
    // digit that is not hexadecimal is consumed and adds nothing: "%4g!" gives byte 4 and "!". An
    // escape takes two digits at most, so "%414" is "A" and then "4".
    for (const Case& c : {Case{"a%2", "a"}, {"a+b%41%4", "a bA"}, {"%4g!", "\x04!"}, {"%", ""}, {"x%41", "xA"}, {"%414", "A4"}}) {
        char out[16] = {};
        const uint32_t n = ScanAdapter_DecodeURL(c.url, uint32_t(std::strlen(c.url)), out);
        EXPECT_EQ(std::string(out, n), c.decoded) << c.url;
    }
    // The pattern belongs to the URL set alone, so the hit below shows that CheckURL scans with
    // that set. Severity 1 is raised to level 2.
    OpenStore({{"Phish", "bad site", "phish", 0x0100, {SCANLIB_KIND_URL}}});
    TScanChecker url{};
    ASSERT_EQ(TScanChecker_Bind(&fFactory, &url), 0);
    EXPECT_EQ(TScanChecker_CheckURL(&url, "http://ok/", 10), 0);
    // The pattern holds a real space, so it can match only after "%20" is decoded; the log then
    // shows the decoded URL.
    const char bad[] = "http://x/bad%20site";
    EXPECT_EQ(TScanChecker_CheckURL(&url, bad, int32_t(sizeof bad - 1)), 2);
    TVirusCheckLog* log = nullptr;
    ASSERT_EQ(TVirusCheckLog_New(&url, &log), 0);
    fFound.clear();
    ReadLog(log);
    EXPECT_EQ(fFound, std::vector<std::string>{"http://x/bad site|Phish"});
    TVirusCheckLog_Delete(log);
    TScanChecker_Delete(&url);
}

TEST_F(ScanAdapterTest, LogWithoutHitsIsRefusedAndDeadLogsAreNotListed)
{
    OpenStore({{"Worm", "EVIL", "worm"}});
    TScanChecker* c = nullptr;
    ASSERT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_DATA, &c), 0);
    TVirusCheckLog* log = nullptr;
    EXPECT_EQ(TVirusCheckLog_New(c, &log), -1);
    EXPECT_EQ(log, nullptr);
    TScanChecker_Delete(c);
    // Names the context but was never listed by it. Its length is 0, and deleting it must not free
    // it, since it lives on the stack.
    ScanAdapterLog stray{};
    stray.fList.fContext = gContext;
    EXPECT_EQ(ScanAdapter_LogLength(&stray), 0);
    ScanAdapter_DeleteLog(&stray);
    // Likewise a checker that ScanAdapter_NewChecker did not make: the adapter refuses it with -1
    // instead of scanning.
    ScanAdapterChecker strayChecker{};
    strayChecker.fContext = gContext;
    int32_t clean = 0;
    EXPECT_EQ(ScanAdapter_ScanData(&strayChecker, "x", 1, true, &clean), -1);
    EXPECT_EQ(ScanAdapter_ScanData(nullptr, "x", 1, true, &clean), -1);
    EXPECT_EQ(ScanAdapter_CheckURL(nullptr, "x", 1), -1);
    ScanAdapterChecker* listed = nullptr;
    ASSERT_EQ(ScanAdapter_NewChecker(gContext, &listed), 0);
    EXPECT_EQ(ScanAdapter_CheckURL(listed, "x", 0), -1);
    EXPECT_EQ(ScanAdapter_NewLog(listed, nullptr), -1);
    ScanAdapter_DeleteChecker(listed);
    EXPECT_EQ(ScanAdapter_NewChecker(nullptr, nullptr), -1);
}

TEST_F(ScanAdapterTest, LogsOutliveTheirCheckerUntilDeletedOrClosed)
{
    OpenStore({{"Worm", "EVIL", "worm"}});
    TScanChecker* c = nullptr;
    ASSERT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_DATA, &c), 0);
    TScanChecker_SetType(c, 0);
    int32_t clean = 0;
    EXPECT_EQ(TScanChecker_Write(c, "EVIL", 4, tova_true, &clean), 1);
    TVirusCheckLog* log = nullptr;
    ASSERT_EQ(TVirusCheckLog_New(c, &log), 0);
    // The checker goes before its log is read, which shows that the log keeps the hits alive by
    // itself.
    TScanChecker_Delete(c);
    ReadLog(log);
    EXPECT_EQ(fFound, std::vector<std::string>{"|Worm"});
    EXPECT_EQ(gContext->fLogCount, 1u);
    TVirusCheckLog_Delete(log);
    EXPECT_EQ(gContext->fLogCount, 0u);
    // A log the context still lists when it closes goes with it.
    ASSERT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_DATA, &c), 0);
    TScanChecker_SetType(c, 0);
    EXPECT_EQ(TScanChecker_Write(c, "EVIL", 4, tova_true, &clean), 1);
    // Made directly in the adapter with no TVirusCheckLog around it, so nothing here deletes it.
    // Closing the context in TearDown has to free it, or the leak check fails.
    ScanAdapterLog* kept = nullptr;
    EXPECT_EQ(ScanAdapter_NewLog(Of(c), &kept), 0);
    TScanChecker_Delete(c);
}

TEST_F(ScanAdapterTest, FailuresAndSkippedScansAreTracedInTheSystemCodePage)
{
    OpenStore({});
    std::string traced;
    // The sink refers to the local string, so it is taken out again before the test ends. Traced
    // text arrives in the system code page and is converted to UTF-8 to match the literal below.
    plat::SetDebugSink([&](std::string_view text) { traced += plat::AnsiToUtf8Lossy(text); });
    ScanAdapterChecker* checker = nullptr;
    ASSERT_EQ(ScanAdapter_NewChecker(gContext, &checker), 0);
    int32_t clean = 0;
    // No type was set on this checker, so the scan is skipped with result 0 and leaves a trace.
    EXPECT_EQ(ScanAdapter_ScanData(checker, "x", 1, true, &clean), 0);
    EXPECT_EQ(ScanAdapter_NewChecker(nullptr, &checker), -1);
    ScanAdapter_Close(nullptr);
    plat::SetDebugSink(nullptr);
    EXPECT_EQ(traced, "MIMEタイプが設定されていない\n未処理\n未処理\n\n");
}

TEST_F(ScanAdapterTest, LibraryFailuresGiveTheAdapterCodes)
{
    ScanAdapterContext* context = nullptr;
    {
            EXPECT_EQ(ScanAdapter_Open(&context), SCANADAPTER_E_LIBRARY);  // no store at all
        EXPECT_EQ(context, nullptr);
    }
    WriteStore({});
    // Replaces the database just written with one whose header is valid but whose 3 data bytes are
    // too short even for a pattern's 4-byte length. Opening still succeeds; the failure appears at
    // the first write.
    Write(SCANLIB_DATABASE_FILE, StoreFile(Bytes{1, 2, 3}));
    ASSERT_EQ(ScanAdapter_Open(&gContext), 0);
    TScanChecker* c = nullptr;
    ASSERT_EQ(TScanChecker_New(&fFactory, TOVA_SCANCHECKER_DATA, &c), 0);
    TScanChecker_SetType(c, 0);
    int32_t clean = 0;
    EXPECT_EQ(TScanChecker_Write(c, "EVIL", 4, tova_true, &clean), -1);
    EXPECT_EQ(gContext->fLastError, SCANLIB_E_NO_PATTERN_SETS);
    TScanChecker_Delete(c);
}

TEST_F(ScanAdapterTest, HeapExhaustionLeavesNoLeak)
{
    OpenStore({{"Worm", "EVIL", "worm"}});
    // Each round allows one more allocation than the round before, so the failure moves step by
    // step through making the checker, both scans and the log.
    for (int32_t limit = 0; limit < 40; ++limit) {
        ScanLib_SetAllocationLimit(limit);
        // Taken with the context already open, so its blocks are not counted against the round.
        const int32_t held = ScanLib_BlocksHeld();
        ScanAdapterChecker* checker = nullptr;
        int32_t result = ScanAdapter_NewChecker(gContext, &checker);
        if (checker) {
            ScanAdapter_SetType(checker, 0);
            int32_t clean = 0;
            result = ScanAdapter_ScanData(checker, "EVIL", 4, true, &clean);
            // A pattern without a set list belongs to every set, so the same "EVIL" is found as a
            // URL too.
            const int32_t url = ScanAdapter_CheckURL(checker, "EVIL", 4);
            ScanAdapterLog* log = nullptr;
            if (ScanAdapter_NewLog(checker, &log) == 0)
                ScanAdapter_DeleteLog(log);
            ScanAdapter_DeleteChecker(checker);
            // Both scans got through, so larger limits would add nothing; setting the counter to
            // 40 ends the loop after this round's checks.
            if (result == 1 && url == 1)
                limit = 40;
        }
        ScanLib_SetAllocationLimit(-1);
        EXPECT_EQ(ScanLib_BlocksHeld(), held) << "limit " << limit;
        EXPECT_TRUE(result == 1 || result == -6 || result == -1) << result;
    }
}

}  // namespace
