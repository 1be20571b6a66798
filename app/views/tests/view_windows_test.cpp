// The application view's own events: the kernel's windows as tabs, the display attributes that travel
// with them, vector-animation errors, information boxes, and the function keys the kernel feeds back.
#include "app/dialogs/window_dialogs.h"
#include "app/views/browser_tabs.h"
#include "app/dialogs/info_dialogs.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/tests/view_fixture.h"
#include "platform/com/bstr.h"

namespace {

using namespace viewtest;
using sk3::CBrowserTabCtrl;
using sk3::CBrowserTabItem;

// Holds a tab's three display attributes as one value, so a single EXPECT_EQ compares them
// together. The defaulted operator== compares member by member, and a field added here joins every
// comparison.
struct Attrs {
    short a, b, c;
    bool operator==(const Attrs&) const = default;
};
// Reads the three slots by tab index, not window id. An index past the last tab can still be read;
// the closing test relies on that to see the vacated slot.
Attrs AttrsOf(const CBrowserTabCtrl& tabs, int i) { return {tabs.GetAttrA(i), tabs.GetAttrB(i), tabs.GetAttrC(i)}; }

TEST(BrowserTabs, ClosingAMiddleTabMovesTheLaterTabsAttributesWithIt)
{
    CBrowserTabCtrl tabs;
    tabs.AddTab(10, "one", "http://1/");
    tabs.AddTab(11, "two", "");
    tabs.AddTab(12, "three", "http://3/");
    for (int i = 0; i < 3; ++i) {
        // The loop gives the tabs {6,0,0}, {7,0,0} and {6,4,5}. The middle and last sets differ in
        // every field, so attributes left behind at index 1 would show up in the comparison.
        tabs.SetAttrA(i, static_cast<short>(6 + i % 2));
        tabs.SetAttrB(i, static_cast<short>(i == 2 ? 4 : 0));
        tabs.SetAttrC(i, static_cast<short>(i == 2 ? 5 : 0));
    }
    tabs.SelectTab(12);
    // Deleting goes by window id: 11 sits at index 1, so window 12 slides from index 2 to 1 and
    // must bring {6,4,5} along. The slot it leaves is zeroed, otherwise the next tab opened there
    // would inherit old marks.
    tabs.DeleteTab(11);
    EXPECT_EQ(tabs.GetTabCount(), 2);
    EXPECT_EQ(tabs.GetClosedTab(), 1);
    EXPECT_EQ(AttrsOf(tabs, 1), (Attrs{6, 4, 5}));
    EXPECT_EQ(AttrsOf(tabs, 2), (Attrs{0, 0, 0}));
    CBrowserTabItem item;
    ASSERT_TRUE(tabs.GetTabInfo(1, item));
    EXPECT_EQ(item.m_lWindowID, 12);
    std::string title;
    ASSERT_TRUE(tabs.GetActiveTabTitle(title)) << "the selection stays with its window";
    EXPECT_EQ(title, "three");
    // The selection was index 2 before the deletion. It has to drop to 1 to stay on window 12,
    // since a kept index would point past the last tab.
    EXPECT_EQ(tabs.GetActiveTab(), 1);
    tabs.DeleteTab(12);
    EXPECT_EQ(tabs.GetSelectedTab(), -1) << "a closed selected tab leaves none selected";
}

TEST(BrowserTabs, CaptionsAndEventsForUnknownWindows)
{
    CBrowserTabCtrl tabs;
    tabs.AddTab(1, "Only title", "");
    tabs.AddTab(2, "Title", "http://u/");
    CBrowserTabItem item;
    ASSERT_TRUE(tabs.GetTabInfo(0, item));
    EXPECT_EQ(item.m_strCaption, "Only title");
    ASSERT_TRUE(tabs.GetTabInfo(1, item));
    // A tab that has an address shows it as its caption, while the one added with just a title
    // shows that. The title is still stored beside the address, and GetActiveTabTitle returns it
    // further down.
    EXPECT_EQ(item.m_strCaption, "http://u/");
    EXPECT_FALSE(tabs.GetTabInfo(2, item));
    std::string title;
    EXPECT_FALSE(tabs.GetActiveTabTitle(title)) << "nothing is selected yet";
    // A window the kernel never reported changes no tab.
    tabs.DeleteTab(99);
    tabs.UpdateTab(99, "x", "y");
    tabs.ReplaceTabWindow(99, 100);
    tabs.SelectTab(99);
    EXPECT_EQ(tabs.GetTabCount(), 2);
    // -1 means no tab has been closed yet. An unknown id must leave this alone, or a caller would
    // treat some index as just vacated.
    EXPECT_EQ(tabs.GetClosedTab(), -1);
    EXPECT_FALSE(tabs.GetActiveTabTitle(title));
    // Replacing keeps the texts under the new id.
    tabs.ReplaceTabWindow(2, 20);
    // Selecting by 20 works because the replacement changed the id in place: the tab stays at
    // index 1 with both its texts, and the count does not grow.
    tabs.SelectTab(20);
    ASSERT_TRUE(tabs.GetActiveTabTitle(title));
    EXPECT_EQ(title, "Title");
    tabs.UpdateTab(20, "New", "");
    ASSERT_TRUE(tabs.GetTabInfo(1, item));
    EXPECT_EQ(item.m_strCaption, "New");
    // Tabs beyond the fifth have no attributes.
    tabs.SetAttrA(5, 7);
    // Attribute slots run from 0 to 4. Writes outside that range are dropped and reads there give
    // 0, so callers may pass a missing-tab index of -1.
    tabs.SetAttrA(-1, 7);
    EXPECT_EQ(tabs.GetAttrA(5), 0);
    EXPECT_EQ(tabs.GetAttrA(-1), 0);
}

class WindowEventsTest : public ViewTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because StartRunning works on the view and fake
        // kernel that the base fixture provides.
        ViewTest::SetUp();
        StartRunning();
    }
    // A cast to a reference throws std::bad_cast when the view is of another class, so a wrong
    // fixture fails the test at once instead of reading through a bad pointer.
    [[nodiscard]] sk3::CSK3CNTView& CNT() const { return dynamic_cast<sk3::CSK3CNTView&>(View()); }
};

TEST_F(WindowEventsTest, KernelWindowsBecomeTabsThatFollowTheirEvents)
{
    Procs().NXHTMLExt_NotifyAddNewWindow(User(), 1, "First", "http://1/");
    Procs().NXHTMLExt_NotifyAddNewWindow(User(), 2, "Second", "");
    EXPECT_EQ(CNT().GetNewTabIndex(), 1);
    Procs().NXHTMLExt_NotifyChangeActiveWindow(User(), 2);
    EXPECT_EQ(CNT().GetSelectedTabIndex(), 1);
    EXPECT_EQ(View().GetCurrentURL(), "Second") << "the active window's first text";
    EXPECT_EQ(CNT().GetStatusIndicator().GetAttributeMarks(), (std::array<int, 4>{0, 1, 0, 0}))
        << "a tab without attributes shows the default marks";
    Procs().NXHTMLExt_NotifyWindowURL(User(), 2, "Second", "http://2/");
    // Window 1 becomes 5 at index 0, and the deletion that follows names the new id. Window 2 then
    // moves from index 1 to 0, where the checks below look for it.
    Procs().NXHTMLExt_NotifyWindowReplace(User(), 1, 5);
    Procs().NXHTMLExt_NotifyDeleteWindow(User(), 5);
    auto& tabs = CNT().GetTabs();
    ASSERT_EQ(tabs.GetTabCount(), 1);
    CBrowserTabItem item;
    ASSERT_TRUE(tabs.GetTabInfo(0, item));
    EXPECT_EQ(item.m_lWindowID, 2);
    EXPECT_EQ(item.m_strCaption, "http://2/");
}

// Back on a tab, the URL bar and the address the view reloads, bookmarks
// and restarts on are that window's page, never its title.
TEST_F(WindowEventsTest, AnActivatedTabGivesTheURLBarItsAddress)
{
    Procs().NXHTMLExt_NotifyAddNewWindow(User(), 1, "", "");
    Procs().NXHTMLExt_NotifyAddNewWindow(User(), 2, "", "");
    // Both windows open before their addresses are known, and the addresses arrive while neither
    // has been activated here. Each tab must therefore store its own address for the later switch.
    Procs().NXHTMLExt_NotifyWindowURL(User(), 1, "Long page", "file:///long.html");
    Procs().NXHTMLExt_NotifyWindowURL(User(), 2, "Short page", "file:///short.html");
    Procs().NXHTMLExt_NotifyChangeActiveWindow(User(), 1);
    EXPECT_EQ(View().GetCurrentURL(), "file:///long.html");
    Procs().NXHTMLExt_NotifyChangeActiveWindow(User(), 2);
    EXPECT_EQ(View().GetCurrentURL(), "file:///short.html");
}

TEST_F(WindowEventsTest, APagesFirstDisplayAttributeStartsItsTabFromTheDefaults)
{
    Procs().NXHTMLExt_NotifyAddNewWindow(User(), 1, "First", "http://1/");
    Procs().NXHTMLExt_NotifyChangeActiveWindow(User(), 1);
    auto& tabs = CNT().GetTabs();
    tabs.SetAttrB(0, 4);  // left over from an earlier page
    // The page's first attribute resets the tab to {6,0,0} before it is applied. The 7 then
    // replaces the 6 in the first field, and the stale 4 in the second is gone.
    Procs().NXHTMLExt_NotifyBrowserCordinate(User(), 240, 320, 7);
    EXPECT_EQ(CNT().GetAttrTabIndex(), 0);
    EXPECT_EQ(AttrsOf(tabs, 0), (Attrs{7, 0, 0}));
    // The high half of the attribute is not part of it.
    Procs().NXHTMLExt_NotifyBrowserCordinate(User(), 240, 320, 0x30005);
    // Later attributes add to the tab without resetting it. 0x30005 is cut to its low 16 bits, 5,
    // and lands in the third field; 4 lands in the second; 9 belongs to no field and changes
    // nothing.
    Procs().NXHTMLExt_NotifyBrowserCordinate(User(), 240, 320, 4);
    Procs().NXHTMLExt_NotifyBrowserCordinate(User(), 240, 320, 9);
    EXPECT_EQ(AttrsOf(tabs, 0), (Attrs{7, 4, 5}));
    const auto& marks = CNT().GetStatusIndicator().GetAttributeMarks();
    // The first two marks tell 7 from 6 in the first attribute, so one excludes the other. The
    // last two light up for the 4 and the 5.
    EXPECT_EQ(marks, (std::array<int, 4>{1, 0, 1, 1}));
}

TEST_F(WindowEventsTest, TheWindowLimitQuestionIsAskedAndOpensNoWindow)
{
    // The answers are queued before the kernel's call, because the box opens and is answered while
    // that call is still running.
    answers = {plat::ui::IDNO};
    int32_t action = 1, window = 42;
    // Both integers are passed by address and the view answers through them. Action starts at 1 so
    // that the 0 expected below must have been written by the No answer.
    Procs().NXHTMLExt_NotifyWindowCountOver(User(), &action, &window);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("Exceeds the upper limit of windows."), std::string::npos);
    EXPECT_EQ(action, 0);
    EXPECT_EQ(window, 42) << "the window id is left as the kernel set it";
    EXPECT_TRUE(View().IsBrowserUsable()) << "input comes back after the question";
}

TEST_F(WindowEventsTest, VectorAnimationErrorsGoToTheLogOrABox)
{
    struct Case {
        int id, level;
        size_t boxes;
        std::string logged;
    };
    const Case cases[] = {
        {14, 1, 0, "Reproduction of the sound is not made be sound data including 3Dtrack"},
        {0, 0, 1, ""},
        {15, 0, 0, ""},
        {-1, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Boxes and log lines pile up across passes, so both are emptied first and the counts
        // below belong to one case.
        shown.clear();
        View().GetLogStore().Clear();
        Procs().NXHTMLExt_NotifyFlashError(User(), c.id, c.level);
        EXPECT_EQ(shown.size(), c.boxes);
        if (c.boxes) {
            EXPECT_NE(shown[0].text.find("Insufficient Flash work memory."), std::string::npos);
            EXPECT_EQ(shown[0].style, 0u) << "a plain box: OK and no icon";
        }
        const auto& lines = View().GetLogStore().Lines();
        if (c.logged.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text, c.logged);
        }
    }
}

// An anchor's information is the mail information dialog under the
// anchor's title; a shown PDF is drawn again afterwards.
TEST_F(WindowEventsTest, AnchorInformationIsShownUnderItsTitle)
{
    struct Case {
        long type;
        const char* text;
        const char* title;
        int32_t pdfLoaded;  // what PDF_IsLoaded answers: 0 while a PDF is shown
        int reloads;
    };
    const std::string caption = sk3::LoadResString(sk3::ids::kMailInfoCaption);
    sk3::GetSettings()->SetSimulationMode(2);
    for (const Case& c : {Case{18, "lat=35", "Location Information", 1, 0},
                          Case{13, "song", "Full Music Download Information", 0, 1}}) {
        SCOPED_TRACE(c.title);
        FakeKernel().handlers["PDF_IsLoaded"] = [&c](FakeKernelCall&) { return c.pdfLoaded; };
        // The fake kernel's counter runs on through the test, so the check below uses the
        // difference from this value.
        const int reloads = FakeKernel().Count("ReloadContents");
        // The reader must exist before the event, since the dialog opens and closes inside the
        // notify call. It presses OK and keeps the texts of the two listed controls, which could
        // not be read once the dialog is gone.
        DialogAnswer reader(caption, {}, std::vector<uint32_t>{plat::ui::IDOK}, {sk3::IDC_MAIL_TITLE, sk3::IDC_MAIL_TEXT});
        Procs().NXHTMLExt_NotifyAnchorEvent(User(), c.type, c.text);
        ASSERT_TRUE(reader.Found()) << "no information dialog";
        EXPECT_EQ(reader.Text(sk3::IDC_MAIL_TITLE), c.title);
        EXPECT_EQ(reader.Text(sk3::IDC_MAIL_TEXT), c.text);
        EXPECT_TRUE(View().IsIdle()) << "the handset's input was not given back";
        EXPECT_EQ(FakeKernel().Count("ReloadContents") - reloads, c.reloads);
    }
    // A type the table does not know opens nothing.
    Procs().NXHTMLExt_NotifyAnchorEvent(User(), 23, "ignored");
    EXPECT_EQ(plat::WindowFind("", caption), plat::kNoWindow);
    EXPECT_TRUE(shown.empty());
}

// The application view shows a URL with every escape decoded; what is no
// escape stays as it is.
TEST_F(WindowEventsTest, ShownURLsHaveTheirEscapesDecoded)
{
    const struct {
        // Two hex digits make one byte. A lone digit at the end counts as the high half: "%2"
        // gives 0x20, a space, and "%A" gives 0xA0.
        const char* url;
        // A percent sign that starts no valid escape is dropped and the next character is copied
        // untested, so "%%41" gives "%41" and not "%A" or "A". "%00" counts as invalid too, which
        // keeps a zero byte out of the text.
        std::string shown;
    } cases[] = {
        {"a%20b%2", "a b "},  // an escape cut by the end decodes what is there
        {"%%41", "%41"},
        {"%41%62c", "Abc"},
        {"%00x", "00x"},
        {"%0z", "0z"},
        {"%zz", "zz"},
        {"%e3%81%82", "\xe3\x81\x82"},
        {"%A", "\xa0"},
        {"50%", "50"},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(View().DecodeDisplayURL(c.url), c.shown) << c.url;
    // An error names its page decoded.
    Procs().NotifyBrowserError(User(), 1, 5, "http://h/a%20b/%E3%81%82");
    // Calling back() on an empty vector is undefined, so the test has to stop here if no box was
    // shown.
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().text.find("\nurl: http://h/a b/\xe3\x81\x82"), std::string::npos) << shown.back().text;
}

// An error id the names do not cover still names the error, by its number.
TEST_F(WindowEventsTest, AnErrorWithoutANameShowsItsNumber)
{
    // Id 50 lies beyond the names and -1 before them, so both ends of the lookup are covered.
    // Either number takes the name's place in front of the same url line.
    const struct {
        long id;
        const char* text;
    } cases[] = {
        {5, "SK3ATX_INTERNAL_ERR_HTTP_DNS_NOTFOUND\nurl: http://h/"},
        {50, "50\nurl: http://h/"},
        {-1, "-1\nurl: http://h/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        shown.clear();
        View().Navigate("http://h/");  // a page asked for shows its first error again
        Procs().NotifyBrowserError(User(), 1, c.id, "http://h/");
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text, c.text);
    }
}

// The page's URL is kept as the kernel gave it: a restart, a bookmark or a
// capture that used it decoded would ask for another page.
TEST_F(WindowEventsTest, TheCurrentURLKeepsItsEscapesForWhatReopensIt)
{
    // Decoding would turn this into q=a&b=1&n=%41: the first value would split into two
    // parameters, and a second decoding would make the last one A.
    const std::string url = "http://h/s?q=a%26b%3D1&n=%2541";
    Procs().NotifyCurrentURL(User(), url.c_str());
    EXPECT_EQ(View().GetCurrentURL(), url);
    // The size command makes the view open its page again. The command's work is finished by Run,
    // so SetLocation can be looked up only after that.
    View().Send(plat::msg::Command, sk3::ID_SIZE_FIRST, 0);
    Run();
    ASSERT_NE(FakeKernel().Last("SetLocation"), nullptr);
    EXPECT_EQ(FakeKernel().Last("SetLocation")->args[0].text, url);
}

TEST_F(WindowEventsTest, HeaderMarksAndTheFocusedControlFollowTheKernel)
{
    Procs().NXHTMLExt_NotifyCurrentFocusedControl(User(), 777);
    EXPECT_EQ(CNT().GetFocusedControl(), 777);
    Procs().NXHTMLExt_NotifyVibrateMode(User(), 1);
    EXPECT_EQ(CNT().GetStatusIndicator().GetVibrateMark(), 1);
    // States 0 to 3 map to the mark one higher, as 0 gives 1 and 3 gives 4. States on either side
    // of that range give 0. The first pair names the element type, which lets the others be bare
    // braces.
    for (const auto& [state, mark] : {std::pair{0, 1}, {3, 4}, {4, 0}, {-1, 0}}) {
        Procs().NXHTMLExt_NotifyNxStyleState(User(), state);
        EXPECT_EQ(CNT().GetStatusIndicator().GetInputModeMark(), mark) << state;
    }
}

TEST_F(WindowEventsTest, TheKernelsF5FeedbackReloadsThePage)
{
    const int before = FakeKernel().Count("ReloadContents");
    Procs().NXHTMLExt_NotifyFeedbackKeyEvent(User(), 116, 0);
    EXPECT_EQ(FakeKernel().Count("ReloadContents"), before) << "a released key does nothing";
    // 116 is the key code of F5 and 117 that of the next key. Pressing the neighbour shows that
    // the code is checked, not just the pressed flag.
    Procs().NXHTMLExt_NotifyFeedbackKeyEvent(User(), 117, 1);
    EXPECT_EQ(FakeKernel().Count("ReloadContents"), before);
    Procs().NXHTMLExt_NotifyFeedbackKeyEvent(User(), 116, 1);
    EXPECT_EQ(FakeKernel().Count("ReloadContents"), before + 1);
}

TEST_F(WindowEventsTest, TheKernelsRUVQuestionIsAYesNoBoxAndOtherBoxesAreRemembered)
{
    // Answers are used in order: No goes to the RUV question, OK to the page's own box.
    answers = {plat::ui::IDNO, plat::ui::IDOK};
    EXPECT_EQ(Procs().NotifyShowMessageBox(User(), "Run it?", "RUV", 0), 3) << "No";
    ASSERT_EQ(shown.size(), 1u);
    // The low four bits of a box style hold its button set, and 4 is Yes/No. The mask keeps icon
    // and default-button bits out of the comparison.
    EXPECT_EQ(shown[0].style & 0xF, 4u);
    EXPECT_EQ(CNT().GetLastMessage(), "");
    Procs().NotifyShowMessageBox(User(), "Page says hi", "Info", 0);
    EXPECT_EQ(CNT().GetLastMessage(), "Page says hi");
    // The next finished page starts without it.
    Procs().NotifyContentsProgressState(User(), 1);
    EXPECT_EQ(CNT().GetLastMessage(), "");
}

TEST_F(WindowEventsTest, TheArrowMarksShowWhereTheKernelCanMove)
{
    FakeKernel().handlers["GetKeyIndicatorState"] = [](FakeKernelCall& call) {
        *call.args[0].As<int32_t>() = 1;
        *call.args[1].As<int32_t>() = 0;
        *call.args[2].As<int32_t>() = 0;
        *call.args[3].As<int32_t>() = 5;
        *call.args[4].As<int32_t>() = 1;
        return 0;
    };
    Procs().NotifyKeyIndicatorUpdate(User());
    EXPECT_EQ(CNT().GetStatusIndicator().GetArrowMarks(), (std::array<int, 4>{1, 0, 0, 1}));
}

TEST_F(WindowEventsTest, APageWithoutDisplayAttributesShowsTheDefaultMarksOnItsTab)
{
    Procs().NXHTMLExt_NotifyAddNewWindow(User(), 1, "First", "http://1/");
    Procs().NXHTMLExt_NotifyChangeActiveWindow(User(), 1);
    auto& tabs = CNT().GetTabs();
    tabs.SetAttrB(0, 4);
    // State 0 starts a page and 1 finishes it. No attribute arrives in between, so finishing puts
    // the tab back to {6,0,0} and clears the 4 set above.
    Procs().NotifyContentsProgressState(User(), 0);
    EXPECT_TRUE(View().IsLoading());
    Procs().NotifyContentsProgressState(User(), 1);
    EXPECT_FALSE(View().IsLoading());
    EXPECT_EQ(AttrsOf(tabs, 0), (Attrs{6, 0, 0}));
    EXPECT_EQ(CNT().GetStatusIndicator().GetAttributeMarks(), (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_EQ(CNT().GetStatusIndicator().GetProgressFrame(), 0);
    // A page that gives its attribute keeps it when it finishes.
    Procs().NotifyContentsProgressState(User(), 0);
    // The first attribute of this second page starts from {6,0,0} and puts 5 in the third field.
    // Finishing must see that one was given, or it would reset the tab again.
    Procs().NXHTMLExt_NotifyBrowserCordinate(User(), 240, 320, 5);
    Procs().NotifyContentsProgressState(User(), 1);
    EXPECT_EQ(AttrsOf(tabs, 0), (Attrs{6, 0, 5}));
    EXPECT_EQ(CNT().GetStatusIndicator().GetAttributeMarks(), (std::array<int, 4>{0, 1, 0, 1}));
}

TEST_F(WindowEventsTest, ACancelledPDFPasswordLeavesTheKernelsTextAlone)
{
    // The kernel passes its string by address so that a confirmed dialog can replace it. The test
    // owns this one and frees it at the end; the checks are EXPECT, not ASSERT, so a failure still
    // reaches the free.
    TAbiBstr password = plat::BstrAlloc(u"kept");
    {
        // Text is typed before Cancel is pressed, so the test would notice if the field were
        // copied out regardless of the button.
        DialogAnswer answer("PDF Password", {{sk3::IDC_PDF_PASSWORD, "typed"}}, plat::ui::IDCANCEL);
        EXPECT_EQ(Procs().PDF_NotifyPDFPassword(User(), &password), 1);
    }
    EXPECT_EQ(plat::BstrView(password), u"kept");
    plat::BstrFree(password);
}

}  // namespace
