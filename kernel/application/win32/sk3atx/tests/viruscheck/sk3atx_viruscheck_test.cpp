// The virus-check switch of the host layer: the BREK06-2nd build's factory
// checks the pages the browser loads over the loopback and the browser
// tells of what it finds; the master build has no factory to switch on.
#include <string>
#include <vector>

#include "generation.h"
#include "history/history_pages.h"
#include "kernel/generations/brek06-2nd/viruscheck/tests/viruscheck_fixture.h"
#include "kernel/generations/brek06-2nd/viruscheck/virus_factory.h"
#include "sk3atx_host_test.h"
#include "tova/libsk/sk_browser_aux.h"

namespace {

using zyn::test::Signature;

// The simulator's host answers no virus notices; the test's handler takes
// them as the handset's would, and keeps what they tell.
struct Notices {
    TBrowserCommandHandler fHandler;
    // Grows in step with fPanes: one entry in each for every detection, in order of arrival.
    std::vector<int32_t> fLevels;
    std::vector<TBrowserPane*> fPanes;
    std::vector<int32_t> fErrors;  // the codes of checks that failed
};

int32_t TakeNotice(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer*)
{
    // fParam is the Notices address given at initialization, so that object must stay in place
    // until the handler is removed.
    auto* notices = static_cast<Notices*>(handler->fParam);
    // Both kinds of notice use fErrorCode, as a failure code here and as the virus level in the
    // other branch. That branch takes whatever else arrives and relies on the matcher to let only
    // detections through.
    if (command->fType == TOVA_BROWSER_CMD_VIRUSERROR) {
        notices->fErrors.push_back(command->fErrorCode);
    } else {
        notices->fLevels.push_back(command->fErrorCode);
        notices->fPanes.push_back(command->fPane);
    }
    TBrowserCommand_Tidy(command);
    return 0;
}

// Reached through kDetected, which holds its address as an integer, so the parameter list must
// stay as the matcher calls it.
tova_bool IsVirusNotice(const TBrowserCommand* command, uintptr_t)
{
    return command->fType == TOVA_BROWSER_CMD_VIRUSDETECTED || command->fType == TOVA_BROWSER_CMD_VIRUSERROR;
}

class VirusCheckSwitchTest : public BrowserTest, protected zyn::test::VirusStore {
protected:
    void SetUp() override
    {
        // Opens the store and adds the signature before the browser starts. Calling makeStore is
        // left to each test, so that one can first try the switch without a store.
        VirusStore::open();
        db_.add(Signature("evilword", "EVIL-PAGE", 4));
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        // The last test loads /evil twice and needs the second load to bring the page in anew, not
        // from a cache.
        fServer.NeverCache();
        ASSERT_TRUE(TBrowserCommandHandler_Initialize(&fNotices.fHandler, GetGlueBrowser(), TakeNotice, &fNotices));
        ASSERT_TRUE(TBrowserMain_AddCommandHandler(GetGlueBrowserMain(), &fNotices.fHandler, &kDetected, nullptr));
        previous_ = plat::SetDebugSink([this](std::string_view text) {
            // The debug text is in the ANSI code page and the word sought is UTF-8, hence the
            // conversion; text that cannot be converted becomes empty and never matches.
            if (plat::AnsiToUtf8(text).value_or("").find("チェッカー") != std::string::npos)
                fLostCheckers = true;
        });
    }
    void TearDown() override
    {
        (void)plat::SetDebugSink(previous_);
        (void)TBrowserMain_RemoveCommandHandler(GetGlueBrowserMain(), &fNotices.fHandler);
        // Runs after the handler is removed, which needs the live browser, and before the store
        // closes, so the factory never outlives its store.
        BrowserTest::TearDown();  // the browser's end destroys the factory
        VirusStore::close();
    }
    // Loads the path until the browser has nothing left to do but wait for
    // an answer it will not get.
    void Load(const char* path)
    {
        SetLocation(fServer.URL(path).c_str());
        // The number of turns is fixed, with no early exit on a notice, so that a test can also
        // conclude that none came.
        for (int turn = 0; turn < 300; ++turn) {
            BrowserTest_RunUntilIdle();
            (void)plat::LoopRunFor(5);
        }
    }

    static constexpr TBrowserCommandMatcher kDetected{6, 0, uintptr_t(&IsVirusNotice), 0};
    TovaTestPageServer fServer{{{"/clean", "<html><body><p>a clean page</p></body></html>"},
                                {"/evil", "<html><body><p>an evilword page</p></body></html>"},
                                {"/empty", ""}}};
    Notices fNotices{};
    // Set by the debug sink and not cleared during a test, so one such message at any point fails
    // the later checks.
    bool fLostCheckers = false;
    plat::DebugSink previous_;
};

TEST_F(VirusCheckSwitchTest, TheMasterHasNoFactoryToSwitchOn)
{
    ASSERT_EQ(Kernel_Generation().fVersionId, 172);
    // With the store in place, the missing factory below can only come from the generation record.
    makeStore();
    CBrowserGlue_SetVirusCheck(GetBrowserGlue(), tova_true);
    EXPECT_EQ(TBrowser_VirusCheckerFactory(GetGlueBrowser()), nullptr);
    Load("/evil");
    EXPECT_EQ(ShownPath(), "/evil");
    EXPECT_TRUE(fNotices.fLevels.empty());
}

TEST_F(VirusCheckSwitchTest, TheBrek062ndFactoryFindsTheSignatureOfAPage)
{
    // A copy of the current record with two fields changed; the rest keeps its usual values.
    TKernelGeneration record = Kernel_Generation();
    record.fVersionId = 164;
    record.fVirusCheck = &gZynVirusCheck;
    TKernelGenerationStandIn standIn(record);

    CBrowserGlue_SetVirusCheck(GetBrowserGlue(), tova_true);
    // This failed attempt must not stick: the same call succeeds below once the store exists.
    EXPECT_EQ(TBrowser_VirusCheckerFactory(GetGlueBrowser()), nullptr) << "no store: no checker";

    makeStore();
    CBrowserGlue_SetVirusCheck(GetBrowserGlue(), tova_true);
    const void* factory = TBrowser_VirusCheckerFactory(GetGlueBrowser());
    ASSERT_NE(factory, nullptr);
    Load("/clean");
    EXPECT_EQ(ShownPath(), "/clean");
    EXPECT_TRUE(fNotices.fLevels.empty());
    Load("/empty");
    EXPECT_EQ(ShownPath(), "/empty");
    EXPECT_TRUE(fNotices.fErrors.empty()) << "an empty page has nothing to check";

    Load("/evil");
    // Comparing the whole list also checks the count: a page reported twice would give {5, 5}.
    EXPECT_EQ(fNotices.fLevels, std::vector<int32_t>{5}) << "level byte 4 is level 5";
    EXPECT_EQ(fNotices.fPanes, std::vector<TBrowserPane*>{GetGlueBrowserRootPane()});
    EXPECT_TRUE(fNotices.fErrors.empty());
}

TEST_F(VirusCheckSwitchTest, SwitchedOffTheChecksOfLoadedPagesStayWhole)
{
    TKernelGeneration record = Kernel_Generation();
    // The version id stays as it was, so this pointer alone is enough to provide a factory.
    record.fVirusCheck = &gZynVirusCheck;
    TKernelGenerationStandIn standIn(record);
    makeStore();
    CBrowserGlue_SetVirusCheck(GetBrowserGlue(), tova_true);
    const void* factory = TBrowser_VirusCheckerFactory(GetGlueBrowser());
    ASSERT_NE(factory, nullptr);
    // Puts a page with a checker on show, so that switching off happens while that checker is
    // still in use.
    Load("/clean");

    // The shown page's document keeps its checker until the next page.
    CBrowserGlue_SetVirusCheck(GetBrowserGlue(), tova_false);
    EXPECT_EQ(TBrowser_VirusCheckerFactory(GetGlueBrowser()), nullptr);
    // Replaces the clean page, whose checker is let go while the browser has no factory set.
    Load("/evil");
    EXPECT_EQ(ShownPath(), "/evil");
    EXPECT_TRUE(fNotices.fLevels.empty()) << "no check";
    EXPECT_FALSE(fLostCheckers) << "the old page's checker was still the factory's";

    CBrowserGlue_SetVirusCheck(GetBrowserGlue(), tova_true);
    // The same address as before shows that switching off only detached the factory and did not
    // destroy it.
    EXPECT_EQ(TBrowser_VirusCheckerFactory(GetGlueBrowser()), factory);
    Load("/evil");
    // The load with the switch off added nothing, so the single 5 comes from this second load.
    EXPECT_EQ(fNotices.fLevels, std::vector<int32_t>{5});
    EXPECT_FALSE(fLostCheckers);
}

}  // namespace
