// Pay-per-view header values read from a response header, kept in the
// fixed record and written back as request lines; the downloader's reserve.
#include <string>

#include "package/brek2/package/tova_brekpdfpage.h"
#include "package/brek2/package/tova_downloader_ppv.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Drives the pay-per-view header code from response text to stored record and back to request
// lines. Parsing reports the values it finds as pointer and length pairs; setting copies values
// into one record whose shared buffer holds 159 bytes; writing turns a record into lines. An index
// from 0 to 8 ties these steps together, and the name lookups answer with the same index. The last
// test leaves headers aside and checks the downloader's reserve allocation and its session lookup.
std::string Span(const TPPVHeaderSpans& spans, int32_t index)
{
    return spans.fValue[index] ? std::string(spans.fValue[index], size_t(spans.fLength[index])) : "(none)";
}

// An index outside the record gives "(refused)", while a valid index with nothing stored gives an
// empty string, so the tests can tell the two apart.
std::string Value(const TPPVHeaderValues& values, int32_t index)
{
    const char* bytes = nullptr;
    int32_t length = -1;
    if (!TPPVHeaderValues_Get(&values, index, &bytes, &length))
        return "(refused)";
    return std::string(bytes, size_t(length));
}

class PPVHeaderValuesTest : public Tova2MemoryTest {};

TEST_F(PPVHeaderValuesTest, TheNineHeadersAreReadInAnyCaseWithoutTheirBlanks)
{
    // One trap to a line: a lower-case name, blanks on both sides of a value, a repeated header
    // whose later value wins, a tab for a blank, and X-ET, which is merely the start of known
    // names and must not match.
    const std::string header = "HTTP/1.1 200 OK\r\n"
                               "Content-Type: text/html\r\n"
                               "x-etresult: ok\r\n"
                               "X-ETCID:   c-1  \r\n"
                               "X-ETPID: first\r\n"
                               "X-ETPID: second\r\n"
                               "X-ETKIND:\t7\r\n"
                               "X-ET: nothing\r\n"
                               "\r\n";
    TPPVHeaderSpans spans;
    tova_bool ok = tova_false;
    TPPVHeaderValues_Parse(header.data(), int32_t(header.size()), &spans, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Span(spans, TOVA_PPV_ETRESULT), "ok");
    EXPECT_EQ(Span(spans, TOVA_PPV_ETCID), "c-1");
    EXPECT_EQ(Span(spans, TOVA_PPV_ETPID), "second");
    EXPECT_EQ(Span(spans, TOVA_PPV_ETKIND), "7");
    // ETRESULT is index 0 and ETKIND index 8, and the other two headers sent take 1 and 2, so 3 to
    // 7 are the absent ones and must come back null.
    for (int32_t i : {3, 4, 5, 6, 7})
        EXPECT_EQ(Span(spans, i), "(none)") << i;

    const struct {
        const char* fHeader;
        bool fOK;
    } results[] = {{"X-ETRESULT: NG\r\n", false}, {"X-ETRESULT: OKAY\r\n", false}, {"Server: x\r\n", false},
                   {"X-ETRESULT: Ok\r\n", true}};
    for (const auto& r : results) {
        // The flag starts as the opposite of the expected answer, so the parser has to write it
        // for failure as well as for success. OKAY fails because the whole value is compared, and
        // a header without a result fails too.
        ok = !r.fOK;
        TPPVHeaderValues_Parse(r.fHeader, int32_t(std::string(r.fHeader).size()), &spans, &ok);
        EXPECT_EQ(bool(ok), r.fOK) << r.fHeader;
    }
    TPPVHeaderValues_Parse(header.data(), int32_t(header.size()), &spans, nullptr);  // no flag asked for
}

TEST_F(PPVHeaderValuesTest, ValuesAreMovedUpAsOneGrowsAndRefusedWhenTheBufferIsFull)
{
    TPPVHeaderValues values{};
    // Indexes are filled out of order (2, 5, then 0), so a later value has to find room without
    // damaging those already stored.
    EXPECT_TRUE(TPPVHeaderValues_Set(&values, 2, "ccc", 3));
    EXPECT_TRUE(TPPVHeaderValues_Set(&values, 5, "ff", 2));
    EXPECT_TRUE(TPPVHeaderValues_Set(&values, 0, "a", 1));
    EXPECT_EQ(Value(values, 0), "a");
    EXPECT_EQ(Value(values, 2), "ccc");
    EXPECT_EQ(Value(values, 5), "ff");
    EXPECT_TRUE(TPPVHeaderValues_Set(&values, 2, "c", 1));  // a shorter value leaves a gap
    EXPECT_EQ(Value(values, 2), "c");
    EXPECT_EQ(Value(values, 5), "ff");
    EXPECT_FALSE(TPPVHeaderValues_Set(&values, 9, "x", 1));
    EXPECT_FALSE(TPPVHeaderValues_Set(&values, -1, "x", 1));
    EXPECT_EQ(Value(values, 9), "(refused)");

    // Nine values of 20 bytes: 140 bytes are used after index 6, and 20 more exceed 159.
    const std::string twenty(20, 'v');
    TPPVHeaderSpans spans{};
    for (int32_t i = 0; i < TOVA_PPV_HEADER_COUNT; ++i) {
        spans.fValue[i] = twenty.data();
        spans.fLength[i] = 20;
    }
    // Fills the even indexes alone, 25 bytes in all. The odd ones stay null, and SetAll must store
    // them as empty values and still succeed.
    TPPVHeaderSpans shortSpans{};
    for (int32_t i = 0; i < TOVA_PPV_HEADER_COUNT; i += 2) {
        shortSpans.fValue[i] = twenty.data();
        shortSpans.fLength[i] = 5;
    }
    TPPVHeaderValues_Clear(&values);
    EXPECT_TRUE(TPPVHeaderValues_SetAll(&values, &shortSpans));
    EXPECT_EQ(Value(values, 8), "vvvvv");
    EXPECT_EQ(Value(values, 7), "");
    // The count of free bytes below holds only for an empty record, so the short values have to go
    // first.
    TPPVHeaderValues_Clear(&values);
    // SetAll is not all or nothing: it returns false, yet indexes 0 to 6 keep their 20 bytes and
    // the two that did not fit stay empty.
    EXPECT_FALSE(TPPVHeaderValues_SetAll(&values, &spans));
    for (int32_t i = 0; i <= 6; ++i)
        EXPECT_EQ(Value(values, i), twenty) << i;
    EXPECT_EQ(Value(values, 7), "");
    EXPECT_EQ(Value(values, 8), "");
    // A refused Set must leave the record as it was, so its whole memory is compared with a copy
    // taken before the call.
    const TPPVHeaderValues before = values;
    EXPECT_FALSE(TPPVHeaderValues_Set(&values, 8, twenty.data(), 20));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&before), sizeof before),
              std::string(reinterpret_cast<const char*>(&values), sizeof values));
    // 140 bytes in use plus 19 is exactly 159, the largest total accepted; the 20 bytes refused
    // above would have made 160.
    EXPECT_TRUE(TPPVHeaderValues_Set(&values, 8, twenty.data(), 19));  // 159 bytes in all
    // A full buffer still takes a value of the length it replaces.
    EXPECT_TRUE(TPPVHeaderValues_Set(&values, 3, "0123456789abcdefghij", 20));
    EXPECT_EQ(Value(values, 3), "0123456789abcdefghij");
    EXPECT_EQ(Value(values, 4), twenty);
}

TEST_F(PPVHeaderValuesTest, TheSharedNameTableKnowsOnlyTheNine)
{
    EXPECT_STREQ(BREKUtil_PPVHeaderName(8), "X-ETKIND");
    EXPECT_EQ(BREKUtil_PPVHeaderName(9), nullptr);
    EXPECT_EQ(BREKUtil_PPVHeaderName(-1), nullptr);
    EXPECT_EQ(BREKUtil_PPVHeaderIndex("x-etpth", 7), 6);
    // The first seven characters are a known name, but the length takes in the S as well, so a
    // prefix is not enough for a match.
    EXPECT_EQ(BREKUtil_PPVHeaderIndex("X-ETPTHS", 8), -1);
    EXPECT_EQ(BREKUtil_PPVHeaderIndex(nullptr, 4), -1);
}

TEST_F(PPVHeaderValuesTest, WritingGivesOneLinePerValueInIndexOrder)
{
    const struct {
        const char* fName;
        // Indexes in the order they are set, ended by -1. The value carries the position in this
        // list, so in the second case ETKIND is set first as v0 and still comes last in the text.
        int32_t fIndexes[3];
        const char* fText;
    } cases[] = {
        {"only the content id", {TOVA_PPV_ETCID, -1, -1}, "X-ETCID: v0\r\n"},
        {"three in index order", {TOVA_PPV_ETKIND, TOVA_PPV_ETRESULT, TOVA_PPV_ETLD},
         "X-ETRESULT: v1\r\nX-ETLD: v2\r\nX-ETKIND: v0\r\n"},
        {"none", {-1, -1, -1}, ""},
    };
    for (const auto& c : cases) {
        TPPVHeaderValues values{};
        for (int32_t k = 0; k < 3 && c.fIndexes[k] >= 0; ++k) {
            const std::string v = "v" + std::to_string(k);
            ASSERT_TRUE(TPPVHeaderValues_Set(&values, c.fIndexes[k], v.data(), int32_t(v.size())));
        }
        TString text = String_NewCS("");
        ASSERT_NE(text, tova_vhandle_nil);
        TStringEditor editor;
        TStringEditor_Open(text, &editor);
        EXPECT_TRUE(TPPVHeaderValues_Write(&values, text, &editor));
        // The editor is closed before the text is locked and its length taken, so the check reads
        // the finished string.
        TStringEditor_Close(text, &editor);
        const std::string written(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
        tova2::tova_std_vhandle_unlock(text);
        EXPECT_EQ(written, c.fText) << c.fName;
        tova2::tova_std_vhandle_free(text);
    }
}

TEST_F(PPVHeaderValuesTest, TheNameTableFindsTheNineInAnyCaseAndNothingElse)
{
    const struct {
        const char* fName;
        int32_t fIndex;
    } names[] = {{"x-etkind", 8}, {"X-ETRESULT", 0}, {"X-EtRetry", 7}, {"X-ET", -1}, {"X-ETKINDS", -1}, {"", -1}};
    EXPECT_EQ(TPPVHeaderName_Find(nullptr, 8), nullptr);
    for (const auto& n : names) {
        // The find returns a table entry or null; the entry's fID is the header index, and -1
        // stands here for null.
        const tova2::TToken* token = TPPVHeaderName_Find(n.fName, int32_t(std::string(n.fName).size()));
        EXPECT_EQ(token ? token->fID : -1, n.fIndex) << n.fName;
    }
}

TEST_F(PPVHeaderValuesTest, TheDownloaderHoldsItsReserveAndFindsOnlyItsSessionsURLs)
{
    TPPVDownloader downloader;
    EXPECT_EQ(TPPVDownloader_Initialize(&downloader, nullptr, nullptr), TOVA_E_OK);
    EXPECT_NE(downloader.fReservedMemory, nullptr);
    const TFixedString a = FixedString_NewCS("http://h/a");
    const TFixedString b = FixedString_NewCS("http://h/b");
    EXPECT_EQ(TPPVDownloader_FindSession(&downloader, a), nullptr);  // no session
    // A session made on the stack that lists one URL, a. Looking up b must therefore fail even
    // though a session is present.
    TPPVSession session{&a, 1};
    downloader.fSession = &session;
    EXPECT_EQ(TPPVDownloader_FindSession(&downloader, a), &session);
    EXPECT_EQ(TPPVDownloader_FindSession(&downloader, b), nullptr);
    // The session is detached before Finalize, so the downloader is not torn down while pointing
    // at a stack object.
    downloader.fSession = nullptr;
    TPPVDownloader_Finalize(&downloader);
    EXPECT_EQ(downloader.fReservedMemory, nullptr);
    TFixedString_Delete(a);
    TFixedString_Delete(b);

    // Makes the first allocation fail, which is the reserve; the 0 below turns the failing off
    // again. Finalize must then cope with a reserve that is null.
    TovaFailAllocationAt(1);
    TPPVDownloader_Initialize(&downloader, nullptr, nullptr);
    TovaFailAllocationAt(0);
    EXPECT_EQ(downloader.fReservedMemory, nullptr);
    TPPVDownloader_Finalize(&downloader);
}

}  // namespace
