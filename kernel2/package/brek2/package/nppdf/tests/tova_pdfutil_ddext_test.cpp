// The viewer's extension records: identity filled in, saving, loading,
// merging, bookmarks and marks.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_ddext_writer.h"
#include "../tova_pdfutil_ddext.h"

namespace tova2 {
namespace {

// Exercises the tree of extension data that a viewer keeps about its document: filling in address,
// name, size and checksum, writing the tree out, loading it and merging in another file. The
// fixture's viewer borrows a content store that supplies address and length, and the tests compare
// the written text or read records back from the tree. Collect is the sink through which Written()
// turns a tree into a string. Viewer pages count from 0, pages in the records from 1. Appending,
// saving and merging are also repeated with failing allocations.
int32_t Collect(void* user, const void* bytes, int32_t length, int32_t* out_written)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(bytes), size_t(length));
    *out_written = length;
    return 0;
}

class PDFUtilDDExtTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
        fStore = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fStore, nullptr);
        // The & in the address makes the two kinds of escaping visible: &amp; in the written
        // markup and %26 in the name.
        TScatterContent_SetURL(fStore, FixedString_NewCS("http://example.test/docs/a&b.pdf"));
        TScatterContent_SetContentLength(fStore, 1000);
        fViewer.fScatterContent = fStore;
        fViewer.fDocumentValid = tova_true;
        fViewer.fPageCount = 5;
        char name[] = "/tmp/k2pdf_ddextXXXXXX";
        // mkstemp creates the file and so reserves a unique name. The descriptor is closed at once
        // because the tests reach the file by its path.
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        fPath = name;
    }
    void TearDown() override
    {
        TPDFUtil_StandinTidy(&fViewer);
        // The viewer only points at the store, and tidying it does not delete the store. The
        // fixture owns it and deletes it once the viewer is done.
        TScatterContent_Delete(fStore);
        std::remove(fPath.c_str());
        Tova2MemoryTest::TearDown();
    }
    std::string Written(TDDExtTree* tree)
    {
        std::string out;
        // TOVA_E_EOF is the writer's result for a tree written to its end, not an error.
        EXPECT_EQ(TDDExtTree_Write(tree, &out, Collect), TOVA_E_EOF);
        return out;
    }
    std::string FileText()
    {
        std::ifstream in(fPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Gives the pages of the marks or bookmarks as one string in number order, so pages 1 and 3
    // read "13". This stays readable as long as the pages have one digit. A number without an
    // entry is skipped, so a gap in the numbering does not show here.
    std::string Numbers(int32_t id)
    {
        std::string out;
        const int32_t highest = id == TOVA_PDEELEM_MARK ? TPDFUtil_BREK_MarksElementLength(&fViewer)
                                                        : TPDFUtil_BREK_BookmarksElementLength(&fViewer);
        for (int32_t n = 1; n <= highest; ++n) {
            if (id == TOVA_PDEELEM_MARK) {
                TDDExtMarkRecord m{};
                if (TPDFUtil_BREK_MakeMarkElementInfo(&fViewer, n, &m) == 0) out += std::to_string(m.fPage);
            } else {
                TDDExtBookmarkRecord b{};
                if (TPDFUtil_BREK_MakeBookmarkElementInfo(&fViewer, n, &b) == 0) out += std::to_string(b.fPage);
                // The record holds a title string, so it is tidied on each pass; a mark record is
                // dropped without that.
                TDDExtBookmarkRecord_Tidy(&b);
            }
        }
        return out;
    }
    // Appends a bookmark at 10, 20 with rate 150 and rotation 90, measured from the right top
    // corner. Without a title the record carries an empty string. The record can be tidied right
    // after the append because the tree keeps its own text.
    void AddBookmark(int32_t number, int32_t page, const char* title = nullptr)
    {
        TDDExtBookmarkRecord b{number, title ? String_NewCS(title) : TString{}, page, 10, 20, 150, 90,
                               TOVA_DDEXT_ORIGIN_RIGHTTOP};
        EXPECT_EQ(TPDFUtil_BREK_AppendBookmarkElement(&fViewer, number, &b), 0);
        TDDExtBookmarkRecord_Tidy(&b);
    }

    TPDFUtil fViewer;
    TScatterContent* fStore = nullptr;
    std::string fPath;
};

TEST_F(PDFUtilDDExtTest, ASavedFileHoldsTheIdentityAndReadsBack)
{
    fViewer.fCurrentPage = 2;
    fViewer.fComplete = tova_true;
    ASSERT_EQ(TPDFUtil_BREK_SaveDDExtFileX(&fViewer, fPath.c_str(), tova_true), 0);
    const std::string text = FileText();
    const std::string uri = "http://example.test/docs/a&amp;b.pdf";
    const std::string name = "a%26b.pdf";
    // The sum runs over the plain address, with & and not &amp;, and over the escaped name: 1000 +
    // 2954 + 696 = 4650.
    int32_t checksum = 1000;
    for (unsigned char c : std::string("http://example.test/docs/a&b.pdf") + name) checksum += c;
    // The comparison is exact, so element order and the absence of white space count too. Current
    // page 2 is written as lastpage 3.
    EXPECT_EQ(text, "<media><Name>" + name + "</Name><objectURI>" + uri +
                        "</objectURI><size>1000</size><extension><checksum>" + std::to_string(checksum) +
                        "</checksum><complete>true</complete><lastpage>3</lastpage></extension>"
                        "<type>application/pdf</type></media>");
    // Without a path nothing goes to a file and the return value is the length the text would
    // have.
    EXPECT_EQ(TPDFUtil_BREK_SaveDDExtFileX(&fViewer, nullptr, tova_false), int32_t(text.size()));
    TDDExtMediaRecord record{};
    ASSERT_EQ(TPDFUtil_BREK_ReadMediaInfoFromFile(fPath.c_str(), 0, &record), 0);
    EXPECT_EQ(record.fChecksum, checksum);
    EXPECT_EQ(record.fLastPage, 3);
    TDDExtMediaRecord_Tidy(&record);
    EXPECT_EQ(TPDFUtil_BREK_LoadDDExtFile(&fViewer, fPath.c_str(), 0), 0);
    // The tree was already filled when the file was loaded, so equal text also shows that loading
    // replaces the elements and does not add a second set.
    EXPECT_EQ(Written(&fViewer.fBREK.fTree), text);
    EXPECT_EQ(TPDFUtil_BREK_ReadMediaInfoFromFile("/tmp/k2pdf_no_such_file.ddf", 0, &record), -1);
}

TEST_F(PDFUtilDDExtTest, TheLastPageIsKeptWithinFourDigits)
{
    struct Case {
        int32_t current, pending;
        const char* want;
    };
    // Page 12000 would be written as 12001 and is cut to 9999. With no current page (-1) the
    // pending page is used, so 6 becomes 7; the five pages of the document set no limit here. In
    // the last row neither page is usable.
    const Case cases[] = {{12000, 0, "<lastpage>9999</lastpage>"}, {-1, 6, "<lastpage>7</lastpage>"},
                          {-1, -5, "<extension><checksum>"}};
    for (const Case& c : cases) {
        fViewer.fCurrentPage = c.current;
        fViewer.fPendingPage = c.pending;
        ASSERT_EQ(TPDFUtil_BREK_SaveDDExtFileX(&fViewer, fPath.c_str(), tova_true), 0);
        EXPECT_NE(FileText().find(c.want), std::string::npos) << FileText();
        // Empties the tree, so that the page stored by one case can't reach the next.
        TDDExtTree_Remove(&fViewer.fBREK.fTree, TDDExtTree_Media(&fViewer.fBREK.fTree));
    }
}

TEST_F(PDFUtilDDExtTest, TheHostsNameIsStoredAsWrittenAndCountedUnescaped)
{
    ASSERT_EQ(TPDFUtil_BREK2_SupplementDDExtFile(&fViewer), 0);
    const TString name = String_NewCS("R&amp;D.pdf");
    EXPECT_TRUE(TPDFUtil_BREK_SetMediaName(&fViewer, name));
    TDDExtMediaRecord record{};
    ASSERT_EQ(TPDFUtil_BREK_MakeMediaElementInfo(&fViewer, &record), 0);
    EXPECT_TRUE(TString_EqualsCS(record.fName, "R&amp;D.pdf"));
    // The escaped and the plain name must give the same checksum. If the four extra characters of
    // &amp; were counted, the sum would be 377 higher.
    EXPECT_EQ(record.fChecksum, TPDFUtil_BREK_Checksum(name, record.fObjectURI, 1000));
    const TString one = String_NewCS("R&D.pdf");
    EXPECT_EQ(record.fChecksum, TPDFUtil_BREK_Checksum(one, record.fObjectURI, 1000));
    EXPECT_TRUE(TPDFUtil_BREK_SetMediaSize(&fViewer, 7));
    const TString long_name = String_NewCS(std::string(129, 'n').c_str());
    // 129 characters are too many. The refused call must leave the earlier name in place, which
    // the checksum over "R&D.pdf" below confirms.
    EXPECT_FALSE(TPDFUtil_BREK_SetMediaName(&fViewer, long_name));
    // The record owns its strings, so it is tidied before it is filled again.
    TDDExtMediaRecord_Tidy(&record);
    ASSERT_EQ(TPDFUtil_BREK_MakeMediaElementInfo(&fViewer, &record), 0);
    EXPECT_EQ(record.fSize, 7);
    // Setting the size alone must also bring the stored checksum up to date; the same goes for the
    // address below.
    EXPECT_EQ(record.fChecksum, TPDFUtil_BREK_Checksum(one, record.fObjectURI, 7));
    const TString moved = String_NewCS("http://example.test/moved.pdf");
    EXPECT_TRUE(TPDFUtil_BREK_SetObjectURI(&fViewer, moved));
    TDDExtMediaRecord_Tidy(&record);
    ASSERT_EQ(TPDFUtil_BREK_MakeMediaElementInfo(&fViewer, &record), 0);
    EXPECT_TRUE(TString_EqualsTS(record.fObjectURI, moved));
    EXPECT_EQ(record.fChecksum, TPDFUtil_BREK_Checksum(one, moved, 7));
    tova2::tova_std_vhandle_free(moved);
    // -1 reports that no checksum can be formed, here for a missing address and then for a
    // negative size.
    EXPECT_EQ(TPDFUtil_BREK_Checksum(one, TString{}, 7), -1);
    EXPECT_EQ(TPDFUtil_BREK_Checksum(one, one, -1), -1);
    TDDExtMediaRecord_Tidy(&record);
    for (TString s : {name, one, long_name}) tova2::tova_std_vhandle_free(s);
}

TEST_F(PDFUtilDDExtTest, ARedirectReplacesTheStoredAddress)
{
    ASSERT_EQ(TPDFUtil_BREK2_SupplementDDExtFile(&fViewer), 0);
    fStore->fRedirectURL = FixedString_NewCS("http://cdn.test/a.pdf");
    fStore->fRedirectStatus = 302;
    // The second call finds the identity already filled in and must still replace address and
    // checksum, because the store now carries a redirect.
    ASSERT_EQ(TPDFUtil_BREK2_SupplementDDExtFile(&fViewer), 0);
    TDDExtMediaRecord record{};
    ASSERT_EQ(TDDExtTree_ReadMediaRecord(&fViewer.fBREK.fTree, &record), 0);
    EXPECT_TRUE(TString_EqualsCS(record.fObjectURI, "http://cdn.test/a.pdf"));
    EXPECT_EQ(record.fChecksum, TPDFUtil_BREK_Checksum(record.fName, record.fObjectURI, 1000));
    TDDExtMediaRecord_Tidy(&record);
}

TEST_F(PDFUtilDDExtTest, BookmarksAreAppendedRemovedAndRenumbered)
{
    AddBookmark(1, 1, "one");
    AddBookmark(2, 2);
    AddBookmark(3, 3, "three");
    TDDExtBookmarkRecord taken{2, TString{}, 9, 0, 0, 100, 0, 0};
    // An append never overwrites: number 2 is in use, so the record is refused. The next two use
    // the free number 4, so their origin 7 and rotation 45 are what gets them refused.
    EXPECT_EQ(TPDFUtil_BREK_AppendBookmarkElement(&fViewer, 2, &taken), TOVA_E_INVAL);
    TDDExtBookmarkRecord bad_origin{4, TString{}, 9, 0, 0, 100, 0, 7};
    EXPECT_EQ(TPDFUtil_BREK_AppendBookmarkElement(&fViewer, 4, &bad_origin), TOVA_E_INVAL);
    TDDExtBookmarkRecord bad_rotation{4, TString{}, 9, 0, 0, 100, 45, 0};
    EXPECT_EQ(TPDFUtil_BREK_AppendBookmarkElement(&fViewer, 4, &bad_rotation), TOVA_E_INVAL);
    EXPECT_EQ(Numbers(TOVA_PDEELEM_BOOKMARK), "123");
    EXPECT_EQ(TPDFUtil_BREK_RemoveBookmarkElement(&fViewer, 2), 0);
    EXPECT_EQ(Numbers(TOVA_PDEELEM_BOOKMARK), "13");
    TDDExtBookmarkRecord second{};
    // After the removal the third bookmark has moved down to number 2 with its title, origin and
    // rotation.
    ASSERT_EQ(TPDFUtil_BREK_MakeBookmarkElementInfo(&fViewer, 2, &second), 0);
    EXPECT_TRUE(TString_EqualsCS(second.fTitle, "three"));
    EXPECT_EQ(second.fOrigin, TOVA_DDEXT_ORIGIN_RIGHTTOP);
    EXPECT_EQ(second.fRotation, 90);
    // Changes the title in the record at hand; the length is passed separately from the text.
    ASSERT_EQ(TPDFUtil_BREK_SetBookmarkTitle(&second, "new", 3), 0);
    EXPECT_TRUE(TString_EqualsCS(second.fTitle, "new"));
    TDDExtBookmarkRecord_Tidy(&second);
    EXPECT_EQ(TPDFUtil_BREK_MakeBookmarkElementInfo(&fViewer, 3, &second), TOVA_E_NOTFOUND);
    // Removing a number that does not exist counts as success and changes nothing.
    EXPECT_EQ(TPDFUtil_BREK_RemoveBookmarkElement(&fViewer, 9), 0);
    EXPECT_EQ(Numbers(TOVA_PDEELEM_BOOKMARK), "13");
}

TEST_F(PDFUtilDDExtTest, MarksScheduleARedraw)
{
    fViewer.fCenterPage = 4;
    fViewer.fCenterX = 30;
    fViewer.fCenterY = 40;
    TDDExtMarkRecord here{};
    ASSERT_EQ(TPDFUtil_BREK_CurrentMark(&fViewer, &here), 0);
    // Viewer page 4 becomes page 5 in the record.
    EXPECT_EQ(here.fPage, 5);
    EXPECT_EQ(here.fClass, 1);
    EXPECT_EQ(TPDFUtil_BREK_AppendMarkElement(&fViewer, 1, &here), 0);
    // The same record goes in twice; the number argument, not the record, decides its place.
    EXPECT_EQ(TPDFUtil_BREK_AppendMarkElement(&fViewer, 2, &here), 0);
    EXPECT_EQ(fViewer.fRedraws, 2);
    EXPECT_EQ(TPDFUtil_BREK_RemoveMarkElement(&fViewer, 1), 0);
    // Removing asks for a redraw just as appending does, so two appends and one removal make
    // three.
    EXPECT_EQ(fViewer.fRedraws, 3);
    EXPECT_EQ(Numbers(TOVA_PDEELEM_MARK), "5");
    TDDExtBookmarkRecord bookmark{};
    fViewer.fScale = 250;
    ASSERT_EQ(TPDFUtil_BREK_CurrentBookmark(&fViewer, &bookmark), 0);
    // The rate is taken over from the viewer's scale as it is.
    EXPECT_EQ(bookmark.fRate, 250);
    EXPECT_EQ(bookmark.fOrigin, TOVA_DDEXT_ORIGIN_CENTER);
}

TEST_F(PDFUtilDDExtTest, GoingToABookmarkSetsThePendingPosition)
{
    // A glue without an open document keeps the position pending.
    ASSERT_EQ(DocJoin_Initialize(), 1);
    fViewer.fDoc = DocJoin_New();
    ASSERT_NE(fViewer.fDoc, nullptr);
    AddBookmark(1, 9);
    TDDExtBookmarkRecord fast{2, TString{}, 3, 1, 2, 1, 0, TOVA_DDEXT_ORIGIN_LEFTBOTTOM};
    ASSERT_EQ(TPDFUtil_BREK_AppendBookmarkElement(&fViewer, 2, &fast), 0);
    ASSERT_EQ(TPDFUtil_BREK_GoBookmark(&fViewer, 1), 0);
    // Page 9 lies beyond the end, so the jump goes to the first page, which is 0 in the viewer.
    EXPECT_EQ(fViewer.fPendingPage, 0);  // the document has five pages
    EXPECT_EQ(fViewer.fPendingKind, TOVA_PDFUTIL_PENDING_RIGHTTOP);
    EXPECT_EQ(fViewer.fPendingX, 10);
    EXPECT_EQ(fViewer.fScale, 150);
    EXPECT_EQ(fViewer.fRotation, 90);
    EXPECT_EQ(fViewer.fRedraws, 1);
    ASSERT_EQ(TPDFUtil_BREK_GoBookmark(&fViewer, 2), 0);
    // Page 3 of the record is page 2 in the viewer.
    EXPECT_EQ(fViewer.fPendingPage, 2);
    EXPECT_EQ(fViewer.fPendingKind, TOVA_PDFUTIL_PENDING_LEFTBOTTOM);
    EXPECT_EQ(fViewer.fScale, 100);  // a rate of 1 is 100
    TDDExtBookmarkRecord corner{3, TString{}, 1, 0, 0, 100, 0, TOVA_DDEXT_ORIGIN_RIGHTBOTTOM};
    ASSERT_EQ(TPDFUtil_BREK_AppendBookmarkElement(&fViewer, 3, &corner), 0);
    ASSERT_EQ(TPDFUtil_BREK_GoBookmark(&fViewer, 3), 0);
    EXPECT_EQ(fViewer.fPendingKind, TOVA_PDFUTIL_PENDING_RIGHTBOTTOM);
    EXPECT_EQ(TPDFUtil_BREK_GoBookmark(&fViewer, 4), TOVA_E_NOTFOUND);
    fViewer.fOption = TOVA_PDFUTIL_OPTION_ABORT;
    fViewer.fPageBytesPresent = tova_false;
    // The abort option is set and the page's bytes are not there, so the jump fails and sends a
    // notification.
    EXPECT_EQ(TPDFUtil_BREK_GoBookmark(&fViewer, 2), TOVA_E_GENERIC);
    EXPECT_EQ(fViewer.fLastNotify, 12);
    fViewer.fDocumentValid = tova_false;
    EXPECT_EQ(TPDFUtil_BREK_GoBookmark(&fViewer, 2), 0);  // waits for the document
    EXPECT_EQ(fViewer.fAbortPending, 0x80000000u);
    fViewer.fDocumentValid = tova_true;
    fViewer.fOption = 0;
    // The document has to go before DocJoin_Finalize() ends the library that made it.
    TDocJoin_Delete(fViewer.fDoc);
    DocJoin_Finalize();
    fViewer.fDoc = nullptr;  // the layout's error: no glue document
    EXPECT_EQ(TPDFUtil_BREK_GoBookmark(&fViewer, 2), TOVA_E_GENERIC);
    fViewer.fPageCount = 0;
    EXPECT_EQ(TPDFUtil_BREK_GoBookmark(&fViewer, 2), TOVA_E_GENERIC);
}

TEST_F(PDFUtilDDExtTest, MergingTakesTheOthersEntriesOfTheSameDocumentOnly)
{
    // The other file: the same document with two marks, one we have.
    TDDExtMarkRecord shared{0, 1, 5, 6, 1};
    TDDExtMarkRecord theirs{0, 2, 7, 8, 2};
    ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(&fViewer, 1, &shared), 0);
    ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(&fViewer, 2, &theirs), 0);
    AddBookmark(1, 4, "theirs");
    fViewer.fComplete = tova_true;
    fViewer.fCurrentPage = 3;
    // The viewer itself writes the other file, so address, name and size are sure to match its
    // own.
    ASSERT_EQ(TPDFUtil_BREK_SaveDDExtFileX(&fViewer, fPath.c_str(), tova_true), 0);
    // Our own tree: the shared mark only.
    TDDExtTree_Remove(&fViewer.fBREK.fTree, TDDExtTree_Media(&fViewer.fBREK.fTree));
    fViewer.fComplete = tova_false;
    ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(&fViewer, 1, &shared), 0);
    ASSERT_EQ(TPDFUtil_BREK_MergeDDExtFile(&fViewer, fPath.c_str(), 0), 0);
    // The shared mark appears once, not twice, and the new one follows it.
    EXPECT_EQ(Numbers(TOVA_PDEELEM_MARK), "12");
    EXPECT_EQ(Numbers(TOVA_PDEELEM_BOOKMARK), "4");
    TDDExtMediaRecord record{};
    ASSERT_EQ(TDDExtTree_ReadMediaRecord(&fViewer.fBREK.fTree, &record), 0);
    // The viewer's own flag was set to false before the merge, so this 1 comes from the file.
    EXPECT_EQ(record.fComplete, 1);
    EXPECT_EQ(record.fLastPage, 4);
    TDDExtMediaRecord_Tidy(&record);
    // Another document's file changes nothing (the merge fills in our own identity first).
    ASSERT_EQ(TPDFUtil_BREK2_SupplementDDExtFile(&fViewer), 0);
    const std::string before = Written(&fViewer.fBREK.fTree);
    TPDFUtil other;
    ASSERT_TRUE(TPDFUtil_StandinInit(&other));
    TScatterContent* store = TScatterContent_New(nullptr, nullptr);
    TScatterContent_SetURL(store, FixedString_NewCS("http://example.test/other.pdf"));
    other.fScatterContent = store;
    ASSERT_EQ(TPDFUtil_BREK_SaveDDExtFileX(&other, fPath.c_str(), tova_true), 0);
    TPDFUtil_StandinTidy(&other);
    TScatterContent_Delete(store);
    // The address in this file is another one, so the merge is refused before it changes the tree.
    EXPECT_EQ(TPDFUtil_BREK_MergeDDExtFile(&fViewer, fPath.c_str(), 0), TOVA_E_GENERIC);
    EXPECT_EQ(Written(&fViewer.fBREK.fTree), before);
}

TEST_F(PDFUtilDDExtTest, AFailedAppendLeavesNoHalfBookmark)
{
    // Fills in the identity first, so that the text kept in "before" holds everything except
    // bookmarks.
    ASSERT_EQ(TPDFUtil_BREK2_SupplementDDExtFile(&fViewer), 0);
    const std::string before = Written(&fViewer.fBREK.fTree);
    Tova2FailEachAllocation(
        [&] {
            TDDExtBookmarkRecord b{1, TString{}, 2, 3, 4, 100, 0, 0};
            const int32_t result = TPDFUtil_BREK_AppendBookmarkElement(&fViewer, 1, &b);
            if (result != 0) {
                EXPECT_EQ(result, TOVA_E_NOMEM);
                // The bookmarks element itself may stay, empty.
                TDDExtTree_Remove(&fViewer.fBREK.fTree, TDDExtTree_Bookmarks(&fViewer.fBREK.fTree));
                EXPECT_EQ(Written(&fViewer.fBREK.fTree), before);
                return false;
            }
            // A successful run also takes its bookmark out again, so number 1 is free and the tree
            // is as it was.
            TDDExtTree_Remove(&fViewer.fBREK.fTree, TDDExtTree_Bookmarks(&fViewer.fBREK.fTree));
            return true;
        },
        [] {});
}

}  // namespace
}  // namespace tova2

namespace tova2 {
namespace {

TEST_F(PDFUtilDDExtTest, SavingAndMergingWithoutMemoryLeaveNothingBehind)
{
    AddBookmark(1, 2, "kept");
    TDDExtMarkRecord mark{0, 1, 5, 6, 1};
    ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(&fViewer, 1, &mark), 0);
    // The full length, taken while memory is available, is the measure for the runs below.
    const int32_t length = TPDFUtil_BREK_SaveDDExtFileX(&fViewer, nullptr, tova_false);
    ASSERT_GT(length, 0);
    ASSERT_EQ(TPDFUtil_BREK_SaveDDExtFileX(&fViewer, fPath.c_str(), tova_true), 0);
    Tova2FailEachAllocation(
        [&] {
            const int32_t counted = TPDFUtil_BREK_SaveDDExtFileX(&fViewer, nullptr, tova_false);
            // A failed run must return a negative value. A positive but shorter count would pass a
            // cut-off text as complete.
            if (counted != length) {
                EXPECT_LT(counted, 0);
            }
            return counted == length;
        },
        [] {});
    std::string whole;
    {
        TPDFUtil other;
        ASSERT_TRUE(TPDFUtil_StandinInit(&other));
        // The second viewer borrows the fixture's store, so it has the same document address and
        // the merge is accepted. The store outlives it.
        other.fScatterContent = fStore;
        ASSERT_EQ(TPDFUtil_BREK_MergeDDExtFile(&other, fPath.c_str(), 0), 0);
        whole = Written(&other.fBREK.fTree);
        TPDFUtil_StandinTidy(&other);
    }
    Tova2FailEachAllocation(
        [&] {
            TPDFUtil other;
            // A viewer that could not be set up is left without tidying, and the run counts as
            // failed.
            if (!TPDFUtil_StandinInit(&other)) return false;
            other.fScatterContent = fStore;
            const int32_t merged = TPDFUtil_BREK_MergeDDExtFile(&other, fPath.c_str(), 0);
            if (merged == 0) {
                // The markup reader goes on past some failed allocations of its own.
                std::string out;
                // Writing may itself run out of memory, so the text is compared only when the
                // writer reached the end.
                if (TDDExtTree_Write(&other.fBREK.fTree, &out, Collect) == TOVA_E_EOF) {
                    EXPECT_EQ(out, whole);
                }
            }
            TPDFUtil_StandinTidy(&other);
            // A merge can return 0 although an allocation failed on the way, so the run counts as
            // complete only if no failure was delivered.
            return merged == 0 && !TovaAllocationFailureDelivered();
        },
        [] {});
}

TEST_F(PDFUtilDDExtTest, TheFormatterRefusesWhatItDoesNotKnow)
{
    ::TWriterBuffer wb{};
    // No item means the end of the output, which is reported as TOVA_E_EOF without an assert.
    EXPECT_EQ(TDDExtWriter_Format(nullptr, nullptr, &wb), TOVA_E_EOF);
    TDDExtWriterItem odd{7, "x", 1};
    // Must stand before the call, because the unknown item kind 7 raises an assert as well as
    // returning an error.
    TovaExpectAsserts asserts;
    EXPECT_EQ(TDDExtWriter_Format(nullptr, &odd, &wb), TOVA_E_GENERIC);
    EXPECT_GT(asserts.Count(), 0u);
}

}  // namespace
}  // namespace tova2

namespace tova2 {
namespace {

TEST_F(PDFUtilDDExtTest, WithoutADocumentAddressTheIdentityIsLeftEmpty)
{
    TScatterContent* bare = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    fViewer.fScatterContent = bare;
    // A store without an address is no error: the elements are written with empty texts and size
    // 0. The checksum stays empty too, since none can be formed without an address.
    ASSERT_EQ(TPDFUtil_BREK2_SupplementDDExtFile(&fViewer), 0);
    EXPECT_EQ(Written(&fViewer.fBREK.fTree),
              "<media><Name></Name><objectURI></objectURI><size>0</size><extension><checksum></checksum>"
              "<complete>false</complete></extension><type>application/pdf</type></media>");
    // The fixture's store is put back before the bare one is deleted, so the viewer never points
    // at a deleted store.
    fViewer.fScatterContent = fStore;
    TScatterContent_Delete(bare);
    // Without a content store the stored address is the document's.
    TPDFUtil alone;
    ASSERT_TRUE(TPDFUtil_StandinInit(&alone));
    // With no store at all the call fails, unlike the case of a store that merely lacks an
    // address.
    EXPECT_EQ(TPDFUtil_BREK2_SupplementDDExtFile(&alone), TOVA_E_GENERIC);
    TPDFUtil_StandinTidy(&alone);
}

}  // namespace
}  // namespace tova2
