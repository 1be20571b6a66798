// A page's embed shown by a plug-in class of the registry: the page comes
// from a loopback server, the instance gets the embed's data as a stream in
// pieces, byte for byte, and paints its box in the embed window the host
// made for it over the page.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "history/history_pages.h"
#include "tova/libinet/content/tova_content.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/window.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tests/nsplugin_class_support.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kPaint = 0x00FF00;  // the same in either channel order
constexpr int32_t kPiece = 700;         // what the plug-in is ready for at a time

// What the test class's instances were handed.
struct Seen {
    int news = 0;
    uint16_t mode = 0;
    std::vector<std::string> names;
    std::string type;
    std::string data;
    std::vector<int32_t> writes;
    int32_t streamEnd = -1;
    std::string streamURL;
    std::vector<int> destroyReasons;
    int paints = 0;
    int destroys = 0;
    TRect painted{};
    int pagePaints = 0;  // paints in the page's coordinates rather than the window's
    void* window = nullptr;
    int fromStreamContent = 0;  // writes of a stream read through a stream content
};
Seen gSeen;

NPError New(NPMIMEType type, NPP, uint16_t mode, int16_t argc, char* argn[], char*[], NPSavedData*)
{
    ++gSeen.news;
    gSeen.mode = mode;
    gSeen.type = type ? type : "";
    for (int16_t i = 0; i < argc; ++i)
        gSeen.names.emplace_back(argn[i] ? argn[i] : "");
    return NPERR_NO_ERROR;
}
NPError Destroy(NPP, NPSavedData**)
{
    ++gSeen.destroys;
    return NPERR_NO_ERROR;
}
NPError NewStream(NPP, NPMIMEType, NPStream* stream, NPBool, uint16_t*)
{
    gSeen.streamEnd = int32_t(stream->end);
    gSeen.streamURL = stream->url ? stream->url : "";
    return NPERR_NO_ERROR;
}
int32_t WriteReady(NPP, NPStream*) { return kPiece; }
int32_t Write(NPP npp, NPStream* stream, int32_t offset, int32_t length, void* data)
{
    if (TNPNFunc_StreamStreamContent(npp, stream))
        ++gSeen.fromStreamContent;
    EXPECT_EQ(offset, int32_t(gSeen.data.size())) << "pieces come in order";
    gSeen.data.append(static_cast<const char*>(data), size_t(length));
    gSeen.writes.push_back(length);
    return length;
}
NPError DestroyStream(NPP, NPStream*, NPError reason)
{
    gSeen.destroyReasons.push_back(reason);
    return NPERR_NO_ERROR;
}
int16_t Event(NPP npp, void* event)
{
    const auto* aws = static_cast<const TAWSEvent*>(event);
    if (aws->fType != TOVA_AWSEVENT_PAINT)
        return 0;
    ++gSeen.paints;
    gSeen.painted = aws->fRect;
    if (aws->fRect.fX != 0 || aws->fRect.fY != 0)
        ++gSeen.pagePaints;
    gSeen.window = TNPNFunc_EmbedWindow(npp);
    TBrowserPane_FillRect(TNPNFunc_InstancePane(npp), aws->fUserData, &aws->fRect, kPaint);
    return 1;
}

NPError SetWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
void AsFile(NPP, NPStream*, const char*) {}

constexpr NPPluginFuncs kFuncs = {
    uint16_t(sizeof(NPPluginFuncs)), 0, New, Destroy, SetWindow, NewStream, DestroyStream, AsFile, WriteReady,
    Write, nullptr, Event, nullptr, nullptr, nullptr, nullptr,
};

class PluginEmbedTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        gSeen = Seen{};
        TNSPlugin_Class cls =
            PluginClassRecord("Test viewer", "draws its box", "application/x-director", "dcr", "Test (*.dcr)", nullptr);
        cls.fNPPFuncs = kFuncs;
        cls.fFlags = fClassFlags;
        ASSERT_TRUE(TNSPlugin_RegisterClass(Registry(), &cls));
    }
    static TNSPlugin* Registry() { return TBrowser_PluginRegistry(GetGlueBrowser()); }
    uint32_t fClassFlags = 0;
};

TEST_F(PluginEmbedTest, AnEmbedsInstanceGetsItsDataInPiecesAndPaintsItsBox)
{
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += char(i * 7 + 3);
    TovaTestPageServer server(
        {{"/page", "<html><body bgcolor=white><p>before</p>"
                   "<embed type=application/x-director src=movie.dcr width=60 height=40></body></html>"},
         {"/movie.dcr", data}});
    SetLocation(server.URL("/page").c_str());
    ASSERT_TRUE(SettleBrowser());

    EXPECT_EQ(gSeen.news, 1);
    EXPECT_EQ(gSeen.mode, NP_EMBED);
    EXPECT_EQ(gSeen.type, "application/x-director") << "the class's first type";
    EXPECT_EQ(gSeen.names, (std::vector<std::string>{"type", "src", "width", "height"}));
    EXPECT_EQ(gSeen.streamURL, server.URL("/movie.dcr"));
    EXPECT_EQ(gSeen.streamEnd, int32_t(data.size()));
    EXPECT_TRUE(gSeen.data == data) << "the stream's bytes are the file's";
    ASSERT_FALSE(gSeen.writes.empty());
    for (int32_t length : gSeen.writes)
        EXPECT_LE(length, kPiece) << "never more than the plug-in is ready for";
    EXPECT_EQ(gSeen.destroyReasons, std::vector<int>{0}) << "ended once, as done";

    // The host's window lies on the embed's box and the plug-in paints it whole.
    ASSERT_GT(gSeen.paints, 0);
    ASSERT_NE(gSeen.window, nullptr) << "the host made the instance a window";
    EXPECT_EQ(std::pair(gSeen.painted.fWidth, gSeen.painted.fHeight), std::pair(60, 40));
    EXPECT_EQ(gSeen.pagePaints, 0) << "the window paints it, not the page under it";
    const THostWindow window = static_cast<TEmbedWindow*>(gSeen.window)->window;
    ASSERT_TRUE(plat::WindowIsVisible(window)) << "shown as the page was drawn";
    const plat::gfx::Surface* surface = plat::gfx::WindowSurface(window);
    ASSERT_NE(surface, nullptr);
    (void)plat::gfx::WritePng(*surface, {0, 0, surface->width(), surface->height()},
                              ::testing::TempDir() + TempName("pluginembed") + ".png");
    const plat::Rect at = plat::gfx::WindowSurfaceRect(window);
    EXPECT_EQ(std::pair(at.width(), at.height()), std::pair(60, 40));
    const plat::Rect pane = plat::gfx::WindowSurfaceRect(GetGlueBrowserWindow()->fPane);
    EXPECT_GT(at.top, pane.top) << "below the text before it";
    const int32_t y = at.top + at.height() / 2;
    EXPECT_EQ(surface->pixel(at.left + at.width() / 2, y) & 0xFFFFFF, kPaint) << "the box's middle";
    EXPECT_EQ(surface->pixel(at.right + 2, y) & 0xFFFFFF, 0xFFFFFFu) << "beside the box the page's background";

    // Another page ends the instance with its page.
    SetLocation(server.URL("/none").c_str());
    ASSERT_TRUE(SettleBrowser());
    EXPECT_EQ(gSeen.destroys, 1);
}

// The plug-in window's key and mouse rules go by what its instance shows,
// not by the page the embed is on.
TEST_F(PluginEmbedTest, TheWindowsContentTypeIsItsInstancesNotThePages)
{
    TovaTestPageServer server(
        {{"/page", "<html><body><embed type=application/x-director src=movie.dcr width=60 height=40></body></html>"},
         {"/movie.dcr", std::string(100, 'm')}});
    SetLocation(server.URL("/page").c_str());
    ASSERT_TRUE(SettleBrowser());
    ASSERT_NE(gSeen.window, nullptr);
    auto* window = static_cast<TEmbedWindow*>(gSeen.window);
    TEmbedHost host{};
    EmbedWnd_FillHost(GetBrowserGlue(), &host);
    constexpr int32_t kDirector = 47;  // application/x-director
    EXPECT_NE(TContent_ContentType(TBrowser_PaneContent(GetGlueBrowser(), GetGlueBrowserRootPane())), kDirector);
    EXPECT_EQ(host.contentType(host.user, window), kDirector);
}

// A class that reads its streams through stream contents reads a whole
// page's own data as it stands: that content is the pane's.
class PluginStreamContentTest : public PluginEmbedTest {
protected:
    void SetUp() override
    {
        fClassFlags = TOVA_NSPLUGINCLASS_STREAMCONTENT;
        PluginEmbedTest::SetUp();
    }
};

TEST_F(PluginStreamContentTest, OnlyAnEmbedsDataComesThroughAStreamContent)
{
    TovaTestPageServer server({{"/page", "<html><body><embed type=application/x-director src=a.dcr></body></html>"},
                               {"/a.dcr", std::string(300, 'e')},
                               {"/movie.dcr", std::string(500, 'm')}});
    SetLocation(server.URL("/page").c_str());
    ASSERT_TRUE(SettleBrowser());
    EXPECT_EQ(gSeen.data, std::string(300, 'e'));
    EXPECT_GT(gSeen.fromStreamContent, 0) << "an embed's data";
    gSeen = Seen{};
    SetLocation(server.URL("/movie.dcr").c_str());
    ASSERT_TRUE(SettleBrowser());
    EXPECT_EQ(gSeen.mode, NP_FULL);
    EXPECT_EQ(gSeen.data, std::string(500, 'm'));
    EXPECT_EQ(gSeen.fromStreamContent, 0) << "a whole page's data";
}

// Content a plug-in shows, opened by its own URL, is the whole page: the
// instance runs full-page and its window covers the view from its corner.
TEST_F(PluginEmbedTest, ContentOpenedByItsURLFillsTheView)
{
    TovaTestPageServer server({{"/movie.dcr", std::string(500, 'm')}});
    SetLocation(server.URL("/movie.dcr").c_str());
    ASSERT_TRUE(SettleBrowser());

    EXPECT_EQ(gSeen.news, 1);
    EXPECT_EQ(gSeen.mode, NP_FULL);
    EXPECT_EQ(gSeen.data.size(), 500u) << "the page's own URL feeds it";
    ASSERT_NE(gSeen.window, nullptr);
    const THostWindow window = static_cast<TEmbedWindow*>(gSeen.window)->window;
    const TPageLayout* layout = TBrowserPane_PageLayout(GetGlueBrowserRootPane());
    ASSERT_NE(layout, nullptr);
    const plat::Rect at = plat::gfx::WindowSurfaceRect(window);
    const plat::Rect pane = plat::gfx::WindowSurfaceRect(GetGlueBrowserWindow()->fPane);
    EXPECT_EQ(std::pair(at.width(), at.height()), std::pair(layout->fViewWidth, layout->fViewHeight));
    EXPECT_GT(at.height(), 150) << "not the default box";
    EXPECT_EQ(std::pair(at.left, at.top), std::pair(pane.left, pane.top));
}

}  // namespace
