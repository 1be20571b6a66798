// A page's meta elements and "refresh:" header, made through the real HTML
// parser and page maker: the refresh it sets, the cache information and
// cookies it changes; and the generic page-maker run.
#include "tova/libinet/meta/tova_meta.h"

#include <cstring>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "tova/libinet/http/tova_http_channel.h"
#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libwww/layout/tests/pmaker/tova_pmaker_page.h"

namespace tova2 {
namespace {

// A nil string reads as empty text, so a table row can use "" where no URL is set. The buffer has
// one byte more than the length for the terminator the formatter writes, and the resize drops it
// again.
std::string Text(TFixedString fixed)
{
    if (!fixed) return "";
    std::string out(size_t(TFixedString_Length(fixed)) + 1, '\0');
    tova_format_fixed_string(out.data(), fixed);
    out.resize(out.size() - 1);
    return out;
}

// The msec field counts within the day: At(20000, 3600) is day 20000 with msec 3600000, one hour
// in.
TTimeStamp At(int32_t day, int32_t seconds) { return TTimeStamp{{day, seconds * 1000}}; }

// Each test builds a page in fPage with Make and then reads the depot, the load's flags or the
// core record. Table tests call Fresh for every row, because refresh, expiry and flag bits left by
// one row would decide the next.
class MetaTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The no-follow switch is a global outside the page, so neither a new fixture nor Fresh
        // resets it.
        gTova2PageMakerNoFollow = 0;
        ASSERT_TRUE(fPage.Open());
    }
    void TearDown() override
    {
        // Only UseJar initializes the jar, so fJarUp guards the finalize for the tests that run
        // without one.
        if (fJarUp) THTTPCookieJar_Finalize(&fJar);
        fPage.Close();
        Tova2MemoryTest::TearDown();
    }

    // The page with its response header (nil: none) and receipt time, made
    // to its end.
    int32_t Make(const std::string& head, const char* header = nullptr, TTimeStamp receipt = {})
    {
        if (!fPage.Parse("<html><head>" + head + "</head><body>x</body></html>")) return -1;
        // LoadOf reaches the response through the net document's content. With this link nil, the
        // header lookups find nothing and MetaHTTPEquiv_SetCacheInfo returns without storing.
        fPage.fNetDoc.fContent = fPage.fContent;
        TContentCoreSpec* core = Core();
        // The header and the receipt time must be in place before Start, since the meta rules read
        // both while the page is made.
        if (header) {
            const TString text = String_NewCS(header);
            if (!text) return -1;
            TContentCoreSpec_StoreHeader(core, text);
        }
        // An all-zero stamp stands for no receipt time, the same test ReadTimes applies.
        if (receipt.day || receipt.msec) TContentCoreSpec_StoreTime(core, &receipt);
        if (!fPage.Start()) return -1;
        int32_t result = TOVA_PAGEMAKER_MORE;
        // Eight steps bound the run, so a maker that keeps asking for more gives back
        // TOVA_PAGEMAKER_MORE and fails the caller's check instead of hanging.
        for (int32_t step = 0; step < 8 && result == TOVA_PAGEMAKER_MORE; ++step)
            result = TPageMaker_Progress(&fPage.fMaker);
        return result;
    }
    // A new page in place of the last one.
    bool Fresh()
    {
        fPage.Close();
        fPage.~Page();
        new (&fPage) Page();
        return fPage.Open();
    }
    TContentCoreSpec* Core() { return fPage.fContent->fSpec->fCore; }
    // These are the load's flags, which record where the expiry came from. The must-fetch and
    // no-store bits are in another word, Core()->fFlags.
    uint32_t LoadFlags() { return fPage.fContent->fSpec->fFlags; }
    TPageDepot* Depot() { return fPage.fEditor.fPageDepot; }
    // Without a jar on the maker, OfferCookie reports success and stores nothing, so cookie tests
    // must call this before Make.
    void UseJar()
    {
        THTTPCookieJar_Initialize(&fJar);
        fJarUp = true;
        fPage.fMaker.fCookieJar = &fJar;
    }

    Page fPage;
    THTTPCookieJar fJar{};
    bool fJarUp = false;
};

TEST_F(MetaTest, ARefreshMetaSetsThePagesRefreshOnceAndTheHeaderOnlyWhenSwitchedOn)
{
    // fSwitches becomes the maker's fBrowserFlags. fDelay is in milliseconds, so content=5 gives
    // 5000, and -1 means that no refresh was set.
    struct Case {
        const char* fHead;
        const char* fHeader;
        uint32_t fSwitches;
        int32_t fDelay;
        const char* fURL;
    } cases[] = {
        // Resolved against the document; a delay of 0 runs at the next step.
        {"<meta http-equiv=Refresh content='0; URL=next.html'>", nullptr, 0, 0, "http://site.example/dir/next.html"},
        // Without a URL, or with one that does not resolve, the page itself.
        {"<meta http-equiv=refresh content=5>", nullptr, 0, 5000, "http://site.example/dir/page.html"},
        // The first refresh of a page wins.
        {"<meta http-equiv=refresh content='1;url=a.html'><meta http-equiv=refresh content='9;url=b.html'>",
         nullptr, 0, 1000, "http://site.example/dir/a.html"},
        // The header applies when no meta set one, or when switched on.
        {"", "HTTP/1.1 200 OK\r\nRefresh: 3; url=/top\r\n\r\n", 0, 3000, "http://site.example/top"},
        {"<meta http-equiv=refresh content='0;url=meta.html'>", "Refresh: 3; url=/top\r\n\r\n", 0, 0,
         "http://site.example/dir/meta.html"},
        {"<meta http-equiv=refresh content='0;url=meta.html'>", "Refresh: 3; url=/top\r\n\r\n",
         TOVA_PAGEMAKER_PREF_HEADER_REFRESH, 3000, "http://site.example/top"},
        // No number first, or no content: no refresh.
        {"<meta http-equiv=refresh content='soon'>", nullptr, 0, -1, ""},
        {"<meta http-equiv=refresh>", nullptr, 0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fHead);
        ASSERT_TRUE(Fresh());
        fPage.fMaker.fBrowserFlags = c.fSwitches;
        ASSERT_EQ(Make(c.fHead, c.fHeader), TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(Depot()->fRefreshDelay, c.fDelay);
        EXPECT_EQ(Text(Depot()->fRefreshURL), c.fURL);
        // A delay of 0 is a real refresh, so the pending bit must be set from 0 up and clear only
        // for -1.
        EXPECT_EQ((Depot()->fFlag & TOVA_DEPOT_REFRESH_PENDING) != 0, c.fDelay >= 0);
    }
}

TEST_F(MetaTest, TheClassesRefreshProcedureTakesTheValueInsteadOfTheDefault)
{
    // The procedure is a plain function pointer, so its lambda cannot capture; static locals carry
    // the results out.
    static int32_t sDelay, sPosition;
    static std::string sValue;
    THTMLPageMakerClass cls = fPage.fClass;
    cls.fRefreshProc = [](THTMLPageMaker*, int32_t delay, int32_t position, const char* value,
                          int32_t length) -> tova_bool {
        sDelay = delay;
        sPosition = position;
        // The value lies in a copy that MetaHTTPEquiv_Apply frees when it returns, so the text has
        // to be copied here.
        sValue.assign(value, size_t(length));
        return tova_true;
    };
    fPage.fClass = cls;
    ASSERT_EQ(Make("<meta http-equiv=refresh content='4; URL=x.html'>"), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(sDelay, 4000);
    EXPECT_EQ(sValue, "4; URL=x.html");
    // The position is the URL's offset within the value, not a pointer: in "4; URL=x.html" it is
    // 7.
    EXPECT_EQ(sValue.substr(size_t(sPosition)), "x.html");
    // MetaRefresh_Apply returns the procedure's answer directly, so MetaRefresh_Store is not
    // reached and the depot keeps its unset delay.
    EXPECT_EQ(Depot()->fRefreshDelay, -1);
}

TEST_F(MetaTest, ExpiryComesFromTheFirstExpiresUntilAMaxAgeReplacesIt)
{
    const TTimeStamp receipt = At(20000, 3600);
    const char* header = "HTTP/1.1 200 OK\r\nDate: Thu, 04 Oct 2024 10:00:00 GMT\r\n\r\n";
    TTimeStamp date{};
    // The Date text has to parse for the table to hold: without a known Date, ApplyExpires stores
    // the Expires time itself instead of a distance from the receipt.
    ASSERT_TRUE(tova_time_from_text("Thu, 04 Oct 2024 10:00:00 GMT", 29, 0, &date));
    // Against a Date of 10:00:00, an Expires of 10:02:00 lies 120 seconds ahead and is stored as
    // receipt plus 120; one of 09:00:00 gives -3600, which is raised to 0. When a max-age follows
    // an Expires both source bits stay set, while an Expires after a max-age is refused and adds
    // no bit.
    struct Case {
        const char* fHead;
        int32_t fSecondsAfterReceipt;  // -1: no expiry stored
        uint32_t fFrom;
    } cases[] = {
        // The server's clock may differ: only the distance to its Date counts.
        {"<meta http-equiv=Expires content='Thu, 04 Oct 2024 10:02:00 GMT'>", 120, TOVA_SPEC_EXPIRY_FROM_EXPIRES},
        {"<meta http-equiv=Expires content='Thu, 04 Oct 2024 09:00:00 GMT'>", 0, TOVA_SPEC_EXPIRY_FROM_EXPIRES},
        {"<meta http-equiv=expires content='Thu, 04 Oct 2024 10:02:00 GMT'>"
         "<meta http-equiv=Cache-Control content='max-age=60'>",
         60, TOVA_SPEC_EXPIRY_FROM_MAX_AGE | TOVA_SPEC_EXPIRY_FROM_EXPIRES},
        {"<meta http-equiv=Cache-Control content='max-age=60'>"
         "<meta http-equiv=expires content='Thu, 04 Oct 2024 10:02:00 GMT'>",
         60, TOVA_SPEC_EXPIRY_FROM_MAX_AGE},
        {"<meta http-equiv=expires content='Thu, 04 Oct 2024 10:01:00 GMT'>"
         "<meta http-equiv=expires content='Thu, 04 Oct 2024 10:05:00 GMT'>",
         60, TOVA_SPEC_EXPIRY_FROM_EXPIRES},
        // A date that cannot be read is ignored.
        {"<meta http-equiv=expires content='tomorrow'>", -1, 0},
        {"<meta http-equiv=pragma content='max-age=30'>", 30, TOVA_SPEC_EXPIRY_FROM_MAX_AGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fHead);
        ASSERT_TRUE(Fresh());
        ASSERT_EQ(Make(c.fHead, header, receipt), TOVA_PAGEMAKER_DONE);
        const uint32_t from = LoadFlags() & (TOVA_SPEC_EXPIRY_FROM_EXPIRES | TOVA_SPEC_EXPIRY_FROM_MAX_AGE);
        EXPECT_EQ(from, c.fFrom);
        // No expiry was stored for such a row, so fExpires has nothing to compare.
        if (c.fSecondsAfterReceipt < 0) {
            EXPECT_EQ(Core()->fExpireKind, TOVA_CONTENT_EXPIRE_NONE);
            continue;
        }
        EXPECT_EQ(Core()->fExpireKind, TOVA_CONTENT_EXPIRE_TIME);
        EXPECT_EQ(tova_time_diff_secs(&Core()->fExpires, &receipt), c.fSecondsAfterReceipt);
    }
}

TEST_F(MetaTest, AMaxAgeCountsFromTheDateOrFromNothingWithoutAReceiptTime)
{
    const char* header = "Date: Thu, 04 Oct 2024 10:00:00 GMT\r\n\r\n";
    TTimeStamp date{};
    ASSERT_TRUE(tova_time_from_text("Thu, 04 Oct 2024 10:00:00 GMT", 29, 0, &date));
    // No receipt time is given, so ApplyCacheDirectives falls back to the response's Date and the
    // expiry is 10:01:30.
    ASSERT_EQ(Make("<meta http-equiv=cache-control content='max-age=90'>", header), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(tova_time_diff_secs(&Core()->fExpires, &date), 90);

    ASSERT_TRUE(Fresh());
    ASSERT_EQ(Make("<meta http-equiv=cache-control content='max-age=90'>"), TOVA_PAGEMAKER_DONE);
    const TTimeStamp zero{};
    EXPECT_EQ(Core()->fExpireKind, TOVA_CONTENT_EXPIRE_TIME);
    // With neither time known the max-age is cut to 0, so the stored expiry is the zero time
    // itself and not 90 seconds after it.
    EXPECT_EQ(tova_time_diff_secs(&Core()->fExpires, &zero), 0);
}

TEST_F(MetaTest, NoCacheAndNoStoreReachTheBitsTheChannelAndCacheRead)
{
    struct Case {
        const char* fHead;
        const char* fHeader;
        uint32_t fSwitches;
        uint32_t fBits;
    } cases[] = {
        {"<meta http-equiv=Pragma content=no-cache>", nullptr, 0, http::TOVA_HTTP_CACHEINFO_MUST_FETCH},
        {"<meta http-equiv=cache-control content='no-store, no-cache'>", nullptr, 0,
         http::TOVA_HTTP_CACHEINFO_MUST_FETCH | TOVA_CORESPEC_FLAG_NO_STORE},
        // The response's own header of that name wins only when switched on.
        {"<meta http-equiv=cache-control content=no-store>", "Cache-Control: max-age=5\r\n\r\n", 0,
         TOVA_CORESPEC_FLAG_NO_STORE},
        {"<meta http-equiv=cache-control content=no-store>", "Cache-Control: max-age=5\r\n\r\n",
         TOVA_PAGEMAKER_PREF_HEADER_WINS, 0},
        {"<meta http-equiv=pragma content=no-cache>", "Cache-Control: max-age=5\r\n\r\n",
         TOVA_PAGEMAKER_PREF_HEADER_WINS, http::TOVA_HTTP_CACHEINFO_MUST_FETCH},
        {"<meta http-equiv=cache-control>", nullptr, 0, 0},
        {"<meta content=no-store>", nullptr, 0, 0},
    };
    // The core's flag word holds other bits too, so only the two under test are compared.
    const uint32_t bits = http::TOVA_HTTP_CACHEINFO_MUST_FETCH | TOVA_CORESPEC_FLAG_NO_STORE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fHead);
        ASSERT_TRUE(Fresh());
        fPage.fMaker.fBrowserFlags = c.fSwitches;
        ASSERT_EQ(Make(c.fHead, c.fHeader), TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(Core()->fFlags & bits, c.fBits);
    }
}

TEST_F(MetaTest, ASetCookieMetaGoesToTheCookieStoreForTheDocumentsURL)
{
    UseJar();
    ASSERT_EQ(Make("<meta http-equiv=Set-Cookie content='id=7; path=/'>"), TOVA_PAGEMAKER_DONE);
    ASSERT_EQ(THTTPCookieJar_Count(&fJar), 1);
    int32_t length = 0;
    // The cookie's path=/ lets a document under /dir/ set a cookie that is also sent for /x. The
    // length 21 is that of the URL text.
    const TString cookie = THTTPCookieJar_MakeCookieString(&fJar, "http://site.example/x", 21, tova_false, &length);
    ASSERT_TRUE(cookie);
    // The text is copied while the handle is locked, with the length from the call; the caller
    // then unlocks and frees the handle.
    EXPECT_EQ(std::string(static_cast<const char*>(tova2::tova_std_vhandle_lock(cookie)), size_t(length)), "id=7");
    tova2::tova_std_vhandle_unlock(cookie);
    tova2::tova_std_vhandle_free(cookie);
}

TEST_F(MetaTest, RobotsWordsAreCommaSeparatedAndTrimmed)
{
    // Whole words count, in either case: "none" implies no-follow, while "nofollowed" merely
    // starts with the right letters and does not match.
    struct Case {
        const char* fContent;
        int32_t fNoFollow;
    } cases[] = {{"index, NOFOLLOW", 1}, {" none ", 1}, {"noindex,nofollow", 1}, {"nofollowed", 0},
                 {"index follow", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fContent);
        ASSERT_TRUE(Fresh());
        gTova2PageMakerNoFollow = 0;
        ASSERT_EQ(Make(std::string("<meta name=Robots content='") + c.fContent + "'>"), TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(gTova2PageMakerNoFollow, c.fNoFollow);
    }
}

TEST_F(MetaTest, OutOfMemoryFailsTheMetaRuleAndLeavesNothingBehind)
{
    UseJar();
    // This first run has memory and must succeed; it only builds the tree whose three meta
    // elements are applied again below.
    ASSERT_EQ(Make("<meta http-equiv=refresh content='1;url=n.html'>"
                   "<meta http-equiv=set-cookie content='a=b'><meta http-equiv=expires content='x'>"),
              TOVA_PAGEMAKER_DONE);
    for (int32_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        const tova_pix meta = fPage.Element("meta", n);
        ASSERT_TRUE(meta);
        Tova2FailEachAllocation(
            [&] {
                // Making the page has already set the refresh. Unless the delay goes back to -1,
                // MetaHTTPEquiv_Apply would return at RefreshIsSet and the allocations of the
                // store would not be reached.
                Depot()->fRefreshDelay = -1;
                return MetaHTTPEquiv_Apply(&fPage.fMaker, meta) != 0;
            },
            [] {},
            // The URL's character conversion goes on unconverted without room.
            [] {});
    }
}

// ---- Page-maker runs ----------------------------------------------------------------------

struct RunLog {
    std::string fCalls;
    int32_t fStartResult = 7;
    int32_t fProgressResult = 0;
};
// The procedures have no captures and find the log here. Each test points it at a local log before
// starting a run and clears it before that log goes out of scope.
RunLog* gRunLog = nullptr;

// The entries are positional: finish, start, progress, abort. Finish also logs its reason, which
// tells a restart (2) from the value given to PageMakerRun_End.
const TPageMakerRunProcs kProcs = {
    [](TPageMakerRun*, int32_t reason) { gRunLog->fCalls += "finish" + std::to_string(reason) + " "; },
    [](TPageMakerRun*) {
        gRunLog->fCalls += "start ";
        return gRunLog->fStartResult;
    },
    [](TPageMakerRun*) {
        gRunLog->fCalls += "progress ";
        return gRunLog->fProgressResult;
    },
    [](TPageMakerRun*) { gRunLog->fCalls += "abort "; },
};

TEST(PageMakerRunTest, ARunTakesItsWindowsValuesAndRestartsWithTheSameArgument)
{
    RunLog log;
    gRunLog = &log;
    TNetDoc doc{};
    TPageMakerRunWindow window{{12, 34}, 0x55, nullptr};
    TPageMakerRunOwner owner{&window, tova_handle(0x99)};
    TPageMakerRun run{};
    EXPECT_EQ(PageMakerRun_Start(&run, &kProcs, &doc, &owner), 7);
    EXPECT_EQ(window.fMakerArgument, &doc);
    EXPECT_EQ(run.fLayoutPosition[0], 12);
    EXPECT_EQ(run.fLayoutPosition[1], 34);
    EXPECT_EQ(run.fLayoutState, 0x55u);
    EXPECT_EQ(run.fBase, tova_handle(0x99));
    // The run points at the document's flag word and does not copy it, so the document must
    // outlive the run and later flag changes show through.
    EXPECT_EQ(run.fArgumentFlags, &doc.fFlag);

    log.fStartResult = 9;
    EXPECT_EQ(PageMakerRun_Restart(&run), 9);
    // Restart finishes with reason 2, clears the layout state in both window and run, and starts
    // again with the kept argument.
    EXPECT_EQ(window.fLayoutState, 0u);
    EXPECT_EQ(run.fLayoutState, 0u);
    EXPECT_EQ(run.fArgument, &doc);
    EXPECT_EQ(log.fCalls, "start finish2 start ");

    PageMakerRun_Abort(&run);
    PageMakerRun_End(&run, 0);
    EXPECT_EQ(log.fCalls, "start finish2 start abort finish0 ");
    // End drops the procedures, which makes the later Restart answer 0 and the second Abort and
    // End do nothing; the unchanged log shows it.
    EXPECT_EQ(run.fProcs, nullptr);
    EXPECT_EQ(PageMakerRun_Restart(&run), 0);
    PageMakerRun_Abort(&run);
    PageMakerRun_End(&run, 1);
    EXPECT_EQ(log.fCalls, "start finish2 start abort finish0 ");
    PageMakerRun_Clear(&run);
    EXPECT_EQ(run.fArgument, nullptr);
    EXPECT_EQ(run.fOwner, nullptr);
    gRunLog = nullptr;
}

TEST(PageMakerRunTest, ARunWithoutProceduresOrWindowIsDoneAndRestartsWithoutOne)
{
    RunLog log;
    gRunLog = &log;
    TPageMakerRun run{};
    // A run that was not started counts as done (1), as does one whose procedure table is all nil.
    EXPECT_EQ(PageMakerRun_Progress(&run), 1);
    const TPageMakerRunProcs none{};
    EXPECT_EQ(PageMakerRun_Start(&run, &none, nullptr, nullptr), 0);
    EXPECT_EQ(PageMakerRun_Progress(&run), 1);
    PageMakerRun_Abort(&run);
    // An owner may lack a window: its base is still taken, and Restart must not touch the absent
    // window's layout state.
    TPageMakerRunOwner owner{nullptr, tova_handle(0x7)};
    EXPECT_EQ(PageMakerRun_Start(&run, &kProcs, nullptr, &owner), 7);
    EXPECT_EQ(PageMakerRun_Restart(&run), 7);
    EXPECT_EQ(run.fBase, tova_handle(0x7));
    EXPECT_EQ(log.fCalls, "start finish2 start ");
    gRunLog = nullptr;
}

TEST(PageMakerRunTest, ProgressAnswersThreeOnlyWhenNotDoneAndTheDocumentHasBothEndBits)
{
    RunLog log;
    gRunLog = &log;
    // Only when both the finished and the failed bit are set does an unfinished result, 0 or 2
    // here, become 3; the extra 0x20 makes no difference. A done result of 1 stays 1 even then,
    // and 5 passes unchanged when the bits are clear.
    struct Case {
        int32_t fResult;
        uint32_t fDocFlags;
        int32_t fAnswer;
    } cases[] = {{0, 0, 0}, {0, TOVA_NETDOC_FINISHED, 0}, {0, TOVA_NETDOC_FAILED, 0},
                 {0, TOVA_NETDOC_FINISHED | TOVA_NETDOC_FAILED, 3}, {2, TOVA_NETDOC_STATE | 0x20, 3},
                 {1, TOVA_NETDOC_STATE, 1}, {5, 0, 5}};
    for (const Case& c : cases) {
        TNetDoc doc{};
        doc.fFlag = c.fDocFlags;
        TPageMakerRun run{};
        (void)PageMakerRun_Start(&run, &kProcs, &doc, nullptr);
        log.fProgressResult = c.fResult;
        EXPECT_EQ(PageMakerRun_Progress(&run), c.fAnswer) << c.fResult << " " << c.fDocFlags;
    }
    gRunLog = nullptr;
}

}  // namespace
}  // namespace tova2
