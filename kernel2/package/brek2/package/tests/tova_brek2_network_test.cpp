// The operator network hooks: the proxy's date as the certificates' clock,
// the client-key block and its posting, site transitions, the PDF-format
// header and ranged requests.
#include <cstring>
#include <string>
#include <vector>

#include "package/brek2/package/tova_brek2_network.h"
#include "tova/libinet/http/tova_http_stream.h"
#include "package/brek2/package/tova_brek2_neighbours.h"
#include "package/brek2/package/tova_package_util.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_standin.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace {

using namespace tova2;

// The browser, window and pane are plain members wired together by hand, with no host behind them.
// A hook under test returns a code and may queue a command; the tests look at the command with
// Queued, then either run it or cancel it, so that the next check starts from an empty queue.
class Tova2Brek2NetworkTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        *TBrowser_BREK2_ProxyDate(&fBrowser) = {};
        // TBrowser_BREK2_CheckTransition is given just a pane, and its notices are expected in
        // this browser's queue, so the pane needs its window and the window its browser.
        fWindow.fBrowser = &fBrowser;
        fWindow.fRootPane = &fPane;
        fPane.fWindow = &fWindow;
    }
    void TearDown() override
    {
        // Commands a test left behind own memory. They are cancelled while the browser still
        // works, and the base class's tear-down comes last.
        const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
        TBrowser_CancelCommands(&fBrowser, &all);
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    int32_t Connect(const std::string& response)
    {
        return TBrowser_BREK2_ConnectResponse(&fBrowser, response.data(), int32_t(response.size()));
    }
    // A copy of the queued command, left in the queue.
    TBrowserCommand Queued(int32_t index)
    {
        TBrowserCommand command{};
        EXPECT_TRUE(TBrowser_CommandPeek(&fBrowser, index, &command));
        return command;
    }
    // A retry of either kind is refused with -184 and no dialog; a first
    // request posts the dialog command.
    void ExpectOneDialogAndRetriesRefused()
    {
        THTTPChannel channel{};
        const TFixedString url = FixedString_NewCS("http://a/private");
        // The two numbers after the channel mark the two kinds of retry. The queue is checked
        // after both, before the first request adds its command.
        EXPECT_EQ(TBrowser_BREK2_AuthPrompt(&fBrowser, &channel, 1, 0, "realm", "Basic", url, url, 0), -184);
        EXPECT_EQ(TBrowser_BREK2_AuthPrompt(&fBrowser, &channel, 0, 1, "realm", "Basic", url, url, 0), -184);
        EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
        EXPECT_EQ(TBrowser_BREK2_AuthPrompt(&fBrowser, &channel, 0, 0, "realm", "Basic", url, url, 0), 0);
        ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1);
        EXPECT_EQ(Queued(0).fCode, TOVA_BROWSER_CMD_AUTH);
        TFixedString_Delete(url);
    }
    // Runs the pending commands as the host would.
    void RunCommands()
    {
        // The first command is taken until none is left, rather than looping over a count read
        // beforehand, so commands queued by a reply are run too.
        while (TBrowser_CommandNum(&fBrowser) > 0) {
            TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, 0);
            const TBrowserReply reply{};
            TBrowser_ReplyToCommand(&fBrowser, command, &reply);
        }
    }
    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TBrowserPane fPane{};
};

TEST_F(Tova2Brek2NetworkTest, TheProxysDateIsTheCertificatesClockOnceItsCommandRan)
{
    EXPECT_EQ(Connect("HTTP/1.0 200 connection established\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n"), 0);
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1);
    EXPECT_EQ(Queued(0).fCode, TOVA_BREK2_CMD_PROXY_DATE);
    // The platform time is read before the certificate time, so "not earlier" holds even if
    // midnight falls between them. A clock still set to 1994 would fail the comparison.
    TTimeStamp platform{};
    ASSERT_TRUE(tova_time_current(&platform));
    TTimeStamp clock{};
    TBrowser_BREK2_CertificateTime(&clock, &fBrowser);
    EXPECT_GE(clock.day, platform.day) << "the platform clock until the command runs";

    RunCommands();
    // The return value 1 goes with a time taken from the proxy's date.
    EXPECT_EQ(TBrowser_BREK2_CertificateTime(&clock, &fBrowser), 1);
    TTimeFields fields{};
    tova_time_utcdate(&clock, &fields);
    EXPECT_EQ(fields.year, 1994);
    EXPECT_EQ(fields.hour, 8);

    // An established tunnel without a date drops the stored one at once. No command is queued for
    // that, unlike for a new date.
    EXPECT_EQ(Connect("HTTP/1.0 200 Connection Established\r\n\r\n"), 0) << "no date";
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    TBrowser_BREK2_CertificateTime(&clock, &fBrowser);
    EXPECT_GE(clock.day, platform.day) << "back to the platform clock";
}

TEST_F(Tova2Brek2NetworkTest, WhichConnectAnswersCarryTheDate)
{
    // The text starts with the line break that ends the status line, so a row needs to give only
    // the status line itself.
    const std::string date = "\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n";
    struct Row {
        const char* fName;
        std::string fResponse;
        int32_t fResult;
        bool fPosted;
    };
    // The result and the posting are separate matters. An answer that does not carry a usable date
    // is still fine and gives 0; -192 is for a first line that has no line end or no blank. The
    // text "Connection Established" matches in either case and may end with a bare newline.
    const Row rows[] = {
        {"an established tunnel", "HTTP/1.1 200 Connection Established" + date, 0, true},
        {"blanks before the status", "HTTP/1.1   200 Connection established" + date, 0, true},
        {"another status", "HTTP/1.1 407 Connection Established" + date, 0, false},
        {"another text", "HTTP/1.1 200 OK" + date, 0, false},
        {"a long other text", "HTTP/1.1 200 Tunnel made for you just now" + date, 0, false},
        {"the text ending the line", "HTTP/1.1 200 Connection Established\nDate: Sun, 06 Nov 1994 08:49:37 GMT\n\n", 0,
         true},
        {"a first line not complete", "HTTP/1.1 200 Connection Established", -192, false},
        {"a first line without a blank", "HTTP/1.1\r\nDate: x\r\n", -192, false},
        {"a date that is none", "HTTP/1.1 200 Connection Established\r\nDate: soon\r\n\r\n", 0, false},
    };
    for (const Row& r : rows) {
        // The record is set to valid by hand, so that the check below can tell a date that was
        // kept from one that was cleared. It is cleared in the -192 rows as well.
        TBrowser_BREK2_ProxyDate(&fBrowser)->fValid = tova_true;
        EXPECT_EQ(Connect(r.fResponse), r.fResult) << r.fName;
        EXPECT_EQ(TBrowser_CommandNum(&fBrowser), r.fPosted ? 1 : 0) << r.fName;
        EXPECT_EQ(TBrowser_BREK2_ProxyDate(&fBrowser)->fValid, r.fPosted ? tova_true : tova_false)
            << r.fName << ": an earlier date stays until the new one's command runs, else it goes";
        // Runs the date command of the rows that posted one, so that the next row's count starts
        // at zero.
        RunCommands();
    }
}

// The block is 0x01, then 0xFF padding, then 0x00, then the data, 127 bytes in total. For 36 bytes
// of data the padding is 127 - 36 - 2 = 89 bytes.
TEST_F(Tova2Brek2NetworkTest, TheClientKeyBlockPadsTheDataToOneKey)
{
    std::vector<uint8_t> data(36, 0xAB);
    uint8_t block[TOVA_BREK2_CLIENT_KEY_BLOCK + 1];
    // One byte more than the block needs, with a known value: if it changes, the function wrote
    // past the end.
    block[TOVA_BREK2_CLIENT_KEY_BLOCK] = 0x5A;
    ASSERT_EQ(TBrowser_BREK2_MakeClientKeyBlock(data.data(), 36, block), 127);
    std::vector<uint8_t> expected{0x01};
    expected.insert(expected.end(), 89, 0xFF);
    expected.push_back(0x00);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(std::vector<uint8_t>(block, block + 127), expected);
    EXPECT_EQ(block[127], 0x5A);

    // With no data the padding runs from index 1 to 125 and the closing zero lands on the last
    // byte, 126.
    ASSERT_EQ(TBrowser_BREK2_MakeClientKeyBlock(nullptr, 0, block), 127);
    EXPECT_EQ(block[125], 0xFF);
    EXPECT_EQ(block[126], 0x00) << "no data: all padding";

    // At least one padding byte must remain. 124 bytes leave exactly one (1 + 1 + 1 + 124 = 127),
    // while 125 would leave none and are refused with 0.
    std::vector<uint8_t> big(125, 1);
    TovaExpectAsserts asserts;
    EXPECT_EQ(TBrowser_BREK2_MakeClientKeyBlock(big.data(), 125, block), 0);
    EXPECT_EQ(TBrowser_BREK2_MakeClientKeyBlock(big.data(), 124, block), 127);
    // The refused length raised one assertion and the largest permitted length raised none.
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(Tova2Brek2NetworkTest, SigningPostsTheBlockForItsConnectionOnly)
{
    const uint8_t data[3] = {1, 2, 3};
    // The two integers merely supply distinct addresses to stand for two connections, as the
    // requests are told apart by the pointer.
    int ssl_a = 0, ssl_b = 0;
    auto* a = reinterpret_cast<TSSL*>(&ssl_a);
    auto* b = reinterpret_cast<TSSL*>(&ssl_b);
    const uint8_t key[4] = {9, 9, 9, 9};
    ASSERT_EQ(TBrowser_BREK2_PrivateKeyEncrypt(a, reinterpret_cast<intptr_t>(key), 4, data, 3, &fBrowser), 1);
    ASSERT_EQ(TBrowser_BREK2_PrivateKeyEncrypt(b, reinterpret_cast<intptr_t>(key), 4, data, 3, &fBrowser), 1);
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 2);
    const TBrowserCommand command = Queued(0);
    EXPECT_EQ(command.fCode, TOVA_BROWSER_CMD_PACKAGE_REQUEST);
    const auto* request = static_cast<const TPackageRequest*>(command.fUser.fData);
    EXPECT_EQ(request->fFirstLength, 0) << "the key stays in the certificate store";
    ASSERT_EQ(request->fSecondLength, 127);
    // Three bytes of data put the closing zero at index 123 and the data at 124 to 126. The handle
    // is unlocked again before the command that owns it is cancelled below.
    const auto* block = static_cast<const uint8_t*>(tova2::tova_std_handle_lock(request->fSecond));
    EXPECT_EQ(block[0], 0x01);
    EXPECT_EQ(block[123], 0x00);
    EXPECT_EQ(block[126], 3);
    tova2::tova_std_handle_unlock(request->fSecond);

    const TBrowserCommandFilter of_a{TOVA_BROWSER_FILTER_SSL, reinterpret_cast<uintptr_t>(a), 0};
    TBrowser_CancelCommands(&fBrowser, &of_a);
    ASSERT_EQ(TBrowser_CommandNum(&fBrowser), 1) << "only the first connection's request goes";
    EXPECT_EQ(static_cast<const TPackageRequest*>(Queued(0).fUser.fData)->fUser, b);

    // The second connection's request is still queued, so a failed attempt must leave the count at
    // 1, not 0.
    Tova2FailEachAllocation(
        [&] { return TBrowser_BREK2_PrivateKeyEncrypt(a, 0, 0, data, 3, &fBrowser) != 0; },
        [&] { EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 1); });
}

TEST_F(Tova2Brek2NetworkTest, ATransitionToAnotherSiteIsALoadError)
{
    struct Row {
        const char* fTarget;
        const char* fCurrent;
        int32_t fAnswer;
    };
    // Scheme, host and port must all agree, and a change from https to http counts just as the
    // reverse does. Without a current page there is nothing to compare, and the answer is 1. A
    // missing target gives -1 and no notice.
    const Row rows[] = {
        {"http://a/x", "http://a/y", 1},
        {"http://a/x", nullptr, 1},
        {"https://a/x", "http://a/y", -2},
        {"http://a/x", "https://a/y", -2},
        {"https://a/x", "https://a/y", 1},
        {"http://b/x", "http://a/y", -2},
        {"http://a:8080/x", "http://a/y", -2},
        {nullptr, "http://a/y", -1},
    };
    for (const Row& r : rows) {
        const TFixedString target = r.fTarget ? FixedString_NewCS(r.fTarget) : tova_handle_nil;
        const TFixedString current = r.fCurrent ? FixedString_NewCS(r.fCurrent) : tova_handle_nil;
        EXPECT_EQ(TBrowser_BREK2_CheckTransition(&fPane, target, current), r.fAnswer) << r.fTarget;
        EXPECT_EQ(TBrowser_CommandNum(&fBrowser), r.fAnswer == -2 ? 1 : 0) << r.fTarget;
        if (r.fAnswer == -2) {
            const TBrowserCommand c = Queued(0);
            EXPECT_EQ(c.fCode, TOVA_BROWSER_CMD_ERROR_NOTICE);
            EXPECT_EQ(c.fErrorNotice.fKind, 1);
            EXPECT_EQ(c.fErrorNotice.fReason, TOVA_BREK2_LOAD_ERROR_TRANSITION);
            // The notice names the page that was refused, not the one being left.
            EXPECT_TRUE(TFixedString_EqualsSS(c.fErrorNotice.fURL, r.fTarget, int32_t(std::strlen(r.fTarget))));
        }
        // The notice is removed after each row; otherwise the count for the next one would include
        // it.
        const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
        TBrowser_CancelCommands(&fBrowser, &all);
        if (target) TFixedString_Delete(target);
        if (current) TFixedString_Delete(current);
    }
}

TEST_F(Tova2Brek2NetworkTest, ATransitionErrorThatCannotBePostedIsMinusOne)
{
    const TFixedString target = FixedString_NewCS("https://a/x");
    const TFixedString current = FixedString_NewCS("http://a/y");
    const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
    // The value -7 is not an answer of the function, so the later check for -1 also proves that
    // the call was made.
    int failed = -7;
    Tova2FailEachAllocation(
        [&] {
            const int32_t answer = TBrowser_BREK2_CheckTransition(&fPane, target, current);
            // The notice of a successful attempt is cancelled within the attempt itself. The
            // answer is kept first, because the check after a failure needs it.
            TBrowser_CancelCommands(&fBrowser, &all);
            failed = answer;
            return answer == -2;
        },
        [&] {
            EXPECT_EQ(failed, -1);
            EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
        });
    TFixedString_Delete(target);
    TFixedString_Delete(current);
}

TEST_F(Tova2Brek2NetworkTest, RedirectsOnlyToTheWebAndNeverFor303Or307)
{
    struct Row {
        int32_t fStatus;
        const char* fTarget;
        int32_t fAnswer;
    };
    // The target's scheme is matched without regard to case and must be http or https. For 303 and
    // 307 even a good http target is refused, so there the status alone decides.
    const Row rows[] = {
        {302, "http://b/next", 0},
        {301, "HTTPS://b/next", 0},
        {302, "ftp://b/file", -181},
        {302, "javascript:alert(1)", -181},
        {302, nullptr, -181},
        {303, "http://b/next", -181},
        {307, "http://b/next", -181},
    };
    THTTPChannel channel{};
    const TFixedString url = FixedString_NewCS("http://a/page");
    for (const Row& r : rows) {
        const TFixedString target = r.fTarget ? FixedString_NewCS(r.fTarget) : tova_handle_nil;
        EXPECT_EQ(TBrowser_BREK2_Redirect(&fBrowser, &channel, r.fStatus, 0, 0, url, target), r.fAnswer) << r.fTarget;
        // A refused redirect leaves the queue empty; the return code is its only trace.
        EXPECT_EQ(TBrowser_CommandNum(&fBrowser), r.fAnswer == 0 ? 1 : 0) << r.fTarget;
        if (r.fAnswer == 0) {
            EXPECT_EQ(Queued(0).fCode, TOVA_BROWSER_CMD_REDIRECT);
        }
        const TBrowserCommandFilter all{TOVA_BROWSER_FILTER_ALL, 0, 0};
        TBrowser_CancelCommands(&fBrowser, &all);
        if (target) TFixedString_Delete(target);
    }
    TFixedString_Delete(url);
}

TEST_F(Tova2Brek2NetworkTest, APasswordIsAskedOnceOnly) { ExpectOneDialogAndRetriesRefused(); }

// The older handsets' package: the package record of the browser with their rules.
class Tova2Brek2OlderNetworkTest : public Tova2Brek2NetworkTest {
protected:
    void SetUp() override
    {
        // The base set-up initialises the browser first, and the package record is attached
        // afterwards so that it is not overwritten.
        Tova2Brek2NetworkTest::SetUp();
        fPackage.fOlderRules = tova_true;
        fBrowser.fBrek2 = &fPackage;
    }
    void TearDown() override
    {
        // The record is a member of this fixture, so the browser must let go of it before the base
        // tear-down finalizes the browser.
        fBrowser.fBrek2 = nullptr;
        Tova2Brek2NetworkTest::TearDown();
    }
    // The year of the certificates' clock once the proxy's answer and its command ran.
    int32_t ProxyYear(const char* date)
    {
        const std::string reply = std::string("HTTP/1.0 200 Connection Established\r\nDate: ") + date + "\r\n\r\n";
        EXPECT_EQ(Connect(reply), 0);
        RunCommands();
        TTimeStamp clock{};
        // The value 1 makes sure that the year below is the proxy's and not the platform's.
        EXPECT_EQ(TBrowser_BREK2_CertificateTime(&clock, &fBrowser), 1) << date;
        TTimeFields fields{};
        tova_time_utcdate(&clock, &fields);
        return fields.year;
    }
    TBrowserBrek2 fPackage{};
};

TEST_F(Tova2Brek2OlderNetworkTest, APasswordIsRefusedWithoutADialogOnARetry) { ExpectOneDialogAndRetriesRefused(); }

TEST_F(Tova2Brek2OlderNetworkTest, AProxysTwoDigitYearIsOfTheNineteenHundreds)
{
    // The older rules add 1900 to a two-digit year, so 10 becomes 1910. A year written with four
    // digits is taken as it is.
    EXPECT_EQ(ProxyYear("Sun, 06 Nov 10 08:49:37 GMT"), 1910);
    EXPECT_EQ(ProxyYear("Sun, 06 Nov 2010 08:49:37 GMT"), 2010);
    // The flag is changed on the attached record between two answers, so the rule has to be looked
    // up for each answer and not once at the start.
    fPackage.fOlderRules = tova_false;
    EXPECT_EQ(ProxyYear("Sun, 06 Nov 10 08:49:37 GMT"), 2010) << "the newest handsets place it near today";
}

// Read builds a new PDF content with the given response header and asks for the number in it. The
// last content stays in the fixture until the tear-down.
class Tova2Brek2PdtfTest : public Tova2MemoryTest {
protected:
    void TearDown() override
    {
        if (fContent) TContent_Release(fContent);
        Tova2MemoryTest::TearDown();
    }
    tova_bool Read(const char* header, int32_t* out)
    {
        // A table calls this repeatedly, so the content of the previous row is released before its
        // pointer is replaced.
        if (fContent) TContent_Release(fContent);
        const TFixedString url = FixedString_NewCS("http://a/doc.pdf");
        fContent = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_PDF, 0);
        TFixedString_Delete(url);
        // A null header stores nothing, which is how the table covers a response that has no
        // header block.
        if (header) TContentCoreSpec_StoreHeader(fContent->fSpec->fCore, String_NewCS(header));
        return TBrowser_BREK2_ReadPdtf(fContent, out);
    }
    TContent* fContent = nullptr;
};

TEST_F(Tova2Brek2PdtfTest, TheBindingIdIsAWholeDecimalNumber)
{
    struct Row {
        const char* fHeader;
        bool fFound;
        int32_t fValue;
    };
    // The whole value has to be digits, apart from blanks around it. 2147483647 is the largest
    // that fits an int32_t, and one more is refused rather than wrapped. The header's name matches
    // in either case.
    const Row rows[] = {
        {"X-Tvx-Pdtf: 12\r\n", true, 12},
        {"Content-Type: application/pdf\r\nx-tvx-pdtf:  0 \r\n", true, 0},
        {"X-Tvx-Pdtf: 2147483647\r\n", true, 2147483647},
        {"X-Tvx-Pdtf: 2147483648\r\n", false, -7},
        {"X-Tvx-Pdtf: 12a\r\n", false, -7},
        {"X-Tvx-Pdtf: -1\r\n", false, -7},
        {"X-Tvx-Pdtf: 1 2\r\n", false, -7},
        {"X-Tvx-Pdtf:\r\n", false, -7},
        {"Content-Type: application/pdf\r\n", false, -7},
        {nullptr, false, -7},
    };
    for (const Row& r : rows) {
        // A refused header must leave the caller's value untouched, so the rows that fail expect
        // -7 to survive.
        int32_t value = -7;
        EXPECT_EQ(Read(r.fHeader, &value), r.fFound ? tova_true : tova_false) << (r.fHeader ? r.fHeader : "none");
        EXPECT_EQ(value, r.fValue) << (r.fHeader ? r.fHeader : "none");
    }
}

TEST(Tova2Brek2Range, ARangedRequestHasAByteRangesHeader)
{
    struct Row {
        const char* fHeader;
        bool fRanged;
    };
    // A range needs a number on at least one side of the dash, so "0-" and "-500" are good and "-"
    // is not. Blanks around the equals sign and the commas are accepted, but a comma with nothing
    // behind it is not. If-Range shows that the name has to match from its beginning.
    const Row rows[] = {
        {"GET / HTTP/1.1\r\nRange: bytes=0-1023\r\n\r\n", true},
        {"Range: bytes = 0-, -500 ,7-9\r\n", true},
        {"range: bytes=-5\r\n", true},
        {"Range: bytes=-\r\n", false},
        {"Range: bytes=0-1023,\r\n", false},
        {"Range: bytes=a-b\r\n", false},
        {"Range: bytes 0-1\r\n", false},
        {"Range: items=0-1\r\n", false},
        {"If-Range: bytes=0-1\r\n", false},
        {"Accept: */*\r\n", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TBrowser_BREK2_IsRangeHeader(r.fHeader, int32_t(std::strlen(r.fHeader))),
                  r.fRanged ? tova_true : tova_false)
            << r.fHeader;
}

TEST_F(Tova2Brek2PdtfTest, ARangedRequestIsReadFromTheStreamsRequestHead)
{
    struct Row {
        const char* head;
        bool ranged;
    };
    // The third row has a well-formed range inside another header's value. It must not count, so
    // the name has to stand at the start of a line.
    const Row rows[] = {
        {"GET /doc.pdf HTTP/1.1\r\nHost: h\r\nRange: bytes=0-1023\r\n\r\n", true},
        {"GET /doc.pdf HTTP/1.1\r\nRange: bytes=0-1023, 2048-\r\nHost: h\r\n\r\n", true},
        {"GET /doc.pdf HTTP/1.1\r\nX-Note: Range: bytes=0-1\r\n\r\n", false},
        {"GET /doc.pdf HTTP/1.1\r\nRange: pages=1-2\r\n\r\n", false},
        {"GET /doc.pdf HTTP/1.1\r\nHost: h\r\n\r\n", false},
    };
    for (const Row& row : rows) {
        // The stream is given a pointer into this copy and does not own it, so the string is
        // declared first and outlives the stream.
        std::string head = row.head;
        http::THTTPStream stream{};
        // A zeroed stream has no request data yet, and the answer must be false instead of a read
        // through a null pointer.
        EXPECT_FALSE(TBrowser_BREK2_IsRangeRequest(&stream)) << "no head yet";
        stream.fRequest.fData = head.data();
        stream.fRequest.fLength = int32_t(head.size());
        stream.fRequest.fCapacity = int32_t(head.size());
        EXPECT_EQ(TBrowser_BREK2_IsRangeRequest(&stream) != 0, row.ranged) << row.head;
    }
    EXPECT_FALSE(TBrowser_BREK2_IsRangeRequest(nullptr));
}

}  // namespace
