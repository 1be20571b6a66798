// Frame records and the embed list of the page depot: their values at
// creation, the frameset tree they form, when a page counts as all frames
// loaded, and that the texts of a record go with it.
#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"

namespace {

// Each test body starts with fDepot already started by SetUp, so the tests create records without
// any setup of their own.
class DepotFrameTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
    }
    // The address of fWindow serves only as a pane pointer that is not null. No TBrowserPane lives
    // there, so code under test may compare or store it but must not read through it.
    TBrowserPane* SomePane() { return reinterpret_cast<TBrowserPane*>(&fWindow); }
};

TEST_F(DepotFrameTest, RecordsStartWithTheirDefaultsAndFormTheFramesetTree)
{
    const tova_pix set = TPageDepot_NewFrameSetItem(&fDepot, 10);
    const tova_pix first = TPageDepot_NewFrameItem(&fDepot, 11);
    const tova_pix second = TPageDepot_NewFrameItem(&fDepot, 12);
    const tova_pix top = TPageDepot_NewFrameItem(&fDepot, 13);
    // A creation that gave nil ends the test here, before a nil item could be chained into the
    // tree.
    ASSERT_TRUE(set && first && second && top);
    // The arguments after the depot are the parent, the sibling to go before, and the item. A nil
    // parent means the frame root, and a nil sibling names no place.
    TPageDepot_ChainFrameItem(&fDepot, tova_pix_nil, tova_pix_nil, set);
    TPageDepot_ChainFrameItem(&fDepot, set, tova_pix_nil, second);
    TPageDepot_ChainFrameItem(&fDepot, set, second, first);  // before its later sibling
    TPageDepot_ChainFrameItem(&fDepot, tova_pix_nil, set, top);

    struct Row {
        tova_pix fItem;
        uint32_t fFlag;
        int32_t fGrow;
        int32_t fWord;
    };
    // A frameset and a plain frame differ here in the flags, the grow width and the first frame
    // word; the other values checked are the same for both.
    for (const Row& row : {Row{set, 0x21, 0, 0}, Row{first, 0x20, -1, -1}}) {
        const TPageFrame f = TPageDepot_ReadFrame(&fDepot, row.fItem);
        EXPECT_EQ(f.fFrameFlag, row.fFlag);
        EXPECT_EQ(f.fBorderColor, 0xC0C0C0u);
        EXPECT_EQ(f.fFrameWidth, -1);
        EXPECT_EQ(f.fFrameHeight, -1);
        EXPECT_EQ(f.fGrowWidth, row.fGrow);
        EXPECT_EQ(f.fFrameWords[0], row.fWord);
        EXPECT_EQ(f.fFrameWord, 0);
        EXPECT_EQ(f.fFramePane, nullptr);
    }
    TTree* tree = &fDepot.fTree;
    // top was chained with set as its later sibling, so it comes first although it was made last.
    EXPECT_EQ(TTree_FirstChild(tree, fDepot.fFrameRoot), top);
    EXPECT_EQ(TTree_FirstChild(tree, set), first);
    EXPECT_EQ(TTree_Next(tree, first), second);
    // Elements 11 and 12 lie under the frameset, 10 and 13 directly under the root, so the lookup
    // has to reach nested records too.
    for (tova_pix element : {10, 11, 12, 13})
        EXPECT_EQ(TPageDepot_ReadFrame(&fDepot, TPageDepot_FindFrameOfElement(&fDepot, element)).fFrameElement,
                  element);
    EXPECT_EQ(TPageDepot_FindFrameOfElement(&fDepot, 99), tova_pix_nil);
}

TEST_F(DepotFrameTest, APageCountsAsAllFramesLoadedOnlyWhenEveryFrameWithAPaneHasLoaded)
{
    const tova_pix set = TPageDepot_NewFrameSetItem(&fDepot, 10);
    const tova_pix frame = TPageDepot_NewFrameItem(&fDepot, 11);
    const tova_pix paneless = TPageDepot_NewFrameItem(&fDepot, 12);
    TPageDepot_ChainFrameItem(&fDepot, tova_pix_nil, tova_pix_nil, set);
    TPageDepot_ChainFrameItem(&fDepot, set, tova_pix_nil, frame);
    TPageDepot_ChainFrameItem(&fDepot, set, tova_pix_nil, paneless);
    EXPECT_TRUE(TPageDepot_AllFramesLoaded(&fDepot, tova_false)) << "no frame has a pane yet";

    // f is a copy: the pane and the flag count for the depot only once WriteFrame has stored them.
    TPageFrame f = TPageDepot_ReadFrame(&fDepot, frame);
    f.fFramePane = SomePane();
    f.fFrameFlag |= TOVA_PAGEFRAME_FLAG_IFRAME;
    TPageDepot_WriteFrame(&fDepot, frame, f);
    EXPECT_FALSE(TPageDepot_AllFramesLoaded(&fDepot, tova_false));
    TPageDepot_MarkInlineFrameLoaded(&fDepot, frame);
    // paneless was never marked as loaded, yet it does not hold the page back because it has no
    // pane.
    EXPECT_TRUE(TPageDepot_AllFramesLoaded(&fDepot, tova_false));
    EXPECT_FALSE(TPageDepot_AllFramesLoaded(&fDepot, tova_true)) << "the editor still formats frames";
}

TEST_F(DepotFrameTest, TheTextsOfAFrameAreReleasedWithItsRecordOrTheDepot)
{
    // The tank test fails on a text left behind.
    const tova_pix removed = TPageDepot_NewFrameItem(&fDepot, 11);
    const tova_pix kept = TPageDepot_NewFrameItem(&fDepot, 12);
    TPageDepot_ChainFrameItem(&fDepot, tova_pix_nil, tova_pix_nil, removed);
    TPageDepot_ChainFrameItem(&fDepot, tova_pix_nil, tova_pix_nil, kept);
    for (tova_pix item : {removed, kept}) {
        TPageFrame f = TPageDepot_ReadFrame(&fDepot, item);
        f.fFrameFlag |= TOVA_PAGEFRAME_FLAG_IFRAME;
        // The test never releases the two texts, so after WriteFrame the record alone answers for
        // them. The lengths leave out the terminator: 4 and 15.
        f.fFrameName = FixedString_NewSS("side", 4);
        f.fFrameURL = FixedString_NewSS("http://h/s.html", 15);
        TPageDepot_WriteFrame(&fDepot, item, f);
    }
    // Only this record is removed by hand. The other stays until the depot is torn down, so both
    // ways of release are run.
    TPageDepot_RemoveInlineFrame(&fDepot, removed);
    EXPECT_EQ(TPageDepot_FindFrameOfElement(&fDepot, 11), tova_pix_nil);
    EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, fDepot.fFrameRoot), kept);
}

TEST_F(DepotFrameTest, EmbedsKeepTheirLayoutItemsInOrder)
{
    const tova_pix a = TPageDepot_NewEmbed(&fDepot, 40);
    const tova_pix b = TPageDepot_NewEmbed(&fDepot, 41);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(TPageDepot_EmbedLayoutItem(&fDepot, a), tova_pix(40));
    // Embeds are siblings in the order they were made, so removing the first leaves the second at
    // the head of the list.
    EXPECT_EQ(TTree_Next(&fDepot.fTree, a), b);
    TPageDepot_RemoveEmbed(&fDepot, a);
    EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, fDepot.fEmbedRoot), b);
}

}  // namespace
