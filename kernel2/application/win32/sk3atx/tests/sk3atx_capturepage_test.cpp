// The capture page of StartCapture and ScrollContent inside a window of the
// test's own: the mode chosen for what the kernel shows, the view and the
// cover made in that window, the scroll distances, the snippet card's
// fields, and that ending (or a failed build) leaves nothing behind.
#include <gtest/gtest.h>

#include "kernel/generation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "application/win32/pages/hostpages_ClipaPage.h"
#include "application/win32/pages/hostpages_MailBox.h"
#include "application/win32/sk3atx/sk3atx_CapturePage.h"
#include "application/win32/sk3atx/sk3atx_HostNavigation_standin.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "common/kernel_exports.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "kernel/generations/brek08-2nd/memory/tova_memory.h"
#include "kernel/tova/libtova/testing/tova_testing.h"
#include "platform/com/bstr.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/loop/messages.h"
#include "platform/loop/window.h"
#include "sk3atx_test_container.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"

SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_DECLARATION)

namespace {

using namespace tova2;

plat::WindowHandle CaptureTarget()
{
    static plat::WindowHandle window = 0;
    if (!window) {
        (void)TestContainer();
        (void)plat::WindowClassAdd("Kernel2CaptureTarget", plat::WindowDefaultProcedure);
        plat::CreateInfo info;
        info.className = "Kernel2CaptureTarget";
        info.rect = plat::Rect{0, 0, 240, 400};
        info.visible = true;
        window = plat::WindowCreate(info);
    }
    return window;
}

TAbiVariant WindowVariant(plat::WindowHandle window)
{
    TAbiVariant v{};
    v.fVt = TABI_VT_I4;
    v.fLong = int32_t(window);
    return v;
}

std::string Text(const TAbiVariant& v)
{
    std::string out;
    if (v.fVt == TABI_VT_BSTR && v.fBstr)
        for (const char16_t* c = v.fBstr; *c; ++c)
            out += char(*c);
    return out;
}

// What the kernel's memory holds: blocks, fragments and handles.
struct MemoryInUse : Tova2MemoryTest {
    static std::string Now()
    {
        return std::to_string(UsedBlocks()) + "/" + std::to_string(UsedFragments()) + "/" +
               std::to_string(UsedMasterPointers());
    }
};

tova_bool gRendered = 0;
tova_bool RenderRed(void*, uint8_t* pixels, int32_t stride, int32_t width, int32_t height)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(pixels + y * stride)[x] = 0xFF0000;
    gRendered = 1;
    return 1;
}

class CapturePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TCallbackProcs procs{};
        SetCallbackProcs(&procs, 5);
        brek082::tova_memory_set_test_hooks(TovaAllocationShouldFail, false);
        HostNavigationStandIn_Reset(0, nullptr, nullptr);
        ASSERT_EQ(StartBrowser(TAbiWindow(TestContainer())), 0);
        (void)plat::LoopRunUntilIdle(200);
        ASSERT_EQ(PDF_SetPDFMode(0), 0);
        char pattern[] = "/tmp/k2cappgXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
    }
    void TearDown() override
    {
        TAbiVariant none{};
        (void)StartCapture(&none);
        ClipaPage_Finalize();
        MailBox_Close();
        *MailBox_State() = TMailBoxState{};
        MailBox_State()->fCurrent = -1;
        KernelHostCore_SetDocumentsFolder("");
        HostNavigationStandIn_Reset(0, nullptr, nullptr);
        KernelHostWnd()->Core()->fPDFFilesViewer.fRenderCurrentPage = nullptr;
        EndBrowser();
        TovaFailAllocationAt(0);
        brek082::tova_memory_set_test_hooks(nullptr, false);
        std::system(("rm -rf " + fFolder).c_str());
    }
    static CCapturePage* Page() { return KernelHostWnd()->Core()->CapturePage(); }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = fFolder + "/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        return path;
    }
    void LoadCard(const std::string& text)
    {
        KernelHostCore_SetTemporaryPath(fFolder.c_str());
        ASSERT_EQ(ClipaPage_Initialize(), 1);
        ASSERT_NE(ClipaPage_Open(Write("card.txt", text).c_str(), "file:///card"), nullptr);
    }
    // The page's own allocations failing in turn give the code and leave
    // nothing; a failure the browser meets later while it loads the page is
    // its own.
    void FailEachAllocation(int32_t code, int32_t read_failure = -1)
    {
        TAbiVariant target = WindowVariant(CaptureTarget());
        const std::string before = MemoryInUse::Now();
        int failed = 0;
        for (int n = 1; n < 200; ++n) {
            TovaFailAllocationAt(n);
            const int32_t result = StartCapture(&target);
            TovaFailAllocationAt(0);
            if (result == 0)
                break;
            ++failed;
            EXPECT_EQ(MemoryInUse::Now(), before) << n;
            EXPECT_TRUE(result == code || result == read_failure) << n << ": " << result;
            EXPECT_EQ(Page()->Mode(), kCaptureMode_None) << n;
            EXPECT_TRUE(plat::WindowChildren(CaptureTarget()).empty()) << n;
        }
        EXPECT_GT(failed, 0);
        EXPECT_NE(Page()->Mode(), kCaptureMode_None) << "made in the end";
        TAbiVariant none{};
        EXPECT_EQ(StartCapture(&none), 0);
    }
    std::string fFolder;
};

TEST_F(CapturePageTest, AnOrdinaryPageIsCopiedIntoASecondWindowUnderACover)
{
    SetLocation("http://a.example/page");
    (void)plat::LoopRunUntilIdle(200);
    ASSERT_NE(KernelHostWnd()->MainView()->fWindow->fRootPane->fContent, nullptr) << "the main page is shown";
    TAbiVariant target = WindowVariant(CaptureTarget());
    TAbiVariant none{};
    // The copy's progress notices, as its pane loads again, leave one more
    // command item in the browser's free list for reuse; from the second
    // capture on nothing may stay.
    ASSERT_EQ(StartCapture(&target), 0);
    ASSERT_NE(Page()->View(), nullptr);
    EXPECT_EQ(ReopenPanes(KernelHostWnd()->Core()->Browser(), Page()->View()->fWindow), 1);
    ASSERT_EQ(StartCapture(&none), 0);
    const std::string before = MemoryInUse::Now();
    ASSERT_EQ(StartCapture(&target), 0);
    EXPECT_EQ(Page()->Mode(), kCaptureMode_CopyWindow);
    const CBrowserViewHolder* view = Page()->View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(HostWnd_Parent(view->fFrame), uint32_t(CaptureTarget()));
    EXPECT_TRUE(HostWnd_IsVisible(view->fFrame));
    const THostRect frame = HostWnd_ClientRect(view->fFrame);
    EXPECT_EQ(frame.fRight - frame.fLeft, 240);
    EXPECT_EQ(frame.fBottom - frame.fTop, 400) << "the size of the container's window";
    ASSERT_NE(view->fWindow->fRootPane->fContent, nullptr) << "the main page's content, duplicated";
    EXPECT_NE(view->fWindow->fRootPane->fContent, KernelHostWnd()->MainView()->fWindow->fRootPane->fContent);
    EXPECT_EQ(ReopenPanes(KernelHostWnd()->Core()->Browser(), view->fWindow), 1) << "its pane loads again";
    EXPECT_EQ(ReopenPanes(KernelHostWnd()->Core()->Browser(), nullptr), 0);
    ASSERT_NE(Page()->Cover(), 0u);
    EXPECT_EQ(HostWnd_Parent(Page()->Cover()), uint32_t(CaptureTarget()));
    EXPECT_EQ(HostWnd_Send(Page()->Cover(), plat::msg::LButtonDown, 0, 0), 0) << "presses are swallowed";

    EXPECT_EQ(StartCapture(&none), 0);
    EXPECT_EQ(Page()->Mode(), kCaptureMode_None);
    EXPECT_EQ(Page()->View(), nullptr);
    EXPECT_TRUE(plat::WindowChildren(CaptureTarget()).empty()) << "view and cover are gone";
    EXPECT_EQ(MemoryInUse::Now(), before) << "the copy's content went with its window";
}

TEST_F(CapturePageTest, ScrollingReportsTheDistanceSinceTheLastScroll)
{
    TAbiVariant moved{};
    moved.fVt = 99;
    EXPECT_EQ(ScrollContent(50, &moved), 0);
    EXPECT_EQ(moved.fVt, 99) << "no capture page: nothing written";

    SetLocation("http://a.example/page");
    (void)plat::LoopRunUntilIdle(200);
    TAbiVariant target = WindowVariant(CaptureTarget());
    ASSERT_EQ(StartCapture(&target), 0);
    TBrowserPane* root = Page()->View()->fWindow->fRootPane;
    root->fPageLayout.fDocHeight = 2000;
    root->fPageLayout.fDocWidth = 240;
    int32_t x = 0, y = 0;
    EXPECT_EQ(ScrollContent(120, &moved), 0);
    EXPECT_EQ(moved.fVt, TABI_VT_I4);
    TBrowserPane_GetScrollPos(root, &x, &y);
    EXPECT_EQ(moved.fLong, y);
    EXPECT_EQ(Page()->ScrollY(), y);
    const int32_t first = y;
    EXPECT_EQ(ScrollContent(-30, &moved), 0);
    TBrowserPane_GetScrollPos(root, &x, &y);
    EXPECT_EQ(moved.fLong, y - first);
    EXPECT_EQ(Page()->ScrollY(), y);
}

TEST_F(CapturePageTest, APDFDocumentIsCapturedAsAPictureThatNeverScrolls)
{
    HostNavigationStandIn_Reset(1, nullptr, nullptr);
    KernelHostWnd()->Core()->fPDFFilesViewer.fRenderCurrentPage = RenderRed;
    gRendered = 0;
    TAbiVariant target = WindowVariant(CaptureTarget());
    ASSERT_EQ(StartCapture(&target), 0);
    EXPECT_EQ(Page()->Mode(), kCaptureMode_PDFPage);
    EXPECT_EQ(Page()->View(), nullptr) << "no browser window";
    EXPECT_EQ(Page()->Cover(), 0u);
    ASSERT_NE(Page()->PDFWindow(), 0u);
    EXPECT_EQ(HostWnd_Parent(Page()->PDFWindow()), uint32_t(CaptureTarget()));
    EXPECT_TRUE(gRendered);
    ASSERT_NE(Page()->PDFImage(), nullptr);
    EXPECT_EQ(Page()->PDFImage()->width(), 240);
    EXPECT_EQ(Page()->PDFImage()->height(), 400);
    (void)HostWnd_Send(Page()->PDFWindow(), plat::msg::Paint, 0, 0);

    TAbiVariant moved{};
    EXPECT_EQ(ScrollContent(100, &moved), 0);
    EXPECT_EQ(moved.fVt, TABI_VT_I4);
    EXPECT_EQ(moved.fLong, 0);
    EXPECT_EQ(Page()->ScrollY(), 0);
    TAbiVariant none{};
    EXPECT_EQ(StartCapture(&none), 0);
    EXPECT_EQ(Page()->PDFWindow(), 0u);
    EXPECT_TRUE(plat::WindowChildren(CaptureTarget()).empty());
}

// The oldest handsets' kernel has no PDF viewer: the capture copies the window.
TEST_F(CapturePageTest, TheOldestKernelTakesNoPictureOfAPDFDocument)
{
    TKernelGeneration oldest{};
    oldest.fHostLayerOldest = true;
    const TKernelGenerationStandIn standIn(oldest);
    HostNavigationStandIn_Reset(1, nullptr, nullptr);
    KernelHostWnd()->Core()->fPDFFilesViewer.fRenderCurrentPage = RenderRed;
    gRendered = 0;
    TAbiVariant target = WindowVariant(CaptureTarget());
    ASSERT_EQ(StartCapture(&target), 0);
    EXPECT_EQ(Page()->Mode(), kCaptureMode_CopyWindow);
    EXPECT_EQ(Page()->PDFWindow(), 0u);
    EXPECT_FALSE(gRendered);
}

TEST_F(CapturePageTest, ALoadedSnippetCardBecomesAMessageViewerPage)
{
    LoadCard("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: http://clipa.example/more\r\nCat: 00fc\r\n\r\n");
    TBrowser* browser = KernelHostWnd()->Core()->Browser();
    browser->fPref.fValue[33] = 0;
    TAbiVariant target = WindowVariant(CaptureTarget());
    ASSERT_EQ(StartCapture(&target), 0);
    EXPECT_EQ(Page()->Mode(), kCaptureMode_ClipaPage);
    EXPECT_EQ(browser->fPref.fValue[33], 1) << "the browser shows images";
    ASSERT_NE(Page()->View(), nullptr);
    EXPECT_EQ(Page()->View()->fWindow->fSettingsB & 0x1u, 0u) << "images shown";
    ASSERT_NE(Page()->ClipaViewer(), nullptr);
    EXPECT_TRUE(Page()->ClipaViewer()->fShown);
    EXPECT_NE(ClipaViewer_FindData(Page()->ClipaViewer(), 0, "clipa-image:snip_header.bmp"), nullptr);
    EXPECT_NE(Page()->Cover(), 0u);
    TAbiVariant none{};
    EXPECT_EQ(StartCapture(&none), 0);
    EXPECT_EQ(Page()->ClipaViewer(), nullptr);
    EXPECT_TRUE(plat::WindowChildren(CaptureTarget()).empty());
    FailEachAllocation(19);
}

TEST_F(CapturePageTest, SnippetFieldsAreTextsWithTwentyEightForNoSuchField)
{
    TAbiVariant text{};
    text.fVt = 99;
    EXPECT_EQ(GetClipaSnipURL(&text), 0);
    EXPECT_EQ(text.fVt, 99) << "no card loaded: nothing written";
    int32_t untouched = -1;
    EXPECT_EQ(HostCore_ClipaIsSnip(&untouched), 0);
    EXPECT_EQ(HostCore_ClipaSnipButtonSize(&untouched, &untouched), 0);
    EXPECT_EQ(untouched, -1);
    LoadCard("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: http://clipa.example/more\r\n\r\n");
    struct TRow {
        int32_t (*get)(TAbiVariant*);
        const char* name;
        int32_t result;
        const char* text;
    };
    const TRow kRows[] = {{GetClipaSnipURL, "URL", 0, "http://clipa.example/more"},
                          {GetClipaSnipVer, "Ver", 0, "1.0"},
                          {GetClipaSnipData3, "Data3", 28, ""},
                          {GetClipaSnipColorId, "ColorId", 28, ""},
                          {GetClipaSnipIpId, "IpId", 28, ""},
                          {GetClipaSnipKanaId, "KanaId", 28, ""}};
    int32_t snip = -1, width = -1, height = -1;
    const uint8_t* bitmap = nullptr;
    int32_t size = 0;
    ASSERT_EQ(HostCore_ClipaIsSnip(&snip), 1);
    EXPECT_EQ(snip, 1);
    ASSERT_EQ(HostCore_ClipaSnipButtonSize(&width, &height), 1);
    EXPECT_EQ(width, 70);
    EXPECT_EQ(height, 20);
    ASSERT_EQ(HostCore_ClipaSnipButtonBitmap(&bitmap, &size), 1);
    EXPECT_EQ(bitmap, ClipaPage_State()->fButtonBitmap);
    EXPECT_EQ(size, 4296);
    for (const TRow& row : kRows) {
        TAbiVariant out{};
        EXPECT_EQ(row.get(&out), row.result) << row.name;
        EXPECT_EQ(out.fVt, TABI_VT_BSTR) << row.name << ": written in every case";
        EXPECT_EQ(Text(out), row.text) << row.name;
        plat::BstrFree(out.fBstr);
    }
}

TEST_F(CapturePageTest, AShownMailTemplateBecomesAMailViewerPage)
{
    ::mkdir((fFolder + "/TVXnxHTLMSimTmp").c_str(), 0700);
    KernelHostCore_SetDocumentsFolder(fFolder.c_str());
    const std::string path = Write(
        "t.txt", "MIME-Version: 1.0\r\nSubject: s\r\nContent-Type: multipart/related; boundary=B\r\n\r\n"
                 "--B\r\nContent-Type: text/html\r\n\r\n<p>mail body</p>\r\n--B--\r\n");
    ASSERT_EQ(MailBox_OpenTemplate(path.c_str(), "http://a.example/t"), 0);
    ASSERT_GE(MailBox_State()->fCurrent, 0);
    TAbiVariant target = WindowVariant(CaptureTarget());
    ASSERT_EQ(StartCapture(&target), 0);
    EXPECT_EQ(Page()->Mode(), kCaptureMode_MailPage);
    ASSERT_NE(Page()->MailViewer(), nullptr);
    ASSERT_NE(Page()->MailViewer()->fBody, nullptr);
    EXPECT_NE(std::string(Page()->MailViewer()->fBody).find("mail body"), std::string::npos);
    EXPECT_NE(Page()->Cover(), 0u);
    TAbiVariant none{};
    EXPECT_EQ(StartCapture(&none), 0);
    // The template's files read without memory cannot be told from missing ones.
    FailEachAllocation(19, 20);

    // Without its info file the template cannot be read: 20, nothing left.
    std::system(("rm -f " + fFolder + "/TVXnxHTLMSimTmp/template001/MailInfo.txt").c_str());
    EXPECT_EQ(StartCapture(&target), 20);
    EXPECT_EQ(Page()->Mode(), kCaptureMode_None);
    EXPECT_EQ(Page()->MailViewer(), nullptr);
    EXPECT_TRUE(plat::WindowChildren(CaptureTarget()).empty());
}

TEST_F(CapturePageTest, ASecondStartEndsTheFirstPageAndAFailedAllocationLeavesNothing)
{
    TAbiVariant gone = WindowVariant(plat::WindowHandle(0x7FFF0000));
    EXPECT_EQ(StartCapture(&gone), 20) << "a window that does not exist";
    EXPECT_EQ(Page()->Mode(), kCaptureMode_None);
    TAbiVariant target = WindowVariant(CaptureTarget());
    ASSERT_EQ(StartCapture(&target), 0);
    ASSERT_EQ(StartCapture(&target), 0);
    EXPECT_EQ(plat::WindowChildren(CaptureTarget()).size(), 2u) << "one view and one cover";
    TAbiVariant none{};
    ASSERT_EQ(StartCapture(&none), 0);

    FailEachAllocation(19);
    EXPECT_EQ(StartCapture(&none), 0);
}

// The PDF commands through the exports: the mode is kept before a start,
// and without a shown document the commands answer 30, saving too.
TEST(CapturePagePDFExports, TheModeIsKeptAndNoDocumentAnswersThirty)
{
    TCallbackProcs procs{};
    SetCallbackProcs(&procs, 5);
    ASSERT_EQ(PDF_SetPDFMode(1), 0);
    ASSERT_EQ(StartBrowser(TAbiWindow(TestContainer())), 0);
    int32_t mode = -1;
    ASSERT_EQ(PDF_GetPDFMode(&mode), 0);
    EXPECT_EQ(mode, 1) << "set before the start";
    EXPECT_EQ(PDF_IsLoaded(), 30);
    EXPECT_EQ(PDF_SaveData(0), 30);
    EXPECT_EQ(PDF_AppendBookmark(), 30);
    TAbiVariant title{};
    EXPECT_EQ(PDF_GetMediaTitle(&title), 30);
    EXPECT_EQ(title.fVt, 0) << "untouched";
    EXPECT_EQ(PDF_SetScrollbarSize(12), 0) << "kept without a document";
    EXPECT_EQ(KernelHostWnd()->Core()->fPDFCommands.ScrollbarSizeKept(), 12);
    ASSERT_EQ(PDF_SetPDFMode(0), 0);
    EndBrowser();
}

}  // namespace
