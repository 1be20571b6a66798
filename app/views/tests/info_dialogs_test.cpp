// The view's information dialogs: each shows what it is given or what the
// settings keep, OK hands back or stores what the user chose, Cancel
// changes nothing; every one reads in English and in Japanese.
#include "app/views/tests/dialog_fixture.h"

#include <functional>
#include <memory>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/info_dialogs.h"
#include "app/dialogs/navigation_dialogs.h"
#include "app/dialogs/progress_dialogs.h"
#include "app/dialogs/window_dialogs.h"
#include "app/shell/bookmarks.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "common/kernel_exports.h"
#include "platform/com/bstr.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/sys/codepage.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui.h"

namespace viewtest {
namespace {

namespace ui = plat::ui;

// The texts the view hands the dialogs are in the ANSI code page, as the kernel's are.
std::string Ansi(std::string_view utf8) { return plat::Utf8ToAnsi(utf8).value_or(std::string()); }

using InfoDialogTest = DialogTest;

// The location and the profile each keep one text: OK stores what was
// typed, Cancel keeps what was there.
TEST_F(InfoDialogTest, TheHandsetTextsAreStoredOnlyOnOK)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ui::Dialog>()> make;
        std::string (*get)(sk3::CSK3StdSettings&);
        bool (*set)(sk3::CSK3StdSettings&, std::string_view);
    };
    const Case cases[] = {
        {"location", [] { return std::make_unique<sk3::CDlgGpsLocation>(nullptr); },
         [](sk3::CSK3StdSettings& s) { return s.GetGpsLocationData(); },
         [](sk3::CSK3StdSettings& s, std::string_view v) { return s.SetGpsLocationData(v); }},
        {"profile", [] { return std::make_unique<sk3::CDlgMyProfile>(nullptr); },
         [](sk3::CSK3StdSettings& s) { return s.GetMyProfileData(); },
         [](sk3::CSK3StdSettings& s, std::string_view v) { return s.SetMyProfileData(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.set(*settings, std::string("kept ") + c.name));
        const std::string typed = std::string("lat=35.68&lon=139.76 ") + c.name;
        for (const uint32_t button : {ui::IDCANCEL, ui::IDOK}) {
            std::unique_ptr<ui::Dialog> dialog = c.make();
            RunDialog(*dialog,
                [&c, &typed](ui::Dialog& d) {
                    EXPECT_EQ(d.GetItemText(sk3::IDC_HANDSET_TEXT), std::string("kept ") + c.name);
                    d.SetItemText(sk3::IDC_HANDSET_TEXT, typed);
                },
                button);
            EXPECT_FALSE(plat::WindowIsVisible(dialog->GetSafeHandle())) << "the button did not end the dialog";
            EXPECT_EQ(c.get(*settings), button == ui::IDOK ? typed : std::string("kept ") + c.name);
            plat::WindowDestroy(dialog->GetSafeHandle());
        }
        // The other one is not touched by this one's OK.
        const Case& other = &c == &cases[0] ? cases[1] : cases[0];
        EXPECT_NE(other.get(*settings), typed);
    }
}

class TerminalInfoTest : public InfoDialogTest {
protected:
    void SetUp() override
    {
        InfoDialogTest::SetUp();
        ASSERT_TRUE(settings->SetTermBatteryMax(3) && settings->SetTermBatteryValue(2));
        ASSERT_TRUE(settings->SetTermElectricWaveMax(4) && settings->SetTermElectricWaveValue(1));
        ASSERT_TRUE(settings->SetTermVolumeMax(6) && settings->SetTermVolumeValue(5));
        ASSERT_TRUE(settings->SetTermUseRegist(1) && settings->SetPowerBattery(1));
        ASSERT_TRUE(settings->SetLanguageJapan(0) && settings->SetTimeSetup(1));
    }
    void ExpectKept() const
    {
        EXPECT_EQ(settings->GetTermBatteryMax(), 3);
        EXPECT_EQ(settings->GetTermBatteryValue(), 2);
        EXPECT_EQ(settings->GetTermElectricWaveMax(), 4);
        EXPECT_EQ(settings->GetTermElectricWaveValue(), 1);
        EXPECT_EQ(settings->GetTermVolumeMax(), 6);
        EXPECT_EQ(settings->GetTermVolumeValue(), 5);
        EXPECT_EQ(settings->GetTermUseRegist(), 1);
        EXPECT_EQ(settings->GetPowerBattery(), 1);
        EXPECT_EQ(settings->GetLanguageJapan(), 0);
        EXPECT_EQ(settings->GetTimeSetup(), 1);
    }
    static void Edit(ui::Dialog& d)
    {
        d.SetItemText(sk3::IDC_TERM_BATTERY, "0");
        d.SetItemText(sk3::IDC_TERM_SIGNAL_MAX, "5");
        d.SetItemText(sk3::IDC_TERM_SIGNAL, "5");
        d.SetItemText(sk3::IDC_TERM_VOLUME_MAX, "99");
        plat::MessageSend(d.GetItem(sk3::IDC_TERM_POWER_BATTERY), ui::msg::BmClick, 0, 0);
        plat::MessageSend(d.GetItem(sk3::IDC_TERM_JAPANESE), ui::msg::BmClick, 0, 0);
    }
};

TEST_F(TerminalInfoTest, ShowsTheKeptValuesAndCancelChangesNothing)
{
    sk3::CDlgTerminalInfo dialog(nullptr);
    RunDialog(dialog,
        [](ui::Dialog& d) {
            EXPECT_EQ(d.GetItemText(sk3::IDC_TERM_BATTERY), "2");
            EXPECT_EQ(d.GetItemText(sk3::IDC_TERM_BATTERY_MAX), "3");
            EXPECT_EQ(d.GetItemText(sk3::IDC_TERM_SIGNAL), "1");
            EXPECT_EQ(d.GetItemText(sk3::IDC_TERM_SIGNAL_MAX), "4");
            EXPECT_EQ(d.GetItemText(sk3::IDC_TERM_VOLUME), "5");
            EXPECT_EQ(d.GetItemText(sk3::IDC_TERM_VOLUME_MAX), "6");
            EXPECT_TRUE(d.IsButtonChecked(sk3::IDC_TERM_USE));
            EXPECT_TRUE(d.IsButtonChecked(sk3::IDC_TERM_POWER_BATTERY));
            EXPECT_FALSE(d.IsButtonChecked(sk3::IDC_TERM_JAPANESE));
            EXPECT_TRUE(d.IsButtonChecked(sk3::IDC_TERM_CLOCK_OWN));
            Edit(d);
        },
        ui::IDCANCEL);
    EXPECT_FALSE(plat::WindowIsVisible(dialog.GetSafeHandle()));
    ExpectKept();
    plat::WindowDestroy(dialog.GetSafeHandle());
}

// OK stores and hides; the dialog stays for the next showing, where Reload
// brings back the kept values over what was typed and not stored.
TEST_F(TerminalInfoTest, OkStoresAndReloadShowsTheKeptValuesAgain)
{
    sk3::CDlgTerminalInfo dialog(nullptr);
    RunDialog(dialog, Edit, ui::IDOK);
    EXPECT_FALSE(plat::WindowIsVisible(dialog.GetSafeHandle()));
    EXPECT_EQ(settings->GetTermBatteryValue(), 0);
    EXPECT_EQ(settings->GetTermElectricWaveMax(), 5);
    EXPECT_EQ(settings->GetTermElectricWaveValue(), 5);
    EXPECT_EQ(settings->GetTermVolumeMax(), 99);
    EXPECT_EQ(settings->GetTermVolumeValue(), 5);
    EXPECT_EQ(settings->GetPowerBattery(), 0);
    EXPECT_EQ(settings->GetLanguageJapan(), 1);
    EXPECT_EQ(settings->GetTermUseRegist(), 1);
    EXPECT_TRUE(shown.empty());

    dialog.SetItemText(sk3::IDC_TERM_VOLUME, "7");
    ASSERT_TRUE(settings->SetTermBatteryValue(3));
    dialog.Reload();
    EXPECT_EQ(dialog.GetItemText(sk3::IDC_TERM_VOLUME), "5");
    EXPECT_EQ(dialog.GetItemText(sk3::IDC_TERM_BATTERY), "3");
    plat::WindowDestroy(dialog.GetSafeHandle());
}

// A level above its maximum, a maximum outside 1 to 99 or a word is told to
// the user, the dialog stays open, and nothing at all is stored.
TEST_F(TerminalInfoTest, ALevelOutsideItsScaleIsRefusedWhole)
{
    struct Case {
        uint32_t id;
        const char* typed;
    };
    for (const Case& c : {Case{sk3::IDC_TERM_BATTERY, "4"}, Case{sk3::IDC_TERM_BATTERY, "-1"},
                          Case{sk3::IDC_TERM_VOLUME_MAX, "0"}, Case{sk3::IDC_TERM_SIGNAL_MAX, "100"},
                          Case{sk3::IDC_TERM_VOLUME, "x"}, Case{sk3::IDC_TERM_SIGNAL, ""},
                          Case{sk3::IDC_TERM_VOLUME_MAX, "4"}}) {
        SCOPED_TRACE(c.typed);
        shown.clear();
        sk3::CDlgTerminalInfo dialog(nullptr);
        RunDialog(dialog,
            [&c](ui::Dialog& d) {
                plat::MessageSend(d.GetItem(sk3::IDC_TERM_JAPANESE), ui::msg::BmClick, 0, 0);
                d.SetItemText(c.id, c.typed);
            },
            ui::IDOK);
        EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(sk3::ids::kTerminalBadLevel)});
        EXPECT_TRUE(plat::WindowIsVisible(dialog.GetSafeHandle()));
        ExpectKept();
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

TEST_F(InfoDialogTest, TheMailInformationShowsItsTitleAndText)
{
    sk3::CDlgMailInfo dialog(Ansi("Re: 予定"), "line one\r\nline two", nullptr);
    RunDialog(dialog,
        [](ui::Dialog& d) {
            EXPECT_EQ(d.GetItemText(sk3::IDC_MAIL_TITLE), Ansi("Re: 予定"));
            EXPECT_EQ(d.GetItemText(sk3::IDC_MAIL_TEXT), "line one\r\nline two");
        },
        ui::IDOK);
    EXPECT_FALSE(plat::WindowIsVisible(dialog.GetSafeHandle()));
    plat::WindowDestroy(dialog.GetSafeHandle());
}

// The chosen entry's window id and place come back; Cancel gives none.
TEST_F(InfoDialogTest, TheSelectWindowDialogGivesTheChosenWindow)
{
    for (const uint32_t button : {ui::IDOK, ui::IDCANCEL}) {
        sk3::CDlgSelectWindow dialog(nullptr);
        dialog.AddEntry("http://one.test/", 7);
        dialog.AddEntry("http://two.test/", 12);
        dialog.AddEntry("http://three.test/", 3);
        RunDialog(dialog,
            [](ui::Dialog& d) {
                const plat::WindowHandle list = d.GetItem(sk3::IDC_SELECT_WINDOW_LIST);
                ASSERT_EQ(plat::MessageSend(list, ui::msg::LbGetCount, 0, 0), 3);
                EXPECT_EQ(plat::MessageSend(list, ui::msg::LbGetCurSel, 0, 0), 0);
                plat::MessageSend(list, ui::msg::LbSetCurSel, 1, 0);
            },
            button);
        EXPECT_EQ(dialog.GetWindowId(), button == ui::IDOK ? 12 : 0);
        EXPECT_EQ(dialog.GetIndex(), button == ui::IDOK ? 1 : -1);
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

// A list's chosen row counts only among the rows its dialog knows of: none
// chosen, or a row past them, is no row.
TEST_F(InfoDialogTest, AListsChosenRowIsOneOfTheRowsItsDialogKnows)
{
    sk3::CDlgSelectWindow dialog(nullptr);
    for (const int32_t id : {7, 12, 3})
        dialog.AddEntry("http://" + std::to_string(id) + ".test/", id);
    Show(dialog);
    const plat::WindowHandle list = dialog.GetItem(sk3::IDC_SELECT_WINDOW_LIST);
    struct Case {
        int selected;
        size_t known;
        int chosen;
    };
    for (const Case& c : {Case{2, 3, 2}, Case{0, 3, 0}, Case{2, 2, -1}, Case{-1, 3, -1}}) {
        SCOPED_TRACE(std::to_string(c.selected) + " of " + std::to_string(c.known));
        plat::MessageSend(list, ui::msg::LbSetCurSel, static_cast<plat::WParam>(c.selected), 0);
        EXPECT_EQ(sk3::dlg::ChosenRow(dialog, sk3::IDC_SELECT_WINDOW_LIST, c.known), c.chosen);
    }
    plat::WindowDestroy(dialog.GetSafeHandle());
}

// The history lists the page forward, the current one and the page back,
// newest first; OK gives the chosen row's offset, Cancel none.
TEST_F(InfoDialogTest, TheHistoryDialogGivesTheChosenPagesOffset)
{
    FakeKernel().handlers["GetHistoryCount"] = [](FakeKernelCall& call) {
        *call.args[0].As<int32_t>() = 1;
        *call.args[1].As<int32_t>() = 1;
        return 0;
    };
    FakeKernel().handlers["GetHistory"] = [](FakeKernelCall& call) {
        for (TAbiVariant* v : {call.args[1].As<TAbiVariant>(), call.args[2].As<TAbiVariant>()}) {
            v->fVt = TABI_VT_BSTR;
            v->fBstr = plat::BstrAlloc(call.args[0].Int() < 0 ? u"back" : call.args[0].Int() > 0 ? u"forward" : u"now");
        }
        return 0;
    };
    sk3::CSK3StdBookmarkList bookmarks;
    struct Case {
        int row;
        uint32_t button;
        int offset;
    };
    for (const Case& c : {Case{0, ui::IDOK, 1}, Case{1, ui::IDOK, 0}, Case{2, ui::IDOK, -1}, Case{0, ui::IDCANCEL, 0}}) {
        SCOPED_TRACE(c.row);
        sk3::CDlgHistory dialog(bookmarks, &View());
        RunDialog(dialog,
            [&c](ui::Dialog& d) {
                const plat::WindowHandle list = d.GetItem(sk3::IDC_NAVIGATION_LIST);
                ASSERT_EQ(plat::MessageSend(list, ui::msg::LbGetCount, 0, 0), 3);
                EXPECT_EQ(plat::MessageSend(list, ui::msg::LbGetCurSel, 0, 0), 0);
                plat::MessageSend(list, ui::msg::LbSetCurSel, static_cast<plat::WParam>(c.row), 0);
            },
            c.button);
        EXPECT_EQ(dialog.GetOffset(), c.offset);
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

TEST_F(InfoDialogTest, ThePDFPasswordIsGivenOnlyAfterOK)
{
    for (const uint32_t button : {ui::IDOK, ui::IDCANCEL}) {
        sk3::CDlgPDFPassword dialog(nullptr);
        RunDialog(dialog, [](ui::Dialog& d) { d.SetItemText(sk3::IDC_PDF_PASSWORD, "s3cret"); }, button);
        EXPECT_EQ(dialog.GetPassword(), button == ui::IDOK ? "s3cret" : "");
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

// Each button hands the view its requests in order; a picture the view
// takes is the view's, one it refuses is dropped by the dialog.
TEST_F(InfoDialogTest, TheCaptureButtonsHandPicturesToTheView)
{
    struct Call {
        int request;
        int mode;
        bool picture;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    std::vector<sk3::CDlgCapture::Picture> taken;
    int answer = 1;
    ui::Window& browser = View().GetBrowserWnd();
    sk3::CDlgCapture dialog(&browser, [&](int request, int mode, sk3::CDlgCapture::Picture& picture) {
        calls.push_back({request, mode, picture != nullptr});
        if (request == sk3::CDlgCapture::kRequestBegin && answer != 0)
            taken.push_back(std::move(picture));
        return request == sk3::CDlgCapture::kRequestBegin ? answer : 1;
    });
    ASSERT_TRUE(dialog.Create(nullptr));
    (void)plat::LoopRunFor(20);
    const auto press = [&dialog](uint32_t id) {
        plat::MessageSend(dialog.GetItem(id), ui::msg::BmClick, 0, 0);
        (void)plat::LoopRunFor(10);
    };
    press(sk3::IDC_CAPTURE_SETTINGS);
    EXPECT_EQ(calls, (std::vector<Call>{{0, 0, false}}));
    calls.clear();
    press(sk3::IDC_CAPTURE_PRINT);
    press(sk3::IDC_CAPTURE_COPY_WHOLE);
    EXPECT_EQ(calls, (std::vector<Call>{{1, 1, true}, {2, 0, false}, {1, 2, true}, {2, 0, false}}));
    ASSERT_EQ(taken.size(), 2u);
    const plat::Rect whole = plat::gfx::WindowSurfaceRect(browser.GetSafeHandle());
    EXPECT_EQ(taken[0]->width(), whole.width());
    EXPECT_EQ(taken[0]->height(), whole.height());
    // The screen alone is the page pane, inside the window.
    calls.clear();
    press(sk3::IDC_CAPTURE_COPY_SCREEN);
    EXPECT_EQ(calls, (std::vector<Call>{{1, 2, true}, {2, 0, false}}));
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_LE(taken[2]->width(), whole.width());
    EXPECT_LE(taken[2]->height(), whole.height());
    // Refused: the dialog keeps and drops it (the sanitizer build sees a leak or a double free).
    answer = 0;
    press(sk3::IDC_CAPTURE_PRINT);
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_TRUE(shown.empty());
    plat::WindowDestroy(dialog.GetSafeHandle());
}

// Without a window to take the picture of, the user is told and the view is not asked.
TEST_F(InfoDialogTest, APictureThatCannotBeTakenIsTold)
{
    int requests = 0;
    ui::Window never;
    sk3::CDlgCapture dialog(&never, [&requests](int, int, sk3::CDlgCapture::Picture&) { return ++requests, 1; });
    ASSERT_TRUE(dialog.Create(nullptr));
    (void)plat::LoopRunFor(20);
    plat::MessageSend(dialog.GetItem(sk3::IDC_CAPTURE_COPY_WHOLE), ui::msg::BmClick, 0, 0);
    (void)plat::LoopRunFor(10);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{sk3::LoadResString(sk3::ids::kCaptureFailed)});
    plat::WindowDestroy(dialog.GetSafeHandle());
}

// The version dialog lists the view's control and kernel with their
// versions, the word "Version" in the interface language.
TEST_F(InfoDialogTest, TheVersionDialogShowsTheKernelAndItsVersion)
{
    for (const bool japanese : {false, true}) {
        ui::UiLanguageSet(japanese);
        sk3::CDlgVersionInfo dialog(&View(), nullptr);
        RunDialog(dialog,
            [](ui::Dialog& d) {
                const std::string text = d.GetItemText(sk3::IDC_VERSION_TEXT);
                EXPECT_NE(text.find("fake_kernel_172.dll"), std::string::npos) << text;
                EXPECT_NE(text.find(sk3::LoadResString(sk3::ids::kVersionLine) + "1.72"), std::string::npos) << text;
            },
            ui::IDOK);
        EXPECT_FALSE(plat::WindowIsVisible(dialog.GetSafeHandle()));
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

// Every dialog in both languages: the caption and the buttons are the
// interface language's, and the pictures are kept for a look.
TEST_F(InfoDialogTest, PicturesInBothLanguages)
{
    struct Case {
        const char* name;
        uint32_t caption;
        std::function<std::unique_ptr<ui::Dialog>(sk3::CSK3StdView&)> make;
    };
    const Case cases[] = {
        {"info-location", sk3::ids::kGpsCaption,
         [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgGpsLocation>(nullptr); }},
        {"info-profile", sk3::ids::kProfileCaption,
         [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgMyProfile>(nullptr); }},
        {"info-terminal", sk3::ids::kTerminalCaption,
         [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgTerminalInfo>(nullptr); }},
        {"info-mail", sk3::ids::kMailInfoCaption,
         [](sk3::CSK3StdView&) {
             return std::make_unique<sk3::CDlgMailInfo>(Ansi("新着メール"), "From: a@example.test\r\nSubject: hello",
                                                        nullptr);
         }},
        {"info-select-window", sk3::ids::kSelectWindowCaption,
         [](sk3::CSK3StdView&) {
             auto d = std::make_unique<sk3::CDlgSelectWindow>(nullptr);
             d->AddEntry("http://one.test/", 1);
             d->AddEntry(Ansi("ページ二"), 2);
             return d;
         }},
        {"info-pdf-password", sk3::ids::kPDFPasswordCaption,
         [](sk3::CSK3StdView&) { return std::make_unique<sk3::CDlgPDFPassword>(nullptr); }},
        {"info-capture", sk3::ids::kCaptureCaption,
         [](sk3::CSK3StdView& view) {
             return std::make_unique<sk3::CDlgCapture>(&view.GetBrowserWnd(), sk3::CDlgCapture::Request{});
         }},
        {"info-version", sk3::ids::kVersionCaption,
         [](sk3::CSK3StdView& view) { return std::make_unique<sk3::CDlgVersionInfo>(&view, nullptr); }},
    };
    settings->SetGpsLocationData("lat=35.68&lon=139.76");
    for (const bool japanese : {false, true}) {
        ui::UiLanguageSet(japanese);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (japanese ? " ja" : " en"));
            std::unique_ptr<ui::Dialog> dialog = c.make(View());
            ASSERT_TRUE(dialog->Create(nullptr));
            (void)plat::LoopRunFor(30);
            EXPECT_EQ(plat::WindowGetText(dialog->GetSafeHandle()), sk3::LoadResString(c.caption));
            if (dialog->GetItem(ui::IDOK) != plat::kNoWindow) {
                EXPECT_EQ(dialog->GetItemText(ui::IDOK), sk3::LoadResString(sk3::ids::kDialogOK));
            }
            if (dialog->GetItem(ui::IDCANCEL) != plat::kNoWindow && c.caption != sk3::ids::kCaptureCaption) {
                EXPECT_EQ(dialog->GetItemText(ui::IDCANCEL), sk3::LoadResString(sk3::ids::kDialogCancel));
            }
            Picture(dialog->GetSafeHandle(), c.name, japanese);
            plat::WindowDestroy(dialog->GetSafeHandle());
        }
    }
}

// ---- the view's commands that open them ----

// The terminal information command shows the modeless window with the
// kept values, read again each time, and hides it the next time.
TEST_F(InfoDialogTest, TheTerminalInformationCommandShowsAndHidesItsWindow)
{
    const std::string caption = sk3::LoadResString(sk3::ids::kTerminalCaption);
    ASSERT_TRUE(settings->SetTermBatteryMax(10));
    ASSERT_TRUE(settings->SetTermBatteryValue(3));
    View().SendCommand(sk3::ID_TERMINAL_INFO);
    (void)plat::LoopRunFor(20);
    plat::WindowHandle window = plat::WindowFind("", caption);
    ASSERT_NE(window, plat::kNoWindow) << "the command opened no window";
    EXPECT_TRUE(plat::WindowIsVisible(window));
    View().SendCommand(sk3::ID_TERMINAL_INFO);
    (void)plat::LoopRunFor(20);
    EXPECT_FALSE(plat::WindowIsVisible(window));
    // Changed while hidden: the window shows the new value, not the one it had.
    ASSERT_TRUE(settings->SetTermBatteryValue(7));
    View().SendCommand(sk3::ID_TERMINAL_INFO);
    (void)plat::LoopRunFor(20);
    EXPECT_TRUE(plat::WindowIsVisible(window));
    EXPECT_EQ(plat::WindowFind("", caption), window) << "a second window was made";
    std::string shownLevel;
    for (plat::WindowHandle child : plat::WindowChildren(window))
        if (ui::WindowControlId(child) == sk3::IDC_TERM_BATTERY)
            shownLevel = plat::WindowGetText(child);
    EXPECT_EQ(shownLevel, "7");
    // While the handset is locked the command is refused.
    View().SetInputLock(true);
    View().SendCommand(sk3::ID_TERMINAL_INFO);
    (void)plat::LoopRunFor(20);
    View().SetInputLock(false);
    EXPECT_TRUE(plat::WindowIsVisible(window));
}

// The location and profile commands run their dialog modally from
// simulation mode 4 on; OK stores the text, and the handset's input is
// given back. Below mode 4 the command opens nothing.
TEST_F(InfoDialogTest, TheHandsetTextCommandsOpenTheirDialogs)
{
    struct Case {
        const char* name;
        uint32_t command;
        uint32_t caption;
        std::string (*get)(sk3::CSK3StdSettings&);
        bool (*set)(sk3::CSK3StdSettings&, std::string_view);
    };
    const Case cases[] = {
        {"location", sk3::ID_GPS_LOCATION, sk3::ids::kGpsCaption,
         [](sk3::CSK3StdSettings& s) { return s.GetGpsLocationData(); },
         [](sk3::CSK3StdSettings& s, std::string_view v) { return s.SetGpsLocationData(v); }},
        {"profile", sk3::ID_MY_PROFILE, sk3::ids::kProfileCaption,
         [](sk3::CSK3StdSettings& s) { return s.GetMyProfileData(); },
         [](sk3::CSK3StdSettings& s, std::string_view v) { return s.SetMyProfileData(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.set(*settings, ""));
        settings->SetSimulationMode(4);
        {
            DialogAnswer answer(sk3::LoadResString(c.caption), {{sk3::IDC_HANDSET_TEXT, "typed"}}, ui::IDOK);
            View().SendCommand(c.command);
            EXPECT_TRUE(answer.Found()) << "the command opened no dialog";
        }
        EXPECT_EQ(c.get(*settings), "typed");
        EXPECT_TRUE(View().IsIdle()) << "the handset's input was not given back";
        settings->SetSimulationMode(3);
        View().SendCommand(c.command);
        EXPECT_EQ(plat::WindowFind("", sk3::LoadResString(c.caption)), plat::kNoWindow);
    }
}

// Screen Capture runs modally over the page with the handset locked; a
// picture it takes is the view's finished capture.
TEST_F(InfoDialogTest, TheScreenCaptureCommandHandsItsPictureToTheView)
{
    View().SetCurrentURL("http://page.test/");
    // This handset has no screen picture to frame it with.
    View().SetCaptureBorder(false);
    {
        DialogAnswer answer(sk3::LoadResString(sk3::ids::kCaptureCaption), {},
                            std::vector<uint32_t>{sk3::IDC_CAPTURE_COPY_WHOLE, ui::IDCANCEL});
        View().SendCommand(sk3::ID_SCREEN_CAPTURE);
        EXPECT_TRUE(answer.Found()) << "the command opened no dialog";
    }
    EXPECT_EQ(View().GetCaptureList().size(), 1u);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(View().IsCaptureIdle());
    EXPECT_FALSE(View().IsInputLocked());
    EXPECT_TRUE(View().IsIdle());
    // Without a page there is nothing to take: no dialog.
    View().SetCurrentURL("");
    View().SendCommand(sk3::ID_SCREEN_CAPTURE);
    EXPECT_EQ(plat::WindowFind("", sk3::LoadResString(sk3::ids::kCaptureCaption)), plat::kNoWindow);
}

}  // namespace
}  // namespace viewtest
