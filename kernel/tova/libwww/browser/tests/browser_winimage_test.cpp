// The pane operations on a page's pictures (counting those to pick, loading
// one left unloaded, the image-select mode), on its content and forms, and
// the target of the next action event; on pages served over HTTP.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libplate/pltypes.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winimage.h"
#include "tova/libwww/browser/tova_depot_event.h"
#include "tova/libwww/browser/tova_depot_image.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_layout.h"

// Of the page parts, whose header's records clash with the depot's.
TPageDepotClass* TBrowser_PageDepotClass(TBrowser* browser);

namespace {

void PaneSize(void*, int32_t* width, int32_t* height)
{
    *width = 240;
    *height = 320;
}
uintptr_t MakeFont(void*, const TPageFontEntry*, int32_t, const char*, int32_t, const TStyleFontKey*, int32_t)
{
    return 0x1000;
}
void ReleaseFont(void*, uintptr_t) {}
void Metrics(void*, uintptr_t, int32_t out[5])
{
    const int32_t m[5] = {10, 2, 12, 5, 13};
    for (int32_t i = 0; i < 5; ++i) out[i] = m[i];
}
tova_bool NoWidthTable(void*, uintptr_t, int32_t, int16_t*) { return tova_false; }
int32_t Measure(void*, uintptr_t, const char*, int32_t length, int32_t) { return 7 * length; }

std::string Text(TFixedString url)
{
    if (!url) return "";
    TURLStringText text(url);
    return std::string(text.Text(), size_t(text.Length()));
}

class WinImageTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        fFonts.Install(&fBrowser, {nullptr, MakeFont, ReleaseFont, Metrics, NoWidthTable, Measure, nullptr});
        fDisplay[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(PaneSize);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, fDisplay);
        TBrowserPane_AttachHostPane(&fBrowser, fRoot, this);
        TBrowser_SetWakeUpCallback(&fBrowser, [](void* self) { ++static_cast<WinImageTest*>(self)->fWakeUps; }, this);
        TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    }
    void TearDown() override
    {
        TBrowserPane_ForgetHostPane(this);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, static_cast<void* const*>(nullptr));
        BrowserWithWindowTest::TearDown();
    }
    // Steps the browser, the host answering every command with its defaults, until it rests.
    void Run()
    {
        for (int32_t step = 0; step < 400; ++step) {
            const int32_t wait = TBrowser_AllProgress(&fBrowser);
            bool answered = false;
            while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
                TBrowserReply reply{};
                TBrowserReply_Initialize(&reply, command);
                (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
                TBrowser_CommandDrop(&fBrowser, command);
                answered = true;
            }
            if (!answered && wait != 0 && TBrowser_NumOfProgressingWindows(&fBrowser) == 0) break;
        }
    }
    // Shows the server's page; the pictures its options turn off stay unloaded.
    bool Show(TovaTestPageServer& server, const std::string& path, uint32_t options_off = 0)
    {
        fRoot->fPage.fOptions |= options_off;
        const bool asked = TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL(path).c_str(), nullptr, 0x2000, -1) == 1;
        auto shown = [&] {
            return fRoot->fPageContent && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) &&
                   Text(TContent_URL(fRoot->fPageContent)) == server.URL(path);
        };
        for (int i = 0; asked && i < 500 && !shown(); ++i) {
            Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Run();
        fRoot->fPage.fOptions &= ~options_off;
        return asked && shown();
    }
    // Steps until the server has read `count` requests (or a while has passed).
    void RunUntilRequests(TovaTestPageServer& server, size_t count)
    {
        for (int i = 0; i < 300 && server.Requests().size() < count; ++i) {
            Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 20; ++i) {
            Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Whether the server was asked for the path.
    static bool Asked(TovaTestPageServer& server, const std::string& path)
    {
        for (const std::string& request : server.Requests())
            if (request.rfind("GET " + path + " ", 0) == 0) return true;
        return false;
    }
    TPageDepot* Depot() { return TBrowserPane_PageDepot(fRoot); }
    // The first page image of the picture whose URL ends in the name.
    tova_pix PageImageOf(const std::string& name)
    {
        TPageDepot* depot = Depot();
        for (tova_pix p = depot && depot->fInclusionRoot ? TTree_FirstChild(&depot->fTree, depot->fInclusionRoot)
                                                         : tova_pix_nil;
             p; p = TTree_Next(&depot->fTree, p)) {
            if (TPageDepot_InclusionType(depot, p) != TOVA_PAGEINCL_TYPE_IMAGE) continue;
            const std::string url = Text(TTree_ReadItem<TPageInclusion>(&depot->fTree, p).fURL);
            if (url.size() >= name.size() && url.compare(url.size() - name.size(), name.size(), name) == 0)
                if (const tova_pix first = TTree_FirstChild(&depot->fTree, p)) return first;
        }
        return tova_pix_nil;
    }
    // The middle of where the picture's page image lies in the pane.
    bool MiddleOf(const std::string& name, int32_t* x, int32_t* y)
    {
        TRect rect{};
        const tova_pix image = PageImageOf(name);
        if (!image || !TPageDepot_ImageEntryRect(Depot(), image, &rect)) return false;
        *x = rect.fX + rect.fWidth / 2;
        *y = rect.fY + rect.fHeight / 2;
        return true;
    }

    PageFonts fFonts;
    void* fDisplay[69] = {};
    int32_t fWakeUps = 0;
};

std::string GifText(int32_t w, int32_t h)
{
    const Bytes gif = Gif(w, h, 1, 0);
    return std::string(gif.begin(), gif.end());
}

// A page whose pictures were all left unloaded: pointing at one loads just
// that one, by the kind of box under the point, unless the flags leave that
// kind out; where nothing is shown the page's own background is loaded.
TEST_F(WinImageTest, PointingAtAPictureLeftUnloadedLoadsThatOneOnly)
{
    struct Row {
        const char* name;
        const char* at;      // the picture whose place is pointed at, "" a place of no picture
        uint32_t flags;
        const char* loaded;  // "" none
    } rows[] = {
        {"an inline picture", "/a.gif", 0, "/a.gif"},
        {"an inline picture left out: its box's background", "/a.gif", kPaneImage_NoInline, "/d.gif"},
        {"a box's background", "/d.gif", 0, "/d.gif"},
        {"backgrounds left out", "/d.gif", kPaneImage_NoBackground, ""},
        {"nothing under the point: the page's background", "", 0, "/bg.gif"},
    };
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TovaTestPageServer server({{"/a.gif", GifText(20, 10)},
                                   {"/d.gif", GifText(4, 4)},
                                   {"/bg.gif", GifText(4, 4)},
                                   {"/p" + std::to_string(n),
                                    "<html><body style='background-image:url(bg.gif)'>"
                                    "<div style='background-image:url(d.gif);height:60px'>"
                                    "<img src=a.gif width=20 height=10></div>"
                                    "<p>text</p></body></html>"}});
        ASSERT_TRUE(Show(server, "/p" + std::to_string(n++), 0x7));
        ASSERT_EQ(server.Requests().size(), 1u) << "no picture is loaded with the page";
        int32_t x = 200, y = 300;
        if (*row.at) {
            ASSERT_TRUE(MiddleOf(row.at, &x, &y));
        }
        if (std::string(row.at) == "/d.gif") x = 200;  // beside the inline picture
        const int32_t wakes = fWakeUps;
        const int32_t loaded = TBrowser_PaneLoadImage(&fBrowser, fRoot, x, y, row.flags);
        EXPECT_EQ(loaded, *row.loaded ? 1 : 0);
        EXPECT_EQ(fWakeUps > wakes, *row.loaded != 0) << "the host is woken for a load";
        RunUntilRequests(server, *row.loaded ? 2 : 1);
        EXPECT_EQ(server.Requests().size(), *row.loaded ? 2u : 1u);
        if (*row.loaded) {
            EXPECT_TRUE(Asked(server, row.loaded));
        }
    }
    EXPECT_EQ(TBrowser_PaneLoadImage(&fBrowser, nullptr, 0, 0, 0), 0);
}

}  // namespace
