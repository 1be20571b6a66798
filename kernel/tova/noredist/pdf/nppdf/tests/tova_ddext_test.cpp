// Extension files: what is refused, what is repaired or dropped, how
// bookmarks and marks are renumbered, merged and written back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "generation.h"
#include "tova/noredist/pdf/nppdf/tova_ddext.h"

namespace {

// Size 10 and Name "a.pdf" with the byte sum of the object URI.
int32_t Checksum(const std::string& uri)
{
    int32_t sum = 10;
    // The bytes are taken as unsigned, so one from 0x80 up adds to the sum and does not lower it.
    for (unsigned char c : "a.pdf" + uri) sum += c;
    return sum;
}
// 10 for the size, 457 for the bytes of "a.pdf" and 1208 for those of the address make 1675.
const int32_t kChecksum = Checksum("http://h/a.pdf");

// The default checksum fits only size 10 and the default address. A test that changes either has
// to pass a matching sum, or the file is refused for its checksum and not for what the test is
// about. The three extras go to different places: media_extra ahead of the extension element,
// extension_extra behind the checksum inside it, after behind it.
std::string File(const std::string& extension_extra = "", const std::string& after = "",
                 int32_t checksum = kChecksum, const std::string& size = "10",
                 const std::string& uri = "http://h/a.pdf", const std::string& media_extra = "")
{
    return "<media><Name>a.pdf</Name><size>" + size + "</size><objectURI>" + uri +
           "</objectURI><type>application/pdf</type>" + media_extra + "<extension><checksum>" +
           std::to_string(checksum) + "</checksum>" + extension_extra + "</extension>" + after + "</media>";
}

// The coordinates are fixed at 5 and 6, so two marks made here differ just in number, page and
// extra. The merge tests count on that when they expect an equal mark to add nothing.
std::string Mark(const std::string& number, const std::string& page = "1", const std::string& extra = "")
{
    return "<mark><number>" + number + "</number><page>" + page + "</page><x>5</x><y>6</y>" + extra + "</mark>";
}

// Gives a test one initialized tree and the helpers to fill it from text and to see it as text.
// The tree is set up after the base fixture and finalized before it, so it lives wholly inside the
// base's lifetime. A second tree is the test's own to finalize.
class DDExtTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(TDDExtTree_Initialize(&tree));
    }
    void TearDown() override
    {
        TDDExtTree_Finalize(&tree);
        TovaTankTest::TearDown();
    }
    int32_t Parse(const std::string& text, tova_bool ext_allowed = false)
    {
        // The tree and the flag are reset together, so a test can parse one text after another
        // without marks, dropped bits or the flag of an earlier one showing through.
        TDDExtTree_Clear(&tree);
        invalid = false;
        return TDDExtTree_ParseFile(&tree, text.data(), int32_t(text.size()), ext_allowed, &invalid);
    }
    std::string Written()
    {
        const std::string path = TempPath();
        // The checks in this helper are EXPECT ones because a fatal ASSERT can only be used in a
        // function returning void.
        EXPECT_EQ(TDDExtTree_Write(&tree, path.c_str(), true), 0);
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Without a path the writer returns the length alone. Comparing it with the bytes just
        // read back makes each use of this helper a check that the counting and the writing agree.
        EXPECT_EQ(TDDExtTree_Write(&tree, nullptr, false), int32_t(text.size()));
        unlink(path.c_str());
        return text;
    }
    std::string TempPath()
    {
        // An array and not a pointer to a literal, since mkstemp writes the chosen name over the
        // X's. The file exists when this returns and the caller has to unlink it.
        char name[] = "/tmp/ddext_XXXXXX";
        const int fd = mkstemp(name);
        close(fd);
        return name;
    }
    std::string MarkNumbers()
    {
        std::string out;
        for (int32_t n = 1; n <= TDDExtTree_MarksElementLength(&tree); ++n) {
            TDDExtMark mark;
            // A number that cannot be read is left out of the string, so a gap in the numbering
            // shows up as a missing entry. Two good marks give "1:p20 2:p50 " with a space at the
            // end.
            if (TDDExtTree_MakeMarkElementInfo(&tree, n, &mark) == 0)
                out += std::to_string(mark.fNumber) + ":p" + std::to_string(mark.fPage) + " ";
        }
        return out;
    }
    TDDExtTree tree;
    tova_bool invalid = false;
};

TEST_F(DDExtTest, RefusesFilesThatDoNotDescribeADocument)
{
    // Where it can, a case keeps the rest of the file right so that one thing alone is refused:
    // size 0 comes with a checksum lowered by 10, and the ftp:, ext: and bare http: addresses come
    // with sums of their own. White space after the size is refused here, while the next tests
    // accept it in front.
    struct Case {
        const char* fName;
        std::string fText;
        tova_bool fExtAllowed;
    } cases[] = {
        {"checksum off by one", File("", "", kChecksum + 1), false},
        {"checksum off by one the other way", File("", "", kChecksum - 1), false},
        {"extension without checksum", "<media><Name>a.pdf</Name><size>10</size><objectURI>http://h/a.pdf"
                                       "</objectURI><type>application/pdf</type><extension></extension></media>",
         false},
        {"media without size", "<media><Name>a.pdf</Name><objectURI>http://h/a.pdf</objectURI>"
                               "<type>application/pdf</type><extension><checksum>1</checksum></extension></media>",
         false},
        {"another type", "<media><Name>a.pdf</Name><size>10</size><objectURI>http://h/a.pdf</objectURI>"
                         "<type>text/html</type><extension><checksum>" + std::to_string(kChecksum) +
                             "</checksum></extension></media>", false},
        {"size with trailing white space", File("", "", kChecksum, "10 "), false},
        {"size 0", File("", "", kChecksum - 10, "0"), false},
        {"an ftp object URI", File("", "", Checksum("ftp://h/a.pdf"), "10", "ftp://h/a.pdf"), false},
        {"an ext: object URI from the network", File("", "", Checksum("ext:/a.pdf"), "10", "ext:/a.pdf"), false},
        {"an object URI that is a scheme alone", File("", "", Checksum("http:"), "10", "http:"), false},
        {"an unknown close tag out of a skipped element", "<media><Name>a.pdf</Name></bogus></media>", false},
        {"not XML", "<media><Name>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        EXPECT_EQ(Parse(c.fText, c.fExtAllowed), -1);
    }
    // The same ext: file is taken from a local file.
    EXPECT_EQ(Parse(File("", "", Checksum("ext:/a.pdf"), "10", "ext:/a.pdf"), true), 0);
}

// An element the reader does not know is passed over up to its own close
// tag, not the first close tag of a name as long as its own.
TEST_F(DDExtTest, AnUnknownElementIsSkippedUpToItsOwnCloseTag)
{
    // zzz and abc are both three letters long. A reader that compared lengths would stop at </abc>
    // and then meet </zzz> as an unknown close tag, which refuses the file.
    EXPECT_EQ(Parse(File("", "", kChecksum, "10", "http://h/a.pdf", "<zzz><abc>1</abc></zzz>")), 0);
}

TEST_F(DDExtTest, ReadsAndRepairsTheMediaInformation)
{
    ASSERT_EQ(Parse(File("<lastrate>2000</lastrate><lastrotation>45</lastrotation><lastdisp>facing</lastdisp>"
                         "<complete>maybe</complete><lastpage>3</lastpage><lastx>-7</lastx><lasty>8</lasty>",
                         "<vendor>v</vendor>", kChecksum, " 10", "http://h/a.pdf",
                         "<Name>second.pdf</Name><unknown><Name>b.pdf</Name></unknown>")),
              0);
    // The rate, the rotation and the complete value were all out of range and were repaired, yet
    // the flag stays false. It is kept for the last position, as the end of this test shows.
    EXPECT_FALSE(invalid);
    TDDExtFile file;
    // The struct is cleared before its first use because RunHandlers is given it as it stands, and
    // an element that is absent, such as last-modified, is expected to leave a nil handle.
    TDDExtFile_Clear(&file);
    ASSERT_EQ(TDDExtFile_RunHandlers(&file, &tree, TDDExtTree_Media(&tree), &invalid), 0);
    EXPECT_TRUE(TString_IsEqualCS(file.fName, "a.pdf"));  // the second Name is dropped, the skipped one never seen
    EXPECT_EQ(file.fSize, 10);
    EXPECT_EQ(file.fLastRate, 100);
    EXPECT_EQ(file.fLastRotation, 0);
    EXPECT_EQ(file.fLastDisp, TOVA_DDEXT_DISP_FACING);
    EXPECT_EQ(file.fComplete, 1);
    EXPECT_EQ(file.fLastPage, 3);
    EXPECT_EQ(file.fLastX, -7);
    EXPECT_EQ(file.fLastModified, tova_vhandle_nil);
    TDDExtFile_Tidy(&file);
    const std::string text = Written();
    EXPECT_NE(text.find("<lastrate>100</lastrate>"), std::string::npos) << text;
    EXPECT_NE(text.find("<lastrotation>0</lastrotation>"), std::string::npos) << text;
    EXPECT_NE(text.find("<complete>true</complete>"), std::string::npos) << text;
    EXPECT_EQ(text.find("second.pdf"), std::string::npos) << text;
    EXPECT_EQ(text.find("b.pdf"), std::string::npos) << text;
    // The skipped element leaves its trace in the debug log only; neither it nor the Name inside
    // it is written back.
    EXPECT_NE(TovaDebugText().find("unknown open tag: unknown"), std::string::npos);

    // The rates and rotations at their bounds.
    struct Bound {
        const char* fText;
        int32_t fRate;
    } bounds[] = {{"8", 8}, {"7", 100}, {"1000", 1000}, {"1001", 100}};
    // Both ends of 8 to 1000 belong to the range. A value outside is not moved to the nearer end
    // but becomes 100, so 7 and 1001 read alike.
    for (const Bound& b : bounds) {
        ASSERT_EQ(Parse(File(std::string("<lastrate>") + b.fText + "</lastrate>")), 0);
        ASSERT_EQ(TDDExtFile_RunHandlers(&file, &tree, TDDExtTree_Media(&tree), &invalid), 0);
        EXPECT_EQ(file.fLastRate, b.fRate) << b.fText;
        TDDExtFile_Tidy(&file);
    }

    // A declaration and line breaks around the document element.
    EXPECT_EQ(Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + File() + "\n"), 0);
    // The declaration and the line breaks are read but not kept, so what is written equals the
    // bare element.
    EXPECT_EQ(Written(), File());

    // A missing or invalid last position is only flagged.
    ASSERT_EQ(Parse(File("<lastpage>0</lastpage>")), 0);
    EXPECT_TRUE(invalid);
}

TEST_F(DDExtTest, DropsAndRenumbersBookmarksAndMarks)
{
    // The first bookmark lacks a page and the second has an x without a y, so both go. The third
    // has neither coordinate, which is allowed, and becomes number 1.
    const std::string bookmarks = "<bookmarks><bookmark><number>1</number><title>no page</title></bookmark>"
                                  "<bookmark><number>2</number><page>4</page><x>1</x></bookmark>"
                                  "<bookmark><number>3</number><page>9</page><rate>9999</rate></bookmark></bookmarks>";
    // Of the five marks two are left. The second 5 is a duplicate, 11 is past the ten a document
    // keeps, and 7 has no coordinates. The remaining 2 and 5 are renumbered in the order of their
    // old numbers, not of their place in the file, which makes page 20 number 1 and page 50 number
    // 2.
    const std::string marks = "<marks>" + Mark("5", "50", "<class>0</class>") + Mark("2", "20") + Mark("5", "51") +
                              Mark("11") +
                              "<mark><number>7</number><page>1</page></mark></marks>";
    ASSERT_EQ(Parse(File("", bookmarks + marks)), 0);
    EXPECT_EQ(MarkNumbers(), "1:p20 2:p50 ");
    // The mask has one bit per number as it stood in the file, here 1 << 7 = 128. The duplicate 5
    // and the 11 leave no bit, so the mask does not tell how many marks went.
    EXPECT_EQ(tree.fDroppedMarks, 1u << 7);
    EXPECT_EQ(tree.fDroppedBookmarks, 1u << 1);
    EXPECT_EQ(TDDExtTree_BookmarksElementLength(&tree), 1);
    TDDExtBookmark bookmark;
    ASSERT_EQ(TDDExtTree_MakeBookmarkElementInfo(&tree, 1, &bookmark), 0);
    EXPECT_EQ(bookmark.fPage, 9);
    EXPECT_EQ(bookmark.fRate, 100);
    EXPECT_EQ(bookmark.fOrigin, TOVA_DDEXT_ORIGIN_LEFTTOP);
    // Coordinates that are absent read as no position, which is different from a position of 0, 0.
    EXPECT_EQ(bookmark.fHasPosition, 0);
    TDDExtBookmark_Tidy(&bookmark);
    // What is written reads back the same, the class repaired.
    const std::string text = Written();
    EXPECT_NE(text.find("<page>50</page><x>5</x><y>6</y><class>1</class>"), std::string::npos) << text;
    ASSERT_EQ(Parse(text), 0);
    // Writing has to settle after one pass: the repaired file, read and written again, gives the
    // same bytes.
    EXPECT_EQ(Written(), text);
}

TEST_F(DDExtTest, AppendsRemovesAndMergesNumberedElements)
{
    ASSERT_EQ(Parse(File()), 0);
    TDDExtBookmark bookmark;
    TDDExtBookmark_Clear(&bookmark);
    for (int32_t n = 1; n <= 3; ++n) {
        bookmark.fPage = n * 10;
        EXPECT_EQ(TDDExtTree_AppendBookmarkElement(&tree, n, &bookmark), 0);
    }
    // Number 2 is taken, and further down 4 would be free but 45 is no valid rotation. Both give
    // -8, and the length of 3 shows that neither left a half-made element behind.
    EXPECT_EQ(TDDExtTree_AppendBookmarkElement(&tree, 2, &bookmark), -8);
    bookmark.fRotation = 45;
    EXPECT_EQ(TDDExtTree_AppendBookmarkElement(&tree, 4, &bookmark), -8);
    EXPECT_EQ(TDDExtTree_BookmarksElementLength(&tree), 3);
    TDDExtTree_RemoveBookmarkElement(&tree, 2);
    EXPECT_EQ(TDDExtTree_BookmarksElementLength(&tree), 2);
    // Removing 2 closes the gap, so the bookmark of page 30 moves from 3 to 2 and number 3 no
    // longer exists. Code that removes several has to allow for the numbers shifting.
    ASSERT_EQ(TDDExtTree_MakeBookmarkElementInfo(&tree, 2, &bookmark), 0);
    EXPECT_EQ(bookmark.fPage, 30);
    TDDExtBookmark_Tidy(&bookmark);
    EXPECT_EQ(TDDExtTree_MakeBookmarkElementInfo(&tree, 3, &bookmark), -5);

    TDDExtMark mark{};
    // The number in the struct is 0 and is not used when appending; the argument 1 decides it. The
    // rest is page 2, x 5, y 6 and class 3.
    mark = {0, 2, 5, 6, 3};
    ASSERT_EQ(TDDExtTree_AppendMarkElement(&tree, 1, &mark), 0);
    TDDExtMark read{};
    ASSERT_EQ(TDDExtTree_MakeMarkElementInfo(&tree, 1, &read), 0);
    EXPECT_EQ(read.fClass, 3);
    const std::string before = Written();
    // A refused append must leave the tree as it was, which is checked on the whole written text
    // and not only on the count.
    EXPECT_EQ(TDDExtTree_AppendMarkElement(&tree, 1, &mark), -8);
    EXPECT_EQ(Written(), before);

    // Merging: an equal mark adds nothing, a new one takes the next number.
    TDDExtTree other;
    ASSERT_TRUE(TDDExtTree_Initialize(&other));
    const std::string text =
        File("", "<marks>" + Mark("1", "2", "<class>3</class>") + Mark("2", "8") + "</marks>");
    // The flag argument may be nil when the caller does not care about the last position.
    ASSERT_EQ(TDDExtTree_ParseFile(&other, text.data(), int32_t(text.size()), false, nullptr), 0);
    EXPECT_EQ(TDDExtTree_CopyMarkFromTree(&tree, &other), 0);
    EXPECT_EQ(MarkNumbers(), "1:p2 2:p8 ");
    // A second merge of the same tree has to change nothing, since both marks are now present on
    // either side.
    EXPECT_EQ(TDDExtTree_CopyMarkFromTree(&tree, &other), 0);
    EXPECT_EQ(MarkNumbers(), "1:p2 2:p8 ");
    EXPECT_EQ(TDDExtTree_CopyBookmarkFromTree(&other, &tree), 0);
    EXPECT_EQ(TDDExtTree_BookmarksElementLength(&other), 2);
    EXPECT_EQ(TDDExtTree_CopyBookmarkFromTree(&other, &tree), 0);
    EXPECT_EQ(TDDExtTree_BookmarksElementLength(&other), 2);
    // A bookmark that differs in any one value is another bookmark.
    TDDExtTree_RemoveBookmarkElement(&tree, 2);
    ASSERT_EQ(TDDExtTree_MakeBookmarkElementInfo(&tree, 1, &bookmark), 0);
    // Restored at the start of each round so that one value alone differs from the bookmark the
    // other tree already holds. A change has to stay within the valid range or the append itself
    // fails, which is why the rotation becomes 90.
    const TDDExtBookmark same = bookmark;
    const std::function<void(TDDExtBookmark&)> changes[] = {
        [](TDDExtBookmark& b) { b.fPage++; },     [](TDDExtBookmark& b) { b.fX++; },
        [](TDDExtBookmark& b) { b.fY++; },        [](TDDExtBookmark& b) { b.fRate++; },
        [](TDDExtBookmark& b) { b.fRotation = 90; }, [](TDDExtBookmark& b) { b.fOrigin = 0; },
    };
    for (const auto& change : changes) {
        bookmark = same;
        change(bookmark);
        ASSERT_EQ(TDDExtTree_AppendBookmarkElement(&tree, 2, &bookmark), 0);
        const int32_t before_copy = TDDExtTree_BookmarksElementLength(&other);
        EXPECT_EQ(TDDExtTree_CopyBookmarkFromTree(&other, &tree), 0);
        // Bookmark 1 of the source is already known to the target, so only the changed one is
        // added. Over the six rounds the target grows from 2 to 8.
        EXPECT_EQ(TDDExtTree_BookmarksElementLength(&other), before_copy + 1);
        TDDExtTree_RemoveBookmarkElement(&tree, 2);
    }
    TDDExtBookmark_Tidy(&bookmark);
    // Ten marks are all a document keeps.
    for (int32_t n = 3; n <= 12; ++n) {
        mark = {0, n + 100, 5, 6, 1};
        // Appending reports 0 even for numbers 11 and 12, so the return value does not tell a
        // caller that the limit was reached. The limit is seen in the length of the merged tree.
        EXPECT_EQ(TDDExtTree_AppendMarkElement(&other, n, &mark), 0);
    }
    EXPECT_EQ(TDDExtTree_CopyMarkFromTree(&tree, &other), 0);
    EXPECT_EQ(TDDExtTree_MarksElementLength(&tree), 10);
    TDDExtTree_Finalize(&other);
}

TEST_F(DDExtTest, MergesAnotherFileOfTheSameDocument)
{
    // The stream is a temporary and closes at the end of its statement, so the text is on disk
    // before a merge opens the path.
    const auto file_of = [&](const std::string& text) {
        const std::string path = TempPath();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    };
    ASSERT_EQ(Parse(File("<lastpage>2</lastpage><lastx>1</lastx><lasty>1</lasty>", "<marks>" + Mark("1") + "</marks>")),
              0);
    const std::string same = file_of(File("<lastpage>7</lastpage><lastx>3</lastx><lasty>4</lasty><lastdisp>continuous"
                                          "</lastdisp><last-modified>Mon</last-modified>",
                                          "<marks>" + Mark("1") + Mark("2", "9") + "</marks>"));
    const std::string other = file_of(File("", "", Checksum("http://h/b.pdf"), "10", "http://h/b.pdf"));
    const std::string no_position = file_of(File("<lastpage>x</lastpage>"));
    // This file is sound by itself, with a checksum for its own address; it is refused because it
    // describes another document. The missing file gives the same -1, so a caller cannot tell the
    // two apart, and the good merge that follows shows that the tree is still usable.
    EXPECT_EQ(TDDExtTree_MergeFile(&tree, other.c_str()), -1);
    EXPECT_EQ(TDDExtTree_MergeFile(&tree, "/nonexistent-dir/x.ddf"), -1);
    ASSERT_EQ(TDDExtTree_MergeFile(&tree, same.c_str()), 0);
    TDDExtFile file;
    TDDExtFile_Clear(&file);
    ASSERT_EQ(TDDExtFile_RunHandlers(&file, &tree, TDDExtTree_Media(&tree), &invalid), 0);
    // The last display and the modification date come from the merged file and replace those of
    // the tree, while marks are added to. Mark 1 is equal on both sides, so only page 9 is new.
    EXPECT_EQ(file.fLastPage, 7);
    EXPECT_EQ(file.fLastY, 4);
    EXPECT_EQ(file.fLastDisp, TOVA_DDEXT_DISP_CONTINUOUS);
    EXPECT_TRUE(TString_IsEqualCS(file.fLastModified, "Mon"));
    EXPECT_EQ(MarkNumbers(), "1:p1 2:p9 ");
    ASSERT_EQ(TDDExtTree_MergeFile(&tree, no_position.c_str()), 0);
    ASSERT_EQ(TDDExtFile_RunHandlers(&file, &tree, TDDExtTree_Media(&tree), &invalid), 0);
    // The merged file's page is the unreadable text x. The tree does not hold on to its 7 and 3
    // but falls back to page 1 and x 0.
    EXPECT_EQ(file.fLastPage, 1);
    EXPECT_EQ(file.fLastX, 0);
    TDDExtFile_Tidy(&file);
    for (const std::string& path : {same, other, no_position}) unlink(path.c_str());
}

TEST_F(DDExtTest, SupplementsAFileForTheDocumentShown)
{
    TDDExtTree_Clear(&tree);
    // An empty file name counts as none, so the name is taken from the last part of the address.
    ASSERT_EQ(TDDExtTree_Supplement(&tree, "", "http://h/dir/a.pdf", nullptr, false, 10, false), 0);
    std::string text = Written();
    EXPECT_NE(text.find("<Name>a.pdf</Name><objectURI>http://h/dir/a.pdf</objectURI><size>10</size>"),
              std::string::npos) << text;
    EXPECT_NE(text.find("<complete>false</complete>"), std::string::npos) << text;
    ASSERT_EQ(Parse(text), 0) << "a file that reads back, its checksum right";
    ASSERT_EQ(TDDExtTree_Supplement(&tree, nullptr, "http://h/dir/a.pdf", nullptr, false, 10, true), 0);
    text = Written();
    EXPECT_NE(text.find("<complete>true</complete>"), std::string::npos) << text;
    // The complete element has to be replaced and not joined by a second one, which would leave
    // the old false in the text.
    EXPECT_EQ(text.find("false"), std::string::npos) << text;

    // Opened by file name: the response's name, an ext: object URI; no size known.
    TDDExtTree_Clear(&tree);
    // An unknown size of -1 is written as 1, because a size of 0 would be refused on reading. The
    // file reads back only where ext: addresses are allowed.
    ASSERT_EQ(TDDExtTree_Supplement(&tree, "b.pdf", nullptr, nullptr, true, -1, true), 0);
    text = Written();
    EXPECT_NE(text.find("<Name>b.pdf</Name><objectURI>ext:b.pdf</objectURI><size>1</size>"), std::string::npos)
        << text;
    EXPECT_EQ(Parse(text, true), 0);
    TDDExtTree_Clear(&tree);
    // An address ending in '/' has no last part to take a name from, so the fixed name is used.
    // With neither a name nor an address there is nothing to build an object URI from, and the
    // call fails.
    ASSERT_EQ(TDDExtTree_Supplement(&tree, nullptr, "http://h/", nullptr, true, -1, true), 0);
    EXPECT_NE(Written().find("<Name>PDFDC.PDF</Name>"), std::string::npos);
    TDDExtTree_Clear(&tree);
    EXPECT_EQ(TDDExtTree_Supplement(&tree, nullptr, nullptr, nullptr, false, 10, true), -1);
}

TEST_F(DDExtTest, NamesAndURLsGoInAsEscapedURLText)
{
    // Shift_JIS "\x82\xa0" is one character beyond ASCII. A Name is cut to
    // 128 bytes before an escape it would split, not inside it.
    const auto beyond = [](size_t n) { return std::string(n, 'n') + "\x82\xa0"; };
    // The limit counts escaped bytes. With 125 letters, %82 makes 128 and stays while %A0 would
    // make 131, so half of a two-byte character is kept. With 126 or 127 the first escape would
    // end at 129 or 130 and is left out.
    struct Case {
        std::string fFileName;
        const char* fURL;
        std::string fName;
        const char* fObjectURI;
    } cases[] = {
        {"r\x82\xa0 1.pdf", "http://h/a b.pdf", "r%82%A0%201.pdf", "http://h/a%20b.pdf"},
        {"", "http://h/d/\x82\xa0.pdf", "%82%A0.pdf", "http://h/d/%82%A0.pdf"},
        {beyond(125), "http://h/x.pdf", std::string(125, 'n') + "%82", "http://h/x.pdf"},
        {beyond(126), "http://h/x.pdf", std::string(126, 'n'), "http://h/x.pdf"},
        {beyond(127), "http://h/x.pdf", std::string(127, 'n'), "http://h/x.pdf"},
    };
    for (const Case& c : cases) {
        TDDExtTree_Clear(&tree);
        ASSERT_EQ(TDDExtTree_Supplement(&tree, c.fFileName.c_str(), c.fURL, nullptr, false, 10, true), 0) << c.fURL;
        const std::string text = Written();
        EXPECT_NE(text.find("<Name>" + c.fName + "</Name><objectURI>" + c.fObjectURI + "</objectURI>"),
                  std::string::npos) << text;
        EXPECT_EQ(Parse(text), 0) << "the file reads back: " << text;
    }
    // An address longer than a file holds is refused, not written in part.
    TDDExtTree_Clear(&tree);
    // 9 bytes of scheme and host and 1020 letters make 1029. A shortened address would name
    // another document, so a cut like that of the name is no choice here.
    const std::string too_long = "http://h/" + std::string(1020, 'u');
    EXPECT_EQ(TDDExtTree_Supplement(&tree, nullptr, too_long.c_str(), nullptr, false, 10, true), -8);
}

TEST_F(DDExtTest, ADocumentMovedElsewhereTakesItsNewAddress)
{
    ASSERT_EQ(Parse(File()), 0);
    // The same address changes nothing; a 301/302 to another one replaces the
    // object URI, with the size and checksum of the document now shown.
    ASSERT_EQ(TDDExtTree_Supplement(&tree, nullptr, "http://h/a.pdf", "http://h/a.pdf", false, 20, true), 0);
    // The call passed size 20, but the address is unchanged, so the size of 10 and its checksum
    // stay and only the complete element is added.
    EXPECT_EQ(Written(), File("<complete>true</complete>"));
    ASSERT_EQ(TDDExtTree_Supplement(&tree, nullptr, "http://h/b c.pdf", "http://h/b c.pdf", false, 20, true), 0);
    // The sum starts from the new size and runs over the escaped address, not the one passed in:
    // 20 + 457 + 1443 = 1920. The name stays a.pdf although the address now ends in another one.
    int32_t sum = 20;
    for (unsigned char c : std::string("a.pdfhttp://h/b%20c.pdf")) sum += c;
    const std::string moved = "<media><Name>a.pdf</Name><size>20</size><objectURI>http://h/b%20c.pdf</objectURI>"
                              "<type>application/pdf</type><extension><checksum>" + std::to_string(sum) +
                              "</checksum><complete>true</complete></extension></media>";
    EXPECT_EQ(Written(), moved);
    EXPECT_EQ(Parse(moved), 0);
}

TEST_F(DDExtTest, SavesTheLastDisplayWithinWhatAFileHolds)
{
    // Pages come in counted from 0 and are written from 1, so 2 becomes 3. Values out of range are
    // treated differently: the page is held at 9999, while a coordinate beyond 99999 either way
    // becomes 0, the rate 100, the rotation 0 and the display single.
    struct Case {
        int32_t fPage, fX, fY, fRate, fRotation, fDisp;
        const char* fWritten;
    } cases[] = {
        {2, -5, 99999, 1000, 270, TOVA_DDEXT_DISP_FACING,
         "<lastpage>3</lastpage><lastx>-5</lastx><lasty>99999</lasty><lastrate>1000</lastrate>"
         "<lastrotation>270</lastrotation><lastdisp>facing</lastdisp>"},
        {20000, -100000, 100000, 7, 45, 9,
         "<lastpage>9999</lastpage><lastx>0</lastx><lasty>0</lasty><lastrate>100</lastrate>"
         "<lastrotation>0</lastrotation><lastdisp>single</lastdisp>"},
        {0, 0, 0, 1001, 90, TOVA_DDEXT_DISP_CONTINUOUS,
         "<lastpage>1</lastpage><lastx>0</lastx><lasty>0</lasty><lastrate>100</lastrate>"
         "<lastrotation>90</lastrotation><lastdisp>continuous</lastdisp>"},
        // No page shown: the page the file held is kept, no position is made up.
        {-1, 7, 8, 100, 0, TOVA_DDEXT_DISP_SINGLE,
         "<lastpage>4</lastpage><lastrate>100</lastrate><lastrotation>0</lastrotation><lastdisp>single</lastdisp>"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Parse(File("<lastpage>4</lastpage>")), 0);
        ASSERT_EQ(TDDExtTree_SaveLastVisible(&tree, c.fPage, c.fX, c.fY, c.fRate, c.fRotation, c.fDisp, false), 0);
        EXPECT_EQ(Written(), File(c.fWritten)) << c.fWritten;
    }
    ASSERT_EQ(Parse(File()), 0);
    ASSERT_EQ(TDDExtTree_SaveLastVisible(&tree, 1, 2, 3, 100, 0, 0, true), 0);
    // With the last argument true the page and coordinates given are not written at all; the rate,
    // the rotation and the display still are.
    EXPECT_EQ(Written(), File("<lastrate>100</lastrate><lastrotation>0</lastrotation><lastdisp>single</lastdisp>"));
    TDDExtTree_Clear(&tree);
    // A cleared tree has no media element to hold the values, and saving does not create one.
    EXPECT_EQ(TDDExtTree_SaveLastVisible(&tree, 1, 2, 3, 100, 0, 0, false), -5);
}

// A control byte that no XML text may hold would make the saved file
// unreadable: it is left out of what is written.
TEST_F(DDExtTest, ATitleHoldingAControlByteIsSavedReadably)
{
    ASSERT_EQ(Parse(File()), 0);
    TDDExtBookmark bookmark;
    TDDExtBookmark_Clear(&bookmark);
    // The literal is split because a hex escape takes every hex digit that follows, and "\x01b"
    // would be read as one character.
    bookmark.fTitle = String_NewCS("a\x01" "b");
    bookmark.fPage = 1;
    ASSERT_EQ(TDDExtTree_AppendBookmarkElement(&tree, 1, &bookmark), 0);
    // The struct is tidied before the tree is written, so the title in the tree must not depend on
    // it.
    TDDExtBookmark_Tidy(&bookmark);
    const std::string text = Written();
    EXPECT_NE(text.find("<title>ab</title>"), std::string::npos) << text;
    EXPECT_EQ(Parse(text), 0);
}

TEST_F(DDExtTest, WritesPlainTagsAndEscapedTexts)
{
    ASSERT_EQ(Parse(File()), 0);
    TDDExtBookmark bookmark;
    TDDExtBookmark_Clear(&bookmark);
    // Holds the five characters that XML has entities for. The other values in the expected text
    // are what a cleared bookmark carries: position 0, 0, rate 100, rotation 0 and the left top
    // origin.
    bookmark.fTitle = String_NewCS("a<b&'\">");
    bookmark.fPage = 1;
    ASSERT_EQ(TDDExtTree_AppendBookmarkElement(&tree, 1, &bookmark), 0);
    TDDExtBookmark_Tidy(&bookmark);
    const std::string text = Written();
    EXPECT_EQ(text, File("", "<bookmarks><bookmark><number>1</number><title>a&lt;b&amp;&apos;&quot;&gt;</title>"
                             "<page>1</page><x>0</x><y>0</y><rate>100</rate><rotation>0</rotation>"
                             "<origin>lefttop</origin></bookmark></bookmarks>"));
    // A text longer than a write piece goes out whole.
    std::string long_file = File("", "", kChecksum, "10", "http://h/a.pdf", "<description>" +
                                 std::string(3000, 'd') + "</description>");
    ASSERT_EQ(Parse(long_file), 0);
    EXPECT_EQ(Written(), long_file);
    EXPECT_EQ(TDDExtTree_Write(&tree, "/nonexistent-dir/x.ddf", true), -1);
}

}  // namespace

namespace {

// Elements nested far deeper than any extension file needs are read, logged
// and written back without running out of stack.
TEST_F(DDExtTest, ReadsLogsAndWritesElementsNestedDeep)
{
    // An open and a close tag take 13 and 14 bytes, so the nested part is about 5.4 million bytes.
    // Code that called itself once per level would need 200000 stack frames to read, log, write or
    // free it.
    constexpr int32_t kDepth = 200000;
    std::string nested;
    for (int32_t i = 0; i < kDepth; ++i) nested += "<description>";
    nested += "d";
    for (int32_t i = 0; i < kDepth; ++i) nested += "</description>";
    const std::string text = File("", "", kChecksum, "10", "http://h/a.pdf", nested);
    // Emptied first so that the log searched below comes from this parse.
    TovaClearDebugText();
    ASSERT_EQ(Parse(text), 0);
    EXPECT_EQ(Written(), text);
    // The log shows each item once, indented by its depth up to eight.
    const std::string log = TovaDebugText();
    EXPECT_NE(log.find("ROOT\n-ELEM media\n--ELEM Name\n---TEXT a.pdf\n--ELEM size\n---TEXT 10\n"),
              std::string::npos);
    // The text lies far deeper than eight levels and still gets eight dashes. The extension
    // element after it is back at two, so the cap applies to the printing and the real depth is
    // still tracked.
    EXPECT_NE(log.find("--------ELEM description\n--------TEXT d\n--ELEM extension\n---ELEM checksum\n"),
              std::string::npos);
}

}  // namespace

namespace {

// The reading rules of the BREK08-1st handsets' files.
const TKernelGeneration kOlderRules = {
    .fVersionId = 170,
    .fName = "older extension file rules",
    .fFileTitle = "kernel_noredist_nppdf_tests",
    .fExtensionFileRules = TOVA_DDEXT_RULE_CHECK_AT_CLOSE | TOVA_DDEXT_RULE_COORDINATES_APART,
};

// The extra element is placed directly under media, outside the extension element.
std::string Media(const std::string& extra) { return File("", "", kChecksum, "10", "http://h/a.pdf", extra); }

// Number 1 and page 2 are enough for a valid bookmark, so whether it stays depends on what is
// passed in.
std::string Bookmarks(const std::string& inside)
{
    return "<bookmarks><bookmark><number>1</number><page>2</page>" + inside + "</bookmark></bookmarks>";
}

// An older handset leaves out of the tree each element whose text passes its
// limit as the element closes; the newest build keeps the element and only
// refuses the value when it reads it.
TEST_F(DDExtTest, AnOlderHandsetDropsAClosedElementWhoseTextDoesNotFit)
{
    const std::string title128 = "<title>" + std::string(128, 't') + "</title>";
    // One byte over the limit. The older rules lose the title and keep the bookmark; the newest
    // ones keep the title in the tree, fail to read it and drop the whole bookmark, leaving an
    // empty bookmarks element.
    const std::string title129 = "<title>" + std::string(129, 't') + "</title>";
    // Used inside the extension element, where it is a surplus one. The object URI that the
    // document needs is still there, so the file is read under both sets of rules and only the
    // written text differs.
    const std::string wide_uri = "<objectURI>http://h/\xE3\x81\x82.pdf</objectURI>";
    // Most limits are shown by a pair of lengths, one that fits and one a byte longer: 128 and 129
    // for a title, 20 and 21 for a checksum, 16 and 17 for a size. The word continuous has 10
    // letters, so the added x makes 11.
    struct Case {
        const char* fName;
        std::string fFile;
        std::string fOlder, fNewest;  // what is written after reading
    } cases[] = {
        {"a title of 128 bytes", File("", Bookmarks(title128)), File("", Bookmarks(title128)),
         File("", Bookmarks(title128))},
        {"a title of 129 bytes", File("", Bookmarks(title129)), File("", Bookmarks("")),
         File("", "<bookmarks></bookmarks>")},
        {"an objectURI with a byte beyond ASCII", File(wide_uri), File(), File(wide_uri)},
        {"an objectURI with the first byte beyond ASCII", File("<objectURI>http://h/\x80</objectURI>"), File(),
         File("<objectURI>http://h/\x80</objectURI>")},
        // Out of its place under the media element, which holds none.
        {"a checksum of 20 bytes", Media("<checksum>" + std::string(20, '1') + "</checksum>"),
         Media("<checksum>" + std::string(20, '1') + "</checksum>"),
         Media("<checksum>" + std::string(20, '1') + "</checksum>")},
        {"a checksum of 21 bytes", Media("<checksum>" + std::string(21, '1') + "</checksum>"), File(),
         Media("<checksum>" + std::string(21, '1') + "</checksum>")},
        {"a lastdisp of 11 bytes", File("<lastdisp>continuousx</lastdisp>"), File(),
         File("<lastdisp>single</lastdisp>")},
        {"a size of 16 bytes", File("<lastpage>2</lastpage><size>0000000000000010</size>"),
         File("<lastpage>2</lastpage><size>0000000000000010</size>"),
         File("<lastpage>2</lastpage><size>0000000000000010</size>")},
        {"a size of 17 bytes", File("<lastpage>2</lastpage><size>00000000000000010</size>"),
         File("<lastpage>2</lastpage>"), File("<lastpage>2</lastpage><size>00000000000000010</size>")},
        {"a tag without a limit", Media("<vendor>" + std::string(2000, 'v') + "</vendor>"),
         Media("<vendor>" + std::string(2000, 'v') + "</vendor>"), Media("<vendor>" + std::string(2000, 'v') + "</vendor>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_EQ(Parse(c.fFile), 0);
        EXPECT_EQ(Written(), c.fNewest);
        // The older rules come into force here and have to end with the loop body, since the next
        // round begins with the newest ones. That is why the newest result is checked first.
        TKernelGenerationStandIn older(kOlderRules);
        ASSERT_EQ(Parse(c.fFile), 0);
        EXPECT_EQ(Written(), c.fOlder);
    }
    // A required element that goes makes the file unreadable there.
    TKernelGenerationStandIn older(kOlderRules);
    EXPECT_EQ(Parse("<media><Name>\xE3\x81\x82.pdf</Name><size>10</size><objectURI>http://h/a.pdf</objectURI>"
                    "<type>application/pdf</type><extension><checksum>1</checksum></extension></media>"),
              -1);
}

// An older handset reads a bookmark's x and y one at a time, each with the
// default 0; a value out of range is replaced in the file by the default
// (a new element at the bookmark's end). The newest build reads the pair
// together and drops the bookmark when either does not hold.
TEST_F(DDExtTest, AnOlderHandsetReadsEachBookmarkCoordinateOnItsOwn)
{
    // A new x goes to the bookmark's end, so <x>100000</x><y>7</y> comes back with y in front. An
    // empty x reads as 0 and is left alone, whereas the letter a is replaced. A coordinate that is
    // absent reads as 0 but is not added to the file.
    struct Case {
        const char* fInside;
        int32_t fX, fY;
        const char* fOlderWritten;  // the bookmark's coordinates as written after reading
        bool fNewestKeeps;
    } cases[] = {
        {"<x>-99999</x><y>99999</y>", -99999, 99999, "<x>-99999</x><y>99999</y>", true},
        {"<x>100000</x><y>7</y>", 0, 7, "<y>7</y><x>0</x>", false},
        {"<x>3</x><y>100000</y>", 3, 0, "<x>3</x><y>0</y>", false},
        // Seven bytes are past the length a closed y keeps: the element goes.
        {"<x>3</x><y>-100000</y>", 3, 0, "<x>3</x>", false},
        {"<x>5</x>", 5, 0, "<x>5</x>", false},
        {"<x></x><y>4</y>", 0, 4, "<x></x><y>4</y>", false},
        {"<x>a</x><y>4</y>", 0, 4, "<y>4</y><x>0</x>", false},
        {"", 0, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fInside);
        ASSERT_EQ(Parse(File("", Bookmarks(c.fInside))), 0);
        // Counted before the older rules start. The newest ones keep a bookmark with two good
        // coordinates or with none.
        EXPECT_EQ(TDDExtTree_BookmarksElementLength(&tree), c.fNewestKeeps ? 1 : 0);
        TKernelGenerationStandIn older(kOlderRules);
        ASSERT_EQ(Parse(File("", Bookmarks(c.fInside))), 0);
        TDDExtBookmark bookmark;
        ASSERT_EQ(TDDExtTree_MakeBookmarkElementInfo(&tree, 1, &bookmark), 0);
        EXPECT_EQ(bookmark.fX, c.fX);
        EXPECT_EQ(bookmark.fY, c.fY);
        // Under the older rules a bookmark has a position even when the file gives no coordinates,
        // as the last case shows; the newest rules report 0 for such a bookmark.
        EXPECT_EQ(bookmark.fHasPosition, 1);
        TDDExtBookmark_Tidy(&bookmark);
        EXPECT_EQ(Written(), File("", Bookmarks(c.fOlderWritten)));
    }
}

}  // namespace

// The host layer names its build; this program is none of the kernel builds.
const TKernelGeneration gKernel_Generation = {
    .fVersionId = 0,
    .fName = "PDF viewer test",
    .fFileTitle = "kernel_noredist_nppdf_tests",
};
