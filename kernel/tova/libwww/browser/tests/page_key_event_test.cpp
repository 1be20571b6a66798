// Keys typed in a text field reach the page's listeners as keydown,
// keypress and keyup; Enter in a form's text field presses the form's
// first submit button, unless a listener prevents the key press.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/focus_listen_support.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor_event.h"

namespace {

class PageKeyEventTest : public PageEventsTest {
protected:
    // The host's press of a key in the control, with its character, then its release.
    void Type(tova_pix input, int32_t key, int32_t character)
    {
        TBrowser_PageInputNotifyKeyPress(&fBrowser, fRoot, uintptr_t(input), key, character, 0, nullptr);
        TBrowser_PageInputNotifyKeyRelease(&fBrowser, fRoot, uintptr_t(input), key, character, 0, nullptr);
        Proceed();
    }
};

TEST_F(PageKeyEventTest, EnterInAFormsTextFieldSubmitsItUnlessPrevented)
{
    struct Case {
        const char* what;
        const char* form;
        int32_t character;
        bool prevent;
        bool sends;
    };
    const char* two = "<form id=f action=\"http://road.test/sent\"><p><input id=t>"
                      "<input id=a type=submit disabled name=a value=A><input id=b type=submit name=b value=B></p></form>";
    const Case cases[] = {
        {"Enter", two, '\r', false, true},
        {"a line feed", two, '\n', false, true},
        {"a letter", two, 'x', false, false},
        {"Enter, prevented", two, '\r', true, false},
        {"a form without a button", "<form id=f action=\"http://road.test/sent\"><p><input id=t name=t></p></form>",
         '\r', false, false},
        {"a field in no form", "<p id=f><input id=t name=t></p><form action=\"http://road.test/sent\"><p>"
                               "<input type=submit></p></form>",
         '\r', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(std::string("<html><body>") + c.form + "</body></html>"));
        Settle();
        const tova_pix field = TargetOf("t");
        ASSERT_NE(field, tova_pix_nil);
        for (const int32_t type :
             {TOVA_PAGEEVENT_TYPEID_KEYDOWN, TOVA_PAGEEVENT_TYPEID_KEYPRESS, TOVA_PAGEEVENT_TYPEID_KEYUP})
            ASSERT_TRUE(ListenFor(Depot(), field, type, c.prevent && type == TOVA_PAGEEVENT_TYPEID_KEYPRESS));
        (void)TakeFocusEvents();
        (void)TakeLoadsAsked();
        Type(InputOf("t"), 13, c.character);
        const std::vector<std::pair<tova_pix, int32_t>> heard = TakeFocusEvents();
        const std::vector<std::pair<tova_pix, int32_t>> keys = {{field, TOVA_PAGEEVENT_TYPEID_KEYDOWN},
                                                                {field, TOVA_PAGEEVENT_TYPEID_KEYPRESS},
                                                                {field, TOVA_PAGEEVENT_TYPEID_KEYUP}};
        EXPECT_EQ(heard, keys) << "the field's listeners hear the key go down, its character and the key go up";
        EXPECT_EQ(TakeLoadsAsked(), c.sends ? std::vector<std::string>{"http://road.test/sent?b=B"}
                                            : std::vector<std::string>{});
    }
}

}  // namespace

namespace {

std::vector<void*> gFocusedControls;

// What activating an element does follows its kind: a link is clicked (and
// its click activates it) and followed, a form control is clicked as its
// host would (a check box toggles) and its host control told, an element
// the event picked as a list's option is clicked, anything else hears
// "DOMActivate".
TEST_F(PageKeyEventTest, ActivatingAnElementDoesWhatItsKindDoes)
{
    constexpr int32_t kNoEvent = -2;
    const struct {
        const char* fId;
        int32_t fOption;  // of a control's event: the option it picked, -1 none
        std::vector<int32_t> fHeard;
        std::vector<std::string> fLoads;
        bool fChecked, fHostTold;
    } rows[] = {
        {"l",
         kNoEvent,
         {TOVA_PAGEEVENT_TYPEID_CLICK, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE},
         {"http://road.test/next"},
         false,
         false},
        {"c", kNoEvent, {TOVA_PAGEEVENT_TYPEID_CLICK}, {}, true, true},
        {"s", kNoEvent, {TOVA_PAGEEVENT_TYPEID_DOMACTIVATE}, {}, false, false},
        {"s", -1, {TOVA_PAGEEVENT_TYPEID_DOMACTIVATE}, {}, false, false},
        {"s", 2, {TOVA_PAGEEVENT_TYPEID_CLICK, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE}, {}, false, false},
    };
    fDisplay.fWords[kAWSSlot_FocusControl] =
        reinterpret_cast<void*>(+[](void*, void* control) { gFocusedControls.push_back(control); });
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fId) + " " + std::to_string(row.fOption));
        ASSERT_TRUE(Load("<html><body><p><a id=l href=\"http://road.test/next\">link</a> <span id=s>plain</span>"
                         " <input id=c type=checkbox></p></body></html>"));
        Settle();
        const tova_pix target = TargetOf(row.fId);
        ASSERT_NE(target, tova_pix_nil);
        for (const int32_t type : {TOVA_PAGEEVENT_TYPEID_DOMACTIVATE, TOVA_PAGEEVENT_TYPEID_CLICK})
            ASSERT_TRUE(ListenFor(Depot(), target, type, false));
        (void)TakeFocusEvents();
        (void)TakeLoadsAsked();
        gFocusedControls.clear();
        // A key typed in a control, naming the option it picks or none.
        TPageEventRecord event{};
        event.fFlags = TOVA_PAGEEVENT_FROM_CONTROL | (row.fOption >= 0 ? uint32_t(TOVA_PAGEEVENT_WITH_OPTION) : 0u);
        event.fWords[0] = int32_t(InputOf("c"));
        event.fPositions[3] = row.fOption;
        event.fPositions[4] = 0;
        TPageEditor_Activate(Editor(), LayoutOf(row.fId), tova_pix_nil, row.fOption == kNoEvent ? nullptr : &event);
        Proceed();
        std::vector<std::pair<tova_pix, int32_t>> heard;
        for (const int32_t type : row.fHeard)
            heard.emplace_back(target, type);
        EXPECT_EQ(TakeFocusEvents(), heard);
        EXPECT_EQ(TakeLoadsAsked(), row.fLoads);
        EXPECT_EQ(Checked(InputOf("c")), row.fChecked);
        const std::vector<void*> told = {TPageDepot_ReadInput(Depot(), InputOf("c")).fHostWidget};
        EXPECT_EQ(gFocusedControls, row.fHostTold ? told : std::vector<void*>{});
    }
}

// A frame's element activated hands the window's focus into the frame.
TEST_F(PageKeyEventTest, ActivatingAFramesElementFocusesTheFrame)
{
    ASSERT_TRUE(Load("<html><body><p>A frame:</p><iframe id=f width=100 height=50></iframe></body></html>"));
    Settle();
    Proceed();
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(TBrowserWindow_FocusedPane(fWindow), fRoot);
    TPageEditor_Activate(Editor(), LayoutOf("f"), tova_pix_nil, nullptr);
    EXPECT_EQ(TBrowserWindow_FocusedPane(fWindow), frame);
}

}  // namespace
