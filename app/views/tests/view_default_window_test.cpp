// The application view's answers that change the display or ask about PDF pages: the kernel's
// return to the default display, a PDF's password, and a local PDF in place of a download.
#include <atomic>
#include <fstream>

#include "app/dialogs/kernel_dialogs.h"
#include "app/dialogs/window_dialogs.h"
#include "app/shell/settings.h"
#include "app/views/tests/view_fixture.h"
#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"

namespace {

using namespace viewtest;

class DisplayEventsTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        StartRunning();
    }
};

TEST_F(DisplayEventsTest, TheDefaultWindowIsTheModesStandardSizeAtZoom100AfterARestart)
{
    struct Case {
        int mode;
        sk3::CSize before;
        sk3::CSize after;
    };
    const Case cases[] = {
        {3, {300, 400}, {240, 400}},  // a taller screen keeps its height
        {3, {300, 200}, {240, 320}},
        {8, {300, 400}, {480, 640}},
        {8, {200, 700}, {480, 700}},
    };
    sk3::CSK3CNTSettings& s = *sk3::GetSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        s.SetSimulationMode(c.mode);
        s.SetDispMode(1);
        s.SetDispDotSize(c.before);
        s.SetDispFontSize(24);
        s.SetDefaultMKOption(2);
        s.SetSelectDispTemplateIndex(3);
        s.SetExeRunOption(0);
        const int starts = FakeKernel().Count("StartBrowser");
        Procs().NXHTMLExt_NotifyDefaultWindow(User());
        EXPECT_EQ(s.GetDispMode(), 0);
        EXPECT_EQ(s.GetDispDotSize().cx, c.after.cx);
        EXPECT_EQ(s.GetDispDotSize().cy, c.after.cy);
        EXPECT_EQ(s.GetDispFontSize(), 20);
        EXPECT_EQ(s.GetDefaultMKOption(), 0);
        // Unless "Default" was marked, the restart finds no item of the size
        // menu that stands for the display.
        EXPECT_EQ(s.GetSelectDispTemplateIndex(), -1);
        EXPECT_EQ(s.GetExeRunOption(), 1);
        ASSERT_NE(FakeKernel().Last("SetZoomRate"), nullptr);
        EXPECT_EQ(FakeKernel().Last("SetZoomRate")->args[0].Int(), 3);
        plat::LoopRunUntilIdle(5000);
        EXPECT_EQ(FakeKernel().Count("StartBrowser"), starts + 1) << "the browser starts again";
    }
}

// A card the kernel shows asks for the default display each time it is
// shown, and the restart loads the card again: a display that already is
// the default is kept as it runs, or the card would be loaded for ever.
TEST_F(DisplayEventsTest, TheDefaultWindowRestartsOnlyADisplayThatWasNotTheDefault)
{
    sk3::CSK3CNTSettings& s = *sk3::GetSettings();
    s.SetSimulationMode(3);
    s.SetDispMode(1);
    s.SetDispDotSize({300, 200});
    s.SetDispFontSize(24);
    const int starts = FakeKernel().Count("StartBrowser");
    Procs().NXHTMLExt_NotifyDefaultWindow(User());
    plat::LoopRunUntilIdle(5000);
    ASSERT_EQ(FakeKernel().Count("StartBrowser"), starts + 1);
    for (int again = 0; again < 2; ++again) {
        Procs().NXHTMLExt_NotifyDefaultWindow(User());
        plat::LoopRunUntilIdle(5000);
    }
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), starts + 1) << "the default display needs no restart";
    EXPECT_EQ(s.GetDispDotSize().cx, 240);
    EXPECT_EQ(s.GetDispDotSize().cy, 320);
    ASSERT_NE(FakeKernel().Last("SetZoomRate"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetZoomRate")->args[0].Int(), 3);
}

// A display in characters is no default display, whatever size in dots is
// kept beside it: the request restarts the browser on the dots.
TEST_F(DisplayEventsTest, TheDefaultWindowRestartsADisplayInCharacters)
{
    sk3::CSK3CNTSettings& s = *sk3::GetSettings();
    s.SetSimulationMode(3);
    s.SetDispMode(1);
    s.SetDispCharSize({20, 10});
    s.SetDispDotSize({240, 320});
    s.SetDispFontSize(20);
    View().RestartBrowser("");
    Run();
    ASSERT_EQ(s.GetDispMode(), 1) << "the browser runs on the characters";
    const int starts = FakeKernel().Count("StartBrowser");
    Procs().NXHTMLExt_NotifyDefaultWindow(User());
    plat::LoopRunUntilIdle(5000);
    EXPECT_EQ(FakeKernel().Count("StartBrowser"), starts + 1);
    EXPECT_EQ(s.GetDispMode(), 0);
}

// The size menu's marks: a display that already is the default keeps the
// "Default" mark as the option; any other loses every mark.
TEST_F(DisplayEventsTest, TheDefaultWindowKeepsOrClearsTheSizeMenusMarks)
{
    auto& view = dynamic_cast<sk3::CSK3CNTView&>(View());
    sk3::CSK3CNTSettings& s = *sk3::GetSettings();
    s.SetSimulationMode(3);
    // Already the default display, "Default" marked.
    view.SendCommand(sk3::ID_SIZE_FIRST);
    plat::LoopRunUntilIdle(5000);
    ASSERT_TRUE(view.IsDefaultSizeChecked());
    s.SetDispDotSize({240, 320});
    s.SetDispFontSize(20);
    Procs().NXHTMLExt_NotifyDefaultWindow(User());
    EXPECT_EQ(s.GetDefaultMKOption(), 1);
    EXPECT_TRUE(view.IsDefaultSizeChecked());
    plat::LoopRunUntilIdle(5000);
    // Another size: no item stands for the display any more.
    s.SetDispDotSize({300, 200});
    Procs().NXHTMLExt_NotifyDefaultWindow(User());
    EXPECT_EQ(s.GetDefaultMKOption(), 0);
    EXPECT_FALSE(view.IsDefaultSizeChecked());
    plat::LoopRunUntilIdle(5000);
}

// A vector animation's text request: the typed text goes back to the
// kernel when the dialog closes, the text it came with when it is cancelled
// (either way the players go on); the newer handsets' kernels get UTF-8.
TEST_F(DisplayEventsTest, AnAnimationsTextRequestIsAnsweredWhenItsDialogCloses)
{
    sk3::CSK3CNTSettings& s = *sk3::GetSettings();
    s.SetSimulationMode(3);
    {
        DialogAnswer answer("Text Input", {{sk3::IDC_DIALOG_INPUT, "typed"}}, plat::ui::IDOK);
        Procs().NXHTMLExt_NotifyStartFlashInputText(User(), "start", 5, 10, 0);
    }
    ASSERT_NE(FakeKernel().Last("EndFlashInputText"), nullptr);
    EXPECT_EQ(FakeKernel().Last("EndFlashInputText")->args[0].text, "typed");
    EXPECT_EQ(FakeKernel().Last("EndFlashInputText")->args[1].Int(), 5);
    EXPECT_TRUE(View().IsBrowserUsable()) << "handset input comes back after the dialog";
    {
        DialogAnswer answer("Text Input", {{sk3::IDC_DIALOG_INPUT, "dropped"}}, plat::ui::IDCANCEL);
        Procs().NXHTMLExt_NotifyStartFlashInputText(User(), "start", 5, 10, 0);
    }
    EXPECT_EQ(FakeKernel().Last("EndFlashInputText")->args[0].text, "start");
    EXPECT_EQ(FakeKernel().Count("EndFlashInputTextUTF8"), 0);

    // The UTF-8 request is the newer handsets' only.
    Procs().NXHTMLExt_NotifyStartFlashInputTextUTF8(User(), "abc", 3, 10, 0);
    EXPECT_EQ(FakeKernel().Count("EndFlashInputTextUTF8"), 0);
    s.SetSimulationMode(8);
    {
        DialogAnswer answer("Text Input", {}, plat::ui::IDOK);
        Procs().NXHTMLExt_NotifyStartFlashInputTextUTF8(User(), "abc", 3, 10, 0);
    }
    ASSERT_NE(FakeKernel().Last("EndFlashInputTextUTF8"), nullptr);
    EXPECT_EQ(FakeKernel().Last("EndFlashInputTextUTF8")->args[0].text, "abc") << "the text it came with, unchanged";
    EXPECT_EQ(FakeKernel().Last("EndFlashInputTextUTF8")->args[1].Int(), 3);
}

// A kernel that says its UTF-8 text is longer than it is: the text ends at
// its NUL, nothing behind it is read.
TEST_F(DisplayEventsTest, AnAnimationsUTF8TextEndsAtItsNulWhateverItsLength)
{
    sk3::GetSettings()->SetSimulationMode(8);
    {
        DialogAnswer answer("Text Input", {}, plat::ui::IDOK);
        Procs().NXHTMLExt_NotifyStartFlashInputTextUTF8(User(), "abc", 0x7FFFFFFF, 10, 0);
    }
    ASSERT_NE(FakeKernel().Last("EndFlashInputTextUTF8"), nullptr);
    EXPECT_EQ(FakeKernel().Last("EndFlashInputTextUTF8")->args[0].text, "abc");
    // No text at all, whatever length comes with it: the dialog starts empty.
    {
        DialogAnswer answer("Text Input", {}, plat::ui::IDOK);
        Procs().NXHTMLExt_NotifyStartFlashInputTextUTF8(User(), nullptr, 5, 10, 0);
    }
    EXPECT_EQ(FakeKernel().Last("EndFlashInputTextUTF8")->args[0].text, "");
}

TEST_F(DisplayEventsTest, APDFPasswordTypedAndConfirmedGoesToTheKernel)
{
    TAbiBstr password = nullptr;
    {
        DialogAnswer answer("PDF Password", {{sk3::IDC_PDF_PASSWORD, "s3cret"}}, plat::ui::IDOK);
        EXPECT_EQ(Procs().PDF_NotifyPDFPassword(User(), &password), 0);
    }
    EXPECT_EQ(plat::BstrView(password), u"s3cret");
    plat::BstrFree(password);
    EXPECT_TRUE(View().IsBrowserUsable()) << "handset input comes back after the box";
}

TEST_F(DisplayEventsTest, ALocalPDFIsOfferedBesideItsExtensionFileWhenTheUserDoesNotDownload)
{
    std::filesystem::create_directories(native_ + "/pdf");
    for (const char* name : {"/pdf/manual.ddf", "/pdf/manual.pdf"})
        std::ofstream(native_ + name) << "x";
    const std::string extension = SystemPath("pdf/manual.ddf");

    // Yes: the kernel downloads; its address stays.
    answers = {plat::ui::IDYES};
    TAbiBstr pdf = plat::BstrAlloc(u"http://p/manual.pdf");
    EXPECT_EQ(Procs().PDF_NotifyLoadLocalDDF(User(), extension.c_str(), &pdf), 0);
    EXPECT_EQ(plat::BstrView(pdf), u"http://p/manual.pdf");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("http://p/manual.pdf"), std::string::npos) << shown[0].text;

    // No: the file dialog offers the PDF of the same name; OK takes it.
    answers = {plat::ui::IDNO};
    FileDialogAnswer answer("");
    const int32_t taken = Procs().PDF_NotifyLoadLocalDDF(User(), extension.c_str(), &pdf);
    EXPECT_EQ(answer.Offered(), "manual.pdf");
    EXPECT_NE(taken, 0);
    std::string chosen = plat::BstrToAnsi(pdf);
    EXPECT_EQ(chosen.find('\\'), std::string::npos) << "the kernel gets forward slashes: " << chosen;
    EXPECT_EQ(chosen.substr(chosen.size() - 15), "/pdf/manual.pdf") << chosen;
    plat::BstrFree(pdf);
    EXPECT_TRUE(View().IsBrowserUsable());
}

TEST_F(DisplayEventsTest, ALocalPDFOfADoubleByteNameIsOfferedAndTaken)
{
    struct Row {
        const char* name;  // the desktop's
        const char* ansi;  // the handset's
    };
    // "表" ends in the byte of the backslash; "資料" has no such byte.
    for (const Row& row : {Row{"\u8cc7\u6599", "\x8e\x91\x97\xbf"}, Row{"\u8868", "\x95\x5c"}}) {
        SCOPED_TRACE(row.name);
        const std::string folder = std::string("/") + row.name;
        std::filesystem::create_directories(native_ + folder);
        for (const char* ext : {".ddf", ".pdf"})
            std::ofstream(native_ + folder + "/" + row.name + ext) << "x";
        const std::string extension = SystemPath(std::string(row.name) + "/" + row.name + ".ddf");
        ASSERT_NE(extension.find(row.ansi), std::string::npos) << "the test needs the double-byte name";

        answers = {plat::ui::IDNO};
        TAbiBstr pdf = plat::BstrAlloc(u"http://p/a.pdf");
        FileDialogAnswer answer("");
        EXPECT_NE(Procs().PDF_NotifyLoadLocalDDF(User(), extension.c_str(), &pdf), 0);
        EXPECT_EQ(answer.Offered(), std::string(row.ansi) + ".pdf");
        const std::string chosen = plat::BstrToAnsi(pdf);
        const std::string tail = std::string(row.ansi) + "/" + row.ansi + ".pdf";
        ASSERT_GE(chosen.size(), tail.size()) << chosen;
        EXPECT_EQ(chosen.substr(chosen.size() - tail.size()), tail) << "no trail byte turned into a slash";
        plat::BstrFree(pdf);
    }
}

}  // namespace
