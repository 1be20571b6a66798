// The view's picture settings, snippet card and PDF dialogs: each opens from
// its command, shows what the view or the kernel gives, OK applies and
// Cancel changes nothing; every one reads in English and Japanese.
#include <cstring>

#include "app/dialogs/info_dialogs.h"
#include "app/dialogs/kernel_dialogs.h"
#include "app/dialogs/navigation_dialogs.h"
#include "app/dialogs/pdf_sheet.h"
#include "app/dialogs/picture_dialogs.h"
#include "app/dialogs/window_dialogs.h"
#include "app/shell/bookmarks.h"
#include "app/shell/containers.h"
#include "app/views/tests/dialog_fixture.h"
#include "app/views/event_sink.h"
#include "common/kernel_exports.h"
#include "platform/sys/codepage.h"
#include "platform/com/bstr.h"
#include "platform/gfx/bitmap_handles.h"

namespace viewtest {
namespace {

namespace ui = plat::ui;
using sk3::PictureSettings;

// The fake PDF getters return this instead of 0 when there is no document. The out argument is
// then left unwritten, so a dialog has to go by the return code before it reads a value.
constexpr int32_t kNoPDF = 30;

// Adds to the dialog fixture a language check shared by several tests, the view under its concrete
// type, and a fake PDF document whose pages, position and scale a test chooses.
class ViewDialogsTest : public DialogTest {
protected:
    // Each dialog, in either interface language: the caption is the English
    // one only in English, and OK and Cancel read as the string table gives them.
    struct LanguageCase {
        // A factory and not a finished dialog, because a fresh one has to be built after each
        // change of the interface language.
        std::function<std::unique_ptr<ui::Dialog>()> make;
        // The exact caption in English. In Japanese the caption just has to be something else, so
        // a new dialog needs no Japanese text here.
        const char* english;
    };
    // Runs the whole list in English first and in Japanese second, so the interface language is
    // Japanese when it returns. A test that goes on with English texts afterwards has to set the
    // language again.
    static void ExpectBothLanguages(std::initializer_list<LanguageCase> cases)
    {
        for (const bool japanese : {false, true}) {
            ui::UiLanguageSet(japanese);
            for (const LanguageCase& c : cases) {
                std::unique_ptr<ui::Dialog> dialog = c.make();
                Show(*dialog);
                const std::string caption = plat::WindowGetText(dialog->GetSafeHandle());
                // Both sides are truth values: in English the captions must match (true == true),
                // in Japanese they must differ (false == false). A caption left in English in the
                // Japanese run gives true == false and fails.
                EXPECT_EQ(caption == c.english, !japanese) << caption;
                EXPECT_EQ(dialog->GetItemText(ui::IDOK), sk3::LoadResString(sk3::ids::kDialogOK));
                // Cancel is optional. A dialog without that button gives kNoWindow here and is
                // checked by its caption and OK alone.
                if (dialog->GetItem(ui::IDCANCEL) != plat::kNoWindow) {
                    EXPECT_EQ(dialog->GetItemText(ui::IDCANCEL), sk3::LoadResString(sk3::ids::kDialogCancel));
                }
                plat::WindowDestroy(dialog->GetSafeHandle());
            }
        }
    }
    // The cast is to a reference, so a view of another type throws std::bad_cast and fails the
    // test at once, where a pointer cast would hand on null.
    [[nodiscard]] sk3::CSK3CNTView& CNT() const { return dynamic_cast<sk3::CSK3CNTView&>(View()); }
    // A document of `pages` pages at `current` and `scale` percent; pages 0 is none.
    static void PDFDocument(int32_t pages, int32_t current, int32_t scale)
    {
        // Makes one handler per number. Both values are captured by copy because the handlers are
        // called long after PDFDocument has returned. With pages 0 a handler writes nothing and
        // answers kNoPDF, so current and scale do not matter then.
        const auto out = [pages](int32_t value) {
            return [pages, value](FakeKernelCall& call) {
                if (pages == 0)
                    return kNoPDF;
                *call.args[0].As<int32_t>() = value;
                return 0;
            };
        };
        // Assigning replaces an earlier handler, so a test may call PDFDocument again while a
        // sheet is open. ThePDFCommandsOpenOneSheet does so to move the document from page 1 to
        // page 3.
        FakeKernel().handlers["PDF_GetPagesNum"] = out(pages);
        FakeKernel().handlers["PDF_GetCurrentPage"] = out(current);
        FakeKernel().handlers["PDF_GetScale"] = out(scale);
        // Captures the pointer and not the characters. That holds for the string literals passed
        // below, which live as long as the program; a temporary string would dangle by the time
        // the handler runs.
        const auto text = [pages](const char16_t* value) {
            return [pages, value](FakeKernelCall& call) {
                if (pages == 0)
                    return kNoPDF;
                auto* v = call.args[0].As<TAbiVariant>();
                v->fVt = TABI_VT_BSTR;
                // A new BSTR on each call: by the COM convention the caller owns a string it
                // receives in an out VARIANT and frees it, so one shared string could not be
                // handed out twice.
                v->fBstr = plat::BstrAlloc(value);
                return 0;
            };
        };
        FakeKernel().handlers["PDF_GetDocumentFilePath"] = text(u"file:///C:/docs/manual.pdf");
        // The title that the sheet tests compare with Ansi("取扱説明書"). It is not ASCII, so the page
        // shows it right only if it converts UTF-16 to the ANSI code page.
        FakeKernel().handlers["PDF_GetMediaTitle"] = text(u"\u53d6\u6271\u8aac\u660e\u66f8");
        FakeKernel().handlers["PDF_GetContentType"] = text(u"application/pdf");
    }
};

// ---- picture settings ----

std::unique_ptr<plat::gfx::Surface> Stripes()
{
    // 4 x 2: red, green, blue, grey 0x808080 in the first row, white below.
    auto s = plat::gfx::Surface::Create(4, 2, 32);
    // The first pixel is pure red, so its grey value is easy to tell from its colour. The grey
    // 0x80 at x = 3 has just its top bit set, which makes the cut to one or two bits visible.
    const plat::gfx::Rgb row[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    for (int32_t x = 0; x < 4; ++x) {
        s->setPixel(x, 0, row[x]);
        s->setPixel(x, 1, 0xFFFFFF);
    }
    return s;
}

// A plain TEST without the fixture: PreparePicture works from a picture and settings alone, so no
// view or kernel is started.
TEST(PreparePictureTest, TheSettingsScaleGreyAndCutThePicture)
{
    struct Case {
        const char* name;
        // Eight numbers by position, as the dialog tests below show: 0 width percent, 1 height
        // percent, 2 keep the ratio, 3 border, 4 grey, 5 bits a colour, and 6 and 7, which no
        // control edits.
        PictureSettings settings;
        bool ok;
        int32_t width, height;
        plat::gfx::Rgb firstPixel;
    };
    // Results for the 4 x 2 picture. At 50 percent with the ratio kept, the width becomes 2 and
    // the height follows it to 1, so the 400 is ignored. In grey, red becomes 0x4C, which is 76 or
    // about 30 percent of 255. At 10 percent the sides would be 0.4 and 0.2, so no pixel is left
    // and the call fails. For failing cases the size and pixel are not compared.
    const Case cases[] = {
        {"as it is", sk3::kDefaultPictureSettings, true, 4, 2, 0xFF0000},
        {"twice as wide", {200, 100, 0, 1, 0, 8, 0, 0}, true, 8, 2, 0xFF0000},
        {"half, height kept to the width", {50, 400, 1, 1, 0, 8, 0, 0}, true, 2, 1, 0xFF0000},
        {"grey", {100, 100, 0, 1, 1, 8, 0, 0}, true, 4, 2, 0x4C4C4C},
        {"one bit a colour", {100, 100, 0, 1, 0, 1, 0, 0}, true, 4, 2, 0xFF0000},
        {"too small to keep a pixel", {10, 10, 0, 1, 0, 8, 0, 0}, false, 0, 0, 0},
        {"scale out of range", {401, 100, 0, 1, 0, 8, 0, 0}, false, 0, 0, 0},
        {"no bits", {100, 100, 0, 1, 0, 0, 0, 0}, false, 0, 0, 0},
    };
    const auto picture = Stripes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new section for each case, so a size or pixel left by the case before cannot pass for
        // this one's result.
        sk3::CSK3DibSection dib;
        ASSERT_EQ(sk3::PreparePicture(*picture, c.settings, dib), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(dib.Width(), c.width);
        EXPECT_EQ(dib.Height(), c.height);
        EXPECT_EQ(dib.GetPixel(0, 0), c.firstPixel);
    }
    // One bit a colour: the grey 0x80 keeps its top bit, white stays white.
    sk3::CSK3DibSection cut;
    // With one bit, 0x80 is 10000000 in binary and keeps a 1, which is spread back to 0xFF. The
    // grey at x = 3 therefore turns into the same white as the row below.
    ASSERT_TRUE(sk3::PreparePicture(*picture, {100, 100, 0, 1, 0, 1, 0, 0}, cut));
    EXPECT_EQ(cut.GetPixel(3, 0), 0xFFFFFFu);
    EXPECT_EQ(cut.GetPixel(1, 1), 0xFFFFFFu);
    sk3::CSK3DibSection twoBits;
    // With two bits, 0x80 shifted right by 6 is 2, on a scale from 0 to 3. Spread over 255 that is
    // 2 * 255 / 3 = 170, or 0xAA.
    ASSERT_TRUE(sk3::PreparePicture(*picture, {100, 100, 0, 1, 0, 2, 0, 0}, twoBits));
    EXPECT_EQ(twoBits.GetPixel(3, 0), 0xAAAAAAu) << "0x80 is the third of four levels";
    // Too big: a side above the largest one.
    const auto wide = plat::gfx::Surface::Create(3000, 1, 32);
    // Neither number is out of range by itself: 400 percent is allowed, and the picture is 3000 x
    // 1. It is the result, 12000 pixels wide, that has to be refused.
    sk3::CSK3DibSection big;
    EXPECT_FALSE(sk3::PreparePicture(*wide, {400, 100, 0, 1, 0, 8, 0, 0}, big));
}

// Cancel keeps the caller's settings; OK gives the edited eight, the two
// that nothing edits as they were.
TEST_F(ViewDialogsTest, ImageCopySettingsApplyOnlyOnOK)
{
    // The last two are 6 and 7 and not the default 0, so a dialog that rebuilt the settings from
    // its controls and lost them would be noticed.
    const PictureSettings given = {100, 100, 0, 1, 0, 8, 6, 7};
    for (const uint32_t button : {ui::IDCANCEL, ui::IDOK}) {
        // The print option is 1 because the border box is disabled with option 0, and this test
        // has to untick it.
        sk3::CDlgImageCopy dialog(given, 1, nullptr);
        Show(dialog);
        EXPECT_EQ(dialog.GetItemText(sk3::IDC_IMAGE_WIDTH), "100");
        EXPECT_EQ(dialog.GetItemText(sk3::IDC_IMAGE_BITS), "8");
        EXPECT_TRUE(dialog.IsButtonChecked(sk3::IDC_IMAGE_BORDER));
        dialog.SetItemText(sk3::IDC_IMAGE_WIDTH, "50");
        dialog.SetItemText(sk3::IDC_IMAGE_HEIGHT, "75");
        dialog.SetItemText(sk3::IDC_IMAGE_BITS, "5");
        dialog.CheckButton(sk3::IDC_IMAGE_GREY, true);
        dialog.CheckButton(sk3::IDC_IMAGE_BORDER, false);
        Press(dialog, button);
        EXPECT_FALSE(plat::WindowIsVisible(dialog.GetSafeHandle()));
        // After OK the typed 50, 75 and 5 stand at positions 0, 1 and 5, the unticked border at 3
        // and the ticked grey at 4; 6 and 7 are carried over. After Cancel the controls held the
        // same edits, yet the settings must equal the given ones.
        const PictureSettings expected = button == ui::IDOK ? PictureSettings{50, 75, 0, 0, 1, 5, 6, 7} : given;
        EXPECT_EQ(dialog.GetSettings(), expected);
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
    EXPECT_TRUE(shown.empty());
}

// Checks the edges of the ranges: 401 is one above the largest scale, and bits 0 and 9 lie on
// either side of 1 to 8. The last text ends in the letter o and not in a zero, so it is no number
// at all.
TEST_F(ViewDialogsTest, AnImageCopyValueOutOfRangeIsToldAndNothingIsTaken)
{
    struct Case {
        uint32_t id;
        const char* text;
    };
    for (const Case& c : {Case{sk3::IDC_IMAGE_WIDTH, "9"}, Case{sk3::IDC_IMAGE_HEIGHT, "401"},
                          Case{sk3::IDC_IMAGE_BITS, "0"}, Case{sk3::IDC_IMAGE_BITS, "9"},
                          Case{sk3::IDC_IMAGE_WIDTH, "5o"}}) {
        SCOPED_TRACE(c.text);
        shown.clear();
        sk3::CDlgImageCopy dialog(sk3::kDefaultPictureSettings, 1, nullptr);
        Show(dialog);
        // A valid edit next to the bad value. If OK took the controls one by one and stopped at
        // the bad one, this tick could already be in the settings.
        dialog.CheckButton(sk3::IDC_IMAGE_GREY, true);
        dialog.SetItemText(c.id, c.text);
        Press(dialog, ui::IDOK);
        EXPECT_TRUE(plat::WindowIsVisible(dialog.GetSafeHandle())) << "a bad value ended the dialog";
        EXPECT_EQ(dialog.GetSettings(), sk3::kDefaultPictureSettings);
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(sk3::ids::kBadNumber)});
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

// The Print Image dialog starts from the print block and the settings' picture
// folder; it takes no file it cannot print to, and after OK gives the printer.
TEST_F(ViewDialogsTest, ThePrintImageDialogGivesAPrinterOnlyForAFileItCanWrite)
{
    std::filesystem::create_directories(native_ + "/shots");
    sk3::GetSettings()->SetImageFilePath(SystemPath("shots"));
    auto picture = plat::gfx::Surface::Create(4, 3, 32);
    // The star is no file name: it stands for leaving the field as the dialog filled it. The other
    // three are refused: an empty field, a name without a folder, and a folder that does not
    // exist.
    for (const char* file : {"", "Print.pdf", "\\no-such-folder\\Print.pdf", "*"}) {
        SCOPED_TRACE(file);
        shown.clear();
        sk3::CDlgPrintImage dialog(*picture, sk3::kDefaultPrintBlock, 1, nullptr);
        Show(dialog);
        if (std::string_view(file) != "*")
            dialog.SetItemText(sk3::IDC_PRINT_FILE, file);
        // Ticked in each round, so the settings show whether OK was accepted: grey is 1 after a
        // good file and still 0 after a refused one.
        dialog.CheckButton(sk3::IDC_IMAGE_GREY, true);
        Press(dialog, ui::IDOK);
        const bool good = std::string_view(file) == "*";
        EXPECT_EQ(plat::WindowIsVisible(dialog.GetSafeHandle()), !good);
        // Asked for after a refusal too: the dialog must then give null, so a caller can go by the
        // pointer alone to know whether there is anything to print to.
        auto printer = dialog.TakePrinter();
        ASSERT_EQ(printer != nullptr, good);
        if (good) {
            EXPECT_EQ(printer->path(), native_ + "/shots/Print.pdf") << "the default file";
            // The default block with a single change, the grey at position 4. The path above is
            // the native form of the picture folder with the dialog's own file name added.
            EXPECT_EQ(dialog.GetSettings(), (sk3::PictureSettings{100, 100, 0, 1, 1, 8, 0, 0}));
            EXPECT_TRUE(shown.empty());
        } else {
            EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(sk3::ids::kPrintBadFile)});
            EXPECT_EQ(dialog.GetSettings()[sk3::kPicGrey], 0) << "nothing is taken";
        }
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

// A viewer that answers while it is still being asked leaves the dialog
// waiting for nothing.
TEST_F(ViewDialogsTest, AnAnswerDuringTheSearchCallEndsTheWait)
{
    // Built directly and not through the view's command, so the test passes the viewer's answers
    // to the dialog itself.
    sk3::CDlgSearchPDF dialog(View().GetControl(), nullptr);
    Show(dialog);
    // The answer arrives inside the PDF_Search call, before it returns 0. A dialog that marked
    // itself as searching only after the call would overwrite the answer and wait for ever.
    FakeKernel().handlers["PDF_Search"] = [&dialog](FakeKernelCall&) {
        dialog.OnPDFSearchResult(1);
        return 0;
    };
    dialog.SetItemText(sk3::IDC_PDF_SEARCH_TEXT, "needle");
    Press(dialog, ui::IDOK);
    // The handler holds a reference to the local dialog. It is removed before the dialog goes out
    // of scope, so no later search can call into a dead object.
    FakeKernel().handlers.erase("PDF_Search");
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"No matching text could be found."});
    EXPECT_FALSE(dialog.IsSearching());
    plat::WindowDestroy(dialog.GetSafeHandle());
}

// Find Next asks the viewer for the text; the viewer's answers: nothing
// found is told, the end of the file asks whether to go on from the start
// (Yes clears the search and ends the dialog with OK, No with Cancel).
TEST_F(ViewDialogsTest, TheSearchDialogAsksTheViewerAndTakesItsAnswers)
{
    {
        sk3::CDlgSearchPDF dialog(View().GetControl(), nullptr);
        Show(dialog);
        // OK is pressed with the field still empty. The search has to be stopped in the dialog, so
        // the fake kernel must not see a call.
        Press(dialog, ui::IDOK);
        EXPECT_EQ(FakeKernel().Count("PDF_Search"), 0) << "no text, no search";
        dialog.SetItemText(sk3::IDC_PDF_SEARCH_TEXT, "needle");
        Press(dialog, ui::IDOK);
        ASSERT_EQ(FakeKernel().Count("PDF_Search"), 1);
        EXPECT_EQ(FakeKernel().Last("PDF_Search")->args[0].text, "needle");
        EXPECT_TRUE(dialog.IsSearching());
        EXPECT_TRUE(plat::WindowIsVisible(dialog.GetSafeHandle())) << "the dialog stays for the next search";
        // Result 1 means that nothing was found. It ends the wait and shows a message but keeps
        // the dialog open, unlike result 2 in the loop below.
        dialog.OnPDFSearchResult(1);
        EXPECT_FALSE(dialog.IsSearching());
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{"No matching text could be found."});
        EXPECT_TRUE(plat::WindowIsVisible(dialog.GetSafeHandle()));
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
    for (const int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer);
        shown.clear();
        // Clears the recorded calls, so the PDF_ClearSearch count below is this round's alone.
        // With Yes after No it would otherwise depend on what the earlier round left.
        FakeKernel().calls.clear();
        sk3::CDlgSearchPDF dialog(View().GetControl(), nullptr);
        Show(dialog);
        dialog.SetItemText(sk3::IDC_PDF_SEARCH_TEXT, "needle");
        Press(dialog, ui::IDOK);
        // The answer is set before the result is delivered, because the question comes up, and is
        // answered, inside OnPDFSearchResult.
        answers = {answer};
        dialog.OnPDFSearchResult(2);
        EXPECT_FALSE(dialog.IsSearching());
        ASSERT_EQ(shown.size(), 1u);
        // The mask keeps the low twelve bits, which hold the buttons, the icon and the default
        // button, and drops modality and other higher flags. The second button is the default, so
        // Enter means No and does not start over.
        EXPECT_EQ(shown[0].style & 0xFFF, ui::mb::YesNo | ui::mb::IconQuestion | ui::mb::DefButton2);
        EXPECT_EQ(FakeKernel().Count("PDF_ClearSearch"), answer == ui::IDYES ? 1 : 0);
        EXPECT_FALSE(plat::WindowIsVisible(dialog.GetSafeHandle())) << "either answer ends the dialog";
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

// The menu's command and the viewer's own request open the one dialog,
// which the viewer's answers reach while it is open, and only then.
TEST_F(ViewDialogsTest, TheSearchCommandOpensOneDialogThatTheAnswersReach)
{
    const std::string caption = sk3::LoadResString(sk3::ids::kSearchPDFCaption);
    bool openDuringSearch = false;
    // Runs while the dialog is up, in the middle of its own search, and looks at three things: the
    // view knows its open dialog, a second command makes no other, and an answer sent the kernel's
    // way finds the dialog through the view. The results are checked after the dialog has closed.
    FakeKernel().handlers["PDF_Search"] = [&](FakeKernelCall&) {
        openDuringSearch = CNT().IsSearchOpen() && CNT().GetSearchDialog() != nullptr;
        View().SendCommand(sk3::ID_PDF_SEARCH);  // a second command while it is open: nothing
        FakeKernel().procs.PDF_NotifySearchResult(FakeKernel().user, 1);
        return 0;
    };
    const plat::WindowHandle kernelWindow = View().GetControl().GetSafeHandle();
    // Puts the focus on a known window first, so that its return after the dialog can be compared
    // with something.
    ui::FocusSet(kernelWindow);
    {
        // Two buttons in order: OK starts the search and leaves the dialog open, then Cancel
        // closes it. Without the second one the command would not come back.
        DialogAnswer answer(caption, {{sk3::IDC_PDF_SEARCH_TEXT, "needle"}}, std::vector<uint32_t>{ui::IDOK, ui::IDCANCEL});
        View().SendCommand(sk3::ID_PDF_SEARCH);
        EXPECT_TRUE(answer.Found());
    }
    EXPECT_EQ(ui::FocusGet(), kernelWindow) << "the focus goes back where it was";
    EXPECT_TRUE(openDuringSearch);
    EXPECT_EQ(FakeKernel().Count("PDF_Search"), 1);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"No matching text could be found."});
    EXPECT_FALSE(CNT().IsSearchOpen());
    EXPECT_EQ(CNT().GetSearchDialog(), nullptr);
    // The same notification as before, now with no dialog to receive it. The count stays at the
    // one message from the search above.
    FakeKernel().procs.PDF_NotifySearchResult(FakeKernel().user, 1);
    EXPECT_EQ(shown.size(), 1u) << "an answer after the dialog closed tells no one";
    {
        DialogAnswer answer(caption, {}, ui::IDCANCEL);
        // The viewer's own request. The loop is run after it, inside the scope of the answer, so
        // that a dialog opened by a posted message can still come up and be closed.
        FakeKernel().procs.PDF_NotifyNeedSearch(FakeKernel().user);
        (void)plat::LoopRunFor(50);
        EXPECT_TRUE(answer.Found());
    }
    EXPECT_FALSE(CNT().IsSearchOpen());
}

// Without a print option the border cannot be chosen.
TEST_F(ViewDialogsTest, TheBorderIsOfferedOnlyWithAPrintOption)
{
    // The box exists with either option and is merely disabled with 0, so the test asks whether it
    // is enabled and not whether it is there.
    for (const int option : {0, 1}) {
        sk3::CDlgImageCopy dialog(sk3::kDefaultPictureSettings, option, nullptr);
        Show(dialog);
        EXPECT_EQ(ui::WindowIsEnabled(dialog.GetItem(sk3::IDC_IMAGE_BORDER)), option != 0);
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

// The command edits the view's settings: Cancel keeps them, OK takes the edit.
TEST_F(ViewDialogsTest, TheImageCopyCommandEditsTheViewsSettings)
{
    const std::string caption = sk3::LoadResString(sk3::ids::kImageCopyCaption);
    // Cancel has to come first: the grey chosen with OK stays in the view, and a Cancel after it
    // could no longer show that nothing was taken.
    for (const uint32_t button : {ui::IDCANCEL, ui::IDOK}) {
        {
            DialogAnswer answer(caption, {}, std::vector<uint32_t>{sk3::IDC_IMAGE_GREY, button});
            View().SendCommand(sk3::ID_IMAGE_COPY_SETTINGS);
            EXPECT_TRUE(answer.Found());
        }
        EXPECT_EQ(View().GetPictureSettings()[sk3::kPicGrey], button == ui::IDOK ? 1 : 0);
    }
    EXPECT_TRUE(shown.empty());
}

// The capture dialog's settings button opens the settings over itself.
TEST_F(ViewDialogsTest, TheCaptureDialogsSettingsButtonEditsThePictureSettings)
{
    View().SetCurrentURL("http://page.test/");
    // Set up before the capture dialog and in an outer scope, because the settings dialog opens
    // while the capture dialog is still up. Each answer finds its own dialog by the caption.
    DialogAnswer settingsAnswer(sk3::LoadResString(sk3::ids::kImageCopyCaption), {},
                                std::vector<uint32_t>{sk3::IDC_IMAGE_KEEP_RATIO, ui::IDOK});
    {
        DialogAnswer captureAnswer(sk3::LoadResString(sk3::ids::kCaptureCaption), {},
                                   std::vector<uint32_t>{sk3::IDC_CAPTURE_SETTINGS, ui::IDCANCEL});
        View().SendCommand(sk3::ID_SCREEN_CAPTURE);
        EXPECT_TRUE(captureAnswer.Found());
    }
    EXPECT_TRUE(settingsAnswer.Found()) << "the settings button opened nothing";
    // The capture dialog was cancelled, but the settings were confirmed with OK in their own
    // dialog. They belong to the view, so the change stays.
    EXPECT_EQ(View().GetPictureSettings()[sk3::kPicKeepRatio], 1);
    EXPECT_TRUE(View().IsIdle());
}

// The copy on the clipboard is the picture as the settings make it.
TEST_F(ViewDialogsTest, TheCopyFollowsThePictureSettings)
{
    auto& cnt = CNT();
    // For the 40 x 20 picture below: 50 percent gives a width of 20, and with the ratio kept the
    // height follows to 10, although its own scale says 100. The border is off, so the copy holds
    // the picture alone.
    View().SetPictureSettings({50, 100, 1, 0, 0, 8, 0, 0});
    ASSERT_EQ(cnt.OnCaptureDialogRequest(1, 2, plat::gfx::BitmapHandleAdopt(plat::gfx::Surface::Create(40, 20, 32))),
              1);
    // Emptied between handing the picture over and finishing the capture, so what is read
    // afterwards was put there by the second request.
    ui::ClipboardSetPicture({});
    ASSERT_EQ(cnt.OnCaptureDialogRequest(2, 0, 0), 1);
    const std::vector<uint8_t> copied = ui::ClipboardGetPicture();
    ASSERT_GE(copied.size(), 12u);
    // The clipboard's picture begins with its header: its size, the width, then the height.
    int32_t width = 0, height = 0;
    // Copied byte by byte because the clipboard data is a plain byte array with no promised
    // alignment for a 32-bit read. The width is at offset 4, behind the header's own size, and the
    // height at offset 8.
    std::memcpy(&width, copied.data() + 4, 4);
    std::memcpy(&height, copied.data() + 8, 4);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 10) << "the height keeps the width's proportion";
    EXPECT_TRUE(shown.empty());
    // A copy that would be too big is refused with its message.
    View().SetPictureSettings({400, 400, 0, 0, 0, 8, 0, 0});
    // 3000 pixels at 400 percent would be 12000. The picture itself is accepted, since the size is
    // checked when the copy is made.
    ASSERT_EQ(cnt.OnCaptureDialogRequest(1, 2, plat::gfx::BitmapHandleAdopt(plat::gfx::Surface::Create(3000, 2, 32))),
              1);
    // Still answers 1 although the copy is refused: the request counts as handled, and the user
    // learns of the refusal from the message box alone.
    ASSERT_EQ(cnt.OnCaptureDialogRequest(2, 0, 0), 1);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Image size is too big."});
}

// ---- snippet card ----

void SnippetCard()
{
    // For this call 0 means that a card is loaded; TheSnippetCardCommandOpensOnlyWithACard returns
    // 1 to take the card away again.
    FakeKernel().handlers["Clipa_IsLoaded"] = [](FakeKernelCall&) { return 0; };
    const std::pair<const char*, const char16_t*> fields[] = {
        {"GetClipaSnipURL", u"http://card.test/"}, {"GetClipaSnipVer", u"2.1"},
        {"GetClipaSnipData1", u"\u30c6\u30b9\u30c8"}, {"GetClipaSnipLM", u"20261229"},
    };
    for (const auto& [name, value] : fields) {
        // Copied into an ordinary variable because a lambda cannot capture a structured binding
        // before C++20. The pointer outlives the local table, as it leads to a string literal.
        const char16_t* text = value;
        FakeKernel().handlers[name] = [text](FakeKernelCall& call) {
            auto* v = call.args[0].As<TAbiVariant>();
            v->fVt = TABI_VT_BSTR;
            v->fBstr = plat::BstrAlloc(text);
            return 0;
        };
    }
}

// Text that cannot be converted gives an empty string, so a failed conversion shows up as a
// mismatch with what the dialog displays.
std::string Ansi(std::string_view utf8) { return plat::Utf8ToAnsi(utf8).value_or(std::string()); }

TEST_F(ViewDialogsTest, TheSnippetCardsInformationShowsItsFields)
{
    SnippetCard();
    sk3::CDlgClipaInfo dialog(View().GetControl(), nullptr);
    Show(dialog);
    EXPECT_EQ(dialog.GetItemText(sk3::IDC_CLIPA_FIRST), "http://card.test/");
    EXPECT_EQ(dialog.GetItemText(sk3::IDC_CLIPA_FIRST + 1), "2.1");
    EXPECT_EQ(dialog.GetItemText(sk3::IDC_CLIPA_FIRST + 2), Ansi("テスト"));
    EXPECT_EQ(dialog.GetItemText(sk3::IDC_CLIPA_FIRST + 3), "") << "a field the kernel does not give stays empty";
    // The fields have consecutive ids from IDC_CLIPA_FIRST on, so the last one is at the field
    // count less one. It proves that the empty field before it did not shift the rest.
    EXPECT_EQ(dialog.GetItemText(sk3::IDC_CLIPA_FIRST + sk3::kClipaFieldCount - 1), "20261229");
    Press(dialog, ui::IDOK);
    EXPECT_FALSE(plat::WindowIsVisible(dialog.GetSafeHandle()));
    plat::WindowDestroy(dialog.GetSafeHandle());
}

// From simulation mode 3 on, with a card loaded, the command and F3 open it.
TEST_F(ViewDialogsTest, TheSnippetCardCommandOpensOnlyWithACard)
{
    SnippetCard();
    const std::string caption = sk3::LoadResString(sk3::ids::kClipaCaption);
    settings->SetSimulationMode(3);
    {
        // The last argument names the items whose texts the reader keeps, so they can be compared
        // after the dialog has been answered with OK.
        DialogAnswer reader(caption, {}, std::vector<uint32_t>{ui::IDOK}, {sk3::IDC_CLIPA_FIRST});
        View().SendCommand(sk3::ID_CLIPA_INFO);
        EXPECT_EQ(reader.Text(sk3::IDC_CLIPA_FIRST), "http://card.test/");
    }
    EXPECT_TRUE(View().IsIdle()) << "the handset's input was not given back";
    {
        DialogAnswer reader(caption, {}, std::vector<uint32_t>{ui::IDOK}, {});
        // 114 is the virtual key code of F3. The key reaches the view as a notification from the
        // kernel, a different path from the menu command above.
        FakeKernel().procs.NXHTMLExt_NotifyFeedbackKeyEvent(FakeKernel().user, 114, 1);
        EXPECT_TRUE(reader.Found()) << "F3 opened nothing";
    }
    // Each refusal changes one condition. Here the card is still loaded and the mode alone is too
    // low; further down the mode is 3 again and the card alone is missing.
    settings->SetSimulationMode(2);
    View().SendCommand(sk3::ID_CLIPA_INFO);
    EXPECT_EQ(plat::WindowFind("", caption), plat::kNoWindow);
    settings->SetSimulationMode(3);
    FakeKernel().handlers["Clipa_IsLoaded"] = [](FakeKernelCall&) { return 1; };
    View().SendCommand(sk3::ID_CLIPA_INFO);
    EXPECT_EQ(plat::WindowFind("", caption), plat::kNoWindow) << "no card is loaded";
}

// ---- PDF ----

TEST_F(ViewDialogsTest, WithoutAPDFTheSheetSaysSoAndOffersNothing)
{
    PDFDocument(0, 0, 0);
    sk3::CMyPropertyPDFSheet sheet(View().GetControl());
    // The start page is chosen before Create, so the sheet comes up on it and the test need not
    // switch pages first.
    sheet.SetStartPage(sk3::CMyPropertyPDFSheet::kTasksPage);
    ASSERT_TRUE(sheet.Create(nullptr));
    (void)plat::LoopRunFor(20);
    ASSERT_EQ(sheet.GetActiveIndex(), sk3::CMyPropertyPDFSheet::kTasksPage);
    sk3::CMyPropertyPDFPage2& tasks = sheet.GetTasksPage();
    EXPECT_FALSE(tasks.HasDocument());
    EXPECT_EQ(tasks.GetItemText(sk3::IDC_PDF_STATE), sk3::LoadResString(sk3::ids::kPDFNoDocument));
    // Each button that would send the kernel a page or a scale is disabled, so no request can be
    // made for a document that is not there.
    for (const uint32_t id : {sk3::IDC_PDF_FIRST, sk3::IDC_PDF_PREV, sk3::IDC_PDF_NEXT, sk3::IDC_PDF_LAST,
                              sk3::IDC_PDF_SCALE_SET})
        EXPECT_FALSE(ui::WindowIsEnabled(tasks.GetItem(id))) << id;
    // The other page has to say the same for itself. Its file field stays empty, because the
    // getter wrote no path.
    ASSERT_TRUE(sheet.SetActivePage(sk3::CMyPropertyPDFSheet::kPropertiesPage));
    EXPECT_EQ(sheet.GetPage(0)->GetItemText(sk3::IDC_PDF_STATE), sk3::LoadResString(sk3::ids::kPDFNoDocument));
    EXPECT_EQ(sheet.GetPage(0)->GetItemText(sk3::IDC_PDF_FILE), "");
    plat::WindowDestroy(sheet.GetSafeHandle());
}

// The page buttons follow the current page: none backwards on the first,
// none forwards on the last; Last goes to the count, a typed scale zooms.
TEST_F(ViewDialogsTest, ThePageStateEnablesThePageButtons)
{
    struct Case {
        int32_t current;
        bool back, forward;
    };
    for (const Case& c : {Case{1, false, true}, Case{3, true, true}, Case{5, true, false}}) {
        SCOPED_TRACE(c.current);
        // The document is in place before the sheet is created, so the first state the page shows
        // is already this case's.
        PDFDocument(5, c.current, 100);
        sk3::CMyPropertyPDFSheet sheet(View().GetControl());
        sheet.SetStartPage(sk3::CMyPropertyPDFSheet::kTasksPage);
        ASSERT_TRUE(sheet.Create(nullptr));
        (void)plat::LoopRunFor(20);
        sk3::CMyPropertyPDFPage2& tasks = sheet.GetTasksPage();
        EXPECT_TRUE(tasks.HasDocument());
        EXPECT_EQ(tasks.GetItemText(sk3::IDC_PDF_CURRENT), std::to_string(c.current));
        EXPECT_EQ(tasks.GetItemText(sk3::IDC_PDF_COUNT), "5");
        EXPECT_EQ(tasks.GetItemText(sk3::IDC_PDF_SCALE), "100");
        EXPECT_EQ(tasks.GetItemText(sk3::IDC_PDF_STATE), "");
        EXPECT_EQ(ui::WindowIsEnabled(tasks.GetItem(sk3::IDC_PDF_FIRST)), c.back);
        EXPECT_EQ(ui::WindowIsEnabled(tasks.GetItem(sk3::IDC_PDF_PREV)), c.back);
        EXPECT_EQ(ui::WindowIsEnabled(tasks.GetItem(sk3::IDC_PDF_NEXT)), c.forward);
        EXPECT_EQ(ui::WindowIsEnabled(tasks.GetItem(sk3::IDC_PDF_LAST)), c.forward);
        plat::WindowDestroy(sheet.GetSafeHandle());
    }
    // Page 2 of 5 has neighbours on both sides, so all four page buttons are enabled. The fake
    // goes on reporting page 2 whatever is pressed, which keeps them enabled for the presses
    // below.
    PDFDocument(5, 2, 100);
    sk3::CMyPropertyPDFSheet sheet(View().GetControl());
    sheet.SetStartPage(sk3::CMyPropertyPDFSheet::kTasksPage);
    ASSERT_TRUE(sheet.Create(nullptr));
    (void)plat::LoopRunFor(20);
    sk3::CMyPropertyPDFPage2& tasks = sheet.GetTasksPage();
    // Drops the calls made while the sheet was being created, so the counts below belong to the
    // button presses.
    FakeKernel().calls.clear();
    Press(tasks, sk3::IDC_PDF_LAST);
    ASSERT_NE(FakeKernel().Last("PDF_SetCurrentPage"), nullptr);
    // Last sends the page count, 5, and First sends 1, both as absolute pages. Next and Previous
    // use the kernel's own step calls, so they send no page number.
    EXPECT_EQ(FakeKernel().Last("PDF_SetCurrentPage")->args[0].Int(), 5);
    Press(tasks, sk3::IDC_PDF_FIRST);
    EXPECT_EQ(FakeKernel().Last("PDF_SetCurrentPage")->args[0].Int(), 1);
    Press(tasks, sk3::IDC_PDF_NEXT);
    Press(tasks, sk3::IDC_PDF_PREV);
    EXPECT_EQ(FakeKernel().Count("PDF_GoNextPage"), 1);
    EXPECT_EQ(FakeKernel().Count("PDF_GoPrevPage"), 1);
    tasks.SetItemText(sk3::IDC_PDF_SCALE, "250");
    Press(tasks, sk3::IDC_PDF_SCALE_SET);
    ASSERT_NE(FakeKernel().Last("PDF_SetScale"), nullptr);
    EXPECT_EQ(FakeKernel().Last("PDF_SetScale")->args[0].Int(), 250);
    // One more than the largest scale, 999. The count of PDF_SetScale stays at 1 from the 250
    // before, and a single message tells the user.
    tasks.SetItemText(sk3::IDC_PDF_SCALE, "1000");
    Press(tasks, sk3::IDC_PDF_SCALE_SET);
    EXPECT_EQ(FakeKernel().Count("PDF_SetScale"), 1) << "a scale above 999 was sent";
    ASSERT_EQ(shown.size(), 1u);
    // The properties page shows the document's texts.
    ASSERT_TRUE(sheet.SetActivePage(sk3::CMyPropertyPDFSheet::kPropertiesPage));
    EXPECT_EQ(sheet.GetPage(0)->GetItemText(sk3::IDC_PDF_FILE), "file:///C:/docs/manual.pdf");
    EXPECT_EQ(sheet.GetPage(0)->GetItemText(sk3::IDC_PDF_TITLE), Ansi("取扱説明書"));
    EXPECT_EQ(sheet.GetPage(0)->GetItemText(sk3::IDC_PDF_TYPE), "application/pdf");
    EXPECT_EQ(sheet.GetPage(0)->GetItemText(sk3::IDC_PDF_STATE), "");
    plat::WindowDestroy(sheet.GetSafeHandle());
}

// A document from a server is shown without a file of its own: the kernel
// gives it no path, and the page says what it has, not that nothing is shown.
TEST_F(ViewDialogsTest, AServedPDFsPropertiesAreShownWithoutAFile)
{
    PDFDocument(3, 1, 100);
    // Must come after PDFDocument, which installs a working path handler of its own. The page
    // count, title and type still answer, so one failing getter must not be taken for a missing
    // document.
    FakeKernel().handlers["PDF_GetDocumentFilePath"] = [](FakeKernelCall&) { return kNoPDF; };
    sk3::CMyPropertyPDFSheet sheet(View().GetControl());
    sheet.SetStartPage(sk3::CMyPropertyPDFSheet::kPropertiesPage);
    ASSERT_TRUE(sheet.Create(nullptr));
    (void)plat::LoopRunFor(20);
    const auto& page = *sheet.GetPage(0);
    EXPECT_EQ(page.GetItemText(sk3::IDC_PDF_STATE), "");
    EXPECT_EQ(page.GetItemText(sk3::IDC_PDF_FILE), "");
    EXPECT_EQ(page.GetItemText(sk3::IDC_PDF_TITLE), Ansi("取扱説明書"));
    EXPECT_EQ(page.GetItemText(sk3::IDC_PDF_TYPE), "application/pdf");
    plat::WindowDestroy(sheet.GetSafeHandle());
}

// Properties and Zoom To open the one sheet on their page; a second command
// keeps the open sheet; the display's change refreshes it; a new page closes it.
TEST_F(ViewDialogsTest, ThePDFCommandsOpenOneSheet)
{
    PDFDocument(4, 1, 100);
    auto& cnt = CNT();
    View().SendCommand(sk3::ID_PDF_ZOOM_TO);
    (void)plat::LoopRunFor(20);
    ASSERT_TRUE(cnt.IsPDFSheetOpen());
    sk3::CMyPropertyPDFSheet* sheet = cnt.GetPDFSheet();
    EXPECT_EQ(sheet->GetActiveIndex(), sk3::CMyPropertyPDFSheet::kTasksPage);
    // Asks for another page while the sheet is open. The same pointer must come back, so the view
    // neither replaces the sheet nor makes another.
    View().SendCommand(sk3::ID_PDF_PROPERTIES);
    EXPECT_EQ(cnt.GetPDFSheet(), sheet) << "a second sheet was made";
    PDFDocument(4, 3, 100);
    // Changing the fake alone tells the sheet nothing. This command stands for the kernel's report
    // of a changed display, on which the view has the open sheet read its state again.
    plat::MessageSend(View().GetSafeHandle(), plat::msg::Command, sk3::IDC_NOTIFY_DISP_STATE_CHANGED, 0);
    EXPECT_EQ(sheet->GetTasksPage().GetItemText(sk3::IDC_PDF_CURRENT), "3");
    // Closed by the user, it opens again on the page asked for.
    Press(*sheet, ui::IDOK);
    EXPECT_FALSE(cnt.IsPDFSheetOpen());
    // The pointer taken above is not used from here on: the user closed that sheet, and the new
    // one is fetched from the view again.
    View().SendCommand(sk3::ID_PDF_PROPERTIES);
    ASSERT_TRUE(cnt.IsPDFSheetOpen());
    EXPECT_EQ(cnt.GetPDFSheet()->GetActiveIndex(), sk3::CMyPropertyPDFSheet::kPropertiesPage);
    View().Navigate("http://next.test/");
    EXPECT_FALSE(cnt.IsPDFSheetOpen());
    EXPECT_EQ(cnt.GetPDFSheet(), nullptr);
}

// ---- the rest ----

TEST_F(ViewDialogsTest, TheSharedObjectsAreClearedInTheKernel)
{
    // The handler's 0 is also the result expected from the view's method; the count shows that the
    // kernel was asked exactly once.
    FakeKernel().handlers["ClearFlashMobileSharedObject"] = [](FakeKernelCall&) { return 0; };
    EXPECT_EQ(CNT().ClearFlashSharedObjects(), 0);
    EXPECT_EQ(FakeKernel().Count("ClearFlashMobileSharedObject"), 1);
}

// The kernel's capture shows the progress box until its end is taken up.
TEST_F(ViewDialogsTest, TheCaptureProgressBoxStandsWhileTheKernelCaptures)
{
    FakeKernel().handlers["GetContentsCapture"] = [](FakeKernelCall& call) {
        *call.args[0].As<int32_t>() = plat::gfx::BitmapHandleAdopt(plat::gfx::Surface::Create(8, 8, 32));
        *call.args[2].As<int32_t>() = 3;
        return 0;
    };
    // Without the border the small picture is kept as it is, so the test does not depend on the
    // skin's screen.
    View().SetCaptureBorder(false);
    View().SendCommand(sk3::ID_SCREEN_SHOT);
    ASSERT_TRUE(View().IsCaptureProgressShown());
    // Carries 3, the task number the handler gave out, since an end with another number would not
    // finish this capture.
    FakeKernel().procs.NotifyCaptureFinished(FakeKernel().user, 0, 3);
    // Timer 1 is the view's poll. The notification just records the end; it is this tick that
    // takes the picture into the list and removes the box.
    plat::MessageSend(View().GetSafeHandle(), plat::msg::Timer, 1, 0);
    EXPECT_FALSE(View().IsCaptureProgressShown());
    EXPECT_EQ(View().GetCaptureList().size(), 1u);
}

// The About box is modal for the program: neither the main window nor the
// browser's screen takes input while it is up, and both do again after.
TEST_F(ViewDialogsTest, TheAboutBoxHoldsTheWindowsInputWhileItIsUp)
{
    const plat::WindowHandle main = Frame().GetSafeHandle();
    // Both start as true, the wrong answer, so the test also fails if the hook never sees the
    // About box.
    bool mainTook = true, screenTook = true;
    (void)ui::DialogSetShownHook([&](ui::Dialog& dialog) {
        if (!dynamic_cast<sk3::CDlgAbout*>(&dialog))
            return;
        mainTook = ui::WindowIsEnabled(main);
        screenTook = CNT().GetTabContainer().IsBrowserInputEnabled();
        (void)plat::MessagePost(dialog.GetSafeHandle(), plat::msg::Command, ui::IDOK, 0);
    });
    // Does not return until the box has ended. The hook posts OK and does not send it, so the box
    // is closed by its own message loop after the hook is done. The hook refers to locals and is
    // taken away right afterwards.
    View().SendCommand(ui::ID_APP_ABOUT);
    (void)ui::DialogSetShownHook(nullptr);
    EXPECT_FALSE(mainTook);
    EXPECT_FALSE(screenTook);
    EXPECT_TRUE(ui::WindowIsEnabled(main));
    EXPECT_TRUE(CNT().GetTabContainer().IsBrowserInputEnabled());
}

// A box the kernel shows while a dialog of the view's is up ends only its
// own hold: the screen stays covered until the dialog closes too.
TEST_F(ViewDialogsTest, AKernelBoxOverTheBookmarksKeepsTheScreensHold)
{
    bool heldAfterBox = false, dialogShown = false;
    (void)ui::DialogSetShownHook([&](ui::Dialog& dialog) {
        // The hook runs for each dialog shown, so it is entered a second time for the alert it
        // raises itself. That inner box is sent OK and the hook returns without touching the two
        // flags.
        if (!dynamic_cast<sk3::CDlgBookmarks*>(&dialog)) {
            (void)plat::MessagePost(dialog.GetSafeHandle(), plat::msg::Command, ui::IDOK, 0);
            return;
        }
        FakeKernel().procs.NotifyJavaScriptAlert(FakeKernel().user, "Wait");
        // Read after the alert has gone and while the bookmarks are still up. With a single on-off
        // flag the end of the alert would have given the screen its input back here; both the
        // state and the covering window must still be there.
        heldAfterBox = !CNT().GetTabContainer().IsBrowserInputEnabled() &&
                       CNT().GetTabContainer().GetInputBlock() != plat::kNoWindow;
        dialogShown = true;
        (void)plat::MessagePost(dialog.GetSafeHandle(), plat::msg::Command, ui::IDCANCEL, 0);
    });
    View().SendCommand(sk3::ID_BOOKMARKS);
    (void)ui::DialogSetShownHook(nullptr);
    ASSERT_TRUE(dialogShown) << "the dialog came up";
    EXPECT_TRUE(heldAfterBox);
    EXPECT_TRUE(CNT().GetTabContainer().IsBrowserInputEnabled());
    EXPECT_EQ(CNT().GetTabContainer().GetInputBlock(), plat::kNoWindow);
}

// A restart (a new handset, a hand-over) closes the speed dialog: its
// measurement belonged to the browser that ended.
TEST_F(ViewDialogsTest, ARestartClosesTheCommunicationSpeedDialog)
{
    // Starts as true, so a speed dialog that never came up fails the test as well.
    bool openAfterRestart = true;
    (void)ui::DialogSetShownHook([&](ui::Dialog& dialog) {
        if (!dynamic_cast<sk3::CDlgCommSpeed*>(&dialog))
            return;
        // The restart happens while the dialog is on screen, and its window must be gone by the
        // time this call returns.
        View().RestartBrowser("");
        openAfterRestart = dialog.GetSafeHandle() != plat::kNoWindow;
        // Taken only when the restart failed to close the dialog. Without the posted Cancel the
        // command below would wait for ever, and the test would hang where it should fail.
        if (openAfterRestart)
            (void)plat::MessagePost(dialog.GetSafeHandle(), plat::msg::Command, ui::IDCANCEL, 0);
    });
    View().SendCommand(sk3::ID_COMM_SPEED);
    (void)ui::DialogSetShownHook(nullptr);
    EXPECT_FALSE(openAfterRestart);
    EXPECT_EQ(View().GetCommSpeedDialog(), nullptr);
}

// The communication speed, download and About boxes read in the interface language.
TEST_F(ViewDialogsTest, TheSmallBoxesTakeTheirTextsFromTheStringTable)
{
    for (const bool japanese : {false, true}) {
        ui::UiLanguageSet(japanese);
        sk3::CDlgCommSpeed speed(&View());
        Show(speed);
        EXPECT_EQ(plat::WindowGetText(speed.GetSafeHandle()), sk3::LoadResString(sk3::ids::kSpeedCaption));
        EXPECT_EQ(speed.GetItemText(sk3::IDC_SPEED_START), sk3::LoadResString(sk3::ids::kSpeedMeasure));
        EXPECT_EQ(speed.GetItemText(ui::IDCANCEL), sk3::LoadResString(sk3::ids::kSpeedClose));
        // A rate of 0 cannot be measured with, so Start must answer with a request for values in
        // the state line. This also gets a text checked that is not visible when the dialog opens.
        speed.SetItemText(sk3::IDC_SPEED_BITRATE, "0");
        Press(speed, sk3::IDC_SPEED_START);
        EXPECT_EQ(speed.GetItemText(sk3::IDC_SPEED_STATE), sk3::LoadResString(sk3::ids::kSpeedGiveValues));
        plat::WindowDestroy(speed.GetSafeHandle());
        sk3::CDlgDownload download(&View());
        Show(download);
        EXPECT_EQ(plat::WindowGetText(download.GetSafeHandle()), sk3::LoadResString(sk3::ids::kDownloadCaption));
        EXPECT_EQ(download.GetItemText(ui::IDCANCEL), sk3::LoadResString(sk3::ids::kDialogCancel));
        plat::WindowDestroy(download.GetSafeHandle());
    }
    // The language is still Japanese from the last round. The comparisons above would pass even if
    // both languages held the same text, so this one shows that a Japanese caption really exists.
    EXPECT_NE(sk3::LoadResString(sk3::ids::kSpeedCaption), "Set Communication Speed") << "no Japanese text";
}

// What a page or a player asks for reads in the interface language too.
TEST_F(ViewDialogsTest, TheKernelsDialogsReadInTheInterfaceLanguage)
{
    ExpectBothLanguages({
        {[] { return std::make_unique<sk3::CDlgJavaScriptAlert>("a", nullptr); }, "JavaScript Alert"},
        {[] { return std::make_unique<sk3::CDlgJavaScriptConfirm>("c", nullptr); }, "JavaScript Confirm"},
        {[] { return std::make_unique<sk3::CDlgJavaScriptPrompt>("p", "", nullptr); }, "JavaScript Prompt"},
        {[] { return std::make_unique<sk3::CDlgFlashInputText>("", 8, 0, nullptr); }, "Text Input"},
        {[] { return std::make_unique<sk3::CDlgAuthentication>(nullptr); }, "Authentication"},
    });
}

// The view's own navigation dialogs too.
TEST_F(ViewDialogsTest, TheNavigationDialogsReadInTheInterfaceLanguage)
{
    // Declared ahead of the factories, since two of them capture it by reference and their dialogs
    // are given it. It has to outlive the whole check.
    sk3::CSK3StdBookmarkList bookmarks;
    ExpectBothLanguages({
        {[this] { return std::make_unique<sk3::CDlgInputURL>(&View()); }, "Input URL"},
        {[&] { return std::make_unique<sk3::CDlgBookmarks>(bookmarks, &View()); }, "Bookmarks"},
        {[&] { return std::make_unique<sk3::CDlgHistory>(bookmarks, &View()); }, "History"},
    });
}

TEST_F(ViewDialogsTest, PicturesInBothLanguages)
{
    SnippetCard();
    PDFDocument(5, 2, 100);
    struct Case {
        const char* name;
        // Takes the view as an argument, so the factories need no captures and the view is looked
        // up anew for each dialog.
        std::function<std::unique_ptr<ui::Dialog>(sk3::CSK3StdView&)> make;
        size_t page;
    };
    const Case cases[] = {
        {"info-clipa", [](sk3::CSK3StdView& v) { return std::make_unique<sk3::CDlgClipaInfo>(v.GetControl(), nullptr); },
         0},
        {"image-copy",
         [](sk3::CSK3StdView&) {
             return std::make_unique<sk3::CDlgImageCopy>(sk3::kDefaultPictureSettings, 1, nullptr);
         },
         0},
        {"search-pdf", [](sk3::CSK3StdView& v) { return std::make_unique<sk3::CDlgSearchPDF>(v.GetControl(), nullptr); },
         0},
        {"print-image",
         [](sk3::CSK3StdView&) {
             // Static, because the dialog is given the picture by reference and is used after this
             // factory has returned; a local one would be gone by then.
             static const auto picture = plat::gfx::Surface::Create(240, 320, 32);
             return std::make_unique<sk3::CDlgPrintImage>(*picture, sk3::kDefaultPrintBlock, 1, nullptr);
         },
         0},
        {"capture-progress", [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgProgress>(nullptr); }, 0},
        {"script-alert",
         [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgJavaScriptAlert>("Saved.", nullptr); }, 0},
        {"script-confirm",
         [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgJavaScriptConfirm>("Leave the page?", nullptr); },
         0},
        {"script-prompt",
         [](sk3::CSK3StdView&) {
             return std::make_unique<sk3::CDlgJavaScriptPrompt>("Your name?", "taro", nullptr);
         },
         0},
        {"text-input",
         [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgFlashInputText2>("hello", 16, 0, nullptr); }, 0},
        {"authentication", [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgAuthentication>(nullptr); }, 0},
        {"comm-speed", [](sk3::CSK3StdView& v) { return std::make_unique<sk3::CDlgCommSpeed>(&v); }, 0},
        {"download", [](sk3::CSK3StdView& v) { return std::make_unique<sk3::CDlgDownload>(&v); }, 0},
        {"about", [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgAbout>(); }, 0},
        {"pdf-properties",
         [](sk3::CSK3StdView& v) { return std::make_unique<sk3::CMyPropertyPDFSheet>(v.GetControl()); }, 0},
        {"pdf-tasks",
         [](sk3::CSK3StdView& v) {
             auto s = std::make_unique<sk3::CMyPropertyPDFSheet>(v.GetControl());
             // Has to be done here in the factory, since the loop below creates each dialog at
             // once and treats sheets like any other dialog.
             s->SetStartPage(sk3::CMyPropertyPDFSheet::kTasksPage);
             return s;
         },
         1},
    };
    for (const bool japanese : {false, true}) {
        ui::UiLanguageSet(japanese);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (japanese ? " ja" : " en"));
            std::unique_ptr<ui::Dialog> dialog = c.make(View());
            ASSERT_TRUE(dialog->Create(nullptr));
            (void)plat::LoopRunFor(30);
            // Not each dialog has an OK button. Where there is one, its label is one of three: the
            // common OK, the sheet's own, or Find Next in the search dialog, whose OK starts a
            // search.
            if (dialog->GetItem(ui::IDOK) != plat::kNoWindow) {
                const std::string ok = dialog->GetItemText(ui::IDOK);
                EXPECT_TRUE(ok == sk3::LoadResString(sk3::ids::kDialogOK) ||
                            ok == sk3::LoadResString(sk3::ids::kSheetOK) ||
                            ok == sk3::LoadResString(sk3::ids::kSearchPDFNext))
                    << ok;
            }
            Picture(dialog->GetSafeHandle(), c.name, japanese);
            plat::WindowDestroy(dialog->GetSafeHandle());
        }
    }
    // A document-less sheet, for the text it shows.
    PDFDocument(0, 0, 0);
    // A second pass for the sheet alone: the table above needed a document of five pages, while
    // this text appears only when the getters report none.
    for (const bool japanese : {false, true}) {
        ui::UiLanguageSet(japanese);
        sk3::CMyPropertyPDFSheet sheet(View().GetControl());
        sheet.SetStartPage(sk3::CMyPropertyPDFSheet::kTasksPage);
        ASSERT_TRUE(sheet.Create(nullptr));
        (void)plat::LoopRunFor(30);
        Picture(sheet.GetSafeHandle(), "pdf-none", japanese);
        plat::WindowDestroy(sheet.GetSafeHandle());
    }
}

}  // namespace
}  // namespace viewtest
