// Browser preferences: the default set, the copy and what applying a set
// reaches, in its order and with the values it refuses.
#include "tova/libwww/browser/tova_browser_pref.h"

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/layout/tova_pmaker_html.h"

#include <cstring>
#include <string>

using namespace tova2;

namespace {

std::string Text(TString text)
{
    if (!text)
        return "<none>";
    // The bytes are copied while the lock is held; the pointer it gave is not used after the
    // unlock below.
    std::string out(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)));
    tova2::tova_std_vhandle_unlock(text);
    return out;
}

std::string Text(TFixedString text)
{
    if (!text)
        return "<none>";
    // The string gets its full length first, because the formatting call writes straight into its
    // bytes.
    std::string out(TFixedString_Length(text), '\0');
    (void)tova_format_fixed_string(out.data(), text);
    return out;
}

// Each test starts from a fresh browser that already had the default set applied, so an expected
// value is either a default or the result of an earlier Apply in the same test. Apply hands over
// only the marked indexes, and the tests then compare the browser's copy, the parts in
// fPrefTargets and the classes.
class BrowserPrefTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the browser's whole life lies inside it.
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
    }
    void TearDown() override
    {
        // The browser goes before the base's own teardown, the reverse of SetUp.
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    // Applies a set of the integers given, then frees it.
    void Apply(std::initializer_list<std::pair<int32_t, int32_t>> values,
               std::initializer_list<std::pair<int32_t, const char*>> texts = {})
    {
        TBrowserPrefSet set;
        // tova_false starts the set with no index marked; with tova_true each index would count as
        // given and the whole set would be applied.
        TBrowserPrefSet_Initialize(&set, tova_false);
        for (const auto& [index, value] : values)
            TBrowserPrefSet_SetInteger(&set, index, value);
        // A null text has to be accepted here too: TextsOfTheCopy uses one to mark an index
        // without giving it a text.
        for (const auto& [index, text] : texts)
            ASSERT_TRUE(TBrowserPrefSet_SetText(&set, index, text));
        // The set is finalized right after this call, so whatever a test reads later must be held
        // by the browser and not by the set.
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
    }
    // Hands out the live parts, not a copy: a reference taken before an Apply shows what that
    // Apply changed.
    TBrowserPrefTargets& Targets() { return fBrowser.fPrefTargets; }

    TBrowser fBrowser{};
};

// Set-up applies the defaults: the copy holds them and the parts got theirs.
TEST_F(BrowserPrefTest, SetUpAppliesTheDefaults)
{
    // Index 68 is read although the default set leaves it unmarked; its copy still answers 0.
    const struct {
        int32_t fIndex, fValue;
    } copies[] = {{2, 1}, {7, 800}, {8, 1500}, {14, 128}, {16, 4096}, {24, 53}, {50, 20000}, {56, 443},
                  {60, 256}, {83, 4096}, {93, 1000}, {108, 1}, {112, 8080}, {118, 7}, {124, 0x7FFFFFFF},
                  {139, 60}, {140, 82}, {144, 1}, {96, -1}, {68, 0}};
    for (const auto& c : copies)
        EXPECT_EQ(TBrowser_GetPrefInt(&fBrowser, c.fIndex), c.fValue) << c.fIndex;
    const TBrowserPrefTargets& t = Targets();
    EXPECT_EQ(t.fStreams.fDNS.fPort, 53);
    EXPECT_EQ(t.fStreams.fDNS.fMaxRetry, 2);
    EXPECT_EQ(t.fStreams.fDNS.fRetryInterval, 5000);
    EXPECT_EQ(t.fStreams.fDNS.fPrimary.fKind, 0) << "no server";
    // 121 is 1 by default, which gives THTTPSTREAM_FLAG_10, while 133 and 135 are 0, so neither of
    // the two proxy flags is on.
    EXPECT_EQ(t.fStreams.fFlags, THTTPSTREAM_SEND_COOKIES | THTTPSTREAM_FLAG_10 | THTTPSTREAM_SEND_REFERER);
    EXPECT_EQ(t.fContent.fFlags, 0u);
    EXPECT_EQ(t.fStreams.fCookieConfirmArgument, &fBrowser) << "mode 0 confirms";
    EXPECT_EQ(t.fChannel.fValue91, 4);
    EXPECT_EQ(t.fChannel.fSSLProtocols, 7);
    EXPECT_EQ(t.fCookies.fCount, 1000);
    EXPECT_EQ(t.fCookies.fPerDomain, 10);
    EXPECT_EQ(t.fCookies.fSize, 4096);
    // fLimit[0] is fed by 69, one of the indexes the default set does not mark, so no step has
    // written it.
    EXPECT_EQ(t.fCache.fLimit[0], 0) << "the cache limits are not in the defaults";
    // 38 and 116 are both 1 by default, and each sets its feature bit only when it is 0, so both
    // bits are clear.
    EXPECT_EQ(fBrowser.fDepotClass.fFeature & 0x3u, 0u);
    EXPECT_EQ(fBrowser.fDepotClass.fImageLoading[0], -1);
    EXPECT_EQ(fBrowser.fDepotClass.fFocusFrameWidths[3], 1);
    EXPECT_EQ(t.fPageMaker.fStayTimeFG, 100);
    // This limit comes from 94, the next one from 79. They are separate preferences with different
    // defaults, 100 and 10.
    EXPECT_EQ(t.fVisits.fMax, 100);
    EXPECT_EQ(t.fHistoryMax, 10);
    // 57 is 1 by default and selects this set; BitsAndWords shows that 0 leaves fLangSet at 0.
    EXPECT_EQ(fBrowser.fLangSet, TBROWSER_LANGSET_JAPANESE);
    EXPECT_NE(TBrowser_ChannelOfURL(&fBrowser, "file:///a.html"), nullptr) << "the file channel";
}

// Only the proxy port marked: the proxy goes again with the stored host,
// the other port and the no-proxy text.
TEST_F(BrowserPrefTest, OnePortReappliesTheWholeProxy)
{
    // The first set stores the host, the second port and the no-proxy text. The next one marks 112
    // alone, so the other three can only come from the browser's copy.
    Apply({{113, 9443}}, {{TBROWSER_PREF_PROXY_HOST, "proxy.test"}, {101, "localhost"}});
    Apply({{112, 3128}});
    const THTTPStreamClass& s = Targets().fStreams;
    EXPECT_EQ(Text(s.fProxyHost), "proxy.test");
    // 112 fills the first port and 113 the second.
    EXPECT_EQ(s.fProxyPorts[0], 3128);
    EXPECT_EQ(s.fProxyPorts[1], 9443);
    EXPECT_EQ(Text(s.fNoProxy), "localhost");
    // A port not marked does not hand the proxy over.
    Targets().fStreams.fProxyPorts[0] = 0;
    // The 0 planted above is a marker: if the proxy step ran again, it would write 3128 back from
    // the copy. 53 is a port as well, but it goes to fHTTPPort and must not start that step.
    Apply({{53, 8080}});
    EXPECT_EQ(s.fProxyPorts[0], 0);
}

// Values out of range are not taken; the copy keeps what it had.
TEST_F(BrowserPrefTest, RefusedValuesLeaveTheCopy)
{
    // fKept is what the copy must hold afterwards, whether the value was refused or taken. The
    // lower bounds differ: 76 refuses 0 and takes 1, while 37 refuses -1 and takes 0. The rows
    // share one browser, so a refusal has to come before the row that changes the same index.
    const struct {
        int32_t fIndex, fValue, fKept;
    } cases[] = {{76, 0, 256}, {129, -5, 256}, {60, 0, 256}, {76, 1, 1}, {37, -1, 100}, {36, -1, 100}, {37, 0, 0}};
    for (const auto& c : cases) {
        Apply({{c.fIndex, c.fValue}});
        EXPECT_EQ(TBrowser_GetPrefInt(&fBrowser, c.fIndex), c.fKept) << c.fIndex << " " << c.fValue;
    }
    // 37 was taken as 0 in the last row, while the refused -1 for 36 left its default of 100 in
    // the part as well.
    EXPECT_EQ(Targets().fPageMaker.fStayTimeFG, 0);
    EXPECT_EQ(Targets().fPageMaker.fStayTimeBG, 100);
    // 0 and 5 lie just outside the two ends of the range. After each of them the channel must
    // still have its default of 4.
    for (const int32_t value : {0, 5, -1}) {
        Apply({{91, value}});
        EXPECT_EQ(Targets().fChannel.fValue91, 4) << "91 takes only 1 to 4, not " << value;
    }
    // The lower end is taken, which shows that the loop above met refusals and not a step that
    // never runs.
    Apply({{91, 1}});
    EXPECT_EQ(Targets().fChannel.fValue91, 1);
}

// Cookie mode 0 puts each cookie to the host as command 3, 1 takes it, any
// other value drops it.
TEST_F(BrowserPrefTest, CookieModeTogglesTheConfirmation)
{
    // The last row goes back to mode 1 after 0 and 2, so neither asking nor dropping may stick
    // once the mode changes.
    const struct {
        int32_t fMode, fOutcome;
    } cases[] = {{1, THTTPSTREAM_COOKIE_STORED}, {0, THTTPSTREAM_COOKIE_ASKED}, {2, THTTPSTREAM_COOKIE_DROPPED},
                 {1, THTTPSTREAM_COOKIE_STORED}};
    for (const auto& c : cases) {
        Apply({{TBROWSER_PREF_COOKIE_MODE, c.fMode}});
        EXPECT_EQ(HTTPStream_ReceiveCookie(&Targets().fStreams, "http://a.test/", "k=v"), c.fOutcome) << c.fMode;
        // Mode 2 comes right after mode 0 and must find no command, so this fetch has to take the
        // posted one off the queue.
        TBrowserCommand* posted = TBrowser_CommandFetch(&fBrowser, 0);
        EXPECT_EQ(posted != nullptr, c.fOutcome == THTTPSTREAM_COOKIE_ASKED);
        if (posted) {
            EXPECT_EQ(posted->fCode, TOVA_BROWSER_CMD_COOKIE);
            EXPECT_EQ(posted->fCookie.fStore, &Targets().fStreams.fCookieJar) << "a yes stores it there";
            // A fetched command is the caller's to release.
            TBrowserCommand_Release(posted);
        }
    }
    // Only the two rounds in mode 1 count. The second one counts although it brings the same
    // cookie again; the asked and the dropped one do not.
    EXPECT_EQ(Targets().fStreams.fStoredCookies, 2);
}

// The cookie store keeps its limits when a preference gives one of 0.
TEST_F(BrowserPrefTest, CookieLimitsOfZeroLeaveTheStoresLimits)
{
    // Each of the three limits lands twice, in fCookies and in the stream's cookie jar.
    Apply({{93, 50}, {78, 5}, {83, 100}});
    Apply({{93, 0}});
    // The two places now differ: fCookies shows the 0 that was given, while the jar goes on with
    // 50.
    EXPECT_EQ(Targets().fCookies.fCount, 0);
    const THTTPCookieJar& jar = Targets().fStreams.fCookieJar;
    EXPECT_EQ(jar.fMaxTotal, 50);
    EXPECT_EQ(jar.fMaxPerDomain, 5);
    EXPECT_EQ(jar.fMaxPerCookie, 100);
}

// Not sending cookies or the referrer sets the content class's flags and
// clears the stream's.
TEST_F(BrowserPrefTest, SendSwitches)
{
    Apply({{TBROWSER_PREF_SEND_COOKIES, 0}, {TBROWSER_PREF_SEND_REFERER, 0}});
    // THTTPSTREAM_FLAG_10 belongs to 121, which neither set here marks, so it has to survive both.
    EXPECT_EQ(Targets().fStreams.fFlags, THTTPSTREAM_FLAG_10);
    // The two flag words have opposite senses: a bit in the stream class means send, a bit in the
    // content class means do not send.
    EXPECT_EQ(Targets().fContent.fFlags, TCONTENTCLASS_NO_COOKIES | TCONTENTCLASS_NO_REFERER);
    // Only the cookie switch is marked, so the referrer stays off in both words.
    Apply({{TBROWSER_PREF_SEND_COOKIES, 1}});
    EXPECT_EQ(Targets().fStreams.fFlags, THTTPSTREAM_FLAG_10 | THTTPSTREAM_SEND_COOKIES);
    EXPECT_EQ(Targets().fContent.fFlags, TCONTENTCLASS_NO_REFERER);
}

// 31 = 1 takes the file channel away until it is marked with 0 again.
TEST_F(BrowserPrefTest, FileChannelSwitch)
{
    Apply({{TBROWSER_PREF_FILE_CHANNEL_OFF, 1}});
    EXPECT_EQ(TBrowser_ChannelOfURL(&fBrowser, "FILE:///c/a.html"), nullptr);
    // A set that does not mark 31 must not bring the channel back; only a marked 0 does.
    Apply({{32, 1}});
    EXPECT_EQ(TBrowser_ChannelOfURL(&fBrowser, "file:///c/a.html"), nullptr);
    Apply({{TBROWSER_PREF_FILE_CHANNEL_OFF, 0}});
    EXPECT_EQ(TBrowser_ChannelOfURL(&fBrowser, "file:///c/a.html"), &Targets().fFileChannel);
    // The channel is already registered at this point. If a second 0 registered it again, the
    // single unregister below would leave one behind and the URL would still find a channel.
    Apply({{TBROWSER_PREF_FILE_CHANNEL_OFF, 0}});
    TBrowser_UnregisterChannel(&fBrowser, TBROWSER_FILE_CHANNEL_ID);
    EXPECT_EQ(TBrowser_ChannelOfURL(&fBrowser, "file:///c/a.html"), nullptr) << "registered once";
}

// The channel registered for local files is the network's: it reads files
// through the host's file peers, so a file that is not there fails its load
// with the open error.
TEST_F(BrowserPrefTest, TheFileChannelReadsThroughTheHostsFilePeers)
{
    Apply({{TBROWSER_PREF_FILE_CHANNEL_OFF, 0}});
    TContentSpec* spec = ContentSpec_Create(&fBrowser.fContentHub, nullptr);
    ASSERT_NE(spec, nullptr);
    const TFixedString url = FixedString_NewCS("file:///no/such/folder/a.html");
    TContentSpec_StoreURL(spec, url);
    // The test gives up its own string before the channel opens; from here on the URL is the
    // spec's affair.
    TFixedString_Delete(url);
    // Opening succeeds even for a file that does not exist. The error appears only once the load
    // is driven by TContentSpec_Progress.
    ASSERT_EQ(TContentSpec_OpenChannel(spec, -1), TOVA_E_OK);
    int32_t result = 0;
    // Ten rounds at most, so a channel that never finishes fails the checks below instead of
    // hanging the test. The sleep time it asks for is ignored.
    for (int i = 0; i < 10 && !(result & TOVA_CHANNEL_FINISHED); ++i) {
        int32_t sleep = 0;
        result = TContentSpec_Progress(spec, &sleep);
    }
    // The outcome is read from the low two bits alone, so other bits in the result do not disturb
    // the comparison.
    EXPECT_EQ(result & 3, TOVA_CHANNEL_FAILED);
    EXPECT_EQ(spec->fError, TOVA_FILEP_E_OPEN);
    // The channel is closed before the last reference is dropped. The count of 0 that follows
    // shows that opening and closing left no reference behind.
    TContentSpec_CloseChannel(spec);
    EXPECT_EQ(TContentSpec_ChangeRefCount(spec, -1, tova_false), 0);
}

// A smaller visit maximum trims the store at once, oldest first; a shorter
// expiry drops the expired visits at once.
TEST_F(BrowserPrefTest, VisitLimitsTakeEffectAtOnce)
{
    TVisitStore& visits = Targets().fVisits;
    // The store's day is fixed by hand, so the ages below do not depend on the clock.
    visits.fToday = 100;
    for (const int32_t day : {90, 95, 98, 99, 100})
        TVisitStore_Add(&visits, day);
    // Five visits against a maximum of 3: days 90 and 95 go, and 98, 99 and 100 stay.
    Apply({{94, 3}});
    ASSERT_EQ(visits.fCount, 3);
    EXPECT_EQ(visits.fDays[0], 98);
    // With today at 100, day 98 is two days old and goes, while day 99 is exactly one day old and
    // stays, so the limit itself is still within the expiry.
    Apply({{28, 1}});
    ASSERT_EQ(visits.fCount, 2);
    EXPECT_EQ(visits.fDays[0], 99);
    // 28 returns to its default of -1, under which day 98 was kept above, so it is the maximum of
    // 0 that empties the store.
    Apply({{28, -1}, {94, 0}});
    EXPECT_EQ(visits.fCount, 0);
}

// Steps that read several values take the latest of each, marked or not.
TEST_F(BrowserPrefTest, GroupsReadTheWholeCopy)
{
    // fBytes[3] is the last number of the dotted address, here 1.
    Apply({}, {{25, "192.0.2.1"}});
    EXPECT_EQ(Targets().fStreams.fDNS.fPrimary.fBytes[3], 1);
    // Only 27 is marked, yet both servers are set again: the primary from the stored 25, the
    // secondary from a text that does not parse and so leaves its kind at 0, no server.
    Apply({}, {{27, "not an address"}});
    EXPECT_EQ(Targets().fStreams.fDNS.fPrimary.fBytes[3], 1) << "the primary again, from the copy";
    EXPECT_EQ(Targets().fStreams.fDNS.fSecondary.fKind, 0);
    Apply({}, {{27, "192.0.2.9"}});
    EXPECT_EQ(Targets().fStreams.fDNS.fSecondary.fBytes[3], 9);

    // The indexes do not follow the order of the limits: 69 fills the first, then come 70, 68, 72,
    // 73 and 71. The values are picked so that limit i must read i + 1.
    Apply({{68, 3}, {69, 1}, {70, 2}, {71, 6}, {72, 4}, {73, 5}});
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(Targets().fCache.fLimit[i], i + 1);
    Apply({{12, 1}, {11, 2}, {9, 3}, {10, 4}});
    // Only 10 is marked, but the step writes all four words, so 12, 11 and 9 have to come back
    // from the copy as 1, 2 and 3.
    Apply({{10, 40}});
    // The HTML page maker's class words 11 to 14.
    const int32_t* layout = TBrowser_HTMLPageMakerClass()->fLayoutValues;
    // One number checks three words at once: 1 * 1000 + 2 * 100 + 3 * 10 = 1230.
    EXPECT_EQ(layout[0] * 1000 + layout[1] * 100 + layout[2] * 10, 1230);
    EXPECT_EQ(layout[3], 40);
    EXPECT_EQ(layout[4], cTova_PageMakerLayoutValues[4]) << "word 15 stays";
    // The page maker's class is reached without a browser, so it is not renewed with the fixture.
    // The four words go back to 0, the default of these preferences, to keep the values above out
    // of later tests.
    const int32_t defaults[4] = {0, 0, 0, 0};
    THTMLPageMaker_SetPreferenceValues(TBrowser_HTMLPageMakerClass(), defaults);
}

// Bit and word targets: a table of one marked value each and what it reaches.
TEST_F(BrowserPrefTest, BitsAndWords)
{
    const TBrowserPrefTargets& t = Targets();
    Apply({{38, 0}, {116, 0}, {106, 0x1F}, {64, 1}, {105, 1}, {118, 2}, {62, 2}, {45, 5}, {48, 6}});
    const TPageDepotClass& depot = fBrowser.fDepotClass;
    EXPECT_EQ(depot.fFeature & 0x3u, 0x3u);
    // 106 gives 0x1F, 64 stands for bit 0x10 and 105 for bit 0x20, together 0x3F.
    EXPECT_EQ(t.fPageMaker.fFlags, 0x3Fu);
    EXPECT_EQ(t.fChannel.fSSLProtocols, 2);
    EXPECT_EQ(depot.fPixelMapOptions.fSmoothResize, 0) << "1 only for the value 1";
    EXPECT_EQ(depot.fFocusFrameWidths[0], 5);
    EXPECT_EQ(depot.fFocusFrameWidths[1], 6);
    // 116 and 105 are left unmarked on purpose: their bits must outlast a change to their
    // neighbours in the same word.
    Apply({{38, 1}, {106, 2}, {64, 0}, {62, 1}, {57, 0}});
    // 38 = 1 clears bit 0x1, and 116 still holds its earlier 0, which keeps bit 0x2.
    EXPECT_EQ(depot.fFeature & 0x3u, 0x2u);
    // 0x2 from 106 and the 0x20 that 105 set before; 64 = 0 took bit 0x10 away.
    EXPECT_EQ(t.fPageMaker.fFlags, 0x22u);
    EXPECT_EQ(depot.fPixelMapOptions.fSmoothResize, 1);
    EXPECT_EQ(fBrowser.fLangSet, 0);
}

// A marked text replaces the copy's; a text marked without one, or one that
// cannot be copied, leaves it.
TEST_F(BrowserPrefTest, TextsOfTheCopy)
{
    Apply({}, {{TBROWSER_PREF_USER_AGENT, "Agent/1.0"}, {TBROWSER_PREF_HOME_URL, "http://home.test/"}});
    EXPECT_EQ(Text(TBrowser_GetPrefText(&fBrowser, TBROWSER_PREF_USER_AGENT)), "Agent/1.0");
    EXPECT_EQ(Text(Targets().fStreams.fUserAgent), "Agent/1.0");
    EXPECT_EQ(Text(TBrowser_GetPrefSharedText(&fBrowser, TBROWSER_PREF_HOME_URL)), "http://home.test/");
    // The index is marked but carries no text, so the stored agent must stay as it is.
    Apply({}, {{TBROWSER_PREF_USER_AGENT, nullptr}});
    EXPECT_EQ(Text(TBrowser_GetPrefText(&fBrowser, TBROWSER_PREF_USER_AGENT)), "Agent/1.0");

    // The set is built once, outside the failing runs, so the failures hit the applying and not
    // the making of the set.
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, tova_false);
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, TBROWSER_PREF_USER_AGENT, "Agent/2.0"));
    // The first function tells whether the new text got in; the second states what must hold when
    // it did not. The old text has to stay whole, so the copy may let go of it only after the new
    // one has been made.
    Tova2FailEachAllocation([&] {
        TBrowser_SetPref(&fBrowser, &set);
        return Text(TBrowser_GetPrefText(&fBrowser, TBROWSER_PREF_USER_AGENT)) == "Agent/2.0";
    },
                            [&] {
                                EXPECT_EQ(Text(TBrowser_GetPrefText(&fBrowser, TBROWSER_PREF_USER_AGENT)),
                                          "Agent/1.0");
                            });
    TBrowserPrefSet_Finalize(&set);
    // The set is gone by now, so the copy holds a text of its own.
    EXPECT_EQ(Text(TBrowser_GetPrefText(&fBrowser, TBROWSER_PREF_USER_AGENT)), "Agent/2.0");
}

// A set made with every flag marked, and the default set's unmarked indexes.
TEST_F(BrowserPrefTest, SetMarks)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, tova_true);
    for (const int32_t flag : set.fSet)
        EXPECT_EQ(flag, 1);
    // The set still has each index marked from above, so SetDefault has to clear the marks of the
    // indexes without a default and not merely add marks.
    TBrowserPrefSet_SetDefault(&set);
    for (int32_t i = 0; i < TBROWSER_PREF_COUNT; ++i) {
        // Eleven indexes stay unmarked, among them the six cache limits, 68 to 73. Applying the
        // defaults therefore leaves what these indexes feed untouched.
        const bool unset = i == 29 || (i >= 68 && i <= 73) || (i >= 98 && i <= 100) || i == 136;
        EXPECT_EQ(set.fSet[i], unset ? 0 : 1) << i;
    }
    TBrowserPrefSet_Finalize(&set);
}

// Each word value goes to its own part and changes nothing else there.
TEST_F(BrowserPrefTest, EachWordGoesToItsPart)
{
    using Word = int32_t* (*)(TBrowserPrefTargets&);
    // The functions take the targets as an argument, so one row can point into the expected copy
    // as well as into the live parts.
    const struct {
        int32_t fIndex;
        Word fWord;
        Word fAlso = nullptr;  // where the same value lands as well
    } rows[] = {
        {24, [](TBrowserPrefTargets& t) { return &t.fStreams.fDNS.fPort; }},
        {23, [](TBrowserPrefTargets& t) { return &t.fStreams.fDNS.fMaxRetry; }},
        {26, [](TBrowserPrefTargets& t) { return &t.fStreams.fDNS.fRetryInterval; }},
        {22, [](TBrowserPrefTargets& t) { return &t.fStreams.fWord22; }},
        {53, [](TBrowserPrefTargets& t) { return &t.fStreams.fHTTPPort; }},
        {56, [](TBrowserPrefTargets& t) { return &t.fStreams.fHTTPSPort; }},
        {50, [](TBrowserPrefTargets& t) { return &t.fStreams.fTimeouts[0]; }},
        {55, [](TBrowserPrefTargets& t) { return &t.fStreams.fTimeouts[1]; }},
        {54, [](TBrowserPrefTargets& t) { return &t.fStreams.fTimeouts[2]; }},
        {90, [](TBrowserPrefTargets& t) { return &t.fStreams.fWord90; }},
        {89, [](TBrowserPrefTargets& t) { return &t.fStreams.fWord89; }},
        {51, [](TBrowserPrefTargets& t) { return &t.fChannel.fWord51; }},
        {52, [](TBrowserPrefTargets& t) { return &t.fChannel.fWord52; }},
        {134, [](TBrowserPrefTargets& t) { return &t.fChannel.fWord134; }},
        {15, [](TBrowserPrefTargets& t) { return &t.fChannel.fWord15; }},
        {93, [](TBrowserPrefTargets& t) { return &t.fCookies.fCount; },
         [](TBrowserPrefTargets& t) { return &t.fStreams.fCookieJar.fMaxTotal; }},
        {78, [](TBrowserPrefTargets& t) { return &t.fCookies.fPerDomain; },
         [](TBrowserPrefTargets& t) { return &t.fStreams.fCookieJar.fMaxPerDomain; }},
        {83, [](TBrowserPrefTargets& t) { return &t.fCookies.fSize; },
         [](TBrowserPrefTargets& t) { return &t.fStreams.fCookieJar.fMaxPerCookie; }},
        {88, [](TBrowserPrefTargets& t) { return &t.fContent.fWords[0]; }},
        {84, [](TBrowserPrefTargets& t) { return &t.fContent.fWords[1]; }},
        {87, [](TBrowserPrefTargets& t) { return &t.fContent.fWords[2]; }},
        {16, [](TBrowserPrefTargets& t) { return &t.fContent.fWord16; }},
        {1, [](TBrowserPrefTargets& t) { return &t.fDepot.fImageSetting1; }},
        {14, [](TBrowserPrefTargets& t) { return &t.fDepot.fImageRecordFlag; }},
        {3, [](TBrowserPrefTargets& t) { return &t.fDepot.fWord3; }},
        {117, [](TBrowserPrefTargets& t) { return &t.fExtension.fValue; }},
        {69, [](TBrowserPrefTargets& t) { return &t.fCache.fLimit[0]; }},
        {70, [](TBrowserPrefTargets& t) { return &t.fCache.fLimit[1]; }},
        {68, [](TBrowserPrefTargets& t) { return &t.fCache.fLimit[2]; }},
        {72, [](TBrowserPrefTargets& t) { return &t.fCache.fLimit[3]; }},
        {73, [](TBrowserPrefTargets& t) { return &t.fCache.fLimit[4]; }},
        {71, [](TBrowserPrefTargets& t) { return &t.fCache.fLimit[5]; }},
        {35, [](TBrowserPrefTargets& t) { return &t.fPageMaker.fValue35; }},
        {37, [](TBrowserPrefTargets& t) { return &t.fPageMaker.fStayTimeFG; }},
        {36, [](TBrowserPrefTargets& t) { return &t.fPageMaker.fStayTimeBG; }},
        {92, [](TBrowserPrefTargets& t) { return &t.fWindowClassWord; }},
        {127, [](TBrowserPrefTargets& t) { return &t.fWord13; }},
        {58, [](TBrowserPrefTargets& t) { return &t.fConfigFlags; }},
        {59, [](TBrowserPrefTargets& t) { return &t.fConfigId; }},
        {79, [](TBrowserPrefTargets& t) { return &t.fHistoryMax; }},
    };
    // The values run upwards from 7001. None is a default and no two rows share one, so a value
    // that lands in a wrong word cannot pass for the right one.
    int32_t value = 7000;
    for (const auto& r : rows) {
        TBrowserPrefTargets expected;
        // Copied byte by byte, padding included, because the comparison at the end of the loop
        // covers the bytes of the whole struct.
        std::memcpy(&expected, &Targets(), sizeof expected);
        *r.fWord(expected) = ++value;
        // Only the three cookie limits have a second place; without this the jar's change would
        // count as a stray one.
        if (r.fAlso)
            *r.fAlso(expected) = value;
        Apply({{r.fIndex, value}});
        EXPECT_EQ(*r.fWord(Targets()), value) << r.fIndex;
        // The live parts keep the values of the earlier rows, and the expected copy was taken from
        // them, so each round sees only its own change.
        EXPECT_EQ(std::memcmp(&expected, &Targets(), sizeof expected), 0) << r.fIndex << " changed more";
    }
}

// The words of the page-depot class: each goes to its own and changes nothing
// else of the class; 38 and 116 set their feature bit when 0.
TEST_F(BrowserPrefTest, EachDepotClassWordGoesToItsPlace)
{
    using Word = int32_t* (*)(TPageDepotClass&);
    const struct {
        int32_t fIndex;
        Word fWord;
    } rows[] = {
        {80, [](TPageDepotClass& c) { return &c.fImageLoading[0]; }},
        {95, [](TPageDepotClass& c) { return &c.fImageLoading[1]; }},
        {82, [](TPageDepotClass& c) { return &c.fImageLoading[2]; }},
        {81, [](TPageDepotClass& c) { return &c.fImageLoading[3]; }},
        {86, [](TPageDepotClass& c) { return &c.fImageLoading[4]; }},
        {85, [](TPageDepotClass& c) { return &c.fImageLoading[5]; }},
        {77, [](TPageDepotClass& c) { return &c.fImageLoading[6]; }},
        {45, [](TPageDepotClass& c) { return &c.fFocusFrameWidths[0]; }},
        {48, [](TPageDepotClass& c) { return &c.fFocusFrameWidths[1]; }},
        {46, [](TPageDepotClass& c) { return &c.fFocusFrameWidths[2]; }},
        {47, [](TPageDepotClass& c) { return &c.fFocusFrameWidths[3]; }},
    };
    // As with the targets, each row gets a value of its own that is no default, so two swapped
    // words would be noticed.
    int32_t value = 7000;
    for (const auto& r : rows) {
        TPageDepotClass expected;
        std::memcpy(&expected, &fBrowser.fDepotClass, sizeof expected);
        *r.fWord(expected) = ++value;
        Apply({{r.fIndex, value}});
        EXPECT_EQ(std::memcmp(&expected, &fBrowser.fDepotClass, sizeof expected), 0) << r.fIndex;
    }
    // Both preferences start at 1, so the run 1, 0, 1 sees the bit stay clear, get set and get
    // cleared again.
    for (const auto& [index, bit] : {std::pair{38, 0x1u}, std::pair{116, 0x2u}})
        for (const int32_t flag : {1, 0, 1}) {
            TPageDepotClass expected;
            std::memcpy(&expected, &fBrowser.fDepotClass, sizeof expected);
            // The sense is inverted: for 116, 0 gives fFeature | 0x2 and 1 gives fFeature & ~0x2.
            expected.fFeature = flag ? expected.fFeature & ~bit : expected.fFeature | bit;
            Apply({{index, flag}});
            EXPECT_EQ(std::memcmp(&expected, &fBrowser.fDepotClass, sizeof expected), 0) << index << "=" << flag;
        }
}

// The history maximum is the limit of the windows' histories.
TEST_F(BrowserPrefTest, TheHistoryMaximumLimitsTheWindowsHistories)
{
    Apply({{79, 3}});
    // One preference has to reach two classes, the window's and the viewer's, each of which holds
    // its own history class.
    EXPECT_EQ(fBrowser.fWindowClass.fHistoryClass.fMaxHistories, 3);
    EXPECT_EQ(fBrowser.fViewerClass.fHistoryClass.fMaxHistories, 3);
}

// Each flag value sets or clears its own bit, and only that one.
TEST_F(BrowserPrefTest, EachFlagGoesToItsBit)
{
    using Word = uint32_t* (*)(TBrowserPrefTargets&);
    // Several rows share a word, such as 64 and 105 in the page maker's flags, so a step that
    // wrote the whole word instead of its bit would be caught.
    const struct {
        int32_t fIndex;
        Word fWord;
        uint32_t fBit;
        bool fSetByZero;
    } rows[] = {
        {135, [](TBrowserPrefTargets& t) { return &t.fStreams.fFlags; }, THTTPSTREAM_USE_PROXY, false},
        {133, [](TBrowserPrefTargets& t) { return &t.fStreams.fFlags; }, THTTPSTREAM_HTTP11_OVER_PROXY, false},
        {121, [](TBrowserPrefTargets& t) { return &t.fStreams.fFlags; }, THTTPSTREAM_FLAG_10, false},
        {65, [](TBrowserPrefTargets& t) { return &t.fParserSettings; }, 0x1, false},
        {41, [](TBrowserPrefTargets& t) { return &t.fExtension.fBits; }, 0x1, false},
        {132, [](TBrowserPrefTargets& t) { return &t.fSchemeRegistry; }, 0x1, false},
        {75, [](TBrowserPrefTargets& t) { return &t.fMultiContent; }, 0x1, false},
        {64, [](TBrowserPrefTargets& t) { return &t.fPageMaker.fFlags; }, 0x10, false},
        {105, [](TBrowserPrefTargets& t) { return &t.fPageMaker.fFlags; }, 0x20, false},
    };
    for (const auto& r : rows)
        for (const int32_t value : {1, 0, 1}) {
            TBrowserPrefTargets expected;
            std::memcpy(&expected, &Targets(), sizeof expected);
            // This points into the expected copy, not into the live parts. With fSetByZero false,
            // 1 adds the bit and 0 takes it out.
            uint32_t* word = r.fWord(expected);
            *word = (value != 0) != r.fSetByZero ? *word | r.fBit : *word & ~r.fBit;
            Apply({{r.fIndex, value}});
            EXPECT_EQ(std::memcmp(&expected, &Targets(), sizeof expected), 0) << r.fIndex << "=" << value;
        }
}

// The texts a part is handed are the copy's own.
TEST_F(BrowserPrefTest, EachTextGoesToItsPart)
{
    using Slot = TString* (*)(TBrowserPrefTargets&);
    const struct {
        int32_t fIndex;
        Slot fSlot;
    } rows[] = {
        {29, [](TBrowserPrefTargets& t) { return &t.fDepot.fImageTexts[0]; }},
        {136, [](TBrowserPrefTargets& t) { return &t.fDepot.fImageTexts[1]; }},
        {98, [](TBrowserPrefTargets& t) { return &t.fExtension.fTexts[0]; }},
        {99, [](TBrowserPrefTargets& t) { return &t.fExtension.fTexts[1]; }},
        {TBROWSER_PREF_USER_AGENT, [](TBrowserPrefTargets& t) { return &t.fStreams.fUserAgent; }},
    };
    for (const auto& r : rows) {
        const std::string text = "text " + std::to_string(r.fIndex);
        Apply({}, {{r.fIndex, text.c_str()}});
        EXPECT_EQ(Text(*r.fSlot(Targets())), text) << r.fIndex;
        // The handles themselves are compared, not only the characters: the part shares the copy's
        // text. When the copy replaces a text, the part has to be given the new handle as well.
        EXPECT_EQ(*r.fSlot(Targets()), TBrowser_GetPrefText(&fBrowser, r.fIndex)) << r.fIndex;
    }
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, tova_false);
    // Collects the assertions that the two refused calls raise, so their messages can be checked
    // below.
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TBrowserPrefSet_SetText(&set, 24, "53"));
    EXPECT_EQ(set.fSet[24], 0) << "an integer index takes no text";
    // No result is looked at here; the refusal shows in the mark, which stays 0.
    TBrowserPrefSet_SetInteger(&set, 25, 1);
    EXPECT_EQ(set.fSet[25], 0) << "a text index takes no integer";
    EXPECT_TRUE(asserts.Saw("a text preference"));
    EXPECT_TRUE(asserts.Saw("an integer preference"));
    TBrowserPrefSet_Finalize(&set);
}

// The default set holds the table's value at every integer index.
TEST_F(BrowserPrefTest, TheDefaultValues)
{
    // Twenty values a row, so an index is 20 * row + column, both counted from 0: 124 is row 6,
    // column 4, and holds 0x7FFFFFFF.
    const int32_t kTable[TBROWSER_PREF_COUNT] = {
        0, 0, 1, -1, -1, 0, -1, 800, 1500, 0, 0, 0, 0, 0, 128, -1, 4096, 0, 15, 10,
        100, 0, 10, 2, 53, 0, 5000, 0, -1, 0, -1, 0, 0, 1, 1, 10, 100, 100, 1, 1,
        1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 20000, -1, -1, 80, 20000, 20000, 443, 1, 1, -1,
        256, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 10, 0, 256, -1, 10, 10,
        -1, 0, 0, 4096, -1, -1, -1, -1, 30, -1, -1, 4, -1, 1000, 100, -1, -1, 4, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 100, 1, 0, 0, 1, 8080, 8080, 0, 0, 1, 0, 7, 0,
        1, 1, 1, 1, 0x7FFFFFFF, 0, 0, 1, 0, 256, 20, 4, 0, 0, 0, 0, 0, 0, 0, 60,
        82, 100, 0, 0, 1};
    TBrowserPrefSet set;
    // The set is not initialized before this call, so SetDefault has to fill it completely by
    // itself. Text indexes such as 25 and 27 are compared as well and read 0.
    TBrowserPrefSet_SetDefault(&set);
    for (int32_t i = 0; i < TBROWSER_PREF_COUNT; ++i)
        EXPECT_EQ(set.fValue[i].fInteger, kTable[i]) << i;
    TBrowserPrefSet_Finalize(&set);
}

// Each of preferences 12, 11, 9 and 10 alone reaches its word of the HTML
// page maker's class (11 to 14), and the other words keep their values.
TEST_F(BrowserPrefTest, LayoutPreferencesReachTheHTMLPageMakersClass)
{
    // The order is crossed: 12 and 11 feed words 11 and 12, while 9 and 10 feed 13 and 14.
    const struct {
        int32_t fIndex;
        int32_t fWord;
    } rows[] = {{12, 11}, {11, 12}, {9, 13}, {10, 14}};
    THTMLPageMakerClass* cls = TBrowser_HTMLPageMakerClass();
    int32_t value = 7100;
    for (const auto& r : rows) {
        int32_t before[TOVA_PAGEMAKER_LAYOUT_VALUES];
        // Taken anew for each row, as the class keeps what the earlier rows wrote.
        std::memcpy(before, cls->fLayoutValues, sizeof before);
        Apply({{r.fIndex, ++value}});
        for (int32_t w = 0; w < TOVA_PAGEMAKER_LAYOUT_VALUES; ++w) {
            // Turns an array position into the class's word number; position 0 is word 11.
            const int32_t word = TOVA_PAGEMAKER_WORD_FIRST_VALUE + w;
            if (word == r.fWord) {
                EXPECT_EQ(cls->fLayoutValues[w], value) << r.fIndex;
            } else if (word > 14) {
                // Words above 14 lie outside the four these preferences write, so they must equal
                // the snapshot.
                EXPECT_EQ(cls->fLayoutValues[w], before[w]) << r.fIndex << " word " << word;
            }
        }
    }
    // The class outlives the fixture's browser, so its four words are set back to 0 for the tests
    // that follow.
    const int32_t defaults[4] = {0, 0, 0, 0};
    THTMLPageMaker_SetPreferenceValues(cls, defaults);
}

}  // namespace
