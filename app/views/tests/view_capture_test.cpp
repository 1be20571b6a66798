// Screen capture: the kernel's picture kept in the view's list, framed by the skin's screen,
// put on the clipboard or saved, and the failures the user is told of.
#include <fstream>

#include "app/shell/settings.h"
#include "app/views/tests/view_fixture.h"
#include "platform/gfx/bitmap_handles.h"
#include "platform/loop/loop.h"
#include "platform/sys/path.h"
#include "platform/ui/ui.h"

namespace {

using namespace viewtest;

constexpr int32_t kTask = 7;
constexpr plat::gfx::Rgb kRed = 0xFF0000;

class CaptureTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // A floating screen: its picture is the frame a bordered capture stands in.
        AddHandset("FLOAT", "fake_kernel_172.dll", 172, 5);
        Start({"http://page.example/"}, "FLOAT");
        ASSERT_TRUE(View().IsBrowserRunning());
        View().SetCurrentURL("http://page.example/");
        shown.clear();
        // The kernel hands a 40 x 30 red page and reports the end later.
        FakeKernel().handlers["GetContentsCapture"] = [](FakeKernelCall& call) {
            auto page = plat::gfx::Surface::Create(40, 30, 32);
            for (int32_t y = 0; y < 30; ++y)
                for (int32_t x = 0; x < 40; ++x)
                    page->setPixel(x, y, kRed);
            *call.args[0].As<int32_t>() = plat::gfx::BitmapHandleAdopt(std::move(page));
            *call.args[2].As<int32_t>() = kTask;
            return 0;
        };
    }
    // A capture command, the kernel's end with `status`, and the view's poll timer.
    void Capture(uint32_t command, int32_t status)
    {
        View().SendCommand(command);
        FakeKernel().procs.NotifyCaptureFinished(FakeKernel().user, status, kTask);
        Poll();
    }
    void Poll() { plat::MessageSend(View().GetSafeHandle(), plat::msg::Timer, 1, 0); }
    // A capture saved under the name the user types in the save dialog.
    void SaveCaptureAs(const std::string& name)
    {
        FileDialogAnswer answer(name);
        // The application view gives the save command's number to View Source:
        // the save is the capture's mode 3.
        ASSERT_TRUE(View().StartCapture(3));
        FakeKernel().procs.NotifyCaptureFinished(FakeKernel().user, 0, kTask);
        Poll();
        (void)answer.Offered();
    }
    [[nodiscard]] bool CaptureFailedBoxShown() const
    {
        return std::any_of(shown.begin(), shown.end(),
                           [](const auto& box) { return box.text == "It failed in the screen shots."; });
    }
};

TEST_F(CaptureTest, AScreenShotKeepsThePageAloneWithoutTheBorderAndAppends)
{
    View().SetCaptureBorder(false);
    Capture(sk3::ID_SCREEN_SHOT, 0);
    Capture(sk3::ID_SCREEN_SHOT, 0);
    ASSERT_EQ(View().GetCaptureList().size(), 2u) << "mode 0 appends";
    const auto& entry = View().GetCaptureList().back();
    EXPECT_EQ(entry.picture->width(), 40);
    EXPECT_EQ(entry.picture->height(), 30);
    EXPECT_EQ(entry.picture->pixel(39, 29), kRed);
    EXPECT_EQ(entry.url, "http://page.example/");
    EXPECT_TRUE(View().IsCaptureIdle());
    EXPECT_TRUE(shown.empty());
}

TEST_F(CaptureTest, WithTheBorderThePageStandsInTheSkinsScreenBelowTheHeader)
{
    Capture(sk3::ID_SCREEN_SHOT, 0);
    ASSERT_EQ(View().GetCaptureList().size(), 1u);
    const plat::gfx::Surface& framed = *View().GetCaptureList().back().picture;
    const plat::gfx::Surface* background = View().GetTerminalList().GetBrowserPicture();
    auto& cnt = dynamic_cast<sk3::CSK3CNTView&>(View());
    const int header = cnt.GetStatusIndicator().GetPicture()->height();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(framed.width(), background->width());
    EXPECT_EQ(framed.height(), std::max(background->height(), 30 + header + 18));
    EXPECT_EQ(framed.pixel(8, 9 + header), kRed);
    EXPECT_EQ(framed.pixel(47, 9 + header + 29), kRed);
    EXPECT_NE(framed.pixel(48, 9 + header), kRed) << "the page in its own size";
    EXPECT_NE(framed.pixel(7, 9 + header), kRed);
}

TEST_F(CaptureTest, AFailedOrOverlappingCaptureIsToldAndKeepsNothing)
{
    Capture(sk3::ID_SCREEN_SHOT, 1);
    EXPECT_TRUE(CaptureFailedBoxShown());
    EXPECT_TRUE(View().GetCaptureList().empty());
    EXPECT_EQ(plat::gfx::BitmapHandleCount(), 0) << "the kernel's picture is not left behind";

    shown.clear();
    View().SendCommand(sk3::ID_SCREEN_SHOT);
    EXPECT_FALSE(View().IsCaptureIdle());
    EXPECT_FALSE(View().IsBrowserUsable()) << "navigation waits while the kernel draws";
    EXPECT_TRUE(View().StartCapture(0) == false) << "a second capture while one runs";
    // No end arrives: the time-out ends it as failed.
    plat::MessageSend(View().GetSafeHandle(), plat::msg::Timer, 6, 0);
    EXPECT_TRUE(View().IsCaptureIdle());
    EXPECT_TRUE(CaptureFailedBoxShown());
    EXPECT_TRUE(View().GetCaptureList().empty());
}

TEST_F(CaptureTest, TheClipboardGetsTheFramedPictureAsABitmap)
{
    plat::ui::ClipboardSetPicture({});
    View().SetCaptureBorder(false);
    Capture(sk3::ID_SCREEN_SHOT, 0);
    Capture(sk3::ID_SCREEN_SHOT_CLIPBOARD, 0);
    EXPECT_EQ(View().GetCaptureList().size(), 1u) << "the list holds only the new picture";
    const std::vector<uint8_t> dib = plat::ui::ClipboardGetPicture();
    ASSERT_GE(dib.size(), 40u + 40u * 3u * 30u);
    const auto word = [&](size_t at) { return dib[at] | dib[at + 1] << 8 | dib[at + 2] << 16 | dib[at + 3] << 24; };
    EXPECT_EQ(word(0), 40) << "an information header";
    EXPECT_EQ(word(4), 40);
    EXPECT_EQ(word(8), 30);
}

TEST_F(CaptureTest, SavingWritesABitmapWhereTheUserNamesIt)
{
    std::filesystem::create_directories(native_ + "/shots");
    sk3::GetSettings()->SetImageFilePath(SystemPath("shots") + "\\");
    View().SetCaptureBorder(false);
    ASSERT_NO_FATAL_FAILURE(SaveCaptureAs("page"));
    const std::string file = native_ + "/shots/page.bmp";
    ASSERT_TRUE(std::filesystem::exists(file)) << "the default extension is added";
    EXPECT_EQ(std::filesystem::file_size(file), 14u + 40u + 40u * 3u * 30u);
    std::ifstream in(file, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    EXPECT_EQ(std::string(magic, 2), "BM");
    EXPECT_TRUE(shown.empty());
}

// A place where no file can be made (even by the superuser): the user is
// told, and nothing is left half written.
TEST_F(CaptureTest, SavingWhereNoFileCanBeMadeIsTold)
{
    sk3::GetSettings()->SetImageFilePath(*plat::SystemPathFromNative("/proc"));
    View().SetCaptureBorder(false);
    ASSERT_NO_FATAL_FAILURE(SaveCaptureAs("page"));
    EXPECT_FALSE(std::filesystem::exists("/proc/page.bmp"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().text, "A DIB file can't be made.");
    EXPECT_EQ(View().GetCaptureList().size(), 1u) << "the capture stays in the list";
}

// A restart while the kernel draws a capture (a handset handed over) ends
// the kernel and its capture with it: the browser it starts is usable at
// once, and no failure is told twenty seconds later.
TEST_F(CaptureTest, ARestartEndsACaptureTheKernelDrew)
{
    ASSERT_TRUE(View().StartCapture(0));
    View().RestartBrowser("http://page.example/");
    Run();
    EXPECT_TRUE(View().IsCaptureIdle());
    EXPECT_TRUE(View().IsBrowserUsable());
    plat::MessageSend(View().GetSafeHandle(), plat::msg::Timer, 6, 0);
    Poll();
    EXPECT_TRUE(shown.empty()) << shown.front().text;
    EXPECT_EQ(plat::gfx::BitmapHandleCount(), 0) << "the picture the kernel gave is not left behind";
}

// The kernel reports a capture it was still drawing when the view gave up on
// it; the end comes while the failure box is up, and the user captures again
// at once: the new capture waits for its own end (the kernel writes its
// picture only then), and that end is the one kept.
TEST_F(CaptureTest, ALateEndOfAnEarlierCaptureLeavesTheNextOneWaiting)
{
    View().SetCaptureBorder(false);
    ASSERT_TRUE(View().StartCapture(0));
    plat::MessageSend(View().GetSafeHandle(), plat::msg::Timer, 6, 0);
    ASSERT_TRUE(CaptureFailedBoxShown());
    FakeKernel().procs.NotifyCaptureFinished(FakeKernel().user, 0, kTask);
    shown.clear();
    const auto next = FakeKernel().handlers["GetContentsCapture"];
    FakeKernel().handlers["GetContentsCapture"] = [next](FakeKernelCall& call) {
        const int result = next(call);
        *call.args[2].As<int32_t>() = kTask + 1;
        return result;
    };
    ASSERT_TRUE(View().StartCapture(0));
    Poll();
    EXPECT_FALSE(View().IsCaptureIdle()) << "the earlier capture's end finishes nothing";
    FakeKernel().procs.NotifyCaptureFinished(FakeKernel().user, 0, kTask + 1);
    Poll();
    EXPECT_TRUE(View().IsCaptureIdle());
    EXPECT_EQ(View().GetCaptureList().size(), 1u);
    EXPECT_TRUE(shown.empty());
}

// A folder whose double-byte name ends in the backslash's byte ("表") is
// where the dialog opens, where the picture goes and what is remembered.
TEST_F(CaptureTest, SavingIntoADoubleByteFolderKeepsTheFolder)
{
    std::filesystem::create_directories(native_ + "/\u8868");
    const std::string folder = SystemPath("\u8868") + "\\";
    ASSERT_NE(folder.find("\x95\x5c\\"), std::string::npos);
    sk3::GetSettings()->SetImageFilePath(folder);
    ASSERT_NO_FATAL_FAILURE(SaveCaptureAs("page"));
    EXPECT_TRUE(std::filesystem::exists(native_ + "/\u8868/page.bmp"));
    EXPECT_EQ(sk3::GetSettings()->GetImageFilePath(), folder);
}

// The printer prints into the file the Print Image dialog names (next to the
// saved pictures at first): the page framed by the skin's screen when the
// dialog's border is on, the page alone otherwise; Cancel prints nothing.
TEST_F(CaptureTest, PrintingWritesTheCaptureAsAPageOfAPDFFile)
{
    std::filesystem::create_directories(native_ + "/shots");
    sk3::GetSettings()->SetImageFilePath(SystemPath("shots") + "\\");
    const std::string file = native_ + "/shots/Print.pdf";
    const std::string caption = sk3::LoadResString(sk3::ids::kPrintCaption);
    const plat::gfx::Surface* background = View().GetTerminalList().GetBrowserPicture();
    ASSERT_NE(background, nullptr);
    struct Case {
        const char* name;
        std::vector<uint32_t> buttons;
        int width;  // of the printed picture, 0 for no file
    };
    for (const Case& c : {Case{"cancelled", {plat::ui::IDCANCEL}, 0},
                          Case{"framed", {plat::ui::IDOK}, background->width()},
                          Case{"alone", {sk3::IDC_IMAGE_BORDER, plat::ui::IDOK}, 40}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        {
            DialogAnswer answer(caption, {}, c.buttons);
            Capture(sk3::ID_SCREEN_SHOT_PRINT, 0);
            EXPECT_TRUE(answer.Found());
        }
        EXPECT_TRUE(shown.empty());
        ASSERT_EQ(std::filesystem::exists(file), c.width != 0);
        if (c.width == 0)
            continue;
        std::ifstream in(file, std::ios::binary);
        const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
        EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
        EXPECT_NE(pdf.find("/Width " + std::to_string(c.width) + " "), std::string::npos);
    }
    EXPECT_EQ(View().GetCaptureList().size(), 1u);
}

// A real kernel draws a long page whole: the capture is as wide as the
// screen, taller than it, and its top is what the screen shows.
TEST_F(CaptureTest, ARealKernelsCaptureOfALongPageStartsWithWhatTheScreenShows)
{
    const std::string page = native_ + "/long.html";
    {
        std::ofstream out(page);
        out << "<html><head><title>Long</title></head><body bgcolor=\"#E0FFE0\">";
        for (int i = 0; i < 80; ++i)
            out << "<p>Line " << i << "</p>";
        out << "</body></html>";
    }
    const std::string kernel =
        plat::SystemPathFromNative(std::string(NEXASIM_TEST_BIN) + "/nexasim_0702.dll").value_or("");
    AddHandset("REAL", kernel, 165, 5);
    app.reset();
    Start({"file://" + page}, "REAL");
    for (int i = 0; i < 100 && (View().IsLoading() || View().GetPageTitle().empty()); ++i)
        plat::LoopRunUntilIdle(100);
    ASSERT_EQ(View().GetPageTitle(), "Long");
    ASSERT_TRUE(View().IsBrowserUsable());
    View().SetCaptureBorder(false);
    shown.clear();
    View().SendCommand(sk3::ID_SCREEN_SHOT);
    // The kernel draws the page on its own timers; the view takes the end up on its poll.
    for (int i = 0; i < 200 && !View().IsCaptureIdle(); ++i)
        plat::LoopRunFor(50);
    ASSERT_EQ(View().GetCaptureList().size(), 1u) << (shown.empty() ? std::string() : shown[0].text);
    const plat::gfx::Surface& picture = *View().GetCaptureList().back().picture;
    const plat::WindowHandle control = View().GetControl().GetSafeHandle();
    const plat::Rect screen = plat::gfx::WindowSurfaceRect(control);
    const plat::gfx::Surface* shownPixels = plat::gfx::WindowSurface(control);
    ASSERT_NE(shownPixels, nullptr);
    EXPECT_EQ(picture.width(), screen.width());
    EXPECT_GT(picture.height(), screen.height()) << "the whole page, not the screen's part of it";
    int differing = 0;
    for (int32_t y = 0; y < screen.height(); ++y)
        for (int32_t x = 0; x < screen.width(); ++x)
            differing += picture.pixel(x, y) != shownPixels->pixel(screen.left + x, screen.top + y);
    EXPECT_EQ(differing, 0);
}

// The Screen Capture dialog takes its picture itself and hands it over.
TEST_F(CaptureTest, APictureHandedOverByTheCaptureDialogIsKeptAsAFinishedCapture)
{
    auto& cnt = dynamic_cast<sk3::CSK3CNTView&>(View());
    View().SetCaptureBorder(false);
    plat::ui::ClipboardSetPicture({});
    const auto picture = [](int32_t width) {
        return plat::gfx::BitmapHandleAdopt(plat::gfx::Surface::Create(width, 10, 32));
    };
    const int32_t first = picture(20), second = picture(30);
    EXPECT_EQ(cnt.OnCaptureDialogRequest(1, 2, first), 1);
    EXPECT_FALSE(View().IsCaptureIdle());
    EXPECT_EQ(cnt.OnCaptureDialogRequest(1, 2, second), 0) << "one picture at a time";
    EXPECT_NE(plat::gfx::BitmapHandleSurface(second), nullptr) << "a refused picture stays the dialog's";
    EXPECT_EQ(cnt.OnCaptureDialogRequest(2, 0, 0), 1);
    EXPECT_TRUE(View().IsCaptureIdle());
    ASSERT_EQ(View().GetCaptureList().size(), 1u);
    EXPECT_EQ(View().GetCaptureList().back().picture->width(), 20);
    EXPECT_EQ(View().GetCaptureList().back().url, "http://page.example/");
    EXPECT_FALSE(plat::ui::ClipboardGetPicture().empty()) << "mode 2 copies it";
    EXPECT_EQ(plat::gfx::BitmapHandleSurface(first), nullptr) << "the view took the picture and let it go";
    EXPECT_EQ(FakeKernel().Count("GetContentsCapture"), 0) << "the kernel is not asked";
    EXPECT_EQ(cnt.OnCaptureDialogRequest(7, 0, 0), 0);
    plat::gfx::BitmapHandleDelete(second);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
