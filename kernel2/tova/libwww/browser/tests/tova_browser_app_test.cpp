// The browser instance: set-up and tear-down, the start-up setters, local
// parameters and the memory new-handler.
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_api.h"

#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

class BrowserAppTest : public Tova2MemoryTest {};

// A set-up that fails at any allocation gives back what it took.
TEST_F(BrowserAppTest, AFailedSetUpLeavesNothingHeld)
{
    TBrowser browser{};
    const int failures = Tova2FailEachAllocation(
        [&] {
            if (!TBrowser_StandardInitialize(&browser))
                return false;
            TBrowser_StandardFinalize(&browser);
            return true;
        },
        [] {});
    EXPECT_GE(failures, 2);
}

// The reserve is held from set-up and given back once; the new-handler
// posts the crisis notice on the front, with reason 1 under the guard.
TEST_F(BrowserAppTest, ReserveAndMemoryCrisisNotice)
{
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    EXPECT_EQ(tova2::tova_std_handle_size(browser.fReserve), TBROWSER_RESERVE_BYTES);
    for (const int32_t guard : {0, 1}) {
        EXPECT_EQ(TBrowser_SetMemoryGuard(&browser, guard), guard == 0 ? 0 : 0);
        TBrowserCommand last;
        TBrowserCommand_Clear(&last);
        last.fCode = TOVA_BROWSER_CMD_WINDOW_DOC_STATE;
        ASSERT_TRUE(TBrowser_PostCommand(&browser, &last));
        EXPECT_FALSE(TBrowser_RecoverMemory(&browser, 640));
        ASSERT_EQ(TBrowser_CommandNum(&browser), 2);
        TBrowserCommand* notice = TBrowser_CommandFetch(&browser, 0);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->fCode, TOVA_BROWSER_CMD_ERROR_NOTICE);
        EXPECT_EQ(notice->fErrorNotice.fKind, 0) << "for the application";
        EXPECT_EQ(notice->fErrorNotice.fReason, guard);
        EXPECT_EQ(notice->fErrorNotice.fValue, 640);
        TBrowserCommand_Release(notice);
        TBrowserCommand_Release(TBrowser_CommandFetch(&browser, 0));
    }
    EXPECT_TRUE(TBrowser_ReleaseReserve(&browser));
    EXPECT_FALSE(TBrowser_ReleaseReserve(&browser));
    TBrowser_StandardFinalize(&browser);
}

// An exhausted heap reaches the new-handler, which queues the notice and
// lets the allocation fail.
TEST_F(BrowserAppTest, AnExhaustedHeapPostsTheNotice)
{
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    void* block = tova2::tova_std_memory_alloc(16 * 1024 * 1024);
    EXPECT_EQ(block, nullptr);
    ASSERT_GE(TBrowser_CommandNum(&browser), 1);
    TBrowserCommand first;
    ASSERT_TRUE(TBrowser_CommandPeek(&browser, 0, &first));
    EXPECT_EQ(first.fCode, TOVA_BROWSER_CMD_ERROR_NOTICE);
    TBrowser_StandardFinalize(&browser);
}

TEST_F(BrowserAppTest, Setters)
{
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    TContentChannel procs{};
    EXPECT_FALSE(TBrowser_RegisterChannel(&browser, -1, &procs));
    EXPECT_FALSE(TBrowser_RegisterChannel(&browser, 0, nullptr));
    EXPECT_EQ(TContentHub_ChannelByScheme(&browser.fContentHub, tova_handle_nil, 0), nullptr);
    EXPECT_TRUE(TBrowser_RegisterChannel(&browser, 2, &procs));
    EXPECT_EQ(TContentHub_ChannelByScheme(&browser.fContentHub, tova_handle_nil, 2), &procs);
    TBrowser_UnregisterChannel(&browser, 2);
    EXPECT_EQ(TContentHub_ChannelByScheme(&browser.fContentHub, tova_handle_nil, 2), nullptr);
    int channel = 0;

    EXPECT_EQ(TBrowser_CallWakeUp(&browser), 0);
    static int calls;
    calls = 0;
    TBrowser_SetWakeUpCallback(&browser, [](void* d) { return ++calls + *static_cast<int*>(d); }, &channel);
    channel = 10;
    EXPECT_EQ(TBrowser_CallWakeUp(&browser), 11);

    // A post from inside a progress step does not wake the host.
    TBrowserCommand c;
    TBrowserCommand_Clear(&c);
    c.fCode = TOVA_BROWSER_CMD_WINDOW_DOC_STATE;
    browser.fFlags |= TBROWSER_FLAG_IN_PROGRESS;
    ASSERT_TRUE(TBrowser_PostCommand(&browser, &c));
    EXPECT_EQ(calls, 1);
    browser.fFlags &= ~TBROWSER_FLAG_IN_PROGRESS;
    ASSERT_TRUE(TBrowser_PostCommand(&browser, &c));
    EXPECT_EQ(calls, 2);

    // The channel's dialog procedures are there from set-up; the switches
    // and the other hooks wait for the host.
    EXPECT_EQ(browser.fHTTP.fRedirect, &TBrowser_RedirectProc);
    EXPECT_EQ(browser.fHTTP.fRedirectDialog, 0);
    EXPECT_EQ(browser.fHTTP.fConnect, nullptr);
    EXPECT_EQ(TBrowser_EnableConnectDialog(&browser), &browser);
    EXPECT_EQ(browser.fHTTP.fConnect, &TBrowser_ConnectDialogProc);

    int display = 0, input = 0;
    TBrowser_SetAWSInterfaceX(&browser, 2, &display, &input);
    EXPECT_EQ(browser.fAWS[2].fInput, &input);
    {
        TovaExpectAsserts asserts;
        TBrowser_SetAWSInterfaceX(&browser, 3, &display, &input);
        EXPECT_TRUE(asserts.Saw("in_index < TBROWSER_AWS_SLOTS"));
    }

    TBrowserTimerImpl impl{};
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TBrowserTimerImpl_Initialize(
            &impl, [](TBrowserTimerImpl*, int32_t, TBrowserTimerProc, void*) { return 1; }, nullptr, nullptr));
        EXPECT_TRUE(asserts.Saw("in_killtimer != tova_nil"));
    }
    EXPECT_EQ(impl.fSetTimer, nullptr);
    TBrowser_StandardFinalize(&browser);
}

struct Param {
    TLocalParamRecord fHead;
    int32_t fValue;
};

TEST_F(BrowserAppTest, ContentSizeLimits)
{
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    EXPECT_EQ(TBrowser_ContentSizeLimit(&browser, 29), -1);
    TBrowser_SetContentSizeLimit(&browser, 29, 2097152);
    TBrowser_SetContentSizeLimit(&browser, 29, 512000);  // replaces, takes no second slot
    EXPECT_EQ(TBrowser_ContentSizeLimit(&browser, 29), 512000);
    constexpr int32_t kLast = 120;
    for (int32_t type = 100; type <= kLast; ++type)
        TBrowser_SetContentSizeLimit(&browser, type, type);
    EXPECT_EQ(TBrowser_ContentSizeLimit(&browser, kLast - 1), kLast - 1);
    EXPECT_EQ(TBrowser_ContentSizeLimit(&browser, kLast), kLast) << "the hub keeps a limit of every type";
    EXPECT_EQ(TBrowser_ContentSizeLimit(&browser, 29), 512000);
    EXPECT_EQ(browser.fContentHub.fSizeLimitCount, 1 + kLast - 100 + 1);
    TBrowser_StandardFinalize(&browser);
}

TEST_F(BrowserAppTest, APreferenceSetKeepsToItsNumbers)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, tova_false);
    {
        TovaExpectAsserts asserts;
        for (const int32_t number : {-1, TBROWSER_PREF_COUNT})
            TBrowserPrefSet_SetInteger(&set, number, 5);
        EXPECT_TRUE(asserts.Saw("an integer preference"));
    }
    TBrowserPrefSet_SetInteger(&set, TBROWSER_PREF_COUNT - 1, 7);
    TBrowser browser{};
    for (int32_t& value : browser.fPref.fValue)
        value = -1;
    TBrowser_SetPref(&browser, &set);
    for (int32_t i = 0; i < TBROWSER_PREF_COUNT - 1; ++i)
        ASSERT_EQ(browser.fPref.fValue[i], -1) << i;
    EXPECT_EQ(browser.fPref.fValue[TBROWSER_PREF_COUNT - 1], 7);
    TBrowserPrefSet_Finalize(&set);
}

TEST_F(BrowserAppTest, HostNoticesNeedTheirWindow)
{
    TBrowserWindow window{};
    TBrowser_WindowAbort(nullptr, &window);
    EXPECT_EQ(window.fAborts, 0) << "no browser to wake";
    {
        TovaExpectAsserts asserts;
        const TBrowserActionEvent event{TBROWSER_ACTION_KEY, nullptr, '1', 0};
        TBrowser_NotifyActionEvent(nullptr, nullptr, &event);
        EXPECT_TRUE(asserts.Saw("in_window"));
    }
    TBrowser_NotifyActionEvent(nullptr, &window, nullptr);  // no event: nothing kept
    EXPECT_EQ(window.fLastAction.fKind, 0);
    TBrowser browser{};
    EXPECT_EQ(TBrowser_ContentSizeLimit(&browser, 0), -1) << "an empty table holds no type 0";
}

TEST_F(BrowserAppTest, LocalParameters)
{
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    static int tidied;
    tidied = 0;
    Param p{};
    p.fHead.fId = TLOCALPARAM_DOM_DIALOG;
    p.fHead.fTidy = [](TBrowser*, TLocalParamRecord* r) { tidied += reinterpret_cast<Param*>(r)->fValue; };
    p.fValue = 1;
    ASSERT_NE(TBrowser_StoreLocalParam(&browser, &p.fHead, sizeof p, browser.fRoot), tova_pix_nil);
    p.fValue = 10;
    const tova_pix second = TBrowser_StoreLocalParam(&browser, &p.fHead, sizeof p, browser.fRoot);
    EXPECT_EQ(tidied, 1) << "the old record of the id is dropped";
    EXPECT_EQ(TBrowser_LookupLocalParam(&browser, TLOCALPARAM_DOM_DIALOG, browser.fRoot), second);
    EXPECT_EQ(TBrowser_LookupLocalParam(&browser, 40001, browser.fRoot), tova_pix_nil);
    TLocalParamRecord bare{};
    bare.fId = 40002;
    EXPECT_NE(TBrowser_StoreLocalParam(&browser, &bare, sizeof bare, browser.fRoot), tova_pix_nil) << "a head alone";
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBrowser_StoreLocalParam(&browser, &bare, sizeof bare - 1, browser.fRoot), tova_pix_nil);
    }
    TBrowser_StandardFinalize(&browser);
    EXPECT_EQ(tidied, 11) << "the tear-down drops the rest";
}

}  // namespace

namespace {

// The placeholders are made; a bad index, an unknown type or bytes that do
// not decode leave the image of the index as it was.
TEST_F(BrowserAppTest, BuiltInImages)
{
    TBrowser browser{};
    ASSERT_TRUE(TBrowser_StandardInitialize(&browser));
    EXPECT_TRUE(TBrowser_SetDefaultImage(&browser));
    const tova_handle first = browser.fDepotClass.fImages[0];
    ASSERT_NE(first, tova_handle_nil);
    EXPECT_EQ(TWWWImage_Width(first), 16);
    EXPECT_NE(browser.fDepotClass.fImages[1], tova_handle_nil);
    EXPECT_EQ(browser.fDepotClass.fImages[2], tova_handle_nil);
    const uint8_t junk[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    // One pixel, white.
    const uint8_t dot[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                           0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02,
                           0x02, 0x44, 0x01, 0x00, 0x3B};
    for (const int32_t index : {-1, 3})
        EXPECT_FALSE(TBrowser_SetImage(&browser, index, TBROWSER_MIME_GIF, dot, sizeof dot));
    EXPECT_TRUE(TBrowser_SetImage(&browser, 2, TBROWSER_MIME_GIF, dot, sizeof dot));
    EXPECT_EQ(TWWWImage_Width(browser.fDepotClass.fImages[2]), 1);
    EXPECT_TRUE(TBrowser_SetImage(&browser, 2, TBROWSER_MIME_GIF, dot, sizeof dot)) << "the old one is deleted";
    EXPECT_FALSE(TBrowser_SetImage(&browser, 0, 4, junk, sizeof junk)) << "no decoder for the type";
    EXPECT_FALSE(TBrowser_SetImage(&browser, 0, TBROWSER_MIME_GIF, junk, sizeof junk));
    EXPECT_EQ(browser.fDepotClass.fImages[0], first);
    TBrowser_StandardFinalize(&browser);
}

}  // namespace
