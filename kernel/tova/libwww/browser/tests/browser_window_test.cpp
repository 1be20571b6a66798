// Browser windows' progress counting and figures, the preferences and the pane's magnification.
#include <cstring>
#include <utility>
#include <vector>

#include "tova/libinet/http/tests/tova_fake_dns.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/tests/tova_url_test_support.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/depot/tova_page_save.h"

namespace {

// Covers the window's load counting and progress figures, the preferences and where their values
// end up, and the pane's magnification. The preference tests fill a TBrowserPrefSet, push it with
// TBrowser_SetPref and then read the object that has to obey it: the stream class, the cookie
// store, the cache, the layout class or a decoded picture. The progress tests count loads in and
// out and compare the queued notices, which TakeNotices turns into pairs, so the queue must be
// emptied before the step under test. A few tests work on plain structures without a browser.
class BrowserWindowTest : public BrowserWithWindowTest {
protected:
    // The queued notices as (code, state), oldest first; the queue is emptied.
    std::vector<std::pair<int32_t, int32_t>> TakeNotices()
    {
        std::vector<std::pair<int32_t, int32_t>> notices;
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            // A progress notice carries the window's figures: its percentage stands for them.
            notices.emplace_back(command.fType, command.fType == TOVA_BROWSER_CMD_PROGRESSINFO
                                                    ? command.u.fProgressInfo.fFigures.fPercentage
                                                    : command.fState);
            // Each command taken is tidied here, after the two numbers have been copied out of it.
            TBrowserCommand_Tidy(&command);
        }
        return notices;
    }

};

TEST(BrowserProgressFigures, PercentageKeepsLargePagesInRange)
{
    struct Row {
        const char* name;
        int32_t announced, received, length, unannounced, unannouncedReceived;
        int32_t percentage;
    };
    // The results fit 99 * received / length rounded down: 500000 of 1000000 is 49.5 and gives 49,
    // and a full page gives 99, which leaves 100 for the real end of loading. In the third row
    // 2000000000 * 99 is far beyond 32 bits, so a 32-bit product would spoil it. One unannounced
    // load beside one announced halves 99 to 49.
    const Row rows[] = {
        {"half of a million", 1, 500000, 1000000, 0, 0, 49},
        {"all of a million is still 99", 1, 1000000, 1000000, 0, 0, 99},
        {"near the 32-bit limit", 2, 2000000000, 2100000000, 0, 0, 94},
        {"unannounced specs halve it", 1, 1000, 1000, 1, 0, 49},
        {"only unannounced bytes", 0, 0, 0, 1, 10, 1},
        {"nothing yet", 0, 0, 0, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Zeroed first, so that the row's five numbers are the only input.
        TBrowserProgress progress{};
        progress.fAnnouncedCount = row.announced;
        progress.fAnnouncedReceived = row.received;
        progress.fAnnouncedLength = row.length;
        progress.fUnannouncedCount = row.unannounced;
        progress.fUnannouncedReceived = row.unannouncedReceived;
        EXPECT_EQ(TBrowserWindow_ProgressPercentage(&progress), row.percentage);
    }
}

TEST(BrowserProgressFigures, SpecsAreCountedOnceAndLargeSumsStopAtTheLargest)
{
    TContentCoreSpec cores[3]{};
    TContentSpec specs[3]{};
    // The third length, -1, stands for a load whose length was not announced, and it goes to the
    // unannounced count.
    const int32_t announced[3] = {1500000000, 1500000000, -1};
    for (int32_t i = 0; i < 3; ++i) {
        cores[i].fEntityLength = announced[i];
        cores[i].fCurrentLength = 1000000000;
        specs[i].fCoreSpec = &cores[i];
        specs[i].fSendTotal = 2000000000;
    }
    TBrowserProgress progress{};
    for (TContentSpec& spec : specs)
        TBrowserWindow_CountSpec(&progress, &spec);
    // The first spec is offered a second time and must leave every figure as it was.
    TBrowserWindow_CountSpec(&progress, &specs[0]);
    EXPECT_EQ(progress.fAnnouncedCount, 2) << "a counted load is not counted again";
    EXPECT_EQ(progress.fUnannouncedCount, 1);
    // 1500000000 twice is 3000000000, above INT32_MAX, so the sum stops there and does not wrap to
    // a negative length.
    EXPECT_EQ(progress.fAnnouncedLength, INT32_MAX);
    // Only the two announced loads add their 1000000000 here, and the sum still fits. The send
    // totals of the three would come to 6000000000 and are held at INT32_MAX.
    EXPECT_EQ(progress.fAnnouncedReceived, 2000000000);
    EXPECT_EQ(progress.fSendTotal, INT32_MAX);
    // Even with a capped length the percentage has to stay within 0 to 99.
    const int32_t percentage = TBrowserWindow_ProgressPercentage(&progress);
    EXPECT_GE(percentage, 0);
    EXPECT_LE(percentage, 99);
}

TEST_F(BrowserWindowTest, LoadingStartsAndEndsWithDocumentAndProgressNotices)
{
    fBrowser.fBrowserFlag |= TOVA_BROWSER_FLAG_NOTIFY_WINDOWPROGRESSINFO;
    // Notices from setting up the window would otherwise lead the lists compared below.
    TakeNotices();
    TBrowserPane* pane = &fWindow->fRootPane;
    TBrowserWindow_CountDocumentProgress(fWindow, 1, pane, nullptr, 0);
    // The inclusion is counted while the document already is, so it adds no notice of its own: the
    // two expected below are the document's.
    TBrowserWindow_CountDocumentProgress(fWindow, 1, pane, nullptr, kCountProgress_Inclusion);
    EXPECT_EQ(fWindow->fProgress.fPercentage, 0);
    using Notices = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(TakeNotices(), (Notices{{TOVA_BROWSER_CMD_DOCPROGRESS, 0}, {TOVA_BROWSER_CMD_PROGRESSINFO, 0}}));
    // The document still counts, so the end of the inclusion is not the end of loading and stays
    // silent.
    TBrowserWindow_CountDocumentProgress(fWindow, -1, pane, nullptr, kCountProgress_Inclusion);
    EXPECT_TRUE(TakeNotices().empty());
    TBrowserWindow_CountDocumentProgress(fWindow, -1, pane, nullptr, 0);
    // The order turns round at the end. The figures reach 100 first and the document notice closes
    // with state 2, whereas at the start the document notice with state 0 came first.
    EXPECT_EQ(TakeNotices(), (Notices{{TOVA_BROWSER_CMD_PROGRESSINFO, 100}, {TOVA_BROWSER_CMD_DOCPROGRESS, 2}}));
    EXPECT_EQ(fWindow->fProgress.fPercentage, 100);
    EXPECT_EQ(fWindow->fProgress.fFlags, 7);

    // Without the host asking for figures only the document notices come.
    fBrowser.fBrowserFlag &= ~TOVA_BROWSER_FLAG_NOTIFY_WINDOWPROGRESSINFO;
    // The same pair of calls with the flag off leaves the two document notices and no figures.
    TBrowserWindow_CountDocumentProgress(fWindow, 1, pane, nullptr, 0);
    TBrowserWindow_CountDocumentProgress(fWindow, -1, pane, nullptr, 0);
    EXPECT_EQ(TakeNotices(), (Notices{{TOVA_BROWSER_CMD_DOCPROGRESS, 0}, {TOVA_BROWSER_CMD_DOCPROGRESS, 2}}));

    // The collector must be in place before the call below, which counts out one load more than
    // was counted in.
    TovaExpectAsserts asserts;
    TBrowserWindow_CountDocumentProgress(fWindow, -1, pane, nullptr, 0);
    EXPECT_TRUE(asserts.Saw("self->fDocumentProgressCount >= 0"));
    // The count is held at 0 after the assertion, so a later load starts from a sound figure.
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);
    TakeNotices();
}

// A load that ends in an error tells the host which URL failed and who asked
// for it; an inclusion's failure tells it only while the browser reports
// inclusions' errors (preference 131), a load counted out quietly never.
TEST_F(BrowserWindowTest, AFailedLoadCountedOutNamesItsURLInTheLoadError)
{
    TBrowserPane* root = &fWindow->fRootPane;
    struct Row {
        const char* name;
        int32_t flags;
        int32_t reportInclusions;
        bool notice;
    };
    // The quiet flag wins over everything, even over the preference. The inclusion flag silences a
    // failure only while preference 131 is 0, and being passed on changes neither rule.
    const Row rows[] = {
        {"a document", 0, 0, true},
        {"a document passed on with its error", kCountProgress_Passed, 0, true},
        {"an inclusion", kCountProgress_Inclusion, 0, false},
        {"asked to be quiet", kCountProgress_NoError, 0, false},
        {"an inclusion while they are reported", kCountProgress_Inclusion, 1, true},
        {"an inclusion passed on while they are reported", kCountProgress_Inclusion | kCountProgress_Passed, 1, true},
        {"an inclusion asked to be quiet", kCountProgress_Inclusion | kCountProgress_NoError, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A set is initialized, filled, pushed and finalized within the row; the browser goes on
        // with the value after the set is gone.
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 131, row.reportInclusions));
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
        TContent* content = nullptr;
        ASSERT_EQ(NewWritingContent("http://h/failed", 10, &content, 0, &fBrowser.fContentClass), TOVA_E_OK);
        // The request's origin bits are replaced by 0x5000, a value the notice has to repeat
        // below.
        content->fRequestFlag = (content->fRequestFlag & ~TOVA_CONTENT_BY_MASK) | 0x5000u;
        // The failure is written straight into the content's spec, so no network is needed to get
        // the code and the status.
        content->fContentSpec->fErrorCode = -600;
        content->fContentSpec->fStatusCode = 404;
        TakeNotices();
        // Counted in and out with the same flags, so the window's counts are even again when the
        // next row starts.
        TBrowserWindow_CountDocumentProgress(fWindow, 1, root, content, row.flags);
        TBrowserWindow_CountDocumentProgress(fWindow, -1, root, content, row.flags);
        std::vector<TBrowserCommand> errors;
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            // A load error is kept untidied, because its message and URL are read below. The
            // others can be tidied at once.
            if (command.fType == TOVA_BROWSER_CMD_LOADERROR)
                errors.push_back(command);
            else
                TBrowserCommand_Tidy(&command);
        }
        // An assertion on the exact number also catches a notice that is sent twice.
        ASSERT_EQ(errors.size(), row.notice ? 1u : 0u);
        for (TBrowserCommand& error : errors) {
            EXPECT_EQ(error.fErrorCode, -600);
            EXPECT_EQ(error.u.fLoadError.fStatus, 404);
            EXPECT_STREQ(error.fMessage, "http://h/failed");
            ASSERT_TRUE(error.fURL);
            EXPECT_EQ(TFixedString_Length(error.fURL), 15);
            EXPECT_EQ(error.fByFlags, 0x5000u);
            // The notice passes on only the two lowest bits of the count flags.
            EXPECT_EQ(error.u.fLoadError.fValue, row.flags & 0x3);
            TBrowserCommand_Tidy(&error);
        }
        // The content goes last, after the commands that report on it have been read and tidied.
        TContent_Delete(content);
    }
}

// A window with a page-size limit stops what it loads once more than the
// limit has arrived: one error notice of kind 4, the loading content cut.
TEST_F(BrowserWindowTest, APageBeyondTheSizeLimitIsStoppedOnce)
{
    TBrowserPane* root = &fWindow->fRootPane;
    TContent* content = nullptr;
    ASSERT_EQ(NewWritingContent("http://h/big", 10, &content, 0, &fBrowser.fContentClass), TOVA_E_OK);
    // The arrived length is set by hand through the core spec below, so it has to exist.
    ASSERT_NE(content->fContentSpec->fCoreSpec, nullptr);
    root->fPage.fFlags |= TOVA_PANE_ABORT;  // as a load that starts sets it
    TBrowserPane_SetContent(root, content);
    fWindow->fMaxPageSize = 100;
    fWindow->fWindowFlags |= 0x10;  // a document is being read
    // Returns the kinds of the error notices and throws the other commands away, so each call also
    // empties the queue for the next step.
    auto errorKinds = [this] {
        std::vector<int32_t> kinds;
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            if (command.fType == TOVA_BROWSER_CMD_ERRORNOTICE)
                kinds.push_back(command.fNoticeKind);
            TBrowserCommand_Tidy(&command);
        }
        return kinds;
    };
    (void)errorKinds();
    // Exactly the limit of 100 bytes: no notice, and the content stays the pane's next one.
    content->fContentSpec->fCoreSpec->fCurrentLength = 100;
    EXPECT_TRUE(TBrowserWindow_UpdateProgress(fWindow));
    EXPECT_TRUE(errorKinds().empty()) << "the limit itself is allowed";
    EXPECT_EQ(root->fNextContent, content);
    // One byte more is the first length beyond the limit.
    content->fContentSpec->fCoreSpec->fCurrentLength = 101;
    EXPECT_TRUE(TBrowserWindow_UpdateProgress(fWindow));
    EXPECT_EQ(errorKinds(), std::vector<int32_t>{4});
    // The document is cut, not dropped: done for its readers at the limit,
    // and a stop leaves it to be shown.
    ASSERT_EQ(root->fNextContent, content);
    // Stopping the window after the cut must not take the shortened document away from the pane.
    TBrowser_WindowAbort(&fBrowser, fWindow);
    ASSERT_EQ(root->fNextContent, content);
    EXPECT_EQ(TContent_CheckDone(content), uint32_t(TOVA_CONTENT_DONE));
    // The content ends at the limit of 100 and not at the 101 that had arrived.
    EXPECT_EQ(TContent_CurrentLength(content), 100);
    // The limit is still in force and the window is updated again, but the notice of kind 4 came
    // once and does not return.
    EXPECT_TRUE(TBrowserWindow_UpdateProgress(fWindow));
    EXPECT_TRUE(errorKinds().empty()) << "a stopped window is not stopped again";
    // The reading flag was set by hand above, so it is cleared by hand before the window is taken
    // down.
    fWindow->fWindowFlags &= ~0x10u;
}

TEST_F(BrowserWindowTest, CreationAppliesEveryDefault)
{
    struct Row {
        int32_t id;
        int32_t value;
    };
    // Pairs of preference number and value in a browser whose preferences nobody has set yet.
    const Row rows[] = {{2, 1},     {7, 800},   {8, 1500}, {15, 128},   {19, 15},   {25, 53},   {58, 20000},
                        {62, 80},   {65, 443},  {66, 1},   {71, 256},   {88, 256},  {103, 4},   {109, -1},
                        {147, 6},   {149, 200}, {154, 0x7FFFFFFF},     {159, 256}, {170, 60},  {175, 1}};
    for (const Row& row : rows)
        EXPECT_EQ(TBrowser_PrefInteger(&fBrowser, row.id), row.value) << row.id;
    // Without a value these two read as 0, which a caller cannot tell from a preference set to 0.
    for (int32_t unset : {79, 84})
        EXPECT_EQ(TBrowser_PrefInteger(&fBrowser, unset), 0) << unset;
    // For a text, -1 means that no string is held. A string that is held gives its length.
    for (int32_t text : {26, 31, 125, 129, 142, 155})
        EXPECT_EQ(TBrowser_PrefText(&fBrowser, text, nullptr, 0), -1) << text << " holds no string";
    // The defaults must also have reached the network settings, not just the table the reads above
    // look in.
    EXPECT_EQ(fBrowser.fNet.fStreamCount, 4);
    EXPECT_EQ(fBrowser.fNet.fSSLFlags, 6);
    EXPECT_EQ(fBrowser.fNet.fChannelFlags & 0x38u, 0x38u) << "referrers, the channel option and cookies on";
}

TEST_F(BrowserWindowTest, OutOfRangeValuesAreIgnoredAndTheOthersPushedOn)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    // One set mixes values out of range with a good one. Magnification 0, 5 streams and -1 for
    // preference 40 are dropped one by one, while switching the file scheme off still takes
    // effect.
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_Magnification, 0));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_MaxStreams, 5));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 40, -1));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_FileSchemeOff, 1));
    TBrowser_SetPref(&fBrowser, &set);
    EXPECT_EQ(TBrowser_PrefInteger(&fBrowser, kBrowserPref_Magnification), 256);
    EXPECT_EQ(TBrowser_PrefInteger(&fBrowser, 40), 150);
    EXPECT_EQ(fBrowser.fNet.fStreamCount, 4) << "5 streams keep the previous count";
    // The channel's pool is checked beside the browser's own figure, because the pool is what
    // limits the connections.
    EXPECT_EQ(fBrowser.fHTTPChannel->fStreamClass.fPool.fMaxStreams, 4);
    // With the file scheme off, no channel is found for scheme 2. It comes back when the
    // preference returns to 0 further down.
    EXPECT_EQ(TContentClass_FindChannel(&fBrowser.fContentClass, tova_handle_nil, 2), nullptr);

    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_MaxStreams, 3));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_FileSchemeOff, 0));
    // The set still holds the bad values from before. They are pushed again with the good ones and
    // ignored again.
    TBrowser_SetPref(&fBrowser, &set);
    EXPECT_EQ(fBrowser.fNet.fStreamCount, 3);
    EXPECT_EQ(fBrowser.fHTTPChannel->fStreamClass.fPool.fMaxStreams, 3) << "the channel runs three connections";
    // One connection is the least; none keeps the count in force.
    for (const auto& [given, runs] : {std::pair{0, 3}, std::pair{1, 1}}) {
        // The count in force is 3 when the loop starts, so 0 leaves 3 and 1 then brings it down to
        // 1.
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_MaxStreams, given));
        TBrowser_SetPref(&fBrowser, &set);
        EXPECT_EQ(fBrowser.fHTTPChannel->fStreamClass.fPool.fMaxStreams, runs) << given;
    }
    EXPECT_EQ(TContentClass_FindChannel(&fBrowser.fContentClass, tova_handle_nil, 2), TBrowser_SecondChannel(&fBrowser));

    // A text marked with no string drops the browser's copy.
    TBrowserPrefSet texts;
    TBrowserPrefSet_Initialize(&texts, 0);
    ASSERT_TRUE(TBrowserPrefSet_SetText(&texts, 129, "local"));
    TBrowser_SetPref(&fBrowser, &texts);
    // With a null buffer the call only reports the length, 5 for "local".
    EXPECT_EQ(TBrowser_PrefText(&fBrowser, 129, nullptr, 0), 5);
    TBrowserPrefSet_Finalize(&texts);
    TBrowserPrefSet_Initialize(&texts, 0);
    // Raising the flag without giving a text says that the preference is set, but to no string.
    // That differs from a set which does not mention it and so leaves the browser's copy alone.
    texts.fFlags[129] = 1;
    TBrowser_SetPref(&fBrowser, &texts);
    EXPECT_EQ(TBrowser_PrefText(&fBrowser, 129, nullptr, 0), -1);
    TBrowserPrefSet_Finalize(&texts);
    // The first set served several pushes, so it is finalized only here.
    TBrowserPrefSet_Finalize(&set);
}

TEST_F(BrowserWindowTest, TheProxyPreferencesDecideWhichRequestsGoThroughTheProxy)
{
    HTTPStreamClass* streams = &fBrowser.fHTTPChannel->fStreamClass;
    // Asks the stream class itself and not the preferences, so the answer is the one a request
    // would get.
    const auto uses = [&](const char* host) {
        return HTTPStream_UsesProxy(streams, host, int32_t(std::strlen(host)), "", 0) != 0;
    };
    struct Row {
        const char* name;
        int32_t use;
        const char* host;
        int32_t httpPort;
        bool viaProxy;  // a request to www.example.test
    };
    // The proxy is used only in the first row. The second turns the switch off, and the last keeps
    // switch and host but gives port 0.
    const Row rows[] = {
        {"switched on with a host", 1, "proxy.test", 8081, true},
        {"switched off", 0, "proxy.test", 8081, false},
        {"switched on without a host", 1, "", 8081, false},
        {"switched on with no port", 1, "proxy.test", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        // 166 is the switch, 140 the port for plain requests, 141 the one for secure requests, and
        // 129 the list of hosts reached directly.
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 166, row.use));
        ASSERT_TRUE(TBrowserPrefSet_SetText(&set, kBrowserPref_ProxyHost, row.host));
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 140, row.httpPort));
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 141, 8443));
        ASSERT_TRUE(TBrowserPrefSet_SetText(&set, 129, "local.test"));
        // HTTP/1.1 through the proxy goes along with the switch in these rows.
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 163, row.use));
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
        // This flag follows preference 163 alone. It is set in the last row too, although no
        // request goes through the proxy there.
        EXPECT_EQ((streams->fFlags & TOVA_HTTP_CLASS_PROXY_HTTP11) != 0, row.use != 0);
        EXPECT_EQ(uses("www.example.test"), row.viaProxy);
        // "local.test" in the list also covers the host a.local.test. The first row is the telling
        // one, since in the others no host uses the proxy.
        EXPECT_FALSE(uses("a.local.test")) << "the no-proxy list holds";
        if (row.viaProxy) {
            EXPECT_EQ(streams->fProxyPort, 8081);
            EXPECT_EQ(streams->fProxySSLPort, 8443);
            TFixedString url = tova_handle_nil;
            // tova_true picks the secure port, so the URL ends in 8443 and not in 8081.
            ASSERT_EQ(HTTPStream_MakeProxyURL(streams, tova_true, &url), TOVA_E_OK);
            {
                // The inner block ends the lock before the string is deleted.
                TovaLocked<const char, TFixedString> text(url);
                EXPECT_EQ(std::string(text.get() + TOVA_FIXEDSTRING_TEXT, size_t(TFixedString_Length(url))),
                          "http://proxy.test:8443");
            }
            (void)TFixedString_Delete(url);
        }
    }
}

TEST_F(BrowserWindowTest, NetworkValuesReachTheHTTPSide)
{
    HTTPStreamClass* streams = &fBrowser.fHTTPChannel->fStreamClass;
    // Reads the stream class's handle anew at each call, because a push of preferences may put
    // another string there.
    auto agent = [&] {
        TovaLocked<const char, TFixedString> text(streams->fUserAgent);
        return std::string(text.get() + TOVA_FIXEDSTRING_TEXT, size_t(TFixedString_Length(streams->fUserAgent)));
    };
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    // 26 and 28 are the two name servers, 25 their port, 24 the retries and 27 the interval
    // between them. 61 limits the streams of the channel, and 90 the cookies of one domain.
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, 26, "192.0.2.1"));
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, 28, "192.0.2.2"));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 25, 5353));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 24, 3));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 27, 700));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 61, 2));
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, kBrowserPref_UserAgent, "Handset/1.0"));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 90, 5));
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    // A reference, so the check after the second push sees the store as it is then.
    const THTTPCookieStore& cookies = streams->fCookieStore;
    // Only the limit per domain was set to 5. The other two are passed with it and must arrive as
    // 1000 and 4096, not as zeros.
    EXPECT_EQ(cookies.fMaxTotalCookies, 1000) << "the three limits go together";
    EXPECT_EQ(cookies.fMaxCookiesPerDomain, 5);
    EXPECT_EQ(cookies.fMaxLenPerCookie, 4096);
    EXPECT_EQ(FakeDNS::Told().fPrimary, "192.0.2.1");
    EXPECT_EQ(FakeDNS::Told().fSecondary, "192.0.2.2");
    EXPECT_EQ(FakeDNS::Told().fPort, 5353);
    EXPECT_EQ(FakeDNS::Told().fMaxRetry, 3);
    EXPECT_EQ(FakeDNS::Told().fRetryInterval, 700);
    EXPECT_EQ(fBrowser.fHTTPChannel->fStreamLimit, 2);
    EXPECT_EQ(agent(), "Handset/1.0");

    // A primary that does not parse goes as none, the secondary still with it;
    // a user agent marked with none keeps the one in force.
    TBrowserPrefSet_Initialize(&set, 0);
    // A host name is no address, so it does not parse as one.
    ASSERT_TRUE(TBrowserPrefSet_SetText(&set, 26, "dns.example"));
    set.fFlags[kBrowserPref_UserAgent] = 1;
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 95, 0));
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    EXPECT_EQ(cookies.fMaxLenPerCookie, 4096) << "a limit of 0 leaves the store's";
    EXPECT_EQ(FakeDNS::Told().fPrimary, "");
    // This set did not mention the secondary. The browser passes on the one it kept from the first
    // push.
    EXPECT_EQ(FakeDNS::Told().fSecondary, "192.0.2.2");
    EXPECT_EQ(agent(), "Handset/1.0");

    // The cache limits go together; one never set leaves the cache's own.
    const THTTPCache& cache = fBrowser.fHTTPChannel->fCache;
    // Remembered before the push, to show that a limit this test leaves alone is not overwritten.
    const int32_t l2Entries = cache.fL2.fBase.fLimitEntries;
    TBrowserPrefSet_Initialize(&set, 0);
    // 80 bounds the number of entries, 81 their total size and 79 the size of a single content.
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 80, 30));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 81, 64000));
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 79, 8000));
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    EXPECT_EQ(cache.fL1.fBase.fLimitEntries, 30);
    EXPECT_EQ(cache.fL1.fBase.fLimitTotalSize, 64000);
    EXPECT_EQ(cache.fL1.fBase.fLimitContentSize, 8000);
    EXPECT_EQ(cache.fL2.fBase.fLimitEntries, l2Entries);
}

// The image limit bounds how often the page's animated pictures play; a
// negative one is no bound, as the picture's own count is.
TEST_F(BrowserWindowTest, TheImageLimitBoundsTheLoopsOfAnimatedPictures)
{
    struct Row {
        const char* name;
        int32_t limit;    // preference 3
        int32_t repeats;  // the picture's loop block: it plays once more than it repeats
        int32_t loops;
    };
    // A repeat count of 0 makes the picture endless, and so does a loop count of 0 in the result.
    // Five repeats are six plays, which a bound of 2 cuts to 2. One repeat is two plays, which
    // stay under a bound of 3.
    const Row rows[] = {
        {"no bound: an endless picture stays endless", -1, 0, 0},
        {"an endless picture plays twice", 2, 0, 2},
        {"more plays than the bound are cut", 2, 5, 2},
        {"fewer plays stay", 3, 1, 2},
        {"another negative bound is none", -7, 0, 0},
        {"a bound of 0 is passed on: the decoder makes it endless", 0, 5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The preference is set before the picture is decoded, since the loop count is read from
        // the decoded image.
        SetIntegerPref(&fBrowser, 3, row.limit);
        const Bytes gif = Gif(4, 4, 2, row.repeats);
        const TWWWImage image = TBrowser_DecodeWholeImage(&fBrowser, TOVA_MIMEID_GIF, gif.data(), int32_t(gif.size()));
        ASSERT_TRUE(image);
        EXPECT_EQ(TWWWImage_Loops(image), row.loops);
        TWWWImage_Delete(image);
    }
}

// The two stay times are the formatting slices of every page's layout, in
// the background (39) and in the foreground (40).
TEST_F(BrowserWindowTest, TheStayTimesBecomeTheLayoutsSlices)
{
    const TPageEditorClass& editor = fBrowser.fPageClasses->fEditorClass;
    // Both slices start at 150, so each change below is seen against a known value.
    EXPECT_EQ(editor.fEditorMaxStayTimeBG, 150);
    EXPECT_EQ(editor.fEditorMaxStayTimeFG, 150);
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 39, 40));
    // 0 is accepted as a slice, so the lowest valid value is 0 and not 1.
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 40, 0));
    TBrowser_SetPref(&fBrowser, &set);
    EXPECT_EQ(editor.fEditorMaxStayTimeBG, 40);
    EXPECT_EQ(editor.fEditorMaxStayTimeFG, 0);
    // The same set is used again, with preference 40 still at 0. Only the negative value for 39 is
    // new, and the background slice keeps its 40.
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 39, -1));
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    EXPECT_EQ(editor.fEditorMaxStayTimeBG, 40) << "a negative stay is ignored";
}

// The three time-out preferences become the waits of every stream made after
// them (connect, response, request); a negative one is no time-out.
TEST_F(BrowserWindowTest, TheTimeOutPreferencesBecomeTheWaitsOfNewStreams)
{
    HTTPStreamClass* streams = &fBrowser.fHTTPChannel->fStreamClass;
    struct Row {
        int32_t connect, response, request;
    };
    // The rows use different numbers in the three places, so that two swapped waits would show. -1
    // stands once at the connection and once at the request, and it must arrive unchanged.
    for (const Row& row : {Row{1500, 20000, 20000}, Row{20000, 700, -1}, Row{-1, 3000, 4500}}) {
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 58, row.connect));
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 63, row.response));
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 64, row.request));
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
        // A new stream is made after each push, because a stream takes its waits when it is made.
        THTTPStream* stream = HTTPStream_New(streams);
        ASSERT_NE(stream, nullptr);
        // The array holds connect, response and request in that order, for preferences 58, 63 and
        // 64.
        EXPECT_EQ(stream->fTimeout[0], row.connect);
        EXPECT_EQ(stream->fTimeout[1], row.response);
        EXPECT_EQ(stream->fTimeout[2], row.request);
        THTTPStream_Delete(stream);
    }
}

// The two URL preferences switch how the pages' links are made: 162 builds
// http: URLs in UTF-8, 165 gives their host names the ASCII-compatible form.
TEST_F(BrowserWindowTest, TheURLPreferencesDecideHowLinksAreMade)
{
    struct Row {
        int32_t utf8, idn;
        const char* sjisPath;  // "http://h/" and HIRAGANA A in Shift_JIS
        const char* host;      // "http://B\xC3\xBCcher.example/" in UTF-8
    };
    // HIRAGANA A is E3 81 82 in UTF-8 and 82 A0 in Shift_JIS, so the escapes show which charset
    // the path was built in. Each preference is switched on alone, and a last row has both off:
    // 162 changes the path and leaves the host, 165 does the reverse.
    const Row rows[] = {
        {1, 0, "http://h/%E3%81%82", "http://b%C3%BCcher.example/"},
        {0, 1, "http://h/%82%A0", "http://xn--bcher-kva.example/"},
        {0, 0, "http://h/%82%A0", "http://b%C3%BCcher.example/"},
    };
    // The links are made with the browser's own scheme information, which is where the two
    // preferences have to take effect.
    const auto make = [&](const char* text, int32_t charset) {
        TURLString url = tova_handle_nil;
        EXPECT_EQ(URLString_MakeI18NAbsoluteURL(tova_handle_nil, text, int32_t(std::strlen(text)), charset, charset,
                                                &fBrowser.fURLSchemeInfo, &url, nullptr),
                  TOVA_E_OK);
        return Take(url);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.utf8 << row.idn);
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 162, row.utf8));
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 165, row.idn));
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
        EXPECT_EQ(make("http://h/\x82\xA0", TOVA_CHARSET_SHIFT_JIS), row.sjisPath);
        // The literal is split after \xBC because a hexadecimal escape runs on as long as
        // hexadecimal digits follow, and the c of "cher" is one.
        EXPECT_EQ(make("http://B\xC3\xBC" "cher.example/", TOVA_CHARSET_UTF_8), row.host);
    }
}

// The cookie mode decides what becomes of a cookie a server sends: asked
// about (the host answers a cookie dialog), taken, or dropped.
TEST_F(BrowserWindowTest, TheCookieModeDecidesWhetherACookieIsAskedAboutTakenOrDropped)
{
    HTTPStreamClass* streams = &fBrowser.fHTTPChannel->fStreamClass;
    struct Row {
        const char* name;
        int32_t mode;
        bool asked, taken;
    };
    const Row rows[] = {
        {"asked", 0, true, false},
        {"taken", 1, false, true},
        {"dropped", 2, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A cookie taken in an earlier row would make a later one look as if it had been taken
        // too.
        THTTPCookieStore_ClearEntries(&streams->fCookieStore);
        SetIntegerPref(&fBrowser, 22, row.mode);
        // Setting the preference may queue commands; after this, a dialog found below belongs to
        // the cookie.
        TakeNotices();
        const char url[] = "http://a.example/p";
        // 11 is the length of "k=v; path=/", and sizeof(url) - 1 leaves out the terminator.
        ASSERT_EQ(HTTPStream_SetCookieSS(streams, url, int32_t(sizeof(url) - 1), "k=v; path=/", 11), TOVA_E_OK);
        std::vector<std::string> asked;
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command)) {
            if (command.fType == TOVA_BROWSER_CMD_COOKIEDIALOG) {
                asked.emplace_back(command.fMessage);
                // The dialog carries the store along, so the host's answer needs no other way to
                // find it.
                EXPECT_EQ(command.u.fNotice.fRecord, &streams->fCookieStore) << "the reply stores into it";
            }
            TBrowserCommand_Tidy(&command);
        }
        // Comparing whole lists checks the number of dialogs as well as the URL they name.
        EXPECT_EQ(asked, row.asked ? std::vector<std::string>{url} : std::vector<std::string>{});
        int32_t length = 0;
        TString cookies = THTTPCookieStore_MakeCookiesString(&streams->fCookieStore, url, int32_t(sizeof(url) - 1),
                                                             tova_false, &length);
        // In the asking mode nothing is stored yet, because the dialog has not been answered. Only
        // the taking mode gives a cookie string here.
        EXPECT_EQ(length > 0, row.taken);
        // The string belongs to the caller and is freed here; without cookies there may be none.
        if (cookies)
            tova_std_vhandle_free(cookies);
    }
    THTTPCookieStore_ClearEntries(&streams->fCookieStore);
}

TEST_F(BrowserWindowTest, SourceCopiesStopAtTheBuffersEnd)
{
    ASSERT_TRUE(TBrowser_WindowSetLocationX(&fBrowser, fWindow, "http://a.example/", nullptr, 0, -1));
    TBrowserPane_SetContentType(fRoot, 0);  // the page is shown
    ASSERT_TRUE(TBrowserPane_SetSource(fRoot, "abcdef"));
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    // A size of 4 takes three characters and the terminator. The result is still 6, the length of
    // the whole source.
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, fRoot, fWindow, buffer, 4), 6);
    EXPECT_STREQ(buffer, "abc");
    // The buffer has 8 bytes, so a write past the given 4 would replace this x and not go
    // unnoticed.
    EXPECT_EQ(buffer[4], 'x') << "nothing past the given size";
    // With no buffer and size 0 the call just tells the length, which a caller can use to make
    // room first.
    EXPECT_EQ(TBrowser_WindowGetPaneSource(&fBrowser, fRoot, fWindow, nullptr, 0), 6);
    // A null source takes the text away from the pane again.
    ASSERT_TRUE(TBrowserPane_SetSource(fRoot, nullptr));
    TakeNotices();
}

TEST(BrowserPaneMagnification, ANonZeroLengthNeverBecomesZeroNorChangesSign)
{
    TBrowserPane pane{};
    pane.fPage.fMagFlags = 1;
    // 256 is a factor of one, so 128 halves a length when scaling and doubles it when unscaling.
    pane.fPage.fMagFactor[0] = 128;
    pane.fPage.fMagFactor[1] = 128;  // the text magnification works alike
    struct Row {
        int32_t length, scaled, unscaled;
    };
    // Half of 1 would round to 0, but the result is held at 1, and -1 stays -1 in the same way. 3
    // becomes 1 and unscales to 6. Doubling INT32_MAX stops at INT32_MAX and does not overflow.
    const Row rows[] = {{0, 0, 0}, {1, 1, 2}, {-1, -1, -2}, {3, 1, 6}, {INT32_MAX, INT32_MAX / 2, INT32_MAX}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        EXPECT_EQ(TBrowserPane_ScaleByMag(&pane, row.length), row.scaled);
        EXPECT_EQ(TBrowserPane_UnscaleByMag(&pane, row.length), row.unscaled);
        EXPECT_EQ(TBrowserPane_ScaleByTextMag(&pane, row.length), row.scaled);
        EXPECT_EQ(TBrowserPane_UnscaleByTextMag(&pane, row.length), row.unscaled);
    }
    // A pane without a factor scales by 1, never dividing by its zero.
    pane.fPage.fMagFactor[0] = 0;
    // With the factor at 0 both directions return the 7 they were given. Unscaling is the one that
    // divides by the factor, so it needs this rule most.
    EXPECT_EQ(TBrowserPane_ScaleByMag(&pane, 7), 7);
    EXPECT_EQ(TBrowserPane_UnscaleByMag(&pane, 7), 7);
}

}  // namespace
