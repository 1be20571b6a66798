// The operator package attached to a browser made by the core's own start:
// the procedures in the core's records, the preferences and size limits
// that reach the core, and a teardown that leaves nothing.
#include "package/brek2/package/tova_browser_brek2.h"

#include <cstring>

#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_brek2_dialect.h"
#include "package/brek2/package/tova_browser_brek2_http.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pref.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"

#include "kernel/generation.h"

using namespace tova2;

namespace {

// Starts a browser with the core's own initialisation and stops there. The tests call the
// package's set-up themselves, so one can first put preferences in, fill the decoder table or
// pretend to be an older handset.
class Tova2Brek2SetupTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        // A failed ASSERT returns from SetUp before this line, and gtest still runs TearDown. The
        // flag keeps the core's finalise away from a browser that was not started.
        fUp = true;
    }
    void TearDown() override
    {
        // The package goes first, while the core's records it hooked into still exist. This also
        // runs after tests whose set-up failed and after one that already finalised the package,
        // so the call has to put up with a browser that has nothing attached.
        TBrowser_BREK2_Finalize(&fBrowser);
        if (fUp)
            TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }

    TBrowser fBrowser{};
    bool fUp = false;
};

// The oldest handsets check a page's size in the browser's own window step,
// so the package leaves the window class's progress as it is.
TEST_F(Tova2Brek2SetupTest, TheOldestBuildKeepsTheCoresWindowProgress)
{
    TKernelGeneration oldest{};
    oldest.fPageSizeOldest = true;
    TKernelGenerationStandIn as_oldest(oldest);
    ASSERT_TRUE(TBrowser_BREK2_Setup(&fBrowser, nullptr));
    EXPECT_EQ(reinterpret_cast<const void*>(fBrowser.fWindowClass.fProgressTick),
              reinterpret_cast<const void*>(&TBrowserWindow_ProgressTick));
}

TEST_F(Tova2Brek2SetupTest, TheCoresRecordsHoldThePackagesProcedures)
{
    ASSERT_TRUE(TBrowser_BREK2_Setup(&fBrowser, nullptr));
    ASSERT_NE(fBrowser.fBrek2, nullptr);
    // May come back null. The table below turns that into a null held value, so a missing decoder
    // fails its row by name and does not crash the test.
    const TPageDepotDecoder* image = TPageDepotClass_FindDecoder(&fBrowser.fDepotClass, TOVA_BREK2_MIME_IMAGE);
    // One row per hook: what the core's record holds now against what the package should have put
    // there. The procedures have different signatures, so they are cast to plain addresses to
    // share a table, and fRecord names the row that fails. Two rows compare data: the clock
    // procedure's user pointer must be the browser itself, and the operator's image type must be
    // decoded by the browser's GIF class.
    struct Slot {
        const char* fRecord;
        const void* fHeld;
        const void* fHook;
    } slots[] = {
        {"window class: progress", reinterpret_cast<const void*>(fBrowser.fWindowClass.fProgressTick),
         reinterpret_cast<const void*>(&TBrowser_BREK2_WindowProgress)},
        {"SSL class: handshake step", reinterpret_cast<const void*>(fBrowser.fSSL.fHandleStateProc),
         reinterpret_cast<const void*>(&TBrowser_BREK2_SSLStep)},
        {"SSL class: server chain check", reinterpret_cast<const void*>(fBrowser.fSSL.fProcs.fServerCertCheck),
         reinterpret_cast<const void*>(&TBrowser_BREK2_ConfirmServerCert)},
        {"SSL class: clock", reinterpret_cast<const void*>(fBrowser.fSSL.fProcs.fCurrentTime),
         reinterpret_cast<const void*>(&TBrowser_BREK2_CertificateTime)},
        {"SSL class: clock's browser", fBrowser.fSSL.fUser[TOVA_SSL_PROC_CURRENT_TIME], &fBrowser},
        {"page depot: operator image decoder", image ? image->fClass : nullptr, &fBrowser.fGIF},
    };
    for (const Slot& s : slots)
        EXPECT_EQ(s.fHeld, s.fHook) << s.fRecord;
    EXPECT_EQ(fBrowser.fGIF.fDefaultDelay, 500);
    EXPECT_TRUE(fBrowser.fFlags & 0x4);
    EXPECT_EQ(SSL_GetCertChainLimitLen(&fBrowser.fSSL), 4);
    // The 20 is the length of the type's name: 11 for "application", 1 for the slash and 8 for
    // "x-dd+ext".
    EXPECT_EQ(MIMEInfo_IDFindByX(&fBrowser.fMIMEInfo, "application/x-dd+ext", 20, 0), TOVA_BREK2_MIME_DDEXT);
    EXPECT_NE(fBrowser.fDepotClass.fImages[TOVA_BREK2_QUESTION_IMAGE], tova_handle_nil);

    TBrowserBrek2* package = fBrowser.fBrek2;
    TXXMLSchemaEntry* entry = nullptr;
    // The dialects are numbered 0 to 2, and each must be found under its language name in the
    // package's own registry. A failure prints the dialect's number.
    for (int32_t dialect = 0; dialect < 3; ++dialect)
        EXPECT_TRUE(TXXMLSchema_Find(&package->fSchemaRegistry, TOVA_XXMLSCHEMA_FIND_LANGUAGE,
                                     TBrowser_BREK2_DialectLanguage(dialect), 0, &entry))
            << dialect;
    // Fatal on a mismatch, since the next check reads the second scheme. The scheme is held as a
    // pointer and a length, so the string is built from both and does not count on a terminator.
    ASSERT_EQ(package->fPhoneRecogniser.fSchemeCount, 2);
    EXPECT_EQ(std::string(package->fPhoneRecogniser.fSchemes[1].s, size_t(package->fPhoneRecogniser.fSchemes[1].len)),
              "tel-av");
    EXPECT_TRUE(package->fMailRecogniser.fFlags & TOVA_MAIL_F_ANY_PARAMETER);
    EXPECT_EQ(package->fTextLinkLimit, 500);
    EXPECT_FALSE(package->fProxyDate.fValid);
}

TEST_F(Tova2Brek2SetupTest, SizeLimitsReachTheCore)
{
    ASSERT_TRUE(TBrowser_BREK2_Setup(&fBrowser, nullptr));
    // Limits in bytes by content type number: 102400 is 100 * 1024, 512000 is 500 * 1024 and 20480
    // is 20 * 1024. The last two rows expect -1, which is not a size. A caller that compared a
    // page's size with it directly would find even an empty page too large.
    struct Limit {
        int32_t fType;
        int32_t fBytes;
    } limits[] = {
        {TOVA_MIME_TEXT_HTML, 102400}, {7, 102400},     {1, 102400},     {2, 102400},     {11, 102400},
        {16, 102400},                  {33, 102400},    {10003, 102400}, {10007, 102400}, {10010, 102400},
        {10013, 102400},               {10015, 102400}, {10018, 102400}, {10019, 102400}, {10009, 512000},
        {10011, 512000},               {10008, 20480},  {29, -1},        {10016, -1},
    };
    for (const Limit& l : limits)
        EXPECT_EQ(TBrowser_ContentSizeLimit(&fBrowser, l.fType), l.fBytes) << l.fType;
    // A plain text of more than 100 KB is over its limit, a 3GPP movie of 500,000 bytes is not.
    EXPECT_GT(102401, TBrowser_ContentSizeLimit(&fBrowser, 7));
    EXPECT_LE(500000, TBrowser_ContentSizeLimit(&fBrowser, TOVA_BREK2_MIME_VIDEO_3GPP));
}

TEST_F(Tova2Brek2SetupTest, PreferencesReachTheCore)
{
    // Values of the host's before the set-up, that the package's replace.
    TBrowserPrefSet before;
    TBrowserPrefSet_Initialize(&before, tova_false);
    // The value 3 differs from what is expected of these four afterwards (100, 100, 1 and 1), so a
    // value of the host's that survived the set-up would show.
    for (const int32_t index : {36, 37, 23, 91})
        TBrowserPrefSet_SetInteger(&before, index, 3);
    TBrowser_SetPref(&fBrowser, &before);
    TBrowserPrefSet_Finalize(&before);
    // Proves that the host's 3 really arrived. Without this the checks after the set-up could pass
    // even though there had been nothing to replace.
    ASSERT_EQ(fBrowser.fPrefTargets.fPageMaker.fStayTimeFG, 3);
    ASSERT_TRUE(TBrowser_BREK2_Setup(&fBrowser, nullptr));
    const TBrowserPrefTargets& t = fBrowser.fPrefTargets;
    EXPECT_EQ(t.fChannel.fValue91, 1) << "one connection at a time";
    EXPECT_EQ(t.fStreams.fTimeouts[0], -1);
    EXPECT_EQ(t.fStreams.fTimeouts[1], 120000);
    EXPECT_EQ(t.fStreams.fTimeouts[2], 60000);
    EXPECT_EQ(t.fStreams.fWord89, 2048);
    EXPECT_EQ(t.fStreams.fWord90, 81920);
    EXPECT_TRUE(t.fStreams.fFlags & THTTPSTREAM_HTTP11_OVER_PROXY);
    EXPECT_EQ(t.fPageMaker.fStayTimeFG, 100);
    EXPECT_EQ(t.fPageMaker.fStayTimeBG, 100);
    // This value and the next are read by index from the browser's stored preferences, not from
    // the target records used above.
    EXPECT_EQ(fBrowser.fPref.fValue[23], 1) << "DNS retries";
    EXPECT_EQ(fBrowser.fPref.fValue[118], 3) << "SSL 2.0 and 3.0";
    EXPECT_TRUE(fBrowser.fWindowDefaults.fSettings.fFlagA & TOVA_SETTINGS_NO_WRAP);
    // What the package leaves unset keeps the core's value.
    EXPECT_EQ(fBrowser.fPref.fValue[53], 80);
}

TEST_F(Tova2Brek2SetupTest, SettingsAfterTheSetUp)
{
    TBrowser_BREK2_SetLinkCheckMode(&fBrowser, tova_true);  // not attached: nothing to set
    // With no package attached there is no record to write to, so both calls must return without
    // touching anything. The 500 expected further down also shows that this 7 was dropped and not
    // saved up for the set-up.
    TBrowser_BREK2_SetTextLinkLimit(&fBrowser, 7);
    ASSERT_TRUE(TBrowser_BREK2_Setup(&fBrowser, nullptr));
    TBrowser_BREK2_SetLinkCheckMode(&fBrowser, tova_true);
    EXPECT_TRUE(fBrowser.fBrek2->fAllowVideoLinks);
    TBrowser_BREK2_SetLinkCheckMode(&fBrowser, tova_false);
    EXPECT_FALSE(fBrowser.fBrek2->fAllowVideoLinks);
    TBrowser_BREK2_SetTextLinkLimit(&fBrowser, -1);
    EXPECT_EQ(fBrowser.fBrek2->fTextLinkLimit, 500) << "a negative limit changes nothing";
    // Zero is a real limit and is stored as given; the boundary for ignoring a value lies below
    // it.
    TBrowser_BREK2_SetTextLinkLimit(&fBrowser, 0);
    EXPECT_EQ(fBrowser.fBrek2->fTextLinkLimit, 0);
}

TEST_F(Tova2Brek2SetupTest, PageMakerOptionsGoToTheHTMLClass)
{
    THTMLPageMakerClass* cls = TBrowser_HTMLPageMakerClass();
    // The options land in the page maker class itself and not in the browser, so the values are
    // saved here and put back at the end. Otherwise later tests would lay out pages with numbers
    // from 1000 up.
    int32_t before[TOVA_PAGEMAKER_LAYOUT_VALUES];
    std::memcpy(before, cls->fLayoutValues, sizeof before);
    TBrek2PageMakerOptions options{};
    // Different numbers in the slots make a shifted or swapped copy fail the comparison, which one
    // repeated value would not.
    for (int32_t i = 0; i < TOVA_PAGEMAKER_LAYOUT_VALUES; ++i)
        options.fLayoutValues[i] = 1000 + i;
    ASSERT_TRUE(TBrowser_BREK2_Setup(&fBrowser, &options));
    // EXPECT and not ASSERT, so that the restoring line below still runs when the comparison
    // fails.
    EXPECT_EQ(std::memcmp(cls->fLayoutValues, options.fLayoutValues, sizeof before), 0);
    std::memcpy(cls->fLayoutValues, before, sizeof before);  // the class outlives the test
}

TEST_F(Tova2Brek2SetupTest, ASecondSetUpRegistersNothingTwice)
{
    ASSERT_TRUE(TBrowser_BREK2_Setup(&fBrowser, nullptr));
    const int32_t decoders = fBrowser.fDepotClass.fDecoderCount;
    // The second call must succeed as well as leave the count alone; refusing a browser that is
    // already attached would fail here.
    ASSERT_TRUE(TBrowser_BREK2_Setup(&fBrowser, nullptr));
    EXPECT_EQ(fBrowser.fDepotClass.fDecoderCount, decoders);
}

TEST_F(Tova2Brek2SetupTest, AFullDecoderTableFailsTheSetUp)
{
    // Fills the slots that the core's start left free. The running count gives each entry a type
    // number of its own, and the loop ends because an added decoder raises that count. ASSERT
    // stops it if an add is refused early.
    while (fBrowser.fDepotClass.fDecoderCount < TPAGEDEPOT_DECODER_SLOTS)
        ASSERT_TRUE(TPageDepotClass_AddDecoder(&fBrowser.fDepotClass, 20000 + fBrowser.fDepotClass.fDecoderCount,
                                               &fBrowser.fJPEG));
    EXPECT_FALSE(TBrowser_BREK2_Setup(&fBrowser, nullptr));
    // The handshake hook stands for the SSL part of the set-up. It must not be found in the core's
    // record once the set-up has reported failure.
    EXPECT_NE(fBrowser.fSSL.fHandleStateProc, &TBrowser_BREK2_SSLStep) << "no profile on a failed set-up";
}

TEST_F(Tova2Brek2SetupTest, TheTeardownLeavesNothing)
{
    ASSERT_TRUE(TBrowser_BREK2_Setup(&fBrowser, nullptr));
    TBrowser_BREK2_Finalize(&fBrowser);
    EXPECT_EQ(fBrowser.fBrek2, nullptr);
    // The pointer is already null here, so a repeated finalise must do nothing. The fixture's
    // TearDown then makes one more such call.
    TBrowser_BREK2_Finalize(&fBrowser);
    TBrowser_BREK2_Finalize(nullptr);
    EXPECT_FALSE(TBrowser_BREK2_Setup(nullptr, nullptr));
}

// Has no browser of its own, because the test makes one inside the function that is run with
// failing allocations. One made in SetUp would have its allocations outside that reach.
class Tova2Brek2SetupMemoryTest : public Tova2MemoryTest {};

TEST_F(Tova2Brek2SetupMemoryTest, FailingAllocationsLeaveNoLeak)
{
    const int runs = Tova2FailEachAllocation(
        [] {
            // A browser's whole life sits in the function, so a failure can strike in the core's
            // start or in the package's set-up, and a run shares no browser with the one before.
            TBrowser browser{};
            if (!TBrowser_StandardInitialize(&browser))
                return false;
            // The result is kept until both teardowns have run. A set-up that failed halfway must
            // still be finalised, or what it had allocated by then would be reported as a leak.
            const bool ok = TBrowser_BREK2_Setup(&browser, nullptr);
            TBrowser_BREK2_Finalize(&browser);
            TBrowser_StandardFinalize(&browser);
            return ok;
        },
        nullptr, [] {});
    // Guards against a pass in which nothing was run at all.
    EXPECT_GT(runs, 0);
}

}  // namespace
