// Embedded objects of a made page: the events that reach a plug-in instance,
// the plug-in handler switches, the helper-application commands, attribute
// values as strings and the form-change question on cards.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tests/browser_test_plugin.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winembed.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"

namespace {


// A plug-in class that keeps every event its instances hear and answers as told.
struct EventPlugin {
    // The handler lambda captures this, so the object has to stay where it was built: a copy would
    // carry a handler that still writes into the first object's vectors. The tests keep it as a
    // local that is never copied.
    EventPlugin()
    {
        fPlugin.fEvent = [this](NPP npp, const TAWSEvent* event) -> int16_t {
            // The event is kept by value, so a test can read its fields after the sending call has
            // returned. A pointer inside it, such as fUserData, is still just the caller's
            // pointer.
            fEvents.push_back(*event);
            fInstances.push_back(npp);
            // A paint draws into the context it is handed.
            if (event->fType == TOVA_AWSEVENT_PAINT && event->fUserData)
                *static_cast<int32_t*>(event->fUserData) = event->fRect.fWidth * event->fRect.fHeight;
            // fAnswer is read when the event arrives, not when the class is registered, so a test
            // can change its mind between two calls without registering again.
            return int16_t(fAnswer);
        };
    }
    // A single type with a single file suffix is registered, plus class identifiers when given, as
    // a list parted by bars. The tests call this before they load a page, so that the class is
    // already there when the page's embeds look for one.
    bool Register(TBrowser* browser, const char* classIds = nullptr)
    {
        return fPlugin.Register(TBrowser_PluginRegistry(browser), "application/pdf", "pdf", classIds);
    }
    TestPlugin fPlugin;
    // Grows in step with fInstances: entry i of one belongs to entry i of the other. A test that
    // clears only this one must not read the two side by side afterwards.
    std::vector<TAWSEvent> fEvents;
    std::vector<NPP> fInstances;
    // 1 takes the event and 0 declines it. Taking is the default, so a test sets this only where
    // the refusal matters.
    int32_t fAnswer = 1;
};

class BrowserWinEmbedTest : public BrowserWithShownPageTest {
protected:
    // The page is shown and the host lets its plug-ins start.
    bool Load(const char* html)
    {
        // The result is kept while the plug-ins are answered, because the answer is given whether
        // or not the load worked. Callers assert on the returned value before they look for an
        // embed.
        const bool loaded = LoadShown(html);
        TestPlugin::AnswerAll(&fBrowser, 1);
        return loaded;
    }
    // The page's first embed, nil when it has none.
    tova_pix FirstEmbed()
    {
        // Embeds hang as children under the depot's embed root, so the first child is the first
        // embed and TTree_Next leads from it to the following one. A pane without a depot and a
        // depot without an embed root both give nil.
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        return depot && depot->fEmbedRoot ? TTree_FirstChild(&depot->fTree, depot->fEmbedRoot) : tova_pix_nil;
    }
};

using Send = std::function<void(TBrowser*, TBrowserPane*, uintptr_t)>;

// Each operation hands the instance one event of its kind with what it was
// given, and wakes the host (paint excepted); a pane, object or embed that
// the browser does not know reaches nobody.
TEST_F(BrowserWinEmbedTest, EachEmbedOperationHandsItsInstanceOneEventOfItsKind)
{
    EventPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    ASSERT_TRUE(Load("<html><body><p>before</p><embed type=application/pdf width=20 height=10></body></html>"));
    const tova_pix embed = FirstEmbed();
    ASSERT_NE(embed, tova_pix_nil);
    const tova_pix instance = TPageDepot_EmbedInstance(TBrowserPane_PageDepot(fRoot), embed);
    ASSERT_NE(instance, tova_pix_nil) << "the class made an instance for the embed";
    // Target of the paint row: its address travels as the paint's context and the plug-in writes
    // the drawn area into it. It stays 0 if the paint is never heard.
    int32_t drawn = 0;
    const TRect area{1, 2, 3, 4};
    // From kind to key the columns are what the received event must hold, in the order the checks
    // below read them. The vertical place is given to the calls but has no column, so it is not
    // compared here. A button of -1 is expected where the operation carries none.
    struct Row {
        const char* name;
        Send send;
        int32_t kind, x, button, modifiers, countA, countB, key;
        bool wakes;
    } const rows[] = {
        {"key press", [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyKeyPress(b, p, o, 0x1000A, 13, 2); },
         TOVA_AWSEVENT_KEY_PRESS, 0, 0, 2, 0, 0, 0x1000A, true},
        {"key release", [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyKeyRelease(b, p, o, 0x30, 0xFFFF, 0); },
         TOVA_AWSEVENT_KEY_RELEASE, 0, 0, 0, 0, 0, 0x30, true},
        {"mouse down", [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseDown(b, p, o, 5, 6, 1, 4, 0, 1); },
         TOVA_AWSEVENT_MOUSE_DOWN, 5, 1, 4, 0, 1, 0, true},
        {"mouse up", [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseUp(b, p, o, 5, 6, 1, 0, 0, 1); },
         TOVA_AWSEVENT_MOUSE_UP, 5, 1, 0, 0, 1, 0, true},
        {"move: no button, no counts", [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseMove(b, p, o, 7, 8, 0x10); },
         TOVA_AWSEVENT_MOUSE_MOVE, 7, -1, 0x10, 0, 0, 0, true},
        {"kind 6: no button", [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseEvent6(b, p, o, 7, 8, 0, 3, -3); },
         TOVA_AWSEVENT_MOUSE_TYPE6, 7, -1, 0, 3, -3, 0, true},
        {"click", [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseClick(b, p, o, 9, 8, 2, 0, 0, 1); },
         TOVA_AWSEVENT_MOUSE_TYPE7, 9, 2, 0, 0, 1, 0, true},
        {"double click: count b 2", [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseDoubleClick(b, p, o, 9, 8, 1, 0, 0); },
         TOVA_AWSEVENT_MOUSE_DOUBLECLICK, 9, 1, 0, 0, 2, 0, true},
        {"hold", [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseHold(b, p, o, 9, 8, 1, 0, 5, 0); },
         TOVA_AWSEVENT_MOUSE_TYPE9, 9, 1, 0, 5, 0, 0, true},
        {"paint: no wake", [&](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyPaint(b, p, o, &area, &drawn); },
         TOVA_AWSEVENT_PAINT, 0, 0, 0, 0, 0, 0, false},
    };
    // An empty pane that was never given to the browser. It is a valid object, so the call with it
    // shows that the pane must be known to the browser and not merely non-null.
    TBrowserPane stranger{};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plugin.fEvents.clear();
        plugin.fInstances.clear();
        // Reset for each row, so the count checked below is the number of wake-ups this row alone
        // caused.
        fWakeUps = 0;
        row.send(&fBrowser, fRoot, uintptr_t(embed));
        // Must be an ASSERT: the next line reads element 0, which does not exist if the event was
        // lost.
        ASSERT_EQ(plugin.fEvents.size(), 1u);
        const TAWSEvent& e = plugin.fEvents[0];
        // The plug-in side knows an instance by its NPP and the page side by its pix, so the two
        // are matched through NPPOf.
        EXPECT_EQ(plugin.fInstances[0], plugin.fPlugin.NPPOf(instance));
        EXPECT_EQ(e.fType, row.kind);
        EXPECT_EQ(e.fX, row.x);
        EXPECT_EQ(e.fButton, row.button);
        EXPECT_EQ(e.fModifiers, row.modifiers);
        EXPECT_EQ(e.fValue1, row.countA);
        EXPECT_EQ(e.fValue2, row.countB);
        EXPECT_EQ(e.fKeyCode, row.key);
        EXPECT_EQ(fWakeUps, row.wakes ? 1 : 0);
        // Five calls follow with one argument wrong in each: no pane, object 0, a number next to
        // the real embed's, a pane the browser does not know, and no browser. The counters are not
        // reset before them, so the event count has to stay at 1 and the wake-ups at the row's own
        // number.
        row.send(&fBrowser, nullptr, uintptr_t(embed));
        row.send(&fBrowser, fRoot, 0);
        row.send(&fBrowser, fRoot, uintptr_t(embed) + 1);
        row.send(&fBrowser, &stranger, uintptr_t(embed));
        row.send(nullptr, fRoot, uintptr_t(embed));
        EXPECT_EQ(plugin.fEvents.size(), 1u) << "an object or pane the browser does not know";
        EXPECT_EQ(fWakeUps, row.wakes ? 1 : 0);
    }
    // Relies on paint being the last row: the list is cleared at the start of each row, so its
    // last entry is the paint event. The area is 3 wide and 4 high, so drawn must be 12.
    EXPECT_EQ(plugin.fEvents.back().fRect.fWidth, area.fWidth);
    EXPECT_EQ(drawn, area.fWidth * area.fHeight) << "the instance drew into the context it was handed";

    // A kind outside its group is not sent.
    plugin.fEvents.clear();
    // The two general senders each take the kind as an argument. A mouse kind given to the key
    // sender and a paint kind given to the mouse sender must both be dropped before the instance
    // hears them.
    TBrowser_EmbedNotifyKeyEvent(&fBrowser, fRoot, uintptr_t(embed), TOVA_AWSEVENT_MOUSE_DOWN, 0, 0, 0);
    TBrowser_EmbedNotifyMouseEvent(&fBrowser, fRoot, uintptr_t(embed), TOVA_AWSEVENT_PAINT, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(plugin.fEvents.empty());
}

// The host's click action on an embed is a press then a release at its
// origin, both heard by its instance, with one wake-up for the pair.
TEST_F(BrowserWinEmbedTest, AClickActionIsAPressAndReleaseAtTheOriginWithOneWake)
{
    EventPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    ASSERT_TRUE(Load("<html><body><embed type=application/pdf width=20 height=10></body></html>"));
    const tova_pix embed = FirstEmbed();
    ASSERT_NE(embed, tova_pix_nil);
    // Set to 0 after the load, so wake-ups from loading the page do not enter the count of the
    // action.
    fWakeUps = 0;
    TBrowser_EmbedNotifyAction(&fBrowser, fRoot, uintptr_t(embed));
    // Exactly two, and in this order: the checks below read the press at index 0 and the release
    // at index 1.
    ASSERT_EQ(plugin.fEvents.size(), 2u);
    EXPECT_EQ(plugin.fEvents[0].fType, TOVA_AWSEVENT_MOUSE_DOWN);
    EXPECT_EQ(plugin.fEvents[1].fType, TOVA_AWSEVENT_MOUSE_UP);
    for (const TAWSEvent& e : plugin.fEvents) {
        EXPECT_EQ(e.fX, 0);
        EXPECT_EQ(e.fY, 0);
    }
    EXPECT_EQ(fWakeUps, 1);
    // A missing pane and object 0 must add neither an event nor a wake-up, so both totals stay at
    // what the one good action left: 2 and 1.
    TBrowser_EmbedNotifyAction(&fBrowser, nullptr, uintptr_t(embed));
    TBrowser_EmbedNotifyAction(&fBrowser, fRoot, 0);
    EXPECT_EQ(plugin.fEvents.size(), 2u);
    EXPECT_EQ(fWakeUps, 1);
}

// What an instance shows is of its own type, not its page's: the type its
// class was found by.
TEST_F(BrowserWinEmbedTest, AnEmbedsContentTypeIsItsInstancesNotThePages)
{
    TestPlugin plugin;
    // The lists run side by side, parted by bars: the first type goes with the first suffix and
    // the second with the second. One class therefore serves both rows, and only the type each
    // embed was matched by can tell them apart.
    ASSERT_TRUE(plugin.Register(TBrowser_PluginRegistry(&fBrowser), "application/x-shockwave-flash|application/pdf",
                                "swf|pdf", nullptr, "S|P"));
    struct Row {
        const char* name;
        const char* element;
        int32_t type;
    } const rows[] = {
        {"by its type", "<embed type=application/pdf width=20 height=10>", TOVA_MIMEID_PDF},
        {"by the class's other type", "<embed type=application/x-shockwave-flash width=20 height=10>", 45},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row loads a page of its own into the same browser, so the embed is looked up anew
        // every time. A pix from the row before would belong to the page that was replaced.
        ASSERT_TRUE(Load((std::string("<html><body><p>a</p>") + row.element + "</body></html>").c_str()));
        const tova_pix embed = FirstEmbed();
        ASSERT_NE(embed, tova_pix_nil);
        ASSERT_NE(TPageDepot_EmbedInstance(TBrowserPane_PageDepot(fRoot), embed), tova_pix_nil);
        // Guards the next check: if the page had the same type as the embed, an answer taken from
        // the page would pass as well.
        EXPECT_NE(TContent_ContentType(TBrowser_PaneContent(&fBrowser, fRoot)), row.type) << "the page is another";
        EXPECT_EQ(TBrowser_EmbedContentType(&fBrowser, fRoot, uintptr_t(embed)), row.type);
        // -1 is the answer for no type, given both for an object that is not an embed of the page
        // and for a missing pane.
        EXPECT_EQ(TBrowser_EmbedContentType(&fBrowser, fRoot, uintptr_t(embed) + 1), -1) << "no embed of the page";
        EXPECT_EQ(TBrowser_EmbedContentType(&fBrowser, nullptr, uintptr_t(embed)), -1) << "no pane";
    }
}

// A press needs the embed on the page; keys do not. An instance that
// declines an event is told so, one without an event procedure takes all.
TEST_F(BrowserWinEmbedTest, APressNeedsTheEmbedLaidOutAndTheInstanceMayDecline)
{
    EventPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    ASSERT_TRUE(Load("<html><body><embed type=application/pdf width=20 height=10></body></html>"));
    const tova_pix embed = FirstEmbed();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TNSPlugin* registry = TBrowser_PluginRegistry(&fBrowser);
    ASSERT_NE(embed, tova_pix_nil);
    const tova_pix instance = TPageDepot_EmbedInstance(depot, embed);
    TAWSEvent press, key;
    (void)TAWSEvent_InitMouseEvent(&press, TOVA_AWSEVENT_MOUSE_DOWN, 1, 1, 0, 0, nullptr);
    (void)TAWSEvent_InitKeyEvent(&key, TOVA_AWSEVENT_KEY_PRESS, 0x31, 0x31, 0, nullptr);
    // The embed has its layout box here, which is the state the first press needs. The box is
    // taken away further down to show the difference.
    ASSERT_NE(TPageDepot_EmbedLayoutItem(depot, embed), tova_pix_nil);
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &press), 1);
    // Refuses the next event only. The answer is set back to 1 straight after, so a 0 further down
    // cannot come from the plug-in itself.
    plugin.fAnswer = 0;
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &key), 0) << "declined";
    plugin.fAnswer = 1;
    // The box is remembered and then unset by hand, which gives an embed that has an instance but
    // no place on the page. It is put back once the two calls have been compared.
    const tova_pix item = TPageDepot_EmbedLayoutItem(depot, embed);
    TPageDepot_SetEmbedLayoutItem(depot, embed, tova_pix_nil);
    plugin.fEvents.clear();
    // The plug-in would answer 1, so this 0 is decided before the instance is asked. The event
    // count below confirms it: of the press and the key, only the key is recorded.
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &press), 0);
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &key), 1);
    ASSERT_EQ(plugin.fEvents.size(), 1u) << "only the key reached the instance";
    EXPECT_EQ(plugin.fEvents[0].fType, TOVA_AWSEVENT_KEY_PRESS);
    TPageDepot_SetEmbedLayoutItem(depot, embed, item);
    plugin.fPlugin.DropEventProcedure();
    // With the procedure gone nobody is left to answer, and the event counts as taken. This holds
    // for a host without the events-kept flag; the test of that flag further down expects 0 for
    // the same call.
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &key), 1) << "no event procedure takes every event";
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, tova_pix_nil, &key), 0);
}

// A pointer moving over an instance that takes it makes the instance the
// page's focused plug-in, the page's focused link losing the focus; the
// plug-in's focus words follow it, and its window going takes the focus.
TEST_F(BrowserWinEmbedTest, AnInstanceTakesThePagesFocusAndLosesItWithItsWindow)
{
    EventPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    ASSERT_TRUE(Load("<html><body><a href=x.html>link</a><embed type=application/pdf width=20 height=10>"
                     "<embed type=application/pdf width=20 height=10>"
                     "<iframe src=about:blank width=40 height=20></iframe></body></html>"));
    const tova_pix embed = FirstEmbed();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TNSPlugin* registry = TBrowser_PluginRegistry(&fBrowser);
    TPageEditor* editor = Editor();
    ASSERT_NE(embed, tova_pix_nil);
    ASSERT_NE(editor, nullptr);
    const tova_pix instance = TPageDepot_EmbedInstance(depot, embed);
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    // Head of the page's list of focus targets in the forward direction. It is held as a pointer
    // so that the checks can compare it with the state's focused target by identity.
    TPageFocusTarget* link = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(link, nullptr);
    // Gives the focus back to the link. It is used twice: before the first events, and later while
    // the instance already is the focused plug-in.
    const auto focusLink = [&] { (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, link, 0, 0, 0); };
    TAWSEvent move, key;
    (void)TAWSEvent_InitMouseEvent(&move, TOVA_AWSEVENT_MOUSE_MOVE, 1, 1, 0, 0, nullptr);
    (void)TAWSEvent_InitKeyEvent(&key, TOVA_AWSEVENT_KEY_PRESS, 0x31, 0x31, 0, nullptr);
    NPP npp = plugin.fPlugin.NPPOf(instance);
    // Nothing is focused yet, so 3 and 4 are only remembered with the instance. They reach the
    // editor when the accepted move below makes it the focused plug-in.
    TNSPlugin_RequestFocus(npp, 3, 4);
    focusLink();

    plugin.fAnswer = 0;
    // A refused move and an accepted key are tried before the accepted move. Each meets only half
    // of the condition, so neither may shift the focus away from the link.
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &move), 0);
    plugin.fAnswer = 1;
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &key), 1);
    EXPECT_EQ(editor->fFocusedPlugin.fInstance, tova_pix_nil) << "a declined move or a key takes no focus";
    EXPECT_EQ(state->fFocused, link);

    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &move), 1);
    EXPECT_EQ(editor->fFocusedPlugin.fInstance, instance);
    EXPECT_EQ(editor->fFocusedPlugin.fItem, 3u);
    EXPECT_EQ(editor->fFocusedPlugin.fData, 4u);
    EXPECT_EQ(state->fFocused, nullptr) << "the link lost the focus to the plug-in";
    TNSPlugin_RequestFocus(npp, 5, 6);
    EXPECT_EQ(editor->fFocusedPlugin.fItem, 5u) << "the focused plug-in's words go to the editor at once";
    EXPECT_EQ(editor->fFocusedPlugin.fData, 6u);
    // The page has two embeds of the same type side by side. Detaching the second one's window
    // must leave the focus of the first alone, so the focus is matched by instance and not just
    // cleared.
    const tova_pix other = TTree_Next(&depot->fTree, embed);
    ASSERT_NE(other, tova_pix_nil);
    TNSPlugin_DetachEmbedWindow(registry, other, depot);
    EXPECT_EQ(editor->fFocusedPlugin.fInstance, instance) << "another embed's window takes no focus with it";

    // While a frame holds the window's focus the words stay the instance's; a press brings the focus back.
    const tova_pix frame = TPageDepot_NextFrame(depot, tova_pix_nil);
    // Without a frame the pane stays null and the ASSERT below stops the test, so the window's
    // focus is never pointed at nothing.
    TBrowserPane* framePane = frame ? TPageDepot_ReadFrame(depot, frame).fFramePane : nullptr;
    ASSERT_NE(framePane, nullptr);
    // Written straight into the window, which moves the focus to the frame without running the
    // steps of a real focus change.
    fWindow->fFocusedPane = framePane;
    TNSPlugin_RequestFocus(npp, 9, 9);
    // Still 5 and not 9: the editor's copy is left alone while another pane holds the window's
    // focus.
    EXPECT_EQ(editor->fFocusedPlugin.fItem, 5u);
    TAWSEvent press;
    (void)TAWSEvent_InitMouseEvent(&press, TOVA_AWSEVENT_MOUSE_DOWN, 1, 1, 0, 0, nullptr);
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &press), 1);
    EXPECT_EQ(TBrowserWindow_FocusedPane(fWindow), fRoot);

    // Holding the focus already, the instance takes it again only from a form input being edited.
    focusLink();
    // The move is taken, but the instance is already recorded as the focused plug-in, so nothing
    // is handed over and the link keeps the focus.
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &move), 1);
    EXPECT_EQ(state->fFocused, link);
    // The editor's input is set to the embed's own pix for one move, which makes it look as if a
    // form input were being edited. The value is saved first and put back straight after the call,
    // before anything else uses the editor.
    const tova_pix input = editor->fCursorPageInputPix;
    editor->fCursorPageInputPix = embed;
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &move), 1);
    editor->fCursorPageInputPix = input;
    EXPECT_EQ(state->fFocused, nullptr);

    // Detaching the window ends the focus but not the instance: the moves further down still reach
    // it and give it the focus again.
    TNSPlugin_DetachEmbedWindow(registry, embed, depot);
    EXPECT_EQ(editor->fFocusedPlugin.fInstance, tova_pix_nil);
    TNSPlugin_RequestFocus(npp, 7, 8);
    // The detach left the editor's words at 0, and 7 must not arrive there, because the instance
    // is no longer the focused one.
    EXPECT_EQ(editor->fFocusedPlugin.fItem, 0u) << "words of an instance without the focus stay its own";

    // A shown window whose embed lost its box is hidden after formatting, its focus with it.
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &move), 1);
    ASSERT_EQ(editor->fFocusedPlugin.fInstance, instance);
    // The record is a copy. The flag has to be set in it and the whole record written back,
    // otherwise the depot would not see the change.
    TPageEmbed record = TPageDepot_ReadEmbed(depot, embed);
    record.fEmbedFlag |= TOVA_PAGEEMBED_FLAG_SHOWN;
    TPageDepot_WriteEmbed(depot, embed, record);
    const tova_pix item = TPageDepot_EmbedLayoutItem(depot, embed);
    TPageDepot_SetEmbedLayoutItem(depot, embed, tova_pix_nil);
    // Two conditions are set up for this call: the embed is marked as shown and it has no box.
    // Both the focus and the shown mark must be gone afterwards.
    TNSPlugin_HideEmbedWindowsOutOfView(depot);
    // The box is put back before the last part, which sends the instance another move and expects
    // it to take the focus.
    TPageDepot_SetEmbedLayoutItem(depot, embed, item);
    EXPECT_EQ(editor->fFocusedPlugin.fInstance, tova_pix_nil);
    EXPECT_FALSE(TPageDepot_ReadEmbed(depot, embed).fEmbedFlag & TOVA_PAGEEMBED_FLAG_SHOWN);

    // An instance that goes takes the focus with it.
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &move), 1);
    ASSERT_EQ(editor->fFocusedPlugin.fInstance, instance);
    // Must come last: it releases the page's instances, so the instance pix used all through the
    // test is of no use after it.
    TNSPlugin_ReleasePageEmbeds(depot, 0);
    EXPECT_EQ(editor->fFocusedPlugin.fInstance, tova_pix_nil);
}

// An embed whose box is hidden is taken off the page as one out of view is.
TEST_F(BrowserWinEmbedTest, AHiddenEmbedIsNoLongerShown)
{
    EventPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    ASSERT_TRUE(Load("<html><body><span style='visibility:hidden'><embed type=application/pdf width=20 height=10>"
                     "</span></body></html>"));
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix embed = FirstEmbed();
    ASSERT_NE(embed, tova_pix_nil);
    // As a drawing before the box was hidden left it.
    TPageEmbed record = TPageDepot_ReadEmbed(depot, embed);
    // The mark is set by hand so that the check at the end means something. On an embed that was
    // never marked it would read as not shown even if drawing did nothing.
    record.fEmbedFlag |= TOVA_PAGEEMBED_FLAG_SHOWN;
    TPageDepot_WriteEmbed(depot, embed, record);
    // The drawing itself is what clears the mark, so it has to run and succeed between the write
    // above and the read below.
    EXPECT_NE(DrawView(), 0);
    EXPECT_FALSE(TPageDepot_ReadEmbed(depot, embed).fEmbedFlag & TOVA_PAGEEMBED_FLAG_SHOWN);
}

// The handler switches turn a type's class and a class identifier off and
// on, and choose who shows whole contents of the type.
TEST_F(BrowserWinEmbedTest, PluginHandlerSwitchesHideOrShowTheClassByTypeOrIdentifier)
{
    EventPlugin plugin;
    // Two identifiers in one list, with blanks around the bar and capitals in the names. The
    // lookups below find both in lower case and without blanks, so neither blanks nor case count
    // in the match.
    ASSERT_TRUE(plugin.Register(&fBrowser, "clsid:AA-1 | clsid:BB-2"));
    const uintptr_t cls = uintptr_t(plugin.fPlugin.fClass);
    // Three ways to ask for the class, each giving only one clue: the type, the suffix of a URL,
    // or an identifier. A type of -1 means that none is given. An answer of 0 means no class.
    auto byType = [&] { return TNSPlugin_FindClass(&fBrowser, TOVA_MIMEID_PDF, nullptr, 0, nullptr, 0); };
    auto byExtension = [&] { return TNSPlugin_FindClass(&fBrowser, -1, nullptr, 0, "http://h/a.pdf", -1); };
    auto byID = [&](const char* id, int32_t type) { return TNSPlugin_FindClass(&fBrowser, type, id, -1, nullptr, 0); };

    EXPECT_EQ(byType(), cls);
    EXPECT_TRUE(TNSPlugin_ShowsDocuments(&fBrowser, TOVA_MIMEID_PDF)) << "a registered class shows its contents";
    // Bit 0x1 switches the class off for the type, and bit 0x2 gives whole contents to the
    // plug-in. In the row with 0x3 both are set and off wins: the class is not found and shows no
    // contents.
    struct Row {
        const char* name;
        int32_t flags;
        bool found, documents;
    } const rows[] = {
        {"on, contents to the browser", 0x0, true, false},
        {"on, contents to the plug-in", 0x2, true, true},
        {"off", 0x1, false, false},
        {"off even when asked for contents", 0x3, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each call replaces the flags of the call before instead of adding to them, which is why
        // the rows need no reset between them.
        TBrowser_SetPluginHandler(&fBrowser, TOVA_MIMEID_PDF, row.flags);
        EXPECT_EQ(byType(), row.found ? cls : 0u);
        EXPECT_EQ(byExtension(), row.found ? cls : 0u);
        EXPECT_EQ(bool(TNSPlugin_ShowsDocuments(&fBrowser, TOVA_MIMEID_PDF)), row.documents);
    }
    // Depends on the last row above, whose 0x3 is still in force. Finding the class here shows
    // that switching a type off leaves the identifiers alone.
    EXPECT_EQ(byID("CLSID:bb-2", -1), cls) << "an identifier finds a class whose type is off";
    TBrowser_SetPluginHandler(&fBrowser, TOVA_MIMEID_PDF, 0x2);
    // Only one of the two identifiers goes off. The type was switched on again just before, so the
    // lookup with both an identifier and a type can still succeed through the type.
    TBrowser_SetPluginHandlerByClassID(&fBrowser, "clsid:bb-2", -1, 0x1);
    EXPECT_EQ(byID("clsid:bb-2", -1), 0u) << "an identifier switched off";
    EXPECT_EQ(byID("clsid:bb-2", TOVA_MIMEID_PDF), cls) << "falls back on the type";
    EXPECT_EQ(byID("clsid:aa-1", -1), cls) << "the class's other identifier stays on";
    // Flags of 0x0 switch the identifier on again, although the type given here is not the -1 it
    // was switched off with. The identifier alone decides which switch is meant.
    TBrowser_SetPluginHandlerByClassID(&fBrowser, "clsid:bb-2", 10, 0x0);
    EXPECT_EQ(byID("clsid:bb-2", -1), cls);
    EXPECT_EQ(byID("clsid:cc-3", -1), 0u);
    TBrowser_SetPluginHandler(&fBrowser, 50, 0x1);  // a type no class shows: nothing
    TBrowser_SetPluginHandler(nullptr, TOVA_MIMEID_PDF, 0x1);
    // The two calls above must change nothing: one names a type that no class shows, the other has
    // no browser. Had the second been carried out, the class would now be off and this would give
    // 0.
    EXPECT_EQ(byType(), cls);
}

// A registered command takes contents of its type first, then by the host
// suffixes of its pattern; a type registered again takes the new form.
TEST_F(BrowserWinEmbedTest, HelperCommandsTakeTheirTypeFirstThenTheHostsTheirPatternNames)
{
    ASSERT_EQ(TBrowser_HelperAppRegisterCommandTypeAvail(&fBrowser, 10015, nullptr), 1);
    // No lookup below asks for type -2, so this entry can be found through its pattern alone.
    ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, -2, "example.com, .test"), 1);
    const TBrowserHelperCommand* card = TBrowser_HelperAppFindCommand(&fBrowser, 10015, "http://a.example.com/c", -1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->fType, 10015) << "the type goes before a pattern that also takes the URL";
    EXPECT_TRUE(card->fTypeAvail);
    struct Row {
        const char* url;
        bool taken;
    } const rows[] = {
        {"http://example.com/", true},
        {"http://user@WWW.Example.COM:8080/x?y", true},
        {"http://badexample.com/", false},
        {"http://x.test/", true},
        {"http://test/", false},
        {"http://example.org/", false},
        {nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url ? row.url : "no URL");
        // No command is registered for type 7, so the pattern has to decide. With no URL there is
        // nothing to match and no command is found.
        const TBrowserHelperCommand* found = TBrowser_HelperAppFindCommand(&fBrowser, 7, row.url, -1);
        EXPECT_EQ(found != nullptr, row.taken);
        if (found) {
            EXPECT_EQ(found->fType, -2);
        }
    }
    // The same type again changes the entry already there. Both the type-available mark and the
    // pattern are replaced, as the next checks show.
    ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, 10015, ""), 1);
    card = TBrowser_HelperAppFindCommand(&fBrowser, 10015, nullptr, 0);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->fTypeAvail) << "registered again without the type-available step";
    // The same URL was refused in the table above. It is taken now, and by this very entry,
    // because the pattern became empty and not because another command was added.
    EXPECT_EQ(TBrowser_HelperAppFindCommand(&fBrowser, 7, "http://example.org/", -1), card)
        << "an empty pattern takes every URL";
    // Starts at 2 because two entries are in use, 10015 and -2. Each pass adds a new type, 20002
    // first, until the table holds its full capacity.
    for (int32_t i = 2; i < kBrowserHelperCommand_Capacity; ++i)
        ASSERT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, 20000 + i, nullptr), 1);
    EXPECT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, 30000, nullptr), 0) << "the table is full";
    // Works on the full table because the type has its place already; a new type such as 30000
    // needs a free one.
    EXPECT_EQ(TBrowser_HelperAppRegisterCommand(&fBrowser, 10015, "a.b"), 1) << "a registered type still takes a change";
}

// An attribute comes decoded in the charset asked for, from an element or
// the element of a focus target; a missing attribute or a bad argument gives
// nothing.
TEST_F(BrowserWinEmbedTest, AnAttributeValueComesAsAStringInTheCharsetAskedFor)
{
    ASSERT_TRUE(Load("<html><head><meta charset=utf-8></head><body>"
                     "<p id=p title=\"&#26085;&#26412; &amp; more\" hidden>text</p>"
                     "<a href=\"http://h/x\" accept=\"image/gif\">link</a></body></html>"));
    const tova_pix p = TBrowser_PaneGetElementByID(&fBrowser, fRoot, "p", 1, nullptr);
    ASSERT_NE(p, tova_pix_nil);
    // The focus targets are brought up to date before the head of the list is read, since the
    // link's target is taken from there as a raw pointer.
    TBrowserPane_UpdateFocusTargets(fRoot);
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_TRUE(state && state->fHead[TOVA_EVT_NEXT]);
    const uintptr_t link = reinterpret_cast<uintptr_t>(state->fHead[TOVA_EVT_NEXT]);
    // Target and kind belong together: kind 1 takes the pix of an element, kind 0 the address of a
    // focus target. A result of 1 with no string means the attribute is there without a value; 0
    // means it is missing or an argument was bad. The two character references are U+65E5 and
    // U+672C, which give 93 FA 96 7B in Shift_JIS and E6 97 A5 E6 9C AC in UTF-8. The blank after
    // the last byte also ends its hex escape.
    struct Row {
        const char* name;
        uintptr_t target;
        int32_t kind;
        const char* attribute;
        int32_t length;
        int32_t charset;
        int32_t result;
        std::string value;
    } const rows[] = {
        {"as the document keeps it", uintptr_t(p), 1, "title", 5, -1, 1, "\x93\xFA\x96\x7B & more"},
        {"into UTF-8", uintptr_t(p), 1, "TITLE", 5, TOVA_CHARSET_UTF_8, 1, "\xE6\x97\xA5\xE6\x9C\xAC & more"},
        {"the name's length counts", uintptr_t(p), 1, "titles", 5, TOVA_CHARSET_SHIFT_JIS, 1, "\x93\xFA\x96\x7B & more"},
        {"no value", uintptr_t(p), 1, "hidden", 6, -1, 1, "<none>"},
        {"a focus target's element", link, 0, "accept", 6, -1, 1, "image/gif"},
        {"missing", uintptr_t(p), 1, "accept", 6, -1, 0, "<none>"},
        {"no name length", uintptr_t(p), 1, "title", 0, -1, 0, "<none>"},
        {"no name", uintptr_t(p), 1, nullptr, 5, -1, 0, "<none>"},
        {"another kind", uintptr_t(p), 2, "title", 5, -1, 0, "<none>"},
        {"no element", 0, 1, "title", 5, -1, 0, "<none>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A real string is put into the out first. If a failing call left the out untouched, the
        // old handle would still be there, and the comparison below would catch it.
        const TString stale = String_NewCS("stale");
        TString out = stale;
        EXPECT_EQ(TBrowser_PaneElementAttrValToStringX(&fBrowser, fRoot, row.target, row.attribute, row.length,
                                                       row.charset, &out, row.kind),
                  row.result);
        EXPECT_NE(out, stale) << "the out never keeps what it held";
        EXPECT_EQ(StringText(out), row.value);
        // Both strings belong to the test. The out is freed only if it holds a string other than
        // the stale one, otherwise the same handle would be freed twice.
        tova_std_vhandle_free(stale);
        if (out && out != stale)
            tova_std_vhandle_free(out);
    }
    // The other arguments are the good ones of the first row, so only the missing out can be the
    // cause of the 0.
    EXPECT_EQ(TBrowser_PaneElementAttrValToStringX(&fBrowser, fRoot, uintptr_t(p), "title", 5, -1, nullptr, 1), 0);
    EXPECT_EQ(TBrowser_PaneElementAttrValToStringX(&fBrowser, nullptr, uintptr_t(p), "title", 5, -1, nullptr, 1), 0);
}

// Pointer and key events handed to a laid-out page go through its layout,
// which holds painting while the page handles them.
int32_t gHoldSeen = -1;
// A plain function with a global for its result, since the hook is registered here without a
// context pointer. Without an event bag or a pane it reports -1, the same value the test sets
// beforehand, so both read as no hold seen.
int32_t HoldOfPane(void*, TPageEventBag* bag, TPageEvent*, uintptr_t, uintptr_t)
{
    gHoldSeen = bag && bag->fPane ? bag->fPane->fPaintHoldCount : -1;
    return 0;
}

TEST_F(BrowserWinEmbedTest, APageEventIsHandledWithPaintHeldAroundIt)
{
    ASSERT_TRUE(Load("<html><body><p>text</p></body></html>"));
    // Set only after the load, so events of the loading page cannot fill in gHoldSeen. It is set
    // to -1 again before the one event that counts.
    TBrowser_SetPageEventHook(&fBrowser, HoldOfPane, nullptr);
    gHoldSeen = -1;
    fWakeUps = 0;
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, 3, 4, 1, 0, 0, 1, nullptr);
    EXPECT_EQ(gHoldSeen, 1) << "painting is held while the page handles the event";
    // The hold is a count, so it must be back at 0 once the call returns. One release too few
    // would keep the pane from painting.
    EXPECT_EQ(fRoot->fPaintHoldCount, 0);
    EXPECT_EQ(fWakeUps, 1);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
}

// A changed input counts through the focused input on a page, but on a card
// only through the page's own record of changed forms.
TEST_F(BrowserWinEmbedTest, OnACardOnlyThePagesRecordOfChangedFormsCounts)
{
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_STARTED, 0);
    TPageDepot depot{};
    // The pane is given a depot that lives on this function's stack. The real one is kept here and
    // must go back before the function ends, or the pane would be left pointing at a dead object.
    TPageDepot* const saved = fRoot->fPage.fPageDepot;
    fRoot->fPage.fPageDepot = &depot;
    // In these rows 10 is the content type of a page and 36 that of a card. The second and fourth
    // rows are the ones that differ by kind: an edited input does not count on a card, while the
    // depot's flag does, even with nothing edited.
    struct Row {
        const char* name;
        int32_t mime;
        bool edited;
        uint32_t depotFlags;
        int32_t changed;
    } const rows[] = {
        {"an edited input of a page", 10, true, 0, 1},
        {"an edited input of a card", 36, true, 0, 0},
        {"nothing edited on a page", 10, false, 0, 0},
        {"a card whose page records a change", 36, false, TOVA_DEPOT_FORMS_MODIFIED, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TContent* content = nullptr;
        ASSERT_EQ(NewWritingContent("http://h/", row.mime, &content), TOVA_E_OK);
        TBrowserPane_SetCurrentContent(fRoot, content);
        // Built afresh for each row, so an edit noted in one row cannot carry over into the next.
        TPageFocusTarget field{};
        field.fInputType = 0;
        field.fItem = 7;
        TBrowserWindow_ChangeFocus(fWindow, fRoot, &field, 0, 0, 0);
        if (row.edited)
            TPageDepot_NoteInputEdited(&field);
        // Assigned as a whole after the edit is noted, so the question below sees exactly the
        // row's flags and nothing from an earlier step or row.
        depot.fFlag = row.depotFlags;
        EXPECT_EQ(TBrowser_WindowIsFormChanged(&fBrowser, fWindow), row.changed);
        // The window must let go of the field before the pass ends, because the field is a local
        // of the loop body and the focus refers to it by pointer.
        TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
    }
    TBrowserPane_SetCurrentContent(fRoot, nullptr);
    // Done while the local depot is still the pane's, so that the focus state built up during the
    // rows does not outlive it. Only then does the saved depot go back.
    TPageDepot_ForgetFocusState(fRoot);
    fRoot->fPage.fPageDepot = saved;
    TakeNotices();
}

}  // namespace

namespace {

// What the browser's own handling heard of a page: the event's type and
// place and the embedded item it came from.
struct HeardEvent {
    int32_t fType, fX, fY, fKeyCode, fChar;
    uintptr_t fEmbed;
};
// Shared by the two tests below through a plain hook function, so each clears it before the events
// it wants to look at.
std::vector<HeardEvent> gHeard;
// Copies the fields out, since the event belongs to the caller. The last argument says where the
// event came from; for a plug-in's event the tests below expect the instance there, not the embed
// element.
int32_t HearEvent(void*, TPageEventBag*, TPageEvent* event, uintptr_t, uintptr_t embed)
{
    gHeard.push_back({event->fType, event->fX, event->fY, event->fKeyCode, event->fChar, embed});
    return 0;
}

// A host whose plug-ins keep their events hands each to the instance alone:
// the page hears none of them, and the answer is the plug-in's own.
TEST_F(BrowserWinEmbedTest, AHostThatKeepsThePlugInsEventsPassesNoneToThePage)
{
    EventPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    ASSERT_TRUE(Load("<html><body><embed type=application/pdf width=20 height=10></body></html>"));
    const tova_pix embed = FirstEmbed();
    ASSERT_NE(embed, tova_pix_nil);
    TNSPlugin* registry = TBrowser_PluginRegistry(&fBrowser);
    const tova_pix instance = TPageDepot_EmbedInstance(TBrowserPane_PageDepot(fRoot), embed);
    // Changed after the page has loaded, so only the events sent from here on follow the rule of a
    // host that keeps them.
    registry->fHostFlags |= TOVA_NSPLUGIN_HOST_EVENTS_KEPT;
    TBrowser_SetPageEventHook(&fBrowser, HearEvent, nullptr);
    gHeard.clear();
    TBrowser_EmbedNotifyMouseDown(&fBrowser, fRoot, uintptr_t(embed), 5, 6, 1, 0, 0, 1);
    TBrowser_EmbedNotifyKeyPress(&fBrowser, fRoot, uintptr_t(embed), 0x1000A, 13, 0);
    TBrowser_EmbedNotifyKeyRelease(&fBrowser, fRoot, uintptr_t(embed), 0x30, 0xFFFF, 0);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
    EXPECT_TRUE(gHeard.empty());
    ASSERT_EQ(plugin.fEvents.size(), 3u) << "the plug-in heard them all";
    EXPECT_EQ(plugin.fEvents[0].fType, TOVA_AWSEVENT_MOUSE_DOWN);
    TAWSEvent key;
    (void)TAWSEvent_InitKeyEvent(&key, TOVA_AWSEVENT_KEY_PRESS, 0x31, 0x31, 0, nullptr);
    // The plug-in's number comes back unchanged, even a 2, and is not cut down to taken or
    // declined.
    for (const int32_t answer : {0, 1, 2}) {
        plugin.fAnswer = answer;
        EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &key), answer);
    }
    plugin.fPlugin.DropEventProcedure();
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &key), 0) << "no event procedure takes none";
    // Clears all host flags, not just the one set above. The same call on the same instance
    // without a procedure then turns from 0 to 1, so the flag alone makes the difference.
    registry->fHostFlags = 0;
    EXPECT_EQ(TNSPlugin_HandleEvent(registry, instance, &key), 1);
}

}  // namespace

// What a plug-in took goes on to the browser's own handling as the page
// events it makes, from the instance: a key press with a code and a
// character as both, a release as the key going up, a pointer event at its
// own place. What the plug-in declined, and its drawing, do not.
TEST_F(BrowserWinEmbedTest, WhatAPluginTookTheBrowsersOwnHandlingHearsFromTheInstance)
{
    EventPlugin plugin;
    ASSERT_TRUE(plugin.Register(&fBrowser));
    ASSERT_TRUE(Load("<html><body><embed type=application/pdf width=20 height=10></body></html>"));
    const tova_pix embed = FirstEmbed();
    ASSERT_NE(embed, tova_pix_nil);
    // Kept as a number of the hook's argument type, so it can be compared directly with the origin
    // each heard event carries.
    const uintptr_t instance = uintptr_t(TPageDepot_EmbedInstance(TBrowserPane_PageDepot(fRoot), embed));
    ASSERT_NE(instance, 0u);
    int32_t drawn = 0;
    const TRect area{1, 2, 3, 4};
    // The types are the page events expected for one call, in order. A press with code 0x1000A and
    // character 13 makes a key down and then a key press. 0x10000 counts as no code and 0xFFFF as
    // no character, so each of those leaves one event. The hold operation arrives as a context
    // menu event. An empty list means the page hears nothing.
    struct Row {
        const char* name;
        Send send;
        int32_t answer;
        std::vector<int32_t> types;
    } const rows[] = {
        {"a key with a code and a character",
         [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyKeyPress(b, p, o, 0x1000A, 13, 0); }, 1,
         {TOVA_PAGEEVENT_TYPEID_KEYDOWN, TOVA_PAGEEVENT_TYPEID_KEYPRESS}},
        {"a character without a code",
         [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyKeyPress(b, p, o, 0x10000, 'a', 0); }, 1,
         {TOVA_PAGEEVENT_TYPEID_KEYPRESS}},
        {"a code without a character",
         [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyKeyPress(b, p, o, 0x10026, 0xFFFF, 0); },
         1, {TOVA_PAGEEVENT_TYPEID_KEYDOWN}},
        {"a release",
         [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyKeyRelease(b, p, o, 0x30, 0xFFFF, 0); }, 1,
         {TOVA_PAGEEVENT_TYPEID_KEYUP}},
        {"a press",
         [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseDown(b, p, o, 5, 6, 1, 0, 0, 1); }, 1,
         {TOVA_PAGEEVENT_TYPEID_MOUSEDOWN}},
        {"a context click",
         [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseHold(b, p, o, 5, 6, 1, 0, 0, 0); }, 1,
         {TOVA_PAGEEVENT_TYPEID_CONTEXTMENU}},
        {"a press the plug-in declined",
         [](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyMouseDown(b, p, o, 5, 6, 1, 0, 0, 1); }, 0,
         {}},
        {"its drawing", [&](TBrowser* b, TBrowserPane* p, uintptr_t o) { TBrowser_EmbedNotifyPaint(b, p, o, &area, &drawn); },
         1, {}},
    };
    TBrowser_SetPageEventHook(&fBrowser, HearEvent, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plugin.fAnswer = row.answer;
        gHeard.clear();
        row.send(&fBrowser, fRoot, uintptr_t(embed));
        std::vector<int32_t> types;
        // For rows that expect nothing this loop does not run, and the comparison after it still
        // catches an event too many.
        for (const HeardEvent& heard : gHeard) {
            types.push_back(heard.fType);
            EXPECT_EQ(heard.fEmbed, instance);
        }
        // Comparing whole vectors checks the number and the order of the events as well as their
        // types.
        EXPECT_EQ(types, row.types);
    }
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
    // The pointer's events come at the place the plug-in had them, the keys with their code and character.
    gHeard.clear();
    plugin.fAnswer = 1;
    TBrowser_SetPageEventHook(&fBrowser, HearEvent, nullptr);
    TBrowser_EmbedNotifyMouseDown(&fBrowser, fRoot, uintptr_t(embed), 5, 6, 1, 0, 0, 1);
    TBrowser_EmbedNotifyKeyPress(&fBrowser, fRoot, uintptr_t(embed), 0x1000A, 13, 0);
    TBrowser_SetPageEventHook(&fBrowser, nullptr, nullptr);
    // The press makes one event and the key two, so index 0 is the mouse down, 1 the key down and
    // 2 the key press. The code is read from the key down and the character from the key press.
    ASSERT_EQ(gHeard.size(), 3u);
    EXPECT_EQ(gHeard[0].fX, 5);
    EXPECT_EQ(gHeard[0].fY, 6);
    EXPECT_EQ(gHeard[1].fKeyCode, 0x1000A);
    EXPECT_EQ(gHeard[2].fChar, 13);
}
