// The viewer over the real glue library: the byte ranges it asks for within
// rmax and dmax, the refusals, and a document opened and drawn from the store
// through the kernel's host services.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "tova/noredist/pdf/nppdf/tests/tova_pdfutil_test_support.h"

namespace {

// The return codes tell the outcomes apart: TOVA_E_OK means the wanted bytes are held already,
// TOVA_E_IOSLEEP that the caller has to wait, and TOVA_E_GENERIC a refusal. The tests below lean
// on this throughout, together with the range headers that went out.
TEST_F(PDFUtilTest, APassAsksForAtMostRmaxInWholeBlocks)
{
    viewer->fRMax = 10000;
    // Each pair is an offset and a length, not a first and last byte: {8192, 8192} means bytes
    // 8192 to 16383. The starts lie on multiples of 4096, so the cut that follows comes from the
    // byte budget and not from alignment.
    Want({{0, 4096}, {8192, 8192}, {40960, 4096}});
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);
    // 10000 - (4096 + 256) leaves 5648: the second range is cut to 4096, the
    // 1296 left after it holds no whole block, so the third is not asked for.
    EXPECT_EQ(RangesSent(), std::vector<std::string>{"bytes=0-4095,8192-12287"});
    // Part of what was wanted has not been asked for, so the pass must leave the pending flag set.
    // Were it cleared, nothing here would show that another pass is due for the rest of the second
    // range and for the third.
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_WORK_PENDING, 0u);
}

TEST_F(PDFUtilTest, HeldBytesAreNotAskedForAgain)
{
    Hold(0, 4096);
    Want({{0, 4096}});
    // With the first block held, the request is answered at once and no header goes out. The
    // second half wants 8192 bytes from the same start: 0 to 4095 are in the store, so the header
    // names just 4096 to 8191.
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_OK);
    EXPECT_TRUE(RangesSent().empty());
    Want({{0, 8192}});
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);
    EXPECT_EQ(RangesSent(), std::vector<std::string>{"bytes=4096-8191"});
}

TEST_F(PDFUtilTest, TheHeldLimitAsksBeforePurgingAndRefusesWhatCannotFit)
{
    // The limit is compared with what the store holds already. At 8192 held and 8192 allowed the
    // request passes, though its 100 bytes would go beyond the limit; with one byte more held,
    // 8193, the host is asked before anything is thrown away.
    viewer->fDMax = 8192;
    Hold(0, 8192);
    Want({{20000, 100}});
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);  // exactly dmax: no purge
    EXPECT_TRUE(messages.empty());
    // The request just made is still open. It is dropped here so that the next steps are decided
    // by the number of bytes held and not by a transfer left over from the step before.
    TScatterContent_StopLoading(Store());

    Hold(8192, 1);  // dmax + 1
    // The flag is set by hand so that the purge further down has something to clear. A purge
    // throws away the bytes behind the hint table, so a flag left standing would claim data that
    // is gone.
    viewer->fFlag |= TOVA_PDFUTIL_RECEIVED_HINTTABLE;
    TScatterRangeList_Clear(&list);
    Want({{30000, 100}});
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);
    // The purge needs the host's consent. The call sends one question, sets the stop flag and
    // returns the same code as a real wait, so the code alone does not tell a caller whether a
    // request went out.
    EXPECT_EQ(messages, std::vector<int32_t>{TOVA_PDFMES_CONFIRM_PURGE});
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS, 0u);
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);  // stopped: asks nothing

    // This plays the host's consent: the stop has to be lifted and the permission given together.
    // With the stop left on, the next call would return early like the one above and the purge
    // would not run.
    viewer->fFlag = (viewer->fFlag & ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS)) | TOVA_PDFUTIL_PURGE_ALLOWED;
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);
    // The held length falls from 8193 to 0 within the call that also asks for the new range, so
    // the purge comes first and makes room for the bytes wanted now.
    EXPECT_EQ(TScatterContent_CurrentLength(Store()), 0);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_RECEIVED_HINTTABLE, 0u);  // asked for again after a purge
    TScatterContent_StopLoading(Store());

    // A locked block survives the purge, and what is wanted does not fit beside it.
    Hold(0, 8193);
    uint8_t* data = nullptr;
    const tova_pix locked = TScatterContent_FindBlock(Store(), 0);
    // The lock stands for a reader still using the block's memory. A purge has to leave such a
    // block in place, because the pointer handed out through data must stay good until the
    // matching unlock.
    ASSERT_NE(TScatterContent_LockBlock(Store(), locked, &data), nullptr);
    TScatterRangeList_Clear(&list);
    Want({{40000, 100}});
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_GENERIC);
    // The earlier question is still in the list of messages, so only the last one is looked at.
    // Unlike the confirmation, this outcome returns TOVA_E_GENERIC: with the lock in the way, the
    // permission to purge does not help.
    EXPECT_EQ(messages.back(), TOVA_PDFMES_ERROR_MEMORY_FULL);
    TScatterContent_UnlockBlock(Store(), locked);

    // With the refusal recorded, a request over the limit is turned down with an error. It does
    // not come back with TOVA_E_IOSLEEP, as it did while the question to the host was open.
    viewer->fFlag |= TOVA_PDFUTIL_PURGE_REFUSED;
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_GENERIC);
}

TEST_F(PDFUtilTest, RequestsAreRefusedWhileTheNetworkIsInhibitedOrASearchRuns)
{
    // The first three fields set the viewer up and the last two say what the refusal leaves
    // behind. A refusal is reported where its cause lies: the shut network sets the stop flag, a
    // search is told to abort, and a pending link has its action aborted.
    struct Case {
        uint32_t flag, mode;
        int32_t search;
        uint32_t flag_after;
        int32_t search_after;
    } cases[] = {
        {TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION, 0, 0, TOVA_PDFUTIL_STOP_PROGRESS, 0},
        {0, TOVA_PDFUTIL_MODEFLAG_SEARCH, 0, 0, TOVA_PDFSEARCH_FLAG_ABORTSEARCH},
        {0, 0, TOVA_PDFSEARCH_FLAG_ABORTSEARCH, 0, TOVA_PDFSEARCH_FLAG_ABORTSEARCH},
        {TOVA_PDFUTIL_LINK_PENDING, 0, 0, TOVA_PDFUTIL_ABORT_ACTION, 0},
    };
    for (const Case& c : cases) {
        // The flags are assigned, not added to, since the rows share one viewer. The stop flag
        // that the first row leaves behind would otherwise still be there in the second and could
        // refuse the request for the wrong reason.
        viewer->fFlag = c.flag;
        viewer->fModeFlag = TOVA_PDFUTIL_MODEFLAG_RANGE | c.mode;
        viewer->fSearchFlag = c.search;
        // Set in each row, though only the last row expects an aborted action from it: there it
        // meets a pending link, and the refusal marks the action in fFlag.
        viewer->fDisplayFlag = TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION;
        TScatterRangeList_Clear(&list);
        Want({{0, 100}});
        EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_GENERIC) << c.flag << " " << c.mode;
        // The mask makes this a check that the expected bits are set; other bits may be set as
        // well. For the two search rows flag_after is 0 and the line holds trivially, so their
        // proof is the comparison of fSearchFlag below.
        EXPECT_EQ(viewer->fFlag & c.flag_after, c.flag_after);
        EXPECT_EQ(viewer->fSearchFlag, c.search_after);
        EXPECT_TRUE(RangesSent().empty());
    }
}


TEST_F(PDFUtilTest, TheGlueOpensAndDrawsADocumentOutOfTheStore)
{
    // The document is served to the viewer's store and stepped until it is shown, so the checks
    // that follow look at a settled viewer. Pages count from 0 in the glue: two pages, the current
    // one being 0.
    OpenServed(viewer, TwoPageDocument());
    EXPECT_EQ(TPDFUtil_NumPages(viewer), 2);
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 0);
    EXPECT_EQ(viewer->fState, TOVA_PDFSTATE_DONE);
    EXPECT_NE(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN, 0u);
    TDocJoinRect rect{};
    EXPECT_NE(TDocJoin_GetBufferPtr(viewer->fHandle, &rect), nullptr);
    EXPECT_GT(rect.width, 0);
    // The page, white with its blue square, was drawn into our pixel map:
    // the operator's viewer starts at 100 %, its top-left quarter in view.
    auto* map = static_cast<TWWWPixelMap*>(TDocJoin_GetBufferPtr(viewer->fHandle, &rect));
    // The null check is repeated as an ASSERT because the pixels are read through this pointer
    // from here on. The EXPECT above would record a null and let the test run on into it.
    ASSERT_NE(map, nullptr);
    auto* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
    ASSERT_NE(pixels, nullptr);
    // Rows are fRowBytes apart, which may be more than width times 4, so the offset uses the
    // stride: (40, 40) is at 40 * fRowBytes + 160. The copy through memcpy keeps clear of
    // alignment and aliasing rules, and the mask drops the top byte, which is not part of the
    // colour.
    auto rgb = [&](int32_t x, int32_t y) {
        uint32_t value = 0;
        memcpy(&value, pixels + y * map->fRowBytes + x * 4, 4);
        return value & 0xFFFFFF;
    };
    EXPECT_EQ(rgb(40, 40), 0x0000FFu);
    // Near the corner the page is still white, while (40, 40) and (98, 98) are both in the blue
    // square. Together the three points show that the square is placed and scaled as expected and
    // that the map is not simply filled with one colour.
    EXPECT_EQ(rgb(2, 2), 0xFFFFFFu);
    EXPECT_EQ(rgb(98, 98), 0x0000FFu);
    EXPECT_EQ(TDocJoin_Scale(viewer->fHandle), 100);
    TWWWPixelMap_UnlockPixel(map);
    // Display activity was announced to the host and has ended; read by
    // ranges, its end waits for the named destinations.
    EXPECT_NE(std::find(messages.begin(), messages.end(), TOVA_PDFMES_DISPLAY_BEGIN), messages.end());
    // The nesting count is back at 0 although no end message was sent. The two are separate: the
    // glue's activity is over, but the message to the host is held back by the wait bit checked
    // next.
    EXPECT_EQ(viewer->fDisplayNesting, 0);
    EXPECT_NE(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS, 0u);
    EXPECT_EQ(std::find(messages.begin(), messages.end(), TOVA_PDFMES_DISPLAY_END), messages.end());
}

// Each row gives a body to a new viewer and lets it arrive in pieces, then steps the viewer to its
// end. A failed open still ends in the state DONE with the result TOVA_E_OK; the error travels to
// the host as a message, and the page count and stop flag show the difference.
TEST_F(PDFUtilTest, AStreamReadWholeOpensOnItsFirstPageOrStopsWithTheGluesAnswer)
{
    struct Case {
        std::string body;
        int32_t message;  // -1 none
        int32_t pages;
        // Page numbers here start at 0. With two pages, a wish for 1 is granted and shows page 1,
        // while a wish for 2 is one past the end and falls back to page 0.
        int32_t asked;  // the page asked for before the document opened
        int32_t shown;
    };
    // Whole but broken documents without a cross-reference, read by repair.
    const auto tree = [](const std::string& pages) {
        // The argument becomes the rest of the page tree's dictionary, so a row can give any count
        // and any list of children. Object 3 is the one real page. No cross-reference table and no
        // startxref are written, which leaves the reader to find the objects by itself.
        return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages" + pages +
               ">>endobj\n3 0 obj<</Type/Page/MediaBox[0 0 200 200]/Parent 2 0 R>>endobj\n"
               "trailer<</Root 1 0 R/Size 4>>\n%%EOF\n";
    };
    // The expected page count tells two failures apart: it is -1 where the open gives no usable
    // count, such as 99999999, -5, plain text or a body cut short, and 0 where the tree has no
    // pages or its root is missing. Both kinds end in the same message.
    const Case cases[] = {{TwoPageDocument(), -1, 2, -1, 0},
                          {TwoPageDocument(), -1, 2, 1, 1},
                          {TwoPageDocument(), -1, 2, 2, 0},
                          {std::string(3000, 'x'), TOVA_PDFMES_ERROR_NEWDOC, -1, -1, 0},
                          // A page count the kit has no memory for fails the open after the
                          // linearisation report.
                          {tree("/Count 99999999/Kids[3 0 R]"), TOVA_PDFMES_ERROR_NEWDOC, -1, -1, 0},
                          {tree("/Count -5/Kids[3 0 R]"), TOVA_PDFMES_ERROR_NEWDOC, -1, -1, 0},
                          {tree("/Count 0/Kids[]"), TOVA_PDFMES_ERROR_NEWDOC, 0, -1, 0},
                          {"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 9 0 R>>endobj\ntrailer<</Root 1 0 R/Size 2>>\n%%EOF\n",
                           TOVA_PDFMES_ERROR_NEWDOC, 0, -1, 0},
                          // Kids that hold their own node: it opens on the count its tree
                          // gives, and nothing waits on the cycle.
                          {tree("/Count 2/Kids[2 0 R 3 0 R]"), -1, 2, -1, 0},
                          {"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Count 1/Kids[3 0 R",
                           TOVA_PDFMES_ERROR_NEWDOC, -1, -1, 0}};
    for (const Case& c : cases) {
        // The viewer takes a plain function and a host pointer, so the lambda captures nothing and
        // gets its vector through that pointer. The vector has to outlive the viewer, which is why
        // it is declared first and the viewer is deleted within the same pass.
        std::vector<int32_t> seen;
        // The generic viewer: the operator's would start every document at its first page.
        TPDFUtil* reader = TPDFUtil_New(&seen, [](void* host, TPDFUtil*, const TPDFUtilMessage* message) {
            static_cast<std::vector<int32_t>*>(host)->push_back(message->fCode);
            return 0;
        });
        ASSERT_NE(reader, nullptr);
        fScripted.fRounds = 3;  // the body is still arriving when the viewer starts
        fScripted.fBody = c.body;
        TContent* content = Open("http://pdf.test/whole.pdf");
        ASSERT_NE(content, nullptr);
        TDocJoin_SetDeviceSize(reader->fHandle, 100, 100);
        // The wish is stored before the content is started, while the number of pages is still
        // unknown. It can therefore only be checked against the document later, once that has
        // opened.
        reader->fPendingPage = c.asked;
        int32_t result = TPDFUtil_StartContent(reader, content);
        // With the body still on its way the start has to report a wait. An answer of OK here
        // would mean that the pieces do not arrive late and that the loop below tests nothing.
        EXPECT_EQ(result, TOVA_E_IOSLEEP);
        EXPECT_EQ(reader->fState, TOVA_PDFSTATE_WHOLE_CONTENT);
        // Each round lets the network move once and then steps the viewer, as the step can only
        // use bytes that have arrived. The limit of 100 rounds turns a viewer that never settles
        // into failed checks instead of a test that hangs.
        for (int32_t round = 0; round < 100 && (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP); round++) {
            RunUntilIdle(1);
            result = TPDFUtil_Step(reader);
        }
        EXPECT_EQ(reader->fState, TOVA_PDFSTATE_DONE);
        EXPECT_EQ(TPDFUtil_NumPages(reader), c.pages);
        // The whole body is in the store even when the document could not be opened, so a failure
        // is judged on the complete data and not on a part of it.
        EXPECT_EQ(TScatterContent_CurrentLength(reader->fScatterContent), int32_t(c.body.size()));
        const bool stopped = std::find(seen.begin(), seen.end(), TOVA_PDFMES_ERROR_NEWDOC) != seen.end();
        EXPECT_EQ(stopped, c.message == TOVA_PDFMES_ERROR_NEWDOC);
        // The stop flag and the error message have to go together. A message without the stop
        // would let a broken document be stepped further, and a stop without a message would leave
        // the host with no reason for it.
        EXPECT_EQ((reader->fFlag & TOVA_PDFUTIL_STOP_PROGRESS) != 0, stopped);
        EXPECT_EQ(result, TOVA_E_OK);
        if (c.pages > 0) {
            EXPECT_EQ(TDocJoin_CurrentPage(reader->fHandle), c.shown) << c.asked;
            EXPECT_NE(reader->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN, 0u);
        }
        TContent_Delete(content);
        TPDFUtil_Delete(reader);
    }
}

TEST_F(PDFUtilTest, TheFirstPageShowsBeforeTheWholeDocumentIsHeld)
{
    // Many pages make the document large in comparison with what its first page needs. Reading by
    // ranges is what keeps the held part small; a change that waited for the full body before
    // drawing would still show the page but fail on the last check.
    const std::string pdf = Document(40, 6000);
    OpenServed(viewer, pdf, 40);
    EXPECT_EQ(TPDFUtil_NumPages(viewer), 40);
    EXPECT_NE(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN, 0u);
    // The first page has been drawn at this point, yet less than half of the bytes are held. The
    // full size is printed on failure, as the held length means little without it.
    EXPECT_LT(TScatterContent_CurrentLength(Store()), int32_t(pdf.size()) / 2) << pdf.size();
}

// A command returns 1 when the page changes and 0 when it stays. GoToPage takes a page number from
// 0, GoPage a distance from the page shown. The sequence runs 0, 1, 0, 1, 0, and at both ends a
// further step is answered with 0 and leaves the page alone.
TEST_F(PDFUtilTest, PageCommandsMoveOnlyWhereThereIsAPage)
{
    OpenServed(viewer, TwoPageDocument());
    ASSERT_EQ(TPDFUtil_NumPages(viewer), 2);
    EXPECT_EQ(TPDFUtil_GoToPage(viewer, 0), 0);  // already the page shown
    EXPECT_EQ(TPDFUtil_GoPage(viewer, -1), 0);
    EXPECT_EQ(TPDFUtil_GoFirstPage(viewer), 0);
    EXPECT_EQ(TPDFUtil_GoToPage(viewer, 5), 0);  // no such page
    EXPECT_EQ(TPDFUtil_GoPage(viewer, 1), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 1);
    EXPECT_EQ(TPDFUtil_GoPage(viewer, 1), 0);
    EXPECT_EQ(TPDFUtil_GoLastPage(viewer), 0);
    EXPECT_EQ(TPDFUtil_GoPage(viewer, -1), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 0);
    EXPECT_EQ(TPDFUtil_GoLastPage(viewer), 1);
    EXPECT_EQ(TPDFUtil_GoToPage(viewer, 0), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 0);
    // A page move only notes that there is drawing to do; the drawing belongs to a later step.
    // Without this flag the new page would be current in the glue while nothing called for it to
    // be drawn.
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_WORK_PENDING, 0u);

    // The document still has two pages, but in this mode a move to the second is answered like a
    // move to a page that does not exist. The bit is taken off again below, since the search check
    // needs a move that succeeds.
    viewer->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY;
    EXPECT_EQ(TPDFUtil_GoToPage(viewer, 1), 0);
    EXPECT_EQ(TPDFUtil_GoLastPage(viewer), 0);
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 0);
    viewer->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY);

    // Read by ranges, a page move ends a running search (told to the host as -1).
    viewer->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_SEARCH;
    // Both lists are emptied together because they run in parallel: entry n in values belongs to
    // entry n in messages. The moves above may have left entries that would spoil the exact
    // comparison.
    messages.clear();
    values.clear();
    EXPECT_EQ(TPDFUtil_GoToPage(viewer, 1), 1);
    EXPECT_EQ(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH, 0u);
    EXPECT_EQ(messages, std::vector<int32_t>{TOVA_PDFMES_SEARCH_RESULT});
    EXPECT_EQ(values, std::vector<int32_t>{-1});
}

// The scale is kept between 8 and 1000, and the return value reports a change of scale, not
// whether the wish was granted. From 100, a wish for 5 gives 8 and returns 1; a wish for 3 gives 8
// again and returns 0.
TEST_F(PDFUtilTest, TheScaleIsKeptWithinItsLimits)
{
    OpenServed(viewer, TwoPageDocument());
    EXPECT_EQ(TPDFUtil_SetScale(viewer, 5), 1);
    EXPECT_EQ(TDocJoin_Scale(viewer->fHandle), 8);
    EXPECT_EQ(TPDFUtil_SetScale(viewer, 3), 0);  // clamped onto the scale it has
    EXPECT_EQ(TPDFUtil_SetScale(viewer, 5000), 1);
    EXPECT_EQ(TDocJoin_Scale(viewer->fHandle), 1000);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_ZOOM_CHANGED, 0u);
    TPDFUtil_RotateBy(viewer, 90);
    // The second turn shows that the angle is added to the one already there: 90 and 90 make 180.
    // Had the call set the angle outright, the rotation would still be 90.
    TPDFUtil_RotateBy(viewer, 90);
    EXPECT_EQ(TDocJoin_Rotation(viewer->fHandle), 180);
}

}  // namespace

namespace {

TEST_F(PDFUtilTest, ASearchRunsThroughTheGlueAndReportsItsEnd)
{
    OpenServed(viewer, Document(2, 0, "hello world"));
    ASSERT_EQ(TPDFUtil_NumPages(viewer), 2);
    // The length decides, not the pointer: "x" with a length of 0 is an empty search and is
    // refused. This happens before any search state is set up, so the real search below starts
    // from a clean viewer.
    EXPECT_EQ(TPDFUtil_Search(viewer, "x", 0, TOVA_CHARSET_UTF_8, 0), TOVA_E_INVAL);
    tova_bool ready = false;
    EXPECT_EQ(TPDFUtil_IsPageReady(viewer, 0, &ready), TOVA_E_OK);
    EXPECT_TRUE(ready);
    messages.clear();
    values.clear();
    ASSERT_EQ(TPDFUtil_Search(viewer, "world", 5, TOVA_CHARSET_UTF_8, 0), TOVA_E_OK);
    EXPECT_NE(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH, 0u);
    // The search runs in slices, one for each step, and the mode bit is its sign of life. The loop
    // ends when the viewer clears that bit by itself, and the limit of 100 catches a search that
    // never ends.
    for (int32_t round = 0; round < 100 && (viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH); round++)
        TPDFUtil_Step(viewer);
    EXPECT_EQ(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH, 0u);
    const auto told = std::find(messages.begin(), messages.end(), TOVA_PDFMES_SEARCH_RESULT);
    // This has to be an ASSERT, because the next line uses the position in messages as an index
    // into values. A value of 0 or more means the text was found, while -1 stands for a search
    // that was given up.
    ASSERT_NE(told, messages.end());
    EXPECT_GE(values[size_t(told - messages.begin())], 0) << "found";
    EXPECT_TRUE(TDocJoin_IsTextSelectionValid(viewer->fHandle));
    TPDFUtil_ClearSearch(viewer);
    EXPECT_FALSE(TDocJoin_IsTextSelectionValid(viewer->fHandle));

    // A search given up on is told as ended.
    ASSERT_EQ(TPDFUtil_Search(viewer, "hello", 5, TOVA_CHARSET_UTF_8, 0x10), TOVA_E_OK);
    messages.clear();
    values.clear();
    // No step runs between starting this search and ending it, so it has no result of its own yet.
    // The host is still waiting for an answer, and -1 closes that wait.
    TPDFUtil_EndSearch(viewer);
    EXPECT_EQ(messages, std::vector<int32_t>{TOVA_PDFMES_SEARCH_RESULT});
    EXPECT_EQ(values, std::vector<int32_t>{-1});
    TPDFUtil_EndSearch(viewer);
    EXPECT_EQ(messages.size(), 1u) << "only a running search ends";
}

}  // namespace

namespace {

TEST_F(PDFUtilTest, TheSavedExtensionFileDescribesTheDocumentAndItsDisplay)
{
    const std::string pdf = TwoPageDocument();
    OpenServed(viewer, pdf);
    // Moving to the second page makes the saved position differ from the default. The glue calls
    // that page 1 and the saved file calls it 2, as the file counts pages from 1.
    ASSERT_EQ(TPDFUtil_GoPage(viewer, 1), 1);
    // With no path the call writes nothing and returns the length the file would have. The value
    // is kept and compared further down with the length of the tree read back, so a part lost in
    // writing or parsing would show as a different number.
    const int32_t length = TPDFUtil_BREK_SaveDDExtFileX(viewer, nullptr, false);
    char path[] = "/tmp/pdfutil_ddf_XXXXXX";
    // Only the unique name is needed here, as the viewer opens the file by path itself. The
    // descriptor is closed at once and the empty file stays behind to be overwritten.
    close(mkstemp(path));
    ASSERT_EQ(TPDFUtil_BREK_SaveDDExtFileX(viewer, path, true), 0);
    TDDExtTree tree;
    ASSERT_TRUE(TDDExtTree_Initialize(&tree));
    tova_bool invalid = false;
    ASSERT_EQ(TDDExtTree_LoadFile(&tree, path, false, &invalid), 0);
    // The invalid flag is a second result beside the return code: a load may return 0 and still
    // have met content that it could not accept. Both have to be checked before the fields below
    // mean anything.
    EXPECT_FALSE(invalid);
    TDDExtFile file;
    // The record is cleared before the handlers fill it. Fields that the tree does not mention
    // keep what they had, so without this step the checks could read leftovers from the stack.
    TDDExtFile_Clear(&file);
    ASSERT_EQ(TDDExtFile_RunHandlers(&file, &tree, TDDExtTree_Media(&tree), &invalid), 0);
    EXPECT_TRUE(TString_IsEqualCS(file.fObjectURI, "http://pdf.test/doc.pdf"));
    EXPECT_TRUE(TString_IsEqualCS(file.fName, "doc.pdf"));
    EXPECT_EQ(file.fSize, int32_t(pdf.size()));
    EXPECT_EQ(file.fLastPage, 2);
    EXPECT_EQ(file.fLastRate, TDocJoin_Scale(viewer->fHandle));
    // The tree from the file is measured in the same way as the viewer's tree was, without a path.
    // Equal lengths show that the round trip through the file kept the content complete.
    EXPECT_EQ(TDDExtTree_Write(&tree, nullptr, false), length);
    EXPECT_EQ(file.fLastDisp, TOVA_DDEXT_DISP_SINGLE);
    // The layout shown is saved as the display kind.
    for (const auto& [layout, disp] : {std::pair{2, TOVA_DDEXT_DISP_FACING}, std::pair{3, TOVA_DDEXT_DISP_CONTINUOUS}}) {
        // Layout 2 is saved as the facing kind and 3 as the continuous kind, while the layout
        // before this loop was saved as the single kind. The file is rewritten and read back for
        // each one, so the mapping is tested through the file and not in memory alone.
        TDocJoin_SetLayoutMode(viewer->fHandle, layout);
        ASSERT_EQ(TPDFUtil_BREK_SaveDDExtFileX(viewer, path, true), 0);
        ASSERT_EQ(TDDExtTree_LoadFile(&tree, path, false, &invalid), 0);
        ASSERT_EQ(TDDExtFile_RunHandlers(&file, &tree, TDDExtTree_Media(&tree), &invalid), 0);
        EXPECT_EQ(file.fLastDisp, disp) << layout;
    }
    TDDExtFile_Tidy(&file);
    TDDExtTree_Finalize(&tree);
    unlink(path);
}

}  // namespace

namespace {

TEST_F(PDFUtilTest, TheVerticalBarsEndSquaresTurnPagesAndItsThumbDoesNothing)
{
    int32_t platform = 0;
    NPWindow window{&platform, 0, 0, 120, 120, {}, 0};
    // The window and the component flag have to be in place before the layout call, which works
    // out from them where the bar goes. The device is then 100 wide in a window of 120, so x = 110
    // hits the bar and x = 50 hits the page.
    viewer->fWindow = &window;
    viewer->fDisplayFlag = TOVA_PDFUTIL_COMPO_VSCROLL;
    TPDFUtil_LayoutComponents(viewer);
    const std::string pdf = Document(3);
    OpenServed(viewer, pdf, 3);
    TPDFUtil_SetDeviceSize(viewer, 100, 120);
    ASSERT_EQ(TPDFUtil_NumPages(viewer), 3);
    // An extent taller than the view, seen from its top: the thumb starts
    // below the top end square.
    viewer->fExtentRect = TRect{0, 0, 100, 600};
    viewer->fVisibleRect = TRect{0, 0, 100, 120};
    // A hit that belongs to the bar returns 0 whether or not it moves anything, and -5 means that
    // no component was hit. The page number is therefore checked after each press, since the
    // return value does not show what the press did.
    EXPECT_EQ(TPDFUtil_ComponentsHit(viewer, 110, 110), 0);  // below the thumb, in the bottom end square
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 1);
    EXPECT_EQ(TPDFUtil_ComponentsHit(viewer, 110, 5), 0);  // the top end square: the page before, not a line
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 0);
    EXPECT_EQ(TPDFUtil_ComponentsHit(viewer, 110, 30), 0);  // the thumb: nothing
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 0);
    EXPECT_EQ(TPDFUtil_ComponentsHit(viewer, 50, 50), -5);
    // Disabled, the bar does nothing.
    viewer->fExtentRect = TRect{0, 0, 1, 1};
    EXPECT_EQ(TPDFUtil_ComponentsHit(viewer, 110, 110), 0);
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 0);
}

TEST_F(PDFUtilTest, TextSelectionWaitsForTheLogicalStructure)
{
    OpenInWindow(viewer, TwoPageDocument());
    viewer->fLinkMode = TOVA_PDFLINKMODE_TEXT;
    // The glue names no ranges for it: once checked it is held and the press goes through.
    viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_RECEIVED_LOGSTRUCT);
    // The flag was cleared just before, so the press itself has to bring it back. A return of 0
    // with the flag set shows that the structure was dealt with inside the call and that the user
    // does not need to press again.
    EXPECT_EQ(TPDFUtil_PointerDown(viewer, 10, 10), 0);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_RECEIVED_LOGSTRUCT, 0u);
    EXPECT_EQ(viewer->fModeFlag & 0x1000, 0u);
    // A percentage only once a request is open without its length announced.
    EXPECT_EQ(TPDFUtil_DownloadPercent(viewer), 100);
    // The length is raised to a million so that a range at 900000 is inside the document and yet
    // not held. That forces a request to be open, and the percentage goes from 100, with nothing
    // under way, to 1.
    TScatterContent_SetContentLength(Store(), 1000000);
    Want({{900000, 100}});
    ASSERT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);
    EXPECT_EQ(TPDFUtil_DownloadPercent(viewer), 1);
}

}  // namespace

namespace {

// The headers of the first response and the two size limits decide between reading by ranges,
// asking the host and stopping. Each row uses a new viewer, because a stop changes its state and
// its procedures for good.
TEST_F(PDFUtilTest, TheFirstResponseDecidesHowTheDocumentIsRead)
{
    const std::string pdf = TwoPageDocument();
    const std::string length = "Content-Length: " + std::to_string(pdf.size()) + "\r\n";
    const int32_t size = int32_t(pdf.size());
    struct Case {
        const char* fName;
        std::string fHeader;
        int32_t fDMax, fSoft;
        int32_t fMessage;  // -1 none
        int32_t fState;
        // Only the two bits for range and no-range reading are compared with this value, as masked
        // at the end of the loop. A 0 therefore says that neither way of reading is set, not that
        // the mode word is empty.
        uint32_t fMode;
        bool fRefused = false;  // the layer's check refuses the response
    } cases[] = {
        {"refused by the layer", length, INT_MAX, INT_MAX, -1, TOVA_PDFSTATE_DONE, 0, true},
        {"no length", "", INT_MAX, INT_MAX, TOVA_PDFMES_ERROR_NO_LENGTH, TOVA_PDFSTATE_DONE, 0},
        {"an encoded body", length + "Content-Encoding: GZip\r\n", INT_MAX, INT_MAX, TOVA_PDFMES_ERROR_NO_LENGTH,
         TOVA_PDFSTATE_DONE, 0},
        {"ranges refused", length + "Accept-Ranges: none\r\n", INT_MAX, INT_MAX, TOVA_PDFMES_ERROR_NO_RANGE,
         TOVA_PDFSTATE_DONE, 0},  // the stop sets the local procedures back
        {"one byte above dmax", length, size - 1, INT_MAX, TOVA_PDFMES_ERROR_TOO_LARGE,
         TOVA_PDFSTATE_CHECK_CONTENT_LENGTH, TOVA_PDFUTIL_MODEFLAG_RANGE},
        {"one byte above the soft limit", length + "Accept-Ranges: bytes\r\n", INT_MAX, size - 1,
         TOVA_PDFMES_CONFIRM_LARGE_CONTENT, TOVA_PDFSTATE_CHECK_CONTENT_LENGTH, TOVA_PDFUTIL_MODEFLAG_RANGE},
        {"exactly dmax", length, size, size, -1, TOVA_PDFSTATE_DONE, TOVA_PDFUTIL_MODEFLAG_RANGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        std::vector<int32_t> seen;
        TPDFUtil* reader = TPDFUtil_BREK_New(&seen, [](void* host, TPDFUtil*, const TPDFUtilMessage* message) {
            static_cast<std::vector<int32_t>*>(host)->push_back(message->fCode);
            return 0;
        });
        ASSERT_NE(reader, nullptr);
        TPDFUtil_EnableRangeRequests(reader);
        // The layer's check replaces the viewer's own judgement of the response. Its answer has to
        // come back unchanged from the start, and the host must hear nothing: the layer has
        // refused and is expected to know why.
        if (c.fRefused) reader->fCheckContentProc = [](TPDFUtil*, TContent*) { return int32_t(TOVA_E_GENERIC); };
        reader->fDMax = c.fDMax;
        reader->fSoftLimit = c.fSoft;
        // With no rounds of delay, the one pass of the loop before the start is enough for the
        // headers to be there. The decision is then made on a known response and not on one still
        // arriving.
        fScripted.fRounds = 0;
        fScripted.fBody = pdf;
        fScripted.fHeader = c.fHeader;
        TContent* content = Open("http://pdf.test/ranged.pdf");
        ASSERT_NE(content, nullptr);
        RunUntilIdle(1);
        TDocJoin_SetDeviceSize(reader->fHandle, 100, 100);
        int32_t result = TPDFUtil_StartContent(reader, content);
        for (int32_t round = 0; round < 100 && (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP); round++) {
            RunUntilIdle(1);
            result = TPDFUtil_Step(reader);
        }
        if (c.fRefused) {
            EXPECT_EQ(result, TOVA_E_GENERIC) << "the check's own answer";
            EXPECT_TRUE(seen.empty());
        } else if (c.fMessage < 0) {
            // Display messages are allowed here, so the list need not be empty. What must not
            // occur is a complaint about the length, and the two pages prove that the document was
            // read.
            EXPECT_TRUE(seen.empty() || std::find(seen.begin(), seen.end(), TOVA_PDFMES_ERROR_NO_LENGTH) == seen.end());
            EXPECT_EQ(TPDFUtil_NumPages(reader), 2);
        } else {
            // Both size messages set the stop flag but leave the state at the length check and the
            // range mode in place. The missing length and the refused ranges end in DONE with
            // neither mode set. The limits allow equality: a document of exactly dmax bytes passes
            // and one byte more does not.
            EXPECT_NE(std::find(seen.begin(), seen.end(), c.fMessage), seen.end());
            EXPECT_NE(reader->fFlag & TOVA_PDFUTIL_STOP_PROGRESS, 0u);
        }
        EXPECT_EQ(reader->fState, c.fState);
        EXPECT_EQ(reader->fModeFlag & (uint32_t(TOVA_PDFUTIL_MODEFLAG_RANGE) | TOVA_PDFUTIL_MODEFLAG_NO_RANGE), c.fMode);
        // Loading is stopped before the content and the viewer are deleted, since a row that ended
        // at a question may still have a transfer open that refers to them.
        TScatterContent_StopLoading(reader->fScatterContent);
        TContent_Delete(content);
        TPDFUtil_Delete(reader);
    }
    fScripted.fHeader.clear();
}

}  // namespace

namespace {

TEST_F(PDFUtilTest, ARangeAnswerOfTheWholeBodyFallsBackOrStops)
{
    struct Case {
        int32_t fStatus;
        // The store is given a length of 1000000 below, and this limit decides what a 200 leads
        // to. With INT_MAX the document is below it and the viewer stops; with 1000 it is above,
        // and the viewer goes on with the first page only.
        int32_t fNMax;
        int32_t fMessage;  // -1 none
        int32_t fState;
        bool fRefused = false;  // the layer's check refuses the answer
    } cases[] = {
        {206, INT_MAX, -1, 0},
        {404, INT_MAX, -1, 0, true},
        {200, INT_MAX, -1, 0, true},
        {200, INT_MAX, TOVA_PDFMES_ERROR_NO_RANGE, TOVA_PDFSTATE_DONE},
        {416, INT_MAX, TOVA_PDFMES_ERROR_NO_RANGE, TOVA_PDFSTATE_DONE},
        // Long enough for first-page reading: the state machine reads on.
        {200, 1000, -1, TOVA_PDFSTATE_READ_ONLY_FIRSTPAGE},
        {404, INT_MAX, TOVA_PDFMES_ERROR_HTTP, TOVA_PDFSTATE_DONE},
        {302, INT_MAX, TOVA_PDFMES_ERROR_HTTP, TOVA_PDFSTATE_DONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fStatus);
        messages.clear();
        values.clear();
        // One viewer serves all rows, so its state is wound back by hand. The mode has to be 0
        // before the range mode is set again further down, because a viewer marked for reading the
        // whole body refuses to return to ranges.
        viewer->fState = 0;
        viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS);
        viewer->fModeFlag = 0;
        TScatterContent_Delete(Store());
        // A new store for each row keeps bytes and open requests of the row before out of this
        // one. It gets its URL and length before it is attached, as the request is made for that
        // URL and judged against that length.
        TScatterContent* store = TScatterContent_New(&fClass, nullptr);
        ASSERT_NE(store, nullptr);
        TScatterContent_SetURL(store, URL("http://pdf.test/doc.pdf"));
        TScatterContent_SetContentLength(store, 1000000);
        TPDFUtil_SetRangeMode(viewer, store);
        viewer->fNMax = c.fNMax;
        // The lambda is converted to the procedure type by name, because a bare lambda and nullptr
        // have no common type for the conditional operator. The null in the other case also
        // removes the check that an earlier row may have installed.
        viewer->fCheckContentProc = c.fRefused ? TPDFUtilCheckContentProc([](TPDFUtil*, TContent*) { return int32_t(TOVA_E_GENERIC); }) : nullptr;
        fScripted.fRounds = 0;
        fScripted.fStatus = c.fStatus;
        // The body has to match the status. A 206 carries exactly the 100 bytes that its header
        // announces, 0 to 99 of 1000000, while the other answers send 5000 bytes, more than was
        // asked for.
        fScripted.fBody = std::string(c.fStatus == 206 ? 100 : 5000, 'b');
        fScripted.fHeader = c.fStatus == 206 ? "Content-Range: bytes 0-99/1000000\r\n" : "";
        TScatterRangeList_Clear(&list);
        Want({{0, 100}});
        ASSERT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);
        // Received data does not reach the store by itself: the network is moved first, then what
        // came in is written. It is in this loop that the status gets looked at, so the messages
        // are checked only after it.
        for (int32_t round = 0; round < 20 && !TScatterContent_IsIdle(Store()); round++) {
            RunUntilIdle(1);
            TScatterContent_WriteReceivedData(Store());
        }
        if (c.fMessage < 0) {
            EXPECT_TRUE(messages.empty());
        } else {
            // The comparison is exact, so one answer must lead to one message. A stop that was
            // reported again for each further piece of the body would fail here.
            ASSERT_EQ(messages, std::vector<int32_t>{c.fMessage});
            EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS, 0u);
        }
        if (c.fMessage == TOVA_PDFMES_ERROR_HTTP) {
            EXPECT_EQ(gLastSecond, c.fStatus);  // the HTTP status travels as the second value
        }
        EXPECT_EQ(viewer->fState, c.fState);
        TScatterContent_StopLoading(Store());
    }
    // The last row may have left a procedure, a status or a header behind. They are put back so
    // that anything the fixture still does meets an ordinary response and no layer's check.
    viewer->fCheckContentProc = nullptr;
    fScripted.fStatus = 200;
    fScripted.fHeader.clear();
}

}  // namespace

namespace {

TEST_F(PDFUtilTest, ThePendingViewIsFilledPartByPartAndClamped)
{
    OpenServed(viewer, TwoPageDocument());
    // The flags are read first because showing the first page has already left some set. The check
    // below can then say exactly what the call adds: 0x10000000 and 0x70 on top of what was there.
    const int32_t before = viewer->fPendingView.fFlags;  // what the first page was shown with
    // The coordinates are cut to the range of a signed 16-bit number: 40000 becomes 32767 and
    // -40000 becomes -32768. They stay doubles all the same, which is why the comparisons are made
    // with 32767.0 and -32768.0.
    TPDFUtil_SetPendingPagePosition(viewer, 1, 2, 40000.0, -40000.0);
    // This is a reference, so the later checks through v see what the following calls write into
    // the viewer. With a copy, the scale and the layout would be compared with old values.
    const TDocJoinPageViewState& v = viewer->fPendingView;
    EXPECT_EQ(v.fFlags, before | 0x10000000 | 0x70);
    EXPECT_EQ(v.fPage, 1);
    EXPECT_EQ(v.fPlacement, 2);
    EXPECT_EQ(v.fX, 32767.0);
    EXPECT_EQ(v.fY, -32768.0);
    TPDFUtil_SetPendingScale(viewer, 5000);
    EXPECT_EQ(v.fScale, 1000);
    // With the switch at 0 the layout call leaves 0x10000000 out of the flags, while the 0x70 of
    // the position set earlier is still there. The exact comparison shows both: a new part is
    // added and the parts given before are not lost.
    viewer->fViewStateSwitch = 0;
    TPDFUtil_SetPendingLayout(viewer, 3);
    EXPECT_EQ(v.fFlags, 0x70 | 0x4 | 0x1);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_LAYOUT_COLUMN, 0u);
    // A layout already set is not set again; single page clears both.
    EXPECT_EQ(TPDFUtil_SetColumnLayout(viewer), 0);
    // Facing and column exclude each other, so setting one has to clear the bit of the other. Both
    // bits are masked in the check for this reason; looking at the new bit alone would miss an old
    // one left on. The glue's modes are 0 for single, 2 for facing and 3 for column.
    TPDFUtil_SetFacingLayout(viewer);
    EXPECT_EQ(viewer->fFlag & (TOVA_PDFUTIL_LAYOUT_COLUMN | TOVA_PDFUTIL_LAYOUT_FACING), uint32_t(TOVA_PDFUTIL_LAYOUT_FACING));
    EXPECT_EQ(TDocJoin_LayoutMode(viewer->fHandle), 2);
    TPDFUtil_SetSinglePageLayout(viewer);
    EXPECT_EQ(viewer->fFlag & (TOVA_PDFUTIL_LAYOUT_COLUMN | TOVA_PDFUTIL_LAYOUT_FACING), 0u);
    EXPECT_EQ(TDocJoin_LayoutMode(viewer->fHandle), 0);
    TPDFUtil_SetColumnLayout(viewer);
    EXPECT_EQ(viewer->fFlag & (TOVA_PDFUTIL_LAYOUT_COLUMN | TOVA_PDFUTIL_LAYOUT_FACING), uint32_t(TOVA_PDFUTIL_LAYOUT_COLUMN));
    EXPECT_EQ(TDocJoin_LayoutMode(viewer->fHandle), 3);
}

TEST_F(PDFUtilTest, TheViewGoesIntoTheCallersPixelMapAndBack)
{
    TWWWPixelMap map{};
    TWWWPixelMap_Initialize(&map, TPDFUtil_PixelMapModule());
    TWWWPixelMap_SetType(&map, TDOCJOIN_PIXELTYPE_32);
    TWWWPixelMap_SetSize(&map, 60, 50);
    ASSERT_TRUE(TWWWPixelMap_AllocPixels(&map));
    // The same call succeeds once a document is in the window, so this failure comes from the
    // moment and not from the map, which is already complete with its pixels.
    EXPECT_EQ(TPDFUtil_SetExternalPixelMap(viewer, &map), -1) << "nothing shown yet";
    OpenInWindow(viewer, TwoPageDocument());
    ASSERT_EQ(TPDFUtil_SetExternalPixelMap(viewer, &map), 0);
    int32_t width = 0, height = 0;
    TDocJoin_DeviceSize(viewer->fHandle, &width, &height);
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 50);
    // The change of size only asks for a new drawing. The steps give the glue time to make it at
    // 60 by 50; without them the copy below would be taken before the page had been drawn at the
    // new size.
    for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
    int32_t port = 0;
    const TRect whole{0, 0, 100, 100};
    // The rectangle is given as 100 by 100, larger than the map. The test still expects success
    // and then compares only the 60 by 50 pixels that the map has.
    EXPECT_EQ(TPDFUtil_DrawView(viewer, &port, &whole, &whole), 0);
    // What the glue drew at the map's size is in the map.
    TDocJoinRect rect{};
    const auto* buffer = static_cast<TWWWPixelMap*>(TDocJoin_GetBufferPtr(viewer->fHandle, &rect));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(rect.width, 60);
    const auto* from = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(buffer, nullptr, nullptr));
    const auto* to = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(&map, nullptr, nullptr));
    int32_t differing = 0, blue = 0;
    for (int32_t y = 0; y < 50; y++) {
        for (int32_t x = 0; x < 60; x++) {
            uint32_t a = 0, b = 0;
            // Each side uses its own row length, since the glue's buffer and the caller's map are
            // separate allocations and need not pad their rows alike. The top byte is masked off
            // on both sides, so a difference there does not count as a different colour.
            memcpy(&a, from + y * buffer->fRowBytes + x * 4, 4);
            memcpy(&b, to + y * map.fRowBytes + x * 4, 4);
            differing += (a & 0xFFFFFF) != (b & 0xFFFFFF);
            blue += (b & 0xFFFFFF) == 0x0000FF;
        }
    }
    TWWWPixelMap_UnlockPixel(&map);
    TWWWPixelMap_UnlockPixel(buffer);
    EXPECT_EQ(differing, 0);
    // Two blank pictures would also be equal. The count of blue pixels makes sure that the page
    // was really drawn before the equality is taken as proof.
    EXPECT_GT(blue, 0) << "the page's square";
    // Back to the window at its own size.
    ASSERT_EQ(TPDFUtil_SetExternalPixelMap(viewer, nullptr), 0);
    // The viewer kept its own width and height while the map was in use, so the device can go back
    // to them without another layout. If the map's size had been written into those fields, the
    // view would stay at 60 by 50.
    TDocJoin_DeviceSize(viewer->fHandle, &width, &height);
    EXPECT_EQ(width, viewer->fDeviceWidth);
    EXPECT_EQ(height, viewer->fDeviceHeight);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_EXTERNAL_DRAWING, 0u);
    // The map is released only after the viewer has let go of it. In the other order the viewer
    // would still be drawing into pixels that no longer exist.
    TWWWPixelMap_Finalize(&map);
}

// The glue draws in the viewer's pixel type, or the caller's map's: a
// 16-bit map gets the page in its own pixels.
TEST_F(PDFUtilTest, TheViewIsDrawnInTheViewersPixelType)
{
    // The type is chosen before the document is opened, so the first buffer the glue makes already
    // has it. The map further down uses 565 instead, which makes it possible to see whose type
    // wins.
    TPDFUtil_SetPixelType(viewer, TDOCJOIN_PIXELTYPE_555);
    OpenInWindow(viewer, TwoPageDocument());
    TDocJoinRect rect{};
    const auto* buffer = static_cast<TWWWPixelMap*>(TDocJoin_GetBufferPtr(viewer->fHandle, &rect));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->fPixelMapType, TDOCJOIN_PIXELTYPE_555);

    TWWWPixelMap map{};
    TWWWPixelMap_Initialize(&map, TPDFUtil_PixelMapModule());
    TWWWPixelMap_SetType(&map, TDOCJOIN_PIXELTYPE_565);
    TWWWPixelMap_SetSize(&map, 60, 50);
    ASSERT_TRUE(TWWWPixelMap_AllocPixels(&map));
    ASSERT_EQ(TPDFUtil_SetExternalPixelMap(viewer, &map), 0);
    for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
    buffer = static_cast<TWWWPixelMap*>(TDocJoin_GetBufferPtr(viewer->fHandle, &rect));
    ASSERT_NE(buffer, nullptr);
    // The viewer itself is still set to 555. The buffer now follows the map, so the type is that
    // of the place drawn to and not a fixed property of the viewer.
    EXPECT_EQ(buffer->fPixelMapType, TDOCJOIN_PIXELTYPE_565) << "the map's type";
    const auto* to = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(&map, nullptr, nullptr));
    ASSERT_NE(to, nullptr);
    int32_t blue = 0, white = 0;
    for (int32_t y = 0; y < 50; y++) {
        for (int32_t x = 0; x < 60; x++) {
            uint16_t pixel = 0;
            // Pixels are two bytes wide here, so x is multiplied by 2. Blue is 0x001F in 555 and
            // in 565 alike and cannot tell the two apart, but white is 0x7FFF in 555 and 0xFFFF in
            // 565. The count of white pixels is what proves the format.
            memcpy(&pixel, to + y * map.fRowBytes + x * 2, 2);
            blue += pixel == 0x001F;
            white += pixel == 0xFFFF;
        }
    }
    TWWWPixelMap_UnlockPixel(&map);
    EXPECT_GT(blue, 0) << "the page's square";
    EXPECT_GT(white, 0) << "the page";
    ASSERT_EQ(TPDFUtil_SetExternalPixelMap(viewer, nullptr), 0);
    TWWWPixelMap_Finalize(&map);
}

TEST_F(PDFUtilTest, ViewPointsMapToThePageAndTheViewCopies)
{
    OpenInWindow(viewer, TwoPageDocument());
    // The start value is not a valid page, so the 0 checked later must have been written by the
    // successful call. The first point, x = 150, is to the right of the view and gets -5 instead
    // of being moved to the nearest page.
    int32_t page = -1;
    double x = 0, y = 0;
    EXPECT_EQ(TPDFUtil_MapViewPoint(viewer, 150, 10, &page, &x, &y), -5);  // outside the view
    ASSERT_EQ(TPDFUtil_MapViewPoint(viewer, 10, 10, &page, &x, &y), 0);
    EXPECT_EQ(page, 0);
    // The view as the glue drew it: the page's blue square at the same pixel.
    TWWWPixelMap copy{};
    // The caller passes an empty map and owns what comes back, pixels included; it is unlocked and
    // then finalized below. The pixel at (40, 40) is inside the blue square, as in the test that
    // reads the glue's own buffer.
    ASSERT_EQ(TPDFUtil_CopyView(viewer, &copy), 0);
    TDocJoinRect rect{};
    const auto* buffer = static_cast<TWWWPixelMap*>(TDocJoin_GetBufferPtr(viewer->fHandle, &rect));
    EXPECT_EQ(copy.fWidth, buffer->fWidth);
    auto* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(&copy, nullptr, nullptr));
    uint32_t value = 0;
    memcpy(&value, pixels + 40 * copy.fRowBytes + 40 * 4, 4);
    EXPECT_EQ(value & 0xFFFFFF, 0x0000FFu);
    TWWWPixelMap_UnlockPixel(&copy);
    TWWWPixelMap_Finalize(&copy);
    // Marks and bookmarks from what is shown: the view's centre on page 1.
    TDDExtMark mark;
    ASSERT_EQ(TPDFUtil_BREK_MakeMarkFromView(viewer, &mark), 0);
    // The glue shows page 0 and the mark says 1, because marks and bookmarks count pages from 1.
    // Going to one therefore has to subtract 1 again.
    EXPECT_EQ(mark.fPage, 1);
    EXPECT_EQ(mark.fClass, 1);
    TDDExtBookmark bookmark;
    ASSERT_EQ(TPDFUtil_BREK_MakeBookmarkFromView(viewer, &bookmark), 0);
    // Mark and bookmark are made from the same unchanged view, so their positions have to agree
    // exactly. The bookmark also records that its point is the centre, without which the position
    // could be taken for a corner.
    EXPECT_EQ(bookmark.fX, mark.fX);
    EXPECT_EQ(bookmark.fY, mark.fY);
    EXPECT_EQ(bookmark.fRate, TDocJoin_Scale(viewer->fHandle));
    EXPECT_EQ(bookmark.fOrigin, TOVA_DDEXT_ORIGIN_CENTER);
    TDDExtBookmark_Tidy(&bookmark);
}

TEST_F(PDFUtilTest, GoingToABookmarkOrMarkShowsItsPage)
{
    OpenServed(viewer, TwoPageDocument());
    // Asking for the length builds the description of the document as a side effect. The bookmarks
    // and marks below are appended to that tree, so this call has to come first.
    ASSERT_GT(TPDFUtil_BREK_SaveDDExtFileX(viewer, nullptr, false), 0);  // the tree describes the document
    TDDExtBookmark bookmark;
    TDDExtBookmark_Clear(&bookmark);
    bookmark.fPage = 2;
    bookmark.fX = 50;
    bookmark.fY = 100;
    bookmark.fHasPosition = 1;
    bookmark.fRate = 200;
    bookmark.fOrigin = TOVA_DDEXT_ORIGIN_LEFTTOP;
    ASSERT_EQ(TPDFUtil_BREK_AppendBookmarkElement(viewer, 1, &bookmark), 0);
    // The same structure is used again with just the page changed. The first bookmark still leads
    // to its own page later, so what was appended does not follow changes to the caller's
    // structure.
    bookmark.fPage = 9;  // beyond the document
    ASSERT_EQ(TPDFUtil_BREK_AppendBookmarkElement(viewer, 2, &bookmark), 0);
    // The two failures differ: number 3 was never added and gives -5, while number 2 exists but
    // points to page 9 of two and gives -1. Neither may disturb the view, and number 1 is then
    // reached normally, page 2 of the file being page 1 of the glue.
    EXPECT_EQ(TPDFUtil_BREK_GoBookmark(viewer, 3), -5);
    EXPECT_EQ(TPDFUtil_BREK_GoBookmark(viewer, 2), -1);
    ASSERT_EQ(TPDFUtil_BREK_GoBookmark(viewer, 1), 0);
    for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 1);
    EXPECT_EQ(TDocJoin_Scale(viewer->fHandle), 200);

    TDDExtMark mark;
    TDDExtMark_Clear(&mark);
    mark.fPage = 1;
    mark.fX = 30;
    mark.fY = 40;
    mark.fClass = 1;
    ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(viewer, 1, &mark), 0);
    mark.fX = 5000;  // outside the page
    ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(viewer, 2, &mark), 0);
    // The page of this mark exists and its x of 5000 does not, so the position is checked as well
    // as the page. The mark is refused as a whole and not moved to the edge.
    EXPECT_EQ(TPDFUtil_BREK_GoMark(viewer, 2), -1);
    ASSERT_EQ(TPDFUtil_BREK_GoMark(viewer, 1), 0);
    for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 0);
    EXPECT_EQ(TDocJoin_Scale(viewer->fHandle), 200);  // the zoom stays as it is
}

TEST_F(PDFUtilTest, ABookmarkAskedForBeforeTheDocumentIsShownOnceTheFirstPageIs)
{
    // An extension file read before its document: bookmark 1 on page 2 at
    // 200 %, bookmark 2 beyond the document.
    const std::string uri = "http://h/a.pdf";
    // The sum starts at 10, the same number as the size element in the text, and adds each byte of
    // the name and then of the address. The name gives 457 and the address 1208, so the file
    // carries 1675. Change one of these parts and the sum has to follow, or the text no longer
    // agrees with itself.
    int32_t checksum = 10;
    for (unsigned char c : "a.pdf" + uri) checksum += c;
    const std::string file =
        "<media><Name>a.pdf</Name><size>10</size><objectURI>" + uri +
        "</objectURI><type>application/pdf</type><extension><checksum>" + std::to_string(checksum) +
        "</checksum></extension><bookmarks>"
        "<bookmark><number>1</number><page>2</page><x>50</x><y>100</y><rate>200</rate></bookmark>"
        "<bookmark><number>2</number><page>9</page><rate>300</rate><rotation>90</rotation></bookmark>"
        "</bookmarks></media>";
    struct Case {
        int32_t fBookmark;
        // Bookmark 2 asks for page 9, a scale of 300 and a rotation of 90, and the expected view
        // is page 0 at 100 without rotation. A bookmark whose page does not exist is dropped
        // completely; its scale and rotation must not be used on another page.
        int32_t fPage, fScale, fRotation;
    } cases[] = {{1, 1, 200, 0}, {2, 0, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fBookmark);
        // A restart renews the record: the file is read into each one.
        BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
        ASSERT_NE(aux, nullptr);
        EXPECT_EQ(TDDExtTree_BookmarksElementLength(&aux->fTree), 0) << "a fresh record";
        tova_bool position_invalid = tova_false;
        ASSERT_EQ(TDDExtTree_ParseFile(&aux->fTree, file.data(), int32_t(file.size()), tova_false, &position_invalid),
                  0);
        // The call returns 0 for bookmark 2 as well, because the number of pages is not known yet
        // and its page cannot be judged. Only the number is stored, and the decision falls when
        // the document is open.
        ASSERT_EQ(TPDFUtil_BREK_GoBookmark(viewer, c.fBookmark), 0);
        EXPECT_EQ(aux->fPendingBookmark, c.fBookmark) << "it waits";
        OpenServed(viewer, TwoPageDocument());
        for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
        // The number goes back to 0 in both cases, also for the bookmark that leads nowhere. If it
        // stayed, each later pass could try the jump again and pull the user back from the page
        // chosen since.
        EXPECT_EQ(aux->fPendingBookmark, 0);
        EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), c.fPage);
        EXPECT_EQ(TDocJoin_Scale(viewer->fHandle), c.fScale);
        EXPECT_EQ(TDocJoin_Rotation(viewer->fHandle), c.fRotation);
        // Later moves through the states leave the view where the user puts it.
        ASSERT_GE(TPDFUtil_GoToPage(viewer, 1 - c.fPage), 0);
        // With two pages, 1 minus the bookmark's page is the other one. The steps afterwards give
        // a jump that was not properly used up the chance to happen again, and the page must still
        // be the chosen one.
        for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
        EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 1 - c.fPage);
        // The next document starts afresh.
        ASSERT_EQ(TPDFUtil_Restart(viewer), 1);
        // A restart leaves the viewer without a store, so a new one with its URL is attached
        // before the next row can serve a document to it.
        TScatterContent* store = TScatterContent_New(&fClass, nullptr);
        ASSERT_NE(store, nullptr);
        TScatterContent_SetURL(store, URL("http://pdf.test/doc.pdf"));
        TPDFUtil_SetRangeMode(viewer, store);
    }
}

}  // namespace

namespace {

// The glue's answers are fed in directly, without an encrypted document. The answer -18 asks for a
// password, -20 asks again after a wrong one, and -17 asks for consent to download the whole
// document.
TEST_F(PDFUtilTest, PasswordsAreAskedForKeptCutAndGivenUp)
{
    TPDFUtil_GlueResult(viewer, -18);
    EXPECT_EQ(messages, std::vector<int32_t>{TOVA_PDFMES_REQUEST_PASSWORD});
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS, 0u);
    const std::string long_text(40, 'k');
    ASSERT_EQ(TPDFUtil_SetPassword(viewer, long_text.data(), 40), 0);
    // Forty characters are given and 32 kept, the most that the standard password scheme of PDF
    // makes use of. Setting the password also lifts the stop, so the viewer can go on with it at
    // once.
    EXPECT_EQ(TString_Length(viewer->fPassword), 32);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS, 0u);
    TPDFUtil_GlueResult(viewer, -20);
    EXPECT_EQ(messages.back(), TOVA_PDFMES_REQUEST_PASSWORD_AGAIN);
    TPDFUtil_GiveUpPassword(viewer);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_PASSWORD_GIVEN_UP, 0u);
    // The state is set to one in which a step would normally have work to do. That it is still the
    // same after the step shows that the refusal is looked at before the state is.
    viewer->fState = TOVA_PDFSTATE_DISPLAY;
    EXPECT_EQ(TPDFUtil_Step(viewer), 0);
    EXPECT_EQ(viewer->fState, TOVA_PDFSTATE_DISPLAY) << "a step does nothing once the password is given up";

    // Once the document was refused in parts no password is asked for.
    viewer->fFlag = 0;
    messages.clear();
    TPDFUtil_GlueResult(viewer, -17);
    EXPECT_EQ(messages, std::vector<int32_t>{TOVA_PDFMES_CONFIRM_DOWNLOAD});
    // Lifting the stop plays the host's reaction to the question. The -18 that follows would have
    // led to a password request in a fresh viewer, but now it adds no message and the viewer goes
    // to DONE.
    viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS);
    TPDFUtil_GlueResult(viewer, -18);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(viewer->fState, TOVA_PDFSTATE_DONE);
}

}  // namespace

namespace {

TEST_F(PDFUtilTest, ALocalFileOpensByItsName)
{
    // The viewer gets neither a host nor a message procedure, so opening, stepping and failing
    // must all work with nobody listening. The absent file is tried first, and the same viewer
    // then opens a real one.
    TPDFUtil* reader = TPDFUtil_BREK_New(nullptr, nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(TPDFUtil_OpenLocalFile(reader, "/tmp/pdfutil_absent_file.pdf"), TOVA_E_GENERIC);
    char path[] = "/tmp/pdfutil_local_XXXXXX";
    const int fd = mkstemp(path);
    const std::string pdf = TwoPageDocument();
    ASSERT_EQ(write(fd, pdf.data(), pdf.size()), ssize_t(pdf.size()));
    close(fd);
    TDocJoin_SetDeviceSize(reader->fHandle, 100, 100);
    ASSERT_EQ(TPDFUtil_OpenLocalFile(reader, path), 0);
    // Opening only prepares the file: its length is known at once, but the pages come with the
    // steps that follow. The loop looks at the state and not at the step's result, as DONE is the
    // point at which the document can be used.
    EXPECT_EQ(reader->fState, TOVA_PDFSTATE_OPEN_FILE);
    EXPECT_EQ(TPDFUtil_ContentLength(reader), int32_t(pdf.size()));
    for (int32_t round = 0; round < 50 && reader->fState != TOVA_PDFSTATE_DONE; round++) TPDFUtil_Step(reader);
    EXPECT_EQ(TPDFUtil_NumPages(reader), 2);
    EXPECT_TRUE(TPDFUtil_IsWhollyAvailable(reader));
    TPDFUtil_Delete(reader);
    unlink(path);
}

}  // namespace

namespace {

TEST_F(PDFUtilTest, WantedStructuresAreFetchedThenAnswered)
{
    // A want cannot be taken without a document, and the caller learns so at once. Were it queued
    // instead, an answer would be promised that might never come.
    EXPECT_EQ(TPDFUtil_WantReadyForSearch(viewer), TOVA_E_GENERIC);  // no document yet
    OpenServed(viewer, TwoPageDocument());
    messages.clear();
    values.clear();
    // Opening the document may already have marked these structures as received. The bits are
    // cleared so that each check below sees the effect of its own call.
    viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_RECEIVED_ALL);
    // The glue names no ranges for them: each is held as soon as asked for.
    ASSERT_EQ(TPDFUtil_RequestReceived(viewer, TOVA_PDFUTIL_RECEIVED_INFODICT), 0);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_RECEIVED_INFODICT, 0u);
    // Taking a want and answering it are separate steps: here two are noted, and the viewer
    // reports that it has some. The request then deals with both in one call and sends one message
    // for each, with 0 as the value for success.
    ASSERT_EQ(TPDFUtil_WantReadyForSearch(viewer), 0);
    ASSERT_EQ(TPDFUtil_WantData(viewer, 0x100), 0);
    EXPECT_TRUE(TPDFUtil_HasWanted(viewer));
    EXPECT_EQ(TPDFUtil_RequestWanted(viewer), 0);
    EXPECT_EQ(messages, (std::vector<int32_t>{26, 27}));
    EXPECT_EQ(values, (std::vector<int32_t>{0, 0}));
    EXPECT_FALSE(TPDFUtil_HasWanted(viewer));
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_RECEIVED_LOGSTRUCT, 0u);
    // Cancelled wants are answered -1.
    messages.clear();
    values.clear();
    ASSERT_EQ(TPDFUtil_WantLogicalStructure(viewer), 0);
    TPDFUtil_AbortContent(viewer);
    // The display that waited for the named destinations ends with them.
    EXPECT_EQ(messages, (std::vector<int32_t>{TOVA_PDFMES_DISPLAY_END, 28}));
    // Only the last value is looked at, as the message that ends the display comes first and has a
    // value of its own. The want itself is answered with -1, so a host that waits for it is not
    // left waiting.
    EXPECT_EQ(values.back(), -1);
    EXPECT_EQ(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS, 0u);
    // Outlines ready at once are told with 0; the named destinations are fetched first.
    messages.clear();
    values.clear();
    viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_RECEIVED_NAMEDDESTS | TOVA_PDFUTIL_RECEIVED_OUTLINES);
    const int32_t made = TPDFUtil_MakeReadyForOutlines(viewer);
    // The call returns 0 when nothing has to be fetched. Both bits were cleared before, and both
    // are set afterwards although only the outlines were asked for, as these need the named
    // destinations to lead anywhere.
    EXPECT_EQ(made, 0);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_RECEIVED_NAMEDDESTS, 0u);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_RECEIVED_OUTLINES, 0u);
}

TEST_F(PDFUtilTest, AStopForAMissingLengthOrRangeKeepsTheStoresProceduresOnlyWithoutNmax)
{
    // With 0 the range mode is still set after the stop, and with 100 it is gone. The bit is set
    // anew in each pass, so the result of the second does not depend on what the first left.
    for (const int32_t nmax : {0, 100}) {
        viewer->fNMax = nmax;
        viewer->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RANGE;
        TPDFUtil_Stop(viewer, TOVA_PDFMES_ERROR_NO_RANGE);
        EXPECT_EQ((viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE) != 0, nmax == 0) << nmax;
        EXPECT_EQ(viewer->fState, TOVA_PDFSTATE_DONE);
    }
    viewer->fNMax = 0;
    viewer->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RANGE;
    // The limit is 0 again, which kept the range mode above, but now the reason is the size. The
    // mode is taken away all the same, so the exception belongs to the missing length or range and
    // not to each stop.
    TPDFUtil_Stop(viewer, TOVA_PDFMES_ERROR_TOO_LARGE);
    EXPECT_EQ(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE, 0u);
}

}  // namespace

namespace {

TEST_F(PDFUtilTest, SideEffectsTheGlueMaySendAreAnswered)
{
    int32_t pixel_map = 0;
    // A record is an array of words: the kind comes first, the answer goes into the second, and
    // the arguments follow. The 7 in the place of the answer is a value the viewer does not give
    // here, so the 0 or -1 checked below must have been written by the call.
    TDocJoinWord check[4] = {9, 7, 0, reinterpret_cast<TDocJoinWord>(&pixel_map)};
    TPDFUtil_SideEffectProc(viewer, check);
    EXPECT_EQ(check[1], 0);
    check[3] = 0;
    TPDFUtil_SideEffectProc(viewer, check);
    EXPECT_EQ(check[1], -1);
    // A kind that the viewer does not know gets -1 as its answer and not silence. Otherwise the
    // glue would read back its own 7 and could take it for a result.
    TDocJoinWord unknown[2] = {30, 7};
    TPDFUtil_SideEffectProc(viewer, unknown);
    EXPECT_EQ(unknown[1], -1);

    // The outlines' readiness is told once; after a synchronous preparation not at all.
    TDocJoinWord ready[2] = {TOVA_PDF_SIDEEFFECT_OUTLINESREADY, 0};
    // The bit stands for a preparation that has already given its answer directly. It swallows one
    // report and is used up by it, so the second report of the same kind reaches the host as
    // message 25.
    viewer->fMessageFlags = 0x2;
    TPDFUtil_SideEffectProc(viewer, ready);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(viewer->fMessageFlags, 0u);
    TPDFUtil_SideEffectProc(viewer, ready);
    EXPECT_EQ(messages, std::vector<int32_t>{25});

    // A stretched copy must fit its destination: one pixel more is skipped, as
    // is an empty one. (The kernel's pixel maps have no stretching routine to
    // run for one that fits.)
    TWWWPixelMap source{}, destination{};
    TWWWPixelMap_Initialize(&source, TPDFUtil_PixelMapModule());
    TWWWPixelMap_SetType(&source, TDOCJOIN_PIXELTYPE_32);
    TWWWPixelMap_SetSize(&source, 4, 4);
    ASSERT_TRUE(TWWWPixelMap_AllocPixels(&source));
    const TRect all{0, 0, 4, 4};
    TWWWPixelMap_FillRect(&source, &all, 0xFF0000FF);
    TWWWPixelMap_Initialize(&destination, TPDFUtil_PixelMapModule());
    TWWWPixelMap_SetType(&destination, TDOCJOIN_PIXELTYPE_32);
    TWWWPixelMap_SetSize(&destination, 10, 10);
    ASSERT_TRUE(TWWWPixelMap_AllocPixels(&destination));
    const TRect clear{0, 0, 10, 10};
    TWWWPixelMap_FillRect(&destination, &clear, 0);
    const auto blue_at = [&](int32_t x, int32_t y) {
        auto* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(&destination, nullptr, nullptr));
        uint32_t value = 0;
        memcpy(&value, pixels + y * destination.fRowBytes + x * 4, 4);
        TWWWPixelMap_UnlockPixel(&destination);
        return (value & 0xFFFFFF) == 0x0000FF;
    };
    // The rectangles give position and then size. The first runs from x = 5 over 6 columns to 11,
    // one beyond the map's 10, while its height ends exactly at 10. The second has no width. In
    // neither case may a pixel change.
    for (const auto& [to, drawn] : {std::pair{TRect{5, 5, 6, 5}, false}, std::pair{TRect{0, 0, 0, 5}, false}}) {
        TWWWPixelMap_FillRect(&destination, &clear, 0);
        TDocJoinWord stretch[6] = {TOVA_PDF_SIDEEFFECT_STRETCHBLTPIXELMAP, 7,
                                   reinterpret_cast<TDocJoinWord>(&source),
                                   reinterpret_cast<TDocJoinWord>(&destination),
                                   reinterpret_cast<TDocJoinWord>(&all), reinterpret_cast<TDocJoinWord>(&to)};
        TPDFUtil_SideEffectProc(viewer, stretch);
        // A copy that is skipped is answered with 0 and not treated as an error. The pixel at (9,
        // 9) is inside the part of the first rectangle that lies on the map, so a copy that was
        // cut to fit instead of skipped would turn it blue.
        EXPECT_EQ(stretch[1], 0);
        EXPECT_EQ(blue_at(9, 9), drawn) << to.fWidth;
    }
    TWWWPixelMap_Finalize(&source);
    TWWWPixelMap_Finalize(&destination);
}

}  // namespace

namespace {

// A layer's hook takes the attached document in place of the viewer's own
// restoring, hears every geometry report, and answers a refused action only
// while its jump is armed (and no link or outline of the user's is pending).
TEST_F(PDFUtilTest, AnOpenTheGlueReportsFailedEndsTheOpenUnlessItOnlyWarns)
{
    struct Case {
        int32_t result;   // word 3 of the open-failed report
        int32_t message;  // -1 none
    };
    // -6 no memory, -12 bytes beyond the end, -21 an offset past it, -1 any
    // other error; -13 (a security handler the glue does not know) lets the
    // open go on.
    const Case cases[] = {{-1, TOVA_PDFMES_ERROR_NEWDOC},  {-6, TOVA_PDFMES_ERROR_NEWDOC},
                          {-12, TOVA_PDFMES_ERROR_NEWDOC}, {-21, TOVA_PDFMES_ERROR_NEWDOC},
                          {-14, TOVA_PDFMES_ERROR_NEWDOC}, {-23, TOVA_PDFMES_ERROR_NEWDOC},
                          {-15, TOVA_PDFMES_ERROR_PASSWORD}, {-13, -1}};
    for (const Case& c : cases) {
        messages.clear();
        // The rows share one viewer and most of them stop it. Stop and refusal are cleared and the
        // state is put back to waiting for the open, since a viewer already stopped would not show
        // whether the report does so.
        viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS | TOVA_PDFUTIL_PASSWORD_GIVEN_UP);
        TPDFUtil_RecordState(viewer, TOVA_PDFSTATE_WAIT_OPEN);
        TDocJoinWord failed[4] = {TOVA_PDF_SIDEEFFECT_DOCSTATE, 4, 1, TDocJoinWord(c.result)};
        TPDFUtil_SideEffectProc(viewer, failed);
        // The expected list is empty for -13 and has one entry otherwise, so a failure told twice
        // would be noticed too. Of the results listed, -15 is the one reported as a matter of the
        // password; the other failures count as a document that cannot be read.
        const std::vector<int32_t> told = c.message < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.message};
        EXPECT_EQ(messages, told) << c.result;
        EXPECT_EQ(viewer->fState, c.message < 0 ? TOVA_PDFSTATE_WAIT_OPEN : TOVA_PDFSTATE_DONE) << c.result;
        // A stopped viewer's step rests: no loop at delay 0.
        int32_t delay = INT_MAX;
        // The delay starts at INT_MAX, and the step lowers it only if it wants to be called again.
        // After a failure it is untouched and the result is OK, so the host's timer rests; after
        // -13 it is 0 and the viewer goes on waiting for the open.
        const int32_t step = TPDFUtil_Step(viewer, &delay);
        EXPECT_EQ(step, c.message < 0 ? TOVA_E_WOULDBLOCK : TOVA_E_OK) << c.result;
        EXPECT_EQ(delay, c.message < 0 ? 0 : INT_MAX) << c.result;
    }
}

TEST_F(PDFUtilTest, TheSideEffectHookTakesViewReportsAndArmedRefusals)
{
    // Kind, detail, and whether a jump was armed when heard.
    static std::vector<std::tuple<TDocJoinWord, TDocJoinWord, bool>> heard;
    // The list is static because the hook is a plain function and cannot carry a reference to a
    // local variable. A static outlives a single run of the test, so it is emptied here.
    heard.clear();
    TPDFUtil_SetSideEffectHook(viewer, [](TPDFUtil* v, TDocJoinWord* record) {
        heard.emplace_back(record[0], record[1], (v->fFlag & 0x80000000u) != 0);
    });
    // The number 7 is a marker for a page that nobody has chosen. While the hook is installed it
    // must survive the report; at the end, without a hook, the same report has to replace it.
    viewer->fPendingPage = 7;
    TDocJoinWord attached[2] = {TOVA_PDF_SIDEEFFECT_VIEW, 0};
    TPDFUtil_SideEffectProc(viewer, attached);
    EXPECT_EQ(viewer->fPendingPage, 7) << "the layer's to restore";
    TDocJoinWord geometry[12] = {TOVA_PDF_SIDEEFFECT_VIEW, 3, 1, 0, 5, 6, 70, 80, 0, 0, 700, 800};
    TPDFUtil_SideEffectProc(viewer, geometry);
    // Word 4 of the record is the 5 found here as the x of the view. The viewer takes in the
    // geometry itself and the hook hears it in addition, unlike the attached document, where the
    // restoring is left to the hook.
    EXPECT_EQ(viewer->fViewX, 5);
    EXPECT_NE(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_GEOMETRY_KNOWN, 0u);
    TDocJoinWord refused[2] = {TOVA_PDF_SIDEEFFECT_NOTIFY_UNAUTHORIZED, 0};
    TPDFUtil_SideEffectProc(viewer, refused);  // not armed
    viewer->fFlag |= 0x80000000u | TOVA_PDFUTIL_LINK_PENDING;
    TPDFUtil_SideEffectProc(viewer, refused);  // the user's link
    viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_LINK_PENDING);
    // The same refusal is sent three times and must be heard once. The first comes with no jump
    // armed and the second with the user's link still pending; only now is the jump armed with no
    // link in the way.
    TPDFUtil_SideEffectProc(viewer, refused);
    viewer->fFlag &= ~0x80000000u;
    const std::vector<std::tuple<TDocJoinWord, TDocJoinWord, bool>> expected{
        {TOVA_PDF_SIDEEFFECT_VIEW, 0, false},
        {TOVA_PDF_SIDEEFFECT_VIEW, 3, false},
        {TOVA_PDF_SIDEEFFECT_NOTIFY_UNAUTHORIZED, 0, true}};
    EXPECT_EQ(heard, expected);
    TPDFUtil_SetSideEffectHook(viewer, nullptr);
    TPDFUtil_SideEffectProc(viewer, attached);
    EXPECT_NE(viewer->fPendingPage, 7) << "without a hook the viewer restores the most visible page";
}

// Searching again for the same text finds its next place; searching for
// another text looks for that one, from the place found last.
TEST_F(PDFUtilTest, ASearchForAnotherTextLooksForThatText)
{
    OpenServed(viewer, Document(2, 0, "hello world"));
    // The result joins the selected text and the page, so one comparison covers what was found and
    // where. The text that comes back belongs to the caller and is freed once it has been copied
    // into a string.
    const auto found = [&](const char* what) {
        EXPECT_EQ(TPDFUtil_Search(viewer, what, int32_t(strlen(what)), TOVA_CHARSET_UTF_8, 0), TOVA_E_OK);
        for (int32_t round = 0; round < 100 && (viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH); round++)
            TPDFUtil_Step(viewer);
        TString text{};
        int32_t charset = 0;
        std::string selected = "<none>";
        if (TPDFUtil_MakeSelectedText(viewer, TOVA_CHARSET_UTF_8, &text, &charset) == 0 && text) {
            selected = Text(text);
            tova_std_vhandle_free(text);
        }
        return selected + " on page " + std::to_string(TPDFUtil_MostVisiblePage(viewer));
    };
    // Both pages hold "hello world". After "world" on page 0 the next "hello" is on page 1,
    // because the one on page 0 comes before the place found last. The "world" after it is then on
    // page 1 too.
    EXPECT_EQ(found("world"), "world on page 0");
    EXPECT_EQ(found("hello"), "hello on page 1");
    EXPECT_EQ(found("world"), "world on page 1");
    // The same search goes on past its last place, also once its highlight is gone.
    TPDFUtil_ClearSelection(viewer);
    // The last "world" of the document has been found already, so there is nothing further on and
    // no text is selected. A search that took the missing highlight for a new beginning would find
    // page 0 again.
    EXPECT_EQ(found("world"), "<none> on page 1");
}

// A search of the pages shown looks at the pages shown now, not at those
// shown when the same text was looked for before.
TEST_F(PDFUtilTest, ASearchOfThePagesShownFollowsThePageShown)
{
    OpenServed(viewer, Document(3, 0, "hello world"), 3);
    const auto found = [&]() {
        EXPECT_EQ(TPDFUtil_Search(viewer, "hello", 5, TOVA_CHARSET_UTF_8, 0x10), TOVA_E_OK);
        for (int32_t round = 0; round < 100 && (viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH); round++)
            TPDFUtil_Step(viewer);
        return TPDFUtil_MostVisiblePage(viewer);
    };
    EXPECT_EQ(found(), 0);
    // The steps after the move let the view settle before the most visible page is asked for.
    // Without them the search could still be run against the page that was shown before.
    ASSERT_EQ(TPDFUtil_GoToPage(viewer, 2), 1);
    for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
    ASSERT_EQ(TPDFUtil_MostVisiblePage(viewer), 2);
    messages.clear();
    values.clear();
    // The first call found the text on page 0, and the same text is now looked for while page 2 is
    // shown. Had the search kept its old set of pages, it would end without a result or lead back
    // to page 0.
    EXPECT_EQ(found(), 2);
    const auto told = std::find(messages.begin(), messages.end(), TOVA_PDFMES_SEARCH_RESULT);
    ASSERT_NE(told, messages.end());
    EXPECT_EQ(values[size_t(told - messages.begin())], 0) << "found on the page shown";
}

TEST_F(PDFUtilTest, TheSelectedTextIsMadeOnlyWhenThereIsASelection)
{
    OpenServed(viewer, Document(2, 0, "hello world"));
    TString text{};
    int32_t charset = 0;
    EXPECT_EQ(TPDFUtil_TextSelectionState(viewer), -5);
    EXPECT_EQ(TPDFUtil_MakeSelectedText(viewer, TOVA_CHARSET_UTF_8, &text, &charset), -5);
    // The failed call must leave the text handle empty. The caller frees it only after success, so
    // anything put there would have no owner.
    EXPECT_FALSE(text);
    EXPECT_EQ(TPDFUtil_ExtendSelection(viewer, 10, 10), -1);  // no anchor
    ASSERT_EQ(TPDFUtil_Search(viewer, "world", 5, TOVA_CHARSET_UTF_8, 0), TOVA_E_OK);
    for (int32_t round = 0; round < 100 && (viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH); round++)
        TPDFUtil_Step(viewer);
    ASSERT_EQ(TPDFUtil_TextSelectionState(viewer), 0);
    ASSERT_EQ(TPDFUtil_MakeSelectedText(viewer, TOVA_CHARSET_UTF_8, &text, &charset), 0);
    EXPECT_TRUE(TString_IsEqualCS(text, "world"));
    tova_std_vhandle_free(text);
    // The handle was freed on the line above and the variable is used again below. Emptying it
    // makes sure that the next call does not meet a handle that is no longer valid.
    text = TString{};

    // Dragged over the text: an anchor where text lies, none where it does not.
    TPDFUtil_ClearSelection(viewer);
    EXPECT_EQ(TPDFUtil_TextSelectionState(viewer), -5);
    // An anchor needs text below the point. There is none at (5, 5), so the call fails and no
    // anchor is left behind; (9, 52) is on the line of text and sets one. Extending has the same
    // need and fails at (5, 5) even with an anchor.
    EXPECT_EQ(TPDFUtil_StartSelection(viewer, 5, 5), -1);
    EXPECT_FALSE(TPDFUtil_HasSelectionAnchor(viewer));
    ASSERT_EQ(TPDFUtil_StartSelection(viewer, 9, 52), 0);
    EXPECT_TRUE(TPDFUtil_HasSelectionAnchor(viewer));
    EXPECT_EQ(TPDFUtil_ExtendSelection(viewer, 5, 5), -1) << "no text there";
    // Starting a selection may already have asked for drawing. The flag is taken off so that the
    // check after the next call shows that extending asks for it as well.
    viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_WORK_PENDING);
    ASSERT_EQ(TPDFUtil_ExtendSelection(viewer, 30, 52), 0);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_WORK_PENDING, 0u);
    ASSERT_EQ(TPDFUtil_MakeSelectedText(viewer, TOVA_CHARSET_UTF_8, &text, &charset), 0);
    EXPECT_TRUE(TString_IsEqualCS(text, "hello")) << Text(text);
    tova_std_vhandle_free(text);
    viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_WORK_PENDING);
    TPDFUtil_ClearSelection(viewer);
    EXPECT_EQ(TPDFUtil_TextSelectionState(viewer), -5);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_WORK_PENDING, 0u) << "the cleared view is drawn again";
}

}  // namespace

namespace {

// Each pixel type has its own grey; one the viewer cannot draw falls back
// to 32-bit pixels. The redraw delay starts at three seconds.
TEST_F(PDFUtilTest, PixelTypesCarryTheirGrey)
{
    EXPECT_EQ(viewer->fPixelType, TDOCJOIN_PIXELTYPE_32);
    EXPECT_EQ(viewer->fBackgroundColor, 0x808080u);
    EXPECT_EQ(viewer->fRedrawDelay, 3000);
    // The second column is the type the viewer ends up with, and 2 is not one it can draw, so it
    // is expected to keep 1. The greys are the same middle tone in each format: in 565 it is 16,
    // 32, 16, which gives 0x8410, and in 555 it is 16, 16, 16, which gives 0x4210.
    const struct {
        int32_t type;
        int32_t kept;
        uint32_t grey;
    } rows[] = {{TDOCJOIN_PIXELTYPE_565, 4, 0x8410}, {TDOCJOIN_PIXELTYPE_555, 6, 0x4210}, {2, 1, 0x808080},
                {TDOCJOIN_PIXELTYPE_32, 1, 0x808080}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        TPDFUtil_SetPixelType(viewer, row.type);
        EXPECT_EQ(viewer->fPixelType, row.kept);
        EXPECT_EQ(viewer->fBackgroundColor, row.grey);
    }
    // The second word is the one at index 1. The first word is then checked to be undisturbed: 60
    // without its three low bits is 56, and with the lowest bit set it is 57.
    TPDFUtil_SetPrefWord2(viewer, 7);
    EXPECT_EQ(viewer->fGluePref.fWords[1], 7) << "the glue reads the words where they are";
    EXPECT_EQ(viewer->fGluePref.fWords[0], (60 & ~7) | 1) << "the operator's viewer: low bits 001";
    TPDFUtil_EnableAbortAction(viewer);
    EXPECT_NE(viewer->fDisplayFlag & TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION, 0u);
}

// While the network is shut nothing is asked for and progress stops; opened
// again, the next pass asks.
TEST_F(PDFUtilTest, AShutNetworkRefusesRequestsUntilOpened)
{
    TPDFUtil_InhibitNetworkConnection(viewer);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION, 0u);
    Want({{0, 4096}});
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_GENERIC);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS, 0u);
    EXPECT_TRUE(RangesSent().empty());
    TPDFUtil_PermitNetworkConnection(viewer);
    // Opening the network has to clear two bits: the ban and the stop that the refused request
    // caused. If only the ban went, the viewer would stay stopped with nothing left to start it
    // again. The wanted range is still in the list and goes out on the next call.
    EXPECT_EQ(viewer->fFlag & (TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION | TOVA_PDFUTIL_STOP_PROGRESS), 0u);
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);
    EXPECT_EQ(RangesSent(), std::vector<std::string>{"bytes=0-4095"});
}

TEST_F(PDFUtilTest, AFileThatCannotBeOpenedIsNoValidPDF)
{
    // The start value is the opposite of the expected one. The call must write false even though
    // it also returns an error, so a caller who looks at the flag alone is not misled.
    tova_bool valid = tova_true;
    EXPECT_EQ(TPDFUtil_IsValidPDFFile("/tmp/pdfutil_absent_file.pdf", &valid), TOVA_E_GENERIC);
    EXPECT_FALSE(valid);
}

}  // namespace

namespace {

// A search that ran into bytes not held is ended at the next step (the host
// hears it abandoned) and the bytes are asked for again.
TEST_F(PDFUtilTest, ASearchStoppedForMissingBytesEndsAndTheBytesAreAskedFor)
{
    viewer->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_SEARCH;
    Want({{0, 4096}});
    // While the search is on, the missing bytes are not fetched at once: the request is refused
    // and the search marked for abortion. It is the next step that ends the search and clears the
    // mark, and only then does the same request go through.
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_GENERIC);
    ASSERT_NE(viewer->fSearchFlag & TOVA_PDFSEARCH_FLAG_ABORTSEARCH, 0);
    messages.clear();
    values.clear();
    (void)TPDFUtil_Step(viewer);
    // An ASSERT is used because front() on an empty list is undefined. The step may send other
    // messages too, so only the first is checked: the end of the search has to come before them.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), TOVA_PDFMES_SEARCH_RESULT);
    EXPECT_EQ(values.front(), -1);
    EXPECT_EQ(viewer->fSearchFlag & TOVA_PDFSEARCH_FLAG_ABORTSEARCH, 0);
    EXPECT_EQ(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH, 0u);
    EXPECT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);
    EXPECT_EQ(RangesSent(), std::vector<std::string>{"bytes=0-4095"});
}

}  // namespace

namespace {

// A restart drops the document for a new glue handle; the settings, the
// host's procedures and the layer's record stay.
TEST_F(PDFUtilTest, ARestartKeepsTheSettingsAndTheLayersRecord)
{
    OpenServed(viewer, TwoPageDocument());
    ASSERT_EQ(TPDFUtil_NumPages(viewer), 2);
    // Each value is different, so a field filled from the wrong argument would be noticed. Three
    // of them are looked at after the restart: 204800, 2097152 and 512000.
    TPDFUtil_SetThresholds(viewer, 0, 204800, 716800, 2097152, 262144, 512000);
    TPDFUtil_SetPixelType(viewer, TDOCJOIN_PIXELTYPE_565);
    TPDFUtil_SetTimeSlice(viewer, 123);
    TPDFUtil_SetPrefWord2(viewer, 3);
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    // The value 4 is a mark in the layer's record. After the restart both the address of the
    // record and this value are compared, so a new record in the same place with cleared fields
    // would be found out.
    aux->fPendingBookmark = 4;
    TDocJoin* before = viewer->fHandle;
    int32_t platform = 0;
    NPWindow window{&platform, 0, 0, 100, 100, {}, 0};
    NPP_t instance{};
    viewer->fWindow = &window;
    viewer->fNPP = &instance;

    // A layer's restart runs in place of the default one and keeps the hooks.
    static int32_t restarts = 0;
    restarts = 0;
    // The layer's procedure counts its call and then hands on to the default one, which does the
    // real work. The restart must call the procedure once and leave it installed, although nearly
    // everything else about the document is renewed.
    viewer->fRestartProc = [](TPDFUtil* self) {
        restarts++;
        return TPDFUtil_DefaultRestart(self);
    };
    const TPDFUtilStopProc stop = [](TPDFUtil*) {};
    const TPDFUtilCheckContentProc check = [](TPDFUtil*, TContent*) { return 0; };
    viewer->fStopProc = stop;
    viewer->fCheckContentProc = check;
    const TPDFUtilSideEffectHook hook = [](TPDFUtil*, TDocJoinWord*) {};
    TPDFUtil_SetSideEffectHook(viewer, hook);
    ASSERT_EQ(TPDFUtil_Restart(viewer), 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(viewer->fStopProc, stop);
    EXPECT_EQ(viewer->fSideEffectHook, hook);
    EXPECT_EQ(viewer->fCheckContentProc, check);
    EXPECT_NE(viewer->fRestartProc, nullptr);
    viewer->fRestartProc = TPDFUtil_DefaultRestart;
    EXPECT_EQ(viewer->fWindow, &window);
    EXPECT_GT(viewer->fViewRect.fWidth, 0) << "the components laid out again in the kept window";
    // The window and the instance are variables of this test. The viewer is made to forget them
    // before they go out of scope, and not before the layout in the kept window has been checked.
    viewer->fWindow = nullptr;
    viewer->fNPP = nullptr;
    EXPECT_NE(viewer->fHandle, before);
    EXPECT_EQ(viewer->fScatterContent, nullptr);
    EXPECT_EQ(viewer->fState, 0);
    EXPECT_LT(TPDFUtil_NumPages(viewer), 1) << "the document went with the old handle";
    // From here on the two halves of a restart are compared: handle, store, state and pages belong
    // to the document and are gone or new, while limits, pixel type, time slice and preference
    // words belong to the viewer and stay.
    EXPECT_EQ(viewer->fRMax, 204800);
    EXPECT_EQ(viewer->fDMax, 2097152);
    EXPECT_EQ(viewer->fSoftLimit, 512000);
    EXPECT_EQ(viewer->fPixelType, TDOCJOIN_PIXELTYPE_565);
    EXPECT_EQ(viewer->fTimeSlice, 123);
    EXPECT_EQ(viewer->fGluePref.fWords[1], 3);
    EXPECT_EQ(TPDFUtil_BREK_Aux(viewer, "test"), aux);
    EXPECT_EQ(aux->fPendingBookmark, 4) << "the record lives on";
    messages.clear();
    TPDFUtil_NotifyCode(viewer, TOVA_PDFMES_DISPLAY_BEGIN);
    EXPECT_EQ(messages, std::vector<int32_t>{TOVA_PDFMES_DISPLAY_BEGIN}) << "the host still hears it";
}

}  // namespace

namespace {

// A document read by ranges is read again from its URL under a new handle,
// its first block asked for first; a viewer without a network document
// cannot be.
TEST_F(PDFUtilTest, AReloadAsksForTheFirstBlockOfTheSameURL)
{
    ASSERT_TRUE(TPDFUtil_CanReload(viewer));
    TDocJoin* before = viewer->fHandle;
    ASSERT_EQ(TPDFUtil_Reload(viewer), 0);
    EXPECT_NE(viewer->fHandle, before);
    ASSERT_NE(viewer->fScatterContent, nullptr);
    // The length 23 covers the whole address and not just its start. The store is a new one, so
    // the address must have been carried over before the old store was dropped.
    EXPECT_TRUE(TFixedString_IsEqualSS(TPDFUtil_ContentURL(viewer), "http://pdf.test/doc.pdf", 23));
    EXPECT_NE(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE, 0u);
    EXPECT_EQ(RangesSent(), std::vector<std::string>{"bytes=0-4095"});
    // Without the range mode the viewer no longer counts as one that can read its document again
    // from the network. The question and the reload itself must agree, and the reload then returns
    // an error.
    viewer->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_RANGE);
    EXPECT_FALSE(TPDFUtil_CanReload(viewer));
    EXPECT_EQ(TPDFUtil_Reload(viewer), TOVA_E_GENERIC);
}

// A viewer reading the whole body is not turned back to ranges.
TEST_F(PDFUtilTest, AViewerReadingTheWholeBodyStaysThere)
{
    TPDFUtil_SetNoRangeMode(viewer);
    // The object expects asserts to fire and counts them, so the one raised by the next line does
    // not fail the test. Beside the assert the call must also change nothing: the range bit stays
    // off and the other stays on.
    TovaExpectAsserts asserts;
    TPDFUtil_SetRangeMode(viewer, Store());
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE, 0u);
    EXPECT_NE(viewer->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE, 0u);
}

}  // namespace

namespace {

// The first answer of a reload: a part names the size and ranges go on; a
// whole body without a size stops for it, one with a size is read as the
// first read would be; an error stops.
TEST_F(PDFUtilTest, AReloadsFirstAnswerSetsTheSizeOrStops)
{
    // The value -2 is used because -1 is already taken: it is the length expected after the 404,
    // when no size is known. The row with this value skips the comparison of lengths.
    constexpr int32_t kAnyLength = -2;
    const struct {
        int32_t fStatus;
        const char* fHeader;
        int32_t fMessage;  // -1 none
        int32_t fState;
        int32_t fLength;
    } cases[] = {
        {206, "Content-Range: bytes 0-4095/9000\r\n", -1, TOVA_PDFSTATE_CHECK_CONTENT_LENGTH, 9000},
        // The store learns the body's own length as it arrives, after the stop.
        {200, "", TOVA_PDFMES_ERROR_NO_LENGTH, TOVA_PDFSTATE_DONE, kAnyLength},
        {200, "Content-Length: 5000\r\n", TOVA_PDFMES_ERROR_NO_RANGE, TOVA_PDFSTATE_DONE, 5000},
        {404, "", TOVA_PDFMES_ERROR_HTTP, TOVA_PDFSTATE_DONE, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fStatus);
        // Two rows have the status 200 and differ only in the header, so the status alone would
        // not tell which of them failed.
        SCOPED_TRACE(c.fHeader);
        fScripted.fRounds = 0;
        fScripted.fStatus = c.fStatus;
        fScripted.fHeader = c.fHeader;
        fScripted.fBody = std::string(c.fStatus == 206 ? 4096 : 5000, 'b');
        // A stop in the row before may have taken the range mode away, and without it a reload is
        // refused. The bit is set again so that each row starts with a viewer that can reload.
        viewer->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RANGE;
        ASSERT_EQ(TPDFUtil_Reload(viewer), 0);
        // The list is emptied after the reload, so anything the reload itself told the host is
        // left out. What remains is the reaction to the first answer.
        messages.clear();
        for (int32_t round = 0; round < 20 && !TScatterContent_IsIdle(Store()); round++) {
            RunUntilIdle(1);
            TScatterContent_WriteReceivedData(Store());
        }
        if (c.fMessage < 0)
            EXPECT_TRUE(messages.empty());
        else
            EXPECT_EQ(messages, std::vector<int32_t>{c.fMessage});
        EXPECT_EQ(viewer->fState, c.fState);
        if (c.fLength != kAnyLength) {
            EXPECT_EQ(TScatterContent_ContentLength(Store()), c.fLength);
        }
        TScatterContent_StopLoading(Store());
    }
    fScripted.fStatus = 200;
    fScripted.fHeader.clear();
}

}  // namespace

// A redraw that comes to rest tells the host of the display it made, and the
// closing messages follow what was shown.
TEST_F(PDFUtilTest, ARedrawAtRestAndTheEndOfALoadAreToldInOrder)
{
    // The short names keep the rows readable: bits of the display state and the three messages for
    // begin, end and done. The five bits are also the ones masked in the last check of the loop,
    // so other bits may change without failing a row.
    constexpr uint32_t shown = TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN, sent = TOVA_PDFUTIL_DISPLAY_BEGIN_SENT,
                       unshown = TOVA_PDFUTIL_DISPLAY_REDRAWN_UNSHOWN, something = TOVA_PDFUTIL_DISPLAY_SOMETHING_SHOWN,
                       destroyed = TOVA_PDFUTIL_DISPLAY_DESTROYED;
    constexpr int32_t B = TOVA_PDFMES_DISPLAY_BEGIN, E = TOVA_PDFMES_DISPLAY_END, D = TOVA_PDFMES_DISPLAY_DONE;
    struct Row {
        const char* name;
        bool redraw;  // a redraw was asked for and the step comes to rest
        uint32_t bits;
        bool final;
        std::vector<int32_t> told;
        uint32_t left;  // the bits of interest afterwards
    };
    // A begin that was told already is not repeated, and a redraw before the document is shown
    // tells nothing. A redraw noted while unshown is told later: at the end of a load with begin
    // and done, in an idle spell with an end between them. A destroyed viewer stays silent, and
    // its note is dropped.
    const Row rows[] = {
        {"redrawn on a shown document", true, shown, false, {B, E, D}, shown | something},
        {"its beginning told already", true, shown | sent, false, {E, D}, shown | something},
        {"redrawn before it is shown", true, 0, false, {}, 0},
        {"shown later, the load ends", false, shown | unshown, true, {B, D}, shown},
        {"shown later, an idle spell", false, shown | unshown, false, {B, E, D}, shown},
        {"a destroyed viewer", false, destroyed | something | shown | unshown, true, {}, destroyed | something | shown},
        {"nothing to tell", false, 0, true, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        viewer->fDisplayBits = row.bits;
        viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ACTIVITY);
        // Both counters are set to 0 so that work counted in an earlier row does not keep this one
        // from coming to rest.
        viewer->fBusyCount = viewer->fTickCount = 0;
        messages.clear();
        if (row.redraw) {
            TPDFUtil_RequestRedraw(viewer);
            int32_t delay = INT_MAX;
            EXPECT_EQ(TPDFUtil_Progress(viewer, &delay), TOVA_E_OK);
            // The delay is an input as well as a result. INT_MAX says that the step has no work
            // left, so the pass may close the cycle and leaves the value as it is. The last part
            // of the test passes 0 instead and gets TOVA_E_WOULDBLOCK.
            EXPECT_EQ(delay, INT_MAX);
            EXPECT_EQ(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED, 0u) << "the cycle closed";
        }
        TPDFUtil_EndNotifications(viewer, row.final ? tova_true : tova_false);
        EXPECT_EQ(messages, row.told);
        EXPECT_EQ(viewer->fDisplayBits & (shown | sent | unshown | something | destroyed), row.left);
    }
    // Work left in the step keeps the loop going and the cycle open.
    viewer->fDisplayBits = shown;
    TPDFUtil_RequestRedraw(viewer);
    messages.clear();
    int32_t delay = 0;
    EXPECT_EQ(TPDFUtil_Progress(viewer, &delay), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(delay, 0);
    EXPECT_TRUE(messages.empty());
    // With work left, the request for a redraw stays noted and the host hears nothing yet. Closing
    // the cycle here would announce a display that is not finished.
    EXPECT_NE(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED, 0u);
}

// The glue's display activity: the host hears its beginning and end unless
// an open error was told, and the layer's hook hears every end it may act on.
TEST_F(PDFUtilTest, TheGluesDisplayActivityIsToldToTheHostAndTheLayer)
{
    constexpr int32_t B = TOVA_PDFMES_DISPLAY_BEGIN, E = TOVA_PDFMES_DISPLAY_END;
    struct Row {
        const char* name;
        bool shown, range, open_error;
        std::vector<int32_t> told;
        uint32_t left;  // display bits set by the end
        int32_t hooked;
    };
    // After an open error neither the host nor the hook hears anything. Where the end has to wait,
    // for the document to be shown or for the named destinations, the host gets just the
    // beginning, a bit keeps the reason, and the hook is still called once.
    const Row rows[] = {
        {"a shown document", true, false, false, {B, E}, 0, 1},
        {"after an open error", true, false, true, {}, 0, 0},
        {"not shown yet", false, false, false, {B}, TOVA_PDFUTIL_DISPLAY_ENDED_UNSHOWN, 1},
        {"read by ranges without its destinations", true, true, false, {B}, TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS, 1},
    };
    // The hook is a plain function without a host pointer of its own, so what it sees goes into
    // statics. The count is set back in each row, and the record is compared only where the hook
    // is expected to run.
    static int32_t hooked = 0;
    static const TDocJoinWord* hooked_record = nullptr;
    viewer->fProgressEndProc = [](TPDFUtil*, TDocJoinWord* record) {
        hooked++;
        hooked_record = record;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        viewer->fDisplayBits = row.shown ? uint32_t(TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN) : 0u;
        viewer->fModeFlag = row.range ? uint32_t(TOVA_PDFUTIL_MODEFLAG_RANGE) : 0u;
        viewer->fMessageFlags = row.open_error ? 0x1 : 0;
        viewer->fFlag &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ACTIVITY);
        hooked = 0;
        messages.clear();
        TDocJoinWord begin[2] = {TOVA_PDF_SIDEEFFECT_PROGRESS, 2};
        TPDFUtil_SideEffectProc(viewer, begin);
        EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_DISPLAY_ACTIVITY, 0u);
        // The begin raises the nesting to 1 and the end takes it back to 0, also in the row with
        // an open error. The count follows the glue's reports and not what the host was told, so
        // it stays balanced when messages are held back.
        EXPECT_EQ(viewer->fDisplayNesting, 1);
        TDocJoinWord end[2] = {TOVA_PDF_SIDEEFFECT_PROGRESS, 3};
        TPDFUtil_SideEffectProc(viewer, end);
        EXPECT_EQ(viewer->fDisplayNesting, 0);
        EXPECT_EQ(messages, row.told);
        EXPECT_EQ(viewer->fDisplayBits & (TOVA_PDFUTIL_DISPLAY_ENDED_UNSHOWN | TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS),
                  row.left);
        EXPECT_EQ(hooked, row.hooked);
        if (row.hooked) {
            // The addresses are compared, so the hook must get the glue's own record and not a
            // copy. That lets a layer write an answer into it.
            EXPECT_EQ(hooked_record, end);
        }
    }
    viewer->fProgressEndProc = nullptr;
    viewer->fMessageFlags = 0;
}
