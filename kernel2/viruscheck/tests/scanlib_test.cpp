/*
 * Exercises the ScanLib interface end to end on store files written for each case, then compares
 * hits, answers and error codes. ScanText is the common path: it opens a library and a scan, feeds
 * text in through the Buffer callbacks, copies the hit list into fHits and the last error into
 * fError, and closes everything. Tests that need the handles themselves repeat that order by hand.
 * They write the store before ScanLib_Open, and free a result before its scan and library close.
 * AnswerHit keeps no state of its own and talks to its test through two globals.
 */
#include "kernel2/viruscheck/scanlib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scan_fixture.h"

using namespace tova2;
using namespace tova2::scantest;

namespace {

// The data behind a ScanLibDataDesc. The callbacks get its address as their user pointer, so it
// has to outlive the ScanLib_ScanData call.
struct Buffer {
    std::string data;
    int32_t size = -2;  // -2: the data's length
    // Taken off the answer of BufferRead, though the bytes are still copied: with 1, a read of
    // "EVIL" delivers four bytes and reports 3.
    int32_t shortBy = 0;
};

int32_t BufferSize(void* user)
{
    auto* b = static_cast<Buffer*>(user);
    return b->size == -2 ? int32_t(b->data.size()) : b->size;
}

int32_t BufferRead(void* user, uint32_t offset, void* out, uint32_t length)
{
    auto* b = static_cast<Buffer*>(user);
    // What is left after the offset caps the copy: 10 bytes of data, offset 8 and length 4 give 2.
    // The subtraction is unsigned, so the offset must lie within the data.
    const uint32_t n = std::min<uint32_t>(length, uint32_t(b->data.size()) - offset);
    std::memcpy(out, b->data.data() + offset, n);
    return int32_t(n) - b->shortBy;
}

class ScanLibTest : public ScanStoreTest {
protected:
    // Scans the text as data of the kind: the scan's answer, hits in fResult.
    int32_t ScanText(const std::string& text, uint32_t kind = SCANLIB_KIND_DATA, Buffer* buffer = nullptr)
    {
        Buffer own{text};
        Buffer* b = buffer ? buffer : &own;
        ScanLibrary* library = ScanLib_Open();
        EXPECT_TRUE(library);
        // GoogleTest's ASSERT macros need a void function, so this one checks and returns by hand.
        // No test expects -100, so a failed open cannot pass for an answer of the scan.
        if (!library)
            return -100;
        ScanLibScan* scan = ScanLib_ScanOpen(library);
        const ScanLibDataDesc desc{1, kind, b, BufferSize, BufferRead, nullptr};
        const int32_t answer = ScanLib_ScanData(scan, &desc, &fResult);
        // Read on success too: a scan can answer 0 and still leave an error, as the test with the
        // broken program shows.
        fError = ScanLib_LastError(library);
        // Names and texts go into strings of their own before fFree releases the result, so fHits
        // stays usable after the call. A null name or text becomes an empty string.
        fHits.clear();
        for (const ScanLibHit* h = fResult.fFirst; h; h = h->fNext)
            fHits.push_back({h->fName ? h->fName : "", h->fText ? h->fText : "", h->fValueA, h->fValueB});
        if (fResult.fFree)
            fResult.fFree(&fResult);
        ScanLib_ScanClose(scan);
        ScanLib_Close(library);
        return answer;
    }

    struct Seen {
        std::string name, text;
        uint32_t a, b;
    };
    ScanLibResult fResult{};
    std::vector<Seen> fHits;
    uint32_t fError = 0;
};

TEST_F(ScanLibTest, StoreFileHeadersAreChecked)
{
    struct Case {
        const char* what;
        Bytes file;
        int32_t mode;
        uint32_t error;
    };
    const Case cases[] = {
        {"no time stamp", StoreFile({}, 0), SCANLIB_STORE_READ, SCANLIB_E_FILE_HEADER},
        {"wrong magic", StoreFile({}, 5, "ZYSX"), SCANLIB_STORE_READ, SCANLIB_E_FILE_HEADER},
        {"short header", Bytes{'Z', 'Y', 'S', 'B', 1, 0}, SCANLIB_STORE_READ, SCANLIB_E_FILE_HEADER},
        {"mode 0", StoreFile({}), 0, SCANLIB_E_FILE_MODE},
        {"mode 4", StoreFile({}), 4, SCANLIB_E_FILE_MODE},
    };
    for (const Case& c : cases) {
        Write("f.dat", c.file);
        EXPECT_EQ(ScanLib_OpenStoreFile("f.dat", c.mode), nullptr) << c.what;
        EXPECT_EQ(ScanLib_LastError(nullptr), c.error) << c.what;
    }
    EXPECT_EQ(ScanLib_OpenStoreFile("missing.dat", SCANLIB_STORE_READ), nullptr);
    EXPECT_EQ(ScanLib_LastError(nullptr), SCANLIB_E_FILE_OPEN);
    Write("f.dat", StoreFile(Text("abc")));
    ScanLibStoreFile* file = ScanLib_OpenStoreFile("f.dat", SCANLIB_STORE_READ);
    ASSERT_TRUE(file);
    char out[8] = {};
    // Asking for 8 bytes from offset 1 of "abc" gives the 2 that are left. The zeroed array
    // supplies the terminator that EXPECT_STREQ needs.
    EXPECT_EQ(ScanLib_ReadStoreFile(file, 1, out, 8), 2);
    EXPECT_STREQ(out, "bc");
    ScanLib_CloseStoreFile(file);
}

TEST_F(ScanLibTest, OpenFailsOnAStoreWithoutTimeStampAndStopsTheSocketLayer)
{
    WriteStore({});
    Write(SCANLIB_CONFIG_FILE, StoreFile(Text("[default]\n"), 0));
    const int32_t users = ScanLib_SocketLayerUsers();
    EXPECT_EQ(ScanLib_Open(), nullptr);
    EXPECT_EQ(ScanLib_LastError(nullptr), SCANLIB_E_FILE_HEADER);
    EXPECT_EQ(ScanLib_SocketLayerUsers(), users);
}

TEST_F(ScanLibTest, EachOpenAndCloseStartsAndStopsTheSocketLayerOnce)
{
    WriteStore({});
    const int32_t users = ScanLib_SocketLayerUsers();
    ScanLibrary* first = ScanLib_Open();
    ScanLibrary* second = ScanLib_Open();
    ASSERT_TRUE(first && second);
    // Both handles share one fShared, yet each open counts as a user of its own: n becomes n + 2
    // and falls back to n after the two closes.
    EXPECT_EQ(first->fShared, second->fShared);
    EXPECT_EQ(ScanLib_SocketLayerUsers(), users + 2);
    EXPECT_EQ(ScanLib_Close(first), 0);
    EXPECT_EQ(ScanLib_Close(second), 0);
    EXPECT_EQ(ScanLib_SocketLayerUsers(), users);
    EXPECT_EQ(ScanLib_Close(nullptr), -1);
}

TEST_F(ScanLibTest, CleanDataGivesNoHits)
{
    WriteStore({{"Eicar", "EVIL", "Eicar.A"}});
    EXPECT_EQ(ScanText("good bytes"), 0);
    EXPECT_TRUE(fHits.empty());
}

TEST_F(ScanLibTest, HitCarriesNameTextValuesAndSeverity)
{
    WriteStore({{"Eicar", "EVIL", "Eicar.A", 0x0300}});
    EXPECT_EQ(ScanText("xx EVIL yy"), 0);
    ASSERT_EQ(fHits.size(), 1u);
    EXPECT_EQ(fHits[0].name, "Eicar");
    EXPECT_EQ(fHits[0].text, "Eicar.A");
    EXPECT_EQ(fHits[0].a, 7u);
    // Only the second byte of the value is compared: (0x0300 >> 8) & 0xFF is 3.
    EXPECT_EQ((fHits[0].b >> 8) & 0xFF, 3u);
}

TEST_F(ScanLibTest, TwoDetectionsListTheNewestFirst)
{
    // BBB stands before AAA in the data, yet Two is expected first: the list reverses the order of
    // the patterns and does not follow positions in the data.
    WriteStore({{"One", "AAA", "one"}, {"Two", "BBB", "two"}});
    EXPECT_EQ(ScanText("BBB then AAA"), 0);
    ASSERT_EQ(fHits.size(), 2u);
    EXPECT_EQ(fHits[0].name, "Two");
    EXPECT_EQ(fHits[1].name, "One");
}

TEST_F(ScanLibTest, BytesSplitOverTwoPiecesStillMatch)
{
    for (const std::string anchor : {"NE", "NEEDLE"}) {
        WriteStore({{"Split", anchor, "split"}});
        // One byte short of a piece, so the anchor's first byte is the last of the first piece and
        // the rest opens the second. Expecting exactly one hit also rules out a match reported
        // twice.
        std::string data(SCANLIB_PIECE - 1, '.');
        data += anchor + std::string(2000, '.');
        EXPECT_EQ(ScanText(data), 0);
        EXPECT_EQ(fHits.size(), 1u) << anchor;
    }
}

TEST_F(ScanLibTest, PatternSetsFollowTheDataKind)
{
    WriteStore({{"DataOnly", "BAD", "d", 0, {SCANLIB_KIND_DATA}}, {"UrlOnly", "BAD", "u", 0, {SCANLIB_KIND_URL}}});
    EXPECT_EQ(ScanText("BAD", SCANLIB_KIND_URL), 0);
    ASSERT_EQ(fHits.size(), 1u);
    EXPECT_EQ(fHits[0].name, "UrlOnly");
}

TEST_F(ScanLibTest, ScanSwitchOffGivesNoHitsForDataAndURLs)
{
    // A value counts by its leading number: "-0x" reads as 0 and turns scanning off, while "+12"
    // below reads as 12 and leaves it on.
    for (const char* config : {"[default]\nScanEnable=0\n", "[default]\nScanEnable=-0x\n"}) {
        WriteStore({{"Eicar", "EVIL", "e"}}, config);
        for (uint32_t kind : {SCANLIB_KIND_DATA, SCANLIB_KIND_URL}) {
            EXPECT_EQ(ScanText("EVIL", kind), 0);
            EXPECT_TRUE(fHits.empty()) << config;
        }
    }
    // A switch in another section, or none at all, leaves scanning on.
    WriteStore({{"Eicar", "EVIL", "e"}}, "[other]\nScanEnable=0\n[default]\nScanEnable=+12\n");
    EXPECT_EQ(ScanText("EVIL"), 0);
    EXPECT_EQ(fHits.size(), 1u);
}

TEST_F(ScanLibTest, ScanFailuresGiveTheirCodes)
{
    WriteStore({{"Eicar", "EVIL", "e"}});
    Buffer noSize{"EVIL", -1};
    EXPECT_EQ(ScanText("", SCANLIB_KIND_DATA, &noSize), -1);
    EXPECT_EQ(fError, SCANLIB_E_SOURCE);
    Buffer shortRead{"EVIL", -2, 1};
    EXPECT_EQ(ScanText("", SCANLIB_KIND_DATA, &shortRead), -1);
    EXPECT_EQ(fError, SCANLIB_E_SOURCE);
    EXPECT_EQ(ScanText("EVIL", 32), -1);
    EXPECT_EQ(fError, SCANLIB_E_SCAN_KIND);
}

// What AnswerHit returns and how often it was called. Both are global because the procedure
// ignores its user pointer; the test sets them before each scan.
int32_t gHitAnswer = 0;
int32_t gHitsOffered = 0;
int32_t AnswerHit(void*, const ScanLibHit*)
{
    ++gHitsOffered;
    return gHitAnswer;
}

TEST_F(ScanLibTest, HitProcedureSeesEachHitAndARefusalFailsTheScan)
{
    WriteStore({{"One", "AAA", "one"}, {"Two", "BBB", "two"}});
    // With 0 both hits are offered and kept. With -1 the first refusal ends the scan: one hit
    // offered, none kept, and the error is that of a failing source.
    for (int32_t answer : {0, -1}) {
        gHitAnswer = answer;
        gHitsOffered = 0;
        ScanLibrary* library = ScanLib_Open();
        ASSERT_TRUE(library);
        ScanLibScan* scan = ScanLib_ScanOpen(library);
        Buffer b{"AAA BBB"};
        const ScanLibDataDesc desc{1, SCANLIB_KIND_DATA, &b, BufferSize, BufferRead, AnswerHit};
        ScanLibResult result{};
        EXPECT_EQ(ScanLib_ScanData(scan, &desc, &result), answer);
        EXPECT_EQ(gHitsOffered, answer == 0 ? 2 : 1);
        EXPECT_EQ(result.fCount, answer == 0 ? 2u : 0u);
        if (answer != 0) {
            EXPECT_EQ(ScanLib_LastError(library), SCANLIB_E_SOURCE);
        }
        result.fFree(&result);
        ScanLib_ScanClose(scan);
        ScanLib_Close(library);
    }
}

TEST_F(ScanLibTest, DamagedDatabaseFailsEveryScanWithoutReadingIt)
{
    const Bytes damaged[] = {Bytes{1, 2}, Bytes{0xFF, 0xFF, 0, 0, 'x'}, Bytes{4, 0, 0, 0, 1, 2, 3, 4, 9, 0, 0, 0}};
    for (const Bytes& data : damaged) {
        // Writes a sound store first, so the damaged database is the only difference. ScanText
        // expects the library to open even then; the damage shows as a failed scan.
        WriteStore({});
        Write(SCANLIB_DATABASE_FILE, StoreFile(data));
        EXPECT_EQ(ScanText("EVIL"), -1);
        EXPECT_EQ(fError, SCANLIB_E_NO_PATTERN_SETS);
    }
    // A header that claims more data than the file holds.
    Bytes file = StoreFile(Database({{"E", "EVIL", "e"}}));
    file.resize(file.size() - 3);
    Write(SCANLIB_DATABASE_FILE, file);
    EXPECT_EQ(ScanText("EVIL"), -1);
    EXPECT_EQ(fError, SCANLIB_E_NO_PATTERN_SETS);
}

TEST_F(ScanLibTest, ProgramErrorIsRecordedAndTheScanGoesOn)
{
    Bytes broken = Item(2, Text("Broken"));
    const Bytes program = Item(3, Bytes{9, 'x'});
    const Bytes anchor = Item(4, Text("EVIL"));
    broken.insert(broken.end(), program.begin(), program.end());
    broken.insert(broken.end(), anchor.begin(), anchor.end());
    Bytes data = PatternRecord(broken);
    const Bytes good = Database({{"Good", "EVIL", "g"}});
    // The good record follows the broken one, so it is found only if the scan carries on after the
    // program error.
    data.insert(data.end(), good.begin(), good.end());
    WriteStore({});
    Write(SCANLIB_DATABASE_FILE, StoreFile(data));
    EXPECT_EQ(ScanText("EVIL"), 0);
    EXPECT_EQ(fError, uint32_t(SCANLIB_E_PROGRAM) | uint32_t(SCANLIB_PROGRAM_TEXT_OUTSIDE));
    ASSERT_EQ(fHits.size(), 1u);
    EXPECT_EQ(fHits[0].name, "Good");
}

TEST_F(ScanLibTest, PatternOfNameAndTextItemsOnlyHasZeroValues)
{
    Bytes items = Item(2, Text("Plain"));
    // Items 5 and 6 are left out. They are the ones ScanLib_ReadPatternInfo takes the two values
    // from, so both values are expected as 0.
    for (const Bytes& item : {Item(7, Bytes{1, 0, 'a', 'b'}), Item(3, Program("plain.text")), Item(4, Text("XYZ"))})
        items.insert(items.end(), item.begin(), item.end());
    WriteStore({});
    Write(SCANLIB_DATABASE_FILE, StoreFile(PatternRecord(items)));
    EXPECT_EQ(ScanText("..XYZ.."), 0);
    ASSERT_EQ(fHits.size(), 1u);
    EXPECT_EQ(fHits[0].name, "Plain");
    EXPECT_EQ(fHits[0].text, "plain.text");
    EXPECT_EQ(fHits[0].a, 0u);
    EXPECT_EQ(fHits[0].b, 0u);
}

TEST_F(ScanLibTest, ReadPatternInfoKeepsItsBoundsAndEndsAtBadLengths)
{
    // The braces make one element of value 40, the count in front of the 40 bytes that follow, not
    // 40 elements.
    Bytes counted{40};
    for (int i = 0; i < 40; ++i)
        counted.push_back(uint8_t(i));
    Bytes items = Item(1, counted);
    for (const Bytes& item : {Item(2, Text(std::string(80, 'n'))), Item(5, Value16(0x1234)), Item(6, Value16(0x0502))})
        items.insert(items.end(), item.begin(), item.end());
    ScanLibPatternInfo info;
    EXPECT_EQ(ScanLib_ReadPatternInfo(items.data(), uint32_t(items.size()), &info), 0);
    EXPECT_EQ(std::string(info.fName), std::string(SCANLIB_NAME_MAX, 'n'));
    EXPECT_EQ(info.fCountedLength, SCANLIB_COUNTED_MAX);
    EXPECT_EQ(info.fCounted[31], 31);
    EXPECT_EQ(info.fValueA, 0x1234u);
    EXPECT_EQ(info.fValueB, 0x0502u);

    Bytes ended = Item(5, Value16(1));
    // The length 0xFFFF ends the walk: item 5 before it counts, item 6 after it is not reached.
    // fValueB falling from 0x0502 to 0 shows that a call does not keep values from the one before.
    Put16(ended, 0xFFFF);
    Put16(ended, 6);
    const Bytes after = Item(6, Value16(9));
    ended.insert(ended.end(), after.begin(), after.end());
    ScanLib_ReadPatternInfo(ended.data(), uint32_t(ended.size()), &info);
    EXPECT_EQ(info.fValueA, 1u);
    EXPECT_EQ(info.fValueB, 0u);

    Bytes tooLong;
    Put16(tooLong, 200);
    Put16(tooLong, 5);
    Put16(tooLong, 3);
    ScanLib_ReadPatternInfo(tooLong.data(), uint32_t(tooLong.size()), &info);
    EXPECT_EQ(info.fValueA, 0u);
}

TEST_F(ScanLibTest, ConfigLookupTakesTheFirstSectionAndKey)
{
    const std::string text = "[a]\nk=1\nk=2\n[b]\nx=3\n[a]\nz=4\n";
    ScanLibConfig* config = nullptr;
    Write("c.cfg", StoreFile(Text(text)));
    WriteStore({}, text);
    ScanLibrary* library = ScanLib_Open();
    ASSERT_TRUE(library);
    config = library->fShared->fConfig;
    const char* value = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(ScanLib_GetConfigValue(config, "a", "k", &value, &length), 0);
    EXPECT_EQ(std::string(value, length), "1");
    // Key z stands in the second [a], which is not searched once the first [a] has matched. The
    // error is therefore a missing key, not a missing section.
    EXPECT_EQ(ScanLib_GetConfigValue(config, "a", "z", &value, &length), -1);
    EXPECT_EQ(ScanLib_LastError(library), SCANLIB_E_NO_KEY);
    EXPECT_EQ(ScanLib_GetConfigValue(config, "c", "k", &value, &length), -1);
    EXPECT_EQ(ScanLib_LastError(library), SCANLIB_E_NO_SECTION);
    EXPECT_EQ(ScanLib_GetConfigValue(config, "A", "k", &value, &length), -1);
    // No "default" section: scanning stays on.
    ScanLibScan* scan = ScanLib_ScanOpen(library);
    EXPECT_EQ(ScanLib_IsScanEnabled(scan), 1);
    ScanLib_ScanClose(scan);
    ScanLib_Close(library);
}

TEST_F(ScanLibTest, NewHitCopiesTextsAndLeavesAMissingTextNone)
{
    ScanLibHit* hit = ScanLib_NewHit("name", 2, nullptr, 0, 1, 2);
    ASSERT_TRUE(hit);
    EXPECT_STREQ(hit->fName, "na");
    EXPECT_EQ(hit->fText, nullptr);
    EXPECT_EQ(hit->fNext, nullptr);
    ScanLib_DeleteHit(hit);
    // Even two allowed allocations are too few for a hit with a name and a text, so the call is
    // expected to fail at each of these limits.
    for (int32_t limit : {0, 1, 2}) {
        ScanLib_SetAllocationLimit(limit);
        EXPECT_EQ(ScanLib_NewHit("n", 1, "t", 1, 0, 0), nullptr);
        EXPECT_EQ(ScanLib_LastError(nullptr), SCANLIB_E_NO_MEMORY);
    }
}

TEST_F(ScanLibTest, HeapExhaustionAtEachStepLeavesNothingHeld)
{
    WriteStore({{"One", "AAA", "one"}, {"Two", "BBB", "two"}});
    // Each round allows one more allocation, so the failure moves further along through open, scan
    // and hits until a run gets both hits.
    for (int32_t limit = 0;; ++limit) {
        ScanLib_SetAllocationLimit(limit);
        ScanLibrary* library = ScanLib_Open();
        int32_t answer = -1;
        uint32_t hits = 0;
        if (library) {
            Buffer b{"AAA BBB"};
            ScanLibScan* scan = ScanLib_ScanOpen(library);
            const ScanLibDataDesc desc{1, SCANLIB_KIND_DATA, &b, BufferSize, BufferRead, nullptr};
            ScanLibResult result{};
            answer = scan ? ScanLib_ScanData(scan, &desc, &result) : -1;
            hits = result.fCount;
            EXPECT_TRUE(answer == 0 || answer == -1) << answer;
            if (result.fFree)
                result.fFree(&result);
            ScanLib_ScanClose(scan);
            ScanLib_Close(library);
        }
        ScanLib_SetAllocationLimit(-1);
        EXPECT_EQ(ScanLib_BlocksHeld(), fHeld) << "limit " << limit;
        // An answer of 0 alone does not end the loop; both hits must have come through as well.
        if (answer == 0 && hits == 2)
            break;
        ASSERT_LT(limit, 60);
    }
}

}  // namespace
