// The viewer's byte-range requests: the batch budget, the data limit with
// its purge permission, the byte the kit missed, structure readiness, and
// the opening's states with the host's answers.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tova_docjoin_test_support.h"
#include "tova_scatter_test_support.h"

#include "../tova_docjoin.h"
#include "../tova_pdfutil_glue.h"
#include "../tova_pdfutil_range.h"
#include "../tova_pdfutil_run.h"

namespace tova2 {
namespace {

// Length of the script's table of page bytes; the glue below refuses a page number outside it.
constexpr int32_t kScriptPages = 8;

// The glue's answers as the test gives them, for what no document made
// here reaches: the opening's every error code (a handler other than
// "Standard", kit errors, a page table that cannot be built), a first page
// beyond the data limit, and what the glue keeps to itself (its cache marks,
// its relayouts). The tests of what real documents reach use the glue.
struct ScriptedDoc {
    int32_t fXRefOffset = 0;      // of the main cross-reference, -1 unknown
    int32_t fFirstPageSize = 0;   // bytes of the first page, negative unknown
    int32_t fRefreshes = 0;
    tova_bool fDocValid = tova_false;
    // The bytes of each structure and page, an empty range none.
    TByteRange fHintTable{}, fNamedDests{}, fLogStruct{}, fInfoDict{};
    TByteRange fPageBytes[kScriptPages]{};
    TByteRange fFirstPageBytes{};
    int32_t fFirstPageSize0Result = 0;  // what learning the first-page size answers
    int32_t fOpenResult = 0;            // what opening answers; 0 opens
    tova_bool fOpenedFirstPageOnly = tova_false;
    int32_t fOpenActionResult = 0;
    int32_t fFirstPage = 0;    // "P", -1 unknown
    int32_t fPageCount = 0;
    int32_t fBuildResult = 0;  // what building the page table answers
    int32_t fBuiltFrom = 0;    // the page it was last built from
    int32_t fCacheHigh = 0, fCacheLow = 0;

    // The glue's entries are plain functions, and the script is not among their arguments, so they
    // find it here. The fixture sets it before a test and clears it afterwards; one script is in
    // use at a time.
    static ScriptedDoc* sInUse;
    static const TPDFUtilGlue kGlue;
};

ScriptedDoc* ScriptedDoc::sInUse = nullptr;

ScriptedDoc& Script() { return *ScriptedDoc::sInUse; }

// An empty range adds nothing and still succeeds, which is how a script says that a structure does
// not exist. An insertion that fails is told as a memory failure.
int32_t AddBytes(const TByteRange& range, TByteRangeList* list)
{
    if (range.len <= 0) return TOVA_E_OK;
    return TByteRangeList_Insert(list, &range) ? TOVA_E_OK : TOVA_E_NOMEM;
}

// Filled by position, so the lambdas must keep the order of the members of TPDFUtilGlue. Several
// have the same signature, and the compiler would not notice two of them swapped. The document
// argument is ignored throughout; all answers come from the script.
const TPDFUtilGlue ScriptedDoc::kGlue = {
    [](TDocJoin*) { return Script().fXRefOffset; },
    [](TDocJoin*) { return Script().fFirstPageSize; },
    [](TDocJoin*) { return Script().fDocValid; },
    [](TDocJoin*, int32_t, TByteRangeList* list) { return AddBytes(Script().fHintTable, list); },
    [](TDocJoin*, int32_t page, TByteRangeList* list) -> int32_t {
        // Checked before the table is indexed, so that a wild page number gives an error instead
        // of a read outside the array.
        if (page < 0 || page >= kScriptPages) return TOVA_E_GENERIC;
        return AddBytes(Script().fPageBytes[page], list);
    },
    [](TDocJoin*, TByteRangeList* list) { return AddBytes(Script().fNamedDests, list); },
    [](TDocJoin*, TByteRangeList* list) { return AddBytes(Script().fLogStruct, list); },
    [](TDocJoin*, TByteRangeList* list) { return AddBytes(Script().fInfoDict, list); },
    [](TDocJoin*, TScatterContent*, int32_t* out_size) {
        *out_size = Script().fFirstPageSize;
        return Script().fFirstPageSize0Result;
    },
    [](TDocJoin*, TScatterContent*, TByteRangeList* list) { return AddBytes(Script().fFirstPageBytes, list); },
    [](TDocJoin*, TScatterContent*, const char*, tova_bool first_page_only) -> int32_t {
        // A failed opening returns before the document is marked valid; only a successful one
        // records whether just the first page was opened.
        if (Script().fOpenResult != TOVA_E_OK) return Script().fOpenResult;
        Script().fDocValid = tova_true;
        Script().fOpenedFirstPageOnly = first_page_only;
        return TOVA_E_OK;
    },
    [](TDocJoin*) { return Script().fOpenActionResult; },
    [](TDocJoin*) { return Script().fFirstPage; },
    [](TDocJoin*) { return Script().fPageCount; },
    [](TDocJoin*, int32_t page) {
        Script().fBuiltFrom = page;
        return Script().fBuildResult;
    },
    [](int32_t high, int32_t low) {
        Script().fCacheHigh = high;
        Script().fCacheLow = low;
    },
    [](TDocJoin*) { ++Script().fRefreshes; },
};

class PDFUtilRangeTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The script is in place before the glue that reads it, so no entry can run with a null
        // script.
        ScriptedDoc::sInUse = &fScript;
        PDFUtil_SetGlue(&ScriptedDoc::kGlue);
        fNet = new ScriptedNet;
        fViewer = TPDFUtil_New();
        ASSERT_NE(fViewer, nullptr);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        TScatterContent_SetURL(fCache, FixedString_NewCS("http://example.test/doc.pdf"));
        // Length of the document as far as the store knows; ranges asked beyond it are cut at byte
        // 999999.
        TScatterContent_SetContentLength(fCache, 1000000);
        fViewer->fScatterContent = fCache;
        // An empty document is enough here: the scripted glue never looks at it, and only the
        // progress map is read from it.
        fViewer->fDoc = &fDoc;
        fViewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_RANGE;
        // No limit on a batch unless a test sets one, so that a request shows all the bytes
        // wanted.
        fViewer->fRmax = TOVA_INT_MAX;
        fScript.fXRefOffset = 500000;
        fScript.fFirstPageSize = 5000;
        ASSERT_TRUE(TByteRangeList_Init(&fList));
    }
    void TearDown() override
    {
        TByteRangeList_Tidy(&fList);
        // The fixture owns the store and the document, so both are taken from the viewer before it
        // is deleted; the store is then deleted once, by the fixture.
        fViewer->fScatterContent = nullptr;
        fViewer->fDoc = nullptr;
        TPDFUtil_Delete(fViewer);
        TScatterContent_Delete(fCache);
        delete fNet;
        PDFUtil_SetGlue(nullptr);
        ScriptedDoc::sInUse = nullptr;
        Tova2MemoryTest::TearDown();
    }
    void Want(int32_t off, int32_t len)
    {
        const TByteRange range{off, len};
        ASSERT_NE(TByteRangeList_Insert(&fList, &range), tova_pix_nil);
    }
    // Ends what was asked so far, so that a case starts with nothing sent.
    void Forget()
    {
        // The store ends its requests first, while their contents are still held in the script's
        // list; only then are those references released and the list emptied.
        TScatterContent_FinishAll(fCache);
        for (ScriptedRequest& r : ScriptedNet::sOpened) TContent_Release(r.content);
        ScriptedNet::sOpened.clear();
    }
    std::string Asked() const
    {
        // Joins the requests with a blank between them, so comparing with one \"bytes=\" text also
        // checks that just one request was opened.
        std::string all;
        for (const ScriptedRequest& r : ScriptedNet::sOpened) all += (all.empty() ? "" : " ") + r.range;
        return all;
    }

    // The glue's progress map of the viewer's document.
    int32_t Bar(int32_t cell) { return TDocJoin_DebugBar(&fDoc)[cell]; }

    ScriptedNet* fNet = nullptr;
    ScriptedDoc fScript;
    TPDFUtil* fViewer = nullptr;
    TScatterContent* fCache = nullptr;
    TDocJoin fDoc{};
    TByteRangeList fList{};
};

// A linearised document of a million bytes made here and opened by the
// kit: the hint table in the second block, a page every 25 blocks, the
// structures at the end, each object followed closely by a small one so
// that its bytes end inside its last block. The first page ends ("E") where
// the layout says, else after the first page's object; the main
// cross-reference lies where it says, else at the end.
struct KitLayout {
    size_t fFirstPageEnd = 0;
    size_t fMainXRef = 0;
};
constexpr size_t kReadyLength = 1000000;
// A page starts every 25 blocks of 4096 bytes, the first at 102400 and the eighth at 819200. The
// structures that follow also start on block limits, blocks 220, 232 and 242, so the expected
// ranges begin exactly at the objects.
constexpr size_t kPageStride = 102400;
constexpr size_t kNamedDestsAt = 901120, kLogStructAt = 950272, kInfoAt = 991232;

// Objects 4 to 11 are the pages, 12 the named destinations, 13 the
// structure root, 14 the information; 15 on follow each. The main
// cross-reference ends the file; the first page's lists every object. The
// second pass writes the offsets of the first, every number ten digits wide.
std::string KitDocument(const KitLayout& layout, const std::vector<size_t>& before, std::vector<size_t>* out_offsets)
{
    struct Placed {
        int num;
        std::string body;
        size_t at;
    };
    std::vector<Placed> placed;
    int filler = 15;
    // Adds an object and a small follower that marks where its bytes end. Page 2 is object 6 at
    // 307200 with its follower at 313200; rounded to blocks, its bytes are 307200 to 315391, the
    // range the readiness tests expect.
    const auto place = [&](int num, const std::string& body, size_t at, size_t follower) {
        placed.push_back({num, body, at});
        placed.push_back({filler++, "<</F 1>>", at + follower});
    };
    for (int page = 0; page < 8; ++page)
        place(4 + page, "<</Type/Page/Parent 3 0 R/MediaBox[0 0 200 300]>>", kPageStride * size_t(page + 1), 6000);
    place(12, "<</A[4 0 R/Fit]>>", kNamedDestsAt, 2000);
    place(13, "<</Type/StructTreeRoot>>", kLogStructAt, 2000);
    place(14, "<</Title(t)>>", kInfoAt, 2000);
    // Eleven objects were placed, each with a follower, so the numbers run to 25 and count is 26.
    // The offsets get one more slot, index 26, which holds the place of the main cross-reference.
    const int count = filler;
    std::vector<size_t> offsets(size_t(count) + 1, 0);
    // In the first pass nothing is known yet and every offset reads as 0. As numbers are written
    // ten digits wide, the text has the same length in both passes and the offsets found in the
    // first hold in the second.
    const auto at = [&](size_t index) { return index < before.size() ? before[index] : 0; };
    std::string doc = "%PDF-1.4\n";
    offsets[1] = doc.size();
    doc += "1 0 obj\n<</Linearized 1/L " + TenDigits(kReadyLength) + "/H[" + TenDigits(4096) + " " + TenDigits(4096) +
           "]/O 4/E " + TenDigits(layout.fFirstPageEnd ? layout.fFirstPageEnd : at(15)) + "/N 8/T " + TenDigits(at(size_t(count))) + "/P 0>>\nendobj\n";
    // The closing startxref points here, to the table that lists every object; its Prev leads on
    // to the main cross-reference.
    const size_t first_xref = doc.size();
    doc += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
    for (int num = 1; num < count; ++num) doc += TenDigits(at(size_t(num))) + " 00000 n \n";
    doc += "trailer\n<</Size " + std::to_string(count) + "/Root 2 0 R/Info 14 0 R/Prev " +
           TenDigits(at(size_t(count))) + ">>\nstartxref\n0\n%%EOF\n";
    const auto object = [&](int num, const std::string& body) {
        offsets[size_t(num)] = doc.size();
        doc += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    };
    object(2, "<</Type/Catalog/Pages 3 0 R/Dests 12 0 R/StructTreeRoot 13 0 R>>");
    object(3, "<</Type/Pages/Kids[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R]/Count 8>>");
    // Fills up to an exact offset with a PDF comment, which a reader skips. A gap of 6 becomes a
    // percent sign, four blanks and a newline. A gap of 1 is too short for that and gets a lone
    // newline, which also keeps the subtraction of 2 from wrapping.
    const auto pad_to = [&](size_t where) {
        if (where < doc.size()) {
            ADD_FAILURE() << "no room before " << where;
            return;
        }
        if (where - doc.size() == 1) doc += "\n";
        if (where > doc.size()) doc += "%" + std::string(where - doc.size() - 2, ' ') + "\n";
    };
    // Lists only the free entry 0; the real objects stand in the first table, so this one has a
    // fixed size that can be subtracted when it is placed at the end.
    const std::string main_xref =
        "xref\n0 1\n0000000000 65535 f \ntrailer\n<</Size " + std::to_string(count) + ">>\n";
    const std::string end = "startxref\n" + TenDigits(first_xref) + "\n%%EOF\n";
    // The main cross-reference, the trailer's "Prev".
    const auto put_main_xref = [&](size_t where) {
        pad_to(where);
        offsets[size_t(count)] = doc.size();
        doc += main_xref;
    };
    for (const Placed& p : placed) {
        // Puts the table before the first object that lies beyond it, once, since its offset is
        // then no longer 0. With 500000 it comes after the follower at 415600 and before the page
        // at 512000.
        if (layout.fMainXRef && !offsets[size_t(count)] && layout.fMainXRef < p.at) put_main_xref(layout.fMainXRef);
        pad_to(p.at);
        object(p.num, p.body);
    }
    // Placed so that the table and the closing lines end exactly at the file's length, leaving the
    // padding below nothing to add.
    if (!layout.fMainXRef) put_main_xref(kReadyLength - main_xref.size() - end.size());
    pad_to(kReadyLength - end.size());
    doc += end;
    *out_offsets = offsets;
    return doc;
}

// The viewer over the kit glue and a document of the layout.
class PDFUtilKitDocTest : public PDFUtilRangeTest {
protected:
    // A derived fixture overrides SetUp and calls SetUpWith with its own layout; the rest of the
    // preparation is shared.
    void SetUp() override { SetUpWith(KitLayout{}); }
    void SetUpWith(const KitLayout& layout)
    {
        PDFUtilRangeTest::SetUp();
        // The base fixture has just installed the scripted glue; null brings back the one that
        // asks the kit.
        PDFUtil_SetGlue(nullptr);
        ASSERT_EQ(DocJoin_Initialize(), 1);
        fHandle = DocJoin_New();
        ASSERT_NE(fHandle, nullptr);
        std::vector<size_t> offsets;
        // This pass is run only for its offsets; its text still has zeros in place of them and is
        // thrown away.
        KitDocument(layout, {}, &offsets);
        fBytes = KitDocument(layout, offsets, &offsets);
        ASSERT_EQ(fBytes.size(), kReadyLength);
        // All bytes are in the store before the kit opens the document, so the opening has nothing
        // to wait for.
        Present(0, int32_t(kReadyLength));
        ASSERT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
        ASSERT_EQ(TDocJoin_NumPages(fHandle), 8);
        // The kit keeps what it read of the tables; the viewer starts with no byte.
        TByteRangeList all;
        ASSERT_TRUE(TByteRangeList_Init(&all));
        for (int32_t page = 0; page < 8; ++page) EXPECT_EQ(TDocJoin_ByteRangeForPage(fHandle, page, &all), 0);
        EXPECT_EQ(TDocJoin_ByteRangeForHintTable(fHandle, -2, &all), 0);
        EXPECT_EQ(TDocJoin_ByteRangeForNamedDests(fHandle, &all), 0);
        EXPECT_EQ(TDocJoin_ByteRangeForLogicalStructure(fHandle, &all), 0);
        EXPECT_EQ(TDocJoin_ByteRangeForInfoDict(fHandle, &all), 0);
        TByteRangeList_Tidy(&all);
        // Empties the store, so the tests start with nothing received, although the kit can still
        // name the range of each page and structure.
        TScatterContent_Purge(fCache);
        fViewer->fDoc = fHandle;
    }
    void TearDown() override
    {
        // The viewer must not be left with the kit's document, which is deleted next. That happens
        // before the base fixture deletes the store the document was opened on.
        fViewer->fDoc = &fDoc;
        TDocJoin_Delete(fHandle);
        DocJoin_Finalize();
        PDFUtilRangeTest::TearDown();
    }
    // The document's bytes [off, off + len) come into the store.
    void Present(int32_t off, int32_t len)
    {
        // Works in blocks of 4096 counted from off, so callers pass a multiple of 4096 to keep the
        // blocks aligned. Blocks already present are left alone. The last one is cut at the file's
        // end: from 999424 only 576 bytes remain.
        for (int32_t at = off; at < off + len; at += 4096) {
            if (TScatterContent_FindBlock(fCache, at)) continue;
            const int32_t n = std::min<int32_t>(4096, std::min<int32_t>(off + len, int32_t(kReadyLength)) - at);
            ASSERT_TRUE(TScatterContent_AddBlock(fCache, at, n, fBytes.data() + at, tova_false));
        }
    }
    // The bytes asked for arrive.
    void Arrive()
    {
        // An asked range names its last byte inclusively, hence the 1 added for the length. The
        // bytes are stored before the requests are ended.
        for (const auto& [first, last] : AskedRanges()) Present(first, last - first + 1);
        Forget();
    }

    TDocJoin* fHandle = nullptr;
    std::string fBytes;
};

using PDFUtilReadyTest = PDFUtilKitDocTest;

// The first page ends at 5000, the main cross-reference lies half way.
class PDFUtilMissedByteTest : public PDFUtilKitDocTest {
protected:
    void SetUp() override
    {
        SetUpWith(KitLayout{5000, 500000});
        // Makes sure the kit really reads these two figures from the file made here, as the
        // expected ranges below are worked out from them.
        ASSERT_EQ(TDocJoin_XRefOffset(fHandle), 500000);
        ASSERT_EQ(TDocJoin_FirstPageSize(fHandle), 5000);
    }
};

TEST_F(PDFUtilRangeTest, ABatchStaysWithinItsBudgetInWholePages)
{
    struct Case {
        int32_t rmax;
        std::vector<std::pair<int32_t, int32_t>> wanted;
        const char* asked;
    };
    // A limit of 204800 is 50 whole pages and the first range uses it up; 10000 holds only two
    // pages, 8192 bytes. In the third case two ranges cost 4096 and 256 each, leaving 3584, less
    // than a page. In the last, the end is cut at the document's last byte.
    const Case cases[] = {
        {204800, {{0, 300000}, {400000, 1000}}, "bytes=0-204799"},
        {10000, {{0, 300000}}, "bytes=0-8191"},
        // 256 bytes a range: the third no longer fits a whole page of budget.
        {12288, {{0, 4096}, {8192, 4096}, {16384, 4096}}, "bytes=0-4095,8192-12287"},
        {TOVA_INT_MAX, {{0, 100}, {999000, 5000}}, "bytes=0-99,999000-999999"},
    };
    for (const Case& c : cases) {
        // Ends the earlier case's requests, as bytes already on their way would not be asked for
        // again.
        Forget();
        TByteRangeList_Tidy(&fList);
        ASSERT_TRUE(TByteRangeList_Init(&fList));
        fViewer->fRmax = c.rmax;
        fViewer->fFlag = 0;
        for (const auto& [off, len] : c.wanted) Want(off, len);
        EXPECT_EQ(TPDFUtil_RequestByteRange(fViewer, 0, &fList), -3) << c.asked;
        EXPECT_EQ(Asked(), c.asked);
        EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_REQUEST_SENT);
    }
}

TEST_F(PDFUtilRangeTest, OnlyMissingBytesAreAskedForAndOnlyWhenAllowed)
{
    TScatterContent_AddBlock(fCache, 0, 8192, nullptr, tova_false);
    Want(0, 8192);
    // 0 says that all the bytes are in and nothing was asked.
    EXPECT_EQ(TPDFUtil_RequestByteRange(fViewer, 1, &fList), 0);
    // The list now covers 0 to 12287, of which the first 8192 bytes are in the store; only the
    // remaining page is requested.
    Want(4096, 8192);
    EXPECT_EQ(TPDFUtil_RequestByteRange(fViewer, 1, &fList), -3);
    EXPECT_EQ(Asked(), "bytes=8192-12287");

    struct Case {
        uint32_t flag, option, abort_pending;
        int32_t result;
        uint32_t flag_after;
    };
    // A stopped viewer waits with -3, while a forbidden connection gives -1. The abort option
    // turns a pending destination or jump into an abort: the call is refused and the action flag
    // is left behind as its trace.
    const Case cases[] = {
        {TOVA_PDFUTIL_STOP_PROGRESS, 0, 0, -3, TOVA_PDFUTIL_STOP_PROGRESS},
        {TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION, 0, 0, -1, TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION},
        {TOVA_PDFUTIL_PENDING_DESTINATION, TOVA_PDFUTIL_OPTION_ABORT, 0, -1,
         TOVA_PDFUTIL_PENDING_DESTINATION | TOVA_PDFUTIL_ABORT_ACTION},
        {0, TOVA_PDFUTIL_OPTION_ABORT, TOVA_PDFUTIL_ABORT_PENDING_JUMP, -1, TOVA_PDFUTIL_ABORT_ACTION},
    };
    for (const Case& c : cases) {
        fViewer->fFlag = c.flag;
        fViewer->fOption = c.option;
        fViewer->fAbortPending = c.abort_pending;
        Want(20000, 100);
        EXPECT_EQ(TPDFUtil_RequestByteRange(fViewer, 0, &fList), c.result);
        EXPECT_EQ(fViewer->fFlag, c.flag_after);
    }
    // The one request is the one made before these cases; none of them reached the net.
    EXPECT_EQ(ScriptedNet::sOpened.size(), 1u);
}

TEST_F(PDFUtilRangeTest, TheDataLimitAsksToPurgeAndPurgesWhenPermitted)
{
    TScatterContent_AddBlock(fCache, 0, 6000, nullptr, tova_false);
    TScatterContent_AddBlock(fCache, 10000, 1000, nullptr, tova_true);  // pinned: stays
    fViewer->fDmax = 10000;
    // The store holds 7000 bytes; 5000 more would make 12000, over the limit of 10000, so the host
    // is asked and nothing is sent.
    Want(20000, 5000);
    EXPECT_EQ(TPDFUtil_RequestByteRange(fViewer, 0, &fList), -3);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_CONFIRM_PURGE);
    EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS);
    EXPECT_TRUE(ScriptedNet::sOpened.empty());

    // A refusal gives -1 instead of another question, and the store keeps its 7000 bytes.
    fViewer->fFlag = TOVA_PDFUTIL_PURGE_REFUSED;
    EXPECT_EQ(TPDFUtil_RequestByteRange(fViewer, 0, &fList), -1);
    EXPECT_EQ(TScatterContent_CurrentLength(fCache), 7000);

    // Even the purged store cannot take more than the limit.
    fViewer->fFlag = TOVA_PDFUTIL_PURGE_PERMITTED | TOVA_PDFUTIL_RECEIVED_ALL;
    TByteRangeList_Tidy(&fList);
    ASSERT_TRUE(TByteRangeList_Init(&fList));
    // After a purge the pinned 1000 bytes remain, and with 9500 more that is 10500, still over the
    // limit. The purge has been done by then, so the received flags are cleared too: the bytes
    // they vouched for are gone.
    Want(20000, 9500);
    fViewer->fLastNotify = 0;
    EXPECT_EQ(TPDFUtil_RequestByteRange(fViewer, 0, &fList), -1);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_ERROR_FULL_DATA);
    EXPECT_EQ(TScatterContent_CurrentLength(fCache), 1000);
    EXPECT_EQ(fViewer->fFlag & TOVA_PDFUTIL_RECEIVED_ALL, 0u);
    EXPECT_TRUE(ScriptedNet::sOpened.empty());

    // The store is back at 7000 bytes and the permission given above still holds. This time the
    // purge is enough: 1000 pinned and 5000 new bytes stay under 10000, so the request goes out.
    TScatterContent_AddBlock(fCache, 0, 6000, nullptr, tova_false);
    fViewer->fFlag |= TOVA_PDFUTIL_RECEIVED_HINTTABLE;
    TByteRangeList_Tidy(&fList);
    ASSERT_TRUE(TByteRangeList_Init(&fList));
    Want(20000, 5000);
    EXPECT_EQ(TPDFUtil_RequestByteRange(fViewer, 0, &fList), -3);
    EXPECT_EQ(Asked(), "bytes=20000-24999");
    EXPECT_EQ(TScatterContent_CurrentLength(fCache), 1000);
    EXPECT_EQ(fViewer->fFlag & TOVA_PDFUTIL_RECEIVED_ALL, 0u);
}

TEST_F(PDFUtilMissedByteTest, AMissedByteAsksForItsPageOfTheFileOrTheRest)
{
    struct Case {
        int32_t offset;
        int32_t rmax;
        const char* asked;
    };
    // The first page's 5000 bytes are rounded up to two blocks. Byte 70000 lies in block 17, from
    // 69632, and byte 600000 in block 146, from 598016. A limit of 100000 ends the last request at
    // 598016 + 100000 - 1, without rounding to a block.
    const Case cases[] = {
        {100, TOVA_INT_MAX, "bytes=0-8191"},           // inside the first page: all of it
        {0, TOVA_INT_MAX, "bytes=0-8191"},
        {5000, TOVA_INT_MAX, "bytes=4096-8191"},       // just past the first page: one page
        {70000, TOVA_INT_MAX, "bytes=69632-73727"},    // before the cross-reference: one page
        {600000, TOVA_INT_MAX, "bytes=598016-999999"},  // after it: up to the end
        {600000, 100000, "bytes=598016-698015"},
    };
    for (const Case& c : cases) {
        Forget();
        fViewer->fRmax = c.rmax;
        fViewer->fFlag = 0;
        PDFUtil_NotifyNoBlockProc(fViewer, c.offset);
        EXPECT_EQ(Asked(), c.asked) << c.offset;
        EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_REQUEST_SENT);
    }
    // A byte already on its way, or one outside the document, asks for nothing.
    fViewer->fFlag = 0;
    // The last case's request, 598016 to 698015, has not been ended and covers this byte. The next
    // two are the first byte past the document's end and one before its start.
    PDFUtil_NotifyNoBlockProc(fViewer, 600001);
    PDFUtil_NotifyNoBlockProc(fViewer, 1000000);
    PDFUtil_NotifyNoBlockProc(fViewer, -1);
    // While the glue itself is being called, a byte it lacks starts no request; in whole-content
    // mode none is started either.
    fViewer->fFlag = TOVA_PDFUTIL_IN_GLUE_CALL;
    PDFUtil_NotifyNoBlockProc(fViewer, 10);
    fViewer->fFlag = 0;
    fViewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_NO_RANGE;
    PDFUtil_NotifyNoBlockProc(fViewer, 10);
    EXPECT_EQ(ScriptedNet::sOpened.size(), 1u);
    EXPECT_EQ(fViewer->fFlag, 0u);
}

TEST_F(PDFUtilMissedByteTest, AMissedByteOverTheLimitStopsBeyondTheCrossReferenceElseAsks)
{
    // With 8192 bytes held, one more page makes 12288, over the limit of 10000. Purging could make
    // room for a page, so the host is asked for permission.
    TScatterContent_AddBlock(fCache, 0, 8192, nullptr, tova_false);
    fViewer->fDmax = 10000;
    PDFUtil_NotifyNoBlockProc(fViewer, 70000);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_CONFIRM_PURGE);
    EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS);
    EXPECT_NE(fViewer->fState, TOVA_PDFSTATE_DONE);

    fViewer->fFlag = 0;
    // The bytes from 598016 to the end are 401984, far over the limit even for an empty store. So
    // the host is told that the byte is out of range, and the viewer leaves range mode and is
    // done.
    PDFUtil_NotifyNoBlockProc(fViewer, 600000);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_CONFIRM_OUT_OF_RANGE);
    EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_DONE);
    EXPECT_EQ(fViewer->fModeFlag, 0u);
    // Leaving range mode would make the calls below do nothing, so the mode is put back by hand.
    fViewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_RANGE;

    // Permitted: a page fits once purged; the rest of the file never does.
    fViewer->fFlag = TOVA_PDFUTIL_PURGE_PERMITTED;
    fViewer->fState = 0;
    fViewer->fLastNotify = 0;
    PDFUtil_NotifyNoBlockProc(fViewer, 70000);
    EXPECT_EQ(Asked(), "bytes=69632-73727");
    // The purge has emptied the store, and the requested page has not arrived yet, so the length
    // is 0.
    EXPECT_EQ(TScatterContent_CurrentLength(fCache), 0);
    EXPECT_EQ(fViewer->fLastNotify, 0);
    PDFUtil_NotifyNoBlockProc(fViewer, 600000);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_CONFIRM_OUT_OF_RANGE);
    EXPECT_EQ(ScriptedNet::sOpened.size(), 1u);
}

// A response of the given status (and network error) to a range request.
struct Response {
    // Makes a content without the net and writes the status, and the network error if there is
    // one, into its spec, where the response procedure looks for them. It holds the content's
    // reference until the case ends.
    explicit Response(int32_t status, int32_t error = 0) : fContent(TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0))
    {
        TContentSpec_StoreStatus(fContent->fSpec, status);
        if (error) TContentSpec_StoreError(fContent->fSpec, error);
    }
    ~Response() { TContent_Release(fContent); }
    TContent* fContent;
};

TEST_F(PDFUtilRangeTest, ResponsesRedrawFallBackToWholeContentOrEndTheViewing)
{
    struct Case {
        uint32_t mode;
        int32_t status, error;
        uint32_t mode_after;
        int32_t state_after;
        int32_t notified, argument1;
        uint32_t flag_after;
    };
    constexpr uint32_t kRange = TOVA_PDFUTIL_MODEFLAG_RANGE;
    constexpr uint32_t kWhole = TOVA_PDFUTIL_MODEFLAG_NO_RANGE;
    constexpr uint32_t kPending = TOVA_PDFUTIL_REDRAW_PENDING;
    constexpr uint32_t kDirty = TOVA_PDFUTIL_DIRTY;
    constexpr uint32_t kStop = TOVA_PDFUTIL_STOP_PROGRESS;
    // A 206 draws the cut-short part again. A 200 or 416 means that ranges are not served, so the
    // viewer turns to the whole content. Any network error ends the viewing even with a good
    // status, as does a 404, and a status of -1 changes nothing.
    const Case cases[] = {
        {kRange, 206, 0, kRange, 0, 0, 0, kDirty},
        {kRange, 200, 0, kWhole, TOVA_PDFSTATE_NORANGE_CHECK_LENGTH, 0, 0, kPending | TOVA_PDFUTIL_RELAYOUT},
        {kRange, 416, 0, kWhole, TOVA_PDFSTATE_NORANGE_CHECK_LENGTH, 0, 0, kPending | TOVA_PDFUTIL_RELAYOUT},
        {kWhole, 200, 0, kWhole, 0, 0, 0, kDirty},  // a second whole answer only redraws
        {kRange, -1, 0, kRange, 0, 0, 0, kPending},
        {kRange, 404, 0, kRange, TOVA_PDFSTATE_DONE, TOVA_PDFMES_ERROR_RESPONSE, 0, kPending | kStop},
        {kRange, 206, -7, kRange, TOVA_PDFSTATE_DONE, TOVA_PDFMES_ERROR_RESPONSE, -7, kPending | kStop},
    };
    for (const Case& c : cases) {
        fViewer->fModeFlag = c.mode;
        // Set before each response, so that the flags afterwards show whether the answer used up
        // the pending redraw: it goes for a 206 and stays for the others in range mode.
        fViewer->fFlag = kPending;
        // The cut-short drawing lies in the buffer: that is what is drawn again.
        fViewer->fOffScreenRect = TRect{0, 0, 100, 100};
        fViewer->fDrawRect = TRect{10, 20, 30, 40};
        fViewer->fDirtyRect = TRect{};
        fViewer->fState = 0;
        fViewer->fLastNotify = 0;
        fViewer->fNotifyArgument1 = 0;
        Response response(c.status, c.error);
        TPDFUtil_RangeResponseProc(fViewer, response.fContent);
        EXPECT_EQ(fViewer->fModeFlag, c.mode_after) << c.status;
        EXPECT_EQ(fViewer->fState, c.state_after) << c.status;
        EXPECT_EQ(fViewer->fLastNotify, c.notified) << c.status;
        EXPECT_EQ(fViewer->fFlag, c.flag_after) << c.status;
        if (c.flag_after & kDirty) {
            // The dirty part is the interrupted drawing's rectangle, not the whole buffer: it
            // starts at 20 and is 40 high, where the buffer's is 100.
            EXPECT_EQ(fViewer->fDirtyRect.fY, 20) << c.status;
            EXPECT_EQ(fViewer->fDirtyRect.fHeight, 40) << c.status;
        }
        EXPECT_EQ(fViewer->fNotifyArgument1, c.argument1) << c.status;
        if (c.notified) {
            EXPECT_EQ(fViewer->fNotifyArgument2, c.status);
        }
    }
    // The states are collected as bits and not cleared between the cases, so both ends of the
    // table show here.
    EXPECT_TRUE(fViewer->fVisitedStates & (1u << TOVA_PDFSTATE_NORANGE_CHECK_LENGTH));
    EXPECT_TRUE(fViewer->fVisitedStates & (1u << TOVA_PDFSTATE_DONE));
}

TEST_F(PDFUtilRangeTest, AWholeAnswerToAViewerOfNoWholeContentEndsItsStructureRequests)
{
    // With this at 0 the viewer takes no whole content at all, so the fallback to it is closed and
    // the waiting structure request must end with an error.
    fViewer->fNmax = 0;
    fViewer->fWaitPage = 3;
    fViewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_RANGE | TOVA_PDFUTIL_REQUEST_INFODICT;
    // Leaves a request for bytes 0 to 99 open, so that the check of byte 10 below can show that it
    // was ended along with the rest.
    Want(0, 100);
    ASSERT_EQ(TPDFUtil_RequestByteRange(fViewer, 0, &fList), -3);
    Response response(200);
    TPDFUtil_RangeResponseProc(fViewer, response.fContent);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_NOTIFY_READY_FOR_INFO);
    EXPECT_EQ(fViewer->fNotifyArgument1, -1);
    EXPECT_EQ(fViewer->fModeFlag, TOVA_PDFUTIL_MODEFLAG_NO_RANGE);
    EXPECT_EQ(fViewer->fWaitPage, -1);
    EXPECT_FALSE(TScatterContent_IsRequested(fCache, 10));
    EXPECT_EQ(fScript.fRefreshes, 1);
}

TEST_F(PDFUtilRangeTest, StructureRequestsEndInTheirOrderOfNotices)
{
    std::vector<int32_t> told;
    fViewer->fModeFlag = TOVA_PDFUTIL_REQUEST_ALL;
    // The stand-in keeps only the last notice: end one bit at a time.
    for (uint32_t bit : {TOVA_PDFUTIL_REQUEST_LOGSTRUCT, TOVA_PDFUTIL_REQUEST_INFODICT,
                         TOVA_PDFUTIL_REQUEST_NAVIGATION, TOVA_PDFUTIL_REQUEST_NAMEDDESTS}) {
        fViewer->fModeFlag = bit;
        fViewer->fLastNotify = 0;
        TPDFUtil_EndStructureRequests(fViewer, 5);
        told.push_back(fViewer->fLastNotify);
        EXPECT_EQ(fViewer->fModeFlag, 0u);
    }
    // The named destinations have no notice of their own and end silently, which is the 0.
    EXPECT_EQ(told, (std::vector<int32_t>{TOVA_PDFMES_NOTIFY_READY_FOR_SEARCH, TOVA_PDFMES_NOTIFY_READY_FOR_INFO,
                                          TOVA_PDFMES_NOTIFY_READY_FOR_NAVIGATION, 0}));
    fViewer->fModeFlag = TOVA_PDFUTIL_REQUEST_ALL;
    fViewer->fNotifyCount = 0;
    // All four bits at once give three notices in the same order, so the one for navigation is the
    // last kept.
    TPDFUtil_EndStructureRequests(fViewer, 5);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_NOTIFY_READY_FOR_NAVIGATION);
    EXPECT_EQ(fViewer->fNotifyCount, 3);
}

TEST_F(PDFUtilMissedByteTest, TheFetchModesRouteTheStoresNoticesToTheViewer)
{
    fViewer->fModeFlag = 0;
    TPDFUtil_EnterRangeMode(fViewer);
    EXPECT_EQ(fViewer->fModeFlag, TOVA_PDFUTIL_MODEFLAG_RANGE);
    // The notice comes from the store this time, which shows that entering range mode connected it
    // to the viewer.
    TScatterContent_NotifyDataNeeded(fCache, 70000);
    EXPECT_EQ(Asked(), "bytes=69632-73727");

    TPDFUtil_EnterNoRangeMode(fViewer);
    TPDFUtil_EnterRangeMode(fViewer);  // not from whole-content mode
    EXPECT_EQ(fViewer->fModeFlag, TOVA_PDFUTIL_MODEFLAG_NO_RANGE);
    fViewer->fFlag = 0;
    // In whole-content mode the byte will come with the content, so no request is made and the
    // viewer is only marked as waiting.
    TScatterContent_NotifyDataNeeded(fCache, 100);  // inside the first page: on its way
    EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_REQUEST_SENT);
    EXPECT_EQ(TPDFUtil_NoRangeNoBlockProc(fViewer, 6000), 5000);
    fViewer->fFlag = 0;
    // Byte 6000 lies beyond the first page, whose size is known: the answer is that size, 5000,
    // and the viewer is not marked as waiting.
    EXPECT_EQ(TPDFUtil_NoRangeNoBlockProc(fViewer, 6000), 5000);
    EXPECT_EQ(fViewer->fFlag, 0u);
    TDocJoin_DeleteDoc(fHandle);  // the first page's size no longer known
    EXPECT_EQ(TPDFUtil_NoRangeNoBlockProc(fViewer, 6000), -1);
    EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_REQUEST_SENT);

    TPDFUtil_LeaveFetchMode(fViewer);
    EXPECT_EQ(fViewer->fModeFlag, 0u);
    // The store is cut off from the viewer now; the one request counted below is still that for
    // byte 70000.
    TScatterContent_NotifyDataNeeded(fCache, 200000);
    EXPECT_EQ(ScriptedNet::sOpened.size(), 1u);
}

TEST_F(PDFUtilRangeTest, TheProgressMapCountsTheCellsABlockCovers)
{
    // Any value but 0 turns the map on; the end of this test sets 0 to turn it off.
    fViewer->fProgressMapSize = 20;
    TPDFUtil_EnterRangeMode(fViewer);
    TScatterContent_SetContentLength(fCache, 2048);
    // The map has 1024 cells for the whole length. Of 2048 bytes, 512 to 1535 cover the cells from
    // 512 * 1024 / 2048 = 256 up to 767, and the cells on either side stay at 0. Removing the
    // block takes its count away again.
    const tova_pix block = TScatterContent_AddBlock(fCache, 512, 1024, nullptr, tova_false);
    EXPECT_EQ(Bar(255), 0);
    EXPECT_EQ(Bar(256), 1);
    EXPECT_EQ(Bar(767), 1);
    EXPECT_EQ(Bar(768), 0);
    TScatterContent_RemoveBlock(fCache, block);
    EXPECT_EQ(Bar(256), 0);

    // Over a mebibyte the figures are taken in kibibytes first.
    TPDFUtil_ProgressMapProc(fViewer, 0, 1024 * 1024, 4 * 1024 * 1024 + 1023, 2);
    EXPECT_EQ(Bar(255), 2);
    EXPECT_EQ(Bar(256), 0);
    // Off, or a length still unknown: nothing.
    TPDFUtil_ProgressMapProc(fViewer, 0, 100, -1, 5);
    fViewer->fProgressMapSize = 0;
    TPDFUtil_ProgressMapProc(fViewer, 0, 2048, 2048, 5);
    // Still the 2 from before: neither the call with length -1 nor the one with the map off added
    // its 5.
    EXPECT_EQ(Bar(0), 2);
}

TEST_F(PDFUtilRangeTest, AStoreKeepsItsOwnCopyOfTheURLAndAMemoryFailureLeavesNone)
{
    // The call under test sets this field itself. The fixture keeps the first store in fCache and
    // deletes it in TearDown.
    fViewer->fScatterContent = nullptr;
    TFixedString url = FixedString_NewCS("http://example.test/b.pdf");
    const int failures = Tova2FailEachAllocation(
        [&] {
            // True means success, and then the new store is deleted so that the next round starts
            // without one. After a failure the second lambda checks that no half-made store was
            // left in the viewer.
            if (TPDFUtil_CreateContentStore(fViewer, url) != TOVA_E_OK) return false;
            TScatterContent_Delete(fViewer->fScatterContent);
            fViewer->fScatterContent = nullptr;
            return true;
        },
        [&] { EXPECT_EQ(fViewer->fScatterContent, nullptr); });
    EXPECT_GT(failures, 0);
    fViewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_RANGE;
    ASSERT_EQ(TPDFUtil_CreateContentStore(fViewer, url), TOVA_E_OK);
    // The test gives up its own reference before the text is read, so the store can only answer
    // from the one it keeps.
    TFixedString_ChangeRefCount(url, -1);
    // A new store starts without a fetch mode, although range mode was set just before.
    EXPECT_EQ(fViewer->fModeFlag, 0u);
    const auto* block =
        static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(TScatterContent_URL(fViewer->fScatterContent)));
    EXPECT_EQ(std::string(block->fText, size_t(block->fLength)), "http://example.test/b.pdf");
    tova2::tova_std_handle_unlock(TScatterContent_URL(fViewer->fScatterContent));
    TScatterContent_Delete(fViewer->fScatterContent);
    fViewer->fScatterContent = nullptr;
}

TEST_F(PDFUtilReadyTest, APageWaitsForTheHintTableThenForItsOwnBytes)
{
    // The page's own bytes are not asked for yet: the hint table comes first, and fWaitPage
    // remembers which page is wanted.
    EXPECT_EQ(TPDFUtil_EnsurePage(fViewer, 2), -3);
    EXPECT_EQ(Asked(), "bytes=4096-8191");
    EXPECT_TRUE(TScatterContent_IsRequested(fCache, 4096));
    EXPECT_EQ(fViewer->fWaitPage, 2);
    EXPECT_FALSE(fViewer->fFlag & TOVA_PDFUTIL_RECEIVED_HINTTABLE);
    // Here -2 means that what is needed is already under way and nothing new was sent, against -3
    // for a request just made.
    EXPECT_EQ(TPDFUtil_EnsurePage(fViewer, 2), -2);  // the table is still on its way
    EXPECT_EQ(fViewer->fWaitPage, 2);
    int32_t ready = -1;
    EXPECT_EQ(TPDFUtil_IsPageReady(fViewer, 2, &ready), 0);
    EXPECT_EQ(ready, 0);
    Arrive();
    EXPECT_EQ(TPDFUtil_EnsurePage(fViewer, 2), -3);
    EXPECT_EQ(Asked(), "bytes=307200-315391");
    // The flag is set only when the next call finds the table's bytes in the store, not by their
    // arrival itself.
    EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_RECEIVED_HINTTABLE);
    // Page 2's bytes are still coming, so nothing is sent for page 5; it only takes over as the
    // page waited for.
    EXPECT_EQ(TPDFUtil_EnsurePage(fViewer, 5), -2);  // another page waits its turn
    EXPECT_EQ(fViewer->fWaitPage, 5);
    EXPECT_EQ(TPDFUtil_IsPageReady(fViewer, 2, &ready), 0);
    EXPECT_EQ(ready, 0);
    Arrive();
    EXPECT_EQ(TPDFUtil_IsPageReady(fViewer, 2, &ready), 0);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(TPDFUtil_EnsurePage(fViewer, 2), 0);
    // Once the page is there, nobody is waited for any more.
    EXPECT_EQ(fViewer->fWaitPage, -1);
    EXPECT_TRUE(ScriptedNet::sOpened.empty());
    EXPECT_EQ(TPDFUtil_EnsurePage(fViewer, -1), 0);
    EXPECT_EQ(TPDFUtil_EnsurePage(fViewer, 99), TOVA_E_GENERIC);  // the kit knows no such page

    // Whole content, or none fetched by ranges: nothing to wait for.
    fViewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_NO_RANGE;
    EXPECT_EQ(TPDFUtil_EnsurePage(fViewer, 6), 0);
    fViewer->fModeFlag = 0;
    EXPECT_EQ(TPDFUtil_IsPageReady(fViewer, 6, &ready), 0);
    EXPECT_EQ(ready, 1);
    TDocJoin_DeleteDoc(fHandle);
    EXPECT_EQ(TPDFUtil_IsPageReady(fViewer, 6, &ready), -1);
    EXPECT_TRUE(ScriptedNet::sOpened.empty());
}

TEST_F(PDFUtilReadyTest, AStructureIsReadyWhenItsBytesArePresent)
{
    struct Case {
        uint32_t bits;
        TByteRange present;
    };
    // Each entry gives exactly the blocks a structure needs. The object of the information alone
    // would fit one block; the second one is there for the cross-reference's window.
    const Case cases[] = {
        {TOVA_PDFUTIL_RECEIVED_HINTTABLE, {4096, 4096}},
        {TOVA_PDFUTIL_RECEIVED_NAMEDDESTS, {901120, 4096}},
        {TOVA_PDFUTIL_RECEIVED_LOGSTRUCT, {950272, 4096}},
        // with the window of the main cross-reference
        {TOVA_PDFUTIL_RECEIVED_INFODICT, {991232, 8192}},
    };
    for (const Case& c : cases) {
        int32_t ready = -1;
        EXPECT_EQ(TPDFUtil_IsStructureReady(fViewer, c.bits, &ready), 0);
        EXPECT_EQ(ready, 0) << c.bits;
        Present(c.present.off, c.present.len);
        EXPECT_EQ(TPDFUtil_IsStructureReady(fViewer, c.bits, &ready), 0);
        EXPECT_EQ(ready, 1) << c.bits;
        // A structure found ready is also noted in the flags, so later calls can rely on the bit.
        EXPECT_EQ(fViewer->fFlag & c.bits, c.bits);
    }
    // Not fetched by ranges: ready without its bytes; no document: none.
    int32_t ready = 0;
    // Flags and store are both emptied, so being ready can only come from the mode, which no
    // longer fetches by ranges.
    fViewer->fFlag = 0;
    fViewer->fModeFlag = 0;
    TScatterContent_Purge(fCache);
    EXPECT_EQ(TPDFUtil_IsStructureReady(fViewer, TOVA_PDFUTIL_RECEIVED_INFODICT, &ready), 0);
    EXPECT_EQ(ready, 1);
    TDocJoin_DeleteDoc(fHandle);
    EXPECT_EQ(TPDFUtil_IsStructureReady(fViewer, TOVA_PDFUTIL_RECEIVED_INFODICT, &ready), -1);
    EXPECT_TRUE(ScriptedNet::sOpened.empty());
}

TEST_F(PDFUtilReadyTest, TheNamedDestinationsAndTheInformationNeedTheHintTableFirst)
{
    // The structures' own bytes are in, but without the hint table neither counts as ready; adding
    // the table turns both to ready without further bytes.
    Present(901120, 4096);
    Present(991232, 8192);
    int32_t ready = -1;
    EXPECT_EQ(TPDFUtil_IsReadyForNamedDests(fViewer, &ready), 0);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(TPDFUtil_IsReadyForInfo(fViewer, &ready), 0);
    EXPECT_EQ(ready, 0);
    Present(4096, 4096);
    EXPECT_EQ(TPDFUtil_IsReadyForNamedDests(fViewer, &ready), 0);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(TPDFUtil_IsReadyForInfo(fViewer, &ready), 0);
    EXPECT_EQ(ready, 1);

    // The hint table alone is not enough.
    TScatterContent_Purge(fCache);
    fViewer->fFlag = 0;
    Present(4096, 4096);
    EXPECT_EQ(TPDFUtil_IsReadyForNamedDests(fViewer, &ready), 0);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ(TPDFUtil_IsReadyForInfo(fViewer, &ready), 0);
    EXPECT_EQ(ready, 0);
}

TEST_F(PDFUtilReadyTest, StructureRequestsFetchInTurnAndTellTheHostAtTheEnd)
{
    struct Case {
        uint32_t mode;
        int32_t result;
    };
    const Case refused[] = {
        {0, -1},
        {TOVA_PDFUTIL_MODEFLAG_NO_RANGE, -1},
    };
    for (const Case& c : refused) {
        // Without range mode a structure cannot be requested, and the refused call must not leave
        // its request bit in the mode.
        fViewer->fModeFlag = c.mode;
        EXPECT_EQ(TPDFUtil_RequestInfo(fViewer), c.result);
        EXPECT_EQ(fViewer->fModeFlag, c.mode);
    }
    fViewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_RANGE;
    EXPECT_EQ(TPDFUtil_RequestInfo(fViewer), 0);
    EXPECT_EQ(TPDFUtil_RequestSearchData(fViewer), 0);
    EXPECT_EQ(TPDFUtil_RequestNamedDests(fViewer), 0);
    // Each request schedules the viewer once, so that its main loop comes to fetch it.
    EXPECT_EQ(fViewer->fSchedules, 3);

    std::vector<std::string> asked;
    int32_t result = 0;
    for (int32_t step = 0; step < 10; ++step) {
        // Each run fetches one structure and gives -3 until its bytes are in; the loop lets them
        // arrive and runs again. The bound of 10 is well above the four steps needed and stops a
        // sequence that never ends.
        result = TPDFUtil_RunStructureRequests(fViewer);
        if (result != -3) break;
        asked.push_back(Asked());
        Arrive();
    }
    EXPECT_EQ(result, 0);
    // The order is fixed by the viewer, not by the calls above: the information was requested
    // first and is fetched last, after the table, the destinations and the structure.
    EXPECT_EQ(asked, (std::vector<std::string>{"bytes=4096-8191", "bytes=901120-905215", "bytes=950272-954367",
                                               "bytes=991232-999423"}));
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_NOTIFY_READY_FOR_INFO);
    EXPECT_EQ(fViewer->fNotifyArgument1, 0);
    // The request bits are gone and only the fetch mode is left, so the next run has nothing to
    // do.
    EXPECT_EQ(fViewer->fModeFlag, TOVA_PDFUTIL_MODEFLAG_RANGE);
    EXPECT_EQ(fViewer->fFlag & TOVA_PDFUTIL_RECEIVED_ALL, TOVA_PDFUTIL_RECEIVED_ALL);

    // A request that cannot be had ends them with its error.
    TScatterContent_Purge(fCache);
    fViewer->fFlag = TOVA_PDFUTIL_RECEIVED_HINTTABLE | TOVA_PDFUTIL_PURGE_REFUSED;
    // A limit of 10 bytes with the purge refused makes any fetch fail. The host still gets the
    // search notice, with the error as its first word, and so does not wait for ever.
    fViewer->fDmax = 10;
    ASSERT_EQ(TPDFUtil_RequestSearchData(fViewer), 0);
    EXPECT_EQ(TPDFUtil_RunStructureRequests(fViewer), -1);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_NOTIFY_READY_FOR_SEARCH);
    EXPECT_EQ(fViewer->fNotifyArgument1, -1);
    EXPECT_EQ(fViewer->fModeFlag, TOVA_PDFUTIL_MODEFLAG_RANGE);

    // Without the hint table nothing after it counts, even what is in.
    fViewer->fFlag = TOVA_PDFUTIL_RECEIVED_NAMEDDESTS | TOVA_PDFUTIL_RECEIVED_LOGSTRUCT | TOVA_PDFUTIL_PURGE_REFUSED;
    ASSERT_EQ(TPDFUtil_RequestNamedDests(fViewer), 0);
    EXPECT_EQ(TPDFUtil_RunStructureRequests(fViewer), -1);
    EXPECT_EQ(fViewer->fModeFlag, TOVA_PDFUTIL_MODEFLAG_RANGE);
    EXPECT_TRUE(ScriptedNet::sOpened.empty());
}

TEST_F(PDFUtilRangeTest, AFilesSizeIsItsEndOrNoneWithoutTheFile)
{
    char name[] = "/tmp/k2pdfview_size_XXXXXX";
    // Makes a file of its own with a fresh name; the size is read after the descriptor is closed,
    // from the name alone.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "0123456789", 10), 10);
    close(fd);
    EXPECT_EQ(TPDFUtil_FileSize(name), 10);
    std::remove(name);
    EXPECT_EQ(TPDFUtil_FileSize(name), -1);
}

TEST_F(PDFUtilReadyTest, MemoryFailuresLeaveNothingBehind)
{
    fViewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_RANGE | TOVA_PDFUTIL_REQUEST_LOGSTRUCT;
    fViewer->fFlag = TOVA_PDFUTIL_RECEIVED_HINTTABLE;
    int32_t result = 0;
    const int failures = Tova2FailEachAllocation(
        [&] {
            result = TPDFUtil_RunStructureRequests(fViewer);
            // Ends a request that a successful run has sent, so the next run asks again. The mode
            // is then set anew, because a run that fails ends the structure request and clears its
            // bit.
            Forget();
            fViewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_RANGE | TOVA_PDFUTIL_REQUEST_LOGSTRUCT;
            // Success is -3 here: the structure's bytes are not in the store, so a run with enough
            // memory gets as far as requesting them.
            return result == -3;
        },
        [&] { EXPECT_EQ(result, TOVA_E_NOMEM); });
    EXPECT_GT(failures, 0);
}

TEST_F(PDFUtilRangeTest, TheOpeningStepsThroughItsStates)
{
    constexpr uint32_t kStop = TOVA_PDFUTIL_STOP_PROGRESS;
    struct Case {
        const char* what;
        int32_t state;
        int32_t first_page_size0;  // its result
        int32_t first_page_size;
        int32_t open;              // the open's result
        int32_t build;             // the page table's result
        int32_t pending;
        int32_t nmax;
        int32_t present;           // bytes present from 0
        uint32_t mode;
        int32_t result, state_after, notified;
        uint32_t flag_after;
        // Stands last with a default so that most cases can leave it out; at 500000 the document's
        // 1000000 bytes are over the limit.
        int32_t dmax = 500000;
    };
    // The pairs around a limit show which side counts. A length of 1000000 under a limit of
    // 1000000 goes on to the first page, while under 500000 it is too large. With 4999 of the
    // first page's 5000 bytes in, the viewer waits; with 5000 it opens.
    const Case cases[] = {
        {"too long", 2, 0, 5000, 0, 0, -1, 1, 0, 0x20, 0, 2, TOVA_PDFMES_ERROR_TOO_LARGE, kStop},
        {"first page asked", 2, 0, 5000, 0, 0, -1, 1, 0, 0x20, -3, 4, 0, TOVA_PDFUTIL_REQUEST_SENT, 2000000},
        {"first page over the limit", 3, 0, 600000, 0, 0, -1, 1, 0, 0x20, 0, 4,
         TOVA_PDFMES_CONFIRM_FIRSTPAGE_PURGE, kStop},
        {"password", 3, -17, 0, 0, 0, -1, 1, 0, 0x20, 0, 3, TOVA_PDFMES_REQUEST_PASSWORD_AGAIN, kStop},
        {"not viewable", 3, -14, 0, 0, 0, -1, 1, 0, 0x20, 0, 16, TOVA_PDFMES_CONFIRM_NOT_VIEWABLE, kStop},
        {"wrong password", 5, 0, 0, -12, 0, -1, 1, 0, 0, 0, 16, TOVA_PDFMES_ERROR_PASSWORD,
         TOVA_PDFUTIL_PASSWORD_GIVEN_UP},
        {"broken", 5, 0, 0, -11, 0, -1, 1, 0, 0, 0, 16, TOVA_PDFMES_ERROR_DOCUMENT, kStop},
        {"opened and shown", 5, 0, 0, 0, 0, -1, 1, 0, 0, -2, 16, 0, 0},
        {"no such page", 15, 0, 0, 0, -18, 1, 1, 0, 0, -18, 16, TOVA_PDFMES_ERROR_DOCUMENT, 0},
        {"pending page past the end", 14, 0, 0, 0, 0, 9, 1, 0, 0, -2, 16, 0, 0},
        {"never whole content", 7, 0, 0, 0, 0, -1, 0, 0, 0x10, 0, 16, TOVA_PDFMES_ERROR_NO_RANGE, kStop},
        {"first page not in", 7, 0, 5000, 0, 0, -1, 1, 4999, 0x10, -1, 9, 0, 0},
        {"first page only", 9, 0, 5000, 0, 0, -1, 1, 5000, 0x10, -2, 16, TOVA_PDFMES_NOTIFY_FIRSTPAGE_ONLY, 0},
        {"first page too big", 9, 0, 600000, 0, 0, -1, 1, 0, 0x10, 0, 9, TOVA_PDFMES_ERROR_TOO_LARGE, kStop},
        {"not linearised: wait for all", 9, -14, 0, 0, 0, -1, 1, 0, 0x10, -1, 11, 0, 0},
        {"whole content in", 11, 0, 0, 0, 0, -1, 1, 1000000, 0x10, -2, 16, 0, 0},
        {"done", 16, 0, 0, 0, 0, -1, 1, 0, 0, 0, 16, 0, 0},
        {"first page in: opened", 4, 0, 5000, 0, 0, -1, 1, 8192, 0x20, -2, 16, 0, 0},
        {"page table fails", 15, 0, 0, 0, -1, -1, 1, 0, 0, -1, 16, TOVA_PDFMES_ERROR_DOCUMENT, 0},
        {"first page empty", 9, 0, 0, 0, 0, -1, 1, 0, 0x10, 0, 9, TOVA_PDFMES_ERROR_TOO_LARGE, kStop},
        // The limit itself is no excess.
        {"length at the limit", 2, 0, 5000, 0, 0, -1, 1, 0, 0x20, -3, 4, 0, TOVA_PDFUTIL_REQUEST_SENT, 1000000},
        {"first page at the limit", 3, 0, 500000, 0, 0, -1, 1, 0, 0x20, -3, 4, 0, TOVA_PDFUTIL_REQUEST_SENT},
        {"whole content: first page at the limit", 9, 0, 500000, 0, 0, -1, 1, 0, 0x10, -1, 9, 0, 0},
    };
    for (const Case& c : cases) {
        Forget();
        TScatterContent_Purge(fCache);
        // A block of length 0 is not added; the store was purged just before, so the case then
        // starts with nothing.
        if (c.present) TScatterContent_AddBlock(fCache, 0, c.present, nullptr, tova_false);
        fScript.fDocValid = tova_false;
        fScript.fFirstPageSize0Result = c.first_page_size0;
        fScript.fFirstPageSize = c.first_page_size;
        fScript.fFirstPageBytes = {0, 8192};
        fScript.fOpenResult = c.open;
        fScript.fBuildResult = c.build;
        // Together with eight pages this makes the pending page 9 of one case lie past the end,
        // while 1 is a page that exists.
        fScript.fFirstPage = 2;
        fScript.fPageCount = 8;
        fViewer->fState = c.state;
        fViewer->fPendingPage = c.pending;
        fViewer->fNmax = c.nmax;
        fViewer->fDmax = c.dmax;
        fViewer->fModeFlag = c.mode;
        fViewer->fFlag = 0;
        fViewer->fLastNotify = 0;
        EXPECT_EQ(TPDFUtil_Run(fViewer), c.result) << c.what;
        EXPECT_EQ(fViewer->fState, c.state_after) << c.what;
        EXPECT_EQ(fViewer->fLastNotify, c.notified) << c.what;
        // Relayout is masked out because some paths set it and others do not, and the table says
        // nothing about it.
        EXPECT_EQ(fViewer->fFlag & ~TOVA_PDFUTIL_RELAYOUT, c.flag_after) << c.what;
    }
    // Keeps the last opening's word; in this table that is \"first page in: opened\", since the
    // cases after it open nothing.
    EXPECT_TRUE(fScript.fOpenedFirstPageOnly);

    // The whole content still coming: the state waits for it.
    Forget();
    TScatterContent_Purge(fCache);
    // A request in flight without any answer: the wait must go on with -3 instead of taking the
    // unfinished content as whole.
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 100, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    fViewer->fState = TOVA_PDFSTATE_WAIT_WHOLE;
    EXPECT_EQ(TPDFUtil_Run(fViewer), -3);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_WAIT_WHOLE);
}

TEST_F(PDFUtilRangeTest, TheHostsAnswersLetTheOpeningGoOn)
{
    // A long document waits in its state until the host says yes or no.
    fScript.fFirstPageSize = 5000;
    fScript.fFirstPageBytes = {0, 8192};
    // The document's 1000000 bytes are more than this, so the state asks the host and stays where
    // it is.
    fViewer->fConfirmSize = 100000;
    fViewer->fState = TOVA_PDFSTATE_CHECK_CONTENT_LENGTH;
    EXPECT_EQ(TPDFUtil_Run(fViewer), 0);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_CONFIRM_LARGE);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_CHECK_CONTENT_LENGTH);
    TPDFUtil_AnswerContentLength(fViewer, tova_true);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_CHECK_FIRSTPAGE_SIZE);
    EXPECT_FALSE(fViewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS);
    EXPECT_EQ(fViewer->fSchedules, 1);
    EXPECT_EQ(TPDFUtil_Run(fViewer), -3);
    EXPECT_EQ(Asked(), "bytes=0-8191");
    EXPECT_EQ(TPDFUtil_Run(fViewer), -3);  // still on its way: asked once
    EXPECT_EQ(ScriptedNet::sOpened.size(), 1u);
    // An answer that comes too late is ignored: the state has moved on, and even a no does not end
    // the viewing.
    TPDFUtil_AnswerContentLength(fViewer, tova_false);  // not in that state any more
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_REQUEST_FIRSTPAGE);
    fViewer->fState = TOVA_PDFSTATE_CHECK_CONTENT_LENGTH;
    TPDFUtil_AnswerContentLength(fViewer, tova_false);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_DONE);

    // A password is cut to 32 bytes; the host's nonzero answer gives it up.
    const std::string long_password(40, 'p');
    // Both flags are those an earlier password request can leave; setting a password clears them,
    // so that the opening may go on and try it.
    fViewer->fFlag = TOVA_PDFUTIL_STOP_PROGRESS | TOVA_PDFUTIL_PASSWORD_GIVEN_UP;
    ASSERT_EQ(TPDFUtil_SetPassword(fViewer, long_password.data(), int32_t(long_password.size())), 0);
    EXPECT_EQ(TString_Length(fViewer->fPassword), TOVA_PDFUTIL_PASSWORD_MAX);
    EXPECT_EQ(fViewer->fFlag, 0u);
    // The host's answer to the next notice. As it is not 0, the password is given up at once, and
    // the viewer is not stopped to wait for one.
    fViewer->fNotifyAnswer = 1;
    TPDFUtil_HandleOpenError(fViewer, -15);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_REQUEST_PASSWORD);
    EXPECT_EQ(fViewer->fFlag, TOVA_PDFUTIL_PASSWORD_GIVEN_UP);

    fViewer->fFlag = TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_PermitPurge(fViewer);
    // The stop is lifted and the permission noted, while the other two flags make the viewer take
    // up again what it had been drawing.
    EXPECT_EQ(fViewer->fFlag, TOVA_PDFUTIL_PURGE_PERMITTED | TOVA_PDFUTIL_REQUEST_SENT | TOVA_PDFUTIL_RELAYOUT);
    fViewer->fFlag = TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_InhibitNetwork(fViewer);
    EXPECT_EQ(fViewer->fFlag, TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION);
    EXPECT_TRUE(fViewer->fStopped);

    // Frees the password set above and empties the field, so that a null password after a failure
    // below shows that nothing was stored.
    tova2::tova_std_vhandle_free(fViewer->fPassword);
    fViewer->fPassword = TString{};
    Tova2FailEachAllocation(
        [&] {
            if (TPDFUtil_SetPassword(fViewer, "secret", 6) != 0) return false;
            tova2::tova_std_vhandle_free(fViewer->fPassword);
            fViewer->fPassword = TString{};
            return true;
        },
        [&] {
            // Without memory for the password the viewer counts it as given up, so the opening
            // does not try again with half of one.
            EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_PASSWORD_GIVEN_UP);
            EXPECT_FALSE(fViewer->fPassword);
        });
}

TEST_F(PDFUtilRangeTest, TheHostsThresholdsAreKeptAsGivenAndReported)
{
    TovaExpectAsserts asserts;
    // Breaks both rules on purpose: the limit of 0x200000 differs from the 716800 given as
    // in_pmax, and 204800 is more than the 0 given as in_nmax. The asserts report it, and the
    // values are kept as they came.
    TPDFUtil_SetThresholds(fViewer, 0, 204800, 716800, TOVA_INT_MAX, TOVA_INT_MAX, 0x200000, 0x40000, 512000);
    EXPECT_TRUE(asserts.Saw("in_dmax == in_pmax"));
    EXPECT_TRUE(asserts.Saw("in_rmax <= in_nmax && in_nmax <= in_dmax"));
    EXPECT_EQ(fViewer->fNmax, 0);
    EXPECT_EQ(fViewer->fRmax, 204800);
    EXPECT_EQ(fViewer->fPmax, 716800);
    EXPECT_EQ(fViewer->fDmax, 0x200000);
    EXPECT_EQ(fViewer->fCacheLimit, 0x40000);
    EXPECT_EQ(fViewer->fConfirmSize, 512000);
    EXPECT_EQ(fScript.fCacheHigh, 0x40000);
    // The lower cache mark is three quarters of the upper one: 0x40000 gives 0x30000.
    EXPECT_EQ(fScript.fCacheLow, 0x30000);
    asserts.Clear();
    TPDFUtil_SetThresholds(fViewer, 300, 200, 400, 0, 0, 400, 1001, 7);
    EXPECT_EQ(asserts.Count(), 0u);
    // The quarter is taken first and rounded down: 1001 / 4 is 250, and three of them are 750,
    // where taking three quarters at the end would round differently.
    EXPECT_EQ(fScript.fCacheLow, 750);  // a quarter off, whole quarters
    fViewer->fOption = 0;
    TPDFUtil_EnableAbortAction(fViewer);
    TPDFUtil_EnableRangeRequests(fViewer);
    // Each call sets its own bit and keeps the other's; 3 is both.
    EXPECT_EQ(fViewer->fOption, 3u);
}

TEST_F(PDFUtilRangeTest, TheProgressPercentFollowsTheOutstandingRequests)
{
    EXPECT_EQ(TPDFUtil_ProgressPercent(fViewer), 100);  // nothing expected
    EXPECT_EQ(TPDFUtil_ContentLength(fViewer), 1000000);
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 0, 100, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 200, 100, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    TContent* first = ScriptedNet::sOpened.at(0).content;
    TContent* second = ScriptedNet::sOpened.at(1).content;
    // The answer below carries no header, so the length is written into the spec by hand. The
    // second request has none yet, and without it no share can be worked out.
    first->fSpec->fCore->fContentLength = 100;
    ScriptedNet::Answer(first, 206, "", std::string(50, 'x'), false);
    EXPECT_EQ(TPDFUtil_ProgressPercent(fViewer), 1);  // one length still unknown
    second->fSpec->fCore->fContentLength = 100;
    ScriptedNet::Answer(second, 206, "", std::string(100, 'y'), false);
    // Of 200 bytes expected 150 are in: 150 * 98 / 200 is 73 after rounding down, plus 1 makes 74.
    // The formula runs from 1 to 99, so 100 is left for when nothing is outstanding.
    EXPECT_EQ(TPDFUtil_ProgressPercent(fViewer), 150 * 98 / 200 + 1);
    fViewer->fScatterContent = nullptr;
    EXPECT_EQ(TPDFUtil_ProgressPercent(fViewer), -1);
    EXPECT_EQ(TPDFUtil_ContentLength(fViewer), -1);
    // Put back, as the requests made below go through the store and the viewer must see them.
    fViewer->fScatterContent = fCache;

    // Answers that announce no bytes at all count as just begun.
    Forget();
    ASSERT_TRUE(TScatterContent_AddRange(fCache, 400, 100, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(fCache));
    TContent* empty = ScriptedNet::sOpened.at(0).content;
    // A known length of 0 makes the expected total 0; the answer is 1, and there is no division by
    // that total.
    empty->fSpec->fCore->fContentLength = 0;
    ScriptedNet::Answer(empty, 206, "", "", false);
    EXPECT_EQ(TPDFUtil_ProgressPercent(fViewer), 1);
}

}  // namespace
}  // namespace tova2
