// Values given back by the session history when a page is made again: what
// the user chose in a radio group stands alone, and a saved value reaches
// only an input of the kind that saved it.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/host_control_support.h"
#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/browser/tova_browser_data.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

class FormRecallTest : public ServedPageTest {
protected:
    // The host's own controls stand in for the page's text fields (their
    // texts in host_controls::gTexts) while this lives.
    class HostControls {
    public:
        explicit HostControls(TBrowser* browser)
            : fControls(Installed()),
              fDisplay(browser, {{kAWSSlot_CreateControl, fControls.fWords[kAWSSlot_CreateControl]},
                                 {kAWSSlot_GetControlProperty, fControls.fWords[kAWSSlot_GetControlProperty]},
                                 {kAWSSlot_SetControlProperty, fControls.fWords[kAWSSlot_SetControlProperty]},
                                 {kAWSSlot_DestroyControl, fControls.fWords[kAWSSlot_DestroyControl]}})
        {
        }

    private:
        static TAWSInterface Installed()
        {
            TAWSInterface controls;
            TAWSInterface_Init(&controls);
            host_controls::Install(&controls);
            return controls;
        }
        TAWSInterface fControls;
        DisplayWords fDisplay;
    };
    // The browser keeps pages in its memory cache, as the handset does: a
    // step takes the page typed into from there.
    void SetUp() override
    {
        ServedPageTest::SetUp();
        SetIntegerPref(&fBrowser, 80, 16);
        SetIntegerPref(&fBrowser, 81, 1 << 20);
        SetIntegerPref(&fBrowser, 79, 1 << 18);
    }
    // One step through the history, until the page at `path` is shown again.
    bool Step(TovaTestPageServer& server, int32_t steps, const std::string& path)
    {
        TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, steps);
        return WaitShown(server, path);
    }
    // The checked marks of the page form's inputs in order, "1" or "0" each.
    std::string Checks()
    {
        TPageDepot* depot = Depot();
        std::string out;
        for (tova_pix at = FirstFormInput(); at; at = TTree_Next(&depot->fTree, at))
            out += (TPageDepot_ReadInput(depot, at).fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED) ? "1" : "0";
        return out;
    }
};

// The page checks the first radio button; the user checks the second and
// leaves. Coming back, the second is the group's only check, as the user
// left it, and the form sends only its value.
TEST_F(FormRecallTest, ARadioTheUserCheckedComesBackAsItsGroupsOnlyCheck)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/r", "<html><body><form><input type=radio name=r value=a checked><input type=radio name=r value=b>"
               "<input type=radio name=q value=x><input type=radio name=q value=y checked></form></body></html>"},
        {"/other", "<html><body>other</body></html>"}});
    ASSERT_TRUE(Show(server, "/r"));
    ASSERT_EQ(Checks(), "1001");
    TPageDepot* depot = Depot();
    const tova_pix second = TTree_Next(&depot->fTree, FirstFormInput());
    ASSERT_NE(second, tova_pix_nil);
    TPageDepot_CheckRadio(depot, second);
    ASSERT_EQ(Checks(), "0101");
    ASSERT_TRUE(Show(server, "/other"));
    ASSERT_TRUE(Step(server, -1, "/r"));
    EXPECT_EQ(Checks(), "0101");
}

// A saved value is given back by the place of its input: an option takes
// the selection its select saved there, and nothing from a text field,
// check box or password that stood at that place when the page was left
// (the page has changed since).
TEST_F(FormRecallTest, AnOptionTakesOnlyWhatASelectSavedAtItsPlace)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/s", "<html><body><form><select name=s><option value=v>V</option></select></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/s"));
    TPageDepot* depot = Depot();
    const tova_pix select = FirstFormInput();
    ASSERT_NE(select, tova_pix_nil);
    const tova_pix option = TPageDepot_NthOption(depot, select, tova_pix_nil, 0);
    ASSERT_NE(option, tova_pix_nil);
    TBrowserHistory* history = &fWindow->fHistory;
    ASSERT_NE(history->fCurrentEntry, tova_pix_nil);
    const struct {
        const char* name;
        int32_t type;
        int32_t checked;   // a check box's mark, or the saved option's selection
        bool restored;
        std::string value;  // the option's value afterwards
        bool selected;
    } rows[] = {
        {"a text field's text", TOVA_PAGEINPUT_TEXT, 0, false, "v", false},
        {"a password", TOVA_PAGEINPUT_PASSWORD, 0, false, "v", false},
        {"a check box's mark", TOVA_PAGEINPUT_CHECKBOX, 1, false, "v", false},
        {"a select's selection", TOVA_PAGEINPUT_SELECT, 1, true, "v", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The form-less holder's place, then the page form with the one saved input.
        auto* loose = static_cast<TBrowserHistoryForm*>(tova_std_memory_zeroalloc(sizeof(TBrowserHistoryForm)));
        auto* form = static_cast<TBrowserHistoryForm*>(tova_std_memory_zeroalloc(sizeof(TBrowserHistoryForm)));
        auto* saved = static_cast<TBrowserHistoryInput*>(tova_std_memory_zeroalloc(sizeof(TBrowserHistoryInput)));
        ASSERT_TRUE(loose && form && saved);
        loose->fNext = form;
        form->fInput = saved;
        saved->fInputType = row.type;
        saved->fChecked = row.checked;
        if (row.type == TOVA_PAGEINPUT_TEXT || row.type == TOVA_PAGEINPUT_PASSWORD) {
            saved->fText = static_cast<char*>(tova_std_memory_alloc(3));
            ASSERT_NE(saved->fText, nullptr);
            std::memcpy(saved->fText, "zz", 3);
            saved->fTextLength = 2;
        }
        if (row.type == TOVA_PAGEINPUT_SELECT) {
            saved->fOption = static_cast<TBrowserHistoryOption*>(tova_std_memory_zeroalloc(sizeof(TBrowserHistoryOption)));
            ASSERT_NE(saved->fOption, nullptr);
            saved->fOption->fSelected = row.checked;
        }
        {
            const THistoryEntryPin entry = Entry(*history, history->fCurrentEntry);
            iTBrowserHistory_DeleteFormValues(entry->fForms);
            entry->fForms = loose;
            entry->fNodeFlags |= kBrowserHistoryNode_Passwords;
        }
        TPageInput r = TPageDepot_ReadInput(depot, option);
        r.fInputFlag &= ~uint32_t(TOVA_PAGEINPUT_FLAG_SELECTED | TOVA_PAGEINPUT_FLAG_CHECKED);
        TPageDepot_WriteInput(depot, option, r);
        EXPECT_EQ(bool(TBrowserHistory_RestoreInputValue(history, fRoot, option, 1, 0, 0)), row.restored);
        r = TPageDepot_ReadInput(depot, option);
        EXPECT_EQ(StringText(r.fValue, "(none)"), row.value);
        EXPECT_EQ((r.fInputFlag & TOVA_PAGEINPUT_FLAG_SELECTED) != 0, row.selected);
        EXPECT_EQ(r.fInputFlag & TOVA_PAGEINPUT_FLAG_CHECKED, 0u);
    }
}


// Over the history's text budget a text is not kept and the window hears
// once of what was dropped; the field comes back empty (not with the page's
// value), as on the handset, and a later text that still fits is kept.
TEST_F(FormRecallTest, TextPastTheBudgetIsDroppedWithOneNotice)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/t", "<html><body><form><input type=text name=a value=p><input type=text name=b value=q>"
               "<input type=text name=c value=r></form></body></html>"},
        {"/other", "<html><body>other</body></html>"}});
    const HostControls controls(&fBrowser);
    ASSERT_TRUE(Show(server, "/t"));
    TPageDepot* depot = Depot();
    const std::string typed[] = {std::string(60, 'x'), std::string(60, 'y'), std::string(30, 'z')};
    int32_t n = 0;
    for (tova_pix at = FirstFormInput(); at && n < 3; at = TTree_Next(&depot->fTree, at), ++n) {
        void* control = TPageDepot_ReadInput(depot, at).fHostWidget;
        ASSERT_TRUE(host_controls::gTexts.count(control));
        host_controls::gTexts[control] = typed[n];
    }
    ASSERT_EQ(n, 3);
    fWindow->fHistory.fClass->fTextBudget = 100;
    while (TBrowser_CommandNum(&fBrowser) > 0) (void)AnswerEveryCommand(&fBrowser);
    ASSERT_TRUE(TBrowserHistory_RecordCurrent(&fWindow->fHistory));
    std::vector<int32_t> notices;
    for (int32_t i = 0; i < TBrowser_CommandNum(&fBrowser); ++i) {
        TBrowserCommand peeked;
        ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, i), &peeked));
        if (peeked.fType == int32_t(TOVA_BROWSER_CMD_ERRORNOTICE)) notices.push_back(peeked.fNoticeKind);
    }
    EXPECT_EQ(notices, std::vector<int32_t>{8});
    ASSERT_TRUE(Show(server, "/other"));
    ASSERT_TRUE(Step(server, -1, "/t"));
    depot = Depot();
    std::string values;
    for (tova_pix at = FirstFormInput(); at; at = TTree_Next(&depot->fTree, at))
        values += host_controls::gTexts[TPageDepot_ReadInput(depot, at).fHostWidget] + "|";
    EXPECT_EQ(values, typed[0] + "||" + typed[2] + "|");
}

// What was typed comes back only into the page the user typed into: one the
// cache gives back. A page the cache no longer holds comes from the network
// on the step, with the page's own value, and so does a reload.
TEST_F(FormRecallTest, TypedTextComesBackOnlyIntoAPageFromTheCache)
{
    struct Row {
        const char* name;
        bool dropped;
        bool reload;
        const char* shown;
    } const rows[] = {
        {"from the cache", false, false, "typed"},
        {"dropped from the cache", true, false, "page"},
        {"reloaded", false, true, "page"},
    };
    const HostControls controls(&fBrowser);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TovaTestPageServer server(TovaTestPageServer::Pages{
            {"/t", "<html><body><form><input type=text name=a value=page></form></body></html>"},
            {"/other", "<html><body>other</body></html>"}});
        const auto shown = [&] {
            const tova_pix input = FirstFormInput();
            return input ? host_controls::gTexts[TPageDepot_ReadInput(Depot(), input).fHostWidget] : "(no input)";
        };
        ASSERT_TRUE(Show(server, "/t"));
        ASSERT_EQ(shown(), "page");
        host_controls::gTexts[TPageDepot_ReadInput(Depot(), FirstFormInput()).fHostWidget] = "typed";
        ASSERT_TRUE(Show(server, "/other"));
        if (row.dropped) {
            ASSERT_EQ(TBrowser_ClearL1Cache(&fBrowser), 1);
        }
        ASSERT_TRUE(Step(server, -1, "/t"));
        if (row.reload) {
            ASSERT_EQ(shown(), "typed");
            host_controls::gTexts[TPageDepot_ReadInput(Depot(), FirstFormInput()).fHostWidget] = "typed again";
            ASSERT_EQ(TBrowser_WindowReload(&fBrowser, fWindow, 0), 1);
            ASSERT_TRUE(WaitShown(server, "/t"));
        }
        EXPECT_EQ(shown(), row.shown);
    }
}

}  // namespace
