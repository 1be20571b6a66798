// The glue's handle: documents opened over the content cache and over a
// local file, answers without a document, and the page table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kernel/tova/libtova/testing/tova_test_files.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin.h"
#include "tova_docjoin_test_support.h"

namespace tova2 {
namespace {

// The document encrypted by the kit's writer under the given user password,
// with the given permission flags.
std::string Encrypted(const std::string& doc, const char* user_password, int32_t permissions)
{
    // The kit comes from the running package, and DocJoin_Kit() is null once the package is
    // finalised, so this may only be called between DocJoin_Initialize and DocJoin_Finalize.
    fz_context* ctx = DocJoin_Kit()->fFz;
    std::string out;
    fz_stream* stm = nullptr;
    pdf_document* pdf = nullptr;
    fz_buffer* buffer = nullptr;
    fz_output* output = nullptr;
    // fz_try is built on setjmp. Without fz_var, values assigned inside the block could be lost
    // when an error jumps out, and the cleanup below would then see the old nulls and drop
    // nothing.
    fz_var(stm);
    fz_var(pdf);
    fz_var(buffer);
    fz_var(output);
    fz_try(ctx)
    {
        // The stream reads the caller's bytes in place and takes no copy, so doc has to outlive
        // it. It does, as the stream is dropped before the function returns.
        stm = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(doc.data()), doc.size());
        pdf = pdf_open_document_with_stream(ctx, stm);
        buffer = fz_new_buffer(ctx, 8192);
        output = fz_new_output_with_buffer(ctx, buffer);
        pdf_write_options opts = pdf_default_write_options;
        opts.do_encrypt = PDF_ENCRYPT_RC4_128;
        opts.permissions = permissions;
        // snprintf cuts a password too long for the field and still ends it with a zero byte.
        std::snprintf(opts.upwd_utf8, sizeof opts.upwd_utf8, "%s", user_password);
        // The owner password is fixed and differs from every password the tests give, so no
        // document here is opened with the owner's rights.
        std::snprintf(opts.opwd_utf8, sizeof opts.opwd_utf8, "%s", "owner");
        pdf_write_document(ctx, pdf, output, &opts);
        // Closing flushes what the output still holds. Only after that does the buffer contain the
        // whole document.
        fz_close_output(ctx, output);
        unsigned char* data = nullptr;
        const size_t length = fz_buffer_storage(ctx, buffer, &data);
        // data points into the buffer's own storage, so the bytes are copied out before the buffer
        // is dropped below.
        out.assign(reinterpret_cast<const char*>(data), length);
    }
    fz_always(ctx)
    {
        // This runs after success and failure alike. The drops accept null for whatever was never
        // made; only the document needs a test of its own, because its super member is reached
        // through the pointer.
        fz_drop_output(ctx, output);
        fz_drop_buffer(ctx, buffer);
        fz_drop_document(ctx, pdf ? &pdf->super : nullptr);
        fz_drop_stream(ctx, stm);
    }
    // A kit error marks the test as failed but does not stop it. The result is then empty, since
    // out is assigned last, and the caller has to check for that.
    fz_catch(ctx) { ADD_FAILURE() << fz_caught_message(ctx); }
    return out;
}

// Gives each test a running package, a handle without a document and an empty content cache. A
// test fills the cache with Fill and then opens the document over it through the handle.
class DocJoinTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_EQ(DocJoin_Initialize(), 1);
        fHandle = DocJoin_New();
        ASSERT_NE(fHandle, nullptr);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        // The fixture itself is the user pointer, which is how the static DataNeeded finds
        // fNeeded. A cache that a test makes in place of this one has no such procedure and
        // records nothing.
        TScatterContent_SetNotifyProcs(fCache, this, DataNeeded, nullptr);
    }
    void TearDown() override
    {
        // Set-up in reverse: the handle goes before the cache its document reads from, and the
        // package goes last.
        TDocJoin_Delete(fHandle);
        TScatterContent_Delete(fCache);
        DocJoin_Finalize();
        // Checked once everything is released, so a local file that a document left open fails the
        // test that opened it.
        EXPECT_EQ(TovaTestFiles::OpenFiles(), 0);
        Tova2MemoryTest::TearDown();
    }
    static void DataNeeded(void* user, int32_t offset) { static_cast<DocJoinTest*>(user)->fNeeded.push_back(offset); }

    // Announces the full length but adds only the blocks that start before upto, which must not
    // exceed the document's size. For 6000 bytes, upto 4096 adds one block; upto 6000 adds a
    // second of 1904 bytes. A failed assertion in here leaves Fill, not the test that called it.
    void Fill(const std::string& doc, size_t upto)
    {
        TScatterContent_SetContentLength(fCache, int32_t(doc.size()));
        for (size_t at = 0; at < upto; at += 4096) {
            const size_t n = std::min<size_t>(4096, doc.size() - at);
            // Blocks already present are skipped, so a second call with a larger upto adds just
            // the missing ones.
            if (!TScatterContent_FindBlock(fCache, int32_t(at))) {
                ASSERT_TRUE(TScatterContent_AddBlock(fCache, int32_t(at), int32_t(n), doc.data() + at, tova_false));
            }
        }
    }
    std::pair<int32_t, int32_t> Size(int32_t page)
    {
        // Starting from -1 tells an answer of 0 x 0, given for a page that does not exist, from
        // outputs left untouched.
        int32_t w = -1, h = -1;
        TDocJoin_PageSize(fHandle, page, &w, &h);
        return {w, h};
    }

    TDocJoin* fHandle = nullptr;
    TScatterContent* fCache = nullptr;
    std::vector<int32_t> fNeeded;
};

TEST_F(DocJoinTest, ANewHandleHasItsDefaultsAndNoDocument)
{
    EXPECT_EQ(fHandle->fScale, 0x8000);
    EXPECT_EQ(fHandle->fMaxScale, 0xA0000);
    EXPECT_EQ(fHandle->fGutter, 10);
    EXPECT_EQ(fHandle->fLayoutWidth, 1);
    EXPECT_EQ(fHandle->fLayoutHeight, 1);
    // The field starts at 0, yet TDocJoin_CurrentPage below answers -1: without a document the
    // function does not pass the field on.
    EXPECT_EQ(fHandle->fCurrentPage, 0);
    EXPECT_EQ(TDocJoin_Flag(fHandle), 0u);
    EXPECT_FALSE(TDocJoin_DocIsValid(fHandle));
    // The failure values differ from call to call (-2, -1, -8), so a caller cannot test for one
    // common number.
    EXPECT_EQ(TDocJoin_NumPages(fHandle), -2);
    EXPECT_EQ(TDocJoin_CurrentPage(fHandle), -1);
    EXPECT_FALSE(TDocJoin_SetCurrentPage(fHandle, 0));
    EXPECT_EQ(TDocJoin_BuildPageTable(fHandle, 0), -2);
    tova_bool unchanged = tova_false, permitted = tova_false;
    EXPECT_EQ(TDocJoin_CheckPageGeometry(fHandle, 0, &unchanged), -1);
    EXPECT_EQ(TDocJoin_CheckCopyPermission(fHandle, &permitted), -8);
    EXPECT_EQ(TDocJoin_FileSize(fHandle), -1);
    EXPECT_EQ(Size(0), std::make_pair(0, 0));
}

TEST_F(DocJoinTest, PagesReportTheFirstPagesSizeUntilTheirOwnIsRead)
{
    // The four pages are the first, one of another size, the same turned by 90 degrees, and one
    // equal to the first. The last shows that a page can be read and still count as unchanged.
    const std::string doc = MakeDocument({"/MediaBox[0 0 200 300]", "/MediaBox[0 0 612 792]",
                                          "/MediaBox[0 0 612 792]/Rotate 90", "/MediaBox[0 0 200 300]"});
    Fill(doc, doc.size());
    ASSERT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
    EXPECT_TRUE(TDocJoin_DocIsValid(fHandle));
    EXPECT_EQ(TDocJoin_NumPages(fHandle), 4);
    EXPECT_EQ(TDocJoin_FileSize(fHandle), int32_t(doc.size()));
    ASSERT_EQ(TDocJoin_BuildPageTable(fHandle, 0), 0);
    EXPECT_EQ(TDocJoin_Flag(fHandle) & TOVA_DOCJOIN_FLAG_PAGETABLE, TOVA_DOCJOIN_FLAG_PAGETABLE);
    // Building the table from page 0 reads that page alone; the others borrow its 200 x 300 until
    // TDocJoin_CheckPageGeometry reads them.
    for (int32_t page = 0; page < 4; ++page) EXPECT_EQ(Size(page), std::make_pair(200, 300)) << page;
    EXPECT_EQ(Size(4), std::make_pair(0, 0));

    struct Step {
        int32_t page;
        tova_bool unchanged;
        std::pair<int32_t, int32_t> size;
    };
    const Step steps[] = {
        {0, tova_true, {200, 300}},   // read when the table was built
        {1, tova_false, {612, 792}},
        {1, tova_true, {612, 792}},
        {2, tova_false, {792, 612}},  // turned a quarter
        {3, tova_true, {200, 300}},   // read now, as the first page
    };
    // The steps share one handle and depend on their order: page 1 is changed on its first check,
    // from 200 x 300 to 612 x 792, and unchanged on its second.
    for (const Step& s : steps) {
        // 2 is neither true nor false, so the comparison fails if the call leaves the output
        // alone.
        tova_bool unchanged = 2;
        ASSERT_EQ(TDocJoin_CheckPageGeometry(fHandle, s.page, &unchanged), 0);
        EXPECT_EQ(unchanged, s.unchanged) << s.page;
        EXPECT_EQ(Size(s.page), s.size) << s.page;
    }
    tova_bool unchanged = 0;
    EXPECT_EQ(TDocJoin_CheckPageGeometry(fHandle, 4, &unchanged), -1);

    // A page of the count itself is refused.
    EXPECT_FALSE(TDocJoin_SetCurrentPage(fHandle, 4));
    EXPECT_FALSE(TDocJoin_SetCurrentPage(fHandle, -1));
    EXPECT_TRUE(TDocJoin_SetCurrentPage(fHandle, 0));
    EXPECT_TRUE(TDocJoin_SetCurrentPage(fHandle, 2));
    EXPECT_EQ(TDocJoin_CurrentPage(fHandle), 2);
    tova_bool permitted = tova_false;
    EXPECT_EQ(TDocJoin_CheckCopyPermission(fHandle, &permitted), 0);
    EXPECT_TRUE(permitted);
    // Deleting the document keeps the handle, which is back to its answers for no document and can
    // open another.
    TDocJoin_DeleteDoc(fHandle);
    EXPECT_FALSE(TDocJoin_DocIsValid(fHandle));
    EXPECT_EQ(TDocJoin_NumPages(fHandle), -2);
}

TEST_F(DocJoinTest, OpeningWaitsForMissingBytesAndThenSucceeds)
{
    const std::string doc = TwoPageDocument();
    // The padding of TwoPageDocument puts its objects and cross-reference table beyond byte 5000,
    // so this first block holds only the header and padding.
    Fill(doc, 4096);
    EXPECT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), TOVA_E_IOSLEEP);
    EXPECT_FALSE(TDocJoin_DocIsValid(fHandle));
    ASSERT_FALSE(fNeeded.empty());
    // The first block is present, so the last request must be for something at 4096 or later.
    EXPECT_GE(fNeeded.back(), 4096);
    Fill(doc, doc.size());
    // After TOVA_E_IOSLEEP the same call is simply made again once the bytes are there; nothing
    // has to be reset in between.
    EXPECT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
    EXPECT_EQ(TDocJoin_NumPages(fHandle), 2);
}

TEST_F(DocJoinTest, EncryptedDocumentsOpenWithTheirPassword)
{
    struct Case {
        const char* user_password;  // of the document
        const char* given;          // nil none
        int32_t result;
    };
    const Case cases[] = {
        {"", nullptr, 0},  // an empty user password needs none
        {"secret", nullptr, TOVA_DOCJOIN_E_NEEDPASSWORD},
        {"secret", "wrong", TOVA_DOCJOIN_E_BADPASSWORD},
        {"secret", "secret", 0},
    };
    for (const Case& c : cases) {
        // ~16 sets every permission flag but the one of value 16, which in PDF allows copying
        // text. That is why the copy check below is expected to answer false.
        const std::string doc = Encrypted(TwoPageDocument(), c.user_password, ~16);
        ASSERT_FALSE(doc.empty());
        // The document is let go before the cache it was opened over is replaced.
        TDocJoin_DeleteDoc(fHandle);
        TScatterContent_Delete(fCache);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        Fill(doc, doc.size());
        // Taken after the old document is gone and before the new one is opened, so a refused open
        // has to bring the kit's memory back to exactly this figure.
        const size_t kit_memory = DocJoin_Kit()->fBudget.fInUse;
        EXPECT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, c.given, tova_false), c.result) << c.user_password;
        EXPECT_EQ(TDocJoin_DocIsValid(fHandle), c.result == 0 ? tova_true : tova_false);
        if (c.result != 0) {
            // A refused document is let go at once.
            EXPECT_EQ(DocJoin_Kit()->fBudget.fInUse, kit_memory);
            continue;
        }
        EXPECT_EQ(TDocJoin_NumPages(fHandle), 2);
        // Starts as true, so the false expected below must have been written by the call.
        tova_bool permitted = tova_true;
        EXPECT_EQ(TDocJoin_CheckCopyPermission(fHandle, &permitted), 0);
        EXPECT_FALSE(permitted);
    }
}

TEST_F(DocJoinTest, TheLinearisationDictionaryIsRead)
{
    const std::string doc = LinearizedDocument(1234, 987, 0);
    Fill(doc, doc.size());
    int32_t size = 0;
    // This probe reads the dictionary straight from the cache. It needs no open document and
    // leaves none behind.
    ASSERT_EQ(TDocJoin_FirstPageSize0(fHandle, fCache, &size), 0);
    EXPECT_EQ(size, 1234);
    EXPECT_FALSE(TDocJoin_DocIsValid(fHandle));  // nothing kept
    ASSERT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_true), 0);
    EXPECT_EQ(TDocJoin_FirstPageSize(fHandle), 1234);
    EXPECT_EQ(TDocJoin_FirstPage(fHandle), 0);
    EXPECT_EQ(TDocJoin_XRefOffset(fHandle), 0);
    int32_t length = 0, end = 0, first_entry = 0;
    ASSERT_TRUE(TDocJoin_Proto_GetPDFLinearizedInfo(fHandle, &length, &end, &first_entry));
    // LinearizedDocument writes the true length into "L" once the document is complete. The end is
    // its "E", 1234, and the first entry its "T", 987.
    EXPECT_EQ(length, int32_t(doc.size()));
    EXPECT_EQ(end, 1234);
    EXPECT_EQ(first_entry, 987);
}

TEST_F(DocJoinTest, WithoutLinearisationTheFileIsReadAsAWhole)
{
    const std::string doc = TwoPageDocument();
    Fill(doc, doc.size());
    // 77 is a marker: a probe that fails must leave the caller's value as it was.
    int32_t size = 77;
    // The document is a valid PDF and opens below. From this probe the code means that there is no
    // linearisation dictionary to read.
    EXPECT_EQ(TDocJoin_FirstPageSize0(fHandle, fCache, &size), TOVA_DOCJOIN_E_NOTPDF);
    EXPECT_EQ(size, 77);
    EXPECT_EQ(TDocJoin_FirstPageSize(fHandle), -1);  // no document
    EXPECT_EQ(TDocJoin_XRefOffset(fHandle), -1);
    ASSERT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
    // The answer is -1 with and without a document, so it does not tell a caller whether one is
    // open.
    EXPECT_EQ(TDocJoin_FirstPageSize(fHandle), -1);
    EXPECT_EQ(TDocJoin_FirstPage(fHandle), -1);
    int32_t length = 0, end = 0, first_entry = 0;
    EXPECT_FALSE(TDocJoin_Proto_GetPDFLinearizedInfo(fHandle, &length, &end, &first_entry));
}

TEST_F(DocJoinTest, NothingOpensWithoutHandleOrPackage)
{
    const std::string doc = TwoPageDocument();
    Fill(doc, doc.size());
    int32_t size = 0;
    EXPECT_EQ(TDocJoin_NewDocScatterContent(nullptr, fCache, nullptr, tova_false), -1);
    EXPECT_EQ(TDocJoin_FirstPageSize0(nullptr, fCache, &size), -1);
    // The handle outlives the package here, which it can because it holds no document at this
    // point.
    DocJoin_Finalize();
    EXPECT_EQ(DocJoin_Kit(), nullptr);
    EXPECT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), -1);
    EXPECT_EQ(TDocJoin_FirstPageSize0(fHandle, fCache, &size), -1);
    // Starting the package again makes the same handle usable and gives the DocJoin_Finalize in
    // TearDown its counterpart.
    ASSERT_EQ(DocJoin_Initialize(), 1);
    EXPECT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
}

// Ties a range list to a scope, so that it is tidied even when an assertion leaves the test early.
// The constructor uses EXPECT because the ASSERT macros return, which a constructor does not
// permit.
struct RangeList {
    TByteRangeList fList;
    RangeList() { EXPECT_TRUE(TByteRangeList_Init(&fList)); }
    ~RangeList() { TByteRangeList_Tidy(&fList); }
    int32_t Total() { return TByteRangeList_Total(&fList); }
};

TEST_F(DocJoinTest, HintTableRangesAreWholeBlocks)
{
    struct Case {
        const char* hints;
        int32_t page;
        int32_t total;
    };
    // Hints come as pairs of offset and length. [5000 300] lies within block 4096 to 8192, one
    // block. In the third case 9000 to 13096 touches the blocks at 8192 and 12288, so the total is
    // 4096 + 8192 = 12288.
    const Case cases[] = {
        {"[5000 300]", -2, 4096},
        {"[4096 4096]", -2, 4096},  // ends on a block boundary: no further block
        {"[5000 300 9000 4096]", -2, 12288},
        {"[5000 300]", 0, 0},  // the first page's own index
        {"[5000 300]", 1, 4096},
    };
    for (const Case& c : cases) {
        TDocJoin_DeleteDoc(fHandle);
        TScatterContent_Delete(fCache);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        // The document is only a few hundred bytes long, so these ranges follow from the numbers
        // in the dictionary and are not cut to the document's end.
        const std::string doc = LinearizedDocument(1234, 987, 0, c.hints);
        Fill(doc, doc.size());
        ASSERT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
        RangeList list;
        EXPECT_EQ(TDocJoin_ByteRangeForHintTable(fHandle, c.page, &list.fList), 0);
        EXPECT_EQ(list.Total(), c.total) << c.hints << " " << c.page;
    }
}

TEST_F(DocJoinTest, PageAndInformationRanges)
{
    // Without a document the range calls succeed and add nothing, unlike the page calls, which
    // answer with negative values.
    RangeList none;
    EXPECT_EQ(TDocJoin_ByteRangeForPage(fHandle, 0, &none.fList), 0);
    EXPECT_EQ(TDocJoin_ByteRangeForInfoDict(fHandle, &none.fList), 0);
    EXPECT_EQ(TDocJoin_ByteRangeForHintTable(fHandle, -2, &none.fList), 0);
    EXPECT_EQ(none.Total(), 0);

    const std::string doc = TwoPageDocument();
    Fill(doc, doc.size());
    ASSERT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
    // Without a linearisation dictionary no hint ranges, for any page.
    RangeList hints;
    EXPECT_EQ(TDocJoin_ByteRangeForHintTable(fHandle, 1, &hints.fList), 0);
    EXPECT_EQ(TDocJoin_ByteRangeForHintTable(fHandle, -2, &hints.fList), 0);
    EXPECT_EQ(hints.Total(), 0);
    // The page objects lie in the second block.
    RangeList page;
    EXPECT_EQ(TDocJoin_ByteRangeForPage(fHandle, 1, &page.fList), 0);
    EXPECT_EQ(page.Total(), 4096);
    EXPECT_EQ(TByteRangeList_Get(&page.fList, TList_ItemAt(&page.fList, 0)).off, 4096);
    EXPECT_EQ(TDocJoin_ByteRangeForPage(fHandle, 99, &page.fList), -1);  // the kit finds no such page
    // The refused page leaves the list as the call before it filled it.
    EXPECT_EQ(page.Total(), 4096);
    // No information dictionary: the cross-reference window alone, from 0.
    RangeList info;
    EXPECT_EQ(TDocJoin_ByteRangeForInfoDict(fHandle, &info.fList), 0);
    EXPECT_EQ(info.Total(), 4096);
    EXPECT_EQ(TByteRangeList_Get(&info.fList, TList_ItemAt(&info.fList, 0)).off, 0);
}

TEST_F(DocJoinTest, DataThatIsNoPDFIsRefused)
{
    // All 6000 bytes are present, in two blocks, so the open can reach a verdict and does not
    // answer TOVA_E_IOSLEEP.
    const std::string junk(6000, 'x');
    Fill(junk, junk.size());
    EXPECT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), TOVA_DOCJOIN_E_NOTPDF);
    EXPECT_FALSE(TDocJoin_DocIsValid(fHandle));
}

TEST_F(DocJoinTest, DocumentOpensOverALocalFile)
{
    // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/k2pdfkit_doc_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string doc = TwoPageDocument();
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before it is opened below.
    std::ofstream(name, std::ios::binary) << doc;
    // The cache learns the length but gets no blocks: the document's bytes can come only from the
    // file.
    TScatterContent_SetContentLength(fCache, int32_t(doc.size()));
    EXPECT_EQ(TDocJoin_NewDocFilename(fHandle, fCache, name, nullptr, tova_false, 500000), 0);
    EXPECT_EQ(TDocJoin_NumPages(fHandle), 2);
    EXPECT_NE(TDocJoin_DebugBar(fHandle)[0], 0);
    const std::string gone = std::string(name) + ".gone";
    EXPECT_EQ(TDocJoin_NewDocFilename(fHandle, fCache, gone.c_str(), nullptr, tova_false, 500000),
              TOVA_DOCJOIN_E_NOTPDF);
    // The failed open keeps the document before it.
    EXPECT_EQ(TDocJoin_NumPages(fHandle), 2);
    // The document may still be open over the file. POSIX allows its name to be removed all the
    // same, and TearDown lets the document go.
    std::remove(name);
}

TEST_F(DocJoinTest, AllocationFailuresWhileOpeningLeaveNoLeak)
{
    // The document and the cache are made outside the run below, so the failures strike only the
    // opening and the page table.
    const std::string doc = TwoPageDocument();
    Fill(doc, doc.size());
    Tova2FailEachAllocation(
        [&] {
            const int32_t result = TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false);
            // The table is tried only after a successful open, and an attempt counts as a success
            // only if both worked.
            const bool built = result == 0 && TDocJoin_BuildPageTable(fHandle, 0) == 0;
            // Done whatever the result, so that each attempt starts from a handle without a
            // document.
            TDocJoin_DeleteDoc(fHandle);
            return built;
        },
        [&] { EXPECT_FALSE(TDocJoin_DocIsValid(fHandle)); },
        // The kit gets over some failures by giving up a cache.
        [] {});
}


// A one-page document whose catalogue has the given extra entries and
// whose named destinations (4, the older dictionary; 5, the name tree's
// node) and structure root (6) each lie in a block of their own; padding
// objects 7 to 9 go before each. Their offsets come back in out_offsets.
std::string StructureDocument(const std::string& catalog_extra, std::vector<size_t>* out_offsets)
{
    // At more than 4096 bytes, a padding object keeps its two neighbours from sharing a block.
    const std::string pad = "<</Pad(" + std::string(6000, 'p') + ")>>";
    const std::vector<std::pair<int, std::string>> objects = {
        {1, "<</Type/Catalog/Pages 2 0 R" + catalog_extra + ">>"},
        {2, "<</Type/Pages/Kids[3 0 R]/Count 1>>"},
        {3, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 300]>>"},
        {7, pad},
        {4, "<</A[3 0 R/Fit]>>"},
        {8, pad},
        {5, "<</Names[(b)[3 0 R/Fit]]>>"},
        {9, pad},
        {6, "<</Type/StructTreeRoot>>"},
    };
    std::string doc = "%PDF-1.4\n";
    // Indexed by object number, with slot 0 unused, because the objects lie in the file in another
    // order than their numbers.
    std::vector<size_t> offsets(10, 0);
    for (const auto& [num, body] : objects) {
        offsets[size_t(num)] = doc.size();
        doc += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    const size_t xref = doc.size();
    doc += "xref\n0 10\n0000000000 65535 f \n";
    // The table goes by number, not by place in the file: the entry of object 4 comes before that
    // of 7, though 7 lies ahead of it.
    for (size_t num = 1; num < 10; ++num) {
        char line[24];
        // A cross-reference entry is exactly 20 bytes, 10 digits, 5 digits, the letter and the
        // separators, which fits the 24 with its final zero.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[num]);
        doc += line;
    }
    doc += "trailer\n<</Size 10/Root 1 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // Each object's bytes end where the next object in the file begins.
    offsets.push_back(xref);
    *out_offsets = offsets;
    return doc;
}

// The whole blocks of [start, end).
std::pair<int32_t, int32_t> Blocks(size_t start, size_t end)
{
    // The start is rounded down and the exclusive end up: 5000 to 5300 gives {4096, 4096}. An end
    // of 8192 stays 8192 and adds no further block.
    const int32_t from = int32_t(start / 4096 * 4096);
    return {from, int32_t((end + 4095) / 4096 * 4096) - from};
}

TEST_F(DocJoinTest, NamedDestinationAndStructureRangesAreTheirObjectsBlocks)
{
    RangeList none;
    EXPECT_EQ(TDocJoin_ByteRangeForNamedDests(fHandle, &none.fList), 0);
    EXPECT_EQ(TDocJoin_ByteRangeForLogicalStructure(fHandle, &none.fList), 0);
    EXPECT_EQ(none.Total(), 0);

    enum Which { kDests, kStruct };
    struct Case {
        const char* catalog;
        Which which;
        std::vector<int> objects;  // whose blocks are added
    };
    // The cases with an empty list check that each call reports its own objects only: a structure
    // root adds nothing to the named destinations, nor the other way round.
    const Case cases[] = {
        {"/Dests 4 0 R", kDests, {4}},
        {"/Names<</Dests 5 0 R>>", kDests, {5}},
        {"/Dests 4 0 R/Names<</Dests 5 0 R>>", kDests, {4, 5}},
        {"/StructTreeRoot 6 0 R", kDests, {}},
        {"/StructTreeRoot 6 0 R", kStruct, {6}},
        {"/Dests 4 0 R/Names<</Dests 5 0 R>>", kStruct, {}},
    };
    // The object after each in the file: 4 is followed by 8, 5 by 9, 6 by the table.
    const size_t next[] = {0, 0, 0, 0, 8, 9, 10};
    for (const Case& c : cases) {
        std::vector<size_t> offsets;
        const std::string doc = StructureDocument(c.catalog, &offsets);
        TDocJoin_DeleteDoc(fHandle);
        TScatterContent_Delete(fCache);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        Fill(doc, doc.size());
        ASSERT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
        RangeList list;
        EXPECT_EQ(c.which == kDests ? TDocJoin_ByteRangeForNamedDests(fHandle, &list.fList)
                                    : TDocJoin_ByteRangeForLogicalStructure(fHandle, &list.fList),
                  0);
        std::vector<std::pair<int32_t, int32_t>> want, got;
        // For object 4 this is offsets[4] to offsets[8], the start of the padding behind it. For
        // object 6 the end is offsets[10], the cross-reference table.
        for (int num : c.objects) want.push_back(Blocks(offsets[size_t(num)], offsets[next[num]]));
        // Looks one item further than expected, so that a surplus range ends up in got and fails
        // the comparison.
        for (int32_t i = 0; i < int32_t(c.objects.size()) + 1; ++i) {
            const tova_pix item = TList_ItemAt(&list.fList, i);
            if (!item) break;
            const TByteRange range = TByteRangeList_Get(&list.fList, item);
            got.push_back({range.off, range.len});
        }
        // The order counts as well: the blocks of the older dictionary come before those of the
        // name tree.
        EXPECT_EQ(got, want) << c.catalog << " " << c.which;
    }
}

TEST_F(DocJoinTest, TheFirstPageRangeRunsToItsEndInWholeBlocks)
{
    struct Case {
        int32_t e;
        int32_t total;
    };
    // The range runs from 0 to "E", rounded up to whole blocks: 5000 needs two, 4096 exactly one,
    // and a single byte still takes a whole one.
    const Case cases[] = {{5000, 8192}, {4096, 4096}, {1, 4096}};
    for (const Case& c : cases) {
        // The cache can be replaced without TDocJoin_DeleteDoc here, because the probe never
        // leaves a document in the handle.
        TScatterContent_Delete(fCache);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        const std::string doc = LinearizedDocument(c.e, 987, 0);
        Fill(doc, doc.size());
        RangeList list;
        // No document of the handle's own is needed: the store is probed.
        EXPECT_EQ(TDocJoin_ByteRangeForFirstPage(fHandle, fCache, &list.fList), 0);
        EXPECT_EQ(list.Total(), c.total) << c.e;
        EXPECT_EQ(TByteRangeList_Get(&list.fList, TList_ItemAt(&list.fList, 0)).off, 0);
        EXPECT_FALSE(TDocJoin_DocIsValid(fHandle));
    }
    // Not linearised: no first page to tell apart.
    TScatterContent_Delete(fCache);
    fCache = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(fCache, nullptr);
    const std::string doc = TwoPageDocument();
    Fill(doc, doc.size());
    RangeList list;
    EXPECT_EQ(TDocJoin_ByteRangeForFirstPage(fHandle, fCache, &list.fList), TOVA_DOCJOIN_E_NOTPDF);
    // The failed probe adds no range, so the list is still empty.
    EXPECT_EQ(list.Total(), 0);
}

}  // namespace
}  // namespace tova2
