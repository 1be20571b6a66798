// The browser's own handling of a key (its default action through the
// page event hook) comes after the page's listeners have had the key's
// events, and a listener that prevents the key's last event keeps the
// browser from acting on it: the hook hears the key marked prevented.
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/focus_listen_support.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_event.h"

namespace {

struct Heard {
    int32_t fType;
    int32_t fChar;
    bool fPrevented;
    size_t fListenersBefore;  // the listener events heard by then
    uintptr_t fGroup;
    int32_t fOption;
    uintptr_t fElement;
    bool fElementIsTarget;
};
std::vector<Heard> gHeard;
size_t gListenerEvents = 0;

int32_t Hook(void*, TPageEventBag*, TPageEvent* event, uintptr_t element, uintptr_t)
{
    gListenerEvents += TakeFocusEvents().size();
    gHeard.push_back({event->fType, event->fChar,
                      (event->fFlags & kPageEvent_PreventedA) && (event->fFlags & kPageEvent_PreventedB),
                      gListenerEvents, event->fOptionGroup, event->fOptionIndex, element,
                      (event->fFlags & kPageEvent_ElementIsTarget) != 0});
    return 0;
}

class PageKeyBrowserTest : public PageEventsTest {
protected:
    void TearDown() override
    {
        TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
        PageEventsTest::TearDown();
    }
};

TEST_F(PageKeyBrowserTest, TheBrowserActsOnAKeyAfterTheListenersUnlessPrevented)
{
    for (const bool prevent : {false, true}) {
        SCOPED_TRACE(prevent ? "prevented" : "let through");
        ASSERT_TRUE(Load("<html><body><p><input id=t name=t></p></body></html>"));
        Settle();
        const tova_pix field = TargetOf("t");
        ASSERT_TRUE(ListenFor(Depot(), field, TOVA_PAGEEVENT_TYPEID_KEYDOWN, false));
        ASSERT_TRUE(ListenFor(Depot(), field, TOVA_PAGEEVENT_TYPEID_KEYPRESS, prevent));
        (void)TakeFocusEvents();
        gHeard.clear();
        gListenerEvents = 0;
        TBrowser_SetPageEventHook(&fBrowser, Hook, nullptr);
        TBrowser_PageInputNotifyKeyPress(&fBrowser, fRoot, uintptr_t(InputOf("t")), 0x41, 'a', 0, nullptr);
        Proceed();
        ASSERT_EQ(gHeard.size(), 1u) << "the browser hears the key once";
        EXPECT_EQ(gHeard[0].fType, TOVA_PAGEEVENT_TYPEID_KEYPRESS);
        EXPECT_EQ(gHeard[0].fChar, 'a');
        EXPECT_EQ(gHeard[0].fPrevented, prevent);
        EXPECT_EQ(gHeard[0].fListenersBefore, 2u) << "keydown and keypress were heard first";
        TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
    }
}

// A key of a select's option group is the browser's at once, with its group:
// a queued page event cannot carry the group.
TEST_F(PageKeyBrowserTest, AKeyOfAnOptionGroupIsTheBrowsersAtOnceWithItsGroup)
{
    ASSERT_TRUE(Load("<html><body><p><select id=s name=s><optgroup label=g><option>one</option></optgroup>"
                     "</select></p></body></html>"));
    Settle();
    gHeard.clear();
    TBrowser_SetPageEventHook(&fBrowser, Hook, nullptr);
    constexpr uintptr_t kGroup = 0x77;
    TBrowser_OptGroupNotifyKeyPress(&fBrowser, fRoot, uintptr_t(InputOf("s")), kGroup, 0x41, 'a', 0, nullptr);
    ASSERT_EQ(gHeard.size(), 1u) << "heard before any step runs the page's events";
    EXPECT_EQ(gHeard[0].fGroup, kGroup);
    Proceed();
    EXPECT_EQ(gHeard.size(), 1u);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
}

// A key on an option of a select reaches the browser after the listeners,
// still naming its option.
TEST_F(PageKeyBrowserTest, AKeyOnAnOptionKeepsItsOptionForTheBrowser)
{
    ASSERT_TRUE(Load("<html><body><p><select id=s name=s><option>one</option><option>two</option></select></p>"
                     "</body></html>"));
    Settle();
    gHeard.clear();
    TBrowser_SetPageEventHook(&fBrowser, Hook, nullptr);
    TBrowser_OptionNotifyKeyPress(&fBrowser, fRoot, uintptr_t(InputOf("s")), 1, 0x41, 'a', 0, nullptr);
    Proceed();
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].fOption, 1);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
}

// A toolkit control tells its input's listener: a key there is the
// window's, which the browser acts on as on any key (a focus move), and a
// pick is the input's own.
TEST_F(PageKeyBrowserTest, AControlsListenerGivesTheWindowItsKeysAndTheInputItsPick)
{
    ASSERT_TRUE(Load("<html><body><p><select id=s name=s><option>one</option><option>two</option></select></p>"
                     "</body></html>"));
    Settle();
    const uintptr_t input = uintptr_t(InputOf("s"));
    TAWSEventListener listener{};
    ASSERT_TRUE(TAWSPageInputEventListener_Initialize(&listener, fRoot, tova_pix(input)));
    gHeard.clear();
    TBrowser_SetPageEventHook(&fBrowser, Hook, nullptr);
    TAWSEventListener_OnKeyPress(&listener, 0x10028, 0xFFFF, 0, nullptr);
    Proceed();
    ASSERT_EQ(gHeard.size(), 1u) << "the key reached the browser";
    EXPECT_EQ(gHeard[0].fType, TOVA_PAGEEVENT_TYPEID_KEYDOWN);
    EXPECT_FALSE(gHeard[0].fElementIsTarget) << "the window's key, not the input's";
    gHeard.clear();
    TAWSEventListener_OnPick(&listener);
    Proceed();
    ASSERT_EQ(gHeard.size(), 1u) << "the pick reached the browser";
    EXPECT_EQ(gHeard[0].fElement, input);
    EXPECT_TRUE(gHeard[0].fElementIsTarget);
    TAWSEventListener_Finalize(&listener);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
}

// A key the page cannot hear (no page yet to hear it) is the browser's at once.
TEST_F(PageKeyBrowserTest, AKeyWithoutAPageIsTheBrowsersAtOnce)
{
    gHeard.clear();
    TBrowser_SetPageEventHook(&fBrowser, Hook, nullptr);
    TBrowser_WindowNotifyKeyPress(&fBrowser, fWindow, 0x41, 'a', 0, nullptr);
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_FALSE(gHeard[0].fPrevented);
}

}  // namespace
