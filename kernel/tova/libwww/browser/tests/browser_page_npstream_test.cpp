// A registry plug-in class on a page: the embed's own data and the URLs
// its instance asks for, with and without notification, a stream the
// plug-in ends itself, and where the instance lies on its page.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"

namespace {

// What the class's instances did, in order, as one line each.
struct Log {
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, NPError>> asked;  // the request and what the host answered
    const char* requestURL = nullptr;
    const char* requestTarget = nullptr;
    bool destroyInWrite = false;
    bool twice = false;
};
Log gLog;
int gNotifyData = 0;

std::string Tail(const char* url)
{
    const std::string text = url ? url : "";
    return text.substr(text.rfind('/') + 1);
}

NPError New(NPMIMEType, NPP npp, uint16_t, int16_t, char*[], char*[], NPSavedData*)
{
    gLog.lines.push_back("newp");
    const NPNetscapeFuncs* browser = TNSPlugin_BrowserFuncs();
    if (gLog.requestURL) {
        gLog.asked.emplace_back(gLog.requestURL,
                                browser->geturlnotify(npp, gLog.requestURL, gLog.requestTarget, &gNotifyData));
        if (gLog.twice)
            gLog.asked.emplace_back("plain", browser->geturl(npp, gLog.requestURL, nullptr));
    }
    return NPERR_NO_ERROR;
}
NPError Destroy(NPP, NPSavedData**) { return NPERR_NO_ERROR; }
NPError NewStream(NPP, NPMIMEType, NPStream* stream, NPBool, uint16_t*)
{
    gLog.lines.push_back("newstream " + Tail(stream->url) + (stream->notifyData == &gNotifyData ? " +data" : ""));
    return NPERR_NO_ERROR;
}
int32_t Write(NPP npp, NPStream* stream, int32_t, int32_t length, void*)
{
    gLog.lines.push_back("write " + Tail(stream->url) + " " + std::to_string(length));
    if (gLog.destroyInWrite)
        (void)TNSPlugin_BrowserFuncs()->destroystream(npp, stream, 2);
    return length;
}
int32_t WriteReady(NPP, NPStream*) { return 5; }
NPError DestroyStream(NPP, NPStream* stream, NPError reason)
{
    gLog.lines.push_back("destroystream " + Tail(stream->url) + " " + std::to_string(reason));
    return NPERR_NO_ERROR;
}
void URLNotify(NPP, const char* url, NPError reason, void* data)
{
    gLog.lines.push_back("urlnotify " + Tail(url) + " " + std::to_string(reason) + (data == &gNotifyData ? " +data" : ""));
}

NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
void AsFile(NPP, NPStream*, const char*) {}
tova_bool Init(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return tova_true; }
void Fin(TNSPlugin*, tova_pix, TNSPlugin_Class*) {}

constexpr NPPluginFuncs kFuncs = {
    uint16_t(sizeof(NPPluginFuncs)), 0, New, Destroy, SetWindow, NewStream, DestroyStream, AsFile, WriteReady,
    Write, nullptr, nullptr, URLNotify, nullptr, nullptr, nullptr,
};

class BrowserNPStreamTest : public BrowserPageTest {
protected:
    void SetUp() override
    {
        BrowserPageTest::SetUp();
        gLog = Log{};
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
        TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
        TNSPlugin_Class cls{};
        cls.fSize = uint32_t(sizeof(cls));
        cls.fName = String_NewCS("Streams");
        cls.fDescription = String_NewCS("logs its streams");
        cls.fMIMEType = String_NewCS("application/x-director");
        cls.fSuffixes = String_NewCS("dcr");
        cls.fFileOpenName = String_NewCS("");
        cls.fNPPFuncs = kFuncs;
        cls.fClassInitProc = Init;
        cls.fClassFinProc = Fin;
        ASSERT_TRUE(TNSPlugin_RegisterClass(&fBrowser.fPlugins, &cls));
        WriteTempFile("own.dcr", "0123456789AB");
        WriteTempFile("more.dcr", "abcdefg");
    }
    void TearDown() override
    {
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "about:blank", nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
        BrowserPageTest::TearDown();
    }
    void Show(const char* before = "")
    {
        const std::string url = "file://" + WriteTempFile("streams.html",
                                                         std::string("<html><body>") + before +
                                                             "<embed type=application/x-director "
                                                             "src=own.dcr width=20 height=10></body></html>");
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        (void)RunBrowser();
    }
    // The lines about one stream, by the last part of its URL.
    static std::vector<std::string> Of(const std::string& name)
    {
        std::vector<std::string> lines;
        for (const std::string& line : gLog.lines)
            if (line.find(" " + name) != std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST_F(BrowserNPStreamTest, TheEmbedsOwnDataComesInPiecesAndEndsOnce)
{
    Show();
    EXPECT_EQ(gLog.lines.front(), "newp");
    EXPECT_EQ(Of("own.dcr"), (Lines{"newstream own.dcr", "write own.dcr 5", "write own.dcr 5", "write own.dcr 2",
                                    "destroystream own.dcr 0"}))
        << "no notification was asked for";
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0) << "nothing is left waiting";
}

TEST_F(BrowserNPStreamTest, ARequestWithNotificationIsToldBeforeItsStreamOpens)
{
    gLog.requestURL = "more.dcr";
    gLog.twice = true;
    Show();
    EXPECT_EQ(gLog.asked, (std::vector<std::pair<std::string, NPError>>{{"more.dcr", 0}, {"plain", 0}}));
    const Lines more = Of("more.dcr");
    ASSERT_GE(more.size(), 4u);
    // Two streams of the one URL: the notified one first hears of its answer.
    EXPECT_EQ(std::count(more.begin(), more.end(), "urlnotify more.dcr 0 +data"), 1) << "once";
    EXPECT_EQ(more[0], "urlnotify more.dcr 0 +data");
    EXPECT_EQ(more[1], "newstream more.dcr +data");
    EXPECT_EQ(std::count(more.begin(), more.end(), "destroystream more.dcr 0"), 2);
    EXPECT_EQ(std::count(more.begin(), more.end(), "newstream more.dcr"), 1) << "the plain request";
}

TEST_F(BrowserNPStreamTest, RequestsThatMakeNoStream)
{
    const struct {
        const char* fName;
        const char* fURL;
        const char* fTarget;
        NPError fAnswer;
    } rows[] = {
        {"a script URL without a target", "JavaScript:alert(1)", nullptr, NPERR_GENERIC_ERROR},
        {"a navigation of a named target", "more.dcr", "elsewhere", NPERR_NO_ERROR},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        gLog = Log{};
        gLog.requestURL = row.fURL;
        gLog.requestTarget = row.fTarget;
        Show();
        ASSERT_EQ(gLog.asked.size(), 1u);
        EXPECT_EQ(gLog.asked[0].second, row.fAnswer);
        for (const std::string& line : gLog.lines)
            EXPECT_EQ(line.find("urlnotify"), std::string::npos) << "never told: " << line;
    }
}

TEST_F(BrowserNPStreamTest, AStreamThePlugInEndsGetsNothingMore)
{
    gLog.destroyInWrite = true;
    Show();
    EXPECT_EQ(Of("own.dcr"), (Lines{"newstream own.dcr", "write own.dcr 5"}))
        << "no more data and no destroystream after the plug-in ended it";
}

TEST_F(BrowserNPStreamTest, TheInstanceKnowsItsEmbedAndItsPlaceOnThePage)
{
    Show("<div style=\"height:30px\">above</div>");
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    const tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    ASSERT_NE(embed, tova_pix_nil);
    const TPageEmbed record = TPageDepot_ReadEmbed(depot, embed);
    const tova_pix instance = record.fPluginPix;
    ASSERT_NE(instance, tova_pix_nil) << "the embed names its instance";
    EXPECT_EQ(TNSPlugin_ReadInstance(&fBrowser.fPlugins, instance).fPageEmbedPix, embed) << "and it its embed";
    EXPECT_FALSE(record.fEmbedFlag & TOVA_PAGEEMBED_FLAG_PENDING) << "confirmed";

    TRect rect{};
    ASSERT_TRUE(TNSPlugin_InstanceDocRect(&fBrowser.fPlugins, instance, &rect, nullptr));
    EXPECT_EQ(rect.fWidth, 20);
    EXPECT_EQ(rect.fHeight, 10);
    EXPECT_GE(rect.fY, 30) << "below the block above it";
    const struct {
        const char* fName;
        TRect fRect;
        bool fVisible;
    } rows[] = {
        {"the whole view", TRect{}, true},
        {"a rectangle over it", TRect{rect.fX + 5, rect.fY + 5, 2, 2}, true},
        {"a rectangle beside it", TRect{rect.fX + rect.fWidth, rect.fY, 5, 5}, false},
        {"a rectangle above it", TRect{rect.fX, 0, 20, rect.fY}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const bool whole = row.fRect.fWidth == 0;
        EXPECT_EQ(bool(TNSPlugin_VisibleRect(depot, 0, instance, whole ? nullptr : &row.fRect)), row.fVisible);
    }
    EXPECT_FALSE(TNSPlugin_VisibleRect(depot, 0, tova_pix_nil, nullptr));

    // What the plug-in asks through its NPP while the host holds it.
    TNSPlugin_LockView view{};
    ASSERT_TRUE(TNSPlugin_LockInstance(&fBrowser.fPlugins, instance, tova_pix_nil, &view));
    TRect asked{};
    EXPECT_TRUE(TNPNFunc_InstanceDocRect(view.fNPP, &asked));
    EXPECT_TRUE(TRect_IsEqual(&asked, &rect));
    int32_t kind[2] = {}, value[2] = {}, origin[2] = {};
    TNPNFunc_GetEmbedStyleSize(view.fNPP, &kind[0], &value[0], &origin[0], &kind[1], &value[1], &origin[1]);
    EXPECT_EQ(kind[0], 2);
    EXPECT_EQ(value[0], 20);
    EXPECT_EQ(kind[1], 2);
    EXPECT_EQ(value[1], 10);
    TNSPlugin_RequestFocus(view.fNPP, 7, 9);
    TNSPlugin_UnlockInstance(&fBrowser.fPlugins, instance, tova_pix_nil, &view);
    const TNSPlugin_Instance focused = TNSPlugin_ReadInstance(&fBrowser.fPlugins, instance);
    EXPECT_TRUE(focused.fFlags & TOVA_NSPI_WANTS_FOCUS);
    EXPECT_EQ(focused.fFocusItem, 7u);
    EXPECT_EQ(focused.fFocusData, 9u);
}

TEST(NSPluginKeys, AKeyRecordAsThePlugInReadsIt)
{
    const struct {
        const char* fName;
        int32_t fType, fKeyCode, fChar;
        int32_t fKey, fCharacter;
    } rows[] = {
        {"a character", 26, 0x10026, 'a', 'a', 'a'},
        {"a key", 1, 0x10026, 'x', 0x26, 0},
        {"enter", 1, 0x1000A, 0, 13, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TPageEvent event{};
        event.fType = row.fType;
        event.fKeyCode = row.fKeyCode;
        event.fChar = row.fChar;
        event.fModifiers = 4;
        int32_t key = -1, character = -1, modifiers = -1;
        TNSPlugin_TranslateKeyEvent(0, &event, &key, &character, &modifiers);
        EXPECT_EQ(key, row.fKey);
        EXPECT_EQ(character, row.fCharacter);
        EXPECT_EQ(modifiers, 4);
    }
}

}  // namespace
