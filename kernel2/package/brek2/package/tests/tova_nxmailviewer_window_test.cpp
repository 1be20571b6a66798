// The HTML-mail viewer: its text items in place and in order, the flags of
// its items and data, the cut comparison of long part names, the middle
// text's trimming and shown type, reset, and failing allocations.
#include <string>
#include <vector>

#include "package/brek2/package/tova_nxmailfilter.h"
#include "package/brek2/package/tova_nxmailviewer_window.h"
#include "package/brek2/package/tests/viewer_slot_test_support.h"
#include "kernel/tova/libtova/testing/tova_testing.h"

namespace {

using namespace viewer_slot_test;

// Checks a mail viewer that lives in the slot of the base fixture: items are added by kind, Show
// arranges them, and the tests read the viewer content back by item index. Header, body and middle
// text each have one item, whose index the viewer remembers, while data parts are found by URL.
// The slot's show callback is replaced by one that writes to a global record, so a test can tell
// which window and content were handed over. One test joins the filter and the viewer, feeding the
// filter's text and cid list into the viewer's items.
struct ShowRecord {
    TBrowserWindow* fWindow;
    TViewerContent* fViewer;
    int32_t fCalls;
};
// Global because the show callback has no user argument through which a test could pass its own
// record.
ShowRecord gShown;

tova_bool RecordShow(TBrowser*, TBrowserWindow* window, TViewerContent* viewer)
{
    gShown.fWindow = window;
    gShown.fViewer = viewer;
    ++gShown.fCalls;
    // TNxMailViewer_Show is expected to return true when this callback has run, so the callback
    // has to report success.
    return tova_true;
}

class NxMailViewerTest : public ViewerSlotTest {
protected:
    void SetUp() override
    {
        // The base comes first because the viewer is initialized on its slot; TearDown goes the
        // other way round.
        ViewerSlotTest::SetUp();
        ASSERT_TRUE(TNxMailViewer_Initialize(&fViewer, &fSlot));
    }
    void TearDown() override
    {
        TNxMailViewer_Finalize(&fViewer);
        ViewerSlotTest::TearDown();
    }
    // Read anew on each call, since TNxMailView_Reset replaces the content and a pointer kept
    // across it would be stale.
    TViewerContent* Content() { return fViewer.fViewerContent; }
    tova_bool Text(int32_t kind, const std::string& text, int32_t type = TOVA_MIME_TEXT_HTML)
    {
        return TNxMailViewer_AddTextItem(&fViewer, kind, type, text.data(), int32_t(text.size()));
    }

    TNxMailViewer fViewer{};
};

TEST_F(NxMailViewerTest, ShowPutsHeaderMiddleAndBodyInThatOrderWhateverTheOrderAdded)
{
    // The digits are the kind values: 0 header, 1 body, 2 middle. "210" adds them in reverse and
    // must still show "header|middle|body".
    struct Case {
        const char* kinds;  // the kinds added, in order
        const char* shown;
    } cases[] = {
        {"1", "body"},
        {"10", "header|body"},
        {"210", "header|middle|body"},
        {"02", "header|middle"},
    };
    for (const Case& c : cases) {
        // All cases share one viewer, so the items of the case before have to go first.
        TNxMailViewer_Reset(&fViewer);
        for (const char* k = c.kinds; *k; ++k) {
            const int32_t kind = *k - '0';
            ASSERT_TRUE(Text(kind, kind == 0 ? "header" : kind == 1 ? "body" : "middle")) << c.kinds;
        }
        // Show returns false without a window but still arranges the items, which is what the next
        // line reads.
        EXPECT_FALSE(TNxMailViewer_Show(&fViewer)) << "no window to show in";
        EXPECT_EQ(Shown(Content()), c.shown) << c.kinds;
    }
    // With a window the viewer content goes to it.
    gShown = ShowRecord{};
    // Only an address to compare: RecordShow stores the pointer and never reads through it.
    auto* window = reinterpret_cast<TBrowserWindow*>(&gShown);
    fSlot.fWindow = window;
    fSlot.fShow = RecordShow;
    EXPECT_TRUE(TNxMailViewer_Show(&fViewer));
    EXPECT_EQ(gShown.fWindow, window);
    EXPECT_EQ(gShown.fViewer, Content());
    EXPECT_EQ(gShown.fCalls, 1);
}

TEST_F(NxMailViewerTest, AKindAddedAgainReplacesItsItemInPlaceAndAnUnknownKindIsRefused)
{
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_HEADER, "one"));
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_BODY, "two"));
    // Index 0 is the root document, so the first item added gets 1 and the next one 2.
    const int32_t header = fViewer.fHeaderItem;
    EXPECT_EQ(header, 1) << "after the root document";
    EXPECT_EQ(fViewer.fBodyItem, 2);
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_HEADER, "three", TOVA_MIME_TEXT_PLAIN));
    EXPECT_EQ(fViewer.fHeaderItem, header);
    EXPECT_EQ(Bytes(Content(), header), "three");
    EXPECT_EQ(TViewerContent_GetSetMIMEType(Content(), header, 0, tova_false), TOVA_MIME_TEXT_PLAIN);
    // The root, the header and the body: replacing "one" by "three" changed the bytes and the type
    // but added no item.
    EXPECT_EQ(TUserContent_ListLength(&Content()->fBase), 3);
    EXPECT_FALSE(Text(3, "x"));
    EXPECT_FALSE(Text(-1, "x"));
    // Still 3, so the refused kinds 3 and -1 left no half-made item behind.
    EXPECT_EQ(TUserContent_ListLength(&Content()->fBase), 3);
}

TEST_F(NxMailViewerTest, ItemFlagsFollowTheKindAndTheViewerFlag)
{
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_HEADER, "h"));
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_BODY, "b"));
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_MIDDLE, "m"));
    EXPECT_EQ(Flags(Content(), fViewer.fHeaderItem), 1u);
    EXPECT_EQ(Flags(Content(), fViewer.fBodyItem), 1u);
    // 96 is 64 + 32, without the 1 that header and body carry.
    EXPECT_EQ(Flags(Content(), fViewer.fMiddleItem), 96u);
    TNxMailViewer_SetFlag(&fViewer, 1);
    // The middle text is added again after the viewer flag is set, and its word becomes 224, which
    // is 96 + 128.
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_MIDDLE, "m2"));
    EXPECT_EQ(Flags(Content(), fViewer.fMiddleItem), 224u) << "the replaced item's flag word is the new one";
}

TEST_F(NxMailViewerTest, APlainMiddleTextLosesItsTrailingSpacesAndShowsAsMailText)
{
    struct Case {
        int32_t type;
        const char* text;
        const char* kept;
        int32_t shown_type;
    } cases[] = {
        {TOVA_MIME_TEXT_PLAIN, "abc\x81\x40\x81\x40", "abc", TOVA_NXMAIL_MIME_MAIL_TEXT},
        {TOVA_MIME_TEXT_PLAIN, "a b \r\n", "a b", TOVA_NXMAIL_MIME_MAIL_TEXT},
        {TOVA_MIME_TEXT_HTML, "<p>a</p>  ", "<p>a</p>  ", TOVA_NXMAIL_MIME_MAIL_HTML},
        {TOVA_MIME_IMAGE_GIF, "GIF ", "GIF ", TOVA_MIME_IMAGE_GIF},
    };
    for (const Case& c : cases) {
        // Each case replaces the same middle item without a reset, so the type that the last Show
        // gave it must not stick: the HTML case follows one already shown as mail text.
        ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_MIDDLE, c.text, c.type));
        // Read before Show, so the trimming has to happen when the text is added. The first case
        // goes from 7 bytes to 3; in the second the blank inside "a b" stays. HTML and GIF bytes
        // keep their final blanks.
        EXPECT_EQ(Bytes(Content(), fViewer.fMiddleItem), c.kept) << c.text;
        TNxMailViewer_Show(&fViewer);
        EXPECT_EQ(TViewerContent_GetSetMIMEType(Content(), fViewer.fMiddleItem, 0, tova_false), c.shown_type)
            << c.text;
    }
    // Only the middle item is retyped.
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_BODY, "body ", TOVA_MIME_TEXT_PLAIN));
    TNxMailViewer_Show(&fViewer);
    EXPECT_EQ(Bytes(Content(), fViewer.fBodyItem), "body ");
    EXPECT_EQ(TViewerContent_GetSetMIMEType(Content(), fViewer.fBodyItem, 0, tova_false), TOVA_MIME_TEXT_PLAIN);
}

TEST_F(NxMailViewerTest, DataFlagsTellTheKindTheEndAndMissingBytes)
{
    // Read from the table: 4 goes with a final part, 2 with header and body but not with middle,
    // and 8 with a part that has no bytes. A final header part thus has 4 + 2 = 6.
    struct Case {
        int32_t kind;
        const char* url;
        int32_t length;  // -1 no bytes
        tova_bool final;
        uint32_t flags;
        const char* bytes;
    } cases[] = {
        {TOVA_NXMAIL_KIND_HEADER, "cid:h", 3, tova_true, 4 | 2, "GIF"},
        {TOVA_NXMAIL_KIND_BODY, "cid:b", 3, tova_false, 2, "GIF"},
        {TOVA_NXMAIL_KIND_MIDDLE, "cid:m", 2, tova_true, 4, "GI"},
        {TOVA_NXMAIL_KIND_MIDDLE, "cid:n", -1, tova_false, 8, ""},
    };
    for (const Case& c : cases) {
        const std::string url = c.url;
        // The same three bytes are offered each time and the length decides: 2 keeps "GI", and -1
        // stores nothing although the pointer is valid.
        const int32_t index = TNxMailViewer_AddData(&fViewer, c.kind, url.data(), int32_t(url.size()),
                                                    TOVA_MIME_IMAGE_GIF, "GIF", c.length, c.final);
        // 0 would be the root document and -1 a failure, so a real part has an index above 0.
        ASSERT_GT(index, 0) << c.url;
        EXPECT_EQ(Flags(Content(), index), c.flags) << c.url;
        EXPECT_EQ(Bytes(Content(), index), c.bytes) << c.url;
    }
    // The URL is kept as given: a relative name stays relative.
    const int32_t index = TNxMailViewer_AddData(&fViewer, 1, "a.gif", 5, TOVA_MIME_IMAGE_GIF, "x", 1, tova_true);
    EXPECT_EQ(TViewerContent_GetIndex(Content(), "a.gif", 5), index);
}

TEST_F(NxMailViewerTest, LongPartNamesMatchOnTheirFirstCharacters)
{
    // 4 + 296 = 300 characters, well over the 260 at which names are cut for comparison.
    const std::string stored = "cid:" + std::string(296, 'p');
    ASSERT_GT(TNxMailViewer_AddData(&fViewer, 1, stored.data(), int32_t(stored.size()), TOVA_MIME_IMAGE_GIF, "G", 1,
                                    tova_true),
              0);
    // With 256 p's after "cid:" a reference agrees with the stored name in all of its first 260
    // characters and is found; with 255 it differs in the 260th and is not. References below 260
    // characters are not cut, so one of 104 or 259 fails even though it is a prefix of the stored
    // name.
    struct Case {
        std::string reference;
        bool found;
    } cases[] = {
        {stored, true},
        {"cid:" + std::string(256, 'p') + std::string(40, 'q'), true},
        {"cid:" + std::string(255, 'p') + std::string(41, 'q'), false},
        {"cid:" + std::string(100, 'p'), false},
        {"http://x/" + std::string(291, 'p'), false},
        {stored.substr(0, 260), true},  // 260 characters are already cut
        {stored.substr(0, 259), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TViewerContent_GetIndex(Content(), c.reference.data(), int32_t(c.reference.size())) > 0, c.found)
            << c.reference.size();
    // Any long stored name, not only a "cid:" one, is cut.
    const std::string file = "http://m/" + std::string(291, 'f');
    const int32_t index =
        TNxMailViewer_AddData(&fViewer, 1, file.data(), int32_t(file.size()), TOVA_MIME_IMAGE_GIF, "G", 1, tova_true);
    // 262 characters that differ from the stored name only after the 260th.
    const std::string other = file.substr(0, 260) + "zz";
    EXPECT_EQ(TViewerContent_GetIndex(Content(), other.data(), int32_t(other.size())), index);
    // A stored name of just 260 characters is matched by longer references.
    const std::string cut = "cid:" + std::string(256, 'c');
    // 4 + 256 = 260 characters, the shortest name the cut applies to.
    const int32_t cut_index =
        TNxMailViewer_AddData(&fViewer, 1, cut.data(), int32_t(cut.size()), TOVA_MIME_IMAGE_GIF, "G", 1, tova_true);
    const std::string longer = cut + "tail";
    EXPECT_EQ(TViewerContent_GetIndex(Content(), longer.data(), int32_t(longer.size())), cut_index);
}

TEST_F(NxMailViewerTest, ResetRemovesEveryItemButTheRootDocument)
{
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_HEADER, "h"));
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_BODY, "b"));
    ASSERT_GT(TNxMailViewer_AddData(&fViewer, 1, "cid:a", 5, TOVA_MIME_IMAGE_GIF, "G", 1, tova_true), 0);
    // Showing before the reset makes the last check count: the second Show has to give "again"
    // alone, with nothing left of "h" or "b".
    TNxMailViewer_Show(&fViewer);
    TNxMailViewer_Reset(&fViewer);
    EXPECT_EQ(TUserContent_ListLength(&Content()->fBase), 1);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(Content(), 0, 0, tova_false), TOVA_VIEWERCONTENT_ROOT_MIME);
    EXPECT_EQ(TViewerContent_TextDataItems(Content()), 0);
    // -1 means the viewer has no item of that kind; an old index kept here would point past the
    // end of the shortened list.
    EXPECT_EQ(fViewer.fHeaderItem, -1);
    EXPECT_EQ(fViewer.fBodyItem, -1);
    EXPECT_EQ(fViewer.fMiddleItem, -1);
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_BODY, "again"));
    TNxMailViewer_Show(&fViewer);
    EXPECT_EQ(Shown(Content()), "again");
}

// The older handsets make the viewer content anew for the next mail and
// keep only its root document's URL.
TEST_F(NxMailViewerTest, TheOlderResetMakesANewContentWithTheSameRootURL)
{
    const TFixedString url = FixedString_NewCS("file:///mail/1.html");
    ASSERT_TRUE(TViewerContent_SetRootDocURL(Content(), url));
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_BODY, "b"));
    ASSERT_GT(TNxMailViewer_AddData(&fViewer, 1, "cid:a", 5, TOVA_MIME_IMAGE_GIF, "G", 1, tova_true), 0);
    TNxMailView_Reset(&fViewer);
    ASSERT_NE(Content(), nullptr);
    EXPECT_EQ(TUserContent_ListLength(&Content()->fBase), 1);
    EXPECT_EQ(TViewerContent_TextDataItems(Content()), 0);
    EXPECT_EQ(fViewer.fBodyItem, -1);
    // Compares handles, not characters, so the test holds on to its URL until this line and
    // deletes it afterwards.
    EXPECT_EQ(TViewerContent_RootDocURL(Content()), url);
    TFixedString_Delete(url);
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_BODY, "again"));
    TNxMailViewer_Show(&fViewer);
    EXPECT_EQ(Shown(Content()), "again");
    // Without a root URL the new content has none.
    TNxMailView_Reset(&fViewer);
    TNxMailView_Reset(&fViewer);
    ASSERT_NE(Content(), nullptr);
}

TEST_F(NxMailViewerTest, AnOlderResetWithoutMemoryLeavesTheViewWithoutContent)
{
    const TFixedString url = FixedString_NewCS("file:///mail/2.html");
    ASSERT_TRUE(TViewerContent_SetRootDocURL(Content(), url));
    // Armed only after the URL is made and set, because the count starts here and the first
    // allocation has to be the one inside the reset.
    TovaFailAllocationAt(1);  // the new viewer content
    TNxMailView_Reset(&fViewer);
    // Without this check the test could pass although no allocation had failed.
    EXPECT_TRUE(TovaAllocationFailureDelivered());
    // Failing is switched off again, so the refusals below come from the missing content and not
    // from missing memory.
    TovaFailAllocationAt(0);
    EXPECT_EQ(Content(), nullptr);
    EXPECT_EQ(fViewer.fBodyItem, -1);
    // Without a content nothing is added or shown.
    EXPECT_FALSE(Text(TOVA_NXMAIL_KIND_BODY, "b"));
    EXPECT_EQ(TNxMailViewer_AddData(&fViewer, 1, "cid:a", 5, TOVA_MIME_IMAGE_GIF, "G", 1, tova_true), -1);
    EXPECT_FALSE(TNxMailViewer_Show(&fViewer));
    // This reset has to cope with a missing content and does not make one; only TNxMailView_Reset
    // on the next line does.
    TNxMailViewer_Reset(&fViewer);
    TNxMailView_Reset(&fViewer);  // again without a content: one is made
    ASSERT_NE(Content(), nullptr);
    EXPECT_EQ(TViewerContent_RootDocURL(Content()), tova_handle_nil) << "the kept URL was dropped";
    TFixedString_Delete(url);
}

TEST_F(NxMailViewerTest, AReceivedHTMLMailShowsItsTextItsBodyAndItsCidImages)
{
    // The filter gives "Hello", a line end, "more" and a line end. Both images stand at a line
    // start, so neither adds another break.
    const std::string html =
        "<html><title>t</title><body>Hello<br><img src=\"cid:logo@m\"><div>more</div>"
        "<img src=\"CID:pic@m\"></body></html>";
    TNxMailFilter filter{};
    ASSERT_EQ(TNxMailFilter_Initialize(&filter), 1);
    ASSERT_EQ(TNxMailFilter_Feed(&filter, html.data(), int32_t(html.size())), 1);
    int32_t result = TOVA_E_WOULDBLOCK;
    for (int steps = 0; result == TOVA_E_WOULDBLOCK && steps < 1000; ++steps)
        result = TNxMailFilter_Step(&filter);
    ASSERT_EQ(result, 0);
    const TString text = TNxMailFilter_Text(&filter);
    ASSERT_NE(text, tova_vhandle_nil);
    std::string plain(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
    tova2::tova_std_vhandle_unlock(text);
    tova2::tova_std_vhandle_free(text);
    plain += "  \x81\x40";  // what the mail's text may end in

    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_HEADER, "From: a"));
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_MIDDLE, plain, TOVA_MIME_TEXT_PLAIN));
    // The body gets the HTML as received; only the middle item carries the filtered text.
    ASSERT_TRUE(Text(TOVA_NXMAIL_KIND_BODY, html));
    std::vector<std::string> cids;
    for (const TNxMailCid* cid = filter.fCidList; cid; cid = cid->fNext) {
        cids.emplace_back(static_cast<const char*>(tova2::tova_std_vhandle_lock(cid->fURL)), size_t(cid->fLength));
        tova2::tova_std_vhandle_unlock(cid->fURL);
        // Each part's bytes include its own cid, so the lookup at the end shows that a reference
        // reached its own part and not just some part.
        const std::string bytes = "GIF89a" + cids.back();
        ASSERT_GT(TNxMailViewer_AddData(&fViewer, TOVA_NXMAIL_KIND_MIDDLE, cids.back().data(),
                                        int32_t(cids.back().size()), TOVA_MIME_IMAGE_GIF, bytes.data(),
                                        int32_t(bytes.size()), tova_true),
                  0);
    }
    // The cids were copied into strings above, so the filter can go before the viewer is shown.
    TNxMailFilter_Finalize(&filter);
    ASSERT_EQ(cids.size(), 2u);

    TNxMailViewer_Show(&fViewer);
    // The filter's text without its final line end and the added blanks.
    EXPECT_EQ(Shown(Content()), "From: a|Hello\r\nmore|" + html);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(Content(), fViewer.fMiddleItem, 0, tova_false), TOVA_NXMAIL_MIME_MAIL_TEXT);
    // The body's references reach the parts as written.
    for (const std::string& cid : cids) {
        const int32_t index = TViewerContent_GetIndex(Content(), cid.data(), int32_t(cid.size()));
        EXPECT_EQ(Bytes(Content(), index), "GIF89a" + cid) << cid;
    }
}

TEST_F(NxMailViewerTest, FailingAllocationsLeaveNoLeak)
{
    // The fixture's viewer gives up the slot, so that the viewers made in the loop are the only
    // ones using it.
    TNxMailViewer_Finalize(&fViewer);
    fSlot.fWindow = reinterpret_cast<TBrowserWindow*>(&gShown);
    fSlot.fShow = RecordShow;
    Tova2FailEachAllocation([&] {
        TNxMailViewer viewer{};
        // A failed Initialize has to clean up after itself: the content must be null, and Finalize
        // is not called on this path.
        if (!TNxMailViewer_Initialize(&viewer, &fSlot)) {
            EXPECT_EQ(viewer.fViewerContent, nullptr);
            return false;
        }
        tova_bool ok = TNxMailViewer_AddTextItem(&viewer, 0, TOVA_MIME_TEXT_HTML, "h", 1);
        // The call stands before "&& ok" so that it runs even after an earlier one failed; the
        // other way round, short-circuiting would skip it and the viewer would not be tried with
        // some items missing.
        ok = TNxMailViewer_AddTextItem(&viewer, 1, TOVA_MIME_TEXT_HTML, "b", 1) && ok;
        ok = TNxMailViewer_AddData(&viewer, 1, "cid:a", 5, TOVA_MIME_IMAGE_GIF, "G", 1, tova_true) > 0 && ok;
        const tova_bool shown = TNxMailViewer_Show(&viewer) && ok;
        // Finalize runs whether or not the additions worked, so a partly filled viewer has to be
        // released as well.
        TNxMailViewer_Finalize(&viewer);
        return shown != 0;
    }, [] {}, [] {});  // a lookup without memory finds nothing and adds anew
    // TearDown finalizes fViewer, so it has to be a live viewer again.
    ASSERT_TRUE(TNxMailViewer_Initialize(&fViewer, &fSlot));
}

}  // namespace
