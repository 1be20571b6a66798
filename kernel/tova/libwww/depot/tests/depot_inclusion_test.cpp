// Page inclusions: sharing by URL, the secure-page check, style sheets and scripts, tidy with keep, virus answers.
#include <algorithm>
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libwww/browser/tests/virus_checker_support.h"
#include "tova/libwww/browser/tova_browser_inclusion.h"
#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

class DepotInclusionTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
        SetDocURL("http://example.test/page.html");
    }

    // A request for a URL of the page, as the page makers make them.
    void Request(TContentRequest* request, const char* url)
    {
        const TURLString u = FixedString_NewCS(url);
        ASSERT_EQ(TContentRequest_InitWithURL(request, nullptr, TOVA_DEPOT_IMAGE_REQUEST_FLAGS, TOVA_CONTENT_METHOD_GET,
                                              tova_handle_nil, u, 1, nullptr),
                  TOVA_E_OK);
        TFixedString_AddRefCount(u, -1);
    }

    int32_t RequestImage(const char* url, int32_t share_mode, tova_pix* out)
    {
        TContentRequest request;
        Request(&request, url);
        const int32_t result = TPageDepot_RequestInclusion(&fDepot, &request, TOVA_PAGEINCL_TYPE_IMAGE, -1,
                                                           share_mode, out);
        TContentRequest_Tidy(&request);
        if (*out && TPageDepot_InclusionType(&fDepot, *out) == TOVA_PAGEINCL_UNTYPED)
            (void)TPageDepot_SetInclusionType(&fDepot, *out, TOVA_PAGEINCL_TYPE_IMAGE);
        return result;
    }

    // Takes the content away and loads it again through the browser's queue.
    void ReleaseAndQueue(tova_pix pix)
    {
        TPageDepot_ReleaseInclusionContent(&fDepot, pix);
        ASSERT_EQ(TPageDepot_OpenInclusion(&fDepot, nullptr, pix, 0), TOVA_E_OK);
        ASSERT_TRUE(Inclusion(pix).fInclusionFlag & TOVA_PAGEINCL_FLAG_QUEUED);
        EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_INCLUSION), 1);
    }

    int32_t Children() const
    {
        int32_t n = 0;
        // The page's stock inclusions, made as it starts, are not counted.
        for (tova_pix p = TTree_FirstChild(const_cast<TTree*>(&fDepot.fTree), fDepot.fInclusionRoot); p;
             p = TTree_Next(const_cast<TTree*>(&fDepot.fTree), p))
            if (std::find(std::begin(fDepot.fStockImages), std::end(fDepot.fStockImages), p) == std::end(fDepot.fStockImages))
                ++n;
        return n;
    }
};

TEST_F(DepotInclusionTest, ShareAllHandsOutTheSameInclusion)
{
    tova_pix first, second;
    EXPECT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &first), 1);
    EXPECT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &second), 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(fOpenLog.fURLs.size(), 1u);
    EXPECT_EQ(Children(), 1);
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_HAS_IMAGES);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(&fWindow), 1 + 1) << "one inclusion besides the page";
}

// The depot counts its inclusions by URL so that a URL none holds is not
// looked for: the count follows every inclusion made and removed.
TEST_F(DepotInclusionTest, AURLIsFoundWhileSomeInclusionHoldsItAndNotOnceNoneDoes)
{
    tova_pix first = tova_pix_nil, second = tova_pix_nil, other = tova_pix_nil;
    ASSERT_GE(RequestImage("http://example.test/a.png", TOVA_DEPOT_REQINCL_SHARE_NONE, &first), 0);
    ASSERT_GE(RequestImage("http://example.test/a.png", TOVA_DEPOT_REQINCL_SHARE_NONE, &second), 0);
    ASSERT_GE(RequestImage("http://example.test/b.png", TOVA_DEPOT_REQINCL_SHARE_NONE, &other), 0);
    ASSERT_NE(first, second);
    const TURLString a = Inclusion(first).fURL, b = Inclusion(other).fURL;
    TFixedString_AddRefCount(a, +1);
    TFixedString_AddRefCount(b, +1);
    const TURLString c = FixedString_NewCS("http://example.test/c.png");
    auto find = [&](TURLString url) { return TPageDepot_FindInclusionByURL(&fDepot, TOVA_PAGEINCL_TYPE_IMAGE, url, 0); };
    EXPECT_EQ(find(a), first);
    EXPECT_EQ(find(c), tova_pix_nil);
    for (tova_pix gone : {first, other}) {
        TPageDepot_TidyInclusionPix(&fDepot, gone);
        TTree_Remove(&fDepot.fTree, gone);
    }
    EXPECT_EQ(find(a), second) << "the other inclusion of the URL still holds it";
    EXPECT_EQ(find(b), tova_pix_nil);
    for (TURLString url : {a, b, c}) TFixedString_AddRefCount(url, -1);
}

TEST_F(DepotInclusionTest, ShareContentClonesALoadedContentAndNoneAlwaysMakesAnother)
{
    tova_pix first, second, third;
    ASSERT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_CONT, &first), 1);
    EXPECT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_CONT, &second), 1);
    EXPECT_NE(second, first);
    EXPECT_EQ(fOpenLog.fURLs.size(), 1u);  // the second is a clone, not a second load
    const TPageInclusion a = Inclusion(first), b = Inclusion(second);
    ASSERT_NE(b.fContent, nullptr);
    EXPECT_NE(b.fContent, a.fContent);
    EXPECT_EQ(b.fURL, a.fURL);  // interned
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(&fWindow), 1 + 2) << "two inclusions besides the page";
    EXPECT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_NONE, &third), 1);
    EXPECT_EQ(fOpenLog.fURLs.size(), 2u);
    EXPECT_EQ(Children(), 3);
}

TEST_F(DepotInclusionTest, ShareContentWhileQueuedWaitsForTheBrowsersDelivery)
{
    fPane->fPage.fLoadOptions = 0x1;  // images load through the browser's queue
    tova_pix first, second;
    ASSERT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_CONT, &first), 1);
    // The first load went to the queue: the inclusion has no content yet.
    ReleaseAndQueue(first);
    ASSERT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_CONT, &second), 1);
    EXPECT_TRUE(Inclusion(first).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    EXPECT_TRUE(Inclusion(second).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    EXPECT_EQ(Inclusion(second).fContent, nullptr);
    EXPECT_EQ(TPageDepot_IsInclusionReady(&fDepot, second), 0);

    // The browser delivers the first one's content and shares it.
    TContent* delivered = nullptr;
    ASSERT_EQ(NewTestContent(Inclusion(first).fURL, &delivered), TOVA_E_OK);
    TPageInclusion* r = static_cast<TPageInclusion*>(TTree_LockItem(&fDepot.fTree, first));
    r->fContent = delivered;
    r->fInclusionFlag &= ~uint32_t(TOVA_PAGEINCL_FLAG_QUEUED | TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    TTree_UnlockItem(&fDepot.fTree, first);
    EXPECT_EQ(TPageDepot_ShareInclusionContent(&fDepot, first), 1);
    EXPECT_FALSE(Inclusion(second).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    ASSERT_NE(Inclusion(second).fContent, nullptr);
    EXPECT_NE(Inclusion(second).fContent, delivered);
}

// A delivery that brings no content lets the inclusions of its URL and kind
// that waited to share it go, typed or not yet; others wait on.
TEST_F(DepotInclusionTest, ADeliveryWithoutContentEndsTheWaitForIt)
{
    fPane->fPage.fLoadOptions = 0x1;  // images load through the browser's queue
    tova_pix first, typed, untyped;
    ASSERT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_CONT, &first), 1);
    ReleaseAndQueue(first);
    ASSERT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_CONT, &typed), 1);
    ASSERT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_CONT, &untyped), 1);
    ASSERT_EQ(TPageDepot_SetInclusionType(&fDepot, untyped, TOVA_PAGEINCL_UNTYPED), 1);
    // One of another kind waiting for the same URL is none of this load's.
    tova_pix other = tova_pix_nil;
    const TFixedString url = Inclusion(first).fURL;
    ASSERT_EQ(TPageDepot_NewInclusion(&fDepot, TOVA_PAGEINCL_TYPE_STYLE, 20, url, nullptr,
                                      TOVA_PAGEINCL_FLAG_WAIT_SHARE, &other),
              TOVA_E_OK);

    // The browser could open nothing for the first one.
    TPageInclusion* r = static_cast<TPageInclusion*>(TTree_LockItem(&fDepot.fTree, first));
    r->fInclusionFlag &= ~uint32_t(TOVA_PAGEINCL_FLAG_QUEUED | TOVA_PAGEINCL_FLAG_WAIT_SHARE);
    TTree_UnlockItem(&fDepot.fTree, first);
    EXPECT_EQ(TPageDepot_ShareInclusionContent(&fDepot, first), 1);
    for (const tova_pix waited : {typed, untyped}) {
        EXPECT_FALSE(Inclusion(waited).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE);
        EXPECT_EQ(Inclusion(waited).fContent, nullptr);
        EXPECT_EQ(TPageDepot_IsInclusionReady(&fDepot, waited), 1);
    }
    EXPECT_TRUE(Inclusion(other).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAIT_SHARE);
}

// Aborting the loads of some kinds (pictures turned off) leaves a script that
// waits for the host's answer waiting for it; the loads it stops wait no
// more, so nothing waits for an answer that will never come.
TEST_F(DepotInclusionTest, AbortingSomeKindsStopsOnlyTheirQueuedLoads)
{
    fPane->fPage.fLoadOptions = 0x1 | 0x4;  // pictures and scripts through the browser's queue
    tova_pix image;
    ASSERT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &image), 1);
    ReleaseAndQueue(image);
    const TFixedString url = FixedString_NewCS("http://example.test/s.js");
    tova_pix script = tova_pix_nil;
    ASSERT_EQ(TPageDepot_RequestScript(&fDepot, url, &script), TOVA_E_OK);
    TFixedString_AddRefCount(url, -1);
    TPageDepot_ReleaseInclusionContent(&fDepot, script);
    ASSERT_EQ(TPageDepot_OpenInclusion(&fDepot, nullptr, script, 0), TOVA_E_OK);
    ASSERT_EQ(CommandCount(TOVA_BROWSER_CMD_INCLUSION), 2);
    // A picture kept untyped goes by the kind it was made for.
    ASSERT_EQ(TPageDepot_SetInclusionType(&fDepot, image, TOVA_PAGEINCL_UNTYPED), 1);
    // A sheet loading over the network, not through the queue.
    const TFixedString sheet_url = FixedString_NewCS("http://example.test/s.css");
    tova_pix sheet = tova_pix_nil;
    ASSERT_EQ(TPageDepot_RequestStyleOrScript(&fDepot, sheet_url, 20, &sheet), TOVA_E_OK);
    TFixedString_AddRefCount(sheet_url, -1);
    TContent* loading = Inclusion(sheet).fContent;
    ASSERT_NE(loading, nullptr);

    TPageDepot_AbortInclusions(&fDepot, TOVA_PAGEINCL_MASK_IMAGE);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_INCLUSION), 1);
    EXPECT_EQ(TPageDepot_IsInclusionReady(&fDepot, image), 1);
    EXPECT_TRUE(Inclusion(script).fInclusionFlag & TOVA_PAGEINCL_FLAG_QUEUED) << "the script still comes";
    EXPECT_EQ(TPageDepot_IsInclusionReady(&fDepot, script), 0);
    EXPECT_FALSE(TContent_CheckDone(loading) & TOVA_CONTENT_DONE) << "the sheet still comes";

    TPageDepot_Stop(&fDepot, TOVA_DEPOT_STOP_LOADS);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_INCLUSION), 0);
    EXPECT_EQ(TPageDepot_IsInclusionReady(&fDepot, script), 1);
    EXPECT_TRUE(TContent_CheckDone(loading) & TOVA_CONTENT_DONE);
    EXPECT_EQ(TPageDepot_AllInclusionsReady(&fDepot, tova_false), 0);
}

TEST_F(DepotInclusionTest, InsecureImageOfASecurePageIsRefusedAndTheUserTold)
{
    SetDocURL("https://example.test/page.html");
    tova_pix made;
    TContentRequest request;
    Request(&request, "http://example.test/a.gif");
    ASSERT_EQ(TPageDepot_NewInclusion(&fDepot, TOVA_PAGEINCL_TYPE_IMAGE, -1, request.fURL, nullptr, 0, &made), 0);
    EXPECT_EQ(TPageDepot_StartInclusionRequest(&fDepot, &request, TOVA_PAGEINCL_TYPE_IMAGE, -1, made), TOVA_E_INVAL);
    TContentRequest_Tidy(&request);
    TPageDepot_TidyInclusionPix(&fDepot, made);
    TTree_Remove(&fDepot.fTree, made);

    const TBrowserCommand* notice = LastCommand(TOVA_BROWSER_CMD_ERRORNOTICE);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->fNoticeKind, 7);
    EXPECT_EQ(notice->fNoticeMode, 3);
    EXPECT_EQ(notice->fPane, fPane);
    EXPECT_STREQ(notice->fMessage, "http://example.test/a.gif");
    EXPECT_TRUE(fOpenLog.fURLs.empty());

    // Through the request the whole inclusion goes again, refused.
    EXPECT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &made), -2);
    EXPECT_EQ(made, tova_pix_nil);
    EXPECT_EQ(Children(), 0);
    // A secure image, or a page without the check, loads.
    EXPECT_EQ(RequestImage("https://example.test/b.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &made), 1);
    TPageDepotClass_SetURLCheck(&fClass, 1);
    EXPECT_EQ(RequestImage("http://example.test/c.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &made), 1);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_ERRORNOTICE), 2);
}

TEST_F(DepotInclusionTest, StyleSheetOfThePagesOwnURLIsRefused)
{
    tova_pix made;
    const TFixedString own = FixedString_NewCS("http://example.test/page.html");
    EXPECT_EQ(TPageDepot_RequestStyleOrScript(&fDepot, own, 20, &made), TOVA_E_INVAL);
    EXPECT_TRUE(fOpenLog.fURLs.empty());
    TFixedString_AddRefCount(own, -1);

    const TFixedString sheet = FixedString_NewCS("style.css");
    fPane->fPage.fDocContentBy = 0x300;  // the request's "by the page" becomes the document's own
    EXPECT_EQ(TPageDepot_RequestStyleOrScript(&fDepot, sheet, 20, &made), TOVA_E_OK);
    EXPECT_EQ(TPageDepot_InclusionType(&fDepot, made), TOVA_PAGEINCL_TYPE_STYLE);
    ASSERT_EQ(fOpenLog.fURLs.size(), 1u);
    EXPECT_EQ(fOpenLog.fURLs[0], "http://example.test/style.css");
    EXPECT_EQ(fOpenLog.fFlags[0] & 0xFFFFu, 0x1340u);
    TFixedString_AddRefCount(sheet, -1);

    fPane->fPage.fOptions = 0x1000;  // scripts forbidden
    const TFixedString script = FixedString_NewCS("s.js");
    EXPECT_EQ(TPageDepot_RequestScript(&fDepot, script, &made), TOVA_E_INVAL);
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_HAS_SCRIPTS);
    TFixedString_AddRefCount(script, -1);
}

TEST_F(DepotInclusionTest, KeepingTidySavesLoadedInclusionsUntypedForTheNextPage)
{
    const TFixedString loaded = FixedString_NewCS("a.css");
    const TFixedString failed = FixedString_NewCS("b.css");
    tova_pix kept_pix, dropped_pix;
    ASSERT_EQ(TPageDepot_RequestStyleOrScript(&fDepot, loaded, 20, &kept_pix), TOVA_E_OK);
    ASSERT_EQ(TPageDepot_RequestStyleOrScript(&fDepot, failed, 20, &dropped_pix), TOVA_E_OK);
    TPageDepot_ReleaseInclusionContent(&fDepot, dropped_pix);  // this one has a URL and no content
    EXPECT_EQ(Children(), 2);

    TPageDepot_Tidy(&fDepot, 1);
    ASSERT_EQ(Children(), 1);
    EXPECT_EQ(Inclusion(kept_pix).fInclusionType, TOVA_PAGEINCL_UNTYPED);
    ASSERT_EQ(TPageDepot_Initialize(&fDepot, 1), 1);
    // The new page asks for the same sheet and gets the kept inclusion.
    tova_pix again;
    ASSERT_EQ(TPageDepot_RequestStyleOrScript(&fDepot, loaded, 20, &again), TOVA_E_OK);
    EXPECT_EQ(again, kept_pix);
    EXPECT_EQ(fOpenLog.fURLs.size(), 2u);
    TFixedString_AddRefCount(loaded, -1);
    TFixedString_AddRefCount(failed, -1);
}

TEST_F(DepotInclusionTest, RequestsWithoutMemoryLeaveNoInclusion)
{
    const TFixedString sheet = FixedString_NewCS("x.css");
    TovaFailEachAllocation(
        [&] {
            tova_pix made;
            return TPageDepot_RequestStyleOrScript(&fDepot, sheet, 20, &made) == TOVA_E_OK;
        },
        [&] { EXPECT_EQ(Children(), 0); });
    TFixedString_AddRefCount(sheet, -1);
}

// ---- Virus levels of URLs -----------------------------------------------------------------

int32_t gURLLevel = 0;
int32_t LevelByURL(TVirusChecker*, const char* url, int32_t length, int32_t)
{
    const std::string text(url, size_t(length));
    if (text.find("two") != std::string::npos) return 2;
    if (text.find("five") != std::string::npos) return 5;
    return gURLLevel;
}

// Inclusions of a page whose browser checks what the page loads.
class DepotCheckingTest : public DepotInclusionTest {
protected:
    // The depot started on its page, checked by the kinds of checker asked for.
    void StartChecking(bool data, bool url)
    {
        DepotTest::SetUp();
        TBrowser_SetVirusCheckerFactory(&fBrowser, fCheckers.Factory(data, url));
        Start();
        SetDocURL("http://example.test/page.html");
    }
    VirusCheckers fCheckers;
};

class DepotVirusTest : public DepotCheckingTest {
protected:
    void SetUp() override
    {
        fCheckers.fURL.fCheckURLProc = LevelByURL;
        StartChecking(false, true);
    }
    // Two pictures held for their levels, and the notice naming the first,
    // taken by the host.
    TBrowserCommand* TakeFirstNotice(tova_pix* two, tova_pix* five)
    {
        EXPECT_EQ(RequestImage("http://example.test/two.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, two), 1);
        EXPECT_EQ(RequestImage("http://example.test/five.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, five), 1);
        EXPECT_EQ(TPageDepot_PostVirusNotices(&fDepot), 1);
        TBrowserCommand* notice = TBrowser_CommandFetch(&fBrowser, nullptr);
        EXPECT_TRUE(notice && notice->fType == TOVA_BROWSER_CMD_VIRUSDETECTED);
        return notice && notice->fType == TOVA_BROWSER_CMD_VIRUSDETECTED ? notice : nullptr;
    }
};

TEST_F(DepotVirusTest, AnswerReopensOnlyTheInclusionsItCovers)
{
    EXPECT_NE(fDepot.fVirusChecker, nullptr);
    EXPECT_TRUE(fDepot.fVirusCheckFlag & TOVA_DEPOT_VIRUS_IN_PROGRESS);
    tova_pix two, five;
    ASSERT_EQ(RequestImage("http://example.test/two.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &two), 1);
    ASSERT_EQ(RequestImage("http://example.test/five.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &five), 1);
    EXPECT_TRUE(fOpenLog.fURLs.empty());  // both held for their levels
    EXPECT_EQ(Inclusion(two).fVirusFlag & TOVA_PAGEINCL_VIRUS_LEVEL, 2u);
    EXPECT_TRUE(fDepot.fVirusCheckFlag & TOVA_DEPOT_VIRUS_URLS_HELD);

    // One notice at a time, in inclusion order.
    EXPECT_EQ(TPageDepot_PostVirusNotices(&fDepot), 1);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_VIRUSDETECTED), 1);
    EXPECT_EQ(TPageDepot_PostVirusNotices(&fDepot), 1);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_VIRUSDETECTED), 1);
    fDepot.fVirusCheckFlag &= ~uint32_t(TOVA_DEPOT_VIRUS_NOTICE_PENDING);  // the browser took the answer
    EXPECT_EQ(TPageDepot_PostVirusNotices(&fDepot), 1);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_VIRUSDETECTED), 2);
    EXPECT_EQ(LastCommand(TOVA_BROWSER_CMD_VIRUSDETECTED)->fErrorCode, 5);

    TPageDepot_NotifyVirusCheckResult(&fDepot, tova_handle_nil, 3);
    ASSERT_EQ(fOpenLog.fURLs.size(), 1u);
    EXPECT_EQ(fOpenLog.fURLs[0], "http://example.test/two.gif");
    EXPECT_NE(Inclusion(two).fContent, nullptr);
    EXPECT_EQ(Inclusion(five).fContent, nullptr);
    EXPECT_EQ(TPageDepot_ImageLoadState(&fDepot, two), TOVA_IMAGEINC_OPEN);
}

// A notice that leaves the queue unanswered (its window went, nobody took it)
// is no choice of the user's: what it named stays held, and the next notice
// may come.
TEST_F(DepotVirusTest, ADroppedNoticeLeavesTheInclusionItNamedHeld)
{
    tova_pix two, five;
    TBrowserCommand* notice = TakeFirstNotice(&two, &five);
    ASSERT_NE(notice, nullptr);
    TBrowser_CommandDrop(&fBrowser, notice);
    EXPECT_TRUE(fOpenLog.fURLs.empty());
    EXPECT_EQ(Inclusion(two).fContent, nullptr);
    EXPECT_EQ(fDepot.fVirusCheckFlag & TOVA_DEPOT_VIRUS_NO_MORE_NOTICES, 0u) << "the user asked for nothing";
    ASSERT_EQ(TPageDepot_PostVirusNotices(&fDepot), 1);
    EXPECT_EQ(LastCommand(TOVA_BROWSER_CMD_VIRUSDETECTED)->fErrorCode, 5) << "the next notice came";
}

// A host that replies without choosing leaves the answer the reply started
// with: that is no choice of the user's either, so nothing named is opened.
TEST_F(DepotVirusTest, AReplyLeftAtItsDefaultOpensNoInclusion)
{
    tova_pix two, five;
    TBrowserCommand* notice = TakeFirstNotice(&two, &five);
    ASSERT_NE(notice, nullptr);
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, notice);
    EXPECT_EQ(TBrowser_ReplyToCommand(&fBrowser, notice, &reply), 1);
    EXPECT_TRUE(fOpenLog.fURLs.empty());
    EXPECT_EQ(Inclusion(two).fContent, nullptr);
    EXPECT_EQ(Inclusion(five).fContent, nullptr);
    EXPECT_EQ(fDepot.fVirusCheckFlag & TOVA_DEPOT_VIRUS_NO_MORE_NOTICES, 0u);
}

// Notices come one at a time, so an answer comes while later inclusions are
// still unnamed: it opens none of those, and each is named in its turn.
TEST_F(DepotVirusTest, AnAnswerOpensNoInclusionTheUserWasNotYetToldOf)
{
    tova_pix first, second, five;
    ASSERT_EQ(RequestImage("http://example.test/two.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &first), 1);
    ASSERT_EQ(RequestImage("http://example.test/two-b.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &second), 1);
    ASSERT_EQ(RequestImage("http://example.test/five.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &five), 1);
    const struct {
        const char* name;
        tova_pix named;
        int32_t code;
    } rows[] = {{"the one named", first, 0}, {"all", second, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fOpenLog.fURLs.clear();
        ASSERT_EQ(TPageDepot_PostVirusNotices(&fDepot), 1);
        TPageDepot_NotifyVirusCheckResult(&fDepot, Inclusion(row.named).fURL, row.code);
        fDepot.fVirusCheckFlag &= ~uint32_t(TOVA_DEPOT_VIRUS_NOTICE_PENDING);
        ASSERT_EQ(fOpenLog.fURLs.size(), 1u);
        EXPECT_NE(Inclusion(row.named).fContent, nullptr);
        EXPECT_EQ(Inclusion(five).fContent, nullptr);
    }
    ASSERT_EQ(TPageDepot_PostVirusNotices(&fDepot), 1);
    EXPECT_EQ(LastCommand(TOVA_BROWSER_CMD_VIRUSDETECTED)->fErrorCode, 5) << "the last one is named in its turn";
}

// An answer that comes after the page went finds no inclusions to open.
TEST_F(DepotTest, AnAnswerToADepotNotStartedDoesNothing)
{
    for (int32_t code : {-1, 0, 3, 11}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(TPageDepot_NotifyVirusCheckResult(&fDepot, tova_handle_nil, code), 0);
        EXPECT_EQ(fDepot.fVirusCheckFlag, 0u);
        EXPECT_TRUE(fOpenLog.fURLs.empty());
    }
}

TEST_F(DepotVirusTest, FailedURLCheckStopsTheChecksOfThePage)
{
    gURLLevel = -3;
    tova_pix made;
    EXPECT_EQ(RequestImage("http://example.test/a.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &made), -2);
    gURLLevel = 0;
    EXPECT_TRUE(fDepot.fVirusCheckFlag & TOVA_DEPOT_VIRUS_CHECK_FAILED);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_VIRUSERROR), 1);
    EXPECT_EQ(RequestImage("http://example.test/b.gif", TOVA_DEPOT_REQINCL_SHARE_ALL, &made), -2);
    TPageDepot_Tidy(&fDepot, 0);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(&fWindow), 1) << "only the page";
}

// ---- Data check of style sheets ------------------------------------------------------------

int32_t FindEvil(TVirusChecker*, const void* data, int32_t length, tova_bool, int32_t*)
{
    return std::string(static_cast<const char*>(data), size_t(length)).find("EVIL") != std::string::npos ? 1 : 0;
}

class DepotDataCheckTest : public DepotCheckingTest {
protected:
    void SetUp() override
    {
        fCheckers.fData.fCheckProc = FindEvil;
        StartChecking(true, true);
    }
    // A style sheet whose whole text has arrived.
    tova_pix LoadedSheet(const char* name, const char* text)
    {
        const TFixedString url = FixedString_NewCS(name);
        tova_pix pix = tova_pix_nil;
        EXPECT_EQ(TPageDepot_RequestStyleOrScript(&fDepot, url, 20, &pix), TOVA_E_OK);
        TFixedString_AddRefCount(url, -1);
        TContent* content = Inclusion(pix).fContent;
        EXPECT_TRUE(TContent_WriteData(content, text, int32_t(strlen(text))));
        TContent_EndWrite(content);
        return pix;
    }
};

TEST_F(DepotDataCheckTest, InfectedSheetPostsItsLogAndACleanOneIsReleased)
{
    const tova_pix evil = LoadedSheet("evil.css", "p { color: red } /* EVIL */");
    const tova_pix clean = LoadedSheet("clean.css", "p { color: blue }");
    const int32_t counted = TBrowserWindow_DocumentProgressCount(&fWindow);
    EXPECT_EQ(TPageDepot_Progress(&fDepot, 0), INT_MAX);
    // Both finished loads left the window's progress.
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(&fWindow), counted - 2);
    EXPECT_TRUE(Inclusion(evil).fInclusionFlag & TOVA_PAGEINCL_FLAG_DONE);

    const uint32_t found = Inclusion(evil).fVirusFlag;
    EXPECT_TRUE(found & TOVA_PAGEINCL_VIRUS_CHECK_ENDED);
    EXPECT_TRUE(found & TOVA_PAGEINCL_VIRUS_FOUND);
    EXPECT_TRUE(found & TOVA_PAGEINCL_VIRUS_TAKEN);
    EXPECT_EQ(Inclusion(evil).fDataChecker, nullptr);
    ASSERT_EQ(CommandCount(TOVA_BROWSER_CMD_VIRUSCHECK), 1);
    const TBrowserCommand* log = LastCommand(TOVA_BROWSER_CMD_VIRUSCHECK);
    EXPECT_EQ(log->fNoticeMode, 2);
    EXPECT_EQ(log->fValue, 2) << "the source is the value word";

    const uint32_t checked = Inclusion(clean).fVirusFlag;
    EXPECT_TRUE(checked & TOVA_PAGEINCL_VIRUS_CHECK_ENDED);
    EXPECT_FALSE(checked & TOVA_PAGEINCL_VIRUS_FOUND);
    // A second step checks nothing again.
    EXPECT_EQ(TPageDepot_Progress(&fDepot, 0), INT_MAX);
    EXPECT_EQ(CommandCount(TOVA_BROWSER_CMD_VIRUSCHECK), 1);
}

// The checker reads a sheet in the set its response names, else in the one
// its bytes show (a byte-order mark, sure UTF-8, a Japanese guess), else
// Shift_JIS.
int32_t gCheckedSet = -2;
void CheckedSet(TVirusChecker*, int32_t charset) { gCheckedSet = charset; }

TEST_F(DepotDataCheckTest, TheCheckerReadsASheetInTheSetItsBytesShow)
{
    fCheckers.fData.fSetLengthProc = CheckedSet;
    int32_t langset = TOVA_I18N_LANGSET_JAPANESE;
    TContentSnifferConfig sniffer;
    TContentSnifferConfig_Init(&sniffer, &langset, &fBrowser.fMIMEInfo);
    TContentSnifferConfig_InstallBrowserProcs(&sniffer);
    fDepot.fStyleSelection.fSniffer = &sniffer;
    const struct {
        const char* fName;
        const char* fText;
        int32_t fCharSet;
    } rows[] = {
        {"a.css", "p { color: red }", TOVA_CHARSET_SHIFT_JIS},
        {"b.css", "p:before { content: \"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\" }", TOVA_CHARSET_UTF_8},
        {"c.css", "\xEF\xBB\xBFp { color: red }", TOVA_CHARSET_UTF_8},
        {"d.css", "p:before { content: \"\x1B$BF|K\\\x1B(B\" }", TOVA_CHARSET_ISO_2022_JP},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        gCheckedSet = -2;
        LoadedSheet(row.fName, row.fText);
        (void)TPageDepot_Progress(&fDepot, 0);
        EXPECT_EQ(gCheckedSet, row.fCharSet);
    }
    // A set the response names is taken at once, before the sheet has come,
    // US-ASCII (set 0) too.
    gCheckedSet = -2;
    const TFixedString url = FixedString_NewCS("e.css");
    tova_pix pix = tova_pix_nil;
    ASSERT_EQ(TPageDepot_RequestStyleOrScript(&fDepot, url, 20, &pix), TOVA_E_OK);
    TFixedString_AddRefCount(url, -1);
    TContent* content = Inclusion(pix).fContent;
    const char header[] = "Content-Type: text/css; charset=US-ASCII\r\n\r\n";
    TContentCoreSpec_SetHeader(TContent_ContentSpec(content)->fCoreSpec,
                               String_NewSS(header, int32_t(sizeof(header) - 1)));
    EXPECT_TRUE(TContent_WriteData(content, "p {", 3));
    (void)TPageDepot_Progress(&fDepot, 0);
    EXPECT_EQ(gCheckedSet, TOVA_CHARSET_US_ASCII);
    TContent_EndWrite(content);
    fDepot.fStyleSelection.fSniffer = nullptr;
    TContentSnifferConfig_Tidy(&sniffer);
}

}  // namespace

// The page's wait for its sub-resources: what holds it, what never does, and
// how a stopped depot gives the wait up.
TEST_F(DepotInclusionTest, EverySubResourceIsReadyUnlessOneIsOnItsWayAndAStopGivesTheWaitUp)
{
    struct Row {
        const char* fName;
        int32_t fType;
        bool fDone;
        bool fQueued;
        bool fStopped;
        int32_t fAll;     // answer without skipping deferred loads
        int32_t fSkipped; // with
        bool fMediaDocument = false;  // a page made for a document a plug-in shows
    } const rows[] = {
        {"a script on its way", TOVA_PAGEINCL_TYPE_SCRIPT, false, false, false, TOVA_E_WOULDBLOCK, TOVA_E_WOULDBLOCK},
        {"a script in", TOVA_PAGEINCL_TYPE_SCRIPT, true, false, false, 0, 0},
        {"an object on its way, stopped", TOVA_PAGEINCL_TYPE_OBJECT, false, false, true, TOVA_E_IOSLEEP, TOVA_E_IOSLEEP},
        {"a script in, stopped", TOVA_PAGEINCL_TYPE_SCRIPT, true, false, true, 0, 0},
        {"a picture on its way", TOVA_PAGEINCL_TYPE_IMAGE, false, false, false, 0, 0},
        {"a load waiting for the host", TOVA_PAGEINCL_TYPE_SCRIPT, false, true, false, TOVA_E_WOULDBLOCK, 0},
        {"a plug-in's stream on its way", TOVA_PAGEINCL_TYPE_NPSTREAM, false, false, false, TOVA_E_WOULDBLOCK,
         TOVA_E_WOULDBLOCK},
        {"the document the page was made for, on its way", TOVA_PAGEINCL_TYPE_NPSTREAM, false, false, false, 0, 0, true},
        {"a script of such a page on its way", TOVA_PAGEINCL_TYPE_SCRIPT, false, false, false, TOVA_E_WOULDBLOCK,
         TOVA_E_WOULDBLOCK, true},
    };
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        if (n > 0) {
            Start();
            SetDocURL("http://example.test/page.html");
        }
        fPane->fPage.fLoadOptions = row.fQueued ? TBrowser_InclusionQueryBit(row.fType) : 0;
        if (row.fMediaDocument)
            fDepot.fFlag |= TOVA_DEPOT_MEDIA_DOCUMENT;
        EXPECT_EQ(TPageDepot_AllInclusionsReady(&fDepot, tova_false), 0) << "nothing asked for yet";
        const std::string url = "http://example.test/r" + std::to_string(n++);
        TContentRequest request;
        Request(&request, url.c_str());
        tova_pix pix = tova_pix_nil;
        ASSERT_GE(TPageDepot_RequestInclusion(&fDepot, &request, row.fType, -1, TOVA_DEPOT_REQINCL_SHARE_NONE, &pix), 0);
        TContentRequest_Tidy(&request);
        ASSERT_NE(pix, tova_pix_nil);
        if (TPageDepot_InclusionType(&fDepot, pix) == TOVA_PAGEINCL_UNTYPED)
            (void)TPageDepot_SetInclusionType(&fDepot, pix, row.fType);
        TContent* content = Inclusion(pix).fContent;
        ASSERT_NE(content, nullptr);
        if (row.fDone)
            TContent_EndWrite(content);
        if (row.fQueued)
            ReleaseAndQueue(pix);
        if (row.fStopped)
            TPageDepot_Stop(&fDepot, TOVA_DEPOT_STOP_RESTART);
        EXPECT_EQ(TPageDepot_AllInclusionsReady(&fDepot, tova_false), row.fAll);
        EXPECT_EQ(TPageDepot_AllInclusionsReady(&fDepot, tova_true), row.fSkipped);
        if (n < int32_t(std::size(rows)))
            TPageDepot_Tidy(&fDepot, 0);
    }
}
