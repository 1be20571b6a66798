// Content capture: a page twice as tall as the screen in one bitmap, the
// capture inside a host window with its scrolling, and the card and mail
// pieces the renderers use.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/content/sk3atx_Capture.h"
#include "application/win32/sk3atx/content/sk3atx_CardRender.h"
#include "application/win32/sk3atx/content/sk3atx_MailRender.h"
#include "outside/flashlite3/flashlite3.h"
#include "package/brek/brek_errorpages.h"
#include "package/brek/brek_mailbox.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/package/tova_nxmailviewer.h"
#include "package/brek/brek_pdf.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/window.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_save.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace gfx = plat::gfx;

// Colour values here keep red in the low byte and blue in the high one, so the pixel checks
// further down go through RgbFromColorRef before they compare.
constexpr gfx::ColorRef kRed = 0x0000FF;
constexpr gfx::ColorRef kBlue = 0xFF0000;
constexpr int32_t kScreenHeight = 320;

// The page machinery's drawing: the first screen red, the rest blue, so a
// bitmap shows whether it holds the whole page.
const TPaneCoreProcs* gSavedCore = nullptr;
// This table is handed over by address, so it has to live as long as it is installed. SetUp fills
// it and TearDown takes it out again.
TPaneCoreProcs gTwoColourCore;

// Both fills are wider than the 240 pixel picture and together reach below its 640 rows, so the
// only edge in it is at y = 320. A bitmap of just the first screen would hold no blue at all.
void PaintTwoColours(CPane*, gfx::DrawContext* dc, const TRect*)
{
    gfx::FillRect(*dc, {0, 0, 4096, kScreenHeight}, kRed);
    gfx::FillRect(*dc, {0, kScreenHeight, 4096, 16384}, kBlue);
}

// Gives each capture test a browser whose panes are painted by PaintTwoColours, and drives capture
// without real time: a test shows a page, asks for a capture, then calls Step once for each timer
// tick it wants. Captures inside a host window go through StartCapture instead, where an empty
// variant ends the capture.
class CaptureTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // The captured pages are loads that fail, drawn here by hand: no
        // error page may take their place.
        BrekErrorPages_Stop(OperatorGlue_Get());
        // The current table is copied whole, so each procedure except fPaint stays as it was. What
        // the second call returns is kept for TearDown to put back.
        gTwoColourCore = *CPane_SetCoreProcs(nullptr);
        gTwoColourCore.fPaint = PaintTwoColours;
        gSavedCore = CPane_SetCoreProcs(&gTwoColourCore);
    }
    void TearDown() override
    {
        (void)CPane_SetCoreProcs(gSavedCore);
        // A zeroed variant names no window and ends whatever capture the test left open. This
        // comes before the host window is destroyed, since a capture may still be showing in it.
        TAbiVariant none{};
        (void)StartCapture(&none);
        // Tests that never called HostWindow leave fHost at 0 and have nothing to destroy.
        if (fHost)
            (void)plat::WindowDestroy(fHost);
        // The viewer that EachContentKindHasItsCapture installs is a local of that test and no
        // longer exists by now, so the glue must not keep its address.
        OperatorGlue_SetPDFViewer(nullptr);
        BrowserTest::TearDown();
    }
    // Calls the timer handler directly, so one call is exactly one capture step and tests can
    // count steps instead of waiting.
    static void Step() { CBrowserWnd_OnTimer(kBrowserTimer_Capture); }
    // Loads a page into the active window and lets it complete.
    void ShowPage(const char* url, int32_t type)
    {
        // The type is set by hand, and only after the load has run out, because a load that fails
        // brings none of its own. Type 0 stands for an ordinary page in these tests.
        CBrowserWnd_SetLocation(url, 0);
        BrowserTest_RunUntilIdle();
        TBrowserPane_SetContentType(GetGlueBrowserRootPane(), type);
    }
    // The page is shown at 100%, its pane the screen, and its capture asked for.
    void CaptureTallPage(int32_t* bitmap, int32_t* task)
    {
        ShowPage("http://pages.test/tall", 0);
        const THostRect screen{0, 0, 240, kScreenHeight};
        HostWnd_SetRect(GetGlueBrowserWindow()->fPane, &screen);
        // A failed ASSERT leaves only this helper, not the test that called it, so callers check
        // Capture_Tasks() themselves before they use it.
        ASSERT_EQ(GetContentsCapture(bitmap, "http://pages.test/tall", task), 0);
    }
    THostWindow HostWindow()
    {
        plat::CreateInfo info;
        info.className = "Sk3AtxTestHost";
        info.rect = plat::Rect{0, 0, 240, 320};
        info.visible = true;
        fHost = plat::WindowCreate(info);
        return fHost;
    }
    // Wraps the window handle as the 32-bit integer variant StartCapture takes. The zeroed variant
    // the tests call "none" is its counterpart and ends a capture.
    static TAbiVariant Window(THostWindow window)
    {
        TAbiVariant v{};
        v.fVt = TABI_VT_I4;
        v.fLong = static_cast<int32_t>(window);
        return v;
    }
    THostWindow fHost = 0;
};

TEST_F(CaptureTest, APageTwiceAsTallAsTheScreenIsOneBitmap)
{
    int32_t bitmap = 0;
    int32_t task = -1;
    CaptureTallPage(&bitmap, &task);
    EXPECT_EQ(task, 0);
    // While it runs no second task is taken.
    int32_t other = 0, otherTask = 0;
    // The refusal is result 23, and the task already under way is left alone, as the checks after
    // it show.
    EXPECT_EQ(GetContentsCapture(&other, "http://pages.test/x", &otherTask), 23);
    // The first load lays the page out twice as tall as the screen.
    ASSERT_NE(Capture_Tasks(), nullptr);
    EXPECT_EQ(Capture_Tasks()->fCountdown, kCapture_Countdown);
    EXPECT_EQ(Capture_Tasks()->fRendered, 0);
    // The failed load gives the page no height, so one is written into the capture window's own
    // root pane before the first step: 2 * 320 = 640 rows. It must be there before the step that
    // renders, since the picture's height is taken from it.
    Capture_Tasks()->fWindow->fCoreWindow->fRootPane.fScrollExtentY = 2 * kScreenHeight;
    // The picture is copied on the eighth step after the one that rendered it.
    int32_t rendered = -1, copied = -1;
    // The bound of 20 keeps a task that never ends from hanging the test. Pending work runs before
    // each step, so a step meets a load that has already settled.
    for (int32_t i = 0; i < 20 && Capture_Tasks(); ++i) {
        BrowserTest_RunUntilIdle();
        Step();
        // The first step that leaves the task rendered is noted, and then the one after which the
        // list is empty. If rendering came on step 2, the task would have to be gone after step
        // 10. A task that ends without being seen rendered leaves -1 here and fails the check
        // below.
        if (rendered < 0 && Capture_Tasks() && Capture_Tasks()->fRendered)
            rendered = i;
        if (!Capture_Tasks())
            copied = i;
    }
    ASSERT_EQ(Capture_Tasks(), nullptr);
    ASSERT_GE(rendered, 0);
    EXPECT_EQ(copied - rendered, 8);
    ASSERT_EQ(host.Of(16).size(), 1u);
    // The first argument of event 16 is the result: 0 for a picture, 5 in the test below where
    // none comes.
    EXPECT_EQ(host.Of(16)[0].args, (std::vector<std::string>{"0", "0"}));
    gfx::Surface* picture = CaptureBitmap_Surface(bitmap);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 240);
    EXPECT_EQ(picture->height(), 2 * kScreenHeight);
    EXPECT_EQ(picture->pixel(10, 10), gfx::RgbFromColorRef(kRed));
    // Row 639 is the last one. Blue there shows that the part below the screen was drawn too, not
    // merely given room in the bitmap.
    EXPECT_EQ(picture->pixel(10, 2 * kScreenHeight - 1), gfx::RgbFromColorRef(kBlue));
    // The finished bitmap belongs to whoever asked for it and stays until it is deleted by its
    // handle.
    CaptureBitmap_Delete(bitmap);
    EXPECT_EQ(CaptureBitmap_Surface(bitmap), nullptr) << "a freed handle finds nothing";
    // The next request gets the next id.
    ASSERT_EQ(GetContentsCapture(&bitmap, "http://pages.test/short", &task), 0);
    EXPECT_EQ(task, 1);
}

// A page that claims a height past any picture is not copied at that height.
TEST_F(CaptureTest, AnEndlessPageHeightEndsTheTask)
{
    int32_t bitmap = 0;
    int32_t task = -1;
    CaptureTallPage(&bitmap, &task);
    ASSERT_NE(Capture_Tasks(), nullptr);
    // This is 255 short of the largest int32_t, so even adding one screen of 320 to it would
    // overflow. The task has to end by itself within the 20 steps.
    Capture_Tasks()->fWindow->fCoreWindow->fRootPane.fScrollExtentY = 0x7FFFFF00;
    for (int32_t i = 0; i < 20 && Capture_Tasks(); ++i) {
        BrowserTest_RunUntilIdle();
        Step();
    }
    EXPECT_EQ(Capture_Tasks(), nullptr);
    ASSERT_EQ(host.Of(16).size(), 1u);
    EXPECT_EQ(host.Of(16)[0].args.at(0), "5") << "no picture comes";
}

// While the snippet-card viewer holds a card, the card is what is captured.
TEST_F(CaptureTest, WhileACardIsHeldTheViewerRendersIt)
{
    // The card is put into the viewer by hand: the flag and the address are all the capture needs
    // to choose the viewer over the page.
    CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
    viewer->fHoldsCard = 1;
    std::snprintf(viewer->fLocation, sizeof viewer->fLocation, "http://cards.test/held");
    int32_t bitmap = 0, task = -1;
    // The address asked for differs from the held one on purpose, so the check on fURL shows that
    // the task took the card's address and not the request's.
    ASSERT_EQ(GetContentsCapture(&bitmap, "http://pages.test/other", &task), 0);
    ASSERT_NE(Capture_Tasks(), nullptr);
    EXPECT_EQ(Capture_Tasks()->fViewerMode, 1);
    EXPECT_EQ(Capture_Tasks()->fWindow->fKind, kGlueWindow_HiddenViewer);
    EXPECT_STREQ(KernelText_Get(&Capture_Tasks()->fURL), "http://cards.test/held");
    for (int32_t i = 0; i < 20 && Capture_Tasks(); ++i) {
        BrowserTest_RunUntilIdle();
        Step();
    }
    ASSERT_EQ(host.Of(16).size(), 1u);
    EXPECT_EQ(host.Of(16)[0].args.at(0), "0");
    EXPECT_NE(CaptureBitmap_Surface(bitmap), nullptr);
    CaptureBitmap_Delete(bitmap);
    // The flag lives in the glue's viewer and not in the test, so it is taken back here.
    viewer->fHoldsCard = 0;
}

TEST_F(CaptureTest, ARequestForAPDFThatIsNotShownIs30)
{
    ShowPage("http://pages.test/a.pdf", TOVA_MIMEID_PDF);
    int32_t bitmap = 0, task = 0;
    // The refusal comes at the request itself: no task is queued, so no event would follow later.
    EXPECT_EQ(GetContentsCapture(&bitmap, "http://pages.test/a.pdf", &task), 30);
    EXPECT_EQ(Capture_Tasks(), nullptr);
}

TEST_F(CaptureTest, ACloseRequestDropsEveryTask)
{
    ShowPage("http://pages.test/a", 0);
    int32_t bitmap = 0, task = 0;
    ASSERT_EQ(GetContentsCapture(&bitmap, "http://pages.test/a", &task), 0);
    // The request is a flag that the next step acts on. That step drops the tasks, sends no event
    // 16 for them and clears the flag, so a later capture is not dropped as well.
    GetBrowserGlue()->fCloseRequest = 1;
    Step();
    EXPECT_EQ(Capture_Tasks(), nullptr);
    EXPECT_TRUE(host.Of(16).empty());
    EXPECT_EQ(GetBrowserGlue()->fCloseRequest, 0);
}

TEST_F(CaptureTest, APageCopyScrollsOnlyAsFarAsItMoves)
{
    ShowPage("http://pages.test/page", 0);
    const THostWindow window = HostWindow();
    TAbiVariant request = Window(window);
    ASSERT_EQ(StartCapture(&request), 0);
    const TCaptureState* state = Capture_State();
    ASSERT_EQ(state->fKind, kCaptureKind_Page);
    EXPECT_NE(state->fOverlay, 0u);
    // The page never loaded (its host is nowhere): the copy has no page to show.
    EXPECT_STREQ(TBrowser_WindowRootPaneURL(GetGlueBrowser(), state->fWindow->fCoreWindow), "");
    // A page of unknown height reports the largest int32_t, which is why the first rows below can
    // scroll down without meeting an end.
    EXPECT_EQ(TBrowser_WindowDisplayHeight(state->fWindow->fCoreWindow), 2147483647);
    struct Row {
        int32_t dy;
        int32_t moved;
    };
    // The offset runs 0, 50, 80, 0, 0. The request for -200 starts from 80 and so moves only -80,
    // and at the top -10 moves nothing. The result is the distance really moved, not the one asked
    // for.
    for (const Row& row : {Row{50, 50}, Row{30, 30}, Row{-200, -80}, Row{-10, 0}}) {
        TAbiVariant moved{};
        EXPECT_EQ(ScrollContent(row.dy, &moved), 0);
        EXPECT_EQ(moved.fVt, TABI_VT_I4);
        EXPECT_EQ(moved.fLong, row.moved) << row.dy;
    }
    // Once the page height is known the scroll stops at its end.
    TBrowserPane* pane = TBrowser_WindowRootPane(GetGlueBrowser(), state->fWindow->fCoreWindow);
    const int32_t view = TBrowserPane_ViewHeight(GetGlueBrowser(), pane);
    ASSERT_GT(view, 0);
    // A page 100 rows taller than the view can scroll to 100 at most. From 0 the offset goes to
    // 60, then 100 (40 of the 60 asked for), stays there for the 10, and returns to 70.
    pane->fScrollExtentY = view + 100;
    for (const Row& row : {Row{60, 60}, Row{60, 40}, Row{10, 0}, Row{-30, -30}}) {
        TAbiVariant moved{};
        EXPECT_EQ(ScrollContent(row.dy, &moved), 0);
        EXPECT_EQ(moved.fLong, row.moved) << "past the end " << row.dy;
    }
    TAbiVariant none{};
    EXPECT_EQ(StartCapture(&none), 0);
    EXPECT_EQ(Capture_State()->fKind, kCaptureKind_None);
    EXPECT_FALSE(plat::WindowExists(state->fOverlay));
}

// The copy is made of the window's page whole: a frameset's frames come
// into the capture window from the copy, not from the network.
TEST_F(CaptureTest, APageCopyOfAFramesetBringsItsFrames)
{
    TovaTestPageServer server({{"/f", "<html><head><title>f</title></head><frameset rows=\"50%,50%\">"
                                      "<frame name=\"L\" src=\"/l\"><frame name=\"R\" src=\"/r\"></frameset></html>"},
                               {"/l", "<html><body><p>left frame</p></body></html>"},
                               {"/r", "<html><body><p>right frame</p></body></html>"}});
    ShowPage(server.URL("/f").c_str(), 0);
    // One request for the frameset and one for each of its two frames. The count is the baseline
    // for the check at the end.
    ASSERT_EQ(server.Requests().size(), 3u);
    // From here the server cannot supply the frames, so if they show up complete in the capture
    // window they came from the copy.
    server.SetOffline(true);
    const THostWindow window = HostWindow();
    TAbiVariant request = Window(window);
    ASSERT_EQ(StartCapture(&request), 0);
    BrowserTest_RunUntilIdle();
    const TCaptureState* state = Capture_State();
    ASSERT_EQ(state->fKind, kCaptureKind_Page);
    std::vector<std::string> frames;
    // Children are walked in sibling order, which is the order of the frames in the markup. A
    // frame with no content, or one still loading, is listed as "(none)", so a missing frame shows
    // up in the comparison instead of stopping the test.
    for (const TBrowserPane* frame = state->fWindow->fCoreWindow->fRootPane.fFirstChild; frame;
         frame = frame->fNextSibling) {
        const TContent* content = frame->fPageContent;
        TURLStringText url(content ? TContent_URL(content) : TURLString{});
        frames.push_back(content && TContent_IsComplete(content) ? std::string(url.Text(), size_t(url.Length()))
                                                                 : "(none)");
    }
    EXPECT_EQ(frames, (std::vector<std::string>{server.URL("/l"), server.URL("/r")}));
    EXPECT_EQ(server.Requests().size(), 3u) << "nothing asked of the network";
}

TEST_F(CaptureTest, EachContentKindHasItsCapture)
{
    struct Row {
        const char* name;
        int32_t type;
        bool viewer;
        int32_t result;
        int32_t kind;
        bool overlay;
    };
    // The overlay belongs to the ordinary page alone. A vector animation is captured as a page too
    // but gets none, and a PDF with no viewer to draw it is refused with 1 and leaves no capture
    // behind.
    const Row rows[] = {
        {"page", 0, false, 0, kCaptureKind_Page, true},
        {"vector animation", TOVA_MIMEID_FLASH, false, 0, kCaptureKind_Page, false},
        {"PDF without viewer", TOVA_MIMEID_PDF, false, 1, kCaptureKind_None, false},
        {"PDF", TOVA_MIME_PDF_VIEWER_1, true, 0, kCaptureKind_PDF, false},
    };
    const THostWindow window = HostWindow();
    TPDFViewer viewer{};
    // A viewer that is ready and has one page is enough for the capture to accept it.
    viewer.fReady = 1;
    viewer.fPageCount = 1;
    for (const Row& row : rows) {
        OperatorGlue_SetPDFViewer(row.viewer ? &viewer : nullptr);
        ShowPage("http://pages.test/k", row.type);
        TAbiVariant request = Window(window);
        EXPECT_EQ(StartCapture(&request), row.result) << row.name;
        EXPECT_EQ(Capture_State()->fKind, row.kind) << row.name;
        EXPECT_EQ(Capture_State()->fOverlay != 0, row.overlay) << row.name;
        // Each row ends its capture, so the next one starts from no kind and no overlay.
        TAbiVariant none{};
        EXPECT_EQ(StartCapture(&none), 0) << row.name;
    }
}

// The HTML mail is rendered again from the mail box's folder; names in its
// index never leave that folder.
TEST_F(CaptureTest, AnHTMLMailIsLoadedFromItsFolder)
{
    const fs::path documents = fs::temp_directory_path() / TempName("sk3atx_capture_");
    // The mail box's folder is looked up under the user's documents, so the variable moves it into
    // a temporary directory for the length of the test.
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    CHTMLMailBox* box = &GetBrowserGlue()->fMailBox;
    std::snprintf(box->fFolderName, sizeof box->fFolderName, "mail001");
    box->fShowsMail = 1;
    const fs::path folder = documents / kMailBox_FolderName / "mail001";
    fs::create_directories(folder);
    std::ofstream(folder / "body.html") << "<html>hi</html>";
    std::ofstream(folder / "a.gif") << "GIF89a-data";
    // This file really exists one level above the mail's folder. The row that names
    // "../secret.html" is therefore refused for its path, not because nothing is there.
    std::ofstream(documents / kMailBox_FolderName / "secret.html") << "no";
    // Pane kind 2 is what a mail's viewer window carries. It is set by hand since no mail is
    // opened here, and it sends StartCapture to the mail and not to the page.
    GetGlueBrowserWindow()->fPaneKind = 2;
    const THostWindow window = HostWindow();
    struct Row {
        const char* name;
        const char* info;
        int32_t result;
        const char* image;  // the image part's name, none without one
        int32_t imageLength;
    };
    // The image file is 11 bytes long, which is the length when it is named whole. "a.gif 3 4"
    // takes 4 bytes from offset 3, and "cid:part1 a.gif" gives the part the first name and the
    // second one's bytes. A bad image only loses its own part, while a missing or refused body
    // ends the capture with 20.
    const Row rows[] = {
        {"body and image", "body=body.html\r\nbody_img=a.gif\r\n", 0, "a.gif", 11},
        {"a run of an image", "body=body.html\r\nbody_img=a.gif 3 4\r\n", 0, "a.gif", 4},
        {"the mail box's own index", "body=body.html\r\nbody_img=cid:part1 a.gif\r\n", 0, "cid:part1", 11},
        {"image outside the folder", "body=body.html\r\nbody_img=../a.gif\r\n", 0, nullptr, 0},
        {"no index", nullptr, 20, nullptr, 0},
        {"no body file", "body=none.html\r\n", 20, nullptr, 0},
        {"body outside the folder", "body=../secret.html\r\n", 20, nullptr, 0},
    };
    for (const Row& row : rows) {
        // The last row's index is removed first, or the "no index" row would find it and succeed.
        fs::remove(folder / "MailInfo.txt");
        if (row.info)
            std::ofstream(folder / "MailInfo.txt", std::ios::binary) << row.info;
        TAbiVariant request = Window(window);
        EXPECT_EQ(StartCapture(&request), row.result) << row.name;
        EXPECT_EQ(Capture_State()->fKind, row.result == 0 ? kCaptureKind_Mail : kCaptureKind_None) << row.name;
        if (row.result == 0) {
            const TMailViewer* viewer = Capture_MailViewer();
            // The body is part 0 and the image, if it was accepted, part 1. Type 14 is the one
            // MailRender_ImageType gives for "gif".
            ASSERT_EQ(viewer->fPartCount, row.image ? 2 : 1) << row.name;
            EXPECT_EQ(viewer->fParts[0].fIndex, 2) << row.name;
            EXPECT_EQ(viewer->fParts[0].fType, 10) << row.name;
            if (row.image) {
                EXPECT_STREQ(viewer->fParts[1].fName, row.image) << row.name;
                EXPECT_EQ(viewer->fParts[1].fType, 14) << row.name;
                EXPECT_EQ(viewer->fParts[1].fLength, row.imageLength) << row.name;
            }
        }
        TAbiVariant none{};
        (void)StartCapture(&none);
    }
    // The error code overload keeps a failed clean-up from throwing and failing the test.
    std::error_code ignored;
    fs::remove_all(documents, ignored);
    unsetenv("XDG_DOCUMENTS_DIR");
}

// A downloaded HTML mail is unpacked into its folder, so that its capture
// shows its body and pictures; names that would leave the folder stay in it.
TEST_F(CaptureTest, ADownloadedMailIsUnpackedForItsCapture)
{
    const fs::path documents = fs::temp_directory_path() / TempName("sk3atx_unpack_");
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const fs::path saved = documents / "saved.eml";
    fs::create_directories(documents);
    // The stream is a temporary, so the file is closed and complete before the mail box reads it.
    // Seen from the mail's folder, the picture's name "../../up.gif" leads up to the documents
    // directory, where one of the checks below looks for it.
    std::ofstream(saved, std::ios::binary)
        << "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=M\r\n\r\n--M\r\n"
           "Content-Type: text/html\r\n\r\n<html><img src=\"cid:p\"></html>\r\n--M\r\n"
           "Content-Type: image/gif\r\nContent-ID: <p>\r\nContent-Disposition: inline; filename=\"../../up.gif\"\r\n"
           "\r\nGIF89a-data\r\n--M--\r\n";
    CHTMLMailBox* box = &GetBrowserGlue()->fMailBox;
    ASSERT_TRUE(HTMLMailBox_ShowMail(box, "http://mail.test/m.eml", saved.c_str(), nullptr));
    // The mail box picks the folder's name itself, so the test asks for it and doesn't assume one.
    const fs::path folder = documents / kMailBox_FolderName / HTMLMailBox_CurrentFolder(box);
    EXPECT_TRUE(fs::exists(folder / "body.html"));
    EXPECT_TRUE(fs::exists(folder / "up.gif"));
    EXPECT_FALSE(fs::exists(documents / "up.gif")) << "the name keeps only its last part";
    // The mail is shown in a viewer window of its own, the active one.
    ASSERT_NE(box->fWindow, nullptr);
    EXPECT_EQ(GetGlueBrowserWindow(), box->fWindow);
    EXPECT_EQ(box->fWindow->fPaneKind, 2);
    const TNxMailViewer* shown = box->fViewer;
    EXPECT_EQ(TViewerContent_TextDataItems(shown->fItems.fContent), 1);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(shown->fItems.fContent, shown->fItems.fText[2], 0, tova_false), 10005)
        << "the body as the mail's HTML";
    EXPECT_GE(TViewerContent_GetIndex(shown->fItems.fContent, "cid:p", 5), 0);
    TAbiVariant request = Window(HostWindow());
    ASSERT_EQ(StartCapture(&request), 0);
    const TMailViewer* viewer = Capture_MailViewer();
    ASSERT_EQ(viewer->fPartCount, 2);
    EXPECT_EQ(viewer->fParts[0].fType, 10);
    // The body is 6 + 17 + 7 = 30 bytes: the line break before the boundary belongs to the
    // boundary and is not counted. The picture's 11 bytes follow the same rule.
    EXPECT_EQ(viewer->fParts[0].fLength, 30);
    EXPECT_STREQ(viewer->fParts[1].fName, "cid:p");
    EXPECT_EQ(viewer->fParts[1].fLength, 11);
    TAbiVariant none{};
    (void)StartCapture(&none);

    // A saved file that is no mail leaves nothing older to show.
    std::ofstream(saved, std::ios::binary) << "not a mail";
    // With name and index back at their start, the next mail is unpacked into the first one's
    // folder again. That is what makes the check on MailInfo.txt mean something: the older mail's
    // index has to be gone.
    std::snprintf(box->fFolderName, sizeof box->fFolderName, "%s", "");
    box->fIndex = 0;
    ASSERT_TRUE(HTMLMailBox_ShowMail(box, "http://mail.test/n.eml", saved.c_str(), nullptr));
    EXPECT_FALSE(fs::exists(folder / "MailInfo.txt"));
    EXPECT_EQ(box->fWindow, nullptr) << "no viewer window for it";
    EXPECT_NE(GetGlueBrowserWindow()->fPaneKind, 2);
    // The active window is no mail viewer now, so the kind is forced to send the capture down the
    // mail path. It must answer 20, as for a folder without an index, and not show the earlier
    // mail.
    GetGlueBrowserWindow()->fPaneKind = 2;
    EXPECT_EQ(StartCapture(&request), 20);
    GetGlueBrowserWindow()->fPaneKind = 0;
    HTMLMailBox_CloseView(box);
    std::error_code ignored;
    fs::remove_all(documents, ignored);
    unsetenv("XDG_DOCUMENTS_DIR");
}

// A mail read from a file is shown in its body part's charset, as the same
// mail is when it arrives from the network; a mail that names none, and the
// next mail after one that did, leave the choice to the browser.
TEST_F(CaptureTest, AMailFromAFileKeepsItsBodysCharset)
{
    const fs::path documents = fs::temp_directory_path() / TempName("sk3atx_charset_");
    setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
    const fs::path saved = documents / "saved.eml";
    fs::create_directories(documents);
    // The order matters: the row without a charset comes last, straight after one that names its
    // own, so a set carried over from the mail before would show instead of -1.
    const struct {
        const char* fContentType;
        const char* fBody;
        int32_t fCharSet;
    } rows[] = {
        {"text/plain; charset=ISO-2022-JP", "\x1B$B2q5D\x1B(B", TOVA_CHARSET_ISO_2022_JP},
        {"text/html; charset=\"Shift_JIS\"", "<p>\x89\xEF\x8B\x63</p>", TOVA_CHARSET_SHIFT_JIS},
        {"text/plain; charset=us-ascii", "plain", TOVA_CHARSET_US_ASCII},
        {"text/html", "<p>plain</p>", -1},
    };
    CHTMLMailBox* box = &GetBrowserGlue()->fMailBox;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fContentType);
        // Opening the file again empties it, so each row's mail replaces the last one under the
        // same name.
        std::ofstream(saved, std::ios::binary) << "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=M\r\n"
                                                  "\r\n--M\r\nContent-Type: "
                                               << row.fContentType << "\r\n\r\n" << row.fBody << "\r\n--M--\r\n";
        ASSERT_TRUE(HTMLMailBox_ShowMail(box, "http://mail.test/m.eml", saved.c_str(), nullptr));
        ASSERT_NE(box->fViewer, nullptr);
        const TNxMailViewer* shown = box->fViewer;
        EXPECT_EQ(TViewerContent_GetSetCharSet(shown->fItems.fContent, shown->fItems.fText[2], -1, tova_false),
                  row.fCharSet);
        // Its capture records the body, with no set to take.
        TAbiVariant request = Window(HostWindow());
        EXPECT_EQ(StartCapture(&request), 0);
        EXPECT_EQ(Capture_MailViewer()->fPartCount, 1);
        TAbiVariant none{};
        (void)StartCapture(&none);
    }
    HTMLMailBox_CloseView(box);
    std::error_code ignored;
    fs::remove_all(documents, ignored);
    unsetenv("XDG_DOCUMENTS_DIR");
}

TEST(CapturePieces, SnipTextIsPaddedToAHundredColumns)
{
    struct Row {
        const char* name;
        const char* text;
        std::string padded;
    };
    // The card is 5 lines of 20 columns. In the first row "ab" and "cd" with their breaks use up
    // 20 each and "ef" uses 2, which leaves 100 - 42 = 58 spaces to add.
    const Row rows[] = {
        // Each line break fills its line of 20 columns.
        {"three short lines", "ab\ncd\nef", "ab\ncd\nef" + std::string(58, ' ')},
        {"empty", "", std::string(100, ' ')},
        // A text past its five lines is left as it is.
        {"longer than the card", "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789XYZ",
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789XYZ"},
    };
    char out[256];
    for (const Row& row : rows) {
        ASSERT_TRUE(CardRender_PadSnipText(row.text, out, sizeof out)) << row.name;
        EXPECT_EQ(std::string(out), row.padded) << row.name;
    }
    // Even one letter is padded to 100 columns, which 50 bytes cannot hold, so the call fails and
    // does not return a shortened text.
    EXPECT_FALSE(CardRender_PadSnipText("x", out, 50)) << "no room";
}

TEST(CapturePieces, ButtonColourAndImageType)
{
    // The scheme is matched without regard to case, but only plain http earns the button; https
    // and a null address do not.
    EXPECT_TRUE(CardRender_HasDetailsButton("HTTP://cards.test/d"));
    EXPECT_TRUE(CardRender_HasDetailsButton("http://cards.test/d"));
    EXPECT_FALSE(CardRender_HasDetailsButton("https://cards.test/d"));
    EXPECT_FALSE(CardRender_HasDetailsButton(nullptr));
    struct Colour {
        const char* version;
        const char* id;
        int32_t colour;
    };
    // Versions beginning with 1 give colour 1 whatever the id is. Version 2.0 takes the number
    // from the id, so "7" is 7, and falls back to 1 when the id is empty or no number.
    for (const Colour& c : {Colour{"1.0", "7", 1}, Colour{"1.0b", "7", 1}, Colour{"2.0", "7", 7},
                            Colour{"2.0", "x", 1}, Colour{"2.0", "", 1}}) {
        EXPECT_EQ(CardRender_Colour(c.version, c.id), c.colour) << c.version << " " << c.id;
    }
    struct Type {
        const char* extension;
        int32_t type;
    };
    for (const Type& t : {Type{"gif", 14}, Type{"PNG", 17}, Type{"ifm", 10010}, Type{"bmp", 18}, Type{"jpg", 15}})
        EXPECT_EQ(MailRender_ImageType(t.extension), t.type) << t.extension;
    int32_t w = 0, h = 0;
    // Both sizes start at 0, so the -1 values are written by the call itself and are not left
    // over.
    MailRender_MovieSize("FWS", 3, 240, &w, &h);
    EXPECT_EQ(w, -1) << "without the player library the size is unknown";
    EXPECT_EQ(h, -1);
}

// A mail's movie is as large as the frame the player library reports, in
// pixels, narrowed to the window keeping its shape.
TEST_F(CaptureTest, AMailMovieTakesTheFramesSizeFromThePlayerLibrary)
{
    // Sizes are in twips, 20 to the pixel: 4800 / 20 = 240 and 3200 / 20 = 160, measured between
    // the edges, so an offset frame gives the same. A 120 pixel window halves the width and with
    // it the height, to 80; a window of 0 narrows nothing. Each side is judged alone: a negative
    // width or a height of 19 twips turns only that side into -1.
    const struct {
        const char* fName;
        FLSwfInfo fInfo;
        int32_t fWindow, fWidth, fHeight;
    } rows[] = {
        {"a frame at the origin", {0, 4800, 0, 3200, 7}, 480, 240, 160},
        {"a frame off the origin", {200, 5000, 400, 3600, 7}, 480, 240, 160},
        {"a wide frame in a narrow window", {0, 4800, 0, 3200, 7}, 120, 120, 80},
        {"a window as wide as the movie", {0, 4800, 0, 3200, 7}, 240, 240, 160},
        {"no window width", {0, 4800, 0, 3200, 7}, 0, 240, 160},
        {"a frame of no size", {0, 0, 0, 0, 7}, 480, -1, -1},
        {"a frame turned inside out", {4800, 0, 0, 3200, 7}, 480, -1, 160},
        {"under a pixel high", {0, 4800, 0, 19, 7}, 480, 240, -1},
    };
    const std::filesystem::path was = std::filesystem::current_path();
    // The player library is found from the working directory, which is why the earlier size test
    // without this change gets -1. The checks in the loop are EXPECTs, which don't leave the test,
    // so the directory is put back afterwards even if one fails.
    std::filesystem::current_path(FLASHLITE_DIR);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        int32_t w = 0, h = 0;
        MailRender_MovieSize(&row.fInfo, int32_t(sizeof(row.fInfo)), row.fWindow, &w, &h);
        EXPECT_EQ(w, row.fWidth);
        EXPECT_EQ(h, row.fHeight);
    }
    // Bytes the library refuses leave the size unknown.
    int32_t w = 0, h = 0;
    MailRender_MovieSize("FWS", 3, 240, &w, &h);
    std::filesystem::current_path(was);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

}  // namespace
