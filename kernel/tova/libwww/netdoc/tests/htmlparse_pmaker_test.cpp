// Page-maker base on parsed pages: meta refresh, the Refresh header, expiry
// and cache directives, robots, and the progress step's guards.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "htmlparse_support.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/document_charset_support.h"

namespace {

constexpr TTime kReceipt = {20000, 3600000};

class PageMakerMetaTest : public HTMLParseTest {
protected:
    void SetUp() override
    {
        HTMLParseTest::SetUp();
        fDepotSpace.reset(new uint8_t[sizeof(TPageDepot)]());
        fDepot = reinterpret_cast<TPageDepot*>(fDepotSpace.get());
    }
    void DropRefresh()
    {
        if (fDepot->fRefreshURL)
            TFixedString_AddRefCount(fDepot->fRefreshURL, -1);
        fDepot->fRefreshURL = tova_handle_nil;
    }
    void TearDown() override
    {
        DropRefresh();
        fPage.Pane()->fPage.fPageDepot = nullptr;
        HTMLParseTest::TearDown();
    }
    // Parses the page and runs the meta handling of each meta element in order.
    void Load(const std::string& head, const std::string& header_fields = "", uint32_t prefs = 0,
              int32_t charset = TOVA_CHARSET_UTF_8)
    {
        DropRefresh();
        memset(static_cast<void*>(fDepot), 0, sizeof(TPageDepot));
        fDepot->fRefreshDelay = -1;
        HTMLParseOptions options;
        options.fCharSet = charset;
        options.fHeaderFields = header_fields;
        ASSERT_TRUE(fPage.Parse("<head>" + head + "</head><body>x", options));
        fPage.Pane()->fPage.fPageDepot = fDepot;
        Maker()->fPrefs = prefs;
        Spec()->fCoreSpec->fTime = kReceipt;
        TPageOutline* outline = &fPage.Doc()->fOutline;
        const tova_pix head_item = TPageOutline_HeadElement(outline);
        for (tova_pix at = TTree_FirstChild(&outline->fTree, head_item); at; at = TTree_Next(&outline->fTree, at)) {
            if (TPageOutline_HTMLToken(outline, at) != TOVA_HTML_TAG_META)
                continue;
            ASSERT_TRUE(TPageMaker_HandleRobotsMeta(Maker(), at));
            ASSERT_TRUE(TPageMaker_HandleHTTPEquiv(Maker(), at));
        }
    }
    TPageMaker* Maker() { return fPage.Pane()->fPageMaker; }
    TContentSpec* Spec() { return TContent_ContentSpec(fPage.Doc()->fContent); }
    std::string RefreshURL()
    {
        if (!fDepot->fRefreshURL)
            return "";
        const char* text = static_cast<const char*>(tova_std_handle_lock(fDepot->fRefreshURL)) + TOVA_FIXEDSTRING_TEXT;
        std::string url(text, size_t(TFixedString_Length(fDepot->fRefreshURL)));
        tova_std_handle_unlock(fDepot->fRefreshURL);
        return url;
    }
    static std::string Meta(const char* equiv, const char* content)
    {
        return std::string("<meta http-equiv=\"") + equiv + "\" content=\"" + content + "\">";
    }
    std::unique_ptr<uint8_t[]> fDepotSpace;
    TPageDepot* fDepot = nullptr;
};

TEST_F(PageMakerMetaTest, RefreshValues)
{
    struct Row {
        const char* fContent;
        int32_t fDelay;
        const char* fURL;
    };
    const Row rows[] = {
        {"0", 0, "http://h/page.html"},
        {"5;URL='a.html'", 5000, "http://h/a.html"},
        {"1.5; url=b", 1000, "http://h/b"},
        {"3; url=", 3000, "http://h/page.html"},
        {"9999999999; url=big", 2147483 * 1000, "http://h/big"},
        {"soon", -1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fContent);
        Load(Meta("Refresh", row.fContent));
        EXPECT_EQ(fDepot->fRefreshDelay, row.fDelay);
        EXPECT_EQ(RefreshURL(), row.fURL);
        EXPECT_EQ((fDepot->fFlag & TOVA_DEPOT_REFRESH_AT_ONCE) != 0, row.fDelay == 0);
    }
}

TEST_F(PageMakerMetaTest, TheFirstRefreshWinsAndTheHeaderOnlyFillsIn)
{
    Load(Meta("refresh", "2; url=one") + Meta("refresh", "4; url=two"), "Refresh: 7; url=three\r\n");
    EXPECT_EQ(fDepot->fRefreshDelay, 2000);
    EXPECT_EQ(RefreshURL(), "http://h/one");
    ASSERT_TRUE(TPageMaker_ApplyRefreshHeader(Maker()));
    EXPECT_EQ(RefreshURL(), "http://h/one");

    Load("", "Refresh: 7; url=three\r\n");
    ASSERT_TRUE(TPageMaker_ApplyRefreshHeader(Maker()));
    EXPECT_EQ(fDepot->fRefreshDelay, 7000);
    EXPECT_EQ(RefreshURL(), "http://h/three");

    Load(Meta("refresh", "2; url=one"), "Refresh: 7; url=three\r\n", TOVA_PAGEMAKER_PREF_REFRESH_HEADER_ALWAYS);
    ASSERT_TRUE(TPageMaker_ApplyRefreshHeader(Maker()));
    EXPECT_EQ(RefreshURL(), "http://h/three");
}

// A Refresh header's URL of any length is followed as it is, not cut short.
TEST_F(PageMakerMetaTest, ALongRefreshHeaderKeepsItsWholeURL)
{
    const std::string path = "long/" + std::string(700, 'p');
    Load("", "Refresh: 3; url=" + path + "\r\n");
    ASSERT_TRUE(TPageMaker_ApplyRefreshHeader(Maker()));
    EXPECT_EQ(fDepot->fRefreshDelay, 3000);
    EXPECT_EQ(RefreshURL(), "http://h/" + path);
    // Without memory for the copy the header is not passed over as absent.
    Load("", "Refresh: 3; url=" + path + "\r\n");
    TovaFailAllocationAt(1);
    EXPECT_FALSE(TPageMaker_ApplyRefreshHeader(Maker()));
    EXPECT_TRUE(TovaAllocationFailureDelivered());
    TovaFailAllocationAt(0);
    EXPECT_EQ(fDepot->fRefreshDelay, -1);
}

// Out of memory while the refresh URL is made fails the meta element and sets
// no refresh: it never turns into a refresh of the page itself.
TEST_F(PageMakerMetaTest, NoMemoryForTheRefreshURLSetsNoRefresh)
{
    struct Row {
        const char* fName;
        std::string fPage;
        int32_t fCharSet;
        const char* fURL;
    };
    const Row rows[] = {
        {"plain", Meta("refresh", "5; url=/p/q?r=s#t"), TOVA_CHARSET_UTF_8, "http://h/p/q?r=s#t"},
        {"references", Meta("refresh", "5; url=z?q=&#x3042;&amp;r=1"), TOVA_CHARSET_UTF_8,
         "http://h/z?q=%E3%81%82&r=1"},
        {"iso-2022-jp", Meta("refresh", "5; url=z/\x1B$B$\"\x1B(B?q=\x1B$B$\"\x1B(B"), TOVA_CHARSET_ISO_2022_JP,
         "http://h/z/%1B%24B%24%22%1B(B?q=%1B%24B%24%22%1B(B"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Load(row.fPage, "", 0, row.fCharSet);
        DropRefresh();
        fDepot->fRefreshDelay = -1;
        TPageOutline* outline = &fPage.Doc()->fOutline;
        // The pane's document sets, as a browser pane has them.
        const DocumentCharsets sets(fPage.Pane(), outline->fCharSet, outline->fArchCharSet);
        const tova_pix meta = TTree_FirstChild(&outline->fTree, TPageOutline_HeadElement(outline));
        EXPECT_GT(TovaFailEachAllocation([&] { return TPageMaker_HandleHTTPEquiv(Maker(), meta) != 0; },
                                         [&] {
                                             EXPECT_EQ(fDepot->fRefreshDelay, -1);
                                             EXPECT_FALSE(fDepot->fRefreshURL);
                                         }),
                  0);
        EXPECT_EQ(fDepot->fRefreshDelay, 5000);
        EXPECT_EQ(RefreshURL(), row.fURL);
    }
}

TEST_F(PageMakerMetaTest, ExpiryFromMetaData)
{
    const char* date = "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n";
    struct Row {
        const char* fName;
        std::string fHead;
        std::string fHeader;
        uint32_t fPrefs;
        int32_t fSeconds;  // after the receipt; INT32_MIN: no expiry set
        uint32_t fFrom;    // 4 from a max-age, 8 from an Expires
    };
    const Row rows[] = {
        {"Expires counts from the Date header", Meta("Expires", "Sun, 06 Nov 1994 08:50:37 GMT"), date, 0, 60, 8},
        {"an Expires before the Date counts as 0", Meta("Expires", "Sun, 06 Nov 1994 08:00:00 GMT"), date, 0, 0, 8},
        {"an unparsable Expires is the receipt time", Meta("Expires", "0"), "", 0, 0, 8},
        {"max-age counts from the receipt", Meta("Cache-Control", "max-age=120"), "", 0, 120, 4},
        {"an Expires after a max-age is ignored",
         Meta("Cache-Control", "max-age=120") + Meta("Expires", "Sun, 06 Nov 1994 08:50:37 GMT"), date, 0, 120, 4},
        {"a max-age after an Expires replaces it",
         Meta("Expires", "Sun, 06 Nov 1994 08:50:37 GMT") + Meta("Pragma", "max-age=30"), date, 0, 30, 0xC},
        {"an Expires without content is passed over", "<meta http-equiv=Expires>", date, 0, INT32_MIN, 0},
        {"the first Expires wins", Meta("Expires", "0") + Meta("Expires", "Sun, 06 Nov 1994 08:50:37 GMT"), date, 0,
         0, 8},
        {"a header of the same name takes precedence when asked", Meta("Cache-Control", "max-age=120"),
         "Cache-Control: private\r\n", TOVA_PAGEMAKER_PREF_HEADERS_FIRST, INT32_MIN, 0},
        {"without the preference the meta applies", Meta("Cache-Control", "max-age=120"),
         "Cache-Control: private\r\n", 0, 120, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Load(row.fHead, row.fHeader, row.fPrefs);
        const TContentCoreSpec* core = Spec()->fCoreSpec;
        EXPECT_EQ(Spec()->fAttrFlag & 0xCu, row.fFrom);
        if (row.fSeconds == INT32_MIN) {
            EXPECT_EQ(core->fExpiresType, TOVA_CONTENT_EXPIRE_NONE);
            continue;
        }
        EXPECT_EQ(core->fExpiresType, TOVA_CONTENT_EXPIRE_TIME);
        EXPECT_EQ(tova_time_diff_seconds(&core->fExpires, &kReceipt), row.fSeconds);
    }
}

TEST_F(PageMakerMetaTest, CacheFlagsAndRobots)
{
    Load(Meta("pragma", "no-cache") + Meta("Cache-Control", "no-store"));
    EXPECT_EQ(Spec()->fCoreSpec->fFlag & (TOVA_CORESPEC_FLAG_NOCACHE | TOVA_CORESPEC_FLAG_NOSTORE),
              TOVA_CORESPEC_FLAG_NOCACHE | TOVA_CORESPEC_FLAG_NOSTORE);
    struct Row {
        const char* fMeta;
        bool fNoFollow;
    };
    const Row rows[] = {
        {"<meta name=ROBOTS content=\"index, NoFollow\">", true},
        {"<meta name=robots content=\" none \">", true},
        {"<meta name=robots content=noindex>", false},
        {"<meta name=author content=nofollow>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fMeta);
        Load(row.fMeta);
        EXPECT_EQ((fDepot->fFlag & TOVA_DEPOT_NOFOLLOW) != 0, row.fNoFollow);
    }
}

// A pane that turns http-equiv off takes none of it: no refresh, no cache
// directives, no cookie; robots still applies.
TEST_F(PageMakerMetaTest, APaneWithoutHTTPEquivTakesNone)
{
    fPage.Pane()->fPage.fFlags |= TOVA_PANE_FLAG_NO_HTTP_EQUIV;
    Load(Meta("refresh", "0") + Meta("Cache-Control", "no-store, max-age=60") + Meta("Expires", "0") +
         "<meta name=robots content=nofollow>");
    fPage.Pane()->fPage.fFlags &= ~TOVA_PANE_FLAG_NO_HTTP_EQUIV;
    EXPECT_EQ(fDepot->fRefreshDelay, -1);
    EXPECT_EQ(RefreshURL(), "");
    EXPECT_EQ(Spec()->fAttrFlag & 0xCu, 0u);
    EXPECT_EQ(Spec()->fCoreSpec->fFlag & TOVA_CORESPEC_FLAG_NOSTORE, 0u);
    EXPECT_EQ(Spec()->fCoreSpec->fExpiresType, TOVA_CONTENT_EXPIRE_NONE);
    EXPECT_NE(fDepot->fFlag & TOVA_DEPOT_NOFOLLOW, 0u);
    // The same page on a pane that takes it.
    Load(Meta("refresh", "0") + Meta("Cache-Control", "no-store, max-age=60"));
    EXPECT_EQ(fDepot->fRefreshDelay, 0);
    EXPECT_NE(Spec()->fCoreSpec->fFlag & TOVA_CORESPEC_FLAG_NOSTORE, 0u);
}

struct CookieLog {
    std::vector<std::string> fOffered;  // "url text"
    int32_t fAnswer = 0;
};

int32_t RecordCookie(void* store, const char* url, int32_t url_length, const char* text, int32_t length)
{
    auto* log = static_cast<CookieLog*>(store);
    log->fOffered.push_back(std::string(url, size_t(url_length)) + " " + std::string(text, size_t(length)));
    return log->fAnswer;
}

TEST_F(PageMakerMetaTest, ASetCookieGoesToTheNetworksStoreForThePagesURL)
{
    std::unique_ptr<uint8_t[]> browser_space(new uint8_t[sizeof(TBrowser)]());
    auto* browser = reinterpret_cast<TBrowser*>(browser_space.get());
    TBrowserWindow window{};
    window.fBrowser = browser;
    fPage.Pane()->fWindow = &window;
    CookieLog log;
    browser->fMetaCookieProc = RecordCookie;
    browser->fMetaCookieStore = &log;
    // The content text is offered as the page wrote it, references and all:
    // of a meta's content only a refresh's URL is decoded, as every URL is.
    Load(Meta("Set-Cookie", "a=1; path=/") + Meta("set-cookie", "b=2") + Meta("Set-Cookie", "c=&#x41;&amp;"));
    EXPECT_EQ(log.fOffered, std::vector<std::string>({"http://h/page.html a=1; path=/", "http://h/page.html b=2",
                                                      "http://h/page.html c=&#x41;&amp;"}));
    // A store out of memory fails the meta element; a refusal does not.
    TPageOutline* outline = &fPage.Doc()->fOutline;
    const tova_pix meta = TTree_FirstChild(&outline->fTree, TPageOutline_HeadElement(outline));
    log.fAnswer = TOVA_E_GENERIC;
    EXPECT_TRUE(TPageMaker_HandleHTTPEquiv(Maker(), meta));
    log.fAnswer = TOVA_E_NOMEM;
    EXPECT_FALSE(TPageMaker_HandleHTTPEquiv(Maker(), meta));
    fPage.Pane()->fWindow = nullptr;
}

// ---- Progress ---------------------------------------------------------------------------------

int32_t gInnerProgress = -1;

int32_t ReenteringProgress(TPageMaker* self)
{
    gInnerProgress = TPageMaker_Progress(self);
    return 0;
}

TEST_F(PageMakerMetaTest, ProgressGuards)
{
    Load("");
    TPageMakerClass cls;
    PageMaker_Initialize(&cls);
    TPageMaker maker{};
    maker.fNetDoc = fPage.Doc();
    maker.fClass = &cls;
    // No progress slot: finished at once.
    EXPECT_EQ(TPageMaker_Progress(&maker), 1);
    cls.fProgress = ReenteringProgress;
    EXPECT_EQ(TPageMaker_Progress(&maker), 0);
    EXPECT_EQ(gInnerProgress, 0);
    // An unfinished step of a document whose parsing failed is a failure.
    const uint32_t kept = fPage.Doc()->fFlag;
    fPage.Doc()->fFlag = (kept & ~TOVA_NETDOC_STATE_MASK) | TOVA_NETDOC_STATE_FAILED;
    EXPECT_EQ(TPageMaker_Progress(&maker), 3);
    fPage.Doc()->fFlag = kept;
}

// A script run by one pane's step may change a frame's document: that frame's
// page maker waits for a step of its own instead of running inside the first.
TPageMaker* gOtherMaker = nullptr;
int32_t gOtherRuns = 0;

int32_t CountedProgress(TPageMaker*)
{
    ++gOtherRuns;
    return 1;
}

int32_t ProgressThatStepsAnother(TPageMaker*)
{
    gInnerProgress = TPageMaker_Progress(gOtherMaker);
    return 1;
}

TEST_F(PageMakerMetaTest, NoPageMakerOfTheBrowserStepsInsideAnothersStep)
{
    Load("");
    std::unique_ptr<uint8_t[]> window_space(new uint8_t[sizeof(TBrowserWindow)]());
    auto* window = reinterpret_cast<TBrowserWindow*>(window_space.get());
    window->fBrowser = fPage.Browser();
    fPage.Pane()->fWindow = window;
    TPageMakerClass outer_class, inner_class;
    PageMaker_Initialize(&outer_class);
    PageMaker_Initialize(&inner_class);
    outer_class.fProgress = ProgressThatStepsAnother;
    inner_class.fProgress = CountedProgress;
    TPageMaker outer{}, inner{};
    outer.fClass = &outer_class;
    inner.fClass = &inner_class;
    outer.fPane = inner.fPane = fPage.Pane();
    gOtherMaker = &inner;
    gOtherRuns = 0;
    gInnerProgress = -1;
    EXPECT_EQ(TPageMaker_Progress(&outer), 1);
    EXPECT_EQ(gInnerProgress, 0);
    EXPECT_EQ(gOtherRuns, 0);
    EXPECT_EQ(fPage.Browser()->fBrowserFlag & TOVA_BROWSER_IN_PMAKERPROGRESS, 0u);
    // Its own step, later, runs.
    EXPECT_EQ(TPageMaker_Progress(&inner), 1);
    EXPECT_EQ(gOtherRuns, 1);
    fPage.Pane()->fWindow = nullptr;
}

}  // namespace

namespace {

// ---- Change notices ---------------------------------------------------------------------------

int32_t gChangeAnswer = 0;
int32_t gSteps = 0;

int32_t Stepped(TPageMaker*)
{
    ++gSteps;
    return 1;
}
int32_t Inserted(TPageMaker*, tova_pix, tova_pix, tova_pix, tova_pix, int32_t) { return gChangeAnswer; }
int32_t Replaced(TPageMaker*, tova_pix, tova_pix, tova_pix, tova_pix, int32_t) { return gChangeAnswer; }
int32_t Adjacent(TPageMaker*, tova_pix, int32_t, tova_pix, tova_pix, int32_t) { return gChangeAnswer; }
int32_t Removed(TPageMaker*, tova_pix, tova_pix, tova_pix, int32_t) { return gChangeAnswer; }
int32_t Parsed(TPageMaker*, tova_pix, int32_t, tova_pix, void*, const TRequestOrigin*) { return gChangeAnswer; }

// A change the page maker accepted is made at once by a step of its own; one
// it refused, or cannot take, is not. A parsed fragment is made at once only
// while a script runs (the page's own parse makes it otherwise).
TEST_F(PageMakerMetaTest, AnAcceptedChangeIsMadeAtOnce)
{
    TPageMakerClass cls;
    TPageMaker maker{};
    maker.fClass = &cls;
    struct Change {
        const char* fName;
        void (*fInstall)(TPageMakerClass*);
        int32_t (*fRun)(TPageMaker*, tova_bool in_script);
        bool fStepsOutsideScripts;
    };
    const Change changes[] = {
        {"inserted", [](TPageMakerClass* c) { c->fNodesInserted = Inserted; },
         [](TPageMaker* m, tova_bool) { return TPageMaker_NodeInserted(m, 0, 0, 0, 0, 0); }, true},
        {"replaced", [](TPageMakerClass* c) { c->fNodesReplaced = Replaced; },
         [](TPageMaker* m, tova_bool) { return TPageMaker_NodeReplaced(m, 0, 0, 0, 0, 0); }, true},
        {"adjacent", [](TPageMakerClass* c) { c->fAdjacentInserted = Adjacent; },
         [](TPageMaker* m, tova_bool) { return TPageMaker_ElementInsertedAdjacent(m, 0, 0, 0, 0, 0); }, true},
        {"removed", [](TPageMakerClass* c) { c->fNodesRemoved = Removed; },
         [](TPageMaker* m, tova_bool) { return TPageMaker_NodeRemoved(m, 0, 0, 0, 0); }, true},
        {"fragment", [](TPageMakerClass* c) { c->fRangeParsed = Parsed; },
         [](TPageMaker* m, tova_bool in_script) { return TPageMaker_FragmentParsed(m, 0, 0, 0, nullptr, nullptr, in_script); },
         false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.fName);
        for (const tova_bool in_script : {tova_false, tova_true}) {
            SCOPED_TRACE(in_script ? "in a script" : "outside scripts");
            const bool steps = in_script || change.fStepsOutsideScripts;
            PageMaker_Initialize(&cls);
            cls.fProgress = Stepped;
            gSteps = 0;
            EXPECT_EQ(change.fRun(&maker, in_script), TOVA_E_GENERIC) << "a page maker without the operation";
            EXPECT_EQ(gSteps, 0);
            change.fInstall(&cls);
            gChangeAnswer = TOVA_E_NOMEM;
            EXPECT_EQ(change.fRun(&maker, in_script), TOVA_E_NOMEM);
            EXPECT_EQ(gSteps, 0);
            gChangeAnswer = TOVA_E_WOULDBLOCK;
            EXPECT_EQ(change.fRun(&maker, in_script), TOVA_E_WOULDBLOCK);
            EXPECT_EQ(gSteps, 0);
            gChangeAnswer = 0;
            EXPECT_EQ(change.fRun(&maker, in_script), 0);
            EXPECT_EQ(gSteps, steps ? 1 : 0);
        }
    }
}

}  // namespace

namespace {

// ---- Binding --------------------------------------------------------------------------------------

int32_t gResets = 0;
tova_bool gStarts = tova_true;
int32_t gDeleted = 0;

tova_bool Start(TPageMaker*) { return gStarts; }
void Reset(TPageMaker*) { ++gResets; }
int32_t Deleted(TPageMaker*, tova_pix)
{
    ++gDeleted;
    return TOVA_E_NOMEM;
}

// A failed start is undone by the class's tidy and leaves the page maker
// unbound; a tidy unbinds it, after which its notices find no operation.
TEST_F(PageMakerMetaTest, AStartThatFailsOrATidyLeavesThePageMakerUnbound)
{
    Load("");
    TPageMakerClass cls;
    PageMaker_Initialize(&cls);
    cls.fStart = Start;
    cls.fReset = Reset;
    cls.fItemDeleted = Deleted;
    TPageMaker maker{};
    gResets = gDeleted = 0;
    gStarts = tova_false;
    EXPECT_FALSE(TPageMaker_Initialize(&maker, &cls, fPage.Doc(), fPage.Pane()));
    EXPECT_EQ(gResets, 1);
    EXPECT_EQ(maker.fClass, nullptr);
    EXPECT_EQ(maker.fNetDoc, nullptr);
    EXPECT_EQ(TPageMaker_NotifyDeleteItem(&maker, 1), TOVA_E_GENERIC);

    gStarts = tova_true;
    ASSERT_TRUE(TPageMaker_Initialize(&maker, &cls, fPage.Doc(), fPage.Pane()));
    EXPECT_EQ(gResets, 1);
    EXPECT_EQ(TPageMaker_NotifyDeleteItem(&maker, 1), TOVA_E_NOMEM);
    EXPECT_EQ(gDeleted, 1);
    TPageMaker_Tidy(&maker);
    EXPECT_EQ(gResets, 2);
    EXPECT_EQ(maker.fClass, nullptr);
    TPageMaker_Tidy(&maker);
    EXPECT_EQ(gResets, 2);
    EXPECT_EQ(TPageMaker_NotifyDeleteItem(&maker, 1), TOVA_E_GENERIC);
    EXPECT_EQ(gDeleted, 1);
}

}  // namespace
