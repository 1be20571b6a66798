// Extension files: the reader's checks and normalising, and writing a tree
// back through the writer pipeline.
#include <string>

#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_ddext.h"
#include "../tova_ddext_writer.h"

namespace tova2 {
namespace {

// Bytes are added as unsigned values, so one above 127 counts as 128 to 255 and never as a
// negative number. "a.pdf" gives 97 + 46 + 112 + 100 + 102 = 457.
int32_t Sum(const std::string& s)
{
    int32_t n = 0;
    for (unsigned char c : s) n += c;
    return n;
}

std::string Tag(const std::string& name, const std::string& text) { return "<" + name + ">" + text + "</" + name + ">"; }

// What is passed as `extra` replaces the default page instead of joining it. A bookmark given just
// a title therefore has no page, and callers that want both must name the page themselves.
std::string Bookmark(int number, const std::string& extra = Tag("page", "1"))
{
    return Tag("bookmark", Tag("number", std::to_string(number)) + extra);
}

std::string Mark(int number)
{
    return Tag("mark", Tag("number", std::to_string(number)) + Tag("page", "1") + Tag("x", "5") + Tag("y", "6"));
}

// A file of that name, URI and size whose checksum holds, with `inner` after
// the extension element.
std::string File(const std::string& inner, const std::string& uri = "http://example.test/a.pdf",
                 const std::string& type = "application/pdf", const std::string& name = "a.pdf", int size = 1000,
                 int checksum_delta = 0)
{
    // The sum is worked out from the very values put in the file, so changing the name, URI or
    // size keeps it right. With the defaults it is 1000 + 457 + 2346 = 3803. A `checksum_delta`
    // other than 0 makes it wrong by that much.
    const int32_t checksum = size + Sum(name) + Sum(uri) + checksum_delta;
    return "<media>" + Tag("type", type) + Tag("size", std::to_string(size)) + Tag("objectURI", uri) +
           Tag("Name", name) + Tag("extension", Tag("complete", "true") + Tag("checksum", std::to_string(checksum)) +
                                                   Tag("lastpage", "3")) +
           inner + "</media>";
}

// Sink for the writer: `user` must be a std::string, and each piece is added at its end. Reporting
// the full length as written tells the writer that nothing is left over to offer again.
int32_t Collect(void* user, const void* bytes, int32_t length, int32_t* out_written)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(bytes), size_t(length));
    *out_written = length;
    return 0;
}

// Each test starts with an initialised, empty `fTree`, which the helpers read into, write out and
// list. Tests that need a second tree make a local one and must tidy it themselves, because the
// fixture tidies `fTree` alone.
class DDExtTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TDDExtTree_Init(&fTree));
    }
    void TearDown() override
    {
        // The tree goes before the base class is torn down, the reverse of the order in SetUp.
        TDDExtTree_Tidy(&fTree);
        Tova2MemoryTest::TearDown();
    }
    // `local` tells the reader where the file comes from. False applies the stricter rules for
    // URIs from the network, under which "ext:" is refused.
    int32_t Read(const std::string& text, bool local = true)
    {
        return TDDExtTree_Read(&fTree, text.data(), int32_t(text.size()), 0, nullptr, local);
    }
    std::string Written()
    {
        std::string out;
        // A complete write ends with TOVA_E_EOF, not 0. On another result the test is marked as
        // failed, but the text gathered so far is still returned.
        EXPECT_EQ(TDDExtTree_Write(&fTree, &out, Collect), TOVA_E_EOF);
        return out;
    }
    // The numbers of the entries under a list, in order.
    std::string Numbers(tova_pix list)
    {
        // The numbers are joined without a separator, so "12" means entry 1 followed by entry 2. A
        // nil list gives an empty text, and an entry whose number can't be read adds nothing.
        std::string out;
        for (tova_pix e = list ? TTree_FirstChild(&fTree.fTree, list) : tova_pix_nil; e;
             e = TTree_Next(&fTree.fTree, e)) {
            int32_t n = 0;
            if (TDDExtTree_EntryNumber(&fTree, e, &n) == 0) out += std::to_string(n);
        }
        return out;
    }
    TDDExtTree fTree;
};

TEST_F(DDExtTest, AValidFileReadsAndWritesBackByteExact)
{
    // The input must already look the way the writer puts it out for the bytes to match: no
    // foreign elements, the entries numbered from 1, and '&' and '<' as references.
    const std::string file = File(Tag("description", "any length of text, no limit") +
                                  Tag("bookmarks", Bookmark(1, Tag("title", "R&amp;D &lt;1") + Tag("page", "2"))) +
                                  Tag("marks", Mark(1) + Mark(2)));
    ASSERT_EQ(Read(file), 0);
    EXPECT_EQ(Written(), file);
    int32_t counted = 0;
    // The counting sink stores nothing but must arrive at the same length as the text, so a caller
    // can learn the size before it writes.
    EXPECT_EQ(TDDExtTree_Write(&fTree, &counted, TDDExtWriter_CountSink), TOVA_E_EOF);
    EXPECT_EQ(counted, int32_t(file.size()));
    TDDExtMediaRecord media{};
    ASSERT_EQ(TDDExtTree_ReadMediaRecord(&fTree, &media), 0);
    EXPECT_EQ(media.fSize, 1000);
    EXPECT_EQ(media.fLastPage, 3);
    EXPECT_EQ(media.fComplete, 1);
    EXPECT_TRUE(TString_EqualsCS(media.fName, "a.pdf"));
    TDDExtMediaRecord_Tidy(&media);
    TDDExtBookmarkRecord bookmark{};
    ASSERT_EQ(TDDExtTree_ReadBookmarkRecord(&fTree, TTree_FirstChild(&fTree.fTree, TDDExtTree_Bookmarks(&fTree)),
                                            &bookmark),
              0);
    // The record holds the decoded text, while the tree keeps the references as they were read,
    // which is why the written file above still has "&amp;" and "&lt;". The rate and origin are
    // not in the file, so the next two checks see the defaults.
    EXPECT_TRUE(TString_EqualsCS(bookmark.fTitle, "R&D <1"));
    EXPECT_EQ(bookmark.fRate, 100);
    EXPECT_EQ(bookmark.fOrigin, TOVA_DDEXT_ORIGIN_LEFTTOP);
    TDDExtBookmarkRecord_Tidy(&bookmark);
}

TEST_F(DDExtTest, FilesThatAreWrongAreRejected)
{
    struct Case {
        const char* why;
        std::string text;
        bool local;
        int32_t want;
    };
    // Where a row breaks one rule, File still supplies a matching checksum, so the refusal comes
    // from that rule; the "checksum" row is off by 1 on purpose. "application/pdfx" passes because
    // the type need only begin with the right text. The cut at 60 bytes falls inside the opening
    // objectURI tag: 7 + 28 + 17 bytes come before it, then "<objectU".
    const Case cases[] = {
        {"type", File("", "http://example.test/a.pdf", "text/plain"), true, -1},
        {"type prefix", File("", "http://example.test/a.pdf", "application/pdfx"), true, 0},
        {"8-bit URI", File("", "http://example.test/\xE3\x81\x82.pdf"), true, -1},
        {"checksum", File("", "http://example.test/a.pdf", "application/pdf", "a.pdf", 1000, 1), true, -1},
        {"no extension", "<media>" + Tag("type", "application/pdf") + Tag("size", "1") + Tag("objectURI", "a:b") +
                             Tag("Name", "n") + "</media>",
         true, -1},
        {"foreign close", File("</foo>"), true, -1},
        {"mismatched close", File("<marks></bookmarks>"), true, -1},
        {"cut short", File("").substr(0, 60), true, -1},
        {"ext: locally", File("", "ext:a.pdf"), true, 0},
        {"ext: from the network", File("", "ext:a.pdf"), false, -1},
        {"http from the network", File(""), false, 0},
        {"no host from the network", File("", "http:///a.pdf"), false, -1},
        {"no path", File("", "http://example.test"), true, -1},
        {"unregistered scheme from the network", File("", "zzz://example.test/a.pdf"), false, -1},
    };
    for (const Case& c : cases) {
        // A new tree for each row keeps what a refused file left behind out of the next one. It is
        // tidied after a failed read as well as after a good one.
        TDDExtTree tree;
        ASSERT_TRUE(TDDExtTree_Init(&tree));
        EXPECT_EQ(TDDExtTree_Read(&tree, c.text.data(), int32_t(c.text.size()), 0, nullptr, c.local), c.want) << c.why;
        TDDExtTree_Tidy(&tree);
    }
}

TEST_F(DDExtTest, ForeignElementsAreSkippedWithWhatTheyHold)
{
    // The foreign element holds known names and another element of its own name. The skip has to
    // count the nesting, or the inner "</vendorx>" would end it early, and the "b" inside must not
    // be taken for the file's Name.
    ASSERT_EQ(Read(File("<vendorx><media><Name>b</Name></media><vendorx>x</vendorx></vendorx>" +
                        Tag("marks", Mark(1)))),
              0);
    EXPECT_EQ(Written(), File(Tag("marks", Mark(1))));
}

TEST_F(DDExtTest, BrokenEntriesAreDroppedAndTheRestRenumbered)
{
    struct Case {
        std::string bookmarks, want;
    };
    // In the first row the entry without a page goes, and 3 and 4 move down to 2 and 3. A number
    // above the count of entries is dropped, not moved down: 4 among three, 11 among three, 3 and
    // 4 among two. The order in the file stays, so 2 before 1 gives "21".
    const Case cases[] = {
        {Bookmark(1) + Bookmark(2, Tag("title", "no page")) + Bookmark(3) + Bookmark(4), "123"},
        {Bookmark(1) + Bookmark(2) + Bookmark(4), "12"},
        {Bookmark(2) + Bookmark(1) + Bookmark(2), "21"},  // a repeated number goes
        {Bookmark(1) + Bookmark(11) + Bookmark(2), "12"},
        {Bookmark(3) + Bookmark(4), ""},
    };
    for (const Case& c : cases) {
        TDDExtTree tree;
        ASSERT_TRUE(TDDExtTree_Init(&tree));
        const std::string text = File(Tag("bookmarks", c.bookmarks));
        ASSERT_EQ(TDDExtTree_Read(&tree, text.data(), int32_t(text.size()), 0, nullptr, tova_true), 0) << c.bookmarks;
        // Numbers looks at `fTree`, so the tree just read is swapped in for the check. The second
        // swap has to come before the tidy, so that the fixture gets its own tree back for
        // TearDown.
        std::swap(tree, fTree);
        EXPECT_EQ(Numbers(TDDExtTree_Bookmarks(&fTree)), c.want) << c.bookmarks;
        std::swap(tree, fTree);
        TDDExtTree_Tidy(&tree);
    }
    // Marks the same way.
    ASSERT_EQ(Read(File(Tag("marks", Mark(1) + Tag("mark", Tag("number", "2") + Tag("page", "1")) + Mark(3)))), 0);
    EXPECT_EQ(Numbers(TDDExtTree_Marks(&fTree)), "12");
}

TEST_F(DDExtTest, ElementsBreakingTheirLimitsAreDropped)
{
    // A rate of 1001 is over the limit, but it costs the bookmark just that element. The entry
    // itself stays, since its number and page are good.
    const std::string rate = Bookmark(1, Tag("page", "1") + Tag("rate", "1001"));
    const std::string file = File(Tag("Name", "second") + Tag("bookmarks", rate));
    ASSERT_EQ(Read(file), 0);
    // The second Name is gone as well. The first one stands, which also keeps the checksum right,
    // as File worked it out from "a.pdf".
    EXPECT_EQ(Written(), File(Tag("bookmarks", Bookmark(1))));
    TDDExtBookmarkRecord bookmark{};
    ASSERT_EQ(TDDExtTree_ReadBookmarkRecord(&fTree, TTree_FirstChild(&fTree.fTree, TDDExtTree_Bookmarks(&fTree)),
                                            &bookmark),
              0);
    EXPECT_EQ(bookmark.fRate, 100);
    TDDExtBookmarkRecord_Tidy(&bookmark);
}

TEST_F(DDExtTest, RecordsReadTheirValuesAndDefaults)
{
    const std::string name(128, 'n');  // at the limit: kept
    std::string file = File(Tag("bookmarks", Bookmark(1, Tag("page", "1") + Tag("rotation", "45")) +
                                                 Bookmark(2, Tag("page", "1") + Tag("rotation", "180"))),
                            "http://example.test/a.pdf", "application/pdf", name);
    const std::string extension = "<lastpage>3</lastpage>";
    // File has no parameters for these two, so its text is edited. That leaves the checksum valid,
    // because it covers the size, name and URI and nothing from the extension element. The 14
    // below is the length of "<complete>true".
    file.replace(file.find(extension), extension.size(), extension + Tag("last-modified", "Sun"));
    file.replace(file.find("<complete>true"), 14, "<complete>false");
    ASSERT_EQ(Read(file), 0);
    TDDExtMediaRecord media{};
    ASSERT_EQ(TDDExtTree_ReadMediaRecord(&fTree, &media), 0);
    EXPECT_EQ(media.fComplete, 0);
    EXPECT_TRUE(TString_EqualsCS(media.fLastModified, "Sun"));
    EXPECT_EQ(TString_Length(media.fName), 128);
    // An unknown size or an empty URI makes the checksum itself unknown, given as -1 and not as a
    // partial sum.
    EXPECT_EQ(TDDExtTree_Checksum(media.fName, media.fObjectURI, -1), -1);
    EXPECT_EQ(TDDExtTree_Checksum(media.fName, TString{}, 5), -1);
    TDDExtMediaRecord_Tidy(&media);
    const tova_pix list = TDDExtTree_Bookmarks(&fTree);
    // Starting at -1 tells an entry that was never reached from one whose rotation is 0. The 45 is
    // not an accepted rotation, so the first entry falls back to 0, while 180 is kept.
    int32_t rotations[2] = {-1, -1};
    int32_t i = 0;
    for (tova_pix e = TTree_FirstChild(&fTree.fTree, list); e && i < 2; e = TTree_Next(&fTree.fTree, e), ++i) {
        TDDExtBookmarkRecord b{};
        ASSERT_EQ(TDDExtTree_ReadBookmarkRecord(&fTree, e, &b), 0);
        rotations[i] = b.fRotation;
        TDDExtBookmarkRecord_Tidy(&b);
    }
    EXPECT_EQ(rotations[0], 0);
    EXPECT_EQ(rotations[1], 180);
    // One byte past the limit drops the Name, and the file with it.
    const std::string longer = File("", "http://example.test/a.pdf", "application/pdf", name + "n");
    TDDExtTree tree;
    ASSERT_TRUE(TDDExtTree_Init(&tree));
    EXPECT_EQ(TDDExtTree_Read(&tree, longer.data(), int32_t(longer.size()), 0, nullptr, tova_true), -1);
    // A tree can still be searched after its read failed, and it still has to be tidied.
    EXPECT_EQ(TDDExtTree_FindChild(&tree, TDDExtTree_Media(&tree), TOVA_PDEELEM_NAME), tova_pix_nil);
    TDDExtTree_Tidy(&tree);
}

TEST_F(DDExtTest, AnUnknownSizeOrChecksumPassesTheChecksumTest)
{
    std::string file = File("", "http://example.test/a.pdf", "application/pdf", "a.pdf", 1000, 7);
    // With a known size, a checksum that is 7 too high is refused. The edit that follows changes
    // the size to -1 and leaves that wrong checksum in place, so the file can pass only because
    // the comparison is skipped.
    EXPECT_EQ(Read(file), -1);
    file.replace(file.find("<size>1000"), 10, "<size>-1");
    file.replace(file.find("<lastpage>3</lastpage>"), 22, "");
    TDDExtTree tree;
    ASSERT_TRUE(TDDExtTree_Init(&tree));
    EXPECT_EQ(TDDExtTree_Read(&tree, file.data(), int32_t(file.size()), 0, nullptr, tova_true), 0);
    TDDExtMediaRecord media{};
    ASSERT_EQ(TDDExtTree_ReadMediaRecord(&tree, &media), 0);
    EXPECT_EQ(media.fLastPage, 1);  // the default
    EXPECT_EQ(media.fSize, -1);
    TDDExtMediaRecord_Tidy(&media);
    TDDExtTree_Tidy(&tree);
}

TEST_F(DDExtTest, AddingElementsKeepsTheirRules)
{
    // The first call creates the media element and later calls return the same one, so callers
    // need not check for it first.
    const tova_pix media = TDDExtTree_MediaOrAdd(&fTree);
    ASSERT_NE(media, tova_pix_nil);
    EXPECT_EQ(TDDExtTree_MediaOrAdd(&fTree), media);
    // Adding is stricter than reading here: a size of -1 is refused, although the reader accepts
    // it in a file as unknown.
    EXPECT_EQ(TDDExtTree_AddElementNumber(&fTree, media, TDDExtElement_Of(TOVA_PDEELEM_SIZE), -1), TOVA_E_INVAL);
    EXPECT_EQ(TDDExtTree_AddElementNumber(&fTree, media, TDDExtElement_Of(TOVA_PDEELEM_ROTATION), 45), TOVA_E_INVAL);
    EXPECT_EQ(TDDExtTree_AddElementNumber(&fTree, media, TDDExtElement_Of(TOVA_PDEELEM_ROTATION), 270), 0);
    const std::string long_name(129, 'n');
    EXPECT_EQ(TDDExtTree_AddElementText(&fTree, media, TDDExtElement_Of(TOVA_PDEELEM_NAME), long_name.data(), 129),
              TOVA_E_INVAL);
    // A '<' or a lone '&' in a text would break the file: they go out as references.
    EXPECT_EQ(TDDExtTree_AddElementText(&fTree, media, TDDExtElement_Of(TOVA_PDEELEM_DESCRIPTION), "a<b & c&amp;", 12),
              0);
    // The refused elements left no trace, and the two accepted ones come out in the order they
    // were added.
    EXPECT_EQ(Written(), "<media><rotation>270</rotation><description>a&lt;b &amp; c&amp;</description></media>");
    TDDExtTree empty;
    ASSERT_TRUE(TDDExtTree_Init(&empty));
    std::string out;
    EXPECT_EQ(TDDExtTree_Write(&empty, &out, Collect), TOVA_E_EOF);
    EXPECT_EQ(out, "");
    TDDExtTree_Tidy(&empty);
}

TEST_F(DDExtTest, OutOfMemoryWhileReadingLeavesNothingBehind)
{
    const std::string file = File(Tag("bookmarks", Bookmark(1) + Bookmark(2, Tag("title", "t"))) +
                                  Tag("marks", Mark(1)));
    // The text to compare with is made before the failures begin, so it is known to be complete.
    std::string whole;
    {
        TDDExtTree tree;
        ASSERT_TRUE(TDDExtTree_Init(&tree));
        ASSERT_EQ(TDDExtTree_Read(&tree, file.data(), int32_t(file.size()), 0, nullptr, tova_true), 0);
        EXPECT_EQ(TDDExtTree_Write(&tree, &whole, Collect), TOVA_E_EOF);
        TDDExtTree_Tidy(&tree);
    }
    // The step returns true only when the read succeeded and no allocation failure was delivered.
    // Until then a run is one of the failing ones, where an error or a complete result is accepted
    // but never a shortened tree.
    Tova2FailEachAllocation(
        [&] {
            TDDExtTree tree;
            if (!TDDExtTree_Init(&tree)) return false;
            const int32_t result = TDDExtTree_Read(&tree, file.data(), int32_t(file.size()), 0, nullptr, tova_true);
            if (result != 0) {
                EXPECT_TRUE(result == TOVA_E_NOMEM || result == TOVA_E_GENERIC) << result;
            } else {
                // The markup reader itself goes on past some failed allocations;
                // what it then delivers must be the whole file.
                std::string out;
                const int32_t written = TDDExtTree_Write(&tree, &out, Collect);
                // Text from a write that ran out of memory may stop midway, so it is compared only
                // after a write that reached its end.
                if (written == TOVA_E_EOF) {
                    EXPECT_EQ(out, whole);
                } else {
                    EXPECT_EQ(written, TOVA_E_NOMEM);
                }
            }
            TDDExtTree_Tidy(&tree);
            return result == 0 && !TovaAllocationFailureDelivered();
        },
        [] {});
}

}  // namespace
}  // namespace tova2
